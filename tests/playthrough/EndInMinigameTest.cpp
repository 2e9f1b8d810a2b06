// The game ended while a minigame is on top (SIGTERM, or the quit question's yes) writes what
// the same moment on its location would: the location under the minigame saves, and the
// minigame's progress reaches the player's profile on disk. Each kind of minigame a location
// opens is opened through the tests' launcher; the trap of location I is played for real, and
// "Play" brings back location I and the trap at the stage reached.
#include "support/TempFolder.h"
#include "support/game/LocationPlay.h"
#include "support/game/MinigameLauncher.h"
#include "support/game/PlayDriver.h"
#include "support/game/TestLocation.h"
#include "support/game/TrapPlay.h"

#include "framework/core/System.h"
#include "framework/core/UserFolder.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/resources/ResourceManager.h"
#include "game/app/GameApp.h"
#include "game/core/GamesBase.h"
#include "game/core/ProfileOperations.h"
#include "game/locations/i/TLocationI.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "game/minigames/labyrinth/Labirynth.h"
#include "game/minigames/melody/OrderGame.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"
#include "game/minigames/pipes/RotateGame.h"
#include "game/minigames/riddle/RiddleGame.h"
#include "game/minigames/sliders/SlidersMinigame.h"
#include "game/minigames/trap/TrapMiniGame.h"
#include "game/minigames/wheels/MinigameWheels2D.h"
#include "platform/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using BrioTest::Aim;
using BrioTest::MinigameLauncher;
using BrioTest::PlayDriver;

namespace {

enum class Way { Signal, QuitYes };

const char* Describe(Way way)
{
    return way == Way::Signal ? "SIGTERM" : "the quit question's yes";
}

// The game ended the way given, from the screen on top; true when it ended.
bool EndGame(PlayDriver& game, Way way)
{
    if (way == Way::Signal) {
        platform::RequestTermination();
        game.Step();
    } else {
        game.CloseWindow();
        game.Run(0.5f);
        game.Click("_root.YESNO.YES_CLIP.YesBtn");
    }
    return game.HasEnded();
}

// The value the profile file holds under the key; empty when it holds none.
std::string ValueOnDisk(const std::string& profileFile, const std::string& key)
{
    const std::string text = BrioTest::ReadWhole(profileFile);
    const std::size_t at = text.find("<first>" + key + "</first>");
    if (at == std::string::npos)
        return std::string();
    const std::size_t open = text.find("<second>", at);
    const std::size_t close = text.find("</second>", open);
    if (open == std::string::npos || close == std::string::npos)
        return std::string();
    return text.substr(open + 8, close - open - 8);
}

// The time played the profile file holds; -1 when it holds none.
float ActiveTimeOnDisk(const std::string& profileFile)
{
    const std::string text = BrioTest::ReadWhole(profileFile);
    const std::size_t at = text.find("<mfActiveTime>");
    return at == std::string::npos ? -1.0f : std::stof(text.substr(at + 14));
}

// A launcher that counts its save requests where the test still reads them once the game, the
// launcher and its minigame are gone.
class CountingLauncher : public MinigameLauncher {
public:
    CountingLauncher(Maker make, std::shared_ptr<int> saves)
        : MinigameLauncher(std::move(make)), mSaves(std::move(saves))
    {
    }
    void RequestSave() override
    {
        ++*mSaves;
        MinigameLauncher::RequestSave();
    }

private:
    std::shared_ptr<int> mSaves;
};

struct MinigameCase {
    const char* screen;
    // The key its progress goes under in the profile; empty for one that keeps none.
    std::string progressKey;
    std::function<std::shared_ptr<Brio::GamesBase>()> make;
    // An atlas its location loads before the launch; empty when none.
    std::string atlas;
};

std::vector<MinigameCase> MinigameCases()
{
    return {
        {"SlidersMinigame", "SlidersMinigameZero_LAST_STAGE",
         [] { return std::make_shared<Brio::SlidersMinigame>(Brio::GetGameApp(), "Zero"); }, ""},
        {"TRotateGame", "properties/SceneI_Rotate.xmlTRotateGame",
         [] { return std::make_shared<Brio::TRotateGame>(Brio::GetGameApp(), "properties/SceneI_Rotate.xml"); },
         ""},
        {"TwoMatchingMinigame", "FirstTwoMatchingMinigame",
         [] { return std::make_shared<Brio::TwoMatchingMinigame>(Brio::GetGameApp(), "First"); }, ""},
        {"TMinigameWheels2D", "DTMinigameWheels2D_LAST_WHEELS_NR",
         [] { return std::make_shared<Brio::TMinigameWheels2D>(Brio::GetGameApp(), "D"); }, ""},
        {"TLabirynth", "",
         [] {
             auto labyrinth = std::make_shared<Brio::TLabirynth>(Brio::GetGameApp());
             labyrinth->SetNextScreen(std::make_shared<BrioTest::TestLocation>());
             return labyrinth;
         },
         ""},
        {"HiddenMatchingElements", std::string("TLocationI") + Brio::HiddenMatchingElements::kClassName,
         [] { return std::make_shared<Brio::HiddenMatchingElements>(Brio::GetGameApp(), nullptr); }, ""},
        {"TRiddleGame", "FTRiddleGame",
         [] { return std::make_shared<Brio::TRiddleGame>("F", "Riddle_F", Brio::GetGameApp(), true); },
         "properties/atlases/Minigame_Riddle_atlas.xml"},
        {"TrapMiniGame", "ITrapMiniGame",
         [] { return std::make_shared<Brio::TrapMiniGame>(Brio::GetGameApp(), "I"); }, ""},
        {"TH1OrderGame", Brio::TH1OrderGame::kProgressKey,
         [] { return std::make_shared<Brio::TH1OrderGame>(Brio::GetGameApp()); }, ""},
    };
}

} // namespace

