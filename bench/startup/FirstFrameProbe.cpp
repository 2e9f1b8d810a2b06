// Loaded into a program with LD_PRELOAD: the program's first presented frame ends it at once
// (exit code 0), so the time from its start to its end is its start-up to that frame.
#include <dlfcn.h>
#include <unistd.h>

struct SDL_Renderer;
struct SDL_Window;

namespace {

template <typename Fn>
Fn Next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer)
{
    static const auto real = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    if (real)
        real(renderer);
    _exit(0);
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window)
{
    static const auto real = Next<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
    if (real)
        real(window);
    _exit(0);
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window)
{
    static const auto real = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    const int result = real ? real(window) : -1;
    _exit(result == 0 ? 0 : 3);
}
