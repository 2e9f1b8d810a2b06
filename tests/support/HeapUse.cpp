#include "support/HeapUse.h"

#include <cstddef>
#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRIO_HEAP_FROM_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BRIO_HEAP_FROM_SANITIZER 1
#endif

#ifdef BRIO_HEAP_FROM_SANITIZER
// The sanitizer runtime's count (not every compiler ships the header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace BrioTest {

std::size_t LiveHeapBytes()
{
#ifdef BRIO_HEAP_FROM_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

} // namespace BrioTest
