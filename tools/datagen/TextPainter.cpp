/*
 * Opens the DejaVu faces once and turns code points into 8-bit coverage bitmaps, which are then
 * measured, blended over a canvas or packed into a font sheet. Open has to succeed before Use, and
 * Use before any measuring or drawing. Use sets the size on the FreeType face itself and notes the
 * face in mFace, which the const methods read. Render is the common step under Width, Draw and
 * DrawFontSheet. It writes into the face's single glyph slot, so its result is copied out before
 * the next glyph is loaded.
 */
#include "tools/datagen/TextPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Brio::DataGen {

namespace {

constexpr const char* kFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kPackage = "fonts-dejavu-core";
// The order must match the enumerators of Typeface, because Use casts the enumerator straight to
// an index into the faces.
constexpr std::array<const char*, 4> kFiles = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf",
                                               "DejaVuSerif-Bold.ttf"};
constexpr char32_t kReplacement = 0xFFFD;

// FreeType gives lengths in 64ths of a pixel; adding 32 before the shift rounds to the nearest
// pixel: 90 gives 122 >> 6 = 1, and 96 gives 128 >> 6 = 2.
int Pixels26(FT_Pos value)
{
    return static_cast<int>((value + 32) >> 6);
}

} // namespace

struct TextPainter::Library {
    FT_Library library = nullptr;
    std::array<FT_Face, kFiles.size()> faces{};

