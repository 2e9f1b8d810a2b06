/*
 * Serves file reads from a directory that maps upper-case names to archive entries or to real
 * files of mounted folders, with the real file system behind it. MountArchive and MountFolder fill
 * the directory; FOpen and OpenFirst look names up in it after NormalizePakPath, and searches walk
 * its keys before the real folder. An open PakFile is either a C file or an archive entry, and the
 * read calls branch on which. The C-style functions go through gPakInterface while one is
 * installed and straight to the C runtime otherwise; PakFileStream and ipakstream are built on
 * them.
 */
#include "framework/files/PakInterface.h"

#include "framework/core/LookupObserver.h"
#include "framework/core/StringUtils.h"
#include "framework/files/LargeRead.h"
#include "platform/Files.h"
#include "platform/Folders.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Brio {

// An open file: an archive entry or a real file, read through its stream.
struct PakFile {
    // Owns the reader. The two pointers below only borrow from it, and just one of them is set,
    // which is how the calls tell the two kinds apart.
    std::unique_ptr<ReadStream> stream;
    ArchiveStream* entry = nullptr; // the stream, when it is an archive entry
    std::FILE* file = nullptr;      // the C file, when it is a real file
};

// A running search: archive entries first, then the real folder.
struct PakSearch {
    std::unique_ptr<platform::FolderReader> folder; // open real folder, null during the archive phase
    std::string folderPath;  // real folder of the pattern, with a trailing '/' when not empty
    std::string namePattern; // the pattern's last component, for the real folder
    // The search resumes from this key instead of holding an iterator, so entries may be
    // registered between two steps, as ScanTree does. Empty means that nothing was returned yet.
    std::string lastKey;     // key of the last archive entry returned
    bool archivePhase = true;
    std::string pattern;     // normalised pattern
    std::string rawPattern;  // the pattern as given, for the real folder
};

PakInterfaceBase* gPakInterface = nullptr;

