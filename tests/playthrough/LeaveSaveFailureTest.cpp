// The way out of a location when the game in progress or the player's profile cannot be
// written. The per-user folder refuses one of them (a folder stands where the file's temporary
// file goes, which stops root too): the player who answers yes to the leave or the quit question
// is told why, stays in the location with the menu closed and nothing lost, and once the folder
// takes the file again, leaving again writes it and the next game continues from it. The memory
// board keeps its progress in the profile alone. With nobody to answer (the program is asked to
// end) the game ends with exit status 1 and standard error says which file failed and why.
#include "support/game/LocationPlay.h"
#include "support/game/PlayDriver.h"

#include "game/app/GameApp.h"
#include "game/core/HintEffects.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/locations/c/TMemoBoard.h"
#include "game/locations/d/TLocationD.h"
#include "platform/Signals.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

using Brio::TLocationD;
using Brio::TMemoBoard;
using BrioTest::PlayDriver;
namespace keys = platform::keys;

namespace {

// What the system says of a write into a folder's name.
std::wstring RefusedCause()
{
    const std::string text = std::generic_category().message(EISDIR);
    return std::wstring(text.begin(), text.end());
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// A line of the text names the file and says why its write failed.
bool SaysFileAndCause(const std::string& text, const std::string& file)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(file) != std::string::npos && line.find(Narrow(RefusedCause())) != std::string::npos)
            return true;
    return false;
}

// A location played to a state its fresh build does not have.
struct Place {
    const char* name;
    const char* className;
    std::function<Brio::TakeUseGamesBase&(PlayDriver&)> play;
    // What the way out must keep of the state played.
    std::function<std::string(Brio::TakeUseGamesBase&)> dump;
    // The next game, on what the first run left, enters the location.
    std::function<Brio::TakeUseGamesBase&(PlayDriver&)> enter;
};

// In D with the ruby taken and the player gone on into D3.
const Place kInD = {
    "location D",
    TLocationD::kClassName,
    [](PlayDriver& game) -> Brio::TakeUseGamesBase& {
        TLocationD& location = BrioTest::StartIn<TLocationD>(game);
        game.Click("Ruby");
        game.WaitUntil([&] { return location.GetInventory()->GetFlights().empty(); }, "the ruby in the inventory");
        game.Click("D1GotoD3");
        game.Run(1.0f);
        return location;
    },
    [](Brio::TakeUseGamesBase& screen) {
        auto& location = dynamic_cast<TLocationD&>(screen);
        return BrioTest::DumpWithoutCommands(location, location.DescribeOwnFields())
               + (location.GetCurrentSubGame() == &location.SubGameD3() ? "in D3\n" : "not in D3\n");
    },
    [](PlayDriver& game) -> Brio::TakeUseGamesBase& { return BrioTest::StartIn<TLocationD>(game); },
};

// On the memory board with the crystal out of the chink, on its slot and the board game
// launched: progress the board keeps in the profile.
const Place kOnTheBoard = {
    "the memory board",
    TMemoBoard::kClassName,
    [](PlayDriver& game) -> Brio::TakeUseGamesBase& {
        TMemoBoard& board = BrioTest::StartIn<TMemoBoard>(game);
        BrioTest::Settle(game, board);
        game.Click("Chink");
        game.WaitUntil([&] { return board.GetInventory()->GetFlights().empty(); }, "the crystal in the inventory");
        game.PickItem("HiddenCrystal");
        game.UseHeldItemOn("HiddenCrystalSlot");
        BrioTest::Settle(game, board);
        game.Click("M2");
        game.Run(1.0f);
        return board;
    },
    [](Brio::TakeUseGamesBase& screen) {
        const auto& board = dynamic_cast<const TMemoBoard&>(screen);
        std::ostringstream out;
        out << "gems " << board.GetGemCount() << ", in the board game " << board.IsInMinigame()
            << ", crystal found " << board.IsCrystalFound();
        return out.str();
    },
    [](PlayDriver& game) -> Brio::TakeUseGamesBase& { return BrioTest::StartIn<TMemoBoard>(game); },
};

// The file whose write is refused.
struct Refusal {
    const char* name;
    std::function<std::string()> path;
};

const Refusal kGameInProgress = {"the game in progress", [] { return Brio::GamesBase::GetLocationSavePath(); }};
const Refusal kProfile = {"the player's profile", [] { return BrioTest::CurrentProfileFile(); }};

// Each place with a file it writes on the way out (the board writes no game in progress).
struct Situation {
    const Place& place;
    const Refusal& refusal;
};
const std::vector<Situation> kSituations = {
    {kInD, kGameInProgress},
    {kInD, kProfile},
    {kOnTheBoard, kProfile},
};

const Brio::TMenuWidget& HudOf(const Brio::GamesBase& screen)
{
    return dynamic_cast<const Brio::TMenuWidget&>(*screen.GetHud());
}

