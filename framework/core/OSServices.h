#pragma once
// Time, screen size, clipboard, sleeping and message boxes.

#include <cstdarg>
#include <cstdio>
#include <string>

namespace platform {
class Window;
}

namespace Brio {

// Time, screen size, clipboard, sleeping and message boxes, held by the service registry.
class OSServices {
public:
    virtual ~OSServices() = default;

    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // Seconds since the system started, from a monotonic clock that never wraps.
    virtual double GetTime() = 0;
    virtual int GetScreenWidth() = 0;
    virtual int GetScreenHeight() = 0;
    // Wide text (UTF-16 code units) on the clipboard; empty when there is none.
    virtual std::wstring GetClipboardText() = 0;
    // Places 8-bit text (one byte per character) on the clipboard.
    virtual void SetClipboardText(const std::string& text) = 0;
    virtual void Sleep(int milliseconds) = 0;
    // A modal message box owned by the main window; returns when the user closes it.
    virtual void ShowMessage(std::string text) = 0;
    // The main window: set by the main loop once it exists, cleared when it goes.
    virtual void SetWindow(platform::Window* window) = 0;
};

class WinServices : public OSServices {
public:
    WinServices();

    // Starts the video system; throws std::runtime_error when it cannot be started.
    void Init() override;
    void Shutdown() override;
    double GetTime() override;
    int GetScreenWidth() override;
    int GetScreenHeight() override;
    std::wstring GetClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    void Sleep(int milliseconds) override;
    void ShowMessage(std::string text) override;
    void SetWindow(platform::Window* window) override { mWindow = window; }

    platform::Window* GetWindow() const { return mWindow; }
    // The program's module handle, taken at construction; nothing in the game asks for it.
    const void* GetInstance() const { return mInstance; }

private:
    platform::Window* mWindow = nullptr;
    const void* mInstance = nullptr;
    bool mVideoStarted = false;
};

// Thin wrappers over the C library and the operating system.
void SleepMs(int milliseconds);
// Writes the current folder (with its terminating 0) into buffer; returns its length, or 0
// when it does not fit or cannot be had.
int GetCurrentDir(int bufferLength, char* buffer);
bool SetCurrentDir(const char* path);
bool MakeDir(const char* path);
bool RemoveFile(const char* path);
// Case-insensitive comparisons; case folding is ASCII-only, whatever the locale.
int StrICmp(const char* a, const char* b);
int StrNICmp(const char* a, const char* b, std::size_t count);
int WcsICmp(const wchar_t* a, const wchar_t* b);
int VSNPrintF(char* buffer, std::size_t size, const char* format, va_list args);
// The opened file, or null on any failure.
FILE* FOpen(const char* path, const char* mode);
// The running program's file name without folder and extension.
std::string GetExeName();
// Writes the current folder with its terminating 0 into buffer: buffer, or null when it does
// not fit in size bytes or cannot be had.
char* GetCwd(char* buffer, int size);

// Flags of ShowMessageBox: one set of buttons, plus a warning or an error icon (information
// when neither).
constexpr int kMessageBoxOk = 0;
constexpr int kMessageBoxOkCancel = 1;
constexpr int kMessageBoxYesNo = 2;
constexpr int kMessageBoxYesNoCancel = 3;
constexpr int kMessageBoxWarningIcon = 0x10;
constexpr int kMessageBoxErrorIcon = 0x20;
// Results of ShowMessageBox: the button chosen, or none when no box could be shown.
constexpr int kMessageBoxNoAnswer = 0;
constexpr int kMessageBoxAnswerOk = 1;
constexpr int kMessageBoxAnswerCancel = 2;
constexpr int kMessageBoxAnswerYes = 3;
constexpr int kMessageBoxAnswerNo = 4;

// A modal message box owned by the window (none when null) with the 8-bit text and caption and
// the buttons the flags ask for; returns the button chosen (closing the box chooses Cancel,
// else No, else OK). Without a display the caption and text go to standard error and the
// result is kMessageBoxNoAnswer.
int ShowMessageBox(platform::Window* window, const char* text, const char* caption, int flags);

// Starts the desktop's opener for the text (an address or a file), given to it as one argument
// and through no shell; true when the opener started.
bool OpenURL(const char* text);

} // namespace Brio
