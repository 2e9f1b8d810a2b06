// The pair matching in the real game on the demo data, opened by a launcher as a location opens
// it: a new player is taught on the first stage and the driver solves the rest with the
// minigame's own pair search; a player who knows it leaves through the HUD and comes back at the
// stage the profile keeps.
#include "support/game/MinigameLauncher.h"
#include "support/game/PlayDriver.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Brio::TwoMatchingMinigame;
using BrioTest::Aim;
using BrioTest::MinigameLauncher;
using BrioTest::PlayDriver;
using testing::Contains;
using testing::ElementsAre;

namespace {

constexpr const char* kProgressKey = "FirstTwoMatchingMinigame";
constexpr int kFirstSetStages = 4;

class PairMatching : public testing::Test {
protected:
    BrioTest::PlayOptions WithPlayer(std::vector<std::string> completed, int stage = -1)
    {
        BrioTest::PlayOptions options;
        Brio::ProfileSeed player;
        player.location = "TLocationA";
        player.completedGames = std::move(completed);
        options.profile = player;
        mStage = stage;
        return options;
    }

    void Open(PlayDriver& game)
    {
        game.Start();
        game.FastForwardToScreen("TMenuScreen");
        game.FastForwardUntil([] { return Brio::GetCurrentPlayerProfile() != nullptr; }, "the menu's player");
        if (mStage >= 0)
            Brio::GetCurrentPlayerProfile()->SetInt(kProgressKey, mStage);
        launcher = std::make_shared<MinigameLauncher>([](MinigameLauncher& at) {
            auto pairs = std::make_shared<TwoMatchingMinigame>(Brio::GetGameApp(), "First");
            pairs->SetExitCallback([&at](bool solved) { at.Note(solved ? "exit true" : "exit false"); });
            return pairs;
        });
        game.PushScreen(launcher);
        game.WaitForScreen(TwoMatchingMinigame::kClassName);
        minigame = static_cast<TwoMatchingMinigame*>(launcher->GetMinigame().get());
        const auto& hud = static_cast<const Brio::TMenuWidget&>(*minigame->GetHud());
        game.WaitUntil([&] { return minigame->IsSceneReady() && minigame->GetGame() && !hud.IsPanelChanging(); },
                       "the board and the minigame's panel", 10.0f);
    }

    void WaitForText(PlayDriver& game, const std::string& text)
    {
        game.WaitUntil([&] { return !game.GetMessages().empty() && game.GetMessages().back() == text; }, text, 10.0f);
    }

    int Counters(int slot) const
    {
        const Brio::ClipPtr clip = minigame->GetBoardScene()->GetClip("_root.Slot" + std::to_string(slot));
        return clip ? clip->GetChildCount() - 1 : -1;
    }

    std::shared_ptr<MinigameLauncher> launcher;
    TwoMatchingMinigame* minigame = nullptr;
    int mStage = -1;
};

TEST_F(PairMatching, ANewPlayerIsTaughtOnTheFirstStageAndTheDriverSolvesTheRest)
{
    PlayDriver game(WithPlayer({}));
    Open(game);
    const TwoMatchingMinigame::TwoMatchingGame& model = *minigame->GetGame();
    ASSERT_EQ(model.GetStageCount(), kFirstSetStages);
    int first = -1;
    int second = -1;
    ASSERT_TRUE(model.FindPair(first, second));

    // The tutorial: its panel, the close-ups on the pair's two tiles, the last panel.
    WaitForText(game, "tutorial TWOMATCHING_TUTORIAL_1");
    game.Click(Aim::At(512.0f, 200.0f));
    WaitForText(game, "message TWOMATCHING_TUTORIAL_2");
    game.Click(Aim(TwoMatchingMinigame::kFirstElementId + first));
    EXPECT_EQ(model.GetSelected(), first);
    WaitForText(game, "message TWOMATCHING_TUTORIAL_3");
    game.Click(Aim(TwoMatchingMinigame::kFirstElementId + second));
    EXPECT_TRUE(model.IsBoardCleared()) << "the pair was found";
    WaitForText(game, "tutorial TWOMATCHING_TUTORIAL_4");
    game.Click(Aim::At(512.0f, 200.0f));
    game.WaitUntil([&] { return Brio::IsGameCompleted(TwoMatchingMinigame::kClassName); }, "the tutorial's end", 10.0f);
    game.WaitUntil([&] { return model.GetCurrentStage() == 1 && !model.IsBoardCleared(); }, "the second stage", 10.0f);
    EXPECT_EQ(Counters(1), 1) << "the first stage's counter";

    game.SolveMinigame(20.0f);
    game.WaitForScreen("MinigameLauncher", 10.0f);
    EXPECT_EQ(model.GetCurrentStage(), kFirstSetStages);
    EXPECT_THAT(launcher->Heard(), Contains("exit true"));
    EXPECT_THAT(launcher->Heard(), Contains("OnMinigameSolved TwoMatchingMinigame"));
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(kProgressKey, -1), kFirstSetStages)
        << "the stage count after a full run";
}

TEST_F(PairMatching, LeftThroughTheHudAndReopenedAtTheStoredStage)
{
    PlayDriver game(WithPlayer({TwoMatchingMinigame::kClassName}, 2));
    Open(game);
    const TwoMatchingMinigame::TwoMatchingGame& model = *minigame->GetGame();
    EXPECT_EQ(model.GetCurrentStage(), 2) << "resumed at the stored stage";
    EXPECT_EQ(Counters(1), 1);
    EXPECT_EQ(Counters(2), 1);
    EXPECT_EQ(Counters(3), 0);

    game.WaitUntil([&] { return minigame->IsReadyForMove(); }, "the board's first move", 10.0f);
    game.Click("_root.ExMin.Button");
    game.WaitForScreen("MinigameLauncher", 10.0f);
    EXPECT_FALSE(minigame->IsFinished());
    EXPECT_THAT(launcher->Heard(), Contains("OnMinigameFailed TwoMatchingMinigame"));
    EXPECT_THAT(launcher->Heard(), testing::Not(Contains("exit true")));
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(kProgressKey, -1), 2);

    // Opened again by the launcher: the same board at the same stage, solved to the end.
    launcher->Launch();
    game.WaitForScreen(TwoMatchingMinigame::kClassName);
    game.WaitUntil([&] { return minigame->IsReadyForMove(); }, "the board again", 10.0f);
    EXPECT_EQ(model.GetCurrentStage(), 2);
    game.SolveMinigame(20.0f);
    game.WaitForScreen("MinigameLauncher", 10.0f);
    EXPECT_THAT(launcher->Heard(), Contains("exit true"));
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(kProgressKey, -1), kFirstSetStages);
}

} // namespace