namespace {

// The interface that installed itself, and the one interface of the program, made during
// static initialisation.
PakInterface* sInstalledPak = nullptr;
// Its constructor writes gPakInterface and sInstalledPak. Both are constant-initialised, so they
// are already null before it runs.
PakInterface sPakInterface;

// Changes ASCII letters only and ignores the locale, so the bytes of multi-byte UTF-8 characters
// pass through unaltered.
char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ToSlashes(const char* name)
{
    std::string out(name);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// Only plain reading counts: "r+" and the writing modes are refused here, which sends FOpen past
// the directory to the real file.
bool IsReadMode(const char* mode)
{
    const std::string m = StringToUpper(std::string(mode));
    return m == "R" || m == "RB" || m == "RT";
}

PakFile* WrapRealFile(std::unique_ptr<FileStream> stream)
{
    // A failed open comes in as an empty stream, so callers can pass the result of
    // FileStream::Open without testing it.
    if (!stream)
        return nullptr;
    auto* file = new PakFile;
    // Taken before the move below, which empties stream.
    file->file = stream->Handle();
    file->stream = std::move(stream);
    return file;
}

// A name the directory does not know is a real file; data names may use backslashes.
PakFile* OpenRealFile(const char* name, const char* mode)
{
    return WrapRealFile(FileStream::Open(ToSlashes(name), mode));
}

int RealGetC(std::FILE* f)
{
    int c;
    // Carriage returns are dropped wherever they stand, so CR LF text reads like LF text; the
    // end-of-file value leaves the loop unchanged.
    do {
        c = std::fgetc(f);
    } while (c == '\r');
    return c;
}

// Stores characters up to and including a line feed, at most length - 1 of them.
template <typename GetC>
char* ReadLine(char* buffer, int length, GetC getc)
{
    if (!buffer || length < 1)
        return nullptr;
    int stored = 0;
    // One place is kept for the terminator. With length 4 the text "abcdef" gives "abc", and the
    // next call goes on at "d"; with length 1 the result is an empty string and nothing is read.
    while (stored < length - 1) {
        const int c = getc();
        // The end of the file gives null only when no character was stored; a last line without a
        // line feed is still returned.
        if (c < 0) {
            if (stored == 0)
                return nullptr;
            break;
        }
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[stored] = '\0';
    return buffer;
}

// Case-insensitive match of a file name against a pattern with '*' and '?'.
bool WildcardMatch(const char* pattern, const char* name)
{
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name) {
        // A star first matches nothing; its place is remembered so that a later mismatch can come
        // back to it.
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?' || (*pattern && AsciiUpper(*pattern) == AsciiUpper(*name))) {
            ++pattern;
            ++name;
        } else if (starPattern) {
            // Lets the last star take one more character and tries again. For "*.PNG" and
            // "a.b.png" the dot after "a" matches, "P" fails against "b", and the retries move on
            // until ".png" fits.
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern may only be stars, which match nothing.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// The real-folder phase of a search.
bool NextRealFile(PakSearch* search, PakFindData* data)
{
    if (!search->folder)
        return false;
    // "*.*" stands for every name, as on Windows; WildcardMatch alone would demand a dot.
    const bool matchAll = search->namePattern == "*" || search->namePattern == "*.*";
    platform::FolderEntry entry;
    // Entries that do not match are passed over here, so false means that the folder has no
    // further match.
    while (search->folder->Next(entry)) {
        if (!matchAll && !WildcardMatch(search->namePattern.c_str(), entry.name.c_str()))
            continue;
        data->fileName = entry.name;
        data->attributes = entry.isFolder ? kPakFindFolder : 0;
        data->fileSizeLow = static_cast<std::uint32_t>(entry.size);
        return true;
    }
    return false;
}

bool StartRealSearch(PakSearch* search, const char* pattern, PakFindData* data)
{
    const std::string raw = ToSlashes(pattern);
    const std::size_t slash = raw.rfind('/');
    search->folderPath = slash == std::string::npos ? std::string() : raw.substr(0, slash + 1);
    search->namePattern = slash == std::string::npos ? raw : raw.substr(slash + 1);
    // Set before the folder is opened, so that even after a failure later steps stay in the
    // real-folder phase and find a null folder there.
    search->archivePhase = false;
    search->folder = platform::FolderReader::Open(search->folderPath);
    if (!search->folder)
        return false;
    return NextRealFile(search, data);
}

// Buffered, descrambling reader of an archive's directory.
class DirectoryReader {
public:
    explicit DirectoryReader(const platform::RandomAccessFile& archive) : mArchive(archive) {}

    bool Read(void* out, std::size_t count)
    {
        auto* dst = static_cast<unsigned char*>(out);
        while (count > 0) {
            // Refills only when the buffer is used up, so one read may span several blocks. False
            // means that the archive ended first, with out possibly filled in part.
            if (mPos == mEnd && !Fill())
                return false;
            const std::size_t n = std::min(count, mEnd - mPos);
            std::memcpy(dst, mBuffer + mPos, n);
            mPos += n;
            dst += n;
            count -= n;
        }
        return true;
    }

    bool ReadU32(std::uint32_t& value)
    {
        unsigned char b[4];
        if (!Read(b, 4))
            return false;
        // Least significant byte first, whatever the machine's own order: 10 27 00 00 gives
        // 0x2710, which is 10000.
        value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
        return true;
    }

    // The archive offset of the next unread byte, not of the end of the read-ahead: 100 bytes into
    // the second full block it is 16384 + 100 = 16484. MountArchive relies on this to find where
    // the data start.
    std::uint64_t Position() const { return mBufferStart + mPos; }

private:
    bool Fill()
    {
        // Steps over the block just used up. Read calls this only with mPos equal to mEnd, so no
        // unread byte is lost; on the first call mEnd is 0 and reading starts at offset 0.
        mBufferStart += mEnd;
        mPos = mEnd = 0;
        if (mBufferStart >= mArchive.Size())
            return false;
        mEnd = mArchive.ReadAt(mBuffer, sizeof mBuffer, mBufferStart);
        PakDescramble(mBuffer, mEnd);
        return mEnd > 0;
    }

    const platform::RandomAccessFile& mArchive;
    std::uint64_t mBufferStart = 0;
    std::size_t mPos = 0;
    std::size_t mEnd = 0;
    unsigned char mBuffer[16384];
};

// The C runtime side of the file API, shared by the interface and the interface-less path.
int RealClose(PakFile* file)
{
    // Takes the stream with it, so the borrowed C file pointer must not be used or closed
    // afterwards.
    delete file;
    return 0;
}

} // namespace

// Brings a name to the form of the directory's keys: upper case, single backslashes, no leading
// ".\", and ".." resolved. "images\..\Data//x.png" becomes "DATA\X.PNG". Lookups go through here,
// so a change of the rules must also suit the keys that the mount functions build.
std::string NormalizePakPath(const std::string& path)
{
    std::size_t start = 0;
    if (path.size() >= 2 && path[0] == '.' && path[1] == '\\')
        start = 2;

    // An absolute name inside the current folder becomes relative.
    const bool driveLetter = path.size() > start + 1 && path[start + 1] == ':';
    const bool absolute = path.size() > start && (path[start] == '/' || driveLetter);
    if (absolute) {
        const std::string folder = platform::CurrentDirectory();
        const std::size_t n = folder.size();
        // The folder must be followed by a separator, or "/gamedata" would count as inside
        // "/game". With "/home/me/game" (13 characters), "/home/me/game/data/a.txt" starts at 14
        // and becomes "DATA\A.TXT". A folder of one character, the root, is left alone.
        const std::string rest = path.substr(start);
        if (n > 1 && rest.size() > n && (rest[n] == '/' || rest[n] == '\\') &&
            StrStartsWithNoCase(rest, folder, static_cast<int>(n)))
            start += n + 1;
    }

    std::string out;
    out.reserve(path.size() - start);
    // Starts false, so a ".." at the very beginning has no component to drop and is kept as
    // ordinary characters.
    bool afterSeparator = false;
    for (std::size_t i = start; i < path.size() && path[i] != '\0'; ++i) {
        const char c = path[i];
        if (c == '/' || c == '\\') {
            if (!afterSeparator)
                out.push_back('\\');
            afterSeparator = true;
        } else if (c == '.' && afterSeparator && i + 1 < path.size() && path[i + 1] == '.') {
            // ".." drops the previous component; a leading backslash stays.
            if (!out.empty() && out.back() == '\\' && out.size() > 1)
                out.pop_back();
            // "A\B\" has lost its last backslash by now, so cutting after the one before leaves
            // "A\". With none left, the result becomes empty.
            const std::size_t back = out.rfind('\\');
            out.resize(back == std::string::npos ? 0 : back + 1);
            // Skips the second dot. afterSeparator stays true, so the separator after ".." adds no
            // second backslash.
            ++i;
        } else {
            out.push_back(AsciiUpper(c));
            afterSeparator = false;
        }
    }
    return out;
}

PakInterface::PakInterface()
{
    // Only the first instance installs itself; a later one leaves the installed one in place.
    if (!gPakInterface) {
        gPakInterface = this;
        sInstalledPak = this;
    }
}

PakInterface::~PakInterface()
{
    // Each pointer is cleared only when it names this object. Afterwards the C-style functions
    // below work on real files alone.
    if (gPakInterface == this)
        gPakInterface = nullptr;
    if (sInstalledPak == this)
        sInstalledPak = nullptr;
}

PakInterface* GetPakInterface()
{
    // Null also when gPakInterface was set to some other implementation, since the concrete type
    // is known only for the instance that installed itself.
    return gPakInterface && gPakInterface == sInstalledPak ? sInstalledPak : nullptr;
}

void PakInterface::Register(const std::string& key, const PakEntry& entry)
{
    // A key that is already there is replaced, so the later mount wins. The key is stored as given
    // and must have the form NormalizePakPath returns, or lookups miss it.
    mDirectory[key] = entry;
}

namespace {

// A directory of millions of entries takes seconds to read: a program that is ending stops
// between two runs of entries.
bool StopNow(std::size_t entry)
{
    constexpr std::size_t kEntriesBetweenChecks = 4096;
    // True at most once per 4096 entries, at 4095, 8191 and so on, so the check's cost does not
    // count for every entry.
    return entry % kEntriesBetweenChecks == kEntriesBetweenChecks - 1 && LargeReadStopRequested();
}

} // namespace

bool PakInterface::MountArchive(const std::string& path, const std::string& prefix)
{
    std::unique_ptr<platform::RandomAccessFile> file =
        platform::RandomAccessFile::Open(ToSlashes(path.c_str()));
    if (!file)
        return false;
    const auto length = static_cast<std::int64_t>(file->Size());

    mArchives.push_back(PakArchive{std::move(file), path});
    // The directory entries keep this pointer, so the archive objects must stay where they are
    // while the directory is in use.
    PakArchive* archive = &mArchives.back();
    // The archive file itself is reachable through the directory, descrambled.
    Register(NormalizePakPath(path), PakEntry{archive, path, 0, length});

    DirectoryReader reader(*archive->file);
    std::uint32_t magic = 0;
    std::uint32_t version = 0;
    // The file's own entry was registered above, so it stays in the directory even when the header
    // is refused here.
    if (!reader.ReadU32(magic) || magic != kPakMagic || !reader.ReadU32(version) ||
        version != kPakVersion)
        return false;

    struct Pending {
        std::string name;
        std::int64_t offset;
        std::int64_t size;
    };
    // Entries are collected first, because their offsets count from the start of the data, which
    // is known only once the directory has been read to its end.
    std::vector<Pending> entries;
    std::int64_t total = 0;
    unsigned char flags = 0;
    // A directory that ends with the file, even inside a record, ends there: the entries read
    // so far count and the data start is the end of the file.
    bool ended = false;
    while (reader.Read(&flags, 1)) {
        if (StopNow(entries.size()))
            return false;
        if (flags & kPakEndFlag) {
            ended = true;
            break;
        }
        unsigned char nameLength = 0;
        // The length is a single byte, at most 255, so the name fits; it has no terminator and is
        // copied by its length.
        char name[256];
        std::uint32_t size = 0;
        // Read only to step over it to the next record.
        unsigned char fileTime[8];
        if (!reader.Read(&nameLength, 1) || !reader.Read(name, nameLength) ||
            !reader.ReadU32(size) || !reader.Read(fileTime, sizeof fileTime))
            break;
        // The data lie in directory order without gaps, so the sum of the sizes so far is the
        // offset: sizes 10, 20 and 30 give 0, 10 and 30.
        entries.push_back(Pending{std::string(name, nameLength), total, size});
        total += size;
    }
    const std::int64_t dataStart = ended ? static_cast<std::int64_t>(reader.Position()) : length;

    // Entries whose data run past the end of the file (a cut archive) are left out.
    const std::string upperPrefix = StringToUpper(prefix);
    std::size_t outside = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entries registered before the stop stay in the directory although the mount returns
        // false.
        if (StopNow(i))
            return false;
        const Pending& e = entries[i];
        // With a length of 1000 and data from 900, an entry at offset 60 of size 50 would end at
        // 1010 and is left out. Without an end flag the data start is the length itself, so no
        // entry with data fits.
        if (dataStart + e.offset + e.size > length) {
            ++outside;
            continue;
        }
        Register(upperPrefix + StringToUpper(e.name),
                 PakEntry{archive, e.name, dataStart + e.offset, e.size});
    }
    if (!ended || outside > 0)
        std::fprintf(stderr, "Archive %s is cut short: %zu of its %zu entries are left out%s\n",
                     path.c_str(), outside, entries.size(),
                     ended ? "" : " (its directory has no end)");
    // A cut archive still counts as mounted, with the entries that fit.
    return true;
}

bool PakInterface::MountFolder(const std::string& folder, const std::string& prefix)
{
    if (folder.empty())
        return false;
    // The closing slash lets ScanTree put file names straight after the folder. It is added after
    // the empty test, as back() needs at least one character.
    std::string path = ToSlashes(folder.c_str());
    if (path.back() != '/')
        path.push_back('/');
    // A folder in which no file was found counts as not mounted.
    return ScanFolder(path, prefix) > 0;
}

int PakInterface::ScanFolder(const std::string& folder, const std::string& prefix)
{
    // One set serves the whole tree, so it recognises a folder again however deep the link to it
    // lies.
    std::set<platform::FileIdentity> scanned;
    return ScanTree(folder, prefix, scanned);
}

int PakInterface::ScanTree(const std::string& folder, const std::string& prefix,
                           std::set<platform::FileIdentity>& scanned)
{
    // A folder reached a second time (a link to a folder above, or to a sibling) is not
    // scanned again, so links can make no loop.
    platform::FileIdentity identity;
    // When the identity cannot be had, the folder is scanned all the same.
    if (platform::GetFileIdentity(folder, identity) && !scanned.insert(identity).second)
        return 0;
    PakFindData data;
    PakSearch* search = FindFirstFile((folder + "*").c_str(), &data);
    if (!search)
        return 0;
    const std::string upperPrefix = StringToUpper(prefix);
    int count = 0;
    do {
        if (!(data.attributes & kPakFindFolder)) {
            // The key is upper case, while the stored path keeps the name as the folder spells it,
            // which a case-sensitive file system needs to open it.
            Register(upperPrefix + StringToUpper(data.fileName),
                     PakEntry{nullptr, folder + data.fileName, 0, data.fileSizeLow});
            ++count;
        } else if (!data.fileName.empty() && data.fileName[0] != '.') {
            // Names that begin with a dot are skipped, which covers "." and ".." as well as hidden
            // folders. The real path grows with "/" and the key with "\": "sub/x.png" under
            // "mods/" with an empty prefix gets the key "SUB\X.PNG".
            count += ScanTree(folder + data.fileName + "/", prefix + data.fileName + "\\", scanned);
        }
    } while (FindNextFile(search, &data));
    FindClose(search);
    return count;
}

std::unique_ptr<ReadStream> PakInterface::OpenFirst(const std::string* names, std::size_t count,
                                                    std::size_t& which)
{
    // The real folder last looked for, and whether it exists.
    std::string folder;
    // Remembers one folder's answer, so "img/a.png" and "img/a.jpg" in a row test "img/" once and
    // a missing folder costs no open attempts.
    bool folderKnown = false;
    bool folderExists = false;
    for (std::size_t i = 0; i < count; ++i) {
        // Names are tried in the caller's order and the first that opens wins. which is written
        // only then; with a null result it keeps its old value.
        const auto it = mDirectory.find(NormalizePakPath(names[i]));
        if (it != mDirectory.end()) {
            const PakEntry& entry = it->second;
            std::unique_ptr<ReadStream> stream;
            if (!entry.archive)
                stream = FileStream::Open(entry.storedPath, "rb");
            else
                stream = std::make_unique<ArchiveStream>(*entry.archive->file,
                                                         static_cast<std::uint64_t>(entry.offset),
                                                         static_cast<std::uint64_t>(entry.size));
            if (stream) {
                which = i;
                return stream;
            }
            continue;  // a folder entry whose file has gone: not tried under the name itself
        }
        // Not in the directory: the real file, when its folder is there at all.
        const std::string real = ToSlashes(names[i].c_str());
        const std::size_t slash = real.rfind('/');
        const std::string realFolder = slash == std::string::npos ? std::string() : real.substr(0, slash + 1);
        if (!folderKnown || realFolder != folder) {
            folder = realFolder;
            folderKnown = true;
            // An empty folder part means the current folder, which needs no test.
            folderExists = folder.empty() || platform::FileExists(folder);
        }
        if (!folderExists)
            continue;
        if (std::unique_ptr<ReadStream> stream = FileStream::Open(real, "rb")) {
            which = i;
            return stream;
        }
    }
    return nullptr;
}

PakFile* PakInterface::FOpen(const char* name, const char* mode)
{
    if (!name || !mode)
        return nullptr;
    // The directory is asked only for plain reading; other modes reach the real file under the
    // given name, even when an archive holds an entry of that name.
    if (IsReadMode(mode)) {
        const auto it = mDirectory.find(NormalizePakPath(name));
        if (it != mDirectory.end()) {
            const PakEntry& entry = it->second;
            // A mounted file that no longer opens gives null; the name itself is not tried as a
            // real path.
            if (!entry.archive)
                return WrapRealFile(FileStream::Open(entry.storedPath, mode));
            auto* file = new PakFile;
            auto stream = std::make_unique<ArchiveStream>(
                *entry.archive->file, static_cast<std::uint64_t>(entry.offset),
                static_cast<std::uint64_t>(entry.size));
            // Borrowed before the move below hands the stream to the PakFile, which keeps it alive
            // as long as this pointer.
            file->entry = stream.get();
            file->stream = std::move(stream);
            return file;
        }
    }
    return OpenRealFile(name, mode);
}

int PakInterface::FClose(PakFile* file)
{
    if (!file)
        return 0;
    return RealClose(file);
}

int PakInterface::FSeek(PakFile* file, long offset, int origin)
{
    if (!file)
        return -1;
    if (file->file)
        return std::fseek(file->file, offset, origin);
    const auto size = static_cast<std::int64_t>(file->entry->Size());
    std::int64_t base = 0;
    switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<std::int64_t>(file->entry->Tell()); break;
    case SEEK_END: base = size; break;
    default: return -1;
    }
    // Clamped before adding: base lies in [0, size], so neither bound overflows.
    std::int64_t position;
    // A target outside the entry is pulled to its nearest end and still returns 0. With size 100
    // and base 90, offset 20 exceeds the 10 left and gives 100; offset -95 lies below -90 and
    // gives 0.
    if (offset >= 0)
        position = offset > size - base ? size : base + offset;
    else
        position = offset < -base ? 0 : base + offset;
    file->entry->Seek(static_cast<std::uint64_t>(position));
    return 0;
}

long PakInterface::FTell(PakFile* file)
{
    if (!file)
        return -1;
    if (file->file)
        return std::ftell(file->file);
    return static_cast<long>(file->entry->Tell());
}

std::size_t PakInterface::FRead(void* buffer, std::size_t elementSize, std::size_t count,
                                PakFile* file)
{
    if (!file || !buffer || elementSize == 0)
        return 0;
    if (file->file)
        return std::fread(buffer, elementSize, count, file->file);
    // Capped instead of multiplied when the product would overflow, as a wrapped product would ask
    // for too few bytes. The division then counts whole elements: 10 bytes read with element size
    // 4 return 2. Element size 0 was turned away above, so neither division is by zero.
    const std::size_t bytes = count > SIZE_MAX / elementSize ? SIZE_MAX : elementSize * count;
    return file->entry->Read(buffer, bytes) / elementSize;
}

int PakInterface::FGetC(PakFile* file)
{
    if (!file)
        return -1;
    if (file->file)
        return RealGetC(file->file);
    int c;
    // The same rule as RealGetC, so text reads alike from an archive and from a real file.
    do {
        c = file->entry->ReadByte();
    } while (c == '\r');
    return c;
}

int PakInterface::UnGetC(int c, PakFile* file)
{
    if (!file)
        return -1;
    if (file->file)
        return std::ungetc(c, file->file);
    // Nothing is stored: the position goes back one byte, and the next read takes the archive's
    // own byte, whatever c is. At the start of the entry the position stays.
    if (file->entry->Tell() > 0)
        file->entry->Seek(file->entry->Tell() - 1);
    return c;
}

wchar_t* PakInterface::FGetWS(wchar_t* buffer, int length, PakFile* file)
{
    if (file && file->file)
        return std::fgetws(buffer, length, file->file);
    return buffer;
}

char* PakInterface::FGetS(char* buffer, int length, PakFile* file)
{
    if (!file)
        return nullptr;
    // Reads through FGetC for both kinds of file, so carriage returns are gone from the line.
    return ReadLine(buffer, length, [&] { return FGetC(file); });
}

int PakInterface::FEof(PakFile* file)
{
    if (!file)
        return 1;
    if (file->file)
        return std::feof(file->file);
    // True as soon as the position reaches the end; the C runtime's feof for a real file turns
    // true only after a read has hit the end.
    return file->entry->Tell() >= file->entry->Size() ? 1 : 0;
}

bool PakInterface::FindNextEntry(PakSearch* search, PakFindData* data)
{
    // Only the first star is a wildcard here, and the rest must match literally as the key's
    // ending. "IMG\*.PNG" splits into "IMG\" and ".PNG", and also finds "IMG\UI\A.PNG", as the
    // star spans backslashes. Without a star no directory entry is returned.
    const std::size_t star = search->pattern.find('*');
    if (star == std::string::npos)
        return false;
    const std::string head = search->pattern.substr(0, star);
    const std::string tail = search->pattern.substr(star + 1);
    // The keys are sorted, so the first step jumps to the first key not below the head and later
    // ones go just past the last key returned.
    auto it = search->lastKey.empty() ? mDirectory.lower_bound(head)
                                      : mDirectory.upper_bound(search->lastKey);
    for (; it != mDirectory.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, head.size(), head) != 0)
            break; // keys with the same head are contiguous
        // An empty tail or ".*" accepts every key with the head. The size test keeps head and tail
        // from sharing characters: "AB*BC" needs four, so "ABC" does not match.
        const bool tailMatches =
            tail.empty() || tail == ".*" ||
            (key.size() >= head.size() + tail.size() &&
             key.compare(key.size() - tail.size(), tail.size(), tail) == 0);
        if (!tailMatches)
            continue;
        const std::string& stored = it->second.storedPath;
        const std::size_t cut = stored.find_last_of('\\');
        data->attributes = 0;
        data->fileName = cut == std::string::npos ? stored : stored.substr(cut + 1);
        data->fileSizeLow = static_cast<std::uint32_t>(static_cast<std::uint64_t>(it->second.size));
        search->lastKey = key;
        return true;
    }
    return false;
}

