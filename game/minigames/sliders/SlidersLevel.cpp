/*
 * Reads a level's XML element by element into a SlidersGame, telling the builder about each stage
 * as it happens: first the background, then the new game, then each block placed. Structural
 * faults are thrown as SlidersLevelError and turned into the result's error text, while a slider
 * that does not fit is noted and skipped. The result can therefore hold a partly filled game, so
 * complete has to be checked before the game is used.
 */
#include "game/minigames/sliders/SlidersLevel.h"

#include "framework/core/DataText.h"
#include "framework/core/StringUtils.h"
#include "framework/files/PakInterface.h"
#include "framework/files/ReadStream.h"
#include "framework/files/XMLParser.h"
#include "game/minigames/sliders/SlidersGame.h"

#include <boost/lexical_cast/try_lexical_convert.hpp>

#include <cstdio>
#include <stdexcept>

namespace Brio {

namespace {

constexpr const char* kRootName = "SlidersLevelDefinition";
constexpr const char* kSliderName = "slider";

// A type of its own, so that ReadLevel catches the reader's failures and lets other exceptions
// through.
class SlidersLevelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void FailLevel(const std::string& message)
{
    throw SlidersLevelError(message);
}

class SlidersLevelReader {
public:
    SlidersLevelReader(XMLParser& parser, SlidersBoardBuilder& builder, SlidersLevelRead& result)
        : mParser(parser), mBuilder(builder), mResult(result)
    {
    }

    // True when the slider list was read to its end.
    bool Read()
    {
        while (!mParser.HasFailed()) {
            if (!mParser.NextElement(mElement))
                break;
            if (mElement.GetType() != XMLElement::ELEMENT_START || !mElement.NameIs(kRootName))
                FailUnexpected();
            return ReadRoot();
        }
        // NextElement returns false both at the end of the input and on broken XML, so HasFailed
        // decides which error is reported.
        if (mParser.HasFailed())
            FailBroken();
        FailLevel(std::string("no ") + kRootName + " element");
    }

private:
    bool ReadRoot()
    {
        // Both attributes are fetched before either is converted, so a missing one is reported
        // ahead of a malformed one.
        const char* sideText = Required("dimention");
        const char* exitText = Required("exitPosition");
        const int side = ToInt("dimention", sideText);
        const int exitColumn = ToInt("exitPosition", exitText);
        if (side < 1 || side > SlidersGame::kMaxSide)
            FailLevel(StrFormat("the board side %d is outside 1 to %d", side, SlidersGame::kMaxSide));
        if (exitColumn < 1 || exitColumn > side)
            FailLevel(StrFormat("the exit column %d is outside 1 to %d", exitColumn, side));

        // Side and exit are checked by now, so the builder hears nothing about a level whose root
        // is wrong. The constructor would clamp a bad side silently, which is why the range is
        // tested here first.
        mBuilder.BuildBoardBackground(side, exitColumn);
        auto game = std::make_shared<SlidersGame>(side);
        // Row side + 1 is the wall ring just below the board, so a side-6 board has its exit in
        // row 7.
        game->SetExit(side + 1, exitColumn);
        // Stored before the sliders are read, so the game stays in the result even if a later
        // slider fails.
        mResult.game = game;
        mBuilder.GameCreated(game);
        return ReadSliders(*game);
    }

    // Up to the end of the input or the first end tag.
    bool ReadSliders(SlidersGame& game)
    {
        int sliders = 0;
        for (;;) {
            // Input that ends without the root's end tag still counts as a complete list; broken
            // XML throws from Next instead.
            if (!Next())
                return true;
            const int type = mElement.GetType();
            if (type == XMLElement::ELEMENT_TEXT)
                continue;
            if (type == XMLElement::ELEMENT_END)
                return true;
            if (!mElement.NameIs(kSliderName))
                FailUnexpected();
            // The number counts sliders in the file, including those left out, so it can run ahead
            // of the block index. Text is skipped between sliders but not inside one.
            ReadSlider(game, ++sliders);
            // Nothing but the slider's own end tag may follow.
            if (!Next())
                return true;
            if (mElement.GetType() != XMLElement::ELEMENT_END || !mElement.NameIs(kSliderName))
                FailUnexpected();
        }
    }

