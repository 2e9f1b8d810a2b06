// The labyrinth level file read through the pak file functions: the grids, the tileset frame of
// every wall pattern, the keys, the refused files and what a refused or missing file leaves.
#include "LabTestSupport.h"

#include <gtest/gtest.h>

#include <array>

using namespace BrioTest;
using Brio::cLabLevel;

namespace {

// The wall bytes of a cell (top-left, top-right, bottom-left, bottom-right) of each tileset frame.
constexpr std::array<std::array<char, 4>, 16> kFramePatterns = {{
    {1, 1, 0, 0}, {0, 0, 1, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 0, 0}, {0, 0, 1, 0},
    {0, 1, 0, 0}, {0, 0, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}, {1, 0, 1, 1}, {0, 1, 1, 1},
    {1, 1, 1, 1}, {0, 1, 1, 0}, {1, 0, 0, 1}, {0, 0, 0, 0},
}};

// Layers of a W x H-cell level, 2W x 2H bytes each, row after row.
struct Layers {
    // The members are initialised in the order they are declared, so walls must stay declared
    // before items, which starts as a copy of it. A 12 x 9 level gets 4 * 12 * 9 = 432 zero bytes
    // in each layer, which means no walls and no items.
    Layers(int width, int height)
        : columns(2 * width), walls(static_cast<std::size_t>(4 * width * height), '\0'), items(walls)
    {
    }
    // Takes half-cell coordinates and does no range check. With 24 columns, half-cell (5, 6) is
    // byte 6 * 24 + 5 = 149.
    char& Wall(int column, int row) { return walls[static_cast<std::size_t>(row * columns + column)]; }
    char& Item(int column, int row) { return items[static_cast<std::size_t>(row * columns + column)]; }
    // Takes cell coordinates and writes the four half-cells the cell covers: cell (5, 2) covers
    // columns 10 and 11 of rows 4 and 5. The pattern runs top-left, top-right, bottom-left,
    // bottom-right.
    void SetCell(int cellColumn, int cellRow, const std::array<char, 4>& pattern)
    {
        Wall(2 * cellColumn, 2 * cellRow) = pattern[0];
        Wall(2 * cellColumn + 1, 2 * cellRow) = pattern[1];
        Wall(2 * cellColumn, 2 * cellRow + 1) = pattern[2];
        Wall(2 * cellColumn + 1, 2 * cellRow + 1) = pattern[3];
    }

    // Half-cells in a row, twice the width in cells; it is the stride of both layers.
    int columns;
    std::string walls;
    std::string items;
};

// An all-free 12 x 9-cell level, start (12, 8), goal (20, 15).
std::string PlainLevel()
{
    // The file comes to 24 header bytes and two layers of 432, 888 in all. The refusal cases below
    // count on that size.
    const Layers layers(12, 9);
    return LevelFile(12, 9, {12, 8}, {20, 15}, layers.walls, layers.items);
}

// Checks the state of a level that has not taken in a file: a free 12 x 9 grid without keys. A
// failed ASSERT in here leaves this helper only, and the calling test goes on.
void ExpectDefaultLevel(const cLabLevel& level)
{
    EXPECT_EQ(level.GetWidth(), 12);
    EXPECT_EQ(level.GetHeight(), 9);
    EXPECT_EQ(Cell(level.GetStartColumn(), level.GetStartRow()), Cell(2, 1));
    // Row 31 lies below the 18 rows of the grid, so no route can lead to this goal.
    EXPECT_EQ(Cell(level.GetGoalColumn(), level.GetGoalRow()), Cell(1, 31));
    EXPECT_EQ(level.GetKeysRemaining(), 0);
    for (int row = 0; row < level.GetRows(); ++row)
        for (int column = 0; column < level.GetColumns(); ++column)
            ASSERT_TRUE(level.IsFree(column, row) && level.ItemAt(column, row) == 0) << column << ", " << row;
}

// Loads between the start and the end of a capture and returns what was written to standard error.
// Google Test allows one such capture at a time, so callers must not have one open.
std::string LoadCapturingErrors(cLabLevel& level, const std::string& bytes, bool& loaded)
{
    testing::internal::CaptureStderr();
    loaded = LoadInto(level, bytes);
    return testing::internal::GetCapturedStderr();
}

} // namespace

