// Location A played in the real game on its generated data: a new player starts a new game,
// skips cutscene 1, reads the tutorial through, finds the excavations' hidden objects, opens the
// chest, leaves to the menu and comes back to the same state, goes through the casket's rotate
// game's tutorial and solves it, opens the shed, cuts the path and walks on: the hand-over pushes
// location B, which builds. The walkthrough is A's segment of the whole game's run.

#include "Segments.h"
#include "support/game/PlayDriver.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/WidgetFader.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hud/MenuWidget.h"
#include "game/core/HOSubgame.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/HintEffects.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/a/TLocationA.h"
#include "game/minigames/pipes/HintPathPlan.h"
#include "game/minigames/pipes/RotateGame.h"
#include "game/screens/MenuScreen.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/LocationPlay.h"
#include "support/game/LocationTest.h"
#include "support/game/StateDump.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Brio::TLocationA;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;
using testing::HasSubstr;

namespace {

// The game on a fresh per-user folder: the menu asks for the first player's name.
BrioTest::PlayOptions FreshStart(const BrioTest::TempFolder& home)
{
    BrioTest::PlayOptions options;
    options.dataHome = home.Path();
    return options;
}

// The first player made through the menu's name entry.
void MakeNewPlayer(PlayDriver& game)
{
    game.FastForwardUntil(
        [&game] {
            const auto* menu = dynamic_cast<Brio::TMenuScreen*>(game.TopScreen());
            return menu && menu->IsCreateFrameOpen();
        },
        "the create-profile frame");
    game.TypeText("Tester");
    game.PressKey(platform::keys::Enter);
    ASSERT_TRUE(Brio::GetCurrentPlayerProfile());
}

TLocationA* LocationA(PlayDriver& game)
{
    return dynamic_cast<TLocationA*>(game.TopScreen());
}

// Until the location's scene is built and its save read.
TLocationA& WaitForBuiltA(PlayDriver& game)
{
    game.FastForwardUntil(
        [&game] {
            TLocationA* location = LocationA(game);
            return location && location->IsSceneReady() && !location->IsLoadPending() && !location->IsSavePending();
        },
        "location A built");
    game.FastForward(0.5f);
    return *LocationA(game);
}

// Until no start hint, tutorial or message covers the scene and the HUD takes input again.
void SettleA(PlayDriver& game, TLocationA& location)
{
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    game.FastForwardUntil(
        [&] {
            return !location.IsTutorialVisible() && !location.IsMessageVisible() && (!hud || !hud->IsClosing());
        },
        "nothing over the scene", 120.0f);
}

void WaitForFlights(PlayDriver& game, TLocationA& location)
{
    game.FastForwardUntil([&] { return location.GetInventory()->GetFlights().empty(); }, "the item's flight over");
}

// The casket pointer's arrow waves while it is on; the phase of its wave is not saved.
std::string DumpA(const TLocationA& location)
{
    std::string dump = BrioTest::DumpLocationState(location, location.DescribeOwnFields());
    for (const char* line : {"object M1 @", "contains M1 @"}) {
        const std::size_t at = dump.find(line);
        if (at != std::string::npos)
            dump.erase(at + std::strlen(line), dump.find('\n', at) - at - std::strlen(line));
    }
    return dump;
}

std::vector<ExpectedMiss> ExpectedMissesA()
{
    std::vector<ExpectedMiss> expected = BrioTest::ExpectedMisses(BrioTest::DescribedLocation("TLocationA"));
    const std::vector<ExpectedMiss> common = {
        {Brio::LookupKind::Resource, "SND_COMMON_HMMM_02", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::File, "SND_COMMON_*", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_COMMON_*", "not in the common data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_ITEM_FLOATING", "not in the common data yet"},
        {Brio::LookupKind::Clip, "_root.exit", "looked for in the location's scene before the HUD's"},
        {Brio::LookupKind::Clip, "_root.YESNO.YES_CLIP.YesBtn", "looked for in the location's scene before the HUD's"},
        {Brio::LookupKind::Clip, "_root.MinigameEndButt.ButtonClip.Button",
         "looked for in the minigame's scene before the HUD's"},
    };
    for (const char* value : {"MajorHint*", "HighlightPos", "LocationStartHint", "mb*"})
        expected.push_back({Brio::LookupKind::SceneVariable, value, "the rotate game's scene sets no sub-view values"});
    expected.insert(expected.end(), common.begin(), common.end());
    return expected;
}

} // namespace

namespace {

// Location A from "Play" of a new player: cutscene 1 (skipped), the tutorial, the excavations'
// hidden objects, the chest, the casket's rotate game, the shed, the path; returns once the
// hand-over has pushed B.
// Minigames: the casket's rotate game, its tutorial clicked through and solved by the hint-path
// plan its own suite plays.
void PlayA(PlayDriver& game, const BrioTest::SegmentHooks& hooks)
{
    // New game: cutscene 1 over A, which is built beneath it; its skip button ends it.
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "cutscene 1");
    EXPECT_EQ(game.ScreenNames().at(1), "TLocationA") << "the location beneath the cutscene";
    EXPECT_TRUE(Brio::GetCurrentPlayerProfile()->GetBool(TLocationA::kCutsceneFlag, false));
    hooks.checkpoint("A cutscene 1");
    game.FastForward(0.5f);
    game.Click("Skip");
    TLocationA* location = &BrioTest::WaitForBuilt<TLocationA>(game);
    EXPECT_FALSE(location->IsTutorialDone());
    hooks.checkpoint("A built");

