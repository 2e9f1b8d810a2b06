/*
 * Turns key presses into the application's hot keys. KeyDown reads the modifier keys from the
 * input manager, Decode maps the combination to a HotKey without changing anything, and Run
 * carries it out on the application, its renderer or the resource manager. The listener's own
 * state is mDebugKeys: Run flips it, and the next KeyDown hands it to Decode, which withholds the
 * debugging keys while it is false.
 */
#include "framework/app/BrioAppInputListener.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/System.h"
#include "framework/graphics/Renderer.h"
#include "framework/resources/ResourceManager.h"
#include "platform/KeyCodes.h"

namespace Brio {

BrioAppInputListener::HotKey BrioAppInputListener::Decode(int key, bool alt, bool ctrl,
                                                          bool shift, bool debugKeys)
{
    namespace keys = platform::keys;
    // These three combinations are tested before the debugKeys gate, so they work in either state;
    // ToggleDebugKeys has to, or the debugging keys could not be turned on. Extra modifiers do not
    // matter: Ctrl+Alt+Enter still toggles full screen.
    if (ctrl && shift && key == keys::Tab) {
        return HotKey::CycleFillMode;
    }
    if (alt && key == keys::Enter) {
        return HotKey::ToggleFullscreen;
    }
    if (alt && ctrl && key == keys::Letter('D')) {
        return HotKey::ToggleDebugKeys;
    }
    if (!debugKeys) {
        return HotKey::None;
    }
    switch (key) {
    case keys::Function(1): return HotKey::ShowDebugHelp;
    case keys::Function(2): return HotKey::ToggleProfiler;
    case keys::Function(3): return HotKey::ToggleShowFps;
    case keys::Function(10): return ctrl ? HotKey::ToggleSlowMotion : HotKey::None;
    case keys::Function(11): return shift ? HotKey::DumpMemoryInfo : HotKey::None;
    case keys::Letter('T'): return ctrl ? HotKey::DumpTextureBitmaps : HotKey::None;
    default: return HotKey::None;
    }
}

// Run uses the pointer without a null test, so app must be valid whenever a key arrives.
BrioAppInputListener::BrioAppInputListener(BrioAppBase* app) : mApp(app) {}

void BrioAppInputListener::KeyDown(int key)
{
    const InputManager* input = GetManager();
    // Without a manager there is no modifier state to decode with, so the key is ignored.
    if (input == nullptr) {
        return;
    }
    Run(Decode(key, input->IsAltDown(), input->IsCtrlDown(), input->IsShiftDown(), mDebugKeys));
}

void BrioAppInputListener::Run(HotKey hotKey)
{
    switch (hotKey) {
    case HotKey::CycleFillMode:
        if (Renderer* renderer = mApp->GetRendererPtr()) {
            // Steps through the modes 0, 1, 2 and back to 0.
            renderer->SetFillMode((renderer->GetFillMode() + 1) % 3);
        }
        break;
    case HotKey::ToggleFullscreen: mApp->ToggleFullscreen(); break;
    case HotKey::ToggleDebugKeys: mDebugKeys = !mDebugKeys; break;
    case HotKey::ToggleShowFps: mApp->ToggleShowFps(); break;
    case HotKey::ToggleSlowMotion: mApp->ToggleSlowMotion(); break;
    case HotKey::ToggleProfiler: mApp->ToggleProfiler(); break;
    case HotKey::DumpMemoryInfo: mApp->DumpMemoryInfo(); break;
    // The help text goes to a debug trace that shows nothing.
    case HotKey::ShowDebugHelp: break;
    case HotKey::DumpTextureBitmaps:
        // The local shared pointer keeps the resource manager alive until the dump ends; with no
        // manager the key does nothing.
        if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager()) {
            resources->DumpTextureBitmaps("./DumpTex/");
        }
        break;
    case HotKey::None: break;
    }
}

} // namespace Brio
