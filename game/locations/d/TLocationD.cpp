#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/d/TLocationD.h"

#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/graphics/Color.h"
#include "framework/particles/RandomFloat.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Path.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemsUseAnimations.h"
#include "game/locations/common/ScopedSubGame.h"
#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/common/SceneryEffects.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"
#include "game/minigames/riddle/RiddleGame.h"
#include "game/minigames/wheels/MinigameWheels2D.h"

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

constexpr float kDRubyChangeSeconds = 3.0f;
constexpr float kDBlackRubyReady = 0.95f;
constexpr float kDGateSeconds = 3.0f;
constexpr int kDMagnifyCursor = 13;
constexpr int kDListPanel = 1;

const char* const kDFireSound = "SOUND_D_FIRE";
const char* const kDGateSound = "SOUND_GATE_MOVE";
const char* const kDObservationTutorial = "ObservationTutorial";

// The glow worm's flight from the right edge to the left.
const BrioVector2 kDGlowWormPath[] = {
    {1030, 440}, {984, 440}, {960, 430}, {880, 450}, {880, 501}, {880, 580}, {880, 610},
    {870, 650},  {850, 705}, {820, 750}, {820, 760}, {241, 765}, {193, 694}, {148, 607},
    {155, 515},  {180, 480}, {151, 452}, {104, 457}, {51, 457},  {-10, 457},
};

// The order the D3 list shows its buttons in.
const int kDButtonListOrder[TLocationD::kButtons] = {1, 8, 5, 9, 3, 7, 2, 4, 6, 10};

std::string DNumbered(const char* prefix, int n)
{
    return prefix + std::to_string(n);
}

void DDeactivate(const boost::shared_ptr<ActiveObject>& object)
{
    if (object)
        object->mSetActive(false);
}

} // namespace

// --- construction -----------------------------------------------------------------------------

TLocationD::TLocationD(IGameApp* app) : LocationFrame(app)
{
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
    for (boost::shared_ptr<ChangeLocationPtr>& arrow : mpArrows)
        SavedField(arrow);
    SavedField(mpCuby1Hint);
    SavedField(mpCuby2Hint);
    SavedField(mpWheelsPointerHint);
    SavedField(mbSubGameReady);
    SavedField(mbObservableTutorialShown);

    mEntry.groups = {"MacroD1Game",     "MacroD2Game",      "MacroD3Game",        "Cutscene3",
                     "RiddleMinigame", "WheelsMinigame2D", "TwoMatchingMinigame"};
    mEntry.queueOrder = {"RiddleMinigame", "WheelsMinigame2D", "TwoMatchingMinigame", "Cutscene3",
                         "MacroD3Game",    "MacroD2Game",      "MacroD1Game"};
    mEntry.atlases = {"properties/atlases/Location_D1_atlas.xml",        "properties/atlases/Location_D2_atlas.xml",
                      "properties/atlases/Location_D3_atlas.xml",        "properties/atlases/Minigame_Riddle_atlas.xml",
                      "properties/atlases/Minigame_TwoMatching_atlas.xml", "properties/atlases/Minigame_Wheels_atlas.xml",
                      "properties/atlases/Cutscene3_atlas.xml"};
}

TLocationD::~TLocationD() = default;

void TLocationD::ResetFlags()
{
    mbWheelsGameReady = false;
    mbScratchOpened = false;
    mbSkeletonExamined = false;
    mbReliefsExamined = false;
    mbGateOpened = false;
    mbExitTraceNoted = false;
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
    GetCommandManager().Clear();
    LocationFrame::StartScreen();
}

void TLocationD::ClearScene()
{
    // The frame drops the saved fields (the pointers, the lists, the arrows, the hints and the
    // ready flags) with the scene; the progress values stay.
    LocationFrame::ClearScene();
    mpWheelsGame.reset();
    mpRiddleGame.reset();
    mpMatchingGame.reset();
    mbEyesStopped = false;
    mbLeaving = false;
    mpExitPoll.reset();
    SetCurrentSubGame(&mSubGameD1);
}

void TLocationD::mReset()
{
    ClearScene();
}

void TLocationD::OnItemTaken()
{
    const boost::shared_ptr<Item>& held = GetHeldItem();
    if (!held || held->GetType() != "Wheel" || held->GetState() != Item::kInScene)
        return;
    ++miWheelsPicked;
    CheckWheelsPicked();
}

void TLocationD::OnOverlaysReset()
{
    if (mbLeavingManager || mbObservableTutorialShown || !mbSubGameReady || GetCurrentSubGame() != &mSubGameD2)
        return;
    mbObservableTutorialShown = true;
    mShowObservableTutorial(0);
}

void TLocationD::OnRemovedFromManager(WidgetManager* manager)
{
    mbLeavingManager = true;
    TakeUseGamesBase::OnRemovedFromManager(manager);
    mbLeavingManager = false;
}

// --- the build ------------------------------------------------------------------------------

void TLocationD::BuildScene()
{
    BeginBuild();
    SetLevelParams(2, 1);

    mpHoList = HiddenObjectsList::Create(GetSharedThis(), "D3_HO");
    if (mpHoList) {
        mpHoList->SetPanelFlag(false);
        mpHoList->SetMaxVisible(2);
        mpHoList->SetNormalColor(Color(0, 0, 0, 255));
        mpHoList->SetStrikeFound(true);
    }
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        HiddenObjectsList::SetCrushLineImage(resources->GetImage("IMAGE_GUI_CRUSH_LINE"));

    LoadSubScene(mSubGameD1,
                 {"properties\\localized\\D1.xml", "properties\\localized\\D2.xml", "properties\\localized\\D3.xml",
                  "properties\\localized\\Tutorial.xml"},
                 "properties\\SceneD1.xml");
    LoadSubScene(mSubGameD2, {}, "properties\\SceneD2.xml");
    LoadSubScene(mSubGameD3, {}, "properties\\SceneD3.xml");
    PlaceHud(mSubGameD1);
    PlaceHud(mSubGameD2);
    PlaceHud(mSubGameD3);
    if (mSubGameD3.scene && mpHoList)
        mSubGameD3.scene->ReplaceClipContent("_root.List", mpHoList, "List", true);

    ResetFlags();
    SetCurrentSubGame(&mSubGameD1);
    MakeMachete();

    SwitchSubGame(mSubGameD1);
    BuildD1();
    SwitchSubGame(mSubGameD2);
    BuildD2();
    SwitchSubGame(mSubGameD3);
    BuildD3();

    mbSubSceneUnvisited = {true, true, true};
    mGlowWormPath.assign(std::begin(kDGlowWormPath), std::end(kDGlowWormPath));
    mD2PlaySpider();
    mMakeBat();
    mMakeGlowWorm();
    mMakeMovingShadow();
    mMakeEyes();

    SceneReady(nullptr);
    SwitchSubGame(mSubGameD1);
    AddHints();
    LoadCryticMoments("properties/CryticMoments/D.xml");
    mbSubGameReady = true;
    FinishBuild("D1");
}

