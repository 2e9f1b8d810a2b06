// The HUD's minigame panel: the animated changes between the three layouts, the countdown bar,
// the sparks when it empties, and the finish/skip and exit buttons.
#include "HudTestSupport.h"

#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace BrioTest;
using Brio::TMenuWidget;

namespace {

// Adds a finer clock to the HUD fixture and a way to read the whole panel as one short text, so
// that a stage of a change can be compared in a single line.
class PanelTest : public HudTest {
protected:
    // The panel's pieces start 0.08 s apart, which the fixture's usual step of 0.1 s would skip
    // over. 0.005 s puts 16 steps between two of them.
    static constexpr float kFine = 0.005f;

    // Time runs in steps of kFine up to the seconds since the last call of Restart.
    void RunTo(HudScreen& screen, float seconds)
    {
        // The time is absolute, counted from Restart, so a time already passed runs nothing. The
        // half step keeps the rounding errors of the summed clock from adding or dropping a step:
        // RunTo 0.43 from zero makes 86 steps.
        while (mClock + kFine / 2.0f < seconds) {
            screen.Update();
            screen.UpdateTime(kFine);
            mClock += kFine;
        }
    }
    // Resets only the test's own clock. The HUD notices nothing and its changes and countdown go
    // on. The clock is shared by all screens of a test, so each new screen needs a reset.
    void Restart() { mClock = 0.0f; }

    // The panel's clips shown, by group: "E", "S", "Progress", and "C", "RC", "EE", "ES", "SE"
    // when all of their clips show ("RC 3/13" when some do).
    static std::string ShownPanel(const TMenuWidget& hud)
    {
        // The parts always come in the same order, single images first and groups after, separated
        // by one space. The expected texts below depend on that order, as in "RC ES".
        std::string shown;
        const auto add = [&shown](const std::string& text) { shown += (shown.empty() ? "" : " ") + text; };
        for (const char* single : {"E", "S", "Progress"})
            if (Shown(hud, std::string("_root.") + single))
                add(single);
        const struct {
            const char* prefix;
            int count;
        } groups[] = {{"C", 13}, {"RC", 13}, {"EE", 12}, {"ES", 12}, {"SE", 12}};
        for (const auto& group : groups) {
            int on = 0;
            for (int i = 1; i <= group.count; ++i)
                on += Shown(hud, std::string("_root.") + group.prefix + "_" + std::to_string(i)) ? 1 : 0;
            // A group appears by its bare prefix only when it is complete. An incomplete one is
            // written with its count, so a single missing ring changes the text, and a group with
            // nothing shown is left out.
            if (on == group.count)
                add(group.prefix);
            else if (on > 0)
                add(std::string(group.prefix) + " " + std::to_string(on) + "/" + std::to_string(group.count));
        }
        return shown;
    }

    static Brio::TImageExRenderable& Image(const TMenuWidget& hud, const std::string& path)
    {
        const auto image = hud.GetScene()->GetContentAs<Brio::TImageExRenderable>(path);
        EXPECT_TRUE(image) << path;
        return *image;
    }
    static bool Plays(const TMenuWidget& hud, const std::string& path)
    {
        const Brio::TImageExRenderable& image = Image(hud, path);
        // Playing and paused are separate states of an image, so both are asked. A hidden image
        // does not count, even if its animation runs.
        return Shown(hud, path) && image.IsPlaying() && !image.IsPaused();
    }

    // A screen in mode 2 with the bar started and full: the countdown runs.
    HudScreen& RunningCountdown(int& timeUps)
    {
        // The clock is not reset after the fill, so the caller's times include it: the bar runs
        // empty at about 61 s, one for the fill and 60 for the drain. The callback holds timeUps
        // by reference, so the caller's variable has to live for as long as the screen is run.
        HudScreen& screen = MakeScreen();
        screen.Hud().SetPanelMode(2);
        screen.Hud().StartCountdown(6.0f, [&timeUps] { ++timeUps; });
        Restart();
        RunTo(screen, 1.01f);
        EXPECT_TRUE(screen.Hud().IsCountdownRunning());
        return screen;
    }

