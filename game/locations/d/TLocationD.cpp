/*
 * Runs a location of three rooms, D1, D2 and D3, each held as a sub game with its own scene.
 * BuildScene loads the scenes, builds each room while it is the current one, starts the ambient
 * effects and adds the hints. After that the passages lead through SwitchSubGame, which stops what
 * belongs to the room being left and starts what belongs to the one entered. The bat, the glow
 * worm, the shadow and the eyes keep themselves going by queueing their own next call as a
 * command. The constructor registers the state in two groups: progress values that outlive a clear
 * and scene objects that are dropped with it.
 */
#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/d/TLocationD.h"
#include "game/locations/d/LocationDShared.h"

#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/graphics/Color.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Path.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/cutscenes/Cutscene.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/common/SceneryEffects.h"

#include <cmath>
#include <sstream>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/vector.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TLocationD)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

// Named apart from the helpers of the sources a unity batch builds beside this one.
namespace {

// Registered in this order.
const nsFunctionInfo::FunctionInfoTable gLocationDFunctions(TLocationD::kClassName, {
    {"mShowObservableTutorial", &TLocationD::mShowObservableTutorial},
    {"mReset", &TLocationD::mReset},
    {"mMakeBat", &TLocationD::mMakeBat},
    {"mMakeGlowWorm", &TLocationD::mMakeGlowWorm},
    {"mMakeMovingShadow", &TLocationD::mMakeMovingShadow},
    {"mMakeEyes", &TLocationD::mMakeEyes},
    {"mGotoD1", &TLocationD::mGotoD1},
    {"mGotoD2", &TLocationD::mGotoD2},
    {"mGotoD3", &TLocationD::mGotoD3},
    {"mD1AxisClick", &TLocationD::mD1AxisClick},
    {"mD1LaunchWheelsClick", &TLocationD::mD1LaunchWheelsClick},
    {"mD1TableClick", &TLocationD::mD1TableClick},
    {"mD1ExitClick", &TLocationD::mD1ExitClick},
    {"mD1CentralCircleClick", &TLocationD::mD1CentralCircleClick},
    {"mD1FireUse", &TLocationD::mD1FireUse},
    {"mD1CentralCircleUse", &TLocationD::mD1CentralCircleUse},
    {"mD1ScratchUse", &TLocationD::mD1ScratchUse},
    {"mD1AxisUse", &TLocationD::mD1AxisUse},
    {"mD1CircleUse", &TLocationD::mD1CircleUse},
    {"mD1ScratchClick", &TLocationD::mD1ScratchClick},
    {"mD1BlackRubyFromFire", &TLocationD::mD1BlackRubyFromFire},
    {"mD1ChangeFireHint", &TLocationD::mD1ChangeFireHint},
    {"mD1WheelsGameExit", &TLocationD::mD1WheelsGameExit},
    {"mD1WheelsGameWon", &TLocationD::mD1WheelsGameWon},
    {"mD1CheckExitTrace", &TLocationD::mD1CheckExitTrace},
    {"mD2PlaySpider", &TLocationD::mD2PlaySpider},
    {"mD2CheckRubys", &TLocationD::mD2CheckRubys},
    {"mD2OpenDoors", &TLocationD::mD2OpenDoors},
    {"mD2EnableCubbys", &TLocationD::mD2EnableCubbys},
    {"mD2Face2Click", &TLocationD::mD2Face2Click},
    {"mD2Face1Click", &TLocationD::mD2Face1Click},
    {"mD2Cubby1Click", &TLocationD::mD2Cubby1Click},
    {"mD2Cubby2Click", &TLocationD::mD2Cubby2Click},
    {"mD2SkeletonClick", &TLocationD::mD2SkeletonClick},
    {"mD2ReliefsClick", &TLocationD::mD2ReliefsClick},
    {"mD2Face2Use", &TLocationD::mD2Face2Use},
    {"mD1Face2Use", &TLocationD::mD1Face2Use},
    {"mD2CubbyUse", &TLocationD::mD2CubbyUse},
    {"mD2StonyPlateUse", &TLocationD::mD2StonyPlateUse},
    {"mD2SkeletonUse", &TLocationD::mD2SkeletonUse},
    {"mD2ReliefsUse", &TLocationD::mD2ReliefsUse},
    {"mD2ReturnRuby", &TLocationD::mD2ReturnRuby},
    {"mD2Game1Win", &TLocationD::mD2Game1Win},
    {"mD2Game2Win", &TLocationD::mD2Game2Win},
    {"mD2CubbyOpen", &TLocationD::mD2CubbyOpen},
    {"mD3CubbyClick", &TLocationD::mD3CubbyClick},
    {"mD3ButtonClick", &TLocationD::mD3ButtonClick},
    {"mD3PaintingsUse", &TLocationD::mD3PaintingsUse},
    {"mD3CubbyUse", &TLocationD::mD3CubbyUse},
    {"mShowCutsceneOnEnd", &TLocationD::mShowCutsceneOnEnd},
    {"mGoNextScene", &TLocationD::mGoNextScene},
    // The fires' click handler is saved with them: registered so that a load gives it back.
    {"FireClick", &TLocationD::FireClick},
});

// The same name starts the sound on entering D1 and stops it on leaving D1 or before the closing
// cutscene, so the calls must agree on it.
const char* const kDFireSound = "SOUND_D_FIRE";

// The glow worm's flight from the right edge to the left.
const BrioVector2 kDGlowWormPath[] = {
    {1030, 440}, {984, 440}, {960, 430}, {880, 450}, {880, 501}, {880, 580}, {880, 610},
    {870, 650},  {850, 705}, {820, 750}, {820, 760}, {241, 765}, {193, 694}, {148, 607},
    {155, 515},  {180, 480}, {151, 452}, {104, 457}, {51, 457},  {-10, 457},
};

} // namespace

