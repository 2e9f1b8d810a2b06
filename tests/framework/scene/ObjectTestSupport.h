/*
 * Turns the calls that scene objects make on their surroundings into lines of text that a test can
 * compare in order. The fixture owns the log; the screen and its tooltip hold references to it, so
 * their entries interleave as the calls happened. The fixture installs fake services, builds the
 * application and its widget manager, then adds the screen and makes it the current scene owner. A
 * test makes objects, sends mouse input through the manager, not to the objects directly, and
 * collects the lines with Take(). The free helpers format a rectangle and load a scene from a
 * string.
 */
#pragma once

// A recording game screen for scene objects, and a fixture that runs it in a headless widget
// manager fed with synthetic mouse input.

#include "MemoryFiles.h"

#include "framework/app/BrioAppBase.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/ObjectOwner.h"
#include "framework/scene/Scene.h"
#include "framework/scene/SceneOwner.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "support/RecordingRenderer.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace BrioTest {

using EventLog = std::vector<std::string>;

// Holds a reference to the log, not a copy, so the log must outlive every shared pointer to this
// tooltip.
class RecordingTooltip : public Brio::IHint {
public:
    explicit RecordingTooltip(EventLog& log) : mLog(log) {}
    void SetText(const std::string& text) override { mLog.push_back("tooltip text " + text); }
    // The cast drops the fraction: 2.9 seconds is logged as "tooltip show 2".
    void Show(float seconds) override { mLog.push_back("tooltip show " + std::to_string(static_cast<int>(seconds))); }
    void Hide(bool /*fade*/) override { mLog.push_back("tooltip hide"); }

private:
    EventLog& mLog;
};

// The game screen as its objects see it: every call they make goes into the log.
class RecordingScreen : public Brio::Widget,
                        public Brio::IObjectOwner,
                        public Brio::ISceneOwner,
                        public Brio::ButtonListener {
public:
    // The tooltip gets the same log as the screen, so one comparison can check the order of calls
    // across both.
    explicit RecordingScreen(EventLog& log) : mLog(log), mTooltip(std::make_shared<RecordingTooltip>(log)) {}

    Brio::Widget& GetScreenWidget() override { return *this; }
    Brio::ButtonListener* GetButtonListener() override { return this; }
    Brio::Font* GetFont() override { return nullptr; }
    std::shared_ptr<Brio::IHint> GetTooltipHint() override { return mTooltip; }
    bool PlaySoundNamed(const std::string& id, int pan, double volume, bool looping, float stopAfter,
                        bool fade) override
    {
        // Exact comparison works because 0 and 1.0 are held exactly in floating point. One
        // differing argument is enough: a pan of 10 logs "sound X (odd arguments)".
        const bool plain = pan == 0 && volume == 1.0 && !looping && stopAfter == 0.0f && !fade;
        mLog.push_back("sound " + id + (plain ? "" : " (odd arguments)"));
        return true;
    }
    float ShowMessage(const std::string& textId, int seconds, float fade) override
    {
        // Matches a caller that passes the float literal 0.2f, which rounds to the same value. Any
        // other fade, however close, adds "(odd fade)" to the line.
        mLog.push_back("message " + textId + " " + std::to_string(seconds) + "s" + (fade == 0.2f ? "" : " (odd fade)"));
        // Reports the requested time back as the message's duration, while ShowMessageAutoTime
        // answers a fixed 3 seconds whatever the text.
        return static_cast<float>(seconds);
    }
    float ShowMessageAutoTime(const std::string& textId, float fade) override
    {
        mLog.push_back("message " + textId + " auto" + (fade == 0.2f ? "" : " (odd fade)"));
        return 3.0f;
    }
    std::shared_ptr<Brio::noxParticleSystem> SpawnParticles(const std::string& id, float x, float y,
                                                            bool drawn) override
    {
        // Positions lose their fraction toward zero, so 10.7 and -0.5 are logged as "10,0".
        mLog.push_back("particles " + id + " at " + std::to_string(static_cast<int>(x)) + "," +
                       std::to_string(static_cast<int>(y)) + (drawn ? "" : " (not drawn)"));
        // Callers get no system back, so an object under test has to cope with a null pointer
        // here.
        return nullptr;
    }
    bool OnObjectClicked(Brio::ActiveObject* object) override
    {
        // Reads the name through the pointer, so object must not be null. Returning false leaves
        // every offered click unclaimed by the screen.
        mLog.push_back("offered " + object->GetName());
        return false;
    }
    bool TakesLoadedObjects() const override { return mTakesLoadedObjects; }

    void ButtonPress(int id) override { mLog.push_back("press " + std::to_string(id)); }
    void ButtonDepress(int id, int /*button*/) override { mLog.push_back("depress " + std::to_string(id)); }

    EventLog& mLog;
    std::shared_ptr<Brio::IHint> mTooltip;
    bool mTakesLoadedObjects = true;
};

