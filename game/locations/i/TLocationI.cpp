#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/i/TLocationI.h"

#include "framework/core/ProgramState.h"
#include "framework/core/Random.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/Command.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/GameServices.h"
#include "game/core/MinigamePointer.h"
#include "game/core/SceneControlHelper.h"
#include "game/hints/HintRules.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemsUseAnimations.h"
#include "game/locations/common/ScopedSubGame.h"
#include "game/minigames/common/SceneryEffects.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "game/minigames/pipes/RotateGame.h"
#include "game/minigames/sliders/SlidersMinigame.h"
#include "game/minigames/trap/TrapMiniGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <boost/bind/bind.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TLocationI)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

const nsFunctionInfo::FunctionInfoTable gLocationIFunctions(TLocationI::kClassName, {
    {"mStalsClick", &TLocationI::mStalsClick},
    {"mStartTrap", &TLocationI::mStartTrap},
    {"mGate1Click", &TLocationI::mGate1Click},
    {"mGate2Click", &TLocationI::mGate2Click},
    {"mShelfClick", &TLocationI::mShelfClick},
    {"mGotoI1Click", &TLocationI::mGotoI1Click},
    {"mI1Trace", &TLocationI::mI1Trace},
    {"mIslands1Click", &TLocationI::mIslands1Click},
    {"mIslands2Click", &TLocationI::mIslands2Click},
    {"mI3GateClick", &TLocationI::mI3GateClick},
    {"mI3GateClickNextLocation", &TLocationI::mI3GateClickNextLocation},
    {"mI3ReliefClick", &TLocationI::mI3ReliefClick},
    {"mBarrelTest", &TLocationI::mBarrelTest},
    {"mStalsTest", &TLocationI::mStalsTest},
    {"mTestStatute", &TLocationI::mTestStatute},
    {"mIslands1Test", &TLocationI::mIslands1Test},
    {"mIslands2Test", &TLocationI::mIslands2Test},
    {"mRootsTest", &TLocationI::mRootsTest},
    {"mI3RootTest", &TLocationI::mI3RootTest},
    {"mBridgeTest", &TLocationI::mBridgeTest},
    {"mI3BridgeTest", &TLocationI::mI3BridgeTest},
    {"mI3BigIslandTest", &TLocationI::mI3BigIslandTest},
    {"mI3ReliefTest", &TLocationI::mI3ReliefTest},
    {"mStalsWin", &TLocationI::mStalsWin},
    {"mSpawnAllStals", &TLocationI::mSpawnAllStals},
    {"mI1AllowI3", &TLocationI::mI1AllowI3},
    {"mWinTrap", &TLocationI::mWinTrap},
    {"mI3StartHO", &TLocationI::mI3StartHO},
    {"mI3WinHO", &TLocationI::mI3WinHO},
    {"mMakeAnimalSound", &TLocationI::mMakeAnimalSound},
    {"mMakeTreesSound", &TLocationI::mMakeTreesSound},
    {"mOnMinigameExit", &TLocationI::mOnMinigameExit},
    {"mI3OnGateMinigameFinished", &TLocationI::mI3OnGateMinigameFinished},
    {"mShowCutsceneOnEnd", &TLocationI::mShowCutsceneOnEnd},
    {"mWinSliders", &TLocationI::mWinSliders},
    {"mFishAnim", &TLocationI::mFishAnim},
    {"mI1ParticleEff1", &TLocationI::mI1ParticleEff1},
    {"mI1ParticleEff2", &TLocationI::mI1ParticleEff2},
    {"mI1ParticleEff3", &TLocationI::mI1ParticleEff3},
    {"mI1ParticleEff4", &TLocationI::mI1ParticleEff4},
    {"mI1ParticleEff5", &TLocationI::mI1ParticleEff5},
    {"mI1ParticleEff6", &TLocationI::mI1ParticleEff6},
    {"mI1ParticleEff7", &TLocationI::mI1ParticleEff7},
});

const LocationFrame::sItemEntry kBoardItems[] = {{"Board", "Board", "Board1Def"}, {"Board", "Board", "Board2Def"},
                                  {"Board", "Board", "Board3Def"}};
const LocationFrame::sItemEntry kStoneItems[] = {{"Stone", "Stone", "StoneDef"}};
const LocationFrame::sItemEntry kStalsAll = {"StalsAll", "StalsAll", "StalsAllDef"};
const LocationFrame::sItemEntry kThinRoots = {"ThinRoots", "Roots", "ThinRootsDef"};
const LocationFrame::sItemEntry kLongPlank = {"LongPlank", "Plank", "LongPlankDef"};
const LocationFrame::sItemEntry kThickRoot = {"ThickRoot", "ThickRoot", "ThickRootDef"};

// The kept objects, in the order of their references.
enum KeptObject {
    kI2Door,
    kI3Door,
    kPlankTrigg,
    kBigRockTrigg,
    kBrokenStals,
    kI3Island,
    kIsland2,
    kMovedRaft,
    kStairs,
    kStatute1,
    kStatute2,
    kStatute3,
    kI3Gate,
    kRelief,
    kI1TraceObject,
    kKeptObjects
};
const char* const kKeptNames[kKeptObjects] = {"I2Door",    "I3Door",   "PlankTrigg", "BigRockTrigg", "BrokenStals",
                                              "I3Island",  "Island2",  "MovedRaft",  "Stairs",       "Statute1",
                                              "Statute2",  "Statute3", "I3Gate",     "Relief",       "I1Trace"};

enum Pointer { kM1, kM2, kM3 };
enum Arrow { kArrowI2, kArrowI3, kArrowI1FromI2, kArrowI1FromI3, kArrowJ };

