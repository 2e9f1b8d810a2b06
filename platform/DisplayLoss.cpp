#include "platform/DisplayLoss.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <poll.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace platform {
namespace {

// Read from signal handlers and libX11's hooks: every flag is a lock-free atomic.
std::atomic<bool> gLost{false};
std::atomic<bool> gArmed{false};
std::atomic<bool> gSaid{false};
std::atomic<bool> gSaidOut{false};
std::atomic<bool> gClaimed{false};
std::atomic<bool> gRefused{false};
// Driver calls under way on the main thread, and whether it stopped for the loss.
std::atomic<int> gInside{0};
std::atomic<bool> gMainStopped{false};
std::atomic<DisplayLossSaver> gSaver{nullptr};
std::atomic<int> gFd{-1};
std::atomic<bool> gWatching{false};
std::atomic<bool> gStopWatch{false};
std::atomic<bool> gDeadlineSet{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic<DisplayLossSaver>::is_always_lock_free,
              "read inside signal handlers");

char gName[72] = "";
pthread_t gMainThread;
std::atomic<bool> gMainKnown{false};
std::thread gWatch;

// The files must be written and the process gone this long after the loss is known, whatever
// the writing meets (a lock the stopped main thread holds).
constexpr auto kDeadline = std::chrono::milliseconds(1800);
constexpr int kPollMs = 20;
// How long a fault inside the driver waits for the connection's end before it is taken for
// a fault of its own.
constexpr int kFaultWaitMs = 1000;

void Write(const char* text)
{
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

void Append(char* to, std::size_t size, const char* text)
{
    std::size_t at = std::strlen(to);
    while (*text && at + 1 < size)
        to[at++] = *text++;
    to[at] = '\0';
}

// Said once, in one write; a thread that comes second waits until it is out before it may end
// the process.
void SayLoss(const char* after)
{
    if (gSaid.exchange(true)) {
        for (int i = 0; i < 100 && !gSaidOut.load(); ++i) {
            timespec t{0, 2000000};
            ::nanosleep(&t, nullptr);
        }
        return;
    }
    char line[256] = "";
    Append(line, sizeof line, "the connection to the display ");
    Append(line, sizeof line, gName);
    Append(line, sizeof line, " was lost");
    Append(line, sizeof line, after);
    Append(line, sizeof line, "\n");
    Write(line);
    gSaidOut = true;
}

bool OnMainThread()
{
    return gMainKnown.load() && pthread_equal(pthread_self(), gMainThread);
}

[[noreturn]] void EndEarly()
{
    SayLoss(" before the game's window was ready");
    ::_exit(1);
}

[[noreturn]] void Park()
{
    if (OnMainThread())
        gMainStopped = true;
    for (;;) {
        timespec t{1, 0};
        ::nanosleep(&t, nullptr);
    }
}

void StartDeadline()
{
    if (gDeadlineSet.exchange(true))
        return;
    std::thread([] {
        std::this_thread::sleep_for(kDeadline);
        SayLoss("");
        Write("the player's files could not be written in time after the display was lost\n");
        ::_exit(1);
    }).detach();
}

// The one thread that claims the loss writes the player's files and ends the process.
[[noreturn]] void Serve()
{
    SayLoss("");
    StartDeadline();
    if (const DisplayLossSaver saver = gSaver.load())
        saver();
    std::fflush(nullptr);
    ::_exit(0);
}

void Watch(int fd)
{
    while (!gStopWatch.load()) {
        pollfd p{fd, POLLRDHUP, 0};
        if (::poll(&p, 1, kPollMs) > 0 && (p.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)))
            gLost = true;
        if (!gLost.load())
            continue;
        if (!gArmed.load())
            EndEarly();
        StartDeadline();
        // The main thread goes no further than its driver call or its next one: the files
        // are written here while it waits there.
        if (gMainStopped.load() || gInside.load() > 0) {
            if (!gClaimed.exchange(true))
                Serve();
            return;
        }
    }
}

} // namespace

bool IsDisplayLost()
{
    return gLost.load();
}

void NoteDisplayLost()
{
    gLost = true;
}

void NoteDisplayRefusal()
{
    gRefused = true;
}

void SetDisplayName(const char* name)
{
    // Said in the loss's message: printable ASCII only, and short.
    std::size_t n = 0;
    for (const char* c = name; c && *c && n + 1 < sizeof gName; ++c)
        gName[n++] = (*c >= 0x20 && *c < 0x7f) ? *c : '?';
    gName[n] = '\0';
}

void SetDisplayLossSaver(DisplayLossSaver saver)
{
    gSaver = saver;
}

void WatchDisplayConnection(int fd)
{
    if (fd < 0 || gWatching.exchange(true))
        return;
    gMainThread = pthread_self();
    gMainKnown = true;
    gFd = fd;
    gStopWatch = false;
    gWatch = std::thread(&Watch, fd);
}

void StopDisplayWatch()
{
    if (!gWatching.load())
        return;
    gStopWatch = true;
    if (gWatch.joinable())
        gWatch.join();
    gFd = -1;
    gWatching = false;
}

void ArmDisplayLoss()
{
    gArmed = true;
}

bool IsDisplayLossArmed()
{
    return gArmed.load();
}

void ServeDisplayLoss()
{
    if (!gLost.load())
        return;
    // Another thread's work goes on: the main thread or the watch writes the files.
    if (gMainKnown.load() && !OnMainThread())
        return;
    if (!gArmed.load())
        EndEarly();
    if (!gClaimed.exchange(true))
        Serve();
    Park();
}

void StopForDisplayLoss()
{
    if (!gArmed.load())
        EndEarly();
    // Without the watch's thread nobody else would write the files.
    if (!gWatching.load() && !gClaimed.exchange(true))
        Serve();
    Park();
}

DriverGate::DriverGate()
{
    if (gLost.load())
        StopForDisplayLoss();
    ++gInside;
    // Noticed meanwhile: the watch may have seen no call under way.
    if (gLost.load())
        StopForDisplayLoss();
}

DriverGate::~DriverGate()
{
    --gInside;
    if (gLost.load())
        StopForDisplayLoss();
}

void StopIfFaultIsDisplayLoss()
{
    const int fd = gFd.load();
    if (!gLost.load() && fd >= 0 && (gInside.load() > 0 || gRefused.load())) {
        pollfd p{fd, POLLRDHUP, 0};
        if (::poll(&p, 1, kFaultWaitMs) > 0 && (p.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)))
            gLost = true;
    }
    if (!gLost.load())
        return;
    if (!gArmed.load())
        EndEarly();
    if (!gWatching.load()) {
        SayLoss("");
        ::_exit(1);
    }
    Park();
}

} // namespace platform
