/*
 * Runs the root of a widget tree: it updates and draws the tree and routes mouse, key and focus
 * events to its widgets. Input passes through a few shared pointers: the widget under the mouse,
 * the one holding a press, the one with the keyboard focus and the modal one. Handlers may remove
 * widgets or call back in, so a pointer is usually cleared before the widget it named is told. A
 * modal widget splits the tree into above and below, each with its own flags, and a stack restores
 * the earlier modal widget and focus. Overlays queued during drawing are painted after the tree,
 * lowest priority first.
 */
#include "framework/widgets/WidgetManager.h"

#include "framework/core/System.h"
#include "framework/graphics/DrawOwners.h"
#include "framework/graphics/Graphics.h"
#include "framework/input/InputManager.h"
#include "framework/widgets/Widget.h"
#include "platform/KeyCodes.h"

#include <algorithm>

namespace Brio {

namespace {

// The button bit of a press or release code.
int CodeBit(int code)
{
    if (code < 0)
        return WidgetManager::kRightBit;
    if (code == 3)
        return WidgetManager::kMiddleBit;
    // Everything else counts as the left button, so codes 1 and 2 both give kLeftBit.
    return WidgetManager::kLeftBit;
}

bool IsCtrlDown()
{
    const auto input = System::GetInputManager();
    return input && input->IsKeyDown(platform::keys::Ctrl);
}

} // namespace

WidgetManager::WidgetManager(AppHooks* app) : mApp(app)
{
    // The manager is the root node of its own tree, so its own manager link points to itself.
    mWidgetManager = this;
}

WidgetManager::~WidgetManager()
{
    // Widgets that outlive the manager keep no link to it.
    struct Unlink {
        static void Run(WidgetContainer& node)
        {
            for (Widget* child : node.mWidgets) {
                child->mWidgetManager = nullptr;
                Run(*child);
            }
        }
    };
    // Has to run in this body, since mWidgets belongs to the base part, which is destroyed
    // afterwards. The widgets themselves are not deleted.
    Unlink::Run(*this);
    mPreModalInfoList.clear();
    mDeferredOverlayWidgets.clear();
}

// --- start-up and frame -------------------------------------------------------------------------

void WidgetManager::SetMouseRects(const Rect& destination, const Rect& source)
{
    // The destination offset is taken as an equal margin on both sides: a destination at x 100
    // with width 800 gives a manager width of 1000.
    mWidth = destination.mWidth + 2 * destination.mX;
    mHeight = destination.mHeight + 2 * destination.mY;
    mMouseDestRect = destination;
    mMouseSourceRect = source;
}

void WidgetManager::InitFlagState(WidgetFlagState& state) const
{
    state.mAboveFlags = GetWidgetFlags();
    // Derived from the flags above, so bits already lost with the application focus are missing
    // here too unless the modifier adds them back. A bit both added and removed ends up removed.
    state.mBelowFlags = mBelowModalFlagsMod.Apply(state.mAboveFlags);
    // Children are kept back to front, so with a modal widget a walk starts below it and has to
    // switch to above on reaching it.
    state.mIsAbove = mBaseModalWidget == nullptr;
}

bool WidgetManager::UpdateFrame()
{
    WidgetFlagState state;
    InitFlagState(state);
    ++mUpdateCnt;
    mLastWMUpdateCount = mUpdateCnt;
    UpdateAll(state);
    return mDirty;
}

bool WidgetManager::UpdateFrameTime(float seconds)
{
    WidgetFlagState state;
    InitFlagState(state);
    UpdateTimeAll(state, seconds);
    return mDirty;
}

bool WidgetManager::DrawScreen()
{
    WidgetFlagState state;
    InitFlagState(state);
    int dirtyCount = 0;
    for (const Widget* child : mWidgets)
        if (child->mDirty)
            ++dirtyCount;
    // INT_MAX means that nothing is queued yet; the first DeferOverlay call lowers it. Overlays
    // left from before this pass are dropped.
    mMinDeferredOverlayPriority = INT_MAX;
    mDeferredOverlayWidgets.clear();

    Graphics g;
    // Lets DrawWidgetsDeferred start from this pass's graphics. It is reset before returning
    // because g is a local.
    mCurG = &g;
    bool drew = false;
    if (dirtyCount != 0) {
        Graphics base(g);
        // Moves the destination corner to the origin: with a destination at x 100, a child at x
        // 120 is drawn at 20.
        base.Translate(static_cast<float>(-mMouseDestRect.mX), static_cast<float>(-mMouseDestRect.mY));
        for (Widget* child : mWidgets) {
            // Tested before the skip below, so the switch to the flags above happens even when the
            // modal widget is clean or hidden.
            if (child == mBaseModalWidget)
                state.mIsAbove = true;
            // A hidden child keeps its dirty flag and is therefore drawn once it becomes visible.
            if (!child->mDirty || !child->mVisible)
                continue;
            Graphics copy(base);
            const bool filter = copy.GetLinearFilter();
            copy.SetLinearFilter(true);
            copy.Translate(child->mX, child->mY);
            child->DrawAll(state, copy);
            copy.SetLinearFilter(filter);
            drew = true;
            // Cleared after the draw, so a mark the child gets while drawing is cleared as well.
            child->mDirty = false;
        }
    }
    // Runs even when no child was dirty. With INT_MAX as the limit, the queue is emptied.
    DrawWidgetsDeferred(INT_MAX);
    mCurG = nullptr;
    return drew;
}

bool WidgetManager::HasScreenToDraw() const
{
    // The same test by which DrawScreen picks the children it draws; a dirty but hidden child does
    // not count.
    for (const Widget* child : mWidgets)
        if (child->mDirty && child->mVisible)
            return true;
    return false;
}

void WidgetManager::DrawScreenTo(Graphics& g)
{
    WidgetFlagState state;
    InitFlagState(state);
    // Draws visible children whether dirty or not, and without the shift by the destination corner
    // that DrawScreen applies.
    for (Widget* child : mWidgets) {
        if (!child->mVisible)
            continue;
        Graphics copy(g);
        copy.Translate(child->mX, child->mY);
        child->DrawAll(state, copy);
    }
}

void WidgetManager::DeferOverlay(Widget* widget, int priority)
{
    mDeferredOverlayWidgets.push_back(DeferredOverlay{widget, priority});
    // Keeps the minimum current even during DrawWidgetsDeferred. If an overlay of priority 5
    // queues one of priority 3, the running round turns to 3, draws the new entry when it reaches
    // it and leaves the remaining 5s to the next round.
    if (priority < mMinDeferredOverlayPriority)
        mMinDeferredOverlayPriority = priority;
}

void WidgetManager::DrawWidgetsDeferred(int limit)
{
    // Each round draws the entries of the lowest priority and finds the next lowest. Priorities
    // 10, 20, 10 take two rounds: the first draws both 10s and finds 20, the second draws the 20,
    // finds nothing more and clears the queue. With a limit of 20 it stops after the first round
    // and the 20 stays queued.
    for (;;) {
        int nextPriority = INT_MAX;
        // By index: an overlay may defer another while it draws.
        for (std::size_t i = 0; i < mDeferredOverlayWidgets.size(); ++i) {
            // A copy, because DeferOverlay called from DrawOverlay may grow the vector and move
            // its elements.
            const DeferredOverlay entry = mDeferredOverlayWidgets[i];
            if (!entry.mWidget)
                continue;
            if (entry.mPriority != mMinDeferredOverlayPriority) {
                nextPriority = std::min(nextPriority, entry.mPriority);
                continue;
            }
            Graphics g = mCurG ? Graphics(*mCurG) : Graphics();
            g.Translate(static_cast<float>(-mMouseDestRect.mX), static_cast<float>(-mMouseDestRect.mY));
            g.Translate(entry.mWidget->mX, entry.mWidget->mY);
            const bool filter = g.GetLinearFilter();
            g.SetLinearFilter(true);
            // Marked as done before drawing, so later rounds or a nested call do not draw it
            // again.
            mDeferredOverlayWidgets[i].mWidget = nullptr;
            const DrawOwnerScope owner(static_cast<const WidgetContainer*>(entry.mWidget), DrawOwners::Kind::Widget);
            entry.mWidget->DrawOverlay(g, entry.mPriority);
            g.SetLinearFilter(filter);
        }
        mMinDeferredOverlayPriority = nextPriority;
        if (mMinDeferredOverlayPriority == INT_MAX) {
            mDeferredOverlayWidgets.clear();
            return;
        }
        if (mMinDeferredOverlayPriority >= limit)
            return;
    }
}

void WidgetManager::GotFocus()
{
    // Repeated calls are ignored, so the focus widget hears only real changes.
    if (mHasFocus)
        return;
    mHasFocus = true;
    if (mFocusWidget)
        mFocusWidget->GotFocus();
}

void WidgetManager::LostFocus()
{
    if (!mHasFocus)
        return;
    // The focus widget and the press it may hold are kept: GotFocus tells the same widget again,
    // and ReleaseMouseDown is what ends the press.
    mActualDownButtons = 0;
    mHasFocus = false;
    if (mFocusWidget)
        mFocusWidget->LostFocus();
}

void WidgetManager::ReleaseMouseDown()
{
    Widget* widget = mLastDownWidget;
    const int buttons = mDownButtons;
    if (!widget || buttons == 0)
        return;
    // The press is forgotten before the releases go out, so handlers already see a manager with
    // nothing pressed.
    mLastDownWidget = nullptr;
    mDownButtons = 0;
    SendMouseUps(widget, buttons);
}

void WidgetManager::WatchNextPress(const void* owner, std::function<void()> watcher)
{
    // There is a single slot: a new watcher replaces the one before it, and the next left press
    // uses it up.
    mPressWatcherOwner = owner;
    mPressWatcher = std::move(watcher);
}

void WidgetManager::StopWatchingPress(const void* owner)
{
    // An owner whose watcher has already been replaced must not remove the newer one.
    if (mPressWatcherOwner != owner)
        return;
    mPressWatcherOwner = nullptr;
    mPressWatcher = nullptr;
}

// --- queries ------------------------------------------------------------------------------------

int WidgetManager::GetWidgetFlags() const
{
    return mHasFocus ? mWidgetFlags : mLostFocusFlagsMod.Apply(mWidgetFlags);
}

Widget* WidgetManager::GetAnyWidgetAt(int x, int y, int* localX, int* localY)
{
    return GetWidgetAtHelper(x, y, GetWidgetFlags(), localX, localY);
}

Widget* WidgetManager::GetWidgetAt(int x, int y, int* localX, int* localY)
{
    Widget* widget = GetAnyWidgetAt(x, y, localX, localY);
    // A disabled widget still covers what lies behind it: the result is null, not the next widget
    // down.
    return widget && !widget->mDisabled ? widget : nullptr;
}

void WidgetManager::RemapMouse(int& x, int& y) const
{
    // Multiplies before dividing, as integer division would otherwise lose nearly everything. With
    // a source width of 1600 at 0 and a destination width of 800 at 100, x 801 becomes 801 * 800 /
    // 1600 + 100 = 500. An axis with an empty source stays unchanged.
    if (mMouseSourceRect.mWidth != 0)
        x = (x - mMouseSourceRect.mX) * mMouseDestRect.mWidth / mMouseSourceRect.mWidth + mMouseDestRect.mX;
    if (mMouseSourceRect.mHeight != 0)
        y = (y - mMouseSourceRect.mY) * mMouseDestRect.mHeight / mMouseSourceRect.mHeight + mMouseDestRect.mY;
}

// --- hover --------------------------------------------------------------------------------------

void WidgetManager::EnterWidget(Widget* widget)
{
    widget->mIsOver = true;
    widget->MouseEnter();
    if (widget->GetHandCursor())
        widget->ShowHandCursor(true);
}

void WidgetManager::LeaveWidget(Widget* widget)
{
    widget->mIsOver = false;
    widget->MouseLeave();
    if (widget->GetHandCursor())
        widget->ShowHandCursor(false);
}

void WidgetManager::MousePosition(int x, int y)
{
    const int oldX = mLastMouseX;
    const int oldY = mLastMouseY;
    mLastMouseX = x;
    mLastMouseY = y;
    int localX = 0;
    int localY = 0;
    Widget* widget = GetWidgetAt(x, y, &localX, &localY);
    if (widget != mOverWidget) {
        Widget* old = mOverWidget;
        // Cleared first, so that if MouseLeave leads to DisableWidget for the old widget, it is
        // not told to leave twice.
        mOverWidget = nullptr;
        if (old)
            LeaveWidget(old);
        mOverWidget = widget;
        if (widget) {
            EnterWidget(widget);
            // Entering may have removed it.
            if (mOverWidget == widget)
                widget->MouseMove(localX, localY);
        }
    } else if ((oldX != x || oldY != y) && widget) {
        widget->MouseMove(localX, localY);
    }
}

void WidgetManager::RehupMouse()
{
    if (mLastDownWidget) {
        // While a widget holds the press, hover can only be taken away here, not given to another
        // widget.
        if (mOverWidget && GetWidgetAt(mLastMouseX, mLastMouseY, nullptr, nullptr) != mLastDownWidget) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(old);
        }
    } else if (mMouseIn) {
        // The position is unchanged, so a widget that is still under the mouse gets no extra
        // MouseMove.
        MousePosition(mLastMouseX, mLastMouseY);
    }
}

