#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/h/TLocationH.h"

#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/graphics/Color.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"
#include "framework/scene/Transform.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/GameServices.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MenuInterface.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/core/SceneControlHelper.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hints/HintRules.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemsUseAnimations.h"
#include "game/locations/common/ScopedSubGame.h"
#include "game/minigames/common/SceneryEffects.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "game/minigames/melody/OrderGame.h"
#include "game/minigames/pipes/RotateGame.h"
#include "game/minigames/sliders/SlidersMinigame.h"
#include "game/minigames/trap/TrapMiniGame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TLocationH)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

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

const LocationFrame::sItemEntry kItemsTableH1Stones[] = {{"Stone1", "Stone", "Stone1Def"},
                                                         {"Stone2", "Stone", "Stone2Def"}};
const LocationFrame::sItemEntry kItemsTableH2Stones[] = {{"Stone3", "Stone", "Stone3Def"},
                                                         {"Stone4", "Stone", "Stone4Def"}};
const LocationFrame::sItemEntry kGemItemTable[TLocationH::kGems] = {
    {"Ametyst1", "Ametyst", "Ametyst1Def"}, {"Ametyst2", "Ametyst", "Ametyst2Def"},
    {"Ametyst3", "Ametyst", "Ametyst3Def"}, {"Ametyst4", "Ametyst", "Ametyst4Def"},
    {"Emerald1", "Emerald", "Emerald1Def"}, {"Emerald2", "Emerald", "Emerald2Def"},
    {"Emerald3", "Emerald", "Emerald3Def"}, {"Emerald4", "Emerald", "Emerald4Def"},
    {"Opal1", "Opal", "Opal1Def"},          {"Opal2", "Opal", "Opal2Def"},
    {"Opal3", "Opal", "Opal3Def"},          {"Opal4", "Opal", "Opal4Def"},
    {"Rubin1", "Rubin", "Rubin1Def"},       {"Rubin2", "Rubin", "Rubin2Def"},
    {"Rubin3", "Rubin", "Rubin3Def"},       {"Rubin4", "Rubin", "Rubin4Def"},
};
// The two key rows are equal; the second one also makes the key of the H1 chest.
const LocationFrame::sItemEntry kKeyH2 = {"Key", "Key", "KeyDef"};
const LocationFrame::sItemEntry kStatute = {"Statute", "Statute", "StatuteDef"};
const LocationFrame::sItemEntry kSmallKey = {"SmallKey", "SmallKey", "SmallKeyDef"};
const LocationFrame::sItemEntry kKeyH1 = {"Key", "Key", "KeyDef"};
const LocationFrame::sItemEntry kAllGems = {"Gems", "Gems", "AllGemsDef"};

const char* const kGateSound = "SOUND_GATE_MOVE";

bool OfType(const boost::shared_ptr<Item>& item, const char* type)
{
    return item && item->GetType() == type;
}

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
    SavedField(miStalactitesLeft, 4);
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
    miStatuesPlaced = 1;
    miGateState = 0;
    miKeysLeft = 3;
    miStairsBuilt = 0;
    for (int& reserved : miReserved)
        reserved = 0;
}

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
    mTrap.reset();
    mMelody.reset();
    for (auto& game : mChestGames)
        game.reset();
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
    if (held->GetType() == "Stone")
        held->SetName("Stone");
    if (GetCurrentSubGame() != &mSubGameH3)
        return;
    const boost::shared_ptr<Item> item = held;
    if (mGemList && mGemList->CollectItem(held)) {
        // The list pulses the animation factor; the other one shrinks the gem on its way.
        item->SetBaseScale(0.35f);
        return;
    }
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
    LoadSubScene(mSubGameH2, {}, "properties\\SceneH2.xml");
    LoadSubScene(mSubGameH3, {}, "properties\\SceneH3.xml");

    if (mGemList) {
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
    if (mGemList)
        mSubGameH3.scene->ReplaceClipContent("_root.List", mGemList, "List", true);

    ResetPuzzleState();
    if (mGemList)
        mGemList->SetOnFinished(boost::bind(&TLocationH::mOnHiddenCompleted, this));
    SetCurrentSubGame(&mSubGameH1);

    BuildH1();
    BuildH2();
    mMakeEyes();
    BuildH3();
    for (bool& pending : mbVisitPending)
        pending = true;

    SceneReady(nullptr);
    SwitchToSubScene(mSubGameH1);
    AddHintRules();
    LoadCryticMoments("properties/CryticMoments/H.xml");
    mMakeBat(5.0f);
    SetLevelParams(2, 1);
    FinishBuild("H1");
}

