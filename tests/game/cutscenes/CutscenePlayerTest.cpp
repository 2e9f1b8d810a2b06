// The cutscene player on a fixed step: frame timelines, click skips, fades, moves, zooms and
// rotations, the ends, the view and the drawing of its frames.
#include "CutsceneTestSupport.h"

#include "framework/app/BrioAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceGroup.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Transform.h"
#include "game/core/ProfileOperations.h"

#include <cmath>

namespace BrioTest {
namespace {

using Brio::Cutscene;

// Each test builds a cutscene from script text, starts it with Begin and moves it on with Step or
// Run. A step is a quarter of a second, which a float holds exactly, so clock values can be
// compared with EXPECT_EQ. The results are read from the cutscene itself or from the log that the
// application, the HUD and the continuation share.
class CutscenePlayerTest : public CutsceneTest {
protected:
    // The clock starts at 0, follows the updates while the cutscene is not paused, and is set
    // forward by a skip.
    float Clock(const Cutscene& cutscene) const { return cutscene.GetTimer(Cutscene::kClockTimer); }

    // The transform of element i of frame 0.
    static const Brio::TTransform& TransformOf(const Cutscene& cutscene, std::size_t element)
    {
        // The transform is changed in place, so a test can take this reference once and read it
        // again after each Run. The calls to at() throw for a bad index.
        return *cutscene.GetFrames().at(0).mElements.at(element)->mTransform;
    }

    // The application's log entries of the end: the continuation and the removal.
    GameLog Ends() const
    {
        GameLog ends;
        // Calling rfind with position 0 tests for a prefix, so the removal is found whatever
        // screen it names. The entries keep their order, which lets a test check that the
        // continuation comes before the removal.
        for (const std::string& entry : app.log) {
            if (entry == "onEnd" || entry.rfind("app.RemoveScreenDeferred", 0) == 0)
                ends.push_back(entry);
        }
        return ends;
    }

