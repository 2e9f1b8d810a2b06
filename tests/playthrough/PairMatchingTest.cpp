// The pair matching in the real game on the demo data, opened by a launcher as a location opens
// it: a new player is taught on the first stage and the driver solves the rest with the
// minigame's own pair search; a player who knows it leaves through the HUD and comes back at the
// stage the profile keeps.
#include "support/game/Gallery.h"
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

#include <algorithm>
#include <cmath>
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

// Open writes this profile entry before the minigame starts. The tests read it back with -1 as the
// default, so a missing entry cannot pass for stage 0.
constexpr const char* kProgressKey = "FirstTwoMatchingMinigame";
// Stages count from 0, so the set runs from 0 to 4. After a full run both the model's current
// stage and the stored progress hold 5, one past the last stage.
constexpr int kFirstSetStages = 5;

// The minigame with the sounds it plays written down in its launcher's list ("sound ...").
class HeardPairs : public TwoMatchingMinigame {
public:
    // The launcher is kept by reference, so it has to outlive the last sound this minigame plays.
    HeardPairs(MinigameLauncher& at, const std::string& levelSet)
        : TwoMatchingMinigame(Brio::GetGameApp(), levelSet), mAt(at)
    {
    }
    bool PlaySoundNamed(const std::string& id, int pan, double volume, bool looping, float stopAfter,
                        bool fade) override
    {
        // The note is made before the base class is called, so a sound is listed in the order it
        // was asked for, whatever the call returns. The "sound " prefix sets these entries apart
        // from the reported events in the same list.
        mAt.Note("sound " + id);
        return TwoMatchingMinigame::PlaySoundNamed(id, pan, volume, looping, stopAfter, fade);
    }

private:
    MinigameLauncher& mAt;
};

class PairMatching : public testing::Test {
protected:
    // Builds the options for the driver and leaves the stage in mStage for Open to write, so it
    // has to run before Open. A stage of -1 means that no progress is stored. Naming the minigame
    // among the completed games makes a player who has already seen the tutorial.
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

    // Brings the game to the menu, stores the progress, and pushes a launcher whose factory makes
    // the listening minigame. It returns once the board can be used, with launcher and minigame
    // set for the test.
    void Open(PlayDriver& game, const std::string& levelSet = "First")
    {
        game.Start();
        game.FastForwardToScreen("TMenuScreen");
        // The stage is written through the current profile, so the profile has to exist first;
        // reaching the menu screen alone is not taken as proof of that.
        game.FastForwardUntil([] { return Brio::GetCurrentPlayerProfile() != nullptr; }, "the menu's player");
        if (mStage >= 0)
            Brio::GetCurrentPlayerProfile()->SetInt(kProgressKey, mStage);
        // The level set is captured by value, because the lambda is handed to the launcher and
        // must not depend on a reference parameter of Open.
        launcher = std::make_shared<MinigameLauncher>(
            [levelSet](MinigameLauncher& at) { return std::make_shared<HeardPairs>(at, levelSet); });
        game.PushScreen(launcher);
        game.WaitForScreen(TwoMatchingMinigame::kClassName);
        // The cast is unchecked and holds because the factory above makes a HeardPairs. The
        // pointer is borrowed and lasts as long as the launcher keeps the minigame.
        minigame = static_cast<TwoMatchingMinigame*>(launcher->GetMinigame().get());
        const auto& hud = static_cast<const Brio::TMenuWidget&>(*minigame->GetHud());
        // The tests dereference the model straight after Open and click the HUD, so the wait
        // covers the scene, the model and the end of the panel's movement.
        game.WaitUntil([&] { return minigame->IsSceneReady() && minigame->GetGame() && !hud.IsPanelChanging(); },
                       "the board and the minigame's panel", 10.0f);
    }

    void WaitForText(PlayDriver& game, const std::string& text)
    {
        // Compares just the newest message, so a text that another one has already followed is not
        // found. The test for an empty list comes first because back() needs an element.
        game.WaitUntil([&] { return !game.GetMessages().empty() && game.GetMessages().back() == text; }, text, 10.0f);
    }

    // What the launcher heard since the last call.
    std::vector<std::string> HeardSince()
    {
        // mHeardSeen counts the entries already handed out: with 3 seen and 5 in the list, the
        // last two are returned and the count becomes 5. This relies on the list growing at its
        // end.
        const std::vector<std::string>& heard = launcher->Heard();
        std::vector<std::string> fresh(heard.begin() + static_cast<std::ptrdiff_t>(mHeardSeen), heard.end());
        mHeardSeen = heard.size();
        return fresh;
    }

