/*
 * Exercises SimpleFont in two stages: first the reading of font scripts, with the metrics, errors
 * and notes that come out of it, then the drawing of a loaded font. The script tests pass small
 * edits of one four-glyph script to LoadScript, or write a script into a temporary folder for
 * Load, and read the outcome through the font's accessors. The drawing tests share a fixture that
 * loads the same script, gives the font a 20 x 10 image and installs a renderer that records what
 * it is told to draw. Most expected numbers derive from that one script, so changing its values
 * moves expectations in both stages.
 */
#include "framework/resources/SimpleFont.h"

#include "framework/core/DataText.h"
#include "framework/graphics/Graphics.h"
#include "support/RecordingRenderer.h"
#include "support/ServiceFakes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

using namespace Brio;
using BrioTest::RecordingRenderer;

namespace {

// Glyphs 'A', 'B', 'C' and space. Height is 10: the largest offset y + rectangle height ('C').
const std::wstring kCharList = L"Define CharList\n('A', 'B', \"C\", ' ')\n";
// Advances in the order of the character list: 'A' 5, 'B' 6, 'C' 7, space 3. Many tests search for
// the exact text "(5, 6," to put another width in its place, so the spacing here matters.
const std::wstring kWidths = L"Define WidthList\n(5, 6, 7, 3)\n";
// Each rectangle is x, y, width, height in image pixels. The furthest right edge is 9 + 6 = 15
// ('C') and the lowest bottom edge is 0 + 9 = 9 ('B'), so a 15 x 9 image is the smallest that
// holds the glyphs.
const std::wstring kRects = L"Define RectList\n((0,0,4,8),(4,0,5,9),(9,0,6,8),(0,0,0,0))\n";
const std::wstring kOffsets = L"Define OffsetList\n((0,0),(1,-1),(0,2),(0,0))\n";
// The metrics of the layer named Main. Unlike the other settings, the image line takes no layer
// name before its value.
const std::wstring kLayer =
    L"CreateLayer               Main;\n"
    L"LayerSetImage                'glyphs.png';\n"
    L"LayerSetAscent               Main 7;\n"
    L"LayerSetAscentPadding        Main 1;\n"
    L"LineSpacingOffset            Main 2;\n"
    L"LayerSetPointSize            Main 12;\n";
const std::wstring kScript = kCharList + kWidths + kRects + kOffsets + kLayer;

// Makes three inherited members public, so that tests can read the parsed image name and point
// size, and can hand the font an image without loading one from a file.
class TestFont : public SimpleFont {
public:
    using SimpleFont::mImage;
    using SimpleFont::mImageName;
    using SimpleFont::mPointSize;
};

// Edits the first occurrence only. If the searched text is missing, the test fails and the text
// comes back unchanged, so a case cannot pass quietly on a script that was never edited. EXPECT is
// used because a fatal ASSERT needs a function that returns void.
std::wstring Replace(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::wstring::npos);
    if (at != std::wstring::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(SimpleFontScript, MetricsTableAndLayer)
{
    TestFont font;
    ASSERT_TRUE(font.LoadScript(kScript));
    EXPECT_EQ(font.GetAscent(), 7.0f);
    EXPECT_EQ(font.GetAscentPadding(), 1.0f);
    EXPECT_EQ(font.GetLineSpacingOffset(), 2.0f);
    EXPECT_EQ(font.GetHeight(), 10.0f);
    // Derived values: the descent is height 10 minus ascent 7, and the line spacing below is
    // height 10 plus the offset of 2. The ascent padding of 1 enters neither.
    EXPECT_EQ(font.GetDescent(), 3.0f);
    EXPECT_EQ(font.GetLineSpacing(), 12.0f);
    EXPECT_EQ(font.mPointSize, 12);
    EXPECT_EQ(font.mImageName, "glyphs.png");
    EXPECT_EQ(font.CharWidth(L'A'), 5.0f);
    EXPECT_EQ(font.CharWidth(L'C'), 7.0f);
    EXPECT_EQ(font.CharWidth(L' '), 3.0f);
    EXPECT_EQ(font.CharWidth(L'Z'), 0.0f);
    // The second character has no influence: the result is the plain advance of 'B'.
    EXPECT_EQ(font.CharWidthKern(L'B', L'A'), 6.0f);
    // A character the font lacks counts as zero: 5 + 0 + 6 + 3 + 7 = 21.
    EXPECT_EQ(font.StringWidth(L"AZB C"), 21.0f);
    EXPECT_EQ(font.GetCharOffsetX(L'B'), 1.0f);
    EXPECT_EQ(font.GetCharOffsetY(L'B'), -1.0f);

    // Loading again starts afresh.
    ASSERT_TRUE(font.LoadScript(L"Define CharList\n('x')\nDefine WidthList\n(4)\n" + kLayer));
    EXPECT_EQ(font.CharWidth(L'A'), 0.0f);
    EXPECT_EQ(font.CharWidth(L'x'), 4.0f);
    // This script has no rectangle list, so there is nothing to measure, and the height of 10 from
    // the first load must not linger.
    EXPECT_EQ(font.GetHeight(), 0.0f);
}

// Shows how loosely the character list is read. Each good list is completed with the widths 1, 2,
// 3 and so on, so a character's width tells which place in the list it was given.
TEST(SimpleFontScript, CharListForms)
{
    const struct {
        const char* name;
        std::wstring list;  // what follows "Define CharList"
        std::wstring chars; // the entries in order; empty: the load fails
    } cases[] = {
        {"on its own line", L"\n('a', 'b')\n", L"ab"},
        {"on the command's line", L" ('a', 'b')\n", L""},
        {"either quote opens or closes", L"\n('a\", \"b')\n", L"ab"},
        {"quotes and parenthesis as entries", L"\n(''', '\"', ')')\n", L"'\")"},
        {"anything between entries", L"\n( 'a' and then 'b' )\n", L"ab"},
        {"over two lines", L"\n('a',\n 'b')\n", L"ab"},
        {"a parenthesis where the closing quote should be", L"\n('a)\n", L""},
        {"the text ends inside an entry", L"\n('", L""},
    };
    for (const auto& c : cases) {
        std::wstring widths;
        // Numbering starts at 1 because 0 is the width of an unknown character, which would hide a
        // lost entry. Two characters give "1,2".
        for (std::size_t i = 0; i < c.chars.size(); ++i) widths += (i ? L"," : L"") + std::to_wstring(i + 1);
        // A case that expects failure ends right after its list; the others get a width list and
        // the layer block that a complete script needs.
        const std::wstring rest = c.chars.empty() ? L"" : L"Define WidthList\n(" + widths + L")\n" + kLayer;
        TestFont font;
        const bool loaded = font.LoadScript(L"Define CharList" + c.list + rest);
        EXPECT_EQ(loaded, !c.chars.empty()) << c.name;
        for (std::size_t i = 0; i < c.chars.size(); ++i)
            EXPECT_EQ(font.CharWidth(c.chars[i]), static_cast<float>(i + 1)) << c.name << " entry " << i;
    }
}

// Each script must be refused with a message that names the reason, and the font must be left
// without metrics. The lists are compared with the character list, which is why a width list that
// comes first already holds too many entries.
TEST(SimpleFontScript, BrokenScriptsAreRefusedWithTheirLineAndWhy)
{
    const struct {
        const char* name;
        std::wstring script;
        // A fragment that the message must contain, so a case may leave out the line number or the
        // ending.
        const char* error;
    } cases[] = {
        {"a command with a trailing space", Replace(kScript, L"Define WidthList\n", L"Define WidthList \n"),
         "line 3: \"Define WidthList \" is no command of a font script"},
        {"an unknown command", L"Define Colours\n(1)\n" + kScript, "line 1: \"Define Colours\" is no command"},
        {"more widths than characters", Replace(kScript, L"(5, 6, 7, 3)", L"(5, 6, 7, 3, 9)"),
         "line 4: the width list holds more entries than the character list"},
        {"more rectangles than characters", Replace(kScript, L"(0,0,0,0))", L"(0,0,0,0),(1,1,1,1))"),
         "line 6: the rectangle list holds more entries than the character list"},
        {"more offsets than characters", Replace(kScript, L"(0,2),(0,0))", L"(0,2),(0,0),(5,5))"),
         "line 8: the offset list holds more entries than the character list"},
        {"a list before the character list", kWidths + kCharList + kLayer,
         "line 2: the width list holds more entries than the character list"},
        {"a width with letters after it", Replace(kScript, L"(5, 6,", L"(5x, 6,"), "line 4: \"5x\" is not a whole number"},
        {"a width without digits", Replace(kScript, L"(5, 6,", L"(abc, 6,"), "\"abc\" is not a whole number"},
        {"a width of letters beyond 8 bits", Replace(kScript, L"(5, 6,", L"(\u0142\u00F3d\u017A, 6,"),
         "\"\xC5\x82\xC3\xB3" "d\xC5\xBA\" is not a whole number"},
        {"an empty width", Replace(kScript, L"(5, 6,", L"(, 6,"), "\"\" is not a whole number"},
        {"a width beyond the int range", Replace(kScript, L"(5, 6,", L"(99999999999, 6,"),
         "\"99999999999\" is not a whole number"},
        {"a bad rectangle value", Replace(kScript, L"(4,0,5,9)", L"(4,0,5,?)"), "line 6: \"?\" is not a whole number"},
        {"a rectangle of three values", Replace(kScript, L"(4,0,5,9)", L"(4,0,5)"), "a rectangle needs four numbers"},
        {"an offset of one value", Replace(kScript, L"(1,-1)", L"(1)"), "an offset needs two numbers"},
        {"a missing layer value", Replace(kScript, L"LayerSetPointSize            Main 12;\n", L""),
         "the layer block has no LayerSetPointSize Main value"},
        {"a layer value after a comma", Replace(kScript, L"Main 7;", L"Main, 7;"), "\", 7\" is not a whole number"},
        {"an image name without its closing quote",
         kCharList + kWidths + L"CreateLayer               Main;\nLayerSetImage 'glyphs.png\n",
         "the layer block has no image name in quotes"},
        {"no layer block", kCharList + kWidths, "the script has no layer block"},
        {"the layer command without a line end", kCharList + kWidths + L"CreateLayer               Main;",
         "the script has no layer block"},
        {"kerning pairs without their end",
         Replace(kScript, L"CreateLayer", L"Define KerningPairs\n(('A','B'))\nCreateLayer"),
         "line 12: \"LayerSetImage                'glyphs.png';\" is no command of a font script"},
        {"kerning pairs at the end of the text", kCharList + kWidths + L"Define KerningPairs\n(('A','B'))\n",
         "the kerning pairs do not end with ';' and a line end"},
        // Values no font image can hold: each would overflow the sums of a load or a draw.
        {"an advance beyond any image", Replace(kScript, L"(5, 6,", L"(2147483647, 6,"),
         "the offset (0, 0) or advance 2147483647 of the glyph 'A' is larger than any font image"},
        {"an offset beyond any image", Replace(kScript, L"(1,-1)", L"(1,-2147483648)"),
         "the offset (1, -2147483648) or advance 6 of the glyph 'B' is larger than any font image"},
        {"a rectangle with a negative side", Replace(kScript, L"(4,0,5,9)", L"(4,0,-5,9)"),
         "the rectangle (4, 0, -5, 9) of the glyph 'B' is no place in a font image"},
        {"an ascent beyond any image", Replace(kScript, L"Main 7;", L"Main 2147483647;"),
         "the layer value 2147483647 is larger than any font image"},
        // Control characters of the script are quoted, never echoed.
        {"a command of control characters", L"\x1b[2J\a\u009b\n" + kScript,
         "line 1: \"\\x1b[2J\\x07\\u009b\" is no command of a font script"},
        {"a width with an escape sequence", Replace(kScript, L"(5, 6,", L"(5\x1b]0;x\a, 6,"),
         "line 4: \"5\\x1b]0;x\\x07\" is not a whole number"},
    };
    for (const auto& c : cases) {
        TestFont font;
        EXPECT_FALSE(font.LoadScript(c.script)) << c.name;
        // Several cases break only in the layer block, after valid character and width lists. The
        // zeros show that a refused script leaves none of the values read before the error.
        EXPECT_EQ(font.CharWidth(L'A'), 0.0f) << c.name;
        EXPECT_EQ(font.GetAscent(), 0.0f) << c.name;
        EXPECT_NE(font.GetLoadError().find(c.error), std::string::npos) << c.name << ": " << font.GetLoadError();
        // A raw escape character in a message could act on the terminal that prints it, so it must
        // appear only in its written form, \x1b.
        EXPECT_EQ(font.GetLoadError().find('\x1b'), std::string::npos) << c.name;
    }
}

// LoadScript knows no image size, so the glyph rectangles are checked by a separate call once the
// size is known. FitsImage reports through the same error text as the load and names the glyph
// that does not fit.
TEST(SimpleFontScript, GlyphsMustLieInTheFontImage)
{
    TestFont font;
    ASSERT_TRUE(font.LoadScript(kScript));
    // Edges may touch the border: 'C' ends at 9 + 6 = 15 and 'B' at 0 + 9 = 9. One pixel less in
    // either direction puts one of them outside.
    EXPECT_TRUE(font.FitsImage(15, 9)) << font.GetLoadError();
    EXPECT_FALSE(font.FitsImage(14, 9));
    EXPECT_EQ(font.GetLoadError(), "the rectangle (9, 0, 6, 8) of the glyph 'C' lies outside the 14 x 9 image");
    EXPECT_FALSE(font.FitsImage(15, 8));
    EXPECT_EQ(font.GetLoadError(), "the rectangle (4, 0, 5, 9) of the glyph 'B' lies outside the 15 x 8 image");
}

TEST(SimpleFontScript, KerningIsSkippedAndNumbersMayBeHex)
{
    // Both blocks run over two lines and end with ';' and a line end, so a plain line end inside
    // them must not stop the skipping.
    const std::wstring kerning = L"Define KerningPairs\n(('A','B'),\n ('B','C'));\nDefine KerningValues\n(-1,\n -2);\n";
    TestFont font;
    ASSERT_TRUE(font.LoadScript(Replace(kScript, L"CreateLayer", kerning + L"CreateLayer")));
    // The advances alone, 5 + 6 + 7 = 18. Had the kerning values of -1 and -2 been applied, the
    // sum would be 15.
    EXPECT_EQ(font.StringWidth(L"ABC"), 18.0f);

    // Spaces, tabs and a plus sign around a number are accepted, and 0x10 is read as 16.
    ASSERT_TRUE(font.LoadScript(Replace(kScript, L"(5, 6,", L"( 0x10 ,\t+6 ,")));
    EXPECT_EQ(font.CharWidth(L'A'), 16.0f);
    EXPECT_EQ(font.CharWidth(L'B'), 6.0f);

    // Carriage returns end lines too, and empty lines are skipped.
    std::wstring crlf;
    for (wchar_t c : kScript) {
        if (c == L'\n') crlf += L"\r\n\r\n";
        else crlf += c;
    }
    ASSERT_TRUE(font.LoadScript(crlf));
    // The height needs both the rectangle and the offset of 'C' (2 + 8), so it shows that both
    // lists survived the changed line ends.
    EXPECT_EQ(font.GetHeight(), 10.0f);
}

// A repeated character or an entry with several characters is a note, not an error: the load
// succeeds and the first choice wins.
TEST(SimpleFontScript, RepeatedCharacterKeepsItsFirstEntryAndSaysSo)
{
    TestFont font;
    ASSERT_TRUE(font.LoadScript(L"Define CharList\n('A', 'A', 'BC')\nDefine WidthList\n(5, 9, 4)\n" + kLayer));
    EXPECT_EQ(font.CharWidth(L'A'), 5.0f);
    // The ignored second 'A' still uses up its place in the width list. 'B', the third entry,
    // therefore gets 4 and not 9.
    EXPECT_EQ(font.CharWidth(L'B'), 4.0f);
    EXPECT_EQ(font.GetLoadNotes(), (std::vector<std::string>{
                                       "line 2: the entry 'BC' holds more than one character; its first, 'B', is used",
                                       "the character 'A' is listed more than once; its first entry is used"}));
    ASSERT_TRUE(font.LoadScript(L"Define CharList\n('A', 'A\x1b[2J\a')\nDefine WidthList\n(5, 9)\n" + kLayer));
    EXPECT_EQ(font.GetLoadNotes().at(0),
              "line 2: the entry 'A\\x1b[2J\\x07' holds more than one character; its first, 'A', is used");
    // Notes belong to one load, so a script that gives none leaves the list empty.
    ASSERT_TRUE(font.LoadScript(kScript));
    EXPECT_TRUE(font.GetLoadNotes().empty());
}

TEST(SimpleFontScript, UpperCaseAndScale)
{
    TestFont font;
    ASSERT_TRUE(font.LoadScript(kScript));
    // The script defines capitals only, so lower-case text has no width until the upper-case
    // setting maps it. The setting works on a font that is already loaded.
    EXPECT_EQ(font.StringWidth(L"abc"), 0.0f);
    font.SetUpperCase(true);
    EXPECT_EQ(font.StringWidth(L"abc"), 18.0f);
    EXPECT_EQ(font.StringWidth(L"ABC"), 18.0f);
    EXPECT_EQ(font.CharWidth(L'b'), 6.0f);
    EXPECT_EQ(font.GetCharOffsetX(L'b'), 1.0f);

    // The horizontal scale applies to advances and x offsets (18 * 2 = 36), the vertical one to
    // ascent, height, descent, line spacing and y offsets (7 * 1.5 = 10.5).
    font.SetScale(2.0f, 1.5f);
    EXPECT_EQ(font.StringWidth(L"ABC"), 36.0f);
    EXPECT_EQ(font.GetAscent(), 10.5f);
    EXPECT_EQ(font.GetHeight(), 15.0f);
    EXPECT_EQ(font.GetDescent(), 4.5f);
    EXPECT_EQ(font.GetLineSpacing(), 18.0f);
    EXPECT_EQ(font.GetCharOffsetX(L'B'), 2.0f);
    EXPECT_EQ(font.GetCharOffsetY(L'B'), -1.5f);
}

// Load needs both the script and its image. The script is read first, so a missing image fails the
// load but keeps the metrics, while a missing script leaves the font empty.
TEST(SimpleFontScript, LoadReadsTheFileAndNeedsTheImage)
{
    BrioTest::ScopedTestSystem system;  // no resource manager: the image cannot be had
    BrioTest::TempFolder folder;
    const std::string path = folder.Path() + "/small.txt";
    {
        // The inner block closes the stream, which writes the file out before Load opens it.
        // Binary mode keeps the line ends as they are.
        std::ofstream out(path, std::ios::binary);
        out << "\xEF\xBB\xBF";  // a byte-order mark is allowed
        // The script text is plain ASCII, so narrowing each character gives valid UTF-8.
        for (wchar_t c : kScript) out << static_cast<char>(c);
    }
    TestFont font;
    EXPECT_FALSE(font.Load(path));
    EXPECT_EQ(font.GetAscent(), 7.0f);
    EXPECT_EQ(font.CharWidth(L'C'), 7.0f);

    EXPECT_FALSE(font.Load(folder.Path() + "/missing.txt"));
    EXPECT_EQ(font.GetAscent(), 0.0f);

    // A file name's control and stray bytes are quoted in what the load says.
    {
        // The folder name holds an escape sequence, a bell and the byte 0xFF, which is never valid
        // in UTF-8. The test needs a file system that accepts such names.
        const std::string hostile = folder.Path() + "/\x1b[2J\a\xff";
        std::filesystem::create_directory(hostile);
        std::ofstream out(hostile + "/f.txt", std::ios::binary);
        // The repeated 'A' is there to produce a note, because notes are what Load writes to the
        // error stream, each with the script's path in front.
        out << "Define CharList\n('A', 'A')\nDefine WidthList\n(5, 9)\n";
        for (wchar_t c : kLayer) out << static_cast<char>(c);
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(font.Load(folder.Path() + "/\x1b[2J\a\xff/f.txt"));
    const std::string said = testing::internal::GetCapturedStderr();
    // The temporary folder's own path goes through DataText too, since the messages quote the
    // whole path and not just its last part.
    const std::string quoted = DataText(folder.Path()) + "/\\x1b[2J\\x07\\xff";
    EXPECT_EQ(said, "Font script " + quoted + "/f.txt: the character 'A' is listed more than once; its first entry is used\n");
    // The image is looked for beside the script. The path in the message carries an underscore
    // before the name 'glyphs.png' that the script gives.
    EXPECT_EQ(font.GetLoadError(), "its image " + quoted + "/_glyphs.png cannot be loaded");

    // Bytes that are not UTF-8 fail the load.
    {
        // Opening the same path again replaces the good script written earlier.
        std::ofstream out(path, std::ios::binary);
        out << "Define CharList\n('\xFF')\n";
    }
    EXPECT_FALSE(font.Load(path));
}

// A script can cause thousands of notes. The font keeps and prints only the first few but counts
// them all, so the output stays short and the total stays known.
TEST(SimpleFontScript, ALongScriptsNotesAreSaidUpToABoundAndTheRestCounted)
{
    BrioTest::ScopedTestSystem system;
    BrioTest::TempFolder folder;
    const std::string path = folder.Path() + "/long.txt";
    constexpr int kEntries = 5000;
    {
        std::ofstream out(path, std::ios::binary);
        out << "Define CharList\n('A'";
        // The first entry is written without a comma, so the loops start at 1 and both lists end
        // up with exactly 5000 entries. More widths than characters would be refused.
        for (int i = 1; i < kEntries; ++i) out << ", 'A'";
        out << ")\nDefine WidthList\n(5";
        for (int i = 1; i < kEntries; ++i) out << ", 5";
        out << ")\n";
        for (wchar_t c : kLayer) out << static_cast<char>(c);
    }
    TestFont font;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(font.Load(path));  // no image
    const std::string said = testing::internal::GetCapturedStderr();
    // All entries but the first are repeats, which makes 4999 notes.
    EXPECT_EQ(font.GetLoadNoteCount(), static_cast<unsigned long long>(kEntries - 1));
    ASSERT_EQ(font.GetLoadNotes().size(), static_cast<std::size_t>(MessageLimit::kDefaultMost));
    const std::string line = "Font script " + DataText(path) +
                             ": the character 'A' is listed more than once; its first entry is used\n";
    std::string expected;
    for (int i = 0; i < MessageLimit::kDefaultMost; ++i) expected += line;
    // The count left over is 4999 - 10 = 4989. The number is spelled out here, so it holds only
    // while MessageLimit::kDefaultMost is 10.
    expected += "... and 4,989 more like it (notes on the font script)\n";
    EXPECT_EQ(said, expected);

    // The next script starts its count afresh.
    ASSERT_TRUE(font.LoadScript(L"Define CharList\n('A', 'A')\nDefine WidthList\n(5, 9)\n" + kLayer));
    EXPECT_EQ(font.GetLoadNoteCount(), 1u);
    EXPECT_EQ(font.GetLoadNotes().size(), 1u);
}

// --- drawing through a recording renderer ---------------------------------------------------------

class SimpleFontDraw : public ::testing::Test {
protected:
    SimpleFontDraw()
    {
        // The members, g among them, are constructed before this body runs, so the renderer is
        // installed only after the Graphics object exists.
        system->mRenderer = renderer;
        EXPECT_TRUE(font.LoadScript(kScript));
        // Loading another script leaves this image in place, so a test can call LoadScript again
        // and still draw.
        font.mImage = image;
    }

    // The sprites of the only draw.
    const RecordingRenderer::Draw& OnlyDraw()
    {
        // A wrong number of draws is recorded as a failure, yet the caller still gets a valid
        // object: an empty static one if nothing was drawn. Otherwise the reference points into
        // renderer->draws and ends when that list is cleared.
        EXPECT_EQ(renderer->draws.size(), 1u);
        static const RecordingRenderer::Draw none;
        return renderer->draws.empty() ? none : renderer->draws[0];
    }

    // Declared first and so destroyed last, after the font and the Graphics object that work under
    // it.
    BrioTest::ScopedTestSystem system;
    std::shared_ptr<RecordingRenderer> renderer = std::make_shared<RecordingRenderer>();
    std::shared_ptr<BrioTest::SizedImage> image = std::make_shared<BrioTest::SizedImage>(20, 10);
    TestFont font;
    Graphics g;
};

// Without filtering or rotation the glyphs keep their pixel size and go out as one "batch" of
// screen rectangles, each carrying the context's colour with its alpha.
TEST_F(SimpleFontDraw, PixelAlignedGlyphsInOneBatch)
{
    g.SetFont(&font);
    g.SetColor(Color(0x80FF0000));
    g.DrawString(L"AZB", 10, 20, -1, nullptr);
    const auto& d = OnlyDraw();
    ASSERT_EQ(d.kind, "batch");
    EXPECT_EQ(d.image, image.get());
    ASSERT_EQ(d.sprites.size(), 2u);  // the missing Z leaves no gap
    const SpriteItem& a = d.sprites[0];
    const SpriteItem& b = d.sprites[1];
    EXPECT_EQ(a.mX, 10.0f);
    EXPECT_EQ(a.mY, 13.0f);  // baseline 20 minus ascent 7
    EXPECT_EQ(a.mWidth, 4.0f);
    EXPECT_EQ(a.mHeight, 8.0f);
    EXPECT_EQ(a.mColor, 0x80FF0000u);
    EXPECT_EQ(b.mX, 16.0f);  // pen 15 + offset 1
    // Baseline 20 minus ascent 7, plus the y offset of -1.
    EXPECT_EQ(b.mY, 12.0f);
    // Source rectangles are fractions of the 20 x 10 image: x 4 / 20 = 0.2, width 5 / 20 = 0.25,
    // height 9 / 10 = 0.9.
    EXPECT_FLOAT_EQ(b.mSource.mX, 0.2f);  // image units
    EXPECT_FLOAT_EQ(b.mSource.mWidth, 0.25f);
    EXPECT_FLOAT_EQ(b.mSource.mHeight, 0.9f);
}

// The largest values a font may hold, over a long text and a position far off the screen:
// the pen adds up beyond the int range without overflowing.
TEST_F(SimpleFontDraw, LongTextsAndFarPositionsDrawWithoutOverflow)
{
    ASSERT_TRUE(font.LoadScript(Replace(Replace(kScript, L"(5, 6,", L"(16384, 6,"), L"Main 7;", L"Main 16384;")));
    // 140000 advances of 16384 add up to 2,293,760,000, which is more than the largest 32-bit int,
    // 2,147,483,647.
    const std::wstring text(140000, L'A');
    font.DrawString(g, 3.0e9f, 1.0e20f, BrioTransform2D(), text, Color(0xFFFFFFFF));
    const auto& d = OnlyDraw();
    ASSERT_EQ(d.sprites.size(), text.size());
    EXPECT_EQ(d.sprites[0].mX, 1.0e9f) << "a position beyond any screen is held";
    // Only the starting position is held to 1.0e9, not the pen. The last glyph has 139999 advances
    // before it and lands near 3.29e9.
    EXPECT_FLOAT_EQ(d.sprites.back().mX, 1.0e9f + 16384.0f * 139999.0f);
    EXPECT_EQ(d.sprites[0].mY, 1.0e9f - 16384.0f);
    // OnlyDraw expects a single recorded draw, so the first has to go.
    renderer->draws.clear();
    // A position that is not a number ends up at the lower bound, -1.0e9.
    font.DrawString(g, std::nanf(""), -1.0e20f, BrioTransform2D(), L"A", Color(0xFFFFFFFF));
    EXPECT_EQ(OnlyDraw().sprites.at(0).mX, -1.0e9f);
}

TEST_F(SimpleFontDraw, AlphaAtMostTwoDrawsNothing)
{
    g.SetFont(&font);
    const struct {
        int alpha;
        std::size_t draws;
    } cases[] = {{0, 0}, {2, 0}, {3, 1}, {255, 1}};
    for (const auto& c : cases) {
        // This drops the recorded draws along with the log; alphas 3 and 255 could not each count
        // one draw otherwise.
        renderer->ClearLog();
        g.SetColor(Color(255, 255, 255, c.alpha));
        g.DrawString(L"A", 0, 10, -1, nullptr);
        EXPECT_EQ(renderer->draws.size(), c.draws) << c.alpha;
    }
    renderer->ClearLog();
    g.SetColor(Color::White);
    // Without an image even opaque text records no draw.
    font.mImage.reset();
    g.DrawString(L"A", 0, 10, -1, nullptr);
    EXPECT_TRUE(renderer->draws.empty());
}

// For an aligned draw the font works in real pixels: it sets the renderer's scale to 1, converts
// clip, translation and position itself, and puts everything back afterwards. The unusual tint,
// blend and filter settings below are there to show that they return.
TEST_F(SimpleFontDraw, WindowScaleKeepsGlyphPixelsAndRestoresEverything)
{
    renderer->scale = BrioVector2(2.0f, 1.5f);
    renderer->clip.Set(10, 20, 100, 200);
    g.SetTranslation(3, 4);
    g.SetTintImages(false);
    g.SetBlendMode(1);
    g.SetLinearFilter(true);
    renderer->ClearLog();
    font.SetScale(2.0f, 2.0f);  // a pixel-aligned draw ignores the font's scale
    font.DrawString(g, 10.2f, 20, MakeTranslationTransform(1, 2), L"AB", Color::White);

    const auto& d = OnlyDraw();
    ASSERT_EQ(d.sprites.size(), 2u);
    EXPECT_EQ(d.scale, BrioVector2(1.0f, 1.0f));
    // The clip is converted to pixels with the window scale: x 10 * 2 = 20 and height 200 * 1.5 =
    // 300.
    EXPECT_EQ(d.clip.mX, 20.0f);
    EXPECT_EQ(d.clip.mHeight, 300.0f);
    // pen x = trunc(2 * 11.2 + 0.5) = 22, top = trunc(1.5 * 22 + 0.5) - 7 = 26; translation (6, 6)
    EXPECT_EQ(d.sprites[0].mX, 28.0f);
    EXPECT_EQ(d.sprites[0].mY, 32.0f);
    EXPECT_EQ(d.sprites[0].mWidth, 4.0f);
    EXPECT_EQ(d.sprites[1].mX, 28.0f + 5.0f + 1.0f);  // the unscaled advance
    EXPECT_EQ(renderer->scale, BrioVector2(2.0f, 1.5f));
    EXPECT_EQ(renderer->clip.mY, 20.0f);
    EXPECT_EQ(g.GetTranslateX(), 3.0f);
    EXPECT_FALSE(g.GetTintImages());
    EXPECT_EQ(g.GetBlendMode(), 1u);
    EXPECT_TRUE(g.GetLinearFilter());
    // Normal blending and point sampling while the glyphs were drawn.
    const auto& log = renderer->log;
    // The log is in call order, so searching only up to the batch entry proves that the state was
    // set before the glyphs were drawn. A search that returns the end of its range, at, has found
    // nothing.
    const auto at = std::find(log.begin(), log.end(), "batch 2");
    ASSERT_NE(at, log.end());
    EXPECT_NE(std::find(log.begin(), at, "blend 4,5"), at);
    EXPECT_NE(std::find(log.begin(), at, "min 0"), at);
}

// A window scale that is not finite leaves nothing to align to: the text is not drawn, and the
// renderer's scale and clip and the translation are left as they were.
TEST_F(SimpleFontDraw, AWindowScaleThatIsNotFiniteDrawsNothingAndChangesNothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Each entry spoils one axis and leaves the other at 1, so both axes have to be checked.
    const BrioVector2 scales[] = {{std::nanf(""), 1.0f}, {1.0f, std::nanf("")}, {inf, 1.0f}, {1.0f, -inf}};
    for (const BrioVector2& scale : scales) {
        SCOPED_TRACE(RecordingRenderer::Num(scale.x) + "," + RecordingRenderer::Num(scale.y));
        renderer->scale = scale;
        renderer->clip.Set(10, 20, 100, 200);
        g.SetTranslation(3, 4);
        renderer->ClearLog();
        font.DrawString(g, 10, 20, BrioTransform2D(), L"AB", Color::White);
        EXPECT_TRUE(renderer->draws.empty());
        // Calling rfind with position 0 matches only at the start of the entry, so this forbids
        // log lines that begin with "scale" or "clip". Even setting a value and restoring it would
        // be caught.
        for (const std::string& entry : renderer->log)
            EXPECT_TRUE(entry.rfind("scale", 0) != 0 && entry.rfind("clip", 0) != 0) << entry;
        EXPECT_EQ(renderer->clip.mWidth, 100.0f);
        EXPECT_EQ(g.GetTranslateX(), 3.0f);
        EXPECT_EQ(g.GetTranslateY(), 4.0f);
    }
}

// Filtering alone, or rotation alone, is enough to switch from aligned rectangles to sprites with
// a matrix. Here the font's scale of 2 does count, unlike in an aligned draw.
TEST_F(SimpleFontDraw, FilteringScaleOrRotationDrawTransformed)
{
    font.SetScale(2.0f, 2.0f);
    const BrioTransform2D rotated = MakeRotationTransform(0.5f);
    const BrioTransform2D moved = MakeTranslationTransform(100, 50);
    const struct {
        const char* name;
        bool filtering;
        // Refers to the local transforms above, which must outlive the table.
        const BrioTransform2D& transform;
        int filter;  // the filter set for the glyphs
    } cases[] = {
        {"filtering", true, moved, 2},
        {"rotation", false, rotated, 0},
    };
    for (const auto& c : cases) {
        renderer->ClearLog();
        font.SetFiltering(c.filtering);
        font.DrawString(g, 10, 20, c.transform, L"AZB", Color::White);
        const auto& d = OnlyDraw();
        ASSERT_EQ(d.kind, "batchT") << c.name;
        ASSERT_EQ(d.spritesT.size(), 2u) << c.name;
        // 'B': w = 10, h = 18; centre (1 * 2 + 20 + 5, -1 * 2 + 20 - 14 + 9) before the transform.
        const SpriteItemTransformed& b = d.spritesT[1];
        EXPECT_EQ(b.mWidth, 10.0f) << c.name;
        EXPECT_EQ(b.mHeight, 18.0f) << c.name;
        // A transformed sprite is placed by its centre, so the matrix maps the local origin to the
        // middle of the glyph.
        const BrioVector2 centre = b.mMatrix.TransformPoint(BrioVector2(0, 0));
        // The pen after 'A' is 10 + 5 * 2 = 20, so x is 2 + 20 + 5 = 27. With the ascent doubled
        // to 14, y is -2 + 20 - 14 + 9 = 13.
        const BrioVector2 expected = c.transform.TransformPoint(BrioVector2(27, 13));
        EXPECT_NEAR(centre.x, expected.x, 1e-4) << c.name;
        EXPECT_NEAR(centre.y, expected.y, 1e-4) << c.name;
        EXPECT_FLOAT_EQ(b.mSource.mX, 0.2f) << c.name;
        const std::string filter = "min " + std::to_string(c.filter);
        EXPECT_NE(std::find(renderer->log.begin(), renderer->log.end(), filter), renderer->log.end()) << c.name;
        EXPECT_EQ(renderer->log.back(), "min 2") << c.name;  // the context's filtering restored
    }
}

// The font has no lower-case glyphs, so three sprites appear only if the letters are mapped while
// drawing. Both texts must then share pen positions and image rectangles.
TEST_F(SimpleFontDraw, UpperCaseDrawsLowerCaseTextWithCapitals)
{
    font.SetUpperCase(true);
    g.SetFont(&font);
    g.DrawString(L"abc", 0, 10, -1, nullptr);
    g.DrawString(L"ABC", 0, 10, -1, nullptr);
    ASSERT_EQ(renderer->draws.size(), 2u);
    ASSERT_EQ(renderer->draws[0].sprites.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(renderer->draws[0].sprites[i].mX, renderer->draws[1].sprites[i].mX);
        EXPECT_EQ(renderer->draws[0].sprites[i].mSource.mX, renderer->draws[1].sprites[i].mSource.mX);
    }
}

// The GUI context only queues text. Nothing reaches the renderer before Flush, and the translation
// of 5 set when the text was queued shows in the sprite's x.
TEST_F(SimpleFontDraw, GuiLayerTextIsDrawnWhenFlushed)
{
    GuiGraphics& gui = GetGuiGraphics(g);
    // Empties the queue so that Flush draws this text alone.
    gui.ClearQueue();
    gui.SetFont(&font);
    gui.SetColor(Color::White);
    gui.SetTranslation(5, 0);
    gui.DrawString(L"AB", 0, 10, -1, nullptr);
    EXPECT_TRUE(renderer->draws.empty());
    gui.Flush();
    const auto& d = OnlyDraw();
    ASSERT_EQ(d.kind, "batch");
    EXPECT_EQ(d.sprites.at(0).mX, 5.0f);
}

} // namespace
