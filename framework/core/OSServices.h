#pragma once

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

private:
    platform::Window* mWindow = nullptr;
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

} // namespace Brio
