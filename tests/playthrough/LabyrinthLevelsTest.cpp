// The two demo labyrinths as the running game reads them: from the built Game.pak through the
// game's own data mount. Every free half-cell of the first has a route to its start and to its
// goal, and each can be solved with arrows, played by the walking rules of the minigame.
#include "game/minigames/labyrinth/LabTestSupport.h"
#include "support/game/PlayDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace BrioTest;
using Brio::cFinalPath;
using Brio::cLabLevel;

namespace {

const char* const kLevel1 = "properties\\MinigameInstances\\Labirynth\\1.bin";
const char* const kLevel2 = "properties\\MinigameInstances\\Labirynth\\2.bin";

// Directions of the character and the arrows: up, right, down, left.
constexpr Cell kDirections[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

Cell Next(Cell c, int direction)
{
    return {c.first + kDirections[direction].first, c.second + kDirections[direction].second};
}

int DirectionTo(Cell from, Cell to)
{
    if (to.first != from.first)
        return to.first > from.first ? 1 : 3;
    return to.second > from.second ? 2 : 0;
}

// Arrows may lie on free half-cells away from the border.
bool ArrowMayLie(const cLabLevel& level, Cell c)
{
    return c.first >= 4 && c.first < level.GetColumns() - 2 && c.second >= 2 && c.second < level.GetRows() - 2 &&
           level.IsFree(c.first, c.second);
}

// The start's first free direction (up, right, down, left), the one a run leaves it in.
std::optional<int> FirstFreeDirection(const cLabLevel& level, Cell start)
{
    for (int direction = 0; direction < 4; ++direction)
        if (const Cell n = Next(start, direction); level.IsFree(n.first, n.second))
            return direction;
    return std::nullopt;
}

// One run as the minigame plays it: the character leaves the start in its first free direction
// and walks on half-cell by half-cell; the run ends when it enters the goal. On each half-cell it
// takes a key lying there, then turns where an arrow points to a free half-cell (using the arrow
// up), else walks straight on, else the run has failed. True when it reaches the goal holding
// every key.
bool RunSolves(const cLabLevel& level, std::map<Cell, int> arrows)
{
    const Cell start{level.GetStartColumn(), level.GetStartRow()};
    const Cell goal{level.GetGoalColumn(), level.GetGoalRow()};
    std::optional<int> direction = FirstFreeDirection(level, start);
    if (!direction)
        return false;
    std::map<Cell, bool> taken;
    Cell at = start;
    for (int step = 0; step < 100000; ++step) {
        at = Next(at, *direction);
        if (at == goal)
            return static_cast<int>(taken.size()) == level.GetKeysRemaining();
        if (level.ItemAt(at.first, at.second) & cLabLevel::kKeyHere)
            taken[at] = true;
        const auto arrow = arrows.find(at);
        if (arrow != arrows.end()) {
            const Cell turn = Next(at, arrow->second);
            if (level.IsFree(turn.first, turn.second)) {
                direction = arrow->second;
                arrows.erase(arrow);
                continue;
            }
        }
        if (const Cell ahead = Next(at, *direction); !level.IsFree(ahead.first, ahead.second))
            return false;
    }
    return false;
}

// Arrows on every turn of the walk along the level's routes (each found once, then kept) from the
// start through the half-cells in order to the goal; none when a turn falls where no arrow may
// lie or on a half-cell that already has one.
using Routes = std::map<std::pair<Cell, Cell>, std::shared_ptr<cFinalPath>>;

std::optional<std::map<Cell, int>> ArrowsAlong(const cLabLevel& level, const std::vector<Cell>& through, Routes& routes)
{
    std::vector<Cell> walk{{level.GetStartColumn(), level.GetStartRow()}};
    std::vector<Cell> targets = through;
    targets.emplace_back(level.GetGoalColumn(), level.GetGoalRow());
    for (const Cell& target : targets) {
        const auto [known, added] = routes.try_emplace({walk.back(), target});
        if (added)
            known->second = Route(level, walk.back(), target);
        const std::shared_ptr<cFinalPath>& path = known->second;
        if (!path)
            return std::nullopt;
        const std::vector<Cell> corners = Corners(*path);
        for (std::size_t k = 1; k < corners.size(); ++k)
            for (Cell c = corners[k - 1]; c != corners[k];)
                walk.push_back(c = Next(c, DirectionTo(c, corners[k])));
    }
    std::map<Cell, int> arrows;
    for (std::size_t k = 1; k + 1 < walk.size(); ++k) {
        const int in = DirectionTo(walk[k - 1], walk[k]);
        const int out = DirectionTo(walk[k], walk[k + 1]);
        if (in == out)
            continue;
        if (!ArrowMayLie(level, walk[k]) || !arrows.emplace(walk[k], out).second)
            return std::nullopt;
    }
    return arrows;
}

std::vector<Cell> Keys(const cLabLevel& level)
{
    std::vector<Cell> keys;
    for (int r = 0; r < level.GetRows(); ++r)
        for (int c = 0; c < level.GetColumns(); ++c)
            if (level.ItemAt(c, r) & cLabLevel::kKeyHere)
                keys.emplace_back(c, r);
    return keys;
}

// The game runs while the suite runs; each level is read once, through the game's mount.
class LabyrinthLevels : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sLevel1 = std::make_unique<cLabLevel>();
        sLevel2 = std::make_unique<cLabLevel>();
        sGame = std::make_unique<PlayDriver>();
        try {
            sGame->Start();
        } catch (const PlayFailure& failure) {
            sStartFailure = failure.what();
            return;
        }
        sLoaded[0] = sLevel1->LoadFromFile(kLevel1);
        sLoaded[1] = sLevel2->LoadFromFile(kLevel2);
    }
    static void TearDownTestSuite()
    {
        sGame.reset();
        sLevel1.reset();
        sLevel2.reset();
    }
    void SetUp() override
    {
        ASSERT_EQ(sStartFailure, "");
        ASSERT_TRUE(sGame->IsRunning());
        ASSERT_TRUE(sLoaded[0]) << kLevel1 << " did not load in the game's run";
        ASSERT_TRUE(sLoaded[1]) << kLevel2 << " did not load in the game's run";
    }

