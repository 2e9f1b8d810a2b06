// The sliding blocks in the real game on the demo data, opened by a test location as a location
// opens them: a new player clicks through the tutorial, wins the first stage by the arrows of a
// known move list and leaves through the HUD's exit; a player who knows the game takes the skip.
// With the hint: a click on the compass runs arrows over the board, and the solver's moves, played
// as clicks on the arrows, win the set.
#include "support/game/Gallery.h"
#include "support/game/MinigameLauncher.h"
#include "support/game/PlayDriver.h"

#include "framework/graphics/Renderer.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Command.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/app/GameApp.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/sliders/SlidersMinigame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
// Beside the board, where a click closes a tutorial text.
const Aim kBeside = Aim::At(120.0f, 300.0f);

BrioTest::PlayOptions SlidersWithPlayer(std::vector<std::string> completed = {})
{
    BrioTest::PlayOptions options;
    Brio::ProfileSeed player;
    player.location = "TLocationA";
    player.completedGames = std::move(completed);
    options.profile = player;
    return options;
}

// The screen with the sounds it plays and the hint effects it shows written down.
class HeardSliders : public SlidersMinigame {
public:
    using SlidersMinigame::SlidersMinigame;

    bool PlaySoundNamed(const std::string& id, int pan, double volume, bool looping, float stopAfter,
                        bool fade) override
    {
        heard.push_back(id);
        return SlidersMinigame::PlaySoundNamed(id, pan, volume, looping, stopAfter, fade);
    }
    void ShowHintPointer(const std::string& particleId, float x, float y) override
    {
        heard.push_back(particleId + " at " + std::to_string(static_cast<int>(x)) + "," +
                        std::to_string(static_cast<int>(y)));
        SlidersMinigame::ShowHintPointer(particleId, x, y);
    }

    std::vector<std::string> heard;
};

class SlidersRun : public ::testing::Test {
protected:
    explicit SlidersRun(std::vector<std::string> completed = {SlidersMinigame::kClassName})
        : game(SlidersWithPlayer(std::move(completed)))
    {
    }

    void Open(const std::string& set = "Zero")
    {
        game.Start();
        game.FastForwardToScreen("TMenuScreen");
        game.FastForwardUntil([] { return Brio::GetCurrentPlayerProfile() != nullptr; }, "the menu's player");
        launcher = std::make_shared<MinigameLauncher>(
            [set](MinigameLauncher&) { return std::make_shared<HeardSliders>(Brio::GetGameApp(), set); });
        game.PushScreen(launcher);
        WaitForBoard();
    }

    void WaitForBoard()
    {
        game.WaitForScreen(SlidersMinigame::kClassName);
        game.WaitUntil([&] { return Screen().IsSceneReady() && !Hud().IsPanelChanging(); }, "the sliders' board",
                       10.0f);
    }

    HeardSliders& Screen() const { return static_cast<HeardSliders&>(*launcher->GetMinigame()); }
    Brio::TMenuWidget& Hud() const { return static_cast<Brio::TMenuWidget&>(*Screen().GetHud()); }

    static Aim Arrow(int block, int direction)
    {
        return Aim((direction > 0 ? SlidersMinigame::kForwardId : SlidersMinigame::kBackwardId) + block);
    }

    // Clicks the arrow once the board takes a move.
    void Play(int block, int direction)
    {
        game.WaitUntil([&] { return Screen().IsReadyForMove(); }, "the board ready", 10.0f);
        game.Click(Arrow(block, direction));
    }

    void WaitForText(const std::string& text)
    {
        game.WaitUntil([&] { return !game.GetMessages().empty() && game.GetMessages().back() == text; }, text, 10.0f);
    }

    bool CounterShown(int stage) const
    {
        const Brio::ClipPtr clip =
            Screen().GetMinigameScene()->GetClip("_root.root2.StageCounter" + std::to_string(stage) + ".im");
        const auto image = clip ? boost::dynamic_pointer_cast<Brio::TImageExRenderable>(clip->GetContent()) : nullptr;
        return clip && clip->IsVisible() && (!image || image->IsVisible());
    }

    std::vector<Brio::sSlider> Blocks() const { return Screen().GetGame()->GetBlocks(); }

    PlayDriver game;
    std::shared_ptr<MinigameLauncher> launcher;
};

class Sliders : public SlidersRun {};
class SlidersHint : public SlidersRun {};
class SlidersFirstTime : public SlidersRun {
protected:
    SlidersFirstTime() : SlidersRun({}) {}
};

bool SameBlocks(const std::vector<Brio::sSlider>& a, const std::vector<Brio::sSlider>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].row != b[i].row || a[i].column != b[i].column)
            return false;
    return true;
}

} // namespace

