#pragma once

// Slider, a track with a draggable thumb, and the listener told of its value.

#include "framework/widgets/Widget.h"

namespace Brio {

class Font;

// Told of a slider's value and of its release, by the slider's id.
class SliderListener {
public:
    virtual ~SliderListener() = default;
    // The value 0..1 and the same on the slider's scale.
    virtual void SliderVal(int id, double value, double scaledValue) = 0;
    virtual void SliderReleased(int id) { (void)id; }
};

// A track with a draggable thumb; the value runs from 0 to 1 and maps onto a scale.
class Slider : public Widget {
public:
    Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener);

    using Widget::MouseDown;
    using Widget::MouseUp;

    // Any button: on the thumb starts a drag, elsewhere on the track jumps there.
    void MouseDown(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseUp(int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void Draw(Graphics& g) override;

    // Clamped to 0..1.
    virtual void SetValue(double value);
    virtual void SetRange(double minValue, double maxValue);
    virtual void SetScaledValue(double value);
    virtual double GetScaledValue();
    virtual bool IsTransparent();
    virtual void SetTrackScale(float scale);
    // With a font the scaled value is drawn, rounded to a whole number, in the slider's
    // middle; null draws none. The font is not owned.
    void SetValueLabel(Font* font) { mValueLabelFont = font; }

    double GetValue() const { return mVal; }
    bool IsDragging() const { return mDragging; }
    // Geometry along the slider (x horizontal, y vertical).
    float GetTrackLength() const;
    float GetMargin() const;
    int GetThumbPos() const;

    double mMin = 0.0;
    double mMax = 1.0;
    bool mDrawOutline = false;
    Color mOutlineColor = Color::White;
    SliderListener* mListener;
    double mVal = 0.0;
    int mId;
    Image* mTrackImage;
    Image* mThumbImage;
    bool mDragging = false;
    int mRelX = 0;
    int mRelY = 0;
    bool mHorizontal = true;
    float mTrackScale = 1.0f;
    Font* mValueLabelFont = nullptr;

private:
    // The mouse position along the track, less the margin.
    int PosOnTrack(int x, int y) const;
    int ThumbLength() const;
    bool OnThumb(int p) const;
    void SetAppCursor(int cursor);
};

} // namespace Brio
