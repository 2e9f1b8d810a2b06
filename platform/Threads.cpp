/*
 * Adjusts thread niceness through Linux system calls.
 */
#include "platform/Threads.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

void SetCurrentThreadNice(int nice)
{
    // Given a kernel thread id, Linux's PRIO_PROCESS affects that thread alone.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, tid, nice);
}

} // namespace platform
