// The linked wheels in the real game on the demo data, opened by the test launcher as locations D
// and K open them: a new player's tutorial, then every stage solved through the minigame's own
// solver up to seven wheels and the win; a player leaving in the second stage; a resumed stage,
// turns both ways, a reset, the hint's arrows, the skip, a count left by a win, K's scenery.
#include "support/game/Gallery.h"
#include "support/game/MinigameLauncher.h"
#include "support/game/PlayDriver.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/wheels/MinigameWheels2D.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using Brio::TMinigameWheels2D;
using Brio::WheelsGame;
using BrioTest::Aim;
using BrioTest::MinigameLauncher;
using BrioTest::PlayDriver;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

namespace {

const char* const kProgressD = "DTMinigameWheels2D_LAST_WHEELS_NR";

// A player of the demo data with those ints, at the main menu; the tutorial seen when asked.
BrioTest::PlayOptions WheelsWithPlayer(bool tutorialSeen, std::vector<std::pair<std::string, int>> ints = {})
{
    BrioTest::PlayOptions options;
    Brio::ProfileSeed player;
    player.location = "TLocationA";
    player.ints = std::move(ints);
    if (tutorialSeen)
        player.completedGames = {"TMinigameWheels2D"};
    options.profile = player;
    return options;
}

class Wheels : public ::testing::Test {
protected:
    // The launcher above the main menu opens the wheels of the location, its results heard with
    // the stages solved ("finished 3", "left 1"); then until the HUD shows the minigame layout.
    void Open(const std::string& location = "D")
    {
        game->Start();
        game->FastForwardToScreen("TMenuScreen");
        game->FastForwardUntil([] { return Brio::GetCurrentPlayerProfile() != nullptr; }, "the menu's player");
        launcher = std::make_shared<MinigameLauncher>(
            [location](MinigameLauncher&) { return std::make_shared<TMinigameWheels2D>(Brio::GetGameApp(), location); });
        game->PushScreen(launcher);
        game->WaitForScreen("TMinigameWheels2D");
        game->WaitUntil(
            [&] {
                return Wheels2D().IsSceneReady() &&
                       !static_cast<Brio::TMenuWidget&>(*Wheels2D().GetHud()).IsPanelChanging();
            },
            "the minigame's panel", 10.0f);
    }

    TMinigameWheels2D& Wheels2D() const { return static_cast<TMinigameWheels2D&>(*launcher->GetMinigame()); }
    const WheelsGame& Model() const { return Wheels2D().GetGame(); }

    void WaitForInput()
    {
        game->WaitUntil([&] { return Wheels2D().IsReadyForMove(); }, "the wheels ready", 10.0f);
    }

    // The solver's turns clicked until the stages solved reach the number.
    void SolveStagesUpTo(int stages)
    {
        while (Model().GetStagesSolved() < stages) {
            WaitForInput();
            const std::vector<Brio::sMinigameMove> moves = Wheels2D().GetSolution();
            ASSERT_FALSE(moves.empty());
            for (const Brio::sMinigameMove& move : moves) {
                WaitForInput();
                game->Click(move.at.name);
            }
            game->WaitUntil([&] { return Model().GetStagesSolved() >= stages || Wheels2D().IsReadyForMove(); },
                            "the next stage", 10.0f);
        }
    }

    float Rotation(const std::string& path) const
    {
        const Brio::ClipPtr clip = Wheels2D().GetMinigameScene()->GetClip(path);
        return clip ? clip->GetTransformPtr()->GetRotationDegrees() : NAN;
    }

    // The centre's target wheel of that number is drawn (faded in, not out).
    bool CentreShows(int number) const
    {
        const auto fader = Wheels2D().GetMinigameScene()->GetContentAs<Brio::TFaderInf>(
            "_root.Table.CenterWheel" + std::to_string(number));
        return fader && fader->GetAlpha() > 0.5f;
    }

