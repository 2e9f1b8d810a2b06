// A location's BuildScene beside Scene::LoadFile of the scene files that build reads, in the
// same run: one row per class the game's location factory can make (a row joins as soon as its
// maker is in the factory) and one for the tests' location TLocationTest.
//
// The real game runs headless in this process on the built Game.pak (the scripted runs' driver:
// dummy video and audio, the software renderer). Each location is pushed over the main menu as
// "Play" pushes it, with a player whose first-entry cutscene was seen, and built once; its
// resource groups are loaded then. Each iteration then builds it again, as a damaged save does
// (RestartAfterFailedLoad: the clear, then BuildScene), and reads the scene files a build reads
// (its sub-scenes', hidden-object scenes' and CryticMoments scenes) into new scenes.
// The time is BuildScene's; "files_ms" is the peer's time per iteration and "x_files" the ratio;
// "x_files_cpu" is the ratio of the two on this thread's processor time, which a busy machine
// bends less. "save_ms" is the first save the build asks for (written to the per-user folder,
// untimed by the row's own time) and "x_files_save" / "x_files_save_cpu" the ratios of the build
// with that save to the peer. Each save is read back into the location (untimed); a save that is
// not written or does not read back fails the row.

#include "framework/functioninfo/FunctionByName.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/app/LocationFactory.h"
#include "game/LocationMakers.h"
#include "game/core/ProfileOperations.h"
#include "game/locations/common/LocationFrame.h"
#include "game/locations/e/TLocationE.h"
#include "support/game/LocationTest.h"
#include "support/game/PlayDriver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// This thread's processor time in seconds.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The game, started once for every row and ended with the process.
BrioTest::PlayDriver* Game()
{
    static std::unique_ptr<BrioTest::PlayDriver> game = [] {
        auto driver = std::make_unique<BrioTest::PlayDriver>();
        driver->Start();
        driver->FastForwardToScreen("TMenuScreen");
        if (!Brio::GetCurrentPlayerProfile() && !Brio::CreatePlayerProfile(L"Bench"))
            throw BrioTest::PlayFailure("no player for the locations");
        return driver;
    }();
    return game.get();
}

// The location of the class, new, not on the screen stack yet; null when there is none.
std::shared_ptr<Brio::Widget> MakeLocation(const std::string& className)
{
    Brio::GameApp& app = Game()->App();
    if (className == BrioTest::TLocationTest::kClassName)
        return std::make_shared<BrioTest::TLocationTest>(&app, "TLocationB");
    return app.GetLocationFactory().Make(className, &app).screen;
}

// The scene files the location's build read: its sub-scenes' (also one the location keeps out
// of its list of sub-scenes, as the memory board does its board) and its CryticMoments scenes
// (location E keeps two of its own instead of the frame's one).
std::vector<std::string> SceneFiles(const Brio::LocationFrame& location)
{
    std::vector<std::string> files;
    std::vector<const Brio::TakeUseGamesBase::sSubGame*> subGames(location.GetSubGames().begin(),
                                                                  location.GetSubGames().end());
    if (std::find(subGames.begin(), subGames.end(), location.GetCurrentSubGame()) == subGames.end())
        subGames.push_back(location.GetCurrentSubGame());
    for (const Brio::TakeUseGamesBase::sSubGame* subGame : subGames)
        if (subGame != nullptr && subGame->scene && !subGame->scene->GetFileName().empty())
            files.push_back(subGame->scene->GetFileName());
    std::vector<const Brio::Scene*> moments{location.GetCryticMoments().get()};
    if (const auto* e = dynamic_cast<const Brio::TLocationE*>(&location))
        moments = {e->GetCryticMomentsScene(0).get(), e->GetCryticMomentsScene(1).get()};
    for (const Brio::Scene* scene : moments)
        if (scene != nullptr && !scene->GetFileName().empty())
            files.push_back(scene->GetFileName());
    return files;
}

