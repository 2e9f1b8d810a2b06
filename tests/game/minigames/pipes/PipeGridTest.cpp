// The pipes' board: pieces as built, quarter turns, the random start turns and their clips, the
// points' links, and the oil, checked on random boards against the tests' own search.
#include "PipesTestSupport.h"

#include "framework/core/Random.h"
#include "framework/scene/ImageRenderable.h"
#include "game/minigames/common/MinigameRandom.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <random>

using namespace BrioTest;
using namespace Brio;

namespace {

// Start turns of 0 while the object lives.
class NoStartTurns {
public:
    // With each draw 0 the start turn is 0 mod 4, so Build leaves the pieces exactly as their kind
    // makes them. The object has to be alive while Build runs.
    NoStartTurns() { SetMinigameRandSource([] { return 0; }); }
    // Replaces the fixed source with an empty one, so the zero draws do not carry over into tests
    // that run later in the same process.
    ~NoStartTurns() { SetMinigameRandSource({}); }
};

// A turning clip holding "wheel" and then "tubeIm", as the screen makes it.
ClipPtr PipeClip()
{
    // The children's names matter more than their content here: TubeColor finds "tubeIm" by name
    // and needs an image renderable in it.
    const ClipPtr clip = Clip::Create("Pipe");
    clip->CreateChild(boost::shared_ptr<TClipContent>(), "wheel");
    clip->CreateChild(boost::make_shared<TImageExRenderable>(), "tubeIm");
    return clip;
}

// Needs a cell whose clip was made by PipeClip; the colour is read from the tube image, not from
// the clip.
Color TubeColor(const sPipeCell& cell)
{
    return boost::dynamic_pointer_cast<TImageExRenderable>(cell.clip->FindChild("tubeIm")->GetContent())->GetColor();
}

// A row of straight pieces, the start left of it and the end right of it, every piece turned
// to lie across.
void StraightRow(sPipeGrid& grid, int width)
{
    grid.Resize(width, 1);
    for (int column = 0; column < width; ++column)
        grid.SetKind(0, column, kPipeStraight);
    // A point is given by the direction in which it faces and the cell it faces. The start stands
    // left of column 0 and therefore points right; the end stands right of the last column and
    // points left.
    ASSERT_TRUE(grid.AttachStart({kPipeRight, 0, 0}));
    ASSERT_TRUE(grid.AttachEnd({kPipeLeft, 0, width - 1}));
    // Has to come before Build, which takes the start turns. Without it the single turn below
    // would not bring each piece to lie across.
    const NoStartTurns noTurns;
    grid.Build();
    // A straight piece is built with its ends up and down; one quarter turn clockwise moves them
    // to right and left, so neighbouring pieces join.
    for (int column = 0; column < width; ++column)
        grid.GetCell(0, column).Turn();
}

} // namespace

