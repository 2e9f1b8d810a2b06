/*
 * Runs one location from its build to the hand-over to the next one. A hidden-object scene yields
 * the chest key, the chest yields the machete and the machete cuts the path; a rotate game on the
 * casket yields the shed key, and the shed yields the torch. The path can be left once it is cut
 * and the torch is taken. The handlers are tied together by saved flags such as mbPathCleared and
 * mbTorchTaken, and a player who has not finished the tutorial has most objects switched off until
 * its steps release them. BuildScene sets the starting state, and OnStateLoaded repairs what a
 * save leaves out.
 */
#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/a/TLocationA.h"

#include "framework/core/ProgramState.h"
#include "framework/core/Random.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/HintEffects.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"
#include "game/hints/HintRules.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Item.h"
#include "game/items/ItemsUseAnimations.h"
#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/pipes/RotateGame.h"

#include <sstream>

#include <boost/bind/bind.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TLocationA)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

// Bound handlers and commands can be saved under these names and rebuilt from them. The tutorial
// steps are not listed, and the commands that run them are marked as not persistent.
const nsFunctionInfo::FunctionInfoTable gLocationAFunctions(TLocationA::kClassName, {
    {"mMakeBirds", &TLocationA::mMakeBirds},
    {"mMoveSky", &TLocationA::mMoveSky},
    {"mEnableTorch", &TLocationA::mEnableTorch},
    {"mShowCutscene", &TLocationA::mShowCutscene},
    {"mOnHoCompleted", &TLocationA::mOnHoCompleted},
    {"mRelicsTestFunc", &TLocationA::mRelicsTestFunc},
    {"mShedTestFunc", &TLocationA::mShedTestFunc},
    {"mTentsTestFunc", &TLocationA::mTentsTestFunc},
    {"mClothsTestFunc", &TLocationA::mClothsTestFunc},
    {"mTableTestFunc", &TLocationA::mTableTestFunc},
    {"mBottleTestFunc", &TLocationA::mBottleTestFunc},
    {"mCasketTestFunc", &TLocationA::mCasketTestFunc},
    {"mPathTestFunc", &TLocationA::mPathTestFunc},
    {"mLargeChestTst", &TLocationA::mLargeChestTst},
    {"mChestTst", &TLocationA::mChestTst},
    {"mChestClick", &TLocationA::mChestClick},
    {"mTracesTriggerFunc", &TLocationA::mTracesTriggerFunc},
    {"mPathTriggerFunc", &TLocationA::mPathTriggerFunc},
    {"mClothsTriggerFunc", &TLocationA::mClothsTriggerFunc},
    {"mCasketTrigger", &TLocationA::mCasketTrigger},
    {"mObservation1", &TLocationA::mObservation1},
    {"mObservation2", &TLocationA::mObservation2},
    {"mObservation3", &TLocationA::mObservation3},
    {"mExcavationsClick", &TLocationA::mExcavationsClick},
    {"mObservationHint", &TLocationA::mObservationHint},
    {"mOpenCasket", &TLocationA::mOpenCasket},
    {"mGoToNextLevelNow", &TLocationA::mGoToNextLevelNow},
    {"mMakeAnimalSound", &TLocationA::mMakeAnimalSound},
    {"mMakeTreesSound", &TLocationA::mMakeTreesSound},
    {"mSpawnKey", &TLocationA::mSpawnKey},
});

// Named apart: the file may share a unity batch with another location's.
namespace LocationAData {

const char* const kSceneFile = "properties\\SceneA.xml";
const char* const kStringsFile = "properties\\localized\\A.xml";
const char* const kHiddenObjectsFile = "properties\\SceneA_HO.xml";
const char* const kMomentsFile = "properties/CryticMoments/A.xml";
const char* const kCutsceneScript = "properties\\Cutscenes\\Cutscene1.xml";
const char* const kPlaceId = "A";
// The cursor over the excavations while they can be entered.
constexpr int kExcavationsCursor = 13;
// Notebook notes of the traces.
constexpr int kTraceNote = 2;

const char* const kTreeSounds[] = {"SND_COMMON_TREES_01", "SND_COMMON_TREES_02", "SND_COMMON_TREES_03"};
const char* const kAnimalSounds[] = {"SND_COMMON_ANIMAL_01", "SND_COMMON_ANIMAL_02", "SND_COMMON_ANIMAL_03",
                                     "SND_COMMON_BIRD_01",   "SND_COMMON_BIRD_02",   "SND_COMMON_BIRD_03"};

// The first run of each ambient loop in a program run is silent.
bool gTreesFirstRun = true;
bool gAnimalsFirstRun = true;
// Makes both loops start silently again when the program state is reset.
const ProgramStateReset gLocationAFirstRunsReset([] { gTreesFirstRun = gAnimalsFirstRun = true; });

// A loop's volume from the C library's draw: 0.4, 0.5 or 0.6.
double LoopVolume()
{
    return static_cast<double>(MinigameRand() % 3 + 4) / 10.0;
}

} // namespace LocationAData

} // namespace

// The use handlers recognise an item by the name in its entry, so the entry used to create an item
// and the one tested must be the same.
const TLocationA::sItemEntry TLocationA::ChestKeyItem = {"ChestKey", "ChestKey", "ChestKeyDef"};
const TLocationA::sItemEntry TLocationA::ShedKeyItem = {"ShedKey", "ShedKey", "ShedKeyDef"};

std::shared_ptr<Widget> MakeLocationA(IGameApp* app)
{
    return std::make_shared<TLocationA>(app);
}

// --- construction -------------------------------------------------------------------------