PakSearch* PakInterface::FindFirstFile(const char* pattern, PakFindData* data)
{
    if (!pattern || !data)
        return nullptr;
    // A search that is returned belongs to the caller until FindClose; when neither phase finds
    // anything it is freed here and null is returned.
    auto* search = new PakSearch;
    search->pattern = NormalizePakPath(pattern);
    search->rawPattern = pattern;
    if (FindNextEntry(search, data))
        return search;
    if (StartRealSearch(search, pattern, data))
        return search;
    delete search;
    return nullptr;
}

bool PakInterface::FindNextFile(PakSearch* search, PakFindData* data)
{
    if (!search || !data)
        return false;
    // Once the real folder was started, the directory is not asked again.
    if (!search->archivePhase)
        return NextRealFile(search, data);
    if (FindNextEntry(search, data))
        return true;
    // The real folder's own files come after the archive entries.
    return StartRealSearch(search, search->rawPattern.c_str(), data);
}

int PakInterface::FindClose(PakSearch* search)
{
    // Also takes null, which delete ignores; an open folder reader goes with the search.
    delete search;
    return 1;
}

// --- the C-style API ---------------------------------------------------------------------

PakFile* PakFOpen(const char* name, const char* mode)
{
    if (!name || !mode)
        return nullptr;
    PakFile* file = gPakInterface ? gPakInterface->FOpen(name, mode) : OpenRealFile(name, mode);
    // Only failed plain reads are reported, with the name as the caller gave it; a failed open for
    // writing stays silent.
    if (!file && IsReadMode(mode))
        ReportFailedLookup(LookupKind::File, name);
    return file;
}

