/*
 * Tests the renderer mostly against a recording device, which writes each call it gets as a short
 * text into its log. A test drives the renderer and then compares the log, either whole, where
 * order matters, or by counting single entries; ClearRecords drops what the preparation logged.
 * This shows which states the renderer's cache holds back, and when a new target or a reset makes
 * it send them again. The last test draws a frame into a real window instead.
 */
#include "RendererFixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace Brio;
using BrioTest::RecordingDevice;
using BrioTest::RecordingRendererTest;

namespace {

// Counts whole entries that are equal, not parts of them: "src=4" does not count "src=40". The int
// result compares with plain literals without mixing signs.
int Count(const std::vector<std::string>& log, const std::string& entry)
{
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

TEST(D3D9RendererWithoutDevice, DoesNothingAndReportsFailure)
{
    D3D9Renderer renderer;
    EXPECT_FALSE(renderer.Init(nullptr, 1024, 768));  // no device factory
    EXPECT_FALSE(renderer.BeginFrame());
    EXPECT_FALSE(renderer.EndFrame());
    EXPECT_FALSE(renderer.ReleaseDevice());
    EXPECT_EQ(renderer.GetMaxTextureSize(), 0);
    EXPECT_FALSE(renderer.IsNonPow2Supported());
    // Without a device the new factors are not even cached, so the getter below still gives the
    // defaults.
    renderer.SetBlendFunc(1, 0);
    int src = 0, dst = 0;
    renderer.GetBlendFunc(src, dst);
    EXPECT_EQ(src, kBlendSrcAlpha);
    EXPECT_EQ(dst, kBlendInvSrcAlpha);
    renderer.FillRect(0, 0, 10, 10, 0xFFFFFFFF);
    std::shared_ptr<Image> image = renderer.CreateImage();
    const std::uint32_t pixel = 0xFFFFFFFF;
    EXPECT_FALSE(image->CreateFromPixels(1, 1, &pixel));
}

TEST_F(RecordingRendererTest, InitSendsEveryCachedStateAndASecondInitFails)
{
    D3D9Renderer fresh;
    auto made = std::make_unique<RecordingDevice>();
    // The renderer takes over the device; the plain pointer kept here is for reading its log and
    // stays usable only as long as the renderer holds the device.
    RecordingDevice* d = BrioTest::StartRenderer(fresh, std::move(made));
    ASSERT_NE(d, nullptr);
    // Exactly one entry each: 0 would mean that the device was left with a state the cache only
    // assumes, 2 that it was sent needlessly. Stages 0 and 7 are the two ends of the range
    // SetTextureStage accepts.
    for (const char* entry : {"0:min=1", "0:mag=1", "0:addressU=1", "0:colorop=0", "7:alphaop=0", "src=4", "dst=5",
                              "fill=2", "blend=1", "lighting=0", "projection", "world", "view"})
        EXPECT_EQ(Count(d->log, entry), 1) << entry;
    // With a working factory in place, the refusal can only come from the device that exists
    // already. The factory is static and so shared by all renderers; it is cleared again so that
    // later tests do not pick it up.
    D3D9Renderer::SetDeviceFactory([](OsData*, int, int) { return std::make_unique<RecordingDevice>(); });
    EXPECT_FALSE(fresh.Init(nullptr, 1024, 768));  // a device exists already
    D3D9Renderer::SetDeviceFactory(nullptr);
    EXPECT_EQ(fresh.GetDevice(), d);
}

// Each setter is called twice with the same value and may log once. The first SetBlendFunc logs
// only "dst=1", since the source factor already has the value asked for. The blend factor is
// logged in decimal: 0x80808080 is 2155905152.
TEST_F(RecordingRendererTest, RedundantStateChangesNeverReachTheDevice)
{
    renderer->SetBlendFunc(kBlendSrcAlpha, kBlendOne);
    renderer->SetBlendFunc(kBlendSrcAlpha, kBlendOne);
    renderer->SetAlphaBlending(false);
    renderer->SetAlphaBlending(false);
    renderer->SetMinFilter(kFilterLinear);
    renderer->SetMinFilter(kFilterLinear);
    renderer->SetFillMode(kFillWireframe);
    renderer->SetFillMode(kFillWireframe);
    renderer->SetBlendFactor(0x80808080);
    renderer->SetBlendFactor(0x80808080);
    EXPECT_EQ(device->log, (std::vector<std::string>{"dst=1", "blend=0", "0:min=2", "fill=1", "constant=2155905152"}));
}

TEST_F(RecordingRendererTest, OutOfRangeStatesAreRefused)
{
    ASSERT_TRUE(renderer->SetTextureStage(3));
    // Stages run from 0 to 7; a refused one leaves the current stage as it was.
    EXPECT_FALSE(renderer->SetTextureStage(8));
    EXPECT_EQ(renderer->GetCurrentStage(), 3);

    renderer->SetBlendFunc(12, 5);
    // Only the destination is out of range here, yet the valid source is not taken either: the
    // pair is accepted or refused as a whole.
    renderer->SetBlendFunc(1, -1);
    int src = 0, dst = 0;
    renderer->GetBlendFunc(src, dst);
    EXPECT_EQ(src, kBlendSrcAlpha);
    EXPECT_EQ(dst, kBlendInvSrcAlpha);

    // An operation above 4 changes the cache only; setting 0 again then reaches the device.
    renderer->SetColorOp(5);
    renderer->SetColorOp(kOpModulate);
    // The entry names stage 3 because the operation setters work on the current stage, chosen at
    // the start of the test.
    EXPECT_EQ(device->log, (std::vector<std::string>{"3:colorop=0"}));
}

// The top index runs from 0 to 63. It starts at 0, so 63 pushes fill the stack and the 64th is
// ignored, leaving both the index and the top matrix alone.
TEST_F(RecordingRendererTest, WorldStackHoldsSixtyFourMatrices)
{
    cMatrix4x4 moved;
    moved.m30 = 7.0f;
    renderer->SetWorld(moved);
    for (int i = 0; i < 63; ++i) renderer->PushWorld();
    EXPECT_EQ(renderer->GetWorldTop(), 63);
    renderer->PushWorld();
    EXPECT_EQ(renderer->GetWorldTop(), 63);
    EXPECT_EQ(renderer->GetWorld().m30, 7.0f);  // pushes copy the top

    cMatrix4x4 other;
    other.m30 = 3.0f;
    // SetWorld replaces only the top entry. After the pops the bottom one must therefore still
    // hold 7, not 3.
    renderer->SetWorld(other);
    for (int i = 0; i < 63; ++i) renderer->PopWorld();
    EXPECT_EQ(renderer->GetWorldTop(), 0);
    EXPECT_EQ(renderer->GetWorld().m30, 7.0f);
    device->ClearRecords();
    // A pop at the bottom is ignored and sends no matrix to the device.
    renderer->PopWorld();
    EXPECT_EQ(renderer->GetWorldTop(), 0);
    EXPECT_TRUE(device->log.empty());
}

TEST_F(RecordingRendererTest, ImageDrawSendsStatesThenOneTriangleList)
{
    auto image = MakeImage(16, 8);
    device->ClearRecords();
    renderer->SetScale(2.0f, 0.5f);
    renderer->DrawImage(image.get(), 10.0f, 20.0f, 0x80FF0000);
    // The 2D projection, the texture (uploaded on first use) with clamp addressing, blending on.
    EXPECT_EQ(device->log, (std::vector<std::string>{"projection", "create texture 16x8", "upload 0,0 16x8",
                                                     "0:texture=set", "triangles 6"}));
    const auto v = device->AllVertices();
    ASSERT_EQ(v.size(), 6u);
    // Scale applies to position and size alike: x is 10 * 2 = 20 and the right edge 20 + 16 * 2 =
    // 52; y is 20 * 0.5 = 10 and the bottom edge 10 + 8 * 0.5 = 14. The two triangles share the
    // corners (52, 10) and (20, 14).
    const float expected[6][4] = {{20, 10, 0, 0}, {52, 10, 1, 0}, {20, 14, 0, 1},
                                  {52, 10, 1, 0}, {52, 14, 1, 1}, {20, 14, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]) << i;  // scaled, no half-pixel shift
        EXPECT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].color, 0x80FF0000u);
    }

    // A second draw of the same image changes no state.
    device->ClearRecords();
    // The position and colour differ from the first draw, but they travel in the vertices and so
    // need no state change.
    renderer->DrawImage(image.get(), 0.0f, 0.0f, 0xFFFFFFFF);
    EXPECT_EQ(device->log, (std::vector<std::string>{"triangles 6"}));

    // A filled rectangle unbinds the texture; lines unbind every stage.
    device->ClearRecords();
    renderer->FillRect(0, 0, 4, 4, 0xFF00FF00);
    EXPECT_EQ(device->log, (std::vector<std::string>{"0:texture=none", "triangles 6"}));
}

