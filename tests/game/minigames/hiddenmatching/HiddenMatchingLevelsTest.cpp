// The levels file of the hidden matching symbols: its reader over a table of small files, and the
// run-wide table's load through the pak layer: read once when whole, read again after a failure,
// which standard error hears with the file.
#include "HiddenMatchingLevelCases.h"

#include "framework/files/XMLParser.h"
#include "framework/scene/MemoryFiles.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "game/minigames/hiddenmatching/HiddenMatchingLevels.h"

#include <gtest/gtest.h>

#include <string>

using namespace Brio;
using namespace BrioTest;

namespace {

// Joins the stages with ", " in table order, columns before rows, to give the form used by the
// expected texts. A stage that was never filled after a reset shows as "0 x 0".
std::string Describe(const HiddenMatchingLevelTable& table)
{
    std::string text;
    for (const sHiddenMatchingLevel& level : table.levels)
        text += (text.empty() ? "" : ", ") + std::to_string(level.columns) + " x " + std::to_string(level.rows);
    return text;
}

// Parses from memory, with no file layer involved. The parser is handed a pointer and a size, and
// the caller's string outlives it here: even a temporary made from a literal lasts until the full
// call expression ends. The table is changed in place, also when the read fails.
HiddenMatchingLevelResult Read(const std::string& xml, HiddenMatchingLevelTable& table)
{
    XMLParser parser;
    parser.OpenMemory("levels.xml", xml.data(), xml.size());
    return ReadHiddenMatchingLevels(parser, table);
}

// Builds the starting table with the reader itself rather than by setting fields, so a reader that
// cannot read two plain levels fails here first.
HiddenMatchingLevelTable PreviousTable()
{
    HiddenMatchingLevelTable table;
    const HiddenMatchingLevelResult result = Read(R"(<HiddenMatchingElements><Level nr="1" row="2" col="2"/>)"
                                                  R"(<Level nr="2" row="2" col="3"/></HiddenMatchingElements>)",
                                                  table);
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(result.loaded) << result.error;
    EXPECT_EQ(Describe(table), kPreviousHiddenMatchingTable);
    // With the flag cleared, a later true can come only from the read under test.
    table.loaded = false;
    return table;
}

// The level table is shared by the whole process, so it is reset on both sides of a test: before,
// to drop what an earlier test loaded, and after, to leave nothing for the next.
class HiddenMatchingLevelsLoad : public ::testing::Test {
protected:
    HiddenMatchingLevelsLoad() { HiddenMatchingElements::ResetLevelTable(); }
    ~HiddenMatchingLevelsLoad() override { HiddenMatchingElements::ResetLevelTable(); }

    // Built before the constructor's body and destroyed after the destructor's, so both resets run
    // while it exists.
    MemoryFiles files;
};

TEST(HiddenMatchingLevels, EachFileLeavesItsTableAndItsMessage)
{
    // A fresh table for every entry keeps the outcomes independent of the order of the array.
    for (const HiddenMatchingLevelCase& c : kHiddenMatchingLevelCases) {
        SCOPED_TRACE(c.name);
        HiddenMatchingLevelTable table = PreviousTable();
        const HiddenMatchingLevelResult result = Read(c.xml, table);
        EXPECT_EQ(result.loaded, c.loaded);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(table.loaded, c.loaded);
        EXPECT_EQ(Describe(table), c.table);
    }
}

TEST_F(HiddenMatchingLevelsLoad, AWholeFileIsReadOnceForTheRun)
{
    files.Add(kHiddenMatchingLevelsFile, kHiddenMatchingLevelCases[0].xml);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(HiddenMatchingElements::LoadLevels());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Describe(HiddenMatchingElements::GetLevelTable()), "3 x 3, 5 x 4");
    EXPECT_TRUE(HiddenMatchingElements::GetLevelTable().loaded);

    // A changed file is not read again.
    files.Add(kHiddenMatchingLevelsFile,
              R"(<HiddenMatchingElements><Level nr="1" row="4" col="4"/></HiddenMatchingElements>)");
    // The result tells whether this call read the file, not whether the table is usable: it is
    // false here although the table stays loaded.
    EXPECT_FALSE(HiddenMatchingElements::LoadLevels());
    EXPECT_EQ(files.Opens(kHiddenMatchingLevelsFile), 1);
    EXPECT_EQ(Describe(HiddenMatchingElements::GetLevelTable()), "3 x 3, 5 x 4");
}

TEST_F(HiddenMatchingLevelsLoad, AFailedReadIsReportedWithTheFileKeepsItsEntriesAndIsReadAgain)
{
    // No file has been added yet, so the first load fails at opening.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(HiddenMatchingElements::LoadLevels());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Hidden matching levels properties\\MinigameInstances\\HiddenMatchingElements\\LevelsDefinition.xml: "
              "Nie mozna otworzyc pliku "
              "'properties\\MinigameInstances\\HiddenMatchingElements\\LevelsDefinition.xml'\n");

    // The second level lacks col, so the read stores the first level and then stops.
    files.Add(kHiddenMatchingLevelsFile,
              R"(<HiddenMatchingElements><Level nr="1" row="3" col="3"/><Level nr="2" row="4"/>)"
              R"(</HiddenMatchingElements>)");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(HiddenMatchingElements::LoadLevels());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Hidden matching levels properties\\MinigameInstances\\HiddenMatchingElements\\LevelsDefinition.xml: "
              "Brak atrybtu 'col'\n");
    // The second stage is still as the reset left it: the row of 4 was not stored without its
    // column.
    EXPECT_EQ(Describe(HiddenMatchingElements::GetLevelTable()), "3 x 3, 0 x 0");
    // The flag left false is what lets the next call read the file again.
    EXPECT_FALSE(HiddenMatchingElements::GetLevelTable().loaded);

    files.Add(kHiddenMatchingLevelsFile, kHiddenMatchingLevelCases[0].xml);
    EXPECT_TRUE(HiddenMatchingElements::LoadLevels());
    // Three loads but two opens: the attempt on the absent file is not counted.
    EXPECT_EQ(files.Opens(kHiddenMatchingLevelsFile), 2);
    EXPECT_EQ(Describe(HiddenMatchingElements::GetLevelTable()), "3 x 3, 5 x 4");
}

} // namespace