int PakFClose(PakFile* file)
{
    if (gPakInterface)
        return gPakInterface->FClose(file);
    return file ? RealClose(file) : 0;
}

int PakFSeek(PakFile* file, long offset, int origin)
{
    if (gPakInterface)
        return gPakInterface->FSeek(file, offset, origin);
    // Without an interface only handles with a C file can be served; an archive entry gives the
    // error value, and the functions below follow the same pattern.
    return file && file->file ? std::fseek(file->file, offset, origin) : -1;
}

long PakFTell(PakFile* file)
{
    if (gPakInterface)
        return gPakInterface->FTell(file);
    return file && file->file ? std::ftell(file->file) : -1;
}

std::size_t PakFRead(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file)
{
    if (gPakInterface)
        return gPakInterface->FRead(buffer, elementSize, count, file);
    return file && file->file ? std::fread(buffer, elementSize, count, file->file) : 0;
}

int PakFGetC(PakFile* file)
{
    if (gPakInterface)
        return gPakInterface->FGetC(file);
    return file && file->file ? RealGetC(file->file) : -1;
}

int PakUnGetC(int c, PakFile* file)
{
    if (gPakInterface)
        return gPakInterface->UnGetC(c, file);
    return file && file->file ? std::ungetc(c, file->file) : -1;
}

