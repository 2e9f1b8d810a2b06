/*
 * Derives descent, line spacing and character widths from the stored integer metrics and the
 * virtual StringWidth, which measures 0 here until a subclass overrides it.
 */
#include "framework/graphics/Font.h"

namespace Brio {

// The name is left out, so a copy's mName starts empty.
Font::Font(const Font& other)
    : mAscent(other.mAscent), mAscentPadding(other.mAscentPadding), mHeight(other.mHeight),
      mLineSpacingOffset(other.mLineSpacingOffset) {}

float Font::GetAscent() const { return static_cast<float>(mAscent); }
float Font::GetAscentPadding() const { return static_cast<float>(mAscentPadding); }
// Height 20 and ascent 15 give 5; the virtual getters are used, so overrides count.
float Font::GetDescent() const { return GetHeight() - GetAscent(); }
float Font::GetHeight() const { return static_cast<float>(mHeight); }
float Font::GetLineSpacingOffset() const { return static_cast<float>(mLineSpacingOffset); }
float Font::GetLineSpacing() const { return GetHeight() + GetLineSpacingOffset(); }
float Font::StringWidth(const std::wstring&) const { return 0.0f; }
float Font::CharWidth(wchar_t c) const { return StringWidth(std::wstring(1, c)); }
float Font::CharWidthKern(wchar_t c, wchar_t) const { return CharWidth(c); }
void Font::DrawString(Graphics&, float, float, const BrioTransform2D&, const std::wstring&,
                      const Color&) {}

} // namespace Brio
