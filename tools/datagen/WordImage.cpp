/*
 * Draws one listed image onto a canvas: words on a shape, a panel piece, or a shape with an
 * optional picture over it. DrawListedImage picks the path, and words win over a panel, which wins
 * over a picture. For words, the shape is drawn first, a type size is searched for, and the text
 * is rendered into its own layer, whose coverage is then blended over the shape. The text painter
 * must already be open. A failure may come after the shape has been drawn, so the canvas is not
 * left untouched by a false return.
 */
#include "tools/datagen/WordImage.h"

#include <algorithm>
#include <cmath>

namespace Brio::DataGen {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr int kLargestWordSize = 40;

// Each channel moved towards white (percent > 0) or black (percent < 0).
std::uint32_t Tint(std::uint32_t rgb, int percent)
{
    // With percent 28 a channel of 200 becomes 200 + 55 * 28 / 100 = 215, with -28 it becomes 144.
    // The result carries no alpha, so callers add it.
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int c = static_cast<int>((rgb >> shift) & 0xFF);
        const int moved = percent >= 0 ? c + (255 - c) * percent / 100 : c + c * percent / 100;
        out |= static_cast<std::uint32_t>(std::clamp(moved, 0, 255)) << shift;
    }
    return out;
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t)
{
    // t must lie within 0 to 1, as the result is not clamped: 0 gives a, 1 gives b, and 100 to 200
    // at 0.25 gives 125. Alpha is dropped.
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

int Luminance(std::uint32_t rgb)
{
    // The weights add up to 1000, so the result stays within 0 to 255; pure red gives 76.
    return (299 * static_cast<int>((rgb >> 16) & 0xFF) + 587 * static_cast<int>((rgb >> 8) & 0xFF) +
            114 * static_cast<int>(rgb & 0xFF)) / 1000;
}

// How much of the pixel lies inside the ellipse touching the canvas's edges less inset, from
// four samples.
double EllipseCover(const Canvas& c, int x, int y, double inset)
{
    // An inset that uses up the half-width or half-height leaves no ellipse, and the cover is 0
    // everywhere.
    const double rx = c.width / 2.0 - inset, ry = c.height / 2.0 - inset;
    if (rx <= 0 || ry <= 0)
        return 0.0;
    // The samples sit at the centres of the pixel's quarters, so the cover comes in steps of 0.25.
    int inside = 0;
    for (const double sy : {0.25, 0.75})
        for (const double sx : {0.25, 0.75}) {
            const double dx = (x + sx - c.width / 2.0) / rx, dy = (y + sy - c.height / 2.0) / ry;
            inside += dx * dx + dy * dy <= 1.0;
        }
    return inside / 4.0;
}

// The shape lit from above: a gradient from a lighter top to a darker bottom, a dark rim and,
// on a box, a light upper and left bevel and a dark lower and right one.
void DrawLitShape(Canvas& canvas, Shape shape, std::uint32_t rgb)
{
    const int w = canvas.width, h = canvas.height;
    const std::uint32_t top = Tint(rgb, 28), bottom = Tint(rgb, -28), rim = Tint(rgb, -55);
    const std::uint32_t light = Tint(rgb, 45), shade = Tint(rgb, -38);
    // One pixel for a short side under 48, two from 48 and three from 72.
    const int bevel = std::clamp(std::min(w, h) / 24, 1, 3);
    for (int y = 0; y < h; ++y) {
        // A canvas one row high takes the top colour, which avoids dividing by zero.
        const std::uint32_t fill = Mix(top, bottom, h > 1 ? double(y) / (h - 1) : 0.0);
        for (int x = 0; x < w; ++x) {
            std::uint32_t& p = canvas.At(x, y);
            if (shape == Shape::Disc) {
                const double outer = EllipseCover(canvas, x, y, 0), inner = EllipseCover(canvas, x, y, bevel + 1);
                // The smaller inner ellipse blends the fill into the rim, while the outer one sets
                // only the alpha, so the edge keeps the rim's colour as it fades out.
                const std::uint32_t colour = inner > 0 ? Mix(rim, fill, inner) : rim;
                const auto alpha = static_cast<std::uint32_t>(std::lround(255 * outer));
                p = alpha ? alpha << 24 | colour : 0;
                continue;
            }
            const bool outerEdge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool upperLeft = x <= bevel || y <= bevel;
            const bool lowerRight = x >= w - 1 - bevel || y >= h - 1 - bevel;
            // The order of the tests decides the corners: the rim wins over both bevels, and the
            // dark bevel wins where it meets the light one at the top right and bottom left.
            p = kOpaque | (outerEdge && w > 2 && h > 2 ? rim : lowerRight ? shade : upperLeft ? light : fill);
        }
    }
}

struct Layout {
    int size = 0;
    std::vector<std::u32string> lines;
};

std::vector<std::u32string> SplitInTwo(const std::u32string& text)
{
    // Finds the space nearest the middle; on a tie the earlier one stays. In "a bc def", of length
    // 8, the spaces at 1 and 4 score 6 and 0, so the lines are "a bc" and "def". Without a space a
    // single line comes back, which the caller tells by the count.
    std::size_t best = std::u32string::npos;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == U' ' && (best == std::u32string::npos ||
                                std::abs(2 * double(i) - double(text.size())) < std::abs(2 * double(best) - double(text.size()))))
            best = i;
    if (best == std::u32string::npos)
        return {text};
    return {text.substr(0, best), text.substr(best + 1)};
}

