/*
 * Puts the framework's system calls on top of the platform layer: video start and stop, time,
 * clipboard, folders, message boxes and text comparison. Most functions only check or convert
 * their arguments before passing them on, and turn the platform's answer into the framework's own
 * values. The one state kept here is whether video was started, which makes repeated Init and
 * Shutdown calls harmless.
 */
#include "framework/core/OSServices.h"

#include "framework/core/StringUtils.h"
#include "framework/core/WideText.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/ProgramHandle.h"
#include "platform/Video.h"

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace Brio {

WinServices::WinServices() : mInstance(platform::ProgramHandle()) {}

void WinServices::Init()
{
    if (mVideoStarted)
        return;
    std::string error;
    if (!platform::StartVideo(error))
        throw std::runtime_error("cannot start the video system: " + error);
    // Set only after success, so Init can be tried again after a failure and Shutdown then has
    // nothing to stop.
    mVideoStarted = true;
}

void WinServices::Shutdown()
{
    if (!mVideoStarted)
        return;
    mVideoStarted = false;
    platform::StopVideo();
}

double WinServices::GetTime()
{
    // The steady clock counts from the system's start and never wraps.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Whole microseconds become seconds with a fraction: 1500000 gives 1.5.
    return static_cast<double>(
               std::chrono::duration_cast<std::chrono::microseconds>(since).count()) /
           1.0e6;
}

int WinServices::GetScreenWidth()
{
    int w = 0, h = 0;
    platform::ScreenSize(w, h);
    return w;
}

int WinServices::GetScreenHeight()
{
    int w = 0, h = 0;
    platform::ScreenSize(w, h);
    return h;
}

std::wstring WinServices::GetClipboardText()
{
    return Utf8ToUtf16(platform::GetClipboardUtf8());
}

void WinServices::SetClipboardText(const std::string& text)
{
    // The text is taken as Latin-1, one byte per character, unlike ShowMessage, which accepts
    // UTF-8.
    platform::SetClipboardUtf8(Latin1ToUtf8(text));
}

void WinServices::Sleep(int milliseconds)
{
    SleepMs(milliseconds);
}

void WinServices::ShowMessage(std::string text)
{
    // Paths and texts in a message are UTF-8 already; only what is not goes through as 8-bit.
    platform::ShowMessageBox("2D Game Message", ValidUtf8(text), mWindow);
}

void SleepMs(int milliseconds)
{
    // A negative time becomes 0; cast directly, it would turn into a very long unsigned wait.
    platform::SleepMilliseconds(milliseconds > 0 ? static_cast<std::uint32_t>(milliseconds) : 0);
}

int GetCurrentDir(int bufferLength, char* buffer)
{
    const std::string dir = platform::CurrentDirectory();
    // The terminator needs room too: a path of 10 characters takes a buffer of 11. On failure the
    // buffer is left untouched, and on success the length returned excludes the terminator.
    if (dir.empty() || bufferLength <= 0 || dir.size() + 1 > static_cast<std::size_t>(bufferLength))
        return 0;
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<int>(dir.size());
}

bool SetCurrentDir(const char* path)
{
    return path && platform::ChangeDirectory(path);
}

bool MakeDir(const char* path)
{
    return path && platform::MakeDirectory(path, 0777);
}

bool RemoveFile(const char* path)
{
    return path && platform::RemoveFile(path);
}

namespace {

template <typename Char>
int FoldAscii(Char c)
{
    const auto u = static_cast<unsigned long>(c);
    // Only A to Z are folded; accented letters compare by their exact value, whatever the locale.
    return static_cast<int>(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
}

template <typename Char>
int CompareFolded(const Char* a, const Char* b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const int ca = FoldAscii(a[i]);
        const int cb = FoldAscii(b[i]);
        // Stops at the first difference or at a terminator both texts share. "abc" against "ABD"
        // gives -1; "ab" against "abc" gives 0 minus 'c', which is -99.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
    return 0;
}

} // namespace

int StrICmp(const char* a, const char* b)
{
    // Read as unsigned, bytes from 0x80 up sort after ASCII instead of before it. The largest
    // possible count means no limit, so both texts must be terminated.
    return CompareFolded(reinterpret_cast<const unsigned char*>(a),
                         reinterpret_cast<const unsigned char*>(b), static_cast<std::size_t>(-1));
}

int StrNICmp(const char* a, const char* b, std::size_t count)
{
    // Neither text needs a terminator within count characters; a count of 0 compares equal.
    return CompareFolded(reinterpret_cast<const unsigned char*>(a),
                         reinterpret_cast<const unsigned char*>(b), count);
}

int WcsICmp(const wchar_t* a, const wchar_t* b)
{
    return CompareFolded(a, b, static_cast<std::size_t>(-1));
}

int VSNPrintF(char* buffer, std::size_t size, const char* format, va_list args)
{
    // The result is the length the full text needs, so a value of size or more means the text was
    // cut. The caller cannot reuse args afterwards without restarting it.
    return std::vsnprintf(buffer, size, format, args);
}

FILE* FOpen(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    return std::fopen(path, mode);
}

std::string GetExeName()
{
    return GetFileName(platform::ExecutablePath(), true);
}

char* GetCwd(char* buffer, int size)
{
    // Tested before the cast, which would turn a negative size into a huge one.
    if (size <= 0)
        return nullptr;
    return platform::CurrentDirectoryInto(buffer, static_cast<std::size_t>(size));
}

int ShowMessageBox(platform::Window* window, const char* text, const char* caption, int flags)
{
    // The low four bits choose the buttons, the next two the icon.
    constexpr int kButtonsMask = 0x0F;
    platform::MessageButtons buttons = platform::MessageButtons::Ok;
    switch (flags & kButtonsMask) {
    case kMessageBoxOkCancel: buttons = platform::MessageButtons::OkCancel; break;
    case kMessageBoxYesNo: buttons = platform::MessageButtons::YesNo; break;
    case kMessageBoxYesNoCancel: buttons = platform::MessageButtons::YesNoCancel; break;
    // An unknown button code shows a plain OK box.
    default: break;
    }
    platform::MessageIcon icon = platform::MessageIcon::Information;
    // The error icon is tested first, so it wins when both tests would match.
    if (flags & kMessageBoxErrorIcon)
        icon = platform::MessageIcon::Error;
    else if (flags & kMessageBoxWarningIcon)
        icon = platform::MessageIcon::Warning;
    // The caption goes first here, the reverse of this function's own parameters; null texts
    // become empty ones.
    const platform::MessageAnswer answer = platform::AskMessageBox(
        ValidUtf8(caption ? caption : ""), ValidUtf8(text ? text : ""), window, buttons, icon);
    switch (answer) {
    case platform::MessageAnswer::Ok: return kMessageBoxAnswerOk;
    case platform::MessageAnswer::Cancel: return kMessageBoxAnswerCancel;
    case platform::MessageAnswer::Yes: return kMessageBoxAnswerYes;
    case platform::MessageAnswer::No: return kMessageBoxAnswerNo;
    case platform::MessageAnswer::None: break;
    }
    return kMessageBoxNoAnswer;
}

bool OpenURL(const char* text)
{
    // A null or empty address gives false without asking the desktop.
    return text && *text && platform::OpenWithDesktop(text);
}

} // namespace Brio
