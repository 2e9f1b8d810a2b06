/*
 * Keeps a byte vector that is written and read as a stream of bits, lowest bit of each byte first,
 * with separate read and write positions counted in bits. Writers funnel into AppendByte or
 * PutBit, and readers mostly into TakeByte or TakeBits, so a field may start in the middle of a
 * byte. Nothing stored marks a field's type, so fields must be taken in the order and widths they
 * were appended. The free functions at the end supply the checksum, UTF-8 stepping and bit-width
 * arithmetic.
 */
#include "framework/core/Buffer.h"

#include "framework/core/WideText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace Brio {

namespace {

// A character's index is its 6-bit value: '.' is 0, '0' is 2, 'z' is 63. Reordering would change
// the meaning of text already encoded.
const char kWebAlphabet[] = ".-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

int WebValue(char c)
{
    if (c == '+')
        return 0;
    // strchr also matches the terminator, so a null character must be excluded or it would yield
    // 64.
    const char* hit = c ? std::strchr(kWebAlphabet, c) : nullptr;
    return hit ? static_cast<int>(hit - kWebAlphabet) : -1;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// Largest length that TakeInt16 reads back as positive; anything longer would turn negative.
constexpr int kMaxTextLength = 32767;

} // namespace

void Buffer::PutBit(bool bit)
{
    const std::size_t index = static_cast<std::size_t>(mWritePosition / 8);
    // New bytes start at zero because a false bit stores nothing and only moves the position.
    if (index >= mData.size())
        mData.resize(index + 1, 0);
    if (bit)
        mData[index] |= static_cast<std::uint8_t>(1u << (mWritePosition % 8));
    ++mWritePosition;
    mBitSize = std::max(mBitSize, mWritePosition);
}

void Buffer::AppendBits(int value, int count)
{
    // Keeps every shift below 32, as shifting a 32-bit value by 32 is undefined.
    count = std::clamp(count, 0, 32);
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < count; ++i)
        PutBit((bits >> i) & 1u);
}

void Buffer::AppendByte(std::uint8_t byte)
{
    // Whole bytes are pushed only when aligned at the very end of the data. Otherwise the bits go
    // in singly: from position 3, they fill bits 3 to 7 of one byte and 0 to 2 of the next.
    if (mWritePosition % 8 == 0 && static_cast<std::size_t>(mWritePosition / 8) == mData.size()) {
        mData.push_back(byte);
        mWritePosition += 8;
        mBitSize = std::max(mBitSize, mWritePosition);
        return;
    }
    AppendBits(byte, 8);
}

void Buffer::AppendBool(bool value)
{
    AppendByte(value ? 1 : 0);
}

// Stores the low byte first, so 0x1234 becomes 34 12; higher bits are dropped.
void Buffer::AppendInt16(int value)
{
    AppendByte(static_cast<std::uint8_t>(value & 0xFF));
    AppendByte(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void Buffer::AppendInt32(int value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        AppendByte(static_cast<std::uint8_t>((bits >> (8 * i)) & 0xFF));
}

bool Buffer::AppendText(const std::string& text)
{
    // Checked before anything is written, so a refusal leaves the buffer unchanged.
    if (text.size() > static_cast<std::size_t>(kMaxTextLength))
        return false;
    AppendInt16(static_cast<int>(text.size()));
    AppendRaw(text.data(), static_cast<int>(text.size()));
    return true;
}

bool Buffer::AppendTextUtf8(const std::wstring& text)
{
    if (text.size() > static_cast<std::size_t>(kMaxTextLength))
        return false;
    // Surrogates are refused so that each wide character encodes separately, which lets the length
    // prefix count characters rather than UTF-8 bytes.
    for (const wchar_t c : text) {
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > 0xFFFF || c < 0)
            return false;
    }
    // Rounds up to a byte boundary: 13 becomes 16, while 16 stays. TakeTextUtf8 must round the
    // same way to find the length.
    mWritePosition = (mWritePosition + 7) / 8 * 8;
    AppendInt16(static_cast<int>(text.size()));
    const std::string bytes = Utf16ToUtf8(text);
    for (const char byte : bytes)
        AppendByte(static_cast<std::uint8_t>(byte));
    return true;
}

void Buffer::AppendBlock(const std::vector<std::uint8_t>& bytes)
{
    AppendInt32(static_cast<int>(bytes.size()));
    AppendRaw(bytes.data(), static_cast<int>(bytes.size()));
}

void Buffer::AppendRaw(const void* bytes, int count)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (int i = 0; i < count; ++i)
        AppendByte(p[i]);
}

