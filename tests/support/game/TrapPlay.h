#pragma once

// The trap minigame played through the driver: its moves clicked on the on-screen arrows once
// the board takes them, a stage played along its kept solution.

#include "support/game/TrapSolution.h"

#include <functional>
#include <string>

namespace Brio {
class TrapMiniGame;
}

namespace BrioTest {

class PlayDriver;

// Until the board takes moves: nothing moving, the board not shaking.
void WaitForTrapMoves(PlayDriver& game, const Brio::TrapMiniGame& trap);
// Once the board takes moves, beforeClick, then the move's arrow clicked and a step's time run.
// True when the heroine's cell changed.
bool ClickTrapMove(PlayDriver& game, const Brio::TrapMiniGame& trap, char move,
                   const std::function<void()>& beforeClick = {});
// Each move clicked, whether or not she steps.
void ClickTrapMoves(PlayDriver& game, const Brio::TrapMiniGame& trap, const std::string& moves);
// Until the trap shows the stage's board, set up, and half a second more.
void WaitForTrapStage(PlayDriver& game, const Brio::TrapMiniGame& trap, int stage, float timeout);
// The moves clicked, each of which must move her; the stage won after the last.
void PlayTrapMoves(PlayDriver& game, const Brio::TrapMiniGame& trap, const std::string& moves,
                   const std::function<void()>& beforeClick = {});
// The stage of the set played along its kept solution, once its board is set up.
void PlayTrapStage(PlayDriver& game, const Brio::TrapMiniGame& trap, const std::string& set, int stage,
                   float setUpTimeout, const std::function<void()>& beforeClick = {});

} // namespace BrioTest
