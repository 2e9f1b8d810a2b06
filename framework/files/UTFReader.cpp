/*
 * Turns the bytes of a stream into characters or raw bytes, with searches built on top of them.
 * Open picks the encoding from a mark without consuming it; the first ReadChar or ReadByte then
 * swallows the mark while mBomPending is set. Until LoadToMemory runs, reads go to the stream in
 * mFile; afterwards they go to the copy in mData and mFile is null. Character and byte calls share
 * one position, so they can be mixed. Copy buffers are recycled per thread, and a stop check
 * shared by all threads can cut a long load short.
 */
#include "framework/files/UTFReader.h"

#include "framework/files/LargeRead.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace Brio {

namespace {

// The buffer of this thread's last memory copy, kept for the next one: files are read in runs
// (a screen's scenes and tables), and a new buffer the size of each file costs more than the
// copy. Buffers above the limit are not kept.
struct SpareBuffer {
    std::unique_ptr<unsigned char[]> data;
    std::size_t capacity = 0;
};
thread_local SpareBuffer tSpare;
constexpr std::size_t kMaxSpareBytes = std::size_t{4} << 20;

} // namespace

UTFReader::UTFReader(PakFile* file, int encoding)
{
    Open(file, encoding);
}

UTFReader::UTFReader(ReadStream& stream, int encoding)
{
    Open(stream, encoding);
}

UTFReader::~UTFReader()
{
    Close();
}

void UTFReader::Open(PakFile* file, int encoding)
{
    if (file) {
        auto stream = std::make_unique<PakFileStream>(file, false);
        Open(*stream, encoding);
        // Stored only now because the Open above calls Close, which resets mPakFile. Moving the
        // pointer leaves the object in place, so mFile stays valid.
        mPakFile = std::move(stream);
        return;
    }
    Close();
    mEncoding = encoding;
    mBomPending = true;
    mPosition = 0;
}

void UTFReader::Open(ReadStream& stream, int encoding)
{
    Close();
    mFile = &stream;
    mEncoding = encoding;
    mBomPending = stream.Tell() == 0;
    DetectBOM();
    mPosition = 0;
}

namespace {

// The encoding a byte-order mark at the start of three bytes names; false without one.
bool EncodingOfMark(const unsigned char* mark, int& encoding)
{
    if (mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF)
        encoding = UTF_ENCODING_UTF8_BOM;
    else if (mark[0] == 0xFF && mark[1] == 0xFE)
        encoding = UTF_ENCODING_UTF16_LE;
    else if (mark[0] == 0xFE && mark[1] == 0xFF)
        encoding = UTF_ENCODING_UTF16_BE;
    else
        return false;
    return true;
}

} // namespace

void UTFReader::OpenMemory(const void* bytes, int size, int encoding)
{
    // This stream ends with the function, which works only because LoadToMemory copies the bytes
    // and clears mFile. A negative size reads as empty.
    MemoryStream stream(bytes, size > 0 ? static_cast<std::size_t>(size) : 0);
    Open(stream, encoding);
    LoadToMemory();
}

bool UTFReader::DetectBOM()
{
    if (!mFile)
        return false;
    const std::uint64_t remembered = mFile->Tell();
    mFile->Seek(0);
    unsigned char mark[3];
    const std::size_t got = mFile->Read(mark, 3);
    // The position is put back so that the mark stays in the stream for the first read to skip.
    mFile->Seek(remembered);
    // Three bytes are required even for the two-byte marks, so a shorter input keeps the encoding
    // the caller gave.
    return got == 3 && EncodingOfMark(mark, mEncoding);
}

namespace {

std::mutex gLargeReadLock;
std::function<bool()> gLargeReadStop;
const void* gLargeReadOwner = nullptr;

// Read at once below this; beyond it, in pieces of this size with the stop check between.
constexpr std::size_t kReadPiece = 4 << 20;

} // namespace

bool LargeReadStopRequested()
{
    // The check runs from a copy outside the lock, so it may itself set or clear the check without
    // locking the mutex twice.
    std::function<bool()> check;
    {
        const std::lock_guard<std::mutex> lock(gLargeReadLock);
        check = gLargeReadStop;
    }
    return check && check();
}

void SetLargeReadStopCheck(std::function<bool()> check, const void* owner)
{
    const std::lock_guard<std::mutex> lock(gLargeReadLock);
    gLargeReadStop = std::move(check);
    gLargeReadOwner = owner;
}

void ClearLargeReadStopCheck(const void* owner)
{
    const std::lock_guard<std::mutex> lock(gLargeReadLock);
    // If A installs a check and B then replaces it, A's late clear must leave B's in place.
    if (gLargeReadOwner != owner)
        return;
    gLargeReadStop = nullptr;
    gLargeReadOwner = nullptr;
}

