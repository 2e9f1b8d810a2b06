#pragma once

// Message boxes: a message to read, or a question with a set of buttons.

#include <functional>
#include <string>
#include <vector>

namespace platform {

class Window;

// A modal message box with one OK button, owned by the window when one is given; returns
// when the user closes it, or when the program is asked to end (TerminationRequested) while
// it is open. Without a display, or once the program is asked to end, the message goes to
// standard error.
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
// the button chosen (closing the box chooses the Escape button). When the program is asked to
// end while the box is open, the box goes and the answer is the Escape button's, as if the
// box were closed. Without a display the message goes to standard error and the answer is
// None; once the program is asked to end, no box opens: the message goes to standard error
// and the answer is the Escape button's.
MessageAnswer AskMessageBox(const std::string& captionUtf8, const std::string& textUtf8,
                            const Window* owner, MessageButtons buttons, MessageIcon icon);

// Runs show(), which waits on the calling thread for a box drawn by a process that this
// thread starts (the desktop's message box runs so). When the program is asked to end while
// show() runs, the processes the calling thread started are ended, so that show() returns.
// True when a process was ended so.
bool RunBoxUntilTermination(const std::function<void()>& show);

} // namespace platform
