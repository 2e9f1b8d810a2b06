// The sliders level file: what each form of a file builds, in order, and each refusal with its
// message.
#include "SlidersBoards.h"

#include "framework/files/ReadStream.h"
#include "game/minigames/sliders/SlidersLevel.h"

#include <gtest/gtest.h>

using namespace BrioTest;
using Brio::SlidersGame;

namespace {

// Logs each call of a level read: "background 6 4", "game 6", "block 0".
class RecordingBoardBuilder : public Brio::SlidersBoardBuilder {
public:
    void BuildBoardBackground(int side, int exitColumn) override
    {
        log.push_back("background " + std::to_string(side) + " " + std::to_string(exitColumn));
    }
    // The side is logged from the model itself, not from the file text, so "game 6" shows that a 6
    // x 6 model was really made. The pointer is kept for ReadText to compare with the one in the
    // result.
    void GameCreated(const std::shared_ptr<Brio::SlidersGame>& game) override
    {
        log.push_back("game " + std::to_string(game->GetSide()));
        created = game;
    }
    void BlockAdded(Brio::SlidersGame& game, int index) override
    {
        log.push_back("block " + std::to_string(index));
        // The index has to be that of the block just added: with three blocks on the board it is
        // 2. A call made before the block joined the list would be one off.
        EXPECT_EQ(static_cast<int>(game.GetBlocks().size()) - 1, index);
    }

