#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/e/TLocationE.h"

#include "framework/core/BrioAppBase.h"
#include "framework/core/LookupObserver.h"
#include "framework/core/ProgramState.h"
#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/graphics/Color.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Transform.h"
#include "framework/widgets/WidgetManager.h"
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
#include "game/items/ItemCondition.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemsUseAnimations.h"
#include "game/locations/common/ScopedSubGame.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"
#include "game/minigames/sliders/SlidersMinigame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/vector.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TLocationE)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

namespace {

const nsFunctionInfo::FunctionInfoTable gLocationEFunctions(TLocationE::kClassName, {
    {"mGotoE1", &TLocationE::mGotoE1},
    {"mGotoE2", &TLocationE::mGotoE2},
    {"mGotoE3", &TLocationE::mGotoE3},
    {"mGotoE4", &TLocationE::mGotoE4},
    {"mGotoE5", &TLocationE::mGotoE5},
    {"mE1StonesClick", &TLocationE::mE1StonesClick},
    {"mE1ButtonClick", &TLocationE::mE1ButtonClick},
    {"mE1EndGateClick", &TLocationE::mE1EndGateClick},
    {"mE1FootprintsClick", &TLocationE::mE1FootprintsClick},
    {"mE1ClickGate1", &TLocationE::mE1ClickGate1},
    {"mE1ClickGate3", &TLocationE::mE1ClickGate3},
    {"mE1WinSliders", &TLocationE::mE1WinSliders},
    {"mE1TableUse", &TLocationE::mE1TableUse},
    {"mE1ButtonUse", &TLocationE::mE1ButtonUse},
    {"mE1StonesUse", &TLocationE::mE1StonesUse},
    {"mE1TreeUse", &TLocationE::mE1TreeUse},
    {"mE1LianasUse", &TLocationE::mE1LianasUse},
    {"mE1GatesTest", &TLocationE::mE1GatesTest},
    {"mE1BranchUse", &TLocationE::mE1BranchUse},
    {"mE1RootUse", &TLocationE::mE1RootUse},
    {"mE1ButSlotFun", &TLocationE::mE1ButSlotFun},
    {"mE1DepressButton", &TLocationE::mE1DepressButton},
    {"mE1FadeTableSigns", &TLocationE::mE1FadeTableSigns},
    {"mSetButtonPressed", &TLocationE::mSetButtonPressed},
    {"mE1FadeWallSigns", &TLocationE::mE1FadeWallSigns},
    {"mE1AxeFinal", &TLocationE::mE1AxeFinal},
    {"mE2RockHit", &TLocationE::mE2RockHit},
    {"mE2RockHitLast", &TLocationE::mE2RockHitLast},
    {"mE2RimClick", &TLocationE::mE2RimClick},
    {"mE3CabinetClick", &TLocationE::mE3CabinetClick},
    {"mE2RootUse", &TLocationE::mE2RootUse},
    {"mE2StreamUse", &TLocationE::mE2StreamUse},
    {"mE2Balance1Use", &TLocationE::mE2Balance1Use},
    {"mE2TreeUse", &TLocationE::mE2TreeUse},
    {"mE3CabinetUse", &TLocationE::mE3CabinetUse},
    {"mE3Statute1Use", &TLocationE::mE3Statute1Use},
    {"mE3Statute2Use", &TLocationE::mE3Statute2Use},
    {"mE3PedestalUse", &TLocationE::mE3PedestalUse},
    {"mE3EnableFigure", &TLocationE::mE3EnableFigure},
    {"mE4Shelf1Use", &TLocationE::mE4Shelf1Use},
    {"mE4Shelf2Use", &TLocationE::mE4Shelf2Use},
    {"mE4OpenPostument", &TLocationE::mE4OpenPostument},
    {"mE5Win", &TLocationE::mE5Win},
    {"mE4SpawnAxe", &TLocationE::mE4SpawnAxe},
    {"ShowCutscene4", &TLocationE::ShowCutscene4},
});

const LocationFrame::sItemEntry kE1Items[] = {{"Statute", "Statute", "StatuteDef"}, {"Scale", "Scale", "ScaleDef"}};
const LocationFrame::sItemEntry kRock = {"Rock", "Rock", "RockDef"};
const LocationFrame::sItemEntry kE2Items[] = {{"Hammer", "Hammer", "HammerDef"}, {"Hat", "Hat", "HatDef"}};
const LocationFrame::sItemEntry kBetterRock = {"BetterRock", "Rock", "BetterRockDef"};
const LocationFrame::sItemEntry kBowlWater = {"BowlWater", "BowlWater", "BowlWaterDef"};
const LocationFrame::sItemEntry kRootStick = {"RootStick", "RootStick", "RootStickDef"};
const LocationFrame::sItemEntry kE3Items[] = {{"Bowl", "Bowl", "BowlDef"}};
const LocationFrame::sItemEntry kFigure = {"Figure", "Figure", "FigureDef"};
const LocationFrame::sItemEntry kAxe = {"Axe", "Axe", "AxeDef"};
const LocationFrame::sItemEntry kE4Items[] = {
    {"Bat1", "Bat", "Bat1Def"},         {"Bat2", "Bat", "Bat2Def"},         {"Bat3", "Bat", "Bat3Def"},
    {"Bird1", "Bird", "Bird1Def"},      {"Bird2", "Bird", "Bird2Def"},      {"Bird3", "Bird", "Bird3Def"},
    {"Spider1", "Spider", "Spider1Def"}, {"Spider2", "Spider", "Spider2Def"}, {"Spider3", "Spider", "Spider3Def"},
    {"Snake1", "Snake", "Snake1Def"},   {"Snake2", "Snake", "Snake2Def"},   {"Snake3", "Snake", "Snake3Def"},
};
const LocationFrame::sItemEntry kFruits = {"Fruits", "Fruits", "FruitsDef"};
const LocationFrame::sItemEntry kE5Items[] = {
    {"R1", "R", "R1Def"},   {"R2", "R", "R2Def"},   {"R3", "R", "R3Def"},   {"R4", "R", "R4Def"},
    {"RR1", "RR", "RR1Def"}, {"RR2", "RR", "RR2Def"}, {"RR3", "RR", "RR3Def"}, {"RR4", "RR", "RR4Def"},
    {"G1", "G", "G1Def"},   {"G2", "G", "G2Def"},   {"G3", "G", "G3Def"},   {"G4", "G", "G4Def"},
    {"Y1", "Y", "Y1Def"},   {"Y2", "Y", "Y2Def"},   {"Y3", "Y", "Y3Def"},   {"Y4", "Y", "Y4Def"},
};

const char* const kTreeSounds[] = {"SND_COMMON_TREES_01", "SND_COMMON_TREES_02", "SND_COMMON_TREES_03"};
const char* const kAnimalSounds[] = {"SND_COMMON_ANIMAL_01", "SND_COMMON_ANIMAL_02", "SND_COMMON_ANIMAL_03",
                                     "SND_COMMON_BIRD_01",   "SND_COMMON_BIRD_02",   "SND_COMMON_BIRD_03"};
const char* const kWaterSound = "SND_E2_WATER";
const char* const kStoneMoveSound = "SND_COMMON_STONE_MOVE";
const char* const kGateContexts[] = {"E1_GOTOE3_CONTEXT", "E1_GOTOF_CONTEXT", "E1_GOTOE4_CONTEXT"};

// Set when the program starts; the first run of each ambient sound timer clears its own.
bool gTreeSoundsFirstRun = true;
bool gAnimalSoundsFirstRun = true;
const ProgramStateReset gLocationEFirstRunsReset(&TLocationE::ResetAmbientFirstRuns);

} // namespace

