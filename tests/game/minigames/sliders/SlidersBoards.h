#pragma once
// Boards drawn as pictures, and a plain breadth-first search over the hint's states, the
// oracle the hint is held to (the benchmarks use both too).

#include "game/minigames/sliders/SlidersGame.h"
#include "game/minigames/sliders/SlidersSolver.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace BrioTest {

// One text line per row of the board: '.' an empty cell, a letter a block's cell, 'A' block 0,
// 'B' block 1 and so on. A block whose cells run along a row is horizontal. goal, when given,
// is drawn the same way; the key is the block named by key.
inline std::shared_ptr<Brio::SlidersGame> BoardFromPicture(const std::vector<std::string>& rows, int exitColumn,
                                                           char key = 0, const std::vector<std::string>& goal = {})
{
    const int side = static_cast<int>(rows.size());
    auto game = std::make_shared<Brio::SlidersGame>(side);
    game->SetExit(side + 1, exitColumn);
    const auto find = [](const std::vector<std::string>& picture, char letter, int& row, int& column, int& length,
                         bool& horizontal) {
        length = 0;
        for (std::size_t r = 0; r < picture.size(); ++r)
            for (std::size_t c = 0; c < picture[r].size(); ++c)
                if (picture[r][c] == letter) {
                    if (length++ == 0) {
                        row = static_cast<int>(r) + 1;
                        column = static_cast<int>(c) + 1;
                        horizontal = c + 1 < picture[r].size() && picture[r][c + 1] == letter;
                    }
                }
        return length > 0;
    };
    for (char letter = 'A'; letter <= 'T'; ++letter) {
        int row = 0, column = 0, length = 0;
        bool horizontal = false;
        if (!find(rows, letter, row, column, length, horizontal))
            break;
        int goalRow = row, goalColumn = column, goalLength = 0;
        bool goalHorizontal = false;
        if (!goal.empty())
            find(goal, letter, goalRow, goalColumn, goalLength, goalHorizontal);
        game->AddBlock(row, column, goalRow, goalColumn, horizontal, length, letter == key);
    }
    return game;
}

// The board's cells as a picture drawn like BoardFromPicture's.
inline std::vector<std::string> PictureOf(const Brio::SlidersGame& game)
{
    std::vector<std::string> rows;
    for (int r = 1; r <= game.GetSide(); ++r) {
        std::string line;
        for (int c = 1; c <= game.GetSide(); ++c) {
            const unsigned char cell = game.GetCell(r, c);
            line += cell == Brio::SlidersGame::kEmpty ? '.' : cell < 20 ? static_cast<char>('A' + cell) : '?';
        }
        rows.push_back(line);
    }
    return rows;
}

struct BreadthFirstResult {
    int moves = -1;     // the fewest moves to the key right above the exit; -1 when none
    int expansions = 0; // boards whose successors were made
    std::size_t seen = 0;
};

// Plain breadth-first search over the hint's states and successors, with a hash set of the
// boards seen.
inline BreadthFirstResult SolveBreadthFirst(const Brio::SlidersGame& game)
{
    using Brio::SlidersSearchState;
    struct KeyHash {
        std::size_t operator()(const Brio::SlidersSearchKey& k) const
        {
            return std::hash<std::uint64_t>()(k.low * 31u + k.high);
        }
    };
    BreadthFirstResult result;
    const Brio::SlidersSearchContext context(game);
    const SlidersSearchState start = SlidersSearchState::FromGrid(game.GetBoard(), game.GetSide(), context);
    SlidersSearchState scratch = start;
    if (start.IsGoal(scratch)) {
        result.moves = 0;
        return result;
    }
    std::unordered_set<Brio::SlidersSearchKey, KeyHash> seen{start.SearchKey()};
    std::vector<SlidersSearchState> frontier{start};
    std::vector<SlidersSearchState> next;
    for (int depth = 1; !frontier.empty(); ++depth) {
        bool found = false;
        for (const SlidersSearchState& state : frontier) {
            ++result.expansions;
            state.ForEachSuccessor(nullptr, [&](const SlidersSearchState& successor) {
                if (found || !seen.insert(successor.SearchKey()).second)
                    return;
                found = successor.IsGoal(scratch);
                next.push_back(successor);
            });
            if (found) {
                result.moves = depth;
                result.seen = seen.size();
                return result;
            }
        }
        frontier.swap(next);
        next.clear();
    }
    result.seen = seen.size();
    return result;
}

} // namespace BrioTest
