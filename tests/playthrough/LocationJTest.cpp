// Location J, the hall of statues, played in the real game on its generated data: entered with
// "Play" on a profile seeded at "TLocationJ". The fresh build, the statue names, the hint rules,
// a second build, the hidden-object part's claim on picked items, saves in each state, and the
// pieces taken, the location left through the HUD and continued with "Play".

#include "support/game/PlayDriver.h"
#include "support/game/TestLocation.h"

#include "framework/functioninfo/FunctionInfo.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/app/LocationFactory.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"
#include "game/hints/HintRules.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/j/TLocationJ.h"
#include "game/screens/MenuScreen.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/StateDump.h"

#include <algorithm>
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Brio::TLocationJ;
using BrioTest::Aim;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;

namespace {

BrioTest::PlayOptions PlayerAtJ()
{
    BrioTest::PlayOptions options;
    Brio::ProfileSeed seed;
    seed.location = TLocationJ::kClassName;
    options.profile = seed;
    return options;
}

TLocationJ* Location(PlayDriver& game)
{
    return dynamic_cast<TLocationJ*>(game.TopScreen());
}

// Until the location's scene is built and its save read and written.
TLocationJ& WaitForBuilt(PlayDriver& game)
{
    game.FastForwardUntil(
        [&game] {
            TLocationJ* location = Location(game);
            return location && location->IsSceneReady() && !location->IsLoadPending() && !location->IsSavePending();
        },
        "location J built");
    game.FastForward(0.5f);
    return *Location(game);
}

// "Play" in the main menu, then the location built.
TLocationJ& EnterThroughPlay(PlayDriver& game)
{
    game.FastForwardToScreen("TMenuScreen");
    game.FastForwardUntil(
        [&game] {
            const auto* menu = dynamic_cast<Brio::TMenuScreen*>(game.TopScreen());
            return menu && menu->GetMenuScene();
        },
        "the menu built");
    game.FastForward(1.0f);
    EXPECT_TRUE(Brio::SelectPlayerProfile(L"Tester")) << "the seeded player";
    game.Click("_root.Menu.button1");
    return WaitForBuilt(game);
}

TLocationJ& Enter(PlayDriver& game)
{
    game.Start();
    return EnterThroughPlay(game);
}

// The bobbing of the gate's minigame arrow depends on the frames between the dump and the
// save: its line keeps the name only. The hidden-object part's pick rules share one action
// flag, which a load rebuilds from the last of them: the flag is left out. Commands without a
// registered action belong to the moment (the screen's reveal, the HUD's switch) and are not
// saved: left out too.
std::string Dump(const TLocationJ& location)
{
    std::istringstream in(BrioTest::DumpLocationState(location, location.DescribeOwnFields()));
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line.find(" Mini1 @") != std::string::npos)
            line = line.substr(0, line.find(" @"));
        if (line.rfind("command (unregistered)", 0) == 0 || line.rfind("command (none)", 0) == 0)
            continue;
        if (line.rfind("action flags", 0) == 0 && line.size() >= 5 && line.compare(line.size() - 5, 5, " 1000") == 0)
            line.resize(line.size() - 5);
        out += line + "\n";
    }
    return out;
}

// Until no message, tutorial or critical moment covers the scene and the HUD takes input.
void Settle(PlayDriver& game, TLocationJ& location)
{
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    game.FastForwardUntil(
        [&] {
            return !location.IsTutorialVisible() && !location.IsMessageVisible() && (!hud || !hud->IsClosing()) &&
                   !location.IsOverlayShown();
        },
        "nothing over the scene", 120.0f);
}

void WaitForInventory(PlayDriver& game, TLocationJ& location)
{
    game.FastForwardUntil([&] { return location.GetInventory()->GetFlights().empty(); }, "the item in the inventory");
}

// A click on an item lying in the scene takes it into the inventory.
void Take(PlayDriver& game, TLocationJ& location, const std::string& item)
{
    Settle(game, location);
    game.Click(item);
    WaitForInventory(game, location);
}

