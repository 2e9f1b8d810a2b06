#pragma once

#include <cstdint>

// Time for the whole program: one monotonic clock that never goes back and never wraps.
namespace platform {

// Milliseconds since an arbitrary fixed point (the first call in the process).
std::uint64_t MonotonicMilliseconds();

// Microseconds since the same point.
std::uint64_t MonotonicMicroseconds();

// Suspends the calling thread for at least the given number of milliseconds.
void SleepMilliseconds(std::uint32_t ms);

} // namespace platform