// --- input --------------------------------------------------------------------------------------

bool WidgetManager::MouseMove(int x, int y)
{
    if (mLastDownWidget && mDownButtons != 0)
        return MouseDrag(x, y);
    mMouseIn = true;
    MousePosition(x, y);
    return true;
}

bool WidgetManager::MouseDrag(int x, int y)
{
    mMouseIn = true;
    mLastMouseX = x;
    mLastMouseY = y;
    if (mOverWidget && mOverWidget != mLastDownWidget) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    Widget* pressed = mLastDownWidget;
    if (!pressed)
        return true;
    // The pressed widget gets drags outside its bounds too, so local coordinates can be negative:
    // a widget at x 50 and a mouse at x 40 give -10.
    const Point abs = pressed->GetAbsPos();
    pressed->MouseDrag(x - abs.mX, y - abs.mY);
    // The drag may have removed it.
    if (mLastDownWidget != pressed)
        return true;
    Widget* widget = GetWidgetAt(x, y, nullptr, nullptr);
    // During a drag only the pressed widget can be hovered: it is left when the mouse moves off it
    // and entered again when the mouse returns.
    if (widget != pressed) {
        if (mOverWidget) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(old);
        }
    } else if (!mOverWidget) {
        mOverWidget = pressed;
        EnterWidget(pressed);
    }
    return true;
}

