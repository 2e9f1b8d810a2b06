#include "platform/SingleInstance.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

TEST(SingleInstance, ALaterStartFindsTheFirstAndReachesIt)
{
    const BrioTest::TempFolder tmp;
    const std::string folder = tmp.Path();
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
}

TEST(SingleInstance, NoRunningInstanceMeansNobodyToNotify)
{
    const BrioTest::TempFolder tmp;
    const std::string folder = tmp.Path();
    platform::SingleInstance lone(folder, "NotifyGame");
    EXPECT_FALSE(lone.NotifyRunning(0));
}
