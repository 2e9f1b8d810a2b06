// The sliders hint: the search state's lookups and estimate, the arrows a solution shows, a
// board that cannot be solved, and every demo board solved by a valid hint no shorter than a
// breadth-first search's.
#include "SlidersBoards.h"

#include "framework/files/PakInterface.h"
#include "game/minigames/sliders/SlidersLevel.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

using namespace BrioTest;
using Brio::SlidersGame;
using Brio::SlidersHint;
using Brio::SlidersSearchContext;
using Brio::SlidersSearchState;

namespace {

using Search = Brio::AStarSearch<SlidersSearchState>;

// Takes the start from the live board and the goal from the goal layout, the same pair the table
// of boards below hands to the search. The context comes first because both states are built from
// it.
float Estimate(const SlidersGame& game)
{
    const SlidersSearchContext context(game);
    const SlidersSearchState goal = SlidersSearchState::FromGrid(game.GetGoalLayout(), game.GetSide(), context);
    return SlidersSearchState::FromGrid(game.GetBoard(), game.GetSide(), context).GoalDistanceEstimate(goal);
}

TEST(SlidersSolver, TheEstimateAddsDistanceTwoPerBlockInTheGapAndTwentyPerBlockAway)
{
    // Four free rows that fill a two-row picture up to 6 x 6.
    const std::vector<std::string> rest = {"......", "......", "......", "......"};
    // The parameter is taken by value, so the added rows go into a copy and rest can be used again
    // for the next picture.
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
    // In the second case A goes from column 1 to column 4, which is 3 cells, and B stands in
    // column 3 of its row: 3 + 2 + 20 = 25. In the third B is in row 2 only, out of A's way, so 3
    // + 20 = 23 remains. The last adds 3 + 20 for A and 4 + 20 for B, 47 in all, with nothing in
    // either gap.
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
    // The sums are small whole numbers, which a float holds exactly, so plain equality will do.
    for (const Case& c : cases)
        EXPECT_EQ(Estimate(*BoardFromPicture(c.start, 1, 0, c.goal)), c.estimate) << c.name;
}

// The first cell holding each block, row by row, over the grid; (1, 1) when none does.
void ScanPosition(const SlidersSearchState& s, int block, int& row, int& column)
{
    // The output parameters are the loop counters themselves, so returning from inside the loop
    // leaves the found cell in them. A grid row is kGridSide cells wide whatever the board's side,
    // hence that stride and not s.side.
    for (row = 0; row < s.side; ++row)
        for (column = 0; column < s.side; ++column)
            if (s.grid[static_cast<std::size_t>(row * SlidersGame::kGridSide + column)] == block)
                return;
    // Reached only when no scanned cell held the block. Without it the row would be left at
    // s.side, past the rows scanned.
    row = column = 1;
}

// Walks one board through 300 moves and before each one holds the state's own answers against
// values worked out afresh from the grid. An error that builds up only over several moves shows
// here, and the message gives the number of moves made.
TEST(SlidersSolver, PositionsAndPackedBytesFollowTheGridAlongRandomMoves)
{
    // Eight blocks, four lying and four standing. D is three cells long and the others two, so the
    // walk mixes both directions and both lengths.
    const auto game = BoardFromPicture({"A..BCC.", "A..B...", "DDD....", "..E.FF.", "..E..G.", ".....G.", "HH....."}, 4, 'A');
    const SlidersSearchContext context(*game);
    SlidersSearchState state = SlidersSearchState::FromGrid(game->GetBoard(), game->GetSide(), context);
    // The seed is fixed and the C++ standard lays down this generator's sequence, so a failure
    // comes back at the same move on each run. A standard distribution in place of the remainder
    // below could give other numbers with another library.
    std::mt19937 random(3);
    for (int move = 0; move < 300; ++move) {
        for (int b = 0; b < static_cast<int>(game->GetBlocks().size()); ++b) {
            int row = 0, column = 0, scanRow = 0, scanColumn = 0;
            state.Position(b, row, column);
            ScanPosition(state, b, scanRow, scanColumn);
            ASSERT_EQ(row, scanRow) << "block " << b << " after " << move << " moves";
            ASSERT_EQ(column, scanColumn) << "block " << b << " after " << move << " moves";
        }
        // A state built afresh from the same grid has to count as the same state. If a move
        // changed the grid but not what IsSameState compares, the two would differ here.
        const SlidersSearchState rescanned = SlidersSearchState::FromGrid(state.grid, game->GetSide(), context);
        ASSERT_TRUE(rescanned.IsSameState(state));
        std::vector<SlidersSearchState> next;
        // With no parent given, the way back is offered too, so after the first move there is at
        // least one successor and the walk cannot run into a dead end.
        state.ForEachSuccessor(nullptr, [&](const SlidersSearchState& s) { next.push_back(s); });
        // Has to stop the test, since the remainder by a size of 0 in the next step is undefined.
        ASSERT_FALSE(next.empty());
        state = next[random() % next.size()];
    }
}

// The order is part of what the search relies on: the table of boards below records whole
// searches, and another order among successors could change which of two equal nodes is taken
// first.
TEST(SlidersSolver, SuccessorsComeBlockByBlockLowerSideFirstWithoutTheParent)
{
    // A is block 0 in row 1, columns 1-2, and B is block 1 in column 1, rows 3-4. Only row 2
    // separates them, so A's place decides how far B can go up.
    const auto game = BoardFromPicture({"AA...", ".....", "B....", "B....", "....."}, 3, 'B');
    const SlidersSearchContext context(*game);
    const SlidersSearchState start = SlidersSearchState::FromGrid(game->GetBoard(), game->GetSide(), context);
    // A null parent gives all successors; a given parent leaves out the one equal to it.
    const auto successors = [](const SlidersSearchState& state, const SlidersSearchState* parent) {
        std::vector<SlidersSearchState> out;
        state.ForEachSuccessor(parent, [&](const SlidersSearchState& s) { out.push_back(s); });
        return out;
    };
    // Writes block index, sign and cells, so "0+3" is block 0 three cells to the right. The plus
    // stands for right or down, the minus for left or up.
    const auto moves = [](const std::vector<SlidersSearchState>& states) {
        std::vector<std::string> out;
        for (const SlidersSearchState& s : states)
            out.push_back(std::to_string(s.move.block) + (s.move.direction ? "+" : "-") + std::to_string(s.move.cells));
        return out;
    };
    // A cannot go left and goes 3 right; B goes 1 up to A and 1 down.
    const std::vector<SlidersSearchState> first = successors(start, nullptr);
    // Only full slides are listed: A has three free cells, yet there is no "0+1" or "0+2".
    EXPECT_EQ(moves(first), (std::vector<std::string>{"0+3", "1-1", "1+1"}));
    // From A at the right wall, going back left would give the parent again.
    EXPECT_EQ(moves(successors(first[0], nullptr)), (std::vector<std::string>{"0-3", "1-2", "1+1"}));
    // A's only move leads back to the start, so with the start as parent just B's two moves
    // remain, in the same order as before. B goes up 2 now, because A has left row 1 above it.
    EXPECT_EQ(moves(successors(first[0], &start)), (std::vector<std::string>{"1-2", "1+1"}));
}

TEST(SlidersSolver, ShownMovesPerSolutionLength)
{
    // The two lists go by index: 5 moves pair with 2 arrows. The count rises between 3 and 4,
    // between 5 and 6 and between 6 and 7 moves, and both sides of each step are listed; 12 shows
    // that a longer solution still gets four.
    const int moves[] = {0, 1, 2, 3, 4, 5, 6, 7, 12};
    const int shown[] = {0, 1, 1, 1, 2, 2, 3, 4, 4};
    for (std::size_t i = 0; i < std::size(moves); ++i)
        EXPECT_EQ(Brio::SlidersHintArrowCount(moves[i]), shown[i]) << moves[i] << " moves";
}

// Two kinds of empty hint must be told apart: with found false the search failed, with found true
// and no moves there is simply nothing to do.
TEST(SlidersSolver, BoardsWithoutAHint)
{
    // B stands below the key in the exit's column for ever.
    const auto blocked = BoardFromPicture({"..A..", "..A..", ".....", "..B..", "..B.."}, 3, 'A');
    // Both blocks stand upright in column 3 and slide only along it. B can rise to rows 3-4 but
    // cannot leave the column, so the key never gets to rows 4-5 and the search runs out of
    // states.
    SlidersHint hint = blocked->SearchHint();
    EXPECT_FALSE(hint.found);
    EXPECT_EQ(hint.code, Search::kFailed);
    EXPECT_TRUE(hint.moves.empty());
    EXPECT_TRUE(hint.arrows.empty());
    // The game's own list has to agree with the returned hint, so it is empty after a failure too.
    EXPECT_TRUE(blocked->GetHintMoves().empty());

    // A board without a key has no goal either.
    const auto keyless = BoardFromPicture({"..A..", "..A..", ".....", ".....", "....."}, 3);
    // A has a free way down to the exit here, so it is the missing key, and no block in the way,
    // that makes this fail.
    EXPECT_FALSE(keyless->SearchHint().found);

    // No blocks: nothing to show, and no search.
    const auto empty = BoardFromPicture({".....", ".....", ".....", ".....", "....."}, 3);
    hint = empty->SearchHint();
    EXPECT_TRUE(hint.found);
    // Code 0 together with found marks a hint given without a search; the searches in this test
    // end with kSucceeded or kFailed.
    EXPECT_EQ(hint.code, 0);
    EXPECT_TRUE(hint.arrows.empty());

    // The key already right above the exit: found at once, no move shown.
    const auto done = BoardFromPicture({".....", ".....", ".....", "..A..", "..A.."}, 3, 'A');
    hint = done->SearchHint();
    EXPECT_TRUE(hint.found);
    EXPECT_EQ(hint.code, Search::kSucceeded);
    // The one step is the start itself, which already meets the goal.
    EXPECT_EQ(hint.steps, 1);
    EXPECT_TRUE(hint.moves.empty());
    EXPECT_TRUE(hint.arrows.empty());
}

// The last move shown is the one the solution makes, not the goal's own record (key, down, 3).
TEST(SlidersSolver, TheLastMoveIsTheSolutionsOwn)
{
    // The key covers rows 2-3 of a board with side 5. Its lowest place is rows 4-5, so the whole
    // solution is one slide of 2 cells.
    const auto game = BoardFromPicture({".....", "..A..", "..A..", ".....", "....."}, 3, 'A');
    const SlidersHint hint = game->SearchHint();
    ASSERT_TRUE(hint.found);
    ASSERT_EQ(hint.moves.size(), 1u);
    EXPECT_EQ(hint.moves[0].block, 0);
    // For an upright block 1 means down.
    EXPECT_EQ(hint.moves[0].direction, 1);
    EXPECT_EQ(hint.moves[0].cells, 2);
    ASSERT_EQ(hint.arrows.size(), 1u);
    // The arrow is placed where the key stands before the move, at its upper cell in row 2, not
    // where the move ends.
    EXPECT_EQ(hint.arrows[0].row, 2);
    EXPECT_EQ(hint.arrows[0].column, 3);
}

// A table of boards with what the search found on each before its lists were indexed: the same
// moves (block, + or -, cells), end code, expansions and most nodes held, so that the order
// among equal estimates, the replaced open nodes and the reopened closed ones all stayed as
// they were. The boards: every demo board, each also after 8 and after 40 random moves, and a
// board whose search fills the pool and fails.
TEST(SlidersSolver, ATableOfBoardsKeepsItsSearches)
{
    struct Case {
        const char* name;
        std::vector<std::string> start;
        // Only the key has to reach its goal for a search to end; the places of the others feed
        // the estimate. "Zero 1 scrambled 40" ends at once with no moves, since B already stands
        // in rows 4-5, although C and D are far from their goals.
        std::vector<std::string> goal;
        int exitColumn;
        char key;
        // The code is 2 in the rows whose search reaches the goal and 3 in the last one, which
        // does not.
        int code;
        // Expansions and the node peak can change while the moves stay the same, for example when
        // ties fall differently, so they catch what the list of moves would hide.
        int steps;
        int peakNodes;
        // Letter, sign and cells, run together. In "Zero 1", F+1B+2 moves F from columns 3-4 to
        // 4-5, which frees the bottom cell of column 3, and then B drops from rows 2-3 to rows
        // 4-5.
        const char* moves;
    };
    // These numbers are records of a run and do not follow from a rule. A change to the estimate,
    // the order of successors, the order of ties or the pool can shift them while each hint still
    // solves its board, so a mismatch says that the search took another path, not that the hint is
    // wrong. The scrambled boards keep the goal, exit and key of their stage and differ in the
    // start alone.
    const Case cases[] = {
        {"Zero 1", {".....", "..BE.", "ACBE.", "AC.DD", "A.FF."},
         {".....", "...E.", "AC.E.", "ACBDD", "A.BFF"}, 3, 'B', 2, 3, 19, "F+1B+2"},
        {"Zero 1 scrambled 8", {".....", "..BE.", "A.BE.", "ACDD.", "AC.FF"},
         {".....", "...E.", "AC.E.", "ACBDD", "A.BFF"}, 3, 'B', 2, 3, 14, "D+1B+2"},
        {"Zero 1 scrambled 40", {"AC...", "AC...", "A..E.", "DDBE.", "..BFF"},
         {".....", "...E.", "AC.E.", "ACBDD", "A.BFF"}, 3, 'B', 2, 1, 2, ""},
        {"Zero 2", {".....", "A...B", "A...B", "DDD..", "CC..."},
         {".....", "....B", "....B", "A.DDD", "A..CC"}, 1, 'A', 2, 4, 15, "C+3D+2A+2"},
        {"Zero 2 scrambled 8", {"....B", "A...B", "A....", "DDD..", "CC..."},
         {".....", "....B", "....B", "A.DDD", "A..CC"}, 1, 'A', 2, 4, 13, "C+3D+2A+2"},
        {"Zero 3", {"..D..", "..D..", "..CC.", "..BB.", ".AA.."},
         {".....", ".....", "CC...", "BBD..", "AAD.."}, 3, 'D', 2, 5, 21, "C-2B-2A-1D+3"},
        {"First 1", {".E...", "DE.BC", "D..BC", ".FFBC", "AA..."},
         {"...B.", "D..BC", "D..BC", ".EFFC", ".E.AA"}, 2, 'E', 2, 5, 29, "A+3B-1F+1E+3"},
        {"First 1 scrambled 8", {"D...C", "DE.BC", ".E.BC", "FF.B.", "..AA."},
         {"...B.", "D..BC", "D..BC", ".EFFC", ".E.AA"}, 2, 'E', 2, 6, 28, "A+1B-1C+1F+2E+2"},
        {"First 1 scrambled 40", {".E.BC", "DE.BC", "D..BC", ".FF..", "AA..."},
         {"...B.", "D..BC", "D..BC", ".EFFC", ".E.AA"}, 2, 'E', 2, 5, 30, "A+3C+1F+1E+3"},
        {"First 2", {"..D.A", "..D.A", "C.EEA", "C.BB.", ".FF.."},
         {"C...A", "C...A", "EE..A", "..DBB", "FFD.."}, 3, 'D', 2, 6, 29, "C-2E-2B+1F-1D+3"},
        {"First 2 scrambled 8", {"....A", "..D.A", "EED.A", "CBB..", "CFF.."},
         {"C...A", "C...A", "EE..A", "..DBB", "FFD.."}, 3, 'D', 2, 6, 15, "B+2F+2D+2"},
        {"First 2 scrambled 40", {"C.D.A", "C.D.A", "EE..A", "...BB", "...FF"},
         {"C...A", "C...A", "EE..A", "..DBB", "FFD.."}, 3, 'D', 2, 3, 9, "F-3D+3"},
        {"First 3", {".ADD.", ".A.F.", "...FC", ".EEFC", "BBB.C"},
         {"DD.FC", "...FC", "...FC", ".A.EE", ".ABBB"}, 2, 'A', 2, 8, 31, "C-2B+2A+1D-2F-1E+2A+2"},
        {"First 3 scrambled 8", {"DD...", ".A.F.", ".A.FC", "EE.FC", ".BBBC"},
         {"DD.FC", "...FC", "...FC", ".A.EE", ".ABBB"}, 2, 'A', 2, 6, 23, "C-2B+1F-1E+3A+2"},
        {"First 3 scrambled 40", {".DDF.", ".A.F.", ".A.FC", "..EEC", "BBB.C"},
         {"DD.FC", "...FC", "...FC", ".A.EE", ".ABBB"}, 2, 'A', 2, 4, 17, "C-2B+2A+2"},
        {"Second 1", {"FF.GAA", "...G..", "EE....", "...HH.", "D.CCC.", "DBBB.."},
         {"FF..AA", "D.....", "D...EE", "HH....", "CCCG..", "BBBG.."}, 4, 'G', 2, 7, 47, "E+4D-3H-3C-2B-1G+4"},
        {"Second 1 scrambled 8", {"FFAA..", "D..G..", "DEEG..", "...HH.", "..CCC.", "BBB..."},
         {"FF..AA", "D.....", "D...EE", "HH....", "CCCG..", "BBBG.."}, 4, 'G', 2, 5, 28, "H-3A+2C-2G+3"},
        {"Second 1 scrambled 40", {"FF..AA", "...G..", ".EEG..", "HH....", "DCCC..", "DBBB.."},
         {"FF..AA", "D.....", "D...EE", "HH....", "CCCG..", "BBBG.."}, 4, 'G', 2, 15, 73, "G-1E+3G+2H+1D-3B-1C-1G+2"},
        {"Second 2", {".D....", ".DE...", "C.EGGG", "CHHHB.", "..FFB.", ".AAA.."},
         {"..E.B.", "..E.B.", "C..GGG", "C..HHH", ".DFF..", ".D.AAA"}, 2, 'D', 2, 33, 149, "A+2E-1G-2B-3G+2H+2D+4"},
        {"Second 2 scrambled 8", {"C.E...", "CDE...", ".D.GGG", "HHH...", "FF..B.", ".AAAB."},
         {"..E.B.", "..E.B.", "C..GGG", "C..HHH", ".DFF..", ".D.AAA"}, 2, 'D', 2, 86, 312, "H+3C+2F+2H-2B-1A+2D-1G-2B-3G+2H+2D+4"},
        {"Second 2 scrambled 40", {"C.....", "C.....", ".D.GGG", ".DEHHH", "FFE.B.", ".AAAB."},
         {"..E.B.", "..E.B.", "C..GGG", "C..HHH", ".DFF..", ".D.AAA"}, 2, 'D', 2, 68, 268, "E-3C+2F+2D-2H-2B-1A+2G-2B-3G+2H+2D+4"},
        {"Second 3", {".G..BB", ".G....", ".AAA..", "...HHH", "FFCC.D", ".EE..D"},
         {"....BB", ".....D", "..AAAD", "...HHH", ".GFFCC", ".G.EE."}, 2, 'G', 2, 15, 79, "E+2A+2G+2A-1C+1F+1H-1D-3C+1F+1G+2"},
        {"Second 3 scrambled 8", {".GBB..", ".G....", "...AAA", "HHH...", "FFCC.D", "EE...D"},
         {"....BB", ".....D", "..AAAD", "...HHH", ".GFFCC", ".G.EE."}, 2, 'G', 2, 16, 82, "E+3H+3B+2G+2A-1C+1H-1D-3C+1F+2G+2"},
        {"Second 3 scrambled 40", {".GBB..", ".G....", "AAA...", "HHH...", ".FFCCD", "EE...D"},
         {"....BB", ".....D", "..AAAD", "...HHH", ".GFFCC", ".G.EE."}, 2, 'G', 2, 17, 81, "E+3H+3B+2A+3G+2A-1H-1D-3C+1F+1G+2"},
        {"Third 1", {"GHB..C", "GHB..C", "G.BFFF", "..AA..", ".EE...", "...DDD"},
         {"GHB...", "GHB...", "G.BFFF", "AA....", "EE...C", "DDD..C"}, 6, 'C', 2, 78, 164, "A-2E-1B+3F-2C+3F+2B-3D-3C+1"},
        {"Third 1 scrambled 8", {".H...C", ".HB..C", "..BFFF", "G.B.AA", "GEE...", "GDDD.."},
         {"GHB...", "GHB...", "G.BFFF", "AA....", "EE...C", "DDD..C"}, 6, 'C', 2, 89, 192, "B-1G-3A-4E-1D+2B+3F-2C+3F+2B-3D-3C+1"},
        {"Third 1 scrambled 40", {"G.B..C", "G.B..C", "G.BFFF", "AA....", ".HEE..", ".H.DDD"},
         {"GHB...", "GHB...", "G.BFFF", "AA....", "EE...C", "DDD..C"}, 6, 'C', 2, 72, 161, "A+4H-4A-4E-2B+3F-2C+3F+2B-3D-3C+1"},
        {"Third 2", {"...BB.", "......", "DDDCGE", "..HCGE", "..HAA.", "..FFF."},
         {"BBHC.E", "..HC.E", "DDD...", "......", "AA..G.", "FFF.G."}, 5, 'G', 2, 38, 151, "B-3C-2E-2F-2G-2D+3H-3D-3A-3G+4"},
        {"Third 2 scrambled 8", {"BB.C..", "...C..", "DDD.GE", "..H.GE", "..H.AA", "..FFF."},
         {"BBHC.E", "..HC.E", "DDD...", "......", "AA..G.", "FFF.G."}, 5, 'G', 2, 38, 138, "E-2F-2G-2D+3H-3D-3A-4G+4"},
        {"Third 2 scrambled 40", {"BB..G.", "....G.", "DDDC..", "..HC..", "..HAAE", "..FFFE"},
         {"BBHC.E", "..HC.E", "DDD...", "......", "AA..G.", "FFF.G."}, 5, 'G', 2, 33, 125, "E-4C-2F-2D+3H-3D-3A-3G+4"},
        {"Third 3", {".....B.", ".CCAGB.", "...AGII", "KKKAGFF", "....EE.", ".....HH", "..JJJDD"},
         {"...AG..", ".CCAG..", "II.AG..", "KKKFF..", "EE.....", "HH...B.", "JJJDDB."}, 6, 'B', 2, 56, 204, "E-4H-5J-2D-2G+2A+2I-5A-3G-3F-2B+5"},
        {"Third 3 scrambled 8", {"....GB.", ".CCAGB.", "...AGII", "KKKAFF.", "EE.....", ".....HH", "JJJDD.."},
         {"...AG..", ".CCAG..", "II.AG..", "KKKFF..", "EE.....", "HH...B.", "JJJDDB."}, 6, 'B', 2, 82, 292, "H-5A+2F+1G+3I-5A-3G-3F-2B+5"},
        {"Third 3 scrambled 40", {".....B.", "CC...B.", ".....II", "KKKFF..", ".EEAG..", "...AGHH", "JJJAGDD"},
         {"...AG..", ".CCAG..", "II.AG..", "KKKFF..", "EE.....", "HH...B.", "JJJDDB."}, 6, 'B', 2, 17, 73, "I-5E-1F+2A-4G-4H-5F-2D-2B+5"},
        {"Fourth 1", {".BJJAAA", ".B...H.", "GG.IFH.", "...IF..", "CC.I.KK", "...EEE.", "...DDD."},
         {"JJAAAH.", "...I.H.", "...I.GG", "...IF..", "..CCFKK", ".B..EEE", ".B.DDD."}, 2, 'B', 2, 50, 192, "F+1E+1G+1I+1G+2B+2J-2A-2H-1G+2I-2C+2B+3"},
        {"Fourth 1 scrambled 8", {".BJJAAA", ".B...H.", "GG.I.H.", "...IF..", ".CCIFKK", "EEE....", "DDD...."},
         {"JJAAAH.", "...I.H.", "...I.GG", "...IF..", "..CCFKK", ".B..EEE", ".B.DDD."}, 2, 'B', 2, 54, 189, "E+4D+4I+2G+3B+2J-2A-2H-1G+2I-3C+1B+3"},
        {"Fourth 1 scrambled 40", {".BJJAAA", ".B.IFH.", "GG.IFH.", "...I...", "CC...KK", "EEE....", "....DDD"},
         {"JJAAAH.", "...I.H.", "...I.GG", "...IF..", "..CCFKK", ".B..EEE", ".B.DDD."}, 2, 'B', 2, 48, 154, "E+4F+2I+3G+3B+2J-2A-2H-1G+2I-3C+2B+3"},
        {"Fourth 2", {".......", "...JIDD", "BBBJI..", "FG.J..H", "FGKKK.H", "..E.AAA", "CCE...."},
         {".GEJ...", ".GEJ.DD", "BBBJ..H", "F.....H", "FKKK...", "AAA.I..", "CC..I.."}, 5, 'I', 2, 559, 1257, "H-1K+2E-2A-4I-1J+3B+3G-3E-3B-3J-4K-3I+5"},
        {"Fourth 2 scrambled 8", {"...J...", "...JIDD", "BBBJI..", "FG.....", "FGKKK..", "..EAAAH", "CCE...H"},
         {".GEJ...", ".GEJ.DD", "BBBJ..H", "F.....H", "FKKK...", "AAA.I..", "CC..I.."}, 5, 'I', 2, 499, 1279, "H-3K+2E-2A-3I-1J+4B+3G-3E-3B-3J-4K-3I+5"},
        {"Fourth 2 scrambled 40", {".......", "....DD.", "BBBJI.H", "FGEJI.H", "FGEJKKK", "....AAA", ".....CC"},
         {".GEJ...", ".GEJ.DD", "BBBJ..H", "F.....H", "FKKK...", "AAA.I..", "CC..I.."}, 5, 'I', 2, 269, 769, "C-5A-4D+1I-2J+2B+3G-3E-3B-3J-4K-3I+5"},
        {"Fourth 3", {"...IIH.", "GGAF.H.", "..AFBBB", "E.A....", "E.JJDD.", "CCC....", "....KK."},
         {"IIAF...", "GGAF...", "E.A.BBB", "E......", "JJ.DD..", "CCC..H.", "KK...H."}, 6, 'H', 2, 353, 960, "K-4I-3A-1E-1J-2F-1C+4A+4D-1B-3H+3B+3A-4C-4H+2"},
        {"Fourth 3 scrambled 8", {"...IIH.", "GGAF.H.", "..AFBBB", "E.A....", "EJJ..DD", "....CCC", ".....KK"},
         {"IIAF...", "GGAF...", "E.A.BBB", "E......", "JJ.DD..", "CCC..H.", "KK...H."}, 6, 'H', 2, 251, 665, "K-5C-4D-2I-3F-1E-1J-1C+4A+3C-1B-3H+3B+3A-4C-3H+2"},
        {"Fourth 3 scrambled 40", {"II...H.", "GG...H.", "E.A.BBB", "E.A....", "..AJJDD", "CCCF...", "KK.F..."},
         {"IIAF...", "GGAF...", "E.A.BBB", "E......", "JJ.DD..", "CCC..H.", "KK...H."}, 6, 'H', 2, 302, 872, "A-2J-3F-5C+4A+4D-2B-3H+3B+3A-4C-4H+2"},
        {"pool exhausted", {"...A...", "KN.AMM.", "KNIIIF.", "OODD.FC", "LLE.J.C", "..EBJGG", "..EBHH."},
         {"...A...", "KN.AMM.", "KNIIIF.", "OODD.FC", "LLE.J.C", "..EBJGG", "..EBHH."}, 4, 'A', 3, 10109, 10000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto game = BoardFromPicture(c.start, c.exitColumn, c.key, c.goal);
        const SlidersHint hint = game->SearchHint();
        EXPECT_EQ(hint.code, c.code);
        EXPECT_EQ(hint.steps, c.steps);
        std::string moves;
        // Turns an index back into the picture's letter, 0 into A and 1 into B. The text matches
        // the table only while block indices follow the alphabetical order of the letters.
        for (const Brio::SlidersMove& move : hint.moves)
            moves += std::string(1, static_cast<char>('A' + move.block)) + (move.direction == 1 ? "+" : "-") +
                     std::to_string(move.cells);
        EXPECT_EQ(moves, c.moves);
        // The search runs a second time, called directly, because the node peak is read from its
        // outcome. It starts from the game's board after SearchHint, so the check also relies on
        // the hint leaving the blocks where they were.
        const SlidersSearchContext context(*game);
        const auto outcome =
            Brio::RunAStarSearch(SlidersSearchState::FromGrid(game->GetBoard(), game->GetSide(), context),
                                 SlidersSearchState::FromGrid(game->GetGoalLayout(), game->GetSide(), context));
        EXPECT_EQ(outcome.peakNodes, c.peakNodes);
    }
}

class SlidersDemoBoards : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The null check comes first, so without a pak interface the flag is just false and
        // nothing is called through the pointer. The failure is reported in SetUp, for the test
        // that needs the archive.
        sMounted = Brio::GetPakInterface() && Brio::GetPakInterface()->MountArchive(BRIO_GAME_PAK, "");
    }
    // A fatal failure in SetUp keeps the test body from running, so a missing archive gives one
    // message with its path instead of a failure for each board.
    void SetUp() override { ASSERT_TRUE(sMounted) << BRIO_GAME_PAK; }