wchar_t* PakFGetWS(wchar_t* buffer, int length, PakFile* file)
{
    if (gPakInterface)
        return gPakInterface->FGetWS(buffer, length, file);
    return file && file->file ? std::fgetws(buffer, length, file->file) : nullptr;
}

char* PakFGetS(char* buffer, int length, PakFile* file)
{
    if (gPakInterface)
        return gPakInterface->FGetS(buffer, length, file);
    if (!file || !file->file)
        return nullptr;
    return ReadLine(buffer, length, [&] { return RealGetC(file->file); });
}

int PakFEof(PakFile* file)
{
    if (gPakInterface)
        return gPakInterface->FEof(file);
    return file && file->file ? std::feof(file->file) : 1;
}

PakSearch* PakFindFirstFile(const char* pattern, PakFindData* data)
{
    if (gPakInterface)
        return gPakInterface->FindFirstFile(pattern, data);
    if (!pattern || !data)
        return nullptr;
    auto* search = new PakSearch;
    // StartRealSearch also ends the archive phase, so this search can be continued by NextRealFile
    // alone.
    if (StartRealSearch(search, pattern, data))
        return search;
    delete search;
    return nullptr;
}

bool PakFindNextFile(PakSearch* search, PakFindData* data)
{
    if (gPakInterface)
        return gPakInterface->FindNextFile(search, data);
    return search && data && NextRealFile(search, data);
}

