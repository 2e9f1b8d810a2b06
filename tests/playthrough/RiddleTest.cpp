// The riddle chest in the real game on the demo data, opened by the minigame launcher as
// location F opens it (set "F", its own resource group): the four riddles spelled by clicking
// the teeth, the chest opening and the result heard; a run answered by the HUD's hint button
// alone; and a run skipped through the HUD's finish/skip button during the second riddle, once
// the skip countdown has run out.
#include "support/game/Gallery.h"
#include "support/game/MinigameLauncher.h"
#include "support/game/PlayDriver.h"

#include "framework/core/System.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/riddle/RiddleGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using Brio::TRiddleGame;
using BrioTest::Aim;
using BrioTest::MinigameLauncher;
using BrioTest::PlayDriver;

namespace {

const std::vector<std::wstring> kAnswersF = {L"CANDLE", L"RIVER", L"MIRROR", L"FOOTSTEP"};

class Riddle : public ::testing::Test {
protected:
    ~Riddle() override
    {
        if (game.IsRunning())
            Brio::SetCurrentPlayerProfile(nullptr);
    }

    // A player who has seen the chest's tutorial, in the main menu.
    void StartWithPlayer(bool tutorialSeen = true)
    {
        game.Start();
        game.FastForwardToScreen("TMenuScreen");
        ASSERT_TRUE(Brio::CreatePlayerProfile(L"Mira"));
        if (tutorialSeen)
            Brio::AddCompletedGame(TRiddleGame::kTutorialSeen);
    }

    // What location F does: the chest's atlas set loaded at the entry, the chest of set "F"
    // with its own group, launched as every minigame is, its results heard.
    void OpenRiddle()
    {
        const std::shared_ptr<Brio::ResourceManager> resources = Brio::System::GetResourceManager();
        ASSERT_TRUE(resources && resources->LoadAtlasSet("properties/atlases/Minigame_Riddle_atlas.xml"))
            << (resources ? resources->GetErrorText() : std::string("no resource manager"));
        launcher = std::make_shared<MinigameLauncher>([](MinigameLauncher&) {
            return std::make_shared<TRiddleGame>("F", "Riddle_F", Brio::GetGameApp(), true);
        });
        game.PushScreen(launcher);
        game.WaitForScreen("TRiddleGame");
        riddle = static_cast<TRiddleGame*>(launcher->GetMinigame().get());
        game.WaitUntil([&] { return riddle->IsSetUp(); }, "the riddle's set-up", 5.0f);
    }

    void WaitForInput()
    {
        game.FastForwardUntil([&] { return !riddle->IsInputLocked() && !riddle->IsOverlayFading(); },
                              "the next riddle", 5.0f);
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
    std::shared_ptr<MinigameLauncher> launcher;
    TRiddleGame* riddle = nullptr;

    // The results the launcher heard ("finished 0"), without its other notes.
    std::vector<std::string> Results() const
    {
        std::vector<std::string> results;
        for (const std::string& heard : launcher->Heard())
            for (const char* kind : {"stage ", "finished ", "skipped ", "left "})
                if (heard.rfind(kind, 0) == 0)
                    results.push_back(heard);
        return results;
    }
};

TEST_F(Riddle, FourRiddlesSpelledByClickingTheTeethOpenTheChest)
{
    StartWithPlayer();
    OpenRiddle();
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "MinigameLauncher", "TRiddleGame"}));
    std::vector<std::uint64_t> frames;
    for (int n = 0; n < TRiddleGame::kRiddles; ++n) {
        WaitForInput();
        ASSERT_EQ(riddle->GetAnswer(), kAnswersF[n]);
        game.Run(0.25f);
        frames.push_back(game.GetFrameChecksums().back());
        if (n == 1)
            BrioTest::AddToGallery(game, "Riddle");
        SpellByClicks();
        EXPECT_EQ(riddle->GetRiddle(), n + 1);
    }
    for (std::size_t n = 1; n < frames.size(); ++n)
        EXPECT_NE(frames[n], frames[n - 1]) << "riddle " << n + 1 << " looks like the one before";
    EXPECT_EQ(Results(), std::vector<std::string>{"finished 0"});
    game.FastForwardToScreen("MinigameLauncher", 8.0f);
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt("FTRiddleGame", -1), 3);
}

