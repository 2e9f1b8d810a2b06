#pragma once

// The way back from a location's minigames (MinigameReturnTest.cpp): one row per minigame the
// location opens. A location's suite registers its rows from a static initialiser; the first
// row of a location makes the test MinigameReturn.<letter of the location list>.

#include "support/game/PlayDriver.h"

#include "game/core/TakeUseGamesBase.h"

#include <functional>
#include <string>
#include <vector>

namespace BrioTest {

struct ReturnCase {
    const char* what;
    const char* className;
    // Pushes the minigame over the built location, as the location's own handler does.
    std::function<void(PlayDriver& game, Brio::TakeUseGamesBase& location)> launch;
    // The location's own fields as its dump gives them.
    std::function<std::string(const Brio::TakeUseGamesBase& location)> ownFields;
    // The minigame is played in the location's own scene (the memory board), not pushed over it.
    bool inPlace = false;
    // Takes out of a dump what differs between the two players and no player can see.
    std::string (*unseen)(const std::string& dump) = nullptr;
    // Game seconds between the return and the leave: 0 leaves on the first frame a player can act.
    float leaveAfter = 0.0f;
};

// False, nothing registered, when a row names a class the location list does not hold.
bool RegisterMinigameReturns(std::vector<ReturnCase> rows);

// The location's own fields through its DescribeOwnFields.
template <class Location>
std::string OwnFields(const Brio::TakeUseGamesBase& location)
{
    return dynamic_cast<const Location&>(location).DescribeOwnFields();
}

} // namespace BrioTest
