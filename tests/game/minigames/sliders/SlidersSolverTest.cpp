// The sliders hint: the search state's lookups and estimate, the arrows a solution shows, a
// board that cannot be solved, and every demo board solved by a valid hint no shorter than a
// breadth-first search's.
#include "SlidersBoards.h"

#include "framework/resources/PakInterface.h"
#include "game/minigames/sliders/SlidersLevel.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace BrioTest;
using Brio::SlidersGame;
using Brio::SlidersHint;
using Brio::SlidersSearchContext;
using Brio::SlidersSearchState;

namespace {

using Search = Brio::AStarSearch<SlidersSearchState>;

float Estimate(const SlidersGame& game)
{
    const SlidersSearchContext context(game);
    const SlidersSearchState goal = SlidersSearchState::FromGrid(game.GetGoalLayout(), game.GetSide(), context);
    return SlidersSearchState::FromGrid(game.GetBoard(), game.GetSide(), context).GoalDistanceEstimate(goal);
}

TEST(SlidersSolver, TheEstimateAddsDistanceTwoPerBlockInTheGapAndTwentyPerBlockAway)
{
    const std::vector<std::string> rest = {"......", "......", "......", "......"};
    const auto with = [&](std::vector<std::string> top) {
        top.insert(top.end(), rest.begin(), rest.end());
        return top;
    };
    struct Case {
        const char* name;
        std::vector<std::string> start;
        std::vector<std::string> goal;
        float estimate;
    };
    const Case cases[] = {
        {"every block at its goal", with({"AAB...", "..B..."}), with({"AAB...", "..B..."}), 0.0f},
        {"three columns off with a block between", with({"AAB...", "..B..."}), with({"..BAA.", "..B..."}), 25.0f},
        {"three columns off with nothing between", with({"AA....", "..B..."}), with({"...AA.", "..B..."}), 23.0f},
        {"a vertical block three rows off with a block between", {"A.....", "A.....", "BB....", "......", "......", "......"},
         {"......", "......", "BB....", "A.....", "A.....", "......"}, 25.0f},
        {"both blocks away, the gap counted on the board as it stands",
         {"A.....", "A.....", "......", "......", "......", "BB...."},
         {"......", "......", "......", "A.....", "A.....", "....BB"}, 3.0f + 20.0f + 4.0f + 20.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Estimate(*BoardFromPicture(c.start, 1, 0, c.goal)), c.estimate) << c.name;
}

// The first cell holding each block, row by row, over the grid; (1, 1) when none does.
void ScanPosition(const SlidersSearchState& s, int block, int& row, int& column)
{
    for (row = 0; row < s.side; ++row)
        for (column = 0; column < s.side; ++column)
            if (s.grid[static_cast<std::size_t>(row * SlidersGame::kGridSide + column)] == block)
                return;
    row = column = 1;
}

TEST(SlidersSolver, PositionsAndPackedBytesFollowTheGridAlongRandomMoves)
{
    const auto game = BoardFromPicture({"A..BCC.", "A..B...", "DDD....", "..E.FF.", "..E..G.", ".....G.", "HH....."}, 4, 'A');
    const SlidersSearchContext context(*game);
    SlidersSearchState state = SlidersSearchState::FromGrid(game->GetBoard(), game->GetSide(), context);
    std::mt19937 random(3);
    for (int move = 0; move < 300; ++move) {
        for (int b = 0; b < static_cast<int>(game->GetBlocks().size()); ++b) {
            int row = 0, column = 0, scanRow = 0, scanColumn = 0;
            state.Position(b, row, column);
            ScanPosition(state, b, scanRow, scanColumn);
            ASSERT_EQ(row, scanRow) << "block " << b << " after " << move << " moves";
            ASSERT_EQ(column, scanColumn) << "block " << b << " after " << move << " moves";
        }
        const SlidersSearchState rescanned = SlidersSearchState::FromGrid(state.grid, game->GetSide(), context);
        ASSERT_TRUE(rescanned.IsSameState(state));
        std::vector<SlidersSearchState> next;
        state.ForEachSuccessor(nullptr, [&](const SlidersSearchState& s) { next.push_back(s); });
        ASSERT_FALSE(next.empty());
        state = next[random() % next.size()];
    }
}

TEST(SlidersSolver, SuccessorsComeBlockByBlockLowerSideFirstWithoutTheParent)
{
    const auto game = BoardFromPicture({"AA...", ".....", "B....", "B....", "....."}, 3, 'B');
    const SlidersSearchContext context(*game);
    const SlidersSearchState start = SlidersSearchState::FromGrid(game->GetBoard(), game->GetSide(), context);
    const auto successors = [](const SlidersSearchState& state, const SlidersSearchState* parent) {
        std::vector<SlidersSearchState> out;
        state.ForEachSuccessor(parent, [&](const SlidersSearchState& s) { out.push_back(s); });
        return out;
    };
    const auto moves = [](const std::vector<SlidersSearchState>& states) {
        std::vector<std::string> out;
        for (const SlidersSearchState& s : states)
            out.push_back(std::to_string(s.move.block) + (s.move.direction ? "+" : "-") + std::to_string(s.move.cells));
        return out;
    };
    // A cannot go left and goes 3 right; B goes 1 up to A and 1 down.
    const std::vector<SlidersSearchState> first = successors(start, nullptr);
    EXPECT_EQ(moves(first), (std::vector<std::string>{"0+3", "1-1", "1+1"}));
    // From A at the right wall, going back left would give the parent again.
    EXPECT_EQ(moves(successors(first[0], nullptr)), (std::vector<std::string>{"0-3", "1-2", "1+1"}));
    EXPECT_EQ(moves(successors(first[0], &start)), (std::vector<std::string>{"1-2", "1+1"}));
}

TEST(SlidersSolver, ShownMovesPerSolutionLength)
{
    const int moves[] = {0, 1, 2, 3, 4, 5, 6, 7, 12};
    const int shown[] = {0, 1, 1, 1, 2, 2, 3, 4, 4};
    for (std::size_t i = 0; i < std::size(moves); ++i)
        EXPECT_EQ(Brio::SlidersHintArrowCount(moves[i]), shown[i]) << moves[i] << " moves";
}

TEST(SlidersSolver, BoardsWithoutAHint)
{
    // B stands below the key in the exit's column for ever.
    const auto blocked = BoardFromPicture({"..A..", "..A..", ".....", "..B..", "..B.."}, 3, 'A');
    SlidersHint hint = blocked->SearchHint();
    EXPECT_FALSE(hint.found);
    EXPECT_EQ(hint.code, Search::kFailed);
    EXPECT_TRUE(hint.moves.empty());
    EXPECT_TRUE(hint.arrows.empty());
    EXPECT_TRUE(blocked->GetHintMoves().empty());

    // A board without a key has no goal either.
    const auto keyless = BoardFromPicture({"..A..", "..A..", ".....", ".....", "....."}, 3);
    EXPECT_FALSE(keyless->SearchHint().found);

    // No blocks: nothing to show, and no search.
    const auto empty = BoardFromPicture({".....", ".....", ".....", ".....", "....."}, 3);
    hint = empty->SearchHint();
    EXPECT_TRUE(hint.found);
    EXPECT_EQ(hint.code, 0);
    EXPECT_TRUE(hint.arrows.empty());

    // The key already right above the exit: found at once, no move shown.
    const auto done = BoardFromPicture({".....", ".....", ".....", "..A..", "..A.."}, 3, 'A');
    hint = done->SearchHint();
    EXPECT_TRUE(hint.found);
    EXPECT_EQ(hint.code, Search::kSucceeded);
    EXPECT_EQ(hint.steps, 1);
    EXPECT_TRUE(hint.moves.empty());
    EXPECT_TRUE(hint.arrows.empty());
}

// The last move shown is the one the solution makes, not the goal's own record (key, down, 3).
TEST(SlidersSolver, TheLastMoveIsTheSolutionsOwn)
{
    const auto game = BoardFromPicture({".....", "..A..", "..A..", ".....", "....."}, 3, 'A');
    const SlidersHint hint = game->SearchHint();
    ASSERT_TRUE(hint.found);
    ASSERT_EQ(hint.moves.size(), 1u);
    EXPECT_EQ(hint.moves[0].block, 0);
    EXPECT_EQ(hint.moves[0].direction, 1);
    EXPECT_EQ(hint.moves[0].cells, 2);
    ASSERT_EQ(hint.arrows.size(), 1u);
    EXPECT_EQ(hint.arrows[0].row, 2);
    EXPECT_EQ(hint.arrows[0].column, 3);
}

class SlidersDemoBoards : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sMounted = Brio::GetPakInterface() && Brio::GetPakInterface()->MountArchive(BRIO_GAME_PAK, "");
    }
    void SetUp() override { ASSERT_TRUE(sMounted) << BRIO_GAME_PAK; }