    // Seconds run since the last Restart. It grows in RunTo only, so steps made by hand do not
    // count.
    float mClock = 0.0f;
};

TEST_F(PanelTest, EachChangeShowsItsClipsAtTheirTimes)
{
    // The last column gives the layouts: mode 0 is E with the rings RC, mode 1 is E alone, mode 2
    // is S alone. The pieces are named for the panels they lead between, so ES goes from E to S
    // and EE stays on E.
    const struct {
        int from;
        int to;
        const char* at[5]; // 0 s, 0.4 s, 1.5 s, 1.99 s, 2.0 s
    } changes[] = {
        {0, 2, {"E RC", "RC ES", "S RC", "S", "S"}},
        {1, 2, {"E C", "RC ES", "S RC", "S", "S"}},
        {2, 0, {"S C", "RC SE", "E RC", "E RC", "E RC"}},
        {0, 1, {"E RC", "RC EE", "E RC", "E", "E"}},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(std::to_string(change.from) + " to " + std::to_string(change.to));
        HudScreen& screen = MakeScreen();
        TMenuWidget& hud = screen.Hud();
        hud.SetPanelMode(change.from);
        int done = 0;
        hud.ChangePanelMode(change.to, [&done] { ++done; });
        Restart();
        EXPECT_EQ(hud.GetPanelMode(), change.to) << "reported at once";
        EXPECT_EQ(ShownPanel(hud), change.at[0]);
        // Mode 0 has its RC rings standing already, so a change from it starts without the C
        // rings. The other two modes show no rings and have to play them in first.
        EXPECT_EQ(Plays(hud, "_root.C_7"), change.from != 0) << "the old rings play";
        // Each check runs slightly past the time in the table. Here the first piece, due at 0.4 s,
        // plays, and the second, due at 0.48 s, does not yet.
        RunTo(screen, 0.43f);
        EXPECT_EQ(ShownPanel(hud), change.at[1]);
        EXPECT_FALSE(Plays(hud, "_root.RC_1")) << "the rings stand still";
        // The text at this stage has the form "RC ES", so its characters 3 and 4 are the prefix of
        // the pieces, and "_root.ES_" comes out.
        const std::string piece = std::string("_root.") + change.at[1][3] + change.at[1][4] + "_";
        EXPECT_TRUE(Plays(hud, piece + "1"));
        EXPECT_FALSE(Plays(hud, piece + "2")) << "each piece 0.08 s after the one before";
        // The twelfth piece starts eleven gaps after the first, at 0.4 + 11 * 0.08 = 1.28 s. The
        // check is made at 1.31 s, before the pieces go at 1.5 s.
        RunTo(screen, 0.43f + 0.08f * 11.0f);
        EXPECT_TRUE(Plays(hud, piece + "12"));
        RunTo(screen, 1.52f);
        EXPECT_EQ(ShownPanel(hud), change.at[2]);
        EXPECT_EQ(Plays(hud, "_root.RC_1"), change.to != 0) << "the rings play into a mode other than 0";
        // The picture is already the final one, but the change still holds its busy count and has
        // not called back. Both follow at 2.0 s.
        RunTo(screen, 1.995f);
        EXPECT_EQ(ShownPanel(hud), change.at[3]);
        EXPECT_TRUE(hud.IsBusy());
        EXPECT_EQ(done, 0);
        RunTo(screen, 2.02f);
        EXPECT_EQ(ShownPanel(hud), change.at[4]);
        EXPECT_FALSE(hud.IsBusy());
        EXPECT_FALSE(hud.IsPanelChanging());
        EXPECT_EQ(done, 1);
        // Running on shows that the callback comes once only and that the screen's list of pending
        // commands has emptied.
        RunTo(screen, 2.2f);
        EXPECT_EQ(done, 1);
        EXPECT_TRUE(screen.GetPendingCommands().empty()) << "the pending steps are dropped";
    }
}

TEST_F(PanelTest, ChangesThatNeedNoAnimation)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    int done = 0;
    const auto count = [&done] { ++done; };

    // A new HUD stands in mode 0. The callback still has to come, because the caller waits for it
    // whether or not there is anything to animate.
    hud.ChangePanelMode(0, count);
    EXPECT_EQ(done, 1) << "the mode shown already";
    EXPECT_TRUE(screen.GetPendingCommands().empty());
    EXPECT_FALSE(hud.IsBusy());

