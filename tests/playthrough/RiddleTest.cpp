// The riddle chest in the real game on the demo data, opened above a location as location F
// opens it (set "F", its own resource group): the four riddles spelled by clicking the teeth,
// the chest opening and the exit callback; a run answered by the HUD's hint button alone; and a
// run skipped during the second riddle.
#include "support/game/PlayDriver.h"
#include "support/game/TestLocation.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/riddle/RiddleGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Brio::TRiddleGame;
using BrioTest::Aim;
using BrioTest::PlayDriver;
using BrioTest::TestLocation;

namespace {

const std::vector<std::wstring> kAnswersF = {L"CANDLE", L"RIVER", L"MIRROR", L"FOOTSTEP"};

class Riddle : public ::testing::Test {
protected:
    ~Riddle() override
    {
        if (game.IsRunning())
            Brio::SetCurrentPlayerProfile(nullptr);
    }

    void StartAtLocation()
    {
        game.Start();
        game.FastForwardToScreen("TMenuScreen");
        ASSERT_TRUE(Brio::CreatePlayerProfile(L"Mira"));
        location = std::make_shared<TestLocation>();
        game.PushScreen(location);
        game.WaitForScreen("TestLocation");
        game.Run(0.5f);
    }

    // What location F does: the chest of set "F" with its own group, its exit callback heard.
    void OpenRiddle()
    {
        riddle = std::make_shared<TRiddleGame>("F", "Riddle_F", Brio::GetGameApp(), true);
        riddle->SetExitCallback([this](bool done) { exits.push_back(done); });
        game.PushScreen(riddle);
        game.WaitForScreen("TRiddleGame");
        game.WaitUntil([&] { return riddle->IsSetUp(); }, "the riddle's set-up", 5.0f);
    }

    void WaitForInput()
    {
        game.WaitUntil([&] { return !riddle->IsInputLocked(); }, "the next riddle", 5.0f);
    }

    // Clicks each tooth until it shows its letter of the answer.
    void SpellByClicks()
    {
        const std::wstring answer = riddle->GetAnswer();
        for (int i = 1; i < riddle->GetAnswerLength(); ++i) {
            for (int click = 0; click < TRiddleGame::kRows && riddle->GetLetters()[0][i] != answer[i]; ++click)
                game.Click(Aim(riddle->ToothButtonId(i)));
            ASSERT_EQ(riddle->GetLetters()[0][i], answer[i]) << "tooth " << i;
        }
    }

    PlayDriver game;
    std::shared_ptr<TestLocation> location;
    std::shared_ptr<TRiddleGame> riddle;
    std::vector<bool> exits;
};

TEST_F(Riddle, FourRiddlesSpelledByClickingTheTeethOpenTheChest)
{
    StartAtLocation();
    Brio::AddCompletedGame(TRiddleGame::kTutorialSeen);
    OpenRiddle();
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TestLocation", "TRiddleGame"}));
    std::vector<std::uint64_t> frames;
    for (int n = 0; n < TRiddleGame::kRiddles; ++n) {
        WaitForInput();
        ASSERT_EQ(riddle->GetAnswer(), kAnswersF[n]);
        game.Run(0.25f);
        frames.push_back(game.GetFrameChecksums().back());
        SpellByClicks();
        EXPECT_EQ(riddle->GetRiddle(), n + 1);
    }
    for (std::size_t n = 1; n < frames.size(); ++n)
        EXPECT_NE(frames[n], frames[n - 1]) << "riddle " << n + 1 << " looks like the one before";
    EXPECT_EQ(exits, std::vector<bool>{true});
    game.WaitForScreen("TestLocation", 8.0f);
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt("FTRiddleGame", -1), 3);
}

TEST_F(Riddle, HintsAloneAnswerTheRiddles)
{
    StartAtLocation();
    Brio::AddCompletedGame(TRiddleGame::kTutorialSeen);
    OpenRiddle();
    for (int n = 0; n < TRiddleGame::kRiddles; ++n) {
        WaitForInput();
        for (int hint = 0; hint < 8 && riddle->GetRiddle() == n; ++hint) {
            // The hint's recharge is not waited for.
            Brio::TMenuWidget::SetHintRechargeTime(0.0f);
            game.Click("_root.Hint");
            game.WaitUntil([&] { return riddle->GetRiddle() > n || !riddle->IsInputLocked(); }, "the hint", 5.0f);
            game.Run(1.5f);
        }
        ASSERT_EQ(riddle->GetRiddle(), n + 1) << "riddle " << n + 1;
    }
    EXPECT_EQ(exits, std::vector<bool>{true});
    game.WaitForScreen("TestLocation", 8.0f);
}

TEST_F(Riddle, SkippedDuringTheSecondRiddle)
{
    StartAtLocation();
    Brio::AddCompletedGame(TRiddleGame::kTutorialSeen);
    OpenRiddle();
    WaitForInput();
    SpellByClicks();
    WaitForInput();
    EXPECT_EQ(riddle->GetAnswer(), kAnswersF[1]);
    // What the HUD's finish button runs.
    riddle->SkipMinigame();
    game.WaitUntil([&] { return riddle->IsWon(); }, "the skip", 2.0f);
    EXPECT_EQ(exits, std::vector<bool>{true});
    game.WaitForScreen("TestLocation", 8.0f);
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt("FTRiddleGame", -1), 1);
}

} // namespace
