#pragma once
// The points table "properties/PointsMap.xml": the integer properties the game's screens,
// minigames and trophies read from it.

#include <string>
#include <vector>

namespace Brio {

// Every name the game asks of the points table, in the table's order.
const std::vector<std::string>& PointsTableNames();

} // namespace Brio
