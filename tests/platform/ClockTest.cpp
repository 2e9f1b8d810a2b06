/*
 * Reads the monotonic clock a thousand times to check that it never steps back, then that a 5 ms
 * sleep moves both its millisecond and microsecond readings on by at least that much.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, NeverGoesBackAndSleepAdvancesIt)
{
    const std::uint64_t start = platform::MonotonicMilliseconds();
    std::uint64_t last = start;
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t now = platform::MonotonicMilliseconds();
        ASSERT_GE(now, last);
        last = now;
    }
    const std::uint64_t beforeUs = platform::MonotonicMicroseconds();
    platform::SleepMilliseconds(5);
    EXPECT_GE(platform::MonotonicMilliseconds(), start + 5);
    EXPECT_GE(platform::MonotonicMicroseconds(), beforeUs + 5000);
}