// --- construction -----------------------------------------------------------------------------

TLocationD::TLocationD(IGameApp* app) : LocationFrame(app)
{
    // Registers the rooms and the state. A new member must be put in one of the groups below or be
    // reset by hand in ClearScene, otherwise a cleared location keeps its old value.
    SetUpSubGames({&mSubGameD1, &mSubGameD2, &mSubGameD3}, {});
    // The progress flags and counters stay through a clear: the build starts them
    // (ResetFlags), a load overwrites them.
    KeptField(mbWheelsGameReady);
    KeptField(mbScratchOpened);
    KeptField(mbSkeletonExamined);
    KeptField(mbReliefsExamined);
    KeptField(mbGateOpened);
    KeptField(mbExitTraceNoted);
    for (bool& unvisited : mbSubSceneUnvisited)
        KeptField(unvisited);
    // The second argument is true for axis 0 alone, the same start as in ResetFlags: the first
    // axis has its wheel, the other three wait for one.
    for (int axis = 0; axis < kAxes; ++axis)
        KeptField(mbAxisHasWheel[static_cast<std::size_t>(axis)], axis == 0);
    KeptField(miRubiesFromFire);
    KeptField(miWheelsOnAxes);
    KeptField(miButtonsPressed);
    KeptField(miWheelsPicked);
    SavedField(mpExit);
    SavedField(mpTable);
    SavedField(mpFires);
    SavedField(mpCircles);
    SavedField(mpCentralCircle);
    SavedField(mpWheelsPointer);
    SavedField(mpShadowCommand);
    SavedField(mpD2GotoD1);
    SavedField(mpStonyPlate1);
    SavedField(mpStonyPlate2);
    SavedField(mpGame1Pointer);
    SavedField(mpGame2Pointer);
    SavedField(mpCuby1);
    SavedField(mpCuby2);
    SavedField(mpSkeleton);
    SavedField(mpPaintings);
    SavedField(mpHoList);
    SavedField(mpCubbyObject);
    SavedField(mGlowWormPath);
    // Registers every slot of the array, also those that no room has filled with an arrow yet.
    for (boost::shared_ptr<ChangeLocationPtr>& arrow : mpArrows)
        SavedField(arrow);
    SavedField(mpCuby1Hint);
    SavedField(mpCuby2Hint);
    SavedField(mpWheelsPointerHint);
    SavedField(mbSubGameReady);
    SavedField(mbObservableTutorialShown);

    mEntry.groups = {"MacroD1Game",     "MacroD2Game",      "MacroD3Game",        "Cutscene3",
                     "RiddleMinigame", "WheelsMinigame2D", "TwoMatchingMinigame"};
    // Holds the same seven names as the groups above in another order, with the minigames first
    // and D1 last. A group added to one list belongs in the other as well.
    mEntry.queueOrder = {"RiddleMinigame", "WheelsMinigame2D", "TwoMatchingMinigame", "Cutscene3",
                         "MacroD3Game",    "MacroD2Game",      "MacroD1Game"};
    mEntry.atlases = {"properties/atlases/Location_D1_atlas.xml",        "properties/atlases/Location_D2_atlas.xml",
                      "properties/atlases/Location_D3_atlas.xml",        "properties/atlases/Minigame_Riddle_atlas.xml",
                      "properties/atlases/Minigame_TwoMatching_atlas.xml", "properties/atlases/Minigame_Wheels_atlas.xml",
                      "properties/atlases/Cutscene3_atlas.xml"};
}