void TLocationH::BuildH1()
{

    mThinStal = MakeObjectFrom("ThinStal", "ThinStalDef", Click(&TLocationH::mStalactitesClick),
                     Use(&TLocationH::mStalactitesTest));
    mThickStal = MakeObjectFrom("ThickStal", "ThickStalDef", Click(&TLocationH::mGoToH2),
                                Use(&TLocationH::mThickStalactitesTest));
    MakeObjectFrom("Chest", "ChestDef", Click(&TLocationH::mH1ChestClick), Use(&TLocationH::mChestH1Test));
    MakeObjectFrom("Relief", "ReliefDef", Click(&TLocationH::mH1Observation1), Use(&TLocationH::mRelicsTestFunc));
    mCorridor = MakeObjectFrom("Corridor", "CorridorDef", Click(&TLocationH::mCheesTrigger), {});
    MakeObjectFrom("Pedestal1", "PedestalDef1", {}, Use(&TLocationH::mPedestalTst1));
    MakeObjectFrom("Pedestal2", "PedestalDef2", {}, Use(&TLocationH::mPedestalTst2));
    MakeObjectFrom("Pedestal3", "PedestalDef3", {}, {});
    MakeObjectFrom("Pedestal4", "PedestalDef4", {}, Use(&TLocationH::mPedestalTst4));
    mPointers[3] = AddMinigamePointer("M1", mCorridor, false);
    mArrowH2 = AddChangeLocationPtr("ArrowH2", "Arrow", "SND_COMMON_LOCATION_PTR", mThickStal, false);
    ShowImage(mSubGameH1, "_root.Pedestal3Img", true);

    MakeMachete();
    if (const boost::shared_ptr<Item> key = MakeItem(kKeyH1)) {
        AddObjectAt(key, 0.0f, 0.0f, true);
        key->SetUseHitMask(false);
    }
    for (const sItemEntry& entry : kItemsTableH1Stones)
        AddItem(entry);
}

void TLocationH::BuildH2()
{
    SwitchToSubScene(mSubGameH2);
    mChests[0] = MakeObjectFrom("Chest1", "ChestDef1", boost::bind(&TLocationH::mChest1Minigame, this, _1),
                      boost::bind(&TLocationH::mH2ChestsTest1, this, _1, _2));
    mChests[1] = MakeObjectFrom("Chest2", "ChestDef2", boost::bind(&TLocationH::mChest2Minigame, this, _1),
                      boost::bind(&TLocationH::mH2ChestsTest2, this, _1, _2));
    mChests[2] = MakeObjectFrom("Chest3", "ChestDef3", boost::bind(&TLocationH::mChest3Minigame, this, _1),
                      boost::bind(&TLocationH::mH2ChestsTest3, this, _1, _2));
    MakeObjectFrom("Stairs", "StairsDef", {}, boost::bind(&TLocationH::mStairsTest, this, _1, _2));
    const auto entrance = MakeObjectFrom("Entrance", "EntranceDef", boost::bind(&TLocationH::mGoToH1, this, _1), {});
    AddChangeLocationPtr("ArrowH1", "Arrow", "", entrance, true);
    for (int i = 0; i < 3; ++i)
        mPointers[i] = AddMinigamePointer(Numbered("M%d", i + 1), mChests[i], false);
    if (const boost::shared_ptr<Item> key = MakeItem(kKeyH2)) {
        AddObjectAt(key, 0.0f, 0.0f, true);
        key->SetUseHitMask(false);
    }
    for (const sItemEntry& entry : kItemsTableH2Stones)
        AddItem(entry);
}

