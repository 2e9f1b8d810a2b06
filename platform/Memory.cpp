#include "platform/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void KeepFreedMemory()
{
#if defined(__GLIBC__)
    // A heap of a thread's own is unmapped whole once everything in it is freed, whatever the
    // trim threshold: one heap for all keeps the memory.
    mallopt(M_ARENA_MAX, 1);
    // Larger blocks are mapped on their own and unmapped when freed; 32 MB is the largest
    // threshold the library accepts. A threshold set here also stops the library from
    // moving both thresholds by itself.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
}

} // namespace platform
