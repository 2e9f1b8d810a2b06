/*
 * Plays the game's closing location, one sub-scene worked through as a chain of item puzzles, then
 * the ending. BuildScene loads the scene and binds click and use handlers to named objects; each
 * solved step switches on the objects of the next, from doormat and toolbox through the doors and
 * the fence to two minigames. The chest's minigame yields the door handle, and the trap's win lets
 * that handle be used on the inner doors. From there delayed calls and end callbacks carry control
 * through the final text, cutscene 10 and the credits until the screen removes itself. Boolean
 * fields hold the puzzle state, and one latch guards both minigame launches.
 */
#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/l/TLocationL.h"

#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "game/core/GameServices.h"
#include "game/core/MinigamePointer.h"
#include "game/core/ProfileOperations.h"
#include "game/core/SceneControlHelper.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hints/HintRules.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemsUseAnimations.h"
#include "game/minigames/pipes/RotateGame.h"
#include "game/minigames/trap/TrapMiniGame.h"
#include "game/trophies/TrophyTable.h"

#include <cmath>
#include <sstream>

#include <boost/bind/bind.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TLocationL)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

namespace {

// In the order the save's callback records find them.
const nsFunctionInfo::FunctionInfoTable gLocationLFunctions(TLocationL::kClassName, {
    {"mL1ToolboxClick", &TLocationL::mL1ToolboxClick},
    {"mL1DoormatClick", &TLocationL::mL1DoormatClick},
    {"mL1ChestClick", &TLocationL::mL1ChestClick},
    {"mL1ChestGameWin", &TLocationL::mL1ChestGameWin},
    {"mL1SpawnDoorhandle", &TLocationL::mL1SpawnDoorhandle},
    {"mL1LaunchMinigame1", &TLocationL::mL1LaunchMinigame1},
    {"mL1LaunchMinigame2", &TLocationL::mL1LaunchMinigame2},
    {"mL1Doors2Click", &TLocationL::mL1Doors2Click},
    {"mL1DoorsClick", &TLocationL::mL1DoorsClick},
    {"mOnMinigameExit", &TLocationL::mOnMinigameExit},
    {"mL1TrapGameWin", &TLocationL::mL1TrapGameWin},
    {"mL1RatAnim", &TLocationL::mL1RatAnim},
    {"mL1DoorsUse", &TLocationL::mL1DoorsUse},
    {"mL1Doors2Use", &TLocationL::mL1Doors2Use},
    {"mL1FenceUse", &TLocationL::mL1FenceUse},
    {"mL1DoormatUse", &TLocationL::mL1DoormatUse},
    {"mL1FiguresUse", &TLocationL::mL1FiguresUse},
    {"mL1ChestUse", &TLocationL::mL1ChestUse},
    {"mL1ToolboxUse", &TLocationL::mL1ToolboxUse},
    {"mShowCutscene", &TLocationL::mShowCutscene},
    {"mFinalAction", &TLocationL::mFinalAction},
    {"mShowCutsceneOnEnd", &TLocationL::mShowCutsceneOnEnd},
    {"mShowCredits", &TLocationL::mShowCredits},
    {"mGoNextScene", &TLocationL::mGoNextScene},
    {"mDoors2Open", &TLocationL::mDoors2Open},
});

// One entry's name serves the creation of the item, the Named checks and the hint rules alike, so
// a changed name has to match in all three.
const LocationFrame::sItemEntry kKey = {"Key", "Key", "KeyDef"};
const LocationFrame::sItemEntry kPincers = {"Pincers", "Pincers", "PincersDef"};
const LocationFrame::sItemEntry kDoorHandle = {"DoorHandle", "DoorHandle", "DoorHandleDef"};
// Where the key lies under the doormat.
const char* const kKeyPlace = "_root.KeyPlace";

// Read in two places: by mShowCutscene, for the cutscene's text, and by LoadSubScene in the build.
const char* const kStrings = "properties\\localized\\L1.xml";
const char* const kCutscene9 = "properties\\Cutscenes\\Cutscene9.xml";
const char* const kCutscene10 = "properties\\Cutscenes\\Cutscene10.xml";
const char* const kCredits = "properties\\Cutscenes\\Credits.xml";
// The credits' group and atlas are not in the constructor's entry lists; mShowCredits hands them
// to the credits cutscene through SetResources.
const char* const kCreditsGroup = "Credits";
const char* const kCreditsAtlas = "properties/atlases/Credits_atlas.xml";

} // namespace