    void LogEnd(Cutscene& cutscene)
    {
        // Setting a continuation can change the end itself: without fade-out it takes the place of
        // the screen's removal. Tests that check the plain end therefore leave this call out.
        cutscene.SetOnEnd([this] { app.log.push_back("onEnd"); });
    }
};

TEST_F(CutscenePlayerTest, FramesOfTwoThreeAndFourSecondsEndNineSecondsAfterTheStart)
{
    Cutscene& cutscene = MakeCutscene("<frame time='2'/><frame time='3'/><frame time='4'/>");
    LogEnd(cutscene);
    EXPECT_FALSE(cutscene.IsRunning()) << "nothing before Setup";
    Begin(cutscene);
    ASSERT_TRUE(cutscene.IsRunning());
    EXPECT_EQ(cutscene.GetCurrentFrame(), 0);
    EXPECT_EQ(Clock(cutscene), 0.0f);

    // The frame shown at each step's clock.
    std::vector<std::pair<float, int>> shown;
    // This takes 36 steps. Both values are stored after the step, so each pair shows the frame
    // that the update left at that clock.
    while (Clock(cutscene) < 9.0f) {
        Step(cutscene);
        shown.emplace_back(Clock(cutscene), cutscene.GetCurrentFrame());
    }
    for (const auto& [t, frame] : shown) {
        SCOPED_TRACE(t);
        // A switch time belongs to the new frame: at exactly 2 s frame 1 is shown, and at exactly
        // 5 s frame 2.
        EXPECT_EQ(frame, t < 2.0f ? 0 : t < 5.0f ? 1 : 2);
    }
    EXPECT_EQ(shown.back().first, 9.0f);
    EXPECT_FALSE(cutscene.IsRunning()) << "finished at 9 s";
    EXPECT_EQ(cutscene.GetCurrentFrame(), 2) << "the last frame stays";
    EXPECT_TRUE(Ends().empty()) << "with fade-out on end the end waits for the next update";
    Step(cutscene);
    EXPECT_EQ(Ends(), (GameLog{"onEnd", "app.RemoveScreenDeferred GamesBase"}));
    // Eight more updates after the end must add no second continuation or removal.
    Run(cutscene, 2.0f);
    EXPECT_EQ(Ends().size(), 2u) << "once";
}

TEST_F(CutscenePlayerTest, AFrameWithoutTimeIsStartedAndGivesWayOnTheNextUpdate)
{
    // The frames start at 0, 1, 1.25, 1.5 and 2.5 s. A frame with time 0 still takes one update,
    // because at most one of these switches happens in a step.
    Cutscene& cutscene = MakeCutscene("<frame time='1'/>"
                                      "<frame time='0'><sound id='SND_CHIME'/><image Path='IMAGE_A'/></frame>"
                                      "<frame time='0'><sound id='SND_CHIME'/></frame>"
                                      "<frame time='1'/>"
                                      "<frame time='0'><sound id='SND_CHIME'/></frame>");
    LogEnd(cutscene);
    Begin(cutscene);
    Run(cutscene, 1.0f);
    ASSERT_EQ(cutscene.GetCurrentFrame(), 1);
    EXPECT_EQ(ImageAlpha(cutscene, 1), 1.0f) << "its image shows";
    // The frame has become current in the update that ended the first one, but its own sound has
    // not been reached yet.
    EXPECT_TRUE(Entries("app.PlaySample").empty());

    // Each frame's sound plays in the update that switches to the next frame.
    Step(cutscene);
    EXPECT_EQ(cutscene.GetCurrentFrame(), 2);
    EXPECT_EQ(Entries("app.PlaySample").size(), 1u);
    Step(cutscene);
    EXPECT_EQ(cutscene.GetCurrentFrame(), 3);
    EXPECT_EQ(Entries("app.PlaySample").size(), 2u);
    // Frame 3 started at 1.5 s, so its full second ends at 2.5 s; the updates spent on the frames
    // without time are not taken from it.
    Run(cutscene, 1.0f);
    EXPECT_EQ(cutscene.GetCurrentFrame(), 4);
    EXPECT_TRUE(cutscene.IsRunning());
    // The last frame has no successor, so this update plays its sound and stops the cutscene
    // without changing the frame number.
    Step(cutscene);
    EXPECT_FALSE(cutscene.IsRunning());
    EXPECT_EQ(cutscene.GetCurrentFrame(), 4) << "the last frame stays";
    EXPECT_EQ(Entries("app.PlaySample").size(), 3u) << "the last frame's sound too";
    Step(cutscene);
    EXPECT_EQ(Ends(), (GameLog{"onEnd", "app.RemoveScreenDeferred GamesBase"}));
}

TEST_F(CutscenePlayerTest, AClickInsideASkipRangeJumpsToItsEndThroughEveryFrameSwitch)
{
    // Switches at 3, 6, 9 and 12 s; the frame from 9 s fades its image in over one second.
    Cutscene& cutscene = MakeCutscene("<frame time='3'/><frame time='3'/><frame time='3'/>"
                                      "<frame time='3'><image Path='IMAGE_A' fadeInTime='1' time='1' fadeOutTime='1'/>"
                                      "</frame><frame time='3'/>"
                                      "<skipRanges><skipRange begTime='4' endTime='10'/></skipRanges>");
    Begin(cutscene);
    const Brio::ClipPtr hint = cutscene.GetSubGame().scene->GetClip(Cutscene::kClickToContinue);
    ASSERT_TRUE(hint);
    Run(cutscene, 4.0f);
    ASSERT_EQ(Clock(cutscene), 4.0f);
    // Both limits of a range are exclusive. This click falls on the start and the one at 10 s on
    // the end, and neither moves the clock.
    Click(100, 100);
    EXPECT_EQ(Clock(cutscene), 4.0f) << "4 s is not inside (4, 10)";
    EXPECT_EQ(cutscene.GetCurrentFrame(), 1);
    Step(cutscene);
    EXPECT_FALSE(hint->IsVisible()) << "shown by the clock before the step: 4 s";
    // The first of these three steps sees a clock of 4.25 s, which is inside the range, and turns
    // the hint on.
    Run(cutscene, 0.75f);
    ASSERT_EQ(Clock(cutscene), 5.0f);
    EXPECT_TRUE(hint->IsVisible());

    // The jump runs 5 s of cutscene time and does not just set the clock: frame 1 ends at 6 s,
    // frame 2 at 9 s, and frame 3 gets the remaining second. If only the clock moved, the frames
    // would lag behind it.
    Click(100, 100);
    EXPECT_EQ(Clock(cutscene), 10.0f);
    EXPECT_EQ(cutscene.GetCurrentFrame(), 3) << "the switches at 6 and 9 s both ran";
    EXPECT_EQ(ImageAlpha(cutscene, 0), 1.0f) << "the frame from 9 s ran its second";
    Click(100, 100);
    EXPECT_EQ(Clock(cutscene), 10.0f) << "10 s is not inside (4, 10)";

    // Frames and clock stay together: the next switch comes at 12 s.
    Run(cutscene, 1.75f);
    EXPECT_FALSE(hint->IsVisible());
    EXPECT_EQ(cutscene.GetCurrentFrame(), 3);
    // The image fades in from 9 to 10 s, holds until 11 s and fades out until 12 s. At 11.75 s a
    // quarter of the fade is left.
    EXPECT_NEAR(ImageAlpha(cutscene, 0), 0.25f, 1e-5f) << "fading out from 11 s";
    Step(cutscene);
    EXPECT_EQ(Clock(cutscene), 12.0f);
    EXPECT_EQ(cutscene.GetCurrentFrame(), 4);
    Run(cutscene, 3.0f);
    EXPECT_FALSE(cutscene.IsRunning());
}

TEST_F(CutscenePlayerTest, ASkipOverTheLastFrameEndsTheCutscene)
{
    Cutscene& cutscene = MakeCutscene("<frame time='1'/><frame time='1'/>"
                                      "<skipRanges><skipRange begTime='0' endTime='30'/></skipRanges>");
    LogEnd(cutscene);
    Begin(cutscene);
    // The range starts at 0 and excludes its start, so a click before the first step would do
    // nothing.
    Step(cutscene);
    Click(100, 100);
    EXPECT_FALSE(cutscene.IsRunning());
    // The frames are over after 2 s, yet the clock still goes to the end of the range.
    EXPECT_EQ(Clock(cutscene), 30.0f);
    EXPECT_EQ(Ends(), (GameLog{"onEnd", "app.RemoveScreenDeferred GamesBase"}))
        << "the end's command ran in the skipped time";
}

TEST_F(CutscenePlayerTest, TheClockRunsWithTheFramesWithoutAPlayerAndStandsWithThemWhilePaused)
{
    // Started from the command line, a cutscene plays before any player is chosen.
    Brio::SetCurrentPlayerProfile(nullptr);
    Cutscene& cutscene = MakeCutscene("<frame time='2'/><frame time='3'/>"
                                      "<skipRanges><skipRange begTime='1' endTime='4'/></skipRanges>");
    Begin(cutscene);
    const Brio::ClipPtr hint = cutscene.GetSubGame().scene->GetClip(Cutscene::kClickToContinue);
    ASSERT_TRUE(hint);
    Run(cutscene, 1.5f);
    EXPECT_EQ(Clock(cutscene), 1.5f);
    // The hint follows the clock as it was before the step, here 1.5 s, which is inside the range
    // from 1 to 4 s. The step leaves the clock at 1.75 s, the value expected after the pause.
    Step(cutscene);
    EXPECT_TRUE(hint->IsVisible());

    // A quit question pauses the screen: frames and clock stand together.
    cutscene.SetPaused(true);
    Run(cutscene, 1.0f);
    EXPECT_EQ(Clock(cutscene), 1.75f);
    EXPECT_EQ(cutscene.GetCurrentFrame(), 0);
    cutscene.SetPaused(false);

    // The skip passes the switch at 2 s and leaves frame 1 with 2 of its 3 seconds played. One
    // second remains, which is the three steps and the one after them.
    Click(100, 100);
    EXPECT_EQ(Clock(cutscene), 4.0f);
    EXPECT_EQ(cutscene.GetCurrentFrame(), 1);
    Run(cutscene, 0.75f);
    EXPECT_EQ(cutscene.GetCurrentFrame(), 1);
    Step(cutscene);
    EXPECT_FALSE(cutscene.IsRunning()) << "the last frame ended at 5 s";
}

TEST_F(CutscenePlayerTest, ImagesFadeByTheirDelayFadesAndTime)
{
    Cutscene& cutscene = MakeCutscene("<frame time='5'>"
                                      "<image Path='IMAGE_A' delay='1' fadeInTime='0' time='2' fadeOutTime='0'/>"
                                      "<image Path='IMAGE_B'/>"
                                      "<image Path='IMAGE_A' fadeInTime='2'/>"
                                      "</frame>");
    Begin(cutscene);
    struct Sample {
        float t;
        float first, second, third;
    };
    // The samples lie a quarter of a second on either side of the first image's edges at 1 and 3
    // s, so they do not depend on what happens exactly on an edge. The third image has a
    // two-second fade-in, which gives 0.75 / 2 = 0.375 and 1.25 / 2 = 0.625.
    const Sample samples[] = {
        {0.0f, 0.0f, 1.0f, 0.0f}, {0.75f, 0.0f, 1.0f, 0.375f}, {1.25f, 1.0f, 1.0f, 0.625f},
        {2.75f, 1.0f, 1.0f, 0.0f}, {3.25f, 0.0f, 1.0f, 0.0f}, {4.75f, 0.0f, 1.0f, 0.0f},
    };
    for (const Sample& sample : samples) {
        Run(cutscene, sample.t - Clock(cutscene));
        SCOPED_TRACE(sample.t);
        // The wait is a difference of two clocks, so a wrong clock would make every later sample
        // meaningless; the test stops instead.
        ASSERT_EQ(Clock(cutscene), sample.t);
        EXPECT_EQ(ImageAlpha(cutscene, 0), sample.first) << "visible from 1 s to 3 s";
        EXPECT_EQ(ImageAlpha(cutscene, 1), sample.second) << "no times: the whole frame";
        EXPECT_NEAR(ImageAlpha(cutscene, 2), sample.third, 1e-5f) << "in over 2 s, out at once after";
    }
}

TEST_F(CutscenePlayerTest, MovesAccelerateAndSlowDown)
{
    Cutscene& cutscene = MakeCutscene(
        "<frame time='6'><image Path='IMAGE_A' positionX='100' positionY='300'>"
        "<move speedX='100' accelTime='1' time='2' slowdownTime='1'/></image>"
        "<clip transx='50'><move speedY='-20' delay='1' time='1'/></clip></frame>");
    Begin(cutscene);
    const Brio::TTransform& image = TransformOf(cutscene, 0);
    const Brio::TTransform& clip = TransformOf(cutscene, 1);
    std::vector<float> xs{image.GetPosition().x};
    for (int second = 0; second < 5; ++second) {
        Run(cutscene, 1.0f);
        xs.push_back(image.GetPosition().x);
    }
    // The ramps move by the mean of their speeds, give or take half a step's worth.
    EXPECT_NEAR(xs[1], 150.0f, 12.5f);
    // At full speed there is no rounding from the ramp, so each of these two seconds adds 100
    // pixels exactly, and the tolerance only covers float sums.
    EXPECT_NEAR(xs[2], xs[1] + 100.0f, 1e-3f);
    EXPECT_NEAR(xs[3], xs[2] + 100.0f, 1e-3f);
    // What one ramp gains from the step size the other loses. With the speed taken at the end of
    // each step, speeding up adds (25 + 50 + 75 + 100) x 0.25 = 62.5 pixels and slowing down 37.5.
    // Together they are the 100 pixels that two ramps with a mean speed of 50 should cover.
    EXPECT_NEAR(xs[4], 400.0f, 1e-3f) << "about 50 + 200 + 50 pixels";
    EXPECT_EQ(xs[5], xs[4]) << "the move is over";
    EXPECT_EQ(image.GetPosition().y, 300.0f);
    EXPECT_EQ(clip.GetPosition().x, 50.0f);
    // The clip has no start height, so y begins at 0. The move runs from 1 to 2 s at -20 pixels a
    // second, and nothing changes y after that.
    EXPECT_NEAR(clip.GetPosition().y, -20.0f, 1e-4f) << "a clip's move";
}

TEST_F(CutscenePlayerTest, ZoomsStartFromThePreviousTargetAndRotationsAdd)
{
    // A zoom adds the difference between its target and the previous zoom's target, or the image's
    // own scale for the first one. For the first image these are +1 and then -1, each over the
    // default time of one second. The second image gets the same two changes at the same time.
    Cutscene& cutscene = MakeCutscene("<frame time='5'>"
                                      "<image Path='IMAGE_A'><zoom scale='2'/><zoom scale='1' delay='1'/></image>"
                                      "<image Path='IMAGE_A'><zoom scale='2'/><zoom scale='1'/></image>"
                                      "<image Path='IMAGE_A' scale='0.5'><zoom scale='3' time='0'/>"
                                      "<rotate angle='90'/><rotate angle='-30' delay='2' time='0'/></image>"
                                      "</frame>");
    Begin(cutscene);
    const Brio::TTransform& sequential = TransformOf(cutscene, 0);
    const Brio::TTransform& together = TransformOf(cutscene, 1);
    const Brio::TTransform& instant = TransformOf(cutscene, 2);
    Run(cutscene, 0.5f);
    EXPECT_EQ(sequential.GetScale(), Brio::BrioVector2(1.5f, 1.5f));
    EXPECT_EQ(together.GetScale(), Brio::BrioVector2(1.0f, 1.0f)) << "both at once: no change";
    // The first target is measured from the image's own scale of 0.5: 3 - 0.5 = 2.5, applied
    // without any duration because the time is 0.
    EXPECT_EQ(instant.GetScale(), Brio::BrioVector2(3.0f, 3.0f)) << "2.5 more at once";
    EXPECT_NEAR(instant.GetRotationDegrees(), 45.0f, 1e-3f);
    Run(cutscene, 0.5f);
    EXPECT_EQ(sequential.GetScale(), Brio::BrioVector2(2.0f, 2.0f));
    Run(cutscene, 1.0f);
    EXPECT_EQ(sequential.GetScale(), Brio::BrioVector2(1.0f, 1.0f)) << "back to its size after 2 s";
    EXPECT_EQ(together.GetScale(), Brio::BrioVector2(1.0f, 1.0f));
    // The full 90 degrees are reached after 1 s, and the turn of -30 takes effect at once at 2 s,
    // which leaves 60. Angles are changes to the current rotation, while a zoom's scale is a
    // target.
    EXPECT_NEAR(instant.GetRotationDegrees(), 60.0f, 1e-3f);
}

TEST_F(CutscenePlayerTest, TheEndsWithAndWithoutFadeOutAndContinuation)
{
    struct EndCase {
        bool fadeOut;
        bool continuation;
        GameLog atEnd;
        GameLog afterNextUpdate;
    };
    // Fade-out moves the whole end to the update after the last frame. Without it the end comes in
    // the same update, and a continuation then replaces the removal, which is why the third row
    // names no removal even one update later.
    const EndCase cases[] = {
        {true, true, {}, {"onEnd", "app.RemoveScreenDeferred GamesBase"}},
        {true, false, {}, {"app.RemoveScreenDeferred GamesBase"}},
        {false, true, {"onEnd"}, {"onEnd"}},
        {false, false, {"app.RemoveScreenDeferred GamesBase"}, {"app.RemoveScreenDeferred GamesBase"}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(std::string(c.fadeOut ? "fade-out" : "no fade-out") + (c.continuation ? ", continuation" : ""));
        // The application is shared by all four cases, so entries of the case before would
        // otherwise count as this one's.
        app.log.clear();
        Cutscene& cutscene = MakeCutscene("<frame time='1'/>");
        cutscene.SetFadeOutOnEnd(c.fadeOut);
        if (c.continuation)
            LogEnd(cutscene);
        Begin(cutscene);
        Run(cutscene, 1.0f);
        EXPECT_FALSE(cutscene.IsRunning());
        EXPECT_EQ(Ends(), c.atEnd);
        Step(cutscene);
        EXPECT_EQ(Ends(), c.afterNextUpdate);
        // An explicit Finish after the natural end must not run the continuation or remove the
        // screen again.
        cutscene.Finish();
        Step(cutscene);
        EXPECT_EQ(Ends(), c.afterNextUpdate) << "a cutscene ends once";
    }
}

TEST_F(CutscenePlayerTest, AScriptWithoutFramesEndsAtOnceAndABrokenOnePlaysWhatItRead)
{
    Cutscene& empty = MakeCutscene("");
    LogEnd(empty);
    Begin(empty);
    EXPECT_FALSE(empty.IsRunning());
    // With no frame to play the cutscene stops inside Begin, but the fade-out rule still holds,
    // and the end comes one update later.
    Step(empty);
    EXPECT_EQ(Ends(), (GameLog{"onEnd", "app.RemoveScreenDeferred GamesBase"}));

    app.log.clear();
    Cutscene& broken = MakeCutscene("<frame time='1'/><frame time='1'><image Path='IMAGE_NONE'/></frame>");
    // The script is read during Begin, so the capture has to start before it.
    testing::internal::CaptureStderr();
    Begin(broken);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "Cutscene script properties/Cutscenes/Test.xml: Nie mo¿na wczytaæ obrazka 'IMAGE_NONE'"),
              std::string::npos)
        << "reported with the script's path";
    EXPECT_EQ(broken.GetScriptError(), "Nie mo¿na wczytaæ obrazka 'IMAGE_NONE'");
    // The frame that contains the bad image is dropped as a whole; only frames that were read
    // completely are kept.
    EXPECT_EQ(broken.GetFrames().size(), 1u);
    EXPECT_TRUE(broken.IsRunning()) << "the frame read before the error plays";
    Run(broken, 1.0f);
    EXPECT_FALSE(broken.IsRunning());

