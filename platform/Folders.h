#pragma once

#include <string>

// Folders and files of the operating system.
namespace platform {

// Full path of the running executable; empty when it cannot be had.
std::string ExecutablePath();

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; empty when neither is set. Never ends with a slash.
std::string UserDataFolder();

// Creates one folder with the given permission bits (the umask still applies). True when it
// was made.
bool MakeDirectory(const std::string& path, unsigned mode);

// Leaves the folder accessible to its owner only (rwx------). True on success.
bool RestrictToOwner(const std::string& path);

// Permission bits of a file or folder; -1 when it does not exist.
int PermissionBits(const std::string& path);

bool ChangeDirectory(const std::string& path);
std::string CurrentDirectory();
bool RemoveFile(const std::string& path);

} // namespace platform
