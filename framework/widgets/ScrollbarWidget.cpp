/*
 * Implements a scroll bar with an arrow button at each end, and the drawing of those buttons. The
 * value runs from 0 to the maximum less the page size, and the thumb's size and place are computed
 * from these numbers on demand, not stored. Arrow steps, paging and thumb drags go through
 * SetValue, which clamps the value and tells the listener. A press on the track or thumb leaves
 * state that Update, MouseDrag and MouseUp then use, while the buttons report to the bar as their
 * listener.
 */
#include "framework/widgets/ScrollbarWidget.h"

#include "framework/graphics/Graphics.h"
#include "framework/input/InputManager.h"

#include <algorithm>

namespace Brio {

namespace {

const Color kFace(212, 212, 212);
const Color kShadow(132, 132, 132);
const Color kTrack(232, 232, 232);
const Color kTrackPaging(48, 48, 48);

// A held arrow steps at the press, pauses, then steps every frame; paging repeats every
// five frames after a longer pause.
constexpr int kRepeatAt = 25;
// The counter goes back to these values, not to 0, after a repeat: from 24 the next call reaches
// 25 and steps again, from 20 it takes five.
constexpr int kArrowRepeatFrom = 24;
constexpr int kPageRepeatFrom = 20;

// The raised bevel without its face.
void DrawBevel(Graphics& g, float x, float y, float w, float h)
{
    g.SetColor(Color::White);
    g.FillRect(x + 1, y + 1, w - 2, 1);
    g.FillRect(x + 1, y + 1, 1, h - 2);
    g.SetColor(Color::Black);
    g.FillRect(x, y + h - 1, w, 1);
    g.FillRect(x + w - 1, y, 1, h);
    // Drawn after the white lines, so the shadow wins at the two corner pixels where they cross.
    g.SetColor(kShadow);
    g.FillRect(x + 1, y + h - 2, w - 2, 1);
    g.FillRect(x + w - 2, y + 1, 1, h - 2);
}

} // namespace

// --- arrow button -------------------------------------------------------------------------------

ScrollbuttonWidget::ScrollbuttonWidget(int id, ButtonListener* listener, int arrowType)
    : ButtonWidget(id, listener), mType(arrowType)
{
}

void ScrollbuttonWidget::Draw(Graphics& g)
{
    Graphics& d = DrawTarget(g);
    const int w = mWidth;
    const int h = mHeight;
    // A button held down while the pointer is elsewhere is drawn raised again.
    const bool pressed = mIsDown && mIsOver && !mDisabled;
    d.SetColor(kFace);
    d.FillRect(0, 0, static_cast<float>(w), static_cast<float>(h));
    if (pressed) {
        d.SetColor(kShadow);
        d.DrawRect(0, 0, static_cast<float>(w - 1), static_cast<float>(h - 1));
    } else {
        DrawBevel(d, 0, 0, static_cast<float>(w), static_cast<float>(h));
    }

    d.SetColor(mDisabled ? kShadow : Color::Black);
    const int down = pressed ? 1 : 0;   // pressed arrows move one pixel right and down
    const int raised = pressed ? 0 : 1;
    // Types 3 and 4 give a sideways arrow whatever the bar's direction; other types follow
    // mHorizontal.
    if (!mHorizontal && mType != 3 && mType != 4) {
        const bool up = mId == 0 || mType == 1;
        // Four rows of 1, 3, 5 and 7 pixels form the triangle. In a raised button 16 high, an up
        // arrow fills rows 6 to 9 from the tip downwards; a down arrow starts its tip at row 9 and
        // goes up.
        for (int r = 0; r < 4; ++r) {
            const int x = w / 2 - r - raised;
            const int y = up ? r + (h - 4) / 2 + down : (h - 4) / 2 + down - r + 3;
            d.FillRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(2 * r + 1), 1);
        }
    } else {
        const bool left = mId == 0 || mType == 3;
        for (int c = 0; c < 4; ++c) {
            const int y = h / 2 - c - raised;
            const int x = left ? c + (w - 4) / 2 + down : down - c + (w - 4) / 2 + 3;
            d.FillRect(static_cast<float>(x), static_cast<float>(y), 1, static_cast<float>(2 * c + 1));
        }
    }
}

// --- scroll bar ---------------------------------------------------------------------------------

ScrollbarWidget::ScrollbarWidget(int id, ScrollListener* listener)
    : mUpButton(new ScrollbuttonWidget(0, this)),
      mDownButton(new ScrollbuttonWidget(1, this)),
      mId(id),
      mScrollListener(listener)
{
    // Bar and buttons stay disabled until ClampValue finds a maximum above the page size. The
    // button ids, 0 and 1, are what Step reads as the direction.
    mUpButton->SetDisabled(true);
    mDownButton->SetDisabled(true);
    AddWidget(mUpButton);
    AddWidget(mDownButton);
    SetDisabled(true);
}