// One particle effect of a loop: its clip, its particle and, for loops 1 and 2, its delay.
struct sLoopEffect {
    const char* clip;
    const char* particle;
    float delay;
};
struct sParticleLoop {
    float period;
    bool later;
    std::vector<sLoopEffect> effects;
};
const sParticleLoop kParticleLoopTable[TLocationI::kParticleLoops] = {
    {5.0f,
     true,
     {{"_root.Particle1", "PAR_MI_GREEN_CRYS_1", 0.0f},
      {"_root.Particle2", "PAR_MI_GREEN_CRYS_2", 1.5f},
      {"_root.Particle3", "PAR_MI_GREEN_CRYS_3", 2.7f},
      {"_root.Particle4", "PAR_MI_GREEN_CRYS_5", 3.7f}}},
    {8.0f,
     true,
     {{"_root.Particle5", "PAR_MI_GREEN_CRYS_2", 0.0f},
      {"_root.Particle6", "PAR_MI_GREEN_CRYS_4", 1.3f},
      {"_root.Particle7", "PAR_MI_GREEN_CRYS_5", 2.0f}}},
    {25.0f, false, {{"_root.Particle8", "PAR_MI_EYE_BLINK", 0.0f}}},
    {29.0f, false, {{"_root.Particle9", "PAR_MI_EYE_SMALL_BLINK", 0.0f}}},
    {17.0f, false, {{"_root.Particle10", "PAR_MI_SMOKE_1", 0.0f}}},
    {18.0f, false, {{"_root.Particle11", "PAR_MI_SMOKE_2", 0.0f}, {"_root.Particle12", "PAR_MI_SMOKE_2", 0.0f}}},
    {19.0f, false, {{"_root.Particle13", "PAR_MI_SMOKE_3", 0.0f}, {"_root.Particle14", "PAR_MI_SMOKE_3", 0.0f}}},
};
constexpr int kAnimalLoop = TLocationI::kParticleLoops;
constexpr int kTreesLoop = TLocationI::kParticleLoops + 1;
constexpr int kFishLoop = TLocationI::kParticleLoops + 2;

const char* const kTreeSounds[] = {"SND_COMMON_TREES_01", "SND_COMMON_TREES_02", "SND_COMMON_TREES_03"};
const char* const kAnimalSounds[] = {"SND_COMMON_ANIMAL_01", "SND_COMMON_ANIMAL_02", "SND_COMMON_ANIMAL_03",
                                     "SND_COMMON_BIRD_01",   "SND_COMMON_BIRD_02",   "SND_COMMON_BIRD_03"};
constexpr float kFishWait = 5.0f;
constexpr int kPointerCursor = 0;
constexpr int kMagnifyCursor = 13;

// Set when the program starts: the first occasion of each sound loop in I2 or I3 is silent.
bool gTreeSoundsFlag = true;
bool gAnimalSoundsFlag = true;
const ProgramStateReset gLocationIFirstRunsReset(&TLocationI::ResetAmbientFirstRuns);

void SetOverCursor(const boost::shared_ptr<ActiveObject>& object, int cursor)
{
    if (object && object->GetButton())
        object->GetButton()->SetOverCursor(cursor);
}

void SetHint(const boost::shared_ptr<ActiveObject>& object, const std::string& text)
{
    if (object)
        object->SetHintText(text);
}

} // namespace

// --- construction ---------------------------------------------------------------------------

TLocationI::TLocationI(IGameApp* app) : LocationFrame(app)
{
    SetUpSubGames({&mSubGameI1, &mSubGameI2, &mSubGameI3}, {&mStalsHO, &mCenoteHO});
    for (sSubGame* subGame : {&mSubGameI1, &mSubGameI2, &mSubGameI3})
        subGame->scene = Scene::Create();
    SetCurrentSubGame(&mSubGameI1);

    for (auto& pointer : mpPointers)
        SavedField(pointer);
    for (auto& arrow : mpArrows)
        SavedField(arrow);
    SavedField(mpI1Trigg);
    for (bool* flag : {&mbStalsHOWon, &mbGateOpen[0], &mbGateOpen[1], &mbTrapWon, &mbReserved, &mbTrapOpened,
                       &mbTraceRevealed, &mbI3Allowed})
        SavedField(*flag);
    SavedField(miBoardsPlaced);
    SavedField(mbSpare);
    SavedField(mbCenoteHOWon);
    SavedField(miIslandsStage);
    SavedField(mbStickPlaced);
    SavedField(mbRaftCrossed);
    SavedField(mbBarrelCrushed);
    for (auto& object : mpObjects)
        SavedField(object);
    for (auto& hint : mpHints)
        SavedField(hint);
    SavedField(mpGateMinigamePointer);

    // Cutscene 7 plays here: its pictures come with I's groups.
    mEntry.groups = {"MacroI1",     "MacroI2",     "MacroI3",    "MacroI_HOstalactits",    "MacroI_HOcenote",
                     "TrapMiniGame", "SlidersGame", "HiddenMatchingElements", "RotateGame", "Cutscene7"};
    mEntry.atlases = {"properties/atlases/Location_I1_atlas.xml",      "properties/atlases/Location_I2_atlas.xml",
                      "properties/atlases/Location_I3_atlas.xml",      "properties/atlases/Minigame_Rotate_atlas.xml",
                      "properties/atlases/Minigame_Trap_atlas.xml",    "properties/atlases/Minigame_Sliders_atlas.xml",
                      "properties/atlases/Location_I_atlas_HO.xml"};
}

TLocationI::~TLocationI() = default;

void TLocationI::ResetPuzzleState()
{
    for (bool* flag : {&mbStalsHOWon, &mbGateOpen[0], &mbGateOpen[1], &mbTrapWon, &mbReserved, &mbTrapOpened,
                       &mbTraceRevealed, &mbI3Allowed, &mbSpare, &mbCenoteHOWon, &mbStickPlaced, &mbRaftCrossed,
                       &mbBarrelCrushed})
        *flag = false;
    miBoardsPlaced = 0;
    miIslandsStage = 0;
}

TLocationI::sSubGame& TLocationI::SubGame(int index)
{
    sSubGame* const records[] = {&mSubGameI1, &mSubGameI2, &mSubGameI3};
    return *records[index];
}

