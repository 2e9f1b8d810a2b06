#pragma once
// The base of every playable screen (locations, minigames, menus, the notebook...): the link
// to its current scene, its text hints and highlight, its HUD, sounds, pending timed commands,
// simple timers and hidden-object lists, the per-frame update, the statistics reports and the
// entry points of saving and loading the game in progress.
//
// A screen class that can be saved exports itself under the name GetClassName returns
// (BOOST_CLASS_EXPORT_KEY2 / BOOST_CLASS_EXPORT_IMPLEMENT, the latter after
// framework/functioninfo/BoundedIArchive.h), has a default constructor and serializes its
// GamesBase base object, which writes nothing: a saved callback bound to the screen refers to
// it, and a load rebinds such callbacks to the live screen.

#include "framework/profiles/StatsListener.h"
#include "framework/scene/SceneOwner.h"
#include "framework/widgets/ButtonEx.h"
#include "game/base/GameBaseWidget.h"
#include "game/core/GameServices.h"
#include "game/core/MinigameResult.h"
#include "game/core/SceneControlHelper.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/serialization/assume_abstract.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace Brio {

class BaseObject;
class ButtonEx;
class HiddenObjectsList;
class Highlighting;
class Hint;
class HoleHint;
class Image;
class Path;
class PointingHint;
class Scene;
class SoundInstance;
class TFaderInf;
class noxParticleSystem;

// A newly earned trophy waiting for the HUD's pop-up.
class sNewTrophyInfo {
public:
    sNewTrophyInfo() = default;
    sNewTrophyInfo(std::wstring title, float seconds) : name(std::move(title)), delay(seconds) {}
    virtual ~sNewTrophyInfo() = default;

    // The delay is written first.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & delay;
        ar & name;
    }

    std::wstring name;   // the trophy's title
    float delay = 1.0f;  // seconds before the HUD shows it
};

// Appends a notice {title, 1 s}; a trophy calls it when it is earned, with its identifier as
// the value, which becomes the current profile's last earned trophy.
void PushTrophyNotice(const std::wstring& title, int value);

// Moves the mouse cursor to the game point.
void SetCursorPosition(float x, float y, bool capture);

// The HUD maker of every new screen; empty removes it.
void SetMenuSpawner(std::shared_ptr<TMenuSpawner> spawner);