TEST(PipeGrid, PiecesAsBuiltWithTheirEndsAndNeighbours)
{
    sPipeGrid grid;
    // Width comes first: three columns and two rows. The four cells given no kind below stay
    // random.
    grid.Resize(3, 2);
    grid.SetKind(0, 0, kPipeCorner);
    grid.SetKind(0, 1, kPipeStraight);
    const NoStartTurns noTurns;
    // This generator picks only the random kinds. The start turns come from the minigames' own
    // source, held at 0 by the guard above, so the two do not disturb each other.
    SRand(7);
    grid.Build();

    const sPipeCell& corner = grid.GetCell(0, 0);
    EXPECT_EQ(corner.piece, kPipeCorner);
    EXPECT_TRUE(corner.HasEnd(kPipeLeft) && corner.HasEnd(kPipeUp));
    EXPECT_FALSE(corner.HasEnd(kPipeRight) || corner.HasEnd(kPipeDown));
    const sPipeCell& straight = grid.GetCell(0, 1);
    EXPECT_EQ(straight.piece, kPipeStraight);
    EXPECT_TRUE(straight.HasEnd(kPipeUp) && straight.HasEnd(kPipeDown));
    EXPECT_TRUE(straight.HasEnd(kPipeDown + 4)) << "directions are taken modulo 4";

    // Cells of kind 0 take the parity of the framework's generator, in row order.
    SRand(7);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            // Rand is drawn only for the cells without a kind. A draw for the two given cells as
            // well would shift the sequence and compare the wrong numbers.
            const int expected = grid.GetKind(row, column) != kPipeRandom ? grid.GetKind(row, column)
                                 : (Rand() & 1)                          ? kPipeCorner
                                                                          : kPipeStraight;
            EXPECT_EQ(grid.GetCell(row, column).piece, expected) << row << ", " << column;
        }

    // Cell (1, 1) lies in the bottom row, so it has neighbours on three sides and none below. No
    // start or end is attached, so border sides hold null.
    const sPipeCell& middle = grid.GetCell(1, 1);
    EXPECT_EQ(middle.neighbours[kPipeUp], &grid.GetCell(0, 1));
    EXPECT_EQ(middle.neighbours[kPipeRight], &grid.GetCell(1, 2));
    EXPECT_EQ(middle.neighbours[kPipeDown], nullptr);
    EXPECT_EQ(middle.neighbours[kPipeLeft], &grid.GetCell(1, 0));
    EXPECT_EQ(corner.neighbours[kPipeUp], nullptr);
    EXPECT_EQ(corner.neighbours[kPipeLeft], nullptr);
}

TEST(PipeGrid, FourTurnsGiveTheFormerEnds)
{
    for (const int piece : {kPipeCorner, kPipeStraight}) {
        sPipeGrid grid;
        grid.Resize(1, 1);
        grid.SetKind(0, 0, piece);
        grid.Build();
        sPipeCell& cell = grid.GetCell(0, 0);
        // The start turn is not held at 0 here, so the ends are taken as they lie after Build and
        // the turns are counted from there.
        const int a = cell.endA;
        const int b = cell.endB;
        // Clockwise: up, right, down, left, up.
        cell.Turn();
        // Directions count clockwise from up as 0, so an end at left, 3, goes to (3 + 1) % 4 = 0,
        // up.
        EXPECT_EQ(cell.endA, (a + 1) % 4);
        EXPECT_EQ(cell.endB, (b + 1) % 4);
        cell.Turn();
        cell.Turn();
        // Compares the ends as an ordered pair. A straight piece covers the same two directions
        // after every second turn, but endA and endB have then changed places, so only the fourth
        // turn gives the same pair.
        EXPECT_NE(std::make_pair(cell.endA, cell.endB), std::make_pair(a, b));
        cell.Turn();
        EXPECT_EQ(cell.endA, a);
        EXPECT_EQ(cell.endB, b);
    }
}

