/*
 * Keeps two grids of cell codes, the board in play and the goal layout, and slides blocks along
 * the board until something stops them. The constructor lays out walls and empty cells, then the
 * exit and the blocks are written in. A slide measures the free run with CountSlidersFreeCells,
 * rewrites the cells with MoveSlidersBlock and updates the block's own row or column, so grid and
 * block list agree. An accepted slide leaves the model busy until the caller clears it through
 * SetBusy.
 */
#include "game/minigames/sliders/SlidersGame.h"

#include <algorithm>

namespace Brio {

namespace {

using Grid = SlidersGame::Grid;

// The cell at the offset along the block's axis from (row, column); a wall outside the grid.
unsigned char CellAlong(const unsigned char* grid, int row, int column, bool horizontal, int offset)
{
    const int r = horizontal ? row : row + offset;
    const int c = horizontal ? column + offset : column;
    return SlidersGame::InGrid(r, c) ? grid[SlidersGame::CellIndex(r, c)] : SlidersGame::kWall;
}

} // namespace

int CountSlidersFreeCells(const unsigned char* grid, int row, int column, bool horizontal, int length,
                          int direction)
{
    // The scan starts just outside the block: for length 2 that is offset 2 going up, or -1 going
    // down. It needs no bounds check because CellAlong answers kWall beyond the grid.
    int offset = direction > 0 ? length : -1;
    int count = 0;
    while (CellAlong(grid, row, column, horizontal, offset) == SlidersGame::kEmpty) {
        ++count;
        offset += direction;
    }
    return count;
}

void MoveSlidersBlock(unsigned char* grid, int index, int row, int column, bool horizontal, int length,
                      int direction, int cells)
{
    const int shift = direction * cells;
    for (int k = 0; k < length; ++k) {
        const int r = horizontal ? row : row + k;
        const int c = horizontal ? column + k : column;
        grid[SlidersGame::CellIndex(r, c)] = SlidersGame::kEmpty;
    }
    // The whole old span must be cleared before this loop, since the two spans can overlap: a
    // length-3 block moved by 1 reuses two of its cells. Nothing is checked here, so cells must
    // not exceed the free count.
    for (int k = 0; k < length; ++k) {
        const int r = horizontal ? row : row + k + shift;
        const int c = horizontal ? column + k + shift : column;
        grid[SlidersGame::CellIndex(r, c)] = static_cast<unsigned char>(index);
    }
}

SlidersGame::SlidersGame(int side) : mSide(std::clamp(side, 1, kMaxSide))
{
    // Cells outside the side stay walls: side 4 empties rows and columns 1 to 4 and leaves 0 and 5
    // upwards as wall.
    mBoard.fill(kWall);
    for (int r = 1; r <= mSide; ++r)
        for (int c = 1; c <= mSide; ++c)
            mBoard[static_cast<std::size_t>(CellIndex(r, c))] = kEmpty;
    mGoal = mBoard;
}

void SlidersGame::SetExit(int row, int column)
{
    const int ring = mSide + 1;
    const bool onRing = row >= 0 && row <= ring && column >= 0 && column <= ring &&
                        (row == 0 || row == ring || column == 0 || column == ring);
    if (!onRing)
        return;
    mExitRow = row;
    mExitColumn = column;
    // The exit code is not kEmpty, so it stops a slide just as a wall does.
    mBoard[static_cast<std::size_t>(CellIndex(row, column))] = kExit;
    mGoal[static_cast<std::size_t>(CellIndex(row, column))] = kExit;
}

bool SlidersGame::CanPlace(int row, int column, bool horizontal, int length) const
{
    if (length < 1 || length > mSide || row < 1 || row > mSide || column < 1 || column > mSide)
        return false;
    // A span running over the edge meets the ring, which is not empty: on side 6, length 2 from
    // column 6 fails at column 7.
    for (int k = 0; k < length; ++k)
        if (CellAlong(mBoard.data(), row, column, horizontal, k) != kEmpty)
            return false;
    return true;
}

bool SlidersGame::AddBlock(int row, int column, int goalRow, int goalColumn, bool horizontal, int length,
                           bool key)
{
    if (static_cast<int>(mBlocks.size()) >= kMaxBlocks || !CanPlace(row, column, horizontal, length))
        return false;
    // The size before push_back is the block's place in mBlocks, so a grid code doubles as an
    // index. With kMaxBlocks it is at most 19, well below the special codes.
    const auto index = static_cast<unsigned char>(mBlocks.size());
    for (int k = 0; k < length; ++k) {
        const int r = horizontal ? row : row + k;
        const int c = horizontal ? column + k : column;
        mBoard[static_cast<std::size_t>(CellIndex(r, c))] = index;
        // The goal span is written where it lies on the board (long offsets cannot overflow:
        // the length is at most the side).
        const long long gr = horizontal ? goalRow : static_cast<long long>(goalRow) + k;
        const long long gc = horizontal ? static_cast<long long>(goalColumn) + k : goalColumn;
        if (gr >= 1 && gr <= mSide && gc >= 1 && gc <= mSide)
            mGoal[static_cast<std::size_t>(CellIndex(static_cast<int>(gr), static_cast<int>(gc)))] = index;
    }
    mBlocks.push_back(sSlider{key, length, horizontal, row, column});
    return true;
}

int SlidersGame::GetKeyIndex() const
{
    for (std::size_t i = 0; i < mBlocks.size(); ++i)
        if (mBlocks[i].key)
            return static_cast<int>(i);
    return -1;
}

SlidersSlide SlidersGame::Slide(int index, int direction, float slidingSpeed)
{
    SlidersSlide slide;
    if (mBusy) {
        slide.deferred = true;
        return slide;
    }
    if (mKeyOut || index < 0 || index >= static_cast<int>(mBlocks.size()) || (direction != 1 && direction != -1))
        return slide;

    sSlider& block = mBlocks[static_cast<std::size_t>(index)];
    const int free = CountSlidersFreeCells(mBoard.data(), block.row, block.column, block.horizontal,
                                           block.length, direction);
    if (block.key) {
        // Offset of the cell that stopped the count: length 2 with 3 free cells gives 5 going up
        // and -4 going down. It must be looked up before the move changes the block's row or
        // column.
        const int stop = direction > 0 ? block.length + free : -1 - free;
        slide.exitReached = CellAlong(mBoard.data(), block.row, block.column, block.horizontal, stop) == kExit;
    }
    if (free > 0) {
        MoveSlidersBlock(mBoard.data(), index, block.row, block.column, block.horizontal, block.length,
                         direction, free);
        (block.horizontal ? block.column : block.row) += direction * free;
    }
    slide.freeCells = free;
    // The board keeps a leaving key on its last free cells; the two extra cells count only for the
    // clip. With 3 free cells and speed 2 that is 5 cells in 2.5 seconds.
    slide.cellsMoved = slide.exitReached ? free + 2 : free;
    slide.busyTime = slidingSpeed > 0.0f ? static_cast<float>(slide.cellsMoved) / slidingSpeed : 0.0f;
    mKeyOut = slide.exitReached;
    mBusy = true;
    return slide;
}

} // namespace Brio
