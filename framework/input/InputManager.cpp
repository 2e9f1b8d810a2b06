/*
 * Turns window messages and pointer polls into key, button and mouse events, records the resulting
 * state and passes the events to the listeners. HandleMessage first stores the position a mouse
 * message carries, then raises the button or wheel event, so listeners have heard of the move
 * before the click. The zoom manager, when set, converts between window, game and GUI coordinates.
 * The lock flag gates movement, button and wheel delivery, while keys, enter and leave pass
 * regardless. The window-fed manager adds capture and confinement, and its flags record which of
 * them it has to give back.
 */
#include "framework/input/InputManager.h"

#include "framework/input/ZoomManager.h"
#include "platform/KeyCodes.h"

#include <climits>
#include <cmath>

namespace Brio {
namespace {

constexpr float kWheelNotch = 120.0f; // wheel delta of one notch

// Guards the index into mKeys: 254 is the last code accepted, and 255 or a negative code is
// dropped without an event.
bool IsKeyCode(int key)
{
    return key >= 0 && key < InputManager::kKeyCount;
}

} // namespace

int TruncateToInt(double value)
{
    // NaN compares false with both limits, so it needs its own test. The limits come before the
    // cast because converting an out-of-range value to int is undefined; in range, 2.9 gives 2 and
    // -2.9 gives -2.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Walks the list by index, re-reading its length, so that a listener added during a delivery
// hears the event being delivered.
template <class Call> void InputManager::Deliver(Call call)
{
    for (std::size_t i = 0; i < mListeners.size(); ++i) {
        // The pointer is copied because a listener added during the call can reallocate the
        // vector, which would leave a reference into it dangling.
        const std::shared_ptr<InputListenerInterface> listener = mListeners[i];
        call(*listener);
    }
}

void InputManager::AddListener(std::shared_ptr<InputListenerInterface> listener)
{
    if (!listener) {
        return;
    }
    // There is no check for duplicates: a listener added twice hears each event twice.
    listener->mManager = this;
    mListeners.push_back(std::move(listener));
}

void InputManager::KeyDown(int key)
{
    if (!IsKeyCode(key)) {
        return;
    }
    // The state changes before delivery, so a listener that asks IsKeyDown during the event gets
    // the new answer.
    mKeys[key] = true;
    Deliver([key](InputListenerInterface& l) { l.KeyDown(key); });
}

void InputManager::KeyUp(int key)
{
    if (!IsKeyCode(key)) {
        return;
    }
    mKeys[key] = false;
    Deliver([key](InputListenerInterface& l) { l.KeyUp(key); });
}

void InputManager::KeyChar(int character)
{
    Deliver([character](InputListenerInterface& l) { l.KeyChar(character); });
}

void InputManager::MouseMove(float x, float y, float guiX, float guiY)
{
    if (mLocked) {
        return;
    }
    Deliver([=](InputListenerInterface& l) { l.MouseMove(x, y, guiX, guiY); });
}

void InputManager::LeftButtonDown()
{
    // The button is recorded even while the mouse is locked; only delivery is held back.
    // IsAnyButtonDown, and the capture that depends on it, therefore stay right through a lock.
    mLeftDown = true;
    if (!mLocked) {
        Deliver([](InputListenerInterface& l) { l.LeftButtonDown(); });
    }
}

void InputManager::LeftButtonUp()
{
    mLeftDown = false;
    if (!mLocked) {
        Deliver([](InputListenerInterface& l) { l.LeftButtonUp(); });
    }
}

void InputManager::MiddleButtonDown()
{
    mMiddleDown = true;
    if (!mLocked) {
        Deliver([](InputListenerInterface& l) { l.MiddleButtonDown(); });
    }
}

void InputManager::MiddleButtonUp()
{
    mMiddleDown = false;
    if (!mLocked) {
        Deliver([](InputListenerInterface& l) { l.MiddleButtonUp(); });
    }
}

void InputManager::RightButtonDown()
{
    mRightDown = true;
    if (!mLocked) {
        Deliver([](InputListenerInterface& l) { l.RightButtonDown(); });
    }
}

void InputManager::RightButtonUp()
{
    mRightDown = false;
    if (!mLocked) {
        Deliver([](InputListenerInterface& l) { l.RightButtonUp(); });
    }
}

void InputManager::LeftDoubleClick()
{
    // A double click counts as a press, so the button is held until the next LeftButtonUp.
    mLeftDown = true;
    if (!mLocked) {
        Deliver([](InputListenerInterface& l) { l.LeftDoubleClick(); });
    }
}

void InputManager::MiddleDoubleClick()
{
    mMiddleDown = true;
    if (!mLocked) {
        Deliver([](InputListenerInterface& l) { l.MiddleDoubleClick(); });
    }
}

void InputManager::RightDoubleClick()
{
    mRightDown = true;
    if (!mLocked) {
        Deliver([](InputListenerInterface& l) { l.RightDoubleClick(); });
    }
}

void InputManager::MouseWheel(float notches)
{
    if (mLocked) {
        return;
    }
    Deliver([notches](InputListenerInterface& l) { l.MouseWheel(notches); });
}

void InputManager::MouseEnter()
{
    Deliver([](InputListenerInterface& l) { l.MouseEnter(); });
}

void InputManager::MouseLeave()
{
    Deliver([](InputListenerInterface& l) { l.MouseLeave(); });
}

void InputManager::SetMousePosition(float x, float y)
{
    if (x == mMouseX && y == mMouseY) {
        return;
    }
    mMouseX = x;
    mMouseY = y;
    if (mZoom != nullptr) {
        // The zoom manager needs the new game position before it can give the matching GUI
        // position.
        mZoom->SetCursorGamePos(x, y);
        const BrioVector2 gui = mZoom->GetCursorGuiPos();
        mMouseGuiX = gui.x;
        mMouseGuiY = gui.y;
    } else {
        mMouseGuiX = x;
        mMouseGuiY = y;
    }
    MouseMove(x, y, mMouseGuiX, mMouseGuiY);
}

BrioVector2 InputManager::GetMousePosition() const
{
    return BrioVector2(mMouseX, mMouseY);
}

BrioVector2 InputManager::GetMouseGuiPosition() const
{
    return BrioVector2(mMouseGuiX, mMouseGuiY);
}

void InputManager::LockMouse()
{
    mLocked = true;
}

void InputManager::UnlockMouse()
{
    mLocked = false;
    SetMousePosition(mMouseX, mMouseY);
}

bool InputManager::IsKeyDown(int key) const
{
    return IsKeyCode(key) && mKeys[key];
}

void InputManager::ResetInput()
{
    // Unlocking comes first because button releases raised under a lock would clear the flags
    // without reaching the listeners.
    if (mLocked) {
        UnlockMouse();
    }
    ReleaseAll();
}

bool InputManager::IsMouseInside() const
{
    return mMouseInside;
}

bool InputManager::IsAltDown() const
{
    return mKeys[platform::keys::Alt];
}

bool InputManager::IsCtrlDown() const
{
    return mKeys[platform::keys::Ctrl];
}

bool InputManager::IsShiftDown() const
{
    return mKeys[platform::keys::Shift];
}

void InputManager::ReleaseAll()
{
    // KeyUp clears the flag as well as raising the event, so a second call finds nothing held and
    // raises nothing.
    for (int key = 0; key < kKeyCount; ++key) {
        if (mKeys[key]) {
            KeyUp(key);
        }
    }
    if (mLeftDown) {
        LeftButtonUp();
    }
    if (mMiddleDown) {
        MiddleButtonUp();
    }
    if (mRightDown) {
        RightButtonUp();
    }
}

bool InputManager::IsAnyButtonDown() const
{
    return mLeftDown || mMiddleDown || mRightDown;
}

// --- Win32InputManager -----------------------------------------------------------------

Win32InputManager::~Win32InputManager()
{
    if (mCaptured) {
        platform::CaptureMouse(false);
    }
    if (mConfined) {
        platform::ReleasePointerConfinement(mWindowId);
    }
}

platform::PointerState Win32InputManager::ReadPointer() const
{
    return platform::GetPointerState(mWindowId);
}

void Win32InputManager::Poll()
{
    const platform::PointerState pointer = ReadPointer();
    const float x = static_cast<float>(pointer.x);
    const float y = static_cast<float>(pointer.y);
    bool inside = pointer.overWindow;
    // The viewport includes its left and top edges but not its right and bottom ones: with x 100
    // and width 800, 100 is inside and 900 is outside. Without a zoom manager the whole window
    // counts.
    if (mZoom != nullptr) {
        mZoom->SetCursorWindowPos(x, y);
        const ZoomRect& vp = mZoom->GetViewport();
        inside = inside && vp.x <= x && x < vp.x + vp.width && vp.y <= y &&
                 y < vp.y + vp.height;
    }
    // Events are raised only on a change, so a pointer that stays inside gives one MouseEnter and
    // not one per poll.
    if (inside != mMouseInside) {
        mMouseInside = inside;
        if (inside) {
            MouseEnter();
        } else {
            MouseLeave();
        }
    }
}

void Win32InputManager::SetMousePosition(float x, float y)
{
    // The base makes the same test, but its early return would not stop the pointer from being
    // warped below.
    if (x == mMouseX && y == mMouseY) {
        return;
    }
    InputManager::SetMousePosition(x, y);
    MoveCursorTo(x, y);
}

void Win32InputManager::MoveCursorTo(float x, float y)
{
    const BrioVector2 window =
        mZoom != nullptr ? mZoom->GameToWindow(x, y) : BrioVector2(x, y);
    platform::WarpPointer(mWindowId, TruncateToInt(window.x), TruncateToInt(window.y));
    // The pointer is confined to a single point while locked, so that point has to be set again
    // after a move.
    if (mLocked) {
        ClipCursorToPoint();
    }
}

void Win32InputManager::ClipCursorToPoint()
{
    const BrioVector2 cursor =
        mZoom != nullptr ? mZoom->GetCursorWindowPos() : BrioVector2(mMouseX, mMouseY);
    platform::ConfinePointerToPoint(mWindowId, TruncateToInt(cursor.x), TruncateToInt(cursor.y));
    mConfined = true;
}

void Win32InputManager::LockMouse()
{
    InputManager::LockMouse();
    ClipCursorToPoint();
}

void Win32InputManager::UnlockMouse()
{
    // The base clears mLocked before the confinement is released; while it is set, MoveCursorTo
    // would confine the pointer again.
    InputManager::UnlockMouse();
    platform::ReleasePointerConfinement(mWindowId);
    mConfined = false;
}

void Win32InputManager::ResetInput()
{
    // ReleaseAll raises the button releases directly, without the capture check that HandleMessage
    // makes, so the capture is given up here.
    if (mCaptured) {
        ReleaseCapture();
    }
    InputManager::ResetInput();
}

void Win32InputManager::Capture()
{
    platform::CaptureMouse(true);
    mCaptured = true;
}

void Win32InputManager::ReleaseCapture()
{
    platform::CaptureMouse(false);
    mCaptured = false;
}

void Win32InputManager::HandleMessage(const WindowMessage& message)
{
    using Kind = WindowMessageKind;
    const Kind kind = message.kind;
    if (IsKeyboardMessage(kind)) {
        const int key = static_cast<int>(message.key);
        switch (kind) {
        case Kind::KeyDown:
        case Kind::SysKeyDown: KeyDown(key); break;
        case Kind::KeyUp:
        case Kind::SysKeyUp: KeyUp(key); break;
        case Kind::Char: KeyChar(key); break;
        default: break;
        }
        return;
    }
    if (!IsMouseMessage(kind)) {
        return;
    }

    // While locked, the message's position is ignored and the stored one stays, but the buttons
    // below are still recorded.
    if (!mLocked) {
        const float x = static_cast<float>(message.x);
        const float y = static_cast<float>(message.y);
        const BrioVector2 game = mZoom != nullptr ? mZoom->WindowToGame(x, y) : BrioVector2(x, y);
        // The base version is named on purpose: the override would also warp the pointer, which is
        // already where the message says.
        InputManager::SetMousePosition(game.x, game.y);
    }

    switch (kind) {
    // Capture keeps mouse messages coming when the pointer is dragged out of the window, so the
    // release is not missed.
    case Kind::LeftButtonDown: Capture(); LeftButtonDown(); break;
    case Kind::RightButtonDown: Capture(); RightButtonDown(); break;
    case Kind::MiddleButtonDown: Capture(); MiddleButtonDown(); break;
    // The release must clear its flag before the check. With left and right both held, letting go
    // of left keeps the capture until right is up too.
    case Kind::LeftButtonUp: LeftButtonUp(); ReleaseCaptureWhenNoButton(); break;
    case Kind::RightButtonUp: RightButtonUp(); ReleaseCaptureWhenNoButton(); break;
    case Kind::MiddleButtonUp: MiddleButtonUp(); ReleaseCaptureWhenNoButton(); break;
    // The division is done in float, so part notches survive: 120 gives 1 and -60 gives -0.5.
    case Kind::MouseWheel: MouseWheel(static_cast<float>(message.wheel) / kWheelNotch); break;
    default: break;
    }
}

void Win32InputManager::ReleaseCaptureWhenNoButton()
{
    if (!IsAnyButtonDown()) {
        ReleaseCapture();
    }
}

} // namespace Brio