TLocationD::~TLocationD() = default;

// Puts the progress back to a new game. BuildScene calls it before the rooms are built, so
// whatever the room builders read is already at its start value.
void TLocationD::ResetFlags()
{
    mbWheelsGameReady = false;
    mbScratchOpened = false;
    mbSkeletonExamined = false;
    mbReliefsExamined = false;
    mbGateOpened = false;
    mbExitTraceNoted = false;
    // False only while the build runs. BuildScene sets all three to true once its switches between
    // the rooms are over.
    mbSubSceneUnvisited = {false, false, false};
    mbAxisHasWheel = {true, false, false, false};
    miRubiesFromFire = 0;
    miWheelsOnAxes = 0;
    miButtonsPressed = 0;
    miWheelsPicked = 0;
}

// --- the screen's life ----------------------------------------------------------------------

void TLocationD::StartScreen()
{
    // Cleared before the base class starts the screen, so that commands queued by that start are
    // not lost.
    GetCommandManager().Clear();
    LocationFrame::StartScreen();
}

void TLocationD::ClearScene()
{
    // The frame drops the saved fields (the pointers, the lists, the arrows, the hints and the
    // ready flags) with the scene; the progress values stay.
    LocationFrame::ClearScene();
    // These members are not registered in the constructor, so the base class does not clear them
    // and they are reset by hand.
    mpWheelsGame.reset();
    mpRiddleGame.reset();
    mpMatchingGame.reset();
    // Lets the eyes be tried again in the next build, even if their images were missing in this
    // one.
    mbEyesStopped = false;
    mbLeaving = false;
    mpExitPoll.reset();
    // D1 is the room the next build starts from, so the current room must not stay at D2 or D3.
    SetCurrentSubGame(&mSubGameD1);
}

void TLocationD::mReset()
{
    ClearScene();
}

// Counts a wheel only when it is taken out of the scene. One held in any other state is passed
// over, so handling a wheel already collected does not raise the count.
void TLocationD::OnItemTaken()
{
    const boost::shared_ptr<Item>& held = GetHeldItem();
    if (!held || held->GetType() != "Wheel" || held->GetState() != Item::kInScene)
        return;
    ++miWheelsPicked;
    CheckWheelsPicked();
}

// Shows the tutorial once, in D2. A reset that comes during a room switch is ignored, because
// SwitchSubGame holds mbSubGameReady at false until the new room is in place.
void TLocationD::OnOverlaysReset()
{
    if (mbLeavingManager || mbObservableTutorialShown || !mbSubGameReady || GetCurrentSubGame() != &mSubGameD2)
        return;
    // Set before the call, so a further overlay reset caused by the tutorial itself returns at the
    // test above.
    mbObservableTutorialShown = true;
    mShowObservableTutorial(0);
}

void TLocationD::OnRemovedFromManager(WidgetManager* manager)
{
    // The flag is up only during the base call. An overlay reset that comes with the removal then
    // cannot start the tutorial on a screen that is going away.
    mbLeavingManager = true;
    TakeUseGamesBase::OnRemovedFromManager(manager);
    mbLeavingManager = false;
}

// --- the build ------------------------------------------------------------------------------

