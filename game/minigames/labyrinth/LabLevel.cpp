/*
 * Reads a labyrinth level from its file into half-cell grids and answers tile and route questions
 * about them. Loading goes through three stages: the bytes are read up to a fixed limit, checked
 * as a whole, and only then written into the level, so a refused file changes nothing. The
 * accepted start, goal and size rebuild the grids and the character, after which the two layers
 * are copied in, keys counted and tile frames worked out. The wall grid then serves both the tile
 * frames and the route search, which reads it through the level passed to it.
 */
#include "game/minigames/labyrinth/LabLevel.h"

#include "framework/files/PakInterface.h"
#include "framework/scene/ImageRenderable.h"
#include "game/minigames/labyrinth/LabPathSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace Brio {

namespace {

constexpr int kDefaultLevelWidth = 12;
constexpr int kDefaultLevelHeight = 9;
// Each cell has four half-cells with one wall byte and one item byte apiece, hence 8 bytes a cell:
// 24 + 8 x 64 x 64 = 32792.
constexpr std::size_t kMaxLevelFileSize =
    cLabLevel::kHeaderSize + 8 * static_cast<std::size_t>(cLabLevel::kMaxCells) * cLabLevel::kMaxCells;

// The wall bytes of a cell (top-left, top-right, bottom-left, bottom-right) for each tileset
// frame, in frame order.
constexpr unsigned char kTilePatterns[16][4] = {
    {1, 1, 0, 0}, {0, 0, 1, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 0, 0}, {0, 0, 1, 0},
    {0, 1, 0, 0}, {0, 0, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}, {1, 0, 1, 1}, {0, 1, 1, 1},
    {1, 1, 1, 1}, {0, 1, 1, 0}, {1, 0, 0, 1}, {0, 0, 0, 0},
};

std::int32_t LevelInt32(const unsigned char* bytes)
{
    // Each byte is widened to unsigned before its shift, because a high byte of 128 or more
    // shifted by 24 would overflow a signed int. The result does not depend on the machine's byte
    // order: 12, 0, 0, 0 gives 12, and four bytes of 255 give -1.
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return static_cast<std::int32_t>(value);
}

// At most `limit` bytes of an open file.
std::vector<unsigned char> ReadLevelBytes(PakFile* file, std::size_t limit)
{
    std::vector<unsigned char> bytes(limit);
    std::size_t size = 0;
    // A read may return fewer bytes than asked, so reading goes on until the limit is reached or a
    // read yields nothing.
    while (size < limit) {
        const std::size_t n = PakFRead(bytes.data() + size, 1, limit - size, file);
        if (n == 0)
            break;
        size += n;
    }
    bytes.resize(size);
    return bytes;
}

std::string HalfCellText(int column, int row)
{
    return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

// The level file's header values, checked against its bytes; empty when it is sound, else why
// it is refused.
struct LevelHeader {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t startColumn = 0;
    std::int32_t startRow = 0;
    std::int32_t goalColumn = 0;
    std::int32_t goalRow = 0;
};

// The header is filled in before its values are judged, so the caller may use it only when the
// returned text is empty. The checks run in an order where each makes the next one's indexing
// valid.
std::string CheckLevelFile(const std::vector<unsigned char>& bytes, LevelHeader& header)
{
    if (bytes.size() < cLabLevel::kHeaderSize)
        return "it is " + std::to_string(bytes.size()) + " bytes long, shorter than its " +
               std::to_string(cLabLevel::kHeaderSize) + "-byte header";
    header.width = LevelInt32(&bytes[0]);
    header.height = LevelInt32(&bytes[4]);
    header.startColumn = LevelInt32(&bytes[8]);
    header.startRow = LevelInt32(&bytes[12]);
    header.goalColumn = LevelInt32(&bytes[16]);
    header.goalRow = LevelInt32(&bytes[20]);
    const std::string size = std::to_string(header.width) + " x " + std::to_string(header.height);
    if (header.width < 1 || header.width > cLabLevel::kMaxCells || header.height < 1 ||
        header.height > cLabLevel::kMaxCells)
        return "it has " + size + " cells; a level has 1 to " + std::to_string(cLabLevel::kMaxCells) +
               " cells each way";
    // The range check above must come first: it keeps both sides between 2 and 128 half-cells, so
    // the products below cannot overflow. For 12 x 9 cells a layer is 24 x 18 = 432 bytes and the
    // file must have exactly 24 + 864 = 888.
    const std::size_t columns = 2 * static_cast<std::size_t>(header.width);
    const std::size_t rows = 2 * static_cast<std::size_t>(header.height);
    const std::size_t layer = columns * rows;
    const std::size_t expected = cLabLevel::kHeaderSize + 2 * layer;
    // The reader stops one byte past the limit, so the true length of a larger file is unknown and
    // the message says "more than" the limit.
    if (bytes.size() != expected)
        return "it is " + std::string(bytes.size() > kMaxLevelFileSize ? "more than " : "") +
               std::to_string(std::min(bytes.size(), kMaxLevelFileSize)) + " bytes long; a level of " + size +
               " cells has " + std::to_string(expected);

    const unsigned char* walls = bytes.data() + cLabLevel::kHeaderSize;
    const unsigned char* items = walls + layer;
    // Negative values are tested before the casts, which would turn them into huge unsigned
    // numbers, and the bounds before the wall byte is read.
    const auto checkCell = [&](const char* what, std::int32_t column, std::int32_t row) -> std::string {
        if (column < 0 || row < 0 || static_cast<std::size_t>(column) >= columns ||
            static_cast<std::size_t>(row) >= rows)
            return std::string("its ") + what + " " + HalfCellText(column, row) + " lies outside its " +
                   std::to_string(columns) + " x " + std::to_string(rows) + " half-cells";
        if (walls[static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(column)] != 0)
            return std::string("its ") + what + " " + HalfCellText(column, row) + " lies on a wall";
        return std::string();
    };
    if (std::string why = checkCell("start", header.startColumn, header.startRow); !why.empty())
        return why;
    if (std::string why = checkCell("goal", header.goalColumn, header.goalRow); !why.empty())
        return why;
    // Turns a layer offset back into a position: with 24 columns, offset 50 is column 2, row 2.
    const auto cellOf = [columns](std::size_t i) {
        return HalfCellText(static_cast<int>(i % columns), static_cast<int>(i / columns));
    };
    for (std::size_t i = 0; i < layer; ++i) {
        if (items[i] > (cLabLevel::kKeyHere | cLabLevel::kKeyHome))
            return "the item byte of half-cell " + cellOf(i) + " is " + std::to_string(items[i]) +
                   "; items are 0 to 3";
        // The character never stands on a wall: a key there could never be taken, and the
        // level never won.
        if (items[i] != 0 && walls[i] != 0)
            return "the key of half-cell " + cellOf(i) + " lies on a wall and can never be taken";
    }
    return std::string();
}

} // namespace

cLabLevel::cLabLevel()
{
    Resize(kDefaultLevelWidth, kDefaultLevelHeight);
}

cLabLevel::~cLabLevel() = default;

bool cLabLevel::LoadFromFile(const std::string& path)
{
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "Labyrinth level \"%s\" cannot be opened\n", path.c_str());
        return false;
    }
    // One byte past the largest level tells a longer file from one of that size.
    const std::vector<unsigned char> bytes = ReadLevelBytes(file, kMaxLevelFileSize + 1);
    PakFClose(file);

    LevelHeader header;
    if (const std::string why = CheckLevelFile(bytes, header); !why.empty()) {
        std::fprintf(stderr, "Labyrinth level \"%s\" is refused: %s\n", path.c_str(), why.c_str());
        return false;
    }

    // The start must be stored before Resize, which places the new character on it.
    mStartColumn = header.startColumn;
    mStartRow = header.startRow;
    mGoalColumn = header.goalColumn;
    mGoalRow = header.goalRow;
    Resize(header.width, header.height);
    const auto walls = bytes.begin() + kHeaderSize;
    // The item layer begins where the wall layer ends; mWalls has its new size only after Resize.
    const auto items = walls + static_cast<std::ptrdiff_t>(mWalls.size());
    std::copy(walls, items, mWalls.begin());
    std::copy(items, items + static_cast<std::ptrdiff_t>(mItems.size()), mItems.begin());

    const auto isItem = [](unsigned char item) { return item != 0; };
    // A key counts once whether its byte is 1, 2 or 3. This has to follow Resize, which sets both
    // key counts to 0.
    mKeyCount = static_cast<int>(std::count_if(mItems.begin(), mItems.end(), isItem));
    mKeysRemaining = mKeyCount;
    SpreadKeysSilently();
    // Resize worked out the frames for an empty grid, so they are computed again from the loaded
    // walls.
    UpdateTiles();
    return true;
}