// --- construction ---------------------------------------------------------------------------

TLocationE::TLocationE(IGameApp* app) : LocationFrame(app)
{
    SetUpSubGames({&mSubGameE1, &mSubGameE2, &mSubGameE3, &mSubGameE4, &mSubGameE5}, {});
    for (sSubGame* subGame : {&mSubGameE1, &mSubGameE2, &mSubGameE3, &mSubGameE4, &mSubGameE5})
        subGame->scene = Scene::Create();
    SetCurrentSubGame(&mSubGameE1);

    SavedField(mbAxeMomentShown);
    SavedField(mpFigure);
    SavedField(mpE1Button);
    SavedField(mpE1Table);
    SavedField(mpE1Footprints);
    for (auto& gate : mpE1Gate)
        SavedField(gate);
    for (auto& pointer : mpGatePointer)
        SavedField(pointer);
    for (auto& arrow : mpE1Arrow)
        SavedField(arrow);
    SavedField(mpE2ArrowE1);
    SavedField(mpE3ArrowE1);
    SavedField(mpE4ArrowE1);
    SavedField(mpE5ArrowE1);
    SavedField(mpSpareArrow);
    SavedField(mpE3Pedestal);
    SavedField(mpE1Lianas);
    SavedField(mpE5List);
    SavedField(mpE4List);
    SavedField(mE4Items);
    SavedField(mpE4Shelf1);
    SavedField(mpE4Shelf2);
    for (bool* flag : {&mbTableLianas, &mbButtonPressed, &mbTableSignsShown, &mbScaleOnBalance, &mbRockOnBalance,
                       &mbE2RootCut, &mbStatue1HasStatute, &mbStatue2HasHat, &mbStatue2HasFruits, &mbStatue1HasWater,
                       &mbE5Won, &mbE4HOActive, &mbFootprintsSeen, &mbGateGameLaunched})
        SavedField(*flag);
    for (bool& won : mbGateWon)
        SavedField(won);
    for (bool& unvisited : mbSubSceneUnvisited)
        SavedField(unvisited);
    SavedField(miStatuesDone);
    SavedField(miBalanceHitsLeft);
    SavedField(miRootCuts);

    mEntry.groups = {"MacroE1", "MacroE2", "MacroE3", "MacroE4", "MacroE5_HO",
                     "Cutscene4", "SlidersGame", "TwoMatchingMinigame", "HiddenMatchingElements"};
    mEntry.queueOrder = {"SlidersGame", "TwoMatchingMinigame", "HiddenMatchingElements", "Cutscene4", "MacroE5_HO",
                         "MacroE4", "MacroE3", "MacroE2", "MacroE1"};
    mEntry.atlases = {"properties/atlases/Location_E1_atlas.xml",        "properties/atlases/Location_E2_atlas.xml",
                      "properties/atlases/Location_E3_atlas.xml",        "properties/atlases/Location_E4_atlas.xml",
                      "properties/atlases/Location_E5_atlas.xml",        "properties/atlases/Minigame_Sliders_atlas.xml",
                      "properties/atlases/Minigame_HiddenMatching_atlas.xml",
                      "properties/atlases/Minigame_TwoMatching_atlas.xml"};
}

TLocationE::~TLocationE() = default;

void TLocationE::ResetFlags()
{
    for (bool* flag : {&mbTableLianas, &mbButtonPressed, &mbTableSignsShown, &mbScaleOnBalance, &mbRockOnBalance,
                       &mbE2RootCut, &mbStatue1HasStatute, &mbStatue2HasHat, &mbStatue2HasFruits, &mbStatue1HasWater,
                       &mbE5Won, &mbE4HOActive, &mbFootprintsSeen, &mbGateGameLaunched})
        *flag = false;
    for (bool& won : mbGateWon)
        won = false;
    for (bool& unvisited : mbSubSceneUnvisited)
        unvisited = false;
    miStatuesDone = 0;
    miBalanceHitsLeft = 0;
    miRootCuts = 0;
}

TLocationE::sSubGame& TLocationE::SubGame(int index)
{
    sSubGame* const records[] = {&mSubGameE1, &mSubGameE2, &mSubGameE3, &mSubGameE4, &mSubGameE5};
    return *records[index];
}

const boost::shared_ptr<ChangeLocationPtr>& TLocationE::GetBackArrow(int i) const
{
    const boost::shared_ptr<ChangeLocationPtr>* const arrows[] = {&mpE2ArrowE1, &mpE3ArrowE1, &mpE4ArrowE1,
                                                                  &mpE5ArrowE1, &mpSpareArrow};
    return *arrows[i];
}

// --- the screen's life ----------------------------------------------------------------------

void TLocationE::OnAddedToManager(WidgetManager* manager)
{
    // The frame's entry: the base entry, the fader to the front, the start (E has no
    // first-visit cutscene), the nine groups, the eight atlas sets, the queue.
    LocationFrame::OnAddedToManager(manager);
}

void TLocationE::ClearScene()
{
    // The fields released, the base clear, the five sub-scenes reset with E1 current; the two
    // lists are made after the base clear, which forgets the lists registered before it.
    LocationFrame::ClearScene();
    mpTwoMatching.reset();
    mpSliders.reset();
    mpHiddenMatching.reset();
    mpE5List = HiddenObjectsList::Create(GetSharedThis(), "E5HO");
    mpE4List = HiddenObjectsList::Create(GetSharedThis(), "E4HO");
    for (const auto& list : {mpE5List, mpE4List})
        if (list)
            list->SetFoundColor(Color(192, 192, 255, 255));
    SetCurrentSubGame(&mSubGameE1);
}

