/*
 * Runs one game screen from construction to removal: it ticks hints, lists, scene and HUD, owns
 * the screen's timed commands and looping sounds, and writes and reads the game in progress. Time
 * enters through UpdateTime, while delayed work goes through AddCommand, which also records the
 * command as pending so that it can be saved, cancelled or forgotten when it ends. The screen
 * updated last is the current one, and objects read from a save attach themselves to it. Trophy
 * notices, the message panel image and the menu spawner are shared by all screens. On the way out,
 * a failed save keeps the screen open with a message, and removal clears stored callbacks before
 * it closes the overlays.
 */
#include "game/core/GamesBase.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/ProgramState.h"
#include "framework/core/WideText.h"
#include "framework/core/System.h"
#include "framework/core/UserFolder.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/input/ZoomManager.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/particles/ParticleSystemRef.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Scene.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/HintEffects.h"
#include "game/core/LocationSave.h"
#include "game/core/ProfileOperations.h"
#include "platform/Files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <sstream>
#include <utility>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/weak_ptr.hpp>

namespace Brio {

namespace {

using nsFunctionInfo::FunctionInfoTable;

// The eight scene operations in their fixed order, then the forms the screen's own timed
// commands bind: the delayed scene operations and the removal of a finished command.
const FunctionInfoTable gGamesBaseFunctions("GamesBase", {
    {"mEnableImageA", &GamesBase::mEnableImageA},
    {"mEnableImageB", &GamesBase::mEnableImageB},
    {"mStartFaderA", &GamesBase::mStartFaderA},
    {"mStartFaderB", &GamesBase::mStartFaderB},
    {"mPauseParticleA", &GamesBase::mPauseParticleA},
    {"mPauseParticleB", &GamesBase::mPauseParticleB},
    {"mFireParticle", &GamesBase::mFireParticle},
    {"mFinishFader", &GamesBase::mFinishFader},
    {"ForgetCommand", &GamesBase::ForgetCommand},
    {"RunEnableImage", &GamesBase::RunEnableImage},
    {"RunEnableImageInScene", &GamesBase::RunEnableImageInScene},
    {"RunPauseParticle", &GamesBase::RunPauseParticle},
    {"RunPauseParticleInScene", &GamesBase::RunPauseParticleInScene},
    {"RunStartFader", &GamesBase::RunStartFader},
    {"RunStartFaderInScene", &GamesBase::RunStartFaderInScene},
});

// Passed to SetFadeOutRate when StopSound is asked to fade; without a fade the instance is
// released at once instead.
constexpr float kSoundFadeStep = 0.01f;
// The message of a save on the way out that failed: the text's "%s" is the cause.
const char* const kSaveFailedText = "COMMON_SAVE_FAILED";
constexpr float kSaveFailedFade = 0.2f;

// Not owned. The destructor and OnRemovedFromManager set it back to null when it still points at
// the leaving screen, so it does not outlive that screen.
GamesBase* gCurrent = nullptr;
// Incremented before use, so the first screen after a reset gets id 1, the second 2.
int gGameCounter = 0;
// Read once in each screen's constructor. A screen built while this is empty has no HUD, which is
// why every use of mHud tests it first.
std::shared_ptr<TMenuSpawner> gMenuSpawner;
// A borrowed pointer: ReleaseStatics only forgets it and does not delete the image.
Image* gMessagePanelImage = nullptr;

// A new program numbers its screens from 1 and has no trophy notice waiting.
const ProgramStateReset gScreensReset([] {
    gGameCounter = 0;
    GamesBase::TrophyNotices().clear();
});

// The one place that writes gCurrent, so that the scene owner changes together with it. Assigning
// gCurrent directly would leave the two pointing at different screens.
void SetCurrent(GamesBase* game)
{
    gCurrent = game;
    SetCurrentSceneOwner(game);
}

// A particle reference read from a save comes back running in the current screen.
bool RespawnInCurrentScreen(const std::string& id, bool managed, std::shared_ptr<noxParticleSystem>& system)
{
    // The load therefore has to make its screen current before it reads the first particle
    // reference, as LoadLocationState does. With no current screen the reference is not brought
    // back and the result is false.
    GamesBase* game = GamesBase::GetCurrent();
    if (game == nullptr)
        return false;
    // A managed system is spawned through the screen; an unmanaged one is just created and handed
    // to the caller.
    system = managed ? game->SpawnParticles(id, 0.0f, 0.0f, true) : CreateParticleSystem(id, 0.0f, 0.0f);
    return true;
}

void Report(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
}

} // namespace

// Adds to the back of the queue. CountDownTrophyNotice works on the front entry alone, so several
// trophies earned together are announced one after another, in the order they were pushed. The
// profile remembers just the latest value.
void PushTrophyNotice(const std::wstring& title, int value)
{
    GamesBase::TrophyNotices().push_back(boost::shared_ptr<sNewTrophyInfo>(new sNewTrophyInfo(title, 1.0f)));
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        profile->miLastEarnedTrophy = value;
}

void SetMenuSpawner(std::shared_ptr<TMenuSpawner> spawner)
{
    gMenuSpawner = std::move(spawner);
}

// --- life cycle ---------------------------------------------------------------------------

GamesBase::GamesBase(IGameApp* app)
    : TGameBaseWidget(app),
      mTooltipHint(std::make_shared<Hint>()),
      mMessageHint(std::make_shared<Hint>()),
      mHighlighting(std::make_shared<Highlighting>()),
      mHoleHint(std::make_shared<HoleHint>()),
      mTutorialHint(std::make_shared<Hint>())
{
    // Particle systems read from a save come back in the screen that reads it.
    static const bool respawnInstalled = (SetParticleRefSpawner(&RespawnInCurrentScreen), true);
    (void)respawnInstalled;
    // A null app is allowed. The point counts then keep their initial values, and the screen has
    // no screens manager and no pointing hints, so later code tests mScreens, mHintBox1 and
    // mHintBox2 before use.
    if (app != nullptr) {
        mObservablePoints = app->GetIntProperty("OBSERVABLE_REVEALED");
        mTracePoints = app->GetIntProperty("CHILD_TRACE_REVEALED");
    }
    mGameId = ++gGameCounter;
    if (app != nullptr) {
        mScreens = app->CreateScreensManager(*this);
        if (!app->IsSpecialStartMode()) {
            mHintBox1 = std::make_shared<PointingHint>();
            mHintBox2 = std::make_shared<PointingHint>();
        }
    }
    mMessageHint->SetTimed(true);
    // With a panel image set, the hint draws no frame of its own. The choice is made here, at
    // construction, so the image has to be set before the screen is built.
    mMessageHint->SetBackgroundStyle(gMessagePanelImage != nullptr ? Hint::kNoBackground : Hint::kFrameBackground);
    mTutorialHint->SetTimed(true);
    mTutorialHint->SetBackgroundStyle(Hint::kFrameBackground);
    mTutorialHint->SetWrapWidth(300.0f);
    if (gMenuSpawner)
        mHud = gMenuSpawner->Create(*this);
}

namespace {

// The manager that a press watcher is set on: the running application's, which outlives every
// screen it shows.
WidgetManager* AppWidgetManager()
{
    // Null when there is no running application, for example when a screen is destroyed after it.
    // Callers test the result.
    return gApp ? gApp->GetWidgetManager().get() : nullptr;
}

} // namespace

// The order matters: sounds go first because cancelling their stop commands still needs the
// command list, and the press watcher goes while this object is whole because its callback holds a
// bare pointer to the screen.
GamesBase::~GamesBase()
{
    ReleaseAllSounds();
    ReleaseMouseHold();
    if (WidgetManager* manager = AppWidgetManager())
        manager->StopWatchingPress(this);
    mTimers.clear();
    if (gCurrent == this)
        SetCurrent(nullptr);
    // The result is ignored here, as a screen being destroyed can no longer show a message. Ways
    // out that must tell the player go through SaveBeforeLeaving first.
    if (mSaveProfileOnExit)
        SaveCurrentProfile();
    mScreens.reset();
    mOnClose.clear();
    mOnResult.clear();
}

GamesBase* GamesBase::GetCurrent()
{
    return gCurrent;
}

// Gives the front trophy notice ten more seconds, so it does not appear while the screen is coming
// on. A notice that was shown elsewhere but not yet popped stands at 0; it becomes 10 and so is
// counted down and shown again here.
void GamesBase::OnAddedToManager(WidgetManager* manager)
{
    TGameBaseWidget::OnAddedToManager(manager);
    if (const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector())
        stats->AttachGame(this);
    if (!TrophyNotices().empty())
        TrophyNotices().front()->delay += 10.0f;
    mClosing = false;
}

void GamesBase::OnRemovedFromManager(WidgetManager* manager)
{
    TGameBaseWidget::OnRemovedFromManager(manager);
    if (const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector())
        stats->DetachGame(this);
    // Uses the manager passed in and then clears the flag, so the ReleaseMouseHold inside
    // ResetOverlays finds nothing left to do.
    if (manager != nullptr && mHoldsMouse)
        manager->mExclusiveMouse = false;
    mHoldsMouse = false;
    if (!mOnClose.empty()) {
        // Calls a copy, because the callback may replace or clear mOnClose while it is running.
        const boost::function<void()> onClose = mOnClose;
        onClose();
    }
    if (mHud)
        mHud->OnScreenRemoved();
    ResetOverlays();
    // Lets the looping sounds fade as the screen goes. The destructor and ClearScene cut them off
    // instead.
    StopAllSounds(true);
    if (gCurrent == this)
        SetCurrent(nullptr);
}

void GamesBase::Update()
{
    // Repeated on each update, so that after a change of screens the one being updated becomes
    // current again without any explicit hand-over.
    SetCurrent(this);
    TGameBaseWidget::Update();
}

// Advances everything on the screen by dt seconds. Hints and the scene always move, but play time,
// statistics and the named timers advance only while there is a profile and the HUD is not busy; a
// screen without a HUD counts as not busy.
void GamesBase::UpdateTime(float dt)
{
    if (mHintBox1)
        mHintBox1->Update(dt);
    if (mHintBox2)
        mHintBox2->Update(dt);
    if (mScreens)
        mScreens->Update(dt);
    TGameBaseWidget::UpdateTime(dt);
    mHighlighting->Update(dt);
    CountDownTrophyNotice(dt);
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    if (profile && (!mHud || !mHud->IsBusy())) {
        profile->AddActiveTime(dt);
        if (const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector())
            stats->AddTime(dt);
        for (sSimpleTimer& timer : mTimers)
            timer.time += dt;
    }
    // LiveLists returns strong pointers in a vector of its own, so a list that unregisters or
    // drops itself during its update does not disturb the loop.
    for (const boost::shared_ptr<HiddenObjectsList>& list : LiveLists())
        list->Update(dt);
    RestoreSceneButtons();
    if (mScene != nullptr)
        mScene->Update(dt);
    if (mHud)
        mHud->Tick(dt);
    mTooltipHint->Update(dt);
    mMessageHint->Update(dt);
    mTutorialHint->Update(dt);
}

// Counts down the front notice and shows it when its delay runs out and nothing else is in the
// way. A delay of 0 or less at the start means it has already been shown and waits for
// PopTrophyNotice.
void GamesBase::CountDownTrophyNotice(float dt)
{
    std::vector<boost::shared_ptr<sNewTrophyInfo>>& notices = TrophyNotices();
    if (notices.empty() || !mHud || mHud->IsTrophyShown() || notices.front()->delay <= 0.0f)
        return;
    sNewTrophyInfo& notice = *notices.front();
    notice.delay -= dt;
    if (notice.delay > 0.0f)
        return;
    const bool majorHintShown = mMajorHintScreen && mMajorHintScreen->IsActive();
    if (mHud->IsMenuShown() || mHud->IsHelpShown() || mHud->IsBusy() || mMessageHint->IsVisible()
        || mTutorialHint->IsVisible() || mOverlayShown || majorHintShown) {
        // Tries again in about a second. With 0.01 left and a dt of 0.03 the delay becomes -0.02;
        // with a menu open it goes to 0.98 and the countdown resumes.
        notice.delay += 1.0f;
    } else if (IsOverlayFading()) {
        notice.delay += 5.0f;
    } else {
        mHud->ShowTrophyAward(notice.name);
        // Exactly 0 marks the notice as shown: the test at the top skips it from now on, and
        // PopTrophyNotice accepts it.
        notice.delay = 0.0f;
        SetNoticeShown(true);
    }
}

void GamesBase::KeyDown(int key)
{
    if (mHud)
        mHud->KeyDown(key);
    TGameBaseWidget::KeyDown(key);
}

void GamesBase::OnCovered(Widget* /*coveringWidget*/)
{
    // Being covered is a point to save at, but a scene still being built or already cleared is
    // skipped.
    RequestSaveIfReady();
}

// Pauses the game only when the question really came up. On false nothing has changed, and the
// caller has to deal with the quit itself.
bool GamesBase::ShowQuitQuestion(boost::function<void()> onYes)
{
    if (!mHud || !mHud->ShowQuitQuestion(std::move(onYes)))
        return false;
    SetPaused(true);
    return true;
}

void GamesBase::MouseUp(int x, int y)
{
    // Hiding the message does not use up the click: the lists and the base widget still receive it
    // below.
    if (mMessageHint->IsVisible() && mMessageClickClose && InMessageRect(x, y))
        HideMessage();
    for (const boost::shared_ptr<HiddenObjectsList>& list : LiveLists())
        list->OnScreenClick();
    TGameBaseWidget::MouseUp(x, y);
}

// The rectangle is x, y, width, height, with the right and bottom edges left out. With x 100 and
// width 50, positions 100 to 149 are inside and 150 is not.
bool GamesBase::InMessageRect(int x, int y) const
{
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    return mMessageRect[0] <= px && px < mMessageRect[0] + mMessageRect[2] && mMessageRect[1] <= py
           && py < mMessageRect[1] + mMessageRect[3];
}

// Takes the scene down so that another can be built or loaded. mSceneReady drops first, which
// makes RequestSaveIfReady do nothing until OnSceneReady; otherwise a half-cleared scene could be
// saved.
void GamesBase::ClearScene()
{
    mSceneReady = false;
    TGameBaseWidget::ClearScene();
    GetCommandManager().Clear();
    // The cleared commands never finish: they are no longer pending.
    mPendingCommands.clear();
    mHiddenObjectLists.clear();
    // The HUD is built again on every clear after the first (the screen's build makes it the
    // first time); a load's clear leaves it as it is.
    if (mHud && mHudNotifyOnClear && mSceneClears > 0)
        mHud->Build();
    ++mSceneClears;
    ReleaseMouseHold();
    // The flag holds for one clear only. Whoever wants the HUD left alone must set it to false
    // before each such clear.
    mHudNotifyOnClear = true;
    ReleaseAllSounds();
    if (IsStarting()) {
        if (const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector())
            stats->GameRestarted();
    }
    SetScene(boost::shared_ptr<Scene>());
}

// Saves before anything else changes. If the save fails, the message is up and the method returns
// with the screen still open and mLeaveToMenu untouched.
void GamesBase::ExitToMenu()
{
    if (!SaveBeforeLeaving())
        return;
    mLeaveToMenu = true;
    mClosing = false;
    TGameBaseWidget::ExitToMenu();
}

// Not a plain getter: each call tells the HUD to begin closing and pushes the front trophy notice
// back by another second. The HUD gets 0.1 more than the fade, so a fade of 0.5 gives it 0.6.
float GamesBase::GetFadeTime()
{
    const float time = TGameBaseWidget::GetFadeTime();
    if (mHud)
        mHud->BeginClose(time + 0.1f);
    if (!TrophyNotices().empty())
        TrophyNotices().front()->delay += 1.0f;
    return time;
}

std::shared_ptr<IHint> GamesBase::GetTooltipHint()
{
    return mTooltipHint;
}

// Leaves to the screen below: with mLeaveToMenu false, CloseScreen removes this screen alone.
// Nothing is saved here.
void GamesBase::Close()
{
    mLeaveToMenu = false;
    mClosing = true;
    DoClose();
}

void GamesBase::SendResult(sMinigameResult::eKind kind, int value) const
{
    if (mOnResult.empty())
        return;
    sMinigameResult result;
    result.kind = kind;
    result.value = value;
    // A copy: the opener may drop the minigame it hears from.
    const boost::function<void(const sMinigameResult&)> onResult = mOnResult;
    onResult(result);
}

// Sets the flag before Close, so code that runs during the closing can already tell that the
// minigame was left.
void GamesBase::ExitMinigame()
{
    mMinigameLeft = true;
    Close();
}

// Removes the spot highlight and all that came with it. It can be called with nothing shown, since
// each part is tested or just switched off again, and HideMessage ends with it.
void GamesBase::HideOverlays()
{
    if (mHud && mOverlayShown)
        mHud->DisableButtons(false);
    // CancelCommand handles commands listed as pending. One that is no longer listed there is
    // taken out of the command manager directly.
    if (mSpotCommand) {
        // Cancelled, so that it does not stay pending: a removed command never finishes.
        if (!CancelCommand(mSpotCommand))
            GetCommandManager().RemoveCommand(mSpotCommand);
        mSpotCommand.reset();
    }
    mHighlighting->FadeOut();
    if (mSpotBlockButton)
        mSpotBlockButton->SetHitWhenHidden(false);
    if (mHud)
        mHud->ShowHoleHighlight(0.0f, 0.0f, false);
    mOverlayShown = false;
}

void GamesBase::RequestSaveIfReady()
{
    if (mSceneReady)
        RequestSave();
}

// Ends the build of a scene. The overlays are built before mSceneReady is set, so a save asked for
// during that step is skipped.
void GamesBase::OnSceneReady(bool resetHudMode)
{
    if (resetHudMode && mHud)
        mHud->SetPanelMode(0);
    BuildOverlays(true);
    mSceneReady = true;
    // A scene under the black overlay a screen comes on with would never be seen.
    RevealBuiltScene();
}

// Carries out the choice made earlier: ExitToMenu sets mLeaveToMenu and Close clears it. The
// single screen is removed deferred, so it is not taken away under the code now running in it.
void GamesBase::CloseScreen()
{
    IGameApp* app = GetGameApp();
    if (app == nullptr)
        return;
    if (mLeaveToMenu)
        app->PopToBottomScreen();
    else
        app->RemoveScreenDeferred(*this);
}

// --- timed commands -----------------------------------------------------------------------

GamesBase::CommandPtr GamesBase::AddCommand(boost::function<void()> callback, float time, float delay)
{
    CommandPtr command = GetCommandManager().AddCommand(std::move(callback), time, delay);
    mPendingCommands.push_back(command);
    // The callback holds the command weakly. A strong pointer would make the command own itself
    // through its own callback, and it would never be freed.
    command->AddFinishCallback(
        boost::bind(&GamesBase::ForgetCommand, this, boost::weak_ptr<TCommand>(command)));
    return command;
}

// Same bookkeeping as AddCommand, for a callback that receives a float. Commands added to the
// manager directly would be missing from mPendingCommands, and so from the save and from
// CancelCommand.
GamesBase::CommandPtr GamesBase::AddUpdateCommand(boost::function<void(float)> callback, float time, float delay)
{
    CommandPtr command = GetCommandManager().AddUpdateCommand(std::move(callback), time, delay);
    mPendingCommands.push_back(command);
    command->AddFinishCallback(
        boost::bind(&GamesBase::ForgetCommand, this, boost::weak_ptr<TCommand>(command)));
    return command;
}

// Returns false for a null command and for one no longer pending, because it has finished or was
// cancelled before; a repeated cancel therefore does nothing. The pending entry is removed by hand
// here, as the finish callback will not do it.
bool GamesBase::CancelCommand(const CommandPtr& command)
{
    if (!command || !RemovePending(command.get()))
        return false;
    // Removal takes effect at the end of the next tick: until then it must not run.
    command->SetAlive(false);
    GetCommandManager().RemoveCommand(command);
    return true;
}

void GamesBase::ForgetCommand(boost::weak_ptr<TCommand> command)
{
    // A command that has already been freed cannot be locked, and then there is nothing to look
    // up.
    if (const CommandPtr live = command.lock())
        RemovePending(live.get());
}

// Compares by address and erases a single entry, which suffices because each command is listed
// once when it is added.
bool GamesBase::RemovePending(const TCommand* command)
{
    const auto found = std::find_if(mPendingCommands.begin(), mPendingCommands.end(),
                                    [command](const CommandPtr& pending) { return pending.get() == command; });
    if (found == mPendingCommands.end())
        return false;
    mPendingCommands.erase(found);
    return true;
}

// This and the next seven members hand their work to SceneControlHelper. They exist so that
// gGamesBaseFunctions can name them as members of GamesBase.
bool GamesBase::mEnableImageA(std::string path, bool enable)
{
    return SceneControlHelper::mEnableImageA(std::move(path), enable);
}

bool GamesBase::mEnableImageB(std::string path, boost::weak_ptr<Scene> scene, bool enable)
{
    return SceneControlHelper::mEnableImageB(std::move(path), std::move(scene), enable);
}

boost::shared_ptr<TFaderInf> GamesBase::mStartFaderA(std::string path, float time, bool loop)
{
    return SceneControlHelper::mStartFaderA(std::move(path), time, loop);
}

boost::shared_ptr<TFaderInf> GamesBase::mStartFaderB(std::string path, boost::weak_ptr<Scene> scene, float time,
                                                     bool loop)
{
    return SceneControlHelper::mStartFaderB(std::move(path), std::move(scene), time, loop);
}

bool GamesBase::mPauseParticleA(std::string path, bool pause)
{
    return SceneControlHelper::mPauseParticleA(std::move(path), pause);
}

bool GamesBase::mPauseParticleB(std::string path, boost::weak_ptr<Scene> scene, bool pause)
{
    return SceneControlHelper::mPauseParticleB(std::move(path), std::move(scene), pause);
}

bool GamesBase::mFireParticle(std::string path)
{
    return SceneControlHelper::mFireParticle(std::move(path));
}

void GamesBase::mFinishFader(std::string path, bool fadeIn, bool atOnce)
{
    SceneControlHelper::mFinishFader(std::move(path), fadeIn, atOnce);
}

// The Run forms drop the result and so give the delayed commands plain void functions to bind.
// Like the operations above they are listed in gGamesBaseFunctions, so a command binding something
// else, such as a lambda, would have no entry there.
void GamesBase::RunEnableImage(std::string path, bool enable)
{
    mEnableImageA(std::move(path), enable);
}

void GamesBase::RunEnableImageInScene(std::string path, boost::weak_ptr<Scene> scene, bool enable)
{
    mEnableImageB(std::move(path), std::move(scene), enable);
}

void GamesBase::RunPauseParticle(std::string path, bool pause)
{
    mPauseParticleA(std::move(path), pause);
}

void GamesBase::RunPauseParticleInScene(std::string path, boost::weak_ptr<Scene> scene, bool pause)
{
    mPauseParticleB(std::move(path), std::move(scene), pause);
}

void GamesBase::RunStartFader(std::string path, float time, bool loop)
{
    mStartFaderA(std::move(path), time, loop);
}

void GamesBase::RunStartFaderInScene(std::string path, boost::weak_ptr<Scene> scene, float time, bool loop)
{
    mStartFaderB(std::move(path), std::move(scene), time, loop);
}

// The Later methods queue a command with time 0 and the given delay. The path is bound as a copy,
// so the caller's string may be gone when the command runs.
void GamesBase::EnableImageLater(const std::string& path, float delay, bool enable)
{
    AddCommand(boost::bind(&GamesBase::RunEnableImage, this, path, enable), 0.0f, delay);
}

// The scene is bound weakly, so a waiting command does not keep a scene alive that has been
// dropped meanwhile.
void GamesBase::EnableImageInSceneLater(const std::string& path, const boost::weak_ptr<Scene>& scene, float delay,
                                        bool enable)
{
    AddCommand(boost::bind(&GamesBase::RunEnableImageInScene, this, path, scene, enable), 0.0f, delay);
}

void GamesBase::PauseParticleLater(const std::string& path, float delay, bool pause)
{
    AddCommand(boost::bind(&GamesBase::RunPauseParticle, this, path, pause), 0.0f, delay);
}

void GamesBase::PauseParticleInSceneLater(const std::string& path, const boost::weak_ptr<Scene>& scene, float delay,
                                          bool pause)
{
    AddCommand(boost::bind(&GamesBase::RunPauseParticleInScene, this, path, scene, pause), 0.0f, delay);
}

// Two different times: delay is how long the command waits, time is handed to the fader. With
// delay 2 and time 0.5 the command is added with time 0 and delay 2, and the fader then starts
// with 0.5.
void GamesBase::StartFaderLater(const std::string& path, float delay, float time, bool loop)
{
    AddCommand(boost::bind(&GamesBase::RunStartFader, this, path, time, loop), 0.0f, delay);
}

void GamesBase::StartFaderInSceneLater(const std::string& path, const boost::weak_ptr<Scene>& scene, float delay,
                                       float time, bool loop)
{
    AddCommand(boost::bind(&GamesBase::RunStartFaderInScene, this, path, scene, time, loop), 0.0f, delay);
}

// --- sounds -------------------------------------------------------------------------------

bool GamesBase::PlaySound(int soundId, int pan, double volume, bool looping, float stopAfter, bool fade)
{
    IGameApp* app = GetGameApp();
    const std::shared_ptr<SoundInstance> instance =
        app ? app->PlaySample(soundId, pan, static_cast<float>(volume), looping) : nullptr;
    if (!instance)
        return false;
    // Only looping sounds are tracked and can be stopped through this screen. A sound played once
    // is left to end by itself, and its stopAfter and fade are ignored.
    if (looping) {
        mSounds.push_back({instance, soundId, {}});
        // A negative stopAfter means no timed stop; the sound then loops until it is stopped by
        // name, by instance or with the scene.
        if (stopAfter >= 0.0f) {
            const CommandPtr stop = AddCommand(boost::bind(&GamesBase::StopSound, this, instance, fade), 0.0f, stopAfter);
            // A playing sound is not saved, nor is its stop.
            if (stop)
                stop->SetPersistent(false);
            // The entry pushed above is still the last one. The command is held weakly, as it
            // belongs to the command manager and the pending list.
            mSounds.back().stopCommand = stop;
        }
    }
    return true;
}

void GamesBase::PlaySoundLater(float delay, int soundId, int pan, double volume, bool looping, float stopAfter,
                               bool fade)
{
    // Sounds are not saved: neither is one still to come (a location starts its own again when built).
    const CommandPtr play =
        AddCommand(boost::bind(&GamesBase::PlaySound, this, soundId, pan, volume, looping, stopAfter, fade), 0.0f,
                   delay);
    if (play)
        play->SetPersistent(false);
}

bool GamesBase::PlaySoundNamed(const std::string& id, int pan, double volume, bool looping, float stopAfter,
                               bool fade)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    const int soundId = resources ? resources->GetSoundId(id) : -1;
    if (soundId < 0)
        return false;
    return PlaySound(soundId, pan, volume, looping, stopAfter, fade);
}

