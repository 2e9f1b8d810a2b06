#pragma once

// A 5 x 7 pixel font for printable ASCII, the source of the demo bitmap fonts and of the
// labels written on the demo images.

#include <cstdint>

namespace Brio::DataGen {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr char kFirstGlyph = ' ';
constexpr char kLastGlyph = '~';
constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;

// The glyph's five columns, left to right; bit 0 of a column is its top row. Null for a
// character outside the font.
const std::uint8_t* GlyphColumns(char c);

inline bool GlyphPixel(const std::uint8_t* columns, int x, int y)
{
    return (columns[x] >> y) & 1;
}

} // namespace Brio::DataGen
