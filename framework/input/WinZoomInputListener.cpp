/*
 * Turns key presses into changes of the zoom manager's centre or level, followed by an Update that
 * brings the visible area in line.
 */
#include "framework/input/WinZoomInputListener.h"

#include "framework/input/ZoomManager.h"
#include "platform/KeyCodes.h"

namespace Brio {

WinZoomInputListener::WinZoomInputListener(IZoomManager* zoom) : mZoom(zoom) {}

void WinZoomInputListener::KeyDown(int key)
{
    namespace keys = platform::keys;
    // Read before the key is checked, so the manager must exist for every key press.
    const BrioVector2 center = mZoom->GetCenter();
    switch (key) {
    // The limits are left to SetCenter and SetZoom, which clamp, so panning past an edge stops
    // there.
    case keys::Left: mZoom->SetCenter(center.x - kPanStep, center.y); break;
    case keys::Up: mZoom->SetCenter(center.x, center.y - kPanStep); break;
    case keys::Right: mZoom->SetCenter(center.x + kPanStep, center.y); break;
    case keys::Down: mZoom->SetCenter(center.x, center.y + kPanStep); break;
    // '+' and '=' share the main keyboard's Equals key; '-' and '_' its Minus key.
    case keys::Equals:
    case keys::NumpadPlus: mZoom->SetZoom(mZoom->GetZoom() + kZoomStep); break;
    case keys::Minus:
    case keys::NumpadMinus: mZoom->SetZoom(mZoom->GetZoom() - kZoomStep); break;
    default: return;
    }
    mZoom->Update();
}

} // namespace Brio
