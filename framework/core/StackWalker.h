#pragma once

// The stack walker that logs the calling thread's stack, and the name demangler it uses.

#include <cstddef>
#include <cstdint>

namespace platform {
struct StackFrame;
}

namespace Brio {

// One frame of a walked stack. Texts longer than their buffers are cut.
struct CallStackFrame {
    std::uint64_t address = 0;
    // The decorated name, and the name alone (without parameters) when it could be read.
    char name[1024] = {};
    char undecoratedName[1024] = {};
    int lineNumber = 0;
    char lineFileName[1024] = {};
    char moduleName[1024] = {};
    char loadedImageName[1024] = {};
    std::uint64_t baseOfImage = 0;
};

enum class CallStackEntryType { First, Next, Last };

// Writes the call stack of the calling thread, one line per frame, to the debugger output
// (standard error) and to "callstack_ YYYYMMDD_HHMMSS  .log" in the log folder; the name is
// made from the local time of the first line of the process, and later walks append to the
// same file. Everything it does is safe in a signal handler: fixed buffers, no allocation.
class StackWalker {
public:
    StackWalker() = default;
    virtual ~StackWalker() = default;
    StackWalker(const StackWalker&) = delete;
    StackWalker& operator=(const StackWalker&) = delete;

    // With the context a fault signal handed its handler, the walk starts at the faulting
    // instruction; with null, at the caller. False when the symbols cannot be read: nothing
    // is written then.
    bool WalkStack(const void* signalContext = nullptr);

    // The folder of the log (cut at 4095 bytes); empty or never set: the executable's folder.
    // The next line starts a log there.
    static void SetLogFolder(const char* folder);
    // The log file of this process; empty until its first line was written.
    static const char* GetLogPath();

protected:
    virtual void ReportFrame(CallStackEntryType kind, const CallStackFrame& frame);
    virtual void WriteLine(const char* text);

private:
    static void VisitFrame(const platform::StackFrame& frame, void* walker);
    bool mFirst = true;
};

// The name alone of a decorated (Itanium C++ ABI) name, cut to fit out:
// "Brio::WinMainLoop::DoFrame" for "_ZN4Brio11WinMainLoop7DoFrameEv". False, with out empty,
// for a name that is not decorated or that uses what is not read here (template arguments,
// lambdas and other local names, special names).
bool UndecorateName(const char* decorated, char* out, std::size_t outSize);

} // namespace Brio
