/*
 * Swaps itself in as the global pak interface on construction and puts the previous one back on
 * destruction. FOpen hands out a Handle disguised as a PakFile pointer, and the other file calls
 * ask Mine whether a pointer is one of those. If so, they work on the bytes in mFiles and the
 * handle's position; if not, they forward the call to mPrevious.
 */
#pragma once

// Files held in memory, served through the pak file API while the object lives: a reader that
// opens files by name reads these bytes. Other names go to the interface installed before, or
// to the real file system. Main thread only, with no other thread reading files meanwhile.

#include "framework/files/PakInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace BrioTest {

class MemoryFiles final : public Brio::PakInterfaceBase {
public:
    MemoryFiles()
    {
        if (!Brio::gPakInterface)
            mFallback = std::make_unique<Brio::PakInterface>(); // installs itself
        // Read only after the fallback has had its chance to install itself, so that there is an
        // interface to forward to.
        mPrevious = Brio::gPakInterface;
        Brio::gPakInterface = this;
    }
    // Objects that overlap must be destroyed in reverse order of creation, since each puts back
    // the pointer it found. Handles still open are freed here, so their PakFile pointers end with
    // the object.
    ~MemoryFiles() override
    {
        Brio::gPakInterface = mPrevious;
        for (const Handle* handle : mOpen)
            delete handle;
        mFallback.reset();
    }
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;

    // Adds or replaces a file; names compare as the pak directory compares them.
    void Add(const std::string& name, std::string bytes)
    {
        // A handle opened earlier points at this same string: after a replacement it sees the new
        // bytes but keeps its old position.
        mFiles[Brio::NormalizePakPath(name)] = std::move(bytes);
    }

    // How many times the file was opened.
    int Opens(const std::string& name) const
    {
        // Counts opens served from memory; a name passed on to the previous interface stays at 0.
        const auto found = mOpens.find(Brio::NormalizePakPath(name));
        return found == mOpens.end() ? 0 : found->second;
    }

    Brio::PakFile* FOpen(const char* name, const char* mode) override
    {
        // A null name is forwarded as well. For a file held here the mode is ignored and reading
        // starts at byte 0.
        const auto found = name ? mFiles.find(Brio::NormalizePakPath(name)) : mFiles.end();
        if (found == mFiles.end())
            return mPrevious->FOpen(name, mode);
        ++mOpens[found->first];
        auto* handle = new Handle{&found->second, 0};
        mOpen.insert(handle);
        return reinterpret_cast<Brio::PakFile*>(handle);
    }
    int FClose(Brio::PakFile* file) override
    {
        if (Handle* h = Mine(file)) {
            mOpen.erase(h);
            delete h;
            return 0;
        }
        return mPrevious->FClose(file);
    }
    int FSeek(Brio::PakFile* file, long offset, int origin) override
    {
        Handle* h = Mine(file);
        if (!h)
            return mPrevious->FSeek(file, offset, origin);
        const long size = static_cast<long>(h->bytes->size());
        const long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? h->position : size;
        // Clamping keeps the position within 0 to size, which FRead relies on for its subtraction.
        // In a file of 100 bytes, seeking to 150 lands on 100 and still returns 0 for success.
        h->position = std::clamp(base + offset, 0L, size);
        return 0;
    }
    long FTell(Brio::PakFile* file) override
    {
        Handle* h = Mine(file);
        return h ? h->position : mPrevious->FTell(file);
    }
    std::size_t FRead(void* buffer, std::size_t elementSize, std::size_t count,
                      Brio::PakFile* file) override
    {
        Handle* h = Mine(file);
        if (!h)
            return mPrevious->FRead(buffer, elementSize, count, file);
        if (elementSize == 0)
            return 0;
        const std::size_t left = h->bytes->size() - static_cast<std::size_t>(h->position);
        // Whole elements only: with 10 bytes left, an element size of 4 and a count of 5, n is 2,
        // and the last 2 bytes stay unread.
        const std::size_t n = std::min(count, left / elementSize);
        std::memcpy(buffer, h->bytes->data() + h->position, n * elementSize);
        h->position += static_cast<long>(n * elementSize);
        return n;
    }
    int FGetC(Brio::PakFile* file) override
    {
        Handle* h = Mine(file);
        if (!h)
            return mPrevious->FGetC(file);
        if (h->position >= static_cast<long>(h->bytes->size()))
            return EOF;
        // The cast keeps a 0xFF byte at 255, distinct from the negative EOF.
        return static_cast<unsigned char>((*h->bytes)[static_cast<std::size_t>(h->position++)]);
    }
    int UnGetC(int c, Brio::PakFile* file) override
    {
        Handle* h = Mine(file);
        if (!h)
            return mPrevious->UnGetC(c, file);
        // Only the position moves; c is not stored, so the next read gives the file's own byte
        // again.
        if (h->position > 0)
            --h->position;
        return c;
    }
    wchar_t* FGetWS(wchar_t* buffer, int length, Brio::PakFile* file) override
    {
        // Line reads are not served from memory: for a handle of this object both return null and
        // leave buffer and position alone.
        return Mine(file) ? nullptr : mPrevious->FGetWS(buffer, length, file);
    }
    char* FGetS(char* buffer, int length, Brio::PakFile* file) override
    {
        return Mine(file) ? nullptr : mPrevious->FGetS(buffer, length, file);
    }
    int FEof(Brio::PakFile* file) override
    {
        Handle* h = Mine(file);
        if (!h)
            return mPrevious->FEof(file);
        // True as soon as the position reaches the end, without a failed read first as in C. An
        // empty file is at its end right after opening.
        return h->position >= static_cast<long>(h->bytes->size()) ? 1 : 0;
    }
    Brio::PakSearch* FindFirstFile(const char* pattern, Brio::PakFindData* data) override
    {
        // Searches go straight to the previous interface, so files added here do not turn up in
        // them.
        return mPrevious->FindFirstFile(pattern, data);
    }
    bool FindNextFile(Brio::PakSearch* search, Brio::PakFindData* data) override
    {
        return mPrevious->FindNextFile(search, data);
    }
    int FindClose(Brio::PakSearch* search) override { return mPrevious->FindClose(search); }

private:
    struct Handle {
        const std::string* bytes;
        long position;
    };

    // Looks the pointer up by value and does not dereference it, so null and pointers from another
    // interface are fine to pass.
    Handle* Mine(Brio::PakFile* file) const
    {
        const auto* handle = reinterpret_cast<const Handle*>(file);
        return mOpen.count(handle) ? const_cast<Handle*>(handle) : nullptr;
    }

    // Handles keep pointers to these strings; a std::map leaves its elements in place when more
    // files are added.
    std::map<std::string, std::string> mFiles;
    std::map<std::string, int> mOpens;
    std::set<const Handle*> mOpen;
    std::unique_ptr<Brio::PakInterface> mFallback;
    Brio::PakInterfaceBase* mPrevious = nullptr;
};

} // namespace BrioTest