void TLocationD::BuildD1()
{
    mpExit = MakeObject("Exit", {});
    mpArrows[4] = AddChangeLocationPtr("MacroE", "ArrowL", "SND_COMMON_MACRO_PTR", mpExit, false);
    const auto toD2 = MakeObject("D1GotoD2", boost::bind(&TLocationD::mGotoD2, this, _1));
    mpArrows[0] = AddChangeLocationPtr("ArrowD2", "Arrow", "", toD2, true);
    const auto toD3 = MakeObject("D1GotoD3", boost::bind(&TLocationD::mGotoD3, this, _1));
    mpArrows[1] = AddChangeLocationPtr("ArrowD3", "Arrow", "", toD3, true);
    mpTable = MakeObject("Table", boost::bind(&TLocationD::mD1TableClick, this, _1));

    mpFires.clear();
    for (int n = 1; n <= 8; ++n) {
        const boost::shared_ptr<ActiveObject> fire = CreateActiveObject("_root", DNumbered("Fire", n), "FireSlotDef");
        if (fire) {
            fire->SetClickHandler(boost::bind(&TLocationD::FireClick, this, _1));
            fire->SetUseHandler(boost::bind(&TLocationD::mD1FireUse, this, _1, _2));
        }
        mpFires.push_back(fire);
    }

    const ActiveObject::UseHandler circleUse = boost::bind(&TLocationD::mD1CircleUse, this, _1, _2);
    const auto makeCircle = [&](const std::string& name, const std::string& element) {
        const boost::shared_ptr<ActiveObject> circle = CreateActiveObject("_root", name, element);
        if (circle)
            circle->SetUseHandler(circleUse);
        return circle;
    };
    makeCircle("Circle", "CircleDef");
    mpCircles.clear();
    mpCircles.push_back(makeCircle("Circle2", "CircleDef"));
    mpCircles.push_back(makeCircle("Circle3", "FrontCircleDef"));
    mpCircles.push_back(makeCircle("Circle4", "FrontCircleDef"));

    mpCentralCircle = MakeObject("CentralCircle", boost::bind(&TLocationD::mD1CentralCircleClick, this, _1),
                                 boost::bind(&TLocationD::mD1CentralCircleUse, this, _1, _2));
    MakeObject("Scratch", boost::bind(&TLocationD::mD1ScratchClick, this, _1),
               boost::bind(&TLocationD::mD1ScratchUse, this, _1, _2));
    for (int n = 1; n <= kAxes; ++n) {
        const boost::shared_ptr<ActiveObject> axis =
            CreateActiveObject("_root", DNumbered("Axis", n), n == 1 ? "SmallAxisDef" : "AxisDef");
        if (axis) {
            axis->SetClickHandler(boost::bind(&TLocationD::mD1AxisClick, this, _1));
            axis->SetUseHandler(boost::bind(&TLocationD::mD1AxisUse, this, _1, _2));
        }
    }
    for (const boost::shared_ptr<ActiveObject>& circle : mpCircles)
        DDeactivate(circle);

    mpWheelsPointer = AddMinigamePointer("M1", mpCentralCircle, false);

    // Each ruby lies at its item clip under its place "_root.Ruby<n>".
    const char* const rubies[] = {"RubyDef", "Ruby2Def", "Ruby3Def"};
    for (int n = 1; n <= 3; ++n) {
        const boost::shared_ptr<Item> ruby = CreateItem("Ruby", "Ruby", rubies[n - 1], DNumbered("_root.Ruby", n));
        if (!ruby)
            continue;
        ruby->SetUseHitMask(false);
        AddObjectAt(ruby, 0.0f, 0.0f, true);
    }
}

void TLocationD::BuildD2()
{
    mpD2GotoD1 = MakeObject("D2GotoD1", boost::bind(&TLocationD::mGotoD1, this, _1));
    mpArrows[2] = AddChangeLocationPtr("ArrowD1", "Arrow", "", mpD2GotoD1, true);
    mpSkeleton = MakeObject("Skeleton", boost::bind(&TLocationD::mD2SkeletonClick, this, _1),
                            boost::bind(&TLocationD::mD2SkeletonUse, this, _1, _2));
    MakeObject("Reliefs", boost::bind(&TLocationD::mD2ReliefsClick, this, _1),
               boost::bind(&TLocationD::mD2ReliefsUse, this, _1, _2));
    const auto makePlate = [this](const std::string& name) {
        const boost::shared_ptr<ActiveObject> plate = CreateActiveObject("_root", name, "StonyPlateDef");
        if (plate) {
            plate->SetClickHandler(boost::bind(&TLocationD::mD2ReliefsClick, this, _1));
            plate->SetUseHandler(boost::bind(&TLocationD::mD2StonyPlateUse, this, _1, _2));
        }
        return plate;
    };
    mpStonyPlate1 = makePlate("StonyPlate1");
    mpStonyPlate2 = makePlate("StonyPlate2");
    CreateActiveObject("_root", "Face1", "FaceNormalDef");
    if (const boost::shared_ptr<ActiveObject> face = CreateActiveObject("_root", "Face2", "Face2Def")) {
        face->SetClickHandler(boost::bind(&TLocationD::mD2Face2Click, this, _1));
        face->SetUseHandler(boost::bind(&TLocationD::mD2Face2Use, this, _1, _2));
    }
    CreateActiveObject("_root", "Face3", "FaceNormalDef");
    if (const boost::shared_ptr<ActiveObject> face = CreateActiveObject("_root", "Face4", "Face1Def")) {
        face->SetClickHandler(boost::bind(&TLocationD::mD2Face1Click, this, _1));
        face->SetUseHandler(boost::bind(&TLocationD::mD1Face2Use, this, _1, _2));
    }
    CreateActiveObject("_root", "Face5", "FaceNormalDef");
    mpCuby1 = CreateActiveObject("_root", "Cuby1", "CubyDef");
    if (mpCuby1)
        mpCuby1->SetClickHandler(boost::bind(&TLocationD::mD2Cubby1Click, this, _1));
    mpCuby2 = CreateActiveObject("_root", "Cuby2", "CubyDef");
    if (mpCuby2)
        mpCuby2->SetClickHandler(boost::bind(&TLocationD::mD2Cubby2Click, this, _1));
    DDeactivate(mpCuby1);
    DDeactivate(mpCuby2);
    mpGame1Pointer = AddMinigamePointer("M1", mpCuby1, false);
    mpGame2Pointer = AddMinigamePointer("M2", mpCuby2, false);
}

void TLocationD::BuildD3()
{
    const auto toD1 = MakeObject("D3GotoD1", boost::bind(&TLocationD::mGotoD1, this, _1));
    mpArrows[3] = AddChangeLocationPtr("ArrowD1", "Arrow", "", toD1, true);
    mpPaintings.clear();
    for (int n = 1; n <= 4; ++n) {
        const boost::shared_ptr<ActiveObject> painting =
            CreateActiveObject("_root", DNumbered("Paintings", n), "PaintingsDef");
        if (painting)
            painting->SetUseHandler(boost::bind(&TLocationD::mD3PaintingsUse, this, _1, _2));
        mpPaintings.push_back(painting);
    }
    const auto cubby = MakeObject("Cubby", boost::bind(&TLocationD::mD3CubbyClick, this, _1),
                                  boost::bind(&TLocationD::mD3CubbyUse, this, _1, _2));
    if (cubby && cubby->GetButton())
        cubby->GetButton()->SetOverCursor(kDMagnifyCursor);
}

