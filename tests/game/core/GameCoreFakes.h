#pragma once

// Recording stand-ins for what the game core asks of the game application: the application's
// services, the HUD and its spawner and the overlay screens, and a listener of the statistics
// events. Each writes what happens to it into a log it is given ("hud.Tick 0.5",
// "stats.OnGameStarted TestScreen"...).

#include "framework/sound/SoundManager.h"
#include "game/core/GameServices.h"
#include "support/StatsRecording.h"

#include <boost/serialization/export.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace BrioTest {

using GameLog = std::vector<std::string>;

// Index of the first entry of the log that starts with the text; -1 when none.
int FindInLog(const GameLog& log, const std::string& start);
// The entries that start with the text, in order.
GameLog EntriesOf(const GameLog& log, const std::string& start);

class FakeSoundInstance : public Brio::SoundInstance {
public:
    void Release() override { released = true; }
    void SetBaseVolume(float) override {}
    void SetBasePan(int) override {}
    void AdjustPitch(float) override {}
    void SetVolume(float) override {}
    void SetPan(int) override {}
    float GetLength() override { return 1.0f; }
    bool Play(bool, bool) override { return true; }
    void Stop() override {}
    void Pause() override {}
    bool IsPlaying() override { return !released; }
    bool IsReleased() override { return released; }
    float GetVolume() override { return 1.0f; }
    void Update(float) override {}
    void SetFadeOutRate(float rate) override { fadeRate = rate; }

    bool released = false;
    float fadeRate = 0.0f;
};

class RecordingHud : public Brio::TMenuIntereface {
public:
    explicit RecordingHud(GameLog& log) : mLog(&log) {}
    // What a load makes: it logs nowhere.
    RecordingHud();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::TMenuIntereface>(*this);
    }

    void SetPanelMode(int mode) override;
    // Logs the change; runs the callback at once unless holdPanelChange is set.
    void ChangePanelMode(int mode, boost::function<void()> onChanged) override;
    void BringButtonsToFront() override;
    void ShowLocationHint() override;
    void AddPoints(int points) override;
    void SetPoints(int points) override;
    void ShowHoleHighlight(float x, float y, bool show) override;
    void NotifyNewNote() override;
    void FlyToJournal(float x, float y) override;
    void ShowTrophyAward(const std::wstring& name) override;
    bool IsMenuShown() const override { return menuShown; }
    bool IsBusy() const override { return busy; }
    bool IsTrophyShown() const override { return trophyShown; }
    void BeginClose(float seconds) override;
    void DisableButtons(bool disable) override;
    bool AreButtonsDisabled() const override { return buttonsDisabled; }
    void Build() override;
    void DrawOverlay(Brio::Graphics& g) override;
    void Tick(float dt) override;
    void KeyDown(int key) override;
    void OnScreenRemoved() override;
    bool IsHelpShown() const override { return helpShown; }
    void SetYesNoOnly(bool only) override;
    void SetJournalFrozen(bool frozen) override;
    void SetMenuAllowed(bool allowed) override;

    bool menuShown = false;
    bool helpShown = false;
    bool trophyShown = false;
    bool busy = false;
    bool buttonsDisabled = false;
    std::vector<std::wstring> notices;
    bool holdPanelChange = false;
    boost::function<void()> pendingPanelChange;

private:
    GameLog* mLog;
};

class RecordingSpawner : public Brio::TMenuSpawner {
public:
    explicit RecordingSpawner(GameLog& log) : mLog(&log) {}
    boost::shared_ptr<Brio::TMenuIntereface> Create(Brio::GamesBase& screen) override;

    // The HUD of the screen made last.
    boost::shared_ptr<RecordingHud> last;

private:
    GameLog* mLog;
};

class FakeOverlayScreen : public Brio::IOverlayScreen {
public:
    FakeOverlayScreen() = default;
    explicit FakeOverlayScreen(GameLog& log) : mLog(&log) {}
    bool IsActive() const override { return active; }
    void Show() override;
    void Hide() override { active = false; }
    void BringWidgetsToFront() override;
    void SetScene(const boost::shared_ptr<Brio::Scene>& shown) override { scene = shown; }
    void SetDisplayTime(float seconds) override;

    bool active = false;
    boost::shared_ptr<Brio::Scene> scene;
    float displayTime = 0.0f;

private:
    GameLog* mLog = nullptr;
};

