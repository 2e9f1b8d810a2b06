/*
 * Tests the window side of the main loop in three layers. The queue, window placement and title
 * functions are checked alone with tables. Then platform events are handed to a loop that has no
 * window, and the queued messages and their effect on a recording application are examined.
 * Finally the real loop runs through Init, Run and Shutdown on a headless video driver, mostly
 * with fake services, which log their calls so that order can be checked. The call log and the
 * user folder are shared by all tests, so the fixtures reset them.
 */
#include "framework/app/MainLoop.h"

#include "support/ServiceFakes.h"
#include "support/TempFolder.h"
#include "framework/profiles/ProfileManager.h"
#include "TestApps.h"
#include "framework/core/UserFolder.h"
#include "platform/Events.h"
#include "platform/Signals.h"
#include "platform/Video.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace BrioTest;
using Brio::WindowMessage;
using Brio::WindowMessageKind;

namespace {

WindowMessage Msg(WindowMessageKind kind)
{
    WindowMessage m;
    m.kind = kind;
    return m;
}

// Empties the queue and returns the kinds in order. It changes the queue it is given, which the
// close case below relies on.
std::vector<WindowMessageKind> Drain(Brio::WindowMessageQueue& queue)
{
    std::vector<WindowMessageKind> kinds;
    WindowMessage m;
    while (queue.Pop(m))
        kinds.push_back(m.kind);
    return kinds;
}

} // namespace

TEST(WindowMessageQueue, KeepsBurstsOut)
{
    using K = WindowMessageKind;
    // Timers merge only with a timer at the very end of the queue, while a display change is
    // dropped if one waits anywhere in it. Once a close is queued, everything after it is refused.
    const struct {
        const char* what;
        std::vector<K> pushed;
        std::vector<K> queued;
    } cases[] = {
        {"timers in a row wait once", {K::Timer, K::Timer, K::Timer}, {K::Timer}},
        {"a timer after other input waits again",
         {K::Timer, K::MouseMove, K::Timer}, {K::Timer, K::MouseMove, K::Timer}},
        {"nothing joins behind a close", {K::KeyDown, K::Close, K::KeyDown, K::Close, K::Timer},
         {K::KeyDown, K::Close}},
        {"one display change waits at a time",
         {K::DisplayChange, K::KeyDown, K::DisplayChange, K::DisplayChange},
         {K::DisplayChange, K::KeyDown}},
    };
    for (const auto& c : cases) {
        Brio::WindowMessageQueue queue;
        for (K k : c.pushed)
            queue.Push(Msg(k));
        EXPECT_EQ(Drain(queue), c.queued) << c.what;
    }

    Brio::WindowMessageQueue queue;
    EXPECT_TRUE(queue.Push(Msg(K::Close)));
    EXPECT_FALSE(queue.Push(Msg(K::KeyDown)));
    // Taking the close out of the queue is what opens it to input again.
    Drain(queue);
    EXPECT_TRUE(queue.Push(Msg(K::KeyDown))) << "input is queued again once the close is handled";
}

