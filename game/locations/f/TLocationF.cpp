/*
 * Runs a one-scene puzzle location. Three masks form a three-bit pattern code; ApplyPattern turns
 * the code into stair positions and, for two codes, slides out the chest. The stairs gate the
 * rest: stair 1 gives access to locker 1, stair 3 to locker 2 and stair 2 to the gate. The
 * lockers' minigames yield the silver key and the oil, the silver key opens the chest, and an open
 * chest plus the bowl starts the gold search, whose win yields the key for the gate. Progress
 * lives in saved flags and in the mpItems slots, and timed steps go through commands bound to
 * members of gLocationFFunctions. BuildScene must have run before the handlers have objects to act
 * on.
 */
#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/f/TLocationF.h"

#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/graphics/Color.h"
#include "framework/profiles/GameStatsCollector.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/GameServices.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MenuInterface.h"
#include "game/core/MinigamePointer.h"
#include "game/core/ProfileOperations.h"
#include "game/core/SceneControlHelper.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemsUseAnimations.h"
#include "game/minigames/common/SceneryEffects.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"
#include "game/minigames/riddle/RiddleGame.h"

#include <cmath>
#include <sstream>

#include <boost/bind/bind.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TLocationF)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

// The 26 members of the location's save records, then the statue observation's click, which
// a continued game needs too.
const nsFunctionInfo::FunctionInfoTable gLocationFFunctions(TLocationF::kClassName, {
    {"mF1MaskClick1", &TLocationF::mF1MaskClick1},
    {"mF1MaskClick2", &TLocationF::mF1MaskClick2},
    {"mF1MaskClick3", &TLocationF::mF1MaskClick3},
    {"mF1Locker1Click", &TLocationF::mF1Locker1Click},
    {"mF1Locker2Click", &TLocationF::mF1Locker2Click},
    {"mF1GateClick", &TLocationF::mF1GateClick},
    {"mF1ChestClick", &TLocationF::mF1ChestClick},
    {"mF1ChestUse", &TLocationF::mF1ChestUse},
    {"mF1WebUse", &TLocationF::mF1WebUse},
    {"mF1GateUse", &TLocationF::mF1GateUse},
    {"mF1StatueUse", &TLocationF::mF1StatueUse},
    {"mF1StairsUse", &TLocationF::mF1StairsUse},
    {"mF1MaskUse1", &TLocationF::mF1MaskUse1},
    {"mF1MaskUse2", &TLocationF::mF1MaskUse2},
    {"mF1MaskUse3", &TLocationF::mF1MaskUse3},
    {"mF1LaunchMatching", &TLocationF::mF1LaunchMatching},
    {"mF1MatchingWin", &TLocationF::mF1MatchingWin},
    {"mF1MatchingWinFin", &TLocationF::mF1MatchingWinFin},
    {"mF1MinigameExit", &TLocationF::mF1MinigameExit},
    {"mF1SetProperChest", &TLocationF::mF1SetProperChest},
    {"mF1StartHo", &TLocationF::mF1StartHo},
    {"mF1HOWin", &TLocationF::mF1HOWin},
    {"mF1OpenGate", &TLocationF::mF1OpenGate},
    {"mF1FlashAnim", &TLocationF::mF1FlashAnim},
    {"mF1FishAnim", &TLocationF::mF1FishAnim},
    {"mF1SetMaskRotating", &TLocationF::mF1SetMaskRotating},
    {"mF1FigureClick", &TLocationF::mF1FigureClick},
});

const LocationFrame::sItemEntry kBowlDesc = {"Bowl", "Bowl", "BowlDef"};
// The six pieces differ in name and element but share the type "Gold". The gold list asks for six
// of that type and OnItemTaken tests the type, so a piece with another type would count for
// neither.
const LocationFrame::sItemEntry kGolds[] = {{"Gold1", "Gold", "Gold1Def"}, {"Gold2", "Gold", "Gold2Def"},
                                            {"Gold3", "Gold", "Gold3Def"},
                             {"Gold4", "Gold", "Gold4Def"}, {"Gold5", "Gold", "Gold5Def"}, {"Gold6", "Gold", "Gold6Def"}};
const LocationFrame::sItemEntry kOilDesc = {"Oil", "Oil", "OilDef"};
const LocationFrame::sItemEntry kSilverKeyDesc = {"SilverKey", "SilverKey", "SilverKeyDef"};
const LocationFrame::sItemEntry kGoldKeyADesc = {"GoldKeyA", "GoldKeyA", "GoldKeyADef"};
const LocationFrame::sItemEntry kGoldKeyBDesc = {"GoldKeyB", "GoldKeyB", "GoldKeyBDef"};

const char* const kWaterSound = "SND_MF_WATER";
const char* const kMaskRotateSound = "SND_MF_MASK_ROTATE";
const char* const kStairsMoveSound = "SND_MF_STAIRS_MOVE";
const char* const kBowlCursorImage = "IMAGE_MF_BOWL_CURSOR";
// Stairs per pattern code (stair 1, 2, 3) and whether the code slides the chest out.
constexpr bool kStairsForCode[8][3] = {{false, false, false}, {true, true, false}, {false, true, false},
                                       {false, true, false},  {false, true, true}, {false, false, false},
                                       {false, false, true},  {false, false, false}};
// Codes 2 (only mask 2 turned) and 7 (all three turned) bring the chest. It does not slide back on
// other codes, because ApplyPattern looks at this table only while mbChestShown is false.
constexpr bool kChestForCode[8] = {false, false, true, false, false, false, false, true};
// Slide speed of each stair, pixels a second, for its 2 s.
constexpr float kStairSpeed[3] = {40.0f, 30.0f, 20.0f};
// With the speeds above, the travel is 80 pixels for stair 1, 60 for stair 2 and 40 for stair 3. A
// change of speed or time changes where a stair comes to rest.
constexpr float kStairTime = 2.0f;
// The wait of F1's ambient animations while another sub-scene is shown.
constexpr float kF1Idle = 5.0f;
// The pattern hints' indices and target codes.
constexpr int kPatternHintIndex[TLocationF::kPatternHintCount] = {5, 50, 80, 155, 156, 157, 158};
// Code 4 means only mask 1 turned, 2 only mask 2, 1 only mask 3, and 3 masks 2 and 3. The last
// four entries are exactly the codes for which kStairsForCode puts stair 2 out, the stair that the
// gate needs.
constexpr int kPatternHintCode[TLocationF::kPatternHintCount] = {4, 1, 2, 4, 2, 3, 1};

} // namespace

std::shared_ptr<Widget> MakeLocationF(IGameApp* app)
{
    return std::make_shared<TLocationF>(app);
}

