// Location K's hall K1: the figures on the pedestals, the pylons, the gate and the paintings,
// the essences, and the two secret doors with their minigames.

#include "game/locations/k/TLocationK.h"
#include "game/locations/k/LocationKShared.h"

#include "framework/scene/ActiveObject.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "game/core/MinigamePointer.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"
#include "game/minigames/sliders/SlidersMinigame.h"

#include <cmath>
#include <cstdlib>

#include <boost/bind/bind.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

namespace {

// Indexed by essence number minus 1, so the order must match EssenceItemTable and the K1EssenceB1
// to K1EssenceB4 objects.
const char* const kEssenceParticles[] = {"PARTICLE_MK_ESSENCE_FIRE", "PARTICLE_MK_ESSENCE_WATER",
                                         "PARTICLE_MK_ESSENCE_AIR", "PARTICLE_MK_ESSENCE_EARTH"};
// The correct figure of each pedestal.
const char* const kPedestalFigures[] = {"HO_Fire", "HO_Fish", "HO_Bird", "HO_Human"};

// The number after the name's stem (1 to 4), or 0.
int NumberAfter(const std::string& name, std::size_t stem)
{
    // A name no longer than the stem has no number. With stem 10, "K1Painting3" leaves "3" and
    // gives 3, while a number such as 5, or text that is no number, gives 0, which callers treat
    // as not theirs.
    if (name.size() <= stem)
        return 0;
    const int n = std::atoi(name.c_str() + stem);
    return n >= 1 && n <= 4 ? n : 0;
}

} // namespace

// --- K1 -------------------------------------------------------------------------------------

void TLocationK::BuildK1()
{
    for (int n = 1; n <= kFigures; ++n) {
        // The slot gets two callbacks: mK1OnFigureOK keeps the count of right figures,
        // mK1OnAnyFigure only plays the insert sound.
        const boost::shared_ptr<ItemSlot> slot =
            MakeSlot("_root", Numbered("K1Postument%d", n), "Figure", kPedestalFigures[n - 1],
                     boost::bind(&TLocationK::mK1OnFigureOK, this, _1, _2, _3),
                     boost::bind(&TLocationK::mK1OnAnyFigure, this, _1, _2, _3));
        if (slot)
            slot->SetUseHandler(Use(&TLocationK::mK1PedestalUse));
        // Stored even when null, so later users test the handle first.
        mpPedestal[static_cast<std::size_t>(n - 1)] = slot;
    }
    mpPylon[0] = MakeObject("K1Pylon1", {}, Use(&TLocationK::mK1Pylon1Use));
    mpPylon[1] = MakeObject("K1Pylon2", {}, Use(&TLocationK::mK1Pylon2Use));
    mpK1Gate = MakeObject("K1Gate", Click(&TLocationK::mK1GateClick), Use(&TLocationK::mK1GateUse));
    for (int n = 1; n <= 4; ++n)
        MakeObject(Numbered("K1Painting%d", n), Click(&TLocationK::mK1PaintingClick), Use(&TLocationK::mK1PaintingsUse));
    for (int door = 0; door < kDoors; ++door) {
        auto& object = mpSecretDoor[static_cast<std::size_t>(door)];
        object = MakeObject(Numbered("K1SecretDoor%d", door + 1), Click(&TLocationK::mK1DoorClick));
        // The secret doors stay inactive until mK1GateClick activates them.
        if (object)
            object->mSetActive(false);
    }
    MakeObject("K1Ornaments", {}, Use(&TLocationK::mK1OrnamentsUse));
    // These markers come on in stages: M1 when the lightning ends, M2 and M3 when the gate is
    // clicked, and each arrow when its door's minigame is won.
    mpGatePointer = AddMinigamePointer("M1", mpK1Gate, false);
    mpDoorPointer[0] = AddMinigamePointer("M2", mpSecretDoor[0], false);
    mpDoorPointer[1] = AddMinigamePointer("M3", mpSecretDoor[1], false);
    mpDoorArrow[0] = AddChangeLocationPtr("ArrowK2", "Arrow", "SND_COMMON_LOCATION_PTR", mpSecretDoor[0], false);
    mpDoorArrow[1] = AddChangeLocationPtr("ArrowK3", "Arrow", "SND_COMMON_LOCATION_PTR", mpSecretDoor[1], false);
    for (int n = 0; n <= 14; ++n)
        MakeObject(Numbered("HumanDeco%d", n), {}, Use(&TLocationK::mK1DecoUse));
    for (int n = 1; n <= 7; ++n)
        MakeObject(Numbered("Deco%d", n), {}, Use(&TLocationK::mK1DecoUse));

    // The table ends with a row whose name is null; a figure that cannot be created is passed
    // over.
    for (const sItemEntry* row = FigureItemTable; row->name != nullptr; ++row) {
        const boost::shared_ptr<Item> figure = CreateItemByName(row->name, row->type, row->element);
        if (!figure)
            continue;
        figure->SetUseHitMask(false);
        AddObjectAt(figure, 0.0f, 0.0f, true);
    }
    for (int n = 1; n <= 4; ++n) {
        auto& stone = mpEssenceStone[static_cast<std::size_t>(n - 1)];
        stone = MakeObject(Numbered("K1EssenceB%d", n), Click(&TLocationK::mK1PostumentClick));
        // The essence stones stay inactive until all four figures stand on their pedestals.
        if (stone)
            stone->mSetActive(false);
    }
}

