/*
 * Checks what the renderer sends to its device: vertex positions, texture coordinates, batch sizes
 * and state changes, with no pixels involved. Each test gets a freshly started renderer with a
 * 1024 x 768 area and empty records from the fixture, draws through it, and then reads the
 * recording device. The checks lean on the order of a quad's six vertices, where index 0 is the
 * top left corner and index 4 the bottom right. Tests that count log entries clear the records
 * just before the call in question, so that set-up does not count.
 */
#include "RendererFixture.h"

#include "Renderer/Renderer/DirectX/D3DCombiner.h"

#include <cmath>

using namespace Brio;
using BrioTest::RecordingRendererTest;

namespace {

struct Corner {
    float x, y, u, v;
};

// The six vertices of the last drawn quad as (x, y, u, v).
std::vector<Corner> Drawn(const BrioTest::RecordingDevice& device)
{
    // Takes in all recorded batches, so a caller that wants a single quad clears the records
    // before drawing it.
    std::vector<Corner> out;
    for (const platform::DeviceVertex& v : device.AllVertices()) out.push_back({v.x, v.y, v.u, v.v});
    return out;
}

TEST_F(RecordingRendererTest, DrawParametersChooseSizeTintSourceAndBlending)
{
    auto image = MakeImage(40, 20);
    // Masks are sums of bits. 39 and 43 share 32 + 2 + 1 for size and blending; 39 adds 4 for the
    // tint, 43 adds 8 for a source in pixels. On the 40 x 20 image the pixel source (10, 10, 20,
    // 10) runs from u = 10 / 40 = 0.25 to 30 / 40 = 0.75 and from v = 10 / 20 = 0.5 to 1.
    struct Case {
        const char* name;
        int mask;
        float x0, y0, x1, y1;  // drawn rectangle
        float u0, v0, u1, v1;  // texture rectangle
        std::uint32_t color;
        bool blend;
    } cases[] = {
        {"mask 0: whole image", 0, 0, 0, 40, 20, 0, 0, 1, 1, 0xFFFFFFFF, true},
        {"size, tint, blend off (39)", 39, 0, 0, 8, 6, 0, 0, 1, 1, 0x80102030, false},
        {"source in pixels stretched over the image (8)", 8, 0, 0, 40, 20, 0.25f, 0.5f, 0.75f, 1.0f, 0xFFFFFFFF, true},
        {"source in texture units (16)", 16, 0, 0, 40, 20, 0.1f, 0.2f, 0.4f, 0.6f, 0xFFFFFFFF, true},
        {"pixels win over units (24)", 24, 0, 0, 40, 20, 0.25f, 0.5f, 0.75f, 1.0f, 0xFFFFFFFF, true},
        {"size, source, blend off (43)", 43, 0, 0, 8, 6, 0.25f, 0.5f, 0.75f, 1.0f, 0xFFFFFFFF, false},
    };
    for (const Case& c : cases) {
        ImageDrawParams params;
        params.mMask = c.mask;
        // The fields are filled in for all cases, even where the mask leaves them out, so a field
        // used without its bit shows up as a wrong size, colour or blend state.
        params.mWidth = 8;
        params.mHeight = 6;
        params.mColor = 0x80102030;
        params.mBlend = false;
        params.mSource = (c.mask & ImageDrawParams::kSourcePixels) ? FRect(10, 10, 20, 10) : FRect(0.1f, 0.2f, 0.3f, 0.4f);
        device->ClearRecords();
        // Starts from the opposite blend state, so the draw has to switch it itself. The clear
        // that follows drops what this set-up logged, leaving exactly one blend entry to expect.
        renderer->SetAlphaBlending(!c.blend);
        device->ClearRecords();
        renderer->DrawImage(image.get(), 0, 0, params);
        const auto v = Drawn(*device);
        ASSERT_EQ(v.size(), 6u) << c.name;
        EXPECT_FLOAT_EQ(v[0].x, c.x0) << c.name;
        EXPECT_FLOAT_EQ(v[4].x, c.x1) << c.name;
        EXPECT_FLOAT_EQ(v[4].y, c.y1) << c.name;
        EXPECT_NEAR(v[0].u, c.u0, 1e-6) << c.name;
        EXPECT_NEAR(v[0].v, c.v0, 1e-6) << c.name;
        EXPECT_NEAR(v[4].u, c.u1, 1e-6) << c.name;
        EXPECT_NEAR(v[4].v, c.v1, 1e-6) << c.name;
        EXPECT_EQ(device->AllVertices()[0].color, c.color) << c.name;
        EXPECT_EQ(std::count(device->log.begin(), device->log.end(), std::string("blend=") + (c.blend ? "1" : "0")), 1)
            << c.name;
    }
}

TEST_F(RecordingRendererTest, SourceRectanglesStayInsideAnAtlasRegion)
{
    // An image occupying the right half of its texture.
    auto image = MakeImage(32, 16);
    // The region starts at 0.5 and is 0.5 wide. 16 of the image's 32 pixels are half of it, so u
    // should end at 0.5 + 0.5 * 16 / 32 = 0.75, not at the 0.5 a whole texture would give.
    image->mTexCoords.SetRect(0.5f, 0.0f, 0.5f, 1.0f);
    ImageDrawParams params;
    params.mMask = ImageDrawParams::kSourcePixels;
    params.mSource = FRect(0, 0, 16, 16);  // its left half
    renderer->DrawImage(image.get(), 0, 0, params);
    const auto v = Drawn(*device);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[4].u, 0.75f);
}