void UTFReader::LoadToMemory()
{
    // mFile is null once a copy exists, so a second call changes nothing; ReadAll can call this
    // every time.
    if (!mFile)
        return;
    if (!mData) {
        const std::uint64_t length = mFile->Size();
        const int size = length < 0x7FFFFFFF ? static_cast<int>(length) : 0;
        // One byte more than the file, for the zero written behind the data.
        const std::size_t needed = static_cast<std::size_t>(size) + 1;
        if (tSpare.capacity >= needed) {
            mData = std::move(tSpare.data);
            mCapacity = tSpare.capacity;
            tSpare.capacity = 0;
        } else {
            mData.reset(new unsigned char[needed]);
            mCapacity = needed;
        }
        mFile->Seek(0);
        // Only the bytes that arrived count.
        std::size_t read = 0;
        // A 10 MiB file arrives as 4, 4 and 2 MiB, with the stop check asked after the first two.
        // A stop keeps the bytes read so far as a readable copy, so callers must ask WasStopped to
        // know that it was cut short.
        for (;;) {
            const std::size_t wanted = std::min(kReadPiece, static_cast<std::size_t>(size) - read);
            const std::size_t got = mFile->Read(mData.get() + read, wanted);
            read += got;
            if (got < wanted || read == static_cast<std::size_t>(size))
                break;
            if (LargeReadStopRequested()) {
                mStopped = true;
                break;
            }
        }
        mSize = static_cast<int>(read);
        mData[static_cast<std::size_t>(mSize)] = 0;
    }
    mFile->Seek(0);
    mPosition = 0;
    mFile = nullptr;
}

void UTFReader::ReleaseData()
{
    // The larger buffer wins: with 1 MiB held, a released one of 3 MiB replaces it, while one of 5
    // MiB is freed for being over the limit.
    if (mData && mCapacity <= kMaxSpareBytes && mCapacity > tSpare.capacity) {
        tSpare.data = std::move(mData);
        tSpare.capacity = mCapacity;
    }
    mData.reset();
    mCapacity = 0;
}

void UTFReader::Close()
{
    ReleaseData();
    mSize = 0;
    mStopped = false;
    mFile = nullptr;
    mPakFile.reset();
    mSwap = false;
}

int UTFReader::RawRead(unsigned char* destination, int count)
{
    if (count <= 0)
        return 0;
    if (mData) {
        const int n = std::min(count, mSize - mPosition);
        if (n <= 0)
            return 0;
        std::memcpy(destination, mData.get() + mPosition, static_cast<std::size_t>(n));
        mPosition += n;
        return n;
    }
    if (!mFile)
        return 0;
    return static_cast<int>(mFile->Read(destination, static_cast<std::size_t>(count)));
}

int UTFReader::Read(void* destination, int elementSize, int count)
{
    // Returns bytes from the copy but whole elements from the stream: with 10 bytes left, three
    // elements of 4 give 10 here and 2 below.
    if (mData) {
        if (elementSize <= 0 || count <= 0)
            return 0;
        const long long bytes = static_cast<long long>(elementSize) * count;
        return RawRead(static_cast<unsigned char*>(destination),
                       static_cast<int>(std::min<long long>(bytes, 0x7FFFFFFF)));
    }
    if (!mFile || elementSize <= 0 || count <= 0)
        return 0;
    const long long bytes = static_cast<long long>(elementSize) * count;
    const std::size_t got = mFile->Read(
        destination, static_cast<std::size_t>(std::min<long long>(bytes, 0x7FFFFFFF)));
    return static_cast<int>(got / static_cast<std::size_t>(elementSize));
}

int UTFReader::Seek(int offset, int origin)
{
    // Before the load, a target outside the stream is refused with -1. In the copy it is clamped
    // instead: offset 10 from the end of 100 bytes lands on 100 and returns 0.
    if (!mData) {
        if (!mFile)
            return -1;
        long long at = static_cast<long long>(mFile->Tell());
        switch (origin) {
        case 0: at = offset; break;
        case 1: at += offset; break;
        case 2: at = static_cast<long long>(mFile->Size()) + offset; break;
        default: return -1;
        }
        return at >= 0 && mFile->Seek(static_cast<std::uint64_t>(at)) ? 0 : -1;
    }
    long long target = mPosition;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = static_cast<long long>(mPosition) + offset; break;
    case 2: target = static_cast<long long>(mSize) + offset; break;
    default: break;
    }
    mPosition = (target <= 0 || mSize <= 0) ? 0
                                            : static_cast<int>(std::min<long long>(target, mSize));
    return 0;
}

