/*
 * Builds the location's three sub-scenes, K1, K2 and K3, keeps its saved state and moves the
 * player between them. The constructor registers the saved fields and creates the scenes;
 * BuildScene then loads them, creates their objects while each is current, adds the hint rules and
 * starts the ambient loops. Every move goes through one switching routine, which also decides on
 * the cutscene, the lava sound and the altar pointer. Delayed calls drive the loops and the end of
 * the location, and the flags shared with the K1 and K2/K3 code tell how far the player has come.
 */
#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/k/TLocationK.h"
#include "game/locations/k/LocationKShared.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/sound/MusicInterface.h"
#include "game/core/GameServices.h"
#include "game/core/MenuInterface.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/core/SceneControlHelper.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemsUseAnimations.h"

#include <limits>
#include <sstream>

#include <boost/bind/bind.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TLocationK)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

namespace {

// The 55 members saved callbacks may name, grouped by signature.
const nsFunctionInfo::FunctionInfoTable gLocationKFunctions(TLocationK::kClassName, {
    // void()
    {"mGoToK1", &TLocationK::mGoToK1},
    {"mGoToK2", &TLocationK::mGoToK2},
    {"mGoToK3", &TLocationK::mGoToK3},
    {"mK2K3CutscenFinished", &TLocationK::mK2K3CutscenFinished},
    {"mK1DisableLightning", &TLocationK::mK1DisableLightning},
    {"mK1EndLightning", &TLocationK::mK1EndLightning},
    {"mK2FinishScene", &TLocationK::mK2FinishScene},
    {"mK2ClearEssences", &TLocationK::mK2ClearEssences},
    {"mK2PauseParticles", &TLocationK::mK2PauseParticles},
    {"mK2Explosion", &TLocationK::mK2Explosion},
    {"mK2ExplosionActions1", &TLocationK::mK2ExplosionActions1},
    {"mK2ExplosionActions2", &TLocationK::mK2ExplosionActions2},
    {"mKRotateHeads", &TLocationK::mKRotateHeads},
    {"mK3LaunchWheelsgame", &TLocationK::mK3LaunchWheelsgame},
    {"mK3WheelsGameWon", &TLocationK::mK3WheelsGameWon},
    {"mKReturnFromMinigame", &TLocationK::mKReturnFromMinigame},
    // eUseResult()
    {"mK1DestroyPylons", &TLocationK::mK1DestroyPylons},
    // void(float)
    {"mShowLavaBlow", &TLocationK::mShowLavaBlow},
    {"mMoveKidnapperHand", &TLocationK::mMoveKidnapperHand},
    // void(int)
    {"mK1StartDoorMinigame", &TLocationK::mK1StartDoorMinigame},
    {"mK1DoorMinigameWin", &TLocationK::mK1DoorMinigameWin},
    {"mK2ClearEssence", &TLocationK::mK2ClearEssence},
    {"mK2LaunchParticles2", &TLocationK::mK2LaunchParticles2},
    {"mK2StopParticles2", &TLocationK::mK2StopParticles2},
    {"mK3WheelsGameExit", &TLocationK::mK3WheelsGameExit},
    // void(bool)
    {"mK2LaunchParticles", &TLocationK::mK2LaunchParticles},
    {"mShowBaloonK3", &TLocationK::mShowBaloonK3},
    // void(int, bool)
    {"mShowBaloonK2", &TLocationK::mShowBaloonK2},
    // void(ActiveObject&)
    {"mGotoK1", &TLocationK::mGotoK1},
    {"mGotoK2", &TLocationK::mGotoK2},
    {"mGotoK3", &TLocationK::mGotoK3},
    {"mK1GateClick", &TLocationK::mK1GateClick},
    {"mK1DoorClick", &TLocationK::mK1DoorClick},
    {"mK1PaintingClick", &TLocationK::mK1PaintingClick},
    {"mK1PostumentClick", &TLocationK::mK1PostumentClick},
    {"mK23HeadDecoClick", &TLocationK::mK23HeadDecoClick},
    {"mK23TargetClick", &TLocationK::mK23TargetClick},
    {"mK23GateClick", &TLocationK::mK23GateClick},
    {"mmK2AltarClick", &TLocationK::mmK2AltarClick},
    {"mK3AltarClick", &TLocationK::mK3AltarClick},
    // void(ItemSlot&, shared_ptr<Item>&, bool)
    {"mK1OnFigureOK", &TLocationK::mK1OnFigureOK},
    {"mK1OnAnyFigure", &TLocationK::mK1OnAnyFigure},
    // eUseResult(ActiveObject&, shared_ptr<Item>&)
    {"mK1GateUse", &TLocationK::mK1GateUse},
    {"mK1Pylon1Use", &TLocationK::mK1Pylon1Use},
    {"mK1Pylon2Use", &TLocationK::mK1Pylon2Use},
    {"mK1PedestalUse", &TLocationK::mK1PedestalUse},
    {"mK1DecoUse", &TLocationK::mK1DecoUse},
    {"mK1OrnamentsUse", &TLocationK::mK1OrnamentsUse},
    {"mK1PaintingsUse", &TLocationK::mK1PaintingsUse},
    {"mK23HeadDecoUse", &TLocationK::mK23HeadDecoUse},
    {"mK23BigHeadUse", &TLocationK::mK23BigHeadUse},
    {"mK23TargetUse", &TLocationK::mK23TargetUse},
    {"mK2AltarUse", &TLocationK::mK2AltarUse},
    {"mK3AltarUse", &TLocationK::mK3AltarUse},
    // eUseResult(shared_ptr<Item>&)
    {"mK2Altar", &TLocationK::mK2Altar},
});

const char* const kLavaSound = "SND_MK_LAVA";
// Seconds between checks of the ambient loops while neither K2 nor K3 is on screen.
constexpr float kLoopIdle = 5.0f;

} // namespace