void TLocationH::BuildH3()
{
    SwitchToSubScene(mSubGameH3);
    const ActiveObject::ClickHandler gateClick = boost::bind(&TLocationH::mGateClick, this, _1);
    mGate = MakeObjectFrom("GateAct", "GateDef", gateClick, boost::bind(&TLocationH::mGateTest, this, _1, _2));
    mGateKeys[0] = MakeObjectFrom("GateKeyAct1", "GateKeyDef", gateClick,
                                  boost::bind(&TLocationH::mGateKeyTest1, this, _1, _2));
    mGateKeys[1] = MakeObjectFrom("GateKeyAct2", "GateKeyDef", gateClick,
                                  boost::bind(&TLocationH::mGateKeyTest2, this, _1, _2));
    mGateKeys[2] = MakeObjectFrom("GateKeyAct3", "GateKeyDef", gateClick,
                                  boost::bind(&TLocationH::mGateKeyTest3, this, _1, _2));
    const auto entrance = MakeObjectFrom("Entrance", "EntranceDef", boost::bind(&TLocationH::mGoToH1, this, _1), {});
    MakeObjectFrom("Painting1", "Painting1Def", boost::bind(&TLocationH::mH3Observation2, this, _1), {});
    MakeObjectFrom("Painting2", "Painting2Def", boost::bind(&TLocationH::mH3Observation2, this, _1), {});
    mTrace = MakeObjectFrom("H3Trace", "H3TraceDef", boost::bind(&TLocationH::mH3Trace, this, _1), {});
    AddChangeLocationPtr("ArrowH1", "Arrow", "", entrance, true);
    mArrowI = AddChangeLocationPtr("ArrowI", "ArrowL", "SND_COMMON_MACRO_PTR", mGate, false);
    if (mGate && mGate->GetButton())
        mGate->GetButton()->SetOverCursor(kGateCursor);
    for (const auto& hole : mGateKeys)
        if (hole)
            hole->mSetActive(false);

    for (int i = 0; i < kGems; ++i) {
        const sItemEntry& entry = kGemItemTable[i];
        mGems[i] = MakeItem(entry);
        if (!mGems[i])
            continue;
        mGems[i]->SetPickable(false);
        mGems[i]->SetHintText("H3_GEM_HINT");
        mGems[i]->SetTint(Color(255, 255, 255, 128));
        AddObjectAt(mGems[i], 0.0f, 0.0f, true);
    }
    mSmallKey = MakeItem(kSmallKey);
    if (mSmallKey)
        AddObjectAt(mSmallKey, 0.0f, 0.0f, true);
}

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
    for (int action : {70, 80, 90, 100})
        AddUseHint(action, h2, "Stone", "Stairs", 1, nullptr);
    AddPickHint(110, h2, "Key", 1, nullptr);
    mHints[1] = AddClickHint(120, h2, "Chest1", 99999, nullptr);
    mHints[2] = AddClickHint(130, h2, "Chest2", 99999, nullptr);
    mHints[3] = AddClickHint(140, h2, "Chest3", 99999, MakeAnd(MakeAnd(MakeAnd(req(70), 80), 90), 100));
    AddUseHint(150, h1, "Statute", "Pedestal1", 1, nullptr);
    AddUseHint(160, h1, "Statute", "Pedestal2", 1, nullptr);
    AddUseHint(170, h1, "Statute", "Pedestal4", 1, nullptr);
    AddClickHint(180, h1, "Corridor", 1, MakeAnd(MakeAnd(req(150), 160), 170));
    AddClickHint(210, h3, "GateAct", 1, nullptr);
    // "Emerald1" and "Emerald2" share their action.
    static const int kGemActions[kGems] = {220, 230, 240, 250, 260, 260, 270, 280,
                                           290, 300, 310, 320, 330, 340, 350, 360};
    for (int i = 0; i < kGems; ++i)
        AddPickHint(kGemActions[i], h3, kGemItemTable[i].name, 1, req(210));
    AddPickHint(190, h3, "SmallKey", 1, nullptr);
    AddUseHint(200, h1, "SmallKey", "Chest", 1, nullptr);
    AddUseHint(370, h3, "Gems", "GateAct", 1, nullptr);
    AddUseHint(410, h3, "Key", "GateKeyAct1", 1, MakeHintNeg(req(380)));
    AddUseHint(420, h3, "Key", "GateKeyAct2", 1, MakeHintNeg(req(390)));
    AddUseHint(430, h3, "Key", "GateKeyAct3", 1, MakeHintNeg(req(400)));
    AddUseHint(380, h3, "Key", "GateAct", 1, MakeHintNeg(req(410)));
    AddUseHint(390, h3, "Key", "GateAct", 1, MakeHintNeg(req(420)));
    AddUseHint(400, h3, "Key", "GateAct", 1, MakeHintNeg(req(430)));
    HintConditionPtr allIn = req(370);
    allIn = MakeAndConditions(allIn, MakeOr(req(380), 410));
    allIn = MakeAndConditions(allIn, MakeOr(req(390), 420));
    allIn = MakeAndConditions(allIn, MakeOr(req(400), 430));
    AddClickHint(440, h3, "GateAct", 99, allIn);
    AddLocationHint(h1, "ThickStal", h2, nullptr);
    AddLocationHint(h1, "Corridor", h3, nullptr);
    AddLocationHint(h2, "Entrance", nullptr, nullptr);
    AddLocationHint(h3, "Entrance", nullptr, nullptr);
}

// --- helpers --------------------------------------------------------------------------------

void TLocationH::ShowImage(const sSubGame& subGame, const std::string& path, bool shown)
{
    if (subGame.scene && subGame.scene->GetClip(path))
        mEnableImageB(path, subGame.scene, shown);
}

boost::shared_ptr<ActiveObject> TLocationH::FindObject(const sSubGame& subGame, const std::string& name) const
{
    for (const boost::shared_ptr<BaseObject>& object : subGame.objects)
        if (auto active = boost::dynamic_pointer_cast<ActiveObject>(object); active && active->GetName() == name)
            return active;
    return nullptr;
}

void TLocationH::SwitchHudToList()
{
    if (!mGemList)
        return;
    mGemList->mSetActive(false);
    if (GetHud())
        GetHud()->ChangePanelMode(1, boost::bind(&HiddenObjectsList::mSetActive, mGemList, true));
    else
        mGemList->mSetActive(true);
}

