/*
 * Plays locations through a PlayDriver the way a player would: start, reach the menu, wait for a
 * scene, take and use items, pass tutorials and minigames. Most actions first call Settle, because
 * notices, messages and tutorials over the scene would take the click meant for it, and then wait
 * until items have stopped flying. The helpers keep no state of their own; each reads the screen,
 * HUD and inventory afresh. Some failures throw and end the script, while gtest expectations
 * record the failure and let it run on.
 */
#include "support/game/LocationPlay.h"

#include "framework/core/UserFolder.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/screens/MenuScreen.h"
#include "support/game/StateDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sstream>

namespace BrioTest {

PlayOptions AtLocation(const std::string& className)
{
    PlayOptions options;
    Brio::ProfileSeed seed;
    seed.location = className;
    options.profile = seed;
    return options;
}

Brio::TakeUseGamesBase& WaitForLocationBuilt(PlayDriver& game, const std::string& className)
{
    // Gives the location only when it is the top screen, has the wanted class and has neither a
    // load nor a save pending; otherwise null. The class name is compared because another location
    // may still be on top.
    const auto built = [&game, &className]() -> Brio::TakeUseGamesBase* {
        auto* location = dynamic_cast<Brio::TakeUseGamesBase*>(game.TopScreen());
        if (!location || className != location->GetClassName())
            return nullptr;
        return location->IsSceneReady() && !location->IsLoadPending() && !location->IsSavePending() ? location
                                                                                                     : nullptr;
    };
    game.FastForwardUntil([&] { return built() != nullptr; }, className + " built");
    game.Run(0.5f);
    // Asked again after the half second, since the screen found before it may have been replaced
    // by then.
    Brio::TakeUseGamesBase* location = built();
    if (!location)
        throw std::runtime_error(className + " left the top right after its build");
    return *location;
}

void ClickPlay(PlayDriver& game)
{
    game.FastForwardUntil(
        [&game] {
            // The menu can be on top before its scene exists, and the button belongs to that
            // scene.
            const auto* menu = dynamic_cast<Brio::TMenuScreen*>(game.TopScreen());
            return menu && menu->GetMenuScene();
        },
        "the menu built");
    game.Run(1.0f);
    game.Click("_root.Menu.button1");
}

void StartToMenu(PlayDriver& game)
{
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    EXPECT_TRUE(Brio::SelectPlayerProfile(L"Tester"));
}

void LeaveThroughExit(PlayDriver& game)
{
    // The order matters: each click aims at something the step before it brings up, and the menu
    // comes only after the confirmation.
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    game.FastForwardToScreen("TMenuScreen");
}

void ClickMessageAway(PlayDriver& game, const Brio::GamesBase& screen)
{
    // The rectangle is x, y, width, height, so {100, 200, 300, 50} is clicked in its middle at
    // (250, 225).
    const float* rect = screen.GetMessageRect();
    game.Click(Aim::AtGui(rect[0] + rect[2] / 2.0f, rect[1] + rect[3] / 2.0f));
}

// Puts a folder at the file's name plus ".tmp", so that opening that name as a file for writing
// fails while the folder stands. An empty name means there is no profile to save for.
RefusedWrite::RefusedWrite(const std::string& file) : mFolder(file)
{
    if (mFolder.empty())
        throw PlayFailure("a refused save: there is no current profile");
    mFolder += ".tmp";
    std::error_code error;
    // create_directory also returns false when the folder already exists. That throws too, and as
    // the destructor does not run after a throwing constructor, a folder made by someone else is
    // left alone.
    if (!std::filesystem::create_directory(mFolder, error))
        throw PlayFailure("a refused save: " + mFolder + " cannot be made: " + error.message());
}

RefusedWrite::~RefusedWrite()
{
    Allow();
}

void RefusedWrite::Allow()
{
    // Calling this twice is harmless, so a test may allow the save early and the destructor still
    // runs it: removing a missing path is no error, and other errors are dropped.
    std::error_code error;
    std::filesystem::remove(mFolder, error);
}

RefusedLocationSave::RefusedLocationSave() : RefusedWrite(Brio::GamesBase::GetLocationSavePath()) {}

// Empty when there is no current profile, when it has no path or when there is no user folder. The
// parts are joined as they are, without adding a separator.
std::string CurrentProfileFile()
{
    const std::shared_ptr<Brio::PlayerProfile> profile = Brio::GetCurrentPlayerProfile();
    const std::string folder = Brio::GetUserFolder();
    if (!profile || profile->GetPath().empty() || folder.empty())
        return std::string();
    return folder + profile->GetPath() + ".xml";
}

namespace {

// The text of the help hint that A and B show once to a player who idles.
const char* const kHelpHintText = "A_TUTORIAL_HINT_10";

// Null when the screen has no HUD or one of another class, so callers test the result before using
// it.
const Brio::TMenuWidget* MenuOf(const Brio::GamesBase& screen)
{
    return dynamic_cast<const Brio::TMenuWidget*>(screen.GetHud().get());
}

} // namespace

bool NoticeShown(const Brio::GamesBase& screen)
{
    const Brio::TMenuWidget* hud = MenuOf(screen);
    // The trophy notice, and the first trophy's tutorial that stands for it.
    if (hud && hud->IsTrophyShown() && hud->GetTrophyMinTime() <= 0.0f)
        return true;
    return screen.IsMessageVisible() && screen.GetMessageHint().GetTextId() == kHelpHintText;
}

// True means that a click was made, not that the notice is gone, so callers loop and look again.
bool CloseNotice(PlayDriver& game, const Brio::GamesBase& screen)
{
    if (!NoticeShown(screen))
        return false;
    // The notices catch a click anywhere.
    game.Click(Aim::At(512.0f, 450.0f));
    return true;
}

namespace {

// The walk starts at the widget itself, so a container lies within itself.
bool Within(const Brio::WidgetContainer& widget, const Brio::WidgetContainer& container)
{
    for (const Brio::WidgetContainer* at = &widget; at; at = at->GetParent())
        if (at == &container)
            return true;
    return false;
}

// Collects in tree order, a parent before its children, which makes the last entry the latest one.
// A hidden button counts only if it takes hits while hidden.
void CollectExclusive(const Brio::WidgetContainer& container, std::vector<const Brio::ButtonWidget*>& found)
{
    for (const Brio::Widget* child : container.GetChildren()) {
        const auto* button = dynamic_cast<const Brio::ButtonWidget*>(child);
        if (button && button->mExclusiveAllowed && !button->IsDisabled() &&
            (button->IsVisible() || button->GetHitWhenHidden()))
            found.push_back(button);
        CollectExclusive(*child, found);
    }
}

// The button a close-up is on: while it runs only the buttons allowed take the mouse. The latest
// of the screen's own is the close-up's, else the latest with an id of its own; full-screen
// blockers (id 0) may keep an allowance from an earlier close-up.
const Brio::ButtonWidget* CloseUpButton(PlayDriver& game, const Brio::GamesBase& screen)
{
    const Brio::WidgetManager* manager = game.App().GetWidgetManager().get();
    if (!manager)
        return nullptr;
    std::vector<const Brio::ButtonWidget*> found;
    CollectExclusive(*manager, found);
    // Both passes run backwards to meet the latest button first. With the screen's button A
    // followed by an outside blocker of id 0, the first pass gives A; with only outside buttons of
    // ids 7 and 0, the second gives 7.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if (Within(**it, screen))
            return *it;
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if ((*it)->GetId() != 0)
            return *it;
    return nullptr;
}

// A widget without a manager is not attached to the running tree, so no click can arrive at it.
bool Reachable(const Brio::Widget& widget)
{
    return !widget.IsDisabled() && (widget.IsVisible() || widget.GetHitWhenHidden()) && widget.GetManager();
}

// The first button with the id that a click could reach, in the order the driver looks.
const Brio::ButtonWidget* FirstWithId(const Brio::WidgetContainer& container, int id)
{
    for (const Brio::Widget* child : container.GetChildren()) {
        const auto* button = dynamic_cast<const Brio::ButtonWidget*>(child);
        if (button && button->GetId() == id && Reachable(*button))
            return button;
        // A child is tested before its own children, and its whole subtree before the next
        // sibling.
        if (const Brio::ButtonWidget* inner = FirstWithId(*child, id))
            return inner;
    }
    return nullptr;
}

// The button by its id where that finds it, else by its middle.
Aim AimAt(PlayDriver& game, const Brio::ButtonWidget& button)
{
    // Ids need not be unique, and an aim by id would hit the first match. The addresses are
    // compared to make sure that it is this button; if not, a button at x 100 with width 51 is
    // aimed at by x 125.5.
    if (FirstWithId(*game.App().GetWidgetManager(), button.GetId()) == &button)
        return Aim(button.GetId());
    const Brio::Point at = button.GetAbsPos();
    const float x = static_cast<float>(at.mX) + static_cast<float>(button.mWidth) / 2.0f;
    const float y = static_cast<float>(at.mY) + static_cast<float>(button.mHeight) / 2.0f;
    return OnGuiLayer(button) ? Aim::AtGui(x, y) : Aim::At(x, y);
}

} // namespace

// Loops until done holds, handling one step per round: close a notice, or wait for things to
// settle and make one click. An aim listed for the shown text wins, then the close-up's button,
// then beside. The timeout bounds each wait and, checked between steps, the whole tutorial.
void ClickThroughTutorial(PlayDriver& game, const Brio::GamesBase& screen, const std::function<bool()>& done,
                          const Aim& beside, const std::vector<std::pair<std::string, Aim>>& byText, float timeout)
{
    const double until = game.GetGameSeconds() + timeout;
    const auto shown = [&] { return screen.IsMessageVisible() || screen.IsTutorialVisible(); };
    for (;;) {
        game.WaitUntil([&] { return done() || NoticeShown(screen) || CloseUpButton(game, screen) || shown(); },
                       "the tutorial's next step", timeout);
        // Tested before anything is clicked, so no stray click follows once the goal is reached.
        if (done())
            return;
        if (game.GetGameSeconds() > until) {
            const Brio::WidgetManager* manager = game.App().GetWidgetManager().get();
            throw PlayFailure("the tutorial did not end; message " +
                              (screen.IsMessageVisible() ? screen.GetMessageHint().GetTextId() : std::string("-")) +
                              ", tutorial " +
                              (screen.IsTutorialVisible() ? screen.GetTutorialHint().GetTextId() : std::string("-")) +
                              (manager && manager->mExclusiveMouse ? ", a close-up on" : ", no close-up") + "\n" +
                              game.LastActions(40));
        }
        if (CloseNotice(game, screen))
            continue;
        // A text or a close-up takes clicks once it is up; a change of the HUD's panel under a
        // close-up would end its hold on the mouse.
        game.Run(0.5f);
        if (const Brio::TMenuWidget* hud = MenuOf(screen))
            game.WaitUntil([hud] { return !hud->IsPanelChanging(); }, "the HUD's panel settled", timeout);
        // A notice may have come up during the waits above and would swallow the click, so the
        // next round closes it first.
        if (NoticeShown(screen))
            continue;
        // The message goes before the tutorial when both are visible, and the text stays empty
        // when a close-up runs without either.
        const std::string text = !shown()                    ? std::string()
                                 : screen.IsMessageVisible() ? screen.GetMessageHint().GetTextId()
                                                             : screen.GetTutorialHint().GetTextId();
        const auto told = std::find_if(byText.begin(), byText.end(), [&](const auto& entry) { return entry.first == text; });
        if (told != byText.end())
            game.Click(told->second);
        else if (const Brio::ButtonWidget* button = CloseUpButton(game, screen))
            game.Click(AimAt(game, *button));
        else if (shown())
            game.Click(beside);
    }
}

// Returns once nothing covers the scene, clicking away the notices that come up meanwhile. Closing
// one may reveal another, so the wait starts again after each click, with up to 120 seconds every
// time.
void Settle(PlayDriver& game, Brio::TakeUseGamesBase& location)
{
    const auto* hud = MenuOf(location);
    // A HUD of another class is not held against the scene; only the location's own conditions
    // count then.
    const auto clear = [&] {
        return !location.IsTutorialVisible() && !location.IsMessageVisible() && !location.IsMajorHintActive() &&
               (!hud || (!hud->IsClosing() && !hud->IsTrophyShown())) && !location.IsOverlayShown();
    };
    for (;;) {
        game.WaitUntil([&] { return clear() || NoticeShown(location); }, "nothing over the scene", 120.0f);
        if (!CloseNotice(game, location))
            return;
    }
}

std::string DumpWithoutCommands(const Brio::TakeUseGamesBase& location, const std::string& ownFields)
{
    std::istringstream lines(DumpLocationState(location, ownFields));
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("command ", 0) != 0)
            kept += line + "\n";
    return kept;
}

