// The game screen: construction, the per-frame order, the current game, closing and leaving,
// clicks and keys, clearing the scene and the hidden-object list links.
#include "CoreTestSupport.h"

#include "framework/scene/SceneOwner.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"

#include <boost/make_shared.hpp>

using namespace BrioTest;
using Brio::GamesBase;

namespace {

// Hud casts without a check and dereferences the pointer, so use it only for a screen made while
// the recording spawner is installed; a screen made without a spawner has no HUD at all.
class GamesBaseTest : public CoreTest {
protected:
    // The screen's HUD as the spawner made it.
    RecordingHud& Hud(GamesBase& screen) { return static_cast<RecordingHud&>(*screen.GetHud()); }
};

// Exposes the screen's message fields to the tests.
class MessageScreen : public TestScreen {
public:
    // Stores the rectangle as left, top, width and height, not as two corners. The show time of 5
    // keeps the end well beyond the 0.8 that MessageFading looks for, so a message just shown does
    // not count as fading.
    void ShowMessageAt(float x, float y, float w, float h, bool clickCloses)
    {
        mMessageHint->Show(5.0f);
        mMessageRect[0] = x;
        mMessageRect[1] = y;
        mMessageRect[2] = w;
        mMessageRect[3] = h;
        mMessageClickClose = clickCloses;
    }
    bool MessageVisible() const { return mMessageHint->IsVisible(); }
    // A hidden message fades out rather than vanishing at once, so the tests look at the time
    // left: at most 0.8 means it was told to go. The 1e-9 allows for rounding when exactly 0.8 is
    // left.
    bool MessageFading() const { return mMessageHint->GetEndTime() - mMessageHint->GetElapsed() <= 0.8 + 1e-9; }
    void OnMessageClosed(boost::function<void()> callback) { mOnMessageClosed = std::move(callback); }
};

} // namespace

TEST_F(GamesBaseTest, ConstructionTakesThePointValuesAGameIdAndAHud)
{
    // The values must be in place before the screens are made, because the constructor reads them;
    // the two numbers differ so that a mix-up of the properties would show.
    app.properties = {{"OBSERVABLE_REVEALED", 25}, {"CHILD_TRACE_REVEALED", 40}};
    TestScreen first;
    TestScreen second;
    EXPECT_EQ(first.ObservablePoints(), 25);
    EXPECT_EQ(first.TracePoints(), 40);
    // Ids are handed out in the order of construction, so this holds only while no other screen is
    // made between the two.
    EXPECT_EQ(second.GetGameId(), first.GetGameId() + 1);
    ASSERT_TRUE(first.GetHud());
    EXPECT_NE(first.GetHud(), second.GetHud());
    EXPECT_FALSE(first.IsSceneReady());

    // Without an application or a spawner: no points and no HUD.
    Brio::SetMenuSpawner(nullptr);
    Brio::SetGameApp(nullptr);
    TestScreen bare;
    EXPECT_FALSE(bare.GetHud());
    EXPECT_EQ(bare.ObservablePoints(), 0);
    EXPECT_EQ(bare.TracePoints(), 0);
    // Registers the application again before the end of the scope, so that the three screens are
    // destroyed with it in place.
    Brio::SetGameApp(&app);
}

TEST_F(GamesBaseTest, AFrameRunsInItsFixedOrder)
{
    TestScreen screen;
    const boost::shared_ptr<Brio::Scene> scene = MakeScene();
    scene->SetClipContent("_root.Door", boost::make_shared<LoggingContent>(app.log));
    screen.ShowScene(scene);
    const auto list = boost::make_shared<RecordingList>("List", app.log);
    screen.RegisterHiddenObjectsList(list);
    // With both times zero the command is due in the first frame, so the single UpdateTime below
    // has to run it.
    screen.AddCommand([this] { app.log.push_back("command"); }, 0.0f, 0.0f);
    screen.StartTimer("HO");
    player->GetStatsCollector()->AttachGame(&screen);
    // The set-up above may log too; clearing here leaves only the entries of the one frame for the
    // comparison.
    app.log.clear();

    screen.UpdateTime(0.5f);

    // The whole log is compared, so an extra call fails just as a swapped one does. Commands come
    // before the lists and the scene, which means that what a command changes is seen by both in
    // the same frame, and the HUD ticks after them all.
    const GameLog expected = {"screens.Update 0.5", "command", "List.Update 0.50", "scene.Update 0.50",
                              "hud.Tick 0.5"};
    EXPECT_EQ(app.log, expected);
    EXPECT_FLOAT_EQ(screen.GetTimer("HO"), 0.5f);
    EXPECT_FLOAT_EQ(player->mfActiveTime, 0.5f);
    EXPECT_FLOAT_EQ(StatsRecord(screen)->fTotalTime, 0.5f);
}

