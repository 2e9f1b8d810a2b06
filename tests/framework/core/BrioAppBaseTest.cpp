/*
 * Drives the application base through its frames, activation, quitting and shutdown with fake
 * services in place of the real ones. The fixture sets the fake clock, runs UpdateFrame or
 * DrawFrame, and then reads what reached the fakes: time steps, volumes, master levels and begun
 * frames. The application is built after the system is filled, and tests that measure a step need
 * an earlier frame to measure from. Game time, the random numbers and the resource manager are
 * globals, so the tests compare differences, reseed, or check them right after the call.
 */
#include "framework/app/BrioAppBase.h"

#include "support/ServiceFakes.h"
#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace BrioTest;
using Brio::BrioAppBase;

namespace {

// Counts the activation, deactivation and close hooks. Only the deactivation hook also calls the
// base, so the base's own work on losing activation still runs in these tests.
class BaseApp : public BrioAppBase {
public:
    BaseApp()
    {
        mStartLoadingAtStart = false;
        mUseBackRenderTarget = false;  // the fake renderer makes no images
    }
    void OnActivated() override { ++activations; }
    void OnDeactivated() override
    {
        ++deactivations;
        BrioAppBase::OnDeactivated();
    }
    void OnClose() override { ++closes; }
    // Sets the flag directly with no load running, so a test can hold the loading state across as
    // many frames as it needs.
    void SetLoading(bool loading) { mLoadingInProgress = loading; }

    int activations = 0;
    int deactivations = 0;
    int closes = 0;
};

// Keeps typed pointers to the same fakes the system holds, so tests can read their records. The
// application is declared last and is therefore destroyed first, while the system and the fakes
// still exist.
class AppBase : public ::testing::Test {
protected:
    AppBase()
    {
        FillWithFakes(*system);
        services = std::static_pointer_cast<FakeServices>(system->mServices);
        music = std::static_pointer_cast<FakeMusic>(system->mMusic);
        sound = std::static_pointer_cast<FakeSound>(system->mSound);
        input = std::static_pointer_cast<FakeInput>(system->mInputManager);
        system->mMainLoop.reset();
        system->mResourceManager = std::make_shared<Brio::ResourceManager>();
        app = std::make_unique<BaseApp>();
    }

    // One frame at the given clock time; the step the update saw (-1 when none).
    float FrameAt(double time)
    {
        // The music fake records a step each time it is updated, so a longer list means the update
        // ran. The value is the step after clamping and scaling; -1 cannot be mistaken for one,
        // because steps are never negative.
        services->time = time;
        const std::size_t before = music->steps.size();
        app->UpdateFrame();
        return music->steps.size() > before ? music->steps.back() : -1.0f;
    }

    ScopedTestSystem system;
    std::shared_ptr<FakeServices> services;
    std::shared_ptr<FakeMusic> music;
    std::shared_ptr<FakeSound> sound;
    std::shared_ptr<FakeInput> input;
    std::unique_ptr<BaseApp> app;
};

} // namespace

// The rows run in order on one application, each measured from the clock of the row before. A jump
// back to 90.0 gives 0 but becomes the new reference, so 90.05 gives 0.05 and, at scale 0.11, a
// step of 0.0055. The stall is cut to 0.1 before scaling, hence 0.011. Game time advances by the
// clamped step without the scale.
TEST_F(AppBase, FrameStepIsClampedScaledAndNeverNegative)
{
    const struct {
        const char* what;
        float scale;
        double time;
        float step;
        float gameTime;
    } frames[] = {
        {"first frame", 1.0f, 100.0, 0.0f, 0.0f},
        {"ordinary frame", 1.0f, 100.016, 0.016f, 0.016f},
        {"two-second stall", 1.0f, 102.016, 0.1f, 0.1f},
        {"clock went back", 1.0f, 90.0, 0.0f, 0.0f},
        {"slow motion", 0.11f, 90.05, 0.0055f, 0.05f},
        {"slow motion stall", 0.11f, 95.0, 0.011f, 0.1f},
    };
    for (const auto& f : frames) {
        app->SetTimeScale(f.scale);
        // Game time is global and carries on from earlier tests, so the change is compared and not
        // the total.
        const float before = Brio::gGameTime;
        EXPECT_NEAR(FrameAt(f.time), f.step, 1e-5f) << f.what;
        EXPECT_NEAR(Brio::gGameTime - before, f.gameTime, 1e-5f) << f.what;
    }
}