bool InInventory(const TLocationJ& location, const std::string& name)
{
    const Brio::Inventory& inventory = *location.GetInventory();
    for (int place = 0; place < Brio::Inventory::kPlaces; ++place)
        for (const auto& item : inventory.GetGroup(place).items)
            if (item && item->GetName() == name)
                return true;
    return false;
}

// An item lying in J1, visible.
bool InScene(TLocationJ& location, const std::string& name)
{
    std::vector<Brio::ObjectsContainer::ObjectPtr> objects;
    location.J1().container->GetObjects(objects);
    for (const auto& object : objects)
        if (object && object->GetName() == name && object->IsVisible())
            return true;
    return false;
}

int CountInScene(TLocationJ& location, const std::string& name)
{
    std::vector<Brio::ObjectsContainer::ObjectPtr> objects;
    location.J1().container->GetObjects(objects);
    return static_cast<int>(std::count_if(objects.begin(), objects.end(),
                                          [&](const auto& object) { return object && object->GetName() == name; }));
}

boost::shared_ptr<Brio::ActiveObject> Object(TLocationJ& location, const std::string& name)
{
    for (const auto& object : location.J1().objects)
        if (object && object->GetName() == name)
            if (auto active = boost::dynamic_pointer_cast<Brio::ActiveObject>(object))
                return active;
    ADD_FAILURE() << "no object " << name;
    return {};
}

std::vector<std::string> ObjectNames()
{
    std::vector<std::string> names = {"J1Relief1", "J1Relief2", "J1Relief3", "J1Gate", "J1Trace"};
    for (int statue = 1; statue <= 12; ++statue)
        names.push_back("J1Statute" + std::to_string(statue));
    return names;
}

std::string Piece(int k)
{
    return "Piece" + std::to_string(k);
}

// The common sounds and texts the demo data does not have yet, and what the driver looks up
// in the location's scene before the HUD's.
std::vector<ExpectedMiss> ExpectedMisses()
{
    std::vector<ExpectedMiss> expected = BrioTest::ExpectedMisses(BrioTest::DescribedLocation(TLocationJ::kClassName));
    const std::vector<ExpectedMiss> common = {
        {Brio::LookupKind::Resource, "SND_COMMON_*", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::File, "SND_COMMON_*", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_COMMON_*", "not in the common data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_ITEM_FLOATING", "not in the common data yet"},
        {Brio::LookupKind::File, "properties\\localized\\Tutorial.xml",
         "the common tutorial texts are not in the demo data yet"},
        {Brio::LookupKind::Clip, "_root.exit", "looked for in the location's scene before the HUD's"},
        {Brio::LookupKind::Clip, "_root.YESNO.YES_CLIP.YesBtn", "looked for in the location's scene before the HUD's"},
    };
    expected.insert(expected.end(), common.begin(), common.end());
    return expected;
}

// The frame shown now, which a checkpoint keeps.
std::uint64_t Checkpoint(PlayDriver& game, std::vector<std::uint64_t>& frames)
{
    game.Step();
    frames.push_back(game.GetFrameChecksums().back());
    return frames.back();
}

// The game written, left to the menu and continued with "Play": the location its save restores.
TLocationJ& SaveAndContinue(PlayDriver& game, TLocationJ& location)
{
    Settle(game, location);
    location.RequestSave();
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    return EnterThroughPlay(game);
}

} // namespace

