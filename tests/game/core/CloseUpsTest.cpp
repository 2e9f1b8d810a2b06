// Close-ups, highlights, the cursor moved along a path and the reveals of the game screen,
// against a real zoom manager and input manager.
#include "CoreTestSupport.h"
#include "HintTestSupport.h"

#include "framework/input/InputManager.h"
#include "framework/input/ZoomManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Path.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/NotebookInfo.h"

#include <boost/make_shared.hpp>

using namespace BrioTest;

namespace {

// Makes protected members of the game screen public, so the tests can look at the hint boxes, the
// highlighting and the trace's blocking button directly.
class CloseUpScreen : public TestScreen {
public:
    using Brio::GamesBase::mHintBox1;
    using Brio::GamesBase::mHintBox2;
    using Brio::GamesBase::mHighlighting;
    using Brio::GamesBase::mTraceBlockButton;
};

// Sets up a screen in a widget manager with a zoom manager, an input manager and a notebook, all
// reachable through the objects of the base fixture. Tests that need a scene of their own create
// further screens beside this one.
class CloseUpsTest : public CoreTest {
protected:
    CloseUpsTest() : fontScope(&font), spotScope(&spot)
    {
        // The window is twice the game area: a scene point must not move by the window's scale.
        zoom->Init();
        zoom->SetGameSize(1024, 768);
        zoom->SetCenter(512, 384);
        zoom->SetZoom(0);
        // 2048 by 1536 is exactly double the 1024 by 768 game area, so a coordinate wrongly passed
        // through the window's scale comes out doubled: 600 would become 1200.
        zoom->SetWindowSize(2048, 1536, false);
        zoom->Update();
        const Brio::ZoomRect game{0, 0, 1024, 768};
        zoom->SetAreas(Brio::ZoomAreas{game, game});
        zoom->Update();
        system->mZoomManager = zoom;
        input->SetZoomManager(zoom.get());
        system->mInputManager = input;
        // The message position is static and shared by all screens, so it is set here and again in
        // the destructor; otherwise one test's position could reach the next. The 50 is the normal
        // message height that the tests compare with.
        Brio::GamesBase::SetMessagePosition(0.0f, 50.0f, 0.0f);
        manager.AddWidget(&screen);
        // Has to follow the line above: adding the screen is what makes the spawner create the
        // HUD, and this picks up the latest one.
        hud = app.spawner->last;
        const char* const regions[] = {"R"};
        const char* const locations[] = {"LocA"};
        // The region comes before its location, which is filed under it by name. The trace and
        // observation tests write their notes to LocA.
        notebook.AddRegions(regions, 1);
        notebook.AddLocations("R", locations, 1);
        app.notebook = &notebook;
        // Drops what the setup itself logged, so the tests can compare exact entries.
        app.log.clear();
    }
    ~CloseUpsTest() override
    {
        // The screen comes out of the manager while both still exist, since members are destroyed
        // only after this body.
        manager.RemoveWidget(&screen);
        Brio::GamesBase::SetMessagePosition(0.0f, 50.0f, 0.0f);
    }

    // Declaration order matters from here on: the font and the spot image are declared before the
    // scopes that point to them, so they are destroyed after them. The manager likewise outlives
    // the screen.
    FixedFont font;
    ScopedHintFont fontScope;
    SizedImage spot{64, 64};
    ScopedSpotImage spotScope;
    std::shared_ptr<Brio::IZoomManager> zoom = std::make_shared<Brio::IZoomManager>();
    std::shared_ptr<Brio::InputManager> input = std::make_shared<Brio::InputManager>();
    Brio::WidgetManager manager{nullptr};
    Brio::NotebookInfo notebook;
    CloseUpScreen screen;
    boost::shared_ptr<RecordingHud> hud;
};

} // namespace

TEST_F(CloseUpsTest, APointerPointsAtTheScenePointWhateverTheWindowsScale)
{
    // The scene centre is (512, 384). The point lies right of it and above it, so the pointer
    // starts at 600 - 120 = 480 and 200 + 120 = 320.
    screen.ZoomToPoint(600.0f, 200.0f);
    ASSERT_TRUE(screen.mHintBox2);
    const Brio::PointingHint& box = *screen.mHintBox2;
    EXPECT_TRUE(box.IsVisible());
    EXPECT_EQ(box.mMouseImage, -1);
    EXPECT_FLOAT_EQ(box.GetToX(), 600.0f);
    EXPECT_FLOAT_EQ(box.GetToY(), 200.0f);
    EXPECT_FLOAT_EQ(box.GetFromX(), 480.0f) << "120 pixels towards the screen centre";
    EXPECT_FLOAT_EQ(box.GetFromY(), 320.0f);
    EXPECT_TRUE(zoom->IsLocked());
    EXPECT_FLOAT_EQ(static_cast<float>(zoom->GetZoom()), 0.0f);

    // A tutorial message pointed at a spot in the upper middle is shown 300 pixels lower.
    screen.ShowTutorialMessageAt("TUT", 600.0f, 150.0f, boost::function<void()>(), false, false);
    // The usual height of 50 plus the shift of 300.
    EXPECT_FLOAT_EQ(screen.GetMessageRect()[1], 350.0f);
    EXPECT_FLOAT_EQ(screen.mHintBox1->GetFromX(), 480.0f) << "on the right: 120 pixels to the left";
    EXPECT_FALSE(screen.mHintBox1->GetShowFrame());
    screen.CloseMessage();
    EXPECT_FALSE(zoom->IsLocked());
}

