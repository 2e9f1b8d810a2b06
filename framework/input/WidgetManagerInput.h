#pragma once
// The input side of the widget manager.

namespace Brio {

// The input side of the widget manager: what the input manager's widget listener calls.
// Positions are game coordinates. Button codes: 1 left, 2 left double, -1 right,
// -2 right double, 3 middle. Each returns true.
class WidgetManagerInput {
public:
    virtual ~WidgetManagerInput() = default;
    virtual bool MouseMove(int x, int y) = 0;
    virtual bool MouseDown(int x, int y, int code) = 0;
    virtual bool MouseUp(int x, int y, int code) = 0;
    virtual bool MouseExit(int x, int y) = 0;
    virtual bool MouseWheel(float delta) = 0;
    virtual bool KeyDown(int key) = 0;
    virtual bool KeyUp(int key) = 0;
    virtual bool KeyChar(wchar_t character) = 0; // one UTF-16 code unit
};

} // namespace Brio
