// Location I's minigames: the trap of I1, the two gates' games and the gate of I3.

#include "game/locations/i/TLocationI.h"
#include "game/locations/i/LocationIShared.h"

#include "game/core/MinigamePointer.h"
#include "game/hints/HintRules.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "game/minigames/pipes/RotateGame.h"
#include "game/minigames/sliders/SlidersMinigame.h"
#include "game/minigames/trap/TrapMiniGame.h"

#include <algorithm>

#include <boost/bind/bind.hpp>

namespace Brio {

using boost::placeholders::_1;

// --- the trap -------------------------------------------------------------------------------

void TLocationI::mStartTrap(ActiveObject& /*object*/)
{
    if (mbTrapWon)
        return;
    // Set on opening, not on winning, so it stays set when the player leaves the trap unsolved.
    mbTrapOpened = true;
    IGameApp* const app = GetGameApp();
    // The trap's result comes as its close starts, and brings the HUD back then.
    LaunchMinigame(
        mpTrap, [app] { return std::make_shared<TrapMiniGame>(app, "I"); },
        [this](const sMinigameResult& result) {
            if (result.Won())
                mWinTrap();
            // Reached for a win and for any other result. The last argument of LaunchMinigame is
            // empty here, so the exit is handled in this callback and not a second time.
            mOnMinigameExit();
        },
        boost::function<void()>());
}

void TLocationI::mWinTrap()
{
    // Everything below happens once; a repeated win changes nothing.
    if (mbTrapWon)
        return;
    mbTrapWon = true;
    const std::string statueHint = SceneText("StatuteHint2");
    for (const int statue : {kStatute1, kStatute2, kStatute3})
        SetHint(mpObjects[static_cast<std::size_t>(statue)], statueHint);
    SetHint(mpObjects[kBrokenStals], std::string());
    // The trap's pointer goes off and the two gates' pointers, built disabled, come on. From here
    // mGate1Click and mGate2Click also stop ignoring the doors, as they test mbTrapWon.
    if (mpPointers[kM1])
        mpPointers[kM1]->mMinigamePointerEnable(false);
    for (const int pointer : {kM2, kM3})
        if (mpPointers[static_cast<std::size_t>(pointer)])
            mpPointers[static_cast<std::size_t>(pointer)]->mMinigamePointerEnable(true);
    SetHint(mpObjects[kI2Door], std::string());
    SetHint(mpObjects[kI3Door], std::string());
    SetOverCursor(mpObjects[kStatute2], kPointerCursor);
    SetOverCursor(mpObjects[kStatute3], kPointerCursor);
    // The magnifier marks the search as open; mStalsWin puts the plain pointer back.
    SetOverCursor(mpObjects[kBrokenStals], kMagnifyCursor);
    if (mpHints[0])
        mpHints[0]->SetCount(0);
}

void TLocationI::mOnMinigameExit()
{
    ReturnFromMinigame();
}

// --- the door minigames ---------------------------------------------------------------------

void TLocationI::LaunchGateMinigame(int gate)
{
    // The number indexes mpGateGames, so it is forced into range: -1 becomes 0 and 5 becomes 1.
    // Gate 0 leads to I2 and gate 1 to I3.
    const int g = std::clamp(gate, 0, 1);
    IGameApp* const app = GetGameApp();
    // The return type is spelled out because the two branches make different classes, and a lambda
    // cannot deduce one type from both.
    const std::function<std::shared_ptr<GamesBase>()> make = [app, g]() -> std::shared_ptr<GamesBase> {
        if (g == 0)
            return std::make_shared<SlidersMinigame>(app, "Third");
        return std::make_shared<TRotateGame>(app, "properties/SceneI_Rotate.xml");
    };
    // Only the whole game won opens the door (the rotate game's levels come as stages).
    LaunchMinigame(mpGateGames[static_cast<std::size_t>(g)], make, WhenWon(boost::bind(&TLocationI::mWinSliders, this, g)),
                   boost::bind(&TLocationI::mOnMinigameExit, this));
}

// --- the gate of I3 -------------------------------------------------------------------------

void TLocationI::mI3GateClick(ActiveObject& /*object*/)
{
    // The gate answers only after the raft has crossed, and no longer once StartLeaving has begun
    // the departure.
    if (!mbRaftCrossed || mbLeaving)
        return;
    IGameApp* const app = GetGameApp();
    LaunchMinigame(
        mpI3GateGame, [app] { return std::make_shared<HiddenMatchingElements>(app, std::shared_ptr<GamesBase>()); },
        WhenWon(boost::bind(&TLocationI::mI3OnGateMinigameFinished, this)),
        boost::bind(&TLocationI::mOnMinigameExit, this));
}

// Turns the gate from a puzzle into an exit: its pointer goes off, the arrow built disabled in
// BuildI3 comes on, and the gate's click is replaced, so the next click calls
// mI3GateClickNextLocation instead of launching the game again.
void TLocationI::mI3OnGateMinigameFinished()
{
    if (mpGateMinigamePointer)
        mpGateMinigamePointer->mMinigamePointerEnable(false);
    if (mpArrows[kArrowJ])
        mpArrows[kArrowJ]->SetEnabled(true);
    if (mpObjects[kI3Gate])
        mpObjects[kI3Gate]->SetClickHandler(boost::bind(&TLocationI::mI3GateClickNextLocation, this, _1));
}

} // namespace Brio
