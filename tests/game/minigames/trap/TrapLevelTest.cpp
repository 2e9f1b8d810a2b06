// The trap stage file: its reader over a table of small files, the file name of a stage, and
// the stage start's load through the pak layer with its report of a failure.
#include "TrapLevelCases.h"
#include "TrapTestSupport.h"

#include "framework/files/XMLParser.h"
#include "framework/scene/MemoryFiles.h"
#include "game/minigames/trap/TrapLevel.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace BrioTest;
using namespace Brio;

namespace {

// A kind without a case becomes "?" in the description, so a new kind shows as a text mismatch in
// the table and not as a wrong name.
const char* KindName(int kind)
{
    switch (kind) {
    case TrapPieceKind::Empty: return "Empty";
    case TrapPieceKind::Character: return "Character";
    case TrapPieceKind::FigureFire: return "FigureFire";
    case TrapPieceKind::FigureSmall: return "FigureSmall";
    case TrapPieceKind::Obstacle: return "Obstacle";
    case TrapPieceKind::Crystals: return "Crystals";
    case TrapPieceKind::FigureWithRock: return "FigureWithRock";
    default: return "?";
    }
}

// With %g a whole coordinate prints without decimals and a fraction keeps them: sx="1.5" is stored
// as 0.5 and prints "0.5", while 3.0 prints "3".
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string Positions(const std::vector<TrapPosition>& positions)
{
    std::string text;
    for (const TrapPosition& position : positions)
        text += (text.empty() ? "" : ";") + Number(position.column) + ":" + Number(position.row);
    return text;
}

// Calls itself for the alternatives, so deeper nesting would show as brackets within brackets. A
// hint that came out of the reader already done would print " done" and fail its row.
std::string DescribeHint(const TrapHint& hint)
{
    std::string text = "#" + std::to_string(hint.number) + " " + Number(hint.sourceColumn) + "," +
                       Number(hint.sourceRow) + ">" + Number(hint.destinationColumn) + "," +
                       Number(hint.destinationRow);
    if (hint.over)
        text += " over";
    if (hint.done)
        text += " done";
    if (!hint.alternatives.empty()) {
        text += " [";
        for (std::size_t i = 0; i < hint.alternatives.size(); ++i)
            text += (i ? "; " : "") + DescribeHint(hint.alternatives[i]);
        text += "]";
    }
    return text;
}

// The form of the expectations of TrapLevelCases.h.
std::string DescribeTrapStage(const TrapStage& stage)
{
    std::string text = "N=" + std::to_string(stage.size) + " left=" + std::to_string(stage.stagesLeft);
    // Columns run outermost, so the expected texts list 0,0 then 0,1 then 0,2 before 1,0.
    for (int column = 0; column < stage.size; ++column) {
        for (int row = 0; row < stage.size; ++row) {
            const TrapPiece& piece = stage.Cell(column, row);
            if (piece.kind == TrapPieceKind::Empty)
                continue;
            // Prints the cell's place on the board, not the position stored in the piece; the
            // stored one is checked by the emitter test below.
            text += " | " + std::to_string(column) + "," + std::to_string(row) + " " + KindName(piece.kind);
            if (piece.distance != 0)
                text += " d=" + std::to_string(piece.distance);
            if (piece.vertical)
                text += " vertical";
            if (piece.notMovable)
                text += " notMovable";
            if (piece.destroyed)
                text += " destroyed";
            if (piece.blocksAnyFire)
                text += " anyFire";
            if (!piece.blockFire.empty())
                text += " block=" + Positions(piece.blockFire);
            if (!piece.bannedPlaces.empty())
                text += " banned=" + Positions(piece.bannedPlaces);
        }
    }
    // Indexed by the direction plus one, which relies on None being -1 and Up, Down, Left, Right
    // being 0 to 3 in this order. A reordered enum needs this list reordered with it.
    static const char* const kDirections[] = {"None", "Up", "Down", "Left", "Right"};
    for (std::size_t i = 0; i < stage.emitters.size(); ++i) {
        const TrapFireEmitter& emitter = stage.emitters[i];
        text += (i ? "; " : " | emitters: ") + std::to_string(emitter.column) + "," + std::to_string(emitter.row) +
                " " + kDirections[static_cast<int>(emitter.direction) + 1];
    }
    for (std::size_t i = 0; i < stage.hints.size(); ++i)
        text += (i ? "; " : " | hints: ") + DescribeHint(stage.hints[i]);
    return text;
}

// Reads over whatever the stage already holds, which is what the table depends on. The text
// belongs to the caller and lives until the read has returned.
TrapLevelResult Read(const std::string& xml, TrapStage& stage)
{
    XMLParser parser;
    parser.OpenMemory("trap.xml", xml.data(), xml.size());
    return ReadTrapLevel(parser, stage);
}

TrapStage PreviousStage()
{
    TrapStage stage;
    const TrapLevelResult result = Read(kPreviousTrapStage, stage);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(result.loaded) << result.error;
    EXPECT_EQ(DescribeTrapStage(stage), kPreviousTrapStageText);
    return stage;
}

TEST(TrapLevel, EachFileLeavesItsStageAndItsMessage)
{
    for (const TrapLevelCase& c : kTrapLevelCases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so that no row sees what the one before it left behind.
        TrapStage stage = PreviousStage();
        const TrapLevelResult result = Read(c.xml, stage);
        EXPECT_EQ(result.loaded, c.loaded);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.warnings.empty() ? std::string() : result.warnings.front(), c.warning);
        EXPECT_EQ(DescribeTrapStage(stage), c.stage);
        // Whatever was read, the cells are the board's.
        EXPECT_EQ(stage.cells.size(), static_cast<std::size_t>(stage.size * stage.size));
    }
}

