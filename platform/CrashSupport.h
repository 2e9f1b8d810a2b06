#pragma once
// What the crash log needs of the system.

#include <cstddef>
#include <cstdint>

// What the crash log needs of the system. Everything here may run inside a signal handler:
// no malloc, no locks of the C library, no buffered output.
namespace platform {

// One frame of a call stack. The texts point into the symbol tables and stay valid only
// during the call that hands the frame over; null when unknown.
struct StackFrame {
    std::uintptr_t address = 0;
    // The decorated (mangled) name, from the debug information or the symbol table.
    const char* function = nullptr;
    // Source file and line, from the debug information.
    const char* file = nullptr;
    int line = 0;
    // The executable or shared library that holds the address, and where it is loaded.
    const char* image = nullptr;
    std::uintptr_t imageBase = 0;
};

using StackFrameVisitor = void (*)(const StackFrame& frame, void* data);

constexpr int kMaxStackFrames = 128;

// Sets up the symbol reader (it reads the debug information on the first walk) and notes the
// local time's offset from UTC for LocalTimeNow. A walk without it sets the reader up itself.
void PrepareCrashSupport();

// Walks the calling thread's stack, innermost frame first; a call inlined into another is a
// frame of its own. With the context a fault signal handed its handler, the walk starts at
// the faulting instruction (the handler's own frames are left out); without one it starts at
// the caller, less skip frames above it. At most kMaxStackFrames addresses. False when the
// symbol reader cannot be set up: nothing is visited then.
bool WalkStack(const void* signalContext, int skip, StackFrameVisitor visit, void* data);

// Standard error, written at once: where a debugger's output would go.
void DebugOutput(const char* text);

// Appends the text to a file, creating it; false when it cannot be opened.
bool AppendToFile(const char* path, const char* text);

// The running executable's folder, without a trailing slash; false when it cannot be had or
// does not fit in size bytes.
bool ExecutableFolder(char* buffer, std::size_t size);

struct CalendarTime {
    int year = 1970;
    int month = 1; // 1-12
    int day = 1;   // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local time now, with the offset from UTC noted by PrepareCrashSupport (UTC before).
CalendarTime LocalTimeNow();

// The calendar date and time a count of seconds after 1970-01-01 00:00:00 falls on.
CalendarTime CalendarFromSeconds(std::int64_t seconds);

} // namespace platform