void TLocationD::AddHints()
{
    AddPickHint(10, &mSubGameD1, "Ruby", 3, nullptr);
    for (int fire : {2, 3, 6, 1, 4, 5, 7, 8})
        AddUseHint(20 + fire, &mSubGameD1, "Ruby", DNumbered("Fire", fire), 1, MakeRequiredHint(10));
    for (int fire = 1; fire <= 8; ++fire)
        AddUseHint(30 + fire, &mSubGameD1, "Machete", DNumbered("Fire", fire), 1, MakeRequiredHint(20 + fire));
    AddUseHint(40, &mSubGameD2, "BlackRuby", "Face4", 1, nullptr);
    AddUseHint(50, &mSubGameD2, "BlackRuby", "Face2", 2, nullptr);
    mpCuby1Hint = AddClickHint(60, &mSubGameD2, "Cuby1", 99, MakeAnd(MakeRequiredHint(40), 50));
    mpCuby2Hint = AddClickHint(70, &mSubGameD2, "Cuby2", 99, MakeAnd(MakeRequiredHint(40), 50));
    AddUseHint(90, &mSubGameD1, "Wheel", "Axis2", 1, nullptr);
    AddUseHint(100, &mSubGameD1, "Wheel", "Axis3", 1, nullptr);
    AddUseHint(110, &mSubGameD1, "Wheel", "Axis4", 1, nullptr);
    AddClickHint(120, &mSubGameD3, "Cubby", 1, nullptr);
    HintConditionPtr allButtons;
    for (int n = 1; n <= kButtons; ++n) {
        const int index = 120 + 10 * n;
        AddClickHint(index, &mSubGameD3, DNumbered("Button", n), 1, MakeRequiredHint(120));
        allButtons = allButtons ? MakeAnd(allButtons, index) : MakeRequiredHint(index);
    }
    AddPickHint(230, &mSubGameD3, "Wheel", 1, allButtons);
    // The three launch clicks exclude one another and wait for the three wheels.
    const auto launch = [](int notA, int notB) {
        HintConditionPtr condition = MakeAndConditions(MakeHintNeg(MakeRequiredHint(notA)),
                                                       MakeHintNeg(MakeRequiredHint(notB)));
        for (int wheel : {90, 100, 110})
            condition = MakeAnd(condition, wheel);
        return condition;
    };
    mpWheelsPointerHint = AddClickHint(240, &mSubGameD1, "M1", 99, launch(260, 250));
    AddClickHint(250, &mSubGameD1, "Table", 99, launch(260, 240));
    AddClickHint(260, &mSubGameD1, "CentralCircle", 99, launch(250, 240));
    AddClickHint(270, &mSubGameD1, "Exit", 1, MakeOr(MakeOr(MakeRequiredHint(240), 250), 260));
    AddLocationHint(&mSubGameD1, "D1GotoD2", &mSubGameD2, nullptr);
    AddLocationHint(&mSubGameD1, "D1GotoD3", &mSubGameD3, nullptr);
    AddLocationHint(&mSubGameD2, "D2GotoD1", nullptr, nullptr);
    AddLocationHint(&mSubGameD3, "D3GotoD1", nullptr, nullptr);
}

// --- helpers --------------------------------------------------------------------------------

boost::shared_ptr<TImageExRenderable> TLocationD::ImageIn(const sSubGame& subGame, const std::string& path) const
{
    if (!subGame.scene)
        return {};
    return subGame.scene->GetContentAs<TImageExRenderable>(path);
}

bool TLocationD::IsImageVisible(const sSubGame& subGame, const std::string& path) const
{
    const boost::shared_ptr<TImageExRenderable> image = ImageIn(subGame, path);
    return image && image->IsVisible();
}

void TLocationD::StartFader(const sSubGame& subGame, const std::string& path)
{
    mStartFaderB(path, subGame.scene, 0.0f, false);
}

void TLocationD::WholePixels(const BrioVector2& at, int& x, int& y)
{
    x = static_cast<int>(at.x);
    y = static_cast<int>(at.y);
}

BrioVector2 TLocationD::ObjectPosition(const ActiveObject& object) const
{
    return object.GetTransform() ? object.GetTransform()->GetAbsolutePosition() : object.GetPosition();
}

// --- D1 -------------------------------------------------------------------------------------

eUseResult TLocationD::mD1FireUse(ActiveObject& fire, boost::shared_ptr<Item>& item)
{
    if (!item)
        return USE_NOT_HANDLED;
    const boost::shared_ptr<TImageExRenderable> red = ImageIn(mSubGameD1, "_root." + fire.GetName() + ".red");
    const boost::shared_ptr<TImageExRenderable> black = ImageIn(mSubGameD1, "_root." + fire.GetName() + ".black");
    if (item->GetType() == "Ruby") {
        if ((red && red->IsVisible()) || (black && black->IsVisible()))
            return USE_WRONG;
        if (red) {
            red->SetVisible(true);
            const boost::shared_ptr<TFader> fader = red->GetFader();
            fader->SetAlpha(1.0f);
            StartFadeInOut(fader, GetCommandManager(), false, kDRubyChangeSeconds, 0.0f);
        }
        if (black) {
            black->SetVisible(true);
            const boost::shared_ptr<TFader> fader = black->GetFader();
            fader->SetAlpha(0.0f);
            StartFadeInOut(fader, GetCommandManager(), true, kDRubyChangeSeconds, 0.0f);
        }
        item.reset();
        // A message only: it stays out of the save.
        GetCommandManager()
            .AddCommand(boost::bind(&GamesBase::ShowMessageAutoTime, this, std::string("D1_RUBY_CHANGE_COLOR"), 0.5f),
                        0.0f, 2.0f)
            ->SetPersistent(false);
        GetCommandManager().AddCommand(boost::bind(&TLocationD::mD1ChangeFireHint, this, 2), 0.0f, 2.0f);
        PlayOnce("SOUND_D_RUBY_INTO_FIRE");
        return USE_CORRECT;
    }
    if (item->GetType() == "Machete") {
        if (black && black->IsVisible()) {
            if (black->GetFader()->GetAlpha() < kDBlackRubyReady)
                return USE_WRONG;
            fire.mSetActive(false);
            const boost::shared_ptr<ActiveObject> self = fire.SharedFromThis();
            AddDelayedCall(boost::bind(&TLocationD::mD1BlackRubyFromFire, this, boost::weak_ptr<ActiveObject>(self),
                                       black, red),
                           0.8f);
            return USE_CORRECT;
        }
        ShowSceneText("UseMacheteFire");
        return USE_WRONG;
    }
    return USE_NOT_HANDLED;
}

