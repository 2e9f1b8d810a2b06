/*
 * Paints a list of picture steps over what a canvas already holds, entirely in software. The
 * canvas is read into a layer of premultiplied float pixels, the steps are laid over it in list
 * order, and the result is packed back only when the last step has succeeded. Flat shapes travel
 * as contours through a scanline rasterizer, box-wide patterns visit pixels directly, and emoji
 * come from a FreeType colour font, are cropped, recoloured, halved into smaller levels and
 * sampled into place. The font face and both glyph caches are shared between calls under one
 * mutex. Randomness comes from seeds, so the same steps over the same canvas give the same pixels.
 * Steps must already have passed the parser in Picture.h, because arguments are read here by index
 * without a check.
 */
#include "tools/datagen/PicturePainter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <random>

namespace Brio::DataGen {

namespace {

constexpr float kPi = 3.14159265358979f;
// The smallest picture painted at half its size.
constexpr int kHalvedWidth = 1024;
// Both limits must be reached, and both sides must be even: 1024 by 768 is painted as 512 by 384,
// while 2000 by 600 is painted at full size.
constexpr int kHalvedHeight = 768;

// --- colours and layers --------------------------------------------------------------------

// A premultiplied colour, each channel 0..1.
struct Px {
    // The three colour channels are already multiplied by a, so for a real colour none of them
    // exceeds it: white at half coverage is 0.5 in all four channels. Code that treats them as
    // plain colour has to divide by a first.
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// Scaling the four channels together lowers the coverage and leaves the hue alone, which is why
// partial pixels, alpha options and averages all go through it.
Px Times(const Px& p, float k)
{
    return {p.r * k, p.g * k, p.b * k, p.a * k};
}

// The colour's light scaled by k, its coverage kept.
Px Shade(const Px& p, float k)
{
    // The cap at p.a keeps the premultiplied rule when k is above 1. With r 0.4, a 0.5 and k 1.5
    // the product 0.6 becomes 0.5, the brightest that coverage can hold.
    return {std::min(p.r * k, p.a), std::min(p.g * k, p.a), std::min(p.b * k, p.a), p.a};
}

// The colour moved towards white by t (0..1).
Px Lighten(const Px& p, float t)
{
    // White at coverage a is a in each premultiplied channel, so the target is p.a and not 1. With
    // r 0.2, a 0.5 and t 0.5 the result is 0.35.
    return {p.r + (p.a - p.r) * t, p.g + (p.a - p.g) * t, p.b + (p.a - p.b) * t, p.a};
}

// A linear blend of premultiplied colours, so a clear pixel adds no colour of its own to the
// mixture. t is not limited here; callers pass 0..1.
Px Mix(const Px& x, const Px& y, float t)
{
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Limits fractions that edge pixels or large options would push outside 0..1.
float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// "#RRGGBB" or "#RRGGBBAA", premultiplied.
Px ParseColour(const std::string& text)
{
    // Skips the '#' and reads the rest as one number; eight hex digits still fit the 32 bits that
    // unsigned long has at least.
    const unsigned long value = std::strtoul(text.c_str() + 1, nullptr, 16);
    // Nine characters mean the two alpha digits are there. They are the lowest byte, so the colour
    // is shifted down by 8: "#FF000080" gives a = 128/255, about 0.5, and a premultiplied red of
    // the same 0.5.
    const bool withAlpha = text.size() == 9;
    const float a = withAlpha ? static_cast<float>(value & 0xFF) / 255.0f : 1.0f;
    const unsigned long rgb = withAlpha ? value >> 8 : value;
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f * a, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f * a,
            static_cast<float>(rgb & 0xFF) / 255.0f * a, a};
}

// An image stored row by row, starting fully clear. At does no range check, so whoever draws must
// clip to width and height first, as Rasterize, ForBox and DrawMapped do.
struct Layer {
    Layer() = default;
    Layer(int w, int h) : width(w), height(h), px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
    Px& At(int x, int y) { return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
    const Px& At(int x, int y) const
    {
        return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    // Lays s over the pixel.
    void Over(int x, int y, const Px& s)
    {
        if (s.a <= 0.0f)
            return;
        Px& d = At(x, y);
        // What shows of the pixel below is the share the new colour leaves open. White at half
        // coverage over opaque black gives 0.5 in each colour channel and keeps a at 1.
        const float k = 1.0f - s.a;
        d = {s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k};
    }

    int width = 0;
    int height = 0;
    std::vector<Px> px;
};

// --- noise ----------------------------------------------------------------------------------

float Hash(int x, int y, int seed)
{
    // The arithmetic is unsigned so that overflow wraps, which is defined, and negative lattice
    // coordinates or seeds convert without trouble. Changing a constant here changes each picture
    // that uses noise.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Only the low 24 bits are kept, as many as a float holds exactly, so the result stays below
    // 1.
    return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

// Smooth noise: a hash at the four lattice corners round the point, blended by where the point
// lies in the cell. At whole coordinates it returns that corner's hash itself.
float ValueNoise(float x, float y, int seed)
{
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    float tx = x - fx;
    float ty = y - fy;
    // The smoothstep curve has no slope at 0 and 1, so neighbouring cells join without a visible
    // crease along the lattice lines.
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = Hash(ix, iy, seed);
    const float b = Hash(ix + 1, iy, seed);
    const float c = Hash(ix, iy + 1, seed);
    const float d = Hash(ix + 1, iy + 1, seed);
    // The two-way blend multiplied out. At tx = ty = 1 the terms cancel down to d, the far corner.
    return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty;
}

// Fractal noise, 0..1.
float Fbm(float x, float y, int seed, int octaves = 4)
{
    float sum = 0.0f;
    float amplitude = 0.5f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        // Each octave has a seed of its own, 101 apart, so that the finer layers are not shrunken
        // copies of the first.
        sum += ValueNoise(x, y, seed + i * 101) * amplitude;
        total += amplitude;
        // A factor just off 2 keeps the lattice lines of successive octaves from coinciding all
        // over the picture.
        x *= 2.03f;
        y *= 2.03f;
        amplitude *= 0.5f;
    }
    // Dividing by the summed weights keeps the result in 0..1 for whatever number of octaves: four
    // of them add up to 0.9375.
    return sum / total;
}

// A repeatable generator of draws in [0, 1).
class Draws {
public:
    // The output sequence of mt19937 is fixed by the C++ standard, so a seed gives the same
    // picture on each platform. The unsigned product wraps for large or negative seeds.
    explicit Draws(int seed) : mGenerator(static_cast<std::uint32_t>(seed) * 2654435761u + 12345u) {}
    // The top 24 of 32 bits convert to float exactly, so the value cannot round up to 1.
    float Next() { return static_cast<float>(mGenerator() >> 8) / 16777216.0f; }
    // Each call uses up one draw, so adding, dropping or reordering calls changes what follows
    // from the same seed. low may be above high; the result then still lies between the two.
    float Between(float low, float high) { return low + (high - low) * Next(); }

private:
    std::mt19937 mGenerator;
};

// --- shapes and coverage --------------------------------------------------------------------

struct Vec {
    float x = 0.0f;
    float y = 0.0f;
};
using Contour = std::vector<Vec>;

// A rectangle in layer pixels with y growing downwards. It may be fractional and may reach outside
// the layer; clipping happens when it is drawn.
struct Box {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float Right() const { return x + w; }
    float Bottom() const { return y + h; }
    float CentreX() const { return x + w / 2.0f; }
    float CentreY() const { return y + h / 2.0f; }
    // Width and height stop at zero rather than turn negative when d is more than half the side.
    Box Inset(float d) const { return {x + d, y + d, std::max(0.0f, w - 2 * d), std::max(0.0f, h - 2 * d)}; }
    Box Part(float l, float t, float pw, float ph) const { return {x + l * w, y + t * h, pw * w, ph * h}; }
};

// Goes top left, top right, bottom right, bottom left, which is clockwise on screen. Ellipse and
// RoundRect turn the same way, and the holes cut with Reversed depend on that.
Contour Rect(const Box& b)
{
    return {{b.x, b.y}, {b.Right(), b.y}, {b.Right(), b.Bottom()}, {b.x, b.Bottom()}};
}

Contour Ellipse(float cx, float cy, float rx, float ry)
{
    // The number of sides grows with the size so that large curves stay smooth and small ones
    // cheap: radii of 10 and 10 give 24 sides, with 16 as the floor and 256 as the ceiling.
    const int steps = std::clamp(static_cast<int>((rx + ry) * 1.2f), 16, 256);
    Contour c;
    for (int i = 0; i < steps; ++i) {
        const float t = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(steps);
        c.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return c;
}

Contour RoundRect(const Box& b, float radius)
{
    // A radius above half the shorter side would make the corner arcs overlap, so a very large one
    // ends in a pill shape. Below half a pixel the rounding cannot be seen and a plain rectangle
    // is returned.
    radius = std::clamp(radius, 0.0f, std::min(b.w, b.h) / 2.0f);
    if (radius < 0.5f)
        return Rect(b);
    const int steps = std::clamp(static_cast<int>(radius), 3, 24);
    Contour c;
    // The centres of the corner arcs, in the order top right, bottom right, bottom left, top left.
    const Vec corners[4] = {{b.Right() - radius, b.y + radius},
                            {b.Right() - radius, b.Bottom() - radius},
                            {b.x + radius, b.Bottom() - radius},
                            {b.x + radius, b.y + radius}};
    for (int k = 0; k < 4; ++k) {
        // The first arc starts straight up and each covers a quarter turn: the top right corner
        // runs from up to right, the next from right to down. The straight sides arise from
        // joining the end of one arc to the start of the next.
        const float start = -kPi / 2.0f + static_cast<float>(k) * kPi / 2.0f;
        for (int i = 0; i <= steps; ++i) {
            const float t = start + (kPi / 2.0f) * static_cast<float>(i) / static_cast<float>(steps);
            c.push_back({corners[k].x + radius * std::cos(t), corners[k].y + radius * std::sin(t)});
        }
    }
    return c;
}

// Turns a contour the other way, which makes it a hole inside a normal one: the outer winding of
// +1 and the inner -1 add up to 0, and Rasterize leaves winding 0 unpainted.
Contour Reversed(Contour c)
{
    std::reverse(c.begin(), c.end());
    return c;
}

// Twice the contour's area, positive for the turn Rect, Ellipse and RoundRect make.
float SignedArea(const Contour& c)
{
    float sum = 0.0f;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const Vec& p = c[i];
        const Vec& q = c[(i + 1) % c.size()];
        // The shoelace formula. For Rect of a unit square the terms add up to 2; the same corners
        // in reverse order give -2.
        sum += p.x * q.y - q.x * p.y;
    }
    return sum;
}

// A thick segment with round ends, as contours.
void AddSegment(std::vector<Contour>& out, Vec a, Vec b, float width)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::hypot(dx, dy);
    const float r = width / 2.0f;
    // A segment of no length has no direction and would divide by zero, so only the round ends are
    // added and it becomes a dot.
    if (length > 0.0f) {
        // The normal of the segment scaled to half its width, the distance from the middle line to
        // either long side.
        const float nx = -dy / length * r;
        const float ny = dx / length * r;
        Contour quad = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
        // Turning as the ellipses do, so that the union has no holes.
        if (SignedArea(quad) < 0.0f)
            quad = Reversed(quad);
        out.push_back(quad);
    }
    // The discs overlap the quad and each other's neighbours in a chain of segments; since they
    // turn alike, the winding only grows and the joints come out solid and round.
    out.push_back(Ellipse(a.x, a.y, r, r));
    out.push_back(Ellipse(b.x, b.y, r, r));
}

// How much of each pixel a set of contours covers (non-zero winding), over their bounding box.
struct Coverage {
    // x0 and y0 give the layer pixel the first value belongs to, after clipping; w and h are both
    // usable as loop limits and may be 0.
    int x0 = 0;
    int y0 = 0;
    int w = 0;
    int h = 0;
    // Row by row, w values to a row. The sums can end slightly above 1 through rounding, which
    // Fill caps.
    std::vector<float> c;
};

// Samples five lines in each pixel row, finds where they cross the edges, and adds the exact
// length of each covered span to the pixels it touches. Coverage is thus exact along x and has
// five steps down y.
Coverage Rasterize(const std::vector<Contour>& contours, int width, int height)
{
    constexpr int kSub = 5;
    struct Edge {
        // Stored with y0 above y1 on screen whichever way the contour ran; dir remembers that way,
        // +1 for down and -1 for up.
        float x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    // The bounds start inside out. With no contours at all, as for a wheel with spokes0, they stay
    // so, the width below comes out as 0 and nothing is drawn.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const Contour& contour : contours) {
        for (std::size_t i = 0; i < contour.size(); ++i) {
            const Vec& p = contour[i];
            // The modulo joins the last point to the first, so contours are written without
            // repeating their start.
            const Vec& q = contour[(i + 1) % contour.size()];
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
            // A horizontal edge is never crossed by a sample line, and its zero height would be a
            // divisor further down. Its points have already counted towards the bounds.
            if (p.y == q.y)
                continue;
            if (p.y < q.y)
                edges.push_back({p.x, p.y, q.x, q.y, 1});
            else
                edges.push_back({q.x, q.y, p.x, p.y, -1});
        }
    }
    Coverage cov;
    // Clipping to the layer happens here, so the caller may index the layer with each pixel of the
    // result.
    cov.x0 = std::clamp(static_cast<int>(std::floor(minX)), 0, width);
    cov.y0 = std::clamp(static_cast<int>(std::floor(minY)), 0, height);
    const int x1 = std::clamp(static_cast<int>(std::ceil(maxX)), 0, width);
    const int y1 = std::clamp(static_cast<int>(std::ceil(maxY)), 0, height);
    cov.w = std::max(0, x1 - cov.x0);
    cov.h = std::max(0, y1 - cov.y0);
    cov.c.assign(static_cast<std::size_t>(cov.w) * static_cast<std::size_t>(cov.h), 0.0f);
    if (cov.w == 0 || cov.h == 0)
        return cov;
    std::vector<std::pair<float, int>> crossings;
    const float weight = 1.0f / kSub;
    for (int y = cov.y0; y < y1; ++y) {
        float* row = &cov.c[static_cast<std::size_t>(y - cov.y0) * static_cast<std::size_t>(cov.w)];
        for (int s = 0; s < kSub; ++s) {
            // The sample lines lie at the middles of five equal strips: pixel row 10 is read at
            // 10.1, 10.3, 10.5, 10.7 and 10.9.
            const float sy = static_cast<float>(y) + (static_cast<float>(s) + 0.5f) / kSub;
            crossings.clear();
            // The test includes an edge's upper end and leaves out its lower one, so a corner
            // shared by two edges running on downwards counts once. Counting it twice would upset
            // the winding for the rest of the line.
            for (const Edge& e : edges)
                if (sy >= e.y0 && sy < e.y1)
                    crossings.emplace_back(e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
            // The winding sum below is only right when crossings are taken from left to right.
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
                // After adding this crossing, winding describes the span up to the next one. Any
                // value but 0 is inside, so overlapping contours that turn alike merge into one
                // shape.
                winding += crossings[i].second;
                if (winding == 0)
                    continue;
                // Crossings left of the clipped area still take part in the winding; only the
                // painted length is cut to the area.
                const float xa = std::clamp(crossings[i].first, static_cast<float>(cov.x0), static_cast<float>(x1));
                const float xb = std::clamp(crossings[i + 1].first, static_cast<float>(cov.x0), static_cast<float>(x1));
                if (xb <= xa)
                    continue;
                const int ia = static_cast<int>(std::floor(xa));
                const int ib = static_cast<int>(std::floor(xb));
                // A span within a single pixel adds just its own length.
                if (ia == ib) {
                    row[ia - cov.x0] += (xb - xa) * weight;
                    continue;
                }
                // A longer span is split into a part, whole pixels and a part: from 2.25 to 5.5 it
                // adds 0.75 to pixel 2, 1 to pixels 3 and 4, and 0.5 to pixel 5, each times a
                // fifth.
                row[ia - cov.x0] += (static_cast<float>(ia + 1) - xa) * weight;
                for (int x = ia + 1; x < ib; ++x)
                    row[x - cov.x0] += weight;
                // A span ending exactly at the right limit has ib equal to x1, one past the row.
                // Nothing of that pixel is covered, and writing it would leave the row.
                if (ib < x1)
                    row[ib - cov.x0] += (xb - static_cast<float>(ib)) * weight;
            }
        }
    }
    return cov;
}

using ColourAt = std::function<Px(float x, float y)>;

// The contours of one call are merged into one coverage and blended once, so overlaps within a
// call do not darken a translucent colour. Shapes given in separate calls do build up.
void Fill(Layer& layer, const std::vector<Contour>& contours, const ColourAt& colour)
{
    const Coverage cov = Rasterize(contours, layer.width, layer.height);
    for (int y = 0; y < cov.h; ++y)
        for (int x = 0; x < cov.w; ++x) {
            const float c = std::min(1.0f, cov.c[static_cast<std::size_t>(y) * static_cast<std::size_t>(cov.w) +
                                                 static_cast<std::size_t>(x)]);
            // 0.002 is about half a step of an 8-bit channel, too little to show.
            if (c <= 0.002f)
                continue;
            const int px = cov.x0 + x;
            const int py = cov.y0 + y;
            // The colour is asked for at the pixel's centre in layer coordinates, not relative to
            // the shape; callers subtract their box themselves.
            layer.Over(px, py, Times(colour(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f), c));
        }
}

void Fill(Layer& layer, const std::vector<Contour>& contours, const Px& colour)
{
    // The lambda runs only during this call, so holding the colour by reference is enough.
    Fill(layer, contours, [&colour](float, float) { return colour; });
}

// Every pixel of the box, with how much of it the box covers.
template <class F>
void ForBox(const Layer& layer, const Box& b, F visit)
{
    // Rounding outwards takes in pixels the box only partly covers; clamping then keeps the
    // visited pixels inside the layer, so visit may index it directly.
    const int x0 = std::clamp(static_cast<int>(std::floor(b.x)), 0, layer.width);
    const int y0 = std::clamp(static_cast<int>(std::floor(b.y)), 0, layer.height);
    const int x1 = std::clamp(static_cast<int>(std::ceil(b.Right())), 0, layer.width);
    const int y1 = std::clamp(static_cast<int>(std::ceil(b.Bottom())), 0, layer.height);
    for (int y = y0; y < y1; ++y) {
        // The overlap of the box with this pixel row. A box whose top is at 10.25 covers 0.75 of
        // row 10; one only 0.4 high that lies within a row covers 0.4 of it.
        const float cy = Clamp01(std::min(b.Bottom(), static_cast<float>(y + 1)) - std::max(b.y, static_cast<float>(y)));
        for (int x = x0; x < x1; ++x) {
            const float cx =
                Clamp01(std::min(b.Right(), static_cast<float>(x + 1)) - std::max(b.x, static_cast<float>(x)));
            if (cx * cy > 0.0f)
                visit(x, y, cx * cy);
        }
    }
}

// --- emoji ----------------------------------------------------------------------------------

// A picture and its halvings, premultiplied.
struct Mips {
    // Level 0 is the full picture and each further level half the one before, rounded up. There is
    // at least one level, which DrawMapped relies on when it takes the front.
    std::vector<Layer> levels;
};

// Each pixel the mean of four.
Layer Halved(const Layer& from)
{
    // Rounding up keeps the last odd column or row: a width of 5 becomes 3.
    Layer half((from.width + 1) / 2, (from.height + 1) / 2);
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x) {
            Px sum;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    // Where an odd side has no partner left, the last pixel is read again instead
                    // of running off the edge: at width 5, pixel 2 of the half averages column 4
                    // with itself.
                    const Px& p = from.At(std::min(2 * x + dx, from.width - 1), std::min(2 * y + dy, from.height - 1));
                    sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
                }
            // The mean is taken on premultiplied values, so clear pixels round the figure lower
            // its coverage without tinting its rim.
            half.At(x, y) = Times(sum, 0.25f);
        }
    return half;
}

Mips BuildMips(Layer base)
{
    Mips mips;
    mips.levels.push_back(std::move(base));
    // Stops as soon as either side is 4 or less: 20 by 10 gives 10 by 5 and then 5 by 3, where the
    // height ends it.
    while (mips.levels.back().width > 4 && mips.levels.back().height > 4)
        mips.levels.push_back(Halved(mips.levels.back()));
    return mips;
}

Px Bilinear(const Layer& layer, float u, float v)
{
    // Positions count from the layer's edge with pixel centres at .5, so u = 0.5 falls exactly on
    // pixel 0 and needs no blending along x.
    const float x = u - 0.5f;
    const float y = v - 0.5f;
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float tx = x - fx;
    const float ty = y - fy;
    // Beyond the layer is clear, so a picture's border fades out within half a pixel. Where that
    // fading is unwanted the caller must keep u and v at least half a pixel inside, as Paint does.
    const auto at = [&](int px, int py) {
        return px < 0 || py < 0 || px >= layer.width || py >= layer.height ? Px() : layer.At(px, py);
    };
    const Px a = Mix(at(ix, iy), at(ix + 1, iy), tx);
    const Px b = Mix(at(ix, iy + 1), at(ix + 1, iy + 1), tx);
    return Mix(a, b, ty);
}

// How a picture is laid into a layer: its middle, its size, its turn and mirroring.
struct Placement {
    // The middle in layer pixels. width and height are the size before turning, and positive
    // degrees turn clockwise on screen.
    float cx = 0.0f;
    float cy = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float degrees = 0.0f;
    bool flipX = false;
    bool flipY = false;
    float alpha = 1.0f;
    bool silhouette = false;  // black, for a shadow
};

// Works backwards: each layer pixel within reach takes four sample points, maps them into the
// picture and averages what it finds there. That leaves no gaps whatever the turn or stretch.
void DrawMapped(Layer& layer, const Mips& mips, const Placement& at)
{
    const Layer& base = mips.levels.front();
    // Drawn pixels for each picture pixel along x; below 1 the picture is shrunk.
    const float sx = at.width / static_cast<float>(base.width);
    const float sy = at.height / static_cast<float>(base.height);
    // Written as a negated comparison so that a NaN scale is turned away along with zero and
    // negative ones; the divisions below need a real scale.
    if (!(sx > 0.0f) || !(sy > 0.0f))
        return;
    const float rad = at.degrees * kPi / 180.0f;
    const float cs = std::cos(rad);
    const float sn = std::sin(rad);
    const float hw = at.width / 2.0f;
    const float hh = at.height / 2.0f;
    // Half the size of the upright box round the turned picture. At 90 degrees a picture of 100 by
    // 50 reaches 25 sideways and 50 up and down.
    const float extentX = std::abs(hw * cs) + std::abs(hh * sn);
    const float extentY = std::abs(hw * sn) + std::abs(hh * cs);
    const int x0 = std::max(0, static_cast<int>(std::floor(at.cx - extentX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(at.cy - extentY)));
    const int x1 = std::min(layer.width, static_cast<int>(std::ceil(at.cx + extentX)));
    const int y1 = std::min(layer.height, static_cast<int>(std::ceil(at.cy + extentY)));
    // The level whose pixels are no smaller than the drawn ones.
    const float shrink = 1.0f / std::min(sx, sy);
    std::size_t level = 0;
    // Takes the deepest level that is not yet smaller than the drawing. A 128 pixel picture drawn
    // 30 wide has a shrink of 4.27, so 2 and 4 pass, 8 does not, and level 2 with its 32 pixels is
    // read. Reading level 0 there would skip pixels and look ragged.
    while (level + 1 < mips.levels.size() && static_cast<float>(2 << level) <= shrink)
        ++level;
    const Layer& source = mips.levels[level];
    // Measured from the real sizes, since halving rounds up and a level is not always an exact
    // power of two smaller.
    const float toLevelX = static_cast<float>(source.width) / static_cast<float>(base.width);
    const float toLevelY = static_cast<float>(source.height) / static_cast<float>(base.height);
    constexpr int kSamples = 2;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Px sum;
            for (int j = 0; j < kSamples; ++j)
                for (int i = 0; i < kSamples; ++i) {
                    // The sample points lie at a quarter and three quarters of the pixel, given
                    // relative to the picture's middle.
                    const float dx = static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / kSamples - at.cx;
                    const float dy = static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / kSamples - at.cy;
                    // The turn is undone first and the scale second. The other order would skew a
                    // turned picture whose two scales differ, as the fill option can make them.
                    float u = (dx * cs + dy * sn) / sx;
                    float v = (-dx * sn + dy * cs) / sy;
                    // u and v still count from the middle, so changing the sign mirrors the
                    // picture about its own axis, before any turn is applied to it.
                    if (at.flipX)
                        u = -u;
                    if (at.flipY)
                        v = -v;
                    u += static_cast<float>(base.width) / 2.0f;
                    v += static_cast<float>(base.height) / 2.0f;
                    // Samples outside the picture add nothing, but the sum is still divided by
                    // four. A pixel with two of its four points inside an opaque part gets half
                    // coverage, which smooths the turned edges.
                    if (u < 0.0f || v < 0.0f || u > static_cast<float>(base.width) || v > static_cast<float>(base.height))
                        continue;
                    const Px p = Bilinear(source, u * toLevelX, v * toLevelY);
                    sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
                }
            Px p = Times(sum, at.alpha / (kSamples * kSamples));
            // Only the coverage is kept, at 40 percent, and the colour becomes black.
            if (at.silhouette)
                p = {0.0f, 0.0f, 0.0f, p.a * 0.4f};
            layer.Over(x, y, p);
        }
}

// The picture's colours changed by the emoji options (Picture.h).
void Recolour(Layer& glyph, const std::vector<std::string>& options)
{
    // The options are applied one after the other in the order written, and the order matters: a
    // tint followed by grey ends in grey, grey followed by a tint ends in the tint.
    for (const std::string& option : options) {
        const auto number = [&](std::size_t from) { return std::strtof(option.c_str() + from, nullptr); };
        std::function<Px(const Px&)> change;
        if (option == "grey") {
            change = [](const Px& p) {
                // The brightness weights add up to 1, so the grey of premultiplied channels is
                // itself premultiplied and stays at or below p.a.
                const float l = 0.299f * p.r + 0.587f * p.g + 0.114f * p.b;
                return Px{l, l, l, p.a};
            };
        } else if (option[0] == '#') {
            const Px tint = ParseColour(option);
            change = [tint](const Px& p) {
                if (p.a <= 0.0f)
                    return p;
                // The division takes the coverage out again, so that the picture's soft rim is
                // judged by its true brightness. Clear pixels have been returned before it.
                const float l = (0.299f * p.r + 0.587f * p.g + 0.114f * p.b) / p.a;
                // Black parts get 0.3 of the tint, a brightness of about 0.74 gets the tint
                // itself, and white asks for 1.25 of it, capped at 1 below. The drawing's light
                // and shade survive this way.
                const float k = 0.3f + 0.95f * l;
                return Px{std::min(tint.r * k, 1.0f) * p.a, std::min(tint.g * k, 1.0f) * p.a,
                          std::min(tint.b * k, 1.0f) * p.a, p.a};
            };
        } else if (option.rfind("hue", 0) == 0) {
            // The number starts after the three letters of the word. Each matrix row below adds up
            // to about 1 at whatever angle, so greys stay grey, and at 0 degrees the matrix is
            // close to no change.
            const float rad = number(3) * kPi / 180.0f;
            const float c = std::cos(rad);
            const float s = std::sin(rad);
            // The hue turned round the grey axis.
            const float m[3][3] = {
                {0.299f + 0.701f * c + 0.168f * s, 0.587f - 0.587f * c + 0.330f * s, 0.114f - 0.114f * c - 0.497f * s},
                {0.299f - 0.299f * c - 0.328f * s, 0.587f + 0.413f * c + 0.035f * s, 0.114f - 0.114f * c + 0.292f * s},
                {0.299f - 0.300f * c + 1.250f * s, 0.587f - 0.588f * c - 1.050f * s, 0.114f + 0.886f * c - 0.203f * s},
            };
            // A turned saturated colour can fall below 0 or above its coverage, so each channel is
            // brought back to 0..p.a.
            change = [m](const Px& p) {
                return Px{std::clamp(m[0][0] * p.r + m[0][1] * p.g + m[0][2] * p.b, 0.0f, p.a),
                          std::clamp(m[1][0] * p.r + m[1][1] * p.g + m[1][2] * p.b, 0.0f, p.a),
                          std::clamp(m[2][0] * p.r + m[2][1] * p.g + m[2][2] * p.b, 0.0f, p.a), p.a};
            };
        } else if (option.rfind("dark", 0) == 0) {
            // dark40 keeps 0.6 of the light; a percentage above 100 counts as 100 and gives black.
            const float k = 1.0f - Clamp01(number(4) / 100.0f);
            change = [k](const Px& p) { return Shade(p, k); };
        } else if (option.rfind("light", 0) == 0) {
            const float t = Clamp01(number(5) / 100.0f);
            change = [t](const Px& p) { return Lighten(p, t); };
        } else if (option.rfind("alpha", 0) == 0) {
            const float k = Clamp01(number(5) / 100.0f);
            change = [k](const Px& p) { return Times(p, k); };
        }
        // An option that is not about colour leaves the function empty, and calling an empty
        // std::function would throw.
        if (change)
            for (Px& p : glyph.px)
                p = change(p);
    }
}

// --- the painter ----------------------------------------------------------------------------

// The option of a step that begins with the word, as a number; fallback without it.
float OptionNumber(const PictureStep& step, const std::string& word, float fallback, std::size_t from = 0)
{
    // The word must be followed directly by a digit or a minus sign, so asking for "s" finds s24
    // but passes over seed3 and size30. The first match wins; from skips the step's leading
    // arguments.
    for (std::size_t i = from; i < step.args.size(); ++i) {
        const std::string& arg = step.args[i];
        if (arg.size() > word.size() && arg.compare(0, word.size(), word) == 0 &&
            (std::isdigit(static_cast<unsigned char>(arg[word.size()])) || arg[word.size()] == '-'))
            return std::strtof(arg.c_str() + word.size(), nullptr);
    }
    return fallback;
}

bool HasOption(const PictureStep& step, const std::string& word, std::size_t from = 0)
{
    // The whole argument must match, so vflip does not count as flip. Limiting from to the number
    // of arguments keeps the start within the vector for a short step.
    return std::find(step.args.begin() + static_cast<std::ptrdiff_t>(std::min(from, step.args.size())),
                     step.args.end(), word) != step.args.end();
}

} // namespace

struct PicturePainter::Impl {
    std::string fontPath;
    // Guards the font handles, the failed flag and both caches. It is not recursive, so a function
    // holding it must not call Glyph or Coloured.
    std::mutex lock;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Set while the font could not be opened and left set, so a missing font is tried once and not
    // again for each emoji.
    bool failed = false;
    // Cropped pictures by code point, in the font's own colours. Shared pointers let callers go on
    // reading a picture after the lock is released; the pictures are not changed once stored.
    std::map<std::uint32_t, std::shared_ptr<const Layer>> glyphs;
    // Recoloured pictures by code point and colour options, with keys such as
    // "128512,grey,dark40".
    std::map<std::string, std::shared_ptr<const Mips>> colouredGlyphs;

