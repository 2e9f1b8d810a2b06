// Loaded into a program with LD_PRELOAD: counts the passes of its frame loop (each pass polls the
// window's events until none is left: a poll that finds none ends the events of a pass) and the
// frames it presents. From the first pass $BRIO_IDLE_WARMUP seconds (default 3) after its first,
// it measures the processor time of the whole process (every thread) and the wall time over
// $BRIO_IDLE_FRAMES passes (default 300), writes "<passes> <wall seconds> <processor seconds>
// <presented frames> <peak resident kilobytes>" to the file $BRIO_IDLE_RESULT and ends the
// program (exit code 0). The peak is the program's own since its start (/proc's VmHWM).
//
// With $BRIO_IDLE_CLICKS ("t:x,y;t:x,y..."), a player's left clicks land at x,y of the game's
// 1024 x 768 picture (letterboxed into the window) t seconds after the first pass, in turn; the
// pointer rests at $BRIO_IDLE_REST ("x,y", default the picture's top left corner) after each.
// "t:away" instead takes the keyboard focus from the window, as when the player turns to
// another. The warm-up then counts from the last of them.
#include "../PeakMemory.h"

#include <SDL.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

template <typename Fn>
Fn Next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

double Setting(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atof(text) : fallback;
}

// Read once: the probe runs inside the measured passes.
const double kWarmup = Setting("BRIO_IDLE_WARMUP", 3.0);
const long kFrames = static_cast<long>(Setting("BRIO_IDLE_FRAMES", 300.0));

// A point of the game's picture, from "x,y"; false when not given.
bool GamePoint(const char* name, float& x, float& y)
{
    const char* text = std::getenv(name);
    return text && std::sscanf(text, "%f,%f", &x, &y) == 2;
}

double WallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

SDL_Window* gWindow = nullptr;
long gPresented = 0;

// The window point of a point of the game's picture, letterboxed into the window.
void ToWindow(float gameX, float gameY, int& x, int& y)
{
    int width = 1024, height = 768;
    if (gWindow)
        SDL_GetWindowSize(gWindow, &width, &height);
    const float scale = std::min(static_cast<float>(width) / 1024.0f, static_cast<float>(height) / 768.0f);
    x = static_cast<int>((static_cast<float>(width) - 1024.0f * scale) / 2.0f + gameX * scale);
    y = static_cast<int>((static_cast<float>(height) - 768.0f * scale) / 2.0f + gameY * scale);
}

void PushButton(Uint32 type, int x, int y)
{
    SDL_Event event{};
    event.type = type;
    event.button.windowID = SDL_GetWindowID(gWindow);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

// The clicks, one step a pass each: the pointer moves there, the button goes down, then up,
// then the pointer moves to its resting place. True once all are done (or when there are none).
bool Clicks(double sinceFirst)
{
    struct Click {
        double at = 0.0;
        float x = 0.0f, y = 0.0f;
        bool away = false; // the window loses the focus instead
    };
    static const std::vector<Click> clicks = [] {
        std::vector<Click> out;
        const char* text = std::getenv("BRIO_IDLE_CLICKS");
        while (text && *text) {
            Click click;
            int used = 0;
            if (std::sscanf(text, " %lf:away%n", &click.at, &used) == 1 && used > 0)
                click.away = true;
            else if (std::sscanf(text, " %lf:%f,%f%n", &click.at, &click.x, &click.y, &used) != 3)
                break;
            out.push_back(click);
            text += used;
            if (*text == ';')
                ++text;
        }
        return out;
    }();
    static std::size_t next = 0;
    static int step = 0;
    if (next >= clicks.size())
        return true;
    const Click& click = clicks[next];
    if (!gWindow || sinceFirst < click.at)
        return false;
    if (click.away) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(gWindow);
        event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&event);
        ++next;
        return next >= clicks.size();
    }
    int x = 0, y = 0;
    ToWindow(click.x, click.y, x, y);
    switch (step++) {
    case 0: SDL_WarpMouseInWindow(gWindow, x, y); break;
    case 1: PushButton(SDL_MOUSEBUTTONDOWN, x, y); break;
    case 2: PushButton(SDL_MOUSEBUTTONUP, x, y); break;
    default: {
        float restX = 0.0f, restY = 0.0f;
        GamePoint("BRIO_IDLE_REST", restX, restY);
        ToWindow(restX, restY, x, y);
        SDL_WarpMouseInWindow(gWindow, x, y);
        step = 0;
        ++next;
        break;
    }
    }
    return next >= clicks.size();
}

void Pass()
{
    static double first = -1.0;
    static double warmFrom = -1.0;
    static double startWall = -1.0;
    static double startProcessor = 0.0;
    static long startPresented = 0;
    static long counted = -1;
    const double now = WallSeconds();
    if (first < 0.0)
        first = now;
    if (counted < 0) {
        if (!Clicks(now - first))
            return;
        if (warmFrom < 0.0)
            warmFrom = now;
        if (now - warmFrom < kWarmup)
            return;
        startWall = now;
        startProcessor = ProcessorSeconds();
        startPresented = gPresented;
        counted = 0;
        return;
    }
    if (++counted < kFrames)
        return;
    const double processor = ProcessorSeconds() - startProcessor;
    const char* path = std::getenv("BRIO_IDLE_RESULT");
    std::FILE* out = path ? std::fopen(path, "w") : nullptr;
    if (!out)
        _exit(3);
    std::fprintf(out, "%ld %.6f %.6f %ld %ld\n", counted, now - startWall, processor, gPresented - startPresented,
                 PeakKilobytes());
    std::fclose(out);
    _exit(0);
}

} // namespace

extern "C" int SDL_PollEvent(SDL_Event* event)
{
    static const auto real = Next<int (*)(SDL_Event*)>("SDL_PollEvent");
    const int result = real ? real(event) : 0;
    if (result == 0)
        Pass();
    return result;
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer)
{
    static const auto real = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    if (real)
        real(renderer);
    if (SDL_Window* window = SDL_RenderGetWindow(renderer))
        gWindow = window;
    ++gPresented;
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window)
{
    static const auto real = Next<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
    if (real)
        real(window);
    gWindow = window;
    ++gPresented;
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window)
{
    static const auto real = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    const int result = real ? real(window) : -1;
    gWindow = window;
    ++gPresented;
    return result;
}