TEST_F(GamesBaseTest, PlayingTimeStopsWhileTheHudIsBusyOrWithoutAProfile)
{
    TestScreen screen;
    screen.StartTimer("T");
    player->GetStatsCollector()->AttachGame(&screen);
    // A busy HUD holds three clocks at once: the screen's timer, the profile's active time and the
    // total time in the statistics record.
    Hud(screen).busy = true;
    screen.UpdateTime(1.0f);
    EXPECT_EQ(screen.GetTimer("T"), 0.0f);
    EXPECT_EQ(player->mfActiveTime, 0.0f);
    EXPECT_EQ(StatsRecord(screen)->fTotalTime, 0.0f);

    // The HUD is freed first, so that in the second frame only the absent profile can be what
    // stops the clocks.
    Hud(screen).busy = false;
    Brio::SetCurrentPlayerProfile(nullptr);
    screen.UpdateTime(1.0f);
    EXPECT_EQ(screen.GetTimer("T"), 0.0f);
    EXPECT_EQ(StatsRecord(screen)->fTotalTime, 0.0f);
}

TEST_F(GamesBaseTest, APausedScreenKeepsItsCommandsButNotItsTimers)
{
    TestScreen screen;
    int runs = 0;
    // Due after 0.5, so a frame of 1.0 would run it if the screen were not paused; zero runs below
    // therefore comes from the pause and not from a delay still running.
    screen.AddCommand([&runs] { ++runs; }, 0.0f, 0.5f);
    screen.StartTimer("T");
    screen.SetPaused(true);
    screen.UpdateTime(1.0f);
    EXPECT_EQ(runs, 0);
    // Pausing holds back the commands only: the timer takes the full 1.0 of the paused frame.
    EXPECT_FLOAT_EQ(screen.GetTimer("T"), 1.0f);
    screen.SetPaused(false);
    screen.UpdateTime(1.0f);
    // The command survived the pause and runs once in the first frame after it, without being
    // repeated for the time missed.
    EXPECT_EQ(runs, 1);
}

TEST_F(GamesBaseTest, TheCurrentGameIsTheScreenThatUpdatedLast)
{
    // Held by pointers so that the minigame can be destroyed halfway through while the location
    // lives on.
    auto location = std::make_unique<TestScreen>();
    auto minigame = std::make_unique<OtherScreen>();
    location->Update();
    EXPECT_EQ(GamesBase::GetCurrent(), location.get());
    EXPECT_EQ(Brio::GetCurrentSceneOwner(), location.get());
    minigame->Update();
    EXPECT_EQ(GamesBase::GetCurrent(), minigame.get());

    // Removing the location while the minigame is current leaves the minigame current.
    Brio::WidgetManager manager(nullptr);
    // The location is added and removed without an update in between, so the minigame is still the
    // last to have updated. Removal may clear the current game only when it is the screen being
    // removed.
    manager.AddWidget(location.get());
    manager.RemoveWidget(location.get());
    EXPECT_EQ(GamesBase::GetCurrent(), minigame.get());

    // Destroying the current game must clear the pointer, or GetCurrent would return a dead
    // screen. There is no fallback to the location, which becomes current again only by its next
    // update.
    minigame.reset();
    EXPECT_EQ(GamesBase::GetCurrent(), nullptr);
    EXPECT_EQ(Brio::GetCurrentSceneOwner(), nullptr);
    location->Update();
    EXPECT_EQ(GamesBase::GetCurrent(), location.get());
}

