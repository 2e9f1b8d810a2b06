// Loaded into a program with LD_PRELOAD: the program's first presented frame ends it at once
// (exit code 0), so the time from its start to its end is its start-up to that frame. With
// $BRIO_FIRST_FRAME_RESULT, the program's peak resident memory to then, in kilobytes, is written
// to that file first.
#include "../PeakMemory.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

struct SDL_Renderer;
struct SDL_Window;

namespace {

template <typename Fn>
Fn Next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

[[noreturn]] void End(int code)
{
    if (const char* path = std::getenv("BRIO_FIRST_FRAME_RESULT"))
        if (std::FILE* out = std::fopen(path, "w")) {
            std::fprintf(out, "%ld\n", PeakKilobytes());
            std::fclose(out);
        }
    _exit(code);
}

} // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer)
{
    static const auto real = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    if (real)
        real(renderer);
    End(0);
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window)
{
    static const auto real = Next<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
    if (real)
        real(window);
    End(0);
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window)
{
    static const auto real = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    const int result = real ? real(window) : -1;
    End(result == 0 ? 0 : 3);
}
