// Location E's hub E1: the table and its stone button, the three gates with their minigames, the
// root, the branch and the footprints.

#include "game/locations/e/TLocationE.h"
#include "game/locations/e/LocationEShared.h"

#include "framework/scene/Scene.h"
#include "framework/scene/Fader.h"
#include "game/core/MinigamePointer.h"
#include "game/core/SceneControlHelper.h"
#include "game/hints/HintRules.h"
#include "game/items/Item.h"
#include "game/items/ItemCondition.h"
#include "game/items/ItemSlot.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"
#include "game/minigames/sliders/SlidersMinigame.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

namespace {

// Shared by the button's press, the rise of a won gate and the stop in LaunchGate, which finds the
// running sound by this name.
const char* const kStoneMoveSound = "SND_COMMON_STONE_MOVE";
// Indexed by gate, in the order of mpE1Gate and mbGateWon: 0 leads to E3, 1 ends the location and
// 2 leads to E4. The click handlers below follow the same order, so the three must change
// together.
const char* const kGateContexts[] = {"E1_GOTOE3_CONTEXT", "E1_GOTOF_CONTEXT", "E1_GOTOE4_CONTEXT"};

} // namespace

// --- E1 -------------------------------------------------------------------------------------

void TLocationE::BuildE1()
{
    SwitchSubGame(mSubGameE1);
    for (const char* tree : {"E1Tree1", "E1Tree2", "E1Tree3"})
        MakeObject(tree, {}, Use(&TLocationE::mE1TreeUse));
    mpE1Table = MakeObject("E1Table", {}, Use(&TLocationE::mE1TableUse));
    // Both conditions accept by the type "Rock", so the slot itself does not tell one rock from
    // another. mE1ButSlotFun does that by item name.
    mpE1Button = CreateItemSlot("_root", "E1Button", "E1ButtonDef", boost::make_shared<ItemTypeCondition>("Rock"),
                                boost::make_shared<ItemTypeCondition>("Rock"),
                                boost::bind(&TLocationE::mE1ButSlotFun, this, _1, _2, _3));
    if (mpE1Button)
        mpE1Button->SetFollowClip(true);
    // Gates 1 and 3 start with a use handler that only warns about tools, and gate 2 starts with
    // no handler. The clicks come later: ActivateTable gives them to gates 1 and 3, mE1AxeFinal to
    // gate 2.
    mpE1Gate[0] = MakeObject("E1Gate1", {}, Use(&TLocationE::mE1GatesTest));
    mpE1Gate[1] = MakeObject("E1Gate2", {});
    mpE1Gate[2] = MakeObject("E1Gate3", {}, Use(&TLocationE::mE1GatesTest));
    mpE1Lianas = MakeObject("E1Lianas", {}, Use(&TLocationE::mE1LianasUse));
    const auto gotoE2 = MakeObject("E1GotoE2", Click(&TLocationE::mGotoE2));
    MakeObject("E1Root", {}, Use(&TLocationE::mE1RootUse));
    MakeObject("E1Stones", Click(&TLocationE::mE1StonesClick), Use(&TLocationE::mE1StonesUse));
    MakeObject("E1Fruits", {});
    MakeObject("E1Rock01", {});
    MakeObject("E1Rock02", {});
    mpE1Footprints = MakeObject("E1Footprints", Click(&TLocationE::mE1FootprintsClick));
    MakeObject("E1Branch", {}, Use(&TLocationE::mE1BranchUse));

    // The arrows and pointers take the objects they belong to, so they are added after those
    // objects are made. Index 0 is the way to E2, the one arrow enabled from the start, 1 is the
    // way to E5, and 2 to 4 belong to gates 0 to 2, which is why mE1WinSliders looks up 2 + gate.
    mpE1Arrow[0] = AddChangeLocationPtr("ArrowE2", "Arrow", "", gotoE2, true);
    mpE1Arrow[1] = AddChangeLocationPtr("ArrowE5", "Arrow", "SND_COMMON_LOCATION_PTR", mpE1Lianas, false);
    mpE1Arrow[2] = AddChangeLocationPtr("ArrowG1", "Arrow", "SND_COMMON_LOCATION_PTR", mpE1Gate[0], false);
    mpE1Arrow[3] = AddChangeLocationPtr("ArrowG2", "ArrowL", "SND_COMMON_MACRO_PTR", mpE1Gate[1], false);
    mpE1Arrow[4] = AddChangeLocationPtr("ArrowG3", "Arrow", "SND_COMMON_LOCATION_PTR", mpE1Gate[2], false);
    mpGatePointer[0] = AddMinigamePointer("M1", mpE1Gate[0], false);
    mpGatePointer[1] = AddMinigamePointer("M2", mpE1Gate[1], false);
    mpGatePointer[2] = AddMinigamePointer("M3", mpE1Gate[2], false);

    if (mpE1Button) {
        mpE1Button->SetClickHandler(Click(&TLocationE::mE1ButtonClick));
        mpE1Button->SetUseHandler(Use(&TLocationE::mE1ButtonUse));
        mpE1Button->SetSnapItem(true);
        mpE1Button->SetParticleOnCorrect(false);
    }
    for (const sItemEntry& entry : kE1Items)
        AddItem(entry);
}

