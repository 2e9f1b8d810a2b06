// The sliders model: the slide rule (where a block stops, the cells its clip travels, the busy
// time, the key's exit), a slide clicked while another runs, the tuning values and the board
// background's layout.
#include "SlidersBoards.h"

#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/sliders/SlidersLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace BrioTest;
using Brio::SlidersGame;
using Brio::SlidersSlide;

namespace {

// At 2 cells per second the busy time in seconds is half the cells moved, so a 3-cell slide keeps
// the board busy for 1.5 s.
constexpr float kSpeed = 2.0f; // cells per second

// Shared starting board, side 6. The key A stands in column 4 with C directly below it, so it
// cannot go down until C moves. B has one free cell to its right, C two below it and D three to
// its right. D and C both reach for the bottom cell of column 4, which makes the order of their
// slides visible in the result.
const std::vector<std::string> kBoard = {
    "...A..", //
    "...A..", //
    "BB.C..", //
    "...C..", //
    "......", //
    "DDD...", //
};

// Each case slides one block once on a fresh board and compares the whole picture afterwards, so a
// block that moved by mistake or left a stray cell behind fails as well as a wrong distance.
TEST(SlidersSlide, BlocksGoUntilSomethingStopsThemAndOnlyTheKeyLeavesThroughTheExit)
{
    struct Case {
        const char* name;
        std::vector<std::string> board;
        // 1-based column of the exit, which lies in row side + 1, just below the board.
        int exit;
        // Index in letter order: 0 is A, which is the key in each case. kBoard has blocks 0 to 3,
        // so index 4 names no block.
        int block;
        // +1 goes right or down, -1 left or up, depending on how the block lies.
        int direction;
        std::vector<std::string> after;
        int freeCells;
        // Same as freeCells unless the key leaves. Then its own length is added, because its clip
        // travels on until it is off the board: 3 free cells plus length 2 gives 5.
        int cellsMoved;
        bool exitReached;
    };
    const Case cases[] = {
        {"stopped by another block", kBoard, 4, 1, +1,
         {"...A..", "...A..", ".BBC..", "...C..", "......", "DDD..."}, 1, 1, false},
        {"a block that cannot move", kBoard, 4, 1, -1, kBoard, 0, 0, false},
        {"down to the wall", kBoard, 4, 2, +1, {"...A..", "...A..", "BB....", "......", "...C..", "DDDC.."}, 2, 2,
         false},
        {"along the bottom row to the wall", kBoard, 4, 3, +1,
         {"...A..", "...A..", "BB.C..", "...C..", "......", "...DDD"}, 3, 3, false},
        {"a key stopped by a block", kBoard, 4, 0, +1, kBoard, 0, 0, false},
        {"a key going up", {".....", ".....", "..A..", "..A..", "....."}, 3, 0, -1,
         {"..A..", "..A..", ".....", ".....", "....."}, 2, 2, false},
        {"the key right above the exit", {".....", ".....", ".....", "..A..", "..A.."}, 3, 0, +1,
         {".....", ".....", ".....", "..A..", "..A.."}, 0, 2, true},
        {"the key sliding into the exit", {"..A..", "..A..", ".....", ".....", "....."}, 3, 0, +1,
         {".....", ".....", ".....", "..A..", "..A.."}, 3, 5, true},
        {"a key beside the exit's column", {".A...", ".A...", ".....", ".....", "....."}, 3, 0, +1,
         {".....", ".....", ".....", ".A...", ".A..."}, 3, 3, false},
        {"a horizontal key in the bottom row", {".....", ".....", ".....", ".....", "AA..."}, 3, 0, +1,
         {".....", ".....", ".....", ".....", "...AA"}, 3, 3, false},
        {"a block that does not exist", kBoard, 4, 4, +1, kBoard, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto game = BoardFromPicture(c.board, c.exit, 'A');
        const SlidersSlide slide = game->Slide(c.block, c.direction, kSpeed);
        EXPECT_FALSE(slide.deferred);
        EXPECT_EQ(PictureOf(*game), c.after);
        EXPECT_EQ(slide.freeCells, c.freeCells);
        EXPECT_EQ(slide.cellsMoved, c.cellsMoved);
        // The time follows the cells travelled, not the free cells: the key leaving over 5 cells
        // takes 2.5 s, and a blocked block takes 0 s.
        EXPECT_FLOAT_EQ(slide.busyTime, static_cast<float>(c.cellsMoved) / kSpeed);
        EXPECT_EQ(slide.exitReached, c.exitReached);
        EXPECT_EQ(game->IsKeyOut(), c.exitReached);
        // The exit cell is never written, and the block table follows the board.
        EXPECT_EQ(game->GetCell(game->GetSide() + 1, c.exit), SlidersGame::kExit);
        // Each block's row and column must name a cell that holds that block's index. This catches
        // a slide that updates the cells but not the table, or the other way round.
        for (std::size_t i = 0; i < game->GetBlocks().size(); ++i) {
            const Brio::sSlider& b = game->GetBlocks()[i];
            EXPECT_EQ(game->GetCell(b.row, b.column), static_cast<unsigned char>(i));
        }
        // Busy also after a block that did not move; a block that does not exist leaves it idle.
        EXPECT_EQ(game->IsBusy(), c.block < static_cast<int>(game->GetBlocks().size()));
    }
}

// Two different refusals are told apart here: a slide during another one is deferred and may be
// retried, while a slide after the win moves nothing and is not deferred.
TEST(SlidersSlide, NothingSlidesWhileBusyOrOnceTheKeyHasLeft)
{
    const auto game = BoardFromPicture({".....", ".....", "..A..", "..A..", "BB..."}, 3, 'A');
    ASSERT_TRUE(game->Slide(1, +1, kSpeed).busyTime > 0.0f);
    const SlidersSlide deferred = game->Slide(0, -1, kSpeed);
    EXPECT_TRUE(deferred.deferred);
    EXPECT_EQ(PictureOf(*game), (std::vector<std::string>{".....", ".....", "..A..", "..A..", "...BB"}));

    // The model does not time the slide itself; the caller clears the busy flag when the clip has
    // ended.
    game->SetBusy(false);
    const SlidersSlide won = game->Slide(0, +1, kSpeed);
    EXPECT_TRUE(won.exitReached);
    // One free cell below the key plus its length of 2.
    EXPECT_EQ(won.cellsMoved, 3);
    game->SetBusy(false);
    const SlidersSlide after = game->Slide(1, -1, kSpeed);
    EXPECT_FALSE(after.deferred);
    EXPECT_EQ(after.cellsMoved, 0);
    // B is also walled in by the key's cells, so zero cells moved would not prove the refusal. The
    // idle flag does: a block that is merely stuck still leaves the game busy, as the case table
    // above expects.
    EXPECT_FALSE(game->IsBusy());
    EXPECT_EQ(PictureOf(*game), (std::vector<std::string>{".....", ".....", ".....", "..A..", "..ABB"}));
}

// A slide clicked while another runs is tried every 0.2 s, as the screen does, and runs as soon
// as the first has ended.
TEST(SlidersSlide, ASecondClickWhileSlidingRunsAfterTheFirst)
{
    const auto game = BoardFromPicture(kBoard, 4, 'A');
    // Simulated clock: actions keyed by their due time, so the test runs without waiting. A
    // multimap allows several actions at the same time.
    std::multimap<double, std::function<void()>> queue;
    double now = 0.0;
    std::vector<std::pair<double, SlidersSlide>> slides;
    // A std::function rather than auto, since the retry has to call click again by name. It is
    // captured by reference, which holds because the queue is drained before click goes out of
    // scope.
    std::function<void(int, int)> click = [&](int block, int direction) {
        const SlidersSlide slide = game->Slide(block, direction, kSpeed);
        if (slide.deferred) {
            queue.emplace(now + Brio::kSlidersBusyRetry, [&click, block, direction] { click(block, direction); });
            return;
        }
        // Only slides that really ran are recorded, with their start time; deferred attempts just
        // requeue themselves.
        slides.emplace_back(now, slide);
        queue.emplace(now + slide.busyTime, [&game] { game->SetBusy(false); });
    };
    queue.emplace(0.0, [&] { click(3, +1); });  // 3 cells: busy for 1.5 s
    queue.emplace(0.1, [&] { click(2, +1); });
    while (!queue.empty()) {
        const auto next = queue.begin();
        now = next->first;
        // Copied and erased before it runs: erasing destroys the stored function, and the action
        // may add new entries to the queue.
        const auto action = next->second;
        queue.erase(next);
        action();
    }
    ASSERT_EQ(slides.size(), 2u);
    // Proves the order. D now covers the bottom of column 4, so C has one free cell; had C gone
    // first it would have moved two and blocked D.
    EXPECT_EQ(slides[1].second.freeCells, 1);
    EXPECT_GE(slides[1].first, 1.5 - 1e-6);
    // Retries fall at about 0.1 + 7 x 0.2 = 1.5 s, right when the first slide ends. Rounding may
    // put that try just before the release, so one more retry interval is allowed.
    EXPECT_LE(slides[1].first, 1.5 + Brio::kSlidersBusyRetry + 1e-6);
    EXPECT_EQ(PictureOf(*game), (std::vector<std::string>{"...A..", "...A..", "BB....", "...C..", "...C..", "...DDD"}));
}


TEST(SlidersTuning, EveryValueMustBeThereAndUsable)
{
    // BoardSize is deliberately not 384, the value a fresh SlidersTuning holds, so a partial write
    // shows up. The fading time of 0 sits on its lower limit and must be accepted.
    const std::map<std::string, std::string> good = {{"BoardCellSize", "64"},
                                                     {"BoardSize", "384.5"},
                                                     {"SlidingSpeed", "6"},
                                                     {"StageCountersFadingTime", "0"},
                                                     {"NoOfDifferentTiles", "3"}};
    struct Case {
        const char* name;
        std::string value; // replaces name's value; empty removes it
        std::string error;
    };
    // 1e-45 and 3e38 both fit in a float, so they reach the range check and are echoed as the
    // float prints them. Text such as inf, or 2.5 for the whole-number tile count, fails earlier
    // as not a number.
    const Case cases[] = {
        {"BoardCellSize", "", "the scene variable BoardCellSize is missing"},
        {"BoardCellSize", "0", "the scene variable BoardCellSize is 0; it must be 1 to 4096 pixels"},
        {"BoardCellSize", "1e-45", "the scene variable BoardCellSize is 1.4013e-45; it must be 1 to 4096 pixels"},
        {"BoardSize", "-384", "the scene variable BoardSize is -384; it must be 1 to 4096 pixels"},
        {"BoardSize", "3e38", "the scene variable BoardSize is 3e+38; it must be 1 to 4096 pixels"},
        {"BoardSize", "big", "the scene variable BoardSize is not a number: 'big'"},
        {"BoardSize", "inf", "the scene variable BoardSize is not a number: 'inf'"},
        {"SlidingSpeed", "0", "the scene variable SlidingSpeed is 0; it must be 0.05 to 1000 cells per second"},
        {"SlidingSpeed", "1e-45",
         "the scene variable SlidingSpeed is 1.4013e-45; it must be 0.05 to 1000 cells per second"},
        {"StageCountersFadingTime", "-0.5",
         "the scene variable StageCountersFadingTime is -0.5; it must be 0 to 60 seconds"},
        {"StageCountersFadingTime", "3e38",
         "the scene variable StageCountersFadingTime is 3e+38; it must be 0 to 60 seconds"},
        {"NoOfDifferentTiles", "0", "the scene variable NoOfDifferentTiles must be at least 1"},
        {"NoOfDifferentTiles", "2.5", "the scene variable NoOfDifferentTiles is not a number: '2.5'"},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> values = good;
        values[c.name] = c.value;
        Brio::SlidersTuning tuning;
        std::string error;
        EXPECT_FALSE(Brio::ReadSlidersTuning([&](const std::string& n) { return values[n]; }, tuning, error));
        EXPECT_EQ(error, c.error);
        // Also holds when a later value is the bad one: with a wrong SlidingSpeed, the valid 384.5
        // must still not have been stored.
        EXPECT_EQ(tuning.boardSize, 384.0f) << "left untouched";
    }
    Brio::SlidersTuning tuning;
    std::string error;
    std::map<std::string, std::string> values = good;
    ASSERT_TRUE(Brio::ReadSlidersTuning([&](const std::string& n) { return values[n]; }, tuning, error)) << error;
    EXPECT_EQ(tuning.boardCellSize, 64.0f);
    EXPECT_EQ(tuning.boardSize, 384.5f);
    EXPECT_EQ(tuning.slidingSpeed, 6.0f);
    EXPECT_EQ(tuning.stageCountersFadingTime, 0.0f);
    EXPECT_EQ(tuning.tileCount, 3);
}

// Replaces the random source with a counter giving 0, 1, 2 and so on, which makes the tile choice
// predictable and shows how many draws were made.
class SlidersBackgroundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Brio::SetMinigameRandSource([this] { return draws++; });
    }
    // The installed lambda holds this, so it must be removed before the fixture is destroyed.
    void TearDown() override { Brio::SetMinigameRandSource({}); }