    // A change during a change ends both at once, in the new mode, and gives the count back.
    hud.ChangePanelMode(2, count);
    Restart();
    // Half a second is in the middle of the pieces, so rings and pieces of the first change are on
    // the screen and must be cleared away by the second call.
    RunTo(screen, 0.5f);
    hud.ChangePanelMode(1, count);
    EXPECT_EQ(done, 2) << "the second callback at once";
    EXPECT_EQ(hud.GetPanelMode(), 1);
    EXPECT_EQ(ShownPanel(hud), "E");
    EXPECT_FALSE(hud.IsPanelChanging());
    EXPECT_FALSE(hud.IsBusy());
    // The first change would have ended at 2.0 s. Running to 3.0 shows that none of its steps
    // comes through late, neither its callback nor its layout.
    RunTo(screen, 3.0f);
    EXPECT_EQ(done, 2) << "the first change's callback is dropped";
    EXPECT_TRUE(screen.GetPendingCommands().empty());

    // Mode 2 refused: set does nothing, a change falls back to mode 0, a change to the mode
    // shown changes nothing.
    hud.SetSearchPanelAllowed(false);
    // The panel stays in mode 1, whereas ChangePanelMode below turns the same refusal into mode 0.
    // A caller that changes the panel gets its callback in any case, and SetPanelMode has none to
    // give.
    hud.SetPanelMode(2);
    EXPECT_EQ(hud.GetPanelMode(), 1);
    hud.ChangePanelMode(1, count);
    EXPECT_EQ(hud.GetPanelMode(), 1);
    EXPECT_EQ(done, 3);
    // The fallback from 1 to 0 is not animated: layout, callback and the free busy count are all
    // there without a step of time.
    hud.ChangePanelMode(2, count);
    EXPECT_EQ(hud.GetPanelMode(), 0);
    EXPECT_EQ(ShownPanel(hud), "E RC");
    EXPECT_EQ(done, 4);
    EXPECT_FALSE(hud.IsBusy());
}

// A change started from the end of the one before, or just after it, runs to its own end: the
// drop of the first change's steps leaves the second's alone.
TEST_F(PanelTest, AChangeRightAfterAnotherRunsToItsEnd)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    int done = 0;
    // The inner change starts inside the end of the outer one, when the first change's steps are
    // just being dropped. Only the inner callback counts, so done stays 0 until the second change
    // has finished too.
    hud.ChangePanelMode(1, [&hud, &done] { hud.ChangePanelMode(0, [&done] { ++done; }); });
    Restart();
    RunTo(screen, 2.02f);
    EXPECT_TRUE(hud.IsPanelChanging()) << "the second change under way";
    // The first change ends at 2.0 s and the second takes another two, so 4.1 s is just past its
    // end. Had its steps been dropped with the first one's, the panel would still be changing
    // here.
    RunTo(screen, 4.1f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(hud.GetPanelMode(), 0);
    EXPECT_FALSE(hud.IsPanelChanging());
    EXPECT_FALSE(hud.IsBusy());
    RunTo(screen, 4.3f);
    EXPECT_TRUE(screen.GetPendingCommands().empty()) << "the pending steps are dropped";
}

TEST_F(PanelTest, TheCountdownFillsThenDrainsOverSixtySecondsOfPlay)
{
    int timeUps = 0;
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    hud.SetPanelMode(2);
    // The first argument is 6 here and 60 in other tests, yet the bar drains over 60 s of play in
    // both.
    hud.StartCountdown(6.0f, [&timeUps] { ++timeUps; });
    Restart();
    EXPECT_TRUE(hud.IsBarFilling());
    RunTo(screen, 0.5f);
    EXPECT_NEAR(hud.GetBarValue(), 0.5f, 0.01f) << "one bar a second";
    RunTo(screen, 1.01f);
    EXPECT_NEAR(hud.GetBarValue(), 1.0f, 0.001f);
    EXPECT_TRUE(hud.IsCountdownRunning());
    EXPECT_NEAR(hud.GetTimeLeft(), 60.0f, 0.01f);

    // Busy (the in-game menu): the bar and the time stand still.
    RunTo(screen, 11.0f);
    const float bar = hud.GetBarValue();
    EXPECT_NEAR(bar, 50.0f / 60.0f, 0.01f);
    hud.PushBusy();
    // These ten seconds pass with the HUD busy and are not taken off. They push the end from 61 s
    // to 71 s, which is why the checks below stand at 70.9 and 71.1.
    RunTo(screen, 21.0f);
    EXPECT_EQ(hud.GetBarValue(), bar);
    EXPECT_NEAR(hud.GetTimeLeft(), 50.0f, 0.01f);
    hud.PopBusy();

    RunTo(screen, 70.9f);
    EXPECT_EQ(timeUps, 0);
    EXPECT_GT(hud.GetBarValue(), 0.0f);
    RunTo(screen, 71.1f);
    EXPECT_EQ(timeUps, 1) << "60 s of play after the fill";
    EXPECT_EQ(hud.GetBarValue(), 0.0f);
    EXPECT_EQ(hud.GetTimeLeft(), 0.0f);
    EXPECT_FALSE(hud.IsCountdownRunning());
    RunTo(screen, 80.0f);
    EXPECT_EQ(timeUps, 1);
}

