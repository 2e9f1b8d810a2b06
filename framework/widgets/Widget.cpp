/*
 * Supplies the default behaviour of an interactive element: state changes that mark it dirty and
 * inform its manager, default input handlers, placement and a few drawing helpers. The manager
 * link is null until the widget is in a manager, so each use tests it first. Mouse buttons arrive
 * packed into one number and are unpacked into the form with button and click count, which on a
 * press runs the callback. Move, Layout and the Rect form of Resize all end in the four-value
 * Resize, which stores position and size.
 */
#include "framework/widgets/Widget.h"

#include "framework/core/AppHooks.h"
#include "framework/core/System.h"
#include "framework/graphics/Graphics.h"
#include "framework/input/InputManager.h"
#include "framework/input/ZoomManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/KeyCodes.h"

#include <algorithm>
#include <cstdint>

namespace Brio {

Widget::Widget() = default;

// Trackers hold plain pointers to this widget, so they drop them first. Leaving the parent cannot
// wait for the base destructor, because RemoveWidget works on a whole Widget. Virtual calls made
// on this widget along the way reach Widget's versions, no longer those of a derived class.
Widget::~Widget()
{
    for (WidgetContainer* tracker : mTrackedBy) {
        std::vector<Widget*>& tracked = tracker->mWidgetsTracked;
        tracked.erase(std::remove(tracked.begin(), tracked.end(), this), tracked.end());
    }
    mTrackedBy.clear();
    RemoveFromParent();
    mColors.clear();
    mOnPress = nullptr;
    mSelf.reset();
}

void Widget::Draw(Graphics& g)
{
    g.SetColor(Color::White);
}

void Widget::OnCovered(Widget*) {}

void Widget::OnBecameTop() {}

void Widget::OrderInManagerChanged() {}

void Widget::SetVisible(bool visible)
{
    if (visible == mVisible)
        return;
    mVisible = visible;
    // Hiding uncovers what lies behind, so it takes the full mark, which at the root also reaches
    // the siblings behind.
    if (visible)
        MarkDirty();
    else
        MarkDirtyFull();
    if (mWidgetManager)
        mWidgetManager->RehupMouse();
}

void Widget::SetColors(const int colors[][4], int count)
{
    // The table is replaced as a whole. A count of zero or less leaves it empty, and GetColor then
    // returns the default.
    mColors.clear();
    if (count > 0)
        mColors.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        mColors.emplace_back(colors[i][0], colors[i][1], colors[i][2], colors[i][3]);
    MarkDirty();
}

void Widget::SetColors(const int colors[][3], int count)
{
    mColors.clear();
    if (count > 0)
        mColors.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        mColors.emplace_back(colors[i][0], colors[i][1], colors[i][2], 255);
    MarkDirty();
}

void Widget::SetColor(int index, const Color& color)
{
    if (index < 0)
        return;
    // Setting index 5 in an empty table creates six entries. Those filled in on the way count as
    // set: GetColor returns them and not the caller's default.
    if (static_cast<std::size_t>(index) >= mColors.size())
        mColors.resize(static_cast<std::size_t>(index) + 1);
    mColors[static_cast<std::size_t>(index)] = color;
    MarkDirty();
}

Color Widget::GetColor(int index, const Color& defaultColor) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mColors.size())
        return defaultColor;
    return mColors[static_cast<std::size_t>(index)];
}

Color Widget::GetColor(int index) const
{
    return GetColor(index, Color::Black);
}

