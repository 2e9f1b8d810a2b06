#pragma once
// The bytes the program's heap holds now.

#include <cstddef>

namespace BrioTest {

// The bytes the program's heap holds in live allocations now: the sanitizer allocator's count
// in a sanitizer build, the C library's otherwise. Freed memory the allocator keeps for reuse
// (and a sanitizer's quarantine) does not count.
std::size_t LiveHeapBytes();

} // namespace BrioTest
