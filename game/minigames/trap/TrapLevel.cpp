/*
 * Turns a stage's XML file into a TrapStage by pulling elements from the parser one at a time. The
 * root comes first, because its size fixes the cell array and the starting reach of the emitters;
 * the elements after it then fill cells and append emitters and hints. Helpers report a bad value
 * by throwing, and ReadTrapLevel turns that into the error text of the result, so whatever was
 * stored before the throw stays in the stage. File indices count from 1 and are made 0-based as
 * they are read.
 */
#include "game/minigames/trap/TrapLevel.h"

#include "framework/core/DataText.h"
#include "framework/core/StringUtils.h"
#include "framework/files/XMLParser.h"

#include <climits>
#include <cstdio>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace Brio {

namespace {

constexpr const char* kTrapRootName = "TrapLevelDefinition";

// Carries a message from any depth of the reading helpers to the catch in ReadTrapLevel. That
// catch takes std::exception, so a standard library failure during a read also ends up as error
// text.
class TrapLevelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void ThrowTrapLevelError(const char* format, ...) BRIO_PRINTF_FORMAT(1, 2);

void ThrowTrapLevelError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The text is finished and va_end has run before the throw, so the argument list is closed
    // when the stack unwinds.
    std::string message = VFormatToString(format, args);
    va_end(args);
    throw TrapLevelError(message);
}

std::string TrapElementName(const XMLElement& element)
{
    return DataText(element.GetName());
}

// A whole text as a decimal stream conversion reads it: no white space, nothing after the number.
// One stream serves every number of a type: making and imbuing a stream costs more than reading.
template <class Number>
bool ConvertWholeTrapNumber(const char* text, Number& value)
{
    // One stream per thread and number type, set up on first use. The classic locale keeps '.' as
    // the decimal point whatever the program's locale is, and noskipws makes a leading blank an
    // error.
    static thread_local std::istringstream in = [] {
        std::istringstream stream;
        stream.imbue(std::locale::classic());
        stream >> std::noskipws;
        return stream;
    }();
    // str() replaces the text but not the state flags. Without clear(), the end-of-file flag left
    // by the previous number would make this read fail.
    in.clear();
    in.str(text);
    in >> value;
    // The end must follow the number at once: as an int "12" passes, while "12x", "1.5", "" and a
    // value too large for the type are refused.
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

template <class Number>
Number ToTrapNumber(const char* name, const char* text)
{
    Number value{};
    if (!ConvertWholeTrapNumber(text, value))
        ThrowTrapLevelError("Niepoprawna liczba '%s' w atrybucie '%s'", DataText(text).c_str(), name);
    return value;
}

const char* RequiredTrapAttribute(const XMLElement& element, const char* name)
{
    const char* value = nullptr;
    if (!element.GetAttribute(name, value))
        ThrowTrapLevelError("Brak atrybtu '%s'", name);
    return value;
}

// A 1-based index of the file as 0-based; an index below any board stays below it.
int ZeroBasedTrapIndex(int value)
{
    // INT_MIN is kept as it is because subtracting 1 from it would overflow. File index 1 becomes
    // 0, and 0 becomes -1, which lies off the board.
    return value == INT_MIN ? INT_MIN : value - 1;
}

// "column,row" (1-based) as a position; false when the text does not split into two parts.
// A part outside the int range is refused as a number that is not one.
bool ReadTrapPosition(const char* name, const std::string& text, TrapPosition& position)
{
    const std::size_t comma = text.find(',');
    // Exactly one comma is needed: "3,5" gives column 2, row 4, while "3" and "1,2,3" return false
    // before any number is parsed. "3,x" does split, so it throws instead.
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
        return false;
    const int column = ToTrapNumber<int>(name, text.substr(0, comma).c_str());
    const int row = ToTrapNumber<int>(name, text.substr(comma + 1).c_str());
    // Subtracting after the conversion to float avoids the int overflow that ZeroBasedTrapIndex
    // has to guard against.
    position.column = static_cast<float>(column) - 1.0f;
    position.row = static_cast<float>(row) - 1.0f;
    return true;
}

TrapDirection DirectionOfDirLetter(const std::string& letter)
{
    if (letter == "g")
        return TrapDirection::Up;
    if (letter == "d")
        return TrapDirection::Down;
    if (letter == "l")
        return TrapDirection::Left;
    if (letter == "p")
        return TrapDirection::Right;
    // An unknown letter is no error: the emitter is still stored, with a direction that leads
    // nowhere.
    return TrapDirection::None;
}

int TrapPieceKindOf(const XMLElement& element)
{
    static const struct {
        const char* name;
        int kind;
    } kPieces[] = {
        {"Character", TrapPieceKind::Character}, {"FigureFire", TrapPieceKind::FigureFire},
        {"Obstacle", TrapPieceKind::Obstacle},   {"FigureSmall", TrapPieceKind::FigureSmall},
        {"FigureWithRock", TrapPieceKind::FigureWithRock}, {"Crystals", TrapPieceKind::Crystals},
    };
    for (const auto& piece : kPieces)
        if (element.NameIs(piece.name))
            return piece.kind;
    // 0 is free to mean "not a piece" because each real kind is a non-zero bit; ReadTrapContent
    // uses the result directly as its condition.
    return 0;
}

void ReadTrapRoot(const XMLElement& element, TrapStage& stage)
{
    const int size = ToTrapNumber<int>("dimention", RequiredTrapAttribute(element, "dimention"));
    if (size < 1 || size > TrapStage::kMaxSize)
        ThrowTrapLevelError("Rozmiar planszy %d poza zakresem 1..%d", size, TrapStage::kMaxSize);
    const int stagesLeft = ToTrapNumber<int>("stages_left", RequiredTrapAttribute(element, "stages_left"));
    if (stagesLeft < 1 || stagesLeft > TrapStage::kMaxStagesLeft)
        ThrowTrapLevelError("Liczba pozostalych etapow %d poza zakresem 1..%d", stagesLeft, TrapStage::kMaxStagesLeft);
    // Both attributes have been read and checked by now, so a throw above leaves the previous
    // board whole. The limit on size also bounds the array, at 64 x 64 = 4096 cells.
    stage.stagesLeft = stagesLeft;
    stage.size = size;
    stage.cells.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), TrapPiece());
}

