// Loaded into a program with LD_PRELOAD: counts the frames it presents. From the first frame
// presented $BRIO_IDLE_WARMUP seconds (default 3) after its first, it measures the processor
// time of the whole process (every thread) and the wall time over $BRIO_IDLE_FRAMES frames
// (default 300), writes "<frames> <wall seconds> <processor seconds>" to the file
// $BRIO_IDLE_RESULT and ends the program (exit code 0).
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Renderer;
struct SDL_Window;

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

void Presented()
{
    static double first = -1.0;
    static double startWall = -1.0;
    static double startProcessor = 0.0;
    static long counted = -1;
    const double now = WallSeconds();
    if (first < 0.0)
        first = now;
    if (counted < 0) {
        if (now - first < Setting("BRIO_IDLE_WARMUP", 3.0))
            return;
        startWall = now;
        startProcessor = ProcessorSeconds();
        counted = 0;
        return;
    }
    if (++counted < static_cast<long>(Setting("BRIO_IDLE_FRAMES", 300.0)))
        return;
    const double processor = ProcessorSeconds() - startProcessor;
    const char* path = std::getenv("BRIO_IDLE_RESULT");
    std::FILE* out = path ? std::fopen(path, "w") : nullptr;
    if (!out)
        _exit(3);
    std::fprintf(out, "%ld %.6f %.6f\n", counted, now - startWall, processor);
    std::fclose(out);
    _exit(0);
}

} // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer)
{
    static const auto real = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    if (real)
        real(renderer);
    Presented();
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window)
{
    static const auto real = Next<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
    if (real)
        real(window);
    Presented();
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window)
{
    static const auto real = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    const int result = real ? real(window) : -1;
    Presented();
    return result;
}