bool WidgetManager::MouseDown(int x, int y, int code)
{
    const int bit = CodeBit(code);
    mActualDownButtons |= bit;
    MousePosition(x, y);
    // A press outside the popup closes it and then carries on to whatever widget is found below.
    if (mPopupWidget && !mPopupWidget->Contains(x, y))
        RemovePopupWidget();
    if (bit == kLeftBit && mPressWatcher) {
        // Moved out and cleared before the call, so it runs once and may itself register a watcher
        // for the following press.
        const std::function<void()> watcher = std::move(mPressWatcher);
        mPressWatcher = nullptr;
        mPressWatcherOwner = nullptr;
        watcher();
    }

    int localX = 0;
    int localY = 0;
    // Looked up only now, because the hover callbacks, the popup removal and the watcher may have
    // changed the tree.
    Widget* widget = GetWidgetAt(x, y, &localX, &localY);
    // Only one widget holds presses at a time. With left held on one widget and right pressed on
    // another, the first gets its left release now, and the later real left release is delivered
    // to nobody.
    if (mLastDownWidget && mLastDownWidget != widget) {
        Widget* old = mLastDownWidget;
        const int held = mDownButtons;
        mLastDownWidget = nullptr;
        mDownButtons = 0;
        SendMouseUps(old, held);
    }
    mDownButtons |= bit;
    mLastDownWidget = widget;
    if (!widget)
        return true;
    if (widget->WantsFocus())
        SetFocus(widget);
    widget->mIsDown = true;
    widget->MouseDown(localX, localY, code);
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int code)
{
    const int bit = CodeBit(code);
    mActualDownButtons &= ~bit;
    Widget* widget = mLastDownWidget;
    if (widget && (mDownButtons & bit)) {
        mDownButtons &= ~bit;
        // The widget stays the press holder until its last button is up.
        if (mDownButtons == 0)
            mLastDownWidget = nullptr;
        widget->mIsDown = false;
        // The pressed widget keeps the mouse: the release reaches it wherever the mouse is.
        const Point abs = widget->GetAbsPos();
        widget->MouseUp(x - abs.mX, y - abs.mY, code);
    } else {
        mDownButtons &= ~bit;
    }
    // Other widgets could not be hovered during the hold, so the one now under the mouse is
    // entered here.
    MousePosition(x, y);
    return true;
}