    // The stage's board as the game reads it.
    static std::shared_ptr<SlidersGame> Load(const std::string& set, int stage)
    {
        // Only the model is wanted here, so the builder's calls go nowhere. The overrides are
        // private in this class, which is enough because they are reached through the base class.
        class NoBackground : public Brio::SlidersBoardBuilder {
            void BuildBoardBackground(int, int) override {}
            void GameCreated(const std::shared_ptr<SlidersGame>&) override {}
            void BlockAdded(SlidersGame&, int) override {}
        } builder;
        const Brio::SlidersLevelRead read = Brio::LoadSlidersLevel(Brio::SlidersLevelFileName(set, stage), builder);
        // The function returns a value, so its checks can only be EXPECTs, and the caller has to
        // test the pointer itself. A left-out slider counts as a failure as well, since it would
        // shift the indices of the blocks after it.
        EXPECT_TRUE(read.complete) << set << " " << stage << ": " << read.error;
        EXPECT_TRUE(read.leftOut.empty()) << set << " " << stage;
        return read.game;
    }

    // Static because gtest makes a new fixture object for each test, while the mounting is done
    // once for the suite.
    static bool sMounted;
};

bool SlidersDemoBoards::sMounted = false;

const char* const kSets[] = {"Zero", "First", "Second", "Third", "Fourth"};