void TLocationD::mD1BlackRubyFromFire(boost::weak_ptr<ActiveObject> fire, boost::shared_ptr<TImageExRenderable> black,
                                      boost::shared_ptr<TImageExRenderable> red)
{
    const boost::shared_ptr<ActiveObject> object = fire.lock();
    if (object)
        object->mSetActive(true);
    if (black)
        black->SetVisible(false);
    if (red)
        red->SetVisible(false);
    if (object) {
        int x = 0;
        int y = 0;
        WholePixels(ObjectPosition(*object), x, y);
        CollectNewItem(mSubGameD1, "BlackRuby", "BlackRuby", "BlackRubyDef", x, y);
    }
    if (miRubiesFromFire++ == 2)
        mD1ChangeFireHint(3);
    PlayOnce("SOUND_D_RUBY_FROM_FIRE");
}

void TLocationD::CollectNewItem(sSubGame& hall, const std::string& name, const std::string& type,
                                const std::string& desc, int x, int y)
{
    boost::shared_ptr<Item> held;
    held.swap(GetHeldItem());
    {
        // The description is the hall's: the hall is current for the creation only.
        const ScopedSubGame inHall(*this, hall);
        const boost::shared_ptr<Item> made =
            CreateItemAtRef(name, type, desc, static_cast<float>(x), static_cast<float>(y));
        const boost::shared_ptr<Inventory> bar = GetInventory();
        if (made && bar && GetHeldItem() == made) {
            // The bar is inactive while the HUD switches back from a minigame: it takes the item
            // all the same and stays as it was.
            const bool active = bar->IsActive();
            bar->mSetActive(true);
            made->StartFloatingParticle();
            bar->PutItem(GetHeldItem());
            bar->mSetActive(active);
        }
    }
    GetHeldItem().reset();
    GetHeldItem() = held;
}

void TLocationD::mD1ChangeFireHint(int mode)
{
    for (const boost::shared_ptr<ActiveObject>& fire : mpFires) {
        if (!fire)
            continue;
        if (mode == 2) {
            fire->SetHintText("D1_FIRE_HINT2");
        } else {
            fire->SetHintText(std::string());
            fire->SetGlimmering(false);
        }
    }
}

void TLocationD::FireClick(ActiveObject& fire)
{
    const boost::shared_ptr<TImageExRenderable> black = ImageIn(mSubGameD1, "_root." + fire.GetName() + ".black");
    if (black && black->IsVisible() && black->GetFader()->GetAlpha() >= kDBlackRubyReady)
        ShowMessageAutoTime("D1_FIRE_CANT_GET_RUBY", kMessageFade);
}

eUseResult TLocationD::mD1AxisUse(ActiveObject& axis, boost::shared_ptr<Item>& item)
{
    if (!item)
        return USE_NOT_HANDLED;
    if (item->GetType() != "Wheel") {
        const bool warned = CheckItemWarning(item, "Machete", "UseMacheteAxis") ||
                            CheckItemWarning(item, "Ruby", "UseRubyAxis") ||
                            CheckItemWarning(item, "BlackRuby", "UseRubyAxis");
        return warned ? USE_WRONG : USE_NOT_HANDLED;
    }
    const std::string& name = axis.GetName();
    const int digit = name.empty() ? 0 : name.back() - '0';
    if (digit < 1 || digit > kAxes || digit == 1 || mbAxisHasWheel[static_cast<std::size_t>(digit - 1)]) {
        ShowMessageAutoTime("D1_WHEEL_ALREADY_INSERTED", kMessageFade);
        return USE_WRONG;
    }
    StartFader(mSubGameD1, DNumbered("_root.WheelOnBoard", digit));
    item.reset();
    if (const boost::shared_ptr<ActiveObject>& circle = mpCircles.at(static_cast<std::size_t>(digit - 2)))
        circle->mSetActive(true);
    ++miWheelsOnAxes;
    mbAxisHasWheel[static_cast<std::size_t>(digit - 1)] = true;
    CheckWheels();
    PlayOnce("SOUND_D_WHEEL_INTO_AXIS");
    return USE_CORRECT;
}

void TLocationD::CheckWheels()
{
    if (miWheelsOnAxes < 3) {
        for (int digit = 1; digit <= kAxes; ++digit) {
            if (!mbAxisHasWheel[static_cast<std::size_t>(digit - 1)] || !mSubGameD1.scene)
                continue;
            const boost::shared_ptr<TFaderInf> glow =
                mSubGameD1.scene->GetContentAs<TFaderInf>(DNumbered("_root.WheelGlowIns", digit));
            if (!glow)
                continue;
            glow->SetFinished(false);
            glow->SetCycles(3);
            glow->SetAlpha(0.0f);
            glow->SetFadingIn(true);
            glow->Restart();
        }
        return;
    }
    if (miWheelsOnAxes != 3)
        return;
    if (mpTable)
        mpTable->SetHintText(std::string());
    ShowMessageAutoTime("D1_TABLE_HINT2", kMessageFade);
    mbWheelsGameReady = true;
    if (mpWheelsPointer)
        mpWheelsPointer->mMinigamePointerEnable(true);
    if (mpTable && mpTable->GetButton())
        mpTable->GetButton()->SetOverCursor(kDMagnifyCursor);
    for (int digit = 1; digit <= kAxes; ++digit)
        StartFader(mSubGameD1, DNumbered("_root.WheelGlow", digit));
    StartFader(mSubGameD1, "_root.Eyes4");
}

void TLocationD::mD1AxisClick(ActiveObject& /*axis*/)
{
    if (mpTable)
        ShowMessageAutoTime(mpTable->GetHintText(), kMessageFade);
}

void TLocationD::mD1TableClick(ActiveObject& table)
{
    if (mbWheelsGameReady)
        mD1LaunchWheelsClick(table);
}

void TLocationD::mD1CentralCircleClick(ActiveObject& circle)
{
    if (mbWheelsGameReady)
        mD1LaunchWheelsClick(circle);
}

void TLocationD::mD1LaunchWheelsClick(ActiveObject& /*object*/)
{
    LaunchMinigame(
        mpWheelsGame,
        [this] { return std::make_shared<TMinigameWheels2D>(GetGameApp(), "D"); },
        [this](const sMinigameResult& result) {
            if (result.Won())
                mD1WheelsGameWon();
            else if (result.kind == sMinigameResult::LEFT)
                mD1WheelsGameExit(result.value);
        },
        boost::bind(&TLocationD::ReturnFromMinigame, this));
}

void TLocationD::mD1WheelsGameExit(int stage)
{
    if (stage < 1 || stage > 4)
        return;
    for (int eyes = stage; eyes >= 1; --eyes)
        StartFader(mSubGameD1, DNumbered("_root.Eyes", eyes));
}

void TLocationD::mD1WheelsGameWon()
{
    if (mpWheelsPointer)
        mpWheelsPointer->mMinigamePointerEnable(false);
    mbWheelsGameReady = false;
    if (mpTable) {
        mpTable->SetHintText(std::string());
        if (mpTable->GetButton())
            mpTable->GetButton()->SetOverCursor(0);
    }
    for (int eyes = 1; eyes <= 4; ++eyes)
        StartFader(mSubGameD1, DNumbered("_root.Eyes", eyes));
    OpenGate();
}

