// One frame of 100 running particle systems of about 200 particles each (a fixed step of every
// system, then every system drawn as one sprite batch) on the software renderer, beside the
// same number of sprites drawn as 100 ready-made batches (the drawing floor) and beside the
// stepping alone.

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "framework/core/System.h"
#include "framework/graphics/Graphics.h"
#include "framework/particles/ParticleManager.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/resources/ResourceManager.h"
#include "platform/RenderDevice.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times 100 particle systems three ways: stepping plus drawing, stepping alone, and drawing
// sprites computed beforehand. A Frame sets the scene for each: it writes a spark picture and its
// definition to a temporary folder, installs an off-screen renderer and a resource manager as the
// global system, loads a template and spawns the copies. The benchmarks check its error text
// before they touch the manager, and the set-up stays outside their timed loops. Frame replaces
// the process-wide Brio::gSystem and puts the old one back when it ends.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSystems = 100;
constexpr float kStep = Brio::noxParticleSystem::kStep;

class BenchSystem : public Brio::System {
public:
    void CreateServices() override {}
    void Install(std::shared_ptr<Brio::Renderer> renderer, std::shared_ptr<Brio::ResourceManager> resources)
    {
        mRenderer = std::move(renderer);
        mResourceManager = std::move(resources);
    }
};

// libpng delivers its output in pieces; the io pointer is the string they are appended to, so that
// string has to outlive the writing.
void AppendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A soft round 16 x 16 spark as PNG bytes.
std::string SparkPng()
{
    constexpr int kSide = 16;
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, AppendToString, nullptr);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Doubling keeps the centre, which falls between pixels 7 and 8, in whole numbers: dx
            // runs over the odd values from -15 to 15.
            const int dx = 2 * x - kSide + 1, dy = 2 * y - kSide + 1;
            const int d = dx * dx + dy * dy;
            row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
            // Alpha falls with the squared distance and is cut to 0 outside the circle, where the
            // formula would turn negative. At x 15, y 7 the distance is 225 + 1 = 226, so 226 *
            // 255 / 256 gives 225 and alpha 30.
            row[x * 4 + 3] = static_cast<png_byte>(d >= kSide * kSide ? 0 : 255 - d * 255 / (kSide * kSide));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Sparks thrown in every direction, falling, shrinking and fading through three colours:
// 200 a second living 1 s, so about 200 alive once running.
Brio::TNoxParticleSystemInfo Sparks()
{
    Brio::TNoxParticleSystemInfo info;
    info.mTextureName = "spark.png";
    info.nEmission = 200.0f;
    info.fLifetime = -1.0f;
    // Equal limits give the particles one common life, which keeps the count level: 200 a second
    // times 1 s is 200 per system, about 20000 over the 100 systems.
    info.fParticleLifeMin = info.fParticleLifeMax = 1.0f;
    info.fSpread = 6.2831855f;
    info.fSpeedMin = 0.5f;
    info.fSpeedMax = 2.0f;
    info.fGravityMin = 1.0f;
    info.fGravityMax = 3.0f;
    info.fRadialAccelMin = -0.5f;
    info.fRadialAccelMax = 0.5f;
    info.fSizeStart = 1.0f;
    info.fSizeEnd = 0.25f;
    info.fSizeVar = 0.5f;
    info.fSpinStart = 0.0f;
    info.fSpinEnd = 3.0f;
    info.m_colorsActive = 3;
    info.m_colors[0] = {1.0f, 1.0f, 0.5f, 1.0f};
    info.m_colors[1] = {1.0f, 0.5f, 0.0f, 0.75f};
    info.m_colors[2] = {0.5f, 0.0f, 0.0f, 0.0f};
    info.fColorVar = 0.25f;
    info.fAlphaVar = 0.25f;
    info.mbAdditiveBlend = true;
    return info;
}

// A registry with a renderer on an off-screen device and a resource manager, a spark template
// loaded from files in a temporary folder, and a manager running 100 copies of it. The
// previous registry comes back with the fixture's end.
struct Frame {
    std::shared_ptr<Brio::System> savedSystem = Brio::gSystem;
    std::shared_ptr<Brio::D3D9Renderer> renderer = std::make_shared<Brio::D3D9Renderer>();
    std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    Brio::noxParticleManager manager;
    std::string error;

    Frame()
    {
        // Serves the Init call below only: the factory is set back to null straight after, so
        // renderers made later do not get an off-screen device from here.
        Brio::D3D9Renderer::SetDeviceFactory(
            [](Brio::OsData*, int w, int h) { return platform::CreateOffscreenRenderDevice(w, h); });
        const bool started = renderer->Init(nullptr, kWidth, kHeight);
        Brio::D3D9Renderer::SetDeviceFactory(nullptr);
        auto system = std::make_shared<BenchSystem>();
        system->Install(renderer, resources);
        // Set before the template is loaded, because the resource manager reaches its renderer
        // through this registry.
        Brio::gSystem = system;
        if (!started) {
            error = "no render device";
            return;
        }

        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "brio-particlebench";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "spark.png", std::ios::binary) << SparkPng();
        std::ofstream(folder / "sparks.xml", std::ios::binary) << Brio::WriteParticleSystemInfo(Sparks());
        auto templ = std::make_shared<Brio::noxParticleSystem>();
        if (!templ->LoadFromFile((folder / "sparks.xml").string()) || !templ->GetTexture()) {
            error = "the spark definition or its texture did not load";
            return;
        }

