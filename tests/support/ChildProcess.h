#pragma once

// A program run by a test in a child process, with its own environment, standard error and
// limits, waited for by its exit rather than by the clock.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace BrioTest {

class ChildProcess {
public:
    struct Options {
        std::vector<std::string> args;
        // Variables to set (a value) or to unset (no value).
        std::vector<std::pair<std::string, std::optional<std::string>>> env;
        // Standard error is kept for Stderr() (through a pipe: it is no file, so a limit on
        // file sizes does not touch it).
        bool captureStderr = false;
        // The current folder of the child when given.
        std::string folder;
        // The largest file the child may write, in bytes (a larger write fails with EFBIG).
        std::optional<long> fileSizeLimit;
    };

    ChildProcess(const std::string& program, const Options& options);
    // A child still running is killed.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void Signal(int signal);
    // The exit code; 1000 + the signal when a signal ended it; -1 when it is still running
    // at the end of the limit.
    int WaitForExit(std::chrono::seconds limit);
    bool Running();
    // What the child wrote on standard error; empty until it has ended.
    std::string Stderr();
    // Whether the child wrote the text on standard error (captured) within the limit; false
    // at once when it ends without having written it.
    bool WaitForStderr(const std::string& text, std::chrono::seconds limit);

private:
    // Collects the exit status once the child has ended; true from then on.
    bool Reap();

    int mPid = -1;
    bool mDone = false;
    int mCode = -1;
    std::thread mReader;
    std::mutex mStderrLock;  // the reader thread appends while the test may look
    std::string mStderr;
};

// Whether condition() became true within the limit (checked every few milliseconds).
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::seconds limit);

} // namespace BrioTest

template <typename Condition>
bool BrioTest::WaitUntil(Condition condition, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
