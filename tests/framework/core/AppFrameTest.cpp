/*
 * Exercises BrioAppBase against fakes: how a frame is drawn, with or without a back target, and
 * how updates, input, the cursor, cel rectangles, colour conversion and sounds behave.
 * FrameRenderer turns the calls it receives into strings in one list, so a test can compare a
 * whole frame's order at once. The AppFrame fixture puts the fakes into the test system, and Start
 * then makes the application and adds one game widget and one GUI widget. Tests that compare
 * drawing clear the list just before DrawFrame, so that start-up calls do not count.
 */
#include "framework/app/BrioAppBase.h"

#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "support/RecordingRenderer.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Brio;
using namespace BrioTest;

namespace {

using Log = std::vector<std::string>;

// An image that can be made a render target (or refuses to be).
class TargetImage : public SizedImage {
public:
    // Starts at 1 x 1, so a later width of 1024 can only come from CreateRenderTarget.
    explicit TargetImage(bool works) : SizedImage(1, 1), works(works) {}
    bool CreateRenderTarget(int width, int height) override
    {
        // The size is kept even when the call is set to fail.
        mWidth = width;
        mHeight = height;
        return works;
    }
    void Release() override { released = true; }
    bool works;
    bool released = false;
};

// Writes the frame-level calls into `frame`, beside the draws.
class FrameRenderer : public RecordingRenderer {
public:
    void SetScale(float sx, float sy) override
    {
        // The base class is called as well, so that its own recording goes on beside the frame
        // list.
        RecordingRenderer::SetScale(sx, sy);
        frame.push_back("scale " + Num(sx) + "," + Num(sy));
    }
    bool SetRenderTarget(Image* image) override
    {
        // Records only whether an image was given, not which one.
        frame.push_back(image ? "target back" : "target none");
        return true;
    }
    bool BeginFrame() override
    {
        frame.push_back("begin");
        return true;
    }
    bool EndFrame() override
    {
        frame.push_back("end");
        return true;
    }
    void ResetClipRect() override
    {
        RecordingRenderer::ResetClipRect();
        frame.push_back("reset clip");
    }
    // Only the offset is logged, which is where the letterbox bar shows up, as in "world 256,0".
    void SetWorld(const cMatrix4x4& m) override { frame.push_back("world " + Num(m.m30) + "," + Num(m.m31)); }
    void SetViewport(int x, int y, int w, int h) override
    {
        // Remembered so that GetViewport answers with the last viewport set, as code that saves
        // and restores it expects.
        viewport = Rect(x, y, w, h);
        frame.push_back("viewport " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                        std::to_string(h));
    }
    void GetViewport(int& x, int& y, int& w, int& h) const override
    {
        x = viewport.mX;
        y = viewport.mY;
        w = viewport.mWidth;
        h = viewport.mHeight;
    }
    void DrawImage(Image* image, float x, float y, const ImageDrawParams& params) override
    {
        // Must run first: the base class adds its entry to `log`, and the line below extends that
        // last entry with the sizes and source rectangle.
        RecordingRenderer::DrawImage(image, x, y, params);
        frame.push_back(log.back() + " " + Num(params.mWidth) + "x" + Num(params.mHeight) + " src " +
                        Num(params.mSource.mX) + "," + Num(params.mSource.mY) + " " + Num(params.mSource.mWidth) +
                        "x" + Num(params.mSource.mHeight) + (params.mBlend ? "" : " unblended"));
    }
    void DrawImageTransformed(Image* image, const cMatrix3x3& m, const ImageDrawParams& params) override
    {
        RecordingRenderer::DrawImageTransformed(image, m, params);
        frame.push_back(log.back() + " " + Num(params.mWidth) + "x" + Num(params.mHeight));
    }
    void FillRectTransformed(const cMatrix3x3& m, float w, float h, std::uint32_t color) override
    {
        RecordingRenderer::FillRectTransformed(m, w, h, color);
        frame.push_back(log.back());
    }
    // Hands out the same image on every call, which lets a test inspect the very object the
    // application uses as its back target.
    std::shared_ptr<Image> CreateImage() override { return target; }