int UTFReader::SetByte(int index, unsigned char value)
{
    // Changes the copy only; without one, or out of range, nothing is written and the index is
    // returned all the same.
    if (mData && index >= 0 && index < mSize)
        mData[static_cast<std::size_t>(index)] = value;
    return index;
}

bool UTFReader::ReadUtf8(wchar_t& c, bool& error)
{
    for (;;) {
        unsigned char bytes[5];
        const unsigned char* at = bytes;
        int available;
        if (mData) {
            at = mData.get() + mPosition;
            available = mSize - mPosition;
        } else {
            // Straight from the file: take what a sequence can need, give back the rest.
            available = RawRead(bytes, 1);
            if (available == 1 && bytes[0] >= 0x80)
                available += RawRead(bytes + 1, 4);
        }
        if (available <= 0) {
            error = false;
            return false;
        }
        int used = 0;
        const bool ok = DecodeUtf8(at, available, c, used);
        // Before a load up to five bytes were taken. For C3 A9 and three more, two are used and
        // the stream steps back three.
        if (mData)
            mPosition += used;
        else if (available > used)
            mFile->Seek(mFile->Tell() - static_cast<std::uint64_t>(available - used));
        if (!ok) {
            error = true;
            return false;
        }
        error = false;
        // Only a leading U+FEFF is a mark; later ones are returned as characters.
        if (c == 0xFEFF && mBomPending) {
            mBomPending = false;
            continue;
        }
        mBomPending = false;
        return true;
    }
}

bool UTFReader::ReadUtf16(wchar_t& c)
{
    for (;;) {
        unsigned char two[2];
        if (RawRead(two, 2) < 2)
            return false;
        // Low byte first. The mark FF FE thus gives 0xFEFF and needs no swap, while FE FF gives
        // 0xFFFE and sets mSwap; after that, bytes 00 41 give 0x4100, swapped to 0x0041. Surrogate
        // halves come out one at a time.
        const unsigned unit = static_cast<unsigned>(two[0]) | static_cast<unsigned>(two[1]) << 8;
        if (mBomPending) {
            mBomPending = false;
            if (unit == 0xFEFF || unit == 0xFFFE) {
                mSwap = unit == 0xFFFE;
                continue;
            }
        }
        c = static_cast<wchar_t>(mSwap ? ((unit & 0xFF) << 8 | unit >> 8) : unit);
        return true;
    }
}

bool UTFReader::ReadChar(wchar_t& c, bool& error)
{
    // Plain ASCII from the memory copy: the common case.
    if ((mEncoding == UTF_ENCODING_UTF8 || mEncoding == UTF_ENCODING_UTF8_BOM) && mData &&
        mPosition < mSize && mData[static_cast<std::size_t>(mPosition)] < 0x80) {
        c = mData[static_cast<std::size_t>(mPosition++)];
        // A mark starts with a byte above 0x7F, so an ASCII first character means there is none.
        mBomPending = false;
        error = false;
        return true;
    }
    switch (mEncoding) {
    case UTF_ENCODING_UTF8:
    case UTF_ENCODING_UTF8_BOM:
        return ReadUtf8(c, error);
    case UTF_ENCODING_8BIT: {
        error = false;
        if (mBomPending) {
            SkipBOM();
            mBomPending = false;
        }
        unsigned char byte;
        if (RawRead(&byte, 1) != 1)
            return false;
        c = byte; // 0-255, never sign-extended
        return true;
    }
    case UTF_ENCODING_UTF16_LE:
    case UTF_ENCODING_UTF16:
    case UTF_ENCODING_UTF16_BE:
        error = false;
        if (!ReadUtf16(c))
            return false;
        mBomPending = false;
        return true;
    default:
        // An unknown encoding code reads as an empty text, not as an error.
        error = false;
        return false;
    }
}

bool UTFReader::ReadByte(char& byte, bool& error)
{
    error = false;
    if (mBomPending) {
        SkipBOM();
        mBomPending = false;
    }
    unsigned char b;
    if (RawRead(&b, 1) != 1)
        return false;
    byte = static_cast<char>(b);
    return true;
}

int UTFReader::ReadAll(std::wstring& text, bool& error)
{
    LoadToMemory();
    text.clear();
    text.reserve(static_cast<std::size_t>(mSize));
    wchar_t c;
    error = false;
    while (ReadChar(c, error))
        text.push_back(c);
    return error ? -1 : static_cast<int>(text.size());
}

void UTFReader::SkipBOM()
{
    unsigned char mark[3];
    const int got = RawRead(mark, 3);
    if (got < 3) {
        Seek(-got, 1);
        return;
    }
    if (mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF)
        return;
    // Three bytes were taken but the UTF-16 marks have two, so one goes back; without a mark all
    // three do.
    if ((mark[0] == 0xFE && mark[1] == 0xFF) || (mark[0] == 0xFF && mark[1] == 0xFE))
        Seek(-1, 1);
    else
        Seek(-3, 1);
}