// --- the sub-scenes -------------------------------------------------------------------------

void TLocationH::SwitchToSubScene(sSubGame& target)
{
    sSubGame* const current = GetCurrentSubGame();
    if (&target == current)
        return;
    const bool searching = mbGemSearchStarted && !mbGemSearchDone;
    if (current == &mSubGameH3 && searching)
        SwitchHudToInventory();
    GoToSubGame(&target);

    NotebookInfo* notebook = nullptr;
    if (IGameApp* app = GetGameApp())
        notebook = app->GetNotebookInfo();
    static const char* const kPlaces[] = {"H1", "H2", "H3"};
    for (int i = 0; i < 3; ++i) {
        if (GetCurrentSubGame() != &SubGame(i) || !mbVisitPending[i])
            continue;
        if (notebook != nullptr)
            notebook->SetLocationDiscovered(kPlaces[i]);
        mbVisitPending[i] = false;
        if (i == 1)
            for (int chest = 0; chest < 2; ++chest)
                if (mPointers[chest])
                    mPointers[chest]->mMinigamePointerEnable(true);
    }

    if (GetCurrentSubGame() == &mSubGameH3 && searching) {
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
    if (miStalactitesLeft == 0)
        SwitchToSubScene(mSubGameH2);
}

void TLocationH::mGoToH3(ActiveObject& /*object*/) {}

// --- H1: the stalactites --------------------------------------------------------------------

eUseResult TLocationH::mStalactitesTest(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (!Named(item, "Machete") || miStalactitesLeft != 4)
        return USE_NOT_HANDLED;
    miStalactitesLeft = 3;
    PlayOnce("SND_MH_MACHETTE_STALS");
    ShowSceneText("StalHit");
    object.SetHintText(std::string());
    object.SetUseHandler(ActiveObject::UseHandler());
    object.mSetActive(false);

    const boost::shared_ptr<Scene>& scene = mSubGameH1.scene;
    const auto waver = boost::make_shared<TWaver>();
    waver->fWaveSpeedX = scene ? scene->GetVarFloatIn("StalWaveXSpeed", 1.0f, -1000.0f, 1000.0f) : 1.0f;
    waver->fWaveScaleX = scene ? scene->GetVarFloatIn("StalWaveXScale", 1.0f, -1000.0f, 1000.0f) : 1.0f;
    mSetStalWaver(waver);
    AddCommand(boost::bind(&TLocationH::mSetStalWaver, this, boost::shared_ptr<TWaver>()), 0.0f, 1.0f);

    const float water = scene ? scene->GetVarFloatIn("WaterLevel", 400.0f, -4096.0f, 4096.0f) : 400.0f;
    for (int n = 1; n <= 4 && scene; ++n) {
        const std::string path = Numbered("_root.Fragment%d", n);
        const ClipPtr fragment = scene->GetClip(path);
        if (!fragment)
            continue;
        const float start = 0.2f + 0.15f * static_cast<float>(std::rand() % 3);
        const float speed = 200.0f + 10.0f * static_cast<float>(std::rand() % 4);
        const float y = fragment->GetAbsolutePosition().y;
        const float splash = std::fabs(y - water) / speed + start;
        // The splash and the fragment's stop are not kept by a save: a loaded H shows the
        // fragments where they lay.
        AddDelayedCall([this, path] { SpawnParticlesAtObject("PARTICLE_MARCO_H_WATER_SPARKLE", path, true); }, splash)
            ->SetPersistent(false);
        PlaySoundNamedLater(splash, "SND_ORDER_COUNTER", 0, 1.0, false, 0.0f, false);
        if (const boost::shared_ptr<TTransform> transform = scene->GetTransform(path))
            MoveTo(transform, 0.0f, speed, 0.6f, start, true);
        AddDelayedCall([fragment] { fragment->SetTransModifier(boost::shared_ptr<TTransModifer>()); }, start)
            ->SetPersistent(false);
    }

    float x = 0.0f;
    float y = 0.0f;
    if (GetClipPosition("_root.HighlightPos", x, y))
        HighlightPoint(x, y, 2.0f, 160, 192, 0.5f);
    AddCommand(boost::bind(&TLocationH::mLaunchOrderMinigame, this), 0.0f, 3.0f);
    return USE_CORRECT;
}

void TLocationH::mSetStalWaver(boost::shared_ptr<TWaver> waver)
{
    const boost::shared_ptr<Scene>& scene = mSubGameH1.scene;
    if (!scene)
        return;
    std::vector<std::string> paths = {"_root.Stalback"};
    for (int n = 1; n <= 3; ++n)
        paths.push_back(Numbered("_root.Stal%d", n));
    for (int n = 1; n <= 4; ++n)
        paths.push_back(Numbered("_root.Fragment%d", n));
    for (const std::string& path : paths)
        if (const ClipPtr clip = scene->GetClip(path))
            clip->SetTransModifier(waver);
}

void TLocationH::mStalactitesClick(ActiveObject& /*object*/)
{
    if (miStalactitesLeft >= 1 && miStalactitesLeft <= 3)
        mLaunchOrderMinigame();
}

void TLocationH::mStalProgressFun(int stalactite)
{
    // Each counter stalactite counts once: the melody reports 3, 2, 1; a report of one already
    // down, or of none, changes nothing.
    if (stalactite < 1 || stalactite > 3 || stalactite > miStalactitesLeft)
        return;
    ShowImage(mSubGameH1, Numbered("_root.Stal%d", stalactite), false);
    miStalactitesLeft = stalactite - 1;
    if (miStalactitesLeft < 1)
        FinishStalactites();
}

void TLocationH::FinishStalactites()
{
    if (mThickStal) {
        mThickStal->SetHintText(std::string());
        mThickStal->SetTooltipText("H1_GO_TO_H2");
    }
    miStalactitesLeft = 0;
    mbStalactitesDone = true;
    if (mHints[0])
        mHints[0]->SetCount(0);
    ShowImage(mSubGameH1, "_root.StarsOnStalactites", false);
    if (mArrowH2)
        mArrowH2->SetEnabled(true);
    if (mThinStal)
        mThinStal->SetHintText(SceneText("PlayStalsHint2", &mSubGameH1));
}

eUseResult TLocationH::mThickStalactitesTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (Named(item, "Machete")) {
        ShowSceneText("ThickStalWarning1");
        return USE_WRONG;
    }
    if (OfType(item, "Stone")) {
        ShowSceneText("ThickStalWarning2");
        return USE_WRONG;
    }
    return USE_NOT_HANDLED;
}