    // Looks the tile up in the current stage without a range check. It must not be called after a
    // full run, when the current stage is 5 and the levels end at 4.
    const TwoMatchingMinigame::sMatchElement& Tile(int index) const
    {
        const auto& model = *minigame->GetGame();
        return model.GetLevels()[static_cast<std::size_t>(model.GetCurrentStage())]
            .elements[static_cast<std::size_t>(index)];
    }

    // A glow is a child clip named "Glow" on the tile; a tile without a clip counts as not
    // glowing.
    bool Glows(int index) const { return Tile(index).clip && Tile(index).clip->FindChild("Glow"); }

    // One child belongs to the slot itself and is subtracted, so an empty slot gives 0 and a
    // missing clip gives -1. Slots are numbered from 1: the counter of stage 0 is in slot 1.
    int Counters(int slot) const
    {
        const Brio::ClipPtr clip = minigame->GetBoardScene()->GetClip("_root.Slot" + std::to_string(slot));
        return clip ? clip->GetChildCount() - 1 : -1;
    }

    std::shared_ptr<MinigameLauncher> launcher;
    TwoMatchingMinigame* minigame = nullptr;
    int mStage = -1;
    std::size_t mHeardSeen = 0;
};

TEST_F(PairMatching, ANewPlayerIsTaughtOnTheFirstStageAndTheDriverSolvesTheRest)
{
    PlayDriver game(WithPlayer({}));
    Open(game);
    const TwoMatchingMinigame::TwoMatchingGame& model = *minigame->GetGame();
    ASSERT_EQ(model.GetStageCount(), kFirstSetStages);
    // The pair is looked up before the tutorial starts, because its clicks have to hit these two
    // tiles. A tile's widget id is kFirstElementId plus its index.
    int first = -1;
    int second = -1;
    ASSERT_TRUE(model.FindPair(first, second));

    // The tutorial: its panel, the close-ups on the pair's two tiles, the last panel; the pair
    // found in it is neither reported nor scored.
    const int points = Brio::GetCurrentPlayerProfile()->miPoints;
    WaitForText(game, "tutorial TWOMATCHING_TUTORIAL_1");
    game.Click(Aim::At(512.0f, 200.0f));
    WaitForText(game, "message TWOMATCHING_TUTORIAL_2");
    game.Click(Aim(TwoMatchingMinigame::kFirstElementId + first));
    EXPECT_EQ(model.GetSelected(), first);
    WaitForText(game, "message TWOMATCHING_TUTORIAL_3");
    game.Click(Aim(TwoMatchingMinigame::kFirstElementId + second));
    EXPECT_TRUE(model.IsBoardCleared()) << "the pair was found";
    EXPECT_THAT(launcher->Heard(), testing::Not(Contains("OnCorrectMove TwoMatchingMinigame")));
    EXPECT_THAT(launcher->Heard(), testing::Not(Contains("OnStageSolved TwoMatchingMinigame")));
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->miPoints, points);
    WaitForText(game, "tutorial TWOMATCHING_TUTORIAL_4");
    game.Click(Aim::At(512.0f, 200.0f));
    game.WaitUntil([&] { return Brio::IsGameCompleted(TwoMatchingMinigame::kClassName); }, "the tutorial's end", 10.0f);
    // Both conditions are needed: the tutorial's pair left the board cleared, so an uncleared
    // board at stage 1 shows that the new tiles are in place.
    game.WaitUntil([&] { return model.GetCurrentStage() == 1 && !model.IsBoardCleared(); }, "the second stage", 10.0f);
    EXPECT_EQ(Counters(1), 1) << "the first stage's counter";
    // Time runs on without a click, so a second advance caused by the same pair would show up as
    // stage 2.
    game.Run(4.0f);
    EXPECT_EQ(model.GetCurrentStage(), 1) << "the tutorial's pair moves the stage on once";

    BrioTest::AddToGallery(game, "PairMatching");
    game.SolveMinigame(20.0f);
    game.WaitForScreen("MinigameLauncher", 10.0f);
    EXPECT_EQ(model.GetCurrentStage(), kFirstSetStages);
    EXPECT_THAT(launcher->Heard(), Contains("finished 0"));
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
    // Stages 0 and 1 count as solved when the board opens at stage 2, so slots 1 and 2 are filled
    // and slot 3 is empty.
    EXPECT_EQ(Counters(1), 1);
    EXPECT_EQ(Counters(2), 1);
    EXPECT_EQ(Counters(3), 0);

    game.WaitUntil([&] { return minigame->IsReadyForMove(); }, "the board's first move", 10.0f);
    game.Click("_root.ExMin.Button");
    game.WaitForScreen("MinigameLauncher", 10.0f);
    EXPECT_FALSE(minigame->IsFinished());
    EXPECT_THAT(launcher->Heard(), Contains("OnMinigameFailed TwoMatchingMinigame"));
    EXPECT_THAT(launcher->Heard(), Contains("left 0"));
    EXPECT_THAT(launcher->Heard(), testing::Not(Contains("finished 0")));
    // Leaving keeps the progress: the profile still holds the stage the player was on.
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(kProgressKey, -1), 2);

    // Opened again by the launcher: the same board at the same stage, solved to the end.
    launcher->Launch();
    // The minigame pointer and the model reference from the first opening are used again here, so
    // the launcher has to show the same object.
    game.WaitForScreen(TwoMatchingMinigame::kClassName);
    game.WaitUntil([&] { return minigame->IsReadyForMove(); }, "the board again", 10.0f);
    EXPECT_EQ(model.GetCurrentStage(), 2);
    game.SolveMinigame(20.0f);
    game.WaitForScreen("MinigameLauncher", 10.0f);
    // The list still holds the entries of the first visit, but "finished 0" was shown to be absent
    // then, so it must come from this one.
    EXPECT_THAT(launcher->Heard(), Contains("finished 0"));
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(kProgressKey, -1), kFirstSetStages);
}

} // namespace

