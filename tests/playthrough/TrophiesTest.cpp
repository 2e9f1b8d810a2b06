// The trophies in the real game, on the demo data: a new player, given the trophies of the
// table as the main menu makes him, solves the sliders' sets "Zero", "First" and "Second"; the
// statistics earn the sliders trophy once, with its points and its notice, and the profile the
// menu's exit question saves holds it finished.
//
// Each set is played on the sliders' own screen, pushed above the menu, by the clicks its solver
// names.
#include "support/game/PlayDriver.h"
#include "support/game/PlayHelpers.h"

#include "framework/core/UserFolder.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/scene/WidgetFader.h"
#include "game/app/GameApp.h"
#include "game/core/GamesBase.h"
#include "game/core/ProfileOperations.h"
#include "game/minigames/sliders/SlidersMinigame.h"
#include "game/screens/MenuScreen.h"
#include "game/trophies/Trophies.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using BrioTest::MenuOnTop;
using BrioTest::PlayDriver;

namespace {

constexpr int kSlidersTrophy = 4;

const Brio::SlidersTrophy& SlidersTrophyOf(const Brio::PlayerProfile& profile)
{
    const int index = profile.FindTrophy(kSlidersTrophy);
    if (index < 0)
        throw BrioTest::PlayFailure("the player has no sliders trophy");
    return dynamic_cast<const Brio::SlidersTrophy&>(*profile.mTrophies[static_cast<std::size_t>(index)]);
}

} // namespace

TEST(Trophies, SolvedSlidersEarnTheSlidersTrophyOnceAndTheSavedProfileHoldsIt)
{
    PlayDriver game;
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    // The first start asks for a name; the new player gets the trophies of the table.
    game.FastForwardUntil([&] { return MenuOnTop(game).IsCreateFrameOpen(); }, "the create-profile frame", 3.0f);
    game.TypeText("Tia");
    game.PressKey(platform::keys::Enter);
    const std::shared_ptr<Brio::PlayerProfile> player = Brio::GetCurrentPlayerProfile();
    ASSERT_TRUE(player);
    ASSERT_EQ(player->m_Name, L"Tia");
    ASSERT_EQ(player->mTrophies.size(), 19u);
    const Brio::SlidersTrophy& trophy = SlidersTrophyOf(*player);
    ASSERT_GT(trophy.iPoints, 0) << "the demo data's points table gives the trophy its points";
    const int points = player->miPoints;

    // The player knows the game: no tutorial.
    Brio::AddCompletedGame(Brio::SlidersMinigame::kClassName);
    const auto solveSet = [&](const char* set) {
        SCOPED_TRACE(set);
        auto sliders = std::make_shared<Brio::SlidersMinigame>(Brio::GetGameApp(), set);
        game.PushScreen(sliders);
        game.WaitForScreen("SlidersMinigame");
        game.WaitUntil(
            [&] {
                return sliders->IsSceneReady() && !sliders->IsOverlayFading() &&
                       (!sliders->GetOverlay() || !sliders->GetOverlay()->IsVisible());
            },
            "the sliders' board, out of the black", 5.0f);
        game.SolveMinigame(30.0f);
        game.WaitForScreen("TMenuScreen", 10.0f);
        EXPECT_TRUE(sliders->IsSetSolved()) << "the demo data holds the set";
        EXPECT_EQ(sliders->GetStage(), Brio::SlidersMinigame::kStages);
    };
    solveSet("Zero");
    solveSet("First");
    EXPECT_FALSE(trophy.bFinished);
    EXPECT_EQ(trophy.iTotal, 2);
    EXPECT_EQ(player->miPoints, points);
    solveSet("Second");
    EXPECT_TRUE(trophy.bFinished);
    EXPECT_EQ(trophy.iTotal, 3);
    EXPECT_EQ(player->miPoints, points + trophy.iPoints);
    EXPECT_EQ(player->miLastEarnedTrophy, kSlidersTrophy);
    ASSERT_EQ(Brio::GamesBase::TrophyNotices().size(), 1u);
    EXPECT_EQ(Brio::GamesBase::TrophyNotices()[0]->name, game.App().GetString("TROPHIES_SLIDERS"));

    // A fourth set adds nothing.
    solveSet("Third");
    EXPECT_EQ(player->miPoints, points + trophy.iPoints);
    EXPECT_LE(Brio::GamesBase::TrophyNotices().size(), 1u);

    // The exit question saves the player as it opens; read back, the trophy is finished.
    game.FastForward(3.0f);
    game.Click("_root.Menu.button3");
    ASSERT_TRUE(MenuOnTop(game).IsExitQuestionShown());
    std::shared_ptr<Brio::PlayerProfile> saved;
    ASSERT_TRUE(Brio::ProfileManager(Brio::GetUserFolder()).LoadProfileByName(saved, L"Tia"));
    EXPECT_TRUE(SlidersTrophyOf(*saved).bFinished);
    EXPECT_EQ(SlidersTrophyOf(*saved).iTotal, 3);
    EXPECT_EQ(saved->miPoints, points + trophy.iPoints);
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    EXPECT_EQ(game.FastForwardToEnd(5.0f), 0);
    // The first trophy of a player comes as the trophy tutorial on the game screen.
    EXPECT_EQ(game.GetMessages(), std::vector<std::string>{"message COMMON_TROPHY_TUTORIAL"});
}
