#pragma once
// The window system's events.

#include <cstdint>
#include <string>

// The window system's events, taken one at a time from its queue.
namespace platform {

enum class EventKind : std::uint8_t {
    CloseRequest,   // the user asked to close the window (close button, window menu)
    Moved,          // x, y = the window's new position
    Minimized,
    Restored,
    FocusGained,
    FocusLost,
    DisplayChanged, // a screen was added, removed or changed
    KeyDown,        // key = key code (platform/KeyCodes.h; 0 for keys without one);
                    // alt, ctrl = Alt, Ctrl held
    KeyUp,
    Text,           // text = typed text, UTF-8
    MouseMove,      // x, y = position in the window's client area
    ButtonDown,     // button: 0 left, 1 right, 2 middle; x, y as above
    ButtonUp,
    Wheel,          // wheel = notches, positive away from the user; x, y as above
};

struct Event {
    EventKind kind = EventKind::MouseMove;
    int key = 0;
    bool alt = false;
    bool ctrl = false;
    int button = 0;
    int x = 0;
    int y = 0;
    int wheel = 0;
    std::string text;
};

// Takes the oldest waiting event that the program handles; false when none is left.
bool PollEvent(Event& event);

// Puts the event at the end of the window system's queue as the system would send it to the
// window of that id, so that PollEvent takes it back in the same form: a key as the symbol of
// its key code with Alt and Ctrl held as given, text in as many events as its length needs.
// False when the video system is not started or the queue refuses the event.
bool PushEvent(const Event& event, std::uint32_t windowId);

} // namespace platform