TEST_F(PanelTest, ABarStartedAgainFillsToWhereItWasAndDrainsFromThere)
{
    int timeUps = 0;
    HudScreen& screen = RunningCountdown(timeUps);
    TMenuWidget& hud = screen.Hud();
    // The bar alone: an empty one brings no finish button that would keep it from starting.
    hud.SetEndOnEmptyAllowed(false);
    // At 31 s one second went into the fill and 30 into the drain, so half of the bar is left.
    RunTo(screen, 31.0f);
    EXPECT_NEAR(hud.GetBarValue(), 0.5f, 0.001f);
    // This callback adds 10 where the first adds 1, so the final value tells which of them was
    // called, and how often.
    hud.StartCountdown(60.0f, [&timeUps] { timeUps += 10; });
    Restart();
    EXPECT_EQ(hud.GetBarValue(), 0.0f);
    // The bar drops to 0 and climbs at one bar a second, so it is back at 0.5 after half a second.
    // From there 30 s remain, and the end falls at 30.5 s.
    RunTo(screen, 0.51f);
    EXPECT_NEAR(hud.GetBarValue(), 0.5f, 0.001f);
    EXPECT_TRUE(hud.IsCountdownRunning());
    RunTo(screen, 30.4f);
    EXPECT_EQ(timeUps, 0);
    RunTo(screen, 30.6f);
    EXPECT_EQ(timeUps, 10) << "the callback of the last start";

    // A bar just full is left alone.
    hud.StartCountdown(60.0f, {});
    // Stepping by hand stops at the very step that ends the fill, before any of the drain. Only
    // there is the value exactly 1.
    while (hud.IsBarFilling()) {
        screen.Update();
        screen.UpdateTime(kFine);
    }
    EXPECT_EQ(hud.GetBarValue(), 1.0f);
    hud.StartCountdown(60.0f, {});
    EXPECT_FALSE(hud.IsBarFilling());
    EXPECT_TRUE(hud.IsCountdownRunning());

    // Outside mode 2 the panel changes first and the bar starts when the change ends.
    hud.SetPanelMode(0);
    // The result tells whether a fill was started. It is false in mode 0, where there is no bar to
    // fill, true in mode 2 further down, and false again while that fill runs.
    EXPECT_FALSE(hud.RefillCountdown());
    hud.StartCountdown(60.0f, {});
    EXPECT_TRUE(hud.IsPanelChanging());
    EXPECT_FALSE(hud.IsBarFilling());
    Restart();
    RunTo(screen, 2.02f);
    EXPECT_EQ(hud.GetPanelMode(), 2);
    EXPECT_FALSE(hud.IsPanelChanging());
    EXPECT_TRUE(hud.RefillCountdown());
    EXPECT_TRUE(hud.IsBarFilling());
    EXPECT_FALSE(hud.RefillCountdown()) << "not while it fills";
}

TEST_F(PanelTest, TheBarShowsAWidthOfItsImageByItsValue)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    const struct {
        float value;
        // The width is 190 + 200 * value, with the value held between 0 and 1. So 0.5 gives 290,
        // while -1 and 2 give the widths of 0 and 1. The height is the image's full 20 pixels.
        float width;
    } cases[] = {{0.0f, 190.0f}, {0.5f, 290.0f}, {1.0f, 390.0f}, {-1.0f, 190.0f}, {2.0f, 390.0f}};
    for (const auto& c : cases) {
        hud.SetProgress(c.value);
        EXPECT_FLOAT_EQ(Image(hud, "_root.Progress").GetSourceRect().mWidth, c.width) << c.value;
        EXPECT_FLOAT_EQ(Image(hud, "_root.Progress").GetSourceRect().mHeight, 20.0f);
        EXPECT_TRUE(Shown(hud, "_root.Progress"));
    }
}