    // The tutorial: the start hint closes, the chest's close-up, then the excavations'.
    game.FastForwardUntil(
        [&] {
            return location->IsTutorialVisible() && location->GetTutorialHint().GetTextId() == "A_TUTORIAL_HINT_1";
        },
        "the tutorial's first panel", 60.0f);
    EXPECT_FALSE(location->GetOverlay() && location->GetOverlay()->IsVisible()) << "the scene faded in from black";
    game.Click("Chest");
    game.FastForwardUntil(
        [&] { return location->GetExcavationsObject()->IsActive() && location->IsTutorialVisible(); },
        "the tutorial's second panel");
    hooks.checkpoint("A tutorial");
    game.Click("Excavations");
    EXPECT_TRUE(location->IsTutorialDone());
    EXPECT_TRUE(Brio::IsGameCompleted(TLocationA::kClassName));

    // The excavations' hidden objects; back in A with the ChestKey in the inventory.
    game.FastForwardUntil([&] { return location->GetCurrentSubGame() == &location->Excavations().GetSubGame(); },
                          "the excavations");
    const int elements = static_cast<int>(location->Excavations().GetElements().size());
    ASSERT_GT(elements, 0);
    const Brio::HiddenObjectsList& list = *location->Excavations().GetList();
    for (int k = 1; k <= elements; ++k) {
        BrioTest::Settle(game, *location);
        // One click finds each shard, the first too.
        const int remaining = list.GetRemaining();
        game.Click("_root.Element" + std::to_string(k));
        game.WaitUntil([&] { return list.GetRemaining() < remaining; },
                       "shard " + std::to_string(k) + " found by one click", 2.0f);
    }
    game.FastForwardUntil([&] { return location->GetCurrentSubGame() == &location->SceneA(); }, "back in the camp");
    game.FastForwardUntil([&] { return location->GetInventory()->IsActive(); }, "the inventory back");
    EXPECT_TRUE(location->IsHoDone());
    BrioTest::WaitForInventory(game, *location);
    hooks.checkpoint("A hidden objects found");

    // The ChestKey on the Chest: the Machete is taken.
    BrioTest::Use(game, *location, "ChestKey", "Chest");
    EXPECT_THAT(location->DescribeOwnFields(), HasSubstr("chest 1"));
    ASSERT_TRUE(location->GetMachete());
    EXPECT_EQ(location->GetMachete()->GetName(), "Machete");
    BrioTest::WaitForInventory(game, *location);
    BrioTest::Settle(game, *location);

    hooks.middle();
    location = &BrioTest::WaitForBuilt<TLocationA>(game);
    BrioTest::Settle(game, *location);

    // The casket's rotate game: its tutorial, then the level solved; the ShedKey taken.
    game.FastForwardUntil([&] { return location->GetCasketPointer() && location->GetCasketPointer()->IsEnabled(); },
                          "the casket's pointer");
    BrioTest::ClickFree(game, *location, "casket");
    game.FastForwardToScreen(Brio::TRotateGame::kClassName);
    auto* rotate = dynamic_cast<Brio::TRotateGame*>(location->GetRotateGame().get());
    ASSERT_TRUE(rotate);
    game.WaitUntil(
        [&] {
            return rotate->IsSceneReady() && !rotate->IsOverlayFading() &&
                   (!rotate->GetOverlay() || !rotate->GetOverlay()->IsVisible());
        },
        "the rotate game's build, out of the black");
    hooks.checkpoint("A rotate game");
    // Its tutorial: the close-up on the first cell ends with the cell's click; the texts beside
    // the board.
    BrioTest::ClickThroughTutorial(
        game, *rotate, [] { return Brio::IsGameCompleted(Brio::TRotateGame::kClassName); },
        BrioTest::Aim::At(120.0f, 300.0f), {{"ROTATE_HINT_2", BrioTest::Aim(rotate->CellButtonId(0, 0))}});
    const BrioTest::HintPathPlan plan(*rotate);
    for (;;) {
        game.SolveMinigame(plan, 60.0f);
        if (game.TopScreen() != rotate || !BrioTest::CloseNotice(game, *rotate))
            break;
    }
    game.FastForwardToScreen(TLocationA::kClassName);
    game.FastForwardUntil([&] { return location->GetShedKey() != nullptr; }, "the ShedKey taken");
    BrioTest::WaitForInventory(game, *location);
    EXPECT_THAT(location->DescribeOwnFields(), HasSubstr("casket opened 1, casket locked 0"));
    EXPECT_THAT(location->DescribeOwnFields(), HasSubstr("casket pointer -"));