int PakFindClose(PakSearch* search)
{
    if (gPakInterface)
        return gPakInterface->FindClose(search);
    delete search;
    return 1;
}

std::size_t PakFWrite(const void* buffer, std::size_t elementSize, std::size_t count,
                      PakFile* file)
{
    // Archive entries are read-only, so writing to one returns 0 elements. The interface is not
    // involved in writing.
    if (!file || !file->file)
        return 0;
    return std::fwrite(buffer, elementSize, count, file->file);
}

// --- PakFileStream -------------------------------------------------------------------------

PakFileStream::PakFileStream(PakFile* file, bool owned) : mFile(file), mOwned(owned)
{
    // The size is measured by seeking to the end, and the file is then put back where the caller
    // had it; when that position could not be read, it goes to the start.
    const long at = PakFTell(mFile);
    if (PakFSeek(mFile, 0, SEEK_END) == 0) {
        const long size = PakFTell(mFile);
        mSize = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    }
    PakFSeek(mFile, at > 0 ? at : 0, SEEK_SET);
}

PakFileStream::~PakFileStream()
{
    // When not owned, the file stays open and closing it remains the caller's task.
    if (mOwned)
        PakFClose(mFile);
}

std::size_t PakFileStream::Read(void* buffer, std::size_t size)
{
    return PakFRead(buffer, 1, size, mFile);
}

