// The rotating pipes' level keys read from a scene: rows, hints, points, the built-in level,
// the set's other values, and the levels refused with their messages.
#include "PipesTestSupport.h"

#include <gtest/gtest.h>

using namespace BrioTest;
using namespace Brio;

namespace {

using Kinds = std::vector<std::vector<int>>;

// Copies the board into plain nested vectors, rows first, so that a whole level is compared in one
// expectation and a failure prints both boards.
Kinds KindsOf(const sPipeGrid& grid)
{
    Kinds kinds(static_cast<std::size_t>(grid.GetHeight()));
    for (int row = 0; row < grid.GetHeight(); ++row)
        for (int column = 0; column < grid.GetWidth(); ++column)
            kinds[static_cast<std::size_t>(row)].push_back(grid.GetKind(row, column));
    return kinds;
}

// 0 is a cell left to chance (kPipeRandom), 1 is what a token other than "D" gives, and 2 is the
// straight piece of a "D".
const Kinds kBuiltInKinds = {
    {0, 1, 1, 0, 0}, {0, 2, 1, 1, 0}, {2, 1, 0, 2, 1}, {0, 0, 0, 1, 1}, {0, 0, 0, 0, 0},
};

// The board is entered from the left of row 2 and left at the right end of the same row. Callers
// put an entry into `hints` beforehand, so the last check proves that the reader emptied the map
// rather than merely leaving it alone.
void ExpectBuiltInLevel(const sPipeGrid& grid, const PipeHintMap& hints)
{
    EXPECT_EQ(KindsOf(grid), kBuiltInKinds);
    EXPECT_EQ(grid.GetStartPlace(), (sPipePoint{kPipeRight, 2, 0}));
    EXPECT_EQ(grid.GetEndPlace(), (sPipePoint{kPipeLeft, 2, 4}));
    EXPECT_TRUE(hints.empty());
}

// Two values tell three outcomes apart: described is true for a level read from the scene; false
// with an empty refusal means the scene has no such level; false with a text means the level was
// there and was turned down.
struct Loaded {
    bool described = false;
    std::string refusal;
};

// The board and hints come from the caller, so that a test can fill them with old content first
// and see whether it is replaced.
Loaded Load(const std::vector<std::string>& variables, sPipeGrid& grid, PipeHintMap& hints, int index = 0)
{
    const auto scene = LoadScene(SceneText(variables));
    Loaded loaded;
    loaded.described = RotateLevelReader(*scene, kSceneName).LoadLevel(index, grid, hints, &loaded.refusal);
    return loaded;
}

} // namespace