// The index is the element number used by mK2Altar and mK2ClearEssence, and the names are joined
// into item and particle names, such as Air into AirEssence and _root.AirParticle. Renaming or
// reordering an entry changes both.
const char* const TLocationK::ElementNames[4] = {"Fire", "Water", "Air", "Earth"};
// Same order as ElementNames, so one index serves both tables.
const TLocationK::sItemEntry TLocationK::EssenceItemTable[4] = {{"FireEssence", "Essence", "FireEssenceDef"},
                                                              {"WaterEssence", "Essence", "WaterEssenceDef"},
                                                              {"AirEssence", "Essence", "AirEssenceDef"},
                                                              {"EarthEssence", "Essence", "EarthEssenceDef"}};
// The fifth row holds null pointers, so its names must be checked before they are made into
// strings.
const TLocationK::sItemEntry TLocationK::FigureItemTable[5] = {{"HO_Human", "Figure", "HO_HumanDef"},
                                                             {"HO_Fish", "Figure", "HO_FishDef"},
                                                             {"HO_Fire", "Figure", "HO_FireDef"},
                                                             {"HO_Bird", "Figure", "HO_BirdDef"},
                                                             {nullptr, nullptr, nullptr}};

// --- construction ---------------------------------------------------------------------------

TLocationK::TLocationK(IGameApp* app) : LocationFrame(app)
{
    SetUpSubGames({&mSubGameK1, &mSubGameK2, &mSubGameK3}, {});
    // Each sub-scene gets an empty scene here, so the scene pointers are set before anything is
    // loaded into them.
    for (sSubGame* subGame : {&mSubGameK1, &mSubGameK2, &mSubGameK3})
        subGame->scene = Scene::Create();
    SetCurrentSubGame(&mSubGameK1);

    // The save's order: 30 pointers, the counter, the sixteen flags.
    SavedField(mpGatePointer);
    // These registrations fix the layout of the save: adding, removing or moving one shifts
    // whatever follows it, and saves written before would no longer fit.
    for (auto& pointer : mpDoorPointer)
        SavedField(pointer);
    for (auto& arrow : mpDoorArrow)
        SavedField(arrow);
    SavedField(mpK1Gate);
    for (auto& door : mpSecretDoor)
        SavedField(door);
    for (auto& pylon : mpPylon)
        SavedField(pylon);
    for (auto& pedestal : mpPedestal)
        SavedField(pedestal);
    for (auto& stone : mpEssenceStone)
        SavedField(stone);
    SavedField(mpK2Target);
    SavedField(mpK3Target);
    SavedField(mpK2GotoK1);
    SavedField(mpK2BackArrow);
    SavedField(mpAltarPointer);
    // Hint 90 comes after 200 here, not in number order; the sequence belongs to the save and must
    // stay.
    for (HintPtr* hint : {&mpHint100, &mpHint110, &mpHint200, &mpHint90, &mpHint210})
        SavedField(*hint);
    SavedField(mpK2Altar);
    SavedField(mpK3Altar);
    SavedField(miFiguresPlaced);
    // This list has its own order, unrelated to that in ResetFlags, where the order does not
    // matter.
    for (bool* flag : {&mbFiguresDone, &mbPylonsDestroyed, &mbGateOpen, &mbHeadsRotated, &mbDoorWon[0], &mbDoorWon[1],
                       &mbPaintingSeen[0], &mbPaintingSeen[1], &mbPaintingSeen[2], &mbPaintingSeen[3],
                       &mbHeadObservationSeen, &mbEssenceOut, &mbCutscene8Pending, &mbGateObserved, &mbWheelsWon,
                       &mbSecondMusic})
        SavedField(*flag);

    mEntry.groups = {"MacroK1",         "MacroK2",          "MacroK3",           "Cutscene7",
                     "Cutscene8",       "WheelsMinigame2D", "TwoMatchingMinigame", "SlidersGame"};
    mEntry.atlases = {"properties/atlases/Location_K1_atlas.xml", "properties/atlases/Location_K2_atlas.xml",
                      "properties/atlases/Location_K3_atlas.xml", "properties/atlases/Minigame_TwoMatching_atlas.xml",
                      "properties/atlases/Minigame_Sliders_atlas.xml"};
}

