#pragma once

// Message boxes: a message to read, or a question with a set of buttons.

#include <string>
#include <vector>

namespace platform {

class Window;

// A modal message box with one OK button, owned by the window when one is given; returns
// when the user closes it. Without a display the message goes to standard error.
void ShowMessageBox(const std::string& captionUtf8, const std::string& textUtf8,
                    const Window* owner);

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { Information, Warning, Error };
// The button the user chose; None when no box could be shown.
enum class MessageAnswer { None, Ok, Cancel, Yes, No };

struct MessageButton {
    MessageAnswer answer;
    const char* label;
    bool returnKey;  // chosen by Return
    bool escapeKey;  // chosen by Escape and by closing the box
};

// The buttons of a set, left to right.
std::vector<MessageButton> ButtonsOf(MessageButtons buttons);

// A modal message box with the set's buttons, owned by the window when one is given; returns
// the button chosen (closing the box chooses the Escape button). Without a display the
// message goes to standard error and the answer is None.
MessageAnswer AskMessageBox(const std::string& captionUtf8, const std::string& textUtf8,
                            const Window* owner, MessageButtons buttons, MessageIcon icon);

} // namespace platform
