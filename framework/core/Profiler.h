#pragma once
// The profiler of named code sections.

#include <cstdint>
#include <string>

// The profiler: named code sections timed between a start and a stop, and a report of the
// total time and each section's share. Main thread only; nothing is locked.
namespace Brio {

// Empties the sections and the queued events; starts recording unless resetOnly.
void ProfileStart(bool resetOnly);
// A section's entry and exit while recording. The name must live until the outermost
// section is left (string literals do); names differing only in case are one section.
void ProfileEnter(const char* name);
void ProfileLeave(const char* name);
// Stops recording and computes the totals.
void ProfileStop();
bool IsProfiling();
// "Total Time: ..." and one line per section, names in ascending order, case ignored.
std::string GetProfileReport();
// The rate of the profiler's ticks (1 at least).
std::int64_t GetTicksPerSecond();

// The profiler's ticks: a monotonic count and its rate. Null restores the clock's
// nanoseconds. Tests hand in a scripted source.
using ProfileTickSource = std::uint64_t (*)();
void SetProfileTickSource(ProfileTickSource ticks, std::int64_t ticksPerSecond);

// A stopwatch on the monotonic clock, in milliseconds. A new timer is zero and stopped.
class PerfTimer {
public:
    void Start();
    void Stop();
    // While running, the time since Start; once stopped, the time from Start to Stop.
    double GetElapsedMs();

private:
    std::int64_t mStart = 0;
    double mElapsed = 0.0;
    bool mRunning = false;
};

} // namespace Brio