    void ReadSlider(SlidersGame& game, int number)
    {
        const int row = ToInt("row", Required("row"));
        const int column = ToInt("col", Required("col"));
        const int goalRow = ToInt("goalRow", Required("goalRow"));
        const int goalColumn = ToInt("goalCol", Required("goalCol"));
        const bool horizontal = IsTrue("isHorizontal");
        const int length = ToInt("length", Required("length"));
        const bool key = IsTrue("isKey");

        const int side = game.GetSide();
        // A goal off the board fails the whole level, even if the start place would merely have
        // left the slider out.
        if (!SpanOnBoard(goalRow, goalColumn, horizontal, length, side))
            FailLevel(StrFormat("slider %d: its goal place (row %d, column %d, length %d) leaves the %d x %d board",
                           number, goalRow, goalColumn, length, side, side));
        const bool fits = game.CanPlace(row, column, horizontal, length);
        // Tested only for a slider that fits: once the board is full, one that does not fit is
        // still just left out.
        if (fits && static_cast<int>(game.GetBlocks().size()) >= SlidersGame::kMaxBlocks)
            FailLevel(StrFormat("slider %d: more than %d blocks", number, SlidersGame::kMaxBlocks));
        if (!fits || !game.AddBlock(row, column, goalRow, goalColumn, horizontal, length, key)) {
            mResult.leftOut.push_back(
                StrFormat("slider %d (row %d, column %d, length %d) lies on taken cells or off the board: "
                          "it is left out and the blocks after it move up one index",
                          number, row, column, length));
            return;
        }
        // The block was appended last, so its index is the new size minus one.
        mBuilder.BlockAdded(game, static_cast<int>(game.GetBlocks().size()) - 1);
    }

    static bool SpanOnBoard(int row, int column, bool horizontal, int length, int side)
    {
        // A length below 1 passes here on purpose of the order of checks: CanPlace then refuses
        // it, and the slider is left out instead of failing the level.
        if (length < 1)
            return true;
        // Widened so that a huge length from the file cannot overflow. On side 6 a vertical
        // length-2 goal in row 5 ends at 6 and passes; in row 6 it ends at 7 and fails.
        const long long last = static_cast<long long>(horizontal ? column : row) + length - 1;
        return row >= 1 && row <= side && column >= 1 && column <= side && last <= side;
    }

    bool Next()
    {
        if (mParser.NextElement(mElement))
            return true;
        if (mParser.HasFailed())
            FailBroken();
        return false;
    }

    const char* Required(const char* name)
    {
        const char* value = nullptr;
        if (!mElement.GetAttribute(name, value))
            FailLevel(StrFormat("Brak atrybtu '%s'", name));
        return value;
    }

    bool IsTrue(const char* name) const
    {
        // A missing attribute, or a value other than exactly "true", such as "True" or "1", reads
        // as false.
        const char* value = nullptr;
        return mElement.GetAttribute(name, value) && std::string(value) == "true";
    }

    static int ToInt(const char* name, const char* text)
    {
        int value = 0;
        // The whole text must convert, so "3.0" or "3 " is refused, as is a number too large for
        // an int.
        if (!boost::conversion::try_lexical_convert(std::string(text), value))
            FailLevel(std::string("the attribute '") + name + "' is not a whole number: '" + DataText(text) + "'");
        return value;
    }

    [[noreturn]] void FailUnexpected() const
    {
        const std::string what = mElement.GetType() == XMLElement::ELEMENT_TEXT ? DataText(mElement.mValue)
                                                                               : DataText(mElement.GetName());
        FailLevel("Nieoczekiwana sekcja '" + what + "'");
    }

    [[noreturn]] void FailBroken() const
    {
        FailLevel(StrFormat("the XML is broken at line %d", mParser.GetLineNumber()));
    }

    XMLParser& mParser;
    SlidersBoardBuilder& mBuilder;
    SlidersLevelRead& mResult;
    XMLElement mElement{false}; // attribute names are case-sensitive
};

SlidersLevelRead ReadLevel(XMLParser& parser, SlidersBoardBuilder& builder)
{
    // Declared outside the try block, so the game and the notes gathered before a failure are
    // still returned with the error.
    SlidersLevelRead result;
    try {
        SlidersLevelReader reader(parser, builder, result);
        result.complete = reader.Read();
    } catch (const SlidersLevelError& e) {
        result.error = e.what();
    }
    return result;
}

} // namespace

std::string SlidersLevelFileName(const std::string& levelSet, int stage)
{
    return "properties\\MinigameInstances\\SlidersMinigameLevels\\SlidersMinigameLevel_" + levelSet + "_" +
           std::to_string(stage) + ".xml";
}

SlidersLevelRead ReadSlidersLevel(ReadStream& stream, const std::string& fileName, SlidersBoardBuilder& builder)
{
    XMLParser parser;
    parser.OpenStream(stream, fileName);
    return ReadLevel(parser, builder);
}

SlidersLevelRead LoadSlidersLevel(const std::string& fileName, SlidersBoardBuilder& builder)
{
    SlidersLevelRead result;
    // If the file does not open, the builder is not called and the result has an error but no
    // game.
    if (const std::unique_ptr<ReadStream> stream = OpenDataStream(fileName))
        result = ReadSlidersLevel(*stream, fileName, builder);
    else
        result.error = "Nie mozna otworzyc pliku '" + DataText(fileName) + "'";
    // Notes on left-out sliders are printed even when reading failed later, ahead of the error
    // itself.
    const std::string file = DataText(fileName);
    for (const std::string& note : result.leftOut)
        std::fprintf(stderr, "Sliders level %s: %s\n", file.c_str(), note.c_str());
    if (!result.complete)
        std::fprintf(stderr, "Sliders level %s cannot be read: %s\n", file.c_str(), result.error.c_str());
    return result;
}

} // namespace Brio
