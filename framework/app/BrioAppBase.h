#pragma once

// The framework's application base, BrioAppBase.

#include "framework/core/AppHooks.h"
#include "framework/core/IApplication.h"
#include "framework/graphics/Geometry.h"
#include "framework/input/ZoomManager.h"
#include "framework/resources/ResourceGroup.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace Brio {

class Buffer;
class Graphics;
class Image;
class Renderer;
class ResourceManager;
class Scene;
class SoundInstance;
class WidgetManager;

// The framework's application: the widget manager at the root of every screen, the frame's
// time step and drawing, activation, volumes and muting, quitting, the window-mode wishes and
// deferred deletion. The game's GameApp derives it.
class BrioAppBase : public IApplication, public AppHooks {
public:
    // The longest time step of a frame, in seconds: a longer time between two frames (a stall)
    // advances the game by this much.
    static constexpr float kLongestStep = 0.1f;

    BrioAppBase();
    ~BrioAppBase() override;

    // IApplication
    void ParseCommandLine(int argc, char** argv) override;
    void PreInit() override {}
    void Init() override;
    void Shutdown() override;
    void UpdateFrame() override;
    void DrawFrame() override;
    void WindowEventArrived() override { mEventSinceDraw = true; }
    void OnCloseRequest() override;
    void KeepSettings() override { SaveSettings(); }
    void Quit() override { mQuit = true; }
    bool ShouldQuit() override { return mQuitRequested || mQuit; }
    bool WantsFullscreen() override;
    bool IsActive() override { return mActive; }
    void SetActive(bool active) override;
    void SetMinimized(bool minimized) override;
    bool BlocksScreenSaver() override { return false; }
    bool SuspendsOnMonitorOff() override { return false; }
    bool ForcesArrowCursor() override { return mArrowForced; }
    bool IsSingleInstance() override { return true; }
    std::wstring GetProductNameW() override;
    std::wstring GetTitle() override { return mTitle; }
    int GetWidth() override { return mWidth; }
    int GetHeight() override { return mHeight; }
    void OnTimer() override {}
    void OnDisplayModeChanged(bool fullScreen) override;
    void SetFullscreenAllowed(bool allowed) override { mFullscreenAllowed = allowed; }
    void SetWindowedAllowed(bool allowed) override { mWindowedAllowed = allowed; }
    void SetFullscreen(bool fullscreen) override { mFullscreenWish = fullscreen; }
    bool AllowsActivation() override { return true; }
    bool UseSystemCursor() override;
    int GetCursor() override { return mCursor; }
    bool IsLoading() override { return mLoadingInProgress; }
    std::string GetCompanyName() override { return mCompanyName; }
    std::string GetProductName() override { return mProductName; }

    // AppHooks: the calls of the same purpose below.
    BrioAppBase* HookedApp() final { return this; }
    int CurrentCursor() final { return GetCursor(); }
    void ChangeCursor(int cursor) final { SetCursor(cursor); }
    bool CustomCursorsShown() final { return GetCustomCursorsEnabled(); }
    std::wstring LocalizedString(const std::string& id) const final { return GetString(id); }
    void StoreString(const std::string& id, const std::wstring& text) final { SetString(id, text); }
    void DeleteLater(DeferredObject* object) final { DeferDelete(object); }
    bool LoaderStarting(int total) final { return StartLoading(total); }
    bool LoadGroup(const std::string& name) final { return LoadResourceGroup(name, nullptr); }
    void LoaderDone() final { LoadingDone(); }
    bool StopRequested() const final { return IsStopRequested(); }

