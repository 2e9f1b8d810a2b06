#pragma once
// The video system: windows, displays, events, clipboard, message boxes.

#include <string>

struct SDL_Window;

// The video system (windows, displays, events, clipboard, message boxes). Started once by
// the OS services and stopped by them; the calls below need it started unless said.
namespace platform {

// Starts the video system; counted, so every successful start needs a StopVideo. On
// failure returns false and error tells why.
bool StartVideo(std::string& error);
void StopVideo();
bool IsVideoStarted();

// Whether the connection to the window system went away (its X server ended). From then on
// the window calls do nothing and StopVideo leaves the video system as it is: they would wait
// for answers that never come. The loss also counts as a termination request.
bool IsDisplayLost();

// For platform code, once the window's device stands: from then a loss of the window's display
// is noted and the program ends in order. Before then a loss ends the process at once, after
// its message, with exit status 1: the window's set-up cannot go on without the display.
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
