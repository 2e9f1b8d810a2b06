// The hint compass with its shared recharge, the trophy pop-up with its one-time tutorial, the
// journal's glow and the flight into it, the highlight and the wheels.
#include "HudTestSupport.h"

#include "framework/app/BrioAppBase.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Path.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"

#include <cmath>
#include <string>
#include <vector>

using namespace BrioTest;
using Brio::TMenuWidget;

namespace {

// Messages keep their text with a font.
struct ScopedHintFont {
    // The font is held in a static setting of Hint, so a test declares this guard as a local. The
    // setting is then cleared again before the fixture and its resources go.
    explicit ScopedHintFont(Brio::Font* font) { Brio::Hint::SetFont(font); }
    ~ScopedHintFont() { Brio::Hint::SetFont(nullptr); }
};

// The four segments sit under CompassIm.Load in the fixture's scene and are named by their
// numbers, 1 to 4. The fader is the content of its clip, unlike the wheels below, where the clip's
// modifier is wanted.
boost::shared_ptr<Brio::TFaderInf> Segment(const TMenuWidget& hud, int number)
{
    return hud.GetScene()->GetContentAs<Brio::TFaderInf>("_root.CompassIm.Load." + std::to_string(number));
}

// A wheel's rotator is the modifier that moves its clip, not the clip's content. The cast gives
// null when the clip carries another kind of modifier.
boost::shared_ptr<Brio::TRotator> Wheel(const TMenuWidget& hud, const char* path)
{
    return boost::dynamic_pointer_cast<Brio::TRotator>(hud.GetScene()->GetClip(path)->GetTransModifier());
}

// --- the compass ------------------------------------------------------------------------------

TEST_F(HudTest, AHintGivenThroughTheCompassCostsTheRechargeAndTheCompassGoesDark)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    EXPECT_TRUE(hud.IsHintReady());

    // A request the screen cannot answer costs nothing.
    screen.hintAnswer = false;
    // RequestHint counts the call before it returns hintAnswer, so hints rises to 1 although the
    // request is refused. What the refusal must leave alone is the sound, the recharge and the
    // readiness.
    Click(*hud.GetHintButton());
    EXPECT_EQ(screen.hints, 1);
    EXPECT_EQ(Played("SND_COMMON_HINT"), 0);
    EXPECT_EQ(TMenuWidget::GetHintRechargeTime(), 0.0f);
    EXPECT_TRUE(hud.IsHintReady());

    screen.hintAnswer = true;
    Click(*hud.GetHintButton());
    EXPECT_EQ(screen.hints, 2);
    EXPECT_EQ(Played("SND_COMMON_HINT"), 1);
    EXPECT_FLOAT_EQ(TMenuWidget::GetHintRechargeTime(), 60.0f);
    EXPECT_FALSE(hud.IsHintReady());
    // With the whole recharge still to run, all four segments fade in to their full state. They go
    // out one by one later, as the time left shrinks.
    for (int number = 1; number <= 4; ++number)
        EXPECT_TRUE(Segment(hud, number)->IsFadingIn() && Segment(hud, number)->IsRunning()) << number;
    EXPECT_FALSE(hud.GetScene()->GetContentAs<Brio::TFaderInf>("_root.Compass.Glow")->IsLooping());
    EXPECT_FLOAT_EQ(Wheel(hud, "_root.Wheel1_1")->fRotationSpeed, 200.0f) << "a full recharge spins at full speed";

    // Clicks meanwhile do nothing.
    Click(*hud.GetHintButton());
    // The count stays at 2, so a click during the recharge does not even reach RequestHint. The
    // button still takes the mouse, or Click would have failed.
    EXPECT_EQ(screen.hints, 2);

