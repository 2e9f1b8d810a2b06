#include "platform/Signals.h"

#include "platform/CrashSupport.h"
#include "platform/DisplayLoss.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include <execinfo.h>
#include <unistd.h>

namespace platform {
namespace {

// Set by the handlers, read by other threads (the message box's watch).
std::atomic<bool> gTerminate{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set inside signal handlers");

struct FaultGuard {
    sigjmp_buf jump;
    FaultReporter report;
    FaultGuard* outer;
};

// The innermost guard of each thread; only the handler of a fault on that thread reads it.
thread_local FaultGuard* tGuard = nullptr;

void OnTerminate(int)
{
    gTerminate = true;
}

void WriteText(const char* text)
{
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

void WriteNumber(int n)
{
    char digits[16];
    int len = 0;
    do {
        digits[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 && len < 15);
    char number[16];
    for (int i = 0; i < len; ++i)
        number[i] = digits[len - 1 - i];
    number[len] = '\0';
    WriteText(number);
}

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "?";
    }
}

void OnFault(int sig, siginfo_t*, void* context)
{
    // A driver faulting over the dead connection of a lost display is the loss, not a fault
    // of the program's.
    StopIfFaultIsDisplayLoss();
    if (FaultGuard* guard = tGuard) {
        // The guard is left before reporting: a fault while reporting ends the process.
        tGuard = guard->outer;
        WriteText("fatal: signal ");
        WriteNumber(sig);
        WriteText(" (");
        WriteText(SignalName(sig));
        WriteText(") inside a frame; call stack:\n");
        guard->report(sig, context);
        siglongjmp(guard->jump, 1);
    }
    WriteText("fatal: signal ");
    WriteNumber(sig);
    WriteText(" inside the program; call stack:\n");
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    ::_exit(128 + sig);
}

} // namespace

void InstallTerminationHandlers()
{
    struct sigaction sa {};
    sa.sa_handler = &OnTerminate;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

bool TerminationRequested()
{
    return gTerminate.load();
}

void RequestTermination()
{
    gTerminate = true;
}

void ClearTerminationRequest()
{
    gTerminate = false;
}

void InstallFaultHandlers()
{
    // Loaded now, so that the handler does not load libraries.
    void* warm[1];
    ::backtrace(warm, 1);
    PrepareCrashSupport();

    // Reading the debug information takes more stack than a plain handler.
    static char altStack[512 * 1024];
    stack_t ss {};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, nullptr);

    // The fault signals stay blocked while one is handled: a second fault in the handler
    // ends the process at once instead of re-entering it.
    struct sigaction sa {};
    sa.sa_sigaction = &OnFault;
    sa.sa_flags = SA_ONSTACK | SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigaddset(&sa.sa_mask, sig);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        ::sigaction(sig, &sa, nullptr);
}

bool RunGuarded(void (*body)(void*), void* data, FaultReporter report)
{
    FaultGuard guard;
    guard.report = report;
    guard.outer = tGuard;
    // The saved signal mask unblocks the fault signals again after the jump.
    if (sigsetjmp(guard.jump, 1) != 0)
        return false;
    tGuard = &guard;
    try {
        body(data);
    } catch (...) {
        tGuard = guard.outer;
        throw;
    }
    tGuard = guard.outer;
    return true;
}

} // namespace platform