    // Faces go before the library that owns them, since FT_Done_FreeType releases whatever faces
    // are left. The null checks let a half-opened set be destroyed.
    ~Library()
    {
        for (FT_Face face : faces)
            if (face)
                FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

bool ParseTypeface(const std::string& name, Typeface& out)
{
    static const std::pair<const char*, Typeface> kNames[] = {
        {"sans", Typeface::Sans},
        {"sans-bold", Typeface::SansBold},
        {"serif", Typeface::Serif},
        {"serif-bold", Typeface::SerifBold},
    };
    // The match is exact and case-sensitive; out keeps its old value when no name matches.
    for (const auto& [text, face] : kNames)
        if (name == text) {
            out = face;
            return true;
        }
    return false;
}

const char* TypefaceFolder()
{
    return kFolder;
}

std::u32string DecodeUtf8(const std::string& text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
        // cannot start a sequence, such as a stray continuation byte.
        int extra = byte < 0x80 ? 0 : (byte & 0xE0) == 0xC0 ? 1 : (byte & 0xF0) == 0xE0 ? 2 : (byte & 0xF8) == 0xF0 ? 3 : -1;
        char32_t c = extra == 0 ? byte : extra == 1 ? byte & 0x1F : extra == 2 ? byte & 0x0F : byte & 0x07;
        // The last continuation byte must still lie inside the text, so a sequence cut off at the
        // end is refused before it is read.
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0x03 << 6 |
            // 0x29 = 0xE9.
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(kReplacement);
            // Only one byte is passed over, so a good character right after a broken sequence is
            // still read. A trailing E2 82 gives two replacements.
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

TextPainter::TextPainter() = default;
TextPainter::~TextPainter() = default;

bool TextPainter::Open(std::string& error)
{
    // Everything is opened into a local object and handed over at the end, so a failure releases
    // what was opened and leaves the painter's earlier state alone.
    auto library = std::make_unique<Library>();
    if (FT_Init_FreeType(&library->library) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
        const std::string path = std::string(kFolder) + kFiles[i];
        if (FT_New_Face(library->library, path.c_str(), 0, &library->faces[i]) != 0) {
            library->faces[i] = nullptr;
            error = "cannot open the typeface " + path + " (Debian package " + kPackage + ")";
            return false;
        }
    }
    mLibrary = std::move(library);
    // The new faces have no size yet, so Use must be called again.
    mFace = -1;
    return true;
}

bool TextPainter::Use(Typeface face, int pixelSize)
{
    // A refused call leaves mFace as it was. The width of 0 passed to FreeType means the same as
    // the height.
    const int index = static_cast<int>(face);
    if (!mLibrary || pixelSize < 1 || pixelSize > 512 ||
        FT_Set_Pixel_Sizes(mLibrary->faces[static_cast<std::size_t>(index)], 0, static_cast<FT_UInt>(pixelSize)) != 0)
        return false;
    mFace = index;
    return true;
}

LineMetrics TextPainter::Metrics() const
{
    LineMetrics out;
    if (mFace < 0)
        return out;
    const FT_Size_Metrics& m = mLibrary->faces[static_cast<std::size_t>(mFace)]->size->metrics;
    out.ascent = Pixels26(m.ascender);
    // FreeType counts the descender as negative below the baseline; LineMetrics holds it as a
    // positive distance.
    out.descent = -Pixels26(m.descender);
    out.lineHeight = Pixels26(m.height);
    return out;
}

bool TextPainter::HasGlyph(char32_t c) const
{
    return mFace >= 0 && FT_Get_Char_Index(mLibrary->faces[static_cast<std::size_t>(mFace)], c) != 0;
}

bool TextPainter::Render(char32_t c, GlyphImage& out) const
{
    // Cleared first, so a failed call leaves an empty image. A space succeeds with no pixels but
    // with an advance.
    out = GlyphImage();
    if (mFace < 0)
        return false;
    FT_Face face = mLibrary->faces[static_cast<std::size_t>(mFace)];
    const FT_UInt index = FT_Get_Char_Index(face, c);
    // Index 0 is the typeface's own missing-glyph picture; it is refused here so that the caller
    // can choose between a replacement and an error.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.advance = Pixels26(face->glyph->advance.x);
    out.coverage.resize(std::size_t(out.width) * std::size_t(out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Rows are pitch bytes apart, which may differ from the width. In a one-bit bitmap the
            // leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
            const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            out.coverage[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] =
                bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0) : row[x];
        }
    return true;
}

int TextPainter::Width(const std::u32string& text) const
{
    int width = 0;
    GlyphImage glyph;
    // Uses the same fallback as Draw, and skips a character when the replacement is missing too,
    // so the measured width agrees with the pen's movement there.
    for (const char32_t c : text)
        if (Render(c, glyph) || Render(kReplacement, glyph))
            width += glyph.advance;
    return width;
}

void TextPainter::Draw(Canvas& canvas, int x, int baseline, const std::u32string& text, std::uint32_t argb) const
{
    const std::uint32_t alpha = argb >> 24;
    GlyphImage glyph;
    for (const char32_t c : text) {
        if (!Render(c, glyph) && !Render(kReplacement, glyph))
            continue;
        for (int gy = 0; gy < glyph.height; ++gy)
            for (int gx = 0; gx < glyph.width; ++gx) {
                const int px = x + glyph.left + gx, py = baseline - glyph.top + gy;
                // Clipping is per pixel, so text may start or end outside the canvas while the pen
                // still advances.
                if (px < 0 || py < 0 || px >= canvas.width || py >= canvas.height)
                    continue;
                const std::uint32_t cover =
                    glyph.coverage[std::size_t(gy) * std::size_t(glyph.width) + std::size_t(gx)] * alpha / 255;
                if (cover == 0)
                    continue;
                std::uint32_t& p = canvas.At(px, py);
                const std::uint32_t below = p >> 24;
                // The usual "over" rule: cover 128 on an opaque pixel gives 128 + 255 * 127 / 255
                // = 255. As cover is at least 1 here, outA is never zero in the division below.
                const std::uint32_t outA = cover + below * (255 - cover) / 255;
                std::uint32_t out = outA << 24;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const std::uint32_t top = (argb >> shift) & 0xFF, under = (p >> shift) & 0xFF;
                    // Colours are stored without alpha multiplied in, so each side is weighted by
                    // its alpha and the sum divided by outA. White at cover 128 over opaque black
                    // gives 128.
                    const std::uint32_t mixed = (top * cover + under * below * (255 - cover) / 255) / outA;
                    out |= std::min<std::uint32_t>(mixed, 255) << shift;
                }
                p = out;
            }
        x += glyph.advance;
    }
}

std::vector<std::uint8_t> GrowCoverage(const std::vector<std::uint8_t>& coverage, int width, int height, int radius)
{
    const int w = width + 2 * radius, h = height + 2 * radius;
    std::vector<std::uint8_t> out(std::size_t(std::max(0, w)) * std::size_t(std::max(0, h)), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double best = 0.0;
            for (int dy = -radius - 1; dy <= radius + 1; ++dy)
                for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
                    // The result is shifted by radius against the source, so its pixel (radius,
                    // radius) lies over source pixel (0, 0).
                    const int sx = x - radius + dx, sy = y - radius + dy;
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                        continue;
                    // Full strength within the radius, fading over the next pixel.
                    const double reach = std::clamp(radius + 1.0 - std::sqrt(double(dx * dx + dy * dy)), 0.0, 1.0);
                    // With radius 1 a full neighbour counts 255 straight across and 0.586 * 255,
                    // so 149, diagonally. With radius 0 the coverage comes back unchanged.
                    best = std::max(best, reach * coverage[std::size_t(sy) * std::size_t(width) + std::size_t(sx)]);
                }
            out[std::size_t(y) * std::size_t(w) + std::size_t(x)] = static_cast<std::uint8_t>(std::lround(best));
        }
    return out;
}

bool DrawFontSheet(TextPainter& painter, const FontStyle& style, const std::string& imageName, FontSheet& out,
                   std::string& error)
{
    if (!painter.Use(style.face, style.pixelSize)) {
        error = "the typeface refuses the size " + std::to_string(style.pixelSize);
        return false;
    }
    const LineMetrics line = painter.Metrics();
    // A negative outline counts as none.
    const int rim = std::max(0, style.outline);
    std::vector<SheetGlyph> glyphs;
    for (const char32_t c : FontCharacters()) {
        GlyphImage image;
        if (!painter.Render(c, image)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            error = std::string("the typeface has no glyph ") + code;
            return false;
        }
        SheetGlyph glyph;
        glyph.code = c;
        // The rim widens the pen's step by a pixel, so that neighbours' rims do not cover ink.
        glyph.advance = image.advance + (rim ? 1 : 0);
        if (image.width > 0 && image.height > 0) {
            glyph.width = image.width + 2 * rim;
            glyph.height = image.height + 2 * rim;
            glyph.offsetX = image.left - rim;
            // The rim raises both the line's ascent and the glyph's top, so it cancels out: ascent
            // 15, top 12 and rim 1 give 16 - 13 = 3.
            glyph.offsetY = line.ascent - image.top;
            const std::vector<std::uint8_t> grown = GrowCoverage(image.coverage, image.width, image.height, rim);
            glyph.pixels.resize(grown.size());
            for (int y = 0; y < glyph.height; ++y)
                for (int x = 0; x < glyph.width; ++x) {
                    const std::size_t at = std::size_t(y) * std::size_t(glyph.width) + std::size_t(x);
                    const int ix = x - rim, iy = y - rim;
                    const std::uint32_t ink = ix >= 0 && iy >= 0 && ix < image.width && iy < image.height
                                                  ? image.coverage[std::size_t(iy) * std::size_t(image.width) + std::size_t(ix)]
                                                  : 0;
                    // The game takes a font picture's alpha from its blue channel: blue carries
                    // ink and rim together, red and green the ink alone. So the ink draws in the
                    // text's colour and the rim in the text's blue part only: black under a dark
                    // text, deep blue under a light one.
                    const std::uint32_t alpha = ink + grown[at] * (255 - ink) / 255;
                    // Full ink gives 0xFFFFFFFF and full rim without ink 0xFF0000FF; a pixel with
                    // neither is wholly zero.
                    glyph.pixels[at] = alpha ? alpha << 24 | ink << 16 | ink << 8 | alpha : 0;
                }
        }
        glyphs.push_back(std::move(glyph));
    }
    SheetMetrics metrics;
    // The ascent must grow by the same rim that offsetY assumes, or the glyphs would sit off the
    // baseline.
    metrics.ascent = line.ascent + rim;
    metrics.lineSpacing = line.lineHeight + rim;
    metrics.pointSize = style.pixelSize;
    out = PackFontSheet(glyphs, metrics, imageName);
    return true;
}

} // namespace Brio::DataGen
