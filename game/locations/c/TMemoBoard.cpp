/*
 * Runs a location whose puzzle is a board with holes: the gems must lie on the right ones, and
 * each further stage adds a gem. OnAddedToManager restores the progress and queues BuildScene,
 * which makes the scene and queues StartScreen; that lays out a stage and runs again after a won
 * one. mGame holds the rules and the progress, while bodies, nodes and buttons show the same gems
 * under the same indices. Progress passes between visits through the player's profile.
 */
#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/FunctionInfoTable.h"

#include "game/locations/c/TMemoBoard.h"
#include "game/locations/c/MemoBoardShared.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/System.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/BouncingBody.h"
#include "framework/scene/Scene.h"
#include "framework/sound/MusicInterface.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TMemoBoard)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

// Has the same text as kCompletedGame but another use: this one names the resource group, that one
// the mark for a completed game.
const char* const kGroup = "MemoGame";
// The pick-up note stands below the fallen board, clear of the reset button above it.
constexpr float kPickupNoteY = 585.0f;

// The handlers the board's objects keep, which a location save writes with them.
const nsFunctionInfo::FunctionInfoTable gMemoBoardFunctions(TMemoBoard::kClassName, {
    {"OnChinkClick", &TMemoBoard::OnChinkClick},
    {"GoToNextLocation", &TMemoBoard::GoToNextLocation},
    {"UseOnCrystalSlot", &TMemoBoard::UseOnCrystalSlot},
    {"LaunchBoardGame", &TMemoBoard::LaunchBoardGame},
    {"OnAcceptClick", &TMemoBoard::OnAcceptClick},
    {"OnResetClick", &TMemoBoard::OnResetClick},
});

} // namespace

// --- construction ---------------------------------------------------------------------------

TMemoBoard::TMemoBoard(IGameApp* app) : LocationFrame(app), mGame(IsGameCompleted(kCompletedGame))
{
    // Made once and kept for the object's whole life; CreateBoard changes just its children. The
    // scene made beside it is a placeholder that BuildScene replaces.
    mGemsTree = boost::make_shared<TTransformTree>();
    mBoardScene = Scene::Create();
    mEntry.groups = {kGroup};
    mEntry.atlases = {"properties/atlases/Location_C_atlas.xml"};
}

TMemoBoard::~TMemoBoard() = default;

// --- entry and removal ----------------------------------------------------------------------

void TMemoBoard::OnAddedToManager(WidgetManager* manager)
{
    // Not the frame's entry: the board queues its builder itself and knows no first cutscene.
    TakeUseGamesBase::OnAddedToManager(manager);
    // The old reference is dropped first; a plain assignment would hold the old group until the
    // new one had been fetched.
    mGroupHandle = ResourceGroupRef();
    mGroupHandle = gApp != nullptr ? gApp->GetResourceGroup(kGroup) : ResourceGroupRef();
    BringFaderToFront();
    // The scene is built after the fade, while the atlases and the group are already being asked
    // for below.
    GetCommandManager().AddCommand(boost::bind(&TMemoBoard::BuildScene, this), 0.0f, GetFadeTime());
    LoadAtlases();
    if (QueueResourceGroup(mGroupHandle))
        StartBackgroundLoading();
    // The glimmer particle is a shared setting, so the previous one is kept here and put back in
    // OnRemovedFromManager.
    mSavedGlimmer = SetGlimmeringParticle("PARTICLE_HOLE_HINT");
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->SetLocationDiscovered("C");
    // BuildScene is queued and not yet run, so it and StartScreen already find the restored state.
    LoadProgress();
}

void TMemoBoard::OnRemovedFromManager(WidgetManager* manager)
{
    // A won board game whose end (the bodies settling) has not come reports its result now.
    if (mGame.IsDecided() && !mGame.IsMinigameEnded())
        ReportBoardResult();
    // Comes after ReportBoardResult, which closes the run, so the profile receives the state after
    // closing.
    SaveProgress();
    LocationFrame::OnRemovedFromManager(manager);
    SetGlimmeringParticle(mSavedGlimmer);
}

// --- per frame ------------------------------------------------------------------------------

void TMemoBoard::Update()
{
    // A held gem is moved just while play is active; one still held after play has stopped stays
    // where it is.
    LocationFrame::Update();
    if (mGame.IsPlayActive() && mDraggedGem)
        DraggingStep();
    PlaceAcceptButton();
    MarkDirty();
}