// The name is looked up now, not when the sound is due, so an unknown name queues nothing.
void GamesBase::PlaySoundNamedLater(float delay, const std::string& id, int pan, double volume, bool looping,
                                    float stopAfter, bool fade)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    const int soundId = resources ? resources->GetSoundId(id) : -1;
    if (soundId >= 0)
        PlaySoundLater(delay, soundId, pan, volume, looping, stopAfter, fade);
}

// Finds the entry by instance, not by sound id, so two loops of the same sound are stopped
// separately. An instance no longer listed is ignored, which makes a late or second stop do
// nothing.
void GamesBase::StopSound(const std::shared_ptr<SoundInstance>& instance, bool fade)
{
    const auto found = std::find_if(mSounds.begin(), mSounds.end(),
                                    [&instance](const sPlayedSound& sound) { return sound.instance == instance; });
    if (found == mSounds.end())
        return;
    // The entry goes first: the instance's own calls may reach this screen again.
    const std::shared_ptr<SoundInstance> kept = found->instance;
    // Copied before the erase, like the instance: afterwards neither the iterator nor the instance
    // argument may be read, since StopAllSounds passes a reference into mSounds itself.
    const boost::weak_ptr<TCommand> stop = found->stopCommand;
    mSounds.erase(found);
    CancelSoundStop(stop);
    if (fade) {
        kept->SetFadeOutRate(kSoundFadeStep);
    } else if (IGameApp* app = GetGameApp()) {
        app->ReleaseSoundInstance(kept);
    }
}

