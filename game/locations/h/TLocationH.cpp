/*
 * Builds and runs a location of three sub-scenes, H1, H2 and H3, and holds the state its puzzles
 * share. The constructor registers the saved fields, ClearScene returns them to their start,
 * BuildScene loads and fills the sub-scenes, and OnStateLoaded brings back what the fields alone
 * do not show. Moves between the halls go through SwitchToSubScene, which also swaps the HUD
 * between inventory and gem list. The order in BuildScene matters: the puzzle state is reset
 * before the objects are made, and visits are marked pending only afterwards. The departure runs
 * from mFinalAction through mShowCutsceneOnEnd to mGoNextScene.
 */
#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/h/TLocationH.h"
#include "game/locations/h/LocationHShared.h"

#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/graphics/Color.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hints/HintRules.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/minigames/common/SceneryEffects.h"

#include <cstdlib>
#include <sstream>

#include <boost/bind/bind.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TLocationH)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

// Pairs each handler's name with its member function. The string and the pointer are independent,
// so renaming a method here means deciding about both; the compiler checks only the pointer.
const nsFunctionInfo::FunctionInfoTable gLocationHFunctions(TLocationH::kClassName, {
    {"mCheesTrigger", &TLocationH::mCheesTrigger},
    {"mH1ChestClick", &TLocationH::mH1ChestClick},
    {"mH3Trace", &TLocationH::mH3Trace},
    {"mH1Observation1", &TLocationH::mH1Observation1},
    {"mH3Observation2", &TLocationH::mH3Observation2},
    {"mStalactitesClick", &TLocationH::mStalactitesClick},
    {"mGoToH1", &TLocationH::mGoToH1},
    {"mGoToH2", &TLocationH::mGoToH2},
    {"mGoToH3", &TLocationH::mGoToH3},
    {"mGateClick", &TLocationH::mGateClick},
    {"mChest1Minigame", &TLocationH::mChest1Minigame},
    {"mChest2Minigame", &TLocationH::mChest2Minigame},
    {"mChest3Minigame", &TLocationH::mChest3Minigame},
    {"mStalactitesTest", &TLocationH::mStalactitesTest},
    {"mThickStalactitesTest", &TLocationH::mThickStalactitesTest},
    {"mRelicsTestFunc", &TLocationH::mRelicsTestFunc},
    {"mGateTest", &TLocationH::mGateTest},
    {"mChestH1Test", &TLocationH::mChestH1Test},
    {"mPedestalTst1", &TLocationH::mPedestalTst1},
    {"mPedestalTst2", &TLocationH::mPedestalTst2},
    {"mPedestalTst3", &TLocationH::mPedestalTst3},
    {"mPedestalTst4", &TLocationH::mPedestalTst4},
    {"mReliefTest", &TLocationH::mReliefTest},
    {"mStairsTest", &TLocationH::mStairsTest},
    {"mGateKeyTest1", &TLocationH::mGateKeyTest1},
    {"mGateKeyTest2", &TLocationH::mGateKeyTest2},
    {"mGateKeyTest3", &TLocationH::mGateKeyTest3},
    {"mH2ChestsTest1", &TLocationH::mH2ChestsTest1},
    {"mH2ChestsTest2", &TLocationH::mH2ChestsTest2},
    {"mH2ChestsTest3", &TLocationH::mH2ChestsTest3},
    {"mChestCallback3", &TLocationH::mChestCallback3},
    {"mChestCallback2", &TLocationH::mChestCallback2},
    {"mChestCallback1", &TLocationH::mChestCallback1},
    {"mCheesWin", &TLocationH::mCheesWin},
    {"mHReturnFromMinigame", &TLocationH::mHReturnFromMinigame},
    {"mLaunchOrderMinigame", &TLocationH::mLaunchOrderMinigame},
    {"mOnHiddenCompleted", &TLocationH::mOnHiddenCompleted},
    {"mSpawnItemsAfterHO", &TLocationH::mSpawnItemsAfterHO},
    {"mMakeEyes", &TLocationH::mMakeEyes},
    {"mMakeBat", &TLocationH::mMakeBat},
    {"mH2SpawnFigure", &TLocationH::mH2SpawnFigure},
    {"mStalProgressFun", &TLocationH::mStalProgressFun},
    {"mSetStalWaver", &TLocationH::mSetStalWaver},
    {"mFinalAction", &TLocationH::mFinalAction},
    {"mShowCutsceneOnEnd", &TLocationH::mShowCutsceneOnEnd},
    {"mGoNextScene", &TLocationH::mGoNextScene},
});

} // namespace

