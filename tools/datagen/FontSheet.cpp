#include "tools/datagen/FontSheet.h"

#include "tools/datagen/PixelFont.h"

namespace Brio::DataGen {

namespace {

constexpr int kColumns = 16;

int PowerOfTwoAtLeast(int value)
{
    int out = 1;
    while (out < value)
        out *= 2;
    return out;
}

} // namespace

FontSheet BuildFontSheet(int scale, const std::string& imageName)
{
    const int glyphW = kGlyphWidth * scale, glyphH = kGlyphHeight * scale;
    const int cellW = glyphW + 2, cellH = glyphH + 2;
    const int rows = (kGlyphCount + kColumns - 1) / kColumns;
    FontSheet sheet;
    sheet.image = Canvas(PowerOfTwoAtLeast(kColumns * cellW), PowerOfTwoAtLeast(rows * cellH));

    std::string chars = "(", widths = "(", rects = "(", offsets = "(";
    for (int i = 0; i < kGlyphCount; ++i) {
        const char c = static_cast<char>(kFirstGlyph + i);
        const int x = (i % kColumns) * cellW + 1, y = (i / kColumns) * cellH + 1;
        DrawGlyph(sheet.image, c, x, y, scale, 0xFFFFFFFFu);
        const std::string sep = i ? "," : "";
        const char quote = c == '\'' ? '"' : '\'';
        chars += sep + quote + c + quote;
        widths += sep + std::to_string((kGlyphWidth + 1) * scale);
        rects += sep + "(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(glyphW) + "," +
                 std::to_string(glyphH) + ")";
        offsets += sep + "(0,0)";
    }
    sheet.script = "Define CharList\n" + chars + ")\n" +
                   "Define WidthList\n" + widths + ")\n" +
                   "Define RectList\n" + rects + ")\n" +
                   "Define OffsetList\n" + offsets + ")\n" +
                   "CreateLayer               Main;\n" +
                   "LayerSetImage Main '" + imageName + "';\n" +
                   "LayerSetAscent Main " + std::to_string(glyphH) + ";\n" +
                   "LayerSetAscentPadding Main 0;\n" +
                   "LineSpacingOffset Main " + std::to_string(2 * scale) + ";\n" +
                   "LayerSetPointSize Main " + std::to_string((kGlyphHeight + 1) * scale) + ";\n";
    return sheet;
}

} // namespace Brio::DataGen
