#include "TrophyTestSupport.h"

#include <sstream>
#include <typeinfo>

namespace BrioTest {

using namespace Brio;

const char* const kTwelveLocations[] = {"TLocationA", "TLocationB", "TMemoBoard", "TLocationD",
                                        "TLocationE", "TLocationF", "TLocationG", "TLocationH",
                                        "TLocationI", "TLocationJ", "TLocationK", "TLocationL",
                                        nullptr};

TrophyState StateOf(const TrophyBase& trophy)
{
    TrophyState state;
    state.finished = trophy.bFinished;
    state.failed = trophy.bFailed;
    if (const auto* progress = dynamic_cast<const ProgressTrophy*>(&trophy))
        state.total = progress->iTotal;
    if (const auto* sum = dynamic_cast<const TimeSumTrophy*>(&trophy)) {
        state.total = sum->iTotal;
        state.sum = sum->fTotal;
    }
    if (const auto* each = dynamic_cast<const TimeEachTrophy*>(&trophy))
        state.total = each->iTotal;
    state.occurs = OccursOf(trophy);
    if (const auto* fish = dynamic_cast<const FishTrophy*>(&trophy))
        state.stageFailed = fish->m_stageFailed;
    return state;
}

std::string Describe(const TrophyState& s)
{
    std::ostringstream out;
    out << "total " << s.total << ", sum " << s.sum << (s.finished ? ", finished" : "") << (s.failed ? ", failed" : "")
        << ", occurs " << s.occurs << (s.stageFailed ? ", stage failed" : "");
    return out.str();
}

int RequiredOf(const TrophyBase& trophy)
{
    if (const auto* progress = dynamic_cast<const ProgressTrophy*>(&trophy))
        return progress->iRequired;
    if (const auto* sum = dynamic_cast<const TimeSumTrophy*>(&trophy))
        return sum->iRequired;
    if (const auto* each = dynamic_cast<const TimeEachTrophy*>(&trophy))
        return each->iRequired;
    return -1;
}

float SecondsOf(const TrophyBase& trophy)
{
    if (const auto* sum = dynamic_cast<const TimeSumTrophy*>(&trophy))
        return sum->fRequired;
    if (const auto* each = dynamic_cast<const TimeEachTrophy*>(&trophy))
        return each->fRequired;
    return -1.0f;
}

int OccursOf(const TrophyBase& trophy)
{
    if (const auto* fish = dynamic_cast<const FishTrophy*>(&trophy))
        return fish->m_occurs;
    if (const auto* emut = dynamic_cast<const EMUTTrophy*>(&trophy))
        return emut->m_occurs;
    if (const auto* elut = dynamic_cast<const ELUTTrophy*>(&trophy))
        return elut->m_occurs;
    return -1;
}

std::string AllFields(const TrophyBase& t)
{
    std::ostringstream out;
    out.precision(9);
    out << typeid(t).name() << " desc=" << t.sDesc << " name=" << t.sName << " finished=" << t.bFinished
        << " failed=" << t.bFailed << " points=" << t.iPoints << " id=" << t.iID << " icon=" << t.sIcoName;
    if (const auto* p = dynamic_cast<const ProgressTrophy*>(&t))
        out << " total=" << p->iTotal << " required=" << p->iRequired;
    if (const auto* s = dynamic_cast<const TimeSumTrophy*>(&t))
        out << " total=" << s->iTotal << " required=" << s->iRequired << " sum=" << s->fTotal
            << " limit=" << s->fRequired;
    if (const auto* e = dynamic_cast<const TimeEachTrophy*>(&t))
        out << " total=" << e->iTotal << " required=" << e->iRequired << " limit=" << e->fRequired;
    if (const auto* f = dynamic_cast<const FishTrophy*>(&t))
        out << " occurs=" << f->m_occurs << " stageFailed=" << f->m_stageFailed;
    if (const auto* n = dynamic_cast<const NoMistakeTrophy*>(&t))
        out << " minigame=" << n->sMinigame;
    if (const auto* a = dynamic_cast<const AAFATrophy*>(&t))
        out << " minigame=" << a->sMinigame;
    if (const auto* a = dynamic_cast<const AMUTTrophy*>(&t))
        out << " minigame=" << a->sMinigame;
    if (const auto* e = dynamic_cast<const EMUTTrophy*>(&t))
        out << " minigame=" << e->sMinigame << " occurs=" << e->m_occurs;
    if (const auto* e = dynamic_cast<const ELUTTrophy*>(&t))
        out << " minigame=" << e->sMinigame << " occurs=" << e->m_occurs;
    return out.str();
}

TrophyBase* TrophyOf(const PlayerProfile& profile, int id)
{
    const int index = profile.FindTrophy(id);
    return index < 0 ? nullptr : dynamic_cast<TrophyBase*>(profile.mTrophies[static_cast<std::size_t>(index)].get());
}

TrophyTest::TrophyTest()
{
    SetLocationClassNames(kTwelveLocations);
    GamesBase::TrophyNotices().clear();
}

TrophyTest::~TrophyTest()
{
    SetLocationClassNames(nullptr);
}

void TrophyTest::ThresholdVariables(const std::string& vars)
{
    ThresholdsFile("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<scene>\n<variables>\n" + vars +
                   "</variables>\n<root/>\n</scene>\n");
}

} // namespace BrioTest
