#pragma once
// Panning and zooming the view with the keyboard.

#include "framework/input/InputManager.h"

namespace Brio {

class IZoomManager;

// Pans the view with the arrow keys and zooms it with the plus and minus keys (main keyboard
// and keypad).
class WinZoomInputListener : public InputListenerInterface {
public:
    static constexpr float kPanStep = 5.0f;
    static constexpr double kZoomStep = 0.05;

    // The zoom manager is not owned.
    explicit WinZoomInputListener(IZoomManager* zoom);

    void KeyDown(int key) override;

private:
    IZoomManager* mZoom;
};

} // namespace Brio
