/*
 * Draws through the renderer on a software and on an OpenGL device, reads the back buffer and
 * compares it with the expected pixels. Most drawing cases sit in one table: each draws through a
 * TargetScene, and Art turns the screen back into rows of characters to set against the case's
 * picture, which works because LetterColor gives the texels recognisable colours. SetUp leaves a
 * frame open for a test to draw into, and TearDown closes one that is still open. Tests that
 * change the viewport or target, or restart the renderer, end that frame first. Alpha is left out
 * of screen comparisons.
 */
#include "RendererFixture.h"
#include "support/RenderDevices.h"

#include <cmath>
#include <functional>
#include <sstream>

using namespace Brio;
using BrioTest::DeviceKind;

namespace {

// The whole back buffer. The table's cases use its upper left part, and the rest has to stay
// black.
constexpr int kTargetW = 128;
constexpr int kTargetH = 96;

// Colour of texel i of a "letters" picture: texel (x, y) of a w-wide picture is letter
// 'a' + y * w + x in the pictures drawn below.
std::uint32_t LetterColor(int i)
{
    // The factors are odd, so within each channel no value repeats among the 26 letters, and blue
    // is not 0 for any of them, which keeps letters apart from the '.' of black. Texel 0 is red
    // 40, green 20, blue 90, or 0xFF28145A.
    return 0xFF000000u | static_cast<std::uint32_t>((i * 53 + 40) & 0xFF) << 16 |
           static_cast<std::uint32_t>((i * 97 + 20) & 0xFF) << 8 | static_cast<std::uint32_t>((i * 29 + 90) & 0xFF);
}

using Legend = std::vector<std::pair<char, std::uint32_t>>;

// What a drawing case has to work with; pictures live until the case is checked.
struct TargetScene {
    // Borrowed: the scene has to go before the renderer does.
    D3D9Renderer& r;
    std::vector<std::shared_ptr<Image>> keep;

    Image* Pixels(int w, int h, const std::vector<std::uint32_t>& pixels)
    {
        // The raw pointer returned stays good while the scene lives: growing the vector moves the
        // shared pointers, not the images.
        keep.push_back(r.CreateImage());
        EXPECT_TRUE(keep.back()->CreateFromPixels(w, h, pixels.data()));
        return keep.back().get();
    }

    // A 4 x 2 picture reads "abcd" over "efgh".
    Image* Letters(int w, int h)
    {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = LetterColor(static_cast<int>(i));
        return Pixels(w, h, pixels);
    }

