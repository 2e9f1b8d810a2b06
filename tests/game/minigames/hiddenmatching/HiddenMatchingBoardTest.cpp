// The diamond board's shape and layout: positions, scale and origin of a stage, and where
// cells stand, each stage spaced with its own scale.
#include "game/minigames/hiddenmatching/HiddenMatchingBoard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Brio;

namespace {

const float kBoardRoot2 = std::sqrt(2.0f);

TEST(HiddenMatchingBoard, ShapeScaleAndOriginOfAStage)
{
    // The positions are the sum of the lines: 3 x 3 has three lines of 3 and two of 2, 9 + 4 = 13,
    // and 5 x 4 has four lines of 5 and three of 4, 20 + 12 = 32.
    struct Case {
        int columns;
        int rows;
        int positions;
        std::vector<int> lines;
        float scale;
        float originX;
        float originY;
    };
    // Above 4 cells the scale is 4 over the larger count, so 5 x 4 gets 4 / 5 = 0.8 while 3 x 3
    // stays at 1. The shorter side is moved in by half a cell diagonal for each cell it lacks: 4 x
    // 6 lacks two columns, so its x origin grows by two scaled half diagonals and the gap of 5.
    const std::vector<Case> cases = {
        {3, 3, 13, {3, 2, 3, 2, 3}, 1.0f, kBoardRoot2 * 120.0f * 0.5f + 5.0f + 190.0f,
         kBoardRoot2 * 120.0f * 0.5f + 5.0f + 35.0f},
        {4, 4, 25, {4, 3, 4, 3, 4, 3, 4}, 1.0f, 190.0f, 35.0f},
        {5, 4, 32, {5, 4, 5, 4, 5, 4, 5}, 0.8f, 190.0f, kBoardRoot2 * 120.0f * 0.8f * 0.5f + 5.0f + 35.0f},
        {4, 6, 39, {4, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4}, 4.0f / 6.0f,
         kBoardRoot2 * 120.0f * (4.0f / 6.0f) * 2.0f * 0.5f + 5.0f + 190.0f, 35.0f},
        {6, 6, 61, {6, 5, 6, 5, 6, 5, 6, 5, 6, 5, 6}, 4.0f / 6.0f, 190.0f, 35.0f},
        // A count below 4 with the other above it: the offsets as they come, one negative.
        {2, 6, 17, {2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}, 4.0f / 6.0f, kBoardRoot2 * 120.0f * 2.0f * 0.5f + 5.0f + 190.0f,
         kBoardRoot2 * 120.0f * -2.0f * 0.5f + 5.0f + 35.0f},
        {1, 1, 1, {1}, 1.0f, kBoardRoot2 * 120.0f * 3.0f * 0.5f + 5.0f + 190.0f,
         kBoardRoot2 * 120.0f * 3.0f * 0.5f + 5.0f + 35.0f},
        {0, 0, 0, {}, 1.0f, kBoardRoot2 * 120.0f * 2.0f + 5.0f + 190.0f, kBoardRoot2 * 120.0f * 2.0f + 5.0f + 35.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        EXPECT_EQ(HiddenMatchingPositionCount(c.columns, c.rows), c.positions);
        std::vector<int> lines;
        for (int line = 0; HiddenMatchingLineLength(c.columns, c.rows, line) > 0; ++line)
            lines.push_back(HiddenMatchingLineLength(c.columns, c.rows, line));
        EXPECT_EQ(lines, c.lines);
        const HiddenMatchingGeometry geometry = HiddenMatchingStageGeometry(c.columns, c.rows);
        EXPECT_FLOAT_EQ(geometry.scale, c.scale);
        EXPECT_NEAR(geometry.originX, c.originX, 1e-3f);
        EXPECT_NEAR(geometry.originY, c.originY, 1e-3f);
    }
}

TEST(HiddenMatchingBoard, CellsStandOnTheDiamondLattice)
{
    HiddenMatchingGeometry g = HiddenMatchingStageGeometry(4, 4);
    // A column step is the cell's diagonal plus the gap, 169.7 + 5 = 174.7. The first centre is
    // the origin (190, 35) plus half a cell of 60, hence (250, 95).
    const float step = kBoardRoot2 * 120.0f + 5.0f;
    struct Cell {
        int column;
        int line;
        float x;
        float y;
    };
    for (const Cell& c : std::vector<Cell>{{0, 0, 250.0f, 95.0f},
                                          {1, 0, 250.0f + step, 95.0f},
                                          {0, 1, 250.0f + step * 0.5f, 95.0f + kBoardRoot2 * 60.0f + 5.0f},
                                          {2, 3, 250.0f + step * 2.5f, 95.0f + 3.0f * (kBoardRoot2 * 60.0f + 5.0f)},
                                          {3, 6, 250.0f + step * 3.0f, 95.0f + 6.0f * (kBoardRoot2 * 60.0f + 5.0f)}}) {
        const BrioVector2 at = g.CellPosition(c.column, c.line);
        EXPECT_NEAR(at.x, c.x, 1e-3f) << c.column << "," << c.line;
        EXPECT_NEAR(at.y, c.y, 1e-3f) << c.column << "," << c.line;
    }
}

TEST(HiddenMatchingBoard, AScaledStageIsSpacedWithItsOwnGap)
{
    // The gap of a 5 x 4 stage is 5 x 0.8.
    const HiddenMatchingGeometry g = HiddenMatchingStageGeometry(5, 4);
    const float s = 0.8f;
    const BrioVector2 first = g.CellPosition(0, 0);
    const BrioVector2 next = g.CellPosition(1, 0);
    const BrioVector2 below = g.CellPosition(0, 2);
    const BrioVector2 odd = g.CellPosition(0, 1);
    EXPECT_NEAR(first.x, 190.0f + 60.0f * s, 1e-3f);
    // Between columns the gap is scaled twice, 5 x 0.8 x 0.8 = 3.2, so the step is 135.76 + 3.2 =
    // 138.96.
    EXPECT_NEAR(next.x - first.x, kBoardRoot2 * 120.0f * s + 5.0f * s * s, 1e-3f);
    EXPECT_NEAR(below.y - first.y, 2.0f * (0.5f * s * kBoardRoot2 * 120.0f + 5.0f * s * s), 1e-3f);
    // The shift of an odd line has the gap scaled once, 4 instead of 3.2: (135.76 + 4) / 2 =
    // 69.88, slightly more than half a column step.
    EXPECT_NEAR(odd.x - first.x, (s * 120.0f * kBoardRoot2 + 5.0f * s) * 0.5f, 1e-3f);
    // The last cell of the long lines stays on the screen.
    EXPECT_LT(g.CellPosition(4, 6).x + 60.0f * s, 1024.0f);
    EXPECT_LT(g.CellPosition(4, 6).y + 60.0f * s, 768.0f);
}

} // namespace
