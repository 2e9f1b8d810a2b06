#include "PixelTestData.h"
#include "RendererFixture.h"

#include "framework/app/BrioAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/SimpleFont.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "support/RenderDevices.h"
#include "support/ServiceFakes.h"

#include <algorithm>

using namespace Brio;

namespace {

constexpr int kFrameW = 96;
constexpr int kFrameH = 48;
using namespace BrioTest::Rgb;

// Fills its area, through the GUI layer when asked.
class Patch : public Widget {
public:
    Patch(float x, float y, int w, int h, std::uint32_t rgb, bool gui = false) : color(0xFF000000u | rgb)
    {
        Resize(x, y, w, h);
        SetGuiLayer(gui);
    }
    void Draw(Graphics& g) override
    {
        Graphics& d = DrawTarget(g);
        d.SetColor(Color(color));
        d.FillRect(0, 0, static_cast<float>(mWidth), static_cast<float>(mHeight));
    }
    std::uint32_t color;
};

// Draws "A" with its baseline 5 below the widget's top.
class Label : public Widget {
public:
    explicit Label(Font* font) : font(font) { Resize(10, 20, 10, 10); }
    void Draw(Graphics& g) override
    {
        g.SetFont(font);
        g.SetColor(Color(0xFFFFFFFFu));
        g.DrawString(L"A", 0, 5, -1, nullptr);
    }
    Font* font;
};

using BrioTest::kScript;
using BrioTest::kSheet;
using BrioTest::TestFont;

class GameApp : public BrioAppBase {
public:
    GameApp(int width, int height, bool backTarget)
    {
        mStartLoadingAtStart = false;
        mUseBackRenderTarget = backTarget;
        mWidth = width;
        mHeight = height;
    }
};

// The real renderer on a device of each kind (96 x 48 unless asked), an application of the
// given game size in that window (the zoom manager letterboxes it) and its widget manager.
class FramePixelTest : public ::testing::TestWithParam<BrioTest::DeviceKind> {
protected:
    void Start(int gameWidth, int gameHeight, bool backTarget, int windowWidth = kFrameW, int windowHeight = kFrameH)
    {
        winW = windowWidth;
        winH = windowHeight;
        renderer = std::make_shared<D3D9Renderer>();
        std::string error;
        auto made = BrioTest::MakeRenderDevice(GetParam(), winW, winH, platform::DeviceCaps(), error);
        ASSERT_TRUE(made) << error;
        device = BrioTest::StartRenderer(*renderer, std::move(made), gameWidth, gameHeight);
        ASSERT_NE(device, nullptr);
        renderer->SetViewport(0, 0, winW, winH);
        input = std::make_shared<BrioTest::FakeInput>();
        zoom = std::make_shared<BrioTest::FakeZoom>();
        system->mRenderer = renderer;
        system->mInputManager = input;
        system->mZoomManager = zoom;
        zoom->SetGameSize(gameWidth, gameHeight);
        zoom->SetWindowSize(winW, winH, true);
        zoom->SetAreas(zoom->GetDefaultAreas());
        zoom->Update();
        app = std::make_shared<GameApp>(gameWidth, gameHeight, backTarget);
        system->mApplication = app;
        app->Init();
    }

    void TearDown() override { system->mApplication.reset(); }

    // Lets the application, the renderer and its device go (an OpenGL device of a size must
    // go before the next of that size is made).
    void Stop()
    {
        system->mApplication.reset();
        app.reset();
        system->mRenderer.reset();
        renderer.reset();
        device = nullptr;
    }

    // The widget leaves the tree when it is destroyed.
    void Add(Widget& widget) { app->GetWidgetManager()->AddWidget(&widget); }

    std::vector<std::uint32_t> Screen()
    {
        std::vector<std::uint32_t> px(static_cast<std::size_t>(winW) * winH);
        EXPECT_TRUE(device->ReadBackBuffer(0, 0, winW, winH, px.data()));
        for (auto& p : px)
            p &= 0xFFFFFF;
        return px;
    }

