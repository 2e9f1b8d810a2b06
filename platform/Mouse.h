#pragma once
// The mouse pointer of the operating system.

#include <cstdint>

// The mouse pointer of the operating system. Windows are named by their id
// (platform::Window::Id); client positions are pixels from the window's top-left corner.
namespace platform {

// Keeps (or stops keeping) mouse events coming to the program while the pointer is outside
// its window, as while a button is held.
void CaptureMouse(bool capture);
bool IsMouseCaptured();

// Confines the pointer to one client point of the window, so that it cannot move, or frees
// it again.
void ConfinePointerToPoint(std::uint32_t windowId, int x, int y);
void ReleasePointerConfinement(std::uint32_t windowId);
// Whether the pointer is confined to a point of the window, and which.
bool GetPointerConfinement(std::uint32_t windowId, int& x, int& y);

// Moves the pointer to a client point of the window.
void WarpPointer(std::uint32_t windowId, int x, int y);

struct PointerState {
    int x = 0;            // client position in the window, also when the pointer is elsewhere
    int y = 0;
    bool overWindow = false; // the window is the one under the pointer
};

// Where the pointer is, relative to the window.
PointerState GetPointerState(std::uint32_t windowId);

} // namespace platform
