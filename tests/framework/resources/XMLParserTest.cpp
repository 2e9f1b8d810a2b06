/*
 * Checks XMLParser as a pull parser: a document is opened from a file, stream, memory or archive,
 * and NextElement then hands out start tags, end tags and texts until it returns false. Since
 * false means either the end or a failure, the tests follow it with HasFailed, the error text or
 * the line number. Items flattens a whole document into one string, which lets tables of small
 * inputs pin down the accepted syntax. Larger documents check line counting, random damage and the
 * stop check that can break off a long read.
 */
#include "framework/files/XMLParser.h"

#include "framework/files/LargeRead.h"
#include "support/PakFixtures.h"

#include <gtest/gtest.h>

using namespace Brio;
using BrioTest::TempFolder;
using BrioTest::WritePak;
using BrioTest::WritePakImage;

namespace {

// Characters from 0x80 up are written as their code, so é becomes "<U+00E9>". This keeps the
// expected strings plain ASCII and makes it visible whether a byte or a decoded character came
// through.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Even a code of eight hex digits fits: "<U+", the digits, '>' and the final zero take
            // 13 of the 16 bytes.
            char hex[16];
            std::snprintf(hex, sizeof hex, "<U+%04X>", static_cast<unsigned>(c));
            out += hex;
        }
    }
    return out;
}

// Every item of a document, one per line: "<name a=1 b=2", "</name", "'text'", then "END"
// or "FAILED" and the line number there.
std::string Items(const std::string& xml, int encoding = UTF_ENCODING_8BIT, bool force = true,
                  bool ignoreAttributes = false)
{
    MemoryStream bytes(xml);
    XMLParser parser;
    if (!parser.OpenStream(bytes, "doc.xml", encoding, force))
        return "NOT OPENED";
    parser.SetIgnoreAttributes(ignoreAttributes);
    std::string out;
    XMLElement e;
    // The cap of 100 items keeps a parser that makes no progress from hanging the run; every
    // document passed in here stays well below it.
    for (int guard = 0; guard < 100 && parser.NextElement(&e); ++guard) {
        switch (e.GetType()) {
        case XMLElement::ELEMENT_START:
            out += std::string("<") + e.GetName();
            // Attributes come out in the order of the element's container, not of the document,
            // which is why the expected strings list them by name.
            for (const auto& [name, value] : e.GetAttributes())
                out += std::string(" ") + name + "=" + value;
            break;
        case XMLElement::ELEMENT_END: out += std::string("</") + e.GetName(); break;
        case XMLElement::ELEMENT_TEXT: out += "'" + Narrow(e.mValue) + "'"; break;
        default: out += "?"; break;
        }
        out += "\n";
    }
    // NextElement returns false for both outcomes, so HasFailed has to tell them apart. The line
    // number shows where the parser stood, or where the failure is reported.
    out += parser.HasFailed() ? "FAILED" : "END";
    return out + " @" + std::to_string(parser.GetLineNumber());
}

} // namespace