    // A w x h letters picture placed in a 16 x 16 atlas filled with '#', turned or not.
    Image* AtlasMember(int w, int h, int atlasX, int atlasY, bool rotated)
    {
        keep.push_back(r.CreateImage());
        Image* atlas = keep.back().get();
        EXPECT_TRUE(atlas->CreateTexture(16, 16));
        keep.push_back(r.CreateImage());
        Image* member = keep.back().get();
        // The member has no texture of its own; it draws from the atlas's.
        member->SetTexture(atlas->GetTexture());
        member->SetAtlasPlacement(atlasX, atlasY, rotated);
        D3DTexture* texture = static_cast<D3DImage*>(member)->PeekTexture().get();
        // The filler marks the area around the member, so sampling beyond its region shows up as
        // '#' in the drawn picture.
        const std::vector<std::uint32_t> hash(16 * 16, 0xFF00FFFFu);
        FQuad coords;
        // The fill has to come before the letters, which it would otherwise wipe out. The coords
        // it gives are of no use and are replaced by the next copy.
        EXPECT_TRUE(texture->CopyPixels(hash.data(), 16, 16, 0, 0, false, coords));
        std::vector<std::uint32_t> letters(static_cast<std::size_t>(w) * h);
        for (std::size_t i = 0; i < letters.size(); ++i) letters[i] = LetterColor(static_cast<int>(i));
        EXPECT_TRUE(texture->CopyPixels(letters.data(), w, h, atlasX, atlasY, rotated, coords));
        // The size is that of the upright picture even when the texels are stored turned; the turn
        // is carried by the texture coordinates.
        member->mWidth = w;
        member->mHeight = h;
        member->mTexCoords = coords;
        return member;
    }
};

// Rotation by the angle (clockwise on screen), then a move to (x, y).
cMatrix3x3 Turned(float degrees, float x, float y)
{
    cMatrix3x3 m;
    m.LoadRotationZ(degrees * 3.14159265358979f / 180.0f);
    // m20 and m21 place the picture's centre. A 4 x 2 picture turned 90 degrees about (4, 4)
    // covers x = 3 to 5 and y = 2 to 6.
    m.m20 = x;
    m.m21 = y;
    return m;
}

ImageDrawParams Sized(float w, float h)
{
    ImageDrawParams p;
    // Fields count only when their bit is set, so the size needs both bits.
    p.mMask = ImageDrawParams::kWidth | ImageDrawParams::kHeight;
    p.mWidth = w;
    p.mHeight = h;
    return p;
}

// The source is x, y, width, height and may leave 0 to 1. For the clamping case, 1.5 units over 6
// pixels is 0.25 per pixel, so the centres sample u = -0.375, -0.125, 0.125, 0.375, 0.625 and
// 0.875. The first four fall on or before the left texel of two, giving "aaaabb".
ImageDrawParams SourceUnits(float w, float h, FRect source)
{
    ImageDrawParams p = Sized(w, h);
    p.mMask |= ImageDrawParams::kSourceUnits;
    p.mSource = source;
    return p;
}

// The art needs h strings of w characters, as it is compared with exactly that rectangle, and the
// drawing must stay within it because the test rejects colour elsewhere.
struct PixelCase {
    const char* name;
    std::function<void(TargetScene&)> draw;
    int x, y, w, h;  // the part of the screen compared
    std::vector<const char*> art;
    Legend legend = {};  // besides the letters and '.' for black
};

const std::vector<PixelCase>& Cases()
{
    // Built on the first call and shared by later runs on either device. The lambdas capture
    // nothing and get renderer and pictures through the scene, so no state carries over in the
    // table.
    static const std::vector<PixelCase> cases = {
        {"upright at whole pixels", [](TargetScene& s) { s.r.DrawImage(s.Letters(4, 4), 2, 1, 0xFFFFFFFF); }, 0, 0, 8, 6,
         {"........",
          "..abcd..",
          "..efgh..",
          "..ijkl..",
          "..mnop..",
          "........"}},
        {"turned a quarter", [](TargetScene& s) { s.r.DrawImageTransformed(s.Letters(4, 2), Turned(90, 4, 4), 0xFFFFFFFF); },
         2, 1, 4, 6,
         {"....",
          ".ea.",
          ".fb.",
          ".gc.",
          ".hd.",
          "...."}},
        {"turned a half", [](TargetScene& s) { s.r.DrawImageTransformed(s.Letters(4, 2), Turned(180, 4, 3), 0xFFFFFFFF); },
         1, 1, 6, 4,
         {"......",
          ".hgfe.",
          ".dcba.",
          "......"}},
        {"turned three quarters",
         [](TargetScene& s) { s.r.DrawImageTransformed(s.Letters(4, 2), Turned(270, 4, 4), 0xFFFFFFFF); }, 2, 1, 4, 6,
         {"....",
          ".dh.",
          ".cg.",
          ".bf.",
          ".ae.",
          "...."}},
        {"turned 30 degrees and doubled",
         [](TargetScene& s) { s.r.DrawImageTransformed(s.Letters(4, 4), Turned(30, 8, 8), Sized(8, 8)); }, 2, 2, 13, 12,
         {".............",
          "....aa.......",
          "...eaabb.....",
          "...eefbccc...",
          "..ieeffccdd..",
          "..iijfgggdd..",
          ".mmjjjkghh...",
          ".mmnnkkllh...",
          "..nnnokll....",
          "....ooppl....",
          "......pp.....",
          "............."}},
        {"clipped at each edge",
         [](TargetScene& s) {
             // Keeps x = 3 to 9 and y = 2 to 7. The first picture covers x = 1 to 5 and y = 0 to
             // 4, so its lower right 2 x 2 letters remain; the second starts at (7, 5) and keeps
             // its upper left 2 x 2.
             s.r.SetClipRect(3, 2, 6, 5);
             s.r.DrawImage(s.Letters(4, 4), 1, 0, 0xFFFFFFFF);  // past the left and top edges
             s.r.DrawImage(s.Letters(4, 4), 7, 5, 0xFFFFFFFF);  // past the right and bottom edges
         },
         0, 0, 12, 10,
         {"............",
          "............",
          "...kl.......",
          "...op.......",
          "............",
          ".......ab...",
          ".......ef...",
          "............",
          "............",
          "............"}},
        {"atlas members upright and turned",
         [](TargetScene& s) {
             s.r.DrawImage(s.AtlasMember(4, 2, 5, 3, false), 1, 1, 0xFFFFFFFF);
             // Stored turned, yet it has to come out exactly like the upright member above it.
             s.r.DrawImage(s.AtlasMember(4, 2, 9, 6, true), 1, 4, 0xFFFFFFFF);
         },
         0, 0, 6, 7,
         {"......",
          ".abcd.",
          ".efgh.",
          "......",
          ".abcd.",
          ".efgh.",
          "......"},
         {{'#', 0xFF00FFFF}}},
        {"fractional neighbours, each pixel once",
         [](TargetScene& s) {
             // A pixel hit twice would add up to a colour outside the legend and show as '?',
             // while a gap would show as '.'.
             s.r.SetBlendFunc(kBlendSrcAlpha, kBlendOne);  // an overlap would add up
             // A quad takes the pixels whose centres it covers. From 1.3 to 3.5 those are 1.5 and
             // 2.5; the centre at 3.5 lies on the shared edge and goes to the quad on the right.
             // Between rows, the centres at y = 2.5 go to the upper quad.
             const float xs[4] = {1.3f, 3.5f, 6.8f, 8.5f}, ys[3] = {0.6f, 2.5f, 4.2f};
             // The second row is shifted by one, so quads that share an edge differ in colour.
             const std::uint32_t colors[2][3] = {{0xFFC00000, 0xFF00C000, 0xFF0000C0},
                                                 {0xFF00C000, 0xFF0000C0, 0xFFC00000}};
             for (int row = 0; row < 2; ++row)
                 for (int col = 0; col < 3; ++col)
                     s.r.FillRect(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row], colors[row][col]);
         },
         0, 0, 9, 5,
         {".........",
          ".RRGGGGB.",
          ".RRGGGGB.",  // centres on the shared edge: the window's rows belong to the quad above
          ".GGBBBBR.",
          "........."},
         {{'R', 0xFFC00000}, {'G', 0xFF00C000}, {'B', 0xFF0000C0}}},
        {"neighbours under a scale of 1.3",
         [](TargetScene& s) {
             // Positions scale as well as sizes: the pictures meet at x = 1.3, 3.9, 6.5 and 9.1,
             // and a texel is 1.3 pixels wide. Letters thus take one or two columns, and the
             // centre at 6.5 goes to the picture on the right.
             s.r.SetScale(1.3f, 1.3f);
             Image* image = s.Letters(2, 2);
             for (int y = 1; y <= 3; y += 2)
                 for (int x = 1; x <= 5; x += 2) s.r.DrawImage(image, static_cast<float>(x), static_cast<float>(y), 0xFFFFFFFF);
         },
         0, 0, 10, 8,
         {"..........",
          ".aababaab.",
          ".aababaab.",
          ".ccdcdccd.",
          ".aababaab.",
          ".ccdcdccd.",
          ".ccdcdccd.",  // the bottom edge at 6.5 runs through these centres
          ".........."}},
        {"clamping repeats the edge texels",
         [](TargetScene& s) { s.r.DrawImage(s.Letters(2, 2), 1, 1, SourceUnits(6, 6, FRect(-0.5f, -0.5f, 1.5f, 1.5f))); }, 0,
         0, 8, 8,
         {"........",
          ".aaaabb.",
          ".aaaabb.",
          ".aaaabb.",
          ".aaaabb.",
          ".ccccdd.",
          ".ccccdd.",
          "........"}},
        {"wrapping repeats the whole texture",
         [](TargetScene& s) {
             Image* image = s.Letters(2, 2);
             // The picture is made current before its address modes are set. No case sets them
             // back, and the next one expects a new picture to clamp.
             s.r.SetTexture(image);
             s.r.SetAddressU(kAddressWrap);
             s.r.SetAddressV(kAddressWrap);
             // 2 units over 8 pixels is 0.25 per pixel. The first centre samples -0.375, which
             // wraps to 0.625 on both axes, the lower right texel 'd'.
             s.r.DrawImage(image, 1, 1, SourceUnits(8, 8, FRect(-0.5f, -0.5f, 2.0f, 2.0f)));
         },
         0, 0, 10, 10,
         {"..........",
          ".ddccddcc.",
          ".ddccddcc.",
          ".bbaabbaa.",
          ".bbaabbaa.",
          ".ddccddcc.",
          ".ddccddcc.",
          ".bbaabbaa.",
          ".bbaabbaa.",
          ".........."}},
        {"bilinear filtering, clamped and wrapped",
         [](TargetScene& s) {
             // Filtering mixes texels by the distance to their centres. The texels are 20 and 220,
             // and each pixel covers a quarter texel. The third pixel sits at 0.625, an eighth
             // past the first centre: 20 + 200 / 8 = 45, or 0x2D.
             s.r.SetMinFilter(kFilterLinear);
             s.r.SetMagFilter(kFilterLinear);
             Image* image = s.Pixels(2, 1, {0xFF141414, 0xFFDCDCDC});
             s.r.DrawImage(image, 1, 1, Sized(8, 1));
             // Same pixels, but the ends now mix with the opposite edge: the first pixel is 0.375
             // of the way from 20 towards 220, which gives 95, or 0x5F, where clamping gives plain
             // 20.
             Image* wrapped = s.Pixels(2, 1, {0xFF141414, 0xFFDCDCDC});
             s.r.SetTexture(wrapped);
             s.r.SetAddressU(kAddressWrap);
             s.r.DrawImage(wrapped, 1, 2, Sized(8, 1));
         },
         0, 0, 10, 4,
         {"..........",
          ".11234566.",
          ".32234554.",
          ".........."},
         {{'1', 0xFF141414}, {'2', 0xFF2D2D2D}, {'3', 0xFF5F5F5F}, {'4', 0xFF919191}, {'5', 0xFFC3C3C3},
          {'6', 0xFFDCDCDC}}},
        {"translucent outline blends each pixel once",
         [](TargetScene& s) { s.r.DrawRect(2, 1, 5, 3, 0x80FFFFFF); }, 0, 0, 9, 6,
         {".........",
          "..oooooo.",
          "..o....o.",
          "..o....o.",
          "..oooooo.",
          "........."},
         {{'o', 0xFF808080}}},
        {"normal and additive blending, tinted texels",
         [](TargetScene& s) {
             s.r.FillRect(0, 0, 12, 3, 0xFF404040);
             // Alpha 0x80 is about half: red becomes 128 + 32 = 160 (0xA0), and the other channels
             // drop from 64 to 32 (0x20).
             s.r.FillRect(1, 1, 2, 1, 0x80FF0000);
             s.r.SetBlendFunc(kBlendSrcAlpha, kBlendOne);
             // Adding leaves the background whole: red is 64 + 128 = 192 (0xC0), the others stay
             // 0x40.
             s.r.FillRect(4, 1, 2, 1, 0x80FF0000);
             s.r.SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
             // Here the alpha comes from the texel instead of the fill colour, and the result has
             // to match the first patch.
             s.r.DrawImage(s.Pixels(1, 1, {0x80FF0000}), 7, 1, Sized(2, 1));
             // The tint multiplies the texel: 200 * 128 / 255 is about 100, or 0x64. Both alphas
             // are full, so no background shows through.
             s.r.DrawImage(s.Pixels(1, 1, {0xFFC8C8C8}), 10, 1, 0xFF808080);
         },
         0, 0, 12, 3,
         {"GGGGGGGGGGGG",
          "GNNGPPGNNGTG",
          "GGGGGGGGGGGG"},
         {{'G', 0xFF404040}, {'N', 0xFFA02020}, {'P', 0xFFC04040}, {'T', 0xFF646464}}},
    };
    return cases;
}

