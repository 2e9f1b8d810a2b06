/*
 * Keeps a container's children in a list sorted by z-order, back to front, and carries updates,
 * drawing, dirty marks and mouse hits through the tree. Each child stores its list owner and its
 * node, so lookups need no search, and linking and unlinking must keep both right. Updates and
 * drawing walk from back to front with flag words that each container modifies for its own
 * subtree; the hit test walks the other way. Dirty marks climb to the root, where overlapping
 * siblings are marked as well. Containers do not own their children, but may track widgets placed
 * elsewhere.
 */
#include "framework/widgets/WidgetContainer.h"

#include "framework/graphics/DrawOwners.h"
#include "framework/graphics/Graphics.h"
#include "framework/input/InputManager.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace Brio {

namespace {

// Applies a container's modifier to both flag words and restores them on leaving, also when
// an exception passes. Which of the two applies is not restored.
class FlagScope {
public:
    FlagScope(WidgetFlagState& state, const WidgetFlagsMod& mod)
        : mState(state), mAbove(state.mAboveFlags), mBelow(state.mBelowFlags)
    {
        // Nested scopes unwind in reverse order, so a modifier acts on its container's subtree and
        // not on the siblings that follow.
        state.mAboveFlags = mod.Apply(state.mAboveFlags);
        state.mBelowFlags = mod.Apply(state.mBelowFlags);
    }
    ~FlagScope()
    {
        mState.mAboveFlags = mAbove;
        mState.mBelowFlags = mBelow;
    }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    WidgetFlagState& mState;
    int mAbove;
    int mBelow;
};

} // namespace

// Outside a walk the iterator rests at the end, so Unlink never takes a node for the one being
// updated.
WidgetContainer::WidgetContainer() : mUpdateIterator(mWidgets.end()) {}

WidgetContainer::~WidgetContainer()
{
    // For a Widget this has already happened in its own destructor, and the parent is null by now.
    RemoveFromParent();
    ForgetTrackedWidgets();
    // Children outlive their container: none keeps a link to it.
    for (Widget* child : mWidgets) {
        child->mParent = nullptr;
        child->mListOwner = nullptr;
    }
    mWidgets.clear();
}

Rect WidgetContainer::GetRect() const
{
    return Rect(TruncateToInt(mX), TruncateToInt(mY), mWidth, mHeight);
}

bool WidgetContainer::Intersects(const WidgetContainer& other) const
{
    const Rect a = GetRect();
    const Rect b = other.GetRect();
    // Touching edges do not count: widgets covering 0 to 10 and 10 to 20 do not intersect. Neither
    // does one without width or height.
    return a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight && b.mY < a.mY + a.mHeight &&
           a.mWidth > 0 && a.mHeight > 0 && b.mWidth > 0 && b.mHeight > 0;
}

// Uses the node stored in the widget instead of searching. This needs a list whose iterators stay
// valid while other nodes come and go.
WidgetContainer::WidgetList::iterator WidgetContainer::Find(const Widget* widget)
{
    return HasWidget(widget) ? widget->mListNode : mWidgets.end();
}

// True for direct children only, and false for null.
bool WidgetContainer::HasWidget(const Widget* widget) const
{
    return widget != nullptr && widget->mListOwner == this;
}

WidgetContainer::WidgetList::iterator WidgetContainer::InsertByZOrder(WidgetList::iterator hint, Widget* widget)
{
    const WidgetList::iterator node = InsertAt(hint, widget);
    widget->mListOwner = this;
    widget->mListNode = node;
    return node;
}

// The z-order decides, and the hint only chooses a place among equals. With z-orders 0, 0, 5, a
// new 0 hinted at the end lands behind the 5 and in front of both zeros; hinted at the beginning,
// it lands behind both.
WidgetContainer::WidgetList::iterator WidgetContainer::InsertAt(WidgetList::iterator hint, Widget* widget)
{
    const int z = widget->mZOrder;
    auto it = hint;
    // Forward from the hint over lower z-orders.
    while (it != mWidgets.end()) {
        const int nodeZ = (*it)->mZOrder;
        if (nodeZ < z) {
            ++it;
            continue;
        }
        // An equal node here is the hint or the first equal one after it, so the widget goes
        // directly behind it.
        if (it == mWidgets.begin() || nodeZ == z)
            return mWidgets.insert(it, widget);
        break;
    }
    // Backward to the first node whose z-order is not higher.
    while (it != mWidgets.begin()) {
        --it;
        if ((*it)->mZOrder <= z)
            return mWidgets.insert(std::next(it), widget);
    }
    return mWidgets.insert(mWidgets.begin(), widget);
}

