// The HUD's compass and trophy pop-up in the real game on the demo data, for a new player in the
// test location: a hint taken through the compass darkens it for a minute while the indicator
// empties, then it is ready again; the sliders' sets solved earn the player's first trophy,
// whose pop-up comes as the trophy tutorial, closed by a click and remembered in the profile.
#include "support/game/PlayDriver.h"
#include "support/game/TestLocation.h"
#include "support/StatsRecording.h"

#include "framework/core/System.h"
#include "framework/profiles/GameStatsCollector.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/core/GamesBase.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/screens/TrophyRoom.h"
#include "game/trophies/TrophyTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using BrioTest::Aim;
using BrioTest::PlayDriver;
using BrioTest::TestLocation;

namespace {

class HintCompass : public ::testing::Test {
protected:
    // The player is the process's: the next run starts without one.
    ~HintCompass() override
    {
        Brio::GamesBase::TrophyNotices().clear();
        Brio::TMenuWidget::SetHintRechargeTime(0.0f);
        if (game.IsRunning())
            Brio::SetCurrentPlayerProfile(nullptr);
    }

    // The game loaded, a new player, and the test location on top with its HUD.
    void StartAtLocation()
    {
        BrioTest::StartAtTestLocation(game, location);
    }

    // The sliders' sets solved, as the sliders minigame tells the player's statistics: the
    // sliders trophy earned, its notice queued.
    static void EarnTheSlidersTrophy(Brio::PlayerProfile& player)
    {
        const auto& listeners = Brio::GameStatsCollectorProbe::Listeners(*player.GetStatsCollector());
        for (const char* set : {"Zero", "First", "Second", "Third"}) {
            SCOPED_TRACE(set);
            Brio::sLevelInfo sliders;
            sliders.sName = "SlidersMinigame";
            for (int stage = 0; stage < 3; ++stage) {
                for (const auto& listener : listeners)
                    listener->OnStageSolved(sliders);
            }
            for (const auto& listener : listeners)
                listener->OnMinigameSolved(sliders);
        }
    }

    // The player's first trophy, which comes as the trophy tutorial.
    void EarnTheFirstTrophy()
    {
        const std::shared_ptr<Brio::PlayerProfile> player = Brio::GetCurrentPlayerProfile();
        ASSERT_TRUE(player);
        Brio::TrophyTable(player);
        EarnTheSlidersTrophy(*player);
        ASSERT_EQ(Brio::GamesBase::TrophyNotices().size(), 1u);
        const std::string tutorial = "message COMMON_TROPHY_TUTORIAL";
        game.WaitUntil([&] { return !game.GetMessages().empty() && game.GetMessages().back() == tutorial; },
                       tutorial, 5.0f);
    }

    // Distinct frames among those drawn from the frame on.
    std::size_t DistinctFramesSince(int frame) const
    {
        const std::vector<std::uint64_t> frames = game.ChecksumsSince(frame);
        return std::set<std::uint64_t>(frames.begin(), frames.end()).size();
    }

