// The rotating pipes in the real game on the demo data, opened by the launcher as a location
// opens them: the driver plays every level of location L's set by clicking the cells, the turns
// planned by the test from the pieces' ends along each level's hint path (the pipes have no
// solver); location A's set in single-level mode; and the skip through the HUD's button.
#include "game/minigames/pipes/HintPathPlan.h"
#include "game/minigames/pipes/PipesTestSupport.h"
#include "support/game/Gallery.h"
#include "support/game/MinigameLauncher.h"
#include "support/game/PlayDriver.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/WidgetFader.h"
#include "framework/core/System.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/core/HintEffects.h"
#include "game/core/MinigameSolution.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/pipes/RotateGame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using Brio::TRotateGame;
using BrioTest::MinigameLauncher;
using BrioTest::PlayDriver;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

using BrioTest::HintPathPlan;

const char* const kSceneL = "properties/SceneL_Rotate.xml";
const char* const kSceneA = "properties/SceneA_Rotate.xml";

// The pipes with the pointing frame of their tutorial in sight.
class WatchedPipes : public TRotateGame {
public:
    using TRotateGame::TRotateGame;
    using Brio::GamesBase::mHintBox1;
    using Brio::GamesBase::mHintBox2;
};

class RotatingPipes : public ::testing::Test {
protected:
    // A player who saw the tutorial (or a new one), at the main menu, and the launcher above it
    // opening the pipes of the scene file; each result heard with the levels solved ("stage 1",
    // "finished 3").
    void Launch(const char* scene, bool singleLevel, bool tutorialSeen = true)
    {
        BrioTest::PlayOptions options;
        Brio::ProfileSeed player;
        player.location = "TLocationA";
        if (tutorialSeen)
            player.completedGames = {TRotateGame::kClassName};
        options.profile = player;
        game = std::make_unique<PlayDriver>(options);
        game->Start();
        game->FastForwardToScreen("TMenuScreen");
        game->FastForwardUntil([] { return Brio::GetCurrentPlayerProfile() != nullptr; }, "the menu's player");
        launcher = std::make_shared<MinigameLauncher>([scene, singleLevel](MinigameLauncher&) {
            auto pipes = std::make_shared<WatchedPipes>(Brio::GetGameApp(), scene);
            if (singleLevel)
                pipes->SetSingleLevelMode();
            return pipes;
        });
        game->PushScreen(launcher);
        game->WaitForScreen(TRotateGame::kClassName);
        game->WaitUntil(
            [&] {
                return Pipes().IsSceneReady() && !Pipes().IsOverlayFading() &&
                       (!Pipes().GetOverlay() || !Pipes().GetOverlay()->IsVisible());
            },
            "the pipes' build, out of the black", 5.0f);
    }

    WatchedPipes& Pipes() const { return static_cast<WatchedPipes&>(*launcher->GetMinigame()); }
    int SavedLevel(const char* scene) const
    {
        return Brio::GetCurrentPlayerProfile()->GetInt(std::string(scene) + TRotateGame::kClassName, -1);
    }

    // The statistics of the builds, then of the close.
    static std::vector<std::string> Stages(int builds)
    {
        return std::vector<std::string>(static_cast<std::size_t>(builds), "OnStageStarted TRotateGame");
    }

    std::unique_ptr<PlayDriver> game;
    std::shared_ptr<MinigameLauncher> launcher;
};