void GamesBase::CancelSoundStop(const boost::weak_ptr<TCommand>& stop)
{
    // Still waiting: not the stop command running now.
    const CommandPtr command = stop.lock();
    if (command && command->GetDelay() > 0.0f)
        CancelCommand(command);
}

// Collects the matching instances first, because StopSound erases from mSounds and would
// invalidate a loop running over it.
void GamesBase::StopSoundsNamed(const std::string& id, bool fade)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    const int soundId = resources ? resources->GetSoundId(id) : -1;
    std::vector<std::shared_ptr<SoundInstance>> matching;
    for (const sPlayedSound& sound : mSounds) {
        if (sound.soundId == soundId)
            matching.push_back(sound.instance);
    }
    for (const std::shared_ptr<SoundInstance>& instance : matching)
        StopSound(instance, fade);
}

void GamesBase::StopAllSounds(bool fade)
{
    // Ends because StopSound erases an entry on each pass.
    while (!mSounds.empty())
        StopSound(mSounds.back().instance, fade);
}

// Cuts every tracked sound off at once, without a fade. Each entry is copied and erased before its
// instance is released, so a call coming back into this screen finds the list consistent. Without
// an app the entries are still dropped.
void GamesBase::ReleaseAllSounds()
{
    IGameApp* app = GetGameApp();
    while (!mSounds.empty()) {
        const std::shared_ptr<SoundInstance> instance = mSounds.front().instance;
        const boost::weak_ptr<TCommand> stop = mSounds.front().stopCommand;
        mSounds.erase(mSounds.begin());
        CancelSoundStop(stop);
        if (app != nullptr)
            app->ReleaseSoundInstance(instance);
    }
}

