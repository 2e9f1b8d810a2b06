/*
 * Checks the widget tree itself: the order of children, updating, redrawing, layout, focus links,
 * and what happens to links when a widget is moved, removed or destroyed. The fixture owns most
 * widgets in a list and hands out plain pointers, while containers refer to them without owning
 * them. A test builds a small tree, changes it, and then looks at the order, the dirty flags or
 * the shared log. Several tests destroy a parent before its child, or the reverse, because the
 * side that survives must not keep a pointer to the other.
 */
#include "WidgetFixture.h"

#include "framework/graphics/Graphics.h"

#include <climits>

using namespace Brio;
using namespace BrioTest;

namespace {

// Names of a container's children, back to front.
std::string Order(const WidgetContainer& container)
{
    std::string out;
    for (const Widget* child : container.GetChildren())
        out += static_cast<const LoggingWidget*>(child)->name;
    return out;
}

class WidgetTree : public WidgetTest {
protected:
    LoggingWidget* Make(const std::string& name, int z = 0)
    {
        // The widgets are held through unique_ptr, so pointers handed out earlier stay valid when
        // the list grows. The new widget has no parent yet.
        widgets.push_back(std::make_unique<LoggingWidget>(log, name));
        // Set before the widget is added to a container, because its place among the children
        // depends on it.
        widgets.back()->mZOrder = z;
        return widgets.back().get();
    }

    // Every widget made, dirty flags cleared.
    void ClearDirty()
    {
        // Marking first makes the passes below visit the widgets; a clean top-level widget would
        // be skipped.
        for (auto& w : widgets)
            w->MarkAllDirty();
        manager->DrawScreen();
        for (auto& w : widgets) {
            WidgetFlagState state;
            // Drawing each widget directly reaches those the screen pass leaves out, such as
            // hidden ones.
            w->DrawAll(state, graphics);
        }
        log.clear();
    }

    std::string Dirty() const
    {
        // Names come in the order of creation, not of depth, so tests create their widgets back to
        // front to keep the result readable.
        std::string out;
        for (const auto& w : widgets)
            if (w->IsDirty())
                out += w->name;
        return out;
    }

