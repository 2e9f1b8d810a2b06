// Location A played in the real game on its generated data: a new player starts a new game,
// skips cutscene 1, reads the tutorial through, finds the excavations' hidden objects, opens the
// chest, leaves to the menu and comes back to the same state, skips the casket's rotate game,
// opens the shed, cuts the path and walks on: the hand-over asks the factory for location B.

#include "support/game/PlayDriver.h"

#include "framework/profiles/PlayerProfile.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hud/MenuWidget.h"
#include "game/core/MinigamePointer.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/a/TLocationA.h"
#include "game/minigames/pipes/RotateGame.h"
#include "game/screens/MenuScreen.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/StateDump.h"
#include "support/TempFolder.h"

#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Brio::TLocationA;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;
using testing::HasSubstr;

namespace {

// The game on a fresh per-user folder: the menu asks for the first player's name.
BrioTest::PlayOptions FreshStart(const BrioTest::TempFolder& home)
{
    BrioTest::PlayOptions options;
    options.dataHome = home.Path();
    return options;
}

// The first player made through the menu's name entry.
void MakeNewPlayer(PlayDriver& game)
{
    game.FastForwardUntil(
        [&game] {
            const auto* menu = dynamic_cast<Brio::TMenuScreen*>(game.TopScreen());
            return menu && menu->IsCreateFrameOpen();
        },
        "the create-profile frame");
    game.TypeText("Tester");
    game.PressKey(platform::keys::Enter);
    ASSERT_TRUE(Brio::GetCurrentPlayerProfile());
}

TLocationA* Location(PlayDriver& game)
{
    return dynamic_cast<TLocationA*>(game.TopScreen());
}

// Until the location's scene is built and its save read.
TLocationA& WaitForBuilt(PlayDriver& game)
{
    game.FastForwardUntil(
        [&game] {
            TLocationA* location = Location(game);
            return location && location->IsSceneReady() && !location->IsLoadPending() && !location->IsSavePending();
        },
        "location A built");
    game.Run(0.5f);
    return *Location(game);
}

// The menu built, then its Play button ("New game" while there is no game in progress).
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

// Until no start hint, tutorial or message covers the scene and the HUD takes input again.
void Settle(PlayDriver& game, TLocationA& location)
{
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    game.FastForwardUntil(
        [&] {
            return !location.IsTutorialVisible() && !location.IsMessageVisible() && (!hud || !hud->IsClosing());
        },
        "nothing over the scene", 120.0f);
}

void WaitForFlights(PlayDriver& game, TLocationA& location)
{
    game.WaitUntil([&] { return location.GetInventory()->GetFlights().empty(); }, "the item's flight over");
}

// The casket pointer's arrow waves while it is on; the phase of its wave is not saved.
std::string Dump(const TLocationA& location)
{
    std::string dump = BrioTest::DumpLocationState(location, location.DescribeOwnFields());
    for (const char* line : {"object M1 @", "contains M1 @"}) {
        const std::size_t at = dump.find(line);
        if (at != std::string::npos)
            dump.erase(at + std::strlen(line), dump.find('\n', at) - at - std::strlen(line));
    }
    return dump;
}

// A frame drawn at a checkpoint: its checksum, a frame of a repeatable run.
std::uint64_t Checkpoint(PlayDriver& game)
{
    game.Step(1);
    return game.GetFrameChecksums().back();
}

std::vector<ExpectedMiss> ExpectedMisses()
{
    std::vector<ExpectedMiss> expected = BrioTest::ExpectedMisses(BrioTest::DescribedLocation("TLocationA"));
    const std::vector<ExpectedMiss> common = {
        {Brio::LookupKind::Resource, "SND_COMMON_HMMM_02", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::File, "SND_COMMON_*", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_COMMON_*", "not in the common data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_ITEM_FLOATING", "not in the common data yet"},
        {Brio::LookupKind::Clip, "_root.exit", "looked for in the location's scene before the HUD's"},
        {Brio::LookupKind::Clip, "_root.YESNO.YES_CLIP.YesBtn", "looked for in the location's scene before the HUD's"},
        {Brio::LookupKind::Clip, "_root.MinigameEndButt.ButtonClip.Button",
         "looked for in the minigame's scene before the HUD's"},
    };
    for (const char* value : {"MajorHint*", "HighlightPos", "LocationStartHint", "mb*"})
        expected.push_back({Brio::LookupKind::SceneVariable, value, "the rotate game's scene sets no sub-view values"});
    expected.insert(expected.end(), common.begin(), common.end());
    return expected;
}

} // namespace

TEST(LocationA, Walkthrough)
{
    BrioTest::TempFolder home;
    PlayDriver game(FreshStart(home));
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    MakeNewPlayer(game);
    std::vector<std::uint64_t> frames;

    // New game: cutscene 1 over A, which is built beneath it; its skip button ends it.
    ClickPlay(game);
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "cutscene 1");
    EXPECT_EQ(game.ScreenNames().at(1), "TLocationA") << "the location beneath the cutscene";
    EXPECT_TRUE(Brio::GetCurrentPlayerProfile()->GetBool(TLocationA::kCutsceneFlag, false));
    game.Run(0.5f);
    game.Click("Skip");
    TLocationA& location = WaitForBuilt(game);
    EXPECT_FALSE(location.IsTutorialDone());
    frames.push_back(Checkpoint(game));

