#include "platform/MessageBox.h"

#include "platform/SdlWindowHandle.h"
#include "platform/Signals.h"
#include "platform/Video.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {
namespace {

// How often a box's wait looks for a request to end.
constexpr auto kStopLookPeriod = std::chrono::milliseconds(50);

pid_t CurrentThreadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// The processes the thread started and that have not been waited for, as the kernel lists them.
std::vector<pid_t> ChildrenOf(pid_t thread)
{
    std::vector<pid_t> children;
    std::ifstream list("/proc/self/task/" + std::to_string(thread) + "/children");
    long pid = 0;
    while (list >> pid)
        children.push_back(static_cast<pid_t>(pid));
    return children;
}

// Ends the thread's child processes. Each is signalled through a handle taken while it is
// still listed as the thread's child (not yet waited for), so that a process number given
// again after the child's end is never hit. True when one was signalled.
bool EndChildrenOf(pid_t thread)
{
    bool ended = false;
    for (const pid_t child : ChildrenOf(thread)) {
        const int handle = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
        if (handle < 0)
            continue;
        bool listed = false;
        for (const pid_t again : ChildrenOf(thread))
            listed = listed || again == child;
        // SIGKILL: a box drawn by a copy of this process handles SIGTERM as this one does.
        if (listed && ::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0) == 0)
            ended = true;
        ::close(handle);
    }
    return ended;
}

} // namespace

bool RunBoxUntilTermination(const std::function<void()>& show)
{
    const pid_t thread = CurrentThreadId();
    std::mutex lock;
    std::condition_variable wake;
    bool shown = false;
    bool ended = false;
    std::thread watch([&] {
        std::unique_lock<std::mutex> hold(lock);
        while (!shown) {
            // A box process started after a look is ended at the next.
            if (TerminationRequested() && EndChildrenOf(thread))
                ended = true;
            wake.wait_for(hold, kStopLookPeriod);
        }
    });
    show();
    {
        const std::lock_guard<std::mutex> hold(lock);
        shown = true;
    }
    wake.notify_one();
    watch.join();
    return ended;
}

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
    const std::vector<MessageButton> set = ButtonsOf(buttons);
    MessageAnswer onClose = MessageAnswer::None;
    for (const MessageButton& button : set)
        if (button.escapeKey)
            onClose = button.answer;
    // The program is ending: no box holds it up.
    if (TerminationRequested()) {
        std::fprintf(stderr, "%s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
        return onClose;
    }
    if (IsVideoStarted()) {
        std::vector<SDL_MessageBoxButtonData> data;
        for (const MessageButton& button : set) {
            Uint32 flags = 0;
            if (button.returnKey)
                flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            if (button.escapeKey)
                flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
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
        // SDL draws the box in a process of its own (X11, Wayland) on the calling thread, as its
        // documentation asks; a request to end ends that process.
        if (RunBoxUntilTermination([&] { shown = SDL_ShowMessageBox(&box, &chosen); }))
            return onClose;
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
