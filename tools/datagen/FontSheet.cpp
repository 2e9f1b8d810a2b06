/*
 * Lays glyph pictures out in one image and writes the script that tells a font loader where each
 * lies. PackFontSheet first gives the glyphs places, since the image's height is known only
 * afterwards, then copies the pixels and builds the script's lists in the same pass.
 * BuildPixelFontSheet makes its glyphs from the embedded font and hands them to that packer.
 */
#include "tools/datagen/FontSheet.h"

#include "tools/datagen/PixelFont.h"

#include <algorithm>

namespace Brio::DataGen {

namespace {

constexpr int kSheetWidth = 512;

// An exact power stays as it is: 128 gives 128, 129 gives 256.
int PowerOfTwoAtLeast(int value)
{
    int out = 1;
    while (out < value)
        out *= 2;
    return out;
}

// One to three bytes, for code points up to U+FFFF: U+00E9 becomes C3 A9 and U+2013 becomes E2 80
// 93.
std::string EncodeUtf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

} // namespace

// Built once, on the first call, so the reference stays valid for later callers. The control codes
// 0x7F to 0x9F between the two ranges are left out.
const std::u32string& FontCharacters()
{
    static const std::u32string kCharacters = [] {
        std::u32string out;
        for (char32_t c = 0x20; c <= 0x7E; ++c)
            out.push_back(c);
        for (char32_t c = 0xA0; c <= 0xFF; ++c)
            out.push_back(c);
        out += U"\u2013\u2014\u2018\u2019\u201C\u201D\u2022\u2026";
        return out;
    }();
    return kCharacters;
}

FontSheet PackFontSheet(const std::vector<SheetGlyph>& glyphs, const SheetMetrics& metrics, const std::string& imageName)
{
    // Places from (2, 1): pixel (0, 0) stays clear for the glyphs without pixels.
    struct Place {
        int x = 0;
        int y = 0;
    };
    // Runs parallel to glyphs. A glyph without pixels is skipped below and keeps (0, 0), the clear
    // pixel.
    std::vector<Place> places(glyphs.size());
    int x = 2, y = 1, rowHeight = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const SheetGlyph& glyph = glyphs[i];
        if (glyph.width == 0 || glyph.height == 0)
            continue;
        // The extra 1 keeps a clear column at the right edge: a glyph 10 wide still fits at x =
        // 501, but at 502 it starts a new row below the tallest glyph of this one.
        if (x + glyph.width + 1 > kSheetWidth) {
            x = 1;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        places[i] = {x, y};
        x += glyph.width + 1;
        rowHeight = std::max(rowHeight, glyph.height);
    }
    FontSheet sheet;
    // The added 1 leaves a clear row under the last glyphs before rounding up.
    sheet.image = Canvas(kSheetWidth, PowerOfTwoAtLeast(y + rowHeight + 1));

    std::string chars = "(", widths = "(", rects = "(", offsets = "(";
    // Each glyph adds one entry to all four lists, so an entry's position ties character, width,
    // rectangle and offset together.
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const SheetGlyph& glyph = glyphs[i];
        const bool drawn = glyph.width > 0 && glyph.height > 0;
        for (int gy = 0; drawn && gy < glyph.height; ++gy)
            for (int gx = 0; gx < glyph.width; ++gx)
                sheet.image.At(places[i].x + gx, places[i].y + gy) =
                    glyph.pixels[std::size_t(gy) * std::size_t(glyph.width) + std::size_t(gx)];
        const std::string sep = i ? "," : "";
        // The apostrophe would end a single-quoted string, so it alone goes in double quotes.
        const char quote = glyph.code == U'\'' ? '"' : '\'';
        chars += sep + quote + EncodeUtf8(glyph.code) + quote;
        widths += sep + std::to_string(glyph.advance);
        rects += sep + "(" + std::to_string(places[i].x) + "," + std::to_string(places[i].y) + "," +
                 std::to_string(drawn ? glyph.width : 1) + "," + std::to_string(drawn ? glyph.height : 1) + ")";
        offsets += sep + "(" + std::to_string(glyph.offsetX) + "," + std::to_string(glyph.offsetY) + ")";
    }
    // The loader takes the height from the glyphs; the spacing offset makes up the rest.
    int height = 0;
    // Undrawn glyphs count as 1 high, matching the 1 x 1 rectangle written for them. For the 5 x 7
    // font at scale 2 the height is 14 and the line spacing 18, so the script's offset is 4.
    for (const SheetGlyph& glyph : glyphs)
        height = std::max(height, glyph.offsetY + (glyph.width > 0 && glyph.height > 0 ? glyph.height : 1));
    sheet.script = "Define CharList\n" + chars + ")\n" +
                   "Define WidthList\n" + widths + ")\n" +
                   "Define RectList\n" + rects + ")\n" +
                   "Define OffsetList\n" + offsets + ")\n" +
                   "CreateLayer               Main;\n" +
                   "LayerSetImage Main '" + imageName + "';\n" +
                   "LayerSetAscent Main " + std::to_string(metrics.ascent) + ";\n" +
                   "LayerSetAscentPadding Main 0;\n" +
                   "LineSpacingOffset Main " + std::to_string(metrics.lineSpacing - height) + ";\n" +
                   "LayerSetPointSize Main " + std::to_string(metrics.pointSize) + ";\n";
    return sheet;
}

FontSheet BuildPixelFontSheet(int scale, const std::string& imageName)
{
    std::vector<SheetGlyph> glyphs;
    for (int i = 0; i < kGlyphCount; ++i) {
        const char c = static_cast<char>(kFirstGlyph + i);
        SheetGlyph glyph;
        glyph.code = static_cast<char32_t>(c);
        // One font pixel of gap after the glyph, scaled with it: 12 at scale 2.
        glyph.advance = (kGlyphWidth + 1) * scale;
        // The space keeps zero width and height, so it only moves the pen and the packer gives it
        // the clear pixel.
        if (c != ' ') {
            Canvas picture(kGlyphWidth * scale, kGlyphHeight * scale);
            DrawGlyph(picture, c, 0, 0, scale, 0xFFFFFFFFu);
            glyph.width = picture.width;
            glyph.height = picture.height;
            glyph.pixels = picture.pixels;
        }
        glyphs.push_back(std::move(glyph));
    }
    SheetMetrics metrics;
    metrics.ascent = kGlyphHeight * scale;
    metrics.lineSpacing = (kGlyphHeight + 2) * scale;
    metrics.pointSize = (kGlyphHeight + 1) * scale;
    return PackFontSheet(glyphs, metrics, imageName);
}

} // namespace Brio::DataGen