    // The stage's board as the game reads it.
    static std::shared_ptr<SlidersGame> Load(const std::string& set, int stage)
    {
        class NoBackground : public Brio::SlidersBoardBuilder {
            void BuildBoardBackground(int, int) override {}
            void GameCreated(const std::shared_ptr<SlidersGame>&) override {}
            void BlockAdded(SlidersGame&, int) override {}
        } builder;
        const Brio::SlidersLevelRead read = Brio::LoadSlidersLevel(Brio::SlidersLevelFileName(set, stage), builder);
        EXPECT_TRUE(read.complete) << set << " " << stage << ": " << read.error;
        EXPECT_TRUE(read.leftOut.empty()) << set << " " << stage;
        return read.game;
    }

    static bool sMounted;
};

bool SlidersDemoBoards::sMounted = false;

const char* const kSets[] = {"Zero", "First", "Second", "Third", "Fourth"};

TEST_F(SlidersDemoBoards, EveryHintReplayedBringsTheKeyOutAndIsNoShorterThanABreadthFirstSearch)
{
    int hardest = 0;
    std::string hardestBoard;
    bool aBlockMovesTwiceInItsArrows = false;
    for (const char* set : kSets)
        for (int stage = 1; stage <= 3; ++stage) {
            const std::string name = std::string(set) + " " + std::to_string(stage);
            SCOPED_TRACE(name);
            const auto game = Load(set, stage);
            ASSERT_NE(game, nullptr);
            EXPECT_GE(game->GetSide(), 5);
            EXPECT_LE(game->GetSide(), 7);
            const int key = game->GetKeyIndex();
            ASSERT_GE(key, 0);
            EXPECT_FALSE(game->GetBlocks()[static_cast<std::size_t>(key)].horizontal);

            const SlidersHint hint = game->SearchHint();
            ASSERT_TRUE(hint.found);
            EXPECT_EQ(game->GetHintMoves().size(), hint.moves.size());
            const BreadthFirstResult shortest = SolveBreadthFirst(*game);
            ASSERT_GT(shortest.moves, 0);
            EXPECT_GE(static_cast<int>(hint.moves.size()), shortest.moves);
            if (shortest.moves > hardest) {
                hardest = shortest.moves;
                hardestBoard = name;
            }

            // Played as arrow clicks on a fresh board: each move slides its cells and each
            // shown arrow starts where the moves before it left the block.
            const auto play = Load(set, stage);
            std::set<int> arrowBlocks;
            for (std::size_t i = 0; i < hint.moves.size(); ++i) {
                const Brio::SlidersMove& move = hint.moves[i];
                const Brio::sSlider& block = play->GetBlocks()[static_cast<std::size_t>(move.block)];
                if (i < hint.arrows.size()) {
                    EXPECT_EQ(hint.arrows[i].row, block.row) << "arrow " << i;
                    EXPECT_EQ(hint.arrows[i].column, block.column) << "arrow " << i;
                    aBlockMovesTwiceInItsArrows |= !arrowBlocks.insert(move.block).second;
                }
                const Brio::SlidersSlide slide = play->Slide(move.block, move.direction == 1 ? 1 : -1, 4.0f);
                EXPECT_EQ(slide.freeCells, move.cells) << "move " << i;
                // The last brings the key above the exit, and so through it.
                EXPECT_EQ(slide.exitReached, i + 1 == hint.moves.size()) << "move " << i;
                play->SetBusy(false);
            }
            EXPECT_EQ(hint.arrows.size(), static_cast<std::size_t>(Brio::SlidersHintArrowCount(
                                              static_cast<int>(hint.moves.size()))));
            EXPECT_EQ(play->GetCell(play->GetSide(), play->GetExitColumn()), key);
            EXPECT_TRUE(play->IsKeyOut());
        }
    EXPECT_EQ(hardestBoard, "Fourth 3");
    EXPECT_TRUE(aBlockMovesTwiceInItsArrows);
}

} // namespace
