#include "platform/SingleInstance.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

bool MakeAddress(const std::string& path, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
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
    if (mListenFd >= 0) {
        ::close(mListenFd);
        ::unlink(SocketPath().c_str());
    }
    if (mLockFd >= 0)
        ::close(mLockFd);
}

std::string SingleInstance::LockPath() const
{
    return mFolder + mName + ".lock";
}

std::string SingleInstance::SocketPath() const
{
    return mFolder + mName + ".sock";
}

bool SingleInstance::Acquire()
{
    if (mLockFd >= 0)
        return true;
    const int fd = ::open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    mLockFd = fd;

    // The lock is ours, so a socket file left behind by a crashed instance is stale.
    sockaddr_un addr;
    if (!MakeAddress(SocketPath(), addr))
        return true;
    ::unlink(SocketPath().c_str());
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return true;
    if (::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(sock, 4) != 0) {
        ::close(sock);
        return true;
    }
    mListenFd = sock;
    return true;
}

bool SingleInstance::NotifyRunning(std::uint32_t note)
{
    sockaddr_un addr;
    if (!MakeAddress(SocketPath(), addr))
        return false;
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return false;
    bool sent = false;
    if (::connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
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