TEST(EndInMinigame, EachKindOfMinigameLeavesItsLocationSavedAndItsProgressInTheProfileOnDisk)
{
    for (const Way way : {Way::Signal, Way::QuitYes}) {
        for (const MinigameCase& minigame : MinigameCases()) {
            SCOPED_TRACE(std::string(minigame.screen) + ", ended by " + Describe(way));
            BrioTest::TempFolder home;
            BrioTest::PlayOptions options = BrioTest::AtLocation("TLocationI");
            options.dataHome = home.Path();
            PlayDriver game(options);
            game.Start();
            game.FastForwardToScreen("TMenuScreen");
            game.FastForwardUntil([] { return Brio::GetCurrentPlayerProfile() != nullptr; }, "the menu's player");
            if (!minigame.atlas.empty()) {
                const std::shared_ptr<Brio::ResourceManager> resources = Brio::System::GetResourceManager();
                ASSERT_TRUE(resources && resources->LoadAtlasSet(minigame.atlas));
            }
            // The stack alone holds the launcher: it goes, with its minigame, as the game ends.
            const auto saves = std::make_shared<int>(0);
            game.PushScreen(
                std::make_shared<CountingLauncher>([&](MinigameLauncher&) { return minigame.make(); }, saves));
            game.WaitForScreen(minigame.screen);
            game.FastForward(3.0f);
            ASSERT_EQ(PlayDriver::ScreenName(*game.TopScreen()), minigame.screen);

            const std::shared_ptr<Brio::PlayerProfile> profile = Brio::GetCurrentPlayerProfile();
            Brio::ProfileEntry entry;
            ASSERT_TRUE(Brio::System::GetProfileManager()->FindProfile(L"Tester", entry));
            const std::string profileFile =
                Brio::GetUserFolder() + Brio::ProfileManager::MakeProfileFileName(entry.index);
            ASSERT_TRUE(minigame.progressKey.empty() || ValueOnDisk(profileFile, minigame.progressKey).empty())
                << "the player starts without the minigame's progress";
            const int savesBefore = *saves;
            const float playedBefore = ActiveTimeOnDisk(profileFile);

            ASSERT_TRUE(EndGame(game, way));
            EXPECT_EQ(game.GetExitStatus(), 0);
            EXPECT_EQ(*saves, savesBefore + 1) << "the location under the minigame saved";
            if (!minigame.progressKey.empty()) {
                EXPECT_EQ(ValueOnDisk(profileFile, minigame.progressKey),
                          std::to_string(profile->GetInt(minigame.progressKey, -1)));
            }
            EXPECT_GT(ActiveTimeOnDisk(profileFile), playedBefore) << "the profile written with the time played";
        }
    }
}

namespace {

Brio::TLocationI* LocationI(PlayDriver& game)
{
    return BrioTest::LocationOnTop<Brio::TLocationI>(game);
}

// The trap the location's pointer opens.
Brio::TrapMiniGame& OpenTrap(PlayDriver& game, Brio::TLocationI& location)
{
    BrioTest::ClickFree(game, location, Aim("M1"));
    game.FastForwardUntil([&] { return game.TopScreen() != &location; }, "the trap on top");
    auto* trap = dynamic_cast<Brio::TrapMiniGame*>(game.TopScreen());
    if (trap == nullptr)
        throw BrioTest::PlayFailure("the trap is not on top");
    return *trap;
}

} // namespace

TEST(EndInMinigame, PlayBringsBackLocationIAndTheTrapAtTheStageReached)
{
    for (const Way way : {Way::Signal, Way::QuitYes}) {
        SCOPED_TRACE(std::string("ended by ") + Describe(way));
        BrioTest::TempFolder home;
        BrioTest::PlayOptions options = BrioTest::AtLocation(Brio::TLocationI::kClassName);
        options.profile->completedGames = {Brio::TrapMiniGame::kClassName, "HOTutorial"};
        options.dataHome = home.Path();
        {
            PlayDriver game(options);
            Brio::TLocationI::ResetAmbientFirstRuns();
            Brio::TLocationI& location = BrioTest::StartIn<Brio::TLocationI>(game);
            BrioTest::Settle(game, location);
            Brio::TrapMiniGame& trap = OpenTrap(game, location);
            for (int stage = 1; stage <= 2; ++stage)
                BrioTest::PlayTrapStage(game, trap, "I", stage, 10.0f);
            BrioTest::WaitForTrapStage(game, trap, 3, 20.0f);
            ASSERT_TRUE(EndGame(game, way));
            EXPECT_EQ(game.GetExitStatus(), 0);
        }
        options.profile.reset();
        PlayDriver game(options);
        Brio::TLocationI::ResetAmbientFirstRuns();
        Brio::TLocationI& location = BrioTest::StartIn<Brio::TLocationI>(game);
        EXPECT_TRUE(location.IsTrapOpened()) << "the location as it stood under the trap";
        EXPECT_FALSE(location.IsTrapWon());
        BrioTest::Settle(game, location);
        Brio::TrapMiniGame& trap = OpenTrap(game, location);
        game.FastForwardUntil([&] { return trap.IsSetUp(); }, "the trap's set-up", 10.0f);
        EXPECT_EQ(trap.GetStage(), 3);
        EXPECT_EQ(LocationI(game), nullptr);
    }
}
