// Running a function in a copy of the process: the answer, or why there is none and where the
// copy stood; no copy of a process whose other threads may hold locks.

#include "support/ExecutableSymbols.h"
#include "support/game/PlayDriver.h"
#include "support/game/ProcessCopy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <pthread.h>

using BrioTest::CopyOutcome;
using BrioTest::RunInCopy;

namespace {

// Held by the test while a copy is made: the copy waits for it forever.
std::mutex gHeldLock;

[[gnu::noinline]] std::string WaitForTheHeldLock()
{
    const std::lock_guard<std::mutex> lock(gHeldLock);
    return "the lock was free";
}

[[gnu::noinline]] std::string CrashOnAFault()
{
    std::raise(SIGSEGV);
    return "no fault";
}

[[gnu::noinline]] std::string AbortTheCopy()
{
    std::abort();
}

std::string ExitWithoutAnswer()
{
    std::_Exit(5);
}

std::string Throw()
{
    throw std::runtime_error("no dump");
}

} // namespace

TEST(ProcessCopy, TellsTheAnswerOrHowTheCopyEndedAndWhereItStood)
{
    struct Case {
        const char* name;
        std::function<std::string()> body;
        int seconds;
        bool answered;
        std::string ending;
        // A function the stack names (with a symbol table); empty: no stack.
        std::string stood;
    };
    const Case cases[] = {
        {"answers", [] { return std::string("ok\nthe dump"); }, 60, true, "", ""},
        {"hangs", WaitForTheHeldLock, 1, false, "gave no answer within 1 s", "WaitForTheHeldLock"},
        {"faults", CrashOnAFault, 60, false, "ended on signal 11", "CrashOnAFault"},
        {"aborts", AbortTheCopy, 60, false, "ended on signal 6", "AbortTheCopy"},
        {"exits", ExitWithoutAnswer, 60, false, "ended with exit code 5 without an answer", ""},
        {"throws", Throw, 60, false, "threw: no dump", ""},
    };
    const bool named = BrioTest::ReadExecutableSymbols().symbolTable;
    const std::lock_guard<std::mutex> held(gHeldLock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CopyOutcome outcome = RunInCopy(c.body, std::chrono::seconds(c.seconds));
        EXPECT_EQ(outcome.answered, c.answered);
        EXPECT_EQ(outcome.answer, c.answered ? "ok\nthe dump" : "");
        EXPECT_EQ(outcome.ending.substr(0, c.ending.size()), c.ending) << outcome.Describe();
        if (c.stood.empty()) {
            EXPECT_EQ(outcome.stack, "");
            continue;
        }
        EXPECT_NE(outcome.stack, "") << outcome.Describe();
        if (named) {
            EXPECT_NE(outcome.stack.find(c.stood), std::string::npos) << outcome.Describe();
        }
        EXPECT_NE(outcome.Describe().find(outcome.stack), std::string::npos);
    }
}

TEST(ProcessCopy, IsNotMadeWhileAnotherThreadRuns)
{
    std::mutex lock;
    std::condition_variable wake;
    bool done = false;
    std::thread other([&] {
        pthread_setname_np(pthread_self(), "lock-holder");
        std::unique_lock<std::mutex> guard(lock);
        wake.wait(guard, [&] { return done; });
    });
    const CopyOutcome outcome = RunInCopy([] { return std::string("copied"); }, std::chrono::seconds(60));
    {
        const std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    wake.notify_one();
    other.join();
    EXPECT_FALSE(outcome.answered);
    EXPECT_EQ(outcome.ending.rfind("was not made: other threads run", 0), 0u) << outcome.ending;
    EXPECT_NE(outcome.ending.find("lock-holder"), std::string::npos) << outcome.ending;
    EXPECT_TRUE(RunInCopy([] { return std::string("copied"); }, std::chrono::seconds(60)).answered)
        << "once the thread has ended";
}

// A running game has its audio device's thread (and its loading threads now and then): with
// them suspended it is copied, and the copy plays on with its sound running again.
TEST(ProcessCopy, AGameWithItsThreadsSuspendedIsCopiedAndPlaysOn)
{
    BrioTest::PlayDriver game;
    game.Start();
    game.WaitForLoading();
    EXPECT_EQ(RunInCopy([] { return std::string("copied"); }, std::chrono::seconds(60)).ending.rfind("was not made", 0),
              0u)
        << "the audio device's thread runs";
    game.SuspendThreads();
    const CopyOutcome outcome = RunInCopy(
        [&game] {
            game.ResumeThreads();
            game.Run(2.0f);
            return std::string("played on to ") + game.ScreenNames().back();
        },
        std::chrono::seconds(120));
    game.ResumeThreads();
    ASSERT_TRUE(outcome.answered) << outcome.Describe();
    EXPECT_EQ(outcome.answer.rfind("played on to ", 0), 0u) << outcome.answer;
    game.Run(1.0f);
}