namespace {

// Reads units until the pattern has just been completed, leaving the reader right behind it. It is
// a Knuth-Morris-Pratt search: no unit is read twice, which suits a source that delivers them one
// at a time. An empty pattern matches without reading.
template <typename Unit, typename ReadUnit>
bool SkipPastPattern(const std::basic_string<Unit>& pattern, ReadUnit read)
{
    if (pattern.empty())
        return true;
    // Longest proper prefix of pattern[0..i] that is also its suffix, so that a broken
    // partial match ("--->" searched for "-->") restarts where it can still succeed.
    std::vector<std::size_t> fallback(pattern.size(), 0);
    // For "-->" the table becomes 0, 1, 0.
    for (std::size_t i = 1, k = 0; i < pattern.size(); ++i) {
        while (k > 0 && pattern[i] != pattern[k])
            k = fallback[k - 1];
        if (pattern[i] == pattern[k])
            ++k;
        fallback[i] = k;
    }
    std::size_t matched = 0;
    Unit u;
    while (read(u)) {
        // With "--->" the third dash fails against '>' at matched 2, falls back to 1, matches the
        // second dash and is at 2 again, so the '>' that follows completes the pattern.
        while (matched > 0 && u != pattern[matched])
            matched = fallback[matched - 1];
        if (u == pattern[matched] && ++matched == pattern.size())
            return true;
    }
    return false;
}

} // namespace

bool UTFReader::SkipPast(wchar_t c)
{
    wchar_t u;
    bool error;
    // A decoding error ends the search as the end of the text does; the caller sees false for
    // both.
    while (ReadChar(u, error)) {
        if (u == c)
            return true;
    }
    return false;
}

bool UTFReader::SkipPastByte(char c)
{
    // While a mark is pending the byte loop must run, since ReadByte skips the mark first.
    if (mData && !mBomPending) {
        const std::size_t left = static_cast<std::size_t>(mSize - mPosition);
        const void* hit = std::memchr(mData.get() + mPosition, c, left);
        if (!hit) {
            mPosition = mSize;
            return false;
        }
        mPosition = static_cast<int>(static_cast<const unsigned char*>(hit) - mData.get()) + 1;
        return true;
    }
    char u;
    bool error;
    while (ReadByte(u, error)) {
        if (u == c)
            return true;
    }
    return false;
}

bool UTFReader::SkipUntilAny(const std::wstring& set, wchar_t& c)
{
    bool error;
    while (ReadChar(c, error)) {
        if (set.find(c) != std::wstring::npos)
            return true;
    }
    return false;
}

bool UTFReader::SkipUntilAnyByte(const std::string& set, char& c)
{
    bool error;
    while (ReadByte(c, error)) {
        if (set.find(c) != std::string::npos)
            return true;
    }
    return false;
}

// The first character outside the set is consumed and handed over in c. Nothing reports the end of
// the text, unlike in SkipWhileAnyByte.
void UTFReader::SkipWhileAny(const std::wstring& set, wchar_t& c)
{
    bool error;
    while (ReadChar(c, error)) {
        if (set.find(c) == std::wstring::npos)
            return;
    }
}

bool UTFReader::SkipWhileAnyByte(const std::string& set, char& c)
{
    bool error;
    while (ReadByte(c, error)) {
        if (set.find(c) == std::string::npos)
            return true;
    }
    return false;
}

// Appends to text without clearing it. With set "<" and input "abc<d", text gains "abc", c becomes
// '<' and the next read gives 'd'. When no set member comes, false is returned and text keeps
// everything read.
bool UTFReader::ReadUntilAny(std::wstring& text, wchar_t& c, const std::wstring& set)
{
    bool error;
    while (ReadChar(c, error)) {
        if (set.find(c) != std::wstring::npos)
            return true;
        text.push_back(c);
    }
    return false;
}

bool UTFReader::ReadUntilAnyByte(std::string& text, char& c, const std::string& set)
{
    bool error;
    while (ReadByte(c, error)) {
        if (set.find(c) != std::string::npos)
            return true;
        text.push_back(c);
    }
    return false;
}

bool UTFReader::SkipPastString(const std::wstring& pattern)
{
    return SkipPastPattern(pattern, [this](wchar_t& u) {
        bool error;
        return ReadChar(u, error);
    });
}

bool UTFReader::SkipPastByteString(const std::string& pattern)
{
    return SkipPastPattern(pattern, [this](char& u) {
        bool error;
        return ReadByte(u, error);
    });
}

} // namespace Brio