void ReadTrapPiece(const XMLElement& element, int kind, TrapStage& stage)
{
    TrapPiece piece;
    piece.kind = kind;
    piece.row = ZeroBasedTrapIndex(ToTrapNumber<int>("row", RequiredTrapAttribute(element, "row")));
    piece.column = ZeroBasedTrapIndex(ToTrapNumber<int>("col", RequiredTrapAttribute(element, "col")));

    // From here the attributes are optional. GetAttribute's result tells whether one is present,
    // and value is reused for each text.
    const char* value = nullptr;
    if (element.GetAttribute("distance", value)) {
        // The partner crystal lies within a board's side of its crystal, either way.
        const int distance = ToTrapNumber<int>("distance", value);
        if (distance < -TrapStage::kMaxSize || distance > TrapStage::kMaxSize)
            ThrowTrapLevelError("Odleglosc krysztalow %d poza zakresem %d..%d", distance, -TrapStage::kMaxSize,
                                TrapStage::kMaxSize);
        piece.distance = distance;
    }
    // Just the exact text "true" sets the flag; other spellings leave the pair horizontal.
    if (element.GetAttribute("vertical", value))
        piece.vertical = std::string(value) == "true";
    if (element.GetAttribute("dir", value)) {
        TrapFireEmitter emitter;
        emitter.column = piece.column;
        emitter.row = piece.row;
        // The root must have been read before this, since the fire starts out as long as the
        // board's side.
        emitter.reach = emitter.drawnLength = stage.size;
        emitter.direction = DirectionOfDirLetter(value);
        stage.emitters.push_back(emitter);
    }
    // These two flags follow from the attribute being present; its text is not looked at.
    piece.notMovable = element.GetAttribute("not_movable", value);
    piece.destroyed = element.GetAttribute("destroyed", value);
    if (element.GetAttribute("block_fire", value)) {
        TrapPosition position;
        // The attribute has two forms: "column,row" names one position, and a text that does not
        // split that way means any fire.
        if (ReadTrapPosition("block_fire", value, position))
            piece.blockFire.push_back(position);
        else
            piece.blocksAnyFire = true;
    }
    if (element.GetAttribute("banned_places", value)) {
        const std::string list = value;
        std::size_t start = 0;
        for (;;) {
            // For "2,3;4,5" the first part ends at 3 and the second starts at 4. With no further
            // ';' end is npos, and substr cuts the oversized length to the rest of the text. A
            // part without a single comma, such as the empty one after a trailing ';', is passed
            // over.
            const std::size_t end = list.find(';', start);
            TrapPosition position;
            if (ReadTrapPosition("banned_places", list.substr(start, end - start), position))
                piece.bannedPlaces.push_back(position);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }

    // A piece off the board is not stored, as Cell has no range check of its own. When two
    // elements name the same cell, the later one replaces the earlier.
    if (stage.IsOnBoard(piece.column, piece.row))
        stage.Cell(piece.column, piece.row) = std::move(piece);
}

// A 1-based cell coordinate of the board or the cells around it.
float TrapHintCoordinate(const XMLElement& element, const char* name)
{
    const float value = ToTrapNumber<float>(name, RequiredTrapAttribute(element, name));
    // Values 0 to 65 pass and become -1 to 64, so a hint may point one cell outside the largest
    // board. The negated test would refuse a NaN as well.
    if (!(value >= 0.0f && value <= TrapStage::kMaxSize + 1.0f))
        ThrowTrapLevelError("Wspolrzedna podpowiedzi %s=%g poza zakresem 0..%d", name, static_cast<double>(value),
                            TrapStage::kMaxSize + 1);
    return value - 1.0f;
}

void ReadTrapHint(XMLParser& parser, const XMLElement& element, int depth, TrapStage& stage,
              TrapLevelResult& result)
{
    TrapHint hint;
    const char* value = nullptr;
    if (element.GetAttribute("number", value))
        hint.number = ToTrapNumber<int>("number", value);
    hint.sourceColumn = TrapHintCoordinate(element, "sx");
    hint.sourceRow = TrapHintCoordinate(element, "sy");
    hint.destinationColumn = TrapHintCoordinate(element, "dx");
    hint.destinationRow = TrapHintCoordinate(element, "dy");
    hint.over = element.GetAttribute("over", value) && std::string(value) == "true";

    // Depth 1 is a direct child of the root and opens a new scripted move. A deeper one becomes an
    // alternative of the latest such move, however deep it is nested.
    if (depth == 1) {
        stage.hints.push_back(std::move(hint));
    } else if (stage.hints.empty()) {
        result.warnings.push_back(
            FormatToString("Podpowiedz zagniezdzona przed pierwsza podpowiedzia pominieta (wiersz %d)",
                           parser.GetLineNumber()));
    } else {
        stage.hints.back().alternatives.push_back(std::move(hint));
    }
}

// Every element after the root's start tag, to the end of the file.
void ReadTrapContent(XMLParser& parser, TrapStage& stage, TrapLevelResult& result)
{
    XMLElement element;
    // The root's own start tag was consumed by the caller, so its children are at depth 1, and its
    // end tag takes the count to -1.
    int depth = 0;
    while (parser.NextElement(element)) {
        if (element.GetType() == XMLElement::ELEMENT_END) {
            --depth;
            continue;
        }
        if (element.GetType() != XMLElement::ELEMENT_START)
            continue;
        ++depth;
        if (const int kind = TrapPieceKindOf(element))
            ReadTrapPiece(element, kind, stage);
        else if (element.NameIs("Hint"))
            ReadTrapHint(parser, element, depth, stage, result);
        else
            ThrowTrapLevelError("Nieoczekiwana sekcja '%s'", TrapElementName(element).c_str());
    }
}

} // namespace

