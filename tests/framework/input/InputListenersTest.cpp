/*
 * Checks two input listeners by calling their event methods directly, without an input manager.
 * The first passes events on to a widget manager, which is replaced by one that writes each call
 * into a log; it remembers the last mouse position, since button events carry none. The second
 * turns key codes into pan and zoom steps on a real WinZoomManager, whose zoom and centre are then
 * compared with worked-out values.
 */
#include "framework/input/WidgManInputListener.h"
#include "framework/input/WidgetManagerInput.h"
#include "framework/input/WinZoomInputListener.h"
#include "framework/input/ZoomManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Brio;
using Log = std::vector<std::string>;

// Turns each call into one line of text, so a whole exchange can be compared as a list of strings.
// Its methods report the event as handled by returning true.
class RecordingWidgetManager : public WidgetManagerInput {
public:
    Log log;

    bool MouseMove(int x, int y) override { return Add("MouseMove", x, y); }
    bool MouseDown(int x, int y, int code) override { return Add("MouseDown", x, y, code); }
    bool MouseUp(int x, int y, int code) override { return Add("MouseUp", x, y, code); }
    bool MouseExit(int x, int y) override { return Add("MouseExit", x, y); }
    bool MouseWheel(float delta) override
    {
        // Add takes whole numbers only, so the wheel's float goes through a stream, which prints
        // -2.0f as "-2".
        std::ostringstream s;
        s << "MouseWheel " << delta;
        log.push_back(s.str());
        return true;
    }
    bool KeyDown(int key) override { return Add("KeyDown", key); }
    bool KeyUp(int key) override { return Add("KeyUp", key); }
    // The character is logged as its number: the euro sign 0x20AC becomes 8364.
    bool KeyChar(wchar_t c) override { return Add("KeyChar", static_cast<int>(c)); }

private:
    template <class... Ints> bool Add(const char* name, Ints... values)
    {
        std::string entry = name;
        // Add("MouseDown", 10, -3, 1) gives "MouseDown 10 -3 1". At least one value is needed,
        // because the type of an empty braced list cannot be deduced here.
        for (int v : {values...}) {
            entry += " " + std::to_string(v);
        }
        log.push_back(entry);
        return true;
    }
};

// The cases share one listener and depend on their order: the move to (10.9, -3.7) is cut toward
// zero to 10 -3, and the button events after it repeat that position. The last number is the
// button code: 1 left, 3 middle, -1 right, with 2 and -2 for the double clicks of left and right.
// A middle double click and MouseEnter reach nobody.
TEST(WidgManInputListener, ForwardsEventsWithTheLastPositionTruncated)
{
    struct Case {
        std::function<void(InputListenerInterface&)> event;
        Log expected;
    };
    const Case cases[] = {
        {[](InputListenerInterface& l) { l.KeyDown(65); }, {"KeyDown 65"}},
        {[](InputListenerInterface& l) { l.KeyUp(65); }, {"KeyUp 65"}},
        {[](InputListenerInterface& l) { l.KeyChar(0x20AC); }, {"KeyChar 8364"}},
        {[](InputListenerInterface& l) { l.MouseMove(10.9f, -3.7f, 1, 2); }, {"MouseMove 10 -3"}},
        {[](InputListenerInterface& l) { l.LeftButtonDown(); }, {"MouseDown 10 -3 1"}},
        {[](InputListenerInterface& l) { l.LeftButtonUp(); }, {"MouseUp 10 -3 1"}},
        {[](InputListenerInterface& l) { l.MiddleButtonDown(); }, {"MouseDown 10 -3 3"}},
        {[](InputListenerInterface& l) { l.MiddleButtonUp(); }, {"MouseUp 10 -3 3"}},
        {[](InputListenerInterface& l) { l.RightButtonDown(); }, {"MouseDown 10 -3 -1"}},
        {[](InputListenerInterface& l) { l.RightButtonUp(); }, {"MouseUp 10 -3 -1"}},
        {[](InputListenerInterface& l) { l.LeftDoubleClick(); }, {"MouseDown 10 -3 2"}},
        {[](InputListenerInterface& l) { l.RightDoubleClick(); }, {"MouseDown 10 -3 -2"}},
        {[](InputListenerInterface& l) { l.MiddleDoubleClick(); }, {}},
        {[](InputListenerInterface& l) { l.MouseWheel(-2.0f); }, {"MouseWheel -2"}},
        {[](InputListenerInterface& l) { l.MouseEnter(); }, {}},
        {[](InputListenerInterface& l) { l.MouseLeave(); }, {"MouseExit 10 -3"}},
    };
    const auto widgets = std::make_shared<RecordingWidgetManager>();
    WidgManInputListener listener(widgets);
    for (const Case& c : cases) {
        // Clears the log but not the listener, whose stored position the later cases need.
        widgets->log.clear();
        c.event(listener);
        EXPECT_EQ(widgets->log, c.expected) << (c.expected.empty() ? "" : c.expected[0]);
    }
}

