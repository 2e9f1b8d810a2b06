/*
 * Owns the main window and drives the program pass by pass. Init reads the window settings, claims
 * the single instance, then creates the window, the device and the application in that order,
 * since each step uses the ones before it. Each pass of Run turns platform events into queued
 * window messages, handles the queue, and then updates and draws one frame. mWindowed is the
 * shared record of the display mode: the window, zoom and renderer are set from it, and Shutdown
 * stores it. Shutdown takes things down with the device before the window.
 */
#include "framework/app/MainLoop.h"

#include "framework/core/IApplication.h"
#include "framework/core/OsWinData.h"
#include "framework/core/OSServices.h"
#include "framework/core/ProgramState.h"
#include "framework/core/StackWalker.h"
#include "framework/core/System.h"
#include "framework/core/UserFolder.h"
#include "framework/core/WideText.h"
#include "framework/graphics/Renderer.h"
#include "framework/input/CursorManager.h"
#include "framework/input/InputManager.h"
#include "framework/input/WinZoomInputListener.h"
#include "framework/input/ZoomManager.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/sound/SoundManager.h"
#include "platform/Clock.h"
#include "platform/CrashSupport.h"
#include "platform/DisplayLoss.h"
#include "platform/Events.h"
#include "platform/KeyCodes.h"
#include "platform/Signals.h"
#include "platform/SingleInstance.h"
#include "platform/Video.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace Brio {

namespace {

constexpr std::uint64_t kTimerPeriodMs = 1000;
constexpr std::uint64_t kNotePeriodMs = 100;


WindowMessage MakeMessage(WindowMessageKind kind, int x = 0, int y = 0)
{
    WindowMessage message;
    message.kind = kind;
    message.x = x;
    message.y = y;
    return message;
}

} // namespace

// Returns false when the message is dropped. Nothing is queued behind a Close, so a waiting Close
// is the last message until it is popped. A Timer is dropped only directly behind another Timer,
// while a DisplayChange is dropped if one waits anywhere in the queue.
bool WindowMessageQueue::Push(const WindowMessage& message)
{
    if (!mMessages.empty()) {
        const WindowMessageKind newest = mMessages.back().kind;
        if (newest == WindowMessageKind::Close)
            return false;
        if (message.kind == WindowMessageKind::Timer && newest == WindowMessageKind::Timer)
            return false;
    }
    if (message.kind == WindowMessageKind::DisplayChange) {
        for (const WindowMessage& queued : mMessages) {
            if (queued.kind == WindowMessageKind::DisplayChange)
                return false;
        }
    }
    mMessages.push_back(message);
    return true;
}

bool WindowMessageQueue::Pop(WindowMessage& message)
{
    if (mMessages.empty())
        return false;
    message = mMessages.front();
    mMessages.pop_front();
    return true;
}

WindowPosition PlaceWindow(int preferredX, int preferredY, int outerWidth, int outerHeight,
                           int workLeft, int workTop, int workRight, int workBottom)
{
    WindowPosition pos;
    // An x of -1 means that no place is stored, and preferredY is then ignored. In a work area of
    // 1920 by 1040 at 0,0, an outer size of 800 by 600 gives x = 1120 / 2 = 560 and y = 0.382 *
    // 440, truncated to 168.
    if (preferredX == -1) {
        pos.x = workLeft + (workRight - workLeft - outerWidth) / 2;
        pos.y = workTop + static_cast<int>(0.382 * (workBottom - workTop - outerHeight));
        return pos;
    }
    pos.x = preferredX;
    pos.y = preferredY;
    if (pos.x < workLeft + 4)
        pos.x = workLeft + 4;
    if (pos.y < workTop + 4)
        pos.y = workTop + 4;
    // The right and bottom edges are checked last, so they win over the left and top ones. With a
    // right edge of 1920, a window 800 wide asked for at 1500 would end at 2300, and is moved to
    // 1920 - 4 - 800 = 1116.
    if (pos.x + outerWidth >= workRight - 4)
        pos.x = workRight - 4 - outerWidth;
    if (pos.y + outerHeight >= workBottom - 4)
        pos.y = workBottom - 4 - outerHeight;
    return pos;
}