// Looks only in the container, not in the sub-game's object list, and gives null when there is no
// container or no item of that name.
boost::shared_ptr<Brio::Item> FindItem(const Brio::TakeUseHost::sSubGame& subGame, const std::string& name)
{
    std::vector<boost::shared_ptr<Brio::BaseObject>> objects;
    if (subGame.container)
        subGame.container->GetObjects(objects);
    for (const boost::shared_ptr<Brio::BaseObject>& object : objects)
        if (auto item = boost::dynamic_pointer_cast<Brio::Item>(object); item && item->GetName() == name)
            return item;
    return nullptr;
}

// The sub-game's own list is searched before its container, so it wins when both hold the name.
// Objects of that name that are not ActiveObjects are passed over.
boost::shared_ptr<Brio::ActiveObject> FindObject(const Brio::TakeUseHost::sSubGame& subGame, const std::string& name)
{
    for (const boost::shared_ptr<Brio::BaseObject>& object : subGame.objects)
        if (auto active = boost::dynamic_pointer_cast<Brio::ActiveObject>(object); active && active->GetName() == name)
            return active;
    std::vector<boost::shared_ptr<Brio::BaseObject>> objects;
    if (subGame.container)
        subGame.container->GetObjects(objects);
    for (const boost::shared_ptr<Brio::BaseObject>& object : objects)
        if (auto active = boost::dynamic_pointer_cast<Brio::ActiveObject>(object); active && active->GetName() == name)
            return active;
    return nullptr;
}