// A question whose yes leaves.
struct Question {
    const char* name;
    // Opens the question.
    std::function<void(PlayDriver&)> ask;
    // The game after a yes that saved.
    std::function<void(PlayDriver&)> left;
};
const std::vector<Question> kQuestions = {
    {"the in-game menu's leave question",
     [](PlayDriver& game) {
         game.PressKey(keys::Escape);
         game.Click("_root.exit");
     },
     [](PlayDriver& game) {
         game.FastForwardToScreen("TMenuScreen");
         EXPECT_FALSE(game.HasEnded());
     }},
    {"the quit question of the window's close button",
     [](PlayDriver& game) { game.CloseWindow(); },
     [](PlayDriver& game) {
         EXPECT_TRUE(game.HasEnded());
         EXPECT_EQ(game.GetExitStatus(), 0);
     }},
};

// One way out with one file refused; an ASSERT ends the case alone.
void LeaveWithTheWriteRefused(const Situation& situation, const Question& question)
{
    BrioTest::TempFolder home;
    BrioTest::PlayOptions options = BrioTest::AtLocation(situation.place.className);
    options.dataHome = home.Path();
    std::string left;
    {
        PlayDriver game(options);
        Brio::TakeUseGamesBase& location = situation.place.play(game);
        const std::string played = situation.place.dump(location);
        const std::string refusedPath = situation.refusal.path();
        const std::string before = BrioTest::ReadWhole(refusedPath);
        const int busy = HudOf(location).GetBusyCount();
        BrioTest::RefusedWrite refused(refusedPath);

        question.ask(game);
        game.Click("_root.YESNO.YES_CLIP.YesBtn");
        ASSERT_FALSE(game.HasEnded()) << "the game does not end on a save that failed";
        ASSERT_EQ(game.TopScreen(), &location) << "the player stays in the location";
        ASSERT_FALSE(game.GetMessages().empty());
        EXPECT_EQ(game.GetMessages().back(), "message COMMON_SAVE_FAILED");
        EXPECT_TRUE(location.IsMessageVisible());
        const std::wstring shown = location.GetMessageHint().GetText();
        EXPECT_NE(shown.find(RefusedCause()), std::wstring::npos) << "the message says why: " << Narrow(shown);
        EXPECT_EQ(shown.find(L"%s"), std::wstring::npos);
        EXPECT_FALSE(HudOf(location).IsMenuShown());
        EXPECT_EQ(HudOf(location).GetBusyCount(), busy) << "the HUD as it was before the question";
        EXPECT_FALSE(location.IsPaused());
        EXPECT_FALSE(location.IsLeavingToMenu());
        EXPECT_FALSE(location.IsQuitting());
        EXPECT_EQ(BrioTest::ReadWhole(refusedPath), before) << "the file there stays whole";
        EXPECT_EQ(situation.place.dump(location), played) << "nothing of the play is lost";

        // The player reads the message, clicks it away and plays on; the disk takes the
        // file again, and the same way out saves.
        game.Run(1.0f);
        BrioTest::ClickMessageAway(game, location);
        game.Run(0.5f);
        EXPECT_FALSE(location.IsMessageVisible());
        refused.Allow();
        left = situation.place.dump(location);
        question.ask(game);
        game.Click("_root.YESNO.YES_CLIP.YesBtn");
        question.left(game);
        EXPECT_NE(BrioTest::ReadWhole(refusedPath), before);
    }
    // The player of the first run, current in the folder it left.
    options.profile.reset();
    PlayDriver game(options);
    EXPECT_EQ(situation.place.dump(situation.place.enter(game)), left) << "the next game continues from the save";
}

} // namespace

TEST(LeaveSaveFailure, AYesWhoseSaveFailsKeepsThePlayerInPlaceToldWhyAndTheNextYesSaves)
{
    for (const Situation& situation : kSituations)
        for (const Question& question : kQuestions) {
            SCOPED_TRACE(std::string(situation.place.name) + ", " + situation.refusal.name + " refused, "
                         + question.name);
            LeaveWithTheWriteRefused(situation, question);
        }
}

TEST(LeaveSaveFailure, AnEndAskedWithNobodyToAnswerEndsTheGameWithStatusOneAndSaysWhichFileFailedAndWhy)
{
    for (const Situation& situation : kSituations) {
        SCOPED_TRACE(std::string(situation.place.name) + ", " + situation.refusal.name + " refused");
        BrioTest::TempFolder home;
        BrioTest::PlayOptions options = BrioTest::AtLocation(situation.place.className);
        options.dataHome = home.Path();
        PlayDriver game(options);
        situation.place.play(game);
        const std::string refusedPath = situation.refusal.path();
        const std::string before = BrioTest::ReadWhole(refusedPath);
        BrioTest::RefusedWrite refused(refusedPath);
        testing::internal::CaptureStderr();
        platform::RequestTermination();
        game.Step();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(game.HasEnded());
        EXPECT_EQ(game.GetExitStatus(), 1);
        EXPECT_TRUE(SaysFileAndCause(said, refusedPath)) << said;
        EXPECT_EQ(BrioTest::ReadWhole(refusedPath), before);
    }
}
