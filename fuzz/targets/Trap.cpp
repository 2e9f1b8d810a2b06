// A trap stage file read into the board; then the board built, its safe-cell map, a fixed walk
// of moves in the four directions (the pieces a move dooms destroyed after it), and every
// piece destroyed.
#include "FuzzSupport.h"
#include "framework/files/XMLParser.h"
#include "game/minigames/trap/TrapBoard.h"
#include "game/minigames/trap/TrapLevelCases.h"

#include <vector>

namespace {

using Brio::TrapCell;

// Timed requests run at once: the moving flag stays clear, destructions run after the move.
// Every other figure move spoils the hint script.
class FuzzHost final : public Brio::TrapBoardHost {
public:
    bool IsMoveAcceptable(TrapCell, TrapCell) override { return mAccept = !mAccept; }
    void PointAtSpoiledPiece(TrapCell) override {}
    void OnPieceMoved(TrapCell, TrapCell, bool, float, bool) override {}
    void OnFigureMoved(TrapCell, TrapCell) override {}
    void ScheduleMovingFlag(float, bool) override {}
    void ScheduleDestroy(float, TrapCell cell) override { destroys.push_back(cell); }
    void OnPieceDestroyed(const Brio::TrapDestroyedPiece&) override {}
    void ShowBadMove() override {}
    void FlareStatue(TrapCell) override {}
    void OnStageWon() override {}

    std::vector<TrapCell> destroys;

private:
    bool mAccept = false;
};

// Runs of one to four moves, each direction after each other one.
constexpr char kWalk[] = "RRDRURRRDDLLDRRRUUURRDLDRRRRDDDRUURRLLLLDDDDRRRRUUUURDRDRDRURURU";

Brio::TrapDirection DirectionOf(char letter)
{
    switch (letter) {
    case 'U': return Brio::TrapDirection::Up;
    case 'D': return Brio::TrapDirection::Down;
    case 'L': return Brio::TrapDirection::Left;
    default: return Brio::TrapDirection::Right;
    }
}

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    std::vector<Seed> seeds;
    for (const char* set : {"H", "I", "L"})
        for (const char* stage : {"1", "2", "3"}) {
            const std::string name = std::string("TrapMinigameLevel_") + set + "_Stage_" + stage + ".xml";
            seeds.push_back({name, ReadSourceFile("data/properties/MinigameInstances/Trap/" + name)});
        }
    for (const BrioTest::TrapLevelCase& c : BrioTest::kTrapLevelCases)
        seeds.push_back({std::string(c.name) + ".xml", c.xml});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Brio::XMLParser parser;
    if (!parser.OpenMemory("trap.xml", data, size))
        return 0;
    FuzzHost host;
    Brio::TrapBoard board(host);
    Brio::ReadTrapLevel(parser, board.GetStage());
    board.BuildBoard();
    board.ComputeSafeCells();
    for (const char* move = kWalk; *move; ++move) {
        board.RequestMove(DirectionOf(*move));
        board.SetMoving(false);
        std::vector<TrapCell> doomed;
        doomed.swap(host.destroys);
        for (const TrapCell cell : doomed)
            board.DestroyPiece(cell.column, cell.row);
    }
    for (int column = 0; column < board.GetSize(); ++column)
        for (int row = 0; row < board.GetSize(); ++row)
            board.DestroyPiece(column, row);
    return 0;
}
