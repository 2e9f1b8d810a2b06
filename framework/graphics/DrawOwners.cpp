/*
 * Appends draw entries and passes each change of the current one to the sink.
 */
#include "framework/graphics/DrawOwners.h"

namespace Brio {

void DrawOwners::Forget()
{
    mEntries.clear();
    Resume(0);
}

std::uint32_t DrawOwners::Open(const void* drawable, Kind kind)
{
    const std::uint32_t previous = mCurrent;
    mEntries.push_back(Entry{drawable, kind, previous});
    // After the push, the size is the new entry's own number.
    Resume(static_cast<std::uint32_t>(mEntries.size()));
    return previous;
}

void DrawOwners::Resume(std::uint32_t entry)
{
    mCurrent = entry;
    if (mSink)
        mSink(entry);
}

} // namespace Brio
