/*
 * Passes input events on to the widget manager for as long as it exists. MouseMove stores the
 * position, and the button, double click and leave events, which carry none of their own, are sent
 * with that stored position. A click therefore lands in the right place only if the move to it
 * came first; until the first move both coordinates are 0. The manager's bool results are dropped.
 */
#include "framework/input/WidgManInputListener.h"

#include "framework/input/WidgetManagerInput.h"

namespace Brio {
namespace {

constexpr int kLeft = 1;
constexpr int kLeftDouble = 2;
constexpr int kRight = -1;
constexpr int kRightDouble = -2;
constexpr int kMiddle = 3;

} // namespace

WidgManInputListener::WidgManInputListener(std::weak_ptr<WidgetManagerInput> widgetManager)
    : mWidgetManager(std::move(widgetManager))
{
}

// The locked pointer is held until the call returns, so the manager cannot be destroyed in the
// middle of an event.
template <class Call> void WidgManInputListener::Send(Call call) const
{
    if (const std::shared_ptr<WidgetManagerInput> manager = mWidgetManager.lock())
        call(*manager);
}

int WidgManInputListener::X() const
{
    return TruncateToInt(mX);
}

int WidgManInputListener::Y() const
{
    return TruncateToInt(mY);
}

void WidgManInputListener::KeyDown(int key)
{
    Send([&](WidgetManagerInput& m) { m.KeyDown(key); });
}

void WidgManInputListener::KeyUp(int key)
{
    Send([&](WidgetManagerInput& m) { m.KeyUp(key); });
}

void WidgManInputListener::KeyChar(int character)
{
    // Keeps the low 16 bits, one UTF-16 unit: 0x20AC passes unchanged.
    Send([&](WidgetManagerInput& m) { m.KeyChar(static_cast<wchar_t>(character & 0xFFFF)); });
}

void WidgManInputListener::MouseMove(float x, float y, float, float)
{
    // Stored before sending, because X() and Y() read these fields inside the call.
    mX = x;
    mY = y;
    Send([&](WidgetManagerInput& m) { m.MouseMove(X(), Y()); });
}

void WidgManInputListener::LeftButtonDown()
{
    Send([&](WidgetManagerInput& m) { m.MouseDown(X(), Y(), kLeft); });
}

void WidgManInputListener::LeftButtonUp()
{
    Send([&](WidgetManagerInput& m) { m.MouseUp(X(), Y(), kLeft); });
}

void WidgManInputListener::MiddleButtonDown()
{
    Send([&](WidgetManagerInput& m) { m.MouseDown(X(), Y(), kMiddle); });
}

void WidgManInputListener::MiddleButtonUp()
{
    Send([&](WidgetManagerInput& m) { m.MouseUp(X(), Y(), kMiddle); });
}

void WidgManInputListener::RightButtonDown()
{
    Send([&](WidgetManagerInput& m) { m.MouseDown(X(), Y(), kRight); });
}

void WidgManInputListener::RightButtonUp()
{
    Send([&](WidgetManagerInput& m) { m.MouseUp(X(), Y(), kRight); });
}

void WidgManInputListener::LeftDoubleClick()
{
    // A release has no double code: LeftButtonUp sends kLeft after either kind of press.
    Send([&](WidgetManagerInput& m) { m.MouseDown(X(), Y(), kLeftDouble); });
}

void WidgManInputListener::RightDoubleClick()
{
    Send([&](WidgetManagerInput& m) { m.MouseDown(X(), Y(), kRightDouble); });
}

void WidgManInputListener::MouseWheel(float notches)
{
    Send([&](WidgetManagerInput& m) { m.MouseWheel(notches); });
}

void WidgManInputListener::MouseLeave()
{
    Send([&](WidgetManagerInput& m) { m.MouseExit(X(), Y()); });
}

} // namespace Brio
