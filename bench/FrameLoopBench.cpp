// Idle frames drawn the way the main loop draws them: the application's frame (BrioAppBase, the
// renderer, the zoom manager's letterbox) on the render device a player gets for a full-screen
// window, presented with vertical sync on, so paced at 60 Hz where the driver does not wait
// itself. Two screens: the widget tree empty (what the game's start-up reaches today) and one
// full-screen picture (a menu's background). Beside them a bare SDL loop clearing and
// presenting the same window at 60 Hz. The time is the processor time of the whole process
// (the OpenGL driver's threads included) per frame, over 240 frames; "fps" checks the pacing.
// Headless: the video driver is $SDL_VIDEODRIVER, else "offscreen".
#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "framework/app/BrioAppBase.h"
#include "framework/core/System.h"
#include "framework/graphics/Graphics.h"
#include "framework/input/ZoomManager.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/RenderDeviceSdl.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kFrames = 240;

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The full-screen window of the game, made once per run.
SDL_Window* Window()
{
    static SDL_Window* window = [] () -> SDL_Window* {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver && *driver ? driver : "offscreen");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return nullptr;
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
            return nullptr;
        return SDL_CreateWindow("frames", 0, 0, desktop.w, desktop.h,
                                SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    }();
    return window;
}

class BenchSystem : public Brio::System {
public:
    void CreateServices() override {}
    void Install(std::shared_ptr<Brio::Renderer> renderer, std::shared_ptr<Brio::IZoomManager> zoom)
    {
        mRenderer = std::move(renderer);
        mZoomManager = std::move(zoom);
    }
};

class IdleApp : public Brio::BrioAppBase {
public:
    IdleApp()
    {
        mStartLoadingAtStart = false;
        mWidth = 1024;
        mHeight = 768;
    }
};

// A picture over the whole game area.
class Background : public Brio::Widget {
public:
    explicit Background(std::shared_ptr<Brio::Image> image) : mImage(std::move(image)) { Resize(0, 0, 1024, 768); }
    void Draw(Brio::Graphics& g) override { g.DrawImage(mImage.get(), 0.0f, 0.0f); }

private:
    std::shared_ptr<Brio::Image> mImage;
};

void Report(benchmark::State& state, double processor, double wall)
{
    state.SetIterationTime(processor / kFrames);
    state.counters["core_%"] = 100.0 * processor / wall;
    state.counters["fps"] = kFrames / wall;
}

void ApplicationFrames(benchmark::State& state, bool picture)
{
    SDL_Window* window = Window();
    if (!window) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    Brio::D3D9Renderer::SetDeviceFactory(
        [window](Brio::OsData*, int, int) { return platform::CreateWindowRenderDevice(window); });
    auto renderer = std::make_shared<Brio::D3D9Renderer>();
    const bool started = renderer->Init(nullptr, 1024, 768);
    Brio::D3D9Renderer::SetDeviceFactory(nullptr);
    if (!started) {
        state.SkipWithError("no render device");
        return;
    }
    // As the main loop sets them up.
    renderer->SetVSync(true);
    renderer->SetViewport(0, 0, width, height);
    auto zoom = std::make_shared<Brio::WinZoomManager>();
    zoom->SetGameSize(1024, 768);
    zoom->SetCenter(512.0f, 384.0f);
    zoom->SetZoom(0);
    zoom->SetWindowSize(width, height, true);
    zoom->Init();
    auto system = std::make_shared<BenchSystem>();
    system->Install(renderer, zoom);
    const std::shared_ptr<Brio::System> saved = Brio::gSystem;
    Brio::gSystem = system;
    {
        auto app = std::make_shared<IdleApp>();
        app->Init();
        std::vector<std::uint32_t> pixels(1024 * 768);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
        std::shared_ptr<Brio::Image> image = renderer->CreateImage();
        image->CreateFromPixels(1024, 768, pixels.data());
        Background background(image);
        if (picture)
            app->GetWidgetManager()->AddWidget(&background);
        for (int i = 0; i < 30; ++i) {  // uploads and first frames
            app->UpdateFrame();
            app->DrawFrame();
        }
        for (auto _ : state) {
            const double processor = ProcessorSeconds();
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kFrames; ++i) {
                SDL_PumpEvents();
                app->UpdateFrame();
                app->DrawFrame();
            }
            Report(state, ProcessorSeconds() - processor,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        background.RemoveFromParent();
        app->Shutdown();
    }
    Brio::gSystem = saved;
    renderer->ReleaseDevice();
}

void BareSdlFrames(benchmark::State& state)
{
    SDL_Window* window = Window();
    if (!window) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    SDL_RendererInfo info{};
    if (renderer && (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE))) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (renderer)
        SDL_RenderSetVSync(renderer, 1);
    const auto interval = std::chrono::microseconds(1000000 / 60);
    const auto frame = [&] {
        SDL_PumpEvents();
        if (renderer) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        } else if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_UpdateWindowSurface(window);
        }
    };
    for (auto _ : state) {
        const double processor = ProcessorSeconds();
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        for (int i = 0; i < kFrames; ++i) {
            frame();
            next += interval;
            const auto now = std::chrono::steady_clock::now();
            if (next > now)
                std::this_thread::sleep_for(next - now);
            else
                next = now;
        }
        Report(state, ProcessorSeconds() - processor,
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (renderer)
        SDL_DestroyRenderer(renderer);
}

BENCHMARK_CAPTURE(ApplicationFrames, EmptyTree, false)
    ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(ApplicationFrames, FullScreenPicture, true)
    ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1);
BENCHMARK(BareSdlFrames)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1);

} // namespace