void cLabLevel::Resize(int width, int height)
{
    mWidth = std::clamp(width, 0, kMaxCells);
    mHeight = std::clamp(height, 0, kMaxCells);
    const std::size_t halfCells = static_cast<std::size_t>(GetColumns()) * static_cast<std::size_t>(GetRows());
    mWalls.assign(halfCells, 0);
    mItems.assign(halfCells, 0);
    mTiles.assign(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight), 0);
    UpdateTiles();
    mArrows.assign(halfCells, nullptr);
    mKeysRemaining = 0;
    mKeyCount = 0;
    // The old character is destroyed here, so references from GetCharacter do not outlive a
    // resize. Its picture is carried over to the new one; on the constructor's call there is no
    // character yet.
    std::shared_ptr<TImageExRenderable> picture = mCharacter ? mCharacter->picture : nullptr;
    mCharacter = std::make_unique<cLabCharacter>(this);
    mCharacter->picture = std::move(picture);
    mCharacter->onStopped = [this] { OnBadMove(); };
    mCharacter->onRouteFinished = [this] { OnResetDone(); };
    mCharacter->PlaceAt(mStartColumn, mStartRow);
}

void cLabLevel::UpdateTiles()
{
    std::size_t at = 0;
    for (int row = 0; row < mHeight; ++row)
        for (int column = 0; column < mWidth; ++column)
            mTiles[at++] = static_cast<unsigned char>(TileIndexAt(column, row));
}

