#pragma once

// Who draws what: a scripted run asks which drawable shows at a point of a frame. While a
// record is installed, each clip, widget and scene object that draws opens an entry (what it
// is and the entry it draws within) and the record's sink hears which entry draws from then
// on, so that the render device can mark the pixels of each. Without a record a scope costs
// the test of one pointer. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

namespace Brio {

class DrawOwners {
public:
    enum class Kind : std::uint8_t { Clip, Widget, Object };
    struct Entry {
        const void* drawable;
        Kind kind;
        std::uint32_t parent;  // the entry it draws within; 0: none
    };
    // Hears the entry that draws from now on (0: none, what follows the pointer).
    using Sink = std::function<void(std::uint32_t entry)>;

    explicit DrawOwners(Sink sink) : mSink(std::move(sink)) {}

    // The installed record (null: none); installing replaces the previous one.
    static DrawOwners* Active() { return sActive; }
    static void Install(DrawOwners* owners) { sActive = owners; }

    // Entries are numbered from 1, in the order they were opened; Forget starts over.
    const Entry& Get(std::uint32_t entry) const { return mEntries[entry - 1]; }
    std::uint32_t Count() const { return static_cast<std::uint32_t>(mEntries.size()); }
    void Forget();

    // A new entry within the current one, which it becomes; returns the one it replaces.
    std::uint32_t Open(const void* drawable, Kind kind);
    // Draws from now on belong to the entry (a queued draw drawn later, a scope's end).
    void Resume(std::uint32_t entry);
    std::uint32_t Current() const { return mCurrent; }

private:
    static inline DrawOwners* sActive = nullptr;
    Sink mSink;
    std::vector<Entry> mEntries;
    std::uint32_t mCurrent = 0;
};

// The draws of its lifetime belong to the drawable (null: to nobody, for what follows the
// pointer and hides nothing from it).
class DrawOwnerScope {
public:
    DrawOwnerScope(const void* drawable, DrawOwners::Kind kind)
    {
        if (DrawOwners* owners = DrawOwners::Active()) {
            mOwners = owners;
            mPrevious = owners->Current();
            if (drawable)
                owners->Open(drawable, kind);
            else
                owners->Resume(0);
        }
    }
    ~DrawOwnerScope()
    {
        if (mOwners && DrawOwners::Active() == mOwners)
            mOwners->Resume(mPrevious);
    }
    DrawOwnerScope(const DrawOwnerScope&) = delete;
    DrawOwnerScope& operator=(const DrawOwnerScope&) = delete;

private:
    DrawOwners* mOwners = nullptr;
    std::uint32_t mPrevious = 0;
};

} // namespace Brio
