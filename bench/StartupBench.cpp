// Start-up of the game executable to its first presented frame, beside a bare SDL program that
// opens the same window and renderer and presents one frame. Each is started as a process
// with a probe that ends it at its first frame. The time shown is the processor time of the
// whole process (user and system, every thread) from its start to its end; the counters are
// the wall time and the program's peak resident memory to its first frame. Headless: the video driver is
// $SDL_VIDEODRIVER, else "offscreen"; audio "dummy".
#include "ChildProcess.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void StartToFirstFrame(benchmark::State& state, const char* program)
{
    double wall = 0.0, peak = 0.0;
    for (auto _ : state) {
        std::string folder = (std::filesystem::temp_directory_path() / "brio-start-XXXXXX").string();
        const bool made = ::mkdtemp(folder.data()) != nullptr;
        const std::string result = folder + "/peak.txt";
        const std::vector<std::string> env =
            BenchProcess::ChildEnvironment(BRIO_FIRST_FRAME_PROBE, folder, {"BRIO_FIRST_FRAME_RESULT=" + result});

        BenchProcess::Usage usage;
        const auto start = std::chrono::steady_clock::now();
        const int code = made ? BenchProcess::Run(program, env, {}, &usage) : -1;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        long kilobytes = 0;
        std::ifstream(result) >> kilobytes;

        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        if (code != 0) {
            state.SkipWithError(("no frame: exit code " + std::to_string(code)).c_str());
            break;
        }
        state.SetIterationTime(usage.processorSeconds);
        peak = std::max(peak, static_cast<double>(kilobytes) / 1024.0);
    }
    state.counters["wall_ms"] = benchmark::Counter(1000.0 * wall, benchmark::Counter::kAvgIterations);
    state.counters["peak_MB"] = peak;
}

BENCHMARK_CAPTURE(StartToFirstFrame, Game, BRIO_GAME_EXE)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK_CAPTURE(StartToFirstFrame, BareSdlWindow, BRIO_BARE_WINDOW)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace
