#pragma once
// The main menu: the scene "properties\SceneMainMenu.xml" draws it, invisible buttons over its
// clips take the clicks, and its parts slide in at every build. Play continues the current
// player's game in the location the profile names or starts a new one; Options opens the
// options dialog, Exit asks a yes/no question before the game ends, Trophies opens the trophy
// room and Credits plays the credits. The menu is rebuilt whenever it comes back on top.
// Two frames belong to the player: the one where a new player types a name, and the one that
// shows the current player's name with the button that opens the list of players.

#include "framework/widgets/EditWidget.h"
#include "game/core/GamesBase.h"

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

namespace Brio {

class ButtonEx;
class ChooseProfileWidget;
class Font;
class Scene;
class SettingsDialog;

// Whether the chooser's list of players holds exactly this name (case and spaces count).
bool IsProfileNameTaken(const std::wstring& text, const ChooseProfileWidget* chooser);

class TMenuScreen : public GamesBase, public EditListener {
public:
    static constexpr const char* kSceneFile = "properties\\SceneMainMenu.xml";
    static constexpr const char* kQuestionClip = "_root.YESNO";
    static constexpr const char* kCreditsScript = "properties\\Cutscenes\\Credits.xml";
    static constexpr const char* kCreditsScene = "properties\\SceneCutsceneCredits.xml";
    static constexpr const char* kNewGameLocation = "TLocationA";
    // Seconds after a build before the player of the menu is settled.
    static constexpr float kStartProfileDelay = 1.5f;
    static constexpr int kEKey = 69;
    static constexpr int kEnterKey = 13;
    static constexpr const char* kCreateFrameClip = "_root.CreateProfileFrame";
    static constexpr const char* kNameFrameClip = "_root.PlayerNameFrame";
    static constexpr const char* kNameClip = "_root.PlayerNameFrame.name";
    static constexpr const char* kNameShadowClip = "_root.PlayerNameFrame.nameShadow";
    static constexpr int kNameEditId = 6543;
    static constexpr int kCreateButtonId = 8765;
    static constexpr int kMaxNameChars = 10;

    // Without a HUD; nothing is built before the menu joins the widget manager.
    explicit TMenuScreen(IGameApp* app);
    // Records the current player as the one to start with next time.
    ~TMenuScreen() override;

    // The screen's base behaviour, then a build: at once the first time, else after the fade.
    void OnAddedToManager(WidgetManager* manager) override;
    // The menu's own update: the create-profile frame's OK shows only for a name it accepts.
    void Update() override;
    // The scene, then the base.
    void Draw(Graphics& g) override;
    // E quits at once (the profile saved first); Escape asks the exit question unless the
    // create-profile frame is open; other keys go to the base (Escape there opens the options).
    void KeyDown(int key) override;
    // The options dialog opens.
    void OnEscape() override;
    // The game ends: the menu leaves the stack and the application quits after the fade.
    void DoClose() override;
    // The scene, the menu's widgets and its commands go.
    void ClearScene() override;
    const char* GetClassName() const override { return "TMenuScreen"; }

    // The build after the fade time (at once the first time); the previous menu goes first.
    void ScheduleBuildScene();
    // Play list, string tables, scene, buttons, blockers, exit question, slide-ins, chooser,
    // options dialog and the delayed settling of the player.
    void BuildScene();
    // The end of the menu's wobble: its glows rise and its particles fire.
    void StartMenuGlow();

    // --- commands ---
    void OnPlay();
    // False without a current player; otherwise the factory's answer for the location the
    // profile names.
    bool ContinueGame();
    // True when the factory knows the class: its location is pushed over the menu after the
    // fade, or, while the location is not part of this build, that is reported.
    bool CreateLocation(const std::string& className);
    void OpenTrophyRoom();
    void ShowCredits();
    // The exit question, and the profile saved; without its clip in the scene, the profile is
    // saved and the game ends at once.
    void AskQuit();
    // Refused while the create-profile frame is open.
    void ShowExitQuestion(bool show);
    void OnExitYes();
    void OnExitNo();

    // --- the player's frames ---
    // The frame where a new player types a name, opened (empty, with the keyboard, without
    // cancel while no player exists) or closed.
    virtual void ShowCreateProfileFrame(bool show);
    // A valid free name becomes the new current player, with its trophies, saved; Play is on
    // and the name frame comes in. A player that cannot be made leaves the frame open.
    void OnCreateProfileOk();
    // Back to the current player, else to the first one listed.
    void OnCreateProfileCancel();
    // After each build: the current player, else the one recorded as current, else the
    // create-profile frame with Play off.
    void ResolveStartProfile();
    void EnablePlay();
    // The frame with the current player's name slides in from above and bobs; nothing without
    // a current player or while it is shown.
    void ShowPlayerNameFrame();
    // The frame slides out upwards.
    void HidePlayerNameFrame();
    // The name frame goes and the list of players opens.
    void OnChangeProfile();
    void OnChooserClosed() { ShowPlayerNameFrame(); }
    // The window's close button: the exit question, also over the create-profile frame, which
    // its No opens again.
    void OnCloseRequest();

