/*
 * Turns the level entries of a scene into a pipe grid, its hint cells and its tuning values, and
 * falls back to a built-in board when an entry is absent or refused. LoadLevel checks the board
 * size, ReadDescribedLevel fills the kinds and hints and then attaches the two end points through
 * PlaceBorderPoint, and the first fault found travels back up as a text. An empty text means
 * success throughout. The scene counts rows and border coordinates from 1, the grid from 0, so the
 * conversions here subtract one.
 */
#include "game/minigames/pipes/RotateLevel.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/DataText.h"
#include "framework/core/StringUtils.h"
#include "framework/scene/ObjectDesc.h"
#include "framework/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include <boost/lexical_cast/try_lexical_convert.hpp>

namespace Brio {

namespace {

// The built-in level's kinds, rows from the top.
constexpr int kDefaultKinds[5][5] = {
    {0, 1, 1, 0, 0}, {0, 2, 1, 1, 0}, {2, 1, 0, 2, 1}, {0, 0, 0, 1, 1}, {0, 0, 0, 0, 0},
};

std::string BoardText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " board";
}

std::string PointText(int x, int y)
{
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// A border coordinate clamped to 0 .. high and cut to a whole number.
int ClampCoordinate(float value, int high)
{
    if (!(value > 0.0f)) // also NaN
        return 0;
    // Compared before the cast, because converting a float too large for an int, infinity
    // included, is undefined. With high 6, 9.5 gives 6 and 2.9 gives 2.
    if (value >= static_cast<float>(high))
        return high;
    return static_cast<int>(value);
}

// A whole number written in the text and nothing else.
bool WholeNumber(const std::string& text, int& value)
{
    return boost::conversion::try_lexical_convert(text, value);
}

// Whether a level element gives anything besides its name.
bool HasAttributes(const sVar* var)
{
    // An element that carries just its name counts as not described, so LoadLevel plays the
    // built-in level for it.
    if (!var || !var->HasSubValues())
        return false;
    return std::any_of(var->mSubValues->begin(), var->mSubValues->end(),
                       [](const sNamedSubVar& sub) { return sub.mName != "name"; });
}

} // namespace

RotateLevelReader::RotateLevelReader(const Scene& scene, std::string sceneFile)
    : mScene(scene), mSceneFile(std::move(sceneFile))
{
}

bool RotateLevelReader::ReadLevelCount(int& count, std::string& error) const
{
    // Set before any check, so a scene without "Levels" succeeds with 1 and a failed read leaves 1
    // as well.
    count = 1;
    if (!mScene.FindVar("Levels"))
        return true;
    std::string text;
    mScene.QueryVarString("Levels", text, "");
    int value = 0;
    if (!WholeNumber(TrimString(text), value)) {
        error = "Levels \"" + DataText(text) + "\" is not a whole number";
        return false;
    }
    if (value < 1) {
        error = "Levels is " + std::to_string(value) + "; a level set has at least 1 level";
        return false;
    }
    count = value;
    return true;
}

// Returns true only for a level taken from the scene. False with an empty refusal means the scene
// describes no such level; false with a text means its description was rejected. In both cases
// grid and hints hold the built-in level.
bool RotateLevelReader::LoadLevel(int index, sPipeGrid& grid, PipeHintMap& hints, std::string* refusal) const
{
    if (refusal)
        refusal->clear();
    const std::string element = StrFormat("Level%d", index);
    if (!HasAttributes(mScene.FindVar(element))) {
        LoadDefaultLevel(grid, hints);
        return false;
    }
    sActiveObjectDesc defaults;
    defaults.mWidth = kDefaultSide;
    defaults.mHeight = kDefaultSide;
    sActiveObjectDesc desc;
    mScene.ReadActiveObjectDesc(element, desc, defaults);

    std::string why;
    // Tested before ReadDescribedLevel, which resizes the grid to these numbers and loops over
    // them unchecked.
    if (desc.mWidth < 1 || desc.mWidth > sPipeGrid::kMaxSide || desc.mHeight < 1 ||
        desc.mHeight > sPipeGrid::kMaxSide)
        why = element + " gives a " + BoardText(desc.mWidth, desc.mHeight) + "; a board has 1 to " +
              std::to_string(sPipeGrid::kMaxSide) + " cells each way";
    else
        why = ReadDescribedLevel(index, desc.mWidth, desc.mHeight, grid, hints);
    if (why.empty())
        return true;

    const std::string message = "Rotating pipes level " + std::to_string(index) + " of \"" + DataText(mSceneFile) +
                                "\" is refused: " + why + "; the built-in level is played instead";
    std::fprintf(stderr, "%s\n", message.c_str());
    if (refusal)
        *refusal = message;
    // A refusal can come after the grid and hints were partly filled, so both are loaded afresh
    // here.
    LoadDefaultLevel(grid, hints);
    return false;
}

// Returns an empty string on success, otherwise the reason for the refusal; the grid and hints may
// then be half written. Expects a width and height already checked by the caller.
std::string RotateLevelReader::ReadDescribedLevel(int index, int width, int height, sPipeGrid& grid,
                                                  PipeHintMap& hints) const
{
    grid.Resize(width, height);

    std::string text;
    std::string token;
    for (int y = 1; y <= height; ++y) {
        mScene.QueryVarString(StrFormat("L%d_Y%d", index, y), text, "");
        const char* cursor = text.c_str();
        // Any token but "D" makes a corner. Tokens past the width are ignored, and a short row
        // leaves its remaining cells as Resize left them.
        for (int column = 0; column < width && ReadToken(token, cursor, ' '); ++column)
            grid.SetKind(y - 1, column, token == "D" ? kPipeStraight : kPipeCorner);
    }

    hints.clear();
    std::map<int, std::string> hintKeys; // the row that gave each number
    for (int y = 1; y <= height; ++y) {
        const std::string key = StrFormat("L%d_Y%d_HINT", index, y);
        mScene.QueryVarString(key, text, "");
        const std::vector<std::string> tokens = SplitString(text, " ");
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            int number = 0;
            if (!WholeNumber(tokens[i], number))
                return key + ": \"" + DataText(tokens[i]) + "\" of column " + std::to_string(i) + " is not a whole number";
            // A zero only holds its column's place, so zeros beyond the board's width do no harm,
            // while a real hint number there refuses the level.
            if (number == 0)
                continue;
            if (i >= static_cast<std::size_t>(width))
                return key + ": hint " + std::to_string(number) + " names column " + std::to_string(i) +
                       ", outside the " + BoardText(width, height);
            if (hints.count(number))
                LogDebugMessage("Hint o numerze" + DataText(tokens[i]) + "juz istnieje!");
            // A repeated number is logged, not refused, and the later cell replaces the earlier
            // one. A 3 as the third token of row 2 is stored as column 2, row 1.
            hints[number] = {static_cast<int>(i), y - 1};
            hintKeys[number] = key;
        }
    }
    int expected = 1;
    // The map iterates in ascending order, so one pass proves the numbers run 1, 2, 3 without a
    // gap: 1, 2, 4 stops at 4 while 3 is expected. No hints at all is accepted.
    for (const auto& [number, cell] : hints) {
        if (number < 1)
            return hintKeys[number] + ": hint " + std::to_string(number) + " is below 1";
        if (number != expected)
            return hintKeys[number] + ": hint " + std::to_string(number) + " follows no hint " +
                   std::to_string(expected);
        ++expected;
    }

