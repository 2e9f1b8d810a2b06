/*
 * Checks how window messages become listener events and stored key, button and mouse state.
 * HandleMessage maps a message's window position through the zoom manager to game and GUI
 * coordinates, raises a move if the position changed, and then raises the event itself. Poll works
 * apart from that: it reads the pointer, reports entering and leaving the viewport, and leaves the
 * stored mouse position alone. Locking the mouse silences moves, buttons and the wheel while
 * button state and capture go on being tracked. Listeners write into a log that the tests compare
 * as text, so the order of events is checked too.
 */
#include "framework/input/InputManager.h"
#include "framework/input/ZoomManager.h"
#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Brio;
using Kind = WindowMessageKind;
using Log = std::vector<std::string>;

// Writes its events into a log owned by the test. Several listeners can share one log, and the
// name put before each entry then shows who heard what and in which order.
class RecordingListener : public InputListenerInterface {
public:
    explicit RecordingListener(Log& log, std::string name = "") : mLog(log), mName(std::move(name)) {}

    void KeyDown(int key) override { Add("KeyDown " + std::to_string(key)); }
    void KeyUp(int key) override { Add("KeyUp " + std::to_string(key)); }
    void KeyChar(int c) override { Add("KeyChar " + std::to_string(c)); }
    void MouseMove(float x, float y, float gx, float gy) override
    {
        std::ostringstream s;
        // A stream prints whole floats without decimals, so 10.0f appears as "10". The first pair
        // is the game position, the second the GUI position.
        s << "MouseMove " << x << " " << y << " " << gx << " " << gy;
        Add(s.str());
    }
    void LeftButtonDown() override { Add("LeftButtonDown"); }
    void LeftButtonUp() override { Add("LeftButtonUp"); }
    void MiddleButtonDown() override { Add("MiddleButtonDown"); }
    void MiddleButtonUp() override { Add("MiddleButtonUp"); }
    void RightButtonDown() override { Add("RightButtonDown"); }
    void RightButtonUp() override { Add("RightButtonUp"); }
    void LeftDoubleClick() override { Add("LeftDoubleClick"); }
    void MiddleDoubleClick() override { Add("MiddleDoubleClick"); }
    void RightDoubleClick() override { Add("RightDoubleClick"); }
    void MouseWheel(float n) override
    {
        std::ostringstream s;
        s << "MouseWheel " << n;
        Add(s.str());
    }
    void MouseEnter() override { Add("MouseEnter"); }
    void MouseLeave() override { Add("MouseLeave"); }

private:
    void Add(const std::string& event) { mLog.push_back(mName + event); }
    Log& mLog;
    std::string mName;
};

// The manager with a pointer the test places.
class TestInputManager : public Win32InputManager {
public:
    // Poll sees this in place of the real mouse. The third value tells whether the pointer is over
    // our window, and not over another one that covers it.
    platform::PointerState pointer;

protected:
    platform::PointerState ReadPointer() const override { return pointer; }
};

// Builds a message from just the parts a test cares about; the rest stay zero.
WindowMessage Message(Kind kind, int x = 0, int y = 0, std::uint32_t key = 0, int wheel = 0)
{
    WindowMessage m;
    m.kind = kind;
    m.x = x;
    m.y = y;
    m.key = key;
    m.wheel = wheel;
    return m;
}

WindowMessage Key(Kind kind, std::uint32_t key)
{
    return Message(kind, 0, 0, key);
}

// Ties together a real zoom manager, the input manager under test and one unnamed recording
// listener.
class InputManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the window as large as the game, window, game and GUI positions have the same
        // numbers, which keeps the expected strings simple. Tests that need another mapping call
        // SetUpZoom again on the same object.
        SetUpZoom(1024, 768, false);
        mInput.SetZoomManager(&mZoom);
        mInput.AddListener(std::make_shared<RecordingListener>(mLog));
    }

    void SetUpZoom(int width, int height, bool expand)
    {
        mZoom.Init();
        mZoom.SetGameSize(1024, 768);
        mZoom.SetWindowSize(width, height, expand);
        mZoom.Update();
    }

    // Hands over the events so far and empties the log, so the next comparison covers only what
    // happened in between.
    Log Take()
    {
        Log out;
        out.swap(mLog);
        return out;
    }

    // Declared before mInput, which holds its address, so it is destroyed after it.
    WinZoomManager mZoom;
    TestInputManager mInput;
    Log mLog;
};