// The game must be smaller than the screen in both directions: a 1024 by 768 game on a 1024 by 768
// screen may not run in a window. A screen size left at 0 by Init forbids it too.
bool IsWindowedForbidden(int appWidth, int appHeight, int screenWidth, int screenHeight)
{
    return !(appWidth < screenWidth && appHeight < screenHeight);
}

std::string WindowTitleText(const std::wstring& title)
{
    std::size_t length = std::min(title.size(), kWindowTitleCharacters);
    // A cut right after a high surrogate would leave half a character for the conversion to UTF-8,
    // so the title then ends one unit earlier. A title that fits is not cut and needs no check.
    if (length < title.size() && length > 0) {
        const auto last = static_cast<char32_t>(title[length - 1]);
        if (last >= 0xD800 && last <= 0xDBFF)
            --length;
    }
    return Utf16ToUtf8(title.substr(0, length));
}

namespace {
// The loop whose player's files a loss of the display writes.
WinMainLoop* gLossLoop = nullptr;
} // namespace

WinMainLoop::WinMainLoop() = default;

WinMainLoop::~WinMainLoop()
{
    // Only the registered loop takes the saver away; a loop initialised later has put itself in
    // gLossLoop and stays registered.
    if (gLossLoop == this) {
        platform::SetDisplayLossSaver(nullptr);
        gLossLoop = nullptr;
    }
}

// The saver is a plain function without arguments, so it finds its loop through gLossLoop, and
// does nothing once that is cleared.
void WinMainLoop::SaveAfterDisplayLoss()
{
    WinMainLoop* const loop = gLossLoop;
    if (!loop)
        return;
    if (const std::shared_ptr<IApplication> app = System::GetApplication()) {
        // Once the loop has ended the application has kept what the player made already.
        if (loop->mRunning)
            app->OnTerminationRequest();
        app->KeepSettings();
    }
    loop->WriteWindowSettings();
}

std::shared_ptr<IConfiguration> WinMainLoop::GetConfiguration()
{
    return System::GetProfileManager();
}

void WinMainLoop::Init()
{
    ResetProgramState();
    IMainLoop::Init();
    const std::shared_ptr<IApplication> app = System::GetApplication();
    if (!app)
        throw std::runtime_error("the main loop needs an application");

    if (const auto config = GetConfiguration()) {
        // ScreenMode 0 means a window; any other value, and a missing one, means full screen.
        int value = 1;
        config->GetInt("ScreenMode", value, 1);
        mWindowed = value == 0;
        config->GetInt("PreferredX", mPreferredX, -1);
        config->GetInt("PreferredY", mPreferredY, -1);
        // From here on WriteWindowSettings may write, because the members now hold the player's
        // values and not just their initial ones.
        mSettingsRead = true;
    }
    gLossLoop = this;
    platform::SetDisplayLossSaver(&WinMainLoop::SaveAfterDisplayLoss);

    mInstance = std::make_unique<platform::SingleInstance>(
        GetUserFolder(), "Notify" + Utf16ToUtf8(app->GetProductNameW()));
    // The claim comes before any window exists, so a second start of a single-instance application
    // ends without showing one. An application that allows several instances carries on whatever
    // the claim says.
    const platform::SingleInstance::Claim claim = mInstance->Acquire();
    if (!mInstance->Problems().empty())
        std::fprintf(stderr, "%s\n", mInstance->Problems().c_str());
    if (claim == platform::SingleInstance::Claim::Running)
        NotifyOtherInstance();
    else if (claim == platform::SingleInstance::Claim::Unknown && app->IsSingleInstance())
        throw std::runtime_error("cannot tell whether the game is already running");

    int screenWidth = 0, screenHeight = 0;
    if (const auto services = System::GetServices()) {
        screenWidth = services->GetScreenWidth();
        screenHeight = services->GetScreenHeight();
    }
    mWindowedForbidden =
        IsWindowedForbidden(app->GetWidth(), app->GetHeight(), screenWidth, screenHeight);
    // A stored wish for a window gives way when the screen is too small. mWindowed has to agree
    // with what the application wants, or the first RunPass switches the mode.
    if (mWindowedForbidden || !mWindowed) {
        mWindowed = false;
        app->SetWindowedAllowed(!mWindowedForbidden);
        app->SetFullscreenAllowed(true);
        app->SetFullscreen(true);
    } else {
        mWindowed = true;
        app->SetWindowedAllowed(true);
        app->SetFullscreenAllowed(true);
        app->SetFullscreen(false);
    }

    app->PreInit();
    // The window must exist before InitDevice, which hands it to the renderer.
    CreateMainWindow();
    InitDevice();
    const auto renderer = System::GetRenderer();
    if (renderer)
        renderer->SetVSync(true);

    // The zoom manager learns the game's size here and the window's size in ApplyDisplayMode; its
    // own Init runs after both.
    if (const auto zoom = System::GetZoomManager()) {
        zoom->SetGameSize(app->GetWidth(), app->GetHeight());
        zoom->SetCenter(app->GetWidth() * 0.5f, app->GetHeight() * 0.5f);
        zoom->SetZoom(0);
    }
    ApplyDisplayMode();
    const auto zoom = System::GetZoomManager();
    if (zoom)
        zoom->Init();
    const auto input = System::GetInputManager();
    if (input && zoom) {
        input->AddListener(std::make_shared<WinZoomInputListener>(zoom.get()));
        input->SetZoomManager(zoom.get());
    }

    if (const auto services = System::GetServices())
        services->SetWindow(mWindow.get());
    if (input)
        input->SetWindow(mWindow->Id());
    if (const auto sound = System::GetSoundManager())
        sound->Init();

    // The application starts only when the window, renderer, input and sound have been set up.
    app->Init();
    ShowMainWindow();
}