    // The ShedKey on the shed: its moment, then the torch.
    BrioTest::Use(game, *location, "ShedKey", "shed");
    game.FastForwardUntil([&] { return location->IsTorchTaken(); }, "the torch", 30.0f);
    BrioTest::Settle(game, *location);
    hooks.checkpoint("A torch taken");

    // The Machete on the path, then a click on the path: the hand-over asks for location B.
    BrioTest::Use(game, *location, "Machete", "path");
    EXPECT_TRUE(location->IsPathCleared());
    EXPECT_TRUE(location->GetPathPointer()) << "the arrow on to B";
    // The Machete goes with the player: back into the inventory.
    game.RightClick("path");
    BrioTest::WaitForInventory(game, *location);
    EXPECT_FALSE(location->GetHeldItem());
    BrioTest::Settle(game, *location);
    // The path trace was revealed by the build: the player leaves 0.5 s after the click; a
    // second click meanwhile starts no second departure.
    game.Click("path");
    game.Click("path");
    game.FastForwardUntil(
        [&game] {
            const std::vector<std::string> names = game.ScreenNames();
            return std::find(names.begin(), names.end(), TLocationA::kNextLocation) != names.end();
        },
        "B pushed", 10.0f);
}

// The ambient commands' times run on between the dump and the save: their lines keep the name,
// in the order of the names, since one that comes due in between is queued again behind the others.
std::string DumpOnTopA(PlayDriver& game)
{
    const TLocationA* location = BrioTest::LocationOnTop<TLocationA>(game);
    if (!location)
        return "(A not on top)";
    std::istringstream in(DumpA(*location));
    std::string out;
    std::vector<std::string> commands;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("command ", 0) == 0)
            commands.push_back(line.substr(0, line.find(" in ")));
        else
            out += line + "\n";
    }
    std::sort(commands.begin(), commands.end());
    for (const std::string& command : commands)
        out += command + "\n";
    return out;
}

const bool kRegisteredA = BrioTest::RegisterSegment({TLocationA::kClassName, PlayA, DumpOnTopA});

} // namespace

