#include "platform/SingleInstance.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::size_t kMaxNameBytes = 80;

std::uint64_t Fnv1a64(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// An abstract-namespace address: a leading 0 byte, then the name (at most kMaxNameBytes of
// it), '-' and a hash of the folder's real path, so the same folder reached by any path gives
// the same address and the address never outgrows sun_path.
socklen_t MakeAddress(const std::string& folder, const std::string& name, sockaddr_un& addr)
{
    std::string real = folder;
    while (real.size() > 1 && real.back() == '/')
        real.pop_back();
    if (char* resolved = ::realpath(folder.c_str(), nullptr)) {
        real = resolved;
        std::free(resolved);
    }
    static const char kHex[] = "0123456789abcdef";
    std::string text = name.substr(0, kMaxNameBytes) + '-';
    const std::uint64_t hash = Fnv1a64(real);
    for (int shift = 60; shift >= 0; shift -= 4)
        text += kHex[(hash >> shift) & 0xF];

    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    static_assert(kMaxNameBytes + 18 < sizeof addr.sun_path, "the name always fits");
    std::memcpy(addr.sun_path + 1, text.data(), text.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + text.size());
}

} // namespace

SingleInstance::SingleInstance(std::string folder, std::string name)
    : mFolder(std::move(folder)), mName(std::move(name))
{
    if (!mFolder.empty() && mFolder.back() != '/')
        mFolder += '/';
}

SingleInstance::~SingleInstance()
{
    if (mListenFd >= 0)
        ::close(mListenFd);
    if (mLockFd >= 0)
        ::close(mLockFd);
}

std::string SingleInstance::LockPath() const
{
    return mFolder + mName + ".lock";
}

void SingleInstance::AddProblem(const std::string& what, int error)
{
    if (!mProblems.empty())
        mProblems += '\n';
    mProblems += what + ": " + std::generic_category().message(error);
}

SingleInstance::Claim SingleInstance::Acquire()
{
    if (mLockFd >= 0)
        return Claim::First;
    mProblems.clear();

    const int fd = ::open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Without its folder there is no lock file to take, and the folder's own problem is
        // the caller's to tell: the socket alone keeps the instance.
        if (errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG)
            AddProblem("cannot create the lock file " + LockPath(), errno);
    } else if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        mLockFd = fd;
    } else {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Claim::Running;
        AddProblem("cannot lock the lock file " + LockPath(), error);
    }
    const bool locked = mLockFd >= 0;

    sockaddr_un addr;
    const socklen_t length = MakeAddress(mFolder, mName, addr);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        AddProblem("cannot open the instance socket", errno);
        return locked ? Claim::First : Claim::Unknown;
    }
    if (::bind(sock, reinterpret_cast<sockaddr*>(&addr), length) != 0) {
        const int error = errno;
        ::close(sock);
        // A taken name is the running instance, even when this one holds a lock: a lock file
        // made anew (its folder was deleted and made again) locks a file the first one no
        // longer holds.
        if (error == EADDRINUSE) {
            if (mLockFd >= 0) {
                ::close(mLockFd);
                mLockFd = -1;
            }
            mProblems.clear();
            return Claim::Running;
        }
        AddProblem("cannot name the instance socket", error);
        return locked ? Claim::First : Claim::Unknown;
    }
    if (::listen(sock, 4) != 0) {
        AddProblem("cannot listen on the instance socket", errno);
        ::close(sock);
        return locked ? Claim::First : Claim::Unknown;
    }
    mListenFd = sock;
    return Claim::First;
}

bool SingleInstance::NotifyRunning(std::uint32_t note)
{
    sockaddr_un addr;
    const socklen_t length = MakeAddress(mFolder, mName, addr);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return false;
    bool sent = false;
    if (::connect(sock, reinterpret_cast<sockaddr*>(&addr), length) == 0)
        sent = ::send(sock, &note, sizeof note, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof note);
    ::close(sock);
    return sent;
}

bool SingleInstance::PollNote(std::uint32_t& note)
{
    if (mListenFd < 0)
        return false;
    while (true) {
        const int client = ::accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return false;
        // An abstract name has no file permissions: only the same user is heard.
        ucred peer{};
        socklen_t peerLength = sizeof peer;
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) != 0 ||
            peer.uid != ::getuid()) {
            ::close(client);
            continue;
        }
        // The sender writes its few bytes before closing; wait for them briefly.
        timeval timeout{0, 200000};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::uint32_t value = 0;
        const ssize_t n = ::recv(client, &value, sizeof value, MSG_WAITALL);
        ::close(client);
        if (n == static_cast<ssize_t>(sizeof value)) {
            note = value;
            return true;
        }
    }
}

} // namespace platform