// Gives the zoom manager and the renderer one common size for the current mode: the game's size in
// a window, the screen's size in full screen. Call it after mWindowed is set.
void WinMainLoop::ApplyDisplayMode()
{
    int width = 0, height = 0;
    if (mWindowed) {
        if (const auto app = System::GetApplication()) {
            width = app->GetWidth();
            height = app->GetHeight();
        }
    } else if (const auto services = System::GetServices()) {
        width = services->GetScreenWidth();
        height = services->GetScreenHeight();
    }
    if (width <= 0 || height <= 0) {  // the screen size could not be read: the game's own size
        if (const auto app = System::GetApplication()) {
            width = app->GetWidth();
            height = app->GetHeight();
        }
    }
    if (const auto zoom = System::GetZoomManager())
        zoom->SetWindowSize(width, height, !mWindowed);
    if (const auto renderer = System::GetRenderer()) {
        renderer->SetViewport(0, 0, width, height);
        renderer->SetDisplayMode(!mWindowed, width, height);
    }
}

// The first call creates the window; later ones restyle the same object, so the window pointer
// given to the renderer and the services stays valid across mode switches. Throws if the window
// cannot be created, and does nothing without an application.
void WinMainLoop::CreateMainWindow()
{
    const std::shared_ptr<IApplication> app = System::GetApplication();
    if (!app)
        return;
    const std::string title = WindowTitleText(app->GetTitle());
    std::string error;

    if (mWindowed) {
        const int width = app->GetWidth();
        const int height = app->GetHeight();
        if (!mWindow) {
            mWindow = platform::Window::Create(title, 64, 64, width, height, false, error);
            if (!mWindow)
                throw std::runtime_error("cannot create the main window: " + error);
            if (const auto services = System::GetServices())
                services->SetWindow(mWindow.get());
        } else {
            mWindow->SetFullscreen(false);
            mWindow->SetBordered(true);
            mWindow->SetSize(width, height);
        }
        int top = 0, left = 0, bottom = 0, right = 0;
        mWindow->GetBorders(top, left, bottom, right);
        const platform::Rect work = platform::WorkArea();
        // PlaceWindow works on the outer rectangle, borders included, while SetPosition is given
        // the corner inside them. With borders of 8 at the left and 31 at the top, an outer corner
        // of 560,168 becomes 568,199.
        const WindowPosition pos =
            PlaceWindow(mPreferredX, mPreferredY, width + left + right, height + top + bottom,
                        work.x, work.y, work.x + work.w, work.y + work.h);
        mWindow->SetPosition(pos.x + left, pos.y + top);
        mWindowedStyle = true;
    } else {
        int width = 0, height = 0;
        if (const auto services = System::GetServices()) {
            width = services->GetScreenWidth();
            height = services->GetScreenHeight();
        }
        if (width <= 0 || height <= 0) {
            width = app->GetWidth();
            height = app->GetHeight();
        }
        if (!mWindow) {
            mWindow = platform::Window::Create(title, 0, 0, width, height, true, error);
            if (!mWindow)
                throw std::runtime_error("cannot create the main window: " + error);
            if (const auto services = System::GetServices())
                services->SetWindow(mWindow.get());
        } else {
            mWindow->SetBordered(false);
            mWindow->SetFullscreen(true);
        }
        mWindowedStyle = false;
    }

    mWindow->Show();
    // The focus is asked for here rather than awaited as an event, so that the application starts
    // out with the right state.
    mActive = mWindow->HasInputFocus();
    app->SetActive(mActive);
    // Both minimised flags start over with the freshly shown window; a stale mMinimizedNow would
    // keep RunPass from drawing.
    mMinimizedNow = false;
    mMinimized = false;
    app->OnDisplayModeChanged(!mWindowed);
    mNextTimerMs = platform::MonotonicMilliseconds() + kTimerPeriodMs;
}