    // The frame and its hooks.
    virtual void Update(float step);
    virtual void OnModeChange() {}
    virtual void LoadingThreadCompleted() {}
    virtual void LoadingThreadProc() {}
    // The settings in the global profile: volumes x 100, mute, custom cursors, "InProgress".
    virtual void SaveSettings();
    virtual void LoadSettings();
    virtual void ShowMessage(const std::string& text);
    virtual void DeferDelete(DeferredObject* object);
    virtual void RequestQuit();
    virtual void StopMusicAndSave();
    // The second reading of the command line: the tail of the process command line.
    virtual void ParseCmdLine();
    // A whole tail: "/cutscene <name>", "/HO", or name=value pairs (quotes keep spaces).
    virtual void ParseCmdLineString(const std::string& text);
    virtual void HandleParam(const std::string& name, const std::string& value)
    {
        (void)name;
        (void)value;
    }
    virtual bool HandleCutsceneSwitch(const std::string& text);
    virtual bool HandleHOSwitch(const std::string& text);
    virtual void Start();
    // The base part of Init (settings, command line, random seed, volumes).
    virtual void InitApp();
    virtual float GetMasterVolume() { return mMasterVolume; }
    virtual float GetMusicVolume() { return mMusicVolume; }
    virtual float GetSfxVolume() { return mSfxVolume; }
    virtual bool IsMuted() { return mMuteCount > 0; }
    virtual void SetMasterVolume(float volume);
    virtual void SetMusicVolume(float volume);
    virtual void SetSfxVolume(float volume);
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);
    // 0 to 1: loaded count / load total; 0 before the loading thread starts or without a total.
    virtual float GetLoadingProgress();
    virtual void OnActivated() {}
    virtual void OnDeactivated();
    // One frame of the widget tree, directly into the letterboxed viewport or through the back
    // render target (when the frame draws any widget), then the GUI layer, the custom cursor
    // and the debug overlay.
    virtual void Draw();
    virtual void OnClose() {}
    // The first reading: "-show_test_screen<N>" at the start, or exactly "-atlas_only".
    virtual void HandleCmdLineParam(const std::string& param);
    virtual void SetCustomCursorsEnabled(bool enabled) { mCustomCursorsEnabled = enabled; }
    virtual bool GetCustomCursorsEnabled() { return mCustomCursorsEnabled; }
    // Sound shortcuts; an empty pointer when the sound manager has no instance for the id.
    virtual std::shared_ptr<SoundInstance> PlaySample(unsigned int soundId, bool looping);
    virtual std::shared_ptr<SoundInstance> PlaySample(unsigned int soundId, int pan, bool looping);
    virtual std::shared_ptr<SoundInstance> PlaySample(unsigned int soundId, int pan, float volume, bool looping);
    virtual std::shared_ptr<SoundInstance> PlaySample(const std::string& resourceId, int pan, float volume,
                                                      bool looping);
    virtual std::shared_ptr<SoundInstance> PlaySample(const std::string& resourceId);
    // The background loader's calls: before a batch (with its record total) and after it.
    virtual bool StartLoading(int total) { (void)total; return true; }
    virtual void LoadingDone() {}
    // After each resource of a group load.
    virtual void OnResourceLoaded() {}

    // A counted handle to a resource group of this application.
    virtual ResourceGroupRef GetResourceGroup(const std::string& name) { return mResourceGroups.GetGroupRef(name); }
    // Loads a group on the calling thread, counting the resources loaded; the callback (may be
    // empty) checks the result. False when loading was aborted, quit was requested meanwhile,
    // or the group or the callback failed: then the error is reported and later loads refused.
    bool LoadResourceGroup(const std::string& name,
                           const std::function<bool(ResourceManager&)>& callback);
    // Shows the resource manager's error text; a fatal error then ends the program with exit
    // code 1. A group's failure is written to the error stream only.
    void ReportResourceError(bool fatal);
    // Reads a manifest into the registry's resource manager; a failure is fatal.
    void LoadResourceManifest(const std::string& path);
    int GetLoadedCount() const { return mLoadedCount; }

    // The command line taken from this text (the program's path, quoted or not, then the
    // tail); ParseCmdLine reads the process's own.
    void ParseCmdLineFrom(const std::string& commandLine);

    // Localized strings. LoadProperties reads a string table: false only when a required
    // file failed. A table read whole once is set again from what it held, without reading
    // its file again. A missing id is looked up as the id itself.
    bool LoadProperties(const std::string& path, bool required);
    void SetString(const std::string& id, const std::wstring& text);
    bool LookupString(const std::string& id, std::wstring& out) const;
    bool GetString(const std::string& id, std::wstring& out) const { return LookupString(id, out); }
    std::wstring GetString(const std::string& id) const;
    std::wstring GetString(const std::string& id, const std::string& def) const;
    const std::map<std::string, std::wstring>& GetStrings() const { return mStrings; }

    // The properties scene "properties/<name>.xml" and its integer variables (1 without a
    // scene, -66 for a name it lacks). A missing or damaged file is said and not used: the
    // scene stays as it was.
    void LoadPropertiesScene(const std::string& name);
    int GetIntProperty(const std::string& name) const;
    // Says which of the names the properties scene lacks, and which it holds as no whole number
    // from lowest to highest; those are then looked up as lacking (-66).
    void CheckIntProperties(const std::vector<std::string>& names, int lowest, int highest);

    bool FileExists(const std::string& path) const;
    bool ReadFileToBuffer(const std::string& path, Buffer& buffer) const;
    bool DeleteFile(const std::string& path) const;

    void SetCursor(int cursor) { mCursor = cursor; }
    void SetSystemCursorEnabled(bool enabled) { mSystemCursorEnabled = enabled; }
    bool IsSystemCursorEnabled() const { return mSystemCursorEnabled; }
    // Index 0-15; false (nothing stored) outside that range. The image is not owned.
    bool SetCursorImage(int index, Image* image);
    Image* GetCursorImage(int index) const;
    void DeleteDeferred();
    void QuitWithError();
    bool ToggleShowFps();
    void ToggleSlowMotion();
    void ToggleFullscreen() { mFullscreenWish = !mFullscreenWish; }
    // Starts the profiler, or stops it and shows its report.
    void ToggleProfiler();
    // Writes "Dump.txt" in the executable's folder: the memory tracker's usage summary, then
    // the resource manager's texture report.
    void DumpMemoryInfo();
    bool IsWindowedAllowed() const { return mWindowedAllowed; }
    bool IsFullscreenAllowed() const { return mFullscreenAllowed; }
    bool IsWindowed() const { return mWindowed; }
    Renderer* GetRendererPtr();
    const std::shared_ptr<WidgetManager>& GetWidgetManager() const { return mWidgetManager; }
    const std::shared_ptr<Image>& GetBackRenderTarget() const { return mBackRenderTarget; }
    // The source rectangle of the image's animation cel at the current game time.
    FRect GetAnimFrameRect(Image* image);

    // Colour conversions; components 0-255 in the low 24 bits, alpha 0xFF.
    static std::uint32_t HSLToRGB(int hue, int saturation, int lightness);
    static std::uint32_t RGBToHSL(int red, int green, int blue);
    // Each destination pixel keeps its source pixel's alpha.
    static void HSLToRGBPixels(const std::uint32_t* source, std::uint32_t* destination, int count);
    static void RGBToHSLPixels(const std::uint32_t* source, std::uint32_t* destination, int count);
    // Starts LoadingThreadProc on its own thread, once; the main thread runs above normal
    // priority until Update has handled its completion.
    void StartLoadingThread();
    // Polls every 20 ms until the loading thread is done; at once when it never started.
    void WaitForLoadingThread();
    bool IsLoadingDone() const { return mLoadingDone; }

    float GetTimeScale() const { return mTimeScale; }
    void SetTimeScale(float scale) { mTimeScale = scale; }
    int GetMuteCount() const { return mMuteCount; }
    int GetAutomaticMuteCount() const { return mAutoMuteCount; }
    bool IsMinimized() const { return mMinimized; }
    bool IsRunning() const { return mRunning; }
    bool HasFailed() const { return mFailed; }
    int GetLastFps() const { return mLastFps; }
    int GetFrameCount() const { return mFrameCount; }
    bool GetMuteWhenInactive() const { return mMuteWhenInactive; }
    void SetMuteWhenInactive(bool mute) { mMuteWhenInactive = mute; }
    bool IsAbortLoading() const { return mAbortLoading; }
    // Whether a reading under way should end: a quit was requested, or, on the main thread
    // before the first frame, a termination request (SIGTERM) waits. Any thread.
    bool IsStopRequested() const;