    Graphics graphics;
    std::vector<std::unique_ptr<LoggingWidget>> widgets;
};

TEST_F(WidgetTree, ChildrenStaySortedByZOrderWithTheHintDecidingWithinOne)
{
    WidgetContainer root;
    LoggingWidget* a = Make("a");
    LoggingWidget* b = Make("b");
    LoggingWidget* c = Make("c");
    LoggingWidget* low = Make("L", -1);
    LoggingWidget* high = Make("H", 5);
    // The widget with the highest z-order goes in first, yet it ends up last: the position follows
    // z-order and not the time of adding.
    root.AddWidget(high);
    root.AddWidget(a);
    root.AddWidget(b);
    root.AddWidget(a);  // already a child
    root.AddWidget(low);
    root.AddWidget(c);
    EXPECT_EQ(Order(root), "LabcH");

    // Each step starts from the order the previous one left. L at -1 and H at 5 stay at the ends,
    // while a, b and c, which share z-order 0, change places between them.
    const struct {
        const char* what;
        std::function<void()> move;
        const char* order;
    } steps[] = {
        {"to the back of its z-order, never before a lower one", [&] { root.BringToBack(c); }, "LcabH"},
        {"to the front of its z-order, never past a higher one", [&] { root.BringToFront(c); }, "LabcH"},
        {"behind another", [&] { root.PutBehind(c, a); }, "LcabH"},
        {"in front of another", [&] { root.PutInFront(c, a); }, "LacbH"},
        {"behind a widget of a higher z-order stays in its band", [&] { root.PutBehind(a, high); }, "LcbaH"},
        {"behind a stranger goes to the front of its band", [&] { root.PutBehind(c, nullptr); }, "LbacH"},
        {"a stranger is not moved", [&] { root.BringToFront(Make("x")); }, "LbacH"},
    };
    for (const auto& step : steps) {
        step.move();
        EXPECT_EQ(Order(root), step.order) << step.what;
    }
    root.RemoveAllWidgets(false, false);
}

TEST_F(WidgetTree, RemovalDuringTheUpdatePassNeitherSkipsNorRevisits)
{
    LoggingWidget* a = Make("a");
    LoggingWidget* b = Make("b");
    LoggingWidget* c = Make("c");
    LoggingWidget* d = Make("d");
    for (LoggingWidget* w : {a, b, c, d})
        manager->AddWidget(w);
    a->onUpdate = [&] { manager->RemoveWidget(a); };       // itself
    // c is removed before its turn in the same pass, so it must never be updated, and d behind it
    // must not be skipped.
    b->onUpdate = [&] { manager->RemoveWidget(c); };       // a later sibling
    d->onUpdate = [&] { manager->BringToFront(d); };       // already last: stays
    log.clear();
    manager->UpdateFrame();
    EXPECT_EQ(log, (Log{"a update", "b update", "d update"}));
    EXPECT_EQ(Order(*manager), "bd");
    log.clear();
    manager->UpdateFrame();
    // b's callback tries to remove c again here; c is no longer a child, so nothing changes.
    EXPECT_EQ(log, (Log{"b update", "d update"})) << "once per manager frame";
    // The log is not cleared before this call, so a size of 2 shows that the timed pass added
    // nothing.
    manager->UpdateFrameTime(0.1f);
    EXPECT_EQ(log.size(), 2u) << "the timed pass does not run Update";
}

TEST_F(WidgetTree, UpdateRunsOncePerFrameOnlyWithTheUpdateFlagAndNotOnDisabledWidgets)
{
    LoggingWidget* a = Make("a");
    LoggingWidget* b = Make("b");
    LoggingWidget* child = Make("c");
    a->AddWidget(child);
    manager->AddWidget(a);
    manager->AddWidget(b);
    // Taking the update flag from b silences b alone; a and its child still run.
    b->mWidgetFlagsMod.mRemoveFlags = WF_UPDATE;
    log.clear();
    manager->UpdateFrame();
    EXPECT_EQ(log, (Log{"a update", "c update"}));
    a->SetDisabled(true);
    log.clear();
    manager->UpdateFrame();
    EXPECT_TRUE(log.empty()) << "a disabled widget's subtree is skipped";
    manager->RemoveAllWidgets(false, true);
}

TEST_F(WidgetTree, HidingAWidgetRedrawsWhatItCoveredDownToAnOpaqueCover)
{
    // The screen is set to 100 x 100 so that d covers it completely.
    manager->SetMouseRects(Rect(0, 0, 100, 100), Rect(0, 0, 100, 100));
    // Back to front: d behind the cover, the cover, b overlapping, the hidden one, e and f in front.
    LoggingWidget* d = Make("d");
    LoggingWidget* cover = Make("C");
    LoggingWidget* b = Make("b");
    LoggingWidget* hidden = Make("h");
    LoggingWidget* e = Make("e");
    LoggingWidget* f = Make("f");
    d->Resize(0, 0, 100, 100);
    cover->Resize(5, 5, 40, 40);
    b->Resize(15, 15, 10, 10);
    // This square spans 10 to 30. The cover contains it, b lies inside it, e overlaps its corner
    // from 25 to 30, and f at 60 does not touch it.
    hidden->Resize(10, 10, 20, 20);
    e->Resize(25, 25, 10, 10);
    f->Resize(60, 60, 10, 10);
    for (LoggingWidget* w : {d, cover, b, hidden, e, f})
        manager->AddWidget(w);
    ClearDirty();
    ASSERT_EQ(Dirty(), "");

    hidden->SetVisible(false);
    // Walking back from the hidden widget, the search stops at the cover, which fills the whole
    // area, so d stays clean. e in front overlaps the area and has to be drawn again.
    EXPECT_EQ(Dirty(), "Cbhe") << "the cover ends the walk behind it; f lies elsewhere";

    ClearDirty();
    cover->mPartlyTransparent = true;
    hidden->SetVisible(true);
    // Showing the widget made things dirty as well, so the flags are cleared again before the step
    // under test.
    ClearDirty();
    hidden->SetVisible(false);
    // Redrawing d paints over the whole screen, so even f, which does not touch the hidden widget,
    // has to be drawn again.
    EXPECT_EQ(Dirty(), "dCbhef") << "a partly transparent widget does not cover: d does, and is redrawn with "
                                     "what lies in front of it";
    manager->RemoveAllWidgets(false, false);
}

TEST_F(WidgetTree, TreeChangesUnderARestingMouseHoverWithoutAMove)
{
    LoggingWidget* a = Make("a", 0);
    a->Resize(0, 0, 50, 50);
    // There is no widget yet, but the manager remembers the position and uses it when the tree
    // changes.
    manager->MouseMove(10, 10);
    EXPECT_TRUE(log.empty());
    manager->AddWidget(a);
    EXPECT_EQ(log, (Log{"a enter", "a move 10,10"})) << "added under the mouse";

    a->SetVisible(false);
    a->SetVisible(true);
    EXPECT_EQ(log, (Log{"a enter", "a move 10,10", "a leave", "a enter", "a move 10,10"}));

    log.clear();
    a->SetDisabled(true);
    // Disabling twice gives one leave, because the second call finds nothing to change.
    a->SetDisabled(true);
    EXPECT_EQ(log, (Log{"a leave"}));
    a->SetDisabled(false);
    EXPECT_EQ(log, (Log{"a leave", "a enter", "a move 10,10"})) << "enabled under a resting mouse";
    manager->RemoveAllWidgets(false, false);
}

TEST_F(WidgetTree, ClickCountsCarryTheButton)
{
    LoggingWidget* a = Make("a");
    // The sign and size of the code pick button and clicks: 1 and 2 are single and double clicks
    // of button 0, -1 and -2 those of button 1, and 3 is one click of button 2, not a triple
    // click.
    const struct {
        int code;
        const char* down;
        const char* up;
    } cases[] = {
        {1, "a down 1,2 b0 c1", "a up 1,2 b0 c1"},  {2, "a down 1,2 b0 c2", "a up 1,2 b0 c2"},
        {-1, "a down 1,2 b1 c1", "a up 1,2 b1 c1"}, {-2, "a down 1,2 b1 c2", "a up 1,2 b1 c2"},
        {3, "a down 1,2 b2 c1", "a up 1,2 b2 c1"},
    };
    for (const auto& c : cases) {
        log.clear();
        a->MouseDown(1, 2, c.code);
        a->MouseUp(1, 2, c.code);
        EXPECT_EQ(log, (Log{c.down, c.up})) << c.code;
    }

    int presses = 0;
    // The callback is handed the widget that was pressed.
    a->mOnPress = [&](Widget& w) {
        EXPECT_EQ(&w, a);
        ++presses;
    };
    a->MouseDown(0, 0, 1);
    a->MouseDown(0, 0, -1);
    a->MouseDown(0, 0, 3);
    EXPECT_EQ(presses, 1) << "the on-press callback runs for the left button only";
}

TEST_F(WidgetTree, ColourTableGrowsWithBlackAndReadsOutsideAsTheDefault)
{
    Widget w;
    static const int six[6][3] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}};
    w.SetColors(six, 6);
    // Six colours fill indices 0 to 5, so 7 is outside the table and reads as the default passed
    // in, or as black when none is given.
    EXPECT_EQ(w.GetColor(7, Color::Yellow), Color::Yellow);
    EXPECT_EQ(w.GetColor(7), Color::Black);
    EXPECT_EQ(w.GetColor(-1, Color::Green), Color::Green);
    w.SetColor(7, Color::Rose);
    // Setting index 7 grows the table to 8 entries, and the skipped index 6 is filled with opaque
    // black.
    ASSERT_EQ(w.mColors.size(), 8u);
    EXPECT_EQ(w.mColors[6], Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColor(7), Color::Rose);
    EXPECT_EQ(w.GetColor(2), Color(3, 3, 3, 255));
}

