#pragma once
// The input listener that feeds the widget manager.

#include "framework/input/InputManager.h"

#include <memory>

namespace Brio {

class WidgetManagerInput;

// Feeds the widget manager: every click of the game goes through here. Positions reach the
// widget manager truncated to whole game units.
class WidgManInputListener : public InputListenerInterface {
public:
    // The widget manager is not kept alive: events after it is gone reach nothing.
    explicit WidgManInputListener(std::weak_ptr<WidgetManagerInput> widgetManager);

    void KeyDown(int key) override;
    void KeyUp(int key) override;
    void KeyChar(int character) override;
    void MouseMove(float x, float y, float guiX, float guiY) override;
    void LeftButtonDown() override;
    void LeftButtonUp() override;
    void MiddleButtonDown() override;
    void MiddleButtonUp() override;
    void RightButtonDown() override;
    void RightButtonUp() override;
    void LeftDoubleClick() override;
    void RightDoubleClick() override;
    void MouseWheel(float notches) override;
    void MouseLeave() override;

private:
    int X() const;
    int Y() const;
    template <class Call> void Send(Call call) const;

    std::weak_ptr<WidgetManagerInput> mWidgetManager;
    float mX = 0.0f;
    float mY = 0.0f;
};

} // namespace Brio