TEST_F(RecordingRendererTest, ClipRectangleEqualToTheScreenSwitchesClippingOff)
{
    // Fractions are expected to be dropped before the comparison: 0.5 counts as 0 and 1024.9 as
    // 1024, where rounding would make it 1025 and leave clipping on.
    const struct {
        float x, y, w, h;
        bool clipping;
    } cases[] = {{0.5f, 0, 1024, 768, false}, {0, 0, 1024.9f, 768, false}, {0, 0, 1023, 768, true}, {1, 0, 1024, 768, true}};
    for (const auto& c : cases) {
        renderer->SetClipRect(c.x, c.y, c.w, c.h);
        EXPECT_EQ(renderer->IsClipping(), c.clipping) << c.x << " " << c.w;
    }
    renderer->ResetClipRect();
    EXPECT_FALSE(renderer->IsClipping());
    EXPECT_EQ(renderer->GetClipRect().mWidth, 1024.0f);

    renderer->SetClipRect(0, 0, 1024, 768);
    renderer->FillRect(2000, 2000, 10, 10, 0xFFFFFFFF);  // off-screen, unclipped
    // With clipping off the renderer passes the quad on whole, although none of it is visible.
    EXPECT_EQ(device->AllVertices().size(), 6u);
}

TEST_F(RecordingRendererTest, ClippingCutsAtTheEdgeWithInterpolatedValues)
{
    renderer->SetClipRect(0, 0, 100, 100);
    auto image = MakeImage(40, 20);

    // Entirely outside: nothing reaches the device.
    renderer->DrawImage(image.get(), 200, 10, 0xFFFFFFFF);
    // A draw of zero vertices would still add a batch, so this proves that no draw call is made at
    // all.
    EXPECT_TRUE(device->batches.empty());

    // Crossing the right edge: cut exactly there, with u interpolated.
    renderer->DrawImage(image.get(), 80, 10, 0xFFFFFFFF);
    const auto v = Drawn(*device);
    ASSERT_FALSE(v.empty());
    // Cutting may leave more than two triangles, so the checks hold for any split instead of fixed
    // indices.
    ASSERT_EQ(v.size() % 3, 0u);
    float maxX = 0;
    for (const Corner& c : v) {
        maxX = std::max(maxX, c.x);
        // The image spans x = 80 to 120, so u at the cut is (100 - 80) / 40 = 0.5.
        EXPECT_NEAR(c.u, (c.x - 80.0f) / 40.0f, 1e-5);
        EXPECT_GE(c.x, 80.0f);
    }
    EXPECT_FLOAT_EQ(maxX, 100.0f);
    // What is drawn covers exactly 20 x 20 pixels.
    float area = 0;
    // Half the cross product of two sides is a triangle's area, and fabs makes the winding
    // irrelevant. A gap would lower the sum and an overlap raise it.
    for (std::size_t i = 0; i < v.size(); i += 3)
        area += std::fabs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) / 2;
    EXPECT_NEAR(area, 400.0f, 1e-3);
}

