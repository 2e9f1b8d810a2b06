/*
 * Plays the trap minigame by clicking its on-screen arrows, waiting out movement and shaking
 * before a click and judging the move by whether the character's cell changed. A whole stage is
 * played by waiting for its set-up, clicking the kept solution and expecting the board to be won.
 */
#include "support/game/TrapPlay.h"

#include "support/game/PlayDriver.h"

#include "game/minigames/trap/TrapMiniGame.h"

#include <gtest/gtest.h>

namespace BrioTest {

void WaitForTrapMoves(PlayDriver& game, const Brio::TrapMiniGame& trap)
{
    game.FastForwardUntil([&] { return !trap.GetBoard().IsMoving() && !trap.IsShaking(); }, "the board takes moves",
                          4.0f);
}

bool ClickTrapMove(PlayDriver& game, const Brio::TrapMiniGame& trap, char move, const std::function<void()>& beforeClick)
{
    WaitForTrapMoves(game, trap);
    if (beforeClick)
        beforeClick();
    // Read after beforeClick, so nothing the callback does to the board is taken for the move's
    // own effect.
    const Brio::TrapCell before = trap.GetBoard().GetCharacterCell();
    game.Click(Aim(TrapArrowId(move)));
    // The cell is compared after one step's time has run; compared straight after the click, a
    // step still under way could be missed.
    game.FastForward(Brio::TrapMiniGame::kStepTime);
    return trap.GetBoard().GetCharacterCell() != before;
}

void ClickTrapMoves(PlayDriver& game, const Brio::TrapMiniGame& trap, const std::string& moves)
{
    for (const char move : moves)
        ClickTrapMove(game, trap, move);
}

void WaitForTrapStage(PlayDriver& game, const Brio::TrapMiniGame& trap, int stage, float timeout)
{
    game.FastForwardUntil([&] { return trap.IsSetUp() && trap.GetStage() == stage; },
                          "trap stage " + std::to_string(stage), timeout);
    game.FastForward(0.5f);
}

void PlayTrapMoves(PlayDriver& game, const Brio::TrapMiniGame& trap, const std::string& moves,
                   const std::function<void()>& beforeClick)
{
    // EXPECT_TRUE doesn't stop the loop, so the moves after a blocked one are still clicked and
    // may fail as well; the first failure is the telling one.
    for (const char move : moves)
        EXPECT_TRUE(ClickTrapMove(game, trap, move, beforeClick))
            << "move " << move << " of " << moves << " in stage " << trap.GetStage() << "\n"
            << game.LastActions(6) << testing::PrintToString(game.GetMessages());
}

void PlayTrapStage(PlayDriver& game, const Brio::TrapMiniGame& trap, const std::string& set, int stage,
                   float setUpTimeout, const std::function<void()>& beforeClick)
{
    WaitForTrapStage(game, trap, stage, setUpTimeout);
    PlayTrapMoves(game, trap, TrapSolution(set, stage), beforeClick);
    EXPECT_TRUE(trap.GetBoard().IsStageWon()) << "stage " << stage << " of set " << set;
}

} // namespace BrioTest