TEST(LocationA, Walkthrough)
{
    BrioTest::TempFolder home;
    PlayDriver game(FreshStart(home));
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    MakeNewPlayer(game);
    ClickPlay(game);

    const BrioTest::Segment& segment = BrioTest::FindSegment(TLocationA::kClassName);
    std::vector<std::uint64_t> frames;
    BrioTest::SegmentHooks hooks = BrioTest::StandaloneHooks(game, segment, frames);
    // Leaving through the HUD's exit writes the save; Play restores it, without the cutscene,
    // in a new location.
    hooks.middle = [&game, middle = hooks.middle] {
        const std::weak_ptr<Brio::Widget> left = game.App().GetScreens().back();
        ASSERT_TRUE(dynamic_cast<TLocationA*>(left.lock().get()));
        middle();
        EXPECT_TRUE(left.expired()) << "the location left is released";
        EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationA"})) << "no cutscene again";
    };
    segment.play(game, hooks);

    // The run goes on into B: pushed once, built under its loading screen.
    const std::vector<std::string> screens = game.ScreenNames();
    EXPECT_EQ(std::count(screens.begin(), screens.end(), "TLocationB"), 1) << testing::PrintToString(screens);
    BrioTest::WaitForLocationBuilt(game, "TLocationB");
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationB"}));

    EXPECT_EQ(frames.size(), 6u);
    for (std::uint64_t frame : frames)
        EXPECT_NE(frame, 0u);
    std::vector<ExpectedMiss> expected = ExpectedMissesA();
    const std::vector<ExpectedMiss> inB = BrioTest::LocationExpectedMisses(TLocationA::kNextLocation);
    expected.insert(expected.end(), inB.begin(), inB.end());
    const auto missed = game.GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

namespace {

// A player whose game stands in location A, its opening cutscene seen; the tutorial is done
// when told.
BrioTest::PlayOptions PlayerInA(bool tutorialDone)
{
    BrioTest::PlayOptions options;
    Brio::ProfileSeed seed;
    seed.location = TLocationA::kClassName;
    seed.bools = {{TLocationA::kCutsceneFlag, true}};
    if (tutorialDone)
        seed.completedGames = {TLocationA::kClassName, Brio::TRotateGame::kClassName};
    else
        seed.completedGames = {Brio::TRotateGame::kClassName};
    options.profile = seed;
    return options;
}

// The menu, the tool's player chosen, Play: A built and its save read.
TLocationA& EnterA(PlayDriver& game)
{
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    EXPECT_TRUE(Brio::SelectPlayerProfile(L"Tester"));
    ClickPlay(game);
    return WaitForBuiltA(game);
}

boost::shared_ptr<Brio::ActiveObject> ObjectA(TLocationA& location, const std::string& name)
{
    for (const auto& object : location.SceneA().objects)
        if (object && object->GetName() == name)
            return boost::dynamic_pointer_cast<Brio::ActiveObject>(object);
    return nullptr;
}

int NotesNamed(const std::string& name)
{
    const auto& notes = Brio::GetGameApp()->GetNotebookInfo()->GetNotes();
    return static_cast<int>(
        std::count_if(notes.begin(), notes.end(), [&](const auto& note) { return note.name == name; }));
}

bool HudButtonsTakeClicks(TLocationA& location)
{
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    return hud && hud->GetHintButton()->GetHitWhenHidden() && hud->GetResetButton()->GetHitWhenHidden() &&
           hud->GetQuestionButton()->GetHitWhenHidden();
}

// The player leaves through the HUD's exit (which writes the save) and Play makes A again from
// its save: the new A after the load, its state dumped as the player left it.
TLocationA& RoundTrip(PlayDriver& game, TLocationA& location, std::string& left)
{
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    // The quit question holds the location still.
    left = DumpA(location);
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    ClickPlay(game);
    game.FastForwardUntil(
        [&] {
            TLocationA* entered = LocationA(game);
            return entered && entered->IsSceneReady() && !entered->IsLoadPending();
        },
        "location A read back");
    return *LocationA(game);
}

} // namespace

TEST(LocationA, TheBuildFollowsWhetherTheProfileHasDoneTheTutorial)
{
    struct Case {
        bool tutorialDone;
        // wallRuins path tents spade Chest cloths casket statues2 statues3 ceramics traces Excavations
        const char* objects;
    };
    for (const Case& c : {Case{false, "objects off off on on on off off off off off off off"},
                          Case{true, "objects on on on on on on on on on on on on"}}) {
        SCOPED_TRACE(c.tutorialDone ? "tutorial done" : "tutorial ahead");
        PlayDriver game(PlayerInA(c.tutorialDone));
        TLocationA& location = EnterA(game);
        SettleA(game, location);
        EXPECT_THAT(location.DescribeOwnFields(), HasSubstr(c.objects));
        EXPECT_EQ(HudButtonsTakeClicks(location), c.tutorialDone);
        EXPECT_EQ(location.IsGlimmeringEnabled(), c.tutorialDone);
        EXPECT_EQ(location.IsHelpHintShown(), c.tutorialDone);
        EXPECT_EQ(location.HasPendingTutorialStep(), !c.tutorialDone);
        EXPECT_EQ(location.GetCasketPointer()->IsEnabled(), c.tutorialDone);
        EXPECT_EQ(NotesNamed("A_SignHint0"), 1);
        EXPECT_EQ(NotesNamed("A_SignHint1"), 1);

        // A second build (the player leaves and comes back) adds no second note.
        game.PressKey(platform::keys::Escape);
        game.Click("_root.exit");
        game.Click("_root.YESNO.YES_CLIP.YesBtn");
        ClickPlay(game);
        WaitForBuiltA(game);
        EXPECT_EQ(NotesNamed("A_SignHint0"), 1);
        EXPECT_EQ(NotesNamed("A_SignHint1"), 1);
    }
}

TEST(LocationA, EachUseHandlerAnswersItsItemsAndRefusesTheRest)
{
    PlayDriver game(PlayerInA(true));
    TLocationA& location = EnterA(game);
    SettleA(game, location);
    using Handler = Brio::eUseResult (TLocationA::*)(Brio::ActiveObject&, boost::shared_ptr<Brio::Item>&);
    struct Case {
        Handler handler;
        const char* object;
        const char* item;
        Brio::eUseResult result;
        const char* message;  // the text id shown; "": none (the last one stays)
    };
    const Case cases[] = {
        {&TLocationA::mTentsTestFunc, "tents", "Machete", Brio::USE_WRONG, "A_FURIED_WARNING"},
        {&TLocationA::mClothsTestFunc, "cloths", "Machete", Brio::USE_WRONG, "A_FURIED_WARNING"},
        {&TLocationA::mTableTestFunc, "table", "Machete", Brio::USE_WRONG, "A_FURIED_WARNING"},
        {&TLocationA::mBottleTestFunc, "bottle", "Machete", Brio::USE_WRONG, "A_BOTTLE_WARNING"},
        {&TLocationA::mRelicsTestFunc, "ruins", "Machete", Brio::USE_WRONG, "A_RELICS_WARNING"},
        {&TLocationA::mCasketTestFunc, "casket", "Machete", Brio::USE_WRONG, "A_CASKET_WARNING_A"},
        {&TLocationA::mCasketTestFunc, "casket", "ChestKey", Brio::USE_WRONG, "A_CASKET_KEY_WARNING"},
        {&TLocationA::mCasketTestFunc, "casket", "ShedKey", Brio::USE_WRONG, "A_CASKET_KEY2_WARNING"},
        {&TLocationA::mChestTst, "Chest", "Machete", Brio::USE_WRONG, "A_CHEST_WARNING2"},
        {&TLocationA::mChestTst, "Chest", "ShedKey", Brio::USE_WRONG, "A_KEY_NOT_FIT"},
        {&TLocationA::mShedTestFunc, "shed", "Machete", Brio::USE_WRONG, "A_SHED_WARNING1"},
        {&TLocationA::mShedTestFunc, "shed", "ChestKey", Brio::USE_WRONG, "A_KEY_NOT_FIT"},
        {&TLocationA::mLargeChestTst, "Chest", "ChestKey", Brio::USE_WRONG, "A_KEY_NOT_FIT"},
        {&TLocationA::mLargeChestTst, "Chest", "Machete", Brio::USE_WRONG, "A_CHEST_WARNING"},
        // Items a handler does not know are left to the next object, then to the refusal.
        {&TLocationA::mTentsTestFunc, "tents", "ChestKey", Brio::USE_NOT_HANDLED, ""},
        {&TLocationA::mBottleTestFunc, "bottle", "ShedKey", Brio::USE_NOT_HANDLED, ""},
        {&TLocationA::mRelicsTestFunc, "statues2", "ChestKey", Brio::USE_NOT_HANDLED, ""},
        {&TLocationA::mPathTestFunc, "path", "ShedKey", Brio::USE_NOT_HANDLED, ""},
        {&TLocationA::mChestTst, "Chest", "Stone", Brio::USE_NOT_HANDLED, ""},
        {&TLocationA::mLargeChestTst, "Chest", "ShedKey", Brio::USE_NOT_HANDLED, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " with " + c.item);
        const std::string shown = location.GetMessageHint().GetTextId();
        const auto object = ObjectA(location, c.object);
        ASSERT_TRUE(object);
        auto item = boost::make_shared<Brio::Item>();
        item->SetName(c.item);
        boost::shared_ptr<Brio::Item> held = item;
        EXPECT_EQ((location.*c.handler)(*object, held), c.result);
        EXPECT_EQ(location.GetMessageHint().GetTextId(), *c.message ? c.message : shown);
        EXPECT_EQ(held, item) << "a refused item stays in the hand";
    }
    EXPECT_THAT(location.DescribeOwnFields(), HasSubstr("shed 0, chest 0, casket opened 0, casket locked 1"));

    // Through the player's hand: a wrong item gives the location's refusal.
    location.ResetOverlays();
    location.mOnHoCompleted();
    WaitForFlights(game, location);
    SettleA(game, location);
    game.PickItem("ChestKey");
    game.UseHeldItemOn("bottle");
    game.Step();
    EXPECT_EQ(game.GetMessages().back(), "message A_CANT_USE");

    // Opened, the chest and the casket answer the keys otherwise; the shed takes nothing more.
    game.UseHeldItemOn("Chest");
    EXPECT_THAT(location.DescribeOwnFields(), HasSubstr("chest 1"));
    // A rotate game left or at a stage opens nothing; a won one opens the casket 0.1 s later.
    location.OnRotateGameResult({Brio::sMinigameResult::LEFT, 0});
    location.OnRotateGameResult({Brio::sMinigameResult::STAGE, 1});
    game.FastForward(0.3f);
    EXPECT_FALSE(location.GetShedKey());
    location.OnRotateGameResult({Brio::sMinigameResult::FINISHED, 1});
    EXPECT_FALSE(location.GetShedKey());
    game.FastForward(0.2f);
    EXPECT_TRUE(location.GetShedKey());
    const std::pair<Handler, const char*> opened[] = {{&TLocationA::mChestTst, "A_CHEST_OPENED_WARNING"},
                                                      {&TLocationA::mCasketTestFunc, "A_CASKET_KEY2_WARNING"}};
    for (const auto& [handler, message] : opened) {
        location.ResetOverlays();
        boost::shared_ptr<Brio::Item> key = location.GetShedKey();
        EXPECT_EQ((location.*handler)(*ObjectA(location, handler == &TLocationA::mChestTst ? "Chest" : "casket"), key),
                  Brio::USE_WRONG);
        EXPECT_EQ(location.GetMessageHint().GetTextId(), message);
    }
    boost::shared_ptr<Brio::Item> machete = location.GetMachete();
    location.ResetOverlays();
    EXPECT_EQ(location.mCasketTestFunc(*ObjectA(location, "casket"), machete), Brio::USE_WRONG);
    EXPECT_EQ(location.GetMessageHint().GetTextId(), "A_CASKET_WARNING_B");
    boost::shared_ptr<Brio::Item> shedKey = location.GetShedKey();
    EXPECT_EQ(location.mShedTestFunc(*ObjectA(location, "shed"), shedKey), Brio::USE_CORRECT);
    EXPECT_FALSE(shedKey) << "used up";
    EXPECT_FALSE(ObjectA(location, "shed")->GetUseHandler()) << "the open shed takes nothing more";
}

TEST(LocationA, TheTutorialLeadsToTheChestAndTheExcavationsThenTheHelpHintFollowsOnce)
{
    PlayDriver game(PlayerInA(false));
    TLocationA& location = EnterA(game);
    constexpr float kStep = 0.1f;

    // The start hint closes; 0.5 s later the chest's close-up.
    game.FastForwardUntil([&] { return location.IsTutorialStarted(); }, "the start hint closed", 60.0f);
    game.FastForward(0.5f - 2 * kStep);
    EXPECT_FALSE(location.IsTutorialVisible());
    game.FastForward(3 * kStep);
    EXPECT_EQ(location.GetTutorialHint().GetTextId(), "A_TUTORIAL_HINT_1");

    // Meanwhile the chest and the casket give their items, which once put down stay there.
    location.mOnHoCompleted();
    boost::shared_ptr<Brio::Item> key = location.CreateItemRef("ChestKey", "ChestKey", "ChestKeyDef");
    location.mChestTst(*location.GetChest(), key);
    location.mOpenCasket();
    ASSERT_TRUE(location.GetMachete() && location.GetShedKey());
    EXPECT_FALSE(location.GetMachete()->IsPickable());
    EXPECT_FALSE(location.GetShedKey()->IsPickable());

    // Closing the chest's close-up: 2.0 s later the excavations'.
    game.Click("Chest");
    game.FastForward(2.0f - 2 * kStep);
    EXPECT_FALSE(location.GetExcavationsObject()->IsActive());
    game.FastForward(3 * kStep);
    EXPECT_TRUE(location.GetExcavationsObject()->IsActive());
    EXPECT_EQ(location.GetTutorialHint().GetTextId(), "A_TUTORIAL_HINT_2");
    EXPECT_FALSE(HudButtonsTakeClicks(location));

    // The excavations' close-up ends it (the hidden objects are found already).
    game.Click("Excavations");
    EXPECT_TRUE(location.IsTutorialDone());
    EXPECT_FALSE(location.HasPendingTutorialStep());
    EXPECT_TRUE(HudButtonsTakeClicks(location));
    EXPECT_TRUE(location.IsGlimmeringEnabled());
    EXPECT_TRUE(Brio::IsGameCompleted(TLocationA::kClassName));
    EXPECT_FALSE(location.GetMachete()) << "pickable again, and no longer A's";
    EXPECT_FALSE(location.GetShedKey());

    // The help hint: after 30 s without a busy HUD, a trophy notice or a hint text; a busy
    // HUD starts the wait again.
    SettleA(game, location);
    // The pointer off the objects: a tooltip is a hint text too.
    game.Hover(BrioTest::Aim::At(1010.0f, 10.0f));
    location.SetIdleCountdown(TLocationA::kHelpHintIdle);
    game.FastForward(20.0f);
    location.GetHud()->PushBusy();
    game.FastForward(5.0f);
    location.GetHud()->PopBusy();
    game.FastForward(29.0f);
    EXPECT_FALSE(location.IsHelpHintShown());
    game.FastForward(2.0f);
    EXPECT_TRUE(location.IsHelpHintShown());
    EXPECT_EQ(location.GetMessageHint().GetTextId(), "A_TUTORIAL_HINT_10");
    EXPECT_TRUE(Brio::GetCurrentPlayerProfile()->GetBool(TLocationA::kHelpHintFlag, false));
}

TEST(LocationA, WithoutAProfileCutsceneOnePlaysOnEveryEntryAndNothingIsStored)
{
    PlayDriver game;
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    ASSERT_FALSE(Brio::GetCurrentPlayerProfile());
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        game.PushScreen(game.App().MakeLocation(TLocationA::kClassName).screen);
        game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                              "cutscene 1");
        game.FastForward(0.5f);
        game.Click("Skip");
        TLocationA& location = WaitForBuiltA(game);
        EXPECT_FALSE(location.IsTutorialDone());
        SettleA(game, location);
        location.ExitToMenu();
        game.FastForwardToScreen("TMenuScreen");
    }
    EXPECT_FALSE(Brio::GetCurrentPlayerProfile());
}