    // A wheel on the target glows in the target's colour, not in its picture's white.
    void ExpectGlowsInTargetColour() const
    {
        for (int arm = 1; arm <= Model().GetWheelCount(); ++arm) {
            const Brio::ClipPtr clip = Wheels2D().GetMinigameScene()->GetClip(TMinigameWheels2D::WheelClip(arm) + ".GoodGlow");
            const auto glow = clip ? boost::dynamic_pointer_cast<Brio::TImageExRenderable>(clip->GetContent()) : nullptr;
            ASSERT_TRUE(glow) << "arm " << arm;
            EXPECT_TRUE(glow->GetUseOwnColor()) << "arm " << arm;
            EXPECT_EQ(glow->GetColor().ToInt(), Model().GetTargetColor()) << "arm " << arm;
        }
    }

    // Every arm stays drawn where it stands; the wheels of arms 5 to 7 show (their fader started)
    // once they joined, and are not drawn until then: waiting under arm 4, a faint one stood
    // beside that arm's own wheel, turned another way.
    void ExpectArmsAndJoinedWheels(int count) const
    {
        for (int arm = 1; arm <= 7; ++arm) {
            const std::string path = "_root.Table.Arm" + std::to_string(arm);
            EXPECT_TRUE(Visible(path)) << "arm " << arm;
            if (arm < 5)
                continue;
            const auto fader = Wheels2D().GetMinigameScene()->GetContentAs<Brio::TFaderInf>(path + ".Wheel.WheelFader");
            ASSERT_TRUE(fader) << "arm " << arm;
            // Started: fading in, or faded in and held there.
            EXPECT_EQ(fader->IsRunning() || fader->IsFinished(), arm <= count) << "arm " << arm;
            if (arm > count) {
                EXPECT_FALSE(Visible(path + ".Wheel.Img")) << "arm " << arm << " waits undrawn";
            }
        }
    }

    bool Visible(const std::string& path) const
    {
        const Brio::ClipPtr clip = Wheels2D().GetMinigameScene()->GetClip(path);
        const auto image = clip ? boost::dynamic_pointer_cast<Brio::TImageExRenderable>(clip->GetContent()) : nullptr;
        return clip && clip->IsVisible() && (!image || image->IsVisible());
    }

    // Every name the run looked up is in the demo data, but for what the frame looks up in every
    // minigame.
    void ExpectDataComplete() const
    {
        const std::vector<BrioTest::ExpectedMiss> expected = {
            {Brio::LookupKind::SceneVariable, "MajorHint*", "the minigame's scene sets no sub-view values"},
            {Brio::LookupKind::SceneVariable, "HighlightPos", "the minigame's scene sets no sub-view values"},
            {Brio::LookupKind::SceneVariable, "LocationStartHint", "the minigame's scene sets no sub-view values"},
            {Brio::LookupKind::SceneVariable, "mb*", "the minigame's scene sets no sub-view values"},
            {Brio::LookupKind::Clip, "_root.Question", "looked for in the minigame's scene before the HUD's"},
            {Brio::LookupKind::Clip, "_root.MinigameEndButt.ButtonClip.Button",
             "looked for in the minigame's scene before the HUD's"},
            {Brio::LookupKind::Clip, "_root.ExMin.Button", "looked for in the minigame's scene before the HUD's"},
        };
        const auto missed = game->GetUnexpectedLookups(expected);
        EXPECT_TRUE(missed.empty()) << "the demo data holds what the wheels ask for:\n"
                                    << BrioTest::LookupRecorder::Describe(missed);
    }

