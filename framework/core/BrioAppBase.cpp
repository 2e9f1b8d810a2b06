#include "framework/core/BrioAppBase.h"

#include "framework/core/Buffer.h"
#include "framework/core/OSServices.h"
#include "framework/core/Random.h"
#include "framework/core/CritSect.h"
#include "framework/core/MemoryTracker.h"
#include "framework/core/Profiler.h"
#include "framework/core/StringUtils.h"
#include "framework/core/System.h"
#include "framework/graphics/Renderer.h"
#include "framework/input/BrioAppInputListener.h"
#include "framework/input/InputManager.h"
#include "framework/input/ZoomManager.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/resources/PakInterface.h"
#include "framework/resources/PropertiesParser.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Scene.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "platform/CommandLine.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Brio {

BrioAppBase* gApp = nullptr;
std::shared_ptr<ResourceManager> gResourceManager;
float gGameTime = 0.0f;
std::string gCmdLineCutscene;
bool gCmdLineCutsceneGiven = false;
bool gCmdLineHOSceneGiven = false;

namespace {

// Clears a flag when the scope ends, whichever way it ends.
class ClearOnExit {
public:
    explicit ClearOnExit(std::atomic<bool>& flag) : mFlag(flag) {}
    ~ClearOnExit() { mFlag = false; }
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;

private:
    std::atomic<bool>& mFlag;
};

// A volume factor as the settings store it: x 100, truncated toward zero. The product is
// taken in double precision, so that 0.29 (a little less in single precision) gives 28.
int VolumeSetting(float volume)
{
    return static_cast<int>(static_cast<double>(volume) * 100.0);
}

// An optional sign and decimal digits, nothing else, within the int range.
bool ParseDecimal(const std::string& text, int& out)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    value = negative ? -value : value;
    if (value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

BrioAppBase::BrioAppBase()
{
    gApp = this;
    gResourceManager = System::GetResourceManager();
    mResourceManager = gResourceManager;
    mExeName = GetExeName();
}

BrioAppBase::~BrioAppBase()
{
    mResourceGroups.Clear();
    if (gApp == this)
        gApp = nullptr;
}

void BrioAppBase::ParseCommandLine(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        HandleCmdLineParam(argv[i] ? argv[i] : "");
}

void BrioAppBase::HandleCmdLineParam(const std::string& param)
{
    static const std::string kTestScreen = "-show_test_screen";
    if (param.compare(0, kTestScreen.size(), kTestScreen) == 0) {
        const std::string number = param.substr(kTestScreen.size());
        if (!ParseDecimal(number, mTestScreen))
            std::fprintf(stderr, "-show_test_screen: '%s' is not a number\n", number.c_str());
    } else if (param == "-atlas_only") {
        mAtlasOnly = true;
    }
}

void BrioAppBase::ParseCmdLine()
{
    ParseCmdLineFrom(platform::ProcessCommandLine());
}

void BrioAppBase::ParseCmdLineFrom(const std::string& commandLine)
{
    std::size_t from = 0;
    bool tail = true;
    if (!commandLine.empty() && commandLine[0] == '"') {
        const std::size_t quote = commandLine.find('"', 1);
        if (quote == std::string::npos)
            tail = false;
        else
            from = quote + 1;
    }
    if (tail) {
        const std::size_t space = commandLine.find(' ', from);
        if (space != std::string::npos)
            ParseCmdLineString(commandLine.substr(space + 1));
    }
    mCmdLineParsed = true;
}

void BrioAppBase::ParseCmdLineString(const std::string& text)
{
    if (HandleCutsceneSwitch(text) || HandleHOSwitch(text))
        return;
    std::string name;
    std::string value;
    bool inQuotes = false;
    bool inValue = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool ended = false;
        if (c == '"') {
            inQuotes = !inQuotes;
            ended = !inQuotes;
        } else if (c == ' ' && !inQuotes) {
            ended = true;
        } else if (c == '=') {
            inValue = true;
        } else {
            (inValue ? value : name) += c;
        }
        // With an empty name nothing is reset: a value carries into the next token.
        if ((ended || i + 1 == text.size()) && !name.empty()) {
            HandleParam(name, value);
            name.clear();
            value.clear();
            inValue = false;
        }
    }
}

bool BrioAppBase::HandleCutsceneSwitch(const std::string& text)
{
    static const std::string kSwitch = "/cutscene";
    const std::size_t at = text.find(kSwitch);
    if (at == std::string::npos)
        return false;
    gCmdLineCutscene = TrimString(text.substr(at + kSwitch.size()));
    gCmdLineCutsceneGiven = true;
    return true;
}

bool BrioAppBase::HandleHOSwitch(const std::string& text)
{
    if (text.find("/HO") == std::string::npos)
        return false;
    gCmdLineHOSceneGiven = true;
    return true;
}

void BrioAppBase::SaveSettings()
{
    const std::shared_ptr<IConfiguration> config = System::GetProfileManager();
    if (!config)
        return;
    config->SetInt("MasterVolume", VolumeSetting(mMasterVolume));
    config->SetInt("MusicVolume", VolumeSetting(mMusicVolume));
    config->SetInt("SfxVolume", VolumeSetting(mSfxVolume));
    config->SetInt("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    config->SetInt("CustomCursors", GetCustomCursorsEnabled() ? 1 : 0);
    config->SetInt("InProgress", 0);
    config->SaveCurrentProfile();
}

void BrioAppBase::LoadSettings()
{
    const std::shared_ptr<IConfiguration> config = System::GetProfileManager();
    if (!config)
        return;
    int value = 0;
    config->GetInt("MasterVolume", value, 100);
    mMasterVolume = static_cast<float>(value / 100.0);
    config->GetInt("MusicVolume", value, 100);
    mMusicVolume = static_cast<float>(value / 100.0);
    config->GetInt("SfxVolume", value, 100);
    mSfxVolume = static_cast<float>(value / 100.0);
    config->GetInt("Muted", value, 0);
    // A negative count from a damaged file would never mute.
    mMuteCount = std::max(value, 0);
    mAutoMuteCount = 0;
    config->GetInt("CustomCursors", value, 1);
    SetCustomCursorsEnabled(value != 0);
    config->SetInt("InProgress", 1);
    config->SaveCurrentProfile();
}

void BrioAppBase::Init()
{
    InitApp();
    Start();
}

void BrioAppBase::InitApp()
{
    mMainThread = std::this_thread::get_id();
    mMainThreadKnown = true;
    if (mQuitRequested)
        return;
    LoadSettings();
    if (!mCmdLineParsed)
        ParseCmdLine();
    if (auto services = System::GetServices())
        mRandomSeed = static_cast<int>(services->GetTime());
    SRand(static_cast<unsigned int>(mRandomSeed));
    SetSfxVolume(mSfxVolume);
    SetMusicVolume(mMusicVolume);
    SetMasterVolume(mMasterVolume);
    if (auto input = System::GetInputManager())
        input->AddListener(std::make_shared<BrioAppInputListener>(this));
}

void BrioAppBase::Start()
{
    if (mQuitRequested)
        return;
    if (mStartLoadingAtStart)
        StartLoadingThread();
}

void BrioAppBase::UpdateFrame()
{
    const auto services = System::GetServices();
    const double now = services ? services->GetTime() : 0.0;
    float dt = 0.0f;
    if (!mFirstFrame)
        dt = static_cast<float>(now - mLastFrameTime);
    mFirstFrame = false;
    mLastFrameTime = now;
    // A clock never goes back, but a step must never be negative whatever the clock does.
    if (dt < 0.0f)
        dt = 0.0f;

    mFpsTime += dt;
    if (mFpsTime >= 1.0f) {
        mFpsTime -= 1.0f;
        mLastFps = mFrameCount;
        mFrameCount = 0;
    }

    if (dt > 0.1f)
        dt = 0.1f;
    const float step = dt * mTimeScale;
    if (mActive)
        Update(step);
    gGameTime += dt;
    if (auto zoom = System::GetZoomManager())
        zoom->UpdateAnimation(step);
}

void BrioAppBase::Update(float step)
{
    if (mLoadingDone && !mCompletionHandled) {
        SetCurrentThreadPriority(0);
        mCompletionHandled = true;
        mPriorityRaised = false;
        LoadingThreadCompleted();
    }
    if (mCloseDeferred && !mLoadingInProgress) {
        mCloseDeferred = false;
        OnClose();
    }
    if (!mMinimized) {
        if (auto music = System::GetMusicInterface())
            music->Update(step);
        if (auto sound = System::GetSoundManager())
            sound->Update(step);
    }
}

void BrioAppBase::DrawFrame()
{
    Draw();
    DeleteDeferred();
}

void BrioAppBase::Draw()
{
    // An empty frame: the renderer clears and presents (paced by vertical sync).
    if (const auto renderer = System::GetRenderer()) {
        renderer->BeginFrame();
        renderer->EndFrame();
    }
    ++mFrameCount;
}

void BrioAppBase::DeferDelete(DeferredObject* object)
{
    mDeferred.push_back(object);
}

void BrioAppBase::DeleteDeferred()
{
    // Deleting may queue more objects; those wait for the next call.
    std::vector<DeferredObject*> objects;
    objects.swap(mDeferred);
    for (DeferredObject* object : objects)
        delete object;
}

void BrioAppBase::OnCloseRequest()
{
    // While a group loads the request waits for Update, after the load.
    if (mLoadingInProgress) {
        mCloseDeferred = true;
        return;
    }
    OnClose();
}

bool BrioAppBase::WantsFullscreen()
{
    return !mWindowedAllowed || (mFullscreenAllowed && mFullscreenWish);
}

void BrioAppBase::SetActive(bool active)
{
    if (active == mActive)
        return;
    mActive = active;
    if (active)
        Unmute(true);
    else
        Mute(true);
    UpdateRunningState();
}

void BrioAppBase::SetMinimized(bool minimized)
{
    if (minimized == mMinimized)
        return;
    mMinimized = minimized;
    if (minimized)
        Mute(true);
    else
        Unmute(true);
    // Activation and restore may arrive in either order: the running state follows both.
    UpdateRunningState();
}

void BrioAppBase::UpdateRunningState()
{
    const bool running = mActive && !mMinimized;
    if (running == mRunning)
        return;
    mRunning = running;
    if (running) {
        if (mMuteWhenInactive)
            Unmute(true);
        OnActivated();
    } else {
        if (mMuteWhenInactive)
            Mute(true);
        OnDeactivated();
    }
}

void BrioAppBase::OnDeactivated()
{
    if (auto input = System::GetInputManager())
        input->ResetInput();
}

void BrioAppBase::OnDisplayModeChanged(bool fullScreen)
{
    mWindowed = !fullScreen;
    OnModeChange();
}

std::wstring BrioAppBase::GetProductNameW()
{
    std::wstring wide;
    wide.reserve(mProductName.size());
    for (const char c : mProductName)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

bool BrioAppBase::UseSystemCursor()
{
    if (!mSystemCursorEnabled)
        return false;
    return !mCustomCursorsEnabled || GetCursorImage(mCursor) == nullptr;
}

bool BrioAppBase::SetCursorImage(int index, Image* image)
{
    if (index < 0 || index >= 16)
        return false;
    mCursorImages[index] = image;
    return true;
}

Image* BrioAppBase::GetCursorImage(int index) const
{
    if (index < 0 || index >= 16)
        return nullptr;
    return mCursorImages[index];
}

void BrioAppBase::SetMasterVolume(float volume)
{
    mMasterVolume = volume;
    const float applied = mMuteCount > 0 ? 0.0f : volume;
    if (auto sound = System::GetSoundManager())
        sound->SetMasterVolume(applied);
    if (auto music = System::GetMusicInterface())
        music->SetMasterVolume(applied);
}

void BrioAppBase::SetMusicVolume(float volume)
{
    mMusicVolume = volume;
    if (auto music = System::GetMusicInterface())
        music->SetVolume(volume);
}

void BrioAppBase::SetSfxVolume(float volume)
{
    mSfxVolume = volume;
    if (auto sound = System::GetSoundManager())
        sound->SetVolume(volume);
}

void BrioAppBase::Mute(bool automatic)
{
    ++mMuteCount;
    if (automatic)
        ++mAutoMuteCount;
    SetMasterVolume(mMasterVolume);
}

void BrioAppBase::Unmute(bool automatic)
{
    if (mMuteCount <= 0)
        return;
    --mMuteCount;
    if (automatic && mAutoMuteCount > 0)
        --mAutoMuteCount;
    SetMasterVolume(mMasterVolume);
}

void BrioAppBase::ShowMessage(const std::string& text)
{
    if (auto services = System::GetServices())
        services->ShowMessage(text);
}

void BrioAppBase::RequestQuit()
{
    if (mMainThreadKnown && std::this_thread::get_id() != mMainThread) {
        mAbortLoading = true;
        return;
    }
    mQuitRequested = true;
}

void BrioAppBase::QuitWithError()
{
    mFailed = true;
    RequestQuit();
}

bool BrioAppBase::ToggleShowFps()
{
    mShowFps = !mShowFps;
    return mShowFps;
}

void BrioAppBase::ToggleSlowMotion()
{
    mTimeScale = mTimeScale == 1.0f ? 0.11f : 1.0f;
}

void BrioAppBase::ToggleProfiler()
{
    if (!IsProfiling()) {
        ProfileStart(false);
        return;
    }
    ProfileStop();
    ShowMessage(GetProfileReport());
}

void BrioAppBase::DumpMemoryInfo()
{
    std::FILE* file = FOpen((GetExeFolder() + "/Dump.txt").c_str(), "wb");
    if (file == nullptr)
        return;
    GetMemoryTracker().DumpMemoryInfo(file);
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        resources->DumpTextureInfo(file);
    std::fclose(file);
}

Renderer* BrioAppBase::GetRendererPtr()
{
    return System::GetRenderer().get();
}

void BrioAppBase::StopMusicAndSave()
{
    if (auto music = System::GetMusicInterface())
        music->StopAllMusic();
    SaveSettings();
}

void BrioAppBase::Shutdown()
{
    StopMusicAndSave();
    DeleteDeferred();
    WaitForLoadingThread();
    SaveSettings();
    RequestQuit();
    // A batch of the background loader calls this application until it ends.
    WaitForLoaderIdle();
    gResourceManager.reset();
    mResourceManager.reset();
    WaitForLoadingThread();
    ReleaseGameGlobals();
}

bool BrioAppBase::LoadResourceGroup(const std::string& name,
                                    const std::function<bool(ResourceManager&)>& callback)
{
    if (mAbortLoading)
        return false;
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    if (!resources)
        return false;
    {
        mLoadingInProgress = true;
        const ClearOnExit clearLoading(mLoadingInProgress);
        resources->StartLoadResources(name);
        while (resources->LoadNextResource()) {
            ++mLoadedCount;
            if (mQuitRequested)
                return false;
            OnResourceLoaded();
        }
    }
    if (resources->HadError() || (callback && !callback(*resources))) {
        ReportResourceError(false);
        mAbortLoading = true;
        return false;
    }
    return true;
}

void BrioAppBase::ReportResourceError(bool fatal)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    const std::string text = resources ? resources->GetErrorText() : std::string();
    if (!fatal || !System::GetServices()) {
        std::fprintf(stderr, "Resource error: %s\n", text.c_str());
        std::fflush(stderr);
    }
    if (fatal) {
        ShowMessage(text);
        std::exit(1);
    }
}

void BrioAppBase::LoadResourceManifest(const std::string& path)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    if (!resources || !resources->ParseResourcesFile(path))
        ReportResourceError(true);
}

void BrioAppBase::StartLoadingThread()
{
    if (mLoadingStarted)
        return;
    mPriorityRaised = true;
    SetCurrentThreadPriority(1);
    mLoadingStarted = true;
    if (!StartThread(&BrioAppBase::LoadingThreadEntry, this, 0)) {
        // Nothing would ever load: the program ends rather than wait for it.
        std::fprintf(stderr, "The loading thread cannot be started\n");
        mLoadingStarted = false;
        mPriorityRaised = false;
        SetCurrentThreadPriority(0);
        QuitWithError();
    }
}

void BrioAppBase::LoadingThreadEntry(void* app)
{
    auto* self = static_cast<BrioAppBase*>(app);
    self->LoadingThreadProc();
    // The last touch of the application: WaitForLoadingThread may return from here on.
    self->mLoadingDone = true;
}

void BrioAppBase::WaitForLoadingThread()
{
    while (mLoadingStarted && !mLoadingDone)
        SleepMs(20);
}

float BrioAppBase::GetLoadingProgress()
{
    const int total = mLoadTotal;
    if (!mLoadingStarted || total == 0)
        return 0.0f;
    return std::min(static_cast<float>(mLoadedCount) / static_cast<float>(total), 1.0f);
}

bool BrioAppBase::LoadProperties(const std::string& path, bool required)
{
    PropertiesParser parser(this);
    if (parser.ParsePropertiesFile(path))
        return true;
    if (!required)
        return true;
    std::fprintf(stderr, "%s\n", parser.GetErrorText().c_str());
    return false;
}

void BrioAppBase::SetString(const std::string& id, const std::wstring& text)
{
    mStrings[id] = text;
}

bool BrioAppBase::LookupString(const std::string& id, std::wstring& out) const
{
    if (id.empty())
        return false;
    const auto found = mStrings.find(id);
    if (found == mStrings.end()) {
        out = StringToWString(id);
        return false;
    }
    out = found->second;
    return true;
}

std::wstring BrioAppBase::GetString(const std::string& id) const
{
    std::wstring text;
    LookupString(id, text);
    return text;
}

std::wstring BrioAppBase::GetString(const std::string& id, const std::string& def) const
{
    std::wstring text;
    if (!LookupString(id, text))
        return StringToWString(def);
    return text;
}

void BrioAppBase::LoadPropertiesScene(const std::string& name)
{
    const std::string path = "properties/" + name + ".xml";
    if (!FileExists(path))
        return;
    mPropertiesScene = Scene::Create();
    mPropertiesScene->LoadFile(path);
}

int BrioAppBase::GetIntProperty(const std::string& name) const
{
    if (!mPropertiesScene)
        return 1;
    int value = -66;
    mPropertiesScene->QueryVarInt(name, value, -66);
    return value;
}

bool BrioAppBase::FileExists(const std::string& path) const
{
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return false;
    PakFClose(file);
    return true;
}

bool BrioAppBase::ReadFileToBuffer(const std::string& path, Buffer& buffer) const
{
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    while (const std::size_t n = PakFRead(chunk, 1, sizeof chunk, file))
        bytes.insert(bytes.end(), chunk, chunk + n);
    PakFClose(file);
    buffer.Reset();
    buffer.Assign(bytes);
    return true;
}

bool BrioAppBase::DeleteFile(const std::string& path) const
{
    return RemoveFile(path.c_str());
}

} // namespace Brio
