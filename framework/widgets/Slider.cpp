/*
 * Draws and drives a track with a thumb along one axis. The state behind it is mVal, kept in 0..1;
 * the thumb's position and the scaled value are worked out from it on demand. A press either grabs
 * the thumb, remembering where on it the pointer landed, or jumps the value; a drag turns pointer
 * positions back into mVal, and the release reports the final value to the listener. Press, hover
 * and drag share one coordinate from PosOnTrack: pixels along the track after the margin.
 */
#include "framework/widgets/Slider.h"

#include "framework/core/AppHooks.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/input/CursorManager.h"
#include "framework/input/InputManager.h"

#include <cmath>
#include <string>

namespace Brio {

namespace {

double Clamp01(double value)
{
    // NaN becomes 0.
    if (!(value > 0.0))
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

} // namespace

// The images and the listener are kept as plain pointers and may be null, since each use tests
// them first; otherwise they must outlive the slider.
Slider::Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener)
    : mListener(listener), mId(id), mTrackImage(trackImage), mThumbImage(thumbImage)
{
}

float Slider::GetTrackLength() const
{
    return static_cast<float>(mHorizontal ? mWidth : mHeight) * mTrackScale;
}

float Slider::GetMargin() const
{
    return (1.0f - mTrackScale) * static_cast<float>(mWidth) * 0.5f;
}

int Slider::ThumbLength() const
{
    if (!mThumbImage)
        return 0;
    return mHorizontal ? mThumbImage->GetWidth() : mThumbImage->GetHeight();
}

int Slider::GetThumbPos() const
{
    // The thumb travels over the track less its own length, so that at 1 its far end meets the
    // track's end: a track of 200, a thumb of 20 and a value of 0.5 give 90.
    return TruncateToInt((GetTrackLength() - static_cast<float>(ThumbLength())) * mVal);
}

int Slider::PosOnTrack(int x, int y) const
{
    // With a width of 200 and a track scale of 0.5 the margin is 50, so x 120 is 70 along a
    // horizontal track.
    return (mHorizontal ? x : y) - TruncateToInt(GetMargin());
}

bool Slider::OnThumb(int p) const
{
    const int thumb = GetThumbPos();
    // The far end is exclusive. Without a thumb image the length is 0, nothing hits, and a press
    // is always a jump.
    return p >= thumb && p < thumb + ThumbLength();
}

void Slider::SetAppCursor(int cursor)
{
    if (AppHooks* app = GetAppHooks())
        app->ChangeCursor(cursor);
}

// Does not call the listener; only drags and releases do.
void Slider::SetValue(double value)
{
    mVal = Clamp01(value);
    MarkDirtyFull();
}

// Leaves mVal alone, so a new range changes the scaled value while the thumb stays put. Set the
// range before calling SetScaledValue.
void Slider::SetRange(double minValue, double maxValue)
{
    mMin = minValue;
    mMax = maxValue;
}

void Slider::SetScaledValue(double value)
{
    // An empty range has only its one value: the start.
    if (mMax == mMin) {
        SetValue(0.0);
        return;
    }
    // In a range of 10 to 20, 15 gives 0.5 and 25 is clamped to 1. A descending range works too,
    // as both differences change sign.
    SetValue((value - mMin) / (mMax - mMin));
}

double Slider::GetScaledValue()
{
    return mMin + (mMax - mMin) * mVal;
}

bool Slider::IsTransparent()
{
    return true;
}

void Slider::SetTrackScale(float scale)
{
    mTrackScale = scale;
}

void Slider::MouseDown(int x, int y, int)
{
    const int p = PosOnTrack(x, y);
    if (OnThumb(p)) {
        mDragging = true;
        SetAppCursor(CursorKinds::OpenHand);
        const int thumb = GetThumbPos();
        // The grip offset keeps the thumb from jumping when the drag begins: a press at 95 on a
        // thumb at 90 stores 5.
        mRelX = p - thumb;
        mRelY = p - thumb;
        return;
    }
    const float length = mHorizontal ? GetTrackLength() : static_cast<float>(mHeight);
    // On a horizontal slider this puts the thumb under the pointer: 50 on a track of 200 gives
    // 0.25, and a thumb of 20 then covers 45 to 64. The listener hears of it on release.
    if (length > 0.0f)
        SetValue(static_cast<double>(p) / length);
}

void Slider::MouseDrag(int x, int y)
{
    if (!mDragging)
        return;
    const float room = GetTrackLength() - static_cast<float>(ThumbLength());
    // A thumb as long as the track cannot move.
    if (!(room > 0.0f))
        return;
    const int p = PosOnTrack(x, y) - (mHorizontal ? mRelX : mRelY);
    // Inverse of GetThumbPos. With a grip offset of 5 and a room of 180, a pointer at 140 gives
    // 135 / 180 = 0.75.
    const double value = Clamp01(static_cast<double>(p) / room);
    if (value == mVal)
        return;
    mVal = value;
    // mVal is already the new value when the listener runs. The slider must survive the call, as
    // it is still used afterwards.
    if (mListener)
        mListener->SliderVal(mId, mVal, GetScaledValue());
    MarkDirtyFull();
}

void Slider::MouseUp(int, int)
{
    mDragging = false;
    SetAppCursor(CursorKinds::Arrow);
    if (mListener) {
        // Runs on each release, also one that ended no drag, which is how a jump gets reported.
        // The value comes before the release notice.
        mListener->SliderVal(mId, mVal, GetScaledValue());
        mListener->SliderReleased(mId);
    }
}

void Slider::MouseMove(int x, int y)
{
    SetAppCursor(OnThumb(PosOnTrack(x, y)) ? CursorKinds::OpenHand : CursorKinds::Arrow);
}

void Slider::MouseLeave()
{
    // During a drag the hand stays, even with the pointer outside the slider.
    if (!mDragging)
        SetAppCursor(CursorKinds::Arrow);
}

void Slider::Draw(Graphics& g)
{
    Graphics& d = DrawTarget(g);
    Widget::Draw(d);
    const float margin = GetMargin();
    const float thumb = static_cast<float>(GetThumbPos());
    if (mTrackImage) {
        const int imageWidth = mTrackImage->GetWidth();
        const int imageHeight = mTrackImage->GetHeight();
        if (mHorizontal) {
            // Left cap, the middle column repeated under a clip, right cap.
            const int cap = imageWidth / 3;
            if (cap > 0) {
                const float y = static_cast<float>((mHeight - imageHeight) / 2);
                const float capF = static_cast<float>(cap);
                const float rows = static_cast<float>(imageHeight);
                d.DrawImage(mTrackImage, 0, y, FRect(0, 0, capF, rows));
                d.PushState();
                d.ClipRect(capF, y, static_cast<float>(mWidth - 2 * cap), rows);
                // Rounds up, and the clip cuts the last copy: a width of 95 with caps of 10 leaves
                // 75 pixels to fill and takes 84 / 10 = 8 copies.
                const int repeats = (mWidth - cap - 1) / cap;
                for (int i = 0; i < repeats; ++i)
                    d.DrawImage(mTrackImage, capF * static_cast<float>(i + 1), y, FRect(capF, 0, capF, rows));
                d.PopState();
                d.DrawImage(mTrackImage, static_cast<float>(mWidth - cap), y, FRect(2 * capF, 0, capF, rows));
            }
        } else {
            const int cap = imageHeight / 3;
            if (cap > 0) {
                const float x = static_cast<float>((mWidth - imageWidth) / 2);
                const float capF = static_cast<float>(cap);
                const float columns = static_cast<float>(imageWidth);
                d.DrawImage(mTrackImage, x, 0, FRect(0, 0, columns, capF));
                d.PushState();
                d.ClipRect(x, capF, columns, static_cast<float>(mHeight - 2 * cap));
                const int repeats = (mHeight - cap - 1) / cap;
                for (int i = 0; i < repeats; ++i)
                    d.DrawImage(mTrackImage, x, capF * static_cast<float>(i + 1), FRect(0, capF, columns, capF));
                d.PopState();
                d.DrawImage(mTrackImage, x, static_cast<float>(mHeight - cap), FRect(0, 2 * capF, columns, capF));
            }
        }
    }
    if (mThumbImage) {
        if (mHorizontal)
            d.DrawImage(mThumbImage, thumb + margin,
                        (static_cast<float>(mHeight) - mThumbImage->GetHeightF()) * 0.5f);
        else
            d.DrawImage(mThumbImage, (static_cast<float>(mWidth) - mThumbImage->GetWidthF()) * 0.5f,
                        thumb + margin);
    }
    if (mValueLabelFont) {
        Font* savedFont = d.GetFont();
        d.SetFont(mValueLabelFont);
        const std::wstring label = std::to_wstring(std::lround(GetScaledValue()));
        const float baseline = (static_cast<float>(mHeight) + mValueLabelFont->GetAscent()) * 0.5f;
        d.DrawString(label, static_cast<float>(mWidth) * 0.5f, baseline, 0, nullptr);
        d.SetFont(savedFont);
    }
    if (mDrawOutline) {
        d.SetColor(mOutlineColor);
        d.DrawRect(0, 0, static_cast<float>(mWidth - 1), static_cast<float>(mHeight - 1));
    }
}

} // namespace Brio
