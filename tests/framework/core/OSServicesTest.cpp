/*
 * These tests cover the operating system layer: the WinServices object with its clipboard, clock
 * and messages, and the free wrappers for text comparison, files, folders, message boxes and URLs.
 * Several of them rely on running without a display, where messages fall back to the error stream
 * and can be captured. The URL tests replace the desktop's opener with a shell script that records
 * its arguments in a file, and the test then waits for that file. The opener is a setting that
 * outlasts a single call, so each test that changes it also resets it.
 */
#include "framework/core/OSServices.h"

#include "framework/core/WideText.h"
#include "platform/Desktop.h"
#include "platform/ProgramHandle.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

using BrioTest::TempFolder;

TEST(WinServices, ClipboardCarriesEightBitTextOutAndWideTextIn)
{
    Brio::WinServices services;
    services.Init();
    // Text is set as 8-bit characters and read back wide, each byte becoming the code point of the
    // same value: \xE9 turns into U+00E9 and \xFF into U+00FF.
    const struct {
        std::string set;
        std::wstring got;
    } cases[] = {
        {"plain", L"plain"},
        {"caf\xE9 \xFF", L"caf\u00E9 \u00FF"},
        {"", L""},
    };
    for (const auto& c : cases) {
        services.SetClipboardText(c.set);
        EXPECT_EQ(services.GetClipboardText(), c.got) << c.set;
    }
    services.Shutdown();
    EXPECT_EQ(services.GetClipboardText(), L"") << "no video system, no clipboard";
}

TEST(WinServices, KeepsTheProgramsHandleFromItsConstruction)
{
    const Brio::WinServices services;
    EXPECT_NE(services.GetInstance(), nullptr);
    EXPECT_EQ(services.GetInstance(), platform::ProgramHandle());
}

// Without a window the message goes to the error stream, as UTF-8: a path in UTF-8 as it is,
// an 8-bit character encoded.
TEST(WinServices, AMessageWithoutAWindowIsWrittenAsUtf8)
{
    Brio::WinServices services;
    testing::internal::CaptureStderr();
    // The two bytes \xC3\xAB already form valid UTF-8 and pass through, while the lone \xE9 does
    // not and is encoded as \xC3\xA9. Both kinds occur in one message, so the choice cannot be
    // made once for the whole text.
    services.ShowMessage("/home/zo\xC3\xAB/Game.pak cannot be read; caf\xE9");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "2D Game Message: /home/zo\xC3\xAB/Game.pak cannot be read; caf\xC3\xA9\n");
}

TEST(WinServices, TimeIsSecondsThatOnlyGoForward)
{
    Brio::WinServices services;
    const double a = services.GetTime();
    services.Sleep(5);
    const double b = services.GetTime();
    EXPECT_GT(a, 0.0);
    // The bound is slightly under the 5 ms asked for, to allow for clock rounding. The upper bound
    // of 5 seconds is loose because a busy machine may wake the thread late, but it would still
    // catch a clock that counts in milliseconds.
    EXPECT_GE(b - a, 0.004);
    EXPECT_LT(b - a, 5.0);
}

TEST(OSWrappers, CaseInsensitiveComparisonsFoldAsciiOnly)
{
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Game.PAK", "game.pak", 0}, {"abc", "abd", -1}, {"abc", "ab", 1},
        {"\xC9", "\xE9", -1}, // not folded: no locale rules
        {"", "", 0},
    };
    // Only the sign of a comparison is part of the contract, so results are reduced to -1, 0 or 1
    // before they are compared.
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const auto& c : cases)
        EXPECT_EQ(sign(Brio::StrICmp(c.a, c.b)), c.sign) << c.a << " " << c.b;
    // The first six characters, "IMAGE_", match once case is folded. The seventh is 'A' against
    // 'o', so a limit of 7 must report a difference.
    EXPECT_EQ(Brio::StrNICmp("IMAGE_ARROW", "image_other", 6), 0);
    EXPECT_NE(Brio::StrNICmp("IMAGE_ARROW", "image_other", 7), 0);
    EXPECT_EQ(Brio::WcsICmp(L"Notify", L"NOTIFY"), 0);
    // 'a' is 0x61 and U+00C1 is greater, so plain code order decides. A locale's collation could
    // put the two letters side by side.
    EXPECT_LT(Brio::WcsICmp(L"a", L"\u00C1"), 0);
}

