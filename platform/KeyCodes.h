#pragma once
// The program's key codes.

#include <cstdint>

// Key codes of the program: one number per key of the keyboard, independent of the shift
// state. Letters are their upper-case ASCII codes and the digit row its ASCII digits; both
// Shift keys share one code, as do both Ctrl and both Alt keys. Codes fit in 1-254; 0 means
// "no key".
namespace platform {
namespace keys {

constexpr int None = 0;
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Enter = 13;
constexpr int Shift = 16;
constexpr int Ctrl = 17;
constexpr int Alt = 18;
constexpr int Pause = 19;
constexpr int CapsLock = 20;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int PrintScreen = 44;
constexpr int Insert = 45;
constexpr int Delete = 46;
constexpr int Digit0 = 48; // '0'; the digit row runs to Digit0 + 9
constexpr int A = 65;      // 'A'; the letters run to 'Z' (90)
constexpr int LeftSystem = 91;
constexpr int RightSystem = 92;
constexpr int Menu = 93;
constexpr int Numpad0 = 96; // the keypad digits run to Numpad0 + 9
constexpr int NumpadMultiply = 106;
constexpr int NumpadPlus = 107;
constexpr int NumpadMinus = 109;
constexpr int NumpadDecimal = 110;
constexpr int NumpadDivide = 111;
constexpr int F1 = 112; // F1 to F24 run to 135
constexpr int NumLock = 144;
constexpr int ScrollLock = 145;
constexpr int Semicolon = 186;
constexpr int Equals = 187; // the '=' / '+' key of the main keyboard
constexpr int Comma = 188;
constexpr int Minus = 189; // the '-' / '_' key of the main keyboard
constexpr int Period = 190;
constexpr int Slash = 191;
constexpr int Grave = 192;
constexpr int LeftBracket = 219;
constexpr int Backslash = 220;
constexpr int RightBracket = 221;
constexpr int Quote = 222;
constexpr int ExtraBackslash = 226; // the extra key beside the left Shift on 102-key boards

constexpr int Letter(char upper) { return upper; }
constexpr int Digit(int d) { return Digit0 + d; }
constexpr int Function(int n) { return F1 + n - 1; }

} // namespace keys

// The program's key code for a key event: sdlKey is the event's key symbol (layout-dependent),
// sdlScancode its physical key. The symbol decides; a symbol the table does not know (a
// letter of another alphabet...) falls back to the key at that position on a US keyboard.
// Returns keys::None for keys the program has no code for.
int KeyCodeFromSdl(std::int32_t sdlKey, int sdlScancode);

// A key symbol (US layout) that KeyCodeFromSdl maps to the key code; 0 for keys::None and for
// codes no key has.
std::int32_t SdlKeyFromKeyCode(int keyCode);

// The control character a key press types besides (or instead of) text input: Backspace 8,
// Tab 9, Enter 13 (Ctrl+Enter 10), Escape 27, Ctrl+Backspace 127 and Ctrl+A..Z 1..26.
// 0 when the press types no control character. Alt held types none.
int ControlCharForKey(int keyCode, bool ctrl, bool alt);

} // namespace platform
