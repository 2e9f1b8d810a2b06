/*
 * These tests hold MTRand to the standard Mersenne Twister sequence, with each output cut to 31
 * bits, and then check the global SRand and Rand functions against it. The usual method is to run
 * two generators side by side and compare their draws, so a call that draws once too often or too
 * rarely shows up in the next comparison. Saved state, odd seeds and zero arguments are covered
 * the same way.
 */
#include "framework/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>

namespace Brio {
namespace {

TEST(MTRand, FirstDrawForSeed5489IsTheReferenceOutputWithoutItsTopBit)
{
    MTRand rng(5489);
    EXPECT_EQ(rng.Next(), 1351727964u); // 3499211612 & 0x7FFFFFFF
}

TEST(MTRand, MatchesReferenceGeneratorAcrossRegenerations)
{
    for (const std::uint32_t seed : {1u, 5489u, 4357u, 0x12345678u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        MTRand rng(seed);
        std::mt19937 reference(seed);
        // The state words are regenerated after every kStateWords draws, so this loop crosses
        // several regenerations and ends a few draws into a new block.
        for (int i = 0; i < 3 * MTRand::kStateWords + 5; ++i)
            ASSERT_EQ(rng.Next(), reference() & 0x7FFFFFFFu) << "draw " << i;
    }
}

TEST(MTRand, SeedZeroAndDefaultConstructionUseSeed4357)
{
    MTRand zero(0);
    MTRand byDefault;
    MTRand explicitSeed(4357);
    for (int i = 0; i < 10; ++i) {
        const std::uint32_t expected = explicitSeed.Next();
        EXPECT_EQ(zero.Next(), expected);
        EXPECT_EQ(byDefault.Next(), expected);
    }
}

TEST(MTRand, NextIntAndNextFloatScaleOneDraw)
{
    MTRand rng(77);
    MTRand reference(77);
    EXPECT_EQ(rng.NextInt(10), reference.Next() % 10u);
    EXPECT_EQ(rng.NextInt(0), 0u); // no division by zero, and no draw
    // 2147483647 is the largest 31-bit draw, so the factor runs from 0 to 1 with both ends
    // included.
    EXPECT_FLOAT_EQ(rng.NextFloat(3.0f), float(3.0 * reference.Next() / 2147483647.0));
    // Both generators have drawn twice by now. They would disagree here if NextInt(0) had used up
    // a draw.
    EXPECT_EQ(rng.Next(), reference.Next());
}

TEST(MTRand, SavedStateIsTheWordsLittleEndian)
{
    MTRand rng(5489);
    const std::string state = rng.GetState();
    // The state is 624 words of 4 bytes, 2496 in all, with no room for a position.
    ASSERT_EQ(state.size(), 2496u);
    // word[0] is the seed itself: 5489 = 0x1571.
    EXPECT_EQ(static_cast<unsigned char>(state[0]), 0x71);
    EXPECT_EQ(static_cast<unsigned char>(state[1]), 0x15);
    EXPECT_EQ(state[2], '\0');
    EXPECT_EQ(state[3], '\0');
}

TEST(MTRand, RestoredStateContinuesTheSequence)
{
    // The position is not saved: a restored generator regenerates first, so it continues
    // the sequence of a generator whose words were all used.
    for (const int drawsBefore : {0, MTRand::kStateWords, 2 * MTRand::kStateWords}) {
        // The counts are whole multiples of kStateWords, 0 included, because there the original
        // also regenerates on its next draw. After any other count the two sequences would part.
        SCOPED_TRACE(drawsBefore);
        MTRand original(99);
        for (int i = 0; i < drawsBefore; ++i)
            original.Next();
        MTRand restored(original.GetState());
        MTRand assigned(1); // all words unused yet: the next draw regenerates
        assigned.SetState(original.GetState());
        for (int i = 0; i < 2 * MTRand::kStateWords; ++i) {
            const std::uint32_t expected = original.Next();
            ASSERT_EQ(restored.Next(), expected) << "draw " << i;
            ASSERT_EQ(assigned.Next(), expected) << "draw " << i;
        }
    }
}

TEST(MTRand, StateOfWrongLengthSeedsWithDefault)
{
    // The empty string and lengths one byte to either side of 2496 are tried. The filler bytes
    // must have no influence on the sequence.
    for (const std::size_t length : {std::size_t(0), std::size_t(2495), std::size_t(2497)}) {
        SCOPED_TRACE(length);
        MTRand rng(std::string(length, '\x5A'));
        MTRand reference;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(rng.Next(), reference.Next());
    }
}

// The process-wide generator: each case reseeds it and compares with a private copy.
class GlobalRand : public ::testing::Test
{
protected:
    void SetUp() override { SRand(kSeed); }
    static constexpr unsigned kSeed = 2024;
    // This copy has to be advanced once for every draw the global generator makes, or the
    // comparisons after it are out of step.
    MTRand mReference{kSeed};
};

TEST_F(GlobalRand, RandFollowsTheGenerator)
{
    // The cast to int loses nothing, because a draw never exceeds 2147483647.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Rand(), int(mReference.Next()));
}

TEST_F(GlobalRand, SRandZeroEqualsSRand4357)
{
    SRand(0);
    MTRand reference(4357);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Rand(), int(reference.Next()));
}

TEST_F(GlobalRand, RandIntIsTheDrawModuloNAsUnsigned)
{
    // As unsigned, -1 becomes 4294967295 and INT_MIN becomes 2147483648. Both exceed every 31-bit
    // draw, so the remainder is the draw itself.
    for (const int n : {1, 2, 7, 100, INT_MAX, -1, -5, INT_MIN}) {
        SCOPED_TRACE(n);
        const std::uint32_t draw = mReference.Next();
        const int expected = int(draw % std::uint32_t(n));
        EXPECT_EQ(Rand(n), expected);
        if (n < 0) {
            EXPECT_EQ(expected, int(draw)); // a negative n is a huge unsigned number
        }
    }
}

TEST_F(GlobalRand, ZeroArgumentsReturnZeroWithoutDrawing)
{
    EXPECT_EQ(Rand(0), 0);
    EXPECT_EQ(Rand(0.0f), 0.0f);
    // This must still be the first draw after seeding, which shows that neither zero argument used
    // one.
    EXPECT_EQ(Rand(), int(mReference.Next()));
}

TEST_F(GlobalRand, RandOneIsZeroButAdvances)
{
    EXPECT_EQ(Rand(1), 0);
    // The discarded draw matches the one Rand(1) used up, although its result could only be 0.
    mReference.Next();
    EXPECT_EQ(Rand(), int(mReference.Next()));
}

TEST_F(GlobalRand, RandFloatScalesTheDrawIntoTheClosedRange)
{
    for (const float x : {1.0f, 100.0f, -4.0f, 0.5f}) {
        SCOPED_TRACE(x);
        for (int i = 0; i < 200; ++i) {
            // The product is formed in double and narrowed once at the end. The comparison is
            // exact, so scaling in float could differ in the last bit.
            const float expected = float(double(x) * (mReference.Next() / 2147483647.0));
            const float value = Rand(x);
            ASSERT_EQ(value, expected);
            // min and max put the bounds in order for a negative x: with -4 the values lie from -4
            // to 0.
            ASSERT_LE(std::min(0.0f, x), value);
            ASSERT_GE(std::max(0.0f, x), value);
        }
    }
}

} // namespace
} // namespace Brio
