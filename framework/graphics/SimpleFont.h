#pragma once

#include "framework/graphics/Font.h"

namespace Brio {

// A bitmap font read from a descriptor script: glyph rectangles in one font image.
class SimpleFont : public Font {
public:
    SimpleFont() = default;

    bool Load(const std::string& path) override;

    void SetScale(float x, float y) { mScaleX = x; mScaleY = y; }
    void SetUpperCase(bool upper) { mUpperCase = upper; }
    void SetFiltering(bool filtering) { mFiltering = filtering; }

protected:
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    bool mUpperCase = false;
    bool mFiltering = false;
};

} // namespace Brio