// System keys raise the same events as ordinary ones, key code 255 is dropped, and 120 wheel units
// make one notch, so 60 gives 0.5. A button or wheel message carries a position, which is why a
// move comes before its own event.
TEST_F(InputManagerTest, EveryMessageKindRaisesItsEvents)
{
    struct Case {
        WindowMessage message;
        Log expected;
    };
    const Case cases[] = {
        {Key(Kind::KeyDown, 65), {"KeyDown 65"}},
        {Key(Kind::SysKeyDown, 18), {"KeyDown 18"}},
        {Key(Kind::KeyUp, 65), {"KeyUp 65"}},
        {Key(Kind::SysKeyUp, 18), {"KeyUp 18"}},
        {Key(Kind::Char, 0xE9), {"KeyChar 233"}},
        {Key(Kind::KeyDown, 255), {}},
        {Message(Kind::MouseMove, 10, 20), {"MouseMove 10 20 10 20"}},
        {Message(Kind::LeftButtonDown, 1, 2), {"MouseMove 1 2 1 2", "LeftButtonDown"}},
        {Message(Kind::LeftButtonUp, 1, 2), {"MouseMove 1 2 1 2", "LeftButtonUp"}},
        {Message(Kind::RightButtonDown, 5, 6), {"MouseMove 5 6 5 6", "RightButtonDown"}},
        {Message(Kind::RightButtonUp, 5, 6), {"MouseMove 5 6 5 6", "RightButtonUp"}},
        {Message(Kind::MiddleButtonDown, 7, 8), {"MouseMove 7 8 7 8", "MiddleButtonDown"}},
        {Message(Kind::MiddleButtonUp, 7, 8), {"MouseMove 7 8 7 8", "MiddleButtonUp"}},
        {Message(Kind::MouseWheel, 9, 9, 0, 120), {"MouseMove 9 9 9 9", "MouseWheel 1"}},
        {Message(Kind::MouseWheel, 9, 9, 0, -120), {"MouseMove 9 9 9 9", "MouseWheel -1"}},
        {Message(Kind::MouseWheel, 9, 9, 0, 240), {"MouseMove 9 9 9 9", "MouseWheel 2"}},
        {Message(Kind::MouseWheel, 9, 9, 0, 60), {"MouseMove 9 9 9 9", "MouseWheel 0.5"}},
        {Message(Kind::Timer), {}},
        {Message(Kind::Close), {}},
        {Message(Kind::Move, 50, 50), {}},
    };
    for (const Case& c : cases) {
        // A fresh manager for each case, because a repeated position raises no move: with a shared
        // one, LeftButtonUp at (1, 2) would lack the MouseMove after LeftButtonDown at the same
        // place.
        TestInputManager input;
        input.SetZoomManager(&mZoom);
        Log log;
        input.AddListener(std::make_shared<RecordingListener>(log));
        input.HandleMessage(c.message);
        EXPECT_EQ(log, c.expected) << "message kind " << static_cast<int>(c.message.kind);
    }
}

TEST_F(InputManagerTest, KeyAndButtonState)
{
    mInput.HandleMessage(Key(Kind::KeyDown, platform::keys::Shift));
    mInput.HandleMessage(Key(Kind::SysKeyDown, platform::keys::Alt));
    mInput.HandleMessage(Key(Kind::KeyDown, platform::keys::Ctrl));
    EXPECT_TRUE(mInput.IsShiftDown());
    EXPECT_TRUE(mInput.IsAltDown());
    EXPECT_TRUE(mInput.IsCtrlDown());
    mInput.HandleMessage(Key(Kind::KeyUp, platform::keys::Ctrl));
    EXPECT_FALSE(mInput.IsCtrlDown());
    EXPECT_TRUE(mInput.IsKeyDown(platform::keys::Shift));
    // Asking about a code that is not a valid key has to answer false, not read past the stored
    // states.
    EXPECT_FALSE(mInput.IsKeyDown(255));
    EXPECT_FALSE(mInput.IsKeyDown(-1));
    // These codes lie outside the key range as well; the calls are expected just to return.
    mInput.KeyDown(300);
    mInput.KeyUp(-5);

    // Shift and Alt are still held here, so this also shows that keys do not count as buttons.
    EXPECT_FALSE(mInput.IsAnyButtonDown());
    mInput.HandleMessage(Message(Kind::MiddleButtonDown, 1, 1));
    EXPECT_TRUE(mInput.IsAnyButtonDown());
    mInput.HandleMessage(Message(Kind::MiddleButtonUp, 1, 1));
    EXPECT_FALSE(mInput.IsAnyButtonDown());
}