TEST(PlaceWindow, CentresOrKeepsThePreferredPlaceInsideTheWorkArea)
{
    // Centring 1030 by 800 in 1920 by 1040 gives (1920 - 1030) / 2 = 445 and (1040 - 800) * 0.382
    // = 91.68, cut to 91. A preferred x of -1 alone asks for centring; a y of -1 does not.
    // Otherwise the place is moved inside: 1280 - 4 - 1030 = 246.
    const struct {
        const char* what;
        int prefX, prefY, w, h;
        int left, top, right, bottom;
        int x, y;
    } cases[] = {
        {"centred, 0.382 of the free height", -1, -1, 1030, 800, 0, 0, 1920, 1040, 445, 91},
        {"centred in an offset work area", -1, 300, 1030, 800, 100, 40, 1380, 1064, 225, 125},
        {"kept as it is", 200, 100, 1030, 800, 0, 0, 1920, 1040, 200, 100},
        {"right edge ends 4 pixels inside", 5000, 10, 1030, 800, 0, 0, 1280, 1024, 246, 10},
        {"bottom edge ends 4 pixels inside", 10, 900, 1030, 800, 0, 0, 1920, 1040, 10, 236},
        {"at least 4 pixels from the top left", -50, -1, 1030, 800, 0, 30, 1920, 1040, 4, 34},
    };
    for (const auto& c : cases) {
        const Brio::WindowPosition p =
            Brio::PlaceWindow(c.prefX, c.prefY, c.w, c.h, c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(p.x, c.x) << c.what;
        EXPECT_EQ(p.y, c.y) << c.what;
    }
}

TEST(PlaceWindow, WindowedOnlyWhenTheGameFitsStrictlyInsideTheScreen)
{
    // Both sides must be larger than the game. Equality in one is enough to forbid a window, as
    // its frame would need more room.
    EXPECT_TRUE(Brio::IsWindowedForbidden(1024, 768, 1024, 768));
    EXPECT_TRUE(Brio::IsWindowedForbidden(1024, 768, 1280, 768));
    EXPECT_TRUE(Brio::IsWindowedForbidden(1024, 768, 1024, 1024));
    EXPECT_FALSE(Brio::IsWindowedForbidden(1024, 768, 1025, 769));
}

// The window system refuses a title of megabytes (the game then ended at its start): a title
// from the data is cut to what a title bar shows, never inside a surrogate pair.
TEST(WindowTitleText, KeepsTheTitlesFirstCharactersInUtf8)
{
    const std::size_t most = Brio::kWindowTitleCharacters;
    // Built from two units so that it is a surrogate pair even where wchar_t has 32 bits and a
    // literal would give one character.
    const std::wstring pair = {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    // Both halves count towards the limit. A pair after most - 1 letters would be cut in two, so
    // it is dropped whole and the title ends one short; after most - 2 letters it just fits and
    // becomes four UTF-8 bytes.
    const struct {
        const char* what;
        std::wstring title;
        std::string text;
    } cases[] = {
        {"short", L"Brio Adventure", "Brio Adventure"},
        {"not ASCII", L"Caf\u00E9 \u00C9", "Caf\xC3\xA9 \xC3\x89"},
        {"empty", L"", ""},
        {"as long as a title can be", std::wstring(most, L'a'), std::string(most, 'a')},
        {"one character more", std::wstring(most + 1, L'a'), std::string(most, 'a')},
        {"megabytes", std::wstring(std::size_t{16} << 20, L'a'), std::string(most, 'a')},
        {"a pair across the cut", std::wstring(most - 1, L'a') + pair, std::string(most - 1, 'a')},
        {"a pair before the cut", std::wstring(most - 2, L'a') + pair + L"b",
         std::string(most - 2, 'a') + "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Brio::WindowTitleText(c.title), c.text) << c.what;
}

namespace {

// Feeds events to a loop that is never initialised, so no window or video is needed. Only the
// queue and the application's reactions are seen.
class MainLoopEvents : public ::testing::Test {
protected:
    MainLoopEvents()
    {
        CallLog().clear();
        system->mApplication = app;
        FillWithFakes(*system);
        // The test drives its own loop member, so the one in the system is removed.
        system->mMainLoop.reset();
    }

    // Pops from a copy, so the loop's own queue is still full when a test goes on to call
    // ProcessMessages.
    std::vector<WindowMessage> Queued()
    {
        std::vector<WindowMessage> out;
        Brio::WindowMessageQueue copy = loop.GetQueue();
        WindowMessage m;
        while (copy.Pop(m))
            out.push_back(m);
        return out;
    }

    ScopedTestSystem system;
    std::shared_ptr<RecordingApp> app = std::make_shared<RecordingApp>();
    Brio::WinMainLoop loop;
};

platform::Event Key(platform::EventKind kind, int key, bool alt = false)
{
    platform::Event e;
    e.kind = kind;
    e.key = key;
    e.alt = alt;
    return e;
}

} // namespace

TEST_F(MainLoopEvents, KeysTextAndWheelBecomeWindowMessages)
{
    using platform::EventKind;
    loop.HandleEvent(Key(EventKind::KeyDown, 'A'));
    loop.HandleEvent(Key(EventKind::KeyUp, 'A'));
    // The alt flag is off on purpose: the key code of Alt alone makes it a system key. The next
    // event is a system key because of its flag.
    loop.HandleEvent(Key(EventKind::KeyDown, 0x12, false));
    loop.HandleEvent(Key(EventKind::KeyDown, 0x0D, true));
    platform::Event text;
    text.kind = EventKind::Text;
    // Typed text arrives apart from the key events and becomes one Char message for each UTF-16
    // unit.
    text.text = "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"; // e acute, euro, a clef above U+FFFF
    loop.HandleEvent(text);
    platform::Event wheel;
    wheel.kind = EventKind::Wheel;
    wheel.wheel = -2;
    loop.HandleEvent(wheel);
    platform::Event press;
    press.kind = EventKind::ButtonDown;
    press.button = 1;
    press.x = 30;
    press.y = 40;
    loop.HandleEvent(press);

    const auto q = Queued();
    // Four key messages, four text units, the wheel and the button press. Enter with Alt held
    // types no character, or there would be eleven.
    ASSERT_EQ(q.size(), 10u);
    EXPECT_EQ(q[0].kind, WindowMessageKind::KeyDown);
    EXPECT_EQ(q[0].key, static_cast<std::uint32_t>('A'));
    EXPECT_EQ(q[1].kind, WindowMessageKind::KeyUp);
    EXPECT_EQ(q[2].kind, WindowMessageKind::SysKeyDown) << "Alt itself is a system key";
    EXPECT_EQ(q[3].kind, WindowMessageKind::SysKeyDown);
    // The clef is above U+FFFF, so it takes two units, 0xD834 and 0xDD1E, in this order.
    const std::uint32_t units[] = {0xE9, 0x20AC, 0xD834, 0xDD1E};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q[4 + i].kind, WindowMessageKind::Char);
        EXPECT_EQ(q[4 + i].key, units[i]);
    }
    EXPECT_EQ(q[8].kind, WindowMessageKind::MouseWheel);
    // One wheel step counts 120, so two steps back give -240.
    EXPECT_EQ(q[8].wheel, -240);
    EXPECT_EQ(q[9].kind, WindowMessageKind::RightButtonDown);
    EXPECT_EQ(q[9].x, 30);
    EXPECT_EQ(q[9].y, 40);
}

TEST_F(MainLoopEvents, KeysThatTypeAControlCharacterTypeIt)
{
    using platform::EventKind;
    loop.HandleEvent(Key(EventKind::KeyDown, 8));
    loop.HandleEvent(Key(EventKind::KeyUp, 8));
    const auto q = Queued();
    // Backspace brings no text event of its own, so the key press itself adds the Char message,
    // between key down and key up.
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].kind, WindowMessageKind::KeyDown);
    EXPECT_EQ(q[1].kind, WindowMessageKind::Char);
    EXPECT_EQ(q[1].key, 8u);
    EXPECT_EQ(q[2].kind, WindowMessageKind::KeyUp);
}

