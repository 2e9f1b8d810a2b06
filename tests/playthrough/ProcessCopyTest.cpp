// Running a function in a copy of the process: the answer, or why there is none and where the
// copy stood.

#include "support/ExecutableSymbols.h"
#include "support/game/ProcessCopy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>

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
        if (named)
            EXPECT_NE(outcome.stack.find(c.stood), std::string::npos) << outcome.Describe();
        EXPECT_NE(outcome.Describe().find(outcome.stack), std::string::npos);
    }
}
