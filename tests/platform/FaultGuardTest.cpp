/*
 * Drives real and raised faults through the guard, walks the stack from the signal's context, and
 * checks the crash helpers for dates, files and folders. RunGuarded runs a body and hands a fault
 * to Report, which leaves the signal and the first named function in two globals that the tests
 * read afterwards. The handlers have to be installed before a guarded body faults. What ends the
 * process runs in a forked child, whose exit status is then judged.
 */
#include "platform/CrashSupport.h"
#include "platform/Folders.h"
#include "platform/Signals.h"
#include "support/ExecutableSymbols.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the fault reporter saw; fixed storage, as the reporter runs in the signal handler.
int gReportedSignal = 0;
char gFaultingFunction[256];

// WalkStack calls this for each frame it visits; an empty buffer means that no named frame has
// come yet, so later callers cannot replace the first name.
void KeepFirstFunction(const platform::StackFrame& frame, void*)
{
    if (gFaultingFunction[0] == '\0' && frame.function != nullptr) {
        // One byte less than the buffer is copied, so the last byte keeps the zero it has from
        // static storage and a long name still ends.
        std::strncpy(gFaultingFunction, frame.function, sizeof gFaultingFunction - 1);
    }
}

void Report(int signal, const void* context)
{
    gReportedSignal = signal;
    // Without this the name from an earlier fault would stay, as KeepFirstFunction writes only
    // into an empty buffer.
    gFaultingFunction[0] = '\0';
    platform::WalkStack(context, 0, &KeepFirstFunction, nullptr);
}

// A real memory fault: a write to an address that no mapping holds.
__attribute__((noinline)) void WriteToAddressNothingHolds(void*)
{
    // Volatile makes the compiler load the address at run time, so it cannot see a constant bad
    // pointer and drop or change the write.
    volatile std::uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

void RaiseBusError(void*)
{
    std::raise(SIGBUS);
}

void RaiseIllegalInstruction(void*)
{
    std::raise(SIGILL);
}

void Throw(void*)
{
    throw std::runtime_error("thrown");
}

void CountCall(void* calls)
{
    ++*static_cast<int*>(calls);
}

struct Nested {
    // Starts true, so the false the test expects can only come from the inner guard's result.
    bool innerCompleted = true;
    int after = 0;
};

void FaultInsideAnInnerGuard(void* data)
{
    auto& nested = *static_cast<Nested*>(data);
    nested.innerCompleted = platform::RunGuarded(&WriteToAddressNothingHolds, nullptr, &Report);
    ++nested.after;
}

// Runs body in a child process; its exit status.
template <typename Body>
int StatusOfChild(Body body)
{
    // Output still buffered would be copied into the child by the fork and could be written twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A body that returns gives status 0 through _exit, which skips the exit handlers and
        // buffers inherited from the parent.
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // This is the raw wait status; the exit code has to be taken out with WIFEXITED and
    // WEXITSTATUS.
    return status;
}

} // namespace

TEST(FaultGuard, AFaultInsideIsReportedAndAbandonsTheBody)
{
    platform::InstallFaultHandlers();
    const struct {
        void (*body)(void*);
        int signal;
    } cases[] = {
        {&WriteToAddressNothingHolds, SIGSEGV},
        {&RaiseBusError, SIGBUS},
        {&RaiseIllegalInstruction, SIGILL},
    };
    for (const auto& c : cases) {
        // Cleared each round, so a signal left from the case before cannot pass for this one.
        gReportedSignal = 0;
        EXPECT_FALSE(platform::RunGuarded(c.body, nullptr, &Report)) << c.signal;
        EXPECT_EQ(gReportedSignal, c.signal);
    }
    // The walk from the signal's context starts at the faulting function itself.
    platform::RunGuarded(&WriteToAddressNothingHolds, nullptr, &Report);
    // A part of the name is enough, since the symbol may carry its namespace or be mangled.
    EXPECT_NE(std::strstr(gFaultingFunction, "WriteToAddressNothingHolds"), nullptr)
        << gFaultingFunction;

    int calls = 0;
    EXPECT_TRUE(platform::RunGuarded(&CountCall, &calls, &Report));
    EXPECT_EQ(calls, 1) << "a guard works again after a fault";

    Nested nested;
    EXPECT_TRUE(platform::RunGuarded(&FaultInsideAnInnerGuard, &nested, &Report));
    EXPECT_FALSE(nested.innerCompleted);
    EXPECT_EQ(nested.after, 1) << "only the inner guard's body is abandoned";
}