void BM_LocationBuildScene(benchmark::State& state, const std::string& className)
{
    std::shared_ptr<Brio::Widget> screen;
    Brio::LocationFrame* location = nullptr;
    try {
        BrioTest::PlayDriver& game = *Game();
        screen = MakeLocation(className);
        location = dynamic_cast<Brio::LocationFrame*>(screen.get());
        if (!location) {
            state.SkipWithError((className + " makes no location on the location frame").c_str());
            return;
        }
        if (const std::string& flag = location->GetEntry().firstCutsceneFlag; !flag.empty())
            Brio::GetCurrentPlayerProfile()->SetBool(flag, true);
        game.PushScreen(screen);
        game.FastForwardUntil(
            [location] { return location->IsSceneReady() && !location->IsLoadPending() && !location->IsSavePending(); },
            className + " built");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    // A build of its own first: the entry's read the save, whose scenes name no file.
    location->RestartAfterFailedLoad();
    const std::vector<std::string> files = SceneFiles(*location);
    double buildSeconds = 0.0;
    double saveSeconds = 0.0;
    double filesSeconds = 0.0;
    double buildCpu = 0.0;
    double saveCpu = 0.0;
    double filesCpu = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const double startCpu = ThreadSeconds();
        location->RestartAfterFailedLoad();
        const Clock::time_point built = Clock::now();
        const double builtCpu = ThreadSeconds();
        // The first save the build asks for, written as the next update writes it.
        const std::size_t unnamed = Brio::GetUnmatchedCallbackCount();
        const bool written = location->SaveLocationState();
        const Clock::time_point saved = Clock::now();
        const double savedCpu = ThreadSeconds();
        // A row whose save is not written, or does not read back, measures no save.
        if (!written) {
            state.SkipWithError((className + ": the save after the build was not written").c_str());
            break;
        }
        if (Brio::GetUnmatchedCallbackCount() != unnamed) {
            state.SkipWithError((className + ": the save wrote callbacks without a registered name").c_str());
            break;
        }
        if (!location->LoadLocationState()) {
            state.SkipWithError((className + ": the save after the build does not read back").c_str());
            break;
        }
        const double readCpu = ThreadSeconds();
        const Clock::time_point readBack = Clock::now();
        for (const std::string& file : files) {
            const boost::shared_ptr<Brio::Scene> scene = Brio::Scene::Create();
            benchmark::DoNotOptimize(scene->LoadFile(file));
        }
        const Clock::time_point read = Clock::now();
        const double seconds = std::chrono::duration<double>(built - start).count();
        state.SetIterationTime(seconds);
        buildSeconds += seconds;
        saveSeconds += std::chrono::duration<double>(saved - built).count();
        filesSeconds += std::chrono::duration<double>(read - readBack).count();
        buildCpu += builtCpu - startCpu;
        saveCpu += savedCpu - builtCpu;
        filesCpu += ThreadSeconds() - readCpu;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["files_ms"] = iterations > 0.0 ? filesSeconds * 1e3 / iterations : 0.0;
    state.counters["x_files"] = filesSeconds > 0.0 ? buildSeconds / filesSeconds : 0.0;
    state.counters["x_files_cpu"] = filesCpu > 0.0 ? buildCpu / filesCpu : 0.0;
    state.counters["save_ms"] = iterations > 0.0 ? saveSeconds * 1e3 / iterations : 0.0;
    state.counters["x_files_save"] = filesSeconds > 0.0 ? (buildSeconds + saveSeconds) / filesSeconds : 0.0;
    state.counters["x_files_save_cpu"] = filesCpu > 0.0 ? (buildCpu + saveCpu) / filesCpu : 0.0;
    // The location leaves the stack; the next row starts over the menu. The driver's own check
    // of the saves fails there too; the row has said so already.
    if (Brio::IGameApp* app = Brio::GetGameApp())
        app->RemoveScreenDeferred(*location);
    try {
        Game()->FastForwardToScreen("TMenuScreen");
    } catch (const BrioTest::PlayFailure& failure) {
        state.SkipWithError(failure.what());
    }
}

// Every class the factory can make in this build, then the tests' location.
const bool gRegistered = [] {
    Brio::RegisterLocationMakers();
    const Brio::LocationFactory factory;
    std::vector<std::string> classes;
    for (const Brio::sLocationRow& row : factory.GetRows())
        if (row.make)
            classes.push_back(row.className);
    classes.push_back(BrioTest::TLocationTest::kClassName);
    for (const std::string& className : classes)
        benchmark::RegisterBenchmark(("BM_LocationBuildScene/" + className).c_str(), BM_LocationBuildScene, className)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