void WidgetContainer::Unlink(WidgetList::iterator node)
{
    // An update walk may be standing on this node. It is moved on before the erase would
    // invalidate it, and the flag tells the walk not to step a second time.
    if (node == mUpdateIterator) {
        ++mUpdateIterator;
        mUpdateIteratorModified = true;
    }
    (*node)->mListOwner = nullptr;
    mWidgets.erase(node);
}

// A widget already in this list stays where it is, without being reordered. The container does not
// take ownership.
void WidgetContainer::AddWidget(Widget* widget)
{
    if (!widget || HasWidget(widget))
        return;
    // A widget lives in one list only: a second list would keep a pointer its destructor
    // never clears.
    if (widget->mParent)
        widget->RemoveFromParent();
    // Hinting at the end puts the new widget in front of those with the same z-order.
    InsertByZOrder(mWidgets.end(), widget);
    widget->mWidgetManager = mWidgetManager;
    widget->mParent = this;
    // Without a manager only the links are set; the subtree gets its manager when an ancestor is
    // added to one.
    if (WidgetManager* manager = mWidgetManager) {
        widget->OnAddedToManager(manager);
        // A hidden widget changes nothing on the screen.
        if (widget->mVisible)
            widget->MarkDirtyFull();
        manager->RehupMouse();
    }
    MarkDirty();
}

void WidgetContainer::DetachFromManager(Widget* widget)
{
    WidgetManager* manager = widget->mWidgetManager;
    if (!manager)
        return;
    // Children go first, and their manager link is null afterwards, so the OnRemovedFromManager
    // call below passes over them.
    for (Widget* child : widget->mWidgets)
        widget->DetachFromManager(child);
    manager->DisableWidget(widget);
    manager->ForgetLeavingWidget(widget);
    widget->OnRemovedFromManager(manager);
    // The area it covered is redrawn while it is still linked; a hidden one covered nothing.
    if (widget->mVisible)
        widget->MarkDirtyFullChild(widget);
    // Cleared last, so that the calls above still find the manager in the widget.
    widget->mWidgetManager = nullptr;
}

void WidgetContainer::RemoveWidget(Widget* widget)
{
    auto node = Find(widget);
    if (node == mWidgets.end())
        return;
    // The parent link must last until this returns, since the dirty mark for the uncovered area
    // climbs through it. The widget is not deleted.
    DetachFromManager(widget);
    widget->mParent = nullptr;
    // The manager's callbacks may have moved the node: look it up again.
    node = Find(widget);
    if (node != mWidgets.end())
        Unlink(node);
}

void WidgetContainer::DisableWidget(Widget*) {}

void WidgetContainer::RemoveAllWidgets(bool deleteWidgets, bool recursive)
{
    while (!mWidgets.empty()) {
        Widget* widget = mWidgets.front();
        RemoveWidget(widget);
        if (!mWidgets.empty() && mWidgets.front() == widget) {
            // An override that kept it: unlinked all the same, or this would never end.
            widget->mParent = nullptr;
            Unlink(mWidgets.begin());
        }
        // The subtree is emptied before the delete. Without the recursive flag, grandchildren stay
        // linked to their parent, or lose that link when it is deleted here.
        if (recursive)
            widget->RemoveAllWidgets(deleteWidgets, recursive);
        if (deleteWidgets)
            delete widget;
    }
}

void WidgetContainer::SetFocus(Widget*) {}

// Compares by drawing order, parents before their children, so a container is below its own
// descendants. It is also true when only a is found.
bool WidgetContainer::IsBelow(const Widget* a, const Widget* b) const
{
    // 1: a met first, -1: b met first, 0: neither.
    struct Walk {
        static int Run(const WidgetContainer& node, const Widget* a, const Widget* b)
        {
            for (const Widget* child : node.mWidgets) {
                if (child == a)
                    return 1;
                if (child == b)
                    return -1;
                if (const int found = Run(*child, a, b))
                    return found;
            }
            return 0;
        }
    };
    return Walk::Run(*this, a, b) == 1;
}

void WidgetContainer::MarkAllDirty()
{
    MarkDirty();
    for (Widget* child : mWidgets) {
        // Set before the recursion, so that the child's own MarkDirty stops at once in
        // MarkDirtyChild instead of walking the overlapping siblings.
        child->mDirty = true;
        child->MarkAllDirty();
    }
}

