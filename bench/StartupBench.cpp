// Start-up of the game executable to its first presented frame, beside a bare SDL program that
// opens the same window and renderer and presents one frame. Each is started as a process
// with a probe that ends it at its first frame; the time is from the start to the end of the
// process. Headless: the video driver is $SDL_VIDEODRIVER, else "offscreen"; audio "dummy".
#include "ChildProcess.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

void StartToFirstFrame(benchmark::State& state, const char* program)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::string folder = (std::filesystem::temp_directory_path() / "brio-start-XXXXXX").string();
        const bool made = ::mkdtemp(folder.data()) != nullptr;
        const std::vector<std::string> env = BenchProcess::ChildEnvironment(BRIO_FIRST_FRAME_PROBE, folder);
        state.ResumeTiming();

        const int code = made ? BenchProcess::Run(program, env) : -1;

        state.PauseTiming();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        state.ResumeTiming();
        if (code != 0) {
            state.SkipWithError(("no frame: exit code " + std::to_string(code)).c_str());
            break;
        }
    }
}

BENCHMARK_CAPTURE(StartToFirstFrame, Game, BRIO_GAME_EXE)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK_CAPTURE(StartToFirstFrame, BareSdlWindow, BRIO_BARE_WINDOW)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