// The renderer is initialised with the game's size, not the window's; ApplyDisplayMode sets the
// viewport and the display mode afterwards. Returns false when there is no renderer or
// application.
bool WinMainLoop::InitDevice()
{
    const auto renderer = System::GetRenderer();
    const auto app = System::GetApplication();
    if (!renderer || !app)
        return false;
    OsWinData data;
    data.window = mWindow.get();
    return renderer->Init(&data, app->GetWidth(), app->GetHeight());
}

// The window is shown in any case, but brought to the front only if the application allows
// activation.
void WinMainLoop::ShowMainWindow()
{
    if (!mWindow)
        return;
    mWindow->Show();
    const auto app = System::GetApplication();
    if (app && app->AllowsActivation())
        mWindow->Raise();
}

// Where a window is forbidden, a wish for one is turned back into full screen. RunPass may ask on
// every pass, so the early return for an unchanged mode keeps the window from being rebuilt each
// time.
void WinMainLoop::SetWindowed(bool wanted)
{
    if (mWindowedForbidden)
        wanted = false;
    if (wanted == mWindowed)
        return;
    // Set first, because CreateMainWindow and ApplyDisplayMode both read it.
    mWindowed = wanted;
    CreateMainWindow();
    ApplyDisplayMode();
    if (const auto zoom = System::GetZoomManager())
        zoom->Update();
    ShowMainWindow();
    if (const auto input = System::GetInputManager())
        input->ReleaseAll();
}

void WinMainLoop::ReleaseRendererDevice()
{
    if (const auto renderer = System::GetRenderer())
        renderer->ReleaseDevice();
}

// Returns only when there is no application or it allows several instances; otherwise the process
// ends here and Shutdown does not run.
void WinMainLoop::NotifyOtherInstance()
{
    const auto app = System::GetApplication();
    if (!app || !app->IsSingleInstance())
        return;
    mInstance->NotifyRunning(0);
    // The running instance comes forward; this one ends at once, touching none of its
    // settings.
    std::fflush(nullptr);
    // _Exit runs no destructors or exit handlers and need not flush open streams, hence the fflush
    // before it.
    std::_Exit(0);
}

// Only note 0, the one NotifyOtherInstance sends, brings the window forward. A minimised window is
// restored before it is raised.
void WinMainLoop::OnNotify(std::uint32_t wParam)
{
    if (wParam != 0 || !mWindow)
        return;
    if (mWindow->IsMinimized())
        mWindow->Restore();
    mWindow->Raise();
}

void WinMainLoop::QueueMessage(const WindowMessage& message)
{
    mQueue.Push(message);
}