TEST_F(MainLoopEvents, AltF4AsksToCloseAndTheCloseReachesTheApplication)
{
    using platform::EventKind;
    // Queues the key and then a close. The B pressed afterwards is lost, because the queue takes
    // nothing behind a close.
    loop.HandleEvent(Key(EventKind::KeyDown, 0x73, true));
    loop.HandleEvent(Key(EventKind::KeyDown, 'B'));
    const auto q = Queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].kind, WindowMessageKind::SysKeyDown);
    EXPECT_EQ(q[1].kind, WindowMessageKind::Close);

    // Processes the whole queue; the false result means that nothing is left. The mouse must also
    // have been unlocked on the way to closing.
    EXPECT_FALSE(loop.ProcessMessages(false));
    EXPECT_EQ(app->closes, 1);
    EXPECT_NE(LogIndex("Input.UnlockMouse"), -1);
}

TEST_F(MainLoopEvents, MinimizeFocusAndTimerReachTheApplication)
{
    using platform::EventKind;
    platform::Event e;
    e.kind = EventKind::FocusLost;
    loop.HandleEvent(e);
    EXPECT_FALSE(app->IsActive()) << "activation is applied at once, not queued";

    e.kind = EventKind::Minimized;
    loop.HandleEvent(e);
    // The loop knows at once that it is minimised, while the application learns it only when the
    // queued message is handled.
    EXPECT_TRUE(loop.IsMinimizedNow());
    EXPECT_FALSE(app->IsMinimized()) << "the size change waits in the queue";
    EXPECT_FALSE(loop.ProcessMessages(false));
    EXPECT_TRUE(app->IsMinimized());

    e.kind = EventKind::Restored;
    loop.HandleEvent(e);
    e.kind = EventKind::FocusGained;
    loop.HandleEvent(e);
    platform::Event moved;
    moved.kind = EventKind::Moved;
    loop.HandleEvent(moved);
    // True asks for one message at a time. Restoring and moving queued one each, while the focus
    // change went straight to the application.
    EXPECT_TRUE(loop.ProcessMessages(true)) << "one message handled, one left";
    EXPECT_FALSE(loop.ProcessMessages(true));
    EXPECT_FALSE(app->IsMinimized());
    EXPECT_TRUE(app->IsRunning());
    // Losing focus and being minimised may each mute the sound; after the return no mute may be
    // left over.
    EXPECT_EQ(app->GetMuteCount(), 0);
}