const boost::shared_ptr<ActiveObject>& TLocationI::GetObjectRef(const std::string& name) const
{
    static const boost::shared_ptr<ActiveObject> none;
    for (int i = 0; i < kKeptObjects; ++i)
        if (name == kKeptNames[i])
            return mpObjects[static_cast<std::size_t>(i)];
    return name == "I1Trigg" ? mpI1Trigg : none;
}

// --- the screen's life ----------------------------------------------------------------------

void TLocationI::ClearScene()
{
    // The saved fields back to their start values, the base clear, the sub-scenes and both
    // searches reset.
    LocationFrame::ClearScene();
    mpTrap.reset();
    for (auto& game : mpGateGames)
        game.reset();
    mpI3GateGame.reset();
    ResetPuzzleState();
}

void TLocationI::OnItemTaken()
{
    LocationFrame::OnItemTaken();
    const boost::shared_ptr<Item>& held = GetHeldItem();
    if (held && held->GetName() == kStoneItems[0].name)
        held->SetHintText(std::string());
}

void TLocationI::OnStateLoaded()
{
    BuildOverlays(false);
    StartLoops();
}

void TLocationI::UpdateLocation(float /*dt*/)
{
    mStalsHO.UpdateCursor();
    mCenoteHO.UpdateCursor();
    MarkDirty();
}

// --- the build ------------------------------------------------------------------------------

void TLocationI::BuildScene()
{
    BeginBuild();
    LoadSubScene(mSubGameI1,
                 {"properties\\localized\\I1.xml", "properties\\localized\\I2.xml", "properties\\localized\\I3.xml"},
                 "properties\\SceneI1.xml");
    LoadSubScene(mSubGameI2, {}, "properties\\SceneI2.xml");
    LoadSubScene(mSubGameI3, {}, "properties\\SceneI3.xml");
    for (sSubGame* subGame : {&mSubGameI1, &mSubGameI2, &mSubGameI3})
        PlaceHud(*subGame);
    ResetPuzzleState();

    BuildI1();
    BuildI2();
    BuildI3();
    // A search's set-up makes its record current without hiding what the previous current
    // record holds: leaving each record through I1 hides its elements, which would otherwise
    // lie unseen over I1 and take its clicks.
    GoToSubGame(&mSubGameI1);

    SetUpHiddenObjects(mStalsHO, "properties\\SceneI3_HO2.xml", boost::bind(&TLocationI::mStalsWin, this));
    PlaceHud(mStalsHO.GetSubGame(), std::string());
    GoToSubGame(&mSubGameI1);
    SetUpHiddenObjects(mCenoteHO, "properties\\SceneI3_HO.xml", boost::bind(&TLocationI::mI3WinHO, this));
    PlaceHud(mCenoteHO.GetSubGame(), std::string());

    GoToSubGame(&mSubGameI1);
    SceneReady(&mSubGameI1);
    mStalsHO.OnSubGameChanged(GetCurrentSubGame());
    mCenoteHO.OnSubGameChanged(GetCurrentSubGame());

    AddHints();
    LoadCryticMoments("properties/CryticMoments/I.xml");
    StartLoops();
    SetLevelParams(1, 1);
    FinishBuild("I1");
}

void TLocationI::BuildI1()
{
    GoToSubGame(&mSubGameI1);
    mpObjects[kI2Door] = MakeObject("I2Door", Click(&TLocationI::mGate1Click));
    mpObjects[kI3Door] = MakeObject("I3Door", Click(&TLocationI::mGate2Click));
    mpObjects[kBrokenStals] = MakeObject("BrokenStals", Click(&TLocationI::mStalsClick));
    MakeObject("Barrel", {}, Use(&TLocationI::mBarrelTest));
    // The element's name is the data's own.
    mpObjects[kI1TraceObject] = CreateActiveObject("_root", "I1Trace", "I1TraceDefDef");
    if (mpObjects[kI1TraceObject])
        mpObjects[kI1TraceObject]->SetClickHandler(Click(&TLocationI::mI1Trace));
    mpObjects[kBigRockTrigg] = MakeObject("BigRockTrigg", {});
    mpObjects[kStatute1] = MakeObject("Statute1", {}, Use(&TLocationI::mTestStatute));
    mpObjects[kStatute2] = MakeObject("Statute2", {}, Use(&TLocationI::mTestStatute));
    mpObjects[kStatute3] = MakeObject("Statute3", {}, Use(&TLocationI::mTestStatute));

    // "M1" runs the trap; its own object takes the registered click, which a save keeps.
    mpPointers[kM1] = AddMinigamePointerWithCallback("M1", boost::function<void()>(), true);
    if (mpPointers[kM1] && mpPointers[kM1]->GetOwnObject())
        mpPointers[kM1]->GetOwnObject()->SetClickHandler(Click(&TLocationI::mStartTrap));
    mpPointers[kM2] = AddMinigamePointer("M2", mpObjects[kI2Door], false);
    mpPointers[kM3] = AddMinigamePointer("M3", mpObjects[kI3Door], false);
    mpArrows[kArrowI2] = AddChangeLocationPtr("ArrowI2", "Arrow", "SND_COMMON_LOCATION_PTR", mpObjects[kI2Door], false);
    mpArrows[kArrowI3] = AddChangeLocationPtr("ArrowI3", "Arrow", "SND_COMMON_LOCATION_PTR", mpObjects[kI3Door], false);

    MakeMachete();
    if (mpObjects[kBigRockTrigg])
        mpObjects[kBigRockTrigg]->mSetActive(false);
}

void TLocationI::BuildI2()
{
    GoToSubGame(&mSubGameI2);
    MakeObject("Cliff", {});
    const auto shelf = MakeObject("Shelf", boost::bind(&TLocationI::mShelfClick, this, _1));
    MakeObject("Roots", {}, boost::bind(&TLocationI::mRootsTest, this, _1, _2));
    MakeObject("Island", {});
    MakeObject("Bridge", {}, boost::bind(&TLocationI::mBridgeTest, this, _1, _2));
    MakeObject("Stairs", {});
    MakeObject("Gate", {});
    MakeObject("Relief", {});
    mpArrows[kArrowI1FromI2] = AddChangeLocationPtr("ArrowI1", "Arrow", "", shelf, true);
    AddItem(kLongPlank);
    mpObjects[kPlankTrigg] = MakeObject("PlankTrigg", {});
}

