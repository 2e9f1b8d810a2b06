/*
 * Carries a puzzle screen from its push to its close through queued commands. A push clears the
 * queue and schedules Build, which resets the run's flags, prepares the scene and HUD, and calls
 * the minigame's hooks in a fixed order. Finish schedules DoClose, which reports to the location
 * at once and leaves the removal and the statistics to EndClose after the fade. The finished and
 * close flags guard these steps against running twice, and stay set until the next build.
 */
#include "game/minigames/common/PuzzleMinigame.h"

#include "framework/app/BrioAppBase.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"

#include <cstdio>

#include <boost/bind/bind.hpp>

namespace Brio {

const char* const PuzzleMinigame::kStartSound = "SND_COMMON_MG_START";
const char* const PuzzleMinigame::kFinishSound = "SND_COMMON_MG_FINISH";

namespace {

const char* const kPicked = "_root.Picked";

} // namespace

// The body reads mSetup because setup has been moved from. The group, progress and strings fetched
// here follow the setup as passed; a subclass changing it through ChangeSetup comes after them.
PuzzleMinigame::PuzzleMinigame(IGameApp* app, sPuzzleSetup setup) : TakeUseGamesBase(app), mSetup(std::move(setup))
{
    mSubGame.scene = Scene::Create();
    mSubGame.scene->SetOwner(this);
    SetCurrentSubGame(&mSubGame);
    if (!mSetup.groupName.empty() && gApp != nullptr)
        mGroup = gApp->GetResourceGroup(mSetup.groupName);
    mProgress = mSetup.progressDefault;
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        if (!mSetup.progressKey.empty())
            mProgress = profile->GetInt(mSetup.progressKey, mSetup.progressDefault);
    if (mSetup.stringsAtConstruction && !mSetup.stringsFile.empty() && app != nullptr)
        app->LoadProperties(mSetup.stringsFile);
}

PuzzleMinigame::~PuzzleMinigame()
{
    // Members are destroyed before the base class, so the base must let go of mSubGame first.
    SetCurrentSubGame(nullptr);
}

bool PuzzleMinigame::IsTutorialSeen() const
{
    return IsGameCompleted(GetClassName());
}

TMenuWidget* PuzzleMinigame::GetMenuWidget() const
{
    return dynamic_cast<TMenuWidget*>(GetHud().get());
}

// --- on the stack -------------------------------------------------------------------------------

void PuzzleMinigame::OnAddedToManager(WidgetManager* manager)
{
    TakeUseGamesBase::OnAddedToManager(manager);
    BringFaderToFront();
    StartScreen();
    if (mGroup) {
        QueueResourceGroup(mGroup);
        StartBackgroundLoading();
    }
}

void PuzzleMinigame::StartScreen()
{
    // Clearing first means a repeated call leaves one queued build, not two.
    GetCommandManager().Clear();
    QueueBuild(GetFadeTime());
}

void PuzzleMinigame::QueueBuild(float delay)
{
    AddCommand(boost::bind(&PuzzleMinigame::Build, this), 0.0f, delay)->SetPersistent(false);
}

void PuzzleMinigame::OnRemovedFromManager(WidgetManager* manager)
{
    TakeUseGamesBase::OnRemovedFromManager(manager);
    // Queued calls such as the build and the close hold a plain this pointer and belong to the run
    // that is ending; none may carry over into a later push.
    GetCommandManager().Clear();
    StopAllSounds(false);
    KeepProgress();
}

void PuzzleMinigame::RequestSave()
{
    // The progress goes into the profile first, so that the write includes it.
    KeepProgress();
    WriteCurrentProfile();
}

void PuzzleMinigame::KeepProgress() const
{
    if (mSetup.progressKey.empty())
        return;
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        profile->SetInt(mSetup.progressKey, mProgress);
}

// --- the build ----------------------------------------------------------------------------------

void PuzzleMinigame::Build()
{
    const bool firstBuild = mBuilds == 0;
    // Counted before any work, so a build that fails counts too.
    ++mBuilds;
    // A reused object must lose the last run's outcome, or Finish and DoClose would return at
    // once.
    mFinished = false;
    mSkipped = false;
    mCloseRequested = false;
    mMinigameLeft = false;
    ClearScene();

    IGameApp* app = GetGameApp();
    if (!mSetup.stringsAtConstruction && !mSetup.stringsFile.empty() && app != nullptr)
        app->LoadProperties(mSetup.stringsFile);
    // A scene read again starts a new sub-view: the objects of the last build go with their scene.
    const bool readScene = firstBuild || mSetup.sceneEveryBuild;
    if (readScene) {
        mSubGame.Reset();
        mSubGame.scene->SetOwner(this);
    }
    const boost::shared_ptr<Scene> scene = mSubGame.scene;
    if (readScene && !scene->LoadFile(mSetup.sceneFile)) {
        FailBuild("the scene does not read (" + scene->GetLoadMessage() + ")");
        return;
    }
    SetCurrentSubGame(&mSubGame);

    if (mHud) {
        if (!mHud->GetScene())
            mHud->Build();
        scene->ReplaceClipContent("_root.Menu", mHud, "Menu", true);
    }
    if (mSetup.fillInventory) {
        scene->ReplaceClipContent("_root.Inventory", mInventory, "Inventory", true);
        if (mSubGame.container)
            scene->ReplaceClipContent("_root.Items", mSubGame.container, "Items", false);
    }

    std::string error;
    // The reader holds the scene weakly, so a minigame that stores it does not keep an old scene
    // alive. Once the scene is gone it gives empty text, which ReadTuningValue reports as a
    // missing variable.
    const boost::weak_ptr<Scene> link = scene;
    const TuningVariables variable = [link](const std::string& name) {
        const boost::shared_ptr<Scene> live = link.lock();
        return live ? live->GetVarString(name, std::string()) : std::string();
    };
    if (!ReadTuning(variable, error)) {
        FailBuild(error);
        return;
    }

    BuildBoard();
    HandOverHud(firstBuild);
    PlayStartSound(firstBuild);
    GiveHelpPage();
    if (!IsTutorialSeen())
        StartTutorial();
}

void PuzzleMinigame::FailBuild(const std::string& reason)
{
    const std::string text = GetClassName() + std::string(": ") + mSetup.sceneFile + ": " + reason;
    if (gApp != nullptr)
        gApp->ShowMessage(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
    ExitMinigame();
}

void PuzzleMinigame::HandOverHud(bool /*firstBuild*/)
{
    if (mHud) {
        mHud->SetPanelMode(0);
        mHud->ChangePanelMode(2, [this] {
            // Tested when the panel change ends, not when it starts: if the tutorial is still
            // running then, EndTutorial starts the countdown instead.
            if (IsTutorialSeen())
                StartCountdown();
        });
        if (mSetup.finishText)
            mHud->SetEndButtonSkipMode(false);
    }
    if (TMenuWidget* hud = GetMenuWidget())
        hud->EnableMinigameExit(mSetup.exitButton);
    OnSceneReady(false);
}

void PuzzleMinigame::PlayStartSound(bool /*firstBuild*/)
{
    PlaySoundNamed(kStartSound, 0, 1.0, false, -1.0f, false);
}

void PuzzleMinigame::GiveHelpPage()
{
    TMenuWidget* hud = GetMenuWidget();
    // A rebuild that finds a page on the HUD keeps it and does not read the file again.
    if (hud == nullptr || mSetup.helpFile.empty() || hud->GetQuestionScene())
        return;
    const boost::shared_ptr<Scene> page = Scene::Create();
    // A page that fails to load is only logged; unlike a bad scene or tuning value, it does not
    // stop the build.
    if (page->LoadFile(mSetup.helpFile))
        hud->SetQuestionScene(0, page);
    else
        std::fprintf(stderr, "%s: the help page %s does not read (%s)\n", GetClassName(), mSetup.helpFile.c_str(),
                     page->GetLoadMessage().c_str());
}

// --- playing ------------------------------------------------------------------------------------

void PuzzleMinigame::Draw(Graphics& g)
{
    if (const boost::shared_ptr<Scene>& scene = mSubGame.scene) {
        scene->SetClipContent(kPicked, mHeldItem);
        scene->Draw(g);
        DrawParticles(g);
        DrawOverlays(g);
        // Taken off again so that the clip does not hold the item after this draw, when mHeldItem
        // may change.
        scene->SetClipContent(kPicked, boost::shared_ptr<TClipContent>());
    }
    TakeUseGamesBase::Draw(g);
}

void PuzzleMinigame::EndTutorial()
{
    AddCompletedGame(GetClassName());
    StartCountdown();
}

void PuzzleMinigame::StartCountdown()
{
    if (mHud)
        mHud->StartCountdown(kCountdownSeconds, [this] { OnTimeUp(); });
}

// --- the end ------------------------------------------------------------------------------------

void PuzzleMinigame::Finish()
{
    if (mFinished || mCloseRequested)
        return;
    mFinished = true;
    PlaySoundNamed(kFinishSound, 0, 1.0, false, -1.0f, false);
    // With a fade of 0.5 s, a finish at 10 s reaches DoClose at 12 s and EndClose at about 12.5 s.
    AddCommand([this] { DoClose(); }, 0.0f, kCloseAfterFinish)->SetPersistent(false);
}

void PuzzleMinigame::SkipMinigame()
{
    // Finish makes the same test, but without this one a skip pressed after a solve would mark the
    // solved game as skipped.
    if (mFinished || mCloseRequested)
        return;
    mSkipped = true;
    Finish();
}

void PuzzleMinigame::ReportToLocation()
{
    if (IsMinigameLeft())
        SendResult(sMinigameResult::LEFT);
}

void PuzzleMinigame::DoClose()
{
    // The player may leave during the wait after Finish; the close that Finish queued then arrives
    // second and ends here.
    if (mCloseRequested)
        return;
    // Set before the reports, so that a hook which calls DoClose again returns at once.
    mCloseRequested = true;
    ReportToLocation();
    BeforeClose();
    // The call does nothing itself; it measures the fade, and its finish callback does the
    // closing.
    const CommandPtr close = AddDelayedCall([] {}, GetFadeTime());
    close->SetPersistent(false);
    close->AddFinishCallback([this] { EndClose(); });
}

void PuzzleMinigame::EndClose()
{
    // ReportOutcome still uses this object after the screen has closed, so an owner, such as the
    // pointer filled by LaunchMinigame, must still hold it.
    CloseScreen();
    ReportOutcome();
}

void PuzzleMinigame::ReportOutcome()
{
    // Asked once so that both reports agree. By default a skipped game counts as solved, since
    // SkipMinigame sets the finished flag through Finish.
    const bool solved = IsSolved();
    ReportMinigameSolved(solved);
    ReportMinigameFinished(solved);
}

} // namespace Brio
