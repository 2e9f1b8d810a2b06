#pragma once

// Screens and a HUD that write what the application does to them into a log, and a fixture
// with a registry of fakes around a GameApp.

#include "game/app/GameApp.h"
#include "game/core/GamesBase.h"

#include "framework/input/ZoomManager.h"
#include "framework/widgets/WidgetManager.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace BrioTest {

using AppLog = std::vector<std::string>;

// The entries of the log that start with the text, in order.
inline AppLog Entries(const AppLog& log, const std::string& start)
{
    AppLog found;
    for (const std::string& entry : log)
        if (entry.compare(0, start.size(), start) == 0)
            found.push_back(entry);
    return found;
}

// A screen that logs the stack's hooks under its name and shows a view of its own width
// (its height three quarters of it).
class StackScreen : public Brio::Widget {
public:
    StackScreen(std::string name, AppLog& log, double viewWidth = 1024.0)
        : name(std::move(name)), mLog(&log), mViewWidth(viewWidth)
    {
    }

    void OnCovered(Brio::Widget* covering) override
    {
        const auto* other = dynamic_cast<StackScreen*>(covering);
        mLog->push_back(name + ".OnCovered " + (other ? other->name : std::string("?")));
    }
    void OnBecameTop() override { mLog->push_back(name + ".OnBecameTop"); }
    void OnRemovedFromManager(Brio::WidgetManager* manager) override
    {
        if (logRemoval)
            mLog->push_back(name + ".removed");
        Brio::Widget::OnRemovedFromManager(manager);
    }
    void GetZoomAreas(Brio::ZoomAreas& areas) override
    {
        areas.full = Brio::ZoomRect{0.0, 0.0, mViewWidth, mViewWidth * 0.75};
        areas.zoomedIn = areas.full;
    }

    std::string name;
    bool logRemoval = false;

private:
    AppLog* mLog;
    double mViewWidth;
};

// A HUD that can ask the quit question once built, and keeps the yes answer.
class QuestionHud : public Brio::TMenuIntereface {
public:
    QuestionHud(AppLog& log, bool built) : mLog(&log), mBuilt(built) {}

    bool ShowQuitQuestion(boost::function<void()> onYes) override
    {
        mLog->push_back(std::string("hud.ShowQuitQuestion") + (mBuilt ? "" : " (not built)"));
        if (!mBuilt)
            return false;
        yes = std::move(onYes);
        return true;
    }

    boost::function<void()> yes;

private:
    AppLog* mLog;
    bool mBuilt;
};

// Gives every new game screen a QuestionHud, built or not.
class QuestionHudSpawner : public Brio::TMenuSpawner {
public:
    QuestionHudSpawner(AppLog& log, bool built) : mLog(&log), mBuilt(built) {}
    boost::shared_ptr<Brio::TMenuIntereface> Create(Brio::GamesBase&) override
    {
        last = boost::shared_ptr<QuestionHud>(new QuestionHud(*mLog, mBuilt));
        return last;
    }

    boost::shared_ptr<QuestionHud> last;

private:
    AppLog* mLog;
    bool mBuilt;
};

// A playable screen that logs what ending the game asks of it.
class GameScreen : public Brio::GamesBase {
public:
    GameScreen(std::string name, AppLog& log) : GamesBase(Brio::GetGameApp()), name(std::move(name)), mLog(&log) {}

    const char* GetClassName() const override { return name.c_str(); }
    void OnQuitAsked() override { mLog->push_back(name + ".OnQuitAsked"); }
    void RequestSave() override { mLog->push_back(name + ".RequestSave"); }
    void SetQuitting() override
    {
        mLog->push_back(name + ".SetQuitting");
        GamesBase::SetQuitting();
    }
    void OnRemovedFromManager(Brio::WidgetManager* manager) override
    {
        mLog->push_back(name + ".removed");
        GamesBase::OnRemovedFromManager(manager);
    }

    std::string name;

private:
    AppLog* mLog;
};

// A registry of fakes whose zoom manager shows the game area in a window of its size.
class AppTest : public ::testing::Test {
protected:
    AppTest()
    {
        FillWithFakes(*system);
        zoom = system->mZoomManager;
        zoom->SetGameSize(1024, 768);
        zoom->SetWindowSize(1024, 768, false);
        zoom->SetZoom(0.0);
        zoom->Update();
    }

    ScopedTestSystem system;
    std::shared_ptr<Brio::IZoomManager> zoom;
    AppLog log;
};

} // namespace BrioTest