TEST_F(PanelTest, AnEmptyBarBringsTheFinishButtonAndTheSparks)
{
    int timeUps = 0;
    HudScreen& screen = RunningCountdown(timeUps);
    TMenuWidget& hud = screen.Hud();
    const Brio::ClipPtr root = hud.GetScene()->GetClip("_root");
    // Counted before the bar runs empty. The sparks are a clip added to the root for a time, so a
    // count one higher, and later the old one, shows them come and go.
    const int clips = root->GetChildCount();
    RunTo(screen, 61.1f);
    ASSERT_EQ(timeUps, 1);
    EXPECT_EQ(Played("SND_COMMON_ON_TIME_END"), 1);
    ASSERT_EQ(root->GetChildCount(), clips + 1) << "the sparks' clip";
    // The new clip is the last child, as it is added behind those of the scene.
    const Brio::ClipPtr sparks = root->GetChild(root->GetChildCount() - 1);
    EXPECT_TRUE(boost::dynamic_pointer_cast<Brio::TParticleControler>(sparks->GetContent()));
    EXPECT_NEAR(sparks->GetAbsolutePosition().x, 347.0f, 0.01f);
    RunTo(screen, 61.8f);
    EXPECT_NEAR(sparks->GetAbsolutePosition().y, 684.0f + 58.0f, 2.0f) << "down first";
    // The bar ran empty at about 61 s and the sparks last 3.2 s. They are still there at 64.2 s
    // and gone two tenths later.
    RunTo(screen, 64.2f);
    EXPECT_EQ(root->GetChildCount(), clips + 1);
    RunTo(screen, 64.4f);
    EXPECT_EQ(root->GetChildCount(), clips) << "gone after 3.2 s";

    // The empty bar brought the button, as it may end the game: slid up, then bouncing.
    Brio::ButtonEx& button = *hud.GetEndButton();
    EXPECT_TRUE(hud.IsEndButtonShown());
    EXPECT_TRUE(TakesMouse(button));
    const Brio::ClipPtr clip = hud.GetScene()->GetClip("_root.MinigameEndButt.ButtonClip");
    EXPECT_NEAR(clip->GetAbsolutePosition().y, 790.0f - 54.0f, 1.0f) << "slid up";
    EXPECT_TRUE(clip->GetTransModifier()) << "then bouncing";

    // The button skips the minigame; the next start hides it and fills the bar.
    Click(button);
    EXPECT_EQ(screen.skips, 1);
    EXPECT_EQ(Played("SND_COMMON_MENUCLICK"), 1);
    EXPECT_FALSE(TakesMouse(button));
    EXPECT_TRUE(hud.IsEndButtonShown());
    EXPECT_TRUE(hud.IsEndButtonUsed());
    hud.StartCountdown(60.0f, {});
    EXPECT_FALSE(hud.IsEndButtonShown());
    EXPECT_TRUE(hud.IsBarFilling());

    // Shown and not used: a start leaves the button and starts nothing.
    Restart();
    // The fill from the start above is over by now, so a bar that fills after the next call could
    // only come from that call.
    RunTo(screen, 2.0f);
    hud.ShowMinigameEndButton();
    hud.StartCountdown(60.0f, {});
    EXPECT_TRUE(hud.IsEndButtonShown());
    EXPECT_TRUE(TakesMouse(button));
    EXPECT_FALSE(hud.IsBarFilling());
}

TEST_F(PanelTest, TheFinishButtonComesWithAnEmptyBarOnlyWhenThatMayEndTheGame)
{
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        HudScreen& screen = MakeScreen();
        TMenuWidget& hud = screen.Hud();
        hud.SetEndOnEmptyAllowed(allowed);
        hud.SetPanelMode(2);
        // No time-up callback, as the screens that are not puzzle minigames start it.
        hud.StartCountdown(60.0f, {});
        Restart();
        // The bar is empty at 61 s. The checks on both sides of it tie the button to the empty bar
        // and not to the end of the fill at 1 s.
        RunTo(screen, 60.9f);
        EXPECT_FALSE(hud.IsEndButtonShown()) << "not before the bar is empty";
        RunTo(screen, 61.1f);
        EXPECT_EQ(hud.IsEndButtonShown(), allowed);
        EXPECT_EQ(TakesMouse(*hud.GetEndButton()), allowed);
        // Refreshing an empty bar must not bring a button that is not allowed, nor take away one
        // that is there.
        hud.RefreshProgress();
        EXPECT_EQ(hud.IsEndButtonShown(), allowed);
    }
}

