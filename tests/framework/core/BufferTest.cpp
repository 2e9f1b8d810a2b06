/*
 * Drives Buffer as a bit-level queue: appends add at the end, takes read from a separate read
 * position, and a value may start at a bit that is not a byte boundary. Most tests write with one
 * group of calls and read back in the same order, because the packed bits carry no field marks.
 * The others feed hand-made bytes or text to pin down what comes back when data is short,
 * malformed or empty. CRC, UTF-8 and bit-width helpers are checked against fixed tables.
 */
#include "framework/core/Buffer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Brio;

namespace {

// Copies the bytes out so that EXPECT_EQ can compare and print them. A partly filled last byte
// counts whole, so 11 bits give two bytes.
std::vector<std::uint8_t> BytesOf(const Buffer& b)
{
    return std::vector<std::uint8_t>(b.Bytes(), b.Bytes() + b.ByteCount());
}

} // namespace

TEST(Buffer, PacksBitsLeastSignificantFirst)
{
    Buffer b;
    // 5 is 101 and fills bits 0 to 2; the eight ones of 0xFF follow in bits 3 to 10. The first
    // byte is then 11111101, or 0xFD, and the last three ones make 0x07.
    b.AppendBits(5, 3);
    b.AppendByte(0xFF);
    EXPECT_EQ(BytesOf(b), (std::vector<std::uint8_t>{0xFD, 0x07}));
    EXPECT_EQ(b.BitCount(), 11);
    EXPECT_EQ(b.TakeBits(3, false), 5);
    EXPECT_EQ(b.TakeByte(), 0xFF);
    EXPECT_TRUE(b.ReadAtEnd());
    EXPECT_FALSE(b.ReadPastEnd());

    Buffer s;
    s.AppendBits(0b1001, 4);
    // With the sign flag the top bit of the field counts as negative: 1001 is 9, and 9 - 16 = -7.
    EXPECT_EQ(s.TakeBits(4, true), -7);
    s.RewindRead();
    EXPECT_EQ(s.TakeBits(4, false), 9);
}

