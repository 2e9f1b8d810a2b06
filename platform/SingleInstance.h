#pragma once

#include <cstdint>
#include <string>

// One running instance per user: a lock file held by the running instance and a local
// socket on which it hears from later starts. Both live in a folder of the user's own.
namespace platform {

class SingleInstance {
public:
    // folder: where the lock file (name + ".lock") and the socket (name + ".sock") live.
    SingleInstance(std::string folder, std::string name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when no other instance holds the lock; this instance then holds it and listens.
    // Also true when the lock file cannot be made at all (nothing to compete with).
    bool Acquire();

    // Sends a note to the instance that holds the lock. False when it cannot be reached.
    bool NotifyRunning(std::uint32_t note);

    // A note sent by a later start, without waiting; false when none came.
    bool PollNote(std::uint32_t& note);

private:
    std::string LockPath() const;
    std::string SocketPath() const;

    std::string mFolder;
    std::string mName;
    int mLockFd = -1;
    int mListenFd = -1;
};

} // namespace platform