// --- H1: the chest, the relief --------------------------------------------------------------

void TLocationH::mH1ChestClick(ActiveObject& /*object*/)
{
    if (!mbH1ChestOpened)
        PlayOnce("SND_COMMON_CHEST_TRY");
}

eUseResult TLocationH::mChestH1Test(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (Named(item, "Machete")) {
        ShowSceneText(mbH1ChestOpened ? "ChestOpeWarning" : "ChestCloWarning", &mSubGameH1);
        return USE_WRONG;
    }
    if (Named(item, "SmallKey")) {
        object.SetHintText(SceneText("EmptyChest", &mSubGameH2));
        mbH1ChestOpened = true;
        ShowImage(mSubGameH1, "_root.ChestOpened", true);
        item.reset();
        mSmallKey.reset();
        const BrioVector2 at = GetWorldPosition(object);
        PlayOnce("SND_COMMON_CHEST_OPEN_01");
        // Taken at once: the hand that held the small key takes the key out.
        AddDelayedCall(
            [this, at] {
                CreateItemAt(kKeyH1.name, kKeyH1.type, kKeyH1.element, std::trunc(at.x), std::trunc(at.y));
            },
            0.0f)
            ->SetPersistent(false);
        return USE_CORRECT;
    }
    if (Named(item, "Key")) {
        PlayOnce("SND_COMMON_WRONG_KEY");
        ShowSceneText(mbH1ChestOpened ? "WrongKey2" : "WrongKey", &mSubGameH1);
        return USE_WRONG;
    }
    return USE_NOT_HANDLED;
}

void TLocationH::mH1Observation1(ActiveObject& object)
{
    object.SetClickHandler(ActiveObject::ClickHandler());
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "H1", "H_Observation1", "H_NOTE_OBS_1", SceneText("Observation1"), kMessageFade);
}

eUseResult TLocationH::mRelicsTestFunc(ActiveObject& /*object*/, boost::shared_ptr<Item>& /*item*/)
{
    return USE_NOT_HANDLED;
}

eUseResult TLocationH::mReliefTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (Named(item, "Machete") || OfType(item, "Stone")) {
        ShowSceneText("ReliefWarning1", &mSubGameH1);
        return USE_WRONG;
    }
    return USE_NOT_HANDLED;
}

// --- H1: the statues and the doors ----------------------------------------------------------

eUseResult TLocationH::mPedestalTst1(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return PlaceStatue(object, item, 1);
}

eUseResult TLocationH::mPedestalTst2(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return PlaceStatue(object, item, 2);
}

eUseResult TLocationH::mPedestalTst3(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return PlaceStatue(object, item, 3);
}

eUseResult TLocationH::mPedestalTst4(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return PlaceStatue(object, item, 4);
}

