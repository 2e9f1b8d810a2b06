// The hidden matching symbols in the real game on the demo data, opened by the launcher with an
// empty owner as location E's gate opens it: both stages played by clicking plates, the kinds
// read from the symbols they reveal, after a hint asked through the HUD; a run skipped through
// the HUD's finish button once its bar ran out; and a new player's tutorial.
#include "support/game/Gallery.h"
#include "support/game/MinigameLauncher.h"
#include "support/game/PlayDriver.h"

#include "framework/core/System.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Brio::HiddenMatchingElements;
using BrioTest::Aim;
using BrioTest::MinigameLauncher;
using BrioTest::PlayDriver;

namespace {

// The profile value under this key is the number of stages finished: 2 after a full game and 0
// after a skipped one. The tests read it with a default of -1, so a value that was never written
// cannot pass for 0.
const char* const kStageKey = "TLocationEHiddenMatchingElements";

class HiddenSymbols : public ::testing::Test {
protected:
    // A player in location E, at the main menu, and the launcher above it opening the game as
    // E's gate does: made with the application and an empty owner, its results heard as the
    // launcher writes them ("finished 0").
    void Launch(bool tutorialSeen)
    {
        // Starts the game with a prepared player, waits for the menu and the current profile, then
        // pushes the launcher and waits for the minigame's board. Each wait must come before the
        // step that relies on it. Without the tutorial key in completedGames, the minigame opens
        // with its tutorial.
        BrioTest::PlayOptions options;
        Brio::ProfileSeed player;
        player.location = "TLocationE";
        if (tutorialSeen)
            player.completedGames = {HiddenMatchingElements::kTutorialSeen};
        options.profile = player;
        game = std::make_unique<PlayDriver>(options);
        game->Start();
        game->FastForwardToScreen("TMenuScreen");
        game->FastForwardUntil([] { return Brio::GetCurrentPlayerProfile() != nullptr; }, "the menu's player");
        launcher = std::make_shared<MinigameLauncher>(
            [](MinigameLauncher&) { return std::make_shared<HiddenMatchingElements>(Brio::GetGameApp(), nullptr); });
        game->PushScreen(launcher);
        game->WaitForScreen(HiddenMatchingElements::kClassName);
        // Symbols() dereferences the launcher's minigame, so it is first called here, once the
        // minigame's screen has come up.
        game->WaitUntil([&] { return Symbols().IsSetUp(); }, "the board's set-up", 5.0f);
    }

    // The cast relies on the factory in Launch, which makes this type. The tests go on using the
    // reference after the minigame has closed, so the launcher has to keep the object until the
    // test ends.
    HiddenMatchingElements& Symbols() const
    {
        return static_cast<HiddenMatchingElements&>(*launcher->GetMinigame());
    }

    // The kind the cell's symbol shows, -1 while it shows none.
    int KindShown(int index) const
    {
        // The kind is found from what is on screen and not from the cell's own kind field: the
        // image in the symbol's fader is compared with the image of each kind in turn. A hidden
        // symbol, content that is not a fader, or an image that matches no kind gives -1.
        const HiddenMatchingElements::Cell& cell = *Symbols().GetCells()[static_cast<std::size_t>(index)];
        const auto fader = cell.symbol && cell.symbol->IsVisible()
                               ? boost::dynamic_pointer_cast<Brio::TFader>(cell.symbol->GetContent())
                               : nullptr;
        const std::shared_ptr<Brio::ResourceManager> resources = Brio::System::GetResourceManager();
        // The null checks stand in the loop condition, so without a fader or a resource manager
        // the loop does not run and the result is -1.
        for (int kind = 0; fader && resources && kind < HiddenMatchingElements::kKinds; ++kind) {
            if (fader->GetImage() == resources->GetImage(HiddenMatchingElements::SymbolImageId(kind)))
                return kind;
        }
        return -1;
    }

    // Clicks the plate, and reads the symbol once it shows.
    int Open(int index)
    {
        game->Click(Aim(HiddenMatchingElements::CellButtonId(index)));
        // The click only starts the opening, so the kind is read after the symbol has become
        // visible with a known image, for which 2 s are allowed.
        game->FastForwardUntil([&] { return KindShown(index) >= 0; }, "the symbol of cell " + std::to_string(index),
                               2.0f);
        return KindShown(index);
    }

    // An unmatched cell whose kind is known, other than the one given; -1 when none.
    int KnownOfKind(int kind, int other) const
    {
        // Matched cells stay in the seen map, so they have to be passed over here. Excluding the
        // other cell keeps a plate from being paired with itself.
        for (const auto& [index, known] : seen)
            if (index != other && known == kind && !Symbols().GetCells()[static_cast<std::size_t>(index)]->matched)
                return index;
        return -1;
    }