void TLocationD::BuildScene()
{
    // The order matters: the scenes must be loaded before the rooms are built, the flags reset
    // before the builders use them, and the unvisited flags raised after the builders' room
    // switches.
    BeginBuild();
    SwitchMusic();
    SetLevelParams(2, 1);

    // Made before the scenes are loaded, because further down it becomes the content of the
    // "_root.List" clip in D3. If none could be made, the rest of the build goes on without it.
    mpHoList = HiddenObjectsList::Create(GetSharedThis(), "D3_HO");
    if (mpHoList) {
        mpHoList->SetPanelFlag(false);
        mpHoList->SetMaxVisible(2);
        // Only a starting colour: StartButtonList replaces it with (150, 150, 200) when the search
        // begins.
        mpHoList->SetNormalColor(Color(0, 0, 0, 255));
        mpHoList->SetStrikeFound(true);
    }
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        HiddenObjectsList::SetCrushLineImage(resources->GetImage("IMAGE_GUI_CRUSH_LINE"));

    // The first load takes the localized files of all three rooms and of the tutorial. The loads
    // of D2 and D3 pass an empty list for that reason.
    LoadSubScene(mSubGameD1,
                 {"properties\\localized\\D1.xml", "properties\\localized\\D2.xml", "properties\\localized\\D3.xml",
                  "properties\\localized\\Tutorial.xml"},
                 "properties\\SceneD1.xml");
    LoadSubScene(mSubGameD2, {}, "properties\\SceneD2.xml");
    LoadSubScene(mSubGameD3, {}, "properties\\SceneD3.xml");
    PlaceHud(mSubGameD1);
    PlaceHud(mSubGameD2);
    PlaceHud(mSubGameD3);
    // Needs both the D3 scene and the list. Without the scene there is no clip to put the list in.
    if (mSubGameD3.scene && mpHoList)
        mSubGameD3.scene->ReplaceClipContent("_root.List", mpHoList, "List", true);

    ResetFlags();
    // Set directly and not by a switch, so none of the effects of leaving or entering a room run
    // here.
    SetCurrentSubGame(&mSubGameD1);
    MakeMachete();

    // D1 is current already, so this returns at its first test. The later calls do switch, and
    // each builder then runs with its own room current.
    SwitchSubGame(mSubGameD1);
    BuildD1();
    SwitchSubGame(mSubGameD2);
    BuildD2();
    SwitchSubGame(mSubGameD3);
    BuildD3();

    // Must follow the switches above, which would clear the flags again. The switch back to D1
    // below clears the first one, so a finished build leaves false, true, true.
    mbSubSceneUnvisited = {true, true, true};
    // Copied into a saved member, so mMakeGlowWorm reads the path from the object and not from the
    // constant.
    mGlowWormPath.assign(std::begin(kDGlowWormPath), std::end(kDGlowWormPath));
    mD2PlaySpider();
    mMakeBat();
    mMakeGlowWorm();
    // No shadow command is pending yet, so this only queues one. The switch to D1 below finds it
    // pending, and the first crossing starts there.
    mMakeMovingShadow();
    mMakeEyes();

    SceneReady(nullptr);
    // A real switch, coming from D3: it starts the fire sound, calls mMakeMovingShadow and marks
    // D1 as visited.
    SwitchSubGame(mSubGameD1);
    AddHints();
    LoadCryticMoments("properties/CryticMoments/D.xml");
    mbSubGameReady = true;
    FinishBuild("D1");
}