    Log frame;
    Rect viewport{0, 0, 2560, 1536};
    // May be replaced before Init, for example by one that refuses to become a target.
    std::shared_ptr<TargetImage> target = std::make_shared<TargetImage>(true);
};

// Fills its area in a colour, through the GUI layer when asked.
class Patch : public Widget {
public:
    Patch(std::uint32_t color, bool gui) : color(color) { SetGuiLayer(gui); }
    void Draw(Graphics& g) override
    {
        // DrawTarget picks the graphics to draw on. For a patch on the GUI layer the fill appears
        // after the game's drawing.
        Graphics& d = DrawTarget(g);
        d.SetColor(Color(color));
        d.FillRect(0, 0, static_cast<float>(mWidth), static_cast<float>(mHeight));
        ++draws;
    }
    void Update() override
    {
        Widget::Update();
        ++updates;
    }
    void LostFocus() override
    {
        Widget::LostFocus();
        ++focusLosses;
    }
    // Logs the position as the widget receives it, relative to its own corner. The using
    // declaration below keeps the base overloads callable, which this override would otherwise
    // hide.
    void MouseUp(int x, int y, int button, int) override { ups.push_back(std::to_string(x) + "," + std::to_string(y) + " b" + std::to_string(button)); }
    void MouseEnter() override { ++enters; }
    using Widget::MouseUp;

    std::uint32_t color;
    int draws = 0;
    int updates = 0;
    int focusLosses = 0;
    int enters = 0;
    Log ups;
};

// Sets its options in the constructor because they have to be in place before Init, which makes
// the back target.
class FrameApp : public BrioAppBase {
public:
    explicit FrameApp(bool backTarget)
    {
        mStartLoadingAtStart = false;
        mUseBackRenderTarget = backTarget;
    }
};

// A 1024 x 768 game letterboxed into a 2560 x 1536 window: the viewport is (256, 0, 2048, 1536).
class AppFrame : public ::testing::Test {
protected:
    AppFrame()
    {
        input = std::make_shared<FakeInput>();
        services = std::make_shared<FakeServices>();
        renderer = std::make_shared<FrameRenderer>();
        zoom = std::make_shared<FakeZoom>();
        system->mInputManager = input;
        system->mServices = services;
        system->mRenderer = renderer;
        system->mZoomManager = zoom;
        // The height decides the zoom: 1536 / 768 = 2. The game is then 2048 wide, and the
        // remaining 2560 - 2048 = 512 pixels are split into bars of 256 on each side.
        zoom->SetGameSize(1024, 768);
        zoom->SetWindowSize(2560, 1536, true);
        zoom->SetAreas(zoom->GetDefaultAreas());
        zoom->Update();
    }

    // Kept apart from the constructor so that each test can choose the back target, or change the
    // renderer's image, before the application exists.
    void Start(bool backTarget)
    {
        app = std::make_unique<FrameApp>(backTarget);
        // The empty deleter keeps ownership with `app`; the system only borrows the pointer.
        system->mApplication = std::shared_ptr<IApplication>(app.get(), [](IApplication*) {});
        app->Init();
        game.Resize(10, 20, 30, 40);
        gui.Resize(5, 5, 8, 8);
        app->GetWidgetManager()->AddWidget(&game);
        app->GetWidgetManager()->AddWidget(&gui);
    }

    ~AppFrame() override
    {
        // The patches are members declared after `app`, so they are destroyed before it. Detaching
        // them first keeps the widget tree from holding pointers to dead widgets.
        game.RemoveFromParent();
        gui.RemoveFromParent();
        // `system` outlives `app`, so its borrowed pointer is cleared while the application is
        // still there.
        system->mApplication.reset();
    }