TEST(XMLParser, ReadsTheItemsOfADocument)
{
    // Some rows record leniencies that callers may meet: in "<a>x<b/>y</a>" the 'y' is dropped, an
    // unclosed element at the end of the input is no failure, and an unknown entity vanishes while
    // "&amp;" inside an attribute stays undecoded.
    const struct {
        const char* what;
        std::string xml;
        // An empty element yields a start and an end item, so "<b/>" takes two lines here.
        // Repeated attribute names are matched without regard to case: Alpha='2' comes before
        // alpha="3", so 2 is kept.
        std::string items;
    } cases[] = {
        {"text after a child is skipped", "<a>x<b/>y</a>", "<a\n'x'\n<b\n</b\n</a\nEND @1"},
        {"empty element with attribute", "<item id='1'/>", "<item id=1\n</item\nEND @1"},
        {"attributes in name order, first of a repeat kept",
         "<r zeta=\"1\" Alpha='2' alpha=\"3\" b = \"4\">", "<r Alpha=2 b=4 zeta=1\nEND @1"},
        {"quotes of the other kind inside a value", "<v a=\"it's\" b='say \"hi\"'/>",
         "<v a=it's b=say \"hi\"\n</v\nEND @1"},
        {"tab before '=' joins the name", "<v a\t=\"1\"/>", "<v a\t=1\n</v\nEND @1"},
        {"end-tag names keep their spaces", "<a></a >", "<a\n</a \nEND @1"},
        {"white space only yields no text", "<a>\n\t  <b>t  </b></a>", "<a\n<b\n't  '\n</b\n</a\nEND @2"},
        {"declaration, comments and doctype skipped",
         "<?xml version=\"1.0\"?>\n<!-- c -- still -- c -->\n<!DOCTYPE x -->\n<a/>",
         "<a\n</a\nEND @4"},
        {"a comment ends at --->", "<!-- x --->\n<a>1</a><!-- -->", "<a\n'1'\n</a\nEND @2"},
        {"text up to the end of the input", "<a>tail", "<a\n'tail'\nEND @1"},
        {"nothing", "", "END @1"},
        {"no tags", "just text", "END @1"},
        {"a UTF-8 mark", "\xEF\xBB\xBF<a>x</a>", "<a\n'x'\n</a\nEND @1"},
        {"amp stays in attributes", "<a v=\"x&amp;y\">x&amp;y</a>", "<a v=x&amp;y\n'x&y'\n</a\nEND @1"},
        {"entities", "<a>&quot;&apos;&lt;&gt;&nbsp;&cr;&#65;&#0x41;&#x41;&#X42;&unknown;!</a>",
         "<a\n'\"'<> \nAAAB!'\n</a\nEND @1"},
        {"numbers out of range", "<a>&#99999999999;&#x1F600;&#70000;&#-1;</a>",
         "<a\n'<U+FFFD><U+FFFD><U+FFFD>'\n</a\nEND @1"},
        {"an '&' without ';' stays", "<a>Tom & Jerry</a><b>x;</b>",
         "<a\n'Tom & Jerry'\n</a\n<b\n'x;'\n</b\nEND @1"},
        {"8-bit bytes are 0-255", "<a>caf\xE9\xFF</a>", "<a\n'caf<U+00E9><U+00FF>'\n</a\nEND @1"},
        // Damaged input.
        {"start tag cut at the end", "<a><b", "<a\nFAILED @1"},
        {"attributes cut at the end", "<a x=\"1\" ", "FAILED @1"},
        {"'<' at the end", "<a>x</a><", "<a\n'x'\n</a\nFAILED @1"},
        {"comment without end", "<a/><!-- open", "<a\n</a\nFAILED @1"},
        {"declaration without end", "<?xml version", "FAILED @1"},
        {"end tag without '>'", "<a>x</a", "<a\n'x'\nFAILED @1"},
        {"attribute without '='", "<a b \"1\">", "FAILED @1"},
        {"attribute without quotes", "<a b=1>", "FAILED @1"},
        {"tab after '='", "<a b=\t\"1\">", "FAILED @1"},
        {"value left open", "<a\nb=\"1>\n<c/>\n", "FAILED @2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Items(c.xml), c.items) << c.what;
}

TEST(XMLParser, DecodesTextInTheFileEncoding)
{
    const std::string utf8 = "<a>caf\xC3\xA9 \xE4\xB8\xAD</a>";
    // With force false, the UTF-8 text decodes the same with and without a mark: C3 A9 becomes the
    // one character U+00E9.
    EXPECT_EQ(Items(utf8, UTF_ENCODING_UTF8, false), "<a\n'caf<U+00E9> <U+4E2D>'\n</a\nEND @1");
    EXPECT_EQ(Items("\xEF\xBB\xBF" + utf8, UTF_ENCODING_UTF8, false),
              "<a\n'caf<U+00E9> <U+4E2D>'\n</a\nEND @1");
    // Forced to one byte per character, UTF-8 text shows its bytes.
    EXPECT_EQ(Items(utf8, UTF_ENCODING_8BIT, true),
              "<a\n'caf<U+00C3><U+00A9> <U+00E4><U+00B8><U+00AD>'\n</a\nEND @1");
    // 8-bit text read as UTF-8 is an error at its line.
    EXPECT_EQ(Items("<a>\n<b>caf\xE9</b></a>", UTF_ENCODING_UTF8, false), "<a\n<b\nFAILED @2");
    // UTF-16, by its mark or by choice, cannot be read.
    const std::string utf16("\xFF\xFE<\0a\0>\0x\0<\0/\0a\0>\0", 16);
    // The mark FF FE wins over the UTF-8 asked for, since the encoding is not forced. The document
    // opens, and the failure shows up when the first item is read.
    EXPECT_EQ(Items(utf16, UTF_ENCODING_UTF8, false), "FAILED @1");
    EXPECT_EQ(Items("<a/>", UTF_ENCODING_UTF16, true), "FAILED @1");
    // Many '&' without ';' stay as they are.
    std::string ampersands(100000, '&');
    // If each '&' searched the rest of the text for a ';', 100000 of them would cost about five
    // billion steps, so this row also guards the running time.
    EXPECT_EQ(Items("<a>" + ampersands + "</a>"), "<a\n'" + ampersands + "'\n</a\nEND @1");
}

TEST(XMLParser, ReadsFromTheFileTheReaderHolds)
{
    // A later file replaces the first one in the same parser.
    TempFolder tmp;
    XMLParser parser;
    XMLElement e;
    // The first document is left after one item with its element still open. None of that state
    // may leak into the next OpenFile on the same parser.
    ASSERT_TRUE(parser.OpenFile(tmp.Write("one.xml", "<one>"), UTF_ENCODING_8BIT, true));
    ASSERT_TRUE(parser.NextElement(e));
    EXPECT_TRUE(parser.OpenFile(tmp.Write("two.xml", "<two/>"), UTF_ENCODING_8BIT, true));
    ASSERT_TRUE(parser.NextElement(e));
    EXPECT_TRUE(e.NameIs("two"));
    ASSERT_TRUE(parser.NextElement(e));
    EXPECT_EQ(e.GetType(), XMLElement::ELEMENT_END);
    EXPECT_FALSE(parser.NextElement(e));
}

TEST(XMLParser, AFolderIsNoFileToOpen)
{
    TempFolder tmp;
    // Writing a file below it is what makes "folder.xml" a folder. On Linux fopen can open a
    // folder for reading and fail only at the read, so the refusal has to come from OpenFile.
    tmp.Write("folder.xml/inside.xml", "<inside/>");
    XMLParser parser;
    XMLElement e;
    EXPECT_FALSE(parser.OpenFile(tmp.Path("folder.xml")));
    EXPECT_FALSE(parser.NextElement(e));
}

TEST(XMLParser, IgnoredAttributesAreScannedOver)
{
    // The '/' inside the quotes must not be taken for the end of an empty element, so quotes are
    // still followed when attributes are ignored. A tag cut off in its attributes still fails as
    // well.
    EXPECT_EQ(Items("<a x=\"1\" y='/'/><b c=\"2\">t</b>", UTF_ENCODING_8BIT, true, true),
              "<a\n</a\n<b\n't'\n</b\nEND @1");
    EXPECT_EQ(Items("<a x=\"1\"", UTF_ENCODING_8BIT, true, true), "FAILED @1");
}

TEST(XMLParser, LineNumbersAndSkipping)
{
    TempFolder tmp;
    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(
        tmp.Write("doc.xml", "<root>\n<big\n a=\"1\"\n b=\"2\">\n<x><y/></x>\n<skip>\n"
                             "<x></x >\n</x></skip>\n<after/></root>"),
        UTF_ENCODING_8BIT, true));
    // Lines count from 1, and opening the document does not move the number.
    EXPECT_EQ(parser.GetLineNumber(), 1);
    EXPECT_EQ(parser.GetFileName(), tmp.Path("doc.xml"));
    EXPECT_EQ(parser.GetErrorText(), "");
    XMLElement e;
    ASSERT_TRUE(parser.NextElement(e));
    EXPECT_TRUE(e.NameIs("root"));
    ASSERT_TRUE(parser.NextElement(e));
    EXPECT_TRUE(e.NameIs("big"));
    EXPECT_EQ(parser.GetLineNumber(), 4); // the tag spans three lines

    // Nesting is not counted, and "x " is not "x".
    EXPECT_TRUE(parser.SkipToEndTag("x"));
    EXPECT_EQ(parser.GetLineNumber(), 5);
    EXPECT_TRUE(parser.SkipToEndTag("x"));
    EXPECT_EQ(parser.GetLineNumber(), 8);
    ASSERT_TRUE(parser.NextElement(e));
    EXPECT_TRUE(e.NameIs("skip"));
    EXPECT_EQ(e.GetType(), XMLElement::ELEMENT_END);
    // A search without a match runs to the end of the document and returns false, which does not
    // count as a failure.
    EXPECT_FALSE(parser.SkipToEndTag("nowhere"));
    EXPECT_FALSE(parser.HasFailed());

    // Skipping what an element holds, by the element; one byte per character by default.
    XMLParser byElement;
    ASSERT_TRUE(byElement.OpenFile(
        tmp.Write("skip.xml", "<a><properties><p/><q>\xE9</q></properties><b>\xE9</b></a>")));
    ASSERT_TRUE(byElement.NextElement(e));
    ASSERT_TRUE(byElement.NextElement(e));
    ASSERT_TRUE(e.NameIs("properties"));
    // The element supplies the name to look for, so the p and q inside are passed over and the
    // next item is b. The byte E9 is accepted because OpenFile was called without an encoding.
    EXPECT_TRUE(byElement.SkipToEndTag(e));
    ASSERT_TRUE(byElement.NextElement(e));
    EXPECT_TRUE(e.NameIs("b"));
    ASSERT_TRUE(byElement.NextElement(e));
    EXPECT_EQ(e.mValue, L"\u00e9");
}

// Line numbers through a large document whose tags break lines where names end (the reader cuts
// those line feeds) and between attributes, with CR LF and LF line ends.
TEST(XMLParser, LineNumbersHoldThroughALargeDocument)
{
    std::string xml = "<list>\n";
    std::vector<int> expected; // the line each record's start tag ends on
    int line = 2;
    for (int i = 0; i < 40000; ++i) {
        switch (i % 4) {
        case 0:
            xml += "<r a=\"1\"/>\n";
            expected.push_back(line);
            line += 1;
            break;
        case 1:
            xml += "<r\na=\"1\"/>\r\n";
            // The feed after the name puts the end of the tag one line further down. CR LF counts
            // as one line end, so the record takes two lines and not three.
            expected.push_back(line + 1);
            line += 2;
            break;
        case 2:
            xml += "<r a\n=\"1\"\n\n/>\n";
            // Three feeds come before the '>', one of them between the attribute name and its '=',
            // and the fourth follows the tag.
            expected.push_back(line + 3);
            line += 4;
            break;
        default:
            xml += "<r>text\non two lines</r\n>\n";
            // The start tag ends on the record's first line; the feeds in the text and inside the
            // end tag count towards the next record.
            expected.push_back(line);
            line += 3;
            break;
        }
    }
    xml += "</list>";
    XMLParser parser;
    ASSERT_TRUE(parser.OpenMemory("large.xml", xml.data(), xml.size()));
    XMLElement e;
    // Takes the list element itself, so that the loop below sees nothing but records as start
    // tags.
    ASSERT_TRUE(parser.NextElement(e));
    std::size_t record = 0;
    int mismatches = 0;
    while (parser.NextElement(e)) {
        if (e.GetType() != XMLElement::ELEMENT_START)
            continue;
        // Has to stop the test before expected is indexed, in case the parser delivers more start
        // tags than were written.
        ASSERT_LT(record, expected.size());
        // The counter goes up just for mismatches, because && skips it otherwise. The first five
        // are printed, so that one early slip does not flood the log with thousands of lines.
        if (parser.GetLineNumber() != expected[record] && ++mismatches <= 5)
            ADD_FAILURE() << "record " << record << " ends on line " << expected[record] << ", read as "
                          << parser.GetLineNumber();
        ++record;
    }
    EXPECT_FALSE(parser.HasFailed()) << parser.GetErrorText();
    EXPECT_EQ(record, expected.size());
    EXPECT_EQ(parser.GetLineNumber(), line);
}

TEST(XMLParser, AFileReadsAsTheSameBytesInMemory)
{
    const std::string xml = "<?xml version=\"1.0\"?>\n<a x='1'>t\xE9xt<b/></a>\n";
    auto itemsOf = [](XMLParser& parser) {
        std::string items;
        XMLElement e;
        // A text item has no name, and adding a null pointer to a string is undefined, hence the
        // check on GetName.
        while (parser.NextElement(e))
            items += std::to_string(e.GetType()) + (e.GetName() ? e.GetName() : "") +
                     Narrow(e.mValue) + ";";
        return items + " @" + std::to_string(parser.GetLineNumber());
    };
    TempFolder tmp;
    XMLParser fromFile;
    ASSERT_TRUE(fromFile.OpenFile(tmp.Write("same.xml", xml)));
    MemoryStream bytes(xml);
    XMLParser fromMemory;
    ASSERT_TRUE(fromMemory.OpenStream(bytes, "same.xml"));
    const std::string items = itemsOf(fromFile);
    EXPECT_EQ(items, itemsOf(fromMemory));
    // No item here contains a space, so the first one found is the separator before the line
    // number. The digits are the item types: 1 for a start, 2 for an end and 3 for a text.
    EXPECT_EQ(items.substr(0, items.find(' ')), "1a;3t<U+00E9>xt;1b;2b;2a;");
}

TEST(XMLParser, MissingFileFails)
{
    XMLParser parser;
    XMLElement e;
    EXPECT_FALSE(parser.OpenFile("/nonexistent/brio/doc.xml", UTF_ENCODING_UTF8, false));
    // A failed open leaves the parser in the failed state, so a caller that ignores the result
    // still gets false from NextElement and can read the reason.
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_EQ(parser.GetErrorText(), "the file cannot be opened");
    EXPECT_FALSE(parser.NextElement(e));
}

// A failed read says what broke it; the first reason stays, and opening again forgets it.
TEST(XMLParser, SaysWhatBrokeTheRead)
{
    const struct {
        const char* xml;
        int encoding;
        const char* reason;
    } cases[] = {
        {"<a><", UTF_ENCODING_8BIT, "the file ends inside a tag"},
        {"<a", UTF_ENCODING_8BIT, "the file ends inside a tag"},
        {"<a x=\"1\"", UTF_ENCODING_8BIT, "the file ends inside a tag"},
        {"<a x=\"1", UTF_ENCODING_8BIT, "an attribute value is not closed"},
        {"<a x 1/>", UTF_ENCODING_8BIT, "an attribute has no '='"},
        {"<a x=1/>", UTF_ENCODING_8BIT, "an attribute value is not in quotes"},
        {"<a></a", UTF_ENCODING_8BIT, "the file ends inside an end tag"},
        {"<!-- open <a/>", UTF_ENCODING_8BIT, "a comment is not closed"},
        {"<a/><?xml version", UTF_ENCODING_8BIT, "a processing instruction is not closed"},
        {"<a>caf\xE9</a>", UTF_ENCODING_UTF8, "bytes that are not UTF-8 text"},
        {"<a/>", UTF_ENCODING_UTF16_LE, "the text is neither UTF-8 nor one byte per character"},
    };
    for (const auto& c : cases) {
        MemoryStream bytes(c.xml);
        XMLParser parser;
        // Opening succeeds for every row, even with the encoding that cannot be parsed; the reason
        // appears once items are read.
        ASSERT_TRUE(parser.OpenStream(bytes, "doc.xml", c.encoding, true));
        XMLElement e;
        while (parser.NextElement(e)) {
        }
        EXPECT_TRUE(parser.HasFailed()) << c.xml;
        EXPECT_EQ(parser.GetErrorText(), c.reason) << c.xml;
        // Another call after the failure must neither resume parsing nor replace the reason.
        EXPECT_FALSE(parser.NextElement(e));
        EXPECT_EQ(parser.GetErrorText(), c.reason) << c.xml;
        MemoryStream good("<a/>");
        ASSERT_TRUE(parser.OpenStream(good, "doc.xml"));
        EXPECT_EQ(parser.GetErrorText(), "");
    }
}

TEST(XMLParser, ReadsFilesFromAnArchive)
{
    TempFolder tmp;
    PakInterface* pak = GetPakInterface();
    ASSERT_NE(pak, nullptr);
    ASSERT_TRUE(pak->MountArchive(
        WritePak(tmp, "g.pak", {{"scenes\\Scene.xml", "<Scene name=\"one\"><Var v='3'/></Scene>"}}),
        "XmlTest\\"));
    XMLParser parser;
    // The path differs from the mounted one in letter case and in the kind of slash, and the entry
    // must still be found.
    ASSERT_TRUE(parser.OpenFile("xmltest/scenes/scene.XML", UTF_ENCODING_8BIT, true));
    XMLElement e;
    std::string name, v;
    ASSERT_TRUE(parser.NextElement(e));
    EXPECT_TRUE(e.GetAttribute("NAME", name));
    EXPECT_EQ(name, "one");
    ASSERT_TRUE(parser.NextElement(e));
    EXPECT_TRUE(e.GetAttribute("v", v));
    EXPECT_EQ(v, "3");
}

TEST(XMLElement, AttributeLookups)
{
    XMLElement loose;
    // The argument false makes attribute names compare with their case; the default ignores it, so
    // "path" finds "Path" in loose but not in strict.
    XMLElement strict(false);
    for (XMLElement* e : {&loose, &strict}) {
        e->SetAttribute("Path", "images/a.png");
        e->SetAttribute("id", "A");
    }
    const char* value = nullptr;
    EXPECT_TRUE(loose.GetAttribute("path", value));
    EXPECT_STREQ(value, "images/a.png");
    EXPECT_FALSE(strict.GetAttribute("path", value));
    EXPECT_STREQ(value, "images/a.png"); // untouched
    EXPECT_TRUE(strict.GetAttribute("Path", &value));
    // Setting a name again replaces its value, unlike a repeated attribute in a parsed document,
    // where the first one stays.
    strict.SetAttribute("id", "B");
    std::string text;
    EXPECT_TRUE(strict.GetAttribute("id", text));
    EXPECT_EQ(text, "B");

    loose.mValue = L"v";
    std::wstring wide;
    loose.GetValue(wide);
    EXPECT_EQ(wide, L"v");
    // Reset drops the type, name, attributes and value together. The name is a null pointer
    // afterwards, not an empty string, and NameIs has to cope with that.
    loose.Reset();
    EXPECT_EQ(loose.GetType(), XMLElement::ELEMENT_NONE);
    EXPECT_EQ(loose.GetName(), nullptr);
    EXPECT_FALSE(loose.NameIs("x"));
    EXPECT_TRUE(loose.GetAttributes().empty());
    loose.GetValue(wide);
    EXPECT_EQ(wide, L"");
}

// Damaged copies of a document (bytes changed, cut short) end with an item count or a
// failure, never a fault, whatever the encoding.
TEST(XMLParser, SurvivesDamagedDocuments)
{
    const std::string document =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- scene -->\n<Scene name=\"s\">\n"
        "  <Clip id='1' x=\"2\"><Var a=\"b\"/>caf\xC3\xA9 &amp; &#x41; &lt;</Clip>\n"
        "  <Clip/>\n</Scene>\n";
    // The fixed seed gives the same damage on each run, so a failure can be repeated. The shift
    // drops the low bits, which repeat after short cycles in this kind of generator.
    unsigned seed = 7;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 600; ++round) {
        // The added 1 allows every length from 0 up to the whole document.
        std::string damaged = document.substr(0, next() % (document.size() + 1));
        // Changes up to three bytes. An empty copy is left alone, since the remainder by a size of
        // zero is undefined.
        for (int flips = next() % 4; flips > 0 && !damaged.empty(); --flips)
            damaged[next() % damaged.size()] = static_cast<char>(next());
        XMLParser parser;
        MemoryStream bytes(damaged);
        // Remainders by 3 and by 2 pair each encoding with force both on and off within every six
        // rounds.
        ASSERT_TRUE(parser.OpenStream(bytes, "d.xml", round % 3 == 0 ? 1 : 0, round % 2));
        XMLElement e(round % 2 == 0);
        int items = 0;
        // The document has fewer than 200 bytes and cannot hold 1000 items, so reaching that
        // number means the parser has stopped moving forward.
        while (parser.NextElement(e) && items < 1000)
            ++items;
        EXPECT_LT(items, 1000);
        EXPECT_GE(parser.GetLineNumber(), 1);
    }
}

