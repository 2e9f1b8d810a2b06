// The game's start-up on the built demo data, in this process: the data beside the test
// binary mounted, every resource list, atlas, string table and group that start-up names
// loaded by the game's own code, the screens handing over from the splash to the main menu,
// the settings the loading thread makes, and the splash list as start-up reads it.
#include "game/app/GameApp.h"
#include "game/app/LoadingScreen.h"
#include "game/app/SplashList.h"
#include "game/app/SplashScreen.h"
#include "game/app/WowScreen.h"
#include "game/core/ProfileOperations.h"
#include "game/screens/MenuScreen.h"

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "framework/core/System.h"
#include "framework/core/UserFolder.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Renderer.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Transform.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/files/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/files/XMLParser.h"
#include "platform/RenderDevice.h"
#include "support/OffscreenRenderer.h"
#include "support/ServiceFakes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Brio;

namespace {

// Hands the text to the reader under the name "Splashscreen.xml", which the messages compared
// further down carry as their prefix.
std::vector<SplashEntry> ReadList(const std::string& text)
{
    // The parser works on the caller's text, which outlives this call. The check below is an
    // EXPECT since gtest's ASSERT macros return void and cannot stand in a function that returns a
    // value.
    XMLParser parser;
    EXPECT_TRUE(parser.OpenMemory("Splashscreen.xml", text.data(), text.size()));
    return ReadSplashList(parser);
}

// A registry of fakes with an off-screen renderer and sounds that load, for the start-up of
// the game on the data beside the test binary.
class GameStartup : public ::testing::Test {
protected:
    // A fatal failure in here makes gtest skip the test body, so the tests may take the renderer
    // as present. gtest builds a new fixture for each test, so the lists parsed in one test do not
    // reach the next.
    void SetUp() override
    {
        // The fakes go in first; the renderer, sound and resource manager set below would
        // otherwise be put over by them.
        BrioTest::FillWithFakes(*system);
        const std::shared_ptr<D3D9Renderer> renderer = BrioTest::OffscreenRenderer(1024, 768);
        ASSERT_NE(renderer, nullptr);
        system->mRenderer = renderer;
        system->mSound = std::make_shared<BrioTest::DataSound>();
        // The game and the test share this one manager: the game loads through the registry, and
        // the test looks at the outcome through its own pointer.
        system->mResourceManager = resources;
    }

    BrioTest::ScopedTestSystem system;
    const std::shared_ptr<ResourceManager> resources = std::make_shared<ResourceManager>();
};

// Turns a screen into the short name the log is compared by. The first cast that holds decides,
// and a null pointer or a widget of another class gives "?".
std::string ScreenName(const Widget* screen)
{
    if (dynamic_cast<const TSplashScreen*>(screen))
        return "splash";
    if (dynamic_cast<const LoadingScreen*>(screen))
        return "loading";
    if (dynamic_cast<const WowScreen*>(screen))
        return "intro";
    if (dynamic_cast<const TMenuScreen*>(screen))
        return "menu";
    return "?";
}

// Writes down every change of the screen stack: each push and removal with the stack after it,
// and the stack at the end of an update that changed it; and whether a push ran inside another.
class HandOverApp : public GameApp {
public:
    // The manager is borrowed and must outlive the application. It has to be the one the registry
    // holds, or the look-ups in Loaded() would not show what the game loads.
    explicit HandOverApp(ResourceManager& resources) : mResources(&resources) {}

    void PushScreen(ScreenPtr screen, bool replace) override
    {
        // Taken before the call of the base class, since the move there hands the screen away.
        const std::string name = ScreenName(screen.get());
        // The two samples are made before the base class runs, so they show what is still loaded
        // at the moment the new screen arrives, not what its own start may load or drop.
        if (name == "menu")
            introLoadedAtMenu = IntroLoaded();
        if (name == "intro")
            titleLoadedAtIntro = Loaded("IMAGE_LOAD_SCR_LOGO_OV");
        // If the base class's push leads to another push, that one enters here with mPushing still
        // true. The flag then stays set to the end of the run, even though the inner push clears
        // mPushing on its way out.
        nestedPush = nestedPush || mPushing;
        mPushing = true;
        GameApp::PushScreen(std::move(screen), replace);
        mPushing = false;
        // Written once the base class has returned, so the stack in the line is the one after the
        // push. A push made inside this one would stand before it in the log.
        log.push_back("push " + name + ": " + Stack());
    }
    void RemoveScreen(Widget* screen) override
    {
        // The name is read first because the removal may drop the last reference to the screen.
        const std::string name = ScreenName(screen);
        GameApp::RemoveScreen(screen);
        log.push_back("remove " + name + ": " + Stack());
    }
    void Update(float step) override
    {
        // The stacks are compared as text, so an update that changes nothing adds no line and the
        // log stays short over hundreds of frames. A screen replaced by another with the same name
        // would not show here.
        const std::string before = Stack();
        GameApp::Update(step);
        if (Stack() != before)
            log.push_back("update end: " + Stack());
    }

