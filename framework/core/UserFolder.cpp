/*
 * Forwards folder work to the platform layer and holds the per-user folder as one process-wide
 * string that a mutex guards, so threads can set and read it.
 */
#include "framework/core/UserFolder.h"

#include "platform/Folders.h"

#include <mutex>

namespace Brio {
namespace {

std::mutex gUserFolderMutex;
std::string gUserFolder;

} // namespace

int ChangeDir(const std::string& path)
{
    return platform::ChangeDirectory(path) ? 0 : -1;
}

std::string GetAppDataFolder()
{
    return platform::UserDataFolder();
}

void CreateFolders(const std::string& path)
{
    for (std::size_t i = 0; i < path.size(); ++i) {
        // For "/a/b" this makes "/a", then the call after the loop makes "/a/b"; i > 0 skips the
        // empty name before a leading slash.
        if ((path[i] == '/' || path[i] == '\\') && i > 0)
            platform::MakeDirectory(path.substr(0, i), 0700);
    }
    platform::MakeDirectory(path, 0700);
}

std::string GetFolderProblem(const std::string& path)
{
    return platform::FolderProblem(path);
}

bool RestrictFolderToOwner(const std::string& path)
{
    return platform::RestrictToOwner(path);
}

void SetUserFolder(const std::string& path)
{
    std::string folder = path;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    std::lock_guard<std::mutex> lock(gUserFolderMutex);
    gUserFolder = folder;
}

std::string GetUserFolder()
{
    std::lock_guard<std::mutex> lock(gUserFolderMutex);
    return gUserFolder;
}

} // namespace Brio
