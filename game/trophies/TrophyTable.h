#pragma once
// The nineteen trophies of the game: their classes, texts, icons and points, and their
// thresholds, tuning values read as scene variables of "properties\Trophies.xml".

#include <memory>

namespace Brio {

class PlayerProfile;

// The scene-variable file of the thresholds. A variable that is missing, or the whole file,
// gives the table's default; a count below 1 or a time below 0 gives the default too, with a
// message.
constexpr const char* kTrophyThresholdsFile = "properties\\Trophies.xml";
constexpr int kTrophyCount = 19;

// Offers the profile the nineteen trophies, ids 0 to 18 in table order, each with its
// thresholds and the points of its points-table property (0, with a message, for a property
// the points table lacks; 1 when the application has no points table). The profile adds those
// whose id it does not hold yet (PlayerProfile::AddTrophyIfMissing).
void TrophyTable(const std::shared_ptr<PlayerProfile>& profile);

// The end of the game: the profile keeps its earned trophies in their order, and the failed
// and unfinished ones start afresh after them, by id. The profile's statistics listen to the
// new list at once.
void RebuildUnfinishedTrophies(const std::shared_ptr<PlayerProfile>& profile);

} // namespace Brio