TEST(WidgManInputListener, ButtonsBeforeAnyMoveUseTheOrigin)
{
    auto widgets = std::make_shared<RecordingWidgetManager>();
    WidgManInputListener listener(widgets);
    listener.LeftButtonDown();
    listener.MouseLeave();
    EXPECT_EQ(widgets->log, (Log{"MouseDown 0 0 1", "MouseExit 0 0"}));
}

TEST(WidgManInputListener, EventsAfterTheManagerWentReachNothing)
{
    auto widgets = std::make_shared<RecordingWidgetManager>();
    WidgManInputListener listener(widgets);
    // Drops the reference held by the test. There is no log left to look at, so the calls below
    // pass by returning.
    widgets.reset();
    listener.MouseMove(1, 2, 1, 2);
    listener.LeftButtonDown();
    listener.KeyChar('a');
}

class WinZoomInputListenerTest : public ::testing::Test {
protected:
    // Leaves the view halfway between the two areas, the 512 by 384 one at zoom 1 and the 1024 by
    // 768 one at zoom 0, centred on (512, 384). It starts with Init and sets everything again, so
    // it can also be called in the middle of a test.
    void SetUp() override
    {
        mZoom.Init();
        mZoom.SetGameSize(1024, 768);
        mZoom.SetWindowSize(1024, 768, false);
        mZoom.Update();
        mZoom.SetAreas(ZoomAreas{{0, 0, 512, 384}, {0, 0, 1024, 768}});
        mZoom.SetZoom(0.5);
        mZoom.Update();
    }

    WinZoomManager mZoom;
    // Holds the address of mZoom, which is declared first and therefore outlives it.
    WinZoomInputListener mListener{&mZoom};
};

// One press pans by 5 game units or changes the zoom by 0.05, so from (512, 384) the left arrow
// gives x 507, and from zoom 0.5 plus gives 0.55.
TEST_F(WinZoomInputListenerTest, ArrowsPanAndPlusMinusZoom)
{
    struct Case {
        int key;
        double zoom;
        float centerX, centerY;
    };
    const Case cases[] = {
        {37, 0.5, 507, 384},  // left
        {38, 0.5, 512, 379},  // up
        {39, 0.5, 517, 384},  // right
        {40, 0.5, 512, 389},  // down
        {187, 0.55, 512, 384}, // '=' and '+' of the main keyboard
        {107, 0.55, 512, 384}, // keypad plus
        {189, 0.45, 512, 384}, // '-' and '_' of the main keyboard
        {109, 0.45, 512, 384}, // keypad minus
        // Codes of characters, not of keys: Insert (45) and the rest do nothing.
        {43, 0.5, 512, 384},
        {45, 0.5, 512, 384},
        {61, 0.5, 512, 384},
        {95, 0.5, 512, 384},
        {65, 0.5, 512, 384},
    };
    for (const Case& c : cases) {
        // Puts zoom and centre back so that the steps of earlier keys do not add up.
        SetUp();
        mListener.KeyDown(c.key);
        EXPECT_NEAR(mZoom.GetZoom(), c.zoom, 1e-9) << "key " << c.key;
        EXPECT_FLOAT_EQ(mZoom.GetCenter().x, c.centerX) << "key " << c.key;
        EXPECT_FLOAT_EQ(mZoom.GetCenter().y, c.centerY) << "key " << c.key;
    }
}

TEST_F(WinZoomInputListenerTest, TheViewFollowsAtOnceAndStopsAtTheLimits)
{
    mListener.KeyDown(39);
    // The key press alone has to refresh the view, as the test does not call Update. At zoom 0.5
    // the view is 768 wide, halfway between 512 and 1024, so its left edge is 517 - 384 = 133.
    EXPECT_FLOAT_EQ(static_cast<float>(mZoom.GetUnclippedVisibleArea().x), 517 - 384);

    // Thirty steps of 0.05 make 1.5, far more than the way to either end, so the zoom has to stop
    // at exactly 1 and then at exactly 0.
    for (int i = 0; i < 30; ++i) {
        mListener.KeyDown(187);
    }
    EXPECT_EQ(mZoom.GetZoom(), 1.0);
    for (int i = 0; i < 30; ++i) {
        mListener.KeyDown(109);
    }
    EXPECT_EQ(mZoom.GetZoom(), 0.0);

    // While locked, plus does not raise the zoom to 0.05 and the left arrow does not pan; 512 is
    // the middle of the 1024 wide area.
    mZoom.Lock();
    mListener.KeyDown(107);
    mListener.KeyDown(37);
    EXPECT_EQ(mZoom.GetZoom(), 0.0);
    EXPECT_FLOAT_EQ(mZoom.GetCenter().x, 512);
}

} // namespace