// --- construction ---------------------------------------------------------------------------

TLocationF::TLocationF(IGameApp* app) : LocationFrame(app)
{
    SetUpSubGames({&mSubGameF1}, {});
    mSubGameF1.scene = Scene::Create();
    SetCurrentSubGame(&mSubGameF1);
    SetScriptSubGame(&mSubGameF1);

    // The loops bind by reference, so SavedField receives the member itself and not a loop copy.
    // mpMinigames and mpBowlCursor are not registered: LaunchMinigame gets a factory for the
    // former, and BuildScene loads the latter.
    for (auto& object : mpObjects)
        SavedField(object);
    for (auto& pointer : mpPointers)
        SavedField(pointer);
    for (auto& item : mpItems)
        SavedField(item);
    SavedField(mpGoldList);
    for (auto& hint : mpLockerHints)
        SavedField(hint);
    for (auto& hint : mpPatternHints)
        SavedField(hint);
    for (int& turn : miMaskTurn)
        SavedField(turn);
    SavedField(miPatternCode);
    for (bool& out : mbStairsOut)
        SavedField(out);
    for (bool& turning : mbMaskTurning)
        SavedField(turning);
    for (bool& open : mbLockerOpen)
        SavedField(open);
    // ResetState holds the same list of flags. A new progress flag belongs in both, or it would be
    // either lost in a save or carried over into a new build.
    for (bool* flag : {&mbChestShown, &mbBowlTaken, &mbChestOpen, &mbMask3Oiled, &mbKeyInGate, &mbKeyTurned,
                       &mbGoldSearch})
        SavedField(*flag);
    for (BrioVector2& position : mMaskHookPos)
        SavedField(position);

    // Besides the location's own resources, these names cover the two locker minigames and the
    // labyrinth that is passed on the way out.
    mEntry.groups = {"MacroFGame", "Labirynth", "TwoMatchingMinigame", "RiddleMinigame"};
    mEntry.queueOrder = {"Labirynth", "TwoMatchingMinigame", "RiddleMinigame", "MacroFGame"};
    mEntry.atlases = {"properties/atlases/Location_F_atlas.xml", "properties/atlases/Minigame_Riddle_atlas.xml",
                      "properties/atlases/Minigame_TwoMatching_atlas.xml",
                      "properties/atlases/Minigame_Labirynth_atlas.xml"};
}

TLocationF::~TLocationF()
{
    // The inventory first, then the bowl's cursor image, which the application does not own.
    mInventory.reset();
    // The slot is emptied only if it still holds this location's image, so an image that someone
    // else has put there since stays in place.
    if (IGameApp* app = GetGameApp()) {
        if (mpBowlCursor != nullptr && app->GetCursorImage(kBowlCursor) == mpBowlCursor)
            app->SetCursorImage(kBowlCursor, nullptr);
    }
    mSubGameF1.Reset();
}

// Puts the puzzle back to its start: no mask turned, stairs in, lockers and chest closed. It
// changes only the fields and moves no clips, so it fits a freshly loaded scene, which is where
// BuildScene calls it.
void TLocationF::ResetState()
{
    for (int& turn : miMaskTurn)
        turn = 0;
    miPatternCode = 0;
    // Both arrays decay to pointers here, so the length 3 is written out. mbLockerOpen has only
    // two elements and is therefore reset separately.
    for (bool* flags : {mbStairsOut, mbMaskTurning})
        for (int i = 0; i < 3; ++i)
            flags[i] = false;
    mbLockerOpen[0] = mbLockerOpen[1] = false;
    for (bool* flag : {&mbChestShown, &mbBowlTaken, &mbChestOpen, &mbMask3Oiled, &mbKeyInGate, &mbKeyTurned,
                       &mbGoldSearch})
        *flag = false;
}

// Gives the place of mask hook i as BuildScene measured it. An index outside 0 to 2 falls back to
// the first hook instead of reading past the array.
void TLocationF::GetPatternPosition(int i, float& x, float& y) const
{
    const BrioVector2& at = mMaskHookPos[i >= 0 && i < 3 ? i : 0];
    x = at.x;
    y = at.y;
}

// --- the screen's life ----------------------------------------------------------------------

void TLocationF::ClearScene()
{
    mSubGameF1.objects.clear();
    LocationFrame::ClearScene();
    for (auto& minigame : mpMinigames)
        minigame.reset();
    // BuildScene fills this list but does not create it, so the clear has to come before its list
    // step. A fresh list also drops the elements and found pieces of an earlier build.
    mpGoldList = HiddenObjectsList::Create(GetSharedThis(), "FHO");
    if (mpGoldList)
        mpGoldList->SetFoundColor(Color(192, 192, 255, 255));
    for (int i = kGold1; i <= kGold6; ++i)
        mpItems[i].reset();
    mSubGameF1.Reset();
    SetCurrentSubGame(&mSubGameF1);
}

// Keeps the bowl as the cursor while the gold search runs. Outside the search, or without the
// bowl's image, it does nothing beyond the frame's update and leaves the cursor alone.
void TLocationF::Update()
{
    LocationFrame::Update();
    IGameApp* app = GetGameApp();
    if (!mbGoldSearch || mpBowlCursor == nullptr || app == nullptr)
        return;
    // The cursor slot may have been emptied in the meantime, as the destructor does it. It is
    // filled again before SetCursor below selects it.
    if (app->GetCursorImage(kBowlCursor) == nullptr) {
        if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
            mpBowlCursor = resources->GetImage(kBowlCursorImage);
        app->SetCursorImage(kBowlCursor, mpBowlCursor);
    }
    const TMenuIntereface* hud = GetHud().get();
    // A missing HUD counts as clear. With a menu, the help or a notice open, or with custom
    // cursors switched off, the cursor falls back to 0; since this is decided on each update, the
    // bowl returns by itself when the window closes.
    const bool hudClear = hud == nullptr || (!hud->IsMenuShown() && !hud->IsHelpShown() && !IsNoticeShown());
    app->SetCursor(hudClear && app->GetCustomCursors() ? kBowlCursor : 0);
    MarkDirty();
}

void TLocationF::OnBecameTop()
{
    LocationFrame::OnBecameTop();
    StartWaterLoop();
}

void TLocationF::LoadOwnState(BoundedIArchive& ar)
{
    LocationFrame::LoadOwnState(ar);
    // BuildScene started the loop already: one loop.
    StartWaterLoop();
}

