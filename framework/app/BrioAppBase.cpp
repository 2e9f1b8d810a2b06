/*
 * Carries the application from start-up through its frames to shutdown. Init prepares the optional
 * back render target, the settings and the input listeners, then starts a loading thread that runs
 * beside the main one. A pass is UpdateFrame followed by DrawFrame: the first leaves flags saying
 * whether the game moved, and the second uses them to draw again or to repeat the last picture.
 * The two threads meet in a few flags: mLoadingDone and mLoadingInProgress tell how the load
 * stands, mAbortLoading and mQuitRequested cut it short. Shutdown waits for the loading before it
 * releases the managers that the loading uses.
 */
#include "framework/app/BrioAppBase.h"

#include "framework/core/Buffer.h"
#include "framework/core/DataText.h"
#include "framework/core/LookupObserver.h"
#include "framework/core/OSServices.h"
#include "framework/core/ProgramState.h"
#include "framework/core/Random.h"
#include "framework/core/CritSect.h"
#include "framework/core/MemoryTracker.h"
#include "framework/core/Profiler.h"
#include "framework/core/StringUtils.h"
#include "framework/core/System.h"
#include "framework/core/WideText.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Renderer.h"
#include "framework/app/BrioAppInputListener.h"
#include "framework/input/InputManager.h"
#include "framework/input/WidgManInputListener.h"
#include "framework/input/ZoomManager.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/files/LargeRead.h"
#include "framework/files/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Scene.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/DisplayLoss.h"
#include "platform/Signals.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace Brio {

BrioAppBase* gApp = nullptr;
std::shared_ptr<ResourceManager> gResourceManager;
// The sum of the frame steps in seconds, taken after the cap on long steps but before the time
// scale, so slow motion does not slow it. It also runs on while the application is inactive.
float gGameTime = 0.0f;
namespace {
// A program's game clock starts at 0.
const ProgramStateReset gGameTimeReset([] { gGameTime = 0.0f; });

// Clears a flag when the scope ends, whichever way it ends.
class ClearOnExit {
public:
    // Holds only a reference, so the flag must outlive the guard. LoadResourceGroup relies on it
    // because its loop can return early.
    explicit ClearOnExit(std::atomic<bool>& flag) : mFlag(flag) {}
    ~ClearOnExit() { mFlag = false; }
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;

private:
    std::atomic<bool>& mFlag;
};

} // namespace

// The widget manager is made before the body runs, so its constructor is handed an application
// that gApp does not point to yet and whose derived part is not built.
BrioAppBase::BrioAppBase() : mWidgetManager(std::make_shared<WidgetManager>(this))
{
    gApp = this;
    gAppHooks = this;
    gResourceManager = System::GetResourceManager();
    mResourceManager = gResourceManager;
    // The switches are those of this application's own command line.
    gCmdLineCutscene.clear();
    gCmdLineCutsceneGiven = false;
    gCmdLineHOSceneGiven = false;
    // A large file read from the pre-initialisation on ends early when the program is ending.
    SetLargeReadStopCheck([this] { return IsStopRequested(); }, this);
}

BrioAppBase::~BrioAppBase()
{
    // The stop checks call back into this object, so they are taken away before any member is
    // destroyed. After Shutdown mResourceManager is already null and its check already removed.
    ClearLargeReadStopCheck(this);
    if (mResourceManager)
        mResourceManager->SetStopCheck(nullptr);
    mResourceGroups.Clear();
    // An application constructed later has put itself in these globals; only the one still
    // registered may clear them.
    if (gApp == this)
        gApp = nullptr;
    if (gAppHooks == this)
        gAppHooks = nullptr;
}

// Throws std::runtime_error when the back render target is wanted but cannot be made, a missing
// renderer included. That happens before InitApp, so no settings are read and no loading thread is
// running by then.
void BrioAppBase::Init()
{
    if (mUseBackRenderTarget) {
        const auto renderer = System::GetRenderer();
        std::shared_ptr<Image> target = renderer ? renderer->CreateImage() : nullptr;
        if (!target || !target->CreateRenderTarget(mWidth, mHeight))
            throw std::runtime_error("create back render target failed");
        mBackRenderTarget = std::move(target);
    }
    InitApp();
    Start();
}