TEST_F(WidgetTree, NumbersDrawOneClippedCellPerDigit)
{
    // Ten digits share 100 pixels. To show digit d, the strip is shifted left by 10 d and clipped
    // to one cell: 7 drawn at 5 puts the strip at 5 - 70 = -65.
    SizedImage strip(100, 12);  // cells 10 wide
    Widget w;
    const struct {
        int number;
        std::vector<float> stripX;  // where the strip goes for each digit, less the cell's offset
    } cases[] = {
        {0, {5}},
        {7, {-65}},
        {1005, {-5, 5, 5, -45}},
        {INT_MAX, {-15, -5, -35, -65, -35, -75, -25, -55, -35, -65}},
    };
    for (const auto& c : cases) {
        renderer->ClearLog();
        Graphics g;
        w.DrawNumber(g, c.number, 5, 3, &strip, 2);
        std::vector<float> xs;
        for (const auto& d : renderer->draws) {
            // Cells are 10 wide with a gap of 2, so digit i starts 12 i further right. The size
            // read here, before the push, is that i; after the push the clip check needs the size
            // less one.
            xs.push_back(d.x - static_cast<float>(12 * xs.size()));
            EXPECT_EQ(d.clip.mWidth, 10.0f);
            EXPECT_EQ(d.clip.mX, 5.0f + static_cast<float>(12 * (xs.size() - 1)));
        }
        EXPECT_EQ(xs, c.stripX) << c.number;
        // Zero counts as one digit, and INT_MAX as ten.
        EXPECT_EQ(w.GetNumDigits(c.number), static_cast<int>(c.stripX.size()));
    }
    renderer->ClearLog();
    Graphics g;
    w.DrawNumber(g, -5, 0, 0, &strip, 0);
    w.DrawNumber(g, 5, 0, 0, nullptr, 0);
    EXPECT_TRUE(renderer->draws.empty()) << "a negative number or no strip draws nothing";
}