TLocationK::~TLocationK() = default;

// Clears the figure counter and all sixteen saved flags. That includes mbCutscene8Pending, which
// BuildScene sets again at its very end.
void TLocationK::ResetFlags()
{
    miFiguresPlaced = 0;
    for (bool* flag : {&mbFiguresDone, &mbPylonsDestroyed, &mbGateOpen, &mbHeadsRotated, &mbHeadObservationSeen,
                       &mbEssenceOut, &mbCutscene8Pending, &mbGateObserved, &mbWheelsWon, &mbSecondMusic})
        *flag = false;
    mbDoorWon.fill(false);
    mbPaintingSeen.fill(false);
}

const HintPtr& TLocationK::GetStoredHint(int index) const
{
    // The method returns a reference, so an unknown index needs an empty pointer that outlives the
    // call.
    static const HintPtr kNone;
    switch (index) {
    case 90: return mpHint90;
    case 100: return mpHint100;
    case 110: return mpHint110;
    case 200: return mpHint200;
    case 210: return mpHint210;
    default: return kNone;
    }
}

// --- the screen's life ----------------------------------------------------------------------

void TLocationK::ClearScene()
{
    // The saved fields released, the base clear, the three sub-scenes reset.
    LocationFrame::ClearScene();
    // The door minigames are not saved fields, so they are released here by hand.
    for (auto& game : mpDoorGame)
        game.reset();
    ResetFlags();
    SetCurrentSubGame(&mSubGameK1);
}

void TLocationK::LoadOwnState(BoundedIArchive& ar)
{
    LocationFrame::LoadOwnState(ar);
    // Only after the base has loaded the fields does mbSecondMusic hold the saved value, and the
    // playlist depends on it.
    RefreshMusic();
}

