/*
 * Finds the moves a hint shows by an A* search over copies of the sliders board. SearchHint builds
 * one context with what the boards of a search share, turns the goal layout and the current board
 * into states, and hands both to RunAStarSearch. The estimate compares a board with the whole goal
 * layout, while the goal test looks only at the key block, so a search can succeed with other
 * blocks out of their goal places. The moves found are then replayed on a copied block table to
 * place the arrows.
 */
#include "game/minigames/sliders/SlidersSolver.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace Brio {

namespace {

constexpr int kStride = SlidersGame::kGridSide;

// The first cell of the grid's first side x side cells that holds the block, row by row.
void ScanPosition(const SlidersGame::Grid& grid, int side, int block, int& row, int& column)
{
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            if (grid[static_cast<std::size_t>(r * kStride + c)] == block) {
                row = r;
                column = c;
                return;
            }
    row = column = 1;
}

} // namespace

SlidersSearchContext::SlidersSearchContext(const SlidersGame& game)
    : blocks(&game.GetBlocks()), exitRow(game.GetExitRow()), exitColumn(game.GetExitColumn()),
      keyIndex(game.GetKeyIndex())
{
    for (std::size_t b = 0; b < blocks->size() && b < std::size(goalRows); ++b) {
        int row = 0;
        int column = 0;
        // Looked up once here because GoalDistanceEstimate needs these positions for each board it
        // rates. The range of side + 2 is the same one FromGrid reads.
        ScanPosition(game.GetGoalLayout(), game.GetSide() + 2, static_cast<int>(b), row, column);
        goalRows[b] = static_cast<unsigned char>(row);
        goalColumns[b] = static_cast<unsigned char>(column);
    }
}

SlidersSearchState SlidersSearchState::FromGrid(const SlidersGame::Grid& grid, int side,
                                                const SlidersSearchContext& context)
{
    SlidersSearchState state{};
    state.grid = grid;
    state.side = static_cast<unsigned char>(side + 2);
    state.context = &context;
    // All bits set makes each nibble 15, which is kUnset, so a block the loop below never meets
    // stays marked as absent.
    std::memset(state.packed, 0xFF, sizeof state.packed);
    // Each block's nibble from the first cell met that holds it.
    const std::vector<sSlider>& blocks = *context.blocks;
    for (int r = 0; r < state.side; ++r)
        for (int c = 0; c < state.side; ++c) {
            const int cell = grid[static_cast<std::size_t>(r * kStride + c)];
            // Row by row, a block's leftmost or topmost cell comes first. Once its nibble is set,
            // the kUnset test skips the block's remaining cells.
            if (cell >= SlidersGame::kExit || cell >= static_cast<int>(blocks.size()) ||
                state.PackedPosition(cell) != kUnset)
                continue;
            const int position = blocks[static_cast<std::size_t>(cell)].horizontal ? c : r;
            unsigned char& byte = state.packed[cell / 2];
            // Only the block's own half of the byte is replaced. Block 3 at column 2 uses byte 1:
            // 0xFF becomes 0x0F | 0x20 = 0x2F, and block 2's low half stays as it was.
            byte = static_cast<unsigned char>(cell % 2 == 0 ? (byte & 0xF0) | position : (byte & 0x0F) | (position << 4));
        }
    return state;
}

int SlidersSearchState::PackedPosition(int block) const
{
    const unsigned char byte = packed[block / 2];
    return block % 2 == 0 ? byte & 0x0F : byte >> 4;
}

void SlidersSearchState::Position(int block, int& row, int& column) const
{
    // A block keeps the coordinate across its axis for ever: the model's block table holds it.
    const int position = PackedPosition(block);
    if (position == kUnset) {
        row = column = 1;
        return;
    }
    const sSlider& slider = (*context->blocks)[static_cast<std::size_t>(block)];
    row = slider.horizontal ? slider.row : position;
    column = slider.horizontal ? position : slider.column;
}