void TLocationK::mK1OnFigureOK(ItemSlot& slot, boost::shared_ptr<Item>& /*item*/, bool putIn)
{
    // Once the pylons are gone the figures no longer change the puzzle's state.
    if (mbPylonsDestroyed)
        return;
    // A right figure is locked into its slot as soon as it is put in.
    if (putIn)
        slot.mLockSlot(true);
    // Counts up when a right figure goes in and down when one comes out, and the flag is worked
    // out afresh each time. With three placed, a fourth makes 4 == kFigures and the rest of the
    // method runs.
    miFiguresPlaced += putIn ? 1 : -1;
    mbFiguresDone = miFiguresPlaced == kFigures;
    if (!mbFiguresDone)
        return;
    for (int n = 1; n <= 4; ++n) {
        mPauseParticleA(Numbered("_root.Essence%d", n), false);
        // Essence stone and pedestal share the number n. The stone's hit widget is brought to the
        // front so that clicks reach it, and the pedestal loses its hint text because nothing is
        // left to place there.
        if (const auto& stone = mpEssenceStone[static_cast<std::size_t>(n - 1)]) {
            stone->mSetActive(true);
            stone->BringHitWidgetToFront();
        }
        if (const auto& pedestal = mpPedestal[static_cast<std::size_t>(n - 1)])
            pedestal->SetHintText(std::string());
    }
    PlayOnce("SND_MK_ESSENCE_SPAWN");
    AddCommand(boost::bind(&TLocationK::mK1EndLightning, this), 0.0f, 0.6f);
}

void TLocationK::mK1OnAnyFigure(ItemSlot& /*slot*/, boost::shared_ptr<Item>& /*item*/, bool /*putIn*/)
{
    PlayOnce("SND_MK_FIGURE_INSERT");
}

// Second half of the figures' success, run by the command queued in mK1OnFigureOK: the lightning
// and its sound stop, and the gate gets a new hint text and its pointer.
void TLocationK::mK1EndLightning()
{
    mEnableImageA("_root.Lightning", false);
    StopSoundsNamed(kCrystalSound, false);
    if (mpK1Gate)
        mpK1Gate->SetHintText(SceneText("GateHint2", &mSubGameK1));
    if (mpGatePointer)
        mpGatePointer->mMinigamePointerEnable(true);
    for (const auto& pylon : mpPylon)
        if (pylon)
            pylon->SetHintText(std::string());
    ShowMajorHint(mCryticMoments);
}

void TLocationK::mK1DisableLightning() {}