    ScopedTestSystem system;
    std::shared_ptr<FakeInput> input;
    std::shared_ptr<FakeServices> services;
    std::shared_ptr<FrameRenderer> renderer;
    std::shared_ptr<FakeZoom> zoom;
    std::unique_ptr<FrameApp> app;
    Patch game{0xFFFF0000, false};
    Patch gui{0xFF00FF00, true};
};

TEST_F(AppFrame, DirectlyTheGameIsScaledIntoTheViewportAndTheGuiLayerDrawnAfterIt)
{
    Start(false);
    renderer->frame.clear();
    app->DrawFrame();
    // Fills are logged by their centre: the game patch at (10, 20) sized 30 x 40 gives 25,40, and
    // the GUI patch at (5, 5) sized 8 x 8 gives 9,9. The game is shifted by the world offset, the
    // GUI layer by the viewport. Scale, world and viewport are all put back before the frame ends.
    EXPECT_EQ(renderer->frame,
              (Log{"scale 1,1", "target none", "begin", "reset clip", "scale 2,2", "world 256,0",
                   "fillT 25,40 30x40 ffff0000", "world 0,0", "scale 1,1", "viewport 256,0 2048x1536", "scale 2,2",
                   "fillT 9,9 8x8 ff00ff00", "scale 1,1", "viewport 0,0 2560x1536", "reset clip", "end"}));
    EXPECT_EQ(app->GetFrameCount(), 1);
}

TEST_F(AppFrame, ThroughTheBackTargetTheGameIsCutToTheVisibleAreaAndScaledUnblended)
{
    Start(true);
    ASSERT_EQ(app->GetBackRenderTarget(), renderer->target);
    EXPECT_EQ(renderer->target->GetWidth(), 1024);
    renderer->frame.clear();
    app->DrawFrame();
    // Two begin and end pairs: the first draws both widgets unscaled into the 1024 x 768 target,
    // the second stretches that target to 2048 x 1536 at x = 256 in the window.
    EXPECT_EQ(renderer->frame,
              (Log{"scale 1,1", "target back", "begin", "reset clip", "fillT 25,40 30x40 ffff0000",
                   "fillT 9,9 8x8 ff00ff00", "end", "target none", "begin", "reset clip",
                   "image 256,0 mask 43 2048x1536 src 0,0 1024x768 unblended", "end"}));

    app->Shutdown();
    EXPECT_TRUE(renderer->target->released);
    EXPECT_EQ(app->GetWidgetManager(), nullptr) << "the widget tree goes at shutdown";
    EXPECT_EQ(game.GetManager(), nullptr);
}

TEST_F(AppFrame, AFrameWithNothingToDrawGoesStraightToTheWindowWhateverItsTarget)
{
    // The window's clear is such a frame: the target would hold the clear colour alone.
    Start(true);
    // With both patches hidden the application has no widget of this test to draw.
    game.SetVisible(false);
    gui.SetVisible(false);
    renderer->frame.clear();
    app->DrawFrame();
    EXPECT_EQ(renderer->frame, (Log{"scale 1,1", "target none", "begin", "reset clip", "end"}));
    EXPECT_EQ(game.draws + gui.draws, 0);

    gui.SetVisible(true);
    // Marked by hand, since this test calls DrawFrame without UpdateFrame.
    app->GetWidgetManager()->MarkAllDirty();
    renderer->frame.clear();
    app->DrawFrame();
    // Guards the index below, which reads the second entry.
    ASSERT_GE(renderer->frame.size(), 2u);
    EXPECT_EQ(renderer->frame[1], "target back") << "a widget to draw takes the target again";
    EXPECT_EQ(app->GetFrameCount(), 2);
}

TEST_F(AppFrame, ABackTargetThatCannotBeMadeEndsStartUp)
{
    // Has to be swapped before Init, because that is when the application asks the renderer for
    // its target image.
    renderer->target = std::make_shared<TargetImage>(false);
    FrameApp failing(true);
    try {
        failing.Init();
        // Reached only if Init returns normally, which would mean the failure was ignored.
        FAIL() << "Init went on";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "create back render target failed");
    }
}

