/*
 * Checks the translation between SDL keys and the program's integer key codes in both directions,
 * and the control characters that key presses produce. KeyCodeFromSdl looks at the symbol first
 * and at the physical key only when the symbol has no code, with 0 meaning that neither has one.
 * SdlKeyFromKeyCode goes the opposite way and is checked by feeding its result back.
 */
#include "platform/KeyCodes.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace platform;

struct KeyCase {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    int expected;
};

TEST(KeyCodes, SymbolsMapToTheProgramsCodes)
{
    // Letters and digits have the ASCII codes of their capitals and digits, F keys run up from 112
    // (F3 is 114) and keypad digits from 96. Left and right modifiers share a code, and so do both
    // Enter keys, but the keypad's plus and minus differ from the main ones.
    const KeyCase cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 65},
        {SDLK_z, SDL_SCANCODE_Z, 90},
        {SDLK_d, SDL_SCANCODE_D, 68},
        {SDLK_q, SDL_SCANCODE_A, 81}, // a French layout: the symbol decides, not the position
        {SDLK_0, SDL_SCANCODE_0, 48},
        {SDLK_9, SDL_SCANCODE_9, 57},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
        {SDLK_LALT, SDL_SCANCODE_LALT, 18},
        {SDLK_RALT, SDL_SCANCODE_RALT, 18},
        {SDLK_TAB, SDL_SCANCODE_TAB, 9},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 45},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
        {SDLK_UP, SDL_SCANCODE_UP, 38},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
        {SDLK_F1, SDL_SCANCODE_F1, 112},
        {SDLK_F3, SDL_SCANCODE_F3, 114},
        {SDLK_F10, SDL_SCANCODE_F10, 121},
        {SDLK_F11, SDL_SCANCODE_F11, 122},
        {SDLK_F12, SDL_SCANCODE_F12, 123},
        {SDLK_F13, SDL_SCANCODE_F13, 124},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 96},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, 105},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 107},
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 109},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 187},
        {SDLK_PLUS, SDL_SCANCODE_RIGHTBRACKET, 187}, // the '+' key of a German layout
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 189},
        {SDLK_MINUS, SDL_SCANCODE_SLASH, 189},       // the '-' key of a German layout
        {SDLK_COMMA, SDL_SCANCODE_COMMA, 188},
        {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 190},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(KeyCodeFromSdl(c.sym, c.scancode), c.expected)
            << SDL_GetKeyName(c.sym) << " / scancode " << c.scancode;
    }
}

TEST(KeyCodes, UnknownSymbolsFallBackToThePhysicalKey)
{
    // The first three symbols have no code, so the position decides: e-acute on the key of the
    // digit 2 gives 50, the code of '2'. Volume up has a known symbol and position, yet neither
    // maps to a code, so the result is 0.
    const KeyCase cases[] = {
        {0xF6, SDL_SCANCODE_SEMICOLON, 186},    // a German o-umlaut
        {0xE9, SDL_SCANCODE_2, 50},             // a French e-acute on the digit row
        {0x0439, SDL_SCANCODE_Q, 81},           // a Cyrillic letter
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0}, // nothing to go by
        {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0}, // keys without a code
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(KeyCodeFromSdl(c.sym, c.scancode), c.expected) << "symbol " << c.sym;
    }
}

TEST(KeyCodes, EveryCodeWithAKeyHasASymbolThatMapsBack)
{
    // Counting guards against lost entries, which the loop would otherwise just skip: if every
    // lookup gave SDLK_UNKNOWN, no comparison would run. A key added to the table must be added to
    // the expected sum of 113 too.
    int withKey = 0;
    for (int code = 1; code < 255; ++code) {
        const std::int32_t sym = SdlKeyFromKeyCode(code);
        if (sym == SDLK_UNKNOWN)
            continue;
        ++withKey;
        // The unknown scancode rules out the fallback, so the symbol alone must lead back to the
        // code. The opposite round trip cannot hold for shared codes: keypad Enter gives 13, and
        // 13 gives SDLK_RETURN.
        EXPECT_EQ(KeyCodeFromSdl(sym, SDL_SCANCODE_UNKNOWN), code) << SDL_GetKeyName(sym);
    }
    // Letters, digits, keypad digits, F1-F24 and the 43 other codes of the symbol table.
    EXPECT_EQ(withKey, 26 + 10 + 10 + 24 + 43);
    EXPECT_EQ(SdlKeyFromKeyCode(keys::None), SDLK_UNKNOWN);
    EXPECT_EQ(SdlKeyFromKeyCode(255), SDLK_UNKNOWN);
    EXPECT_EQ(SdlKeyFromKeyCode(keys::Enter), SDLK_RETURN);
}

TEST(KeyCodes, ControlCharactersOfKeyPresses)
{
    struct Case {
        int key;
        bool ctrl;
        bool alt;
        int expected;
    };
    // Ctrl with a letter gives its place in the alphabet: C is 3, V is 22, Z is 26. Ctrl also
    // turns Backspace from 8 into 127 and Enter from 13 into 10. A result of 0 means no control
    // character, as for a letter without Ctrl or the cases with Alt held.
    const Case cases[] = {
        {keys::Backspace, false, false, 8}, {keys::Backspace, true, false, 127},
        {keys::Tab, false, false, 9},       {keys::Tab, true, false, 0},
        {keys::Enter, false, false, 13},    {keys::Enter, true, false, 10},
        {keys::Escape, false, false, 27},   {keys::Letter('C'), true, false, 3},
        {keys::Letter('V'), true, false, 22}, {keys::Letter('X'), true, false, 24},
        {keys::Letter('A'), true, false, 1}, {keys::Letter('Z'), true, false, 26},
        {keys::Letter('C'), false, false, 0}, {keys::Letter('C'), true, true, 0},
        {keys::Enter, false, true, 0},      {keys::F1, true, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ControlCharForKey(c.key, c.ctrl, c.alt), c.expected)
            << "key " << c.key << " ctrl " << c.ctrl << " alt " << c.alt;
    }
}

} // namespace