void TMemoBoard::UpdateLocation(float dt)
{
    // The board moves first, so the accept button is placed from its new position and not from
    // that of the last step.
    if (mBoardBody)
        mBoardBody->Update(dt);
    PlaceAcceptButton();
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        if (const boost::shared_ptr<BouncingBody>& body = mGemBodies[static_cast<std::size_t>(i)])
            body->Update(dt);
}

void TMemoBoard::PlaceAcceptButton()
{
    if (!mBoardBody || !mBoardScene)
        return;
    // The button's clip keeps a fixed offset from the board: with the board at (500, 400) it
    // stands at (497, 353).
    const BrioVector2 board = mBoardBody->GetPosition();
    if (const ClipPtr clip = mBoardScene->GetClip("_root.AcceptButton"))
        clip->SetPosition(board.x - 3.0f, board.y - 47.0f);
}

void TMemoBoard::Draw(Graphics& g)
{
    // Before BuildScene has run there is no current sub-game, and nothing is drawn.
    if (GetCurrentSubGame() == nullptr || !mBoardScene)
        return;
    // The held gem has a clip of its own. Empty content is set when no gem is held, otherwise the
    // last one would stay there.
    mBoardScene->SetClipContent("_root.DraggingItem", mDraggedGem ? boost::shared_ptr<TClipContent>(mDraggedGem->GetTransform())
                                                                  : boost::shared_ptr<TClipContent>());
    mBoardScene->SetClipContent("_root.MemoItems", mGemsTree);
    mBoardScene->SetClipContent("_root.Spider1", mSpiders[0]);
    mBoardScene->SetClipContent("_root.Spider2", mSpiders[1]);
    LocationFrame::Draw(g);
}

void TMemoBoard::MouseUp(int x, int y)
{
    // The gem is dropped before the frame handles the release.
    if (mDraggedGem)
        DropGem();
    LocationFrame::MouseUp(x, y);
}

// --- the board's start ----------------------------------------------------------------------

void TMemoBoard::StartScreen()
{
    // Runs after a build and again after each won stage, so all it does must bear repeating:
    // callbacks are cleared before use, positions are set afresh and the hint rules are guarded by
    // a flag. Without a board there is nothing to start.
    if (!mBoardBody)
        return;
    mBoardBody->ClearStopCallbacks();
    // The floor and walls are static values of BouncingBody, shared by its objects, so the
    // location sets its own before any body moves.
    BouncingBody::SetFloorY(kFloorY);
    BouncingBody::SetLeftWall(kLeftWall);
    BouncingBody::SetRightWall(kRightWall);
    if (const std::shared_ptr<MusicInterface> music = System::GetMusicInterface())
        music->SelectPlayList(kClassName);
    if (!mGame.IsCrystalFound()) {
        mGame.StopPlay();
        SetObjectActive(mAcceptButton, false);
        mEnableImageA("_root.AcceptButton.buttonImage", false);
    } else {
        SetObjectActive(mAcceptButton, false);
        // The button comes on after a delay, and a rebuild may replace it before then. The weak
        // pointer lets the command do nothing in that case.
        const boost::weak_ptr<ActiveObject> accept = mAcceptButton;
        AddCommand(
            [accept] {
                if (const boost::shared_ptr<ActiveObject> button = accept.lock())
                    button->mSetActive(true);
            },
            0.0f, mGame.GetAcceptDelay());
    }
    mBangClip = mBoardScene->GetClip("_root.BoardBangParticle");
    // Callbacks left from the previous stage would otherwise answer the bounces of this one.
    mBoardBody->ClearBounceCallbacks();
    mBoardBody->SetPosition(kBoardX, kBoardY);
    mBoardBody->Stop();
    // The appearance is queued before the gems are hidden but runs after this method, when the
    // loop below has put them on their holes.
    if (mGame.StartStage()) {
        AddCommand(boost::bind(&TMemoBoard::PlayGemsAppear, this, std::string("PARTICLE_CRYSTALS_APPEAR")), 0.0f,
                   0.01f);
        HideGems();
    }
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        BouncingBody& body = *mGemBodies[static_cast<std::size_t>(i)];
        // The hole's offset is added to the same start point the board was just given: an offset
        // of (-20, 15) puts the gem 20 left of and 15 below that point.
        const Point& hole = mGame.GetHoleOffsets()[static_cast<std::size_t>(i)];
        body.SetPosition(kBoardX + static_cast<float>(hole.mX), kBoardY + static_cast<float>(hole.mY));
        body.ClearBounceCallbacks();
        body.Stop();
    }
    mBoardSubGame.scene = mBoardScene;
    SetCurrentSubGame(&mBoardSubGame);
    if (mGame.IsCrystalFound() && mGateAndHoles[0])
        mGateAndHoles[0]->SetHintText(std::string());
    // The last hole is in slot kHoleCount, as slot 0 holds the gate.
    const boost::shared_ptr<ActiveObject>& lastHole = mGateAndHoles[kHoleCount];
    Widget* lastHoleButton = lastHole && lastHole->GetButton() ? lastHole->GetButton().get() : nullptr;
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        Widget* button = mGemButtons[static_cast<std::size_t>(i)];
        // PutInFront orders widgets of one parent, so the parents are compared first. With no
        // button on the last hole the order stays as it is.
        if (button != nullptr && lastHoleButton != nullptr && button->GetParent() != nullptr &&
            button->GetParent() == lastHoleButton->GetParent())
            button->GetParent()->PutInFront(button, lastHoleButton);
    }
    if (!mGame.IsCrystalFound())
        CreateCrystalSlot();
    CreateResetButton();
    const std::array<bool, 3> cracks = mGame.GetCrackStages();
    ShowCrackStages(cracks[0], cracks[1], cracks[2]);
    BuildOverlays(true);
    GoToSubGame(&mBoardSubGame);
    // StartScreen runs once per stage, and without the flag the same rules would be added again
    // each time.
    if (!mbHintsAdded) {
        AddHintRules();
        mbHintsAdded = true;
    }
    // A player coming back to an ended board gets its closing without playing. The run is closed
    // before FinishBoard, so ReportBoardResult, reached later through EndMinigame, finds no open
    // run and does not report the result twice.
    if (mGame.IsMinigameEnded()) {
        mGame.StopPlay();
        mGame.CloseRun();
        HideGems();
        mEnableImageA("_root.ResetButton.ResetButtonGlowImage", false);
        ParkGems();
        ClearGlows();
        FinishBoard();
    }
}