// The first argument is the hint's number, and later conditions refer to hints by it. Renumbering
// a hint means changing each condition that names it.
void TLocationD::AddHints()
{
    AddPickHint(10, &mSubGameD1, "Ruby", 3, nullptr);
    // The number follows the fire, not the place in the list: fire 6 is hint 26 although it is
    // added third. All eight wait for hint 10, the picking of the rubies.
    for (int fire : {2, 3, 6, 1, 4, 5, 7, 8})
        AddUseHint(20 + fire, &mSubGameD1, "Ruby", DNumbered("Fire", fire), 1, MakeRequiredHint(10));
    // Each Machete hint waits for the Ruby hint of its own fire, for example 33 for 23.
    for (int fire = 1; fire <= 8; ++fire)
        AddUseHint(30 + fire, &mSubGameD1, "Machete", DNumbered("Fire", fire), 1, MakeRequiredHint(20 + fire));
    AddUseHint(40, &mSubGameD2, "BlackRuby", "Face4", 1, nullptr);
    AddUseHint(50, &mSubGameD2, "BlackRuby", "Face2", 2, nullptr);
    // Both cubby hints wait for 40 and 50, so the BlackRuby must have been used on Face4 and on
    // Face2 first. They are kept in members, unlike most hints here.
    mpCuby1Hint = AddClickHint(60, &mSubGameD2, "Cuby1", 99, MakeAnd(MakeRequiredHint(40), 50));
    mpCuby2Hint = AddClickHint(70, &mSubGameD2, "Cuby2", 99, MakeAnd(MakeRequiredHint(40), 50));
    AddUseHint(90, &mSubGameD1, "Wheel", "Axis2", 1, nullptr);
    AddUseHint(100, &mSubGameD1, "Wheel", "Axis3", 1, nullptr);
    AddUseHint(110, &mSubGameD1, "Wheel", "Axis4", 1, nullptr);
    AddClickHint(120, &mSubGameD3, "Cubby", 1, nullptr);
    // Starts empty, so the first pass creates the condition and the later ones join their button
    // to it.
    HintConditionPtr allButtons;
    for (int n = 1; n <= kButtons; ++n) {
        // Button 1 becomes 130 and button 10 becomes 220. An eleventh would get 230, the number of
        // the Wheel hint below.
        const int index = 120 + 10 * n;
        AddClickHint(index, &mSubGameD3, DNumbered("Button", n), 1, MakeRequiredHint(120));
        allButtons = allButtons ? MakeAnd(allButtons, index) : MakeRequiredHint(index);
    }
    AddPickHint(230, &mSubGameD3, "Wheel", 1, allButtons);
    // The three launch clicks exclude one another and wait for the three wheels.
    const auto launch = [](int notA, int notB) {
        // For hint 240 this reads: not 260, not 250, and then 90, 100 and 110 all done. Each of
        // the three calls passes the numbers of the other two hints.
        HintConditionPtr condition = MakeAndConditions(MakeHintNeg(MakeRequiredHint(notA)),
                                                       MakeHintNeg(MakeRequiredHint(notB)));
        for (int wheel : {90, 100, 110})
            condition = MakeAnd(condition, wheel);
        return condition;
    };
    mpWheelsPointerHint = AddClickHint(240, &mSubGameD1, "M1", 99, launch(260, 250));
    AddClickHint(250, &mSubGameD1, "Table", 99, launch(260, 240));
    AddClickHint(260, &mSubGameD1, "CentralCircle", 99, launch(250, 240));
    // Any one of the three launch clicks is enough to bring up the Exit hint.
    AddClickHint(270, &mSubGameD1, "Exit", 1, MakeOr(MakeOr(MakeRequiredHint(240), 250), 260));
    AddLocationHint(&mSubGameD1, "D1GotoD2", &mSubGameD2, nullptr);
    AddLocationHint(&mSubGameD1, "D1GotoD3", &mSubGameD3, nullptr);
    AddLocationHint(&mSubGameD2, "D2GotoD1", nullptr, nullptr);
    AddLocationHint(&mSubGameD3, "D3GotoD1", nullptr, nullptr);
}

// --- helpers --------------------------------------------------------------------------------

boost::shared_ptr<TImageExRenderable> TLocationD::ImageIn(const sSubGame& subGame, const std::string& path) const
{
    // Gives an empty pointer when the scene is not loaded, so callers must test the result before
    // using it.
    if (!subGame.scene)
        return {};
    return subGame.scene->GetContentAs<TImageExRenderable>(path);
}

bool TLocationD::IsImageVisible(const sSubGame& subGame, const std::string& path) const
{
    // A missing image counts as not visible, so a false result does not prove that the image
    // exists.
    const boost::shared_ptr<TImageExRenderable> image = ImageIn(subGame, path);
    return image && image->IsVisible();
}

void TLocationD::StartFader(const sSubGame& subGame, const std::string& path)
{
    mStartFaderB(path, subGame.scene, 0.0f, false);
}

// The cast cuts the fraction off towards zero and does not round: 12.9 becomes 12 and -0.5 becomes
// 0.
void TLocationD::WholePixels(const BrioVector2& at, int& x, int& y)
{
    x = static_cast<int>(at.x);
    y = static_cast<int>(at.y);
}

// Prefers the absolute position of the transform and falls back on the object's own position when
// it has no transform.
BrioVector2 TLocationD::ObjectPosition(const ActiveObject& object) const
{
    return object.GetTransform() ? object.GetTransform()->GetAbsolutePosition() : object.GetPosition();
}

// --- the passages and the switch ------------------------------------------------------------

void TLocationD::mGotoD1(ActiveObject& /*object*/)
{
    // Makes no notebook entry, unlike the passages to D2 and D3.
    SwitchSubGame(mSubGameD1);
}

// Notes the room in the notebook before switching. Without an application or a notebook the note
// is left out and the switch still happens.
void TLocationD::mGotoD2(ActiveObject& /*object*/)
{
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->SetLocationDiscovered("D2");
    SwitchSubGame(mSubGameD2);
}

void TLocationD::mGotoD3(ActiveObject& /*object*/)
{
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->SetLocationDiscovered("D3");
    SwitchSubGame(mSubGameD3);
}