TLocationA::TLocationA(IGameApp* app) : LocationFrame(app)
{
    SetUpSubGames({&mSceneA}, {&mHiddenObjects}, false);
    SetScriptSubGame(&mSceneA);
    // The saved fields, in save order, with the values a clear gives them; the hidden objects
    // once done stay so.
    SavedField(mCasketHint);
    SavedField(mExcavationsHint);
    for (bool* flag : {&mbShedOpened, &mbChestOpened, &mbCasketOpened})
        SavedField(*flag, false);
    // The one flag here that starts as true: mCasketTrigger launches the rotate game only while it
    // is set, and mOpenCasket clears it.
    SavedField(mbCasketLocked, true);
    for (bool* flag : {&mbTorchTaken, &mbPathTraceRevealed, &mbTentTraceRevealed, &mbPathCleared, &mbTutorialDone,
                       &mbHelpHintShown, &mbTutorialStarted})
        SavedField(*flag, false);
    for (boost::shared_ptr<ActiveObject>* object : {&mWallRuins, &mPath, &mTents, &mSpade, &mChest, &mCloths, &mCasket,
                                                    &mStatues2, &mStatues3, &mCeramics, &mTraces, &mExcavations})
        SavedField(*object);
    SavedField(mChestKey);
    SavedField(mShedKey);
    SavedField(mMachete);
    SavedField(mCommand);
    SavedField(mBirdsLeft);
    SavedField(mBirdsRight);
    SavedField(mBirdsUp);
    SavedField(mCasketPointer);
    SavedField(mPathPointer);
    KeptField(mbHoDone, false);

    mEntry.groups = {"RotateGame", "Cutscene1", "CampGame"};
    mEntry.atlases = {"properties/atlases/Location_A_atlas.xml", "properties/atlases/Minigame_Rotate_atlas.xml",
                      "properties/atlases/Cutscene1_atlas.xml"};
    mEntry.faderToFront = false;
    mEntry.firstCutsceneFlag = kCutsceneFlag;
    mEntry.firstCutsceneScript = LocationAData::kCutsceneScript;
}

TLocationA::~TLocationA() = default;

// --- entry and build ----------------------------------------------------------------------

void TLocationA::ShowFirstEntryCutscene()
{
    // Goes through mShowCutscene so that the string table is loaded before the cutscene starts.
    mShowCutscene();
}

void TLocationA::mShowCutscene()
{
    // The cutscene's text is in A's table, which the build reads only later.
    if (IGameApp* app = GetGameApp())
        app->LoadProperties(LocationAData::kStringsFile);
    // The class name in the call matters: an unqualified call would reach this class's override,
    // which calls mShowCutscene again without end.
    LocationFrame::ShowFirstEntryCutscene();
}