    // Lists the screens in the order of GetScreens(), the newest last: pushing the loading screen
    // over the splash gives "[splash, loading]".
    std::string Stack() const
    {
        std::string text = "[";
        // A size of 1 means that just the bracket is there, so the first name gets no comma before
        // it.
        for (const ScreenPtr& screen : GetScreens())
            text += (text.size() > 1 ? ", " : "") + ScreenName(screen.get());
        return text + "]";
    }
    // Looks at the record instead of asking for the image, so that the question does not itself
    // start a load. An unknown id, a record without an image and an image not yet loaded all give
    // false.
    bool Loaded(const char* id) const
    {
        const ResourceManager::ImageRes* record = mResources->FindImageRes(id);
        return record && record->mImage && record->mImage->IsLoaded();
    }
    // One picture stands for the intro's whole group.
    bool IntroLoaded() const { return Loaded("IMAGE_WOW_INTRO_BCKG"); }
    // Frames of 1/60 s until the condition holds, the loading thread waited for between them;
    // false after the seconds.
    bool RunUntil(const std::function<bool()>& done, float seconds)
    {
        // The seconds are game time, not time on the clock: 30 s makes 1800 frames however long
        // they take. The condition is looked at before the first frame, so a state already reached
        // costs no update.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
            if (done())
                return true;
            // Waiting here keeps game time from running ahead of the loading, so the order of the
            // log does not depend on the speed of the machine.
            WaitForLoadingThread();
            Update(1.0f / 60.0f);
        }
        // The loop tests before each frame, so the result of the last frame is still to be looked
        // at.
        return done();
    }

    std::vector<std::string> log;
    bool nestedPush = false;
    // Starts at the value the test refuses, so it passes when a push of the menu has really
    // sampled the group.
    bool introLoadedAtMenu = true;
    bool titleLoadedAtIntro = false;

private:
    ResourceManager* mResources;
    // True while the base class's PushScreen runs.
    bool mPushing = false;
};

} // namespace

TEST_F(GameStartup, LoadsEveryListAtlasTableAndGroupOfTheBuiltData)
{
    // The built data is whole: nothing of it is said to be damaged.
    testing::internal::CaptureStderr();
    // Made after the capture of stderr has begun, so that messages from its construction on are
    // held against the empty text expected at the end.
    GameApp app;
    app.PreInit();
    std::wstring title;
    ASSERT_TRUE(app.LookupString("TITLE_OF_THE_GAME", title)) << "the common strings are read";
    EXPECT_EQ(app.GetTitle(), title);

    app.Init();
    EXPECT_NE(app.GetIntProperty("MASTER_ARCH_TROPHY"), -66) << "the points table is read";
    EXPECT_FALSE(resources->HadError()) << resources->GetErrorText();
    // Switched off here so that finding them on after the loading proves that the loading did it.
    app.SetCustomCursorsEnabled(false);

    // The splash list's time runs on the application's own commands.
    app.Update(0.0f);
    // A step of zero lets the application handle what is queued without moving the splash list's
    // time. The step of 60 s after it then passes the whole list at once.
    EXPECT_FALSE(app.AreSplashesDone());
    app.Update(60.0f);
    ASSERT_TRUE(app.AreSplashesDone());
    // Finds the record anew at each call, since the answer has to change: true once the splashes
    // are over, false after the loading's completion.
    const auto titleShown = [&] {
        const ResourceManager::ImageRes* record = resources->FindImageRes("IMAGE_LOAD_SCR_LOGO_OV");
        return record && record->mImage && record->mImage->IsLoaded();
    };
    // Checked before the loading thread is waited for, so the title group must be in by the time
    // the update returns.
    EXPECT_TRUE(titleShown()) << "the title group loads at once";
    app.WaitForLoadingThread();
    EXPECT_EQ(app.GetLoadingError(), "");

    // The bar's total is the three groups of the loading thread, not the title group; the
    // count also takes the font images the fonts load on the way.
    const int total = resources->GetNumResources("WowScreen") + resources->GetNumResources("CommonGame1") +
                      resources->GetNumResources("CommonGame2");
    // Guards the sum: were both other groups empty, for instance through a changed name, the count
    // check below would prove less than it seems to.
    EXPECT_GT(total, resources->GetNumResources("CommonGame2"));
    EXPECT_GE(app.GetLoadedCount(), total);
    EXPECT_FLOAT_EQ(app.GetLoadingProgress(), 1.0f);

    // The thread's end alone does not finish the start-up. The completion runs on the main thread
    // in the next update, which installs the cursor images and drops the title group; it needs no
    // game time, so a zero step is enough.
    app.Update(0.0f);
    EXPECT_TRUE(app.GetCustomCursorsEnabled()) << "turned on whatever the profile held";
    for (const int kind : {0, 1, 2, 13, 14})
        EXPECT_NE(app.GetCursorImage(kind), nullptr) << kind;
    EXPECT_EQ(app.GetCursorImage(3), nullptr);
    EXPECT_NE(resources->GetFont("FONT_HINT_FONT"), nullptr);
    EXPECT_NE(resources->GetFont("FONT_HIDDEN_LIST"), nullptr);
    EXPECT_FALSE(resources->HadError()) << resources->GetErrorText();
    EXPECT_FALSE(titleShown()) << "the title group goes once the loading is done";

    app.Shutdown();
    EXPECT_EQ(app.GetLoadingError(), "");
    // Read after Shutdown(), so complaints made while closing count as well.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A failure on the loading thread is kept as text first and thrown on the main thread by the next
// update. The test follows it through both stages and then closes the game as usual.
TEST_F(GameStartup, AGroupThatFailsOnTheLoadingThreadEndsTheGameWithItsMessage)
{
    GameApp app;
    app.PreInit();
    app.Init();
    // Adds one more image to a group that Init() has already read from the real list. It has to be
    // there before the splashes end, because the update that ends them sets the loading thread
    // going.
    ASSERT_TRUE(resources->ParseResourcesData(
        "extra.xml", R"(<ResourceManifest><Resources id="CommonGame2">)"
                     R"(<Image id="IMAGE_NOT_DRAWN" path="images/NotDrawn.png"/></Resources></ResourceManifest>)"));
    app.Update(60.0f);
    app.WaitForLoadingThread();
    // The message must name both the group and the picture, so that a player's report is enough to
    // find the file.
    EXPECT_NE(app.GetLoadingError().find("CommonGame2"), std::string::npos) << app.GetLoadingError();
    EXPECT_NE(app.GetLoadingError().find("NotDrawn"), std::string::npos) << app.GetLoadingError();
    // Written out instead of EXPECT_THROW because the text of the exception is compared too. An
    // exception of another type passes the handler and is reported by gtest as a failure.
    try {
        app.Update(0.0f);
        ADD_FAILURE() << "the completion goes on";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), app.GetLoadingError());
    }
    EXPECT_EQ(app.GetCursorImage(0), nullptr) << "no settings after a failure";
    app.Shutdown();
}