// Drawn frames are counted, not updates: four draws up to 101.0 give 4, then one draw across two
// updates gives 1. The second is measured with the real elapsed time, since quarter-second gaps
// clamped to 0.1 would add up to just 0.4 by then. Quarters are exact in binary, so the sum
// reaches 1 without rounding.
TEST_F(AppBase, FpsRollsOverAtOneSecondKeepingTheExcess)
{
    FrameAt(100.0);
    for (int i = 0; i < 3; ++i) {
        app->DrawFrame();
        FrameAt(100.0 + 0.25 * (i + 1));
    }
    app->DrawFrame();
    EXPECT_EQ(app->GetLastFps(), 0);
    FrameAt(101.0);
    EXPECT_EQ(app->GetLastFps(), 4);
    EXPECT_EQ(app->GetFrameCount(), 0);
    app->DrawFrame();
    FrameAt(101.5);
    FrameAt(102.0);
    EXPECT_EQ(app->GetLastFps(), 1);
}

TEST_F(AppBase, InactiveSkipsTheUpdateMinimizedSkipsTheServices)
{
    FrameAt(100.0);
    app->SetActive(false);
    const float before = Brio::gGameTime;
    EXPECT_EQ(FrameAt(100.05), -1.0f);
    EXPECT_NEAR(Brio::gGameTime - before, 0.05f, 1e-5f) << "game time runs while inactive";

    app->SetActive(true);
    app->SetMinimized(true);
    // FrameAt looks at the music alone, so the sound's list is compared separately to show that it
    // was not updated either.
    const std::size_t soundSteps = sound->steps.size();
    EXPECT_EQ(FrameAt(100.1), -1.0f);
    EXPECT_EQ(sound->steps.size(), soundSteps);
}

// An inactive game that no window event reached shows its last frame again instead of drawing
// it, once a frame drawn so before it (the renderer telling whether that frame drew what the
// window showed). A window event, a load under way or the update running draws the frame.
TEST_F(AppBase, AStillInactiveFrameIsShownAgainInsteadOfDrawn)
{
    const auto renderer = std::static_pointer_cast<FakeRenderer>(system->mRenderer);
    ASSERT_TRUE(renderer);
    // The rows run in sequence on one application, and each depends on what the previous frame
    // left behind. When the renderer cannot repeat, the frame is drawn and the next one can be
    // repeated again. After a window event two frames are drawn: the one that answers it and the
    // first still one.
    const struct {
        const char* what;
        std::function<void()> before;
        bool repeatable;
        bool drawn;
    } passes[] = {
        {"active", [] {}, true, true},
        {"the focus lost", [&] { app->SetActive(false), app->WindowEventArrived(); }, true, true},
        {"the first still frame", [] {}, true, true},
        {"still", [] {}, true, false},
        {"still again", [] {}, true, false},
        {"still, the renderer cannot repeat", [] {}, false, true},
        {"still after that", [] {}, true, false},
        {"a window event", [&] { app->WindowEventArrived(); }, true, true},
        {"still after the event", [] {}, true, true},
        {"still", [] {}, true, false},
        {"loading", [&] { app->SetLoading(true); }, true, true},
        {"still loading", [] {}, true, true},
        {"loaded", [&] { app->SetLoading(false); }, true, true},
        {"still after the load", [] {}, true, false},
        {"active again", [&] { app->SetActive(true); }, true, true},
        {"active", [] {}, true, true},
    };
    double time = 100.0;
    for (const auto& pass : passes) {
        pass.before();
        // This is the fake renderer's answer when it is asked to show the last frame again.
        renderer->repeatable = pass.repeatable;
        const int begun = renderer->begunFrames;
        FrameAt(time += 0.016);
        app->DrawFrame();
        // A frame shown again does not begin a new one, so an unchanged counter means nothing was
        // drawn.
        EXPECT_EQ(renderer->begunFrames != begun, pass.drawn) << pass.what;
    }
    // One for each row marked as not drawn; the repeat the renderer refused is not counted.
    EXPECT_EQ(renderer->repeatedFrames, 5);
}