TEST_F(CloseUpsTest, AWidgetInCloseUpAloneTakesTheMouseUntilItEnds)
{
    Brio::ButtonEx widget(7, nullptr);
    // The centre is 100 + 50 / 2 = 125 and 40 + 20 / 2 = 50. It lies left of and above the scene
    // centre, so 120 is added on both axes, giving 245 and 170.
    widget.Resize(100.0f, 40.0f, 50.0f, 20.0f);
    manager.AddWidget(&widget);
    // A message is already open when the close-up begins, yet the two together may disable the
    // HUD's buttons only once in the log.
    screen.ShowMessage("MSG", 10, 0.5f);
    int ended = 0;
    screen.ZoomOnWidget(&widget, [&ended] { ++ended; }, 2, 0.5f);
    EXPECT_TRUE(manager.mExclusiveMouse);
    EXPECT_TRUE(widget.mExclusiveAllowed);
    EXPECT_EQ(screen.mHintBox2->mMouseImage, 2);
    EXPECT_FLOAT_EQ(screen.mHintBox2->GetToX(), 125.0f) << "the widget's centre, not moved by the window's scale";
    EXPECT_FLOAT_EQ(screen.mHintBox2->GetToY(), 50.0f);
    EXPECT_FLOAT_EQ(screen.mHintBox2->GetFromX(), 245.0f) << "the frame 120 pixels towards the screen centre";
    EXPECT_FLOAT_EQ(screen.mHintBox2->GetFromY(), 170.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(zoom->GetZoom()), 0.5f);
    EXPECT_TRUE(zoom->IsLocked());
    EXPECT_EQ(EntriesOf(app.log, "hud.DisableButtons"), GameLog{"hud.DisableButtons true"});

    screen.EndZoomOnWidget(&widget);
    // The second call comes with the close-up already over and must neither run the callback nor
    // change anything again.
    screen.EndZoomOnWidget(&widget);
    EXPECT_EQ(ended, 1) << "the callback runs once";
    EXPECT_FALSE(manager.mExclusiveMouse);
    EXPECT_FALSE(widget.mExclusiveAllowed);
    EXPECT_FALSE(zoom->IsLocked());
    EXPECT_EQ(EntriesOf(app.log, "hud.DisableButtons").back(), "hud.DisableButtons false");

    screen.ZoomOnWidget(nullptr, [&ended] { ++ended; }, 0, 1.0f);
    screen.ZoomOnWidgetWithCallback(nullptr, [&ended] { ++ended; }, 0, 1.0f);
    EXPECT_FALSE(manager.mExclusiveMouse) << "nothing for no widget";
    // The widget is local to the test while the manager belongs to the fixture, so it has to leave
    // the manager before it is destroyed. The same goes for the other tests with a local widget.
    manager.RemoveWidget(&widget);
}

TEST_F(CloseUpsTest, ACloseUpKeepsTheMouseWhenAScreenAboveItLeavesAndGivesItBackWhenItsScreenDoes)
{
    Brio::ButtonEx widget(7, nullptr);
    widget.Resize(100.0f, 40.0f, 50.0f, 20.0f);
    manager.AddWidget(&widget);
    screen.ZoomOnWidget(&widget, boost::function<void()>(), 0, 0.5f);
    {
        // A second screen comes and goes above the close-up. Its removal must not release a mouse
        // hold that belongs to the screen beneath.
        TestScreen above;
        manager.AddWidget(&above);
        manager.RemoveWidget(&above);
    }
    EXPECT_TRUE(manager.mExclusiveMouse) << "the close-up beneath still holds the mouse";

    manager.RemoveWidget(&screen);
    EXPECT_FALSE(manager.mExclusiveMouse) << "its own screen's removal ends the hold";
    // Puts the screen back, because the fixture's destructor takes it out of the manager once
    // more.
    manager.AddWidget(&screen);
    manager.RemoveWidget(&widget);
}