    // The path a command line gave is quoted as the reader's message quotes what it echoes.
    Cutscene& missing =
        *cutscenes.emplace_back(std::make_unique<Cutscene>(&app, "properties/Nothing\x1b[2J.xml", kScenePath));
    testing::internal::CaptureStderr();
    Begin(missing);
    const std::string said = testing::internal::GetCapturedStderr();
    // The escape byte in the path has to come out as the four printable characters \x1b, in the
    // prefix as well as in the quoted file name.
    EXPECT_NE(said.find("Cutscene script properties/Nothing\\x1b[2J.xml: Nie mozna otworzyc pliku "
                        "'properties/Nothing\\x1b[2J.xml' (frames read before it: 0)\n"),
              std::string::npos)
        << said;
    // A raw escape byte in the message would be carried out as a command by a terminal that shows
    // it.
    EXPECT_EQ(said.find('\x1b'), std::string::npos);
    EXPECT_FALSE(missing.IsRunning());
}

TEST_F(CutscenePlayerTest, SetupDisablesTheHudPlaysTheListAndMakesTheSkipButton)
{
    Cutscene& cutscene = MakeCutscene("<frame time='10'/>");
    Begin(cutscene);
    EXPECT_EQ(Entries("hud.BringButtonsToFront"), (GameLog{"hud.BringButtonsToFront"}));
    EXPECT_EQ(Entries("hud.DisableButtons"), (GameLog{"hud.DisableButtons true"}));
    // Both calls are in the log by now, and comparing their places in it fixes the order: the
    // buttons come to the front before they are disabled.
    EXPECT_LT(FindInLog(app.log, "hud.BringButtonsToFront"), FindInLog(app.log, "hud.DisableButtons"));
    EXPECT_EQ(music->playLists, (std::vector<std::string>{"Test"})) << "the script's name";
    EXPECT_EQ(cutscene.GetSubGame().scene.get(), cutscene.GetScene());
    EXPECT_TRUE(cutscene.GetSubGame().scene->GetClip("_root.Skip"));

    const boost::shared_ptr<Brio::ActiveObject>& skip = cutscene.GetSkipButton();
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->GetName(), "Skip");
    EXPECT_EQ(skip->GetPosition(), Brio::BrioVector2(900.0f, 720.0f)) << "on its clip";
    const auto press = cutscene.GetSubGame().scene->GetContentAs<Brio::TImageExRenderable>(Cutscene::kSkipHoverImage);
    ASSERT_TRUE(press);
    EXPECT_FALSE(press->IsVisible());
    // The point is 5 pixels right of and below the button's position, so it hits the button, while
    // the later move to (300, 300) leaves it again.
    MoveMouse(905.0f, 725.0f);
    EXPECT_TRUE(press->IsVisible()) << "while the mouse is over the button";
    MoveMouse(300.0f, 300.0f);
    EXPECT_FALSE(press->IsVisible());