void BrioAppBase::InitApp()
{
    // The id is stored before the flag that vouches for it, since RequestQuit and IsStopRequested
    // compare against the id only when the flag is set. This has to run on the thread that will
    // run the frames.
    mMainThread = std::this_thread::get_id();
    mMainThreadKnown = true;
    if (mQuitRequested)
        return;
    LoadSettings();
    // A command line parsed earlier is not parsed again. When it is parsed here it comes after
    // LoadSettings, so where both set the same value the command line wins.
    if (!mCmdLineParsed)
        ParseCmdLine();
    // Without the services the seed keeps the value it had, and the generator is still seeded with
    // it.
    if (auto services = System::GetServices())
        mRandomSeed = static_cast<int>(services->GetTime());
    SRand(static_cast<unsigned int>(mRandomSeed));
    const Rect area(0, 0, mWidth, mHeight);
    mWidgetManager->SetMouseRects(area, area);
    SetSfxVolume(mSfxVolume);
    SetMusicVolume(mMusicVolume);
    SetMasterVolume(mMasterVolume);
    // A list read during the start-up or the loading ends early when the program is ending.
    if (mResourceManager)
        mResourceManager->SetStopCheck([this] { return IsStopRequested(); });
    if (auto input = System::GetInputManager()) {
        input->AddListener(std::make_shared<WidgManInputListener>(mWidgetManager));
        input->AddListener(std::make_shared<BrioAppInputListener>(this));
    }
    mWidgetManager->SetMouseRects(area, area);
}

void BrioAppBase::Start()
{
    // Catches a quit asked for during InitApp, so that no loading thread is started for a program
    // about to end.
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
    // The first frame has no earlier time to measure from, so its step is 0 rather than the whole
    // reading of the clock.
    if (!mFirstFrame)
        dt = static_cast<float>(now - mLastFrameTime);
    mFirstFrame = false;
    mLastFrameTime = now;
    // A clock never goes back, but a step must never be negative whatever the clock does.
    if (dt < 0.0f)
        dt = 0.0f;

    // The frame counter uses the step before it is capped, so it measures real time. The period is
    // reduced by 1 rather than set to 0: at 1.01 s the count is published and 0.01 s carries over
    // to the next period.
    mFpsTime += dt;
    if (mFpsTime >= 1.0f) {
        mFpsTime -= 1.0f;
        mLastFps = mFrameCount;
        mFrameCount = 0;
    }

    // After a long stall the game moves on by kLongestStep at most instead of jumping over the
    // whole gap.
    if (dt > kLongestStep)
        dt = kLongestStep;
    const float step = dt * mTimeScale;
    // Read later in the same pass by RepeatLastFrame: a pass without an update is a candidate for
    // showing the last picture again.
    mUpdated = mActive;
    if (mActive)
        Update(step);
    // The whole tree is redrawn every frame. A pass that may show the last frame again marks
    // it only when it draws.
    mMarkPending = !mUpdated && !mEventSinceDraw && mDrawnStill;
    if (mWidgetManager && !mMarkPending)
        mWidgetManager->MarkAllDirty();
    gGameTime += dt;
    if (auto zoom = System::GetZoomManager())
        zoom->UpdateAnimation(step);
}

// Called by UpdateFrame only while the application is active, so the end of the loading and a
// deferred close both wait until it is active again. They are handled before the minimized check,
// so a minimized but active application still gets them.
void BrioAppBase::Update(float step)
{
    // The loading thread only sets mLoadingDone; the follow-up runs here, on the thread that runs
    // the frames. mCompletionHandled is set before the call, so LoadingThreadCompleted runs once,
    // and the priority raised by StartLoadingThread is put back first.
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
        if (mWidgetManager) {
            mWidgetManager->UpdateFrame();
            mWidgetManager->UpdateFrameTime(step);
        }
        if (auto music = System::GetMusicInterface())
            music->Update(step);
        if (auto sound = System::GetSoundManager())
            sound->Update(step);
    }
}