// The one way between rooms, used by the passages and by the build. It first winds down the room
// being left, then changes the current room, then starts what the new one needs. Switching to the
// current room does nothing, so its sounds and effects are not restarted.
void TLocationD::SwitchSubGame(sSubGame& target)
{
    sSubGame* const from = GetCurrentSubGame();
    if (from == &target)
        return;
    // Stays false until the last line, which keeps OnOverlaysReset from acting on the reset just
    // below or on a half finished switch.
    mbSubGameReady = false;
    ShowMessageAutoTime(std::string(), kMessageFade);
    ResetOverlays();
    if (from == &mSubGameD1) {
        StopSoundsNamed(kDFireSound, true);
        if (mpShadowCommand) {
            // The local pointer keeps the command alive after the member is cleared. Clearing
            // first means that code run by FinishNow finds no pending command. It also makes the
            // next entry to D1 queue a fresh wait instead of showing the shadow at once.
            const boost::shared_ptr<TCommand> shadow = mpShadowCommand;
            mpShadowCommand.reset();
            shadow->FinishNow();
        }
    }
    const boost::shared_ptr<Inventory> inventory = GetInventory();
    // Applies only while the list exists. After FinishButtonList has dropped it, the inventory
    // panel is already back and nothing has to be changed.
    if (from == &mSubGameD3 && mpHoList) {
        mpHoList->mSetActive(false);
        // Switched off while the HUD changes its panel. The callback below turns it on again when
        // the HUD is there, the last branch when it is not.
        if (inventory)
            inventory->mSetActive(false);
        // By its registered name: a save made while the HUD switches holds it.
        if (GetHud() && inventory)
            GetHud()->ChangePanelMode(kInventoryPanel, boost::bind(&Inventory::mSetActive, inventory, true));
        else if (GetHud())
            GetHud()->ChangePanelMode(kInventoryPanel, boost::function<void()>());
        else if (inventory)
            inventory->mSetActive(true);
    }
    if (&target == &mSubGameD3 && mpHoList && mpHoList->IsActive())
        ShowButtonList();
    GoToSubGame(&target);
    // Asks for the current room again after the change and does not rely on the target, so the
    // sound starts only if D1 really became current.
    if (GetCurrentSubGame() == &mSubGameD1) {
        PlaySoundNamed(kDFireSound, 0, 1.0, true, 9999.0f, false);
        // Once the gate is open, entering D1 no longer starts the shadow.
        if (!mbGateOpened)
            mMakeMovingShadow();
    }
    // The flag's index follows the room: 0 for D1, 1 for D2 and 2 for D3. At most one flag is
    // cleared by a switch.
    for (std::size_t i = 0; i < mbSubSceneUnvisited.size(); ++i) {
        const sSubGame* record = i == 0 ? &mSubGameD1 : i == 1 ? &mSubGameD2 : &mSubGameD3;
        if (GetCurrentSubGame() == record && mbSubSceneUnvisited[i])
            mbSubSceneUnvisited[i] = false;
    }
    mbSubGameReady = true;
}

// --- the ambient effects --------------------------------------------------------------------

void TLocationD::mMakeBat()
{
    // Tries a flight in the current room and queues itself again in any case, so a room without a
    // scene or a bat clip does not end the chain.
    float duration = 0.0f;
    if (const sSubGame* current = GetCurrentSubGame())
        if (current->scene) {
            Image* image = nullptr;
            if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
                image = resources->GetImage("IMAGE_NETOPEREK");
            // A flight that could not start counts as taking no time, so the next try waits only
            // ten plus the random part.
            if (!LaunchBatFlight(*this, "SND_COMMON_NETOPEREK", current->scene->GetClip("_root.FlyingBat"), &duration,
                                 image))
                duration = 0.0f;
        }
    // The flight's own length is added to the wait, so the next bat is not launched while this one
    // is still flying.
    AddCommand(boost::bind(&TLocationD::mMakeBat, this), 0.0f, duration + 10.0f + Rand(10.0f));
}

