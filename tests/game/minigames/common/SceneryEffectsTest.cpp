// The bat and the fish of the scenery on a game screen of the core tests' world, with the
// framework's generator seeded: the bat's routes, its replacement and its refusals; the fish's
// jumps chosen by the minigames' generator, their flight, landing and hiding, and the delay
// until the next one.
#include "game/core/CoreTestSupport.h"

#include "framework/core/Random.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Transform.h"
#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/common/SceneryEffects.h"
#include "support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace BrioTest;

namespace {

// Launches the scenery's bat and fish on a test screen and checks where their clips stand, which
// sounds were logged and what delay comes back. A launch puts commands into the screen's command
// manager, and the flight advances only when a test updates that manager, so time passes in the
// steps a test chooses. Two generators are at work: the tests seed SRand for the bat's route and
// the fish's delay, and set the minigames' generator to choose the jump.
constexpr float kStep = 1.0f / 60.0f;

// Jump 1 carries the left flag and lands at -120; jump 2 leaves the flag out and lands at +80, so
// a missing flag means right. The fish waits off the screen at (-100, -100) with its picture
// hidden, and the time of 6 is the middle of the delays expected below.
const char* const kFishScene = R"(<scene>
 <variables>
  <var name="FishJumpCount" value="2"/>
  <struct name="FishJumpPos_1" x="300" y="500"/>
  <var name="FishJumpLeft_1" value="true"/>
  <var name="FishJumpDist_1" value="120"/>
  <struct name="FishJumpPos_2" x="700" y="520"/>
  <var name="FishJumpDist_2" value="80"/>
  <var name="FishJumpNextTime" value="6"/>
 </variables>
 <root>
  <clip name="Fish" transx="-100" transy="-100">
   <clip name="imClip"><clip name="im" visible="false"/></clip>
   <clip name="jumpOut"/>
   <clip name="jumpIn"/>
  </clip>
 </root>
</scene>
)";

