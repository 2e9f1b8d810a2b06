/*
 * Reads XML string tables and checks the resulting map from byte-string ids to wide texts, along
 * with the exact error text when a read fails. Two layouts are covered: a Workbook, where the
 * cells of a row give id and text by position, and a Dataroot, where they are named elements. Most
 * parser tests go through Parse, which hands bytes in memory to a new parser and a new application
 * object, so nothing carries over between inputs. The last two tests write real files and load
 * them through the application, where the order of loads matters because a later table overrides
 * the ids it shares with earlier ones.
 */
#include "framework/files/PropertiesParser.h"

#include "framework/app/BrioAppBase.h"
#include "support/PakFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using namespace Brio;
using BrioTest::TempFolder;
using BrioTest::WritePak;
using BrioTest::WritePakImage;

namespace {

// A workbook as spreadsheet programs write it: document properties, styles and sheet options
// around the rows, cell attributes, a named cell with a comment.
const char* const kWorkbook =
    "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
    "<?mso-application progid=\"Excel.Sheet\"?>\n"
    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
    " <DocumentProperties><Author>someone</Author><Version>12</Version></DocumentProperties>\n"
    " <Styles><Style ss:ID=\"Default\"><Font ss:Bold=\"1\"/></Style></Styles>\n"
    " <Worksheet ss:Name=\"Sheet1\">\n"
    "  <Table ss:ExpandedColumnCount=\"3\">\n"
    "   <Column ss:Width=\"120\"/>\n"
    "   <Row><Cell><Data ss:Type=\"String\">MENU_PLAY</Data></Cell>"
    "<Cell><Data ss:Type=\"String\">Play</Data></Cell><Cell><Data>ignored third</Data></Cell></Row>\n"
    "   <Row><Cell ss:Index=\"2\"><Data>INDEXED</Data></Cell><Cell><Data>index attribute ignored</Data></Cell></Row>\n"
    "   <Row><Cell/><Cell><Data>no id</Data></Cell></Row>\n"
    "   <Row><Cell><Data>ONLY_ID</Data></Cell></Row>\n"
    "   <Row><Cell><Data>POLISH</Data></Cell><Cell><Data>Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84</Data></Cell></Row>\n"
    "   <Row><Cell><Data>SPACES</Data></Cell><Cell><Data>   kept at the end  </Data></Cell></Row>\n"
    "   <Row><Cell ss:StyleID=\"s1\"><NamedCell ss:Name=\"Print_Area\"/><Comment><Data>note</Data></Comment>"
    "<Data>COMMENTED</Data></Cell><Cell><Data>with a comment</Data></Cell></Row>\n"
    "  </Table>\n"
    "  <WorksheetOptions><Selected/><Panes><Pane><Number>3</Number></Pane></Panes></WorksheetOptions>\n"
    " </Worksheet>\n"
    " <Worksheet ss:Name=\"Sheet2\"><Table><Row><Cell><Data>SECOND_SHEET</Data></Cell>"
    "<Cell><Data>also read</Data></Cell></Row></Table></Worksheet>\n"
    "</Workbook>\n";

// Two root elements follow each other, so reading has to go on after the first one closes. The
// second row puts its String before an empty Id, which shows that the order of the two inside a
// row does not matter.
const char* const kDataroot =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Dataroot>\n"
    " <Row><Id>TITLE</Id><String>Tytu\xC5\x82</String></Row>\n"
    " <Row><String>no id</String><Id></Id></Row>\n"
    "</Dataroot>\n"
    "<Dataroot><Row><Id>SECOND_ROOT</Id><String>read too</String></Row></Dataroot>\n";

// Outcome of one read, held by value so that it outlives the parser and application it came from.
struct Parsed {
    bool ok;
    std::string error;
    std::map<std::string, std::wstring> strings;
};

// The name is not opened as a file; it only ends up in messages, which is why the expected errors
// quote 'table.xml'. A plain literal passed as bytes is converted up to its first NUL, so input
// containing one must arrive as a ready std::string.
Parsed Parse(const std::string& bytes, const std::string& name = "table.xml")
{
    // The parser delivers its rows into this object, and a new one per call means the strings
    // afterwards come from this input alone.
    BrioAppBase app;
    PropertiesParser parser(&app);
    const bool ok = parser.ParsePropertiesData(name, bytes.data(), bytes.size());
    return {ok, parser.GetErrorText(), app.GetStrings()};
}

} // namespace

