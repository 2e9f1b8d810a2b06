#pragma once

// The steps of a location's scripted run on the real game: entering it with "Play" on a profile
// seeded at its class, waiting for its build, letting what covers the scene go, and the
// player's moves with items (take, pick from the inventory, use, release) and passages.

#include "game/core/TakeUseGamesBase.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/PlayDriver.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Brio {
class ActiveObject;
class GamesBase;
class Item;
class Scene;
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

// The message shown clicked away in its middle, as a player closes it.
void ClickMessageAway(PlayDriver& game, const Brio::GamesBase& screen);

// A folder standing where the game writes a file before renaming it over the file (its path +
// ".tmp"): every write of that file fails, for root too, and the file there stays as it was,
// until Allow() or the end of the object takes the folder away.
class RefusedWrite {
public:
    explicit RefusedWrite(const std::string& file);
    ~RefusedWrite();
    RefusedWrite(const RefusedWrite&) = delete;
    RefusedWrite& operator=(const RefusedWrite&) = delete;
    void Allow();

private:
    std::string mFolder;
};

// The current profile's game in progress refused.
class RefusedLocationSave : public RefusedWrite {
public:
    RefusedLocationSave();
};

// The current profile's own file; empty without one.
std::string CurrentProfileFile();

// What may come over a screen at any moment in a player's game and only a click closes: a trophy
// notice (once it has stood its least time), the first trophy's tutorial, the help hint. Whether
// one is there to be clicked away.
bool NoticeShown(const Brio::GamesBase& screen);
// The click that closes it; whether there was one.
bool CloseNotice(PlayDriver& game, const Brio::GamesBase& screen);

// A screen's tutorial for a new player played by clicks until done() holds: a close-up ends with a
// click on the button it is on, a text with a click at beside (a point where a click reaches
// nothing of the screen's own), or where byText tells for its text id; a notice that comes
// meanwhile is clicked away.
void ClickThroughTutorial(PlayDriver& game, const Brio::GamesBase& screen, const std::function<bool()>& done,
                          const Aim& beside, const std::vector<std::pair<std::string, Aim>>& byText = {},
                          float timeout = 60.0f);

// Until no tutorial, message, major hint, HUD closing, overlay or trophy notice covers the scene;
// the notices above are clicked away on the way.
void Settle(PlayDriver& game, Brio::TakeUseGamesBase& location);

// The state dump of the location (its own fields as DescribeOwnFields gives them) without its
// pending commands.
std::string DumpWithoutCommands(const Brio::TakeUseGamesBase& location, const std::string& ownFields);

boost::shared_ptr<Brio::Item> FindItem(const Brio::TakeUseHost::sSubGame& subGame, const std::string& name);
boost::shared_ptr<Brio::ActiveObject> FindObject(const Brio::TakeUseHost::sSubGame& subGame, const std::string& name);

// How many of the sub-scene's objects have the name.
int CountObjects(const Brio::TakeUseHost::sSubGame& subGame, const std::string& name);

// Whether the sub-scene's passage object takes the pointer (its arrow shows on hover).
bool PassageOpen(const Brio::TakeUseHost::sSubGame& subGame, const std::string& objectName);

// An item made in the scene outside the location's build, as a test hands it to a handler.
boost::shared_ptr<Brio::Item> MakeSceneItem(const boost::shared_ptr<Brio::Scene>& scene, const std::string& name,
                                            const std::string& type);

// The location's pending commands counted by the member they call ("TLocationD::mMakeBat").
std::map<std::string, int> CommandsByMember(const Brio::TakeUseGamesBase& location, const std::string& ownFields);

template <class Location>
std::map<std::string, int> CommandsByMember(const Location& location)
{
    return CommandsByMember(location, location.DescribeOwnFields());
}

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