    cutscene.KeyDown(27);
    EXPECT_TRUE(cutscene.IsRunning()) << "keys do nothing";
    EXPECT_TRUE(Entries("hud.KeyDown").empty());

    // The script has no skip ranges, so it is the button that ends the cutscene here, long before
    // the frame's 10 s are over.
    Click(905.0f, 725.0f);
    EXPECT_FALSE(cutscene.IsRunning());
    // The button is switched off with the end, so it can't be pressed again while the screen waits
    // for its removal.
    EXPECT_FALSE(skip->IsActive());
    Step(cutscene);
    EXPECT_EQ(Entries("app.RemoveScreenDeferred"), (GameLog{"app.RemoveScreenDeferred GamesBase"}));
}

TEST_F(CutscenePlayerTest, ASceneWithoutItsPartsGivesNoSkipButton)
{
    Cutscene& cutscene = MakeCutscene("<frame time='1'/>", "<scene><root/></scene>");
    Begin(cutscene);
    // Setup accepts a scene without the button's description, clip or hint. The cutscene then has
    // a null skip button and plays on, so code that uses the button must check it first.
    EXPECT_FALSE(cutscene.GetSkipButton());
    Run(cutscene, 0.5f);
    EXPECT_TRUE(cutscene.IsRunning());
}

