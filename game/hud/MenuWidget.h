#pragma once
// The in-game HUD of every playable screen: the journal, trophies, hint, help and menu buttons
// over the clips of its own scene "properties\Menu.xml", the in-game menu that pauses the
// screen (continue, options, exit with its yes/no question), the quit question, the full-screen
// blockers, the busy count of its modal parts, the copy of the player's points, the hint
// compass with the recharge all HUDs share, the trophy pop-up, the journal's notices and
// highlights, and its part of the game-in-progress save.
//
// The HUD is not a widget: its buttons are invisible ButtonEx widgets in the screen's widget
// container, each carried by its clip through a TWidgetControler (the clip draws the button's
// images), and they take the mouse through their hit-when-hidden flag. They are drawn and
// clicked in GUI coordinates.

#include "framework/scene/Command.h"
#include "game/core/MenuInterface.h"
#include "game/core/SceneControlHelper.h"

#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

class cQuestionScreen;

namespace Brio {

class ButtonEx;
class Hint;
class IOverlayScreen;
class PathWalker;
class SettingsDialog;
class Widget;

class TMenuWidget : public TMenuIntereface, public SceneControlHelper {
public:
    static constexpr const char* kSceneFile = "properties\\Menu.xml";
    // Seconds of hint recharge after a hint given through the compass.
    static constexpr float kHintRechargeTime = 60.0f;
    // Ticks between two looks at the player's points.
    static constexpr int kPointsCopyTicks = 10;
    // The id the yes answer of the menu's exit question sends to the screen.
    static constexpr int kLeaveButtonId = 10002;
    static constexpr int kEscapeKey = 27;

    // The screen's HUD: the screen takes "FONT_DEFAULT" for its buttons and "IMAGE_BLACK_PIXEL"
    // for its fade overlay. No scene and no widgets until Build.
    explicit TMenuWidget(GamesBase* screen);
    // What a save's record of the HUD makes: no owner, so it draws nothing.
    TMenuWidget();
    ~TMenuWidget() override;

    // --- clip content: the HUD scene, then the tooltip at the mouse ---
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;

    // --- TMenuIntereface; the lower panel and the countdown bar are in MenuPanel.cpp ---
    // Mode 2 (the minigame layout) may be shown; true until a screen says otherwise.
    void SetSearchPanelAllowed(bool allowed) override { mSearchPanelAllowed = allowed; }
    // At once: nothing for a refused mode 2; a running change ends without its completion
    // (and gives back the busy count it raised) and its pending steps are cancelled.
    void SetPanelMode(int mode) override;
    // The animated change over 2 s, busy meanwhile; the mode is reported at once. The callback
    // runs when the change ends, at once for the mode already shown, and at once (the panel
    // falling back to mode 0) for a refused mode 2; a change asked during a change runs it at
    // once and the panel shows the new mode without animation.
    void ChangePanelMode(int mode, boost::function<void()> onChanged) override;
    int GetPanelMode() const override { return mPanelMode; }
    // The bar fills (1 a second) and then drains over 60 s of play that is not busy; the
    // seconds given are not used. In mode 2 only: from another mode the panel changes first.
    // With the finish/skip button up and not yet used, the button stays and nothing starts.
    void StartCountdown(float seconds, boost::function<void()> onTimeUp) override;
    // Fills the bar to full again; false while it fills or outside mode 2.
    bool RefillCountdown() override;
    // The bar image shows 190 + (image width - 300) x fraction pixels of its width.
    void SetProgress(float fraction) override;