// Loads the scene first, then makes the objects, pointers and hints that refer to it, and last
// chooses between the tutorial state and the free state. Handlers called during the build need
// their objects to exist already, so the calls that reveal the traces come after the objects are
// made.
void TLocationA::BuildScene()
{
    BeginBuild();
    SwitchMusic();
    SetLevelParams(3, 0);
    LoadSubScene(mSceneA, {LocationAData::kStringsFile, "properties\\localized\\Tutorial.xml"},
                 LocationAData::kSceneFile);
    PlaceHud(mSceneA);
    SetCurrentSubGame(&mSceneA);

    // Empty handlers for objects that have no click or use reaction of their own.
    const ActiveObject::UseHandler noUse;
    const ActiveObject::ClickHandler noClick;
    mPath = MakeObjectFrom("path", "PathDef", Click(&TLocationA::mPathTriggerFunc), Use(&TLocationA::mPathTestFunc),
                           "_root.tent");
    mTraces = MakeObjectFrom("traces", "TracesDef", Click(&TLocationA::mTracesTriggerFunc), noUse, "_root.tent");
    mTents = MakeObjectFrom("tents", "TentsDef", noClick, Use(&TLocationA::mTentsTestFunc), "_root.tent");
    MakeObjectFrom("shed", "ShedDef", noClick, Use(&TLocationA::mShedTestFunc), "_root.tent");
    mCloths = MakeObjectFrom("cloths", "ClothsDef", Click(&TLocationA::mClothsTriggerFunc),
                             Use(&TLocationA::mClothsTestFunc), "_root.tent");
    MakeObjectFrom("table", "TableDef", noClick, Use(&TLocationA::mTableTestFunc), "_root.tent");
    // Not the same object as "Chest" further down: this one stands in the tent and has no
    // handlers, while the other takes the chest key. The names differ only in case.
    MakeObjectFrom("chest", "TentChestDef", noClick, noUse, "_root.tent");
    MakeObjectFrom("bottle", "BottleDef", noClick, Use(&TLocationA::mBottleTestFunc), "_root.tent");
    mCasket = MakeObjectFrom("casket", "CasketDef", Click(&TLocationA::mCasketTrigger),
                             Use(&TLocationA::mCasketTestFunc), "_root.tent");
    mWallRuins = MakeObjectFrom("wallRuins", "WallRuins", Click(&TLocationA::mObservation1),
                                Use(&TLocationA::mRelicsTestFunc), "_root.dig");
    MakeObjectFrom("ruins", "Ruins", noClick, Use(&TLocationA::mRelicsTestFunc), "_root.dig");
    // The two statues share one click handler and one observation; see mObservation2.
    mStatues2 = MakeObjectFrom("statues2", "Statues2", Click(&TLocationA::mObservation2),
                               Use(&TLocationA::mRelicsTestFunc), "_root.dig");
    mStatues3 = MakeObjectFrom("statues3", "Statues3", Click(&TLocationA::mObservation2),
                               Use(&TLocationA::mRelicsTestFunc), "_root.dig");
    mCeramics = MakeObjectFrom("ceramics", "Ceramics", Click(&TLocationA::mObservation3),
                               Use(&TLocationA::mRelicsTestFunc), "_root.dig");
    mSpade = MakeObjectFrom("spade", "SpadleDef", noClick, noUse, "_root.dig");
    MakeObjectFrom("spatula1", "SpatulaDef1", noClick, noUse, "_root.dig");
    MakeObjectFrom("spatula2", "SpatulaDef2", noClick, noUse, "_root.dig");
    MakeObjectFrom("smallbrush", "SmallBrushDef", noClick, noUse, "_root.dig");
    MakeObjectFrom("largebrush", "LargeBrushDef", noClick, noUse, "_root.dig");
    mChest = MakeObjectFrom("Chest", "ChestDef", Click(&TLocationA::mChestClick), Use(&TLocationA::mChestTst),
                            "_root.chests");
    mExcavations = MakeObjectFrom("Excavations", "ExcavationsDef", Click(&TLocationA::mExcavationsClick), noUse);

    if (mExcavations) {
        // Stays off until TutorialStep2 turns it on, or until the end of the build when the
        // tutorial was finished earlier.
        mExcavations->mSetActive(false);
        if (mExcavations->GetButton())
            mExcavations->GetButton()->SetOverCursor(LocationAData::kExcavationsCursor);
    }
    // Both traces are revealed by the build: their notes are in the notebook from the start.
    if (mCloths)
        mClothsTriggerFunc(*mCloths);
    // This sets mbPathTraceRevealed, so a later click on the cut path takes the branch in
    // mPathTriggerFunc that leaves directly. As the path is not cut yet, it also gets its dense
    // hint text.
    if (mTraces)
        mTracesTriggerFunc(*mTraces);
    ResetOverlays();
    // Switched on again at the end of the build when the tutorial is already done, otherwise by
    // FinishTutorial.
    SetObjectsActive({&mCloths, &mWallRuins, &mPath, &mTraces, &mStatues2, &mStatues3, &mCeramics}, false);

    if (mSceneA.scene) {
        mBirdsLeft = mSceneA.scene->GetClip("_root.birdsL");
        mBirdsRight = mSceneA.scene->GetClip("_root.birdsR");
        mBirdsUp = mSceneA.scene->GetClip("_root.birdsU");
    }
    // Rand(5) gives 0 to 4, so the first birds come after 2 to 6 seconds; mMakeBirds then
    // schedules itself.
    AddCommand(boost::bind(&TLocationA::mMakeBirds, this), 0.0f, 2.0f + static_cast<float>(Rand(5)));
    // The HUD has its scene once built (SceneReady); the torch is hidden until taken.

    mCasketPointer = AddMinigamePointer("M1", mCasket, false);
    // Starts disabled; mPathTestFunc enables it when the machete has cut the path.
    mPathPointer = AddChangeLocationPtr("MacroB", "ArrowL", "SND_COMMON_MACRO_PTR", mPath, false);

    SetUpHiddenObjects(mHiddenObjects, LocationAData::kHiddenObjectsFile,
                       boost::bind(&TLocationA::mOnHoCompleted, this));
    PlaceHud(mHiddenObjects.GetSubGame(), std::string());

    mSceneA.mbNoWalkSnd = true;
    SceneReady(&mSceneA);
    // The hidden-object part has to be told of each change of sub game separately; the later calls
    // to GoToSubGame are paired with this call too.
    mHiddenObjects.OnSubGameChanged(GetCurrentSubGame());
    ShowHudTorch(false);

    // The first number is the action index, and MakeRequiredHint names the index a hint depends
    // on: the chest's hint refers to 10, the excavations, where its key is found. This hint and
    // the casket's are kept in members so that their counts can be set to 0 when the action is
    // done.
    mExcavationsHint = AddClickHint(10, &mSceneA, "Excavations", 99999, nullptr);
    AddUseHint(20, &mSceneA, ChestKeyItem.name, "Chest", 1, MakeRequiredHint(10));
    mCasketHint = AddClickHint(30, &mSceneA, "casket", 99999, nullptr);
    AddUseHint(40, &mSceneA, ShedKeyItem.name, "shed", 1, nullptr);
    AddUseHint(50, &mSceneA, kMachete.name, "path", 1, nullptr);
    // It shares the casket's action index.
    AddClickHint(30, &mSceneA, "path", 999, MakeRequiredHint(50));

    LoadCryticMoments(LocationAData::kMomentsFile);
    mMakeAnimalSound();
    mMakeTreesSound();

    // FinishTutorial records the class name as a completed game, so a player who has been through
    // it once gets the open state at later builds.
    mbTutorialDone = IsGameCompleted(kClassName);
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    // With the tutorial already done at build time the help hint counts as shown, so it can only
    // appear in a visit during which the tutorial gets finished.
    mbHelpHintShown = mbTutorialDone || (profile && profile->GetBool(kHelpHintFlag, false));
    if (mbTutorialDone) {
        mChestKey.reset();
        if (mCasketPointer)
            mCasketPointer->mMinigamePointerEnable(true);
        SetObjectsActive({&mWallRuins, &mCloths, &mPath, &mTraces, &mStatues2, &mStatues3, &mCeramics, &mExcavations},
                         true);
    } else {
        // OnTutorialClosed starts the first step. The casket is held back longer than the other
        // objects: mOnHoCompleted turns it on, not FinishTutorial.
        mTutorialNext = boost::bind(&TLocationA::TutorialStep1, this);
        SetObjectsActive({&mCasket}, false);
        SetGlimmeringEnabled(false);
        EnableHudButtons(false);
    }
    FinishBuild(LocationAData::kPlaceId, true, false);
}

void TLocationA::ClearScene()
{
    // These members are not registered as saved fields in the constructor, so they are put back by
    // hand. mTutorialCloseUp is a plain pointer into the scene and must not outlive it.
    mTutorialNext.clear();
    mRotateGame.reset();
    mTutorialCloseUp = nullptr;
    mShedMoment = 0;
    LocationFrame::ClearScene();
}