TEST_F(GameStartup, TheSplashTheLoadingScreenAndTheIntroHandOverToTheMainMenu)
{
    HandOverApp app(*resources);
    app.PreInit();
    app.Init();
    // The condition is looked at between updates. Here the intro leaves in the same update that
    // brings the menu, so its removal and the closing "update end" are already logged when the run
    // stops.
    ASSERT_TRUE(app.RunUntil([&] { return dynamic_cast<TMenuScreen*>(app.GetTopScreen()) != nullptr; }, 30.0f))
        << app.Stack();
    // The whole log is compared, so an extra push, a missing removal or a changed order fails. At
    // each hand-over the new screen is pushed before the old one goes, which keeps the stack from
    // being empty in between.
    EXPECT_EQ(app.log, (std::vector<std::string>{
                           "push splash: [splash]",
                           // the last splash ends: its removal is queued, then the loading screen comes
                           "push loading: [splash, loading]",
                           "remove splash: [loading]",
                           "update end: [loading]",
                           // the loading thread has ended
                           "push intro: [loading, intro]",
                           "remove loading: [intro]",
                           "update end: [intro]",
                           // the intro's cutscene has ended
                           "push menu: [intro, menu]",
                           "remove intro: [menu]",
                           "update end: [menu]",
                       }));
    EXPECT_FALSE(app.nestedPush);
    EXPECT_FALSE(app.titleLoadedAtIntro) << "the title group goes before the intro comes";
    EXPECT_FALSE(app.introLoadedAtMenu) << "the intro's group goes before the menu comes";
    EXPECT_EQ(app.GetLoadingScreen(), nullptr);

    // The loading thread's settings of the game classes, in their order (the cursors' images
    // are installed on the main thread, last).
    EXPECT_EQ(app.GetClassSettings(),
              (std::vector<std::string>{"message font", "hidden-object list font", "inventory count font",
                                        "inventory count colours", "struck-out entry line",
                                        "message background image", "message frame", "message offsets",
                                        "message justification", "heroine portrait", "HUD spawner", "reveal sound",
                                        "highlight image", "trophy signs", "pointer cursors", "minigame pointer text",
                                        "location class names", "message wrap width", "message panel image",
                                        "cursor images"}));
    EXPECT_TRUE(IsLocationClassName("TMemoBoard"));
    EXPECT_TRUE(IsLocationClassName("TLocationL"));
    EXPECT_FALSE(IsLocationClassName("TLabirynth"));
    app.Shutdown();
}

// Drives the edge case of a cutscene with nothing in it. The menu must then still be pushed from
// the application's queue, after the intro's own push has returned.
TEST_F(GameStartup, AnIntroThatEndsAsItStartsHandsOverOutsideItsOwnPush)
{
    HandOverApp app(*resources);
    app.PreInit();
    BrioTest::TempFolder data;
    // This has to be found ahead of the built cutscene of the same path, so the folder is mounted
    // after PreInit() and before the game goes on to read it.
    data.Write("properties/CutsceneMainMenu.xml", "<cutscene></cutscene>");
    ASSERT_TRUE(GetPakInterface()->MountFolder(data.Path(), ""));
    app.Init();
    // Waits for the menu alone, not just on top as in the test above: here the intro is removed
    // one update after the menu came, and stopping earlier would lose the last two lines of the
    // log.
    ASSERT_TRUE(app.RunUntil([&] { return app.Stack() == "[menu]"; }, 30.0f)) << app.Stack();
    // The intro ended inside its own push; the menu came in the application's queue.
    const auto pushed = std::find(app.log.begin(), app.log.end(), "push intro: [loading, intro]");
    // The part up to the intro is the same as in the full hand-over above, so the comparison
    // starts at the intro's push. Without that line the iterator would be the end and there would
    // be nothing to compare.
    ASSERT_NE(pushed, app.log.end());
    EXPECT_EQ(std::vector<std::string>(pushed, app.log.end()),
              (std::vector<std::string>{"push intro: [loading, intro]", "remove loading: [intro]",
                                        "push menu: [intro, menu]", "update end: [intro, menu]",
                                        "remove intro: [menu]", "update end: [menu]"}));
    EXPECT_FALSE(app.nestedPush);
    app.Shutdown();
}

