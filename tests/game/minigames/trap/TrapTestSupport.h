#pragma once

// Trap boards written as pictures, a host that records what the rules ask of the screen and
// runs their timed commands on a clock of its own, and the board's state as text.
//
// A picture is one string per row, all N long:
//   .  empty                  @  the character           #  obstacle
//   s  small figure           r  figure with a rock
//   ^ v < >  fire statue burning up, down, left, right (dir g, d, l, p)
//   F  fire statue without dir                           ?  fire statue with an unknown dir
//   H  crystal of a row pair, its partner the next c to its right
//   V  crystal of a column pair, its partner the next c below it
//   c  partner crystal (made by the board build, not written to the file)

#include "framework/files/XMLParser.h"
#include "game/minigames/trap/TrapBoard.h"
#include "support/game/TrapSolution.h"

#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace BrioTest {

using Brio::TrapBoard;
using Brio::TrapCell;
using Brio::TrapDirection;
using TrapPicture = std::vector<std::string>;

inline std::string TrapCellText(TrapCell cell)
{
    return std::to_string(cell.column) + "," + std::to_string(cell.row);
}

// The stage file of a picture; extra lines (hints...) go inside the root.
inline std::string TrapPictureXml(const TrapPicture& picture, int stagesLeft = 1, const std::string& extra = "")
{
    const int size = static_cast<int>(picture.size());
    std::string xml = "<TrapLevelDefinition dimention=\"" + std::to_string(size) + "\" stages_left=\"" +
                      std::to_string(stagesLeft) + "\">\n";
    auto partnerDistance = [&](int column, int row, bool vertical) {
        for (int k = 1; k < size; ++k) {
            const int c = vertical ? column : column + k;
            const int r = vertical ? row + k : row;
            if (c >= size || r >= size)
                break;
            if (picture[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == 'c')
                return k;
        }
        throw std::invalid_argument("a crystal without its partner in a trap picture");
    };
    for (int row = 0; row < size; ++row) {
        const std::string& line = picture[static_cast<std::size_t>(row)];
        if (static_cast<int>(line.size()) != size)
            throw std::invalid_argument("a trap picture must be square");
        for (int column = 0; column < size; ++column) {
            std::string element;
            std::string attributes;
            switch (line[static_cast<std::size_t>(column)]) {
            case '.':
            case 'c': continue;
            case '@': element = "Character"; break;
            case 's': element = "FigureSmall"; break;
            case 'r': element = "FigureWithRock"; break;
            case '#': element = "Obstacle"; break;
            case '^': element = "FigureFire"; attributes = " dir=\"g\""; break;
            case 'v': element = "FigureFire"; attributes = " dir=\"d\""; break;
            case '<': element = "FigureFire"; attributes = " dir=\"l\""; break;
            case '>': element = "FigureFire"; attributes = " dir=\"p\""; break;
            case 'F': element = "FigureFire"; break;
            case '?': element = "FigureFire"; attributes = " dir=\"x\""; break;
            case 'H':
                element = "Crystals";
                attributes = " distance=\"" + std::to_string(partnerDistance(column, row, false)) + "\"";
                break;
            case 'V':
                element = "Crystals";
                attributes = " distance=\"" + std::to_string(partnerDistance(column, row, true)) + "\" vertical=\"true\"";
                break;
            default: throw std::invalid_argument(std::string("unknown trap picture letter ") + line[column]);
            }
            xml += "  <" + element + " row=\"" + std::to_string(row + 1) + "\" col=\"" + std::to_string(column + 1) +
                   "\"" + attributes + "/>\n";
        }
    }
    return xml + extra + "</TrapLevelDefinition>\n";
}

// Reads a stage file's text into the board's stage (as a stage start does) and builds it.
inline Brio::TrapLevelResult LoadTrapXml(TrapBoard& board, const std::string& xml)
{
    board.GetStage().hints.clear();
    board.GetStage().emitters.clear();
    Brio::XMLParser parser;
    parser.OpenMemory("trap.xml", xml.data(), xml.size());
    Brio::TrapLevelResult result = Brio::ReadTrapLevel(parser, board.GetStage());
    board.BuildBoard();
    return result;
}

inline void LoadTrapPicture(TrapBoard& board, const TrapPicture& picture)
{
    const Brio::TrapLevelResult result = LoadTrapXml(board, TrapPictureXml(picture));
    if (!result.loaded)
        throw std::runtime_error("trap picture not read: " + result.error);
}

// The board as a picture, in the letters above (a crystal whose distance is 0: C).
inline TrapPicture TrapBoardPicture(const TrapBoard& board)
{
    namespace Kind = Brio::TrapPieceKind;
    const int size = board.GetSize();
    TrapPicture picture(static_cast<std::size_t>(size), std::string(static_cast<std::size_t>(size), '.'));
    for (int column = 0; column < size; ++column) {
        for (int row = 0; row < size; ++row) {
            const Brio::TrapPiece& piece = board.GetStage().Cell(column, row);
            char& letter = picture[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            switch (piece.kind) {
            case Kind::Character: letter = '@'; break;
            case Kind::FigureSmall: letter = 's'; break;
            case Kind::FigureWithRock: letter = 'r'; break;
            case Kind::Obstacle: letter = '#'; break;
            case Kind::Crystals:
                letter = piece.distance > 0 ? (piece.vertical ? 'V' : 'H') : piece.distance < 0 ? 'c' : 'C';
                break;
            case Kind::FigureFire: {
                const Brio::TrapFireEmitter* emitter = board.FindEmitter(column, row);
                letter = !emitter ? 'F' : "?^v<>"[static_cast<int>(emitter->direction) + 1];
                break;
            }
            default: break;
            }
        }
    }
    return picture;
}

// The safe-cell map last computed: x for an unsafe cell.
inline TrapPicture TrapSafePicture(const TrapBoard& board)
{
    const int size = board.GetSize();
    TrapPicture picture(static_cast<std::size_t>(size), std::string(static_cast<std::size_t>(size), '.'));
    for (int column = 0; column < size; ++column)
        for (int row = 0; row < size; ++row)
            if (!board.IsSafe(column, row))
                picture[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = 'x';
    return picture;
}

inline TrapDirection TrapDirectionOfLetter(char letter)
{
    switch (letter) {
    case 'U': return TrapDirection::Up;
    case 'D': return TrapDirection::Down;
    case 'L': return TrapDirection::Left;
    case 'R': return TrapDirection::Right;
    default: throw std::invalid_argument(std::string("unknown move letter ") + letter);
    }
}

// Records what the rules ask of the screen and runs their timed commands when told that time
// passes. The moving flag's commands are run, not recorded.
class TrapRecorder : public Brio::TrapBoardHost {
public:
    void Attach(TrapBoard& board) { mBoard = &board; }

    // Runs the commands due within the next seconds: in time order, those of one time in the
    // order they were asked for.
    void Advance(double seconds)
    {
        const double end = now + seconds;
        while (!pending.empty() && pending.begin()->first <= end + 1e-9) {
            const auto first = pending.begin();
            now = first->first;
            const std::function<void()> command = first->second;
            pending.erase(first);
            command();
        }
        now = end;
    }

    // A move and the time its timed commands take.
    void Move(char letter)
    {
        mBoard->RequestMove(TrapDirectionOfLetter(letter));
        Advance(2.0);
    }

    bool IsMoveAcceptable(TrapCell from, TrapCell to) override
    {
        return checkConstraints ? mBoard->KeepsConstraints(from, to) : acceptMoves;
    }
    void PointAtSpoiledPiece(TrapCell to) override { log.push_back("spoiled " + TrapCellText(to)); }
    void OnPieceMoved(TrapCell from, TrapCell to, bool character, float delay, bool push) override
    {
        if (!character)
            figureMoves.push_back({from, to});
        char text[96];
        std::snprintf(text, sizeof text, "move %s %s>%s", character ? "char" : "figure", TrapCellText(from).c_str(),
                      TrapCellText(to).c_str());
        std::string entry = text;
        if (delay != 0.0f) {
            std::snprintf(text, sizeof text, " after %g", static_cast<double>(delay));
            entry += text;
        }
        if (push)
            entry += " push";
        log.push_back(entry);
    }
    void OnFigureMoved(TrapCell from, TrapCell to) override
    {
        log.push_back("fire and hints " + TrapCellText(from) + ">" + TrapCellText(to));
        if (onFigureMoved)
            onFigureMoved(from, to);
    }
    void ScheduleMovingFlag(float delay, bool moving) override
    {
        At(delay, [this, moving] { mBoard->SetMoving(moving); });
    }
    void ScheduleDestroy(float delay, TrapCell cell) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "destroy %s after %g", TrapCellText(cell).c_str(), static_cast<double>(delay));
        log.push_back(text);
        At(delay, [this, cell] { mBoard->DestroyPiece(cell.column, cell.row); });
    }
    void OnPieceDestroyed(const Brio::TrapDestroyedPiece& piece) override
    {
        std::string entry = "destroyed " + TrapCellText(piece.cell) + " kind " + std::to_string(piece.kind);
        if (piece.hasPartner)
            entry += " with " + TrapCellText(piece.partner);
        log.push_back(entry);
    }
    void ShowBadMove() override { log.push_back("BadMove"); }
    void FlareStatue(TrapCell statue) override { log.push_back("flare " + TrapCellText(statue)); }
    void OnStageWon() override { log.push_back("won"); }

    std::vector<std::string> log;
    std::vector<std::pair<TrapCell, TrapCell>> figureMoves;
    bool acceptMoves = true;
    // The board's own constraint test (the figures' attributes) instead of acceptMoves.
    bool checkConstraints = false;
    // Runs inside OnFigureMoved, after it is recorded.
    std::function<void(TrapCell, TrapCell)> onFigureMoved;
    double now = 0.0;
    std::multimap<double, std::function<void()>> pending;

private:
    void At(float delay, std::function<void()> command)
    {
        pending.emplace(now + static_cast<double>(delay), std::move(command));
    }

    TrapBoard* mBoard = nullptr;
};

// A board with its recorder.
struct TrapTable {
    TrapTable() { host.Attach(board); }
    explicit TrapTable(const TrapPicture& picture) : TrapTable() { LoadTrapPicture(board, picture); }

    TrapRecorder host;
    TrapBoard board{host};
};

} // namespace BrioTest
