/*
 * Runs a location of three rooms, I1, I2 and I3, whose clicks, item uses and minigame results all
 * work on one set of flags and kept objects. BuildScene loads the rooms, creates their objects and
 * hooks them to the handlers, then sets up the two searches and returns to I1. Progress runs
 * through the flags: the trap in I1 unlocks the two doors, each door's minigame opens its gate,
 * and I3 also needs the trace to have been revealed. Winning the gate game of I3 makes that gate
 * the exit, which leads through a fade and a cutscene to the next location.
 */
#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/i/TLocationI.h"
#include "game/locations/i/LocationIShared.h"

#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "game/core/GameServices.h"
#include "game/core/MinigamePointer.h"
#include "game/core/SceneControlHelper.h"
#include "game/hints/HintRules.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemsUseAnimations.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include <boost/bind/bind.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TLocationI)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

// Pairs each handler's name with its method under the class name. The strings are plain text that
// the compiler does not compare with the method names, so an entry has to be kept in step by hand
// when a handler is added or renamed.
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

// The kept objects' names, in the order of their references.
const char* const kKeptNames[kKeptObjects] = {"I2Door",    "I3Door",   "PlankTrigg", "BigRockTrigg", "BrokenStals",
                                              "I3Island",  "Island2",  "MovedRaft",  "Stairs",       "Statute1",
                                              "Statute2",  "Statute3", "I3Gate",     "Relief",       "I1Trace"};

} // namespace

// --- construction ---------------------------------------------------------------------------

