#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string MakeTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brio-si-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return ::mkdtemp(buffer.data()) ? buffer.data() : "";
}

} // namespace

TEST(SingleInstance, ALaterStartFindsTheFirstAndReachesIt)
{
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    {
        platform::SingleInstance first(folder, "NotifyGame");
        ASSERT_TRUE(first.Acquire());
        std::uint32_t note = 7;
        EXPECT_FALSE(first.PollNote(note)) << "nobody has called yet";

        platform::SingleInstance second(folder, "NotifyGame");
        EXPECT_FALSE(second.Acquire());
        EXPECT_TRUE(second.NotifyRunning(0));
        ASSERT_TRUE(first.PollNote(note));
        EXPECT_EQ(note, 0u);
        EXPECT_FALSE(first.PollNote(note));

        platform::SingleInstance other(folder, "NotifyOtherGame");
        EXPECT_TRUE(other.Acquire()) << "another product name is another instance";
    }
    platform::SingleInstance again(folder, "NotifyGame");
    EXPECT_TRUE(again.Acquire()) << "the lock goes with the instance that held it";
    std::filesystem::remove_all(folder);
}

TEST(SingleInstance, NoRunningInstanceMeansNobodyToNotify)
{
    const std::string folder = MakeTempFolder();
    platform::SingleInstance lone(folder, "NotifyGame");
    EXPECT_FALSE(lone.NotifyRunning(0));
    std::filesystem::remove_all(folder);
}