// The first board of "Zero": the key (block 1) stands in the exit's column above the bottom
// row's block 5, which slides right out of its way.
TEST_F(SlidersFirstTime, TheTutorialThenTheFirstStageWonByItsArrowsThenLeftThroughTheHud)
{
    Open();
    EXPECT_THAT(game.ScreenNames(), ElementsAre("TMenuScreen", "MinigameLauncher", "SlidersMinigame"));
    ASSERT_TRUE(Screen().GetGame());
    EXPECT_EQ(Screen().GetStage(), 1);
    EXPECT_EQ(Screen().GetGame()->GetSide(), 5);
    EXPECT_FALSE(CounterShown(1));

    // The second text zooms on the first arrow that moves a block: block 0 goes up.
    const std::vector<std::pair<const char*, Aim>> steps = {
        {"tutorial SLIDERS_TUT_LAUNCH", kBeside},   {"message SLIDERS_TUT_MOVE_BLOCK", Arrow(0, -1)},
        {"message SLIDERS_TUT_CANTSTOP", kBeside}, {"message SLIDERS_TUT_CUBBY", kBeside},
        {"message SLIDERS_TUT_RESET", kBeside}};
    for (const auto& [text, click] : steps) {
        WaitForText(text);
        game.Run(0.5f);
        EXPECT_FALSE(Screen().IsReadyForMove()) << text << ": the tutorial takes the click, not the board";
        // A text that any click closes says so; the one that waits for its arrow does not.
        const bool panel = std::string(text).rfind("tutorial ", 0) == 0;
        const std::wstring shown = panel ? Screen().GetTutorialHint().GetText() : Screen().GetMessageHint().GetText();
        const bool anyClick = std::string(text) != "message SLIDERS_TUT_MOVE_BLOCK";
        EXPECT_EQ(shown.find(L"Click to continue") != std::wstring::npos, anyClick) << text;
        game.Click(click);
    }
    EXPECT_EQ(Blocks()[0].row, 1);
    game.WaitUntil([&] { return Brio::IsGameCompleted(SlidersMinigame::kClassName); }, "the tutorial's end", 5.0f);
    game.WaitUntil([&] { return Hud().IsCountdownRunning() || Hud().IsBarFilling(); }, "the countdown", 5.0f);

    Play(5, 1);
    EXPECT_EQ(Blocks()[5].column, 4);
    Play(1, 1);
    EXPECT_TRUE(Screen().IsStageWon());
    game.WaitUntil([&] { return CounterShown(1); }, "the first counter", 5.0f);
    EXPECT_TRUE(Screen().GetMinigameScene()->GetClip("_root.FlyingKey")) << "the key flies to the counter";
    game.WaitUntil([&] { return Screen().GetStage() == 2 && Screen().GetGame() && !Screen().IsStageWon(); }, "the second stage", 10.0f);
    EXPECT_FALSE(CounterShown(2));
    EXPECT_THAT(Screen().heard, testing::IsSupersetOf({"SOUND_SLIDERS_MOVING_BLOCK", "SOUND_SLIDERS_KEYBLOCK_TO_CUBBY",
                                                        "SOUND_SLIDERS_KEY_FLYING"}));

    game.Click("_root.ExMin.Button");
    game.WaitForScreen("MinigameLauncher", 5.0f);
    EXPECT_TRUE(Screen().IsMinigameLeft());
    EXPECT_THAT(launcher->Heard(), ElementsAre("OnGameStarted SlidersMinigame", "OnStageStarted SlidersMinigame",
                                               "OnStageSolved SlidersMinigame", "OnStageStarted SlidersMinigame",
                                               "left 0", "OnStageFailed SlidersMinigame",
                                               "OnMinigameFailed SlidersMinigame", "closed"))
        << "leaving through the HUD tells the location it was left";
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(kLastStageZero, -1), 2) << "written when it leaves";

    // A new screen of the set starts at the stage the profile holds.
    SlidersMinigame again(Brio::GetGameApp(), "Zero");
    EXPECT_EQ(again.GetStage(), 2);
}

TEST_F(Sliders, ASecondRunTakesTheSkipAndTheSetEndsUnsolved)
{
    Open();
    EXPECT_FALSE(Screen().GetGame() == nullptr);
    game.WaitUntil([&] { return Hud().IsCountdownRunning(); }, "the countdown", 10.0f);
    game.FastForwardUntil([&] { return !Hud().IsCountdownRunning(); }, "the empty bar", 70.0f);
    game.SkipMinigame();
    game.WaitForScreen("MinigameLauncher", 10.0f);
    EXPECT_FALSE(Screen().IsSetSolved());
    EXPECT_THAT(launcher->Heard(), ElementsAre("OnGameStarted SlidersMinigame", "OnStageStarted SlidersMinigame",
                                               "skipped 0", "OnStageFailed SlidersMinigame",
                                               "OnMinigameFailed SlidersMinigame", "closed"));
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
}