TEST(LocationJ, FreshBuild)
{
    PlayDriver game(PlayerAtJ());
    TLocationJ& location = Enter(game);
    EXPECT_THAT(game.ScreenNames(), testing::ElementsAre("TMenuScreen", "TLocationJ"));
    EXPECT_EQ(location.GetCurrentSubGame(), &location.J1());

    for (const std::string& name : ObjectNames()) {
        const auto object = Object(location, name);
        ASSERT_TRUE(object) << name;
        EXPECT_TRUE(object->IsActive()) << name;
        EXPECT_FALSE(object->GetClickHandler().empty()) << name;
    }
    EXPECT_EQ(location.GetGate(), Object(location, "J1Gate"));
    EXPECT_EQ(location.GetTrace(), Object(location, "J1Trace"));
    EXPECT_FALSE(location.GetGatePointer()) << "made when the gate opens";
    for (int k = 1; k <= 10; ++k)
        EXPECT_TRUE(InScene(location, Piece(k))) << k;
    EXPECT_TRUE(InInventory(location, "Machete"));

    const int missing[12] = {2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0};
    for (int statue = 0; statue < 12; ++statue)
        EXPECT_EQ(location.GetPiecesMissing(statue), missing[statue]) << statue;
    for (int pair = 0; pair < 6; ++pair)
        EXPECT_FALSE(location.IsPairObserved(pair)) << pair;
    EXPECT_FALSE(location.IsGateOpen() || location.IsTraceRevealed() || location.AreReliefsObserved());
    EXPECT_EQ(location.GetPiecesPlaced(), 0);

    const auto& places = game.App().GetNotebookInfo()->ListDiscoveredLocations();
    EXPECT_NE(std::find(places.begin(), places.end(), "J"), places.end());
    EXPECT_TRUE(location.GetCryticMoments());
    EXPECT_TRUE(location.HiddenObjects().IsSetUp());

    const auto missed = game.GetUnexpectedLookups(ExpectedMisses());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

TEST(LocationJ, StatueNumberIsReadFromTheName)
{
    const struct {
        const char* name;
        int index;
    } cases[] = {{"J1Statute1", 0},   {"J1Statute7", 6},   {"J1Statute12", 11}, {"J1Statute0", -1},
                 {"J1Statute13", -1}, {"J1StatuteX", -1},  {"J1Statute", -1},   {"J1Statute1x", -1},
                 {"J1Statute-1", -1}, {"J1Statute007", -1}, {"J1Relief1", -1},  {"", -1}};
    for (const auto& row : cases)
        EXPECT_EQ(TLocationJ::StatueIndex(row.name), row.index) << row.name;
}

namespace {

// The index of the first rule the hint would offer (open: not done, its condition met); 0 for
// none.
int Offered(const TLocationJ& location)
{
    for (int i = 0; i < location.GetHintCount(); ++i)
        if (location.GetHint(i)->IsInCurrentSubGame() && !location.GetHint(i)->IsDone() &&
            location.GetHint(i)->IsConditionMet())
            return location.GetHint(i)->GetIndex();
    return 0;
}

} // namespace

TEST(LocationJ, HintRulesPointAtTheNextPieceThenTheGate)
{
    PlayDriver game(PlayerAtJ());
    TLocationJ& location = Enter(game);
    // The hidden-object part's pick rules (one an element, in its own sub-scene) come first.
    const int own = static_cast<int>(location.HiddenObjects().GetElements().size());
    ASSERT_EQ(location.GetHintCount(), own + 22);
    for (int i = 0; i < own; ++i)
        EXPECT_EQ(location.GetHint(i)->GetIndex(), 1000) << i;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(location.GetHint(own + i)->GetIndex(), 10 * (i + 1)) << i;
    EXPECT_EQ(location.GetHint(own + 20)->GetIndex(), 300);
    EXPECT_EQ(location.GetHint(own + 21)->GetIndex(), 310);
    EXPECT_EQ(location.GetGateHint(), location.GetHint(own + 20));
    EXPECT_EQ(location.GetGateHint()->GetCount(), 9999);

    std::vector<int> allUses;
    for (int action = 20; action <= 200; action += 20)
        allUses.push_back(action);
    std::vector<int> allButOneUse = allUses;
    allButOneUse.erase(std::find(allButOneUse.begin(), allButOneUse.end(), 140));
    std::vector<int> allPicksAndUses = allUses;
    for (int action = 10; action <= 190; action += 20)
        allPicksAndUses.push_back(action);
    std::vector<int> gateDone = allPicksAndUses;
    gateDone.push_back(300);

    // (done actions, the rule offered)
    const struct {
        std::vector<int> done;
        int offered;
    } cases[] = {
        {{}, 10},
        {{10}, 20},
        {{10, 20}, 30},
        {{10, 20, 30, 50}, 40},
        {allButOneUse, 10},
        {allPicksAndUses, 300},
        {gateDone, 310},
    };
    for (const auto& row : cases) {
        for (int i = 0; i < location.GetHintCount(); ++i) {
            const Brio::HintPtr& hint = location.GetHint(i);
            hint->SetDone(std::find(row.done.begin(), row.done.end(), hint->GetIndex()) != row.done.end());
        }
        location.RebuildActionFlags();
        EXPECT_EQ(Offered(location), row.offered) << testing::PrintToString(row.done);
    }
    // Every use done but one: the gate's rules stay closed whatever else is done.
    for (int i = 0; i < location.GetHintCount(); ++i)
        location.GetHint(i)->SetDone(location.GetHint(i)->GetIndex() != 140 && location.GetHint(i)->GetIndex() < 300);
    location.RebuildActionFlags();
    EXPECT_EQ(Offered(location), 140);
    EXPECT_FALSE(location.GetHint(own + 20)->IsConditionMet());
    EXPECT_FALSE(location.GetHint(own + 21)->IsConditionMet());
}

TEST(LocationJ, ASecondBuildLeavesOneOfEverything)
{
    PlayDriver game(PlayerAtJ());
    TLocationJ& location = Enter(game);
    Take(game, location, "Piece2");
    location.RestartAfterFailedLoad();
    game.FastForward(0.5f);

    std::multiset<std::string> names;
    for (const auto& object : location.J1().objects)
        if (object)
            names.insert(object->GetName());
    for (const std::string& name : ObjectNames())
        EXPECT_EQ(names.count(name), 1u) << name;
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(CountInScene(location, Piece(k)), 1) << k;
    EXPECT_EQ(location.GetHintCount(), static_cast<int>(location.HiddenObjects().GetElements().size()) + 22);
    EXPECT_EQ(location.GetPiecesMissing(0), 2);
    int machetes = 0;
    for (int place = 0; place < Brio::Inventory::kPlaces; ++place)
        for (const auto& item : location.GetInventory()->GetGroup(place).items)
            machetes += item && item->GetName() == "Machete" ? 1 : 0;
    EXPECT_EQ(machetes, 1);
    EXPECT_FALSE(InInventory(location, "Piece2"));
}

TEST(LocationJ, APickedItemGoesToTheHiddenObjectPartFirst)
{
    PlayDriver game(PlayerAtJ());
    TLocationJ& location = Enter(game);
    Brio::HOSubgame& hiddenObjects = location.HiddenObjects();
    location.GoToSubGame(&hiddenObjects.GetSubGame());
    hiddenObjects.OnSubGameChanged(location.GetCurrentSubGame());
    game.FastForward(0.5f);
    ASSERT_TRUE(hiddenObjects.IsRunning());
    ASSERT_TRUE(hiddenObjects.GetList());
    const int before = hiddenObjects.GetList()->GetRemaining();
    Settle(game, location);
    game.Click("_root.Element1");
    EXPECT_FALSE(location.GetHeldItem()) << "collected by the list, not held";
    game.FastForwardUntil([&] { return hiddenObjects.GetList()->GetRemaining() == before - 1; }, "one found", 10.0f);
    for (const auto& element : hiddenObjects.GetElements())
        EXPECT_FALSE(InInventory(location, element.name)) << element.name;
    EXPECT_FALSE(location.GetInventory()->IsActive()) << "the hidden-object scene keeps the inventory off";
}

namespace {

// The inventory's piece used on the statue as a player does.
void Use(PlayDriver& game, TLocationJ& location, const std::string& item, const std::string& target)
{
    Settle(game, location);
    game.PickItem(item);
    game.UseHeldItemOn(target);
}

void Observe(PlayDriver& game, TLocationJ& location, const std::string& object)
{
    Settle(game, location);
    game.Click(object);
}

// The hidden-object scene behind the gate entered, as the gate's click does after the fade.
void EnterHiddenObjects(PlayDriver& game, TLocationJ& location)
{
    location.mJ1GateClick(*location.GetGate());
    game.FastForwardUntil([&] { return location.GetCurrentSubGame() == &location.HiddenObjects().GetSubGame(); },
                          "the hidden-object scene");
}

} // namespace

// Saves in the middle of the pieces, in the hidden-object scene and with the gate open come
// back as they were.
TEST(LocationJ, SavesKeepEachState)
{
    PlayDriver game(PlayerAtJ());
    TLocationJ* location = &Enter(game);
    const auto roundTrip = [&](const char* state) {
        Settle(game, *location);
        const std::string before = Dump(*location);
        location = &SaveAndContinue(game, *location);
        EXPECT_EQ(Dump(*location), before) << state;
    };

    roundTrip("fresh");
    for (int k : {1, 10, 5})
        Take(game, *location, Piece(k));
    Use(game, *location, "Piece1", "J1Statute1");
    Use(game, *location, "Piece10", "J1Statute1");
    Observe(game, *location, "J1Relief2");
    Observe(game, *location, "J1Statute6");
    ASSERT_EQ(location->GetPiecesPlaced(), 2);
    ASSERT_EQ(location->GetPiecesMissing(0), 0);
    roundTrip("middle of the pieces");
    EXPECT_TRUE(location->AreReliefsObserved());
    EXPECT_TRUE(location->IsPairObserved(2));
    EXPECT_TRUE(InInventory(*location, "Piece5"));

    // The rest placed; the hidden-object scene with one element found.
    for (int k : {2, 3, 4, 6, 7, 8, 9})
        Take(game, *location, Piece(k));
    Use(game, *location, "Piece5", "J1Statute4");
    const struct {
        int piece;
        int statue;
    } rest[] = {{2, 3}, {3, 2}, {4, 3}, {6, 5}, {7, 6}, {8, 2}, {9, 7}};
    for (const auto& row : rest)
        Use(game, *location, Piece(row.piece), "J1Statute" + std::to_string(row.statue));
    ASSERT_EQ(location->GetPiecesPlaced(), 10);
    EnterHiddenObjects(game, *location);
    Settle(game, *location);
    game.Click("_root.Element1");
    game.FastForward(3.0f);
    roundTrip("hidden-object scene");
    EXPECT_EQ(location->GetCurrentSubGame(), &location->HiddenObjects().GetSubGame());

    location->mJ1OnHoCompletedDel();
    game.FastForward(2.0f);
    roundTrip("gate open");
    EXPECT_TRUE(location->IsGateOpen());
    ASSERT_TRUE(location->GetGatePointer());
    EXPECT_EQ(location->GetGateHint()->GetCount(), 0);
}

// The pieces taken into the inventory, the location left through the HUD's exit and continued
// with "Play": the same state, the picked pieces in the inventory and the others in the hall.
TEST(LocationJ, PiecesTakenThenLeaveAndPlay)
{
    PlayDriver game(PlayerAtJ());
    TLocationJ& entered = Enter(game);
    std::vector<std::uint64_t> frames;
    Checkpoint(game, frames);
    for (int k : {1, 4, 7})
        Take(game, entered, Piece(k));
    Settle(game, entered);
    Checkpoint(game, frames);

    const std::string played = Dump(entered);
    const std::weak_ptr<Brio::Widget> left = game.App().GetScreens().back();
    ASSERT_EQ(left.lock().get(), &entered);
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    TLocationJ& location = EnterThroughPlay(game);
    EXPECT_TRUE(left.expired()) << "the location left is released";
    EXPECT_EQ(Dump(location), played);
    for (int k = 1; k <= 10; ++k) {
        const bool picked = k == 1 || k == 4 || k == 7;
        EXPECT_EQ(InInventory(location, Piece(k)), picked) << k;
        EXPECT_EQ(InScene(location, Piece(k)), !picked) << k;
    }
    Settle(game, location);
    Checkpoint(game, frames);

    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_NE(frames[i], frames[i - 1]) << "checkpoint " << i << " shows what changed";
    const auto missed = game.GetUnexpectedLookups(ExpectedMisses());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}
