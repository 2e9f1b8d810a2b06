#include "platform/Video.h"

#include "platform/Cursor.h"

#include <SDL.h>

namespace platform {

bool StartVideo(std::string& error)
{
    // Termination signals are the program's own business (platform/Signals.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // The screen saver may run: the game does not block it.
    SDL_EnableScreenSaver();
    return true;
}

void StopVideo()
{
    ReleaseSystemCursors();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool IsVideoStarted()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

void ScreenSize(int& width, int& height)
{
    SDL_DisplayMode mode{};
    if (!IsVideoStarted() || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        width = height = 0;
        return;
    }
    width = mode.w;
    height = mode.h;
}

Rect WorkArea()
{
    SDL_Rect r{};
    if (IsVideoStarted() && SDL_GetDisplayUsableBounds(0, &r) == 0)
        return {r.x, r.y, r.w, r.h};
    Rect screen;
    ScreenSize(screen.w, screen.h);
    return screen;
}

std::string GetClipboardUtf8()
{
    if (!IsVideoStarted() || !SDL_HasClipboardText())
        return {};
    char* text = SDL_GetClipboardText();
    if (!text)
        return {};
    std::string result(text);
    SDL_free(text);
    return result;
}

void SetClipboardUtf8(const std::string& text)
{
    if (IsVideoStarted())
        SDL_SetClipboardText(text.c_str());
}

} // namespace platform