TEST(TrapLevel, EmittersReachTheWholeBoardAndPiecesKeepTheirFilePosition)
{
    TrapStage stage;
    ASSERT_TRUE(Read(R"(<TrapLevelDefinition dimention="5" stages_left="3">
  <FigureFire row="2" col="4" dir="l"/>
</TrapLevelDefinition>)",
                     stage)
                    .loaded);
    ASSERT_EQ(stage.emitters.size(), 1u);
    const TrapFireEmitter& emitter = stage.emitters[0];
    // The reach starts as the board's side, 5, although a statue in column 3 burning left has just
    // 3 cells beside it. The reader does not shorten it.
    EXPECT_EQ(emitter.reach, 5);
    EXPECT_EQ(emitter.drawnLength, 5);
    EXPECT_FALSE(emitter.hit);
    EXPECT_FALSE(emitter.changed);
    EXPECT_EQ(stage.Cell(3, 1).column, 3);
    EXPECT_EQ(stage.Cell(3, 1).row, 1);
    // A fresh cell is Empty at (-1, -1).
    EXPECT_EQ(stage.Cell(0, 0).row, -1);
    EXPECT_EQ(stage.Cell(0, 0).column, -1);
}

TEST(TrapLevel, AStageFileIsNamedAfterItsSetAndStage)
{
    // The set and the stage go in as they are, without padding: stage 1 gives "_Stage_1" and stage
    // 12 gives "_Stage_12".
    EXPECT_EQ(TrapLevelPath("H", 1), "properties\\MinigameInstances\\Trap\\TrapMinigameLevel_H_Stage_1.xml");
    EXPECT_EQ(TrapLevelPath("L", 12), "properties\\MinigameInstances\\Trap\\TrapMinigameLevel_L_Stage_12.xml");
}

TEST(TrapLevel, TheStageStartReadsThroughThePakLayerAndReportsAFailureWithTheFile)
{
    MemoryFiles files;
    files.Add(TrapLevelPath("I", 2), TrapPictureXml({"@..", ".>.", "..."}, 2,
                                                    "  <Hint sx=\"1\" sy=\"1\" dx=\"2\" dy=\"1\"/>\n"));
    // Names the size but not the stages left, so the root fails after its first attribute has been
    // read.
    files.Add(TrapLevelPath("I", 3), "<TrapLevelDefinition dimention=\"3\"/>");
    TrapRecorder host;
    TrapBoard board(host);

    testing::internal::CaptureStderr();
    EXPECT_TRUE(board.LoadStage("I", 2));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(board.GetStage().stagesLeft, 2);
    EXPECT_EQ(board.GetStage().hints.size(), 1u);
    EXPECT_EQ(board.GetStage().emitters.size(), 1u);

    // A restart reads the same file again: the lists are not doubled.
    EXPECT_TRUE(board.LoadStage("I", 2));
    EXPECT_EQ(board.GetStage().hints.size(), 1u);
    EXPECT_EQ(board.GetStage().emitters.size(), 1u);

    // The next file's root lacks an attribute: the board stays, the lists are gone.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(board.LoadStage("I", 3));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Trap stage properties\\MinigameInstances\\Trap\\TrapMinigameLevel_I_Stage_3.xml: "
              "Brak atrybtu 'stages_left'\n");
    EXPECT_EQ(board.GetStage().size, 3);
    // The size alone proves little here, since the failing file also says 3. The 2 stages left of
    // the earlier file show that its board was kept.
    EXPECT_EQ(board.GetStage().stagesLeft, 2);
    EXPECT_TRUE(board.GetStage().hints.empty());
    EXPECT_TRUE(board.GetStage().emitters.empty());

    TrapStage stage;
    // Stage 4 was not added to the files, so opening fails before any parsing and the message
    // names the path.
    EXPECT_EQ(ReadTrapLevelFile(TrapLevelPath("I", 4), stage).error,
              "Nie mozna otworzyc pliku 'properties\\MinigameInstances\\Trap\\TrapMinigameLevel_I_Stage_4.xml'");
}

TEST(TrapLevel, WarningsAreReportedWithTheFileAndTheLoadGoesOn)
{
    MemoryFiles files;
    files.Add("nested.xml", R"(<TrapLevelDefinition dimention="2" stages_left="1">
  <Obstacle row="1" col="1"><Hint sx="1" sy="1" dx="2" dy="1"/></Obstacle>
</TrapLevelDefinition>)");
    TrapStage stage;
    testing::internal::CaptureStderr();
    // The load still counts as a success; the line in the message is the second of this text,
    // where the hint stands inside the obstacle.
    EXPECT_TRUE(LoadTrapLevel("nested.xml", stage));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Trap stage nested.xml: Podpowiedz zagniezdzona przed pierwsza podpowiedzia pominieta (wiersz 2)\n");
    EXPECT_EQ(stage.Cell(0, 0).kind, TrapPieceKind::Obstacle);
}

} // namespace
