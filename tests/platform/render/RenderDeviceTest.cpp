#include "platform/RenderDevice.h"
#include "platform/RenderDeviceSdl.h"
#include "support/RenderDevices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::BlendFactor;
using platform::DeviceVertex;
using platform::RenderDevice;
using platform::RenderState;

constexpr int kW = 64;
constexpr int kH = 48;

// Pixel (x, y) -> clip space for a w x h viewport, row vectors.
std::array<float, 16> Ortho(float w, float h)
{
    return {2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
}

std::array<float, 16> Translation(float x, float y)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
}

std::array<DeviceVertex, 6> Quad(float x, float y, float w, float h, std::uint32_t color,
                                 float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1)
{
    return {{{x, y, 0, color, u0, v0},
             {x + w, y, 0, color, u1, v0},
             {x, y + h, 0, color, u0, v1},
             {x + w, y, 0, color, u1, v0},
             {x + w, y + h, 0, color, u1, v1},
             {x, y + h, 0, color, u0, v1}}};
}

class RenderDeviceTest : public ::testing::TestWithParam<BrioTest::DeviceKind> {
protected:
    void SetUp() override
    {
        std::string error;
        device = BrioTest::MakeRenderDevice(GetParam(), kW, kH, platform::DeviceCaps(), error);
        ASSERT_TRUE(device) << error;
        const auto ortho = Ortho(kW, kH);
        device->SetTransform(platform::TransformKind::Projection, ortho.data());
        device->Clear(0xFF000000);
    }

    std::vector<std::uint32_t> Screen()
    {
        std::vector<std::uint32_t> px(kW * kH);
        EXPECT_TRUE(device->ReadBackBuffer(0, 0, kW, kH, px.data()));
        return px;
    }

    // Every pixel inside [x0, x1) x [y0, y1) is `inside`, every other one `outside`.
    static void ExpectRect(const std::vector<std::uint32_t>& px, int x0, int y0, int x1, int y1,
                           std::uint32_t inside, std::uint32_t outside)
    {
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                const std::uint32_t want = in ? inside : outside;
                if ((px[y * kW + x] & 0x00FFFFFF) != (want & 0x00FFFFFF) && wrong++ < 4)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                                  << px[y * kW + x] << ", expected " << want;
            }
        EXPECT_EQ(wrong, 0);
    }

    // A 16 x 16 texture of four 8 x 8 quadrants: top-left, top-right, bottom-left, bottom-right.
    platform::DeviceTexture* Quadrants(const std::array<std::uint32_t, 4>& colors)
    {
        platform::DeviceTexture* t = device->CreateTexture(16, 16);
        int pitch = 0;
        std::uint32_t* dst = device->LockTexture(t, pitch);
        EXPECT_NE(dst, nullptr);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                dst[y * pitch + x] = colors[(y >= 8) * 2 + (x >= 8)];
        device->UnlockTexture(t, 0, 0, 16, 16);
        return t;
    }

    std::unique_ptr<RenderDevice> device;
};

TEST_P(RenderDeviceTest, FilledRectangleLandsOnExactPixels)
{
    const auto q = Quad(10, 5, 20, 12, 0xFF00FF00);
    device->DrawTriangles(q.data(), 6);
    ExpectRect(Screen(), 10, 5, 30, 17, 0xFF00FF00, 0xFF000000);
}

TEST_P(RenderDeviceTest, TexturedQuadShowsEveryTexelOnItsPixels)
{
    const std::array<std::uint32_t, 4> colors{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    device->SetStageTexture(0, Quadrants(colors));
    const auto q = Quad(8, 8, 16, 16, 0xFFFFFFFF);
    device->DrawTriangles(q.data(), 6);
    const auto px = Screen();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool in = x >= 8 && x < 24 && y >= 8 && y < 24;
            const std::uint32_t want = in ? colors[(y >= 16) * 2 + (x >= 16)] : 0xFF000000;
            ASSERT_EQ(px[y * kW + x], want) << "pixel " << x << ", " << y;
        }

    // The vertex colour modulates the texture.
    device->Clear(0xFF000000);
    const auto tinted = Quad(8, 8, 16, 16, 0xFF808080);
    device->DrawTriangles(tinted.data(), 6);
    const std::uint32_t white = Screen()[20 * kW + 20] & 0xFFFFFF;
    EXPECT_NEAR(static_cast<int>(white & 0xFF), 0x80, 1);
}