// The loading turns the custom cursors on whatever the settings held; the player made current
// brings his own choice back.
TEST_F(GameStartup, TheLoadingTurnsTheCustomCursorsOnAndThePlayerBringsHisChoiceBack)
{
    // Both stored values are run: off shows that the loading turns the cursors on, on shows that
    // the player's choice counts and not the stored setting.
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "custom cursors stored on" : "custom cursors stored off");
        BrioTest::TempFolder home;
        // Set before the profile manager is made, which takes its folder from GetUserFolder(). The
        // temporary folder keeps the test away from real settings.
        SetUserFolder(home.Path() + "/");
        auto profiles = std::make_shared<ProfileManager>(GetUserFolder());
        profiles->SetInt("CustomCursors", stored ? 1 : 0);
        system->mProfileManager = profiles;
        // A new manager for each round, so the second one loads afresh. The fixture's own pointer
        // no longer shows what the game loads in this test.
        system->mResourceManager = std::make_shared<ResourceManager>();
        {
            GameApp app;
            app.PreInit();
            app.Init();
            // Read before the splashes end, while the stored setting still holds.
            EXPECT_EQ(app.GetCustomCursorsEnabled(), stored) << "the settings read";
            app.Update(60.0f);
            app.WaitForLoadingThread();
            app.Update(0.0f);
            EXPECT_TRUE(app.GetCustomCursorsEnabled()) << "turned on by the loading";
            auto player = std::make_shared<PlayerProfile>();
            // The opposite of what the loading has just set, so that making this player current
            // has a visible effect in both rounds.
            player->SetCustomCursor(false);
            SetCurrentPlayerProfile(player);
            EXPECT_FALSE(app.GetCustomCursorsEnabled()) << "the player's own choice";
            // The current player is shared by the whole process. It is cleared so that the next
            // round and later tests do not begin with this one.
            SetCurrentPlayerProfile(nullptr);
            app.Shutdown();
        }
        // Reached after the application is gone, as the block above ends its life. The manager is
        // dropped before the user folder is unset and the temporary folder goes.
        system->mProfileManager.reset();
        SetUserFolder("");
    }
}

namespace {

// Progress and group loading as a test sets them.
class ProgressApp : public GameApp {
public:
    // The loading screen is given this application and asks it for both values, so a test can move
    // the bar without a loading thread.
    float GetLoadingProgress() override { return progress; }
    bool IsLoading() override { return loading; }

    float progress = 0.0f;
    bool loading = true;
};

// Records the images it is asked to draw instead of drawing them.
class RecordingGraphics : public Graphics {
public:
    // The image is a borrowed pointer, good while the resource manager keeps the picture. The
    // parameters are a copy, as the caller's may end with the call.
    struct Draw {
        Image* image;
        float x, y;
        ImageDrawParams params;
    };
    void RenderImage(Image* image, float x, float y, const ImageDrawParams& params) override
    {
        draws.push_back({image, x, y, params});
    }
    // In the order of the calls. The tests rely on it to tell the background, the border and the
    // bar apart.
    std::vector<Draw> draws;
};

// The share of the bar drawn: its source width over its own; 0 when it is not drawn.
float DrawnShare(LoadingScreen& screen)
{
    RecordingGraphics g;
    screen.Draw(g);
    // A bar 200 wide drawn with a source width of 50 gives 0.25. The test for null matters while
    // the logo is shown: without it a null image drawn before the bar is chosen would match and be
    // read through.
    for (const RecordingGraphics::Draw& draw : g.draws)
        if (draw.image == screen.GetBar() && draw.image)
            return draw.params.mSource.mWidth / draw.image->GetWidthF();
    return 0.0f;
}

} // namespace

TEST_F(GameStartup, TheLoadingBarShowsTheShareLoadedSinceTheLogoEnded)
{
    ProgressApp app;
    app.PreInit();
    // Init() is not called here, so the list is parsed and the title group loaded by hand.
    ASSERT_TRUE(resources->ParseResourcesFile("properties/MiraVost_res.xml"));
    ASSERT_TRUE(resources->LoadResources("TitleScreen"));
    struct Step {
        float progress;
        bool loading;
    };
    // Each case gives the progress when the logo ends, the updates after it and the share expected
    // at the last one. In the case that falls to 0.55 the sum would be 0.15 of 0.6, or 0.25, and
    // the bar has to stay at 0.5.
    const struct {
        float atLogoEnd;
        std::vector<Step> then;
        float share;
    } cases[] = {
        {0.4f, {}, 0.0f},
        {0.4f, {{0.7f, true}}, 0.5f},
        {0.4f, {{1.0f, true}}, 1.0f},
        {1.0f, {}, 1.0f},
        {1.3f, {}, 1.0f},
        {0.4f, {{1.3f, true}}, 1.0f},
        // Between group loads the progress says nothing new; the bar never goes back.
        {0.4f, {{0.7f, true}, {0.1f, false}}, 0.5f},
        {0.4f, {{0.7f, true}, {0.55f, true}}, 0.5f},
        {0.0f, {{0.25f, true}}, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atLogoEnd);
        // A new screen for each case, since a bar that does not go back would carry its share into
        // the next one.
        LoadingScreen screen(&app, true);
        app.progress = c.atLogoEnd;
        app.loading = true;
        // Both steps are exact in binary, so their sum is exactly 3 s and the limit is reached but
        // not passed. The step of 0.01 s further down passes it.
        screen.UpdateTime(1.5f);
        screen.UpdateTime(1.5f);
        ASSERT_FALSE(screen.AreImagesChosen()) << "the logo stays more than 3 s";
        EXPECT_EQ(DrawnShare(screen), 0.0f);
        // This update ends the logo, and the progress it finds, still atLogoEnd, becomes the start
        // of the bar.
        screen.UpdateTime(0.01f);
        ASSERT_TRUE(screen.AreImagesChosen());
        for (const Step& step : c.then) {
            app.progress = step.progress;
            app.loading = step.loading;
            screen.UpdateTime(0.1f);
        }
        // Shares such as 0.3 / 0.6 are not exact in floats, hence the small tolerance.
        EXPECT_NEAR(DrawnShare(screen), c.share, 1e-5f);
    }
}