// The first message moves the mouse. The second, at the same place, raises just the button, and
// the third raises nothing.
TEST_F(InputManagerTest, SamePositionRaisesNoMoveButTheButtonStill)
{
    mInput.HandleMessage(Message(Kind::MouseMove, 100, 50));
    mInput.HandleMessage(Message(Kind::LeftButtonDown, 100, 50));
    mInput.HandleMessage(Message(Kind::MouseMove, 100, 50));
    EXPECT_EQ(Take(), (Log{"MouseMove 100 50 100 50", "LeftButtonDown"}));
}

TEST_F(InputManagerTest, PositionsAreMappedThroughTheZoomManager)
{
    // The height sets the scale: 1080 / 768 = 1.40625, so the game is 1440 pixels wide and leaves
    // 480 for the two bars. Window x 960 is then (960 - 240) / 1.40625 = 512, and y 540 is 384.
    SetUpZoom(1920, 1080, true); // bars of 240 pixels at the sides
    mInput.HandleMessage(Message(Kind::MouseMove, 960, 540));
    EXPECT_EQ(Take(), (Log{"MouseMove 512 384 512 384"}));
    // The bottom-left corner of the viewport is game position (0, 768). The scaling is done in
    // floating point, so a small tolerance is allowed.
    mInput.HandleMessage(Message(Kind::MouseMove, 240, 1080));
    EXPECT_NEAR(mInput.GetMousePosition().x, 0.0f, 1e-3);
    EXPECT_NEAR(mInput.GetMousePosition().y, 768.0f, 1e-3);
    EXPECT_NEAR(mInput.GetMouseGuiPosition().x, 0.0f, 1e-3);
    // Throws this move away so that the last check sees only its own event.
    Take();

    // Zoomed in on the top-left quarter: game and GUI coordinates part.
    SetUpZoom(1024, 768, false);
    mZoom.SetAreas(ZoomAreas{{0, 0, 512, 384}, {0, 0, 1024, 768}});
    // At zoom 1 the window shows 512 by 384 game units, two pixels for each. Window position
    // (1024, 768) is therefore (512, 384) in the game, while the GUI is not zoomed and keeps
    // (1024, 768).
    mZoom.SetZoom(1);
    mZoom.SetCenter(0, 0);
    mZoom.Update();
    mInput.HandleMessage(Message(Kind::MouseMove, 1024, 768));
    EXPECT_EQ(Take(), (Log{"MouseMove 512 384 1024 768"}));
}

// The position given is in game coordinates and is mapped the other way: 240 + 512 * 1.40625 = 960
// and 384 * 1.40625 = 540. The second call repeats the position and so raises nothing.
TEST_F(InputManagerTest, SetMousePositionRaisesMoveWithTheGuiPosition)
{
    SetUpZoom(1920, 1080, true);
    mInput.SetMousePosition(512, 384);
    mInput.SetMousePosition(512, 384);
    EXPECT_EQ(Take(), (Log{"MouseMove 512 384 512 384"}));
    EXPECT_EQ(mZoom.GetCursorWindowPos().x, 960.0f);
    EXPECT_EQ(mZoom.GetCursorWindowPos().y, 540.0f);
}