    // The lowest cell that is neither matched nor seen nor the one given, or -1 when there is
    // none. Passing -1 excludes no cell, as for the first plate of a turn.
    int NextUnknown(int other) const
    {
        const auto& cells = Symbols().GetCells();
        for (int i = 0; i < static_cast<int>(cells.size()); ++i)
            if (i != other && !cells[static_cast<std::size_t>(i)]->matched && seen.count(i) == 0)
                return i;
        return -1;
    }

    // The stage played as a player with a perfect memory plays it: a known pair first, else an
    // unknown plate, then its known partner or another unknown plate.
    void PlayStage()
    {
        // Both boards number their cells from 0, so kinds remembered from the first would be wrong
        // for the second.
        seen.clear();
        HiddenMatchingElements& symbols = Symbols();
        for (int turn = 0; symbols.GetPairsLeft() > 0; ++turn) {
            // Each turn either matches a known pair or opens at least one new plate. The larger
            // board has 32 plates and 16 pairs, so 32 + 16 = 48 turns are enough and 64 is reached
            // only when something is stuck.
            ASSERT_LT(turn, 64) << "the stage does not end";
            int first = -1;
            int second = -1;
            for (const auto& [index, kind] : seen) {
                second = KnownOfKind(kind, index);
                // KnownOfKind checks that the partner is unmatched, but the cell the loop stands
                // on may be matched itself, so it is checked here. When no pair is found, first
                // stays -1 and any value left in second is overwritten below.
                if (second >= 0 && !symbols.GetCells()[static_cast<std::size_t>(index)]->matched) {
                    first = index;
                    break;
                }
            }
            if (first < 0) {
                first = NextUnknown(-1);
                ASSERT_GE(first, 0) << Describe();
                seen[first] = Open(first);
                // The first plate's kind decides the second. If cell 4 shows kind 2 and cell 1 was
                // seen with kind 2 earlier, cell 1 is opened next; otherwise the next unseen plate
                // is.
                second = KnownOfKind(seen[first], first);
                if (second < 0)
                    second = NextUnknown(first);
                ASSERT_GE(second, 0);
                seen[second] = Open(second);
            } else {
                Open(first);
                Open(second);
            }
            ASSERT_TRUE(symbols.IsInputLocked()) << "the second choice locks the input";
            // The next turn reads the matched flags and the pairs left, and clicks again, so it
            // has to wait until the minigame takes input.
            game->FastForwardUntil([&] { return !symbols.IsInputLocked(); }, "the input", 3.0f);
        }
    }

    // One entry for each cell, for failure messages: index, real kind, "m" if matched, then the
    // kind the player saw. "3:5m/5" is cell 3 of kind 5, matched and seen as 5, and "4:2/?" is a
    // cell not opened yet.
    std::string Describe() const
    {
        std::string text;
        const auto& cells = Symbols().GetCells();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const auto found = seen.find(static_cast<int>(i));
            text += std::to_string(i) + ":" + std::to_string(cells[i]->kind) + (cells[i]->matched ? "m" : "") + "/" +
                    (found == seen.end() ? std::string("?") : std::to_string(found->second)) + " ";
        }
        return text;
    }

    // The next stage's board laid out and landed; its frame's checksum.
    std::uint64_t BoardFrame()
    {
        game->FastForward(HiddenMatchingElements::kDropTime);
        game->Run(0.1f);
        return game->GetFrameChecksums().back();
    }

    std::unique_ptr<PlayDriver> game;
    std::shared_ptr<MinigameLauncher> launcher;
    std::map<int, int> seen;
};

