// The application's screen stack: immediate and queued changes, what the screens are told, which
// one is shown, enabled and focused, the view the zoom manager gets, and the end of the game when
// the last screen goes.
#include "AppTestSupport.h"

#include "framework/graphics/Graphics.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

using namespace BrioTest;
using Brio::GameApp;

namespace {

// Cuts the text at each separator and trims spaces from both ends of a part. Parts that are empty
// or all spaces are dropped, so "push A; push B" gives "push A" and "push B", and doubled spaces
// between words add no empty word.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) {
        // With no character other than a space there is nothing to keep; the test against npos
        // also keeps substr from being called with an invalid start, which would throw.
        const std::size_t first = part.find_first_not_of(' ');
        if (first != std::string::npos)
            parts.push_back(part.substr(first, part.find_last_not_of(' ') - first + 1));
    }
    return parts;
}

// Lets a test write a series of stack changes as text: Run turns each step into a call on the
// application, and Describe turns the resulting stack back into text to compare. The screens are
// held here, so they outlive the application of a single case and can be used again by the next
// one.
class ScreenStackTest : public AppTest {
protected:
    // The three widths differ, so the width of the view in force tells which screen it was taken
    // from.
    ScreenStackTest()
    {
        screens["A"] = std::make_shared<StackScreen>("A", log, 1024.0);
        screens["B"] = std::make_shared<StackScreen>("B", log, 512.0);
        screens["C"] = std::make_shared<StackScreen>("C", log, 800.0);
    }

    // "push A", "push A replace", "pushD A", "pushD A replace", "remove A", "removeD A",
    // "pop", "popD", "bottomD", "update", separated by ';'.
    void Run(GameApp& app, const std::string& script)
    {
        // Split drops blank steps, so there is at least one word to read as the operation. An
        // unknown screen name throws from at(), while an unknown operation records a failure and
        // leaves only this method; the calling test goes on.
        for (const std::string& step : Split(script, ';')) {
            const std::vector<std::string> words = Split(step, ' ');
            const std::string& op = words.at(0);
            const bool replace = words.size() > 2 && words[2] == "replace";
            if (op == "push")
                app.PushScreen(screens.at(words.at(1)), replace);
            else if (op == "pushD")
                app.PushScreenDeferred(screens.at(words.at(1)), replace);
            else if (op == "remove")
                app.RemoveScreen(screens.at(words.at(1)).get());
            else if (op == "removeD")
                app.RemoveScreenDeferred(screens.at(words.at(1)).get());
            else if (op == "pop")
                app.PopScreen();
            else if (op == "popD")
                app.PopScreenDeferred();
            else if (op == "bottomD")
                app.PopToBottomDeferred();
            else if (op == "update")
                app.Update(0.1f);
            else
                FAIL() << "unknown step " << step;
        }
    }

    // Bottom first: "A(out)" left the manager under a screen pushed with replace, "A(hidden)" is
    // hidden and disabled, the top is its name alone.
    std::string Describe(GameApp& app) const
    {
        std::string text;
        const auto& stack = app.GetScreens();
        for (std::size_t i = 0; i < stack.size(); ++i) {
            // The cast is unchecked, so Describe may be used only while every screen on the stack
            // is a StackScreen or derived from it.
            const auto* screen = static_cast<const StackScreen*>(stack[i].get());
            text += (text.empty() ? "" : " ") + screen->name;
            if (i + 1 == stack.size())
                continue;
            // The manager is asked first because a screen can stay on the stack without being one
            // of its widgets. A covered screen that is still there but not both hidden and
            // disabled gets "(?)", which no expected text contains, so the comparison fails.
            if (!app.GetWidgetManager()->HasWidget(stack[i].get()))
                text += "(out)";
            else if (!screen->IsVisible() && screen->IsDisabled())
                text += "(hidden)";
            else
                text += "(?)";
        }
        return text;
    }

    std::map<std::string, std::shared_ptr<StackScreen>> screens;
    // Repeats the widths given to the screens in the constructor; the two must be changed
    // together.
    const std::map<std::string, double> viewWidths{{"A", 1024.0}, {"B", 512.0}, {"C", 800.0}};
};