class GamesBase : public TGameBaseWidget,
                  public SceneControlHelper,
                  public ISceneOwner,
                  public IGameScreen,
                  public StatsGame {
public:
    using CommandPtr = boost::shared_ptr<TCommand>;

    // A stopwatch of playing time.
    struct sSimpleTimer {
        float time = 0.0f;
        std::string name;

        template <class Archive>
        void serialize(Archive& ar, const unsigned int /*version*/)
        {
            ar & time;
            ar & name;
        }
    };

    // A looped sound the screen started and keeps; never saved.
    struct sPlayedSound {
        std::shared_ptr<SoundInstance> instance;
        int soundId = -1;
        // The command that stops a looped sound at its stop time; cancelled when the sound is
        // stopped before, so that it does not wait (and go into saves) for nothing.
        boost::weak_ptr<TCommand> stopCommand;
    };

    // Points the application's properties give, the HUD from the spawner, a new game id.
    explicit GamesBase(IGameApp* app);
    ~GamesBase() override;

    // --- widget and base-widget operations ---
    void OnAddedToManager(WidgetManager* manager) override;
    void OnRemovedFromManager(WidgetManager* manager) override;
    // Makes this screen the current game.
    void Update() override;
    // The per-frame update.
    void UpdateTime(float dt) override;
    void KeyDown(int key) override;
    // Covered by another screen: the game in progress is written when the scene is ready.
    void OnCovered(Widget* coveringWidget) override;
    using Widget::MouseUp;
    void MouseMove(int /*x*/, int /*y*/) override {}
    // A click inside a message that closes on click hides it; then every hidden-object list
    // is offered the click.
    void MouseUp(int x, int y) override;
    void ClearScene() override;
    void ExitToMenu() override;
    float GetFadeTime() override;

    // IGameScreen
    std::shared_ptr<IHint> GetTooltipHint() override;
    // ISceneOwner
    noxParticleManager* GetParticleManager() override { return TGameBaseWidget::GetParticleManager(); }

    // --- own virtual operations ---
    // The screen's class name, literal: the class tag of its save and its statistics name.
    const char* GetClassName() const override = 0;
    virtual bool RequestHint() { return false; }
    // The HUD's finish/skip button of a minigame.
    virtual void SkipMinigame() {}
    // The HUD's exit button of a minigame: it is left unfinished (IsMinigameLeft) and closes.
    virtual void ExitMinigame();
    virtual void ShowHelp() {}
    // Closes back to the previous screen.
    virtual void Close();
    virtual bool IsClosing() const { return mClosing; }
    virtual void ReturnHeldItem() {}
    virtual void BringInventoryToFront() {}
    virtual void HideOverlays();
    // A close request of the window reached this screen, before its quit question.
    virtual void OnQuitAsked() {}
    // The game is ending through the quit question.
    virtual void SetQuitting() { mQuitting = true; }
    // Writes the game in progress and the profile; locations override it, and a failed write
    // leaves its cause in GetSaveFailure.
    virtual void RequestSave() {}
    // The save on the player's way out (the leave and quit questions, a hand-over): true when
    // the profile and the game in progress were written or the screen has none to write. False
    // when a write failed: the screen shows why and the player stays where he is.
    bool SaveBeforeLeaving();
    // The same with the screens under this one on the stack, top first, each saving after it:
    // a minigame keeps its progress, the location under it writes the game in progress. Every
    // screen writes what it can; the first write that fails is shown on this screen.
    bool SaveBeforeLeaving(const std::vector<GamesBase*>& below);
    // The same save with nobody there to be told (the program is asked to end): false when a
    // write failed, which GetSaveFailure and standard error say.
    bool SaveUnattended(const std::vector<GamesBase*>& below = {});
    virtual void RequestSaveIfReady();
    virtual void SetSaveProfileOnExit() { mSaveProfileOnExit = true; }
    // The body of the save file; the take-and-use screen writes it.
    virtual void SaveGame(boost::archive::binary_oarchive& /*ar*/) {}
    virtual void LoadGame(BoundedIArchive& /*ar*/) {}
    // A sound resource by id; false when it is unknown or cannot play.
    virtual bool PlaySoundNamed(const std::string& id, int pan, double volume, bool looping, float stopAfter,
                                bool fade);
    virtual void PlaySoundNamedLater(float delay, const std::string& id, int pan, double volume, bool looping,
                                     float stopAfter, bool fade);
    virtual void StopSoundsNamed(const std::string& id, bool fade);
    virtual void ExtraCleanup() {}
    // The final draw layer: tooltip, highlight, message, pointing frames and tutorial on the
    // GUI layer, then the overlay screens and the HUD.
    virtual void DrawOverlays(Graphics& g);
    virtual void UseHeldItemKeepInventory() {}
    virtual void OnTutorialClosed() {}
    // A looped sound is kept; with a stop-after time of 0 or more it is stopped that much later.
    virtual bool PlaySound(int soundId, int pan, double volume, bool looping, float stopAfter, bool fade);
    virtual void PlaySoundLater(float delay, int soundId, int pan, double volume, bool looping, float stopAfter,
                                bool fade);

    // --- the current game ---
    // The screen that updated last (the one being loaded during a load); null when none.
    static GamesBase* GetCurrent();

    // Once the scene is built: optional HUD panel reset, then saving and hints are allowed.
    void OnSceneReady(bool resetHudMode);
    bool IsSceneReady() const { return mSceneReady; }
    // Minigames bind it when they end: leave to the main menu or remove this screen.
    void CloseScreen();
    void SetOnCloseCallback(boost::function<void()> callback) { mOnClose = std::move(callback); }
    // The HUD's quit question, the callback as its yes answer; the screen is paused while it is
    // open. False, the screen left as it is, when there is no HUD or it cannot ask now.
    bool ShowQuitQuestion(boost::function<void()> onYes);
    bool IsQuitting() const { return mQuitting; }
    // Taken from a process-wide counter by the constructor: each instance has its own.
    std::int32_t GetGameId() const override { return mGameId; }
    const boost::shared_ptr<TMenuIntereface>& GetHud() const { return mHud; }
    bool IsLeavingToMenu() const { return mLeaveToMenu; }
    // Set by ExitMinigame; a minigame clears it when it starts again.
    bool IsMinigameLeft() const { return mMinigameLeft; }
    // The callback a minigame sends its results through (SendResult) to the screen that opened
    // it; set once, when the opener makes it. Not saved: minigames are never saved.
    void SetResultCallback(boost::function<void(const sMinigameResult&)> callback)
    {
        mOnResult = std::move(callback);
    }

    // --- timed commands ---
    // A command of the screen's command manager, kept in the pending list until it finishes.
    CommandPtr AddCommand(boost::function<void()> callback, float time, float delay);
    CommandPtr AddUpdateCommand(boost::function<void(float)> callback, float time, float delay);
    // A pending command stops at once and is removed; false for one that is not pending
    // (finished or foreign).
    bool CancelCommand(const CommandPtr& command);
    // Drops the command from the pending list; the finish callback of every pending command.
    void ForgetCommand(boost::weak_ptr<TCommand> command);
    const std::vector<CommandPtr>& GetPendingCommands() const { return mPendingCommands; }

    // Delayed forms of the scene operations: saved with the screen and run after the delay.
    void EnableImageLater(const std::string& path, float delay, bool enable);
    void EnableImageInSceneLater(const std::string& path, const boost::weak_ptr<Scene>& scene, float delay,
                                 bool enable);
    void PauseParticleLater(const std::string& path, float delay, bool pause);
    void PauseParticleInSceneLater(const std::string& path, const boost::weak_ptr<Scene>& scene, float delay,
                                   bool pause);
    void StartFaderLater(const std::string& path, float delay, float time, bool loop);
    void StartFaderInSceneLater(const std::string& path, const boost::weak_ptr<Scene>& scene, float delay,
                                float time, bool loop);

    // --- sounds ---
    void StopSound(const std::shared_ptr<SoundInstance>& instance, bool fade);
    void StopAllSounds(bool fade);
    void ReleaseAllSounds();
    const std::vector<sPlayedSound>& GetSounds() const { return mSounds; }

    // --- simple timers ---
    // The first timer of the name back to 0, or a new one.
    void StartTimer(const std::string& name);
    // Removes the timer; its time (0 when none).
    float StopTimer(const std::string& name);
    float GetTimer(const std::string& name) const;
    void SetTimer(const std::string& name, float value);

    // --- hidden-object lists ---
    void RegisterHiddenObjectsList(const boost::shared_ptr<HiddenObjectsList>& list);
    void UnregisterHiddenObjectsList(const HiddenObjectsList* list);
    boost::shared_ptr<HiddenObjectsList> FindHiddenObjectsList(const std::string& name) const;
    // HiddenObjectsList::Disown of every list of the screen, before a load replaces them.
    virtual void DisownHiddenObjectsLists();

    // --- overlay screens ---
    // The overlay the screen's overlay manager keeps under the name (IScreensManager::AddScreen);
    // empty when the screen has no manager.
    std::shared_ptr<IOverlayScreen> AddScreen(const std::string& name, std::shared_ptr<IOverlayScreen> screen);

    // --- messages and tutorials ---
    void HideMessage();
    void CloseMessage();
    void HideTutorial();
    // The tutorial text shown lets clicks through to what lies under it: the next left press
    // anywhere closes it and goes on to what it is on.
    void LetClicksPastTutorial();
    void CloseOverlays();
    // Ends every message, tutorial and close-up without running their callbacks, then runs
    // OnOverlaysReset.
    void ResetOverlays();
    // What a screen does after each overlay reset; nothing here.
    virtual void OnOverlaysReset() {}

    // Shows the message for the seconds (-1: a day); the seconds, 0 for an empty id (or the
    // shown text again, which hides it), 1 while the HUD's help is shown.
    float ShowMessage(const std::string& textId, int seconds, float fade);
    // Seconds from the length of the text id: 0.12 s a character, 3..600.
    float ShowMessageAutoTime(const std::string& textId, float fade);
    // The callback runs once when the message goes.
    float ShowMessageWithCallback(const std::string& textId, int seconds, float fade,
                                  boost::function<void()> callback);
    float ShowMessageAutoTimeWithCallback(const std::string& textId, float fade, boost::function<void()> callback);
    // A message whose text's "%s" is fillIn; shown anew when it is up already, and not kept by
    // a save (its id alone does not give its text back).
    float ShowMessageFilledIn(const std::string& textId, const std::wstring& fillIn, int seconds, float fade);
    bool IsMessageVisible() const;
    bool IsTutorialVisible() const;
    // The message and tutorial texts as they are shown (or were last).
    const Hint& GetMessageHint() const { return *mMessageHint; }
    const Hint& GetTutorialHint() const { return *mTutorialHint; }
    // Where messages are shown: text x offset, y, panel x offset.
    static void SetMessagePosition(float textX, float y, float panelX);
    static void GetMessagePosition(float& textX, float& y);
    // The next message only is shown at (x, y).
    static void RequestMessagePosition(float x, float y);
    // Messages are shown at (x, y) until a message without a request puts the position back.
    static void OverrideMessagePosition(float x, float y);
    static void SetMessageWrapWidth(float width);
    // The heroine's portrait of tutorials; not owned.
    static void SetTutorialPortrait(Image* image);

    // A message only the close action ends, the HUD disabled meanwhile; blocking catches
    // every click for the close action.
    float ShowTutorialMessage(const std::string& textId, boost::function<void()> callback, bool blocking);
    // The same with the first pointing frame pointed at (x, y).
    float ShowTutorialMessageAt(const std::string& textId, float x, float y, boost::function<void()> callback,
                                bool blocking, bool showFrame);
    // The tutorial panel: the text over a darkened screen with the portrait for the seconds.
    float ShowTutorialText(const std::string& textId, int seconds, float fade, boost::function<void()> callback,
                           bool unused = false);
    // The tutorial text without portrait and darkening; blocking without skipping keeps it
    // until CloseOverlays.
    void ShowTutorialPanel(const std::string& textId, boost::function<void()> callback, bool allowSkipping,
                           bool blocking);
    // Seconds from the length of the localized text: 0.12 s a character, 1..86400.
    float ShowTutorialAutoTime(const std::string& textId, float fade);
    // The same, then the point is highlighted when the tutorial closes.
    float ShowTutorialAutoTimeAt(float x, float y, const std::string& textId, float fade);
    float ShowTutorialAutoTimeWithCallback(const std::string& textId, float fade, boost::function<void()> callback);
    // Shows the tutorial text for seconds + 15, or hides it at once.
    void ShowTutorialNow(bool show, int seconds);

    // --- the overlay layer ---
    // Makes the missing overlay buttons (every one when recreating) and the major-hint
    // screen, and brings them, the overlay screens and the HUD to the front.
    void BuildOverlays(bool recreate);
    void UpdateMessageRect();
    const float* GetMessageRect() const { return mMessageRect; }

    // --- close-ups, highlights and reveals ---
    // Zooms onto the point with the second pointing frame beside it; the zoom stays locked.
    void ZoomToPoint(float x, float y);
    // Only the widget takes the mouse, zoomed onto; the callback runs once when it ends.
    void ZoomOnWidget(Widget* widget, boost::function<void()> callback, int mouseImage, float zoom);
    void ZoomOnWidgetWithCallback(BaseObject* object, boost::function<void()> callback, int mouseImage, float zoom);
    void EndZoomOnWidget(Widget* widget);
    // Darkens the screen for the duration; spots come from AddHighlightSpot.
    void StartHighlighting(float duration, int alpha, float fade);
    int AddHighlightSpot(int x, int y, int size);
    void HighlightPoint(float x, float y, float duration, int alpha, int size, float fade);
    // While active a click anywhere ends the highlight.
    void SetSpotBlockActive(bool active);
    // The mouse cursor follows the path over the duration.
    void MoveCursorAlongPath(const boost::shared_ptr<Path>& path, float duration);
    void EndCursorMove();
    // One step of the cursor move: the command's update.
    void StepCursorMove(float dt);
    // Spoken comment, points, effect, statistics and notebook note of a revealed object; the
    // seconds of the comment.
    float RevealObservable(float x, float y, const std::string& locationId, const std::string& objectName,
                           const std::string& noteTextId, const std::string& messageTextId, float fade);
    float RevealTrace(float x, float y, const std::string& locationId, const std::string& objectName,
                      const std::string& noteTextId, const std::string& messageTextId, float fade,
                      bool alreadyCounted);
    // The texts prefix1, prefix2... up to the first missing one, as one story note.
    void AddStoryNote(const std::string& prefix, const std::string& locationId);
    // The scene full screen on the major-hint screen, from the command manager's next tick.
    void ShowMajorHint(const boost::shared_ptr<Scene>& scene);
    void StartMajorHintScreen();
    // The major-hint overlay is shown.
    bool IsMajorHintActive() const { return mMajorHintScreen && mMajorHintScreen->IsActive(); }
    // The sound played with an observation ("SND_COMMON_HINT" in this game).
    static void SetHintSoundId(const std::string& id);
    const boost::shared_ptr<Path>& GetCursorPath() const { return mCursorPath; }
    const CommandPtr& GetCursorPathCommand() const { return mCursorPathCommand; }
    bool IsOverlayShown() const { return mOverlayShown; }

    // --- particles and buttons of the scene ---
    // The clip of the scene (the screen's when null) gets a particle effect as its content.
    ClipPtr AttachParticleToClip(const std::string& particleId, const std::string& clipPath, Scene* scene);
    // An empty scene stands for the screen's scene at the time of the call.
    void AttachParticleToClipLater(float delay, const std::string& particleId, const std::string& clipPath,
                                   const boost::weak_ptr<Scene>& scene);
    void RunAttachParticleToClip(std::string particleId, std::string clipPath, boost::weak_ptr<Scene> scene,
                                 bool ownScene);
    // A new unnamed child clip of the clip carries the effect, so it follows the object.
    ClipPtr AttachParticleToObject(const std::string& particleId, const std::string& clipPath);
    // The effect at the clip's place ((0, 0) without the clip); it does not follow it.
    std::shared_ptr<noxParticleSystem> SpawnParticlesAtObject(const std::string& particleId,
                                                              const std::string& clipPath, bool doNotStart);
    // A button of the screen with the images (empty ids: none), sized to the normal image, which
    // also gives it the rectangle it is hit in.
    std::shared_ptr<ButtonEx> CreateButtonEx(const std::string& normal, const std::string& over,
                                             const std::string& pressed, int id);
    // A button of the scene's description over the clip "_root." + clip name; the scene
    // draws it. It comes back onto its clip after a load.
    std::shared_ptr<ButtonEx> CreateSceneButton(const std::string& clipName, const std::string& descName);
    // Puts every scene button whose clip lost it (a load) back on its clip of the scene.
    void RestoreSceneButtons();
    // Takes a widget this screen added out of its container and out of the widgets that leave
    // the manager with the screen.
    void DropTrackedWidget(Widget* widget);

    // --- points and statistics ---
    void AddPoints(int points);
    void SetPoints(int points);
    void ReportFinished(bool solved);
    void ReportHiddenObjectsTime(int completed, float seconds);

    // --- trophy notices ---
    // The HUD closed its pop-up.
    void ClearNoticeShown() { SetNoticeShown(false); }
    // Drops the first notice once it was shown.
    void PopTrophyNotice();
    // The pending notices of the whole program.
    static std::vector<boost::shared_ptr<sNewTrophyInfo>>& TrophyNotices();

    // --- the game in progress ---
    // The current profile, then its ".locsave" in the per-user folder. The save writes a new file
    // and renames it over the old one: on any failure (reported) the previous save stays whole.
    // False when either write failed; GetSaveFailure has the first failure.
    bool SaveLocationState();
    // The current profile written (SaveCurrentProfile): false, with the cause in GetSaveFailure,
    // when its file could not be; true when it was or there is none to write.
    bool WriteCurrentProfile();
    // Why the last save of the profile or the game in progress failed; empty after one that wrote.
    const std::string& GetSaveFailure() const { return mSaveFailure; }
    // False without a profile or a file, and for a file that does not read (reported; the
    // file is moved aside, game/core/LocationSave.h).
    bool LoadLocationState();
    // This class's part of the saved state; the load ends by making this screen current.
    void SaveStatePart(boost::archive::binary_oarchive& ar) const;
    void LoadStatePart(BoundedIArchive& ar);
    // Deletes the named profile: its file, its game-in-progress save with the refused saves
    // kept beside it, and its list entry; drops the current profile when it is that one. False
    // without a profile manager, for a name not listed, or when a file stays.
    static bool DeleteProfileLocationSave(const std::wstring& profileName);
    // The save file of the current profile; empty without one.
    static std::string GetLocationSavePath();

    // --- settings of every screen ---
    // The message panel's image (none in this game); not owned.
    static void SetMessagePanelImage(Image* image);
    static Image* GetMessagePanelImage();
    // Releases the settings, the HUD spawner and the pending notices at shutdown.
    static void ReleaseStatics();

    template <class Archive>
    void serialize(Archive& /*ar*/, const unsigned int /*version*/)
    {
    }

    // The scene operations of SceneControlHelper as this class's own members, under which
    // they are registered by name: a saved call binds the screen itself.
    bool mEnableImageA(std::string path, bool enable);
    bool mEnableImageB(std::string path, boost::weak_ptr<Scene> scene, bool enable);
    boost::shared_ptr<TFaderInf> mStartFaderA(std::string path, float time, bool loop);
    boost::shared_ptr<TFaderInf> mStartFaderB(std::string path, boost::weak_ptr<Scene> scene, float time,
                                              bool loop);
    bool mPauseParticleA(std::string path, bool pause);
    bool mPauseParticleB(std::string path, boost::weak_ptr<Scene> scene, bool pause);
    bool mFireParticle(std::string path);
    void mFinishFader(std::string path, bool fadeIn, bool atOnce);

    // The registered forms the delayed operations bind: without a result, so that the void
    // callback of a timed command holds them in a form a save can name.
    void RunEnableImage(std::string path, bool enable);
    void RunEnableImageInScene(std::string path, boost::weak_ptr<Scene> scene, bool enable);
    void RunPauseParticle(std::string path, bool pause);
    void RunPauseParticleInScene(std::string path, boost::weak_ptr<Scene> scene, bool pause);
    void RunStartFader(std::string path, float time, bool loop);
    void RunStartFaderInScene(std::string path, boost::weak_ptr<Scene> scene, float time, bool loop);

protected:
    // The result to the opener's callback; nothing when none is set.
    void SendResult(sMinigameResult::eKind kind, int value = 0) const;
    // The next clear leaves the HUD as it is: the build that follows it builds the HUD itself.
    void KeepHudOnNextClear() { mHudNotifyOnClear = false; }
    // Clears the manager's exclusive-mouse flag when this screen's close-up set it: a screen
    // leaving or clearing over another one's close-up leaves that hold as it is.
    void ReleaseMouseHold();

    std::shared_ptr<Hint> mTooltipHint;
    std::shared_ptr<PointingHint> mHintBox1;
    std::shared_ptr<PointingHint> mHintBox2;
    boost::function<void()> mOnCloseUpEnd;
    bool mHoldsMouse = false;  // this screen's close-up set the manager's exclusive-mouse flag
    std::shared_ptr<Hint> mMessageHint;
    CommandPtr mMessageHideCommand;
    boost::function<void()> mOnMessageClosed;
    std::shared_ptr<ButtonEx> mMessageButton;
    std::shared_ptr<ButtonEx> mTraceBlockButton;
    bool mMessageClickClose = false;
    std::shared_ptr<Highlighting> mHighlighting;
    std::shared_ptr<HoleHint> mHoleHint;
    std::shared_ptr<ButtonEx> mSpotBlockButton;
    bool mOverlayShown = false;
    std::shared_ptr<IOverlayScreen> mMajorHintScreen;
    std::shared_ptr<Hint> mTutorialHint;
    CommandPtr mTutorialHideCommand;
    boost::function<void()> mOnTutorialClosed;
    bool mSpotAfterTutorial = false;
    float mSpotAfterTutorialX = 0.0f;
    float mSpotAfterTutorialY = 0.0f;
    int mTutorialPosX = 650;
    int mTutorialPosY = 250;
    int mTutorialDefaultPosX = 650;
    int mTutorialDefaultPosY = 250;
    bool mTutorialKeep = false;
    bool mTutorialShowPortrait = true;
    bool mTutorialDarken = true;
    CommandPtr mSpotCommand;
    std::shared_ptr<ButtonEx> mTutorialBlockButton;
    std::shared_ptr<ButtonEx> mMessageBlockButton;
    int mObservablePoints = 0;
    int mTracePoints = 0;
    boost::shared_ptr<Path> mCursorPath;
    CommandPtr mCursorPathCommand;
    float mCursorPathTime = 0.0f;
    float mCursorPathDuration = 1.0f;
    boost::shared_ptr<TMenuIntereface> mHud;
    bool mHudNotifyOnClear = true;
    int mSceneClears = 0;
    bool mSceneReady = false;
    float mMessageRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // x, y, width, height
    std::vector<boost::weak_ptr<HiddenObjectsList>> mHiddenObjectLists;
    bool mLeaveToMenu = false;
    bool mClosing = false;
    bool mQuitting = false;
    bool mMinigameLeft = false;
    std::vector<CommandPtr> mPendingCommands;
    std::vector<sPlayedSound> mSounds;
    std::vector<sSimpleTimer> mTimers;
    boost::function<void()> mOnClose;
    boost::function<void(const sMinigameResult&)> mOnResult;
    int mGameId = 0;
    std::shared_ptr<IScreensManager> mScreens;
    bool mSaveProfileOnExit = false;
    // GetSaveFailure.
    std::string mSaveFailure;

    // The buttons CreateSceneButton made, with the clip each sits on.
    struct sSceneButton {
        std::string clipPath;
        std::shared_ptr<ButtonEx> button;
        boost::weak_ptr<Scene> scene;
    };
    std::vector<sSceneButton> mSceneButtons;

private:
    friend class LocationSave;

    // The pending entry of the command; false when there is none.
    bool RemovePending(const TCommand* command);
    // Cancels a looped sound's stop command that is still waiting.
    void CancelSoundStop(const boost::weak_ptr<TCommand>& stop);
    // The live lists, dropping expired links.
    std::vector<boost::shared_ptr<HiddenObjectsList>> LiveLists();
    void CountDownTrophyNotice(float dt);
    // ShowMessage's body; with fillIn, the text's "%s" is filled in.
    float ShowMessageText(const std::string& textId, const std::wstring* fillIn, int seconds, float fade);
    // Whether the point lies in the message rectangle.
    bool InMessageRect(int x, int y) const;
    // A tutorial's text as a message that only a click or its close ends; the HUD's buttons wait.
    float ShowTutorialNote(const std::string& textId, boost::function<void()> callback, bool blocking);
    // A blocking tutorial message: the next click anywhere closes it.
    void BlockUntilMessageClick();
    // The message's button on the message rectangle, a click on it hiding the message.
    void ArmMessageButton();
    // The plain message on screen at a save (one that a click or its hide command ends, with
    // nothing to run when it goes): its text, where it stands in its time and its hide command,
    // which the command list holds too. A load reads it into mSavedMessage; once the load's
    // objects stand for the live ones, ReshowSavedMessage shows it again where it stood.
    void SaveShownMessage(boost::archive::binary_oarchive& ar) const;
    void LoadShownMessage(BoundedIArchive& ar);
    void ReshowSavedMessage();
    struct sSavedMessage {
        std::string textId;
        double elapsed = 0.0;
        double endTime = 0.0;
        double fadeTime = 0.0;
        CommandPtr hideCommand;
    };
    sSavedMessage mSavedMessage;
    // An overlay button: made when missing or recreating, sized, hidden, exclusive, in front.
    void BuildOverlayButton(std::shared_ptr<ButtonEx>& button, bool recreate, bool messageButton);
    // Takes a button this screen added out of the manager and out of its tracked widgets.
    void DropTrackedButton(const std::shared_ptr<ButtonEx>& button);
    // Points the pointing frame at (x, y) seen through the zoom, zooming there and locking it.
    void PointAt(PointingHint& box, float x, float y, bool showFrame);
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::GamesBase)