namespace {

// The real loop on the headless video driver, with fake services around it.
class MainLoopRun : public ::testing::Test {
protected:
    MainLoopRun()
    {
        CallLog().clear();
        // Has to come before the profile manager is made, which is given this folder for its
        // settings.
        Brio::SetUserFolder(folder.Path() + "/");
        settings = std::make_shared<Brio::ProfileManager>(Brio::GetUserFolder());
        // Puts a fake in every place first; the real services, the application and the settings
        // then replace theirs. The casts below rely on the fakes for renderer and cursor.
        FillWithFakes(*system);
        system->mServices = std::make_shared<Brio::WinServices>();
        system->mServices->Init();
        system->mApplication = app;
        system->mProfileManager = settings;
        loop = std::make_shared<Brio::WinMainLoop>();
        system->mMainLoop = loop;
        renderer = std::static_pointer_cast<FakeRenderer>(system->mRenderer);
        cursor = std::static_pointer_cast<FakeCursor>(system->mCursorManager);
    }
    ~MainLoopRun() override
    {
        // The user folder is a global and would otherwise still name the deleted temporary folder
        // in later tests.
        Brio::SetUserFolder("");
    }

    TempFolder folder;
    ScopedTestSystem system;
    std::shared_ptr<RecordingApp> app = std::make_shared<RecordingApp>();
    std::shared_ptr<Brio::ProfileManager> settings;
    std::shared_ptr<Brio::WinMainLoop> loop;
    std::shared_ptr<FakeRenderer> renderer;
    std::shared_ptr<FakeCursor> cursor;
};

} // namespace