TEST_F(AppFrame, TheCustomCursorImageIsDrawnOverTheFrameWhileTheMouseIsInside)
{
    Start(false);
    SizedImage cursor(16, 24);
    app->SetCursorImage(2, &cursor);
    app->SetCursor(2);
    zoom->SetCursorWindowPos(300, 200);
    const struct {
        const char* what;
        std::function<void()> setUp;
        bool drawn;
    } cases[] = {
        {"mouse outside", [] {}, false},
        {"inside", [&] { input->mouseInside = true; }, true},
        {"custom cursors off", [&] { app->SetCustomCursorsEnabled(false); }, false},
        {"system cursor disabled", [&] {
             // Turns the previous case's switch back on, so that only the system cursor setting
             // can suppress the image.
             app->SetCustomCursorsEnabled(true);
             app->SetSystemCursorEnabled(false);
         }, false},
        {"no image for the index", [&] {
             app->SetSystemCursorEnabled(true);
             // An image was set for index 2 only.
             app->SetCursor(3);
         }, false},
    };
    for (const auto& c : cases) {
        c.setUp();
        renderer->frame.clear();
        app->DrawFrame();
        // The cursor has to be the last thing drawn, so it is looked for just before the final
        // "end". The size check comes first because subtracting 2 from a smaller unsigned size
        // would wrap round.
        const bool drawn = renderer->frame.size() >= 2 && renderer->frame[renderer->frame.size() - 2] ==
                                                              "imageT 300,200 mask 11 16x24";
        EXPECT_EQ(drawn, c.drawn) << c.what;
    }
}

TEST_F(AppFrame, TheFrameUpdatesAndRedrawsTheWholeTree)
{
    Start(false);
    // The fake clock is set by hand, so the two frames lie 0.02 seconds apart however fast the
    // test runs.
    services->time = 1.0;
    app->UpdateFrame();
    app->DrawFrame();
    services->time = 1.02;
    app->UpdateFrame();
    app->DrawFrame();
    EXPECT_EQ(game.updates, 2);
    EXPECT_EQ(game.draws, 2) << "marked dirty every frame";
    app->SetMinimized(true);
    app->UpdateFrame();
    EXPECT_EQ(game.updates, 2) << "no widget updates while minimized";
}

TEST_F(AppFrame, InputReachesTheWidgetsAndDeactivationReleasesWhatIsHeld)
{
    Start(false);
    // Lets the click below give the patch the focus.
    game.mWantsFocus = true;
    // Inside the game patch, which spans x 10 to 40 and y 20 to 60.
    input->MouseMove(15, 25, 15, 25);
    EXPECT_EQ(game.enters, 1);
    input->LeftButtonDown();
    input->MouseMove(17, 26, 17, 26);
    ASSERT_EQ(app->GetWidgetManager()->GetFocusWidget(), &game);
    // Deactivating while the button is down must end both the focus and the press. The release
    // arrives at the last mouse position, (17, 26), less the patch's corner (10, 20), hence "7,6"
    // with button 0.
    app->SetActive(false);
    EXPECT_EQ(game.focusLosses, 1);
    EXPECT_EQ(game.ups, (Log{"7,6 b0"}));
    EXPECT_FALSE(app->GetWidgetManager()->HasFocus());
    app->SetActive(true);
    EXPECT_TRUE(app->GetWidgetManager()->HasFocus());
}

