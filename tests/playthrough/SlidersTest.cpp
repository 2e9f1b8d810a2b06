// The sliding blocks in the real game on the demo data, opened by a test location as a location
// opens them: a new player clicks through the tutorial, wins the first stage by the arrows of a
// known move list and leaves through the HUD's exit; a player who knows the game takes the skip.
// With the hint: a click on the compass runs arrows over the board, and the solver's moves, played
// as clicks on the arrows, win the set.
#include "support/game/MinigameLauncher.h"
#include "support/game/PlayDriver.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/sliders/SlidersMinigame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using BrioTest::Aim;
using BrioTest::MinigameLauncher;
using BrioTest::PlayDriver;
using Brio::SlidersMinigame;
using testing::ElementsAre;

namespace {

const char* const kLastStageZero = "SlidersMinigameZero_LAST_STAGE";

BrioTest::PlayOptions WithPlayer(std::vector<std::string> completed = {})
{
    BrioTest::PlayOptions options;
    Brio::ProfileSeed player;
    player.location = "TLocationA";
    player.completedGames = std::move(completed);
    options.profile = player;
    return options;
}

class SlidersRun : public ::testing::Test {
protected:
    void Open(const std::string& set = "Zero")
    {
        game.Start();
        game.FastForwardToScreen("TMenuScreen");
        game.FastForwardUntil([] { return Brio::GetCurrentPlayerProfile() != nullptr; }, "the menu's player");
        launcher = std::make_shared<MinigameLauncher>([set](MinigameLauncher& at) {
            auto sliders = std::make_shared<SlidersMinigame>(Brio::GetGameApp(), set);
            sliders->SetExitCallback([&at] { at.Note("exit"); });
            return sliders;
        });
        game.PushScreen(launcher);
        game.WaitForScreen(SlidersMinigame::kClassName);
        game.WaitUntil([&] { return Sliders().IsSceneReady() && Sliders().GetGame() && !Hud().IsPanelChanging(); },
                       "the sliders' board", 10.0f);
    }

    SlidersMinigame& Sliders() const { return static_cast<SlidersMinigame&>(*launcher->GetMinigame()); }
    Brio::TMenuWidget& Hud() const { return static_cast<Brio::TMenuWidget&>(*Sliders().GetHud()); }

    // Clicks the arrow of the move once the board takes it.
    void Play(int block, int direction)
    {
        game.WaitUntil([&] { return Sliders().IsReadyForMove(); }, "the board ready", 10.0f);
        game.Click(Aim((direction > 0 ? SlidersMinigame::kForwardId : SlidersMinigame::kBackwardId) + block));
    }

    bool CounterShown(int stage) const
    {
        const Brio::ClipPtr clip =
            Sliders().GetMinigameScene()->GetClip("_root.root2.StageCounter" + std::to_string(stage) + ".im");
        const auto image = clip ? boost::dynamic_pointer_cast<Brio::TImageExRenderable>(clip->GetContent()) : nullptr;
        return clip && clip->IsVisible() && (!image || image->IsVisible());
    }

    PlayDriver game{WithPlayer({SlidersMinigame::kClassName})};
    std::shared_ptr<MinigameLauncher> launcher;
};

class Sliders : public SlidersRun {};
class SlidersHint : public SlidersRun {};

} // namespace

TEST_F(SlidersHint, TheSolversMovesWinTheThreeStagesAndTheSetCloses)
{
    Open();
    EXPECT_EQ(Sliders().GetStage(), 1);
    game.SolveMinigame(30.0f);
    game.WaitForScreen("MinigameLauncher", 10.0f);
    EXPECT_TRUE(Sliders().IsSetSolved());
    EXPECT_EQ(Sliders().GetStage(), 3);
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(kLastStageZero, -1), 3);
    EXPECT_THAT(launcher->Heard(), testing::Contains("exit"));
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
}
