#include "game/trophies/Trophies.h"

#include "framework/profiles/PlayerProfile.h"

#include <cstring>

// The archives the trophies are written and read through, before their exports.
#include "framework/profiles/BoundedXmlWIArchive.h"
#include <boost/archive/xml_woarchive.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::ArchTrophy)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::MayaTrophy)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TracesTrophy)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::SlidersTrophy)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::FishTrophy)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::NoMistakeTrophy)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::AAFATrophy)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::SpeedTrophy)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::AMUTTrophy)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::EMUTTrophy)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::ELUTTrophy)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::HoUnderTimeTrophy)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::AllHoUnderTimeTrophy)

namespace Brio {

namespace {

bool IsTrophyGame(const sLevelInfo& info, const char* className)
{
    return info.sName != nullptr && std::strcmp(info.sName, className) == 0;
}

bool IsTrophyGame(const sLevelInfo& info, const std::string& className)
{
    return info.sName != nullptr && className == info.sName;
}

// The seconds of the stage just solved.
float TrophySolvedStageTime(const sLevelInfo& info)
{
    const int last = static_cast<int>(sizeof info.fStageTime / sizeof info.fStageTime[0]) - 1;
    const int stage = info.iStage < 0 ? 0 : info.iStage > last ? last : info.iStage;
    return info.fStageTime[stage];
}

} // namespace

void RegisterTrophyClasses()
{
    // The registrations are the exports at the top of this file; calling this keeps them.
}

// --- counted events ---------------------------------------------------------------------------

void ArchTrophy::OnObservableFound(sLevelInfo&)
{
    CountOne();
}

void ArchTrophy::OnGameFinished(sLevelInfo& info)
{
    if (info.iObservablesFound < info.iObservablesTotal)
        Reset();
}

void MayaTrophy::OnCorrectItemAction(sLevelInfo&)
{
    CountOne();
}

void MayaTrophy::OnIncorrectItemAction(sLevelInfo&)
{
    Reset();
}

void TracesTrophy::OnTraceFound(sLevelInfo&)
{
    CountOne();
}

void TracesTrophy::OnGameFinished(sLevelInfo& info)
{
    if (info.iTracesFound < info.iTracesTotal)
        Fail();
}

void SlidersTrophy::OnGameRestarted(sLevelInfo& info)
{
    if (IsTrophyGame(info, kMinigame))
        Fail();
}

void SlidersTrophy::OnMinigameFailed(sLevelInfo& info)
{
    if (IsTrophyGame(info, kMinigame))
        Fail();
}

void SlidersTrophy::OnMinigameSolved(sLevelInfo& info)
{
    if (IsTrophyGame(info, kMinigame))
        CountOne();
}

void FishTrophy::OnIncorrectMove(sLevelInfo&)
{
    if (IsDone())
        return;
    m_stageFailed = true;
    iTotal = 0;
}

void FishTrophy::OnStageStarted(sLevelInfo&)
{
    if (!IsDone())
        m_stageFailed = false;
}

void FishTrophy::OnStageSolved(sLevelInfo& info)
{
    // The occurrences are the pair-matching stages the game holds (16 in its four boards): a
    // stage of another minigame does not use one up. If it did, the pipes, sliders, memory
    // board, wheels and riddle stages solved before and between the pair-matching boards
    // would use up the occurrences the pairs need, and the trophy could fail before the
    // player had met a pair.
    if (IsDone() || !IsTrophyGame(info, kMinigame))
        return;
    TakeOne(m_occurs);
    if (!m_stageFailed && info.iPlays == 0)
        CountOne();
    if (TooFew(m_occurs, iRequired, iTotal))
        Fail();
}

void NoMistakeTrophy::OnGameRestarted(sLevelInfo& info)
{
    if (IsTrophyGame(info, sMinigame))
        Fail();
}

void NoMistakeTrophy::OnIncorrectMove(sLevelInfo& info)
{
    if (IsTrophyGame(info, sMinigame))
        Fail();
}

void NoMistakeTrophy::OnCorrectMove(sLevelInfo& info)
{
    if (IsTrophyGame(info, sMinigame))
        CountOne();
}

void NoMistakeTrophy::OnMinigameFailed(sLevelInfo& info)
{
    if (IsTrophyGame(info, sMinigame))
        Fail();
}

void AAFATrophy::OnGameRestarted(sLevelInfo& info)
{
    if (IsTrophyGame(info, sMinigame))
        Fail();
}

void AAFATrophy::OnMinigameFailed(sLevelInfo& info)
{
    if (IsTrophyGame(info, sMinigame))
        Fail();
}

void AAFATrophy::OnMinigameSolved(sLevelInfo& info)
{
    if (IsTrophyGame(info, sMinigame))
        CountOne();
}

// --- summed times -----------------------------------------------------------------------------

void SpeedTrophy::OnGameFinished(sLevelInfo& info)
{
    if (IsLocationClassName(info.sName) && !info.bUnsolved)
        AddTime(info.fTotalTime, false);
}

void AMUTTrophy::OnMinigameFailed(sLevelInfo& info)
{
    if (IsTrophyGame(info, sMinigame))
        Fail();
}

void AMUTTrophy::OnMinigameSolved(sLevelInfo& info)
{
    if (IsTrophyGame(info, sMinigame))
        AddTime(info.fTotalTime, true);
}

// --- each under a time ------------------------------------------------------------------------

void EMUTTrophy::OnMinigameFailed(sLevelInfo& info)
{
    if (!IsTrophyGame(info, sMinigame))
        return;
    TakeOne(m_occurs);
    if (TooFew(m_occurs, iRequired, iTotal))
        Fail();
}

void EMUTTrophy::OnMinigameSolved(sLevelInfo& info)
{
    if (!IsTrophyGame(info, sMinigame))
        return;
    TakeOne(m_occurs);
    CountOneUnder(info.fTotalTime, true);
}

void ELUTTrophy::OnStageFailed(sLevelInfo& info)
{
    if (!IsTrophyGame(info, sMinigame))
        return;
    TakeOne(m_occurs);
    if (TooFew(m_occurs, iRequired, iTotal))
        Fail();
}

void ELUTTrophy::OnStageSolved(sLevelInfo& info)
{
    if (!IsTrophyGame(info, sMinigame))
        return;
    TakeOne(m_occurs);
    CountOneUnder(TrophySolvedStageTime(info), true);
}

void HoUnderTimeTrophy::OnHiddenListCompleted(sLevelInfo& info)
{
    CountOneUnder(info.fHiddenListTime, false);
}

void AllHoUnderTimeTrophy::OnHiddenListCompleted(sLevelInfo& info)
{
    CountOneUnder(info.fHiddenListTime, true);
}

void AllHoUnderTimeTrophy::OnHiddenListUnfinished(sLevelInfo&)
{
    Fail();
}

} // namespace Brio