// Counts duplicates in the sub-game's own list only; what its container holds is not included.
int CountObjects(const Brio::TakeUseHost::sSubGame& subGame, const std::string& name)
{
    int count = 0;
    for (const boost::shared_ptr<Brio::BaseObject>& object : subGame.objects)
        count += object && object->GetName() == name ? 1 : 0;
    return count;
}

// A passage is open when its object has an enter handler; a missing object counts as closed.
bool PassageOpen(const Brio::TakeUseHost::sSubGame& subGame, const std::string& objectName)
{
    const auto object = FindObject(subGame, objectName);
    return object && !object->GetEnterHandler().empty();
}

boost::shared_ptr<Brio::Item> MakeSceneItem(const boost::shared_ptr<Brio::Scene>& scene, const std::string& name,
                                            const std::string& type)
{
    auto item = Brio::Item::Create(name.c_str(), "_root", scene, nullptr, nullptr, nullptr, "", "");
    item->SetType(type);
    return item;
}

std::map<std::string, int> CommandsByMember(const Brio::TakeUseGamesBase& location, const std::string& ownFields)
{
    const std::string prefix = std::string("command ") + location.GetClassName() + "::";
    std::istringstream in(DumpLocationState(location, ownFields));
    std::map<std::string, int> counts;
    // "command " is 8 characters long, so the key runs from there to the next space: "command
    // TLocationTest::OnDoor 3" counts under "TLocationTest::OnDoor". Without a further space the
    // key is the rest of the line.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            ++counts[line.substr(8, line.find(' ', 8) - 8)];
    return counts;
}