// The ink's extent above and below the baseline, over every line.
void InkExtent(TextPainter& painter, const std::vector<std::u32string>& lines, int& above, int& below)
{
    // Starting from zero keeps a glyph that floats wholly above the baseline from making the lower
    // extent negative.
    above = below = 0;
    GlyphImage glyph;
    for (const std::u32string& line : lines)
        for (const char32_t c : line)
            if (painter.Render(c, glyph) && glyph.height > 0) {
                above = std::max(above, glyph.top);
                below = std::max(below, glyph.height - glyph.top);
            }
}

// The largest size at which the lines fit the area, the line step that of the typeface.
int LargestFit(TextPainter& painter, const std::vector<std::u32string>& lines, int areaW, int areaH)
{
    // Each trial changes the painter's size, so the caller must call Use again with the size
    // returned. 0 means that no size fits.
    for (int size = kLargestWordSize; size >= kSmallestWordSize; --size) {
        if (!painter.Use(Typeface::SansBold, size))
            return 0;
        int widest = 0;
        for (const std::u32string& line : lines)
            widest = std::max(widest, painter.Width(line));
        int above = 0, below = 0;
        InkExtent(painter, lines, above, below);
        const int step = painter.Metrics().lineHeight;
        // Only the steps between lines are added to the ink's height: above 12, below 3 and step
        // 19 give 34 for two lines.
        const int tall = above + below + step * (static_cast<int>(lines.size()) - 1);
        if (widest <= areaW && tall <= areaH)
            return size;
    }
    return 0;
}

// Alpha-blends a colour over the pixel with the coverage.
void Blend(std::uint32_t& p, std::uint32_t rgb, std::uint32_t cover)
{
    // Besides saving work, this keeps outA above zero for the division below, even on a clear
    // pixel. The cover must not exceed 255.
    if (cover == 0)
        return;
    const std::uint32_t below = p >> 24;
    const std::uint32_t outA = cover + below * (255 - cover) / 255;
    std::uint32_t out = outA << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t top = (rgb >> shift) & 0xFF, under = (p >> shift) & 0xFF;
        out |= std::min<std::uint32_t>(255, (top * cover + under * below * (255 - cover) / 255) / outA) << shift;
    }
    p = out;
}

} // namespace

