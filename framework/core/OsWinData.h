#pragma once

// The window the main loop hands the renderer to draw into.

namespace platform {
class Window;
}

namespace Brio {

// What the main loop tells the renderer of the window it draws into.
struct OsData {
    virtual ~OsData() = default;
};

// The main window; its SDL window is reached through platform/SdlWindowHandle.h.
struct OsWinData : OsData {
    platform::Window* window = nullptr;
};

} // namespace Brio