    // The tutorial: the start hint closes, the chest's close-up, then the excavations'.
    Settle(game, location);
    game.FastForwardUntil([&] { return location.IsTutorialVisible(); }, "the tutorial's first panel");
    game.Click("Chest");
    game.FastForwardUntil(
        [&] { return location.GetExcavationsObject()->IsActive() && location.IsTutorialVisible(); },
        "the tutorial's second panel");
    frames.push_back(Checkpoint(game));
    game.Click("Excavations");
    EXPECT_TRUE(location.IsTutorialDone());
    EXPECT_TRUE(Brio::IsGameCompleted(TLocationA::kClassName));

    // The excavations' hidden objects; back in A with the ChestKey in the inventory.
    game.FastForwardUntil([&] { return location.GetCurrentSubGame() == &location.Excavations().GetSubGame(); },
                          "the excavations");
    const int elements = static_cast<int>(location.Excavations().GetElements().size());
    ASSERT_GT(elements, 0);
    for (int k = 1; k <= elements; ++k) {
        Settle(game, location);
        game.Click("_root.Element" + std::to_string(k));
    }
    game.FastForwardUntil([&] { return location.GetCurrentSubGame() == &location.SceneA(); }, "back in the camp");
    game.FastForwardUntil([&] { return location.GetInventory()->IsActive(); }, "the inventory back");
    EXPECT_TRUE(location.IsHoDone());
    WaitForFlights(game, location);
    frames.push_back(Checkpoint(game));

    // The ChestKey on the Chest: the Machete is taken.
    Settle(game, location);
    game.PickItem("ChestKey");
    game.UseHeldItemOn("Chest");
    EXPECT_THAT(location.DescribeOwnFields(), HasSubstr("chest 1"));
    ASSERT_TRUE(location.GetMachete());
    EXPECT_EQ(location.GetMachete()->GetName(), "Machete");
    WaitForFlights(game, location);
    Settle(game, location);

    // Leaving through the HUD's exit writes the save; Play restores it, without the cutscene.
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    // The quit question holds the location still.
    const std::string played = Dump(location);
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    ClickPlay(game);
    game.FastForwardUntil(
        [&game] {
            TLocationA* entered = Location(game);
            return entered && entered->IsSceneReady() && !entered->IsLoadPending();
        },
        "location A loaded");
    TLocationA& again = *Location(game);
    EXPECT_NE(&again, &location);
    EXPECT_EQ(Dump(again), played);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationA"})) << "no cutscene again";
    frames.push_back(Checkpoint(game));
    Settle(game, again);

    // The casket's rotate game, skipped through the HUD: the ShedKey taken. (Its own tutorial is
    // its own tests' concern: the player has seen it.)
    Brio::AddCompletedGame(Brio::TRotateGame::kClassName);
    game.FastForwardUntil([&] { return again.GetCasketPointer() && again.GetCasketPointer()->IsEnabled(); },
                          "the casket's pointer");
    game.Click("casket");
    game.FastForwardToScreen(Brio::TRotateGame::kClassName);
    const auto* rotateHud = dynamic_cast<const Brio::TMenuWidget*>(again.GetRotateGame()->GetHud().get());
    ASSERT_TRUE(rotateHud);
    // The player's first trophy (the hidden objects found fast) may come meanwhile, as the
    // trophy tutorial that a click closes.
    game.FastForwardUntil([&] { return rotateHud->IsEndButtonShown() || rotateHud->IsTrophyShown(); },
                          "the rotate game's skip button", 120.0f);
    if (rotateHud->IsTrophyShown()) {
        game.Click(BrioTest::Aim::At(512.0f, 450.0f));
        game.FastForwardUntil([&] { return rotateHud->IsEndButtonShown(); }, "the rotate game's skip button", 120.0f);
    }
    game.SkipMinigame();
    game.FastForwardToScreen(TLocationA::kClassName);
    game.FastForwardUntil([&] { return again.GetShedKey() != nullptr; }, "the ShedKey taken");
    WaitForFlights(game, again);
    EXPECT_THAT(again.DescribeOwnFields(), HasSubstr("casket opened 1, casket locked 0"));
    EXPECT_THAT(again.DescribeOwnFields(), HasSubstr("casket pointer -"));

    // The ShedKey on the shed: its moment, then the torch.
    Settle(game, again);
    game.PickItem("ShedKey");
    game.UseHeldItemOn("shed");
    game.FastForwardUntil([&] { return again.IsTorchTaken(); }, "the torch", 30.0f);
    Settle(game, again);
    frames.push_back(Checkpoint(game));

    // The Machete on the path, then a click on the path: the hand-over asks for location B.
    game.PickItem("Machete");
    game.UseHeldItemOn("path");
    EXPECT_TRUE(again.IsPathCleared());
    EXPECT_TRUE(again.GetPathPointer()) << "the arrow on to B";
    // The Machete goes with the player: back into the inventory.
    game.RightClick("path");
    WaitForFlights(game, again);
    EXPECT_FALSE(again.GetHeldItem());
    Settle(game, again);
    // The path trace was revealed by the build: the player leaves 0.5 s after the click; a
    // second click meanwhile starts no second departure.
    game.Click("path");
    game.Click("path");
    game.FastForwardUntil([&] { return !Location(game); }, "the departure", 10.0f);
    const std::vector<std::string> screens = game.ScreenNames();
    const std::vector<std::string>& messages = game.GetMessages();
    const bool bPushed = !screens.empty() && screens.back() == "TLocationB";
    const bool bNotBuilt = std::count(messages.begin(), messages.end(), "TLocationB is not part of this build yet") == 1;
    EXPECT_TRUE(bPushed != bNotBuilt) << "one location B asked of the factory; screens: " << testing::PrintToString(screens)
                                      << ", messages: " << testing::PrintToString(messages);

    for (std::uint64_t frame : frames)
        EXPECT_NE(frame, 0u);
    const auto missed = game.GetUnexpectedLookups(ExpectedMisses());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}