    void PushBusy() override;
    int PopBusy() override;
    void BringButtonsToFront() override;
    // The hint sound, and the wheels of group 1 spin.
    void ShowLocationHint() override;
    void AddPoints(int points) override;
    void SetPoints(int points) override;
    // On: 0.1 s later the highlight sound, and the two particle effects of "_root.HoleParticles"
    // start at the point; off: they pause.
    void ShowHoleHighlight(float x, float y, bool on) override;
    // The closed journal glows until the journal is opened from the HUD.
    void NotifyNewNote() override;
    // Two particle effects fly from the point into the journal button along two bows, which
    // opens when they arrive; nothing flies without both particle clips.
    void FlyToJournal(float x, float y) override;
    // The name in the trophy pop-up, which shows: the first time for a player as the trophy
    // tutorial, which zooms onto the trophies button.
    void ShowTrophyAward(const std::wstring& name) override;
    boost::shared_ptr<Scene> GetScene() const override { return mHudScene; }
    float GetTimeLeft() const override;
    bool IsMenuShown() const override { return mMenuShown; }
    bool IsBusy() const override { return mBusy > 0; }
    bool IsTrophyShown() const override { return mTrophyShown; }
    void BeginClose(float seconds) override;
    void DisableButtons(bool disable) override;
    bool AreButtonsDisabled() const override;
    void Build() override;
    void DrawOverlay(Graphics& g) override;
    void Tick(float dt) override;
    // Escape (27) hides the options dialog and the question and opens or closes the menu;
    // other keys, and every key while the screen closes, do nothing.
    void KeyDown(int key) override;
    void SetEndOnEmptyAllowed(bool allowed) override { mEndOnEmptyAllowed = allowed; }
    void SetEndButtonSkipMode(bool skip) override;
    bool ShowQuitQuestion(boost::function<void()> onYes) override;
    // The sparks of an emptied bar go with the screen (their removal was one of its commands).
    void OnScreenRemoved() override;
    // Panel mode (int), panel change running (bool), the shared hint recharge (float), then the
    // running change's completion callback by name when one runs.
    void SaveState(boost::archive::binary_oarchive& ar) const override;
    // The live HUD reads its part: the recharge restarts, the mode is set at once, and an
    // interrupted change's completion runs at the next tick. A mode outside 0..2 or a recharge
    // outside 0..60 s refuses the file.
    void LoadState(BoundedIArchive& ar) override;
    // The help dialog exists and is shown.
    bool IsHelpShown() const override;
    void DrawYesNo(Graphics& g) override;

    void SetYesNoOnly(bool only) override { mYesNoOnly = only; }
    void SetJournalFrozen(bool frozen) override { mJournalFrozen = frozen; }
    void SetMenuAllowed(bool allowed) override { mMenuAllowed = allowed; }

    // --- the help dialog ---
    // Gives the help dialog its page (0 or 1; others are clamped) and makes the scene the help
    // the question button shows; an empty scene takes the page away and leaves the question
    // button asking the screen for its own help. The page's clips are centred on its origin
    // (moved by -512, -384). Nothing without a help dialog.
    void SetQuestionScene(int page, const boost::shared_ptr<Scene>& scene);
    // Reads the scene file into a new scene and gives it as the page; nothing while a help scene
    // is held unless forced. False, nothing changed, when nothing was given (held, no dialog, or
    // the file does not read: reported with the file and the reason).
    bool LoadQuestionScene(const std::string& path, bool force, int page);
    // The help the question button shows; empty when it asks the screen instead.
    const boost::shared_ptr<Scene>& GetQuestionScene() const { return mHelpScene; }
    // Null when the screen has no screens manager.
    const std::shared_ptr<::cQuestionScreen>& GetHelpDialog() const { return mHelpDialog; }

    // --- buttons and switches ---
    std::shared_ptr<ButtonEx> GetNoteButton() const { return mNoteButton; }
    std::shared_ptr<ButtonEx> GetResetButton() const { return mTrophiesButton; }
    std::shared_ptr<ButtonEx> GetHintButton() const { return mHintButton; }
    std::shared_ptr<ButtonEx> GetQuestionButton() const { return mQuestionButton; }
    // The journal, trophies, hint and question buttons stop (true) or start again taking the
    // mouse; the menu button keeps its state.
    void SetMainButtonsEnabled(bool disable);
    // The shared hint recharge back to 0 and the compass ready.
    void RestartHintRecharge();
    // The compass's ready look: it pulses and swings, the caption grows in, the indicator is
    // empty.
    void UpdateHintCompass();
    static float GetHintRechargeTime() { return sHintRecharge; }
    // The shared recharge as a save or a test leaves it, no look changed.
    static void SetHintRechargeTime(float seconds) { sHintRecharge = seconds; }
    // The shared recharge, its last step and the points countdown as a new program has them.
    static void ResetSharedState();

