/*
 * Gives the trophy tests one way to look at trophies of different classes. The readers try the
 * class families with dynamic_cast and return the counter found, or -1 where the class has none;
 * ValueOf picks a reader by Member, and StateOf with Describe turns the state into text that a
 * failed check can print. kThresholds pairs each file variable with the trophy, member and default
 * it stands for, so tests can loop over them. The fixture sets the global location names and
 * clears the global notices around each test.
 */
#include "TrophyTestSupport.h"

#include "game/LocationList.h"

#include <cfloat>
#include <sstream>
#include <typeinfo>

namespace BrioTest {

using namespace Brio;

// A trophy with several variables has one entry for each, as id 5 has three. The bound is repeated
// in the header and must change with the entries: a dropped entry under the old bound would leave
// a zeroed one whose null name Var would turn into a std::string.
const Threshold kThresholds[30] = {
    {"TROPHIES_ARCH1", 0, Member::Required, 7},
    {"TROPHIES_ARCH2", 1, Member::Required, 14},
    {"TROPHIES_ARCH3", 2, Member::Required, 30},
    {"TROPHIES_TRAP", 3, Member::Required, 2},
    {"TROPHIES_SLIDERS", 4, Member::Required, 3},
    {"TROPHIES_LABIRYNTH_TIME", 5, Member::Seconds, 120.0f},
    {"TROPHIES_LABIRYNTH_COUNT", 5, Member::Required, 2},
    {"TROPHIES_LABIRYNTH_OCCURS", 5, Member::Occurs, 2},
    {"TROPHIES_TUBE_TIME", 6, Member::Seconds, FLT_MAX},
    {"TROPHIES_TUBE_COUNT", 6, Member::Required, 1},
    {"TROPHIES_TUBE_OCCURS", 6, Member::Occurs, 3},
    {"TROPHIES_RIDDLE_TIME", 7, Member::Seconds, 80.0f},
    {"TROPHIES_RIDDLE_COUNT", 7, Member::Required, 12},
    {"TROPHIES_RIDDLE_OCCURS", 7, Member::Occurs, 12},
    {"TROPHIES_SOUNDS", 8, Member::Required, 11},
    {"TROPHIES_CRYS", 9, Member::Required, 3},
    {"TROPHIES_FISH", 10, Member::Required, 8},
    {"TROPHIES_FISH_OCCURS", 10, Member::Occurs, 16},
    {"TROPHIES_WHEEL_TIME", 11, Member::Seconds, 300.0f},
    {"TROPHIES_WHEEL_COUNT", 11, Member::Required, 1},
    {"TROPHIES_HUNTER1", 12, Member::Seconds, 60.0f},
    {"TROPHIES_HUNTER2_TIME", 13, Member::Seconds, 300.0f},
    {"TROPHIES_HUNTER2_COUNT", 13, Member::Required, 3},
    {"TROPHIES_MAYA1", 14, Member::Required, 10},
    {"TROPHIES_MAYA2", 15, Member::Required, 40},
    {"TROPHIES_EAGLE", 16, Member::Required, 4},
    {"TROPHIES_RUNNER_TIME", 17, Member::Seconds, 120.0f},
    {"TROPHIES_RUNNER_COUNT", 17, Member::Required, 2},
    {"TROPHIES_SPRINTER_TIME", 18, Member::Seconds, 300.0f},
    {"TROPHIES_SPRINTER_COUNT", 18, Member::Required, 5},
};

// Counts come back as floats so that one table and one comparison serve all three members; small
// whole numbers convert exactly. A member the class lacks gives -1.
float ValueOf(const TrophyBase& trophy, Member member)
{
    switch (member) {
    case Member::Required: return static_cast<float>(RequiredOf(trophy));
    case Member::Seconds: return SecondsOf(trophy);
    case Member::Occurs: return static_cast<float>(OccursOf(trophy));
    }
    // Reached only for a value outside the enumerators. The switch has no default label, so a
    // compiler can warn when Member gains one.
    return 0.0f;
}

TrophyState StateOf(const TrophyBase& trophy)
{
    // A trophy outside the three counter families keeps total and sum at 0, while occurs becomes
    // -1 where the class has none.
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

// Flags appear only when set, so a default TrophyState reads "total 0, sum 0, occurs -1". The
// stream keeps six significant digits, so sums that differ only beyond those compare equal here;
// AllFields is finer.
std::string Describe(const TrophyState& s)
{
    std::ostringstream out;
    out << "total " << s.total << ", sum " << s.sum << (s.finished ? ", finished" : "") << (s.failed ? ", failed" : "")
        << ", occurs " << s.occurs << (s.stageFailed ? ", stage failed" : "");
    return out.str();
}

// The count lives in three separate families, and the first cast that fits decides. A new family
// needs a branch here, in StateOf and in AllFields.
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

// Only the two timed families have a limit. The -1 for the rest stays distinct from 0, which is a
// valid limit.
float SecondsOf(const TrophyBase& trophy)
{
    if (const auto* sum = dynamic_cast<const TimeSumTrophy*>(&trophy))
        return sum->fRequired;
    if (const auto* each = dynamic_cast<const TimeEachTrophy*>(&trophy))
        return each->fRequired;
    return -1.0f;
}

// Each of these three classes declares its own m_occurs, so there is no common base to read it
// from.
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
    // Nine significant digits are enough to tell any two different floats apart.
    out.precision(9);
    out << typeid(t).name() << " desc=" << t.sDesc << " name=" << t.sName << " finished=" << t.bFinished
        << " failed=" << t.bFailed << " points=" << t.iPoints << " id=" << t.iID << " icon=" << t.sIcoName;
    // The tests are independent, not an else chain, so a trophy prints the counters of its family
    // and then the fields of its own class. An EMUTTrophy gives total, required and limit, then
    // minigame and occurs.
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

// Looks the id up because list position and id part ways after a rebuild: id 14 can sit at index
// 1. The profile owns the trophy, so the pointer is good only while the list, or another shared
// pointer, holds it.
TrophyBase* TrophyOf(const PlayerProfile& profile, int id)
{
    const int index = profile.FindTrophy(id);
    return index < 0 ? nullptr : dynamic_cast<TrophyBase*>(profile.mTrophies[static_cast<std::size_t>(index)].get());
}

// Notices are global and would otherwise carry over from an earlier test into one that counts
// them.
TrophyTest::TrophyTest()
{
    SetLocationClassNames(kLocationClassNames);
    GamesBase::TrophyNotices().clear();
}

// Takes the global location names back so that they do not leak into tests of other fixtures.
TrophyTest::~TrophyTest()
{
    SetLocationClassNames(nullptr);
}

// Wraps the lines from Var in a complete scene document and serves it through ThresholdsFile. Call
// it before the table is built.
void TrophyTest::ThresholdVariables(const std::string& vars)
{
    ThresholdsFile("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<scene>\n<variables>\n" + vars +
                   "</variables>\n<root/>\n</scene>\n");
}

} // namespace BrioTest
