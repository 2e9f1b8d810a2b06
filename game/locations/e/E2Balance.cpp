// Location E's sub-scene E2: the balance that turns a rock into the button's heavy stone, the
// stream, the root, the tree and the rim.

#include "game/locations/e/TLocationE.h"
#include "game/locations/e/LocationEShared.h"

#include "game/core/SceneControlHelper.h"
#include "game/hints/HintRules.h"
#include "game/items/Item.h"
#include "game/items/ItemsUseAnimations.h"

#include <boost/bind/bind.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

// --- E2 -------------------------------------------------------------------------------------

void TLocationE::BuildE2()
{
    // E2 is made current first, because the Make and Add calls below take no sub-scene argument.
    // The arrow to E1 is made after this switch, and SwitchSubGame starts the water sound in E2
    // just when that arrow exists.
    SwitchSubGame(mSubGameE2);
    MakeObject("E2Balance", {}, boost::bind(&TLocationE::mE2Balance1Use, this, _1, _2));
    MakeObject("E2Root", {}, boost::bind(&TLocationE::mE2RootUse, this, _1, _2));
    MakeObject("E2Tree", {}, boost::bind(&TLocationE::mE2TreeUse, this, _1, _2));
    MakeObject("E2Stream", {}, boost::bind(&TLocationE::mE2StreamUse, this, _1, _2));
    const auto back = MakeObject("E2GotoE1", boost::bind(&TLocationE::mGotoE1, this, _1));
    MakeObject("E2Rim", boost::bind(&TLocationE::mE2RimClick, this, _1));
    // The rocks keep the names of E1's, made from E2's own elements.
    CreateActiveObject("_root", "E1Rock01", "E2Rock01Def");
    CreateActiveObject("_root", "E1Rock02", "E2Rock02Def");
    CreateActiveObject("_root", "E1Rock03", "E2Rock03Def");
    mpE2ArrowE1 = AddChangeLocationPtr("ArrowE1", "Arrow", "", back, true);
    for (const sItemEntry& entry : kE2Items) {
        const boost::shared_ptr<Item> item = MakeItem(entry);
        if (!item)
            continue;
        if (item->GetName() == "Hammer")
            item->SetUseAnimation(boost::bind(&ItemsUseAnimations::mHammerAnim, _1, _2));
        AddObjectAt(item, 0.0f, 0.0f, true);
    }
}