void BrioAppBase::DrawFrame()
{
    if (!RepeatLastFrame()) {
        // UpdateFrame left the marking out in the hope of a repeat. The repeat was declined, so
        // the tree is marked now, before Draw.
        if (mWidgetManager && mMarkPending)
            mWidgetManager->MarkAllDirty();
        Draw();
    }
    mMarkPending = false;
    // Comes after the drawing, so an object queued during the update stays valid until the frame
    // that may still show it is done.
    DeleteDeferred();
}

// Compares exactly, so the smallest change of zoom or position counts as a new look. When neither
// look has a cursor, its cel and position are ignored.
bool BrioAppBase::FrameLook::operator==(const FrameLook& o) const
{
    const auto same = [](const ZoomRect& a, const ZoomRect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    return same(area, o.area) && same(view, o.view) && cursor == o.cursor &&
           (!cursor || (cel.mX == o.cel.mX && cel.mY == o.cel.mY && cel.mWidth == o.cel.mWidth &&
                        cel.mHeight == o.cel.mHeight && cursorAt.x == o.cursorAt.x && cursorAt.y == o.cursorAt.y));
}

// Gathers what can alter the picture although the game was not updated: the zoom, and the custom
// cursor with its position and animation cel.
BrioAppBase::FrameLook BrioAppBase::CurrentLook()
{
    FrameLook look;
    if (const auto zoom = System::GetZoomManager()) {
        look.area = zoom->GetVisibleArea();
        look.view = zoom->GetViewport();
    }
    look.cursor = CustomCursor(look.cursorAt, look.cel);
    return look;
}

// Returns true when the last picture was shown again and Draw must be skipped. The last drawn
// frame must itself have been made without an update. When the game goes inactive, the first pass
// has mDrawnStill false, draws and records true; the second, with an equal look, may repeat. An
// event or a moved cursor brings a real draw again.
bool BrioAppBase::RepeatLastFrame()
{
    // The debug overlay's figures and a load's progress change without the game's update.
    const bool still = !mUpdated && !mEventSinceDraw && !mShowFps && !mLoadingInProgress && !gLoaderBusy;
    const FrameLook look = CurrentLook();
    if (still && mDrawnStill && look == mDrawnLook) {
        const auto renderer = System::GetRenderer();
        if (renderer && renderer->RepeatFrame()) {
            ++mFrameCount;
            return true;
        }
    }
    // Reached whenever a draw follows, also when the renderer could not repeat. The state recorded
    // is that of the frame about to be drawn, and that draw takes care of the events so far.
    mDrawnStill = still;
    mDrawnLook = look;
    mEventSinceDraw = false;
    return false;
}

// Paints the game straight into the window, or through the back render target, or not at all when
// there is no screen to draw. Each way ends with a frame open on the window and the scale at 1,
// which the cursor and the overlay drawn afterwards need.
void BrioAppBase::Draw()
{
    const auto renderer = System::GetRenderer();
    if (!renderer) {
        ++mFrameCount;
        return;
    }
    // A: the part of the game area on screen; B: where it lands in the window.
    const auto zoom = System::GetZoomManager();
    const ZoomRect whole{0.0, 0.0, static_cast<double>(mWidth), static_cast<double>(mHeight)};
    const ZoomRect area = zoom ? zoom->GetVisibleArea() : whole;
    const ZoomRect view = zoom ? zoom->GetViewport() : whole;

    Graphics g;
    GuiGraphics& gui = GetGuiGraphics(g);
    // Drops GUI drawing left in the queue, so that Flush shows only what this frame adds.
    gui.ClearQueue();
    renderer->SetScale(1.0f, 1.0f);
    renderer->SetClearColor(0xFF000000);
    renderer->SetAlphaBlending(true);

    if (!mUseBackRenderTarget || !mBackRenderTarget) {
        renderer->SetRenderTarget(nullptr);
        renderer->BeginFrame();
        // Whatever clip the last frame left, this one starts unclipped.
        renderer->ResetClipRect();
        renderer->Clear();
        renderer->ClearDepth();
        // Window pixels for each game pixel: a visible area 512 wide in a viewport 1024 wide gives
        // 2. An empty area gives 1 instead of a division by zero.
        const float sx = area.width > 0.0 ? static_cast<float>(view.width / area.width) : 1.0f;
        const float sy = area.height > 0.0 ? static_cast<float>(view.height / area.height) : 1.0f;
        renderer->SetScale(sx, sy);
        // The offset of the visible area is multiplied by the scale because it is applied in
        // window pixels. With area.x = 256 and a scale of 2 it is -512, so game x 256, scaled to
        // 512, lands exactly on the viewport's left edge.
        renderer->SetWorld(MakeTranslationMatrix4(static_cast<float>(-area.x) * sx, static_cast<float>(-area.y) * sy, 0.0f) *
                           MakeTranslationMatrix4(static_cast<float>(view.x), static_cast<float>(view.y), 0.0f));
        if (mWidgetManager)
            mWidgetManager->DrawScreen();
        renderer->SetWorld(cMatrix4x4());
        renderer->SetScale(1.0f, 1.0f);

        // The GUI layer, unzoomed, in the viewport as the zoom manager last computed it: GUI
        // coordinates span it, as they do for the mouse.
        const ZoomRect guiView = zoom ? zoom->GetViewport() : whole;
        int vx = 0, vy = 0, vw = 0, vh = 0;
        renderer->GetViewport(vx, vy, vw, vh);
        renderer->SetViewport(TruncateToInt(guiView.x), TruncateToInt(guiView.y), TruncateToInt(guiView.width),
                              TruncateToInt(guiView.height));
        // Divides by the full game size and not by the visible area, so zooming leaves the GUI
        // alone: a game 1024 wide in a viewport 1280 wide gets 1.25 at any zoom.
        renderer->SetScale(mWidth > 0 ? static_cast<float>(view.width / mWidth) : 1.0f,
                           mHeight > 0 ? static_cast<float>(view.height / mHeight) : 1.0f);
        gui.Flush();
        renderer->SetScale(1.0f, 1.0f);
        renderer->SetViewport(vx, vy, vw, vh);
        renderer->ResetClipRect();
    } else if (!mWidgetManager || !mWidgetManager->HasScreenToDraw()) {
        // Nothing of the game to draw: the back render target would hold the clear colour
        // alone, and its copy would lay that colour over the viewport, which the window's own
        // clear has done. The window is the frame. (A frame that draws goes through the target
        // even unscaled: drawn into the window, a horizontal edge on a pixel centre falls on
        // the other side.)
        renderer->SetRenderTarget(nullptr);
        renderer->BeginFrame();
        renderer->ResetClipRect();
    } else {
        renderer->SetRenderTarget(mBackRenderTarget.get());
        renderer->BeginFrame();
        renderer->ResetClipRect();
        renderer->Clear();
        if (mWidgetManager)
            mWidgetManager->DrawScreen();
        gui.Flush();
        // The target's frame has to be closed before the window's begins, as the window's frame
        // reads the finished picture.
        renderer->EndFrame();

        // The game's picture cut to the visible area and scaled into the letterboxed viewport.
        renderer->SetRenderTarget(nullptr);
        renderer->BeginFrame();
        renderer->ResetClipRect();
        ImageDrawParams params;
        // The mask names the fields that count. kBlend is among them because blending is on by
        // default in this frame and mBlend = false has to turn it off for the copy, which replaces
        // the pixels under it.
        params.mMask = ImageDrawParams::kWidth | ImageDrawParams::kHeight | ImageDrawParams::kSourcePixels |
                       ImageDrawParams::kBlend;
        params.mWidth = static_cast<float>(view.width);
        params.mHeight = static_cast<float>(view.height);
        params.mSource = FRect(static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.width),
                               static_cast<float>(area.height));
        params.mBlend = false;
        renderer->DrawImage(mBackRenderTarget.get(), static_cast<float>(view.x), static_cast<float>(view.y), params);
    }

    // The cursor and then the overlay go last, so they lie over the game and are never zoomed with
    // it.
    DrawCustomCursor(*renderer);
    DrawDebugOverlay(g, *renderer);
    renderer->EndFrame();
    // Shown by the next frame's overlay.
    mMemoryStat = renderer->GetMemoryStat();
    mAtlasStat = renderer->GetAtlasStat(0.0f);
    ++mFrameCount;
}

