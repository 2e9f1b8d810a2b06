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
using namespace BrioTest::LabRuns;
using Brio::cFinalPath;
using Brio::cLabLevel;

namespace {

// Plays the two labyrinths by rule rather than through the screen: one game run is started for the
// whole suite, both levels are read while it runs, and the tests then question the level objects
// directly. Each test passes through a gate that checks the run and both loads before its body
// begins. The bodies hand the levels to shared helpers that search routes, reduce them to corners
// and simulate a run with a given set of arrows. The levels are only read through const
// references, so the tests can share them in any order.
const char* const kLevel1 = "properties\\MinigameInstances\\Labirynth\\1.bin";
const char* const kLevel2 = "properties\\MinigameInstances\\Labirynth\\2.bin";

// The game runs while the suite runs; each level is read once, through the game's mount.
class LabyrinthLevels : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both levels exist before the game is started, because the fixture's references
        // dereference these pointers when each test object is built, which is before SetUp can
        // report a failed start.
        sLevel1 = std::make_unique<cLabLevel>();
        sLevel2 = std::make_unique<cLabLevel>();
        sGame = std::make_unique<PlayDriver>();
        try {
            sGame->Start();
        } catch (const PlayFailure& failure) {
            // Kept as text so that every test fails with the reason, instead of an exception
            // ending the suite's setup.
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
    EXPECT_EQ(level1.GetWidth(), 10);
    EXPECT_EQ(level1.GetHeight(), 6);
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
                // The start and the goal are themselves free half-cells in this sweep, so a route
                // from a half-cell to itself must also be non-null.
                const std::shared_ptr<cFinalPath> path = Route(level1, {c, r}, target);
                ASSERT_NE(path, nullptr) << "from " << c << ", " << r << " to " << target.first << ", "
                                         << target.second;
                EXPECT_EQ(RouteFault(level1, *path, {c, r}, target), "");
            }
        }
    }
    // With 10 by 6 cells there are 20 by 12 half-cells, 240 in all, so more than 80 must be free.
    EXPECT_GT(cells, level1.GetColumns() * level1.GetRows() / 3) << "a maze, not a few corridors";
}

TEST_F(LabyrinthLevels, TheFirstIsSolvedByArrowsOnTheCornersOfTheHintsRoute)
{
    const Cell start{level1.GetStartColumn(), level1.GetStartRow()};
    const std::shared_ptr<cFinalPath> path = level1.FindPath(level1.GetGoalColumn(), level1.GetGoalRow());
    ASSERT_NE(path, nullptr);
    const std::vector<Cell> corners = Corners(*path);
    ASSERT_GE(corners.size(), 3u);
    // No arrow is laid on the start, so the character's own first choice has to agree with the
    // route's first leg.
    EXPECT_EQ(FirstFreeDirection(level1, start), DirectionTo(corners[0], corners[1]));

    int keysOnRoute = 0;
    for (std::size_t k = 1; k < corners.size(); ++k)
        for (Cell c = corners[k - 1]; c != corners[k];) {
            // Steps before it looks, so a corner shared by two legs counts once: a leg from column
            // 2 to column 5 visits 3, 4 and 5.
            c = Next(c, DirectionTo(c, corners[k]));
            keysOnRoute += (level1.ItemAt(c.first, c.second) & cLabLevel::kKeyHere) != 0;
        }
    EXPECT_EQ(keysOnRoute, 2);

    std::map<Cell, int> arrows;
    // The two ends get no arrow: with four corners, arrows lie on 1 and 2, each pointing to the
    // next corner.
    for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
        EXPECT_TRUE(ArrowMayLie(level1, corners[k])) << corners[k].first << ", " << corners[k].second;
        arrows[corners[k]] = DirectionTo(corners[k], corners[k + 1]);
    }
    EXPECT_TRUE(RunSolves(level1, arrows));
    EXPECT_FALSE(RunSolves(level1, {})) << "without arrows the run fails";
}

TEST_F(LabyrinthLevels, TheSecondIsSolvedByArrowsAlongRoutesThroughItsKeys)
{
    EXPECT_TRUE(ArrowsThroughEveryKey(level2));

    Routes routes;
    const std::optional<std::map<Cell, int>> hint = ArrowsAlong(level2, {}, routes);
    // The fatal check has to come before the optional is dereferenced below.
    ASSERT_TRUE(hint);
    EXPECT_FALSE(RunSolves(level2, *hint)) << "the hint's route alone misses keys";
}