void TMemoBoard::ShowCrackStages(bool stage1, bool stage2, bool stage3)
{
    // Entry 0 stands for stage 1 and shows stage1a and stage1b. Pictures are just turned on here;
    // a false entry hides nothing.
    const bool shown[] = {stage1, stage2, stage3};
    for (int stage = 0; stage < 3; ++stage) {
        if (!shown[stage])
            continue;
        for (const char* half : {"a", "b"})
            mEnableImageA("_root.shake3.stage" + std::to_string(stage + 1) + half, true);
    }
}

void TMemoBoard::SetObjectActive(const boost::shared_ptr<ActiveObject>& object, bool active)
{
    // Objects missing from the scene are null, and accepting that here spares the callers the
    // check.
    if (object)
        object->mSetActive(active);
}

void TMemoBoard::SetHolesActive(bool active)
{
    // Slot 0 is included, so the gate is switched along with the holes.
    for (const boost::shared_ptr<ActiveObject>& object : mGateAndHoles)
        SetObjectActive(object, active);
}

// --- hints ----------------------------------------------------------------------------------

bool TMemoBoard::ShowHint()
{
    // Outside the board game the frame's own hints apply. In the game but not in active play, or
    // under a tutorial, a general hint is shown at a fixed place. In active play the hint leads
    // from a gem to its target, and false is returned when no gem needs one.
    if (!mGame.IsPlayActive() || mbTutorialShowing) {
        if (!mGame.IsInMinigame())
            return LocationFrame::ShowHint();
        ShowMinigameHint(506.0f, 238.0f);
        return true;
    }
    const int gem = mGame.FindGemToHint(GemCentres(), GetBoardCentre());
    if (gem < 0)
        return false;
    ShowHintOnMinigame(GemCentre(gem), GetTargetPoint(gem));
    return true;
}

void TMemoBoard::AddHintRules()
{
    // The steps form a chain: rule 20 waits for 10 and rule 30 for 20. When the game cannot be
    // launched they are left out, and the exit rule, which has no condition, stands alone.
    if (mGame.CanLaunch()) {
        AddClickHint(10, &mBoardSubGame, "Chink", 1, HintConditionPtr());
        AddUseHint(20, &mBoardSubGame, "HiddenCrystal", "HiddenCrystalSlot", 1, MakeRequiredHint(10));
        AddClickHint(30, &mBoardSubGame, "M2", 1, MakeRequiredHint(20));
    }
    AddClickHint(40, &mBoardSubGame, "Exit", 99, HintConditionPtr());
}