void TLocationK::RefreshMusic()
{
    // The playlist is named after the class, with _2 added once the cutscene in the lava halls has
    // been seen. Without a music interface nothing happens.
    if (const std::shared_ptr<MusicInterface> music = System::GetMusicInterface())
        music->SelectPlayList(std::string(kClassName) + (mbSecondMusic ? "_2" : ""));
}

// --- the build ------------------------------------------------------------------------------

void TLocationK::BuildScene()
{
    BeginBuild();
    RefreshMusic();
    SetLevelParams(7, 1);
    mpGatePointer.reset();
    for (auto& pointer : mpDoorPointer)
        pointer.reset();

    // The localized files of all three halls are loaded with K1, which is why the two calls after
    // it pass an empty list.
    LoadSubScene(mSubGameK1,
                 {"properties\\localized\\K1.xml", "properties\\localized\\K2.xml", "properties\\localized\\K3.xml"},
                 "properties\\SceneK1.xml");
    LoadSubScene(mSubGameK2, {}, "properties\\SceneK2.xml");
    LoadSubScene(mSubGameK3, {}, "properties\\SceneK3.xml");
    SetCurrentSubGame(&mSubGameK1);
    for (sSubGame* subGame : {&mSubGameK1, &mSubGameK2, &mSubGameK3})
        PlaceHud(*subGame);

    // The reset must come before the switches below: with mbCutscene8Pending cleared, passing
    // through K2 and K3 during the build does not start the cutscene.
    ResetFlags();
    SwitchToSubScene(mSubGameK1);
    MakeMachete();

    BuildK1();
    // MakeObject is not told which scene to use, so each hall has to be current while its objects
    // are made.
    SwitchToSubScene(mSubGameK2);
    BuildK2();
    SwitchToSubScene(mSubGameK3);
    BuildK3();

    SceneReady(nullptr);
    // Returning to K1 also stops the lava sound that the passes through K2 and K3 have started.
    SwitchToSubScene(mSubGameK1);
    // Records where the projectiles stand before any shot has moved them; mK2LaunchParticles
    // returns them there. A missing clip leaves its flag false.
    for (int n = 1; n <= 2; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        mbProjectileStart[i] = false;
        if (const ClipPtr clip = mSubGameK2.scene->GetClip(Numbered("_root.Projectile%d", n))) {
            mProjectileStart[i] = clip->GetPosition();
            mbProjectileStart[i] = true;
        }
    }
    PlaySoundNamed(kCrystalSound, 0, 1.0, true, 86400.0f, false);
    AddHintRules();
    LoadCryticMoments("properties/CryticMoments/K.xml");
    // Set after the last switch of the build, so the cutscene waits for the player's own first
    // entry to K2 or K3.
    mbCutscene8Pending = true;
    // Each of these calls only queues the first round; from then on the loops keep themselves
    // going.
    mShowLavaBlow(5.0f);
    mMoveKidnapperHand(5.0f);
    FinishBuild("K1");
}

