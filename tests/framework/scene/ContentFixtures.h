#pragma once

// Images with cells and animation timing, and a font with fixed metrics, for drawing clip
// contents through a recording renderer.

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "support/RecordingRenderer.h"

#include <memory>
#include <string>
#include <vector>

namespace BrioTest {

// "x,y wxh", for comparing rectangles.
inline std::string RectText(const Brio::FRect& r)
{
    return RecordingRenderer::Num(r.mX) + "," + RecordingRenderer::Num(r.mY) + " " + RecordingRenderer::Num(r.mWidth) +
           "x" + RecordingRenderer::Num(r.mHeight);
}

// What the resource manager knows of an image: its cells and their timing.
class CelRecord : public Brio::ImageResourceRecord {
public:
    CelRecord(float celWidth, float celHeight, Brio::AnimInfo anim = Brio::AnimInfo())
        : mCelWidth(celWidth), mCelHeight(celHeight), mAnim(std::move(anim))
    {
    }
    int GetStoredWidth() const override { return -1; }
    int GetStoredHeight() const override { return -1; }
    float GetCelWidth() const override { return mCelWidth; }
    float GetCelHeight() const override { return mCelHeight; }
    const Brio::AnimInfo* GetAnimInfo() const override { return &mAnim; }
    const std::string& GetId() const override { return mId; }
    int GetAnimCel(float time) const override { return mAnim.GetCel(static_cast<int>(time)); }

    float mCelWidth;
    float mCelHeight;
    Brio::AnimInfo mAnim;
    std::string mId = "IMAGE_CELLS";
};

// Every frame lasts `delay` hundredths of a second.
inline Brio::AnimInfo Timing(int type, int cels, int delay)
{
    Brio::AnimInfo anim;
    anim.mType = type;
    anim.mFrameDelay = delay;
    anim.Compute(cels, 0, 0, 0);
    return anim;
}

// A sized image with a grid of cells; wrappable when asked.
class CelImage : public SizedImage {
public:
    CelImage(int width, int height, float celWidth, float celHeight, Brio::AnimInfo anim = Brio::AnimInfo(),
             bool wrappable = false)
        : SizedImage(width, height), mRecord(celWidth, celHeight, std::move(anim))
    {
        SetResourceRecord(&mRecord);
        mWrapAllowed = wrappable;
    }
    CelRecord mRecord;
};

// Ascent 10 (padding 2), height 16, line spacing 20; every character 8 wide. Records its
// draws: the pen position and where the transform takes the pen.
class FixedFont : public Brio::Font {
public:
    FixedFont()
    {
        mAscent = 10;
        mAscentPadding = 2;
        mHeight = 16;
        mLineSpacingOffset = 4;
    }
    bool Load(const std::string&) override { return false; }
    float CharWidth(wchar_t) const override { return 8.0f; }
    float StringWidth(const std::wstring& text) const override { return 8.0f * static_cast<float>(text.size()); }
    void DrawString(Brio::Graphics&, float x, float y, const Brio::BrioTransform2D& transform,
                    const std::wstring& text, const Brio::Color& color) override
    {
        const Brio::BrioVector2 at = transform.TransformPoint(Brio::BrioVector2(x, y));
        lines.push_back({text, at.x, at.y, color.ToInt()});
    }

    struct Line {
        std::wstring text;
        float x, y;  // the pen's place after the transform
        std::uint32_t color;
    };
    std::vector<Line> lines;
};

} // namespace BrioTest
