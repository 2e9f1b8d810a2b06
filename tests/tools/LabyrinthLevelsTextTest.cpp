// The labyrinth levels' text as the demo-data builder reads it, and the level files it writes.

#include "tools/datagen/LabyrinthLevels.h"

#include <gtest/gtest.h>

using namespace Brio;
using namespace Brio::DataGen;

namespace {

// Lays a number out as four bytes, lowest first, so 3 becomes 03 00 00 00 whatever the byte order
// of the machine running the test. The cast to unsigned keeps the shift well defined for negative
// values.
std::string Int32(int value)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((static_cast<unsigned>(value) >> (8 * i)) & 0xFF));
    return out;
}

} // namespace

TEST(LabyrinthLevelsText, WritesEachLevelFileFromItsGrid)
{
    // The text mixes what the reader has to accept: a comment before the first level, a CRLF line
    // end, a blank line after a grid, and a blank line and a comment between two rows of one grid,
    // which still count as neighbouring rows.
    const std::string text = "; two levels\n"
                             "level a/1.bin\r\n"
                             "S.k#\n"
                             "##.G\n"
                             "\n"
                             "level a/2.bin\n"
                             "G...\n"
                             "\n"
                             "; a comment inside the grid\n"
                             "..S.\n";
    std::vector<PakWriterEntry> files{{"other.xml", "<x/>", 0}, {kLabyrinthLevelsName, text, 0}};
    std::vector<PakWriterEntry> built;
    std::string error;
    ASSERT_TRUE(AddLabyrinthLevels(files, built, error)) << error;
    // The levels text is taken out of the list once it is read, and the unrelated entry stays.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "other.xml");
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0].name, "a\\1.bin");
    // Two characters each way make one cell, so the 4 by 2 grid is written as 2 by 1. Then come
    // the start S at (0, 0), the goal G at (3, 1), and one byte per character: first the walls
    // '#', then the keys 'k'. The explicit length 8 is needed because a literal starting with a
    // zero byte would otherwise give an empty string.
    EXPECT_EQ(built[0].data, Int32(2) + Int32(1) + Int32(0) + Int32(0) + Int32(3) + Int32(1) +
                                 std::string("\0\0\0\1\1\1\0\0", 8) + std::string("\0\0\1\0\0\0\0\0", 8));
    EXPECT_EQ(built[1].name, "a\\2.bin");
    // Here S stands at (2, 1) and G at (0, 0). The start is written first although G comes first
    // in the grid.
    EXPECT_EQ(built[1].data.substr(0, 24), Int32(2) + Int32(1) + Int32(2) + Int32(1) + Int32(0) + Int32(0));

    // A list without the levels text is no error. Nothing is removed, and the two files built
    // before stay as they were.
    std::vector<PakWriterEntry> none{{"other.xml", "<x/>", 0}};
    EXPECT_TRUE(AddLabyrinthLevels(none, built, error));
    EXPECT_EQ(none.size(), 1u);
    EXPECT_EQ(built.size(), 2u);
}

TEST(LabyrinthLevelsText, RefusesBadTextWithItsLine)
{
    // 130 characters are 65 cells, one over the limit. The row that uses this keeps the length
    // even and has one S and one G, so only the size can be refused.
    const std::string wide(130, '.');
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"S.\n", "line 1: a grid row before the first 'level' line"},
        {"level a.bin\nS.x.\n..G.\n", "line 2: a grid row holds only"},
        {"level a.txt\n", "line 1: level <path of a .bin file>"},
        {"level ../a.bin\n", "line 1: level <path of a .bin file>"},
        {"level a.bin\nSG\n..\nlevel a.bin\n", "line 4: level written twice: a.bin"},
        {"level a.bin\n", "line 1: the level has no grid"},
        {"level a.bin\nS.\n.G.\n", "line 1: the grid's rows differ in length"},
        {"level a.bin\nS.G\n...\n", "line 1: a grid has an even number"},
        {"level a.bin\nS.\n.G\n..\n", "line 1: a grid has an even number"},
        {"level a.bin\nSS\nG.\n", "line 1: a grid has one start 'S' and one goal 'G'"},
        {"level a.bin\nS.\n..\nlevel b.bin\nSG\n..\n", "line 1: a grid has one start 'S' and one goal 'G'"},
        {"level a.bin\nS" + wide.substr(2) + "G\n" + wide + "\n", "line 1: a grid has at most 64 cells"},
    };
    for (const auto& c : cases) {
        std::vector<LabyrinthLevel> levels;
        std::string error;
        EXPECT_FALSE(ParseLabyrinthLevels(c.text, levels, error)) << c.text;
        // Just the beginning of the message is compared. Faults of a whole grid carry the line of
        // its 'level' statement, while a bad row carries its own line.
        EXPECT_EQ(error.compare(0, c.error.size(), c.error), 0) << error;
    }

    // A single row is half a cell high. Through AddLabyrinthLevels the message also gets the name
    // of the text in front, so it is compared in full here.
    std::vector<PakWriterEntry> files{{kLabyrinthLevelsName, "level a.bin\nS.\n", 0}};
    std::vector<PakWriterEntry> built;
    std::string error;
    EXPECT_FALSE(AddLabyrinthLevels(files, built, error));
    EXPECT_EQ(error, std::string(kLabyrinthLevelsName) + " line 1: a grid has an even number of half-cells each way");
}
