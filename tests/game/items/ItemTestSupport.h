#pragma once

// A recording game screen for items, inventories and slots, and a fixture that runs it in a
// headless widget manager with a recording renderer and a zoom manager tests may zoom.

#include "framework/app/BrioAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/scene/ObjectOwner.h"
#include "framework/scene/Scene.h"
#include "framework/scene/SceneOwner.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/GameBaseWidget.h"
#include "game/items/Item.h"
#include "support/RecordingRenderer.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace BrioTest {

using EventLog = std::vector<std::string>;

class RecordingTooltip : public Brio::IHint {
public:
    explicit RecordingTooltip(EventLog& log) : mLog(log) {}
    void SetText(const std::string& text) override { mLog.push_back("tooltip " + text); }
    void Show(float seconds) override { mLog.push_back("tooltip show " + RecordingRenderer::Num(seconds)); }
    void Hide(bool /*fade*/) override { mLog.push_back("tooltip hide"); }

private:
    EventLog& mLog;
};

// The screen as items see it, with its command manager: every call goes into the log.
class ItemScreen : public Brio::TGameBaseWidget, public Brio::IObjectOwner, public Brio::ISceneOwner {
public:
    explicit ItemScreen(EventLog& log)
        : TGameBaseWidget(nullptr), mLog(log), mTooltip(std::make_shared<RecordingTooltip>(log))
    {
    }

    Brio::Widget& GetScreenWidget() override { return *this; }
    Brio::ButtonListener* GetButtonListener() override { return this; }
    Brio::Font* GetFont() override { return nullptr; }
    std::shared_ptr<Brio::IHint> GetTooltipHint() override { return mTooltip; }
    bool PlaySoundNamed(const std::string& id, int pan, double volume, bool looping, float stopAfter,
                        bool fade) override
    {
        const bool plain = pan == 0 && volume == 1.0 && !looping && stopAfter == 0.0f && !fade;
        mLog.push_back("sound " + id + (plain ? "" : " (odd arguments)"));
        return true;
    }
    float ShowMessage(const std::string& textId, int seconds, float /*fade*/) override
    {
        mLog.push_back("message " + textId + " " + std::to_string(seconds));
        return static_cast<float>(seconds);
    }
    float ShowMessageAutoTime(const std::string& textId, float fade) override
    {
        mLog.push_back("message " + textId + " auto " + RecordingRenderer::Num(fade));
        return 3.0f;
    }
    std::shared_ptr<Brio::noxParticleSystem> SpawnParticles(const std::string& id, float x, float y,
                                                            bool drawn) override
    {
        mLog.push_back("particles " + id + " at " + RecordingRenderer::Num(x) + "," + RecordingRenderer::Num(y) +
                       (drawn ? "" : " (not drawn)"));
        return particle;
    }
    bool OnObjectClicked(Brio::ActiveObject* /*object*/) override { return false; }
    bool TakesLoadedObjects() const override { return true; }

    EventLog& mLog;
    std::shared_ptr<Brio::IHint> mTooltip;
    // What SpawnParticles hands out.
    std::shared_ptr<Brio::noxParticleSystem> particle;
};

// An application that logs the sounds it plays by resource id.
class ItemApp : public Brio::BrioAppBase {
public:
    explicit ItemApp(EventLog& log) : mLog(log)
    {
        mStartLoadingAtStart = false;
        mUseBackRenderTarget = false;
    }
    std::shared_ptr<Brio::SoundInstance> PlaySample(const std::string& resourceId) override
    {
        mLog.push_back("app sound " + resourceId);
        return nullptr;
    }
    using BrioAppBase::PlaySample;

    EventLog& mLog;
};

class ItemTest : public ::testing::Test {
protected:
    ItemTest()
    {
        system->mInputManager = std::make_shared<FakeInput>();
        system->mServices = std::make_shared<FakeServices>();
        renderer = std::make_shared<RecordingRenderer>();
        system->mRenderer = renderer;
        zoom = std::make_shared<FakeZoom>();
        system->mZoomManager = zoom;
        app = std::make_shared<ItemApp>(log);
        manager = app->GetWidgetManager().get();
        manager->SetMouseRects(Brio::Rect(0, 0, 1024, 768), Brio::Rect(0, 0, 1024, 768));
        screen = std::make_unique<ItemScreen>(log);
        screen->Resize(0, 0, 1024, 768);
        manager->AddWidget(screen.get());
        Brio::SetCurrentSceneOwner(screen.get());
    }

    ~ItemTest() override
    {
        Brio::GetGuiGraphics(Brio::Graphics()).ClearQueue();
        Brio::SetCurrentSceneOwner(nullptr);
        app->DeleteDeferred();
        for (int id = 0; id < Brio::kObjectTableSize; ++id)
            EXPECT_EQ(Brio::GetBaseObject(id), nullptr) << "slot " << id << " still taken";
    }

    // An item of the screen at (x, y) with a 40 x 30 scene image, 20 x 20 icon and 30 x 40
    // slot image, and a hit widget.
    boost::shared_ptr<Brio::Item> MakeItem(const char* name, float x = 0.0f, float y = 0.0f,
                                           const boost::weak_ptr<Brio::Scene>& scene = {})
    {
        auto item = Brio::Item::Create(name, nullptr, scene, &sceneImage, &iconImage, &slotImage, "SND_PICK",
                                       "SND_DROP");
        item->SetOwner(screen.get());
        item->SetPosition(x, y);
        item->CreateHitWidget(false);
        return item;
    }

    // What drawing the item as its owner does (its picture, and its shadow first while held) sends
    // to the renderer.
    auto DrawsOf(const boost::shared_ptr<Brio::Item>& item)
    {
        Brio::Graphics g;
        renderer->ClearLog();
        item->DrawByOwner(g);
        item->Draw(g, Brio::BrioTransform2D());
        Brio::GetGuiGraphics(g).Flush();
        Brio::GetGuiGraphics(g).ClearQueue();
        return renderer->draws;
    }

    // Zoomed in on the top left quarter: a scene point p shows at 2p on the screen.
    void ZoomIn()
    {
        zoom->SetGameSize(1024, 768);
        zoom->SetWindowSize(1024, 768, false);
        Brio::ZoomAreas areas;
        areas.zoomedIn = {0.0, 0.0, 512.0, 384.0};
        areas.full = {0.0, 0.0, 1024.0, 768.0};
        zoom->SetAreas(areas);
        zoom->Update();
        zoom->SetZoom(1.0);
        zoom->SetCenter(0.0f, 0.0f);
        zoom->Update();
    }

    // The log so far, emptied.
    EventLog Take()
    {
        EventLog taken;
        taken.swap(log);
        return taken;
    }

    ScopedTestSystem system;
    std::shared_ptr<RecordingRenderer> renderer;
    std::shared_ptr<FakeZoom> zoom;
    EventLog log;
    std::shared_ptr<ItemApp> app;
    Brio::WidgetManager* manager = nullptr;
    std::unique_ptr<ItemScreen> screen;
    SizedImage sceneImage{40, 30};
    SizedImage iconImage{20, 20};
    SizedImage slotImage{30, 40};
};

} // namespace BrioTest
