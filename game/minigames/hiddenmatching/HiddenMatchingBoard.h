#pragma once
// The diamond board of the hidden matching symbols. A stage of C columns and R rows has 2R - 1
// lines, numbered from 0 at the top: even lines hold C positions (columns 0..C - 1), odd lines
// C - 1 (columns 0..C - 2), each odd line sitting half a step to the right, so that the
// positions form a diamond lattice of square plates turned by 45 degrees.

#include "framework/graphics/BrioMath.h"

namespace Brio {

struct HiddenMatchingGeometry {
    // The side of a plate at scale 1.
    static constexpr float kCellSize = 120.0f;
    // Where a board of 4 x 4 starts; smaller boards are centred on it.
    static constexpr float kOriginX = 190.0f;
    static constexpr float kOriginY = 35.0f;
    // The gap between plates at scale 1.
    static constexpr float kGap = 5.0f;
    // Boards up to this many rows and columns are drawn at scale 1.
    static constexpr int kFullSizeSide = 4;

    float scale = 1.0f;
    float originX = kOriginX;
    float originY = kOriginY;
    float cellSize = kCellSize;

    // The centre of the position (column, line) in screen units.
    BrioVector2 CellPosition(int column, int line) const;
};

// Positions of a line: C on even lines, C - 1 on odd ones; none outside the board.
int HiddenMatchingLineLength(int columns, int rows, int line);
// R * C + (R - 1) * (C - 1); 0 for a board without rows or columns.
int HiddenMatchingPositionCount(int columns, int rows);
// The scale and origin of a stage: the scale 4 / max(C, R) when either count is above 4 (else 1),
// and the origin moved to centre the diamond on the 4 x 4 board's place.
HiddenMatchingGeometry HiddenMatchingStageGeometry(int columns, int rows);

} // namespace Brio