// Hints refer to each other by number. The main chain runs from the figures (50 to 80) to the gate
// (90), the two doors (100 and 110), the K3 altar (200), the essence stone (210) and the fire on
// the K2 altar (220).
void TLocationK::AddHintRules()
{
    sSubGame* const k1 = &mSubGameK1;
    sSubGame* const k2 = &mSubGameK2;
    sSubGame* const k3 = &mSubGameK3;
    const auto req = [](int index) { return MakeRequiredHint(index); };

    AddPickHint(10, k1, "HO_Fire", 1, nullptr);
    AddPickHint(20, k1, "HO_Fish", 1, nullptr);
    AddPickHint(30, k1, "HO_Bird", 1, nullptr);
    AddPickHint(40, k1, "HO_Human", 1, nullptr);
    // Each figure: its own pedestal first, then the wrong ones, then the pick that sends the
    // player to take a wrongly placed figure back.
    const struct {
        int base;
        int picked;
        const char* figure;
        int pedestals[4];
    } figures[] = {{50, 10, "HO_Fire", {1, 2, 3, 4}},
                   {60, 20, "HO_Fish", {2, 1, 3, 4}},
                   {70, 30, "HO_Bird", {3, 1, 2, 4}},
                   {80, 40, "HO_Human", {4, 1, 2, 3}}};
    // The row of HO_Fish gives hints 60 to 63 for the pedestals 2, 1, 3 and 4, each requiring pick
    // hint 20. Hint 65 then asks for the fish again if 60 is not met but 61, 62 or 63 is. Bases
    // are ten apart, so the numbers of two rows cannot collide.
    for (const auto& row : figures) {
        for (int i = 0; i < 4; ++i)
            AddUseHint(row.base + i, k1, row.figure, Numbered("K1Postument%d", row.pedestals[i]), 1, req(row.picked));
        AddPickHint(row.base + 5, k1, row.figure, 999,
                    MakeAndConditions(MakeHintNeg(req(row.base)),
                                      MakeOr(MakeOr(req(row.base + 1), row.base + 2), row.base + 3)));
    }
    // Requires 50, 60, 70 and 80, the first hint of each row, so all four figures must be on their
    // own pedestals.
    mpHint90 = AddClickHint(90, k1, "K1Gate", 1, MakeAnd(MakeAnd(MakeAnd(req(50), 60), 70), 80));
    // Kept in a member, like the other hints assigned here, so that later events can change its
    // count and GetStoredHint can return it.
    mpHint100 = AddClickHint(100, k1, "K1SecretDoor1", 9999, req(90));
    mpHint110 = AddClickHint(110, k1, "K1SecretDoor2", 9999, req(90));
    mpHint200 = AddClickHint(200, k3, "K3Altar", 9999, req(110));
    // The three other essences become usable after door 1 and the K3 altar; the fire in 220 also
    // waits for hint 210.
    AddUseHint(215, k2, "WaterEssence", "K2Altar", 9999, MakeAnd(req(100), 200));
    AddUseHint(216, k2, "EarthEssence", "K2Altar", 9999, MakeAnd(req(100), 200));
    AddUseHint(217, k2, "AirEssence", "K2Altar", 9999, MakeAnd(req(100), 200));
    mpHint210 = AddClickHint(210, k1, "K1EssenceB1", 1, req(200));
    AddUseHint(220, k2, "FireEssence", "K2Altar", 1, MakeAnd(MakeAnd(req(210), 100), 200));
    AddLocationHint(k1, "K1SecretDoor2", k3, nullptr);
    AddLocationHint(k1, "K1SecretDoor1", k2, nullptr);
    // The ways back to K1 name no target hall, unlike the two doors leading out of it.
    AddLocationHint(k2, "K2GotoK1", nullptr, nullptr);
    AddLocationHint(k3, "K3GotoK1", nullptr, nullptr);
}

// --- helpers --------------------------------------------------------------------------------

void TLocationK::ShowMessageLater(const std::string& textId, float delay)
{
    // The callback belongs to GamesBase and is not in gLocationKFunctions, and its command is
    // marked as not persistent. The text id is copied into the binding, so the caller's string may
    // go away before the delay is over.
    if (const CommandPtr command = AddCommand(
            boost::bind(&GamesBase::ShowMessageAutoTime, static_cast<GamesBase*>(this), textId, kMessageFade), 0.0f,
            delay))
        command->SetPersistent(false);
}

bool TLocationK::InLavaChamber() const
{
    // Compares addresses, so it tells which hall is current and not whether its scene is loaded.
    const sSubGame* current = GetCurrentSubGame();
    return current == &mSubGameK2 || current == &mSubGameK3;
}

void TLocationK::StartFaderIn(const sSubGame& subGame, const std::string& path)
{
    mStartFaderB(path, subGame.scene, 0.0f, false);
}

// --- the sub-scene switch and the music -----------------------------------------------------