// --- progress in the profile ----------------------------------------------------------------

void TMemoBoard::LoadProgress()
{
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    // The saved mark tells a stored board from a new one; without it mGame keeps the state it was
    // constructed with.
    if (!profile || !profile->GetBool(kSavedKey, false))
        return;
    // Starts from the present state and uses each field as its own default, so a missing value
    // leaves that field unchanged.
    MemoBoardProgress progress = mGame.GetProgress();
    progress.inMinigame = profile->GetBool(kInMinigameKey, progress.inMinigame);
    progress.gemCount = profile->GetInt(kGemCountKey, progress.gemCount);
    progress.ended = profile->GetBool(kEndedKey, progress.ended);
    progress.crystalFound = profile->GetBool(kCrystalKey, progress.crystalFound);
    progress.verifyTutorialShown = profile->GetBool(kVerifyTutorialKey, progress.verifyTutorialShown);
    progress.pickupTutorialShown = profile->GetBool(kPickupTutorialKey, progress.pickupTutorialShown);
    mGame.Restore(progress);
}

void TMemoBoard::SaveGame(boost::archive::binary_oarchive& ar)
{
    // The mark has to be set before the frame saves, as it applies to the commands queued at that
    // moment.
    for (const CommandPtr& command : GetCommandManager().GetCommands())
        command->SetPersistent(false);
    LocationFrame::SaveGame(ar);
}

// The board keeps its progress in the player's profile, not in a location save.
void TMemoBoard::RequestSave()
{
    // The values must be in the profile before it is written, or the older ones would be stored.
    SaveProgress();
    WriteCurrentProfile();
}

void TMemoBoard::SaveProgress() const
{
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    if (!profile)
        return;
    // A board game won or skipped is over though its end may still be running: a player who
    // leaves at once comes back to the ended board.
    const MemoBoardProgress progress = mGame.GetProgress();
    // LoadProgress ignores the other values unless this mark is set.
    profile->SetBool(kSavedKey, true);
    profile->SetBool(kInMinigameKey, progress.inMinigame);
    profile->SetInt(kGemCountKey, progress.gemCount);
    profile->SetBool(kEndedKey, progress.ended);
    profile->SetBool(kCrystalKey, progress.crystalFound);
    profile->SetBool(kVerifyTutorialKey, progress.verifyTutorialShown);
    profile->SetBool(kPickupTutorialKey, progress.pickupTutorialShown);
}

// --- tutorials ------------------------------------------------------------------------------

boost::function<void()> TMemoBoard::MakePickupGemsMessage(TMemoBoard& board, boost::function<void()> onClose,
                                                          bool blocking)
{
    // The returned function keeps a plain pointer to the board, so it must not be called after the
    // board is gone.
    TMemoBoard* self = &board;
    return [self, onClose, blocking] {
        self->ShowTutorialMessage("MEMO_TUT_PICKUP_GEMS", onClose, blocking);
        // Moved once it is up: the next message goes back where messages stand.
        float x = 0.0f;
        float y = 0.0f;
        // Keeps the x the message already has and changes just its height.
        GetMessagePosition(x, y);
        OverrideMessagePosition(x, kPickupNoteY);
        self->UpdateMessageRect();
    };
}

void TMemoBoard::ZoomOnAcceptButton()
{
    // With false the click that ends the close-up also presses the button, so the player's first
    // click already runs the check.
    ZoomOnAccept([this] { CloseMessage(); }, false);
}

void TMemoBoard::OnVerifyTutorialDone()
{
    // Second step of the tutorial: the check's note gives way to the one about resetting. The
    // accept button is off while that stands and comes back in OnResetTutorialDone.
    mbTutorialShowing = false;
    CloseMessage();
    ShowTutorialMessageAt("MEMO_TUT_RESET", 506.0f, 65.0f, boost::bind(&TMemoBoard::OnResetTutorialDone, this), true,
                          true);
    SetObjectActive(mAcceptButton, false);
}

void TMemoBoard::OnResetTutorialDone()
{
    // Must come before StartSkipCountdown, which returns at once for a game not yet marked as
    // completed.
    AddCompletedGame(kCompletedGame);
    StartSkipCountdown();
    SetObjectActive(mAcceptButton, true);
}

void TMemoBoard::StartSkipCountdown()
{
    // On a first play the countdown therefore waits for the end of the tutorial.
    if (!IsGameCompleted(kCompletedGame) || !GetHud())
        return;
    // Once the countdown runs out the HUD's end button offers the skip.
    GetHud()->StartCountdown(60.0f, [this] {
        if (TMenuWidget* hud = GameHud(GetHud()))
            hud->RefreshProgress();
    });
}

