// A screen built from a scene file runs frames in the real main loop on the headless drivers,
// saves the game in progress on one of them, and a fresh screen reloads that state.
#include "CoreTestSupport.h"

#include "framework/app/BrioAppBase.h"
#include "framework/app/MainLoop.h"
#include "framework/core/OSServices.h"
#include "framework/files/PakInterface.h"
#include "framework/scene/Fader.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/ProfileOperations.h"

#include <boost/make_shared.hpp>

#include <utility>

using namespace BrioTest;
using Brio::GamesBase;

namespace {

const char* const kSceneFile = R"(<?xml version="1.0"?>
<scene>
  <variables>
    <var name="DoorDelay" value="4"/>
    <var name="GlowDelay" value="5"/>
  </variables>
  <root>
    <clip name="Door" transx="100" transy="200"/>
    <clip name="Glow"/>
  </root>
</scene>
)";

} // namespace

namespace BrioTest {

// A location of sorts: its scene from the file, a fader on one clip, and two scene
// operations waiting to run.
class SceneScreen : public TestScreen {
public:
    explicit SceneScreen(const std::string& path)
    {
        const boost::shared_ptr<Brio::Scene> scene = Brio::Scene::Create();
        loadedFile = scene->LoadFile(path);
        glow = boost::make_shared<Brio::TFaderInf>();
        glow->SetLooping(false);
        glow->SetFadingIn(false);
        scene->SetClipContent("_root.Glow", glow);
        ShowScene(scene);
    }

    const char* GetClassName() const override { return "SceneScreen"; }

    // What a scene builder does once, on entering.
    void Start()
    {
        int doorDelay = 0;
        float glowDelay = 0.0f;
        GetScene()->QueryVarInt("DoorDelay", doorDelay, 0);
        GetScene()->QueryVarFloat("GlowDelay", glowDelay, 0.0f);
        EnableImageLater("_root.Door", static_cast<float>(doorDelay), false);
        StartFaderLater("_root.Glow", glowDelay, 0.0f, true);
        StartTimer("Play");
        OnSceneReady(true);
    }

    bool loadedFile = false;
    boost::shared_ptr<Brio::TFaderInf> glow;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<TestScreen>(*this);
    }

private:
    friend class boost::serialization::access;
    // What a save of this class makes while it is read; the load rebinds it to the live one.
    SceneScreen() = default;
};

} // namespace BrioTest

BOOST_CLASS_EXPORT_GUID(BrioTest::SceneScreen, "SceneScreen")

namespace {

// The application that holds the screen: it saves the game on one frame and quits later.
class ScreenHost : public Brio::BrioAppBase {
public:
    ScreenHost(SceneScreen& screen, std::shared_ptr<Brio::PlayerProfile> player)
        : mScreen(screen), mPlayer(std::move(player))
    {
        mCompanyName = "Maker";
        mProductName = "Product";
        mStartLoadingAtStart = false;
        mUseBackRenderTarget = false;  // the fake renderer makes no images
    }

    void Init() override
    {
        BrioAppBase::Init();
        // A program starts without a player and reads the one who played last, as the game does.
        Brio::SetCurrentPlayerProfile(mPlayer);
        GetWidgetManager()->AddWidget(&mScreen);
    }
    void UpdateFrame() override
    {
        BrioAppBase::UpdateFrame();
        ++frames;
        currentEveryFrame = currentEveryFrame && GamesBase::GetCurrent() == &mScreen;
        if (frames == kSaveFrame) {
            saved = mScreen.SaveLocationState();
            timerAtSave = mScreen.GetTimer("Play");
        }
        if (frames == kLastFrame)
            Quit();
    }
    void Shutdown() override
    {
        GetWidgetManager()->RemoveWidget(&mScreen);
        BrioAppBase::Shutdown();
    }

    static constexpr int kSaveFrame = 3;
    static constexpr int kLastFrame = 5;
    int frames = 0;
    bool currentEveryFrame = true;
    bool saved = false;
    float timerAtSave = -1.0f;

private:
    SceneScreen& mScreen;
    std::shared_ptr<Brio::PlayerProfile> mPlayer;
};

class MainLoopScreenTest : public CoreTest {
protected:
    MainLoopScreenTest()
    {
        FillWithFakes(*system);
        system->mServices = std::make_shared<Brio::WinServices>();
        system->mServices->Init();
        system->mProfileManager = profiles;
        scenePath = folder.Write("Location.xml", kSceneFile);
    }

    std::string scenePath;
};

} // namespace

TEST_F(MainLoopScreenTest, RunsFramesSavesAndReloadsItsState)
{
    SceneScreen screen(scenePath);
    ASSERT_TRUE(screen.loadedFile) << screen.GetScene()->GetLoadMessage();
    screen.Start();
    {
        auto host = std::make_shared<ScreenHost>(screen, player);
        system->mApplication = host;
        auto loop = std::make_shared<Brio::WinMainLoop>();
        system->mMainLoop = loop;
        loop->Init();
        host->SetActive(true);  // the headless window never gets the input focus
        loop->Run(1, nullptr);
        EXPECT_FALSE(loop->FrameFailed());
        loop->Shutdown();
        system->mMainLoop.reset();
        system->mApplication.reset();

        EXPECT_EQ(host->frames, ScreenHost::kLastFrame);
        EXPECT_TRUE(host->currentEveryFrame);
        ASSERT_TRUE(host->saved);
        EXPECT_NE(FindInLog(app.log, "stats.OnGameStarted SceneScreen"), -1);
        ASSERT_NE(StatsRecord(screen), nullptr);
        EXPECT_GT(StatsRecord(screen)->fTotalTime, 0.0f);
        EXPECT_GE(screen.GetTimer("Play"), host->timerAtSave);

        // Entering again: the scene is built afresh and the saved state replaces its own.
        SceneScreen live(scenePath);
        ASSERT_TRUE(live.LoadLocationState());
        ASSERT_TRUE(live.loaded);
        EXPECT_FLOAT_EQ(live.GetTimer("Play"), host->timerAtSave);
        EXPECT_TRUE(live.IsSceneReady());
        ASSERT_EQ(live.GetPendingCommands().size(), 2u);
        EXPECT_TRUE(live.GetScene()->GetClip("_root.Door")->IsVisible());
        EXPECT_FALSE(live.glow->IsLooping());

        // The waiting operations run on the live screen when their time comes.
        live.UpdateTime(4.5f);
        EXPECT_FALSE(live.GetScene()->GetClip("_root.Door")->IsVisible());
        EXPECT_FALSE(live.glow->IsLooping());
        live.UpdateTime(1.0f);
        EXPECT_TRUE(live.glow->IsLooping());
        EXPECT_TRUE(live.glow->IsFadingIn());
        EXPECT_TRUE(live.GetPendingCommands().empty());
        EXPECT_TRUE(screen.GetScene()->GetClip("_root.Door")->IsVisible()) << "the first screen is untouched";
    }
}
