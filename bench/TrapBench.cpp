// A stage set-up of the trap board, as the lever's restart runs it after the screen's start (the
// scene file read again, the stage file, the tiles and pieces, the lever, the gates' lightning,
// the statues' fire and the arrows), beside reading the scene file "properties\SceneTrap.xml"
// alone into a scene, in the same run. Both on the demo data of Game.pak, for each stage of
// set "H"; the stage set-up's time over the scene's is the figure (aimed under 2).

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "framework/core/System.h"
#include "framework/files/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Scene.h"
#include "game/minigames/trap/TrapMiniGame.h"
#include "platform/RenderDevice.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The registry the screen reaches its pictures, particles and renderer through.
class BenchSystem : public Brio::System {
public:
    void CreateServices() override {}
    void Install(std::shared_ptr<Brio::Renderer> renderer, std::shared_ptr<Brio::ResourceManager> resources)
    {
        mRenderer = std::move(renderer);
        mResourceManager = std::move(resources);
    }
};

struct Fixture {
    std::shared_ptr<Brio::D3D9Renderer> renderer;
    std::shared_ptr<Brio::ResourceManager> resources;
    std::string error;
};

// Game.pak mounted, a renderer on an off-screen device, the manifests read and the trap's group
// (with the common ones) loaded, once per run.
Fixture& Setup()
{
    static Fixture fixture = [] {
        Fixture f;
        if (!Brio::GetPakInterface()->MountArchive(BRIO_DEMO_PAK, "")) {
            f.error = "no Game.pak beside the game";
            return f;
        }
        Brio::D3D9Renderer::SetDeviceFactory(
            [](Brio::OsData*, int w, int h) { return platform::CreateOffscreenRenderDevice(w, h); });
        f.renderer = std::make_shared<Brio::D3D9Renderer>();
        const bool started = f.renderer->Init(nullptr, 1024, 768);
        Brio::D3D9Renderer::SetDeviceFactory(nullptr);
        if (!started) {
            f.error = "no off-screen render device";
            return f;
        }
        f.resources = std::make_shared<Brio::ResourceManager>();
        auto system = std::make_shared<BenchSystem>();
        system->Install(f.renderer, f.resources);
        Brio::gSystem = system;
        // Without a sound manager the sounds stay out.
        for (const char* manifest : {"properties/MiraVost_res.xml", "properties/MiraVost_res_fonts.xml"})
            if (!f.resources->ParseResourcesFile(manifest))
                f.error = std::string(manifest) + ": " + f.resources->GetErrorText();
        for (const char* group : {"CommonGame1", "CommonGame2", "TrapMiniGame"})
            if (f.error.empty() && !f.resources->LoadResources(group))
                f.error = std::string(group) + ": " + f.resources->GetErrorText();
        return f;
    }();
    return fixture;
}

// The screen without an application: no HUD, no widget manager, no sounds (the sounds it asks
// for are looked up and not found).
void BM_TrapStageSetUp(benchmark::State& state, int stage)
{
    const Fixture& f = Setup();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    Brio::TrapMiniGame trap(nullptr, "H");
    trap.Start();
    trap.SetUpScene();
    // On to the stage, each one before it finished.
    while (trap.GetStage() < stage && trap.GetStagesLeft() > 1) {
        trap.StageFinished(true);
        trap.Start();
        trap.SetUpScene();
    }
    if (trap.GetStage() != stage || trap.GetArrows().size() != 4 || trap.GetBoard().GetSize() == 0) {
        state.SkipWithError("the stage did not set up");
        return;
    }
    for (auto _ : state) {
        // The screen's start (commands, arrows and flames dropped) is not timed.
        state.PauseTiming();
        trap.Start();
        state.ResumeTiming();
        trap.SetUpScene();
        benchmark::DoNotOptimize(trap.GetArrows().data());
    }
    state.counters["cells"] = trap.GetBoard().GetSize() * trap.GetBoard().GetSize();
    state.counters["statues"] = static_cast<double>(trap.GetFlames().size());
}

void BM_Peer_TrapSceneFileAlone(benchmark::State& state)
{
    const Fixture& f = Setup();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    const boost::shared_ptr<Brio::Scene> scene = Brio::Scene::Create();
    for (auto _ : state) {
        scene->Clear();
        if (!scene->LoadFile(Brio::TrapMiniGame::kSceneFile)) {
            state.SkipWithError("the scene file does not load");
            return;
        }
        benchmark::DoNotOptimize(scene.get());
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_TrapStageSetUp, Stage1, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TrapStageSetUp, Stage2, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TrapStageSetUp, Stage3, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_TrapSceneFileAlone)->Unit(benchmark::kMicrosecond);