class ObjectAppForTests : public Brio::BrioAppBase {
public:
    ObjectAppForTests()
    {
        // These run after the base constructor has finished, so they only affect what the base
        // reads later.
        mStartLoadingAtStart = false;
        mUseBackRenderTarget = false;
    }
};

// A widget manager over 400 x 300 holding the recording screen, which is also the running
// scene owner. Every test leaves the object table empty.
class ObjectScreenTest : public ::testing::Test {
protected:
    ObjectScreenTest()
    {
        // The fakes go in before the application is constructed, so that its construction and the
        // manager's already find them.
        system->mInputManager = std::make_shared<FakeInput>();
        system->mServices = std::make_shared<FakeServices>();
        system->mRenderer = std::make_shared<RecordingRenderer>();
        system->mZoomManager = std::make_shared<FakeZoom>();
        app = std::make_shared<ObjectAppForTests>();
        // A plain pointer that does not keep the manager alive; it is valid only while app holds
        // it.
        manager = app->GetWidgetManager().get();
        manager->SetMouseRects(Brio::Rect(0, 0, 400, 300), Brio::Rect(0, 0, 400, 300));
        screen = std::make_unique<RecordingScreen>(log);
        screen->Resize(0, 0, 400, 300);
        manager->AddWidget(screen.get());
        // This is global state that points into the fixture; the destructor has to clear it before
        // screen is destroyed.
        Brio::SetCurrentSceneOwner(screen.get());
    }

    ~ObjectScreenTest() override
    {
        // The order matters: the owner is cleared while the screen still exists, and deferred
        // deletions run before the table is checked, or objects waiting for deletion would still
        // fill slots. Objects held in locals of the test body are already released by now.
        Brio::SetCurrentSceneOwner(nullptr);
        app->DeleteDeferred();
        for (int id = 0; id < Brio::kObjectTableSize; ++id)
            EXPECT_EQ(Brio::GetBaseObject(id), nullptr) << "slot " << id << " still taken";
    }

    // An object of the screen with a w x h hit widget centred on (x, y).
    boost::shared_ptr<Brio::ActiveObject> MakeObject(const char* name, float x, float y, int w, int h,
                                                     const boost::weak_ptr<Brio::Scene>& scene = {})
    {
        auto object = Brio::ActiveObject::Create(name, nullptr, scene);
        object->SetOwner(screen.get());
        object->SetPosition(x, y);
        // A failed SetSize marks the test as failed, but the object is still returned and the test
        // goes on.
        EXPECT_TRUE(object->SetSize(w, h, false));
        return object;
    }

    void Move(int x, int y) { manager->MouseMove(x, y); }
    void Press(int x, int y) { manager->MouseDown(x, y, 1); }
    void Release(int x, int y) { manager->MouseUp(x, y, 1); }
    void RightPress(int x, int y) { manager->MouseDown(x, y, -1); }
    void Click(int x, int y)
    {
        // The cursor is moved first, so the press arrives with the manager already told where the
        // mouse is. Whatever the move triggers is logged too, ahead of the press.
        Move(x, y);
        Press(x, y);
        Release(x, y);
    }
    // The log so far, emptied.
    EventLog Take()
    {
        EventLog taken;
        // Swapping empties the log but leaves the same vector object in place, so the references
        // held by the screen and the tooltip stay valid.
        taken.swap(log);
        return taken;
    }

    // Members are destroyed in reverse order: the screen before the log it refers to, and the
    // application before the system it runs on. Keep this order when adding members.
    ScopedTestSystem system;
    std::shared_ptr<ObjectAppForTests> app;
    Brio::WidgetManager* manager = nullptr;
    EventLog log;
    std::unique_ptr<RecordingScreen> screen;
};

// "x,y wxh" of a rectangle.
inline std::string Box(const Brio::Rect& r)
{
    return std::to_string(r.mX) + "," + std::to_string(r.mY) + " " + std::to_string(r.mWidth) + "x" +
           std::to_string(r.mHeight);
}

// A scene read from the text.
inline boost::shared_ptr<Brio::Scene> SceneFromText(const std::string& text)
{
    // Nothing receives this object, so it takes effect merely by existing, and only until the
    // function returns. All reading has to happen inside LoadFile.
    MemoryFiles files;
    files.Add("objects.xml", text);
    auto scene = Brio::Scene::Create();
    EXPECT_TRUE(scene->LoadFile("objects.xml")) << scene->GetLoadMessage();
    return scene;
}

} // namespace BrioTest