class RecordingScreens : public Brio::IScreensManager {
public:
    explicit RecordingScreens(GameLog& log) : mLog(&log) {}
    std::shared_ptr<Brio::IOverlayScreen> AddScreen(const std::string& name,
                                                    std::shared_ptr<Brio::IOverlayScreen> screen) override;
    void Update(float dt) override;
    void Draw(Brio::Graphics& g) override;
    void BringAllToFront() override;

    std::map<std::string, std::shared_ptr<Brio::IOverlayScreen>> screens;

private:
    GameLog* mLog;
};

// The application's services; registers itself as the running game application while it
// lives, with a recording HUD spawner installed.
class FakeGameApp : public Brio::IGameApp {
public:
    FakeGameApp();
    ~FakeGameApp() override;

    int GetIntProperty(const std::string& name) override;
    std::shared_ptr<Brio::SoundInstance> PlaySample(int soundId, int pan, float volume, bool looping) override;
    void ReleaseSoundInstance(const std::shared_ptr<Brio::SoundInstance>& instance) override;
    float GetMusicVolume() override { return musicVolume; }
    void SetMusicVolume(float volume) override { musicVolume = volume; }
    float GetSfxVolume() override { return sfxVolume; }
    void SetSfxVolume(float volume) override { sfxVolume = volume; }
    bool GetCustomCursors() override { return customCursors; }
    void SetCustomCursors(bool enabled) override { customCursors = enabled; }
    Brio::NotebookInfo* GetNotebookInfo() override { return notebook; }
    void RemoveScreenDeferred(Brio::GamesBase& screen) override;
    void PopToBottomScreen() override;
    std::shared_ptr<Brio::IScreensManager> CreateScreensManager(Brio::GamesBase& screen) override;
    bool IsSpecialStartMode() override { return specialStart; }
    // A logging major-hint screen, kept in majorHint.
    std::shared_ptr<Brio::IOverlayScreen> CreateFadingSceneScreen(Brio::GamesBase& screen) override;
    // The string of the table, else the id.
    std::wstring GetString(const std::string& id) override;
    bool LoadProperties(const std::string& path) override;
    Brio::Image* GetCursorImage(int index) override { return cursorImages[index & 15]; }
    void SetCursorImage(int index, Brio::Image* image) override { cursorImages[index & 15] = image; }
    void SetCursor(int index) override { cursor = index; }
    int GetCursor() override { return cursor; }
    // Logged and kept in pushedScreens.
    void PushScreen(std::shared_ptr<Brio::Widget> screen, bool replace) override;

    // --- the screen stack, logged ("app.PushScreenDeferred TestScreen"), kept in pushedScreens ---
    void PushScreenDeferred(std::shared_ptr<Brio::Widget> screen, bool replace) override;
    void PopScreenDeferred() override;
    // makeLocation's answer, logged; not listed without it.
    Brio::sLocationMade MakeLocation(const std::string& className) override;
    std::function<Brio::sLocationMade(const std::string&)> makeLocation;

    GameLog log;
    std::map<std::string, int> properties;
    float musicVolume = 0.5f;
    float sfxVolume = 0.5f;
    bool customCursors = true;
    bool specialStart = false;
    std::map<std::string, std::wstring> strings;
    Brio::Image* cursorImages[16] = {};
    int cursor = 0;
    Brio::NotebookInfo* notebook = nullptr;
    std::vector<std::shared_ptr<Brio::Widget>> pushedScreens;
    // Sound ids that get no instance.
    std::vector<int> silentSounds;
    std::vector<std::shared_ptr<FakeSoundInstance>> played;
    std::vector<std::shared_ptr<Brio::SoundInstance>> releasedInstances;
    std::shared_ptr<RecordingSpawner> spawner;
    // Writes the statistics events into the log ("stats.OnCorrectMove TestScreen"); a test
    // adds it to the collector of the profile it watches.
    std::shared_ptr<StatsRecorder> stats = std::make_shared<StatsRecorder>(log, "stats.");
    // The screens manager of the screen made last.
    std::shared_ptr<RecordingScreens> screens;
    std::shared_ptr<FakeOverlayScreen> majorHint;
    // When set, they make the screens manager and the major-hint overlay instead of the
    // recording ones (the game's own, for the tests of the overlays).
    std::function<std::shared_ptr<Brio::IScreensManager>(Brio::GamesBase&)> makeScreens;
    std::function<std::shared_ptr<Brio::IOverlayScreen>(Brio::GamesBase&)> makeMajorHint;
};

} // namespace BrioTest

BOOST_CLASS_EXPORT_KEY2(BrioTest::RecordingHud, "RecordingHud")