void TLocationK::SwitchToSubScene(sSubGame& target)
{
    // Switching to the hall already shown does nothing, which keeps its sounds from starting over.
    if (GetCurrentSubGame() == &target)
        return;
    // Has to come before InLavaChamber, which looks at the current hall.
    GoToSubGame(&target);
    const bool chamber = InLavaChamber();
    if (chamber && mbCutscene8Pending) {
        // Cleared before the cutscene starts, so it plays once whether K2 or K3 is entered first.
        // The lava sound is left to mK2K3CutscenFinished in this case.
        mbCutscene8Pending = false;
        StopSoundsNamed(kGateSound, false);
        ShowCutscene("properties\\Cutscenes\\Cutscene8.xml", boost::bind(&TLocationK::mK2K3CutscenFinished, this),
                     false);
    } else if (chamber) {
        PlaySoundNamed(kLavaSound, 0, 1.0, true, std::numeric_limits<float>::max(), false);
    } else {
        StopSoundsNamed(kLavaSound, true);
    }
    // The pointer appears half a second after entering K3, as long as the wheels are not won. The
    // binding holds a shared pointer, so the object lives at least until the call is made.
    if (GetCurrentSubGame() == &mSubGameK3 && IsSceneReady() && !mbWheelsWon && mpAltarPointer &&
        !mpAltarPointer->IsEnabled())
        AddDelayedCall(boost::bind(&MinigamePointer::mMinigamePointerEnable, mpAltarPointer, true), 0.5f);
}

void TLocationK::mGoToK1()
{
    SwitchToSubScene(mSubGameK1);
}

void TLocationK::mGoToK2()
{
    // The notebook entry is optional: without an app or a notebook the player still gets to the
    // hall.
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->SetLocationDiscovered("K2");
    SwitchToSubScene(mSubGameK2);
}

void TLocationK::mGoToK3()
{
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->SetLocationDiscovered("K3");
    SwitchToSubScene(mSubGameK3);
}

// Click handlers that drop the object and pass on to the methods without arguments. The names
// differ only in the case of one letter, and both forms are in gLocationKFunctions, so a mix-up is
// easy.
void TLocationK::mGotoK1(ActiveObject& /*object*/)
{
    mGoToK1();
}

void TLocationK::mGotoK2(ActiveObject& /*object*/)
{
    mGoToK2();
}

void TLocationK::mGotoK3(ActiveObject& /*object*/)
{
    mGoToK3();
}

void TLocationK::mK2K3CutscenFinished()
{
    // Must be set before RefreshMusic below, which picks the second playlist by it.
    mbSecondMusic = true;
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->AddNote(2, "K2", "K2_NOTE_TRACE", app->GetString("K2_Kidnapers"));
    // SwitchToSubScene skipped this sound when it started the cutscene, so it begins here.
    PlaySoundNamed(kLavaSound, 0, 1.0, true, std::numeric_limits<float>::max(), false);
    RefreshMusic();
}

// --- the ambient loops ----------------------------------------------------------------------

void TLocationK::mShowLavaBlow(float delay)
{
    if (!InLavaChamber())
        delay = kLoopIdle;
    if (delay > 0.0f) {
        AddCommand(boost::bind(&TLocationK::mShowLavaBlow, this, 0.0f), 0.0f, delay);
        return;
    }
    const bool fired = mFireParticle(Numbered("_root.lavaBlow_%d", 1 + Rand(4)));
    // After a blow the next one follows in 3 seconds plus a random part; a random 2.5 gives 5.5.
    // If nothing was fired it tries again after one second. The delay is above zero either way, so
    // this call queues and returns at once.
    mShowLavaBlow(fired ? Rand(7.0f) + 3.0f : 1.0f);
}

void TLocationK::mMoveKidnapperHand(float delay)
{
    // Same scheme as mShowLavaBlow: it checks every five seconds outside the lava halls, and only
    // a call with delay 0 inside them moves the hand.
    if (!InLavaChamber())
        delay = kLoopIdle;
    if (delay > 0.0f) {
        AddCommand(boost::bind(&TLocationK::mMoveKidnapperHand, this, 0.0f), 0.0f, delay);
        return;
    }
    if (const boost::shared_ptr<TTransform> hand = GetCurrentSubGame()->scene->GetTransform("_root.KidnapperHand")) {
        // The second turn is delayed by the 0.5 seconds the first one takes, so the hand swings
        // one way and then the other.
        RotateTo(hand, 90.0f, 0.5f, 0.0f, true);
        RotateTo(hand, -90.0f, 0.5f, 0.5f, true);
    }
    mMoveKidnapperHand(Rand(4.0f) + 4.0f);
}