    // --- the minigame's buttons (MenuPanel.cpp) ---
    // The finish/skip button takes the mouse and slides up into view with a bounce.
    void ShowMinigameEndButton();
    // It stops taking the mouse and slides down out of view: at a minigame's end, and when it
    // is clicked or the countdown starts again.
    void HideMinigameEndButton();
    // The bar drawn at its value; the finish/skip button up when it is shown already, or when
    // the bar is empty and an empty bar may end the minigame.
    void RefreshProgress();
    // The exit button of the minigame shown and taking the mouse, or hidden.
    void EnableMinigameExit(bool show);

    // --- what tests and the driver look at ---
    int GetPoints() const { return mPoints; }
    int GetBusyCount() const { return mBusy; }
    bool IsClosing() const { return mClosing; }
    bool IsJournalOpen() const { return mJournalOpen; }
    bool IsJournalAnimating() const { return mJournalAnimating; }
    bool IsJournalBusy() const { return mJournalBusy; }
    bool IsJournalFrozen() const { return mJournalFrozen; }
    bool IsTooltipVisible() const;
    bool IsMenuAllowed() const { return mMenuAllowed; }
    bool IsYesNoOnly() const { return mYesNoOnly; }
    bool IsHintReady() const { return mHintReady; }
    bool IsNewNoteShown() const { return mNewNoteShown; }
    bool IsTrophyTutorialPending() const { return mTrophyTutorialPending; }
    float GetTrophyMinTime() const { return mTrophyMinTime; }
    const std::shared_ptr<ButtonEx>& GetBlockerB() const { return mBlockerB; }
    const boost::shared_ptr<PathWalker>& GetJournalFlight(int index) const { return mFlights[index & 1]; }
    // Null until the menu's settings item opens it after a build.
    const std::shared_ptr<SettingsDialog>& GetOptionsDialog() const { return mOptions; }
    const std::shared_ptr<ButtonEx>& GetMenuButton() const { return mMenuButton; }
    const std::shared_ptr<ButtonEx>& GetContinueButton() const { return mContinueButton; }
    const std::shared_ptr<ButtonEx>& GetExitButton() const { return mExitButton; }
    const std::shared_ptr<ButtonEx>& GetSettingsButton() const { return mSettingsButton; }
    const std::shared_ptr<ButtonEx>& GetYesButton() const { return mYesButton; }
    const std::shared_ptr<ButtonEx>& GetNoButton() const { return mNoButton; }
    const std::shared_ptr<ButtonEx>& GetBlockerA() const { return mBlockerA; }
    const std::shared_ptr<ButtonEx>& GetBlockerC() const { return mBlockerC; }
    const std::shared_ptr<ButtonEx>& GetEndButton() const { return mEndButton; }
    const std::shared_ptr<ButtonEx>& GetExitMinigameButton() const { return mExitMinigameButton; }
    bool IsPanelChanging() const { return mPanelChanging; }
    float GetBarValue() const { return mBarValue; }
    bool IsBarFilling() const { return mBarFilling; }
    bool IsCountdownRunning() const { return mCountdownRunning; }
    bool IsEndButtonShown() const { return mEndButtonShown; }
    bool IsEndButtonUsed() const { return mEndButtonUsed; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<TMenuIntereface>(*this);
    }

private:
    using ButtonPtr = std::shared_ptr<ButtonEx>;