// Both pylons break together, whichever was struck, which is why the two use handlers share this
// method. Before the figures are done, or after the pylons have gone, the machete gets USE_WRONG.
eUseResult TLocationK::mK1DestroyPylons()
{
    if (mbPylonsDestroyed || !mbFiguresDone)
        return USE_WRONG;
    mbPylonsDestroyed = true;
    mEnableImageA("_root.Pylon1", false);
    mEnableImageA("_root.Pylon2", false);
    mPauseParticleA("_root.Pylon1Expl", false);
    mPauseParticleA("_root.Pylon2Expl", false);
    PlayOnce("SND_MK_CRYSTALS_CRUSH");
    return USE_CORRECT;
}

eUseResult TLocationK::mK1Pylon1Use(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return Named(item, "Machete") ? mK1DestroyPylons() : USE_NOT_HANDLED;
}

eUseResult TLocationK::mK1Pylon2Use(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return Named(item, "Machete") ? mK1DestroyPylons() : USE_NOT_HANDLED;
}

void TLocationK::mK1GateClick(ActiveObject& object)
{
    // Depends on the figures alone; whether the pylons still stand is not asked.
    if (!mbFiguresDone)
        return;
    if (mpGatePointer)
        mpGatePointer->mMinigamePointerEnable(false);
    mbGateOpen = true;
    // The gate itself, whichever object (the gate or its pointer) was clicked.
    ActiveObject& gate = mpK1Gate ? *mpK1Gate : object;
    // With its handlers removed the gate takes no second click, so the trace is not revealed
    // again.
    gate.SetClickHandler(ActiveObject::ClickHandler());
    gate.SetEnterHandler(ActiveObject::HoverHandler());
    gate.SetLeaveHandler(ActiveObject::HoverHandler());
    RevealTrace(470.0f, 365.0f, "K1", "K1_DoorsHint", "K1_NOTE_TRACE", SceneText("GateHint3", &mSubGameK1),
                kMessageFade, false);
    if (mpHint90)
        mpHint90->SetCount(0);
    // Opening the gate brings both doors into play at once; they can be solved in either order.
    for (int door = 0; door < kDoors; ++door) {
        if (const auto& pointer = mpDoorPointer[static_cast<std::size_t>(door)])
            pointer->mMinigamePointerEnable(true);
        if (const auto& secret = mpSecretDoor[static_cast<std::size_t>(door)])
            secret->mSetActive(true);
    }
}

eUseResult TLocationK::mK1GateUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    // The machete warning is given only once the figures are done; before that the use is reported
    // as not handled.
    if (mbFiguresDone && CheckItemWarning(item, "Machete", "MacheteGateWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

void TLocationK::mK1PaintingClick(ActiveObject& object)
{
    const int n = NumberAfter(object.GetName(), 10);
    if (n == 0)
        return;
    const std::string text = SceneText(Numbered("Observation%d", n));
    // A reference into the array, so setting it at the end marks this painting. The first click
    // gives the note, later ones only the message.
    bool& seen = mbPaintingSeen[static_cast<std::size_t>(n - 1)];
    if (seen) {
        ShowMessageAutoTime(text, kMessageFade);
        return;
    }
    const BrioVector2 at = GetWorldPosition(object);
    const std::string note = Numbered("K1_NOTE_PAINTING_OBS_%d", n);
    RevealObservable(at.x, at.y, "K1", note, note, text, kMessageFade);
    seen = true;
}

void TLocationK::mK1PostumentClick(ActiveObject& object)
{
    // One essence at a time: while one is out, a click on any stone gives the refusal text.
    if (mbEssenceOut) {
        ShowSceneText("EssenceDeny");
        return;
    }
    if (!mbFiguresDone)
        return;
    const int n = NumberAfter(object.GetName(), 10);
    if (n == 0)
        return;
    const sItemEntry& row = EssenceItemTable[n - 1];
    const BrioVector2 at = GetWorldPosition(object);
    // The fraction is cut off towards zero, so a stone at 412.7 puts its essence at 412.
    if (const boost::shared_ptr<Item> essence =
            CreateItemAtRef(row.name, row.type, row.element, std::trunc(at.x), std::trunc(at.y))) {
        essence->StartParticle(kEssenceParticles[n - 1]);
        essence->SetUseHitMask(false);
    }
    mbEssenceOut = true;
    // Essence 1 leaves this hint alone; taking 2, 3 or 4 sets its count to 0.
    if (n >= 2 && mpHint210)
        mpHint210->SetCount(0);
}

void TLocationK::mK1DoorClick(ActiveObject& object)
{
    if (!mbGateOpen)
        return;
    const std::string& name = object.GetName();
    // The handler tells the pointer from the door by name. Until the minigame is won both start
    // it; afterwards only a click on the door itself goes through to K2, and the second door does
    // the same for K3.
    if (name == "M2" || name == "K1SecretDoor1") {
        if (!mbDoorWon[0])
            mK1StartDoorMinigame(0);
        else if (name == "K1SecretDoor1")
            mGoToK2();
    } else if (name == "M3" || name == "K1SecretDoor2") {
        if (!mbDoorWon[1])
            mK1StartDoorMinigame(1);
        else if (name == "K1SecretDoor2")
            mGoToK3();
    }
}

eUseResult TLocationK::mK1PedestalUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MachetePedestalWarning");
}

eUseResult TLocationK::mK1PaintingsUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MachetePaintingsWarning");
}

