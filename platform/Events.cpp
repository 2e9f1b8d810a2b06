/*
 * Carries window and input events between SDL's queue and the program's own Event, in both
 * directions. PollEvent takes SDL events until Translate accepts one and drops the others on the
 * way. PushEvent builds an SDL event and queues it, so that a pushed event later passes through
 * the same Translate as a real one. The two directions must therefore agree on button numbers,
 * modifiers and the fields each kind fills.
 */
#include "platform/Events.h"

#include "platform/DisplayLoss.h"
#include "platform/KeyCodes.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// False means that the event has no counterpart here and is to be dropped; out has been reset even
// then.
bool Translate(const SDL_Event& e, Event& out)
{
    // Clears what the last event left, so a key or text from it cannot show up in this one.
    out = Event{};
    switch (e.type) {
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out.kind = EventKind::CloseRequest; return true;
        case SDL_WINDOWEVENT_MOVED:
            out.kind = EventKind::Moved;
            out.x = e.window.data1;
            out.y = e.window.data2;
            return true;
        case SDL_WINDOWEVENT_MINIMIZED: out.kind = EventKind::Minimized; return true;
        case SDL_WINDOWEVENT_RESTORED: out.kind = EventKind::Restored; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = EventKind::FocusGained; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = EventKind::FocusLost; return true;
        default: return false;
        }
    // Every display event becomes the same kind, whatever its subtype.
    case SDL_DISPLAYEVENT:
        out.kind = EventKind::DisplayChanged;
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.kind = e.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
        out.key = KeyCodeFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
        // KMOD_ALT and KMOD_CTRL cover both the left and the right key.
        out.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        out.ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        return true;
    case SDL_TEXTINPUT:
        out.kind = EventKind::Text;
        out.text = e.text.text;
        return true;
    case SDL_MOUSEMOTION:
        out.kind = EventKind::MouseMove;
        out.x = e.motion.x;
        out.y = e.motion.y;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Buttons are numbered 0 left, 1 right, 2 middle, the order kButtons in PushEvent relies
        // on. Further buttons are dropped.
        switch (e.button.button) {
        case SDL_BUTTON_LEFT: out.button = 0; break;
        case SDL_BUTTON_RIGHT: out.button = 1; break;
        case SDL_BUTTON_MIDDLE: out.button = 2; break;
        default: return false;
        }
        // Double clicks arrive as plain presses: the window never asked for them.
        out.kind = e.type == SDL_MOUSEBUTTONDOWN ? EventKind::ButtonDown : EventKind::ButtonUp;
        out.x = e.button.x;
        out.y = e.button.y;
        return true;
    case SDL_MOUSEWHEEL:
        out.kind = EventKind::Wheel;
        // With a flipped direction SDL reports the opposite sign, so -1 becomes 1 and callers see
        // one convention.
        out.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        out.x = e.wheel.mouseX;
        out.y = e.wheel.mouseY;
        // Purely sideways scrolling has a y of 0 and is dropped.
        return out.wheel != 0;
    default:
        return false;
    }
}

bool PushWindowEvent(Uint8 kind, std::uint32_t windowId, int data1 = 0, int data2 = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = kind;
    e.window.data1 = data1;
    e.window.data2 = data2;
    // SDL copies the event into its queue, so the local may go. It returns 0 when an event filter
    // rejects the event and a negative value on failure; only 1 means queued.
    return SDL_PushEvent(&e) == 1;
}

// The text in pieces that fit the event, each ending on a whole character.
bool PushText(const std::string& text, std::uint32_t windowId)
{
    // One byte is kept back for the terminating zero.
    constexpr std::size_t kRoom = sizeof(SDL_TextInputEvent::text) - 1;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = std::min(text.size(), from + kRoom);
        // Back to the start of a character when the piece would cut one.
        if (end < text.size()) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character. With room for 31 bytes, 30
            // letters and then a two-byte character put the cut at byte 31, a continuation; start
            // steps back to 30 and the whole character goes into the next piece.
            std::size_t start = end;
            while (start > from && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
                --start;
            // When the piece holds no character start after its first byte, the cut stays where it
            // was, so each round still moves forward.
            if (start > from)
                end = start;
        }
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = windowId;
        // The event was zeroed and at most kRoom bytes are copied, so the text stays terminated.
        std::memcpy(e.text.text, text.data() + from, end - from);
        // Pieces queued before a failure stay in the queue, so false can mean that part of the
        // text still arrives.
        if (SDL_PushEvent(&e) != 1)
            return false;
        from = end;
    }
    // Empty text queues nothing and counts as success.
    return true;
}

} // namespace

bool PushEvent(const Event& event, std::uint32_t windowId)
{
    // Without the video system there is no window to address, so nothing is queued.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    SDL_Event e{};
    switch (event.kind) {
    case EventKind::CloseRequest: return PushWindowEvent(SDL_WINDOWEVENT_CLOSE, windowId);
    case EventKind::Moved: return PushWindowEvent(SDL_WINDOWEVENT_MOVED, windowId, event.x, event.y);
    case EventKind::Minimized: return PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED, windowId);
    case EventKind::Restored: return PushWindowEvent(SDL_WINDOWEVENT_RESTORED, windowId);
    case EventKind::FocusGained: return PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, windowId);
    case EventKind::FocusLost: return PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, windowId);
    case EventKind::DisplayChanged:
        e.type = SDL_DISPLAYEVENT;
        // Translate does not look at the subtype, so this one merely makes a well-formed display
        // event.
        e.display.event = SDL_DISPLAYEVENT_ORIENTATION;
        break;
    case EventKind::KeyDown:
    case EventKind::KeyUp:
        e.type = event.kind == EventKind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.state = event.kind == EventKind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SdlKeyFromKeyCode(event.key);
        // The scancode is derived from the key because Translate hands both to KeyCodeFromSdl.
        e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
        // The left-hand modifiers are enough, since Translate accepts either side.
        e.key.keysym.mod = static_cast<Uint16>((event.alt ? KMOD_LALT : 0) | (event.ctrl ? KMOD_LCTRL : 0));
        break;
    case EventKind::Text: return PushText(event.text, windowId);
    case EventKind::MouseMove:
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.x = event.x;
        e.motion.y = event.y;
        break;
    case EventKind::ButtonDown:
    case EventKind::ButtonUp: {
        static const Uint8 kButtons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
        // Checked before kButtons is indexed; a number outside 0 to 2 is refused.
        if (event.button < 0 || event.button > 2)
            return false;
        const bool down = event.kind == EventKind::ButtonDown;
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.button = kButtons[event.button];
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = event.x;
        e.button.y = event.y;
        break;
    }
    case EventKind::Wheel:
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = windowId;
        // A wheel value of 0 is queued successfully, but Translate drops it when it is polled.
        e.wheel.y = event.wheel;
        e.wheel.preciseY = static_cast<float>(event.wheel);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = event.x;
        e.wheel.mouseY = event.y;
        break;
    }
    return SDL_PushEvent(&e) == 1;
}

// False means that the queue is empty; event may still have been reset by a dropped one.
bool PollEvent(Event& event)
{
    SDL_Event e;
    // Held until the function returns, so it covers each SDL_PollEvent call. Once the display is
    // lost, its constructor or destructor stops the thread here and the caller gets no result.
    const DriverGate gate;
    while (SDL_PollEvent(&e)) {
        if (Translate(e, event))
            return true;
    }
    return false;
}

} // namespace platform