    // 590 steps of 0.1 s are taken off 60 one at a time. The sum of so many float subtractions is
    // compared with a tolerance.
    Run(screen, 59.0f);
    EXPECT_FALSE(hud.IsHintReady());
    EXPECT_NEAR(TMenuWidget::GetHintRechargeTime(), 1.0f, 1e-3f);
    // About 1.0 s is left and eleven steps run, one more than needed, so rounding cannot decide
    // the outcome. The recharge stops at exactly 0 and does not go below it.
    Run(screen, 1.1f);
    EXPECT_TRUE(hud.IsHintReady());
    EXPECT_EQ(TMenuWidget::GetHintRechargeTime(), 0.0f);
    const auto glow = hud.GetScene()->GetContentAs<Brio::TFaderInf>("_root.Compass.Glow");
    EXPECT_TRUE(glow->IsLooping() && glow->IsFadingIn()) << "ready: the compass pulses";
    for (int number = 1; number <= 4; ++number)
        EXPECT_EQ(Segment(hud, number)->GetAlpha(), 0.0f) << number;
    const auto needle = hud.GetScene()->GetClip("_root.Compass");
    EXPECT_TRUE(boost::dynamic_pointer_cast<Brio::TWaver>(needle->GetTransModifier())) << "the needle swings";
    Click(*hud.GetHintButton());
    EXPECT_EQ(screen.hints, 3);
}