TEST(PipeGrid, StartTurnsComeFromTheMinigamesGeneratorAndTurnTheClip)
{
    // k = draw mod 4; the clip turns by -90 k degrees (kept as an angle in [0, 360)).
    const int draws[] = {0, 5, 10, 32767};
    // The draws modulo 4: 5 gives 1, 10 gives 2, and 32767 = 4 * 8191 + 3 gives 3.
    const int expectedTurns[] = {0, 1, 2, 3};
    std::size_t next = 0;
    // One draw per cell in column order matches expectedTurns; an extra draw anywhere would shift
    // all later cells. The index wraps, so it stays inside the array.
    SetMinigameRandSource([&] { return draws[next++ % 4]; });
    sPipeGrid grid;
    grid.Resize(4, 1);
    for (int column = 0; column < 4; ++column)
        grid.SetKind(0, column, kPipeCorner);
    std::vector<std::pair<int, int>> made;
    // The callback runs before the cell's start turn. A clip set here is therefore turned along
    // with the piece, which the angle check below relies on.
    grid.Build([&](sPipeCell& cell, int row, int column) {
        made.emplace_back(row, column);
        // Before its start turn the piece lies as built.
        EXPECT_TRUE(cell.HasEnd(kPipeLeft) && cell.HasEnd(kPipeUp));
        cell.clip = PipeClip();
    });
    // The source refers to draws and next by reference, so it is taken out before these locals
    // end.
    SetMinigameRandSource({});
    EXPECT_EQ(made, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
    for (int column = 0; column < 4; ++column) {
        const sPipeCell& cell = grid.GetCell(0, column);
        const int k = expectedTurns[column];
        // A corner is built with endA left and endB up. For k = 1 they become (3 + 1) % 4 = 0, up,
        // and (0 + 1) % 4 = 1, right.
        EXPECT_EQ(cell.endA, (kPipeLeft + k) % 4) << column;
        EXPECT_EQ(cell.endB, (kPipeUp + k) % 4) << column;
        // For k = 0, 1, 2, 3 the angles are 0, 270, 180 and 90 degrees.
        EXPECT_NEAR(cell.clip->GetRotationDegrees(), (360 - 90 * k) % 360, 1e-3) << column;
    }
}

TEST(PipeGrid, PointsLieOnTheBorderLinkedBothWays)
{
    sPipeGrid grid;
    grid.Resize(4, 3);
    struct Case {
        sPipePoint place;
        bool border;
    };
    // On this board of four columns and three rows, a point facing down must face row 0, up row 2,
    // left column 3 and right column 0. Columns 4 and -1 lie outside, and 7 is none of the four
    // directions.
    const Case cases[] = {
        {{kPipeDown, 0, 2}, true},   {{kPipeDown, 1, 2}, false}, {{kPipeUp, 2, 0}, true},
        {{kPipeUp, 0, 0}, false},    {{kPipeLeft, 1, 3}, true},  {{kPipeLeft, 1, 2}, false},
        {{kPipeRight, 2, 0}, true},  {{kPipeRight, 2, 1}, false}, {{kPipeDown, 0, 4}, false},
        {{kPipeDown, 0, -1}, false}, {{7, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.IsBorderPlace(c.place), c.border)
            << c.place.direction << " " << c.place.row << " " << c.place.column;

    EXPECT_TRUE(grid.AttachStart({kPipeDown, 0, 2}));
    EXPECT_FALSE(grid.AttachEnd({kPipeDown, 0, 2})) << "the start lies there";
    // Refused because row 1 is not the top row. The refusal leaves the end free to be attached by
    // the next line.
    EXPECT_FALSE(grid.AttachEnd({kPipeDown, 1, 2}));
    EXPECT_TRUE(grid.AttachEnd({kPipeLeft, 1, 3}));
    grid.Build();
    const sPipeCell& start = grid.GetStart();
    // A point has both ends in the one direction it faces, so it joins nothing but the cell in
    // front of it.
    EXPECT_EQ(start.endA, kPipeDown);
    EXPECT_EQ(start.endB, kPipeDown);
    EXPECT_EQ(start.neighbours[kPipeDown], &grid.GetCell(0, 2));
    EXPECT_EQ(grid.GetCell(0, 2).neighbours[kPipeUp], &start);
    EXPECT_EQ(grid.GetEnd().neighbours[kPipeLeft], &grid.GetCell(1, 3));
    EXPECT_EQ(grid.GetCell(1, 3).neighbours[kPipeRight], &grid.GetEnd());

    // Moving a point unlinks its former cell.
    EXPECT_TRUE(grid.AttachStart({kPipeRight, 2, 0}));
    // Cell (0, 2) lies in the top row, so with the start gone nothing is above it and the link
    // goes back to null.
    EXPECT_EQ(grid.GetCell(0, 2).neighbours[kPipeUp], nullptr);
    EXPECT_EQ(grid.GetCell(2, 0).neighbours[kPipeLeft], &grid.GetStart());
}

TEST(PipeGrid, FlowOnRandomBoardsReachesTheEndExactlyWhenTheSearchDoes)
{
    // The test's choices have a generator of their own with a fixed seed, so they do not depend on
    // how many numbers the board draws in Build.
    std::mt19937 random(20240607);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int arrived = 0;
    int longest = 0;
    int stoppedByATurn = 0;
    const int rounds = 4000;
    for (int round = 0; round < rounds; ++round) {
        sPipeGrid grid;
        // Two rounds in three use sides of 1 to 4 cells; every third round allows up to 10, which
        // gives room for long paths.
        const int width = 1 + pick(round % 3 ? 4 : 10);
        const int height = 1 + pick(round % 3 ? 4 : 10);
        grid.Resize(width, height);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                grid.SetKind(row, column, pick(3));
        // Picks one of the four sides and a cell along it, so the result always meets the border
        // rule and AttachStart can be asserted.
        const auto randomPlace = [&] {
            switch (pick(4)) {
            case 0:
                return sPipePoint{kPipeDown, 0, pick(width)};
            case 1:
                return sPipePoint{kPipeUp, height - 1, pick(width)};
            case 2:
                return sPipePoint{kPipeLeft, pick(height), width - 1};
            default:
                return sPipePoint{kPipeRight, pick(height), 0};
            }
        };
        const sPipePoint start = randomPlace();
        ASSERT_TRUE(grid.AttachStart(start));

        // Every other round plants a path: a random walk from the start's cell over cells not
        // yet walked, leaving the board where it may; its pieces are made to join.
        struct Joint {
            Place at;
            int in;
            int out;
        };
        std::vector<Joint> path;
        bool planted = false;
        if (round % 2) {
            std::set<Place> walked;
            Place at{start.row, start.column};
            // The side of the first cell where the oil enters: a start facing down feeds the cell
            // through its upper end.
            int in = sPipeCell::Opposite(start.direction);
            for (;;) {
                walked.insert(at);
                std::vector<int> inner;
                std::vector<int> exits;
                for (int d = 0; d < 4; ++d) {
                    if (d == in)
                        continue;
                    const Place next = Step(at, d);
                    if (!grid.IsInside(next.first, next.second))
                        exits.push_back(d);
                    else if (!walked.count(next))
                        inner.push_back(d);
                }
                // Leaves the board when no unwalked neighbour remains, otherwise with a chance of
                // one in four at each border cell, so the walks differ in length.
                if (!exits.empty() && (inner.empty() || pick(4) == 0)) {
                    const int out = exits[static_cast<std::size_t>(pick(static_cast<int>(exits.size())))];
                    path.push_back({at, in, out});
                    // The end faces back into the cell: a path that leaves through the top gets an
                    // end pointing down.
                    planted = grid.AttachEnd({sPipeCell::Opposite(out), at.first, at.second});
                    break;
                }
                // The walk has shut itself in away from the border. planted stays false and a
                // random end is attached further down.
                if (inner.empty())
                    break;
                const int out = inner[static_cast<std::size_t>(pick(static_cast<int>(inner.size())))];
                path.push_back({at, in, out});
                at = Step(at, out);
                in = sPipeCell::Opposite(out);
            }
            // Kinds must be set before Build makes the pieces. In from up and out to down needs a
            // straight piece; in from up and out to right needs a corner.
            for (const Joint& joint : path)
                grid.SetKind(joint.at.first, joint.at.second,
                             joint.out == sPipeCell::Opposite(joint.in) ? kPipeStraight : kPipeCorner);
        }
        // A random place is refused only where the start already lies. Even a board of one cell
        // has four border places, so the loop finds another.
        if (!planted)
            while (!grid.AttachEnd(randomPlace())) {
            }

        SRand(static_cast<unsigned>(round + 1));
        SeedMinigameRand(static_cast<unsigned>(round + 1));
        grid.Build();
        if (planted) {
            for (const Joint& joint : path) {
                sPipeCell& cell = grid.GetCell(joint.at.first, joint.at.second);
                const std::optional<int> turns = TurnsToJoin(cell, joint.in, joint.out);
                ASSERT_TRUE(turns);
                for (int k = 0; k < *turns; ++k)
                    cell.Turn();
            }
        }
        // Some clicks more, and a piece left turning now and then.
        for (int clicks = pick(planted ? 2 : 2 * width * height); clicks > 0; --clicks)
            grid.GetCell(pick(height), pick(width)).Turn();
        // The flag is put on any cell of the board, so it may also lie off the path and change
        // nothing.
        const bool someTurning = pick(4) == 0;
        if (someTurning)
            grid.GetCell(pick(height), pick(width)).turning = true;

        const OilReach reach = SearchOil(grid);
        // Flow returns the cell where the oil stopped, or the end when it arrives, and leaves the
        // cameFrom links that FlowCells follows back. SearchOil uses neither these nor the
        // neighbour links, so the two results are independent.
        sPipeCell* last = grid.Flow();
        ASSERT_EQ(last == &grid.GetEnd(), reach.arrives) << "round " << round;
        ASSERT_EQ(FlowCells(grid, last), reach.cells) << "round " << round;
        arrived += reach.arrives;
        if (reach.arrives)
            longest = std::max(longest, static_cast<int>(reach.cells.size()));
        stoppedByATurn += someTurning && !reach.arrives;
    }
    // The rounds cover both outcomes, long paths and the oil stopped by a turn.
    EXPECT_GT(arrived, rounds / 8);
    EXPECT_GT(rounds - arrived, rounds / 8);
    // A 4 by 4 board has only 16 cells, so a path of more than 30 can come only from the larger
    // boards of every third round.
    EXPECT_GT(longest, 30);
    EXPECT_GT(stoppedByATurn, rounds / 50);
}

TEST(PipeGrid, ATurningCellOnThePathStopsTheOil)
{
    sPipeGrid grid;
    StraightRow(grid, 5);
    // The clips are added after the row is turned; only the colours of their tubes matter in this
    // test.
    for (int column = 0; column < 5; ++column)
        grid.GetCell(0, column).clip = PipeClip();
    ASSERT_TRUE(grid.CheckFlow());
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(TubeColor(grid.GetCell(0, column)), kPipeOilColor);
    EXPECT_EQ(grid.GetEnd().cameFrom, &grid.GetCell(0, 4));

    // The oil stops in front of the turning piece: the pieces before it hold oil, the rest are
    // emptied.
    grid.GetCell(0, 3).turning = true;
    EXPECT_FALSE(grid.CheckFlow());
    // Flow gives the cell itself where CheckFlow gives only whether the oil arrived. With column 3
    // turning, the last cell holding oil is column 2.
    EXPECT_EQ(grid.Flow(), &grid.GetCell(0, 2));
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(TubeColor(grid.GetCell(0, column)), column < 3 ? kPipeOilColor : kPipeEmptyColor) << column;

    // A turning first piece keeps the oil at the start.
    grid.GetCell(0, 3).turning = false;
    grid.GetCell(0, 0).turning = true;
    // When no piece takes the oil, Flow returns the start point, not null.
    EXPECT_EQ(grid.Flow(), &grid.GetStart());
    grid.GetCell(0, 0).turning = false;
    EXPECT_TRUE(grid.CheckFlow());

    // One piece turned out of line breaks the path; three more turns mend it.
    grid.GetCell(0, 2).Turn();
    EXPECT_FALSE(grid.CheckFlow());
    // Column 4 was not touched, yet loses its oil: CheckFlow recolours the pieces behind the break
    // too.
    EXPECT_EQ(TubeColor(grid.GetCell(0, 4)), kPipeEmptyColor);
    for (int k = 0; k < 3; ++k)
        grid.GetCell(0, 2).Turn();
    EXPECT_TRUE(grid.CheckFlow());
}
