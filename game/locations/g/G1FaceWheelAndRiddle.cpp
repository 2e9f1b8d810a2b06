// Location G's dungeon G1: the face with its figures, the wheel and its crank, and the riddle
// door.

#include "game/locations/g/TLocationG.h"
#include "game/locations/g/LocationGShared.h"

#include "framework/scene/ActiveObject.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "game/core/MinigamePointer.h"
#include "game/hints/HintRules.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "game/locations/common/ScopedSubGame.h"
#include "game/minigames/riddle/RiddleGame.h"

#include <string>

#include <boost/bind/bind.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

namespace {

const char* const kRiddleSet = "Riddle_G";
const char* const kRiddleLetter = "G";
// The figures' teeth and the wheel take this long.
constexpr float kFaceTime = 4.0f;

} // namespace

// --- G1 -------------------------------------------------------------------------------------

void TLocationG::BuildG1()
{
    // Index i ties the three lists together: slotNames[i], mpSlots[i] and kFigureItems[i].
    // BirdSlot gets FigureBird, SpiderSlot gets FigureSpider and TurtleSlot gets FigureTurtle, so
    // a change of order here needs the same change in kFigureItems.
    const char* const slotNames[] = {"BirdSlot", "SpiderSlot", "TurtleSlot"};
    for (int i = 0; i < 3; ++i) {
        mpSlots[i] = MakeSlot("_root.Slots", slotNames[i], kFigureItems[i].type, kFigureItems[i].name,
                              boost::bind(&TLocationG::mFigureOk, this, _1, _2, _3),
                              boost::bind(&TLocationG::mFigureAlign, this, _1, _2, _3));
        // A slot that could not be made leaves its entry null, which is why the later loops over
        // mpSlots test each entry.
        if (!mpSlots[i])
            continue;
        // This handler answers while the wheel has not been turned. mWhellPressed replaces it with
        // mOpenedSlotTest when it unlocks the slots.
        mpSlots[i]->SetUseHandler(ActiveObject::UseHandler(boost::bind(&TLocationG::mLockedSlotTest, this, _1, _2)));
        mpSlots[i]->SetSwap(true);
    }
    if (const auto slot = CreateActiveObject("_root.Wheel", "Slot", "WheelSlotDef"))
        slot->SetUseHandler(Use(&TLocationG::mCrankTest));
    mpButton = CreateActiveObject("_root.Wheel", "Button", "WheelButtonDef");
    // The button stays off until mCrankTest has put the crank on the wheel, so the wheel cannot be
    // turned without it.
    if (mpButton) {
        mpButton->SetClickHandler(Click(&TLocationG::mWhellPressed));
        mpButton->mSetActive(false);
    }
    // Kept in a local because the arrow to G2 is attached to this same object below.
    const auto cenote = CreateActiveObject("_root.Doors", "Cenote", "DoorsCenoteDef");
    if (cenote)
        cenote->SetClickHandler(Click(&TLocationG::mSwitchToCenote));
    mpRiddle = CreateActiveObject("_root.Doors", "Riddle", "DoorsRiddleDef");
    if (mpRiddle)
        mpRiddle->SetClickHandler(Click(&TLocationG::mRiddle));
    for (int n = 1; n <= 2; ++n)
        if (const auto painting = CreateActiveObject("_root.Paintings", "0" + std::to_string(n),
                                                     "PaintingDef" + std::to_string(n)))
            painting->SetClickHandler(Click(&TLocationG::mObservation1));
    for (int n = 1; n <= 4; ++n)
        if (const auto liana =
                CreateActiveObject("_root.Lianas", "0" + std::to_string(n), "LianaDef" + std::to_string(n)))
            liana->SetUseHandler(Use(&TLocationG::mLianasTest));

    mpArrowG2 = AddChangeLocationPtr("ArrowG2", "Arrow", "", cenote, true);
    mpM1 = AddMinigamePointer("M1", mpRiddle, false);
    // The flag is set once the call is queued and goes into the save with the other fields, so the
    // pointer is enabled by a single queued call until ResetFlags clears the flag.
    if (!mbPointerQueued && mpM1) {
        AddDelayedCall(boost::bind(&MinigamePointer::mMinigamePointerEnable, mpM1, true), 0.001f);
        mbPointerQueued = true;
    }
}

// --- the face -------------------------------------------------------------------------------

