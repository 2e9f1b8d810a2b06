#pragma once
// The root of the widget tree and the dispatch of input to widgets.

#include "framework/core/AppHooks.h"
#include "framework/input/WidgetManagerInput.h"
#include "framework/widgets/WidgetContainer.h"

#include <climits>
#include <functional>
#include <vector>

namespace Brio {

class BrioAppBase;
class Graphics;

// The root of the widget tree and the place where mouse and keyboard input becomes widget
// calls: hit search, hover, press with capture, drag, focus, the popup widget, the modal
// layer, dirty-only drawing and the deferred overlays.
class WidgetManager : public WidgetContainer, public WidgetManagerInput {
public:
    // Button codes of the input side and their bits in the button sets.
    static constexpr int kLeftBit = 1;
    static constexpr int kRightBit = 2;
    static constexpr int kMiddleBit = 4;

    // The application is not owned; it gives the widgets their cursor.
    explicit WidgetManager(AppHooks* app);
    ~WidgetManager() override;

    // Start-up and frame.
    // Size = destination size plus twice its offset; both rectangles are kept for RemapMouse.
    void SetMouseRects(const Rect& destination, const Rect& source);
    // The update pass; returns the dirty flag.
    bool UpdateFrame();
    bool UpdateFrameTime(float seconds);
    // Draws the dirty direct children and the deferred overlays; true when something was drawn.
    bool DrawScreen();
    // Whether DrawScreen would draw now: a visible direct child is dirty.
    bool HasScreenToDraw() const;
    // Every visible direct child into g, dirty or not, without overlays.
    void DrawScreenTo(Graphics& g);
    void GotFocus();
    void LostFocus();
    // Releases what the pressed widget holds, at the last mouse position.
    void ReleaseMouseDown();
    // The next left press runs the watcher first, once, before the widget under the mouse is
    // looked for; one watcher at a time, the last one set. Stopping drops it only when the owner
    // set it.
    void WatchNextPress(const void* owner, std::function<void()> watcher);
    void StopWatchingPress(const void* owner);

    // Input, in game coordinates. Each returns true.
    bool MouseMove(int x, int y) override;
    bool MouseDrag(int x, int y);
    bool MouseDown(int x, int y, int code) override;
    bool MouseUp(int x, int y, int code) override;
    bool MouseExit(int x, int y) override;
    bool MouseWheel(float delta) override;
    bool KeyDown(int key) override;
    bool KeyUp(int key) override;
    bool KeyChar(wchar_t character) override;

    // The default flags, with the lost-focus modifier while the application is inactive.
    int GetWidgetFlags() const;
    Widget* GetAnyWidgetAt(int x, int y, int* localX, int* localY);
    // As GetAnyWidgetAt, null for a disabled widget.
    Widget* GetWidgetAt(int x, int y, int* localX, int* localY);
    // Hover again at the last position (after the tree changed under a resting mouse).
    void RehupMouse();
    void MousePosition(int x, int y);
    bool IsLeftButtonDown() const { return (mActualDownButtons & kLeftBit) != 0; }
    bool IsRightButtonDown() const { return (mActualDownButtons & kRightBit) != 0; }
    bool IsMiddleButtonDown() const { return (mActualDownButtons & kMiddleBit) != 0; }
    void RemapMouse(int& x, int& y) const;
    // A widget removed when the mouse is pressed outside it.
    void SetPopupWidget(Widget* widget);
    void RemovePopupWidget();
    void AddBaseModal(Widget* widget, const WidgetFlagsMod& belowFlagsMod);
    void AddBaseModal(Widget* widget);
    void RemoveBaseModal(Widget* widget);
    void SetBaseModal(Widget* widget, const WidgetFlagsMod& belowFlagsMod);
    void DeferOverlay(Widget* widget, int priority);
    void DrawWidgetsDeferred(int limit);
    void InitFlagState(WidgetFlagState& state) const;

    void SetFocus(Widget* widget) override;
    void DisableWidget(Widget* widget) override;
    void RemoveWidget(Widget* widget) override;

    BrioAppBase* GetApp() const { return mApp ? mApp->HookedApp() : nullptr; }
    AppHooks* GetAppHooks() const { return mApp; }
    Widget* GetFocusWidget() const { return mFocusWidget; }
    Widget* GetOverWidget() const { return mOverWidget; }
    Widget* GetPressedWidget() const { return mLastDownWidget; }
    Widget* GetBaseModalWidget() const { return mBaseModalWidget; }
    Widget* GetPopupWidget() const { return mPopupWidget; }
    Graphics* GetCurrentGraphics() const { return mCurG; }
    bool HasFocus() const { return mHasFocus; }
    bool IsMouseIn() const { return mMouseIn; }
    int GetLastMouseX() const { return mLastMouseX; }
    int GetLastMouseY() const { return mLastMouseY; }
    // The buttons the pressed widget holds, and those physically held (bits 1, 2, 4).
    int GetDownButtons() const { return mDownButtons; }
    int GetActualDownButtons() const { return mActualDownButtons; }
    std::size_t GetPreModalCount() const { return mPreModalInfoList.size(); }

    Widget* mDefaultTab = nullptr;  // receives Tab typed with Ctrl held
    WidgetFlagsMod mLostFocusFlagsMod;
    WidgetFlagsMod mDefaultBelowModalFlagsMod{0, WF_MOUSE | WF_FOCUS};
    int mWidgetFlags = WF_UPDATE | WF_DRAW | 8 | WF_MOUSE | WF_FOCUS;

protected:
    friend class Widget;
    friend class WidgetContainer;

    struct PreModalInfo {
        Widget* mBaseModalWidget;
        Widget* mPrevBaseModalWidget;
        Widget* mPrevFocusWidget;
        WidgetFlagsMod mPrevBelowModalFlagsMod;
    };
    struct DeferredOverlay {
        Widget* mWidget;
        int mPriority;
    };

    void EnterWidget(Widget* widget);
    void LeaveWidget(Widget* widget);
    void SendMouseUps(Widget* widget, int buttons);
    // A widget leaving the manager leaves every pre-modal record and the default-tab place.
    void ForgetLeavingWidget(const Widget* widget);

    Graphics* mCurG = nullptr;
    AppHooks* mApp;
    Widget* mPopupWidget = nullptr;
    std::vector<DeferredOverlay> mDeferredOverlayWidgets;
    int mMinDeferredOverlayPriority = INT_MAX;
    bool mHasFocus = true;
    Widget* mFocusWidget = nullptr;
    Widget* mLastDownWidget = nullptr;
    Widget* mOverWidget = nullptr;
    Widget* mBaseModalWidget = nullptr;
    WidgetFlagsMod mBelowModalFlagsMod;
    std::vector<PreModalInfo> mPreModalInfoList;
    Rect mMouseDestRect;
    Rect mMouseSourceRect;
    bool mMouseIn = false;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    int mDownButtons = 0;
    int mActualDownButtons = 0;
    const void* mPressWatcherOwner = nullptr;
    std::function<void()> mPressWatcher;
};

} // namespace Brio