void TLocationE::OnTutorialClosed()
{
    if (GetCurrentSubGame() != &mSubGameE5 || mbE5Won || !mpE5List)
        return;
    if (!mpE5List->IsFinished() && !mpE5List->IsActive())
        mpE5List->Activate();
}

void TLocationE::OnItemTaken()
{
    boost::shared_ptr<Item>& held = GetHeldItem();
    if (!held)
        return;
    sSubGame* current = GetCurrentSubGame();
    if (current == &mSubGameE2 && held->GetName() == kBetterRock.name) {
        mEnableImageA("_root.Balance4", false);
        mEnableImageA("_root.Rope4", false);
        mEnableImageA("_root.Balance2", true);
    } else if (current == &mSubGameE5) {
        if (mpE5List)
            mpE5List->CollectItem(held);
    } else if (current == &mSubGameE4) {
        if (held->GetName() == kAxe.name && !mbAxeMomentShown) {
            mEnableImageA("_root.AxeGlow", false);
            ShowMajorHint(mCryticMomentsE[1]);
            mbAxeMomentShown = true;
        }
        if (mpE4List)
            mpE4List->CollectItem(held);
    }
}

void TLocationE::OnStateLoaded()
{
    if (mpE4ArrowE1)
        for (const boost::shared_ptr<BaseObject>& object : mSubGameE4.objects)
            if (object && object->GetName() == "E4GotoE1")
                object->BringHitWidgetToFront();
    BuildOverlays(false);
    // The ambient timers are not saved: a continued game queues them again. The build has just
    // run them, so their sounds are not played a second time now.
    QueueAmbient(0, boost::bind(&TLocationE::PlayTreeSounds, this), static_cast<float>(Rand(10) + 3));
    QueueAmbient(1, boost::bind(&TLocationE::PlayAnimalSounds, this), static_cast<float>(Rand(10) + 3));
    AnimateAnimalHeads(4.0f);
}

// --- the build ------------------------------------------------------------------------------

void TLocationE::BuildScene()
{
    BeginBuild();
    SetLevelParams(2, 1);
    LoadSubScene(mSubGameE1,
                 {"properties\\localized\\E1.xml", "properties\\localized\\E2.xml", "properties\\localized\\E3.xml",
                  "properties\\localized\\E4.xml", "properties\\localized\\E5.xml"},
                 "properties\\SceneE1.xml");
    LoadSubScene(mSubGameE2, {}, "properties\\SceneE2.xml");
    LoadSubScene(mSubGameE3, {}, "properties\\SceneE3.xml");
    LoadSubScene(mSubGameE4, {}, "properties\\SceneE4.xml");
    LoadSubScene(mSubGameE5, {}, "properties\\SceneE5.xml");

    static const char* const kE5Texts[] = {"HO_R", "HO_RR", "HO_G", "HO_Y"};
    static const char* const kE5Types[] = {"R", "RR", "G", "Y"};
    static const char* const kE4Texts[] = {"HO_Bat", "HO_Bird", "HO_Spider", "HO_Snake"};
    static const char* const kE4Types[] = {"Bat", "Bird", "Spider", "Snake"};
    SetUpList(mpE5List, mSubGameE5, kE5Texts, kE5Types, 4);
    SetUpList(mpE4List, mSubGameE4, kE4Texts, kE4Types, 3);

    // The lists first in E4 and E5, then each sub-scene's HUD and own objects.
    if (mpE4List)
        mSubGameE4.scene->ReplaceClipContent("_root.List", mpE4List, "List", true);
    if (mpE5List)
        mSubGameE5.scene->ReplaceClipContent("_root.List", mpE5List, "List", true);
    for (sSubGame* subGame : {&mSubGameE1, &mSubGameE2, &mSubGameE3, &mSubGameE4, &mSubGameE5})
        PlaceHud(*subGame);
    if (mpE5List)
        mpE5List->SetOnFinished(boost::bind(&TLocationE::mE5Win, this));

    ResetFlags();
    mbTableLianas = true;
    miBalanceHitsLeft = 5;
    SetCurrentSubGame(&mSubGameE1);
    MakeMachete();

    BuildE1();
    BuildE2();
    BuildE3();
    BuildE4();
    BuildE5();
    for (bool& unvisited : mbSubSceneUnvisited)
        unvisited = true;
    SceneReady(nullptr);
    SwitchSubGame(mSubGameE1);
    AddHintRules();

    mCryticMomentsE[0] = Scene::Create();
    mCryticMomentsE[0]->LoadFile("properties/CryticMoments/E1.xml");
    mCryticMomentsE[1] = Scene::Create();
    mCryticMomentsE[1]->LoadFile("properties/CryticMoments/E2.xml");
    StartAmbience();
    FinishBuild("E1");
}

void TLocationE::SetUpList(const boost::shared_ptr<HiddenObjectsList>& list, sSubGame& subGame,
                           const char* const (&texts)[4], const char* const (&types)[4], int count)
{
    if (!list)
        return;
    for (int i = 0; i < 4; ++i)
        list->AddElement(subGame.scene->GetVarString(texts[i], std::string()), types[i], count);
    list->SetPanelFlag(false);
    list->SetMaxVisible(1);
    list->SetStrikeFound(true);
    list->SetFoundColor(Color(255, 255, 255, 255));
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        HiddenObjectsList::SetCrushLineImage(resources->GetImage("IMAGE_GUI_CRUSH_LINE"));
    list->Layout();
}

