#include "platform/MessageBox.h"
#include "platform/Signals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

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

namespace {

// A box as the desktop's is drawn: a process started on the calling thread, waited for there,
// the wait taken up again when a signal interrupts it. Its exit status, or -1.
int ShowBoxProcess(const char* seconds)
{
    const pid_t box = ::fork();
    if (box == 0) {
        ::execl("/bin/sleep", "sleep", seconds, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    pid_t waited = -1;
    do {
        waited = ::waitpid(box, &status, 0);
    } while (waited == -1 && errno == EINTR);
    return waited == box && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// A request to end while a box is open ends the box's process within a moment; without one
// the box stays until it is closed, and its process is left alone.
TEST(MessageBox, ARequestToEndClosesAnOpenBoxAndNothingElse)
{
    platform::InstallTerminationHandlers();
    const struct {
        bool stop;
        const char* seconds;
        bool ended;
        int status;
    } cases[] = {
        {false, "0.3", false, 0},
        {true, "30", true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        platform::ClearTerminationRequest();
        std::thread sender;
        if (c.stop)
            sender = std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ::kill(::getpid(), SIGTERM);
            });
        int status = -2;
        const auto start = std::chrono::steady_clock::now();
        const bool ended = platform::RunBoxUntilTermination([&] { status = ShowBoxProcess(c.seconds); });
        const auto took = std::chrono::steady_clock::now() - start;
        if (sender.joinable())
            sender.join();
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(status, c.status);
        EXPECT_LT(took, std::chrono::seconds(5));
    }
    platform::ClearTerminationRequest();
}

// Once the program is asked to end, a question opens no box: it is written to standard error
// and answered as the Escape button would.
TEST(MessageBox, AQuestionAfterARequestToEndTakesTheEscapeAnswer)
{
    platform::InstallTerminationHandlers();
    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(platform::TerminationRequested());
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::AskMessageBox("Question", "Save?", nullptr, MessageButtons::YesNoCancel,
                                      platform::MessageIcon::Warning),
              MessageAnswer::Cancel);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Question: Save?\n");
    platform::ClearTerminationRequest();
}