TEST_F(WidgetTree, LayoutAppliesItsBitsInOrder)
{
    LoggingWidget* parent = Make("p");
    LoggingWidget* other = Make("o");
    LoggingWidget* w = Make("w");
    // The parent's own place at 100,100 must not affect the results, since the child is positioned
    // in the parent's coordinates.
    parent->Resize(100, 100, 200, 100);
    other->Resize(20, 30, 40, 50);
    parent->AddWidget(w);
    // The numbers 5, 6, 3, 4 passed to Layout are offsets for left, top, width and height. Right
    // of the other widget gives 20 + 40 + 5 = 65; growing to its right edge from 25 gives 60 - 25
    // + 3 = 38. The bits in the last case change nothing.
    const struct {
        int flags;
        const WidgetContainer* relative;
        Rect expected;
    } cases[] = {
        {LAY_SameWidth | LAY_SameHeight, other, Rect(1, 2, 43, 54)},
        {LAY_SetLeft | LAY_SetTop | LAY_SetWidth | LAY_SetHeight, other, Rect(5, 6, 3, 4)},
        {LAY_Above | LAY_Right, other, Rect(65, 30 - 10 + 6, 10, 10)},
        {LAY_Below | LAY_Left, other, Rect(20 - 10 + 5, 86, 10, 10)},
        {LAY_SameRight | LAY_SameBottom, other, Rect(55, 76, 10, 10)},
        {LAY_SameLeft | LAY_SameTop | LAY_GrowToRight | LAY_GrowToBottom, other, Rect(25, 36, 38, 48)},
        {LAY_SetLeft | LAY_SetTop | LAY_GrowToLeft | LAY_GrowToTop, other, Rect(5, 6, 18, 28)},
        {LAY_HCenter | LAY_VCenter, other, Rect(20 + 5 + 15, 30 + 6 + 20, 10, 10)},
        {LAY_HCenter | LAY_VCenter, parent, Rect(5 + 95, 6 + 45, 10, 10)},  // the parent sits at (0, 0)
        {0x4 | 0x8 | 0x400000, other, Rect(1, 2, 10, 10)},
    };
    for (const auto& c : cases) {
        // Layout changes the widget, so each case starts again from the same rectangle.
        w->Resize(1, 2, 10, 10);
        w->Layout(c.flags, c.relative, 5, 6, 3, 4);
        const Rect r = w->GetRect();
        EXPECT_EQ((std::vector<int>{r.mX, r.mY, r.mWidth, r.mHeight}),
                  (std::vector<int>{c.expected.mX, c.expected.mY, c.expected.mWidth, c.expected.mHeight}))
            << std::hex << c.flags;
    }
    parent->RemoveAllWidgets(false, false);
}

