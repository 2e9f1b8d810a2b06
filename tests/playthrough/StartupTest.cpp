// The real game from its first frame on the demo data: the splash, the loading screen, the intro
// and the main menu, the menu's commands as a player gives them, the window's close button and
// the exit question that ends the game; and the "/cutscene" switch, which plays one cutscene
// alone.
#include "support/game/Gallery.h"
#include "support/game/PlayDriver.h"
#include "support/game/PlayHelpers.h"

#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/cutscenes/Cutscene.h"
#include "game/screens/ChooseProfileWidget.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/SettingsDialog.h"
#include "game/screens/TrophyRoom.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using BrioTest::Aim;
using BrioTest::CountDistinct;
using BrioTest::MenuOnTop;
using BrioTest::PlayDriver;
using testing::HasSubstr;
namespace keys = platform::keys;

namespace {

// The screens that came on top, in order, as the driver's log has them.
std::vector<std::string> StartupScreensOnTop(const PlayDriver& game)
{
    std::vector<std::string> screens;
    const std::string marker = " screen ";
    for (const std::string& line : game.GetActionLog()) {
        const std::size_t at = line.find(marker);
        const std::size_t end = line.rfind(" on top");
        if (at != std::string::npos && end != std::string::npos && end > at)
            screens.push_back(line.substr(at + marker.size(), end - at - marker.size()));
    }
    return screens;
}

// The main menu on top, its parts in place after their slide and wobble.
void ReachSettledMenu(PlayDriver& game)
{
    game.FastForwardToScreen("TMenuScreen");
    game.FastForward(3.0f);
}

} // namespace

TEST(Startup, TheSplashTheLoadingScreenAndTheIntroLeadToTheMainMenu)
{
    PlayDriver game;
    game.Start();
    EXPECT_EQ(game.ScreenNames(), std::vector<std::string>{"Brio::TSplashScreen"});
    const int first = game.GetFrameCount();
    game.WatchForScreen("LoadingScreen");
    const std::vector<std::uint64_t> splash = game.ChecksumsSince(first);
    EXPECT_GT(CountDistinct(splash), 20u) << "the splash fades in and out";
    game.WaitForScreen("WowScreen");
    EXPECT_TRUE(game.App().IsLoadingDone());
    EXPECT_EQ(game.App().GetLoadingError(), "");
    const int intro = game.GetFrameCount();
    game.WatchForScreen("TMenuScreen");
    EXPECT_GT(CountDistinct(game.ChecksumsSince(intro)), 20u) << "the intro's picture and title fade";
    EXPECT_EQ(game.ScreenNames(), std::vector<std::string>{"TMenuScreen"});
    EXPECT_EQ(StartupScreensOnTop(game),
              (std::vector<std::string>{"Brio::TSplashScreen", "Brio::LoadingScreen", "Brio::WowScreen", "TMenuScreen"}));

    // The menu slides in and wobbles, then its glows pulse.
    const int menu = game.GetFrameCount();
    game.Watch(3.0f);
    const std::vector<std::uint64_t> frames = game.ChecksumsSince(menu);
    EXPECT_GT(CountDistinct(frames), 60u);
    EXPECT_TRUE(MenuOnTop(game).GetMenuScene()->GetClip("_root.Menu.menu_glow")->IsVisible());
    BrioTest::AddToGallery(game, "MainMenu");
    EXPECT_FALSE(game.App().GetClassSettings().empty());
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
}

TEST(Startup, TheWindowsCloseButtonWaitsForTheMenuThenItsQuestionEndsTheGame)
{
    PlayDriver game;
    game.Start();
    game.FastForwardToScreen("WowScreen");
    // The intro cannot ask: the request waits, tried again every 2 s, until the menu asks it.
    game.CloseWindow();
    EXPECT_FALSE(game.HasEnded());
    game.WaitForScreen("TMenuScreen");
    game.WaitUntil([&] { return MenuOnTop(game).IsExitQuestionShown(); }, "the exit question", 2.5f);
    EXPECT_TRUE(MenuOnTop(game).GetMenuScene()->GetClip("_root.YESNO")->IsVisible());

    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    EXPECT_EQ(game.WaitForEnd(1.0f), 0);
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
}