TEST_F(RotatingPipes, EveryLevelOfLocationLsSetIsPlayedToTheLastWhichCloses)
{
    Launch(kSceneL, false);
    TRotateGame& pipes = Pipes();
    EXPECT_EQ(pipes.GetLevelCount(), 3);
    EXPECT_EQ(pipes.GetLevelIndex(), 0);
    const HintPathPlan plan(pipes);
    game->SolveMinigame(plan, 30.0f);
    game->WaitForScreen("MinigameLauncher", 10.0f);
    EXPECT_TRUE(pipes.IsAllDone());
    EXPECT_EQ(pipes.GetLevelIndex(), 3);
    EXPECT_EQ(SavedLevel(kSceneL), 3) << "the level index is kept as the player's progress";
    const std::vector<std::string>& heard = launcher->Heard();
    EXPECT_THAT(heard, ElementsAre("OnGameStarted TRotateGame", "OnStageStarted TRotateGame", "stage 1",
                                   "OnStageStarted TRotateGame", "stage 2", "OnStageStarted TRotateGame",
                                   "finished 3", "OnStageSolved TRotateGame",
                                   "OnMinigameSolved TRotateGame", "closed"));

    const std::vector<BrioTest::ExpectedMiss> expected = {
        {Brio::LookupKind::SceneVariable, "MajorHint*", "the minigame scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "HighlightPos", "the minigame scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "LocationStartHint", "the minigame scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "mb*", "the minigame scenes set no sub-view values"},
        {Brio::LookupKind::Clip, "_root.Question", "looked for in the minigame's scene before the HUD's"},
        {Brio::LookupKind::Clip, "_root.MinigameEndButt.ButtonClip.Button",
         "looked for in the minigame's scene before the HUD's"},
    };
    const auto missed = game->GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << "the demo data holds what the pipes ask for:\n"
                                << BrioTest::LookupRecorder::Describe(missed);
}

TEST_F(RotatingPipes, LocationAPlaysItsSecondLevelAloneWhichCloses)
{
    Launch(kSceneA, true);
    TRotateGame& pipes = Pipes();
    EXPECT_EQ(pipes.GetLevelIndex(), 1);
    EXPECT_EQ(pipes.GetLevelCount(), 2);
    EXPECT_TRUE(pipes.GetGrid().GetStartPlace() == (Brio::sPipePoint{Brio::kPipeDown, 0, 2}));
    BrioTest::AddToGallery(*game, "RotatingPipes");
    const HintPathPlan plan(pipes);
    game->SolveMinigame(plan, 60.0f);
    game->WaitForScreen("MinigameLauncher", 10.0f);
    EXPECT_EQ(SavedLevel(kSceneA), 2);
    EXPECT_THAT(launcher->Heard(), ElementsAre("OnGameStarted TRotateGame", "OnStageStarted TRotateGame",
                                               "finished 2", "OnStageSolved TRotateGame",
                                               "OnMinigameSolved TRotateGame", "closed"));
}

TEST_F(RotatingPipes, TheSkipAfterTheEmptyBarEndsTheSetUnsolved)
{
    Launch(kSceneL, false);
    TRotateGame& pipes = Pipes();
    const auto& hud = static_cast<const Brio::TMenuWidget&>(*pipes.GetHud());
    game->FastForwardUntil([&] { return hud.IsEndButtonShown(); }, "the finish/skip button", 90.0f);
    game->SkipMinigame();
    game->WaitForScreen("MinigameLauncher", 10.0f);
    EXPECT_FALSE(pipes.IsAllDone()) << "a skipped game is not solved";
    EXPECT_EQ(SavedLevel(kSceneL), 3) << "the level count, as after the last level";
    EXPECT_THAT(launcher->Heard(), ElementsAre("OnGameStarted TRotateGame", "OnStageStarted TRotateGame",
                                               "skipped 3", "OnStageFailed TRotateGame",
                                               "OnMinigameFailed TRotateGame", "closed"));
}

// A new player's tutorial: its close-up on the first cell ends with that cell's click (which
// turns it), and each following text with a click, until the tutorial is seen and the
// countdown runs.
TEST_F(RotatingPipes, ANewPlayersTutorialGoesOnWhenTheCellItPointsAtIsClicked)
{
    Launch(kSceneL, false, false);
    WatchedPipes& pipes = Pipes();
    const auto shown = [this](const std::string& text) {
        game->WaitUntil(
            [&] {
                const auto& messages = game->GetMessages();
                return std::find(messages.begin(), messages.end(), text) != messages.end();
            },
            text, 10.0f);
        game->Run(0.5f);
    };
    const BrioTest::Aim beside = BrioTest::Aim::At(120.0f, 300.0f);
    shown("tutorial ROTATE_HINT_1");
    game->Click(beside);
    shown("message ROTATE_HINT_2");
    game->Click(BrioTest::Aim(pipes.CellButtonId(0, 0)));
    for (const char* text : {"message ROTATE_HINT_3", "message ROTATE_HINT_4", "message ROTATE_HINT_6",
                             "message ROTATE_HINT_7"}) {
        shown(text);
        if (std::string(text) == "message ROTATE_HINT_4") {
            // The arrow points at the middle hinge's glow, wherever the board's hinges stand.
            const auto scene = pipes.GetMinigameScene();
            ASSERT_TRUE(scene);
            const auto glow = scene->GetClip("_root.Rotate.Hinges.GlowHinge2");
            ASSERT_TRUE(glow);
            ASSERT_TRUE(pipes.mHintBox1 && pipes.mHintBox1->IsVisible());
            const Brio::BrioVector2 at = glow->GetAbsolutePosition();
            EXPECT_FLOAT_EQ(pipes.mHintBox1->GetToX(), at.x);
            EXPECT_FLOAT_EQ(pipes.mHintBox1->GetToY(), at.y);
        }
        if (std::string(text) == "message ROTATE_HINT_6") {
            // The text about the hint comes with a close-up on the HUD's hint button, which
            // takes no click of its own.
            const auto& hud = static_cast<const Brio::TMenuWidget&>(*pipes.GetHud());
            ASSERT_TRUE(hud.GetHintButton());
            const Brio::ButtonEx& hint = *hud.GetHintButton();
            ASSERT_TRUE(pipes.mHintBox2 && pipes.mHintBox2->IsVisible());
            const Brio::Point corner = hint.GetAbsPos();
            EXPECT_NEAR(pipes.mHintBox2->GetToX(), corner.mX + hint.mWidth / 2.0f, 1.0f);
            EXPECT_NEAR(pipes.mHintBox2->GetToY(), corner.mY + hint.mHeight / 2.0f, 1.0f);
            EXPECT_FALSE(hint.mExclusiveAllowed);
        }
        game->Click(beside);
    }
    game->WaitUntil([&] { return pipes.IsTutorialSeen(); }, "the tutorial seen", 5.0f);
    const auto& hud = static_cast<const Brio::TMenuWidget&>(*pipes.GetHud());
    game->WaitUntil([&] { return hud.IsCountdownRunning(); }, "the countdown", 5.0f);
}

} // namespace