    PlayDriver game;
    std::shared_ptr<TestLocation> location;
};

TEST_F(HintCompass, AHintDarkensTheCompassForAMinuteThenItIsReadyAgain)
{
    StartAtLocation();
    Brio::TMenuWidget& hud = location->Hud();
    ASSERT_TRUE(hud.IsHintReady());
    // The shades that lie over the recharging compass, one a quarter of the minute left.
    const auto shades = [&hud] {
        int shown = 0;
        for (int n = 1; n <= 4; ++n) {
            const auto shade = hud.GetScene()->GetContentAs<Brio::TFaderInf>("_root.CompassIm.Load." + std::to_string(n));
            if (shade && shade->GetAlpha() > 0.5f)
                ++shown;
        }
        return shown;
    };
    EXPECT_EQ(shades(), 0) << "a ready compass lies in no shade";

    game.Click("_root.Hint");
    EXPECT_EQ(location->hintRequests, 1);
    EXPECT_FALSE(hud.IsHintReady());
    EXPECT_NEAR(Brio::TMenuWidget::GetHintRechargeTime(), 60.0f, 0.1f);

    // The indicator empties over the minute: the frames keep changing.
    int frame = game.GetFrameCount();
    game.Watch(2.0f);
    EXPECT_GT(DistinctFramesSince(frame), 10u);
    EXPECT_EQ(shades(), 3) << "the first quarter's shade passes at once: the minute is under way";
    game.Click("_root.Hint");
    EXPECT_EQ(location->hintRequests, 1) << "no hint while it recharges";
    game.FastForward(40.0f);
    frame = game.GetFrameCount();
    game.Watch(2.0f);
    EXPECT_GT(DistinctFramesSince(frame), 10u);
    EXPECT_FALSE(hud.IsHintReady());
    EXPECT_EQ(shades(), 1) << "the last quarter";

    game.FastForwardUntil([&] { return hud.IsHintReady(); }, "the compass ready again", 20.0f);
    EXPECT_EQ(Brio::TMenuWidget::GetHintRechargeTime(), 0.0f);
    game.Run(1.5f);
    EXPECT_EQ(shades(), 0);
    game.Run(0.5f);
    game.Click("_root.Hint");
    EXPECT_EQ(location->hintRequests, 2);

    const std::vector<BrioTest::ExpectedMiss> expected = {
        {Brio::LookupKind::SceneVariable, "MajorHint*", "the test room sets no sub-view values"},
        {Brio::LookupKind::SceneVariable, "HighlightPos", "the test room sets no sub-view values"},
        {Brio::LookupKind::SceneVariable, "LocationStartHint", "the test room sets no sub-view values"},
        {Brio::LookupKind::SceneVariable, "mb*", "the test room sets no sub-view values"},
        {Brio::LookupKind::Clip, "_root.Hint", "looked for in the room's scene before the HUD's"},
    };
    const auto missed = game.GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << "the HUD's data holds what it asks for:\n"
                                << BrioTest::LookupRecorder::Describe(missed);
}

TEST_F(HintCompass, TheFirstTrophyComesAsTheTrophyTutorialAndIsRememberedByTheProfile)
{
    StartAtLocation();
    Brio::TMenuWidget& hud = location->Hud();
    const std::shared_ptr<Brio::PlayerProfile> player = Brio::GetCurrentPlayerProfile();
    ASSERT_TRUE(player);
    ASSERT_NO_FATAL_FAILURE(EarnTheFirstTrophy());
    EXPECT_TRUE(hud.IsTrophyShown());
    EXPECT_TRUE(hud.IsBusy());
    EXPECT_FALSE(Brio::IsGameCompleted("Trophy"));

    game.Click(Aim::At(512.0f, 450.0f));
    game.Run(0.5f);
    EXPECT_FALSE(location->IsMessageVisible());
    EXPECT_FALSE(hud.IsTrophyShown());
    EXPECT_FALSE(hud.IsBusy());
    EXPECT_TRUE(Brio::GamesBase::TrophyNotices().empty()) << "the notice was shown";
    EXPECT_TRUE(Brio::IsGameCompleted("Trophy"));

    ASSERT_TRUE(Brio::SaveCurrentProfile());
    std::shared_ptr<Brio::PlayerProfile> saved;
    ASSERT_TRUE(Brio::System::GetProfileManager()->LoadProfile(saved, player->GetPath()));
    EXPECT_TRUE(saved->IsGameCompleted("Trophy"));
}

TEST_F(HintCompass, TheTrophiesButtonEndsTheTrophyTutorialSoTheRoomsButtonsAndTheNextClickAreTaken)
{
    StartAtLocation();
    Brio::TMenuWidget& hud = location->Hud();
    ASSERT_NO_FATAL_FAILURE(EarnTheFirstTrophy());

    // The button the tutorial points at opens the room and ends the tutorial with it.
    game.Click("_root.Reset");
    EXPECT_TRUE(Brio::IsGameCompleted("Trophy"));
    const auto room = [&] { return dynamic_cast<Brio::TTrophyRoom*>(game.TopScreen()); };
    game.WaitUntil([&] { return room() && room()->IsBuilt(); }, "the trophy room built", 2.0f);
    game.Run(1.0f);
    EXPECT_FALSE(hud.IsTrophyTutorialPending());
    EXPECT_FALSE(game.App().GetWidgetManager()->mExclusiveMouse) << "nothing holds the mouse over the room";

    game.Click("_root.ShowButton");
    ASSERT_TRUE(room());
    EXPECT_EQ(room()->GetPage(), Brio::TTrophyRoom::kRoomPage);
    game.Click("_root.ExitButton");
    game.WaitForScreen("TestLocation", 1.0f);
    game.Run(0.5f);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TestLocation"}));
    EXPECT_FALSE(hud.IsTrophyShown());
    EXPECT_FALSE(hud.IsBusy());
    EXPECT_FALSE(location->IsMessageVisible()) << "no hidden message is left to take the next click";
}

} // namespace

// A player who has seen the trophy tutorial gets the plain pop-up with the trophy's name: a click
// within its first second leaves it, a later one dismisses it, and its fade runs out once and
// stays out rather than bringing the name back over the scene.
TEST_F(HintCompass, TheTrophyNoticeLeavesOnAClickAfterItsTimeAndStaysGone)
{
    StartAtLocation();
    Brio::TMenuWidget& hud = location->Hud();
    const std::shared_ptr<Brio::PlayerProfile> player = Brio::GetCurrentPlayerProfile();
    ASSERT_TRUE(player);
    Brio::AddCompletedGame("Trophy");
    Brio::TrophyTable(player);
    EarnTheSlidersTrophy(*player);
    ASSERT_EQ(Brio::GamesBase::TrophyNotices().size(), 1u);

    ASSERT_TRUE(hud.GetScene());
    const Brio::ClipPtr popup = hud.GetScene()->GetClip("_root.Trophy");
    const auto fader = hud.GetScene()->GetContentAs<Brio::TFaderInf>("_root.ControlFader");
    ASSERT_TRUE(popup && fader);
    game.WaitUntil([&] { return hud.IsTrophyShown(); }, "the trophy pop-up", 5.0f);
    game.Click(Aim::At(512.0f, 450.0f));
    EXPECT_TRUE(hud.IsTrophyShown()) << "a click within its first second";
    game.Run(0.6f);
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_TRUE(fader->IsFadingIn());
    EXPECT_TRUE(hud.IsBusy());

    game.Run(1.0f);
    game.Click(Aim::At(512.0f, 450.0f));
    EXPECT_FALSE(hud.IsTrophyShown());
    EXPECT_FALSE(hud.IsBusy());
    EXPECT_TRUE(Brio::GamesBase::TrophyNotices().empty()) << "the notice was shown";
    for (const float seconds : {1.0f, 5.0f, 30.0f}) {
        game.Run(seconds);
        EXPECT_FALSE(fader->IsFadingIn()) << seconds << " s later";
        EXPECT_TRUE(fader->IsFinished()) << "the fade out ran once; " << seconds << " s later";
    }
}
