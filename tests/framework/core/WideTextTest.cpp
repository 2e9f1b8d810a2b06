/*
 * Checks the conversions between UTF-8 and wide text with tables of inputs and exact results. The
 * single-sequence decoder comes first, with its options and byte counts, then the whole-string
 * conversions, which differ in how they treat bad input: replace it, keep it, read it as Latin-1
 * or refuse it. Byte strings that contain a zero are built with an explicit length, since a plain
 * literal would end there.
 */
#include "framework/core/WideText.h"

#include <gtest/gtest.h>

#include <string>

using namespace Brio;

namespace {

std::wstring Units(std::initializer_list<unsigned> units)
{
    std::wstring out;
    for (const unsigned u : units)
        out += static_cast<wchar_t>(u);
    return out;
}

} // namespace

TEST(Utf8Sequence, EdgeCases)
{
    constexpr unsigned kStd = kUtf8Standard;
    constexpr unsigned kSur = kUtf8AllowSurrogates;
    constexpr unsigned kOld = kUtf8AllowOldForms;
    constexpr unsigned kNonChar = kUtf8RefuseNonCharacters;
    const struct {
        const char* what;
        std::string bytes;
        unsigned options;
        bool ok;
        char32_t codePoint;
        // Bytes looked at, on refusal too: a lead followed by \"A\" reports 2, because the \"A\"
        // was read to find the fault, while a lead that is itself refused reports 1.
        std::size_t used;
    } cases[] = {
        {"ASCII", "A", kStd, true, 0x41, 1},
        {"two bytes", "\xC3\xA9", kStd, true, 0xE9, 2},
        {"three bytes", "\xE2\x82\xAC", kStd, true, 0x20AC, 3},
        {"above U+FFFF", "\xF0\x9F\x98\x80", kStd, true, 0x1F600, 4},
        {"the last code point", "\xF4\x8F\xBF\xBF", kStd, true, 0x10FFFF, 4},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", kStd, false, 0, 4},
        {"beyond U+10FFFF, old forms", "\xF4\x90\x80\x80", kOld, true, 0x110000, 4},
        {"five bytes", "\xF8\x88\x80\x80\x80", kStd, false, 0, 1},
        {"five bytes, old forms", "\xF8\x88\x80\x80\x80", kOld, true, 0x200000, 5},
        {"over-long two bytes", std::string("\xC0\x80", 2), kStd, false, 0, 2},
        {"over-long three bytes", "\xE0\x80\x80", kStd, false, 0, 3},
        {"over-long four bytes", "\xF0\x80\x80\x80", kStd, false, 0, 4},
        {"over-long five bytes", "\xF8\x80\x80\x80\x80", kOld, false, 0, 5},
        {"a surrogate", "\xED\xA0\x80", kStd, false, 0, 3},
        {"a surrogate, allowed", "\xED\xA0\x80", kSur, true, 0xD800, 3},
        {"U+FFFF", "\xEF\xBF\xBF", kStd, true, 0xFFFF, 3},
        {"U+FFFF refused", "\xEF\xBF\xBF", kNonChar, false, 0, 3},
        {"U+FFFE refused", "\xEF\xBF\xBE", kNonChar, false, 0, 3},
        {"cut after the lead", "\xC3", kStd, false, 0, 1},
        {"cut after a continuation", "\xE4\xB8", kStd, false, 0, 2},
        {"a lead before ASCII", "\xC3" "A", kStd, false, 0, 2},
        {"a lone continuation", "\x80", kStd, false, 0, 1},
        {"FE", "\xFE", kOld, false, 0, 1},
        {"FF", "\xFF", kOld, false, 0, 1},
        {"nothing", "", kStd, false, 0, 0},
    };
    // For example, F4 90 80 80 carries 4 << 18 plus 0x10 << 12, which is 0x110000: one past the
    // last code point, so refused by the standard options and accepted with the old forms.
    for (const auto& c : cases) {
        char32_t cp = 0;
        // No case expects 99, so a decoder that leaves the count unset fails, even for empty
        // input, where 0 is expected.
        std::size_t used = 99;
        const bool ok = DecodeUtf8Sequence(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                           c.bytes.size(), c.options, cp, used);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(used, c.used) << c.what;
        if (c.ok) {
            EXPECT_EQ(cp, c.codePoint) << c.what;
        }
    }
}