// --- construction ---------------------------------------------------------------------------

TLocationH::TLocationH(IGameApp* app) : LocationFrame(app)
{
    SetUpSubGames({&mSubGameH1, &mSubGameH2, &mSubGameH3}, {});
    for (sSubGame* subGame : {&mSubGameH1, &mSubGameH2, &mSubGameH3})
        subGame->scene = Scene::Create();
    SetCurrentSubGame(&mSubGameH1);

    // The save's order.
    SavedField(mbTrapWon);
    // The second argument is the field's start value. The 4 here and the 1 and 3 further down are
    // repeated in ResetPuzzleState and have to stay equal to the values there.
    SavedField(miStalactitesLeft, 4);
    // The lists inside these loops are part of the order too: swapping two names within the braces
    // changes the save just as moving a whole line would.
    for (bool* flag : {&mbStalactitesDone, &mbH1ChestOpened, &mbGemSearchStarted, &mbGemSearchDone,
                       &mbH3ObservationSeen, &mbH3TraceRevealed, &mbDoorsOpen})
        SavedField(*flag);
    SavedField(miStatuesPlaced, 1);
    for (int& result : miChestResult)
        SavedField(result);
    for (bool& open : mbChestOpen)
        SavedField(open);
    for (bool& pending : mbVisitPending)
        SavedField(pending);
    SavedField(miGateState);
    SavedField(miKeysLeft, 3);
    SavedField(miStairsBuilt);
    SavedField(mGemList);
    for (auto& gem : mGems)
        SavedField(gem);
    // These hold their places in the save, between the gems and the hints, so removing them would
    // change its layout.
    for (int& reserved : miReserved)
        SavedField(reserved);
    for (HintPtr& hint : mHints)
        SavedField(hint);
    SavedField(mSmallKey);
    for (auto* arrow : {&mArrowH2, &mArrowH3, &mUnsetArrow1, &mUnsetArrow2, &mArrowI})
        SavedField(*arrow);
    for (auto& pointer : mPointers)
        SavedField(pointer);
    for (auto* object : {&mGate, &mGateKeys[0], &mGateKeys[1], &mGateKeys[2], &mThickStal, &mCorridor, &mChests[0],
                         &mChests[1], &mChests[2], &mTrace, &mThinStal})
        SavedField(*object);
    for (bool& placed : mbKeyPlaced)
        SavedField(placed);

    mEntry.groups = {"RotateGame", "TrapMiniGame", "SlidersGame", "HiddenMatchingElements", "MacroH1",
                     "MacroH2",    "MacroH3",      "MacroHOrder", "Cutscene6"};
    mEntry.atlases = {"properties/atlases/Location_H1_atlas.xml",
                      "properties/atlases/Location_H2_atlas.xml",
                      "properties/atlases/Location_H3_atlas.xml",
                      "properties/atlases/Minigame_trap_hiddenMatching.xml",
                      "properties/atlases/Minigame_Rotate_atlas.xml",
                      "properties/atlases/Minigame_Sliders_atlas.xml"};
}

TLocationH::~TLocationH() = default;

// Resets the plain values only; pointers to items, hints and objects are left alone. Both
// ClearScene and BuildScene call it, and a new puzzle flag has to be added here as well as in the
// constructor.
void TLocationH::ResetPuzzleState()
{
    for (bool* flag : {&mbTrapWon, &mbStalactitesDone, &mbH1ChestOpened, &mbGemSearchStarted, &mbGemSearchDone,
                       &mbH3ObservationSeen, &mbH3TraceRevealed, &mbDoorsOpen})
        *flag = false;
    for (int i = 0; i < 3; ++i) {
        miChestResult[i] = 0;
        mbChestOpen[i] = false;
        mbVisitPending[i] = false;
        mbKeyPlaced[i] = false;
    }
    miStalactitesLeft = 4;
    // Starts at 1, not 0; the hint rules name only three pedestals to fill, 1, 2 and 4.
    miStatuesPlaced = 1;
    miGateState = 0;
    miKeysLeft = 3;
    miStairsBuilt = 0;
    for (int& reserved : miReserved)
        reserved = 0;
}