// Returns the image to draw as the cursor, or null when none is to be drawn; at and cel are
// written only with an image. CurrentLook and DrawCustomCursor both ask here, so the check for a
// repeat judges the same cursor that would be drawn.
Image* BrioAppBase::CustomCursor(BrioVector2& at, FRect& cel)
{
    const auto input = System::GetInputManager();
    if (!input || !input->IsMouseInside() || !mSystemCursorEnabled || !GetCustomCursorsEnabled())
        return nullptr;
    Image* image = GetCursorImage(mCursor);
    if (!image)
        return nullptr;
    const auto zoom = System::GetZoomManager();
    at = zoom ? zoom->GetCursorWindowPos() : input->GetMousePosition();
    cel = GetAnimFrameRect(image);
    return image;
}

void BrioAppBase::DrawCustomCursor(Renderer& renderer)
{
    BrioVector2 position;
    FRect cel;
    Image* image = CustomCursor(position, cel);
    if (!image)
        return;
    ImageDrawParams params;
    params.mMask = ImageDrawParams::kWidth | ImageDrawParams::kHeight | ImageDrawParams::kSourcePixels;
    params.mWidth = image->GetCelWidth();
    params.mHeight = image->GetCelHeight();
    params.mSource = cel;
    renderer.DrawImageTransformed(image, MakeTranslationMatrix3(position.x, position.y), params);
}

