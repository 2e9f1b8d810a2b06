// A 1024 x 768 frame of 2,000 sprites (mixed sizes, rotation, colour, alpha) on both renderers
// a player can get: through D3D9Renderer, and the same triangles sent straight to
// SDL_RenderGeometry on the same kind of renderer. The software pair is the software rasteriser
// beside SDL's own software renderer; the OpenGL pair shares one SDL OpenGL renderer on a
// hidden window of SDL's "offscreen" video driver (Mesa's software OpenGL where there is no
// display). Each OpenGL frame ends by reading a pixel back, so that the frame's drawing is done.
#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "platform/RenderDeviceSdl.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Draws one fixed set of sprites through D3D9Renderer and through bare SDL calls, to show what the
// renderer adds. MakeSprites and ImagePixels supply the same input to both paths: RendererSetup
// loads the image into a renderer on a device from MakeDevice, while the direct path turns the
// sprites into vertices beforehand. The OpenGL cases share the window from GlWindow, so each must
// give up its renderer before the next one begins. A case whose device or renderer cannot be made
// is reported as skipped.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprites = 2000;
constexpr int kImageSide = 64;
constexpr SDL_Rect kOnePixel{0, 0, 1, 1};

std::vector<Brio::SpriteItemTransformed> MakeSprites()
{
    // The generator is local and has a fixed seed, so each call returns the same sprites. The two
    // paths depend on this, as each calls the function for itself.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Brio::SpriteItemTransformed> sprites(kSprites);
    for (Brio::SpriteItemTransformed& s : sprites) {
        const float angle = unit(random) * 6.2831853f;
        const float c = std::cos(angle), sn = std::sin(angle);
        // A pure rotation laid out for row vectors: the first two rows turn the corner offsets and
        // the third holds the sprite's centre. Size is kept apart in mWidth and mHeight, from 8 to
        // 64 pixels.
        s.mMatrix.m00 = c;
        s.mMatrix.m01 = sn;
        s.mMatrix.m10 = -sn;
        s.mMatrix.m11 = c;
        s.mMatrix.m20 = unit(random) * kWidth;
        s.mMatrix.m21 = unit(random) * kHeight;
        s.mWidth = 8.0f + unit(random) * 56.0f;
        s.mHeight = 8.0f + unit(random) * 56.0f;
        s.mSource = Brio::FRect(0.0f, 0.0f, 1.0f, 1.0f);
        // Scales a random value to the range from low to 255. A draw of 0.5 with low 64 gives 159.
        // Alpha starts at 64, so no sprite is close to invisible.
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
            // Opaque inside a circle of radius 32 and transparent outside, as 64 * 64 / 4 is 32
            // squared. The pixel at (0, 32) lies exactly on the circle and stays transparent
            // because the test is strict.
            const std::uint32_t alpha = dx * dx + dy * dy < kImageSide * kImageSide / 4 ? 0xFF : 0x00;
            // Packed as ARGB with alpha on top. The largest coordinate gives 63 * 4 = 252, so
            // neither gradient spills into the next channel. The pixel at (32, 32) is 0xFF808080.
            pixels[y * kImageSide + x] = (alpha << 24) | static_cast<std::uint32_t>(x * 4) << 16 |
                                         static_cast<std::uint32_t>(y * 4) << 8 | 0x80;
        }
    return pixels;
}

// The triangles the renderer sends: two per sprite, corners turned about the centre.
std::vector<SDL_Vertex> SpriteVertices()
{
    std::vector<SDL_Vertex> vertices;
    for (const Brio::SpriteItemTransformed& s : MakeSprites()) {
        const float hw = s.mWidth / 2, hh = s.mHeight / 2;
        // Each row holds an offset from the centre and then a texture coordinate. The two
        // triangles share the diagonal from top right to bottom left, so those corners appear
        // twice and a sprite takes six vertices.
        const float corners[6][4] = {{-hw, -hh, 0, 0}, {hw, -hh, 1, 0}, {-hw, hh, 0, 1},
                                     {hw, -hh, 1, 0},  {hw, hh, 1, 1},  {-hw, hh, 0, 1}};
        // Unpacks ARGB into SDL's red, green, blue, alpha order. The casts keep the low eight
        // bits, so 0x80FF4020 becomes FF, 40, 20 and 80.
        const SDL_Color color{static_cast<Uint8>(s.mColor >> 16), static_cast<Uint8>(s.mColor >> 8),
                              static_cast<Uint8>(s.mColor), static_cast<Uint8>(s.mColor >> 24)};
        for (const auto& c : corners) {
            // Offset times matrix plus centre. For a quarter turn (c = 0, sn = 1) about (100,
            // 100), the corner (-10, -5) lands at (105, 90).
            const float x = c[0] * s.mMatrix.m00 + c[1] * s.mMatrix.m10 + s.mMatrix.m20;
            const float y = c[0] * s.mMatrix.m01 + c[1] * s.mMatrix.m11 + s.mMatrix.m21;
            vertices.push_back(SDL_Vertex{{x, y}, color, {c[2], c[3]}});
        }
    }
    return vertices;
}