// --- construction ---------------------------------------------------------------------------

TLocationL::TLocationL(IGameApp* app) : LocationFrame(app)
{
    SetUpSubGames({&mSubGameL1}, {});
    mSubGameL1.scene = Scene::Create();
    SetCurrentSubGame(&mSubGameL1);
    SetScriptSubGame(&mSubGameL1);

    // What is registered here belongs to the saved state. The two minigame holders and the end
    // cutscene are left out, which is why ClearScene drops them separately.
    SavedField(mpL1Chest);
    SavedField(mpL1Fence);
    SavedField(mpL1Doormat2);
    SavedField(mpL1Doors2);
    SavedField(mpL1Figures);
    SavedField(mpPointerM1);
    SavedField(mpPointerM2);
    SavedField(mpChestHint);
    SavedField(mpDoorHint);
    // ResetFlags walks the same five flags. A new saved flag has to go into both lists, or a
    // rebuilt scene would start with its old value.
    for (bool* flag : {&mbLaunching, &mbReserved, &mbChestSolved, &mbTrapOpened, &mbTrapWon})
        SavedField(*flag);
    SavedField(miRotateLevels);

    // Both lists hold the same four names; the queue order differs and puts the location's own
    // group last.
    mEntry.groups = {"MacroLGame", "Cutscene_9_10", "RotateGame", "TrapMiniGame"};
    mEntry.queueOrder = {"RotateGame", "TrapMiniGame", "Cutscene_9_10", "MacroLGame"};
    mEntry.atlases = {"properties/atlases/Location_L_atlas.xml", "properties/atlases/Minigame_Trap_atlas.xml",
                      "properties/atlases/Minigame_Rotate_atlas.xml", "properties/atlases/Cutscene_9_10_atlas.xml"};
    mEntry.firstCutsceneFlag = "CutsceneL_completed";
    mEntry.firstCutsceneScript = kCutscene9;
}

TLocationL::~TLocationL() = default;

// Gives BuildScene a fresh puzzle state. The object and hint handles are left alone, since the
// build assigns them anew afterwards.
void TLocationL::ResetFlags()
{
    for (bool* flag : {&mbLaunching, &mbReserved, &mbChestSolved, &mbTrapOpened, &mbTrapWon})
        *flag = false;
    miRotateLevels = 0;
}

void TLocationL::ClearScene()
{
    // The saved fields (handles, flags, level count) back to their start, the base clear, the
    // L1 record reset; then what is not saved.
    LocationFrame::ClearScene();
    mpTrapGame.reset();
    mpRotateGame.reset();
    mpEndCutscene.reset();
}

// The latch is a saved field, but the delayed call that releases it is not. Clearing it after a
// load keeps a stored true from blocking clicks on the chest and the inner doors for good.
void TLocationL::OnStateLoaded()
{
    mbLaunching = false;
}

// Requests pass to the base until mFinalAction sets mbProgressReset; after that they are dropped,
// so the reset profile is not followed by a late save.
void TLocationL::RequestSave()
{
    if (mbProgressReset)
        return;
    LocationFrame::RequestSave();
}

// --- entry and build ------------------------------------------------------------------------

void TLocationL::ShowFirstEntryCutscene()
{
    mShowCutscene();
}

void TLocationL::mShowCutscene()
{
    // Cutscene 9 over the location, the scene built beneath it; the cutscene removes itself.
    // Its text is in L1's string table, which the build reads only after the cutscene starts.
    if (IGameApp* app = GetGameApp())
        app->LoadProperties(kStrings);
    // The qualified name matters: a virtual call would land in this class's own
    // ShowFirstEntryCutscene, which calls mShowCutscene again, without end.
    LocationFrame::ShowFirstEntryCutscene();
}

