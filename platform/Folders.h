#pragma once
// Folders and files of the operating system.

#include <cstddef>
#include <string>

// Folders and files of the operating system.
namespace platform {

// Full path of the running executable; empty when it cannot be had.
std::string ExecutablePath();

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share, with the home folder from the user database when HOME is not set;
// empty when there is no home folder either. Never ends with a slash.
std::string UserDataFolder();

// The home folder the user database gives the user; empty when it has none.
std::string UserDatabaseHome();

// Why files cannot be kept in the folder ("/a/b is a file, not a folder", "the path is too
// long"); empty when it is a folder this process may write in.
std::string FolderProblem(const std::string& path);

// Creates one folder with the given permission bits (the umask still applies). True when it
// was made.
bool MakeDirectory(const std::string& path, unsigned mode);

// Leaves the folder accessible to its owner only (rwx------). True on success.
bool RestrictToOwner(const std::string& path);

// Permission bits of a file or folder; -1 when it does not exist.
int PermissionBits(const std::string& path);

bool ChangeDirectory(const std::string& path);
std::string CurrentDirectory();
// Writes the current folder with its terminating 0 into buffer: buffer, or null when it does
// not fit in size bytes or cannot be had.
char* CurrentDirectoryInto(char* buffer, std::size_t size);
bool RemoveFile(const std::string& path);

} // namespace platform
