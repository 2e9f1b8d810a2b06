// The memory board's rules without its screen: the draws of colours and holes, a stage's
// course to the won board, wrong checks, where a gem belongs and where a drop lands, the gem a
// hint points at, the cursor's well and the progress the profile keeps.

#include "game/locations/c/MemoBoardGame.h"

#include "game/minigames/common/MinigameRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

using Brio::BrioVector2;
using Brio::MemoBoardGame;
using Brio::MemoBoardProgress;
using Brio::MemoStageEnd;
using Brio::Point;
using Brio::Rect;

namespace {

// The holes' table holds offsets from the board's centre, so this centre fixes the pixels used
// below: hole 0 lies 77 left of it and 104 above, at (432, 181).
const BrioVector2 kCentre(509.0f, 285.0f);

// The point of hole j on a board at kCentre.
BrioVector2 HolePoint(int j)
{
    // There is no range check here: j must lie from 0 to kHoleCount - 1.
    const Point& hole = MemoBoardGame::kHoles[static_cast<std::size_t>(j)];
    return BrioVector2(kCentre.x + static_cast<float>(hole.mX), kCentre.y + static_cast<float>(hole.mY));
}

// A gem's 20 x 20 rectangle centred on a point.
Rect GemAt(const BrioVector2& at)
{
    // The centre is cut to whole pixels before the 10 is taken off. On hole 0 this gives the
    // rectangle (422, 171, 20, 20), the same one the centred case of the target test uses.
    return Rect(static_cast<int>(at.x) - 10, static_cast<int>(at.y) - 10, 20, 20);
}

class MemoBoardGameTest : public ::testing::Test {
protected:
    // Seeding before each test makes its draws independent of the tests that ran earlier. The
    // destructor passes an empty source, so that a fixed draw set inside one test does not reach
    // the next.
    MemoBoardGameTest() { Brio::SeedMinigameRand(Brio::kMinigameRandSeed); }
    ~MemoBoardGameTest() override { Brio::SetMinigameRandSource({}); }

    // A board of count gems on the table's holes, in table order (no draw).
    static MemoBoardGame Board(int count)
    {
        // The gems are cleared first so that the count comes from the loop alone. StartStage is
        // not called, which leaves the holes undrawn: gem i belongs on hole i. AddGem refuses a
        // gem beyond kMaxGems, so a larger count would give a smaller board than asked for.
        MemoBoardGame game(false);
        game.ClearGems();
        for (int i = 0; i < count; ++i)
            game.AddGem();
        return game;
    }
};

TEST_F(MemoBoardGameTest, ColoursAndHolesAreDrawnWithTheCLibrarysShuffle)
{
    // Every draw 0: entry k swaps with entry 0, so the first entry goes to the end.
    Brio::SetMinigameRandSource([] { return 0; });
    MemoBoardGame game(false);
    // From 1 2 3 4 5 6 7 the swaps with entry 0 give 2 1 3 4 5 6 7, then 3 1 2 4 5 6 7, and end as
    // 7 1 2 3 4 5 6. The last entry comes to the front and the others move back one place. The
    // holes below follow the same pattern.
    const int expected[] = {7, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < MemoBoardGame::kColourCount; ++i)
        EXPECT_EQ(game.GetGemType(i), expected[i]) << i;
    // The holes start as the table and are drawn when a stage starts.
    EXPECT_EQ(game.GetTargetHole(0), 0);
    game.StartStage();
    const std::vector<Point>& holes = game.GetHoleOffsets();
    ASSERT_EQ(holes.size(), MemoBoardGame::kHoles.size());
    EXPECT_EQ(game.GetTargetHole(0), MemoBoardGame::kHoleCount - 1);
    for (int i = 1; i < MemoBoardGame::kHoleCount; ++i)
        EXPECT_EQ(game.GetTargetHole(i), i - 1) << i;
}

TEST_F(MemoBoardGameTest, EveryStartDrawsTheHolesAgainButAResetKeepsThem)
{
    const auto holes = [](const MemoBoardGame& game) {
        std::vector<int> order;
        for (int i = 0; i < MemoBoardGame::kHoleCount; ++i)
            order.push_back(game.GetTargetHole(i));
        return order;
    };
    MemoBoardGame game(false);
    game.StartStage();
    const std::vector<int> first = holes(game);
    // A permutation of the table.
    std::vector<int> sorted = first;
    // Sorted, the order must read 0, 1, 2 and so on. A repeated hole would mean two gems sharing
    // one target, and would also leave a gap in the numbers.
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < MemoBoardGame::kHoleCount; ++i)
        EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);

    // The landing turns play on, so the check after the reset sees play really being stopped and
    // not merely never started.
    game.Land();
    game.Reset();
    EXPECT_FALSE(game.IsPlayActive());
    game.StartStage();
    EXPECT_EQ(holes(game), first);

    // The reset holds for one start only.
    Brio::SetMinigameRandSource([] { return 0; });
    game.StartStage();
    // With draws of 0 the last entry moves to the front. Finding the former last hole there shows
    // two things: the holes were drawn again, and the draw worked on the order of the stage
    // before, not on a fresh copy of the table.
    EXPECT_EQ(holes(game).front(), first.back());
}

