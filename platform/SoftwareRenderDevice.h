#pragma once

// Platform-internal: the render device that draws with the software rasteriser
// (platform/SoftwareRaster.h) and shows its frames in a window's surface. It stands in where
// no accelerated renderer exists.
#include "platform/RenderDevice.h"

#include <memory>

struct SDL_Window;

namespace platform {

// Null when the window has no size.
std::unique_ptr<RenderDevice> CreateSoftwareRenderDevice(SDL_Window* window, DeviceCaps caps = DeviceCaps());

} // namespace platform
