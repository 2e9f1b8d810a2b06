// The window's close request on the screen stack with a fixed time step: the top screen's quit
// question, the retry when no screen can ask, the yes answer that saves and quits, and the
// application's shutdown.
#include "AppTestSupport.h"

#include "game/hud/MenuWidget.h"

using namespace BrioTest;
using Brio::GameApp;

namespace {

// A quarter is exact in binary, so sums of steps such as 2.0 and 4.0 carry no rounding error and
// the tests may compare recorded times with ==. A step like 0.1 would break those comparisons.
constexpr float kStep = 0.25f;

// Writes down when the close request ran, in seconds of its own updates.
class TimedApp : public GameApp {
public:
    explicit TimedApp(AppLog& log) : mLog(&log) {}

    // Both a direct request and the application's own retries come through this override, so one
    // list holds them all in order.
    void HandleCloseRequest() override
    {
        // Run() advances the time before it calls Update(), so a retry made inside an update is
        // stamped with the time at the end of that step.
        requests.push_back(time);
        GameApp::HandleCloseRequest();
    }
    void StopMusicAndSave() override
    {
        // Logged before the base does its work, so the entry marks where this step begins relative
        // to the screens' removal entries.
        mLog->push_back("base shutdown");
        GameApp::StopMusicAndSave();
    }
    void Run(float seconds)
    {
        // The end is fixed before the first step and the time carries over between calls:
        // Run(4.5f) followed by Run(4.0f) covers 0 to 4.5 and then 4.5 to 8.5.
        for (float end = time + seconds; time < end;) {
            time += kStep;
            Update(kStep);
        }
    }

    float time = 0.0f;
    std::vector<float> requests;

private:
    AppLog* mLog;
};

class CloseRequestTest : public AppTest {
protected:
    // The spawner is set through a free function and would outlast the test, while it holds a
    // pointer to the fixture's log. This body runs before the base class's members are destroyed,
    // so the log still exists when the spawner is taken away.
    ~CloseRequestTest() override { Brio::SetMenuSpawner(nullptr); }

