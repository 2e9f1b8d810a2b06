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

WidgManInputListener::WidgManInputListener(WidgetManagerInput* widgetManager)
    : mWidgetManager(widgetManager)
{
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
    mWidgetManager->KeyDown(key);
}

void WidgManInputListener::KeyUp(int key)
{
    mWidgetManager->KeyUp(key);
}

void WidgManInputListener::KeyChar(int character)
{
    mWidgetManager->KeyChar(static_cast<wchar_t>(character & 0xFFFF));
}

void WidgManInputListener::MouseMove(float x, float y, float, float)
{
    mX = x;
    mY = y;
    mWidgetManager->MouseMove(X(), Y());
}

void WidgManInputListener::LeftButtonDown()
{
    mWidgetManager->MouseDown(X(), Y(), kLeft);
}

void WidgManInputListener::LeftButtonUp()
{
    mWidgetManager->MouseUp(X(), Y(), kLeft);
}

void WidgManInputListener::MiddleButtonDown()
{
    mWidgetManager->MouseDown(X(), Y(), kMiddle);
}

void WidgManInputListener::MiddleButtonUp()
{
    mWidgetManager->MouseUp(X(), Y(), kMiddle);
}

void WidgManInputListener::RightButtonDown()
{
    mWidgetManager->MouseDown(X(), Y(), kRight);
}

void WidgManInputListener::RightButtonUp()
{
    mWidgetManager->MouseUp(X(), Y(), kRight);
}

void WidgManInputListener::LeftDoubleClick()
{
    mWidgetManager->MouseDown(X(), Y(), kLeftDouble);
}

void WidgManInputListener::RightDoubleClick()
{
    mWidgetManager->MouseDown(X(), Y(), kRightDouble);
}

void WidgManInputListener::MouseWheel(float notches)
{
    mWidgetManager->MouseWheel(notches);
}

void WidgManInputListener::MouseLeave()
{
    mWidgetManager->MouseExit(X(), Y());
}

} // namespace Brio
