#pragma once
// What the main loop and the service registry know of the game.

#include <string>

namespace Brio {

// What the main loop and the service registry know of the game.
class IApplication {
public:
    virtual ~IApplication() = default;

    virtual void ParseCommandLine(int argc, char** argv) = 0;
    // Before the window exists.
    virtual void PreInit() = 0;
    // Once the window and the renderer exist.
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual void UpdateFrame() = 0;
    virtual void DrawFrame() = 0;
    // A window event arrived (input, focus, size...): the next frame is drawn.
    virtual void WindowEventArrived() = 0;
    // The window's close button.
    virtual void OnCloseRequest() = 0;
    // A request from outside to end (SIGTERM, SIGINT, SIGHUP): no question is asked; a game
    // keeps what the player made before it ends.
    virtual void OnTerminationRequest() { Quit(); }
    // The program ends at once, without its shutdown (its display is gone): the settings are
    // written now. May run on another thread while the main thread is stopped in the driver.
    virtual void KeepSettings() {}
    virtual void Quit() = 0;
    virtual bool ShouldQuit() = 0;
    // The program's exit status once the main loop has ended in order: not 0 when what the
    // program was asked to do failed.
    virtual int GetExitStatus() { return 0; }
    virtual bool WantsFullscreen() = 0;
    virtual bool IsActive() = 0;
    virtual void SetActive(bool active) = 0;
    virtual void SetMinimized(bool minimized) = 0;
    virtual bool BlocksScreenSaver() = 0;
    virtual bool SuspendsOnMonitorOff() = 0;
    virtual bool ForcesArrowCursor() = 0;
    virtual bool IsSingleInstance() = 0;
    virtual std::wstring GetProductNameW() = 0;
    virtual std::wstring GetTitle() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // Once a second.
    virtual void OnTimer() = 0;
    // The main loop's report after the window mode changed.
    virtual void OnDisplayModeChanged(bool fullScreen) = 0;
    virtual void SetFullscreenAllowed(bool allowed) = 0;
    virtual void SetWindowedAllowed(bool allowed) = 0;
    virtual void SetFullscreen(bool fullscreen) = 0;
    virtual bool AllowsActivation() = 0;
    virtual bool UseSystemCursor() = 0;
    virtual int GetCursor() = 0;
    virtual bool IsLoading() = 0;
    virtual std::string GetCompanyName() = 0;
    virtual std::string GetProductName() = 0;
};

} // namespace Brio
