#pragma once
// An X server of the test's own (Xvfb) on a display it chooses itself, and a machine kept busy
// on every core while the game runs on it.

#include "support/ChildProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

namespace GameProcess {

class XServer {
public:
    static constexpr const char* kProgram = "/usr/bin/Xvfb";
    static bool Available() { return ::access(kProgram, X_OK) == 0; }

    // Xvfb picks a free display and says its number on a pipe once it takes connections:
    // servers of tests running side by side never meet.
    explicit XServer(std::chrono::seconds limit)
    {
        int fds[2] = {-1, -1};
        if (::pipe(fds) != 0)
            return;
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        BrioTest::ChildProcess::Options options;
        options.args = {"-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
        options.captureStderr = true;  // the displays it finds taken
        mServer = std::make_unique<BrioTest::ChildProcess>(kProgram, options);
        ::close(fds[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        char c = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            if (::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (c == '\n' && !number.empty())
            mDisplay = ":" + number;
    }

    // Empty when the server did not start.
    const std::string& Display() const { return mDisplay; }

    // Ends the server: in order (SIGTERM: its windows are taken down, then the connections)
    // or at once (SIGKILL).
    void Signal(int signal)
    {
        if (mServer)
            mServer->Signal(signal);
    }

    bool Running() { return mServer && mServer->Running(); }

    // Waits for the server's end and takes away what a killed server leaves.
    void WaitForEnd()
    {
        if (!mServer)
            return;
        mServer->WaitForExit(std::chrono::seconds(60));
        if (!mDisplay.empty()) {
            std::error_code ec;
            std::filesystem::remove("/tmp/.X11-unix/X" + mDisplay.substr(1), ec);
            std::filesystem::remove("/tmp/.X" + mDisplay.substr(1) + "-lock", ec);
        }
    }

    ~XServer()
    {
        Signal(SIGKILL);
        WaitForEnd();
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

private:
    std::unique_ptr<BrioTest::ChildProcess> mServer;
    std::string mDisplay;
};

// The cores the test may run on: the machine's, or those it is pinned to (taskset).
inline unsigned UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Every core busy with a spinning thread while the object lives: a loaded machine.
class BusyCores {
public:
    BusyCores()
    {
        const unsigned cores = std::max(2u, UsableCores());
        for (unsigned i = 0; i < cores; ++i)
            mThreads.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!mStop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyCores()
    {
        mStop = true;
        for (std::thread& t : mThreads)
            t.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> mStop{false};
    std::vector<std::thread> mThreads;
};

} // namespace GameProcess
