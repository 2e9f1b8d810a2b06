// A 1024 x 768 frame of 2,000 sprites (mixed sizes, rotation, colour, alpha) on the software
// renderer: through D3D9Renderer, and the same triangles sent straight to SDL_RenderGeometry.
#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "platform/RenderDeviceSdl.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprites = 2000;
constexpr int kImageSide = 64;

std::vector<Brio::SpriteItemTransformed> MakeSprites()
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Brio::SpriteItemTransformed> sprites(kSprites);
    for (Brio::SpriteItemTransformed& s : sprites) {
        const float angle = unit(random) * 6.2831853f;
        const float c = std::cos(angle), sn = std::sin(angle);
        s.mMatrix.m00 = c;
        s.mMatrix.m01 = sn;
        s.mMatrix.m10 = -sn;
        s.mMatrix.m11 = c;
        s.mMatrix.m20 = unit(random) * kWidth;
        s.mMatrix.m21 = unit(random) * kHeight;
        s.mWidth = 8.0f + unit(random) * 56.0f;
        s.mHeight = 8.0f + unit(random) * 56.0f;
        s.mSource = Brio::FRect(0.0f, 0.0f, 1.0f, 1.0f);
        const auto channel = [&](int low) { return static_cast<std::uint32_t>(low + unit(random) * (255 - low)); };
        s.mColor = (channel(64) << 24) | (channel(0) << 16) | (channel(0) << 8) | channel(0);
    }
    return sprites;
}

std::vector<std::uint32_t> ImagePixels()
{
    std::vector<std::uint32_t> pixels(kImageSide * kImageSide);
    for (int y = 0; y < kImageSide; ++y)
        for (int x = 0; x < kImageSide; ++x) {
            const int dx = x - kImageSide / 2, dy = y - kImageSide / 2;
            const std::uint32_t alpha = dx * dx + dy * dy < kImageSide * kImageSide / 4 ? 0xFF : 0x00;
            pixels[y * kImageSide + x] = (alpha << 24) | static_cast<std::uint32_t>(x * 4) << 16 |
                                         static_cast<std::uint32_t>(y * 4) << 8 | 0x80;
        }
    return pixels;
}

struct RendererSetup {
    Brio::D3D9Renderer renderer;
    std::shared_ptr<Brio::Image> image;
    SDL_Renderer* sdl = nullptr;

    RendererSetup()
    {
        Brio::D3D9Renderer::SetDeviceFactory([](Brio::OsData*, int w, int h) {
            return platform::CreateOffscreenRenderDevice(w, h);
        });
        renderer.Init(nullptr, kWidth, kHeight);
        Brio::D3D9Renderer::SetDeviceFactory(nullptr);
        sdl = renderer.GetDevice() ? platform::GetSdlRenderer(*renderer.GetDevice()) : nullptr;
        image = renderer.CreateImage();
        const auto pixels = ImagePixels();
        image->CreateFromPixels(kImageSide, kImageSide, pixels.data());
    }
};

void BM_SpriteFrameThroughRenderer(benchmark::State& state)
{
    RendererSetup setup;
    if (!setup.sdl) {
        state.SkipWithError("no render device");
        return;
    }
    const auto sprites = MakeSprites();
    for (auto _ : state) {
        setup.renderer.BeginFrame();
        setup.renderer.DrawImageBatchTransformed(setup.image.get(), sprites.data(), kSprites);
        setup.renderer.EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_SpriteFrameStraightToSdl(benchmark::State& state)
{
    RendererSetup setup;  // the same software renderer and surface
    if (!setup.sdl) {
        state.SkipWithError("no render device");
        return;
    }
    SDL_Renderer* sdl = setup.sdl;
    SDL_Texture* texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kImageSide,
                                             kImageSide);
    const auto pixels = ImagePixels();
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kImageSide * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);

    // The triangles the renderer sends: two per sprite, corners turned about the centre.
    std::vector<SDL_Vertex> vertices;
    for (const Brio::SpriteItemTransformed& s : MakeSprites()) {
        const float hw = s.mWidth / 2, hh = s.mHeight / 2;
        const float corners[6][4] = {{-hw, -hh, 0, 0}, {hw, -hh, 1, 0}, {-hw, hh, 0, 1},
                                     {hw, -hh, 1, 0},  {hw, hh, 1, 1},  {-hw, hh, 0, 1}};
        const SDL_Color color{static_cast<Uint8>(s.mColor >> 16), static_cast<Uint8>(s.mColor >> 8),
                              static_cast<Uint8>(s.mColor), static_cast<Uint8>(s.mColor >> 24)};
        for (const auto& c : corners) {
            const float x = c[0] * s.mMatrix.m00 + c[1] * s.mMatrix.m10 + s.mMatrix.m20;
            const float y = c[0] * s.mMatrix.m01 + c[1] * s.mMatrix.m11 + s.mMatrix.m21;
            vertices.push_back(SDL_Vertex{{x, y}, color, {c[2], c[3]}});
        }
    }
    for (auto _ : state) {
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderFillRect(sdl, nullptr);
        SDL_RenderGeometry(sdl, texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
        SDL_RenderPresent(sdl);
    }
    SDL_DestroyTexture(texture);
    state.SetItemsProcessed(state.iterations() * kSprites);
}

BENCHMARK(BM_SpriteFrameThroughRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteFrameStraightToSdl)->Unit(benchmark::kMillisecond);

} // namespace
