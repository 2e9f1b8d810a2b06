#include "platform/Events.h"

#include "platform/KeyCodes.h"

#include <SDL.h>

namespace platform {
namespace {

bool Translate(const SDL_Event& e, Event& out)
{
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
    case SDL_DISPLAYEVENT:
        out.kind = EventKind::DisplayChanged;
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.kind = e.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
        out.key = KeyCodeFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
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
        out.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        out.x = e.wheel.mouseX;
        out.y = e.wheel.mouseY;
        return out.wheel != 0;
    default:
        return false;
    }
}

} // namespace

bool PollEvent(Event& event)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (Translate(e, event))
            return true;
    }
    return false;
}

} // namespace platform
