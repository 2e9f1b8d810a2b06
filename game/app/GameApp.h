#pragma once
// The game's application.

#include "framework/app/BrioAppBase.h"
#include "framework/scene/Command.h"
#include "game/app/LocationFactory.h"
#include "game/core/GameServices.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/weak_ptr.hpp>

namespace Brio {

class GamesBase;
class NotebookInfo;
class ResourceManager;
class Widget;

// The game's application: its identity and the class-wide settings of the game classes, the
// chapter table, the location factory, the start-up (the game data mounted, the resource lists,
// atlases and string tables read, the splash screens, the loading screen while a loading thread
// loads the common groups, the intro, the main menu), and the stack of screens. Every screen
// (splash, loading, intro, menu, location, minigame, notebook, cutscene) is a widget held on
// the stack; the top one is shown, enabled and has the keyboard focus. Stack changes that
// screens ask for while a frame runs are queued and run at the end of the application's update,
// the latest request first.
class GameApp : public BrioAppBase, public IGameApp {
public:
    using ScreenPtr = std::shared_ptr<Widget>;

    // Identity, class-wide settings and the chapter table; registers itself as the game
    // application.
    GameApp();
    ~GameApp() override;

    // MountData, before the window exists.
    void PreInit() override;
    // LoadResources, once the window and the renderer exist.
    void Init() override;
    // The base's update (every screen's update); then, while the application runs: the
    // loading screen's removal when asked for, the queued stack operations, the end of the
    // game once the stack has become empty, and the application's own timed commands.
    void Update(float step) override;
    // The frame, then the screens that left the stack during it are let go.
    void DrawFrame() override;
    // The window's close button, Alt+F4: HandleCloseRequest.
    void OnClose() override;
    // The screens leave the widget manager and the stack, the common groups and the chapter
    // table go, the base's shutdown runs, then the game's global objects go (the HUD maker
    // with them).
    void Shutdown() override;
    // After each resource a group load finished (on the loading thread): the loading screen is
    // redrawn at the next update.
    void OnResourceLoaded() override { OnLoadingProgress(); }
    // A background load begins: the loading screen of the form (-1 the title form, else the
    // in-game one) is pushed unless one is there, and the progress counts from 0 of the form
    // value. True.
    bool StartLoading(int form) override;
    // The background loader's batch ended (on its thread): the loading screen leaves the stack
    // at the next update.
    void LoadingDone() override { mBatchLoaded = true; }

    // --- the screen stack ---
    // The top screen: enabled, shown, in the widget manager, focused, told it is the top
    // (Widget::OnBecameTop), and its view handed to the zoom manager. Nothing on an empty stack.
    virtual void RefreshScreens();
    // The top is told it is covered (Widget::OnCovered), then leaves the widget manager (with
    // replace, staying on the stack) or is hidden and disabled; the screen goes on top, sized
    // to the game area, and the stack is refreshed.
    void PushScreen(ScreenPtr screen, bool replace) override;
    // Leaves the widget manager in every case; every stack entry of the screen goes.
    virtual void RemoveScreen(Widget* screen);
    virtual void PopScreen();
    // Queued forms, run in the next update of the running application, the latest first; an
    // operation queued while the queue runs waits for the update after.
    virtual void RemoveScreenDeferred(Widget* screen);
    void PopScreenDeferred() override;
    // Pops every screen above the bottom one.
    virtual void PopToBottomDeferred();
    void PushScreenDeferred(ScreenPtr screen, bool replace) override;
    // Any operation, queued as the stack operations are.
    void QueueOperation(boost::function<void()> operation) { Defer(std::move(operation)); }
    // Bottom first.
    const std::vector<ScreenPtr>& GetScreens() const { return mScreens; }
    Widget* GetTopScreen() const { return mScreens.empty() ? nullptr : mScreens.back().get(); }

    // --- the loading screen ---
    void SetLoadingScreen(ScreenPtr screen) { mLoadingScreen = std::move(screen); }
    const ScreenPtr& GetLoadingScreen() const { return mLoadingScreen; }
    // The loading screen leaves the stack in the next update of the running application.
    virtual void RequestLoadingScreenRemoval() { mLoadingScreenRemoval = true; }
    // Any thread: the loading screen is redrawn at the next update.
    virtual void OnLoadingProgress() { mLoadingProgressed = true; }

    // --- ending ---
    // The main menu on top asks its exit question. A playable top screen asks its quit question
    // (its HUD's) and is paused meanwhile; the yes answer is SaveAndQuit. Any other top screen,
    // or one that cannot ask, gets the request again 2 s later, until one asks. On an empty
    // stack the game ends at once.
    virtual void HandleCloseRequest();
    // A playable top screen is unpaused, saves the game in progress (with the game screens
    // under it) and is told the game is quitting; then the main loop ends. A save that fails ends nothing: the screen shows why
    // and the player plays on.
    void SaveAndQuit() override;
    // SIGTERM and its kin (and a lost display): saves as the quit question's yes answer does,
    // without asking, and ends whatever the save gave; a failed one is told on standard error
    // and makes the exit status 1.
    void OnTerminationRequest() override;
    // The game screens under the top one, top first, each once: a minigame's location saves
    // after it on the way out, as the location would on top.
    std::vector<GamesBase*> GameScreensBelowTop() const;