// A record of cels of a given size whose animation shows a given cel; it keeps the time asked for.
class CelRecord : public ImageResourceRecord {
public:
    CelRecord(float w, float h, int cel) : w(w), h(h), cel(cel) {}
    int GetStoredWidth() const override { return -1; }
    int GetStoredHeight() const override { return -1; }
    float GetCelWidth() const override { return w; }
    float GetCelHeight() const override { return h; }
    const AnimInfo* GetAnimInfo() const override { return nullptr; }
    const std::string& GetId() const override { return id; }
    int GetAnimCel(float time) const override
    {
        asked = time;
        return cel;
    }
    float w, h;
    int cel;
    std::string id;
    // Mutable because GetAnimCel is const yet has to note its argument; -1 means it has not been
    // asked.
    mutable float asked = -1;
};

TEST(AppAnimFrame, TheCelRectangleComesFromTheSheetAtTheGameTime)
{
    ScopedTestSystem system;
    FrameApp app(false);
    SizedImage sheet(256, 128);
    // Cels are counted along the rows. The 256 x 128 sheet holds 4 x 2 cels of 64: cel 5 is column
    // 5 % 4 = 1, row 5 / 4 = 1, so (64, 64). Cel 9 would be in row 2, past the last one, and wraps
    // to row 0, giving (64, 0).
    const struct {
        float celW, celH;
        int cel;
        FRect expected;
    } cases[] = {
        {256, 128, 7, FRect(0, 0, 256, 128)},  // the cel is the whole image
        {64, 64, 5, FRect(64, 64, 64, 64)},
        {64, 64, 9, FRect(64, 0, 64, 64)},
        {512, 64, 3, FRect(0, 0, 512, 64)},     // larger than its sheet: no division by zero
        {64.9f, 64, 1, FRect(64, 0, 64, 64)},   // cel sizes truncate
    };
    // A global shared with other tests, so it is set back to 0 at the end.
    gGameTime = 1.234f;
    for (const auto& c : cases) {
        CelRecord record(c.celW, c.celH, c.cel);
        sheet.SetResourceRecord(&record);
        const FRect r = app.GetAnimFrameRect(&sheet);
        // Compared as vectors so that a failure prints all four numbers.
        EXPECT_EQ((std::vector<float>{r.mX, r.mY, r.mWidth, r.mHeight}),
                  (std::vector<float>{c.expected.mX, c.expected.mY, c.expected.mWidth, c.expected.mHeight}))
            << c.celW << " cel " << c.cel;
        // The record dies at the end of this pass while the sheet lives on, so the pointer is
        // cleared first.
        sheet.SetResourceRecord(nullptr);
    }
    CelRecord record(64, 64, 0);
    sheet.SetResourceRecord(&record);
    app.GetAnimFrameRect(&sheet);
    EXPECT_EQ(record.asked, 123.0f) << "the game time in whole hundredths";
    sheet.SetResourceRecord(nullptr);
    gGameTime = 0;
}

TEST(AppColours, HslAndRgbConvertByTheIntegerFormulas)
{
    // The result is packed with alpha on top, then lightness, saturation and hue in the lowest
    // byte. For (200, 100, 50) the lightness is (200 + 50) / 2 = 125 = 0x7D, with saturation 0x99
    // and hue 0x0E.
    const struct {
        int r, g, b;
        std::uint32_t hsl;
    } toHsl[] = {
        {255, 0, 0, 0xFF7FFF00},  // saturation and hue 256 fit as 255 and 0
        {0, 255, 0, 0xFF7FFF55},
        {100, 100, 100, 0xFF640000},
        {200, 100, 50, 0xFF7D990E},
    };
    for (const auto& c : toHsl)
        EXPECT_EQ(BrioAppBase::RGBToHSL(c.r, c.g, c.b), c.hsl) << c.r << "," << c.g << "," << c.b;
    // The third row feeds back the values computed above for (200, 100, 50): 14, 153, 125. It
    // returns 0xC86332, whose green is 99 and not 100, so the round trip is not exact.
    const struct {
        int h, s, l;
        std::uint32_t rgb;
    } toRgb[] = {
        {0, 255, 128, 0xFFFF0101},
        {85, 255, 128, 0xFF00FF01},
        {14, 153, 125, 0xFFC86332},
        {0, 0, 100, 0xFF646464},
    };
    for (const auto& c : toRgb)
        EXPECT_EQ(BrioAppBase::HSLToRGB(c.h, c.s, c.l), c.rgb) << c.h << "," << c.s << "," << c.l;

    const std::uint32_t source[2] = {0x80FF0000, 0x12C86432};
    // The second element is a marker that must survive, as just one of the two source pixels is
    // converted.
    std::uint32_t out[2] = {0, 0xDEAD};
    BrioAppBase::RGBToHSLPixels(source, out, 1);
    EXPECT_EQ(out[0], 0x807FFF00u) << "alpha kept";
    EXPECT_EQ(out[1], 0xDEADu) << "only count pixels";
    const std::uint32_t hsl[1] = {0x337D990E};
    BrioAppBase::HSLToRGBPixels(hsl, out, 1);
    EXPECT_EQ(out[0], 0x33C86332u);
    // A count of 0 must leave the earlier result untouched.
    BrioAppBase::HSLToRGBPixels(hsl, out, 0);
    EXPECT_EQ(out[0], 0x33C86332u);
}

