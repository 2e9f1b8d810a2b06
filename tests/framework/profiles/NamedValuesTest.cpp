/*
 * Checks how PlayerProfile keeps named values: the typed setters write text into m_Vars under a
 * key, and the typed getters parse that text again. An absent key, or text that is not exactly of
 * the asked type, gives the caller's default. SetString stores its text unchanged, so the tests
 * use it to plant damaged values for the other getters.
 */
#include "ProfileTestSupport.h"

#include <functional>

using Brio::PlayerProfile;

namespace {

// One setter call under the key "k" and the exact text it must leave in the map.
struct StoredForm {
    const char* label;
    std::function<void(PlayerProfile&)> set;
    std::wstring text;
};

TEST(PlayerProfileNamedValues, SettersStoreTheDocumentedText)
{
    // Floats are written with up to nine significant digits, enough to read back the same float:
    // 0.85f becomes 0.850000024. A narrow byte becomes the wide character of the same value, so
    // 0xE9 is stored as U+00E9.
    const StoredForm cases[] = {
        {"int", [](PlayerProfile& p) { p.SetInt("k", 100); }, L"100"},
        {"negative int", [](PlayerProfile& p) { p.SetInt("k", -1); }, L"-1"},
        {"true", [](PlayerProfile& p) { p.SetBool("k", true); }, L"1"},
        {"false", [](PlayerProfile& p) { p.SetBool("k", false); }, L"0"},
        {"float 0.85", [](PlayerProfile& p) { p.SetFloat("k", 0.85f); }, L"0.850000024"},
        {"float 1", [](PlayerProfile& p) { p.SetFloat("k", 1.0f); }, L"1"},
        {"float small", [](PlayerProfile& p) { p.SetFloat("k", 1.5e-7f); }, L"1.50000005e-07"},
        {"8-bit byte 0xE9", [](PlayerProfile& p) { p.SetNarrowString("k", "caf\xE9"); }, L"caf\u00E9"},
        {"wide", [](PlayerProfile& p) { p.SetString("k", L"\u4E2D x"); }, L"\u4E2D x"},
    };
    for (const StoredForm& c : cases) {
        PlayerProfile profile;
        c.set(profile);
        // Must stop the test on failure, because the operator[] below would itself insert an empty
        // entry for a missing key.
        ASSERT_EQ(profile.m_Vars.count("k"), 1u) << c.label;
        EXPECT_EQ(profile.m_Vars["k"], c.text) << c.label;
    }
}

TEST(PlayerProfileNamedValues, ValuesReadBackAsSet)
{
    PlayerProfile p;
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int as a
    // literal.
    p.SetInt("i", -2147483647 - 1);
    p.SetBool("b", true);
    p.SetFloat("f", 0.29f);
    p.SetNarrowString("n", "\xFF\x01");
    p.SetString("w", L"\xD83D\xDE00");
    EXPECT_EQ(p.GetInt("i", 0), -2147483647 - 1);
    EXPECT_TRUE(p.GetBool("b", false));
    EXPECT_EQ(p.GetFloat("f", 0.0f), 0.29f);
    EXPECT_EQ(p.GetNarrowString("n", ""), "\xFF\x01");
    EXPECT_EQ(p.GetString("w", L""), L"\xD83D\xDE00");

    p.SetInt("i", 5); // replaces
    EXPECT_EQ(p.GetInt("i", 0), 5);
    EXPECT_EQ(p.GetInt("I", 7), 7) << "keys are compared exactly";
}

TEST(PlayerProfileNamedValues, AbsentKeyGivesDefaultAndStoresNothing)
{
    PlayerProfile p;
    EXPECT_EQ(p.GetInt("a", 42), 42);
    EXPECT_TRUE(p.GetBool("a", true));
    EXPECT_EQ(p.GetFloat("a", 2.5f), 2.5f);
    EXPECT_EQ(p.GetString("a", L"d"), L"d");
    EXPECT_EQ(p.GetNarrowString("a", "d"), "d");
    // Reading must not add the key, not even with the default as its value.
    EXPECT_TRUE(p.m_Vars.empty());
}

// A stored text that is not exactly a number of the asked type reads as the default.
TEST(PlayerProfileNamedValues, DamagedTextReadsAsDefault)
{
    // The two ten-digit values lie just outside the int range, one above the largest and one below
    // the smallest, and must not wrap or be clamped.
    const std::wstring notInts[] = {L"", L"abc", L"12abc", L" 12", L"12 ", L"1.5", L"-",
                                    L"2147483648", L"-2147483649", L"99999999999", L"0x10"};
    for (const std::wstring& text : notInts) {
        PlayerProfile p;
        p.SetString("k", text);
        EXPECT_EQ(p.GetInt("k", -66), -66) << std::string(text.begin(), text.end());
    }
    const std::wstring notBools[] = {L"", L"true", L"2", L"01", L" 1", L"yes"};
    for (const std::wstring& text : notBools) {
        PlayerProfile p;
        // Read with both defaults, since a single one could match a wrongly parsed value by
        // chance.
        p.SetString("k", text);
        EXPECT_TRUE(p.GetBool("k", true)) << std::string(text.begin(), text.end());
        EXPECT_FALSE(p.GetBool("k", false)) << std::string(text.begin(), text.end());
    }
    // Hexadecimal notation, a value too large for a float and a NaN spelling are refused along
    // with stray spaces and letters.
    const std::wstring notFloats[] = {L"", L"abc", L"1.5x", L" 1", L"1 ", L"0x1p3", L"1e99",
                                      L"nan(1)", L"\u00BD"};
    for (const std::wstring& text : notFloats) {
        PlayerProfile p;
        p.SetString("k", text);
        EXPECT_EQ(p.GetFloat("k", -3.0f), -3.0f) << std::string(text.begin(), text.end());
    }
    PlayerProfile p;
    // Exponents and a leading minus are valid: 2.5e1 reads as 25.
    p.SetString("k", L"2.5e1");
    EXPECT_EQ(p.GetFloat("k", 0.0f), 25.0f);
    p.SetString("k", L"-7");
    EXPECT_EQ(p.GetFloat("k", 0.0f), -7.0f);
}

TEST(PlayerProfileNamedValues, WideTextBeyondEightBitsReadsAsEmptyNarrowString)
{
    PlayerProfile p;
    p.SetString("k", L"a\u0100");
    // The key exists, so the default is not used, and the "a" that would fit in a byte is not
    // returned either.
    EXPECT_EQ(p.GetNarrowString("k", "default"), "");
}

} // namespace