eUseResult TLocationG::mLockedSlotTest(ActiveObject& /*object*/, const boost::shared_ptr<Item>& item)
{
    // The checks run in order and stop at the first that matches, so one item brings up one
    // warning. All three compare the item's type, so the bird, spider and turtle figures share the
    // "Figure" text.
    if (CheckItemWarning(item, "Figure", "FigureSlotWarning", WARN_BY_TYPE) ||
        CheckItemWarning(item, "Crank", "CrankSlotWarning", WARN_BY_TYPE) ||
        CheckItemWarning(item, "Lever", "LeverSlotWarning", WARN_BY_TYPE))
        return USE_WRONG;
    // An item of another type gets no warning here and is reported as not handled.
    return USE_NOT_HANDLED;
}

eUseResult TLocationG::mOpenedSlotTest(ActiveObject& /*object*/, const boost::shared_ptr<Item>& item)
{
    // Once the slots are open, a figure or the crank no longer brings up a warning from here. Only
    // the lever still does.
    return ItemWarning(item, "Lever", "LeverSlotWarning", WARN_BY_TYPE);
}

void TLocationG::mFigureAlign(ItemSlot& slot, boost::shared_ptr<Item>& item, bool putIn)
{
    // Puts the figure exactly on the slot's world position. The sound below is for insertion
    // alone, while the alignment happens on both calls whenever there is an item.
    if (item)
        item->SetPosition(GetWorldPosition(slot));
    if (putIn)
        PlayOnce("SND_MG_FIGURE_INSERT");
}

void TLocationG::mFigureOk(ItemSlot& slot, boost::shared_ptr<Item>& item, bool putIn)
{
    // The count follows both directions, plus one for a figure put in and minus one for one taken
    // out. It is saved, so a loaded game goes on from the same number.
    miFiguresPlaced += putIn ? 1 : -1;
    if (putIn) {
        // A figure that fits locks its own slot at once, without waiting for the other two.
        slot.mLockSlot(true);
        slot.SetHintText(SceneText("FigureOkHint"));
        // The figure stays drawn in its hollow, where it now sits fast: it takes no more clicks.
        // Hidden, it left only the hollow's dark shape until the scene was entered again.
        if (item)
            item->SetInputLocked(true);
    }
    // The first two figures leave the count at 1 and 2 and end here. The third makes it 3 and
    // opens the mouth below.
    if (miFiguresPlaced < 3)
        return;
    for (const auto& each : mpSlots)
        if (each)
            each->mLockSlot(true);
    // MoveTo takes a speed, not a distance: 5 per second along y for kFaceTime, 4 seconds, shifts
    // the teeth by 20. The loop sound is given the same time, so both end together.
    if (mpTeeth && mSubGameG1.scene)
        if (const boost::shared_ptr<TTransform> teeth = mSubGameG1.scene->GetTransform("_root.Face.Teeth"))
            MoveTo(teeth, 0.0f, 5.0f, kFaceTime, 0.0f, true);
    PlayFor("SND_MG_MOVE_LOOP", kFaceTime);
    // The rope does not exist before this moment. Its sparkle runs until OnItemTaken sees the rope
    // in hand and pauses it.
    if (const boost::shared_ptr<Item> rope = CreateItem(kRope.name, kRope.type, kRope.element, "_root.Face"))
        AddObjectAt(rope, 0.0f, 0.0f, true);
    mFireParticle(kRopeSparkle);
    ShowMajorHint(mCryticMoments);
}

// --- the wheel ------------------------------------------------------------------------------

eUseResult TLocationG::mCrankTest(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    // Only the crank fits, and it is compared by name. Whatever else is tried goes to the lever's
    // warning check, which also supplies the result.
    if (!Named(item, kCrank.name))
        return ItemWarning(item, "Lever", "LeverCrankSlWarning");
    // The item comes by reference, so the reset empties the caller's pointer and the crank is used
    // up.
    item.reset();
    // The slot goes off and the button comes on further down, so the same wheel now answers clicks
    // instead of items.
    object.mSetActive(false);
    if (mpWheelOk)
        mpWheelOk->SetVisible(true);
    if (mpWheel)
        if (const boost::shared_ptr<TFaderInf> fader = CurrentFader("_root.Wheel.Fader"))
            fader->Restart();
    PlayOnce("SND_MG_WHEEL_INTO_AXIS");
    if (mpButton)
        mpButton->mSetActive(true);
    ShowSceneText("CrankOkHint");
    return USE_CORRECT;
}

