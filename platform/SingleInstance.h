#pragma once
// One running instance per user folder.

#include <cstdint>
#include <string>

// One running instance per user folder: a lock file in that folder held by the running
// instance, and a local socket in the abstract namespace (named after the folder, so its name
// always fits) on which it hears from later starts. The socket's name is exclusive too: a
// taken name is the running instance, whatever became of the lock file, and it stands in for
// the lock when the lock file cannot be used.
namespace platform {

class SingleInstance {
public:
    enum class Claim {
        First,    // no other instance runs: this one holds the lock and listens
        Running,  // another instance holds the lock or listens on the socket
        Unknown,  // neither the lock file nor the socket could be used
    };

    // folder: where the lock file (name + ".lock") lives; the socket's name is made from the
    // folder's real path and name.
    SingleInstance(std::string folder, std::string name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Claims the instance. Problems() then says what could not be used and why.
    Claim Acquire();
    const std::string& Problems() const { return mProblems; }

    // Sends a note to the instance that listens. False when it cannot be reached.
    bool NotifyRunning(std::uint32_t note);

    // A note sent by a later start of the same user, without waiting; false when none came.
    bool PollNote(std::uint32_t& note);

private:
    std::string LockPath() const;
    void AddProblem(const std::string& what, int error);

    std::string mFolder;
    std::string mName;
    int mLockFd = -1;
    int mListenFd = -1;
    std::string mProblems;
};

} // namespace platform