// Works in stages: the scale goes on first, then the rock, then the hammer strikes.
// mbScaleOnBalance, mbRockOnBalance and miBalanceHitsLeft hold the stage, and the clips Balance1
// to Balance4 show it. The item parameter refers to the caller's pointer, so resetting it uses up
// what the player holds.
eUseResult TLocationE::mE2Balance1Use(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (Named(item, "Scale")) {
        item.reset();
        mEnableImageA("_root.Balance1", false);
        mEnableImageA("_root.Balance2", true);
        ShowSceneText("ScaleOkHint1");
        mbScaleOnBalance = true;
        object.SetHintText(SceneText("BalanceHint2"));
        PlayOnce("SND_E_ITEM_USED");
        return USE_CORRECT;
    }
    if (Named(item, "Rock")) {
        if (!mbScaleOnBalance) {
            ShowSceneText("NoScaleHint");
            return USE_WRONG;
        }
        PlayOnce("SND_COMMON_ROCK_OK");
        item.reset();
        mEnableImageA("_root.Balance2", false);
        for (const char* clip : {"_root.Balance3", "_root.Rope3", "_root.Rock1"})
            mEnableImageA(clip, true);
        mbRockOnBalance = true;
        ShowSceneText("TooHeavyHint");
        return USE_CORRECT;
    }
    if (Named(item, "Hammer")) {
        // BuildScene sets the counter to 5. After the fifth blow it stands at 0, and a further
        // strike gets the warning instead of a negative count.
        if (!mbScaleOnBalance || !mbRockOnBalance || miBalanceHitsLeft <= 0) {
            ShowSceneText("BalanceHammerWarning1");
            return USE_WRONG;
        }
        PlaySoundNamedLater(0.5f, "SND_COMMON_HAMER_HIT", 0, 1.0, false, 0.0f, false);
        // Counted before the branch: the first four blows leave 4, 3, 2 and 1 and queue
        // mE2RockHit, while the fifth leaves 0 and goes on to the last hit below.
        --miBalanceHitsLeft;
        if (miBalanceHitsLeft > 0) {
            // The bind copies the count as it is now, so a later blow does not change which
            // picture this command swaps. The half second equals the delay of the hit sound.
            AddCommand(boost::bind(&TLocationE::mE2RockHit, this, miBalanceHitsLeft), 0.0f, 0.5f);
            return USE_CORRECT;
        }
        // Bound to the held-item pointer itself: not saved by name.
        AddDelayedCall(boost::bind(&TLocationE::DropHeldItem, this, boost::ref(GetHeldItem())), 0.5f)
            ->SetPersistent(false);
        // Item use stays blocked until mE2RockHitLast allows it again, so that command has to run
        // whenever this line does.
        SetItemUseAllowed(false);
        // The extra millisecond puts this after DropHeldItem, so the hammer has left the cursor
        // before the better rock is added.
        AddCommand(boost::bind(&TLocationE::mE2RockHitLast, this), 0.0f, 0.501f);
        object.SetHintText(std::string());
        return USE_CORRECT;
    }
    if (CheckItemWarning(item, "Machete", "MacheteBalanceWarning") ||
        CheckItemWarning(item, "Statute", "StatuteBalanceWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

// Shows the next stage of the broken rock. With 4 blows left it swaps Rock1 for Rock2, and with 1
// left Rock4 for Rock5, so blowsLeft must be 1 to 4.
void TLocationE::mE2RockHit(int blowsLeft)
{
    SpawnParticlesAtObject("PARTICLE_MARCO_E_HAMMER", "_root.Rock1", false);
    mEnableImageA("_root.Rock" + std::to_string(5 - blowsLeft), false);
    mEnableImageA("_root.Rock" + std::to_string(6 - blowsLeft), true);
    ShowSceneText("TooHeavyHint");
}

// Ends the hammering that mE2Balance1Use began. Rock5 is hidden here because the fourth blow left
// that picture showing. Balance4 and Rope4 then stay until OnItemTaken sees the better rock picked
// up.
void TLocationE::mE2RockHitLast()
{
    SetItemUseAllowed(true);
    for (const char* clip : {"_root.Balance3", "_root.Rope3", "_root.Rock5"})
        mEnableImageA(clip, false);
    mEnableImageA("_root.Balance4", true);
    mEnableImageA("_root.Rope4", true);
    SpawnParticlesAtObject("PARTICLE_MARCO_E_HAMMER", "_root.BetterRock", false);
    ShowSceneText("WeightOkHint");
    AddItem(kBetterRock);
}

eUseResult TLocationE::mE2StreamUse(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (Named(item, "Bowl")) {
        // The empty bowl is given up before the full one is made, so one bowl replaces the other.
        item.reset();
        PlayOnce("SND_E_WATERSPLASH");
        ShowSceneText("BowlWaterHint1");
        const BrioVector2 at = WholePixels(GetWorldPosition(object));
        CreateItemAt(kBowlWater.name, kBowlWater.type, kBowlWater.element, at.x, at.y);
        return USE_CORRECT;
    }
    if (CheckItemWarning(item, "Scale", "ScaleStreamWarning") ||
        CheckItemWarning(item, "Statute", "StatuteStreamWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

// Cuts the root once and leaves a stick at its place. The machete is not used up, and mbE2RootCut
// decides between cutting and the message that nothing more is to be had.
eUseResult TLocationE::mE2RootUse(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (Named(item, "Machete")) {
        if (mbE2RootCut) {
            ShowSceneText("RootUseles");
            return USE_CORRECT;
        }
        PlayOnce("SND_COMMON_LIANAS_CUT");
        mEnableImageA("_root.RootImg", false);
        // The machete stays on the cursor while the stick is made and collected.
        boost::shared_ptr<Item> machete = std::move(item);
        item.reset();
        const BrioVector2 at = WholePixels(GetWorldPosition(object));
        CreateItemAt(kRootStick.name, kRootStick.type, kRootStick.element, at.x, at.y);
        // The machete goes back into the caller's pointer; without this line the player would lose
        // it with the cut.
        item = std::move(machete);
        object.SetHintText(SceneText("RootUseles"));
        mbE2RootCut = true;
        object.mSetActive(false);
        return USE_CORRECT;
    }
    // The hammer's warning belongs to the uncut root. Once it is cut, the hammer falls through to
    // USE_NOT_HANDLED.
    if (!mbE2RootCut && CheckItemWarning(item, "Hammer", "HammerRootWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

eUseResult TLocationE::mE2TreeUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, "Machete", "MacheteTreeWarning");
}

void TLocationE::mE2RimClick(ActiveObject& object)
{
    // The handler removes itself first, so the observation is revealed by one click and not again.
    object.SetClickHandler(ActiveObject::ClickHandler());
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "E2", "E2_RimHint1", "E2_S_NOTE_OBS_1", SceneText("RimHint1"), kMessageFade);
}

} // namespace Brio