// Puts every tileset frame into one level, so that each wall pattern is checked against its frame
// number.
TEST(LabLevelFile, ReadsTheGridsTileFramesAndKeys)
{
    Layers layers(12, 9);
    // Frames 0 to 11 fill the first row of cells, and 12 to 15 the first four cells of the second.
    for (int frame = 0; frame < 12; ++frame)
        layers.SetCell(frame, 0, kFramePatterns[static_cast<std::size_t>(frame)]);
    for (int frame = 12; frame < 16; ++frame)
        layers.SetCell(frame - 12, 1, kFramePatterns[static_cast<std::size_t>(frame)]);
    // It lands on half-cell (10, 4). The cell is expected to get frame 0, although its pattern is
    // not that of frame 0.
    layers.SetCell(5, 2, {2, 0, 0, 0}); // a wall byte that matches no pattern
    // The three item values a file may hold besides 0. Each counts as one key and reads back as
    // the same pair of flags.
    layers.Item(4, 10) = 1;
    layers.Item(5, 10) = 2;
    layers.Item(6, 10) = 3;
    const auto level = LoadLevel(LevelFile(12, 9, {12, 8}, {20, 15}, layers.walls, layers.items));
    ASSERT_NE(level, nullptr);

    EXPECT_EQ(level->GetWidth(), 12);
    EXPECT_EQ(level->GetHeight(), 9);
    EXPECT_EQ(level->GetColumns(), 24);
    EXPECT_EQ(level->GetRows(), 18);
    EXPECT_EQ(Cell(level->GetStartColumn(), level->GetStartRow()), Cell(12, 8));
    EXPECT_EQ(Cell(level->GetGoalColumn(), level->GetGoalRow()), Cell(20, 15));
    EXPECT_EQ(Cell(level->GetCharacterColumn(), level->GetCharacterRow()), Cell(12, 8));

    int tiles = 0;
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 12; ++column, ++tiles) {
            // Frame 15 is the pattern without walls, which the untouched cells have.
            int expected = 15;
            if (row == 0)
                expected = column;
            else if (row == 1 && column < 4)
                expected = 12 + column;
            else if (row == 2 && column == 5)
                expected = 0;
            EXPECT_EQ(level->GetTileIndex(column, row), expected) << "cell " << column << ", " << row;
            EXPECT_EQ(level->TileIndexAt(column, row), expected) << "cell " << column << ", " << row;
        }
    }
    // Guards the loops themselves: 12 * 9 = 108 cells were compared.
    EXPECT_EQ(tiles, 108);
    EXPECT_EQ(level->WallAt(10, 4), 2);
    EXPECT_FALSE(level->IsFree(10, 4)) << "a wall byte of 2 blocks";
    EXPECT_TRUE(level->IsFree(11, 4));
    // Just past the left and right edges, and below, past the bottom: outside the grid the lookup
    // answers 0 instead of reading the array.
    for (const int outside : {-1, 12})
        EXPECT_EQ(level->TileIndexAt(outside, 0), 0);
    EXPECT_EQ(level->TileIndexAt(0, 9), 0);

    EXPECT_EQ(level->GetKeysRemaining(), 3);
    for (const int column : {4, 5, 6})
        EXPECT_EQ(level->ItemAt(column, 10), cLabLevel::kKeyHere | cLabLevel::kKeyHome) << column;
    EXPECT_EQ(level->ItemAt(7, 10), 0);
}

// The two ends of the accepted range of 1 to 64 cells each way.
TEST(LabLevelFile, LevelsOfOneAndOfSixtyFourCellsEachWayLoad)
{
    const auto small = LoadLevel(LevelFile(1, 1, {0, 0}, {1, 1}, std::string(4, '\0'), std::string(4, '\0')));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetColumns(), 2);
    EXPECT_EQ(small->GetTileIndex(0, 0), 15);

    // Two layers of 16384 bytes and the 24-byte header make 32792, the largest size a level file
    // can have.
    const std::string layer(128 * 128, '\0');
    const auto large = LoadLevel(LevelFile(64, 64, {0, 0}, {127, 127}, layer, layer));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->GetRows(), 128);
}

