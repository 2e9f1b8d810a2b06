/*
 * Checks the lock, event and thread wrappers with real threads. The lock tests hold it on the test
 * thread while a second thread tries to take it, and the event tests call Wait with the lock held,
 * as Wait gives it up and takes it back. Results pass between threads through atomics, and
 * generous time limits tell a wake-up from a timeout.
 */
#include "framework/core/CritSect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Brio;

TEST(CritSect, IsReentrantAndExcludesOtherThreads)
{
    CritSect lock;
    lock.Lock();
    lock.Lock();

    std::atomic<bool> taken{false};
    std::thread other([&] {
        lock.Lock();
        taken = true;
        lock.Unlock();
    });
    lock.Unlock();
    // Gives the other thread time to get in if the lock were free. A correct lock passes however
    // slowly that thread starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(taken) << "one Unlock of two must keep the lock held";
    lock.Unlock();
    other.join();
    EXPECT_TRUE(taken);
}

TEST(ThreadEvent, SignalBeforeWaitReturnsAtOnceAndClears)
{
    CritSect lock;
    ThreadEvent event;
    lock.Lock();
    event.Signal();
    const auto start = std::chrono::steady_clock::now();
    event.Wait(lock, 5.0f);
    // The bound lies well under the 5 second timeout, so it can only hold if the earlier signal
    // was remembered.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    // Cleared by the first wait: a poll (under a millisecond is 0 ms) finds nothing.
    const auto pollStart = std::chrono::steady_clock::now();
    event.Wait(lock, 0.0005f);
    EXPECT_LT(std::chrono::steady_clock::now() - pollStart, std::chrono::seconds(1));
    lock.Unlock();
}

TEST(ThreadEvent, WaitGivesTheLockUpSoTheSignallerCanTakeIt)
{
    CritSect lock;
    ThreadEvent event;
    std::atomic<bool> signalled{false};
    // Taken before the thread starts, so the signaller blocks until Wait lets go. If Wait kept the
    // lock, it would time out with signalled still false.
    lock.Lock();
    std::thread signaller([&] {
        lock.Lock();
        signalled = true;
        event.Signal();
        lock.Unlock();
    });
    event.Wait(lock, 10.0f);
    EXPECT_TRUE(signalled);
    lock.Unlock();
    signaller.join();
}

namespace {

// value is a plain int: the atomic done, stored after it, makes it visible to the thread that sees
// done set.
struct Work {
    std::atomic<bool> done{false};
    int value = 0;
};

void RunWork(void* argument)
{
    auto* work = static_cast<Work*>(argument);
    work->value = 42;
    // Must be the last access to work, which lives on the test's stack and may go once done is
    // seen.
    work->done = true;
}

} // namespace

TEST(StartThread, RunsTheFunctionWithItsArgumentDetached)
{
    // One priority below the accepted range, the normal one and the highest.
    for (int priority : {-7, 0, 2}) {
        Work work;
        ASSERT_TRUE(StartThread(&RunWork, &work, priority));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // A detached thread cannot be joined, so its end is awaited by polling, with a deadline
        // against hanging.
        while (!work.done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(work.done);
        EXPECT_EQ(work.value, 42);
    }
}

TEST(MapThreadPriority, ClampsToTheFrameworkRange)
{
    // The range is not even: 2 is the ceiling, but everything below -2 drops to -15, so -3 becomes
    // -15 while -2 stays.
    const struct {
        int in, out;
    } cases[] = {{-7, -15}, {-3, -15}, {-2, -2}, {-1, -1}, {0, 0}, {1, 1}, {2, 2}, {9, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(MapThreadPriority(c.in), c.out) << c.in;
}
