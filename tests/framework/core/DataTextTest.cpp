/*
 * Checks how text from data files is made fit for printing, and how repeated messages are held
 * down. DataText escapes control characters and invalid UTF-8, then cuts at a number of characters
 * and adds the full length. MessageLimit passes on the first few messages and counts the rest for
 * one closing line.
 */
#include "framework/core/DataText.h"

#include <gtest/gtest.h>

#include <string>

using namespace Brio;

TEST(DataText, EscapesWhatATerminalWouldObey)
{
    const struct {
        const char* what;
        std::string text;
        std::string shown;
    } kCases[] = {
        {"plain", "IMAGE_TITLE", "IMAGE_TITLE"},
        {"UTF-8 stays", "\xc5\xbc\xc3\xb3\xc5\x82w", "\xc5\xbc\xc3\xb3\xc5\x82w"},
        {"ESC and BEL", "a\x1b[2J\x07z", "a\\x1b[2J\\x07z"},
        {"line ends and tab", "a\r\nb\tc", "a\\x0d\\x0ab\\x09c"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"C1 control", "a\xc2\x9b" "b", "a\\u009bb"},
        {"invalid byte", "a\xff" "b", "a\\xffb"},
        {"cut sequence", "a\xc5", "a\\xc5"},
        {"over-long form", "\xc0\xaf", "\\xc0\\xaf"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"empty", "", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(DataText(c.text), c.shown) << c.what;
    // The cast picks the pointer overload; null reads as empty text.
    EXPECT_EQ(DataText(static_cast<const char*>(nullptr)), "");
}

TEST(DataText, CutsLongTextsWithTheirLength)
{
    EXPECT_EQ(DataText(std::string(80, 'x')), std::string(80, 'x'));
    // The limit applies to the text alone, so the result may be longer than the input.
    EXPECT_EQ(DataText(std::string(81, 'x')), std::string(80, 'x') + "... (81 bytes)");
    EXPECT_EQ(DataText(std::string(16 * 1024 * 1024, 'n'), 4), "nnnn... (16,777,216 bytes)");
    // Characters are counted, not bytes: a cut never splits a sequence.
    std::string wide;
    for (int i = 0; i < 5; ++i)
        wide += "\xc5\xbc";
    // Five two-byte characters make ten bytes: the cut is at three characters, the length reported
    // in bytes.
    EXPECT_EQ(DataText(wide, 3), "\xc5\xbc\xc5\xbc\xc5\xbc... (10 bytes)");
    // An escape counts as one character.
    EXPECT_EQ(DataText(std::string(5, '\x1b'), 2), "\\x1b\\x1b... (5 bytes)");
}

TEST(DataText, WideText)
{
    EXPECT_EQ(DataText(std::wstring(L"ok\x1b")), "ok\\x1b");
    // Wide text reports its length in characters, not bytes.
    EXPECT_EQ(DataText(std::wstring(100, L'w'), 3), "www... (100 characters)");
}

TEST(MessageLimit, SaysABoundedNumberAndCountsTheRest)
{
    testing::internal::CaptureStderr();
    {
        // The inner scope matters: the closing line is written when limit is destroyed, which has
        // to happen before the captured output is read. 200,002 messages less the two shown leave
        // 200,000.
        MessageLimit limit("files not read", 2);
        for (int i = 0; i < 200002; ++i)
            limit.Say("file " + std::to_string(i));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "file 0\nfile 1\n... and 200,000 more like it (files not read)\n");

    testing::internal::CaptureStderr();
    {
        MessageLimit limit("files not read", 2);
        EXPECT_TRUE(limit.Say("one"));
        EXPECT_TRUE(limit.Say("two"));
        // Nothing was held back, so Finish writes no line and only resets the count.
        limit.Finish();
        // A finished run starts counting again; nothing more to sum up at the end.
        EXPECT_TRUE(limit.Say("three"));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "one\ntwo\nthree\n");
}
