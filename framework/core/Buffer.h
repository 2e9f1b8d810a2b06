#pragma once

// A growable byte array read and written in bits (least significant bit first), with
// little-endian integers, length-prefixed texts, a printable "web text" form and CRC-32.

#include <cstdint>
#include <string>
#include <vector>

namespace Brio {

class Buffer {
public:
    Buffer() = default;
    virtual ~Buffer() = default;

    // Writing: each write continues at the write position (a buffer to be written is started
    // empty) and raises the bit size when it passes it.
    void AppendByte(std::uint8_t byte);
    void AppendBits(int value, int count);
    void AppendBool(bool value);
    void AppendInt16(int value);
    void AppendInt32(int value);
    // A 16-bit length, then the bytes. Refused (nothing written) when longer than 32767.
    bool AppendText(const std::string& text);
    // Byte-aligned; a 16-bit character count, then the characters in UTF-8. Refused (nothing
    // written) when longer than 32767 characters or holding a surrogate, which would not
    // read back.
    bool AppendTextUtf8(const std::wstring& text);
    void AppendBlock(const std::vector<std::uint8_t>& bytes);
    void AppendRaw(const void* bytes, int count);
    void AppendLine(const std::string& line);

    // Reading: never past the stored bytes; what is not there reads as 0.
    std::uint8_t TakeByte();
    int TakeBits(int count, bool signExtend);
    bool TakeBool();
    std::int16_t TakeInt16();
    int TakeInt32();
    void TakeRaw(void* destination, int count);
    std::string TakeText();
    std::wstring TakeTextUtf8();
    std::string TakeLine();
    // False, with the vector empty, when the stored length is negative or longer than the
    // bytes left.
    bool TakeBlock(std::vector<std::uint8_t>& bytes);

    void Reset();
    void Assign(const void* bytes, int count);
    void Assign(const std::vector<std::uint8_t>& bytes);
    void RewindRead() { mReadPosition = 0; }
    bool ReadAtEnd() const { return mReadPosition >= mBitSize; }
    bool ReadPastEnd() const { return mReadPosition > mBitSize; }
    const std::uint8_t* Bytes() const { return mData.empty() ? nullptr : mData.data(); }
    int ByteCount() const { return (mBitSize + 7) / 8; }
    int BitCount() const { return mBitSize; }
    unsigned Crc32(unsigned start) const;

    std::string EncodeWebText();
    void DecodeWebText(const std::string& text);
    std::wstring DecodeUtf8All() const;

private:
    void PutBit(bool bit);
    int BytesLeftToRead() const;

    std::vector<std::uint8_t> mData;
    int mBitSize = 0;
    int mReadPosition = 0;
    int mWritePosition = 0;
};

// CRC-32 with the polynomial 0x04C11DB7, most significant bit first, without reflection or
// final XOR, continued from crc.
unsigned UpdateCrc32(unsigned crc, const void* bytes, int count);

// One UTF-8 character from at most `available` bytes: the bytes it took, with the pointer
// moved past them; 0, with the pointer unchanged, for an invalid or cut sequence.
int DecodeUtf8Char(const std::uint8_t*& bytes, int available, wchar_t& character);

// The number of bits a value needs (one more for a sign when isSigned).
int BitsForValue(int value, bool isSigned);

} // namespace Brio