void TLocationD::mMakeGlowWorm()
{
    // Stays zero when there is no worm or no path. The next try is still queued, with just the
    // pause as its wait.
    float total = 0.0f;
    const ClipPtr worm = mSubGameD1.scene ? mSubGameD1.scene->GetClip("_root.GlowWorm") : ClipPtr();
    if (worm && !mGlowWormPath.empty()) {
        worm->SetPosition(mGlowWormPath.front().x, mGlowWormPath.front().y);
        const auto walker = boost::make_shared<PathWalker>(worm);
        for (std::size_t i = 1; i < mGlowWormPath.size(); ++i) {
            // Legs are given as steps from one point to the next, not as positions. The first,
            // from (1030, 440) to (984, 440), is -46 and 0 with a length of 46.
            const float dx = mGlowWormPath[i].x - mGlowWormPath[i - 1].x;
            const float dy = mGlowWormPath[i].y - mGlowWormPath[i - 1].y;
            const float length = std::sqrt(dx * dx + dy * dy);
            // Two equal points in a row give a leg without length or direction, which is left out.
            if (length <= 0.0f)
                continue;
            // The third value grows with the leg, 39.1 for a length of 46. The flag made from i
            // alternates from leg to leg, true for the first and false for the second.
            walker->AddCirclePath(CirclePath(dx, dy, 0.85f * length, 25.0f, i % 2 == 1, true));
        }
        PathWalker::Start(walker, GetCommandManager(), 3.0f);
        total = walker->GetTotalTime();
    }
    AddCommand(boost::bind(&TLocationD::mMakeGlowWorm, this), 0.0f, total + 5.0f + Rand(10.0f));
}

void TLocationD::mMakeMovingShadow()
{
    // Works in two modes. With no command pending it only queues the next call; with one pending
    // it takes that command off, plays a crossing and then queues the next.
    if (mpShadowCommand) {
        const boost::shared_ptr<TCommand> pending = mpShadowCommand;
        // Cleared before FinishNow, so a call that comes back here from it cannot finish the same
        // command twice.
        mpShadowCommand.reset();
        pending->FinishNow();
        const ClipPtr shadow = mSubGameD1.scene ? mSubGameD1.scene->GetClip("_root.Shadow") : ClipPtr();
        const int side = Rand(2);
        const float direction = side == 0 ? -1.0f : 1.0f;
        const float seconds = Rand(2.0f) + 1.0f;
        if (shadow) {
            const boost::shared_ptr<TTransform> transform = shadow->GetTransformPtr();
            // Side 0 starts at 620 and goes left, side 1 starts at 380 and goes right. The
            // distance is 240, so each crossing ends where the other side begins: 620 - 240 = 380.
            shadow->SetPosition(side == 0 ? 620.0f : 380.0f, 0.0f);
            if (transform)
                transform->SetRotationDegrees(side == 0 ? 50.0f : -50.0f);
            // Dividing by the duration turns the distance into a rate, so the path is the same
            // length however fast the shadow goes. Two seconds from side 0 give -120 for the move
            // and -50 for the turn, which takes the rotation from 50 to -50.
            MoveTo(transform, direction * 240.0f / seconds, 0.0f, seconds, 0.0f, true);
            RotateTo(transform, direction * 100.0f / seconds, seconds, 0.0f, true);
        }
        // One footstep every half second, starting at once: a crossing of two seconds gets four,
        // at 0, 0.5, 1 and 1.5. They are queued even when the shadow clip is missing.
        for (float step = 0.0f; step < seconds; step += 0.5f)
            PlaySoundNamedLater(step, "SOUND_D_FOOTSTEP", 0, 1.0, false, 0.0f, false);
    }
    // Kept in a member, unlike the commands of the other effects, so that SwitchSubGame can end
    // the wait when D1 is left.
    mpShadowCommand = AddCommand(boost::bind(&TLocationD::mMakeMovingShadow, this), 0.0f, 7.0f + Rand(10.0f));
}

void TLocationD::mMakeEyes()
{
    // Blinks only in D2 and D3. In D1 the call changes nothing and just queues the next try, so
    // the eyes come back by themselves in the other rooms.
    const sSubGame* current = GetCurrentSubGame();
    if (!mbEyesStopped && current && current->scene && (current == &mSubGameD2 || current == &mSubGameD3)) {
        const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
        Image* eyes = resources ? resources->GetImage("IMAGE_MACRO_D_EYES") : nullptr;
        Image* glow = resources ? resources->GetImage("IMAGE_MACRO_D_EYES_2") : nullptr;
        if (eyes == nullptr || glow == nullptr) {
            // Returns without queueing another call, so a missing image ends the chain. It starts
            // again only with a new build.
            mbEyesStopped = true;
            return;
        }
        // The remainder is 0 to 2, so the place is one of "_root.Eyes1" to "_root.Eyes3".
        const int n = MinigameRand() % 3 + 1;
        if (const ClipPtr place = current->scene->GetClip(DNumbered("_root.Eyes", n))) {
            BlinkEyes(*place, eyes, glow);
        }
    }
    // The wait is a whole number from 3 to 7.
    AddCommand(boost::bind(&TLocationD::mMakeEyes, this), 0.0f, static_cast<float>(MinigameRand() % 5 + 3));
}

