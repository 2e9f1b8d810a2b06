#pragma once

// Platform-internal: the SDL side of the render device, for the window layer, the main loop
// and benchmarks. Code outside platform/ only forward-declares these SDL types.
#include "platform/RenderDevice.h"

#include <memory>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace platform {

// A device drawing into the window with an accelerated renderer when one exists, else the
// software rasteriser (platform/SoftwareRenderDevice.h). Null when neither can be made.
std::unique_ptr<RenderDevice> CreateWindowRenderDevice(SDL_Window* window, DeviceCaps caps = DeviceCaps());

// The SDL renderer behind a device made here (null for any other device).
SDL_Renderer* GetSdlRenderer(RenderDevice& device);

// Passes SDL's render-reset events to the device; true when the event was one of them.
bool HandleRenderEvent(RenderDevice& device, const SDL_Event& event);

// True for an event after which the window's pixels must be drawn and shown again: the window
// was uncovered, resized, shown or restored.
bool IsWindowLossEvent(const SDL_Event& event, SDL_Window* window);

} // namespace platform
