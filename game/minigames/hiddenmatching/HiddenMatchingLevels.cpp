/*
 * Turns the levels XML into the two entries of a HiddenMatchingLevelTable. The file reader opens
 * the document and hands it to the parser reader, which checks the root element and leaves the
 * rest to the level list loop. The helpers below report a fault by throwing HmeLevelError, and the
 * parser reader catches it and returns its text in the result. Entries go straight into the
 * caller's table, and its loaded flag is set only once the end of the document is reached without
 * a fault.
 */
#include "game/minigames/hiddenmatching/HiddenMatchingLevels.h"

#include "framework/core/DataText.h"
#include "framework/core/StringUtils.h"
#include "framework/files/XMLParser.h"

#include <cstdarg>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace Brio {

const char* const kHiddenMatchingLevelsFile =
    "properties\\MinigameInstances\\HiddenMatchingElements\\LevelsDefinition.xml";

namespace {

constexpr const char* kHmeRootName = "HiddenMatchingElements";

class HmeLevelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Never returns, so callers need no return or else after it. The format is argument 1 and its
// values start at 2.
[[noreturn]] void ThrowHmeLevelError(const char* format, ...) BRIO_PRINTF_FORMAT(1, 2);

void ThrowHmeLevelError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = VFormatToString(format, args);
    va_end(args);
    throw HmeLevelError(message);
}

std::string HmeElementName(const XMLElement& element)
{
    return DataText(element.GetName());
}

// NextElement gives false both at the end of the document and on a syntax error; this tells the
// two apart after a loop.
void ThrowIfHmeParserFailed(const XMLParser& parser)
{
    if (parser.HasFailed())
        ThrowHmeLevelError("Blad skladni XML w wierszu %d", parser.GetLineNumber());
}

// A whole decimal number: no white space, nothing after it.
int ToHmeNumber(const char* name, const char* text)
{
    std::istringstream in(text);
    // The classic locale keeps the global one's digit grouping out of the parse.
    in.imbue(std::locale::classic());
    int value = 0;
    in >> std::noskipws >> value;
    // "12" passes, while "12x", " 12", an empty text and a number too big for int fail. fail() is
    // asked first, because peek() on a stream already at its end can set the fail bit itself.
    if (in.fail() || in.peek() != std::char_traits<char>::eof())
        ThrowHmeLevelError("Niepoprawna liczba '%s' w atrybucie '%s'", DataText(text).c_str(), name);
    return value;
}

int RequiredHmeNumber(const XMLElement& element, const char* name)
{
    const char* value = nullptr;
    if (!element.GetAttribute(name, value))
        ThrowHmeLevelError("Brak atrybtu '%s'", name);
    return ToHmeNumber(name, value);
}

int HmeSide(const XMLElement& element, const char* name)
{
    const int side = RequiredHmeNumber(element, name);
    // 1 and 12 pass, 0 and 13 throw, so a side of 0 never comes from the file.
    if (side < 1 || side > HiddenMatchingLevelTable::kMaxSide)
        ThrowHmeLevelError("Wartosc %d atrybutu '%s' poza zakresem 1..%d", side, name,
                           HiddenMatchingLevelTable::kMaxSide);
    return side;
}

// Every item after the root's start tag, to the end of the file.
void ReadHmeLevelList(XMLParser& parser, HiddenMatchingLevelTable& table)
{
    XMLElement element;
    while (parser.NextElement(element)) {
        if (element.GetType() != XMLElement::ELEMENT_START)
            continue;
        if (!element.NameIs("Level"))
            ThrowHmeLevelError("Nieoczekiwana sekcja '%s'", HmeElementName(element).c_str());
        // A missing or malformed nr fails the whole read; only a proper number outside 1..2 is
        // passed over.
        const int nr = RequiredHmeNumber(element, "nr");
        if (nr < 1 || nr > HiddenMatchingLevelTable::kStages)
            continue;
        sHiddenMatchingLevel& level = table.levels[static_cast<std::size_t>(nr - 1)];
        // Both are checked before either is kept.
        const int rows = HmeSide(element, "row");
        const int columns = HmeSide(element, "col");
        level.rows = rows;
        level.columns = columns;
    }
    ThrowIfHmeParserFailed(parser);
    table.loaded = true;
}

} // namespace

HiddenMatchingLevelResult ReadHiddenMatchingLevels(XMLParser& parser, HiddenMatchingLevelTable& table)
{
    HiddenMatchingLevelResult result;
    try {
        XMLElement element;
        while (parser.NextElement(element)) {
            // The first item must be the root's start tag, so this loop never comes round a second
            // time.
            if (element.GetType() != XMLElement::ELEMENT_START)
                ThrowHmeLevelError("Nieoczekiwana sekcja '%s'", HmeElementName(element).c_str());
            if (!element.NameIs(kHmeRootName))
                ThrowHmeLevelError("Oczekiwałem sekcji '%s' a dostałem '%s'", kHmeRootName, HmeElementName(element).c_str());
            ReadHmeLevelList(parser, table);
            result.loaded = true;
            return result;
        }
        ThrowIfHmeParserFailed(parser);
        // Reached by a document with no items at all.
        ThrowHmeLevelError("Brak sekcji '%s'", kHmeRootName);
    } catch (const std::exception& error) {
        result.error = error.what();
    }
    return result;
}

HiddenMatchingLevelResult ReadHiddenMatchingLevelFile(const std::string& path, HiddenMatchingLevelTable& table)
{
    XMLParser parser;
    // A file that does not open leaves the table untouched.
    if (!parser.OpenFile(path)) {
        HiddenMatchingLevelResult result;
        result.error = FormatToString("Nie mozna otworzyc pliku '%s'", path.c_str());
        return result;
    }
    return ReadHiddenMatchingLevels(parser, table);
}

} // namespace Brio
