#pragma once

// The input manager, which keeps the keys, buttons and mouse position and tells its listeners.

#include "framework/core/WindowMessage.h"
#include "framework/graphics/BrioMath.h"
#include "platform/Mouse.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Brio {

class InputManager;
class IZoomManager;

// A receiver of keyboard and mouse events. Every event is empty by default. Button events
// carry no position: a listener that needs it keeps the last MouseMove position.
class InputListenerInterface {
public:
    virtual ~InputListenerInterface() = default;
    virtual void KeyDown(int /*key*/) {}
    virtual void KeyUp(int /*key*/) {}
    virtual void KeyChar(int /*character*/) {} // one UTF-16 code unit
    // Game coordinates first, then GUI coordinates.
    virtual void MouseMove(float /*x*/, float /*y*/, float /*guiX*/, float /*guiY*/) {}
    virtual void LeftButtonDown() {}
    virtual void LeftButtonUp() {}
    virtual void MiddleButtonDown() {}
    virtual void MiddleButtonUp() {}
    virtual void RightButtonDown() {}
    virtual void RightButtonUp() {}
    virtual void LeftDoubleClick() {}
    virtual void MiddleDoubleClick() {}
    virtual void RightDoubleClick() {}
    virtual void MouseWheel(float /*notches*/) {}
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}

    // The manager this listener was added to (not owned); null before.
    InputManager* GetManager() const { return mManager; }

private:
    friend class InputManager;
    InputManager* mManager = nullptr;
};

// Keeps the state of every key and mouse button and the mouse position in game and GUI
// coordinates, and passes each event to its listeners in the order they were added.
class InputManager {
public:
    static constexpr int kKeyCount = 255; // key codes 0-254

    // Raising an event: update the state, then tell every listener.
    virtual void KeyDown(int key);
    virtual void KeyUp(int key);
    virtual void KeyChar(int character);
    virtual void MouseMove(float x, float y, float guiX, float guiY);
    virtual void LeftButtonDown();
    virtual void LeftButtonUp();
    virtual void MiddleButtonDown();
    virtual void MiddleButtonUp();
    virtual void RightButtonDown();
    virtual void RightButtonUp();
    virtual void LeftDoubleClick();
    virtual void MiddleDoubleClick();
    virtual void RightDoubleClick();
    virtual void MouseWheel(float notches);
    virtual void MouseEnter();
    virtual void MouseLeave();

    virtual ~InputManager() = default;
    virtual void Poll() {}
    // Game coordinates; raises MouseMove when the position changes.
    virtual void SetMousePosition(float x, float y);
    virtual BrioVector2 GetMousePosition() const;
    virtual BrioVector2 GetMouseGuiPosition() const;
    // While locked, mouse movement, buttons and wheel reach no listener and window messages
    // do not move the stored position.
    virtual void LockMouse();
    virtual void UnlockMouse();
    virtual bool IsKeyDown(int key) const;
    virtual void ResetInput();
    virtual bool IsMouseInside() const;
    virtual bool IsAltDown() const;
    virtual bool IsCtrlDown() const;
    virtual bool IsShiftDown() const;
    // A release for every key and button held.
    virtual void ReleaseAll();
    virtual bool IsAnyButtonDown() const;

    // A keyboard or mouse message queued by the main loop. The base ignores messages: only a
    // manager fed by the window turns them into events.
    virtual void HandleMessage(const WindowMessage& /*message*/) {}
    // The main window (platform::Window::Id); 0 when it is gone.
    virtual void SetWindow(std::uint32_t /*windowId*/) {}

    // The manager keeps the listener alive; there is no removal.
    void AddListener(std::shared_ptr<InputListenerInterface> listener);

    // The zoom manager that maps positions (not owned). Without one, game, GUI and window
    // coordinates are the same.
    void SetZoomManager(IZoomManager* zoom) { mZoom = zoom; }
    IZoomManager* GetZoomManager() const { return mZoom; }

    bool IsMouseLocked() const { return mLocked; }

protected:
    template <class Call> void Deliver(Call call);

    IZoomManager* mZoom = nullptr;
    std::vector<std::shared_ptr<InputListenerInterface>> mListeners;
    float mMouseX = 0.0f;
    float mMouseY = 0.0f;
    float mMouseGuiX = 0.0f;
    float mMouseGuiY = 0.0f;
    bool mLocked = false;
    bool mMouseInside = false;
    bool mKeys[kKeyCount] = {};
    bool mLeftDown = false;
    bool mMiddleDown = false;
    bool mRightDown = false;
};

// The input manager fed by the main loop's window messages: it also holds the mouse capture
// while a button is down, confines the pointer while locked and polls the pointer each frame
// for entering and leaving the viewport.
class Win32InputManager : public InputManager {
public:
    ~Win32InputManager() override;
    void Poll() override;
    void SetMousePosition(float x, float y) override;
    void LockMouse() override;
    void UnlockMouse() override;
    void ResetInput() override;

    // Keyboard and mouse messages become events; other kinds are ignored.
    void HandleMessage(const WindowMessage& message) override;
    // The window whose pointer is read, warped and confined.
    void SetWindow(std::uint32_t windowId) override { mWindowId = windowId; }

    bool IsMouseCaptured() const { return mCaptured; }

protected:
    // Where the pointer is relative to the main window.
    virtual platform::PointerState ReadPointer() const;

private:
    void MoveCursorTo(float x, float y);
    void ClipCursorToPoint();
    void Capture();
    void ReleaseCapture();
    void ReleaseCaptureWhenNoButton();

    bool mCaptured = false;
    bool mConfined = false;
    std::uint32_t mWindowId = 0;
};

// A float position as an int, truncated toward zero; out-of-range values are clamped and
// NaN gives 0.
int TruncateToInt(double value);

} // namespace Brio