// The index must be 0 to 2 and is not checked. The array is local, but it holds the addresses of
// members, so the returned reference stays valid.
TLocationH::sSubGame& TLocationH::SubGame(int index)
{
    sSubGame* const records[] = {&mSubGameH1, &mSubGameH2, &mSubGameH3};
    return *records[index];
}

// --- the screen's life ----------------------------------------------------------------------

void TLocationH::ClearScene()
{
    // The saved fields back to their start values (references released), the base clear, the
    // three sub-scenes reset; the list is made after the base clear, which forgets the lists
    // registered before it.
    LocationFrame::ClearScene();
    ResetPuzzleState();
    // Games kept from an earlier run are released, so none of their progress is carried into the
    // new one.
    mTrap.reset();
    mMelody.reset();
    for (auto& game : mChestGames)
        game.reset();
    // Not among the saved fields and not touched by ResetPuzzleState, so it is cleared here; left
    // true, it would block the gate's clicks and the departure.
    mbLeaving = false;
    mGemList = HiddenObjectsList::Create(GetSharedThis(), "HHO");
    if (mGemList)
        mGemList->SetFoundColor(Color(192, 192, 255, 255));
    SetCurrentSubGame(&mSubGameH1);
}

void TLocationH::OnItemTaken()
{
    boost::shared_ptr<Item>& held = GetHeldItem();
    if (!held)
        return;
    // Each stone loses its number when taken, for example "Stone3" becomes "Stone", because the
    // hint rules for the stairs ask for an item of that one name.
    if (held->GetType() == "Stone")
        held->SetName("Stone");
    if (GetCurrentSubGame() != &mSubGameH3)
        return;
    // This copy keeps the gem in reach for SetBaseScale below, even if collecting it empties the
    // held slot.
    const boost::shared_ptr<Item> item = held;
    if (mGemList && mGemList->CollectItem(held)) {
        // The list pulses the animation factor; the other one shrinks the gem on its way.
        item->SetBaseScale(0.35f);
        return;
    }
    // During the search, anything the list did not accept goes straight back, so the player cannot
    // carry it out of the search.
    if (mbGemSearchStarted && !mbGemSearchDone) {
        item->PlayPickSound();
        ReturnHeldItem();
    }
}

void TLocationH::OnStateLoaded()
{
    // The holes filled before the save stay filled and closed.
    for (int hole = 0; hole < 3; ++hole)
        if (mbKeyPlaced[hole]) {
            ShowImage(mSubGameH3, Numbered("_root.GateGems.Hole%d", hole + 1), true);
            if (mGateKeys[hole])
                mGateKeys[hole]->mSetActive(false);
        }
    // Back in the middle of the gem search: the list panel again.
    if (GetCurrentSubGame() == &mSubGameH3 && mbGemSearchStarted && !mbGemSearchDone) {
        // The inventory switch and the panel mode are not among the fields registered here, so
        // both are set again from the two search flags.
        SetInventoryActive(false);
        SwitchHudToList();
    }
    BuildOverlays(false);
}

// --- the build ------------------------------------------------------------------------------

