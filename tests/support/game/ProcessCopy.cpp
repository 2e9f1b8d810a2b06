#include "support/game/ProcessCopy.h"

#include "framework/core/StackWalker.h"
#include "platform/CrashSupport.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace BrioTest {

namespace {

// The signal that asks a copy that gave no answer for its call stack.
constexpr int kStackSignal = SIGUSR2;
// The copy's exit code when body threw; its answer file then holds what.
constexpr int kThrew = 3;
// How long threads that are ending may take to be gone before a copy, and how long a copy may
// take to write its stack before it is killed (the first walk reads the debug information).
constexpr auto kThreadsEnding = std::chrono::seconds(5);
constexpr auto kStackWriting = std::chrono::seconds(30);
// The copy's standard error lines a description keeps, the last ones.
constexpr std::size_t kErrorLines = 40;

// In the copy: where the call stack goes.
int gStackFd = -1;

void WriteStackText(const char* text)
{
    const ssize_t ignored = ::write(gStackFd, text, std::strlen(text));
    (void)ignored;
}

class StackToFile : public Brio::StackWalker {
protected:
    void WriteLine(const char* text) override { WriteStackText(text); }
};

// In the copy, on a fault or on the stack signal: the stack from where the copy stood, then
// the signal's own ending.
void OnStackSignal(int sig, siginfo_t*, void* context)
{
    StackToFile walker;
    if (!walker.WalkStack(context))
        WriteStackText("(the call stack cannot be read)\n");
    ::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

void InstallStackHandlers()
{
    // Its own stack, so that a stack overflow is reported too.
    static std::vector<char> altStack(1024 * 1024);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_sigaction = &OnStackSignal;
    sa.sa_flags = SA_ONSTACK | SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, kStackSignal})
        sigaddset(&sa.sa_mask, sig);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, kStackSignal})
        ::sigaction(sig, &sa, nullptr);
}

[[noreturn]] void BeTheCopy(const std::function<std::string()>& body, const TempFolder& files)
{
    const int errors = ::open(files.Path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errors >= 0)
        ::dup2(errors, STDERR_FILENO);
    gStackFd = ::open(files.Path("stack.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    platform::PrepareCrashSupport();
    InstallStackHandlers();
    int code = 0;
    std::string answer;
    try {
        answer = body();
    } catch (const std::exception& error) {
        answer = error.what();
        code = kThrew;
    } catch (...) {
        answer = "an exception of unknown type";
        code = kThrew;
    }
    // Written whole before it is named: a copy that ends while writing leaves no answer.
    try {
        WriteWhole(files.Path("answer.part"), answer);
        fs::rename(files.Path("answer.part"), files.Path("answer.txt"));
    } catch (const std::exception&) {
        code = 126;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

std::size_t ThreadCount()
{
    std::error_code error;
    std::size_t count = 0;
    for (fs::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error))
        ++count;
    return count;
}

std::string ReadIfThere(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string LastLines(const std::string& text, std::size_t count)
{
    // A line's end at the very end of the text closes the last line; the one before it starts it.
    std::size_t start = text.size();
    std::size_t lines = 0;
    while (start > 0) {
        if (text[start - 1] == '\n' && start != text.size() && ++lines == count)
            break;
        --start;
    }
    return text.substr(start);
}

// Whether the child ended within the limit; status holds how.
bool WaitFor(pid_t child, int& status, std::chrono::steady_clock::duration limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        const pid_t got = ::waitpid(child, &status, WNOHANG);
        if (got == child)
            return true;
        if (got < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The threads of this process now, by name and id.
std::string ThreadNames()
{
    std::string names;
    std::error_code error;
    for (fs::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error)) {
        std::string name = ReadIfThere((it->path() / "comm").string());
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        names += (names.empty() ? "" : ", ") + name + " (" + it->path().filename().string() + ")";
    }
    return names;
}

} // namespace

std::string CopyOutcome::Describe() const
{
    std::string text = ending.empty() ? "answered" : ending;
    if (!stack.empty())
        text += "\nthe copy's call stack:\n" + stack;
    if (!errors.empty())
        text += "\nthe copy's last lines on standard error:\n" + errors;
    return text;
}

CopyOutcome RunInCopy(const std::function<std::string()>& body, std::chrono::seconds limit)
{
    CopyOutcome outcome;
    const auto threadsDeadline = std::chrono::steady_clock::now() + kThreadsEnding;
    while (ThreadCount() != 1 && std::chrono::steady_clock::now() < threadsDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ThreadCount() != 1) {
        outcome.ending = "was not made: other threads run beside the test's: " + ThreadNames();
        return outcome;
    }
    const TempFolder files;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0)
        BeTheCopy(body, files);
    if (child < 0) {
        outcome.ending = std::string("was not made: ") + std::strerror(errno);
        return outcome;
    }
    int status = 0;
    const bool ended = WaitFor(child, status, limit);
    if (!ended) {
        ::kill(child, kStackSignal);
        if (!WaitFor(child, status, kStackWriting)) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
    }
    const std::string errors = ReadIfThere(files.Path("stderr.txt"));
    std::fwrite(errors.data(), 1, errors.size(), stderr);
    std::fflush(stderr);
    outcome.stack = ReadIfThere(files.Path("stack.txt"));
    const std::string answer = ReadIfThere(files.Path("answer.txt"));
    const bool hasAnswer = fs::exists(files.Path("answer.txt"));
    if (!ended) {
        outcome.ending = "gave no answer within " + std::to_string(limit.count()) + " s";
    } else if (WIFSIGNALED(status)) {
        outcome.ending = "ended on signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kThrew && hasAnswer) {
        outcome.ending = "threw: " + answer;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !hasAnswer) {
        outcome.ending = "ended with exit code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                         " without an answer";
    } else {
        outcome.answered = true;
        outcome.answer = answer;
        outcome.stack.clear();
        return outcome;
    }
    outcome.errors = LastLines(errors, kErrorLines);
    return outcome;
}

} // namespace BrioTest