TEST_F(RecordingRendererTest, WrapAddressingOnlyForImagesThatAllowIt)
{
    auto pow2 = MakeImage(16, 16);
    auto odd = MakeImage(10, 6);
    pow2->mWrapAllowed = true;  // as a loaded power-of-two picture has it
    device->ClearRecords();
    renderer->SetTexture(pow2.get());
    // In these entries 0 stands for wrapping and 1 for clamping. Init left stage 0 clamped, so the
    // first image has to switch it and the second has to switch it back.
    EXPECT_EQ(Count(device->log, "0:addressU=0"), 1);
    EXPECT_EQ(Count(device->log, "0:addressV=0"), 1);
    renderer->SetTexture(odd.get());
    EXPECT_EQ(Count(device->log, "0:addressU=1"), 1);
}

TEST_F(RecordingRendererTest, FramesHoldTheLockAndReapplyStatesAfterATargetChange)
{
    // Setting the target, even to the window, makes the next BeginFrame send the cached states
    // again.
    ASSERT_TRUE(renderer->SetRenderTarget(nullptr));
    ASSERT_TRUE(renderer->BeginFrame());
    EXPECT_TRUE(renderer->IsInFrame());
    EXPECT_EQ(Count(device->log, "clear"), 1);
    EXPECT_EQ(Count(device->log, "src=4"), 1);  // states sent again for the new target
    // Texture work on another thread waits until the frame ends.
    std::atomic<bool> entered{false};
    std::thread loader([&] {
        RendererLock lock(renderer.get());
        entered = true;
    });
    // Gives the other thread time to reach the lock. If it starts later than this, the check below
    // still passes, so a slow machine cannot make the test fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered);
    ASSERT_TRUE(renderer->EndFrame());
    // BeginFrame took the lock and EndFrame gives it back; were it still held, this join would not
    // return.
    loader.join();
    EXPECT_TRUE(entered);
    EXPECT_FALSE(renderer->IsInFrame());
    EXPECT_EQ(Count(device->log, "present"), 1);

    device->ClearRecords();
    ASSERT_TRUE(renderer->BeginFrame());
    EXPECT_EQ(Count(device->log, "src=4"), 0);  // same target: nothing re-sent
    ASSERT_TRUE(renderer->EndFrame());
}

