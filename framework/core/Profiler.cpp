/*
 * Times named code sections by queueing enter and leave events, then folding them into per-name
 * totals when the nesting depth is back at zero or recording stops. ProfileStart empties
 * everything, ProfileEnter and ProfileLeave add events, and ProfileStop turns ticks into the
 * milliseconds GetProfileReport prints, so a report needs a stop before it. All of them share one
 * Profiler object without locking. PerfTimer is separate: it reads the monotonic clock directly
 * and ignores a replaced tick source.
 */
#include "framework/core/Profiler.h"

#include "framework/core/OSServices.h"
#include "framework/core/StringUtils.h"
#include "platform/Clock.h"

#include <map>
#include <vector>

namespace Brio {
namespace {

constexpr std::int64_t kClockTicksPerSecond = 1000000000;

// Keeps the caller's pointer, so queueing copies no text; the name is read only when ProcessEvents
// runs.
struct ProfileEvent {
    const char* name;
    std::uint64_t tick;
    bool enter;
};

// Ticks add up during recording, and ProfileStop derives the millisecond fields from them. The
// depth counts open entries of this one name, so a recursive section is timed once, from its
// outermost entry.
struct ProfileSection {
    int calls = 0;
    std::uint64_t startTick = 0;
    std::uint64_t totalTicks = 0;
    std::uint64_t longestTicks = 0;
    double totalMs = 0.0;
    double longestMs = 0.0;
    int depth = 0;
};

// Looks names up without copying them.
struct CaseInsensitiveLess {
    using is_transparent = void;
    static const char* Text(const std::string& s) { return s.c_str(); }
    static const char* Text(const char* s) { return s; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const
    {
        return StrICmp(Text(a), Text(b)) < 0;
    }
};

struct Profiler {
    bool running = false;
    std::uint64_t startTick = 0;
    // Ticks spent inside ProcessEvents since the start, which ProfileStop takes off the total.
    std::uint64_t overhead = 0;
    int depth = 0;
    // Entries are reused: the array only grows.
    std::vector<ProfileEvent> events;
    // Only the first eventCount entries are pending; setting it to 0 empties the queue and keeps
    // the storage.
    std::size_t eventCount = 0;
    // Keyed by the name as first entered.
    std::map<std::string, ProfileSection, CaseInsensitiveLess> sections;
    double totalTime = 0.0;
    std::int64_t ticksPerSecond = 0;
    ProfileTickSource source = nullptr;
};

Profiler& TheProfiler()
{
    static Profiler profiler;
    return profiler;
}

std::uint64_t ReadTick()
{
    const Profiler& p = TheProfiler();
    return p.source != nullptr ? p.source() : platform::MonotonicNanoseconds();
}

void QueueEvent(const char* name, bool enter)
{
    Profiler& p = TheProfiler();
    // The tick is read before the array may grow, so on a leave that growth is not charged to the
    // section being left.
    const ProfileEvent event{name, ReadTick(), enter};
    if (p.eventCount < p.events.size())
        p.events[p.eventCount] = event;
    else
        p.events.push_back(event);
    ++p.eventCount;
}

// Folds the queued events into the sections; the time this takes is kept out of the total.
void ProcessEvents()
{
    Profiler& p = TheProfiler();
    const std::uint64_t begin = ReadTick();
    for (std::size_t i = 0; i < p.eventCount; ++i) {
        const ProfileEvent& event = p.events[i];
        const char* name = event.name != nullptr ? event.name : "";
        if (event.enter) {
            auto found = p.sections.find(name);
            if (found == p.sections.end())
                found = p.sections.emplace(name, ProfileSection()).first;
            ProfileSection& section = found->second;
            ++section.calls;
            // Entering at ticks 10 and 20 and leaving at 30 and 50 counts two calls but one span
            // of 40, since only the outermost pair sets and reads startTick.
            if (section.depth++ == 0)
                section.startTick = event.tick;
            continue;
        }
        const auto found = p.sections.find(name);
        // A leave whose section is unknown or not open is dropped, which keeps the depth from
        // going negative.
        if (found == p.sections.end() || found->second.depth <= 0)
            continue;
        ProfileSection& section = found->second;
        if (--section.depth == 0) {
            const std::uint64_t elapsed = event.tick - section.startTick;
            section.totalTicks += elapsed;
            if (elapsed > section.longestTicks)
                section.longestTicks = elapsed;
        }
    }
    p.eventCount = 0;
    p.overhead += ReadTick() - begin;
}

} // namespace

void ProfileStart(bool resetOnly)
{
    Profiler& p = TheProfiler();
    p.sections.clear();
    p.eventCount = 0;
    p.depth = 0;
    p.overhead = 0;
    // With resetOnly the running flag stays as it was, so a recording under way goes on from the
    // new start tick.
    if (!resetOnly)
        p.running = true;
    p.startTick = ReadTick();
}

void ProfileEnter(const char* name)
{
    Profiler& p = TheProfiler();
    if (!p.running)
        return;
    ++p.depth;
    QueueEvent(name, true);
}

void ProfileLeave(const char* name)
{
    Profiler& p = TheProfiler();
    if (!p.running)
        return;
    // The leave is queued before the depth drops, so the outermost one is in the batch folded
    // below.
    QueueEvent(name, false);
    // A leave without its enter must not keep the queue from ever being processed.
    if (--p.depth <= 0) {
        p.depth = 0;
        ProcessEvents();
    }
}

void ProfileStop()
{
    Profiler& p = TheProfiler();
    const std::uint64_t stopTick = ReadTick();
    // Folds what is still queued. A section not yet left has its call counted but adds no time.
    ProcessEvents();
    p.running = false;

    const double ticksPerSecond = static_cast<double>(GetTicksPerSecond());
    const std::uint64_t spent = stopTick - p.startTick;
    // The comparison keeps the unsigned subtraction from wrapping: 5 ticks spent against 8 of
    // overhead give 0.
    const std::uint64_t measured = spent > p.overhead ? spent - p.overhead : 0;
    p.totalTime = static_cast<double>(measured) * 1000.0 / ticksPerSecond;
    for (auto& entry : p.sections) {
        ProfileSection& section = entry.second;
        section.totalMs = static_cast<double>(section.totalTicks) * 1000.0 / ticksPerSecond;
        section.longestMs = static_cast<double>(section.longestTicks) * 1000.0 / ticksPerSecond;
    }
}

bool IsProfiling()
{
    return TheProfiler().running;
}

std::string GetProfileReport()
{
    const Profiler& p = TheProfiler();
    std::string report = FormatToString("Total Time: %.2f\n", p.totalTime);
    for (const auto& entry : p.sections) {
        const ProfileSection& section = entry.second;
        // Start and stop in one tick give a total of 0: every share is 0 then.
        const double share = p.totalTime > 0.0 ? section.totalMs / p.totalTime * 100.0 : 0.0;
        // A section with 40 ms over 4 calls in a total of 200 ms shows a share of 20.00 and an
        // average of 10.00. Nested sections also count in the enclosing one, so shares can add up
        // to more than 100.
        const double average = section.calls > 0 ? section.totalMs / section.calls : 0.0;
        report += FormatToString("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n",
                                 entry.first.c_str(), section.calls, share, section.totalMs,
                                 average, section.longestMs);
    }
    return report;
}

std::int64_t GetTicksPerSecond()
{
    Profiler& p = TheProfiler();
    if (p.ticksPerSecond <= 0)
        p.ticksPerSecond = kClockTicksPerSecond;
    return p.ticksPerSecond;
}

void SetProfileTickSource(ProfileTickSource ticks, std::int64_t ticksPerSecond)
{
    Profiler& p = TheProfiler();
    p.source = ticks;
    // A rate below 1 becomes 1, because ProfileStop divides by it.
    p.ticksPerSecond = ticks != nullptr ? (ticksPerSecond > 0 ? ticksPerSecond : 1)
                                        : kClockTicksPerSecond;
}

void PerfTimer::Start()
{
    mRunning = true;
    mStart = static_cast<std::int64_t>(platform::MonotonicNanoseconds());
}

void PerfTimer::Stop()
{
    if (!mRunning)
        return;
    // Called for its side effect: it stores the final reading in mElapsed, which it does only
    // while mRunning is still true.
    GetElapsedMs();
    mRunning = false;
}

double PerfTimer::GetElapsedMs()
{
    if (mRunning) {
        const auto now = static_cast<std::int64_t>(platform::MonotonicNanoseconds());
        mElapsed = static_cast<double>(now - mStart) * 1000.0 / kClockTicksPerSecond;
    }
    return mElapsed;
}

} // namespace Brio
