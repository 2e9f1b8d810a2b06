/*
 * Builds the location's five linked sub-scenes, moves the player between them, and keeps their
 * saved state, hints, ambience and ending. BuildScene loads the scenes, resets the progress flags
 * and then calls the builder of each sub-scene, whose handlers set those flags as the player acts.
 * SwitchSubGame is the common way from one sub-scene to another and also changes the HUD between
 * inventory and search, so handlers go through it. Timed steps run as queued commands, and
 * finishing leads through a fade and a cutscene to the next location.
 */
#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/e/TLocationE.h"
#include "game/locations/e/LocationEShared.h"

#include "framework/core/LookupObserver.h"
#include "framework/core/ProgramState.h"
#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/graphics/Color.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hints/HintRules.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"

#include <cstdio>
#include <sstream>

#include <boost/bind/bind.hpp>
#include <boost/serialization/vector.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TLocationE)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

namespace {

// Pairs handlers with the names they are known by. Callbacks bound outside this table, such as
// DropHeldItem and the ambient timers, are queued with SetPersistent(false), so a new timed step
// needs either an entry here or that call.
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

const char* const kTreeSounds[] = {"SND_COMMON_TREES_01", "SND_COMMON_TREES_02", "SND_COMMON_TREES_03"};
const char* const kAnimalSounds[] = {"SND_COMMON_ANIMAL_01", "SND_COMMON_ANIMAL_02", "SND_COMMON_ANIMAL_03",
                                     "SND_COMMON_BIRD_01",   "SND_COMMON_BIRD_02",   "SND_COMMON_BIRD_03"};
// Runs while the player is in E2; SwitchSubGame starts and stops it by this name.
const char* const kWaterSound = "SND_E2_WATER";

// Set when the program starts; the first run of each ambient sound timer clears its own.
bool gTreeSoundsFirstRun = true;
bool gAnimalSoundsFirstRun = true;
// The flags belong to the program and not to one screen, so they outlive a rebuilt location and
// are set again through this registration.
const ProgramStateReset gLocationEFirstRunsReset(&TLocationE::ResetAmbientFirstRuns);

} // namespace

// --- construction ---------------------------------------------------------------------------

TLocationE::TLocationE(IGameApp* app) : LocationFrame(app)
{
    SetUpSubGames({&mSubGameE1, &mSubGameE2, &mSubGameE3, &mSubGameE4, &mSubGameE5}, {});
    // Each sub-scene gets its scene object here, before anything is loaded, so the builders and
    // list set-up can use subGame->scene.
    for (sSubGame* subGame : {&mSubGameE1, &mSubGameE2, &mSubGameE3, &mSubGameE4, &mSubGameE5})
        subGame->scene = Scene::Create();
    SetCurrentSubGame(&mSubGameE1);

    // State that must survive a saved game is registered from here on. A new progress flag or
    // counter needs a line here and, if a fresh build must clear it, one in ResetFlags as well.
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
    // The same nine groups as above in another order, with the minigames first and MacroE1 last. A
    // group added to one list belongs in the other too.
    mEntry.queueOrder = {"SlidersGame", "TwoMatchingMinigame", "HiddenMatchingElements", "Cutscene4", "MacroE5_HO",
                         "MacroE4", "MacroE3", "MacroE2", "MacroE1"};
    mEntry.atlases = {"properties/atlases/Location_E1_atlas.xml",        "properties/atlases/Location_E2_atlas.xml",
                      "properties/atlases/Location_E3_atlas.xml",        "properties/atlases/Location_E4_atlas.xml",
                      "properties/atlases/Location_E5_atlas.xml",        "properties/atlases/Minigame_Sliders_atlas.xml",
                      "properties/atlases/Minigame_HiddenMatching_atlas.xml",
                      "properties/atlases/Minigame_TwoMatching_atlas.xml"};
}

TLocationE::~TLocationE() = default;

// Puts the progress flags and counters to false or zero, not to their starting values. BuildScene
// sets those afterwards: the table's lianas, five hammer blows and the unvisited marks.
// mbAxeMomentShown is not touched here.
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

