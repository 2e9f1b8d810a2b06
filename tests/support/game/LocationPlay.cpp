#include "support/game/LocationPlay.h"

#include "framework/scene/ActiveObject.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/screens/MenuScreen.h"
#include "support/game/StateDump.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    const auto built = [&game, &className]() -> Brio::TakeUseGamesBase* {
        auto* location = dynamic_cast<Brio::TakeUseGamesBase*>(game.TopScreen());
        if (!location || className != location->GetClassName())
            return nullptr;
        return location->IsSceneReady() && !location->IsLoadPending() && !location->IsSavePending() ? location
                                                                                                     : nullptr;
    };
    game.FastForwardUntil([&] { return built() != nullptr; }, className + " built");
    game.Run(0.5f);
    Brio::TakeUseGamesBase* location = built();
    if (!location)
        throw std::runtime_error(className + " left the top right after its build");
    return *location;
}

void ClickPlay(PlayDriver& game)
{
    game.FastForwardUntil(
        [&game] {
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
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    game.FastForwardToScreen("TMenuScreen");
}

void Settle(PlayDriver& game, Brio::TakeUseGamesBase& location)
{
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    game.WaitUntil(
        [&] {
            return !location.IsTutorialVisible() && !location.IsMessageVisible() && !location.IsMajorHintActive() &&
                   (!hud || !hud->IsClosing()) && !location.IsOverlayShown();
        },
        "nothing over the scene", 120.0f);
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
    if (const boost::shared_ptr<Brio::Inventory>& bar = location.GetInventory())
        for (const auto& flight : bar->GetFlights())
            if (flight.item && flight.item->GetName() == name)
                return true;
    return false;
}

void WaitForInventory(PlayDriver& game, Brio::TakeUseGamesBase& location)
{
    game.WaitUntil([&] { return location.GetInventory()->GetFlights().empty(); }, "the item in the inventory");
}

void Release(PlayDriver& game, Brio::TakeUseGamesBase& location)
{
    if (!location.GetHeldItem())
        return;
    game.RightClick(Aim::At(512.0f, 40.0f));
    WaitForInventory(game, location);
}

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
    EXPECT_TRUE(InInventory(location, item)) << item;
}

void PickFromInventory(PlayDriver& game, Brio::TakeUseGamesBase& location, const std::string& item)
{
    const Brio::Inventory& inventory = *location.GetInventory();
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    game.WaitUntil([&] { return inventory.IsActive() && (!hud || !hud->IsPanelChanging()); }, "the inventory usable");
    // A use just made takes input for a moment.
    game.Run(0.5f);
    // The HUD's help button lies over the right of the first inventory place and the left of
    // the second: the item is clicked at a point of its picture outside the help button.
    const Brio::ButtonEx* help = hud ? hud->GetQuestionButton().get() : nullptr;
    const auto underHelp = [help](int x, int y) {
        if (!help)
            return false;
        const Brio::Point at = help->GetAbsPos();
        return x >= at.mX && x < at.mX + help->mWidth && y >= at.mY && y < at.mY + help->mHeight;
    };
    for (int place = 0; place < Brio::Inventory::kPlaces; ++place) {
        const auto& group = inventory.GetGroup(place);
        if (group.name != item || group.items.empty() || !group.items.front()->GetButton())
            continue;
        Brio::ButtonEx& button = *group.items.front()->GetButton();
        // The items close up after one is used.
        const Brio::BrioVector2 centre = inventory.GetPlaceCenter(place);
        game.WaitUntil(
            [&] {
                const Brio::Point at = button.GetAbsPos();
                return std::abs(at.mX + button.mWidth / 2 - static_cast<int>(centre.x)) <= 1 &&
                       std::abs(at.mY + button.mHeight / 2 - static_cast<int>(centre.y)) <= 1;
            },
            item + " in its place");
        const Brio::Point origin = button.GetAbsPos();
        std::vector<int> columns = {button.mWidth / 2, button.mWidth / 4, 3 * button.mWidth / 4};
        for (int x = 2; x < button.mWidth; x += 2)
            columns.push_back(x);
        for (const int y : {button.mHeight / 2, button.mHeight / 3, 2 * button.mHeight / 3})
            for (const int x : columns)
                if (button.IsPointVisible(x, y) && !underHelp(origin.mX + x, origin.mY + y)) {
                    game.Click(Aim::AtGui(static_cast<float>(origin.mX + x), static_cast<float>(origin.mY + y)));
                    return;
                }
    }
    ADD_FAILURE() << "no point of " << item << " in the inventory takes a click";
}

void Use(PlayDriver& game, Brio::TakeUseGamesBase& location, const std::string& item, const Aim& on)
{
    Settle(game, location);
    if (location.GetHeldItem() && location.GetHeldItem()->GetName() != item)
        Release(game, location);
    if (!location.GetHeldItem())
        PickFromInventory(game, location, item);
    const auto& held = location.GetHeldItem();
    ASSERT_TRUE(held && held->GetName() == item)
        << item << " held; inventory active " << location.GetInventory()->IsActive() << " locked "
        << location.GetInventory()->IsLocked() << " use allowed " << location.IsItemUseAllowed() << "\n"
        << game.LastActions(6);
    game.UseHeldItemOn(on);
}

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

std::vector<ExpectedMiss> LocationExpectedMisses(const std::string& className)
{
    return ExpectedMisses(DescribedLocation(className));
}

} // namespace BrioTest