void TLocationL::BuildScene()
{
    BeginBuild();
    if (mSubGameL1.scene)
        mSubGameL1.scene->SetOwner(this);
    LoadSubScene(mSubGameL1, {kStrings}, "properties\\SceneL1.xml");
    if (mSubGameL1.scene)
        mSubGameL1.scene->SetOwner(this);
    PlaceHud(mSubGameL1);
    // The flags are reset before any object is made or hint added, so that the whole build starts
    // from the unsolved state.
    ResetFlags();
    SetCurrentSubGame(&mSubGameL1);
    MakeMachete();
    GoToSubGame(&mSubGameL1);

    MakeObject("L1Toolbox", Click(&TLocationL::mL1ToolboxClick), Use(&TLocationL::mL1ToolboxUse));
    MakeObject("L1Doormat", Click(&TLocationL::mL1DoormatClick), Use(&TLocationL::mL1DoormatUse));
    // Takes the place of the first mat once that is clicked. It has no click handler, so the key
    // cannot be revealed twice, but it gives the same item warnings.
    mpL1Doormat2 = MakeObject("L1Doormat2", {}, Use(&TLocationL::mL1DoormatUse));
    mpL1Chest = MakeObject("L1Chest", Click(&TLocationL::mL1ChestClick), Use(&TLocationL::mL1ChestUse));
    mpL1Figures = MakeObject("L1Figures", {}, Use(&TLocationL::mL1FiguresUse));
    mpL1Doors2 = MakeObject("L1Doors2", Click(&TLocationL::mL1Doors2Click), Use(&TLocationL::mL1Doors2Use));
    mpL1Fence = MakeObject("L1Fence", {}, Use(&TLocationL::mL1FenceUse));
    MakeObject("L1Doors", Click(&TLocationL::mL1DoorsClick), Use(&TLocationL::mL1DoorsUse));
    // These wake in stages: the second mat with the doormat click, the fence with the key, and the
    // chest, figures and inner doors together once the fence is cut. Toolbox, doormat and outer
    // doors are usable from the start.
    for (const auto* object : {&mpL1Chest, &mpL1Fence, &mpL1Doormat2, &mpL1Figures, &mpL1Doors2})
        if (*object)
            (*object)->mSetActive(false);

    SceneReady(&mSubGameL1);
    AddHintRules();
    mL1RatAnim();
    SwitchMusic();
    SetLevelParams(0, 0);
    FinishBuild("L");
}

// The required hints mirror the order in which objects wake: 50, the fence, waits for 40, the key
// on the doors; 60 and 70, the chest and the inner doors, wait for 50.
void TLocationL::AddHintRules()
{
    const sSubGame* const l1 = &mSubGameL1;
    AddClickHint(10, l1, "L1Toolbox", 1, nullptr);
    AddClickHint(20, l1, "L1Doormat", 1, nullptr);
    AddPickHint(30, l1, kKey.name, 1, nullptr);
    AddUseHint(40, l1, kKey.name, "L1Doors", 1, nullptr);
    AddUseHint(50, l1, kPincers.name, "L1Fence", 1, MakeRequiredHint(40));
    // Both minigames can be opened again until they are solved, hence the large count. The handles
    // are kept so that the win handlers can set the count to 0.
    mpChestHint = AddClickHint(60, l1, "L1Chest", 9999, MakeRequiredHint(50));
    mpDoorHint = AddClickHint(70, l1, "L1Doors2", 9999, MakeRequiredHint(50));
    AddUseHint(80, l1, kDoorHandle.name, "L1Doors2", 9999, nullptr);
}

// --- helpers --------------------------------------------------------------------------------

std::shared_ptr<TrapMiniGame> TLocationL::GetTrapGame() const
{
    // The static cast checks nothing. It holds because mL1LaunchMinigame2 fills this holder from a
    // maker that returns a TrapMiniGame; an empty holder gives an empty pointer.
    return std::static_pointer_cast<TrapMiniGame>(mpTrapGame);
}

std::shared_ptr<TRotateGame> TLocationL::GetRotateGame() const
{
    // The same condition applies here, with the TRotateGame made in mL1LaunchMinigame1.
    return std::static_pointer_cast<TRotateGame>(mpRotateGame);
}

// The click handlers set mbLaunching before they get here. The latch drops after one fade time,
// not at the end of the minigame, so it only keeps a second click during the fade from starting
// another launch.
void TLocationL::LaunchWithLatch(std::shared_ptr<GamesBase>& holder,
                                 const std::function<std::shared_ptr<GamesBase>()>& make,
                                 boost::function<void(const sMinigameResult&)> onResult,
                                 boost::function<void()> onExit)
{
    // Not saved: a save never holds a launch under way. Queued before the launch's push, it
    // runs just before it.
    AddDelayedCall([this] { mbLaunching = false; }, GetFadeTime())->SetPersistent(false);
    LaunchMinigame(holder, make, std::move(onResult), std::move(onExit));
}