// --- leaving --------------------------------------------------------------------------------

void TMemoBoard::StopBoardSounds()
{
    // The water and the fire are started to play without end, so they have to be stopped by name
    // when the location is left.
    StopSoundsNamed("SOUND_MEMO_WATER", true);
    StopSoundsNamed("SOUND_MEMO_FIRE", true);
    StopSoundsNamed("SOUND_MEMO_GATE_MOVE", true);
}

void TMemoBoard::DoClose()
{
    BeforeClose();
    StopBoardSounds();
    // An empty call serves as a timer: when the fade time is over its finish callbacks take the
    // screen away and report the end.
    const CommandPtr command = AddDelayedCall(boost::function<void()>(), GetFadeTime());
    IGameApp* app = GetGameApp();
    command->AddFinishCallback([app] {
        if (app != nullptr)
            app->PopScreenDeferred();
    });
    command->AddFinishCallback(boost::bind(&GamesBase::ReportFinished, this, false));
    // Closing in the middle of a run counts as neither solved nor won.
    if (mGame.IsInMinigame()) {
        ReportMinigameSolved(false);
        ReportMinigameFinished(false);
    }
}

void TMemoBoard::OnQuitAsked()
{
    // A held gem is woken before the pointer is dropped, and the cursor is turned back on for the
    // question.
    if (mDraggedGem) {
        mDraggedGem->Wake();
        mDraggedGem.reset();
    }
    if (gApp != nullptr)
        gApp->SetSystemCursorEnabled(true);
}

void TMemoBoard::GoToNextLocation(ActiveObject& /*object*/)
{
    // Further clicks while the location is already departing are ignored, so the hand-over is
    // asked for once.
    if (IsDeparting())
        return;
    StopBoardSounds();
    sHandOver next;
    next.nextClass = "TLocationD";
    HandOver(next);
}

// --- geometry -------------------------------------------------------------------------------

BrioVector2 TMemoBoard::GetBoardCentre() const
{
    // Before CreateBoard has made the body, the board's start position stands in for it.
    return mBoardBody ? mBoardBody->GetPosition() : BrioVector2(kBoardX, kBoardY);
}

BrioVector2 TMemoBoard::GetTargetPoint(int gem) const
{
    // The target is worked out from the board's present position and moves with it.
    return mGame.GetTargetPoint(gem, GetBoardCentre());
}

int TMemoBoard::GetTargetHole(int gem) const
{
    return mGame.GetTargetHole(gem);
}

boost::shared_ptr<ActiveObject> TMemoBoard::HoleOf(const Point& offset) const
{
    // The index is shifted by one past the gate: hole 2 is found in slot 3. An offset that matches
    // no hole gives an empty pointer.
    const int j = MemoBoardGame::FindHole(offset);
    return j >= 0 ? mGateAndHoles[static_cast<std::size_t>(j) + 1] : boost::shared_ptr<ActiveObject>();
}

int TMemoBoard::GemIndexOf(const BouncingBody* body) const
{
    // A body that belongs to no current gem, such as the board's own, gives -1.
    for (int i = mGame.GetGemCount() - 1; i >= 0; --i)
        if (mGemBodies[static_cast<std::size_t>(i)].get() == body)
            return i;
    return -1;
}

BrioVector2 TMemoBoard::GemCentre(int gem) const
{
    // The index is not checked here: it must lie below the gem count and the gem's body must
    // exist. The same goes for GemRect.
    return mGemBodies[static_cast<std::size_t>(gem)]->GetPosition();
}

Rect TMemoBoard::GemRect(int gem) const
{
    return mGemBodies[static_cast<std::size_t>(gem)]->GetRect();
}

std::vector<Rect> TMemoBoard::GemRects() const
{
    std::vector<Rect> rects;
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        rects.push_back(GemRect(i));
    return rects;
}

std::vector<BrioVector2> TMemoBoard::GemCentres() const
{
    // Entry i belongs to gem i, so ShowHint can use the index FindGemToHint returns for this list
    // directly as a gem index.
    std::vector<BrioVector2> centres;
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        centres.push_back(GemCentre(i));
    return centres;
}

// The maker of the application's location factory (declared by game/LocationMakers.cpp).
std::shared_ptr<Widget> MakeLocationC(IGameApp* app)
{
    return std::make_shared<TMemoBoard>(app);
}

} // namespace Brio
