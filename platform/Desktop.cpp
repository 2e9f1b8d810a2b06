#include "platform/Desktop.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

std::mutex gOpenerLock;
std::string gOpener;

std::string Opener()
{
    std::lock_guard<std::mutex> hold(gOpenerLock);
    return gOpener.empty() ? std::string("xdg-open") : gOpener;
}

} // namespace

void SetDesktopOpener(const std::string& program)
{
    std::lock_guard<std::mutex> hold(gOpenerLock);
    gOpener = program;
}

bool OpenWithDesktop(const std::string& target)
{
    const std::string program = Opener();
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(target.c_str()),
                          nullptr};

    // The opener starts clean: no signal blocked or ignored, and out of the game's session,
    // so that a browser it starts outlives the game and does not get its terminal's signals.
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0)
        return false;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (error != 0)
        return false;
    // Collected when it ends, so that it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace platform