// The lock below the exit: the HUD's finish button, risen and settled, leaves its padlock in sight
// on the first board of each set ("Zero" opens with a board of 5, "Second" and "Third" of 6 with
// the exit in the middle and at the right, "Fourth" of 7).
class SlidersLock : public SlidersRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(SlidersLock, TheRisenFinishButtonLeavesThePadlockInSight)
{
    const std::string set = GetParam();
    Open(set);
    game.WaitUntil([&] { return Hud().IsCountdownRunning(); }, "the countdown", 10.0f);
    game.FastForwardUntil([&] { return Hud().IsEndButtonShown(); }, "the finish button", 70.0f);
    game.FastForward(4.0f);
    ASSERT_TRUE(Hud().GetEndButton());
    const Brio::Rect button = Hud().GetEndButton()->GetRect();

    const Brio::ClipPtr background = Screen().GetMinigameScene()->GetClip("_root.root2.BoardBackground");
    ASSERT_TRUE(background);
    ASSERT_EQ(background->GetChildCount(), 1);
    const Brio::ClipPtr container = background->GetChild(0);
    ASSERT_GT(container->GetChildCount(), 0);
    const Brio::ClipPtr lock = container->GetChild(container->GetChildCount() - 1);
    const auto picture = boost::dynamic_pointer_cast<Brio::TImageExRenderable>(lock->GetContent());
    ASSERT_TRUE(picture && picture->GetImage());
    Brio::Image& image = *picture->GetImage();
    EXPECT_EQ(image.GetResourceId().rfind("IMAGE_MINIGAME_SLIDERS_KEY_LOCK_", 0), 0u) << image.GetResourceId();
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    ASSERT_TRUE(image.GetPixels(pixels.data(), pixels.size() * sizeof(std::uint32_t)));
    // The padlock: the rows of light pixels on the dark cubby.
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = width / 4; x < width * 3 / 4; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                           static_cast<std::size_t>(x)];
            if ((p >> 24) > 128 && ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) > 400) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    ASSERT_GE(bottom, top) << "no padlock drawn";
    const Brio::BrioVector2 centre = lock->GetAbsolutePosition();
    const float scale = lock->GetTransformPtr()->GetScale().y;
    const float left = centre.x - width * scale / 2.0f;
    const float right = centre.x + width * scale / 2.0f;
    const float padlockBottom = centre.y + (bottom + 1 - height / 2.0f) * scale;
    const bool apart = right <= button.mX || left >= button.mX + button.mWidth;
    EXPECT_TRUE(apart || padlockBottom <= button.mY)
        << set << ": the padlock reaches " << padlockBottom << ", the button's top is " << button.mY;
}

INSTANTIATE_TEST_SUITE_P(FirstBoards, SlidersLock, ::testing::Values("Zero", "Second", "Third", "Fourth"));

TEST_F(Sliders, AResetDuringASlideDoesNothingOtherwiseItStartsTheStageAgain)
{
    Open();
    game.WaitUntil([&] { return Screen().IsReadyForMove(); }, "the board ready", 10.0f);
    const std::vector<Brio::sSlider> start = Blocks();
    game.Run(1.0f);

    // Block 5 slides one cell: a reset under way is refused.
    game.Click(Arrow(5, 1));
    ASSERT_TRUE(Screen().GetGame()->IsBusy());
    const auto model = Screen().GetGame();
    Screen().ResetStage();
    EXPECT_EQ(Screen().GetGame(), model);
    game.WaitUntil([&] { return Screen().IsReadyForMove(); }, "the slide's end", 5.0f);
    EXPECT_FALSE(SameBlocks(Blocks(), start));

    // The reset lever puts the stage's file back on the board, as a failed stage.
    game.Click("ResetButton");
    EXPECT_NE(Screen().GetGame(), model);
    EXPECT_TRUE(SameBlocks(Blocks(), start));
    EXPECT_EQ(Screen().GetStage(), 1);
    EXPECT_THAT(Screen().heard, testing::Contains("SOUND_SLIDERS_RESET"));
    EXPECT_THAT(launcher->Heard(), ElementsAre("OnGameStarted SlidersMinigame", "OnStageStarted SlidersMinigame",
                                               "OnStageFailed SlidersMinigame", "OnStageStarted SlidersMinigame"));
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
}

// "TEMP" has no level files: the board stays empty and the file is reported; no tutorial comes
// for a new player, and the HUD's exit still leaves.
TEST_F(SlidersFirstTime, ATemporarySetShowsNoTutorialAndAMissingLevelLeavesTheBoardEmpty)
{
    Open(SlidersMinigame::kTemporarySet);
    game.Run(3.0f);
    EXPECT_FALSE(Screen().GetGame());
    EXPECT_FALSE(Screen().IsReadyForMove());
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
    EXPECT_FALSE(Screen().IsTutorialSeen());
    EXPECT_EQ(Screen().GetMinigameScene()->GetClip("_root.root2.Board")->GetChildCount(), 0);
    game.Click("_root.ExMin.Button");
    game.WaitForScreen("MinigameLauncher", 5.0f);
    EXPECT_THAT(launcher->Heard(), testing::Contains("left 0"));
    EXPECT_THAT(launcher->Heard(), testing::Not(testing::Contains("finished 0")));
}