TEST(PropertiesParser, AWorkbookGivesTheFirstTwoCellsOfEachRow)
{
    const Parsed p = Parse(kWorkbook);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.error, "");
    // The cells count by position: ss:Index="2" does not move INDEXED out of the id place, and a
    // third cell is dropped. The row whose first cell is empty gives no entry, while ONLY_ID, with
    // no second cell, is stored with an empty text. Leading spaces go and trailing ones stay, so "
    // kept at the end  " becomes "kept at the end  ". The Data inside a Comment is not taken for
    // the id.
    const std::map<std::string, std::wstring> expected = {
        {"MENU_PLAY", L"Play"},
        {"INDEXED", L"index attribute ignored"},
        {"ONLY_ID", L""},
        {"POLISH", L"Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144"},
        {"SPACES", L"kept at the end  "},
        {"COMMENTED", L"with a comment"},
        {"SECOND_SHEET", L"also read"},
    };
    // The whole map is compared, so an extra entry, for instance from the row without an id, fails
    // as surely as a missing one.
    EXPECT_EQ(p.strings, expected);
}

// Here the layouts differ: a Workbook row with an empty id is skipped, but a Dataroot row with one
// is stored under the empty string.
TEST(PropertiesParser, ADataRootStoresEveryRowEvenWithAnEmptyId)
{
    const Parsed p = Parse(kDataroot);
    ASSERT_TRUE(p.ok) << p.error;
    const std::map<std::string, std::wstring> expected = {
        {"TITLE", L"Tytu\u0142"},
        {"", L"no id"},
        {"SECOND_ROOT", L"read too"},
    };
    EXPECT_EQ(p.strings, expected);
}

// Rows reach the application as they are completed, so a failure leaves the earlier ones in place,
// while the row being read and everything after it are absent.
TEST(PropertiesParser, TheFirstErrorEndsTheReadAndKeepsTheRowsBefore)
{
    const struct {
        const char* xml;
        const char* error;
        std::map<std::string, std::wstring> kept;
    } cases[] = {
        {"<Workbook><Worksheet><Table>\n<Row><Cell><Data>A</Data></Cell><Cell><Data>a</Data></Cell></Row>\n"
         "<Row><Cell><Data>B</Data></Cell><Cell><Data>bold <Font>b</Font></Data></Cell></Row>\n"
         "<Row><Cell><Data>C</Data></Cell></Row></Table></Worksheet></Workbook>",
         "Unexpected Section: 'Font' on Line 3 in File 'table.xml'",
         {{"A", L"a"}}},
        {"<Dataroot><Row><Id>A</Id><String>a</String></Row>\n<Row><Id>B</Id><Note>x</Note></Row></Dataroot>",
         "Invalid Section 'Note' on Line 2 in File 'table.xml'",
         {{"A", L"a"}}},
        {"<Dataroot>\n<Item><Id>A</Id></Item></Dataroot>", "Invalid Section 'Item' on Line 2 in File 'table.xml'", {}},
        {"<Dataroot><Row>loose text<Id>A</Id></Row></Dataroot>", "Unexpected Element: '' on Line 1 in File 'table.xml'",
         {}},
        {"<Workbook><Worksheet>loose text</Worksheet></Workbook>",
         "Element Not Expected '' on Line 1 in File 'table.xml'", {}},
        {"<?xml version=\"1.0\"?>\n<Sheet/>", "Invalid Section 'Sheet' on Line 2 in File 'table.xml'", {}},
        // A file cut inside an element fails where the input ends.
        {"<Workbook><Worksheet><Table>\n<Row><Cell><Data>A</Data></Cell><Cell><Data>a</Data></Cell></Row>\n<Row>",
         "XML syntax error: the file ends before its elements are closed on Line 3 in File 'table.xml'",
         {{"A", L"a"}}},
        {"<Workbook><Worksheet><Table>\n<Row><Cell><Data>A</Data></Cell><Cell><Data>a</Data></Cell></Row>\n<Row><C",
         "XML syntax error: the file ends inside a tag on Line 3 in File 'table.xml'",
         {{"A", L"a"}}},
        {"<Dataroot><Row><Id>A\xFF</Id></Row></Dataroot>",
         "XML syntax error: bytes that are not UTF-8 text on Line 1 in File 'table.xml'", {}},
        // A stray end tag (a damaged start tag is read over) would end a level early.
        {"<Workbook><Worksheet><Table>\n<Row><Cell><Data>A</Data></Cell><Cell><Data>a</Data></Cell></Row>\n"
         "\xC3Row><Data>B</Data></Cell><Cell><Data>b</Data></Cell></Row>\n"
         "<Row><Cell><Data>C</Data></Cell><Cell><Data>c</Data></Cell></Row></Table></Worksheet></Workbook>",
         "Element 'Table' is closed by the end tag of 'Cell' on Line 3 in File 'table.xml'",
         {{"A", L"a"}}},
        {"<Dataroot><Row><Id>A</Idd><String>a</String></Row></Dataroot>",
         "Element 'Id' is closed by the end tag of 'Idd' on Line 1 in File 'table.xml'", {}},
        // Only the first error is kept.
        {"<Dataroot><Bad1/></Dataroot><Bad2/>", "Invalid Section 'Bad1' on Line 1 in File 'table.xml'", {}},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.xml);
        EXPECT_FALSE(p.ok) << c.xml;
        EXPECT_EQ(p.error, c.error) << c.xml;
        EXPECT_EQ(p.strings, c.kept) << c.xml;
    }
}

