// Location I's hidden-object searches: the broken stalactites of I1 and the cenote of I3.

#include "game/locations/i/TLocationI.h"
#include "game/locations/i/LocationIShared.h"

#include "framework/scene/Command.h"
#include "game/hints/HintRules.h"
#include "game/items/Item.h"
#include "game/locations/common/ScopedSubGame.h"

#include <boost/bind/bind.hpp>

namespace Brio {

// --- the hidden-object searches -------------------------------------------------------------

void TLocationI::EnterHiddenObjects(HOSubgame& search)
{
    // The work is put off until the fade ends, when this function has long returned, so the
    // closure keeps a plain pointer to the search. The searches passed in are members of the
    // location, not temporaries.
    HOSubgame* const entered = &search;
    AddDelayedCall(
        [this, entered] {
            // A second click during the fade queues a second call; that one finds the search
            // already current and stops here.
            if (GetCurrentSubGame() == &entered->GetSubGame())
                return;
            GoToSubGame(&entered->GetSubGame());
            entered->OnSubGameChanged(GetCurrentSubGame());
        },
        GetFadeTime())
        ->SetPersistent(false);
}

void TLocationI::mStalsClick(ActiveObject& object)
{
    // The stalactites stay closed until the trap is won, and a search once won cannot be entered
    // again.
    if (mbStalsHOWon || !mbTrapWon)
        return;
    object.SetHintText(std::string());
    EnterHiddenObjects(mStalsHO);
}

void TLocationI::mStalsWin()
{
    if (mbStalsHOWon)
        return;
    GoToSubGame(&mSubGameI1);
    mStalsHO.OnSubGameChanged(GetCurrentSubGame());
    SwitchHudToInventory();
    // This is the click hint on BrokenStals, which AddHints builds with a count of 99999; nothing
    // is left to click there now.
    if (mpHints[1])
        mpHints[1]->SetCount(0);
    mbStalsHOWon = true;
    SetOverCursor(mpObjects[kBrokenStals], kPointerCursor);
    AddCommand(boost::bind(&TLocationI::mSpawnAllStals, this), 0.0f, 2.0f);
}

void TLocationI::mSpawnAllStals()
{
    {
        // I1 is the current record only inside these braces, so the item is made there and the
        // scope has ended before ReturnHeldItem runs.
        const ScopedSubGame inI1(*this, mSubGameI1);
        const BrioVector2 at =
            WholePixels(mpObjects[kBrokenStals] ? GetWorldPosition(*mpObjects[kBrokenStals]) : BrioVector2());
        CreateItemAt(kStalsAll.name, kStalsAll.type, kStalsAll.element, at.x, at.y);
    }
    ReturnHeldItem();
}

eUseResult TLocationI::mIslands1Test(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    // The pointer comes by reference, so the reset empties the caller's own. After the win a root
    // is no longer taken and falls through to the warnings below.
    if (!mbCenoteHOWon && Named(item, "ThickRoot")) {
        item.reset();
        mI3StartHO();
        return USE_CORRECT;
    }
    const eUseResult plank = ItemWarning(item, "LongPlank", "PlankIslands1Warning", WARN_ONLY_WITH_TEXT);
    if (plank != USE_NOT_HANDLED)
        return plank;
    return ItemWarning(item, "Machete", "MacheteIslands1Warning", WARN_ONLY_WITH_TEXT);
}

void TLocationI::mI3StartHO()
{
    if (mbCenoteHOWon)
        return;
    EnterHiddenObjects(mCenoteHO);
}

void TLocationI::mI3WinHO()
{
    if (mbCenoteHOWon)
        return;
    GoToSubGame(&mSubGameI3);
    mCenoteHO.OnSubGameChanged(GetCurrentSubGame());
    SwitchHudToInventory();
    if (IGameApp* app = GetGameApp()) {
        app->SetCursor(0);
        // The closure holds only the application pointer and touches no member of the location.
        AddDelayedCall([app] { app->SetCursor(0); }, 0.1f)->SetPersistent(false);
    }
    // The search's win swaps the two islands, objects and images alike, so clicks and items now go
    // to mIslands2Click and mIslands2Test.
    if (mpObjects[kI3Island])
        mpObjects[kI3Island]->mSetActive(false);
    if (mpObjects[kIsland2])
        mpObjects[kIsland2]->mSetActive(true);
    mEnableImageA("_root.Islands1", false);
    mEnableImageA("_root.Islands2", true);
    mbCenoteHOWon = true;
    ShowSceneText("HOWin");
}

} // namespace Brio
