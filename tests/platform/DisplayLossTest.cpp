// A lost display served by the main thread: another thread that meets the loss goes on, and
// the player's files are written on the main thread.
#include "platform/DisplayLoss.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

pthread_t gMain;

void SayWhichThreadSaves()
{
    std::fprintf(stderr, "saved on the %s thread\n", pthread_equal(pthread_self(), gMain) ? "main" : "other");
}

[[noreturn]] void LoseTheDisplayThenServeOffAndOnTheMainThread()
{
    gMain = pthread_self();
    // The watched connection: a pipe whose other end stays open, so only the note says the loss.
    int ends[2];
    if (::pipe(ends) != 0)
        std::_Exit(2);
    platform::WatchDisplayConnection(ends[0]);
    platform::SetDisplayLossSaver(&SayWhichThreadSaves);
    platform::ArmDisplayLoss();
    platform::NoteDisplayLost();
    // A loading thread reading while the main thread goes on: it neither writes nor stops.
    std::thread([] { platform::ServeDisplayLoss(); }).join();
    std::fprintf(stderr, "the other thread went on\n");
    platform::ServeDisplayLoss();
    std::_Exit(3);
}

} // namespace

TEST(DisplayLoss, IsServedOnTheMainThreadOnlyAndEndsTheProcessWithZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LoseTheDisplayThenServeOffAndOnTheMainThread(), testing::ExitedWithCode(0),
                "the other thread went on\n(.|\n)*was lost\nsaved on the main thread\n$");
}