TEST_F(HiddenSymbols, BothStagesArePlayedByClickingPairsAfterAHint)
{
    Launch(true);
    HiddenMatchingElements& symbols = Symbols();
    EXPECT_THAT(game->ScreenNames(),
                testing::ElementsAre("TMenuScreen", "MinigameLauncher", HiddenMatchingElements::kClassName));
    EXPECT_EQ(symbols.GetStageKey(), kStageKey);
    ASSERT_EQ(symbols.GetCells().size(), 12u);
    // The landed first board's checksum is kept, to be compared with the second board's.
    std::vector<std::uint64_t> boards = {BoardFrame()};
    BrioTest::AddToGallery(*game, "HiddenSymbols");

    // The HUD's hint button: sparks over a pair.
    Brio::TMenuWidget::SetHintRechargeTime(0.0f);
    // Counted before the click, so that the hint has to add exactly two to whatever is already
    // there, one for each plate of the pair.
    const int sparks = symbols.GetParticleManager()->GetCount();
    game->Click("_root.Hint");
    EXPECT_EQ(symbols.GetParticleManager()->GetCount(), sparks + 2);

    PlayStage();
    // Stages count from 0, so 1 is the second board. The cell count is awaited as well, since its
    // 32 cells are the 16 pairs checked next.
    game->FastForwardUntil([&] { return symbols.GetStage() == 1 && symbols.GetCells().size() == 32u; },
                           "the second board", 8.0f);
    EXPECT_EQ(symbols.GetPairsLeft(), 16);
    boards.push_back(BoardFrame());
    EXPECT_NE(boards[0], boards[1]);
    const int points = Brio::GetCurrentPlayerProfile()->miPoints;
    // The six pairs are the first board's 12 cells, and the product sets a lower bound of 240
    // points.
    EXPECT_GE(points, 6 * 20 * 2) << "the points of the first stage's pairs";

    PlayStage();
    game->FastForwardUntil([&] { return game->ScreenNames().back() == "MinigameLauncher"; }, "the launcher", 12.0f);
    // The stage number has moved past the two boards, 0 and 1, and the profile holds the same
    // number.
    EXPECT_EQ(symbols.GetStage(), 2);
    EXPECT_GT(Brio::GetCurrentPlayerProfile()->miPoints, points);
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(kStageKey, -1), 2);
    // ElementsAre compares the whole list in order, so a missing, repeated or additional result
    // fails too.
    EXPECT_THAT(launcher->Heard(), testing::ElementsAre("OnGameStarted HiddenMatchingElements", "finished 0", "closed"));

    const std::vector<BrioTest::ExpectedMiss> expected = {
        {Brio::LookupKind::SceneVariable, "MajorHint*", "the minigame scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "HighlightPos", "the minigame scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "LocationStartHint", "the minigame scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "mb*", "the minigame scenes set no sub-view values"},
        {Brio::LookupKind::Clip, "_root.Hint", "looked for in the minigame's scene before the HUD's"},
    };
    const auto missed = game->GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << "the demo data holds what the game asks for:\n"
                                << BrioTest::LookupRecorder::Describe(missed);
}

TEST_F(HiddenSymbols, TheHudsFinishButtonSkipsTheGameOnceItsBarRanOut)
{
    Launch(true);
    HiddenMatchingElements& symbols = Symbols();
    const auto& hud = static_cast<const Brio::TMenuWidget&>(*symbols.GetHud());
    game->FastForwardUntil([&] { return hud.IsEndButtonShown(); }, "the finish/skip button", 90.0f);
    game->SkipMinigame();
    game->FastForwardUntil([&] { return game->ScreenNames().back() == "MinigameLauncher"; }, "the launcher", 8.0f);
    // A skipped game counts as won as well. What tells it from a played one is the stage of 0 in
    // the profile and "skipped" in place of "finished" in the launcher's list.
    EXPECT_TRUE(symbols.IsWon());
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(kStageKey, -1), 0) << "no stage was finished";
    EXPECT_THAT(launcher->Heard(), testing::ElementsAre("OnGameStarted HiddenMatchingElements", "skipped 0", "closed"));
}

TEST_F(HiddenSymbols, ANewPlayersTutorialClosesUpOnTheFirstPlate)
{
    Launch(false);
    HiddenMatchingElements& symbols = Symbols();
    game->FastForwardUntil([&] { return !game->GetMessages().empty(); }, "the tutorial", 4.0f);
    EXPECT_EQ(game->GetMessages().back(), "message HIDDEN_MATCH_EL_TUTORIAL_2");
    // The close-up on the first plate takes its click, which opens it.
    game->Click(Aim(HiddenMatchingElements::CellButtonId(0)));
    game->FastForwardUntil([&] { return game->GetMessages().back() == "message HIDDEN_MATCH_EL_TUTORIAL_3"; },
                           "the second text", 2.0f);
    EXPECT_TRUE(symbols.IsFirstChosen());
    game->Click(Aim(HiddenMatchingElements::CellButtonId(1)));
    game->FastForwardUntil([&] { return game->GetMessages().back() != "message HIDDEN_MATCH_EL_TUTORIAL_3"; },
                           "the pair's text", 2.0f);
    // The test does not fix which kinds lie under plates 0 and 1, so either text can follow. The
    // wait above therefore accepts any change of message, and the kinds decide which one is right.
    const bool match = symbols.GetCells()[0]->kind == symbols.GetCells()[1]->kind;
    EXPECT_EQ(game->GetMessages().back(),
              match ? "message HIDDEN_MATCH_EL_TUTORIAL_4" : "message HIDDEN_MATCH_EL_TUTORIAL_5");
    game->Click(Aim::At(512.0f, 400.0f));
    game->FastForwardUntil([&] { return game->GetMessages().back() == "message HIDDEN_MATCH_EL_TUTORIAL_6"; },
                           "the counter's text", 2.0f);
    game->Click(Aim::At(512.0f, 400.0f));
    // The tutorial's end records the same key that Launch puts into the profile of a player who
    // has already seen it.
    game->FastForwardUntil([] { return Brio::IsGameCompleted(HiddenMatchingElements::kTutorialSeen); },
                           "the tutorial's end", 2.0f);
}

} // namespace