TEST_F(CloseUpsTest, ASecondHighlightReplacesTheFirstOnesEnd)
{
    screen.HighlightPoint(100.0f, 100.0f, 2.0f, 170, 250, 0.2f);
    EXPECT_TRUE(screen.IsOverlayShown());
    EXPECT_EQ(screen.mHighlighting->GetSpotCount(), 1u);
    screen.UpdateTime(1.0f);
    // Starts 1 s into a highlight of 2 s. The first would end at 2 s, the second ends at 1 + 3 = 4
    // s. The check at 2.5 s falls between the two, and the one at 4.1 s falls just after the
    // second.
    screen.StartHighlighting(3.0f, 192, 0.2f);
    EXPECT_EQ(screen.AddHighlightSpot(200, 200, 100), 0);
    screen.UpdateTime(1.5f);
    EXPECT_TRUE(screen.IsOverlayShown()) << "the first end is gone";
    screen.UpdateTime(1.6f);
    EXPECT_FALSE(screen.IsOverlayShown());
    // Two highlights ran, but the buttons are disabled and enabled once: the replacement neither
    // repeats the first call nor lets the buttons go in between.
    EXPECT_EQ(EntriesOf(app.log, "hud.DisableButtons"),
              (GameLog{"hud.DisableButtons true", "hud.DisableButtons false"}));
    // Hiding the overlay starts a fade of 0.2 s, so the highlighting is finished only after a
    // little more time.
    screen.UpdateTime(0.3f);
    EXPECT_TRUE(screen.mHighlighting->IsFinished());
}

TEST_F(CloseUpsTest, TheCursorFollowsThePathForItsDuration)
{
    // The path has its own length of 1, while the move takes 2 s, so path time is stretched to the
    // move: after 1 s the cursor is halfway, at (50, 20), and after 1.5 s at x = 75.
    const auto path = boost::make_shared<Brio::LinePath>(1.0f, 100.0f, 40.0f);
    screen.MoveCursorAlongPath(path, 2.0f);
    screen.UpdateTime(1.0f);
    EXPECT_FLOAT_EQ(input->GetMousePosition().x, 50.0f);
    EXPECT_FLOAT_EQ(input->GetMousePosition().y, 20.0f);
    EXPECT_FLOAT_EQ(zoom->GetCursorGamePos().x, 50.0f);
    screen.UpdateTime(0.5f);
    EXPECT_FLOAT_EQ(input->GetMousePosition().x, 75.0f);
    // Goes past the end, to 2.5 s, so both the path and its command must be gone.
    screen.UpdateTime(1.0f);
    EXPECT_FALSE(screen.GetCursorPath()) << "the move ended with its command";
    EXPECT_TRUE(screen.GetPendingCommands().empty());

    // A new move ends the running one.
    screen.MoveCursorAlongPath(path, 2.0f);
    const auto first = screen.GetCursorPathCommand();
    screen.MoveCursorAlongPath(path, 4.0f);
    EXPECT_FALSE(first->IsAlive());
    // Clears the running move, so that the case below starts with none.
    screen.EndCursorMove();

    // Duration 0 moves nothing and ends when its command ends.
    input->SetMousePosition(5.0f, 5.0f);
    screen.MoveCursorAlongPath(path, 0.0f);
    screen.UpdateTime(0.1f);
    EXPECT_FLOAT_EQ(input->GetMousePosition().x, 5.0f);
    EXPECT_FALSE(screen.GetCursorPath());
}