void TLocationH::BuildScene()
{
    BeginBuild();
    LoadSubScene(mSubGameH1,
                 {"properties\\localized\\H1.xml", "properties\\localized\\H2.xml", "properties\\localized\\H3.xml"},
                 "properties\\SceneH1.xml");
    // The localized files of all three halls were loaded along with H1, so H2 and H3 pass an empty
    // list.
    LoadSubScene(mSubGameH2, {}, "properties\\SceneH2.xml");
    LoadSubScene(mSubGameH3, {}, "properties\\SceneH3.xml");

    if (mGemList) {
        // The second argument is the item type from kGemItemTable, and the number is how many gems
        // of that type the table has: four types of four make 16. A change to the table needs the
        // same change here.
        mGemList->AddElement("H3_GEM_AMETYSTS", "Ametyst", 4);
        mGemList->AddElement("H3_GEM_EMERALDS", "Emerald", 4);
        mGemList->AddElement("H3_GEM_OPALS", "Opal", 4);
        mGemList->AddElement("H3_GEM_RUBINS", "Rubin", 4);
        mGemList->SetPanelFlag(false);
        mGemList->SetMaxVisible(1);
        mGemList->SetStrikeFound(true);
        mGemList->SetFoundColor(Color(255, 255, 255, 255));
        if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
            HiddenObjectsList::SetCrushLineImage(resources->GetImage("IMAGE_GUI_CRUSH_LINE"));
        mGemList->Layout();
    }

    // Each scene shows its own sub-scene's objects.
    for (sSubGame* subGame : {&mSubGameH1, &mSubGameH2, &mSubGameH3})
        PlaceHud(*subGame);
    // The list takes the place of a clip in H3's scene, so this has to come after H3 is loaded.
    if (mGemList)
        mSubGameH3.scene->ReplaceClipContent("_root.List", mGemList, "List", true);

    // Comes before the builds because they switch sub-scenes: with the visit flags false, those
    // switches record no discovery and turn on no chest pointers.
    ResetPuzzleState();
    if (mGemList)
        mGemList->SetOnFinished(boost::bind(&TLocationH::mOnHiddenCompleted, this));
    SetCurrentSubGame(&mSubGameH1);

    BuildH1();
    BuildH2();
    // H2 is current at this point, so this call draws no eyes; it only queues the next one,
    // provided both images are there.
    mMakeEyes();
    BuildH3();
    // Marked only now, after the builds have made their own switches, so that the player's first
    // real visit to each hall is the one that counts.
    for (bool& pending : mbVisitPending)
        pending = true;

    SceneReady(nullptr);
    // BuildH3 left H3 current, so this is a real switch: it brings H1 to the front and records it
    // as discovered.
    SwitchToSubScene(mSubGameH1);
    AddHintRules();
    LoadCryticMoments("properties/CryticMoments/H.xml");
    mMakeBat(5.0f);
    SwitchMusic();
    SetLevelParams(2, 1);
    FinishBuild("H1");
}

// The first number of a rule is its action, and req(n) makes a rule depend on action n. The four
// hints kept in mHints are those whose count is changed later, as OpenChest does for the chests.
void TLocationH::AddHintRules()
{
    sSubGame* const h1 = &mSubGameH1;
    sSubGame* const h2 = &mSubGameH2;
    sSubGame* const h3 = &mSubGameH3;
    const auto req = [](int index) { return MakeRequiredHint(index); };
    AddPickHint(10, h1, "Stone1", 1, nullptr);
    AddPickHint(15, h1, "Stone2", 1, nullptr);
    AddPickHint(20, h1, "Key", 1, nullptr);
    AddUseHint(30, h1, "Machete", "ThinStal", 1, nullptr);
    mHints[0] = AddClickHint(40, h1, "ThinStal", 99999, req(30));
    AddPickHint(50, h2, "Stone3", 1, nullptr);
    AddPickHint(60, h2, "Stone4", 1, nullptr);
    // One action for each of the four stones. They are told apart by number only, since item and
    // target are the same.
    for (int action : {70, 80, 90, 100})
        AddUseHint(action, h2, "Stone", "Stairs", 1, nullptr);
    AddPickHint(110, h2, "Key", 1, nullptr);
    mHints[1] = AddClickHint(120, h2, "Chest1", 99999, nullptr);
    mHints[2] = AddClickHint(130, h2, "Chest2", 99999, nullptr);
    // Needs 70, 80, 90 and 100 together, that is, four stones on the stairs, which matches the
    // test in mChest3Minigame.
    mHints[3] = AddClickHint(140, h2, "Chest3", 99999, MakeAnd(MakeAnd(MakeAnd(req(70), 80), 90), 100));
    AddUseHint(150, h1, "Statute", "Pedestal1", 1, nullptr);
    AddUseHint(160, h1, "Statute", "Pedestal2", 1, nullptr);
    AddUseHint(170, h1, "Statute", "Pedestal4", 1, nullptr);
    AddClickHint(180, h1, "Corridor", 1, MakeAnd(MakeAnd(req(150), 160), 170));
    AddClickHint(210, h3, "GateAct", 1, nullptr);
    // "Emerald1" and "Emerald2" share their action.
    static const int kGemActions[kGems] = {220, 230, 240, 250, 260, 260, 270, 280,
                                           290, 300, 310, 320, 330, 340, 350, 360};
    // Every gem waits for action 210, the click on the gate, because that click is what makes the
    // gems pickable.
    for (int i = 0; i < kGems; ++i)
        AddPickHint(kGemActions[i], h3, kGemItemTable[i].name, 1, req(210));
    AddPickHint(190, h3, "SmallKey", 1, nullptr);
    AddUseHint(200, h1, "SmallKey", "Chest", 1, nullptr);
    AddUseHint(370, h3, "Gems", "GateAct", 1, nullptr);
    // A key can go into a hole directly (410 to 430) or by way of the gate (380 to 400). Each
    // action is paired with its counterpart and holds only while that one is not done: after 410,
    // for example, hint 380 no longer applies.
    AddUseHint(410, h3, "Key", "GateKeyAct1", 1, MakeHintNeg(req(380)));
    AddUseHint(420, h3, "Key", "GateKeyAct2", 1, MakeHintNeg(req(390)));
    AddUseHint(430, h3, "Key", "GateKeyAct3", 1, MakeHintNeg(req(400)));
    AddUseHint(380, h3, "Key", "GateAct", 1, MakeHintNeg(req(410)));
    AddUseHint(390, h3, "Key", "GateAct", 1, MakeHintNeg(req(420)));
    AddUseHint(400, h3, "Key", "GateAct", 1, MakeHintNeg(req(430)));
    // The last click needs the gems placed and, for each pair, either of its two actions. For
    // example, 370 with 410, 390 and 430 is enough, however the keys were divided between the
    // holes and the gate.
    HintConditionPtr allIn = req(370);
    allIn = MakeAndConditions(allIn, MakeOr(req(380), 410));
    allIn = MakeAndConditions(allIn, MakeOr(req(390), 420));
    allIn = MakeAndConditions(allIn, MakeOr(req(400), 430));
    AddClickHint(440, h3, "GateAct", 99, allIn);
    // These rules tell which object leads from one hall to another. The two Entrance rules give no
    // target; in both halls that object is bound to mGoToH1.
    AddLocationHint(h1, "ThickStal", h2, nullptr);
    AddLocationHint(h1, "Corridor", h3, nullptr);
    AddLocationHint(h2, "Entrance", nullptr, nullptr);
    AddLocationHint(h3, "Entrance", nullptr, nullptr);
}

