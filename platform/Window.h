#pragma once
// The program's main window.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The program's main window. Full-screen windows cover the whole screen; windowed ones have
// a title bar and a fixed size. Positions are of the client area's top-left corner.
class Window {
public:
    // Null on failure, with error telling why. The window is created hidden.
    static std::unique_ptr<Window> Create(const std::string& titleUtf8, int x, int y, int width,
                                          int height, bool fullscreen, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void SetFullscreen(bool fullscreen);
    void SetBordered(bool bordered);
    void SetPosition(int x, int y);
    void GetPosition(int& x, int& y) const;
    void SetSize(int width, int height);
    // Thickness of the frame the window manager draws around the client area (0 when unknown).
    void GetBorders(int& top, int& left, int& bottom, int& right) const;

    void Show();
    void Hide();
    void Raise();
    void Restore();
    bool IsMinimized() const;
    // Shown, neither minimized nor maximized.
    bool IsShownNormally() const;
    // Always true under the dummy and offscreen drivers.
    bool HasInputFocus() const;
    std::uint32_t Id() const;

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
    friend struct WindowAccess;
};

} // namespace platform