void TLocationI::BuildI3()
{
    GoToSubGame(&mSubGameI3);
    mpI1Trigg = MakeObject("I1Trigg", boost::bind(&TLocationI::mGotoI1Click, this, _1));
    MakeObject("Cliff", {});
    mpObjects[kI3Island] = MakeObject("I3Island", boost::bind(&TLocationI::mIslands1Click, this, _1),
                                      boost::bind(&TLocationI::mIslands1Test, this, _1, _2));
    mpObjects[kIsland2] = MakeObject("Island2", boost::bind(&TLocationI::mIslands2Click, this, _1),
                                     boost::bind(&TLocationI::mIslands2Test, this, _1, _2));
    MakeObject("BigIsland", {}, boost::bind(&TLocationI::mI3BigIslandTest, this, _1, _2));
    mpObjects[kMovedRaft] = MakeObject("MovedRaft", {});
    MakeObject("Bridge", {}, boost::bind(&TLocationI::mI3BridgeTest, this, _1, _2));
    mpObjects[kI3Gate] = MakeObject("I3Gate", boost::bind(&TLocationI::mI3GateClick, this, _1));
    mpObjects[kStairs] = MakeObject("Stairs", {});
    MakeObject("RootTrigg", {}, boost::bind(&TLocationI::mI3RootTest, this, _1, _2));
    mpObjects[kRelief] = MakeObject("Relief", boost::bind(&TLocationI::mI3ReliefClick, this, _1),
                                    boost::bind(&TLocationI::mI3ReliefTest, this, _1, _2));
    mpArrows[kArrowI1FromI3] = AddChangeLocationPtr("ArrowI1", "Arrow", "", mpI1Trigg, true);
    mpArrows[kArrowJ] = AddChangeLocationPtr("ArrowJ", "ArrowL", "SND_COMMON_MACRO_PTR", mpObjects[kI3Gate], false);
    for (const int inactive : {kIsland2, kMovedRaft})
        if (mpObjects[static_cast<std::size_t>(inactive)])
            mpObjects[static_cast<std::size_t>(inactive)]->mSetActive(false);
    for (const sItemEntry& entry : kStoneItems)
        AddItem(entry);
}

void TLocationI::AddHints()
{
    sSubGame* const i1 = &mSubGameI1;
    sSubGame* const i2 = &mSubGameI2;
    sSubGame* const i3 = &mSubGameI3;
    const auto req = [](int index) { return MakeRequiredHint(index); };
    mpHints[0] = AddClickHint(10, i1, "M1", 99999, nullptr);
    mpHints[1] = AddClickHint(20, i1, "BrokenStals", 99999, nullptr);
    mpHints[2] = AddClickHint(30, i1, "I2Door", 99999, nullptr);
    mpHints[3] = AddClickHint(40, i1, "I3Door", 99999, nullptr);
    AddPickHint(50, i3, "Stone", 1, nullptr);
    AddUseHint(60, i1, "Stone", "Barrel", 1, req(50));
    AddPickHint(70, i1, "Board", 3, req(60));
    AddUseHint(80, i2, "Board", "Bridge", 3, req(70));
    AddPickHint(90, i2, "LongPlank", 1, req(80));
    AddUseHint(100, i2, "Machete", "Roots", 1, nullptr);
    AddUseHint(110, i3, "Machete", "RootTrigg", 1, nullptr);
    AddUseHint(120, i3, "ThickRoot", "I3Island", 1, nullptr);
    AddUseHint(130, i3, "StalsAll", "Island2", 1, req(120));
    AddUseHint(140, i3, "LongPlank", "Island2", 1, req(120));
    AddUseHint(150, i3, "ThinRoots", "Island2", 1, req(120));
    AddClickHint(160, i3, "Island2", 1, MakeAnd(MakeAnd(req(130), 140), 150));
    AddClickHint(170, i3, "I3Gate", 1, req(160));
    AddLocationHint(i1, "I2Door", i2, nullptr);
    AddLocationHint(i1, "I3Door", i3, nullptr);
    AddLocationHint(i2, "Shelf", nullptr, nullptr);
    AddLocationHint(i3, "I1Trigg", nullptr, nullptr);
}

// --- helpers --------------------------------------------------------------------------------

void TLocationI::SetImageVisible(const std::string& path, bool visible)
{
    const sSubGame* current = GetCurrentSubGame();
    if (current == nullptr || !current->scene)
        return;
    if (const auto image = current->scene->GetContentAs<TImageExRenderable>(path))
        image->SetVisible(visible);
}

void TLocationI::RestartFader(const std::string& path)
{
    const sSubGame* current = GetCurrentSubGame();
    if (current == nullptr || !current->scene)
        return;
    if (const auto fader = current->scene->GetContentAs<TFaderInf>(path))
        fader->Restart();
}

// --- walks ----------------------------------------------------------------------------------

void TLocationI::mShelfClick(ActiveObject& /*object*/)
{
    GoToSubGame(&mSubGameI1);
}

void TLocationI::mGotoI1Click(ActiveObject& /*object*/)
{
    GoToSubGame(&mSubGameI1);
}

void TLocationI::mGate1Click(ActiveObject& /*object*/)
{
    if (!mbTrapWon)
        return;
    if (mbGateOpen[0])
        GoToI2();
    else
        LaunchGateMinigame(0);
}

void TLocationI::mGate2Click(ActiveObject& /*object*/)
{
    if (!mbTrapWon)
        return;
    if (mbGateOpen[1])
        GoToI3();
    else
        LaunchGateMinigame(1);
}

void TLocationI::GoToI2()
{
    ChangeSubScene(mSubGameI2, "I2");
}

void TLocationI::GoToI3()
{
    if (mbI3Allowed) {
        ChangeSubScene(mSubGameI3, "I3");
        return;
    }
    if (mpObjects[kI1TraceObject])
        RevealI1Trace(*mpObjects[kI1TraceObject], true);
    mOnMessageClosed = boost::bind(&TLocationI::GoToI3, this);
}