void TLocationF::StartWaterLoop()
{
    // Stopping the sound by name first makes the call repeatable. The build, a load, the return to
    // the top and a minigame's exit can all start the loop, and without the stop several would
    // play over each other.
    StopSoundsNamed(kWaterSound, false);
    PlaySoundNamed(kWaterSound, 0, 0.5, true, -1.0f, false);
}

// Sorts a freshly taken item. The gold list gets the first chance, and an item it accepts needs
// nothing more here; the bowl may start the gold search, and a taken silver key is no longer
// tracked.
void TLocationF::OnItemTaken()
{
    LocationFrame::OnItemTaken();
    boost::shared_ptr<Item>& held = GetHeldItem();
    if (!held)
        return;
    if (mpGoldList && mpGoldList->CollectItem(held))
        return;
    if (held->GetName() == kBowlDesc.name) {
        // The slot is kept so that mF1HOWin can take the bowl away again. The flag must be set
        // before TestGoldSearchStart, which reads it.
        mpItems[kBowl] = held;
        mbBowlTaken = true;
        if (mbChestOpen)
            ShowSceneText("BowlHint1");
        TestGoldSearchStart();
    } else if (held->GetName() == kSilverKeyDesc.name) {
        // An empty slot stops SetStair from switching the pickability of a key that no longer lies
        // in the locker.
        mpItems[kSilverKey].reset();
    } else if (held->GetType() == "Gold") {
        // Reached only for a piece that the list did not accept. The text depends on whether the
        // player already has the bowl.
        ShowSceneText(mbBowlTaken ? "GoldHint2" : "GoldHint1");
    }
}

// --- the build ------------------------------------------------------------------------------

void TLocationF::BuildScene()
{
    // 1-2: the clear, the play list, the statistics, the texts and the scene.
    BeginBuild();
    SwitchMusic();
    SetLevelParams(1, 0);
    LoadSubScene(mSubGameF1, {"properties\\localized\\F1.xml"}, "properties\\SceneF1.xml");

    // 3: the gold list.
    if (mpGoldList) {
        // The visible text comes from the scene's variable HO_Gold, so the sub-scene must be
        // loaded before this step. One element stands for all six pieces.
        mpGoldList->AddElement(mSubGameF1.scene->GetVarString("HO_Gold", std::string()), "Gold", 6);
        mpGoldList->SetPanelFlag(true);
        mpGoldList->SetMaxVisible(1);
        mpGoldList->SetOnFinished(boost::bind(&TLocationF::mF1HOWin, this));
        if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
            HiddenObjectsList::SetCrushLineImage(resources->GetImage("IMAGE_GUI_CRUSH_LINE"));
        mpGoldList->Layout();
        mSubGameF1.scene->ReplaceClipContent("_root.List", mpGoldList, "List", true);
    }

    // 4-6: the HUD, the fields, the machete.
    PlaceHud(mSubGameF1);
    // The fields are reset before the objects are made, so the objects switched off below match
    // the flags: no stair out and no chest shown.
    ResetState();
    SetCurrentSubGame(&mSubGameF1);
    MakeMachete();
    GoToSubGame(&mSubGameF1);

    // 7: the active objects.
    for (const char* stairs : {"F1Stairs1A", "F1Stairs2A", "F1Stairs3A"})
        MakeObject(stairs, {}, Use(&TLocationF::mF1StairsUse));
    // The "B" objects stand for the stairs when they are out. They are kept in mpObjects because
    // SetStair switches them, while the "A" objects above are not needed again after their
    // creation.
    mpObjects[kStairs1B] = MakeObject("F1Stairs1B", {}, Use(&TLocationF::mF1StairsUse));
    mpObjects[kStairs2B] = MakeObject("F1Stairs2B", {}, Use(&TLocationF::mF1StairsUse));
    mpObjects[kStairs3B] = MakeObject("F1Stairs3B", {}, Use(&TLocationF::mF1StairsUse));
    mpObjects[kLocker1] = MakeObject("F1Locker1", Click(&TLocationF::mF1Locker1Click));
    mpObjects[kLocker2] = MakeObject("F1Locker2", Click(&TLocationF::mF1Locker2Click));
    MakeObject("F1MaskHook1", Click(&TLocationF::mF1MaskClick1), Use(&TLocationF::mF1MaskUse1));
    MakeObject("F1MaskHook2", Click(&TLocationF::mF1MaskClick2), Use(&TLocationF::mF1MaskUse2));
    MakeObject("F1MaskHook3", Click(&TLocationF::mF1MaskClick3), Use(&TLocationF::mF1MaskUse3));
    MakeObject("F1Web", {}, Use(&TLocationF::mF1WebUse));
    MakeObject("F1Figure", Click(&TLocationF::mF1FigureClick), Use(&TLocationF::mF1StatueUse));
    mpObjects[kChest] = MakeObject("F1Chest", Click(&TLocationF::mF1ChestClick), Use(&TLocationF::mF1ChestUse));
    mpObjects[kGate] = MakeObject("F1Gate", Click(&TLocationF::mF1GateClick), Use(&TLocationF::mF1GateUse));

    // 8: the lockers' pointers; the "B" stairs and the chest off.
    mpPointers[kLocker1Pointer] = AddMinigamePointer("M2", mpObjects[kLocker1], false);
    mpPointers[kLocker2Pointer] = AddMinigamePointer("M3", mpObjects[kLocker2], false);
    for (int object : {kStairs1B, kStairs2B, kStairs3B, kChest})
        if (mpObjects[object])
            mpObjects[object]->mSetActive(false);

    // 9: the bowl and the six gold pieces.
    if (const boost::shared_ptr<Item> bowl = MakeItem(kBowlDesc)) {
        AddObjectAt(bowl, 0.0f, 0.0f, true);
        if (bowl->GetButton())
            bowl->GetButton()->ShowHandCursor(false);
    }
    for (int i = 0; i < 6; ++i) {
        const sItemEntry& entry = kGolds[i];
        const boost::shared_ptr<Item> gold = MakeItem(entry);
        if (!gold)
            continue;
        // The slot lets mF1ChestUse change the piece's hint text and mF1StartHo release it. A
        // piece that could not be made leaves its slot empty, and both loops skip it.
        mpItems[kGold1 + i] = gold;
        // Until the search starts, the pieces lie in the scene as faint hints: not pickable, not
        // glimmering and with an alpha of 96 out of 255. mF1StartHo reverses all three settings.
        gold->SetPickable(false);
        gold->SetGlimmering(false);
        gold->SetTint(Color(255, 255, 255, 96));
        AddObjectAt(gold, 0.0f, 0.0f, true);
    }

    // 10-11: the scene ready, the hints.
    SceneReady(&mSubGameF1);
    AddHintRules();

    // 12-14: the critical moment, the bowl's cursor, the mask hooks' places.
    LoadCryticMoments("properties/CryticMoments/F.xml");
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        mpBowlCursor = resources->GetImage(kBowlCursorImage);
    if (IGameApp* app = GetGameApp())
        app->SetCursorImage(kBowlCursor, mpBowlCursor);
    // Clip names count from 1 and the array from 0. A hook whose clip is not found keeps the
    // position it had. GetPatternPosition hands these places out.
    for (int i = 0; i < 3; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        if (GetClipPosition("_root.F1MaskHook" + std::to_string(i + 1), x, y))
            mMaskHookPos[i] = BrioVector2(x, y);
    }

    // 15-17: the water, the ambient loops, the load and the save.
    StartWaterLoop();
    // A positive delay only schedules the first run, so the fish starts after two seconds and the
    // flash after one. From then on both loops schedule themselves.
    mF1FishAnim(2.0f);
    mF1FlashAnim(1.0f);
    FinishBuild("F");
}

