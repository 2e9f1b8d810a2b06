#pragma once

// The state of a take-and-use screen that its save must carry, as text, so that a save test
// compares a played screen with the one a load restored: the location's own fields (as the
// location describes them), the current sub-scene, every sub-scene's objects (shown, active,
// place: its clip's for an object that follows one), slots and contained objects, the inventory and the held item, the hints, the
// action flags that are set and the pending commands by their registered names.

#include <string>

namespace Brio {
class TakeUseGamesBase;
} // namespace Brio

namespace BrioTest {

std::string DumpLocationState(const Brio::TakeUseGamesBase& screen, const std::string& ownFields);

} // namespace BrioTest
