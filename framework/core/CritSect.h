#pragma once
// The framework's re-entrant lock.

#include <condition_variable>
#include <memory>
#include <mutex>

namespace Brio {

// The framework's one lock: re-entrant (the holder may take it again; it is free once every
// Lock has its Unlock), no time-out, no try-lock. Users pair Lock and Unlock themselves.
class CritSect {
public:
    CritSect();
    ~CritSect();
    CritSect(const CritSect&) = delete;
    CritSect& operator=(const CritSect&) = delete;

    void Lock();
    void Unlock();

private:
    std::unique_ptr<std::recursive_mutex> mMutex;
};

// An auto-reset event, not signalled at first: one Signal releases one waiter, or stays set
// until the next Wait when nobody waits.
class ThreadEvent {
public:
    ThreadEvent();
    ~ThreadEvent();
    ThreadEvent(const ThreadEvent&) = delete;
    ThreadEvent& operator=(const ThreadEvent&) = delete;

    // The caller holds lock. It is given up for the wait and taken again before returning.
    // Waits at most seconds (truncated to whole milliseconds; 0 polls). Whether the event came
    // or the time ran out is not reported; either way the event is clear afterwards.
    void Wait(CritSect& lock, float seconds);
    void Signal();

private:
    struct State;
    std::unique_ptr<State> mState;
};

// Starts a detached thread running function(argument) at the given priority (-2 lowest ..
// 2 highest, 0 normal; see MapThreadPriority). False when the thread cannot be created.
// Nothing can join the thread: whoever needs to know that the work is done keeps a flag.
bool StartThread(void (*function)(void*), void* argument, int priority);

// Sets the calling thread's priority (-15 idle, -2 .. 2). Best effort: raising a priority
// above normal needs rights an ordinary user may not have, and is then left as it is.
void SetCurrentThreadPriority(int priority);

bool SupportsThreadPriority();

// Below -2 gives -15 (idle); -2 .. 1 give themselves; 2 and above give 2 (highest).
int MapThreadPriority(int priority);

} // namespace Brio