void TLocationI::mWinSliders(int gate)
{
    const int g = std::clamp(gate, 0, 1);
    if (mbGateOpen[g])
        return;
    mbGateOpen[g] = true;
    SetHint(mpObjects[g == 0 ? kI2Door : kI3Door], std::string());
    if (mpHints[static_cast<std::size_t>(2 + g)])
        mpHints[static_cast<std::size_t>(2 + g)]->SetCount(0);
    if (mpPointers[static_cast<std::size_t>(kM2 + g)])
        mpPointers[static_cast<std::size_t>(kM2 + g)]->mMinigamePointerEnable(false);
    if (mpArrows[static_cast<std::size_t>(kArrowI2 + g)])
        mpArrows[static_cast<std::size_t>(kArrowI2 + g)]->SetEnabled(true);
    char path[32];
    std::snprintf(path, sizeof path, "_root.Gate%d", g + 1);
    if (mSubGameI1.scene)
        if (const auto image = mSubGameI1.scene->GetContentAs<TImageExRenderable>(path))
            image->SetVisible(false);
}

// --- the trace ------------------------------------------------------------------------------

void TLocationI::mI1Trace(ActiveObject& object)
{
    if (mbTrapWon)
        RevealI1Trace(object, false);
    else
        ShowSceneText("Trace1Hint1");
}

void TLocationI::RevealI1Trace(ActiveObject& object, bool silent)
{
    if (mbTraceRevealed)
        return;
    object.SetClickHandler(ActiveObject::ClickHandler());
    mbTraceRevealed = true;
    mbI3Allowed = true;
    const BrioVector2 at = GetWorldPosition(object);
    const std::string text = mSubGameI1.scene ? mSubGameI1.scene->GetVarString("Trace1Hint2", std::string()) : "";
    RevealTrace(at.x, at.y, "I1", "I_SignHint0", "I_NOTE_TRACE_1", text, kMessageFade, silent);
}

void TLocationI::mI1AllowI3()
{
    mbI3Allowed = true;
}

// --- barrel, boards and bridge --------------------------------------------------------------

eUseResult TLocationI::mBarrelTest(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (Named(item, "Stone")) {
        item.reset();
        int row = 1;
        for (const sItemEntry& entry : kBoardItems) {
            char parent[32];
            std::snprintf(parent, sizeof parent, "_root.Board%d", row++);
            if (const boost::shared_ptr<Item> board = CreateItem(entry.name, entry.type, entry.element, parent))
                AddObjectAt(board, 0.0f, 0.0f, true);
        }
        PlayOnce("SND_MI_BARREL_CRUSH");
        RestartFader("_root.BarrelImg");
        SetImageVisible("_root.BigRock", true);
        if (mpObjects[kBigRockTrigg])
            mpObjects[kBigRockTrigg]->mSetActive(true);
        object.SetHintText(std::string());
        mbBarrelCrushed = true;
        return USE_CORRECT;
    }
    if (mbBarrelCrushed)
        return USE_NOT_HANDLED;
    return ItemWarning(item, "Machete", "MacheteBarrelWarning", WARN_ONLY_WITH_TEXT);
}

eUseResult TLocationI::mBridgeTest(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (item && item->GetType() == "Board") {
        ++miBoardsPlaced;
        char path[32];
        std::snprintf(path, sizeof path, "_root.Board%d", miBoardsPlaced);
        SetImageVisible(path, true);
        if (miBoardsPlaced >= 3) {
            object.SetUseHandler(ActiveObject::UseHandler());
            if (mpObjects[kPlankTrigg])
                mpObjects[kPlankTrigg]->mSetActive(false);
            ShowSceneText("AllBoardOK");
        }
        PlayOnce("SND_MI_MBRIDGE_REPAIR");
        item.reset();
        return USE_CORRECT;
    }
    return ItemWarning(item, "Machete", "MacheteBridgeWarning", WARN_ONLY_WITH_TEXT);
}

// --- roots ----------------------------------------------------------------------------------

eUseResult TLocationI::mRootsTest(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (!Named(item, "Machete"))
        return USE_NOT_HANDLED;
    object.SetUseHandler(ActiveObject::UseHandler());
    object.mSetActive(false);
    SetImageVisible("_root.RootsImg", false);
    const BrioVector2 at = WholePixels(GetWorldPosition(object));
    // The machete stays in the hand while the roots are made and collected.
    boost::shared_ptr<Item> machete = std::move(item);
    item.reset();
    CreateItemAt(kThinRoots.name, kThinRoots.type, kThinRoots.element, at.x, at.y);
    item = std::move(machete);
    ShowSceneText("RootsPickup");
    PlayOnce("SND_COMMON_BUSH_CUT_01");
    return USE_CORRECT;
}

eUseResult TLocationI::mI3RootTest(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (!Named(item, "Machete"))
        return USE_NOT_HANDLED;
    object.mSetActive(false);
    mEnableImageA("_root.RootImg", false);
    const BrioVector2 at = WholePixels(GetWorldPosition(object));
    boost::shared_ptr<Item> machete = std::move(item);
    item.reset();
    CreateItemAt(kThickRoot.name, kThickRoot.type, kThickRoot.element, at.x, at.y);
    item = std::move(machete);
    ShowSceneText("RootPickup");
    PlayOnce("SND_COMMON_BUSH_CUT_01");
    return USE_CORRECT;
}

// --- the raft -------------------------------------------------------------------------------

void TLocationI::ShowRaftMoment()
{
    ShowMajorHint(mCryticMoments);
}

