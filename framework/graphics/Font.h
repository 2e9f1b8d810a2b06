/*
 * Gives fonts one virtual interface: Load is left to subclasses, while the metrics have defaults
 * read from protected integers that stay 0 until a subclass sets them.
 */
#pragma once
// Fonts: metrics, string widths and drawing.

#include "framework/graphics/BrioMath.h"
#include "framework/graphics/Color.h"

#include <string>

namespace Brio {

class Graphics;

// A font's metrics, string widths and drawing. SimpleFont is the bitmap implementation.
class Font {
public:
    // Declaring the copy constructor suppresses the implicit default one, so subclasses need this
    // to construct their base.
    Font() = default;
    Font(const Font& other);
    virtual ~Font() = default;

    virtual bool Load(const std::string& path) = 0;
    virtual float GetAscent() const;
    virtual float GetAscentPadding() const;
    virtual float GetDescent() const;
    virtual float GetHeight() const;
    virtual float GetLineSpacingOffset() const;
    virtual float GetLineSpacing() const;
    virtual float StringWidth(const std::wstring& text) const;
    virtual float CharWidth(wchar_t c) const;
    virtual float CharWidthKern(wchar_t c, wchar_t previous) const;
    virtual void DrawString(Graphics& g, float x, float y, const BrioTransform2D& transform,
                            const std::wstring& text, const Color& color);

    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }

protected:
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;
    std::string mName;
};

} // namespace Brio
