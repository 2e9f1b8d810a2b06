#pragma once
// The rotating pipes' board: W x H pieces, each a corner or a straight pipe with two ends, and
// two points just outside the board, the start where the oil enters and the end it must reach.
// A click turns a piece a quarter turn clockwise; the oil runs from the start from piece to
// piece while their ends meet, and stops in front of a piece that is turning.
//
// The board knows each cell's turning clip, when the screen gives it one: the oil paints that
// clip's "tubeIm" image. Main thread only.

#include "framework/graphics/Color.h"
#include "framework/scene/Clip.h"

#include <functional>
#include <vector>

namespace Brio {

// Directions of the ends, clockwise from up.
enum ePipeDirection { kPipeUp = 0, kPipeRight = 1, kPipeDown = 2, kPipeLeft = 3 };

// Piece kinds of a level description: drawn at the build, a corner, a straight piece.
enum ePipeKind { kPipeRandom = 0, kPipeCorner = 1, kPipeStraight = 2 };

// The colour of a tube the oil runs through, and of one it does not.
constexpr Color kPipeOilColor{180, 230, 50, 255};
constexpr Color kPipeEmptyColor{255, 255, 255, 255};

// One piece of the board, or one of the two points (no clip, both ends towards its one
// neighbour).
struct sPipeCell {
    ClipPtr clip;
    int endA = kPipeUp;
    int endB = kPipeUp;
    // The kind as built: corner or straight; random for the points.
    int piece = kPipeRandom;
    // Set while the turn animation runs: the oil neither enters nor leaves the cell.
    bool turning = false;
    // Up, right, down, left; none outside the board, except where a point is linked.
    sPipeCell* neighbours[4] = {nullptr, nullptr, nullptr, nullptr};
    // The cell the oil came from in the last flow that reached this one.
    sPipeCell* cameFrom = nullptr;

    static int Opposite(int direction) { return (direction + 2) & 3; }

    // Whether end A or end B points in the direction (taken modulo 4).
    bool HasEnd(int direction) const;
    // Both ends a quarter turn clockwise: up, right, down, left, up.
    void Turn();
    // Both ends k quarter turns on, k = MinigameRand() mod 4, and the clip turned by -90 x k
    // degrees (a clip turned by -90 degrees shows its piece one step on); returns k.
    int TurnRandomly();
    // The neighbour the oil goes on to: through end A, else end B, a neighbour that has an end
    // facing back and is not the cell the oil came from. None while this cell turns.
    sPipeCell* NextCell();
    // Paints this cell's tube with the oil and runs on while NextCell finds a cell that is not
    // turning, each time noting where the oil came from; the cell where it stops.
    sPipeCell* Flow();
};

// Where a point lies: the direction its ends point in, towards the board, and the cell it is
// linked with (on the border, in the row or column the point faces).
struct sPipePoint {
    int direction = kPipeDown;
    int row = 0;
    int column = 0;

    bool operator==(const sPipePoint& other) const
    {
        return direction == other.direction && row == other.row && column == other.column;
    }
    bool operator!=(const sPipePoint& other) const { return !(*this == other); }
};

class sPipeGrid {
public:
    // Boards have 1 to 16 cells each way.
    static constexpr int kMaxSide = 16;

    // Called for each cell at the build, once its piece, ends and neighbours are set and before
    // its random start turn: the screen makes the cell's clips and gives it its turning clip.
    using CellMaker = std::function<void(sPipeCell& cell, int row, int column)>;

    sPipeGrid() = default;
    // Cells point at each other: a board is not copied.
    sPipeGrid(const sPipeGrid&) = delete;
    sPipeGrid& operator=(const sPipeGrid&) = delete;

    // W x H new cells of kind 0 (each side clamped to 0 .. kMaxSide); the points detached.
    void Resize(int width, int height);
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    bool IsInside(int row, int column) const { return row >= 0 && column >= 0 && row < mHeight && column < mWidth; }

    // The kind of a cell of the level description (kPipeRandom, kPipeCorner, kPipeStraight).
    int GetKind(int row, int column) const { return mKinds[Index(row, column)]; }
    void SetKind(int row, int column, int kind) { mKinds[Index(row, column)] = kind; }

    sPipeCell& GetCell(int row, int column) { return mCells[Index(row, column)]; }
    const sPipeCell& GetCell(int row, int column) const { return mCells[Index(row, column)]; }
    sPipeCell& GetStart() { return mStart; }
    sPipeCell& GetEnd() { return mEnd; }
    const sPipeCell& GetStart() const { return mStart; }
    const sPipeCell& GetEnd() const { return mEnd; }
    const sPipePoint& GetStartPlace() const { return mStartPlace; }
    const sPipePoint& GetEndPlace() const { return mEndPlace; }

    // Whether a point may lie there: just outside the board, facing a cell of its border.
    bool IsBorderPlace(const sPipePoint& place) const;
    // Links the point with its cell, both ways, its ends both pointing at the cell. False, and
    // nothing changed, when the place is not a border place or the other point lies there.
    bool AttachStart(const sPipePoint& place);
    bool AttachEnd(const sPipePoint& place);

    // Makes the pieces: a kind-0 cell draws Rand() (odd: corner, even: straight); a corner's
    // ends are left and up, a straight piece's down and up; neighbours as the board lies, no
    // turn running, no oil; the cell maker's clips; then the random start turn. The points are
    // linked again with their cells.
    void Build(const CellMaker& makeClips = CellMaker());

    // Every cell's tube without oil.
    void ClearOil();
    // The oil from the start: the cell where it stops (the end point when it arrives).
    sPipeCell* Flow();
    // ClearOil, then Flow: whether the oil arrives at the end point.
    bool CheckFlow();

private:
    std::size_t Index(int row, int column) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(column);
    }
    bool Attach(sPipeCell& point, sPipePoint& place, bool& attached, const sPipePoint& to, bool otherAttached,
                const sPipePoint& otherPlace);
    void Link(sPipeCell& point, const sPipePoint& place);

    int mWidth = 0;
    int mHeight = 0;
    std::vector<sPipeCell> mCells; // H rows of W
    std::vector<int> mKinds;       // the same shape
    sPipeCell mStart;
    sPipeCell mEnd;
    sPipePoint mStartPlace;
    sPipePoint mEndPlace;
    bool mStartAttached = false;
    bool mEndAttached = false;
};

} // namespace Brio
