#pragma once
// The frame every puzzle minigame shares: a full game screen with one sub-view, which a
// location creates once, pushes above itself (LaunchMinigame, MinigameLaunch.h) and hears back
// from through the result callback it gave (GamesBase::SetResultCallback). The frame runs the
// screen's life; a minigame adds its rules.
//
// The life of a minigame, and what the frame does at each step:
// - Construction: the sub-view with a new scene of its own; the resource group handle when the
//   setup names a group; the progress int read from the current profile (Progress()).
// - Pushed (the application adds it to the widget manager): the statistics record opens, the
//   fade overlay comes to the front, StartScreen, and the group is queued and loaded in the
//   background.
// - StartScreen (on every push; a reused object builds again): the screen's commands are
//   cleared and the build is queued after the fade time.
// - The build, in this order: the screen cleared (ClearScene); the localized strings and the
//   scene file read; the HUD hung into "_root.Menu" (and the inventory into "_root.Inventory",
//   the items into "_root.Items" when the setup asks); the tuning values read (ReadTuning); the
//   minigame's own build (BuildBoard); the HUD handed over to the minigame layout (HandOverHud:
//   mode 0, then the animated change to mode 2 whose end starts the countdown bar once the
//   tutorial was seen; the exit button; the screen ready); the start sound (PlayStartSound);
//   the help page given to the HUD when it holds none; the tutorial (StartTutorial) when the
//   player has not seen it.
// - Playing: Draw puts the held item on "_root.Picked" while the scene draws. The HUD's hint
//   button reaches RequestHint, its finish/skip button SkipMinigame, its exit button
//   ExitMinigame (left unfinished: IsMinigameLeft), and an emptied countdown bar OnTimeUp.
// - Finish (the puzzle solved, or skipped): the finished flag, the finish sound, and the close
//   2 s later.
// - The close (DoClose; from Finish or from the HUD's exit): ReportToLocation, the screen's
//   BeforeClose, and after the fade time the screen leaves the stack and the statistics hear
//   ReportOutcome.
// - Removed from the widget manager: the statistics record closes, the close callback of the
//   location runs, the commands and looping sounds stop, the progress int is written to the
//   current profile.
//
// What a minigame overrides:
// - GetClassName: its class name, a literal; it keys the profile's record that the tutorial
//   was seen, its statistics record and the trophies that watch it.
// - ReadTuning: its tuning values from the scene's variables, each through ReadTuningValue and
//   CheckTuning (MinigameTuning.h). A value that is missing, not a number or out of range
//   stops the build: the player is told the scene file and the reason, and the minigame leaves
//   as through the HUD's exit (the location hears that it was left).
// - BuildBoard: its own part of the build, once its scene and tuning are there.
// - StartTutorial: its first-time tutorial; the last step calls EndTutorial. The frame's own
//   ends it at once.
// - ReportToLocation: its results to the location at the close (SendResult); IsMinigameLeft
//   tells an exit from a finish, IsFinished a finish, IsSkipped the frame's skip. The frame's
//   sends LEFT when the player left; a minigame that reports its end elsewhere keeps that.
// - IsSolved: the outcome the statistics hear (default: finished and not left).
// - SkipMinigame (default Finish), RequestHint, OnTimeUp (default nothing; the HUD brings the
//   finish/skip button itself), and where a minigame departs from the frame:
//   HandOverHud, PlayStartSound, ReportOutcome, Draw.
//
// A minigame's results reach its location through GamesBase::SendResult, which does nothing
// when the location set no result callback.

#include "framework/resources/ResourceGroup.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/minigames/common/MinigameTuning.h"

#include <memory>
#include <string>
#include <utility>