TEST(RotateLevel, KeysOfADescribedLevel)
{
    struct Case {
        const char* what;
        std::vector<std::string> variables;
        int width;
        int height;
        Kinds kinds;       // empty: not checked
        // Maps a hint's number to its cell as {column, row}, the other way round from sPipePoint
        // below. The "3" in second place of L0_Y2_HINT is {3, {1, 1}}, and the "1" in fourth place
        // is {1, {3, 1}}.
        PipeHintMap hints; // checked
        // Holds a direction, a row and a column. The direction leads from the point into the
        // board: kPipeRight for a point on the left side, kPipeDown for one above, and so on. Row
        // and column name the border cell beside it, counted from 0.
        sPipePoint start;
        sPipePoint end;
    };
    const std::string level0 = Struct("Level0", "Width=\"5\" Height=\"5\"");
    // What a 5 x 5 level holds when the scene gives no rows for it.
    const Kinds allRandom(5, std::vector<int>(5, kPipeRandom));
    // Points in the scene count cells from 1, so x = 3 is column 2, and the places outside are 0
    // and the side + 1. Values beyond are first clamped to that ring: x = 40 on a board 3 wide
    // becomes 4, right of the last column. A point in row 0 or H + 1 is judged by its column, with
    // x = 0 taken as column 0. A corner at x = W + 1 is not accepted; the refusals further down
    // cover it.
    const Case cases[] = {
        {"tokens D, x and D on a 5-wide board; the defaults put both points at column 0",
         {level0, Var("L0_Y1", "D x D")},
         5,
         5,
         {{2, 1, 2, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
         {},
         {kPipeDown, 0, 0},
         {kPipeUp, 4, 0}},
        {"only 'D' itself is straight; blanks are skipped, tokens past the width ignored",
         {Struct("Level0", "Width=\"4\" Height=\"2\""), Var("L0_Y1", "  d DD D\tx"), Var("L0_Y2", "D D D D D D")},
         4,
         2,
         {{1, 1, 2, 1}, {2, 2, 2, 2}},
         {},
         {kPipeDown, 0, 0},
         {kPipeUp, 1, 0}},
        {"hint row 0 3 0 1 with hint 2 above it",
         {level0, Var("L0_Y1_HINT", "2"), Var("L0_Y2_HINT", "0 3 0 1")},
         5,
         5,
         allRandom,
         {{1, {3, 1}}, {2, {0, 0}}, {3, {1, 1}}},
         {kPipeDown, 0, 0},
         {kPipeUp, 4, 0}},
        {"a hint number given again keeps the later cell; zeros past the width name nothing",
         {level0, Var("L0_Y1_HINT", "1  2 0 0 0 0 0"), Var("L0_Y4_HINT", "0 0 0 2")},
         5,
         5,
         allRandom,
         {{1, {0, 0}}, {2, {3, 3}}},
         {kPipeDown, 0, 0},
         {kPipeUp, 4, 0}},
        {"end (3, 9) clamps to (3, 6): below column 2; start (0, 3) left of row 2",
         {level0, PointStruct("L0_Start", 0, 3), PointStruct("L0_End", 3, 9)},
         5,
         5,
         allRandom,
         {},
         {kPipeRight, 2, 0},
         {kPipeUp, 4, 2}},
        {"start (0, 0) above column 0; end (6, 2) right of row 1",
         {level0, PointStruct("L0_Start", 0, 0), PointStruct("L0_End", 6, 2)},
         5,
         5,
         allRandom,
         {},
         {kPipeDown, 0, 0},
         {kPipeLeft, 1, 4}},
        {"the row test comes first: (0, 6) lies below column 0; x = 40 clamps to W + 1",
         {Struct("Level0", "Width=\"3\""), PointStruct("L0_Start", 40, 2), PointStruct("L0_End", 0, 6)},
         3,
         5,
         {},
         {},
         {kPipeLeft, 1, 2},
         {kPipeUp, 4, 0}},
        {"a missing attribute is 5; a point that is not a struct takes its default",
         {Struct("Level0", "Height=\"2\""), Var("L0_Start", "3"), PointStruct("L0_End", 5, 3)},
         5,
         2,
         {},
         {},
         {kPipeDown, 0, 0},
         {kPipeUp, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sPipeGrid grid;
        // A left-over hint 7 that none of the cases names: comparing the whole map below fails if
        // the reader adds to it instead of starting afresh.
        PipeHintMap hints{{7, {1, 1}}};
        const Loaded loaded = Load(c.variables, grid, hints);
        EXPECT_TRUE(loaded.described);
        EXPECT_EQ(loaded.refusal, "");
        EXPECT_EQ(grid.GetWidth(), c.width);
        EXPECT_EQ(grid.GetHeight(), c.height);
        if (!c.kinds.empty()) {
            EXPECT_EQ(KindsOf(grid), c.kinds);
        }
        EXPECT_EQ(hints, c.hints);
        EXPECT_EQ(grid.GetStartPlace(), c.start);
        EXPECT_EQ(grid.GetEndPlace(), c.end);
    }

    // The level index picks the keys.
    sPipeGrid grid;
    PipeHintMap hints;
    // Level 0's row is there as a decoy: reading it by mistake would give {1, 2} instead of {2,
    // 1}. With a width of 2, the end at x = 3 lies just right of the last cell.
    EXPECT_TRUE(Load({Struct("Level2", "Width=\"2\" Height=\"1\""), Var("L2_Y1", "D x"), Var("L0_Y1", "x D"),
                      PointStruct("L2_Start", 0, 1), PointStruct("L2_End", 3, 1)},
                     grid, hints, 2)
                    .described);
    EXPECT_EQ(KindsOf(grid), (Kinds{{2, 1}}));
    EXPECT_EQ(grid.GetStartPlace(), (sPipePoint{kPipeRight, 0, 0}));
    EXPECT_EQ(grid.GetEndPlace(), (sPipePoint{kPipeLeft, 0, 1}));
}

TEST(RotateLevel, AMissingOrBareLevelElementPlaysTheBuiltInLevel)
{
    // Four ways to have no level 0: no element at all, an element for another level only, one
    // without attributes, and a plain variable in place of the struct. The first three still give
    // a row of five D, which would show up as 2 2 2 2 2 in the first row if it were read.
    const std::vector<std::vector<std::string>> sets = {
        {Var("L0_Y1", "D D D D D"), Var("L0_Y1_HINT", "1"), PointStruct("L0_Start", 3, 0)},
        {Struct("Level1", "Width=\"3\""), Var("L0_Y1", "D D D D D")},
        {Struct("Level0"), Var("L0_Y1", "D D D D D")},
        {Var("Level0", "5")},
    };
    for (const auto& variables : sets) {
        sPipeGrid grid;
        PipeHintMap hints{{1, {0, 0}}};
        const Loaded loaded = Load(variables, grid, hints);
        EXPECT_FALSE(loaded.described) << variables.front();
        EXPECT_EQ(loaded.refusal, "") << "not described is not refused";
        ExpectBuiltInLevel(grid, hints);
    }
    sPipeGrid grid;
    PipeHintMap hints{{1, {0, 0}}};
    // The same level asked for directly, without a scene, so the fallback above and this call
    // cannot drift apart.
    RotateLevelReader::LoadDefaultLevel(grid, hints);
    ExpectBuiltInLevel(grid, hints);
}

TEST(RotateLevel, RefusedLevelsAreNamedWithTheirKeyAndPlayTheBuiltInLevel)
{
    struct Case {
        std::vector<std::string> variables;
        // Null marks the one case that is accepted. Otherwise this is the start of the reason,
        // which may go on after it.
        const char* says; // after the key
    };
    const std::string level0 = Struct("Level0", "Width=\"5\" Height=\"5\"");
    // Both sides have to be 1 to 16, and a width that is no number reads as 0. Hints have to run
    // from 1 without a gap, so "0 3 0 1" fails at 3 for want of a 2. Points are clamped before
    // they are judged: (9, 9) is reported as (6, 6), and an end at (-2, 3) becomes (0, 3), the
    // place of the start. Control characters in a bad text come out as visible escapes, so they do
    // not reach a terminal raw.
    const Case cases[] = {
        {{Struct("Level0", "Width=\"0\"")}, "Level0 gives a 0 x 5 board; a board has 1 to 16 cells each way"},
        {{Struct("Level0", "Height=\"17\"")}, "Level0 gives a 5 x 17 board"},
        {{Struct("Level0", "Width=\"-4\" Height=\"2\"")}, "Level0 gives a -4 x 2 board"},
        {{Struct("Level0", "Width=\"wide\"")}, "Level0 gives a 0 x 5 board"},
        {{level0, Var("L0_Y2_HINT", "1 x")}, "L0_Y2_HINT: \"x\" of column 1 is not a whole number"},
        {{level0, Var("L0_Y1_HINT", "1.5")}, "L0_Y1_HINT: \"1.5\" of column 0 is not a whole number"},
        {{level0, Var("L0_Y1_HINT", "\x1b]0;x\x07")}, "L0_Y1_HINT: \"\\x1b]0;x\\x07\" of column 0 is not a whole"},
        {{level0, Var("L0_Y1_HINT", "99999999999")}, "L0_Y1_HINT: \"99999999999\" of column 0 is not a whole"},
        {{level0, Var("L0_Y5_HINT", "0 0 0 0 0 1")}, "L0_Y5_HINT: hint 1 names column 5, outside the 5 x 5 board"},
        {{level0, Var("L0_Y2_HINT", "0 3 0 1")}, "L0_Y2_HINT: hint 3 follows no hint 2"},
        {{level0, Var("L0_Y1_HINT", "2 3")}, "L0_Y1_HINT: hint 2 follows no hint 1"},
        {{level0, Var("L0_Y1_HINT", "1"), Var("L0_Y3_HINT", "0 -1")}, "L0_Y3_HINT: hint -1 is below 1"},
        {{level0, PointStruct("L0_Start", 3, 3)}, "L0_Start (3, 3) lies inside the 5 x 5 board"},
        {{level0, PointStruct("L0_Start", 1, 1)}, "L0_Start (1, 1) lies inside the 5 x 5 board"},
        {{level0, PointStruct("L0_End", 6, 0)}, "L0_End (6, 0) lies off a corner of the 5 x 5 board, beside no cell"},
        {{level0, PointStruct("L0_End", 9, 9)}, "L0_End (6, 6) lies off a corner of the 5 x 5 board"},
        {{level0, PointStruct("L0_Start", 0, 3), PointStruct("L0_End", -2, 3)}, "L0_End lies where L0_Start does"},
        {{level0}, nullptr}, // both defaults: above and below column 0, accepted
    };
    for (const Case& c : cases) {
        // The last variable is the one that differs, since most cases begin with the same level0.
        SCOPED_TRACE(c.variables.back());
        sPipeGrid grid;
        PipeHintMap hints{{1, {2, 2}}};
        const Loaded loaded = Load(c.variables, grid, hints);
        if (!c.says) {
            EXPECT_TRUE(loaded.described);
            EXPECT_EQ(loaded.refusal, "");
            continue;
        }
        EXPECT_FALSE(loaded.described);
        const std::string head = "Rotating pipes level 0 of \"" + std::string(kSceneName) + "\" is refused: ";
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the text begins with the head without scanning the rest.
        EXPECT_EQ(loaded.refusal.rfind(head, 0), 0u) << loaded.refusal;
        // Head and reason are searched as one piece, which also proves that nothing stands between
        // them.
        EXPECT_NE(loaded.refusal.find(head + c.says), std::string::npos) << loaded.refusal;
        EXPECT_NE(loaded.refusal.find("the built-in level is played instead"), std::string::npos);
        // Some cases fail only after valid keys were read: with L0_Y1_HINT "1" and L0_Y3_HINT "0
        // -1", hint 1 is good before -1 is met. Nothing of such a half-read level may be left
        // behind.
        ExpectBuiltInLevel(grid, hints);
    }
}

TEST(RotateLevel, TheSetsOtherValues)
{
    struct Case {
        std::vector<std::string> variables;
        // 0 can stand for a refusal because a set with 0 levels is itself refused.
        int count; // 0: refused
        const char* error;
    };
    // A missing key and an empty one differ: without "Levels" the set has one level, while an
    // empty text is refused. Blanks around the number are allowed, but anything else after it, as
    // in "2x", is not.
    const Case counts[] = {
        {{}, 1, ""},
        {{Var("Levels", "3")}, 3, ""},
        {{Var("Levels", " 2 ")}, 2, ""},
        {{Var("Levels", "0")}, 0, "Levels is 0; a level set has at least 1 level"},
        {{Var("Levels", "-2")}, 0, "Levels is -2; a level set has at least 1 level"},
        {{Var("Levels", "two")}, 0, "Levels \"two\" is not a whole number"},
        {{Var("Levels", "2x")}, 0, "Levels \"2x\" is not a whole number"},
        {{Var("Levels", "")}, 0, "Levels \"\" is not a whole number"},
        {{Var("Levels", "\x1b[2J\x07")}, 0, "Levels \"\\x1b[2J\\x07\" is not a whole number"},
    };
    for (const Case& c : counts) {
        const auto scene = LoadScene(SceneText(c.variables));
        // The value starts at -1 so that a successful read which forgets to write it is noticed.
        // After a refusal only the error is checked, not the count.
        int count = -1;
        std::string error;
        const bool read = RotateLevelReader(*scene, kSceneName).ReadLevelCount(count, error);
        EXPECT_EQ(read, c.count != 0) << c.error;
        if (read) {
            EXPECT_EQ(count, c.count);
            EXPECT_EQ(error, "");
        } else {
            // The build's message names the file before it: once.
            EXPECT_EQ(error, c.error);
        }
    }

    const auto plain = LoadScene(SceneText({}));
    const RotateLevelReader defaults(*plain, kSceneName);
    EXPECT_FLOAT_EQ(defaults.ReadHintDelay(), 0.1f);
    EXPECT_EQ(defaults.ReadHintParticle(), "PARTICLE_ROT_HINT");
    // -1 is the position of a hinge for which the scene gives nothing, and also what a refused
    // value is replaced by.
    EXPECT_EQ(defaults.ReadHingePosition(0, 1), -1);

    const auto given = LoadScene(SceneText({Var("HintDelay", "0.25"), Var("HintParticle", "PARTICLE_X"),
                                            Var("L1_Hinge3Pos", "2"), Var("L0_Hinge1Pos", "-3")}));
    const RotateLevelReader reader(*given, kSceneName);
    EXPECT_FLOAT_EQ(reader.ReadHintDelay(), 0.25f);
    EXPECT_EQ(reader.ReadHintParticle(), "PARTICLE_X");
    // The first argument is the level, from 0, the second the hinge, from 1: (1, 3) reads
    // L1_Hinge3Pos. Asking for (1, 1) finds nothing, though L0_Hinge1Pos is given, so levels do
    // not share their hinges.
    EXPECT_EQ(reader.ReadHingePosition(1, 3), 2);
    EXPECT_EQ(reader.ReadHingePosition(0, 1), -3);
    EXPECT_EQ(reader.ReadHingePosition(1, 1), -1);

    // A hinge stands within a board's side of its place; farther would overflow its offset in
    // pixels. The refusal names the file, the key, the text and the range.
    const struct {
        const char* text;
        // -1 also marks the refused texts: the check below expects a message wherever it stands.
        // An entry with the valid text "-1" would therefore need a separate mark.
        int position;
    } hinges[] = {{"16", 16}, {"-16", -16}, {"0", 0}, {"17", -1}, {"-17", -1}, {"2147483647", -1},
                  {"-2147483648", -1}, {"99999999999", -1}};
    for (const auto& hinge : hinges) {
        SCOPED_TRACE(hinge.text);
        const auto scene = LoadScene(SceneText({Var("L0_Hinge1Pos", hinge.text)}));
        // Only one capture of stderr can be open at a time in gtest, so each pass has to fetch its
        // text before the next one begins.
        testing::internal::CaptureStderr();
        EXPECT_EQ(RotateLevelReader(*scene, kSceneName).ReadHingePosition(0, 1), hinge.position);
        const std::string said = testing::internal::GetCapturedStderr();
        // Accepted values have to stay silent, so the empty text is checked as strictly as the
        // message.
        if (hinge.position == -1)
            EXPECT_EQ(said, "\"" + std::string(kSceneName) + "\": L0_Hinge1Pos \"" + hinge.text +
                                "\" is outside -16 to 16 cell widths; -1 is taken\n");
        else
            EXPECT_EQ(said, "");
    }

    // A delay outside 0 to 10 s takes the default; 0 and 10 stay.
    for (const auto& [text, delay] : {std::pair<const char*, float>{"-1", 0.1f}, {"0", 0.0f}, {"1e60", 0.1f},
                                      {"3e38", 0.1f}, {"nan", 0.1f}, {"10", 10.0f}, {"10.5", 0.1f}}) {
        // "3e38" still fits a float and "1e60" does not, yet both end at the default. "nan"
        // compares false with everything, so a test of the form "below 0 or above 10" would let it
        // through; this case guards against that. "10.5" is replaced by 0.1, not pulled back to
        // 10.
        const auto scene = LoadScene(SceneText({Var("HintDelay", text)}));
        EXPECT_FLOAT_EQ(RotateLevelReader(*scene, kSceneName).ReadHintDelay(), delay) << text;
    }
}
