// An idle game beside a bare SDL loop: each runs as a process with a probe that, after a
// warm-up (the game's start-up and its first group loads), measures the processor time of the
// whole process (every thread, the OpenGL driver's own included) over 300 presented frames.
// The time shown is processor time per presented frame; the counters are the share of one core
// and the frame rate (pacing: about 60). The game idles at the screen its start-up reaches; the
// bare loop presents a cleared frame in the same full-screen window. Headless: the video driver
// is $SDL_VIDEODRIVER, else "offscreen"; audio "dummy".
#include "ChildProcess.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void IdleFrames(benchmark::State& state, const char* program)
{
    for (auto _ : state) {
        std::string folder = (std::filesystem::temp_directory_path() / "brio-idle-XXXXXX").string();
        if (!::mkdtemp(folder.data())) {
            state.SkipWithError("no temporary folder");
            break;
        }
        const std::string result = folder + "/idle.txt";
        const int code = BenchProcess::Run(
            program, BenchProcess::ChildEnvironment(BRIO_IDLE_PROBE, folder + "/user", {"BRIO_IDLE_RESULT=" + result}));
        long frames = 0;
        double wall = 0.0, processor = 0.0;
        std::ifstream(result) >> frames >> wall >> processor;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        if (code != 0 || frames <= 0 || wall <= 0.0) {
            state.SkipWithError(("no measurement: exit code " + std::to_string(code)).c_str());
            break;
        }
        state.SetIterationTime(processor / static_cast<double>(frames));
        state.counters["core_%"] = 100.0 * processor / wall;
        state.counters["fps"] = static_cast<double>(frames) / wall;
    }
}

BENCHMARK_CAPTURE(IdleFrames, Game, BRIO_GAME_EXE)
    ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(IdleFrames, BareSdlLoop, BRIO_BARE_LOOP)
    ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1);

} // namespace