void WidgetManager::SendMouseUps(Widget* widget, int buttons)
{
    // Pairs each button bit with the code sent for it. Held left and middle buttons give two
    // MouseUp calls, with codes 1 and 3, at the last known mouse position.
    static const int kCodes[3][2] = {{kLeftBit, 1}, {kRightBit, -1}, {kMiddleBit, 3}};
    for (const auto& code : kCodes) {
        if (!(buttons & code[0]))
            continue;
        widget->mIsDown = false;
        const Point abs = widget->GetAbsPos();
        widget->MouseUp(mLastMouseX - abs.mX, mLastMouseY - abs.mY, code[1]);
    }
}

bool WidgetManager::MouseExit(int, int)
{
    // Keeps RehupMouse from entering a widget at the old position. A held press is not ended, so
    // dragging can go on outside.
    mMouseIn = false;
    if (Widget* old = mOverWidget) {
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    return true;
}

bool WidgetManager::MouseWheel(float delta)
{
    // The wheel follows the keyboard focus, not the mouse position.
    if (mFocusWidget)
        mFocusWidget->MouseWheel(delta);
    return true;
}

bool WidgetManager::KeyDown(int key)
{
    if (mFocusWidget)
        mFocusWidget->KeyDown(key);
    return true;
}

bool WidgetManager::KeyUp(int key)
{
    if (key == platform::keys::Tab && IsCtrlDown())
        return true;
    if (mFocusWidget)
        mFocusWidget->KeyUp(key);
    return true;
}

bool WidgetManager::KeyChar(wchar_t character)
{
    // Ctrl+Tab goes to mDefaultTab instead of the focus widget, and is swallowed when there is
    // none.
    if (character == L'\t' && IsCtrlDown()) {
        if (mDefaultTab)
            mDefaultTab->KeyChar(character);
        return true;
    }
    if (mFocusWidget)
        mFocusWidget->KeyChar(character);
    return true;
}

// --- focus, removal, popup ----------------------------------------------------------------------

void WidgetManager::SetFocus(Widget* widget)
{
    if (widget == mFocusWidget)
        return;
    Widget* old = mFocusWidget;
    mFocusWidget = nullptr;
    if (old)
        old->LostFocus();
    // A widget that does not belong to this manager is refused, which leaves no widget focused.
    if (widget && widget->mWidgetManager == this) {
        mFocusWidget = widget;
        // Without the application focus the widget is only remembered; GotFocus tells it later.
        if (mHasFocus)
            widget->GotFocus();
    }
}

void WidgetManager::DisableWidget(Widget* widget)
{
    if (!widget)
        return;
    // Hover, press and focus end in this order, each with its callback. Each pointer is cleared
    // first, so a nested call for the same widget does not end them again.
    if (widget == mOverWidget) {
        mOverWidget = nullptr;
        LeaveWidget(widget);
    }
    if (widget == mLastDownWidget) {
        const int held = mDownButtons;
        mLastDownWidget = nullptr;
        mDownButtons = 0;
        SendMouseUps(widget, held);
    }
    if (widget == mFocusWidget) {
        mFocusWidget = nullptr;
        widget->LostFocus();
    }
    if (widget == mBaseModalWidget)
        mBaseModalWidget = nullptr;
    // A queued overlay of a widget that goes is not drawn.
    for (DeferredOverlay& entry : mDeferredOverlayWidgets)
        if (entry.mWidget == widget)
            entry.mWidget = nullptr;
}

void WidgetManager::RemoveWidget(Widget* widget)
{
    // Dropping the press here means that the removal finds none to end and the widget gets no
    // MouseUp. A widget that is not in the container keeps its press, since the removal does
    // nothing for it.
    if (widget && widget == mLastDownWidget && HasWidget(widget)) {
        mLastDownWidget = nullptr;
        mDownButtons = 0;
    }
    WidgetContainer::RemoveWidget(widget);
}

void WidgetManager::SetPopupWidget(Widget* widget)
{
    mPopupWidget = widget;
    AddWidget(widget);
}

void WidgetManager::RemovePopupWidget()
{
    if (Widget* popup = mPopupWidget) {
        mPopupWidget = nullptr;
        RemoveWidget(popup);
    }
}

// --- modal layer --------------------------------------------------------------------------------

void WidgetManager::SetBaseModal(Widget* widget, const WidgetFlagsMod& belowFlagsMod)
{
    mBaseModalWidget = widget;
    mBelowModalFlagsMod = belowFlagsMod;
    // Nothing lies below no modal widget.
    if (!widget)
        return;
    // Flags only affect later lookups, so a hover or press already held below the modal widget is
    // ended at once. The focus is treated likewise further down.
    if (belowFlagsMod.mRemoveFlags & WF_MOUSE) {
        if (mOverWidget && IsBelow(mOverWidget, widget)) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(old);
        }
        if (mLastDownWidget && IsBelow(mLastDownWidget, widget)) {
            Widget* old = mLastDownWidget;
            const int held = mDownButtons;
            mLastDownWidget = nullptr;
            mDownButtons = 0;
            SendMouseUps(old, held);
        }
    }
    if ((belowFlagsMod.mRemoveFlags & WF_FOCUS) && mFocusWidget && IsBelow(mFocusWidget, widget)) {
        Widget* old = mFocusWidget;
        mFocusWidget = nullptr;
        old->LostFocus();
    }
}