// --- the hand-over --------------------------------------------------------------------------

void TLocationK::mK2FinishScene()
{
    // The hand-over must happen once at most, so a second call, or one made while the location is
    // already departing, is dropped.
    if (miHandOvers > 0 || IsDeparting())
        return;
    ++miHandOvers;
    sHandOver handOver;
    handOver.nextClass = kNextClass;
    HandOver(handOver);
}

// --- what tests look at ---------------------------------------------------------------------

std::string TLocationK::DescribeOwnFields() const
{
    std::ostringstream out;
    out << "figures " << miFiguresPlaced << ", done " << mbFiguresDone << ", pylons " << mbPylonsDestroyed
        << ", gate " << mbGateOpen << ", heads " << mbHeadsRotated << ", doors " << mbDoorWon[0] << mbDoorWon[1]
        << ", paintings " << mbPaintingSeen[0] << mbPaintingSeen[1] << mbPaintingSeen[2] << mbPaintingSeen[3]
        << ", head note " << mbHeadObservationSeen << ", essence out " << mbEssenceOut << ", cutscene 8 "
        << mbCutscene8Pending << ", gate note " << mbGateObserved << ", wheels " << mbWheelsWon << ", music 2 "
        << mbSecondMusic << "\n";
    // A dash marks an object that does not exist, as opposed to one that exists and is off.
    const auto pointer = [](const boost::shared_ptr<MinigamePointer>& p) {
        return p ? (p->IsEnabled() ? "on" : "off") : "-";
    };
    const auto active = [](const auto& object) { return object ? (object->IsActive() ? "on" : "off") : "-"; };
    out << "pointers " << pointer(mpGatePointer) << " " << pointer(mpDoorPointer[0]) << " "
        << pointer(mpDoorPointer[1]) << " altar " << pointer(mpAltarPointer) << ", arrows "
        << (mpDoorArrow[0] ? "kept" : "-") << " " << (mpDoorArrow[1] ? "kept" : "-") << " "
        << (mpK2BackArrow ? "kept" : "-") << "\n";
    out << "gate " << active(mpK1Gate) << ", doors " << active(mpSecretDoor[0]) << " " << active(mpSecretDoor[1])
        << ", pylons " << active(mpPylon[0]) << " " << active(mpPylon[1]) << ", stones";
    for (const auto& stone : mpEssenceStone)
        out << " " << active(stone);
    out << ", targets " << active(mpK2Target) << " " << active(mpK3Target) << ", K2 to K1 " << active(mpK2GotoK1)
        << ", altars " << active(mpK2Altar) << " " << active(mpK3Altar) << "\n";
    out << "pedestals";
    for (const auto& pedestal : mpPedestal)
        out << " " << (pedestal && pedestal->GetItem() ? pedestal->GetItem()->GetName() : "-")
            << (pedestal && pedestal->IsLocked() ? "(locked)" : "");
    out << "\n";
    // Prints the current count, so changes made by mK2Altar and mK3WheelsGameWon show up here.
    const auto hint = [](const HintPtr& h) { return h ? std::to_string(h->GetCount()) : std::string("-"); };
    out << "hints " << hint(mpHint100) << " " << hint(mpHint110) << " " << hint(mpHint200) << " " << hint(mpHint90)
        << " " << hint(mpHint210) << "\n";
    return out.str();
}

// The maker of the application's location factory (declared by game/LocationMakers.cpp).
std::shared_ptr<Widget> MakeLocationK(IGameApp* app)
{
    return std::make_shared<TLocationK>(app);
}

} // namespace Brio
