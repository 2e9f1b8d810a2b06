/*
 * Fills a canvas of 32-bit pixels, alpha in the top byte, with plain shapes and bitmap-font
 * characters. DrawShape sets the canvas pixel by pixel and replaces what was there, so a glyph has
 * to be drawn after the shape; DrawGlyph touches only the pixels of its character. The labyrinth
 * strip has its own routine, and LabTileWall answers from the same wall table that routine draws
 * from, so answer and picture agree.
 */
#include "tools/datagen/Canvas.h"

#include "tools/datagen/PixelFont.h"

#include <algorithm>
#include <cmath>

namespace Brio::DataGen {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Scales each channel and rounds down: 0x7A6A48 at 60 gives 0x493F2B. The alpha byte is dropped,
// so callers add kOpaque, and a percent above 100 could spill into the next channel.
std::uint32_t Shade(std::uint32_t rgb, int percent)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= static_cast<std::uint32_t>((((rgb >> shift) & 0xFF) * percent) / 100) << shift;
    return out;
}

// Squared distance of a pixel centre from the middle, in units of the half sizes less inset.
double EllipseDistance(const Canvas& c, int x, int y, double inset)
{
    const double rx = c.width / 2.0 - inset, ry = c.height / 2.0 - inset;
    // An inset that uses up the canvas puts every pixel outside, which also avoids dividing by
    // zero; a 1x1 disc is thus all rim.
    if (rx <= 0 || ry <= 0)
        return 2.0;
    const double dx = (x + 0.5 - c.width / 2.0) / rx, dy = (y + 0.5 - c.height / 2.0) / ry;
    return dx * dx + dy * dy;
}

} // namespace

bool Canvas::IsOpaque() const
{
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; });
}

namespace {

// The wall quarters (top-left, top-right, bottom-left, bottom-right) of the labyrinth's 16
// tileset frames, in frame order: the table the level reader matches a cell's walls against.
constexpr bool kLabTiles[16][4] = {
    {1, 1, 0, 0}, {0, 0, 1, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 0, 0}, {0, 0, 1, 0},
    {0, 1, 0, 0}, {0, 0, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}, {1, 0, 1, 1}, {0, 1, 1, 1},
    {1, 1, 1, 1}, {0, 1, 1, 0}, {1, 0, 0, 1}, {0, 0, 0, 0},
};

} // namespace

bool LabTileWall(int frame, int quarter)
{
    return frame >= 0 && frame < 16 && quarter >= 0 && quarter < 4 && kLabTiles[frame][quarter];
}

namespace {

void DrawLabTiles(Canvas& canvas, std::uint32_t rgb)
{
    // At least 1, so a canvas narrower than 16 pixels does not divide by zero below.
    const int frame = std::max(1, canvas.width / 16);
    const int border = std::max(1, frame / 20);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            // Columns left over when the width is no multiple of 16 count as frame 15, which keeps
            // the index inside the table.
            const int index = std::min(15, x / frame);
            const int qx = x % frame;
            // Row times two plus column: in an 80x80 frame, y 60 and qx 10 give quarter 2,
            // bottom-left.
            const int quarter = (2 * y >= canvas.height ? 2 : 0) + (2 * qx >= frame ? 1 : 0);
            const int inX = qx % std::max(1, frame / 2);
            const int inY = y % std::max(1, canvas.height / 2);
            const bool edge = inX < border || inY < border || inX >= frame / 2 - border ||
                              inY >= canvas.height / 2 - border;
            canvas.At(x, y) = kLabTiles[index][quarter] ? kOpaque | (edge ? Shade(rgb, 60) : rgb) : 0;
        }
    }
}

} // namespace

void DrawShape(Canvas& canvas, Shape shape, std::uint32_t rgb)
{
    if (shape == Shape::LabTiles) {
        DrawLabTiles(canvas, rgb);
        return;
    }
    if (shape == Shape::None) {
        std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0u);
        return;
    }
    const int border = std::max(1, std::min(canvas.width, canvas.height) / 16);
    const std::uint32_t rim = kOpaque | Shade(rgb, 60);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const bool edge = x < border || y < border || x >= canvas.width - border || y >= canvas.height - border;
            std::uint32_t& p = canvas.At(x, y);
            switch (shape) {
            case Shape::Box:
                // Without room inside the borders the box is all fill, so a 1x1 box keeps its
                // exact colour.
                p = edge && canvas.width > 2 * border && canvas.height > 2 * border ? rim : kOpaque | rgb;
                break;
            case Shape::Frame:
                p = edge ? kOpaque | rgb : 0;
                break;
            case Shape::Disc:
                if (EllipseDistance(canvas, x, y, 0) > 1.0)
                    p = 0;
                else
                    p = EllipseDistance(canvas, x, y, border) > 1.0 ? rim : kOpaque | rgb;
                break;
            case Shape::LabTiles:
            case Shape::None:
                break;
            case Shape::Glow: {
                // Falls evenly from 1 at the centre to 0 at the ellipse; the corners go negative
                // and are clamped. Halfway out, 127.5 rounds to alpha 128.
                const double falloff = 1.0 - std::sqrt(EllipseDistance(canvas, x, y, 0));
                const auto alpha = static_cast<std::uint32_t>(std::lround(255.0 * std::clamp(falloff, 0.0, 1.0)));
                p = alpha ? alpha << 24 | rgb : 0;
                break;
            }
            }
        }
    }
}

void DrawGlyph(Canvas& canvas, char c, int x, int y, int scale, std::uint32_t argb)
{
    const std::uint8_t* columns = GlyphColumns(c);
    if (!columns)
        return;
    for (int gx = 0; gx < kGlyphWidth; ++gx)
        for (int gy = 0; gy < kGlyphHeight; ++gy) {
            if (!GlyphPixel(columns, gx, gy))
                continue;
            // A font pixel becomes a square of scale by scale, clipped at the canvas: with x 10
            // and scale 3, gx 2 covers columns 16 to 18.
            for (int py = y + gy * scale; py < y + (gy + 1) * scale; ++py)
                for (int px = x + gx * scale; px < x + (gx + 1) * scale; ++px)
                    if (px >= 0 && py >= 0 && px < canvas.width && py < canvas.height)
                        canvas.At(px, py) = argb;
        }
}

} // namespace Brio::DataGen