// The cases fix which segments have begun to go out at a given time left. At 45 s, three quarters
// of the 60, the second segment still stands. At 40 s it fades, and by 10 s all four do.
TEST_F(HudTest, TheIndicatorEmptiesFromItsFirstSegmentAsTheRechargeRunsOut)
{
    const struct {
        float left;
        std::vector<bool> fading;  // segments 1 to 4
    } cases[] = {
        {60.0f, {false, false, false, false}},
        {50.0f, {true, false, false, false}},
        {45.0f, {true, false, false, false}},
        {40.0f, {true, true, false, false}},
        {20.0f, {true, true, true, false}},
        {10.0f, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        HudScreen& screen = MakeScreen();
        TMenuWidget& hud = screen.Hud();
        // The hint puts the HUD into its recharging state. The time left is then set directly, so
        // that no case has to run through up to 50 s of steps.
        Click(*hud.GetHintButton());
        // Every segment full and still.
        for (int number = 1; number <= 4; ++number) {
            // From this known state a segment that the tick sends out shows both signs at once: it
            // no longer fades in and it runs again. An untouched one stays still, so the check
            // below cannot mistake the fade-in of the click for a fade-out.
            Segment(hud, number)->SetFadingIn(true);
            Segment(hud, number)->SetAlpha(1.0f);
            Segment(hud, number)->SetRunning(false);
        }
        TMenuWidget::SetHintRechargeTime(c.left);
        // A tick of no length makes the HUD apply the time just set without taking anything off
        // it. The 60 s case thus stays at exactly 60, where no segment fades yet.
        hud.Tick(0.0f);
        for (int number = 1; number <= 4; ++number) {
            const auto segment = Segment(hud, number);
            EXPECT_EQ(!segment->IsFadingIn() && segment->IsRunning(), c.fading[number - 1]) << number;
            // A segment goes out by its fade alone. Its clip stays visible in every case, also
            // where the fade has begun.
            EXPECT_TRUE(hud.GetScene()->GetClip("_root.CompassIm.Load." + std::to_string(number))->IsVisible());
        }
    }
}

TEST_F(HudTest, TheRechargeRunsDownOncePerFrameAndGoesOnInTheNextScreen)
{
    // Two HUDs stand for a location and a minigame opened over it. The time left is static in
    // TMenuWidget, so both read and run down the same number.
    HudScreen& location = MakeScreen();
    HudScreen& minigame = MakeScreen();
    Click(*location.Hud().GetHintButton());

    // Both HUDs tick in one frame: the recharge runs down once.
    location.Hud().Tick(1.0f);
    minigame.Hud().Tick(1.0f);
    EXPECT_FLOAT_EQ(TMenuWidget::GetHintRechargeTime(), 59.0f);
    EXPECT_FALSE(minigame.Hud().IsHintReady()) << "the other HUD shows the recharge";
    // Tick is called directly here, so the test moves the game clock itself. The clock is what
    // tells one frame from the next: without this line the two ticks below would still belong to
    // the frame before and take nothing off.
    Brio::gGameTime += 1.0f;
    minigame.Hud().Tick(1.0f);
    location.Hud().Tick(1.0f);
    EXPECT_FLOAT_EQ(TMenuWidget::GetHintRechargeTime(), 58.0f);

    // 20 s in the minigame alone, then back in the location, a frame later.
    Run(minigame, 20.0f);
    EXPECT_NEAR(TMenuWidget::GetHintRechargeTime(), 38.0f, 1e-3f);
    // The location's step must fall in a frame of its own to count. It then takes one step of 0.1
    // s off the 38.0 left.
    Brio::gGameTime += 0.1f;
    Step(location);
    EXPECT_NEAR(TMenuWidget::GetHintRechargeTime(), 37.9f, 1e-3f);
    EXPECT_FALSE(location.Hud().IsHintReady());
    Click(*location.Hud().GetHintButton());
    EXPECT_EQ(location.hints, 1) << "still recharging";

    // The journal's HUD has no scene and still runs it on.
    TMenuWidget journal(&minigame);
    // The clock only marks a new frame. The amount taken off is the argument of Tick, so 37.9
    // becomes 32.9 although the clock moved by just 0.1.
    Brio::gGameTime += 0.1f;
    journal.Tick(5.0f);
    EXPECT_NEAR(TMenuWidget::GetHintRechargeTime(), 32.9f, 1e-3f);

    // A new location starts ready.
    location.Hud().RestartHintRecharge();
    EXPECT_TRUE(location.Hud().IsHintReady());
    EXPECT_EQ(TMenuWidget::GetHintRechargeTime(), 0.0f);
}

// --- the trophy pop-up -------------------------------------------------------------------------

TEST_F(HudTest, ATrophyPopsUpBusyForAtLeastASecond)
{
    // With "Trophy" among the player's completed games the tutorial counts as seen, so the award
    // takes the plain way: the framed pop-up that a click on the blocker closes.
    Brio::AddCompletedGame("Trophy");
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    hud.ShowTrophyAward(L"Junior Archaeologist");
    EXPECT_TRUE(hud.IsTrophyShown());
    EXPECT_EQ(hud.GetBusyCount(), 1);
    EXPECT_EQ(Played("SND_COMMON_NEW_TROPHY"), 1);
    EXPECT_TRUE(Shown(hud, "_root.Trophy"));
    EXPECT_TRUE(Shown(hud, "_root.Trophy.Frame1"));
    EXPECT_EQ(hud.GetScene()->GetContentAs<Brio::TRenderableString>("_root.Trophy.TrophyName")->GetText(),
              L"Junior Archaeologist");
    EXPECT_TRUE(TakesMouse(*hud.GetBlockerB()));

    // A second award only changes the name.
    hud.ShowTrophyAward(L"Sprinter");
    EXPECT_EQ(hud.GetBusyCount(), 1);
    EXPECT_EQ(Played("SND_COMMON_NEW_TROPHY"), 1);
    EXPECT_EQ(hud.GetScene()->GetContentAs<Brio::TRenderableString>("_root.Trophy.TrophyName")->GetText(), L"Sprinter");

    // The first click comes 0.9 s after the pop-up appeared. The blocker takes it, but the pop-up
    // stays. The next click, at 1.1 s, is past the one-second hold and closes it.
    Run(screen, 0.9f);
    Click(*hud.GetBlockerB());
    EXPECT_TRUE(hud.IsTrophyShown()) << "not in its first second";
    Run(screen, 0.2f);
    Click(*hud.GetBlockerB());
    EXPECT_FALSE(hud.IsTrophyShown());
    EXPECT_EQ(hud.GetBusyCount(), 0);
    EXPECT_FALSE(TakesMouse(*hud.GetBlockerB()));

    // The trophies button hides it at once.
    hud.ShowTrophyAward(L"Sprinter");
    // No time has run since this award, so the one-second hold binds the blocker only and not the
    // trophies button.
    Click(*hud.GetResetButton());
    EXPECT_FALSE(hud.IsTrophyShown());
    EXPECT_EQ(hud.GetBusyCount(), 1) << "the pop-up's count given back, the trophy room's taken";
}

TEST_F(HudTest, TheFirstTrophyOfAPlayerIsATutorialOnTheTrophiesButton)
{
    // Declared before the screen shows its message and destroyed at the end of the test body, so
    // the font is set for as long as messages are made here.
    const ScopedHintFont font(resources->GetFont("FONT_DEFAULT").get());
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    float x = 0.0f;
    float usualY = 0.0f;
    // The usual height is read before the award moves it. It is the base for the 100 pixels below,
    // and the last part of the test compares with it again.
    Brio::GamesBase::GetMessagePosition(x, usualY);
    hud.ShowTrophyAward(L"Junior Archaeologist");
    EXPECT_TRUE(screen.IsMessageVisible());
    EXPECT_EQ(screen.GetMessageHint().GetTextId(), "TXT_TROPHY_TUTORIAL");
    float y = 0.0f;
    Brio::GamesBase::GetMessagePosition(x, y);
    EXPECT_GE(y, usualY + 100.0f) << "the message stands below the trophy's name, which stays up";
    EXPECT_TRUE(manager->mExclusiveMouse) << "zoomed onto the trophies button";
    // The frame beside the button, which the arrow points at.
    const Brio::PointingHint* pointer = screen.GetPointer();
    ASSERT_TRUE(pointer);
    EXPECT_TRUE(pointer->IsVisible());
    EXPECT_TRUE(pointer->GetShowFrame());
    EXPECT_EQ(pointer->mMouseImage, 0);
    const Brio::Widget& cup = *hud.GetResetButton();
    // The arrow aims at the middle of the button: its left edge plus half its width. One pixel is
    // allowed for the whole-number position.
    EXPECT_NEAR(pointer->GetToX(), static_cast<float>(cup.GetAbsPos().mX) + cup.mWidth / 2.0f, 1.0f);
    // While the mouse is exclusive the button needs this permission to be used. The blocker, which
    // closes the plain pop-up, is out of play at the same time.
    EXPECT_TRUE(hud.GetResetButton()->mExclusiveAllowed);
    EXPECT_TRUE(TakesMouse(*hud.GetResetButton()));
    EXPECT_FALSE(TakesMouse(*hud.GetBlockerB()));
    EXPECT_FALSE(Shown(hud, "_root.Trophy.Frame1"));
    EXPECT_TRUE(hud.IsTrophyShown());
    EXPECT_EQ(hud.GetBusyCount(), 1);

    screen.CloseMessage();
    // Half a second lets the message finish closing. Only then are the trophy, its busy count and
    // the exclusive mouse expected to be given back, and "Trophy" to be on record.
    Run(screen, 0.5f);
    EXPECT_FALSE(screen.IsMessageVisible());
    EXPECT_TRUE(Brio::IsGameCompleted("Trophy"));
    EXPECT_FALSE(manager->mExclusiveMouse);
    EXPECT_FALSE(hud.IsTrophyShown());
    EXPECT_EQ(hud.GetBusyCount(), 0);

    // The record made by the first tutorial sends this award the plain way, with the frame and the
    // blocker. The message position must be back too, or every later message would stand too low.
    hud.ShowTrophyAward(L"Sprinter");
    EXPECT_FALSE(screen.IsMessageVisible()) << "once per player";
    screen.ShowMessage("TXT_LATER", 1, 0.0f);
    Brio::GamesBase::GetMessagePosition(x, y);
    EXPECT_EQ(y, usualY) << "a later message at its usual place";
    EXPECT_TRUE(Shown(hud, "_root.Trophy.Frame1"));
    EXPECT_TRUE(TakesMouse(*hud.GetBlockerB()));
}

// --- the journal and the effects ----------------------------------------------------------------

TEST_F(HudTest, ANewNoteMakesTheJournalGlowUntilItIsOpened)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    hud.NotifyNewNote();
    EXPECT_TRUE(hud.IsNewNoteShown());
    EXPECT_TRUE(Shown(hud, "_root.NoteFader"));
    EXPECT_FALSE(Shown(hud, "_root.NoteOpen"));
    // Entering and leaving the button alone must not count as reading the note. Only the click
    // clears the mark.
    hud.GetNoteButton()->MouseEnter();
    hud.GetNoteButton()->MouseLeave();
    Run(screen, 2.0f);
    EXPECT_TRUE(Shown(hud, "_root.NoteFader")) << "still new after a hover";
    Click(*hud.GetNoteButton());
    EXPECT_FALSE(hud.IsNewNoteShown());
    // Drops the screens that the app has recorded as pushed, before the fixture takes its own
    // screen down.
    app.pushedScreens.clear();
}

