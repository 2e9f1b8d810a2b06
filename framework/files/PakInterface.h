#pragma once

// The pak-aware file layer: every data file of the game is opened through it. A directory of
// known files is filled at start-up from "Game.pak" archives or data folders; a name the
// directory does not know is opened on the real file system. An open file reads from a
// ReadStream (an archive entry or a real file); the C-style functions are the facade over it.

#include "framework/files/ReadStream.h"
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <list>
#include <map>
#include <set>
#include <memory>
#include <streambuf>
#include <string>

namespace platform {
class RandomAccessFile;
}

namespace Brio {

constexpr std::uint32_t kPakMagic = 0xBAC04AC0;
constexpr std::uint32_t kPakVersion = 0;
// A directory record whose flags byte has this bit set ends the directory.
constexpr unsigned char kPakEndFlag = 0x80;

// One mounted archive file. It stays open until the interface that mounted it is destroyed.
struct PakArchive {
    std::unique_ptr<platform::RandomAccessFile> file;
    std::string path;
};

// One directory entry.
struct PakEntry {
    PakArchive* archive = nullptr; // null for a folder entry (a real file)
    std::string storedPath;        // archive: name as stored; folder: real path of the file
    std::int64_t offset = 0;       // absolute offset of the data in the archive file
    std::int64_t size = 0;
};

// An open file: an archive entry or a real file. Each open file belongs to one thread at a
// time; reads of one archive from several threads never share a file position.
struct PakFile;

// What a search reports of one file.
struct PakFindData {
    std::uint32_t attributes = 0; // kPakFindFolder for a folder
    std::uint32_t fileSizeLow = 0;
    std::string fileName;
};

constexpr std::uint32_t kPakFindFolder = 0x10;

// A running search: archive entries first, then the real folder.
struct PakSearch;

// Upper-case path with single backslash separators, ".." steps resolved and a leading ".\"
// or current-folder prefix removed: the form of the directory's keys.
std::string NormalizePakPath(const std::string& path);

class PakInterfaceBase {
public:
    virtual ~PakInterfaceBase() = default;

    virtual PakFile* FOpen(const char* name, const char* mode) = 0;
    virtual int FClose(PakFile* file) = 0;
    virtual int FSeek(PakFile* file, long offset, int origin) = 0;
    virtual long FTell(PakFile* file) = 0;
    virtual std::size_t FRead(void* buffer, std::size_t elementSize, std::size_t count,
                              PakFile* file) = 0;
    virtual int FGetC(PakFile* file) = 0;
    virtual int UnGetC(int c, PakFile* file) = 0;
    virtual wchar_t* FGetWS(wchar_t* buffer, int length, PakFile* file) = 0;
    virtual char* FGetS(char* buffer, int length, PakFile* file) = 0;
    virtual int FEof(PakFile* file) = 0;
    virtual PakSearch* FindFirstFile(const char* pattern, PakFindData* data) = 0;
    virtual bool FindNextFile(PakSearch* search, PakFindData* data) = 0;
    virtual int FindClose(PakSearch* search) = 0;
};

class PakInterface : public PakInterfaceBase {
public:
    // Installs itself as the current interface when none is installed yet.
    PakInterface();
    ~PakInterface() override;
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Mounts an archive file; its entries get the key prefix + their name, upper-cased. An
    // archive with a wrong magic or version is refused; of an archive cut short, the entries
    // whose data lie inside the file are mounted and the others reported. A mount stopped
    // because the program is ending (the large-read stop check) is false, the directory only
    // partly mounted.
    bool MountArchive(const std::string& path, const std::string& prefix);
    // Registers every file under a folder tree (folders whose names begin with '.' are
    // skipped, and so is a folder met again through a link); true when at least one file was
    // registered.
    bool MountFolder(const std::string& folder, const std::string& prefix);
    int ScanFolder(const std::string& folder, const std::string& prefix);

    // The first of count names that opens as FOpen opens a name in mode "rb" (its directory
    // entry, else the real file), as a stream; which is its index. Null when none opens. A name
    // the directory knows costs no system call, and neither do names in a real folder that
    // does not exist beyond one look for the folder.
    std::unique_ptr<ReadStream> OpenFirst(const std::string* names, std::size_t count, std::size_t& which);