    ~Impl()
    {
        // The face belongs to the library, so it has to be released first. Either handle may be
        // null if the font was never asked for or could not be opened.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    // Opens the font at the first need and reuses it from then on. The caller must hold the lock,
    // as Glyph does. After a failure each later call returns false again with the error filled in.
    bool OpenFont(std::string& error)
    {
        if (face)
            return true;
        // failed is raised before trying and lowered only once a size is selected, so leaving off
        // at whichever step counts as a failure.
        if (!failed) {
            failed = true;
            // The conditions run from left to right and stop at the first failure, so the face is
            // not looked at unless it was opened. A font without fixed sizes has no bitmaps to
            // offer and is refused.
            if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, fontPath.c_str(), 0, &face) == 0 &&
                face->num_fixed_sizes > 0) {
                // The largest strike: the pictures are scaled down from it.
                int best = 0;
                for (int i = 1; i < face->num_fixed_sizes; ++i)
                    if (face->available_sizes[i].height > face->available_sizes[best].height)
                        best = i;
                if (FT_Select_Size(face, best) == 0)
                    failed = false;
            }
            // A face that opened but cannot be used is dropped, because the test at the top takes
            // any non-null face for a ready one.
            if (failed && face) {
                FT_Done_Face(face);
                face = nullptr;
            }
        }
        if (failed)
            error = "cannot read the colour emoji font " + fontPath +
                    " (a font of colour bitmaps; Debian: fonts-noto-color-emoji)";
        return !failed;
    }

