// The test location on the location frame, played in the real game on its generated data: it is
// entered through the main menu's Play as the menu's factory makes it, plays its first-entry
// cutscene, then a player picks and uses items, fills the pedestal, switches between the camp and
// the cave, clears the niche's hidden objects, solves the casket's puzzle, leaves through the
// HUD's exit and comes back to the same state, and leaves through the tunnel: the end cutscene,
// the game's labyrinth solved by its solver, and the next location.

#include "support/game/PlayDriver.h"

#include "framework/profiles/PlayerProfile.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/minigames/labyrinth/Labirynth.h"
#include "game/screens/MenuScreen.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/LocationTest.h"
#include "support/game/StateDump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;
using BrioTest::TLocationTest;

namespace {

// The player's profile continues in "TLocationA", whose factory row the test fills with the
// test location; its successor row "TLocationB" gets another one. The labyrinth's tutorial was
// seen before.
BrioTest::PlayOptions TesterOptions()
{
    BrioTest::PlayOptions options;
    Brio::ProfileSeed seed;
    seed.location = "TLocationA";
    seed.completedGames = {"TLabirynth"};
    options.profile = seed;
    return options;
}

// The main menu does not choose its player yet: the tool's player is selected as the menu will.
void SelectTester()
{
    ASSERT_TRUE(Brio::SelectPlayerProfile(L"Tester"));
}

void FillRows(PlayDriver& game)
{
    Brio::LocationFactory& factory = game.App().GetLocationFactory();
    factory.SetMaker("TLocationA", [](Brio::IGameApp* app) { return std::make_shared<TLocationTest>(app, "TLocationB"); });
    factory.SetMaker("TLocationB", [](Brio::IGameApp* app) { return std::make_shared<TLocationTest>(app, "TMemoBoard"); });
}

TLocationTest* LocationUnderTest(PlayDriver& game)
{
    return dynamic_cast<TLocationTest*>(game.TopScreen());
}

// Until the location's scene is built and its save read and written.
TLocationTest& WaitForBuiltFrame(PlayDriver& game)
{
    game.FastForwardUntil(
        [&game] {
            TLocationTest* location = LocationUnderTest(game);
            return location && location->IsSceneReady() && !location->IsLoadPending() && !location->IsSavePending();
        },
        "the test location built");
    game.Run(0.5f);
    return *LocationUnderTest(game);
}

// Play in the menu, then the location built.
TLocationTest& EnterThroughPlayFrame(PlayDriver& game)
{
    game.WaitForScreen("TMenuScreen");
    game.FastForwardUntil(
        [&game] {
            const auto* menu = dynamic_cast<Brio::TMenuScreen*>(game.TopScreen());
            return menu && menu->GetMenuScene();
        },
        "the menu built");
    game.Run(1.0f);
    game.Click("_root.Menu.button1");
    return WaitForBuiltFrame(game);
}

std::string DumpFrame(const TLocationTest& location)
{
    return BrioTest::DumpLocationState(location, location.DescribeOwnFields());
}

void WaitForInventoryFrame(PlayDriver& game, TLocationTest& location)
{
    game.WaitUntil([&] { return location.GetInventory()->GetFlights().empty(); }, "the item in the inventory");
}

// Until no start hint, tutorial or message covers the scene and the HUD takes input again (it
// blocks it for a moment when the location waits out a fade).
void SettleFrame(PlayDriver& game, TLocationTest& location)
{
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    game.WaitUntil(
        [&] {
            return !location.IsTutorialVisible() && !location.IsMessageVisible() && (!hud || !hud->IsClosing());
        },
        "nothing over the scene", 120.0f);
}

// The profile's player with the factory rows filled, in the menu.
void StartInMenu(PlayDriver& game)
{
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    SelectTester();
    FillRows(game);
}

// Play for the first time: the opening cutscene over the location being built beneath it.
TLocationTest& FirstEntry(PlayDriver& game)
{
    game.Click("_root.Menu.button1");
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "the opening cutscene");
    EXPECT_EQ(game.ScreenNames().at(1), "TLocationTest") << "the location beneath the cutscene";
    EXPECT_TRUE(Brio::GetCurrentPlayerProfile()->GetBool(TLocationTest::kCutsceneFlag, false));
    TLocationTest& location = WaitForBuiltFrame(game);
    SettleFrame(game, location);
    return location;
}

// The camp's key opens the chest; the cave's idol goes onto the pedestal.
void OpenChestAndPlaceIdol(PlayDriver& game, TLocationTest& location)
{
    game.Click("TestKey");
    WaitForInventoryFrame(game, location);
    game.PickItem("TestKey");
    game.UseHeldItemOn("Chest");
    EXPECT_THAT(location.DescribeOwnFields(), testing::HasSubstr("chest 1"));

    game.Click("CaveEntrance");
    EXPECT_EQ(location.GetCurrentSubGame(), &location.Cave());
    SettleFrame(game, location);
    game.Click("TestIdol");
    WaitForInventoryFrame(game, location);
    game.PickItem("TestIdol");
    game.UseHeldItemOn("Pedestal");
    EXPECT_THAT(location.DescribeOwnFields(), testing::HasSubstr("idol 1"));
    // The critical moment shows for its display time, then fades out.
    game.Run(4.0f);
    SettleFrame(game, location);
}

std::vector<ExpectedMiss> ExpectedMissesFrame()
{
    std::vector<ExpectedMiss> expected = BrioTest::ExpectedMisses(BrioTest::DescribedLocation("TLocationTest"));
    const std::vector<ExpectedMiss> common = {
        {Brio::LookupKind::Resource, "SND_COMMON_*", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::File, "SND_COMMON_*", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_COMMON_ITEM_PICK_UP", "not in the common data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_ITEM_FLOATING", "not in the common data yet"},
        {Brio::LookupKind::File, "properties\\localized\\Tutorial.xml", "the common tutorial texts are not in the demo data yet"},
    };
    expected.insert(expected.end(), common.begin(), common.end());
    return expected;
}

} // namespace