TEST_F(CutscenePlayerTest, TheViewComesFromTheSceneVariables)
{
    // The two areas become one list of eight numbers, first the zoomed-in area and then the full
    // one, so that a single comparison covers both and prints them all when it fails.
    const auto view = [](const Brio::ZoomAreas& areas) {
        return std::vector<double>{areas.zoomedIn.x, areas.zoomedIn.y, areas.zoomedIn.width, areas.zoomedIn.height,
                                   areas.full.x,     areas.full.y,     areas.full.width,     areas.full.height};
    };
    Cutscene& zoomed = MakeCutscene("<frame/>", "<scene><variables><var name='ZoomX' value='100'/>"
                                               "<var name='ZoomY' value='50'/><var name='ZoomWidth' value='512'/>"
                                               "<var name='ZoomHeight' value='384'/></variables><root/></scene>");
    Brio::ZoomAreas areas;
    zoomed.GetZoomAreas(areas);
    EXPECT_EQ(view(areas), (std::vector<double>{0, 0, 1024, 768, 0, 0, 1024, 768})) << "before Setup";
    Begin(zoomed);
    zoomed.GetZoomAreas(areas);
    EXPECT_EQ(view(areas), (std::vector<double>{100, 50, 512, 384, 100, 50, 512, 384}));
    EXPECT_EQ(zoom->GetVisibleArea().width, 512.0) << "handed to the zoom manager";
    EXPECT_EQ(zoom->GetVisibleArea().height, 384.0);

    Cutscene& plain = MakeCutscene("<frame/>", "<scene><root/></scene>");
    Begin(plain);
    // The areas still hold the 512 x 384 view of the cutscene before, so this also checks that the
    // call overwrites every value.
    plain.GetZoomAreas(areas);
    EXPECT_EQ(view(areas), (std::vector<double>{0, 0, 1024, 768, 0, 0, 1024, 768})) << "the application's size";

    // A size of zero and a negative one are both replaced by the application's size, as a missing
    // variable is.
    Cutscene& flat = MakeCutscene("<frame/>", "<scene><variables><var name='ZoomWidth' value='0'/>"
                                              "<var name='ZoomHeight' value='-5'/></variables><root/></scene>");
    Begin(flat);
    flat.GetZoomAreas(areas);
    EXPECT_EQ(view(areas), (std::vector<double>{0, 0, 1024, 768, 0, 0, 1024, 768})) << "no empty view";
}