void Buffer::AppendLine(const std::string& line)
{
    AppendRaw(line.data(), static_cast<int>(line.size()));
    AppendByte('\r');
    AppendByte('\n');
}

// Counts whole bytes only: with 3 bytes and read position 5, 19 bits remain, giving 2.
int Buffer::BytesLeftToRead() const
{
    const long long left = (static_cast<long long>(mData.size()) * 8 - mReadPosition) / 8;
    return left > 0 ? static_cast<int>(std::min<long long>(left, 0x7FFFFFFF)) : 0;
}

std::uint8_t Buffer::TakeByte()
{
    // With fewer than 8 bits left, the result is 0 and the position stays put, so callers cannot
    // tell this from a stored zero.
    if (mReadPosition < 0 || static_cast<long long>(mReadPosition) + 8 >
                                 static_cast<long long>(mData.size()) * 8)
        return 0;
    const std::size_t index = static_cast<std::size_t>(mReadPosition / 8);
    const int shift = mReadPosition % 8;
    unsigned value = mData[index] >> shift;
    // The next byte exists here, because the check above covered all 8 bits.
    if (shift)
        value |= static_cast<unsigned>(mData[index + 1]) << (8 - shift);
    mReadPosition += 8;
    return static_cast<std::uint8_t>(value & 0xFF);
}

int Buffer::TakeBits(int count, bool signExtend)
{
    count = std::clamp(count, 0, 32);
    const long long end = static_cast<long long>(mData.size()) * 8;
    std::uint32_t value = 0;
    bool lastBit = false;
    for (int i = 0; i < count && mReadPosition >= 0 && mReadPosition < end; ++i) {
        lastBit = (mData[static_cast<std::size_t>(mReadPosition / 8)] >> (mReadPosition % 8)) & 1;
        if (lastBit)
            value |= 1u << i;
        ++mReadPosition;
    }
    // Copies the last bit read into the higher bits: reading 101 with a count of 3 gives -3
    // instead of 5.
    if (signExtend && lastBit && count < 32)
        value |= ~0u << count;
    return static_cast<int>(value);
}

bool Buffer::TakeBool()
{
    return TakeByte() != 0;
}

std::int16_t Buffer::TakeInt16()
{
    // Two statements fix the order of the reads; operands of a single expression could be
    // evaluated either way round.
    const unsigned low = TakeByte();
    const unsigned high = TakeByte();
    return static_cast<std::int16_t>(low | high << 8);
}

int Buffer::TakeInt32()
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(TakeByte()) << (8 * i);
    return static_cast<int>(value);
}

void Buffer::TakeRaw(void* destination, int count)
{
    auto* p = static_cast<std::uint8_t*>(destination);
    for (int i = 0; i < count; ++i)
        p[i] = TakeByte();
}

std::string Buffer::TakeText()
{
    const int length = TakeInt16();
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        // If the data runs out, the rest of the text is filled with zero bytes.
        TakeRaw(text.data(), length);
    }
    return text;
}

std::wstring Buffer::TakeTextUtf8()
{
    mReadPosition = (mReadPosition + 7) / 8 * 8;
    const int length = TakeInt16();
    std::wstring text;
    const int start = mReadPosition / 8;
    const int end = std::min(mBitSize / 8, static_cast<int>(mData.size()));
    if (length <= 0 || start >= end)
        return text;
    const std::uint8_t* p = mData.data() + start;
    const std::uint8_t* const stop = mData.data() + end;
    for (int i = 0; i < length; ++i) {
        wchar_t c;
        // A failed decode ends the text early but keeps the characters already read.
        if (DecodeUtf8Char(p, static_cast<int>(stop - p), c) == 0)
            break;
        text.push_back(c);
    }
    // Characters differ in encoded length, so the new position is known only after decoding.
    mReadPosition = static_cast<int>(p - mData.data()) * 8;
    return text;
}

std::string Buffer::TakeLine()
{
    std::string line;
    for (;;) {
        const std::uint8_t b = TakeByte();
        // Stopping at zero also ends the loop when data runs out, since TakeByte then keeps
        // returning 0.
        if (b == '\n' || b == 0)
            break;
        if (b != '\r')
            line.push_back(static_cast<char>(b));
    }
    return line;
}

