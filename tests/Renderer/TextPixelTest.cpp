/*
 * Draws the text "AB" through Graphics and checks each screen pixel against the glyph sheet it
 * came from. SetUp builds the font from pixels and a script held in memory and leaves a frame
 * open, so each test draws at once and then calls ExpectText, which reads the back buffer before
 * TearDown ends the frame. The tests differ in how the position reaches the renderer: translation,
 * window scale, a transform, or the queued GUI layer.
 */
#include "PixelTestData.h"
#include "RendererFixture.h"

#include "framework/graphics/Graphics.h"
#include "framework/resources/SimpleFont.h"
#include "support/RenderDevices.h"
#include "support/ServiceFakes.h"

using namespace Brio;

namespace {

constexpr int kTextW = 96;
constexpr int kTextH = 64;
constexpr std::uint32_t kOpaqueRed = 0xFFFF0000;
constexpr std::uint32_t kOpaqueBlue = 0xFF0000FF;

using BrioTest::kScript;
using BrioTest::kSheet;
using BrioTest::TestFont;

// Runs each test on every device kind listed at the end, with a fresh renderer, device and font
// each time.
class TextPixelTest : public ::testing::TestWithParam<BrioTest::DeviceKind> {
protected:
    void SetUp() override
    {
        renderer = std::make_shared<D3D9Renderer>();
        std::string error;
        auto made = BrioTest::MakeRenderDevice(GetParam(), kTextW, kTextH, platform::DeviceCaps(), error);
        ASSERT_TRUE(made) << error;
        device = BrioTest::StartRenderer(*renderer, std::move(made), kTextW, kTextH);
        ASSERT_NE(device, nullptr);
        system->mRenderer = renderer;
        renderer->SetClearColor(0xFF000000);
        // The frame must be open before a test draws, and it stays open through the read-back.
        ASSERT_TRUE(renderer->BeginFrame());
        renderer->ResetClipRect();  // as every application frame leaves it

        // Set pixels are opaque white so that the text colour alone decides the ink; the rest are
        // transparent and leave the paper visible.
        std::vector<std::uint32_t> pixels;
        for (const char* row : kSheet)
            for (int x = 0; x < 8; ++x) pixels.push_back(row[x] == '#' ? 0xFFFFFFFF : 0x00000000);
        auto image = renderer->CreateImage();
        ASSERT_TRUE(image->CreateFromPixels(8, 5, pixels.data()));
        ASSERT_TRUE(font.LoadScript(kScript));
        // The image is assigned directly, so no sheet file is needed.
        font.mImage = image;
    }

    void TearDown() override
    {
        if (renderer && renderer->IsInFrame()) renderer->EndFrame();
    }

    // The screen must show "AB" with each glyph pixel a block of `size` pixels in `ink`, the
    // first glyph's top-left at (x, y), and `paper` everywhere else.
    void ExpectText(int x, int y, int size, std::uint32_t ink, std::uint32_t paper)
    {
        std::vector<std::uint32_t> px(kTextW * kTextH);
        ASSERT_TRUE(device->ReadBackBuffer(0, 0, kTextW, kTextH, px.data()));
        int wrong = 0;
        for (int sy = 0; sy < kTextH; ++sy)
            for (int sx = 0; sx < kTextW; ++sx) {
                // Integer division rounds towards zero, which would put pixels just left of the
                // text into glyph column 0. Taking one off for negative offsets prevents that:
                // with x = 20 and size 2, sx = 19 gives -1 / 2 = 0, then -1. The row below works
                // the same way.
                const int gx = (sx - x) / size - ((sx - x) < 0);
                const int gy = (sy - y) / size - ((sy - y) < 0);
                // Glyph B starts 4 pen pixels right of A: sheet column 3 + (gx - 4).
                int column = -1;
                // Pen column 3 is the gap between the letters and matches neither branch, so
                // column stays -1 and paper is expected there.
                if (gx >= 0 && gx < 3) column = gx;
                else if (gx >= 4 && gx < 7) column = gx - 1;
                const bool on = column >= 0 && gy >= 0 && gy < 5 && kSheet[gy][column] == '#';
                const std::uint32_t want = (on ? ink : paper) & 0xFFFFFF;
                const std::uint32_t got = px[sy * kTextW + sx] & 0xFFFFFF;
                // Every mismatch is counted, but only the first three are printed.
                if (got != want && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << sx << "," << sy << " is " << std::hex << got << " not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }

    BrioTest::ScopedTestSystem system;
    std::shared_ptr<D3D9Renderer> renderer;
    platform::RenderDevice* device = nullptr;
    TestFont font;
};

TEST_P(TextPixelTest, GlyphsLandOnExactPixels)
{
    Graphics g;
    g.SetFont(&font);
    g.SetColor(Color(kOpaqueRed));
    // The translation moves the pen to (10, 25); the ascent of 5 then puts the glyph tops at row
    // 20.
    g.SetTranslation(4, 3);
    g.DrawString(L"AB", 6, 22, -1, nullptr);  // baseline 25, ascent 5
    ExpectText(10, 20, 1, kOpaqueRed, 0);
}

TEST_P(TextPixelTest, WindowScaleMovesTextButKeepsItsPixels)
{
    // The scale doubles both the pen and the translation, giving x = 20 + 10 = 30, yet the
    // expected block size stays 1.
    renderer->SetScale(2.0f, 2.0f);
    Graphics g;
    g.SetFont(&font);
    g.SetColor(Color(kOpaqueRed));
    g.SetTranslation(5, 5);
    g.DrawString(L"AB", 10, 25, -1, nullptr);  // pen (20, 50) + translation (10, 10), top 60 - 5
    renderer->SetScale(1.0f, 1.0f);
    ExpectText(30, 55, 1, kOpaqueRed, 0);
}

TEST_P(TextPixelTest, ScaledTransformDrawsEveryGlyphPixelAsABlock)
{
    Graphics g;
    g.SetFont(&font);
    g.SetColor(Color(kOpaqueRed));
    // Unlike the window scale, a transform enlarges the glyphs too: the untransformed top-left
    // (10, 20) becomes (20, 40) and each glyph pixel a 2 x 2 block.
    const BrioTransform2D twice = MakeScaleTransform(2.0f, 2.0f);
    g.DrawString(L"AB", 10, 25, -1, &twice);
    ExpectText(20, 40, 2, kOpaqueRed, 0);
}

TEST_P(TextPixelTest, GuiLayerTextLandsAboveLaterDrawing)
{
    Graphics g;
    GuiGraphics& gui = GetGuiGraphics(g);
    // Emptied first so that the flush below draws only what this test queues.
    gui.ClearQueue();
    gui.SetFont(&font);
    gui.SetColor(Color(kOpaqueRed));
    gui.DrawString(L"AB", 10, 25, -1, nullptr);
    g.SetColor(Color(kOpaqueBlue));
    // This fill covers the whole screen and is issued after the text. Had the text been drawn at
    // once it would be hidden; it shows because the queue is drawn by the Flush that follows.
    g.FillRect(0, 0, kTextW, kTextH);
    gui.Flush();
    ExpectText(10, 20, 1, kOpaqueRed, kOpaqueBlue);
}

INSTANTIATE_TEST_SUITE_P(Renderers, TextPixelTest,
                         ::testing::Values(BrioTest::DeviceKind::Software, BrioTest::DeviceKind::OpenGl),
                         BrioTest::DeviceKindName);

} // namespace