    std::unique_ptr<PlayDriver> game;
    std::shared_ptr<MinigameLauncher> launcher;
};

// The angle modulo 360, in 0 to 360.
float Normalized(float degrees)
{
    const float turned = std::fmod(degrees, 360.0f);
    return turned < 0.0f ? turned + 360.0f : turned;
}

TEST_F(Wheels, ANewPlayerIsTaughtThenSolvesEveryStageAndWins)
{
    game = std::make_unique<PlayDriver>(WheelsWithPlayer(false));
    Open("D");
    TMinigameWheels2D& wheels = Wheels2D();
    EXPECT_EQ(Model().GetWheelCount(), 4);
    EXPECT_EQ(Model().GetTarget(), 1);
    EXPECT_FALSE(Model().IsSolved()) << "the first stage starts scrambled";
    EXPECT_FALSE(Visible("_root.background2")) << "D's scenery";
    EXPECT_TRUE(Visible("_root.background1"));

    // The tutorial: its panel, the close-up on the first wheel ended by its click, the reset's
    // message.
    game->WaitUntil([&] { return wheels.IsTutorialVisible(); }, "the tutorial's panel", 5.0f);
    game->Click(Aim::At(512.0f, 600.0f));
    game->Run(1.0f);
    const std::vector<int> before = Model().GetPositions();
    game->Click(TMinigameWheels2D::WheelClip(1));
    EXPECT_NE(Model().GetPositions(), before) << "the tutorial's click turns the first wheel";
    game->Run(1.0f);
    game->WaitUntil([&] { return game->GetMessages().back() == "message WHEELS2D_TUT_RESET"; }, "the reset's message",
                    5.0f);
    game->Click(Aim::At(512.0f, 600.0f));
    game->WaitUntil([&] { return Brio::IsGameCompleted("TMinigameWheels2D"); }, "the tutorial's end", 5.0f);

    // The solver's turns, stage after stage: seven wheels, then the win.
    BrioTest::AddToGallery(*game, "Wheels");
    game->SolveMinigame(30.0f);
    game->WaitForScreen("MinigameLauncher", 10.0f);
    EXPECT_TRUE(Model().IsWon());
    EXPECT_EQ(Model().GetWheelCount(), 8);
    EXPECT_TRUE(wheels.IsFinished());
    EXPECT_THAT(launcher->Heard(), Contains(testing::StartsWith("finished ")));
    EXPECT_THAT(launcher->Heard(), Not(Contains(testing::StartsWith("left"))));
    EXPECT_THAT(launcher->Heard(), Contains("OnMinigameSolved TMinigameWheels2D"));
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(kProgressD, -1), 8);
    ExpectDataComplete();
}

TEST_F(Wheels, APlayerLeavingInTheSecondStageTellsTheLocationOneStageSolved)
{
    game = std::make_unique<PlayDriver>(WheelsWithPlayer(true));
    Open("D");
    // The centre shows the first stage's target alone, in its colour.
    game->Run(1.0f);
    ExpectArmsAndJoinedWheels(4);
    EXPECT_TRUE(CentreShows(2));
    for (int other : {1, 3, 4})
        EXPECT_FALSE(CentreShows(other)) << "centre wheel " << other;
    ExpectGlowsInTargetColour();
    SolveStagesUpTo(1);
    WaitForInput();
    EXPECT_EQ(Model().GetWheelCount(), 5);
    EXPECT_EQ(Model().GetTarget(), 2);
    // The solved target left the centre for the next one.
    EXPECT_TRUE(CentreShows(3));
    EXPECT_FALSE(CentreShows(2));
    ExpectGlowsInTargetColour();
    EXPECT_THAT(launcher->Heard(), Contains("OnStageSolved TMinigameWheels2D"));
    for (int arm = 1; arm <= 5; ++arm)
        EXPECT_NEAR(Normalized(Rotation("_root.Table.Arm" + std::to_string(arm))), Brio::WheelsArmAngle(arm, 5), 0.5f)
            << "arm " << arm << " spread among five";
    EXPECT_TRUE(Wheels2D().GetWheelObjects()[4]->IsActive());
    EXPECT_FALSE(Wheels2D().GetWheelObjects()[5]->IsActive());
    ExpectArmsAndJoinedWheels(5);

    game->Click("_root.ExMin.Button");
    game->WaitForScreen("MinigameLauncher", 5.0f);
    EXPECT_THAT(launcher->Heard(), Contains("left 1"));
    EXPECT_THAT(launcher->Heard(), Not(Contains(testing::StartsWith("finished"))));
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(kProgressD, -1), 5);
}