bool DrawWordImage(Canvas& canvas, const ImageItem& item, TextPainter& painter, std::string& error)
{
    const bool round = item.shape == Shape::Disc || item.shape == Shape::Glow;
    if (item.shape == Shape::Box || item.shape == Shape::Disc)
        DrawLitShape(canvas, item.shape, item.rgb);
    else
        DrawShape(canvas, item.shape, item.rgb);

    const std::u32string words = DecodeUtf8(item.words);
    // HasGlyph needs a face in use; any size will do, since the check looks only at which
    // characters the typeface holds.
    if (!painter.Use(Typeface::SansBold, kSmallestWordSize)) {
        error = "the typeface cannot be used";
        return false;
    }
    // Checked ahead because Draw would quietly put the replacement character in the place of a
    // missing one.
    for (const char32_t c : words)
        if (!painter.HasGlyph(c)) {
            error = "the typeface has no glyph for a character of \"" + item.words + "\"";
            return false;
        }
    const int margin = std::max(3, std::min(canvas.width, canvas.height) / 8);
    // About 70 percent of each side is the largest centred box of the same proportions that fits
    // in an ellipse. A 64 x 64 disc leaves 44 x 44, while a box of that size, with margin 8,
    // leaves 48 x 56.
    const int areaW = (round ? canvas.width * 7 / 10 : canvas.width) - 2 * (round ? 0 : margin);
    const int areaH = (round ? canvas.height * 7 / 10 : canvas.height) - 2 * (round ? 0 : margin / 2);
    Layout layout;
    layout.lines = {words};
    layout.size = LargestFit(painter, layout.lines, areaW, areaH);
    const std::vector<std::u32string> split = SplitInTwo(words);
    if (split.size() == 2) {
        const int size = LargestFit(painter, split, areaW, areaH);
        // Two lines are taken only when they allow a larger size, so a tie stays on one line.
        if (size > layout.size)
            layout = {size, split};
    }
    if (layout.size == 0) {
        error = "\"" + item.words + "\" does not fit at a readable size";
        return false;
    }

    // The searches left the painter at whatever size they tried last, so the chosen one is set
    // again before measuring.
    painter.Use(Typeface::SansBold, layout.size);
    int above = 0, below = 0;
    InkExtent(painter, layout.lines, above, below);
    const int step = painter.Metrics().lineHeight;
    // Centred on the letters above the baseline; descenders hang into the margin.
    const int tall = above + step * (static_cast<int>(layout.lines.size()) - 1);
    // With height 64, one line and 20 pixels above the baseline, this is 22 + 20 = 42. The second
    // limit keeps a single line's descenders off the bottom row.
    int baseline = std::min((canvas.height - tall + 1) / 2 + above, canvas.height - below - 1);
    // The words in a layer of their own, then laid over the shape.
    Canvas ink(canvas.width, canvas.height);
    for (const std::u32string& line : layout.lines) {
        painter.Draw(ink, (canvas.width - painter.Width(line)) / 2, baseline, line, 0xFFFFFFFFu);
        baseline += step;
    }
    // Only the layer's alpha is kept; the white it was drawn in gives way to the ink colour chosen
    // below.
    std::vector<std::uint8_t> cover(ink.pixels.size());
    for (std::size_t i = 0; i < cover.size(); ++i)
        cover[i] = static_cast<std::uint8_t>(ink.pixels[i] >> 24);

    // Light ink below the brightness halfway between the two inks, dark ink above it.
    const bool dark = Luminance(item.rgb) < 133;
    // The two inks have luminance 246 and 21, whose middle is the 133 tested above. The flag
    // describes the shape, so a dark shape gets the light ink.
    const std::uint32_t inkColour = dark ? 0xFFF6E0 : 0x1C140C;
    // The shadow is one pixel wide up to size 27 and two from size 28.
    const int rim = std::max(1, layout.size / 14);
    const std::vector<std::uint8_t> grown = GrowCoverage(cover, canvas.width, canvas.height, rim);
    const int grownW = canvas.width + 2 * rim;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            std::uint32_t& p = canvas.At(x, y);
            const bool clear = (p >> 24) == 0;
            // Clear pixels are skipped so that the words do not spill past the shape's outline; a
            // frame and a glow take ink on clear pixels too.
            if (clear && item.shape != Shape::Frame && item.shape != Shape::Glow)
                continue;
            if (dark) {
                // The grown coverage is larger by rim on every side, hence the shifted index. At
                // three quarters, full coverage gives a shadow of 191.
                const std::uint32_t shadow =
                    grown[std::size_t(y + rim) * std::size_t(grownW) + std::size_t(x + rim)] * 3u / 4u;
                Blend(p, 0x000000, shadow);
            }
            // The ink must follow the shadow, which also lies under the letters and would
            // otherwise darken them.
            Blend(p, inkColour, cover[std::size_t(y) * std::size_t(canvas.width) + std::size_t(x)]);
        }
    return true;
}

