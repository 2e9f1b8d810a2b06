#include "framework/core/OSServices.h"

#include "framework/core/WideText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using BrioTest::TempFolder;

TEST(WinServices, ClipboardCarriesEightBitTextOutAndWideTextIn)
{
    Brio::WinServices services;
    services.Init();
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

// Without a window the message goes to the error stream, as UTF-8: a path in UTF-8 as it is,
// an 8-bit character encoded.
TEST(WinServices, AMessageWithoutAWindowIsWrittenAsUtf8)
{
    Brio::WinServices services;
    testing::internal::CaptureStderr();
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
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const auto& c : cases)
        EXPECT_EQ(sign(Brio::StrICmp(c.a, c.b)), c.sign) << c.a << " " << c.b;
    EXPECT_EQ(Brio::StrNICmp("IMAGE_ARROW", "image_other", 6), 0);
    EXPECT_NE(Brio::StrNICmp("IMAGE_ARROW", "image_other", 7), 0);
    EXPECT_EQ(Brio::WcsICmp(L"Notify", L"NOTIFY"), 0);
    EXPECT_LT(Brio::WcsICmp(L"a", L"\u00C1"), 0);
}

TEST(OSWrappers, FilesAndFoldersReportFailures)
{
    TempFolder temp;
    const std::string dir = temp.Path() + "/made";
    EXPECT_TRUE(Brio::MakeDir(dir.c_str()));
    EXPECT_FALSE(Brio::MakeDir(dir.c_str())) << "an existing folder";
    EXPECT_EQ(Brio::FOpen((dir + "/missing").c_str(), "rb"), nullptr);
    FILE* f = Brio::FOpen((dir + "/file").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(Brio::RemoveFile((dir + "/file").c_str()));
    EXPECT_FALSE(Brio::RemoveFile((dir + "/file").c_str()));

    char small[2];
    EXPECT_EQ(Brio::GetCurrentDir(sizeof small, small), 0) << "does not fit";
    char buffer[4096];
    EXPECT_GT(Brio::GetCurrentDir(sizeof buffer, buffer), 0);
    EXPECT_FALSE(Brio::GetExeName().empty());
    EXPECT_EQ(Brio::GetExeName().find('/'), std::string::npos);
}

