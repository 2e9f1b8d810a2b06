#pragma once

// Runs a function in a copy of this process (fork), so that whatever it does leaves this
// process as it was, and tells how the copy ended: its answer, or why it gave none and where it
// stood then.

#include <chrono>
#include <functional>
#include <string>

namespace BrioTest {

struct CopyOutcome {
    bool answered = false;
    // What the function returned, when the copy answered.
    std::string answer;
    // Why there is no answer: "gave no answer within 120 s", "ended on signal 11
    // (Segmentation fault)", "threw: ...", "was not made: ...".
    std::string ending;
    // The copy's call stack where it stood when it was stopped or when it crashed.
    std::string stack;
    // The last lines the copy wrote on standard error.
    std::string errors;

    // The ending, the stack and the errors, for a failure's message.
    std::string Describe() const;
};

// Runs body in a copy of this process and waits for it at most limit. The process must run no
// other thread: the copy has none of them, and would wait forever on a lock one of them held;
// threads that are ending are waited for a few seconds, and with any left the copy is not
// made. The copy's standard error goes to a file, passed on to this process's standard error
// when it has ended. A copy that gives no answer in time is sent a signal on which it writes
// its call stack, then killed; a copy that crashes writes its call stack too.
CopyOutcome RunInCopy(const std::function<std::string()>& body, std::chrono::seconds limit);

} // namespace BrioTest
