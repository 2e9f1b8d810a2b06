/*
 * Turns the time of each presentation into a wait that keeps frames a minimum gap apart.
 */
#include "platform/FramePacer.h"

namespace platform {

std::int64_t FramePacer::AfterPresent(std::int64_t now, std::int64_t interval)
{
    const std::int64_t gap = interval - interval / 32;
    if (gap <= 0 || mLast < 0 || now - mLast >= gap) {
        mLast = now;
        return 0;
    }
    // Stores when the wait will end: with mLast 0, gap 15500 and now 5000, it becomes 15500 and
    // 10500 is returned.
    mLast += gap;
    return mLast - now;
}

} // namespace platform