// The hidden OpenGL window, made once per process; null when there is no OpenGL.
SDL_Window* GlWindow()
{
    static SDL_Window* window = [] {
        // The video driver hint must be set before the subsystem starts, because SDL picks its
        // driver then. The render driver hint takes effect later, when a renderer is made for the
        // window.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "opengl", SDL_HINT_OVERRIDE);
        // The static keeps a null result too, so a failed start is not tried again and later
        // callers get null at once.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return static_cast<SDL_Window*>(nullptr);
        return SDL_CreateWindow("sprites", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    }();
    return window;
}

enum class Kind { Software, OpenGl };

std::unique_ptr<platform::RenderDevice> MakeDevice(Kind kind)
{
    if (kind == Kind::Software) return platform::CreateOffscreenRenderDevice(kWidth, kHeight);
    SDL_Window* window = GlWindow();
    auto device = window ? platform::CreateWindowRenderDevice(window) : nullptr;
    SDL_RendererInfo info{};
    SDL_Renderer* sdl = device ? platform::GetSdlRenderer(*device) : nullptr;
    // The render driver hint is only a preference and SDL may settle for another driver, so the
    // name is checked. Without this, a different renderer could be timed under the OpenGL label.
    if (!sdl || SDL_GetRendererInfo(sdl, &info) != 0 || std::string(info.name) != "opengl") return nullptr;
    return device;
}

struct RendererSetup {
    Brio::D3D9Renderer renderer;
    // Declared after the renderer so that it is destroyed first, which releases this reference to
    // the image while the renderer still exists.
    std::shared_ptr<Brio::Image> image;
    bool ready = false;

    explicit RendererSetup(Kind kind)
    {
        // The shared pointer keeps the factory lambda copyable, which a captured unique_ptr would
        // not, while the device can still be moved out of it. After that move the inner pointer is
        // null, so the factory can deliver a device only once.
        auto device = std::make_shared<std::unique_ptr<platform::RenderDevice>>(MakeDevice(kind));
        // Leaves ready false and image null, so callers must test ready before drawing.
        if (!*device) return;
        Brio::D3D9Renderer::SetDeviceFactory([device](Brio::OsData*, int, int) { return std::move(*device); });
        ready = renderer.Init(nullptr, kWidth, kHeight);
        // The factory is set on the class and not on this renderer, so it is removed again to keep
        // later renderers from calling a lambda whose device is gone.
        Brio::D3D9Renderer::SetDeviceFactory(nullptr);
        image = renderer.CreateImage();
        const auto pixels = ImagePixels();
        image->CreateFromPixels(kImageSide, kImageSide, pixels.data());
    }
};

void SpriteFrameThroughRenderer(benchmark::State& state, Kind kind)
{
    RendererSetup setup(kind);
    if (!setup.ready) {
        state.SkipWithError("no render device of this kind");
        return;
    }
    SDL_Renderer* sdl = platform::GetSdlRenderer(*setup.renderer.GetDevice());
    const auto sprites = MakeSprites();
    std::uint32_t pixel = 0;
    for (auto _ : state) {
        setup.renderer.BeginFrame();
        setup.renderer.DrawImageBatchTransformed(setup.image.get(), sprites.data(), kSprites);
        setup.renderer.EndFrame();
        // The read comes after EndFrame so that it waits for the finished frame. The last argument
        // is the row pitch, four bytes for one ARGB pixel. Devices without an SDL renderer skip
        // it.
        if (sdl) SDL_RenderReadPixels(sdl, &kOnePixel, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

// The same triangles through SDL_RenderGeometry on an SDL renderer of the same kind.
void SpriteFrameStraightToSdl(benchmark::State& state, Kind kind)
{
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    if (kind == Kind::Software) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        // The renderer draws into the surface's memory, so the surface has to live until the
        // renderer is destroyed.
        sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    } else if (SDL_Window* window = GlWindow()) {
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    }
    if (!sdl) {
        state.SkipWithError("no SDL renderer of this kind");
        if (surface) SDL_FreeSurface(surface);
        return;
    }
    SDL_Texture* texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kImageSide,
                                             kImageSide);
    const auto pixels = ImagePixels();
    // The pitch is the length of a row in bytes, 64 * 4 = 256.
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kImageSide * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // The corners are worked out before the loop, so this path times only SDL's share, while the
    // renderer gets matrices and sizes in each frame.
    const std::vector<SDL_Vertex> vertices = SpriteVertices();
    std::uint32_t pixel = 0;
    for (auto _ : state) {
        // With blending off, the fill replaces every pixel with opaque black, so no frame shows
        // through from the one before.
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderFillRect(sdl, nullptr);
        // With no index list, SDL takes the 12,000 vertices three at a time in order, which
        // matches the way SpriteVertices lays them out.
        SDL_RenderGeometry(sdl, texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
        SDL_RenderPresent(sdl);
        if (kind == Kind::OpenGl) SDL_RenderReadPixels(sdl, &kOnePixel, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
    // The texture goes first, because destroying the renderer also frees its textures. The
    // renderer must go as well, since SDL refuses a second one on the shared window, and only then
    // can the surface be freed.
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    state.SetItemsProcessed(state.iterations() * kSprites);
}

BENCHMARK_CAPTURE(SpriteFrameThroughRenderer, Software, Kind::Software)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SpriteFrameStraightToSdl, Software, Kind::Software)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SpriteFrameThroughRenderer, OpenGl, Kind::OpenGl)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SpriteFrameStraightToSdl, OpenGl, Kind::OpenGl)->Unit(benchmark::kMillisecond);

} // namespace