// A large file is read in pieces with the stop check between; a reading stopped part way is
// not parsed (its part may be one text of millions of characters), and says why.
TEST(XMLParser, AProgramThatIsEndingReadsNoMoreOfALargeFile)
{
    std::string document = "<a>";
    // Twelve MiB of four-byte elements make about three million of them. The single c comes last,
    // so getting "c" back shows that the whole document was read.
    while (document.size() < (12u << 20))
        document += "<b/>";
    document += "<c/></a>";
    const auto lastName = [&document] {
        Brio::XMLParser parser;
        // The open succeeds even while the check says stop, so the stop is seen through HasFailed
        // after the loop.
        EXPECT_TRUE(parser.OpenMemory("big.xml", document.data(), document.size()));
        std::string last;
        Brio::XMLElement element;
        while (parser.NextElement(element))
            if (element.GetType() == Brio::XMLElement::ELEMENT_START)
                last = element.GetName();
        return parser.HasFailed() ? "failed: " + parser.GetErrorText() : last;
    };
    const std::string stopped = "failed: the reading was stopped: the program is ending";
    EXPECT_EQ(lastName(), "c");
    int owner = 0;
    // The check belongs to no single parser and outlasts the call, so it must be cleared again or
    // later reads would stop too. The address of owner serves to identify who set it.
    Brio::SetLargeReadStopCheck([] { return true; }, &owner);
    EXPECT_EQ(lastName(), stopped);
    // Another owner's clearing leaves the check; its own removes it.
    int other = 0;
    Brio::ClearLargeReadStopCheck(&other);
    EXPECT_EQ(lastName(), stopped);
    Brio::ClearLargeReadStopCheck(&owner);
    EXPECT_EQ(lastName(), "c");
}