void TLocationA::UpdateLocation(float dt)
{
    // The HUD gives its buttons back after each message it blocked them for; the tutorial
    // keeps the hint, reset and question buttons out of reach until it is done.
    if (!mbTutorialDone && IsSceneReady())
        EnableHudButtons(false);
    UpdateHelpHint(dt);
    mHiddenObjects.UpdateCursor();
    WatchShedMoment();
}

// Takes the addresses of the members, so the list copies no shared pointers. An object that was
// not made is empty and is passed over.
void TLocationA::SetObjectsActive(std::initializer_list<const boost::shared_ptr<ActiveObject>*> objects, bool active)
{
    for (const boost::shared_ptr<ActiveObject>* object : objects)
        if (*object)
            (*object)->mSetActive(active);
}

void TLocationA::EnableHudButtons(bool enable)
{
    // The cast of a null pointer gives null, so the one test covers both a missing HUD and a HUD
    // of another type.
    auto* hud = dynamic_cast<TMenuWidget*>(GetHud().get());
    if (hud == nullptr)
        return;
    for (const std::shared_ptr<ButtonEx>& button :
         {hud->GetHintButton(), hud->GetResetButton(), hud->GetQuestionButton()})
        if (button)
            button->SetHitWhenHidden(enable);
}

void TLocationA::ShowHudTorch(bool shown)
{
    if (!GetHud())
        return;
    // The torch picture belongs to the HUD's own scene, not to scene A, so the path is looked up
    // there. Before that scene exists the call does nothing, which is why the build calls it after
    // SceneReady.
    const boost::shared_ptr<Scene> hudScene = GetHud()->GetScene();
    if (!hudScene)
        return;
    if (hudScene->GetContentAs<TImageExRenderable>("_root.Torch"))
        mEnableImageB("_root.Torch", hudScene, shown);
}

// --- item use -----------------------------------------------------------------------------

eUseResult TLocationA::mTentsTestFunc(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    // The cloths and the table pass their items on to this handler, so a change here alters the
    // reaction of all three.
    return ItemWarning(item, kMachete.name, "FuriedWarning");
}

eUseResult TLocationA::mClothsTestFunc(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return mTentsTestFunc(object, item);
}

eUseResult TLocationA::mTableTestFunc(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    return mTentsTestFunc(object, item);
}

eUseResult TLocationA::mBottleTestFunc(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "BottleWarning");
}

eUseResult TLocationA::mRelicsTestFunc(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "RelicsWarning");
}

// No item opens the casket; the rotate game does. The machete and both keys therefore get a
// refusal with a text, which for the machete and the chest key depends on whether the casket is
// open, and other items are reported as not handled.
eUseResult TLocationA::mCasketTestFunc(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (Named(item, kMachete.name)) {
        ShowSceneText(mbCasketOpened ? "CasketWarningB" : "CasketWarningA");
        return USE_WRONG;
    }
    if (Named(item, ChestKeyItem.name)) {
        PlayOnce("SND_COMMON_WRONG_KEY");
        ShowSceneText(mbCasketOpened ? "CasketOpenedWarning" : "CasketKeyWarning");
        return USE_WRONG;
    }
    if (Named(item, ShedKeyItem.name)) {
        ShowSceneText("CasketKey2Warning");
        return USE_WRONG;
    }
    return USE_NOT_HANDLED;
}

eUseResult TLocationA::mChestTst(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (Named(item, ChestKeyItem.name)) {
        if (mChest)
            mChest->SetHintText(SceneText("OpenedChestContext"));
        // Empties the caller's pointer, so the key is spent. The location gave up its own share in
        // mSpawnKey.
        item.reset();
        mMachete = CreateItemAtRef(kMachete.name, kMachete.type, kMachete.element, 300.0f, 300.0f);
        if (mMachete) {
            mMachete->SetUseAnimation(boost::bind(&ItemsUseAnimations::mMacheteAnim, _1, _2));
            // During the tutorial the machete can be seen but not picked up; FinishTutorial makes
            // it pickable and drops the reference held here.
            if (IsTutorialRunning())
                mMachete->SetPickable(false);
        }
        SpawnParticlesAtObject("PARTICLE_JEWEL_SPARKLE", "_root.chests.Chest", false);
        PlayOnce("SND_COMMON_CHEST_OPEN_01");
        mEnableImageA("_root.BoxOpened", true);
        mbChestOpened = true;
        return USE_CORRECT;
    }
    if (Named(item, kMachete.name)) {
        ShowSceneText("ChestWarning2");
        return USE_WRONG;
    }
    // The use handler stays on the chest after it opens, so the shed key can still be tried; the
    // text then says that the chest is open rather than that the key does not fit.
    if (Named(item, ShedKeyItem.name)) {
        PlayOnce("SND_COMMON_WRONG_KEY");
        ShowSceneText(mbChestOpened ? "ChestOpenedWarning" : "KeyNotFit");
        return USE_WRONG;
    }
    return USE_NOT_HANDLED;
}

eUseResult TLocationA::mLargeChestTst(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (Named(item, ChestKeyItem.name)) {
        ShowSceneText("KeyNotFit");
        return USE_WRONG;
    }
    if (Named(item, kMachete.name)) {
        ShowSceneText("ChestWarning");
        return USE_WRONG;
    }
    return USE_NOT_HANDLED;
}

