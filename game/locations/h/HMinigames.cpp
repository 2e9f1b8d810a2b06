// Location H's minigames: the stalactites' melody, the trap of the corridor and the three
// chests' games, and the way back from them.

#include "game/locations/h/TLocationH.h"
#include "game/locations/h/LocationHShared.h"

#include "game/core/MinigamePointer.h"
#include "game/locations/common/ScopedSubGame.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "game/minigames/melody/OrderGame.h"
#include "game/minigames/pipes/RotateGame.h"
#include "game/minigames/sliders/SlidersMinigame.h"
#include "game/minigames/trap/TrapMiniGame.h"

#include <boost/bind/bind.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

// --- the minigames --------------------------------------------------------------------------

void TLocationH::mLaunchOrderMinigame()
{
    CancelDrag();
    IGameApp* const app = GetGameApp();
    // mMelody is empty until a game has been made, so the thin stalactite is activated on the way
    // into the first launch and not when an existing game is opened again.
    if (!mMelody && mThinStal)
        mThinStal->mSetActive(true);
    LaunchMinigame(
        mMelody, [app] { return std::make_shared<TH1OrderGame>(app); },
        [this](const sMinigameResult& result) {
            if (result.kind == sMinigameResult::STAGE)
                mStalProgressFun(result.value);
        },
        boost::function<void()>(), {kGateSound});
}

void TLocationH::mCheesTrigger(ActiveObject& object)
{
    // Three outcomes: with the doors closed the click does nothing, with the trap won it leads to
    // H3, and otherwise it starts the trap.
    if (!mbDoorsOpen)
        return;
    if (mbTrapWon) {
        SwitchToSubScene(mSubGameH3);
        return;
    }
    StopSoundsNamed(kGateSound, false);
    StopAllSounds(true);
    IGameApp* const app = GetGameApp();
    // The trap's result comes as its close starts, and brings the HUD back then; the screen's
    // close callback stays empty.
    LaunchMinigame(
        mTrap, [app] { return std::make_shared<TrapMiniGame>(app, "H"); },
        [this](const sMinigameResult& result) {
            // The win is recorded first, then the return runs for any result, won or not.
            if (result.Won())
                mCheesWin();
            mHReturnFromMinigame();
        },
        boost::function<void()>());
    object.SetHintText(std::string());
}

// Runs its effects once; a repeated win finds mbTrapWon set and returns.
void TLocationH::mCheesWin()
{
    if (mbTrapWon)
        return;
    if (mCorridor)
        mCorridor->SetHintText(std::string());
    mbTrapWon = true;
    ShowSceneText("CheesWin", &mSubGameH1);
    if (mPointers[3])
        mPointers[3]->mMinigamePointerEnable(false);
    {
        // The arrow belongs to H1's corridor, so H1 is made current while it is created, whichever
        // hall is current at the time.
        const ScopedSubGame inH1(*this, mSubGameH1);
        mArrowH3 = AddChangeLocationPtr("ArrowH3", "Arrow", "SND_COMMON_LOCATION_PTR", mCorridor, false);
    }
    if (mArrowH3)
        mArrowH3->SetEnabled(true);
    // The location lets go of the won game. Later clicks on the corridor take the mbTrapWon path
    // to H3 and need no game.
    mTrap.reset();
}

void TLocationH::mChest1Minigame(ActiveObject& /*object*/)
{
    LaunchChestMinigame(0);
}

void TLocationH::mChest2Minigame(ActiveObject& /*object*/)
{
    LaunchChestMinigame(1);
}

void TLocationH::mChest3Minigame(ActiveObject& /*object*/)
{
    // The third chest stays out of reach until all four stones are laid, so the click is ignored
    // before that.
    if (miStairsBuilt == 4)
        LaunchChestMinigame(2);
}

// Picks the maker and the result handler by index, then hands both to LaunchMinigame with the
// chest's own slot in mChestGames. An open chest or an index outside 0 to 2 starts nothing.
void TLocationH::LaunchChestMinigame(int index)
{
    if (index < 0 || index > 2 || mbChestOpen[index])
        return;
    IGameApp* const app = GetGameApp();
    std::function<std::shared_ptr<GamesBase>()> make;
    boost::function<void(const sMinigameResult&)> onResult;
    if (index == 0) {
        make = [app] { return std::make_shared<HiddenMatchingElements>(app, std::shared_ptr<GamesBase>()); };
        onResult = WhenWon(boost::bind(&TLocationH::mChestCallback1, this, true));
    } else if (index == 1) {
        make = [app] { return std::make_shared<SlidersMinigame>(app, "Second"); };
        onResult = WhenWon(boost::bind(&TLocationH::mChestCallback2, this));
    } else {
        make = [app] { return std::make_shared<TRotateGame>(app, "properties/SceneH_Rotate1.xml"); };
        // Every level solved is counted; the last opens the chest.
        onResult = [this](const sMinigameResult& result) {
            // Leaving the game is not a result, so the value stored in miChestResult[2] by the
            // last solved level stays as it is.
            if (result.kind != sMinigameResult::LEFT)
                mChestCallback3(result.value, result.Won());
        };
    }
    LaunchMinigame(mChestGames[index], make, onResult, boost::bind(&TLocationH::mHReturnFromMinigame, this),
                   {kGateSound});
}

// Stores -1 as the result whether or not the game was won; only a win opens the chest. The
// launcher binds true here.
void TLocationH::mChestCallback1(bool won)
{
    miChestResult[0] = -1;
    if (won)
        OpenChest(0, mChests[0].get());
}

void TLocationH::mChestCallback2()
{
    miChestResult[1] = -1;
    OpenChest(1, mChests[1].get());
}

// Unlike the other two, this one can run several times: each report stores its value, and the
// chest opens only on the one marked as won.
void TLocationH::mChestCallback3(int value, bool won)
{
    miChestResult[2] = value;
    if (won)
        OpenChest(2, mChests[2].get());
}

void TLocationH::mHReturnFromMinigame()
{
    ReturnFromMinigame();
}

} // namespace Brio
