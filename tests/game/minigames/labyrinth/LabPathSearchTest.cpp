// The labyrinth's route search: routes of known shape, its step limit, its preference for fewer
// turns, routes on random grids against a breadth-first search, and searches repeated on one
// search object past the wrap of its visit stamps.
#include "LabTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace BrioTest;
using Brio::cFinalPath;
using Brio::cLabLevel;
using Brio::cLabPathSearch;

namespace {

// A 128 x 128 half-cell serpentine: corridors on the odd rows, joined alternately at their right
// and left ends, from the start at (1, 1) to the goal at the far end of the last corridor.
std::vector<std::string> Serpentine()
{
    // Begins with solid wall and carves the route. The 63 corridors of 126 half-cells and the 62
    // joints between them give a single way of 63 * 125 + 62 * 2 = 7999 steps.
    std::vector<std::string> rows(128, std::string(128, '#'));
    for (int r = 1; r < 127; r += 2) {
        std::fill(rows[static_cast<std::size_t>(r)].begin() + 1, rows[static_cast<std::size_t>(r)].end() - 1, '.');
        // The last corridor, row 125, has no joint below it. For the others r / 2 numbers the
        // corridors from 0: even ones open at column 126, odd ones at column 1.
        if (r + 2 < 127)
            rows[static_cast<std::size_t>(r + 1)][(r / 2) % 2 == 0 ? 126 : 1] = '.';
    }
    rows[1][1] = 'S';
    // Corridor 62 is even, so the walk runs rightwards and ends at column 126.
    rows[125][(125 / 2) % 2 == 0 ? 126 : 1] = 'G';
    return rows;
}

// A grid of the given half-cells with walls at random, the given share of them, and its start
// (a level's start lies on a free half-cell) in the top-left corner.
std::vector<std::string> RandomGrid(std::mt19937& random, int columns, int rows, double walls)
{
    // One draw is taken for each half-cell, so the size of a grid decides where the generator
    // stands for the next one. The start is written last, over a possible wall, which leaves at
    // least one free half-cell.
    std::bernoulli_distribution wall(walls);
    std::vector<std::string> grid(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), '.'));
    for (std::string& row : grid)
        for (char& c : row)
            c = wall(random) ? '#' : '.';
    grid[0][0] = 'S';
    return grid;
}

// Listed row by row, so a random index picks the same half-cell on every run with the same draws.
std::vector<Cell> FreeCells(const cLabLevel& level)
{
    std::vector<Cell> cells;
    for (int r = 0; r < level.GetRows(); ++r)
        for (int c = 0; c < level.GetColumns(); ++c)
            if (level.IsFree(c, r))
                cells.emplace_back(c, r);
    return cells;
}

// Turns a missing path into an empty list, so that "no route" can be compared like a route.
std::vector<Cell> RouteOf(const std::shared_ptr<cFinalPath>& path)
{
    return path ? Corners(*path) : std::vector<Cell>();
}

} // namespace

