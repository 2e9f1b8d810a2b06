// The peer of the idle benchmark: a bare SDL program that opens the window the game opens on a
// fresh profile (full-screen on the desktop, the accelerated renderer with vertical sync, or
// the window's own surface where there is none) and presents a cleared frame 60 times a second
// until it is ended, waiting out the rest of each interval where the driver does not.
#include <SDL.h>

#include <chrono>
#include <thread>

int main(int, char**)
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("peer", 0, 0, desktop.w, desktop.h,
                                          SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    if (!window)
        return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    SDL_RendererInfo info{};
    if (renderer && (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE))) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (renderer)
        SDL_RenderSetVSync(renderer, 1);

    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::microseconds(1000000 / 60);
    auto next = Clock::now();
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                return 0;
        if (renderer) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        } else if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_UpdateWindowSurface(window);
        }
        next += interval;
        const auto now = Clock::now();
        if (next > now)
            std::this_thread::sleep_for(next - now);
        else
            next = now;
    }
}