TEST_F(GameStartup, TheLoadingScreensFormsAndTheirPictures)
{
    ProgressApp app;
    app.PreInit();
    ASSERT_TRUE(resources->ParseResourcesFile("properties/MiraVost_res.xml"));
    ASSERT_TRUE(resources->LoadResources("TitleScreen"));

    // The title form: the logo, centred, until a click ends it at the next update.
    LoadingScreen title(&app, true);
    EXPECT_EQ(title.GetBackground(), resources->GetImage("IMAGE_LOAD_SCR_LOGO_OV"));
    RecordingGraphics logo;
    title.Draw(logo);
    // While the logo stands, nothing is drawn but the logo itself: no bar and no border.
    ASSERT_EQ(logo.draws.size(), 1u);
    // 512 and 384 are the middle of the 1024 by 768 screen. A logo 400 wide would start at x = 512
    // - 200 = 312.
    EXPECT_EQ(logo.draws[0].x, 512.0f - title.GetBackground()->GetWidthF() / 2.0f);
    EXPECT_EQ(logo.draws[0].y, 384.0f - title.GetBackground()->GetHeightF() / 2.0f);
    // Half a second and the 0.016 s below are far short of the logo's 3 s, so it is the click that
    // ends it. The click alone changes no picture; the update after it does.
    title.UpdateTime(0.5f);
    title.MouseUp(10, 10);
    EXPECT_FALSE(title.AreImagesChosen());
    title.UpdateTime(0.016f);
    ASSERT_TRUE(title.AreImagesChosen());
    EXPECT_EQ(title.GetBackground(), resources->GetImage("IMAGE_TITLE_LOAD_SCR_BCKG_WITH_LOGO"));
    EXPECT_EQ(title.GetBar(), resources->GetImage("IMAGE_TITLE_LOADING_SCREEN_LOAD_BAR"));
    EXPECT_EQ(title.GetBarBorder(), resources->GetImage("IMAGE_TITLE_LOADING_SCREEN_LOAD_BAR_BORDER"));

    // The bar under its border at y 520, centred, cut at its share.
    app.progress = 0.5f;
    // The progress was 0 when the logo ended, so here the share is the progress itself.
    title.UpdateTime(0.1f);
    RecordingGraphics bar;
    title.Draw(bar);
    // The background, the border and the bar, in this order, so the bar lies over its border.
    ASSERT_EQ(bar.draws.size(), 3u);
    const float w = title.GetBar()->GetWidthF();
    EXPECT_EQ(bar.draws[1].image, title.GetBarBorder());
    EXPECT_EQ(bar.draws[1].x, 512.0f - w / 2.0f);
    EXPECT_EQ(bar.draws[1].y, LoadingScreen::kBarY);
    // The border takes its place and its width from the bar's picture, which keeps the two in
    // line.
    EXPECT_EQ(bar.draws[1].params.mSource.mWidth, w);
    EXPECT_EQ(bar.draws[2].image, title.GetBar());
    EXPECT_EQ(bar.draws[2].x, 512.0f - w / 2.0f);
    // With a bar 300 wide both widths are 150 and x stays at 362. Halving just the drawn width
    // would squeeze the whole picture into half the room.
    EXPECT_EQ(bar.draws[2].params.mSource.mWidth, w / 2.0f);
    EXPECT_EQ(bar.draws[2].params.mWidth, w / 2.0f) << "cut, not stretched";

    // The in-game form: its pictures at once, the bar following the progress from 0.
    LoadingScreen inGame(&app, false);
    // Made while the progress still stands at 0.5. The share of 0.25 below shows that this form
    // counts from 0 and not from the progress at its making.
    EXPECT_TRUE(inGame.AreImagesChosen());
    EXPECT_EQ(inGame.GetBackground(), resources->GetImage("IMAGE_LOAD_SCR_BCKG_WITH_LOGO"));
    EXPECT_EQ(inGame.GetBar(), resources->GetImage("IMAGE_LOADING_SCREEN_LOAD_BAR"));
    app.progress = 0.25f;
    inGame.UpdateTime(0.1f);
    EXPECT_FLOAT_EQ(DrawnShare(inGame), 0.25f);
}

// Works without PreInit() or Init(): StartLoading() puts the in-game form over whatever screen is
// on top, and the end of the batch uncovers that screen again.
TEST_F(GameStartup, ABackgroundLoadShowsTheInGameLoadingScreenUntilItsBatchEnds)
{
    GameApp app;
    auto under = std::make_shared<Widget>();
    app.PushScreen(under, false);
    EXPECT_TRUE(app.StartLoading(7));
    const auto loading = std::dynamic_pointer_cast<LoadingScreen>(app.GetLoadingScreen());
    ASSERT_TRUE(loading);
    EXPECT_FALSE(loading->IsTitleForm());
    EXPECT_EQ(app.GetTopScreen(), loading.get());
    // The second call also reports success but adds no screen, so the stack holds the plain widget
    // and one loading screen.
    EXPECT_TRUE(app.StartLoading(3)) << "one loading screen at a time";
    EXPECT_EQ(app.GetScreens().size(), 2u);

    // One call ends the batch although loading was started twice. The screen is looked for after
    // an update of zero length, so its leaving takes no game time.
    app.LoadingDone();
    app.Update(0.0f);
    EXPECT_EQ(app.GetLoadingScreen(), nullptr);
    EXPECT_EQ(app.GetTopScreen(), under.get());
}