    // --- layout ---
    // A button over the clip of the HUD scene (not attached when the clip is missing).
    ButtonPtr MakeButton(const char* normal, const char* over, const char* pressed, const char* clipPath,
                         boost::function<void()> onClick);
    // Invisible, taking the mouse, hovering shows the tooltip text (none for an empty id) and
    // plays the hover sound.
    void ApplyTooltip(ButtonEx& button, const std::string& textId);
    // A full-screen invisible button without images.
    ButtonPtr MakeBlocker();
    // The options dialog, hidden, in the screen's container.
    void MakeOptions();
    // Every widget of the last build is still in the screen's widget manager.
    bool AreWidgetsInPlace() const;
    // The buttons and blockers, new, in the screen's container.
    void MakeWidgets();
    // The widgets as a build leaves them: hidden, the main buttons taking the mouse, the menu,
    // the question and the options dialog closed, no answer to a question.
    void ResetWidgets();
    // Every widget the last build made leaves the screen's container.
    void DropWidgets();
    void PlayClick();
    // The application plays the sound (the hover sound of every HUD button).
    static void PlayAppSound(const std::string& id);

    // --- the in-game menu ---
    void OnMenuButton();
    void ShowMenu(bool show);
    // The continue, exit and settings items stop taking the mouse and their clips hide; the
    // menu stays open behind blocker A.
    void HideMenuItems();
    void OnContinue();
    void OnSettings();
    void OnExit();
    void ShowYesNo(bool show, boost::function<void()> onYes);
    // The yes answer of the exit question.
    void Leave();
    // The no answer: the question and the menu close.
    void OnNo();
    void HideOptions();
    void OnOptionsClosed();

    // --- the journal and trophies buttons ---
    void OnJournalEnter();
    void OnJournalLeave();
    void OpenJournalAnimation();
    void CloseJournalAnimation();
    void OnJournalOpened();
    void OnJournalClosed();
    void OnJournalClick();
    void OnTrophiesClick();
    // --- the hint compass ---
    // A hint asked of the screen; given, it costs the recharge.
    void OnHintClick();
    // The recharge runs down by the frame's time once per frame, however many HUDs tick.
    void StepHintRecharge(float dt);
    void ShowRechargingLook();
    // Each segment still full (its share of the recharge above what is left) fades out; the
    // others show.
    void UpdateRechargeIndicator();
    // The two wheels of the group turn in opposite directions, slowing down.
    void SpinWheels(int group, float factor);

    // --- the trophy pop-up ---
    void ShowTrophy(bool show);
    void OnTrophyTutorialClosed();
    // Blocker B: a click after the pop-up's minimum time hides it.
    void OnBlockerB();
    // The help dialog of the screen's screens manager ("Question"), told this HUD.
    void BuildHelpDialog();
    // The help dialog with the help scene, else the screen's own help.
    void OnQuestionClick();
    // The screen goes on the application's stack above the owner after the owner's fade time.
    void PushAfterFade(std::shared_ptr<Widget> screen);
    // A command of the screen for the HUD's own animations: not written into saves.
    void AddHudCommand(boost::function<void()> callback, float delay);

    // --- the panel and the countdown (MenuPanel.cpp) ---
    // A HUD command kept in the panel's pending list.
    void AddPanelCommand(boost::function<void()> callback, float delay);
    // Every pending panel command cancelled, front first.
    void CancelPanelCommands();
    // Hides the bar, both panels, the rings and every piece of the change animations.
    void HidePanel();
    // The thirteen clips "<prefix>1" to "<prefix>13" shown, rewound, and played or paused.
    void ShowRings(const char* prefix, bool play);
    // The panel clip of the letter ('E' or 'S'); for mode 0 ('I') the frozen rings with it.
    void ShowPanelOf(char letter);
    // The twelve pieces of the change from one letter to the other, shown frozen, each played
    // 0.08 s after the one before.
    void PlayChangePieces(char from, char to);
    void EndPanelChange();
    // The countdown's part of the tick.
    void StepCountdown(float dt);
    // The bar has emptied: the callback, the statistics, the finish/skip button when an empty
    // bar may end the minigame, the sparks over the bar.
    void OnTimeUp();
    // The finish/skip button's slides still running are stopped where they are.
    void StopEndButtonSlides();
    void OnEndButtonClick();
    void OnExitMinigameClick();