void TLocationE::BuildE1()
{
    SwitchSubGame(mSubGameE1);
    for (const char* tree : {"E1Tree1", "E1Tree2", "E1Tree3"})
        MakeObject(tree, {}, Use(&TLocationE::mE1TreeUse));
    mpE1Table = MakeObject("E1Table", {}, Use(&TLocationE::mE1TableUse));
    mpE1Button = CreateItemSlot("_root", "E1Button", "E1ButtonDef", boost::make_shared<ItemTypeCondition>("Rock"),
                                boost::make_shared<ItemTypeCondition>("Rock"),
                                boost::bind(&TLocationE::mE1ButSlotFun, this, _1, _2, _3));
    if (mpE1Button)
        mpE1Button->SetFollowClip(true);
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

void TLocationE::BuildE2()
{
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

void TLocationE::BuildE3()
{
    SwitchSubGame(mSubGameE3);
    if (const boost::shared_ptr<Item> figure = CreateItem(kFigure.name, kFigure.type, kFigure.element, "_root.TableCenter")) {
        figure->SetFollowClip(true);
        figure->SetPosition(0.0f, -25.0f);
        figure->SetPickable(false);
        mpFigure = figure;
        AddObjectAt(figure, 0.0f, 0.0f, true);
    }
    const auto statue1 = MakeObject("E3Statute1", {}, boost::bind(&TLocationE::mE3Statute1Use, this, _1, _2), "_root.S1");
    const auto statue2 = MakeObject("E3Statute2", {}, boost::bind(&TLocationE::mE3Statute2Use, this, _1, _2), "_root.S2");
    MakeObject("E3Cabinet", boost::bind(&TLocationE::mE3CabinetClick, this, _1),
               boost::bind(&TLocationE::mE3CabinetUse, this, _1, _2));
    mpE3Pedestal = MakeObject("E3Pedestal", {}, boost::bind(&TLocationE::mE3PedestalUse, this, _1, _2));
    const auto back = MakeObject("E3GotoE1", boost::bind(&TLocationE::mGotoE1, this, _1));
    for (const auto& statue : {statue1, statue2})
        if (statue)
            statue->SetFollowClip(true);
    mpE3ArrowE1 = AddChangeLocationPtr("ArrowE1", "Arrow", "", back, true);
    for (const sItemEntry& entry : kE3Items)
        AddItem(entry);
}

void TLocationE::BuildE4()
{
    SwitchSubGame(mSubGameE4);
    for (const sItemEntry& entry : kE4Items) {
        const boost::shared_ptr<Item> item = MakeItem(entry);
        if (!item)
            continue;
        item->SetPickable(false);
        item->SetGlimmering(false);
        mE4Items.push_back(item);
        AddObjectAt(item, 0.0f, 0.0f, true);
    }
    mpE4Shelf1 = MakeObject("E4StoneShelf1", {}, boost::bind(&TLocationE::mE4Shelf1Use, this, _1, _2));
    mpE4Shelf2 = MakeObject("E4StoneShelf2", {}, boost::bind(&TLocationE::mE4Shelf2Use, this, _1, _2));
    const auto back = MakeObject("E4GotoE1", boost::bind(&TLocationE::mGotoE1, this, _1));
    mpE4ArrowE1 = AddChangeLocationPtr("ArrowE1", "Arrow", "", back, true);
}

void TLocationE::BuildE5()
{
    SwitchSubGame(mSubGameE5);
    const auto back = MakeObject("E5GotoE1", boost::bind(&TLocationE::mGotoE1, this, _1));
    mpE5ArrowE1 = AddChangeLocationPtr("ArrowE1", "Arrow", "", back, true);
    for (const sItemEntry& entry : kE5Items) {
        const boost::shared_ptr<Item> item = MakeItem(entry);
        if (!item)
            continue;
        item->SetGlimmering(false);
        AddObjectAt(item, 0.0f, 0.0f, true);
    }
}

void TLocationE::AddHintRules()
{
    sSubGame* const e1 = &mSubGameE1;
    sSubGame* const e2 = &mSubGameE2;
    sSubGame* const e3 = &mSubGameE3;
    sSubGame* const e4 = &mSubGameE4;
    sSubGame* const e5 = &mSubGameE5;
    const auto req = [](int index) { return MakeRequiredHint(index); };
    const auto shelfDone = [&] { return MakeOr(req(210), 205); };

    AddUseHint(5, e1, "Machete", "E1Table", 1, MakeHintNeg(req(6)));
    AddUseHint(6, e1, "Machete", "E1Button", 1, MakeHintNeg(req(5)));
    AddPickHint(10, e1, "Statute", 1, nullptr);
    AddPickHint(20, e1, "Scale", 1, nullptr);
    AddClickHint(30, e1, "E1Stones", 1, nullptr);
    AddPickHint(35, e1, "Rock", 99999, nullptr);
    AddPickHint(31, e2, "Hammer", 1, nullptr);
    AddUseHint(40, e2, "Scale", "E2Balance", 1, req(20));
    AddUseHint(50, e2, "Rock", "E2Balance", 1, MakeAnd(req(40), 30));
    AddUseHint(60, e2, "Hammer", "E2Balance", 5, MakeAnd(req(50), 31));
    AddPickHint(65, e2, "BetterRock", 1, nullptr);
    AddUseHint(70, e1, "BetterRock", "E1Button", 1, MakeAndConditions(MakeOr(req(5), 6), req(65)));
    AddUseHint(80, e2, "Machete", "E2Root", 1, nullptr);
    AddUseHint(90, e1, "RootStick", "E1Branch", 1, req(80));
    int index = 91;
    for (const char* item : {"G1", "G2", "G3", "G4", "Y1", "Y2", "Y3", "Y4"})
        AddPickHint(index++, e5, item, 1, nullptr);
    AddClickHint(100, e1, "E1Lianas", 1, req(90));
    index = 101;
    for (const char* item : {"R1", "R2", "R3", "R4", "RR1", "RR2", "RR3", "RR4"})
        AddPickHint(index++, e5, item, 1, nullptr);
    AddPickHint(110, e2, "Hat", 1, nullptr);
    AddClickHint(120, e1, "E1Gate1", 1, req(70));
    AddPickHint(130, e3, "Bowl", 1, nullptr);
    AddUseHint(140, e3, "Statute", "E3Statute1", 1, nullptr);
    AddUseHint(150, e3, "Hat", "E3Statute2", 1, nullptr);
    AddUseHint(160, e3, "Fruits", "E3Statute2", 1, nullptr);
    AddUseHint(170, e2, "Bowl", "E2Stream", 1, req(130));
    AddUseHint(180, e3, "BowlWater", "E3Statute1", 1, nullptr);
    AddPickHint(190, e3, "Figure", 1, MakeAnd(MakeAnd(MakeAnd(req(140), 150), 160), 180));
    AddClickHint(200, e1, "E1Gate3", 1, req(190));
    AddUseHint(205, e4, "Figure", "E4StoneShelf1", 1, MakeAndConditions(MakeHintNeg(req(210)), req(190)));
    AddUseHint(210, e4, "Figure", "E4StoneShelf2", 1, MakeAndConditions(MakeHintNeg(req(205)), req(190)));
    index = 211;
    for (const char* item : {"Bat1", "Bat2", "Bat3", "Bird1", "Bird2", "Bird3", "Spider1", "Spider2", "Spider3"})
        AddPickHint(index++, e4, item, 1, shelfDone());
    AddPickHint(220, e4, "Axe", 1, nullptr);
    index = 221;
    for (const char* item : {"Snake1", "Snake2", "Snake3"})
        AddPickHint(index++, e4, item, 1, shelfDone());
    AddUseHint(230, e1, "Axe", "E1Root", 3, req(220));
    AddClickHint(240, e1, "E1Gate2", 99, req(230));
    AddLocationHint(e1, "E1GotoE2", e2, nullptr);
    AddLocationHint(e1, "E1Gate1", e3, nullptr);
    AddLocationHint(e1, "E1Gate3", e4, nullptr);
    AddLocationHint(e1, "E1Lianas", e5, nullptr);
    AddLocationHint(e2, "E2GotoE1", nullptr, nullptr);
    AddLocationHint(e3, "E3GotoE1", nullptr, nullptr);
    AddLocationHint(e4, "E4GotoE1", nullptr, nullptr);
    AddLocationHint(e5, "E5GotoE1", nullptr, nullptr);
}

// --- helpers --------------------------------------------------------------------------------

void TLocationE::PlayTracked(const char* sound, float seconds)
{
    PlaySoundNamed(sound, 0, 1.0, true, seconds, false);
}

void TLocationE::DropHeldItem(boost::shared_ptr<Item>& held)
{
    held.reset();
}

// --- the sub-scene switch -------------------------------------------------------------------

void TLocationE::SwitchSubGame(sSubGame& target)
{
    sSubGame* const current = GetCurrentSubGame();
    if (&target == current)
        return;
    if ((current == &mSubGameE5 && !mbE5Won) || (current == &mSubGameE4 && mbE4HOActive))
        SwitchHudToInventory();
    const bool searchE5 = &target == &mSubGameE5 && !mbE5Won;
    const bool searchE4 = &target == &mSubGameE4 && mbE4HOActive;
    if (searchE5 || searchE4) {
        const boost::shared_ptr<HiddenObjectsList>& list = searchE5 ? mpE5List : mpE4List;
        CancelDrag();
        SetInventoryActive(false);
        if (list) {
            list->mSetActive(false);
            if (GetHud())
                GetHud()->ChangePanelMode(1, boost::bind(&HiddenObjectsList::mSetActive, list, true));
            else
                list->mSetActive(true);
        }
    }
    GoToSubGame(&target);
    for (int i = 0; i < 5; ++i)
        if (GetCurrentSubGame() == &SubGame(i))
            mbSubSceneUnvisited[i] = false;
    if (GetCurrentSubGame() == &mSubGameE2 && mpE2ArrowE1) {
        // Until stopped.
        mbWaterPlaying = PlaySoundNamed(kWaterSound, 0, 0.5, true, -1.0f, false) || true;
    } else {
        StopSoundsNamed(kWaterSound, true);
        mbWaterPlaying = false;
    }
}

void TLocationE::mGotoE1(ActiveObject& /*object*/)
{
    SwitchSubGame(mSubGameE1);
}

void TLocationE::mGotoE2(ActiveObject& /*object*/)
{
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->SetLocationDiscovered("E2");
    SwitchSubGame(mSubGameE2);
}

void TLocationE::mGotoE3(ActiveObject& /*object*/)
{
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->SetLocationDiscovered("E3");
    SwitchSubGame(mSubGameE3);
}

void TLocationE::mGotoE4(ActiveObject& /*object*/)
{
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->SetLocationDiscovered("E4");
    SwitchSubGame(mSubGameE4);
}

void TLocationE::mGotoE5(ActiveObject& /*object*/)
{
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->SetLocationDiscovered("E5");
    SwitchSubGame(mSubGameE5);
}

// --- ambience -------------------------------------------------------------------------------

void TLocationE::ResetAmbientFirstRuns()
{
    gTreeSoundsFirstRun = true;
    gAnimalSoundsFirstRun = true;
}

void TLocationE::StartAmbience()
{
    PlayAnimalSounds();
    PlayTreeSounds();
    AnimateAnimalHeads(4.0f);
}

void TLocationE::QueueAmbient(int timer, boost::function<void()> callback, float delay)
{
    mAmbientTimers[timer] = AddCommand(std::move(callback), 0.0f, delay);
    if (mAmbientTimers[timer])
        mAmbientTimers[timer]->SetPersistent(false);
}

namespace {

// One sound of the list at 0.4 to 0.6 of full volume, unless it is the program's first run.
template <std::size_t N>
void PlayAmbientSound(GamesBase& screen, const char* const (&sounds)[N], bool& firstRun)
{
    const int pick = Rand(static_cast<int>(N));
    const double volume = static_cast<double>(Rand(3) + 4) / 10.0;
    if (!firstRun)
        screen.PlaySoundNamed(sounds[pick], 0, volume, false, 0.0f, false);
    firstRun = false;
}

} // namespace

void TLocationE::PlayTreeSounds()
{
    const sSubGame* current = GetCurrentSubGame();
    if (current == &mSubGameE1 || current == &mSubGameE2 || current == &mSubGameE5)
        PlayAmbientSound(*this, kTreeSounds, gTreeSoundsFirstRun);
    QueueAmbient(0, boost::bind(&TLocationE::PlayTreeSounds, this), static_cast<float>(Rand(10) + 3));
}

void TLocationE::PlayAnimalSounds()
{
    const sSubGame* current = GetCurrentSubGame();
    if (current == &mSubGameE1 || current == &mSubGameE2 || current == &mSubGameE5)
        PlayAmbientSound(*this, kAnimalSounds, gAnimalSoundsFirstRun);
    QueueAmbient(1, boost::bind(&TLocationE::PlayAnimalSounds, this), static_cast<float>(Rand(10) + 3));
}

void TLocationE::AnimateAnimalHeads(float seconds)
{
    const sSubGame* current = GetCurrentSubGame();
    if (current != &mSubGameE1 && current != &mSubGameE2) {
        QueueAmbient(2, boost::bind(&TLocationE::AnimateAnimalHeads, this, 0.0f), 5.0f);
        return;
    }
    if (seconds > 0.0f) {
        QueueAmbient(2, boost::bind(&TLocationE::AnimateAnimalHeads, this, 0.0f), seconds);
        return;
    }
    float move = 0.5f;
    float stay = 1.0f;
    int count = 0;
    const boost::shared_ptr<Scene>& scene = current->scene;
    // A sub-scene may have no heads: its timer then only waits.
    if (const OptionalLookup optional; scene && scene->FindVar("AnimalHeadsCount") != nullptr)
        scene->QueryVarInt("AnimalHeadsCount", count, 0);
    if (count > 0) {
        const int head = Rand(count) + 1;
        BrioVector2 shift;
        scene->QueryVarPoint("AnimalHeadsShift", shift, BrioVector2(0.0f, 0.0f));
        move = scene->GetVarFloat("AnimalHeadsMoveTime", 0.5f);
        stay = scene->GetVarFloat("AnimalHeadsStayTime", 0.5f);
        if (move > 0.0f) {
            char path[48];
            std::snprintf(path, sizeof path, "_root.AnimalHead%d", head);
            if (const boost::shared_ptr<TTransform> transform = scene->GetTransform(path)) {
                MoveTo(transform, shift.x / move, shift.y / move, move, 0.0f, false);
                MoveTo(transform, -shift.x / move, -shift.y / move, move, move + stay, false);
            }
        }
    }
    AnimateAnimalHeads(Rand(5.0f) + 2.0f * move + stay + 5.0f);
}

// --- E1 -------------------------------------------------------------------------------------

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
    object.SetClickHandler(ActiveObject::ClickHandler());
    const BrioVector2 at = WholePixels(GetWorldPosition(object));
    CreateItemAt(kRock.name, kRock.type, kRock.element, at.x, at.y);
    mEnableImageA("_root.StoneImage", false);
    mEnableImageA("_root.StonePickImg", false);
    object.SetHintText(SceneText("StonesHint1"));
}

eUseResult TLocationE::mE1TableUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (!Named(item, "Machete") || !mbTableLianas)
        return USE_NOT_HANDLED;
    mStartFaderA("_root.TableLianas", 0.0f, false);
    ShowSceneText("LianasCutHint");
    mbTableLianas = false;
    if (mpE1Button)
        mpE1Button->SetHintText(std::string());
    PlayOnce("SND_COMMON_LIANAS_CUT");
    return USE_CORRECT;
}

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