// The game runs when it is both active and not minimized, and the hooks follow that combined
// state. In Minimize, Deactivate, Restore, Activate it stops at the first step and resumes at the
// last, so each hook fires once although there are four steps.
TEST_F(AppBase, ActivationAndRestoreInAnyOrderEndRunningAndUnmuted)
{
    enum Step { Deactivate, Activate, Minimize, Restore };
    const std::vector<std::vector<Step>> orders = {
        {Deactivate, Activate},
        {Minimize, Restore},
        {Minimize, Deactivate, Restore, Activate},
        {Minimize, Deactivate, Activate, Restore},
        {Deactivate, Minimize, Activate, Restore},
        {Deactivate, Minimize, Restore, Activate},
    };
    for (std::size_t i = 0; i < orders.size(); ++i) {
        // A new application per order starts its counters at 0, while the sound fake is shared, so
        // each order has to bring the master level back to 1 itself.
        BaseApp fresh;
        for (Step s : orders[i]) {
            if (s == Deactivate || s == Activate)
                fresh.SetActive(s == Activate);
            else
                fresh.SetMinimized(s == Minimize);
            if (s == Deactivate || s == Minimize) {
                EXPECT_FALSE(fresh.IsRunning()) << "order " << i;
            }
        }
        EXPECT_TRUE(fresh.IsRunning()) << "order " << i;
        EXPECT_EQ(fresh.GetMuteCount(), 0) << "order " << i;
        EXPECT_EQ(fresh.GetAutomaticMuteCount(), 0) << "order " << i;
        EXPECT_EQ(fresh.activations, 1) << "order " << i;
        EXPECT_EQ(fresh.deactivations, 1) << "order " << i;
        EXPECT_EQ(sound->master, 1.0f) << "order " << i;
    }
}

// The mutes are counted, and a level of 0 holds until the count is 0. Deactivation adds two, the
// user's mute makes three, and activation takes back its own two and leaves the user's one.
TEST_F(AppBase, DeactivationMutesTwiceAndAUserMuteOutlastsIt)
{
    app->SetActive(false);
    EXPECT_EQ(app->GetMuteCount(), 2);
    EXPECT_EQ(sound->master, 0.0f);
    EXPECT_EQ(music->master, 0.0f);
    EXPECT_EQ(input->resets, 1) << "losing activation releases the input";

    app->Mute(false);
    app->SetActive(true);
    EXPECT_EQ(app->GetMuteCount(), 1);
    EXPECT_EQ(app->GetAutomaticMuteCount(), 0);
    EXPECT_TRUE(app->IsMuted());
    EXPECT_EQ(sound->master, 0.0f);

    app->Unmute(false);
    app->Unmute(false); // nothing left to unmute
    EXPECT_EQ(app->GetMuteCount(), 0);
    EXPECT_EQ(sound->master, 1.0f);

    // With this option off deactivation mutes once instead of twice, so one of the two mutes
    // belongs to it.
    app->SetMuteWhenInactive(false);
    app->SetActive(false);
    EXPECT_EQ(app->GetMuteCount(), 1);
}

TEST_F(AppBase, InitSeedsTheRandomNumbersAppliesTheVolumesListensAndTakesTheMainThread)
{
    services->time = 12345.75;
    app->Init();
    // The number has to be drawn directly after Init, because any other draw in between would
    // shift the sequence away from the one the reseeding below repeats.
    const int first = Brio::Rand();
    Brio::SRand(12345);
    EXPECT_EQ(first, Brio::Rand()) << "seeded with the whole seconds of the OS time";

    EXPECT_FLOAT_EQ(sound->volume, 0.85f);
    EXPECT_FLOAT_EQ(music->volume, 0.85f);
    EXPECT_FLOAT_EQ(sound->master, 1.0f);
    EXPECT_FLOAT_EQ(music->master, 1.0f);

    // The wish is turned off first so that the change made by the keys can be seen. The test calls
    // nothing on the application in between, so the presses must reach it through the input
    // service.
    app->SetFullscreen(false);
    input->KeyDown(18);
    input->KeyDown(13);
    EXPECT_TRUE(app->WantsFullscreen()) << "the application's hot keys listen from Init on";

    // The thread that called Init counts as the main one. Joining first makes sure the other
    // thread's request is complete before its effect is checked.
    std::thread([this] { app->RequestQuit(); }).join();
    EXPECT_FALSE(app->ShouldQuit()) << "a request from the loading thread only aborts loading";
    EXPECT_TRUE(app->IsAbortLoading());
    app->RequestQuit();
    EXPECT_TRUE(app->ShouldQuit());
}