// Builds the hint chain, where conditions refer to other hints by index. The order it encodes is
// web (1), locker 2 (10), oil on mask 3 (30), locker 1 (60), silver key (70), chest (90), golds
// (100 to 150) and gate (160, 170), with pattern hints in between that name the mask code needed
// next.
void TLocationF::AddHintRules()
{
    sSubGame* const f1 = &mSubGameF1;
    const auto req = [](int index) { return MakeRequiredHint(index); };
    // A pattern hint holds from one step until the step it serves is done. Slot 0, for example,
    // asks for code 4 after the web is cut (1) and until mask 3 is oiled (30), since code 4 puts
    // out stair 3 at locker 2, where the oil is.
    const auto patternCondition = [&](int doneBy, int undoneBy) {
        return MakeAndConditions(req(doneBy), MakeHintNeg(req(undoneBy)));
    };
    const auto addPattern = [&](int slot, HintConditionPtr condition) {
        const auto hint = boost::make_shared<PatternHint>(GetSharedThis(), f1->scene, kPatternHintIndex[slot],
                                                          kPatternHintCode[slot]);
        AddHint(hint, std::move(condition));
        // Kept besides being added, because CheckPatternHints has to reach the hints whenever the
        // code changes.
        mpPatternHints[slot] = hint;
    };

    AddUseHint(1, f1, "Machete", "F1Web", 1, nullptr);
    addPattern(0, patternCondition(1, 30));
    // The huge count keeps mere clicks on the locker from using the hint up. mF1MatchingWinFin
    // sets it to 0 once the minigame is won.
    mpLockerHints[1] = AddClickHint(10, f1, "F1Locker2", 99999, req(1));
    AddUseHint(30, f1, "Oil", "F1MaskHook3", 1, req(10));
    addPattern(1, patternCondition(1, 70));
    mpLockerHints[0] = AddClickHint(60, f1, "F1Locker1", 99999, req(30));
    AddPickHint(70, f1, "SilverKey", 1, req(60));
    addPattern(2, patternCondition(1, 90));
    AddUseHint(90, f1, "SilverKey", "F1Chest", 1, req(70));
    AddPickHint(95, f1, "Bowl", 1, nullptr);
    int index = 100;
    for (const sItemEntry& gold : kGolds) {
        // The pieces need both the bowl (95) and the opened chest (90), the same two conditions
        // that TestGoldSearchStart checks.
        AddPickHint(index, f1, gold.name, 1, MakeAnd(req(95), 90));
        index += 10;
    }
    // All six golds found and none of the four gate patterns reached yet.
    const auto goldsFound = [&] {
        // Starts with gold 100, and the loop adds 110 to 150, which makes six. The second chain
        // joins the pattern hints 155 to 158 with "or", so reaching one gate pattern retires the
        // other three as well.
        HintConditionPtr all = req(100);
        for (int gold = 110; gold <= 150; gold += 10)
            all = MakeAnd(all, gold);
        HintConditionPtr any = req(155);
        for (int pattern = 156; pattern <= 158; ++pattern)
            any = MakeOr(any, pattern);
        return MakeAndConditions(all, MakeHintNeg(any));
    };
    for (int slot = 3; slot < kPatternHintCount; ++slot)
        addPattern(slot, goldsFound());
    // Needs no condition of its own, since GoldKeyB is created only when the gold search is won.
    AddUseHint(160, f1, "GoldKeyB", "F1Gate", 1, nullptr);
    AddClickHint(170, f1, "F1Gate", 999, req(160));
}

// --- helpers --------------------------------------------------------------------------------

void TLocationF::TurnClip(const std::string& path, float degreesPerSecond, float time)
{
    if (!mSubGameF1.scene)
        return;
    // The angle is speed times time: 90 for 2 s gives a mask half a turn, 180 for 2 s gives the
    // gate's key a full one. A clip without a transform is skipped silently.
    if (const boost::shared_ptr<TTransform> transform = mSubGameF1.scene->GetTransform(path))
        RotateTo(transform, degreesPerSecond, time, 0.0f, true);
}

// Takes an item out of its container and empties the caller's slot through the reference. An empty
// slot is allowed, and an item outside a container only loses the slot.
void TLocationF::DropItem(boost::shared_ptr<Item>& item)
{
    if (!item)
        return;
    if (const boost::shared_ptr<ItemContainer> container = item->GetContainer())
        container->RemoveItem(item->GetId());
    item.reset();
}

// --- masks, pattern and stairs --------------------------------------------------------------

void TLocationF::mF1MaskClick1(ActiveObject& /*object*/)
{
    MaskClick(0);
}

void TLocationF::mF1MaskClick2(ActiveObject& /*object*/)
{
    MaskClick(1);
}

void TLocationF::mF1MaskClick3(ActiveObject& /*object*/)
{
    MaskClick(2);
}

// Common path of the three mask clicks, with mask counted from 0. A click flips the mask's bit,
// starts the turn and applies the new pattern at once, so the stairs move while the mask is still
// turning.
void TLocationF::MaskClick(int mask)
{
    if (mask == 2 && !mbMask3Oiled) {
        PlayOnce("SND_MF_RUSTY_MASK");
        return;
    }
    // A click during the turn is dropped without a sound. Otherwise the clip would get a second
    // rotation on top of the first and no longer match its bit.
    if (mbMaskTurning[mask])
        return;
    const std::string clip = "_root.Mask" + std::to_string(mask + 1);
    if (mSubGameF1.scene && mSubGameF1.scene->GetTransform(clip)) {
        TurnClip(clip, 90.0f, 2.0f);
        // Each click is half a turn, so two clicks bring the mask back to its start. That is why
        // one bit per mask is enough.
        miMaskTurn[mask] = (miMaskTurn[mask] + 1) % 2;
        mbMaskTurning[mask] = true;
        // The delay equals the turn's two seconds. mbMaskTurning is a saved field, so if this call
        // were lost the mask would stay blocked; it is bound to a registered member for that
        // reason and must remain one.
        AddCommand(boost::bind(&TLocationF::mF1SetMaskRotating, this, false, mask), 0.0f, 2.0f);
        ApplyPattern();
    }
    PlayOnce(kMaskRotateSound);
}