// Most events only become queued messages, which ProcessMessages handles later in the same pass.
// Focus changes act at once and bypass the queue. Without an application the event is dropped.
void WinMainLoop::HandleEvent(const platform::Event& event)
{
    const std::shared_ptr<IApplication> app = System::GetApplication();
    if (!app)
        return;
    app->WindowEventArrived();
    using platform::EventKind;
    switch (event.kind) {
    case EventKind::CloseRequest:
        QueueMessage(MakeMessage(WindowMessageKind::Close));
        break;
    case EventKind::Moved:
        QueueMessage(MakeMessage(WindowMessageKind::Move, event.x, event.y));
        break;
    case EventKind::Minimized:
    case EventKind::Restored: {
        WindowMessage message = MakeMessage(WindowMessageKind::Size);
        message.minimized = event.kind == EventKind::Minimized;
        QueueMessage(message);
        // mMinimizedNow changes at once and stops the frames in RunPass, even if the queue drops
        // the message behind a Close. mMinimized follows when the message is handled, and decides
        // whether the application is told.
        mMinimizedNow = message.minimized;
        break;
    }
    case EventKind::FocusGained:
    case EventKind::FocusLost:
        mActive = event.kind == EventKind::FocusGained;
        app->SetActive(mActive);
        break;
    case EventKind::DisplayChanged:
        QueueMessage(MakeMessage(WindowMessageKind::DisplayChange));
        break;
    case EventKind::KeyDown:
    case EventKind::KeyUp: {
        const bool down = event.kind == EventKind::KeyDown;
        // Keys pressed with Alt held, and Alt itself, become the Sys kinds: Enter with Alt is a
        // SysKeyDown, Enter alone a KeyDown.
        const bool system = event.alt || event.key == platform::keys::Alt;
        WindowMessage message;
        message.kind = system ? (down ? WindowMessageKind::SysKeyDown : WindowMessageKind::SysKeyUp)
                              : (down ? WindowMessageKind::KeyDown : WindowMessageKind::KeyUp);
        message.key = static_cast<std::uint32_t>(event.key);
        QueueMessage(message);
        // Alt+F4 asks to close, like the close button.
        constexpr auto kF4 = static_cast<std::uint32_t>(platform::keys::Function(4));
        // The key message is queued first, as the queue takes nothing after a Close.
        if (message.kind == WindowMessageKind::SysKeyDown && message.key == kF4)
            QueueMessage(MakeMessage(WindowMessageKind::Close));
        // Keys that type a control character (Enter, Backspace, Ctrl+letter...) type it too.
        if (down) {
            if (const int control = platform::ControlCharForKey(event.key, event.ctrl, event.alt)) {
                WindowMessage typed = MakeMessage(WindowMessageKind::Char);
                typed.key = static_cast<std::uint32_t>(control);
                QueueMessage(typed);
            }
        }
        break;
    }
    case EventKind::Text:
        // One message goes out per UTF-16 unit, so a character beyond U+FFFF arrives as two Char
        // messages, high surrogate first.
        for (const wchar_t unit : Utf8ToUtf16(event.text)) {
            WindowMessage message = MakeMessage(WindowMessageKind::Char);
            message.key = static_cast<std::uint32_t>(unit);
            QueueMessage(message);
        }
        break;
    case EventKind::MouseMove:
        QueueMessage(MakeMessage(WindowMessageKind::MouseMove, event.x, event.y));
        break;
    case EventKind::ButtonDown:
    case EventKind::ButtonUp: {
        // The row is the button number (0 left, 1 right, 2 middle) and the column is 0 for down, 1
        // for up. The check below keeps other button numbers from reading past the table.
        static const WindowMessageKind kinds[3][2] = {
            {WindowMessageKind::LeftButtonDown, WindowMessageKind::LeftButtonUp},
            {WindowMessageKind::RightButtonDown, WindowMessageKind::RightButtonUp},
            {WindowMessageKind::MiddleButtonDown, WindowMessageKind::MiddleButtonUp}};
        if (event.button < 0 || event.button > 2)
            break;
        QueueMessage(MakeMessage(kinds[event.button][event.kind == EventKind::ButtonDown ? 0 : 1],
                                 event.x, event.y));
        break;
    }
    case EventKind::Wheel: {
        WindowMessage message = MakeMessage(WindowMessageKind::MouseWheel, event.x, event.y);
        // A wheel value of 1 gives 120, and -2 gives -240.
        message.wheel = event.wheel * 120;
        QueueMessage(message);
        break;
    }
    }
}

