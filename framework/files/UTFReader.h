#pragma once

// Decodes the bytes of a data file into 16-bit characters: UTF-8, UTF-16 (byte order from a
// byte-order mark) or one byte per character. The file (a stream, or a file opened through
// the pak API) is copied whole into memory and decoded from the copy.

#include "framework/core/WideText.h"
#include "framework/files/PakInterface.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Brio {

// Encoding codes.
enum UTFEncoding {
    UTF_ENCODING_UTF8 = 0,
    UTF_ENCODING_8BIT = 1,      // one byte per character, 0-255
    UTF_ENCODING_UTF8_BOM = 2,  // set by the mark EF BB BF
    UTF_ENCODING_UTF16_LE = 3,  // set by the mark FF FE
    UTF_ENCODING_UTF16 = 4,
    UTF_ENCODING_UTF16_BE = 5,  // set by the mark FE FF
};

class UTFReader {
public:
    UTFReader() = default;
    UTFReader(PakFile* file, int encoding);
    UTFReader(ReadStream& stream, int encoding);
    ~UTFReader();
    UTFReader(const UTFReader&) = delete;
    UTFReader& operator=(const UTFReader&) = delete;

    // Takes a file opened "rb" (it stays the caller's); a byte-order mark may change the
    // encoding.
    void Open(PakFile* file, int encoding);
    // The same on any stream; the stream stays the caller's until LoadToMemory.
    void Open(ReadStream& stream, int encoding);
    // Reads a copy of bytes held in memory, as Open and LoadToMemory would read a file.
    void OpenMemory(const void* bytes, int size, int encoding);
    bool DetectBOM();
    void LoadToMemory();
    // True when the stop check ended LoadToMemory before the end of the file.
    bool WasStopped() const { return mStopped; }
    void Close();

    // Bytes copied from the memory copy (whole elements read before it is loaded).
    int Read(void* destination, int elementSize, int count);
    // Origins 0 set, 1 current, 2 end (size + offset, as fseek and PakFSeek); clamped into
    // the copy.
    int Seek(int offset, int origin);
    const unsigned char* GetData() const { return mData.get(); }
    int GetSize() const { return mSize; }
    int GetPosition() const { return mPosition; }
    int SetByte(int index, unsigned char value);
    int GetEncoding() const { return mEncoding; }
    void SetEncoding(int encoding) { mEncoding = encoding; }

    // False at the end of the text, or with error set for an invalid UTF-8 sequence.
    bool ReadChar(wchar_t& c, bool& error);
    bool ReadByte(char& byte, bool& error);
    // The whole text; the number of characters, or -1 when a decoding error stopped it.
    int ReadAll(std::wstring& text, bool& error);
    void SkipBOM();

    bool SkipPast(wchar_t c);
    bool SkipPastByte(char c);
    bool SkipUntilAny(const std::wstring& set, wchar_t& c);
    bool SkipUntilAnyByte(const std::string& set, char& c);
    void SkipWhileAny(const std::wstring& set, wchar_t& c);
    bool SkipWhileAnyByte(const std::string& set, char& c);
    bool ReadUntilAny(std::wstring& text, wchar_t& c, const std::wstring& set);
    bool ReadUntilAnyByte(std::string& text, char& c, const std::string& set);
    bool SkipPastString(const std::wstring& pattern);
    bool SkipPastByteString(const std::string& pattern);

private:
    int RawRead(unsigned char* destination, int count);
    // Drops the memory copy; its buffer may serve this thread's next copy.
    void ReleaseData();
    bool ReadUtf8(wchar_t& c, bool& error);
    bool ReadUtf16(wchar_t& c);

    ReadStream* mFile = nullptr;
    std::unique_ptr<ReadStream> mPakFile; // the stream over a PakFile given to Open
    int mSize = 0;
    std::unique_ptr<unsigned char[]> mData;
    std::size_t mCapacity = 0;  // of mData
    int mPosition = 0;
    bool mBomPending = false;
    bool mSwap = false;
    bool mStopped = false;
    int mEncoding = UTF_ENCODING_UTF8;
};

} // namespace Brio