// Names come in the order of the places, and an item held several times is listed as often. Items
// still flying are not among them.
std::vector<std::string> InventoryNames(const Brio::TakeUseGamesBase& location)
{
    std::vector<std::string> names;
    if (const boost::shared_ptr<Brio::Inventory>& bar = location.GetInventory())
        for (int place = 0; place < Brio::Inventory::kPlaces; ++place)
            for (const auto& item : bar->GetGroup(place).items)
                if (item)
                    names.push_back(item->GetName());
    return names;
}

bool InInventory(const Brio::TakeUseGamesBase& location, const std::string& name)
{
    for (const std::string& held : InventoryNames(location))
        if (held == name)
            return true;
    // An item on its way to the bar already counts as owned, though no group lists it yet.
    if (const boost::shared_ptr<Brio::Inventory>& bar = location.GetInventory())
        for (const auto& flight : bar->GetFlights())
            if (flight.item && flight.item->GetName() == name)
                return true;
    return false;
}

// Needs a location with an inventory, as the pointer is used unchecked.
void WaitForInventory(PlayDriver& game, Brio::TakeUseGamesBase& location)
{
    game.WaitUntil([&] { return location.GetInventory()->GetFlights().empty(); }, "the item in the inventory");
}

void Release(PlayDriver& game, Brio::TakeUseGamesBase& location)
{
    if (!location.GetHeldItem())
        return;
    // The right click lets go of the held item; the wait then covers its flight, so the next step
    // finds the bar at rest.
    game.RightClick(Aim::At(512.0f, 40.0f));
    WaitForInventory(game, location);
}

// Settling comes first because a notice would catch the right click that releases the held item.
// With an item still in hand, the click would be a use of it instead of a plain click.
void ClickFree(PlayDriver& game, Brio::TakeUseGamesBase& location, const Aim& aim)
{
    Settle(game, location);
    Release(game, location);
    game.Click(aim);
}

void Take(PlayDriver& game, Brio::TakeUseGamesBase& location, const std::string& item)
{
    ClickFree(game, location, item);
    WaitForInventory(game, location);
    // An expectation, so a missing item is recorded by name and the script goes on.
    EXPECT_TRUE(InInventory(location, item)) << item;
}