bool PakFileStream::Seek(std::uint64_t position)
{
    // The end itself is a valid position; one beyond it is refused, not clamped. The LONG_MAX test
    // matters where long has 32 bits, as the cast below would otherwise change the value.
    return position <= mSize && position <= static_cast<std::uint64_t>(LONG_MAX) &&
           PakFSeek(mFile, static_cast<long>(position), SEEK_SET) == 0;
}

std::uint64_t PakFileStream::Tell() const
{
    const long at = PakFTell(mFile);
    // A failed PakFTell, -1, is given as 0 because the result is unsigned.
    return at > 0 ? static_cast<std::uint64_t>(at) : 0;
}

std::unique_ptr<ReadStream> OpenDataStream(const std::string& name)
{
    PakFile* file = PakFOpen(name.c_str(), "rb");
    if (!file)
        return nullptr;
    // The stream owns the file, so destroying it closes the file.
    return std::make_unique<PakFileStream>(file, true);
}

std::unique_ptr<ReadStream> OpenFirstDataStream(const std::string* names, std::size_t count, std::size_t& which)
{
    // This way does not pass through PakFOpen, so names that miss are not reported; the loop below
    // reports each one that fails.
    if (PakInterface* pak = GetPakInterface())
        return pak->OpenFirst(names, count, which);
    for (std::size_t i = 0; i < count; ++i) {
        if (std::unique_ptr<ReadStream> stream = OpenDataStream(names[i])) {
            which = i;
            return stream;
        }
    }
    return nullptr;
}