void TLocationF::mF1SetMaskRotating(bool turning, int mask)
{
    if (mask >= 0 && mask < 3)
        mbMaskTurning[mask] = turning;
}

// Mask 1 weighs 4, mask 2 weighs 2 and mask 3 weighs 1. With only mask 1 turned the code is 4 and
// stairs 2 and 3 are out; turning mask 2 as well gives 6, which pulls stair 2 in and leaves stair
// 3.
void TLocationF::ApplyPattern()
{
    miPatternCode = (miMaskTurn[0] & 1) * 4 + (miMaskTurn[1] & 1) * 2 + (miMaskTurn[2] & 1);
    for (int stair = 0; stair < 3; ++stair)
        SetStair(stair, kStairsForCode[miPatternCode][stair]);
    if (kChestForCode[miPatternCode] && !mbChestShown)
        SlideChestOut();
    CheckPatternHints();
}

// Runs after each pattern change and also after the gold search, because the hints for the gate
// become due then without a mask being turned.
void TLocationF::CheckPatternHints()
{
    for (const auto& hint : mpPatternHints)
        if (hint)
            hint->Check();
}

// Moves one stair, counted from 0, and updates what depends on it. Stair 0 serves locker 1 and the
// silver key, stair 2 serves locker 2; stair 1 needs nothing extra, as the gate's handlers read
// mbStairsOut[1] themselves.
void TLocationF::SetStair(int stair, bool out)
{
    // ApplyPattern calls this for all three stairs on each change. Without this test a stair
    // already in place would be pushed on by another full travel.
    if (mbStairsOut[stair] == out)
        return;
    if (stair == 0) {
        if (mSubGameF1.scene)
            if (const auto shadow = mSubGameF1.scene->GetContentAs<TFaderInf>("_root.StairsShadow")) {
                shadow->SetLooping(false);
                shadow->SetFadingIn(!out);
                shadow->Restart();
            }
        // An opened locker gets no pointer any more, whatever the stairs do.
        if (!mbLockerOpen[0] && mpPointers[kLocker1Pointer])
            mpPointers[kLocker1Pointer]->mMinigamePointerEnable(out);
        // The slot is filled only while the silver key lies in the open locker 1. The key can be
        // picked only when the stair below it is out.
        if (mpItems[kSilverKey])
            mpItems[kSilverKey]->SetPickable(out);
    } else if (stair == 2) {
        if (!mbLockerOpen[1] && mpPointers[kLocker2Pointer])
            mpPointers[kLocker2Pointer]->mMinigamePointerEnable(out);
    }
    PlayOnce(kStairsMoveSound);
    // The way back uses the same speed with the sign reversed and the same time, so the stair ends
    // where it began.
    const float speed = out ? kStairSpeed[stair] : -kStairSpeed[stair];
    MoveClip("_root.Stairs" + std::to_string(stair + 1), speed, 0.0f, kStairTime);
    // Adding the stair's number relies on kStairs1B, kStairs2B and kStairs3B being consecutive.
    // The lockers' objects and pointers are indexed in the same way.
    if (mpObjects[kStairs1B + stair])
        mpObjects[kStairs1B + stair]->mSetActive(out);
    mbStairsOut[stair] = out;
}

eUseResult TLocationF::mF1MaskUse1(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return MaskUse(0, object, item);
}

eUseResult TLocationF::mF1MaskUse2(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return MaskUse(1, object, item);
}

eUseResult TLocationF::mF1MaskUse3(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return MaskUse(2, object, item);
}