        // A grid of ten by ten: i = 37 lands at x 60 + 700 = 760 and y 60 + 210 = 270, and the
        // last system at 960, 690, so the origins all lie inside the 1024 x 768 target.
        for (int i = 0; i < kSystems; ++i)
            manager.SpawnPS(templ, 60.0f + 100.0f * static_cast<float>(i % 10), 60.0f + 70.0f * static_cast<float>(i / 10));
        // Run ahead of the timed loops so that they start with populated systems; the count climbs
        // until the first particles reach the end of their 1 s life.
        for (int i = 0; i < 60; ++i)
            manager.Update(kStep);
    }
    // The body runs before the members are destroyed, so the global registry is switched back
    // first; the manager, the resources and the renderer then go in that order, the reverse of
    // their declaration.
    ~Frame() { Brio::gSystem = savedSystem; }

    int Particles() const
    {
        int count = 0;
        for (int i = 0; i < manager.GetCount(); ++i)
            count += manager.GetSystem(i)->GetParticleCount();
        return count;
    }
};

void BM_ParticleFrame(benchmark::State& state)
{
    Frame frame;
    if (!frame.error.empty()) {
        state.SkipWithError(frame.error.c_str());
        return;
    }
    Brio::Graphics g;
    std::int64_t particles = 0;
    for (auto _ : state) {
        frame.renderer->BeginFrame();
        frame.manager.Update(kStep);
        frame.manager.Render(g);
        frame.renderer->EndFrame();
        // Summed after each frame because the count can change from step to step; items per second
        // then means particles handled, not frames.
        particles += frame.Particles();
    }
    state.SetItemsProcessed(particles);
    state.counters["particles"] = static_cast<double>(particles) / static_cast<double>(state.iterations());
}

void BM_ParticleStepOnly(benchmark::State& state)
{
    Frame frame;
    if (!frame.error.empty()) {
        state.SkipWithError(frame.error.c_str());
        return;
    }
    std::int64_t particles = 0;
    for (auto _ : state) {
        frame.manager.Update(kStep);
        particles += frame.Particles();
    }
    state.SetItemsProcessed(particles);
}

// The sprites of one frame of the systems, placed as the systems place them, drawn as 100
// batches straight through the renderer.
void BM_ParticleSpritesReadyMade(benchmark::State& state)
{
    Frame frame;
    if (!frame.error.empty()) {
        state.SkipWithError(frame.error.c_str());
        return;
    }
    std::vector<std::vector<Brio::SpriteItemTransformed>> batches;
    // One texture serves all the batches, since the systems come from one template. The raw
    // pointer is kept through the timed loop, which frame outlives.
    Brio::Image* texture = frame.manager.GetSystem(0)->GetTexture();
    std::int64_t perFrame = 0;
    for (int i = 0; i < frame.manager.GetCount(); ++i) {
        const Brio::noxParticleSystem& system = *frame.manager.GetSystem(i);
        std::vector<Brio::SpriteItemTransformed> sprites(static_cast<std::size_t>(system.GetParticleCount()));
        for (int k = 0; k < system.GetParticleCount(); ++k) {
            const Brio::noxParticleSystem::Particle& p = system.GetParticle(k);
            const Brio::BrioVector2 at = p.mTransform.TransformPoint(Brio::BrioVector2(p.mLocation.x, p.mLocation.y));
            Brio::SpriteItemTransformed& s = sprites[static_cast<std::size_t>(k)];
            // Applied from left to right: the sprite turns and scales about its own origin and
            // only then moves to its place. With the translation first, the rotation would swing
            // it around the origin of the screen.
            s.mMatrix = Brio::MakeRotationMatrix3(p.mSpin * p.mAge) * Brio::MakeScalingMatrix3(p.mSize, p.mSize) *
                        Brio::MakeTranslationMatrix3(at.x, at.y);
            s.mWidth = texture->GetWidthF();
            s.mHeight = texture->GetHeightF();
            s.mSource = Brio::FRect(0.0f, 0.0f, 1.0f, 1.0f);
            s.mColor = 0xC0FF8020u;
        }
        perFrame += system.GetParticleCount();
        batches.push_back(std::move(sprites));
    }
    // Additive blending, as mbAdditiveBlend asks for in the systems' definition, so that both ways
    // of drawing blend alike.
    frame.renderer->SetBlendFunc(Brio::kBlendSrcAlpha, Brio::kBlendOne);
    for (auto _ : state) {
        frame.renderer->BeginFrame();
        for (const auto& sprites : batches)
            frame.renderer->DrawImageBatchTransformed(texture, sprites.data(), static_cast<int>(sprites.size()));
        frame.renderer->EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * perFrame);
}

// The frame time less the step-only time leaves the cost of drawing through the systems, to be
// held against the ready-made batches.
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleSpritesReadyMade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleStepOnly)->Unit(benchmark::kMillisecond);

} // namespace