TEST(LocationA, SavesRoundTripInEveryStateAndTheLoadedCallbacksCallTheLiveLocation)
{
    PlayDriver game(PlayerInA(true));
    TLocationA* location = &EnterA(game);
    SettleA(game, *location);
    const auto roundTrip = [&](const char* state) {
        SCOPED_TRACE(state);
        std::string left;
        location = &RoundTrip(game, *location, left);
        EXPECT_EQ(DumpA(*location), left);
        EXPECT_FALSE(location->GetCommandSlot()) << "never set";
    };

    roundTrip("built");
    EXPECT_THAT(location->DescribeOwnFields(), HasSubstr("items - - -"));

    location->mOnHoCompleted();
    WaitForFlights(game, *location);
    EXPECT_FALSE(location->GetChestKey()) << "in the inventory, no longer A's";
    roundTrip("hidden objects found");
    EXPECT_TRUE(location->IsHoDone());

    // The loaded objects call the live location: the chest opens in it.
    SettleA(game, *location);
    game.PickItem("ChestKey");
    game.UseHeldItemOn("Chest");
    EXPECT_THAT(location->DescribeOwnFields(), HasSubstr("chest 1"));
    WaitForFlights(game, *location);
    roundTrip("chest opened");
    EXPECT_TRUE(location->GetMachete());

    location->mOpenCasket();
    WaitForFlights(game, *location);
    roundTrip("casket opened");
    EXPECT_FALSE(location->GetCasketPointer()) << "saved empty";
    EXPECT_FALSE(ObjectA(*location, "casket")->GetClickHandler());

    SettleA(game, *location);
    game.PickItem("ShedKey");
    game.UseHeldItemOn("shed");
    game.FastForwardUntil([&] { return location->IsTorchTaken(); }, "the torch", 30.0f);
    SettleA(game, *location);
    roundTrip("shed opened");
    EXPECT_THAT(location->DescribeOwnFields(), HasSubstr("shed 1"));

    // The loaded game's panel darkens the scene until it closes.
    SettleA(game, *location);
    game.PickItem("Machete");
    game.UseHeldItemOn("path");
    game.RightClick("path");
    WaitForFlights(game, *location);
    SettleA(game, *location);
    roundTrip("path cleared");
    EXPECT_TRUE(location->IsPathCleared());

    // An observation made on the loaded statues changes the live location's objects.
    game.Click("statues2");
    EXPECT_FALSE(ObjectA(*location, "statues2")->GetClickHandler());
    EXPECT_FALSE(ObjectA(*location, "statues3")->GetClickHandler());
    EXPECT_EQ(NotesNamed("A_Observation2"), 1);
}