eUseResult TLocationH::PlaceStatue(ActiveObject& pedestal, boost::shared_ptr<Item>& item, int pedestalNumber)
{
    if (!OfType(item, "Statute")) {
        if (OfType(item, "Stone")) {
            ShowSceneText("PedestalWarning1", &mSubGameH1);
            return USE_WRONG;
        }
        if (OfType(item, "Machete")) {
            ShowSceneText("PedestalWarning2", &mSubGameH1);
            return USE_WRONG;
        }
        return USE_NOT_HANDLED;
    }
    pedestal.SetUseHandler(ActiveObject::UseHandler());
    ShowImage(mSubGameH1, Numbered("_root.Pedestal%dImg", pedestalNumber), true);
    ++miStatuesPlaced;
    if (miStatuesPlaced > 3)
        OpenDoors();
    item.reset();
    PlayOnce("SND_MH_FIGURE_INSERT");
    pedestal.SetHintText(SceneText("PedestalOk", &mSubGameH1));
    return USE_CORRECT;
}

void TLocationH::OpenDoors()
{
    if (mbDoorsOpen)
        return;
    ShowMajorHint(mCryticMoments);
    if (mSubGameH1.scene && mSubGameH1.scene->GetTransform("_root.Doors")) {
        MoveClip("_root.Doors", 0.0f, -65.0f, 3.0f, 0.0f, &mSubGameH1);
        PlaySoundNamed(kGateSound, 0, 1.0, true, 3.0f, false);
    }
    if (mPointers[3])
        mPointers[3]->mMinigamePointerEnable(true);
    mbDoorsOpen = true;
}

// --- H2: the chests, the statues and the stairs ---------------------------------------------

eUseResult TLocationH::mH2ChestsTest1(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return TestH2Chest(object, item, 0);
}

eUseResult TLocationH::mH2ChestsTest2(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return TestH2Chest(object, item, 1);
}

eUseResult TLocationH::mH2ChestsTest3(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return TestH2Chest(object, item, 2);
}

eUseResult TLocationH::TestH2Chest(ActiveObject& chest, boost::shared_ptr<Item>& item, int index)
{
    if (mbChestOpen[index])
        return USE_NOT_HANDLED;
    if (Named(item, "Machete")) {
        ShowSceneText("ChestsWarning1", &mSubGameH2);
        return USE_WRONG;
    }
    if (Named(item, "Key")) {
        if (index == 2 && miStairsBuilt != 4)
            ShowMessageAutoTime(chest.GetHintText(), kMessageFade);
        else
            PlayOnce("SND_COMMON_WRONG_KEY");
        return USE_WRONG;
    }
    return USE_NOT_HANDLED;
}

void TLocationH::OpenChest(int index, ActiveObject* chest)
{
    if (index < 0 || index > 2 || mbChestOpen[index])
        return;
    mbChestOpen[index] = true;
    if (mHints[index + 1])
        mHints[index + 1]->SetCount(0);
    if (mPointers[index])
        mPointers[index]->mMinigamePointerEnable(false);
    if (chest != nullptr) {
        chest->SetClickHandler(ActiveObject::ClickHandler());
        chest->SetHintText(SceneText("EmptyChest", &mSubGameH2));
    }
    float x = 0.0f;
    float y = 0.0f;
    GetClipPosition(Numbered("_root.Chest%d", index + 1), x, y);
    if (mSubGameH2.scene)
        mEnableImageB(Numbered("_root.Chest%dImg", index + 1), mSubGameH2.scene, true);
    AddCommand(boost::bind(&TLocationH::mH2SpawnFigure, this, x, y), 0.0f, 2.2f);
}

void TLocationH::mH2SpawnFigure(float x, float y)
{
    PlayOnce("SND_MH_CHEST_OPEN");
    ShowSceneText("GotStatute", &mSubGameH2);
    const bool active = IsInventoryActive();
    SetInventoryActive(true);
    // The statue is H2's: H2 is current for the creation only, wherever the player went meanwhile.
    {
        const ScopedSubGame inH2(*this, mSubGameH2);
        CreateItemAt(kStatute.name, kStatute.type, kStatute.element, std::trunc(x), std::trunc(y));
    }
    SetInventoryActive(active);
}

eUseResult TLocationH::mStairsTest(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (miStairsBuilt >= 4 || !OfType(item, "Stone"))
        return USE_NOT_HANDLED;
    ++miStairsBuilt;
    ShowImage(mSubGameH2, Numbered("_root.Stairs%d", miStairsBuilt), true);
    item.reset();
    PlayOnce("SND_MH_ROCK_STAIRS");
    if (miStairsBuilt == 4) {
        object.SetHintText(std::string());
        ShowSceneText("StairsFinished", &mSubGameH2);
        if (mPointers[2])
            mPointers[2]->mMinigamePointerEnable(true);
        if (mChests[2])
            mChests[2]->SetHintText(std::string());
    }
    return USE_CORRECT;
}

// --- H3: the observation and the trace ------------------------------------------------------

