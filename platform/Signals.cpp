#include "platform/Signals.h"

#include <csignal>
#include <cstring>
#include <initializer_list>

#include <execinfo.h>
#include <unistd.h>

namespace platform {
namespace {

volatile std::sig_atomic_t gTerminate = 0;

void OnTerminate(int)
{
    gTerminate = 1;
}

void WriteText(const char* text)
{
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

void OnFault(int sig)
{
    char number[16];
    int n = sig, len = 0;
    char digits[16];
    do {
        digits[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 && len < 15);
    for (int i = 0; i < len; ++i)
        number[i] = digits[len - 1 - i];
    number[len] = '\0';
    WriteText("fatal: signal ");
    WriteText(number);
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
    return gTerminate != 0;
}

void ClearTerminationRequest()
{
    gTerminate = 0;
}

void InstallFaultHandlers()
{
    // Loaded now, so that the handler does not load libraries.
    void* warm[1];
    ::backtrace(warm, 1);

    static char altStack[64 * 1024];
    stack_t ss {};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, nullptr);

    struct sigaction sa {};
    sa.sa_handler = &OnFault;
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        ::sigaction(sig, &sa, nullptr);
}

} // namespace platform
