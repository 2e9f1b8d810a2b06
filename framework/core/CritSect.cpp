/*
 * Builds the lock, the event and thread starting on the standard library's recursive mutex,
 * condition variable and detached threads. The event guards its flag with a private mutex, so
 * signalling does not need the lock that the waiter gives up. A new thread's priority is mapped on
 * the starting thread but applied on the new one, before its work runs.
 */
#include "framework/core/CritSect.h"

#include "platform/Threads.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace Brio {

CritSect::CritSect() : mMutex(std::make_unique<std::recursive_mutex>()) {}

CritSect::~CritSect() = default;

void CritSect::Lock()
{
    mMutex->lock();
}

void CritSect::Unlock()
{
    mMutex->unlock();
}

struct ThreadEvent::State {
    std::mutex mutex;
    std::condition_variable cond;
    bool signalled = false;
};

ThreadEvent::ThreadEvent() : mState(std::make_unique<State>()) {}

ThreadEvent::~ThreadEvent() = default;

// Unlock gives up one level only: a caller holding the lock twice would keep other threads out for
// the whole wait.
void ThreadEvent::Wait(CritSect& lock, float seconds)
{
    // 0.0015 seconds gives 1 ms; zero and negative times give 0.
    const auto ms = std::chrono::milliseconds(seconds > 0.0f ? static_cast<long long>(seconds * 1000.0f) : 0);
    lock.Unlock();
    {
        std::unique_lock<std::mutex> guard(mState->mutex);
        // The flag is tested before sleeping, so a Signal sent since the Unlock above is not lost.
        mState->cond.wait_for(guard, ms, [this] { return mState->signalled; });
        mState->signalled = false;
    }
    lock.Lock();
}

void ThreadEvent::Signal()
{
    {
        std::lock_guard<std::mutex> guard(mState->mutex);
        mState->signalled = true;
    }
    mState->cond.notify_one();
}

namespace {

// Thread priorities become nice values of the calling thread.
int NiceForPriority(int priority)
{
    // A lower nice value means more processor time, so the signs are reversed: 1 gives -5, 5 gives
    // -10.
    switch (priority) {
    case -15: return 19;
    case -2: return 10;
    case -1: return 5;
    case 0: return 0;
    case 1: return -5;
    default: return priority > 0 ? -10 : 19;
    }
}

} // namespace

bool StartThread(void (*function)(void*), void* argument, int priority)
{
    const bool setPriority = SupportsThreadPriority();
    const int mapped = MapThreadPriority(priority);
    try {
        std::thread([function, argument, setPriority, mapped] {
            if (setPriority)
                SetCurrentThreadPriority(mapped);
            function(argument);
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void SetCurrentThreadPriority(int priority)
{
    platform::SetCurrentThreadNice(NiceForPriority(priority));
}

bool SupportsThreadPriority()
{
    return true;
}

int MapThreadPriority(int priority)
{
    if (priority < -2)
        return -15;
    if (priority >= 2)
        return 2;
    return priority;
}

} // namespace Brio