// --- helpers --------------------------------------------------------------------------------

void TLocationH::ShowImage(const sSubGame& subGame, const std::string& path, bool shown)
{
    // A missing scene or an unknown path is passed over quietly, so callers can build a path from
    // a number without checking that the clip exists.
    if (subGame.scene && subGame.scene->GetClip(path))
        mEnableImageB(path, subGame.scene, shown);
}

boost::shared_ptr<ActiveObject> TLocationH::FindObject(const sSubGame& subGame, const std::string& name) const
{
    // The first active object with the name wins; other kinds of objects fail the cast and are
    // skipped. Callers have to expect null.
    for (const boost::shared_ptr<BaseObject>& object : subGame.objects)
        if (auto active = boost::dynamic_pointer_cast<ActiveObject>(object); active && active->GetName() == name)
            return active;
    return nullptr;
}

void TLocationH::SwitchHudToList()
{
    if (!mGemList)
        return;
    // Hidden first and shown again by the callback, so the list does not appear before the panel
    // has changed. The bind stores its own copy of the pointer, so the callback reaches this same
    // list even if the member is replaced meanwhile.
    mGemList->mSetActive(false);
    if (GetHud())
        GetHud()->ChangePanelMode(1, boost::bind(&HiddenObjectsList::mSetActive, mGemList, true));
    else
        mGemList->mSetActive(true);
}

// --- the sub-scenes -------------------------------------------------------------------------