// The button pressed while locked still has to be tracked: otherwise its release would not end the
// capture, and the manager would go on thinking it held.
TEST_F(InputManagerTest, LockedMouseKeepsStateButTellsNoOne)
{
    mInput.HandleMessage(Message(Kind::MouseMove, 10, 10));
    Take();
    mInput.LockMouse();
    EXPECT_TRUE(mInput.IsMouseLocked());
    mInput.HandleMessage(Message(Kind::LeftButtonDown, 30, 30));
    EXPECT_TRUE(mInput.IsAnyButtonDown());
    EXPECT_TRUE(mInput.IsMouseCaptured());
    mInput.HandleMessage(Message(Kind::MouseMove, 40, 40));
    mInput.HandleMessage(Message(Kind::MouseWheel, 40, 40, 0, 120));
    mInput.HandleMessage(Message(Kind::LeftButtonUp, 50, 50));
    EXPECT_FALSE(mInput.IsAnyButtonDown());
    EXPECT_FALSE(mInput.IsMouseCaptured());
    mInput.HandleMessage(Key(Kind::KeyDown, 65));
    mInput.HandleMessage(Key(Kind::Char, 97));
    mInput.pointer = {500, 300, true};
    // The pointer lies inside the viewport, so this raises MouseEnter, which the lock does not
    // hold back.
    mInput.Poll();
    // Keys and characters pass the lock as well; the moves, the button and the wheel sent above
    // are missing.
    EXPECT_EQ(Take(), (Log{"KeyDown 65", "KeyChar 97", "MouseEnter"}));
    EXPECT_EQ(mInput.GetMousePosition().x, 10.0f) << "messages do not move a locked mouse";

    // Game code may still move it; nobody hears the move while locked.
    mInput.SetMousePosition(200, 100);
    EXPECT_EQ(mInput.GetMousePosition().x, 200.0f);
    // The zoom manager's cursor follows the move too, although no listener is told.
    EXPECT_EQ(mZoom.GetCursorWindowPos().x, 200.0f);
    mInput.UnlockMouse();
    EXPECT_FALSE(mInput.IsMouseLocked());
    EXPECT_EQ(Take(), Log{}) << "unlocking at the stored position moves nothing";
    mInput.HandleMessage(Message(Kind::MouseMove, 40, 40));
    EXPECT_EQ(Take(), (Log{"MouseMove 40 40 40 40"}));
}

// Left and right go down together, so releasing left keeps the capture and releasing right ends
// it. The last step releases a button that is not held, which must leave the mouse uncaptured.
TEST_F(InputManagerTest, CaptureLastsUntilNoButtonIsHeld)
{
    struct Step {
        Kind kind;
        bool capturedAfter;
    };
    const Step steps[] = {
        {Kind::LeftButtonDown, true},  {Kind::RightButtonDown, true},
        {Kind::LeftButtonUp, true},    {Kind::RightButtonUp, false},
        {Kind::MiddleButtonDown, true}, {Kind::MiddleButtonUp, false},
        {Kind::LeftButtonUp, false},
    };
    for (const Step& s : steps) {
        mInput.HandleMessage(Message(s.kind, 5, 5));
        EXPECT_EQ(mInput.IsMouseCaptured(), s.capturedAfter) << static_cast<int>(s.kind);
    }
}

TEST_F(InputManagerTest, ResetInputReleasesEverythingInOrder)
{
    mInput.HandleMessage(Key(Kind::KeyDown, platform::keys::Shift));
    mInput.HandleMessage(Key(Kind::KeyDown, platform::keys::A));
    mInput.HandleMessage(Message(Kind::RightButtonDown, 5, 5));
    mInput.HandleMessage(Message(Kind::LeftButtonDown, 5, 5));
    mInput.HandleMessage(Message(Kind::MiddleButtonDown, 5, 5));
    mInput.LockMouse();
    // Drops the presses so that only the releases are compared.
    Take();

    mInput.ResetInput();
    EXPECT_FALSE(mInput.IsMouseCaptured());
    EXPECT_FALSE(mInput.IsMouseLocked());
    EXPECT_FALSE(mInput.IsAnyButtonDown());
    EXPECT_FALSE(mInput.IsShiftDown());
    // Keys come first, here Shift (16) and then A (65), followed by the buttons. Those went down
    // as right, left, middle but come up as left, middle, right, so their order is fixed and not
    // that of the presses. They are heard although the mouse was locked before the reset.
    EXPECT_EQ(Take(), (Log{"KeyUp 16", "KeyUp 65", "LeftButtonUp", "MiddleButtonUp",
                           "RightButtonUp"}));

    mInput.ResetInput();
    EXPECT_EQ(Take(), Log{}) << "nothing left to release";
}