ScrollbarWidget::~ScrollbarWidget()
{
    RemoveAllWidgets(true, false);
}

void ScrollbarWidget::SetInvisIfNoScroll(bool invisible)
{
    mInvisIfNoScroll = invisible;
    // Hides everything at once; only a later ClampValue shows it again if there is something to
    // scroll. Passing false leaves the visibility as it is.
    if (invisible) {
        SetVisible(false);
        mUpButton->SetVisible(false);
        mDownButton->SetVisible(false);
    }
}

void ScrollbarWidget::SetMaxValue(double value)
{
    mMaxValue = value;
    ClampValue();
    MarkDirty();
}

void ScrollbarWidget::SetPageSize(double value)
{
    mPageSize = value;
    ClampValue();
    MarkDirty();
}

void ScrollbarWidget::SetValue(double value)
{
    mValue = value;
    ClampValue();
    // Told even if the value did not change. When clamping changed it, ClampValue has already
    // reported the same value, so a listener must accept repeats.
    if (mScrollListener)
        mScrollListener->ScrollPosition(mId, mValue);
    MarkDirty();
}

void ScrollbarWidget::SetHorizontal(bool horizontal)
{
    mHorizontal = horizontal;
    mUpButton->mHorizontal = horizontal;
    mDownButton->mHorizontal = horizontal;
}

void ScrollbarWidget::ResizeScrollbar(int x, int y, int width, int height)
{
    Resize(static_cast<float>(x), static_cast<float>(y), width, height);
    // The buttons are squares as wide as the bar is thick. The direction must be set before this
    // call, since SetHorizontal does not move them.
    if (mHorizontal) {
        mUpButton->SetBounds(0, 0, height, height);
        mDownButton->SetBounds(width - height, 0, height, height);
    } else {
        mUpButton->SetBounds(0, 0, width, width);
        mDownButton->SetBounds(0, height - width, width, width);
    }
}

bool ScrollbarWidget::AtBottom()
{
    // A distance of up to 1 from the end counts as the bottom, so fractional values need not match
    // exactly.
    return mMaxValue - mPageSize - mValue <= 1.0;
}

void ScrollbarWidget::GoToBottom()
{
    mValue = mMaxValue - mPageSize;
    ClampValue();
    SetValue(mValue);
}

int ScrollbarWidget::GetTrackSize()
{
    // One button's width serves for both directions because the buttons are square: a vertical bar
    // of 16 by 100 has a track of 68.
    return (mHorizontal ? mWidth : mHeight) - 2 * mUpButton->mWidth;
}

int ScrollbarWidget::GetThumbSize()
{
    // Nothing to scroll, or nothing at all (a maximum of 0 would divide by zero).
    if (mMaxValue < mPageSize || !(mMaxValue > 0.0))
        return 0;
    // The thumb takes the page's share of the track, rounded, but at least 8 pixels: track 68,
    // page 20 and maximum 100 give 13.6, so 14.
    return std::max(8, TruncateToInt(GetTrackSize() * mPageSize / mMaxValue + 0.5));
}

int ScrollbarWidget::GetThumbPosition()
{
    const double range = mMaxValue - mPageSize;
    // At max = page the thumb fills the track and cannot move.
    if (!(range > 0.0))
        return mUpButton->mWidth;
    // The value's share of the free track, counted from the bar's own edge, hence the button
    // width. With track 68, thumb 14, range 80 and value 40 it is 27 + 16 = 43.
    return TruncateToInt((GetTrackSize() - GetThumbSize()) * mValue / range + 0.5) + mUpButton->mWidth;
}

void ScrollbarWidget::ClampValue()
{
    const double old = mValue;
    // The upper limit comes first: when the page is larger than the maximum it is negative, and
    // the check against 0 then has the last word.
    if (mValue > mMaxValue - mPageSize)
        mValue = mMaxValue - mPageSize;
    if (mValue < 0.0)
        mValue = 0.0;
    const bool noScroll = !(mMaxValue > mPageSize);
    SetDisabled(noScroll);
    mUpButton->SetDisabled(noScroll);
    mDownButton->SetDisabled(noScroll);
    if (mInvisIfNoScroll) {
        SetVisible(!noScroll);
        mUpButton->SetVisible(!noScroll);
        mDownButton->SetVisible(!noScroll);
    }
    // A change of maximum or page size can move the value too, so the listener hears of it from
    // here.
    if (mValue != old && mScrollListener)
        mScrollListener->ScrollPosition(mId, mValue);
}