TEST_F(SlidersHint, TheCompassRunsArrowsOverTheBoardAndASecondHintStopsThem)
{
    Open();
    game.WaitUntil([&] { return Screen().IsReadyForMove() && Hud().IsHintReady(); }, "the compass", 10.0f);
    const Brio::ClipPtr arrow = Screen().GetMinigameScene()->GetClip("_root.root3.Hint1");
    ASSERT_TRUE(arrow);
    game.Click("_root.Hint");
    const std::vector<Brio::SlidersMove> moves = Screen().GetHintMoves();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].block, 5);
    EXPECT_EQ(moves[0].direction, 1);
    EXPECT_EQ(moves[1].block, 1) << "the key's own last move";
    // One arrow: the walk and two particle switches at its start and end.
    const std::vector<boost::shared_ptr<Brio::TCommand>> first = Screen().GetHintCommands();
    EXPECT_EQ(first.size(), 5u);
    game.Run(0.1f);
    // It starts at block 5's right cell and runs right.
    const float cell = Screen().GetTuning().CellPixels(5);
    const Brio::BrioVector2 at = arrow->GetAbsolutePosition();
    const Brio::BrioVector2 corner = Screen().GetMinigameScene()->GetClip("_root.root2.Board")->GetAbsolutePosition();
    EXPECT_GT(at.x, corner.x + 3.5f * cell);
    EXPECT_NEAR(at.y, corner.y + 4.5f * cell, cell);

    // A second hint at once stops the first arrows.
    Screen().heard.clear();
    EXPECT_TRUE(Screen().RequestHint());
    for (const auto& command : first)
        EXPECT_EQ(command->GetTimeLeft(), 0.0f);
    EXPECT_EQ(Screen().GetHintCommands().size(), 5u);
    EXPECT_NE(Screen().GetHintCommands().front(), first.front());
    EXPECT_THAT(Screen().heard, testing::Not(testing::Contains("SND_COMMON_HINT"))) << "arrows come without a sound";
}

TEST_F(SlidersHint, ABoardWhoseKeyCannotLeaveFailsWithTheEffectAndABoardWithoutBlocksSucceeds)
{
    Open();
    game.WaitUntil([&] { return Screen().IsReadyForMove(); }, "the board ready", 10.0f);
    // A horizontal key never drops into the exit.
    auto stuck = std::make_shared<Brio::SlidersGame>(5);
    stuck->SetExit(6, 3);
    Screen().GameCreated(stuck);
    ASSERT_TRUE(stuck->AddBlock(5, 1, 5, 1, true, 2, true));
    Screen().BlockAdded(*stuck, 0);
    EXPECT_FALSE(Screen().RequestHint());
    EXPECT_TRUE(Screen().GetHintMoves().empty());
    EXPECT_THAT(Screen().heard, testing::IsSupersetOf({"PARTICLE_COMMON_HINT at 508,72", "SND_COMMON_HINT"}));

    auto empty = std::make_shared<Brio::SlidersGame>(5);
    empty->SetExit(6, 3);
    Screen().GameCreated(empty);
    Screen().heard.clear();
    EXPECT_TRUE(Screen().RequestHint());
    EXPECT_TRUE(Screen().GetHintCommands().empty());
    EXPECT_TRUE(Screen().heard.empty());
}

TEST_F(SlidersHint, TheSolversMovesWinTheThreeStagesAndTheSetCloses)
{
    Open();
    EXPECT_EQ(Screen().GetStage(), 1);
    BrioTest::AddToGallery(game, "Sliders");
    game.SolveMinigame(30.0f);
    game.WaitForScreen("MinigameLauncher", 10.0f);
    EXPECT_TRUE(Screen().IsSetSolved());
    EXPECT_EQ(Screen().GetStage(), 3);
    EXPECT_TRUE(CounterShown(3));
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(kLastStageZero, -1), 3);
    EXPECT_THAT(launcher->Heard(),
                ElementsAre("OnGameStarted SlidersMinigame", "OnStageStarted SlidersMinigame",
                            "OnStageSolved SlidersMinigame", "OnStageStarted SlidersMinigame",
                            "OnStageSolved SlidersMinigame", "OnStageStarted SlidersMinigame", "finished 0",
                            "OnStageSolved SlidersMinigame", "OnMinigameSolved SlidersMinigame", "closed"));
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
}
