#pragma once
// The application's hot keys.

#include "framework/input/InputManager.h"

namespace Brio {

class BrioAppBase;

// The application's hot keys: Alt+Enter switches between full screen and a window,
// Ctrl+Shift+Tab cycles the renderer's fill mode, Alt+Ctrl+D turns the debug keys on and off.
class BrioAppInputListener : public InputListenerInterface {
public:
    enum class HotKey {
        None,
        CycleFillMode,
        ToggleFullscreen,
        ToggleDebugKeys,
        ShowDebugHelp,
        ToggleProfiler,
        ToggleShowFps,
        ToggleSlowMotion,
        DumpMemoryInfo,
        DumpTextureBitmaps,
    };

    // What a key press does with the given modifiers held.
    static HotKey Decode(int key, bool alt, bool ctrl, bool shift, bool debugKeys);

    // The application is not owned.
    explicit BrioAppInputListener(BrioAppBase* app);

    void KeyDown(int key) override;

    bool AreDebugKeysEnabled() const { return mDebugKeys; }

private:
    void Run(HotKey hotKey);

    BrioAppBase* mApp;
    bool mDebugKeys = false;
};

} // namespace Brio
