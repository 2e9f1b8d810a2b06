// The demo data's trap stages (sets H, I and L, three stages each): each file reads, holds what
// a stage needs, and is solved on the board by the moves kept beside it, whose figure moves
// are the stage's hint script.
#include "TrapTestSupport.h"

#include "framework/files/PakInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include "support/SourceDir.h"

using namespace BrioTest;
using namespace Brio;

namespace {

namespace Kind = TrapPieceKind;
using Move = std::pair<TrapCell, TrapCell>;

// Pushes of one figure along one line, one after the other, make one scripted move.
std::vector<Move> JoinRuns(const std::vector<Move>& moves)
{
    std::vector<Move> runs;
    for (const Move& move : moves) {
        if (!runs.empty()) {
            Move& last = runs.back();
            const bool sameLine = (last.first.column == last.second.column) == (move.first.column == move.second.column);
            if (last.second == move.first && sameLine) {
                last.second = move.second;
                continue;
            }
        }
        runs.push_back(move);
    }
    return runs;
}

std::vector<Move> HintMoves(const TrapStage& stage)
{
    std::vector<Move> moves;
    for (const TrapHint& hint : stage.hints)
        moves.push_back({{static_cast<int>(hint.sourceColumn), static_cast<int>(hint.sourceRow)},
                         {static_cast<int>(hint.destinationColumn), static_cast<int>(hint.destinationRow)}});
    return moves;
}

std::string Describe(const std::vector<Move>& moves)
{
    std::string text;
    for (const Move& move : moves)
        text += TrapCellText(move.first) + ">" + TrapCellText(move.second) + " ";
    return text;
}

// The screen's fireball on the rules alone: a small figure that now stands in a statue's fire
// sends a fireball along it, which breaks the first crystal it meets. The cells it breaks.
std::vector<TrapCell> FireballsOf(const TrapBoard& board, TrapCell figure)
{
    std::vector<TrapCell> broken;
    if (board.GetKind(figure.column, figure.row) != Kind::FigureSmall)
        return broken;
    for (const TrapDirection towards :
         {TrapDirection::Up, TrapDirection::Down, TrapDirection::Left, TrapDirection::Right}) {
        const std::optional<TrapCell> statue =
            board.FindAlongLine(towards, figure.column, figure.row, Kind::FigureFire, Kind::FigureWithRock);
        const TrapFireEmitter* emitter = statue ? board.FindEmitter(statue->column, statue->row) : nullptr;
        if (emitter == nullptr || emitter->direction != OppositeDirection(towards))
            continue;
        if (const std::optional<TrapCell> crystal = board.FindAlongLine(emitter->direction, statue->column,
                                                                          statue->row, Kind::Crystals, Kind::FigureWithRock))
            broken.push_back(*crystal);
    }
    return broken;
}

// Whether some way of walking and pushing takes the heroine to the gate's column while every
// crystal pair stands: the stages are small enough to try every board they reach.
bool ReachesTheGatePastEveryPair(const std::string& set, int stage)
{
    std::set<std::string> seen;
    std::deque<std::string> ways{""};
    while (!ways.empty()) {
        const std::string way = ways.front();
        ways.pop_front();
        for (const char move : std::string("UDLR")) {
            TrapTable table;
            if (!table.board.LoadStage(set, stage))
                return false;
            table.board.BuildBoard();
            for (const char step : way + move)
                table.host.Move(step);
            if (table.board.IsStageWon())
                return true;
            const TrapStage& board = table.board.GetStage();
            std::string key = TrapCellText(table.board.GetCharacterCell());
            for (int column = 0; column < board.size; ++column)
                for (int row = 0; row < board.size; ++row)
                    key += ' ' + std::to_string(board.Cell(column, row).kind);
            if (seen.insert(key).second)
                ways.push_back(way + move);
        }
    }
    return false;
}

// Every board a stage reaches by walking and pushing (fireballs breaking what they reach), each
// with the moves out of it; and which of them still lead to the gate.
struct StageGraph {
    struct Move {
        std::string to;
        // A figure the lightning destroyed on this move: where it stood, and whether it was
        // marked destroyed in the stage file.
        std::optional<TrapCell> lost;
        bool markedDestroyed = false;
        // A figure was pushed, and the figure's constraint attributes called the push spoiled.
        bool push = false;
        bool spoiled = false;
        char step = ' ';
    };
    std::map<std::string, std::vector<Move>> moves;
    std::map<std::string, std::string> ways;
    std::set<std::string> winning;
};

std::string BoardKey(const TrapTable& table)
{
    std::string key = TrapCellText(table.board.GetCharacterCell());
    for (const std::string& line : TrapBoardPicture(table.board))
        key += '/' + line;
    return key;
}

void PlayWithFireballs(TrapTable& table, const std::string& way)
{
    std::vector<TrapCell> fireballs;
    table.host.onFigureMoved = [&](TrapCell, TrapCell to) {
        for (const TrapCell crystal : FireballsOf(table.board, to))
            fireballs.push_back(crystal);
    };
    for (const char step : way) {
        table.host.Move(step);
        for (const TrapCell crystal : fireballs)
            table.board.DestroyPiece(crystal.column, crystal.row);
        fireballs.clear();
    }
}

StageGraph ExploreStage(const std::string& set, int stage)
{
    StageGraph graph;
    const auto fresh = [&](TrapTable& table) {
        EXPECT_TRUE(table.board.LoadStage(set, stage));
        table.board.BuildBoard();
    };
    std::deque<std::string> open;
    {
        TrapTable table;
        fresh(table);
        graph.ways[BoardKey(table)] = "";
        open.push_back(BoardKey(table));
    }
    while (!open.empty()) {
        const std::string key = open.front();
        open.pop_front();
        for (const char move : std::string("UDLR")) {
            TrapTable table;
            table.host.checkConstraints = true;
            fresh(table);
            PlayWithFireballs(table, graph.ways[key]);
            std::map<std::pair<int, int>, bool> marked;
            const TrapStage& board = table.board.GetStage();
            for (int column = 0; column < board.size; ++column)
                for (int row = 0; row < board.size; ++row)
                    marked[{column, row}] = board.Cell(column, row).destroyed;
            table.host.figureMoves.clear();
            table.host.log.clear();
            PlayWithFireballs(table, std::string(1, move));
            StageGraph::Move out{BoardKey(table), std::nullopt, false};
            out.step = move;
            out.push = !table.host.figureMoves.empty();
            out.spoiled = std::any_of(table.host.log.begin(), table.host.log.end(),
                                      [](const std::string& line) { return line.rfind("spoiled", 0) == 0; });
            for (const std::string& line : table.host.log) {
                if (line.rfind("destroyed", 0) != 0 || table.host.figureMoves.empty())
                    continue;
                const std::string figureKinds[] = {" kind " + std::to_string(Kind::FigureSmall),
                                                   " kind " + std::to_string(Kind::FigureWithRock)};
                if (line.find(figureKinds[0]) == std::string::npos && line.find(figureKinds[1]) == std::string::npos)
                    continue;
                const TrapCell from = table.host.figureMoves.back().first;
                out.lost = from;
                out.markedDestroyed = marked[{from.column, from.row}];
            }
            if (!graph.ways.count(out.to)) {
                graph.ways[out.to] = graph.ways[key] + move;
                if (table.board.IsStageWon())
                    graph.winning.insert(out.to);
                else
                    open.push_back(out.to);
            }
            graph.moves[key].push_back(out);
        }
    }
    for (bool grown = true; grown;) {
        grown = false;
        for (const auto& [key, outs] : graph.moves)
            if (!graph.winning.count(key))
                for (const StageGraph::Move& out : outs)
                    if (graph.winning.count(out.to)) {
                        graph.winning.insert(key);
                        grown = true;
                        break;
                    }
    }
    return graph;
}

// Each stage of the demo sets is explored once per run (the search is long); the checks below
// share the graphs.
const StageGraph& ExploredStage(const std::string& set, int stage)
{
    static std::map<std::pair<std::string, int>, StageGraph> explored;
    auto found = explored.find({set, stage});
    if (found == explored.end())
        found = explored.emplace(std::make_pair(set, stage), ExploreStage(set, stage)).first;
    return found->second;
}

// Calls visit(set, stage, graph, board, move) for every move out of a board that still leads to
// the gate, over every stage of the demo sets.
template <typename Visit>
void ForEachMoveFromAWinnableBoard(Visit visit)
{
    for (const char* set : {"H", "I", "L"})
        for (int stage = 1; stage <= 3; ++stage) {
            const StageGraph& graph = ExploredStage(set, stage);
            for (const auto& [key, outs] : graph.moves)
                if (graph.winning.count(key))
                    for (const StageGraph::Move& out : outs)
                        visit(set, stage, graph, key, out);
        }
}

// The game's data folder as the file layer, for the test's lifetime.
class TrapDemoStages : public testing::Test {
protected:
    TrapDemoStages() : mPrevious(gPakInterface)
    {
        gPakInterface = &mData;
        EXPECT_TRUE(mData.MountFolder(std::string(BrioTest::SourceDir()) + "/data", ""));
    }
    ~TrapDemoStages() override { gPakInterface = mPrevious; }

private:
    PakInterfaceBase* mPrevious;
    PakInterface mData;
};

TEST_F(TrapDemoStages, EveryStageIsSolvedByItsKeptMovesWhoseFigureMovesAreItsHints)
{
    for (const char* set : {"H", "I", "L"}) {
        for (int stage = 1; stage <= 3; ++stage) {
            const std::string path = TrapLevelPath(set, stage);
            SCOPED_TRACE(path);
            TrapTable table;
            table.host.checkConstraints = true;
            ASSERT_TRUE(table.board.LoadStage(set, stage));
            table.board.BuildBoard();
            const TrapStage& read = table.board.GetStage();
            EXPECT_EQ(read.stagesLeft, 4 - stage);
            EXPECT_LE(read.size, 7);

            // A fire statue that burns, a crystal pair, a figure to push and the heroine.
            bool burning = false, pair = false, pushable = false;
            for (int column = 0; column < read.size; ++column) {
                for (int row = 0; row < read.size; ++row) {
                    const TrapPiece& piece = read.Cell(column, row);
                    const TrapFireEmitter* emitter = table.board.FindEmitter(column, row);
                    burning |= piece.kind == Kind::FigureFire && emitter && emitter->direction != TrapDirection::None;
                    pair |= piece.kind == Kind::Crystals && piece.distance > 0;
                    pushable |= (piece.kind & (Kind::FigureSmall | Kind::FigureWithRock)) != 0;
                }
            }
            EXPECT_TRUE(burning && pair && pushable);
            ASSERT_TRUE(table.board.IsOnBoard(table.board.GetCharacterCell()));

            // Every kept move walks or pushes, none is refused or steps into fire, and the last wins.
            const std::string solution = TrapSolutionOf(ReadDataFile(path));
            ASSERT_FALSE(solution.empty());
            std::vector<TrapCell> fireballs;
            table.host.onFigureMoved = [&](TrapCell, TrapCell to) {
                for (const TrapCell crystal : FireballsOf(table.board, to))
                    fireballs.push_back(crystal);
            };
            for (std::size_t i = 0; i < solution.size(); ++i) {
                SCOPED_TRACE("move " + std::to_string(i + 1) + " " + solution[i]);
                ASSERT_FALSE(table.board.IsStageWon());
                const TrapCell before = table.board.GetCharacterCell();
                table.host.Move(solution[i]);
                for (const TrapCell crystal : fireballs)
                    table.board.DestroyPiece(crystal.column, crystal.row);
                fireballs.clear();
                EXPECT_NE(table.board.GetCharacterCell(), before);
            }
            EXPECT_TRUE(table.board.IsStageWon());
            EXPECT_EQ(std::count(table.host.log.begin(), table.host.log.end(), "BadMove"), 0);
            EXPECT_TRUE(table.board.IsHintScriptValid());
            EXPECT_EQ(Describe(JoinRuns(table.host.figureMoves)), Describe(HintMoves(read)));
        }
    }
}

TEST_F(TrapDemoStages, TheSecondTutorialStageIsWonOnlyByBreakingItsPair)
{
    // The tutorial's push into the fire stays on screen until a pair breaks: a stage won past
    // the standing pair took that text and its pointer on to the next board.
    EXPECT_FALSE(ReachesTheGatePastEveryPair("H", 2));
    // A stage without that wait can be: the search finds the way where there is one.
    EXPECT_TRUE(ReachesTheGatePastEveryPair("H", 1));
}

TEST_F(TrapDemoStages, AFigureWhoseLossToTheLightningLosesTheStageIsMarkedAndNoOther)
{
    // A figure pushed across a pair's lightning is destroyed. When that leaves no way to the gate,
    // the figure is marked destroyed, so that the game says to start again at once; a figure whose
    // loss still leaves a way (or is the way) is not, so that no push is called spoiled wrongly.
    int losses = 0;
    ForEachMoveFromAWinnableBoard([&](const char* set, int stage, const StageGraph& graph, const std::string&,
                                      const StageGraph::Move& out) {
        if (!out.lost)
            return;
        ++losses;
        const bool lost = !graph.winning.count(out.to);
        EXPECT_EQ(out.markedDestroyed, lost)
            << set << " stage " << stage << ": the figure at " << TrapCellText(*out.lost)
            << " destroyed after the moves " << graph.ways.at(out.to)
            << (lost ? " leaves no way to the gate but is not marked destroyed"
                     : " still leaves a way to the gate but is marked destroyed");
    });
    EXPECT_GT(losses, 0) << "no stage lets the lightning destroy a figure";
}

TEST_F(TrapDemoStages, EveryPushThatLosesTheStageIsMarkedAndNoOther)
{
    // A push after which no way leads to the gate any more is one the figure's attributes in the
    // stage file call spoiled, so that the game says to start again and shows where at once; a
    // push that still leaves a way never is.
    int losing = 0;
    ForEachMoveFromAWinnableBoard([&](const char* set, int stage, const StageGraph& graph, const std::string& key,
                                      const StageGraph::Move& out) {
        if (!out.push)
            return;
        const bool lost = !graph.winning.count(out.to);
        losing += lost ? 1 : 0;
        EXPECT_EQ(out.spoiled, lost)
            << set << " stage " << stage << ": the push " << out.step << " after the moves "
            << graph.ways.at(key) << " on\n" << key
            << (lost ? " leaves no way to the gate but is not marked"
                     : " still leaves a way to the gate but is marked");
    });
    EXPECT_GT(losing, 0) << "no stage can be lost by a push";
}

} // namespace