void TLocationH::mH3Observation2(ActiveObject& object)
{
    object.SetClickHandler(ActiveObject::ClickHandler());
    if (mbH3ObservationSeen)
        return;
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "H3", "H_Observation2", "H_NOTE_OBS_2", SceneText("Observation2"), kMessageFade);
    mbH3ObservationSeen = true;
}

void TLocationH::mH3Trace(ActiveObject& object)
{
    RevealH3Trace(object, false);
}

void TLocationH::RevealH3Trace(ActiveObject& trace, bool final)
{
    if (mbH3TraceRevealed)
        return;
    trace.SetClickHandler(ActiveObject::ClickHandler());
    mbH3TraceRevealed = true;
    const BrioVector2 at = GetWorldPosition(trace);
    RevealTrace(at.x, at.y, "H3", "H_SignHint0", "H_NOTE_TRACE_1", SceneText("Trace1Hint"), kMessageFade, final);
}

// --- H3: the gate, the gems and the keys ----------------------------------------------------

eUseResult TLocationH::mGateTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (Named(item, "Gems") && miGateState == 0) {
        item.reset();
        if (mGate)
            mGate->SetHintText(SceneText("NeedKeys", &mSubGameH3));
        PlaceGemsOnGate();
        PlayOnce("SND_MH_JEWEL_INSERT");
        return USE_CORRECT;
    }
    if (OfType(item, "SmallKey")) {
        ShowSceneText("H3DefaultWarning", &mSubGameH3);
        return USE_WRONG;
    }
    if (OfType(item, "Key")) {
        if (miGateState == 0) {
            ShowSceneText("UselessKey", &mSubGameH3);
            return USE_WRONG;
        }
        if (miGateState == 1) {
            for (int hole = 0; hole < 3; ++hole)
                if (!mbKeyPlaced[hole])
                    return PlaceKeyInHole(item, hole);
        }
        return USE_WRONG;
    }
    if (OfType(item, "Machete") && miGateState != 2) {
        ShowSceneText("GateWarning1", &mSubGameH3);
        return USE_WRONG;
    }
    return USE_NOT_HANDLED;
}

void TLocationH::PlaceGemsOnGate()
{
    if (miGateState != 0)
        return;
    mEnableImageA("_root.Gate", false);
    AddCommand(boost::bind(&GamesBase::RunStartFader, static_cast<GamesBase*>(this), std::string("_root.Masks"), 0.0f,
                           false),
               0.0f, 0.5f);
    miGateState = 1;
    miKeysLeft = 3;
    ShowSceneText("KeysGate", &mSubGameH3);
    float x = 0.0f;
    float y = 0.0f;
    if (GetClipPosition("_root.MasksParticles", x, y)) {
        const std::string particle = SceneText("MaskParticle", &mSubGameH3);
        SpawnParticles(particle, x + 15.0f, y + 30.0f, true);
        SpawnParticles(particle, x + 60.0f, y + 30.0f, true);
        SpawnParticles(particle, x + 38.0f, y + 105.0f, true);
    }
    for (const auto& hole : mGateKeys)
        if (hole)
            hole->mSetActive(true);
}

eUseResult TLocationH::mGateKeyTest1(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return PlaceKeyInHole(item, 0);
}

eUseResult TLocationH::mGateKeyTest2(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return PlaceKeyInHole(item, 1);
}

eUseResult TLocationH::mGateKeyTest3(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return PlaceKeyInHole(item, 2);
}

eUseResult TLocationH::PlaceKeyInHole(boost::shared_ptr<Item>& item, int hole)
{
    if (!OfType(item, "Key"))
        return USE_NOT_HANDLED;
    PlayOnce("SND_MH_KEY_ON_PLACE");
    item.reset();
    --miKeysLeft;
    if (miKeysLeft < 1) {
        if (mGate)
            mGate->SetHintText(std::string());
        ShowSceneText("GateUnlocked", &mSubGameH3);
        miGateState = 2;
        const sSubGame* current = GetCurrentSubGame();
        if (current && current->scene && current->scene->GetTransform("_root.GateGems")) {
            MoveClip("_root.GateGems", 0.0f, -35.0f, 5.0f);
            PlaySoundNamed(kGateSound, 0, 1.0, true, 5.0f, false);
        }
        if (mArrowI)
            mArrowI->SetEnabled(true);
    }
    ShowImage(mSubGameH3, Numbered("_root.GateGems.Hole%d", hole + 1), true);
    mbKeyPlaced[hole] = true;
    if (mGateKeys[hole])
        mGateKeys[hole]->mSetActive(false);
    return USE_CORRECT;
}

