/*
 * Steers and reads the system pointer through SDL, looking the window up by id in each call that
 * takes one; an id SDL does not know has no effect. Confinement is asked back from SDL, while
 * capture is remembered here in a flag.
 */
#include "platform/Mouse.h"

#include <SDL.h>

namespace platform {
namespace {

bool gCaptured = false;

} // namespace

void CaptureMouse(bool capture)
{
    // Holds what was asked for, even where SDL refuses the capture.
    gCaptured = capture;
    // Fails harmlessly where the video driver cannot capture (or no window has focus).
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

bool IsMouseCaptured()
{
    return gCaptured;
}

void ConfinePointerToPoint(std::uint32_t windowId, int x, int y)
{
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (window == nullptr) {
        return;
    }
    // One pixel wide and high, so the pointer has nowhere else to go.
    const SDL_Rect point{x, y, 1, 1};
    SDL_SetWindowMouseRect(window, &point);
    SDL_WarpMouseInWindow(window, x, y);
}

void ReleasePointerConfinement(std::uint32_t windowId)
{
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (window != nullptr) {
        SDL_SetWindowMouseRect(window, nullptr);
    }
}

bool GetPointerConfinement(std::uint32_t windowId, int& x, int& y)
{
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    const SDL_Rect* rect = window != nullptr ? SDL_GetWindowMouseRect(window) : nullptr;
    if (rect == nullptr) {
        // x and y keep the caller's values here.
        return false;
    }
    x = rect->x;
    y = rect->y;
    return true;
}

void WarpPointer(std::uint32_t windowId, int x, int y)
{
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (window != nullptr) {
        SDL_WarpMouseInWindow(window, x, y);
    }
}

PointerState GetPointerState(std::uint32_t windowId)
{
    PointerState state;
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (window == nullptr) {
        return state;
    }
    if (SDL_GetMouseFocus() == window) {
        SDL_GetMouseState(&state.x, &state.y);
        state.overWindow = true;
        return state;
    }
    // Without mouse focus the position comes from desktop coordinates: pointer 500 less window 620
    // gives -120, so it may be negative or beyond the window.
    int globalX = 0;
    int globalY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    int windowX = 0;
    int windowY = 0;
    SDL_GetWindowPosition(window, &windowX, &windowY);
    state.x = globalX - windowX;
    state.y = globalY - windowY;
    return state;
}

} // namespace platform