// Sums over the blocks the cells to the goal place, plus 2 for each occupied cell in between, plus
// a flat 20 for each block out of place. A block of length 2 going from column 1 to column 4
// counts 3; column 3 is the only cell checked, and if occupied makes it 5, so the block adds 25.
float SlidersSearchState::GoalDistanceEstimate(const SlidersSearchState& goal) const
{
    const std::vector<sSlider>& blocks = *context->blocks;
    int sum = 0;
    for (std::size_t a = 0; a < blocks.size(); ++a) {
        int r1 = 0;
        int c1 = 0;
        Position(static_cast<int>(a), r1, c1);
        // The goal's positions were looked up in the goal layout once, with its context.
        const int r2 = goal.context->goalRows[a];
        const int c2 = goal.context->goalColumns[a];
        const int length = blocks[a].length;
        int e = 0;
        if (r1 == r2) {
            e = std::abs(c1 - c2);
            for (int x = std::min(c1, c2) + length; x <= std::max(c1, c2) - 1; ++x)
                if (grid[static_cast<std::size_t>(r1 * kStride + x)] != SlidersGame::kEmpty)
                    e += 2;
        } else {
            e = std::abs(r1 - r2);
            for (int y = std::min(r1, r2) + length; y <= std::max(r1, r2) - 1; ++y)
                if (grid[static_cast<std::size_t>(y * kStride + c1)] != SlidersGame::kEmpty)
                    e += 2;
        }
        if (e > 0)
            e += 20;
        sum += e;
    }
    return static_cast<float>(sum);
}

bool SlidersSearchState::IsGoal(SlidersSearchState& goal) const
{
    // Flat index of the cell one row up from the exit. A board without a key has keyIndex below 0
    // and never counts as solved.
    const int above = (context->exitRow - 1) * kStride + context->exitColumn;
    if (context->keyIndex < 0 || grid[static_cast<std::size_t>(above)] != context->keyIndex)
        return false;
    goal.move = move;
    return true;
}

bool SlidersSearchState::GetSuccessors(AStarSearch<SlidersSearchState>& search,
                                       const SlidersSearchState* parent) const
{
    // A full pool leaves the successor out; the search goes on with the others.
    ForEachSuccessor(parent, [&search](const SlidersSearchState& next) { search.AddSuccessor(next); });
    return true;
}

bool SlidersSearchState::IsSameState(const SlidersSearchState& other) const
{
    return std::memcmp(packed, other.packed, sizeof packed) == 0;
}

int SlidersHintArrowCount(int moves)
{
    if (moves <= 0)
        return 0;
    if (moves <= 3)
        return 1;
    if (moves <= 5)
        return 2;
    if (moves == 6)
        return 3;
    return 4;
}

SlidersHint SlidersGame::SearchHint()
{
    SlidersHint hint;
    mHintMoves.clear();
    if (mBlocks.empty()) {
        hint.found = true;
        return hint;
    }
    // The states point to this context and the context points to mBlocks, so both must stay in
    // place and unchanged until the outcome has been read.
    const SlidersSearchContext context(*this);
    SlidersSearchState goal = SlidersSearchState::FromGrid(mGoal, mSide, context);
    goal.move = SlidersMove{context.keyIndex, 1, 3};
    const AStarOutcome<SlidersSearchState> outcome =
        RunAStarSearch(SlidersSearchState::FromGrid(mBoard, mSide, context), goal);
    hint.code = outcome.code;
    hint.steps = outcome.steps;
    if (outcome.code != AStarSearch<SlidersSearchState>::kSucceeded)
        return hint;
    hint.found = true;
    for (const SlidersSearchState& state : outcome.solution)
        hint.moves.push_back(state.move);
    mHintMoves = hint.moves;

    // Each shown move starts where the moves before it leave its block.
    std::vector<sSlider> blocks = mBlocks;
    // The count is never larger than the number of moves, so the loop stays inside hint.moves. The
    // replay works on the copy: a block at column 2 sliding 2 forward gets its arrow at column 2,
    // and a later arrow of the same block starts at column 4.
    const int shown = SlidersHintArrowCount(static_cast<int>(hint.moves.size()));
    for (int n = 0; n < shown; ++n) {
        const SlidersMove& move = hint.moves[static_cast<std::size_t>(n)];
        sSlider& block = blocks[static_cast<std::size_t>(move.block)];
        hint.arrows.push_back(SlidersHintArrow{move, block.row, block.column});
        (block.horizontal ? block.column : block.row) += (move.direction == 1 ? 1 : -1) * move.cells;
    }
    return hint;
}

} // namespace Brio