class RendererPixelTest : public ::testing::TestWithParam<DeviceKind> {
protected:
    void SetUp() override { Start(platform::DeviceCaps()); }

    // Can be called again within a test to restart with other caps; the open frame has to be ended
    // first.
    void Start(platform::DeviceCaps caps)
    {
        renderer.reset();  // one OpenGL device at a time
        renderer = std::make_unique<D3D9Renderer>();
        std::string error;
        auto made = BrioTest::MakeRenderDevice(GetParam(), kTargetW, kTargetH, caps, error);
        ASSERT_TRUE(made) << error;
        // The renderer takes over the device. The pointer kept here is borrowed and is good until
        // the renderer is reset.
        device = BrioTest::StartRenderer(*renderer, std::move(made), kTargetW, kTargetH);
        ASSERT_NE(device, nullptr);
        // Set before BeginFrame, which clears with it.
        renderer->SetClearColor(0xFF000000);
        ASSERT_TRUE(renderer->BeginFrame());
    }

    void TearDown() override
    {
        // Tests may have closed the frame themselves, and a failed assertion may have left one
        // open.
        if (renderer && renderer->IsInFrame()) renderer->EndFrame();
    }

    std::vector<std::uint32_t> Screen()
    {
        std::vector<std::uint32_t> px(kTargetW * kTargetH);
        EXPECT_TRUE(device->ReadBackBuffer(0, 0, kTargetW, kTargetH, px.data()));
        // Drops alpha, so expected colours are masked the same way. Pixel (x, y) is at y *
        // kTargetW + x.
        for (auto& p : px) p &= 0x00FFFFFF;
        return px;
    }

