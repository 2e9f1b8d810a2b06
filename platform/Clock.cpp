/*
 * Elapsed time is the steady clock's distance from an origin taken on first use, so changing the
 * system time does not affect it; only LocalTimeText reads the wall clock.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point Origin()
{
    // Initialised once even when several threads arrive together, so all units count from the same
    // point.
    static const Clock::time_point origin = Clock::now();
    return origin;
}

} // namespace

std::uint64_t MonotonicMilliseconds()
{
    const auto elapsed = Clock::now() - Origin();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::uint64_t MonotonicMicroseconds()
{
    const auto elapsed = Clock::now() - Origin();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

std::uint64_t MonotonicNanoseconds()
{
    const auto elapsed = Clock::now() - Origin();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

std::string LocalTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    char text[64];
    // These variants write into the caller's storage instead of a shared static buffer. On failure
    // the text still ends with a newline.
    if (::localtime_r(&now, &local) == nullptr || ::asctime_r(&local, text) == nullptr)
        return "\n";
    return text;
}

void SleepMilliseconds(std::uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace platform