// --- the puzzles of L1 ----------------------------------------------------------------------

void TLocationL::mL1ToolboxClick(ActiveObject& object)
{
    // Without its click handler the toolbox gives the pincers only once. The use handler stays, so
    // the machete still gets its warning.
    object.SetClickHandler(ActiveObject::ClickHandler());
    PlayOnce("SND_ML_GETTING_TOOL");
    mStartFaderA("_root.ToolBox", 0.0f, false);
    const BrioVector2 at = WholePixels(GetWorldPosition(object));
    CreateItemAt(kPincers.name, kPincers.type, kPincers.element, at.x, at.y);
    // The emptied toolbox shares this hint text with the solved chest.
    object.SetHintText(SceneText("ChestHint2"));
}

void TLocationL::mL1DoormatClick(ActiveObject& object)
{
    // Switched off first: a second click on this mat would create another key.
    object.mSetActive(false);
    if (mpL1Doormat2)
        mpL1Doormat2->mSetActive(true);
    mStartFaderA("_root.Mat1", 0.0f, false);
    mStartFaderA("_root.Mat2", 0.0f, false);
    PlayOnce("SND_ML_KEY_REVEAL");
    if (const boost::shared_ptr<Item> key = CreateItem(kKey.name, kKey.type, kKey.element, kKeyPlace))
        AddObjectAt(key, 0.0f, 0.0f, true);
    ShowSceneText("MatUseHint");
}

void TLocationL::mL1DoorsClick(ActiveObject& /*object*/)
{
    // A click only plays the sound of a failed try; opening is left to mL1DoorsUse.
    PlayOnce("SND_COMMON_CHEST_TRY");
}

eUseResult TLocationL::mL1DoorsUse(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (Named(item, kKey.name)) {
        // The item comes by reference, so resetting it clears the caller's pointer and uses the
        // key up. On the warning path below it is not reset here.
        item.reset();
        PlayOnce("SND_COMMON_CHEST_OPEN_02");
        mStartFaderA("_root.LockA", 0.0f, false);
        mStartFaderA("_root.LockB", 0.0f, false);
        // Both door faders wait for kDoorsOpenDelay, so the two lock parts start to fade before
        // the doors do.
        GamesBase* const screen = this;
        for (const char* door : {"_root.DoorsC", "_root.DoorsO"})
            AddCommand(boost::bind(&GamesBase::RunStartFader, screen, std::string(door), 0.0f, false), 0.0f,
                       kDoorsOpenDelay);
        object.mSetActive(false);
        if (mpL1Fence)
            mpL1Fence->mSetActive(true);
        ShowSceneText("DoorOpenHint");
        return USE_CORRECT;
    }
    return ItemWarning(item, kPincers.name, "PincersDoorsWarning");
}

eUseResult TLocationL::mL1FenceUse(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (Named(item, kPincers.name)) {
        item.reset();
        mStartFaderA("_root.Grill", 0.0f, false);
        object.mSetActive(false);
        PlayOnce("SND_ML_FENCE_CUT");
        for (const auto* active : {&mpL1Chest, &mpL1Figures, &mpL1Doors2})
            if (*active)
                (*active)->mSetActive(true);
        // The pointers are made only here, so both handles stay empty until the fence is cut.
        mpPointerM1 = AddMinigamePointer("M1", mpL1Chest, true);
        mpPointerM2 = AddMinigamePointer("M2", mpL1Doors2, true);
        return USE_CORRECT;
    }
    return ItemWarning(item, kMachete.name, "MacheteFenceWarning");
}

// --- the chest and the rotate minigame ------------------------------------------------------

void TLocationL::mL1ChestClick(ActiveObject& object)
{
    // A solved chest ignores clicks, and so does any chest while a launch is under way.
    if (mbChestSolved || mbLaunching)
        return;
    mbLaunching = true;
    object.SetHintText(std::string());
    mL1LaunchMinigame1(object);
}