void WinMainLoop::PumpEvents()
{
    // A lost display: the player's files are written and the program ends here.
    platform::ServeDisplayLoss();
    if (platform::TerminationRequested()) {
        // Cleared before the application is told, so that a new request arriving during the call
        // is not wiped out with the old one.
        platform::ClearTerminationRequest();
        if (const auto app = System::GetApplication())
            app->OnTerminationRequest();
    }
    platform::Event event;
    while (platform::IsVideoStarted() && platform::PollEvent(event))
        HandleEvent(event);
    // Another start's note waits in the socket: looked for a few times a second, not in every
    // frame (each look is a call into the system).
    std::uint32_t note = 0;
    if (mInstance && platform::MonotonicMilliseconds() >= mNextNoteMs) {
        mNextNoteMs = platform::MonotonicMilliseconds() + kNotePeriodMs;
        while (mInstance->PollNote(note))
            OnNotify(note);
    }
    if (mWindow && platform::MonotonicMilliseconds() >= mNextTimerMs) {
        // Counted from now, not from the time that was due: after a stall of 3.5 seconds one Timer
        // is queued, and the missed ones are not made up.
        mNextTimerMs = platform::MonotonicMilliseconds() + kTimerPeriodMs;
        QueueMessage(MakeMessage(WindowMessageKind::Timer));
    }
}

// Handles the first waiting message if oneOnly is set, otherwise all of them, including those
// queued meanwhile. Returns whether any are left.
bool WinMainLoop::ProcessMessages(bool oneOnly)
{
    const std::shared_ptr<IApplication> app = System::GetApplication();
    WindowMessage message;
    while (mQueue.Pop(message)) {
        switch (message.kind) {
        case WindowMessageKind::Move:
            // Positions reported in full screen, or while the window is not shown normally, must
            // not replace the place the player chose.
            if (mWindowed && mWindow && mWindow->IsShownNormally()) {
                int top = 0, left = 0, bottom = 0, right = 0;
                mWindow->GetBorders(top, left, bottom, right);
                // Takes the borders off again, the reverse of CreateMainWindow: 568 with a left
                // border of 8 is kept as 560. Without this the window would creep by the border's
                // width at each start.
                mPreferredX = message.x - left;
                mPreferredY = message.y - top;
            }
            break;
        case WindowMessageKind::Size:
            // Only a real change is passed on; a repeated Minimized or Restored event does not
            // reach the application twice.
            if (message.minimized != mMinimized) {
                mMinimized = message.minimized;
                if (app)
                    app->SetMinimized(mMinimized);
            }
            break;
        case WindowMessageKind::Close:
            if (const auto input = System::GetInputManager())
                input->UnlockMouse();
            if (app)
                app->OnCloseRequest();
            break;
        case WindowMessageKind::Timer:
            if (app)
                app->OnTimer();
            break;
        default:
            if (IsKeyboardMessage(message.kind) || IsMouseMessage(message.kind)) {
                if (const auto input = System::GetInputManager())
                    input->HandleMessage(message);
            }
            break;
        }
        if (oneOnly)
            break;
    }
    return !mQueue.Empty();
}

void WinMainLoop::Run(int, char**)
{
    // SaveAfterDisplayLoss reads this to decide whether the application still needs a termination
    // request.
    mRunning = true;
    while (RunPass()) {
    }
    mRunning = false;
}

// One turn of the loop; false ends Run, which happens when the application is missing or wants to
// quit, or when a frame failed.
bool WinMainLoop::RunPass()
{
    const std::shared_ptr<IApplication> app = System::GetApplication();
    if (!app || app->ShouldQuit())
        return false;
    const auto services = System::GetServices();
    if (mWindowed && app->WantsFullscreen())
        SetWindowed(false);
    else if (!mWindowed && !app->WantsFullscreen())
        SetWindowed(true);

    PumpEvents();
    ProcessMessages(false);

    // No frame is updated or drawn now, but events are still pumped on each pass, so a restore is
    // noticed. The short sleep keeps the idle loop from taking a whole processor core.
    if (mSuspended || mMinimizedNow) {
        if (services)
            services->Sleep(1);
        else
            SleepMs(1);
        return true;
    }
    if (app->IsLoading()) {
        if (services)
            services->Sleep(2);
        else
            SleepMs(2);
    }
    return DoFrame();
}