class SceneryTest : public CoreTest {
protected:
    SceneryTest()
    {
        system->mSound = std::make_shared<LoadingSound>();
        system->mResourceManager = resources;
        EXPECT_TRUE(resources->ParseResourcesData("scenery.xml", R"(<ResourceManifest><Resources id="Scenery">
<Sound id="SND_COMMON_NETOPEREK" path="sounds/bat"/>
<Sound id="SND_COMMON_FISH_JUMP" path="sounds/jump"/>
<Sound id="SND_COMMON_FISH_JUMP_BACK" path="sounds/back"/>
</Resources></ResourceManifest>)")) << resources->GetErrorText();
        EXPECT_TRUE(resources->LoadResources("Scenery")) << resources->GetErrorText();
        tree = Brio::Clip::Create("FlyingBat");
        Brio::SeedMinigameRand(Brio::kMinigameRandSeed);
    }
    // A test's source may hold references to its locals, so it must not outlive the test.
    ~SceneryTest() override { Brio::SetMinigameRandSource(nullptr); }

    // The screen's commands for that long, a frame at a time.
    void Run(float seconds)
    {
        // Rounded, not cut off: 0.05 s is 3 frames and 1.6 s is 96, but the float quotient can
        // fall just under the whole number, and cutting it off would lose a frame.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kStep)); ++i)
            screen.GetCommandManager().Update(kStep);
    }
    // Counts from the last time app.log was cleared, so a loop that expects one play per round has
    // to clear the log first.
    int Plays(const char* soundId) const
    {
        return static_cast<int>(
            EntriesOf(app.log, "app.PlaySample " + std::to_string(resources->GetSoundId(soundId))).size());
    }
    Brio::ClipPtr Bat() const { return tree->FindChild(Brio::kBatTreeName); }
    Brio::ClipPtr FishClip(const std::string& path) const { return fishScene->GetClip(path); }
    void ShowFish(const std::string& text = kFishScene)
    {
        fishScene = SceneFromText(folder, "Fish.xml", text);
        screen.ShowScene(fishScene);
    }

    std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    TestScreen screen;
    Brio::ClipPtr tree;
    // The bat is shown at scale 2, so half its shown size is 64 by 32. That is how far outside the
    // 1024 x 768 screen its flights start and end: x = -64, then x = 1088 or y = -32.
    SizedImage bat{64, 32};
    boost::shared_ptr<Brio::Scene> fishScene;
};

TEST_F(SceneryTest, TheBatFliesFromTheLeftEdgeAcrossOrUpAndIsGoneAtTheEnd)
{
    constexpr float kWidth = 1024.0f;
    constexpr float kHeight = 768.0f;
    bool across = false;
    bool upwards = false;
    // The route is drawn at random, so many seeds are tried and the two flags must both be set by
    // the end.
    for (unsigned int seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        Brio::SRand(seed);
        app.log.clear();
        float seconds = -1.0f;
        ASSERT_TRUE(Brio::LaunchBatFlight(screen, "SND_COMMON_NETOPEREK", tree, &seconds, &bat));
        const Brio::ClipPtr flying = Bat();
        ASSERT_TRUE(flying);
        EXPECT_EQ(Plays("SND_COMMON_NETOPEREK"), 1);
        const boost::shared_ptr<Brio::TTransform> transform = flying->GetTransformPtr();
        EXPECT_EQ(transform->GetScale().x, 2.0f);
        EXPECT_EQ(transform->GetScale().y, 2.0f);
        const Brio::BrioVector2 start = flying->GetPosition();
        EXPECT_EQ(start.x, -64.0f);
        EXPECT_GE(start.y, 0.0f);
        EXPECT_LE(start.y, kHeight * 2.0f / 3.0f);

        // Just before the end of its flight; a frame later it is gone.
        screen.GetCommandManager().Update(seconds - 0.001f);
        ASSERT_EQ(Bat(), flying);
        const Brio::BrioVector2 end = flying->GetPosition();
        // The speed is 1000 pixels a second: a level flight from x = -64 to 1088 is 1152 pixels
        // and takes 1.152 s. Stopping 0.001 s early leaves the bat about a pixel short, which the
        // tolerances here and below allow for.
        EXPECT_NEAR((end - start).Length() / 1000.0f, seconds, 0.002f);
        // The end point tells the route. An upward flight ends at x = 1025 at most, far from 1088,
        // so the two can't be confused.
        if (std::fabs(end.x - (kWidth + 64.0f)) < 1.5f) {
            across = true;
            EXPECT_GE(end.y, -1.0f);
            EXPECT_LE(end.y, kHeight * 2.0f / 3.0f + 1.0f);
        } else {
            upwards = true;
            EXPECT_NEAR(end.y, -32.0f, 1.5f);
            EXPECT_GE(end.x, kWidth / 3.0f - 1.0f);
            EXPECT_LE(end.x, kWidth + 1.0f);
        }
        screen.GetCommandManager().Update(kStep);
        EXPECT_FALSE(Bat());
    }
    EXPECT_TRUE(across);
    EXPECT_TRUE(upwards);
}

TEST_F(SceneryTest, ASecondBatReplacesTheOneStillFlying)
{
    Brio::SRand(7);
    float first = 0.0f;
    float second = 0.0f;
    ASSERT_TRUE(Brio::LaunchBatFlight(screen, "SND_COMMON_NETOPEREK", tree, &first, &bat));
    const Brio::ClipPtr firstBat = Bat();
    // Launched until the second flight outlasts the first.
    Brio::ClipPtr secondBat;
    // No frame runs between launches, so all these flights start at the same moment and their
    // lengths can be compared directly. With second at 0 the body runs at least once.
    for (int i = 0; i < 20 && second <= first; ++i) {
        ASSERT_TRUE(Brio::LaunchBatFlight(screen, "SND_COMMON_NETOPEREK", tree, &second, &bat));
        secondBat = Bat();
    }
    ASSERT_GT(second, first);
    EXPECT_EQ(tree->GetChildCount(), 1);
    EXPECT_NE(secondBat, firstBat);
    // The first flight ends; the second bat flies on.
    Run(first + 0.05f);
    // Both bats go by the same name in the tree, so a first flight that removed its bat by name
    // when it ended would take the second one away.
    EXPECT_EQ(Bat(), secondBat);
    // With the time already run this comes to second + 0.05 s, just past the end of the second
    // flight.
    Run(second - first);
    EXPECT_FALSE(Bat());
}

TEST_F(SceneryTest, NoBatFliesWithoutATreeOrAnImage)
{
    // A value no flight could last: finding it unchanged shows that a refused launch leaves the
    // caller's variable alone.
    float seconds = -1.0f;
    EXPECT_FALSE(Brio::LaunchBatFlight(screen, "SND_COMMON_NETOPEREK", Brio::ClipPtr(), &seconds, &bat));
    EXPECT_FALSE(Brio::LaunchBatFlight(screen, "SND_COMMON_NETOPEREK", tree, &seconds, nullptr));
    EXPECT_EQ(seconds, -1.0f);
    EXPECT_EQ(tree->GetChildCount(), 0);
    EXPECT_EQ(Plays("SND_COMMON_NETOPEREK"), 0);
    EXPECT_TRUE(screen.GetCommandManager().GetCommands().empty());
}

TEST_F(SceneryTest, AFishJumpsOverItsDistanceToTheSideItsSceneSays)
{
    ShowFish();
    // With two jumps in the scene, draws of 0, 1 and 5 choose jumps 1, 2 and 2, as draw % 2 + 1
    // does. The landing is relative to the fish's clip, negative to the left.
    const struct {
        int draw;  // the minigames' generator's draw
        Brio::BrioVector2 at;
        float landing;
    } jumps[] = {{0, {300.0f, 500.0f}, -120.0f}, {1, {700.0f, 520.0f}, 80.0f}, {5, {700.0f, 520.0f}, 80.0f}};
    for (const auto& jump : jumps) {
        SCOPED_TRACE(jump.draw);
        app.log.clear();
        Brio::SetMinigameRandSource([&jump] { return jump.draw; });
        Brio::PlayFishJump(screen);
        // Checked before any frame has run: the call itself puts the clips in place, shows the
        // picture and plays the first sound.
        EXPECT_EQ(FishClip("_root.Fish")->GetPosition(), jump.at);
        EXPECT_EQ(FishClip("_root.Fish.jumpOut")->GetPosition(), Brio::BrioVector2(0.0f, 0.0f));
        EXPECT_EQ(FishClip("_root.Fish.jumpIn")->GetPosition(), Brio::BrioVector2(jump.landing, 0.0f));
        // Every jump starts at the splash, upright, whatever the one before left.
        const Brio::ClipPtr picture = FishClip("_root.Fish.imClip");
        EXPECT_EQ(picture->GetPosition(), Brio::BrioVector2(0.0f, 0.0f));
        EXPECT_EQ(picture->GetTransformPtr()->GetRotation(), 0.0f);
        EXPECT_TRUE(FishClip("_root.Fish.imClip.im")->IsVisible());
        EXPECT_EQ(Plays("SND_COMMON_FISH_JUMP"), 1);
        EXPECT_EQ(Plays("SND_COMMON_FISH_JUMP_BACK"), 0);

        // The arc of radius 0.6 x distance at 150 a second: the picture lands on the far splash,
        // turned a quarter, hidden; then the fish leaves the screen.
        const float radius = 0.6f * std::fabs(jump.landing);
        // The distance is a chord of the arc, so half the angle is asin(distance / (2 x radius)).
        // For 120 the radius is 72, the half angle asin(0.833) = 0.985, the arc 141.9 long and the
        // flight 0.95 s; for 80 it is 0.63 s.
        const float flight = 2.0f * std::asin(std::fabs(jump.landing) / (2.0f * radius)) * radius / 150.0f;
        Run(flight + 0.05f);
        EXPECT_NEAR(picture->GetPosition().x, jump.landing, 0.5f);
        EXPECT_NEAR(picture->GetPosition().y, 0.0f, 0.5f);
        // Accepts 90 and 270 degrees alike, since the turn depends on the side the fish jumps to.
        EXPECT_NEAR(std::fabs(picture->GetTransformPtr()->GetRotationDegrees() - 180.0f), 90.0f, 1.0f);
        EXPECT_FALSE(FishClip("_root.Fish.imClip.im")->IsVisible());
        EXPECT_EQ(Plays("SND_COMMON_FISH_JUMP_BACK"), 1);
        // Landing hides only the picture; the fish's clip, which holds the splashes, keeps its
        // place for a while and is moved away within the next 1.6 s.
        EXPECT_EQ(FishClip("_root.Fish")->GetPosition(), jump.at);
        Run(1.6f);
        EXPECT_EQ(FishClip("_root.Fish")->GetPosition(), Brio::BrioVector2(-100.0f, -100.0f));
    }
}

TEST_F(SceneryTest, TheNextJumpComesThreeSecondsEarlierToThreeLaterThanTheScenesTime)
{
    ShowFish();
    // Both start outside the expected range on the far side, so the first delay replaces them.
    float earliest = 10.0f;
    float latest = 0.0f;
    for (unsigned int seed = 1; seed <= 200; ++seed) {
        Brio::SRand(seed);
        const float next = Brio::PlayFishJump(screen);
        EXPECT_GE(next, 3.0f);
        EXPECT_LT(next, 9.0f);
        earliest = std::min(earliest, next);
        latest = std::max(latest, next);
    }
    EXPECT_LT(earliest, 3.5f);
    EXPECT_GT(latest, 8.5f);
}

// Any time the scene gives is taken, a short one too (the callers wait a while on a delay of 0 or
// less); a text that is no number takes the default.
TEST_F(SceneryTest, TheNextJumpFollowsAnyTimeTheSceneGives)
{
    // The low end is the scene's time less 3: 90 gives 87 and -10 gives -13, with no clamping at
    // 0. For "nan" the default of 6 gives 3.
    const struct {
        const char* value;
        float low;  // the delay lies in [low, low + 6)
    } cases[] = {{"1", -2.0f}, {"0", -3.0f}, {"-10", -13.0f}, {"2.5", -0.5f}, {"90", 87.0f}, {"nan", 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string text = kFishScene;
        const std::string from = R"(name="FishJumpNextTime" value="6")";
        // The searched text must match kFishScene exactly: if it isn't found, replace gets npos
        // and throws.
        text.replace(text.find(from), from.size(), std::string(R"(name="FishJumpNextTime" value=")") + c.value + "\"");
        ShowFish(text);
        for (unsigned int seed = 1; seed <= 20; ++seed) {
            Brio::SRand(seed);
            const float next = Brio::PlayFishJump(screen);
            EXPECT_GE(next, c.low);
            EXPECT_LT(next, c.low + 6.0f);
        }
    }
}

TEST_F(SceneryTest, ASceneWithoutJumpsWaitsTenSecondsAndAnimatesNothing)
{
    ShowFish(R"(<scene><root><clip name="Fish" transx="-100" transy="-100">
<clip name="imClip"><clip name="im" visible="false"/></clip></clip></root></scene>)");
    // Compared exactly, because this wait is fixed and has no random part.
    EXPECT_EQ(Brio::PlayFishJump(screen), 10.0f);
    EXPECT_TRUE(screen.GetCommandManager().GetCommands().empty());
    EXPECT_EQ(FishClip("_root.Fish")->GetPosition(), Brio::BrioVector2(-100.0f, -100.0f));
    EXPECT_FALSE(FishClip("_root.Fish.imClip.im")->IsVisible());
    EXPECT_EQ(Plays("SND_COMMON_FISH_JUMP"), 0);

    // Without a scene at all.
    TestScreen bare;
    EXPECT_EQ(Brio::PlayFishJump(bare), 10.0f);
}

TEST_F(SceneryTest, AJumpOverNoDistanceOnlySplashes)
{
    ShowFish(R"(<scene><variables><var name="FishJumpCount" value="1"/></variables>
<root><clip name="Fish"><clip name="imClip"><clip name="im" visible="false"/></clip>
<clip name="jumpOut"/><clip name="jumpIn"/></clip></root></scene>)");
    const float next = Brio::PlayFishJump(screen);
    EXPECT_GE(next, 3.0f);
    EXPECT_LT(next, 9.0f);
    // The scene gives jump 1 no position, distance or next time: the place falls back to (100,
    // 100), and the delay is again drawn around 6.
    EXPECT_EQ(FishClip("_root.Fish")->GetPosition(), Brio::BrioVector2(100.0f, 100.0f));
    EXPECT_EQ(Plays("SND_COMMON_FISH_JUMP"), 1);
    Run(0.05f);
    const Brio::BrioVector2 picture = FishClip("_root.Fish.imClip")->GetPosition();
    // An arc over no distance would have radius 0 and divide 0 by 0. A NaN position would fail
    // this comparison, so it also shows that no such value reached the picture.
    EXPECT_EQ(picture, Brio::BrioVector2(0.0f, 0.0f));
    EXPECT_FALSE(FishClip("_root.Fish.imClip.im")->IsVisible());
    EXPECT_EQ(Plays("SND_COMMON_FISH_JUMP_BACK"), 1);
    Run(1.6f);
    // This scene's fish had no position of its own, so (-100, -100) is a fixed resting place and
    // not one remembered from before the jump.
    EXPECT_EQ(FishClip("_root.Fish")->GetPosition(), Brio::BrioVector2(-100.0f, -100.0f));
}

} // namespace