    static std::unique_ptr<PlayDriver> sGame;
    static std::string sStartFailure;
    static std::unique_ptr<cLabLevel> sLevel1;
    static std::unique_ptr<cLabLevel> sLevel2;
    static std::array<bool, 2> sLoaded;
    const cLabLevel& level1 = *sLevel1;
    const cLabLevel& level2 = *sLevel2;
};

std::unique_ptr<PlayDriver> LabyrinthLevels::sGame;
std::string LabyrinthLevels::sStartFailure;
std::unique_ptr<cLabLevel> LabyrinthLevels::sLevel1;
std::unique_ptr<cLabLevel> LabyrinthLevels::sLevel2;
std::array<bool, 2> LabyrinthLevels::sLoaded = {false, false};

} // namespace

TEST_F(LabyrinthLevels, BothLoadFromGamePakInTheRunningGame)
{
    EXPECT_EQ(level1.GetWidth(), 12);
    EXPECT_EQ(level1.GetHeight(), 9);
    EXPECT_EQ(level1.GetKeysRemaining(), 2);
    EXPECT_GT(level2.GetWidth() * level2.GetHeight(), level1.GetWidth() * level1.GetHeight());
    EXPECT_GT(level2.GetKeysRemaining(), level1.GetKeysRemaining());
    for (const cLabLevel* level : {&level1, &level2}) {
        const std::vector<Cell> keys = Keys(*level);
        EXPECT_EQ(static_cast<int>(keys.size()), level->GetKeysRemaining());
        for (const Cell& key : keys)
            EXPECT_TRUE(Reachable(*level, {level->GetStartColumn(), level->GetStartRow()}, key));
    }
}

TEST_F(LabyrinthLevels, EveryFreeHalfCellOfTheFirstHasARouteToTheStartAndTheGoal)
{
    const Cell start{level1.GetStartColumn(), level1.GetStartRow()};
    const Cell goal{level1.GetGoalColumn(), level1.GetGoalRow()};
    int cells = 0;
    for (int r = 0; r < level1.GetRows(); ++r) {
        for (int c = 0; c < level1.GetColumns(); ++c) {
            if (!level1.IsFree(c, r))
                continue;
            ++cells;
            for (const Cell& target : {start, goal}) {
                const std::shared_ptr<cFinalPath> path = Route(level1, {c, r}, target);
                ASSERT_NE(path, nullptr) << "from " << c << ", " << r << " to " << target.first << ", "
                                         << target.second;
                EXPECT_EQ(RouteFault(level1, *path, {c, r}, target), "");
            }
        }
    }
    EXPECT_GT(cells, 100);
}

TEST_F(LabyrinthLevels, TheFirstIsSolvedByArrowsOnTheCornersOfTheHintsRoute)
{
    const Cell start{level1.GetStartColumn(), level1.GetStartRow()};
    const std::shared_ptr<cFinalPath> path = level1.FindPath(level1.GetGoalColumn(), level1.GetGoalRow());
    ASSERT_NE(path, nullptr);
    const std::vector<Cell> corners = Corners(*path);
    ASSERT_GE(corners.size(), 3u);
    EXPECT_EQ(FirstFreeDirection(level1, start), DirectionTo(corners[0], corners[1]));

    int keysOnRoute = 0;
    for (std::size_t k = 1; k < corners.size(); ++k)
        for (Cell c = corners[k - 1]; c != corners[k];) {
            c = Next(c, DirectionTo(c, corners[k]));
            keysOnRoute += (level1.ItemAt(c.first, c.second) & cLabLevel::kKeyHere) != 0;
        }
    EXPECT_EQ(keysOnRoute, 2);

    std::map<Cell, int> arrows;
    for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
        EXPECT_TRUE(ArrowMayLie(level1, corners[k])) << corners[k].first << ", " << corners[k].second;
        arrows[corners[k]] = DirectionTo(corners[k], corners[k + 1]);
    }
    EXPECT_TRUE(RunSolves(level1, arrows));
    EXPECT_FALSE(RunSolves(level1, {})) << "without arrows the run fails";
}

TEST_F(LabyrinthLevels, TheSecondIsSolvedByArrowsAlongRoutesThroughItsKeys)
{
    std::vector<Cell> keys = Keys(level2);
    std::sort(keys.begin(), keys.end());
    Routes routes;
    bool solved = false;
    do {
        const std::optional<std::map<Cell, int>> arrows = ArrowsAlong(level2, keys, routes);
        solved = arrows && RunSolves(level2, *arrows);
    } while (!solved && std::next_permutation(keys.begin(), keys.end()));
    EXPECT_TRUE(solved);

    const std::optional<std::map<Cell, int>> hint = ArrowsAlong(level2, {}, routes);
    ASSERT_TRUE(hint);
    EXPECT_FALSE(RunSolves(level2, *hint)) << "the hint's route alone misses keys";
}