namespace {

// Clicks on the first stage of "First" by a player who has seen the tutorial, step after step on
// the same board: what each click sequence shows, plays, reports and scores.
TEST_F(PairMatching, ThePressRulesOnOneBoard)
{
    PlayDriver game(WithPlayer({TwoMatchingMinigame::kClassName}));
    Open(game);
    const auto& model = *minigame->GetGame();
    int a = -1;
    int b = -1;
    ASSERT_TRUE(model.FindPair(a, b));
    // Takes the lowest index outside the pair: for the pair 0 and 2 it is 1, for 0 and 1 it is 2.
    int other = 0;
    while (other == a || other == b)
        ++other;
    const std::string good = "sound SOUND_MINIGAME_TWOMATCHING_GOOD_MATCH";
    const std::string select = "sound SND_COMMON_ROCK_OK";
    const std::string bad = "sound SOUND_MINIGAME_TWOMATCHING_BAD_MATCH";
    // The steps share one board and depend on their order. The second lets go of the tile the
    // first selected, so the mismatch starts with nothing selected, and the pair comes last
    // because it clears the board. The heard lists are compared whole, order included.
    const struct {
        const char* label;
        std::vector<int> presses;
        int selected;
        std::vector<int> glowing;
        std::vector<std::string> heard;
        int points;
    } steps[] = {
        {"select", {a}, a, {a}, {select}, 0},
        {"the selected tile again lets it go", {a}, -1, {}, {}, 0},
        {"a mismatch", {a, other}, -1, {}, {select, bad, "OnIncorrectMove TwoMatchingMinigame"}, 0},
        {"the pair", {b, a}, -1, {a, b}, {select, "OnStageSolved TwoMatchingMinigame", good, "OnCorrectMove TwoMatchingMinigame"}, 20},
    };
    // Drops what was heard while the board opened, so the first step sees just its own entries.
    HeardSince();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        const int pointsBefore = Brio::GetCurrentPlayerProfile()->miPoints;
        for (const int press : step.presses)
            game.Click(Aim(TwoMatchingMinigame::kFirstElementId + press));
        EXPECT_EQ(model.GetSelected(), step.selected);
        // Checks both directions: a listed tile has to glow and an unlisted one must not.
        for (int i = 0; i < static_cast<int>(Tile(0).clip ? 5 : 0); ++i)
            EXPECT_EQ(Glows(i), std::find(step.glowing.begin(), step.glowing.end(), i) != step.glowing.end()) << i;
        std::vector<std::string> heard;
        // rfind with position 0 is a prefix test; sounds whose names begin this way are left out
        // of the comparison.
        for (const std::string& what : HeardSince())
            if (what.rfind("sound SND_COMMON_MG", 0) != 0)
                heard.push_back(what);
        EXPECT_EQ(heard, step.heard);
        EXPECT_EQ(Brio::GetCurrentPlayerProfile()->miPoints - pointsBefore, step.points);
        if (std::string(step.label) == "a mismatch") {
            // The shake swings both ways and ends where it started.
            game.Run(0.1f);
            EXPECT_NE(Tile(other).clip->GetTransformPtr()->GetRotation(), 0.0f);
            game.Run(0.8f);
            // The remainder brings the angle into the range from minus half a turn to half a turn,
            // so a clip that ends a full turn away still counts as back at zero.
            EXPECT_NEAR(std::remainder(Tile(a).clip->GetTransformPtr()->GetRotation(), 6.2831853f), 0.0f, 1e-3f);
            EXPECT_NEAR(std::remainder(Tile(other).clip->GetTransformPtr()->GetRotation(), 6.2831853f), 0.0f, 1e-3f);
        }
    }
    EXPECT_TRUE(model.IsBoardCleared()) << "the stage takes no more clicks";
}

