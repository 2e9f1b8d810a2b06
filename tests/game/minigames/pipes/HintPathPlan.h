#pragma once
// The clicks that join the pipes' hint path, for the driver.

#include "game/core/MinigameSolution.h"
#include "game/minigames/pipes/PipesTestSupport.h"
#include "game/minigames/pipes/RotateGame.h"

#include <cstddef>
#include <string>
#include <vector>

namespace BrioTest {

// The clicks that join the level's hint path from the pieces' ends as they lie, for the driver to
// play on a rotating pipes screen (the pipes have no solver of their own): read only.
class HintPathPlan : public Brio::IMinigameSolution {
public:
    explicit HintPathPlan(const Brio::TRotateGame& game) : mGame(game) {}

    std::vector<Brio::sMinigameMove> GetSolution() const override
    {
        std::vector<Brio::sMinigameMove> moves;
        if (mGame.IsLevelSolved())
            return moves;
        const Brio::sPipeGrid& grid = mGame.GetGrid();
        std::string fault;
        for (const Joint& joint : HintPath(grid, mGame.GetHints(), fault)) {
            const Brio::sPipeCell& cell = grid.GetCell(joint.at.first, joint.at.second);
            const int clicks = TurnsToJoin(cell, joint.in, joint.out).value_or(0);
            Brio::sMinigameMove move;
            move.at.widgetId = mGame.CellButtonId(joint.at.first, joint.at.second);
            moves.insert(moves.end(), static_cast<std::size_t>(clicks), move);
        }
        return moves;
    }

    bool IsReadyForMove() const override
    {
        if (!mGame.IsSceneReady() || mGame.ArePipesBlocked() || mGame.IsLevelSolved() || mGame.IsCloseRequested())
            return false;
        const Brio::sPipeGrid& grid = mGame.GetGrid();
        for (int row = 0; row < grid.GetHeight(); ++row)
            for (int column = 0; column < grid.GetWidth(); ++column)
                if (grid.GetCell(row, column).turning)
                    return false;
        return true;
    }

private:
    const Brio::TRotateGame& mGame;
};

} // namespace BrioTest
