#pragma once

// The moves kept beside a trap stage's board, which its hint script follows, and the arrows
// that play them.

#include "game/minigames/trap/TrapLevel.h"
#include "game/minigames/trap/TrapMiniGame.h"
#include "support/DataFile.h"

#include <string>

namespace BrioTest {

// The letters U, D, L and R after "Solution:" in a stage file (spaces between them skipped);
// empty without the label.
inline std::string TrapSolutionOf(const std::string& stageFile)
{
    const std::size_t label = stageFile.find("Solution:");
    if (label == std::string::npos)
        return std::string();
    std::string moves;
    for (std::size_t i = label + 9; i < stageFile.size() && std::string(" UDLR").find(stageFile[i]) != std::string::npos;
         ++i)
        if (stageFile[i] != ' ')
            moves += stageFile[i];
    return moves;
}

// The kept moves of a stage of a set, read from the game's data.
inline std::string TrapSolution(const std::string& set, int stage)
{
    return TrapSolutionOf(ReadDataFile(Brio::TrapLevelPath(set, stage)));
}

// The widget id of the trap screen's arrow for a move letter (U, D, L or R).
inline int TrapArrowId(char move)
{
    return Brio::TrapMiniGame::kArrowButtonId + static_cast<int>(std::string("UDLR").find(move));
}

} // namespace BrioTest
