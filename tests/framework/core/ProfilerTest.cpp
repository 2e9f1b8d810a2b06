/*
 * These tests drive the section profiler with a scripted clock, so its report can be compared
 * character by character. The fixture installs a tick source that hands out values from gTicks in
 * order, and each case resets that list and its position before ProfileStart. Sections are then
 * entered and left, ProfileStop ends the run, and GetProfileReport gives the text. PerfTimer is
 * tested apart from this, on the real clock, and so only by inequalities.
 */
#include "framework/core/Profiler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Brio;

namespace {

// Each read of the tick source takes the next scripted value (the last one repeats).
std::vector<std::uint64_t> gTicks;
// This goes on counting after the script has run out, so comparing it with the script's size
// reveals both missing and surplus reads.
std::size_t gNextTick = 0;

std::uint64_t ScriptedTick()
{
    // The script must hold at least one value: with an empty list size() - 1 wraps around and at()
    // throws.
    const std::uint64_t tick = gTicks.at(gNextTick < gTicks.size() ? gNextTick : gTicks.size() - 1);
    ++gNextTick;
    return tick;
}

class Profiler : public ::testing::Test {
protected:
    // One tick is one millisecond.
    void SetUp() override { SetProfileTickSource(&ScriptedTick, 1000); }
    void TearDown() override
    {
        // Stopping reads ticks, so it comes before the source is replaced; the run then ends on
        // the clock it began with.
        if (IsProfiling())
            ProfileStop();
        SetProfileTickSource(nullptr, 0);
    }
};

} // namespace

// The tick reads: ProfileStart one; ProfileEnter and ProfileLeave one each; processing the
// queue (on the outermost leave and in ProfileStop) two, its start and end, whose difference
// is overhead; ProfileStop one before processing.
TEST_F(Profiler, ReportsTheTotalAndEachSectionsShare)
{
    const struct {
        const char* what;
        std::vector<std::uint64_t> ticks;
        std::function<void()> sections;
        const char* report;
    } cases[] = {
        {"no sections: the total alone", {0, 100, 100, 100}, [] {}, "Total Time: 100.00\n"},
        {"three calls, the processing's ticks kept out of the total",
         {0, 10, 20, 20, 21, 30, 50, 50, 51, 60, 90, 90, 92, 101, 101, 101},
         [] {
             // The sections last 10, 20 and 30 ticks, 60 in all. Processing takes 1, 1 and 2 ticks
             // after the three leaves, so the total is 101 - 4 = 97 and the share is 60 / 97 =
             // 61.86%.
             for (int i = 0; i < 3; ++i) {
                 ProfileEnter("Draw");
                 ProfileLeave("Draw");
             }
         },
         "Total Time: 97.00\n"
         "Draw (3 calls, %61.86 time): 60.00 (20.00 avg, 30.00 longest)\n"},
        {"recursion is one span; case is ignored; names sort ignoring case; a stray leave "
         "is ignored",
         {0, 10, 20, 30, 40, 40, 40, 50, 55, 60, 70, 70, 70, 80, 80, 80, 100, 100, 100},
         [] {
             // The nested call adds to the count but not to the time: the span runs from 10 to 40,
             // so 30 ms over 2 calls averages 15 while the longest is 30. The report uses the
             // spelling met first.
             ProfileEnter("draw");
             ProfileEnter("Draw");
             ProfileLeave("DRAW");
             ProfileLeave("draw");
             ProfileEnter("Update");
             ProfileEnter("audio");
             ProfileLeave("audio");
             ProfileLeave("Update");
             // Though ignored, this leave reads its own tick and sets off processing, which
             // accounts for the three 80s in the script.
             ProfileLeave("ghost");
         },
         "Total Time: 100.00\n"
         "audio (1 calls, %5.00 time): 5.00 (5.00 avg, 5.00 longest)\n"
         "draw (2 calls, %30.00 time): 30.00 (15.00 avg, 30.00 longest)\n"
         "Update (1 calls, %20.00 time): 20.00 (20.00 avg, 20.00 longest)\n"},
        {"start and stop in one tick: shares of 0, not a division by 0",
         {5},
         [] {
             ProfileEnter("A");
             ProfileLeave("A");
         },
         "Total Time: 0.00\nA (1 calls, %0.00 time): 0.00 (0.00 avg, 0.00 longest)\n"},
    };
    for (const auto& c : cases) {
        gTicks = c.ticks;
        gNextTick = 0;
        ProfileStart(false);
        EXPECT_TRUE(IsProfiling()) << c.what;
        c.sections();
        ProfileStop();
        EXPECT_FALSE(IsProfiling()) << c.what;
        EXPECT_EQ(GetProfileReport(), c.report) << c.what;
        // The case with a single tick repeats it for every read, so its count of reads says
        // nothing.
        if (c.ticks.size() > 1) {
            EXPECT_EQ(gNextTick, c.ticks.size()) << c.what << ": every scripted tick read";
        }
    }
}

TEST_F(Profiler, RecordsNothingWhileStoppedAndStartingEmptiesTheSections)
{
    gTicks = {0};
    gNextTick = 0;
    ProfileStart(false);
    ProfileEnter("Old");
    ProfileLeave("Old");
    ProfileStop();

    // With true the call empties the sections and leaves profiling off. Neither "Old" nor
    // "Ignored" may therefore appear in the report.
    ProfileStart(true);
    EXPECT_FALSE(IsProfiling()) << "a reset alone does not start";
    ProfileEnter("Ignored");
    ProfileLeave("Ignored");
    ProfileStop();
    EXPECT_EQ(GetProfileReport(), "Total Time: 0.00\n");
}

TEST_F(Profiler, TicksPerSecondAreNeverBelowOne)
{
    SetProfileTickSource(&ScriptedTick, 0);
    EXPECT_EQ(GetTicksPerSecond(), 1);
    // A null source brings back the built-in clock, and the 0 passed with it is not used as a
    // rate.
    SetProfileTickSource(nullptr, 0);
    EXPECT_EQ(GetTicksPerSecond(), 1000000000) << "the clock's nanoseconds";
}

TEST(PerfTimer, IsZeroUntilStartedAndFrozenOnceStopped)
{
    PerfTimer timer;
    EXPECT_EQ(timer.GetElapsedMs(), 0.0);
    timer.Stop();
    EXPECT_EQ(timer.GetElapsedMs(), 0.0) << "stopping a stopped timer changes nothing";
    timer.Start();
    timer.Stop();
    const double elapsed = timer.GetElapsedMs();
    EXPECT_GE(elapsed, 0.0);
    timer.Stop();
    EXPECT_EQ(timer.GetElapsedMs(), elapsed);
}