eUseResult TLocationK::mK1OrnamentsUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MacheteDeco1Warning");
}

eUseResult TLocationK::mK1DecoUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MacheteDeco1Warning");
}

// --- the door minigames ---------------------------------------------------------------------

void TLocationK::mK1StartDoorMinigame(int door)
{
    // Clamped to a valid index before any array is touched: -1 becomes 0 and 5 becomes 1.
    door = door < 0 ? 0 : door > 1 ? 1 : door;
    if (mbDoorWon[static_cast<std::size_t>(door)])
        return;
    IGameApp* const app = GetGameApp();
    // The door number and application are captured by value, so the maker does not depend on this
    // call's local variables when it runs.
    const std::function<std::shared_ptr<GamesBase>()> make = [app, door]() -> std::shared_ptr<GamesBase> {
        if (door == 0)
            return std::make_shared<TwoMatchingMinigame>(app, "Fourth");
        return std::make_shared<SlidersMinigame>(app, "Fourth");
    };
    // The win callback carries the door's index, while both games share one return handler.
    LaunchMinigame(mpDoorGame[static_cast<std::size_t>(door)], make,
                   WhenWon(boost::bind(&TLocationK::mK1DoorMinigameWin, this, door)),
                   boost::bind(&TLocationK::mKReturnFromMinigame, this), {kGateSound});
}

void TLocationK::mK1DoorMinigameWin(int door)
{
    door = door < 0 ? 0 : door > 1 ? 1 : door;
    const std::size_t d = static_cast<std::size_t>(door);
    // Set first, as this flag turns later door clicks into a passage and stops the minigame from
    // being started again.
    mbDoorWon[d] = true;
    if (mpDoorPointer[d])
        mpDoorPointer[d]->mMinigamePointerEnable(false);
    if (mpDoorArrow[d])
        mpDoorArrow[d]->SetEnabled(true);
    if (const HintPtr& hint = door == 0 ? mpHint100 : mpHint110)
        hint->SetCount(0);
    if (const boost::shared_ptr<TTransform> clip = mSubGameK1.scene->GetTransform(Numbered("_root.Door%d", door + 1))) {
        // The doors slide opposite ways: -0.85 * 16 = -13.6 for the first and 1.2 * 16 = 19.2 for
        // the second. Both the movement and its sound are given three seconds.
        MoveTo(clip, door == 0 ? -0.85f * 16.0f : 1.2f * 16.0f, 1.0f, 3.0f, 0.0f, true);
        PlaySoundNamed(kGateSound, 0, 1.0, true, 3.0f, false);
    }
}

void TLocationK::mKReturnFromMinigame()
{
    ReturnFromMinigame();
}

} // namespace Brio