// --- ipakstream ----------------------------------------------------------------------------

ipakstream::ipakstream(PakFile* file)
{
    if (file)
        LoadFile(file);
}

ipakstream::~ipakstream()
{
    Release();
}

bool ipakstream::Open(const std::string& path)
{
    // Drops the old contents first, so a failed open leaves the buffer empty and not on the
    // previous file.
    Release();
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return false;
    LoadFile(file);
    // The contents are in memory by now, so the file need not stay open for reading.
    PakFClose(file);
    return mBuffer != nullptr;
}

void ipakstream::LoadFile(PakFile* file)
{
    Release();
    if (!file)
        return;
    // Loads from the start wherever the file stood, and leaves closing it to the caller.
    PakFSeek(file, 0, SEEK_END);
    const long length = PakFTell(file);
    PakFSeek(file, 0, SEEK_SET);
    // At least one byte, so that an empty file also has a buffer, which Open takes as the sign of
    // success.
    mBuffer.reset(new char[length > 0 ? static_cast<std::size_t>(length) : 1]);
    mLength = length > 0 ? PakFRead(mBuffer.get(), 1, static_cast<std::size_t>(length), file) : 0;
    // The read area ends at the bytes actually read, so a short read shows no uninitialised ones.
    setg(mBuffer.get(), mBuffer.get(), mBuffer.get() + mLength);
}

void ipakstream::Release()
{
    // The stream's pointers are cleared before the memory they point into is freed.
    setg(nullptr, nullptr, nullptr);
    mBuffer.reset();
    mLength = 0;
}

ipakstream::int_type ipakstream::underflow()
{
    // The read area already holds the whole file, so running out of it is the real end and there
    // is nothing to refill.
    return traits_type::eof();
}

ipakstream::int_type ipakstream::overflow(int_type)
{
    // The buffer is for reading only: end-of-file tells the stream that the character was not
    // written.
    return traits_type::eof();
}

int ipakstream::sync()
{
    return -1;
}

std::basic_streambuf<char>* ipakstream::setbuf(char*, std::streamsize)
{
    return nullptr;
}

} // namespace Brio
