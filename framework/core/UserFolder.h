#pragma once
// The current folder and the per-user folder the start-up prepares.

#include <string>

// The folders the start-up prepares: the current folder and the per-user folder.
namespace Brio {

// Sets the current folder; 0 on success. Used only at start-up.
int ChangeDir(const std::string& path);

// The user's data folder ($XDG_DATA_HOME when absolute, else ~/.local/share, the home folder
// from the user database when HOME is not set), without a trailing slash; empty when there
// is no home folder.
std::string GetAppDataFolder();

// Why the per-user files cannot be kept in the folder; empty when they can.
std::string GetFolderProblem(const std::string& path);

// Creates every level of a folder path, each for its owner only; failures are ignored.
void CreateFolders(const std::string& path);

// Leaves a folder to its owner alone: nobody else may read, write or enter it.
bool RestrictFolderToOwner(const std::string& path);

// The per-user folder, ending with a separator once set; empty until then.
void SetUserFolder(const std::string& path);
std::string GetUserFolder();

} // namespace Brio