TEST_F(MemoBoardGameTest, GemsAppearWithStarsButOnTheFirstStagesFreshStartAndOnAnEndedBoard)
{
    struct Case {
        const char* name;
        int gems;
        bool reset;
        bool ended;
        bool appear;
    };
    // StartStage returns whether the gems come with the show. The cases amount to this rule: not
    // on an ended board, otherwise when there are more than two gems or a reset came just before.
    // With both an end and a reset, the end decides.
    const Case cases[] = {
        {"first stage, fresh", 2, false, false, false},
        {"first stage, reset", 2, true, false, true},
        {"second stage", 3, false, false, true},
        {"last stage", 4, false, false, true},
        {"ended board", 4, false, true, false},
        {"ended board, reset", 2, true, true, false},
    };
    for (const Case& c : cases) {
        MemoBoardGame game = Board(c.gems);
        if (c.ended)
            game.End();
        if (c.reset)
            game.Reset();
        EXPECT_EQ(game.StartStage(), c.appear) << c.name;
    }
}

TEST_F(MemoBoardGameTest, ThreeStagesOfTwoThreeAndFourGemsWinTheBoard)
{
    MemoBoardGame game = Board(2);
    EXPECT_TRUE(game.CanLaunch());
    game.Launch();
    EXPECT_TRUE(game.IsCrystalFound());
    EXPECT_TRUE(game.IsInMinigame());
    EXPECT_FALSE(game.CanLaunch());
    // The delay goes with the stage: 1 s for the two-gem stage, 5 s once a stage is won and the
    // board holds three.
    EXPECT_EQ(game.GetAcceptDelay(), 1.0f);
    EXPECT_EQ(game.GetCrackStages(), (std::array<bool, 3>{false, false, false}));

    // Before the board lands nothing is won.
    EXPECT_EQ(game.WinStage(), MemoStageEnd::NotPlaying);
    EXPECT_EQ(game.GetGemCount(), 2);
    EXPECT_FALSE(game.IsLastStageWon());

    game.Land();
    // Winning a stage does several things at once: it stops play, adds the next gem and marks one
    // more crack. Play stays off until the next landing, which is what keeps a repeated call from
    // adding another gem.
    EXPECT_EQ(game.WinStage(), MemoStageEnd::NextStage);
    EXPECT_FALSE(game.IsPlayActive());
    EXPECT_TRUE(game.IsLastStageWon());
    EXPECT_EQ(game.GetGemCount(), 3);
    EXPECT_EQ(game.GetAcceptDelay(), 5.0f);
    EXPECT_EQ(game.GetCrackStages(), (std::array<bool, 3>{true, false, false}));
    // A second win of the same landing counts nothing.
    EXPECT_EQ(game.WinStage(), MemoStageEnd::NotPlaying);
    EXPECT_EQ(game.GetGemCount(), 3);

    game.Land();
    EXPECT_EQ(game.WinStage(), MemoStageEnd::NextStage);
    EXPECT_EQ(game.GetCrackStages(), (std::array<bool, 3>{true, true, false}));
    game.Land();
    // The third win adds no gem, since the board already holds its four. It returns BoardWon
    // instead of NextStage, and AddGem then fails too.
    EXPECT_EQ(game.WinStage(), MemoStageEnd::BoardWon);
    EXPECT_EQ(game.GetGemCount(), MemoBoardGame::kMaxGems);
    EXPECT_FALSE(game.AddGem());

    // Decided, the game is written as ended before its end has run.
    game.Decide();
    // Between Decide and End the two answers differ on purpose: the progress already says ended
    // while IsMinigameEnded is still false. A profile written in that gap therefore resumes as a
    // finished board and not as a running one.
    EXPECT_TRUE(game.GetProgress().ended);
    EXPECT_FALSE(game.GetProgress().inMinigame);
    EXPECT_FALSE(game.IsMinigameEnded());
    game.CloseRun();
    game.End();
    EXPECT_EQ(game.GetCrackStages(), (std::array<bool, 3>{true, true, true}));
    EXPECT_FALSE(game.CanLaunch());
}