void TLocationL::mL1LaunchMinigame1(ActiveObject& object)
{
    IGameApp* const app = GetGameApp();
    // The result callback holds this shared pointer, so the chest object lives at least as long as
    // the callback that needs it.
    const boost::shared_ptr<ActiveObject> chest = object.SharedFromThis();
    // Every level solved is counted; the last opens the chest. The HUD comes back when the
    // screen has gone, however it closed.
    LaunchWithLatch(
        mpRotateGame, [app] { return std::make_shared<TRotateGame>(app, kRotateLevel); },
        [this, chest](const sMinigameResult& result) {
            // A player who just leaves changes nothing. Any other result passes its value on as
            // the number of solved levels, and Won() tells whether that was all of them.
            if (chest && result.kind != sMinigameResult::LEFT)
                mL1ChestGameWin(*chest, result.value, result.Won());
        },
        boost::bind(&TLocationL::mOnMinigameExit, this));
}

void TLocationL::mL1ChestGameWin(ActiveObject& object, int levels, bool allSolved)
{
    // Once the chest is solved, later results are ignored, so no second door handle is queued.
    if (mbChestSolved)
        return;
    // The count is assigned, not added. A result of 2 levels without a full win sets
    // miRotateLevels to 2, leaves mbChestSolved false and returns before the chest opens.
    miRotateLevels = levels;
    mbChestSolved = allSolved;
    if (!allSolved)
        return;
    mStartFaderA("_root.Chest", 0.0f, false);
    if (mpPointerM1)
        mpPointerM1->mMinigamePointerEnable(false);
    // The position is read now and passed on as two plain numbers, so the delayed call does not
    // depend on the chest object.
    const BrioVector2 at = WholePixels(GetWorldPosition(object));
    AddCommand(boost::bind(&TLocationL::mL1SpawnDoorhandle, this, static_cast<int>(at.x), static_cast<int>(at.y)),
               0.0f, kDoorHandleDelay);
    object.SetUseHandler(ActiveObject::UseHandler());
    object.SetClickHandler(ActiveObject::ClickHandler());
    object.SetHintText(SceneText("ChestHint2"));
    if (mpChestHint)
        mpChestHint->SetCount(0);
}

void TLocationL::mL1SpawnDoorhandle(int x, int y)
{
    // If the inventory is off when the delay ends, it is switched on just for the creation. The
    // former state is put back rather than a fixed value, so an inventory that was on stays on.
    const bool wasActive = IsInventoryActive();
    SetInventoryActive(true);
    CreateItemAt(kDoorHandle.name, kDoorHandle.type, kDoorHandle.element, static_cast<float>(x),
                 static_cast<float>(y));
    SetInventoryActive(wasActive);
}

// --- the inner door and the trap minigame ---------------------------------------------------

void TLocationL::mL1Doors2Click(ActiveObject& object)
{
    // The latch is tested first, so no message appears during a launch. After the win a click
    // shows the text instead of starting the trap again.
    if (mbLaunching)
        return;
    if (mbTrapWon) {
        ShowMessageAutoTime("L1_INNER_DOOR", kMessageFade);
        return;
    }
    mbLaunching = true;
    mL1LaunchMinigame2(object);
    // Records that the trap was opened at least once, whatever its outcome; the win has its own
    // flag.
    mbTrapOpened = true;
}

void TLocationL::mL1LaunchMinigame2(ActiveObject& /*object*/)
{
    // An item still held goes back before the minigame takes over the screen.
    ReturnHeldItem();
    IGameApp* const app = GetGameApp();
    // The trap's result comes as its close starts, and brings the HUD back then.
    LaunchWithLatch(
        mpTrapGame, [app] { return std::make_shared<TrapMiniGame>(app, kTrapSet); },
        [this](const sMinigameResult& result) {
            if (result.Won())
                mL1TrapGameWin();
            // Reached for every result, after the win has been handled. The chest passes this step
            // as its exit callback; here that callback is empty, so the return runs once.
            mOnMinigameExit();
        },
        boost::function<void()>());
}

void TLocationL::mL1TrapGameWin()
{
    ShowSceneText("TrapWinHint");
    if (mpPointerM2)
        mpPointerM2->mMinigamePointerEnable(false);
    if (mpDoorHint)
        mpDoorHint->SetCount(0);
    // This flag changes both handlers of the inner doors: a use now accepts the handle, and a
    // click no longer launches the trap.
    mbTrapWon = true;
}