// Maps 0 to 4 to E1 to E5, the same order as mbSubSceneUnvisited. The index must lie in that
// range.
TLocationE::sSubGame& TLocationE::SubGame(int index)
{
    sSubGame* const records[] = {&mSubGameE1, &mSubGameE2, &mSubGameE3, &mSubGameE4, &mSubGameE5};
    return *records[index];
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
    // New lists are made on each clear, so the lists' elements and the E5 finish callback have to
    // be set again by BuildScene.
    mpE5List = HiddenObjectsList::Create(GetSharedThis(), "E5HO");
    mpE4List = HiddenObjectsList::Create(GetSharedThis(), "E4HO");
    for (const auto& list : {mpE5List, mpE4List})
        if (list)
            list->SetFoundColor(Color(192, 192, 255, 255));
    // The found colour set here holds until SetUpList replaces it with white during a build.
    SetCurrentSubGame(&mSubGameE1);
}

void TLocationE::OnTutorialClosed()
{
    // The search in E5 begins when the tutorial closes, and just while the player is there with
    // the fruits still to be won. A list that is running or finished is left alone.
    if (GetCurrentSubGame() != &mSubGameE5 || mbE5Won || !mpE5List)
        return;
    if (!mpE5List->IsFinished() && !mpE5List->IsActive())
        mpE5List->Activate();
}

// Reacts to whatever has just come onto the cursor, judged by the current sub-scene and the item's
// name. It returns early when the cursor is empty, since every branch reads the held item.
void TLocationE::OnItemTaken()
{
    boost::shared_ptr<Item>& held = GetHeldItem();
    if (!held)
        return;
    sSubGame* current = GetCurrentSubGame();
    if (current == &mSubGameE2 && held->GetName() == kBetterRock.name) {
        // Taking the finished stone brings back Balance2, the picture of the balance with the
        // scale alone.
        mEnableImageA("_root.Balance4", false);
        mEnableImageA("_root.Rope4", false);
        mEnableImageA("_root.Balance2", true);
    } else if (current == &mSubGameE5) {
        if (mpE5List)
            mpE5List->CollectItem(held);
    } else if (current == &mSubGameE4) {
        // The axe's glow and its special moment are handled once. mbAxeMomentShown is saved, so
        // taking the axe again after loading does not repeat them.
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
    // The order matters throughout: scenes are loaded before texts are read from them, flags are
    // reset before objects are built, and the hint rules come after the objects they name.
    BeginBuild();
    SwitchMusic();
    SetLevelParams(2, 1);
    // The localized files of all five sub-scenes go with this first call; the four calls below
    // pass none.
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
    // The text and type arrays run in parallel, so HO_RR labels the type RR. The last argument is
    // how many of each type there are to find: 4 in E5 and 3 in E4.
    SetUpList(mpE5List, mSubGameE5, kE5Texts, kE5Types, 4);
    SetUpList(mpE4List, mSubGameE4, kE4Texts, kE4Types, 3);

    // The lists first in E4 and E5, then each sub-scene's HUD and own objects.
    if (mpE4List)
        mSubGameE4.scene->ReplaceClipContent("_root.List", mpE4List, "List", true);
    if (mpE5List)
        mSubGameE5.scene->ReplaceClipContent("_root.List", mpE5List, "List", true);
    // Comes after the lists have replaced their placeholder clips.
    for (sSubGame* subGame : {&mSubGameE1, &mSubGameE2, &mSubGameE3, &mSubGameE4, &mSubGameE5})
        PlaceHud(*subGame);
    // E5's callback is set here because its search is open from the first visit. E4's is set in
    // OpenE4Search, when the figure has been placed.
    if (mpE5List)
        mpE5List->SetOnFinished(boost::bind(&TLocationE::mE5Win, this));

    ResetFlags();
    // These follow ResetFlags, which would otherwise wipe them. With the count left at 0 the
    // hammer would be refused on the balance.
    mbTableLianas = true;
    miBalanceHitsLeft = 5;
    SetCurrentSubGame(&mSubGameE1);
    MakeMachete();

    BuildE1();
    BuildE2();
    BuildE3();
    BuildE4();
    BuildE5();
    // Set after the builders, because each of their switches marks a sub-scene as visited. The
    // switch to E1 below then clears the first mark, so the player starts with E1 visited and the
    // other four not.
    for (bool& unvisited : mbSubSceneUnvisited)
        unvisited = true;
    SceneReady(nullptr);
    // The current sub-scene is E5 at this point and its search is not won, so leaving it also
    // returns the HUD to the inventory.
    SwitchSubGame(mSubGameE1);
    AddHintRules();

    mCryticMomentsE[0] = Scene::Create();
    mCryticMomentsE[0]->LoadFile("properties/CryticMoments/E1.xml");
    mCryticMomentsE[1] = Scene::Create();
    // Index 1 is the moment that OnItemTaken shows for the axe, although its file is numbered 2.
    mCryticMomentsE[1]->LoadFile("properties/CryticMoments/E2.xml");
    StartAmbience();
    FinishBuild("E1");
}

// Fills one search list with four rows, each a label from the sub-scene's own scene, the item type
// it counts and the number wanted. A missing label becomes an empty string.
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
    // The crush line image is set on the class, so both lists share it, and setting it twice does
    // no more than setting it once. It is skipped when there is no resource manager.
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        HiddenObjectsList::SetCrushLineImage(resources->GetImage("IMAGE_GUI_CRUSH_LINE"));
    // Laid out last, when the rows and the display settings are in place.
    list->Layout();
}