TEST(LocationFrame, Walkthrough)
{
    PlayDriver game(TesterOptions());
    StartInMenu(game);
    TLocationTest& location = FirstEntry(game);
    OpenChestAndPlaceIdol(game, location);

    // The niche's hidden objects, then back in the cave with the inventory.
    game.Click("Niche");
    EXPECT_EQ(location.GetCurrentSubGame(), &location.Niche().GetSubGame());
    const int elements = static_cast<int>(location.Niche().GetElements().size());
    ASSERT_GT(elements, 0);
    for (int k = 1; k <= elements; ++k) {
        SettleFrame(game, location);
        game.Click("_root.Element" + std::to_string(k));
    }
    game.WaitUntil([&] { return location.GetCurrentSubGame() == &location.Cave(); }, "back in the cave");
    game.WaitUntil([&] { return location.GetInventory()->IsActive(); }, "the inventory back");
    EXPECT_THAT(location.DescribeOwnFields(), testing::HasSubstr("hidden objects 1"));

    // The casket's puzzle in the camp, solved by its solver: the result, then the exit member.
    SettleFrame(game, location);
    game.Click("CaveExit");
    EXPECT_EQ(location.GetCurrentSubGame(), &location.Camp());
    SettleFrame(game, location);
    game.Click("Casket");
    game.WaitForScreen("TestMinigame");
    const Brio::GamesBase* puzzle = location.GetPuzzle().get();
    game.SolveMinigame();
    game.WaitForScreen("TLocationTest");
    game.WaitUntil([&] { return location.GetInventory()->IsActive(); }, "the inventory back");
    EXPECT_EQ(location.GetPuzzleExits(), 1);
    EXPECT_THAT(location.DescribeOwnFields(), testing::HasSubstr("puzzle 1"));
    EXPECT_THAT(location.DescribeOwnFields(), testing::HasSubstr("casket pointer off"));
    EXPECT_EQ(location.GetPuzzle().get(), puzzle) << "kept for a later launch";
    SettleFrame(game, location);
    game.Click("CaveEntrance");
    SettleFrame(game, location);

    // Leaving through the HUD's exit writes the save; Play again restores it.
    const std::string played = DumpFrame(location);
    // The location left, by its handle: Play builds a new one from the save.
    const std::weak_ptr<Brio::Widget> left = game.App().GetScreens().back();
    ASSERT_EQ(left.lock().get(), &location);
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    TLocationTest& again = EnterThroughPlayFrame(game);
    EXPECT_TRUE(left.expired()) << "the location left is released";
    EXPECT_EQ(DumpFrame(again), played);
    EXPECT_EQ(again.GetCurrentSubGame(), &again.Cave()) << "where the player left";
    SettleFrame(game, again);

    // The tunnel: the end cutscene, the game's labyrinth on the location's level solved by its
    // solver, the next location.
    game.Click("Tunnel");
    game.FastForwardToScreen("TLabirynth");
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLabirynth"}));
    const auto* labyrinth = dynamic_cast<const Brio::TLabirynth*>(game.TopScreen());
    ASSERT_NE(labyrinth, nullptr);
    EXPECT_EQ(labyrinth->GetLevelPath(), "properties\\MinigameInstances\\Labirynth\\1.bin");
    // The solver's moves made as a player makes them; the walk to the goal fast-forwarded.
    game.FastForwardUntil([&] { return labyrinth->IsReadyForMove() && !labyrinth->IsOverlayFading(); },
                          "the labyrinth's build, out of the black");
    const std::vector<Brio::sMinigameMove> moves = labyrinth->GetSolution();
    ASSERT_FALSE(moves.empty());
    for (const Brio::sMinigameMove& move : moves) {
        ASSERT_EQ(move.kind, Brio::sMinigameMove::kClick);
        game.FastForwardUntil([&] { return labyrinth->IsReadyForMove(); }, "the labyrinth ready for a move");
        game.Click(move.at.name.empty() ? BrioTest::Aim::At(move.at.x, move.at.y) : BrioTest::Aim(move.at.name));
    }
    game.FastForwardUntil([&game] { return LocationUnderTest(game) && LocationUnderTest(game)->IsSceneReady(); }, "the next location");
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationTest"}));

    // The driver looks for a HUD clip in the location's scene before the HUD's; the tests'
    // minigame sets none of a sub-view's values.
    std::vector<ExpectedMiss> expected = ExpectedMissesFrame();
    for (const char* value : {"MajorHint*", "HighlightPos", "LocationStartHint", "mb*"})
        expected.push_back({Brio::LookupKind::SceneVariable, value, "the tests' minigame sets no sub-view values"});
    expected.push_back({Brio::LookupKind::Clip, "_root.exit", "looked for in the location's scene before the HUD's"});
    expected.push_back(
        {Brio::LookupKind::Clip, "_root.YESNO.YES_CLIP.YesBtn", "looked for in the location's scene before the HUD's"});
    const auto missed = game.GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

TEST(LocationFrame, PlayWithoutTheLocationInTheBuildSaysSo)
{
    PlayDriver game(TesterOptions());
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    SelectTester();
    game.App().GetLocationFactory().SetMaker("TLocationA", Brio::LocationMaker());
    game.Click("_root.Menu.button1");
    game.Run(1.0f);
    EXPECT_EQ(game.GetMessages(), std::vector<std::string>{"TLocationA is not part of this build yet"});
    EXPECT_EQ(game.ScreenNames(), std::vector<std::string>{"TMenuScreen"});
}