// Logs pan, volume and play calls; the other methods do nothing or return a fixed value, so the
// log shows just the order under test.
class LoggingInstance : public SoundInstance {
public:
    explicit LoggingInstance(Log& log) : log(log) {}
    void Release() override {}
    void SetBaseVolume(float) override {}
    void SetBasePan(int) override {}
    void AdjustPitch(float) override {}
    void SetVolume(float v) override { log.push_back("volume " + RecordingRenderer::Num(v)); }
    void SetPan(int pan) override { log.push_back("pan " + std::to_string(pan)); }
    float GetLength() override { return 0; }
    bool Play(bool looping, bool autoRelease) override
    {
        log.push_back(std::string("play") + (looping ? " looping" : "") + (autoRelease ? " released" : ""));
        return true;
    }
    void Stop() override {}
    void Pause() override {}
    bool IsPlaying() override { return false; }
    bool IsReleased() override { return false; }
    float GetVolume() override { return 0; }
    void Update(float) override {}
    void SetFadeOutRate(float) override {}
    // A reference to the log of the OneSound that made this instance, which therefore has to
    // outlive it.
    Log& log;
};

// Sound 5 exists; no other.
class OneSound : public FakeSound {
public:
    std::shared_ptr<SoundInstance> GetSoundInstance(unsigned int id) override
    {
        // Makes a new instance for each request, all writing to one log, so that several plays can
        // be compared in sequence.
        return id == 5 ? std::make_shared<LoggingInstance>(log) : nullptr;
    }
    Log log;
};

TEST(AppSounds, PlaySampleSetsPanAndVolumeBeforePlaying)
{
    ScopedTestSystem system;
    auto sound = std::make_shared<OneSound>();
    system->mSound = sound;
    // Nothing is loaded into it, so the sound name used below cannot be found.
    system->mResourceManager = std::make_shared<ResourceManager>();
    FrameApp app(false);
    // The three overloads add pan and then volume before the looping flag. What is not passed is
    // not set: this first call logs no pan or volume entry.
    EXPECT_NE(app.PlaySample(5, true), nullptr);
    app.PlaySample(5, -20, false);
    app.PlaySample(5, 3, 0.5f, true);
    EXPECT_EQ(sound->log, (Log{"play looping released", "pan -20", "play released", "pan 3", "volume 0.5",
                               "play looping released"}));
    EXPECT_EQ(app.PlaySample(6, true), nullptr);
    EXPECT_EQ(app.PlaySample("SOUND_NOT_LOADED"), nullptr);
    EXPECT_EQ(app.PlaySample("SOUND_NOT_LOADED", 0, 1.0f, false), nullptr);
    // Still the six entries from above: the failed requests returned null without touching an
    // instance.
    EXPECT_EQ(sound->log.size(), 6u);
}

} // namespace