// An end tag is an error only where it closes an open element of another name. Outside the root
// nothing is open, so one before or after it changes nothing.
TEST(PropertiesParser, EndTagsAtTheTopLevelArePassedOver)
{
    const Parsed p = Parse("</Stray><Workbook><Worksheet><Table><Row><Cell><Data>A</Data></Cell>"
                           "<Cell><Data>a</Data></Cell></Row></Table></Worksheet></Workbook></Extra>");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.strings, (std::map<std::string, std::wstring>{{"A", L"a"}}));
}

// The id caf\xC3\xA9 is five bytes of UTF-8 in the file and becomes a key of four bytes. Code that
// looks up such an id must use the 8-bit form, not the UTF-8 one.
TEST(PropertiesParser, IdsConvertByteForByte)
{
    // U+00E9 has an 8-bit form (the byte 0xE9); U+0142 has none and becomes the empty id.
    const Parsed p = Parse("<Dataroot><Row><Id>caf\xC3\xA9</Id><String>latin</String></Row>"
                           "<Row><Id>\xC5\x82</Id><String>wide</String></Row></Dataroot>");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.strings, (std::map<std::string, std::wstring>{{"caf\xE9", L"latin"}, {"", L"wide"}}));
}

TEST(PropertiesParser, ANulByteRefusesTheWholeTable)
{
    // The NUL is appended as a character because a literal containing it would be cut there on
    // conversion to std::string.
    const std::string table = std::string("<Dataroot><Row><Id>A</Id><String>a</String></Row>\n"
                                          "<Row><Id>B</Id><String>b") +
                              '\0' + "tail</String></Row></Dataroot>";
    const Parsed p = Parse(table);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, "XML syntax error: a NUL byte on Line 2 in File 'table.xml'");
    EXPECT_TRUE(p.strings.empty());
}

// Control bytes in a name are written as visible escapes, so they cannot act on a terminal that
// shows the message, and a long name is shortened. The limit counts bytes before escaping: the
// name has 13 bytes up to \x07 plus 200 of 'r', 213 in all, and 13 + 67 = 80 of them are shown.
TEST(PropertiesParser, MessagesQuoteNamesSafely)
{
    const Parsed p = Parse("<Dataroot><Row\x1b]0;title\x07" + std::string(200, 'r') + "/></Dataroot>");
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, "Invalid Section 'Row\\x1b]0;title\\x07" + std::string(67, 'r') +
                           "... (213 bytes)' on Line 1 in File 'table.xml'");
}