void TLocationE::PressButton(float seconds, bool raiseAfter, bool unlockAfter, bool fadeSignsAfter)
{
    if (mbButtonPressed || GetCurrentSubGame() != &mSubGameE1)
        return;
    if (mpE1Button)
        mpE1Button->mLockSlot(true);
    mbButtonPressed = true;
    MoveClip("_root.Button", 0.0f, 7.0f, seconds);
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

void TLocationE::mE1DepressButton(float seconds)
{
    if (!mbButtonPressed)
        return;
    if (mpE1Button)
        mpE1Button->mLockSlot(true);
    MoveClip("_root.Button", 0.0f, -7.0f, seconds);
    MoveClip("_root.E1Button", 0.0f, -7.0f, seconds);
    mE1FadeTableSigns(false);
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
    if ((!mbTableLianas && CheckItemWarning(item, "Hammer", "HammerButtonWarning")) ||
        CheckItemWarning(item, "Statute", "StatuteButtonWarning") ||
        CheckItemWarning(item, "Hat", "StatuteButtonWarning") ||
        CheckItemWarning(item, "Scale", "ScaleButtonWarning") ||
        CheckItemWarning(item, "Fruits", "FruitsButtonWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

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
    if (mbButtonPressed && !putIn) {
        mE1DepressButton(3.0f);
        return;
    }
    if (mbButtonPressed || !putIn)
        return;
    PressButton(3.0f, false, true, true);
    ShowMessageDelayed(SceneText("ButtonHint3"), 3.0f);
}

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
    const std::function<std::shared_ptr<GamesBase>()> make = [app, gate]() -> std::shared_ptr<GamesBase> {
        if (gate == 0)
            return std::make_shared<TwoMatchingMinigame>(app, "Second");
        if (gate == 1)
            return std::make_shared<SlidersMinigame>(app, "First");
        // No owner: E stays under the symbols and comes back when they close.
        return std::make_shared<HiddenMatchingElements>(app, nullptr);
    };
    std::shared_ptr<GamesBase>& holder = *GateHolder(gate);
    const bool made = !holder;
    StopSoundsNamed(kStoneMoveSound, false);
    if (LaunchMinigame(holder, make, WhenWon(boost::bind(&TLocationE::mE1WinSliders, this, gate)),
                       boost::function<void()>()) &&
        made)
        mbGateGameLaunched = true;
}

void TLocationE::mE1ClickGate1(ActiveObject& object)
{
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
        SetItemUseAllowed(false);
        AddCommand(boost::bind(&TLocationE::mE1AxeFinal, this), 0.0f, 1.1f);
        return USE_CORRECT;
    }
    if (CheckItemWarning(item, "Machete", "MacheteBigRootWarning") ||
        CheckItemWarning(item, "Hammer", "HammerBigRootWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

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
        item.reset();
        object.mSetActive(false);
        mEnableImageA("_root.Branch", true);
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

void TLocationE::RevealFootprints(ActiveObject& object, bool clicked)
{
    mbFootprintsSeen = true;
    object.SetClickHandler(ActiveObject::ClickHandler());
    const BrioVector2 at = GetWorldPosition(object);
    RevealTrace(at.x, at.y, "E1", "E1_FootprintsHint", "E1_S_NOTE_TRACE", SceneText("FootprintsHint"), kMessageFade,
                !clicked);
}

// --- E2 -------------------------------------------------------------------------------------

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
        if (!mbScaleOnBalance || !mbRockOnBalance || miBalanceHitsLeft <= 0) {
            ShowSceneText("BalanceHammerWarning1");
            return USE_WRONG;
        }
        PlaySoundNamedLater(0.5f, "SND_COMMON_HAMER_HIT", 0, 1.0, false, 0.0f, false);
        --miBalanceHitsLeft;
        if (miBalanceHitsLeft > 0) {
            AddCommand(boost::bind(&TLocationE::mE2RockHit, this, miBalanceHitsLeft), 0.0f, 0.5f);
            return USE_CORRECT;
        }
        // Bound to the held-item pointer itself: not saved by name.
        AddDelayedCall(boost::bind(&TLocationE::DropHeldItem, this, boost::ref(GetHeldItem())), 0.5f)
            ->SetPersistent(false);
        SetItemUseAllowed(false);
        AddCommand(boost::bind(&TLocationE::mE2RockHitLast, this), 0.0f, 0.501f);
        object.SetHintText(std::string());
        return USE_CORRECT;
    }
    if (CheckItemWarning(item, "Machete", "MacheteBalanceWarning") ||
        CheckItemWarning(item, "Statute", "StatuteBalanceWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

void TLocationE::mE2RockHit(int blowsLeft)
{
    SpawnParticlesAtObject("PARTICLE_MARCO_E_HAMMER", "_root.Rock1", false);
    mEnableImageA("_root.Rock" + std::to_string(5 - blowsLeft), false);
    mEnableImageA("_root.Rock" + std::to_string(6 - blowsLeft), true);
    ShowSceneText("TooHeavyHint");
}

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
        item = std::move(machete);
        object.SetHintText(SceneText("RootUseles"));
        mbE2RootCut = true;
        object.mSetActive(false);
        return USE_CORRECT;
    }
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
    object.SetClickHandler(ActiveObject::ClickHandler());
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "E2", "E2_RimHint1", "E2_S_NOTE_OBS_1", SceneText("RimHint1"), kMessageFade);
}

// --- E3 -------------------------------------------------------------------------------------

eUseResult TLocationE::mE3Statute1Use(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    const auto offer = [&](const char* clip, const char* particle, bool& flag) {
        item.reset();
        PlayOnce("SND_E_ITEM_USED");
        SpawnParticlesAtObject(mSubGameE3.scene ? mSubGameE3.scene->GetVarString(particle, std::string()) : "", clip, false);
        mStartFaderA(clip, 0.0f, false);
        flag = true;
    };
    if (Named(item, "Statute")) {
        offer("_root.S1.StatueHand", "StatuteParticleEffect", mbStatue1HasStatute);
        object.SetHintText(mbStatue1HasWater ? std::string() : SceneText("StatuteHint2"));
        if (mbStatue1HasStatute && mbStatue2HasHat)
            CompleteStatuePair();
        return USE_CORRECT;
    }
    if (Named(item, "BowlWater")) {
        offer("_root.S1.StatueBowl", "BowlParticleEffect", mbStatue1HasWater);
        if (mbStatue1HasStatute)
            object.SetHintText(std::string());
        if (mbStatue1HasWater && mbStatue2HasFruits)
            CompleteStatuePair();
        return USE_CORRECT;
    }
    if (CheckItemWarning(item, "Bowl", "EmptyBowlWarning") || CheckItemWarning(item, "Hat", "WrongMatchWarning") ||
        CheckItemWarning(item, "Hammer", "HammerStatuteWarning") ||
        CheckItemWarning(item, "Machete", "MacheteStatuteWarning") ||
        CheckItemWarning(item, "Fruits", "FruitsStatuteWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

eUseResult TLocationE::mE3Statute2Use(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    const auto offer = [&](const char* sound, const char* clip, const char* particle, bool& flag) {
        item.reset();
        PlayOnce(sound);
        SpawnParticlesAtObject(mSubGameE3.scene ? mSubGameE3.scene->GetVarString(particle, std::string()) : "", clip, false);
        mStartFaderA(clip, 0.0f, false);
        flag = true;
    };
    if (Named(item, "Hat")) {
        offer("SND_E_ITEM_USED", "_root.S2.StatueHat", "HatParticleEffect", mbStatue2HasHat);
        object.SetHintText(mbStatue2HasFruits ? std::string() : SceneText("StatuteHint2"));
        ShowSceneText("HatOkHint1");
        if (mbStatue1HasStatute && mbStatue2HasHat)
            CompleteStatuePair();
        return USE_CORRECT;
    }
    if (Named(item, "Fruits")) {
        offer("SND_COMMON_FRUIT_PICKUP", "_root.S2.StatueFruits", "FruitsParticleEffect", mbStatue2HasFruits);
        if (mbStatue2HasHat)
            object.SetHintText(std::string());
        if (mbStatue1HasWater && mbStatue2HasFruits)
            CompleteStatuePair();
        return USE_CORRECT;
    }
    if (CheckItemWarning(item, "Statute", "WrongMatchWarning") ||
        CheckItemWarning(item, "BowlWater", "WaterStatuteBWarning") ||
        CheckItemWarning(item, "Bowl", "WaterStatuteBWarning") ||
        CheckItemWarning(item, "Machete", "MacheteStatuteWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

void TLocationE::CompleteStatuePair()
{
    MoveClip("_root.TableLeft", -2.5f, 0.0f, 4.0f);
    MoveClip("_root.TableRight", 2.5f, 0.0f, 4.0f);
    MoveClip("_root.S1", 0.0f, 4.0f, 4.0f);
    MoveClip("_root.S2", 0.0f, 4.0f, 4.0f);
    PlayTracked("SOUND_GATE_MOVE", 4.0f);
    for (const char* smoke : {"_root.Stat1Smoke", "_root.Stat2Smoke", "_root.Stat1SmokeB", "_root.Stat2SmokeB"})
        mFireParticle(smoke);
    ++miStatuesDone;
    if (mpE3Pedestal)
        mpE3Pedestal->SetHintText(SceneText("PedestalHint" + std::to_string(miStatuesDone + 1)));
    if (miStatuesDone == 2) {
        MoveClip("_root.TableCenter", 0.0f, -13.0f, 4.0f);
        AddCommand(boost::bind(&TLocationE::mE3EnableFigure, this), 0.0f, 4.0f);
    }
}

void TLocationE::mE3EnableFigure()
{
    if (!mpFigure)
        return;
    mpFigure->SetPickable(true);
    mpFigure->SetFollowClip(false);
    mpFigure.reset();
}

void TLocationE::mE3CabinetClick(ActiveObject& object)
{
    object.SetClickHandler(ActiveObject::ClickHandler());
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "E3", "E3_CabinetObservation", "E3_S_NOTE_OBS_1", SceneText("CabinetObservation"),
                     kMessageFade);
}

eUseResult TLocationE::mE3CabinetUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (CheckItemWarning(item, "Hammer", "HammerCabinetWarning") ||
        CheckItemWarning(item, "Machete", "MacheteCabinetWarning") ||
        CheckItemWarning(item, "Axe", "AxeCabinetWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

eUseResult TLocationE::mE3PedestalUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (CheckItemWarning(item, "Machete", "MachetePedestalWarning") ||
        CheckItemWarning(item, "Statute", "StatutePedestalWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

// --- E4 -------------------------------------------------------------------------------------

eUseResult TLocationE::mE4Shelf1Use(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (Named(item, "Figure")) {
        item.reset();
        if (mpE4Shelf1)
            mpE4Shelf1->SetHintText(std::string());
        OpenE4Search();
        return USE_CORRECT;
    }
    return ItemWarning(item, "Machete", "MacheteShelf1Warning");
}

eUseResult TLocationE::mE4Shelf2Use(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (!Named(item, "Figure"))
        return USE_NOT_HANDLED;
    item.reset();
    if (mpE4Shelf1)
        mpE4Shelf1->SetHintText(std::string());
    OpenE4Search();
    return USE_CORRECT;
}

void TLocationE::OpenE4Search()
{
    mStartFaderA("_root.Figure", 0.0f, false);
    MoveClip("_root.Postument1", 0.0f, -15.0f, 2.0f);
    PlayTracked("SOUND_GATE_MOVE", 2.0f);
    if (mpE4List)
        mpE4List->SetOnFinished(boost::bind(&TLocationE::mE4OpenPostument, this));
    for (const boost::shared_ptr<Item>& item : mE4Items)
        if (item)
            item->SetPickable(true);
    mE4Items.clear();
    if (mpE4List)
        mpE4List->Activate();
    CancelDrag();
    SetInventoryActive(false);
    mbE4HOActive = true;
    if (mpE4List) {
        mpE4List->mSetActive(false);
        if (GetHud())
            GetHud()->ChangePanelMode(1, boost::bind(&HiddenObjectsList::mSetActive, mpE4List, true));
        else
            mpE4List->mSetActive(true);
    }
    ShowSceneText("StartHOHint");
}

void TLocationE::mE4OpenPostument()
{
    for (const char* postument : {"_root.Postument1", "_root.Postument2"})
        mStartFaderB(postument, mSubGameE4.scene, 0.0f, false);
    SwitchHudToInventory();
    mbE4HOActive = false;
    AddCommand(boost::bind(&TLocationE::mE4SpawnAxe, this), 0.0f, 1.0f);
}

void TLocationE::mE4SpawnAxe()
{
    AttachParticleToObject("COMMON_SIGN_SPARKLE", "_root.AxeSign");
    PlayOnce("SND_COMMON_AXE");
    mEnableImageA("_root.AxeGlow", true);
    // E4 made current for the creation only, without the visit's effects on the player's
    // sub-scene (its message, close-up, sounds and drag stay as they are).
    {
        const ScopedSubGame inE4(*this, mSubGameE4);
        // Made under the sign's clip, which places it in the scene.
        if (const boost::shared_ptr<Item> axe = CreateItem(kAxe.name, kAxe.type, kAxe.element, "_root.AxeSign")) {
            axe->SetUseAnimation(boost::bind(&ItemsUseAnimations::mHammerAnim, _1, _2));
            AddObjectAt(axe, 0.0f, 0.0f, true);
            if (inE4.Switched())
                axe->SetHidden(true);
        }
    }
    if (mpE4Shelf2)
        mpE4Shelf2->SetHintText(std::string());
    BuildOverlays(false);
}

// --- E5 -------------------------------------------------------------------------------------

void TLocationE::mE5Win()
{
    mbE5Won = true;
    SetInventoryActive(true);
    {
        const ScopedSubGame inE5(*this, mSubGameE5);
        const BrioVector2 at = WholePixels(mpE5List ? mpE5List->GetPosition() : BrioVector2());
        CreateItemAt(kFruits.name, kFruits.type, kFruits.element, at.x, at.y);
    }
    BuildOverlays(false);
    SwitchHudToInventory();
}

// --- the end --------------------------------------------------------------------------------

void TLocationE::FinishLocation()
{
    if (mbLeaving || IsDeparting())
        return;
    mbLeaving = true;
    ReportFinished(true);
    PlayOnce("SND_COMMON_NEXT_LOCATION");
    AddDelayedCall(boost::function<void()>(), GetFadeTime())
        ->AddFinishCallback(boost::bind(&TLocationE::ShowCutscene4, this));
}

void TLocationE::ShowCutscene4()
{
    if (GetCutscene())
        return;
    AddStoryNote("CUTSCENE4_TEXT", "E1");
    LocationFrame::ShowCutscene("properties\\Cutscenes\\Cutscene4.xml", boost::bind(&TLocationE::GoToNextLocation, this));
}

void TLocationE::GoToNextLocation()
{
    sHandOver handOver;
    handOver.nextClass = kNextClass;
    handOver.afterCutscene = true;
    handOver.reportSolved = false;
    HandOver(handOver);
}

// --- what tests look at ---------------------------------------------------------------------

std::string TLocationE::DescribeOwnFields() const
{
    std::ostringstream out;
    out << "lianas " << mbTableLianas << ", button " << mbButtonPressed << ", signs " << mbTableSignsShown
        << ", scale " << mbScaleOnBalance << ", rock " << mbRockOnBalance << ", root cut " << mbE2RootCut << "\n";
    out << "statues " << mbStatue1HasStatute << mbStatue2HasHat << mbStatue2HasFruits << mbStatue1HasWater
        << ", E5 won " << mbE5Won << ", E4 search " << mbE4HOActive << ", footprints " << mbFootprintsSeen
        << ", gate game " << mbGateGameLaunched << ", gates won " << mbGateWon[0] << mbGateWon[1] << mbGateWon[2]
        << ", unvisited " << mbSubSceneUnvisited[0] << mbSubSceneUnvisited[1] << mbSubSceneUnvisited[2]
        << mbSubSceneUnvisited[3] << mbSubSceneUnvisited[4] << "\n";
    out << "statue pairs " << miStatuesDone << ", blows left " << miBalanceHitsLeft << ", root cuts " << miRootCuts
        << ", axe moment " << mbAxeMomentShown << "\n";
    const auto name = [](const auto& pointer) -> std::string { return pointer ? pointer->GetName() : "-"; };
    out << "figure " << name(mpFigure) << ", button " << name(mpE1Button) << " holding "
        << (mpE1Button && mpE1Button->GetItem() ? mpE1Button->GetItem()->GetName() : "-") << ", table "
        << name(mpE1Table) << ", footprints " << name(mpE1Footprints) << ", pedestal " << name(mpE3Pedestal)
        << ", lianas " << name(mpE1Lianas) << ", shelves " << name(mpE4Shelf1) << " " << name(mpE4Shelf2) << "\n";
    for (int i = 0; i < 3; ++i)
        out << "gate " << name(mpE1Gate[i]) << " pointer "
            << (mpGatePointer[i] ? (mpGatePointer[i]->IsEnabled() ? "on" : "off") : "-") << "\n";
    out << "arrows";
    for (const auto* arrow : {&mpE1Arrow[0], &mpE1Arrow[1], &mpE1Arrow[2], &mpE1Arrow[3], &mpE1Arrow[4], &mpE2ArrowE1,
                              &mpE3ArrowE1, &mpE4ArrowE1, &mpE5ArrowE1, &mpSpareArrow})
        out << (*arrow ? " kept" : " -");
    out << "\n";
    for (const auto* list : {&mpE5List, &mpE4List})
        out << "list " << ((*list) ? (*list)->GetName() + " remaining " + std::to_string((*list)->GetRemaining()) +
                                         ((*list)->IsActive() ? " active" : "") + ((*list)->IsFinished() ? " finished" : "")
                                   : std::string("-"))
            << "\n";
    out << "E4 items " << mE4Items.size() << "\n";
    return out.str();
}

} // namespace Brio