TEST(Startup, TheMenusCommandsAsAPlayerGivesThem)
{
    // A player of an earlier run: the menu starts with that player instead of asking for a name.
    BrioTest::PlayOptions options;
    Brio::ProfileSeed seed;
    seed.location = "TLocationC";
    options.profile = seed;
    PlayDriver game(options);
    game.Start();
    ReachSettledMenu(game);
    EXPECT_TRUE(MenuOnTop(game).IsPlayerNameFrameShown());

    // Options: the dialog opens and its close button closes it.
    game.Click("_root.Menu.button2");
    ASSERT_NE(MenuOnTop(game).GetOptions(), nullptr);
    EXPECT_TRUE(MenuOnTop(game).GetOptions()->IsShown());
    game.Click(Brio::SettingsDialog::kCloseId);
    EXPECT_FALSE(MenuOnTop(game).GetOptions()->IsShown());

    // Trophies: the room replaces the menu, and its close brings the menu back.
    game.Click("_root.Bar.button4");
    game.WaitUntil([&] {
        auto* room = dynamic_cast<Brio::TTrophyRoom*>(game.TopScreen());
        return room && room->IsBuilt() && !room->IsOverlayFading();
    }, "the trophy room built, out of the black", 1.0f);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TTrophyRoom"}));
    game.Click("_root.ExitButton");
    game.WaitForScreen("TMenuScreen", 1.0f);
    game.Run(2.0f);

    // Play continues where the player's game stands, a location not in this build yet (a name
    // the factory does not know starts a new game, in location A, whose row is emptied here as
    // in a build without it).
    game.App().GetLocationFactory().SetMaker("TLocationA", Brio::LocationMaker());
    const std::string notBuilt = "TLocationA is not part of this build yet";
    game.Click("_root.Menu.button1");
    EXPECT_EQ(game.ScreenNames(), std::vector<std::string>{"TMenuScreen"});
    EXPECT_EQ(game.GetMessages(), std::vector<std::string>{notBuilt});
    // The rebuilt menu shows the new-game mark with Play, on its sign: nothing on the menu looks
    // like a button that is not one, and a click on the mark is a click on Play.
    EXPECT_TRUE(MenuOnTop(game).GetMenuScene()->GetClip("_root.Menu.NewGameImg")->IsVisible());
    EXPECT_TRUE(game.Sees("_root.Menu.NewGameImg"));
    const Brio::BrioVector2 mark =
        MenuOnTop(game).GetMenuScene()->GetClip("_root.Menu.NewGameImg")->GetAbsolutePosition();
    game.Click(Aim::At(mark.x, mark.y));
    EXPECT_EQ(game.ScreenNames(), std::vector<std::string>{"TMenuScreen"});
    EXPECT_EQ(game.GetMessages(), (std::vector<std::string>{notBuilt, notBuilt}));

    // Exit asks; No keeps the menu.
    game.Click("_root.Menu.button3");
    EXPECT_TRUE(MenuOnTop(game).IsExitQuestionShown());
    game.Click("_root.YESNO.NO_CLIP.NoBtn");
    EXPECT_FALSE(MenuOnTop(game).IsExitQuestionShown());
    EXPECT_FALSE(MenuOnTop(game).GetMenuScene()->GetClip("_root.YESNO")->IsVisible());
    EXPECT_FALSE(game.HasEnded());

    // Credits: the cutscene replaces the menu, and its skip button brings back a rebuilt menu.
    Brio::ButtonEx* oldPlay = MenuOnTop(game).GetPlayButton();
    game.Click("_root.Bar.button5");
    game.WaitUntil([&] {
        auto* credits = dynamic_cast<Brio::Cutscene*>(game.TopScreen());
        return credits && credits->IsRunning();
    }, "the credits playing", 5.0f);
    auto* credits = dynamic_cast<Brio::Cutscene*>(game.TopScreen());
    EXPECT_EQ(credits->GetScriptPath(), "properties\\Cutscenes\\Credits.xml");
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "GamesBase"}));
    const int playing = game.GetFrameCount();
    game.Watch(2.0f);
    EXPECT_GT(CountDistinct(game.ChecksumsSince(playing)), 20u) << "the credits' title fades in";
    game.Click("Skip");
    game.WaitForScreen("TMenuScreen", 2.0f);
    EXPECT_EQ(game.ScreenNames(), std::vector<std::string>{"TMenuScreen"});
    game.Step();
    Brio::TMenuScreen& menu = MenuOnTop(game);
    EXPECT_NE(menu.GetPlayButton(), oldPlay) << "rebuilt";
    EXPECT_NE(menu.GetMenuScene()->GetClip("_root.Menu")->GetPosition().x, 512.0f) << "sliding in again";
    EXPECT_FALSE(menu.GetOptions()->IsShown());
    EXPECT_FALSE(menu.GetChooser()->IsVisible());
    game.FastForward(3.0f);

    // E quits at once.
    game.PressKey(keys::Letter('E'));
    EXPECT_EQ(game.WaitForEnd(1.0f), 0);
    EXPECT_EQ(game.GetMessages(), (std::vector<std::string>{notBuilt, notBuilt}));
}

TEST(Startup, TheCutsceneSwitchPlaysThatCutsceneAloneAndEndsWithIt)
{
    BrioTest::PlayOptions options;
    options.commandLine = "/cutscene properties\\Cutscenes\\Credits.xml";
    PlayDriver game(options);
    game.Start();
    ASSERT_EQ(game.ScreenNames(), std::vector<std::string>{"GamesBase"});
    auto* cutscene = dynamic_cast<Brio::Cutscene*>(game.TopScreen());
    ASSERT_NE(cutscene, nullptr);
    EXPECT_EQ(cutscene->GetScriptPath(), "properties\\Cutscenes\\Credits.xml");
    EXPECT_EQ(cutscene->GetSceneFile(), "properties\\SceneCutscene.xml");
    game.WaitUntil([&] { return cutscene->IsRunning(); }, "the cutscene playing", 1.0f);
    game.Run(1.0f);
    EXPECT_FALSE(game.App().AreSplashesDone());
    EXPECT_FALSE(game.App().IsLoadingDone()) << "no loading thread";
    EXPECT_EQ(game.FastForwardToEnd(30.0f), 0) << "the cutscene's end is the game's";
    EXPECT_EQ(StartupScreensOnTop(game), std::vector<std::string>{"GamesBase"}) << "no splash, loading screen or intro";
}