// Lists the steps of the location as numbered hint rules, each with its sub-scene, the object or
// item concerned, a count and a condition. Conditions refer to other rules by number, so
// renumbering a rule means changing each req, MakeAnd and MakeOr that names it. A null condition
// ties the rule to no other.
void TLocationE::AddHintRules()
{
    sSubGame* const e1 = &mSubGameE1;
    sSubGame* const e2 = &mSubGameE2;
    sSubGame* const e3 = &mSubGameE3;
    sSubGame* const e4 = &mSubGameE4;
    sSubGame* const e5 = &mSubGameE5;
    const auto req = [](int index) { return MakeRequiredHint(index); };
    // The figure may go on either shelf, so the search hints accept rule 205 or rule 210.
    const auto shelfDone = [&] { return MakeOr(req(210), 205); };

    // Rules 5 and 6 are alternatives: each carries the negation of the other, so using the machete
    // at one place withdraws the hint for the other. Rule 70 accepts either.
    AddUseHint(5, e1, "Machete", "E1Table", 1, MakeHintNeg(req(6)));
    AddUseHint(6, e1, "Machete", "E1Button", 1, MakeHintNeg(req(5)));
    AddPickHint(10, e1, "Statute", 1, nullptr);
    AddPickHint(20, e1, "Scale", 1, nullptr);
    AddClickHint(30, e1, "E1Stones", 1, nullptr);
    AddPickHint(35, e1, "Rock", 99999, nullptr);
    AddPickHint(31, e2, "Hammer", 1, nullptr);
    AddUseHint(40, e2, "Scale", "E2Balance", 1, req(20));
    AddUseHint(50, e2, "Rock", "E2Balance", 1, MakeAnd(req(40), 30));
    // The count of 5 equals the starting value of miBalanceHitsLeft; changing the number of blows
    // means changing both.
    AddUseHint(60, e2, "Hammer", "E2Balance", 5, MakeAnd(req(50), 31));
    AddPickHint(65, e2, "BetterRock", 1, nullptr);
    AddUseHint(70, e1, "BetterRock", "E1Button", 1, MakeAndConditions(MakeOr(req(5), 6), req(65)));
    AddUseHint(80, e2, "Machete", "E2Root", 1, nullptr);
    AddUseHint(90, e1, "RootStick", "E1Branch", 1, req(80));
    // Rules 91 to 98 are numbered here and 101 to 108 further down. The eight items in each loop
    // must not run into rule 100 or rule 110.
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
    // Asks for all four gifts to the statues, rules 140, 150, 160 and 180, which are the two pairs
    // that release the figure.
    AddPickHint(190, e3, "Figure", 1, MakeAnd(MakeAnd(MakeAnd(req(140), 150), 160), 180));
    AddClickHint(200, e1, "E1Gate3", 1, req(190));
    // Like rules 5 and 6, these exclude each other, since the figure is used up by the first shelf
    // that takes it.
    AddUseHint(205, e4, "Figure", "E4StoneShelf1", 1, MakeAndConditions(MakeHintNeg(req(210)), req(190)));
    AddUseHint(210, e4, "Figure", "E4StoneShelf2", 1, MakeAndConditions(MakeHintNeg(req(205)), req(190)));
    index = 211;
    for (const char* item : {"Bat1", "Bat2", "Bat3", "Bird1", "Bird2", "Bird3", "Spider1", "Spider2", "Spider3"})
        AddPickHint(index++, e4, item, 1, shelfDone());
    AddPickHint(220, e4, "Axe", 1, nullptr);
    // The nine picks above used 211 to 219 and the axe has 220, so the snakes continue at 221 to
    // 223.
    index = 221;
    for (const char* item : {"Snake1", "Snake2", "Snake3"})
        AddPickHint(index++, e4, item, 1, shelfDone());
    AddUseHint(230, e1, "Axe", "E1Root", 3, req(220));
    AddClickHint(240, e1, "E1Gate2", 99, req(230));
    // These rules name the object that leads from one sub-scene to another. The ways back to E1
    // pass null instead of a target.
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

// Takes the pointer by reference so that the delayed call empties the cursor as it is when the
// call runs, not a copy made when it was queued.
void TLocationE::DropHeldItem(boost::shared_ptr<Item>& held)
{
    held.reset();
}

// --- the sub-scene switch -------------------------------------------------------------------

void TLocationE::SwitchSubGame(sSubGame& target)
{
    // Switching to the sub-scene already shown does nothing, so the sounds, panel and visited
    // marks stay as they are.
    sSubGame* const current = GetCurrentSubGame();
    if (&target == current)
        return;
    // An unfinished search has put its own panel in the HUD. The inventory is restored before
    // leaving, or it would be missing in the next sub-scene.
    if ((current == &mSubGameE5 && !mbE5Won) || (current == &mSubGameE4 && mbE4HOActive))
        SwitchHudToInventory();
    // E5 counts as a search until it is won, E4 just between OpenE4Search and mE4OpenPostument.
    // The two cannot both hold, because target is one sub-scene.
    const bool searchE5 = &target == &mSubGameE5 && !mbE5Won;
    const bool searchE4 = &target == &mSubGameE4 && mbE4HOActive;
    if (searchE5 || searchE4) {
        const boost::shared_ptr<HiddenObjectsList>& list = searchE5 ? mpE5List : mpE4List;
        CancelDrag();
        SetInventoryActive(false);
        if (list) {
            // Held inactive until the panel has changed, in the same way as in OpenE4Search.
            list->mSetActive(false);
            if (GetHud())
                GetHud()->ChangePanelMode(1, boost::bind(&HiddenObjectsList::mSetActive, list, true));
            else
                list->mSetActive(true);
        }
    }
    GoToSubGame(&target);
    // Asks which sub-scene is current after the move instead of trusting target, so a mark is
    // cleared just for the one really shown.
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

// Marks the sub-scene as discovered in the notebook before going there, as do the handlers for E3
// to E5. A missing application or notebook skips the mark but not the move.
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
    // Each call plays its sound and queues its own next run, so calling it once keeps it going. On
    // the program's first run the sounds are skipped but the timers still start.
    PlayAnimalSounds();
    PlayTreeSounds();
    AnimateAnimalHeads(4.0f);
}

// Queues one ambient step and keeps its command in a slot: 0 for trees, 1 for animals and 2 for
// heads. The commands are not saved, because OnStateLoaded queues new ones and a saved one would
// run beside them.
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
    // Rand(3) yields 0 to 2, so the volume is 0.4, 0.5 or 0.6.
    const double volume = static_cast<double>(Rand(3) + 4) / 10.0;
    if (!firstRun)
        screen.PlaySoundNamed(sounds[pick], 0, volume, false, 0.0f, false);
    // Cleared even when no sound was played, so the next run is heard.
    firstRun = false;
}

} // namespace

