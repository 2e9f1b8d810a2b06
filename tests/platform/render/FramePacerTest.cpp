#include "platform/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::int64_t kInterval = 16667;                   // 60 Hz, in microseconds
constexpr std::int64_t kGap = kInterval - kInterval / 32;   // what the pacer keeps

// Frames of the given lengths, presented at once: the times at which each frame was let go.
std::vector<std::int64_t> Release(const std::vector<std::int64_t>& work)
{
    platform::FramePacer pacer;
    std::vector<std::int64_t> released;
    std::int64_t now = 0;
    for (std::int64_t w : work) {
        now += w;
        now += pacer.AfterPresent(now, kInterval);
        released.push_back(now);
    }
    return released;
}

TEST(FramePacer, PresentationsThatDoNotWaitAreSpacedOneIntervalApart)
{
    const auto released = Release({2000, 2000, 2000, 2000, 500});
    for (std::size_t i = 1; i < released.size(); ++i) EXPECT_EQ(released[i] - released[i - 1], kGap) << i;
}

TEST(FramePacer, FramesLongerThanTheIntervalAreNeverHeldBack)
{
    const auto released = Release({2000, 40000, 2000, 30000});
    EXPECT_EQ(released[1], 42000);  // the slow frame goes at once
    EXPECT_EQ(released[2], 42000 + kGap);
    EXPECT_EQ(released[3], released[2] + 30000);
}

TEST(FramePacer, PresentationsThatWaitForTheBlankAreLeftAlone)
{
    platform::FramePacer pacer;
    for (int frame = 1; frame <= 100; ++frame) {
        // The driver returns on each blank of a display a little faster than its rate.
        const std::int64_t blank = frame * (kInterval - 15);
        EXPECT_EQ(pacer.AfterPresent(blank, kInterval), 0) << frame;
    }
}

} // namespace