TEST_F(CloseUpsTest, ATraceNearTheTopIsCommentedLowerAndCountedOnce)
{
    app.properties["CHILD_TRACE_REVEALED"] = 25;
    // A separate screen with its own scene, never added to the manager. It is attached to the
    // player's statistics, since the test checks that the find is counted there.
    CloseUpScreen traced;
    traced.ShowScene(MakeScene());
    player->GetStatsCollector()->AttachGame(&traced);
    // Cleared after the scene is shown, so only entries of the reveal remain.
    app.log.clear();
    const float seconds = traced.RevealTrace(500.0f, 150.0f, "LocA", "TRACE_BOOT", "NOTE_BOOT",
                                             "MSG_TRACE_BOOT_SEEN", 0.5f, false);
    EXPECT_FLOAT_EQ(seconds, 3.0f);
    EXPECT_FLOAT_EQ(traced.GetMessageRect()[1], 350.0f) << "(500, 150) in the game lies under the message";
    EXPECT_TRUE(traced.mTraceBlockButton == nullptr || traced.mTraceBlockButton->GetHitWhenHidden());
    EXPECT_TRUE(traced.IsOverlayShown());
    EXPECT_EQ(traced.mHighlighting->GetSpotCount(), 1u);
    EXPECT_EQ(player->miPoints, 25);
    EXPECT_EQ(EntriesOf(app.log, "stats.OnTraceFound").size(), 1u);
    EXPECT_NE(FindInLog(app.log, "hud.NotifyNewNote"), -1);
    EXPECT_NE(FindInLog(app.log, "hud.FlyToJournal 500 150"), -1);
    ASSERT_EQ(notebook.GetNotes().size(), 1u);
    EXPECT_EQ(notebook.GetNotes()[0].type, Brio::NotebookInfo::kTraceNote);
    // The content equals the text's key, so a text without an entry shows up as its own name here.
    EXPECT_EQ(notebook.GetNotes()[0].content, L"NOTE_BOOT");

    // The lowered position applies to the trace's own message only; the next one has to return to
    // 50.
    traced.ShowMessage("MSG_NEXT", 5, 0.5f);
    EXPECT_FLOAT_EQ(traced.GetMessageRect()[1], 50.0f) << "the following message is back";

    app.log.clear();
    // The last argument marks the trace as already counted: points and statistics stay as they
    // were, while the note is still added and the message shown. At y = 600 the spot is clear of
    // the message, which therefore stays at 50.
    traced.RevealTrace(100.0f, 600.0f, "LocA", "TRACE_HAT", "NOTE_HAT", "MSG_HAT", 0.5f, true);
    EXPECT_EQ(player->miPoints, 25) << "already counted: no points";
    EXPECT_EQ(EntriesOf(app.log, "stats.OnTraceFound").size(), 0u);
    EXPECT_EQ(StatsRecord(traced)->iTracesFound, 1);
    EXPECT_EQ(traced.GetMessageRect()[1], 50.0f);
    EXPECT_TRUE(traced.IsMessageVisible());
    EXPECT_EQ(notebook.GetNotes().size(), 2u);
    // The scene is cleared while the screen is still whole, before it goes out of scope.
    traced.ClearScene();
}

TEST_F(CloseUpsTest, AnObservationPlaysScoresAndNotes)
{
    app.properties["OBSERVABLE_REVEALED"] = 10;
    CloseUpScreen observer;
    observer.ShowScene(MakeScene());
    player->GetStatsCollector()->AttachGame(&observer);
    app.log.clear();
    observer.RevealObservable(300.0f, 400.0f, "LocA", "OBS_MOON", "NOTE_MOON", "MSG_MOON", 0.5f);
    EXPECT_EQ(player->miPoints, 10);
    EXPECT_EQ(EntriesOf(app.log, "stats.OnObservableFound").size(), 1u);
    EXPECT_EQ(StatsRecord(observer)->iObservablesFound, 1);
    EXPECT_TRUE(observer.IsMessageVisible());
    // The clip's name ends in the observation's own id, so it can be looked up by that id.
    const auto clip = observer.OwnedScene()->GetClip("_root.__ObsParticleClipOBS_MOON");
    ASSERT_TRUE(clip) << "the effect's clip stands at the spot";
    EXPECT_FLOAT_EQ(clip->GetAbsolutePosition().x, 300.0f);
    ASSERT_EQ(notebook.GetNotes().size(), 1u);
    EXPECT_EQ(notebook.GetNotes()[0].type, Brio::NotebookInfo::kObservationNote);
    observer.ClearScene();
}

TEST_F(CloseUpsTest, AStoryNoteGathersTheNumberedTexts)
{
    // The numbered keys begin at 1, so with STORY_A1 absent there is nothing to gather and no
    // empty note may appear.
    screen.AddStoryNote("STORY_A", "LocA");
    EXPECT_TRUE(notebook.GetNotes().empty()) << "no STORY_A1: no note";
}

TEST_F(CloseUpsTest, AMajorHintStartsOnTheNextTickAndUnzooms)
{
    // The hint object is there once the scene is ready, so this call has to come before any use of
    // it.
    screen.OnSceneReady(false);
    ASSERT_TRUE(app.majorHint);
    const auto scene = MakeScene();
    // Zoomed in beforehand, so that the hint has something to undo; the unzooming begins at once,
    // before the hint is active.
    zoom->SetZoom(1.0);
    screen.ShowMajorHint(scene);
    EXPECT_EQ(app.majorHint->scene, scene);
    EXPECT_FLOAT_EQ(app.majorHint->displayTime, 300.0f);
    EXPECT_FALSE(app.majorHint->active);
    EXPECT_TRUE(zoom->IsAnimating());
    // A step of zero seconds is enough: the start waits for the next update, not for time to pass.
    screen.UpdateTime(0.0f);
    EXPECT_TRUE(app.majorHint->active);
}