// Shared by the three mask hooks. Only the oil on mask 3 has an effect: it is used up and frees
// the mask for MaskClick. Oil on another mask and some other items give a warning and stay with
// the player.
eUseResult TLocationF::MaskUse(int mask, ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (Named(item, kOilDesc.name)) {
        if (mask == 2) {
            if (mbMask3Oiled)
                return USE_NOT_HANDLED;
            item.reset();
            mbMask3Oiled = true;
            ShowSceneText("OiledHint");
            object.SetHintText(std::string());
            PlayOnce("SND_MF_OIL_MASK");
            return USE_CORRECT;
        }
        ShowSceneText("OilMaskWarning");
        return USE_WRONG;
    }
    // The "or" stops at the first match, so at most one warning appears.
    if (CheckItemWarning(item, "GoldKeyA", "GoldKeyAMaskWarning") ||
        CheckItemWarning(item, "GoldKeyB", "GoldKeyBMaskWarning") ||
        CheckItemWarning(item, "Machete", "MacheteMaskWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

// --- the chest and the gold search ----------------------------------------------------------

void TLocationF::SlideChestOut()
{
    // The chest travels 80 pixels in x and 10 in y, both negative. The two faders wait two
    // seconds, so they start just when it stops.
    MoveClip("_root.Chest1", -40.0f, -5.0f, 2.0f);
    for (const char* particle : {"_root.ChestPar1", "_root.ChestPar2"}) {
        mFireParticle(particle);
        PauseParticleLater(particle, 2.0f, true);
    }
    StartFaderLater("_root.Chest1", 2.0f, 0.0f, false);
    StartFaderLater("_root.Chest2", 2.0f, 0.0f, false);
    PlayOnce("SND_MF_CHEST_SLIDE");
    mStartFaderA("_root.EyesGlow1", 0.0f, false);
    AddCommand(boost::bind(&TLocationF::mF1SetProperChest, this), 0.0f, 0.0f);
    // Set when the slide begins. Another visit to code 2 or 7 during or after the movement
    // therefore does not push the chest further.
    mbChestShown = true;
}

void TLocationF::mF1SetProperChest()
{
    if (mpObjects[kChest])
        mpObjects[kChest]->mSetActive(true);
}

void TLocationF::mF1ChestClick(ActiveObject& /*object*/)
{
    if (mbChestShown && !mbChestOpen)
        PlayOnce("SND_COMMON_CHEST_TRY");
    ShowSceneText(mbChestOpen ? "ChestOpenHint" : "ChestCloseHint");
}

// The silver key opens the chest, is used up and is exchanged for gold key A. Some other items
// give a warning, and once the chest is open nothing is handled here.
eUseResult TLocationF::mF1ChestUse(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (mbChestOpen)
        return USE_NOT_HANDLED;
    if (Named(item, kSilverKeyDesc.name)) {
        item.reset();
        const BrioVector2 at = WholePixels(GetWorldPosition(object));
        // The key is placed in the scene at the chest first and then put into the inventory. Its
        // slot is kept so that mF1HOWin can remove it.
        if (const boost::shared_ptr<Item> key = MakeItem(kGoldKeyADesc)) {
            mpItems[kGoldKeyA] = key;
            AddObjectAt(key, at.x, at.y, false);
            key->PlayPickSound();
            PutIntoInventory(key);
        }
        if (mSubGameF1.scene)
            if (const auto fader = mSubGameF1.scene->GetContentAs<TFaderInf>("_root.Chest2")) {
                fader->SetFadingIn(true);
                fader->Restart();
            }
        mStartFaderA("_root.Chest3", 0.0f, false);
        ShowSceneText(mbBowlTaken ? "GoldKeyFoundA" : "GoldKeyFoundB");
        const std::string goldHint = SceneText("GoldHint2");
        for (int i = kGold1; i <= kGold6; ++i)
            if (mpItems[i])
                mpItems[i]->SetHintText(goldHint);
        // Has to precede TestGoldSearchStart, which returns early while the flag is false.
        mbChestOpen = true;
        TestGoldSearchStart();
        PlayOnce("SND_COMMON_CHEST_OPEN_01");
        return USE_CORRECT;
    }
    if (CheckItemWarning(item, "Machete", "MacheteChestWarning") || CheckItemWarning(item, "Oil", "OilChestWarning") ||
        CheckItemWarning(item, "Bowl", "BowlChestWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

// Called both when the bowl is taken and when the chest opens, which may happen in either order.
// The first call finds one flag missing and returns, and the second starts the search.
void TLocationF::TestGoldSearchStart()
{
    if (!mbBowlTaken || !mbChestOpen)
        return;
    // Locks the inventory during the wait before the search, and mF1StartHo unlocks it. The lock
    // is not persistent, so it does not go into a save. The bound pointer is a copy that keeps the
    // inventory alive until the command runs.
    if (const boost::shared_ptr<Inventory>& inventory = GetInventory())
        AddCommand(boost::bind(&Inventory::SetLocked, inventory, true), 0.0f, 0.1f)->SetPersistent(false);
    AddCommand(boost::bind(&TLocationF::mF1StartHo, this), 0.0f, 2.1f);
}

void TLocationF::mF1StartHo()
{
    // Makes a repeated call harmless: a running or finished search is not started again.
    if (mbGoldSearch || !mpGoldList || mpGoldList->IsFinished())
        return;
    for (int i = kGold1; i <= kGold6; ++i) {
        boost::shared_ptr<Item>& gold = mpItems[i];
        if (!gold)
            continue;
        gold->SetHintText(std::string());
        gold->SetPickable(true);
        gold->SetGlimmering(true);
        gold->SetTint(Color(255, 255, 255, 255));
        // The location lets go of its own reference. From here on the pieces reach the list
        // through OnItemTaken.
        gold.reset();
    }
    if (GetInventory())
        GetInventory()->SetLocked(false);
    CancelDrag();
    SetInventoryActive(false);
    mpGoldList->Activate();
    // The list is started but kept inactive until the panel has changed to its mode; the callback
    // below then activates it. Without a HUD there is nothing to wait for, and it becomes active
    // directly.
    mpGoldList->mSetActive(false);
    if (IGameApp* app = GetGameApp())
        app->SetCursor(kBowlCursor);
    // From now on Update drives the bowl cursor, and mF1GateClick ignores clicks once the gate can
    // be reached.
    mbGoldSearch = true;
    if (GetHud()) {
        GetHud()->SetPanelMode(0);
        GetHud()->ChangePanelMode(1, boost::bind(&HiddenObjectsList::mSetActive, mpGoldList, true));
    } else {
        mpGoldList->mSetActive(true);
    }
}

// Ends the search: gold key A and the bowl are taken away and gold key B appears at the list's
// place, or at the origin without a list.
void TLocationF::mF1HOWin()
{
    // The inventory is active only while items are removed and added. It is switched off again
    // below, and the panel change back to mode 0 brings it back, or the last branch does so if
    // there is no HUD.
    SetInventoryActive(true);
    DropItem(mpItems[kGoldKeyA]);
    DropItem(mpItems[kBowl]);
    const BrioVector2 at = WholePixels(mpGoldList ? mpGoldList->GetPosition() : BrioVector2());
    CreateItemAt(kGoldKeyBDesc.name, kGoldKeyBDesc.type, kGoldKeyBDesc.element, at.x, at.y);
    SetInventoryActive(false);
    // Cleared before the cursor goes back to 0, since Update would otherwise set the bowl again.
    mbGoldSearch = false;
    if (IGameApp* app = GetGameApp())
        app->SetCursor(0);
    if (GetHud() && GetInventory())
        GetHud()->ChangePanelMode(0, boost::bind(&Inventory::mSetActive, GetInventory(), true));
    else
        SetInventoryActive(true);
    ShowMajorHint(mCryticMoments);
    // The masks may already show a gate pattern at this moment. Without this check the matching
    // hint would wait for another turn of a mask.
    CheckPatternHints();
}

// --- the gate -------------------------------------------------------------------------------

eUseResult TLocationF::mF1GateUse(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    // The height is tested before the item, so with stair 2 in, even the right key is refused and
    // kept.
    if (!mbStairsOut[1]) {
        ShowSceneText("TooHighHint");
        return USE_WRONG;
    }
    if (Named(item, kGoldKeyBDesc.name)) {
        item.reset();
        mEnableImageA("_root.Gate.KeyScaler.Key", true);
        PlayOnce("SND_COMMON_HAMER_HIT");
        object.SetHintText(std::string());
        mbKeyInGate = true;
        return USE_CORRECT;
    }
    if (CheckItemWarning(item, "GoldKeyA", "GateGoldKeyAWarning") ||
        CheckItemWarning(item, "SilverKey", "GateSilverKeyWarning") ||
        CheckItemWarning(item, "Bowl", "BowlGateWarning") || CheckItemWarning(item, "Machete", "MacheteGateWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

// One click handler for successive stages: too high, search running, no key yet, key to be turned,
// and way out. The order of the tests matters, because pulling stair 2 in blocks the gate even
// after the key has been turned.
void TLocationF::mF1GateClick(ActiveObject& /*object*/)
{
    if (!mbStairsOut[1]) {
        ShowSceneText("TooHighHint");
        return;
    }
    if (mbGoldSearch)
        return;
    if (!mbKeyInGate) {
        ShowSceneText("GateHint1");
        return;
    }
    if (mbKeyTurned) {
        GoToNextLocation();
        return;
    }
    PlayOnce("SND_MF_KEY_ROTATE");
    TurnClip("_root.Gate.KeyScaler.Key", 180.0f, 2.0f);
    AddCommand(boost::bind(&TLocationF::mF1OpenGate, this), 0.0f, 2.0f);
    // Set at the click, not when the gate opens, so another click cannot turn the key a second
    // time.
    mbKeyTurned = true;
}

void TLocationF::mF1OpenGate()
{
    // The gate's pointer is made only now, unlike the lockers' pointers from the build. The gate
    // then moves by 105 pixels in 3 s, as long as its sound plays.
    mpPointers[kGatePointer] = AddMinigamePointer("M1", mpObjects[kGate], true);
    MoveClip("_root.Gate", 0.0f, -35.0f, 3.0f);
    PlaySoundNamed("SOUND_GATE_MOVE", 0, 1.0, true, 3.0f, false);
}

void TLocationF::GoToNextLocation()
{
    // Once: further gate clicks start nothing (the guard is the frame's, not saved).
    if (IsDeparting())
        return;
    // Comes before the save, so an item still held by the cursor is not left out of the inventory
    // that gets saved.
    ReturnHeldItem();
    // Saved before the inventory is locked for the way out: a game continued in F (after a
    // quit in the labyrinth) has its inventory. A save that fails keeps the player here.
    if (!SaveBeforeLeaving())
        return;
    if (GetInventory())
        GetInventory()->SetLocked(true);
    BeforeClose();
    sHandOver handOver;
    handOver.nextClass = kNextClass;
    handOver.throughLabyrinth = true;
    HandOver(handOver);
}

// --- lockers --------------------------------------------------------------------------------

void TLocationF::mF1Locker1Click(ActiveObject& /*object*/)
{
    LockerClick(0);
}

void TLocationF::mF1Locker2Click(ActiveObject& /*object*/)
{
    LockerClick(1);
}

void TLocationF::LockerClick(int locker)
{
    // Locker 1 belongs to stair 1 and locker 2 to stair 3, hence the index 0 or 2.
    if (!mbStairsOut[locker == 0 ? 0 : 2]) {
        ShowSceneText("TooHighHint");
        return;
    }
    if (!mbLockerOpen[locker])
        mF1LaunchMatching(locker);
}

// Despite the name, only locker 0 starts the matching game; locker 1 starts the riddle. Another
// number is ignored.
void TLocationF::mF1LaunchMatching(int locker)
{
    if (locker < 0 || locker > 1)
        return;
    IGameApp* const app = GetGameApp();
    // Captures by value, so the factory stays valid after this method has returned.
    const std::function<std::shared_ptr<GamesBase>()> make = [app, locker]() -> std::shared_ptr<GamesBase> {
        if (locker == 0)
            return std::make_shared<TwoMatchingMinigame>(app, "Third");
        return std::make_shared<TRiddleGame>("F", "Riddle_F", app, true);
    };
    LaunchMinigame(mpMinigames[locker], make, WhenWon(boost::bind(&TLocationF::mF1MatchingWin, this, locker)),
                   boost::bind(&TLocationF::mF1MinigameExit, this), {kMaskRotateSound, kStairsMoveSound, kWaterSound});
}

// The first half of the win: marks the locker as open, switches its object off and lifts the door.
// mF1MatchingWinFin hands out the content afterwards. A repeated win for the same locker does
// nothing.
void TLocationF::mF1MatchingWin(int locker)
{
    if (locker < 0 || locker > 1 || mbLockerOpen[locker])
        return;
    mbLockerOpen[locker] = true;
    if (mpObjects[kLocker1 + locker])
        mpObjects[kLocker1 + locker]->mSetActive(false);
    const std::string door = "_root.LockerDoor" + std::to_string(locker + 1);
    const bool moved = mSubGameF1.scene && mSubGameF1.scene->GetTransform(door);
    if (moved) {
        MoveClip(door, 0.0f, -20.0f, 2.0f);
        PlaySoundNamed("SOUND_GATE_MOVE", 0, 1.0, true, 2.0f, false);
    }
    // The door's time is not the player's: the seconds the frame leaves out while the HUD is
    // busy are counted.
    AddUpdateCommand(
        [this](float dt) {
            if (GetHud() && GetHud()->IsBusy())
                if (const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector())
                    stats->AddTime(dt);
        },
        3.5f, 0.0f)
        ->SetPersistent(false);
    // Waits until the door has moved for its two seconds. If the door's clip is missing there is
    // no movement to wait for, and 0.1 s is enough.
    AddCommand(boost::bind(&TLocationF::mF1MatchingWinFin, this, locker), 0.0f, moved ? 2.0f : 0.1f);
}

// The second half of the win. Locker 0 leaves the silver key lying in the scene to be picked,
// while locker 1 sends the oil directly to the inventory; in both cases the locker's hint and
// pointer are finished.
void TLocationF::mF1MatchingWinFin(int locker)
{
    boost::shared_ptr<Item> placed;
    if (locker == 0) {
        placed = CreateItem(kSilverKeyDesc.name, kSilverKeyDesc.type, kSilverKeyDesc.element, "_root");
        mpItems[kSilverKey] = placed;
        // The stairs can have moved since the minigame was won, so the current state decides.
        // Later changes reach the key through SetStair.
        if (placed)
            placed->SetPickable(mbStairsOut[0]);
        if (mpLockerHints[0])
            mpLockerHints[0]->SetCount(0);
    } else if (locker == 1) {
        const BrioVector2 at =
            mpObjects[kLocker2] ? WholePixels(GetWorldPosition(*mpObjects[kLocker2])) : BrioVector2();
        if (const boost::shared_ptr<Item> oil = MakeItem(kOilDesc)) {
            // Held at the locker, then straight into the inventory with its gather sound.
            ReturnHeldItem();
            oil->SetPosition(at);
            // GetHeldItem returns a reference, so this assignment makes the oil the held item. The
            // earlier ReturnHeldItem call has put back whatever was held, which would be
            // overwritten here.
            GetHeldItem() = oil;
            const std::string pick = oil->GetPickSound();
            const std::string drop = oil->GetDropSound();
            // ReturnHeldItem is called with the gather sound in place of both the pick and the
            // drop sound. The item's own two were copied before and are restored right after.
            oil->SetPickSound(oil->GetGatherSound());
            oil->SetDropSound(oil->GetGatherSound());
            ReturnHeldItem();
            oil->SetPickSound(pick);
            oil->SetDropSound(drop);
        }
        if (mpLockerHints[1])
            mpLockerHints[1]->SetCount(0);
    } else {
        return;
    }
    if (mpPointers[kLocker1Pointer + locker])
        mpPointers[kLocker1Pointer + locker]->mMinigamePointerEnable(false);
    // Only the silver key is added to the scene here; for the oil, placed stays empty.
    if (placed)
        AddObjectAt(placed, 0.0f, 0.0f, true);
}

void TLocationF::mF1MinigameExit()
{
    ReturnFromMinigame();
    // The location's return to the top may have started it already: one loop.
    StartWaterLoop();
}

// --- web, stairs, statue --------------------------------------------------------------------

eUseResult TLocationF::mF1WebUse(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    // The machete is not reset, so unlike the keys and the oil it stays with the player after use.
    if (!Named(item, "Machete"))
        return USE_NOT_HANDLED;
    ShowSceneText("WebCutHint");
    object.mSetActive(false);
    mStartFaderA("_root.Web", 0.0f, false);
    PlayOnce("SND_MF_WEB_CUT");
    return USE_CORRECT;
}

eUseResult TLocationF::mF1StairsUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    // Serves both the "A" and the "B" objects of the stairs. It only warns about the machete and
    // has no effect on the puzzle.
    return ItemWarning(item, "Machete", "MacheteStairsWarning");
}

eUseResult TLocationF::mF1StatueUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (CheckItemWarning(item, "Machete", "MacheteStatuteWarning") || CheckItemWarning(item, "Oil", "OilStatuteWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

void TLocationF::mF1FigureClick(ActiveObject& object)
{
    // The handler is removed first, so the observation can be revealed only once.
    object.SetClickHandler(ActiveObject::ClickHandler());
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "F", "F_Observation1", "F1_NOTE_OBS", SceneText("Observation1"), kMessageFade);
}

// --- ambience -------------------------------------------------------------------------------

void TLocationF::mF1FlashAnim(float delay)
{
    // While another sub-scene is current, the loop does not end but looks again every five
    // seconds. Without this it would need a restart on return.
    if (GetCurrentSubGame() != &mSubGameF1)
        delay = kF1Idle;
    if (delay > 0.0f) {
        AddDelayedCall(boost::bind(&TLocationF::mF1FlashAnim, this, 0.0f), delay);
        return;
    }
    // Picks one of the three mask flashes at random and restarts its fader. The next flash follows
    // after one to five seconds.
    const int mask = Rand(3) + 1;
    if (mSubGameF1.scene)
        if (const auto flash = mSubGameF1.scene->GetContentAs<TFaderInf>("_root.MaskFlash" + std::to_string(mask))) {
            flash->SetFadingIn(true);
            flash->Restart();
        }
    mF1FlashAnim(1.0f + Rand(4.0f));
}

// Works like mF1FlashAnim: a positive delay schedules a call with 0, and a call with 0 makes the
// fish jump. Here the jump itself returns the wait until the next one.
void TLocationF::mF1FishAnim(float delay)
{
    if (GetCurrentSubGame() != &mSubGameF1)
        delay = kF1Idle;
    if (delay > 0.0f) {
        AddDelayedCall(boost::bind(&TLocationF::mF1FishAnim, this, 0.0f), delay);
        return;
    }
    const float next = PlayFishJump(*this);
    // A jump that asks for no wait comes on the next tick: called here, it would jump again in
    // this call, without end.
    if (next > 0.0f)
        mF1FishAnim(next);
    else
        AddDelayedCall(boost::bind(&TLocationF::mF1FishAnim, this, 0.0f), next);
}

// --- what tests look at ---------------------------------------------------------------------

std::string TLocationF::DescribeOwnFields() const
{
    std::ostringstream out;
    // Flags print as 0 or 1 without separators. With only mask 1 turned, the line begins "masks
    // 100, pattern 4, stairs 011".
    out << "masks " << miMaskTurn[0] << miMaskTurn[1] << miMaskTurn[2] << ", pattern " << miPatternCode << ", stairs "
        << mbStairsOut[0] << mbStairsOut[1] << mbStairsOut[2] << ", turning " << mbMaskTurning[0] << mbMaskTurning[1]
        << mbMaskTurning[2] << ", lockers " << mbLockerOpen[0] << mbLockerOpen[1] << "\n";
    out << "chest shown " << mbChestShown << ", bowl " << mbBowlTaken << ", chest open " << mbChestOpen << ", oiled "
        << mbMask3Oiled << ", key in gate " << mbKeyInGate << ", turned " << mbKeyTurned << ", search " << mbGoldSearch
        << "\n";
    // Generic, so it serves both objects and items. An empty slot gives "-", which keeps the
    // positions in the line fixed. A "+" after a name marks an active object or a pickable item.
    const auto name = [](const auto& pointer) -> std::string { return pointer ? pointer->GetName() : "-"; };
    out << "objects";
    for (const auto& object : mpObjects)
        out << " " << name(object) << (object && object->IsActive() ? "+" : "");
    out << "\npointers";
    for (const auto& pointer : mpPointers)
        out << (pointer ? (pointer->IsEnabled() ? " on" : " off") : " -");
    out << "\nitems";
    for (const auto& item : mpItems)
        out << " " << name(item) << (item && item->IsPickable() ? "+" : "");
    out << "\nlist "
        << (mpGoldList ? mpGoldList->GetName() + " remaining " + std::to_string(mpGoldList->GetRemaining()) +
                             (mpGoldList->IsActive() ? " active" : "") + (mpGoldList->IsFinished() ? " finished" : "")
                       : std::string("-"));
    out << "\nhints";
    // Printed as index and count, so before either locker is won the two read "60/99999 10/99999".
    // A pattern hint adds "d" when it is done and "o" while it is open, as in "5o".
    for (const auto& hint : mpLockerHints)
        out << " " << (hint ? std::to_string(hint->GetIndex()) + "/" + std::to_string(hint->GetCount()) : "-");
    for (const auto& hint : mpPatternHints)
        out << " " << (hint ? std::to_string(hint->GetIndex()) + (hint->IsDone() ? "d" : "o") : "-");
    out << "\nhooks";
    for (const BrioVector2& at : mMaskHookPos)
        out << " " << at.x << "," << at.y;
    out << "\n";
    return out.str();
}

} // namespace Brio