void DrawPanelImage(Canvas& canvas, const ImageItem& item)
{
    const int w = canvas.width, h = canvas.height;
    const std::uint32_t rgb = item.rgb;
    const std::uint32_t rim = Tint(rgb, -60), rule = Tint(rgb, 45), band = rgb, glint = Tint(rgb, 35);
    // The edge, corner and frame branches write only the pixels they ink, so the rest must be
    // cleared beforehand.
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0u);
    switch (item.panel) {
    case Panel::Edge:
    case Panel::Corner: {
        // A band across the middle: a dark line, the colour with a lighter line inside it, a
        // dark line.
        const int thick = std::max(4, std::min(w, h) / 4);
        // Distances are counted from the centre. A thickness of 16 covers -8 to 7, and one of 5
        // covers -2 to 2.
        const int cx = w / 2, cy = h / 2, first = -thick / 2;
        const auto bandColour = [&](int d) {
            // For a thickness of 16, positions 0 and 15 are dark, 5 is the lighter line and the
            // rest is the plain colour.
            const int at = d - first;
            return at == 0 || at == thick - 1 ? rim : at == thick / 3 ? glint : band;
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int dy = y - cy, dx = x - cx;
                const bool across = dy >= first && dy < first + thick;
                const bool along = dx >= first && dx < first + thick;
                std::uint32_t colour = 0;
                bool inked = false;
                if (item.panel == Panel::Edge) {
                    inked = across;
                    colour = bandColour(dy);
                } else if (across && x <= cx - first) {
                    // The corner's horizontal arm runs from the left edge to the joint, and the
                    // vertical one from the joint down to the bottom edge. Where they overlap, the
                    // horizontal arm is taken.
                    inked = true;
                    colour = bandColour(dy);
                } else if (along && y >= cy + first) {
                    inked = true;
                    colour = bandColour(dx);
                }
                // The corner's stud, a diamond over the joint.
                if (item.panel == Panel::Corner && std::abs(dx) + std::abs(dy) <= thick) {
                    // Tested after the arms so that the stud covers them. Its outline is the last
                    // two steps of the distance, thick - 1 and thick.
                    inked = true;
                    colour = std::abs(dx) + std::abs(dy) >= thick - 1 ? rim : glint;
                }
                if (inked)
                    canvas.At(x, y) = kOpaque | colour;
            }
        break;
    }
    case Panel::Whole:
    case Panel::None:
        if (item.shape == Shape::Box || item.shape == Shape::Disc) {
            DrawLitShape(canvas, item.shape, rgb);
            if (item.shape == Shape::Box) {
                // A light rule inside the rim.
                const int inset = std::max(3, std::min(w, h) / 12);
                for (int y = inset; y < h - inset; ++y)
                    for (int x = inset; x < w - inset; ++x)
                        if (x == inset || y == inset || x == w - 1 - inset || y == h - 1 - inset)
                            canvas.At(x, y) = kOpaque | Mix(canvas.At(x, y) & 0xFFFFFF, rule, 0.6);
            }
        } else if (item.shape == Shape::Frame) {
            const int border = std::max(3, std::min(w, h) / 16);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The distance to the nearest edge. With a border of 5, distances 0 and 4 are
                    // dark, 1 is the light rule, 2 and 3 are the plain band, and the inside stays
                    // clear.
                    const int d = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
                    if (d < border)
                        canvas.At(x, y) = kOpaque | (d == 0 || d == border - 1 ? rim : d == 1 ? rule : band);
                }
        } else {
            DrawShape(canvas, item.shape, rgb);
        }
        break;
    }
}

bool DrawListedImage(Canvas& canvas, const ImageItem& item, const PictureTable& pictures,
                     PicturePainter& picturePainter, TextPainter& textPainter, std::string& error)
{
    if (!item.words.empty())
        return DrawWordImage(canvas, item, textPainter, error);
    if (item.panel != Panel::None) {
        DrawPanelImage(canvas, item);
        return true;
    }
    // The shape is the ground on which the picture's steps are painted, so it has to come first.
    DrawShape(canvas, item.shape, item.rgb);
    if (item.picture.empty())
        return true;
    PictureSteps steps;
    // Painting starts only when the picture resolves; whichever of the two fails supplies the
    // error.
    return ResolvePicture(item.picture, pictures, steps, error) && picturePainter.Paint(canvas, steps, error);
}

} // namespace Brio::DataGen
