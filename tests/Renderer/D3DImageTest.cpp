/*
 * Tests images and their textures: how sizes are rounded and clamped, when pixels reach the
 * device, and how they are read back. Pixels given to an image wait in memory until the first draw
 * uploads them; reads work before and after that, until the device is released. Several images can
 * share one texture as an atlas, each with its own place and texture coordinates. Where a test
 * depends on the device's limits, it calls Start with its own capabilities before making images.
 */
#include "RendererFixture.h"
#include "support/TempFolder.h"
#include "support/TgaFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace Brio;
using BrioTest::RecordingRendererTest;

namespace {

// The cast is unchecked, so pass only images that really are D3DImage objects, as those from the
// renderer's CreateImage are.
D3DImage* D3D(const std::shared_ptr<Image>& image)
{
    return static_cast<D3DImage*>(image.get());
}

// Compares corner by corner with an upright rectangle, so a turned quad over the same area would
// fail. For texture coordinates the values are fractions of the texture, 1 being its full width or
// height.
void ExpectRect(const FQuad& quad, float x, float y, float w, float h)
{
    const FQuad expected(x, y, w, h);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad.GetCorner(i).x, expected.GetCorner(i).x) << "corner " << i;
        EXPECT_FLOAT_EQ(quad.GetCorner(i).y, expected.GetCorner(i).y) << "corner " << i;
    }
}

// A one-colour picture at the path; returns the path.
std::string FilledTgaFile(const std::filesystem::path& path, int width, int height, std::uint32_t color)
{
    BrioTest::WriteFilledTga(path.string(), width, height, color);
    return path.string();
}

class D3DImageTest : public RecordingRendererTest {
protected:
    // Must be declared before dir, whose initialiser reads its path: members are initialised in
    // the order of declaration.
    BrioTest::TempFolder folder;
    std::filesystem::path dir = folder.Path();
};

TEST_F(D3DImageTest, PicturesArePaddedToPowersOfTwoWhenTheDeviceNeedsThem)
{
    // The capabilities are the largest texture side and whether sides other than powers of two are
    // supported.
    Start(platform::DeviceCaps{2048, false});
    auto image = renderer->CreateImage();
    ASSERT_TRUE(image->LoadFromFile(FilledTgaFile(dir / "wide.tga", 300, 200, 0xFF336699), ""));
    int tw = 0, th = 0;
    ASSERT_TRUE(image->GetTextureSize(tw, th));
    // Each side is rounded up by itself, 300 to 512 and 200 to 256, so the picture covers only
    // 300/512 by 200/256 of the texture.
    EXPECT_EQ(tw, 512);
    EXPECT_EQ(th, 256);
    ExpectRect(image->GetTexCoords(), 0, 0, 300.0f / 512, 200.0f / 256);
    EXPECT_EQ(image->GetWidth(), 300);
    EXPECT_FALSE(image->GetWrapAllowed());
    EXPECT_EQ(image->GetName(), (dir / "wide.tga").string());

    std::vector<std::uint32_t> pixels(300 * 200);
    // GetPixels gives the picture alone, without the padding: 300 * 200 pixels of 4 bytes each.
    ASSERT_TRUE(image->GetPixels(pixels.data(), pixels.size() * 4));
    EXPECT_EQ(pixels.front(), 0xFF336699u);
    EXPECT_EQ(pixels.back(), 0xFF336699u);
    std::uint32_t padding = 1;
    // ReadPixels takes texture positions, so column 300 is the first one past the picture. The
    // variable starts as 1 so that a 0 proves that the padding was really read.
    ASSERT_TRUE(image->ReadPixels(300, 0, 1, 1, &padding));
    EXPECT_EQ(padding, 0u);

    // A square power-of-two picture fills its texture and may wrap.
    auto square = renderer->CreateImage();
    ASSERT_TRUE(square->LoadFromFile(FilledTgaFile(dir / "sq.tga", 64, 32, 0xFF000000), ""));
    EXPECT_TRUE(square->GetWrapAllowed());
    ExpectRect(square->GetTexCoords(), 0, 0, 1, 1);
}

