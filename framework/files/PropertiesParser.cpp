/*
 * Reads a table of strings from XML and hands each id and text pair to the application object. Two
 * layouts are accepted, told apart by the outermost element: Workbook, Worksheet, Table, Row,
 * Cell, Data, or the flatter Dataroot, Row, Id, String. Each level has a method that is entered
 * once its start tag has been read and that returns true only after consuming its own end tag; a
 * false result unwinds the levels up to DoParse, which settles the error. Pairs are handed over as
 * their rows end, so a parse that fails later leaves the earlier ones stored.
 */
#include "framework/files/PropertiesParser.h"

#include "framework/core/AppHooks.h"
#include "framework/core/DataText.h"
#include "framework/core/StringUtils.h"
#include "framework/files/XMLParser.h"

#include <utility>

namespace Brio {

namespace {

// Texts of this many characters or more are asked about the stop on their own.
constexpr std::size_t kLongText = 1 << 16;

} // namespace

// The application object is held as a plain pointer and has to outlive any parse. With null the
// input is still checked in full, but nothing is stored and no stop is noticed.
PropertiesParser::PropertiesParser(AppHooks* app) : mApp(app) {}

PropertiesParser::~PropertiesParser() = default;

// Lets one parser be used for several inputs. Fail ignores everything once mHasFailed is set, so
// without this reset a second parse would keep the first one's error.
void PropertiesParser::Restart()
{
    mError.clear();
    mHasFailed = false;
    mMissing = false;
    mItems = 0;
}

bool PropertiesParser::ParsePropertiesFile(const std::string& path)
{
    Restart();
    mReader = std::make_unique<XMLParser>();
    if (!mReader->OpenFile(path, UTF_ENCODING_UTF8, false)) {
        // Dropped before Fail so that the message gets no line or file suffix; the path is already
        // in it.
        mReader.reset();
        mMissing = true;
        Fail("String table not found: " + path);
        return false;
    }
    return DoParse();
}

bool PropertiesParser::ParsePropertiesData(const std::string& name, const void* bytes,
                                           std::size_t size)
{
    Restart();
    mReader = std::make_unique<XMLParser>();
    // No result is looked at here; a reader that failed to start is caught by the HasFailed check
    // in DoParse.
    mReader->OpenMemory(name, bytes, size, UTF_ENCODING_UTF8, false);
    return DoParse();
}

// Keeps the first error only. Outer levels can therefore report their general failure freely
// without covering the precise cause found deeper down. The position is taken from the reader, so
// this must run while the reader still stands at the fault.
void PropertiesParser::Fail(const std::string& text)
{
    if (mHasFailed)
        return;
    mError = text;
    if (mReader) {
        const int line = mReader->GetLineNumber();
        if (line > 0)
            mError += StrFormat(" on Line %d", line);
        if (!mReader->GetFileName().empty())
            mError += " in File '" + DataText(mReader->GetFileName(), 200) + "'";
    }
    mHasFailed = true;
}

// Not a mere query: a requested stop is also recorded as the failure, which makes the whole parse
// return false.
bool PropertiesParser::Stopped()
{
    if (!mApp || !mApp->StopRequested())
        return false;
    Fail("The reading was stopped: the program is ending.");
    return true;
}

// False has three causes: the input ended, the reader failed, or the program is ending. Callers
// just pass it up and DoParse tells them apart. The mask makes the question come at items 1024,
// 2048 and so on.
bool PropertiesParser::Next(XMLElement& element)
{
    // A program that is ending stops the reading; asked every so many items, as asking costs.
    if ((++mItems & 0x3FF) == 0 && Stopped())
        return false;
    return mReader->NextElement(element);
}

bool PropertiesParser::DoParse()
{
    mReader->SetIgnoreAttributes(true);
    // A NUL would cut a text short without a word.
    mReader->RefuseNulBytes();
    // Turns false when a level returns before its end tag. If no error was recorded by then, the
    // input simply ran out, and that is reported after the loop.
    bool complete = true;
    if (!mReader->HasFailed()) {
        XMLElement element;
        while (!mHasFailed && Next(element)) {
            if (element.GetType() == XMLElement::ELEMENT_START) {
                if (element.NameIs("Dataroot"))
                    complete = ParseDataroot();
                else if (element.NameIs("Workbook"))
                    complete = ParseWorkbook();
                else
                    Fail("Invalid Section '" + DataText(element.GetName()) + "'");
            } else if (element.GetType() == XMLElement::ELEMENT_TEXT) {
                Fail("Element Not Expected ''");
            }
            if (!complete)
                break;
        }
    }
    // A reader stopped because the program is ending says so, not a syntax error.
    if (mReader->HasFailed() && !Stopped())
        Fail("XML syntax error: " + mReader->GetErrorText());
    else if (!complete)
        Fail("XML syntax error: the file ends before its elements are closed");
    // Released only now, since the Fail calls above read the line and file name from it.
    mReader.reset();
    return !mHasFailed;
}

bool PropertiesParser::EndOf(const XMLElement& end, const char* name)
{
    // A damaged file's stray end tag would end a level early and lose the rest without a word.
    if (end.NameIs(name))
        return true;
    Fail(std::string("Element '") + name + "' is closed by the end tag of '" + DataText(end.GetName()) + "'");
    return false;
}

// Discards everything up to the first end tag of that name, unchecked. The loop reads into its own
// element, so the name taken from the caller's element is not overwritten meanwhile.
bool PropertiesParser::SkipToEndTag(const std::string& name)
{
    XMLElement element;
    while (Next(element)) {
        if (element.GetType() == XMLElement::ELEMENT_END && name == element.GetName())
            return true;
    }
    return false;
}

// Gives the text up to the end tag of the named element. An element without text yields an empty
// string, a further text item replaces the one before, and a nested element is an error.
bool PropertiesParser::ReadText(std::wstring& text, const char* name)
{
    text.clear();
    XMLElement element;
    while (Next(element)) {
        switch (element.GetType()) {
        case XMLElement::ELEMENT_TEXT:
            text = std::move(element.mValue);
            // A long text is asked about on its own: storing and copying it costs as much as
            // many rows.
            if (text.size() >= kLongText && Stopped())
                return false;
            break;
        case XMLElement::ELEMENT_END:
            return EndOf(element, name);
        case XMLElement::ELEMENT_START:
            Fail("Unexpected Section: '" + DataText(element.GetName()) + "'");
            return false;
        }
    }
    return false;
}

bool PropertiesParser::ParseWorkbook()
{
    XMLElement element;
    while (Next(element)) {
        switch (element.GetType()) {
        case XMLElement::ELEMENT_START:
            if (!(element.NameIs("Worksheet") ? ParseWorksheet() : SkipToEndTag(element.GetName())))
                return false;
            break;
        case XMLElement::ELEMENT_END:
            return EndOf(element, "Workbook");
        default:
            Fail("Element Not Expected ''");
            return false;
        }
    }
    return false;
}

bool PropertiesParser::ParseWorksheet()
{
    XMLElement element;
    while (Next(element)) {
        switch (element.GetType()) {
        case XMLElement::ELEMENT_START:
            if (!(element.NameIs("Table") ? ParseTable() : SkipToEndTag(element.GetName())))
                return false;
            break;
        case XMLElement::ELEMENT_END:
            return EndOf(element, "Worksheet");
        default:
            Fail("Element Not Expected ''");
            return false;
        }
    }
    return false;
}

bool PropertiesParser::ParseTable()
{
    XMLElement element;
    while (Next(element)) {
        switch (element.GetType()) {
        case XMLElement::ELEMENT_START:
            if (element.NameIs("Row")) {
                std::wstring id;
                std::wstring text;
                if (!ParseRow(id, text))
                    return false;
                // Rows whose first cell is empty or absent are passed over here, unlike in the
                // Dataroot layout.
                if (!id.empty())
                    Store(id, text);
            } else if (!SkipToEndTag(element.GetName())) {
                return false;
            }
            break;
        case XMLElement::ELEMENT_END:
            return EndOf(element, "Table");
        default:
            Fail("Element Not Expected ''");
            return false;
        }
    }
    return false;
}

// Cells count by position: the first fills the id, the second the text. A row with one cell gives
// an empty text.
bool PropertiesParser::ParseRow(std::wstring& id, std::wstring& text)
{
    id.clear();
    text.clear();
    int cells = 0;
    XMLElement element;
    while (Next(element)) {
        switch (element.GetType()) {
        case XMLElement::ELEMENT_START: {
            bool ok;
            if (element.NameIs("Cell") && cells < 2)
                ok = ParseCell(cells++ == 0 ? id : text);
            else
                ok = SkipToEndTag(element.GetName());
            if (!ok)
                return false;
            break;
        }
        case XMLElement::ELEMENT_END:
            return EndOf(element, "Row");
        default:
            Fail("Element Not Expected ''");
            return false;
        }
    }
    return false;
}

// Without a Data element the text stays as ParseRow cleared it.
bool PropertiesParser::ParseCell(std::wstring& text)
{
    XMLElement element;
    while (Next(element)) {
        switch (element.GetType()) {
        case XMLElement::ELEMENT_START:
            if (!(element.NameIs("Data") ? ReadText(text, "Data") : SkipToEndTag(element.GetName())))
                return false;
            break;
        case XMLElement::ELEMENT_END:
            return EndOf(element, "Cell");
        default:
            Fail("Element Not Expected ''");
            return false;
        }
    }
    return false;
}

// Stricter than the Workbook layout: an unknown element here is an error instead of being skipped.
bool PropertiesParser::ParseDataroot()
{
    XMLElement element;
    while (Next(element)) {
        switch (element.GetType()) {
        case XMLElement::ELEMENT_START:
            if (!element.NameIs("Row")) {
                Fail("Invalid Section '" + DataText(element.GetName()) + "'");
                return false;
            }
            if (!ParseDatarootEntry())
                return false;
            break;
        case XMLElement::ELEMENT_END:
            return EndOf(element, "Dataroot");
        default:
            Fail("Element Not Expected ''");
            return false;
        }
    }
    return false;
}

// Id and String may come in either order, and a missing one stays empty. Nothing is stored until
// the row's end tag has matched, so a row cut short leaves no pair behind.
bool PropertiesParser::ParseDatarootEntry()
{
    std::wstring id;
    std::wstring text;
    XMLElement element;
    while (Next(element)) {
        switch (element.GetType()) {
        case XMLElement::ELEMENT_START:
            if (element.NameIs("Id")) {
                if (!ReadText(id, "Id"))
                    return false;
            } else if (element.NameIs("String")) {
                if (!ReadText(text, "String"))
                    return false;
            } else {
                Fail("Invalid Section '" + DataText(element.GetName()) + "'");
                return false;
            }
            break;
        case XMLElement::ELEMENT_END:
            if (!EndOf(element, "Row"))
                return false;
            // Stored also under an empty id.
            Store(id, text);
            return true;
        default:
            Fail("Unexpected Element: ''");
            return false;
        }
    }
    return false;
}

// Repeated ids are not filtered here; each pair is passed on in input order.
void PropertiesParser::Store(const std::wstring& id, const std::wstring& text)
{
    // An id with a character above 255 has no 8-bit form and is stored as the empty id.
    if (mApp)
        mApp->StoreString(WStringToString(id), text);
}

} // namespace Brio