TEST_F(CutscenePlayerTest, FramesDrawTheirImagesClipsAndTextsWithDarkBackgrounds)
{
    Cutscene& cutscene = MakeCutscene(
        "<frame time='5'><image Path='IMAGE_A' positionX='200' positionY='100'/>"
        "<text sText='AB' positionX='512' positionY='384' wordWrap='200' darkBackground='true' fadingTime='0.5' "
        "time='2'/><text sText='AB' positionX='300' positionY='300'/>"
        "<clip transx='100' transy='100'><image Path='IMAGE_A' positionX='10' positionY='20'/>"
        "<text sText='AB' positionX='10' positionY='20' wordWrap='100' darkBackground='true'/></clip>"
        "<focus positionX='5' positionY='5'/></frame>",
        "<scene><root/></scene>");
    Begin(cutscene);
    // One step puts the first text halfway into its fade of 0.5 s, which the last check on its
    // background relies on.
    Step(cutscene);
    const auto& texts = cutscene.GetFrames()[0].mTexts;
    // The list holds the frame's own texts only; the text inside the clip belongs to the clip.
    ASSERT_EQ(texts.size(), 2u);
    const float height = texts[0]->mText->GetTextHeight();
    ASSERT_GT(height, 0.0f);

    Brio::Graphics g;
    // Only the draws of the one call below may be counted.
    renderer->draws.clear();
    cutscene.Draw(g);

    std::vector<RecordingRenderer::Draw> fills;
    std::vector<RecordingRenderer::Draw> images;
    for (const RecordingRenderer::Draw& draw : renderer->draws) {
        if (draw.kind == "fillT")
            fills.push_back(draw);
        // Texts are drawn from images too, so the pictures are picked out by their identity and
        // not just by the kind of draw.
        if (draw.kind == "imageT" && draw.image == resources->GetImage("IMAGE_A"))
            images.push_back(draw);
    }
    ASSERT_EQ(images.size(), 2u) << "the frame's image and the clip's";
    EXPECT_EQ(images[0].matrix.m20, 200.0f);
    EXPECT_EQ(images[0].matrix.m21, 100.0f);
    // The clip's translation is added to the image's position: 100 + 10 = 110 across and 100 + 20
    // = 120 down.
    EXPECT_EQ(images[1].matrix.m20, 110.0f) << "inside the clip";
    EXPECT_EQ(images[1].matrix.m21, 120.0f);

    ASSERT_EQ(fills.size(), 2u) << "the texts with a dark background only";
    // The clip's text comes with the clip; it has no fade: alpha 100.
    EXPECT_EQ(fills[0].matrix.m20, 110.0f);
    EXPECT_EQ(fills[0].matrix.m21, 120.0f);
    // The background is the wrap width of 100 with 4 pixels on each side.
    EXPECT_EQ(fills[0].width, 108.0f);
    EXPECT_EQ(fills[0].color, Brio::Color(0, 0, 0, 100).ToInt());
    // The frame's text: centred on its position, 4 pixels around its box, half its fade.
    EXPECT_EQ(fills[1].matrix.m20, 512.0f);
    EXPECT_EQ(fills[1].matrix.m21, 384.0f);
    EXPECT_EQ(fills[1].width, 208.0f);
    EXPECT_EQ(fills[1].height, height + 8.0f);
    // The product is 63.75 and the fraction is cut off, not rounded.
    EXPECT_EQ(fills[1].color, Brio::Color(0, 0, 0, 63).ToInt()) << "faded in to 0.5: 0.5 x 255 x 0.5";
}