void WidgetContainer::Reorder(Widget* child, ReorderHint hint, const Widget* other)
{
    auto node = Find(child);
    if (node == mWidgets.end())
        return;
    // Unlinked before the other is looked up, so a child placed relative to itself is no longer
    // found and takes the hint at the end. The z-order still limits how far any of these moves can
    // go.
    Unlink(node);
    WidgetList::iterator at = mWidgets.end();
    if (hint == ReorderHint::Back) {
        at = mWidgets.begin();
    } else if (hint != ReorderHint::Front) {
        // The end when the other is not a child.
        at = other ? Find(other) : mWidgets.end();
        if (hint == ReorderHint::InFront && at != mWidgets.end())
            ++at;
    }
    InsertByZOrder(at, child);
    child->OrderInManagerChanged();
}

void WidgetContainer::BringToFront(Widget* child)
{
    Reorder(child, ReorderHint::Front, nullptr);
}

void WidgetContainer::BringToBack(Widget* child)
{
    Reorder(child, ReorderHint::Back, nullptr);
}

void WidgetContainer::PutBehind(Widget* child, Widget* other)
{
    Reorder(child, ReorderHint::Behind, other);
}

void WidgetContainer::PutInFront(Widget* child, Widget* other)
{
    Reorder(child, ReorderHint::InFront, other);
}

Point WidgetContainer::GetAbsPos() const
{
    // Each level is truncated before adding: a widget at 10.6 in a parent at 5.6 is at 15, not 16.
    Point p(TruncateToInt(mX), TruncateToInt(mY));
    if (mParent) {
        const Point parent = mParent->GetAbsPos();
        p.mX += parent.mX;
        p.mY += parent.mY;
    }
    return p;
}

void WidgetContainer::MarkDirtyChild(Widget* child)
{
    // This test ends the recursion among overlapping siblings, so the flag has to be set before
    // any of them is visited. DrawAll clears it after drawing the child.
    if (child->mDirty)
        return;
    MarkDirty();
    child->mDirty = true;
    // Below the root the mark has already climbed through MarkDirty, and siblings are compared for
    // the root's children only.
    if (mParent)
        return;
    // At the root: what lies in front of the child is redrawn over it.
    if (child->mTranslucent) {
        MarkDirtyFullChild(child);
        return;
    }
    auto node = Find(child);
    if (node == mWidgets.end())
        return;
    for (++node; node != mWidgets.end(); ++node) {
        Widget* w = *node;
        if (w->mVisible && w->Intersects(*child))
            MarkDirtyChild(w);
    }
}

