#pragma once
// Colours, a font sheet and its script the pixel tests share.

#include "framework/resources/SimpleFont.h"

#include <cstdint>

namespace BrioTest {

// Colours as the pixel read-back gives them, 0xRRGGBB.
namespace Rgb {
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kBlue = 0x0000FF;
inline constexpr std::uint32_t kRed = 0xFF0000;
inline constexpr std::uint32_t kGreen = 0x00FF00;
inline constexpr std::uint32_t kYellow = 0xFFFF00;
inline constexpr std::uint32_t kMagenta = 0xFF00FF;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
} // namespace Rgb

// Two 3 x 5 glyphs, "A" and "B", side by side in an 8 x 5 sheet, and the script of their font.
inline const char* const kSheet[5] = {
    ".#.##...",
    "#.##.#..",
    "#####...",
    "#.##.#..",
    "#.###...",
};
inline const wchar_t* const kScript =
    L"Define CharList\n('A', 'B')\n"
    L"Define WidthList\n(4, 4)\n"
    L"Define RectList\n((0,0,3,5),(3,0,3,5))\n"
    L"Define OffsetList\n((0,0),(0,0))\n"
    L"CreateLayer               Main;\n"
    L"LayerSetImage 'sheet.png';\n"
    L"LayerSetAscent Main 5;\nLayerSetAscentPadding Main 0;\nLineSpacingOffset Main 1;\nLayerSetPointSize Main 5;\n";

// A font whose glyph image a test sets itself.
class TestFont : public Brio::SimpleFont {
public:
    using SimpleFont::mImage;
};

} // namespace BrioTest