// --- simple timers ------------------------------------------------------------------------

void GamesBase::StartTimer(const std::string& name)
{
    // Names are unique: starting a timer that is already running sets it back to 0 instead of
    // adding a second one.
    for (sSimpleTimer& timer : mTimers) {
        if (timer.name == name) {
            timer.time = 0.0f;
            return;
        }
    }
    mTimers.push_back({0.0f, name});
}

// Removes the timer and returns its time. An unknown name gives 0, which looks the same as a timer
// that has just been started.
float GamesBase::StopTimer(const std::string& name)
{
    for (auto timer = mTimers.begin(); timer != mTimers.end(); ++timer) {
        if (timer->name == name) {
            const float time = timer->time;
            mTimers.erase(timer);
            return time;
        }
    }
    return 0.0f;
}

float GamesBase::GetTimer(const std::string& name) const
{
    for (const sSimpleTimer& timer : mTimers) {
        if (timer.name == name)
            return timer.time;
    }
    return 0.0f;
}

// Changes a running timer only. A name that was not started is ignored, not created.
void GamesBase::SetTimer(const std::string& name, float value)
{
    for (sSimpleTimer& timer : mTimers) {
        if (timer.name == name) {
            timer.time = value;
            return;
        }
    }
}

// --- hidden-object lists ------------------------------------------------------------------