void ScrollbarWidget::SetThumbPosition(int position)
{
    const int room = GetTrackSize() - GetThumbSize();
    // A thumb that fills the track has nowhere to go.
    if (room <= 0)
        return;
    // The inverse of GetThumbPosition: position 43 with a button of 16, range 80 and room 54 gives
    // 80 * 27 / 54 = 40. Positions beyond the track are clamped by SetValue.
    SetValue((mMaxValue - mPageSize) * (position - mUpButton->mWidth) / room);
}

int ScrollbarWidget::ThumbCompare(int x, int y)
{
    const int p = mHorizontal ? x : y;
    const int position = GetThumbPosition();
    if (p < position)
        return -1;
    // The thumb's far edge is already outside it. With a thumb size of 0 the result is never 0, so
    // no drag can begin.
    if (p >= position + GetThumbSize())
        return 1;
    return 0;
}

void ScrollbarWidget::Step(int arrowId)
{
    SetValue(mValue + (arrowId == 0 ? -1.0 : 1.0));
}

void ScrollbarWidget::ButtonPress(int id)
{
    // The first step comes with the press itself; the count for the pause before repeating starts
    // afresh. Paging uses the same counter.
    mUpdateAcc = 0;
    Step(id);
}

void ScrollbarWidget::ButtonDepress(int, int) {}

void ScrollbarWidget::ButtonHeld(int id)
{
    if (++mUpdateAcc >= kRepeatAt) {
        Step(id);
        mUpdateAcc = kArrowRepeatFrom;
    }
}

void ScrollbarWidget::MouseDown(int x, int y, int button, int clickCount)
{
    Widget::MouseDown(x, y, button, clickCount);
    if (!mDisabled) {
        switch (ThumbCompare(x, y)) {
        case -1:
            SetValue(mValue - mPageSize);
            mPressedOnBar = 1;
            mUpdateAcc = 0;
            break;
        case 0:
            mThumbDragging = true;
            // The drag is measured from the thumb's place at the press, so the thumb does not jump
            // to the pointer.
            mDragThumbPos = GetThumbPosition();
            mDragStartX = x;
            mDragStartY = y;
            return;
        default:
            SetValue(mValue + mPageSize);
            mPressedOnBar = 2;
            mUpdateAcc = 0;
            break;
        }
    }
    // Update compares this point with the thumb while the button is held on the track.
    mLastX = x;
    mLastY = y;
}

void ScrollbarWidget::Update()
{
    Widget::Update();
    if (mPressedOnBar == 0)
        return;
    const int side = mPressedOnBar == 1 ? -1 : 1;
    // Paging goes on only while the pointer is on the side first pressed. Once the thumb reaches
    // it, paging ends until the next press.
    if (ThumbCompare(mLastX, mLastY) == side) {
        if (++mUpdateAcc >= kRepeatAt) {
            SetValue(mValue + side * mPageSize);
            mUpdateAcc = kPageRepeatFrom;
        }
    } else {
        mPressedOnBar = 0;
        MarkDirty();
    }
}

void ScrollbarWidget::MouseDrag(int x, int y)
{
    // Uses the whole distance since the press, not the last movement, so rounding errors do not
    // add up.
    if (mThumbDragging)
        SetThumbPosition(mDragThumbPos + (mHorizontal ? x - mDragStartX : y - mDragStartY));
    mLastX = x;
    mLastY = y;
}

void ScrollbarWidget::MouseUp(int, int, int, int)
{
    mPressedOnBar = 0;
    mThumbDragging = false;
    MarkDirty();
}

void ScrollbarWidget::DrawThumb(Graphics& g, int x, int y, int width, int height)
{
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    g.SetColor(kFace);
    g.FillRect(fx, fy, w, h);
    DrawBevel(g, fx, fy, w, h);
}

void ScrollbarWidget::Draw(Graphics& g)
{
    Graphics& d = DrawTarget(g);
    const int position = GetThumbPosition();
    const int size = GetThumbSize();
    const float w = static_cast<float>(mWidth);
    const float h = static_cast<float>(mHeight);
    const float before = static_cast<float>(position);
    const float after = static_cast<float>(position + size);
    // The part of the track being paged is drawn dark until the release or until the thumb
    // arrives.
    d.SetColor(mPressedOnBar == 1 ? kTrackPaging : kTrack);
    if (mHorizontal)
        d.FillRect(0, 0, before, h);
    else
        d.FillRect(0, 0, w, before);
    // With no thumb, the two track parts meet at the same position and cover the whole bar.
    if (size > 0) {
        if (mHorizontal)
            DrawThumb(d, position, 0, size, mHeight);
        else
            DrawThumb(d, 0, position, mWidth, size);
    }
    d.SetColor(mPressedOnBar == 2 ? kTrackPaging : kTrack);
    if (mHorizontal)
        d.FillRect(after, 0, w - after, h);
    else
        d.FillRect(0, after, w, h - after);
}

} // namespace Brio