void Widget::SetDisabled(bool disabled)
{
    if (disabled == mDisabled)
        return;
    // Changed before the manager is called, so that it already finds the widget disabled.
    mDisabled = disabled;
    if (disabled && mWidgetManager)
        mWidgetManager->DisableWidget(this);
    MarkDirty();
    // Enabled under a resting mouse: hovered without a mouse move.
    if (!disabled && mWidgetManager && Contains(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY))
        mWidgetManager->MousePosition(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
}

void Widget::ShowHandCursor(bool show)
{
    if (AppHooks* app = GetAppHooks())
        app->ChangeCursor(show ? 1 : 0);
}

void Widget::Resize(const Rect& rect)
{
    Resize(static_cast<float>(rect.mX), static_cast<float>(rect.mY), rect.mWidth, rect.mHeight);
}

// An unchanged rectangle marks nothing dirty. An override of this form also catches Move and the
// Rect form.
void Widget::Resize(float x, float y, int width, int height)
{
    if (x == mX && y == mY && width == mWidth && height == mHeight)
        return;
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty();
}

void Widget::Move(float x, float y)
{
    Resize(x, y, mWidth, mHeight);
}

bool Widget::WantsFocus()
{
    return mWantsFocus;
}

void Widget::DrawOverlay(Graphics& g, int)
{
    // Drops the priority, so a subclass that does not need it can override the plain form alone.
    DrawOverlay(g);
}

void Widget::DrawOverlay(Graphics&) {}

void Widget::GotFocus()
{
    mHasFocus = true;
}

void Widget::LostFocus()
{
    mHasFocus = false;
}

void Widget::KeyChar(wchar_t) {}

void Widget::KeyDown(int key)
{
    if (key != platform::keys::Tab)
        return;
    const auto input = System::GetInputManager();
    // Without an input manager Shift counts as up. A missing tab link leaves the focus where it
    // is.
    Widget* target = input && input->IsShiftDown() ? mTabPrev : mTabNext;
    if (target && mWidgetManager)
        mWidgetManager->SetFocus(target);
}

void Widget::KeyUp(int) {}

void Widget::MouseEnter() {}

void Widget::MouseLeave() {}

void Widget::MouseMove(int, int) {}

// An override that does not call this version keeps mOnPress from running.
void Widget::MouseDown(int, int, int button, int)
{
    if (mOnPress && button == 0)
        mOnPress(*this);
}

void Widget::MouseDown(int x, int y, int clickCount)
{
    // A code of 2 is a left double click, -2 a right double click and 3 a single middle press. The
    // value 3 is tested first, so it never passes as three left clicks.
    if (clickCount == 3)
        MouseDown(x, y, 2, 1);
    else if (clickCount < 0)
        MouseDown(x, y, 1, -clickCount);
    else
        MouseDown(x, y, 0, clickCount);
}

void Widget::MouseUp(int, int, int, int) {}

void Widget::MouseUp(int x, int y, int clickCount)
{
    // A release reaches both forms, the plain one first, so a subclass should react in one of them
    // only.
    MouseUp(x, y);
    if (clickCount == 3)
        MouseUp(x, y, 2, 1);
    else if (clickCount < 0)
        MouseUp(x, y, 1, -clickCount);
    else
        MouseUp(x, y, 0, clickCount);
}

void Widget::MouseUp(int, int) {}

void Widget::MouseDrag(int, int) {}

void Widget::MouseWheel(float) {}

// The hit test asks this once the inset rectangle contains the point; an override can let the
// mouse through parts of the shape.
bool Widget::IsPointVisible(int, int)
{
    return true;
}

void Widget::SetHandCursor(bool hand)
{
    mWantsHandCursor = hand;
}

bool Widget::GetHandCursor()
{
    return mWantsHandCursor;
}

int Widget::GetNumDigits(int number)
{
    int digits = 1;
    // The power needs 64 bits because it must pass the number to end the loop: for 2147483647 it
    // reaches 10000000000. For 1000 the loop counts 10, 100 and 1000, which gives 4.
    for (std::int64_t power = 10; power <= number; power *= 10)
        ++digits;
    return digits;
}

void Widget::DrawNumber(Graphics& g, int number, int x, int y, Image* digits, int spacing)
{
    if (!digits || number < 0)
        return;
    const int cellWidth = digits->GetWidth() / 10;
    const int cellHeight = digits->GetHeight();
    const int count = GetNumDigits(number);
    std::int64_t power = 1;
    // Starts one place too high, since the drawing loop divides before each use. For 507 it begins
    // at 1000, and the digits come out as 5, 0 and 7.
    for (int i = 0; i < count; ++i)
        power *= 10;
    for (int i = 0; i < count; ++i) {
        power /= 10;
        const int digit = static_cast<int>((number / power) % 10);
        const int left = x + i * (cellWidth + spacing);
        g.PushState();
        g.ClipRect(static_cast<float>(left), static_cast<float>(y), static_cast<float>(cellWidth),
                   static_cast<float>(cellHeight));
        // The whole strip is shifted until the wanted digit falls inside the clip: with cells 8
        // wide, digit 5 starts the strip 40 pixels left of its cell.
        g.DrawImage(digits, static_cast<float>(left - cellWidth * digit), static_cast<float>(y));
        g.PopState();
    }
}

bool Widget::Contains(int x, int y)
{
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    return px >= mX && px < mX + static_cast<float>(mWidth) && py >= mY && py < mY + static_cast<float>(mHeight);
}

Rect Widget::GetInsetRect()
{
    // Insets larger than the widget give a negative width or height, and ContainsInInsets is then
    // false for every point.
    return Rect(TruncateToInt(mX) + mLeftInset, TruncateToInt(mY) + mTopInset, mWidth - mLeftInset - mRightInset,
                mHeight - mTopInset - mBottomInset);
}

bool Widget::ContainsInInsets(int x, int y)
{
    const Rect r = GetInsetRect();
    return x >= r.mX && x < r.mX + r.mWidth && y >= r.mY && y < r.mY + r.mHeight;
}

void Widget::MapMousePos(int& x, int& y)
{
    if (!mGuiLayer)
        return;
    if (const auto zoom = System::GetZoomManager()) {
        const BrioVector2 p = zoom->GetCursorGuiPos();
        x = TruncateToInt(p.x);
        y = TruncateToInt(p.y);
    }
}

void Widget::GetZoomAreas(ZoomAreas& areas)
{
    if (const auto zoom = System::GetZoomManager())
        areas = zoom->GetDefaultAreas();
}

void Widget::DeferOverlay(int priority)
{
    if (mWidgetManager)
        mWidgetManager->DeferOverlay(this, priority);
}

void Widget::Layout(int flags, const WidgetContainer* relative, int leftPad, int topPad, int widthPad, int heightPad)
{
    int rx = 0, ry = 0, rw = 0, rh = 0;
    if (relative) {
        // A child's position is relative to its parent, so the parent's own origin counts as 0.
        // Another container is taken to share this widget's coordinates, as a sibling does.
        if (relative != mParent) {
            rx = TruncateToInt(relative->mX);
            ry = TruncateToInt(relative->mY);
        }
        rw = relative->mWidth;
        rh = relative->mHeight;
    }
    int x = TruncateToInt(mX);
    int y = TruncateToInt(mY);
    int w = mWidth;
    int h = mHeight;
    // Later flags build on the results of earlier ones. Sizes come before the placements that
    // subtract w or h, the grow flags use the x and y found by then, and centring comes last to
    // work with the final size.
    if (flags & LAY_SameWidth) w = rw + widthPad;
    if (flags & LAY_SameHeight) h = rh + heightPad;
    if (flags & LAY_SetLeft) x = leftPad;
    if (flags & LAY_SetTop) y = topPad;
    if (flags & LAY_SetWidth) w = widthPad;
    if (flags & LAY_SetHeight) h = heightPad;
    if (flags & LAY_Above) y = ry - h + topPad;
    if (flags & LAY_Below) y = ry + rh + topPad;
    if (flags & LAY_Right) x = rx + rw + leftPad;
    if (flags & LAY_Left) x = rx - w + leftPad;
    if (flags & LAY_SameLeft) x = rx + leftPad;
    if (flags & LAY_SameRight) x = rx + rw - w + leftPad;
    if (flags & LAY_SameTop) y = ry + topPad;
    if (flags & LAY_SameBottom) y = ry + rh - h + topPad;
    // Keeps x and moves the right edge: rx 10, rw 100, a width pad of -5 and x 30 give a width of
    // 75.
    if (flags & LAY_GrowToRight) w = rx + rw + widthPad - x;
    if (flags & LAY_GrowToLeft) w = rx + widthPad - x;
    if (flags & LAY_GrowToTop) h = ry + heightPad - y;
    if (flags & LAY_GrowToBottom) h = ry + rh + heightPad - y;
    if (flags & LAY_HCenter) x = rx + leftPad + (rw - w) / 2;
    if (flags & LAY_VCenter) y = ry + topPad + (rh - h) / 2;
    // The position is now in whole pixels, even if no flag touched it.
    Resize(static_cast<float>(x), static_cast<float>(y), w, h);
}

Graphics& Widget::DrawTarget(Graphics& g) const
{
    if (mGuiLayer)
        return GetGuiGraphics(g);
    return g;
}

BrioAppBase* Widget::GetApp() const
{
    return mWidgetManager ? mWidgetManager->GetApp() : nullptr;
}

AppHooks* Widget::GetAppHooks() const
{
    return mWidgetManager ? mWidgetManager->GetAppHooks() : nullptr;
}

} // namespace Brio