TEST_F(RecordingRendererTest, RenderTargetNeedsATexture)
{
    auto empty = renderer->CreateImage();
    auto target = renderer->CreateImage();
    ASSERT_TRUE(target->CreateRenderTarget(64, 32));
    ASSERT_TRUE(renderer->SetRenderTarget(static_cast<D3DImage*>(target.get())));
    // An image without a texture is refused, and the target set before it stays in force.
    EXPECT_FALSE(renderer->SetRenderTarget(static_cast<D3DImage*>(empty.get())));
    EXPECT_EQ(renderer->GetRenderTarget(), target.get());

    device->ClearRecords();
    ASSERT_TRUE(renderer->BeginFrame());
    ASSERT_TRUE(renderer->EndFrame());
    // Drawn into the target at the image's size, then back to the window; nothing presented.
    EXPECT_EQ(Count(device->log, "target=texture"), 1);
    EXPECT_EQ(Count(device->log, "viewport 0,0 64x32"), 1);
    EXPECT_EQ(Count(device->log, "target=window"), 1);
    EXPECT_EQ(Count(device->log, "present"), 0);
}

TEST_F(RecordingRendererTest, ALostDeviceSkipsPresentationAndRebuildsRenderTargets)
{
    auto target = renderer->CreateImage();
    ASSERT_TRUE(target->CreateRenderTarget(32, 32));
    auto picture = MakeImage(4, 4, 0xFF123456);
    // Binds a texture, so that the reset has something to forget. The picture does not add to the
    // reset list: the one entry is the render target.
    renderer->SetTexture(picture.get());
    EXPECT_EQ(renderer->GetResetListSize(), 1u);

    // From here the device says it is lost. One BeginFrame and EndFrame pair must skip presenting,
    // reset the device once and create the render target again.
    device->ReportLost(true);
    device->ClearRecords();
    ASSERT_TRUE(renderer->BeginFrame());
    ASSERT_TRUE(renderer->EndFrame());
    EXPECT_EQ(Count(device->log, "present"), 0);
    EXPECT_EQ(Count(device->log, "reset"), 1);
    EXPECT_EQ(Count(device->log, "create target 32x32"), 1);
    EXPECT_EQ(Count(device->log, "0:texture=none"), 1);  // the cache forgot the bound texture
    EXPECT_TRUE(target->HasTexture());
    std::uint32_t pixel = 0;
    // The picture's content outlives the reset; (3, 3) is the last pixel of the 4 x 4 picture.
    EXPECT_TRUE(picture->ReadPixels(3, 3, 1, 1, &pixel));
    EXPECT_EQ(pixel, 0xFF123456u);

    // A texture that is gone leaves the reset list on the next reset.
    target.reset();
    EXPECT_EQ(renderer->GetResetListSize(), 0u);
}