TEST_F(RecordingRendererTest, ClippingDropsTrianglesThatOnlyTouchTheEdgeFromOutside)
{
    renderer->SetClipRect(0, 0, 100, 100);
    TexturedVertex tri[9] = {
        {10, 10, 0, 0xFFFFFFFF, 0, 0, 0}, {20, 10, 0, 0xFFFFFFFF, 0, 0, 0}, {10, 20, 0, 0xFFFFFFFF, 0, 0, 0},
        // One vertex on the right edge (within 0.01), two outside.
        {100.005f, 50, 0, 0xFFFFFFFF, 0, 0, 0}, {150, 40, 0, 0xFFFFFFFF, 0, 0, 0}, {150, 60, 0, 0xFFFFFFFF, 0, 0, 0},
        // Two on the edge, one inside: kept.
        {100, 70, 0, 0xFFFFFFFF, 0, 0, 0}, {100, 80, 0, 0xFFFFFFFF, 0, 0, 0}, {90, 75, 0, 0xFFFFFFFF, 0, 0, 0}};
    std::vector<TexturedVertex> out;
    renderer->ClipTriangles(tri, 9, out);
    // The first and third triangles survive. Index 3 is therefore the third one's first vertex at
    // 100; had the second been kept, it would start near 100.005 instead.
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[3].x, 100.0f);

    // Two vertices outside and one inside: one smaller triangle.
    TexturedVertex cut[3] = {{90, 10, 0, 0xFF000000, 0, 0, 0}, {110, 10, 0, 0xFFFFFFFF, 1, 0, 0},
                             {110, 30, 0, 0xFFFFFFFF, 1, 1, 0}};
    // out still holds six vertices from the call above; a size of 3 shows that its contents are
    // replaced, not added to. The edge cuts the sides at (100, 10) and (100, 20).
    renderer->ClipTriangles(cut, 3, out);
    ASSERT_EQ(out.size(), 3u);
    for (const TexturedVertex& v : out) EXPECT_LE(v.x, 100.0f + 1e-4f);
}

TEST_F(RecordingRendererTest, LerpColorTruncatesEachByte)
{
    // 255 * 0.5 = 127.5 becomes 127, which is 0x7F.
    EXPECT_EQ(RendererCommon::LerpColor(0xFF000000, 0xFFFFFFFF, 0.5f), 0xFF7F7F7Fu);
    EXPECT_EQ(RendererCommon::LerpColor(0x00FF0000, 0xFF00FF00, 1.0f), 0xFF00FF00u);
    // Mixing a colour with itself must return it: a result a hair below 0x40 would be truncated to
    // 0x3F.
    EXPECT_EQ(RendererCommon::LerpColor(0x10203040, 0x10203040, 0.3f), 0x10203040u);
}

TEST_F(RecordingRendererTest, SpriteBatchesGoOutInChunks)
{
    auto image = MakeImage(16, 16);
    std::vector<SpriteItem> items(400);
    for (int i = 0; i < 400; ++i) {
        items[i].mX = static_cast<float>(i);
        items[i].mWidth = items[i].mHeight = 4;
        items[i].mSource = FRect(0, 0, 1, 1);
    }
    renderer->DrawImageBatch(image.get(), items.data(), 400);
    // 400 sprites split into 191 + 191 + 18. The last batch starts with item 382, whose x is its
    // index.
    ASSERT_EQ(device->batches.size(), 3u);
    EXPECT_EQ(device->batches[0].size(), 191u * 6);
    EXPECT_EQ(device->batches[1].size(), 191u * 6);
    EXPECT_EQ(device->batches[2].size(), 18u * 6);
    EXPECT_EQ(device->batches[2][0].x, 382.0f);

    device->ClearRecords();
    std::vector<SpriteItemTransformed> turned(2);
    for (auto& t : turned) {
        t.mWidth = 10;
        t.mHeight = 10;
        t.mColor = 0xFFFFFFFF;
        t.mSource = FRect(0, 0, 1, 1);
        t.mMatrix.m20 = 50;  // centred on (50, 60)
        t.mMatrix.m21 = 60;
    }
    renderer->DrawImageBatchTransformed(image.get(), turned.data(), 2);
    ASSERT_EQ(device->batches.size(), 1u);
    // The 10 x 10 quad reaches 5 to each side of its centre: left at 50 - 5 = 45, bottom at 60 + 5
    // = 65.
    EXPECT_EQ(device->batches[0][0].x, 45.0f);
    EXPECT_EQ(device->batches[0][4].y, 65.0f);
}

