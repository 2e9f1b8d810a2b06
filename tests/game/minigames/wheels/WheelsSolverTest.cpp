// The wheels hint: the search state's turns, estimate and successors, the arrows a solution
// shows, boards it refuses, every four-wheel board with every link table against a breadth-first
// search, and seven-wheel scrambles that all get their hint.
#include "WheelsBoards.h"

#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/wheels/WheelsGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

using namespace BrioTest;
using Brio::WheelsHint;
using Brio::WheelsSearchParameters;
using Brio::WheelsSearchState;
using Brio::WheelsSolution;

namespace {

using Search = Brio::AStarSearch<WheelsSearchState>;

WheelsSearchParameters Parameters(const std::vector<int>& links, int target)
{
    WheelsSearchParameters parameters;
    parameters.wheelCount = static_cast<unsigned char>(links.size());
    parameters.target = static_cast<unsigned char>(target);
    for (std::size_t k = 0; k < links.size(); ++k)
        parameters.links[k] = static_cast<unsigned char>(links[k]);
    return parameters;
}

WheelsSearchState State(const std::vector<int>& positions, int move = 0)
{
    WheelsSearchState state{};
    state.move = static_cast<unsigned char>(move);
    for (std::size_t k = 0; k < positions.size(); ++k)
        state.positions[k] = static_cast<unsigned char>(positions[k]);
    return state;
}

// The link tables the shuffle can make for the count: permutations without a wheel linked to
// itself or two linked to each other.
std::vector<std::vector<int>> ValidLinkTables(int count)
{
    std::vector<std::vector<int>> tables;
    std::vector<int> links(static_cast<std::size_t>(count));
    std::iota(links.begin(), links.end(), 0);
    do {
        bool valid = true;
        for (int i = 0; i < count && valid; ++i)
            valid = links[static_cast<std::size_t>(i)] != i &&
                    links[static_cast<std::size_t>(links[static_cast<std::size_t>(i)])] != i;
        if (valid)
            tables.push_back(links);
    } while (std::next_permutation(links.begin(), links.end()));
    return tables;
}

TEST(WheelsSearchState, TurnsEstimateAndSuccessors)
{
    WheelsSearchState::UseParameters(Parameters({1, 2, 3, 0, 4}, 2));
    // Only the first five positions count; the move record and the others are left out.
    const WheelsSearchState goal = State({2, 2, 2, 2, 2});
    WheelsSearchState state = State({2, 3, 0, 1, 2, 3, 1}, 4);
    EXPECT_FLOAT_EQ(state.GoalDistanceEstimate(goal), 0.0f + 3.0f + 2.0f + 1.0f + 0.0f);
    EXPECT_TRUE(State({2, 3, 0, 1, 2, 0, 0}, 1).IsSameState(state));
    EXPECT_EQ(State({2, 3, 0, 1, 2, 0, 0}, 1).SearchKey(), state.SearchKey());
    EXPECT_FALSE(State({2, 3, 0, 1, 3}).IsSameState(state));
    EXPECT_NE(State({2, 3, 0, 1, 3}).SearchKey(), state.SearchKey());
    EXPECT_EQ(State({1, 2, 3, 0, 1}).SearchKey(), 1 | 2 << 2 | 3 << 4 | 0 << 6 | 1 << 8);

    // Wheel 3 turns wheel 0 with it; a wheel linked to itself goes on by two.
    state.Turn(3);
    EXPECT_EQ(state.positions[3], 2);
    EXPECT_EQ(state.positions[0], 3);
    state.Turn(4);
    EXPECT_EQ(state.positions[4], 0);

    // The goal takes the move of the board that reaches it.
    WheelsSearchState target = goal;
    EXPECT_FALSE(state.IsGoal(target));
    EXPECT_EQ(target.move, 0);
    EXPECT_TRUE(State({2, 2, 2, 2, 2, 1, 1}, 3).IsGoal(target));
    EXPECT_EQ(target.move, 3);

    // Successors, seen on the open list after the first step: each wheel turned forward,
    // carrying its number.
    WheelsSearchState::UseParameters(Parameters({1, 2, 3, 0}, 0));
    Search stepped(Brio::WheelsSearchPoolSize(4));
    ASSERT_TRUE(stepped.SetStartAndGoal(State({3, 3, 3, 3}), State({0, 0, 0, 0})));
    EXPECT_EQ(stepped.Step(), Search::kSearching);
    std::vector<std::pair<int, std::vector<int>>> open;
    for (const auto* node : stepped.GetOpenNodes())
        open.push_back({node->state.move, std::vector<int>(node->state.positions, node->state.positions + 4)});
    std::sort(open.begin(), open.end());
    EXPECT_EQ(open, (std::vector<std::pair<int, std::vector<int>>>{
                        {0, {0, 0, 3, 3}}, {1, {3, 0, 0, 3}}, {2, {3, 3, 0, 0}}, {3, {0, 3, 3, 0}}}));
}

TEST(WheelsSearchState, ThePoolHoldsEveryBoardBesideTheGoal)
{
    EXPECT_EQ(Brio::WheelsSearchPoolSize(4), 258);
    EXPECT_EQ(Brio::WheelsSearchPoolSize(5), 1026);
    EXPECT_EQ(Brio::WheelsSearchPoolSize(7), 16386);
}

TEST(WheelsHint, ShownTurnsPerSolutionLength)
{
    const int turns[] = {0, 1, 2, 3, 4, 5, 6, 7, 20};
    const int shown[] = {0, 1, 1, 2, 3, 3, 4, 4, 4};
    for (std::size_t i = 0; i < std::size(turns); ++i)
        EXPECT_EQ(Brio::WheelsHintArrowCount(turns[i]), shown[i]) << turns[i] << " turns";
}

// Boards with known solutions on the ring 0 -> 1 -> 2 -> 3 -> 0, target 1.
TEST(WheelsHint, ArrowsCircleTheWheelsToTurnWiderAndLaterInTurn)
{
    const WheelsSearchParameters parameters = Parameters({1, 2, 3, 0}, 1);
    struct Case {
        const char* name;
        std::vector<int> positions;
        std::size_t turns;
        std::vector<float> radii;
    };
    const Case cases[] = {
        {"two pairs a quarter behind", {0, 0, 0, 0}, 2, {26.0f}},
        // Turning wheel 0 would move wheel 1 off the target: two turns, one arrow.
        {"a wheel behind with its linked wheel on target", {0, 1, 0, 3}, 2, {26.0f}},
        {"three turns back along the ring", {0, 3, 3, 0}, 3, {26.0f, 39.0f}},
        // Only forward turns are searched: a pair a quarter past needs three.
        {"a pair a quarter past", {2, 2, 1, 1}, 3, {26.0f, 39.0f}},
    };
    for (const Case& c : cases) {
        const WheelsSolution solution = Brio::SolveWheels(parameters, c.positions);
        ASSERT_EQ(solution.code, Search::kSucceeded) << c.name;
        EXPECT_EQ(solution.turns.size(), c.turns) << c.name;
        EXPECT_EQ(ReplayWheelTurns(parameters, c.positions, solution.turns), std::vector<int>(4, 1)) << c.name;
        EXPECT_EQ(SolveWheelsBreadthFirst(parameters, c.positions).turns, static_cast<int>(c.turns)) << c.name;
        const WheelsHint hint = Brio::WheelsHintOf(solution);
        EXPECT_TRUE(hint.shown) << c.name;
        ASSERT_EQ(hint.arrows.size(), c.radii.size()) << c.name;
        for (std::size_t i = 0; i < hint.arrows.size(); ++i) {
            EXPECT_EQ(hint.arrows[i].wheel, solution.turns[i] + 1) << c.name;
            EXPECT_EQ(hint.arrows[i].order, static_cast<int>(i) + 1) << c.name;
            EXPECT_FLOAT_EQ(hint.arrows[i].radius, c.radii[i]) << c.name;
            EXPECT_FLOAT_EQ(hint.arrows[i].delay, static_cast<float>(i)) << c.name;
        }
    }
}

TEST(WheelsHint, BoardsWithoutArrows)
{
    const WheelsSearchParameters parameters = Parameters({1, 2, 3, 0}, 1);
    // Solved: found at the first step, nothing to show.
    WheelsSolution solution = Brio::SolveWheels(parameters, {1, 1, 1, 1});
    EXPECT_EQ(solution.code, Search::kSucceeded);
    EXPECT_EQ(solution.steps, 1);
    EXPECT_TRUE(solution.turns.empty());
    WheelsHint hint = Brio::WheelsHintOf(solution);
    EXPECT_FALSE(hint.shown);
    EXPECT_TRUE(hint.arrows.empty());

    // Out of reach: the turns of a ring of four keep p0 - p1 + p2 - p3 (mod 4). The open list
    // runs empty.
    solution = Brio::SolveWheels(Parameters({1, 2, 3, 0}, 0), {1, 0, 0, 0});
    EXPECT_EQ(solution.code, Search::kFailed);
    EXPECT_EQ(solution.steps, 64);
    EXPECT_TRUE(solution.turns.empty());
    EXPECT_FALSE(Brio::WheelsHintOf(solution).shown);

    // Boards the search cannot hold are refused without a search.
    struct Case {
        const char* name;
        WheelsSearchParameters parameters;
        std::vector<int> positions;
    };
    WheelsSearchParameters eight = Parameters({1, 2, 3, 4, 5, 6, 0}, 1);
    eight.wheelCount = 8;
    const Case refused[] = {
        {"eight wheels", eight, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"fewer positions than wheels", parameters, {0, 0, 0}},
        {"a link beyond the wheels in play", Parameters({1, 2, 3, 4}, 1), {0, 0, 0, 0}},
        {"a position beyond a quarter turn", parameters, {0, 4, 0, 0}},
        {"a negative position", parameters, {0, -1, 0, 0}},
        {"a target beyond a quarter turn", Parameters({1, 2, 3, 0}, 4), {0, 0, 0, 0}},
    };
    for (const Case& c : refused) {
        solution = Brio::SolveWheels(c.parameters, c.positions);
        EXPECT_EQ(solution.code, 0) << c.name;
        EXPECT_EQ(solution.steps, 0) << c.name;
        EXPECT_TRUE(solution.turns.empty()) << c.name;
    }
}

// Every four-wheel board with every link table the shuffle can make, on every target: a board a
// breadth-first search solves gets a solution that replays to the target and is no shorter;
// one it cannot solve gets none. The search never fills its pool.
TEST(WheelsHint, EveryFourWheelBoardAgainstABreadthFirstSearch)
{
    const std::vector<std::vector<int>> tables = ValidLinkTables(4);
    ASSERT_EQ(tables.size(), 6u);
    int solvable = 0;
    for (const std::vector<int>& links : tables)
        for (int target = 0; target < 4; ++target) {
            const WheelsSearchParameters parameters = Parameters(links, target);
            for (int board = 0; board < 256; ++board) {
                const std::vector<int> positions = {board & 3, board >> 2 & 3, board >> 4 & 3, board >> 6 & 3};
                const WheelsBreadthFirstResult fewest = SolveWheelsBreadthFirst(parameters, positions);
                const WheelsSolution solution = Brio::SolveWheels(parameters, positions);
                ASSERT_LT(solution.peakNodes, Brio::WheelsSearchPoolSize(4));
                if (fewest.turns < 0) {
                    ASSERT_EQ(solution.code, Search::kFailed) << "board " << board << ", target " << target;
                    ASSERT_TRUE(solution.turns.empty());
                    continue;
                }
                ++solvable;
                ASSERT_EQ(solution.code, Search::kSucceeded) << "board " << board << ", target " << target;
                ASSERT_EQ(ReplayWheelTurns(parameters, positions, solution.turns), std::vector<int>(4, target))
                    << "board " << board << ", target " << target;
                ASSERT_GE(static_cast<int>(solution.turns.size()), fewest.turns);
            }
        }
    // The turns of a ring of four keep p0 - p1 + p2 - p3 (mod 4): a quarter of the boards.
    EXPECT_EQ(solvable, 6 * 4 * 64);
}

// Seven wheels: scrambles of several lengths, links from the shuffle, all get a hint that
// replays to the target, no shorter than a breadth-first search's, within the pool.
TEST(WheelsHint, SevenWheelScramblesAllGetTheirHint)
{
    int boards = 0;
    for (const int complexity : {3, 8, 15, 40})
        for (std::uint32_t seed = 1; seed <= 500; ++seed) {
            Brio::SeedMinigameRand(seed * 7919u + static_cast<std::uint32_t>(complexity));
            Brio::WheelsGame game(7);
            ASSERT_TRUE(game.SetUp(7, complexity));
            ASSERT_EQ(game.GetWheelCount(), 7);
            const WheelsHint hint = game.SearchHint();
            ASSERT_TRUE(hint.shown) << "complexity " << complexity << ", seed " << seed;
            ASSERT_EQ(hint.code, Search::kSucceeded);
            const WheelsSearchParameters parameters = Parameters(game.GetLinks(), game.GetTarget());
            ASSERT_EQ(ReplayWheelTurns(parameters, game.GetPositions(), hint.turns), std::vector<int>(7, game.GetTarget()))
                << "complexity " << complexity << ", seed " << seed;
            ASSERT_GE(static_cast<int>(hint.turns.size()), SolveWheelsBreadthFirst(parameters, game.GetPositions()).turns);
            ASSERT_EQ(hint.arrows.size(), static_cast<std::size_t>(Brio::WheelsHintArrowCount(static_cast<int>(hint.turns.size()))));
            ++boards;
        }
    EXPECT_EQ(boards, 2000);
}

// A table of boards with what the search found on each before its lists were indexed: the same
// turns, end code, expansions and most nodes held, so that the order among equal estimates,
// the replaced open nodes and the reopened closed ones all stayed as they were. The boards
// are scrambles of each size (the ones with the most replaced and reopened nodes, the longest
// searches, a typical and a short one), a solved board and boards out of reach.
TEST(WheelsHint, ATableOfBoardsKeepsItsSearches)
{
    struct Case {
        const char* links;     // wheel k's linked wheel, a digit each
        int target;
        const char* positions; // a digit each
        int code;
        int steps;
        int peakNodes;
        const char* turns;
    };
    const Case cases[] = {
        {"1230", 1, "3212", 2, 10, 29, "000333"},
        {"2310", 1, "0022", 2, 12, 34, "010033"},
        {"2031", 1, "2002", 2, 12, 34, "013133"},
        {"1302", 1, "1003", 2, 3, 10, "13"},
        {"1230", 1, "3311", 2, 3, 10, "00"},
        {"1230", 1, "1111", 2, 1, 2, ""},
        {"1230", 1, "1000", 3, 64, 69, ""},
        {"14023", 2, "23023", 2, 100, 284, "20004344"},
        {"12403", 2, "02323", 2, 66, 202, "34441011"},
        {"14023", 2, "13020", 2, 118, 305, "21114344"},
        {"32041", 2, "10302", 2, 112, 302, "01134144"},
        {"20341", 2, "02103", 2, 17, 69, "234114"},
        {"42301", 2, "11121", 2, 3, 12, "01"},
        {"350214", 3, "333131", 2, 196, 587, "1444503222"},
        {"540132", 3, "031200", 2, 52, 222, "00253111"},
        {"325401", 3, "313313", 2, 236, 650, "3400012225"},
        {"540132", 3, "133313", 2, 234, 647, "1333405255"},
        {"524031", 3, "103321", 2, 11, 58, "001112"},
        {"420153", 3, "222323", 2, 3, 14, "01"},
        {"3501264", 0, "1122123", 2, 704, 2475, "1335444222"},
        {"1560243", 0, "1011113", 2, 352, 1456, "3643441011"},
        {"2416530", 0, "2132220", 2, 1099, 3372, "512436662000"},
        {"4302561", 0, "1222320", 2, 1071, 3320, "012340465455"},
        {"2531064", 0, "0001232", 2, 15, 92, "663133"},
        {"3041562", 0, "0030333", 2, 3, 16, "25"},
        {"1234560", 0, "0000000", 2, 1, 2, ""},
        // The ring's turns keep the sum of the positions even: every board it reaches is expanded.
        {"1234560", 0, "1000000", 3, 8194, 8200, ""},
        {"1234560", 2, "2231023", 3, 8197, 8200, ""},
    };
    const auto digits = [](const char* text) {
        std::vector<int> values;
        for (; *text; ++text)
            values.push_back(*text - '0');
        return values;
    };
    for (const Case& c : cases) {
        const WheelsSolution solution = Brio::SolveWheels(Parameters(digits(c.links), c.target), digits(c.positions));
        const std::string name = std::string(c.links) + " " + c.positions;
        EXPECT_EQ(solution.code, c.code) << name;
        EXPECT_EQ(solution.steps, c.steps) << name;
        EXPECT_EQ(solution.peakNodes, c.peakNodes) << name;
        EXPECT_EQ(solution.turns, digits(c.turns)) << name;
    }
}

} // namespace