TLocationI::TLocationI(IGameApp* app) : LocationFrame(app)
{
    // The base gets pointers to the three rooms and the two searches, all of them members, so they
    // live as long as the location does.
    SetUpSubGames({&mSubGameI1, &mSubGameI2, &mSubGameI3}, {&mStalsHO, &mCenoteHO});
    // Each room owns a scene from the start; the helpers below still test for a null one before
    // they use it.
    for (sSubGame* subGame : {&mSubGameI1, &mSubGameI2, &mSubGameI3})
        subGame->scene = Scene::Create();
    SetCurrentSubGame(&mSubGameI1);

    // Fields are registered by reference, one by one. The running minigames in mpTrap, mpGateGames
    // and mpI3GateGame are not among them, so ClearScene drops those itself.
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

// Puts the puzzle back to its start, both in ClearScene and before the rooms are built. The list
// is written by hand: a new flag or counter has to be added here as well as to the registrations
// in the constructor.
void TLocationI::ResetPuzzleState()
{
    for (bool* flag : {&mbStalsHOWon, &mbGateOpen[0], &mbGateOpen[1], &mbTrapWon, &mbReserved, &mbTrapOpened,
                       &mbTraceRevealed, &mbI3Allowed, &mbSpare, &mbCenoteHOWon, &mbStickPlaced, &mbRaftCrossed,
                       &mbBarrelCrushed})
        *flag = false;
    miBoardsPlaced = 0;
    miIslandsStage = 0;
}

// The index must be 0, 1 or 2, for I1, I2 and I3 in that order; it is used as it comes.
TLocationI::sSubGame& TLocationI::SubGame(int index)
{
    sSubGame* const records[] = {&mSubGameI1, &mSubGameI2, &mSubGameI3};
    return *records[index];
}

// Finds a kept object by walking kKeptNames, whose order must match the KeptObject enum, since the
// position of the name is the index of the object. "Stairs" and "Relief" exist in both I2 and I3,
// and the ones found here are those of I3, because BuildI2 does not keep its own.
const boost::shared_ptr<ActiveObject>& TLocationI::GetObjectRef(const std::string& name) const
{
    // The method returns a reference, so an unknown name needs an empty pointer that outlives the
    // call.
    static const boost::shared_ptr<ActiveObject> none;
    for (int i = 0; i < kKeptObjects; ++i)
        if (name == kKeptNames[i])
            return mpObjects[static_cast<std::size_t>(i)];
    // I1Trigg is held in a member of its own, outside the array, and so is checked apart.
    return name == "I1Trigg" ? mpI1Trigg : none;
}

// --- the screen's life ----------------------------------------------------------------------

void TLocationI::ClearScene()
{
    // The saved fields back to their start values, the base clear, the sub-scenes and both
    // searches reset.
    LocationFrame::ClearScene();
    // The minigames go before the flags are cleared, so no game from the old scene stays held
    // beside a fresh puzzle state.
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
    // A stone in the hand loses its hint text; other items keep theirs.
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
    // Both searches are updated on each call, whichever record is current.
    mStalsHO.UpdateCursor();
    mCenoteHO.UpdateCursor();
    MarkDirty();
}

// --- the build ------------------------------------------------------------------------------

void TLocationI::BuildScene()
{
    BeginBuild();
    // The localized files of all three rooms are loaded with I1, and the other two pass an empty
    // list. RevealI1Trace accordingly reads its text from I1's scene.
    LoadSubScene(mSubGameI1,
                 {"properties\\localized\\I1.xml", "properties\\localized\\I2.xml", "properties\\localized\\I3.xml"},
                 "properties\\SceneI1.xml");
    LoadSubScene(mSubGameI2, {}, "properties\\SceneI2.xml");
    LoadSubScene(mSubGameI3, {}, "properties\\SceneI3.xml");
    for (sSubGame* subGame : {&mSubGameI1, &mSubGameI2, &mSubGameI3})
        PlaceHud(*subGame);
    // The builders below give objects, pointers and arrows their starting states, which fit
    // cleared flags: gates shut, Island2 inactive, trap not won.
    ResetPuzzleState();

    BuildI1();
    BuildI2();
    BuildI3();
    // A search's set-up makes its record current without hiding what the previous current
    // record holds: leaving each record through I1 hides its elements, which would otherwise
    // lie unseen over I1 and take its clicks.
    GoToSubGame(&mSubGameI1);

    // The stalactite search uses the scene file named I3_HO2, although it is entered from I1 and
    // its win leads back there.
    SetUpHiddenObjects(mStalsHO, "properties\\SceneI3_HO2.xml", boost::bind(&TLocationI::mStalsWin, this));
    PlaceHud(mStalsHO.GetSubGame(), std::string());
    GoToSubGame(&mSubGameI1);
    SetUpHiddenObjects(mCenoteHO, "properties\\SceneI3_HO.xml", boost::bind(&TLocationI::mI3WinHO, this));
    PlaceHud(mCenoteHO.GetSubGame(), std::string());

    GoToSubGame(&mSubGameI1);
    SceneReady(&mSubGameI1);
    // Both searches are told the current record only now, when their set-up is over and I1 is
    // current again.
    mStalsHO.OnSubGameChanged(GetCurrentSubGame());
    mCenoteHO.OnSubGameChanged(GetCurrentSubGame());

    AddHints();
    LoadCryticMoments("properties/CryticMoments/I.xml");
    StartLoops();
    SwitchMusic();
    SetLevelParams(1, 1);
    FinishBuild("I1");
}

// Makes I1 current first, since objects are created in the current record. The doors must exist
// before the pointers and arrows, which take them as arguments.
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
    // Both gate pointers and the two arrows after them start disabled. mWinTrap enables the
    // pointers, and mWinSliders later trades each pointer for its arrow.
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
    // The shelf is held only long enough to be handed to the arrow that leads back to I1.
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
    // Made first because the arrow back to I1 takes it as its object further down.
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
    // Disabled until mI3OnGateMinigameFinished enables it with the gate's game won.
    mpArrows[kArrowJ] = AddChangeLocationPtr("ArrowJ", "ArrowL", "SND_COMMON_MACRO_PTR", mpObjects[kI3Gate], false);
    // Island2 waits for mI3WinHO, which activates it in exchange for I3Island.
    for (const int inactive : {kIsland2, kMovedRaft})
        if (mpObjects[static_cast<std::size_t>(inactive)])
            mpObjects[static_cast<std::size_t>(inactive)]->mSetActive(false);
    for (const sItemEntry& entry : kStoneItems)
        AddItem(entry);
}