    int draws = 0;
};

TEST_F(SlidersBackgroundTest, TilesAreDrawnColumnByColumnAndTheLockMeetsTheBoardAtTheExit)
{
    Brio::SlidersTuning tuning;
    tuning.boardCellSize = 64.0f;
    tuning.boardSize = 384.0f;
    tuning.tileCount = 4;
    // Scale is 384 / 6 / 64 = 1, so a cell is 64 wide and the background starts half a cell before
    // the origin.
    const Brio::SlidersBackground six = Brio::LayOutSlidersBackground(6, 4, tuning, 50.0f);
    EXPECT_FLOAT_EQ(six.x, -32.0f);
    EXPECT_FLOAT_EQ(six.y, -32.0f);
    EXPECT_FLOAT_EQ(six.scale, 1.0f);
    ASSERT_EQ(six.tiles.size(), 36u);
    EXPECT_EQ(draws, 36);
    // Draw k gives tile k mod 4 + 1; y runs inside x.
    EXPECT_EQ(six.tiles[0].image, "IMAGE_MINIGAME_SLIDERS_TILE_1");
    EXPECT_EQ(six.tiles[1].image, "IMAGE_MINIGAME_SLIDERS_TILE_2");
    EXPECT_EQ(six.tiles[7].image, "IMAGE_MINIGAME_SLIDERS_TILE_4");
    // Tile k lies in column k / 6 + 1 and row k % 6 + 1, at 64 times each: tile 1 is column 1, row
    // 2.
    EXPECT_FLOAT_EQ(six.tiles[1].x, 64.0f);
    EXPECT_FLOAT_EQ(six.tiles[1].y, 128.0f);
    EXPECT_FLOAT_EQ(six.tiles[35].x, 384.0f);
    EXPECT_FLOAT_EQ(six.tiles[35].y, 384.0f);
    EXPECT_EQ(six.lockImage, "IMAGE_MINIGAME_SLIDERS_KEY_LOCK_6");
    EXPECT_FLOAT_EQ(six.lockScale, 1.0f);
    EXPECT_FLOAT_EQ(six.lockX, 256.0f);
    // Last row's 6 x 64 = 384, plus half a cell, plus half of the 50 passed in. On the side-4
    // board below, the 50 is scaled by 1.5 first, giving 37.5.
    EXPECT_FLOAT_EQ(six.lockY, 384.0f + 32.0f + 25.0f);

    // Outside 5 to 7 the side-5 lock is scaled to the board: s = 384 / 4 / 64 = 1.5.
    const Brio::SlidersBackground four = Brio::LayOutSlidersBackground(4, 2, tuning, 50.0f);
    EXPECT_EQ(four.tiles.size(), 16u);
    EXPECT_EQ(four.lockImage, "IMAGE_MINIGAME_SLIDERS_KEY_LOCK_5");
    EXPECT_FLOAT_EQ(four.lockScale, 1.5f);
    EXPECT_FLOAT_EQ(four.lockX, 2.0f * 96.0f);
    EXPECT_FLOAT_EQ(four.lockY, 384.0f + 48.0f + 37.5f);
    EXPECT_EQ(Brio::SlidersLockImage(5), "IMAGE_MINIGAME_SLIDERS_KEY_LOCK_5");
    EXPECT_EQ(Brio::SlidersLockImage(7), "IMAGE_MINIGAME_SLIDERS_KEY_LOCK_7");
}

} // namespace