TEST_F(RecordingRendererTest, RectangleOutlinesAreFourLines)
{
    renderer->DrawRect(10, 20, 30, 40, 0xFF00FF00);
    ASSERT_EQ(device->lines.size(), 8u);
    // Pairs of end points around the rectangle, each line starting where the one before ended:
    // right is 10 + 30 = 40, bottom 20 + 40 = 60.
    const float expected[8][2] = {{10, 20}, {40, 20}, {40, 20}, {40, 60}, {40, 60}, {10, 60}, {10, 60}, {10, 20}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(device->lines[i].x, expected[i][0]);
        EXPECT_EQ(device->lines[i].y, expected[i][1]);
    }
    device->ClearRecords();
    renderer->DrawDebugGrid();
    EXPECT_EQ(device->lines.size(), 24u + 512u);
    EXPECT_EQ(renderer->GetWorldTop(), 0);
}

TEST_F(RecordingRendererTest, CombinersRefuseCyclesAndAddUpTheirParts)
{
    auto a = MakeImage(10, 30);
    auto b = MakeImage(20, 5);
    auto combiner = renderer->CreateCombiner();
    auto outer = renderer->CreateCombiner();
    EXPECT_EQ(combiner->mMode, 2);
    EXPECT_FALSE(combiner->SetFirst(combiner.get()));
    ASSERT_TRUE(combiner->SetFirst(a.get()));
    EXPECT_EQ(combiner->GetWidth(), 0);  // second part still missing
    ASSERT_TRUE(combiner->SetSecond(b.get()));
    // The size is the larger of the two parts on each axis, max(10, 20) by max(30, 5), whereas the
    // stage counts are summed.
    EXPECT_EQ(combiner->GetWidth(), 20);
    EXPECT_EQ(combiner->GetHeight(), 30);
    EXPECT_EQ(combiner->GetStageCount(), 2);
    ASSERT_TRUE(outer->SetFirst(combiner.get()));
    // Accepting this would make the two combiners contain each other. The refusal must also leave
    // the earlier second part in place, as the next check shows.
    EXPECT_FALSE(combiner->SetSecond(outer.get()));  // the combiner is already part of it
    EXPECT_EQ(combiner->GetSecond(), b.get());
    // True when the argument sits anywhere below the receiver, here one combiner further down.
    EXPECT_TRUE(outer->IsPartOf(a.get()));

    // The second material goes on the stage right after the first's.
    device->ClearRecords();
    renderer->DrawMaterial(combiner.get(), 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(std::count(device->log.begin(), device->log.end(), "1:texture=set"), 1);
    EXPECT_EQ(std::count(device->log.begin(), device->log.end(), "2:texture=set"), 0);
}

TEST_F(RecordingRendererTest, DrawingAnImageAsMaterialBindsItsOwnTexture)
{
    auto first = MakeImage(8, 8);
    auto second = MakeImage(8, 8);
    // Leaves the first image's texture bound, so a material draw that skipped its own binding
    // would be noticed.
    renderer->DrawImage(first.get(), 0, 0, 0xFFFFFFFF);
    device->ClearRecords();
    renderer->DrawMaterial(second.get(), 0, 0, 0xFFFFFFFF);
    // The log does not tell textures apart, so the pointers themselves are compared.
    const auto* bound = static_cast<D3DImage*>(second.get())->PeekTexture()->GetDeviceTexture();
    EXPECT_EQ(device->bound[0], bound);
    EXPECT_EQ(std::count(device->log.begin(), device->log.end(), "0:min=2"), 1);
    EXPECT_EQ(device->batches.size(), 1u);
}

} // namespace
