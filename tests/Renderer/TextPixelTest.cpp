#include "RendererFixture.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/SimpleFont.h"
#include "support/RenderDevices.h"
#include "support/ServiceFakes.h"

using namespace Brio;

namespace {

constexpr int kW = 96;
constexpr int kH = 64;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// Two 3 x 5 glyphs side by side in an 8 x 5 sheet.
const char* const kSheet[5] = {
    ".#.##...",
    "#.##.#..",
    "#####...",
    "#.##.#..",
    "#.###...",
};

const wchar_t* const kScript =
    L"Define CharList\n('A', 'B')\n"
    L"Define WidthList\n(4, 4)\n"
    L"Define RectList\n((0,0,3,5),(3,0,3,5))\n"
    L"Define OffsetList\n((0,0),(0,0))\n"
    L"CreateLayer               Main;\n"
    L"LayerSetImage 'sheet.png';\n"
    L"LayerSetAscent Main 5;\nLayerSetAscentPadding Main 0;\nLineSpacingOffset Main 1;\nLayerSetPointSize Main 5;\n";

class TestFont : public SimpleFont {
public:
    using SimpleFont::mImage;
};

class TextPixelTest : public ::testing::TestWithParam<BrioTest::DeviceKind> {
protected:
    void SetUp() override
    {
        renderer = std::make_shared<D3D9Renderer>();
        std::string error;
        auto made = BrioTest::MakeRenderDevice(GetParam(), kW, kH, platform::DeviceCaps(), error);
        ASSERT_TRUE(made) << error;
        device = BrioTest::StartRenderer(*renderer, std::move(made), kW, kH);
        ASSERT_NE(device, nullptr);
        system->mRenderer = renderer;
        renderer->SetClearColor(0xFF000000);
        ASSERT_TRUE(renderer->BeginFrame());
        renderer->ResetClipRect();  // as every application frame leaves it

        std::vector<std::uint32_t> pixels;
        for (const char* row : kSheet)
            for (int x = 0; x < 8; ++x) pixels.push_back(row[x] == '#' ? 0xFFFFFFFF : 0x00000000);
        auto image = renderer->CreateImage();
        ASSERT_TRUE(image->CreateFromPixels(8, 5, pixels.data()));
        ASSERT_TRUE(font.LoadScript(kScript));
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
        std::vector<std::uint32_t> px(kW * kH);
        ASSERT_TRUE(device->ReadBackBuffer(0, 0, kW, kH, px.data()));
        int wrong = 0;
        for (int sy = 0; sy < kH; ++sy)
            for (int sx = 0; sx < kW; ++sx) {
                const int gx = (sx - x) / size - ((sx - x) < 0);
                const int gy = (sy - y) / size - ((sy - y) < 0);
                // Glyph B starts 4 pen pixels right of A: sheet column 3 + (gx - 4).
                int column = -1;
                if (gx >= 0 && gx < 3) column = gx;
                else if (gx >= 4 && gx < 7) column = gx - 1;
                const bool on = column >= 0 && gy >= 0 && gy < 5 && kSheet[gy][column] == '#';
                const std::uint32_t want = (on ? ink : paper) & 0xFFFFFF;
                const std::uint32_t got = px[sy * kW + sx] & 0xFFFFFF;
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
    g.SetColor(Color(kRed));
    g.SetTranslation(4, 3);
    g.DrawString(L"AB", 6, 22, -1, nullptr);  // baseline 25, ascent 5
    ExpectText(10, 20, 1, kRed, 0);
}

TEST_P(TextPixelTest, WindowScaleMovesTextButKeepsItsPixels)
{
    renderer->SetScale(2.0f, 2.0f);
    Graphics g;
    g.SetFont(&font);
    g.SetColor(Color(kRed));
    g.SetTranslation(5, 5);
    g.DrawString(L"AB", 10, 25, -1, nullptr);  // pen (20, 50) + translation (10, 10), top 60 - 5
    renderer->SetScale(1.0f, 1.0f);
    ExpectText(30, 55, 1, kRed, 0);
}

TEST_P(TextPixelTest, ScaledTransformDrawsEveryGlyphPixelAsABlock)
{
    Graphics g;
    g.SetFont(&font);
    g.SetColor(Color(kRed));
    const BrioTransform2D twice = MakeScaleTransform(2.0f, 2.0f);
    g.DrawString(L"AB", 10, 25, -1, &twice);
    ExpectText(20, 40, 2, kRed, 0);
}

TEST_P(TextPixelTest, GuiLayerTextLandsAboveLaterDrawing)
{
    Graphics g;
    GuiGraphics& gui = GetGuiGraphics(g);
    gui.ClearQueue();
    gui.SetFont(&font);
    gui.SetColor(Color(kRed));
    gui.DrawString(L"AB", 10, 25, -1, nullptr);
    g.SetColor(Color(kBlue));
    g.FillRect(0, 0, kW, kH);
    gui.Flush();
    ExpectText(10, 20, 1, kRed, kBlue);
}

INSTANTIATE_TEST_SUITE_P(Renderers, TextPixelTest,
                         ::testing::Values(BrioTest::DeviceKind::Software, BrioTest::DeviceKind::OpenGl),
                         BrioTest::DeviceKindName);

} // namespace
