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

#include "framework/scene/SceneOwner.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameBaseWidget.h"
#include "game/core/GameServices.h"
#include "game/core/SceneControlHelper.h"

#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/serialization/assume_abstract.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace Brio {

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

// Appends a notice {title, 1 s}; a trophy calls it when it is earned. The value is the
// trophy's own (kept by nothing yet).
void PushTrophyNotice(const std::wstring& title, int value);

// The HUD maker of every new screen; empty removes it.
void SetMenuSpawner(std::shared_ptr<TMenuSpawner> spawner);

class GamesBase : public TGameBaseWidget, public SceneControlHelper, public ISceneOwner, public IGameScreen {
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
    virtual const char* GetClassName() const = 0;
    virtual bool RequestHint() { return false; }
    virtual void MinigameAction() {}
    virtual void ShowHelp() {}
    // Closes back to the previous screen.
    virtual void Close();
    virtual bool IsClosing() const { return mClosing; }
    virtual void ReturnHeldItem() {}
    virtual void BringInventoryToFront() {}
    virtual void HideOverlays();
    // Writes the game in progress; locations override it.
    virtual void RequestSave() {}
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
    // The final draw layer: the overlay screens, then the HUD.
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
    int GetGameId() const { return mGameId; }
    const boost::shared_ptr<TMenuIntereface>& GetHud() const { return mHud; }
    bool IsLeavingToMenu() const { return mLeaveToMenu; }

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

    // --- overlay screens ---
    std::shared_ptr<IOverlayScreen> AddScreen(const std::string& name, std::shared_ptr<IOverlayScreen> screen);

    // --- messages and tutorials ---
    void HideMessage();
    void CloseMessage();
    void HideTutorial();
    void CloseOverlays();
    // Ends every message, tutorial and close-up without running their callbacks.
    void ResetOverlays();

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
    // The current profile's ".locsave" in the per-user folder. The save writes a new file and
    // renames it over the old one: on any failure (reported) the previous save stays whole.
    bool SaveLocationState();
    // False without a profile or a file, and for a file that does not read (reported; the
    // file is moved aside, game/core/LocationSave.h).
    bool LoadLocationState();
    // This class's part of the saved state; the load ends by making this screen current.
    void SaveStatePart(boost::archive::binary_oarchive& ar) const;
    void LoadStatePart(BoundedIArchive& ar);
    // Deletes the named profile's save; drops the current profile when it is that one.
    static bool DeleteProfileLocationSave(const std::wstring& profileName);
    // The save file of the current profile; empty without one.
    static std::string GetLocationSavePath();

    // --- settings of every screen ---
    // The message panel's image (none in this game); not owned.
    static void SetMessagePanelImage(Image* image);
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
    std::shared_ptr<Hint> mTooltipHint;
    std::shared_ptr<PointingHint> mHintBox1;
    std::shared_ptr<PointingHint> mHintBox2;
    boost::function<void()> mOnCloseUpEnd;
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
    bool mSceneReady = false;
    float mMessageRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // x, y, width, height
    std::vector<boost::weak_ptr<HiddenObjectsList>> mHiddenObjectLists;
    bool mLeaveToMenu = false;
    bool mClosing = false;
    std::vector<CommandPtr> mPendingCommands;
    std::vector<sPlayedSound> mSounds;
    std::vector<sSimpleTimer> mTimers;
    boost::function<void()> mOnClose;
    int mGameId = 0;
    std::shared_ptr<IScreensManager> mScreens;
    bool mSaveProfileOnExit = false;

private:
    friend class LocationSave;

    // The pending entry of the command; false when there is none.
    bool RemovePending(const TCommand* command);
    // The live lists, dropping expired links.
    std::vector<boost::shared_ptr<HiddenObjectsList>> LiveLists();
    void CountDownTrophyNotice(float dt);
    // Whether the point lies in the message rectangle.
    bool InMessageRect(int x, int y) const;
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::GamesBase)
