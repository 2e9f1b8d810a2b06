/*
 * Turns a call stack into frames with function, file and line through libbacktrace, and gives a
 * crash log unbuffered output, the executable's folder and calendar time. WalkStack works in two
 * passes: AddAddress collects raw addresses into a fixed array, then VisitLine hands each resolved
 * frame to the caller's visitor. PrepareCrashSupport belongs before any fault, because it fills
 * the two shared atomics, the reader's state and the UTC offset, that later calls then only load.
 */
#include "platform/CrashSupport.h"

#include <atomic>
#include <cstring>
#include <ctime>

#include <backtrace.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {
namespace {

std::atomic<backtrace_state*> gState{nullptr};
std::atomic<long> gUtcOffset{0};

// Failures leave the frame's fields empty.
void IgnoreError(void*, const char*, int) {}

// Gives the shared reader state, creating it on first use. A failed creation stores nothing and
// returns null, so the next call tries again.
backtrace_state* State()
{
    backtrace_state* state = gState.load();
    if (state == nullptr) {
        // Two threads may race here; the loser's state is only memory, never freed anyway.
        state = backtrace_create_state(nullptr, 1, &IgnoreError, nullptr);
        // When another thread has stored its state first, the exchange fails and puts that state
        // in expected, so both threads go on with the same one.
        backtrace_state* expected = nullptr;
        if (!gState.compare_exchange_strong(expected, state))
            state = expected;
    }
    return state;
}

// On other processors the result is 0; when WalkStack finds no such address, it starts at the
// first one collected.
std::uintptr_t FaultAddress(const void* signalContext)
{
    const auto* context = static_cast<const ucontext_t*>(signalContext);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(context->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

struct Addresses {
    std::uintptr_t pc[kMaxStackFrames];
    int count = 0;
};

// A nonzero return ends the unwinding. The 128th address is still stored and then returns 1, so
// the index never passes the end of the array.
int AddAddress(void* data, std::uintptr_t pc)
{
    auto& addresses = *static_cast<Addresses*>(data);
    // The unwinder marks the end of the stack with an all-ones address.
    if (pc == ~std::uintptr_t(0))
        return 1;
    addresses.pc[addresses.count++] = pc;
    return addresses.count < kMaxStackFrames ? 0 : 1;
}

struct Visit {
    StackFrameVisitor visit;
    void* data;
    const char* image;
    std::uintptr_t imageBase;
};

void TakeSymbol(void* data, std::uintptr_t, const char* name, std::uintptr_t, std::uintptr_t)
{
    *static_cast<const char**>(data) = name;
}

// Runs once for each function at an address, so a call inlined there yields several frames with
// the same pc. Returning 0 asks for the next one.
int VisitLine(void* data, std::uintptr_t pc, const char* file, int line, const char* function)
{
    const auto& visit = *static_cast<const Visit*>(data);
    StackFrame frame;
    frame.address = pc;
    frame.file = file;
    frame.line = line;
    frame.function = function;
    // Without debug information for the address, the symbol table may still know the name;
    // TakeSymbol writes it straight into frame.function.
    if (function == nullptr)
        backtrace_syminfo(gState.load(), pc, &TakeSymbol, &IgnoreError, &frame.function);
    frame.image = visit.image;
    frame.imageBase = visit.imageBase;
    visit.visit(frame, visit.data);
    return 0;
}

} // namespace

void PrepareCrashSupport()
{
    State();
    // The offset is worked out here because localtime_r may take locks and read time zone files,
    // which a signal handler must not do.
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    if (::localtime_r(&now, &local) != nullptr)
        gUtcOffset = local.tm_gmtoff;
}

bool WalkStack(const void* signalContext, int skip, StackFrameVisitor visit, void* data)
{
    backtrace_state* state = State();
    if (state == nullptr)
        return false;

    Addresses addresses;
    // The 1 leaves out WalkStack's own frame. With a signal context nothing is skipped, as the
    // search below needs every address; the handler's frames then count towards the limit too.
    backtrace_simple(state, signalContext != nullptr ? 0 : 1 + skip, &AddAddress, &IgnoreError,
                     &addresses);

    // The handler's frames and the signal trampoline lie above the faulting instruction,
    // which the unwinder reports exactly (other frames' addresses are inside their call).
    int first = 0;
    if (signalContext != nullptr) {
        const std::uintptr_t fault = FaultAddress(signalContext);
        for (int i = 0; i < addresses.count; ++i) {
            if (addresses.pc[i] == fault) {
                first = i;
                break;
            }
        }
    }

    for (int i = first; i < addresses.count; ++i) {
        Visit frameVisit{visit, data, nullptr, 0};
        Dl_info info {};
        // An address in no loaded image is still visited, with a null image and base 0.
        if (::dladdr(reinterpret_cast<void*>(addresses.pc[i]), &info) != 0) {
            frameVisit.image = info.dli_fname;
            frameVisit.imageBase = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        }
        backtrace_pcinfo(state, addresses.pc[i], &VisitLine, &IgnoreError, &frameVisit);
    }
    return true;
}

void DebugOutput(const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The result tells only whether the file was opened; a failed write ends the loop and drops the
// rest of the text.
bool AppendToFile(const char* path, const char* text)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0)
            break;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
    return true;
}

bool ExecutableFolder(char* buffer, std::size_t size)
{
    if (size == 0)
        return false;
    const ssize_t length = ::readlink("/proc/self/exe", buffer, size);
    // readlink adds no terminator and cuts a long path silently, so a length equal to size counts
    // as not fitting: a path of 20 characters needs a size of 21.
    if (length <= 0 || static_cast<std::size_t>(length) >= size)
        return false;
    buffer[length] = '\0';
    char* slash = std::strrchr(buffer, '/');
    if (slash == nullptr)
        return false;
    *slash = '\0';
    return true;
}

CalendarTime LocalTimeNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return CalendarFromSeconds(static_cast<std::int64_t>(now.tv_sec) + gUtcOffset.load());
}

CalendarTime CalendarFromSeconds(std::int64_t seconds)
{
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division truncates towards zero, so times before 1970 need a step back: -1 gives day 0 and
    // rest -1, which become day -1 and 86399, or 23:59:59 on 1969-12-31.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    CalendarTime time;
    time.hour = static_cast<int>(rest / 3600);
    time.minute = static_cast<int>(rest / 60 % 60);
    time.second = static_cast<int>(rest % 60);

    // Days to a date of the proleptic Gregorian calendar, in 400-year eras from 0000-03-01.
    days += 719468;
    // An era has 146097 days; subtracting 146096 first makes the division round down for negative
    // days. For 1970-01-01, days is 719468, giving era 4, dayOfEra 135080, yearOfEra 369 and
    // dayOfYear 306.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Years start in March so that the leap day comes last, and five months from March hold 153
    // days. Day 306 gives monthIndex 10, so January, and day 1.
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153; // 0 = March
    time.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    time.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February belong to the year that began the March before, hence the added 1: 369
    // + 1600 + 1 = 1970.
    time.year = static_cast<int>(yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0));
    return time;
}

} // namespace platform
