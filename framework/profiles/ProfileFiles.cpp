/*
 * Reads, writes and removes files with POSIX calls, and converts between UTF-16 units held in wide
 * strings and UTF-8 bytes. A write passes through WriteAll, a flush, a rename and SyncFolderOf, in
 * that order, so a reader of the path finds either the old contents or the new. Nothing is
 * remembered between calls.
 */
#include "framework/profiles/ProfileFiles.h"

#include "framework/core/WideText.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Brio::ProfileFiles {

namespace {

// Owns one descriptor and closes it on every way out of a function. Copying is deleted because two
// owners would close the same number twice.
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
        // Forgotten before the close, so the destructor does not close it again even when this
        // close reports an error.
        mFd = -1;
        return ::close(fd) == 0;
    }

private:
    int mFd;
};

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            // A signal arrived before any byte was written, so the same write is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take less than it was given: if 4096 of 10000 bytes went out, the next round
        // sends the remaining 5904.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void SyncFolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // The slash is kept so that "/a.xml" gives "/" and not an empty name. A path without a slash
    // means the working folder.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is not reported, since the renamed file is already in place.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

ReadResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes)
{
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    bytes.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return ReadResult::Failed;
        }
        if (got == 0)
            return ReadResult::Ok;
        // Tested before appending, so bytes does not grow past maxBytes; a file of exactly that
        // length is accepted.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes)
            return ReadResult::Failed;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes)
{
    const std::string temp = path + ".tmp";
    // O_TRUNC clears what an interrupted write may have left under the same name. The mode gives
    // access to the owner alone.
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.Get() < 0)
        return false;
    // The data is flushed before the rename; otherwise a crash could leave the final name on a
    // file whose contents never reached the disk.
    const bool written = WriteAll(fd.Get(), bytes.data(), bytes.size()) && ::fsync(fd.Get()) == 0;
    // Close comes first so that it runs even after a failed write, and because it can itself
    // report a write error.
    if (!fd.Close() || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

bool RemoveFileIfPresent(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool FileExists(const std::string& path)
{
    struct stat info;
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

std::string EncodeUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned long unit = static_cast<unsigned long>(text[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            const unsigned long low = static_cast<unsigned long>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, unit > 0x10FFFF ? 0xFFFD : unit);
    }
    return out;
}

bool DecodeUtf8(const std::string& bytes, std::wstring& text)
{
    text.clear();
    text.reserve(bytes.size());
    const auto byteAt = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = byteAt(i);
        std::size_t length;
        unsigned long cp;
        unsigned long minimum;
        if (lead < 0x80) {
            text += static_cast<wchar_t>(lead);
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, cp = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, cp = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, cp = lead & 0x07, minimum = 0x10000;
        } else {
            // This refuses stray continuation bytes, C0 and C1, which could only begin overlong
            // forms, and F5 upward, which lies beyond 0x10FFFF.
            return false;
        }
        // Checked before the loop below, which would otherwise read past the end of a cut-off
        // sequence.
        if (bytes.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = byteAt(i + k);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms end here: E0 80 80 decodes to 0, below the 0x800 that needs three bytes.
        if (cp < minimum || cp > 0x10FFFF)
            return false;
        if (cp >= 0x10000) {
            // For 0x1F600 the offset is 0xF600; its upper bits 0x3D give D83D and its lower ten
            // bits 0x200 give DE00.
            text += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
            text += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            text += static_cast<wchar_t>(cp);
        }
        i += length;
    }
    return true;
}

} // namespace Brio::ProfileFiles
