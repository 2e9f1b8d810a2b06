#include "platform/MessageBox.h"

#include "platform/SdlWindowHandle.h"
#include "platform/Video.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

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
    if (IsVideoStarted()) {
        const std::vector<MessageButton> set = ButtonsOf(buttons);
        std::vector<SDL_MessageBoxButtonData> data;
        MessageAnswer onClose = MessageAnswer::None;
        for (const MessageButton& button : set) {
            Uint32 flags = 0;
            if (button.returnKey)
                flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            if (button.escapeKey) {
                flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
                onClose = button.answer;
            }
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
        if (SDL_ShowMessageBox(&box, &chosen) == 0) {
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
