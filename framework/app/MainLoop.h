#pragma once
// The main loop: window messages, updates, drawing and the program's end.

#include "framework/core/WindowMessage.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace platform {
class SingleInstance;
class Window;
struct Event;
struct Rect;
} // namespace platform

namespace Brio {

class IConfiguration;

// The main loop: the window, the frame loop and the messages between frames.
class IMainLoop {
public:
    virtual ~IMainLoop() = default;

    virtual void Init() {}
    // Runs frames until the application asks to quit or a frame fails.
    virtual void Run(int argc, char** argv) = 0;
    virtual void Shutdown() = 0;
    virtual bool IsFullscreen() = 0;
    virtual void SetSuspended(bool suspended) { mSuspended = suspended; }

    // True once a frame has failed (an exception or a fault escaped it): the program then
    // ends with a non-zero exit code after its normal shutdown.
    bool FrameFailed() const { return mFrameFailed; }

protected:
    bool mSuspended = false;
    bool mFrameFailed = false;
};

// The window messages waiting for the loop, oldest first. Push applies the rules that keep
// bursts out: nothing is added behind a close request, a timer message is not added behind
// another, and only one display change waits at a time. Push returns whether the
// message was added.
class WindowMessageQueue {
public:
    bool Push(const WindowMessage& message);
    bool Pop(WindowMessage& message);
    bool Empty() const { return mMessages.empty(); }
    std::size_t Size() const { return mMessages.size(); }

private:
    std::deque<WindowMessage> mMessages;
};

// Where a bordered window goes. Positions and sizes are in screen pixels; outer* is the
// window's size with its frame. preferredX == -1 centres it horizontally and puts it 0.382
// of the free height below the work area's top; otherwise the preferred position is kept
// at least 4 pixels inside the work area.
struct WindowPosition {
    int x = 0;
    int y = 0;
};
WindowPosition PlaceWindow(int preferredX, int preferredY, int outerWidth, int outerHeight,
                           int workLeft, int workTop, int workRight, int workBottom);

// Windowed mode is possible only when the game fits strictly inside the screen.
bool IsWindowedForbidden(int appWidth, int appHeight, int screenWidth, int screenHeight);

// The window's title as the platform takes it: UTF-8, its first kWindowTitleCharacters
// characters (a pair of surrogates stays whole). No title bar shows more, and the window
// system refuses a title of megabytes.
constexpr std::size_t kWindowTitleCharacters = 256;
std::string WindowTitleText(const std::wstring& title);

// The main loop on the platform's window and events.
class WinMainLoop : public IMainLoop {
public:
    WinMainLoop();
    ~WinMainLoop() override;

    void Init() override;
    void Run(int argc, char** argv) override;
    void Shutdown() override;
    bool IsFullscreen() override { return !mWindowed; }

    void SetWindowed(bool wanted);
    void CreateMainWindow();
    void ReleaseRendererDevice();

    // One pass of Run: the window mode, the events and queued messages, then a frame unless
    // the window is minimized or the loop suspended. False, with nothing done, once the
    // application asks to quit, and when the frame failed.
    bool RunPass();
    // Handles queued messages, all of them or one; returns whether messages remain.
    bool ProcessMessages(bool oneOnly);
    // One frame under a guard: false when it failed (the loop then ends).
    bool DoFrame();

    // The window procedure's part: takes one window-system event (queues it or acts on it).
    void HandleEvent(const platform::Event& event);

    platform::Window* GetWindow() const { return mWindow.get(); }
    const WindowMessageQueue& GetQueue() const { return mQueue; }
    bool IsMinimizedNow() const { return mMinimizedNow; }
    int GetPreferredX() const { return mPreferredX; }
    int GetPreferredY() const { return mPreferredY; }

protected:
    // The settings store; the registry's profile manager.
    virtual std::shared_ptr<IConfiguration> GetConfiguration();

private:
    bool InitDevice();
    void ShowMainWindow();
    void NotifyOtherInstance();
    void OnNotify(std::uint32_t wParam);
    void PumpEvents();
    // The window mode and position into the settings, and the settings to their file.
    void WriteWindowSettings();
    // After the display's loss: what the player made and the settings are written, from the
    // main thread or from the loss's watch while the main thread is stopped in the driver.
    static void SaveAfterDisplayLoss();
    void QueueMessage(const WindowMessage& message);
    void ApplyDisplayMode();
    void LogFrameFailure(const char* what);
    // The frame's work, which DoFrame runs under a fault guard.
    static void RunFrame(void* loop);
    void UpdateAndDrawFrame();
    // Inside the fault handler: writes the call-stack log of the faulting frame.
    static void LogCrash(int signal, const void* signalContext);

    std::unique_ptr<platform::Window> mWindow;
    std::unique_ptr<platform::SingleInstance> mInstance;
    bool mActive = true;
    bool mWindowed = false;
    bool mWindowedStyle = true;
    bool mMinimized = false;
    bool mMinimizedNow = false;
    bool mWindowedForbidden = false;
    bool mSettingsRead = false;
    bool mRunning = false;  // inside Run
    int mPreferredX = -1;
    int mPreferredY = -1;
    std::uint64_t mNextTimerMs = 0;
    std::uint64_t mNextNoteMs = 0;
    WindowMessageQueue mQueue;
};

} // namespace Brio