void TLocationH::mGateClick(ActiveObject& /*object*/)
{
    if (mbLeaving)
        return;
    if (!mbGemSearchStarted) {
        for (auto& gem : mGems) {
            if (gem) {
                gem->SetPickable(true);
                gem->SetHintText(std::string());
                gem->SetTint(Color(255, 255, 255, 255));
            }
            gem.reset();
        }
        ReturnHeldItem();
        mbGemSearchStarted = true;
        if (mSmallKey && mSmallKey->GetState() == Item::kInScene)
            mSmallKey->SetPickable(false);
        if (mGate && mGate->GetButton())
            mGate->GetButton()->SetOverCursor(0);
        if (mGemList)
            mGemList->Activate();
        SetInventoryActive(false);
        SwitchHudToList();
    }
    if (miKeysLeft > 0)
        return;
    if (mbH3TraceRevealed) {
        mFinalAction();
    } else if (mTrace) {
        RevealH3Trace(*mTrace, true);
        mOnMessageClosed = boost::bind(&TLocationH::mFinalAction, this);
    } else {
        mFinalAction();
    }
}

void TLocationH::mOnHiddenCompleted()
{
    mbGemSearchDone = true;
    ShowSceneText("AllGems", &mSubGameH3);
    if (GetHud())
        GetHud()->ChangePanelMode(kInventoryPanel, boost::bind(&TLocationH::mSpawnItemsAfterHO, this));
    else
        mSpawnItemsAfterHO();
    if (mSmallKey)
        mSmallKey->SetPickable(true);
}

void TLocationH::mSpawnItemsAfterHO()
{
    SetInventoryActive(true);
    // H3 made current for the creation only.
    const ScopedSubGame inH3(*this, mSubGameH3);
    CreateItemAt(kAllGems.name, kAllGems.type, kAllGems.element, 512.0f, 384.0f);
}

// --- ambience -------------------------------------------------------------------------------

void TLocationH::mMakeEyes()
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    Image* eyes = resources ? resources->GetImage("IMAGE_CAVES_3_EYES") : nullptr;
    Image* glow = resources ? resources->GetImage("IMAGE_CAVES_3_EYES_2") : nullptr;
    if (eyes == nullptr || glow == nullptr)
        return;
    const sSubGame* current = GetCurrentSubGame();
    if (current == &mSubGameH3 && current->scene) {
        const int n = 1 + std::rand() % 3;
        const ClipPtr place = current->scene->GetClip(Numbered("_root.Eyes%d", n));
        if (!place) {
            AddCommand(boost::bind(&TLocationH::mMakeEyes, this), 0.0f, 0.0f);
            return;
        }
        BlinkEyes(*place, eyes, glow);
    }
    AddCommand(boost::bind(&TLocationH::mMakeEyes, this), 0.0f, static_cast<float>(3 + std::rand() % 5));
}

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
    mMakeBat(10.0f + Rand(10.0f));
}

// --- the minigames --------------------------------------------------------------------------

void TLocationH::mLaunchOrderMinigame()
{
    CancelDrag();
    IGameApp* const app = GetGameApp();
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
            if (result.Won())
                mCheesWin();
            mHReturnFromMinigame();
        },
        boost::function<void()>());
    object.SetHintText(std::string());
}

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
        const ScopedSubGame inH1(*this, mSubGameH1);
        mArrowH3 = AddChangeLocationPtr("ArrowH3", "Arrow", "SND_COMMON_LOCATION_PTR", mCorridor, false);
    }
    if (mArrowH3)
        mArrowH3->SetEnabled(true);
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
    if (miStairsBuilt == 4)
        LaunchChestMinigame(2);
}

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
            if (result.kind != sMinigameResult::LEFT)
                mChestCallback3(result.value, result.Won());
        };
    }
    LaunchMinigame(mChestGames[index], make, onResult, boost::bind(&TLocationH::mHReturnFromMinigame, this),
                   {kGateSound});
}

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

// --- the end --------------------------------------------------------------------------------

void TLocationH::mFinalAction()
{
    if (mbLeaving || IsDeparting())
        return;
    mbLeaving = true;
    StopAllSounds(false);
    PlayOnce("SND_COMMON_NEXT_LOCATION");
    AddDelayedCall(boost::function<void()>(), GetFadeTime())
        ->AddFinishCallback(boost::bind(&TLocationH::mShowCutsceneOnEnd, this));
}

void TLocationH::mShowCutsceneOnEnd()
{
    if (GetCutscene())
        return;
    AddStoryNote("CUTSCENE6_TEXT", "H1");
    ShowCutscene("properties\\Cutscenes\\Cutscene6.xml", boost::bind(&TLocationH::mGoNextScene, this), false);
}

void TLocationH::mGoNextScene()
{
    sHandOver handOver;
    handOver.nextClass = kNextClass;
    handOver.afterCutscene = true;
    HandOver(handOver);
}

// --- what tests look at ---------------------------------------------------------------------

std::string TLocationH::DescribeOwnFields() const
{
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