    // The screen must hold `rgb` in each rectangle [x0, x1) x [y0, y1), later rectangles over
    // earlier ones, and black elsewhere. Pixels next to an edge between two colours are skipped
    // when `edgesBlend` (a filtered scaled copy mixes them).
    struct Area {
        int x0, y0, x1, y1;
        std::uint32_t rgb;
    };
    void ExpectScreen(const std::vector<Area>& areas, bool edgesBlend = false)
    {
        const auto want = [&](int x, int y) {
            std::uint32_t rgb = kBlack;
            for (const Area& a : areas)
                if (x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1)
                    rgb = a.rgb;
            return rgb;
        };
        const auto onEdge = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (want(x + dx, y + dy) != want(x, y))
                        return true;
            return false;
        };
        const auto px = Screen();
        int wrong = 0;
        int checked = 0;
        for (int y = 0; y < kFrameH; ++y)
            for (int x = 0; x < kFrameW; ++x) {
                if (edgesBlend && onEdge(x, y))
                    continue;
                ++checked;
                if (px[y * kFrameW + x] != want(x, y) && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << px[y * kFrameW + x] << " not "
                                  << want(x, y);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(checked, kFrameW * kFrameH / 2);
    }

    BrioTest::ScopedTestSystem system;
    int winW = kFrameW;
    int winH = kFrameH;
    std::shared_ptr<D3D9Renderer> renderer;
    platform::RenderDevice* device = nullptr;
    std::shared_ptr<BrioTest::FakeInput> input;
    std::shared_ptr<BrioTest::FakeZoom> zoom;
    std::shared_ptr<GameApp> app;
};

// A 32 x 24 game in the 96 x 48 window is drawn twice as large at (16, 0) between black bars;
// the GUI layer comes over a game widget in front of it; the cursor image is centred on the
// pointer.
class FramePixels : public FramePixelTest {
public:
    void Run(bool backTarget)
    {
        Start(32, 24, backTarget);
        Patch background(0, 0, 32, 24, kBlue);
        Patch gui(8, 8, 4, 4, kGreen, true);
        Patch front(8, 8, 8, 8, kRed);
        Add(background);
        Add(gui);
        Add(front);
        std::vector<std::uint32_t> pixels(16, 0xFF000000u | kYellow);
        auto cursor = renderer->CreateImage();
        ASSERT_TRUE(cursor->CreateFromPixels(4, 4, pixels.data()));
        app->SetCursorImage(0, cursor.get());
        input->mouseInside = true;
        zoom->SetCursorWindowPos(60, 30);

        app->DrawFrame();
        // The back target is copied with the filtering the widgets left on: inner edges blend.
        ExpectScreen({{16, 0, 80, 48, kBlue}, {32, 16, 48, 32, kRed}, {32, 16, 40, 24, kGreen},
                      {58, 28, 62, 32, kYellow}},
                     backTarget);
    }
};

TEST_P(FramePixels, DirectlyIntoTheLetterboxedViewport)
{
    Run(false);
}

TEST_P(FramePixels, ThroughTheBackRenderTarget)
{
    Run(true);
}

// The frame as the back render target always made it: the widget tree and the GUI layer drawn
// into the target, the target cut to the visible area and scaled, unblended, into the
// letterboxed viewport of the cleared window.
void DrawThroughTheBackTarget(BrioAppBase& app, Renderer& renderer, const IZoomManager& zoom)
{
    Image* target = app.GetBackRenderTarget().get();
    ASSERT_NE(target, nullptr);
    Graphics g;
    GuiGraphics& gui = GetGuiGraphics(g);
    gui.ClearQueue();
    renderer.SetScale(1.0f, 1.0f);
    renderer.SetClearColor(0xFF000000);
    renderer.SetAlphaBlending(true);
    renderer.SetRenderTarget(target);
    renderer.BeginFrame();
    renderer.ResetClipRect();
    renderer.Clear();
    app.GetWidgetManager()->DrawScreen();
    gui.Flush();
    renderer.EndFrame();
    renderer.SetRenderTarget(nullptr);
    renderer.BeginFrame();
    renderer.ResetClipRect();
    const ZoomRect area = zoom.GetVisibleArea();
    const ZoomRect view = zoom.GetViewport();
    ImageDrawParams params;
    params.mMask = ImageDrawParams::kWidth | ImageDrawParams::kHeight | ImageDrawParams::kSourcePixels |
                   ImageDrawParams::kBlend;
    params.mWidth = static_cast<float>(view.width);
    params.mHeight = static_cast<float>(view.height);
    params.mSource = FRect(static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.width),
                           static_cast<float>(area.height));
    params.mBlend = false;
    renderer.DrawImage(target, static_cast<float>(view.x), static_cast<float>(view.y), params);
    renderer.EndFrame();
}

// A 32 x 24 game in windows of other shapes and of its own, with nothing to draw and with
// widgets whose edges fall on pixel centres: the application's frame is the one the back
// render target always gave, pixel for pixel.
TEST_P(FramePixelTest, TheLetterboxedFrameIsTheOneTheBackTargetGave)
{
    const struct {
        int width, height;
    } windows[] = {{96, 48}, {40, 60}, {32, 24}};
    for (const auto& window : windows)
        for (const bool widgets : {false, true}) {
            const std::string what = std::to_string(window.width) + "x" + std::to_string(window.height) +
                                     (widgets ? " with widgets" : " with nothing to draw");
            Start(32, 24, true, window.width, window.height);
            Patch background(0, 0, 32, 24, kBlue);
            Patch gui(3.5f, 12.5f, 5, 4, kGreen, true);
            Patch front(10.5f, 5.5f, 7, 6, kRed);
            if (widgets) {
                Add(background);
                Add(gui);
                Add(front);
            }
            app->GetWidgetManager()->MarkAllDirty();
            DrawThroughTheBackTarget(*app, *renderer, *zoom);
            const std::vector<std::uint32_t> before = Screen();
            app->GetWidgetManager()->MarkAllDirty();
            app->DrawFrame();
            EXPECT_EQ(Screen(), before) << what;
            if (widgets) {
                EXPECT_NE(std::count(before.begin(), before.end(), kRed), 0) << what;
            }
            background.RemoveFromParent();
            gui.RemoveFromParent();
            front.RemoveFromParent();
            Stop();
        }
}

TEST_P(FramePixelTest, TextDrawsOnTheFirstFrame)
{
    Start(kFrameW, kFrameH, false);
    std::vector<std::uint32_t> pixels;
    for (const char* row : kSheet)
        for (int x = 0; x < 8; ++x)
            pixels.push_back(row[x] == '#' ? 0xFFFFFFFF : 0x00000000);
    TestFont font;
    ASSERT_TRUE(font.LoadScript(kScript));
    font.mImage = renderer->CreateImage();
    ASSERT_TRUE(font.mImage->CreateFromPixels(8, 5, pixels.data()));
    Label label(&font);
    Add(label);

    // A new renderer's clip rectangle is empty: the frame must start from the whole area.
    app->DrawFrame();
    const auto px = Screen();
    int ink = 0;
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x) {
            const bool on = x >= 10 && x < 13 && y >= 20 && y < 25 && kSheet[y - 20][x - 10] == '#';
            if (on)
                EXPECT_EQ(px[y * kFrameW + x], 0xFFFFFFu) << x << "," << y;
            else if (px[y * kFrameW + x] != 0)
                ++ink;
        }
    EXPECT_EQ(ink, 0) << "no ink outside the glyph";
}

INSTANTIATE_TEST_SUITE_P(Renderers, FramePixelTest,
                         ::testing::Values(BrioTest::DeviceKind::Software, BrioTest::DeviceKind::OpenGl),
                         BrioTest::DeviceKindName);

INSTANTIATE_TEST_SUITE_P(Renderers, FramePixels,
                         ::testing::Values(BrioTest::DeviceKind::Software, BrioTest::DeviceKind::OpenGl),
                         BrioTest::DeviceKindName);

} // namespace