void GamesBase::RegisterHiddenObjectsList(const boost::shared_ptr<HiddenObjectsList>& list)
{
    // One pass both drops links whose list is gone and looks for the new one. A list registered
    // twice is kept once, and a null list only causes the cleaning.
    bool present = false;
    for (auto link = mHiddenObjectLists.begin(); link != mHiddenObjectLists.end();) {
        const boost::shared_ptr<HiddenObjectsList> live = link->lock();
        if (!live) {
            link = mHiddenObjectLists.erase(link);
            continue;
        }
        present = present || live == list;
        ++link;
    }
    if (!present && list)
        mHiddenObjectLists.push_back(list);
}

// Takes a raw pointer, so it can be called while the list is being destroyed. Its link then no
// longer locks and is erased with the other dead ones, without matching the address.
void GamesBase::UnregisterHiddenObjectsList(const HiddenObjectsList* list)
{
    bool erased = false;
    for (auto link = mHiddenObjectLists.begin(); link != mHiddenObjectLists.end();) {
        const boost::shared_ptr<HiddenObjectsList> live = link->lock();
        if (!live || (!erased && live.get() == list)) {
            erased = erased || (live && live.get() == list);
            link = mHiddenObjectLists.erase(link);
        } else {
            ++link;
        }
    }
}