TEST(LabPathSearch, RoutesHaveTheirCornersOnly)
{
    struct Case {
        const char* name;
        std::vector<std::string> grid;
        std::vector<Cell> route; // empty: none
    };
    // In the grid with two routes, both take 9 steps. Right along the top and down column 4 turns
    // twice, while the staircase at the lower left turns five times, so the first is expected. The
    // serpentine has a route, but the search gives up at its step limit before reaching the goal.
    const Case cases[] = {
        {"start equal to the goal", {"#S#", "#.#"}, {{1, 0}}},
        {"a straight corridor of 10 half-cells", {"############", "#S........G#"}, {{1, 1}, {10, 1}}},
        {"an L", {"#S....", "#####.", "#####.", "#####G"}, {{1, 0}, {5, 0}, {5, 3}}},
        {"a goal walled in", {"S.....", "...###", "...#G#", "...###"}, {}},
        {"of two routes of one length, the one with fewer turns",
         {"S....#", ".###.#", "..##.#", "#..#.#", "##...G"},
         {{0, 0}, {4, 0}, {4, 4}, {5, 4}}},
        {"a serpentine of more than 2,000 expansions", Serpentine(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto level = LoadLevel(GridFile(c.grid));
        ASSERT_NE(level, nullptr);
        const Cell start{level->GetStartColumn(), level->GetStartRow()};
        const Cell goal{level->GetGoalColumn(), level->GetGoalRow()};
        const std::shared_ptr<cFinalPath> path = level->FindPath(goal.first, goal.second);
        EXPECT_EQ(RouteOf(path), c.route);
        // The corners alone do not show that the way between them is free, so a found path is also
        // checked against the level.
        if (path) {
            EXPECT_EQ(RouteFault(*level, *path, start, goal), "");
        }
    }
}

TEST(LabPathSearch, NoRouteOutOfOrIntoWhatLiesOutsideTheGrid)
{
    const auto level = LoadLevel(GridFile({"S...", "...G"}));
    ASSERT_NE(level, nullptr);
    // The grid is 4 x 2 half-cells. The goals lie just left, right and below it, and the last is
    // the goal of a default level.
    for (const Cell& goal : {Cell{-1, 0}, Cell{4, 0}, Cell{0, 2}, Cell{1, 31}})
        EXPECT_EQ(level->FindPath(goal.first, goal.second), nullptr) << goal.first << ", " << goal.second;
    EXPECT_EQ(level->FindPathFrom(0, -1, 3, 1), nullptr);
    EXPECT_EQ(level->FindPathFrom(4, 0, 3, 1), nullptr);

    // A failed search leaves nothing of the one before it.
    cLabPathSearch search;
    search.SetStepLimit(cLabLevel::kSearchStepLimit);
    // Each failing search follows a successful one on the same object, so a path left over from
    // before would show up in BuildPath. The first failure has its start outside, the second its
    // goal.
    ASSERT_TRUE(search.Search(*level, 0, 0, 3, 1));
    EXPECT_FALSE(search.Search(*level, -1, 0, 3, 1));
    EXPECT_EQ(search.BuildPath(), nullptr);
    ASSERT_TRUE(search.Search(*level, 0, 0, 3, 1));
    EXPECT_FALSE(search.Search(*level, 0, 0, 9, 1));
    EXPECT_EQ(search.BuildPath(), nullptr);
}

TEST(LabPathSearch, TheStepLimitStopsALongSearchThatWouldSucceed)
{
    const auto level = LoadLevel(GridFile(Serpentine()));
    ASSERT_NE(level, nullptr);
    const Cell start{level->GetStartColumn(), level->GetStartRow()};
    const Cell goal{level->GetGoalColumn(), level->GetGoalRow()};
    cLabPathSearch search;
    search.SetStepLimit(cLabLevel::kSearchStepLimit);
    EXPECT_FALSE(search.Search(*level, start.first, start.second, goal.first, goal.second));
    // The search stops exactly at the limit, which tells giving up from running out of half-cells.
    EXPECT_EQ(search.GetSteps(), cLabLevel::kSearchStepLimit);

    // A negative limit lets the search run to its end; the same object and grid then give the
    // route.
    search.SetStepLimit(-1);
    ASSERT_TRUE(search.Search(*level, start.first, start.second, goal.first, goal.second));
    EXPECT_GT(search.GetSteps(), cLabLevel::kSearchStepLimit);
    const std::shared_ptr<cFinalPath> path = search.BuildPath();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(RouteFault(*level, *path, start, goal), "");
    // That makes 126 points: the start, the goal and 124 corners.
    EXPECT_EQ(path->GetCount(), 2 * 62 + 2); // two turns at each of the 62 joints
}

TEST(LabPathSearch, OnSmallRandomGridsARouteIsFoundExactlyWhenOneExists)
{
    // The fixed seed repeats the same grids, but the standard leaves the distributions' algorithms
    // to the library, so the counts at the end are lower bounds and not exact numbers.
    std::mt19937 random(52);
    std::uniform_int_distribution<int> halfSize(1, 11);
    std::uniform_real_distribution<double> share(0.15, 0.5);
    int routes = 0;
    int none = 0;
    for (int grid = 0; grid < 400; ++grid) {
        // Sizes are even because a cell is two half-cells each way. They range from 2 to 22, so a
        // grid has at most 484 half-cells.
        const int columns = 2 * halfSize(random);
        const int rows = 2 * halfSize(random);
        const auto level = LoadLevel(GridFile(RandomGrid(random, columns, rows, share(random))));
        ASSERT_NE(level, nullptr);
        const std::vector<Cell> cells = FreeCells(*level);
        // An empty list would make size() - 1 wrap round to a huge upper bound for the index.
        if (cells.empty())
            continue;
        // Grids this small are taken to stay clear of the step limit, so that a missing path means
        // there is no way through. The comparison with Reachable depends on it.
        ASSERT_LE(cells.size(), 500u);
        std::uniform_int_distribution<std::size_t> pick(0, cells.size() - 1);
        for (int pair = 0; pair < 8; ++pair) {
            const Cell start = cells[pick(random)];
            const Cell goal = cells[pick(random)];
            const std::shared_ptr<cFinalPath> path = Route(*level, start, goal);
            ASSERT_EQ(path != nullptr, Reachable(*level, start, goal)) << "grid " << grid << " from " << start.first
                                                                       << ", " << start.second << " to " << goal.first
                                                                       << ", " << goal.second;
            if (path) {
                ASSERT_EQ(RouteFault(*level, *path, start, goal), "") << "grid " << grid;
                ++routes;
            } else {
                ++none;
            }
        }
    }
    // Guards against a test that passes because nearly all 3200 pairs fell on one side.
    EXPECT_GT(routes, 1000);
    EXPECT_GT(none, 300);
}

TEST(LabPathSearch, OnLargeRandomGridsEveryRouteFoundIsValid)
{
    std::mt19937 random(1952);
    std::uniform_real_distribution<double> share(0.1, 0.35);
    int routes = 0;
    for (int grid = 0; grid < 24; ++grid) {
        const auto level = LoadLevel(GridFile(RandomGrid(random, 128, 128, share(random))));
        ASSERT_NE(level, nullptr);
        const std::vector<Cell> cells = FreeCells(*level);
        // The list holds at least the start, which RandomGrid always leaves free, so the upper
        // bound cannot wrap.
        std::uniform_int_distribution<std::size_t> pick(0, cells.size() - 1);
        for (int pair = 0; pair < 12; ++pair) {
            const Cell start = cells[pick(random)];
            const Cell goal = cells[pick(random)];
            const std::shared_ptr<cFinalPath> path = Route(*level, start, goal);
            // A missing path is no failure here: on 128 x 128 half-cells the step limit can end a
            // search whose goal is reachable. Only the routes found are checked, and the count
            // after the loops makes sure there are enough of them.
            if (!path)
                continue;
            ASSERT_EQ(RouteFault(*level, *path, start, goal), "") << "grid " << grid;
            ++routes;
        }
    }
    EXPECT_GT(routes, 100);
}

TEST(LabPathSearch, SearchesRepeatedOnOneObjectGiveTheSameRoutesAcrossTheStampWrap)
{
    std::mt19937 random(7);
    const auto level = LoadLevel(GridFile(RandomGrid(random, 40, 30, 0.3)));
    ASSERT_NE(level, nullptr);
    const std::vector<Cell> cells = FreeCells(*level);
    std::uniform_int_distribution<std::size_t> pick(0, cells.size() - 1);
    std::vector<std::pair<Cell, Cell>> pairs;
    std::vector<std::vector<Cell>> expected;
    // The expected routes are worked out before the shared object is used, so its leftovers cannot
    // affect them. A pair without a route is kept as an empty list.
    for (int k = 0; k < 16; ++k) {
        pairs.emplace_back(cells[pick(random)], cells[pick(random)]);
        expected.push_back(RouteOf(Route(*level, pairs.back().first, pairs.back().second)));
    }

    cLabPathSearch search;
    search.SetStepLimit(cLabLevel::kSearchStepLimit);
    int found = 0;
    // The count has to stay above the range of the visit stamps, or the wrap is not reached.
    for (int k = 0; k < 600; ++k) {
        // Each pair twice in a row, then the next.
        const std::size_t at = static_cast<std::size_t>(k / 2) % pairs.size();
        // Searches 0 and 1 take pair 0, 2 and 3 take pair 1, and search 32 starts again at pair 0.
        // Repeating a pair at once visits the same half-cells again, where marks left from the
        // search before would do the most harm.
        const auto& [start, goal] = pairs[at];
        const bool ok = search.Search(*level, start.first, start.second, goal.first, goal.second);
        ASSERT_EQ(RouteOf(ok ? search.BuildPath() : nullptr), expected[at]) << "search " << k;
        // Counts the successes, so that agreement on empty routes alone cannot pass the test.
        found += ok;
    }
    EXPECT_GT(found, 100);
}
