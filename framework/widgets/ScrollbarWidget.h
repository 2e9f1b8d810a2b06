#pragma once

// ScrollbarWidget, a scroll bar with arrow buttons and a thumb, and its listener.

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Widget.h"

namespace Brio {

// Told of a scroll bar's new value, by the bar's id.
class ScrollListener {
public:
    virtual ~ScrollListener() = default;
    virtual void ScrollPosition(int id, double value) { (void)id; (void)value; }
};

// An arrow button of a scroll bar: a bevelled face with an arrow of four rows.
class ScrollbuttonWidget : public ButtonWidget {
public:
    // Arrow type 1 up, 3 left; any other value follows the id (0 up or left, else down or right).
    ScrollbuttonWidget(int id, ButtonListener* listener, int arrowType = 0);

    void Draw(Graphics& g) override;

    bool mHorizontal = false;
    int mType;
};

// A scroll bar with two arrow buttons (ids 0 and 1), a proportional thumb and paging. It
// listens to its own arrows and starts disabled until the maximum exceeds the page size.
class ScrollbarWidget : public Widget, public ButtonListener {
public:
    ScrollbarWidget(int id, ScrollListener* listener);
    ~ScrollbarWidget() override;

    using Widget::MouseDown;
    using Widget::MouseUp;

    void Update() override;
    void Draw(Graphics& g) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

    // The arrows.
    using ButtonListener::ButtonPress;
    void ButtonPress(int id) override;
    void ButtonDepress(int id, int button) override;
    void ButtonHeld(int id) override;

    virtual void SetInvisIfNoScroll(bool invisible);
    virtual void SetMaxValue(double value);
    virtual void SetPageSize(double value);
    virtual void SetValue(double value);
    virtual void SetHorizontal(bool horizontal);
    virtual void ResizeScrollbar(int x, int y, int width, int height);
    virtual bool AtBottom();
    virtual void GoToBottom();
    virtual void DrawThumb(Graphics& g, int x, int y, int width, int height);
    virtual int GetTrackSize();
    virtual int GetThumbSize();
    virtual int GetThumbPosition();
    virtual void ClampValue();
    virtual void SetThumbPosition(int position);
    // -1 before the thumb, 1 at or after its end, 0 on it.
    virtual int ThumbCompare(int x, int y);

    ScrollbuttonWidget* GetUpButton() const { return mUpButton; }
    ScrollbuttonWidget* GetDownButton() const { return mDownButton; }
    double GetValue() const { return mValue; }
    double GetMaxValue() const { return mMaxValue; }
    double GetPageSize() const { return mPageSize; }
    int GetPagingRegion() const { return mPressedOnBar; }
    bool IsDragging() const { return mThumbDragging; }

    ScrollbuttonWidget* mUpButton;
    ScrollbuttonWidget* mDownButton;
    bool mInvisIfNoScroll = false;
    int mId;
    double mValue = 0.0;
    double mMaxValue = 0.0;
    double mPageSize = 0.0;
    bool mHorizontal = false;
    bool mThumbDragging = false;
    int mDragThumbPos = 0;  // where the thumb was when the drag began
    int mDragStartX = 0;
    int mDragStartY = 0;
    int mPressedOnBar = 0;  // paging: 0 none, 1 before the thumb, 2 after it
    int mUpdateAcc = 0;     // repeat counter of paging and held arrows
    int mLastX = 0;
    int mLastY = 0;
    ScrollListener* mScrollListener;

private:
    void Step(int arrowId);
};

} // namespace Brio
