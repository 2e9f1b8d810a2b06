/*
 * Checks UTFReader's decoding, seeking, skipping and whole-text reading on short byte strings with
 * known results, and on an archive entry cut short on disk. ReaderOver holds the bytes together
 * with the reader on them, and Decode drains such a reader one character at a time into a string
 * for comparison. The calls on one reader share its position, so their order within a test
 * matters.
 */
#include "framework/files/UTFReader.h"

#include "support/PakFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Brio;
using BrioTest::TempFolder;
using BrioTest::WritePak;
using BrioTest::WritePakImage;

namespace {

// A reader over the bytes, opened with an encoding and perhaps forced to another one
// afterwards, as the XML reader does.
class ReaderOver {
public:
    // A negative forced value keeps the encoding chosen by Open. SetEncoding comes after Open so
    // that it overrides what a mark selected.
    ReaderOver(const std::string& bytes, int encoding, int forced = -1, bool load = true)
        : mBytes(bytes)
    {
        mReader.Open(mBytes, encoding);
        if (forced >= 0)
            mReader.SetEncoding(forced);
        if (load)
            mReader.LoadToMemory();
    }
    UTFReader& operator*() { return mReader; }
    UTFReader* operator->() { return &mReader; }

private:
    // Declared before mReader because the reader is opened on this stream: members are destroyed
    // in reverse order, so the stream outlives the reader.
    MemoryStream mBytes;
    UTFReader mReader;
};

// Every character up to the end or an error; an error shows as '!'.
std::wstring Decode(UTFReader& reader)
{
    std::wstring out;
    wchar_t c;
    bool error = false;
    // The cap ends the loop even if a reader reports errors without moving on. The flag is not
    // cleared here between calls, so "!q" for the bytes 80 71 relies on ReadChar clearing it
    // before the end is reached.
    for (int guard = 0; guard < 100; ++guard) {
        if (reader.ReadChar(c, error))
            out.push_back(c);
        else if (error)
            out.push_back(L'!');
        else
            break;
    }
    return out;
}

} // namespace

TEST(UTFReader, DecodesEachEncoding)
{
    // Bytes that contain zeros carry an explicit length, since a plain literal would stop at the
    // first zero.
    const struct {
        const char* what;
        std::string bytes;
        int encoding, forced;
        // One damaged sequence costs one '!': E0 80 80 before 'z' gives "!z", and C3 before '('
        // swallows the '(' too. A four-byte or five-byte form is no error but becomes one U+FFFD.
        std::wstring expected;
        // A mark turns 0 into 2, 3 or 5 unless another encoding is forced. Without a mark the
        // requested number stays, even the unknown 9, which yields neither characters nor an
        // error.
        int encodingAfter;
    } cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF" "a\xC3\xA9", 0, -1, L"a\u00e9", 2},
        {"UTF-8", "x\xE4\xB8\xAD" "y", 0, -1, L"x\u4e2dy", 0},
        {"mark inside", "a\xEF\xBB\xBF" "b", 0, -1, L"a\uFEFFb", 0},
        {"8-bit forced over a mark", "\xEF\xBB\xBF\xE9", 0, 1, L"\u00e9", 1},
        {"8-bit high bytes", "\xE9\x80\xFF", 1, -1, L"\u00e9\u0080\u00ff", 1},
        {"UTF-16 big-endian mark", std::string("\xFE\xFF\x00" "A\x00" "B", 6), 0, -1, L"AB", 5},
        {"UTF-16 little-endian mark", std::string("\xFF\xFE" "A\x00\x34\x12", 6), 0, -1, L"A\u1234", 3},
        {"UTF-16 without mark", std::string("A\x00" "B\x00" "C", 5), 4, -1, L"AB", 4},
        {"UTF-16 surrogates pass", std::string("\x3D\xD8\x00\xDE", 4), 4, -1, L"\xD83D\xDE00", 4},
        {"beyond U+FFFF", "\xF0\x9F\x98\x80", 0, -1, L"\uFFFD", 0},
        {"five-byte form", "\xF8\x88\x80\x80\x80", 0, -1, L"\uFFFD", 0},
        {"over-long two bytes", "\xC0\x80", 0, -1, L"!", 0},
        {"over-long three bytes", "\xE0\x80\x80z", 0, -1, L"!z", 0},
        {"surrogate", "\xED\xA0\x80", 0, -1, L"!", 0},
        {"U+FFFF", "\xEF\xBF\xBF", 0, -1, L"!", 0},
        {"broken sequence", "a\xC3(b", 0, -1, L"a!b", 0},
        {"cut sequence", "a\xE4\xB8", 0, -1, L"a!", 0},
        {"stray continuation", "\x80q", 0, -1, L"!q", 0},
        {"two bytes are no mark", "\xFF\xFE", 0, -1, L"!!", 0},
        {"unknown encoding", "abc", 9, -1, L"", 9},
        {"empty", "", 0, -1, L"", 0},
    };
    for (const auto& c : cases) {
        ReaderOver reader(c.bytes, c.encoding, c.forced);
        EXPECT_EQ(Decode(*reader), c.expected) << c.what;
        EXPECT_EQ(reader->GetEncoding(), c.encodingAfter) << c.what;
        EXPECT_EQ(reader->GetSize(), static_cast<int>(c.bytes.size())) << c.what;
    }
}