TEST_F(GameStartup, SplashesFollowTheirListAndNothingCutsThemShort)
{
    GameApp app;
    app.PreInit();
    BrioTest::TempFolder data;
    data.Write("Splashscreen.xml", R"(<Splashscreens>
  <Splashscreen path="images/splash/Splash.jpg" FadeIn="1" Stay="2" FadeOut="1" PosX="5" PosY="6" R="10" G="20" B="30"/>
  <Splashscreen path="images/title/LoadBar.png" FadeIn="1" Stay="2" FadeOut="1" PosX="0" PosY="0"/>
</Splashscreens>)");
    ASSERT_TRUE(GetPakInterface()->MountFolder(data.Path(), ""));
    // Its end goes nowhere: the start-up does not go on.
    const auto splash = std::make_shared<TSplashScreen>(nullptr);
    app.PushScreen(splash, false);
    // Each entry takes 1 + 2 + 1 s and 0.02 s more, so two of them end at 2 * 4.02 = 8.04 s.
    EXPECT_NEAR(splash->GetScheduleEnd(), 8.04f, 1e-4f);

    float t = 0.0f;
    const auto runTo = [&](float end) {
        // The margin is a small part of the 0.01 s step, so the rounding error that gathers in t
        // does not add a frame.
        while (t < end - 0.0005f) {
            app.Update(0.01f);
            t += 0.01f;
        }
    };
    // The strength of the black over the picture. When the splash is fully revealed its fader is
    // taken away, so an empty root counts as 0.
    const auto overlayAlpha = [&] {
        const auto& root = splash->GetOverlays();
        if (root->GetChildCount() == 0)
            return 0.0f;
        return boost::dynamic_pointer_cast<TFader>(root->GetChild(0)->GetRenderable())->GetAlpha();
    };

    runTo(0.01f);
    ASSERT_TRUE(splash->GetImage());
    // Kept to be compared by address later, to tell when the second picture has come.
    Image* first = splash->GetImage().get();
    EXPECT_EQ(splash->GetBackground(), Color(10, 20, 30, 255));
    // Checks both numbers in one go: 5 * 10 + 6 = 56.
    EXPECT_EQ(splash->GetImageX() * 10 + splash->GetImageY(), 56);
    EXPECT_GT(overlayAlpha(), 0.95f) << "black at the start";
    // Half-way through the fade-in of 1 s the black is at about half. The tolerance of 0.03 leaves
    // room for some frames of 0.01 s.
    runTo(0.5f);
    EXPECT_NEAR(overlayAlpha(), 0.5f, 0.03f);
    // Keys and clicks change nothing.
    splash->KeyDown(27);
    splash->MouseDown(100, 100, 0, 1);
    splash->MouseUp(100, 100, 0, 1);
    runTo(1.5f);
    EXPECT_EQ(splash->GetOverlays()->GetChildCount(), 0) << "revealed";
    // The fade-out runs from 3 s to 4 s, so this is its middle.
    runTo(3.5f);
    EXPECT_NEAR(overlayAlpha(), 0.5f, 0.03f) << "hiding";
    runTo(4.0f);
    EXPECT_GT(overlayAlpha(), 0.97f);
    // At 4.0 s the first picture is still there, hidden by the black. The second entry is due at
    // 4.02 s, which the run to 4.04 passes.
    EXPECT_EQ(splash->GetImage().get(), first);
    runTo(4.04f);
    ASSERT_TRUE(splash->GetImage());
    EXPECT_NE(splash->GetImage().get(), first);
    EXPECT_EQ(splash->GetBackground(), Color(0, 0, 0, 255)) << "no R, G, B: over black";
    // The two checks stand 0.02 s before and after the end at 8.04 s.
    runTo(8.02f);
    EXPECT_FALSE(splash->HasEnded());
    runTo(8.06f);
    EXPECT_TRUE(splash->HasEnded());
    // A hidden splash stays hidden: its black does not go when it has faded in.
    runTo(9.0f);
    EXPECT_EQ(splash->GetOverlays()->GetChildCount(), 1);
    EXPECT_EQ(overlayAlpha(), 1.0f);
    app.Shutdown();
}

// A splash image whose load failed before (its file was damaged then, and is whole now) is
// loaded once more when the splash shows.
TEST_F(GameStartup, ASplashImageThatFailedToLoadBeforeIsTriedAgain)
{
    GameApp app;
    app.PreInit();
    std::string png;
    {
        // The good bytes are read from the built data before the test's folder is mounted.
        PakFile* file = PakFOpen("images/title/LoadBar.png", "rb");
        ASSERT_NE(file, nullptr);
        char buffer[4096];
        // Reads until nothing more comes, appending just the bytes that arrived, so a last piece
        // shorter than the buffer is right too.
        for (std::size_t got; (got = PakFRead(buffer, 1, sizeof buffer, file)) > 0;)
            png.append(buffer, got);
        PakFClose(file);
    }
    BrioTest::TempFolder data;
    data.Write("Splashscreen.xml", R"(<Splashscreens>
  <Splashscreen path="IMAGE_LATE_SPLASH" FadeIn="0" Stay="1" FadeOut="0" PosX="0" PosY="0"/>
</Splashscreens>)");
    data.Write("LateSplash.png", "not a picture yet");
    ASSERT_TRUE(GetPakInterface()->MountFolder(data.Path(), ""));
    ASSERT_TRUE(resources->ParseResourcesData(
        "late.xml", R"(<ResourceManifest><Resources id="Late"><Image id="IMAGE_LATE_SPLASH" path="LateSplash.png"/></Resources></ResourceManifest>)"));
    // The first request fails on the damaged file and marks the record; the second shows that
    // asking again does not load it. Making the file whole afterwards therefore changes nothing
    // until the splash itself tries once more.
    EXPECT_EQ(resources->GetImageShared("IMAGE_LATE_SPLASH"), nullptr) << "damaged";
    EXPECT_EQ(resources->GetImageShared("IMAGE_LATE_SPLASH"), nullptr) << "a failed record is not loaded on demand";
    data.Write("LateSplash.png", png);

    const auto splash = std::make_shared<TSplashScreen>(nullptr);
    app.PushScreen(splash, false);
    app.Update(0.01f);
    ASSERT_TRUE(splash->GetImage());
    EXPECT_TRUE(splash->GetImage()->IsLoaded());
    app.Shutdown();
}