// An event is raised only when inside and outside change places, so each step depends on the one
// before it and the table has to keep its order. A covered window counts as outside even at its
// centre. The bottom edge does not belong to the viewport: y 1080 is already outside, as the rows
// run from 0 to 1079.
TEST_F(InputManagerTest, PollTellsEnteringAndLeavingTheViewport)
{
    SetUpZoom(1920, 1080, true); // viewport x 240..1680
    struct Step {
        platform::PointerState pointer;
        Log expected;
        bool inside;
    };
    const Step steps[] = {
        {{100, 500, true}, {}, false},             // in the left bar
        {{241, 500, true}, {"MouseEnter"}, true},
        {{1679, 540, true}, {}, true},
        {{1681, 540, true}, {"MouseLeave"}, false}, // in the right bar
        {{960, 540, false}, {}, false},            // another window is over ours
        {{960, 540, true}, {"MouseEnter"}, true},
        {{960, 1080, true}, {"MouseLeave"}, false},
    };
    for (const Step& s : steps) {
        mInput.pointer = s.pointer;
        mInput.Poll();
        EXPECT_EQ(Take(), s.expected) << s.pointer.x << ", " << s.pointer.y;
        EXPECT_EQ(mInput.IsMouseInside(), s.inside);
    }
    mInput.pointer = {960, 540, true};
    mInput.Poll();
    // Poll passes the pointer to the zoom manager, where window x 960 becomes game x 512. No
    // message has arrived, so the input manager's own position is still 0.
    EXPECT_EQ(mZoom.GetCursorGamePos().x, 512.0f);
    EXPECT_EQ(mInput.GetMousePosition().x, 0.0f) << "polling leaves the stored position";
}

// A listener added while an event is being handed out goes to the end of the list and still hears
// that same event. The manager must therefore cope with its list growing during the walk.
TEST_F(InputManagerTest, ListenersHearEventsInOrderAndLateOnesJoinAtOnce)
{
    // Adds one more listener from inside its own KeyDown. It logs nothing itself and keeps the log
    // just to pass it on.
    class Adder : public InputListenerInterface {
    public:
        Adder(Log& log) : mLog(log) {}
        void KeyDown(int) override
        {
            if (!mAdded) {
                // Set before adding, so that a further key press would not add another listener.
                mAdded = true;
                GetManager()->AddListener(std::make_shared<RecordingListener>(mLog, "late "));
            }
        }

    private:
        Log& mLog;
        bool mAdded = false;
    };
    auto second = std::make_shared<RecordingListener>(mLog, "second ");
    mInput.AddListener(std::make_shared<Adder>(mLog));
    mInput.AddListener(second);
    // AddListener also tells the listener its manager, which Adder relies on when it calls
    // GetManager.
    EXPECT_EQ(second->GetManager(), &mInput);
    mInput.KeyDown(65);
    EXPECT_EQ(Take(), (Log{"KeyDown 65", "second KeyDown 65", "late KeyDown 65"}));
}

// With no zoom manager set, positions pass through unchanged, and a pointer over the window is
// enough to raise MouseEnter.
TEST(InputManagerWithoutZoom, WindowAndGameCoordinatesAreTheSame)
{
    TestInputManager input;
    Log log;
    input.AddListener(std::make_shared<RecordingListener>(log));
    input.HandleMessage(Message(Kind::RightButtonDown, 12, 34));
    input.pointer = {3, 4, true};
    input.Poll();
    EXPECT_EQ(log, (Log{"MouseMove 12 34 12 34", "RightButtonDown", "MouseEnter"}));
}

// In C++ converting a double that does not fit, or is not a number, to int is undefined. The
// limits and the zero for NaN therefore have to be decided before the conversion.
TEST(TruncateToInt, TowardZeroAndClamped)
{
    EXPECT_EQ(TruncateToInt(2.9), 2);
    EXPECT_EQ(TruncateToInt(-2.9), -2);
    EXPECT_EQ(TruncateToInt(1e20), INT_MAX);
    EXPECT_EQ(TruncateToInt(-1e20), INT_MIN);
    EXPECT_EQ(TruncateToInt(std::nan("")), 0);
}

} // namespace