TEST_F(MainLoopRun, StartsRunsFramesAndStoresTheWindowSettings)
{
    settings->SetInt("ScreenMode", 0);
    // Far off to the right, to show below that the stored wish is kept even though a window would
    // be moved inside the screen.
    settings->SetInt("PreferredX", 5000);
    app->quitAfter = 3;

    loop->Init();
    // The application prepares before any device exists and gets its main Init only when renderer
    // and sound are ready.
    EXPECT_LT(LogIndex("App.PreInit"), LogIndex("Renderer.Init"));
    EXPECT_LT(LogIndex("Renderer.Init"), LogIndex("Sound.Init"));
    EXPECT_LT(LogIndex("Sound.Init"), LogIndex("App.Init"));
    EXPECT_TRUE(renderer->sawWindow);
    EXPECT_TRUE(renderer->vsync);
    ASSERT_NE(loop->GetWindow(), nullptr);
    EXPECT_EQ(std::static_pointer_cast<Brio::WinServices>(system->mServices)->GetWindow(),
              loop->GetWindow());

    const int screenW = system->mServices->GetScreenWidth();
    const int screenH = system->mServices->GetScreenHeight();
    // The screen size depends on the video driver, so the expected mode is computed from it
    // instead of being fixed.
    const bool forbidden = Brio::IsWindowedForbidden(1024, 768, screenW, screenH);
    EXPECT_EQ(loop->IsFullscreen(), forbidden);
    EXPECT_EQ(app->IsWindowedAllowed(), !forbidden);
    EXPECT_EQ(renderer->fullScreen, forbidden);

    loop->Run(1, nullptr);
    EXPECT_EQ(app->frames, 4);
    EXPECT_FALSE(loop->FrameFailed());
    ASSERT_FALSE(cursor->shown.empty());
    EXPECT_EQ(cursor->shown.back(), -1) << "the arrow while the mouse is outside";

    loop->Shutdown();
    EXPECT_EQ(loop->GetWindow(), nullptr);
    // A second manager reads the settings anew from disk, which proves that Shutdown wrote them.
    // The default of 7 differs from every expected value, so a missing setting would show.
    Brio::ProfileManager stored(Brio::GetUserFolder());
    int value = 0;
    EXPECT_EQ(stored.GetInt("ScreenMode", value, 7), forbidden ? 1 : 0);
    EXPECT_EQ(stored.GetInt("PreferredX", value, 7), 5000);
    EXPECT_EQ(stored.GetInt("PreferredY", value, 7), -1);
}

TEST_F(MainLoopRun, AFrameThatThrowsEndsTheLoop)
{
    app->throwAfter = 2;
    loop->Init();
    loop->Run(1, nullptr);
    // The exception does not leave Run. It ends the loop and is remembered, and Shutdown has to
    // work afterwards.
    EXPECT_TRUE(loop->FrameFailed());
    EXPECT_EQ(app->frames, 2);
    loop->Shutdown();
}

namespace {

// Notes whether the window and the video system were still there when the device went.
struct RendererSeeingTheWindow : FakeRenderer {
    bool ReleaseDevice() override
    {
        // Looks before the base class releases anything, and only on the first call: clearing loop
        // keeps a later release from overwriting the result.
        if (loop)
            windowAtRelease = loop->GetWindow() && platform::IsVideoStarted();
        loop = nullptr;
        return FakeRenderer::ReleaseDevice();
    }
    // Not owned; set by the test and cleared at the first release.
    Brio::WinMainLoop* loop = nullptr;
    bool windowAtRelease = false;
};

} // namespace

TEST_F(MainLoopRun, ShutdownReleasesTheDeviceBeforeTheWindowGoes)
{
    auto seeing = std::make_shared<RendererSeeingTheWindow>();
    seeing->loop = loop.get();
    // Replaced before Init, so that the loop creates and releases its device through this
    // renderer.
    system->mRenderer = seeing;
    app->quitAfter = 1;
    loop->Init();
    loop->Run(1, nullptr);
    loop->Shutdown();
    EXPECT_TRUE(seeing->windowAtRelease);
}

TEST_F(MainLoopRun, ATerminationSignalQuitsThroughTheApplication)
{
    platform::InstallTerminationHandlers();
    loop->Init();
    // The handler has run by the time raise returns, so the request is already waiting when the
    // loop starts. No quitAfter is set: only the signal ends Run.
    std::raise(SIGTERM);
    loop->Run(1, nullptr);
    EXPECT_TRUE(app->ShouldQuit());
    EXPECT_FALSE(loop->FrameFailed());
    loop->Shutdown();
    // Signal handlers belong to the whole process, so the default is restored for later tests.
    std::signal(SIGTERM, SIG_DFL);
}