TEST_P(RenderDeviceTest, BlendPairsGiveNormalAndAdditiveResults)
{
    struct Case {
        BlendFactor src, dst;
        bool enabled;
        std::uint32_t expected;  // over a background of 0x404040 with 50% red
    } cases[] = {
        {BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, true, 0x9F2020},
        {BlendFactor::SrcAlpha, BlendFactor::One, true, 0xBF4040},
        {BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, false, 0xFF0000},
        {BlendFactor::DstColor, BlendFactor::Zero, true, 0x400000},  // multiply
    };
    for (const Case& c : cases) {
        device->Clear(0xFF404040);
        device->SetRenderState(RenderState::BlendEnable, c.enabled);
        device->SetRenderState(RenderState::SrcBlend, static_cast<std::uint32_t>(c.src));
        device->SetRenderState(RenderState::DstBlend, static_cast<std::uint32_t>(c.dst));
        const auto q = Quad(0, 0, 4, 4, 0x80FF0000);
        device->DrawTriangles(q.data(), 6);
        const std::uint32_t got = Screen()[kW + 1] & 0xFFFFFF;
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.expected >> shift) & 0xFF), 2)
                << std::hex << "got " << got << " expected " << c.expected;
    }
}

TEST_P(RenderDeviceTest, CentresOnASharedEdgeAreDrawnOnce)
{
    // Two quads meeting at x = 4.5 and two at y = 2.5: the centres on the shared edge go to
    // the quad on the right, and on the rows to the quad above on the window, below on a
    // render target.
    const auto draw = [this] {
        const auto left = Quad(1, 1, 3.5f, 1.5f, 0xFFFF0000), right = Quad(4.5f, 1, 2, 1.5f, 0xFF00FF00);
        const auto below = Quad(1, 2.5f, 5.5f, 2, 0xFF0000FF);
        for (const auto* q : {&left, &right, &below}) device->DrawTriangles(q->data(), 6);
    };
    for (const bool toTarget : {false, true}) {
        SCOPED_TRACE(toTarget ? "render target" : "window");
        platform::DeviceTexture* target = toTarget ? device->CreateTargetTexture(kW, kH) : nullptr;
        ASSERT_TRUE(device->SetRenderTarget(target));
        device->Clear(0xFF000000);
        draw();
        std::vector<std::uint32_t> px(kW * kH);
        if (target) ASSERT_TRUE(device->ReadTexture(target, 0, 0, kW, kH, px.data()));
        else px = Screen();
        const std::uint32_t row2 = toTarget ? 0xFF0000FF : 0xFF00FF00;
        EXPECT_EQ(px[1 * kW + 3] & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(px[1 * kW + 4] & 0xFFFFFF, 0x00FF00u);  // centre 4.5: the quad on the right
        EXPECT_EQ(px[2 * kW + 4] & 0xFFFFFF, row2 & 0xFFFFFF);
        EXPECT_EQ(px[3 * kW + 4] & 0xFFFFFF, 0x0000FFu);
        EXPECT_EQ(px[1 * kW + 5] & 0xFFFFFF, 0x00FF00u);
        EXPECT_EQ(px[1 * kW + 6] & 0xFFFFFF, 0u);         // centre 6.5: on the right edge
        ASSERT_TRUE(device->SetRenderTarget(nullptr));
        if (target) device->DestroyTexture(target);
    }
}

TEST_P(RenderDeviceTest, VertexColoursBlendAcrossTheQuad)
{
    // Black on the left, white on the right, 16 pixels: centre i shows (i + 0.5) * 255 / 16.
    std::array<DeviceVertex, 6> q = Quad(0, 0, 16, 2, 0xFF000000);
    for (DeviceVertex& v : q)
        if (v.x > 0) v.color = 0xFFFFFFFF;
    device->DrawTriangles(q.data(), 6);
    const auto px = Screen();
    for (int i = 0; i < 16; ++i) {
        const int expected = static_cast<int>(std::lround((i + 0.5) * 255.0 / 16.0));
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(static_cast<int>((px[kW + i] >> shift) & 0xFF), expected, 1) << i;
    }
}

TEST_P(RenderDeviceTest, ClearFillsTheViewportOnly)
{
    device->SetViewport(8, 4, 16, 10);
    device->Clear(0xFF123456);
    device->SetViewport(0, 0, kW, kH);
    ExpectRect(Screen(), 8, 4, 24, 14, 0xFF123456, 0xFF000000);
}

TEST_P(RenderDeviceTest, EachWholeClearWipesWhatWasDrawnAfterTheLastOne)
{
    // The window cleared again and again in one colour, with drawing, a clear of part of it or
    // of another colour, or drawing into a target between the clears.
    platform::DeviceTexture* target = device->CreateTargetTexture(8, 8);
    ASSERT_NE(target, nullptr);
    const auto quad = Quad(10, 5, 20, 12, 0xFF00FF00);
    const struct {
        const char* what;
        std::function<void()> between;
    } cases[] = {
        {"nothing", [] {}},
        {"a quad", [&] { device->DrawTriangles(quad.data(), 6); }},
        {"a line", [&] {
             const platform::DeviceLineVertex line[2] = {{2, 2, 0, 0xFFFFFFFF}, {30, 2, 0, 0xFFFFFFFF}};
             device->DrawLines(line, 2);
         }},
        {"a clear of part", [&] {
             device->SetViewport(8, 4, 16, 10);
             device->Clear(0xFF123456);
             device->SetViewport(0, 0, kW, kH);
         }},
        {"a whole clear in red", [&] { device->Clear(0xFFFF0000); }},
        {"a quad into a target", [&] {
             ASSERT_TRUE(device->SetRenderTarget(target));
             device->DrawTriangles(quad.data(), 6);
             ASSERT_TRUE(device->SetRenderTarget(nullptr));
         }},
    };
    for (const auto& c : cases) {
        device->Clear(0xFF000000);
        c.between();
        device->Clear(0xFF000000);
        const std::vector<std::uint32_t> px = Screen();
        EXPECT_EQ(std::count(px.begin(), px.end(), 0xFF000000u), kW * kH) << c.what;
    }
    device->DestroyTexture(target);
}

TEST_P(RenderDeviceTest, ViewportOffsetsAndWorldTranslationMoveTheDrawing)
{
    const auto world = Translation(5, 3);
    device->SetTransform(platform::TransformKind::World, world.data());
    const auto q = Quad(0, 0, 4, 4, 0xFFFFFFFF);
    device->DrawTriangles(q.data(), 6);
    ExpectRect(Screen(), 5, 3, 9, 7, 0xFFFFFFFF, 0xFF000000);
}

TEST_P(RenderDeviceTest, RenderTargetDrawnThenCopiedWithBlendingOff)
{
    platform::DeviceTexture* target = device->CreateTargetTexture(16, 16);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(device->LockTexture(target, *std::make_unique<int>().get()), nullptr);
    ASSERT_TRUE(device->SetRenderTarget(target));
    const auto ortho16 = Ortho(16, 16);
    device->SetTransform(platform::TransformKind::Projection, ortho16.data());
    device->SetViewport(0, 0, 16, 16);
    device->Clear(0x00000000);
    const auto q = Quad(4, 4, 4, 4, 0x80FF0000);
    device->SetRenderState(RenderState::BlendEnable, 0);
    device->DrawTriangles(q.data(), 6);

    std::uint32_t texel = 0;
    ASSERT_TRUE(device->ReadTexture(target, 5, 5, 1, 1, &texel));
    EXPECT_EQ(texel, 0x80FF0000u);

    ASSERT_TRUE(device->SetRenderTarget(nullptr));
    device->SetViewport(0, 0, kW, kH);
    const auto ortho = Ortho(kW, kH);
    device->SetTransform(platform::TransformKind::Projection, ortho.data());
    device->Clear(0xFF0000FF);
    device->SetStageTexture(0, target);
    const auto copy = Quad(0, 0, 16, 16, 0xFFFFFFFF);
    device->DrawTriangles(copy.data(), 6);
    const auto px = Screen();
    EXPECT_EQ(px[5 * kW + 5] & 0xFFFFFF, 0xFF0000u);   // not blended with the blue
    EXPECT_EQ(px[1 * kW + 1] & 0xFFFFFF, 0x000000u);   // transparent texels replace too
    EXPECT_EQ(px[20 * kW + 20] & 0xFFFFFF, 0x0000FFu);
    device->DestroyTexture(target);
}

TEST_P(RenderDeviceTest, TexturesKeepTheirPixelsAcrossALostDevice)
{
    platform::DeviceTexture* t = Quadrants({0xFF112233, 0xFF112233, 0xFF112233, 0xFF112233});
    device->SetStageTexture(0, t);
    const auto q = Quad(0, 0, 16, 16, 0xFFFFFFFF);
    device->DrawTriangles(q.data(), 6);

    device->ReportLost(true);
    EXPECT_EQ(device->GetStatus(), platform::DeviceStatus::NeedsReset);
    ASSERT_TRUE(device->Reset());
    EXPECT_EQ(device->GetStatus(), platform::DeviceStatus::Ok);

    device->Clear(0xFF000000);
    device->DrawTriangles(q.data(), 6);
    EXPECT_EQ(Screen()[kW + 1] & 0xFFFFFF, 0x112233u);
    std::uint32_t read[4] = {};
    ASSERT_TRUE(device->ReadTexture(t, 14, 14, 2, 2, read));
    EXPECT_EQ(read[3], 0xFF112233u);
}

TEST_P(RenderDeviceTest, ChangedTexelsReachTheScreenOnTheNextDraw)
{
    platform::DeviceTexture* t = Quadrants({0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000});
    device->SetStageTexture(0, t);
    const auto q = Quad(0, 0, 16, 16, 0xFFFFFFFF);
    device->DrawTriangles(q.data(), 6);
    int pitch = 0;
    device->LockTexture(t, pitch)[pitch + 1] = 0xFFABCDEF;
    device->UnlockTexture(t, 1, 1, 1, 1);
    device->DrawTriangles(q.data(), 6);
    EXPECT_EQ(Screen()[kW + 1] & 0xFFFFFF, 0xABCDEFu);
}

TEST_P(RenderDeviceTest, WrapAddressingRepeatsTheTexture)
{
    const std::array<std::uint32_t, 4> colors{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    device->SetStageTexture(0, Quadrants(colors));
    device->SetStageState(0, platform::StageState::AddressU, 0);
    device->SetStageState(0, platform::StageState::AddressV, 0);
    const auto q = Quad(0, 0, 32, 32, 0xFFFFFFFF, -1, 0, 1, 2);  // two repeats each way
    device->DrawTriangles(q.data(), 6);
    const auto px = Screen();
    for (int y = 4; y < 32; y += 8)
        for (int x = 4; x < 32; x += 8)
            EXPECT_EQ(px[y * kW + x], colors[((y / 8) % 2) * 2 + (x / 8) % 2]) << x << "," << y;
    EXPECT_EQ(px[40 * kW + 40] & 0xFFFFFF, 0u);
}

TEST_P(RenderDeviceTest, TexturesMayBeMadeAndDroppedOnOtherThreads)
{
    // A loading thread fills and drops textures; the SDL side is done on this thread.
    platform::DeviceTexture* drawn = Quadrants({0xFF445566, 0xFF445566, 0xFF445566, 0xFF445566});
    device->SetStageTexture(0, drawn);
    const auto q = Quad(0, 0, 16, 16, 0xFFFFFFFF);
    device->DrawTriangles(q.data(), 6);
    platform::DeviceTexture* made = nullptr;
    std::thread loader([&] {
        made = device->CreateTexture(16, 16);
        int pitch = 0;
        std::uint32_t* pixels = device->LockTexture(made, pitch);
        std::fill(pixels, pixels + 16 * pitch, 0xFF010203u);
        device->UnlockTexture(made, 0, 0, 16, 16);
        device->DestroyTexture(drawn);
    });
    loader.join();
    device->SetStageTexture(0, made);
    EXPECT_TRUE(device->BeginScene());
    device->DrawTriangles(q.data(), 6);
    device->Present();
    EXPECT_EQ(Screen()[0] & 0xFFFFFF, 0x010203u);
}

TEST_P(RenderDeviceTest, ReadTextureRefusesRectanglesOutsideTheTexture)
{
    platform::DeviceTexture* t = device->CreateTexture(4, 4);
    std::uint32_t out[16];
    const int rects[][4] = {{-1, 0, 1, 1}, {0, -1, 1, 1}, {3, 0, 2, 1}, {0, 3, 1, 2}, {0, 0, -1, 1}};
    for (const auto& r : rects)
        EXPECT_FALSE(device->ReadTexture(t, r[0], r[1], r[2], r[3], out)) << r[0] << "," << r[1];
    EXPECT_TRUE(device->ReadTexture(t, 0, 0, 4, 4, out));
}

// A texture or target starts transparent black, also where a filled one was freed before it,
// when it is large enough that its pages are mapped in one call as it is first written, and
// when it is so large that a target's pages come in huge pages: a target's first clear covers
// its top three quarters, the rest is read untouched.
TEST_P(RenderDeviceTest, NewTexturesAndTargetsStartTransparentBlack)
{
    for (const int side : {256, 1024}) {
        const std::size_t count = static_cast<std::size_t>(side) * side;
        const std::vector<std::uint32_t> black(count, 0u);
        std::vector<std::uint32_t> px(count);
        for (const bool target : {false, true})
            for (int round = 0; round < 3; ++round) {
                SCOPED_TRACE(std::to_string(side) + (target ? " target" : " texture") + ", round " +
                             std::to_string(round));
                platform::DeviceTexture* t =
                    target ? device->CreateTargetTexture(side, side) : device->CreateTexture(side, side);
                ASSERT_NE(t, nullptr);
                std::fill(px.begin(), px.end(), 1u);
                ASSERT_TRUE(device->ReadTexture(t, 0, 0, side, side, px.data()));
                EXPECT_EQ(px, black);
                // Filled (a target's top three quarters), then freed for the next one.
                const int filled = target ? side * 3 / 4 : side;
                if (target) {
                    ASSERT_TRUE(device->SetRenderTarget(t));
                    device->SetViewport(0, 0, side, filled);
                    device->Clear(0xFFABCDEF);
                    ASSERT_TRUE(device->SetRenderTarget(nullptr));
                    device->SetViewport(0, 0, kW, kH);
                } else {
                    int pitch = 0;
                    std::uint32_t* pixels = device->LockTexture(t, pitch);
                    ASSERT_NE(pixels, nullptr);
                    std::fill(pixels, pixels + static_cast<std::size_t>(side) * pitch, 0xFFABCDEFu);
                    device->UnlockTexture(t, 0, 0, side, side);
                }
                ASSERT_TRUE(device->ReadTexture(t, 0, 0, side, side, px.data()));
                EXPECT_EQ(px[static_cast<std::size_t>(filled - 1) * side + side - 1], 0xFFABCDEFu);
                EXPECT_EQ(px.back(), target ? 0u : 0xFFABCDEFu);
                device->DestroyTexture(t);
            }
    }
}

// A target drawn frame after frame is drawn again only where a frame differs from the one
// before; the pixels must be those of drawing every frame whole onto what the target held.
// The second target gets every frame drawn at once: its passes start with an empty triangle,
// not a clear, so none is kept. The frames move, fade, add and drop figures, change a
// texture's texels, draw a growing line, and draw beyond the part their first clear covers (there
// each frame adds onto the last); the background is scaled and filtered, so a figure drawn
// again in part must meet each of its pixels as the whole figure does.
TEST_P(RenderDeviceTest, ATargetDrawnAgainWhereItChangedMatchesOneDrawnWhole)
{
    constexpr int kTW = 48, kTH = 40, kClearW = 44;
    platform::DeviceTexture* kept = device->CreateTargetTexture(kTW, kTH);
    platform::DeviceTexture* whole = device->CreateTargetTexture(kTW, kTH);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(whole, nullptr);
    platform::DeviceTexture* picture = device->CreateTexture(16, 16);
    int pitch = 0;
    std::uint32_t* texels = device->LockTexture(picture, pitch);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            texels[y * pitch + x] = 0xFF000000u | static_cast<std::uint32_t>((x * 37 + y * 11) % 256) << 16 |
                                    static_cast<std::uint32_t>((x * 5 + y * 29) % 256) << 8 |
                                    static_cast<std::uint32_t>((x * y * 13) % 256);
    device->UnlockTexture(picture, 0, 0, 16, 16);

    const auto ortho = [&](int w) {
        const auto m = Ortho(static_cast<float>(w), kTH);
        device->SetTransform(platform::TransformKind::Projection, m.data());
        device->SetViewport(0, 0, w, kTH);
    };
    const auto draw = [&](const std::array<DeviceVertex, 6>& q, platform::DeviceTexture* texture) {
        device->SetStageTexture(0, texture);
        device->DrawTriangles(q.data(), 6);
    };
    const auto frame = [&](platform::DeviceTexture* target, int i, bool atOnce) {
        ASSERT_TRUE(device->SetRenderTarget(target));
        ortho(kClearW);
        device->SetRenderState(RenderState::BlendEnable, 1);
        device->SetRenderState(RenderState::SrcBlend, static_cast<std::uint32_t>(BlendFactor::SrcAlpha));
        device->SetRenderState(RenderState::DstBlend, static_cast<std::uint32_t>(BlendFactor::InvSrcAlpha));
        if (atOnce) {
            const DeviceVertex nothing[3] = {{1, 1, 0, 0xFFFFFFFF, 0, 0}, {1, 1, 0, 0xFFFFFFFF, 0, 0},
                                             {1, 1, 0, 0xFFFFFFFF, 0, 0}};
            device->SetStageTexture(0, nullptr);
            device->DrawTriangles(nothing, 3);
        }
        device->Clear(0xFF102030);
        device->SetStageState(0, platform::StageState::MinFilter, 2);
        device->SetStageState(0, platform::StageState::MagFilter, 2);
        draw(Quad(1.3f, 0.7f, 37.5f, 29.25f, 0xFFFFFFFF), picture);
        device->SetStageState(0, platform::StageState::MinFilter, 1);
        device->SetStageState(0, platform::StageState::MagFilter, 1);
        // A glow that fades, added.
        device->SetRenderState(RenderState::DstBlend, static_cast<std::uint32_t>(BlendFactor::One));
        draw(Quad(10, 12, 12, 8, static_cast<std::uint32_t>(40 + 25 * i) << 24 | 0xFFC080), picture);
        device->SetRenderState(RenderState::DstBlend, static_cast<std::uint32_t>(BlendFactor::InvSrcAlpha));
        // A figure that moves, its corners of different colours.
        std::array<DeviceVertex, 6> moving = Quad(3.0f + 4.5f * i, 26.25f, 6, 5, 0xC0FF0000);
        moving[1].color = moving[3].color = 0x8000FF00;
        moving[4].color = 0xFF0000FF;
        draw(moving, nullptr);
        if (i >= 6) draw(Quad(30, 8, 5, 12, 0x60FFFFFF), nullptr);
        const platform::DeviceLineVertex line[2] = {{0.5f, 37.5f, 0, 0xFFFFFF00}, {20.5f + i, 37.5f, 0, 0xFFFFFF00}};
        device->DrawLines(line, 2);
        // Beyond the clear: drawn onto what the last frame left.
        ortho(kTW);
        device->SetRenderState(RenderState::DstBlend, static_cast<std::uint32_t>(BlendFactor::One));
        draw(Quad(0, 0, static_cast<float>(kTW), 2, 0x20102040), nullptr);
        ASSERT_TRUE(device->SetRenderTarget(nullptr));
    };

    std::vector<std::uint32_t> a(kTW * kTH), b(kTW * kTH);
    for (int i = 0; i < 8; ++i) {
        if (i == 5) {
            std::uint32_t* changed = device->LockTexture(picture, pitch);
            changed[3 * pitch + 4] = 0xFFFFFFFF;
            device->UnlockTexture(picture, 4, 3, 1, 1);
        }
        // Frames 3 and 4 are the same: nothing is drawn again.
        const int step = i == 4 ? 3 : i;
        frame(kept, step, false);
        frame(whole, step, true);
        ASSERT_TRUE(device->ReadTexture(kept, 0, 0, kTW, kTH, a.data()));
        ASSERT_TRUE(device->ReadTexture(whole, 0, 0, kTW, kTH, b.data()));
        int wrong = 0;
        for (int k = 0; k < kTW * kTH; ++k)
            if (a[k] != b[k] && wrong++ < 3)
                ADD_FAILURE() << "frame " << i << ": pixel " << k % kTW << "," << k / kTW << " is " << std::hex
                              << a[k] << " not " << b[k];
        ASSERT_EQ(wrong, 0) << "frame " << i;
    }
    device->DestroyTexture(kept);
    device->DestroyTexture(whole);
    device->DestroyTexture(picture);
}

// A target that changes in small parts from frame to frame, drawn onto the window: copied as
// it is, magnified and filtered, beyond its edges (clamped there), shrunk and cut at the
// window's edge. Where passes are kept, the window is drawn again only where it reads what
// changed in the target; each frame must match the same frame drawn whole afterwards.
TEST_P(RenderDeviceTest, AWindowThatDrawsAChangingTargetMatchesItDrawnWhole)
{
    constexpr int kSW = 40, kSH = 32, kFrames = 7;
    platform::DeviceTexture* source = device->CreateTargetTexture(kSW, kSH);
    ASSERT_NE(source, nullptr);
    const auto view = [&](int w, int h) {
        const auto m = Ortho(static_cast<float>(w), static_cast<float>(h));
        device->SetTransform(platform::TransformKind::Projection, m.data());
        device->SetViewport(0, 0, w, h);
    };
    const auto draw = [&](const std::array<DeviceVertex, 6>& q, platform::DeviceTexture* texture) {
        device->SetStageTexture(0, texture);
        device->DrawTriangles(q.data(), 6);
    };
    const auto filter = [&](int value) {
        device->SetStageState(0, platform::StageState::MinFilter, value);
        device->SetStageState(0, platform::StageState::MagFilter, value);
    };
    // atOnce: passes that begin with an empty triangle, not a clear, so that none is kept.
    const auto frame = [&](int i, bool atOnce) {
        const auto nothing = Quad(1, 1, 0, 0, 0xFFFFFFFF);
        ASSERT_TRUE(device->SetRenderTarget(source));
        view(kSW, kSH);
        device->SetRenderState(RenderState::BlendEnable, 1);
        if (atOnce) draw(nothing, nullptr);
        device->Clear(0xFF203040);
        draw(Quad(2, 3, 35, 26, 0xFF80A0C0), nullptr);
        // A figure that moves, and one that fades in the bottom right corner.
        draw(Quad(4.0f + 1.0f * i, 9.5f, 3, 3, 0xE0FF4020), nullptr);
        draw(Quad(37, 29, 3, 3, static_cast<std::uint32_t>(0x30 + 0x20 * i) << 24 | 0x20FF20), nullptr);

        ASSERT_TRUE(device->SetRenderTarget(nullptr));
        view(kW, kH);
        if (atOnce) draw(nothing, nullptr);
        device->Clear(0xFF000000);
        device->SetRenderState(RenderState::BlendEnable, 0);
        draw(Quad(1, 2, kSW, kSH, 0xFFFFFFFF), source);
        device->SetRenderState(RenderState::BlendEnable, 1);
        filter(2);
        draw(Quad(42.5f, 1.25f, 18.0f, 15.0f, 0xFFFFFFFF, 0.1f, 0.25f, 0.25f, 0.40625f), source);
        draw(Quad(42.0f, 20.0f, 20.0f, 16.0f, 0xFFFFFFFF, 0.8f, 0.75f, 1.3f, 1.25f), source);
        filter(1);
        draw(Quad(56.0f, 40.0f, 12.0f, 10.0f, 0xFFFFFFFF), source);
    };

    std::vector<std::vector<std::uint32_t>> kept;
    for (int i = 0; i < kFrames; ++i) {
        // Frames 3 and 4 are the same: nothing is drawn again.
        frame(i == 4 ? 3 : i, false);
        kept.push_back(Screen());
    }
    for (int i = 0; i < kFrames; ++i) {
        frame(i == 4 ? 3 : i, true);
        const std::vector<std::uint32_t> whole = Screen();
        int wrong = 0;
        for (int k = 0; k < kW * kH; ++k)
            if (kept[i][k] != whole[k] && wrong++ < 3)
                ADD_FAILURE() << "frame " << i << ": pixel " << k % kW << "," << k / kW << " is " << std::hex
                              << kept[i][k] << " not " << whole[k];
        ASSERT_EQ(wrong, 0) << "frame " << i;
    }
    device->DestroyTexture(source);
}

// A frame like the one before it draws nothing and is not presented again: the window still
// shows it (where its buffer keeps nothing after a present, reading it draws the frame again
// first). A frame that differs is drawn and presented, and so is the same frame once the window
// was uncovered.
TEST_P(RenderDeviceTest, AFrameLikeTheLastIsNeitherDrawnNorPresentedAgain)
{
    constexpr int kSW = 40, kSH = 32;
    platform::DeviceTexture* source = device->CreateTargetTexture(kSW, kSH);
    ASSERT_NE(source, nullptr);
    const auto view = [&](int w, int h) {
        const auto m = Ortho(static_cast<float>(w), static_cast<float>(h));
        device->SetTransform(platform::TransformKind::Projection, m.data());
        device->SetViewport(0, 0, w, h);
    };
    const auto draw = [&](const std::array<DeviceVertex, 6>& q, platform::DeviceTexture* texture) {
        device->SetStageTexture(0, texture);
        device->DrawTriangles(q.data(), 6);
    };
    // atOnce: passes that begin with an empty triangle, not a clear, so that none is kept.
    const auto frame = [&](int i, bool atOnce) {
        const auto nothing = Quad(1, 1, 0, 0, 0xFFFFFFFF);
        ASSERT_TRUE(device->SetRenderTarget(source));
        view(kSW, kSH);
        device->SetRenderState(RenderState::BlendEnable, 1);
        if (atOnce) draw(nothing, nullptr);
        device->Clear(0xFF203040);
        draw(Quad(4.0f + 3.0f * i, 9.0f, 5, 5, 0xE0FF4020), nullptr);
        ASSERT_TRUE(device->SetRenderTarget(nullptr));
        view(kW, kH);
        if (atOnce) draw(nothing, nullptr);
        device->Clear(0xFF000000);
        device->SetRenderState(RenderState::BlendEnable, 0);
        draw(Quad(3, 5, kSW, kSH, 0xFFFFFFFF), source);
        device->SetRenderState(RenderState::BlendEnable, 1);
    };

    frame(0, false);
    device->Present();
    const platform::DeviceStats first = device->GetStats();
    frame(0, false);
    device->Present();
    platform::DeviceStats now = device->GetStats();
    EXPECT_EQ(now.drawn, first.drawn) << "an unchanged frame drew";
    EXPECT_EQ(now.presented, first.presented) << "an unchanged frame was presented";
    const std::vector<std::uint32_t> shown = Screen();

    frame(1, false);
    device->Present();
    now = device->GetStats();
    EXPECT_GT(now.drawn, first.drawn);
    EXPECT_EQ(now.presented, first.presented + 1);
    const std::vector<std::uint32_t> moved = Screen();

    // An uncovered window is shown its frame again.
    if (SDL_Renderer* renderer = platform::GetSdlRenderer(*device)) {
        SDL_Event exposed{};
        exposed.type = SDL_WINDOWEVENT;
        exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
        exposed.window.windowID = SDL_GetWindowID(SDL_RenderGetWindow(renderer));
        SDL_PushEvent(&exposed);
        frame(1, false);
        device->Present();
        EXPECT_EQ(device->GetStats().presented, now.presented + 1);
        EXPECT_EQ(moved, Screen());
    }

    for (const int i : {0, 1}) {
        frame(i, true);
        EXPECT_EQ(i == 0 ? shown : moved, Screen()) << "frame " << i;
    }
    device->DestroyTexture(source);
}

// A frame may be repeated without drawing only while the window shows what drawing it would
// show: after a frame that drew what the one before it did, and until something is drawn, a
// texture changes or the window loses its pixels. A repeated frame leaves the window as it was.
TEST_P(RenderDeviceTest, AFrameIsRepeatedOnlyWhileTheWindowShowsItUnchanged)
{
    platform::DeviceTexture* texture = Quadrants({0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0});
    platform::DeviceTexture* target = device->CreateTargetTexture(8, 8);
    ASSERT_NE(target, nullptr);
    const auto frame = [&](float x) {
        ASSERT_TRUE(device->SetRenderTarget(nullptr));
        device->Clear(0xFF000000);
        device->SetStageTexture(0, texture);
        const auto q = Quad(x, 4, 16, 16, 0xFFFFFFFF, 0, 0, 1, 1);
        device->DrawTriangles(q.data(), 6);
        device->Present();
    };
    // The software device here has no window to uncover.
    SDL_Renderer* const renderer = platform::GetSdlRenderer(*device);
    const auto exposed = [&] {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_EXPOSED;
        event.window.windowID = SDL_GetWindowID(SDL_RenderGetWindow(renderer));
        SDL_PushEvent(&event);
    };
    const auto changeTexture = [&] {
        int pitch = 0;
        ASSERT_NE(device->LockTexture(texture, pitch), nullptr);
        device->UnlockTexture(texture, 0, 0, 1, 1);
    };
    const auto drawIntoTarget = [&] {
        ASSERT_TRUE(device->SetRenderTarget(target));
        device->Clear(0xFFFFFFFF);
        ASSERT_TRUE(device->SetRenderTarget(nullptr));
    };
    struct Case {
        const char* between; // what happens after the unchanged frame
        std::function<void()> act;
        bool repeated;
    };
    std::vector<Case> cases = {
        {"nothing", [] {}, true},
        {"a texture changed", changeTexture, false},
        {"a target drawn", drawIntoTarget, false},
    };
    if (renderer) cases.push_back({"the window uncovered", exposed, false});
    frame(10);
    const std::vector<std::uint32_t> shown = Screen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.between);
        frame(20); // each case starts from a frame that moved
        frame(10);
        EXPECT_FALSE(device->RepeatFrame()) << "the frame before differed";
        frame(10);
        const platform::DeviceStats before = device->GetStats();
        c.act();
        EXPECT_EQ(device->RepeatFrame(), c.repeated);
        if (c.repeated) {
            EXPECT_TRUE(device->RepeatFrame()) << "a second repeat";
            EXPECT_EQ(device->GetStats().presented, before.presented);
            EXPECT_EQ(device->GetStats().drawn, before.drawn);
            // Read last: where the window's buffer keeps nothing, reading it draws the frame.
            EXPECT_EQ(Screen(), shown);
        }
    }
    device->DestroyTexture(texture);
    device->DestroyTexture(target);
}