TEST_F(CutscenePlayerTest, SoundsWaitForTheirDelayAndCellsPlayBetweenTheirTimes)
{
    Cutscene& cutscene = MakeCutscene("<frame time='5'><sound id='SND_CHIME' delay='1'/>"
                                      "<ImageEx Path='IMAGE_STRIP' startAnimTime='0.5' stopAnimTime='1.5'/></frame>"
                                      "<frame time='1'><sound id='SND_CHIME' delay='2'/></frame><frame time='3'/>");
    Begin(cutscene);
    // The script's second element is the strip. The shared pointer is kept so that the image can
    // be asked again after each Run.
    const auto strip = boost::dynamic_pointer_cast<Cutscene::FrameImage>(cutscene.GetFrames()[0].mElements[1])->mImage;
    Run(cutscene, 0.75f);
    EXPECT_TRUE(Entries("app.PlaySample").empty());
    EXPECT_TRUE(strip->IsPlaying());
    EXPECT_EQ(strip->GetTime(), 0.25f) << "the frame's images take the update's time";
    // The clock reaches 1 s here, and the sound with that delay plays in this very update.
    Run(cutscene, 0.25f);
    EXPECT_EQ(Entries("app.PlaySample").size(), 1u);
    Run(cutscene, 0.5f);
    EXPECT_FALSE(strip->IsPlaying());
    // The second frame lasts from 5 to 6 s, but its sound would be due only at 7 s. Running on to
    // 8 s passes that moment and shows that a sound is dropped when its frame ends first.
    Run(cutscene, 6.5f);
    EXPECT_EQ(Clock(cutscene), 8.0f);
    EXPECT_EQ(Entries("app.PlaySample").size(), 1u) << "the second frame's sound went with its frame";
}

