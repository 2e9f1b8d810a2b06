// The wheels model: the tuning values, the links' shuffle, turns both ways, the scramble, the
// stages with the saved wheel count, and the numbers the screen draws with.
#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/wheels/WheelsGame.h"
#include "game/minigames/wheels/WheelsSolver.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <set>

using Brio::WheelsGame;
using Brio::WheelsTurn;

namespace {

// Draws come from a seeded generator of the test's own and are kept.
class RecordedDraws {
public:
    explicit RecordedDraws(unsigned seed) : mRandom(seed)
    {
        Brio::SetMinigameRandSource([this] {
            const int value = static_cast<int>(mRandom() % (Brio::kMinigameRandMax + 1u));
            mDraws.push_back(value);
            return value;
        });
    }
    ~RecordedDraws() { Brio::SetMinigameRandSource({}); }
    std::vector<int>& Draws() { return mDraws; }

private:
    std::mt19937 mRandom;
    std::vector<int> mDraws;
};

TEST(WheelsTuning, ValuesAreReadWithTheirRangesAndTheFirstProblemNamed)
{
    const std::map<std::string, std::string> good = {{"MaxWheels", "7"},   {"WheelsRotationTime", "0.5"},
                                                     {"NextStageTime", "2"}, {"Complexity", "12"},
                                                     {"ResetTime", "1.5"}};
    struct Case {
        const char* name;
        std::map<std::string, std::string> changes;
        const char* error; // empty: read
    };
    const Case cases[] = {
        {"every value", {}, ""},
        {"the smallest maximum", {{"MaxWheels", "4"}}, ""},
        {"a maximum below four", {{"MaxWheels", "3"}}, "the scene variable MaxWheels is 3; it must be 4 to 7"},
        {"a maximum the search state cannot hold", {{"MaxWheels", "8"}}, "the scene variable MaxWheels is 8; it must be 4 to 7"},
        {"a fractional maximum", {{"MaxWheels", "6.5"}}, "the scene variable MaxWheels is not a number: '6.5'"},
        {"a missing maximum", {{"MaxWheels", ""}}, "the scene variable MaxWheels is missing"},
        {"a rotation time of 0", {{"WheelsRotationTime", "0"}},
         "the scene variable WheelsRotationTime is 0; it must be 0.01 to 60 seconds"},
        {"a rotation time that makes the speed endless", {{"WheelsRotationTime", "1e-45"}},
         "the scene variable WheelsRotationTime is 1.4013e-45; it must be 0.01 to 60 seconds"},
        {"a rotation time no move outlasts", {{"WheelsRotationTime", "3e38"}},
         "the scene variable WheelsRotationTime is 3e+38; it must be 0.01 to 60 seconds"},
        {"the shortest times", {{"WheelsRotationTime", "0.01"}, {"NextStageTime", "0.01"}, {"ResetTime", "0.01"}}, ""},
        {"the longest times", {{"WheelsRotationTime", "60"}, {"NextStageTime", "60"}, {"ResetTime", "60"}}, ""},
        {"a stage time of a minute and more", {{"NextStageTime", "60.01"}},
         "the scene variable NextStageTime is 60.01; it must be 0.01 to 60 seconds"},
        {"a negative stage time", {{"NextStageTime", "-1"}},
         "the scene variable NextStageTime is -1; it must be 0.01 to 60 seconds"},
        {"a stage time that is no number", {{"NextStageTime", "soon"}},
         "the scene variable NextStageTime is not a number: 'soon'"},
        {"a value with control bytes, quoted", {{"NextStageTime", "\x1b[2J\x07"}},
         "the scene variable NextStageTime is not a number: '\\x1b[2J\\x07'"},
        {"an endless reset time", {{"ResetTime", "inf"}}, "the scene variable ResetTime is not a number: 'inf'"},
        {"a reset time of 0", {{"ResetTime", "0"}}, "the scene variable ResetTime is 0; it must be 0.01 to 60 seconds"},
        {"a whirl of endless steps", {{"ResetTime", "3e38"}},
         "the scene variable ResetTime is 3e+38; it must be 0.01 to 60 seconds"},
        {"no scramble", {{"Complexity", "0"}}, "the scene variable Complexity is 0; it must be 1 to 1000000"},
        {"a scramble that would hold the frame", {{"Complexity", "1000001"}},
         "the scene variable Complexity is 1000001; it must be 1 to 1000000"},
        {"the longest scramble", {{"Complexity", "1000000"}}, ""},
        {"a missing complexity", {{"Complexity", ""}}, "the scene variable Complexity is missing"},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> values = good;
        for (const auto& [name, text] : c.changes)
            values[name] = text;
        const auto lookup = [&values](const std::string& name) {
            const auto found = values.find(name);
            return found == values.end() ? std::string() : found->second;
        };
        Brio::WheelsTuning tuning;
        tuning.maxWheels = -1;
        std::string error;
        const bool read = Brio::ReadWheelsTuning(lookup, tuning, error);
        EXPECT_EQ(read, *c.error == 0) << c.name;
        if (!read) {
            EXPECT_EQ(error, c.error) << c.name;
            EXPECT_EQ(tuning.maxWheels, -1) << c.name << ": the tuning is left as it was";
            continue;
        }
        EXPECT_EQ(tuning.maxWheels, std::stoi(values["MaxWheels"])) << c.name;
        EXPECT_EQ(tuning.complexity, std::stoi(values["Complexity"])) << c.name;
        EXPECT_FLOAT_EQ(tuning.wheelsRotationTime, std::stof(values["WheelsRotationTime"])) << c.name;
        EXPECT_FLOAT_EQ(tuning.nextStageTime, std::stof(values["NextStageTime"])) << c.name;
        EXPECT_FLOAT_EQ(tuning.resetTime, std::stof(values["ResetTime"])) << c.name;
    }
}

// Every wheel count in play, over many seeds: a permutation of the wheels without a wheel linked
// to itself or two wheels linked to each other; for four wheels every such table turns up.
TEST(WheelsLinks, TheShuffleLinksEveryWheelToAnotherNeverBothWays)
{
    for (int count = WheelsGame::kFirstWheelCount; count <= WheelsGame::kMostWheels; ++count) {
        std::set<std::vector<int>> tables;
        for (std::uint32_t seed = 1; seed <= 500; ++seed) {
            Brio::SeedMinigameRand(seed);
            WheelsGame game(count);
            ASSERT_TRUE(game.SetUp(WheelsGame::kMostWheels, 3));
            ASSERT_EQ(game.GetWheelCount(), count);
            const std::vector<int>& links = game.GetLinks();
            ASSERT_EQ(static_cast<int>(links.size()), count);
            std::set<int> linked;
            for (int i = 0; i < count; ++i) {
                const int link = links[static_cast<std::size_t>(i)];
                ASSERT_GE(link, 0);
                ASSERT_LT(link, count);
                ASSERT_NE(link, i) << count << " wheels, seed " << seed;
                ASSERT_NE(links[static_cast<std::size_t>(link)], i) << count << " wheels, seed " << seed;
                linked.insert(link);
            }
            ASSERT_EQ(static_cast<int>(linked.size()), count) << "each wheel is some wheel's link";
            tables.insert(links);
        }
        if (count == 4)
            EXPECT_EQ(tables.size(), 6u) << "the six rings of four wheels";
        else
            EXPECT_GT(tables.size(), 20u);
    }
}

TEST(WheelsLinks, EachPassShufflesTheLastArrangementOnePlaceAtATime)
{
    // Places 1, 2, 3 swap with the place drawn % 2, % 3, % 4. The first pass makes 1 0 2 3
    // (0 and 1 linked to each other); the second, from there, 2 3 1 0, a ring. From 0 1 2 3 the
    // second pass would have made 2 3 0 1 (0 and 2 linked to each other) and gone on.
    const int values[] = {0, 2, 3, 3, 30, 32765};
    std::size_t next = 0;
    Brio::SetMinigameRandSource([&] { return next < std::size(values) ? values[next++] : (++next, 0); });
    WheelsGame game;
    game.BuildLinks();
    Brio::SetMinigameRandSource({});
    EXPECT_EQ(game.GetLinks(), (std::vector<int>{2, 3, 1, 0}));
    EXPECT_EQ(next, std::size(values));
}

TEST(WheelsTurns, AWheelAndItsLinkedWheelTurnAQuarterBackwardThenForwardWrappingAround)
{
    Brio::SeedMinigameRand(7);
    WheelsGame game;
    ASSERT_TRUE(game.SetUp(7, 5));
    const std::vector<int> start = game.GetPositions();
    for (int wheel = 0; wheel < game.GetWheelCount(); ++wheel) {
        const int linked = game.GetLinks()[static_cast<std::size_t>(wheel)];
        // A right click: backward.
        const WheelsTurn back = game.TurnWheel(false, wheel);
        EXPECT_TRUE(back.turned);
        EXPECT_EQ(back.wheel, wheel);
        EXPECT_EQ(back.linked, linked);
        EXPECT_EQ(back.step, -1);
        for (int k = 0; k < game.GetWheelCount(); ++k) {
            const int was = start[static_cast<std::size_t>(k)];
            const int expected = k == wheel || k == linked ? (was + 3) % 4 : was;
            EXPECT_EQ(game.GetPositions()[static_cast<std::size_t>(k)], expected) << "wheel " << wheel << ", " << k;
        }
        // The next left click: forward again.
        const WheelsTurn forward = game.TurnWheel(true, wheel);
        EXPECT_EQ(forward.step, 1);
        EXPECT_EQ(game.GetPositions(), start);
    }
    // Four turns either way are a whole turn.
    for (int n = 0; n < 4; ++n)
        game.TurnWheel(true, 2);
    EXPECT_EQ(game.GetPositions(), start);

    // Only wheels in play turn.
    for (const int wheel : {-1, 4, 100}) {
        EXPECT_FALSE(game.TurnWheel(true, wheel).turned) << wheel;
        EXPECT_EQ(game.GetPositions(), start);
    }
}

// Scrambles of many lengths and wheel counts never end solved, and the same wheels turned
// forward bring every wheel back on the target.
TEST(WheelsScramble, NeverSolvedAndUndoneByForwardTurns)
{
    for (int count = WheelsGame::kFirstWheelCount; count <= WheelsGame::kMostWheels; ++count)
        for (const int turns : {1, 2, 3, 8, 25}) {
            for (unsigned seed = 1; seed <= 40; ++seed) {
                WheelsGame game(count);
                ASSERT_TRUE(game.SetUp(WheelsGame::kMostWheels, turns));
                RecordedDraws draws(seed);
                game.Scramble(turns);
                ASSERT_FALSE(game.IsSolved()) << count << " wheels, " << turns << " turns, seed " << seed;
                ASSERT_EQ(static_cast<int>(game.GetPositions().size()), count);
                ASSERT_EQ(draws.Draws().size() % static_cast<std::size_t>(turns), 0u) << "whole rounds of turns";
                const std::vector<int> wheels = draws.Draws();
                for (const int draw : wheels)
                    game.TurnWheel(true, draw % count);
                ASSERT_TRUE(game.IsSolved()) << count << " wheels, " << turns << " turns, seed " << seed;
            }
        }
}

TEST(WheelsScramble, ARoundThatEndsSolvedIsFollowedByAnotherFromThere)
{
    Brio::SeedMinigameRand(1);
    WheelsGame game;
    ASSERT_TRUE(game.SetUp(7, 1));
    const std::vector<int>& links = game.GetLinks();
    // Four backward turns of wheel 0 end on the target; the next round turns wheel 1 three
    // times and wheel 0 once.
    const int values[] = {0, 0, 0, 0, 1, 1, 1, 0};
    std::size_t next = 0;
    Brio::SetMinigameRandSource([&] { return values[next++ % std::size(values)]; });
    game.Scramble(4);
    Brio::SetMinigameRandSource({});
    EXPECT_EQ(next, 8u);
    std::vector<int> expected(4, game.GetTarget());
    const auto back = [&](int wheel, int turns) {
        for (const int k : {wheel, links[static_cast<std::size_t>(wheel)]})
            expected[static_cast<std::size_t>(k)] = (expected[static_cast<std::size_t>(k)] + 4 - turns) % 4;
    };
    back(1, 3);
    back(0, 1);
    EXPECT_EQ(game.GetPositions(), expected);
}

// A reset is a new scramble on the same links.
TEST(WheelsScramble, AResetKeepsTheLinks)
{
    Brio::SeedMinigameRand(11);
    WheelsGame game(6);
    ASSERT_TRUE(game.SetUp(7, 9));
    const std::vector<int> links = game.GetLinks();
    for (int reset = 0; reset < 20; ++reset) {
        game.Scramble(game.GetComplexity());
        EXPECT_EQ(game.GetLinks(), links);
        EXPECT_FALSE(game.IsSolved());
        EXPECT_EQ(game.GetWheelCount(), 6);
    }
}

TEST(WheelsStages, TheSetUpReplaysTheSavedStagesAtOnce)
{
    struct Case {
        int saved;
        int maxWheels;
        bool playing;
        int count;
        int target;
        int savedAfter;
    };
    const Case cases[] = {
        {4, 7, true, 4, 1, 4},  // no progress yet
        {0, 7, true, 4, 1, 0},  // below the first stage: nothing replayed, nothing changed
        {-3, 7, true, 4, 1, -3},
        {5, 7, true, 5, 2, 5},
        {6, 7, true, 6, 3, 6},
        {7, 7, true, 7, 0, 7},  // the target wraps round
        {8, 7, false, 8, 1, 8}, // the count a win leaves
        {9, 7, false, 8, 1, 8}, // stops at the first stage past the maximum
        {INT_MAX, 7, false, 8, 1, 8},
        {5, 4, false, 5, 2, 5},
        {6, 5, false, 6, 3, 6},
        {5, 3, false, 5, 2, 5}, // a maximum below four counts as four
        {8, 12, false, 8, 1, 8}, // above seven as seven
    };
    for (const Case& c : cases) {
        Brio::SeedMinigameRand(3);
        WheelsGame game(c.saved);
        const bool playing = game.SetUp(c.maxWheels, 10);
        const std::string name = "saved " + std::to_string(c.saved) + ", maximum " + std::to_string(c.maxWheels);
        EXPECT_EQ(playing, c.playing) << name;
        EXPECT_EQ(game.IsWon(), !c.playing) << name;
        EXPECT_EQ(game.GetWheelCount(), c.count) << name;
        EXPECT_EQ(game.GetStagesSolved(), c.count - 4) << name;
        EXPECT_EQ(game.GetTarget(), c.target) << name;
        EXPECT_EQ(game.GetSavedWheelCount(), c.savedAfter) << name;
        if (c.playing) {
            EXPECT_EQ(static_cast<int>(game.GetLinks().size()), c.count) << name;
            EXPECT_EQ(static_cast<int>(game.GetPositions().size()), c.count) << name;
            EXPECT_FALSE(game.IsSolved()) << name;
        } else {
            // Won at the set-up: nothing linked or scrambled, no wheel beyond the maximum touched.
            EXPECT_TRUE(game.GetLinks().empty()) << name;
            EXPECT_TRUE(game.GetPositions().empty()) << name;
            EXPECT_FALSE(game.SearchHint().shown) << name;
        }
    }
}

// Playing the stages through: each solved stage moves the target on and adds a wheel with new
// links and a scramble; the stage after the maximum wins. A second set-up (the screen opened
// again) starts at the stage reached.
TEST(WheelsStages, EachSolvedStageAddsAWheelUntilTheMaximumIsPassed)
{
    Brio::SeedMinigameRand(21);
    WheelsGame game;
    ASSERT_TRUE(game.SetUp(6, 7));
    EXPECT_EQ(game.GetWheelCount(), 4);
    EXPECT_EQ(game.GetTarget(), 1);
    EXPECT_EQ(game.GetTargetColor(), 0xFFDC00EFu);
    const auto solve = [&game] {
        // Every wheel round to the target by forward turns of the wheel whose link is on target
        // first would do; the hint's turns are simpler.
        for (const int wheel : game.SearchHint().turns)
            game.TurnWheel(true, wheel);
        return game.IsSolved();
    };
    ASSERT_TRUE(solve());
    EXPECT_EQ(game.NextStage(), 1);
    EXPECT_EQ(game.GetTarget(), 2);
    EXPECT_EQ(game.GetWheelCount(), 4) << "the wheel joins 4 s later";
    ASSERT_TRUE(game.AdvanceStage(false));
    EXPECT_EQ(game.GetWheelCount(), 5);
    EXPECT_EQ(game.GetSavedWheelCount(), 5);
    EXPECT_EQ(game.GetLinks().size(), 5u);
    EXPECT_EQ(game.GetPositions().size(), 5u);
    EXPECT_FALSE(game.IsSolved());

    // Opened again later: the saved count brings back the stage with a new board.
    WheelsGame reopened(game.GetSavedWheelCount());
    ASSERT_TRUE(reopened.SetUp(6, 7));
    EXPECT_EQ(reopened.GetWheelCount(), 5);
    EXPECT_EQ(reopened.GetTarget(), 2);

    ASSERT_TRUE(solve());
    EXPECT_EQ(game.NextStage(), 2);
    ASSERT_TRUE(game.AdvanceStage(false));
    EXPECT_EQ(game.GetWheelCount(), 6);
    EXPECT_EQ(game.GetTarget(), 3);
    ASSERT_TRUE(solve());
    EXPECT_EQ(game.NextStage(), 3);
    EXPECT_EQ(game.GetTarget(), 0);
    const std::vector<int> positions = game.GetPositions();
    EXPECT_FALSE(game.AdvanceStage(false));
    EXPECT_TRUE(game.IsWon());
    EXPECT_EQ(game.GetWheelCount(), 7);
    EXPECT_EQ(game.GetSavedWheelCount(), 7);
    EXPECT_EQ(game.GetStagesSolved(), 3);
    EXPECT_EQ(game.GetPositions(), positions) << "no new board after the win";
    EXPECT_FALSE(game.SearchHint().shown);
}

TEST(WheelsStages, AnInstantAdvanceLeavesLinksAndBoardToTheSetUp)
{
    Brio::SeedMinigameRand(2);
    WheelsGame game;
    ASSERT_TRUE(game.SetUp(7, 4));
    const std::vector<int> links = game.GetLinks();
    const std::vector<int> positions = game.GetPositions();
    game.NextStage();
    ASSERT_TRUE(game.AdvanceStage(true));
    EXPECT_EQ(game.GetWheelCount(), 5);
    EXPECT_EQ(game.GetLinks(), links);
    EXPECT_EQ(game.GetPositions(), positions);
    // Turns of the wheel that has no place yet are refused rather than read past the board.
    EXPECT_FALSE(game.TurnWheel(true, 4).turned);
    EXPECT_FALSE(game.SearchHint().shown);
}

TEST(WheelsLayout, ColoursKeysAndAngles)
{
    EXPECT_EQ(Brio::WheelsTargetColor(0), 0xFFFCD25Au);
    EXPECT_EQ(Brio::WheelsTargetColor(1), 0xFFDC00EFu);
    EXPECT_EQ(Brio::WheelsTargetColor(2), 0xFF21FAF2u);
    EXPECT_EQ(Brio::WheelsTargetColor(3), 0xFF8AE106u);
    EXPECT_EQ(Brio::WheelsProgressKey("D"), "DTMinigameWheels2D_LAST_WHEELS_NR");
    EXPECT_EQ(Brio::WheelsProgressKey("K"), "KTMinigameWheels2D_LAST_WHEELS_NR");

    EXPECT_FLOAT_EQ(Brio::WheelAngle(0), 45.0f);
    EXPECT_FLOAT_EQ(Brio::WheelAngle(3), 315.0f);
    EXPECT_FLOAT_EQ(Brio::WheelsArmAngle(1, 4), 45.0f);
    EXPECT_FLOAT_EQ(Brio::WheelsArmAngle(4, 4), 315.0f);
    EXPECT_FLOAT_EQ(Brio::WheelsArmAngle(3, 6), 150.0f);
    EXPECT_FLOAT_EQ(Brio::WheelsNewArmAngle(5), 324.0f);
    // The arms that spread turn backwards by the distance to their place, whichever side it is.
    EXPECT_FLOAT_EQ(Brio::WheelsSpreadTurn(1, 5, 45.0f), -9.0f);
    EXPECT_FLOAT_EQ(Brio::WheelsSpreadTurn(4, 5, 200.0f), -52.0f);

    struct Case {
        int position;
        float rotation;
        float turn;
    };
    const Case cases[] = {
        {1, 45.0f, 90.0f},    // forward a quarter
        {0, 135.0f, -90.0f},  // backward a quarter
        {3, 45.0f, -90.0f},   // 270 forward is 90 back
        {0, 315.0f, 90.0f},   // -270 back is 90 forward
        {2, 45.0f, 180.0f},   // a half turn stays forward
        {0, 225.0f, -180.0f}, // and backward
        {1, 135.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Brio::WheelTurnToPosition(c.position, c.rotation), c.turn)
            << c.position << " from " << c.rotation;
}

} // namespace