void TLocationE::PlayTreeSounds()
{
    const sSubGame* current = GetCurrentSubGame();
    if (current == &mSubGameE1 || current == &mSubGameE2 || current == &mSubGameE5)
        PlayAmbientSound(*this, kTreeSounds, gTreeSoundsFirstRun);
    // Queued whether or not a sound was played. In E3 and E4 the timer runs on silently, and the
    // sounds return when the player does.
    QueueAmbient(0, boost::bind(&TLocationE::PlayTreeSounds, this), static_cast<float>(Rand(10) + 3));
}

void TLocationE::PlayAnimalSounds()
{
    const sSubGame* current = GetCurrentSubGame();
    if (current == &mSubGameE1 || current == &mSubGameE2 || current == &mSubGameE5)
        PlayAmbientSound(*this, kAnimalSounds, gAnimalSoundsFirstRun);
    QueueAmbient(1, boost::bind(&TLocationE::PlayAnimalSounds, this), static_cast<float>(Rand(10) + 3));
}

// Handles both waiting and moving. A positive argument just queues a call with 0 after that many
// seconds, and a call with 0 moves one head and then starts the next wait. Outside E1 and E2 it
// looks again every 5 seconds.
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
    // These values stand when the sub-scene has no heads, so the wait at the end still has a
    // sensible length.
    float move = 0.5f;
    float stay = 1.0f;
    int count = 0;
    const boost::shared_ptr<Scene>& scene = current->scene;
    // A sub-scene may have no heads: its timer then only waits.
    if (const OptionalLookup optional; scene && scene->FindVar("AnimalHeadsCount") != nullptr)
        scene->QueryVarInt("AnimalHeadsCount", count, 0);
    if (count > 0) {
        // Heads are numbered from 1 in the scene: with a count of 3 the path ends in 1, 2 or 3.
        const int head = Rand(count) + 1;
        BrioVector2 shift;
        scene->QueryVarPoint("AnimalHeadsShift", shift, BrioVector2(0.0f, 0.0f));
        // Times of a timer and speeds over them: a head's move lasts up to a minute.
        move = scene->GetVarFloatIn("AnimalHeadsMoveTime", 0.5f, 0.0f, 60.0f);
        stay = scene->GetVarFloatIn("AnimalHeadsStayTime", 0.5f, 0.0f, 60.0f);
        // The shift is divided by this time below, so a time of zero means no move at all.
        if (move > 0.0f) {
            char path[48];
            std::snprintf(path, sizeof path, "_root.AnimalHead%d", head);
            if (const boost::shared_ptr<TTransform> transform = scene->GetTransform(path)) {
                // Speed is distance over time: a shift of 30 in 0.5 seconds gives 60 per second.
                // The second move has the opposite speed and begins after move plus stay, which
                // brings the head back to where it started.
                MoveTo(transform, shift.x / move, shift.y / move, move, 0.0f, false);
                MoveTo(transform, -shift.x / move, -shift.y / move, move, move + stay, false);
            }
        }
    }
    // The wait covers the whole trip out and back plus at least 5 seconds, so one head's move ends
    // before the next begins. With move 0.5 and stay 1 it is 7 seconds plus the random part. As it
    // is above zero, this call queues a timer and does not recurse further.
    AnimateAnimalHeads(Rand(5.0f) + 2.0f * move + stay + 5.0f);
}

