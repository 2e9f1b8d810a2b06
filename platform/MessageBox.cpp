#include "platform/MessageBox.h"

#include "platform/SdlWindowHandle.h"
#include "platform/Video.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

void ShowMessageBox(const std::string& captionUtf8, const std::string& textUtf8,
                    const Window* owner)
{
    SDL_Window* parent = owner ? GetSdlWindow(*owner) : nullptr;
    if (IsVideoStarted() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, captionUtf8.c_str(),
                                 textUtf8.c_str(), parent) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
}

} // namespace platform