void TLocationD::OpenGate()
{
    mbGateOpened = true;
    if (mSubGameD1.scene)
        if (const ClipPtr gate = mSubGameD1.scene->GetClip("_root.Gate"))
            MoveTo(gate->GetTransformPtr(), 0.0f, -155.0f / kDGateSeconds, kDGateSeconds, 0.0f, true);
    if (mpExit) {
        mpExit->SetClickHandler(boost::bind(&TLocationD::mD1ExitClick, this, _1));
        mpExit->SetHintText(std::string());
        mpExit->mSetActive(false);
        if (mpArrows[4])
            mpArrows[4]->SetEnabled(true);
        mpExit->mSetActive(true);
    }
    PlaySoundNamed(kDGateSound, 0, 1.0, true, kDGateSeconds, false);
    if (mpShadowCommand) {
        const boost::shared_ptr<TCommand> shadow = mpShadowCommand;
        mpShadowCommand.reset();
        shadow->FinishNow();
    }
    if (mpWheelsPointerHint)
        mpWheelsPointerHint->SetCount(0);
}

void TLocationD::mD1ScratchClick(ActiveObject& scratch)
{
    RevealScratchTrace(scratch, false);
}

void TLocationD::RevealScratchTrace(ActiveObject& object, bool silent)
{
    if (!mbScratchOpened)
        RevealTrace(620.0f, 60.0f, "D1", "D1_TRACE1", "D1_TRACE1", "D1_SCRATCH_HINT", kMessageFade, silent);
    mbScratchOpened = true;
    object.SetGlimmering(false);
}

eUseResult TLocationD::mD1ScratchUse(ActiveObject& /*scratch*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, mbScratchOpened ? "UseMacheteScratch2" : "UseMacheteScratch1");
}

eUseResult TLocationD::mD1CircleUse(ActiveObject& /*circle*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMacheteCircle");
}

eUseResult TLocationD::mD1CentralCircleUse(ActiveObject& /*circle*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMacheteCentralCircle");
}

void TLocationD::mD1ExitClick(ActiveObject& exit)
{
    if (mbLeaving)
        return;
    if (mbScratchOpened) {
        LeaveD1();
        return;
    }
    RevealScratchTrace(exit, true);
    if (!mpExitPoll)
        mpExitPoll = AddCommand(boost::bind(&TLocationD::mD1CheckExitTrace, this), 1000.0f, 0.5f);
}

void TLocationD::mD1CheckExitTrace()
{
    // The trace's text has run out (or was closed): the player has read it.
    if (mbExitTraceNoted || IsMessageVisible())
        return;
    mbExitTraceNoted = true;
    LeaveD1();
}

void TLocationD::LeaveD1()
{
    if (mbLeaving)
        return;
    mbLeaving = true;
    ++miDepartures;
    if (mpExitPoll) {
        const boost::shared_ptr<TCommand> poll = mpExitPoll;
        mpExitPoll.reset();
        CancelCommand(poll);
    }
    PlayOnce("SND_COMMON_NEXT_LOCATION");
    AddDelayedCall(boost::function<void()>(), GetFadeTime())
        ->AddFinishCallback(boost::bind(&TLocationD::mShowCutsceneOnEnd, this));
}

// --- D2 -------------------------------------------------------------------------------------

void TLocationD::WrongRubySequence(ActiveObject& mask, const std::string& glow,
                                   const std::vector<std::pair<std::string, BrioVector2>>& returns)
{
    StartFader(mSubGameD2, glow);
    TCommandManager& commands = GetCommandManager();
    // A message only: it stays out of the save.
    commands.AddCommand(boost::bind(&GamesBase::ShowMessageAutoTime, this, std::string("D2_BAD_RUBY"), 0.5f), 0.0f, 2.0f)
        ->SetPersistent(false);
    for (const auto& [path, at] : returns) {
        int x = 0;
        int y = 0;
        WholePixels(at, x, y);
        commands.AddCommand(boost::bind(&TLocationD::mD2ReturnRuby, this, x, y), 0.0f, 3.0f);
        if (const boost::shared_ptr<TImageExRenderable> red = ImageIn(mSubGameD2, path))
            commands.AddCommand(boost::bind(&TImageExRenderable::mSetVisible, red, false), 0.0f, 3.0f);
    }
    mask.mSetActive(false);
    // Bound as the class that registers the member, so that a save keeps it.
    commands.AddCommand(
        boost::bind(&BaseObject::mSetActive, boost::static_pointer_cast<BaseObject>(mask.SharedFromThis()), true),
        0.0f, 3.0f);
    mD1ChangeFireHint(2);
    DDeactivate(mpD2GotoD1);
}

void TLocationD::mD2ReturnRuby(int x, int y)
{
    CollectNewItem(mSubGameD2, "Ruby", "Ruby", "RubyDef", x, y);
    if (mpD2GotoD1)
        mpD2GotoD1->mSetActive(true);
}

eUseResult TLocationD::mD1Face2Use(ActiveObject& mask, boost::shared_ptr<Item>& item)
{
    if (!item)
        return USE_NOT_HANDLED;
    const std::string redPath = "_root.Face4.red1";
    const std::string blackPath = "_root.Face4.black1";
    if (item->GetType() == "Ruby") {
        PlayOnce("SOUND_D_RUBY_INTO_MASK");
        if (IsImageVisible(mSubGameD2, redPath) || IsImageVisible(mSubGameD2, blackPath))
            return USE_NOT_HANDLED;
        if (const boost::shared_ptr<TImageExRenderable> red = ImageIn(mSubGameD2, redPath))
            red->SetVisible(true);
        item.reset();
        mask.SetHintText("D2_FACE1_HINT2");
        WrongRubySequence(mask, "_root.GlowEyes4a", {{redPath, ObjectPosition(mask)}});
        return USE_WRONG;
    }
    if (item->GetType() == "BlackRuby") {
        PlayOnce("SOUND_D_RUBY_INTO_MASK");
        if (IsImageVisible(mSubGameD2, blackPath))
            return USE_NOT_HANDLED;
        if (const boost::shared_ptr<TImageExRenderable> black = ImageIn(mSubGameD2, blackPath))
            black->SetVisible(true);
        item.reset();
        StartFader(mSubGameD2, "_root.GlowEyes4");
        mask.SetHintText("D2_FACE_WORK");
        ShowMessageAutoTime("D2_GOOD_RUBY", kMessageFade);
        mD2CheckRubys();
        return USE_CORRECT;
    }
    return USE_NOT_HANDLED;
}

eUseResult TLocationD::mD2Face2Use(ActiveObject& mask, boost::shared_ptr<Item>& item)
{
    if (!item)
        return USE_NOT_HANDLED;
    const std::string red1 = "_root.Face2.red1";
    const std::string red2 = "_root.Face2.red2";
    const std::string black1 = "_root.Face2.black1";
    const std::string black2 = "_root.Face2.black2";
    const auto show = [this](const std::string& path, bool visible) {
        if (const boost::shared_ptr<TImageExRenderable> image = ImageIn(mSubGameD2, path))
            image->SetVisible(visible);
    };
    if (item->GetType() == "Ruby") {
        PlayOnce("SOUND_D_RUBY_INTO_MASK");
        if (IsImageVisible(mSubGameD2, black1) || IsImageVisible(mSubGameD2, black2)) {
            ShowMessageAutoTime("D2_FACE2_HINT2", kMessageFade);
            return USE_WRONG;
        }
        if (!IsImageVisible(mSubGameD2, red1)) {
            show(red1, true);
            item.reset();
            return USE_WRONG;
        }
        if (!IsImageVisible(mSubGameD2, red2)) {
            show(red2, true);
            item.reset();
            mask.SetHintText("D2_FACE2_HINT2");
            const BrioVector2 at = ObjectPosition(mask);
            WrongRubySequence(mask, "_root.GlowEyes2a",
                              {{red1, BrioVector2(at.x - 8.0f, at.y)}, {red2, BrioVector2(at.x + 8.0f, at.y)}});
        }
        return USE_WRONG;
    }
    if (item->GetType() == "BlackRuby") {
        PlayOnce("SOUND_D_RUBY_INTO_MASK");
        if (!IsImageVisible(mSubGameD2, black1)) {
            show(black1, true);
            item.reset();
            if (IsImageVisible(mSubGameD2, red1)) {
                show(red1, false);
                int x = 0;
                int y = 0;
                WholePixels(ObjectPosition(mask), x, y);
                mD2ReturnRuby(x, y);
            }
            mask.SetHintText("D2_FACE2_HINT2");
            ShowMessageAutoTime("D2_GOOD_RUBY", kMessageFade);
            return USE_CORRECT;
        }
        if (!IsImageVisible(mSubGameD2, black2)) {
            show(black2, true);
            item.reset();
            StartFader(mSubGameD2, "_root.GlowEyes2");
            mask.SetHintText("D2_FACE_WORK");
            ShowMessageAutoTime("D2_GOOD_RUBY", kMessageFade);
            mD2CheckRubys();
            return USE_CORRECT;
        }
        return USE_NOT_HANDLED;
    }
    return USE_NOT_HANDLED;
}

void TLocationD::mD2Face2Click(ActiveObject& /*mask*/) {}

