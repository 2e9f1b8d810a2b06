#pragma once

// ButtonWidget, the push button, and the alpha mask its hit test reads.

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brio {

class Font;

// The alpha of a button image, sampled at the image's drawn size: a point hits where the
// pixel's alpha is above a threshold.
class ButtonHitMask {
public:
    // The threshold every button gives its mask: alpha 151 and above hits.
    static constexpr std::uint8_t kDefaultThreshold = 150;

    // Empty without an image or without pixels to read.
    void BuildFromImage(Image* image);
    // (x, y) in drawn pixels; false outside the mask and for an empty mask.
    bool HitTest(float x, float y, std::uint8_t threshold) const;
    bool IsEmpty() const { return !mMask || mMask->empty(); }

    // One alpha byte per pixel, row by row, shared with the image and its other buttons.
    std::shared_ptr<const std::vector<std::uint8_t>> mMask;
    float mDrawnHeight = 0.0f;
    float mDrawnWidth = 0.0f;
    int mRows = 0;
    int mColumns = 0;
    std::uint8_t mThreshold = kDefaultThreshold;
};

// A push button drawn from up to four state images, or as a flat bevelled box, with an
// optional label, pixel-exact hit mask and over-highlight fade. Its listener hears presses,
// releases, hovering and dragging by id.
class ButtonWidget : public Widget {
public:
    // Colour table entries.
    enum {
        kColorLabel = 0,
        kColorLabelOver = 1,
        kColorDark = 2,
        kColorLight = 3,
        kColorShadow = 4,
        kColorFace = 5,
    };

    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    using Widget::MouseDown;
    using Widget::MouseUp;

    void Update() override;
    void Draw(Graphics& g) override;
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;
    // The hit rectangle (right and bottom edges inside), then the hit mask when in use.
    bool IsPointVisible(int x, int y) override;

    // The image centred on its own centre, rotated and scaled by the widget's transform, at the
    // widget's place in its parent (the context's translation is not used).
    virtual void DrawButtonImage(Graphics& g, Image* image, const Rect& source, int x, int y);
    // A null font is ignored.
    virtual void SetFont(Font* font);
    // Pressed with the mouse over it, and enabled.
    virtual bool IsButtonDown();
    virtual void SetBounds(int x, int y, int width, int height);

    void SetImages(Image* normal, Image* over, Image* down);
    void SetHitRect(const Rect& rect) { mHitRect = rect; }
    // Builds the mask from the image (the threshold 150) and keeps the image.
    void SetHitMaskImage(Image* image);
    // Turning it on without a mask image builds the mask from the normal image.
    void SetUseHitMask(bool use);
    bool GetUseHitMask() const { return mUseHitMask; }
    int GetId() const { return mId; }
    double GetOverAlpha() const { return mOverAlpha; }
    bool IsMouseOver() const { return mMouseOver; }
    bool HaveNormalImage() const { return HaveImage(mNormalImage, mNormalRect); }
    bool HaveOverImage() const { return HaveImage(mOverImage, mOverRect); }
    bool HaveDownImage() const { return HaveImage(mDownImage, mDownRect); }
    bool HaveDisabledImage() const { return HaveImage(mDisabledImage, mDisabledRect); }

    Rect mHitRect;
    bool mUseHitMask = false;
    std::shared_ptr<ButtonHitMask> mHitMask;
    Image* mHitMaskImage = nullptr;
    int mId;
    std::wstring mLabel;
    int mLabelJustify = 0;  // 0 centred, 1 right-aligned, else left-aligned
    Font* mFont = nullptr;
    Image* mNormalImage = nullptr;
    Image* mOverImage = nullptr;
    Image* mDownImage = nullptr;
    Image* mDisabledImage = nullptr;
    Rect mNormalRect;
    Rect mOverRect;
    Rect mDownRect;
    Rect mDisabledRect;
    bool mInverted = false;     // swaps the pressed and unpressed looks
    bool mBtnNoDraw = false;    // an invisible hot spot that still hits
    bool mFrameNoDraw = false;  // the image-less look without face and bevel
    ButtonListener* mButtonListener;
    double mOverAlpha = 0.0;
    double mOverAlphaSpeed = 0.0;        // fade-out step per update
    double mOverAlphaFadeInSpeed = 0.0;  // fade-in step per update
    bool mMouseOver = false;

protected:
    static bool HaveImage(const Image* image, const Rect& source) { return image || source.mWidth != 0; }
    // Enter and leave change the look when the over state shows.
    bool HoverChangesLook() const;
    void DrawLabel(Graphics& g, float x, float y, int colorIndex);
};

} // namespace Brio
