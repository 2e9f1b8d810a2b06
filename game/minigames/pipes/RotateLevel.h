#pragma once
// The level set of the rotating pipes, described by variables of the minigame's scene file
// (n is the level index from 0, y a board row from 1):
//
//   "Levels"               int     1       the number of levels
//   "Level%d" (n)          struct          attributes Width and Height (5 when missing): the
//                                          board's size; a missing or bare struct plays the
//                                          built-in level
//   "L%d_Y%d" (n, y)       text            the pieces of row y - 1 from column 0, one token
//                                          each: "D" a straight piece, anything else a corner;
//                                          columns without a token are drawn at the build
//   "L%d_Y%d_HINT" (n, y)  text            whole numbers per column: 0 none, k the hint's k-th
//                                          cell; a number given again keeps its later cell
//   "L%d_Start" (n)        point   (1, 0)  where the oil enters and where it must arrive, in
//   "L%d_End" (n)          point   (1, H+1) border coordinates: columns 1 .. W and rows 1 .. H
//                                          are the board, 0 and W + 1, 0 and H + 1 lie just
//                                          outside; clamped to that frame
//   "L%d_Hinge%dPos" (n, k) int    -1      hinge k's offset in cell widths while n is played,
//                                          -16 to 16; a value outside that is said on standard
//                                          error and -1 is taken
//   "HintDelay"            float   0.1     seconds between the hint's effects, 0 to 10
//   "HintParticle"         text    "PARTICLE_ROT_HINT"
//
// A described level is refused, with a message on standard error naming the scene file and
// the key, when its board is not 1 to 16 cells each way, a hint token is not a whole number,
// a hint names a cell outside the board, the hint numbers are not 1 to N without a gap, or the
// start or the end point does not lie on the border beside a cell (inside the board, or off its
// right-hand corners), or both lie at one place. The built-in level is played instead.

#include "game/minigames/pipes/PipeGrid.h"

#include <map>
#include <string>

namespace Brio {

class Scene;

// A hint's cell.
struct sPipeHintCell {
    int column = 0;
    int row = 0;

    bool operator==(const sPipeHintCell& other) const { return column == other.column && row == other.row; }
};

// Hint number (1 .. N) to its cell.
using PipeHintMap = std::map<int, sPipeHintCell>;

class RotateLevelReader {
public:
    static constexpr float kDefaultHintDelay = 0.1f;
    // The hint's last effect comes N x the delay after its first: beyond this it never shows.
    static constexpr float kLongestHintDelay = 10.0f;
    static constexpr const char* kDefaultHintParticle = "PARTICLE_ROT_HINT";
    // The side of a level element's board when its attribute is missing.
    static constexpr int kDefaultSide = 5;

    // Reads the variables of the scene, loaded from the file of that name (for the messages).
    RotateLevelReader(const Scene& scene, std::string sceneFile);

    // "Levels": 1 when missing. False, with the message naming the key and the value, when it is
    // not a whole number or below 1 (the caller names the file).
    bool ReadLevelCount(int& count, std::string& error) const;

    // Level n into the board (resized, kinds from the rows, points attached; the pieces are
    // made by the board's build) and the hint map. True when the described level was read;
    // false when the built-in level was loaded instead, with the refusal in `refusal` (empty
    // when the level is not described) and on standard error.
    bool LoadLevel(int index, sPipeGrid& grid, PipeHintMap& hints, std::string* refusal = nullptr) const;
    // The built-in level: 5 x 5, the start left of row 2, the end right of it, no hints.
    static void LoadDefaultLevel(sPipeGrid& grid, PipeHintMap& hints);

    // The farthest a hinge stands from its place, either way, in cell widths: a board's side.
    static constexpr int kMaxHingeOffset = sPipeGrid::kMaxSide;
    static constexpr int kDefaultHingeOffset = -1;

    // "L%d_Hinge%dPos" (index, hinge); the default when missing, and when beyond
    // kMaxHingeOffset either way, with a message on standard error naming the file, the key,
    // the value and the range.
    int ReadHingePosition(int index, int hinge) const;
    // "HintDelay"; the default when missing, and when outside 0 to kLongestHintDelay (said on
    // standard error).
    float ReadHintDelay() const;
    // "HintParticle", the default when missing.
    std::string ReadHintParticle() const;

    // Where a point in border coordinates lies once clamped; false, with the reason, when it
    // lies inside the board or off a right-hand corner.
    static bool PlaceBorderPoint(float x, float y, int width, int height, sPipePoint& place, std::string& why);

private:
    // Empty when level n reads soundly into the outputs, else why it is refused.
    std::string ReadDescribedLevel(int index, int width, int height, sPipeGrid& grid, PipeHintMap& hints) const;

    const Scene& mScene;
    std::string mSceneFile;
};

} // namespace Brio
