/*
 * Translates between SDL's keys and the program's key codes, and gives the control character a key
 * press types. Incoming keys are looked up by symbol first and by physical position second.
 * Consecutive runs such as letters and digits are converted by arithmetic, the rest through two
 * constant tables. The symbol table serves both directions, so the order of its rows matters for
 * the way back to SDL.
 */
#include "platform/KeyCodes.h"

#include <SDL.h>

namespace platform {
namespace {

// In kSymbols, from is an SDL key symbol; in kScancodes it is a physical scancode. The two number
// spaces must not be mixed. In both, to is the program's key code.
struct KeyPair {
    std::int32_t from;
    int to;
};

// Symbols that are neither letters, digits nor keypad digits (those are ranges below).
constexpr KeyPair kSymbols[] = {
    {SDLK_BACKSPACE, keys::Backspace},
    {SDLK_TAB, keys::Tab},
    {SDLK_RETURN, keys::Enter},
    {SDLK_RETURN2, keys::Enter},
    {SDLK_KP_ENTER, keys::Enter},
    {SDLK_LSHIFT, keys::Shift},
    {SDLK_RSHIFT, keys::Shift},
    {SDLK_LCTRL, keys::Ctrl},
    {SDLK_RCTRL, keys::Ctrl},
    {SDLK_LALT, keys::Alt},
    {SDLK_RALT, keys::Alt},
    {SDLK_MODE, keys::Alt},
    {SDLK_PAUSE, keys::Pause},
    {SDLK_CAPSLOCK, keys::CapsLock},
    {SDLK_ESCAPE, keys::Escape},
    {SDLK_SPACE, keys::Space},
    {SDLK_PAGEUP, keys::PageUp},
    {SDLK_PAGEDOWN, keys::PageDown},
    {SDLK_END, keys::End},
    {SDLK_HOME, keys::Home},
    {SDLK_LEFT, keys::Left},
    {SDLK_UP, keys::Up},
    {SDLK_RIGHT, keys::Right},
    {SDLK_DOWN, keys::Down},
    {SDLK_PRINTSCREEN, keys::PrintScreen},
    {SDLK_INSERT, keys::Insert},
    {SDLK_DELETE, keys::Delete},
    {SDLK_LGUI, keys::LeftSystem},
    {SDLK_RGUI, keys::RightSystem},
    {SDLK_APPLICATION, keys::Menu},
    {SDLK_KP_MULTIPLY, keys::NumpadMultiply},
    {SDLK_KP_PLUS, keys::NumpadPlus},
    {SDLK_KP_MINUS, keys::NumpadMinus},
    {SDLK_KP_PERIOD, keys::NumpadDecimal},
    {SDLK_KP_DECIMAL, keys::NumpadDecimal},
    {SDLK_KP_DIVIDE, keys::NumpadDivide},
    {SDLK_NUMLOCKCLEAR, keys::NumLock},
    {SDLK_SCROLLLOCK, keys::ScrollLock},
    {SDLK_SEMICOLON, keys::Semicolon},
    {SDLK_EQUALS, keys::Equals},
    {SDLK_PLUS, keys::Equals},
    {SDLK_COMMA, keys::Comma},
    {SDLK_MINUS, keys::Minus},
    {SDLK_PERIOD, keys::Period},
    {SDLK_SLASH, keys::Slash},
    {SDLK_BACKQUOTE, keys::Grave},
    {SDLK_LEFTBRACKET, keys::LeftBracket},
    {SDLK_BACKSLASH, keys::Backslash},
    {SDLK_RIGHTBRACKET, keys::RightBracket},
    {SDLK_QUOTE, keys::Quote},
    {SDLK_LESS, keys::ExtraBackslash},
};

// Physical keys of the main block, for symbols of other alphabets and layouts.
constexpr KeyPair kScancodes[] = {
    {SDL_SCANCODE_MINUS, keys::Minus},
    {SDL_SCANCODE_EQUALS, keys::Equals},
    {SDL_SCANCODE_LEFTBRACKET, keys::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, keys::RightBracket},
    {SDL_SCANCODE_BACKSLASH, keys::Backslash},
    {SDL_SCANCODE_NONUSHASH, keys::Backslash},
    {SDL_SCANCODE_SEMICOLON, keys::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, keys::Quote},
    {SDL_SCANCODE_GRAVE, keys::Grave},
    {SDL_SCANCODE_COMMA, keys::Comma},
    {SDL_SCANCODE_PERIOD, keys::Period},
    {SDL_SCANCODE_SLASH, keys::Slash},
    {SDL_SCANCODE_NONUSBACKSLASH, keys::ExtraBackslash},
};

// SDL's letter symbols are lower-case ASCII and the program's codes upper-case, so 'c' gives 65 +
// 2 = 67. None tells KeyCodeFromSdl to try the scancode instead.
int FromSymbol(std::int32_t sym)
{
    if (sym >= SDLK_a && sym <= SDLK_z) {
        return keys::A + (sym - SDLK_a);
    }
    if (sym >= SDLK_0 && sym <= SDLK_9) {
        return keys::Digit0 + (sym - SDLK_0);
    }
    // SDL numbers the keypad 1 to 9 and then 0, so zero cannot be part of this range.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) {
        return keys::Numpad0 + 1 + (sym - SDLK_KP_1);
    }
    if (sym == SDLK_KP_0) {
        return keys::Numpad0;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12) {
        return keys::F1 + (sym - SDLK_F1);
    }
    // A range of its own, because SDL's F13 does not follow directly on F12, while the program's
    // codes run on from 123 to 124.
    if (sym >= SDLK_F13 && sym <= SDLK_F24) {
        return keys::Function(13) + (sym - SDLK_F13);
    }
    for (const KeyPair& pair : kSymbols) {
        if (pair.from == sym) {
            return pair.to;
        }
    }
    return keys::None;
}

int FromScancode(int scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return keys::A + (scancode - SDL_SCANCODE_A);
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        // The digit row is also numbered 1 to 9 and then 0 in SDL, so 0 is handled separately.
        return keys::Digit0 + 1 + (scancode - SDL_SCANCODE_1);
    }
    if (scancode == SDL_SCANCODE_0) {
        return keys::Digit0;
    }
    for (const KeyPair& pair : kScancodes) {
        if (pair.from == scancode) {
            return pair.to;
        }
    }
    return keys::None;
}

} // namespace

