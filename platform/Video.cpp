#include "platform/Video.h"

#include "platform/Cursor.h"
#include "platform/Signals.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace platform {
namespace {

// libX11's error hooks, looked up in the copy SDL loaded; Display* is opaque here.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using IoErrorExitHandler = void (*)(void* display, void* data);
using SetIoErrorExitHandler = void (*)(void* display, IoErrorExitHandler, void* data);
using ErrorHandler = int (*)(void* display, XErrorEvent* event);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

bool gDisplayLost = false;
// Set once the window's device stands (WatchDisplayOf).
bool gDisplayWatched = false;
std::string gDisplayName;
void* gX11 = nullptr;
int gRefusalsSaid = 0;

void* X11Symbol(const char* name)
{
    if (!gX11)
        gX11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return gX11 ? ::dlsym(gX11, name) : nullptr;
}

bool OnX11Driver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcmp(driver, "x11") == 0;
}

// Called by libX11 when the connection breaks. Returning lets the exit hook below decide;
// without one (an older libX11) the library ends the process.
int OnDisplayIoError(void*)
{
    if (!gDisplayLost) {
        gDisplayLost = true;
        std::fprintf(stderr, "the connection to the display %s was lost\n", gDisplayName.c_str());
        std::fflush(stderr);
        RequestTermination();
    }
    // Before the window's device stands nothing of the player's has changed since the start,
    // and the window's set-up cannot go on. libX11 would end the process through exit(),
    // whose handlers take down what the drivers' threads still use: the process ends here.
    if (!gDisplayWatched) {
        std::fflush(nullptr);
        ::_exit(1);
    }
    return 0;
}

// Called by libX11 when the server refuses a request. A server that is ending refuses the
// requests on windows it has already taken down, just before the connection goes: libX11's
// default would end the process through exit(), whose handlers take down what the drivers'
// threads still use. The refusal is said (the first few) and the program goes on.
int OnDisplayError(void*, XErrorEvent* event)
{
    constexpr int kMostSaid = 10;
    if (gRefusalsSaid < kMostSaid) {
        ++gRefusalsSaid;
        std::fprintf(stderr, "the display %s refused a request (error %d, request %d.%d)\n", gDisplayName.c_str(),
                     static_cast<int>(event->error_code), static_cast<int>(event->request_code),
                     static_cast<int>(event->minor_code));
        std::fflush(stderr);
    }
    return 0;
}

// The connection stays marked broken and the library's calls return at once, so the game
// can save and end.
void OnDisplayIoErrorExit(void*, void*) {}

} // namespace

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
    if (OnX11Driver()) {
        const char* name = SDL_getenv("DISPLAY");
        // Said in the loss's message: printable ASCII only, and short.
        gDisplayName.clear();
        for (const char* c = name; c && *c && gDisplayName.size() < 64; ++c)
            gDisplayName += (*c >= 0x20 && *c < 0x7f) ? *c : '?';
        if (auto set = reinterpret_cast<SetIoErrorHandler>(X11Symbol("XSetIOErrorHandler")))
            set(&OnDisplayIoError);
        if (auto set = reinterpret_cast<SetErrorHandler>(X11Symbol("XSetErrorHandler")))
            set(&OnDisplayError);
    }
    return true;
}

void StopVideo()
{
    // Closing the windows of a lost display waits for events that never come.
    if (gDisplayLost)
        return;
    ReleaseSystemCursors();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool IsDisplayLost()
{
    return gDisplayLost;
}

void WatchDisplayOf(SDL_Window* window)
{
    if (!window || !OnX11Driver())
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    if (auto set = reinterpret_cast<SetIoErrorExitHandler>(X11Symbol("XSetIOErrorExitHandler"))) {
        set(info.info.x11.display, &OnDisplayIoErrorExit, nullptr);
        gDisplayWatched = true;
    }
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