TEST_F(D3DImageTest, AnUndecodablePictureBecomesACheckerboard)
{
    auto image = renderer->CreateImage();
    // The load reports failure but still leaves a usable image: 32 x 32 pixels, red where row plus
    // column is even and blue where it is odd.
    EXPECT_FALSE(image->LoadFromFile((dir / "missing.png").string(), ""));
    EXPECT_TRUE(image->IsLoaded());
    EXPECT_EQ(image->GetWidth(), 32);
    EXPECT_EQ(image->GetHeight(), 32);
    std::vector<std::uint32_t> pixels(32 * 32);
    ASSERT_TRUE(image->GetPixels(pixels.data(), pixels.size() * 4));
    EXPECT_EQ(pixels[0], 0xFFFF0000u);       // row 0, column 0: red
    EXPECT_EQ(pixels[1], 0xFF0000FFu);       // row 0, column 1: blue
    EXPECT_EQ(pixels[32 + 1], 0xFFFF0000u);  // row 1, column 1: red
}

TEST_F(RecordingRendererTest, PixelsWaitUntilTheFirstUseAndAreFreedThen)
{
    auto image = MakeImage(4, 2, 0xFF00FF00);
    const auto& texture = D3D(image)->PeekTexture();
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->HasPendingPixels());
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_TRUE(device->log.empty());  // nothing on the device yet

    // The first draw uploads the waiting pixels and frees the copy in memory.
    renderer->DrawImage(image.get(), 0, 0, 0xFFFFFFFF);
    EXPECT_FALSE(texture->HasPendingPixels());
    EXPECT_TRUE(texture->IsCreated());
    std::uint32_t pixel = 0;
    EXPECT_TRUE(image->ReadPixels(3, 1, 1, 1, &pixel));  // read back from the device copy
    EXPECT_EQ(pixel, 0xFF00FF00u);

    auto target = renderer->CreateImage();
    ASSERT_TRUE(target->CreateRenderTarget(16, 16));
    // A render target has no pixels to wait for, as its content comes from drawing.
    EXPECT_FALSE(D3D(target)->PeekTexture()->HasPendingPixels());
    EXPECT_TRUE(D3D(target)->PeekTexture()->IsRenderTarget());
}

// The alpha bytes are read once and shared until the pixels change; a render target's are read
// afresh each time, since drawing changes them.
TEST_F(RecordingRendererTest, AlphaMaskIsSharedUntilThePixelsChange)
{
    auto image = MakeImage(4, 2, 0x80112233);
    const auto first = image->GetAlphaMask();
    ASSERT_TRUE(first);
    // One byte for each of the 4 * 2 pixels, taken from the top byte of 0x80112233.
    EXPECT_EQ(*first, std::vector<std::uint8_t>(8, 0x80));
    // This compares the pointers, not the bytes: the second call must hand out the very same mask.
    EXPECT_EQ(image->GetAlphaMask(), first);

    const std::vector<std::uint32_t> opaque(6, 0xFF000000);
    // New pixels of another size drop the shared mask. The first one lives on through the pointer
    // held here and keeps its 8 bytes, while the new one has 3 * 2 = 6.
    ASSERT_TRUE(image->CreateFromPixels(3, 2, opaque.data()));
    const auto second = image->GetAlphaMask();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, std::vector<std::uint8_t>(6, 0xFF));
    EXPECT_EQ(*first, std::vector<std::uint8_t>(8, 0x80)) << "a mask handed out keeps its bytes";

    image->SetAtlasPlacement(1, 0, false);
    const auto placed = image->GetAlphaMask();
    EXPECT_NE(placed, second) << "another place in the texture is read again";

    auto target = renderer->CreateImage();
    ASSERT_TRUE(target->CreateRenderTarget(4, 4));
    const auto drawn = target->GetAlphaMask();
    ASSERT_TRUE(drawn);
    // The first mask is still held, so the second cannot be given the same address by chance; a
    // different pointer means a fresh read.
    EXPECT_NE(target->GetAlphaMask(), drawn);
}

TEST_F(RecordingRendererTest, RenderTargetsGetPowerOfTwoTextures)
{
    // This device supports other sizes, yet a render target's texture is still rounded: 768
    // becomes 1024, and the image uses 768/1024 = 0.75 of its height.
    Start(platform::DeviceCaps{2048, true});
    auto target = renderer->CreateImage();
    ASSERT_TRUE(target->CreateRenderTarget(1024, 768));
    int tw = 0, th = 0;
    ASSERT_TRUE(target->GetTextureSize(tw, th));
    EXPECT_EQ(tw, 1024);
    EXPECT_EQ(th, 1024);
    ExpectRect(target->GetTexCoords(), 0, 0, 1, 0.75f);
    EXPECT_EQ(target->GetWidth(), 1024);
    EXPECT_EQ(target->GetHeight(), 768);

    // Larger than the device allows: clamped to the maximum, coordinates to the whole texture.
    auto huge = renderer->CreateImage();
    ASSERT_TRUE(huge->CreateRenderTarget(3000, 100));
    ASSERT_TRUE(huge->GetTextureSize(tw, th));
    // 3000 would round up to 4096, which is above the limit, so the side becomes 2048; 100 rounds
    // to 128 as usual.
    EXPECT_EQ(tw, 2048);
    EXPECT_EQ(th, 128);
    EXPECT_FLOAT_EQ(huge->GetTexCoords().GetCorner(2).x, 1.0f);
}