// A splash whose image file is missing is a plain background of its colour for its time, and
// the start-up goes on: the groups loaded after it do not take the image that failed.
TEST_F(GameStartup, ASplashWhoseImageIsMissingShowsItsBackgroundAndTheStartUpGoesOn)
{
    HandOverApp app(*resources);
    app.PreInit();
    BrioTest::TempFolder data;
    data.Write("Splashscreen.xml", R"(<Splashscreens>
  <Splashscreen path="images/splash/Missing.jpg" FadeIn="0.5" Stay="1" FadeOut="0.5" PosX="0" PosY="0" R="10" G="20" B="30"/>
</Splashscreens>)");
    ASSERT_TRUE(GetPakInterface()->MountFolder(data.Path(), ""));
    app.Init();
    // One short step, well inside the splash's 2 s, so the splash is still on top to be looked at.
    app.Update(0.01f);
    const auto* splash = dynamic_cast<TSplashScreen*>(app.GetTopScreen());
    ASSERT_NE(splash, nullptr);
    EXPECT_FALSE(splash->GetImage());
    EXPECT_EQ(splash->GetBackground(), Color(10, 20, 30, 255));
    // Going on to the menu runs the loading thread over its groups, so the empty loading error
    // below shows that the missing splash picture did not reach it.
    ASSERT_TRUE(app.RunUntil([&] { return app.Stack() == "[menu]"; }, 30.0f)) << app.Stack();
    EXPECT_EQ(app.GetLoadingError(), "");
    app.Shutdown();
}

TEST(SplashList, ReadsEveryEntryAndSchedulesTheEnd)
{
    const auto entries = ReadList(R"(<?xml version="1.0"?>
<Splashscreens>
  <Splashscreen path="IMAGE_A" FadeIn="1" Stay="2" FadeOut="1" PosX="10" PosY="-20" R="1" G="2" B="3"/>
  <Splashscreen path="images/b.jpg" FadeIn="1.0" Stay="2.0" FadeOut="1.0" PosX="0" PosY="0"/>
</Splashscreens>)");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, "IMAGE_A");
    EXPECT_EQ(entries[0].fadeIn, 1.0f);
    EXPECT_EQ(entries[0].stay, 2.0f);
    EXPECT_EQ(entries[0].fadeOut, 1.0f);
    EXPECT_EQ(entries[0].x, 10);
    EXPECT_EQ(entries[0].y, -20);
    // The weights keep the channels apart: 1 + 2 * 10 + 3 * 100 = 321, and two swapped colours
    // would give another sum.
    EXPECT_EQ(entries[0].red + entries[0].green * 10 + entries[0].blue * 100, 321);
    EXPECT_EQ(entries[1].path, "images/b.jpg");
    EXPECT_EQ(entries[1].red + entries[1].green + entries[1].blue, 0) << "over black without R, G, B";
    // The second starts 4.02 s after the first; the end comes 8.04 s after the list was read.
    EXPECT_FLOAT_EQ(SplashScheduleLength({entries[0]}), 4.02f);
    EXPECT_FLOAT_EQ(SplashScheduleLength(entries), 8.04f);
    EXPECT_EQ(SplashScheduleLength({}), 0.0f);
}

TEST(SplashList, ALongListIsReadWholeAndItsMessagesAreBounded)
{
    const std::string good = R"(<Splashscreen path="A" FadeIn="0" Stay="0" FadeOut="0" PosX="0" PosY="0"/>)";
    // The control bytes test the message, not the position alone: it must print the byte as the
    // four characters \x07, so a list cannot send raw control codes to a terminal.
    const std::string bad = "<Splashscreen path=\"\x1b[2J\" FadeIn=\"0\" Stay=\"0\" FadeOut=\"0\" PosX=\"0\" PosY=\"\x07\"/>\n";
    std::string text = "<Splashscreens>\n";
    for (int i = 0; i < 1000; ++i)
        text += bad;
    for (int i = 0; i < 1000; ++i)
        text += good;
    text += "</Splashscreens>";
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadList(text).size(), 1000u);
    const std::string said = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match at the very start alone, so this checks how
    // the text begins.
    EXPECT_EQ(said.rfind("Splash list 'Splashscreen.xml', line 2: a splash is left out: PosY=\"\\x07\" is not a whole number "
                         "from -768 to 768\n",
                         0),
              0u)
        << said.substr(0, 300);
    // The first 10 are told one by one and the other 990 are counted in one closing line, which
    // makes the 11 lines below.
    EXPECT_NE(said.find("\n... and 990 more like it (splashes left out)\n"), std::string::npos);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 11);

    // A program that is ending stops the reading where it stands.
    int asked = 0;
    XMLParser parser;
    ASSERT_TRUE(parser.OpenMemory("Splashscreen.xml", text.data(), text.size()));
    testing::internal::CaptureStderr();
    // The question is answered with yes from the third time on. One message has been written by
    // then, and the exact comparison also shows that no closing count follows it.
    EXPECT_TRUE(ReadSplashList(parser, [&asked] { return ++asked > 2; }).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Splash list 'Splashscreen.xml', line 2: a splash is left out: "
                                                      "PosY=\"\\x07\" is not a whole number from -768 to 768\n");
}