TEST_F(PanelTest, TheFinishButtonShownWhileItsHideSlidesStandsAllUp)
{
    // The button's clip rests at y 790 in the fixture's scene; shown it stands 54 pixels up.
    constexpr float kDown = 790.0f;
    constexpr float kUp = kDown - 54.0f;
    // The times are absolute seconds since Restart. They have to rise within a case, because RunTo
    // does not go back.
    struct Action {
        float at;
        bool show;
    };
    // The last action decides where the button ends, whatever slide it interrupts. The hide begins
    // at 1.0 s, so showing again at 1.05 and 1.4 meets its slide near the start and further on.
    const struct {
        const char* name;
        std::vector<Action> actions;
        float y;
    } cases[] = {
        {"hidden after standing up", {{0.0f, true}, {1.0f, false}}, kDown},
        {"shown again early in the hide's slide", {{0.0f, true}, {1.0f, false}, {1.05f, true}}, kUp},
        {"shown again late in the hide's slide", {{0.0f, true}, {1.0f, false}, {1.4f, true}}, kUp},
        {"shown again while its show slides", {{0.0f, true}, {0.1f, true}}, kUp},
        {"hidden while its show slides", {{0.0f, true}, {0.05f, false}}, kDown},
        {"hidden and shown within its show's slide", {{0.0f, true}, {0.05f, false}, {0.1f, true}}, kUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HudScreen& screen = MakeScreen();
        TMenuWidget& hud = screen.Hud();
        const Brio::ClipPtr clip = hud.GetScene()->GetClip("_root.MinigameEndButt.ButtonClip");
        ASSERT_TRUE(clip);
        Restart();
        for (const Action& action : c.actions) {
            RunTo(screen, action.at);
            if (action.show)
                hud.ShowMinigameEndButton();
            else
                hud.HideMinigameEndButton();
        }
        // Four seconds after the last action the slides are over, and the button must stand at its
        // place and not part of the way. It takes the mouse only when it stands up.
        RunTo(screen, c.actions.back().at + 4.0f);
        EXPECT_NEAR(clip->GetAbsolutePosition().y, c.y, 1.0f);
        EXPECT_EQ(TakesMouse(*hud.GetEndButton()), c.y == kUp);
    }
}

TEST_F(PanelTest, TheSparksGoWithTheScreen)
{
    int timeUps = 0;
    HudScreen& screen = RunningCountdown(timeUps);
    TMenuWidget& hud = screen.Hud();
    const Brio::ClipPtr root = hud.GetScene()->GetClip("_root");
    const int clips = root->GetChildCount();
    RunTo(screen, 61.1f);
    ASSERT_EQ(root->GetChildCount(), clips + 1);
    // The sparks have lasted only a tenth of a second here. They must go with the call itself, as
    // no step runs after it.
    hud.OnScreenRemoved();
    EXPECT_EQ(root->GetChildCount(), clips);
}

TEST_F(PanelTest, TheExitButtonLeavesTheMinigameExceptDuringAChange)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    Brio::ButtonEx& exit = *hud.GetExitMinigameButton();
    EXPECT_FALSE(TakesMouse(exit));
    hud.EnableMinigameExit(true);
    EXPECT_TRUE(TakesMouse(exit));
    EXPECT_TRUE(Shown(hud, "_root.ExMin"));

    hud.ChangePanelMode(2, {});
    // The button is enabled and takes the click, or Click would fail. The change under way makes
    // the HUD ignore it, so exits stays 0.
    Click(exit);
    EXPECT_EQ(screen.exits, 0);
    Restart();
    RunTo(screen, 2.1f);
    Click(exit);
    EXPECT_EQ(screen.exits, 1);
    // HudScreen counts the request and passes it on to GamesBase, so the minigame is really left
    // and the screen closed, once each.
    EXPECT_TRUE(screen.IsMinigameLeft());
    EXPECT_EQ(screen.closes, 1);

    hud.EnableMinigameExit(false);
    EXPECT_FALSE(TakesMouse(exit));
    EXPECT_FALSE(Shown(hud, "_root.ExMin"));

    // The mode swaps two label clips on the same button. Switching it both ways shows that exactly
    // one of them is visible each time.
    hud.SetEndButtonSkipMode(true);
    EXPECT_FALSE(Shown(hud, "_root.MinigameEndButt.ButtonClip.FinishText"));
    EXPECT_TRUE(Shown(hud, "_root.MinigameEndButt.ButtonClip.SkipText"));
    hud.SetEndButtonSkipMode(false);
    EXPECT_TRUE(Shown(hud, "_root.MinigameEndButt.ButtonClip.FinishText"));
    EXPECT_FALSE(Shown(hud, "_root.MinigameEndButt.ButtonClip.SkipText"));
}

} // namespace