TEST_F(RecordingRendererTest, AtlasMembersArePlacedTurnedAndReadBackUpright)
{
    auto atlas = renderer->CreateImage();
    ASSERT_TRUE(atlas->CreateTexture(64, 64));

    // A 10 x 20 block with every pixel distinct, stored a quarter turn round at (30, 5).
    std::vector<std::uint32_t> block(10 * 20);
    // The index in the low bits makes each pixel unique, so that any wrong turn or mirroring shows
    // up in the comparison.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = 0xFF000000u | static_cast<std::uint32_t>(i);
    auto member = renderer->CreateImage();
    ASSERT_TRUE(member->SetTexture(atlas->GetTexture()));
    member->SetAtlasPlacement(30, 5, true);
    auto* texture = D3D(member)->PeekTexture().get();
    FQuad coords;
    // Turned, the block covers columns 30 to 49 and rows 5 to 14. Its top-left pixel lands in the
    // top-right texel (49, 5), and the coordinates start at that texel's outer edge, 50/64.
    ASSERT_TRUE(texture->CopyPixels(block.data(), 10, 20, 30, 5, true, coords));
    // The block was copied straight into the texture, so the image's size and coordinates have to
    // be set by hand before it can be read.
    member->mWidth = 10;
    member->mHeight = 20;
    member->mTexCoords = coords;

    // It occupies 20 x 10 pixels; the quad's first corner is the block's top-left texel.
    std::uint32_t corner = 0;
    ASSERT_TRUE(texture->ReadPixels(30 + 19, 5, 1, 1, &corner));
    EXPECT_EQ(corner, block[0]);
    EXPECT_FLOAT_EQ(coords.GetCorner(0).x, 50.0f / 64);
    EXPECT_FLOAT_EQ(coords.GetCorner(0).y, 5.0f / 64);

    std::vector<std::uint32_t> back(10 * 20);
    // The image reads from its atlas place and turns the block back, so the result equals the
    // upright source. One byte less than the needed 800 is refused below.
    ASSERT_TRUE(member->GetPixels(back.data(), back.size() * 4));
    EXPECT_EQ(back, block);
    EXPECT_FALSE(member->GetPixels(back.data(), back.size() * 4 - 1));

    // A block that would pass the right edge is refused and copies nothing.
    std::vector<std::uint32_t> before(64 * 64);
    ASSERT_TRUE(texture->ReadPixels(0, 0, 64, 64, before.data()));
    // Not turned, the block would reach 55 + 10 = 65, one column past the 64 of the texture. The
    // next call starts before the left edge.
    EXPECT_FALSE(texture->CopyPixels(block.data(), 10, 20, 55, 0, false, coords));
    EXPECT_FALSE(texture->CopyPixels(block.data(), 10, 20, -1, 0, false, coords));
    std::vector<std::uint32_t> after(64 * 64);
    ASSERT_TRUE(texture->ReadPixels(0, 0, 64, 64, after.data()));
    EXPECT_EQ(before, after);
}

