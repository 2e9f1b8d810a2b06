// The frame of the puzzle minigames in the real game on the demo data: from the main menu a
// launcher opens the test minigame as a location would; the HUD changes to the minigame layout,
// the countdown bar runs out, the finish/skip button slides in and skips the game, and the
// launcher hears its callbacks and the statistics. A minigame left through the HUD's exit, opened
// again, built with a bad tuning value, and solved.
#include "support/game/Gallery.h"
#include "support/game/MinigameLauncher.h"
#include "support/game/PlayDriver.h"
#include "support/game/TestMinigame.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using BrioTest::Aim;
using BrioTest::MinigameLauncher;
using BrioTest::PlayDriver;
using BrioTest::TestMinigame;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// A player of the demo data, at the main menu.
BrioTest::PlayOptions MinigameWithPlayer(std::vector<std::string> completed = {})
{
    BrioTest::PlayOptions options;
    Brio::ProfileSeed player;
    player.location = "TLocationA";
    player.completedGames = std::move(completed);
    options.profile = player;
    return options;
}

// The launcher pushed above the main menu with a test minigame of that scene, whose results
// the launcher writes down ("finished <lamps on>", "left <lamps on>").
std::shared_ptr<MinigameLauncher> PushLauncher(PlayDriver& game, std::string scene = TestMinigame::Scene())
{
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    game.FastForwardUntil([] { return Brio::GetCurrentPlayerProfile() != nullptr; }, "the menu's player");
    auto launcher = std::make_shared<MinigameLauncher>(
        [scene](MinigameLauncher&) { return std::make_shared<TestMinigame>(scene); });
    game.PushScreen(launcher);
    return launcher;
}

TestMinigame& Minigame(const MinigameLauncher& launcher)
{
    return static_cast<TestMinigame&>(*launcher.GetMinigame());
}

Brio::TMenuWidget& MinigameHud(const TestMinigame& minigame)
{
    return static_cast<Brio::TMenuWidget&>(*minigame.GetHud());
}

bool MinigameShown(const Brio::TMenuWidget& hud, const char* path)
{
    const Brio::ClipPtr clip = hud.GetScene()->GetClip(path);
    if (!clip || !clip->IsVisible())
        return false;
    const auto image = boost::dynamic_pointer_cast<Brio::TImageExRenderable>(clip->GetContent());
    return !image || image->IsVisible();
}

// Until the minigame is built and its HUD shows the minigame layout.
void WaitForMinigameLayout(PlayDriver& game, const TestMinigame& minigame)
{
    game.WaitForScreen("TestMinigame");
    game.WaitUntil([&] { return minigame.IsSceneReady() && !MinigameHud(minigame).IsPanelChanging(); },
                   "the minigame's panel", 10.0f);
}