    // The screen rectangle as rows of characters: a legend's character, a letter of the
    // letters pictures, '.' for black, '?' for any other colour.
    std::vector<std::string> Art(int x0, int y0, int w, int h, const Legend& legend)
    {
        const auto px = Screen();
        std::vector<std::string> rows;
        for (int y = y0; y < y0 + h; ++y) {
            std::string row;
            for (int x = x0; x < x0 + w; ++x) {
                const std::uint32_t c = px[y * kTargetW + x];
                // Black is settled here, and the letter loop runs only while the character is
                // still '?'.
                char ch = c == 0 ? '.' : '?';
                for (int i = 0; i < 26 && ch == '?'; ++i)
                    if ((LetterColor(i) & 0xFFFFFF) == c) ch = static_cast<char>('a' + i);
                // Checked last and without stopping, so a legend entry wins over a letter or '.'
                // of the same colour.
                for (const auto& entry : legend)
                    if ((entry.second & 0xFFFFFF) == c) ch = entry.first;
                row += ch;
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Pixels inside [x0, x1) x [y0, y1) equal `inside`, all others `outside` (RGB only).
    void ExpectRect(int x0, int y0, int x1, int y1, std::uint32_t inside, std::uint32_t outside)
    {
        const auto px = Screen();
        int wrong = 0;
        for (int y = 0; y < kTargetH; ++y)
            for (int x = 0; x < kTargetW; ++x) {
                // The right and bottom limits are outside, so a width is x1 - x0.
                const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                const std::uint32_t want = (in ? inside : outside) & 0xFFFFFF;
                // The counter moves on mismatches alone: the first three are reported one by one,
                // the rest just counted for the final check.
                if (px[y * kTargetW + x] != want && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << px[y * kTargetW + x] << " not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }

    std::unique_ptr<D3D9Renderer> renderer;
    platform::RenderDevice* device = nullptr;
};

TEST_P(RendererPixelTest, EveryDrawingCaseLandsOnItsPixels)
{
    // Closes the frame from SetUp, as each case opens its own.
    ASSERT_TRUE(renderer->EndFrame());
    for (const PixelCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Undoes what earlier cases changed: clip, scale, blending and filters all outlast a
        // frame. BeginFrame then clears their pixels to the black set in Start.
        renderer->ResetClipRect();
        renderer->SetScale(1.0f, 1.0f);
        renderer->SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
        renderer->SetMinFilter(kFilterPoint);
        renderer->SetMagFilter(kFilterPoint);
        renderer->SetAlphaBlending(true);
        ASSERT_TRUE(renderer->BeginFrame());
        // Declared inside the loop, so the pictures are released after the case's EndFrame and not
        // before.
        TargetScene scene{*renderer, {}};
        c.draw(scene);
        // Converted to strings so that the comparison is by text and not by pointer.
        const std::vector<std::string> expected(c.art.begin(), c.art.end());
        EXPECT_EQ(Art(c.x, c.y, c.w, c.h, c.legend), expected);
        // Nothing outside the compared part.
        const auto px = Screen();
        // Counts coloured pixels outside the compared window, which the art alone would miss.
        int stray = 0;
        for (int y = 0; y < kTargetH; ++y)
            for (int x = 0; x < kTargetW; ++x)
                if ((x < c.x || x >= c.x + c.w || y < c.y || y >= c.y + c.h) && px[y * kTargetW + x] != 0) ++stray;
        EXPECT_EQ(stray, 0);
        ASSERT_TRUE(renderer->EndFrame());
    }
}

TEST_P(RendererPixelTest, FramesClearOnlyTheViewport)
{
    // White everywhere, so a clear reaching beyond the viewport would leave blue where white is
    // expected.
    renderer->FillRect(0, 0, kTargetW, kTargetH, 0xFFFFFFFF);
    ASSERT_TRUE(renderer->EndFrame());
    // Set between frames, because BeginFrame does the clearing. The area runs to 16 + 32 = 48 and
    // 8 + 24 = 32.
    renderer->SetViewport(16, 8, 32, 24);
    renderer->SetClearColor(0xFF0000FF);
    ASSERT_TRUE(renderer->BeginFrame());
    ExpectRect(16, 8, 48, 32, 0xFF0000FF, 0xFFFFFFFF);

    // Inside the viewport, drawing is relative to its corner.
    renderer->FillRect(0, 0, 4, 4, 0xFFFF0000);
    // Screen pixel (17, 9) is (1, 1) inside the viewport, so it belongs to the 4 x 4 square.
    EXPECT_EQ(Screen()[9 * kTargetW + 17], 0xFF0000u);
}

TEST_P(RendererPixelTest, WorldTranslationMovesEverything)
{
    cMatrix4x4 world;
    // m30 and m31 carry the move, so the square at the origin lands on x = 40 to 48 and y = 10 to
    // 18.
    world.m30 = 40.0f;
    world.m31 = 10.0f;
    renderer->SetWorld(world);
    renderer->FillRect(0, 0, 8, 8, 0xFFFFFF00);
    ExpectRect(40, 10, 48, 18, 0xFFFFFF00, 0);
}

TEST_P(RendererPixelTest, RenderTargetDrawnThenCopiedWithoutBlending)
{
    ASSERT_TRUE(renderer->EndFrame());
    auto target = renderer->CreateImage();
    ASSERT_TRUE(target->CreateRenderTarget(48, 32));  // a 64 x 32 texture
    // The target is switched between frames, so the following BeginFrame clears the texture and
    // not the window.
    ASSERT_TRUE(renderer->SetRenderTarget(static_cast<D3DImage*>(target.get())));
    renderer->SetClearColor(0x00000000);
    ASSERT_TRUE(renderer->BeginFrame());
    renderer->FillRect(8, 8, 16, 8, 0x80FF0000);
    ASSERT_TRUE(renderer->EndFrame());

    std::uint32_t texel = 0;
    ASSERT_TRUE(target->ReadPixels(10, 10, 1, 1, &texel));
    // Red 255 at alpha 128 of 255 over 0 gives 128, or 0x80.
    EXPECT_EQ(texel & 0xFFFFFF, 0x800000u);  // blended over transparent black

    ASSERT_TRUE(renderer->SetRenderTarget(nullptr));
    renderer->SetClearColor(0xFF0000FF);
    ASSERT_TRUE(renderer->BeginFrame());
    ImageDrawParams params;
    // The mask turns on size, pixel source and the blend flag together; without the last, mBlend =
    // false would have no effect. Source and size are both 48 x 32, so texels map one to one.
    params.mMask = 43;
    params.mWidth = 48;
    params.mHeight = 32;
    params.mSource = FRect(0, 0, 48, 32);
    params.mBlend = false;
    renderer->DrawImage(target.get(), 0, 0, params);
    const auto px = Screen();
    // Blue as a backdrop tells copying from blending: a blended half-transparent texel would let
    // some of it through.
    EXPECT_EQ(px[10 * kTargetW + 10], texel & 0xFFFFFF);  // the target's texel replaced the blue
    EXPECT_EQ(px[2 * kTargetW + 2], 0u);                  // and so did the transparent black
    // x = 50 is past the 48 drawn columns but within the 64 of the texture, so the unused part
    // must not be copied either.
    EXPECT_EQ(px[2 * kTargetW + 50], 0x0000FFu);          // outside the copy
}

TEST_P(RendererPixelTest, PaddedPictureDrawsOnlyItsOwnPixels)
{
    renderer->EndFrame();
    // These caps make the renderer pad textures: 30 x 20 is expected to grow to the next power of
    // two on both sides, 32 x 32.
    Start(platform::DeviceCaps{4096, false});
    std::vector<std::uint32_t> pixels(30 * 20, 0xFF20C040);
    auto image = renderer->CreateImage();
    ASSERT_TRUE(image->CreateFromPixels(30, 20, pixels.data()));
    int tw = 0, th = 0;
    ASSERT_TRUE(image->GetTextureSize(tw, th));
    EXPECT_EQ(tw, 32);
    EXPECT_EQ(th, 32);
    renderer->DrawImage(image.get(), 5, 7, 0xFFFFFFFF);
    // The quad ends at 5 + 30 = 35 and 7 + 20 = 27. Coordinates that took in the padding would
    // bring texels of another colour into it.
    ExpectRect(5, 7, 35, 27, 0xFF20C040, 0);
}

// Runs each test above on both devices, which have to agree on the same expected pixels.
INSTANTIATE_TEST_SUITE_P(Renderers, RendererPixelTest,
                         ::testing::Values(DeviceKind::Software, DeviceKind::OpenGl), BrioTest::DeviceKindName);

} // namespace
