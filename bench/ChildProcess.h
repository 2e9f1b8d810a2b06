#pragma once

// Running a program as a child process with a probe library loaded into it (LD_PRELOAD), the
// chosen drivers and a fresh per-user folder: what the process benchmarks share. Headless: the
// video driver is $SDL_VIDEODRIVER, else "offscreen"; audio "dummy".
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace BenchProcess {

// The environment of this process with the probe (none when empty), the drivers, the per-user
// folder and the extra NAME=value entries.
inline std::vector<std::string> ChildEnvironment(const char* probe, const std::string& userFolder,
                                                 const std::vector<std::string>& extra = {})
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
    if (probe && *probe)
        env.push_back(std::string("LD_PRELOAD=") + probe);
    env.push_back(std::string("SDL_VIDEODRIVER=") + (video && *video ? video : "offscreen"));
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("XDG_DATA_HOME=" + userFolder);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Runs the program with the arguments to its end; its exit code, or -1 when it did not exit
// normally.
inline int Run(const char* program, const std::vector<std::string>& env, const std::vector<std::string>& args = {})
{
    std::vector<char*> envp;
    for (const std::string& entry : env)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace BenchProcess