TEST_F(GamesBaseTest, AddingAndRemovingTellTheStatisticsTheHudAndTheCloseCallback)
{
    TestScreen screen;
    int closed = 0;
    screen.SetOnCloseCallback([&closed] { ++closed; });
    // The notices are static and not held by one screen. Adding a screen puts off a waiting
    // notice: the delay of 1.0 given here is 11.0 afterwards.
    GamesBase::TrophyNotices().push_back(boost::make_shared<Brio::sNewTrophyInfo>(L"Owl", 1.0f));
    Brio::WidgetManager manager(nullptr);

    manager.AddWidget(&screen);
    EXPECT_EQ(app.log.back(), "stats.OnGameStarted TestScreen");
    EXPECT_EQ(app.stats->records.back()->iGameId, screen.GetGameId());
    EXPECT_EQ(CurrentStatsRecord(), StatsRecord(screen));
    EXPECT_FLOAT_EQ(GamesBase::TrophyNotices().front()->delay, 11.0f);

    // Makes this screen the current game; without it the null check at the end could pass even if
    // removal cleared nothing.
    screen.Update();
    app.log.clear();
    manager.mExclusiveMouse = true;  // a close-up of another screen holds the mouse
    manager.RemoveWidget(&screen);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(manager.mExclusiveMouse) << "a hold this screen did not take stays";
    EXPECT_EQ(CurrentStatsRecord(), nullptr) << "the screen left the statistics";
    EXPECT_NE(FindInLog(app.log, "hud.OnScreenRemoved"), -1);
    EXPECT_EQ(GamesBase::GetCurrent(), nullptr);
}

TEST_F(GamesBaseTest, EachScreenMadeHasItsOwnStatisticsRecord)
{
    Brio::WidgetManager manager(nullptr);
    auto first = std::make_unique<TestScreen>();
    const int firstId = first->GetGameId();
    manager.AddWidget(first.get());
    first->UpdateTime(1.0f);
    manager.RemoveWidget(first.get());
    first.reset();

    TestScreen second;
    manager.AddWidget(&second);
    second.UpdateTime(2.0f);
    EXPECT_EQ(EntriesOf(app.log, "stats."),
              (GameLog{"stats.OnGameStarted TestScreen", "stats.OnGameStarted TestScreen"}));
    EXPECT_NE(second.GetGameId(), firstId);
    // The first screen is already destroyed, so its record is looked up by the id saved earlier.
    // Both screens have the same class name, and the different times, 1.0 and 2.0, show that the
    // records are kept apart by id and do not add up to 3.0.
    const Brio::sLevelInfo* kept = Brio::GameStatsCollectorProbe::Record(*player->GetStatsCollector(), firstId);
    ASSERT_NE(kept, nullptr) << "the record outlives its screen";
    EXPECT_FLOAT_EQ(kept->fTotalTime, 1.0f);
    EXPECT_FLOAT_EQ(StatsRecord(second)->fTotalTime, 2.0f);
    manager.RemoveWidget(&second);
}

TEST_F(GamesBaseTest, TheExitButtonSavesFirstThenLeavesToTheMenu)
{
    TestScreen screen;
    // The exit button asks for a save and closes the screen, but marks it as leaving to the menu
    // instead of closing. CloseScreen later chooses its way out by that mark.
    screen.ButtonDepress(Brio::TGameBaseWidget::kExitButton, 0);
    EXPECT_EQ(screen.saveRequests, 1);
    EXPECT_EQ(screen.closes, 1);
    EXPECT_TRUE(screen.IsLeavingToMenu());
    EXPECT_FALSE(screen.IsClosing());
    screen.CloseScreen();
    EXPECT_EQ(app.log.back(), "app.PopToBottomScreen");

    // A plain Close replaces the earlier mark, so the latest request decides: CloseScreen now
    // removes this one screen instead of popping down to the bottom of the stack.
    screen.Close();
    EXPECT_TRUE(screen.IsClosing());
    EXPECT_FALSE(screen.IsLeavingToMenu());
    EXPECT_EQ(screen.closes, 2);
    screen.CloseScreen();
    EXPECT_EQ(app.log.back(), "app.RemoveScreenDeferred TestScreen");

    // Added again, the screen is no longer closing.
    Brio::WidgetManager manager(nullptr);
    manager.AddWidget(&screen);
    EXPECT_FALSE(screen.IsClosing());
    manager.RemoveWidget(&screen);
}

