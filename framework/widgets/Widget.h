#pragma once

// Widget, the interactive element of the widget tree, and its layout flags.

#include "framework/graphics/Color.h"
#include "framework/widgets/WidgetContainer.h"

#include <functional>
#include <memory>
#include <vector>

namespace Brio {

class AppHooks;
class BrioAppBase;
class Image;
struct ZoomAreas;

// Layout flags of Widget::Layout, applied in increasing order.
enum LayoutFlags : int {
    LAY_SameWidth = 0x1,
    LAY_SameHeight = 0x2,
    LAY_SetLeft = 0x10,
    LAY_SetTop = 0x20,
    LAY_SetWidth = 0x40,
    LAY_SetHeight = 0x80,
    LAY_Above = 0x100,
    LAY_Below = 0x200,
    LAY_Right = 0x400,
    LAY_Left = 0x800,
    LAY_SameLeft = 0x1000,
    LAY_SameRight = 0x2000,
    LAY_SameTop = 0x4000,
    LAY_SameBottom = 0x8000,
    LAY_GrowToRight = 0x10000,
    LAY_GrowToLeft = 0x20000,
    LAY_GrowToTop = 0x40000,
    LAY_GrowToBottom = 0x80000,
    LAY_HCenter = 0x100000,
    LAY_VCenter = 0x200000,
};

// An interactive element of the widget tree: visibility, disabled state, focus, the pressed
// and hovered state the manager keeps, insets, a colour table, tab links, an on-press
// callback and the mouse and keyboard hooks, empty here.
class Widget : public WidgetContainer {
public:
    using PressCallback = std::function<void(Widget&)>;

    Widget();
    ~Widget() override;

    void Draw(Graphics& g) override;

    // The application's screen stack calls these on its screens: on the top screen when
    // another is pushed over it, and on the screen that has become the top one.
    virtual void OnCovered(Widget* coveringWidget);
    virtual void OnBecameTop();
    // After the widget moved in its parent's list.
    virtual void OrderInManagerChanged();
    virtual void SetVisible(bool visible);
    // Each entry {red, green, blue, alpha}.
    virtual void SetColors(const int colors[][4], int count);
    // Each entry {red, green, blue}; alpha 255.
    virtual void SetColors(const int colors[][3], int count);
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColor(int index, const Color& defaultColor) const;
    // Opaque black outside the table.
    virtual Color GetColor(int index) const;
    virtual void SetDisabled(bool disabled);
    virtual void ShowHandCursor(bool show);
    virtual void Resize(const Rect& rect);
    virtual void Resize(float x, float y, int width, int height);
    virtual void Move(float x, float y);
    virtual bool WantsFocus();
    virtual void DrawOverlay(Graphics& g, int priority);
    virtual void DrawOverlay(Graphics& g);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(wchar_t character);
    // Tab moves the focus along the tab links (Shift: backwards).
    virtual void KeyDown(int key);
    virtual void KeyUp(int key);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int x, int y);
    // Button 0 left, 1 right, 2 middle.
    virtual void MouseDown(int x, int y, int button, int clickCount);
    // The manager's code: 3 middle, negative right (count -n), else left with that count.
    virtual void MouseDown(int x, int y, int clickCount);
    virtual void MouseUp(int x, int y, int button, int clickCount);
    virtual void MouseUp(int x, int y, int clickCount);
    virtual void MouseUp(int x, int y);
    virtual void MouseDrag(int x, int y);
    virtual void MouseWheel(float delta);
    // (x, y) relative to the widget.
    virtual bool IsPointVisible(int x, int y);
    virtual void SetHandCursor(bool hand);
    virtual bool GetHandCursor();
    // Digits of a non-negative number; 1 for 0 and for negative numbers.
    virtual int GetNumDigits(int number);
    // The number from a strip of the ten digits side by side; a negative number or a missing
    // strip draws nothing.
    virtual void DrawNumber(Graphics& g, int number, int x, int y, Image* digits, int spacing);
    // (x, y) in the parent's coordinates; right and bottom edges outside.
    virtual bool Contains(int x, int y);
    virtual Rect GetInsetRect();
    virtual bool ContainsInInsets(int x, int y);
    // A GUI-layer widget takes the zoom manager's cursor position in GUI coordinates.
    virtual void MapMousePos(int& x, int& y);
    virtual void GetZoomAreas(ZoomAreas& areas);

    void SetHitWhenHidden(bool hit) { mHitWhenHidden = hit; }
    bool GetHitWhenHidden() const { return mHitWhenHidden; }
    void SetGuiLayer(bool gui) { mGuiLayer = gui; }
    bool GetGuiLayer() const { return mGuiLayer; }
    void DeferOverlay(int priority);
    void Layout(int flags, const WidgetContainer* relative, int leftPad, int topPad, int widthPad, int heightPad);

    bool IsVisible() const { return mVisible; }
    bool IsDisabled() const { return mDisabled; }
    bool HasFocus() const { return mHasFocus; }
    bool IsDown() const { return mIsDown; }
    bool IsOver() const { return mIsOver; }

    bool mWantsHandCursor = false;  // show the hand cursor while hovered
    std::weak_ptr<Widget> mSelf;    // filled by the application when it holds the widget as a screen
    bool mVisible = true;
    bool mMouseVisible = true;  // false: transparent to the mouse, its subtree still takes part
    bool mDisabled = false;
    bool mExclusiveAllowed = false;
    bool mHasFocus = false;
    bool mIsDown = false;
    bool mIsOver = false;
    bool mPartlyTransparent = false;
    std::vector<Color> mColors;
    int mLeftInset = 0;
    int mTopInset = 0;
    int mRightInset = 0;
    int mBottomInset = 0;
    bool mWantsFocus = false;
    PressCallback mOnPress;  // run on a left-button press
    Widget* mTabPrev = nullptr;
    Widget* mTabNext = nullptr;
    bool mHitWhenHidden = false;
    bool mGuiLayer = false;

protected:
    // The context this widget draws through: the GUI layer's for a GUI-layer widget.
    Graphics& DrawTarget(Graphics& g) const;
    // The application of the manager this widget is in; null outside a manager.
    BrioAppBase* GetApp() const;
    // Its hooks: the cursor it shows.
    AppHooks* GetAppHooks() const;
};

} // namespace Brio