// With two live lists of the same name the one registered first is returned; with none, an empty
// pointer.
boost::shared_ptr<HiddenObjectsList> GamesBase::FindHiddenObjectsList(const std::string& name) const
{
    for (const boost::weak_ptr<HiddenObjectsList>& link : mHiddenObjectLists) {
        const boost::shared_ptr<HiddenObjectsList> live = link.lock();
        if (live && live->GetName() == name)
            return live;
    }
    return boost::shared_ptr<HiddenObjectsList>();
}

void GamesBase::DisownHiddenObjectsLists()
{
    for (const boost::shared_ptr<HiddenObjectsList>& list : LiveLists())
        list->Disown();
}

// The strong pointers keep the lists alive for as long as the caller holds the vector. Dead links
// are skipped but stay in mHiddenObjectLists until the next register or unregister.
std::vector<boost::shared_ptr<HiddenObjectsList>> GamesBase::LiveLists()
{
    std::vector<boost::shared_ptr<HiddenObjectsList>> live;
    live.reserve(mHiddenObjectLists.size());
    for (const boost::weak_ptr<HiddenObjectsList>& link : mHiddenObjectLists) {
        if (boost::shared_ptr<HiddenObjectsList> list = link.lock())
            live.push_back(std::move(list));
    }
    return live;
}

std::shared_ptr<IOverlayScreen> GamesBase::AddScreen(const std::string& name, std::shared_ptr<IOverlayScreen> screen)
{
    // Without a screens manager the screen passed in is not stored, and the null result tells the
    // caller so.
    if (!mScreens)
        return nullptr;
    return mScreens->AddScreen(name, std::move(screen));
}

// --- messages and tutorials ---------------------------------------------------------------

void GamesBase::HideMessage()
{
    // While a message is up, these buttons can catch clicks without being visible. That has to be
    // switched off again, or the scene below would stay blocked.
    if (mTraceBlockButton)
        mTraceBlockButton->SetHitWhenHidden(false);
    if (mMessageBlockButton) {
        mMessageBlockButton->SetHitWhenHidden(false);
        mMessageBlockButton->SetOnClick(nullptr);
    }
    if (mMessageHint->IsVisible())
        mMessageHint->Hide(true);
    if (mMessageButton) {
        mMessageButton->SetHitWhenHidden(false);
        mMessageButton->SetOnClick(nullptr);
    }
    // The timed hide is cancelled, or it would later close a message shown after this one.
    if (mMessageHideCommand) {
        CancelCommand(mMessageHideCommand);
        mMessageHideCommand.reset();
    }
    if (!mOnMessageClosed.empty()) {
        // Moved out and cleared before the call, so the callback may set a new one or reach
        // HideMessage again without running twice.
        const boost::function<void()> onClosed = std::move(mOnMessageClosed);
        mOnMessageClosed.clear();
        onClosed();
    }
    HideOverlays();
}

// The hasty form of HideMessage: it shortens the fade to 0.2, hides the first pointing hint, and
// releases the zoom and HUD buttons before the common path runs.
void GamesBase::CloseMessage()
{
    mMessageHint->SetFadeTime(0.2);
    if (mHintBox1) {
        mHintBox1->SetFadeTime(0.2);
        mHintBox1->Hide();
    }
    if (const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager())
        zoom->Unlock();
    if (mHud)
        mHud->DisableButtons(false);
    HideMessage();
}

// Lets the player act on the scene while the tutorial is still up: the blocking button stops
// catching clicks, and the next press hides the tutorial. The watcher captures this screen, so
// HideTutorial and the destructor both remove it.
void GamesBase::LetClicksPastTutorial()
{
    if (!mTutorialBlockButton)
        return;
    mTutorialBlockButton->SetHitWhenHidden(false);
    if (WidgetManager* manager = AppWidgetManager())
        manager->WatchNextPress(this, [this] { HideTutorial(); });
}

void GamesBase::HideTutorial()
{
    // Keeps OnTutorialClosed from being entered again when its own work leads back to
    // HideTutorial. Being static, the guard is shared by all screens.
    static bool inTutorialClosed = false;
    if (mTutorialBlockButton)
        mTutorialBlockButton->SetHitWhenHidden(false);
    if (WidgetManager* manager = AppWidgetManager())
        manager->StopWatchingPress(this);
    // mTutorialKeep leaves the hint on screen, but the rest of the method still runs: the timer is
    // cancelled, the callback called and the HUD buttons given back.
    if (mTutorialHint->IsVisible() && !mTutorialKeep) {
        mTutorialHint->Hide(true);
        if (!inTutorialClosed) {
            inTutorialClosed = true;
            OnTutorialClosed();
            inTutorialClosed = false;
        }
    }
    if (mTutorialHideCommand) {
        CancelCommand(mTutorialHideCommand);
        mTutorialHideCommand.reset();
    }
    if (!mOnTutorialClosed.empty()) {
        const boost::function<void()> onClosed = std::move(mOnTutorialClosed);
        mOnTutorialClosed.clear();
        onClosed();
    }
    if (mHud)
        mHud->DisableButtons(false);
    // A spot asked for while the tutorial was up is highlighted now that the tutorial is done. The
    // flag is cleared at the end, so this happens once per request.
    if (mSpotAfterTutorial) {
        HighlightPoint(mSpotAfterTutorialX, mSpotAfterTutorialY, 2.0f, 170, 250, 0.2f);
        SetSpotBlockActive(true);
        if (mHud) {
            // The HUD draws in GUI coordinates while the spot is stored in game coordinates, so
            // the point is converted for the HUD; HighlightPoint above takes it unconverted.
            // Without a zoom manager the two are treated as the same.
            const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager();
            const BrioVector2 p = zoom ? zoom->GameToGui(mSpotAfterTutorialX, mSpotAfterTutorialY)
                                       : BrioVector2(mSpotAfterTutorialX, mSpotAfterTutorialY);
            mHud->ShowHoleHighlight(p.x, p.y, true);
        }
        mSpotAfterTutorial = false;
    }
}