    void DrawTooltip(Graphics& gui);

    static float sHintRecharge;
    // The frame (the game time) and the HUD of the last step of the recharge.
    static float sRechargeFrame;
    static const TMenuWidget* sRechargeTicker;
    static int sPointsCountdown;

    // The help dialog (none until the HUD is built, or without a screens manager) and the
    // buttons.
    std::shared_ptr<::cQuestionScreen> mHelpDialog;
    ButtonPtr mTrophiesButton;
    ButtonPtr mMenuButton;
    ButtonPtr mNoteButton;
    ButtonPtr mBlockerA;
    ButtonPtr mQuestionButton;
    ButtonPtr mExitMinigameButton;
    ButtonPtr mHintButton;
    ButtonPtr mBlockerB;
    ButtonPtr mBlockerC;
    ButtonPtr mEndButton;
    ButtonPtr mContinueButton;
    ButtonPtr mExitButton;
    ButtonPtr mSettingsButton;
    ButtonPtr mYesButton;
    ButtonPtr mNoButton;
    std::shared_ptr<Hint> mTooltip;
    std::shared_ptr<SettingsDialog> mOptions;
    boost::shared_ptr<Scene> mHudScene;
    // The help scene the question button shows.
    boost::shared_ptr<Scene> mHelpScene;
    std::vector<boost::shared_ptr<TCommand>> mPanelCommands;
    boost::function<void()> mOnPanelChanged;
    boost::function<void()> mOnTimeUp;
    // The clip of the sparks over an emptied bar while they show.
    boost::weak_ptr<ClipBase> mTimeUpSparks;
    // The finish/skip button's slides up and down that may still run.
    std::vector<boost::shared_ptr<TCommand>> mEndButtonSlides;
    // Runs at the next tick, then is cleared.
    boost::function<void()> mOneShot;
    float mBarValue = 0.0f;
    float mFillTarget = 0.0f;
    float mCountdownLength = 0.0f;
    float mCountdownElapsed = 0.0f;
    float mCloseTimer = 0.0f;
    float mTrophyMinTime = 0.0f;
    int mPoints = 0;
    int mBusy = 0;
    bool mBarFilling = false;
    bool mCountdownRunning = false;
    bool mClosing = false;
    bool mPanelChanging = false;
    bool mJournalHovered = false;
    bool mJournalOpen = false;
    bool mJournalAnimating = false;
    bool mJournalBusy = false;
    bool mHintReady = true;
    bool mMenuShown = false;
    bool mNewNoteShown = false;
    bool mTrophyShown = false;
    bool mTrophyTutorialPending = true;
    bool mMenuAllowed = true;
    bool mTooltipShown = false;
    bool mJournalFrozen = false;
    bool mEndOnEmptyAllowed = true;
    bool mEndButtonShown = false;
    bool mEndButtonUsed = false;
    bool mSearchPanelAllowed = true;
    bool mYesNoOnly = false;
    int mPanelMode = 0;
    // The two walks of the flight into the journal.
    boost::shared_ptr<PathWalker> mFlights[2];
    // Widgets of an earlier build, kept until the next tick: a click of one of them may be what
    // rebuilt the HUD.
    std::vector<std::shared_ptr<Widget>> mRetired;
};

// The HUD maker the application installs (SetMenuSpawner).
class TMenuWidgetSpawner : public TMenuSpawner {
public:
    boost::shared_ptr<TMenuIntereface> Create(GamesBase& screen) override;
};

} // namespace Brio

// The key under which a save holds the HUD.
BOOST_CLASS_EXPORT_KEY2(Brio::TMenuWidget, "TMenuWidget")