// --- the end --------------------------------------------------------------------------------

void TLocationE::FinishLocation()
{
    // The ending may be asked for more than once, and this lets it run a single time. The flag is
    // set before anything else is started.
    if (mbLeaving || IsDeparting())
        return;
    mbLeaving = true;
    ReportFinished(true);
    PlayOnce("SND_COMMON_NEXT_LOCATION");
    // An empty delayed call serves as a timer for the fade; the cutscene starts from its finish
    // callback.
    AddDelayedCall(boost::function<void()>(), GetFadeTime())
        ->AddFinishCallback(boost::bind(&TLocationE::ShowCutscene4, this));
}

void TLocationE::ShowCutscene4()
{
    // A cutscene already on screen is left alone, so the story note is not added a second time.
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
    // FinishLocation has already reported the location as finished before the cutscene, so the
    // hand-over does not report it again.
    handOver.reportSolved = false;
    HandOver(handOver);
}

// --- what tests look at ---------------------------------------------------------------------

std::string TLocationE::DescribeOwnFields() const
{
    // Writes the state as plain text, with flags as 0 or 1 and a dash for an empty pointer. The
    // four statue flags are run together in the order statute, hat, fruits, water, so 1100 means
    // that the first pair is complete.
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
    // A generic lambda, because the pointers it names are of different types.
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
    // Each list shows its name and how many things remain, followed by active or finished where
    // that holds.
    for (const auto* list : {&mpE5List, &mpE4List})
        out << "list " << ((*list) ? (*list)->GetName() + " remaining " + std::to_string((*list)->GetRemaining()) +
                                         ((*list)->IsActive() ? " active" : "") + ((*list)->IsFinished() ? " finished" : "")
                                   : std::string("-"))
            << "\n";
    out << "E4 items " << mE4Items.size() << "\n";
    return out.str();
}

// The maker of the application's location factory (declared by game/LocationMakers.cpp).
std::shared_ptr<Widget> MakeLocationE(IGameApp* app)
{
    // Made as a shared pointer because ClearScene hands a shared reference to this screen to its
    // lists.
    return std::make_shared<TLocationE>(app);
}

} // namespace Brio
