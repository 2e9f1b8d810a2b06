#pragma once
// The program's monotonic clock.

#include <cstdint>
#include <string>

// Time for the whole program: one monotonic clock that never goes back and never wraps.
namespace platform {

// Milliseconds since an arbitrary fixed point (the first call in the process).
std::uint64_t MonotonicMilliseconds();

// Microseconds since the same point.
std::uint64_t MonotonicMicroseconds();

// Nanoseconds since the same point.
std::uint64_t MonotonicNanoseconds();

// The local time now in the C library's asctime form: "Sun Sep 16 01:03:52 1973\n".
std::string LocalTimeText();

// Suspends the calling thread for at least the given number of milliseconds.
void SleepMilliseconds(std::uint32_t ms);

} // namespace platform
