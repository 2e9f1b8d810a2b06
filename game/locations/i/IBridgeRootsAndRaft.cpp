// Location I's items put to use: the barrel, the boards and the bridge, the roots, the raft of
// I3, the relief and the machete's warnings.

#include "game/locations/i/TLocationI.h"
#include "game/locations/i/LocationIShared.h"

#include "framework/scene/ActiveObject.h"
#include "game/core/MinigamePointer.h"
#include "game/items/Item.h"

#include <cstdio>
#include <utility>

namespace Brio {

// --- barrel, boards and bridge --------------------------------------------------------------

eUseResult TLocationI::mBarrelTest(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    // The stone is used up and one board is made for each entry of kBoardItems, the first under
    // _root.Board1, the next under _root.Board2 and so on. The number advances even if an item
    // could not be created, so the remaining boards keep their places.
    if (Named(item, "Stone")) {
        item.reset();
        int row = 1;
        for (const sItemEntry& entry : kBoardItems) {
            char parent[32];
            std::snprintf(parent, sizeof parent, "_root.Board%d", row++);
            if (const boost::shared_ptr<Item> board = CreateItem(entry.name, entry.type, entry.element, parent))
                AddObjectAt(board, 0.0f, 0.0f, true);
        }
        PlayOnce("SND_MI_BARREL_CRUSH");
        RestartFader("_root.BarrelImg");
        SetImageVisible("_root.BigRock", true);
        if (mpObjects[kBigRockTrigg])
            mpObjects[kBigRockTrigg]->mSetActive(true);
        object.SetHintText(std::string());
        mbBarrelCrushed = true;
        return USE_CORRECT;
    }
    // Once the barrel is crushed, the machete gets no more warning here and the use counts as not
    // handled.
    if (mbBarrelCrushed)
        return USE_NOT_HANDLED;
    return ItemWarning(item, "Machete", "MacheteBarrelWarning", WARN_ONLY_WITH_TEXT);
}

eUseResult TLocationI::mBridgeTest(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    // Tested by type, not by name, so the differently named boards are interchangeable and may be
    // laid in any order.
    if (item && item->GetType() == "Board") {
        ++miBoardsPlaced;
        // The counter was raised just before, so the first board shows _root.Board1 and the third
        // _root.Board3.
        char path[32];
        std::snprintf(path, sizeof path, "_root.Board%d", miBoardsPlaced);
        SetImageVisible(path, true);
        // The third board completes the bridge: the use handler is removed and the plank trigger
        // is switched off, so the counter does not run past the images.
        if (miBoardsPlaced >= 3) {
            object.SetUseHandler(ActiveObject::UseHandler());
            if (mpObjects[kPlankTrigg])
                mpObjects[kPlankTrigg]->mSetActive(false);
            ShowSceneText("AllBoardOK");
        }
        PlayOnce("SND_MI_MBRIDGE_REPAIR");
        item.reset();
        return USE_CORRECT;
    }
    return ItemWarning(item, "Machete", "MacheteBridgeWarning", WARN_ONLY_WITH_TEXT);
}

// --- roots ----------------------------------------------------------------------------------

eUseResult TLocationI::mRootsTest(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (!Named(item, "Machete"))
        return USE_NOT_HANDLED;
    // The roots can be cut once; the handler and the object are both switched off before the new
    // item is made.
    object.SetUseHandler(ActiveObject::UseHandler());
    object.mSetActive(false);
    SetImageVisible("_root.RootsImg", false);
    const BrioVector2 at = WholePixels(GetWorldPosition(object));
    // The machete stays in the hand while the roots are made and collected.
    boost::shared_ptr<Item> machete = std::move(item);
    item.reset();
    CreateItemAt(kThinRoots.name, kThinRoots.type, kThinRoots.element, at.x, at.y);
    // The machete must be handed back before returning, since item refers to the caller's pointer
    // and would otherwise leave the hand empty.
    item = std::move(machete);
    ShowSceneText("RootsPickup");
    PlayOnce("SND_COMMON_BUSH_CUT_01");
    return USE_CORRECT;
}

// Cuts the thick root in the same way as mRootsTest: the item in the hand is set aside while the
// new one is created at the root's position, then restored.
eUseResult TLocationI::mI3RootTest(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (!Named(item, "Machete"))
        return USE_NOT_HANDLED;
    object.mSetActive(false);
    mEnableImageA("_root.RootImg", false);
    const BrioVector2 at = WholePixels(GetWorldPosition(object));
    boost::shared_ptr<Item> machete = std::move(item);
    item.reset();
    CreateItemAt(kThickRoot.name, kThickRoot.type, kThickRoot.element, at.x, at.y);
    item = std::move(machete);
    ShowSceneText("RootPickup");
    PlayOnce("SND_COMMON_BUSH_CUT_01");
    return USE_CORRECT;
}

// --- the raft -------------------------------------------------------------------------------

void TLocationI::ShowRaftMoment()
{
    // Reached from both branches of mIslands2Test that can finish the raft, so the moment is shown
    // whichever part comes last, the roots or the plank.
    ShowMajorHint(mCryticMoments);
}

eUseResult TLocationI::mIslands2Test(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    // miIslandsStage moves from 0 to 1 with the stalactites and from 1 to 2 with the thin roots,
    // each step swapping the image. The plank is tracked apart in mbStickPlaced, so it may come at
    // any stage. The raft is ready at stage 2 with the plank placed.
    if (miIslandsStage == 0 && Named(item, "StalsAll")) {
        item.reset();
        mEnableImageA("_root.Islands2", false);
        mEnableImageA("_root.Islands3", true);
        miIslandsStage = 1;
        PlayOnce("SND_MI_STALS_ISLANDS");
        return USE_CORRECT;
    }
    if (Named(item, "ThinRoots")) {
        if (miIslandsStage == 1) {
            item.reset();
            mEnableImageA("_root.Islands3", false);
            mEnableImageA("_root.Islands4", true);
            miIslandsStage = 2;
            PlayOnce("SND_MI_ROOTS_STALS");
            ShowSceneText("RaftFinished");
            object.SetHintText(std::string());
            // If the plank came first, the raft is complete now. If not, the hint tells the player
            // what is still needed.
            if (mbStickPlaced)
                ShowRaftMoment();
            else
                object.SetHintText(SceneText("RaftStickNeeded"));
        } else if (miIslandsStage == 0) {
            // Roots used too early stay in the hand and only bring up a text, yet the use is still
            // reported as correct.
            ShowSceneText("StalsNeeded");
        }
        return USE_CORRECT;
    }
    if (Named(item, "LongPlank")) {
        item.reset();
        PlayOnce("SND_MI_PLANK_RAFT");
        mbStickPlaced = true;
        mEnableImageA("_root.IslandsStick", true);
        // The roots were tied before the plank came, so the hint asking for the stick is cleared
        // and the raft is complete.
        if (miIslandsStage == 2) {
            object.SetHintText(std::string());
            ShowRaftMoment();
        }
        ShowSceneText("RaftStick");
        return USE_CORRECT;
    }
    // The machete's warning is tried first; the one for a board follows only if the machete's was
    // not handled.
    const eUseResult machete = ItemWarning(item, "Machete", "MacheteIslands2Warning", WARN_ONLY_WITH_TEXT);
    if (machete != USE_NOT_HANDLED)
        return machete;
    return ItemWarning(item, "Board", "BoardIslands2Warning", WARN_ONLY_WITH_TEXT);
}

void TLocationI::mIslands2Click(ActiveObject& object)
{
    // Clicks do nothing until both conditions of a finished raft hold.
    if (miIslandsStage != 2 || !mbStickPlaced)
        return;
    PlayOnce("SND_MI_SWIM");
    SetHint(mpObjects[kI3Gate], std::string());
    SetHint(mpObjects[kStairs], std::string());
    if (mpI1Trigg)
        mpI1Trigg->mSetActive(false);
    if (mpArrows[kArrowI1FromI3])
        mpArrows[kArrowI1FromI3]->SetEnabled(false);
    for (const char* fader : {"_root.Raft", "_root.Islands4", "_root.IslandsStick"})
        RestartFader(fader);
    if (mpObjects[kMovedRaft])
        mpObjects[kMovedRaft]->mSetActive(true);
    // The crossing happens once: the clicked object is switched off, and mbRaftCrossed lets
    // mI3ReliefClick respond from now on.
    object.mSetActive(false);
    mbRaftCrossed = true;
    // The pointer to the gate's minigame is created here, so it does not come from this handler
    // before the crossing.
    mpGateMinigamePointer = AddMinigamePointer("GateMinigamepointer", mpObjects[kI3Gate], true);
}

void TLocationI::mIslands1Click(ActiveObject& /*object*/) {}

// --- the relief and the machete warnings ----------------------------------------------------

void TLocationI::mI3ReliefClick(ActiveObject& object)
{
    // The relief cannot be examined before the raft has crossed. An early click leaves the handler
    // in place, so a later one still works.
    if (!mbRaftCrossed)
        return;
    // Removing the handler first makes the observation a one-time reveal.
    object.SetClickHandler(ActiveObject::ClickHandler());
    object.SetHintText(std::string());
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "I3", "I3_Observation1", "I3_NOTE_OBS_1", SceneText("Reliefhint2"), kMessageFade);
}

eUseResult TLocationI::mTestStatute(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, "Machete", "MacheteStatuteWarning", WARN_ONLY_WITH_TEXT);
}

eUseResult TLocationI::mStalsTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, "Machete", "MacheteStalsWarning", WARN_ONLY_WITH_TEXT);
}

eUseResult TLocationI::mI3BridgeTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    // Shares its text with the bridge of mBridgeTest, so a change to that text shows in both
    // places.
    return ItemWarning(item, "Machete", "MacheteBridgeWarning", WARN_ONLY_WITH_TEXT);
}

eUseResult TLocationI::mI3BigIslandTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, "Machete", "MacheteBigIslandWarning", WARN_ONLY_WITH_TEXT);
}

eUseResult TLocationI::mI3ReliefTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, "Machete", "MacheteReliefWarning1", WARN_ONLY_WITH_TEXT);
}

} // namespace Brio
