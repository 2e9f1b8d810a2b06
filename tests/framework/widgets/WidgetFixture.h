/*
 * Supplies what the widget tests run on: fake services, an application with its widget manager,
 * and a widget that turns the calls it receives into text. A test sends input to the manager, the
 * manager calls the widgets, and each logging widget appends a line to the shared log, which the
 * test compares with an expected list. The order of lines in that log is therefore the order of
 * the calls.
 */
#pragma once
// A logging widget, an application and the fixture the widget tests share.

#include "framework/app/BrioAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "support/RecordingRenderer.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BrioTest {

using Log = std::vector<std::string>;

// A widget that writes every event it receives into a shared log, as "name event args".
class LoggingWidget : public Brio::Widget {
public:
    // The bounds are written straight into the fields. The default is 10 x 10 at the origin, so
    // widgets that are not placed lie on top of each other.
    LoggingWidget(Log& log, std::string name, float x = 0, float y = 0, int width = 10, int height = 10)
        : log(log), name(std::move(name))
    {
        mX = x;
        mY = y;
        mWidth = width;
        mHeight = height;
    }

    using Widget::MouseDown;
    using Widget::MouseUp;

    void MouseEnter() override { Add("enter"); }
    void MouseLeave() override { Add("leave"); }
    void MouseMove(int x, int y) override { Add("move " + Xy(x, y)); }
    void MouseDrag(int x, int y) override { Add("drag " + Xy(x, y)); }
    // Receives a press already split into button and clicks. The using-declarations above keep the
    // base's overload with a single click code callable, which this override would otherwise hide.
    void MouseDown(int x, int y, int button, int clicks) override
    {
        Add("down " + Xy(x, y) + " b" + std::to_string(button) + " c" + std::to_string(clicks));
        Widget::MouseDown(x, y, button, clicks);
    }
    void MouseUp(int x, int y, int button, int clicks) override
    {
        Add("up " + Xy(x, y) + " b" + std::to_string(button) + " c" + std::to_string(clicks));
    }
    // The delta is cut to a whole number, so 2 is logged as "2" and a fraction below 1 as "0".
    void MouseWheel(float delta) override { Add("wheel " + std::to_string(static_cast<int>(delta))); }
    void GotFocus() override
    {
        Widget::GotFocus();
        Add("gotfocus");
    }
    void LostFocus() override
    {
        Widget::LostFocus();
        Add("lostfocus");
    }
    void KeyDown(int key) override
    {
        // Logged before the base handles the key, so this entry precedes any focus change the base
        // makes.
        Add("keydown " + std::to_string(key));
        Widget::KeyDown(key);
    }
    void KeyUp(int key) override { Add("keyup " + std::to_string(key)); }
    // Logged as a number so that control characters such as 9 stay readable.
    void KeyChar(wchar_t c) override { Add("char " + std::to_string(static_cast<int>(c))); }
    void Update() override
    {
        Widget::Update();
        Add("update");
        // The callback may take this widget out of its container, so it runs last and nothing here
        // touches the widget afterwards.
        if (onUpdate)
            onUpdate();
    }
    void Draw(Brio::Graphics& g) override
    {
        // The translation is the sum of the offsets of the widget and its parents, so this logs a
        // position on the screen.
        Add("draw " + Xy(static_cast<int>(g.GetTranslateX()), static_cast<int>(g.GetTranslateY())));
    }
    void DrawOverlay(Brio::Graphics&, int priority) override { Add("overlay " + std::to_string(priority)); }
    bool IsPointVisible(int x, int y) override { return !pointHidden || !pointHidden(x, y); }

    static std::string Xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    void Add(const std::string& event) { log.push_back(name + " " + event); }

    // A reference, so the log has to outlive the widget.
    Log& log;
    std::string name;
    std::function<void()> onUpdate;
    std::function<bool(int, int)> pointHidden;
};

// An application that only keeps the cursor index it is given.
class WidgetTestApp : public Brio::BrioAppBase {
public:
    WidgetTestApp()
    {
        mStartLoadingAtStart = false;
        mUseBackRenderTarget = false;
    }
};

// A registry with an input manager, OS services (for the clipboard), a zoom manager and a
// recording renderer, an application and its widget manager covering 200 x 150.
class WidgetTest : public ::testing::Test {
protected:
    WidgetTest()
    {
        input = std::make_shared<FakeInput>();
        services = std::make_shared<FakeServices>();
        renderer = std::make_shared<RecordingRenderer>();
        zoom = std::make_shared<FakeZoom>();
        // The fakes go into the registry before the application is built, so that it finds them
        // there during its construction and later.
        system->mInputManager = input;
        system->mServices = services;
        system->mRenderer = renderer;
        system->mZoomManager = zoom;
        app = std::make_shared<WidgetTestApp>();
        // A plain pointer to an object that goes with the application: once a test resets app, it
        // must not be used.
        manager = app->GetWidgetManager().get();
        manager->SetMouseRects(Brio::Rect(0, 0, 200, 150), Brio::Rect(0, 0, 200, 150));
    }

    // Changes the key state in the fake input without sending the manager a key event; tests call
    // the manager's KeyDown for that.
    void HoldKey(int key) { input->KeyDown(key); }
    void ReleaseKey(int key) { input->KeyUp(key); }

    // Declared first and so destroyed last, after the application and its manager.
    ScopedTestSystem system;
    std::shared_ptr<FakeInput> input;
    std::shared_ptr<FakeServices> services;
    std::shared_ptr<RecordingRenderer> renderer;
    std::shared_ptr<FakeZoom> zoom;
    std::shared_ptr<WidgetTestApp> app;
    Brio::WidgetManager* manager = nullptr;
    Log log;
};

} // namespace BrioTest