TEST_F(WidgetTree, DyingContainersLeaveNoChildPointingAtThem)
{
    auto child = std::make_unique<LoggingWidget>(log, "c");
    auto grandChild = std::make_unique<LoggingWidget>(log, "g");
    {
        // The parent lives in this block alone, so it is destroyed while its child and grandchild
        // still exist.
        LoggingWidget parent(log, "p");
        parent.AddWidget(child.get());
        child->AddWidget(grandChild.get());
        manager->AddWidget(&parent);
        ASSERT_EQ(grandChild->GetManager(), manager);
    }
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetManager(), nullptr) << "the subtree left the manager with its container";
    EXPECT_EQ(grandChild->GetManager(), nullptr);

    // The grandchild is still attached to the child, so the two enter the manager together.
    manager->AddWidget(child.get());
    // From here on the fixture's manager pointer must not be used.
    app.reset();  // the manager goes with the application
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetManager(), nullptr);
    EXPECT_EQ(grandChild->GetManager(), nullptr);
    // Destroying the child has to clear the parent link of the grandchild, which lives on.
    child.reset();  // nothing left to unlink from
    EXPECT_EQ(grandChild->GetParent(), nullptr);
}

TEST_F(WidgetTree, TrackedWidgetsLeaveTheTrackersListWhenTheyDie)
{
    // The using-declaration makes IsTracked callable from the test.
    struct Screen : LoggingWidget {
        using LoggingWidget::LoggingWidget;
        using WidgetContainer::IsTracked;
    };
    Screen screen(log, "s");
    manager->AddWidget(&screen);
    LoggingWidget* kept = Make("k");
    auto gone = std::make_unique<LoggingWidget>(log, "g");
    // Kept for comparison after the widget is gone; it must not be dereferenced then.
    const Widget* goneAddress = gone.get();
    // The widget goes into the manager, while the screen only records it, so removing the screen
    // can take it out again.
    screen.AddWidgetTracked(kept, manager);
    screen.AddWidgetTracked(gone.get(), manager);
    gone.reset();
    EXPECT_FALSE(screen.IsTracked(goneAddress));
    EXPECT_TRUE(screen.IsTracked(kept));
    manager->RemoveWidget(&screen);
    EXPECT_FALSE(manager->HasWidget(kept)) << "a tracked widget leaves the manager with its tracker";

    // A widget that outlives its tracker dies without reaching it.
    auto tracker = std::make_unique<Screen>(log, "t");
    LoggingWidget* late = Make("l");
    tracker->AddWidgetTracked(late, manager);
    tracker.reset();
    // The widget dies after its tracker and must not reach back to it. No expectation follows; a
    // mistake would show as a crash or in a memory checker.
    widgets.clear();
}

TEST_F(WidgetTree, AddingAChildOfAnotherContainerMovesIt)
{
    WidgetContainer first;
    WidgetContainer second;
    LoggingWidget* w = Make("w");
    first.AddWidget(w);
    second.AddWidget(w);
    EXPECT_FALSE(first.HasWidget(w));
    EXPECT_TRUE(second.HasWidget(w));
    EXPECT_EQ(w->GetParent(), &second);
    // Destroys the widget while it is still a child, which must take it out of the second
    // container's list.
    widgets.clear();
    EXPECT_TRUE(second.GetChildren().empty());
}