void TLocationL::mOnMinigameExit()
{
    ReturnFromMinigame();
}

// --- the door handle and the end ------------------------------------------------------------

eUseResult TLocationL::mL1Doors2Use(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (!Named(item, kDoorHandle.name))
        return USE_NOT_HANDLED;
    // Too early a try counts as a wrong use and leaves the item alone, so the handle can be used
    // again after the trap is won.
    if (!mbTrapWon) {
        ShowSceneText("CantGoHint");
        return USE_WRONG;
    }
    // Switched off at once, since the doors open only after a delay and must not take another
    // click or item meanwhile.
    object.mSetActive(false);
    item.reset();
    PlayOnce("SND_L_DOOR_OPENED");
    mStartFaderA("_root.Handle", 0.0f, false);
    AddDelayedCall(boost::bind(&TLocationL::mDoors2Open, this), kDoorsOpenDelay);
    object.SetHintText(std::string());
    return USE_CORRECT;
}

void TLocationL::mDoors2Open()
{
    mEnableImageA("_root.Handle", false);
    mEnableImageA("_root.Handle2", true);
    mStartFaderA("_root.Handle2", 0.0f, false);
    mStartFaderA("_root.Door2", 0.0f, false);
    // ShowSceneText returns how long the text stays. If it returns 4, the final action comes after
    // 4 + kFinalActionAfterMessage, so a longer text pushes the ending back by as much.
    const float shown = ShowSceneText("LevelWin");
    AddCommand(boost::bind(&TLocationL::mFinalAction, this), 0.0f, shown + kFinalActionAfterMessage);
}

void TLocationL::mFinalAction()
{
    PlayOnce("SND_COMMON_NEXT_LOCATION");
    CancelDrag();
    // An empty call serves as a timer: its finish callback starts the cutscene one fade time
    // later, while the rest of this method runs immediately.
    AddDelayedCall(boost::function<void()>(), GetFadeTime())
        ->AddFinishCallback(boost::bind(&TLocationL::mShowCutsceneOnEnd, this));
    // From here on the game is over: no save of L is written again.
    mbProgressReset = true;
    // The trophies are rebuilt while the profile still holds its progress; the reset has to come
    // second. Without a profile both are skipped and the ending still plays.
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile()) {
        RebuildUnfinishedTrophies(profile);
        profile->ResetProgress();
    }
}

void TLocationL::mShowCutsceneOnEnd()
{
    // The member keeps hold of the cutscene so that mShowCredits can remove it. The end callback
    // is set before the push, so it is in place when the cutscene starts.
    mpEndCutscene = std::make_shared<Cutscene>(GetGameApp(), kCutscene10, kCutsceneScene);
    mpEndCutscene->SetFadeOutOnEnd(true);
    mpEndCutscene->SetOnEnd(boost::bind(&TLocationL::mShowCredits, this));
    if (IGameApp* app = GetGameApp())
        app->PushScreen(mpEndCutscene, false);
}

void TLocationL::mShowCredits()
{
    IGameApp* const app = GetGameApp();
    // Cutscene 10 has to be handed over for removal before the member is reused for the credits,
    // as the reference to it is lost then. This runs from that cutscene's own end callback, hence
    // the deferred removal.
    if (app != nullptr && mpEndCutscene)
        app->RemoveScreenDeferred(*mpEndCutscene);
    mpEndCutscene = std::make_shared<Cutscene>(app, kCredits, kCutsceneScene);
    mpEndCutscene->SetResources(kCreditsGroup, kCreditsAtlas);
    mpEndCutscene->SetFadeOutOnEnd(true);
    mpEndCutscene->SetOnEnd(boost::bind(&TLocationL::mGoNextScene, this));
    if (app != nullptr)
        app->PushScreen(mpEndCutscene, false);
}

void TLocationL::mGoNextScene()
{
    IGameApp* const app = GetGameApp();
    // Created before the current sub-scene is cleared. Its finish callbacks do the last steps, so
    // leaving the location does not happen inside the credits' end callback.
    const CommandPtr command = AddDelayedCall(boost::function<void()>(), 0.0f);
    SetCurrentSubGame(nullptr);
    if (app != nullptr && mpEndCutscene)
        app->RemoveScreenDeferred(*mpEndCutscene);
    // The location's own removal is deferred too, because ReportFinished on this same object is
    // bound to the same command.
    command->AddFinishCallback([this, app] {
        if (app != nullptr)
            app->RemoveScreenDeferred(*this);
    });
    command->AddFinishCallback(boost::bind(&GamesBase::ReportFinished, this, true));
}