void GamesBase::CloseOverlays()
{
    // Must come before HideTutorial, which would otherwise leave a kept tutorial visible.
    mTutorialKeep = false;
    HideTutorial();
    if (mHud)
        mHud->DisableButtons(false);
}

// Clears the manager's exclusive flag only if this screen had set it, so a hold taken by another
// widget is left alone.
void GamesBase::ReleaseMouseHold()
{
    if (!mHoldsMouse)
        return;
    mHoldsMouse = false;
    if (WidgetManager* manager = GetManager())
        manager->mExclusiveMouse = false;
}

// Brings all overlays down without telling anyone. The three callbacks are cleared first because
// CloseMessage and CloseOverlays would otherwise run them, in a screen that is being removed. The
// mouse and the zoom are let go as well.
void GamesBase::ResetOverlays()
{
    mOnCloseUpEnd.clear();
    mOnTutorialClosed.clear();
    mOnMessageClosed.clear();
    if (mHintBox2)
        mHintBox2->Hide();
    if (const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager())
        zoom->Unlock();
    ReleaseMouseHold();
    CloseMessage();
    CloseOverlays();
    OnOverlaysReset();
}

// --- points and statistics ----------------------------------------------------------------

void GamesBase::AddPoints(int points)
{
    // The HUD and the profile each keep their own total, so both must be changed together. Either
    // may be missing, and the other is still updated.
    if (mHud)
        mHud->AddPoints(points);
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        profile->miPoints += points;
}

void GamesBase::SetPoints(int points)
{
    if (mHud)
        mHud->SetPoints(points);
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        profile->miPoints = points;
}

void GamesBase::ReportFinished(bool solved)
{
    if (const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector())
        stats->GameFinished(this, solved);
}

void GamesBase::ReportHiddenObjectsTime(int completed, float seconds)
{
    if (const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector())
        stats->HiddenListEnded(completed != 0, seconds);
}

// --- trophy notices -----------------------------------------------------------------------

void GamesBase::PopTrophyNotice()
{
    // Removes the front notice only once it has been shown, that is when its delay is 0 or less.
    // One still waiting stays in the queue, and the next notice begins its countdown after this
    // erase.
    std::vector<boost::shared_ptr<sNewTrophyInfo>>& notices = TrophyNotices();
    if (notices.empty() || notices.front()->delay > 0.0f)
        return;
    notices.erase(notices.begin());
    SetNoticeShown(false);
}

// A static inside the function is built on first use, so it exists for gScreensReset whatever the
// order of static initialization. One queue serves all screens, so a notice earned just before a
// change of screens is not lost.
std::vector<boost::shared_ptr<sNewTrophyInfo>>& GamesBase::TrophyNotices()
{
    static std::vector<boost::shared_ptr<sNewTrophyInfo>> notices;
    return notices;
}

// --- the game in progress -----------------------------------------------------------------

std::string GamesBase::GetLocationSavePath()
{
    // Returns an empty string when there is no profile, no profile path or no user folder, and
    // callers must test for it. Nothing is put between the parts, so the folder has to end with
    // its separator: "saves/" and "p1" give "saves/p1.locsave".
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    const std::string folder = GetUserFolder();
    if (!profile || profile->GetPath().empty() || folder.empty())
        return std::string();
    return folder + profile->GetPath() + ".locsave";
}

// Counts a refusal without a reason as written: only a failure that gives a cause sets
// mSaveFailure and returns false.
bool GamesBase::WriteCurrentProfile()
{
    mSaveFailure.clear();
    std::string why;
    if (SaveCurrentProfile(&why) || why.empty())
        return true;
    // The profile manager has said which file and why on standard error.
    mSaveFailure = why;
    return false;
}

// Writes the profile and then the location, and returns true only if both succeeded. Without a
// profile it returns false but leaves mSaveFailure empty, so callers that judge by that text do
// not report an error.
bool GamesBase::SaveLocationState()
{
    mSaveFailure.clear();
    if (!GetCurrentPlayerProfile())
        return false;
    // The game in progress is written even when the profile is not: each file keeps what it can,
    // and the first failure is the one told.
    const bool profileWritten = WriteCurrentProfile();
    const std::string path = GetLocationSavePath();
    if (path.empty()) {
        if (profileWritten)
            mSaveFailure = "the current profile has no file in the per-user folder";
        Report("The game is not saved: the current profile has no file in the per-user folder");
        return false;
    }
    std::string why;
    if (!LocationSave::WriteFile(*this, path, why)) {
        if (why.empty())
            why = "the file could not be written";
        if (profileWritten)
            mSaveFailure = why;
        Report("The game is not saved to " + path + ": " + why);
        return false;
    }
    return profileWritten;
}

// Saves this screen and the given ones below it, and shows nothing to the player. Success is
// judged by mSaveFailure, so it is cleared on each screen before its request; a text left from an
// earlier attempt would count as a new failure. The pointers must not be null.
bool GamesBase::SaveUnattended(const std::vector<GamesBase*>& below)
{
    mSaveFailure.clear();
    RequestSave();
    // Each screen below writes what it can even when one above failed; the first failure is
    // the one told.
    for (GamesBase* screen : below) {
        screen->mSaveFailure.clear();
        screen->RequestSave();
        if (mSaveFailure.empty())
            mSaveFailure = screen->mSaveFailure;
    }
    return mSaveFailure.empty();
}

bool GamesBase::SaveBeforeLeaving()
{
    return SaveBeforeLeaving({});
}

// On false the caller must stay: the message is already being shown on this screen. On true
// nothing is shown.
bool GamesBase::SaveBeforeLeaving(const std::vector<GamesBase*>& below)
{
    if (SaveUnattended(below))
        return true;
    // The player is told in his own words' table; the cause is the system's ("No space left
    // on device"), the path before it is left to standard error.
    const std::size_t colon = mSaveFailure.rfind(": ");
    // Keeps what follows the last ": ". In "game.locsave: No space left on device" the colon is at
    // 12, so the text from 14 on, "No space left on device", is shown. Without a ": " the whole
    // text is used.
    const std::string cause = colon == std::string::npos ? mSaveFailure : mSaveFailure.substr(colon + 2);
    ShowMessageFilledIn(kSaveFailedText, Utf8ToUtf16(cause), -1, kSaveFailedFade);
    return false;
}

