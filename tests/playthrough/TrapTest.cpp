// The trap board in the real game on the demo data, opened above a location as location H opens
// it, with its callbacks heard by the test: the three stages of set "H" played with the
// on-screen arrows along each stage's kept solution; a new player's tutorial of the first stage
// and of the second; and a run that asks a hint through the HUD and skips the set.
#include "support/game/Gallery.h"
#include "support/game/PlayDriver.h"
#include "support/game/TestLocation.h"
#include "support/game/TrapPlay.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/core/GamesBase.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/common/MinigameLaunch.h"
#include "game/minigames/trap/TrapMiniGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Brio::TrapMiniGame;
using BrioTest::Aim;
using BrioTest::PlayDriver;
using BrioTest::TestLocation;
using BrioTest::TrapArrowId;
using BrioTest::TrapSolution;
using BrioTest::WaitForTrapMoves;

namespace {

class Trap : public ::testing::Test {
protected:
    ~Trap() override
    {
        if (game.IsRunning())
            Brio::SetCurrentPlayerProfile(nullptr);
    }

    void StartAtLocation()
    {
        BrioTest::StartAtTestLocation(game, location);
    }

    // What location H does through the launch of every minigame: the screen made on the first
    // launch with the application and its set and kept for the next, its callbacks given, pushed
    // above the location after the location's fade time; then until its set-up ran.
    void OpenTrap()
    {
        Brio::LaunchMinigame(
            *location, held,
            [this] {
                trap = std::make_shared<TrapMiniGame>(Brio::GetGameApp(), "H");
                return trap;
            },
            [this](const Brio::sMinigameResult& result) {
                if (result.Won())
                    ++finished;
                ++closed;
            },
            [this] { ++returned; });
        game.WaitForScreen("TrapMiniGame");
        game.FastForwardUntil([&] { return trap->IsSetUp(); }, "the trap's set-up", 2.0f);
        game.FastForward(0.5f);
    }

    // Each move a click on its arrow, once the board takes moves again.
    void Play(const std::string& moves) { BrioTest::PlayTrapMoves(game, *trap, moves); }

    // The stage's solution played; the stage won, and its frame's checksum.
    std::uint64_t PlayStage(int stage)
    {
        EXPECT_EQ(trap->GetStage(), stage);
        Play(TrapSolution("H", stage));
        EXPECT_TRUE(trap->GetBoard().IsStageWon()) << "stage " << stage;
        game.Run(0.1f);
        return game.GetFrameChecksums().back();
    }

    void WaitForText(const std::string& text)
    {
        game.FastForwardUntil([&] { return !game.GetMessages().empty() && game.GetMessages().back() == text; }, text,
                              5.0f);
    }

    void NextStage()
    {
        game.FastForwardUntil([&] { return !trap->IsSetUp(); }, "the stage's end", TrapMiniGame::kStageWonTime + 1.0f);
        game.FastForwardUntil([&] { return trap->IsSetUp(); }, "the next board", TrapMiniGame::kNewBoardTime + 1.0f);
    }

