// The pair matching's level file and rules without the screen: the stages and tiles read from a
// scene file's board, the pair search, and the angle of a tile's symbol.
#include "framework/scene/SceneResources.h"

#include "framework/scene/Scene.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Brio::TwoMatchingMinigame;

namespace {

using Element = TwoMatchingMinigame::sMatchElement;

// Two of the ids differ only in letter case, and each has a picture of its own.
const char* const kImages = R"(<Image id="SYM_A" path="img/a.png"/>
<Image id="SYM_B" path="img/b.png"/>
<Image id="Sym_a" path="img/a2.png"/>)";

class TwoMatchingLevels : public testing::Test {
protected:
    // Wraps the given elements in a scene, serves it from memory and reads its stages. A load
    // failure is recorded with the scene's message, and the reading still goes on.
    std::vector<TwoMatchingMinigame::sMatchLevel> Read(const std::string& root)
    {
        resources.files.Add("levels/set.xml", "<scene><root>" + root + "</root></scene>");
        const auto scene = Brio::Scene::Create();
        EXPECT_TRUE(scene->LoadFile("levels/set.xml")) << scene->GetLoadMessage();
        return TwoMatchingMinigame::ReadLevels(*scene);
    }

    BrioTest::SceneResources resources{kImages, {{"img/a.png", {40, 40}}, {"img/b.png", {40, 40}}, {"img/a2.png", {40, 40}}}};
};

TEST_F(TwoMatchingLevels, EachBoardChildIsAStageAndEachImageInItATile)
{
    // The tiles stand at 10, -20 and 50, 0 within a stage at 100, 300, which should give 110, 280
    // for the first and an x of 150 for the second. The clip and the plain image between them must
    // be passed over, the empty stage S2 kept, and the images of 'Other' ignored.
    const auto levels = Read(R"(
      <clip name="Board">
        <clip name="S1" transx="100" transy="300">
          <ImageEx name="T1" Path="SYM_A" transx="10" transy="-20" scalex="-1.5" scaley="1.5" rotate="30"/>
          <clip name="NotATile"/>
          <Image name="Plain" Path="SYM_B"/>
          <ImageEx name="T2" Path="SYM_B" transx="50"/>
        </clip>
        <clip name="S2"/>
      </clip>
      <clip name="Other"><ImageEx name="T" Path="SYM_A"/></clip>)");
    ASSERT_EQ(levels.size(), 2u);
    ASSERT_EQ(levels[0].elements.size(), 2u) << "only the images of the extended kind are tiles";
    EXPECT_TRUE(levels[1].elements.empty());
    const Element& first = levels[0].elements[0];
    EXPECT_FLOAT_EQ(first.x, 110.0f);
    EXPECT_FLOAT_EQ(first.y, 280.0f);
    EXPECT_FLOAT_EQ(first.scale, -1.5f) << "mirrored";
    EXPECT_NEAR(first.rotation, 30.0f * 3.14159265f / 180.0f, 1e-4f) << "radians, as the scene keeps it";
    EXPECT_EQ(first.imageName, "SYM_A");
    EXPECT_EQ(first.kind, 0);
    EXPECT_EQ(levels[0].elements[1].imageName, "SYM_B");
    EXPECT_FLOAT_EQ(levels[0].elements[1].x, 150.0f);
}

TEST_F(TwoMatchingLevels, AFileWithoutABoardHasNoStages)
{
    // The name has to match in full: 'Boards' is not taken for the board.
    EXPECT_TRUE(Read("<clip name=\"Boards\"><clip name=\"S\"/></clip>").empty());
}

TEST(TwoMatchingRules, ThePairFoundIsTheLowestOfEqualKindAndExactName)
{
    const auto tile = [](const char* name, int kind = 0) {
        Element e;
        e.imageName = name;
        e.kind = kind;
        return e;
    };
    // In the third row the tiles 1, 2 and 3 are all alike, and the pair is 1 and 2: the lowest
    // first tile is chosen, then the lowest partner for it.
    const struct {
        const char* label;
        std::vector<Element> elements;
        bool found;
        int first;
        int second;
    } cases[] = {
        {"one pair", {tile("A"), tile("B"), tile("A")}, true, 0, 2},
        {"lowest i first", {tile("B"), tile("A"), tile("B"), tile("A")}, true, 0, 2},
        {"lowest j for that i", {tile("C"), tile("A"), tile("A"), tile("A")}, true, 1, 2},
        {"letter case differs", {tile("SYM_A"), tile("Sym_a"), tile("B")}, false, -1, -1},
        {"kind differs", {tile("A", 0), tile("A", 1)}, false, -1, -1},
        {"no tiles", {}, false, -1, -1},
        {"one tile", {tile("A")}, false, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both start at -1, the value the rows without a pair expect to find afterwards.
        int first = -1;
        int second = -1;
        EXPECT_EQ(TwoMatchingMinigame::FindPairIn(c.elements, first, second), c.found);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST(TwoMatchingRules, TheSymbolTurnsByTheStoredAngleAndShrinksBeyondTwentyDegrees)
{
    constexpr float kRadian = 3.14159265f / 180.0f;
    // Angles above 180 are shown as negative turns: 348 becomes 348 - 360 = -12 and 300 becomes
    // -60, while 180 itself stays. The size of the shown turn decides on the shrinking, so 348
    // keeps its full size, and 20 exactly is still within the limit.
    const struct {
        float storedDegrees;
        float shownDegrees;
        bool scaledDown;
    } cases[] = {
        {0.0f, 0.0f, false},   {20.0f, 20.0f, false},   {30.0f, 30.0f, true},
        {348.0f, -12.0f, false}, {300.0f, -60.0f, true}, {180.0f, 180.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedDegrees);
        // The function takes radians and gives degrees, so the tolerance covers the rounding of
        // the conversion there and back.
        EXPECT_NEAR(TwoMatchingMinigame::ImageDegrees(c.storedDegrees * kRadian), c.shownDegrees, 1e-3f);
        EXPECT_EQ(TwoMatchingMinigame::ImageScaledDown(c.storedDegrees * kRadian), c.scaledDown);
    }
    // An angle that is not a number is shown as no turn at all, instead of being passed on to the
    // drawing.
    EXPECT_EQ(TwoMatchingMinigame::ImageDegrees(std::nanf("")), 0.0f);
}

} // namespace
