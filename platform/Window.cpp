/*
 * Wraps one SDL window behind the private Impl, so that users of the header need no SDL types.
 * Create makes the window and has its display watched. From then on the calls that change the
 * window, and the destructor, first ask IsDisplayLost and do nothing once the connection is gone,
 * while the getters ask SDL without that check.
 */
#include "platform/Window.h"

#include "platform/SdlWindowHandle.h"
#include "platform/Video.h"

#include <SDL.h>

namespace platform {

struct Window::Impl {
    SDL_Window* window = nullptr;
};

// Window names this struct as a friend, which lets the free function GetSdlWindow reach the
// private mImpl.
struct WindowAccess {
    static SDL_Window* Get(const Window& w) { return w.mImpl->window; }
};

SDL_Window* GetSdlWindow(const Window& window)
{
    return WindowAccess::Get(window);
}

Window::Window(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}

Window::~Window()
{
    // Destroying hides the window first, which waits for the lost display's answer.
    if (mImpl->window && !IsDisplayLost())
        SDL_DestroyWindow(mImpl->window);
}

std::unique_ptr<Window> Window::Create(const std::string& titleUtf8, int x, int y, int width,
                                       int height, bool fullscreen, std::string& error)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    SDL_Window* window = nullptr;
    {
        // The inner block holds the gate for the creation call alone and lets it go before the
        // result is looked at.
        const DriverGate gate;
        window = SDL_CreateWindow(titleUtf8.c_str(), x, y, width, height, flags);
    }
    if (!window) {
        error = SDL_GetError();
        return nullptr;
    }
    WatchDisplayOf(window);
    auto impl = std::make_unique<Impl>();
    impl->window = window;
    // std::make_unique cannot call the private constructor, hence the plain new.
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

void Window::SetFullscreen(bool fullscreen)
{
    if (IsDisplayLost())
        return;
    SDL_SetWindowFullscreen(mImpl->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::SetBordered(bool bordered)
{
    if (IsDisplayLost())
        return;
    SDL_SetWindowBordered(mImpl->window, bordered ? SDL_TRUE : SDL_FALSE);
}

void Window::SetPosition(int x, int y)
{
    if (IsDisplayLost())
        return;
    SDL_SetWindowPosition(mImpl->window, x, y);
}

void Window::GetPosition(int& x, int& y) const
{
    SDL_GetWindowPosition(mImpl->window, &x, &y);
}

void Window::SetSize(int width, int height)
{
    if (IsDisplayLost())
        return;
    SDL_SetWindowSize(mImpl->window, width, height);
}

void Window::GetBorders(int& top, int& left, int& bottom, int& right) const
{
    top = left = bottom = right = 0;
    // SDL returns nonzero when it cannot tell the sizes; zeroing again gives 0 for all four,
    // whatever the failed call wrote.
    if (SDL_GetWindowBordersSize(mImpl->window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
}

void Window::Show()
{
    if (IsDisplayLost())
        return;
    SDL_ShowWindow(mImpl->window);
}

void Window::Hide()
{
    if (IsDisplayLost())
        return;
    SDL_HideWindow(mImpl->window);
}

void Window::Raise()
{
    if (IsDisplayLost())
        return;
    SDL_RaiseWindow(mImpl->window);
}

void Window::Restore()
{
    if (IsDisplayLost())
        return;
    SDL_RestoreWindow(mImpl->window);
}

bool Window::IsMinimized() const
{
    return (SDL_GetWindowFlags(mImpl->window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool Window::IsShownNormally() const
{
    const Uint32 flags = SDL_GetWindowFlags(mImpl->window);
    // SDL_WINDOW_FULLSCREEN is also one of the bits of SDL_WINDOW_FULLSCREEN_DESKTOP, so this mask
    // excludes the mode SetFullscreen uses.
    return (flags & SDL_WINDOW_SHOWN) &&
           !(flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN));
}

bool Window::HasInputFocus() const
{
    // Drivers without a window system never report focus: their only window always has it.
    const char* driver = SDL_GetCurrentVideoDriver();
    // The driver name is null while no video driver is running, and must not reach the comparison.
    if (driver && (SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0))
        return true;
    return (SDL_GetWindowFlags(mImpl->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

std::uint32_t Window::Id() const
{
    return SDL_GetWindowID(mImpl->window);
}

} // namespace platform