TEST_F(Wheels, ASavedCountResumesItsStageAndTheWheelsTurnBothWaysResetAndHint)
{
    game = std::make_unique<PlayDriver>(WheelsWithPlayer(true, {{kProgressD, 6}}));
    Open("D");
    TMinigameWheels2D& wheels = Wheels2D();
    EXPECT_EQ(Model().GetWheelCount(), 6);
    EXPECT_EQ(Model().GetTarget(), 3);
    EXPECT_EQ(Model().GetPositions().size(), 6u);
    EXPECT_FALSE(Model().IsSolved());
    for (int arm = 1; arm <= 6; ++arm)
        EXPECT_NEAR(Normalized(Rotation("_root.Table.Arm" + std::to_string(arm))), Brio::WheelsArmAngle(arm, 6), 0.5f);
    ExpectArmsAndJoinedWheels(6);
    WaitForInput();

    // A right click turns the wheel and its link backward, the next left click forward.
    const std::vector<int> links = Model().GetLinks();
    const std::vector<int> start = Model().GetPositions();
    game->RightClick(TMinigameWheels2D::WheelClip(2));
    std::vector<int> expected = start;
    expected[1] = (expected[1] + 3) % 4;
    expected[static_cast<std::size_t>(links[1])] = (expected[static_cast<std::size_t>(links[1])] + 3) % 4;
    EXPECT_EQ(Model().GetPositions(), expected);
    if (!Model().IsSolved()) {
        WaitForInput();
        game->Click(TMinigameWheels2D::WheelClip(2));
        EXPECT_EQ(Model().GetPositions(), start);
        WaitForInput();
        // The wheel clips stand at their positions' angles once they stopped.
        for (int wheel = 0; wheel < 6; ++wheel)
            EXPECT_NEAR(Normalized(Rotation(TMinigameWheels2D::WheelClip(wheel + 1))),
                        Brio::WheelAngle(start[static_cast<std::size_t>(wheel)]), 0.5f);
    }

    // A reset scrambles again with the same links and counts as a failed stage.
    WaitForInput();
    game->Click("ResetButton");
    EXPECT_FALSE(wheels.IsInputEnabled());
    EXPECT_EQ(Model().GetLinks(), links);
    EXPECT_FALSE(Model().IsSolved());
    EXPECT_THAT(launcher->Heard(), Contains("OnStageFailed TMinigameWheels2D"));
    WaitForInput();

    // The hint: arrows for the solver's first turns.
    ASSERT_TRUE(wheels.ShowHint());
    const Brio::WheelsHint& hint = wheels.GetLastHint();
    ASSERT_FALSE(hint.arrows.empty());
    EXPECT_EQ(static_cast<int>(hint.arrows.size()), Brio::WheelsHintArrowCount(static_cast<int>(hint.turns.size())));
    EXPECT_EQ(hint.arrows.front().wheel, hint.turns.front() + 1);
    EXPECT_FLOAT_EQ(hint.arrows.front().radius, 26.0f);

    // The skip, once the bar ran out, wins for the location but is no solved game for the
    // statistics.
    const auto& hud = static_cast<const Brio::TMenuWidget&>(*wheels.GetHud());
    game->FastForwardUntil([&] { return hud.IsEndButtonShown(); }, "the finish/skip button", 70.0f);
    game->SkipMinigame();
    game->WaitForScreen("MinigameLauncher", 10.0f);
    EXPECT_THAT(launcher->Heard(), Contains(testing::StartsWith("skipped ")));
    EXPECT_THAT(launcher->Heard(), Contains("OnMinigameFailed TMinigameWheels2D"));
    EXPECT_THAT(launcher->Heard(), Not(Contains("OnMinigameSolved TMinigameWheels2D")));
}

TEST_F(Wheels, ACountLeftByAWinFinishesAtOnceAndKShowsItsLava)
{
    game = std::make_unique<PlayDriver>(WheelsWithPlayer(true, {{"KTMinigameWheels2D_LAST_WHEELS_NR", 8}}));
    Open("K");
    TMinigameWheels2D& wheels = Wheels2D();
    EXPECT_TRUE(wheels.IsFinished()) << "won before";
    EXPECT_TRUE(Model().GetLinks().empty()) << "no links, no scramble";
    EXPECT_FALSE(wheels.ShowHint());
    EXPECT_FALSE(Visible("_root.background1")) << "K's scenery";
    EXPECT_TRUE(Visible("_root.background2"));
    game->WaitForScreen("MinigameLauncher", 10.0f);
    EXPECT_THAT(launcher->Heard(), Contains(testing::StartsWith("finished ")));
    EXPECT_THAT(launcher->Heard(), Contains("OnMinigameSolved TMinigameWheels2D"));
    ExpectDataComplete();
}

} // namespace
