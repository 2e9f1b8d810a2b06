/*
 * Checks how the widget manager routes mouse, keys, focus and drawing between widgets that log
 * what reaches them. Most tests send a short series of events and compare the whole log, so an
 * extra, missing or misplaced call fails them. Mouse positions go in as screen coordinates and
 * come out in those of the receiving widget. A pressed widget keeps the mouse until it is
 * released, disabled, removed or put behind a modal widget, and several tests end a press in one
 * of these ways.
 */
#include "WidgetFixture.h"

#include "framework/graphics/Graphics.h"

using namespace Brio;
using namespace BrioTest;

namespace {

// Two widgets side by side, a at (0, 0) and b at (50, 0), 40 x 40 each.
class Manager : public WidgetTest {
protected:
    Manager() : a(log, "a", 0, 0, 40, 40), b(log, "b", 50, 0, 40, 40)
    {
        manager->AddWidget(&a);
        manager->AddWidget(&b);
        // Each test starts with an empty log, whatever adding the two widgets wrote.
        log.clear();
    }

    LoggingWidget a;
    LoggingWidget b;
};

TEST_F(Manager, HoverEntersMovesAndLeaves)
{
    manager->MouseMove(5, 6);
    manager->MouseMove(5, 6);  // unchanged: nothing
    manager->MouseMove(7, 6);
    manager->MouseMove(55, 1);
    // a ends at 40 and b starts at 50, so 45 hits neither: b gets its leave and nobody an enter.
    manager->MouseMove(45, 1);  // between them
    manager->MouseExit(45, 1);
    manager->MouseMove(60, 2);
    manager->MouseExit(60, 2);
    // Positions are relative to the widget: 55 on the screen is 5 in b, and 60 is 10.
    EXPECT_EQ(log, (Log{"a enter", "a move 5,6", "a move 7,6", "a leave", "b enter", "b move 5,1", "b leave",
                        "b enter", "b move 10,2", "b leave"}));
    EXPECT_EQ(manager->GetOverWidget(), nullptr);
    EXPECT_FALSE(manager->IsMouseIn());
}

TEST_F(Manager, APressedWidgetKeepsTheMouseUntilTheRelease)
{
    manager->MouseMove(5, 5);
    manager->MouseDown(5, 5, 1);
    manager->MouseMove(20, 5);
    manager->MouseMove(60, 5);  // over b: a loses the hover, b does not get it
    manager->MouseMove(30, 5);  // back over a
    manager->MouseMove(60, 5);
    // The release goes to a, which held the button, at its own 60,5. After that b under the mouse
    // gets its enter and move.
    manager->MouseUp(60, 5, 1);
    EXPECT_EQ(log, (Log{"a enter", "a move 5,5", "a down 5,5 b0 c1", "a drag 20,5", "a drag 60,5", "a leave",
                        "a drag 30,5", "a enter", "a drag 60,5", "a leave", "a up 60,5 b0 c1", "b enter",
                        "b move 10,5"}));
    EXPECT_FALSE(a.IsDown());
    EXPECT_EQ(manager->GetPressedWidget(), nullptr);
}

TEST_F(Manager, APressWatcherRunsOnceBeforeTheNextLeftPressThatStillReachesItsWidget)
{
    int ownerA = 0;
    int ownerB = 0;
    int runs = 0;
    // The address of an int serves as the owner's identity; its value is not used.
    manager->WatchNextPress(&ownerA, [&] {
        ++runs;
        log.push_back("watcher");
    });
    manager->StopWatchingPress(&ownerB);  // not its owner: kept
    // This also moves the hover to b, which is why the log checked below starts with b's leave.
    manager->MouseDown(55, 5, -1);        // a right press does not run it
    manager->MouseUp(55, 5, -1);
    EXPECT_EQ(runs, 0);
    log.clear();
    manager->MouseDown(5, 5, 1);
    manager->MouseUp(5, 5, 1);
    manager->MouseDown(5, 5, 1);
    manager->MouseUp(5, 5, 1);
    EXPECT_EQ(runs, 1);
    // The hover moves first; the watcher runs before the press is given to the widget under it.
    EXPECT_EQ(log, (Log{"b leave", "a enter", "a move 5,5", "watcher", "a down 5,5 b0 c1", "a up 5,5 b0 c1",
                        "a down 5,5 b0 c1", "a up 5,5 b0 c1"}));

    manager->WatchNextPress(&ownerA, [&] { ++runs; });
    manager->StopWatchingPress(&ownerA);
    manager->MouseDown(5, 5, 1);
    EXPECT_EQ(runs, 1);
}

TEST_F(Manager, ASecondButtonElsewhereReleasesTheFirstWidgetFirst)
{
    manager->MouseDown(5, 5, 1);
    // Pressing over b first ends a's press: a gets its up at 55,5, outside its bounds, and b gets
    // its down after that.
    manager->MouseDown(55, 5, -1);
    manager->MouseUp(55, 5, 1);  // a no longer holds the left button: goes nowhere
    manager->MouseUp(55, 5, -1);
    // a's release comes at the mouse's last position, in a's coordinates.
    EXPECT_EQ(log, (Log{"a enter", "a move 5,5", "a down 5,5 b0 c1", "a leave", "b enter", "b move 5,5",
                        "a up 55,5 b0 c1", "b down 5,5 b1 c1", "b up 5,5 b1 c1"}));
    // Both buttons count as up again, although the left release reached no widget.
    EXPECT_EQ(manager->GetActualDownButtons(), 0);
}

TEST_F(Manager, ADoubleClickArrivesAsCodeTwoAfterTheSingleClick)
{
    for (int code : {1, 2}) {
        manager->MouseDown(5, 5, code);
        manager->MouseUp(5, 5, code);
    }
    EXPECT_EQ(log, (Log{"a enter", "a move 5,5", "a down 5,5 b0 c1", "a up 5,5 b0 c1", "a down 5,5 b0 c2",
                        "a up 5,5 b0 c2"}));
}

TEST_F(Manager, DisablingTheHoveredPressedAndFocusedWidgetClearsEveryReference)
{
    // With this flag the press also gives a the focus, so that disabling it has a focus to take
    // away.
    a.mWantsFocus = true;
    manager->MouseDown(5, 5, 1);
    // Code 3 is a further button, logged as b2. With two buttons held, disabling has to send two
    // releases.
    manager->MouseDown(5, 5, 3);
    ASSERT_EQ(manager->GetFocusWidget(), &a);
    log.clear();
    a.SetDisabled(true);
    // The order is fixed: first the hover goes, then each held button is released at the last
    // position, then the focus goes.
    EXPECT_EQ(log, (Log{"a leave", "a up 5,5 b0 c1", "a up 5,5 b2 c1", "a lostfocus"}));
    EXPECT_EQ(manager->GetOverWidget(), nullptr);
    EXPECT_EQ(manager->GetPressedWidget(), nullptr);
    EXPECT_EQ(manager->GetFocusWidget(), nullptr);
    log.clear();
    manager->MouseUp(5, 5, 1);
    EXPECT_TRUE(log.empty()) << "the release of a forgotten press goes nowhere";
}

TEST_F(Manager, RemovingThePressedWidgetForgetsItsButtons)
{
    manager->MouseDown(5, 5, 1);
    log.clear();
    manager->RemoveWidget(&a);
    // Unlike a disabled widget, a removed one gets no up event; its buttons are simply forgotten.
    EXPECT_EQ(log, (Log{"a leave"}));
    EXPECT_EQ(manager->GetDownButtons(), 0);
    manager->MouseMove(55, 5);
    EXPECT_EQ(log, (Log{"a leave", "b enter", "b move 5,5"})) << "hovering resumes at once";
}

TEST_F(Manager, HitSearchFindsTheFrontMostDeepestCandidate)
{
    // At first inner spans 5 to 15, with 15 itself outside, so the search at 15,15 finds the
    // screen. Once moved to 10,10 it contains the point, at its local 5,5.
    LoggingWidget screen(log, "s", 0, 0, 200, 150);
    LoggingWidget button(log, "B", 10, 10, 20, 20);
    LoggingWidget inner(log, "i", 5, 5, 10, 10);
    manager->AddWidget(&screen);
    screen.AddWidget(&inner);
    // The cases build on each other: each setUp changes what the earlier ones left, so moving or
    // removing one changes the results after it.
    const struct {
        const char* what;
        std::function<void()> setUp;
        const char* found;
        int localX, localY;
    } cases[] = {
        {"the screen over a", [] {}, "s", 15, 15},
        {"the deepest child", [&] { inner.Resize(10, 10, 10, 10); }, "i", 5, 5},
        {"a child transparent to the mouse lets its parent be found",
         [&] { inner.mMouseVisible = false; }, "s", 15, 15},
        {"a later button wins", [&] { manager->AddWidget(&button); }, "B", 5, 5},
        {"an invisible one is not found", [&] { button.SetVisible(false); }, "s", 15, 15},
        {"unless it is hit when hidden", [&] { button.SetHitWhenHidden(true); }, "B", 5, 5},
        {"a point it does not show lets the search go on behind",
         [&] { button.pointHidden = [](int, int) { return true; }; }, "s", 15, 15},
        {"insets shrink the hit area", [&] {
             button.pointHidden = nullptr;
             // The hit area now starts at 10 + 6 = 16, so a point at 15 misses the button.
             button.mLeftInset = 6;
         }, "s", 15, 15},
        {"exclusive mouse finds only exclusive-allowed widgets", [&] {
             // The inset is taken back first; otherwise the button would still be missed for that
             // reason and the exclusive case would prove nothing.
             button.mLeftInset = 0;
             manager->mExclusiveMouse = true;
             button.mExclusiveAllowed = true;
         }, "B", 5, 5},
        {"nothing else", [&] { button.mExclusiveAllowed = false; }, "", 0, 0},
        {"a disabled widget is never found", [&] {
             // Exclusive mode is switched off again, so a can be found once the screen and the
             // button in front of it are disabled.
             manager->mExclusiveMouse = false;
             screen.SetDisabled(true);
             button.SetDisabled(true);
         }, "a", 15, 15},
        {"nor one without the mouse flag", [&] { a.mWidgetFlagsMod.mRemoveFlags = WF_MOUSE; }, "", 0, 0},
    };
    for (const auto& c : cases) {
        c.setUp();
        int x = -1, y = -1;
        const Widget* found = manager->GetWidgetAt(15, 15, &x, &y);
        // The cast holds because the widgets in this tree are all logging widgets; a miss becomes
        // an empty name.
        const std::string name = found ? static_cast<const LoggingWidget*>(found)->name : "";
        EXPECT_EQ(name, c.found) << c.what;
        if (found) {
            EXPECT_EQ(x, c.localX) << c.what;
            EXPECT_EQ(y, c.localY) << c.what;
        }
    }
}

TEST_F(Manager, AGuiLayerWidgetIsHitAtTheZoomManagersCursor)
{
    zoom->SetGameSize(200, 150);
    zoom->SetWindowSize(400, 300, false);
    zoom->Update();
    // The window is twice the game size, so window 200,100 is 100,50, and less the widget's 95,45
    // that leaves 5,5.
    zoom->SetCursorWindowPos(200, 100);  // GUI (100, 50)
    LoggingWidget gui(log, "g", 95, 45, 10, 10);
    gui.SetGuiLayer(true);
    manager->AddWidget(&gui);
    int x = -1, y = -1;
    // The point 5,5 passed in lies over a, yet the GUI widget is found, because it is tested at
    // the zoom manager's cursor instead.
    EXPECT_EQ(manager->GetWidgetAt(5, 5, &x, &y), &gui);
    EXPECT_EQ(LoggingWidget::Xy(x, y), "5,5");
}

TEST_F(Manager, ReleasesOfNestedWidgetsArriveInTheirOwnCoordinates)
{
    // inner lies at 60,10 on the screen, its own offset added to b's, so a press at 65,15 arrives
    // as 5,5 and the release at 67,18 as 7,8.
    LoggingWidget inner(log, "i", 10, 10, 10, 10);
    b.AddWidget(&inner);
    manager->MouseDown(65, 15, 1);
    manager->MouseMove(66, 17);
    manager->MouseUp(67, 18, 1);
    // The release came at a new position, so a move follows the up event.
    EXPECT_EQ(log, (Log{"i enter", "i move 5,5", "i down 5,5 b0 c1", "i drag 6,7", "i up 7,8 b0 c1", "i move 7,8"}));
}

TEST_F(Manager, KeysGoToTheFocusWidgetAndCtrlTabToTheDefaultTabWidget)
{
    manager->KeyDown(65);  // no focus widget: dropped
    manager->SetFocus(&a);
    manager->KeyDown(65);
    manager->KeyUp(65);
    manager->KeyChar(L'x');
    manager->MouseWheel(2);
    manager->mDefaultTab = &b;
    // While control is held, character 9 goes to the default-tab widget, and the key-up after it
    // reaches no widget. Without control, both go to the focus widget as usual.
    HoldKey(17);
    manager->KeyChar(9);
    manager->KeyUp(9);
    ReleaseKey(17);
    manager->KeyChar(9);
    manager->KeyUp(9);
    EXPECT_EQ(log, (Log{"a gotfocus", "a keydown 65", "a keyup 65", "a char 120", "a wheel 2", "b char 9", "a char 9",
                        "a keyup 9"}));
    manager->RemoveWidget(&b);
    EXPECT_EQ(manager->mDefaultTab, nullptr) << "a widget that leaves is no longer the default-tab widget";
}

TEST_F(Manager, FocusFollowsTheApplication)
{
    manager->SetFocus(&a);
    manager->SetFocus(&a);
    manager->LostFocus();
    manager->LostFocus();
    manager->SetFocus(&b);  // while inactive: no GotFocus yet
    manager->GotFocus();
    LoggingWidget stranger(log, "x");
    manager->SetFocus(&stranger);  // not in this manager: nothing has the focus
    // The repeated calls log nothing more. The second "a lostfocus" comes from the focus moving to
    // b while the application is inactive; b hears of it when the application returns.
    EXPECT_EQ(log, (Log{"a gotfocus", "a lostfocus", "a lostfocus", "b gotfocus", "b lostfocus"}));
    EXPECT_EQ(manager->GetFocusWidget(), nullptr);
}

TEST_F(Manager, DeactivationReleasesAHeldButtonAtTheLastPosition)
{
    manager->MouseDown(5, 5, 1);
    manager->MouseMove(12, 9);
    log.clear();
    manager->LostFocus();
    manager->ReleaseMouseDown();
    manager->ReleaseMouseDown();
    // The three calls together send one release, at 12,9 where the drag ended. a never had the
    // focus, so no lostfocus appears.
    EXPECT_EQ(log, (Log{"a up 12,9 b0 c1"}));
    EXPECT_FALSE(manager->IsLeftButtonDown());
}

TEST_F(Manager, APopupGoesWhenTheMouseIsPressedOutsideIt)
{
    LoggingWidget popup(log, "p", 100, 100, 20, 20);
    // Setting the popup also adds it to the manager, so there is no AddWidget call here.
    manager->SetPopupWidget(&popup);
    manager->MouseDown(105, 105, 1);
    manager->MouseUp(105, 105, 1);
    EXPECT_TRUE(manager->HasWidget(&popup));
    // The point 5,5 is outside the popup, which is both removed from the manager and forgotten as
    // the popup.
    manager->MouseDown(5, 5, 1);
    EXPECT_FALSE(manager->HasWidget(&popup));
    EXPECT_EQ(manager->GetPopupWidget(), nullptr);
}

TEST_F(Manager, WidgetsBehindAModalWidgetGetNoMouseAndLoseTheFocus)
{
    LoggingWidget dialog(log, "d", 100, 100, 50, 40);
    manager->SetFocus(&a);
    manager->MouseMove(5, 5);
    manager->MouseDown(5, 5, 1);
    log.clear();
    manager->AddWidget(&dialog);
    // The dialog becomes modal while a has the hover, a held button and the focus, so a loses them
    // in that order.
    manager->AddBaseModal(&dialog);
    EXPECT_EQ(log, (Log{"a leave", "a up 5,5 b0 c1", "a lostfocus"}));
    log.clear();
    // The press was ended when the dialog became modal, so this release is dropped, and so is the
    // move over a that follows.
    manager->MouseUp(5, 5, 1);
    manager->MouseMove(6, 6);
    manager->MouseMove(110, 110);
    EXPECT_EQ(log, (Log{"d enter", "d move 10,10"}));

    manager->RemoveBaseModal(&b);  // not the last modal widget: nothing
    EXPECT_EQ(manager->GetBaseModalWidget(), &dialog);
    log.clear();
    manager->RemoveBaseModal(&dialog);
    manager->MouseMove(5, 5);
    // The focus returns to a without a new SetFocus, because the manager recorded it when the
    // dialog became modal.
    EXPECT_EQ(log, (Log{"a gotfocus", "d leave", "a enter", "a move 5,5"}));
    EXPECT_EQ(manager->GetBaseModalWidget(), nullptr);
    EXPECT_EQ(manager->GetPreModalCount(), 0u);
    manager->RemoveWidget(&dialog);
}

TEST_F(Manager, AModalWidgetThatLeavesIsForgottenByTheRecords)
{
    LoggingWidget first(log, "f", 100, 100, 20, 20);
    LoggingWidget second(log, "s", 120, 100, 20, 20);
    manager->AddWidget(&first);
    manager->AddWidget(&second);
    manager->AddBaseModal(&first);
    manager->SetFocus(&first);
    // The record made here has first as its previous modal widget, so removing first has to clear
    // it from the record.
    manager->AddBaseModal(&second);
    manager->RemoveWidget(&first);
    log.clear();
    manager->RemoveBaseModal(&second);
    EXPECT_EQ(manager->GetBaseModalWidget(), nullptr) << "the record no longer names the removed widget";
    EXPECT_EQ(manager->GetFocusWidget(), nullptr);
    // Two modal widgets made two records. Removing second pops its own, and as that one no longer
    // names a previous widget, the one below it as well.
    EXPECT_EQ(manager->GetPreModalCount(), 0u) << "a record without a previous modal widget pops the next one too";
    manager->RemoveWidget(&second);
}

// An overlay widget that can defer itself while it draws.
class OverlayWidget : public LoggingWidget {
public:
    using LoggingWidget::LoggingWidget;
    void Draw(Graphics&) override
    {
        Add("draw");
        // DeferOverlay is called during the draw. Zero stands for no deferral here, so a test
        // picks a priority other than zero.
        if (deferAt)
            DeferOverlay(deferAt);
    }
    int deferAt = 0;
};

TEST_F(Manager, OverlaysDrawByPriorityAndUnderWidgetsOfHigherPriority)
{
    // a and b would add their own draw entries, so they are taken out first.
    manager->RemoveWidget(&a);
    manager->RemoveWidget(&b);
    OverlayWidget low(log, "l");
    OverlayWidget mid(log, "m");
    OverlayWidget first(log, "f");
    OverlayWidget top(log, "t");
    low.deferAt = 1;
    mid.deferAt = 5;
    first.deferAt = 1;
    top.mOverlayPriority = 3;
    for (OverlayWidget* w : {&low, &mid, &first, &top})
        manager->AddWidget(w);
    log.clear();
    manager->DrawScreen();
    // l and f share priority 1 and keep the order in which they deferred. Both are drawn before t,
    // whose priority is 3, while m with 5 waits until after it.
    EXPECT_EQ(log, (Log{"l draw", "m draw", "f draw", "l overlay 1", "f overlay 1", "t draw", "m overlay 5"}));
}

TEST_F(Manager, RemappingIsTheIdentityWithTheStartUpRectangles)
{
    int x = 33, y = 44;
    manager->RemapMouse(x, y);
    EXPECT_EQ(LoggingWidget::Xy(x, y), "33,44");
    manager->SetMouseRects(Rect(10, 20, 400, 300), Rect(0, 0, 200, 150));
    // The width is 400 with the left offset of 10 on both sides, and the height is 300 with 20 on
    // both sides.
    EXPECT_EQ(manager->mWidth, 420);
    EXPECT_EQ(manager->mHeight, 340);
    manager->RemapMouse(x, y);
    // The 200 x 150 area is scaled by 2 and shifted by 10,20: 33 becomes 76 and 44 becomes 108.
    EXPECT_EQ(LoggingWidget::Xy(x, y), "76,108");
}

} // namespace