TEST(OSWrappers, FilesAndFoldersReportFailures)
{
    TempFolder temp;
    const std::string dir = temp.Path() + "/made";
    EXPECT_TRUE(Brio::MakeDir(dir.c_str()));
    EXPECT_FALSE(Brio::MakeDir(dir.c_str())) << "an existing folder";
    EXPECT_EQ(Brio::FOpen((dir + "/missing").c_str(), "rb"), nullptr);
    // Opening for writing creates the file, which gives RemoveFile something to delete. The second
    // removal then fails because the file is gone.
    FILE* f = Brio::FOpen((dir + "/file").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(Brio::RemoveFile((dir + "/file").c_str()));
    EXPECT_FALSE(Brio::RemoveFile((dir + "/file").c_str()));

    // Two bytes hold one character and the terminating 0, so any working folder longer than "/" is
    // too long.
    char small[2];
    EXPECT_EQ(Brio::GetCurrentDir(sizeof small, small), 0) << "does not fit";
    char buffer[4096];
    EXPECT_GT(Brio::GetCurrentDir(sizeof buffer, buffer), 0);
    EXPECT_FALSE(Brio::GetExeName().empty());
    EXPECT_EQ(Brio::GetExeName().find('/'), std::string::npos);
}


TEST(OSWrappers, GetCwdFillsTheBufferOnlyWhenTheFolderFits)
{
    char buffer[4096];
    ASSERT_GT(Brio::GetCurrentDir(sizeof buffer, buffer), 0);
    const std::string cwd = buffer;
    const int fits = static_cast<int>(cwd.size()) + 1;  // with the terminating 0

    // The buffer starts full of 'x', so a missing terminating 0 would show up as a wrong string in
    // the comparison below.
    std::string exact(static_cast<std::size_t>(fits), 'x');
    EXPECT_EQ(Brio::GetCwd(exact.data(), fits), exact.data());
    EXPECT_EQ(std::string(exact.c_str()), cwd);

    std::string small(static_cast<std::size_t>(fits), 'x');
    // One byte short is the tightest failing case. Zero, negative sizes and a null buffer give
    // null as well, so callers can test the result alone.
    EXPECT_EQ(Brio::GetCwd(small.data(), fits - 1), nullptr) << "no room for the terminating 0";
    EXPECT_EQ(Brio::GetCwd(small.data(), 0), nullptr);
    EXPECT_EQ(Brio::GetCwd(small.data(), -5), nullptr);
    EXPECT_EQ(Brio::GetCwd(nullptr, fits), nullptr);
}

// With no display no box can be shown: whatever the buttons, the caption and the text go to the
// error stream (8-bit characters as UTF-8) and no button is chosen.
TEST(OSWrappers, AMessageBoxWithoutADisplayIsWrittenAndAnswersNothing)
{
    const int flags[] = {Brio::kMessageBoxOk, Brio::kMessageBoxOkCancel | Brio::kMessageBoxWarningIcon,
                         Brio::kMessageBoxYesNo | Brio::kMessageBoxErrorIcon, Brio::kMessageBoxYesNoCancel};
    for (const int f : flags) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Brio::ShowMessageBox(nullptr, "Save the game? caf\xE9", "Question", f),
                  Brio::kMessageBoxNoAnswer)
            << f;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Question: Save the game? caf\xC3\xA9\n") << f;
    }
    testing::internal::CaptureStderr();
    // Null text and caption are treated as empty, which leaves just the separator and the newline.
    Brio::ShowMessageBox(nullptr, nullptr, nullptr, Brio::kMessageBoxOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ": \n");
}

namespace {

// An opener standing in for the desktop's: it records how many arguments it got and the first,
// byte for byte, then renames the record into place.
class StandInOpener {
public:
    StandInOpener()
    {
        // The script finds its own folder through $0, so the record lands beside it whatever the
        // working folder is. It writes to record.tmp and renames at the end; without that step a
        // reader could find the file while it was still half written.
        mProgram = mFolder.Write("opener.sh", "#!/bin/sh\n"
                                              "dir=$(dirname \"$0\")\n"
                                              "printf '%s\\n%s' \"$#\" \"$1\" > \"$dir/record.tmp\"\n"
                                              "mv \"$dir/record.tmp\" \"$dir/record\"\n");
        // The script has to be executable before it can be started as a program.
        std::filesystem::permissions(mProgram, std::filesystem::perms::owner_all);
        platform::SetDesktopOpener(mProgram);
    }
    ~StandInOpener() { platform::SetDesktopOpener(""); }

    // "<count>\n<first argument>", once the opener has written it; empty when it never does.
    std::string Record() const
    {
        const std::string path = mFolder.Path("record");
        // The opener runs as a separate process and may finish after OpenURL has returned, so the
        // record is polled for up to 20 seconds. The rename guarantees that a file which exists is
        // complete.
        if (!BrioTest::WaitUntil([&] { return std::filesystem::exists(path); }, std::chrono::seconds(20)))
            return {};
        return BrioTest::ReadWhole(path);
    }

private:
    BrioTest::TempFolder mFolder;
    std::string mProgram;
};

} // namespace

TEST(OSWrappers, OpenURLHandsTheTextToTheOpenerAsOneArgumentUntouched)
{
    // A shell that parsed this text would split it at the spaces and act on the quotes, ';', '|',
    // '$(id)', the backquotes and $HOME. A recorded count of 1 and an identical string show that
    // no shell came between. The final "\\n" is a backslash and an 'n', not a newline.
    const std::string url = "https://example.com/a page?q=\"quoted\"&r='single';rm -rf x | y $(id) `id` $HOME\\n";
    StandInOpener opener;
    ASSERT_TRUE(Brio::OpenURL(url.c_str()));
    EXPECT_EQ(opener.Record(), "1\n" + url);
}

TEST(OSWrappers, OpenURLIsFalseWhenNoOpenerStarts)
{
    {
        // A working opener is in place, so the false results come from the null and empty
        // arguments and not from a failed start.
        StandInOpener opener;
        EXPECT_FALSE(Brio::OpenURL(nullptr));
        EXPECT_FALSE(Brio::OpenURL("")) << "nothing to open";
    }
    BrioTest::TempFolder folder;
    platform::SetDesktopOpener(folder.Path("no-such-opener"));
    EXPECT_FALSE(Brio::OpenURL("https://example.com/"));
    platform::SetDesktopOpener("");
}
