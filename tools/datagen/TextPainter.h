#pragma once

// Text drawn from the DejaVu typefaces of Debian's fonts-dejavu-core through FreeType: the
// glyphs of the demo bitmap fonts and the words written on the demo images.

#include "tools/datagen/Canvas.h"
#include "tools/datagen/FontSheet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brio::DataGen {

enum class Typeface { Sans, SansBold, Serif, SerifBold };

// "sans", "sans-bold", "serif", "serif-bold"; false for another name.
bool ParseTypeface(const std::string& name, Typeface& out);

// The folder the typefaces are read from.
const char* TypefaceFolder();

// One glyph as FreeType renders it: a coverage bitmap placed relative to the pen on the
// baseline, and the pen's advance, all in whole pixels.
struct GlyphImage {
    int width = 0;
    int height = 0;
    int left = 0;     // from the pen to the bitmap's left column
    int top = 0;      // from the baseline up to the bitmap's top row
    int advance = 0;
    std::vector<std::uint8_t> coverage;  // width x height, row by row, 0 (clear) to 255
};

struct LineMetrics {
    int ascent = 0;      // above the baseline
    int descent = 0;     // below it
    int lineHeight = 0;  // from one baseline to the next
};

// UTF-8 to code points; an invalid byte becomes U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

class TextPainter {
public:
    TextPainter();
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // Starts FreeType and opens the four typefaces; false with the reason (and the package
    // that holds them) when one cannot be opened.
    bool Open(std::string& error);
    // The typeface and size the calls below draw with; false when the painter is not open or
    // FreeType refuses the size.
    bool Use(Typeface face, int pixelSize);

    LineMetrics Metrics() const;
    // False when the typeface has no glyph for c.
    bool HasGlyph(char32_t c) const;
    bool Render(char32_t c, GlyphImage& out) const;
    // The sum of the advances; a missing glyph counts as its replacement.
    int Width(const std::u32string& text) const;
    // The text with its baseline's left end at (x, baseline), blended over the canvas in argb.
    void Draw(Canvas& canvas, int x, int baseline, const std::u32string& text, std::uint32_t argb) const;

private:
    struct Library;
    std::unique_ptr<Library> mLibrary;
    int mFace = -1;
};

struct FontStyle {
    Typeface face = Typeface::Sans;
    int pixelSize = 16;
    // A dark rim of this many pixels round each glyph, so that the text stands out on any
    // picture whatever colour it is drawn in (blue-black: see DrawFontSheet); 0 for none.
    int outline = 0;
};

// Every character of FontCharacters drawn white (with its dark rim) on clear into a font
// sheet whose point size is the pixel size. False with the reason when the typeface lacks a
// character or refuses the size.
bool DrawFontSheet(TextPainter& painter, const FontStyle& style, const std::string& imageName, FontSheet& out,
                   std::string& error);

// Coverage grown by radius pixels on every side (the result is width + 2 radius wide and
// height + 2 radius high): each pixel the largest coverage within that distance, fading over
// one more pixel.
std::vector<std::uint8_t> GrowCoverage(const std::vector<std::uint8_t>& coverage, int width, int height,
                                       int radius);

} // namespace Brio::DataGen
