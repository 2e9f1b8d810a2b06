#pragma once

// A bitmap font: its image and its descriptor script, packed from glyph pictures. The demo
// fonts' glyphs come from a DejaVu typeface (TextPainter.h); the embedded pixel font makes
// small fixtures.

#include "tools/datagen/Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Brio::DataGen {

struct FontSheet {
    Canvas image{1, 1};
    std::string script;
};

// One glyph's picture (0xAARRGGBB, row by row) and where it goes: its top-left corner
// relative to the pen and the top of the line, and how far the pen moves.
struct SheetGlyph {
    char32_t code = 0;
    int width = 0;
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
    int advance = 0;
    std::vector<std::uint32_t> pixels;
};

struct SheetMetrics {
    int ascent = 0;       // from the line's top to the baseline
    int lineSpacing = 0;  // from one line's top to the next
    int pointSize = 0;
};

// The characters every demo font holds: printable ASCII, Latin-1 and the common typographic
// quotes, dashes and ellipsis.
const std::u32string& FontCharacters();

// The glyphs packed in rows into a power-of-two image, a clear pixel between them; a glyph
// without pixels (the space) points at a clear pixel. The script lists the characters, their
// advances, rectangles and offsets, names the image imageName and states the metrics.
FontSheet PackFontSheet(const std::vector<SheetGlyph>& glyphs, const SheetMetrics& metrics,
                        const std::string& imageName);

// The embedded 5 x 7 pixel font, each glyph drawn scale times in white: advances of one glyph
// width plus a column, zero offsets, an ascent of the glyph height.
FontSheet BuildPixelFontSheet(int scale, const std::string& imageName);

} // namespace Brio::DataGen
