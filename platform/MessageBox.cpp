#include "platform/MessageBox.h"

#include "platform/SdlWindowHandle.h"
#include "platform/Signals.h"
#include "platform/Video.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {
namespace {

// The parent of a process as /proc says; -1 when it cannot be read.
long ParentOf(const std::string& pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const std::size_t close = line.rfind(')');
    char state = 0;
    long parent = -1;
    if (close == std::string::npos || std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2)
        return -1;
    return parent;
}

// The processes whose parent is this one.
std::vector<pid_t> OwnChildren()
{
    std::vector<pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return children;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(proc)) {
        if (std::isdigit(static_cast<unsigned char>(entry->d_name[0])) && ParentOf(entry->d_name) == self)
            children.push_back(static_cast<pid_t>(std::atol(entry->d_name)));
    }
    ::closedir(proc);
    return children;
}

// Kills a child through a descriptor of the process itself: a child reaped meanwhile (the
// toolkit waits for it) and its number taken by another process is not hit. The descriptor
// is opened first, then the process it names is checked to be still this one's child.
void KillChild(pid_t child)
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (fd < 0)
        return;
    if (ParentOf(std::to_string(child)) == ::getpid())
        ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
    ::close(fd);
}

// X11's message box is drawn by a child process the toolkit forks, and the call waits for that
// child, through signals. While the box shows, this watch ends the child once the program is
// asked to end, so that the call returns and the program can end.
class BoxWatch {
public:
    // Returns once the watch waits: the toolkit forks while it does, and a thread caught
    // starting (inside the allocator) at the fork would leave the child locked.
    BoxWatch() : mBefore(OwnChildren()), mThread([this] { Watch(); })
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mWake.wait(lock, [this] { return mWaiting; });
    }
    ~BoxWatch()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mWake.notify_all();
        mThread.join();
    }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mWaiting = true;
        mWake.notify_all();
        while (!mWake.wait_for(lock, std::chrono::milliseconds(50), [this] { return mDone; })) {
            if (!TerminationRequested())
                continue;
            // The child keeps the program's handlers, which only note a termination request.
            for (const pid_t child : OwnChildren())
                if (std::find(mBefore.begin(), mBefore.end(), child) == mBefore.end())
                    KillChild(child);
        }
    }

    const std::vector<pid_t> mBefore;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mWaiting = false;
    bool mDone = false;
    std::thread mThread;
};

} // namespace

void ShowMessageBox(const std::string& captionUtf8, const std::string& textUtf8,
                    const Window* owner)
{
    AskMessageBox(captionUtf8, textUtf8, owner, MessageButtons::Ok, MessageIcon::Information);
}

std::vector<MessageButton> ButtonsOf(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return {{MessageAnswer::Ok, "OK", true, false},
                {MessageAnswer::Cancel, "Cancel", false, true}};
    case MessageButtons::YesNo:
        return {{MessageAnswer::Yes, "Yes", true, false}, {MessageAnswer::No, "No", false, true}};
    case MessageButtons::YesNoCancel:
        return {{MessageAnswer::Yes, "Yes", true, false},
                {MessageAnswer::No, "No", false, false},
                {MessageAnswer::Cancel, "Cancel", false, true}};
    case MessageButtons::Ok:
        break;
    }
    return {{MessageAnswer::Ok, "OK", true, true}};
}

MessageAnswer AskMessageBox(const std::string& captionUtf8, const std::string& textUtf8,
                            const Window* owner, MessageButtons buttons, MessageIcon icon)
{
    // A program asked to end shows no box: it would wait for an answer nobody gives. Nor does
    // a lost display.
    if (IsVideoStarted() && !TerminationRequested() && !IsDisplayLost()) {
        const std::vector<MessageButton> set = ButtonsOf(buttons);
        std::vector<SDL_MessageBoxButtonData> data;
        MessageAnswer onClose = MessageAnswer::None;
        for (const MessageButton& button : set) {
            Uint32 flags = 0;
            if (button.returnKey)
                flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            if (button.escapeKey) {
                flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
                onClose = button.answer;
            }
            data.push_back({flags, static_cast<int>(button.answer), button.label});
        }
        const Uint32 kind = icon == MessageIcon::Error     ? SDL_MESSAGEBOX_ERROR
                            : icon == MessageIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                           : SDL_MESSAGEBOX_INFORMATION;
        SDL_MessageBoxData box{};
        box.flags = kind | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        box.window = owner ? GetSdlWindow(*owner) : nullptr;
        box.title = captionUtf8.c_str();
        box.message = textUtf8.c_str();
        box.numbuttons = static_cast<int>(data.size());
        box.buttons = data.data();
        int chosen = -1;
        int shown = -1;
        {
            const BoxWatch watch;
            shown = SDL_ShowMessageBox(&box, &chosen);
        }
        if (shown == 0) {
            // -1: the box was closed without a button.
            for (const MessageButton& button : set)
                if (chosen == static_cast<int>(button.answer))
                    return button.answer;
            return onClose;
        }
    }
    std::fprintf(stderr, "%s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
    return MessageAnswer::None;
}

} // namespace platform