TEST_F(WidgetTree, TabMovesTheFocusAlongTheLinks)
{
    LoggingWidget* a = Make("a");
    LoggingWidget* b = Make("b");
    LoggingWidget* c = Make("c");
    for (LoggingWidget* w : {a, b, c})
        manager->AddWidget(w);
    // The links are one-way, so going back from b needs its own mTabPrev.
    a->mTabNext = b;
    b->mTabNext = c;
    b->mTabPrev = a;
    manager->SetFocus(a);
    manager->KeyDown(9);
    EXPECT_EQ(manager->GetFocusWidget(), b);
    // Shift is read as a key state, so holding it is enough to make the next Tab go back.
    HoldKey(16);
    manager->KeyDown(9);
    EXPECT_EQ(manager->GetFocusWidget(), a);
    ReleaseKey(16);
    manager->KeyDown(65);
    EXPECT_EQ(manager->GetFocusWidget(), a) << "only Tab moves the focus";
    manager->RemoveAllWidgets(false, false);
}

TEST_F(WidgetTree, IsBelowWalksDepthFirst)
{
    LoggingWidget* a = Make("a");
    LoggingWidget* inner = Make("i");
    LoggingWidget* b = Make("b");
    a->AddWidget(inner);
    manager->AddWidget(a);
    manager->AddWidget(b);
    // The walk visits a, then its child, then b, and a widget is below those visited after it. A
    // parent is therefore below its own child.
    EXPECT_TRUE(manager->IsBelow(inner, b));
    EXPECT_FALSE(manager->IsBelow(b, inner));
    EXPECT_TRUE(manager->IsBelow(a, inner));
    // Neither widget is in the tree, so the walk meets neither and the answer is false.
    EXPECT_FALSE(manager->IsBelow(Make("x"), Make("y")));
    manager->RemoveAllWidgets(false, true);
}

TEST_F(WidgetTree, DrawPassTranslatesVisibleChildrenAndHonoursTheDrawFlag)
{
    LoggingWidget* top = Make("t");
    LoggingWidget* inner = Make("i");
    LoggingWidget* innerChild = Make("c");
    LoggingWidget* hidden = Make("h");
    LoggingWidget* after = Make("a");
    top->Resize(10, 20, 50, 50);
    inner->Resize(3, 4, 5, 5);
    innerChild->Resize(1, 1, 2, 2);
    after->Resize(30, 30, 5, 5);
    hidden->SetVisible(false);
    inner->AddWidget(innerChild);
    top->AddWidget(inner);
    top->AddWidget(hidden);
    top->AddWidget(after);
    manager->AddWidget(top);
    log.clear();
    EXPECT_TRUE(manager->DrawScreen());
    // Offsets add up along the tree: 10 + 3 + 1 = 14 across and 20 + 4 + 1 = 25 down for the
    // innermost child. The hidden widget is left out.
    EXPECT_EQ(log, (Log{"t draw 10,20", "i draw 13,24", "c draw 14,25", "a draw 40,50"}));
    EXPECT_FALSE(top->IsDirty());
    log.clear();
    EXPECT_FALSE(manager->DrawScreen()) << "only dirty top-level widgets are drawn";
    EXPECT_TRUE(log.empty());

    inner->mWidgetFlagsMod.mRemoveFlags = WF_DRAW;
    // Writing the flag field marks nothing as dirty, and the last pass left the widget clean, so
    // without this call nothing would be drawn.
    top->MarkDirty();
    manager->DrawScreen();
    EXPECT_EQ(log, (Log{"t draw 10,20", "a draw 40,50"})) << "the modifier covers the subtree and ends with it";
    manager->RemoveAllWidgets(false, true);
}

} // namespace