eUseResult TLocationI::mIslands2Test(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (miIslandsStage == 0 && Named(item, "StalsAll")) {
        item.reset();
        mEnableImageA("_root.Islands2", false);
        mEnableImageA("_root.Islands3", true);
        miIslandsStage = 1;
        PlayOnce("SND_MI_STALS_ISLANDS");
        return USE_CORRECT;
    }
    if (Named(item, "ThinRoots")) {
        if (miIslandsStage == 1) {
            item.reset();
            mEnableImageA("_root.Islands3", false);
            mEnableImageA("_root.Islands4", true);
            miIslandsStage = 2;
            PlayOnce("SND_MI_ROOTS_STALS");
            ShowSceneText("RaftFinished");
            object.SetHintText(std::string());
            if (mbStickPlaced)
                ShowRaftMoment();
            else
                object.SetHintText(SceneText("RaftStickNeeded"));
        } else if (miIslandsStage == 0) {
            ShowSceneText("StalsNeeded");
        }
        return USE_CORRECT;
    }
    if (Named(item, "LongPlank")) {
        item.reset();
        PlayOnce("SND_MI_PLANK_RAFT");
        mbStickPlaced = true;
        mEnableImageA("_root.IslandsStick", true);
        if (miIslandsStage == 2) {
            object.SetHintText(std::string());
            ShowRaftMoment();
        }
        ShowSceneText("RaftStick");
        return USE_CORRECT;
    }
    const eUseResult machete = ItemWarning(item, "Machete", "MacheteIslands2Warning", WARN_ONLY_WITH_TEXT);
    if (machete != USE_NOT_HANDLED)
        return machete;
    return ItemWarning(item, "Board", "BoardIslands2Warning", WARN_ONLY_WITH_TEXT);
}

void TLocationI::mIslands2Click(ActiveObject& object)
{
    if (miIslandsStage != 2 || !mbStickPlaced)
        return;
    PlayOnce("SND_MI_SWIM");
    SetHint(mpObjects[kI3Gate], std::string());
    SetHint(mpObjects[kStairs], std::string());
    if (mpI1Trigg)
        mpI1Trigg->mSetActive(false);
    if (mpArrows[kArrowI1FromI3])
        mpArrows[kArrowI1FromI3]->SetEnabled(false);
    for (const char* fader : {"_root.Raft", "_root.Islands4", "_root.IslandsStick"})
        RestartFader(fader);
    if (mpObjects[kMovedRaft])
        mpObjects[kMovedRaft]->mSetActive(true);
    object.mSetActive(false);
    mbRaftCrossed = true;
    mpGateMinigamePointer = AddMinigamePointer("GateMinigamepointer", mpObjects[kI3Gate], true);
}

void TLocationI::mIslands1Click(ActiveObject& /*object*/) {}

// --- the relief and the machete warnings ----------------------------------------------------

void TLocationI::mI3ReliefClick(ActiveObject& object)
{
    if (!mbRaftCrossed)
        return;
    object.SetClickHandler(ActiveObject::ClickHandler());
    object.SetHintText(std::string());
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "I3", "I3_Observation1", "I3_NOTE_OBS_1", SceneText("Reliefhint2"), kMessageFade);
}

eUseResult TLocationI::mTestStatute(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, "Machete", "MacheteStatuteWarning", WARN_ONLY_WITH_TEXT);
}

eUseResult TLocationI::mStalsTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, "Machete", "MacheteStalsWarning", WARN_ONLY_WITH_TEXT);
}

eUseResult TLocationI::mI3BridgeTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, "Machete", "MacheteBridgeWarning", WARN_ONLY_WITH_TEXT);
}

eUseResult TLocationI::mI3BigIslandTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, "Machete", "MacheteBigIslandWarning", WARN_ONLY_WITH_TEXT);
}

eUseResult TLocationI::mI3ReliefTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, "Machete", "MacheteReliefWarning1", WARN_ONLY_WITH_TEXT);
}

// --- the trap -------------------------------------------------------------------------------

void TLocationI::mStartTrap(ActiveObject& /*object*/)
{
    if (mbTrapWon)
        return;
    mbTrapOpened = true;
    IGameApp* const app = GetGameApp();
    // The trap's result comes as its close starts, and brings the HUD back then.
    LaunchMinigame(
        mpTrap, [app] { return std::make_shared<TrapMiniGame>(app, "I"); },
        [this](const sMinigameResult& result) {
            if (result.Won())
                mWinTrap();
            mOnMinigameExit();
        },
        boost::function<void()>());
}

void TLocationI::mWinTrap()
{
    if (mbTrapWon)
        return;
    mbTrapWon = true;
    const std::string statueHint = SceneText("StatuteHint2");
    for (const int statue : {kStatute1, kStatute2, kStatute3})
        SetHint(mpObjects[static_cast<std::size_t>(statue)], statueHint);
    SetHint(mpObjects[kBrokenStals], std::string());
    if (mpPointers[kM1])
        mpPointers[kM1]->mMinigamePointerEnable(false);
    for (const int pointer : {kM2, kM3})
        if (mpPointers[static_cast<std::size_t>(pointer)])
            mpPointers[static_cast<std::size_t>(pointer)]->mMinigamePointerEnable(true);
    SetHint(mpObjects[kI2Door], std::string());
    SetHint(mpObjects[kI3Door], std::string());
    SetOverCursor(mpObjects[kStatute2], kPointerCursor);
    SetOverCursor(mpObjects[kStatute3], kPointerCursor);
    SetOverCursor(mpObjects[kBrokenStals], kMagnifyCursor);
    if (mpHints[0])
        mpHints[0]->SetCount(0);
}

void TLocationI::mOnMinigameExit()
{
    ReturnFromMinigame();
}

// --- the door minigames ---------------------------------------------------------------------

void TLocationI::LaunchGateMinigame(int gate)
{
    const int g = std::clamp(gate, 0, 1);
    IGameApp* const app = GetGameApp();
    const std::function<std::shared_ptr<GamesBase>()> make = [app, g]() -> std::shared_ptr<GamesBase> {
        if (g == 0)
            return std::make_shared<SlidersMinigame>(app, "Third");
        return std::make_shared<TRotateGame>(app, "properties/SceneI_Rotate.xml");
    };
    // Only the whole game won opens the door (the rotate game's levels come as stages).
    LaunchMinigame(mpGateGames[static_cast<std::size_t>(g)], make, WhenWon(boost::bind(&TLocationI::mWinSliders, this, g)),
                   boost::bind(&TLocationI::mOnMinigameExit, this));
}