// Two kinds of failure end here: a fault, for which RunGuarded is given LogCrash, and a C++
// exception, which is caught and logged. Either one sets mFrameFailed and ends the loop; a failed
// frame is not tried again.
bool WinMainLoop::DoFrame()
{
    const std::shared_ptr<IApplication> app = System::GetApplication();
    if (!app)
        return false;
    try {
        if (platform::RunGuarded(&WinMainLoop::RunFrame, this, &WinMainLoop::LogCrash))
            return true;
    } catch (const std::exception& e) {
        LogFrameFailure(e.what());
    } catch (...) {
        LogFrameFailure("an exception of unknown type");
    }
    mFrameFailed = true;
    return false;
}

// RunGuarded takes a plain function and a pointer, so the loop travels as void* and is cast back
// here.
void WinMainLoop::RunFrame(void* loop)
{
    static_cast<WinMainLoop*>(loop)->UpdateAndDrawFrame();
}

void WinMainLoop::UpdateAndDrawFrame()
{
    // Plain pointers (the registry holds the services): a fault abandons this call without
    // destroying its objects.
    IApplication* const app = System::GetApplication().get();
    InputManager* const input = System::GetInputManager().get();
    // Input is polled before the update so that the frame works with the newest state, and the
    // cursor is chosen after it, since the update may change it.
    if (input)
        input->Poll();
    app->UpdateFrame();

    ICursorManager* const cursor = System::GetCursorManager().get();
    if (cursor) {
        // The game's own cursor handling applies only while the application is active, does not
        // force the arrow and has the mouse inside. In all other cases, also without an input
        // manager, the arrow is shown.
        if (app->IsActive() && !app->ForcesArrowCursor() && input && input->IsMouseInside()) {
            if (app->UseSystemCursor())
                cursor->SetCursor(static_cast<CursorKind>(app->GetCursor()));
            else
                cursor->HideCursor();
        } else {
            cursor->SetArrowCursor();
        }
    }
    app->DrawFrame();
}

// Runs after a fault in a frame, so the message goes out in ready pieces without building a
// string. An empty log path means there is no place to report.
void WinMainLoop::LogCrash(int, const void* signalContext)
{
    StackWalker walker;
    walker.WalkStack(signalContext);
    if (StackWalker::GetLogPath()[0] != '\0') {
        platform::DebugOutput("fatal: the call stack went to ");
        platform::DebugOutput(StackWalker::GetLogPath());
        platform::DebugOutput("\n");
    }
}

void WinMainLoop::LogFrameFailure(const char* what)
{
    std::fprintf(stderr, "fatal: a frame failed: %s\n", what);
    std::fflush(stderr);
}

void WinMainLoop::WriteWindowSettings()
{
    // A start that ended before reading the settings leaves them as they are.
    const auto config = mSettingsRead ? GetConfiguration() : nullptr;
    if (!config)
        return;
    // The reverse of the reading in Init: 0 for a window, 1 for full screen.
    config->SetInt("ScreenMode", mWindowed ? 0 : 1);
    config->SetInt("PreferredX", mPreferredX);
    config->SetInt("PreferredY", mPreferredY);
    config->SaveCurrentProfile();
}

void WinMainLoop::Shutdown()
{
    // The window's settings are written before anything reaches the display.
    WriteWindowSettings();
    if (const auto input = System::GetInputManager())
        input->SetWindow(0);
    // The device lives in the window's drawing context: it goes first, while the window and
    // the video system are still there.
    ReleaseRendererDevice();
    if (mWindow) {
        // The services are made to forget the window before it is destroyed, so they are not left
        // with a dangling pointer.
        mWindow->Hide();
        if (const auto services = System::GetServices())
            services->SetWindow(nullptr);
        mWindow.reset();
    }
    // The claim is kept until the window is gone.
    mInstance.reset();
}

} // namespace Brio
