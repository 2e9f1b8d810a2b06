#include "platform/Video.h"

#include "platform/Cursor.h"
#include "platform/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace platform {
namespace {

// libX11's error hooks, looked up in the copy SDL loaded; Display* is opaque here.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using ErrorHandler = int (*)(void* display, XErrorEvent* event);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using ConnectionNumber = int (*)(void* display);

void* gX11 = nullptr;
std::string gDisplayName;
std::atomic<int> gRefusalsSaid{0};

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

// Called by libX11 when the connection breaks, on the thread whose call found it. That call
// must not go on: a driver carries on over the dead connection for seconds. The thread stops
// here while the player's files are written (or, before the window's device stands, the
// process ends with status 1); libX11's own handling would end the process through exit(),
// whose handlers take down what the drivers' threads still use.
int OnDisplayIoError(void*)
{
    NoteDisplayLost();
    StopForDisplayLoss();
}

// Called by libX11 when the server refuses a request. A server that is ending refuses the
// requests on windows it has already taken down, just before the connection goes: libX11's
// default would end the process through exit(). The refusal is said (the first few) and the
// program goes on.
int OnDisplayError(void*, XErrorEvent* event)
{
    NoteDisplayRefusal();
    constexpr int kMostSaid = 10;
    if (gRefusalsSaid.fetch_add(1) < kMostSaid) {
        std::fprintf(stderr, "the display %s refused a request (error %d, request %d.%d)\n", gDisplayName.c_str(),
                     static_cast<int>(event->error_code), static_cast<int>(event->request_code),
                     static_cast<int>(event->minor_code));
        std::fflush(stderr);
    }
    return 0;
}

// SDL's stand-ins for a display, taken only when SDL_VIDEODRIVER names them: without it they
// mean no display could be reached.
bool IsStandInDriver(const char* driver)
{
    return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

} // namespace

bool StartVideo(std::string& error)
{
    // Termination signals are the program's own business (platform/Signals.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A write to the connection of a server that has ended fails instead of ending the
    // program: the loss is then handled as such.
    ::signal(SIGPIPE, SIG_IGN);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((!asked || !*asked) && IsStandInDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        const char* display = SDL_getenv("DISPLAY");
        error = display && *display ? "the display " + std::string(display) + " cannot be reached"
                                    : std::string("there is no display to show the game on (DISPLAY is not set)");
        return false;
    }
    // The screen saver may run: the game does not block it.
    SDL_EnableScreenSaver();
    if (OnX11Driver()) {
        const char* name = SDL_getenv("DISPLAY");
        gDisplayName = name ? name : "";
        SetDisplayName(gDisplayName.c_str());
        if (auto set = reinterpret_cast<SetIoErrorHandler>(X11Symbol("XSetIOErrorHandler")))
            set(&OnDisplayIoError);
        if (auto set = reinterpret_cast<SetErrorHandler>(X11Symbol("XSetErrorHandler")))
            set(&OnDisplayError);
    }
    return true;
}

void StopVideo()
{
    StopDisplayWatch();
    // Closing the windows of a lost display waits for events that never come.
    if (IsDisplayLost())
        return;
    ReleaseSystemCursors();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WatchDisplayOf(SDL_Window* window)
{
    if (!window || !OnX11Driver())
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    if (auto number = reinterpret_cast<ConnectionNumber>(X11Symbol("XConnectionNumber")))
        WatchDisplayConnection(number(info.info.x11.display));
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
