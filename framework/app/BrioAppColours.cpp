// The application's colour conversions between RGB and HSL, one colour or a row of pixels.

#include "framework/app/BrioAppBase.h"

#include <algorithm>
#include <cstdint>

namespace Brio {

// The result packs lightness in bits 16 to 23, saturation in bits 8 to 15 and hue in bits 0 to 7,
// the layout that HSLToRGBPixels unpacks. Pure red (255, 0, 0) gives lightness 127, saturation 256
// cut to 255 and hue 1536 / 6 = 256 wrapped to 0, so 0xFF7FFF00.
std::uint32_t BrioAppBase::RGBToHSL(int red, int green, int blue)
{
    const int r = std::clamp(red, 0, 255);
    const int g = std::clamp(green, 0, 255);
    const int b = std::clamp(blue, 0, 255);
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    const int l = (max + min) / 2;
    int s = 0;
    int h = 0;
    // A grey skips this block and keeps hue and saturation 0; the test also keeps the divisor d
    // from being zero.
    if (max != min) {
        const int d = max - min;
        s = l <= 128 ? 256 * d / (max + min) : 256 * d / (512 - max - min);
        int hue;
        // Hue is first counted at 256 per sixth of the circle: yellow 256, green 512, cyan 768,
        // blue 1024, magenta 1280, red 1536. The largest channel picks the third of the circle,
        // the smallest picks the half of that third.
        if (r == max)
            hue = g == min ? 5 * 256 + 256 * (max - b) / d : 256 - 256 * (max - g) / d;
        else if (g == max)
            hue = b == min ? 256 + 256 * (max - r) / d : 3 * 256 - 256 * (max - b) / d;
        else
            hue = r == min ? 3 * 256 + 256 * (max - g) / d : 5 * 256 - 256 * (max - r) / d;
        h = hue / 6;
    }
    // Saturation 256 is full; a hue of 256 is the circle's start again.
    s = std::min(s, 255);
    h %= 256;
    return 0xFF000000u | static_cast<std::uint32_t>(l) << 16 | static_cast<std::uint32_t>(s) << 8 |
           static_cast<std::uint32_t>(h);
}

std::uint32_t BrioAppBase::HSLToRGB(int hue, int saturation, int lightness)
{
    const int h = std::clamp(hue, 0, 255);
    const int s = std::clamp(saturation, 0, 255);
    const int l = std::clamp(lightness, 0, 255);
    // m2 becomes the largest channel and m1 the smallest; at saturation 0 both equal l, which
    // yields a grey.
    const int m2 = l < 128 ? l * (255 + s) / 255 : l + s - l * s / 255;
    const int m1 = 2 * l - m2;
    const int sector = 6 * h / 256;
    // The place within the sector can pass 255, because 256 * sector / 6 rounds down: hue 85 lies
    // in sector 1 and gives 6 * (85 - 42) = 258. The bounds on up and down keep such a channel
    // within a byte.
    const int f = 6 * (h - 256 * sector / 6);
    const double x = f * (m2 - m1) / 255.0;
    const int up = std::min(255, static_cast<int>(m1 + x));
    const int down = std::max(0, static_cast<int>(m2 - x));
    int r, g, b;
    switch (sector) {
    case 0: r = m2; g = up; b = m1; break;
    case 1: r = down; g = m2; b = m1; break;
    case 2: r = m1; g = m2; b = up; break;
    case 3: r = m1; g = down; b = m2; break;
    case 4: r = up; g = m1; b = m2; break;
    default: r = m2; g = m1; b = down; break;
    }
    return 0xFF000000u | static_cast<std::uint32_t>(std::clamp(r, 0, 255)) << 16 |
           static_cast<std::uint32_t>(std::clamp(g, 0, 255)) << 8 | static_cast<std::uint32_t>(std::clamp(b, 0, 255));
}

void BrioAppBase::HSLToRGBPixels(const std::uint32_t* source, std::uint32_t* destination, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = source[i];
        const std::uint32_t rgb = HSLToRGB(static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                           static_cast<int>((p >> 16) & 0xFF));
        destination[i] = (p & 0xFF000000u) | (rgb & 0x00FFFFFFu);
    }
}

void BrioAppBase::RGBToHSLPixels(const std::uint32_t* source, std::uint32_t* destination, int count)
{
    // Each pixel is read before its own slot is written, so source and destination may be the same
    // row.
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = source[i];
        const std::uint32_t hsl = RGBToHSL(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                           static_cast<int>(p & 0xFF));
        destination[i] = (p & 0xFF000000u) | (hsl & 0x00FFFFFFu);
    }
}

} // namespace Brio