eUseResult TLocationA::mShedTestFunc(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (Named(item, kMachete.name)) {
        ShowSceneText("ShedWarning1");
        return USE_WRONG;
    }
    // The wrong key is answered without touching the caller's pointer, so the player does not lose
    // it.
    if (Named(item, ChestKeyItem.name)) {
        PlayOnce("SND_COMMON_BAD_KEY");
        ShowSceneText("KeyNotFit");
        return USE_WRONG;
    }
    if (!Named(item, ShedKeyItem.name))
        return USE_NOT_HANDLED;
    // The shed opens: the torch is taken once its moment has been shown.
    object.SetUseHandler(ActiveObject::UseHandler());
    object.SetHintText(SceneText("OpenedShedHint"));
    item.reset();
    // Both references go, the caller's and the location's, so that the location does not keep a
    // spent key alive.
    mShedKey.reset();
    mbShedOpened = true;
    mEnableImageA("_root.DoorsOpened", true);
    ShowMajorHint(mCryticMoments);
    // Set before the call below, which returns at once while the value is 0. That call also hands
    // over the torch immediately when there is no overlay to wait for.
    mShedMoment = 1;
    WatchShedMoment();
    PlayOnce("SND_COMMON_SHED_OPEN");
    PlayOnce("SND_COMMON_TORCH_GET");
    return USE_CORRECT;
}

// Waits for the shed's overlay in three states: 0 is idle, 1 is opened but not yet seen on screen,
// 2 is seen. With an overlay the value goes from 1 to 2 when it becomes active, then to 0 when it
// closes, and the torch is handed over at that moment. While the value is 1 and the overlay exists
// but is not active yet, the method just waits for the next update.
void TLocationA::WatchShedMoment()
{
    if (mShedMoment == 0)
        return;
    const bool onScreen = mMajorHintScreen && mMajorHintScreen->IsActive();
    if (onScreen) {
        mShedMoment = 2;
        return;
    }
    // Without the overlay (or the moments scene) there is nothing to wait for.
    if (mShedMoment == 2 || !mMajorHintScreen || !mCryticMoments) {
        // Back to idle before the torch is handed over, so that later updates do not hand it over
        // again.
        mShedMoment = 0;
        mEnableTorch();
    }
}

void TLocationA::mEnableTorch()
{
    // This flag, not the picture, is what mPathTriggerFunc tests before it lets the player leave.
    mbTorchTaken = true;
    ShowHudTorch(true);
    mEnableImageA("_root.TorchClip.TorchParticle", true);
    PlayOnce("SND_COMMON_HINT");
}

eUseResult TLocationA::mPathTestFunc(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    // The caller's pointer is left alone here, unlike the keys in the chest and shed handlers, so
    // this handler does not spend the machete.
    if (!Named(item, kMachete.name))
        return USE_NOT_HANDLED;
    ShowSceneText(mbPathTraceRevealed ? "PathCleared" : "PathCleared2");
    // The path can be cut once only; from here on it reacts through its click handler.
    object.SetUseHandler(ActiveObject::UseHandler());
    if (mPath)
        mPath->SetHintText(std::string());
    mbPathCleared = true;
    mStartFaderA("_root.Jungle", 0.0f, false);
    PlayOnce("SND_COMMON_BUSH_CUT_01");
    if (mPathPointer)
        mPathPointer->SetEnabled(true);
    return USE_CORRECT;
}

// --- clicks -------------------------------------------------------------------------------

void TLocationA::mChestClick(ActiveObject& object)
{
    // A click on the chest is also what ends the first tutorial close-up; outside the tutorial
    // this call does nothing.
    EndTutorialCloseUp(object);
    if (!mbChestOpened)
        PlayOnce("SND_COMMON_CHEST_TRY");
}

// The order of the tests decides what the player learns: an uncut path stays silent, a cut path
// without the torch gives the warning, and only then does the trace matter. With the trace known,
// the location is left after half a second; otherwise the trace is revealed first and leaving
// waits for the message to close.
void TLocationA::mPathTriggerFunc(ActiveObject& /*object*/)
{
    if (!mbPathCleared || IsDeparting())
        return;
    if (!mbTorchTaken) {
        ShowSceneText("NeedTorchWarning");
        return;
    }
    if (mbPathTraceRevealed) {
        LeaveLater(0.5f);
        return;
    }
    RevealPathTrace();
    mOnMessageClosed = boost::bind(&TLocationA::mGoToNextLevelNow, this);
}

void TLocationA::mTracesTriggerFunc(ActiveObject& object)
{
    object.SetHintText(SceneText("SignHint2"));
    if (!mbPathTraceRevealed)
        RevealPathTrace();
}

void TLocationA::RevealPathTrace()
{
    // Once the path is cut its hint text has been emptied by mPathTestFunc, and it must not be
    // filled again with the dense text.
    if (!mbPathCleared && mPath)
        mPath->SetHintText(SceneText("PathDenseHint"));
    mbPathTraceRevealed = true;
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->AddNote(LocationAData::kTraceNote, LocationAData::kPlaceId, "A_SignHint1",
                              app->GetString("A_NOTE_TRACE_2"));
}

void TLocationA::mClothsTriggerFunc(ActiveObject& /*object*/)
{
    // The flag keeps a second call from adding the same notebook note again.
    if (mbTentTraceRevealed)
        return;
    mbTentTraceRevealed = true;
    if (mTents)
        mTents->SetHintText(SceneText("EmptyTentHint"));
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->AddNote(LocationAData::kTraceNote, LocationAData::kPlaceId, "A_SignHint0",
                              app->GetString("A_NOTE_TRACE_1"));
}

// Shared by the three observations: shows the text at the object's position, passes on the note's
// id, and arranges for the tutorial panel to follow when the message closes. Callers remove the
// click handler first, so an observation is made once.
void TLocationA::Observe(ActiveObject& object, const char* variable, const char* hintId, const char* noteId)
{
    const BrioVector2 at = object.GetPosition();
    RevealObservable(at.x, at.y, LocationAData::kPlaceId, hintId, noteId, SceneText(variable),
                     kMessageFade);
    mOnMessageClosed = boost::bind(&TLocationA::mObservationHint, this);
}

void TLocationA::mObservation1(ActiveObject& object)
{
    object.SetClickHandler(ActiveObject::ClickHandler());
    Observe(object, "Observation1", "A_Observation1", "A_NOTE_OBS_1");
}