TEST(LabLevelFile, RefusesBadFilesNamingTheFileAndLeavingTheLevelAsItWas)
{
    const std::string plain = PlainLevel();
    // Returns a copy of the plain file with one header field replaced. The fields are four bytes
    // each: width at 0, height at 4, start at 8 and 12, goal at 16 and 20.
    const auto header = [&](std::size_t offset, std::int32_t value) {
        std::string bytes = plain;
        std::string field;
        PutInt32(field, value);
        bytes.replace(offset, 4, field);
        return bytes;
    };
    const auto withByte = [&](std::size_t offset, char value) {
        std::string bytes = plain;
        bytes[offset] = value;
        return bytes;
    };
    // The walls follow the header at byte 24, and the items follow the 432 wall bytes, at byte
    // 456.
    const std::size_t walls = cLabLevel::kHeaderSize;
    const std::size_t items = walls + 24 * 18;
    // The reason is a part of the message, searched for and not compared whole.
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Each entry spoils an otherwise valid file, so the reason named belongs to that fault. The
    // width 0x0100000C is 16777228, but its lowest byte alone is a valid 12, so a reader that kept
    // just that byte would let it pass. The goal on a wall uses a wall byte of 3, which shows that
    // values other than 1 block too.
    const Case cases[] = {
        {"shorter than the header", plain.substr(0, 20), "20 bytes long, shorter than its 24-byte header"},
        {"no columns", header(0, 0), "0 x 9 cells; a level has 1 to 64"},
        {"65 columns", header(0, 65), "65 x 9 cells"},
        {"negative rows", header(4, -1), "12 x -1 cells"},
        {"a width with its high byte set", header(0, 0x0100000C), "16777228 x 9 cells"},
        {"one byte short", plain.substr(0, plain.size() - 1), "887 bytes long; a level of 12 x 9 cells has 888"},
        {"one byte long", plain + '\0', "889 bytes long"},
        {"far too long", plain + std::string(40000, '\0'), "more than 32792 bytes long"},
        {"start right of the grid", header(8, 24), "start (24, 8) lies outside its 24 x 18 half-cells"},
        {"start above the grid", header(12, -1), "start (12, -1) lies outside"},
        {"start on a wall", withByte(walls + 8 * 24 + 12, 1), "start (12, 8) lies on a wall"},
        {"goal below the grid", header(20, 18), "goal (20, 18) lies outside"},
        {"goal on a wall", withByte(walls + 15 * 24 + 20, 3), "goal (20, 15) lies on a wall"},
        {"an item byte of 4", withByte(items + 6 * 24 + 5, 4), "item byte of half-cell (5, 6) is 4; items are 0 to 3"},
        {"an item byte of 255", withByte(items + 17 * 24 + 23, '\xff'), "(23, 17) is 255"},
        {"a key on a wall",
         [&] {
             // Needs two changes at half-cell (5, 6): the wall at byte 24 + 149 and the key at
             // byte 456 + 149. The key alone would be valid.
             std::string bytes = withByte(walls + 6 * 24 + 5, 1);
             bytes[items + 6 * 24 + 5] = 1;
             return bytes;
         }(),
         "the key of half-cell (5, 6) lies on a wall and can never be taken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cLabLevel level;
        // Starts true, so the false expected below has to come from the load.
        bool loaded = true;
        const std::string error = LoadCapturingErrors(level, c.bytes, loaded);
        EXPECT_FALSE(loaded);
        EXPECT_NE(error.find(std::string("\"") + kLevelName + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        ExpectDefaultLevel(level);
    }

    // A level read before stays.
    cLabLevel level;
    // The plain level's goal differs from the default one, so the last check tells a kept level
    // from one that was reset.
    ASSERT_TRUE(LoadInto(level, plain));
    bool loaded = true;
    LoadCapturingErrors(level, header(0, 0), loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(Cell(level.GetGoalColumn(), level.GetGoalRow()), Cell(20, 15));
}

TEST(LabLevelFile, FilesCutShortAreRefused)
{
    const std::string plain = PlainLevel();
    // The cuts run from 0 to 832 of the 888 bytes. Size 0 falls short of the header, 55 to 444 end
    // within the walls, and 499 to 832 within the items.
    for (std::size_t sixteenth = 0; sixteenth < 16; ++sixteenth) {
        const std::size_t size = plain.size() * sixteenth / 16;
        SCOPED_TRACE(size);
        cLabLevel level;
        bool loaded = true;
        const std::string error = LoadCapturingErrors(level, plain.substr(0, size), loaded);
        EXPECT_FALSE(loaded);
        EXPECT_NE(error.find("is refused"), std::string::npos) << error;
        ExpectDefaultLevel(level);
    }
}

TEST(LabLevelFile, AMissingFileLeavesTheDefaultLevelWhoseGoalCannotBeReached)
{
    cLabLevel level;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(level.LoadFromFile("labtest/absent.bin"));
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("\"labtest/absent.bin\" cannot be opened"), std::string::npos) << error;
    ExpectDefaultLevel(level);
    EXPECT_EQ(Cell(level.GetCharacterColumn(), level.GetCharacterRow()), Cell(2, 1));
    // The goal is outside the grid, so the search gives no path even though the whole grid is
    // free.
    EXPECT_EQ(level.FindPath(level.GetGoalColumn(), level.GetGoalRow()), nullptr);
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 12; ++column)
            EXPECT_EQ(level.GetTileIndex(column, row), 15) << "the tiles follow the free grid";
}

// The old grid has a wall at (0, 0) and a key at (3, 0), both inside the new size, so the checks
// show that the resize clears them and does not carry them over.
TEST(LabLevelFile, ResizeGivesClearGridsWithTheCharacterOnTheStart)
{
    const auto level = LoadLevel(GridFile({"#S.k", "#..G"}));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetKeysRemaining(), 1);
    level->Resize(3, 2);
    EXPECT_EQ(level->GetColumns(), 6);
    EXPECT_EQ(level->GetRows(), 4);
    EXPECT_EQ(level->GetKeysRemaining(), 0);
    EXPECT_TRUE(level->IsFree(0, 0));
    EXPECT_EQ(level->ItemAt(3, 0), 0);
    // The start at (1, 0) survives the resize.
    EXPECT_EQ(Cell(level->GetCharacterColumn(), level->GetCharacterRow()), Cell(1, 0));

    // Sizes are clamped, not refused: too many cells become the maximum and a negative count
    // becomes 0, which a level file itself may not have.
    level->Resize(100, -3);
    EXPECT_EQ(level->GetWidth(), cLabLevel::kMaxCells);
    EXPECT_EQ(level->GetHeight(), 0);
}
