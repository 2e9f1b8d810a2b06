#include "framework/core/BrioAppBase.h"

#include "framework/core/OSServices.h"
#include "framework/core/Random.h"
#include "framework/core/CritSect.h"
#include "framework/core/System.h"
#include "framework/graphics/Renderer.h"
#include "framework/input/BrioAppInputListener.h"
#include "framework/input/InputManager.h"
#include "framework/input/ZoomManager.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"

#include <cstdlib>

namespace Brio {

BrioAppBase* gApp = nullptr;
std::shared_ptr<ResourceManager> gResourceManager;
float gGameTime = 0.0f;

BrioAppBase::BrioAppBase()
{
    gApp = this;
    gResourceManager = System::GetResourceManager();
    mResourceManager = gResourceManager;
}

BrioAppBase::~BrioAppBase()
{
    if (gApp == this)
        gApp = nullptr;
}

void BrioAppBase::ParseCommandLine(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        HandleCmdLineParam(argv[i] ? argv[i] : "");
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
    if (mLoadingInProgress)
        return;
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
    gResourceManager.reset();
    mResourceManager.reset();
    WaitForLoadingThread();
}

} // namespace Brio