    // Call it before making the screens that should get such a HUD. The returned spawner gives the
    // test the HUD made most recently, through its last member.
    std::shared_ptr<QuestionHudSpawner> Huds(bool built)
    {
        auto spawner = std::make_shared<QuestionHudSpawner>(log, built);
        Brio::SetMenuSpawner(spawner);
        return spawner;
    }
};

TEST_F(CloseRequestTest, AGameScreenAsksItsQuitQuestionPausedAndTheYesAnswerSavesAndQuits)
{
    const auto huds = Huds(true);
    TimedApp app(log);
    auto under = std::make_shared<GameScreen>("Location", log);
    auto game = std::make_shared<GameScreen>("Minigame", log);
    app.PushScreen(under, false);
    app.PushScreen(game, false);
    log.clear();

    app.OnCloseRequest();
    EXPECT_EQ(log, (AppLog{"Minigame.OnQuitAsked", "hud.ShowQuitQuestion"}));
    EXPECT_TRUE(game->IsPaused());
    EXPECT_FALSE(under->IsPaused());
    // Ten seconds is five times the retry interval, so a retry left pending after the question was
    // shown would add to the count.
    app.Run(10.0f);
    EXPECT_EQ(app.requests.size(), 1u) << "asked, so not tried again";
    EXPECT_FALSE(app.ShouldQuit());

    // Calling an empty boost::function throws, so the test stops here if no answer was stored. The
    // minigame was made after the location, which makes the last HUD the minigame's.
    ASSERT_TRUE(huds->last->yes);
    log.clear();
    huds->last->yes();
    // The location under the minigame saves after it, as it would on top.
    EXPECT_EQ(log, (AppLog{"Minigame.RequestSave", "Location.RequestSave", "Minigame.SetQuitting"}));
    // The pause that came with the question is lifted by the answer, and the quitting mark is set
    // on the top screen.
    EXPECT_FALSE(game->IsPaused());
    EXPECT_TRUE(game->IsQuitting());
    EXPECT_TRUE(app.ShouldQuit());
    app.Shutdown();
}

TEST_F(CloseRequestTest, ATopScreenThatCannotAskGetsTheRequestAgainEveryTwoSecondsUntilOneAsks)
{
    const struct {
        const char* what;
        int huds;  // 0 none, 1 not built, 2 built, 3 the game's own, not built (no scene)
        bool game;
        // The log entries that a single request causes; empty for a screen that is no game screen.
        AppLog asked;
    } cases[] = {
        {"a game screen without HUD", 0, true, {"Game.OnQuitAsked"}},
        {"a game screen whose HUD is not built", 1, true, {"Game.OnQuitAsked", "hud.ShowQuitQuestion (not built)"}},
        {"a game screen whose own HUD has no scene", 3, true, {"Game.OnQuitAsked"}},
        {"a splash, loading or intro screen", 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        std::shared_ptr<QuestionHudSpawner> huds;
        // The real spawner's HUD writes nothing to the log, so this case expects the screen's own
        // entry alone.
        if (c.huds == 3)
            Brio::SetMenuSpawner(std::make_shared<Brio::TMenuWidgetSpawner>());
        else if (c.huds > 0)
            huds = Huds(c.huds == 2);
        TimedApp app(log);
        std::shared_ptr<Brio::Widget> top;
        if (c.game)
            top = std::make_shared<GameScreen>("Game", log);
        else
            top = std::make_shared<StackScreen>("Splash", log);
        app.PushScreen(top, false);
        // Pushing the splash logs its OnBecameTop, which is no part of the request. Keeping just
        // the "Game." entries leaves the log empty for every case here.
        log = Entries(log, "Game.");

        // Three requests at once make one retry.
        for (int i = 0; i < 3; ++i)
            app.OnCloseRequest();
        AppLog expected;
        for (int i = 0; i < 3; ++i)
            expected.insert(expected.end(), c.asked.begin(), c.asked.end());
        EXPECT_EQ(log, expected);
        if (c.game) {
            EXPECT_FALSE(static_cast<Brio::GamesBase&>(*top).IsPaused());
        }
        // 4.5 seconds cover the retries at 2.0 and 4.0 and stop short of the one due at 6.0, which
        // the new screen is to receive.
        app.Run(4.5f);
        EXPECT_EQ(app.requests, (std::vector<float>{0.0f, 0.0f, 0.0f, 2.0f, 4.0f}));
        EXPECT_FALSE(app.ShouldQuit());

        // A screen that can ask comes on top: the next retry asks, and the retries end.
        Huds(true);
        app.PushScreen(std::make_shared<GameScreen>("Location", log), false);
        log.clear();
        // The time runs from 4.5 to 8.5. The retry at 6.0 makes the sixth request (three direct,
        // then 2.0, 4.0 and 6.0); if the retries went on, one at 8.0 would make it seven.
        app.Run(4.0f);
        EXPECT_EQ(app.requests.size(), 6u);
        EXPECT_EQ(app.requests.back(), 6.0f);
        EXPECT_EQ(log, (AppLog{"Location.OnQuitAsked", "hud.ShowQuitQuestion"}));
        app.Shutdown();
        Brio::SetMenuSpawner(nullptr);
    }
}

TEST_F(CloseRequestTest, WithoutAGameScreenOnTopSaveAndQuitOnlyQuits)
{
    for (const bool withScreen : {false, true}) {
        log.clear();
        TimedApp app(log);
        if (withScreen)
            app.PushScreen(std::make_shared<StackScreen>("Intro", log), false);
        app.SaveAndQuit();
        EXPECT_TRUE(app.ShouldQuit());
        // The prefix matches the hooks OnBecameTop and OnCovered. The one entry comes from the
        // push, so quitting itself called neither hook.
        EXPECT_EQ(Entries(log, "Intro.O"), (withScreen ? AppLog{"Intro.OnBecameTop"} : AppLog{}));
        app.Shutdown();
    }
}

TEST_F(CloseRequestTest, ATerminationRequestSavesTheGameInProgressWithoutAsking)
{
    const auto huds = Huds(true);
    for (const bool minigame : {false, true}) {
        SCOPED_TRACE(minigame ? "a minigame over the location" : "the location on top");
        TimedApp app(log);
        app.PushScreen(std::make_shared<GameScreen>("Location", log), false);
        if (minigame)
            app.PushScreen(std::make_shared<GameScreen>("Minigame", log), false);
        log.clear();
        app.OnTerminationRequest();
        // The whole log is compared, so a question would show up as an extra entry, although the
        // HUD here is able to ask. Saving goes from the top down, and the top screen alone is told
        // that it is quitting.
        EXPECT_EQ(log, (minigame ? AppLog{"Minigame.RequestSave", "Location.RequestSave", "Minigame.SetQuitting"}
                                 : AppLog{"Location.RequestSave", "Location.SetQuitting"}));
        EXPECT_TRUE(app.ShouldQuit());
        app.Shutdown();
    }
}

TEST_F(CloseRequestTest, AnEmptyStackEndsTheGameAtOnce)
{
    TimedApp app(log);
    app.OnCloseRequest();
    EXPECT_TRUE(app.ShouldQuit());
    app.Shutdown();
}

TEST_F(CloseRequestTest, ShutdownTakesTheScreensOutBottomFirstBeforeTheBaseShutdown)
{
    Huds(true);
    TimedApp app(log);
    auto location = std::make_shared<GameScreen>("Location", log);
    auto splash = std::make_shared<StackScreen>("Overlay", log);
    splash->logRemoval = true;
    app.PushScreen(location, false);
    app.PushScreen(splash, false);
    // No update follows before the shutdown, so this screen is still waiting in the queue when the
    // stack is emptied.
    app.PushScreenDeferred(std::make_shared<StackScreen>("Queued", log), false);
    // Shows that the spawner did supply a HUD before the shutdown; otherwise the null HUD at the
    // end would prove nothing.
    ASSERT_NE(location->GetHud(), nullptr);
    log.clear();

    app.Shutdown();
    EXPECT_EQ(log, (AppLog{"Location.removed", "Overlay.removed", "base shutdown"}));
    EXPECT_TRUE(app.GetScreens().empty());
    EXPECT_EQ(app.GetNotebookInfo(), nullptr) << "the chapter table is released";
    // An update is where a queued push would take effect; had it survived, the screen would log
    // Queued.OnBecameTop.
    app.Update(kStep);
    EXPECT_EQ(Entries(log, "Queued."), AppLog{}) << "queued changes are dropped";
    GameScreen after("After", log);
    EXPECT_EQ(after.GetHud(), nullptr) << "the HUD maker is gone";
}

} // namespace