// The symbol wins so that codes follow the user's layout: the key that types 'q' on a French
// keyboard gives Q, although it sits where a US keyboard has A. A Cyrillic letter matches no
// symbol, so the key in that same place gives A.
int KeyCodeFromSdl(std::int32_t sdlKey, int sdlScancode)
{
    const int code = FromSymbol(sdlKey);
    return code != keys::None ? code : FromScancode(sdlScancode);
}

std::int32_t SdlKeyFromKeyCode(int keyCode)
{
    if (keyCode >= keys::A && keyCode <= keys::Letter('Z')) {
        return SDLK_a + (keyCode - keys::A);
    }
    if (keyCode >= keys::Digit0 && keyCode <= keys::Digit(9)) {
        return SDLK_0 + (keyCode - keys::Digit0);
    }
    if (keyCode == keys::Numpad0) {
        return SDLK_KP_0;
    }
    if (keyCode > keys::Numpad0 && keyCode <= keys::Numpad0 + 9) {
        // Numpad0 + 1 is 97, and 97 - 96 - 1 = 0 leads to SDLK_KP_1.
        return SDLK_KP_1 + (keyCode - keys::Numpad0 - 1);
    }
    if (keyCode >= keys::F1 && keyCode <= keys::Function(12)) {
        return SDLK_F1 + (keyCode - keys::F1);
    }
    if (keyCode >= keys::Function(13) && keyCode <= keys::Function(24)) {
        return SDLK_F13 + (keyCode - keys::Function(13));
    }
    if (keyCode == keys::None) {
        return SDLK_UNKNOWN;
    }
    // Several symbols can share one code, and the first row wins: Enter gives SDLK_RETURN, Shift
    // the left Shift, and Equals SDLK_EQUALS rather than SDLK_PLUS. Moving rows in kSymbols
    // changes these answers.
    for (const KeyPair& pair : kSymbols) {
        if (pair.to == keyCode) {
            return pair.from;
        }
    }
    return SDLK_UNKNOWN;
}

// Different presses can give the same character: Ctrl+H gives 8 like Backspace, Ctrl+M 13 like
// Enter, and Ctrl+J 10 like Ctrl+Enter. A caller that must tell them apart needs the key code as
// well.
int ControlCharForKey(int keyCode, bool ctrl, bool alt)
{
    if (alt) {
        return 0;
    }
    switch (keyCode) {
    case keys::Backspace: return ctrl ? 127 : 8;
    case keys::Tab: return ctrl ? 0 : 9;
    case keys::Enter: return ctrl ? 10 : 13;
    case keys::Escape: return 27;
    default: break;
    }
    if (ctrl && keyCode >= keys::A && keyCode <= keys::Letter('Z')) {
        // Ctrl+C is 67 - 65 + 1 = 3.
        return keyCode - keys::A + 1;
    }
    return 0;
}

} // namespace platform