TEST_F(Riddle, HintsAloneAnswerTheRiddles)
{
    StartWithPlayer();
    OpenRiddle();
    for (int n = 0; n < TRiddleGame::kRiddles; ++n) {
        WaitForInput();
        for (int hint = 0; hint < 8 && riddle->GetRiddle() == n; ++hint) {
            // The hint's recharge is not waited for.
            Brio::TMenuWidget::SetHintRechargeTime(0.0f);
            game.Click("_root.Hint");
            game.FastForwardUntil([&] { return riddle->GetRiddle() > n || !riddle->IsInputLocked(); }, "the hint",
                                  5.0f);
            game.FastForward(1.5f);
        }
        ASSERT_EQ(riddle->GetRiddle(), n + 1) << "riddle " << n + 1;
    }
    EXPECT_EQ(Results(), std::vector<std::string>{"finished 0"});
    game.FastForwardToScreen("MinigameLauncher", 8.0f);
}

TEST_F(Riddle, ANewPlayersTutorialEndsWithTheClickOnTheToothItClosesUpOn)
{
    StartWithPlayer(false);
    OpenRiddle();
    const auto shown = [&](const std::string& text) {
        game.FastForwardUntil(
            [&] { return std::find(game.GetMessages().begin(), game.GetMessages().end(), text) != game.GetMessages().end(); },
            text, 5.0f);
    };
    shown("tutorial ANCIENT_CHEST_TUTORIAL_1");
    game.Run(0.5f);
    game.Click(Aim::At(512.0f, 700.0f));
    shown("message ANCIENT_CHEST_TUTORIAL_2");
    game.Run(1.5f);
    const wchar_t before = riddle->GetLetters()[0][1];
    game.Click(Aim(riddle->ToothButtonId(1)));
    EXPECT_TRUE(Brio::IsGameCompleted(TRiddleGame::kTutorialSeen));
    EXPECT_NE(riddle->GetLetters()[0][1], before) << "the click turned its tooth";
    game.Run(1.0f);
    EXPECT_FALSE(riddle->IsMessageVisible()) << "its text faded out";
    // The other teeth take clicks again, and the skip countdown runs.
    const wchar_t second = riddle->GetLetters()[0][2];
    game.Click(Aim(riddle->ToothButtonId(2)));
    EXPECT_NE(riddle->GetLetters()[0][2], second);
    const auto& hud = static_cast<const Brio::TMenuWidget&>(*riddle->GetHud());
    game.FastForwardUntil([&] { return hud.IsEndButtonShown(); }, "the skip countdown's end", 70.0f);
}

TEST_F(Riddle, SkippedDuringTheSecondRiddle)
{
    StartWithPlayer();
    OpenRiddle();
    WaitForInput();
    SpellByClicks();
    WaitForInput();
    EXPECT_EQ(riddle->GetAnswer(), kAnswersF[1]);
    // The skip countdown runs out; then the player takes the HUD's finish/skip button.
    const auto& hud = static_cast<const Brio::TMenuWidget&>(*riddle->GetHud());
    EXPECT_FALSE(hud.IsEndButtonShown());
    game.FastForwardUntil([&] { return hud.IsEndButtonShown(); }, "the skip countdown's end", 70.0f);
    game.SkipMinigame();
    game.WaitUntil([&] { return riddle->IsWon(); }, "the skip", 2.0f);
    EXPECT_EQ(Results(), std::vector<std::string>{"skipped 0"});
    game.FastForwardToScreen("MinigameLauncher", 8.0f);
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt("FTRiddleGame", -1), 1);
    EXPECT_EQ(launcher->Heard().back(), "closed");
    EXPECT_NE(std::find(launcher->Heard().begin(), launcher->Heard().end(), "OnMinigameFailed TRiddleGame"),
              launcher->Heard().end())
        << "the statistics hear a skip as not solved";
}

} // namespace
