#include "platform/SoftwareRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::BlendFactor;
namespace raster = platform::raster;

// The rasteriser's arithmetic pixel by pixel: x / 255 rounded, 8-bit bilinear weights, clamped
// texels, modulate, then the blend.
std::uint32_t Channel(std::uint32_t c, int shift)
{
    return (c >> shift) & 0xFF;
}

std::uint32_t Div255(std::uint32_t x)
{
    return (2 * x + 255) / 510;
}

struct Picture {
    int width, height;
    std::vector<std::uint32_t> texels;
    std::uint32_t At(int x, int y) const
    {
        return texels[static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)];
    }
};

std::uint32_t Lerp(std::uint32_t p, std::uint32_t q, std::uint32_t w)
{
    std::uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) out |= ((Channel(p, s) * (256 - w) + Channel(q, s) * w + 128) >> 8) << s;
    return out;
}

// The texel colour at (u, v) in texels; u and v are exact here.
std::uint32_t Sample(const Picture& t, double u, double v, bool linear)
{
    if (!linear) return t.At(static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
    u -= 0.5;
    v -= 0.5;
    const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    const auto wx = static_cast<std::uint32_t>((u - x0) * 256), wy = static_cast<std::uint32_t>((v - y0) * 256);
    return Lerp(Lerp(t.At(x0, y0), t.At(x0 + 1, y0), wx), Lerp(t.At(x0, y0 + 1), t.At(x0 + 1, y0 + 1), wx), wy);
}

enum class Blend { Copy, Normal, Additive };

std::uint32_t Expected(std::uint32_t d, std::uint32_t texel, std::uint32_t color, Blend blend)
{
    std::uint32_t s = 0;
    for (int k = 0; k < 32; k += 8) s |= Div255(Channel(texel, k) * Channel(color, k)) << k;
    const std::uint32_t a = s >> 24;
    std::uint32_t out = 0;
    for (int k = 0; k < 32; k += 8) {
        const std::uint32_t c = blend == Blend::Copy     ? Channel(s, k)
                                : blend == Blend::Normal ? Div255(Channel(s, k) * a + Channel(d, k) * (255 - a))
                                                         : std::min(255u, Div255(Channel(s, k) * a) + Channel(d, k));
        out |= c << k;
    }
    return out;
}

// Unscaled quads, whose texels are drawn four at a time with one pair of weights for a whole
// row: spans of every length modulo four, placed on whole pixels, on fractions whose weights
// are nothing in one direction or both, and so near a whole pixel that the weights round to
// nothing; cut at the surface's edges and clamped beyond the texture's; texels of every alpha,
// in runs of clear and opaque ones.
TEST(SoftwareRaster, UnscaledQuadsGiveThePixelByPixelArithmetic)
{
    constexpr int kSH = 19;
    const double offsets[] = {0.0, 0.25, -0.375, 0.5, 0.75, 1.0 / 4096, -1.0 / 4096, 0.3125 + 1.0 / 1024};
    const std::uint32_t colors[] = {0xFFFFFFFF, 0xA0FFC040};
    const Blend blends[] = {Blend::Copy, Blend::Normal, Blend::Additive};
    std::uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    Picture t{20, 7, {}};
    for (int i = 0; i < t.width * t.height; ++i) {
        const std::uint32_t alpha = (i / 6) % 3 == 0 ? 0 : (i / 6) % 3 == 1 ? 255 : next() & 0xFF;
        t.texels.push_back(alpha << 24 | (next() & 0xFFFFFF));
    }
    const raster::Texture texture{t.texels.data(), t.width, t.width, t.height};
    // The quad, twice the texture's size, is cut at the surface's right edge, or ends inside.
    for (int surfaceWidth = 5; surfaceWidth <= 41; surfaceWidth += 3) {
        for (const double dx : offsets)
            for (const double dy : {0.0, 0.625, -1.0 / 4096})
                for (const std::uint32_t color : colors)
                    for (const Blend blend : blends)
                        for (const bool linear : {false, true}) {
                            std::vector<std::uint32_t> pixels(surfaceWidth * kSH);
                            for (std::uint32_t& p : pixels) p = next() | 0xFF000000u;
                            const std::vector<std::uint32_t> before = pixels;
                            // From beyond the left and top edges of the surface.
                            const float x = static_cast<float>(-3 + dx), y = static_cast<float>(-2 + dy);
                            const auto w = static_cast<float>(2 * t.width), h = static_cast<float>(2 * t.height);
                            raster::State state;
                            state.texture = &texture;
                            state.linear = linear;
                            state.blend = blend != Blend::Copy;
                            state.dst = blend == Blend::Additive ? BlendFactor::One : BlendFactor::InvSrcAlpha;
                            const raster::Surface surface{pixels.data(), surfaceWidth, surfaceWidth, kSH, false};
                            const raster::Clip clip{0, 0, surfaceWidth, kSH};
                            const raster::Vertex a{x, y, color, 0, 0}, b{x + w, y, color, 2, 0},
                                c{x + w, y + h, color, 2, 2}, d{x, y + h, color, 0, 2};
                            raster::DrawTriangle(surface, clip, state, a, b, c);
                            raster::DrawTriangle(surface, clip, state, a, c, d);
                            int wrong = 0;
                            for (int py = 0; py < kSH; ++py)
                                for (int px = 0; px < surfaceWidth; ++px) {
                                    const double u = px + 0.5 - x, v = py + 0.5 - y;
                                    const bool inside = u >= 0 && u < w && v >= 0 && v < h;
                                    const std::uint32_t d0 = before[py * surfaceWidth + px];
                                    const std::uint32_t want =
                                        inside ? Expected(d0, Sample(t, u, v, linear), color, blend) : d0;
                                    if (pixels[py * surfaceWidth + px] != want && wrong++ < 2)
                                        ADD_FAILURE() << "surface width " << surfaceWidth << " at " << dx << "," << dy << " colour "
                                                      << std::hex << color << " blend " << int(blend) << " linear "
                                                      << linear << ": pixel " << std::dec << px << "," << py
                                                      << " is " << std::hex << pixels[py * surfaceWidth + px] << " not "
                                                      << want;
                                }
                            ASSERT_EQ(wrong, 0);
                        }
    }
}

// Quads stretched over pictures of one texel and of a few, filtered and not, clamped and
// wrapped, with texture coordinates from below the texture to beyond it: every pixel as the
// arithmetic gives it. Eight pixels a texel, placed on whole pixels, keep the coordinates exact.
TEST(SoftwareRaster, StretchedQuadsClampedAndWrappedGiveThePixelByPixelArithmetic)
{
    constexpr int kScale = 8;
    std::uint32_t seed = 777;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    // 9x3: rows with runs of pixels whose texels are all inside, several times four long.
    for (const auto& [width, height] :
         {std::pair{1, 1}, std::pair{3, 2}, std::pair{1, 4}, std::pair{5, 1}, std::pair{9, 3}}) {
        Picture t{width, height, {}};
        for (int i = 0; i < width * height; ++i) t.texels.push_back(0x80000000u | (next() & 0x7FFFFFFF));
        const raster::Texture texture{t.texels.data(), t.width, t.width, t.height};
        // Texture coordinates -1 to 3 textures across: the quad is four times the texture.
        const int sw = 4 * width * kScale, sh = 4 * height * kScale;
        for (const bool linear : {false, true})
            for (const bool wrap : {false, true}) {
                SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + (linear ? " linear" : " nearest") +
                             (wrap ? " wrapped" : " clamped"));
                const auto at = [&](int x, int y) {
                    if (!wrap) return t.At(x, y);
                    return t.texels[static_cast<std::size_t>(((y % t.height) + t.height) % t.height) * t.width +
                                    ((x % t.width) + t.width) % t.width];
                };
                std::vector<std::uint32_t> pixels(static_cast<std::size_t>(sw) * sh, 0xFF000000u);
                raster::State state;
                state.texture = &texture;
                state.linear = linear;
                state.wrapU = state.wrapV = wrap;
                state.blend = false;
                const raster::Surface surface{pixels.data(), sw, sw, sh, false};
                const raster::Clip clip{0, 0, sw, sh};
                const auto fw = static_cast<float>(sw), fh = static_cast<float>(sh);
                const raster::Vertex a{0, 0, 0xFFFFFFFF, -1, -1}, b{fw, 0, 0xFFFFFFFF, 3, -1},
                    c{fw, fh, 0xFFFFFFFF, 3, 3}, d{0, fh, 0xFFFFFFFF, -1, 3};
                raster::DrawTriangle(surface, clip, state, a, b, c);
                raster::DrawTriangle(surface, clip, state, a, c, d);
                int wrong = 0;
                for (int py = 0; py < sh; ++py)
                    for (int px = 0; px < sw; ++px) {
                        // In texels, from the texture's corner.
                        double u = (px + 0.5) / kScale - width, v = (py + 0.5) / kScale - height;
                        std::uint32_t texel = 0;
                        if (!linear) {
                            texel = at(static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
                        } else {
                            u -= 0.5;
                            v -= 0.5;
                            const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
                            const auto wx = static_cast<std::uint32_t>((u - x0) * 256);
                            const auto wy = static_cast<std::uint32_t>((v - y0) * 256);
                            texel = Lerp(Lerp(at(x0, y0), at(x0 + 1, y0), wx), Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), wx),
                                         wy);
                        }
                        const std::uint32_t want = Expected(0xFF000000u, texel, 0xFFFFFFFF, Blend::Copy);
                        if (pixels[static_cast<std::size_t>(py) * sw + px] != want && wrong++ < 2)
                            ADD_FAILURE() << "pixel " << px << "," << py << " is " << std::hex
                                          << pixels[static_cast<std::size_t>(py) * sw + px] << " not " << want;
                    }
                ASSERT_EQ(wrong, 0);
            }
    }
}

} // namespace
