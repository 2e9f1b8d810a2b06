#pragma once

// The bytes of a data file, wherever they lie: an archive entry, a real file or a buffer in
// memory. The readers (XML, UTF text, images, sounds) read from a stream, so bytes held in
// memory read exactly as a file does; the pak layer's C-style file functions are a facade
// over the same streams.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class RandomAccessFile;
}

namespace Brio {

class ReadStream {
public:
    virtual ~ReadStream() = default;

    // Reads up to size bytes at the position and moves past them; fewer only at the end (or
    // on an error of the medium).
    virtual std::size_t Read(void* buffer, std::size_t size) = 0;
    // Moves to an absolute position within 0..Size(); false, with the position unchanged,
    // outside it.
    virtual bool Seek(std::uint64_t position) = 0;
    virtual std::uint64_t Tell() const = 0;
    virtual std::uint64_t Size() const = 0;
};

// Bytes in memory: owned by the stream, or a view of the caller's bytes, which must outlive
// it.
class MemoryStream : public ReadStream {
public:
    explicit MemoryStream(std::vector<std::uint8_t> bytes);
    explicit MemoryStream(const std::string& bytes);
    MemoryStream(const void* data, std::size_t size);

    std::size_t Read(void* buffer, std::size_t size) override;
    bool Seek(std::uint64_t position) override;
    std::uint64_t Tell() const override { return mPosition; }
    std::uint64_t Size() const override { return mSize; }

private:
    std::vector<std::uint8_t> mOwned;
    const std::uint8_t* mData;
    std::size_t mSize;
    std::uint64_t mPosition = 0;
};

// A file of the real file system, through the C library: the pak layer reaches its handle
// for the operations only a real file has (writing, pushing a character back, wide lines).
class FileStream : public ReadStream {
public:
    // Null when the file cannot be opened in that mode or is not a regular file.
    static std::unique_ptr<FileStream> Open(const std::string& path, const char* mode = "rb");
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t size) override;
    bool Seek(std::uint64_t position) override;
    std::uint64_t Tell() const override;
    std::uint64_t Size() const override;

    std::FILE* Handle() const { return mFile; }

private:
    explicit FileStream(std::FILE* file) : mFile(file) {}

    std::FILE* mFile;
};

// Every byte of an archive file is stored XOR-ed with this key.
constexpr unsigned char kPakXorKey = 0xA6;

// One entry of a mounted archive: the bytes [offset, offset + size) of the archive file,
// descrambled as they are read. The archive must outlive the stream; streams of one archive
// may be read from several threads at once.
class ArchiveStream : public ReadStream {
public:
    ArchiveStream(const platform::RandomAccessFile& archive, std::uint64_t offset,
                  std::uint64_t size);

    std::size_t Read(void* buffer, std::size_t size) override;
    bool Seek(std::uint64_t position) override;
    std::uint64_t Tell() const override { return mPosition; }
    std::uint64_t Size() const override { return mSize; }

    // The next byte, or -1 at the end; single bytes come from a small descrambled cache.
    int ReadByte();

private:
    const platform::RandomAccessFile& mArchive;
    std::uint64_t mOffset;
    std::uint64_t mSize;
    std::uint64_t mPosition = 0;
    // Descrambled bytes [mCacheStart, mCacheStart + mCacheLength) of the entry.
    std::uint64_t mCacheStart = 0;
    std::size_t mCacheLength = 0;
    unsigned char mCache[512];
};

// XORs bytes with the archive key (scrambling and descrambling are the same).
void PakDescramble(unsigned char* bytes, std::size_t count);

// The whole stream from its start; false when it could not be read to its end.
bool ReadWholeStream(ReadStream& stream, std::vector<std::uint8_t>& bytes);

} // namespace Brio
