#pragma once
// The table of tracked allocations.

#include "framework/core/CritSect.h"

#include <cstdio>
#include <map>
#include <string>

namespace Brio {

// A table of tracked allocations with the source file and line that made them. Code that
// wants its allocations tracked calls AddTrack and RemoveTrack; the framework itself does not.
// Every operation holds the tracker's lock; none does anything once the tracker is destroyed.
class MemoryTracker {
public:
    // reportFolder: where "mem_leaks.txt" goes; empty: the executable's folder.
    explicit MemoryTracker(std::string reportFolder = std::string());
    // Writes the leak report when anything was ever tracked.
    ~MemoryTracker();
    MemoryTracker(const MemoryTracker&) = delete;
    MemoryTracker& operator=(const MemoryTracker&) = delete;

    // A second record for the same address replaces the first. file is kept, not copied.
    void AddTrack(const void* address, int size, const char* file, int line);
    // False when the address is not tracked.
    bool RemoveTrack(const void* address);
    // "mem_leaks.txt": every record still tracked, in address order, and their total; the
    // same lines go to the debugger output. Nothing when the file cannot be created.
    void WriteLeakReport();
    // The "Dump Memory Info:" block: the sizes summed per source line, largest first.
    void DumpMemoryInfo(std::FILE* file);

private:
    struct Allocation {
        int size;
        const char* file;
        int line;
    };

    CritSect mLock;
    std::map<const void*, Allocation> mAllocations;
    std::string mReportFolder;
    bool mEnabled = false;
    bool mTrackedAnything = false;
};

// The process's tracker, made on first use and destroyed at exit.
MemoryTracker& GetMemoryTracker();

} // namespace Brio