// Operations that come and go between passes (a figure shown, a fader that reached nothing)
// while others further on change: the passes are lined up around them, and only where the
// operations that differ draw is drawn again, as when two operations far apart change. Each
// frame matches the same frame drawn whole.
TEST_P(RenderDeviceTest, OperationsThatComeAndGoAreDrawnAgainAloneAndExactly)
{
    constexpr int kTW = 64, kTH = 48, kFigures = 12, kFrames = 24;
    platform::DeviceTexture* kept = device->CreateTargetTexture(kTW, kTH);
    platform::DeviceTexture* whole = device->CreateTargetTexture(kTW, kTH);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(whole, nullptr);
    const auto m = Ortho(kTW, kTH);
    // Figures 4 px square, 11 px apart, so that no two rectangles to draw again meet.
    std::vector<bool> shown(kFigures, true);
    std::vector<std::uint32_t> colour(kFigures);
    for (int f = 0; f < kFigures; ++f)
        colour[f] = 0xC0000000u | static_cast<std::uint32_t>(0x102030 * (f + 1) & 0xFFFFFF);
    const auto frame = [&](platform::DeviceTexture* target, bool atOnce) {
        ASSERT_TRUE(device->SetRenderTarget(target));
        device->SetTransform(platform::TransformKind::Projection, m.data());
        device->SetViewport(0, 0, kTW, kTH);
        device->SetRenderState(RenderState::BlendEnable, 1);
        device->SetStageTexture(0, nullptr);
        if (atOnce) {
            const auto nothing = Quad(1, 1, 0, 0, 0xFFFFFFFF);
            device->DrawTriangles(nothing.data(), 6);
        }
        device->Clear(0xFF000000);
        const auto ground = Quad(0, 0, kTW, kTH, 0xFF405060);
        device->DrawTriangles(ground.data(), 6);
        for (int f = 0; f < kFigures; ++f) {
            if (!shown[static_cast<std::size_t>(f)]) continue;
            const auto figure = Quad(static_cast<float>(2 + 11 * (f % 6)), static_cast<float>(4 + 22 * (f / 6)), 4, 4,
                                     colour[static_cast<std::size_t>(f)]);
            device->DrawTriangles(figure.data(), 6);
        }
        ASSERT_TRUE(device->SetRenderTarget(nullptr));
    };
    std::vector<std::uint32_t> a(kTW * kTH), b(kTW * kTH);
    std::uint64_t largest = 0;
    unsigned seed = 7;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) % 1000u; };
    for (int i = 0; i < kFrames; ++i) {
        if (i > 0) {
            // The last figure changes its colour, and one other figure comes or goes, or (every
            // other frame) changes its colour too: operations like theirs in between are not
            // drawn again either way.
            const std::size_t f = next() % (kFigures - 1);
            if (i % 2) shown[f] = !shown[f];
            else colour[f] ^= 0x0000FF00u;
            colour[kFigures - 1] ^= 0x00FF0000u;
        }
        const std::uint64_t before = device->GetStats().area;
        frame(kept, false);
        ASSERT_TRUE(device->ReadTexture(kept, 0, 0, kTW, kTH, a.data()));
        if (i > 0) largest = std::max(largest, device->GetStats().area - before);
        frame(whole, true);
        ASSERT_TRUE(device->ReadTexture(whole, 0, 0, kTW, kTH, b.data()));
        ASSERT_EQ(a, b) << "frame " << i;
    }
    // Two places of at most 7 x 7 pixels (a figure with the margin of its bounds), each drawn
    // again with the clear, the ground and its figure: far less than the pass drawn whole.
    EXPECT_LE(largest, 2u * 3u * 49u);
    device->DestroyTexture(kept);
    device->DestroyTexture(whole);
}

INSTANTIATE_TEST_SUITE_P(Renderers, RenderDeviceTest,
                         ::testing::Values(BrioTest::DeviceKind::Software, BrioTest::DeviceKind::OpenGl),
                         BrioTest::DeviceKindName);

} // namespace