TEST(UTFReader, DecodesStraightFromTheFileToo)
{
    ReaderOver reader("\xEF\xBB\xBF" "a\xC3\xA9\xE4\xB8\xAD!", 0, -1, false);
    EXPECT_EQ(Decode(*reader), L"a\u00e9\u4e2d!");
    EXPECT_EQ(reader->GetData(), nullptr);
}

TEST(UTFReader, SeeksInsideTheCopy)
{
    ReaderOver reader("0123456789", 1);
    // Origins 0, 1 and 2 count from the start, the current position and the end, and targets are
    // clamped to 0 and 10. Rows with origin 1 build on the row before: 4 plus 3 is 7, then 50 more
    // stops at 10.
    const struct {
        int offset, origin, expected;
    } cases[] = {{0, 2, 10}, {-5, 2, 5}, {-3, 0, 0}, {4, 0, 4}, {3, 1, 7},
                 {50, 1, 10}, {-50, 1, 0}, {20, 0, 10}, {4, 2, 10}, {-40, 2, 0}, {2, 7, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(reader->Seek(c.offset, c.origin), 0);
        EXPECT_EQ(reader->GetPosition(), c.expected) << c.offset << " from " << c.origin;
    }
    reader->Seek(8, 0);
    char two[4] = {};
    EXPECT_EQ(reader->Read(two, 1, 4), 2);
    EXPECT_STREQ(two, "89");
    EXPECT_EQ(reader->SetByte(0, 'X'), 0);
    EXPECT_EQ(reader->SetByte(10, 'X'), 10);
    EXPECT_EQ(reader->GetData()[0], 'X');
}

TEST(UTFReader, SkipsAndReadsUntil)
{
    ReaderOver reader("abc'd  \t e;f--->g-- -->h", 0);
    std::wstring text;
    wchar_t c = 0;
    EXPECT_TRUE(reader->ReadUntilAny(text, c, L"'"));
    EXPECT_EQ(text, L"abc");
    EXPECT_EQ(c, L'\'');
    EXPECT_TRUE(reader->SkipPast(L'd'));
    reader->SkipWhileAny(L" \t", c);
    EXPECT_EQ(c, L'e');
    EXPECT_TRUE(reader->SkipUntilAny(L";", c));
    // A comment end after one dash too many is still found.
    EXPECT_TRUE(reader->SkipPastString(L"-->"));
    bool error;
    ASSERT_TRUE(reader->ReadChar(c, error));
    EXPECT_EQ(c, L'g');
    EXPECT_TRUE(reader->SkipPastString(L"-->"));
    ASSERT_TRUE(reader->ReadChar(c, error));
    EXPECT_EQ(c, L'h');
    EXPECT_FALSE(reader->SkipPast(L'z'));
    EXPECT_FALSE(reader->SkipPastString(L"-->"));

    ReaderOver bytes("\xEF\xBB\xBFk=v\xE9;xx--->yaab", 0);
    std::string btext;
    char b = 0;
    EXPECT_TRUE(bytes->ReadUntilAnyByte(btext, b, "="));
    EXPECT_EQ(btext, "k"); // the mark is skipped
    EXPECT_TRUE(bytes->SkipUntilAnyByte(";", b));
    EXPECT_TRUE(bytes->SkipWhileAnyByte("x", b));
    EXPECT_EQ(b, '-');
    EXPECT_TRUE(bytes->SkipPastByteString("-->"));
    EXPECT_TRUE(bytes->SkipPastByteString("aab"));
    EXPECT_FALSE(bytes->SkipPastByte('q'));
    EXPECT_FALSE(bytes->SkipWhileAnyByte("x", b));
}

TEST(UTFReader, ReadAll)
{
    ReaderOver good("h\xC3\xA9llo", 0, -1, false);
    std::wstring text;
    // Starts as true so that a successful ReadAll has to clear it. The result counts characters, 5
    // for these 6 bytes.
    bool error = true;
    EXPECT_EQ(good->ReadAll(text, error), 5);
    EXPECT_FALSE(error);
    EXPECT_EQ(text, L"h\u00e9llo");

    ReaderOver bad("ok\xFF", 0, -1, false);
    // A bad byte makes the result -1, yet the characters before it are kept and replace the
    // earlier contents of text.
    EXPECT_EQ(bad->ReadAll(text, error), -1);
    EXPECT_TRUE(error);
    EXPECT_EQ(text, L"ok");
}

TEST(UTFReader, KeepsOnlyTheBytesThatArrived)
{
    // An archive cut short after it was mounted: its entry promises more than it gives.
    TempFolder tmp;
    const std::string path = WritePak(tmp, "cut.pak", {{"t.txt", "hello world"}});
    ASSERT_TRUE(GetPakInterface()->MountArchive(path, "CutTest\\"));
    // The entry's 11 bytes lose their last 5, so "hello " is what remains to be read.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 5);

    PakFile* file = PakFOpen("cuttest/t.txt", "rb");
    ASSERT_NE(file, nullptr);
    UTFReader reader(file, UTF_ENCODING_UTF8);
    std::wstring text;
    bool error = true;
    EXPECT_EQ(reader.ReadAll(text, error), 6);
    EXPECT_FALSE(error);
    EXPECT_EQ(text, L"hello ");
    EXPECT_EQ(reader.GetSize(), 6);
    PakFClose(file);
}