TEST(MinigameFrame, ALaunchedMinigameRunsOutOfTimeIsSkippedAndReports)
{
    PlayDriver game(MinigameWithPlayer());
    const auto launcher = PushLauncher(game);
    game.WaitForScreen("TestMinigame");
    TestMinigame& minigame = Minigame(*launcher);
    EXPECT_THAT(game.ScreenNames(), ElementsAre("TMenuScreen", "MinigameLauncher", "TestMinigame"))
        << "pushed above the launcher";
    Brio::TMenuWidget& hud = MinigameHud(minigame);
    game.WaitUntil([&] { return hud.IsPanelChanging(); }, "the panel's change", 5.0f);
    EXPECT_EQ(hud.GetPanelMode(), 2);
    WaitForMinigameLayout(game, minigame);
    EXPECT_TRUE(MinigameShown(hud, "_root.S"));
    EXPECT_FALSE(MinigameShown(hud, "_root.E"));
    EXPECT_EQ(minigame.tutorials, 1) << "the player had not seen it";
    EXPECT_TRUE(MinigameShown(hud, "_root.ExMin"));
    EXPECT_TRUE(hud.GetExitMinigameButton()->GetHitWhenHidden());
    BrioTest::AddToGallery(game, "MinigameFrame");

    // The help page of the minigame, opened by the question button and closed by a click beside.
    ASSERT_TRUE(hud.GetQuestionScene()) << "the help page was given";
    game.Click("_root.Question");
    game.Run(1.0f);
    EXPECT_TRUE(hud.IsHelpShown());
    game.Click(Aim::AtGui(900.0f, 120.0f));
    game.Run(1.0f);
    EXPECT_FALSE(hud.IsHelpShown());

    // The tutorial's end starts the bar; after 60 s of play it is empty.
    game.WaitUntil([&] { return hud.IsCountdownRunning(); }, "the countdown", 10.0f);
    EXPECT_TRUE(Brio::IsGameCompleted("TestMinigame")) << "the tutorial is recorded as seen";
    EXPECT_TRUE(MinigameShown(hud, "_root.Progress"));
    EXPECT_FALSE(hud.IsEndButtonShown());
    game.FastForward(55.0f);
    EXPECT_GT(hud.GetBarValue(), 0.0f);
    EXPECT_FALSE(hud.IsEndButtonShown());
    game.FastForwardUntil([&] { return !hud.IsCountdownRunning(); }, "the empty bar", 10.0f);
    EXPECT_EQ(hud.GetBarValue(), 0.0f);
    EXPECT_TRUE(hud.IsEndButtonShown()) << "an empty bar brings the finish/skip button";

    game.SkipMinigame();
    EXPECT_TRUE(minigame.IsFinished());
    game.WaitForScreen("MinigameLauncher", 5.0f);
    EXPECT_THAT(game.ScreenNames(), ElementsAre("TMenuScreen", "MinigameLauncher"));
    EXPECT_THAT(launcher->Heard(), ElementsAre("OnGameStarted TestMinigame", "skipped 0", "OnStageSolved TestMinigame",
                                               "OnMinigameSolved TestMinigame", "closed"));

    const std::vector<BrioTest::ExpectedMiss> expected = {
        {Brio::LookupKind::SceneVariable, "MajorHint*", "the test scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "HighlightPos", "the test scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "LocationStartHint", "the test scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "mb*", "the test scenes set no sub-view values"},
        {Brio::LookupKind::Clip, "_root.Question", "looked for in the minigame's scene before the HUD's"},
        {Brio::LookupKind::Clip, "_root.MinigameEndButt.ButtonClip.Button",
         "looked for in the minigame's scene before the HUD's"},
    };
    const auto missed = game.GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << "the demo data holds what the frame asks for:\n"
                                << BrioTest::LookupRecorder::Describe(missed);
}

TEST(MinigameFrame, AMinigameLeftThroughTheHudIsOpenedAgainAsItWasLeft)
{
    PlayDriver game(MinigameWithPlayer({"TestMinigame"}));
    const auto launcher = PushLauncher(game);
    game.WaitForScreen("TestMinigame");
    TestMinigame& minigame = Minigame(*launcher);
    Brio::TMenuWidget& hud = MinigameHud(minigame);
    game.WaitUntil([&] { return hud.IsPanelChanging(); }, "the panel's change", 5.0f);
    game.Run(1.9f);
    EXPECT_TRUE(hud.IsPanelChanging());
    EXPECT_FALSE(hud.IsBarFilling() || hud.IsCountdownRunning()) << "no bar during the change";
    WaitForMinigameLayout(game, minigame);
    EXPECT_EQ(minigame.tutorials, 0) << "seen before";
    EXPECT_TRUE(hud.IsBarFilling()) << "the bar starts as the change ends";

    game.Click("Light2");
    EXPECT_EQ(minigame.GetLit(), 1);
    game.Click("_root.ExMin.Button");
    game.WaitForScreen("MinigameLauncher", 5.0f);
    EXPECT_TRUE(minigame.IsMinigameLeft());
    EXPECT_FALSE(minigame.IsFinished());
    EXPECT_THAT(launcher->Heard(), ElementsAre("OnGameStarted TestMinigame", "left 1", "OnStageFailed TestMinigame",
                                               "OnMinigameFailed TestMinigame", "closed"));
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(TestMinigame::kProgressKey, -1), 1)
        << "the progress is written when it leaves";

    // Opened again: the same object builds again with the lamp on and the help page it had.
    const boost::shared_ptr<Brio::Scene> help = hud.GetQuestionScene();
    ASSERT_TRUE(help);
    launcher->Launch();
    game.WaitForScreen("TestMinigame");
    EXPECT_EQ(launcher->GetMinigame().get(), &minigame);
    WaitForMinigameLayout(game, minigame);
    EXPECT_EQ(minigame.GetBuildCount(), 2);
    EXPECT_EQ(minigame.GetLit(), 1);
    EXPECT_EQ(hud.GetQuestionScene(), help) << "the help page stays";
    EXPECT_FALSE(minigame.IsMinigameLeft());

    // Solved through its own solver.
    game.SolveMinigame();
    game.WaitForScreen("MinigameLauncher", 5.0f);
    EXPECT_EQ(minigame.GetLit(), 3);
    EXPECT_THAT(launcher->Heard(), ElementsAre("OnGameStarted TestMinigame", "left 1", "OnStageFailed TestMinigame",
                                               "OnMinigameFailed TestMinigame", "closed", "OnGameStarted TestMinigame", "finished 3",
                                               "OnStageSolved TestMinigame", "OnMinigameSolved TestMinigame",
                                               "closed"));
}

TEST(MinigameFrame, ABadTuningValueOrSceneIsReportedAndTheMinigameLeaves)
{
    const struct {
        std::string scene;
        const char* message;
    } cases[] = {
        {TestMinigame::TuningScene(""), "the scene variable Lamps is missing"},
        {TestMinigame::TuningScene("three"), "the scene variable Lamps is not a number: 'three'"},
        {TestMinigame::TuningScene("9"), "the scene variable Lamps must be 1 to 5"},
        {"<board/>", "the scene does not read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        PlayDriver game(MinigameWithPlayer({"TestMinigame"}));
        const auto launcher = PushLauncher(game, c.scene);
        game.WaitForScreen("TestMinigame");
        game.WaitForScreen("MinigameLauncher", 5.0f);
        ASSERT_FALSE(game.GetMessages().empty());
        EXPECT_THAT(game.GetMessages().back(), HasSubstr("TestMinigame: "));
        EXPECT_THAT(game.GetMessages().back(), HasSubstr("TestMinigame.xml: " + std::string(c.message)));
        EXPECT_THAT(launcher->Heard(), ElementsAre("OnGameStarted TestMinigame", "left 0", "OnStageFailed TestMinigame",
                                                   "OnMinigameFailed TestMinigame", "closed"));
    }
}

} // namespace
