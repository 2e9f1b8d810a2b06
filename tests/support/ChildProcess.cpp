/*
 * Starts a program with fork and execv, gathers its standard error on a reader thread and collects
 * its exit status by polling. Running, WaitForExit and WaitForStderr all go through Reap, which
 * sets mDone and mCode; Signal and Stderr only look at mDone. The reader and the test share
 * mStderr under mStderrLock until the reader is joined.
 */
#include "support/ChildProcess.h"

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace BrioTest {

ChildProcess::ChildProcess(const std::string& program, const Options& options)
{
    // Everything the child needs is prepared before the fork: it only makes system calls.
    std::vector<std::string> args = options.args;
    std::vector<char*> argv;
    std::string exe = program;
    argv.push_back(exe.data());
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // With O_CLOEXEC both pipe ends close at exec; only the copy dup2 makes as descriptor 2 stays
    // open in the program.
    int pipeFds[2] = {-1, -1};
    if (options.captureStderr && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    mPid = ::fork();
    if (mPid != 0) {
        // The parent must give up its write end, or the reader's read would never report the end
        // of the pipe.
        if (options.captureStderr) {
            ::close(pipeFds[1]);
            mReader = std::thread([this, fd = pipeFds[0]] {
                char buffer[4096];
                ssize_t n;
                while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
                    const std::lock_guard<std::mutex> lock(mStderrLock);
                    mStderr.append(buffer, static_cast<std::size_t>(n));
                }
                ::close(fd);
            });
        }
        return;
    }
    for (const auto& [name, value] : options.env) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    if (options.captureStderr && ::dup2(pipeFds[1], 2) < 0)
        ::_exit(126);
    if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0)
        ::_exit(126);
    if (options.fileSizeLimit) {
        // Ignored, the signal of an oversized write lets the write fail with EFBIG instead.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit),
                           static_cast<rlim_t>(*options.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(126);
    }
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
}

ChildProcess::~ChildProcess()
{
    // The kill comes before the join: the reader ends only when the pipe's write end closes. A
    // reaped child is skipped, as its pid may belong to another process by now.
    if (mPid > 0 && !mDone) {
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
    }
    if (mReader.joinable())
        mReader.join();
}

std::string ChildProcess::Stderr()
{
    // This does not poll: an earlier Running, WaitForExit or WaitForStderr must have seen the
    // child end.
    if (!mDone)
        return {};
    if (mReader.joinable())
        mReader.join();
    return mStderr;
}

bool ChildProcess::WaitForStderr(const std::string& text, std::chrono::seconds limit)
{
    const auto written = [this, &text] {
        const std::lock_guard<std::mutex> lock(mStderrLock);
        return mStderr.find(text) != std::string::npos;
    };
    // Once the child has ended, whatever it wrote is read when the pipe closes.
    WaitUntil([this, &written] { return written() || !Running(); }, limit);
    // The exit can be seen before the reader has drained the pipe, so the last check waits for the
    // reader.
    if (!written() && mDone && mReader.joinable())
        mReader.join();
    return written();
}

void ChildProcess::Signal(int signal)
{
    if (mPid > 0 && !mDone)
        ::kill(mPid, signal);
}

bool ChildProcess::Reap()
{
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs, which leaves mDone false.
    if (!mDone && mPid > 0 && ::waitpid(mPid, &status, WNOHANG) == mPid) {
        mDone = true;
        // Exit code 3 gives 3; an end by SIGKILL (9) gives 1009, clear of the exit codes 0 to 255.
        mCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
    return mDone;
}

int ChildProcess::WaitForExit(std::chrono::seconds limit)
{
    return WaitUntil([this] { return Reap(); }, limit) ? mCode : -1;
}

bool ChildProcess::Running()
{
    return mPid > 0 && !Reap();
}

} // namespace BrioTest
