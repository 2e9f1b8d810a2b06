#pragma once

// The steps of a location's scripted run on the real game: entering it with "Play" on a profile
// seeded at its class, waiting for its build, letting what covers the scene go, and the
// player's moves with items (take, pick from the inventory, use, release) and passages.

#include "game/core/TakeUseGamesBase.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/PlayDriver.h"

#include <string>
#include <vector>

namespace Brio {
class ActiveObject;
class Item;
} // namespace Brio

namespace BrioTest {

// A player "Tester" whose current location is the class.
PlayOptions AtLocation(const std::string& className);

template <class Location>
Location* LocationOnTop(PlayDriver& game)
{
    return dynamic_cast<Location*>(game.TopScreen());
}

// Fast-forwards until the location on top has built its scene and has no load or save pending,
// then lets half a second pass; the location is returned.
Brio::TakeUseGamesBase& WaitForLocationBuilt(PlayDriver& game, const std::string& className);

// Fast-forwards until the main menu is built and clicks its "Play".
void ClickPlay(PlayDriver& game);

// The game started into the main menu with the seeded player selected.
void StartToMenu(PlayDriver& game);

template <class Location>
Location& WaitForBuilt(PlayDriver& game)
{
    return dynamic_cast<Location&>(WaitForLocationBuilt(game, Location::kClassName));
}

template <class Location>
Location& EnterThroughPlay(PlayDriver& game)
{
    ClickPlay(game);
    return WaitForBuilt<Location>(game);
}

template <class Location>
Location& StartIn(PlayDriver& game)
{
    StartToMenu(game);
    return EnterThroughPlay<Location>(game);
}

// The HUD's exit confirmed: back in the main menu with the location saved.
void LeaveThroughExit(PlayDriver& game);

// Until no tutorial, message, major hint, HUD closing or overlay covers the scene.
void Settle(PlayDriver& game, Brio::TakeUseGamesBase& location);

// The state dump of the location (its own fields as DescribeOwnFields gives them) without its
// pending commands.
std::string DumpWithoutCommands(const Brio::TakeUseGamesBase& location, const std::string& ownFields);

boost::shared_ptr<Brio::Item> FindItem(const Brio::TakeUseHost::sSubGame& subGame, const std::string& name);
boost::shared_ptr<Brio::ActiveObject> FindObject(const Brio::TakeUseHost::sSubGame& subGame, const std::string& name);

// The names in the inventory's places, and whether one is there or on its way.
std::vector<std::string> InventoryNames(const Brio::TakeUseGamesBase& location);
bool InInventory(const Brio::TakeUseGamesBase& location, const std::string& name);

// Until the items in flight have reached the inventory.
void WaitForInventory(PlayDriver& game, Brio::TakeUseGamesBase& location);

// The held item back into the inventory with a right click.
void Release(PlayDriver& game, Brio::TakeUseGamesBase& location);

// A click on the aim once the scene is settled and no item is held.
void ClickFree(PlayDriver& game, Brio::TakeUseGamesBase& location, const Aim& aim);

// The item lying in the current sub-scene clicked into the inventory.
void Take(PlayDriver& game, Brio::TakeUseGamesBase& location, const std::string& item);

// The inventory's item picked up with a click on a point of its picture that takes it.
void PickFromInventory(PlayDriver& game, Brio::TakeUseGamesBase& location, const std::string& item);

// The inventory's item used on the aim (picked first unless it is held already).
void Use(PlayDriver& game, Brio::TakeUseGamesBase& location, const std::string& item, const Aim& on);

// An item a handler put straight into the inventory.
void Collected(PlayDriver& game, Brio::TakeUseGamesBase& location, const std::string& item);

// Through the passage into the location's sub-scene with that index.
void GoTo(PlayDriver& game, Brio::TakeUseGamesBase& location, const std::string& passage, int subGame);

// The minigame the last click launched, solved by its own solver (or skipped through the HUD),
// until the location is on top again.
void SolveLaunchedMinigame(PlayDriver& game, const Brio::TakeUseGamesBase& location);
void SkipLaunchedMinigame(PlayDriver& game, const Brio::TakeUseGamesBase& location);

// The lookups the location's data may miss: those its description names, each with its reason.
// The common data (sounds, particles, the views' settings) lacks nothing.
std::vector<ExpectedMiss> LocationExpectedMisses(const std::string& className);

} // namespace BrioTest
