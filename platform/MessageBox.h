#pragma once

#include <string>

namespace platform {

class Window;

// A modal message box with one OK button, owned by the window when one is given; returns
// when the user closes it. Without a display the message goes to standard error.
void ShowMessageBox(const std::string& captionUtf8, const std::string& textUtf8,
                    const Window* owner);

} // namespace platform