namespace Brio {

class TMenuWidget;

// The per-class values of a minigame.
struct sPuzzleSetup {
    // Read into the sub-view's scene by the build.
    std::string sceneFile;
    // The localized strings ("properties\localized\..."); none when empty.
    std::string stringsFile;
    // The help page the HUD's question button shows; none when empty.
    std::string helpFile;
    // The resource group loaded while the minigame is up; none when empty.
    std::string groupName;
    // The profile key of the progress int; no progress is kept when empty.
    std::string progressKey;
    int progressDefault = 0;
    // The strings read once at construction instead of at every build.
    bool stringsAtConstruction = false;
    // The scene file read at every build; else at the first only.
    bool sceneEveryBuild = true;
    // The inventory hung into "_root.Inventory" and the items into "_root.Items".
    bool fillInventory = false;
    // The finish/skip button reads Finish.
    bool finishText = false;
    // The HUD's exit button offered.
    bool exitButton = true;
};

class PuzzleMinigame : public TakeUseGamesBase {
public:
    static const char* const kStartSound;
    static const char* const kFinishSound;
    // Seconds from Finish to the close.
    static constexpr float kCloseAfterFinish = 2.0f;
    // The seconds given to the HUD's countdown (it always runs 60 s).
    static constexpr float kCountdownSeconds = 60.0f;

    PuzzleMinigame(IGameApp* app, sPuzzleSetup setup);
    ~PuzzleMinigame() override;

    // --- the screen's life (the frame's; see above) ---
    void OnAddedToManager(WidgetManager* manager) override;
    void OnRemovedFromManager(WidgetManager* manager) override;
    // The progress into the profile, and the profile written: a minigame keeps no game in
    // progress of its own.
    void RequestSave() override;
    void StartScreen() override;
    void DoClose() override;
    void Draw(Graphics& g) override;
    // The frame's skip: the game finished as skipped (IsSkipped).
    void SkipMinigame() override;

    // --- state ---
    const sPuzzleSetup& GetSetup() const { return mSetup; }
    bool IsFinished() const { return mFinished; }
    // Finished through the frame's skip.
    bool IsSkipped() const { return mSkipped; }
    bool IsCloseRequested() const { return mCloseRequested; }
    // Builds run since construction.
    int GetBuildCount() const { return mBuilds; }
    int GetProgress() const { return mProgress; }
    // The player has seen the tutorial (the profile records the class name).
    bool IsTutorialSeen() const;

protected:
    // --- what a minigame gives ---
    // False with the reason (ReadTuningValue's, CheckTuning's wording) when a value is wrong.
    virtual bool ReadTuning(const TuningVariables& /*variable*/, std::string& /*error*/) { return true; }
    virtual void BuildBoard() {}
    virtual void StartTutorial() { EndTutorial(); }
    // The frame's: LEFT when the player left it.
    virtual void ReportToLocation();
    virtual bool IsSolved() const { return mFinished && !IsMinigameLeft(); }
    // The bar emptied.
    virtual void OnTimeUp() {}
    // firstBuild: the object's first build.
    virtual void HandOverHud(bool firstBuild);
    virtual void PlayStartSound(bool firstBuild);
    // The statistics at the end of the close: stage and game solved or failed.
    virtual void ReportOutcome();

    // --- what a minigame calls ---
    // The puzzle is solved or skipped: once, the finished flag, the finish sound and the close
    // 2 s later.
    void Finish();
    // The tutorial's last step: recorded in the profile, and the countdown bar starts.
    void EndTutorial();
    // The HUD's countdown bar starts, OnTimeUp its end.
    void StartCountdown();
    // The build after the delay, the commands under way left running (StartScreen clears them
    // and waits the fade time): a minigame building its board again.
    void QueueBuild(float delay);
    // The game's HUD; null for another HUD (a test's) or none.
    TMenuWidget* GetMenuWidget() const;
    // The progress int written to the profile when the screen leaves.
    int& Progress() { return mProgress; }
    // The setup, for a class's constructor to complete (the progress is read already).
    sPuzzleSetup& ChangeSetup() { return mSetup; }
    sSubGame& GetSubGame() { return mSubGame; }
    // The sub-view's scene.
    const boost::shared_ptr<Scene>& GetMinigameScene() const { return mSubGame.scene; }

private:
    void KeepProgress() const;
    void Build();
    // The build stops: the player hears what is wrong and the minigame leaves as through the
    // HUD's exit.
    void FailBuild(const std::string& reason);
    void GiveHelpPage();
    void EndClose();

    sPuzzleSetup mSetup;
    sSubGame mSubGame;
    ResourceGroupRef mGroup;
    int mProgress = 0;
    int mBuilds = 0;
    bool mFinished = false;
    bool mSkipped = false;
    bool mCloseRequested = false;
};

} // namespace Brio
