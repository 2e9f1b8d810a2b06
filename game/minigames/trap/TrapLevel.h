#pragma once
// A stage of the trap board: the square board with its pieces, the fire emitters and the
// scripted solution moves of the hint, as its level file
// "properties\MinigameInstances\Trap\TrapMinigameLevel_<set>_Stage_<n>.xml" gives them.

#include <string>
#include <vector>

namespace Brio {

class XMLParser;

// Kind codes are bits, so that a search can look for several kinds at once.
namespace TrapPieceKind {
enum : int {
    Empty = 2,
    Character = 4,
    FigureFire = 8,
    FigureSmall = 16,
    Obstacle = 32,
    Crystals = 64,
    FigureWithRock = 128,
};
} // namespace TrapPieceKind

// None stands for a dir letter the file gave that names no direction.
enum class TrapDirection : int { None = -1, Up = 0, Down = 1, Left = 2, Right = 3 };

// Up <-> Down, Left <-> Right; None stays None.
TrapDirection OppositeDirection(TrapDirection direction);

// A cell given by the file: 0-based column and row.
struct TrapPosition {
    float column = 0.0f;
    float row = 0.0f;
};

// One board cell, or one piece element of the file.
struct TrapPiece {
    int kind = TrapPieceKind::Empty;
    int row = -1;    // 0-based, y grows downwards
    int column = -1; // 0-based, x grows to the right
    int distance = 0;       // Crystals: offset of the partner crystal (negative on the partner)
    bool vertical = false;  // Crystals: the pair lies in one column
    bool notMovable = false;
    bool destroyed = false;
    bool blocksAnyFire = false;
    std::vector<TrapPosition> blockFire;
    std::vector<TrapPosition> bannedPlaces;
};

// The fire of a piece that carries a dir. Reach and drawn length start at the board size.
struct TrapFireEmitter {
    int column = 0;
    int row = 0;
    int reach = 0;
    int drawnLength = 0;
    int hitColumn = 0;
    int hitRow = 0;
    bool hit = false;
    bool changed = false;
    TrapDirection direction = TrapDirection::None;
};

// One scripted move of a figure; coordinates are 0-based.
struct TrapHint {
    int number = 0;
    float sourceColumn = 0.0f;
    float sourceRow = 0.0f;
    float destinationColumn = 0.0f;
    float destinationRow = 0.0f;
    bool done = false;
    bool over = false;
    std::vector<TrapHint> alternatives;
};

struct TrapStage {
    // The side a board may have: the reader refuses any other.
    static constexpr int kMaxSize = 64;
    // A set has three stages, one per gate: a file's stages left, this one included, are 1 to 3.
    static constexpr int kMaxStagesLeft = 3;

    bool IsOnBoard(int column, int row) const
    {
        return column >= 0 && row >= 0 && column < size && row < size;
    }
    // Column by column: the cell (column, row); both must lie on the board.
    TrapPiece& Cell(int column, int row) { return cells[static_cast<std::size_t>(column * size + row)]; }
    const TrapPiece& Cell(int column, int row) const
    {
        return cells[static_cast<std::size_t>(column * size + row)];
    }

    int size = 0; // N: the board has N x N cells
    int stagesLeft = 0;
    std::vector<TrapPiece> cells;
    std::vector<TrapFireEmitter> emitters;
    std::vector<TrapHint> hints;
};

// What one read of a stage file came to. A failed read leaves in the stage what it had read.
struct TrapLevelResult {
    bool loaded = false;
    std::string error;                 // why it failed
    std::vector<std::string> warnings; // what was passed over
};

// "properties\MinigameInstances\Trap\TrapMinigameLevel_" + set + "_Stage_" + stage + ".xml".
std::string TrapLevelPath(const std::string& setName, int stage);

// Reads a stage file opened in the parser into the stage. Pieces, emitters and hints are
// added to what the stage holds; the root's attributes, once read, replace the size, the
// stages left and every cell. Messages are the system's own, in Polish.
TrapLevelResult ReadTrapLevel(XMLParser& parser, TrapStage& stage);
// The same on a data file opened through the pak layer.
TrapLevelResult ReadTrapLevelFile(const std::string& path, TrapStage& stage);
// ReadTrapLevelFile with its failure and warnings written to standard error with the path.
bool LoadTrapLevel(const std::string& path, TrapStage& stage);

} // namespace Brio