TEST(LocationA, ASaveTakenInTheTutorialStartsItAgainTwoSecondsAfterTheLoad)
{
    // In the chest's close-up, and between the two close-ups: either way the tutorial starts
    // over at its first panel.
    for (const bool chestClosed : {false, true}) {
        SCOPED_TRACE(chestClosed ? "between the close-ups" : "in the chest's close-up");
        PlayDriver game(PlayerInA(false));
        TLocationA& location = EnterA(game);
        game.FastForwardUntil([&] { return location.IsTutorialVisible() && location.IsTutorialStarted() &&
                                           location.GetTutorialHint().GetTextId() == "A_TUTORIAL_HINT_1"; },
                              "the tutorial's first panel", 60.0f);
        if (chestClosed) {
            game.Click("Chest");
            game.FastForward(0.5f);
            ASSERT_FALSE(location.GetExcavationsObject()->IsActive());
        }
        std::string left;
        TLocationA& loaded = RoundTrip(game, location, left);
        EXPECT_TRUE(loaded.IsTutorialStarted());
        EXPECT_FALSE(loaded.IsTutorialDone());
        EXPECT_FALSE(loaded.GetCasket()->IsActive());
        EXPECT_FALSE(loaded.GetExcavationsObject()->IsActive());
        EXPECT_FALSE(HudButtonsTakeClicks(loaded));
        game.FastForward(1.8f);
        EXPECT_NE(loaded.GetTutorialHint().GetTextId(), "A_TUTORIAL_HINT_1");
        game.FastForward(0.3f);
        EXPECT_TRUE(loaded.IsTutorialVisible());
        EXPECT_EQ(loaded.GetTutorialHint().GetTextId(), "A_TUTORIAL_HINT_1");
        EXPECT_FALSE(loaded.GetExcavationsObject()->IsActive());
    }
}