// Each of the two changes resets the device once by itself, which is why the resets and the states
// sent after them both count 2.
TEST_F(RecordingRendererTest, VSyncAndDisplayModeChangesResetTheDevice)
{
    EXPECT_FALSE(renderer->IsVSync());
    renderer->SetVSync(true);
    EXPECT_TRUE(renderer->IsVSync());
    renderer->SetDisplayMode(true, 800, 600);
    EXPECT_EQ(Count(device->log, "vsync=1"), 1);
    EXPECT_EQ(Count(device->log, "reset"), 2);
    EXPECT_EQ(Count(device->log, "src=4"), 2);  // states sent again after each reset
}

TEST_F(RecordingRendererTest, ViewportMakesTheNextDrawSendTheNewProjection)
{
    renderer->SetViewport(0, 0, 512, 256);
    int x, y, w, h;
    renderer->GetViewport(x, y, w, h);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 256);
    device->ClearRecords();
    renderer->FillRect(0, 0, 1, 1, 0xFFFFFFFF);
    ASSERT_EQ(device->log.front(), "projection");
    // The projection maps pixels to the range -1 to 1: x = 512 gives 512 * 2 / 512 - 1 = 1. The y
    // scale is negative because pixel rows count downwards: y = 0 gives 1 and y = 256 gives -1.
    EXPECT_FLOAT_EQ(device->transforms[0][0], 2.0f / 512.0f);
    EXPECT_FLOAT_EQ(device->transforms[0][5], -2.0f / 256.0f);
    EXPECT_FLOAT_EQ(device->transforms[0][12], -1.0f);
    EXPECT_FLOAT_EQ(device->transforms[0][13], 1.0f);
}

} // namespace

#include "framework/core/OsWinData.h"
#include "platform/Video.h"
#include "platform/Window.h"

namespace {

// Order matters here: the video system starts first, then comes the window, then the renderer on
// it. The inner block ends the renderer before its window is destroyed, and the window goes before
// the video system stops.
TEST(D3D9RendererOnAWindow, DrawsFramesIntoTheMainWindow)
{
    std::string error;
    ASSERT_TRUE(platform::StartVideo(error)) << error;
    auto window = platform::Window::Create("renderer test", 0, 0, 320, 240, false, error);
    ASSERT_TRUE(window) << error;
    {
        D3D9Renderer renderer;
        OsWinData noWindow;
        // Data without a window makes Init fail, but the same renderer can still be initialised
        // afterwards with a proper one.
        EXPECT_FALSE(renderer.Init(&noWindow, 320, 240));
        OsWinData data;
        data.window = window.get();
        ASSERT_TRUE(renderer.Init(&data, 320, 240));
        ASSERT_TRUE(renderer.BeginFrame());
        renderer.FillRect(10, 10, 20, 20, 0xFF00FF00);
        ASSERT_TRUE(renderer.EndFrame());
        EXPECT_TRUE(renderer.ReleaseDevice());
    }
    window.reset();
    platform::StopVideo();
}

} // namespace