bool Buffer::TakeBlock(std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    const int length = TakeInt32();
    // Checking before the resize stops a bad length from causing a huge allocation. On failure the
    // output is empty and the read position is not put back.
    if (length < 0 || length > BytesLeftToRead())
        return false;
    bytes.resize(static_cast<std::size_t>(length));
    TakeRaw(bytes.data(), length);
    return true;
}

void Buffer::Reset()
{
    mData.clear();
    mBitSize = mReadPosition = mWritePosition = 0;
}

void Buffer::Assign(const void* bytes, int count)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    // Limits the size so that the bit count still fits in an int.
    count = std::clamp(count, 0, 0x7FFFFFFF / 8);
    mData.assign(p, p + count);
    mBitSize = count * 8;
}

void Buffer::Assign(const std::vector<std::uint8_t>& bytes)
{
    Assign(bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 0x7FFFFFFF / 8)));
}

unsigned Buffer::Crc32(unsigned start) const
{
    return UpdateCrc32(start, mData.data(), std::min(ByteCount(), static_cast<int>(mData.size())));
}

std::string Buffer::EncodeWebText()
{
    // TakeBits works from the shared read position, so it is borrowed here and restored
    // afterwards.
    const int savedRead = mReadPosition;
    mReadPosition = 0;
    char head[9];
    std::snprintf(head, sizeof head, "%08X", static_cast<unsigned>(mWritePosition));
    std::string text(head);
    // Rounds up so leftover bits get a character: 8 bits need 2. The header holds the exact bit
    // count, telling the decoder how much of the last one to use.
    const int characters = (mWritePosition + 5) / 6;
    text.reserve(text.size() + static_cast<std::size_t>(std::max(characters, 0)));
    for (int i = 0; i < characters; ++i)
        text.push_back(kWebAlphabet[TakeBits(6, false) & 63]);
    mReadPosition = savedRead;
    return text;
}

void Buffer::DecodeWebText(const std::string& text)
{
    Reset();
    if (text.size() < 4)
        return;
    // Missing digits count as 0; missing characters add no bits.
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < 8; ++i)
        count = count << 4 | static_cast<std::uint32_t>(i < text.size() ? HexValue(text[i]) : 0);
    // A count with its top bit set turns negative, so the loop is skipped and the buffer stays
    // empty.
    int remaining = static_cast<int>(count);
    for (std::size_t i = 8; remaining > 0 && i < text.size(); ++i) {
        const int bits = std::min(6, remaining);
        AppendBits(WebValue(text[i]), bits);
        remaining -= bits;
    }
    mReadPosition = 0;
}

std::wstring Buffer::DecodeUtf8All() const
{
    std::wstring text;
    const std::uint8_t* p = mData.data();
    const std::uint8_t* const end = p + std::min(ByteCount(), static_cast<int>(mData.size()));
    wchar_t c;
    bool first = true;
    while (p < end && DecodeUtf8Char(p, static_cast<int>(end - p), c) > 0) {
        // Drops a byte order mark only at the start; later ones are kept as text.
        if (!(first && c == 0xFEFF))
            text.push_back(c);
        first = false;
    }
    return text;
}

// Works from the highest bit down and applies no inversion before or after, so passing one result
// as the next crc continues the checksum across pieces.
unsigned UpdateCrc32(unsigned crc, const void* bytes, int count)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t entry = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                entry = (entry & 0x80000000u) ? (entry << 1) ^ 0x04C11DB7u : entry << 1;
            t[i] = entry;
        }
        return t;
    }();
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::uint32_t value = crc;
    for (int i = 0; i < count; ++i)
        value = (value << 8) ^ table[((value >> 24) ^ p[i]) & 0xFF];
    return value;
}

// On success it moves the caller's pointer past the character, so it can be called in a loop. On
// 0, both pointer and character are left untouched.
int DecodeUtf8Char(const std::uint8_t*& bytes, int available, wchar_t& character)
{
    int used = 0;
    wchar_t c = 0;
    if (!bytes || !DecodeUtf8(bytes, available, c, used))
        return 0;
    character = c;
    bytes += used;
    return used;
}

int BitsForValue(int value, bool isSigned)
{
    // Inverting a negative leaves just the bits that differ from its sign: -3 becomes 2, needing 2
    // bits, plus 1 for the sign. Zero needs 0 bits unsigned and 1 signed.
    auto v = static_cast<std::uint32_t>(value >= 0 ? value : ~value);
    int bits = 0;
    while (v) {
        v >>= 1;
        ++bits;
    }
    return isSigned ? bits + 1 : bits;
}

} // namespace Brio