TEST_F(MemoBoardGameTest, ASkipStopsPlayAndDecidesTheGame)
{
    MemoBoardGame game = Board(3);
    game.Launch();
    game.Land();
    // A skip decides the game without winning a stage. The progress reads as ended straight away,
    // although End was not called, and the gem count stays at the stage where the player gave up.
    game.Skip();
    EXPECT_FALSE(game.IsPlayActive());
    EXPECT_FALSE(game.IsInMinigame());
    EXPECT_TRUE(game.IsDecided());
    EXPECT_FALSE(game.IsLastStageWon());
    const MemoBoardProgress progress = game.GetProgress();
    EXPECT_TRUE(progress.ended);
    EXPECT_FALSE(progress.inMinigame);
    EXPECT_EQ(progress.gemCount, 3);
}

TEST_F(MemoBoardGameTest, TheFirstWrongCheckIsFreeAndEveryOneAfterItCosts)
{
    MemoBoardGame game = Board(2);
    EXPECT_EQ(game.GetFreeWrongChecks(), 1);
    // The count falls 1, 0, -1, -2 and does not stop at zero. A check costs once the count has
    // gone below zero, so the first call returns false and the later two return true.
    EXPECT_FALSE(game.ChargeWrongCheck());
    EXPECT_TRUE(game.ChargeWrongCheck());
    EXPECT_TRUE(game.ChargeWrongCheck());
    EXPECT_EQ(game.GetFreeWrongChecks(), -2);
}

TEST_F(MemoBoardGameTest, TutorialsShowOnceAndNotForAPlayerWhoFinishedTheBoard)
{
    MemoBoardGame fresh(false);
    // Asking for a tutorial also marks it as shown, so a caller must show it when the answer is
    // true: there is no second chance. A game made with true refuses from the first call.
    EXPECT_TRUE(fresh.TakePickupTutorial());
    EXPECT_FALSE(fresh.TakePickupTutorial());
    EXPECT_TRUE(fresh.TakeVerifyTutorial());
    EXPECT_FALSE(fresh.TakeVerifyTutorial());
    EXPECT_TRUE(fresh.IsPickupTutorialShown());

    MemoBoardGame finished(true);
    EXPECT_FALSE(finished.TakePickupTutorial());
    EXPECT_FALSE(finished.TakeVerifyTutorial());
}

