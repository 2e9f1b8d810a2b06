#pragma once
// Handing an address or a document to the desktop's own programs.

#include <string>

// Handing an address or a document to the desktop's own programs.
namespace platform {

// Starts the desktop's opener with target as its one argument, through no shell, in a session
// of its own, and does not wait for it. True when the program started (whatever it then does
// with the target).
bool OpenWithDesktop(const std::string& target);

// The opener OpenWithDesktop starts: a path, or a name looked up on PATH; empty gives back
// the default, xdg-open.
void SetDesktopOpener(const std::string& program);

} // namespace platform