void TLocationH::SwitchToSubScene(sSubGame& target)
{
    // Switching to the hall that is already current does nothing, so the HUD is not swapped and no
    // held item is returned.
    sSubGame* const current = GetCurrentSubGame();
    if (&target == current)
        return;
    const bool searching = mbGemSearchStarted && !mbGemSearchDone;
    // Leaving H3 in the middle of the search brings the inventory back for the other halls; the
    // block at the end reverses it when the player comes in again.
    if (current == &mSubGameH3 && searching)
        SwitchHudToInventory();
    GoToSubGame(&target);

    NotebookInfo* notebook = nullptr;
    if (IGameApp* app = GetGameApp())
        notebook = app->GetNotebookInfo();
    static const char* const kPlaces[] = {"H1", "H2", "H3"};
    // At most one hall matches, the current one, and only while its visit is pending. Clearing the
    // flag makes the notebook entry and the pointers a matter of the first visit.
    for (int i = 0; i < 3; ++i) {
        if (GetCurrentSubGame() != &SubGame(i) || !mbVisitPending[i])
            continue;
        if (notebook != nullptr)
            notebook->SetLocationDiscovered(kPlaces[i]);
        mbVisitPending[i] = false;
        // Index 1 is H2. Only the first two chests get their pointers here, since the third waits
        // for the stairs.
        if (i == 1)
            for (int chest = 0; chest < 2; ++chest)
                if (mPointers[chest])
                    mPointers[chest]->mMinigamePointerEnable(true);
    }

    if (GetCurrentSubGame() == &mSubGameH3 && searching) {
        // A held item goes back before the inventory is switched off, as it would otherwise stay
        // in the player's hand during the search.
        ReturnHeldItem();
        SetInventoryActive(false);
        SwitchHudToList();
    }
}

void TLocationH::mGoToH1(ActiveObject& /*object*/)
{
    SwitchToSubScene(mSubGameH1);
}

void TLocationH::mGoToH2(ActiveObject& /*object*/)
{
    // The way to H2 opens when the count of stalactites, which starts at 4, has come down to 0.
    if (miStalactitesLeft == 0)
        SwitchToSubScene(mSubGameH2);
}

// The move to H3 is made by mCheesTrigger. The function table takes this method's address, so the
// definition has to exist.
void TLocationH::mGoToH3(ActiveObject& /*object*/) {}

// --- ambience -------------------------------------------------------------------------------

void TLocationH::mMakeEyes()
{
    // Each run queues the next, so the eyes keep blinking for as long as both images can be had;
    // if either is missing, the chain ends here.
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    Image* eyes = resources ? resources->GetImage("IMAGE_CAVES_3_EYES") : nullptr;
    Image* glow = resources ? resources->GetImage("IMAGE_CAVES_3_EYES_2") : nullptr;
    if (eyes == nullptr || glow == nullptr)
        return;
    const sSubGame* current = GetCurrentSubGame();
    if (current == &mSubGameH3 && current->scene) {
        // The remainder is 0 to 2, so n is 1 to 3 and picks one of Eyes1 to Eyes3.
        const int n = 1 + std::rand() % 3;
        const ClipPtr place = current->scene->GetClip(Numbered("_root.Eyes%d", n));
        if (!place) {
            // Tries again through the command queue with no delay, which draws a new number
            // without calling itself directly.
            AddCommand(boost::bind(&TLocationH::mMakeEyes, this), 0.0f, 0.0f);
            return;
        }
        BlinkEyes(*place, eyes, glow);
    }
    // The wait is 3 to 7, as the remainder is 0 to 4. It is queued in the other halls too, so the
    // eyes start up when the player reaches H3.
    AddCommand(boost::bind(&TLocationH::mMakeEyes, this), 0.0f, static_cast<float>(3 + std::rand() % 5));
}

// Works in two steps: a positive delay only queues a call with 0, and a call with 0 launches the
// bat and asks for the next one. BuildScene starts the chain with a delay of 5.
void TLocationH::mMakeBat(float delay)
{
    if (delay > 0.0f) {
        AddCommand(boost::bind(&TLocationH::mMakeBat, this, 0.0f), 0.0f, delay);
        return;
    }
    if (const sSubGame* current = GetCurrentSubGame(); current && current->scene) {
        Image* image = nullptr;
        if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
            image = resources->GetImage("IMAGE_NETOPEREK");
        LaunchBatFlight(*this, "SND_COMMON_NETOPEREK", current->scene->GetClip("_root.Bat"), nullptr, image);
    }
    // The argument is positive, so this inner call just queues and returns; the recursion goes no
    // deeper than one level.
    mMakeBat(10.0f + Rand(10.0f));
}

// --- the end --------------------------------------------------------------------------------

void TLocationH::mFinalAction()
{
    if (mbLeaving || IsDeparting())
        return;
    // Set before anything else, so that further clicks on the gate are ignored and a second call
    // cannot start another departure.
    mbLeaving = true;
    StopAllSounds(false);
    PlayOnce("SND_COMMON_NEXT_LOCATION");
    // The delayed call itself is empty and serves as a timer: its finish callback opens the
    // cutscene once the fade time has passed.
    AddDelayedCall(boost::function<void()>(), GetFadeTime())
        ->AddFinishCallback(boost::bind(&TLocationH::mShowCutsceneOnEnd, this));
}