// True only when the file was read completely enough to be reported as Read; a missing profile, an
// empty path or any other status gives false.
bool GamesBase::LoadLocationState()
{
    if (!GetCurrentPlayerProfile())
        return false;
    const std::string path = GetLocationSavePath();
    if (path.empty())
        return false;
    // The screen being loaded is the one that objects read from the file belong to.
    SetCurrent(this);
    return LocationSave::ReadFile(*this, path).status == LocationLoadResult::Read;
}

// Writes the fields in the very order in which LoadStatePart reads them. The binary archive stores
// no field names, so a field added, removed or moved here has to change there too, or everything
// after it is misread.
void GamesBase::SaveStatePart(boost::archive::binary_oarchive& ar) const
{
    SaveBasePart(ar);
    // Copied to a fixed width, so the size in the file does not depend on the members' own type.
    const std::int32_t observablePoints = mObservablePoints;
    const std::int32_t tracePoints = mTracePoints;
    ar << observablePoints << tracePoints << mSceneReady;
    ar << mHiddenObjectLists;
    ar << mLeaveToMenu;
    ar << mPendingCommands;
    ar << mTimers;
    SaveBoostFunction(ar, mOnClose);
    // The queue belongs to all screens but travels with this part, and a load replaces the whole
    // queue with the saved one.
    const std::vector<boost::shared_ptr<sNewTrophyInfo>>& notices = TrophyNotices();
    ar << notices;
}

void GamesBase::LoadStatePart(BoundedIArchive& ar)
{
    // The base part comes first, as it was written first. The two counts are read into locals of
    // the same 32-bit width as in the file and then assigned.
    LoadBasePart(ar);
    std::int32_t observablePoints = 0;
    std::int32_t tracePoints = 0;
    ar >> observablePoints >> tracePoints >> mSceneReady;
    mObservablePoints = observablePoints;
    mTracePoints = tracePoints;
    ar >> mHiddenObjectLists;
    ar >> mLeaveToMenu;
    ar >> mPendingCommands;
    // A command kept out of the save loads as a finished one that never reports its end.
    mPendingCommands.erase(std::remove_if(mPendingCommands.begin(), mPendingCommands.end(),
                                          [](const CommandPtr& command) { return !command || !command->IsPersistent(); }),
                           mPendingCommands.end());
    ar >> mTimers;
    LoadBoostFunction(ar, mOnClose);
    ar >> TrophyNotices();
    SetCurrent(this);
}

// Saves the message only if it can be rebuilt from its text id and times: closed by a click, with
// no callback waiting, with a hide command and no filled-in text. Otherwise the same five fields
// are written empty, so the reader stays in step.
void GamesBase::SaveShownMessage(boost::archive::binary_oarchive& ar) const
{
    const bool plain = IsMessageVisible() && mMessageClickClose && mOnMessageClosed.empty() && mMessageHideCommand
                       && !mMessageHint->IsFilledIn();
    const std::string textId = plain ? mMessageHint->GetTextId() : std::string();
    const double elapsed = plain ? mMessageHint->GetElapsed() : 0.0;
    const double endTime = plain ? mMessageHint->GetEndTime() : 0.0;
    const double fadeTime = plain ? mMessageHint->GetFadeTime() : 0.0;
    const CommandPtr hideCommand = plain ? mMessageHideCommand : CommandPtr();
    ar << textId << elapsed << endTime << fadeTime << hideCommand;
}

// Reads the five fields and keeps them in mSavedMessage; nothing is shown here. The empty form
// also fails the time check, since elapsed 0 is not below end time 0, and so it ends as no
// message.
void GamesBase::LoadShownMessage(BoundedIArchive& ar)
{
    sSavedMessage saved;
    ar >> saved.textId >> saved.elapsed >> saved.endTime >> saved.fadeTime >> saved.hideCommand;
    // No message lasts much over a day (one shown until clicked); a damaged time is no message.
    constexpr double kLongestMessage = 2.0 * 86400.0;
    // The fade must fit twice into the whole time, once at each end. Elapsed 3, end 10 and fade
    // 0.5 pass, as 1 is within 10; a fade of 6 would need 12 and is refused. The finite tests come
    // first because a damaged file may hold any bit pattern.
    const bool inTime = std::isfinite(saved.elapsed) && std::isfinite(saved.endTime) && std::isfinite(saved.fadeTime)
                        && saved.fadeTime >= 0.0 && saved.elapsed >= 0.0 && saved.elapsed < saved.endTime
                        && saved.endTime <= kLongestMessage && 2.0 * saved.fadeTime <= saved.endTime;
    if (!inTime)
        saved = sSavedMessage();
    mSavedMessage = std::move(saved);
}

bool GamesBase::DeleteProfileLocationSave(const std::wstring& profileName)
{
    const std::shared_ptr<ProfileManager> manager = System::GetProfileManager();
    const std::string folder = GetUserFolder();
    ProfileEntry entry;
    bool deleted = false;
    // The entry is looked up before the profile is deleted, because its index is still needed
    // afterwards to form the file name of the saves kept aside.
    if (manager && manager->FindProfile(profileName, entry)) {
        deleted = manager->DeleteProfile(profileName, ".locsave");
        // The refused saves kept beside the save go too: a new profile may get its file name.
        if (!folder.empty())
            LocationSave::RemoveKeptAside(folder + ProfileManager::MakeProfilePath(entry.index) + ".locsave");
    }
    const std::shared_ptr<PlayerProfile> current = GetCurrentPlayerProfile();
    // The current profile is let go by name, whatever the deletion returned, so that nothing goes
    // on saving under it.
    if (current && current->m_Name == profileName)
        SetCurrentPlayerProfile(nullptr);
    return deleted;
}

// --- settings -----------------------------------------------------------------------------

void GamesBase::SetMessagePanelImage(Image* image)
{
    gMessagePanelImage = image;
}

Image* GamesBase::GetMessagePanelImage()
{
    return gMessagePanelImage;
}

// Drops what all screens share, for the end of the program. Neither image is deleted here, and
// screens already built keep their own HUD pointer.
void GamesBase::ReleaseStatics()
{
    gMessagePanelImage = nullptr;
    SetTutorialPortrait(nullptr);
    gMenuSpawner.reset();
    TrophyNotices().clear();
}

} // namespace Brio
