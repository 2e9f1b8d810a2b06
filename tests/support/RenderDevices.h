#pragma once

// The two render devices a player can get, for tests that draw the same cases on both: the
// software rasteriser, and SDL's OpenGL renderer on a hidden window of SDL's "offscreen" video
// driver (Mesa's software OpenGL over EGL where there is no display).

#include "platform/RenderDevice.h"
#include "platform/RenderDeviceSdl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace BrioTest {

enum class DeviceKind { Software, OpenGl };

inline std::string DeviceKindName(const ::testing::TestParamInfo<DeviceKind>& info)
{
    return info.param == DeviceKind::Software ? "Software" : "OpenGl";
}

// A width x height device of the given kind; null with the reason in error when it cannot be
// made. OpenGL devices of one size share a window, so only one of them may live at a time.
inline std::unique_ptr<platform::RenderDevice> MakeRenderDevice(DeviceKind kind, int width, int height,
                                                                 platform::DeviceCaps caps, std::string& error)
{
    if (kind == DeviceKind::Software) return platform::CreateOffscreenRenderDevice(width, height, caps);
    // One window per size (the offscreen driver's GL surface keeps the size it was made with),
    // each kept until the process ends: closing the GL libraries leaves their own allocations
    // unreachable, which the leak checker would report.
    static std::map<std::pair<int, int>, SDL_Window*> windows;
    if (windows.empty()) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "opengl", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no offscreen video driver: ") + SDL_GetError();
            return nullptr;
        }
    }
    SDL_Window*& window = windows[{width, height}];
    if (!window) window = SDL_CreateWindow("pixels", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    if (!window) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    auto device = platform::CreateWindowRenderDevice(window, caps);
    SDL_Renderer* sdl = device ? platform::GetSdlRenderer(*device) : nullptr;
    SDL_RendererInfo info{};
    if (!sdl || SDL_GetRendererInfo(sdl, &info) != 0 || std::string(info.name) != "opengl") {
        error = "no OpenGL renderer under the offscreen video driver (Mesa: libegl1, libegl-mesa0, libgl1-mesa-dri)";
        return nullptr;
    }
    return device;
}

} // namespace BrioTest
