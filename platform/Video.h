#pragma once
// The video system: windows, displays, events, clipboard, message boxes.

#include "platform/DisplayLoss.h"

#include <string>

struct SDL_Window;

// The video system (windows, displays, events, clipboard, message boxes). Started once by
// the OS services and stopped by them; the calls below need it started unless said.
namespace platform {

// Starts the video system; counted, so every successful start needs a StopVideo. On
// failure returns false and error tells why: among others when no display can be reached
// (SDL's stand-ins for one are taken only when SDL_VIDEODRIVER names them).
bool StartVideo(std::string& error);
void StopVideo();
bool IsVideoStarted();

// For platform code, once the window exists: its display's connection is watched, so that its
// loss is noticed from the connection itself (platform/DisplayLoss.h).
void WatchDisplayOf(SDL_Window* window);

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Size of the primary screen in pixels (0, 0 when unknown).
void ScreenSize(int& width, int& height);

// The part of the primary screen that windows may use (without panels and docks).
Rect WorkArea();

// Text on the clipboard as UTF-8 (empty when there is none or it cannot be read).
std::string GetClipboardUtf8();
void SetClipboardUtf8(const std::string& text);

} // namespace platform