TEST_F(HudTest, FoundThingsFlyIntoTheJournalWhichOpensAsTheyArrive)
{
    // The flight is timed at 512 pixels a second: 1024 / 512 = 2 s. The distance counted is held
    // between 0.5 and 1200 pixels, so 2000 pixels take 1200 / 512 = 2.34 s, and a start on the
    // journal itself still gets a time above zero.
    const struct {
        float dx;
        float seconds;
    } cases[] = {
        {1024.0f, 2.0f},
        {2000.0f, 1200.0f / 512.0f},
        {0.0f, 0.5f / 512.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        HudScreen& screen = MakeScreen();
        TMenuWidget& hud = screen.Hud();
        const Brio::BrioVector2 journal = hud.GetScene()->GetClip("_root.Note")->GetAbsolutePosition();
        hud.FlyToJournal(journal.x + c.dx, journal.y);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(hud.GetJournalFlight(i));
            EXPECT_FLOAT_EQ(hud.GetJournalFlight(i)->GetTotalTime(), c.seconds);
        }
        EXPECT_FALSE(hud.IsJournalOpen());
        // The extra 0.1 s carries the run past the end after rounding to whole steps. For 2.34 s
        // it makes 24 steps, or 2.4 s. For the shortest flight it makes a single step.
        Run(screen, c.seconds + 0.1f);
        EXPECT_TRUE(hud.IsJournalOpen()) << "the book opens as they arrive";
        const Brio::BrioVector2 arrived = hud.GetScene()->GetClip("_root.ObsParticleA")->GetAbsolutePosition();
        EXPECT_NEAR(arrived.x, journal.x, 5.0f);
        EXPECT_NEAR(arrived.y, journal.y, 5.0f);
    }

    // Without both particle clips nothing flies.
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    // ObsParticleA is still in the scene. One particle alone is not sent off, and since nothing
    // arrives the journal stays closed as well.
    hud.GetScene()->GetClip("_root")->RemoveChild(std::string("ObsParticleB"));
    hud.FlyToJournal(900.0f, 300.0f);
    EXPECT_FALSE(hud.GetJournalFlight(0));
    Run(screen, 3.0f);
    EXPECT_FALSE(hud.IsJournalOpen());
}