// The request to quit is made before the read starts, so the result does not depend on timing.
TEST(PropertiesParser, AProgramThatIsEndingStopsTheReading)
{
    std::string manyRows = "<Dataroot>";
    for (int i = 0; i < 100000; ++i)
        manyRows += "<Row><Id>R" + std::to_string(i) + "</Id><String>t</String></Row>";
    manyRows += "</Dataroot>";
    // One row whose text alone is long: the stop is not left to the count of items.
    const std::string longText(1 << 17, 'w');
    const struct {
        const char* name;
        std::string table;
    } cases[] = {
        {"many rows", manyRows},
        {"one long cell",
         "<Workbook><Worksheet><Table><Row><Cell><Data>LONG</Data></Cell><Cell><Data>" + longText +
             "</Data></Cell></Row></Table></Worksheet></Workbook>"},
        {"one long string", "<Dataroot><Row><Id>LONG</Id><String>" + longText + "</String></Row></Dataroot>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrioAppBase app;
        app.RequestQuit();
        PropertiesParser parser(&app);
        EXPECT_FALSE(parser.ParsePropertiesData("table.xml", c.table.data(), c.table.size()));
        // A search by rfind from position 0 can match only at the start, so this checks the
        // beginning of the message and leaves the rest of it open.
        EXPECT_EQ(parser.GetErrorText().rfind("The reading was stopped: the program is ending.", 0), 0u)
            << parser.GetErrorText();
        // Some rows may be stored before the stop is noticed, but fewer than 1000 of the 100000.
        EXPECT_LT(app.GetStrings().size(), 1000u);
        // In the two long cases the single row must not be stored, so the stop has to be noticed
        // within its 131072 characters of text, before the row is complete.
        EXPECT_EQ(app.GetStrings().count("LONG"), 0u);
    }
}

// Callers can tell a file that is not there from one with bad contents by IsMissing, which
// describes the latest read only.
TEST(PropertiesParser, AMissingFileIsNamed)
{
    BrioAppBase app;
    PropertiesParser parser(&app);
    EXPECT_FALSE(parser.ParsePropertiesFile("no/such/table.xml"));
    EXPECT_EQ(parser.GetErrorText(), "String table not found: no/such/table.xml");
    EXPECT_TRUE(parser.IsMissing());
    // The size 8 is the length of "<Sheet/>". This read fails because of its contents, so the
    // missing state left by the read before must be cleared.
    EXPECT_FALSE(parser.ParsePropertiesData("table.xml", "<Sheet/>", 8));
    EXPECT_FALSE(parser.IsMissing());
}

TEST(PropertiesParser, TheApplicationLoadsTablesAndLooksUpStrings)
{
    TempFolder folder;
    const std::string first = folder.Write(
        "First.xml", "<Dataroot><Row><Id>SAME</Id><String>first</String></Row>"
                     "<Row><Id>ONLY_FIRST</Id><String>one</String></Row></Dataroot>");
    const std::string second = folder.Write(
        "Second.xml", "<Workbook><Worksheet><Table><Row><Cell><Data>SAME</Data></Cell>"
                      "<Cell><Data>second</Data></Cell></Row></Table></Worksheet></Workbook>");
    const std::string broken = folder.Write(
        "Broken.xml", "<Dataroot><Row><Id>BEFORE</Id><String>kept</String></Row><Oops/></Dataroot>");

    BrioAppBase app;
    EXPECT_TRUE(app.LoadProperties(first, true));
    EXPECT_TRUE(app.LoadProperties(second, true));
    EXPECT_EQ(app.GetString("SAME"), L"second") << "the file read last wins";
    EXPECT_EQ(app.GetString("ONLY_FIRST"), L"one");
    // A table read again sets its rows again from what it held: its file is not read again.
    app.SetString("ONLY_FIRST", L"changed");
    // The new contents on disk differ from the ones already read, so a second read of the file
    // would show up as "rewritten" and would lose ONLY_FIRST.
    folder.Write("First.xml", "<Dataroot><Row><Id>SAME</Id><String>rewritten</String></Row></Dataroot>");
    EXPECT_TRUE(app.LoadProperties(first, true));
    EXPECT_EQ(app.GetString("SAME"), L"first");
    EXPECT_EQ(app.GetString("ONLY_FIRST"), L"one");
    EXPECT_TRUE(app.LoadProperties(second, true));
    EXPECT_EQ(app.GetString("SAME"), L"second");

    // A failing file is an error only when it is required; its rows before the error stay. A
    // damaged file is said whether required or not, a missing one only when required.
    const std::string said = "Invalid Section 'Oops' on Line 1 in File '" + broken +
                             "'. The texts not read from it show their ids.\n";
    // Only one capture of stderr can be open at a time, so each is ended by GetCapturedStderr
    // before the next begins.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.LoadProperties(broken, true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), said);
    testing::internal::CaptureStderr();
    // With required set to false the call succeeds even though the file is damaged, yet the
    // message is the same as before.
    EXPECT_TRUE(app.LoadProperties(broken, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), said);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(app.LoadProperties(folder.Path("Missing.xml"), false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.LoadProperties(folder.Path("Missing.xml"), true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "String table not found: " + folder.Path("Missing.xml") + ". The texts not read from it show their ids.\n");
    EXPECT_EQ(app.GetString("BEFORE"), L"kept");

    // A failed lookup has two outcomes for the output: an empty id leaves it as it was, and an
    // unknown id overwrites it with the id itself.
    std::wstring out = L"untouched";
    EXPECT_FALSE(app.LookupString("", out));
    EXPECT_EQ(out, L"untouched");
    EXPECT_FALSE(app.LookupString("NO_SUCH_ID", out));
    EXPECT_EQ(out, L"NO_SUCH_ID");
    EXPECT_TRUE(app.GetString("SAME", out));
    EXPECT_EQ(out, L"second");
    EXPECT_EQ(app.GetString("NO_SUCH_ID"), L"NO_SUCH_ID");
    EXPECT_EQ(app.GetString(""), L"");
    // The fallback is widened byte for byte, not read as UTF-8: the single byte 0xE9 becomes
    // U+00E9. It also replaces the id that an unknown string would otherwise show.
    EXPECT_EQ(app.GetString("NO_SUCH_ID", "fallback \xE9"), L"fallback \u00E9");
    EXPECT_EQ(app.GetString("", "fallback"), L"fallback");
    EXPECT_EQ(app.GetString("SAME", "fallback"), L"second");
    app.SetString("SAME", L"set");
    EXPECT_EQ(app.GetString("SAME"), L"set");
}

// A table read before keeps its texts set while nothing else sets its ids; whatever set one of
// them since (another table, a damaged one before its error, SetString) is undone by its next load.
TEST(PropertiesParser, ATableReadAgainWinsOverWhatSetItsIdsSince)
{
    TempFolder folder;
    const auto table = [&folder](const std::string& name, const std::string& rows) {
        return folder.Write(name, "<Dataroot>" + rows + "</Dataroot>");
    };
    const auto row = [](const std::string& id, const std::string& text) {
        return "<Row><Id>" + id + "</Id><String>" + text + "</String></Row>";
    };
    // The last row of an id is its text.
    const std::string own = table("Own.xml", row("X", "own 1") + row("Y", "own") + row("X", "own 2"));
    // Shares X with the first table and has Z to itself, so loading it overrides one id and adds
    // another.
    const std::string other = table("Other.xml", row("X", "other") + row("Z", "other"));
    const std::string apart = table("Apart.xml", row("W", "apart"));
    // Its Y row is complete before the bad element, so a failed load of this file still overrides
    // the Y of the first table.
    const std::string broken = folder.Write("Broken.xml", "<Dataroot>" + row("Y", "broken") + "<Oops/></Dataroot>");

    BrioAppBase app;
    ASSERT_TRUE(app.LoadProperties(own, true));
    EXPECT_EQ(app.GetString("X"), L"own 2");
    ASSERT_TRUE(app.LoadProperties(other, true));
    ASSERT_TRUE(app.LoadProperties(apart, true));
    EXPECT_EQ(app.GetString("X"), L"other");

    // setSince runs between two loads of the first table; id is then looked up and must have text
    // again.
    struct Case {
        const char* what;
        std::function<void()> setSince;
        const char* id;
        const wchar_t* text;
    };
    // The cases need no particular order, since each round starts by loading the first table. The
    // id checked is one that the step in between overrides, where it overrides any: X for the
    // other table, Y for the damaged one and for SetString.
    const Case cases[] = {
        {"nothing", [] {}, "X", L"own 2"},
        {"a table sharing an id", [&] { app.LoadProperties(other, true); }, "X", L"own 2"},
        {"a table sharing no id", [&] { app.LoadProperties(apart, true); }, "Y", L"own"},
        {"a damaged table", [&] { app.LoadProperties(broken, false); }, "Y", L"own"},
        {"SetString", [&] { app.SetString("Y", L"set"); }, "Y", L"own"},
    };
    // The damaged table reports its error on stderr in its round; the output is caught here and
    // thrown away after the loop, as the wording is checked elsewhere.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        ASSERT_TRUE(app.LoadProperties(own, true));
        c.setSince();
        ASSERT_TRUE(app.LoadProperties(own, true));
        EXPECT_EQ(app.GetString(c.id), c.text) << c.what;
        // Setting the first table again must touch its own ids only: Z and W belong to other
        // tables and keep their texts in every round.
        EXPECT_EQ(app.GetString("Z"), L"other") << c.what;
        EXPECT_EQ(app.GetString("W"), L"apart") << c.what;
    }
    testing::internal::GetCapturedStderr();
    // The other table read again wins back its id.
    ASSERT_TRUE(app.LoadProperties(other, true));
    EXPECT_EQ(app.GetString("X"), L"other");
}