    // The emoji's picture, cropped to what it draws.
    std::shared_ptr<const Layer> Glyph(std::uint32_t codePoint, std::string& error)
    {
        // Held to the end: the face has one glyph slot that each load overwrites, so loading and
        // copying the pixels out must not be interleaved with another thread's load.
        std::lock_guard<std::mutex> guard(lock);
        const auto cached = glyphs.find(codePoint);
        if (cached != glyphs.end())
            return cached->second;
        if (!OpenFont(error))
            return nullptr;
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
        // FreeType answers 0 when the font has no glyph for the code point.
        const FT_UInt index = FT_Get_Char_Index(face, codePoint);
        // The order matters: the slot is only meaningful after a successful load. The pixel mode
        // is checked because the copying below assumes four bytes a pixel.
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_COLOR) != 0 ||
            face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_BGRA) {
            error = std::string("the emoji font ") + fontPath + " holds no colour picture for " + name;
            return nullptr;
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int w = static_cast<int>(bitmap.width);
        const int h = static_cast<int>(bitmap.rows);
        // The bounds start inside out and close in on pixels whose alpha is above 4 of 255, so an
        // almost invisible fringe does not widen the crop. If no pixel qualifies, right stays left
        // of left and the picture counts as empty.
        int left = w, top = h, right = -1, bottom = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (bitmap.buffer[y * bitmap.pitch + x * 4 + 3] > 4) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < left) {
            error = std::string("the emoji font's picture for ") + name + " is empty";
            return nullptr;
        }
        // Both bounds are included in the crop, hence the + 1. Cropping makes the visible figure,
        // not the font's margin, fill the box it is drawn in.
        auto glyph = std::make_shared<Layer>(right - left + 1, bottom - top + 1);
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                // Premultiplied BGRA.
                const unsigned char* p = bitmap.buffer + y * bitmap.pitch + x * 4;
                // The bytes are in the order blue, green, red, alpha. They are premultiplied
                // already, so they are only scaled to 0..1; multiplying by alpha again would
                // darken the soft rims.
                glyph->At(x - left, y - top) = {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
            }
        // Only successes are stored; a code point that failed is looked up again when it is next
        // asked for.
        glyphs.emplace(codePoint, glyph);
        return glyph;
    }

    // The emoji in the colours its options ask for, with its halvings; made once a run.
    std::shared_ptr<const Mips> Coloured(std::uint32_t point, const std::vector<std::string>& options,
                                         std::string& error)
    {
        std::string key = std::to_string(point);
        std::vector<std::string> colours;
        // Only options that change colours enter the key, in their given order. Turned, mirrored
        // or shadowed uses of an emoji therefore share one entry, while the placement is applied
        // when drawing. An option added to Recolour must be added here too, or it is neither
        // applied nor told apart.
        for (const std::string& option : options)
            if (option == "grey" || option[0] == '#' || option.rfind("hue", 0) == 0 || option.rfind("dark", 0) == 0 ||
                option.rfind("light", 0) == 0 || option.rfind("alpha", 0) == 0) {
                colours.push_back(option);
                key += "," + option;
            }
        {
            // The lock is released again before Glyph is called, because Glyph takes the same
            // mutex and would otherwise block for ever.
            std::lock_guard<std::mutex> guard(lock);
            const auto cached = colouredGlyphs.find(key);
            if (cached != colouredGlyphs.end())
                return cached->second;
        }
        const std::shared_ptr<const Layer> glyph = Glyph(point, error);
        if (!glyph)
            return nullptr;
        // A copy, since the cached glyph is shared and must keep the font's colours for other
        // options.
        Layer base = *glyph;
        Recolour(base, colours);
        auto mips = std::make_shared<const Mips>(BuildMips(std::move(base)));
        std::lock_guard<std::mutex> guard(lock);
        // Two threads may have built the same picture at once. emplace keeps the entry stored
        // first and both callers get that one.
        return colouredGlyphs.emplace(key, std::move(mips)).first->second;
    }

    // Draws the emoji named by the first argument into the box. from is the index of the first
    // option: Step and Scatter both pass 1.
    bool Emoji(Layer& layer, const PictureStep& step, const Box& box, std::size_t from, int cel, std::string& error)
    {
        const auto point = static_cast<std::uint32_t>(std::strtoul(step.args[0].c_str(), nullptr, 16));
        std::vector<std::string> options(step.args.begin() + static_cast<std::ptrdiff_t>(from), step.args.end());
        const std::shared_ptr<const Mips> coloured = Coloured(point, options, error);
        if (!coloured)
            return false;
        const Mips& mips = *coloured;
        Placement at;
        const float gw = static_cast<float>(mips.levels.front().width);
        const float gh = static_cast<float>(mips.levels.front().height);
        if (HasOption(step, "fill", from)) {
            at.width = box.w;
            at.height = box.h;
        } else {
            // The smaller ratio keeps the proportions and fits both ways. A picture of 136 by 128
            // in a box of 100 by 50 is scaled by 0.39 to about 53 by 50 and centred.
            const float scale = std::min(box.w / gw, box.h / gh);
            at.width = gw * scale;
            at.height = gh * scale;
        }
        at.cx = box.CentreX();
        at.cy = box.CentreY();
        // The fixed turn plus the spin times the cel number: spin45 adds nothing in cel 0 and 135
        // degrees in cel 3.
        at.degrees = OptionNumber(step, "r", 0.0f, from) + OptionNumber(step, "spin", 0.0f, from) * static_cast<float>(cel);
        at.flipX = HasOption(step, "flip", from);
        at.flipY = HasOption(step, "vflip", from);
        // The shadow is drawn first so that the picture covers it. It shares the turn and
        // mirroring, but its shift of 5 percent right and 6 percent down follows the screen, not
        // the turn.
        if (HasOption(step, "shadow", from)) {
            Placement shadow = at;
            shadow.cx += at.width * 0.05f;
            shadow.cy += at.height * 0.06f;
            shadow.silhouette = true;
            DrawMapped(layer, mips, shadow);
        }
        DrawMapped(layer, mips, at);
        return true;
    }

    // Plans the copies first and then draws each through Emoji. A count of 0 draws nothing and
    // succeeds without touching the font; otherwise the first copy that cannot be drawn ends the
    // step.
    bool Scatter(Layer& layer, const PictureStep& step, const Box& box, int cel, std::string& error)
    {
        const int count = std::atoi(step.args[1].c_str());
        const float size = OptionNumber(step, "size", 30.0f, 2) / 100.0f;
        // Options start at index 2, after the code point and the count. The cel moves the seed, so
        // each cel gets its own arrangement, the same one at each run.
        Draws draws(static_cast<int>(OptionNumber(step, "seed", 1.0f, 2)) + cel * 7919);
        struct Spot {
            float x, y, s;
            bool flip;
        };
        std::vector<Spot> spots;
        for (int i = 0; i < count; ++i) {
            // Copies are 0.7 to 1 times the given size: in a box 200 high with the default 30
            // percent they are 42 to 60 pixels.
            const float s = box.h * size * draws.Between(0.7f, 1.0f);
            // Half the copy's size is kept from each side so that it lies inside the box. Braces
            // evaluate from left to right, so the draws go to x, y and the mirroring in a fixed
            // order; ordinary function arguments would leave that order to the compiler and the
            // layout with it.
            spots.push_back({draws.Between(box.x + s / 2, box.Right() - s / 2), draws.Between(box.y + s / 2, box.Bottom() - s / 2),
                             s, draws.Next() < 0.5f});
        }
        // The nearer (lower) ones over the farther.
        std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.y < b.y; });
        for (const Spot& spot : spots) {
            PictureStep one = step;
            // Removing the count leaves the code point followed by options, the layout Emoji
            // expects when from is 1.
            one.args.erase(one.args.begin() + 1);
            // About half of the copies are mirrored for variety. If the step asks for flip itself,
            // they are all mirrored and this adds nothing.
            if (spot.flip && !HasOption(one, "flip", 1))
                one.args.push_back("flip");
            if (!Emoji(layer, one, Box{spot.x - spot.s / 2, spot.y - spot.s / 2, spot.s, spot.s}, 1, cel, error))
                return false;
        }
        return true;
    }

    // A block of stone or wood: rounded, textured, lit from the top left, with a dark edge.
    static void Block(Layer& layer, const Box& box, const Px& colour, float roundFraction, bool grain, int seed)
    {
        // Sizes of the rim, bevel and texture derive from the shorter side, so a block looks alike
        // at different scales.
        const float m = std::min(box.w, box.h);
        if (m <= 0.5f)
            return;
        const float radius = m * roundFraction;
        const float edge = std::max(1.0f, m * 0.05f);
        // The full shape goes down dark first; the textured one, smaller by edge on each side, is
        // drawn over it and leaves the dark rim showing.
        Fill(layer, {RoundRect(box, radius)}, Shade(colour, 0.45f));
        const Box inner = box.Inset(edge);
        const float bevel = std::max(1.0f, m * 0.1f);
        // The grain runs along the longer side, as in a plank.
        const bool across = box.w >= box.h;
        Fill(layer, {RoundRect(inner, std::max(0.0f, radius - edge))}, [&](float x, float y) {
            float k;
            if (grain) {
                const float along = across ? x : y;
                const float side = across ? y : x;
                // The noise is stretched along the grain. Its value, up to 6 radians, shifts the
                // bands below by at most about one full band, which makes them wander.
                const float wobble = Fbm(along / (m * 1.5f), side / (m * 0.6f), seed) * 6.0f;
                k = 0.86f + 0.12f * std::sin((side / std::max(2.0f, m * 0.09f)) + wobble) +
                    0.08f * Fbm(along / 6.0f, side / 2.0f, seed + 7);
            } else {
                // Blotches about a quarter of the shorter side wide, plus a speckle of up to 0.04
                // either way for each pixel. The floor of 3 pixels keeps small blocks from turning
                // into pure speckle.
                k = 0.8f + 0.32f * Fbm(x / std::max(3.0f, m * 0.25f), y / std::max(3.0f, m * 0.25f), seed) +
                    0.08f * (Hash(static_cast<int>(x), static_cast<int>(y), seed) - 0.5f);
            }
            Px p = Shade(colour, k);
            const float fromTop = y - inner.y;
            const float fromLeft = x - inner.x;
            const float fromBottom = inner.Bottom() - y;
            const float fromRight = inner.Right() - x;
            // The top and left edges catch light and the other two fall into shade. At a corner
            // where both are close the nearer edge wins, which mitres the bevel diagonally. Either
            // effect is strongest at the edge and fades to nothing at the bevel's inner side.
            if (std::min(fromTop, fromLeft) < bevel && std::min(fromTop, fromLeft) <= std::min(fromBottom, fromRight))
                p = Lighten(p, 0.22f * (1.0f - std::min(fromTop, fromLeft) / bevel));
            else if (std::min(fromBottom, fromRight) < bevel)
                p = Shade(p, 1.0f - 0.3f * (1.0f - std::min(fromBottom, fromRight) / bevel));
            return p;
        });
    }

    // Draws one step into one box, already converted to layer pixels, for one cel. It returns
    // false with the reason when an emoji cannot be had or the kind has no branch here.
    bool Step(Layer& layer, const PictureStep& step, const Box& box, int cel, std::string& error)
    {
        const std::string& kind = step.kind;
        // A colour argument with the step's alpha option applied. Kinds that do not take that
        // option get 100 percent.
        const auto colourArg = [&](std::size_t i) {
            Px c = ParseColour(step.args[i]);
            const float alpha = OptionNumber(step, "alpha", 100.0f, 1) / 100.0f;
            return Times(c, Clamp01(alpha));
        };
        // Moving the seed by the cel number makes the textures differ from cel to cel and still
        // repeat from run to run.
        const int seed = static_cast<int>(OptionNumber(step, "seed", 1.0f, 1)) + cel * 7919;
        if (kind == "emoji")
            return Emoji(layer, step, box, 1, cel, error);
        if (kind == "scatter")
            return Scatter(layer, step, box, cel, error);
        if (kind == "box") {
            Fill(layer, {Rect(box)}, colourArg(0));
        } else if (kind == "disc") {
            Fill(layer, {Ellipse(box.CentreX(), box.CentreY(), box.w / 2, box.h / 2)}, colourArg(0));
        } else if (kind == "ring") {
            // The rim is 12 percent of the shorter side, so 12 pixels for a disc of 100, and not
            // thinner than 1.5. The reversed inner ellipse cuts the hole.
            const float t = std::max(1.5f, std::min(box.w, box.h) * 0.12f);
            Fill(layer,
                 {Ellipse(box.CentreX(), box.CentreY(), box.w / 2, box.h / 2),
                  Reversed(Ellipse(box.CentreX(), box.CentreY(), box.w / 2 - t, box.h / 2 - t))},
                 colourArg(0));
        } else if (kind == "frame") {
            // A sixteenth of the shorter side: 10 pixels for a box of 160.
            const float t = std::max(1.0f, std::min(box.w, box.h) / 16.0f);
            Fill(layer, {Rect(box), Reversed(Rect(box.Inset(t)))}, colourArg(0));
        } else if (kind == "glow") {
            const Px c = colourArg(0);
            ForBox(layer, box, [&](int x, int y, float cover) {
                const float dx = (static_cast<float>(x) + 0.5f - box.CentreX()) / (box.w / 2);
                const float dy = (static_cast<float>(y) + 0.5f - box.CentreY()) / (box.h / 2);
                // Full at the middle and zero on the ellipse that touches the box's sides, so the
                // corners stay untouched and no square edge shows.
                const float k = Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
                // The smoothstep curve takes away the sharp peak at the middle and the visible
                // line where the glow ends.
                layer.Over(x, y, Times(c, k * k * (3.0f - 2.0f * k) * cover));
            });
        } else if (kind == "plate") {
            const Px c = colourArg(0);
            const float m = std::min(box.w, box.h);
            // round is a percentage of the shorter side, and RoundRect limits it to half: on a
            // plate 100 high the default gives a radius of 22.
            const float radius = m * OptionNumber(step, "round", 22.0f, 1) / 100.0f;
            const float rim = std::max(1.0f, m * 0.06f);
            Fill(layer, {RoundRect(box, radius)}, Shade(c, 0.5f));
            const Box inner = box.Inset(rim);
            // The inner radius is smaller by the rim, which keeps the two curves concentric and
            // the rim evenly wide round the corners.
            Fill(layer, {RoundRect(inner, std::max(0.0f, radius - rim))}, [&](float, float y) {
                const float t = Clamp01((y - inner.y) / std::max(1.0f, inner.h));
                return Mix(Lighten(c, 0.3f), Shade(c, 0.78f), t);
            });
            // A pale strip just under the upper edge, a tenth of the plate's height, suggests a
            // glossy surface.
            const Box shine{inner.x + inner.w * 0.12f, inner.y + rim * 0.5f, inner.w * 0.76f, std::max(1.0f, inner.h * 0.1f)};
            Fill(layer, {RoundRect(shine, shine.h / 2)}, Times(Px{1, 1, 1, 1}, 0.22f));
        } else if (kind == "slab") {
            Block(layer, box, colourArg(0), OptionNumber(step, "round", 6.0f, 1) / 100.0f, HasOption(step, "grain", 1),
                  seed);
        } else if (kind == "grad") {
            const Px a = ParseColour(step.args[0]);
            const Px b = ParseColour(step.args[1]);
            const bool across = HasOption(step, "across", 2);
            ForBox(layer, box, [&](int x, int y, float cover) {
                // Measured at the pixel's centre. On a partly covered edge pixel that centre may
                // lie just outside the box, which is why t is clamped below.
                const float t = across ? (static_cast<float>(x) + 0.5f - box.x) / box.w
                                       : (static_cast<float>(y) + 0.5f - box.y) / box.h;
                layer.Over(x, y, Times(Mix(a, b, Clamp01(t)), cover));
            });
        } else if (kind == "noise") {
            const Px a = ParseColour(step.args[0]);
            const Px b = ParseColour(step.args[1]);
            // The floor of 1 keeps s0 from dividing by zero.
            const float size = std::max(1.0f, OptionNumber(step, "s", 24.0f, 2));
            ForBox(layer, box, [&](int x, int y, float cover) {
                // Read in layer coordinates, so two boxes of the same seed and size continue one
                // another's pattern without a seam.
                const float f = Fbm(static_cast<float>(x) / size, static_cast<float>(y) / size, seed);
                const float speck = 0.06f * (Hash(x, y, seed + 3) - 0.5f);
                // Summed noise gathers round 0.5, so it is stretched from there to bring out both
                // colours: 0.7 becomes 0.88 before the speck is added.
                layer.Over(x, y, Times(Mix(a, b, Clamp01((f - 0.5f) * 1.9f + 0.5f + speck)), cover));
            });
        } else if (kind == "hills") {
            const Px c = colourArg(0);
            // The share of the box's height within which the hill tops move; the default keeps
            // them in the upper 40 percent.
            const float amplitude = OptionNumber(step, "a", 40.0f, 1) / 100.0f;
            Contour hill;
            const float stepX = std::max(1.0f, box.w / 160.0f);
            // Runs up to one step past the box while the x stored is held at the right edge, so
            // the outline reaches that edge even when the steps do not divide the width evenly.
            for (float x = box.x; x <= box.Right() + stepX; x += stepX) {
                // Four noise cells span the box whatever its width. A noise of 0.5 puts the top
                // halfway down the band, and higher noise makes a higher hill.
                const float f = Fbm((x - box.x) / (box.w / 4.0f), 0.5f, seed, 3);
                hill.push_back({std::min(x, box.Right()), box.y + box.h * amplitude * Clamp01(1.15f - 1.3f * f)});
            }
            hill.push_back({box.Right(), box.Bottom()});
            hill.push_back({box.x, box.Bottom()});
            Fill(layer, {hill}, [&](float x, float y) {
                const float t = Clamp01((y - box.y) / box.h);
                // The ground darkens by 0.3 towards the bottom, with noise stretched a little
                // sideways for texture.
                const float k = 1.05f - 0.3f * t + 0.18f * (Fbm(x / 14.0f, y / 10.0f, seed + 5) - 0.5f);
                return Shade(c, k);
            });
        } else if (kind == "bricks") {
            const Px stone = ParseColour(step.args[0]);
            const Px joint = ParseColour(step.args[1]);
            // At least one row and one column, since both are divisors below.
            const int rows = std::max(1, static_cast<int>(OptionNumber(step, "rows", 6.0f, 2)));
            const int cols = std::max(1, static_cast<int>(OptionNumber(step, "cols", 5.0f, 2)));
            // The joints are not drawn as lines: the whole box takes their colour and the bricks
            // laid on it leave gaps.
            Fill(layer, {Rect(box)}, joint);
            const float bh = box.h / static_cast<float>(rows);
            const float bw = box.w / static_cast<float>(cols);
            const float gap = std::max(1.0f, bh * 0.07f);
            Draws draws(seed);
            for (int r = 0; r < rows; ++r) {
                // Odd rows start half a brick to the left, as in a bond.
                const float offset = (r % 2) ? -bw / 2.0f : 0.0f;
                // The extra column closes the right end of the shifted rows. In the others it
                // begins at the box's edge, has no width and is skipped.
                for (int c = 0; c <= cols; ++c) {
                    const float left = std::max(box.x, box.x + offset + bw * static_cast<float>(c));
                    const float right = std::min(box.Right(), box.x + offset + bw * static_cast<float>(c + 1));
                    if (right - left < 2.0f)
                        continue;
                    // Half a gap is left on each side of a brick, so two neighbours are a full gap
                    // apart.
                    const Box brick{left + gap / 2, box.y + bh * static_cast<float>(r) + gap / 2, right - left - gap, bh - gap};
                    Block(layer, brick, Shade(stone, draws.Between(0.82f, 1.08f)), 0.08f, false,
                          seed * 31 + r * 7 + c);
                }
            }
        } else if (kind == "water") {
            const Px top = ParseColour(step.args[0]);
            const Px bottom = ParseColour(step.args[1]);
            ForBox(layer, box, [&](int x, int y, float cover) {
                const float t = (static_cast<float>(y) + 0.5f - box.y) / box.h;
                // The noise is drawn out sideways, 40 against 6, for long flat swells that change
                // the light by at most 3 percent.
                const float wave = 0.06f * (Fbm(static_cast<float>(x) / 40.0f, static_cast<float>(y) / 6.0f, seed) - 0.5f);
                layer.Over(x, y, Times(Shade(Mix(top, bottom, Clamp01(t)), 1.0f + wave), cover));
            });
            Draws draws(seed);
            const int ripples = std::max(3, static_cast<int>(box.h / 5.0f));
            // The ripples are gathered and filled together, so that two crossing ones do not make
            // a brighter patch.
            std::vector<Contour> shine;
            for (int i = 0; i < ripples; ++i) {
                const float y = draws.Between(box.y + 2, box.Bottom() - 2);
                const float t = (y - box.y) / box.h;
                // Ripples grow longer, and below thicker, towards the bottom, which reads as
                // nearer water: the factor runs from 0.5 at the top to 1.5.
                const float length = box.w * draws.Between(0.05f, 0.22f) * (0.5f + t);
                const float x = draws.Between(box.x, box.Right() - length);
                shine.push_back(Ellipse(x + length / 2, y, length / 2, std::max(0.6f, 0.4f + 1.2f * t)));
            }
            Fill(layer, shine, Times(Lighten(Mix(top, bottom, 0.5f), 0.55f), 0.45f));
        } else if (kind == "rays") {
            const Px c = colourArg(0);
            Draws draws(seed + 11);
            for (int i = 0; i < 4; ++i) {
                // The four shafts start near 15, 37, 59 and 81 percent of the width, each moved by
                // up to 5 percent.
                const float x = box.x + box.w * (0.15f + 0.22f * static_cast<float>(i) + draws.Between(-0.05f, 0.05f));
                const float w1 = box.w * draws.Between(0.03f, 0.06f);
                const float w2 = box.w * draws.Between(0.08f, 0.14f);
                const float skew = box.w * 0.12f;
                // Each shaft widens downwards and leans to the right. They are filled one at a
                // time, so where two overlap the light adds up; each fades from 35 percent at the
                // top to about 5 at the bottom.
                Fill(layer, {{{x - w1, box.y}, {x + w1, box.y}, {x + skew + w2, box.Bottom()}, {x + skew - w2, box.Bottom()}}},
                     [&](float, float y) { return Times(c, 0.35f * (1.0f - 0.85f * Clamp01((y - box.y) / box.h))); });
            }
        } else if (kind == "vignette") {
            const float strength = Clamp01(std::strtof(step.args[0].c_str(), nullptr) / 100.0f);
            ForBox(layer, box, [&](int x, int y, float cover) {
                const float dx = (static_cast<float>(x) + 0.5f - box.CentreX()) / (box.w / 2);
                const float dy = (static_cast<float>(y) + 0.5f - box.CentreY()) / (box.h / 2);
                // Inside a squared distance of 0.35 nothing is darkened. The middle of a side, at
                // 1, gets about 0.39 of the strength and a corner, at 2, all of it.
                const float d = Clamp01((dx * dx + dy * dy - 0.35f) / 1.65f);
                // The pixel is darkened in place rather than covered with black, so its coverage
                // stays and clear parts of the picture remain clear.
                Px& p = layer.At(x, y);
                const float k = 1.0f - strength * d * cover;
                p = {p.r * k, p.g * k, p.b * k, p.a};
            });
        } else if (kind == "arch") {
            const Px c = colourArg(0);
            const auto archContour = [](const Box& b) {
                // The height of the curved part: half the width for a round arch, flattened in low
                // boxes so that at least 40 percent of the height is left for the straight sides.
                const float r = std::min(b.w / 2, b.h * 0.6f);
                Contour a = {{b.x, b.Bottom()}};
                const int steps = 32;
                for (int i = 0; i <= steps; ++i) {
                    // From half a turn to a full one: with y growing downwards this goes from the
                    // left side over the top to the right.
                    const float t = kPi + kPi * static_cast<float>(i) / steps;
                    a.push_back({b.CentreX() + (b.w / 2) * std::cos(t), b.y + r + r * std::sin(t)});
                }
                a.push_back({b.Right(), b.Bottom()});
                return a;
            };
            Fill(layer, {archContour(box)}, Shade(c, 0.45f));
            const float t = std::max(1.0f, std::min(box.w, box.h) * 0.03f);
            const Box stone = box.Inset(t);
            // Adding t to the height brings the stone back down to the box's bottom, so the dark
            // outline runs up the sides and over the top but not along the foot.
            Fill(layer, {archContour({stone.x, stone.y, stone.w, stone.h + t})}, [&](float x, float y) {
                return Shade(c, 0.78f + 0.35f * Fbm(x / 9.0f, y / 9.0f, seed));
            });
            const float inset = box.w * 0.17f;
            // The opening is inset at the sides and the top only and stands on the same ground
            // line as the stone.
            const Box opening{box.x + inset, box.y + inset, box.w - 2 * inset, box.h - inset};
            Fill(layer, {archContour(opening)}, [&](float, float y) {
                const float k = Clamp01((y - opening.y) / opening.h);
                return Mix(Px{0.03f, 0.025f, 0.02f, 1.0f}, Px{0.12f, 0.09f, 0.06f, 1.0f}, k * k);
            });
        } else if (kind == "column") {
            const Px c = colourArg(0);
            // The shaft runs from 10 to 90 percent of the height. The head ends at 12 and the foot
            // begins at 89, so both overlap it and, drawn later, hide its ends.
            const Box shaft{box.x + box.w * 0.2f, box.y + box.h * 0.1f, box.w * 0.6f, box.h * 0.8f};
            Fill(layer, {Rect(shaft)}, [&](float x, float y) {
                const float across = (x - shaft.x) / shaft.w;
                // A half sine across the width makes the shaft look round, and the falling factor
                // darkens its right side.
                const float light = 0.55f + 0.6f * std::sin(across * kPi) * (1.0f - 0.35f * across);
                // The sine is near zero at the quarter points and at both sides, where narrow dark
                // grooves appear.
                const float flute = std::abs(std::sin(across * kPi * 4.0f)) < 0.18f ? 0.75f : 1.0f;
                return Shade(c, light * flute * (0.92f + 0.16f * Fbm(x / 5.0f, y / 30.0f, seed)));
            });
            Block(layer, {box.x, box.y, box.w, box.h * 0.12f}, c, 0.1f, false, seed);
            Block(layer, {box.x + box.w * 0.05f, box.y + box.h * 0.89f, box.w * 0.9f, box.h * 0.11f}, c, 0.1f, false,
                  seed + 1);
        } else if (kind == "pyramid") {
            const Px c = colourArg(0);
            const int tiers = std::clamp(static_cast<int>(OptionNumber(step, "tiers", 5.0f, 1)), 1, 20);
            const float body = box.h * 0.78f;
            const float tier = body / static_cast<float>(tiers);
            // Built from the ground up, each tier narrower than the last: with five tiers the
            // widths go from the full box to about half of it.
            for (int k = 0; k < tiers; ++k) {
                const float t = static_cast<float>(k) / static_cast<float>(tiers);
                const float w = box.w * (1.0f - 0.62f * t);
                // The extra 2 percent of height hangs below the tier's own line and overlaps the
                // one under it, so no seam shows through between them.
                Block(layer, {box.CentreX() - w / 2, box.Bottom() - tier * static_cast<float>(k + 1), w, tier * 1.02f},
                      Shade(c, 0.9f + 0.1f * t), 0.04f, false, seed + k);
            }
            const float stairW = box.w * 0.14f;
            const Box stair{box.CentreX() - stairW / 2, box.Bottom() - body, stairW, body};
            Fill(layer, {Rect(stair)}, [&](float, float y) {
                // Four steps to a tier, counted from the ground, each at least 1.5 pixels high.
                // The lowest quarter of each step is dark and separates it from the next.
                const float phase = std::fmod((stair.Bottom() - y) / std::max(1.5f, tier / 4.0f), 1.0f);
                return Shade(Lighten(c, 0.12f), phase < 0.25f ? 0.7f : 1.0f);
            });
            // The shrine takes the 22 percent of the height the tiers leave free and stands
            // directly on the topmost.
            const Box shrine{box.CentreX() - box.w * 0.13f, box.y, box.w * 0.26f, box.h - body};
            Block(layer, shrine, Shade(c, 1.05f), 0.05f, false, seed + 50);
            const Box door{shrine.CentreX() - shrine.w * 0.16f, shrine.y + shrine.h * 0.38f, shrine.w * 0.32f, shrine.h * 0.62f};
            Fill(layer, {Rect(door)}, Px{0.05f, 0.04f, 0.03f, 1.0f});
        } else if (kind == "stal") {
            const Px c = colourArg(0);
            const int count = std::max(1, static_cast<int>(OptionNumber(step, "count", 1.0f, 1)));
            const bool up = HasOption(step, "up", 1);
            Draws draws(seed);
            for (int i = 0; i < count; ++i) {
                const float slot = box.w / static_cast<float>(count);
                // A single stalactite fills its box without chance. Several share the width in
                // equal slots and vary in width, length and position, so neighbours may overlap.
                const float width = count == 1 ? box.w * 0.96f : slot * draws.Between(0.6f, 1.25f);
                const float length = count == 1 ? box.h : box.h * draws.Between(0.45f, 1.0f);
                const float x = box.x + slot * (static_cast<float>(i) + 0.5f) + (count == 1 ? 0.0f : draws.Between(-0.2f, 0.2f) * slot);
                Contour cone;
                const int steps = 24;
                // t runs from 0 at the root to 1 at the tip; only this line decides whether the
                // shape hangs or stands.
                const auto yAt = [&](float t) { return up ? box.Bottom() - length * t : box.y + length * t; };
                for (int k = 0; k <= steps; ++k) {
                    const float t = static_cast<float>(k) / steps;
                    // The power of 0.75 gives slightly bulging sides: halfway along, the width is
                    // still about 0.59 of the root's. This loop goes down one side, the next comes
                    // back up the other.
                    cone.push_back({x - width / 2 * std::pow(1.0f - t, 0.75f), yAt(t)});
                }
                for (int k = steps; k >= 0; --k) {
                    const float t = static_cast<float>(k) / steps;
                    cone.push_back({x + width / 2 * std::pow(1.0f - t, 0.75f), yAt(t)});
                }
                const int s = seed + i * 13;
                Fill(layer, {cone}, [&, x, width, length, s](float px, float py) {
                    const float t = Clamp01(std::abs(py - (up ? box.Bottom() : box.y)) / length);
                    // The same outline formula finds the width at this pixel. The floor of half a
                    // pixel avoids dividing by zero at the tip.
                    const float half = std::max(0.5f, width / 2 * std::pow(1.0f - t, 0.75f));
                    const float across = std::clamp((px - x) / half, -1.0f, 1.0f);
                    // The square root is the height of a round cross-section, brightest in the
                    // middle; the last term darkens the right side.
                    const float light = 0.62f + 0.5f * std::sqrt(std::max(0.0f, 1.0f - across * across)) - 0.18f * across;
                    const float streak = 0.88f + 0.24f * Fbm(px / 3.0f, py / 18.0f, s);
                    return Shade(c, light * streak);
                });
            }
        } else if (kind == "wheel") {
            const Px c = colourArg(0);
            const int spokes = std::max(0, static_cast<int>(OptionNumber(step, "spokes", 6.0f, 1)));
            const float cx = box.CentreX();
            const float cy = box.CentreY();
            const float rx = box.w / 2;
            const float ry = box.h / 2;
            const float t = std::min(rx, ry) * 0.16f;
            const ColourAt lit = [&](float x, float y) {
                const float k = 1.0f - 0.35f * Clamp01((y - box.y) / box.h) + 0.12f * (Fbm(x / 6.0f, y / 6.0f, seed) - 0.5f);
                return Shade(c, k);
            };
            // The order of drawing hides the joins: spokes first, then the rim over their outer
            // ends, then the hub over the middle where they meet.
            std::vector<Contour> spokeShapes;
            for (int i = 0; i < spokes; ++i) {
                // The first spoke points straight down, since y grows downwards, and the others
                // follow at equal angles.
                const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(spokes) + kPi / 2;
                AddSegment(spokeShapes, {cx, cy}, {cx + (rx - t) * std::cos(a), cy + (ry - t) * std::sin(a)}, t * 0.8f);
            }
            Fill(layer, spokeShapes, [&](float x, float y) { return Shade(lit(x, y), 0.85f); });
            Fill(layer, {Ellipse(cx, cy, rx, ry), Reversed(Ellipse(cx, cy, rx - t, ry - t))}, Shade(c, 0.45f));
            // One pixel narrower on both sides than the dark ring before it, which leaves that
            // ring visible as an outline.
            Fill(layer, {Ellipse(cx, cy, rx - 1, ry - 1), Reversed(Ellipse(cx, cy, rx - t + 1, ry - t + 1))}, lit);
            Fill(layer, {Ellipse(cx, cy, t * 1.5f, t * 1.5f)}, Shade(c, 0.45f));
            Fill(layer, {Ellipse(cx, cy, t * 1.2f, t * 1.2f)}, lit);
            Fill(layer, {Ellipse(cx, cy, t * 0.45f, t * 0.45f)}, Shade(c, 0.35f));
        } else if (kind == "gem") {
            const Px c = colourArg(0);
            const Box& b = box;
            // The corners of the gem: two on top, two at the widest line, two inside it where the
            // facets meet, and the tip at the bottom.
            const Vec tl{b.x + b.w * 0.25f, b.y + b.h * 0.08f}, tr{b.x + b.w * 0.75f, b.y + b.h * 0.08f};
            const Vec gl{b.x + b.w * 0.02f, b.y + b.h * 0.36f}, gr{b.x + b.w * 0.98f, b.y + b.h * 0.36f};
            const Vec ml{b.x + b.w * 0.38f, b.y + b.h * 0.36f}, mr{b.x + b.w * 0.62f, b.y + b.h * 0.36f};
            const Vec tip{b.x + b.w * 0.5f, b.y + b.h * 0.96f};
            // The whole silhouette in a dark shade; the facets drawn over it are a little smaller
            // and leave it as an outline.
            Fill(layer, {{tl, tr, gr, tip, gl}}, Shade(c, 0.4f));
            const float e = std::max(0.6f, b.w * 0.03f);
            // Pulls a point towards the centre in proportion to its distance: one on the box's
            // edge moves by e, one in the centre stays. The facets use the same moved corners, so
            // they still meet one another.
            const auto in = [&](Vec v) { return Vec{v.x + (b.CentreX() - v.x) * e / b.w * 2, v.y + (b.CentreY() - v.y) * e / b.h * 2}; };
            Fill(layer, {{in(tl), in(tr), in(mr), in(ml)}}, Lighten(c, 0.45f));
            Fill(layer, {{in(tl), in(ml), in(gl)}}, Lighten(c, 0.2f));
            Fill(layer, {{in(tr), in(gr), in(mr)}}, Shade(c, 0.85f));
            Fill(layer, {{in(gl), in(ml), in(tip)}}, Shade(c, 0.95f));
            Fill(layer, {{in(ml), in(mr), in(tip)}}, Shade(c, 0.75f));
            Fill(layer, {{in(mr), in(gr), in(tip)}}, Shade(c, 0.55f));
            const float s = b.w * 0.09f;
            // The middle of a four-pointed glint: its long points reach s, with short notches at a
            // quarter of that between them.
            const Vec sp{b.x + b.w * 0.36f, b.y + b.h * 0.2f};
            Fill(layer, {{{sp.x, sp.y - s}, {sp.x + s * 0.25f, sp.y - s * 0.25f}, {sp.x + s, sp.y}, {sp.x + s * 0.25f, sp.y + s * 0.25f},
                          {sp.x, sp.y + s}, {sp.x - s * 0.25f, sp.y + s * 0.25f}, {sp.x - s, sp.y}, {sp.x - s * 0.25f, sp.y - s * 0.25f}}},
                 Px{0.95f, 0.95f, 0.95f, 0.95f});
        } else if (kind == "pipe") {
            const bool corner = step.args[0] == "corner";
            const Px c = ParseColour(step.args[1]);
            const float radius = corner ? std::min(box.w, box.h) * 0.17f : box.w * 0.4f;
            // The bend is a quarter circle round the box's top left corner. With half the shorter
            // side as its radius it meets the left and top edges in their middles when the box is
            // square.
            const float bend = std::min(box.w, box.h) / 2.0f;
            ForBox(layer, box, [&](int x, int y, float cover) {
                const float px = static_cast<float>(x) + 0.5f;
                const float py = static_cast<float>(y) + 0.5f;
                float d;
                bool flange;
                if (corner) {
                    const float dx = px - box.x;
                    const float dy = py - box.y;
                    // d is the signed distance from the pipe's middle line, for the bend as for
                    // the straight piece, so the shading below serves both.
                    d = std::hypot(dx, dy) - bend;
                    const float angle = std::atan2(dy, dx);
                    // The angle is 0 along the top edge and a quarter turn along the left one, so
                    // this marks about 11 degrees at each end as the thicker collar.
                    flange = angle < 0.2f || angle > kPi / 2 - 0.2f;
                } else {
                    d = px - box.CentreX();
                    flange = py - box.y < box.h * 0.1f || box.Bottom() - py < box.h * 0.1f;
                }
                const float r = flange ? std::min(radius * 1.22f, corner ? radius * 1.22f : box.w / 2) : radius;
                // Coverage falls from 1 to 0 over one pixel at the pipe's side, which smooths the
                // edge without a contour.
                const float coverage = Clamp01(r - std::abs(d) + 0.5f) * cover;
                if (coverage <= 0.0f)
                    return;
                // The soft edge reaches half a pixel past r, where d / r exceeds 1; without the
                // clamp the square root below would get a negative number.
                const float n = std::clamp(d / r, -1.0f, 1.0f);
                // A round cross-section of light plus a narrow bright streak at n = -0.35, left of
                // the middle on a straight piece and on the inner side of a bend.
                float light = 0.42f + 0.5f * std::sqrt(1.0f - n * n) + 0.35f * std::exp(-((n + 0.35f) * (n + 0.35f)) / 0.03f);
                if (flange)
                    light *= 0.82f;
                if (std::abs(d) > r - 1.2f)
                    light *= 0.6f;
                layer.Over(x, y, Times(Shade(c, light), coverage));
            });
        } else if (kind == "pointer") {
            const Px c = colourArg(0);
            const auto p = [&](float fx, float fy) { return Vec{box.x + fx * box.w, box.y + fy * box.h}; };
            Contour arrow = {p(0.04f, 0.03f), p(0.04f, 0.8f), p(0.22f, 0.63f), p(0.37f, 0.95f),
                             p(0.51f, 0.89f), p(0.36f, 0.58f), p(0.6f, 0.58f)};
            // The outline unites the arrow with segments that turn like Rect and Ellipse. Were the
            // arrow to turn the other way, the windings would cancel where they overlap and leave
            // holes.
            if (SignedArea(arrow) < 0.0f)
                arrow = Reversed(arrow);
            std::vector<Contour> outline;
            const float width = std::max(1.5f, box.w * 0.08f);
            for (std::size_t i = 0; i < arrow.size(); ++i)
                AddSegment(outline, arrow[i], arrow[(i + 1) % arrow.size()], width);
            // The segments only trace the border; adding the arrow fills its inside too, so the
            // colour drawn next has dark ground under its soft edges.
            outline.push_back(arrow);
            Fill(layer, outline, Px{0.02f, 0.02f, 0.02f, 1.0f});
            Fill(layer, {arrow}, c);
        } else if (kind == "arrow") {
            const Px c = colourArg(0);
            // Pointing up; the other ways turn the unit square.
            const int turns = HasOption(step, "right", 1) ? 1 : HasOption(step, "down", 1) ? 2 : HasOption(step, "left", 1) ? 3 : 0;
            const auto p = [&](float fx, float fy) {
                // Each pass is a quarter turn clockwise of the unit square. The tip at (0.5, 0.04)
                // goes to (0.96, 0.5) pointing right, then to (0.5, 0.96) down, then to (0.04,
                // 0.5) left.
                for (int i = 0; i < turns; ++i) {
                    const float t = fx;
                    fx = 1.0f - fy;
                    fy = t;
                }
                return Vec{box.x + fx * box.w, box.y + fy * box.h};
            };
            Contour arrow = {p(0.5f, 0.04f), p(0.94f, 0.5f), p(0.68f, 0.5f), p(0.68f, 0.96f),
                             p(0.32f, 0.96f), p(0.32f, 0.5f), p(0.06f, 0.5f)};
            // Needed for the same reason as in the pointer: the outline's pieces must all turn one
            // way.
            if (SignedArea(arrow) < 0.0f)
                arrow = Reversed(arrow);
            std::vector<Contour> outline;
            const float width = std::max(1.5f, std::min(box.w, box.h) * 0.07f);
            for (std::size_t i = 0; i < arrow.size(); ++i)
                AddSegment(outline, arrow[i], arrow[(i + 1) % arrow.size()], width);
            outline.push_back(arrow);
            Fill(layer, outline, Shade(c, 0.35f));
            Fill(layer, {arrow}, [&](float x, float y) {
                // For left and right arrows the gradient runs across and otherwise down, starting
                // light at the box's left or top.
                const float t = turns % 2 ? (x - box.x) / box.w : (y - box.y) / box.h;
                return Mix(Lighten(c, 0.3f), Shade(c, 0.8f), Clamp01(t));
            });
        } else if (kind == "labwalls") {
            const Px c = colourArg(0);
            // Sixteen tiles lie side by side over the box, each cut into quarters numbered from
            // left to right, the upper two first.
            const float frame = box.w / 16.0f;
            for (int index = 0; index < 16; ++index)
                for (int quarter = 0; quarter < 4; ++quarter) {
                    if (!LabTileWall(index, quarter))
                        continue;
                    // In a box 1024 wide a tile is 64 pixels, so quarter 3 of tile 3 begins at 3 *
                    // 64 + 32 = 224, in the lower half.
                    const Box q{box.x + frame * static_cast<float>(index) + (quarter % 2) * frame / 2,
                                box.y + (quarter / 2) * box.h / 2, frame / 2, box.h / 2};
                    // The seed differs for each quarter, so the stones do not repeat one texture.
                    Block(layer, q, c, 0.06f, false, seed + index * 4 + quarter);
                }
        } else if (kind == "line") {
            const Px c = colourArg(0);
            const float width = std::max(0.5f, std::strtof(step.args[1].c_str(), nullptr));
            const bool rising = HasOption(step, "rising", 2);
            std::vector<Contour> line;
            // The ends are round and centred on the box's corners, so they reach half the width
            // beyond it.
            AddSegment(line, {box.x, rising ? box.Bottom() : box.y}, {box.Right(), rising ? box.y : box.Bottom()}, width);
            Fill(layer, line, c);
        } else {
            // Reached by a kind without a branch above. cels does not come here, because Paint
            // handles it itself.
            error = "the painter has no step " + kind;
            return false;
        }
        return true;
    }
};

