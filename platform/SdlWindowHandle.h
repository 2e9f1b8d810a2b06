#pragma once
// The SDL window behind a platform window, for platform code.

#include "platform/Window.h"

struct SDL_Window;

// For platform code only: the SDL window behind a platform::Window.
namespace platform {

SDL_Window* GetSdlWindow(const Window& window);

} // namespace platform