    PakFile* FOpen(const char* name, const char* mode) override;
    int FClose(PakFile* file) override;
    // Origins 0 set, 1 current, 2 end (end + offset, as fseek). On an archive entry the
    // position is clamped into the entry and the result is 0 (-1 for another origin).
    int FSeek(PakFile* file, long offset, int origin) override;
    long FTell(PakFile* file) override;
    std::size_t FRead(void* buffer, std::size_t elementSize, std::size_t count,
                      PakFile* file) override;
    // Character reads skip carriage returns, on archive entries and real files alike.
    int FGetC(PakFile* file) override;
    int UnGetC(int c, PakFile* file) override;
    // Real files only; an archive entry leaves the buffer untouched.
    wchar_t* FGetWS(wchar_t* buffer, int length, PakFile* file) override;
    char* FGetS(char* buffer, int length, PakFile* file) override;
    int FEof(PakFile* file) override;
    // Null when nothing matches; the pattern's '*' is the only wildcard of the archive phase.
    PakSearch* FindFirstFile(const char* pattern, PakFindData* data) override;
    bool FindNextFile(PakSearch* search, PakFindData* data) override;
    int FindClose(PakSearch* search) override;

private:
    bool FindNextEntry(PakSearch* search, PakFindData* data);
    void Register(const std::string& key, const PakEntry& entry);
    // ScanFolder below the folders already scanned, which it adds to.
    int ScanTree(const std::string& folder, const std::string& prefix,
                 std::set<platform::FileIdentity>& scanned);

    std::list<PakArchive> mArchives;
    std::map<std::string, PakEntry> mDirectory;
};

// The current interface, or null.
extern PakInterfaceBase* gPakInterface;
// The current interface when a PakInterface installed itself as it; null otherwise.
PakInterface* GetPakInterface();

// The C-style file API: each forwards to the current interface, or works on the real file
// system when none is installed.
PakFile* PakFOpen(const char* name, const char* mode);
int PakFClose(PakFile* file);
int PakFSeek(PakFile* file, long offset, int origin);
long PakFTell(PakFile* file);
std::size_t PakFRead(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file);
int PakFGetC(PakFile* file);
int PakUnGetC(int c, PakFile* file);
wchar_t* PakFGetWS(wchar_t* buffer, int length, PakFile* file);
char* PakFGetS(char* buffer, int length, PakFile* file);
int PakFEof(PakFile* file);
PakSearch* PakFindFirstFile(const char* pattern, PakFindData* data);
bool PakFindNextFile(PakSearch* search, PakFindData* data);
int PakFindClose(PakSearch* search);
// Writes to a real file only; 0 on an archive entry.
std::size_t PakFWrite(const void* buffer, std::size_t elementSize, std::size_t count,
                      PakFile* file);

// A file opened through the C-style functions, read as a stream through them (so through
// whichever interface is installed). With owned set the stream closes the file.
class PakFileStream : public ReadStream {
public:
    PakFileStream(PakFile* file, bool owned);
    ~PakFileStream() override;
    PakFileStream(const PakFileStream&) = delete;
    PakFileStream& operator=(const PakFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t size) override;
    bool Seek(std::uint64_t position) override;
    std::uint64_t Tell() const override;
    std::uint64_t Size() const override { return mSize; }

private:
    PakFile* mFile;
    bool mOwned;
    std::uint64_t mSize = 0;
};

// A data file opened through the pak layer (an archive entry or a real file) as a stream;
// null when it cannot be opened.
std::unique_ptr<ReadStream> OpenDataStream(const std::string& name);

// The first of count names that OpenDataStream would open, opened; which is its index. Null
// when none opens. With the program's own interface installed, names are looked up in its
// directory instead of being tried one open after another (PakInterface::OpenFirst).
std::unique_ptr<ReadStream> OpenFirstDataStream(const std::string* names, std::size_t count, std::size_t& which);

// A read-only stream buffer holding one whole file read through the pak API.
class ipakstream : public std::basic_streambuf<char> {
public:
    ipakstream() = default;
    // Loads the file at once; the file stays open and belongs to the caller.
    explicit ipakstream(PakFile* file);
    ~ipakstream() override;
    ipakstream(const ipakstream&) = delete;
    ipakstream& operator=(const ipakstream&) = delete;

    bool Open(const std::string& path);
    void LoadFile(PakFile* file);
    void Release();

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    int sync() override;
    std::basic_streambuf<char>* setbuf(char* s, std::streamsize n) override;

private:
    std::unique_ptr<char[]> mBuffer;
    std::size_t mLength = 0;
};

} // namespace Brio