// Takes the 15 stages, five sets of three, and proves each hint by playing it instead of comparing
// it with a stored text. The search runs on one copy of the board and the replay on another, so
// the moves have to work from the stage's opening position.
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
            // Stops before the index is used: a negative value cast to size_t would become a huge
            // one.
            ASSERT_GE(key, 0);
            // The exit lies below the bottom row, so only an upright key can slide out through it.
            EXPECT_FALSE(game->GetBlocks()[static_cast<std::size_t>(key)].horizontal);

            const SlidersHint hint = game->SearchHint();
            ASSERT_TRUE(hint.found);
            EXPECT_EQ(game->GetHintMoves().size(), hint.moves.size());
            const BreadthFirstResult shortest = SolveBreadthFirst(*game);
            // A count of zero or less would let the next check pass for any hint at all.
            ASSERT_GT(shortest.moves, 0);
            // A breadth-first search meets boards in order of their number of moves, so its answer
            // is the least possible and a shorter hint would have to contain a false move. A
            // longer hint is allowed, because the estimate adds 20 for a block away from its goal
            // and is no count of moves.
            EXPECT_GE(static_cast<int>(hint.moves.size()), shortest.moves);
            // The strict comparison keeps the first of several equally hard boards.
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
                // Read before the slide, so row and column are where the earlier moves left the
                // block.
                const Brio::sSlider& block = play->GetBlocks()[static_cast<std::size_t>(move.block)];
                // The hint lists the whole solution but only its first few arrows, so i can run
                // past the end of the arrows.
                if (i < hint.arrows.size()) {
                    EXPECT_EQ(hint.arrows[i].row, block.row) << "arrow " << i;
                    EXPECT_EQ(hint.arrows[i].column, block.column) << "arrow " << i;
                    // The insert reports false when the block already had an arrow on this board.
                    // In "Second 3" the moves begin E+2A+2G+2A-1: A's first arrow starts at column
                    // 2 and its second at column 4, where the move before left it. Once true, the
                    // flag stays true for the boards that follow.
                    aBlockMovesTwiceInItsArrows |= !arrowBlocks.insert(move.block).second;
                }
                // Slide wants 1 or -1, so a move's direction other than 1 is turned into -1.
                const Brio::SlidersSlide slide = play->Slide(move.block, move.direction == 1 ? 1 : -1, 4.0f);
                // A recorded move is a full slide, so the free cells found in the replay must
                // equal its length. A difference means that the replayed board has drifted from
                // the one the search saw.
                EXPECT_EQ(slide.freeCells, move.cells) << "move " << i;
                // The last brings the key above the exit, and so through it.
                EXPECT_EQ(slide.exitReached, i + 1 == hint.moves.size()) << "move " << i;
                // Cleared after each slide, so that the next one starts on a board that is not
                // busy.
                play->SetBusy(false);
            }
            EXPECT_EQ(hint.arrows.size(), static_cast<std::size_t>(Brio::SlidersHintArrowCount(
                                              static_cast<int>(hint.moves.size()))));
            // The key keeps its cell in the bottom row, above the exit, even though IsKeyOut is
            // already true: being out is a state of the game and does not take the block off the
            // grid.
            EXPECT_EQ(play->GetCell(play->GetSide(), play->GetExitColumn()), key);
            EXPECT_TRUE(play->IsKeyOut());
        }
    // The measure is the breadth-first count, so this name does not depend on which solution the
    // hint happens to find.
    EXPECT_EQ(hardestBoard, "Fourth 3");
    // Without such a board each arrow would be compared only with a block's opening place, and
    // arrows all taken from the starting board would pass unnoticed.
    EXPECT_TRUE(aBlockMovesTwiceInItsArrows);
}

} // namespace
