/*
 * Gives memory buffers, real files and archive entries the same read and seek behaviour, so a
 * reader need not know where its bytes lie. Reads are cut to the bytes left and seeks past the end
 * are refused, which keeps the position of a memory or archive stream within its size.
 * ReadWholeStream builds on that contract to copy a stream from its start. Archive bytes pass
 * through PakDescramble on both ways in, block reads and the single-byte cache.
 */
#include "framework/files/ReadStream.h"

#include "platform/Files.h"

#include <algorithm>
#include <cstring>

namespace Brio {

// --- MemoryStream -------------------------------------------------------------------------

MemoryStream::MemoryStream(std::vector<std::uint8_t> bytes)
    : mOwned(std::move(bytes)), mData(mOwned.data()), mSize(mOwned.size())
{
}

MemoryStream::MemoryStream(const std::string& bytes)
    : mOwned(bytes.begin(), bytes.end()), mData(mOwned.data()), mSize(mOwned.size())
{
}

// A null pointer gives an empty view, whatever the size says.
MemoryStream::MemoryStream(const void* data, std::size_t size)
    : mData(static_cast<const std::uint8_t*>(data)), mSize(data ? size : 0)
{
}

std::size_t MemoryStream::Read(void* buffer, std::size_t size)
{
    const std::uint64_t left = mPosition < mSize ? mSize - mPosition : 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
    // An empty stream may have a null mData, which memcpy must not be given even for zero bytes.
    if (n > 0) {
        std::memcpy(buffer, mData + mPosition, n);
        mPosition += n;
    }
    return n;
}

bool MemoryStream::Seek(std::uint64_t position)
{
    if (position > mSize)
        return false;
    mPosition = position;
    return true;
}

// --- FileStream ---------------------------------------------------------------------------

std::unique_ptr<FileStream> FileStream::Open(const std::string& path, const char* mode)
{
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (!file)
        return nullptr;
    // A folder (or a device, or a pipe) opens on this system but is no file to read.
    if (!platform::IsRegularFile(file)) {
        std::fclose(file);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot be used here.
    return std::unique_ptr<FileStream>(new FileStream(file));
}

FileStream::~FileStream()
{
    std::fclose(mFile);
}

std::size_t FileStream::Read(void* buffer, std::size_t size)
{
    return std::fread(buffer, 1, size, mFile);
}

bool FileStream::Seek(std::uint64_t position)
{
    // fseek would accept a position past the end, so it is checked first. Size() comes from a
    // long, so a position that passes also fits the cast below.
    if (position > Size())
        return false;
    return std::fseek(mFile, static_cast<long>(position), SEEK_SET) == 0;
}

std::uint64_t FileStream::Tell() const
{
    const long at = std::ftell(mFile);
    return at > 0 ? static_cast<std::uint64_t>(at) : 0;
}

std::uint64_t FileStream::Size() const
{
    const long at = std::ftell(mFile);
    // The size is found by going to the end and back, so the shared file position moves for a
    // moment.
    if (at < 0 || std::fseek(mFile, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(mFile);
    std::fseek(mFile, at, SEEK_SET);
    return end > 0 ? static_cast<std::uint64_t>(end) : 0;
}

// --- ArchiveStream ------------------------------------------------------------------------

void PakDescramble(unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] ^= kPakXorKey;
}

ArchiveStream::ArchiveStream(const platform::RandomAccessFile& archive, std::uint64_t offset,
                             std::uint64_t size)
    : mArchive(archive), mOffset(offset), mSize(size)
{
}

std::size_t ArchiveStream::Read(void* buffer, std::size_t size)
{
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, mSize - mPosition));
    // Chunks small enough to be descrambled while they are still in the processor's cache.
    constexpr std::size_t kChunk = 64 * 1024;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        const std::size_t want = std::min(kChunk, n - done);
        // mPosition stays put until the loop ends. With an entry at 1000 and position 50, a read
        // of 100000 bytes takes 65536 from 1050 and 34464 from 66586.
        const std::size_t got = mArchive.ReadAt(out + done, want, mOffset + mPosition + done);
        PakDescramble(out + done, got);
        done += got;
        if (got < want)
            break;
    }
    mPosition += done;
    return done;
}

bool ArchiveStream::Seek(std::uint64_t position)
{
    if (position > mSize)
        return false;
    mPosition = position;
    return true;
}

int ArchiveStream::ReadByte()
{
    if (mPosition >= mSize)
        return -1;
    // The cache is keyed by position in the entry, so Read and Seek need not reset it; its length
    // of 0 at the start forces the first fill.
    if (mPosition < mCacheStart || mPosition >= mCacheStart + mCacheLength) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof mCache, mSize - mPosition));
        mCacheLength = mArchive.ReadAt(mCache, want, mOffset + mPosition);
        PakDescramble(mCache, mCacheLength);
        mCacheStart = mPosition;
        if (mCacheLength == 0)
            return -1;
    }
    return mCache[mPosition++ - mCacheStart];
}

// --- whole streams ------------------------------------------------------------------------

bool ReadWholeStream(ReadStream& stream, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    if (!stream.Seek(0))
        return false;
    const std::uint64_t size = stream.Size();
    if (size > bytes.max_size())
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    const std::size_t got = stream.Read(bytes.data(), bytes.size());
    bytes.resize(got);
    // A short read leaves the bytes that arrived in the vector and returns false; an empty stream
    // succeeds.
    return got == size;
}

} // namespace Brio
