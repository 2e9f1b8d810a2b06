/*
 * Pins down how Color builds, reads, packs, compares and archives its four int channels, and how
 * ModulateColors multiplies two colours. Most tests run a table of cases and compare through
 * ExpectChannels or Color's own equality, which has a test of its own. Channels are wider than a
 * byte, and several tests depend on that: ToInt lets large values spill, ToBGRA keeps the low
 * byte, and the archive stores the full int. The archive tests go through the in-memory helpers of
 * ArchiveTestUtil.h.
 */
#include "framework/graphics/Color.h"

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ArchiveTestUtil.h"

namespace Brio {
namespace {

// Uses EXPECT, so one run reports every wrong channel. Failures point at these lines, which is why
// callers that loop set a SCOPED_TRACE first.
void ExpectChannels(const Color& c, int r, int g, int b, int a) {
    EXPECT_EQ(c.GetRed(), r);
    EXPECT_EQ(c.GetGreen(), g);
    EXPECT_EQ(c.GetBlue(), b);
    EXPECT_EQ(c.GetAlpha(), a);
}

TEST(Color, ConstructorsFillTheChannels) {
    // The bytes all differ, so any two swapped channels show up. Read as blue, green, red, alpha,
    // the first array gives red 0x30 and blue 0x10.
    const uint8_t bgra[4] = {0x10, 0x20, 0x30, 0x40};
    const uint8_t rgb[3] = {0x10, 0x20, 0x30};
    struct Case {
        const char* name;
        Color color;
        int r, g, b, a;
    } cases[] = {
        {"default is opaque black", Color(), 0, 0, 0, 255},
        {"three channels are opaque", Color(1, 2, 3), 1, 2, 3, 255},
        {"four channels", Color(1, 2, 3, 4), 1, 2, 3, 4},
        {"packed opaque black keeps alpha 255", Color(0xFF000000u), 0, 0, 0, 255},
        {"packed splits AARRGGBB", Color(0x80123456u), 0x12, 0x34, 0x56, 0x80},
        {"packed -1 is opaque white", Color(-1), 255, 255, 255, 255},
        {"packed with alpha ignores the packed alpha", Color(0xFF123456u, 7), 0x12, 0x34, 0x56, 7},
        {"bytes blue, green, red, alpha", Color::FromBGRA(bgra), 0x30, 0x20, 0x10, 0x40},
        {"bytes red, green, blue", Color::FromRGB(rgb), 0x10, 0x20, 0x30, 255},
        {"another colour without its alpha", Color::FromRGB(Color(9, 8, 7, 6)), 9, 8, 7, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectChannels(c.color, c.r, c.g, c.b, c.a);
    }
}

TEST(Color, NamedConstants) {
    ExpectChannels(Color::Black, 0, 0, 0, 255);
    ExpectChannels(Color::White, 255, 255, 255, 255);
    ExpectChannels(Color::Yellow, 255, 255, 0, 255);
    ExpectChannels(Color::Rose, 255, 0, 127, 255);
    ExpectChannels(Color::Green, 0, 255, 0, 255);
}

TEST(Color, ChannelByIndex) {
    Color c(10, 20, 30, 40);
    // Going through a const reference selects the const operator[]; c itself selects the one that
    // returns a writable reference.
    const Color& constC = c;
    const int expected[] = {10, 20, 30, 40};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(constC[i], expected[i]) << i;
        EXPECT_EQ(c[i], expected[i]) << i;
    }
    c[2] = 99;
    EXPECT_EQ(c.GetBlue(), 99);
}

TEST(Color, OutOfRangeIndexReadsZeroAndWritesNowhere) {
    Color c(10, 20, 30, 40);
    // Covers the nearest index on either side of 0 to 3 and one far away.
    for (int index : {-1, 4, 5, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(static_cast<const Color&>(c)[index], 0);
        // The stray write has to land outside the four channels, which the next check confirms.
        c[index] = 1234;
        ExpectChannels(c, 10, 20, 30, 40);
        // A later read through any colour, const or not, still gives 0.
        EXPECT_EQ(Color(1, 2, 3)[index], 0);
        // The dummy held 1234 a moment ago, so the non-const operator[] has to hand it out zeroed
        // again each time.
        EXPECT_EQ(c[index], 0);
        // Every stray index shares one dummy.
        EXPECT_EQ(&c[index], &c[4]);
    }
}

// Alpha sits in the top byte, then red, green and blue. Red 0x100 shifted left by 16 is
// 0x01000000, which reads as alpha 1; blue 0x1FF sets the lowest bit of green.
TEST(Color, ToIntPacksWithoutMasking) {
    struct Case {
        Color color;
        uint32_t packed;
    } cases[] = {
        {Color(0xFF000000u), 0xFF000000u},
        {Color(0x12, 0x34, 0x56, 0x78), 0x78123456u},
        {Color::White, 0xFFFFFFFFu},
        {Color(0, 0, 0, 0), 0u},
        // A channel above 255 spills into its neighbour.
        {Color(0x100, 0, 0, 0), 0x01000000u},
        {Color(0, 0, 0x1FF, 0), 0x000001FFu},
    };
    for (const Case& c : cases) EXPECT_EQ(c.color.ToInt(), c.packed) << std::hex << c.packed;
}

TEST(Color, PackedValueRoundTrips) {
    // The values include zero alpha with full colour and full alpha with none, so neither part may
    // influence how the other is unpacked.
    for (uint32_t packed : {0u, 0xFF000000u, 0x00FFFFFFu, 0x80402010u, 0xDEADBEEFu}) {
        EXPECT_EQ(Color(packed).ToInt(), packed) << std::hex << packed;
    }
}

TEST(Color, ToBGRAWritesLowBytesInMemoryOrder) {
    uint8_t out[4] = {0, 0, 0, 0};
    // Red is above 255 on purpose: only its low byte 0xAB is written, whereas ToInt would let the
    // excess reach alpha.
    const Color c(0x1AB, 0x22, 0x33, 0x44);
    EXPECT_EQ(c.ToBGRA(out), out);
    EXPECT_EQ(out[0], 0x33);
    EXPECT_EQ(out[1], 0x22);
    EXPECT_EQ(out[2], 0xAB);
    EXPECT_EQ(out[3], 0x44);
    // ToBGRA returns the buffer it was given, so its result can feed FromBGRA directly.
    EXPECT_EQ(Color::FromBGRA(Color(1, 2, 3, 4).ToBGRA(out)), Color(1, 2, 3, 4));
}

TEST(Color, EqualityComparesEveryChannel) {
    const Color base(1, 2, 3, 4);
    EXPECT_TRUE(base == Color(1, 2, 3, 4));
    EXPECT_FALSE(base != Color(1, 2, 3, 4));
    for (int i = 0; i < 4; ++i) {
        Color other = base;
        // One channel changes per pass, so a comparison that skipped a channel would fail at that
        // index.
        other[i] += 1;
        EXPECT_FALSE(base == other) << i;
        EXPECT_TRUE(base != other) << i;
    }
}

// The expected values match a * b / 255 cut to an int: 128 * 128 / 255 is 64.25, giving 64, and 1
// * 254 / 255 is 0.996, giving 0 where rounding would give 1.
TEST(ModulateColors, MultipliesEveryChannelAlike) {
    struct Case {
        const char* name;
        Color a, b, expected;
    } cases[] = {
        {"white with white", Color::White, Color::White, Color::White},
        {"half with half", Color(128, 128, 128, 128), Color(128, 128, 128, 128), Color(64, 64, 64, 64)},
        {"black keeps the other alpha", Color(200, 100, 50, 77), Color::Black, Color(0, 0, 0, 77)},
        {"truncates toward zero", Color(1, 1, 1, 1), Color(1, 1, 254, 128), Color(0, 0, 0, 0)},
        {"channels stay apart", Color(255, 0, 128, 255), Color(128, 255, 255, 0), Color(128, 0, 128, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Color r = ModulateColors(c.a, c.b);
        ExpectChannels(r, c.expected.mRed, c.expected.mGreen, c.expected.mBlue, c.expected.mAlpha);
    }
}

TEST(ModulateColors, FullChannelIsNeutralForEveryValue) {
    // Runs through all byte values because a shortcut such as v * 255 >> 8 gives v - 1 for every v
    // above 0. ASSERT stops at the first bad value instead of repeating the failure.
    for (int v = 0; v <= 255; ++v) {
        const Color r = ModulateColors(Color(v, v, v, v), Color::White);
        ASSERT_EQ(r, Color(v, v, v, v)) << v;
        ASSERT_EQ(ModulateColors(Color::White, Color(v, v, v, v)), Color(v, v, v, v)) << v;
    }
}

TEST(ColorArchive, BinaryHoldsFourIntsRedGreenBlueAlpha) {
    // 300 and -4 lie outside a byte, so clamping or narrowing on the way to the archive would be
    // noticed.
    const Color c(1, 2, 300, -4);
    // Sixteen bytes are four 32-bit ints; comparing only the tail leaves out what Boost writes
    // ahead of the fields.
    EXPECT_EQ(BrioTest::BinaryFieldBytes(c, 16),
              BrioTest::FieldBytes(int32_t{1}, int32_t{2}, int32_t{300}, int32_t{-4}));
    EXPECT_EQ(BrioTest::BinaryRoundTrip(c), c);
}

TEST(ColorArchive, XmlRoundTrip) {
    // No channel equals its default of 0, 0, 0, 255, so a field that failed to load would show.
    EXPECT_EQ(BrioTest::XmlRoundTrip(Color(5, 6, 7, 8)), Color(5, 6, 7, 8));
}

}  // namespace
}  // namespace Brio