    PlayDriver game;
    std::shared_ptr<TestLocation> location;
    std::shared_ptr<Brio::GamesBase> held;
    std::shared_ptr<TrapMiniGame> trap;
    // Its results: won (finished or skipped), and one as every close starts.
    int finished = 0;
    int closed = 0;
    // The location heard the screen go.
    int returned = 0;
};

TEST_F(Trap, TheThreeStagesPlayedWithTheArrows)
{
    StartAtLocation();
    Brio::AddCompletedGame("TrapMiniGame");
    OpenTrap();
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TestLocation", "TrapMiniGame"}));
    EXPECT_EQ(trap->GetArrows().size(), 4u);

    std::vector<std::uint64_t> won;
    BrioTest::AddToGallery(game, "Trap");
    won.push_back(PlayStage(1));
    NextStage();
    won.push_back(PlayStage(2));
    NextStage();
    won.push_back(PlayStage(3));
    game.FastForwardToScreen("TestLocation", TrapMiniGame::kStageWonTime + 2.0f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(returned, 1);
    EXPECT_NE(won[0], won[1]);
    EXPECT_NE(won[1], won[2]);
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt("HTrapMiniGame", -1), 1);
}

// The four rings stand beside the heroine wherever she is; a step against a boulder, a fire
// statue, a crystal or a figure that cannot be pushed does nothing.
TEST_F(Trap, EveryRingShowsAndAStepIntoWhatStopsHerDoesNothing)
{
    StartAtLocation();
    Brio::AddCompletedGame("TrapMiniGame");
    OpenTrap();
    namespace Kind = Brio::TrapPieceKind;
    using Brio::TrapDirection;
    const TrapDirection ways[] = {TrapDirection::Up, TrapDirection::Down, TrapDirection::Left, TrapDirection::Right};
    const auto kinds = [&] {
        std::vector<int> all;
        const Brio::TrapBoard& board = trap->GetBoard();
        for (int column = 0; column < board.GetStage().size; ++column)
            for (int row = 0; row < board.GetStage().size; ++row)
                all.push_back(board.GetKind(column, row));
        return all;
    };
    int blocked = 0;
    const auto check = [&] {
        // A fireball the last push sent breaks its crystals first, with the board's shake.
        game.FastForward(2.0f);
        BrioTest::WaitForTrapMoves(game, *trap);
        const Brio::TrapBoard& board = trap->GetBoard();
        const Brio::TrapCell heroine = board.GetCharacterCell();
        for (std::size_t i = 0; i < 4; ++i) {
            const Brio::TrapCell to = Brio::StepInDirection(heroine, ways[i]);
            const Brio::TrapCell beyond = Brio::StepInDirection(to, ways[i]);
            const int kind = board.IsOnBoard(to) ? board.GetKind(to.column, to.row) : 0;
            const bool moves = kind == Kind::Empty || ((kind & (Kind::FigureSmall | Kind::FigureWithRock)) != 0 &&
                                                       board.IsOnBoard(beyond) &&
                                                       board.GetKind(beyond.column, beyond.row) == Kind::Empty);
            ASSERT_EQ(trap->GetArrows().size(), 4u);
            EXPECT_TRUE(trap->GetArrows()[i]->IsVisible() && !trap->GetArrows()[i]->IsDisabled())
                << "stage " << trap->GetStage() << ", heroine at " << heroine.column << "/" << heroine.row
                << ", way " << i << ", piece " << kind;
            if (moves || !board.IsOnBoard(to))
                continue;
            ++blocked;
            const std::vector<int> before = kinds();
            const std::size_t shown = game.GetMessages().size();
            trap->RequestMove(ways[i]);
            game.FastForward(TrapMiniGame::kStepTime);
            EXPECT_EQ(kinds(), before) << "a step into what stops her moved a piece";
            EXPECT_EQ(board.GetCharacterCell(), heroine);
            EXPECT_EQ(game.GetMessages().size(), shown);
        }
    };
    for (int stage = 1; stage <= 3; ++stage) {
        if (stage > 1)
            NextStage();
        ASSERT_EQ(trap->GetStage(), stage);
        BrioTest::PlayTrapMoves(game, *trap, TrapSolution("H", stage), check);
        EXPECT_TRUE(trap->GetBoard().IsStageWon()) << "stage " << stage;
    }
    EXPECT_GT(blocked, 0) << "the solutions pass no piece that stops her";
}

TEST_F(Trap, ANewPlayersTutorialShowsTheArrowsWhileTheKeysWait)
{
    StartAtLocation();
    OpenTrap();
    EXPECT_TRUE(trap->IsTutorialActive());
    WaitForText("tutorial TRAP_TUTORIAL_1");
    game.Click(Aim::At(512.0f, 400.0f));
    WaitForText("message TRAP_TUTORIAL_2");
    // The close-up on the arrow holds the mouse: neither the trap's own exit button nor the
    // location's journal button beneath takes a click.
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(trap->GetHud().get());
    const auto* beneath = dynamic_cast<const Brio::TMenuWidget*>(location->GetHud().get());
    ASSERT_TRUE(hud && beneath);
    game.Run(0.5f);
    for (const Brio::ButtonEx* button : {hud->GetExitMinigameButton().get(), beneath->GetNoteButton().get()}) {
        ASSERT_TRUE(button);
        const Brio::Point at = button->GetAbsPos();
        game.Click(Aim::AtGui(static_cast<float>(at.mX) + static_cast<float>(button->mWidth) / 2.0f,
                              static_cast<float>(at.mY) + static_cast<float>(button->mHeight) / 2.0f));
        game.Run(0.5f);
        EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TestLocation", "TrapMiniGame"}));
        EXPECT_TRUE(game.App().GetWidgetManager()->mExclusiveMouse) << "the close-up goes on";
        EXPECT_EQ(game.GetMessages().back(), "message TRAP_TUTORIAL_2");
    }
    game.Click(Aim(TrapArrowId('U')));
    WaitForText("message TRAP_TUTORIAL_3");
    WaitForTrapMoves(game, *trap);
    // The close-up holds the right arrow where the step put it, on the statue it pushes.
    const auto& arrows = trap->GetArrows();
    ASSERT_EQ(arrows.size(), 4u);
    EXPECT_TRUE(arrows[3]->mExclusiveAllowed);
    const Brio::TrapCell heroine = trap->GetBoard().GetCharacterCell();
    const Brio::TrapPiece& beside = trap->GetBoard().GetStage().Cell(heroine.column + 1, heroine.row);
    EXPECT_NE(beside.kind & (Brio::TrapPieceKind::FigureSmall | Brio::TrapPieceKind::FigureWithRock), 0);
    const Brio::BrioVector2 cell = trap->GetCellScenePosition({heroine.column + 1, heroine.row});
    const float half = trap->GetGeometry().cell / 2.0f;
    const Brio::Point at = arrows[3]->GetAbsPos();
    EXPECT_NEAR(static_cast<float>(at.mX) + static_cast<float>(arrows[3]->mWidth) / 2.0f, cell.x, half);
    EXPECT_NEAR(static_cast<float>(at.mY) + static_cast<float>(arrows[3]->mHeight) / 2.0f, cell.y, half);
    game.Click(Aim(TrapArrowId('R')));
    WaitForText("message TRAP_TUTORIAL_4");
    game.Click(Aim::At(512.0f, 400.0f));
    WaitForTrapMoves(game, *trap);

    // The arrow keys wait for the end of the tutorial, in the second stage.
    const Brio::TrapCell before = trap->GetBoard().GetCharacterCell();
    game.PressKey(40);
    game.FastForward(0.6f);
    EXPECT_EQ(trap->GetBoard().GetCharacterCell(), before);
    EXPECT_FALSE(Brio::IsGameCompleted("TrapMiniGame"));
}

TEST_F(Trap, TheSecondStagesTutorialPointsAtTheBrokenPairTheLeverAndTheHintOncePerPlayer)
{
    StartAtLocation();
    // The player left during the second stage before seeing its tutorial.
    Brio::GetCurrentPlayerProfile()->SetInt("HTrapMiniGame", 2);
    OpenTrap();
    EXPECT_EQ(trap->GetStage(), 2);
    EXPECT_TRUE(trap->IsTutorialActive());
    WaitForText("tutorial TRAP_TUTORIAL_5");
    game.Click(Aim::At(512.0f, 400.0f));
    WaitForText("message TRAP_TUTORIAL_6");
    game.FastForward(0.5f);
    // The second move pushes the small figure into the fire: the fireball breaks the crystal
    // pair, and the tutorial turns to the lever.
    Play(TrapSolution("H", 2).substr(0, 2));
    WaitForText("message TRAP_TUTORIAL_8");
    EXPECT_FALSE(Brio::IsGameCompleted("TrapMiniGame"));
    // The lever's text and the hint button's text each go away with a click anywhere; the HUD's
    // buttons are off until the last is closed.
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(trap->GetHud().get());
    ASSERT_TRUE(hud);
    EXPECT_TRUE(hud->AreButtonsDisabled());
    game.Run(0.5f);
    game.Click(Aim::At(512.0f, 400.0f));
    WaitForText("message TRAP_TUTORIAL_9");
    EXPECT_TRUE(Brio::IsGameCompleted("TrapMiniGame"));
    EXPECT_FALSE(trap->IsTutorialActive());
    EXPECT_TRUE(hud->AreButtonsDisabled());
    game.Run(0.5f);
    game.Click(Aim::At(512.0f, 400.0f));
    game.FastForwardUntil([&] { return !trap->IsMessageVisible(); }, "the last text closed", 2.0f);
    EXPECT_FALSE(hud->AreButtonsDisabled());

    // Seen once: the keys move her now, and the next visit shows no tutorial.
    WaitForTrapMoves(game, *trap);
    const Brio::TrapCell before = trap->GetBoard().GetCharacterCell();
    const char third = TrapSolution("H", 2).at(2);
    game.PressKey(third == 'U' ? 38 : third == 'D' ? 40 : third == 'L' ? 37 : 39);
    game.FastForward(TrapMiniGame::kStepTime);
    EXPECT_NE(trap->GetBoard().GetCharacterCell(), before);
    trap->ExitMinigame();
    game.WaitForScreen("TestLocation", 2.0f);
    EXPECT_EQ(returned, 1);
    EXPECT_EQ(finished, 0);
    const std::size_t shown = game.GetMessages().size();
    // The location's second launch opens the same screen, at the stage it left.
    OpenTrap();
    EXPECT_EQ(trap->GetStage(), 2);
    game.FastForward(1.0f);
    for (std::size_t i = shown; i < game.GetMessages().size(); ++i)
        EXPECT_EQ(game.GetMessages()[i].rfind("tutorial", 0), std::string::npos) << game.GetMessages()[i];
}

// A trophy earned as a stage ends comes while the next board is set up: the first trophy's
// tutorial, and a later trophy's pop-up, each go away with the player's click.
TEST_F(Trap, ATrophyShownWhileTheNextBoardIsSetUpClosesWithAClick)
{
    StartAtLocation();
    Brio::AddCompletedGame("TrapMiniGame");
    OpenTrap();
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(trap->GetHud().get());
    ASSERT_TRUE(hud);
    for (const int stage : {1, 2}) {
        const bool tutorial = stage == 1;
        EXPECT_EQ(Brio::IsGameCompleted("Trophy"), !tutorial);
        PlayStage(stage);
        game.FastForwardUntil([&] { return !trap->IsSetUp(); }, "the stage's end", TrapMiniGame::kStageWonTime + 1.0f);
        Brio::PushTrophyNotice(L"Trophy " + std::to_wstring(stage), stage);
        bool shownBeforeSetUp = false;
        game.FastForwardUntil(
            [&] {
                shownBeforeSetUp = shownBeforeSetUp || (hud->IsTrophyShown() && !trap->IsSetUp());
                return trap->IsSetUp();
            },
            "the next board", TrapMiniGame::kNewBoardTime + 1.0f);
        ASSERT_TRUE(shownBeforeSetUp) << "stage " << stage;
        EXPECT_EQ(trap->IsMessageVisible(), tutorial) << "stage " << stage;
        game.Run(1.0f);
        game.Click(Aim::At(512.0f, 400.0f));
        game.Run(0.5f);
        EXPECT_FALSE(hud->IsTrophyShown()) << "stage " << stage;
        EXPECT_FALSE(trap->IsMessageVisible()) << "stage " << stage;
        EXPECT_FALSE(hud->IsBusy()) << "stage " << stage;
        EXPECT_TRUE(Brio::IsGameCompleted("Trophy")) << "stage " << stage;
    }
}

TEST_F(Trap, ASecondRunAsksAHintAndSkips)
{
    StartAtLocation();
    Brio::AddCompletedGame("TrapMiniGame");
    OpenTrap();
    EXPECT_FALSE(trap->IsTutorialActive());
    WaitForTrapMoves(game, *trap);
    // The HUD's panel turns to the minigame's first.
    game.FastForward(2.5f);
    game.Click("_root.Hint");
    EXPECT_FALSE(trap->GetHintTrail().empty()) << "the HUD's hint button shows the next scripted move";
    // Up to the push the script planned, the first step right: once the button has recharged, no
    // move is left to show.
    const std::string solution = TrapSolution("H", 1);
    Play(solution.substr(0, solution.find('R') + 1));
    WaitForTrapMoves(game, *trap);
    const auto& hud = static_cast<const Brio::TMenuWidget&>(*trap->GetHud());
    game.FastForwardUntil([&] { return hud.IsHintReady(); }, "the hint button's recharge", 90.0f);
    game.Click("_root.Hint");
    WaitForText("message TRAP_LAST_MOVE_HINT");

    // The skip bar runs out without a word and the HUD's finish button comes up.
    game.FastForwardUntil([&] { return hud.GetBarValue() == 0.0f && !hud.IsCountdownRunning(); },
                          "the skip bar's end", 90.0f);
    EXPECT_TRUE(hud.IsEndButtonShown());
    game.SkipMinigame();
    game.WaitForScreen("TestLocation", 2.0f);
    EXPECT_FALSE(trap->AreAllStagesSolved());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(returned, 1);
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt("HTrapMiniGame", -1), 1);
}

} // namespace