    // MountData: "Game.pak" beside the executable (else in "../Resources/" or "../../../"
    // from it), else the data folders; then the start-up string tables and the localized
    // window title (the product title stays when the text is missing). Missing or damaged game
    // data ends the start-up with a message.
    void MountData();
    // The base initialisation, the resource lists, atlases, optional trophy texts and the
    // points table; then the splash screen, or with "/cutscene <script>" that cutscene alone.
    void LoadResources();
    // For "/cutscene <script>", on the main thread: the groups and the resource list the loading
    // thread reads, the class-wide settings, the cutscenes' and the locations' texts; a failure
    // ends the start.
    void LoadCutsceneData();
    // The title group at once, the loading screen, then the loading thread for the rest.
    void OnSplashesDone();
    // Groups "WowScreen", "CommonGame1" and "CommonGame2", the second resource list, then the
    // class-wide settings of the game classes in their order; a failure is kept for the
    // completion.
    void LoadingThreadProc() override;
    // On the main thread: a loading failure ends the game with its message; otherwise the
    // loading screen goes, the music's play lists are read, the cursors installed (custom ones
    // unless the player turned them off), the title group released and the intro pushed.
    void LoadingThreadCompleted() override;

    // The text of a loading-thread failure; empty when none.
    const std::string& GetLoadingError() const { return mLoadingError; }
    bool AreSplashesDone() const { return mSplashesDone; }
    TCommandManager& GetCommandManager() { return mCommands; }
    // The class-wide settings made so far, by name, in the order they were made.
    const std::vector<std::string>& GetClassSettings() const { return mClassSettings; }
    LocationFactory& GetLocationFactory() { return mLocations; }

    // --- IGameApp ---
    int GetIntProperty(const std::string& name) override { return BrioAppBase::GetIntProperty(name); }
    std::shared_ptr<SoundInstance> PlaySample(int soundId, int pan, float volume, bool looping) override;
    using BrioAppBase::PlaySample;
    void ReleaseSoundInstance(const std::shared_ptr<SoundInstance>& instance) override;
    float GetMusicVolume() override { return BrioAppBase::GetMusicVolume(); }
    void SetMusicVolume(float volume) override { BrioAppBase::SetMusicVolume(volume); }
    float GetSfxVolume() override { return BrioAppBase::GetSfxVolume(); }
    void SetSfxVolume(float volume) override { BrioAppBase::SetSfxVolume(volume); }
    bool GetCustomCursors() override { return GetCustomCursorsEnabled(); }
    void SetCustomCursors(bool enabled) override { SetCustomCursorsEnabled(enabled); }
    // The chapter table; null after the shutdown.
    NotebookInfo* GetNotebookInfo() override { return mNotebook.get(); }
    void RemoveScreenDeferred(GamesBase& screen) override;
    void PopToBottomScreen() override { PopToBottomDeferred(); }
    // A cScreensManager of the screen.
    std::shared_ptr<IScreensManager> CreateScreensManager(GamesBase& screen) override;
    // A cFadingSceneScreen.
    std::shared_ptr<IOverlayScreen> CreateFadingSceneScreen(GamesBase& screen) override;
    // "/cutscene" or "/HO" was given.
    bool IsSpecialStartMode() override;
    // 1 when the script "/cutscene" named did not read whole, or when the save of an end asked
    // from outside (OnTerminationRequest) failed.
    int GetExitStatus() override { return mCutsceneScriptFailed || mUnattendedSaveFailed ? 1 : 0; }
    std::wstring GetString(const std::string& id) override { return BrioAppBase::GetString(id); }
    using BrioAppBase::GetString;
    // A table that fails to read is reported and leaves the texts as they were.
    bool LoadProperties(const std::string& path) override { return BrioAppBase::LoadProperties(path, false); }
    using BrioAppBase::LoadProperties;
    Image* GetCursorImage(int index) override { return BrioAppBase::GetCursorImage(index); }
    void SetCursorImage(int index, Image* image) override { BrioAppBase::SetCursorImage(index, image); }
    void SetCursor(int cursor) override { BrioAppBase::SetCursor(cursor); }
    int GetCursor() override { return BrioAppBase::GetCursor(); }
    sLocationMade MakeLocation(const std::string& className) override { return mLocations.Make(className, this); }

private:
    // Shows the message and throws it: a fatal error, which ends the game with exit code 1.
    [[noreturn]] void FailStartup(const std::string& text);
    // A screen leaving the stack lives until the end of the frame.
    void Retire(ScreenPtr screen);
    // The operation runs in the next update, before those queued earlier.
    void Defer(boost::function<void()> operation);
    // The settings of the game classes made by the loading thread, each written down.
    void SetClassSettings(ResourceManager& resources);
    void Setting(const char* name) { mClassSettings.push_back(name); }
    void ReleaseClassSettings();

    bool mLoadingScreenRemoval = false;
    std::atomic<bool> mLoadingProgressed{false};
    ScreenPtr mLoadingScreen;
    std::vector<ScreenPtr> mScreens;
    std::vector<boost::function<void()>> mStackOperations;
    // Set once a screen was on the stack: only a stack that has become empty ends the game.
    bool mHadScreens = false;
    std::vector<ScreenPtr> mRetired;
    std::shared_ptr<NotebookInfo> mNotebook;
    TCommandManager mCommands;
    boost::weak_ptr<TCommand> mCloseRetry;
    bool mSplashesDone = false;
    bool mCutsceneScriptFailed = false;
    bool mUnattendedSaveFailed = false;
    // Written by the loading thread, read on the main thread once the thread has ended.
    std::string mLoadingError;
    std::array<Image*, 16> mLoadedCursors = {};
    std::vector<std::string> mClassSettings;
    std::atomic<bool> mBatchLoaded{false};
    LocationFactory mLocations;
};

// The game's application factory, handed to the service registry by the program's entry.
void CreateGameApp(std::shared_ptr<IApplication>& app);

} // namespace Brio