// One text of millions of characters is read in runs with the stop check between them: a
// program that is ending does not wait for the rest of it.
TEST(XMLParser, AProgramThatIsEndingStopsInsideAHugeText)
{
    // The entity sits between 2 MiB of 'x' and 1 MiB of 'y', so the runs have to be joined around
    // a decoded character and still come out as one text.
    const std::string document = "<a>" + std::string(2u << 20, 'x') + "&amp;" + std::string(1u << 20, 'y') + "</a>";
    for (const bool stop : {false, true}) {
        int owner = 0;
        int asked = 0;
        Brio::SetLargeReadStopCheck(
            [&asked, stop] {
                ++asked;
                return stop;
            },
            &owner);
        Brio::XMLParser parser;
        ASSERT_TRUE(parser.OpenMemory("text.xml", document.data(), document.size()));
        Brio::XMLElement element;
        // The start tag is delivered even when the check would say stop; the long text after it is
        // where the check takes effect.
        ASSERT_TRUE(parser.NextElement(element));
        EXPECT_EQ(element.GetType(), Brio::XMLElement::ELEMENT_START);
        const bool read = parser.NextElement(element);
        // Cleared before the results are examined, because the check refers to asked and stop,
        // which end with this round of the loop.
        Brio::ClearLargeReadStopCheck(&owner);
        SCOPED_TRACE(stop ? "stopped" : "not stopped");
        EXPECT_GT(asked, 0);
        EXPECT_EQ(read, !stop);
        EXPECT_EQ(parser.HasFailed(), stop);
        if (stop) {
            EXPECT_EQ(parser.GetErrorText(), "the reading was stopped: the program is ending");
            // The first yes ends the reading at once, without another question for the remaining
            // runs.
            EXPECT_EQ(asked, 1);
        } else {
            EXPECT_EQ(element.GetType(), Brio::XMLElement::ELEMENT_TEXT);
            std::wstring text;
            element.GetValue(text);
            EXPECT_EQ(text, std::wstring(2u << 20, L'x') + L"&" + std::wstring(1u << 20, L'y'));
        }
    }
}
