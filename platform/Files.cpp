/*
 * Wraps POSIX file calls so that callers get objects, results and error texts instead of
 * descriptors and errno. A handle that outlives a call belongs to one object whose destructor
 * closes it, and both Open functions return null rather than an object without a handle. The read
 * and write loops repeat a call that a signal interrupted. Replacing a file takes a fixed order:
 * write a temporary file, flush it, close it, rename it, then flush the folder. Until the rename,
 * the old contents stay untouched under the real name.
 */
#include "platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Closes its descriptor on every way out of a function; a negative value stands for a failed open
// and is left alone. Copying is off because two owners would close the same number twice, perhaps
// after the system had given it to another file.
class Fd {
public:
    explicit Fd(int fd) : mFd(fd) {}
    ~Fd()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int Get() const { return mFd; }
    bool Close()
    {
        const int fd = mFd;
        // Cleared before closing, so that the destructor does not close the number again even when
        // close reports an error.
        mFd = -1;
        return ::close(fd) == 0;
    }

private:
    int mFd;
};

// write may take fewer bytes than it is given, so data moves on and size shrinks by what was
// taken: of 10000 bytes with 4096 taken, 5904 remain. After false, errno is still that of the
// failed write, which the caller reports.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Flushes the folder holding path, since a rename changes the folder and not the file. The slash
// is kept, so "/x" gives "/" rather than an empty path, and "x" gives ".". Failure is not
// reported: the rename has already happened by then.
void SyncFolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// --- RandomAccessFile ---------------------------------------------------------------------

std::unique_ptr<RandomAccessFile> RandomAccessFile::Open(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // Asked of the open descriptor, not of the path, so that type and size belong to the very file
    // that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<RandomAccessFile>(
        new RandomAccessFile(fd, static_cast<std::uint64_t>(st.st_size)));
}

RandomAccessFile::~RandomAccessFile()
{
    ::close(mFd);
}

std::size_t RandomAccessFile::ReadAt(void* buffer, std::size_t count, std::uint64_t offset) const
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    // A short read is continued at offset + done. End of file (0) or a real error ends the loop,
    // and the bytes read before it still count.
    while (done < count) {
        const auto at = static_cast<off_t>(offset + done);
        const ssize_t got = ::pread(mFd, out + done, count - done, at);
        if (got > 0)
            done += static_cast<std::size_t>(got);
        else if (got < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return done;
}

// --- FolderReader -------------------------------------------------------------------------

std::unique_ptr<FolderReader> FolderReader::Open(const std::string& path)
{
    DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
    if (!dir)
        return nullptr;
    std::string prefix = path;
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    return std::unique_ptr<FolderReader>(new FolderReader(dir, prefix));
}

FolderReader::~FolderReader()
{
    ::closedir(static_cast<DIR*>(mDir));
}

bool FolderReader::Next(FolderEntry& entry)
{
    while (const dirent* e = ::readdir(static_cast<DIR*>(mDir))) {
        struct stat st {};
        // stat follows links, so a link to a folder is listed as a folder and a link that leads
        // nowhere is skipped. The prefix is needed because d_name is relative to the listed
        // folder.
        if (::stat((mPrefix + e->d_name).c_str(), &st) != 0)
            continue;
        entry.name = e->d_name;
        entry.isFolder = S_ISDIR(st.st_mode);
        entry.size = entry.isFolder ? 0 : static_cast<std::uint64_t>(st.st_size);
        return true;
    }
    return false;
}

// --- whole files --------------------------------------------------------------------------

ReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes, std::string* error)
{
    const auto fail = [error](int code) {
        if (error)
            *error = std::generic_category().message(code);
        return ReadResult::Failed;
    };
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return errno == ENOENT ? ReadResult::Missing : fail(errno);
    // Cleared only once the file is open: when it is missing or cannot be opened, bytes keeps what
    // the caller had in it.
    bytes.clear();
    // A file known to be too long is refused before any of it is read.
    struct stat status {};
    if (::fstat(fd.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<unsigned long long>(status.st_size) > maxBytes)
        return ReadResult::TooLarge;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (got == 0)
            return ReadResult::Ok;
        // Tested again for each block, because a file can grow while it is read and a pipe has no
        // length to test beforehand. With maxBytes 20000, blocks of 16384 and 3616 fit; one more
        // byte gives TooLarge.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            bytes.clear();
            return ReadResult::TooLarge;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string* error)
{
    const std::string temp = path + ".tmp";
    const auto fail = [&](const std::string& step, int code) {
        if (error)
            *error = step + ": " + std::generic_category().message(code);
        ::unlink(temp.c_str());
        return false;
    };
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.Get() < 0)
        return fail("cannot create " + temp, errno);
    // The contents must reach the disk before the rename, or a crash could leave path naming a
    // file whose data was never stored.
    if (!WriteAll(fd.Get(), bytes.data(), bytes.size()) || ::fsync(fd.Get()) != 0)
        return fail("cannot write " + temp, errno);
    // Some file systems report a failed write only at close, so the result is checked while path
    // still has its old contents.
    if (!fd.Close())
        return fail("cannot write " + temp, errno);
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        return fail("cannot replace " + path, errno);
    SyncFolderOf(path);
    return true;
}

RenameResult RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        SyncFolderOf(to);
        return RenameResult::Ok;
    }
    if (errno == EEXIST)
        return RenameResult::Taken;
    if (errno != EINVAL && errno != ENOSYS)
        return RenameResult::Failed;
    // A file system without the flag: a second link, then the old name goes.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno == EEXIST ? RenameResult::Taken : RenameResult::Failed;
    // link refuses a name that exists, which keeps the rule against overwriting. Both names exist
    // for a moment; if the old one cannot be removed, the new one is taken back.
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return RenameResult::Failed;
    }
    SyncFolderOf(to);
    return RenameResult::Ok;
}

bool RemoveFileIfPresent(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool GetFileIdentity(const std::string& path, FileIdentity& identity)
{
    struct stat st {};
    if (::stat(path.empty() ? "." : path.c_str(), &st) != 0)
        return false;
    // Both numbers are needed, as inode numbers repeat from one file system to another.
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.inode = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool IsRegularFile(std::FILE* file)
{
    struct stat st {};
    return file != nullptr && ::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileExists(const std::string& path)
{
    struct stat info;
    // lstat does not follow links, so a link that leads nowhere still counts as a taken name.
    return ::lstat(path.c_str(), &info) == 0;
}

bool FileWriteTime(const std::string& path, std::int64_t& seconds, std::int64_t& nanoseconds)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return true;
}

} // namespace platform