TEST_F(CutscenePlayerTest, CloseRemovesTheScreenAfterItsFadeTime)
{
    Cutscene& cutscene = MakeCutscene("<frame time='10'/>");
    Begin(cutscene);
    cutscene.Close();
    EXPECT_TRUE(Entries("app.RemoveScreenDeferred").empty());
    // The removal is not made by Close itself; it needs an update to run.
    Step(cutscene);
    EXPECT_EQ(Entries("app.RemoveScreenDeferred"), (GameLog{"app.RemoveScreenDeferred GamesBase"}));
}

TEST_F(CutscenePlayerTest, TheGroupLoadsBeforeTheFirstFrame)
{
    EXPECT_TRUE(resources->ParseResourcesData("extra.xml", R"(<ResourceManifest><Resources id="Extra">
<Image id="IMAGE_EXTRA" path="images/b"/></Resources></ResourceManifest>)"));
    files.Add("properties/atlases/Extra_atlas.xml", R"(<AtlasSet><Atlas width="64" height="64">
<Image path="images/b" X="0" Y="0"><ID id="IMAGE_EXTRA"/></Image></Atlas></AtlasSet>)");
    Brio::BrioAppBase application;
    Cutscene& cutscene = MakeCutscene("<frame><image Path='IMAGE_EXTRA'/></frame>");
    cutscene.SetResources("Extra", "properties/atlases/Extra_atlas.xml");
    EXPECT_EQ(cutscene.GetGroupName(), "Extra");
    Begin(cutscene);
    EXPECT_TRUE(application.GetResourceGroup("Extra")->IsLoaded());
    EXPECT_TRUE(cutscene.IsRunning());
    // The frame's image exists only in this group, and a frame with an unknown image is dropped.
    // One frame read therefore proves that the group was loaded before the script.
    EXPECT_EQ(cutscene.GetFrames().size(), 1u);

    // Null is accepted for both names and stored as an empty string, so the getters can still be
    // called.
    cutscene.SetResources(nullptr, nullptr);
    EXPECT_EQ(cutscene.GetGroupName(), "");
    EXPECT_EQ(cutscene.GetAtlasFile(), "");
}

} // namespace
} // namespace BrioTest