// Each session leaves A while the tutorial's first panel shows and Play reads the save back: no
// hide command of a tutorial comes back with the save (none shows after a load, and one that
// came due would hide the next), and the tenth session's save is no larger than the first's.
TEST(LocationA, TenSessionsInTheTutorialLeaveASaveNoLargerThanOne)
{
    PlayDriver game(PlayerInA(false));
    TLocationA* location = &EnterA(game);
    std::vector<std::uintmax_t> sizes;
    for (int session = 1; session <= 10; ++session) {
        game.FastForwardUntil([&] { return location->IsTutorialVisible() &&
                                           location->GetTutorialHint().GetTextId() == "A_TUTORIAL_HINT_1"; },
                              "the tutorial's first panel", 60.0f);
        std::string left;
        location = &RoundTrip(game, *location, left);
        sizes.push_back(std::filesystem::file_size(Brio::GamesBase::GetLocationSavePath()));
        const std::string loaded = BrioTest::DumpLocationState(*location, location->DescribeOwnFields());
        EXPECT_EQ(loaded.find("command GamesBase::HideTutorial "), std::string::npos) << "session " << session;
    }
    EXPECT_LE(sizes.back(), sizes.front()) << testing::PrintToString(sizes);
}

TEST(LocationA, ASaveTakenDuringTheShedsMomentHandsTheTorchOverAtTheLoad)
{
    PlayDriver game(PlayerInA(true));
    TLocationA& location = EnterA(game);
    SettleA(game, location);
    boost::shared_ptr<Brio::Item> shedKey = location.CreateItemRef("ShedKey", "ShedKey", "ShedKeyDef");
    ASSERT_EQ(location.mShedTestFunc(*ObjectA(location, "shed"), shedKey), Brio::USE_CORRECT);
    game.FastForwardUntil([&] { return location.IsMajorHintActive(); }, "the shed's moment", 5.0f);
    ASSERT_FALSE(location.IsTorchTaken());

    std::string left;
    TLocationA& loaded = RoundTrip(game, location, left);
    EXPECT_TRUE(loaded.IsTorchTaken());
    // The moment is not part of the save and is not shown again.
    for (int i = 0; i < 20; ++i) {
        game.FastForward(0.1f);
        EXPECT_FALSE(loaded.IsMajorHintActive());
    }
}

