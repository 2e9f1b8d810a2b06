/*
 * Finds the folders a program needs (its own executable, the user's home and data folder, the
 * current folder), explains why a folder cannot be used, and wraps a few calls that change folders
 * and files. The functions keep no state of their own, but ChangeDirectory affects the whole
 * process and with it every relative path. Lookups that fail give an empty string, null or -1.
 */
#include "platform/Folders.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string ExecutablePath()
{
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating 0, so the length has to come from its result.
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::string UserDatabaseHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the buffer is too small for the entry's strings. It doubles until it has
    // reached 1 MiB: from 16384 bytes that takes six steps. The strings in entry point into
    // buffer, so the result is copied before returning.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    return found && found->pw_dir && *found->pw_dir == '/' ? std::string(found->pw_dir) : std::string();
}

std::string UserDataFolder()
{
    std::string folder;
    // A relative XDG_DATA_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        folder = xdg;
    } else {
        const char* home = std::getenv("HOME");
        const std::string base = home && *home ? std::string(home) : UserDatabaseHome();
        if (!base.empty())
            folder = base + "/.local/share";
    }
    // Stops at one character, so that "/" itself survives; "/data//" becomes "/data".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// When the full path cannot be reached, it is tried part by part, with reached holding the last
// folder found. For "/a/b/c" where only "/a" exists, the walk stops at "/a/b" and checks whether
// "/a" can be written in. The walk starts at the root, so path has to be absolute.
std::string FolderProblem(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return path + " is a file, not a folder";
        if (::access(path.c_str(), W_OK | X_OK) != 0)
            return path + ": " + std::strerror(errno);
        return {};
    }
    // Walked from the root, the first part that is not a folder tells what stops the rest.
    std::string reached = "/";
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        if (::stat(part.c_str(), &st) != 0) {
            if (errno == ENAMETOOLONG)
                return "the path is too long";
            if (errno != ENOENT)
                return part + ": " + std::strerror(errno);
            if (::access(reached.c_str(), W_OK | X_OK) != 0)
                return "no folder can be made in " + reached + ": " + std::strerror(errno);
            // The rest may still be too long to make.
            bool tooLong = path.size() >= PATH_MAX;
            // Measures each name still to be made, starting at the slash after reached: in
            // "/a/b/c" with "/a" reached, "b" and "c" count 1 each. The slash is not counted,
            // hence the - 1.
            for (std::size_t from = reached == "/" ? 0 : reached.size(); !tooLong && from < path.size();) {
                const std::size_t next = std::min(path.find('/', from + 1), path.size());
                tooLong = next - from - 1 > NAME_MAX;
                from = next;
            }
            return tooLong ? "the path is too long" : part + ": " + std::strerror(ENOENT);
        }
        if (!S_ISDIR(st.st_mode))
            return part + " is a file, not a folder";
        reached = part;
        if (end == std::string::npos)
            return {};
    }
}

bool MakeDirectory(const std::string& path, unsigned mode)
{
    return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool RestrictToOwner(const std::string& path)
{
    return ::chmod(path.c_str(), S_IRWXU) == 0;
}

int PermissionBits(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    // The mask drops the file type and keeps the set-id and sticky bits along with rwx.
    return static_cast<int>(st.st_mode & 07777);
}

bool ChangeDirectory(const std::string& path)
{
    return ::chdir(path.c_str()) == 0;
}

std::string CurrentDirectory()
{
    std::vector<char> buffer(PATH_MAX + 1);
    if (!::getcwd(buffer.data(), buffer.size()))
        return {};
    return buffer.data();
}

char* CurrentDirectoryInto(char* buffer, std::size_t size)
{
    // getcwd given no buffer would allocate one; a size of 0 is refused by getcwd itself.
    return buffer ? ::getcwd(buffer, size) : nullptr;
}

bool RemoveFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

} // namespace platform