// The wish counts only when both modes are allowed. Without windowed mode the answer is
// fullscreen, even if fullscreen is not allowed either; with windowed mode alone it is windowed
// whatever the wish.
TEST_F(AppBase, WantsFullscreenFollowsWhatIsAllowed)
{
    const struct {
        bool windowedAllowed, fullscreenAllowed, wish, wants;
    } cases[] = {
        {false, true, false, true}, {false, false, false, true}, {true, false, true, false},
        {true, true, true, true},   {true, true, false, false},
    };
    for (const auto& c : cases) {
        app->SetWindowedAllowed(c.windowedAllowed);
        app->SetFullscreenAllowed(c.fullscreenAllowed);
        app->SetFullscreen(c.wish);
        EXPECT_EQ(app->WantsFullscreen(), c.wants)
            << c.windowedAllowed << c.fullscreenAllowed << c.wish;
    }
    app->SetWindowedAllowed(true);
    app->SetFullscreenAllowed(true);
    app->SetFullscreen(false);
    app->ToggleFullscreen();
    EXPECT_TRUE(app->WantsFullscreen());
    // A change reported from outside also changes the application's own state, here undoing the
    // toggle just made.
    app->OnDisplayModeChanged(false);
    EXPECT_TRUE(app->IsWindowed());
}

namespace {

// Writes its id to the log when destroyed, which makes the deletion order visible. It holds a
// reference, so the log has to outlive the object.
struct Tracked : Brio::DeferredObject {
    Tracked(std::vector<int>& log, int id) : log(log), id(id) {}
    ~Tracked() override { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

} // namespace

// The application takes over the queued pointers and deletes them in DrawFrame, so callers must
// not delete them as well. The second DrawFrame shows that the queue was emptied.
TEST_F(AppBase, DeferredObjectsGoAfterDrawingInQueueOrderSkippingNulls)
{
    std::vector<int> deleted;
    app->DeferDelete(new Tracked(deleted, 1));
    app->DeferDelete(nullptr);
    app->DeferDelete(new Tracked(deleted, 2));
    EXPECT_TRUE(deleted.empty());
    app->DrawFrame();
    EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
    app->DrawFrame();
    EXPECT_EQ(deleted.size(), 2u);
}

// A request during a load is remembered as pending and not counted, and the first update after the
// load turns it into one OnClose. With no load under way OnClose is called at once, without
// waiting for a frame.
TEST_F(AppBase, CloseRequestWhileLoadingWaitsForTheLoadToEnd)
{
    app->SetLoading(true);
    app->OnCloseRequest();
    app->OnCloseRequest();
    FrameAt(100.0);
    EXPECT_EQ(app->closes, 0);
    app->SetLoading(false);
    FrameAt(100.1);
    EXPECT_EQ(app->closes, 1) << "both requests come to one close, after the load";
    FrameAt(100.2);
    EXPECT_EQ(app->closes, 1);
    app->OnCloseRequest();
    EXPECT_EQ(app->closes, 2);
}

TEST_F(AppBase, SlowMotionToggleAndCursorChoice)
{
    app->ToggleSlowMotion();
    EXPECT_FLOAT_EQ(app->GetTimeScale(), 0.11f);
    app->ToggleSlowMotion();
    EXPECT_FLOAT_EQ(app->GetTimeScale(), 1.0f);
    // From a scale that is neither of the two, the toggle returns to normal speed and does not
    // enter slow motion.
    app->SetTimeScale(0.5f);
    app->ToggleSlowMotion();
    EXPECT_FLOAT_EQ(app->GetTimeScale(), 1.0f);

    auto* image = reinterpret_cast<Brio::Image*>(&app); // only stored, never used
    EXPECT_FALSE(app->SetCursorImage(16, image));
    EXPECT_FALSE(app->SetCursorImage(-1, image));
    EXPECT_EQ(app->GetCursorImage(16), nullptr);
    // The system cursor stays in use until the chosen cursor has an image. Turning custom cursors
    // off brings it back, and disabling the system cursor overrides even that.
    EXPECT_TRUE(app->UseSystemCursor());
    ASSERT_TRUE(app->SetCursorImage(1, image));
    app->SetCursor(1);
    EXPECT_FALSE(app->UseSystemCursor());
    app->SetCustomCursorsEnabled(false);
    EXPECT_TRUE(app->UseSystemCursor());
    app->SetSystemCursorEnabled(false);
    EXPECT_FALSE(app->UseSystemCursor());
}

TEST_F(AppBase, ShutdownStopsTheMusicAndLetsTheResourcesGo)
{
    ASSERT_NE(Brio::gResourceManager, nullptr);
    EXPECT_EQ(Brio::gResourceManager, system->mResourceManager);
    // The log is emptied first so that index 0 means stopping the music is the first logged call
    // of Shutdown.
    CallLog().clear();
    app->Shutdown();
    EXPECT_EQ(LogIndex("Music.StopAllMusic"), 0);
    EXPECT_EQ(Brio::gResourceManager, nullptr);
    EXPECT_TRUE(app->ShouldQuit());
}
