/*
 * Pins down the exact behaviour of the text helpers, mostly with tables of inputs and expected
 * results run in a loop. Where a helper writes through an out parameter, the variable first gets a
 * marker value, which shows whether a refusal overwrites it. The parsers differ in this: on
 * refused text some write a default, some write 0 and some leave the variable alone. Several
 * helpers with narrow and wide forms run on one table, with StringToWString making the wide input.
 */
#include "framework/core/StringUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <thread>
#include <vector>

namespace Brio {
namespace {

// --- parsing -------------------------------------------------------------------------

TEST(StringToBool, AcceptsWordsInAnyCaseAndExactDigits)
{
    struct Case { const char* text; bool ok; bool value; };
    const Case cases[] = {
        {"true", true, true},    {"TRUE", true, true},    {"tRuE", true, true},
        {"false", true, false},  {"False", true, false},  {"1", true, true},
        {"0", true, false},      {"yes", false, false},   {"1 ", false, false},
        {" true", false, false}, {"", false, false},      {"01", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (const bool def : {false, true}) {
            // Starting from the opposite of the default shows that a refused text really writes
            // def and does not just leave the variable alone.
            bool out = !def;
            EXPECT_EQ(StringToBool(c.text, out, def), c.ok);
            EXPECT_EQ(out, c.ok ? c.value : def);
        }
    }
}

TEST(StringToInt, ReadsHexOrTheLeadingDecimalNumber)
{
    struct Case { const char* text; bool ok; int value; };
    // Text without a leading number succeeds with 0, and so does 0xZZ. Refusals are decimals
    // outside the int range, which yield the default -99. Hex has no such check and keeps the low
    // 32 bits, so 0x100000001 gives 1. Leading zeros do not count towards overflow.
    const Case cases[] = {
        {"0x1f", true, 31},
        {"0X1F", true, 0},            // only a lower-case x starts hex; decimal stops at X
        {"0xZZ", true, 0},
        {"0xFFFFFFFF", true, -1},     // modulo 2^32
        {"0x100000001", true, 1},
        {"12abc", true, 12},
        {" \t\n-42", true, -42},
        {"+7", true, 7},
        {"abc", true, 0},
        {"", true, 0},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, -99},
        {"-2147483649", false, -99},
        {"99999999999", false, -99},
        {"123456789012345678901234567890", false, -99},
        {"-00000000000000000000000000005", true, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int out = 12345;
        EXPECT_EQ(StringToInt(c.text, out, -99), c.ok);
        EXPECT_EQ(out, c.value);
    }
}

TEST(HexStringToInt, NeedsALowerCaseXPrefix)
{
    struct Case { const char* text; bool ok; int value; };
    // Reading stops at the first character that is no hex digit, so 0x1g2 gives 1. Without the
    // exact prefix the variable keeps its 777; there is no default argument as in StringToInt.
    const Case cases[] = {
        {"0x", true, 0},       {"0xaF", true, 0xAF},  {"0x1g2", true, 1},
        {"0X1", false, 777},   {"x1", false, 777},    {"1x1", false, 777},
        {"0", false, 777},     {"", false, 777},      {" 0x1", false, 777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int out = 777;
        EXPECT_EQ(HexStringToInt(c.text, out), c.ok);
        EXPECT_EQ(out, c.value);
    }
}

TEST(StringToFloat, ReadsTheLeadingNumberAndRefusesOverflow)
{
    struct Case { const char* text; bool ok; float value; };
    // What follows the number is ignored, and text without one reads as 0. The range is judged as
    // a double, so 1e300 passes and turns into infinity, while 1e400 is refused and gives the
    // default -1.
    const Case cases[] = {
        {"1.5", true, 1.5f},
        {"  -2.5e2xyz", true, -250.0f},
        {"+.25", true, 0.25f},
        {"abc", true, 0.0f},
        {"", true, 0.0f},
        {"1e-400", true, 0.0f},                                // underflow is no range error
        {"1e300", true, std::numeric_limits<float>::infinity()}, // fits a double, not a float
        {"1e400", false, -1.0f},
        {"-1e400", false, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float out = 42.0f;
        EXPECT_EQ(StringToFloat(c.text, out, -1.0f), c.ok);
        EXPECT_EQ(out, c.value);
    }
}

struct StrictIntCase { const char* text; bool ok; int value; };
// Hex is taken when x or X is the second character, after 0 or a minus, so -x10 is -16 while x10,
// 1x5 and -0x1 are refused. Values wrap without an error: 4294967297 is 2^32 + 1 and gives 1. A
// refusal writes 0, which a lone minus also gives, so the return value has to be checked.
const StrictIntCase kStrictIntCases[] = {
    {"123", true, 123},        {"-123", true, -123},     {"0x1F", true, 31},
    {"0X1f", true, 31},        {"-x10", true, -16},      {"x10", false, 0},
    {"1x5", false, 0},         {"0x", true, 0},          {"-", true, 0},
    {"", false, 0},            {"12a", false, 0},        {" 1", false, 0},
    {"+1", false, 0},          {"1-", false, 0},         {"0x1G", false, 0},
    {"4294967297", true, 1},   {"0xFFFFFFFF", true, -1}, {"-0x1", false, 0},
};

TEST(StringToIntStrict, AcceptsOnlyDigitsAfterAnOptionalMinus)
{
    for (const StrictIntCase& c : kStrictIntCases) {
        SCOPED_TRACE(c.text);
        int out = 555;
        EXPECT_EQ(StringToIntStrict(std::string(c.text), out), c.ok);
        EXPECT_EQ(out, c.value);
        out = 555;
        EXPECT_EQ(StringToIntStrict(StringToWString(c.text), out), c.ok);
        EXPECT_EQ(out, c.value);
    }
}

TEST(StringToIntStrict, WideTextOutsideLatin1IsRejected)
{
    int out = 5;
    EXPECT_FALSE(StringToIntStrict(std::wstring(L"1\x0661"), out)); // an Arabic-Indic digit
    EXPECT_EQ(out, 0);
    // Cut to 16 bits this unit would be 0x30, the digit 0, so the check has to look at the full
    // wide value.
    EXPECT_FALSE(StringToIntStrict(std::wstring(1, wchar_t(0x10030)), out)); // '0' + 2^16
}

TEST(StringToDoubleStrict, AcceptsPlainDecimalsOnly)
{
    struct Case { const char* text; bool ok; double value; };
    // One point and one leading minus are allowed, but no exponent, plus sign or blanks. Digits
    // are not required: a lone point or minus reads as 0, which is also what a refusal writes.
    const Case cases[] = {
        {"3.25", true, 3.25}, {"-0.5", true, -0.5}, {"12", true, 12.0},
        {"5.", true, 5.0},    {".", true, 0.0},     {"-", true, 0.0},
        {".75", true, 0.75},  {"1.2.3", false, 0},  {"1e5", false, 0},
        {"", false, 0},       {" 1", false, 0},     {"1 ", false, 0},
        {"--1", false, 0},    {"1-", false, 0},     {"+1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double out = 9.0;
        EXPECT_EQ(StringToDoubleStrict(std::string(c.text), out), c.ok);
        EXPECT_DOUBLE_EQ(out, c.value);
        out = 9.0;
        EXPECT_EQ(StringToDoubleStrict(StringToWString(c.text), out), c.ok);
        EXPECT_DOUBLE_EQ(out, c.value);
    }
}

TEST(StringToWholeNumber, AcceptsADecimalIntegerWithinTheIntRangeOnly)
{
    struct Case { const char* text; bool ok; int value; };
    // Blanks around the number and a plus sign are allowed, unlike in StringToIntStrict, but a
    // digit is required and the range is checked instead of wrapping. A refusal keeps the old 9.
    // INT_MIN is written as a subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"100", true, 100},          {" -7\t", true, -7},          {"+0", true, 0},
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 9},    {"99999999999999999999", false, 9}, {"-2147483649", false, 9},
        {"", false, 9},              {" ", false, 9},              {"-", false, 9},
        {"1e3", false, 9},           {"0x10", false, 9},           {"12abc", false, 9},
        {"1 2", false, 9},           {"1.0", false, 9},            {"--1", false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int out = 9;
        EXPECT_EQ(StringToWholeNumber(c.text, out), c.ok);
        EXPECT_EQ(out, c.value);
    }
}

// --- formatting ----------------------------------------------------------------------

TEST(StrFormat, FormatsLikePrintf)
{
    EXPECT_EQ(StrFormat("%s=%d (%.2f) %c%%", "x", -12, 1.5, 'z'), "x=-12 (1.50) z%");
    EXPECT_EQ(StrFormat("plain"), "plain");
    EXPECT_EQ(StrFormat("%s", ""), "");
}

TEST(StrFormat, ResultsOutliveTheBufferRotation)
{
    std::vector<std::string> results;
    // All nine calls are made before the first comparison, so a result sharing storage with a
    // later one would show the later text.
    for (int i = 0; i < 9; ++i)
        results.push_back(StrFormat("value %d", i));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(results[std::size_t(i)], "value " + std::to_string(i));
}

TEST(StrFormat, CutsLongTextAt2047Characters)
{
    // 2046 and 2047 characters come back whole, 2048 loses one and 10000 loses 7953. The substr
    // below leaves the shorter texts as they are.
    for (const std::size_t length : {std::size_t(2046), std::size_t(2047), std::size_t(2048),
                                     std::size_t(10000)}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'q');
        const std::string formatted = StrFormat("%s", text.c_str());
        EXPECT_EQ(formatted, text.substr(0, 2047));
        // The next call reuses no byte of the cut text.
        EXPECT_EQ(StrFormat("%d", 7), "7");
    }
}

TEST(StrFormat, ThreadsNeverSeeEachOthersText)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 4000;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            // Letter and length both differ by thread, from 200 a's in thread 0 to 900 h's in
            // thread 7, so foreign text shows up. All results stay below the 2047 cut.
            const std::string pad(200 + 100 * t, char('a' + t));
            for (int i = 0; i < kRounds; ++i) {
                const std::string s = StrFormat("%d:%s:%d", t, pad.c_str(), i);
                if (s != std::to_string(t) + ":" + pad + ":" + std::to_string(i))
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(FormatToString, ReturnsTextOfAnyLength)
{
    // Unlike StrFormat there is no cut. The second format adds five characters, so each length is
    // tried at two sizes, such as 159 and 164.
    for (const std::size_t length : {std::size_t(0), std::size_t(159), std::size_t(160),
                                     std::size_t(321), std::size_t(5000),
                                     std::size_t(1310720), std::size_t(2000000)}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'w');
        EXPECT_EQ(FormatToString("%s", text.c_str()), text);
        EXPECT_EQ(FormatToString("<%s|%d>", text.c_str(), 42), "<" + text + "|42>");
    }
}

TEST(FormatThousands, GroupsDigitsByThree)
{
    struct Case { int value; const wchar_t* text; };
    // No comma comes before the first group, as 100000 shows. Negative values give an empty text,
    // not a signed number.
    const Case cases[] = {
        {0, L"0"},           {7, L"7"},             {999, L"999"},
        {1000, L"1,000"},    {100000, L"100,000"},  {1234567, L"1,234,567"},
        {INT_MAX, L"2,147,483,647"},                 {-5, L""},
        {INT_MIN, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatThousands(c.value), c.text);
    }
}

TEST(URLEncode, EscapesTheReservedBytesOnly)
{
    // A space becomes +, so a real + has to become %2B and % itself %25, or the encoded text could
    // be read back in two ways.
    EXPECT_EQ(URLEncode("a b&c?d+e%f\tg\nh\ri"), "a+b%26c%3Fd%2Be%25f%09g%0Ah%0Di");
    EXPECT_EQ(URLEncode("name=x/y#z\xE9"), "name=x/y#z\xE9");
    EXPECT_EQ(URLEncode(""), "");
}

// --- case, trimming, searching, comparing ------------------------------------------------

TEST(StringCase, ChangesOnlyAsciiLetters)
{
    EXPECT_EQ(StringToUpper("abcXYZ 09_\xE9\xFF"), "ABCXYZ 09_\xE9\xFF");
    // @ and [ lie right beside A and Z in ASCII and would change if the range test were off by
    // one.
    EXPECT_EQ(StringToLower("ABCxyz 09@[\xC9\xDE"), "abcxyz 09@[\xC9\xDE");
    EXPECT_EQ(StringToUpper(std::wstring(L"az\x00E9\x0101\x03B1")), L"AZ\x00E9\x0101\x03B1");
    EXPECT_EQ(StringToLower(std::wstring(L"AZ\x00C9\x0100\x0391")), L"az\x00C9\x0100\x0391");
}

TEST(TrimString, RemovesAsciiWhiteSpaceAtBothEnds)
{
    struct Case { const char* text; const char* trimmed; };
    const Case cases[] = {
        {"  a b \t\n", "a b"},
        {" \t\v\f\r\n", ""},
        {"", ""},
        {"x", "x"},
        {"\xA0x\xA0", "\xA0x\xA0"}, // a Latin-1 no-break space is not white space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TrimString(std::string(c.text)), c.trimmed);
        EXPECT_EQ(TrimString(StringToWString(c.text)), StringToWString(c.trimmed));
    }
    // U+3000 and U+2003 are spaces in Unicode, yet they stay: the wide form trims the same ASCII
    // set as the narrow one.
    EXPECT_EQ(TrimString(std::wstring(L"\x3000x\x2003")), L"\x3000x\x2003");
}

TEST(StrFindNoCase, FindsTheFirstOccurrence)
{
    struct Case { const char* text; const char* pattern; int index; };
    // An empty pattern is found at 0, except in an empty text, which gives -1. In aaab the match
    // begun at 0 fails at the third character, so the search has to resume at 1. Bytes above 127
    // are not folded.
    const Case cases[] = {
        {"Hello World", "WORLD", 6}, {"aaab", "AAB", 1},  {"abcabc", "C", 2},
        {"abc", "", 0},              {"", "", -1},        {"", "a", -1},
        {"abc", "abcd", -1},         {"x", "y", -1},      {"ab\xE9", "AB\xC9", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        EXPECT_EQ(StrFindNoCase(c.text, c.pattern), c.index);
    }
}

TEST(StrStartsWithNoCase, ComparesAtMostNCharacters)
{
    struct Case { const char* text; const char* prefix; int n; bool result; };
    // Comparing stops after n characters or at the end of the prefix, and either means a match:
    // HEx matches with n = 2 but not with 3. An n of 0 or less compares nothing and is true.
    const Case cases[] = {
        {"Hello", "HE", 2, true},   {"Hello", "HEx", 3, false}, {"Hello", "HEx", 2, true},
        {"Hello", "He", 5, true},   // prefix ends first
        {"He", "Hello", 5, false},  // text ends first
        {"He", "He", 5, true},      {"abc", "xyz", 0, true},    {"abc", "xyz", -3, true},
        {"", "", 1, true},          {"", "a", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.prefix + " / " + std::to_string(c.n));
        EXPECT_EQ(StrStartsWithNoCase(c.text, c.prefix, c.n), c.result);
    }
}

TEST(StringLess, OrdersWithOrWithoutCase)
{
    struct Case { const char* a; const char* b; bool lessIgnoringCase; bool lessByBytes; };
    // Two texts are the same key when neither is less than the other, which is how a and A meet
    // when case is ignored but not when bytes are compared.
    const Case cases[] = {
        {"abc", "ABD", true, false},
        {"ABD", "abc", false, true},
        {"a", "A", false, false},
        {"A", "a", false, true},
        {"[", "A", true, false},    // letters fold to lower case: '[' < 'a' but 'A' < '['
        {"ab", "abc", true, true},
        {"abc", "ab", false, false},
        {"", "a", true, true},
        {"\x7F", "\x80", true, true}, // bytes compare unsigned
        {"\xE9", "z", false, false},
    };
    const StringLess ignoreCase;
    const StringLess byBytes(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(ignoreCase(c.a, c.b), c.lessIgnoringCase);
        EXPECT_EQ(ignoreCase(std::string(c.a), std::string(c.b)), c.lessIgnoringCase);
        EXPECT_EQ(ignoreCase(StringToWString(c.a), StringToWString(c.b)), c.lessIgnoringCase);
        EXPECT_EQ(byBytes(c.a, c.b), c.lessByBytes);
        EXPECT_EQ(byBytes(std::string(c.a), std::string(c.b)), c.lessByBytes);
        EXPECT_EQ(byBytes(StringToWString(c.a), StringToWString(c.b)), c.lessByBytes);
    }
    // As a signed 16-bit value FFFF would be -1 and sort before z.
    EXPECT_TRUE(byBytes(std::wstring(L"z"), std::wstring(L"\xFFFF")));
}

TEST(StringLess, KeysAMapCaseInsensitively)
{
    std::map<std::string, int, StringLess> map;
    map["Width"] = 1;
    map["height"] = 2;
    EXPECT_EQ(map.count("WIDTH"), 1u);
    EXPECT_EQ(map.at("HEIGHT"), 2);
    // Finds the entry made as Width and overwrites its value, so the size stays 2 and the stored
    // key keeps its first spelling.
    map["width"] = 3;
    EXPECT_EQ(map.size(), 2u);

    // The comparator object is passed in because the template argument alone would build the
    // default one, which ignores case.
    std::map<std::string, int, StringLess> exact(StringLess(false));
    exact["Width"] = 1;
    exact["width"] = 2;
    EXPECT_EQ(exact.size(), 2u);
}

TEST(PathsEqual, IgnoresCaseAndEverySeparatorAndSoDoesTheKey)
{
    struct Case { const char* a; const char* b; bool equal; };
    // Separators are skipped altogether and not just treated alike, so data/a.png equals dataa.png
    // and a path of nothing but separators equals the empty one.
    const Case cases[] = {
        {"data/a.png", "DATA\\A.PNG", true},
        {"data/a.png", "dataa.png", true},
        {"/data//a.png/", "data\\a.png", true},
        {"data/a.png", "data/b.png", false},
        {"ab", "a", false},
        {"a", "ab", false},
        {"", "//\\", true},
        {"a", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " == " + c.b);
        EXPECT_EQ(PathsEqual(c.a, c.b), c.equal);
        EXPECT_EQ(PathsEqual(c.b, c.a), c.equal);
        EXPECT_EQ(PathKey(c.a) == PathKey(c.b), c.equal) << "the key indexes exactly the equal paths";
    }
}

// --- 8-bit and wide text -------------------------------------------------------------

TEST(WideConversion, MapsEveryByteToTheSameCodeUnitAndBack)
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    const std::wstring wide = StringToWString(bytes);
    ASSERT_EQ(wide.size(), 256u);
    // The value must not be sign-extended: byte E9 has to become unit 00E9 even where char is
    // signed.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(unsigned(wide[std::size_t(b)]), unsigned(b));
    EXPECT_EQ(WStringToString(wide), bytes);
}

TEST(WideConversion, AnyUnitAbove255EmptiesTheResult)
{
    // One unit that does not fit discards the whole text, so an empty result can mean failure as
    // well as empty input.
    EXPECT_EQ(WStringToString(std::wstring(L"abc\x0100")), "");
    EXPECT_EQ(WStringToString(std::wstring(L"\x20AC")), "");
    EXPECT_EQ(WStringToString(std::wstring(100000, L'x') + L'\xFFFF'), "");
    EXPECT_EQ(WStringToString(std::wstring(100000, L'\xFF')), std::string(100000, '\xFF'));
    EXPECT_EQ(WStringToString(L""), "");
}

TEST(UnescapeNewlines, TurnsBackslashNIntoLineFeedsAndHalvesSpaceRuns)
{
    struct Case { const wchar_t* text; const wchar_t* result; };
    // A run of n spaces becomes (n + 1) / 2 of them: four give two, five give three and a single
    // one stays. With two backslashes before n, the first is kept and the second forms the line
    // feed.
    const Case cases[] = {
        {L"\\n    ", L"\n  "},
        {L"a\\nb", L"a\nb"},
        {L"a\\\\nb", L"a\\\nb"},     // a backslash cannot be escaped
        {L"x\\n\\n", L"x\n\n"},
        {L"   ", L"  "},
        {L"a     b", L"a   b"},
        {L"\\", L"\\"},
        {L"\\ n", L"\\ n"},
        {L"n\\", L"n\\"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring text = c.text;
        UnescapeNewlines(text);
        EXPECT_EQ(text, c.result) << "from \"" << WStringToString(c.text) << '"';
    }
}

// --- tokens --------------------------------------------------------------------------

TEST(SplitString, AppendsTheNonEmptyRuns)
{
    struct Case { const char* text; const char* delimiters; std::vector<std::string> runs; };
    // Delimiters next to each other or at the ends make no empty runs, and without delimiters the
    // whole text is one run.
    const Case cases[] = {
        {",,a,,b,", ",", {"a", "b"}},
        {"a b\tc", " \t", {"a", "b", "c"}},
        {"abc", "", {"abc"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"path/to\\file", "/\\", {"path", "to", "file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> list{"kept"};
        SplitString(c.text, list, c.delimiters);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.runs.begin(), c.runs.end());
        EXPECT_EQ(list, expected);
        EXPECT_EQ(SplitString(c.text, c.delimiters), c.runs);
    }
}

TEST(ReadToken, StopsOnTheDelimiterAndLeavesTheCursorThere)
{
    struct Case { const char* text; char delimiter; bool ok; const char* token; const char* rest; };
    // With ; as delimiter a space stays inside the token, but a tab still ends it. The delimiter
    // is not consumed: ;x gives an empty token and the cursor stays put, so a caller has to step
    // over it to get further. Blank text is refused and keeps the old token, though the cursor
    // moves to the end. Some literals are split so that a hex escape does not swallow the letters
    // after it.
    const Case cases[] = {
        {"  abc def;x", ';', true, "abc def", ";x"},
        {"abc", ';', true, "abc", ""},
        {";x", ';', true, "", ";x"},
        {"a\tb", ';', true, "a", "\tb"},
        {"\x01\x80\xFF" "abc", ' ', true, "abc", ""},   // high bytes are skipped as blanks
        {"ab\xE9" "cd", ' ', true, "ab", "\xE9" "cd"},  // ... and end a token
        {"a~\x7F" "b", ' ', true, "a~\x7F" "b", ""},
        {"   \t", ';', false, "old", ""},
        {"", ';', false, "old", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out = "old";
        const char* cursor = c.text;
        EXPECT_EQ(ReadToken(out, cursor, c.delimiter), c.ok);
        EXPECT_EQ(out, c.token);
        EXPECT_STREQ(cursor, c.rest);
    }
    std::string out;
    const char* none = nullptr;
    EXPECT_FALSE(ReadToken(out, none, ';'));
}

TEST(ReadToken, ReadsSuccessiveTokens)
{
    const char* cursor = "12:0.5 7:2  x";
    std::vector<std::string> tokens;
    std::string token;
    // With a space as delimiter nobody has to step over it, because the next call skips leading
    // blanks; the double space before x makes no empty token. The loop ends when no text is left.
    while (ReadToken(token, cursor, ' '))
        tokens.push_back(token);
    EXPECT_EQ(tokens, (std::vector<std::string>{"12:0.5", "7:2", "x"}));
}

TEST(SkipParentPrefix, StepsOverDotDotAndItsSeparator)
{
    const char* up = "../x";
    // The result points into the same text, so addresses are compared: two dots and a separator
    // make 3.
    EXPECT_EQ(SkipParentPrefix(up), up + 3);
    const char* upBack = "..\\x";
    EXPECT_EQ(SkipParentPrefix(upBack), upBack + 3);
    const char* here = "./x";
    EXPECT_EQ(SkipParentPrefix(here), here);
    const char* plain = "x/..";
    EXPECT_EQ(SkipParentPrefix(plain), plain);
    const char* bare = "..";
    EXPECT_EQ(SkipParentPrefix(bare), bare + 2); // on the terminator, never past it
    EXPECT_EQ(SkipParentPrefix(nullptr), nullptr);
}

} // namespace
} // namespace Brio