void TLocationG::mWhellPressed(ActiveObject& /*object*/)
{
    if (const boost::shared_ptr<TFaderInf> fader = CurrentFader("_root.Face.Fader"))
        fader->Restart();
    // The value handed over grows by 0.6 per circle, from 0 for the first to 3.0 for the sixth.
    for (int n = 1; n <= 6; ++n)
        mStartFaderA("_root.Circle" + std::to_string(n), 0.6f * static_cast<float>(n - 1), false);
    for (int n = 1; n <= 3; ++n)
        mFireParticle("_root.SlotOpenPar" + std::to_string(n));
    const std::string slotsHint = SceneText("FigureSlotsHint2");
    for (const auto& slot : mpSlots) {
        if (!slot)
            continue;
        // The slots change over together: new hint, lock released, and the use handler that no
        // longer warns about figures. The lock has to go, or mFigureOk could never be reached with
        // a figure put in.
        slot->SetHintText(slotsHint);
        slot->mLockSlot(false);
        slot->SetUseHandler(ActiveObject::UseHandler(boost::bind(&TLocationG::mOpenedSlotTest, this, _1, _2)));
    }
    // RotateTo takes degrees per second, so 90 over 4 seconds is one full turn of 360. The crank
    // image and the wheel's fader get the same turn and stay aligned.
    if (mpWheel && mSubGameG1.scene)
        for (const char* path : {"_root.Wheel.Ok", "_root.Wheel.Fader"})
            if (const boost::shared_ptr<TTransform> transform = mSubGameG1.scene->GetTransform(path))
                RotateTo(transform, 90.0f, kFaceTime, 0.0f, true);
    const float closers[3][2] = {{-12.0f, 12.0f}, {-12.0f, -12.0f}, {12.0f, -12.0f}};
    for (int n = 1; n <= 3; ++n)
        MoveClip("_root.Closer" + std::to_string(n), closers[n - 1][0], closers[n - 1][1], kFaceTime);
    PlayFor("SOUND_GATE_MOVE", kFaceTime);
    // The closing sound is delayed by kFaceTime, so it comes as the moving sound, played for the
    // same time, ends.
    PlaySoundNamedLater(kFaceTime, "SOUNDG_STONE_MOVE_END", 0, 1.0, false, 0.0f, false);
    // The wheel turns once. A second press would release the locks that mFigureOk puts on filled
    // slots.
    if (mpButton)
        mpButton->mSetActive(false);
    ShowSceneText("CrankMovedHint");
}

// --- the riddle door ------------------------------------------------------------------------

void TLocationG::mRiddle(ActiveObject& /*object*/)
{
    LaunchRiddle();
}

void TLocationG::LaunchRiddle()
{
    // The game is made by the factory function and held in mpRiddleGame, which ClearScene drops.
    // Winning leads to mRiddleResult with true.
    LaunchMinigame(
        mpRiddleGame,
        [this] { return std::make_shared<TRiddleGame>(kRiddleLetter, kRiddleSet, GetGameApp(), true); },
        WhenWon(boost::bind(&TLocationG::mRiddleResult, this, true)),
        // The HUD comes back from the riddle's panel to the inventory.
        boost::bind(&TLocationG::ReturnFromMinigame, this));
}

void TLocationG::mRiddleResult(bool solved)
{
    if (!solved)
        return;
    // The solved door is taken out in all its parts: the image, the clickable object, the minigame
    // pointer and the pointer's image. mpRiddle itself is kept, since mSpawnWheel still reads its
    // position.
    if (mpRiddleImage)
        mpRiddleImage->SetVisible(false);
    if (mpRiddle)
        mpRiddle->mSetActive(false);
    if (mpM1)
        mpM1->mMinigamePointerEnable(false);
    mEnableImageA("_root.M1", false);
    // The crank is made by a delayed call, not here, because mSpawnWheel may have to wait for the
    // inventory.
    AddCommand(boost::bind(&TLocationG::mSpawnWheel, this), 0.0f, 0.1f);
    // AddHintRules gave this hint a count of 99999 so that it could repeat. Zero ends it now that
    // the door is gone.
    if (mpRiddleHint)
        mpRiddleHint->SetCount(0);
}

void TLocationG::mSpawnWheel()
{
    // While the HUD comes back from the riddle's panel the inventory takes nothing: the crank
    // would stay on the cursor.
    if (GetInventory() && !GetInventory()->IsActive()) {
        // Tries again every 0.1 seconds until the inventory is active. Without an inventory there
        // is nothing to wait for and the crank is made at once.
        AddCommand(boost::bind(&TLocationG::mSpawnWheel, this), 0.0f, 0.1f);
        return;
    }
    // The crank appears where the door was, rounded to whole pixels. Without the door object the
    // default position is used.
    const BrioVector2 at = mpRiddle ? WholePixels(GetWorldPosition(*mpRiddle)) : BrioVector2();
    // The crank is G1's: G1 is current for the creation only, wherever the player went meanwhile.
    const ScopedSubGame inG1(*this, mSubGameG1);
    CreateItemAt(kCrank.name, kCrank.type, kCrank.element, at.x, at.y);
}

} // namespace Brio
