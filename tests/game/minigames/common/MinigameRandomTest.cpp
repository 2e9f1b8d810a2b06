// The minigames' generator: the C library's range, a sequence repeated from a seed, and a
// source of a test's own in its place.
#include "game/minigames/common/MinigameRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks the minigames' generator by drawing runs of values and comparing them with runs drawn
// after the same seed. The seed and the source are set through free functions, not through an
// object the test owns, so a test seeds before it draws, and the one that installs a source takes
// it out again.
std::vector<int> Draw(int count)
{
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(Brio::MinigameRand());
    return out;
}

TEST(MinigameRandom, DrawsSpanTheCLibrarysRangeAndRepeatFromASeed)
{
    Brio::SeedMinigameRand(Brio::kMinigameRandSeed);
    const std::vector<int> first = Draw(20000);
    int low = Brio::kMinigameRandMax;
    int high = 0;
    for (const int v : first) {
        ASSERT_GE(v, 0);
        ASSERT_LE(v, Brio::kMinigameRandMax);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LT(low, 100);
    EXPECT_GT(high, Brio::kMinigameRandMax - 100);
    Brio::SeedMinigameRand(Brio::kMinigameRandSeed);
    EXPECT_EQ(Draw(20000), first);
    Brio::SeedMinigameRand(99);
    EXPECT_NE(Draw(20), std::vector<int>(first.begin(), first.begin() + 20));
}

TEST(MinigameRandom, AReplacedSourceGivesItsValuesInRangeAndHandsBack)
{
    Brio::SeedMinigameRand(5);
    const std::vector<int> expected = Draw(4);
    Brio::SeedMinigameRand(5);
    EXPECT_EQ(Draw(2), std::vector<int>(expected.begin(), expected.begin() + 2));
    int next = 0;
    const int values[] = {7, 32768 + 3, -1};
    Brio::SetMinigameRandSource([&] { return values[next++ % 3]; });
    // Values are brought into 0..32767, as keeping the low 15 bits does: 32771 gives 3 and -1
    // gives 32767.
    EXPECT_EQ(Draw(3), (std::vector<int>{7, 3, 32767}));
    Brio::SetMinigameRandSource({});
    // The seeded sequence goes on at expected[2]: draws from the replaced source did not advance
    // it.
    EXPECT_EQ(Draw(2), std::vector<int>(expected.begin() + 2, expected.end()));
}

} // namespace