TEST(LocationA, TheCutPathLeadsOnceToTheLocationTheFactoryMakesForB)
{
    PlayDriver game(PlayerInA(true));
    TLocationA& location = EnterA(game);
    // Location B as the factory may make it: the tests' location stands in for it.
    game.App().GetLocationFactory().SetMaker(
        TLocationA::kNextLocation, [](Brio::IGameApp* app) { return std::make_shared<BrioTest::TLocationTest>(app); });
    SettleA(game, location);

    // Without the torch the cut path does not lead on.
    boost::shared_ptr<Brio::Item> machete = location.CreateItemRef("Machete", "Machete", "MacheteDef");
    EXPECT_EQ(location.mPathTestFunc(*ObjectA(location, "path"), machete), Brio::USE_CORRECT);
    SettleA(game, location);
    game.Click("path");
    EXPECT_EQ(location.GetMessageHint().GetTextId(), "A_NEED_TORCH");
    SettleA(game, location);

    boost::shared_ptr<Brio::Item> shedKey = location.CreateItemRef("ShedKey", "ShedKey", "ShedKeyDef");
    EXPECT_EQ(location.mShedTestFunc(*ObjectA(location, "shed"), shedKey), Brio::USE_CORRECT);
    game.FastForwardUntil([&] { return location.IsTorchTaken(); }, "the torch", 30.0f);
    SettleA(game, location);
    // The departure starts 0.5 s after a click; a second click meanwhile makes no second B.
    game.Click("path");
    game.Click("path");
    game.FastForwardUntil([&game] { return dynamic_cast<BrioTest::TLocationTest*>(game.TopScreen()) != nullptr; },
                          "location B", 10.0f);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationTest"}));
}

TEST(LocationA, AClickOnAnObjectWhileTheSearchsStartHintReadsClosesTheHintAndFindsIt)
{
    PlayDriver game(PlayerInA(true));
    TLocationA& location = EnterA(game);
    Settle(game, location);
    game.Click("Excavations");
    game.FastForwardUntil([&] { return location.GetCurrentSubGame() == &location.Excavations().GetSubGame(); },
                          "the excavations");
    game.FastForward(0.5f);
    ASSERT_TRUE(location.IsTutorialVisible()) << "the search's start hint reads";
    const Brio::HiddenObjectsList& list = *location.Excavations().GetList();
    const int remaining = list.GetRemaining();
    game.Click("_root.Element1");
    // The hint fades out at once (it would read for several seconds more), and the same click
    // finds the shard.
    game.WaitUntil([&] { return !location.IsTutorialVisible(); }, "the start hint closed by the click", 0.5f);
    game.WaitUntil([&] { return list.GetRemaining() < remaining; }, "the first shard found by the same click", 2.0f);
}
