#pragma once

// WidgetContainer, the node of the widget tree, and the flags its passes hand down.

#include "framework/graphics/BrioMath.h"
#include "framework/graphics/Geometry.h"

#include <list>
#include <vector>

namespace Brio {

class Graphics;
class Widget;
class WidgetManager;

// Bits of a widget's flags.
enum WidgetFlagBits : int {
    WF_UPDATE = 0x1,      // Update once per manager frame, UpdateTime every timed pass
    WF_MARK_DIRTY = 0x2,  // marked dirty by every update pass
    WF_DRAW = 0x4,        // the draw pass calls Draw
    WF_MOUSE = 0x10,      // can be found under the mouse
    WF_FOCUS = 0x20,      // may keep the focus below a modal widget
};

// Flags added, then flags removed.
struct WidgetFlagsMod {
    int mAddFlags = 0;
    int mRemoveFlags = 0;

    int Apply(int flags) const { return (flags | mAddFlags) & ~mRemoveFlags; }
};

// What the update, draw and hit-test passes hand down: the flags of widgets above the modal
// widget, those of widgets below it, and which of the two applies now.
struct WidgetFlagState {
    int mAboveFlags = 0;
    int mBelowFlags = 0;
    bool mIsAbove = true;

    int Current() const { return mIsAbove ? mAboveFlags : mBelowFlags; }
};

// A node of the widget tree: children kept back to front by z-order, a position relative to
// the parent, the dirty flag and the recursive update, timed-update and draw passes. Children
// are not owned; a dying container unlinks them.
class WidgetContainer {
public:
    using WidgetList = std::list<Widget*>;

    WidgetContainer();
    virtual ~WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    // (truncated x, truncated y, width, height).
    virtual Rect GetRect() const;
    // The two rectangles share a non-empty area.
    virtual bool Intersects(const WidgetContainer& other) const;
    virtual void AddWidget(Widget* widget);
    // Nothing when the widget is not a direct child.
    virtual void RemoveWidget(Widget* widget);
    virtual bool HasWidget(const Widget* widget) const;
    // The manager drops its references to the widget.
    virtual void DisableWidget(Widget* widget);
    virtual void RemoveAllWidgets(bool deleteWidgets, bool recursive);
    // The manager moves the keyboard focus.
    virtual void SetFocus(Widget* widget);
    // Depth first over the subtree: a is met before b.
    virtual bool IsBelow(const Widget* a, const Widget* b) const;
    virtual void MarkAllDirty();
    virtual void BringToFront(Widget* child);
    virtual void BringToBack(Widget* child);
    virtual void PutBehind(Widget* child, Widget* other);
    virtual void PutInFront(Widget* child, Widget* other);
    virtual Point GetAbsPos() const;
    virtual void MarkDirtyChild(Widget* child);
    virtual void MarkDirty();
    virtual void MarkDirtyFullChild(Widget* child);
    virtual void MarkDirtyFull();
    virtual void OnAddedToManager(WidgetManager* manager);
    virtual void OnRemovedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateAll(WidgetFlagState& state);
    virtual void UpdateTime(float seconds);
    virtual void UpdateTimeAll(WidgetFlagState& state, float seconds);
    virtual void Draw(Graphics& g);
    virtual void DrawAll(WidgetFlagState& state, Graphics& g);
    virtual void NotifyAll();
    virtual void Notify();
    virtual void SetTransform(const BrioTransform2D& transform);

    // Adds the widget to the container and remembers it, so that it leaves the manager when
    // this container does.
    void AddWidgetTracked(Widget* widget, WidgetContainer* container);
    // Remembers the widget (once) without adding it anywhere.
    void TrackWidget(Widget* widget);
    void ForgetTrackedWidget(Widget* widget);
    void ForgetTrackedWidgets();
    // The tracked widgets still alive: a widget destroyed first leaves the list itself.
    const std::vector<Widget*>& GetTrackedWidgets() const { return mWidgetsTracked; }
    void RemoveFromParent();

    // The front-most, deepest candidate under (x, y) with the given flags; the point in its
    // coordinates goes to localX, localY.
    Widget* GetWidgetAtHelper(int x, int y, int flags, int* localX, int* localY);

    const WidgetList& GetChildren() const { return mWidgets; }
    WidgetManager* GetManager() const { return mWidgetManager; }
    WidgetContainer* GetParent() const { return mParent; }
    bool IsDirty() const { return mDirty; }
    int GetUpdateCount() const { return mUpdateCnt; }

    bool mExclusiveMouse = false;  // the hit search finds only exclusive-allowed children
    float mX = 0.0f;
    float mY = 0.0f;
    BrioTransform2D mTransform;
    int mWidth = 0;
    int mHeight = 0;
    bool mTranslucent = false;  // redrawing it needs the widgets behind it redrawn
    WidgetFlagsMod mWidgetFlagsMod;
    int mOverlayPriority = 0;
    int mZOrder = 0;

protected:
    friend class WidgetManager;

    // Inserts by z-order, starting the search at the hint, and gives the widget its node;
    // returns the new node.
    WidgetList::iterator InsertByZOrder(WidgetList::iterator hint, Widget* widget);
    // Finds the place by z-order from the hint and links the widget there.
    WidgetList::iterator InsertAt(WidgetList::iterator hint, Widget* widget);
    WidgetList::iterator Find(const Widget* widget);
    // Unlinks a node, moving a running update pass on to the next one.
    void Unlink(WidgetList::iterator node);
    // Leaves the manager: the subtree first, then the widget itself.
    void DetachFromManager(Widget* widget);
    enum class ReorderHint { Front, Back, Behind, InFront };
    // Takes the child out and inserts it again by z-order from the hint's place.
    void Reorder(Widget* child, ReorderHint hint, const Widget* other);

    WidgetList mWidgets;
    // The list that holds this widget as a child and its node there, so that a container finds
    // a child without walking its list; null when no list holds it.
    WidgetContainer* mListOwner = nullptr;
    WidgetList::iterator mListNode;
    WidgetManager* mWidgetManager = nullptr;
    WidgetContainer* mParent = nullptr;
    bool mUpdateIteratorModified = false;
    WidgetList::iterator mUpdateIterator;
    int mLastWMUpdateCount = 0;
    int mUpdateCnt = 0;
    bool mDirty = false;

private:
    friend class Widget;

    // Tracked widgets and the containers tracking this one (when it is a widget) link both
    // ways, so whichever goes first unlinks itself and no list keeps a gone address.
    std::vector<Widget*> mWidgetsTracked;
    std::vector<WidgetContainer*> mTrackedBy;
};

} // namespace Brio