TEST_F(D3DImageTest, AMissingAtlasMemberShowsItsCheckerboardOutsideTheAtlas)
{
    auto atlas = renderer->CreateImage();
    ASSERT_TRUE(atlas->CreateTexture(64, 64));
    auto* shared = D3D(atlas)->PeekTexture().get();
    // The whole atlas gets one colour, so that a single pixel written by the failed load would
    // show.
    const std::vector<std::uint32_t> filled(64 * 64, 0xFF336699);
    FQuad coords;
    ASSERT_TRUE(shared->CopyPixels(filled.data(), 64, 64, 0, 0, false, coords));
    auto member = renderer->CreateImage();
    member->SetTexture(atlas->GetTexture());
    member->SetAtlasPlacement(8, 8, false);  // a 32 x 32 block there would cover its neighbours

    EXPECT_FALSE(member->LoadFromFile((dir / "missing.png").string(), ""));
    std::vector<std::uint32_t> after(64 * 64);
    ASSERT_TRUE(shared->ReadPixels(0, 0, 64, 64, after.data()));
    EXPECT_EQ(after, filled);
    // The failed load gives the image a texture of its own and takes it out of the atlas; the
    // shared texture stays as it was for the other members.
    EXPECT_NE(D3D(member)->PeekTexture().get(), shared);
    EXPECT_FALSE(member->mInAtlas);
    std::vector<std::uint32_t> board(32 * 32);
    ASSERT_TRUE(member->GetPixels(board.data(), board.size() * 4));
    EXPECT_EQ(board[0], 0xFFFF0000u);
    EXPECT_EQ(board[1], 0xFF0000FFu);
    // Row 31 plus column 31 is 62, an even sum, hence red.
    EXPECT_EQ(board[32 * 32 - 1], 0xFFFF0000u);
}

TEST_F(RecordingRendererTest, ReadPixelsRefusesRectanglesOutsideTheTexture)
{
    auto image = MakeImage(8, 8);
    auto* texture = D3D(image)->PeekTexture().get();
    std::uint32_t out[64];
    // Each rectangle breaks one rule: a negative x, a negative y, passing the right edge (7 + 2 =
    // 9 of 8), passing the bottom edge, and a negative width.
    const int rects[][4] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 2, 1}, {0, 7, 1, 2}, {0, 0, -1, 1}};
    for (const auto& r : rects) EXPECT_FALSE(texture->ReadPixels(r[0], r[1], r[2], r[3], out)) << r[0] << "," << r[1];
    EXPECT_TRUE(texture->ReadPixels(0, 0, 8, 8, out));
}

TEST_F(RecordingRendererTest, TexturesAboveTheMaximumAreRefused)
{
    Start(platform::DeviceCaps{256, false});
    auto image = renderer->CreateImage();
    std::vector<std::uint32_t> pixels(300 * 10, 0xFFFFFFFF);
    // The width of 300 is above the limit of 256. Unlike a render target, which is clamped, the
    // image is refused and left without a texture.
    EXPECT_FALSE(image->CreateFromPixels(300, 10, pixels.data()));
    EXPECT_FALSE(image->HasTexture());
    EXPECT_FALSE(image->CreateFromPixels(4, 4, nullptr));
    auto blank = renderer->CreateImage();
    EXPECT_FALSE(blank->CreateTexture(100, 64));  // not a power of two on this device
    EXPECT_TRUE(blank->CreateTexture(128, 64));
}

TEST_F(RecordingRendererTest, ReleasingTheDeviceLeavesTexturesHarmless)
{
    auto image = MakeImage(8, 8);
    // The draw moves the pixels to the device and frees the copy in memory. Once the device is
    // released neither copy is left, so the read below has to fail.
    renderer->DrawImage(image.get(), 0, 0, 0xFFFFFFFF);
    auto target = renderer->CreateImage();
    ASSERT_TRUE(target->CreateRenderTarget(16, 16));
    ASSERT_TRUE(renderer->ReleaseDevice());
    EXPECT_FALSE(D3D(image)->PeekTexture()->IsCreated());
    std::uint32_t pixel;
    EXPECT_FALSE(image->ReadPixels(0, 0, 1, 1, &pixel));
    // The images go after the device but before the renderer; destroying them must not need the
    // device any more.
    image.reset();
    target.reset();
    renderer.reset();
}

TEST(ImageWithoutRecord, ReportsItsOwnSizeAsCelSize)
{
    // Made without a renderer and without an animation record, so the cel size falls back to the
    // image's own and any time gives cel 0.
    D3DImage image(nullptr);
    image.mWidth = 12;
    image.mHeight = 7;
    EXPECT_EQ(image.GetCelWidth(), 12.0f);
    EXPECT_EQ(image.GetCelHeight(), 7.0f);
    EXPECT_EQ(image.GetAnimInfo(), nullptr);
    EXPECT_EQ(image.GetAnimCel(1.5f), 0);
    EXPECT_TRUE(image.GetResourceId().empty());
    // The qualified name calls the base class's Release directly, passing over any override. It
    // leaves a width of 1, not 0, and no stages.
    image.Image::Release();
    EXPECT_EQ(image.GetWidth(), 1);
    EXPECT_EQ(image.GetStageCount(), 0);
}

} // namespace