void TLocationA::mObservation2(ActiveObject& object)
{
    // Both statues lose their handler whichever was clicked, because they give the same
    // observation and note.
    for (const boost::shared_ptr<ActiveObject>& statues : {mStatues2, mStatues3})
        if (statues)
            statues->SetClickHandler(ActiveObject::ClickHandler());
    Observe(object, "Observation2", "A_Observation2", "A_NOTE_OBS_2");
}

void TLocationA::mObservation3(ActiveObject& object)
{
    object.SetClickHandler(ActiveObject::ClickHandler());
    Observe(object, "Observation3", "A_Observation3", "A_NOTE_OBS_3");
}

void TLocationA::mObservationHint()
{
    // The panel belongs to the first observation a player makes. If the wall ruins come first,
    // their message is followed by the panel and the mark is stored, so closing the ceramics'
    // message later shows nothing more.
    if (IsGameCompleted(kObservationTutorial))
        return;
    ShowTutorialPanel(SceneText("TutorialHint9"), boost::function<void()>(), true, true);
    AddCompletedGame(kObservationTutorial);
}

// --- the hidden objects of the excavations ------------------------------------------------

void TLocationA::mExcavationsClick(ActiveObject& object)
{
    // Clicking the excavations ends the second tutorial close-up, and goes on to the hidden
    // objects in the same click unless they are already done.
    EndTutorialCloseUp(object);
    if (!mbHoDone)
        EnterExcavations();
}

void TLocationA::EnterExcavations()
{
    sSubGame* target = &mHiddenObjects.GetSubGame();
    // An empty call used as a timer: the switch happens in its finish callbacks once the fade time
    // is over.
    const CommandPtr command = AddDelayedCall(boost::function<void()>(), GetFadeTime());
    command->AddFinishCallback([this, target] { GoToSubGame(target); });
    command->AddFinishCallback([this, target] { mHiddenObjects.OnSubGameChanged(target); });
    // The callbacks are lambdas that hold plain pointers and have no registered name, so the
    // command must not go into a save.
    command->SetPersistent(false);
}

void TLocationA::mOnHoCompleted()
{
    // The way back is the mirror of EnterExcavations, but without the wait: first the sub game
    // changes, then the hidden objects are told.
    GoToSubGame(&mSceneA);
    mHiddenObjects.OnSubGameChanged(&mSceneA);
    mSpawnKey();
    SwitchHudToInventory();
    // Blocks mExcavationsClick from now on, and it is registered as a kept field, so clearing the
    // scene does not undo it.
    mbHoDone = true;
    if (mExcavations) {
        mExcavations->mSetActive(false);
        if (mExcavations->GetButton())
            mExcavations->GetButton()->SetOverCursor(0);
    }
    if (mExcavationsHint) {
        // A count of 0 marks the action as done; the flags are rebuilt so that the change takes
        // effect.
        mExcavationsHint->SetCount(0);
        RebuildActionFlags();
    }
    if (mCasketPointer)
        AddDelayedCall(boost::bind(&MinigamePointer::mMinigamePointerEnable, mCasketPointer, true), 2.0f);
    // During the tutorial the casket has been off up to this point, so the rotate game cannot be
    // started before the hidden objects are finished.
    SetObjectsActive({&mCasket}, true);
}

void TLocationA::mSpawnKey()
{
    mChestKey = CreateItemAtRef(ChestKeyItem.name, ChestKeyItem.type, ChestKeyItem.element, 0.0f, 0.0f);
    ReturnHeldItem();
    // The member serves only while the key is being created; afterwards the location holds no
    // share of it.
    mChestKey.reset();
}

// --- the rotate game on the casket --------------------------------------------------------

void TLocationA::mCasketTrigger(ActiveObject& /*object*/)
{
    // After a win the casket no longer reacts, even if the click handler is still set.
    if (!mbCasketLocked)
        return;
    // A click while the push is pending (or while leaving) starts nothing.
    if (IsLaunchPending() || IsDeparting())
        return;
    // Set here and again in OnRotateGameExit, so that the time spent in the rotate game does not
    // count as idling towards the help hint.
    SetIdleCountdown(kIdleSeconds);
    LaunchMinigame(
        mRotateGame,
        [this] {
            auto rotate = std::make_shared<TRotateGame>(GetGameApp(), kRotateLevel);
            rotate->SetSingleLevelMode();
            return rotate;
        },
        boost::bind(&TLocationA::OnRotateGameResult, this, _1), boost::bind(&TLocationA::OnRotateGameExit, this));
}

void TLocationA::OnRotateGameResult(const sMinigameResult& result)
{
    // Only a win opens the casket. The call goes through a command instead of running inside the
    // result callback, and mOpenCasket has a registered name under which it can be saved.
    if (result.Won())
        AddCommand(boost::bind(&TLocationA::mOpenCasket, this), 0.0f, 0.1f);
}

void TLocationA::OnRotateGameExit()
{
    SetIdleCountdown(kIdleSeconds);
}

void TLocationA::mOpenCasket()
{
    // The pointer doubles as the mark for a casket that is still closed: the last line resets it,
    // so a second call returns here and creates no second key.
    if (!mCasketPointer)
        return;
    mbCasketLocked = false;
    if (mCasket)
        mCasket->SetHintText(std::string());
    mShedKey = CreateItemAtRef(ShedKeyItem.name, ShedKeyItem.type, ShedKeyItem.element, 980.0f, 390.0f);
    mbCasketOpened = true;
    if (mCasket)
        mCasket->SetClickHandler(ActiveObject::ClickHandler());
    // The shed key follows the same rule as the machete: visible during the tutorial, but pickable
    // only after FinishTutorial.
    if (IsTutorialRunning()) {
        SetIdleCountdown(kIdleSeconds);
        if (mShedKey)
            mShedKey->SetPickable(false);
    }
    if (mCasketHint) {
        mCasketHint->SetCount(0);
        RebuildActionFlags();
    }
    PlayOnce("SND_COMMON_CHEST_OPEN_02");
    mEnableImageA("_root.casket", true);
    mCasketPointer->mMinigamePointerEnable(false);
    mCasketPointer.reset();
}

