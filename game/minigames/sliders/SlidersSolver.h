#pragma once
// The sliders hint: an A* search over compact copies of the board for moves that bring the key
// block to the cell above the exit, of which the screen shows the first one to four as arrows.

#include "game/minigames/common/AStarSearch.h"
#include "game/minigames/sliders/SlidersGame.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Brio {

// What every state of one search shares: the model's blocks and exit, and where each block
// stands in the goal layout.
struct SlidersSearchContext {
    const std::vector<sSlider>* blocks = nullptr;
    int exitRow = 0;
    int exitColumn = 0;
    int keyIndex = -1;
    // Position of each block in the goal layout (its first cell in row-major order, (1, 1)
    // when no cell holds it).
    unsigned char goalRows[SlidersGame::kMaxBlocks] = {};
    unsigned char goalColumns[SlidersGame::kMaxBlocks] = {};

    // The context of a search over the game's board.
    explicit SlidersSearchContext(const SlidersGame& game);
};

// The packed positions as two words, for the search's lists.
struct SlidersSearchKey {
    std::uint64_t low;
    std::uint16_t high;
    bool operator==(const SlidersSearchKey& other) const { return low == other.low && high == other.high; }
    std::uint64_t Hash() const { return low ^ static_cast<std::uint64_t>(high) << 48; }
};

// One board of the search. The packed positions say where each block stands along its axis
// (its column when horizontal, else its row): block b in byte b / 2, the low four bits for an
// even b, 15 for a block the grid does not hold. Each block keeps its other coordinate, so the
// packed positions alone tell two boards apart.
struct SlidersSearchState {
    static constexpr int kPackedBytes = SlidersGame::kMaxBlocks / 2;
    static constexpr int kUnset = 15;

    unsigned char packed[kPackedBytes];
    unsigned char side; // board side + 2
    const SlidersSearchContext* context;
    // The move that made this board from its parent's.
    SlidersMove move;
    SlidersGame::Grid grid;

    // The state of a grid laid out as SlidersGame's.
    static SlidersSearchState FromGrid(const SlidersGame::Grid& grid, int side, const SlidersSearchContext& context);

    int PackedPosition(int block) const;
    // The first cell holding the block in row-major order, (1, 1) when none does, on a board
    // reached by slides from the model's (a goal layout's positions are its context's).
    void Position(int block, int& row, int& column) const;

    // The operations of AStarSearch.
    float GoalDistanceEstimate(const SlidersSearchState& goal) const;
    // The key stands right above the exit; the goal node then takes this board's move.
    bool IsGoal(SlidersSearchState& goal) const;
    bool GetSuccessors(AStarSearch<SlidersSearchState>& search, const SlidersSearchState* parent) const;
    float GetCost(const SlidersSearchState&) const { return 1.0f; }
    bool IsSameState(const SlidersSearchState& other) const;
    SlidersSearchKey SearchKey() const
    {
        SlidersSearchKey key;
        std::memcpy(&key.low, packed, sizeof key.low);
        std::memcpy(&key.high, packed + sizeof key.low, sizeof key.high);
        return key;
    }

    // Each board one slide away, block by block, towards the lower side first, skipping the
    // parent's board; add(state) takes each.
    template <class Add>
    void ForEachSuccessor(const SlidersSearchState* parent, Add&& add) const;
};

// The number of moves a hint shows for a solution of that many moves.
int SlidersHintArrowCount(int moves);

// One move a hint shows, with the block's place before it: where the earlier shown moves leave
// the block.
struct SlidersHintArrow {
    SlidersMove move;
    int row = 0;
    int column = 0;
};

struct SlidersHint {
    // True when a solution was found (with arrows, or none when the key stands above the exit
    // already) or the board has no blocks; false when the search failed.
    bool found = false;
    // The search's end code (0 when no search ran), and its expansions.
    int code = 0;
    int steps = 0;
    std::vector<SlidersMove> moves;
    std::vector<SlidersHintArrow> arrows;
};

template <class Add>
void SlidersSearchState::ForEachSuccessor(const SlidersSearchState* parent, Add&& add) const
{
    const std::vector<sSlider>& blocks = *context->blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const sSlider& block = blocks[i];
        const int index = static_cast<int>(i);
        int row = 0;
        int column = 0;
        Position(index, row, column);
        for (const int direction : {-1, 1}) {
            const int cells = CountSlidersFreeCells(grid.data(), row, column, block.horizontal, block.length, direction);
            if (cells == 0)
                continue;
            SlidersSearchState next = *this;
            MoveSlidersBlock(next.grid.data(), index, row, column, block.horizontal, block.length, direction, cells);
            next.move = SlidersMove{index, direction > 0 ? 1 : 0, cells};
            const int position = (block.horizontal ? column : row) + direction * cells;
            unsigned char& byte = next.packed[i / 2];
            byte = static_cast<unsigned char>(i % 2 == 0 ? (byte & 0xF0) | position : (byte & 0x0F) | (position << 4));
            if (parent && next.IsSameState(*parent))
                continue;
            add(next);
        }
    }
}

} // namespace Brio