TrapDirection OppositeDirection(TrapDirection direction)
{
    switch (direction) {
    case TrapDirection::Up: return TrapDirection::Down;
    case TrapDirection::Down: return TrapDirection::Up;
    case TrapDirection::Left: return TrapDirection::Right;
    case TrapDirection::Right: return TrapDirection::Left;
    case TrapDirection::None: break;
    }
    return TrapDirection::None;
}

std::string TrapLevelPath(const std::string& setName, int stage)
{
    return "properties\\MinigameInstances\\Trap\\TrapMinigameLevel_" + setName + "_Stage_" + std::to_string(stage) +
           ".xml";
}

TrapLevelResult ReadTrapLevel(XMLParser& parser, TrapStage& stage)
{
    TrapLevelResult result;
    try {
        XMLElement element;
        // The body runs at most once: the first element either throws or is the root, which is
        // then read to the end of the file.
        while (parser.NextElement(element)) {
            if (element.GetType() != XMLElement::ELEMENT_START)
                ThrowTrapLevelError("Nieoczekiwana sekcja '%s'", TrapElementName(element).c_str());
            if (!element.NameIs(kTrapRootName))
                ThrowTrapLevelError("Oczekiwałem sekcji '%s' a dostałem '%s'", kTrapRootName, TrapElementName(element).c_str());
            ReadTrapRoot(element, stage);
            ReadTrapContent(parser, stage, result);
            // The element loop stops the same way at the end of the file and at a syntax error;
            // HasFailed tells the two apart.
            if (parser.HasFailed())
                ThrowTrapLevelError("Blad skladni XML w wierszu %d", parser.GetLineNumber());
            result.loaded = true;
            return result;
        }
        if (parser.HasFailed())
            ThrowTrapLevelError("Blad skladni XML w wierszu %d", parser.GetLineNumber());
        ThrowTrapLevelError("Brak sekcji '%s'", kTrapRootName);
    } catch (const std::exception& error) {
        // loaded stays false, and the warnings gathered before the failure are kept.
        result.error = error.what();
    }
    return result;
}

TrapLevelResult ReadTrapLevelFile(const std::string& path, TrapStage& stage)
{
    XMLParser parser;
    if (!parser.OpenFile(path)) {
        TrapLevelResult result;
        result.error = FormatToString("Nie mozna otworzyc pliku '%s'", DataText(path).c_str());
        return result;
    }
    return ReadTrapLevel(parser, stage);
}

bool LoadTrapLevel(const std::string& path, TrapStage& stage)
{
    const TrapLevelResult result = ReadTrapLevelFile(path, stage);
    // Warnings are written for a successful read too, as skipped hints do not make it fail.
    for (const std::string& warning : result.warnings)
        std::fprintf(stderr, "Trap stage %s: %s\n", path.c_str(), warning.c_str());
    if (!result.loaded)
        std::fprintf(stderr, "Trap stage %s: %s\n", path.c_str(), result.error.c_str());
    return result.loaded;
}

} // namespace Brio