// The checks stop at the first tool that matches, so one use gives one warning. An item that
// matches none returns USE_NOT_HANDLED rather than USE_WRONG, as in the other use handlers built
// this way.
eUseResult TLocationE::mE1TreeUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (CheckItemWarning(item, "Hammer", "HammerTreeWarning") || CheckItemWarning(item, "Axe", "AxeTreeWarning") ||
        CheckItemWarning(item, "Machete", "MacheteTreeWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

eUseResult TLocationE::mE1StonesUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, "Hammer", "HammerStonesWarning");
}

eUseResult TLocationE::mE1LianasUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, "Machete", "MacheteLianasWarning");
}

eUseResult TLocationE::mE1GatesTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (CheckItemWarning(item, "Machete", "MacheteGatesWarning") ||
        CheckItemWarning(item, "Hammer", "HammerGatesWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

void TLocationE::mE1StonesClick(ActiveObject& object)
{
    // The handler goes first, so the stones give their rock once; both stone images are then
    // switched off to match.
    object.SetClickHandler(ActiveObject::ClickHandler());
    const BrioVector2 at = WholePixels(GetWorldPosition(object));
    CreateItemAt(kRock.name, kRock.type, kRock.element, at.x, at.y);
    mEnableImageA("_root.StoneImage", false);
    mEnableImageA("_root.StonePickImg", false);
    object.SetHintText(SceneText("StonesHint1"));
}

eUseResult TLocationE::mE1TableUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    // The lianas can be cut once: after that mbTableLianas is false and the machete falls through
    // as not handled. The item is left in place, unlike the stick in mE1BranchUse, so the machete
    // survives the cut.
    if (!Named(item, "Machete") || !mbTableLianas)
        return USE_NOT_HANDLED;
    mStartFaderA("_root.TableLianas", 0.0f, false);
    ShowSceneText("LianasCutHint");
    // This flag is what opens the button: while it is set, mE1ButtonClick does nothing and
    // mE1ButtonUse turns rocks away.
    mbTableLianas = false;
    if (mpE1Button)
        mpE1Button->SetHintText(std::string());
    PlayOnce("SND_COMMON_LIANAS_CUT");
    return USE_CORRECT;
}

// Fades the three table signs in or out, doing nothing when they are already in the state asked
// for. That matters for a plain rock: its signs fade out by a delayed command, and
// mE1DepressButton asks for the same again when the rock is taken out, which must not restart the
// faders.
void TLocationE::mE1FadeTableSigns(bool in)
{
    if (in == mbTableSignsShown)
        return;
    mbTableSignsShown = in;
    const boost::shared_ptr<Scene>& scene = mSubGameE1.scene;
    if (!scene)
        return;
    for (int n = 1; n <= 3; ++n) {
        if (const auto fader = scene->GetContentAs<TFaderInf>("_root.Sign" + std::to_string(n))) {
            fader->SetFadingIn(in);
            fader->Restart();
        }
    }
}

// Has no shown flag, unlike the table signs, so each call restarts the faders. ActivateTable is
// the caller here.
void TLocationE::mE1FadeWallSigns()
{
    const boost::shared_ptr<Scene>& scene = mSubGameE1.scene;
    if (!scene)
        return;
    for (int n = 1; n <= 3; ++n) {
        if (const auto fader = scene->GetContentAs<TFaderInf>("_root.WallSign" + std::to_string(n))) {
            fader->SetFadingIn(true);
            fader->Restart();
        }
    }
}

// Moves the button down and starts the follow-ups, all timed to the end of the movement. A click
// uses raiseAfter, so the button comes up by itself; a plain rock uses unlockAfter and
// fadeSignsAfter, so it can be taken back; the better rock uses none of them, so the button stays
// down with its slot locked and the signs lit.
void TLocationE::PressButton(float seconds, bool raiseAfter, bool unlockAfter, bool fadeSignsAfter)
{
    // A second press would add another 7 to the offset, and one rise takes back only 7. The press
    // is also refused while a sub-scene other than E1 is current.
    if (mbButtonPressed || GetCurrentSubGame() != &mSubGameE1)
        return;
    // Locked while the button moves; the unlock comes from the command below or from the end of
    // mE1DepressButton.
    if (mpE1Button)
        mpE1Button->mLockSlot(true);
    mbButtonPressed = true;
    MoveClip("_root.Button", 0.0f, 7.0f, seconds);
    // The slot's own clip moves along with the button's image, by the same distance and time, so
    // that the two stay together.
    MoveClip("_root.E1Button", 0.0f, 7.0f, seconds);
    mE1FadeTableSigns(true);
    if (fadeSignsAfter)
        AddCommand(boost::bind(&TLocationE::mE1FadeTableSigns, this, false), 0.0f, seconds);
    if (raiseAfter)
        AddCommand(boost::bind(&TLocationE::mE1DepressButton, this, seconds), 0.0f, seconds);
    if (unlockAfter && mpE1Button)
        AddCommand(boost::bind(&ItemSlot::mLockSlot, mpE1Button, false), 0.0f, seconds);
    PlayTracked(kStoneMoveSound, seconds);
}

// The reverse of PressButton: the offset of -7 cancels the 7 of the press, and the guard keeps it
// from running on a button that is already up.
void TLocationE::mE1DepressButton(float seconds)
{
    if (!mbButtonPressed)
        return;
    if (mpE1Button)
        mpE1Button->mLockSlot(true);
    MoveClip("_root.Button", 0.0f, -7.0f, seconds);
    MoveClip("_root.E1Button", 0.0f, -7.0f, seconds);
    mE1FadeTableSigns(false);
    // The flag drops only when the rise is over, so PressButton refuses to start halfway. After a
    // click with 1.5 seconds, the button goes down until 1.5, rises until 3.0, and can be pressed
    // again from then on.
    AddCommand(boost::bind(&TLocationE::mSetButtonPressed, this, false), 0.0f, seconds);
    if (mpE1Button)
        AddCommand(boost::bind(&ItemSlot::mLockSlot, mpE1Button, false), 0.0f, seconds);
    PlayTracked("SOUND_GATE_MOVE", seconds);
}

void TLocationE::mSetButtonPressed(bool pressed)
{
    mbButtonPressed = pressed;
}

void TLocationE::ShowMessageDelayed(const std::string& textId, float delay)
{
    // An empty id means there is nothing to say: the callers pass an empty string when E1 has no
    // scene.
    if (textId.empty() || delay < 0.0f)
        return;
    // A message only: it stays out of the save.
    AddCommand(boost::bind(&GamesBase::ShowMessageAutoTime, static_cast<GamesBase*>(this), textId, kMessageFade), 0.0f,
               delay)
        ->SetPersistent(false);
}

void TLocationE::mE1ButtonClick(ActiveObject& object)
{
    auto* slot = dynamic_cast<ItemSlot*>(&object);
    // A bare click counts only with the lianas cut and the slot empty; with a rock in the slot,
    // the button's position belongs to mE1ButSlotFun.
    if (slot == nullptr || mbTableLianas || slot->GetItem())
        return;
    PressButton(1.5f, true, false, false);
    ShowMessageDelayed(mSubGameE1.scene ? mSubGameE1.scene->GetVarString("ButtonHint2", std::string()) : std::string(),
                       1.5f);
}

eUseResult TLocationE::mE1ButtonUse(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    auto* slot = dynamic_cast<ItemSlot*>(&object);
    if (slot == nullptr)
        return USE_WRONG;
    // With the lianas still on the table, a rock gets a message and is refused, while the machete
    // is passed on to the table's handler, so using it on the button cuts the lianas too.
    if (mbTableLianas) {
        if (item && item->GetType() == "Rock") {
            ShowMessageAutoTime(
                mSubGameE1.scene ? mSubGameE1.scene->GetVarString("ButtonWarning1", std::string()) : std::string(),
                kMessageFade);
            return USE_WRONG;
        }
        if (Named(item, "Machete") && mpE1Table)
            return mE1TableUse(*mpE1Table, item);
    }
    if (slot->GetItem())
        return USE_WRONG;
    // Reached with an empty slot. A rock matches none of these names and so leaves as
    // USE_NOT_HANDLED once the lianas are gone.
    if ((!mbTableLianas && CheckItemWarning(item, "Hammer", "HammerButtonWarning")) ||
        CheckItemWarning(item, "Statute", "StatuteButtonWarning") ||
        CheckItemWarning(item, "Hat", "StatuteButtonWarning") ||
        CheckItemWarning(item, "Scale", "ScaleButtonWarning") ||
        CheckItemWarning(item, "Fruits", "FruitsButtonWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

// Runs both when an item goes into the slot and when it comes out, told apart by putIn. The better
// rock activates the table for good; another rock presses the button, and taking it out lets the
// button rise.
void TLocationE::mE1ButSlotFun(ItemSlot& slot, boost::shared_ptr<Item>& item, bool putIn)
{
    PlayOnce("SND_COMMON_ROCK_OK");
    if (Named(item, kBetterRock.name)) {
        if (!mbButtonPressed && putIn)
            ActivateTable();
        return;
    }
    // A plain rock holds the button down for a while and scores nothing.
    slot.SetRejected(true);
    // Taking the rock out is possible once PressButton's delayed unlock has run. The button is
    // still marked as pressed then, which is what lets the rise start.
    if (mbButtonPressed && !putIn) {
        mE1DepressButton(3.0f);
        return;
    }
    if (mbButtonPressed || !putIn)
        return;
    PressButton(3.0f, false, true, true);
    ShowMessageDelayed(SceneText("ButtonHint3"), 3.0f);
}

// The lasting result of the right rock: the button stays down, the signs light up, and gates 1 and
// 3 change from warning about tools to launching their minigames. Gate 2 gets its particles and
// fader here, but its click and pointer wait for the root to be cut.
void TLocationE::ActivateTable()
{
    PressButton(1.5f, false, false, false);
    mE1FadeWallSigns();
    for (const char* sign : {"_root.Sign1G", "_root.Sign2G", "_root.Sign3G"}) {
        mEnableImageA(sign, true);
        mStartFaderA(sign, 0.0f, false);
    }
    for (const char* sign : {"_root.Sign1P", "_root.Sign2P", "_root.Sign3P"})
        mEnableImageA(sign, true);
    if (mpE1Gate[0]) {
        // The empty handler removes mE1GatesTest, so the machete and hammer warnings end once the
        // gate can be clicked.
        mpE1Gate[0]->SetUseHandler(ActiveObject::UseHandler());
        mpE1Gate[0]->SetClickHandler(boost::bind(&TLocationE::mE1ClickGate1, this, _1));
        mpE1Gate[0]->SetHintText(std::string());
    }
    if (mpE1Gate[2]) {
        mpE1Gate[2]->SetUseHandler(ActiveObject::UseHandler());
        mpE1Gate[2]->SetClickHandler(boost::bind(&TLocationE::mE1ClickGate3, this, _1));
        mpE1Gate[2]->SetHintText(std::string());
    }
    for (const char* clip : {"_root.M1", "_root.M3", "_root.Gate1Particle", "_root.Gate2Particle", "_root.Gate3Particle"})
        mEnableImageA(clip, true);
    for (const char* fader : {"_root.Gate1G.Fader", "_root.Gate2G.Fader", "_root.Gate3G.Fader"})
        mStartFaderA(fader, 0.0f, false);
    for (int gate : {0, 2})
        if (mpGatePointer[gate])
            mpGatePointer[gate]->mMinigamePointerEnable(true);
    ShowMajorHint(mCryticMomentsE[0]);
    if (mpE1Table)
        mpE1Table->SetHintText("E1_ACTIVATED_TABLE");
}

// Maps a gate index to the member that holds its minigame, so LaunchGate can fill the right one by
// reference. The index is not checked: it must be 0 to 2, and the order must match the choices in
// LaunchGate.
std::shared_ptr<GamesBase>* TLocationE::GateHolder(int i)
{
    std::shared_ptr<GamesBase>* const holders[] = {&mpTwoMatching, &mpSliders, &mpHiddenMatching};
    return holders[i];
}

const std::shared_ptr<GamesBase>* TLocationE::GateHolder(int i) const
{
    const std::shared_ptr<GamesBase>* const holders[] = {&mpTwoMatching, &mpSliders, &mpHiddenMatching};
    return holders[i];
}

void TLocationE::LaunchGate(int gate)
{
    IGameApp* const app = GetGameApp();
    // Captures by value, so the maker does not depend on this function's locals.
    const std::function<std::shared_ptr<GamesBase>()> make = [app, gate]() -> std::shared_ptr<GamesBase> {
        if (gate == 0)
            return std::make_shared<TwoMatchingMinigame>(app, "Second");
        if (gate == 1)
            return std::make_shared<SlidersMinigame>(app, "First");
        // No owner: E stays under the symbols and comes back when they close.
        return std::make_shared<HiddenMatchingElements>(app, nullptr);
    };
    std::shared_ptr<GamesBase>& holder = *GateHolder(gate);
    // Read before the launch, which gets the holder by reference and may fill it. The flag below
    // is thus set for a newly made game, not for one that was already held.
    const bool made = !holder;
    StopSoundsNamed(kStoneMoveSound, false);
    if (LaunchMinigame(holder, make, WhenWon(boost::bind(&TLocationE::mE1WinSliders, this, gate)),
                       boost::function<void()>()) &&
        made)
        mbGateGameLaunched = true;
}

void TLocationE::mE1ClickGate1(ActiveObject& object)
{
    // The same click has two meanings: before the win it launches the minigame, after it the gate
    // is a passage. mE1ClickGate3 works alike.
    if (mbGateWon[0]) {
        mGotoE3(object);
        return;
    }
    LaunchGate(0);
}

void TLocationE::mE1ClickGate3(ActiveObject& object)
{
    if (mbGateWon[2]) {
        mGotoE4(object);
        return;
    }
    LaunchGate(2);
}

// After the win, leaving passes through the footprints: if they were not seen, they are revealed
// first and the location finishes when the message closes. With no footprints object it finishes
// at once.
void TLocationE::mE1EndGateClick(ActiveObject& /*object*/)
{
    if (mbGateWon[1]) {
        if (mbFootprintsSeen) {
            FinishLocation();
        } else if (mpE1Footprints) {
            RevealFootprints(*mpE1Footprints, false);
            mOnMessageClosed = boost::bind(&TLocationE::FinishLocation, this);
        } else {
            FinishLocation();
        }
        return;
    }
    LaunchGate(1);
}

// The win handler of all three gates, despite its name. A repeated win is dropped, since it would
// raise the gate by another 40. For gate 1 it moves "_root.Gate2", hides "_root.M2" and enables
// mpE1Arrow[3], the arrow "ArrowG2".
void TLocationE::mE1WinSliders(int gate)
{
    if (gate < 0 || gate > 2 || mbGateWon[gate])
        return;
    mbGateWon[gate] = true;
    MoveClip("_root.Gate" + std::to_string(gate + 1), 0.0f, -40.0f, 3.0f);
    mEnableImageA("_root.M" + std::to_string(gate + 1), false);
    if (mpE1Gate[gate]) {
        mpE1Gate[gate]->SetEnterHandler(ActiveObject::HoverHandler());
        mpE1Gate[gate]->SetLeaveHandler(ActiveObject::HoverHandler());
    }
    if (mpGatePointer[gate])
        mpGatePointer[gate]->mMinigamePointerEnable(false);
    if (mpE1Arrow[2 + gate])
        mpE1Arrow[2 + gate]->SetEnabled(true);
    if (mpE1Gate[gate])
        mpE1Gate[gate]->SetTooltipText(kGateContexts[gate]);
    PlayTracked(kStoneMoveSound, 3.0f);
    ReturnFromMinigame();
}

eUseResult TLocationE::mE1RootUse(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (Named(item, "Axe")) {
        // The root takes three cuts. The first two switch it off for half a second, the same delay
        // as the cut's sound; the third switches it off for good and starts the ending.
        ++miRootCuts;
        if (miRootCuts < 3) {
            PlaySoundNamedLater(0.5f, "SND_COMMON_ROOT_CUT", 0, 1.0, false, 0.0f, false);
            object.mSetActive(false);
            // Bound as the class that registers the member, so that a save keeps it.
            AddCommand(
                boost::bind(&BaseObject::mSetActive, boost::static_pointer_cast<BaseObject>(object.SharedFromThis()), true),
                0.0f, 0.5f);
            return USE_CORRECT;
        }
        PlaySoundNamedLater(0.5f, "SND_COMMON_ROOT_CUT_LAST", 0, 1.0, false, 0.0f, false);
        object.mSetActive(false);
        // Bound to the held-item pointer itself: not saved by name.
        AddDelayedCall(boost::bind(&TLocationE::DropHeldItem, this, boost::ref(GetHeldItem())), 1.0f)
            ->SetPersistent(false);
        // Item use stays off until mE1AxeFinal allows it again at 1.1 seconds, just after the held
        // axe is dropped at 1.0. Without that command the player could use no items.
        SetItemUseAllowed(false);
        AddCommand(boost::bind(&TLocationE::mE1AxeFinal, this), 0.0f, 1.1f);
        return USE_CORRECT;
    }
    if (CheckItemWarning(item, "Machete", "MacheteBigRootWarning") ||
        CheckItemWarning(item, "Hammer", "HammerBigRootWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

// Removes the root's image and opens gate 2 to clicks. This does not depend on the table, so the
// root may be cut before or after ActivateTable.
void TLocationE::mE1AxeFinal()
{
    mEnableImageA("_root.Root", false);
    SetItemUseAllowed(true);
    if (mpE1Gate[1]) {
        mpE1Gate[1]->SetHintText(std::string());
        mpE1Gate[1]->SetClickHandler(boost::bind(&TLocationE::mE1EndGateClick, this, _1));
    }
    mEnableImageA("_root.M2", true);
    mEnableImageA("_root.Gate2Particle", true);
    if (mpGatePointer[1])
        mpGatePointer[1]->mMinigamePointerEnable(true);
}

eUseResult TLocationE::mE1BranchUse(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (Named(item, "RootStick")) {
        PlayOnce("SND_COMMON_BRANCH_FILL");
        // The item is a reference to the caller's pointer, so this reset uses up the stick.
        item.reset();
        object.mSetActive(false);
        mEnableImageA("_root.Branch", true);
        // The filled branch makes the lianas the way to E5. Only their click is replaced; the
        // machete warning in mE1LianasUse stays.
        if (mpE1Lianas) {
            mpE1Lianas->SetClickHandler(boost::bind(&TLocationE::mGotoE5, this, _1));
            mpE1Lianas->SetHintText(std::string());
            mpE1Lianas->SetTooltipText("E1_GOTOE5_CONTEXT");
        }
        if (mpE1Arrow[1])
            mpE1Arrow[1]->SetEnabled(true);
        mEnableImageA("_root.ArrowE5", true);
        return USE_CORRECT;
    }
    if (CheckItemWarning(item, "Hammer", "HammerBranchWarning") || CheckItemWarning(item, "Bowl", "BowlBranchWarning") ||
        CheckItemWarning(item, "Machete", "MacheteBranchWarning") ||
        CheckItemWarning(item, "Statute", "StatuteBranchWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

void TLocationE::mE1FootprintsClick(ActiveObject& object)
{
    RevealFootprints(object, true);
}

// Shared by the player's click and by the exit through gate 2, which reveals the trace unasked.
// The seen flag lets the next exit skip this step, and clearing the click handler keeps the trace
// from being revealed again by hand.
void TLocationE::RevealFootprints(ActiveObject& object, bool clicked)
{
    mbFootprintsSeen = true;
    object.SetClickHandler(ActiveObject::ClickHandler());
    const BrioVector2 at = GetWorldPosition(object);
    RevealTrace(at.x, at.y, "E1", "E1_FootprintsHint", "E1_S_NOTE_TRACE", SceneText("FootprintsHint"), kMessageFade,
                !clicked);
}

} // namespace Brio