// After a bad sequence the conversion moves on by one byte, not by the count the sequence decoder
// reports. C3 before \"a\" thus gives one replacement and keeps the \"a\", and ED A0 80 gives
// three replacements. U+1F600 becomes a pair: 0xF600 remains after taking off 0x10000, its upper
// ten bits give D83D and its lower ten DE00.
TEST(WideText, Utf8BecomesUnitsAndBadBytesEachBecomeAReplacement)
{
    const struct {
        std::string utf8;
        std::wstring units;
    } cases[] = {
        {"", L""},
        {"aZ+", L"aZ+"},
        {"\xC5\x82\xC3\xB3" "d\xC5\xBA", L"\u0142\u00F3d\u017A"},
        {"\xE2\x82\xAC", L"\u20AC"},
        {"\xF0\x9F\x98\x80", Units({0xD83D, 0xDE00})}, // a surrogate pair
        {std::string("\xC0\x80", 2), L"\uFFFD\uFFFD"}, // over-long
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},       // an encoded surrogate
        {"a\xE2\x82", L"a\uFFFD\uFFFD"},               // cut short at the end
        {"\xC3", L"\uFFFD"},
        {"\xC3" "a", L"\uFFFD" "a"},                   // cut short before another character
        {"\xFF" "b", L"\uFFFD" "b"},
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.units) << c.utf8;
}

TEST(WideText, UnitsBecomeUtf8)
{
    const struct {
        const char* what;
        std::wstring units;
        // Writes a surrogate without a partner as its own three bytes, D800 as ED A0 80, instead
        // of as the replacement EF BF BD. It does not help a unit above U+10FFFF, which is
        // replaced either way.
        bool keepLone;
        std::string utf8;
    } cases[] = {
        {"text", L"\u0142\u00F3d\u017A", false, "\xC5\x82\xC3\xB3" "d\xC5\xBA"},
        {"a pair", Units({0xD83D, 0xDE00}), false, "\xF0\x9F\x98\x80"},
        {"a lone high surrogate", Units({0xD800, 'x'}), false, "\xEF\xBF\xBDx"},
        {"a lone low surrogate", Units({'x', 0xDC00}), false, "x\xEF\xBF\xBD"},
        {"a lone surrogate kept", Units({0xD800, 'x'}), true, "\xED\xA0\x80x"},
        {"a unit above U+FFFF", Units({0x1F600}), false, "\xF0\x9F\x98\x80"},
        {"a unit above U+10FFFF", Units({0x110000}), true, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16ToUtf8(c.units, c.keepLone), c.utf8) << c.what;
    EXPECT_EQ(Latin1ToUtf8("caf\xE9"), "caf\xC3\xA9");
}

// Valid sequences pass unchanged, and a byte that belongs to none is read as a Latin-1 character.
// A lone C3 therefore becomes C3 83, the UTF-8 form of U+00C3, and no byte is lost.
TEST(WideText, AMessageComesOutAsUtf8WhateverItsParts)
{
    const struct {
        const char* what;
        std::string text;
        std::string utf8;
    } cases[] = {
        {"ASCII", "Game.pak", "Game.pak"},
        {"UTF-8 kept", "zo\xC3\xAB \xF0\x9F\x98\x80", "zo\xC3\xAB \xF0\x9F\x98\x80"},
        {"an 8-bit character", "caf\xE9", "caf\xC3\xA9"},
        {"a sequence cut at the end", "a\xC3", "a\xC3\x83"},
        {"a stray continuation byte", "\x80x", "\xC2\x80x"},
        {"an over-long form", "\xC0\x80", "\xC3\x80\xC2\x80"},
        {"both in one", "/home/zo\xC3\xAB: caf\xE9", "/home/zo\xC3\xAB: caf\xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidUtf8(c.text), c.utf8) << c.what;
}

TEST(WideText, StrictDecodingRoundTripsLoneSurrogatesAndRefusesBadBytes)
{
    // D800 is followed by another high surrogate, so it stays alone, while D83D and DE00 form a
    // pair. Both must come back as the same units.
    const std::wstring name = Units({'Z', 0xEB, 0xD800, 0xD83D, 0xDE00});
    std::wstring back;
    ASSERT_TRUE(Utf8ToUtf16Strict(Utf16ToUtf8(name, true), back));
    EXPECT_EQ(back, name);

    // In order: a lead before a plain character, a lead at the end, an over-long form, a value
    // above U+10FFFF and a stray continuation byte.
    for (const std::string bad : {"Z\xC3(", "\xC3", "\xC0\x80", "\xF5\x80\x80\x80", "\x80"}) {
        std::wstring text;
        EXPECT_FALSE(Utf8ToUtf16Strict(bad, text)) << bad;
    }
}

TEST(WideText, DataFileCharactersAreOneUnit)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>("\xF0\x9F\x98\x80");
    wchar_t c = 0;
    int used = 0;
    ASSERT_TRUE(DecodeUtf8(bytes, 4, c, used));
    // The call succeeds and reports all four bytes, so a reader can step over a character that
    // does not fit in one unit. U+FFFF, by contrast, is refused below.
    EXPECT_EQ(c, wchar_t(0xFFFD)) << "a character above U+FFFF";
    EXPECT_EQ(used, 4);
    EXPECT_FALSE(DecodeUtf8(reinterpret_cast<const unsigned char*>("\xEF\xBF\xBF"), 3, c, used));
}
