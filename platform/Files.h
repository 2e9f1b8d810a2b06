#pragma once
// Files of the operating system.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// Files of the operating system: reads at explicit offsets, folder listings, whole-file reads
// and writes that replace a file only once the new contents are safely on disk.
namespace platform {

// A regular file opened for reading at explicit offsets. Reads share no file position, so
// several threads may read one file at once.
class RandomAccessFile {
public:
    // Null when the path cannot be opened or is not a regular file.
    static std::unique_ptr<RandomAccessFile> Open(const std::string& path);
    ~RandomAccessFile();
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;

    // The length when the file was opened.
    std::uint64_t Size() const { return mSize; }
    // Up to count bytes at offset; fewer only at the end of the file or on an error.
    std::size_t ReadAt(void* buffer, std::size_t count, std::uint64_t offset) const;

private:
    RandomAccessFile(int fd, std::uint64_t size) : mFd(fd), mSize(size) {}

    int mFd;
    std::uint64_t mSize;
};

// One entry of a folder listing.
struct FolderEntry {
    std::string name;
    bool isFolder = false;
    std::uint64_t size = 0; // 0 for a folder
};

// The entries of one folder in the order the system lists them, "." and ".." included.
class FolderReader {
public:
    // Null when the folder cannot be listed; an empty path lists the current folder.
    static std::unique_ptr<FolderReader> Open(const std::string& path);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // The next entry; false at the end. Entries that vanish while listed are skipped.
    bool Next(FolderEntry& entry);

private:
    FolderReader(void* dir, std::string prefix) : mDir(dir), mPrefix(std::move(prefix)) {}

    void* mDir;          // the system's folder handle
    std::string mPrefix; // the folder's path with a trailing '/', or empty
};

enum class ReadResult { Ok, Missing, TooLarge, Failed };

// Reads a whole file into bytes; a file longer than maxBytes is TooLarge, and its bytes are
// not read. On Failed, error (when given) says why, in the system's words.
ReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes,
                         std::string* error = nullptr);

// Writes bytes to path + ".tmp" in the same folder (readable by its owner only), flushes it to
// disk and renames it over path. On any failure the temporary file is removed and path is
// left as it was, and error (when given) says which step failed and why.
bool WriteFileReplacing(const std::string& path, const std::string& bytes,
                        std::string* error = nullptr);

enum class RenameResult { Ok, Taken, Failed };

// Renames a file, never over another: Taken when something already has the new name.
RenameResult RenameNoReplace(const std::string& from, const std::string& to);

// Removes a file; a file that does not exist is no error.
bool RemoveFileIfPresent(const std::string& path);

// What tells one file or folder from another, whatever the path that reaches it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator<(const FileIdentity& other) const
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

// The identity of what the path names (links followed); false when it cannot be reached.
bool GetFileIdentity(const std::string& path, FileIdentity& identity);

// True when the open C file is a regular file (not a folder, device or pipe).
bool IsRegularFile(std::FILE* file);

// True when anything (a file, a folder, a link) has this name.
bool FileExists(const std::string& path);

// The time of the file's last change: seconds since 1970-01-01 UTC and nanoseconds. False
// when the file cannot be reached.
bool FileWriteTime(const std::string& path, std::int64_t& seconds, std::int64_t& nanoseconds);

} // namespace platform