void TLocationD::mD2Face1Click(ActiveObject& /*mask*/) {}

void TLocationD::mD2CheckRubys()
{
    if (!IsImageVisible(mSubGameD2, "_root.Face2.black1") || !IsImageVisible(mSubGameD2, "_root.Face2.black2") ||
        !IsImageVisible(mSubGameD2, "_root.Face4.black1"))
        return;
    if (mSubGameD2.scene)
        for (int n = 1; n <= 5; ++n)
            if (const auto glow = mSubGameD2.scene->GetContentAs<TFaderInf>(DNumbered("_root.GlowEyes", n)))
                glow->StopAfterFade(false);
    for (int n = 1; n <= 5; ++n)
        StartFader(mSubGameD2, DNumbered("_root.GlowEyesBig", n));
    mD2OpenDoors();
}

void TLocationD::mD2OpenDoors()
{
    if (const boost::shared_ptr<TImageExRenderable> top = ImageIn(mSubGameD2, "_root.Doors.Top")) {
        const boost::shared_ptr<TFader> fader = top->GetFader();
        fader->SetAlpha(1.0f);
        StartFadeInOut(fader, GetCommandManager(), false, 1.0f, 0.5f);
    }
    if (mSubGameD2.scene)
        if (const ClipPtr doors = mSubGameD2.scene->GetClip("_root.Doors"))
            MoveTo(doors->GetTransformPtr(), 0.0f, 110.0f, 3.0f, 1.5f, true);
    GetCommandManager().AddCommand(boost::bind(&TLocationD::mD2EnableCubbys, this), 0.0f, 4.5f);
    DDeactivate(mpStonyPlate1);
    DDeactivate(mpStonyPlate2);
    PlaySoundNamedLater(0.5f, kDGateSound, 0, 1.0, true, 0.9f, false);
    PlaySoundNamedLater(1.5f, kDGateSound, 0, 1.0, true, 3.0f, false);
}

void TLocationD::mD2EnableCubbys()
{
    for (const auto& cubby : {mpCuby1, mpCuby2})
        if (cubby)
            cubby->mSetActive(true);
    for (const auto& pointer : {mpGame1Pointer, mpGame2Pointer})
        if (pointer)
            pointer->mMinigamePointerEnable(true);
}

void TLocationD::mD2Cubby1Click(ActiveObject& /*cubby*/)
{
    LaunchMinigame(
        mpRiddleGame,
        [this] { return std::make_shared<TRiddleGame>("D", "Riddle_D", GetGameApp(), false); },
        WhenWon(boost::bind(&TLocationD::mD2Game1Win, this, true)), boost::bind(&TLocationD::ReturnFromMinigame, this));
}

void TLocationD::mD2Cubby2Click(ActiveObject& /*cubby*/)
{
    LaunchMinigame(
        mpMatchingGame,
        [this] { return std::make_shared<TwoMatchingMinigame>(GetGameApp(), "First"); },
        WhenWon(boost::bind(&TLocationD::mD2Game2Win, this, true)), boost::bind(&TLocationD::ReturnFromMinigame, this));
}

void TLocationD::mD2Game1Win(bool won)
{
    if (!won)
        return;
    if (mpGame1Pointer)
        mpGame1Pointer->mMinigamePointerEnable(false);
    DDeactivate(mpCuby1);
    AddCommand(boost::bind(&TLocationD::mD2CubbyOpen, this, 1), 0.0f, 0.01f);
}

void TLocationD::mD2Game2Win(bool won)
{
    if (!won)
        return;
    if (mpGame2Pointer)
        mpGame2Pointer->mMinigamePointerEnable(false);
    DDeactivate(mpCuby2);
    AddCommand(boost::bind(&TLocationD::mD2CubbyOpen, this, 2), 0.0f, 0.01f);
}

void TLocationD::mD2CubbyOpen(int cubby)
{
    if (const boost::shared_ptr<TImageExRenderable> teeth = ImageIn(mSubGameD2, DNumbered("_root.teeth", cubby))) {
        if (teeth->GetImage() != nullptr) {
            const boost::shared_ptr<TFader> fader = teeth->GetFader();
            fader->SetAlpha(1.0f);
            StartFadeInOut(fader, GetCommandManager(), false, 0.1f, 0.0f);
        }
    }
    BrioVector2 at(0.0f, 0.0f);
    if (mSubGameD2.scene)
        if (const ClipPtr place = mSubGameD2.scene->GetClip(DNumbered("_root.Wheel", cubby)))
            at = place->GetAbsolutePosition();
    int x = 0;
    int y = 0;
    WholePixels(at, x, y);
    CollectNewItem(mSubGameD2, "Wheel", "Wheel", "WheelDef", x, y);
    if (const HintPtr& hint = cubby == 1 ? mpCuby1Hint : mpCuby2Hint)
        hint->SetCount(0);
}

void TLocationD::mD2SkeletonClick(ActiveObject& skeleton)
{
    if (!mbSkeletonExamined) {
        const BrioVector2 at = ObjectPosition(skeleton);
        RevealObservable(at.x, at.y, "D2", "D2_OBSERVATION1", "D2_OBSERVATION1",
                         IsGameCompleted(kDObservationTutorial) ? "D2_SKELETON_HINT" : "A_TUTORIAL_HINT_9", kMessageFade);
    }
    mbSkeletonExamined = true;
}