TEST(FaultGuard, ExceptionsPassThroughAndAFaultOutsideEndsTheProcess)
{
    const int status = StatusOfChild([] {
        platform::InstallFaultHandlers();
        try {
            platform::RunGuarded(&Throw, nullptr, &Report);
        } catch (const std::runtime_error&) {
            // The guard is over: the next fault is nobody's to report.
            ::close(STDERR_FILENO);
            WriteToAddressNothingHolds(nullptr);
        }
    });
    // The fault must end in an ordinary exit with 128 + 11 = 139 on Linux, not in death by the
    // signal. Had the exception not come through, the child would have returned from its body and
    // exited with 0.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGSEGV);
}

// The name needs the symbol table and the file and line the debug information: each is asked
// for only when the build carries it.
TEST(WalkStack, NamesTheCallersFunctionAndWhereTheBuildCarriesItFileAndLine)
{
    struct Seen {
        std::string function;
        std::string file;
        int line;
        std::string image;
    };
    std::vector<Seen> frames;
    ASSERT_TRUE(platform::WalkStack(
        nullptr, 0,
        [](const platform::StackFrame& f, void* data) {
            // The strings are copied during the walk, and a null becomes an empty string, as
            // std::string cannot be built from null.
            static_cast<std::vector<Seen>*>(data)->push_back(
                {f.function ? f.function : "", f.file ? f.file : "", f.line,
                 f.image ? f.image : ""});
        },
        &frames));
    ASSERT_FALSE(frames.empty());
    EXPECT_FALSE(frames[0].image.empty());
    const BrioTest::ExecutableSymbols symbols = BrioTest::ReadExecutableSymbols();
    if (symbols.symbolTable) {
        EXPECT_NE(frames[0].function.find("NamesTheCallersFunctionAndWhereTheBuildCarriesItFileAndLine"),
                  std::string::npos)
            << frames[0].function;
    }
    if (symbols.lineTables) {
        EXPECT_NE(frames[0].file.find("FaultGuardTest.cpp"), std::string::npos) << frames[0].file;
        EXPECT_GT(frames[0].line, 0);
    }
}

TEST(CrashSupport, CalendarFromSecondsAgreesWithTheCLibrary)
{
    // The epoch and the second before it, both ends of 29 February 2000, the start of 29 February
    // 2024, the last second of 28 February 2100 (no leap year), the start of 1900 and the end of
    // 9999.
    const std::int64_t cases[] = {0, -1, 951782400, 951868799, 1709164800, 4107542399,
                                  -2208988800, 253402300799};
    for (const std::int64_t seconds : cases) {
        const std::time_t t = static_cast<std::time_t>(seconds);
        std::tm expected {};
        ASSERT_NE(::gmtime_r(&t, &expected), nullptr);
        const platform::CalendarTime got = platform::CalendarFromSeconds(seconds);
        // The C library counts years from 1900 and months from 0, while CalendarTime holds the
        // plain year and months from 1.
        EXPECT_EQ(got.year, expected.tm_year + 1900) << seconds;
        EXPECT_EQ(got.month, expected.tm_mon + 1) << seconds;
        EXPECT_EQ(got.day, expected.tm_mday) << seconds;
        EXPECT_EQ(got.hour, expected.tm_hour) << seconds;
        EXPECT_EQ(got.minute, expected.tm_min) << seconds;
        EXPECT_EQ(got.second, expected.tm_sec) << seconds;
    }
}

TEST(CrashSupport, AppendsToFilesAndFindsTheExecutablesFolder)
{
    BrioTest::TempFolder folder;
    const std::string path = folder.Path() + "/log";
    EXPECT_TRUE(platform::AppendToFile(path.c_str(), "one\n"));
    EXPECT_TRUE(platform::AppendToFile(path.c_str(), "two\n"));
    EXPECT_EQ(BrioTest::ReadWhole(path), "one\ntwo\n");
    // The missing folder is not made on the way; the call fails instead.
    EXPECT_FALSE(platform::AppendToFile((folder.Path() + "/none/log").c_str(), "x"));

    char buffer[4096];
    ASSERT_TRUE(platform::ExecutableFolder(buffer, sizeof buffer));
    const std::string exe = platform::ExecutablePath();
    EXPECT_EQ(std::string(buffer), exe.substr(0, exe.rfind('/')));
    EXPECT_FALSE(platform::ExecutableFolder(buffer, 4)) << "a path that does not fit";
}