TEST_F(HudTest, TheHighlightSoundsATenthOfASecondLaterAndTheWheelsSpinApart)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    hud.ShowHoleHighlight(300.0f, 200.0f, true);
    EXPECT_EQ(Played("SND_COMMON_HIGHLIGHT"), 0);
    const Brio::BrioVector2 at = hud.GetScene()->GetClip("_root.HoleParticles")->GetAbsolutePosition();
    EXPECT_EQ(at.x, 300.0f);
    EXPECT_EQ(at.y, 200.0f);
    // One step is 0.1 s, just the delay of the sound. The clip itself was moved to the given point
    // at once, before any time ran.
    Step(screen);
    EXPECT_EQ(Played("SND_COMMON_HIGHLIGHT"), 1);
    hud.ShowHoleHighlight(0.0f, 0.0f, false);

    hud.ShowLocationHint();
    EXPECT_EQ(Played("SND_COMMON_HINT"), 1);
    // The two wheels of a pair turn against each other at the same speed. The location hint drives
    // the first pair only, so the third stands at 0 until the menu button is clicked.
    EXPECT_FLOAT_EQ(Wheel(hud, "_root.Wheel1_1")->fRotationSpeed, 200.0f);
    EXPECT_FLOAT_EQ(Wheel(hud, "_root.Wheel1_2")->fRotationSpeed, -200.0f);
    EXPECT_FLOAT_EQ(Wheel(hud, "_root.Wheel1_1")->fRotationDampingFact, 0.25f);
    EXPECT_FLOAT_EQ(Wheel(hud, "_root.Wheel3_1")->fRotationSpeed, 0.0f);
    Click(*hud.GetMenuButton());
    EXPECT_FLOAT_EQ(Wheel(hud, "_root.Wheel3_1")->fRotationSpeed, 200.0f) << "the menu spins the third pair";
    EXPECT_FLOAT_EQ(Wheel(hud, "_root.Wheel3_2")->fRotationSpeed, -200.0f);
}

} // namespace