void BrioAppBase::DrawDebugOverlay(Graphics& g, Renderer& renderer)
{
    if (!mShowFps || !gResourceManager)
        return;
    const std::shared_ptr<Font> font = gResourceManager->GetFont("FONT_DEFAULT");
    if (!font)
        return;
    g.SetFont(font.get());
    const float line = font->GetHeight();
    const std::wstring fps = StringToWString(StrFormat("FPS %d", mLastFps));
    const std::wstring stats = StringToWString(StrFormat("Atl:%d  Mem:%d KB", mAtlasStat, mMemoryStat / 1024));
    const std::wstring vsync = StringToWString(StrFormat(" VSync is %s", renderer.IsVSync() ? "on" : "off"));
    g.SetColor(Color::White);
    g.DrawString(fps, 32, 32, -1, nullptr);
    // The black copy one pixel right and down is drawn first, as a shadow that keeps the white
    // text readable on a bright picture.
    g.SetColor(Color::Black);
    g.DrawString(stats, 33, 65, -1, nullptr);
    g.SetColor(Color::White);
    g.DrawString(stats, 32, 64, -1, nullptr);
    g.SetColor(Color::Black);
    g.DrawString(vsync, 33, line + 65, -1, nullptr);
    g.SetColor(Color::White);
    g.DrawString(vsync, 32, line + 64, -1, nullptr);
}