    struct Point {
        const char* name;
        BrioVector2 defaultPoint;
        bool start;
    };
    // The start comes first so that the end can be refused for lying in the same place. By default
    // oil enters above the first column and leaves below it.
    const Point points[] = {
        {"Start", BrioVector2(1.0f, 0.0f), true},
        {"End", BrioVector2(1.0f, static_cast<float>(height + 1)), false},
    };
    for (const Point& point : points) {
        const std::string key = StrFormat("L%d_%s", index, point.name);
        BrioVector2 at;
        mScene.QueryVarPoint(key, at, point.defaultPoint);
        sPipePoint place;
        std::string why;
        if (!PlaceBorderPoint(at.x, at.y, width, height, place, why))
            return key + " " + why;
        if (point.start ? !grid.AttachStart(place) : !grid.AttachEnd(place))
            return key + " lies where " + StrFormat("L%d_Start", index) + " does";
    }
    return std::string();
}

// Maps a point on the ring of positions around the board to the border cell beside it and the
// direction facing inward. On a 5 x 5 board, (1, 0) gives row 0, column 0, facing down, and (0, 3)
// gives row 2, column 0, facing right.
bool RotateLevelReader::PlaceBorderPoint(float x, float y, int width, int height, sPipePoint& place,
                                         std::string& why)
{
    const int px = ClampCoordinate(x, width + 1);
    const int py = ClampCoordinate(y, height + 1);
    if (py == 0 || py == height + 1) {
        // The clamp folds the left corners into column 0, whereas px at width + 1 yields column ==
        // width and is refused.
        const int column = std::clamp(px - 1, 0, width);
        if (column == width) {
            why = PointText(px, py) + " lies off a corner of the " + BoardText(width, height) + ", beside no cell";
            return false;
        }
        place = py == 0 ? sPipePoint{kPipeDown, 0, column} : sPipePoint{kPipeUp, height - 1, column};
        return true;
    }
    // Here py is within 1 to height, so py - 1 is a valid row.
    if (px == width + 1) {
        place = {kPipeLeft, py - 1, width - 1};
        return true;
    }
    if (px == 0) {
        place = {kPipeRight, py - 1, 0};
        return true;
    }
    why = PointText(px, py) + " lies inside the " + BoardText(width, height);
    return false;
}

