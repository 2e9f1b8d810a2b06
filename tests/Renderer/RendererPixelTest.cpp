#include "RendererFixture.h"

using namespace Brio;

namespace {

constexpr int kW = 128;
constexpr int kH = 96;

class RendererPixelTest : public ::testing::Test {
protected:
    void SetUp() override { Start(platform::DeviceCaps()); }

    void Start(platform::DeviceCaps caps)
    {
        renderer = std::make_unique<D3D9Renderer>();
        device = BrioTest::StartRenderer(*renderer, platform::CreateOffscreenRenderDevice(kW, kH, caps), kW, kH);
        ASSERT_NE(device, nullptr);
        renderer->SetClearColor(0xFF000000);
        ASSERT_TRUE(renderer->BeginFrame());
    }

    void TearDown() override
    {
        if (renderer && renderer->IsInFrame()) renderer->EndFrame();
    }

    std::vector<std::uint32_t> Screen()
    {
        std::vector<std::uint32_t> px(kW * kH);
        EXPECT_TRUE(device->ReadBackBuffer(0, 0, kW, kH, px.data()));
        for (auto& p : px) p &= 0x00FFFFFF;
        return px;
    }

    // Pixels inside [x0, x1) x [y0, y1) equal `inside`, all others `outside` (RGB only).
    void ExpectRect(int x0, int y0, int x1, int y1, std::uint32_t inside, std::uint32_t outside)
    {
        const auto px = Screen();
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                const std::uint32_t want = (in ? inside : outside) & 0xFFFFFF;
                if (px[y * kW + x] != want && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << px[y * kW + x] << " not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }

    std::shared_ptr<Image> Quadrants(const std::uint32_t colors[4])
    {
        std::vector<std::uint32_t> pixels(16 * 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) pixels[y * 16 + x] = colors[(y >= 8) * 2 + (x >= 8)];
        auto image = renderer->CreateImage();
        EXPECT_TRUE(image->CreateFromPixels(16, 16, pixels.data()));
        return image;
    }

    std::unique_ptr<D3D9Renderer> renderer;
    platform::RenderDevice* device = nullptr;
};

TEST_F(RendererPixelTest, FilledRectangleLandsOnExactPixels)
{
    renderer->FillRect(10, 5, 20, 12, 0xFF00FF00);
    ExpectRect(10, 5, 30, 17, 0xFF00FF00, 0);
}

TEST_F(RendererPixelTest, TexturedQuadShowsEveryTexel)
{
    const std::uint32_t colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    auto image = Quadrants(colors);
    renderer->DrawImage(image.get(), 20, 30, 0xFFFFFFFF);
    const auto px = Screen();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool in = x >= 20 && x < 36 && y >= 30 && y < 46;
            const std::uint32_t want = in ? colors[(y >= 38) * 2 + (x >= 28)] & 0xFFFFFF : 0;
            ASSERT_EQ(px[y * kW + x], want) << x << "," << y;
        }
}

TEST_F(RendererPixelTest, NormalAndAdditiveBlending)
{
    const struct {
        int src, dst;
        std::uint32_t expected;  // 50% red over 0x404040
    } cases[] = {{kBlendSrcAlpha, kBlendInvSrcAlpha, 0x9F2020}, {kBlendSrcAlpha, kBlendOne, 0xBF4040}};
    for (const auto& c : cases) {
        renderer->FillRect(0, 0, kW, kH, 0xFF404040);
        renderer->SetBlendFunc(c.src, c.dst);
        renderer->FillRect(4, 4, 8, 8, 0x80FF0000);
        renderer->SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
        const std::uint32_t got = Screen()[6 * kW + 6];
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.expected >> shift) & 0xFF), 2)
                << std::hex << got;
        EXPECT_EQ(Screen()[2 * kW + 2], 0x404040u);
    }
}

TEST_F(RendererPixelTest, FramesClearOnlyTheViewport)
{
    renderer->FillRect(0, 0, kW, kH, 0xFFFFFFFF);
    ASSERT_TRUE(renderer->EndFrame());
    renderer->SetViewport(16, 8, 32, 24);
    renderer->SetClearColor(0xFF0000FF);
    ASSERT_TRUE(renderer->BeginFrame());
    ExpectRect(16, 8, 48, 32, 0xFF0000FF, 0xFFFFFFFF);

    // Inside the viewport, drawing is relative to its corner.
    renderer->FillRect(0, 0, 4, 4, 0xFFFF0000);
    EXPECT_EQ(Screen()[9 * kW + 17], 0xFF0000u);
}

TEST_F(RendererPixelTest, WorldTranslationMovesEverything)
{
    cMatrix4x4 world;
    world.m30 = 40.0f;
    world.m31 = 10.0f;
    renderer->SetWorld(world);
    renderer->FillRect(0, 0, 8, 8, 0xFFFFFF00);
    ExpectRect(40, 10, 48, 18, 0xFFFFFF00, 0);
}

TEST_F(RendererPixelTest, RenderTargetDrawnThenCopiedWithoutBlending)
{
    ASSERT_TRUE(renderer->EndFrame());
    auto target = renderer->CreateImage();
    ASSERT_TRUE(target->CreateRenderTarget(48, 32));  // a 64 x 32 texture
    ASSERT_TRUE(renderer->SetRenderTarget(static_cast<D3DImage*>(target.get())));
    renderer->SetClearColor(0x00000000);
    ASSERT_TRUE(renderer->BeginFrame());
    renderer->FillRect(8, 8, 16, 8, 0x80FF0000);
    ASSERT_TRUE(renderer->EndFrame());

    std::uint32_t texel = 0;
    ASSERT_TRUE(target->ReadPixels(10, 10, 1, 1, &texel));
    EXPECT_NEAR(static_cast<int>((texel >> 16) & 0xFF), 0x80, 1);  // blended over transparent black
    EXPECT_EQ(texel & 0xFFFF, 0u);

    ASSERT_TRUE(renderer->SetRenderTarget(nullptr));
    renderer->SetClearColor(0xFF0000FF);
    ASSERT_TRUE(renderer->BeginFrame());
    ImageDrawParams params;
    params.mMask = 43;
    params.mWidth = 48;
    params.mHeight = 32;
    params.mSource = FRect(0, 0, 48, 32);
    params.mBlend = false;
    renderer->DrawImage(target.get(), 0, 0, params);
    const auto px = Screen();
    EXPECT_EQ(px[10 * kW + 10], texel & 0xFFFFFF);  // the target's texel replaced the blue
    EXPECT_EQ(px[2 * kW + 2], 0u);           // and so did the transparent black
    EXPECT_EQ(px[2 * kW + 50], 0x0000FFu);   // outside the copy
}

TEST_F(RendererPixelTest, PaddedPictureDrawsOnlyItsOwnPixels)
{
    renderer->EndFrame();
    Start(platform::DeviceCaps{4096, false});
    std::vector<std::uint32_t> pixels(30 * 20, 0xFF20C040);
    auto image = renderer->CreateImage();
    ASSERT_TRUE(image->CreateFromPixels(30, 20, pixels.data()));
    int tw = 0, th = 0;
    ASSERT_TRUE(image->GetTextureSize(tw, th));
    EXPECT_EQ(tw, 32);
    EXPECT_EQ(th, 32);
    renderer->DrawImage(image.get(), 5, 7, 0xFFFFFFFF);
    ExpectRect(5, 7, 35, 27, 0xFF20C040, 0);
}

} // namespace
