// The way back from every location's minigames, left at once: the minigame skipped through its
// HUD, the location left through the HUD's exit as soon as it is on top again (its HUD still
// switching back, what the minigame's end hands over still under way), then a new start of the
// game and "Play". The location must come back playable and holding what the minigame gave: the
// same state as a player who stayed sees once everything has settled.

#include "support/game/LocationPlay.h"
#include "support/game/StateDump.h"
#include "support/TempFolder.h"

#include "MinigameReturn.h"
#include "SegmentSteps.h"
#include "Segments.h"

#include "framework/scene/ActiveObject.h"
#include "game/core/GamesBase.h"
#include "game/core/MinigamePointer.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "game/locations/a/TLocationA.h"
#include "game/locations/b/TLocationB.h"
#include "game/locations/c/TMemoBoard.h"
#include "game/locations/d/TLocationD.h"
#include "game/locations/e/TLocationE.h"
#include "game/locations/f/TLocationF.h"
#include "game/locations/g/TLocationG.h"
#include "game/locations/h/TLocationH.h"
#include "game/locations/i/TLocationI.h"
#include "game/locations/k/TLocationK.h"
#include "game/locations/l/TLocationL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using BrioTest::PlayDriver;

namespace {

// Game seconds a location is given after the return (or after "Play") for what moves to end.
constexpr float kSettleSeconds = 8.0f;

using BrioTest::ReturnCase;

// The lines of a dump, each passed through an edit that may drop it (an empty result).
template <class Edit>
std::string EditLines(const std::string& dump, Edit edit)
{
    std::string out;
    std::size_t start = 0;
    while (start < dump.size()) {
        const std::size_t end = dump.find('\n', start);
        const std::size_t next = end == std::string::npos ? dump.size() : end + 1;
        const std::string line = edit(dump.substr(start, next - start));
        out += line;
        start = next;
    }
    return out;
}

// The casket's arrow spot is hidden for good once the casket is open: where the arrow rests
// depends on whether its slide ran before the leave.
std::string WithoutCasketArrowPlace(const std::string& dump)
{
    return EditLines(dump, [](const std::string& line) {
        const std::size_t at = line.find(" M1 inactive @");
        return at == std::string::npos ? line : line.substr(0, at) + " M1 inactive\n";
    });
}

// The memory board keeps its progress in the profile and builds only the hints still to come:
// the hints done before the leave, and their action flags, are not there after it.
std::string WithoutDoneHints(const std::string& dump)
{
    return EditLines(dump, [](const std::string& line) -> std::string {
        if (line.rfind("hint ", 0) == 0 && line.find(" done\n") != std::string::npos)
            return std::string();
        if (line.rfind("action flags", 0) == 0)
            return "action flags\n";
        return line;
    });
}

// A player who has seen every tutorial and opening cutscene: nothing but the minigame comes on top.
BrioTest::PlayOptions PlayerAt(const std::string& className, const std::string& home)
{
    BrioTest::PlayOptions options = BrioTest::AtLocation(className);
    options.dataHome = home;
    options.profile->completedGames = {"TLocationA",     "ObservationTutorial",    "HOTutorial",
                                       "AncientChest",   "TwoMatchingMinigame",    "SlidersMinigame",
                                       "TrapMiniGame",   "HiddenMatchingElements", "TRotateGame",
                                       "TH1OrderGame",   "TMinigameWheels2D",      "MemoGame",
                                       "TLabirynth"};
    options.profile->bools = {{"CutsceneA_completed", true}, {"CutsceneL_completed", true},
                              {"bHelpHintShowed", true}};
    return options;
}

Brio::TakeUseGamesBase& ReturnEnter(PlayDriver& game, const ReturnCase& row)
{
    BrioTest::StartToMenu(game);
    BrioTest::ClickPlay(game);
    Brio::TakeUseGamesBase& location = BrioTest::WaitForLocationBuilt(game, row.className);
    BrioTest::SettleLocation(game, location);
    return location;
}

// The minigame the launch pushed, skipped through its HUD's finish button once it shows; then the
// frames until the location is on top again, the first one on which a player can act.
void SkipBackTo(PlayDriver& game, Brio::TakeUseGamesBase& location, bool inPlace)
{
    // A minigame with pictures of its own comes on after a loading screen.
    if (!inPlace)
        game.FastForwardUntil(
            [&] { return game.TopScreen() != &location && dynamic_cast<Brio::GamesBase*>(game.TopScreen()); },
            "the minigame on top", 20.0f);
    auto* minigame = dynamic_cast<Brio::GamesBase*>(game.TopScreen());
    ASSERT_NE(minigame, nullptr) << "a minigame on top";
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(minigame->GetHud().get());
    ASSERT_NE(hud, nullptr) << "the minigame's HUD";
    // A trophy notice holds a countdown until it is clicked away.
    const double until = game.GetGameSeconds() + 150.0;
    while (!hud->IsEndButtonShown() && game.GetGameSeconds() < until) {
        if (hud->IsTrophyShown())
            BrioTest::CloseTrophy(game, *minigame);
        game.FastForwardUntil([&] { return hud->IsEndButtonShown() || hud->IsTrophyShown(); },
                              "the minigame's finish button", 150.0f);
    }
    game.SkipMinigame();
    if (inPlace) {
        const auto& board = dynamic_cast<const Brio::TMemoBoard&>(location);
        game.WaitUntil([&] { return !board.IsInMinigame(); }, "the board game ended", 10.0f);
    } else {
        game.WaitUntil([&] { return game.TopScreen() == &location; }, "back in the location", 10.0f);
    }
}

// What a player finds once what moves has ended: the HUD at the inventory and the inventory
// taking items; the state the save must carry.
std::string Settled(PlayDriver& game, Brio::TakeUseGamesBase& location, const ReturnCase& row)
{
    game.FastForward(kSettleSeconds);
    BrioTest::SettleLocation(game, location);
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    EXPECT_TRUE(hud && hud->GetPanelMode() == 0 && !hud->IsPanelChanging()) << "the HUD back at the inventory";
    EXPECT_TRUE(location.GetInventory() && location.GetInventory()->IsActive()) << "the inventory takes items";
    const std::string dump = BrioTest::DumpWithoutCommands(location, row.ownFields(location));
    return row.unseen ? row.unseen(dump) : dump;
}

void CheckReturn(const ReturnCase& row)
{
    SCOPED_TRACE(row.what);
    std::string stayed;
    {
        BrioTest::TempFolder home;
        PlayDriver game(PlayerAt(row.className, home.Path()));
        Brio::TakeUseGamesBase& location = ReturnEnter(game, row);
        row.launch(game, location);
        SkipBackTo(game, location, row.inPlace);
        if (testing::Test::HasFatalFailure())
            return;
        stayed = Settled(game, location, row);
    }
    BrioTest::TempFolder home;
    {
        PlayDriver game(PlayerAt(row.className, home.Path()));
        Brio::TakeUseGamesBase& location = ReturnEnter(game, row);
        row.launch(game, location);
        SkipBackTo(game, location, row.inPlace);
        if (testing::Test::HasFatalFailure())
            return;
        if (row.leaveAfter > 0.0f)
            game.FastForward(row.leaveAfter);
        BrioTest::LeaveThroughExit(game);
    }
    BrioTest::PlayOptions again;
    again.dataHome = home.Path();
    PlayDriver game(again);
    Brio::TakeUseGamesBase& location = ReturnEnter(game, row);
    EXPECT_EQ(Settled(game, location, row), stayed) << "left at once and continued";
}

boost::shared_ptr<Brio::ActiveObject> ReturnObject(const Brio::TakeUseHost::sSubGame& subGame, const std::string& name)
{
    const boost::shared_ptr<Brio::ActiveObject> object = BrioTest::FindObject(subGame, name);
    if (!object)
        throw BrioTest::PlayFailure("no object " + name);
    return object;
}

// The rows registered, by location class.
std::map<std::string, std::vector<ReturnCase>>& ReturnRows()
{
    static std::map<std::string, std::vector<ReturnCase>> rows;
    return rows;
}

void CheckLocation(const std::string& className)
{
    for (const ReturnCase& row : ReturnRows()[className]) {
        // A run that fails ends there; the location's other minigames are still checked.
        try {
            CheckReturn(row);
        } catch (const std::exception& failure) {
            ADD_FAILURE() << row.what << ": " << failure.what();
        }
    }
}

// --- the launches -----------------------------------------------------------------------------

void LaunchCasket(PlayDriver&, Brio::TakeUseGamesBase& location)
{
    auto& a = dynamic_cast<Brio::TLocationA&>(location);
    a.mCasketTrigger(*a.GetCasket());
}

// The snakes' parts and the three crystals wake the gate, the search is done: the gate's next
// click pushes the sliders.
void LaunchGateSliders(PlayDriver& game, Brio::TakeUseGamesBase& location)
{
    auto& b = dynamic_cast<Brio::TLocationB&>(location);
    auto tooth = b.CreateItemByName("StoneK", "Game", "StoneKDef");
    b.leftsnakeint(*ReturnObject(b.Entrance(), "Tooth_Place"), tooth);
    auto scale = b.CreateItemByName("StoneL", "Game", "StoneLDef");
    b.rightsnakeinit(*ReturnObject(b.Entrance(), "Scale"), scale);
    const std::pair<int, const char*> crystals[] = {{1, "BlCrys"}, {2, "OrCrys"}, {3, "WhCrys"}};
    for (const auto& [eye, name] : crystals) {
        auto crystal = b.CreateItemByName(name, "Crystal", std::string(name) + "Def");
        b.GetEye(eye)->Use(crystal);
    }
    game.FastForward(4.0f);
    b.mOnHoCompleted();
    game.FastForward(4.2f);
    BrioTest::SettleLocation(game, b);
    b.gateclick(*b.GetGate());
}

// The crystal from the chink onto its slot, then the launcher: the board game runs.
void LaunchBoard(PlayDriver& game, Brio::TakeUseGamesBase& location)
{
    game.Click("Chink");
    game.WaitUntil([&] { return location.GetInventory()->GetFlights().empty(); }, "the crystal in the inventory");
    game.PickItem("HiddenCrystal");
    game.UseHeldItemOn("HiddenCrystalSlot");
    BrioTest::Settle(game, location);
    game.Click("M2");
}

template <class Location, void (Location::*Launch)(int)>
void LaunchNumbered(Brio::TakeUseGamesBase& location, int n)
{
    (dynamic_cast<Location&>(location).*Launch)(n);
}

// The rows of locations A to L; a later location registers its rows in its own suite.
[[maybe_unused]] const bool gReturnsRegistered = [] {
    using namespace Brio;
    using BrioTest::OwnFields;
    return BrioTest::RegisterMinigameReturns({
        {"A casket", TLocationA::kClassName, LaunchCasket, OwnFields<TLocationA>, false, WithoutCasketArrowPlace},
        {"B gate sliders", TLocationB::kClassName, LaunchGateSliders, OwnFields<TLocationB>},
        {"C memory board", TMemoBoard::kClassName, LaunchBoard, [](const TakeUseGamesBase&) { return std::string(); },
         true, WithoutDoneHints},
        {"D wheels", TLocationD::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) {
             auto& d = dynamic_cast<TLocationD&>(l);
             d.mD1LaunchWheelsClick(*d.GetTable());
         },
         OwnFields<TLocationD>},
        {"D cubby 1 riddle", TLocationD::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) {
             auto& d = dynamic_cast<TLocationD&>(l);
             d.mD2Cubby1Click(*d.GetCuby(1));
         },
         OwnFields<TLocationD>},
        {"D cubby 2 pairs", TLocationD::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) {
             auto& d = dynamic_cast<TLocationD&>(l);
             d.mD2Cubby2Click(*d.GetCuby(2));
         },
         OwnFields<TLocationD>},
        {"E gate 1 pairs", TLocationE::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) {
             auto& e = dynamic_cast<TLocationE&>(l);
             e.mE1ClickGate1(*e.GetGate(0));
         },
         OwnFields<TLocationE>},
        {"E end gate sliders", TLocationE::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) {
             auto& e = dynamic_cast<TLocationE&>(l);
             e.mE1EndGateClick(*e.GetGate(1));
         },
         OwnFields<TLocationE>},
        {"E gate 3 symbols", TLocationE::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) {
             auto& e = dynamic_cast<TLocationE&>(l);
             e.mE1ClickGate3(*e.GetGate(2));
         },
         OwnFields<TLocationE>},
        {"F locker 1 pairs", TLocationF::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) { LaunchNumbered<TLocationF, &TLocationF::mF1LaunchMatching>(l, 0); },
         OwnFields<TLocationF>},
        {"F locker 2 riddle", TLocationF::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) { LaunchNumbered<TLocationF, &TLocationF::mF1LaunchMatching>(l, 1); },
         OwnFields<TLocationF>},
        {"G riddle door", TLocationG::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) {
             auto& g = dynamic_cast<TLocationG&>(l);
             g.mRiddle(*ReturnObject(g.SubGame(0), "Riddle"));
         },
         OwnFields<TLocationG>},
        {"H melody", TLocationH::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) { dynamic_cast<TLocationH&>(l).mLaunchOrderMinigame(); },
         OwnFields<TLocationH>},
        {"H chest 1 symbols", TLocationH::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) { LaunchNumbered<TLocationH, &TLocationH::LaunchChestMinigame>(l, 0); },
         OwnFields<TLocationH>},
        {"H chest 1 symbols, left as its figure comes out", TLocationH::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) { LaunchNumbered<TLocationH, &TLocationH::LaunchChestMinigame>(l, 0); },
         OwnFields<TLocationH>, false, nullptr, 2.4f},
        {"H chest 2 sliders", TLocationH::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) { LaunchNumbered<TLocationH, &TLocationH::LaunchChestMinigame>(l, 1); },
         OwnFields<TLocationH>},
        {"H chest 3 pipes", TLocationH::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) { LaunchNumbered<TLocationH, &TLocationH::LaunchChestMinigame>(l, 2); },
         OwnFields<TLocationH>},
        {"I trap", TLocationI::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) {
             auto& i = dynamic_cast<TLocationI&>(l);
             i.mStartTrap(*i.GetPointer(0)->GetOwnObject());
         },
         OwnFields<TLocationI>},
        {"I door 1 sliders", TLocationI::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) { LaunchNumbered<TLocationI, &TLocationI::LaunchGateMinigame>(l, 0); },
         OwnFields<TLocationI>},
        {"I door 2 pipes", TLocationI::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) { LaunchNumbered<TLocationI, &TLocationI::LaunchGateMinigame>(l, 1); },
         OwnFields<TLocationI>},
        {"K door 1 pairs", TLocationK::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) { LaunchNumbered<TLocationK, &TLocationK::mK1StartDoorMinigame>(l, 0); },
         OwnFields<TLocationK>},
        {"K door 2 sliders", TLocationK::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) { LaunchNumbered<TLocationK, &TLocationK::mK1StartDoorMinigame>(l, 1); },
         OwnFields<TLocationK>},
        {"K wheels", TLocationK::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) { dynamic_cast<TLocationK&>(l).mK3LaunchWheelsgame(); },
         OwnFields<TLocationK>},
        {"L chest pipes", TLocationL::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) {
             auto& loc = dynamic_cast<TLocationL&>(l);
             loc.mL1ChestClick(*loc.GetChest());
         },
         [](const TakeUseGamesBase&) { return std::string(); }},
        {"L trap", TLocationL::kClassName,
         [](PlayDriver&, TakeUseGamesBase& l) {
             auto& loc = dynamic_cast<TLocationL&>(l);
             loc.mL1Doors2Click(*loc.GetDoors2());
         },
         [](const TakeUseGamesBase&) { return std::string(); }},
    });
}();

} // namespace

namespace BrioTest {

bool RegisterMinigameReturns(std::vector<ReturnCase> rows)
{
    for (const ReturnCase& row : rows)
        if (!FindListedLocation(row.className))
            return false;
    for (ReturnCase& row : rows) {
        std::vector<ReturnCase>& registered = ReturnRows()[row.className];
        if (registered.empty())
            RegisterForLocation("MinigameReturn", "", row.className, CheckLocation, __FILE__, __LINE__);
        registered.push_back(std::move(row));
    }
    return true;
}

} // namespace BrioTest

