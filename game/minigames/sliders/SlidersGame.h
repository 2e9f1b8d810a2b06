#pragma once
// The rules of the sliding-blocks puzzle: a square board of blocks two or three cells long,
// each moving only along its own row (horizontal) or column (vertical). A slide carries a
// block as far as it can go; the key block wins the stage when it slides down into the exit
// below the board. The minigame screen owns one model per stage, turns arrow clicks into
// slides and animates what a slide reports.

#include <array>
#include <vector>

namespace Brio {

struct SlidersHint;

// One block.
struct sSlider {
    bool key = false;
    int length = 0;
    bool horizontal = false;
    // Board coordinates of its top or left cell.
    int row = 0;
    int column = 0;
};

// A move: the block, 0 towards the lower row or column or 1 towards the higher, and the cells
// it covers.
struct SlidersMove {
    int block = 0;
    int direction = 0;
    int cells = 0;
};

// What a slide did.
struct SlidersSlide {
    // Refused while another block slides: the screen tries it again after kSlidersBusyRetry.
    bool deferred = false;
    // Free cells the block crossed on the board.
    int freeCells = 0;
    // Cells the block's clip travels: the free cells, and two more into and through the exit
    // when the key leaves.
    int cellsMoved = 0;
    // Seconds the model stays busy: cellsMoved / sliding speed.
    float busyTime = 0.0f;
    // The key entered the exit: the stage is won.
    bool exitReached = false;
};

// Seconds between tries of a slide refused while the model is busy.
constexpr float kSlidersBusyRetry = 0.2f;

class SlidersGame {
public:
    // Cell codes: a block's index, or one of these.
    static constexpr unsigned char kExit = 125;
    static constexpr unsigned char kEmpty = 126;
    static constexpr unsigned char kWall = 127;
    static constexpr int kMaxSide = 7;
    static constexpr int kMaxBlocks = 20;
    // Both grids are kGridSide x kGridSide cells, row-major, with the wall ring around the
    // board; cells beyond side + 2 are walls.
    static constexpr int kGridSide = kMaxSide + 2;
    using Grid = std::array<unsigned char, kGridSide * kGridSide>;

    // A board of side 1 to kMaxSide (clamped): walls around empty cells, no exit yet.
    explicit SlidersGame(int side);

    int GetSide() const { return mSide; }

    // The exit cell in both grids; only a cell of the wall ring is taken.
    void SetExit(int row, int column);
    int GetExitRow() const { return mExitRow; }
    int GetExitColumn() const { return mExitColumn; }

    // Whether a block fits there: every cell of its span lies on the board and is empty.
    bool CanPlace(int row, int column, bool horizontal, int length) const;
    // Appends a block where it fits, writing its index into the board, and into the goal
    // layout at its goal place (the cells of that span that lie on the board). False, with
    // nothing changed, where it does not fit or when kMaxBlocks are placed.
    bool AddBlock(int row, int column, int goalRow, int goalColumn, bool horizontal, int length, bool key);

    const std::vector<sSlider>& GetBlocks() const { return mBlocks; }
    // The first key block, or -1.
    int GetKeyIndex() const;

    // A cell of the board or of the goal layout; a wall outside the grid.
    unsigned char GetCell(int row, int column) const { return CellOf(mBoard, row, column); }
    unsigned char GetGoalCell(int row, int column) const { return CellOf(mGoal, row, column); }
    const Grid& GetBoard() const { return mBoard; }
    const Grid& GetGoalLayout() const { return mGoal; }

    // Slides block index towards direction -1 (lower row or column) or +1 until a cell that is
    // not empty stops it. A busy model defers the slide; a model whose key has left, a block
    // that does not exist or another direction changes nothing. Otherwise the board and the
    // block move, and the model is busy (also for a block that cannot move, for 0 seconds).
    SlidersSlide Slide(int index, int direction, float slidingSpeed);

    bool IsBusy() const { return mBusy; }
    void SetBusy(bool busy) { mBusy = busy; }
    // The key has entered the exit; nothing slides any more.
    bool IsKeyOut() const { return mKeyOut; }

    // Searches moves that bring the key right above the exit from the board as it stands
    // (SlidersSolver.h).
    SlidersHint SearchHint();
    // The moves the last hint search found, first move first (empty after a search that
    // failed or found the key above the exit already).
    const std::vector<SlidersMove>& GetHintMoves() const { return mHintMoves; }

    static int CellIndex(int row, int column) { return row * kGridSide + column; }
    static bool InGrid(int row, int column)
    {
        return row >= 0 && row < kGridSide && column >= 0 && column < kGridSide;
    }

private:
    static unsigned char CellOf(const Grid& grid, int row, int column)
    {
        return InGrid(row, column) ? grid[static_cast<std::size_t>(CellIndex(row, column))] : kWall;
    }

    int mSide;
    Grid mBoard;
    Grid mGoal;
    int mExitRow = 0;
    int mExitColumn = 0;
    std::vector<sSlider> mBlocks;
    bool mBusy = false;
    bool mKeyOut = false;
    std::vector<SlidersMove> mHintMoves;
};

// Free cells beyond a block of the length whose top or left cell is at (row, column), in the
// direction along its axis, in a grid laid out as SlidersGame's; the first cell that is not
// empty stops the count.
int CountSlidersFreeCells(const unsigned char* grid, int row, int column, bool horizontal, int length,
                          int direction);

// Moves a block's cells in such a grid by cells along its axis in the direction.
void MoveSlidersBlock(unsigned char* grid, int index, int row, int column, bool horizontal, int length,
                      int direction, int cells);

} // namespace Brio