// Finds the current cel in a sheet laid out in rows. With 64 x 64 cels on a 256 x 128 sheet there
// are 4 columns and 2 rows: cel 5 is at x 64, y 64, and cel 9 wraps round to x 64, y 0. A null
// image gives a default rectangle.
FRect BrioAppBase::GetAnimFrameRect(Image* image)
{
    if (!image)
        return FRect();
    const int w = TruncateToInt(image->GetCelWidth());
    const int h = TruncateToInt(image->GetCelHeight());
    FRect rect(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
    // An empty cel would divide by zero below, and a cel as large as the sheet leaves nothing to
    // choose.
    if (w <= 0 || h <= 0 || (image->GetWidth() == w && image->GetHeight() == h))
        return rect;
    const int rows = image->GetHeight() / h;
    const int columns = image->GetWidth() / w;
    // A cel larger than its sheet has only the first cel.
    if (rows <= 0 || columns <= 0)
        return rect;
    // GetAnimCel is given the game time in hundredths of a second, so 2.5 s is passed as 250. A
    // negative answer is taken as the first cel.
    const int cel = std::max(0, image->GetAnimCel(static_cast<float>(TruncateToInt(gGameTime / 0.01))));
    rect.mX = static_cast<float>(w * (cel % columns));
    rect.mY = static_cast<float>(h * ((cel / columns) % rows));
    return rect;
}

// Returns null when there is no sound manager or no instance for the id, so a caller must test the
// result before using it.
std::shared_ptr<SoundInstance> BrioAppBase::PlaySample(unsigned int soundId, bool looping)
{
    const auto sound = System::GetSoundManager();
    std::shared_ptr<SoundInstance> instance = sound ? sound->GetSoundInstance(soundId) : nullptr;
    if (instance)
        instance->Play(looping, true);
    return instance;
}

std::shared_ptr<SoundInstance> BrioAppBase::PlaySample(unsigned int soundId, int pan, bool looping)
{
    const auto sound = System::GetSoundManager();
    std::shared_ptr<SoundInstance> instance = sound ? sound->GetSoundInstance(soundId) : nullptr;
    if (instance) {
        // Set before Play, so the sound does not start at another position and then jump.
        instance->SetPan(pan);
        instance->Play(looping, true);
    }
    return instance;
}

std::shared_ptr<SoundInstance> BrioAppBase::PlaySample(unsigned int soundId, int pan, float volume, bool looping)
{
    const auto sound = System::GetSoundManager();
    std::shared_ptr<SoundInstance> instance = sound ? sound->GetSoundInstance(soundId) : nullptr;
    if (instance) {
        instance->SetPan(pan);
        instance->SetVolume(volume);
        instance->Play(looping, true);
    }
    return instance;
}

std::shared_ptr<SoundInstance> BrioAppBase::PlaySample(const std::string& resourceId, int pan, float volume,
                                                       bool looping)
{
    // Without a resource manager the id is -1, which turns into the largest unsigned value in the
    // cast and is passed on like any other id.
    const int soundId = gResourceManager ? gResourceManager->GetSoundId(resourceId) : -1;
    return PlaySample(static_cast<unsigned int>(soundId), pan, volume, looping);
}

std::shared_ptr<SoundInstance> BrioAppBase::PlaySample(const std::string& resourceId)
{
    const int soundId = gResourceManager ? gResourceManager->GetSoundId(resourceId) : -1;
    return PlaySample(static_cast<unsigned int>(soundId), false);
}

// Takes ownership of the object, which lives until the next DeleteDeferred, in DrawFrame or
// Shutdown. Queue an object once only: each entry is deleted.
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
        // A flag and not a count, so several requests during one load end in a single OnClose.
        mCloseDeferred = true;
        return;
    }
    OnClose();
}

// The player's wish counts only where both modes are allowed. If windows are not allowed the
// answer is true whatever the wish.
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
    if (mWidgetManager)
        mWidgetManager->MarkAllDirty();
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

