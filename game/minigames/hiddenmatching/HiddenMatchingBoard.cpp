/*
 * Works out where the plates of the diamond board lie and how many there are, without touching a
 * scene. The stage geometry picks the scale and origin for a board size, and the cell positions
 * are then derived from that geometry. Line length and position count describe the same lattice,
 * so they must change together: the lengths of all lines add up to the count.
 */
#include "game/minigames/hiddenmatching/HiddenMatchingBoard.h"

#include <algorithm>
#include <cmath>

namespace Brio {

namespace {

const float kHmeRoot2 = std::sqrt(2.0f);

} // namespace

// At scale 1 with the default origin, position (0, 0) is centred at (250, 95), and (0, 1) half a
// step right and one line down, at about (337.4, 184.9).
BrioVector2 HiddenMatchingGeometry::CellPosition(int column, int line) const
{
    const float s = scale;
    const float p = cellSize;
    // The gap follows the scale of the board being laid out.
    const float gap = kGap * s;
    const float half = p * 0.5f * s;
    float x = originX + half + static_cast<float>(column) * (p * kHmeRoot2 * s + gap * s);
    if (line % 2 != 0)
        x += (s * p * kHmeRoot2 + gap) * 0.5f;
    const float y = originY + half + static_cast<float>(line) * (0.5f * s * kHmeRoot2 * p + gap * s);
    return BrioVector2(x, y);
}

int HiddenMatchingLineLength(int columns, int rows, int line)
{
    if (columns <= 0 || rows <= 0 || line < 0 || line >= 2 * rows - 1)
        return 0;
    return line % 2 == 0 ? columns : columns - 1;
}

int HiddenMatchingPositionCount(int columns, int rows)
{
    if (columns <= 0 || rows <= 0)
        return 0;
    // The even lines give the first product and the odd ones the second: 16 + 9 = 25 for a 4 x 4
    // board.
    return rows * columns + (rows - 1) * (columns - 1);
}

HiddenMatchingGeometry HiddenMatchingStageGeometry(int columns, int rows)
{
    using G = HiddenMatchingGeometry;
    G geometry;
    if (columns > G::kFullSizeSide || rows > G::kFullSizeSide)
        geometry.scale = static_cast<float>(G::kFullSizeSide) / static_cast<float>(std::max(columns, rows));
    // The counts below 4 are taken as they are: a board of 2 x 6 moves left by the negative offset.
    const float step = kHmeRoot2 * geometry.cellSize;
    const float edge = G::kGap;
    if (columns < G::kFullSizeSide || rows < G::kFullSizeSide) {
        geometry.originX = step * static_cast<float>(G::kFullSizeSide - columns) * 0.5f + edge + G::kOriginX;
        geometry.originY = step * static_cast<float>(G::kFullSizeSide - rows) * 0.5f + edge + G::kOriginY;
    } else if (rows > columns) {
        // Here both counts are at least 4, and only the shorter direction is moved: 4 columns and
        // 6 rows get a scale of 2/3 and an originX of about 308.1, while originY keeps its
        // default.
        geometry.originX = step * geometry.scale * static_cast<float>(rows - columns) * 0.5f + edge + G::kOriginX;
    } else if (rows < columns) {
        geometry.originY = step * geometry.scale * static_cast<float>(columns - rows) * 0.5f + edge + G::kOriginY;
    }
    return geometry;
}

} // namespace Brio