    std::vector<std::string> log;
    std::shared_ptr<Brio::SlidersGame> created;
};

// The log is copied out here because the builder lives only as long as ReadText.
struct LevelRead {
    Brio::SlidersLevelRead result;
    std::vector<std::string> log;
};

// Reads level text from memory, so a case needs no file on disk. The function returns a value, so
// its check has to be an EXPECT; a gtest ASSERT fits only functions returning void.
LevelRead ReadText(const std::string& xml)
{
    Brio::MemoryStream stream(xml);
    RecordingBoardBuilder builder;
    // A braced list is evaluated from left to right, so the log is copied after the read has
    // filled it. With the two members swapped the copy would be taken first and come out empty.
    LevelRead read{Brio::ReadSlidersLevel(stream, "Level.xml", builder), builder.log};
    // Both are null when the file is refused before a model is made. Otherwise the result must
    // hand back the very object the builder was given, not an equal copy.
    EXPECT_EQ(builder.created, read.result.game);
    return read;
}

// "row,column h|v length", with " key" for a key block.
std::string Describe(const Brio::sSlider& block)
{
    // The goal is not part of the text, so a wrong goal would not show here; the goal layout has
    // its own test below.
    return std::to_string(block.row) + "," + std::to_string(block.column) + (block.horizontal ? " h" : " v") +
           std::to_string(block.length) + (block.key ? " key" : "");
}

std::string Root(int side, int exit, const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<SlidersLevelDefinition dimention=\"" + std::to_string(side) +
           "\" exitPosition=\"" + std::to_string(exit) + "\">\n" + body + "</SlidersLevelDefinition>\n";
}

// The goal is written as the start place, so it fits whenever the start does. A start off the
// board would put the goal off it too and end the read, which is why the case with blocks off the
// board spells out its own elements. Blocks are vertical unless extra turns them.
std::string Slider(int row, int col, int length, const std::string& extra = "")
{
    return "  <slider row=\"" + std::to_string(row) + "\" col=\"" + std::to_string(col) + "\" goalRow=\"" +
           std::to_string(row) + "\" goalCol=\"" + std::to_string(col) + "\" length=\"" + std::to_string(length) +
           "\"" + extra + "/>\n";
}

// The key stands on rows 1-2 and its goal is rows 5-6, the lowest place on a 6 x 6 board and
// directly above an exit in column 4.
const std::string kKey = "  <slider row=\"1\" col=\"4\" goalRow=\"5\" goalCol=\"4\" length=\"2\" isKey=\"true\"/>\n";

// A refused file is not undone: what was built before the fault stays in the result and in the
// log, so a failing case can still list blocks.
TEST(SlidersLevel, FilesBuildTheirBoardInOrderOrStopWithTheirMessage)
{
    struct Case {
        const char* name;
        std::string xml;
        bool complete;
        std::string error;
        // Given in Describe's form and in index order. An empty string counts the block without
        // checking its text, as the case with more than 20 blocks does.
        std::vector<std::string> blocks;
        // Left at 0, the case expects a refusal before anything is built: no builder call and no
        // game.
        int side = 0; // the background and the model were made for this side and exit
        int exit = 0;
        // Sliders dropped for their start place. They do not stop the read.
        std::size_t leftOut = 0;
    };
    std::string twentyOne;
    // Three to a row at columns 1, 3 and 5, over rows 1 to 7: i = 20 gives row 7, column 5. None
    // overlap on a 7 x 7 board, so the 21st is refused for the count alone.
    for (int i = 0; i < 21; ++i)
        twentyOne += Slider(i / 3 + 1, i % 3 * 2 + 1, 2, " isHorizontal=\"true\"");
    // Some rows fix the order of the checks. Both root attributes must be present before either is
    // converted, so dimention "x" without an exitPosition reports the missing one. A slider's row
    // is converted before the later attributes are looked for, so "2x" is reported although
    // goalRow is missing as well. A block joins the board before the inside of its element is
    // read, so text inside a slider still leaves "1,1 v2" built.
    const Case cases[] = {
        {"self-closing slider", Root(6, 4, kKey), true, "", {"1,4 v2 key"}, 6, 4},
        {"paired slider",
         Root(6, 4,
              "<slider row=\"1\" col=\"4\" goalRow=\"5\" goalCol=\"4\" length=\"2\" isKey=\"true\">\n  </slider>"),
         true, "", {"1,4 v2 key"}, 6, 4},
        {"only the exact text true is true",
         Root(6, 4,
              Slider(1, 1, 2, " isHorizontal=\"true\"") + Slider(2, 1, 2, " isHorizontal=\"True\"") +
                  Slider(2, 2, 3, " isHorizontal=\"1\" isKey=\"True\"")),
         true, "", {"1,1 h2", "2,1 v2", "2,2 v3"}, 6, 4},
        {"a block on taken cells is left out and the next takes its index",
         Root(6, 4, Slider(1, 1, 2, " isHorizontal=\"true\"") + Slider(1, 2, 2) + Slider(3, 3, 2)), true, "",
         {"1,1 h2", "3,3 v2"}, 6, 4, 1},
        {"a block off the board is left out",
         Root(5, 1,
              "<slider row=\"0\" col=\"2\" goalRow=\"1\" goalCol=\"2\" length=\"2\"/>"
              "<slider row=\"4\" col=\"5\" goalRow=\"1\" goalCol=\"5\" length=\"3\"/>" +
                  Slider(2, 2, 2)),
         true, "", {"2,2 v2"}, 5, 1, 2},
        {"no sliders", Root(6, 4, ""), true, "", {}, 6, 4},
        {"a self-closing root", "<SlidersLevelDefinition dimention=\"5\" exitPosition=\"5\"/>", true, "", {}, 5, 5},
        {"the list ends at the root's end tag", Root(6, 4, kKey) + Slider(3, 3, 2), true, "", {"1,4 v2 key"}, 6, 4},
        {"a missing length on the fifth slider",
         Root(6, 4,
              Slider(1, 1, 2) + Slider(1, 2, 2) + Slider(1, 3, 2) + Slider(1, 4, 2) +
                  "<slider row=\"1\" col=\"5\" goalRow=\"1\" goalCol=\"5\"/>" + Slider(1, 6, 2)),
         false, "Brak atrybtu 'length'", {"1,1 v2", "1,2 v2", "1,3 v2", "1,4 v2"}, 6, 4},
        {"the first missing attribute is named",
         Root(6, 4, "<slider goalRow=\"1\" goalCol=\"5\" length=\"2\"/>"), false, "Brak atrybtu 'row'", {}, 6, 4},
        {"col", Root(6, 4, "<slider row=\"1\" goalRow=\"1\" length=\"x\"/>"), false, "Brak atrybtu 'col'", {}, 6, 4},
        {"goalRow", Root(6, 4, "<slider row=\"1\" col=\"1\" goalCol=\"1\" length=\"2\"/>"), false,
         "Brak atrybtu 'goalRow'", {}, 6, 4},
        {"goalCol", Root(6, 4, "<slider row=\"1\" col=\"1\" goalRow=\"1\" length=\"2\"/>"), false,
         "Brak atrybtu 'goalCol'", {}, 6, 4},
        {"attribute names are case-sensitive",
         Root(6, 4, "<slider Row=\"1\" col=\"1\" goalRow=\"1\" goalCol=\"1\" length=\"2\"/>"), false,
         "Brak atrybtu 'row'", {}, 6, 4},
        {"a value that is not a number", Root(6, 4, Slider(1, 1, 2) + "<slider row=\"2x\" col=\"1\"/>"), false,
         "the attribute 'row' is not a whole number: '2x'", {"1,1 v2"}, 6, 4},
        {"control bytes in a value are quoted", Root(6, 4, "<slider row=\"\x1b[2J\x07\" col=\"1\"/>"), false,
         "the attribute 'row' is not a whole number: '\\x1b[2J\\x07'", {}, 6, 4},
        {"control bytes in text are quoted",
         Root(6, 4, "<slider row=\"1\" col=\"1\" goalRow=\"1\" goalCol=\"1\" length=\"2\">\x1b]0;x\x07</slider>"),
         false, "Nieoczekiwana sekcja '\\x1b]0;x\\x07'", {"1,1 v2"}, 6, 4},
        {"no dimention", "<SlidersLevelDefinition exitPosition=\"4\"/>", false, "Brak atrybtu 'dimention'", {}},
        {"dimention before exitPosition", "<SlidersLevelDefinition/>", false, "Brak atrybtu 'dimention'", {}},
        {"no exitPosition", "<SlidersLevelDefinition dimention=\"x\"/>", false, "Brak atrybtu 'exitPosition'", {}},
        {"a side that is not a number", "<SlidersLevelDefinition dimention=\"six\" exitPosition=\"4\"/>", false,
         "the attribute 'dimention' is not a whole number: 'six'", {}},
        {"a side of 0", Root(0, 1, ""), false, "the board side 0 is outside 1 to 7", {}},
        {"a side of 8", Root(8, 4, kKey), false, "the board side 8 is outside 1 to 7", {}},
        {"an exit at 0", Root(6, 0, kKey), false, "the exit column 0 is outside 1 to 6", {}},
        {"an exit past the board", Root(6, 7, kKey), false, "the exit column 7 is outside 1 to 6", {}},
        {"more than 20 blocks", Root(7, 4, twentyOne), false, "slider 21: more than 20 blocks",
         std::vector<std::string>(20, ""), 7, 4},
        {"a goal above the board",
         Root(6, 4, "<slider row=\"2\" col=\"1\" goalRow=\"0\" goalCol=\"1\" length=\"2\"/>"), false,
         "slider 1: its goal place (row 0, column 1, length 2) leaves the 6 x 6 board", {}, 6, 4},
        {"a goal running off the board",
         Root(6, 4,
              Slider(1, 1, 2) +
                  "<slider row=\"2\" col=\"2\" goalRow=\"2\" goalCol=\"6\" length=\"2\" isHorizontal=\"true\"/>"),
         false, "slider 2: its goal place (row 2, column 6, length 2) leaves the 6 x 6 board", {"1,1 v2"}, 6, 4},
        {"a slider inside a slider never swallows the next",
         Root(6, 4,
              "<slider row=\"1\" col=\"1\" goalRow=\"1\" goalCol=\"1\" length=\"2\">" + Slider(3, 3, 2) +
                  "</slider>" + Slider(4, 4, 2)),
         false, "Nieoczekiwana sekcja 'slider'", {"1,1 v2"}, 6, 4},
        {"text inside a slider",
         Root(6, 4, "<slider row=\"1\" col=\"1\" goalRow=\"1\" goalCol=\"1\" length=\"2\">two</slider>"), false,
         "Nieoczekiwana sekcja 'two'", {"1,1 v2"}, 6, 4},
        {"another end tag inside a slider",
         Root(6, 4, "<slider row=\"1\" col=\"1\" goalRow=\"1\" goalCol=\"1\" length=\"2\"></block>"), false,
         "Nieoczekiwana sekcja 'block'", {"1,1 v2"}, 6, 4},
        {"another element in the list", Root(6, 4, kKey + "<block row=\"1\"/>"), false, "Nieoczekiwana sekcja 'block'",
         {"1,4 v2 key"}, 6, 4},
        {"another root", "<Level dimention=\"6\" exitPosition=\"4\"/>", false, "Nieoczekiwana sekcja 'Level'", {}},
        {"an end tag before the root", "</x><SlidersLevelDefinition dimention=\"6\" exitPosition=\"4\"/>", false,
         "Nieoczekiwana sekcja 'x'", {}},
        {"no root", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n", false, "no SlidersLevelDefinition element", {}},
        {"an empty file", "", false, "no SlidersLevelDefinition element", {}},
        {"broken XML after the root", Root(6, 4, kKey + "  <slider row=\"3"), false, "the XML is broken at line 4",
         {"1,4 v2 key"}, 6, 4},
    };
    for (const Case& c : cases) {
        // An ASSERT below leaves the whole test, not just this round of the loop, so the name
        // tells which case stopped it.
        SCOPED_TRACE(c.name);
        const LevelRead read = ReadText(c.xml);
        EXPECT_EQ(read.result.complete, c.complete);
        EXPECT_EQ(read.result.error, c.error);
        EXPECT_EQ(read.result.leftOut.size(), c.leftOut);
        std::vector<std::string> expectedLog;
        // The numbers run over the blocks that were placed, so a left-out slider must add no line
        // and leave no gap.
        if (c.side > 0) {
            expectedLog = {"background " + std::to_string(c.side) + " " + std::to_string(c.exit),
                           "game " + std::to_string(c.side)};
            for (std::size_t i = 0; i < c.blocks.size(); ++i)
                expectedLog.push_back("block " + std::to_string(i));
        }
        EXPECT_EQ(read.log, expectedLog);
        if (c.side == 0) {
            EXPECT_EQ(read.result.game, nullptr);
            continue;
        }
        ASSERT_NE(read.result.game, nullptr);
        const auto& blocks = read.result.game->GetBlocks();
        // Has to stop here on a mismatch, since the loop below indexes both lists with the same i.
        ASSERT_EQ(blocks.size(), c.blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (!c.blocks[i].empty()) {
                EXPECT_EQ(Describe(blocks[i]), c.blocks[i]) << "block " << i;
            }
        }
    }
}

TEST(SlidersLevel, TheExitLiesBelowTheBottomRowAndGoalsFillTheGoalLayout)
{
    // The key is block 0. Block 1 lies in row 6 on columns 1 and 2, with its goal in the same
    // place.
    const LevelRead read = ReadText(Root(6, 4, kKey + Slider(6, 1, 2, " isHorizontal=\"true\"")));
    ASSERT_TRUE(read.result.complete) << read.result.error;
    const SlidersGame& game = *read.result.game;
    // The board's own cells run from 1 to 6, so rows 0 and 7 belong to the border, and the exit of
    // a side 6 board is in row 6 + 1 = 7.
    EXPECT_EQ(game.GetExitRow(), 7);
    EXPECT_EQ(game.GetExitColumn(), 4);
    EXPECT_EQ(game.GetCell(7, 4), SlidersGame::kExit);
    EXPECT_EQ(game.GetGoalCell(7, 4), SlidersGame::kExit);
    // The cell beside the exit and the top border cell of the exit's column are both wall.
    EXPECT_EQ(game.GetCell(7, 3), SlidersGame::kWall);
    EXPECT_EQ(game.GetCell(0, 4), SlidersGame::kWall);
    // The key stands at rows 1-2 and has its goal at rows 5-6 of column 4.
    EXPECT_EQ(game.GetCell(1, 4), 0);
    // Cells hold block indices, so 0 means the first block and not a free cell; kEmpty is the
    // value for that.
    EXPECT_EQ(game.GetCell(2, 4), 0);
    EXPECT_EQ(game.GetGoalCell(1, 4), SlidersGame::kEmpty);
    EXPECT_EQ(game.GetGoalCell(5, 4), 0);
    EXPECT_EQ(game.GetGoalCell(6, 4), 0);
    // The goal layout covers a block's whole length: block 1 begins at column 1 and this is its
    // second cell.
    EXPECT_EQ(game.GetGoalCell(6, 2), 1);
    EXPECT_EQ(game.GetKeyIndex(), 0);
}

TEST(SlidersLevel, ALeftOutBlockIsReportedWithItsPlaceAndAMissingFileByName)
{
    // The two vertical blocks cover rows 1-2 and 2-3 of column 1 and meet at row 2, so the second
    // has no room. The message counts sliders from 1 in file order, unlike block indices, which
    // start at 0.
    const LevelRead read = ReadText(Root(6, 4, Slider(1, 1, 2) + Slider(2, 1, 2)));
    ASSERT_EQ(read.result.leftOut.size(), 1u);
    EXPECT_EQ(read.result.leftOut[0], "slider 2 (row 2, column 1, length 2) lies on taken cells or off the board: "
                                      "it is left out and the blocks after it move up one index");

    RecordingBoardBuilder builder;
    // The failure comes before any builder call, so a caller has nothing half built to take down.
    const Brio::SlidersLevelRead missing = Brio::LoadSlidersLevel("no such level.xml", builder);
    EXPECT_FALSE(missing.complete);
    EXPECT_EQ(missing.error, "Nie mozna otworzyc pliku 'no such level.xml'");
    EXPECT_TRUE(builder.log.empty());
}

TEST(SlidersLevel, TheFileNameJoinsTheSetAndTheStage)
{
    // The stage is written without padding and the set name goes in as given, capitals included.
    EXPECT_EQ(Brio::SlidersLevelFileName("Zero", 1),
              "properties\\MinigameInstances\\SlidersMinigameLevels\\SlidersMinigameLevel_Zero_1.xml");
    EXPECT_EQ(Brio::SlidersLevelFileName("TEMP", 3),
              "properties\\MinigameInstances\\SlidersMinigameLevels\\SlidersMinigameLevel_TEMP_3.xml");
}

} // namespace