TEST_F(MemoBoardGameTest, AGemIsOnItsHoleWhenTheHolesWholePixelLiesInItsRectangle)
{
    const MemoBoardGame game = Board(2);
    // Gem 0 belongs on hole 0: (432, 181) on a board at kCentre.
    ASSERT_EQ(game.GetTargetPoint(0, kCentre).x, 432.0f);
    ASSERT_EQ(game.GetTargetPoint(0, kCentre).y, 181.0f);
    struct Case {
        const char* name;
        int gem;
        BrioVector2 centre;
        Rect rect;
        bool on;
    };
    // The four edges count as inside: the rectangle from 412 to 432 still holds x 432. In the
    // fraction case the hole is at 432.9 and is cut to 432, left of a rectangle starting at 433;
    // rounding would have let it in. The two bad gem numbers get a huge rectangle, so only the
    // number can make them fail.
    const Case cases[] = {
        {"centred", 0, kCentre, Rect(422, 171, 20, 20), true},
        {"on the left edge", 0, kCentre, Rect(432, 171, 20, 20), true},
        {"on the right edge", 0, kCentre, Rect(412, 171, 20, 20), true},
        {"on the bottom edge", 0, kCentre, Rect(422, 161, 20, 20), true},
        {"a pixel right of it", 0, kCentre, Rect(433, 171, 20, 20), false},
        {"a pixel below it", 0, kCentre, Rect(422, 182, 20, 20), false},
        {"another gem's hole", 1, kCentre, Rect(422, 171, 20, 20), false},
        {"the board moved: the hole's fraction dropped", 0, BrioVector2(509.9f, 285.9f), Rect(433, 171, 20, 20),
         false},
        {"the board moved with it", 0, BrioVector2(519.0f, 285.0f), Rect(432, 171, 20, 20), true},
        {"a gem the board lacks", 2, kCentre, Rect(0, 0, 2000, 2000), false},
        {"a negative gem", -1, kCentre, Rect(0, 0, 2000, 2000), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game.IsGemOnTarget(c.gem, c.centre, c.rect), c.on) << c.name;
}

TEST_F(MemoBoardGameTest, ADropLandsInTheFirstHoleOfTheTableUnderItThatNoOtherGemCovers)
{
    // Holes 0 (432, 181) and 2 (454, 239) both lie under a tall drop; hole 4 (437, 295) apart.
    const Rect both(420, 170, 40, 80);
    const Rect none(0, 0, 10, 10);
    struct Case {
        const char* name;
        Rect area;
        std::vector<Rect> gems;
        int dragged;
        int hole;
    };
    // The dragged number names the gem whose own rectangle is ignored, with -1 for none, and a
    // result of -1 means no hole. In the third case gem 0 blocks hole 0 and the drop goes to hole
    // 2; in the fourth the same gem is the dragged one, so hole 0 counts as free.
    const Case cases[] = {
        {"over no hole", none, {GemAt(HolePoint(4)), GemAt(HolePoint(5))}, -1, -1},
        {"two free holes: the first in the table", both, {GemAt(HolePoint(4)), GemAt(HolePoint(5))}, -1, 0},
        {"the first taken by another gem", both, {GemAt(HolePoint(0)), GemAt(HolePoint(5))}, 1, 2},
        {"the first covered by the dragged gem itself", both, {GemAt(HolePoint(0)), GemAt(HolePoint(5))}, 0, 0},
        {"both taken", both, {GemAt(HolePoint(0)), GemAt(HolePoint(2)), GemAt(HolePoint(9))}, 2, -1},
    };
    for (const Case& c : cases) {
        const MemoBoardGame game = Board(static_cast<int>(c.gems.size()));
        EXPECT_EQ(game.FindFreeHole(c.area, kCentre, c.gems, c.dragged), c.hole) << c.name;
    }
    // Only the board's gems cover holes.
    const MemoBoardGame two = Board(2);
    // The third rectangle does cover hole 0, but it has index 2 on a board of two gems and is left
    // out.
    EXPECT_TRUE(two.IsHoleFree(HolePoint(0), {GemAt(HolePoint(5)), GemAt(HolePoint(6)), GemAt(HolePoint(0))}, -1));
}

TEST_F(MemoBoardGameTest, AHintPointsAtTheFirstGemMoreThanTenPixelsFromItsHole)
{
    const MemoBoardGame game = Board(3);
    const auto at = [](int j, float dx) { return BrioVector2(HolePoint(j).x + dx, HolePoint(j).y); };
    struct Case {
        const char* name;
        std::vector<BrioVector2> gems;
        int gem;
    };
    // The limit itself is not a miss: 10 pixels to either side give no hint, 10.5 do. Gems are
    // tried in index order, so with gems 1 and 2 both astray the hint goes to gem 1.
    const Case cases[] = {
        {"all on their holes", {at(0, 0.0f), at(1, 0.0f), at(2, 0.0f)}, -1},
        {"ten pixels off is close enough", {at(0, 0.0f), at(1, 10.0f), at(2, -10.0f)}, -1},
        {"just over ten pixels", {at(0, 0.0f), at(1, 10.5f), at(2, 0.0f)}, 1},
        {"the first of two", {at(0, 0.0f), at(1, 50.0f), at(2, 50.0f)}, 1},
        {"on another gem's hole", {at(1, 0.0f), at(1, 0.0f), at(2, 0.0f)}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game.FindGemToHint(c.gems, kCentre), c.gem) << c.name;
}

TEST(MemoBoardRules, TheDraggingCursorIsKeptOverTheWell)
{
    struct Case {
        BrioVector2 cursor;
        BrioVector2 kept;
    };
    // The well spans x 356 to 668 and y 94 to 566, edges included. A cursor beyond an edge is put
    // one pixel inside it, not on it, so 355.5 becomes 357. The axes are handled separately: (0,
    // 1000) ends at (357, 565).
    const Case cases[] = {
        {{500.0f, 300.0f}, {500.0f, 300.0f}},
        {{356.0f, 94.0f}, {356.0f, 94.0f}},
        {{668.0f, 566.0f}, {668.0f, 566.0f}},
        {{355.5f, 300.0f}, {357.0f, 300.0f}},
        {{668.5f, 300.0f}, {667.0f, 300.0f}},
        {{500.0f, 566.5f}, {500.0f, 565.0f}},
        {{500.0f, 93.5f}, {500.0f, 95.0f}},
        {{0.0f, 1000.0f}, {357.0f, 565.0f}},
    };
    for (const Case& c : cases) {
        const BrioVector2 kept = MemoBoardGame::KeepInWell(c.cursor);
        EXPECT_EQ(kept.x, c.kept.x) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(kept.y, c.kept.y) << c.cursor.x << "," << c.cursor.y;
    }
}

TEST(MemoBoardRules, GemCountsAndTheScatterPush)
{
    const int counts[][2] = {{INT_MIN, 2}, {0, 2}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {INT_MAX, 4}};
    for (const auto& c : counts)
        EXPECT_EQ(MemoBoardGame::ClampGemCount(c[0]), c[1]) << c[0];
    // The push is the distance from the centre divided by the width, times 30: (600 - 500) / 100
    // gives 30 and (450 - 500) / 100 gives -15. Taking a zero width as 1 avoids the division by
    // zero, so 2 / 1 gives 60.
    EXPECT_EQ(MemoBoardGame::ScatterPush(500.0f, 500.0f, 100.0f), 0.0f);
    EXPECT_EQ(MemoBoardGame::ScatterPush(600.0f, 500.0f, 100.0f), 30.0f);
    EXPECT_EQ(MemoBoardGame::ScatterPush(450.0f, 500.0f, 100.0f), -15.0f);
    // A board without width pushes as one a pixel wide.
    EXPECT_EQ(MemoBoardGame::ScatterPush(502.0f, 500.0f, 0.0f), 60.0f);
}

TEST(MemoBoardProgressRules, TheProfilesValuesComeBackAsTheGameResumes)
{
    struct Case {
        const char* name;
        MemoBoardProgress saved;
        bool inMinigame;
        int gems;
        bool ended;
    };
    // A board resumes as running when it has not ended and either its flag says so or it holds
    // more than two gems, since a third gem is reached by winning a stage. Counts are brought into
    // 2 to 4, so 9 becomes 4 and -3 becomes 2.
    const Case cases[] = {
        {"before the launch", {false, 2, false, false, false, false}, false, 2, false},
        {"launched on the first stage", {true, 2, false, true, false, false}, true, 2, false},
        {"past the first stage, not marked running", {false, 3, false, true, false, false}, true, 3, false},
        {"ended", {false, 4, true, true, true, true}, false, 4, true},
        {"a gem count out of range", {true, 9, false, true, false, false}, true, 4, false},
        {"a gem count below the first stage", {false, -3, false, false, false, false}, false, 2, false},
    };
    for (const Case& c : cases) {
        MemoBoardGame game(false);
        game.Restore(c.saved);
        EXPECT_EQ(game.IsInMinigame(), c.inMinigame) << c.name;
        EXPECT_EQ(game.GetGemCount(), c.gems) << c.name;
        EXPECT_EQ(game.IsMinigameEnded(), c.ended) << c.name;
        EXPECT_EQ(game.IsCrystalFound(), c.saved.crystalFound) << c.name;
        EXPECT_EQ(game.IsVerifyTutorialShown(), c.saved.verifyTutorialShown) << c.name;
        EXPECT_EQ(game.IsPickupTutorialShown(), c.saved.pickupTutorialShown) << c.name;
        // Written back, it gives what it was restored to.
        const MemoBoardProgress again = game.GetProgress();
        EXPECT_EQ(again.inMinigame, c.inMinigame) << c.name;
        EXPECT_EQ(again.gemCount, c.gems) << c.name;
        EXPECT_EQ(again.ended, c.ended) << c.name;
    }
}

} // namespace
