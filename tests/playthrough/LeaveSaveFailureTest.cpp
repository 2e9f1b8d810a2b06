// The way out of a location when the game in progress cannot be written. The per-user folder
// refuses the save (a folder stands where the save's temporary file goes, which stops root
// too): the player who answers yes to the leave or the quit question is told why, stays in the
// location with the menu closed and nothing lost, and once the folder takes the save again,
// leaving again writes it and the next game continues from it. With nobody to answer (the
// program is asked to end) the game ends and standard error says the save failed.
#include "support/game/LocationPlay.h"
#include "support/game/PlayDriver.h"

#include "game/app/GameApp.h"
#include "game/core/HintEffects.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/locations/d/TLocationD.h"
#include "platform/Signals.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

using Brio::TLocationD;
using BrioTest::PlayDriver;
namespace keys = platform::keys;

namespace {

// What the system says of a write into a folder's name.
std::wstring RefusedCause()
{
    const std::string text = std::generic_category().message(EISDIR);
    return std::wstring(text.begin(), text.end());
}

std::string DumpLeaving(const TLocationD& location)
{
    return BrioTest::DumpWithoutCommands(location, location.DescribeOwnFields());
}

// In D with the ruby taken and the player gone on into D3: a state a fresh D does not have.
TLocationD& PlayInD(PlayDriver& game)
{
    TLocationD& location = BrioTest::StartIn<TLocationD>(game);
    game.Click("Ruby");
    game.WaitUntil([&] { return location.GetInventory()->GetFlights().empty(); }, "the ruby in the inventory");
    game.Click("D1GotoD3");
    game.Run(1.0f);
    return location;
}

const Brio::TMenuWidget& HudOf(const TLocationD& location)
{
    return dynamic_cast<const Brio::TMenuWidget&>(*location.GetHud());
}

} // namespace

TEST(LeaveSaveFailure, AYesWhoseSaveFailsKeepsThePlayerInPlaceToldWhyAndTheNextYesSaves)
{
    struct Case {
        const char* name;
        // Opens the question whose yes leaves.
        std::function<void(PlayDriver&)> ask;
        // The game after a yes that saved.
        std::function<void(PlayDriver&)> left;
    };
    const std::vector<Case> cases = {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrioTest::TempFolder home;
        BrioTest::PlayOptions options = BrioTest::AtLocation(TLocationD::kClassName);
        options.dataHome = home.Path();
        std::string left;
        {
            PlayDriver game(options);
            TLocationD& location = PlayInD(game);
            const std::string played = DumpLeaving(location);
            const std::string savePath = Brio::GamesBase::GetLocationSavePath();
            const std::string saved = BrioTest::ReadWhole(savePath);
            BrioTest::RefusedLocationSave refused;

            c.ask(game);
            game.Click("_root.YESNO.YES_CLIP.YesBtn");
            ASSERT_FALSE(game.HasEnded()) << "the game does not end on a save that failed";
            ASSERT_EQ(game.TopScreen(), &location) << "the player stays in the location";
            ASSERT_FALSE(game.GetMessages().empty());
            EXPECT_EQ(game.GetMessages().back(), "message COMMON_SAVE_FAILED");
            EXPECT_TRUE(location.IsMessageVisible());
            const std::wstring shown = location.GetMessageHint().GetText();
            EXPECT_NE(shown.find(RefusedCause()), std::wstring::npos) << "the message says why";
            EXPECT_EQ(shown.find(L"%s"), std::wstring::npos);
            EXPECT_FALSE(HudOf(location).IsMenuShown());
            EXPECT_EQ(HudOf(location).GetBusyCount(), 0);
            EXPECT_FALSE(location.IsPaused());
            EXPECT_FALSE(location.IsLeavingToMenu());
            EXPECT_FALSE(location.IsQuitting());
            EXPECT_EQ(BrioTest::ReadWhole(savePath), saved) << "the save there stays whole";
            EXPECT_EQ(DumpLeaving(location), played) << "nothing of the play is lost";

            // The player reads the message, clicks it away and plays on; the disk takes the
            // save again, and the same way out saves.
            game.Run(1.0f);
            BrioTest::ClickMessageAway(game, location);
            game.Run(0.5f);
            EXPECT_FALSE(location.IsMessageVisible());
            refused.Allow();
            left = DumpLeaving(location);
            c.ask(game);
            game.Click("_root.YESNO.YES_CLIP.YesBtn");
            c.left(game);
            EXPECT_NE(BrioTest::ReadWhole(savePath), saved);
        }
        // The player of the first run, current in the folder it left.
        options.profile.reset();
        PlayDriver game(options);
        TLocationD& again = BrioTest::StartIn<TLocationD>(game);
        EXPECT_EQ(DumpLeaving(again), left) << "the next game continues from the save";
        EXPECT_EQ(again.GetCurrentSubGame(), &again.SubGameD3());
    }
}

TEST(LeaveSaveFailure, AnEndAskedWithNobodyToAnswerEndsTheGameAndTellsTheFailedSaveOnStandardError)
{
    BrioTest::TempFolder home;
    BrioTest::PlayOptions options = BrioTest::AtLocation(TLocationD::kClassName);
    options.dataHome = home.Path();
    PlayDriver game(options);
    PlayInD(game);
    const std::string savePath = Brio::GamesBase::GetLocationSavePath();
    const std::string saved = BrioTest::ReadWhole(savePath);
    BrioTest::RefusedLocationSave refused;
    testing::internal::CaptureStderr();
    platform::RequestTermination();
    game.Step();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(game.HasEnded());
    EXPECT_EQ(game.GetExitStatus(), 0);
    const std::wstring cause = RefusedCause();
    EXPECT_NE(said.find("The game is not saved to " + savePath), std::string::npos) << said;
    EXPECT_NE(said.find(std::string(cause.begin(), cause.end())), std::string::npos) << said;
    EXPECT_EQ(BrioTest::ReadWhole(savePath), saved);
}