protected:
    // On the main thread before the main loop runs: a termination request ends the program as
    // the main loop would end it. True when the application is to quit.
    bool TakeTerminationRequest();
    void UpdateRunningState();
    // What a frame shows beside the screens: the zoom's view and the custom cursor.
    struct FrameLook {
        ZoomRect area, view;
        Image* cursor = nullptr;
        FRect cel;
        BrioVector2 cursorAt;
        bool operator==(const FrameLook& o) const;
    };
    FrameLook CurrentLook();
    // In place of drawing a frame: true where the window keeps showing the last one, which is
    // what this one would draw: neither the game's update nor a window event changed anything
    // since that frame was drawn, it was drawn so too and it drew what the frame before it did.
    bool RepeatLastFrame();
    // The custom cursor's picture, or null where none is drawn; where and which cel.
    Image* CustomCursor(BrioVector2& at, FRect& cel);
    void DrawCustomCursor(Renderer& renderer);
    void DrawDebugOverlay(Graphics& g, Renderer& renderer);
    static void LoadingThreadEntry(void* app);

    std::shared_ptr<Image> mBackRenderTarget;
    bool mUseBackRenderTarget = true;
    Image* mCursorImages[16] = {};
    int mCursor = 0;
    bool mSystemCursorEnabled = true;
    bool mCustomCursorsEnabled = true;
    bool mAtlasOnly = false;
    int mTestScreen = 0;
    bool mActive = true;
    std::atomic<bool> mLoadingInProgress{false};
    int mRandomSeed = 0;
    std::shared_ptr<WidgetManager> mWidgetManager;
    std::string mCompanyName;
    std::string mProductName = "Product";
    std::wstring mTitle = L"BrioApp";
    int mWidth = 1024;
    int mHeight = 768;
    float mMasterVolume = 1.0f;
    float mMusicVolume = 0.85f;
    float mSfxVolume = 0.85f;
    bool mCmdLineParsed = false;
    bool mSettingsLoaded = false;
    std::thread::id mMainThread;
    bool mMainThreadKnown = false;
    bool mArrowForced = false;
    std::atomic<bool> mQuitRequested{false};
    bool mWindowed = false;
    int mMuteCount = 0;
    int mAutoMuteCount = 0;
    bool mMuteWhenInactive = true;
    float mTimeScale = 1.0f;
    std::vector<DeferredObject*> mDeferred;
    bool mMinimized = false;
    bool mRunning = true;
    int mFrameCount = 0;
    float mFpsTime = 0.0f;
    int mLastFps = 0;
    bool mShowFps = false;
    bool mStartLoadingAtStart = true;
    std::atomic<bool> mLoadingStarted{false};
    std::atomic<bool> mLoadingDone{false};
    bool mCompletionHandled = false;
    bool mPriorityRaised = false;
    std::atomic<bool> mAbortLoading{false};
    std::atomic<int> mLoadTotal{0};
    std::atomic<int> mLoadedCount{0};
    // A close request that came while a group was loading, honoured once it ends.
    bool mCloseDeferred = false;
    std::map<std::string, std::wstring> mStrings;
    // A string table read without an error.
    struct StringTable {
        // By id, the last text the file gave each.
        std::vector<std::pair<std::string, std::wstring>> rows;
        // The other tables read that share an id with this one.
        std::vector<StringTable*> sharing;
        // Every id of the table has the table's text in the strings.
        bool current = false;
    };
    // Keeps the rows of a table just read and notes which tables share its ids.
    void AddStringTable(const std::string& path, std::vector<std::pair<std::string, std::wstring>> rows);
    // Sets the table's texts again unless they are all still set.
    void ApplyStringTable(StringTable& table);
    // A string was set outside the tables' own setting: none is known to be current.
    void ForgetCurrentStringTables();
    // By path.
    std::map<std::string, StringTable> mReadTables;
    // The rows of the table being read, while one is.
    std::vector<std::pair<std::string, std::wstring>>* mTableRows = nullptr;
    boost::shared_ptr<Scene> mPropertiesScene;
    std::string mPropertiesPath;
    std::set<std::string> mRefusedProperties;
    ResourceGroupTable mResourceGroups;
    bool mFailed = false;
    std::shared_ptr<ResourceManager> mResourceManager;
    bool mQuit = false;
    bool mFullscreenAllowed = true;
    bool mWindowedAllowed = true;
    bool mFullscreenWish = false;
    double mLastFrameTime = 0.0;
    bool mFirstFrame = true;
    // This pass's UpdateFrame ran the game's update.
    bool mUpdated = true;
    bool mEventSinceDraw = true;
    // The last frame drawn came from a pass with no update and no window event.
    bool mDrawnStill = false;
    // The widgets are yet to be marked for this pass's frame.
    bool mMarkPending = false;
    FrameLook mDrawnLook;
    // The renderer's statistics at the end of the last frame, for the debug overlay.
    int mMemoryStat = 0;
    int mAtlasStat = 0;
};

// The one application, from its construction on.
extern BrioAppBase* gApp;
// The registry's resource manager, from the application's construction to its shutdown.
extern std::shared_ptr<ResourceManager> gResourceManager;
// Seconds of game time: the sum of the clamped frame steps, before the time scale.
extern float gGameTime;
// The command line's "/cutscene <name>" and "/HO" switches, set during start-up.
extern std::string gCmdLineCutscene;
extern bool gCmdLineCutsceneGiven;
extern bool gCmdLineHOSceneGiven;

// A debug trace sink: it does nothing.
inline void LogDebugMessage(const std::string& text) { (void)text; }

} // namespace Brio