// --- the end --------------------------------------------------------------------------------

void TLocationD::mShowCutsceneOnEnd()
{
    // A cutscene that is already there makes a second call do nothing, so the story note is not
    // added twice and the cutscene not restarted.
    if (GetCutscene())
        return;
    StopSoundsNamed(kDGateSound, true);
    StopSoundsNamed(kDFireSound, true);
    AddStoryNote("CUTSCENE3_TEXT", "D1");
    // Leaving the location is handed over as a callback, so the next scene is not requested here
    // but through mGoNextScene.
    ShowCutscene("properties\\Cutscenes\\Cutscene3.xml", boost::bind(&TLocationD::mGoNextScene, this), false);
}

void TLocationD::mGoNextScene()
{
    sHandOver handOver;
    handOver.nextClass = kNextClass;
    handOver.afterCutscene = true;
    HandOver(handOver);
}

// --- state ----------------------------------------------------------------------------------

std::string TLocationD::DescribeOwnFields() const
{
    // Builds a text picture of the state and changes nothing. Flags print as 0 or 1, and a dash
    // stands for a pointer that is not set, which keeps it apart from an object that is merely
    // off.
    std::ostringstream out;
    out << "wheels game " << mbWheelsGameReady << ", scratch " << mbScratchOpened << ", skeleton "
        << mbSkeletonExamined << ", reliefs " << mbReliefsExamined << ", gate " << mbGateOpened << ", exit trace "
        << mbExitTraceNoted << "\n";
    // The flags are printed without spaces and read by position. Right after a build the first
    // group is 011: D1 visited, D2 and D3 not.
    out << "unvisited " << mbSubSceneUnvisited[0] << mbSubSceneUnvisited[1] << mbSubSceneUnvisited[2] << ", axes "
        << mbAxisHasWheel[0] << mbAxisHasWheel[1] << mbAxisHasWheel[2] << mbAxisHasWheel[3] << "\n";
    out << "rubies from fire " << miRubiesFromFire << ", wheels on axes " << miWheelsOnAxes << ", buttons "
        << miButtonsPressed << ", wheels picked " << miWheelsPicked << "\n";
    const auto active = [](const boost::shared_ptr<ActiveObject>& object) {
        return object ? (object->IsActive() ? "on" : "off") : "-";
    };
    out << "exit " << active(mpExit) << ", table " << active(mpTable) << ", fires " << mpFires.size() << ", circles";
    for (const auto& circle : mpCircles)
        out << " " << active(circle);
    out << ", central " << active(mpCentralCircle) << ", cubies " << active(mpCuby1) << " " << active(mpCuby2)
        << ", plates " << active(mpStonyPlate1) << " " << active(mpStonyPlate2) << ", to D1 " << active(mpD2GotoD1)
        << ", paintings " << mpPaintings.size() << "\n";
    out << "pointers " << (mpWheelsPointer ? (mpWheelsPointer->IsEnabled() ? "on" : "off") : "-") << " "
        << (mpGame1Pointer ? (mpGame1Pointer->IsEnabled() ? "on" : "off") : "-") << " "
        << (mpGame2Pointer ? (mpGame2Pointer->IsEnabled() ? "on" : "off") : "-") << ", arrows";
    for (const auto& arrow : mpArrows)
        out << " " << (arrow ? "kept" : "-");
    out << ", list " << (mpHoList ? "kept" : "-") << ", cubby object " << (mpCubbyObject ? "kept" : "-")
        << ", glow worm " << mGlowWormPath.size() << ", shadow " << (mpShadowCommand ? "pending" : "-") << "\n";
    // Prints the hint's count, so the three hints kept in members can be followed as they are used
    // up or changed.
    const auto hint = [](const HintPtr& h) { return h ? std::to_string(h->GetCount()) : std::string("-"); };
    out << "hints " << hint(mpCuby1Hint) << " " << hint(mpCuby2Hint) << " " << hint(mpWheelsPointerHint)
        << ", ready " << mbSubGameReady << ", tutorial " << mbObservableTutorialShown << "\n";
    return out.str();
}

// The maker of the application's location factory (declared by game/LocationMakers.cpp).
std::shared_ptr<Widget> MakeLocationD(IGameApp* app)
{
    return std::make_shared<TLocationD>(app);
}

} // namespace Brio