// --- leaving for location B ---------------------------------------------------------------

void TLocationA::LeaveLater(float delay)
{
    AddCommand(boost::bind(&TLocationA::mGoToNextLevelNow, this), 0.0f, delay);
}

void TLocationA::mGoToNextLevelNow()
{
    // Two quick clicks on the path can queue two of these calls within the half second; the second
    // one stops here once the departure has begun.
    if (IsDeparting())
        return;
    PlayOnce("SND_COMMON_NEXT_LOCATION");
    sHandOver handOver;
    handOver.nextClass = kNextLocation;
    HandOver(handOver);
}

// --- the tutorial -------------------------------------------------------------------------

void TLocationA::OnTutorialClosed()
{
    // Closing the tutorial window more than once starts the steps only once.
    if (mbTutorialStarted || mbTutorialDone)
        return;
    mTutorialNext = boost::bind(&TLocationA::TutorialStep1, this);
    // The tutorial's steps stay out of the save: its load starts the tutorial again.
    AddCommand(mTutorialNext, 0.0f, 0.5f)->SetPersistent(false);
    mbTutorialStarted = true;
}

// Each step stores the one after it in mTutorialNext and passes it to the close-up as its
// callback. mTutorialCloseUp remembers the widget whose click ends the close-up, so here the chain
// goes on when the player clicks the chest.
void TLocationA::TutorialStep1()
{
    ShowTutorialPanel(SceneText("TutorialHint1"), boost::function<void()>(), false, false);
    mTutorialNext = boost::bind(&TLocationA::OnTutorialStep1Closed, this);
    mTutorialCloseUp = mChest.get();
    ZoomOnWidgetWithCallback(mChest.get(), mTutorialNext, 0, 0.3f);
}

void TLocationA::OnTutorialStep1Closed()
{
    CloseOverlays();
    mTutorialNext = boost::bind(&TLocationA::TutorialStep2, this);
    // Two seconds without a panel separate the first step from the second.
    AddCommand(mTutorialNext, 0.0f, 2.0f)->SetPersistent(false);
}

void TLocationA::TutorialStep2()
{
    ShowTutorialPanel(SceneText("TutorialHint2"), boost::function<void()>(), false, false);
    // The excavations must be active before the close-up starts, because the player has to click
    // them to end it.
    SetObjectsActive({&mExcavations}, true);
    mExclusiveAllowed = true;
    mTutorialNext = boost::bind(&TLocationA::FinishTutorial, this);
    mTutorialCloseUp = mExcavations.get();
    ZoomOnWidgetWithCallback(mExcavations.get(), mTutorialNext, 0, 1.0f);
}

void TLocationA::EndTutorialCloseUp(ActiveObject& object)
{
    // A click on another object leaves the close-up alone. After the tutorial the pointer is null,
    // so no object matches and the click handlers can call this without a test.
    if (mTutorialCloseUp != &object)
        return;
    // Cleared first, because ending the zoom may run the step's callback, which should not find
    // the old close-up still set.
    mTutorialCloseUp = nullptr;
    EndZoomOnWidget(object.GetButton().get());
}

void TLocationA::FinishTutorial()
{
    CloseOverlays();
    mTutorialNext.clear();
    mExclusiveAllowed = false;
    // The casket is missing from this list on purpose of the order of play: it becomes active when
    // the hidden objects are completed.
    SetObjectsActive({&mStatues2, &mStatues3, &mCeramics, &mWallRuins, &mPath, &mTraces, &mCloths}, true);
    for (boost::shared_ptr<Item>* item : {&mShedKey, &mMachete}) {
        if (*item)
            (*item)->SetPickable(true);
        // This resets the shared pointer member, not the item: the location lets go of its share,
        // and an empty member is harmless here.
        item->reset();
    }
    EnableHudButtons(true);
    // Makes the next build skip the tutorial; the flag below serves the current visit and its
    // saves.
    AddCompletedGame(kClassName);
    SetIdleCountdown(kIdleSeconds);
    mbTutorialDone = true;
    SetGlimmeringEnabled(true);
}

void TLocationA::OnStateLoaded()
{
    // What the HUD's own scene and the shed moment hold is not part of the save: a shed
    // opened without the torch taken hands the torch over at once, or the path stays dark.
    ShowHudTorch(mbTorchTaken);
    if (mbShedOpened && !mbTorchTaken)
        mEnableTorch();
    if (mbTutorialDone)
        return;
    mTutorialNext.clear();
    mTutorialCloseUp = nullptr;
    // An unfinished tutorial starts over after a load, so these two go back to where a new build
    // has them: TutorialStep2 turns on the excavations, and completing the hidden objects turns on
    // the casket.
    SetObjectsActive({&mCasket, &mExcavations}, false);
    if (mCasketPointer)
        mCasketPointer->mMinigamePointerEnable(false);
    EnableHudButtons(false);
    AddCommand(boost::bind(&TLocationA::TutorialStep1, this), 0.0f, 2.0f)->SetPersistent(false);
}

// --- the help hint ------------------------------------------------------------------------