void TLocationD::mD2ReliefsClick(ActiveObject& object)
{
    if (!mbReliefsExamined) {
        const BrioVector2 at = ObjectPosition(object);
        RevealObservable(at.x, at.y, "D2", "D2_OBSERVATION2", "D2_OBSERVATION2", "D2_RELIEFS_HINT", kMessageFade);
    }
    mbReliefsExamined = true;
}

void TLocationD::mShowObservableTutorial(int mode)
{
    if (!mpSkeleton || IsGameCompleted(kDObservationTutorial))
        return;
    switch (mode) {
    case 0:
        ZoomOnWidgetWithCallback(mpSkeleton.get(), boost::bind(&TLocationD::mShowObservableTutorial, this, 1), 0,
                                 0.0f);
        ShowTutorialPanel("A_TUTORIAL_HINT_8", boost::function<void()>(), false, true);
        break;
    case 1:
        CloseOverlays();
        AddCompletedGame(kDObservationTutorial);
        break;
    case 2:
        AddCompletedGame(kDObservationTutorial);
        break;
    default:
        break;
    }
}

eUseResult TLocationD::mD2SkeletonUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMacheteSkeleton");
}

eUseResult TLocationD::mD2ReliefsUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMacheteReliefs");
}

eUseResult TLocationD::mD2StonyPlateUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMacheteStonyPlate");
}

eUseResult TLocationD::mD2CubbyUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMacheteCubby");
}

void TLocationD::mD2PlaySpider()
{
    const ClipPtr clip = mSubGameD2.scene ? mSubGameD2.scene->GetClip("_root.Spider") : ClipPtr();
    if (clip) {
        const auto spider = boost::make_shared<TImageExRenderable>(std::string("IMAGE_SPIDER"));
        float length = 0.0f;
        if (Image* image = spider->GetImage())
            if (const AnimInfo* anim = image->GetAnimInfo())
                length = static_cast<float>(anim->mTotalAnimTime) * 0.01f;
        spider->Play(0);
        clip->SetContent(spider);
        const boost::weak_ptr<ClipBase> weak = clip;
        // The spider's own removal is not kept by a save: a loaded spider stays until the next.
        GetCommandManager()
            .AddCommand(
                [weak] {
                    if (const ClipPtr live = weak.lock())
                        live->SetContent(boost::shared_ptr<TClipContent>());
                },
                0.0f, length)
            ->SetPersistent(false);
    }
    AddCommand(boost::bind(&TLocationD::mD2PlaySpider, this), 0.0f, RandomFloat(10.0f, 15.0f));
}

// --- D3, the passages and the switch ----------------------------------------------------------

void TLocationD::mGotoD1(ActiveObject& /*object*/)
{
    SwitchSubGame(mSubGameD1);
}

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

void TLocationD::SwitchSubGame(sSubGame& target)
{
    sSubGame* const from = GetCurrentSubGame();
    if (from == &target)
        return;
    mbSubGameReady = false;
    ShowMessageAutoTime(std::string(), kMessageFade);
    ResetOverlays();
    if (from == &mSubGameD1) {
        StopSoundsNamed(kDFireSound, true);
        if (mpShadowCommand) {
            const boost::shared_ptr<TCommand> shadow = mpShadowCommand;
            mpShadowCommand.reset();
            shadow->FinishNow();
        }
    }
    const boost::shared_ptr<Inventory> inventory = GetInventory();
    if (from == &mSubGameD3 && mpHoList) {
        mpHoList->mSetActive(false);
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
    if (&target == &mSubGameD3 && mpHoList && mpHoList->IsActive()) {
        CancelDrag();
        if (inventory)
            inventory->mSetActive(false);
        mpHoList->mSetActive(false);
        if (GetHud())
            GetHud()->ChangePanelMode(kDListPanel, boost::bind(&HiddenObjectsList::mSetActive, mpHoList, true));
        else
            mpHoList->mSetActive(true);
    }
    GoToSubGame(&target);
    if (GetCurrentSubGame() == &mSubGameD1) {
        PlaySoundNamed(kDFireSound, 0, 1.0, true, 9999.0f, false);
        if (!mbGateOpened)
            mMakeMovingShadow();
    }
    for (std::size_t i = 0; i < mbSubSceneUnvisited.size(); ++i) {
        const sSubGame* record = i == 0 ? &mSubGameD1 : i == 1 ? &mSubGameD2 : &mSubGameD3;
        if (GetCurrentSubGame() == record && mbSubSceneUnvisited[i])
            mbSubSceneUnvisited[i] = false;
    }
    mbSubGameReady = true;
}

void TLocationD::mD3CubbyClick(ActiveObject& cubby)
{
    cubby.mSetActive(false);
    for (int n = 1; n <= kButtons; ++n) {
        const std::string name = DNumbered("Button", n);
        const boost::shared_ptr<ActiveObject> button = CreateActiveObject("_root", name, "ButtonDef");
        if (!button)
            continue;
        button->SetClickHandler(boost::bind(&TLocationD::mD3ButtonClick, this, _1));
        if (const boost::shared_ptr<TImageExRenderable> off = ImageIn(mSubGameD3, "_root." + name + ".off"))
            button->SetHitImage(off->GetImage(), false);
        mpCubbyObject = button;
    }
    OnSceneReady(true);
    for (const boost::shared_ptr<ActiveObject>& painting : mpPaintings)
        DDeactivate(painting);
    StartButtonList();
}

void TLocationD::StartButtonList()
{
    if (!mpHoList)
        return;
    mpHoList->SetNormalColor(Color(150, 150, 200, 255));
    for (int n : kDButtonListOrder) {
        const std::string id = DNumbered("Button", n);
        const std::string text = mSubGameD3.scene ? mSubGameD3.scene->GetVarString(id, std::string()) : std::string();
        mpHoList->AddElement(text, id, 1);
    }
    mpHoList->Layout();
    mpHoList->Activate();
    CancelDrag();
    const boost::shared_ptr<Inventory> inventory = GetInventory();
    if (inventory)
        inventory->mSetActive(false);
    mpHoList->mSetActive(false);
    if (GetHud())
        GetHud()->ChangePanelMode(kDListPanel, boost::bind(&HiddenObjectsList::mSetActive, mpHoList, true));
    else
        mpHoList->mSetActive(true);
    ShowMessageAutoTime("D3_HO_ACTIVATE", kMessageFade);
}

void TLocationD::mD3ButtonClick(ActiveObject& button)
{
    button.mSetActive(false);
    ++miButtonsPressed;
    const std::string& name = button.GetName();
    if (mSubGameD3.scene) {
        if (const ClipPtr clip = mSubGameD3.scene->GetClip("_root." + name)) {
            const BrioVector2 at = clip->GetAbsolutePosition();
            MoveTo(clip->GetTransformPtr(), at.x < 512.0f ? 8.0f : -8.0f, at.y < 384.0f ? 4.0f : -4.0f, 0.5f, 0.0f,
                   true);
        }
    }
    StartFader(mSubGameD3, "_root." + name + ".on");
    const std::string number = name.size() > 6 ? name.substr(6) : std::string();
    StartFader(mSubGameD3, "_root.ButtonGlow" + number + ".glow");
    if (mpHoList)
        mpHoList->CountFound(name);
    PlayOnce("SOUND_D_HO_BUTTON_PRESS");
    if (miButtonsPressed == kButtons) {
        OpenD3Doors();
        FinishButtonList();
    }
}

void TLocationD::OpenD3Doors()
{
    if (mSubGameD3.scene)
        if (const ClipPtr doors = mSubGameD3.scene->GetClip("_root.Doors"))
            MoveTo(doors->GetTransformPtr(), -32.5f, 0.0f, 2.0f, 0.0f, true);
    const boost::shared_ptr<Item> wheel = CreateItem("Wheel", "Wheel", "WheelDef", "_root");
    if (wheel) {
        // Out of reach until the doors are open; the wait goes on after a load.
        AddObjectAt(wheel, 0.0f, 0.0f, true);
        wheel->mSetActive(false);
        AddCommand(boost::bind(&BaseObject::mSetActive, boost::static_pointer_cast<BaseObject>(wheel), true), 0.0f,
                   2.0f);
    }
    PlayOnce("SOUND_D_CUBBY_OPEN");
}

void TLocationD::FinishButtonList()
{
    const boost::shared_ptr<Inventory> inventory = GetInventory();
    // By its registered name: a save made while the HUD switches holds it.
    if (GetHud() && inventory)
        GetHud()->ChangePanelMode(kInventoryPanel, boost::bind(&Inventory::mSetActive, inventory, true));
    else if (GetHud())
        GetHud()->ChangePanelMode(kInventoryPanel, boost::function<void()>());
    else if (inventory)
        inventory->mSetActive(true);
    if (mpHoList)
        mpHoList->Finish(true);
    mpHoList.reset();
}

void TLocationD::CheckWheelsPicked()
{
    if (miWheelsPicked == 3)
        ShowMajorHint(mCryticMoments);
}

eUseResult TLocationD::mD3CubbyUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMacheteCubby");
}

