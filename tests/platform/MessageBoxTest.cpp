#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

using platform::MessageAnswer;
using platform::MessageButtons;

// Each set shows its buttons in order; Return takes the first, and Escape (or closing the box)
// the one that declines: Cancel where there is one, else No, else OK.
TEST(MessageBox, EachSetHasItsButtonsAndOneButtonForReturnAndForEscape)
{
    const struct {
        MessageButtons set;
        std::string labels;
        MessageAnswer onReturn;
        MessageAnswer onEscape;
    } cases[] = {
        {MessageButtons::Ok, "OK", MessageAnswer::Ok, MessageAnswer::Ok},
        {MessageButtons::OkCancel, "OK,Cancel", MessageAnswer::Ok, MessageAnswer::Cancel},
        {MessageButtons::YesNo, "Yes,No", MessageAnswer::Yes, MessageAnswer::No},
        {MessageButtons::YesNoCancel, "Yes,No,Cancel", MessageAnswer::Yes, MessageAnswer::Cancel},
    };
    for (const auto& c : cases) {
        std::string labels;
        int returns = 0, escapes = 0;
        for (const platform::MessageButton& button : platform::ButtonsOf(c.set)) {
            labels += (labels.empty() ? "" : ",") + std::string(button.label);
            if (button.returnKey) {
                ++returns;
                EXPECT_EQ(button.answer, c.onReturn) << c.labels;
            }
            if (button.escapeKey) {
                ++escapes;
                EXPECT_EQ(button.answer, c.onEscape) << c.labels;
            }
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(returns, 1) << c.labels;
        EXPECT_EQ(escapes, 1) << c.labels;
    }
}
