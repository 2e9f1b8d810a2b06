// Location B, the temple entrance, played in the real game on its generated data: entered with
// "Play" on a profile seeded at "TLocationB". The entry state; the eyes, the gate, the snakes,
// the trunk, the statue and the wall hole; saves in each state of the gate; and the whole
// location from the entry to the hand-over to the memory board.

#include "support/game/PlayDriver.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/core/MinigamePointer.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "game/locations/b/TLocationB.h"
#include "game/minigames/sliders/SlidersMinigame.h"
#include "game/screens/MenuScreen.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/StateDump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Brio::TLocationB;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;
using testing::HasSubstr;

namespace {

BrioTest::PlayOptions PlayerAtB(std::vector<std::pair<std::string, bool>> bools = {})
{
    BrioTest::PlayOptions options;
    Brio::ProfileSeed seed;
    seed.location = TLocationB::kClassName;
    seed.bools = std::move(bools);
    options.profile = seed;
    return options;
}

TLocationB* Location(PlayDriver& game)
{
    return dynamic_cast<TLocationB*>(game.TopScreen());
}

// Until the location's scene is built and its save read and written.
TLocationB& WaitForBuilt(PlayDriver& game)
{
    game.FastForwardUntil(
        [&game] {
            TLocationB* location = Location(game);
            return location && location->IsSceneReady() && !location->IsLoadPending() && !location->IsSavePending();
        },
        "location B built");
    game.Run(0.5f);
    return *Location(game);
}

// "Play" in the main menu, then the location built.
TLocationB& EnterThroughPlay(PlayDriver& game)
{
    game.FastForwardToScreen("TMenuScreen");
    game.FastForwardUntil(
        [&game] {
            const auto* menu = dynamic_cast<Brio::TMenuScreen*>(game.TopScreen());
            return menu && menu->GetMenuScene();
        },
        "the menu built");
    game.Run(1.0f);
    EXPECT_TRUE(Brio::SelectPlayerProfile(L"Tester")) << "the seeded player";
    game.Click("_root.Menu.button1");
    return WaitForBuilt(game);
}

TLocationB& Enter(PlayDriver& game)
{
    game.Start();
    return EnterThroughPlay(game);
}

std::string Dump(const TLocationB& location)
{
    return BrioTest::DumpLocationState(location, location.DescribeOwnFields());
}

// Until no message, tutorial or critical moment covers the scene and the HUD takes input.
void Settle(PlayDriver& game, TLocationB& location)
{
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    game.WaitUntil(
        [&] {
            return !location.IsTutorialVisible() && !location.IsMessageVisible() && (!hud || !hud->IsClosing()) &&
                   !location.IsOverlayShown();
        },
        "nothing over the scene", 120.0f);
}

void WaitForInventory(PlayDriver& game, TLocationB& location)
{
    game.WaitUntil([&] { return location.GetInventory()->GetFlights().empty(); }, "the item in the inventory");
}

// A click on an item lying in the scene takes it into the inventory.
void Take(PlayDriver& game, TLocationB& location, const std::string& item)
{
    Settle(game, location);
    game.Click(item);
    WaitForInventory(game, location);
}

void Use(PlayDriver& game, TLocationB& location, const std::string& item, const std::string& target)
{
    Settle(game, location);
    game.PickItem(item);
    game.UseHeldItemOn(target);
}

bool InInventory(const TLocationB& location, const std::string& name)
{
    const Brio::Inventory& inventory = *location.GetInventory();
    for (int place = 0; place < Brio::Inventory::kPlaces; ++place)
        for (const auto& item : inventory.GetGroup(place).items)
            if (item && item->GetName() == name)
                return true;
    return false;
}

// An item lying in the entrance, visible.
bool InScene(TLocationB& location, const std::string& name)
{
    std::vector<Brio::ObjectsContainer::ObjectPtr> objects;
    location.Entrance().container->GetObjects(objects);
    for (const auto& object : objects)
        if (object && object->GetName() == name && object->IsVisible())
            return true;
    return false;
}

} // namespace

TEST(LocationB, EntryState)
{
    PlayDriver game(PlayerAtB());
    TLocationB& location = Enter(game);
    EXPECT_TRUE(InInventory(location, "Machete"));
    for (const char* item : {"BlCrys", "StoneL", "Rock", "Stick"})
        EXPECT_TRUE(InScene(location, item)) << item;
    ASSERT_TRUE(location.GetEye(0));
    EXPECT_EQ(location.GetEye(0)->GetItem()->GetName(), "GreenCrys");
    EXPECT_TRUE(location.GetEye(0)->IsLocked());
    const auto glow = location.Entrance().scene->GetContentAs<Brio::TFaderInf>("_root.EyeGGlow");
    ASSERT_TRUE(glow);
    EXPECT_TRUE(glow->IsRunning() && glow->IsLooping()) << "the green eye glows";
    EXPECT_EQ(location.GetEyesCorrect(), 1);
    EXPECT_EQ(location.GetCrystalsPlaced(), 1);
    EXPECT_FALSE(location.GetEye(1) || location.GetEye(2) || location.GetEye(3)) << "the other eyes come with the snakes";
    ASSERT_TRUE(location.GetGatePointer());
    EXPECT_FALSE(location.GetGatePointer()->IsEnabled());
    EXPECT_THAT(location.DescribeOwnFields(), HasSubstr("passage kept"));
    EXPECT_THAT(game.ScreenNames(), testing::ElementsAre("TMenuScreen", "TLocationB"));
}