TEST_F(GamesBaseTest, OnlyAReadySceneSavesOnRequest)
{
    TestScreen screen;
    // Before the scene is ready the request is dropped, not kept for later: the count is still 1
    // after the second request, not 2.
    screen.RequestSaveIfReady();
    EXPECT_EQ(screen.saveRequests, 0);
    screen.OnSceneReady(true);
    EXPECT_NE(FindInLog(app.log, "hud.SetPanelMode 0"), -1);
    screen.RequestSaveIfReady();
    EXPECT_EQ(screen.saveRequests, 1);
    screen.ClearScene();
    EXPECT_FALSE(screen.IsSceneReady());
}

TEST_F(GamesBaseTest, KeysGoToTheHudFirstAndEscapeIsTheEscapeButton)
{
    struct EscapeScreen : TestScreen {
        void OnEscape() override { escapes.push_back(GetHud() ? "escape" : "?"); }
        std::vector<std::string> escapes;
    } screen;
    screen.KeyDown(65);
    screen.KeyDown(Brio::TGameBaseWidget::kEscapeKey);
    // The HUD is given the escape key too, here with its code 27, and does not keep it from the
    // screen; key 65 reaches the HUD without causing an escape.
    EXPECT_EQ(EntriesOf(app.log, "hud.KeyDown"), (GameLog{"hud.KeyDown 65", "hud.KeyDown 27"}));
    EXPECT_EQ(screen.escapes, (std::vector<std::string>{"escape"}));
}

TEST_F(GamesBaseTest, AClickInsideAClosingMessageHidesItAndEveryListHearsTheClick)
{
    MessageScreen screen;
    const auto first = boost::make_shared<RecordingList>("A", app.log);
    const auto second = boost::make_shared<RecordingList>("B", app.log);
    screen.RegisterHiddenObjectsList(first);
    screen.RegisterHiddenObjectsList(second);
    int closedCalls = 0;

    struct Case {
        int x, y;
        bool clickCloses;
        bool hidden;
    };
    // The rectangle used is left 10, top 20, width 100, height 40. Its left and top edges belong
    // to it and its right and bottom edges do not, so whole-number hits run from 10 to 109 across
    // and from 20 to 59 down.
    const Case cases[] = {
        {10, 20, true, true},    // the top-left corner is inside
        {110, 20, true, false},  // the right edge is outside
        {50, 60, true, false},   // the bottom edge is outside
        {50, 30, false, false},  // a message that does not close on click
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        screen.ShowMessageAt(10, 20, 100, 40, c.clickCloses);
        // Message and callback are set anew in each round, so no case leans on the one before.
        // Only the first case hides the message, which is why the total after four rounds is 1.
        screen.OnMessageClosed([&closedCalls] { ++closedCalls; });
        app.log.clear();
        screen.MouseUp(c.x, c.y);
        EXPECT_EQ(screen.MessageFading(), c.hidden);
        ASSERT_GE(app.log.size(), 2u);
        // The lists hear the click in the order they were registered, also when the message has
        // just been closed by it.
        EXPECT_EQ(app.log[app.log.size() - 2], "A.OnScreenClick");
        EXPECT_EQ(app.log.back(), "B.OnScreenClick");
    }
    EXPECT_EQ(closedCalls, 1) << "the callback runs once, when the message is hidden";
}