void WidgetContainer::MarkDirty()
{
    if (mParent)
        mParent->MarkDirtyChild(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::MarkDirtyFullChild(Widget* child)
{
    // Climbs first, so at each level the parent is marked as well, up to the root, where the
    // ancestor that holds the child is compared with its siblings.
    MarkDirtyFull();
    child->mDirty = true;
    if (mParent)
        return;
    const auto node = Find(child);
    if (node == mWidgets.end())
        return;

    // Behind the child, nearest first, down to an opaque sibling that covers it.
    Rect area = child->GetRect();
    // Clipped to the root, so that a sibling need only cover the part inside it: a child at x -10
    // with a width of 50 is tested as 0 to 40.
    const int left = std::max(area.mX, 0);
    const int top = std::max(area.mY, 0);
    const int right = std::min(area.mX + area.mWidth, mWidth);
    const int bottom = std::min(area.mY + area.mHeight, mHeight);
    area.Set(left, top, right - left, bottom - top);
    for (auto it = node; it != mWidgets.begin();) {
        Widget* w = *--it;
        if (!w->mVisible)
            continue;
        // Two opposite corners are enough for a rectangle; the -1 is there because right and
        // bottom edges lie outside. Nothing behind such a sibling shows through, so the search
        // ends.
        if (!w->mTranslucent && !w->mPartlyTransparent && w->Contains(area.mX, area.mY) &&
            w->Contains(area.mX + area.mWidth - 1, area.mY + area.mHeight - 1)) {
            w->MarkDirty();
            break;
        }
        if (w->Intersects(*child))
            MarkDirtyChild(w);
    }
    // The child itself and what lies in front of it.
    for (auto it = Find(child); it != mWidgets.end(); ++it) {
        Widget* w = *it;
        if (w->mVisible && w->Intersects(*child))
            MarkDirtyChild(w);
    }
}

void WidgetContainer::MarkDirtyFull()
{
    if (mParent)
        mParent->MarkDirtyFullChild(static_cast<Widget*>(this));
    else
        mDirty = true;
}

// Passes the manager down the tree, so an override has to call this version or its subtree gets
// none.
void WidgetContainer::OnAddedToManager(WidgetManager* manager)
{
    for (Widget* child : mWidgets) {
        child->mWidgetManager = manager;
        child->OnAddedToManager(manager);
        MarkDirty();
    }
}

void WidgetContainer::OnRemovedFromManager(WidgetManager* manager)
{
    for (Widget* child : mWidgets) {
        // A child detached already (RemoveWidget detaches the subtree first) is not told twice.
        if (!child->mWidgetManager)
            continue;
        manager->DisableWidget(child);
        child->OnRemovedFromManager(manager);
        child->mWidgetManager = nullptr;
    }
    if (manager->mPopupWidget && static_cast<WidgetContainer*>(manager->mPopupWidget) == this)
        manager->mPopupWidget = nullptr;
    // Removing one tracked widget can destroy others (and so shorten the list): walk a copy
    // and skip those gone meanwhile.
    const std::vector<Widget*> tracked = mWidgetsTracked;
    for (Widget* widget : tracked) {
        if (std::find(mWidgetsTracked.begin(), mWidgetsTracked.end(), widget) == mWidgetsTracked.end())
            continue;
        // Tracked widgets that sit directly in the manager's list leave together with this
        // container. Those in other containers stay where they are.
        if (widget->mListOwner == manager)
            manager->RemoveWidget(widget);
    }
}

void WidgetContainer::Update()
{
    ++mUpdateCnt;
}

// Updates this container and then its children, back to front. Hidden children are updated too,
// while a disabled one is skipped with its whole subtree.
void WidgetContainer::UpdateAll(WidgetFlagState& state)
{
    FlagScope scope(state, mWidgetFlagsMod);
    // The mark needs no manager, unlike the update and the child walk below.
    if (state.Current() & WF_MARK_DIRTY)
        MarkDirty();
    if (!mWidgetManager)
        return;
    // At most one Update for each count of the manager. A child brought to the front during the
    // walk can be met again further on, and this keeps it from updating twice.
    if ((state.Current() & WF_UPDATE) && mLastWMUpdateCount != mWidgetManager->mUpdateCnt) {
        mLastWMUpdateCount = mWidgetManager->mUpdateCnt;
        Update();
    }
    // The position is a member so that Unlink can correct it when a child leaves during the walk.
    // Two walks over the same container must therefore not overlap.
    for (mUpdateIterator = mWidgets.begin(); mUpdateIterator != mWidgets.end();) {
        mUpdateIteratorModified = false;
        Widget* child = *mUpdateIterator;
        if (!child->mDisabled) {
            // Switched on before the modal widget's own subtree and left on, so what is walked
            // after it also counts as above.
            if (mWidgetManager && child == mWidgetManager->mBaseModalWidget)
                state.mIsAbove = true;
            // The child may leave the list in here but must stay allocated until the call returns,
            // as it still writes its own members after Update.
            child->UpdateAll(state);
        }
        if (!mUpdateIteratorModified)
            ++mUpdateIterator;
    }
    mUpdateIteratorModified = false;
}

void WidgetContainer::UpdateTime(float) {}

// Works like UpdateAll and shares its iterator, but needs no manager and keeps no count of earlier
// calls.
void WidgetContainer::UpdateTimeAll(WidgetFlagState& state, float seconds)
{
    FlagScope scope(state, mWidgetFlagsMod);
    if (state.Current() & WF_UPDATE)
        UpdateTime(seconds);
    for (mUpdateIterator = mWidgets.begin(); mUpdateIterator != mWidgets.end();) {
        mUpdateIteratorModified = false;
        Widget* child = *mUpdateIterator;
        if (!child->mDisabled) {
            if (mWidgetManager && child == mWidgetManager->mBaseModalWidget)
                state.mIsAbove = true;
            child->UpdateTimeAll(state, seconds);
        }
        if (!mUpdateIteratorModified)
            ++mUpdateIterator;
    }
    mUpdateIteratorModified = false;
}

void WidgetContainer::Draw(Graphics&) {}

void WidgetContainer::DrawAll(WidgetFlagState& state, Graphics& g)
{
    // Comes before this container's own Draw, so whatever the manager draws here ends up beneath
    // it.
    if (mWidgetManager && mOverlayPriority > mWidgetManager->mMinDeferredOverlayPriority)
        mWidgetManager->DrawWidgetsDeferred(mOverlayPriority);
    FlagScope scope(state, mWidgetFlagsMod);
    const DrawOwnerScope owner(this, DrawOwners::Kind::Widget);
    if (state.Current() & WF_DRAW)
        Draw(g);
    for (Widget* child : mWidgets) {
        if (!child->mVisible)
            continue;
        if (mWidgetManager && child == mWidgetManager->mBaseModalWidget)
            state.mIsAbove = true;
        // Each child gets its own copy, so its offset reaches its subtree but does not add up
        // across siblings. Later children paint over earlier ones.
        Graphics copy(g);
        copy.Translate(child->mX, child->mY);
        child->DrawAll(state, copy);
        child->mDirty = false;
    }
}

// Parents are told before their children. This walk does not use the update iterator, so Notify
// must not unlink the child being visited.
void WidgetContainer::NotifyAll()
{
    Notify();
    for (Widget* child : mWidgets)
        child->NotifyAll();
}

void WidgetContainer::Notify() {}

void WidgetContainer::SetTransform(const BrioTransform2D& transform)
{
    mTransform = transform;
}

void WidgetContainer::AddWidgetTracked(Widget* widget, WidgetContainer* container)
{
    if (!widget || !container)
        return;
    TrackWidget(widget);
    container->AddWidget(widget);
}

// The link has two sides: this list and the widget's list of trackers, through which its
// destructor removes itself here. Both must change together. A null or already tracked widget is
// ignored.
void WidgetContainer::TrackWidget(Widget* widget)
{
    if (!widget || std::find(mWidgetsTracked.begin(), mWidgetsTracked.end(), widget) != mWidgetsTracked.end())
        return;
    mWidgetsTracked.push_back(widget);
    widget->mTrackedBy.push_back(this);
}

// Ends the tracking only; the widget stays in whatever list it is in.
void WidgetContainer::ForgetTrackedWidget(Widget* widget)
{
    auto it = std::find(mWidgetsTracked.begin(), mWidgetsTracked.end(), widget);
    if (it == mWidgetsTracked.end())
        return;
    mWidgetsTracked.erase(it);
    std::vector<WidgetContainer*>& trackers = widget->mTrackedBy;
    trackers.erase(std::remove(trackers.begin(), trackers.end(), this), trackers.end());
}

void WidgetContainer::ForgetTrackedWidgets()
{
    for (Widget* widget : mWidgetsTracked) {
        std::vector<WidgetContainer*>& trackers = widget->mTrackedBy;
        trackers.erase(std::remove(trackers.begin(), trackers.end(), this), trackers.end());
    }
    mWidgetsTracked.clear();
}

void WidgetContainer::RemoveFromParent()
{
    if (!mParent)
        return;
    // The cast holds because AddWidget accepts only Widgets, so nothing else ever gets a parent.
    mParent->RemoveWidget(static_cast<Widget*>(this));
    // Cleared once more in case an override of RemoveWidget kept the link.
    mParent = nullptr;
}

// Searches from front to back and asks a child's subtree before the child itself, so the deepest
// widget in front wins. The local coordinates are written only on a hit.
Widget* WidgetContainer::GetWidgetAtHelper(int x, int y, int flags, int* localX, int* localY)
{
    flags = mWidgetFlagsMod.Apply(flags);
    WidgetManager* manager = mWidgetManager;
    bool belowModal = false;
    for (auto it = mWidgets.rbegin(); it != mWidgets.rend(); ++it) {
        Widget* child = *it;
        int childFlags = child->mWidgetFlagsMod.Apply(flags);
        if (belowModal && manager)
            childFlags = manager->mBelowModalFlagsMod.Apply(childFlags);
        // A child that fails this test is passed over with its whole subtree.
        const bool candidate = (childFlags & WF_MOUSE) && (child->mVisible || child->mHitWhenHidden) &&
                               !child->mDisabled && (!mExclusiveMouse || child->mExclusiveAllowed);
        if (candidate) {
            const int cx = TruncateToInt(child->mX);
            const int cy = TruncateToInt(child->mY);
            // Asked before the child's own bounds are tested, so a grandchild that sticks out of
            // its parent can still be hit.
            if (Widget* found = child->GetWidgetAtHelper(x - cx, y - cy, childFlags, localX, localY))
                return found;
            int mx = x;
            int my = y;
            child->MapMousePos(mx, my);
            // With the child at (100, 50) and the mouse at (130, 60), the local point is (30, 10).
            // A child invisible to the mouse is skipped only here, after its subtree had its turn.
            if (child->mMouseVisible && child->ContainsInInsets(mx, my) && child->IsPointVisible(mx - cx, my - cy)) {
                if (localX)
                    *localX = mx - cx;
                if (localY)
                    *localY = my - cy;
                return child;
            }
        }
        // Set after the modal widget was tested, so the modifier applies to the siblings behind it
        // and not to the widget itself.
        if (manager && child == manager->mBaseModalWidget)
            belowModal = true;
    }
    return nullptr;
}

} // namespace Brio