// Replaces everything the grid and hints held; the built-in level has no hints. kDefaultSide must
// match the dimensions of kDefaultKinds.
void RotateLevelReader::LoadDefaultLevel(sPipeGrid& grid, PipeHintMap& hints)
{
    grid.Resize(kDefaultSide, kDefaultSide);
    for (int row = 0; row < kDefaultSide; ++row)
        for (int column = 0; column < kDefaultSide; ++column)
            grid.SetKind(row, column, kDefaultKinds[row][column]);
    hints.clear();
    grid.AttachStart({kPipeRight, 2, 0});
    grid.AttachEnd({kPipeLeft, 2, kDefaultSide - 1});
}

int RotateLevelReader::ReadHingePosition(int index, int hinge) const
{
    const std::string key = StrFormat("L%d_Hinge%dPos", index, hinge);
    int position = kDefaultHingeOffset;
    mScene.QueryVarInt(key, position, kDefaultHingeOffset);
    if (position >= -kMaxHingeOffset && position <= kMaxHingeOffset)
        return position;
    // Read again as text so that the message quotes what the scene holds. A bad offset costs only
    // the default position, not the level.
    std::string text;
    mScene.QueryVarString(key, text, "");
    std::fprintf(stderr, "\"%s\": %s \"%s\" is outside -%d to %d cell widths; %d is taken\n",
                 DataText(mSceneFile).c_str(), key.c_str(), DataText(text).c_str(), kMaxHingeOffset,
                 kMaxHingeOffset, kDefaultHingeOffset);
    return kDefaultHingeOffset;
}

float RotateLevelReader::ReadHintDelay() const
{
    return mScene.GetVarFloatIn("HintDelay", kDefaultHintDelay, 0.0f, kLongestHintDelay);
}

std::string RotateLevelReader::ReadHintParticle() const
{
    std::string particle;
    mScene.QueryVarString("HintParticle", particle, kDefaultHintParticle);
    return particle;
}

} // namespace Brio