void WidgetManager::AddBaseModal(Widget* widget, const WidgetFlagsMod& belowFlagsMod)
{
    // Saved before SetBaseModal, which overwrites the modal widget and modifier and may drop the
    // focus.
    mPreModalInfoList.push_back(PreModalInfo{widget, mBaseModalWidget, mFocusWidget, mBelowModalFlagsMod});
    SetBaseModal(widget, belowFlagsMod);
}

void WidgetManager::AddBaseModal(Widget* widget)
{
    AddBaseModal(widget, mDefaultBelowModalFlagsMod);
}

void WidgetManager::RemoveBaseModal(Widget* widget)
{
    // Only the modal widget added last can be removed; for others the call does nothing.
    if (mPreModalInfoList.empty() || mPreModalInfoList.back().mBaseModalWidget != widget)
        return;
    // Goes on past entries whose previous modal widget is null because ForgetLeavingWidget cleared
    // it. Say A, B and C were added in turn and B has left: removing C pops its entry, finds null,
    // pops B's entry and restores A. With no earlier modal widget, the stack simply runs empty.
    while (!mPreModalInfoList.empty()) {
        const PreModalInfo info = mPreModalInfoList.back();
        mPreModalInfoList.pop_back();
        SetBaseModal(info.mPrevBaseModalWidget, info.mPrevBelowModalFlagsMod);
        // A focus that survived or was set meanwhile wins over the saved one.
        if (!mFocusWidget && info.mPrevFocusWidget) {
            mFocusWidget = info.mPrevFocusWidget;
            mFocusWidget->GotFocus();
        }
        if (info.mPrevBaseModalWidget)
            break;
    }
}

void WidgetManager::ForgetLeavingWidget(const Widget* widget)
{
    if (mDefaultTab == widget)
        mDefaultTab = nullptr;
    // Clears the saved pointers that RemoveBaseModal would restore and call. The entry's own
    // mBaseModalWidget can stay, as it is only compared there.
    for (PreModalInfo& info : mPreModalInfoList) {
        if (info.mPrevBaseModalWidget == widget)
            info.mPrevBaseModalWidget = nullptr;
        if (info.mPrevFocusWidget == widget)
            info.mPrevFocusWidget = nullptr;
    }
}

} // namespace Brio