int cLabLevel::TileIndexAt(int column, int row) const
{
    // Testing the top-left half-cell is enough, since the grid has an even number of columns and
    // rows.
    if (!IsInside(2 * column, 2 * row))
        return 0;
    const unsigned char cell[4] = {WallAt(2 * column, 2 * row), WallAt(2 * column + 1, 2 * row),
                                   WallAt(2 * column, 2 * row + 1), WallAt(2 * column + 1, 2 * row + 1)};
    // The patterns cover all sixteen mixes of 0 and 1, but the bytes are compared exactly: a cell
    // of free half-cells gives 15, while one holding a wall byte of 2 matches nothing and gets 0.
    for (int index = 0; index < 16; ++index)
        if (std::equal(cell, cell + 4, kTilePatterns[index]))
            return index;
    return 0;
}

void cLabLevel::SpreadKeysSilently()
{
    // Either bit marks a key, so one that was taken but kept its home bit lies here again.
    for (unsigned char& item : mItems)
        if (item & (kKeyHere | kKeyHome))
            item |= kKeyHere | kKeyHome;
}

std::shared_ptr<cFinalPath> cLabLevel::FindPath(int goalColumn, int goalRow) const
{
    return FindPathFrom(mCharacter->column, mCharacter->row, goalColumn, goalRow);
}

std::shared_ptr<cFinalPath> cLabLevel::FindPathFrom(int startColumn, int startRow, int goalColumn, int goalRow) const
{
    // The search's tables are large for a stack; they go with the route's return.
    const auto search = std::make_unique<cLabPathSearch>();
    search->Reset();
    search->SetStepLimit(kSearchStepLimit);
    // Fails for a start or goal outside the grid, when no route exists, or when the step limit
    // runs out. On the default level, goal row 31 is beyond its 18 rows, so it fails before
    // expanding anything.
    if (!search->Search(*this, startColumn, startRow, goalColumn, goalRow))
        return nullptr;
    // The route holds its own copy of the points, so it stays valid after the search and its nodes
    // are freed.
    return search->BuildPath();
}

} // namespace Brio