// --- the gate of I3 -------------------------------------------------------------------------

void TLocationI::mI3GateClick(ActiveObject& /*object*/)
{
    if (!mbRaftCrossed || mbLeaving)
        return;
    IGameApp* const app = GetGameApp();
    LaunchMinigame(
        mpI3GateGame, [app] { return std::make_shared<HiddenMatchingElements>(app, std::shared_ptr<GamesBase>()); },
        WhenWon(boost::bind(&TLocationI::mI3OnGateMinigameFinished, this)),
        boost::bind(&TLocationI::mOnMinigameExit, this));
}

void TLocationI::mI3OnGateMinigameFinished()
{
    if (mpGateMinigamePointer)
        mpGateMinigamePointer->mMinigamePointerEnable(false);
    if (mpArrows[kArrowJ])
        mpArrows[kArrowJ]->SetEnabled(true);
    if (mpObjects[kI3Gate])
        mpObjects[kI3Gate]->SetClickHandler(boost::bind(&TLocationI::mI3GateClickNextLocation, this, _1));
}

// --- the hidden-object searches -------------------------------------------------------------

void TLocationI::EnterHiddenObjects(HOSubgame& search)
{
    HOSubgame* const entered = &search;
    AddDelayedCall(
        [this, entered] {
            if (GetCurrentSubGame() == &entered->GetSubGame())
                return;
            GoToSubGame(&entered->GetSubGame());
            entered->OnSubGameChanged(GetCurrentSubGame());
        },
        GetFadeTime())
        ->SetPersistent(false);
}

void TLocationI::mStalsClick(ActiveObject& object)
{
    if (mbStalsHOWon || !mbTrapWon)
        return;
    object.SetHintText(std::string());
    EnterHiddenObjects(mStalsHO);
}

void TLocationI::mStalsWin()
{
    if (mbStalsHOWon)
        return;
    GoToSubGame(&mSubGameI1);
    mStalsHO.OnSubGameChanged(GetCurrentSubGame());
    SwitchHudToInventory();
    if (mpHints[1])
        mpHints[1]->SetCount(0);
    mbStalsHOWon = true;
    SetOverCursor(mpObjects[kBrokenStals], kPointerCursor);
    AddCommand(boost::bind(&TLocationI::mSpawnAllStals, this), 0.0f, 2.0f);
}

void TLocationI::mSpawnAllStals()
{
    {
        const ScopedSubGame inI1(*this, mSubGameI1);
        const BrioVector2 at =
            WholePixels(mpObjects[kBrokenStals] ? GetWorldPosition(*mpObjects[kBrokenStals]) : BrioVector2());
        CreateItemAt(kStalsAll.name, kStalsAll.type, kStalsAll.element, at.x, at.y);
    }
    ReturnHeldItem();
}

eUseResult TLocationI::mIslands1Test(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (!mbCenoteHOWon && Named(item, "ThickRoot")) {
        item.reset();
        mI3StartHO();
        return USE_CORRECT;
    }
    const eUseResult plank = ItemWarning(item, "LongPlank", "PlankIslands1Warning", WARN_ONLY_WITH_TEXT);
    if (plank != USE_NOT_HANDLED)
        return plank;
    return ItemWarning(item, "Machete", "MacheteIslands1Warning", WARN_ONLY_WITH_TEXT);
}

void TLocationI::mI3StartHO()
{
    if (mbCenoteHOWon)
        return;
    EnterHiddenObjects(mCenoteHO);
}

void TLocationI::mI3WinHO()
{
    if (mbCenoteHOWon)
        return;
    GoToSubGame(&mSubGameI3);
    mCenoteHO.OnSubGameChanged(GetCurrentSubGame());
    SwitchHudToInventory();
    if (IGameApp* app = GetGameApp()) {
        app->SetCursor(0);
        AddDelayedCall([app] { app->SetCursor(0); }, 0.1f)->SetPersistent(false);
    }
    if (mpObjects[kI3Island])
        mpObjects[kI3Island]->mSetActive(false);
    if (mpObjects[kIsland2])
        mpObjects[kIsland2]->mSetActive(true);
    mEnableImageA("_root.Islands1", false);
    mEnableImageA("_root.Islands2", true);
    mbCenoteHOWon = true;
    ShowSceneText("HOWin");
}

// --- the loops ------------------------------------------------------------------------------

void TLocationI::ResetAmbientFirstRuns()
{
    gTreeSoundsFlag = true;
    gAnimalSoundsFlag = true;
}

bool TLocationI::IsTreeSoundsFirst()
{
    return gTreeSoundsFlag;
}

bool TLocationI::IsAnimalSoundsFirst()
{
    return gAnimalSoundsFlag;
}

void TLocationI::QueueLoop(int loop, boost::function<void()> callback, float delay)
{
    boost::shared_ptr<TCommand>& command = mLoops[static_cast<std::size_t>(loop)];
    command = AddCommand(std::move(callback), 0.0f, delay);
    if (command)
        command->SetPersistent(false);
}

void TLocationI::StartLoops()
{
    // A loop still pending from before is dropped: each runs once.
    for (const auto& command : mLoops)
        if (command)
            CancelCommand(command);
    mI1ParticleEff1();
    mI1ParticleEff2();
    mI1ParticleEff3();
    mI1ParticleEff4();
    mI1ParticleEff5();
    mI1ParticleEff6();
    mI1ParticleEff7();
    mMakeAnimalSound();
    mMakeTreesSound();
    mFishAnim(kFishWait);
}