TEST(Buffer, ValuesReadBackAsWritten)
{
    Buffer b;
    b.AppendBool(true);
    b.AppendBits(-3, 5); // leaves the next values off byte boundaries
    b.AppendInt16(-2);
    b.AppendInt32(-123456789);
    ASSERT_TRUE(b.AppendText("caf\xe9"));
    ASSERT_TRUE(b.AppendTextUtf8(L"A\u00e9\u4e2d\u00ff"));
    b.AppendBlock({1, 2, 3});
    b.AppendLine("line");
    b.AppendRaw("xyz", 3);

    // Reads have to repeat the order and widths of the writes. One bool and five bits put every
    // later value six bits into a byte, so strings and raw bytes cross byte boundaries too.
    EXPECT_TRUE(b.TakeBool());
    EXPECT_EQ(b.TakeBits(5, true), -3);
    EXPECT_EQ(b.TakeInt16(), -2);
    EXPECT_EQ(b.TakeInt32(), -123456789);
    EXPECT_EQ(b.TakeText(), "caf\xe9");
    EXPECT_EQ(b.TakeTextUtf8(), L"A\u00e9\u4e2d\u00ff");
    std::vector<std::uint8_t> block;
    EXPECT_TRUE(b.TakeBlock(block));
    EXPECT_EQ(block, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(b.TakeLine(), "line");
    char raw[3];
    b.TakeRaw(raw, 3);
    EXPECT_EQ(std::string(raw, 3), "xyz");
    EXPECT_TRUE(b.ReadAtEnd());
}

TEST(Buffer, ReadsStayInsideTheData)
{
    Buffer b;
    const std::uint8_t bytes[] = {0x10, 0x20, 0x30};
    b.Assign(bytes, 3);
    EXPECT_EQ(b.BitCount(), 24);
    // Skipping the low four bits makes each later byte straddle two: the high half of 0x10 and the
    // low half of 0x20 give 0x01.
    b.TakeBits(4, false);
    EXPECT_EQ(b.TakeByte(), 0x01);
    EXPECT_EQ(b.TakeByte(), 0x02);
    EXPECT_EQ(b.TakeByte(), 0x00); // only four bits left
    // The failed byte read above consumed nothing, so the high half of 0x30 is still there.
    // TakeBits differs from TakeByte: it returns the bits that are left instead of zero.
    EXPECT_EQ(b.TakeBits(32, false), 0x3);
    EXPECT_TRUE(b.ReadAtEnd());
    EXPECT_EQ(b.TakeInt32(), 0);

    // Lengths that promise more than the data holds.
    Buffer block;
    block.AppendInt32(0x7FFFFFF0);
    block.AppendByte(1);
    // Starts non-empty to show that a refused block clears the caller's vector instead of leaving
    // old contents in it.
    std::vector<std::uint8_t> out{9};
    EXPECT_FALSE(block.TakeBlock(out));
    EXPECT_TRUE(out.empty());
    Buffer negative;
    negative.AppendInt32(-5);
    EXPECT_FALSE(negative.TakeBlock(out));

    Buffer text;
    text.AppendInt16(6);
    text.AppendRaw("ab", 2);
    // The length says six but two bytes follow: the text keeps its promised length and the rest is
    // filled with zeros.
    EXPECT_EQ(text.TakeText(), std::string("ab\0\0\0\0", 6));

    Buffer line;
    line.AppendRaw("no end", 6);
    EXPECT_EQ(line.TakeLine(), "no end");

    Buffer empty;
    EXPECT_EQ(empty.Bytes(), nullptr);
    EXPECT_EQ(empty.TakeTextUtf8(), L"");
    EXPECT_EQ(empty.DecodeUtf8All(), L"");
    // With no data the CRC is the seed itself.
    EXPECT_EQ(empty.Crc32(0x1234), 0x1234u);
}

TEST(Buffer, RefusesTextsThatWouldNotReadBack)
{
    Buffer b;
    // The length is stored as a signed 16-bit number, so 32767 is the longest text and 32768 is
    // refused. The bit count of zero below shows that a refusal writes nothing, not even the
    // length.
    EXPECT_FALSE(b.AppendText(std::string(32768, 'x')));
    EXPECT_FALSE(b.AppendTextUtf8(std::wstring(32768, L'x')));
    // Two surrogate halves are refused, since the decoder rejects encoded surrogates and the text
    // would not read back.
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_FALSE(b.AppendTextUtf8(pair));
    EXPECT_EQ(b.BitCount(), 0);

    ASSERT_TRUE(b.AppendText(std::string(32767, 'y')));
    EXPECT_EQ(b.TakeText(), std::string(32767, 'y'));

    // Hand-made UTF-8 that breaks off stops the text there.
    Buffer bad;
    bad.AppendInt16(3);
    // 0xC3 opens a two-byte sequence, but the parenthesis cannot continue it, so only the letter
    // before it survives.
    bad.AppendRaw("a\xc3(", 3);
    EXPECT_EQ(bad.TakeTextUtf8(), L"a");
}

TEST(Buffer, WebText)
{
    Buffer abc;
    for (char c : std::string("abc"))
        abc.AppendByte(static_cast<std::uint8_t>(c));
    // Eight hex digits hold the bit count, here 0x18 = 24, followed by one character for each six
    // bits, lowest bits first.
    EXPECT_EQ(abc.EncodeWebText(), "00000018V7qM");
    Buffer empty;
    EXPECT_EQ(empty.EncodeWebText(), "00000000");
    Buffer one;
    one.AppendByte(0x41);
    // Encoding covers the whole data, not just what is unread. 0x41 splits into 000001 and 01,
    // both 1, which is why the text ends in two equal characters.
    one.TakeBits(3, false);
    EXPECT_EQ(one.EncodeWebText(), "00000008--");
    EXPECT_EQ(one.TakeBits(5, false), 0x41 >> 3); // the read position is kept

    const struct {
        std::string text;
        std::vector<std::uint8_t> bytes;
        int bits;
    } cases[] = {
        {"00000008--", {0x41}, 8},
        {"0000000az-", {0x7F, 0x00}, 10},
        {"0000000Az-", {0x7F, 0x00}, 10},
        {"00000018V7qM", {'a', 'b', 'c'}, 24},
        {"00000006+", {0x00}, 6},
        {"00000006!", {0x3F}, 6},          // outside the alphabet: ones
        {"0000FFFF--", {0x41, 0x00}, 12},  // the text ends before its bits
        {"FFFFFFFFz", {}, 0},              // a negative count
        {"00000", {}, 0},                  // cut in the count
        {"000", {}, 0},
    };
    for (const auto& c : cases) {
        Buffer b;
        b.AppendByte(0x99); // replaced
        b.DecodeWebText(c.text);
        EXPECT_EQ(b.BitCount(), c.bits) << c.text;
        // Bytes() is null in an empty buffer, so BytesOf is left out when there is nothing to
        // copy.
        EXPECT_EQ(b.ByteCount() ? BytesOf(b) : std::vector<std::uint8_t>{}, c.bytes) << c.text;
        EXPECT_EQ(b.TakeBits(0, false), 0);
        EXPECT_FALSE(b.ReadPastEnd());
    }

    Buffer round;
    round.AppendInt32(0x12345678);
    round.AppendBits(3, 2);
    Buffer back;
    back.DecodeWebText(round.EncodeWebText());
    EXPECT_EQ(back.TakeInt32(), 0x12345678);
    EXPECT_EQ(back.TakeBits(2, false), 3);
    // The bit count survives exactly; it is not rounded up to the 40 bits of five whole bytes.
    EXPECT_EQ(back.BitCount(), 34);
}

TEST(Buffer, Crc32)
{
    Buffer b;
    b.AppendRaw("123456789", 9);
    // The seed is passed in and the result is not inverted at the end, so a returned value can be
    // used directly as the seed for the next part.
    EXPECT_EQ(b.Crc32(0xFFFFFFFFu), 0x0376E6E7u);
    EXPECT_EQ(b.Crc32(0), 0x89A1897Fu);
    EXPECT_EQ(UpdateCrc32(0x89A1897Fu, "", 0), 0x89A1897Fu);
    // A negative length is treated like no data and gives the seed back.
    EXPECT_EQ(UpdateCrc32(0, "123456789", -1), 0u);
    // Continuing a CRC over a second part equals one pass over both.
    EXPECT_EQ(UpdateCrc32(UpdateCrc32(0xFFFFFFFFu, "1234", 4), "56789", 5), 0x0376E6E7u);
}

TEST(Buffer, Utf8Decoding)
{
    const struct {
        std::string bytes;
        int used;
        wchar_t c;
    } cases[] = {
        {"A", 1, L'A'},
        {"\xc3\xa9", 2, 0xE9},
        {"\xe4\xb8\xad", 3, 0x4E2D},
        {"\xef\xbb\xbf", 3, 0xFEFF},
        {"\xf0\x9f\x98\x80", 4, 0xFFFD}, // beyond U+FFFF
        {"\xc0\x80", 0, 0},
        {"\xe0\x80\x80", 0, 0},
        {"\xed\xa0\x80", 0, 0},
        {"\xef\xbf\xbf", 0, 0},
        {"\xe4\xb8", 0, 0},
        {"\x80", 0, 0},
        {"\xfe", 0, 0},
    };
    // A rejected sequence must use zero bytes and leave both the pointer and the output character
    // alone. The rejected rows are over-long forms, a surrogate, U+FFFF, a cut sequence and bytes
    // that cannot start one.
    for (const auto& c : cases) {
        const auto* start = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        const std::uint8_t* p = start;
        wchar_t out = L'?';
        EXPECT_EQ(DecodeUtf8Char(p, static_cast<int>(c.bytes.size()), out), c.used) << c.bytes;
        EXPECT_EQ(p, start + c.used);
        EXPECT_EQ(out, c.used ? c.c : L'?');
    }

    Buffer b;
    // Only a byte order mark at the very start is dropped; the second one stays as U+FEFF. The
    // invalid 0xFF ends the text, so Z is lost.
    b.AppendRaw("\xef\xbb\xbfX\xef\xbb\xbfY\xff" "Z", 10);
    EXPECT_EQ(b.DecodeUtf8All(), std::wstring(L"X\xFEFFY"));
}

TEST(Buffer, BitsForValue)
{
    // A negative value needs the bits of its complement: ~(-128) is 127, so 7, and signed adds one
    // for 8. For the same reason -1 unsigned needs none.
    const struct {
        int value;
        bool isSigned;
        int bits;
    } cases[] = {{0, false, 0}, {255, false, 8}, {-128, false, 7}, {-128, true, 8},
                 {1, true, 2},  {-1, false, 0}, {0x7FFFFFFF, false, 31}, {INT32_MIN, false, 31}};
    for (const auto& c : cases)
        EXPECT_EQ(BitsForValue(c.value, c.isSigned), c.bits) << c.value;
}
