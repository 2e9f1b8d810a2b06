// The sounds a screen starts: looped ones are kept until stopped, faded or released.
#include "CoreTestSupport.h"

#include "framework/resources/ResourceManager.h"
#include "framework/widgets/WidgetManager.h"

using namespace BrioTest;

namespace {

// These tests check which sounds a screen keeps after starting them and how it lets them go. Each
// sound that starts is added to app.played in order, and the looped ones also enter the screen's
// own list. They leave that list through a stop time, a stop by name, a stop of all, or the end of
// the screen, and the played entry then shows a fade rate or a release. The fixture installs a
// sound system and a resource manager before any screen exists, since sounds are also played by
// name.
class SoundsTest : public CoreTest {
protected:
    SoundsTest()
    {
        system->mSound = std::make_shared<NamedSounds>();
        system->mResourceManager = std::make_shared<Brio::ResourceManager>();
    }

    // Ids are looked up when needed, so the tests do not depend on the numbers given to the names.
    int IdOf(const std::string& name) { return system->mResourceManager->GetSoundId(name); }
};

} // namespace

TEST_F(SoundsTest, LoopedSoundsAreKeptUntilTheirStopTime)
{
    TestScreen screen;
    EXPECT_TRUE(screen.PlaySound(1, 0, 1.0, false, 3.0f, false));
    EXPECT_TRUE(screen.GetSounds().empty()) << "a sound played once is not kept";
    // A stop time of -1 means none. The last argument decides how a sound ends at its stop time:
    // true fades it, false releases it.
    EXPECT_TRUE(screen.PlaySound(2, 0, 1.0, true, -1.0f, false));
    EXPECT_TRUE(screen.PlaySound(3, 0, 1.0, true, 3.0f, true));
    EXPECT_TRUE(screen.PlaySound(4, 0, 1.0, true, 3.0f, false));
    app.silentSounds = {5};
    EXPECT_FALSE(screen.PlaySound(5, 0, 1.0, true, 3.0f, false));
    ASSERT_EQ(screen.GetSounds().size(), 3u);
    // Sounds 1 to 4 were started, so sound n is at index n - 1; the silent fifth left no entry.
    ASSERT_EQ(app.played.size(), 4u);

    screen.UpdateTime(2.9f);
    EXPECT_EQ(screen.GetSounds().size(), 3u);
    // 2.9 + 0.2 = 3.1 passes the stop time of 3 seconds for sounds 3 and 4.
    screen.UpdateTime(0.2f);
    ASSERT_EQ(screen.GetSounds().size(), 1u);
    EXPECT_EQ(screen.GetSounds()[0].soundId, 2);
    EXPECT_FLOAT_EQ(app.played[2]->fadeRate, 0.01f) << "faded out";
    EXPECT_FALSE(app.played[2]->released);
    EXPECT_TRUE(app.played[3]->released) << "released at once";
    screen.UpdateTime(100.0f);
    EXPECT_FALSE(app.played[1]->released) << "no stop time: it plays until stopped";
}

TEST_F(SoundsTest, SoundsByResourceIdAndStoppingThem)
{
    TestScreen screen;
    EXPECT_FALSE(screen.PlaySoundNamed("", 0, 1.0, true, -1.0f, false));
    const int rain = IdOf("SND_RAIN");
    ASSERT_GE(rain, 0);
    EXPECT_TRUE(screen.PlaySoundNamed("SND_RAIN", 0, 1.0, true, -1.0f, false));
    EXPECT_TRUE(screen.PlaySoundNamed("SND_WIND", 0, 1.0, true, -1.0f, false));
    EXPECT_TRUE(screen.PlaySoundNamed("SND_RAIN", 0, 1.0, true, -1.0f, false));

    // One call stops both rain sounds, played first and third, and leaves the wind; false releases
    // them at once.
    screen.StopSoundsNamed("SND_RAIN", false);
    ASSERT_EQ(screen.GetSounds().size(), 1u);
    EXPECT_EQ(screen.GetSounds()[0].soundId, IdOf("SND_WIND"));
    EXPECT_TRUE(app.played[0]->released);
    EXPECT_TRUE(app.played[2]->released);

    screen.PlaySoundNamedLater(1.0f, "SND_RAIN", 0, 1.0, true, -1.0f, false);
    screen.UpdateTime(0.5f);
    EXPECT_EQ(app.played.size(), 3u);
    screen.UpdateTime(0.6f);
    EXPECT_EQ(app.played.size(), 4u);
    // The wind and the delayed rain, which started after 0.5 + 0.6 = 1.1 seconds.
    EXPECT_EQ(screen.GetSounds().size(), 2u);

    screen.StopAllSounds(true);
    EXPECT_TRUE(screen.GetSounds().empty());
    EXPECT_FLOAT_EQ(app.played[1]->fadeRate, 0.01f);
    EXPECT_FLOAT_EQ(app.played[3]->fadeRate, 0.01f);
}

TEST_F(SoundsTest, AScreenLeavingTheManagerFadesItsSoundsAndADyingOneReleasesThem)
{
    // Held by pointer so that the screen can be destroyed in the middle of the test, while
    // app.played is still there to check.
    auto screen = std::make_unique<TestScreen>();
    Brio::WidgetManager manager(nullptr);
    manager.AddWidget(screen.get());
    screen->PlaySound(1, 0, 1.0, true, -1.0f, false);
    manager.RemoveWidget(screen.get());
    EXPECT_FLOAT_EQ(app.played[0]->fadeRate, 0.01f);
    EXPECT_FALSE(app.played[0]->released);

    // This sound starts after the screen left the manager, so only the destructor is left to end
    // it.
    screen->PlaySound(2, 0, 1.0, true, -1.0f, false);
    screen.reset();
    EXPECT_TRUE(app.played[1]->released);
}

TEST_F(SoundsTest, ALoopedSoundStoppedBeforeItsStopTimeLeavesNoCommandWaiting)
{
    // A location starts its looped sound again at every entry of a hall and stops it on leaving:
    // the stop commands of the sounds already stopped must not pile up for hours.
    TestScreen screen;
    // Counts are compared with this start value, so commands that a new screen may already hold do
    // not matter.
    const std::size_t before = screen.GetPendingCommands().size();
    for (int entry = 0; entry < 3; ++entry) {
        EXPECT_TRUE(screen.PlaySoundNamed("SND_FIRE", 0, 1.0, true, 9999.0f, false));
        // Exactly one stop command waits on each pass; a leftover from the pass before would make
        // it two.
        EXPECT_EQ(screen.GetPendingCommands().size(), before + 1);
        screen.UpdateTime(1.0f);
        screen.StopSoundsNamed("SND_FIRE", true);
        // Checked before the next update: stopping the sound removes its command itself.
        EXPECT_EQ(screen.GetPendingCommands().size(), before);
        screen.UpdateTime(0.1f);
    }

    // Released ones too; one that reaches its stop time still stops.
    EXPECT_TRUE(screen.PlaySound(1, 0, 1.0, true, 9999.0f, false));
    screen.ReleaseAllSounds();
    EXPECT_EQ(screen.GetPendingCommands().size(), before);
    EXPECT_TRUE(screen.PlaySound(2, 0, 1.0, true, 2.0f, false));
    // 2.1 seconds is past the stop time of 2, so clearing out commands early has not broken the
    // ordinary stop.
    screen.UpdateTime(2.1f);
    EXPECT_TRUE(screen.GetSounds().empty());
    EXPECT_TRUE(app.played.back()->released);
    screen.UpdateTime(0.1f);
    EXPECT_EQ(screen.GetPendingCommands().size(), before);
}
