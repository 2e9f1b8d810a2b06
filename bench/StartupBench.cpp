// Start-up of the game executable to its first presented frame, beside a bare SDL program that
// opens the same window and renderer and presents one frame. Each is started as a process
// with a probe that ends it at its first frame; the time is from the start to the end of the
// process. Headless: the video driver is $SDL_VIDEODRIVER, else "offscreen"; audio "dummy".
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The environment of this process with the probe, the drivers and a fresh per-user folder.
std::vector<std::string> ChildEnvironment(const std::string& userFolder)
{
    const char* video = std::getenv("SDL_VIDEODRIVER");
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name != "LD_PRELOAD" && name != "SDL_VIDEODRIVER" && name != "SDL_AUDIODRIVER" &&
            name != "XDG_DATA_HOME")
            env.push_back(text);
    }
    env.push_back(std::string("LD_PRELOAD=") + BRIO_FIRST_FRAME_PROBE);
    env.push_back(std::string("SDL_VIDEODRIVER=") + (video && *video ? video : "offscreen"));
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("XDG_DATA_HOME=" + userFolder);
    return env;
}

// Runs the program to its first frame; its exit code, or -1 when it did not exit normally.
int RunToFirstFrame(const char* program, const std::vector<std::string>& env)
{
    std::vector<char*> envp;
    for (const std::string& entry : env)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StartToFirstFrame(benchmark::State& state, const char* program)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::string folder = (std::filesystem::temp_directory_path() / "brio-start-XXXXXX").string();
        const bool made = ::mkdtemp(folder.data()) != nullptr;
        const std::vector<std::string> env = ChildEnvironment(folder);
        state.ResumeTiming();

        const int code = made ? RunToFirstFrame(program, env) : -1;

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