void TLocationA::UpdateHelpHint(float dt)
{
    // The countdown runs only between the end of the tutorial and the first showing of the hint.
    if (!mbTutorialDone || mbHelpHintShown || !GetHud())
        return;
    SetIdleCountdown(GetIdleCountdown() - dt);
    // A hint that was never shown is untimed, which reads as visible.
    const auto onScreen = [](const std::shared_ptr<Hint>& hint) {
        return hint && hint->IsTimed() && hint->IsVisible();
    };
    const bool hintTextShown =
        onScreen(mTooltipHint) || onScreen(mTutorialHint) || (mMajorHintScreen && mMajorHintScreen->IsActive());
    // Anything else on screen restarts the wait at kHelpHintIdle, so the hint comes only after an
    // unbroken quiet stretch of that length.
    if (GetHud()->IsBusy() || GetHud()->IsTrophyShown() || hintTextShown) {
        SetIdleCountdown(kHelpHintIdle);
        return;
    }
    if (GetIdleCountdown() > 0.0f)
        return;
    // Stored twice: the field stops the countdown in this visit, and the profile flag stops it in
    // later builds.
    mbHelpHintShown = true;
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        profile->SetBool(kHelpHintFlag, true);
    ReturnHeldItem();
    ShowHelpHintOnHintButton(true);
}

// --- ambience -----------------------------------------------------------------------------

void TLocationA::mMakeTreesSound()
{
    // The argument must match the length of the array: Rand(3) gives 0 to 2. The animal sounds do
    // the same with six names.
    const char* sound = LocationAData::kTreeSounds[Rand(3)];
    if (LocationAData::gTreesFirstRun)
        LocationAData::gTreesFirstRun = false;
    else
        PlaySoundNamed(sound, 0, LocationAData::LoopVolume(), false, 0.0f, false);
    // Each run schedules the next after 3 to 12 seconds, so a single call from the build keeps the
    // loop going. A second call from elsewhere would start a second loop beside it.
    AddCommand(boost::bind(&TLocationA::mMakeTreesSound, this), 0.0f, static_cast<float>(Rand(10) + 3));
}

void TLocationA::mMakeAnimalSound()
{
    const char* sound = LocationAData::kAnimalSounds[Rand(6)];
    // This loop has its own first-run flag, so the silent start of one loop does not use up that
    // of the other.
    if (LocationAData::gAnimalsFirstRun)
        LocationAData::gAnimalsFirstRun = false;
    else
        PlaySoundNamed(sound, 0, LocationAData::LoopVolume(), false, 0.0f, false);
    AddCommand(boost::bind(&TLocationA::mMakeAnimalSound, this), 0.0f, static_cast<float>(Rand(10) + 3));
}

// Tosses a coin for the side, puts that clip back at its starting point and sends it off. A clip
// the scene lacks is skipped, but the sound still plays and the next flight is still scheduled.
void TLocationA::mMakeBirds()
{
    if (Rand(2) == 0) {
        if (mBirdsLeft) {
            // Rand(5) gives 0 to 4, so the vertical value lies between -5 and -13 and the
            // horizontal one between -90 and -106.
            const float vertical = -(5.0f + 2.0f * static_cast<float>(Rand(5)));
            const float horizontal = -(90.0f + 4.0f * static_cast<float>(Rand(5)));
            mBirdsLeft->SetPosition(650.0f, 40.0f);
            MoveTo(mBirdsLeft, horizontal, vertical, 7.0f, 0.0f, true);
        }
    } else if (mBirdsRight) {
        const float vertical = -(5.0f + 2.0f * static_cast<float>(Rand(5)));
        // The right side draws from ten values instead of five, which gives 90 to 126.
        const float horizontal = 90.0f + 4.0f * static_cast<float>(Rand(10));
        mBirdsRight->SetPosition(200.0f, 40.0f);
        MoveTo(mBirdsRight, horizontal, vertical, 7.0f, 0.0f, true);
    }
    PlayOnce("SND_COMMON_NETOPEREK");
    // The next flight follows after 12 to 16 seconds, longer than the 7 passed to MoveTo, so a
    // clip is not put back in the middle of its move.
    AddCommand(boost::bind(&TLocationA::mMakeBirds, this), 0.0f, 12.0f + static_cast<float>(Rand(5)));
}

// Does nothing when called, but the function table above refers to it, so it has to exist.
void TLocationA::mMoveSky() {}

// --- what tests look at -------------------------------------------------------------------

std::string TLocationA::DescribeOwnFields() const
{
    // The flags print as 0 or 1, as in "shed 0, chest 1". Tests read this text, so its wording and
    // order matter to them.
    std::ostringstream out;
    out << "shed " << mbShedOpened << ", chest " << mbChestOpened << ", casket opened " << mbCasketOpened
        << ", casket locked " << mbCasketLocked << ", torch " << mbTorchTaken << ", path trace "
        << mbPathTraceRevealed << ", tent trace " << mbTentTraceRevealed << ", path cleared " << mbPathCleared
        << ", tutorial done " << mbTutorialDone << ", help hint " << mbHelpHintShown << ", tutorial started "
        << mbTutorialStarted << ", hidden objects " << mbHoDone << "\n";
    // A generic lambda, because the members it is given are shared pointers to different types.
    const auto name = [](const auto& pointer) { return pointer ? std::string("set") : std::string("-"); };
    out << "hints " << name(mCasketHint) << " " << name(mExcavationsHint) << ", items " << name(mChestKey) << " "
        << name(mShedKey) << " " << name(mMachete) << ", command " << name(mCommand) << ", birds "
        << name(mBirdsLeft) << " " << name(mBirdsRight) << " " << name(mBirdsUp) << ", casket pointer "
        << (mCasketPointer ? (mCasketPointer->IsEnabled() ? "on" : "off") : "-") << ", path pointer "
        << name(mPathPointer) << "\n";
    out << "objects";
    // Each object prints as "on", "off" or "-" when it was not made, in the order in which the
    // constructor registers them.
    for (const boost::shared_ptr<ActiveObject>& object : {mWallRuins, mPath, mTents, mSpade, mChest, mCloths, mCasket,
                                                          mStatues2, mStatues3, mCeramics, mTraces, mExcavations})
        out << " " << (object ? (object->IsActive() ? "on" : "off") : "-");
    out << "\n";
    return out.str();
}

} // namespace Brio