// After the matching click: the counter at 1.7 s in the stage's slot, the next stage at 5.0 s;
// the hint of the next stage names its lowest pair.
TEST_F(PairMatching, TheCounterAndTheNextStageFollowTheMatchingClick)
{
    PlayDriver game(WithPlayer({TwoMatchingMinigame::kClassName}, 1));
    Open(game);
    const auto& model = *minigame->GetGame();
    game.WaitUntil([&] { return minigame->IsReadyForMove(); }, "the board", 10.0f);
    int a = -1;
    int b = -1;
    ASSERT_TRUE(model.FindPair(a, b));
    game.Click(Aim(TwoMatchingMinigame::kFirstElementId + a));
    game.Click(Aim(TwoMatchingMinigame::kFirstElementId + b));
    EXPECT_EQ(Counters(2), 0);
    // The runs add up to 1.65, 1.75, 4.95 and 5.05 s after the second click, which brackets both
    // moments closely from either side. Changing one run shifts the later checks.
    game.Run(1.65f);
    EXPECT_EQ(Counters(2), 0);
    game.Run(0.1f);
    EXPECT_EQ(Counters(2), 1) << "the counter of stage 1 in slot 2";
    game.Run(3.2f);
    EXPECT_EQ(model.GetCurrentStage(), 1);
    game.Run(0.1f);
    EXPECT_EQ(model.GetCurrentStage(), 2) << "the next stage at 5.0 s";
    EXPECT_FALSE(model.IsBoardCleared());
    EXPECT_TRUE(minigame->RequestHint());
    const std::vector<Brio::sMinigameMove> moves = minigame->GetSolution();
    // The indices found earlier belong to the previous board, so the pair is looked up again
    // before the solution's two moves are compared with it.
    ASSERT_TRUE(model.FindPair(a, b));
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].at.widgetId, TwoMatchingMinigame::kFirstElementId + a);
    EXPECT_EQ(moves[1].at.widgetId, TwoMatchingMinigame::kFirstElementId + b);
}

// What the close reports: solved only after the last stage's pair.
TEST_F(PairMatching, TheCloseReportsSolvedOnlyAfterTheLastPair)
{
    // No case finds the last pair, so each expects the failed report; the result word is what
    // tells a skip from an exit.
    const struct {
        const char* label;
        const char* levelSet;
        int stage;
        bool skip;
        // What the location hears.
        const char* result;
        const char* outcome;
    } cases[] = {
        {"the skip", "First", 1, true, "skipped 0", "OnMinigameFailed TwoMatchingMinigame"},
        {"the HUD's exit on the last stage", "First", 3, false, "left 0", "OnMinigameFailed TwoMatchingMinigame"},
        {"a set without stages", "Missing", 0, false, "left 0", "OnMinigameFailed TwoMatchingMinigame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case plays its own game, and Open replaces the launcher, so the heard list starts
        // afresh.
        PlayDriver game(WithPlayer({TwoMatchingMinigame::kClassName}, c.stage));
        Open(game, c.levelSet);
        if (c.skip) {
            game.WaitUntil([&] { return minigame->IsReadyForMove(); }, "the board", 10.0f);
            minigame->SkipMinigame();
        } else {
            game.Click("_root.ExMin.Button");
        }
        game.WaitForScreen("MinigameLauncher", 10.0f);
        EXPECT_THAT(launcher->Heard(), Contains(c.outcome));
        // Matches any of the three result words whatever number follows. A count of one, together
        // with the expected entry below, rules out a second and different result.
        const auto isResult = [](const std::string& heard) {
            return heard.rfind("finished ", 0) == 0 || heard.rfind("skipped ", 0) == 0 || heard.rfind("left ", 0) == 0;
        };
        EXPECT_EQ(std::count_if(launcher->Heard().begin(), launcher->Heard().end(), isResult), 1);
        EXPECT_THAT(launcher->Heard(), Contains(c.result));
    }
}

} // namespace