void TLocationH::mShowCutsceneOnEnd()
{
    // A cutscene already present means the ending is under way, so the story note is not added
    // twice.
    if (GetCutscene())
        return;
    AddStoryNote("CUTSCENE6_TEXT", "H1");
    ShowCutscene("properties\\Cutscenes\\Cutscene6.xml", boost::bind(&TLocationH::mGoNextScene, this), false);
}

void TLocationH::mGoNextScene()
{
    // Last step of the departure, run as the cutscene's callback; afterCutscene tells HandOver
    // that a cutscene came before the change to the next location.
    sHandOver handOver;
    handOver.nextClass = kNextClass;
    handOver.afterCutscene = true;
    HandOver(handOver);
}

// --- what tests look at ---------------------------------------------------------------------

std::string TLocationH::DescribeOwnFields() const
{
    // The flags print as 0 or 1, and some stand together without a space: "search 10" means
    // started but not done. Tests read this text, so wording and order are part of what they
    // depend on.
    std::ostringstream out;
    out << "trap won " << mbTrapWon << ", stalactites left " << miStalactitesLeft << ", done " << mbStalactitesDone
        << ", H1 chest " << mbH1ChestOpened << ", search " << mbGemSearchStarted << mbGemSearchDone
        << ", observation " << mbH3ObservationSeen << ", trace " << mbH3TraceRevealed << ", doors "
        << mbDoorsOpen << "\n";
    out << "statues " << miStatuesPlaced << ", chest results " << miChestResult[0] << " " << miChestResult[1] << " "
        << miChestResult[2] << ", chests open " << mbChestOpen[0] << mbChestOpen[1] << mbChestOpen[2]
        << ", visits pending " << mbVisitPending[0] << mbVisitPending[1] << mbVisitPending[2] << "\n";
    out << "gate " << miGateState << ", keys left " << miKeysLeft << ", holes " << mbKeyPlaced[0] << mbKeyPlaced[1]
        << mbKeyPlaced[2] << ", stairs " << miStairsBuilt << ", reserved " << miReserved[0] << miReserved[1]
        << miReserved[2] << miReserved[3] << "\n";
    // Works for items and scene objects alike, as it needs only GetName; an empty pointer prints
    // as "-".
    const auto name = [](const auto& pointer) -> std::string { return pointer ? pointer->GetName() : "-"; };
    out << "list " << (mGemList ? mGemList->GetName() + " remaining " + std::to_string(mGemList->GetRemaining()) +
                                      (mGemList->IsActive() ? " active" : "") + (mGemList->IsFinished() ? " finished" : "")
                                : std::string("-"))
        << "\n";
    out << "gems";
    for (const auto& gem : mGems)
        out << " " << name(gem);
    out << "\nsmall key " << name(mSmallKey) << "\n";
    out << "hints";
    // Each hint prints as index/count, so an opened chest shows a count of 0 where a closed one
    // still has 99999.
    for (const HintPtr& hint : mHints)
        out << " " << (hint ? std::to_string(hint->GetIndex()) + "/" + std::to_string(hint->GetCount()) : "-");
    out << "\narrows";
    for (const auto* arrow : {&mArrowH2, &mArrowH3, &mUnsetArrow1, &mUnsetArrow2, &mArrowI})
        out << (*arrow ? " kept" : " -");
    out << "\npointers";
    for (const auto& pointer : mPointers)
        out << " " << (pointer ? (pointer->IsEnabled() ? "on" : "off") : "-");
    out << "\nobjects";
    for (const auto* object : {&mGate, &mGateKeys[0], &mGateKeys[1], &mGateKeys[2], &mThickStal, &mCorridor,
                               &mChests[0], &mChests[1], &mChests[2], &mTrace, &mThinStal})
        out << " " << name(*object);
    out << "\n";
    return out.str();
}

// The maker of the application's location factory (declared by game/LocationMakers.cpp).
std::shared_ptr<Widget> MakeLocationH(IGameApp* app)
{
    return std::make_shared<TLocationH>(app);
}

} // namespace Brio