void TLocationI::RunParticleLoop(int loop)
{
    void (TLocationI::*const members[kParticleLoops])() = {
        &TLocationI::mI1ParticleEff1, &TLocationI::mI1ParticleEff2, &TLocationI::mI1ParticleEff3,
        &TLocationI::mI1ParticleEff4, &TLocationI::mI1ParticleEff5, &TLocationI::mI1ParticleEff6,
        &TLocationI::mI1ParticleEff7};
    const sParticleLoop& table = kParticleLoopTable[loop];
    QueueLoop(loop, boost::bind(members[loop], this), table.period);
    if (GetCurrentSubGame() != &mSubGameI1)
        return;
    for (const sLoopEffect& effect : table.effects) {
        if (table.later)
            AttachParticleToClipLater(effect.delay, effect.particle, effect.clip,
                                      boost::weak_ptr<Scene>(mSubGameI1.scene));
        else
            AttachParticleToClip(effect.particle, effect.clip, nullptr);
    }
}

void TLocationI::mI1ParticleEff1() { RunParticleLoop(0); }
void TLocationI::mI1ParticleEff2() { RunParticleLoop(1); }
void TLocationI::mI1ParticleEff3() { RunParticleLoop(2); }
void TLocationI::mI1ParticleEff4() { RunParticleLoop(3); }
void TLocationI::mI1ParticleEff5() { RunParticleLoop(4); }
void TLocationI::mI1ParticleEff6() { RunParticleLoop(5); }
void TLocationI::mI1ParticleEff7() { RunParticleLoop(6); }

namespace {

// One sound of the list at 0.4 to 0.6 of full volume, unless the flag is still set.
template <std::size_t N>
void PlayAmbientSound(GamesBase& screen, const char* const (&sounds)[N], bool& flag)
{
    const int pick = Rand(static_cast<int>(N));
    const double volume = static_cast<double>(Rand(3) + 4) / 10.0;
    if (!flag)
        screen.PlaySoundNamed(sounds[pick], 0, volume, false, 0.0f, false);
    flag = false;
}

} // namespace

void TLocationI::mMakeTreesSound()
{
    const sSubGame* current = GetCurrentSubGame();
    if (current == &mSubGameI2 || current == &mSubGameI3)
        PlayAmbientSound(*this, kTreeSounds, gTreeSoundsFlag);
    QueueLoop(kTreesLoop, boost::bind(&TLocationI::mMakeTreesSound, this), static_cast<float>(Rand(10) + 3));
}

void TLocationI::mMakeAnimalSound()
{
    const sSubGame* current = GetCurrentSubGame();
    if (current == &mSubGameI2 || current == &mSubGameI3)
        PlayAmbientSound(*this, kAnimalSounds, gAnimalSoundsFlag);
    QueueLoop(kAnimalLoop, boost::bind(&TLocationI::mMakeAnimalSound, this), static_cast<float>(Rand(10) + 3));
}

void TLocationI::mFishAnim(float seconds)
{
    const sSubGame* current = GetCurrentSubGame();
    const bool water = current == &mSubGameI2 || current == &mSubGameI3;
    while (water && seconds <= 0.0f) {
        seconds = PlayFishJump(*this);
        // A jump that asks for no wait would jump every frame.
        if (seconds <= 0.0f)
            seconds = kFishWait;
    }
    if (!water)
        seconds = kFishWait;
    QueueLoop(kFishLoop, boost::bind(&TLocationI::mFishAnim, this, 0.0f), seconds);
}

// --- the end --------------------------------------------------------------------------------

void TLocationI::mI3GateClickNextLocation(ActiveObject& /*object*/)
{
    StartLeaving();
}

void TLocationI::StartLeaving()
{
    if (mbLeaving || IsDeparting())
        return;
    mbLeaving = true;
    PlayOnce("SND_COMMON_NEXT_LOCATION");
    AddDelayedCall(boost::function<void()>(), GetFadeTime())
        ->AddFinishCallback(boost::bind(&TLocationI::mShowCutsceneOnEnd, this));
}

void TLocationI::mShowCutsceneOnEnd()
{
    if (GetCutscene())
        return;
    AddStoryNote("CUTSCENE7_TEXT", "I1");
    ShowCutscene("properties\\Cutscenes\\Cutscene7.xml", boost::bind(&TLocationI::GoToNextLocation, this));
}

void TLocationI::GoToNextLocation()
{
    sHandOver handOver;
    handOver.nextClass = kNextClass;
    handOver.afterCutscene = true;
    HandOver(handOver);
}

// --- what tests look at ---------------------------------------------------------------------

std::string TLocationI::DescribeOwnFields() const
{
    std::ostringstream out;
    out << "stals won " << mbStalsHOWon << ", gates open " << mbGateOpen[0] << mbGateOpen[1] << ", trap won "
        << mbTrapWon << ", reserved " << mbReserved << ", trap opened " << mbTrapOpened << ", trace " << mbTraceRevealed
        << ", I3 allowed " << mbI3Allowed << "\n";
    out << "boards " << miBoardsPlaced << ", spare " << mbSpare << ", cenote won " << mbCenoteHOWon << ", islands "
        << miIslandsStage << ", stick " << mbStickPlaced << ", crossed " << mbRaftCrossed << ", barrel "
        << mbBarrelCrushed << "\n";
    out << "pointers";
    for (const auto& pointer : mpPointers)
        out << (pointer ? (pointer->IsEnabled() ? " on" : " off") : " -");
    out << ", gate pointer "
        << (mpGateMinigamePointer ? (mpGateMinigamePointer->IsEnabled() ? "on" : "off") : "-") << "\narrows";
    for (const auto& arrow : mpArrows)
        out << (arrow ? " kept" : " -");
    out << ", I1Trigg " << (mpI1Trigg ? mpI1Trigg->GetName() : "-") << "\nobjects";
    for (const auto& object : mpObjects)
        out << " " << (object ? object->GetName() + (object->IsActive() ? "" : "(off)") : std::string("-"));
    out << "\nhints";
    for (const auto& hint : mpHints)
        out << " " << (hint ? std::to_string(hint->GetCount()) : std::string("-"));
    out << "\n";
    return out.str();
}

// The maker of the application's location factory (declared by game/LocationMakers.cpp).
std::shared_ptr<Widget> MakeLocationI(IGameApp* app)
{
    return std::make_shared<TLocationI>(app);
}

} // namespace Brio