// --- warnings -------------------------------------------------------------------------------

eUseResult TLocationL::mL1ToolboxUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MacheteToolboxWarning");
}

eUseResult TLocationL::mL1FiguresUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MacheteFiguresWarning");
}

eUseResult TLocationL::mL1DoormatUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    // The second check runs only if the first gave no warning, so one use shows at most one text.
    // Other items are reported as not handled.
    if (CheckItemWarning(item, kMachete.name, "MacheteDoormatWarning") ||
        CheckItemWarning(item, kPincers.name, "PincersDoormatWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

eUseResult TLocationL::mL1ChestUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& /*item*/)
{
    // No item works on the chest and none gets a warning; only a click opens its minigame. The
    // handler is dropped once the chest is solved.
    return USE_NOT_HANDLED;
}

// --- the rat --------------------------------------------------------------------------------

void TLocationL::mL1RatAnim()
{
    const boost::shared_ptr<TTransform> rat =
        mSubGameL1.scene ? mSubGameL1.scene->GetTransform("_root.rat") : boost::shared_ptr<TTransform>();
    // Without a rat in the scene the method returns before queueing the next pass, so the cycle
    // ends here.
    if (!rat)
        return;
    // Read anew on each pass, so kRatPeriod has to outlast kRatCrossing: read while the rat is
    // still moving, start would be a point on its way, and later passes would begin there.
    const BrioVector2 start = rat->GetPosition();
    // The crossing is not saved: a loaded rat starts again from its place in the scene file.
    if (const CommandPtr move = MoveTo(rat, kRatVelocityX, kRatVelocityY, kRatCrossing, 0.0f, false))
        move->AddFinishCallback([rat, start] { rat->SetPosition(start); });
    // Each pass queues the next one, so a single call from BuildScene keeps the rat running.
    AddCommand(boost::bind(&TLocationL::mL1RatAnim, this), 0.0f, kRatPeriod);
}

// --- what tests look at ---------------------------------------------------------------------

std::string TLocationL::DescribeOwnFields() const
{
    std::ostringstream out;
    // Flags print as 0 or 1. A fresh build gives "launching 0, reserved 0, chest solved 0, trap
    // opened 0, trap won 0, rotate levels 0".
    out << "launching " << mbLaunching << ", reserved " << mbReserved << ", chest solved " << mbChestSolved
        << ", trap opened " << mbTrapOpened << ", trap won " << mbTrapWon << ", rotate levels " << miRotateLevels
        << "\n";
    const auto active = [](const boost::shared_ptr<ActiveObject>& object) -> std::string {
        // A missing object prints as "-", which keeps it apart from one that exists but is
        // inactive.
        return object ? object->GetName() + (object->IsActive() ? " active" : " inactive") : std::string("-");
    };
    out << "chest " << active(mpL1Chest) << ", fence " << active(mpL1Fence) << ", doormat2 " << active(mpL1Doormat2)
        << ", doors2 " << active(mpL1Doors2) << ", figures " << active(mpL1Figures) << "\n";
    const auto pointer = [](const boost::shared_ptr<MinigamePointer>& p) -> std::string {
        // Before the fence is cut both pointers print "-"; after that "on", and "off" once their
        // puzzle is solved.
        return p ? (p->IsEnabled() ? "on" : "off") : "-";
    };
    out << "pointers " << pointer(mpPointerM1) << " " << pointer(mpPointerM2) << "\n";
    const auto hint = [](const boost::shared_ptr<cHintBase>& h) -> std::string {
        return h ? std::to_string(h->GetIndex()) + " count " + std::to_string(h->GetCount()) : std::string("-");
    };
    out << "hints " << hint(mpChestHint) << ", " << hint(mpDoorHint) << "\n";
    return out.str();
}

// The maker of the application's location factory (declared by game/LocationMakers.cpp).
std::shared_ptr<Widget> MakeLocationL(IGameApp* app)
{
    return std::make_shared<TLocationL>(app);
}

} // namespace Brio
