#pragma once

#include "framework/core/WindowMessage.h"

namespace Brio {

class InputManager {
public:
    virtual ~InputManager() = default;
    virtual void Poll() {}
    virtual void UnlockMouse() {}
    virtual void ResetInput() {}
    virtual bool IsMouseInside() { return false; }
    virtual void ReleaseAll() {}
};

class Win32InputManager : public InputManager {
public:
    void HandleMessage(const WindowMessage& message) { (void)message; }
};

} // namespace Brio
