/*
 * Records allocations by address under one lock and writes them out as a leak report or as a
 * summary per source line. Adding and removing only touch the map; both reports walk it with the
 * lock held, so other threads' tracking calls wait until the writing is done. The shared tracker
 * is a function's static object, so its leak report is written while the process exits.
 */
#include "framework/core/MemoryTracker.h"

#include "framework/core/OSServices.h"
#include "framework/core/StringUtils.h"
#include "platform/Clock.h"
#include "platform/CrashSupport.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Brio {
namespace {

// Holds the lock for a scope, so the early returns below cannot leave it taken.
class Locked {
public:
    explicit Locked(CritSect& lock) : mLock(lock) { mLock.Lock(); }
    ~Locked() { mLock.Unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CritSect& mLock;
};

const char* FileText(const char* file)
{
    return file != nullptr ? file : "(null)";
}

// To the file and to the debugger output.
void WriteBoth(std::FILE* file, const std::string& text)
{
    std::fputs(text.c_str(), file);
    platform::DebugOutput(text.c_str());
}

} // namespace

MemoryTracker::MemoryTracker(std::string reportFolder)
    : mReportFolder(std::move(reportFolder)), mEnabled(true)
{
}

MemoryTracker::~MemoryTracker()
{
    // Must come before mEnabled is cleared, since the report writes nothing when disabled.
    if (mTrackedAnything)
        WriteLeakReport();
    Locked locked(mLock);
    mEnabled = false;
    mAllocations.clear();
}

void MemoryTracker::AddTrack(const void* address, int size, const char* file, int line)
{
    if (!mEnabled)
        return;
    Locked locked(mLock);
    mTrackedAnything = true;
    // Only the file pointer is stored and it may be read as late as exit, so it needs to live that
    // long, as a string literal does.
    mAllocations[address] = Allocation{size, file, line};
}

bool MemoryTracker::RemoveTrack(const void* address)
{
    if (!mEnabled)
        return false;
    Locked locked(mLock);
    return mAllocations.erase(address) > 0;
}

void MemoryTracker::WriteLeakReport()
{
    if (!mEnabled)
        return;
    Locked locked(mLock);
    const std::string folder = mReportFolder.empty() ? GetExeFolder() : mReportFolder;
    std::FILE* file = FOpen((folder + "/mem_leaks.txt").c_str(), "w");
    if (file == nullptr)
        return;

    // The time's text ends with its own newline.
    const std::string title = "Memory Leak Report for " + platform::LocalTimeText();
    std::fputs(title.c_str(), file);
    platform::DebugOutput("\n");
    platform::DebugOutput(title.c_str());

    long long total = 0;
    // The map is ordered by address, which gives the report its order.
    for (const auto& entry : mAllocations) {
        const Allocation& a = entry.second;
        WriteBoth(file, FormatToString("%s(%d) : Leak %d byte%s\n", FileText(a.file), a.line,
                                       a.size, a.size > 1 ? "s" : ""));
        total += a.size;
    }
    WriteBoth(file, "-----------------------------------------------------------\n");
    // The division drops the remainder: 1536 bytes show as 1KB.
    WriteBoth(file, FormatToString("Total Unfreed: %lld bytes (%lldKB)\n\n", total, total / 1024));
    std::fclose(file);
}

void MemoryTracker::DumpMemoryInfo(std::FILE* file)
{
    if (!mEnabled || file == nullptr)
        return;
    Locked locked(mLock);
    std::fputs("Dump Memory Info:\n", file);

    // One group per source line (the same file pointer and line), in the order first met.
    struct Group {
        const char* file;
        int line;
        long long size;
    };
    std::vector<Group> groups;
    std::map<std::pair<const char*, int>, std::size_t> groupOf;
    long long total = 0;
    for (const auto& entry : mAllocations) {
        const Allocation& a = entry.second;
        // The index offered is the one a new group would get; emplace keeps the existing index
        // when the line is already known. With two groups present, a new source line gets index 2
        // and is pushed there.
        const auto found = groupOf.emplace(std::make_pair(a.file, a.line), groups.size());
        if (found.second)
            groups.push_back(Group{a.file, a.line, 0});
        groups[found.first->second].size += a.size;
        total += a.size;
    }
    // The stable sort leaves groups of equal size in the order first met.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return a.size > b.size; });

    std::fprintf(file, "Total Program Memory usage: %lldkb\n\n", total / 1024);
    for (const Group& g : groups)
        std::fprintf(file, "%s : %d = %lldb = %lldkb\n", FileText(g.file), g.line, g.size,
                     g.size / 1024);
}

MemoryTracker& GetMemoryTracker()
{
    static MemoryTracker tracker;
    return tracker;
}

} // namespace Brio