TEST_F(MainLoopRun, AScreenOfUnknownSizeShowsTheGameAtItsOwnSize)
{
    // Stops the real services before the fake ones take over. The fakes do not start the video
    // system, so the test starts and stops it itself.
    system->mServices->Shutdown();
    auto services = std::make_shared<FakeServices>();
    services->screenWidth = 0;  // the display mode could not be read
    services->screenHeight = 0;
    system->mServices = services;
    std::string error;
    ASSERT_TRUE(platform::StartVideo(error)) << error;
    loop->Init();
    // A game of 1024 by 768 does not fit inside a screen of 0 by 0, so windowed mode is ruled out.
    // The viewport then takes the game's size instead of zero.
    EXPECT_TRUE(loop->IsFullscreen());
    EXPECT_EQ(renderer->viewportWidth, 1024);
    EXPECT_EQ(renderer->viewportHeight, 768);
    loop->Shutdown();
    platform::StopVideo();
}

namespace {

// The same on a screen larger than the game, so that windowed mode is allowed.
class MainLoopOnLargeScreen : public MainLoopRun {
protected:
    MainLoopOnLargeScreen()
    {
        system->mServices->Shutdown();
        auto services = std::make_shared<FakeServices>();
        services->screenWidth = 1920;
        services->screenHeight = 1080;
        system->mServices = services;
        std::string error;
        // A gtest ASSERT cannot be used in a constructor, so the result is kept for the test to
        // check and for the destructor to decide whether there is anything to stop.
        videoStarted = platform::StartVideo(error);
        input = std::static_pointer_cast<FakeInput>(system->mInputManager);
    }
    ~MainLoopOnLargeScreen() override
    {
        if (videoStarted)
            platform::StopVideo();
    }

    bool videoStarted = false;
    std::shared_ptr<FakeInput> input;
};

} // namespace

TEST_F(MainLoopOnLargeScreen, OpensWindowedKeepsItsPlaceAndSwitchesOnTheApplicationsWish)
{
    ASSERT_TRUE(videoStarted);
    settings->SetInt("ScreenMode", 0);
    loop->Init();
    EXPECT_FALSE(loop->IsFullscreen());
    EXPECT_TRUE(app->IsWindowedAllowed());
    EXPECT_TRUE(app->IsWindowed());
    EXPECT_FALSE(renderer->fullScreen);
    EXPECT_EQ(renderer->viewportWidth, 1024);

    platform::Event moved;
    moved.kind = platform::EventKind::Moved;
    moved.x = 300;
    moved.y = 200;
    loop->HandleEvent(moved);
    // The move is queued like other input; the preferred place changes only when the message is
    // handled.
    loop->ProcessMessages(false);
    EXPECT_EQ(loop->GetPreferredX(), 300);
    EXPECT_EQ(loop->GetPreferredY(), 200);

    // The application only states its wish; the loop has carried it out by the time Run returns,
    // resizing the viewport from the game's width to the screen's.
    app->ToggleFullscreen();
    app->quitAfter = 1;
    loop->Run(1, nullptr);
    EXPECT_TRUE(loop->IsFullscreen());
    EXPECT_FALSE(app->IsWindowed());
    EXPECT_TRUE(renderer->fullScreen);
    EXPECT_EQ(renderer->viewportWidth, 1920);
    EXPECT_EQ(input->releaseAlls, 1) << "keys held across the switch are let go";

    loop->Shutdown();
    Brio::ProfileManager stored(Brio::GetUserFolder());
    int value = 0;
    // Full screen is stored as the last mode, but the place is still that of the window, so a
    // later return to windowed mode can use it.
    EXPECT_EQ(stored.GetInt("ScreenMode", value, 7), 1);
    EXPECT_EQ(stored.GetInt("PreferredX", value, 7), 300);
    EXPECT_EQ(stored.GetInt("PreferredY", value, 7), 200);
}