void PickFromInventory(PlayDriver& game, Brio::TakeUseGamesBase& location, const std::string& item)
{
    const Brio::Inventory& inventory = *location.GetInventory();
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    game.WaitUntil([&] { return inventory.IsActive() && (!hud || !hud->IsPanelChanging()); }, "the inventory usable");
    // A use just made takes input for a moment.
    game.Run(0.5f);
    for (int place = 0; place < Brio::Inventory::kPlaces; ++place) {
        const auto& group = inventory.GetGroup(place);
        // A place is passed over when its group is another item's, is empty or has a first item
        // without a button to click.
        if (group.name != item || group.items.empty() || !group.items.front()->GetButton())
            continue;
        Brio::ButtonEx& button = *group.items.front()->GetButton();
        // The items close up after one is used.
        const Brio::BrioVector2 centre = inventory.GetPlaceCenter(place);
        game.WaitUntil(
            [&] {
                const Brio::Point at = button.GetAbsPos();
                // One pixel of slack absorbs rounding: a button at x 100 with width 64 has its
                // middle at 132, which fits a centre of 131, 132 or 133.
                return std::abs(at.mX + button.mWidth / 2 - static_cast<int>(centre.x)) <= 1 &&
                       std::abs(at.mY + button.mHeight / 2 - static_cast<int>(centre.y)) <= 1;
            },
            item + " in its place");
        // Picked where it shows; a trophy notice that came meanwhile takes the click (Use picks
        // again once it is clicked away).
        try {
            game.PickItem(item);
        } catch (const PlayFailure&) {
            // Only a failure with a trophy on screen is let pass, and the item may then not be in
            // hand; the caller has to check.
            if (!hud || !hud->IsTrophyShown())
                throw;
        }
        return;
    }
    ADD_FAILURE() << "no point of " << item << " in the inventory takes a click";
}

// Gets the item in hand, keeping it if it is already held and releasing a different one, and then
// clicks the target with it.
void Use(PlayDriver& game, Brio::TakeUseGamesBase& location, const std::string& item, const Aim& on)
{
    const auto* hud = MenuOf(location);
    // A trophy notice that comes after the settle takes the pick's click (and hands back what is
    // held): the pick is made again once it is clicked away.
    for (int attempt = 0; attempt < 4; ++attempt) {
        Settle(game, location);
        if (location.GetHeldItem() && location.GetHeldItem()->GetName() != item)
            Release(game, location);
        if (!location.GetHeldItem())
            PickFromInventory(game, location, item);
        // Another attempt is worth making only when the hand is empty and a trophy is showing;
        // otherwise the check below reports what went wrong.
        if (location.GetHeldItem() || !hud || !hud->IsTrophyShown())
            break;
    }
    const auto& held = location.GetHeldItem();
    // ASSERT leaves only this function, so the caller's script continues although the item was not
    // used.
    ASSERT_TRUE(held && held->GetName() == item)
        << item << " held; inventory active " << location.GetInventory()->IsActive() << " locked "
        << location.GetInventory()->IsLocked() << " use allowed " << location.IsItemUseAllowed() << "\n"
        << game.LastActions(6);
    game.UseHeldItemOn(on);
}

// For items that come without a click of their own, such as a minigame's reward: Take without the
// click.
void Collected(PlayDriver& game, Brio::TakeUseGamesBase& location, const std::string& item)
{
    WaitForInventory(game, location);
    EXPECT_TRUE(InInventory(location, item)) << item;
}

void GoTo(PlayDriver& game, Brio::TakeUseGamesBase& location, const std::string& passage, int subGame)
{
    ClickFree(game, location, passage);
    EXPECT_EQ(location.GetCurrentSubGameIndex(), subGame) << passage;
}

namespace {

void PlayLaunchedMinigame(PlayDriver& game, const Brio::TakeUseGamesBase& location, bool solve)
{
    // The launch takes some frames, so the driver waits for another screen on top before it plays.
    // Screens are compared by address, which requires the location to stay alive underneath.
    game.FastForwardUntil([&] { return game.TopScreen() != &location; }, "the minigame on top");
    if (solve)
        game.SolveMinigame();
    else
        game.SkipMinigame();
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, std::string("back in ") + location.GetClassName());
}

} // namespace

void SolveLaunchedMinigame(PlayDriver& game, const Brio::TakeUseGamesBase& location)
{
    PlayLaunchedMinigame(game, location, true);
}

void SkipLaunchedMinigame(PlayDriver& game, const Brio::TakeUseGamesBase& location)
{
    PlayLaunchedMinigame(game, location, false);
}

// Throws for a class without a description, so a misspelt name does not pass as a location that
// expects no misses.
std::vector<ExpectedMiss> LocationExpectedMisses(const std::string& className)
{
    return ExpectedMisses(DescribedLocation(className));
}

} // namespace BrioTest