eUseResult TLocationD::mD3PaintingsUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "UseMachetePaintings");
}

// --- the ambient effects --------------------------------------------------------------------

void TLocationD::mMakeBat()
{
    float duration = 0.0f;
    if (const sSubGame* current = GetCurrentSubGame())
        if (current->scene) {
            Image* image = nullptr;
            if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
                image = resources->GetImage("IMAGE_NETOPEREK");
            if (!LaunchBatFlight(*this, "SND_COMMON_NETOPEREK", current->scene->GetClip("_root.FlyingBat"), &duration,
                                 image))
                duration = 0.0f;
        }
    AddCommand(boost::bind(&TLocationD::mMakeBat, this), 0.0f, duration + 10.0f + Rand(10.0f));
}

void TLocationD::mMakeGlowWorm()
{
    float total = 0.0f;
    const ClipPtr worm = mSubGameD1.scene ? mSubGameD1.scene->GetClip("_root.GlowWorm") : ClipPtr();
    if (worm && !mGlowWormPath.empty()) {
        worm->SetPosition(mGlowWormPath.front().x, mGlowWormPath.front().y);
        const auto walker = boost::make_shared<PathWalker>(worm);
        for (std::size_t i = 1; i < mGlowWormPath.size(); ++i) {
            const float dx = mGlowWormPath[i].x - mGlowWormPath[i - 1].x;
            const float dy = mGlowWormPath[i].y - mGlowWormPath[i - 1].y;
            const float length = std::sqrt(dx * dx + dy * dy);
            if (length <= 0.0f)
                continue;
            walker->AddCirclePath(CirclePath(dx, dy, 0.85f * length, 25.0f, i % 2 == 1, true));
        }
        PathWalker::Start(walker, GetCommandManager(), 3.0f);
        total = walker->GetTotalTime();
    }
    AddCommand(boost::bind(&TLocationD::mMakeGlowWorm, this), 0.0f, total + 5.0f + Rand(10.0f));
}

void TLocationD::mMakeMovingShadow()
{
    if (mpShadowCommand) {
        const boost::shared_ptr<TCommand> pending = mpShadowCommand;
        mpShadowCommand.reset();
        pending->FinishNow();
        const ClipPtr shadow = mSubGameD1.scene ? mSubGameD1.scene->GetClip("_root.Shadow") : ClipPtr();
        const int side = Rand(2);
        const float direction = side == 0 ? -1.0f : 1.0f;
        const float seconds = Rand(2.0f) + 1.0f;
        if (shadow) {
            const boost::shared_ptr<TTransform> transform = shadow->GetTransformPtr();
            shadow->SetPosition(side == 0 ? 620.0f : 380.0f, 0.0f);
            if (transform)
                transform->SetRotationDegrees(side == 0 ? 50.0f : -50.0f);
            MoveTo(transform, direction * 240.0f / seconds, 0.0f, seconds, 0.0f, true);
            RotateTo(transform, direction * 100.0f / seconds, seconds, 0.0f, true);
        }
        for (float step = 0.0f; step < seconds; step += 0.5f)
            PlaySoundNamedLater(step, "SOUND_D_FOOTSTEP", 0, 1.0, false, 0.0f, false);
    }
    mpShadowCommand = AddCommand(boost::bind(&TLocationD::mMakeMovingShadow, this), 0.0f, 7.0f + Rand(10.0f));
}

void TLocationD::mMakeEyes()
{
    const sSubGame* current = GetCurrentSubGame();
    if (!mbEyesStopped && current && current->scene && (current == &mSubGameD2 || current == &mSubGameD3)) {
        const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
        Image* eyes = resources ? resources->GetImage("IMAGE_MACRO_D_EYES") : nullptr;
        Image* glow = resources ? resources->GetImage("IMAGE_MACRO_D_EYES_2") : nullptr;
        if (eyes == nullptr || glow == nullptr) {
            mbEyesStopped = true;
            return;
        }
        const int n = MinigameRand() % 3 + 1;
        if (const ClipPtr place = current->scene->GetClip(DNumbered("_root.Eyes", n))) {
            BlinkEyes(*place, eyes, glow);
        }
    }
    AddCommand(boost::bind(&TLocationD::mMakeEyes, this), 0.0f, static_cast<float>(MinigameRand() % 5 + 3));
}

// --- the end --------------------------------------------------------------------------------

void TLocationD::mShowCutsceneOnEnd()
{
    if (GetCutscene())
        return;
    StopSoundsNamed(kDGateSound, true);
    StopSoundsNamed(kDFireSound, true);
    AddStoryNote("CUTSCENE3_TEXT", "D1");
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
    std::ostringstream out;
    out << "wheels game " << mbWheelsGameReady << ", scratch " << mbScratchOpened << ", skeleton "
        << mbSkeletonExamined << ", reliefs " << mbReliefsExamined << ", gate " << mbGateOpened << ", exit trace "
        << mbExitTraceNoted << "\n";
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
    const auto hint = [](const HintPtr& h) { return h ? std::to_string(h->GetCount()) : std::string("-"); };
    out << "hints " << hint(mpCuby1Hint) << " " << hint(mpCuby2Hint) << " " << hint(mpWheelsPointerHint)
        << ", ready " << mbSubGameReady << ", tutorial " << mbObservableTutorialShown << "\n";
    return out.str();
}

} // namespace Brio
