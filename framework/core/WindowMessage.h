#pragma once
// The window messages the main loop queues and handles.

#include <cstdint>

namespace Brio {

// The window messages the main loop queues and then handles itself (keyboard and mouse ones
// go on to the input manager). Produced from the platform's window events.
enum class WindowMessageKind : std::uint8_t {
    Move,           // the window moved; x, y = its new top-left position
    Size,           // the window was minimized or restored; minimized tells which
    Close,          // the user asked to close the window
    DisplayChange,  // the screen's size or depth changed
    KeyDown,        // key = virtual-key code
    KeyUp,
    SysKeyDown,     // a key pressed with Alt held; key = virtual-key code
    SysKeyUp,
    Char,           // key = one UTF-16 code unit of typed text
    Timer,          // the once-a-second application timer
    MouseMove,      // x, y = client position in window pixels
    LeftButtonDown,
    LeftButtonUp,
    RightButtonDown,
    RightButtonUp,
    MiddleButtonDown,
    MiddleButtonUp,
    MouseWheel,     // wheel = signed delta, 120 per notch; x, y = client position
};

struct WindowMessage {
    WindowMessageKind kind = WindowMessageKind::MouseMove;
    std::uint32_t key = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t wheel = 0;
    bool minimized = false;
};

inline bool IsKeyboardMessage(WindowMessageKind k)
{
    return k >= WindowMessageKind::KeyDown && k <= WindowMessageKind::Char;
}

inline bool IsMouseMessage(WindowMessageKind k)
{
    return k >= WindowMessageKind::MouseMove && k <= WindowMessageKind::MouseWheel;
}

} // namespace Brio
