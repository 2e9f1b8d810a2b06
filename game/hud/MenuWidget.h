#pragma once
// The in-game HUD of every playable screen: the journal, trophies, hint, help and menu buttons
// over the clips of its own scene "properties\Menu.xml", the in-game menu that pauses the
// screen (continue, options, exit with its yes/no question), the quit question, the full-screen
// blockers, the busy count of its modal parts, the copy of the player's points, and its part
// of the game-in-progress save.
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

namespace Brio {

class ButtonEx;
class Hint;
class IOverlayScreen;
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

    // --- TMenuIntereface ---
    void SetSearchPanelAllowed(bool allowed) override { mSearchPanelAllowed = allowed; }
    void SetPanelMode(int mode) override;
    // Until the panel is animated the change is made at once and the callback runs at once.
    void ChangePanelMode(int mode, boost::function<void()> onChanged) override;
    int GetPanelMode() const override { return mPanelMode; }
    void PushBusy() override;
    int PopBusy() override;
    void BringButtonsToFront() override;
    void AddPoints(int points) override;
    void SetPoints(int points) override;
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
    bool ShowQuitQuestion(boost::function<void()> onYes) override;
    // Panel mode (int), panel change running (bool), the shared hint recharge (float), then the
    // running change's completion callback by name when one runs.
    void SaveState(boost::archive::binary_oarchive& ar) const override;
    // The live HUD reads its part: the recharge restarts, the mode is set at once, and an
    // interrupted change's completion runs at the next tick. A mode outside 0..2 or a recharge
    // outside 0..60 s refuses the file.
    void LoadState(BoundedIArchive& ar) override;
    bool IsHelpShown() const override;
    void DrawYesNo(Graphics& g) override;

    // The overlay pass draws only the yes/no question (the journal and the trophy room).
    virtual void SetYesNoOnly(bool only) { mYesNoOnly = only; }

    // --- buttons and switches ---
    std::shared_ptr<ButtonEx> GetNoteButton() const { return mNoteButton; }
    std::shared_ptr<ButtonEx> GetResetButton() const { return mTrophiesButton; }
    std::shared_ptr<ButtonEx> GetHintButton() const { return mHintButton; }
    std::shared_ptr<ButtonEx> GetQuestionButton() const { return mQuestionButton; }
    // The journal, trophies, hint and question buttons stop (true) or start again taking the
    // mouse; the menu button keeps its state.
    void SetMainButtonsEnabled(bool disable);
    // The shared hint recharge back to 0.
    static void RestartHintRecharge();
    static float GetHintRechargeTime() { return sHintRecharge; }

    // --- what tests and the driver look at ---
    int GetPoints() const { return mPoints; }
    int GetBusyCount() const { return mBusy; }
    bool IsClosing() const { return mClosing; }
    bool IsJournalOpen() const { return mJournalOpen; }
    bool IsJournalAnimating() const { return mJournalAnimating; }
    bool IsJournalBusy() const { return mJournalBusy; }
    const std::shared_ptr<SettingsDialog>& GetOptionsDialog() const { return mOptions; }
    const std::shared_ptr<ButtonEx>& GetMenuButton() const { return mMenuButton; }
    const std::shared_ptr<ButtonEx>& GetContinueButton() const { return mContinueButton; }
    const std::shared_ptr<ButtonEx>& GetExitButton() const { return mExitButton; }
    const std::shared_ptr<ButtonEx>& GetSettingsButton() const { return mSettingsButton; }
    const std::shared_ptr<ButtonEx>& GetYesButton() const { return mYesButton; }
    const std::shared_ptr<ButtonEx>& GetNoButton() const { return mNoButton; }
    const std::shared_ptr<ButtonEx>& GetBlockerA() const { return mBlockerA; }
    const std::shared_ptr<ButtonEx>& GetBlockerC() const { return mBlockerC; }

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
    void OnHintClick();
    void OnQuestionClick();
    // A command of the screen for the HUD's own animations: not written into saves.
    void AddHudCommand(boost::function<void()> callback, float delay);

    void DrawTooltip(Graphics& gui);

    static float sHintRecharge;
    static int sPointsCountdown;

    // The help dialog (none until the help is built) and the buttons.
    std::shared_ptr<IOverlayScreen> mHelpDialog;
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
    std::vector<boost::shared_ptr<TCommand>> mPanelCommands;
    boost::function<void()> mOnPanelChanged;
    // Runs at the next tick, then is cleared.
    boost::function<void()> mOneShot;
    float mBarValue = 0.0f;
    float mCountdownLength = 0.0f;
    float mCountdownElapsed = 0.0f;
    float mCloseTimer = 0.0f;
    float mTrophyMinTime = 0.0f;
    int mPoints = 0;
    int mBusy = 0;
    bool mBarFilling = false;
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
    bool mSearchPanelAllowed = true;
    bool mYesNoOnly = false;
    int mPanelMode = 0;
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