// Tells the widgets and the hooks only when the combined state changes. If an active application
// is minimized and then deactivated, the first call sends LostFocus and OnDeactivated, and the
// second finds mRunning already false. Without a widget manager, as after Shutdown, nothing
// changes.
void BrioAppBase::UpdateRunningState()
{
    const bool running = mActive && !mMinimized;
    if (running == mRunning || !mWidgetManager)
        return;
    mRunning = running;
    if (running) {
        if (mMuteWhenInactive)
            Unmute(true);
        mWidgetManager->GotFocus();
        OnActivated();
    } else {
        if (mMuteWhenInactive)
            Mute(true);
        mWidgetManager->LostFocus();
        OnDeactivated();
        mWidgetManager->ReleaseMouseDown();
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
    if (mWidgetManager)
        mWidgetManager->MarkAllDirty();
}

std::wstring BrioAppBase::GetProductNameW()
{
    std::wstring wide;
    wide.reserve(mProductName.size());
    // The step through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
    // 0x00E9. Each byte becomes one wide character, so UTF-8 sequences are not decoded.
    for (const char c : mProductName)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

// The system cursor also stands in when the current cursor has no image. With mSystemCursorEnabled
// false neither kind shows, since CustomCursor gives up on the same flag.
bool BrioAppBase::UseSystemCursor()
{
    if (!mSystemCursorEnabled)
        return false;
    return !mCustomCursorsEnabled || GetCursorImage(mCursor) == nullptr;
}

// Accepts slots 0 to 15. The image stays the caller's and must outlive its use here, because it is
// read again for every frame; null empties the slot.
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

void BrioAppBase::ShowMessage(const std::string& text)
{
    if (auto services = System::GetServices())
        services->ShowMessage(text);
}

// From another thread this does not end the program: it only makes later calls of
// LoadResourceGroup return false. Before InitApp has recorded the main thread, every caller is
// treated as the main thread.
void BrioAppBase::RequestQuit()
{
    if (mMainThreadKnown && std::this_thread::get_id() != mMainThread) {
        mAbortLoading = true;
        return;
    }
    mQuitRequested = true;
}

// Answers the stop checks of long readings, on whichever thread reads. Away from the main thread
// only mQuitRequested counts; the display and the termination request are left to the main thread.
bool BrioAppBase::IsStopRequested() const
{
    // The long readings on the main thread cross no driver call and no main-loop pass for
    // seconds: a lost display has the player's files written and the program ended here.
    const bool onMainThread = !mMainThreadKnown || std::this_thread::get_id() == mMainThread;
    if (onMainThread)
        platform::ServeDisplayLoss();
    if (mQuitRequested)
        return true;
    // Until the first frame no main-loop pass serves a termination request: a reading on the
    // main thread stops for it here. Before the initialisation (the pre-initialisation's
    // readings) no other thread runs.
    return onMainThread && mFirstFrame && platform::TerminationRequested();
}

// Turns a pending termination request into Quit and clears it, so one request is served once. The
// result is ShouldQuit, so it also covers a quit asked for in another way.
bool BrioAppBase::TakeTerminationRequest()
{
    if (platform::TerminationRequested()) {
        platform::ClearTerminationRequest();
        Quit();
    }
    return ShouldQuit();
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
    // At 0.11 a step of 0.016 s moves the game by 0.00176 s. Any scale other than exactly 1 goes
    // back to 1.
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

// The pointer is borrowed: the caller gets no share in the renderer and must not delete it or keep
// it past the renderer's life.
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

// The order matters. The loading thread and the background loader both use this object, so both
// are waited for before the managers are released. The quit request comes before the wait for the
// loader, so that IsStopRequested can cut its readings short.
void BrioAppBase::Shutdown()
{
    if (mBackRenderTarget)
        mBackRenderTarget->Release();
    StopMusicAndSave();
    DeleteDeferred();
    WaitForLoadingThread();
    SaveSettings();
    RequestQuit();
    // A batch of the background loader calls this application until it ends.
    WaitForLoaderIdle();
    if (mResourceManager)
        mResourceManager->SetStopCheck(nullptr);
    gResourceManager.reset();
    mResourceManager.reset();
    mWidgetManager.reset();
    WaitForLoadingThread();
}

// Returns true only when the whole group loaded and the callback, if there is one, agreed. After a
// failure mAbortLoading stays set, so groups asked for later fail at once instead of loading on
// top of an incomplete set.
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
        // The guard ends with this block, before the callback runs: a close request that arrives
        // during the callback is no longer deferred.
        const ClearOnExit clearLoading(mLoadingInProgress);
        resources->StartLoadResources(name);
        while (resources->LoadNextResource()) {
            platform::ServeDisplayLoss();
            // Counted before the quit check, as the resource is already loaded by then;
            // GetLoadingProgress reads this count.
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

// Does not return when fatal is set. A fatal error goes to a message, and to stderr as well when
// there are no services, because ShowMessage would then show nothing.
void BrioAppBase::ReportResourceError(bool fatal)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    const std::string text = resources ? resources->GetErrorText() : std::string();
    if (!fatal || !System::GetServices()) {
        std::fprintf(stderr, "Resource error: %s\n", ValidUtf8(text).c_str());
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

// Starts the thread once; later calls do nothing. The calling thread's priority stays raised until
// Update sees the loading done.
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
        // Taken back so that WaitForLoadingThread does not wait for a thread that never ran and
        // can never set mLoadingDone.
        mLoadingStarted = false;
        mPriorityRaised = false;
        SetCurrentThreadPriority(0);
        QuitWithError();
    }
}

void BrioAppBase::LoadingThreadEntry(void* app)
{
    // The pointer must have been passed as a BrioAppBase*, as StartLoadingThread does; a pointer
    // of another type would not survive the trip through void*.
    auto* self = static_cast<BrioAppBase*>(app);
    self->LoadingThreadProc();
    // The last touch of the application: WaitForLoadingThread may return from here on.
    self->mLoadingDone = true;
}

// Polls every 20 ms instead of blocking, so a lost display is still served meanwhile. It returns
// at once if no loading was started, and it does not run LoadingThreadCompleted, which is left to
// Update.
void BrioAppBase::WaitForLoadingThread()
{
    while (mLoadingStarted && !mLoadingDone) {
        platform::ServeDisplayLoss();
        SleepMs(20);
    }
}

// A fraction from 0 to 1: 30 of 120 gives 0.25, and 130 of 120 is held at 1. The total is copied
// once, so the test for zero and the division use the same value.
float BrioAppBase::GetLoadingProgress()
{
    const int total = mLoadTotal;
    if (!mLoadingStarted || total == 0)
        return 0.0f;
    return std::min(static_cast<float>(mLoadedCount) / static_cast<float>(total), 1.0f);
}

namespace {

// The value of a name the properties scene lacks.
constexpr int kMissingProperty = -66;

} // namespace

// Replaces the current table only after the new one has been read whole; on any failure the
// earlier table, or its absence, stays as it was.
void BrioAppBase::LoadPropertiesScene(const std::string& name)
{
    const std::string path = "properties/" + name + ".xml";
    const char* const instead = mPropertiesScene ? "the table read before stays in use" : "every value asked of it is 1";
    if (!FileExists(path)) {
        std::fprintf(stderr, "The properties table %s is missing: %s.\n", path.c_str(), instead);
        return;
    }
    // Nothing of a table that does not read is used: it counts as missing.
    const boost::shared_ptr<Scene> scene = Scene::Create();
    if (!scene->LoadFile(path)) {
        // A reading stopped because the program is ending is no fault of the table.
        if (IsStopRequested())
            return;
        const std::string why = scene->GetLoadMessage().empty() ? "it holds no scene" : scene->GetLoadMessage();
        std::fprintf(stderr, "The properties table %s cannot be read (line %d: %s). It is not used: %s.\n", path.c_str(),
                     std::max(1, scene->GetLoadLine()), why.c_str(), instead);
        return;
    }
    mPropertiesScene = scene;
    mPropertiesPath = path;
    // The refusals belonged to the old table. CheckIntProperties has to run again for the new one.
    mRefusedProperties.clear();
}

// Reports bad values once, here, and remembers them so that GetIntProperty need not check. With a
// range of 1 to 10, "7" passes, while "12" is refused and later read as -66. Missing names are
// reported but not remembered, as the lookup's default already gives them -66.
void BrioAppBase::CheckIntProperties(const std::vector<std::string>& names, int lowest, int highest)
{
    if (!mPropertiesScene)
        return;
    for (const std::string& name : names) {
        const sVar* var = mPropertiesScene->FindVar(name);
        int value = 0;
        if (!var) {
            std::fprintf(stderr, "The properties table %s has no %s: %d is used.\n", mPropertiesPath.c_str(),
                         name.c_str(), kMissingProperty);
        } else if (!StringToWholeNumber(var->mValue, value) || value < lowest || value > highest) {
            std::fprintf(stderr, "The properties table %s holds %s=\"%s\", not a whole number from %d to %d: %d is used.\n",
                         mPropertiesPath.c_str(), name.c_str(), DataText(var->mValue).c_str(), lowest, highest,
                         kMissingProperty);
            mRefusedProperties.insert(name);
        }
    }
}

// Gives 1 for every name while no table is loaded, and kMissingProperty for a refused or missing
// one. The range holds only for names passed to CheckIntProperties before.
int BrioAppBase::GetIntProperty(const std::string& name) const
{
    if (!mPropertiesScene)
        return 1;
    if (mRefusedProperties.count(name))
        return kMissingProperty;
    int value = kMissingProperty;
    mPropertiesScene->QueryVarInt(name, value, kMissingProperty);
    return value;
}

// Opens the file through the same call that ReadFileToBuffer uses, so whatever that can open
// counts as existing.
bool BrioAppBase::FileExists(const std::string& path) const
{
    const OptionalLookup probe;
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return false;
    PakFClose(file);
    return true;
}

// Leaves the buffer untouched when the file cannot be opened. Otherwise the old content is
// replaced after the reading, which ends at the first read that returns 0; an empty file gives an
// empty buffer and true.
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