TEST_F(ScreenStackTest, SequencesOfChangesGiveTheStackTheHooksAndTheView)
{
    const struct {
        const char* script;
        // For "push A; pushD B replace; pushD C; update", C goes over A first and hides it, then B
        // replaces C, which leaves the manager but keeps its entry: "A(hidden) C(out) B".
        const char* stack;
        // The whole log in order, so an extra or missing call fails too. A removal tells the top
        // screen again even if it was on top already: "push A; remove C" logs A.OnBecameTop twice.
        // Going to the bottom uncovers the screens one by one, so from A, B, C both B and A are
        // told.
        AppLog hooks;
        bool ended;
    } cases[] = {
        {"push A; push B", "A(hidden) B", {"A.OnBecameTop", "A.OnCovered B", "B.OnBecameTop"}, false},
        {"push A; push B replace", "A(out) B", {"A.OnBecameTop", "A.OnCovered B", "B.OnBecameTop"}, false},
        {"push A; push B replace; pop", "A",
         {"A.OnBecameTop", "A.OnCovered B", "B.OnBecameTop", "A.OnBecameTop"}, false},
        // Queued changes wait for the update, which runs the latest first: the push, then the
        // removal of the screen that asked for both.
        {"push A; removeD A; pushD B", "A", {"A.OnBecameTop"}, false},
        {"push A; removeD A; pushD B; update", "B",
         {"A.OnBecameTop", "A.OnCovered B", "B.OnBecameTop", "B.OnBecameTop"}, false},
        {"push A; pushD B replace; pushD C; update", "A(hidden) C(out) B",
         {"A.OnBecameTop", "A.OnCovered C", "C.OnBecameTop", "C.OnCovered B", "B.OnBecameTop"}, false},
        // A screen on the stack twice leaves with both entries.
        {"push A; push B; push A; remove A", "B",
         {"A.OnBecameTop", "A.OnCovered B", "B.OnBecameTop", "B.OnCovered A", "A.OnBecameTop", "B.OnBecameTop"},
         false},
        {"push A; push B; push C; bottomD; update", "A",
         {"A.OnBecameTop", "A.OnCovered B", "B.OnBecameTop", "B.OnCovered C", "C.OnBecameTop", "B.OnBecameTop",
          "A.OnBecameTop"},
         false},
        {"push A; remove C", "A", {"A.OnBecameTop", "A.OnBecameTop"}, false},
        // The last screen gone ends the game in that same update; an immediate pop at the next.
        {"push A; popD; update", "", {"A.OnBecameTop"}, true},
        {"push A; pop", "", {"A.OnBecameTop"}, false},
        {"push A; pop; update", "", {"A.OnBecameTop"}, true},
        {"push A; popD; pushD B; update", "A",
         {"A.OnBecameTop", "A.OnCovered B", "B.OnBecameTop", "A.OnBecameTop"}, false},
        // A stack never filled keeps the game going; changes of an empty stack do nothing.
        {"pop; popD; bottomD; removeD A; update", "", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // The log is shared by all the cases, while each has an application of its own.
        log.clear();
        GameApp app;
        Run(app, c.script);
        EXPECT_EQ(Describe(app), c.stack);
        EXPECT_EQ(log, c.hooks);
        EXPECT_EQ(app.ShouldQuit(), c.ended);

        Brio::WidgetManager& manager = *app.GetWidgetManager();
        // Null when the stack has ended up empty; such a case skips the checks on the top screen.
        if (auto* top = static_cast<StackScreen*>(app.GetTopScreen())) {
            EXPECT_TRUE(top->IsVisible());
            EXPECT_FALSE(top->IsDisabled());
            EXPECT_TRUE(manager.HasWidget(top));
            EXPECT_EQ(manager.GetFocusWidget(), top);
            EXPECT_EQ(zoom->GetUnclippedVisibleArea().width, viewWidths.at(top->name)) << "the top's view";
            EXPECT_EQ(top->mSelf.lock().get(), top);
            // The size is the same for every screen, also for B, whose view is only 512 wide.
            EXPECT_EQ(top->mWidth, 1024);
            EXPECT_EQ(top->mHeight, 768);
        }
        for (const auto& [name, screen] : screens) {
            const auto& stack = app.GetScreens();
            if (std::find(stack.begin(), stack.end(), screen) == stack.end()) {
                EXPECT_FALSE(manager.HasWidget(screen.get())) << name << " left the manager with the stack";
            }
        }
        app.Shutdown();
        // A case can end with a screen hidden and disabled, as A is after "push A; push B". The
        // next case uses the same objects and must not start from that state.
        for (auto& [name, screen] : screens) {
            screen->SetVisible(true);
            screen->SetDisabled(false);
        }
    }
}

TEST_F(ScreenStackTest, TheLoadingScreenLeavesBeforeTheQueuedChangesRun)
{
    GameApp app;
    app.PushScreen(screens["A"], false);
    app.SetLoadingScreen(screens["A"]);
    app.RequestLoadingScreenRemoval();
    app.PushScreenDeferred(screens["B"], false);
    app.Update(0.1f);
    EXPECT_EQ(Describe(app), "B") << "the push came after the removal, not over the loading screen";
    // Had the push run first, A would have been on the stack under B and logged "A.OnCovered B".
    EXPECT_EQ(Entries(log, "A.OnCovered"), AppLog{});
    EXPECT_EQ(app.GetLoadingScreen(), nullptr);
    EXPECT_FALSE(app.ShouldQuit()) << "the stack was empty only between the two";
    app.Shutdown();
}

TEST_F(ScreenStackTest, QueuedChangesWaitWhileTheWindowIsInactiveOrMinimized)
{
    GameApp app;
    app.PushScreen(screens["A"], false);
    app.PushScreenDeferred(screens["B"], false);
    app.SetActive(false);
    app.Update(0.1f);
    EXPECT_EQ(Describe(app), "A");
    // Active again before being minimized, so that the minimized state alone holds the queue back
    // in the next update.
    app.SetActive(true);
    app.SetMinimized(true);
    app.Update(0.1f);
    EXPECT_EQ(Describe(app), "A");
    // Queued after the push of B, yet it takes away A: the pop runs first and B then goes onto an
    // empty stack. In the other order B would be popped and A left.
    app.PopScreenDeferred();
    app.SetMinimized(false);
    app.Update(0.1f);
    EXPECT_EQ(Describe(app), "B") << "the pop queued last ran first, then the push";
    EXPECT_EQ(Entries(log, "B."), (AppLog{"B.OnBecameTop"}));
    EXPECT_FALSE(app.GetWidgetManager()->HasWidget(screens["A"].get()));
    EXPECT_FALSE(app.ShouldQuit());
    app.Shutdown();
}

TEST_F(ScreenStackTest, AChangeQueuedWhileTheQueueRunsWaitsForTheNextUpdate)
{
    GameApp app;
    int runs = 0;
    struct QueueingScreen : StackScreen {
        using StackScreen::StackScreen;
        // The base is called first so that the log still gets its entry before the callback queues
        // anything.
        void OnBecameTop() override
        {
            StackScreen::OnBecameTop();
            if (onTop)
                onTop();
        }
        std::function<void()> onTop;
    };
    auto queueing = std::make_shared<QueueingScreen>("Q", log);
    queueing->onTop = [&] {
        ++runs;
        // Only the first call queues B, so becoming the top again could not start another round.
        if (runs == 1)
            app.PushScreenDeferred(screens["B"], false);
    };
    app.PushScreen(screens["A"], false);
    // Queued rather than immediate, so that the hook fires while the update is working through the
    // queue.
    app.PushScreenDeferred(queueing, false);
    app.Update(0.1f);
    EXPECT_EQ(app.GetTopScreen(), queueing.get());
    app.Update(0.1f);
    EXPECT_EQ(app.GetTopScreen(), screens["B"].get());
    // Nothing should be left to run by now; a repeated push of the queueing screen would call its
    // hook again and raise the count to 2.
    app.Update(0.1f);
    EXPECT_EQ(runs, 1) << "each queued change ran once";
    app.Shutdown();
}

TEST_F(ScreenStackTest, AChangeQueuedWhileDrawingRunsInTheNextFrame)
{
    struct DrawingScreen : StackScreen {
        using StackScreen::StackScreen;
        void Draw(Brio::Graphics& g) override
        {
            StackScreen::Draw(g);
            if (onDraw)
                onDraw();
            // Dropped after one use, so a further draw would not queue a second pop.
            onDraw = nullptr;
        }
        std::function<void()> onDraw;
    };
    GameApp app;
    auto drawing = std::make_shared<DrawingScreen>("D", log);
    drawing->onDraw = [&] { app.PopScreenDeferred(); };
    app.PushScreen(screens["A"], false);
    app.PushScreen(drawing, false);
    // Runs before anything is queued, so the pop can come only from the frame drawn next.
    app.Update(0.1f);
    app.DrawFrame();
    EXPECT_EQ(app.GetTopScreen(), drawing.get()) << "not during the frame that queued it";
    app.Update(0.1f);
    // Also shows that the frame did draw the screen, since the pop is queued nowhere else.
    EXPECT_EQ(app.GetTopScreen(), screens["A"].get());
    app.Shutdown();
}

} // namespace