    // EditListener: Enter is OK, and goes no further.
    bool AllowKey(int id, int key) override;

    bool IsBuilt() const { return mBuilt; }
    bool IsCreateFrameOpen() const { return mCreateFrameOpen; }
    bool IsExitQuestionShown() const;
    bool IsPlayerNameFrameShown() const;
    bool IsPlayEnabled() const;
    const boost::shared_ptr<Scene>& GetMenuScene() const { return mMenuScene; }
    ButtonEx* GetPlayButton() const { return mPlayButton.get(); }
    ButtonEx* GetOptionsButton() const { return mOptionsButton.get(); }
    ButtonEx* GetExitButton() const { return mExitButton.get(); }
    ButtonEx* GetTrophiesButton() const { return mTrophiesButton.get(); }
    ButtonEx* GetCreditsButton() const { return mCreditsButton.get(); }
    ButtonEx* GetInputBlocker() const { return mInputBlocker.get(); }
    ButtonEx* GetExitBlocker() const { return mExitBlocker.get(); }
    ButtonEx* GetYesButton() const { return mYesButton.get(); }
    ButtonEx* GetNoButton() const { return mNoButton.get(); }
    SettingsDialog* GetOptions() const { return mOptions.get(); }
    ChooseProfileWidget* GetChooser() const { return mChooser.get(); }
    EditWidget* GetNameEdit() const { return mNameEdit.get(); }
    ButtonEx* GetCreateOkButton() const { return mCreateOkButton.get(); }
    ButtonEx* GetCreateCancelButton() const { return mCreateCancelButton.get(); }
    ButtonEx* GetChangeProfileButton() const { return mChangeProfileButton.get(); }

private:
    void PlayClick();
    // A menu button over the clip (left without a clip when the scene lacks it).
    std::shared_ptr<ButtonEx> MakeMenuButton(const char* clipPath, void (TMenuScreen::*onClick)());
    // A full-screen button without images that takes clicks only when told to.
    std::shared_ptr<ButtonEx> MakeBlocker();
    // A button of the exit question over the clip, clickable over its whole rectangle.
    std::shared_ptr<ButtonEx> MakeAnswerButton(const char* clipPath, const char* normal, const char* over,
                                               const char* pressed, void (TMenuScreen::*onClick)());
    // The clip gets the widget as its content, which then follows it; the scene draws it only
    // when told to.
    void AttachToClip(const char* clipPath, const std::shared_ptr<Widget>& widget, bool sceneDraws = false);
    void BuildExitQuestion();
    // The create-profile frame's edit box, OK and cancel, not yet in the manager.
    void BuildCreateProfileFrame();
    std::shared_ptr<ButtonEx> MakeCreateFrameButton(const char* clipPath, const char* normal, const char* over,
                                                    void (TMenuScreen::*onClick)());
    void BuildChangeProfileButton();
    // OK shown for a name of more than blanks that no player has.
    void CheckTypedName();
    // The keyboard to the name box while the create-profile frame is open (what is typed then
    // is the name, never a key of the menu's), else to the menu screen.
    void FocusKeyboard();
    // Stops the name frame's slide; the frame's next slide starts from its place.
    void StopNameFrameMove();
    void SlideMenuIn();
    // Pushes the screen over the menu after the fade; with block the input blocker swallows
    // every click until then.
    void PushAfterFade(std::shared_ptr<Widget> screen, bool block);
    // The widgets of a build leave the manager and the menu's list of them.
    void ReleaseWidgets();

    bool mCreateFrameOpen = false;
    bool mBuilt = false;
    Font* mPlayerNameFont = nullptr;  // not owned
    std::shared_ptr<EditWidget> mNameEdit;
    std::shared_ptr<ButtonEx> mCreateOkButton;
    std::shared_ptr<ButtonEx> mCreateCancelButton;
    // The exit question hides the create-profile frame; its No opens it again.
    bool mReopenCreateFrame = false;
    boost::shared_ptr<Scene> mMenuScene;
    bool mHasQuestion = false;
    std::shared_ptr<ButtonEx> mYesButton;
    std::shared_ptr<ButtonEx> mNoButton;
    std::shared_ptr<ButtonEx> mExitBlocker;
    std::shared_ptr<ButtonEx> mPlayButton;
    std::shared_ptr<ButtonEx> mOptionsButton;
    std::shared_ptr<ButtonEx> mExitButton;
    std::shared_ptr<ButtonEx> mTrophiesButton;
    std::shared_ptr<ButtonEx> mCreditsButton;
    std::shared_ptr<ButtonEx> mInputBlocker;
    std::shared_ptr<SettingsDialog> mOptions;
    std::shared_ptr<ChooseProfileWidget> mChooser;
    std::shared_ptr<ButtonEx> mChangeProfileButton;
    // The name frame's resting place and its slide under way.
    BrioVector2 mNameFrameRest;
    CommandPtr mNameFrameMove;
};

} // namespace Brio