TEST_F(GamesBaseTest, ClearingTheSceneDropsWhatBelongsToIt)
{
    TestScreen screen;
    screen.ShowScene(MakeScene());
    const auto list = boost::make_shared<RecordingList>("A", app.log);
    screen.RegisterHiddenObjectsList(list);
    // The long delay keeps the command waiting, so that only ClearScene can be what empties the
    // queue.
    screen.AddCommand([] {}, 0.0f, 10.0f);
    screen.PlaySound(3, 0, 1.0, true, -1.0f, false);
    screen.OnSceneReady(false);
    player->GetStatsCollector()->AttachGame(&screen);
    app.log.clear();

    screen.ClearScene();
    EXPECT_EQ(screen.GetScene(), nullptr);
    EXPECT_FALSE(screen.FindHiddenObjectsList("A"));
    EXPECT_TRUE(screen.GetPendingCommands().empty());
    EXPECT_TRUE(screen.GetSounds().empty());
    EXPECT_TRUE(app.played.front()->released);
    EXPECT_EQ(FindInLog(app.log, "hud.Build"), -1) << "the screen's own build makes the HUD the first time";
    EXPECT_EQ(FindInLog(app.log, "stats."), -1) << "only a restart counts";
    EXPECT_EQ(StatsRecord(screen)->iPlays, 0);

    // The restart button clears inside its handler: that is a restart, and the HUD is built
    // again.
    app.log.clear();
    screen.ButtonDepress(Brio::TGameBaseWidget::kStartButton, 0);
    EXPECT_EQ(EntriesOf(app.log, "stats."), GameLog{"stats.OnGameRestarted TestScreen"});
    EXPECT_EQ(StatsRecord(screen)->iPlays, 1);
    EXPECT_EQ(EntriesOf(app.log, "hud.Build").size(), 1u);
}

TEST_F(GamesBaseTest, HiddenObjectListsAreLinkedOnceAndForgottenWhenGone)
{
    TestScreen screen;
    auto a = boost::make_shared<RecordingList>("A", app.log);
    auto b = boost::make_shared<RecordingList>("B", app.log);
    auto twin = boost::make_shared<RecordingList>("A", app.log);
    screen.RegisterHiddenObjectsList(a);
    // Registering the same list again adds no second link. The two A updates counted below come
    // from a and its twin; a double link would make three.
    screen.RegisterHiddenObjectsList(a);
    screen.RegisterHiddenObjectsList(b);
    screen.RegisterHiddenObjectsList(twin);
    EXPECT_EQ(screen.FindHiddenObjectsList("A"), a) << "the first list of the name";
    EXPECT_FALSE(screen.FindHiddenObjectsList("AB"));

    app.log.clear();
    screen.UpdateTime(0.25f);
    EXPECT_EQ(EntriesOf(app.log, "A.Update").size(), 2u);
    EXPECT_EQ(EntriesOf(app.log, "B.Update").size(), 1u);

    // Unregistering goes by the object and not by its name, so the twin called A stays and is now
    // the first one found.
    screen.UnregisterHiddenObjectsList(a.get());
    EXPECT_EQ(screen.FindHiddenObjectsList("A"), twin);
    // This drops the last owner of the list without unregistering it. The screen does not keep
    // lists alive, and the next frame has to pass over the one that is gone.
    b.reset();
    app.log.clear();
    screen.UpdateTime(0.25f);
    EXPECT_EQ(EntriesOf(app.log, "B.Update").size(), 0u);
}

TEST_F(GamesBaseTest, HidingOverlaysReEnablesTheHudAndFadesTheHighlight)
{
    struct OverlayScreen : TestScreen {
        void ShowOverlay()
        {
            mOverlayShown = true;
            // Due only after 100, so the command cannot run out by itself during the test.
            mSpotCommand = AddCommand([] {}, 0.0f, 100.0f);
        }
        bool Shown() const { return mOverlayShown; }
    } screen;
    screen.ShowOverlay();
    app.log.clear();
    screen.HideOverlays();
    EXPECT_FALSE(screen.Shown());
    EXPECT_EQ(app.log, (GameLog{"hud.DisableButtons false", "hud.ShowHoleHighlight 0 0 false"}));
    EXPECT_TRUE(screen.GetPendingCommands().empty());
    // A frame of zero length gives the command manager its pass without bringing any delayed
    // command nearer.
    screen.UpdateTime(0.0f);
    EXPECT_TRUE(screen.GetCommandManager().GetCommands().empty()) << "the spot command was removed";
}

TEST_F(GamesBaseTest, TheFadeTimeFadesTheHud)
{
    TestScreen screen;
    // Asking for the fade time also acts: the HUD is told to close over 0.1 while the screen
    // itself reports no fade.
    EXPECT_EQ(screen.GetFadeTime(), 0.0f);
    EXPECT_EQ(app.log.back(), "hud.BeginClose 0.1");
}
