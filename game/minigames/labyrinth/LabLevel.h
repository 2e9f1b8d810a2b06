#pragma once
// A labyrinth level: a grid of W x H cells of 80 x 80 pixels, each split into 2 x 2 half-cells
// of 40 x 40 on which the walls, the keys, the character and the route search work. The level
// file is little-endian: six 32-bit values (W, H, then the start's and the goal's column and
// row in half-cells), the wall layer (2H rows of 2W bytes, 0 free, anything else a wall), then
// the item layer in the same shape (bit 0 or bit 1 set: a key). A cell is drawn with the
// tileset frame of its 2 x 2 wall pattern.

#include "framework/scene/ClipContent.h"

#include <memory>
#include <string>
#include <vector>

namespace Brio {

class cFinalPath;

class cLabLevel : public TClipContent {
public:
    // Levels have 1 to 64 cells each way, so every grid fits the route search's tables.
    static constexpr int kMaxCells = 64;
    static constexpr int kHeaderSize = 24;
    // Item bits: a key lies here now; a key belongs here (kept when the key is taken).
    static constexpr unsigned char kKeyHere = 1;
    static constexpr unsigned char kKeyHome = 2;
    // Expansions a route search may take before it gives up.
    static constexpr int kSearchStepLimit = 2000;

    // The default level: 12 x 9 free cells without keys, start (2, 1), goal (1, 31) outside
    // the grid, so the maze can only be skipped.
    cLabLevel();
    ~cLabLevel() override;

    // A level is made for its scene and not copied.
    TClipContent* Clone() const override { return nullptr; }

    // Reads a level file through the pak file functions. A file that cannot be opened or is
    // refused (size, bounds, start or goal outside the grid or on a wall, item bytes above 3)
    // leaves the level as it was and writes the file's name and the reason to standard error.
    bool LoadFromFile(const std::string& path);
    // Free grids without keys for W x H cells (each clamped to 0 .. 64); the character stands
    // on the start.
    void Resize(int width, int height);
    // The tileset frame of a cell, from its four wall bytes; 0 outside the grid or for a pattern
    // of other wall values.
    int TileIndexAt(int column, int row) const;

    // A route from the character's half-cell to the given one; empty when there is none within
    // the search's step limit.
    std::shared_ptr<cFinalPath> FindPath(int goalColumn, int goalRow) const;
    // The same from another half-cell.
    std::shared_ptr<cFinalPath> FindPathFrom(int startColumn, int startRow, int goalColumn, int goalRow) const;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // The half-cell grid.
    int GetColumns() const { return 2 * mWidth; }
    int GetRows() const { return 2 * mHeight; }
    int GetStartColumn() const { return mStartColumn; }
    int GetStartRow() const { return mStartRow; }
    int GetGoalColumn() const { return mGoalColumn; }
    int GetGoalRow() const { return mGoalRow; }
    int GetCharacterColumn() const { return mCharacterColumn; }
    int GetCharacterRow() const { return mCharacterRow; }

    bool IsInside(int column, int row) const
    {
        return column >= 0 && row >= 0 && column < GetColumns() && row < GetRows();
    }
    // The wall byte of a half-cell inside the grid.
    unsigned char WallAt(int column, int row) const { return mWalls[Index(column, row)]; }
    bool IsFree(int column, int row) const { return IsInside(column, row) && WallAt(column, row) == 0; }
    // The item byte of a half-cell inside the grid.
    unsigned char ItemAt(int column, int row) const { return mItems[Index(column, row)]; }
    // The wall bytes, 2H rows of 2W.
    const unsigned char* GetWalls() const { return mWalls.data(); }
    // The tileset frame of a cell, as computed at load.
    int GetTileIndex(int column, int row) const { return mTiles[static_cast<std::size_t>(row * mWidth + column)]; }
    int GetKeysRemaining() const { return mKeysRemaining; }

private:
    std::size_t Index(int column, int row) const { return static_cast<std::size_t>(row * GetColumns() + column); }
    // Every key gets both bits again, without effects.
    void SpreadKeysSilently();
    // The tileset frame of every cell from the wall layer.
    void UpdateTiles();

    int mWidth = 0;
    int mHeight = 0;
    int mStartColumn = 2;
    int mStartRow = 1;
    int mGoalColumn = 1;
    int mGoalRow = 31;
    std::vector<unsigned char> mWalls; // 2H rows of 2W bytes
    std::vector<unsigned char> mItems; // the same shape
    std::vector<unsigned char> mTiles; // H rows of W tileset frames
    int mKeysRemaining = 0;
    int mCharacterColumn = 0;
    int mCharacterRow = 0;
};

} // namespace Brio