// The font is not opened here but at the first glyph, so a wrong path shows only then, and
// pictures without emoji need no font.
PicturePainter::PicturePainter(std::string fontPath) : mImpl(std::make_unique<Impl>())
{
    mImpl->fontPath = std::move(fontPath);
}

// Defined in this place because destroying the pointer needs the full definition of Impl.
PicturePainter::~PicturePainter() = default;

// Loads the glyphs into the cache ahead of painting, so a missing font or picture is reported
// early. It stops at the first failure and keeps what it has loaded; an empty set succeeds without
// opening the font.
bool PicturePainter::Preload(const std::set<std::uint32_t>& codePoints, std::string& error)
{
    for (const std::uint32_t point : codePoints)
        if (!mImpl->Glyph(point, error))
            return false;
    return true;
}

// Lays the steps over the canvas's present content. The canvas is written only after the last
// step, so when this returns false it is as it was before.
bool PicturePainter::Paint(Canvas& canvas, const PictureSteps& steps, std::string& error)
{
    // A full-screen picture is painted at half its size and scaled up: as soft as the locations'
    // backgrounds, which the scenes draw at twice their size, and a quarter of the work.
    const int scale = canvas.width >= kHalvedWidth && canvas.height >= kHalvedHeight && canvas.width % 2 == 0 &&
                              canvas.height % 2 == 0
                          ? 2
                          : 1;
    // The canvas holds 0xAARRGGBB with plain colours; here they are multiplied by alpha for the
    // layer.
    const auto premultiplied = [&canvas](int x, int y) {
        const std::uint32_t p = canvas.At(x, y);
        const float a = static_cast<float>(p >> 24) / 255.0f;
        return Px{static_cast<float>((p >> 16) & 0xFF) / 255.0f * a, static_cast<float>((p >> 8) & 0xFF) / 255.0f * a,
                  static_cast<float>(p & 0xFF) / 255.0f * a, a};
    };
    Layer layer(canvas.width / scale, canvas.height / scale);
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x) {
            // With scale 2 a layer pixel is the mean of four canvas pixels, taken premultiplied so
            // that clear ones do not tint it; with scale 1 it is the pixel itself.
            Px sum;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    const Px p = premultiplied(x * scale + dx, y * scale + dy);
                    sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
                }
            layer.At(x, y) = Times(sum, 1.0f / static_cast<float>(scale * scale));
        }
    int cels = 1;
    for (const PictureStep& step : steps) {
        if (step.kind == "cels") {
            // Applies to the steps that follow, until another cels step. Steps before it are drawn
            // once over the whole image. A count of 0 is taken as 1, since the width is divided by
            // it.
            cels = std::max(1, std::atoi(step.args[0].c_str()));
            continue;
        }
        const float celWidth = static_cast<float>(layer.width) / static_cast<float>(cels);
        for (int cel = 0; cel < cels; ++cel) {
            // Fractions of the cel become layer pixels: with a layer 400 wide and 4 cels, a step
            // at left 0.25 and width 0.5 lies in cel 2 at 225, 50 wide. Boxes are clipped to the
            // layer but not to the cel, so one that runs over its cel's side also marks the
            // neighbour.
            const Box box{celWidth * static_cast<float>(cel) + step.left * celWidth, step.top * static_cast<float>(layer.height),
                          step.width * celWidth, step.height * static_cast<float>(layer.height)};
            if (!mImpl->Step(layer, step, box, cel, error))
                return false;
        }
    }
    const auto packed = [](const Px& p) {
        const float a = Clamp01(p.a);
        // Undoes the premultiplication. The clamp catches quotients that rounding puts just above
        // 1, and adding 0.5 before the cut to a whole number rounds to the nearest.
        const auto channel = [a](float v) {
            return static_cast<std::uint32_t>((a > 0.0f ? Clamp01(v / a) * 255.0f : 0.0f) + 0.5f);
        };
        const auto alpha = static_cast<std::uint32_t>(a * 255.0f + 0.5f);
        // A pixel whose alpha rounds to 0 becomes plain 0, so no leftover colour stays in clear
        // parts.
        return alpha ? alpha << 24 | channel(p.r) << 16 | channel(p.g) << 8 | channel(p.b) : 0u;
    };
    // The centre of the last pixel. Sampling past it would blend in the clear border that Bilinear
    // assumes and fade the canvas's edge.
    const float maxU = static_cast<float>(layer.width) - 0.5f;
    const float maxV = static_cast<float>(layer.height) - 0.5f;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            if (scale == 1) {
                canvas.At(x, y) = packed(layer.At(x, y));
                continue;
            }
            // Maps canvas pixel centres onto the half-size layer: x = 0 gives 0.25, held at 0.5,
            // and x = 1 gives 0.75, a quarter of the way from layer pixel 0 to 1.
            const float u = std::clamp((static_cast<float>(x) + 0.5f) / 2.0f, 0.5f, maxU);
            const float v = std::clamp((static_cast<float>(y) + 0.5f) / 2.0f, 0.5f, maxV);
            canvas.At(x, y) = packed(Bilinear(layer, u, v));
        }
    return true;
}

} // namespace Brio::DataGen
