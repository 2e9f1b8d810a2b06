// An idle game beside a bare SDL loop: each runs as a process with a probe that, after a
// warm-up, measures the processor time of the whole process (every thread, the OpenGL driver's
// own included) over 300 passes of its frame loop. The time shown is processor time per pass
// (a frame, whether presented or not); the counters are the share of one core, the passes a
// second (pacing: about 60) and the frames presented a second (an unchanged frame is not).
// The bare loop presents a cleared frame in the same full-screen window. Headless: the video
// driver is $SDL_VIDEODRIVER, else "offscreen"; audio "dummy".
//
// The game idles
// - at the screen its start-up reaches, the main menu (Game);
// - in location B, entered with "Play" by a player seeded there, the pointer resting in a
//   corner (LocationB): what moves there by design is drawn again, the rest is not;
// - the same, its window then losing the keyboard focus as when the player turns to another
//   (LocationBBehind): nothing moves, so nothing is drawn or shown again.
// The click on "Play" comes $BRIO_IDLE_PLAY_AT seconds (default 15) after the first frame, the
// location's measurement $BRIO_IDLE_WARMUP seconds (default 12) after that.
#include "ChildProcess.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Idle {
    const char* program;
    bool locationB = false;
    bool behind = false;
};

std::string Text(const std::string& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The main menu's "Play" button in the game's picture: its clip's place in the menu's scene.
std::string PlayButton()
{
    const std::string scene = Text(std::string(BRIO_SOURCE_DIR) + "/data/properties/SceneMainMenu.xml");
    std::smatch menu, button;
    if (!std::regex_search(scene, menu, std::regex("<clip name=\"Menu\" transx=\"(-?[0-9.]+)\" transy=\"(-?[0-9.]+)\"")) ||
        !std::regex_search(scene, button, std::regex("<clip name=\"button1\" transy=\"(-?[0-9.]+)\"")))
        throw std::runtime_error("no Play button in the main menu's scene");
    const double x = std::stod(menu[1]);
    const double y = std::stod(menu[2]) + std::stod(button[1]);
    return std::to_string(x) + "," + std::to_string(y);
}

double Setting(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atof(text) : fallback;
}

bool HasSave(const std::string& folder)
{
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".locsave")
            return true;
    return false;
}

void IdleFrames(benchmark::State& state, Idle idle)
{
    for (auto _ : state) {
        std::string folder = (std::filesystem::temp_directory_path() / "brio-idle-XXXXXX").string();
        if (!::mkdtemp(folder.data())) {
            state.SkipWithError("no temporary folder");
            break;
        }
        const std::string user = folder + "/user";
        const std::string result = folder + "/idle.txt";
        std::vector<std::string> extra = {"BRIO_IDLE_RESULT=" + result};
        if (idle.locationB) {
            // The player of location B, who has seen the sliders' tutorial.
            const int made = BenchProcess::Run(BRIO_MAKEPROFILE_EXE,
                                               BenchProcess::ChildEnvironment("", user),
                                               {"--completed", "SlidersMinigame", "TLocationB"});
            if (made != 0) {
                state.SkipWithError("makeprofile failed");
                break;
            }
            const double playAt = Setting("BRIO_IDLE_PLAY_AT", 15.0);
            std::string clicks = std::to_string(playAt) + ":" + PlayButton();
            if (idle.behind)
                clicks += ";" + std::to_string(playAt + 10.0) + ":away";
            extra.push_back("BRIO_IDLE_CLICKS=" + clicks);
            extra.push_back("BRIO_IDLE_REST=8,8");
            if (!std::getenv("BRIO_IDLE_WARMUP"))
                extra.push_back("BRIO_IDLE_WARMUP=12");
        }
        const int code = BenchProcess::Run(idle.program, BenchProcess::ChildEnvironment(BRIO_IDLE_PROBE, user, extra));
        long passes = 0, presented = 0;
        double wall = 0.0, processor = 0.0;
        std::ifstream(result) >> passes >> wall >> processor >> presented;
        const bool entered = !idle.locationB || HasSave(user);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        if (code != 0 || passes <= 0 || wall <= 0.0) {
            state.SkipWithError(("no measurement: exit code " + std::to_string(code)).c_str());
            break;
        }
        if (!entered) {
            state.SkipWithError("location B was not reached: the click on Play came too early (BRIO_IDLE_PLAY_AT)");
            break;
        }
        state.SetIterationTime(processor / static_cast<double>(passes));
        state.counters["core_%"] = 100.0 * processor / wall;
        state.counters["fps"] = static_cast<double>(passes) / wall;
        state.counters["presented_fps"] = static_cast<double>(presented) / wall;
    }
}

BENCHMARK_CAPTURE(IdleFrames, Game, Idle{BRIO_GAME_EXE})
    ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(IdleFrames, LocationB, Idle{BRIO_GAME_EXE, true})
    ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(IdleFrames, LocationBBehind, Idle{BRIO_GAME_EXE, true, true})
    ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(IdleFrames, BareSdlLoop, Idle{BRIO_BARE_LOOP})
    ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1);

} // namespace
