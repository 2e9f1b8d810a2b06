#pragma once

// A player profile made to enter a location directly: the profile's current location is the
// given class, with the given named values, points and completed games. It is written by the
// framework's own profile manager into the game's per-user folder and made the current player,
// so "Play" in the main menu continues in that location. A profile of that name is written
// over, and its game in progress is deleted, so the location starts afresh.

#include <string>
#include <utility>
#include <vector>

namespace Brio {

struct ProfileSeed {
    std::string name = "Tester";  // UTF-8
    std::string location;         // a location class name, such as "TLocationA"
    int points = 0;
    std::vector<std::pair<std::string, int>> ints;
    std::vector<std::pair<std::string, bool>> bools;
    std::vector<std::pair<std::string, std::string>> strings;  // UTF-8
    std::vector<std::string> completedGames;
};

// The folder where the game keeps its player's files: the user's data folder + "/Orrinvale/Brio
// Adventure", without a trailing slash; empty when the user has no data folder.
std::string GameUserFolder();

// Writes the profile into the folder (made when missing, for its owner only) and makes it the
// current player. False with the reason in error; profilePath gets the profile file's path.
bool WriteProfileSeed(const std::string& userFolder, const ProfileSeed& seed, std::string& error,
                      std::string* profilePath = nullptr);

} // namespace Brio
