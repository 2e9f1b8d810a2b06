/*
 * Checks that bytes in memory, a file on disk and an entry of a mounted archive read, seek and
 * report their position alike. The tests write small archives and files into a temporary folder,
 * mount the archives through the shared pak interface and open streams by name with
 * OpenDataStream. Each mount has a prefix of its own, so entries of one test do not answer the
 * names of another.
 */
#include "framework/files/PakInterface.h"

#include "support/PakFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Brio;
using BrioTest::TempFolder;
using BrioTest::WritePak;
using BrioTest::WritePakImage;

TEST(MemoryStream, ReadsAndSeeksWithinItsBytes)
{
    MemoryStream reader(std::vector<std::uint8_t>{1, 2, 3});
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(reader.Read(buffer, 2), 2u);
    EXPECT_EQ(reader.Tell(), 2u);
    // One byte of three is left, so a request for eight returns 1 and puts that byte at the start
    // of the buffer.
    EXPECT_EQ(reader.Read(buffer, 8), 1u);
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(reader.Read(buffer, 8), 0u);
    EXPECT_TRUE(reader.Seek(3));
    // Offset 3, the end itself, is a valid position; one past it is refused and the position
    // stays.
    EXPECT_FALSE(reader.Seek(4));
    EXPECT_EQ(reader.Tell(), 3u);
    EXPECT_EQ(reader.Size(), 3u);

    const char text[] = "view";
    MemoryStream view(text, 4);
    std::string out(4, '\0');
    // Asks for more than `out` holds: the view's length of 4 bounds what is written.
    EXPECT_EQ(view.Read(out.data(), 8), 4u);
    EXPECT_EQ(out, "view");
}

// An archive entry, a real file and a buffer holding the same bytes read alike.
TEST(ReadStream, ArchiveEntryFileAndMemoryReadAlike)
{
    std::string content;
    // The pattern repeats after 251 bytes, which is no power of two, so a block read twice or out
    // of place changes the text.
    for (int i = 0; i < 70000; ++i)
        content += static_cast<char>(i * 7 % 251);
    TempFolder tmp;
    ASSERT_NE(GetPakInterface(), nullptr);
    ASSERT_TRUE(GetPakInterface()->MountArchive(
        WritePak(tmp, "s.pak", {{"before", "xyz"}, {"e.bin", content}}), "Alike\\"));
    const std::string path = tmp.Write("e.bin", content);

    // The name differs from the mounted one in case and slash, and still has to find the entry.
    const std::unique_ptr<ReadStream> entry = OpenDataStream("alike/E.BIN");
    const std::unique_ptr<ReadStream> file = FileStream::Open(path);
    MemoryStream memory(content);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(file, nullptr);
    ReadStream* const streams[] = {entry.get(), file.get(), &memory};
    for (std::size_t k = 0; k < 3; ++k) {
        ReadStream& s = *streams[k];
        EXPECT_EQ(s.Size(), content.size()) << k;
        std::vector<std::uint8_t> whole;
        ASSERT_TRUE(ReadWholeStream(s, whole)) << k;
        EXPECT_EQ(std::string(whole.begin(), whole.end()), content) << k;
        ASSERT_TRUE(s.Seek(content.size() - 3)) << k;
        char tail[8] = {};
        EXPECT_EQ(s.Read(tail, sizeof tail), 3u) << k;
        EXPECT_EQ(std::string(tail, 3), content.substr(content.size() - 3)) << k;
        EXPECT_EQ(s.Tell(), content.size()) << k;
        EXPECT_FALSE(s.Seek(content.size() + 1)) << k;
        EXPECT_EQ(s.Tell(), content.size()) << k;
    }
}

TEST(ReadStream, DataStreamsOpenThroughThePakLayer)
{
    ASSERT_NE(GetPakInterface(), nullptr);
    TempFolder tmp;
    ASSERT_TRUE(GetPakInterface()->MountArchive(WritePak(tmp, "d.pak", {{"a.txt", "archived"}}),
                                                "StreamOpen\\"));
    tmp.Write("real.txt", "on disk");
    for (const auto& [name, expected] : std::vector<std::pair<std::string, std::string>>{
             {"streamopen/A.TXT", "archived"}, {tmp.Path("real.txt"), "on disk"}}) {
        auto stream = OpenDataStream(name);
        ASSERT_NE(stream, nullptr) << name;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(ReadWholeStream(*stream, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    }
    EXPECT_EQ(OpenDataStream("streamopen/missing.txt"), nullptr);
}