// Builds the hint list. The leading number of a hint is what later ones name as their requirement:
// 50, picking up the stone, is needed by 60, using it on the barrel, then come the boards at 70,
// the bridge at 80 and the plank at 90.
void TLocationI::AddHints()
{
    sSubGame* const i1 = &mSubGameI1;
    sSubGame* const i2 = &mSubGameI2;
    sSubGame* const i3 = &mSubGameI3;
    const auto req = [](int index) { return MakeRequiredHint(index); };
    // These four carry a count of 99999 and are kept, so that the code can set them to 0 when
    // their puzzle is done: the first in mWinTrap, the second in mStalsWin, and the third and
    // fourth in mWinSliders.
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
    // The three uses on Island2 share one requirement, 120, and do not depend on each other, so
    // they may be done in any order.
    AddUseHint(130, i3, "StalsAll", "Island2", 1, req(120));
    AddUseHint(140, i3, "LongPlank", "Island2", 1, req(120));
    AddUseHint(150, i3, "ThinRoots", "Island2", 1, req(120));
    // Needs all three uses: 130 and 140 are joined first, then that pair with 150. The click on
    // the gate at 170 in turn waits for this one.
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
    // The path is looked up in the current record's scene, so the caller must have the right room
    // current. A missing scene or image is passed over silently.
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
    // A fader that is not in the current scene is ignored, as in SetImageVisible.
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
    // One click handler serves three stages: nothing before the trap is won, the gate's minigame
    // while the gate is shut, and the walk once it is open.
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

// May run twice for one walk. If I3 is not yet allowed, the trace is revealed silently, which sets
// mbI3Allowed, and the method is left to be called again when the message closes; that second pass
// takes the branch above and changes the room.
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

// One method serves both gates by offsets, so the enums and arrays must keep their order. For gate
// 1 these are kI3Door, mpHints[3], the pointer kM2 + 1 = kM3, the arrow kArrowI2 + 1 = kArrowI3,
// and the image _root.Gate2.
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
    // The clamped number gives "_root.Gate1" or "_root.Gate2", 11 characters and a terminator,
    // well within the 32 bytes.
    std::snprintf(path, sizeof path, "_root.Gate%d", g + 1);
    // The gate images belong to I1, so its scene is asked directly instead of through
    // SetImageVisible, which would look in whichever record is current.
    if (mSubGameI1.scene)
        if (const auto image = mSubGameI1.scene->GetContentAs<TImageExRenderable>(path))
            image->SetVisible(false);
}

// --- the trace ------------------------------------------------------------------------------

void TLocationI::mI1Trace(ActiveObject& object)
{
    // Before the trap is won a click only shows a text and leaves the trace unrevealed, so the
    // player can come back to it.
    if (mbTrapWon)
        RevealI1Trace(object, false);
    else
        ShowSceneText("Trace1Hint1");
}

// Reached from a click on the trace and from GoToI3. The first call wins: it removes the click,
// marks the trace and allows I3 together, so a revealed trace implies that the way to I3 is
// allowed.
void TLocationI::RevealI1Trace(ActiveObject& object, bool silent)
{
    if (mbTraceRevealed)
        return;
    object.SetClickHandler(ActiveObject::ClickHandler());
    mbTraceRevealed = true;
    mbI3Allowed = true;
    const BrioVector2 at = GetWorldPosition(object);
    // Without a scene the text is empty, and the trace is still revealed.
    const std::string text = mSubGameI1.scene ? mSubGameI1.scene->GetVarString("Trace1Hint2", std::string()) : "";
    RevealTrace(at.x, at.y, "I1", "I_SignHint0", "I_NOTE_TRACE_1", text, kMessageFade, silent);
}

// Opens the way to I3 without touching the trace, which can still be revealed afterwards.
void TLocationI::mI1AllowI3()
{
    mbI3Allowed = true;
}

// --- the end --------------------------------------------------------------------------------

void TLocationI::mI3GateClickNextLocation(ActiveObject& /*object*/)
{
    StartLeaving();
}

void TLocationI::StartLeaving()
{
    // Repeated clicks during the fade stop here, so the sound and the delayed call are not started
    // twice.
    if (mbLeaving || IsDeparting())
        return;
    mbLeaving = true;
    PlayOnce("SND_COMMON_NEXT_LOCATION");
    // The delayed call itself does nothing and serves as a timer; the cutscene is started by its
    // finish callback after the fade time.
    AddDelayedCall(boost::function<void()>(), GetFadeTime())
        ->AddFinishCallback(boost::bind(&TLocationI::mShowCutsceneOnEnd, this));
}

void TLocationI::mShowCutsceneOnEnd()
{
    // A cutscene that already exists is left alone, which also keeps the story note from being
    // added twice.
    if (GetCutscene())
        return;
    AddStoryNote("CUTSCENE7_TEXT", "I1");
    // The location is handed over only through this callback, so the next one does not start
    // before the cutscene reports back.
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
    // Writes the state as text. A dash stands for an empty reference and "(off)" follows the name
    // of an inactive object.
    std::ostringstream out;
    // The two gates are printed without a space between them, so "10" means that the way to I2 is
    // open and the one to I3 is shut.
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
    // Arrows show only whether they exist, while pointers above also show whether they are
    // enabled.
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