TEST(SplashList, EndsWhereTheListDoesAndSaysWhatItLeftOut)
{
    const std::string entry = R"(<Splashscreen path="A" FadeIn="0.1" Stay="0.1" FadeOut="0.1" PosX="0" PosY="0"/>)";
    const auto with = [](const std::string& attributes) {
        return "<Splashscreens>\n<Splashscreen path=\"A\" " + attributes + "/>\n" +
               R"(<Splashscreen path="B" FadeIn="0.1" Stay="0.1" FadeOut="0.1" PosX="0" PosY="0"/>)" +
               "</Splashscreens>";
    };
    // Three good times with a space at the end, so that the position can be added straight after
    // them.
    const std::string times = R"(FadeIn="0.1" Stay="0.1" FadeOut="0.1" )";
    // Three outcomes are told apart. A bad value costs its own entry; a foreign element, text or
    // an early end of the file stops the list but keeps what was read; a NUL or bytes that are not
    // UTF-8 leave no splash, not even the good one before. The text with the NUL needs its length
    // of 26, or the string would end at that byte.
    const struct {
        std::string text;
        std::size_t count;
        std::string said;  // empty: nothing
    } cases[] = {
        {"<Splashscreens>" + entry + entry + "</Splashscreens>", 2, ""},
        {"<Splashscreens></Splashscreens>", 0, ""},
        {"<Other>" + entry + "</Other>", 0, "line 1: the list begins with \"Other\", not \"Splashscreens\"; no splash is shown"},
        {"<Splashscreens>" + entry + "\n<Other/>" + entry + "</Splashscreens>", 1,
         "line 2: an element \"Other\" ends the list; the splash read before it is shown"},
        {"<Splashscreens>text" + entry + "</Splashscreens>", 0, "line 1: text ends the list; no splash is shown"},
        // A list cut short says so, at a tag's end or inside one.
        {"<Splashscreens>" + entry + entry, 2,
         "line 1: the file ends before the end tag of Splashscreens; the 2 splashes read before it are shown"},
        {"<Splashscreens>" + entry + "<Splash", 1,
         "line 1: XML syntax error: the file ends inside a tag; the splash read before it is shown"},
        {"", 0, "line 1: the file holds no list; no splash is shown"},
        // A NUL would cut a path short; bytes that are not UTF-8 name no file.
        {"<Splashscreens>" + entry + std::string("\n<Splashscreen path=\"B\0C\" ", 26) + times +
             R"(PosX="0" PosY="0"/></Splashscreens>)",
         0, "line 2: XML syntax error: a NUL byte; no splash is shown"},
        {"<Splashscreens>" + entry + "\n<Splashscreen path=\"Splash\xE9.jpg\" " + times +
             R"(PosX="0" PosY="0"/></Splashscreens>)",
         0, "line 2: XML syntax error: bytes that are not UTF-8 text; no splash is shown"},
        // An entry lacking a value, or with one that is not a number in its range, is left out.
        {with(times + R"(PosX="0")"), 1, "line 2: a splash is left out: it has no PosY"},
        {with(R"(FadeIn="soon" Stay="0.1" FadeOut="0.1" PosX="0" PosY="0")"), 1,
         "line 2: a splash is left out: FadeIn=\"soon\" is not a number of seconds from 0 to 60"},
        {with(R"(FadeIn="-1" Stay="0.1" FadeOut="0.1" PosX="0" PosY="0")"), 1,
         "line 2: a splash is left out: FadeIn=\"-1\" is not a number of seconds from 0 to 60"},
        {with(R"(FadeIn="1e30" Stay="0.1" FadeOut="0.1" PosX="0" PosY="0")"), 1,
         "line 2: a splash is left out: FadeIn=\"1e30\" is not a number of seconds from 0 to 60"},
        {with(R"(FadeIn="0.1" Stay="0.1" FadeOut="99999999999999999999" PosX="0" PosY="0")"), 1,
         "line 2: a splash is left out: FadeOut=\"99999999999999999999\" is not a number of seconds from 0 to 60"},
        {with(times + R"(PosX="99999999999" PosY="0")"), 1,
         "line 2: a splash is left out: PosX=\"99999999999\" is not a whole number from -1024 to 1024"},
        {with(times + R"(PosX="0" PosY="-769")"), 1,
         "line 2: a splash is left out: PosY=\"-769\" is not a whole number from -768 to 768"},
        {with(times + R"(PosX="0" PosY="0" G="256")"), 1,
         "line 2: a splash is left out: G=\"256\" is not a whole number from 0 to 255"},
        {with(times + R"(PosX="0" PosY="0" R="red")"), 1,
         "line 2: a splash is left out: R=\"red\" is not a whole number from 0 to 255"},
        {with(times + R"(PosX="-1024" PosY="768" R="255" G="0" B="0")"), 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadList(c.text).size(), c.count);
        const std::string said = testing::internal::GetCapturedStderr();
        // A list with nothing to report must be fully silent. Elsewhere the message is searched
        // for, so a case fixes its start and not what may follow.
        if (c.said.empty())
            EXPECT_EQ(said, "");
        else
            EXPECT_NE(said.find("Splash list 'Splashscreen.xml', " + c.said), std::string::npos) << said;
    }
    // Reading by path has its own message for a file that cannot be opened; it carries no line
    // number, and the result is an empty list.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ReadSplashList("no/such/Splashscreen.xml").empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Splash list 'no/such/Splashscreen.xml' cannot be opened: no splash is shown\n");
}
