#include "game/minigames/trap/TrapLevel.h"

#include "framework/core/StringUtils.h"
#include "framework/resources/XMLParser.h"

#include <climits>
#include <cstdio>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace Brio {

namespace {

constexpr const char* kRootName = "TrapLevelDefinition";

class TrapLevelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void ThrowLevelError(const char* format, ...) BRIO_PRINTF_FORMAT(1, 2);

void ThrowLevelError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = VFormatToString(format, args);
    va_end(args);
    throw TrapLevelError(message);
}

const char* NameOf(const XMLElement& element)
{
    return element.GetName() ? element.GetName() : "";
}

// A whole text as a decimal stream conversion reads it: no white space, nothing after the number.
template <class Number>
bool ConvertWhole(const char* text, Number& value)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> std::noskipws >> value;
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

template <class Number>
Number ToNumber(const char* name, const char* text)
{
    Number value{};
    if (!ConvertWhole(text, value))
        ThrowLevelError("Niepoprawna liczba '%s' w atrybucie '%s'", text, name);
    return value;
}

const char* Required(const XMLElement& element, const char* name)
{
    const char* value = nullptr;
    if (!element.GetAttribute(name, value))
        ThrowLevelError("Brak atrybtu '%s'", name);
    return value;
}

// A 1-based index of the file as 0-based; an index below any board stays below it.
int ZeroBased(int value)
{
    return value == INT_MIN ? INT_MIN : value - 1;
}

// "column,row" (1-based) as a position; false when the text does not split into two parts.
bool ReadPosition(const char* name, const std::string& text, TrapPosition& position)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
        return false;
    const int column = ToNumber<int>(name, text.substr(0, comma).c_str());
    const int row = ToNumber<int>(name, text.substr(comma + 1).c_str());
    position.column = static_cast<float>(column) - 1.0f;
    position.row = static_cast<float>(row) - 1.0f;
    return true;
}

TrapDirection DirectionOfLetter(const std::string& letter)
{
    if (letter == "g")
        return TrapDirection::Up;
    if (letter == "d")
        return TrapDirection::Down;
    if (letter == "l")
        return TrapDirection::Left;
    if (letter == "p")
        return TrapDirection::Right;
    return TrapDirection::None;
}

int PieceKindOf(const XMLElement& element)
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
    return 0;
}

void ReadRoot(const XMLElement& element, TrapStage& stage)
{
    const int size = ToNumber<int>("dimention", Required(element, "dimention"));
    if (size < 1 || size > TrapStage::kMaxSize)
        ThrowLevelError("Rozmiar planszy %d poza zakresem 1..%d", size, TrapStage::kMaxSize);
    const int stagesLeft = ToNumber<int>("stages_left", Required(element, "stages_left"));
    stage.stagesLeft = stagesLeft;
    stage.size = size;
    stage.cells.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), TrapPiece());
}

void ReadPiece(const XMLElement& element, int kind, TrapStage& stage)
{
    TrapPiece piece;
    piece.kind = kind;
    piece.row = ZeroBased(ToNumber<int>("row", Required(element, "row")));
    piece.column = ZeroBased(ToNumber<int>("col", Required(element, "col")));

    const char* value = nullptr;
    if (element.GetAttribute("distance", value))
        piece.distance = ToNumber<int>("distance", value);
    if (element.GetAttribute("vertical", value))
        piece.vertical = std::string(value) == "true";
    if (element.GetAttribute("dir", value)) {
        TrapFireEmitter emitter;
        emitter.column = piece.column;
        emitter.row = piece.row;
        emitter.reach = emitter.drawnLength = stage.size;
        emitter.direction = DirectionOfLetter(value);
        stage.emitters.push_back(emitter);
    }
    piece.notMovable = element.GetAttribute("not_movable", value);
    piece.destroyed = element.GetAttribute("destroyed", value);
    if (element.GetAttribute("block_fire", value)) {
        TrapPosition position;
        if (ReadPosition("block_fire", value, position))
            piece.blockFire.push_back(position);
        else
            piece.blocksAnyFire = true;
    }
    if (element.GetAttribute("banned_places", value)) {
        const std::string list = value;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = list.find(';', start);
            TrapPosition position;
            if (ReadPosition("banned_places", list.substr(start, end - start), position))
                piece.bannedPlaces.push_back(position);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }

    if (stage.IsOnBoard(piece.column, piece.row))
        stage.Cell(piece.column, piece.row) = std::move(piece);
}

float HintCoordinate(const XMLElement& element, const char* name)
{
    return ToNumber<float>(name, Required(element, name)) - 1.0f;
}

void ReadHint(XMLParser& parser, const XMLElement& element, int depth, TrapStage& stage,
              TrapLevelResult& result)
{
    TrapHint hint;
    const char* value = nullptr;
    if (element.GetAttribute("number", value))
        hint.number = ToNumber<int>("number", value);
    hint.sourceColumn = HintCoordinate(element, "sx");
    hint.sourceRow = HintCoordinate(element, "sy");
    hint.destinationColumn = HintCoordinate(element, "dx");
    hint.destinationRow = HintCoordinate(element, "dy");
    hint.over = element.GetAttribute("over", value) && std::string(value) == "true";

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
void ReadContent(XMLParser& parser, TrapStage& stage, TrapLevelResult& result)
{
    XMLElement element;
    int depth = 0;
    while (parser.NextElement(element)) {
        if (element.GetType() == XMLElement::ELEMENT_END) {
            --depth;
            continue;
        }
        if (element.GetType() != XMLElement::ELEMENT_START)
            continue;
        ++depth;
        if (const int kind = PieceKindOf(element))
            ReadPiece(element, kind, stage);
        else if (element.NameIs("Hint"))
            ReadHint(parser, element, depth, stage, result);
        else
            ThrowLevelError("Nieoczekiwana sekcja '%s'", NameOf(element));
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
        while (parser.NextElement(element)) {
            if (element.GetType() != XMLElement::ELEMENT_START)
                ThrowLevelError("Nieoczekiwana sekcja '%s'", NameOf(element));
            if (!element.NameIs(kRootName))
                ThrowLevelError("Oczekiwałem sekcji '%s' a dostałem '%s'", kRootName, NameOf(element));
            ReadRoot(element, stage);
            ReadContent(parser, stage, result);
            if (parser.HasFailed())
                ThrowLevelError("Blad skladni XML w wierszu %d", parser.GetLineNumber());
            result.loaded = true;
            return result;
        }
        if (parser.HasFailed())
            ThrowLevelError("Blad skladni XML w wierszu %d", parser.GetLineNumber());
        ThrowLevelError("Brak sekcji '%s'", kRootName);
    } catch (const std::exception& error) {
        result.error = error.what();
    }
    return result;
}

TrapLevelResult ReadTrapLevelFile(const std::string& path, TrapStage& stage)
{
    XMLParser parser;
    if (!parser.OpenFile(path)) {
        TrapLevelResult result;
        result.error = FormatToString("Nie mozna otworzyc pliku '%s'", path.c_str());
        return result;
    }
    return ReadTrapLevel(parser, stage);
}

bool LoadTrapLevel(const std::string& path, TrapStage& stage)
{
    const TrapLevelResult result = ReadTrapLevelFile(path, stage);
    for (const std::string& warning : result.warnings)
        std::fprintf(stderr, "Trap stage %s: %s\n", path.c_str(), warning.c_str());
    if (!result.loaded)
        std::fprintf(stderr, "Trap stage %s: %s\n", path.c_str(), result.error.c_str());
    return result.loaded;
}

} // namespace Brio
