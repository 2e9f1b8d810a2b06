// Location J, the hall of statues, played in the real game on its generated data: entered with
// "Play" on a profile seeded at "TLocationJ". The fresh build, the statue names, the hint rules,
// a second build, the hidden-object part's claim on picked items, saves in each state, and the
// pieces taken, the location left through the HUD and continued with "Play". Then the play: the
// pieces on their statues, the observations, the gate and its hidden-object scene, the trace,
// and the way out through the second labyrinth to location K.

#include "support/game/LocationPlay.h"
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
#include "game/minigames/labyrinth/LabLevel.h"
#include "game/minigames/labyrinth/LabMovers.h"
#include "game/minigames/labyrinth/Labirynth.h"
#include "game/minigames/labyrinth/LabTestSupport.h"
#include "game/screens/MenuScreen.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/StateDump.h"
#include "Segments.h"
#include "SegmentSteps.h"

#include <algorithm>
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Brio::TLocationJ;
using BrioTest::Aim;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::InInventory;
using BrioTest::PlayDriver;
using BrioTest::Settle;
using BrioTest::Take;

namespace {

BrioTest::PlayOptions PlayerAtJ()
{
    return BrioTest::AtLocation(TLocationJ::kClassName);
}

// The labyrinth's tutorial is played by its own runs.
BrioTest::PlayOptions PlayerAtJWhoKnowsTheLabyrinth()
{
    BrioTest::PlayOptions options = PlayerAtJ();
    options.profile->completedGames = {"TLabirynth"};
    return options;
}

TLocationJ& EnterJ(PlayDriver& game)
{
    return BrioTest::StartIn<TLocationJ>(game);
}

// The bobbing of the gate's minigame arrow depends on the frames between the dump and the
// save: its line keeps the name only. The hidden-object part's pick rules share one action
// flag, which a load rebuilds from the last of them: the flag is left out. Commands without a
// registered action belong to the moment (the screen's reveal, the HUD's switch) and are not
// saved: left out too.
std::string DumpJ(const TLocationJ& location)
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

// An item lying in J1, visible.
bool InSceneJ(TLocationJ& location, const std::string& name)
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

boost::shared_ptr<Brio::ActiveObject> ObjectJ(TLocationJ& location, const std::string& name)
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

// The location's and the common data's expected misses, and what the driver looks up in the
// location's scene before the HUD's.
std::vector<ExpectedMiss> ExpectedMissesJ()
{
    std::vector<ExpectedMiss> expected = BrioTest::LocationExpectedMisses(TLocationJ::kClassName);
    const std::vector<ExpectedMiss> more = {
        {Brio::LookupKind::Resource, "PARTICLE_COMMON_*", "not in the common data yet"},
        {Brio::LookupKind::Clip, "_root.exit", "looked for in the location's scene before the HUD's"},
        {Brio::LookupKind::Clip, "_root.YESNO.YES_CLIP.YesBtn", "looked for in the location's scene before the HUD's"},
        // With K in the build the labyrinth is played on the way.
        {Brio::LookupKind::SceneVariable, "MajorHintHighlight", "the labyrinth's scene file has no major hint"},
        {Brio::LookupKind::SceneVariable, "HighlightPos", "the labyrinth's scene file has no major hint"},
        {Brio::LookupKind::SceneVariable, "LocationStartHint", "the labyrinth's scene file has no start hint"},
        {Brio::LookupKind::SceneVariable, "mbMajorHintAutoShow", "the labyrinth's scene file has no major hint"},
        {Brio::LookupKind::SceneVariable, "mbNoWalkSnd", "the labyrinth's scene file keeps the walk sound"},
        {Brio::LookupKind::SceneVariable, "MajorHintSnd", "the labyrinth's scene file has no major hint"},
    };
    expected.insert(expected.end(), more.begin(), more.end());
    return expected;
}

// The frame shown now, which a checkpoint keeps.
std::uint64_t CheckpointJ(PlayDriver& game, std::vector<std::uint64_t>& frames)
{
    game.Step();
    frames.push_back(game.GetFrameChecksums().back());
    return frames.back();
}

// The game written, left to the menu and continued with "Play": the location its save restores.
TLocationJ& SaveAndContinueJ(PlayDriver& game, TLocationJ& location)
{
    Settle(game, location);
    location.RequestSave();
    BrioTest::LeaveThroughExit(game);
    return BrioTest::EnterThroughPlay<TLocationJ>(game);
}

} // namespace

TEST(LocationJ, FreshBuild)
{
    PlayDriver game(PlayerAtJ());
    TLocationJ& location = EnterJ(game);
    EXPECT_THAT(game.ScreenNames(), testing::ElementsAre("TMenuScreen", "TLocationJ"));
    EXPECT_EQ(location.GetCurrentSubGame(), &location.J1());

    for (const std::string& name : ObjectNames()) {
        const auto object = ObjectJ(location, name);
        ASSERT_TRUE(object) << name;
        EXPECT_TRUE(object->IsActive()) << name;
        EXPECT_FALSE(object->GetClickHandler().empty()) << name;
    }
    EXPECT_EQ(location.GetGate(), ObjectJ(location, "J1Gate"));
    EXPECT_EQ(location.GetTrace(), ObjectJ(location, "J1Trace"));
    EXPECT_FALSE(location.GetGatePointer()) << "made when the gate opens";
    for (int k = 1; k <= 10; ++k)
        EXPECT_TRUE(InSceneJ(location, Piece(k))) << k;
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

    const auto missed = game.GetUnexpectedLookups(ExpectedMissesJ());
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
    TLocationJ& location = EnterJ(game);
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
    TLocationJ& location = EnterJ(game);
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
    TLocationJ& location = EnterJ(game);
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

// The inventory's item used on the target through the driver's own pick (the HUD's help button
// lies over part of the first inventory place, which a click on the picture may hit).
void UseJ(PlayDriver& game, TLocationJ& location, const std::string& item, const std::string& target)
{
    Settle(game, location);
    BrioTest::Release(game, location);
    game.PickItem(item);
    ASSERT_TRUE(location.GetHeldItem() && location.GetHeldItem()->GetName() == item) << item << " held";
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

// Every piece put on its statue straight through the use handler.
void PlaceAllPieces(TLocationJ& location)
{
    const struct {
        int statue;
        int piece;
    } placements[] = {{1, 1}, {3, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {2, 8}, {7, 9}, {1, 10}};
    for (const auto& row : placements) {
        auto piece = location.CreateItemByName(Piece(row.piece), "Piece", Piece(row.piece) + "Def");
        EXPECT_EQ(location.mJ1StatUse(*ObjectJ(location, "J1Statute" + std::to_string(row.statue)), piece),
                  Brio::USE_CORRECT)
            << row.piece;
    }
}

} // namespace

// Saves in the middle of the pieces, in the hidden-object scene and with the gate open come
// back as they were.
TEST(LocationJ, SavesKeepEachState)
{
    PlayDriver game(PlayerAtJ());
    TLocationJ* location = &EnterJ(game);
    const auto roundTrip = [&](const char* state) {
        Settle(game, *location);
        const std::string before = DumpJ(*location);
        location = &SaveAndContinueJ(game, *location);
        EXPECT_EQ(DumpJ(*location), before) << state;
    };

    roundTrip("fresh");
    for (int k : {1, 10, 5})
        Take(game, *location, Piece(k));
    UseJ(game, *location, "Piece1", "J1Statute1");
    UseJ(game, *location, "Piece10", "J1Statute1");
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
    UseJ(game, *location, "Piece5", "J1Statute4");
    const struct {
        int piece;
        int statue;
    } rest[] = {{2, 3}, {3, 2}, {4, 3}, {6, 5}, {7, 6}, {8, 2}, {9, 7}};
    for (const auto& row : rest)
        UseJ(game, *location, Piece(row.piece), "J1Statute" + std::to_string(row.statue));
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
    TLocationJ& entered = EnterJ(game);
    std::vector<std::uint64_t> frames;
    CheckpointJ(game, frames);
    for (int k : {1, 4, 7})
        Take(game, entered, Piece(k));
    Settle(game, entered);
    CheckpointJ(game, frames);

    const std::string played = DumpJ(entered);
    const std::weak_ptr<Brio::Widget> left = game.App().GetScreens().back();
    ASSERT_EQ(left.lock().get(), &entered);
    BrioTest::LeaveThroughExit(game);
    TLocationJ& location = BrioTest::EnterThroughPlay<TLocationJ>(game);
    EXPECT_TRUE(left.expired()) << "the location left is released";
    EXPECT_EQ(DumpJ(location), played);
    for (int k = 1; k <= 10; ++k) {
        const bool picked = k == 1 || k == 4 || k == 7;
        EXPECT_EQ(InInventory(location, Piece(k)), picked) << k;
        EXPECT_EQ(InSceneJ(location, Piece(k)), !picked) << k;
    }
    Settle(game, location);
    CheckpointJ(game, frames);

    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_NE(frames[i], frames[i - 1]) << "checkpoint " << i << " shows what changed";
    const auto missed = game.GetUnexpectedLookups(ExpectedMissesJ());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

namespace {

boost::shared_ptr<Brio::Item> MakePiece(TLocationJ& location, int k)
{
    return location.CreateItemByName(Piece(k), "Piece", Piece(k) + "Def");
}

bool FaderRunning(TLocationJ& location, const std::string& clip)
{
    const auto fader = location.J1().scene->GetContentAs<Brio::TFaderInf>(clip);
    return fader && fader->IsRunning();
}

// The messages shown since the mark, by text id.
std::vector<std::string> MessagesSince(PlayDriver& game, std::size_t mark)
{
    const std::vector<std::string>& all = game.GetMessages();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end());
}

} // namespace

// (statue, item) -> the answer, with the counters and clips each use leaves.
TEST(LocationJ, PiecesGoOnTheirStatuesOnly)
{
    PlayDriver game(PlayerAtJ());
    TLocationJ& location = EnterJ(game);
    const auto statue = [&](int n) { return ObjectJ(location, "J1Statute" + std::to_string(n)); };
    const auto offer = [&](int n, boost::shared_ptr<Brio::Item> item) {
        return location.mJ1StatUse(*statue(n), item);
    };

    // Statue 1 takes pieces 1 and 10 in either order; only the second completes it.
    auto tenth = MakePiece(location, 10);
    EXPECT_EQ(location.mJ1StatUse(*statue(1), tenth), Brio::USE_CORRECT);
    EXPECT_FALSE(tenth) << "consumed";
    EXPECT_TRUE(FaderRunning(location, "_root.PieceEnd10"));
    EXPECT_EQ(location.GetPiecesMissing(0), 1);
    EXPECT_FALSE(FaderRunning(location, "_root.Color0"));
    EXPECT_FALSE(location.GetGate()->GetHintText().empty());
    EXPECT_EQ(offer(1, MakePiece(location, 1)), Brio::USE_CORRECT);
    EXPECT_EQ(location.GetPiecesMissing(0), 0);
    EXPECT_TRUE(FaderRunning(location, "_root.Color0")) << "the completed statue's colour";
    EXPECT_TRUE(location.GetGate()->GetHintText().empty());

    // (statue, piece, answer) on the statues as they are now.
    const struct {
        int statue;
        int piece;
        Brio::eUseResult answer;
    } cases[] = {
        {1, 1, Brio::USE_NOT_HANDLED},  // completed
        {1, 2, Brio::USE_NOT_HANDLED},  {4, 6, Brio::USE_NOT_HANDLED},  {8, 5, Brio::USE_NOT_HANDLED},
        {12, 9, Brio::USE_NOT_HANDLED}, {2, 8, Brio::USE_CORRECT},      {3, 4, Brio::USE_CORRECT},
        {7, 9, Brio::USE_CORRECT},
    };
    for (const auto& row : cases)
        EXPECT_EQ(offer(row.statue, MakePiece(location, row.piece)), row.answer)
            << "piece " << row.piece << " on statue " << row.statue;
    EXPECT_EQ(location.GetPiecesPlaced(), 5);
    EXPECT_EQ(location.GetPiecesMissing(1), 1);
    EXPECT_TRUE(FaderRunning(location, "_root.Color6"));
    EXPECT_FALSE(FaderRunning(location, "_root.Color1"));

    // The machete: its own warning, on a statue or on the gate.
    Settle(game, location);
    const std::size_t mark = game.GetMessages().size();
    auto machete = location.CreateItemByName("Machete", "Machete", "MacheteDef");
    EXPECT_EQ(location.mJ1StatUse(*statue(5), machete), Brio::USE_WRONG);
    EXPECT_TRUE(machete) << "kept";
    game.Step();
    EXPECT_THAT(MessagesSince(game, mark), testing::Contains("message J1_MACHETE_STATUTE_WARNING"));
    Settle(game, location);
    EXPECT_EQ(location.mJ1GateUse(*location.GetGate(), machete), Brio::USE_WRONG);
    game.Step();
    EXPECT_THAT(MessagesSince(game, mark), testing::Contains("message J1_MACHETE_GATE_WARNING"));
    auto piece = MakePiece(location, 2);
    EXPECT_EQ(location.mJ1GateUse(*location.GetGate(), piece), Brio::USE_NOT_HANDLED);

    // The tenth piece, on statue 5: the gate's image, its cursor and the crytic moment, once.
    for (const auto& [n, k] : {std::pair<int, int>{3, 2}, {2, 3}, {4, 5}, {6, 7}})
        EXPECT_EQ(offer(n, MakePiece(location, k)), Brio::USE_CORRECT) << k;
    EXPECT_EQ(location.GetPiecesPlaced(), 9);
    EXPECT_NE(location.GetGate()->GetButton()->GetOverCursor(), 13);
    EXPECT_EQ(offer(5, MakePiece(location, 6)), Brio::USE_CORRECT);
    EXPECT_EQ(location.GetPiecesPlaced(), 10);
    EXPECT_TRUE(FaderRunning(location, "_root.Gate1"));
    EXPECT_EQ(location.GetGate()->GetButton()->GetOverCursor(), 13);
    game.Step(2);
    EXPECT_TRUE(location.IsMajorHintActive());
    for (int statue = 0; statue < 12; ++statue)
        EXPECT_EQ(location.GetPiecesMissing(statue), 0) << statue;
    EXPECT_EQ(offer(5, MakePiece(location, 6)), Brio::USE_NOT_HANDLED) << "no eleventh piece";
    EXPECT_EQ(location.GetPiecesPlaced(), 10);
}

// A statue pair's observation once, from either statue; afterwards each statue shows its own
// text; the reliefs' observation once from any relief.
TEST(LocationJ, ObservationsOfStatuePairsAndReliefs)
{
    PlayDriver game(PlayerAtJ());
    TLocationJ& location = EnterJ(game);
    const auto notes = [&] {
        std::vector<std::string> names;
        for (const auto& note : game.App().GetNotebookInfo()->GetNotes())
            names.push_back(note.name);
        return names;
    };
    const std::size_t before = notes().size();

    Observe(game, location, "J1Statute3");
    EXPECT_TRUE(location.IsPairObserved(1));
    EXPECT_FALSE(location.IsPairObserved(0) || location.IsPairObserved(2));
    EXPECT_THAT(notes(), testing::Contains("J1_OBS_NOTE_2"));
    EXPECT_EQ(notes().size(), before + 1);
    std::size_t mark = game.GetMessages().size();
    Observe(game, location, "J1Statute4");
    EXPECT_EQ(notes().size(), before + 1) << "the pair's observation is revealed once";
    EXPECT_THAT(MessagesSince(game, mark), testing::ElementsAre("message J1_OBSERVATION_4"));
    mark = game.GetMessages().size();
    Observe(game, location, "J1Statute3");
    EXPECT_THAT(MessagesSince(game, mark), testing::ElementsAre("message J1_OBSERVATION_3"));

    Observe(game, location, "J1Statute12");
    EXPECT_TRUE(location.IsPairObserved(5));
    EXPECT_THAT(notes(), testing::Contains("J1_OBS_NOTE_6"));

    Observe(game, location, "J1Relief3");
    EXPECT_TRUE(location.AreReliefsObserved());
    EXPECT_THAT(notes(), testing::Contains("J1_OBS_NOTE_RELIEFS"));
    const std::size_t afterReliefs = notes().size();
    mark = game.GetMessages().size();
    Observe(game, location, "J1Relief1");
    game.Step();
    EXPECT_EQ(notes().size(), afterReliefs);
    EXPECT_THAT(MessagesSince(game, mark), testing::Not(testing::Contains("message J1_RELIEFS_HINT1")))
        << "the reliefs' observation once";
}

// The gate: nothing before the tenth piece; then the hidden-object scene after the fade time;
// its finish brings J1 back with the gate open.
TEST(LocationJ, GateLeadsThroughTheHiddenObjectsAndOpens)
{
    PlayDriver game(PlayerAtJ());
    TLocationJ& location = EnterJ(game);
    Brio::ActiveObject& gate = *location.GetGate();
    location.mJ1GateClick(gate);
    game.FastForward(1.0f);
    EXPECT_EQ(location.GetCurrentSubGame(), &location.J1()) << "fewer than ten pieces";
    EXPECT_EQ(game.ScreenNames().back(), TLocationJ::kClassName);

    PlaceAllPieces(location);
    Settle(game, location);
    location.mJ1GateClick(gate);
    location.mJ1GateClick(gate);
    EXPECT_EQ(location.GetCurrentSubGame(), &location.J1()) << "the fade time first";
    game.FastForward(location.GetFadeTime() + 0.2f);
    EXPECT_EQ(location.GetCurrentSubGame(), &location.HiddenObjects().GetSubGame());
    EXPECT_TRUE(location.HiddenObjects().IsRunning());

    // The finish: J1 again, the pointer "Mini1", the gate 100 pixels up in 1 s, rule 300 ended,
    // the HUD switched with the inventory active at its end.
    const auto gateClip = location.J1().scene->GetTransform("_root.Gate1");
    ASSERT_TRUE(gateClip);
    const float gateY = gateClip->GetPosition().y;
    location.mJ1OnHoCompletedDel();
    EXPECT_EQ(location.GetCurrentSubGame(), &location.J1());
    EXPECT_FALSE(location.HiddenObjects().IsRunning());
    ASSERT_TRUE(location.GetGatePointer());
    EXPECT_TRUE(location.GetGatePointer()->IsEnabled());
    EXPECT_TRUE(location.IsGateOpen());
    EXPECT_TRUE(location.GetGateHint()->IsDone());
    EXPECT_FALSE(location.GetInventory()->IsActive());
    game.FastForward(0.5f);
    EXPECT_NEAR(gateClip->GetPosition().y, gateY - 50.0f, 5.0f);
    game.FastForward(1.0f);
    EXPECT_NEAR(gateClip->GetPosition().y, gateY - 100.0f, 1.0f);
    game.FastForwardUntil([&] { return location.GetInventory()->IsActive(); }, "the inventory active", 10.0f);
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->GetPanelMode(), 0);
}

// The trace clicked: its note with statistics credit, its image faded in 2 s later.
TEST(LocationJ, TheTraceClickedIsCountedAndFadesIn)
{
    PlayDriver game(PlayerAtJ());
    TLocationJ& location = EnterJ(game);
    const int points = Brio::GetCurrentPlayerProfile()->miPoints;
    Observe(game, location, "J1Trace");
    EXPECT_TRUE(location.IsTraceRevealed());
    EXPECT_FALSE(location.GetTrace()->IsActive());
    EXPECT_TRUE(location.GetTrace()->GetClickHandler().empty());
    EXPECT_GT(Brio::GetCurrentPlayerProfile()->miPoints, points) << "counted";
    EXPECT_FALSE(FaderRunning(location, "_root.ChildrenTraceImg"));
    game.FastForward(2.1f);
    EXPECT_TRUE(FaderRunning(location, "_root.ChildrenTraceImg"));
}

namespace {

// The second labyrinth's keys lie partly off the route from its start to its goal, which its
// own solver follows: the scripted player lays arrows along the level's routes through every key.
class ThroughTheKeys : public Brio::IMinigameSolution {
public:
    explicit ThroughTheKeys(const Brio::TLabirynth& labyrinth) : mLabyrinth(labyrinth) {}

    std::vector<Brio::sMinigameMove> GetSolution() const override
    {
        std::vector<Brio::sMinigameMove> moves;
        const Brio::cLabLevel* level = mLabyrinth.GetLevel().get();
        const auto arrows = level ? BrioTest::LabRuns::ArrowsThroughEveryKey(*level) : std::nullopt;
        if (!arrows)
            return moves;
        for (const auto& [cell, wanted] : *arrows) {
            const auto freeAhead = [&, &cell = cell](int direction) {
                const BrioTest::Cell ahead = BrioTest::LabRuns::Next(cell, direction);
                return level->IsFree(ahead.first, ahead.second);
            };
            // An arrow is laid in its first free direction of down, left, up, right, then each
            // click turns it on to the next free one.
            int direction = -1;
            if (const auto& arrow = level->ArrowAt(cell.first, cell.second))
                direction = arrow->direction;
            int clicks = 0;
            while (direction != wanted && clicks < 5) {
                if (direction < 0) {
                    direction = 2;
                    for (const int d : {2, 3, 0, 1})
                        if (freeAhead(d)) {
                            direction = d;
                            break;
                        }
                } else {
                    for (int turns = 0; turns < 4; ++turns)
                        if (freeAhead(direction = (direction + 1) % 4))
                            break;
                }
                ++clicks;
            }
            Brio::sMinigameMove move;
            level->HalfCellCentre(cell.first, cell.second, move.at.x, move.at.y);
            moves.insert(moves.end(), static_cast<std::size_t>(clicks), move);
        }
        Brio::sMinigameMove start;
        start.at.name = "_root.StartButton";
        moves.push_back(start);
        return moves;
    }

    bool IsReadyForMove() const override { return mLabyrinth.IsReadyForMove(); }

private:
    const Brio::TLabirynth& mLabyrinth;
};

// Location K's stand-in, and the labyrinth the hand-over makes, as the tests see them.
struct sHandOverWatch {
    std::vector<std::string> asked;
    std::vector<std::string> levels;
    std::vector<std::string> nextNames;
};

// K made by the factory as the test location (any screen stands in for K here); the game's
// labyrinth made through the frame's maker, its level file and next screen recorded.
std::shared_ptr<sHandOverWatch> WatchHandOver(PlayDriver& game)
{
    auto watch = std::make_shared<sHandOverWatch>();
    game.App().GetLocationFactory().SetMaker(TLocationJ::kNextClass,
                                             [watch](Brio::IGameApp*) -> std::shared_ptr<Brio::Widget> {
                                                 watch->asked.push_back(TLocationJ::kNextClass);
                                                 return std::make_shared<BrioTest::TestLocation>();
                                             });
    const Brio::LabyrinthMaker game_labyrinth = Brio::LocationFrame::GetLabyrinthMaker();
    Brio::LocationFrame::SetLabyrinthMaker(
        [watch, game_labyrinth](Brio::IGameApp* app, const std::string& level, std::shared_ptr<Brio::Widget> next) {
            watch->levels.push_back(level);
            const auto* screen = dynamic_cast<const Brio::GamesBase*>(next.get());
            watch->nextNames.push_back(screen ? screen->GetClassName() : "?");
            return game_labyrinth(app, level, std::move(next));
        });
    return watch;
}

// Puts the game's labyrinth back when a test ends.
struct LabyrinthMakerReset {
    ~LabyrinthMakerReset() { Brio::LocationFrame::SetLabyrinthMaker(Brio::LabyrinthMaker()); }
};

// J with all pieces placed and the hidden-object scene finished: the gate open.
void OpenTheGate(PlayDriver& game, TLocationJ& location)
{
    PlaceAllPieces(location);
    location.mJ1OnHoCompletedDel();
    game.FastForward(1.5f);
    Settle(game, location);
}

} // namespace

// Leaving without the trace: a quiet reveal (no credit), the hand-over when its message closes;
// J's save written before the labyrinth comes; the labyrinth on level 2 before K; one labyrinth
// however often the gate is clicked.
TEST(LocationJ, LeavingRevealsTheTraceQuietlyThenHandsOverOnce)
{
    LabyrinthMakerReset reset;
    PlayDriver game(PlayerAtJWhoKnowsTheLabyrinth());
    TLocationJ& location = EnterJ(game);
    const auto watch = WatchHandOver(game);
    OpenTheGate(game, location);

    const int points = Brio::GetCurrentPlayerProfile()->miPoints;
    // Held here, J outlives its removal from the stack, so that later clicks reach it.
    const std::shared_ptr<Brio::Widget> held = game.App().GetScreens().back();
    ASSERT_EQ(held.get(), &location);
    location.mJ1GateClick(*location.GetGate());
    EXPECT_TRUE(location.IsTraceRevealed());
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->miPoints, points) << "a quiet reveal earns nothing";
    EXPECT_TRUE(location.IsMessageVisible());
    game.FastForward(1.0f);
    EXPECT_TRUE(watch->asked.empty()) << "the trace's message is read first";

    // The message closed: J written, then after the fade time the labyrinth on top, J gone.
    std::vector<std::vector<std::string>> timeline = {game.ScreenNames()};
    game.Click(Aim::At(512.0f, 384.0f));
    game.FastForwardUntil([&] { return !watch->asked.empty(); }, "K asked of the factory", 30.0f);
    EXPECT_TRUE(location.IsLeaving());
    EXPECT_FALSE(location.IsSavePending());
    location.mJ1GateClick(*location.GetGate());
    location.mJ1NextLevel();
    location.mJ1NextLevelTry();
    game.FastForwardUntil([&] { return game.ScreenNames().back() == "TLabirynth"; }, "the labyrinth", 10.0f);
    timeline.push_back(game.ScreenNames());
    location.mJ1GateClick(*location.GetGate());
    game.FastForward(2.0f);
    timeline.push_back(game.ScreenNames());

    // The labyrinth solved: K on top.
    const auto* labyrinth = dynamic_cast<const Brio::TLabirynth*>(game.TopScreen());
    ASSERT_TRUE(labyrinth);
    EXPECT_EQ(labyrinth->GetLevelPath(), TLocationJ::kLabyrinthLevel);
    game.SolveMinigame(ThroughTheKeys(*labyrinth), 120.0f);
    game.FastForwardToScreen("TestLocation", 60.0f);
    timeline.push_back(game.ScreenNames());
    EXPECT_THAT(timeline, testing::ElementsAre(testing::ElementsAre("TMenuScreen", "TLocationJ"),
                                               testing::ElementsAre("TMenuScreen", "TLabirynth"),
                                               testing::ElementsAre("TMenuScreen", "TLabirynth"),
                                               testing::ElementsAre("TMenuScreen", "TestLocation")));
    EXPECT_THAT(watch->asked, testing::ElementsAre(TLocationJ::kNextClass)) << "one K";
    EXPECT_THAT(watch->levels, testing::ElementsAre(TLocationJ::kLabyrinthLevel)) << "one labyrinth, level 2";
    EXPECT_THAT(watch->nextNames, testing::ElementsAre("TestLocation"));
}

namespace {

// A piece taken from the hall and put on its statue.
void PlacePiece(PlayDriver& game, TLocationJ& location, int piece, int statue)
{
    Take(game, location, Piece(piece));
    UseJ(game, location, Piece(piece), "J1Statute" + std::to_string(statue));
    EXPECT_FALSE(InInventory(location, Piece(piece))) << piece;
}

// Minigames: the second labyrinth laid along the routes through its keys (its first-time
// tutorial, where it shows, played by clicks first); none skipped.
void PlayJ(PlayDriver& game, const BrioTest::SegmentHooks& hooks)
{
    using BrioTest::SettleLocation;
    TLocationJ* location = &BrioTest::WaitForBuilt<TLocationJ>(game);
    SettleLocation(game, *location);
    hooks.checkpoint("J built");

    for (const char* object : {"J1Relief2", "J1Statute2", "J1Statute5"}) {
        SettleLocation(game, *location);
        Observe(game, *location, object);
    }
    SettleLocation(game, *location);
    EXPECT_TRUE(location->AreReliefsObserved() && location->IsPairObserved(0) && location->IsPairObserved(2));
    hooks.checkpoint("J observed");

    const struct {
        int piece;
        int statue;
    } placements[] = {{1, 1}, {2, 3}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 2}, {9, 7}, {10, 1}};
    const auto place = [&](int i) {
        SettleLocation(game, *location);
        PlacePiece(game, *location, placements[i].piece, placements[i].statue);
    };
    for (int i = 0; i < 5; ++i)
        place(i);
    EXPECT_EQ(location->GetPiecesPlaced(), 5);
    SettleLocation(game, *location);
    hooks.checkpoint("J five pieces");
    hooks.middle();
    location = &BrioTest::WaitForBuilt<TLocationJ>(game);
    EXPECT_EQ(location->GetPiecesPlaced(), 5);

    for (int i = 5; i < 10; ++i)
        place(i);
    EXPECT_EQ(location->GetPiecesPlaced(), 10);
    game.FastForwardUntil([&] { return location->IsMajorHintActive(); }, "the crytic moment", 5.0f);
    hooks.checkpoint("J crytic moment");
    SettleLocation(game, *location);

    // The hidden-object scene behind the gate, then back in J1 with the gate open.
    SettleLocation(game, *location);
    BrioTest::ClickFree(game, *location, "J1Gate");
    BrioTest::PlaySearch(game, *location, location->HiddenObjects());
    game.FastForwardUntil([&] { return location->GetCurrentSubGame() == &location->J1(); }, "back in J1", 30.0f);
    game.FastForwardUntil([&] { return location->GetInventory()->IsActive(); }, "the inventory back", 10.0f);
    EXPECT_TRUE(location->IsGateOpen());
    SettleLocation(game, *location);
    hooks.checkpoint("J gate open");

    // Out through the gate: the trace not found yet is revealed quietly, its message read.
    BrioTest::ClickFree(game, *location, "J1Gate");
    EXPECT_TRUE(location->IsTraceRevealed());
    EXPECT_TRUE(location->IsMessageVisible());
    hooks.checkpoint("J trace revealed");
    game.Click(Aim::At(512.0f, 384.0f));
    game.FastForwardToScreen("TLabirynth", 30.0f);
    auto* labyrinth = dynamic_cast<Brio::TLabirynth*>(game.TopScreen());
    ASSERT_TRUE(labyrinth);
    hooks.checkpoint("J labyrinth");
    BrioTest::PlayTutorial(game, *labyrinth, [] { return Brio::IsGameCompleted("TLabirynth"); }, "the labyrinth's");
    game.SolveMinigame(ThroughTheKeys(*labyrinth), 120.0f);
    BrioTest::WaitForHandOver(game, TLocationJ::kNextClass, 60.0f);
}

const bool kRegisteredJ = BrioTest::RegisterSegment(
    {TLocationJ::kClassName, PlayJ,
     [](PlayDriver& game) { return DumpJ(*BrioTest::LocationOnTop<TLocationJ>(game)); }});

} // namespace

// The whole location on the demo data for a new player: the reliefs and two statue pairs
// observed, the ten pieces on their statues (the location left and continued after five), the
// crytic moment, the hidden-object scene behind the gate, the gate open, the trace revealed on
// the way out, the second labyrinth solved along the routes through its keys and K pushed.
TEST(LocationJ, Walkthrough)
{
    EXPECT_TRUE(kRegisteredJ);
    PlayDriver game(PlayerAtJ());
    const std::vector<std::uint64_t> frames = BrioTest::PlaySegmentAlone(game, TLocationJ::kClassName);
    game.FastForwardToScreen(TLocationJ::kNextClass, 60.0f);
    EXPECT_THAT(game.ScreenNames(), testing::ElementsAre("TMenuScreen", TLocationJ::kNextClass));
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_NE(frames[i], frames[i - 1]) << "checkpoint " << i << " shows what changed";
    const auto missed = game.GetUnexpectedLookups(ExpectedMissesJ());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

// The labyrinth skipped through the HUD also brings K.
TEST(LocationJ, TheLabyrinthSkippedAlsoBringsK)
{
    LabyrinthMakerReset reset;
    PlayDriver game(PlayerAtJWhoKnowsTheLabyrinth());
    TLocationJ& location = EnterJ(game);
    const auto watch = WatchHandOver(game);
    OpenTheGate(game, location);
    location.mJ1TraceClick(*location.GetTrace());
    Settle(game, location);

    location.mJ1GateClick(*location.GetGate());
    game.FastForwardToScreen("TLabirynth", 10.0f);
    const auto* labyrinth = dynamic_cast<const Brio::TLabirynth*>(game.TopScreen());
    ASSERT_TRUE(labyrinth);
    game.FastForwardUntil([&] { return static_cast<Brio::TMenuWidget&>(*labyrinth->GetHud()).IsEndButtonShown(); },
                          "the finish/skip button", 90.0f);
    game.SkipMinigame();
    game.FastForwardToScreen("TestLocation", 10.0f);
    EXPECT_THAT(game.ScreenNames(), testing::ElementsAre("TMenuScreen", "TestLocation"));
    EXPECT_THAT(watch->asked, testing::ElementsAre(TLocationJ::kNextClass));
}

// A quit in the labyrinth, then "Play": J again from the save written before it left, the gate
// open, and the gate hands over again.
TEST(LocationJ, AQuitInTheLabyrinthContinuesInJWithTheGateOpen)
{
    LabyrinthMakerReset reset;
    PlayDriver game(PlayerAtJWhoKnowsTheLabyrinth());
    TLocationJ& location = EnterJ(game);
    const auto watch = WatchHandOver(game);
    OpenTheGate(game, location);
    location.mJ1TraceClick(*location.GetTrace());
    Settle(game, location);
    location.mJ1GateClick(*location.GetGate());
    game.FastForwardToScreen("TLabirynth", 10.0f);
    game.FastForward(1.0f);

    BrioTest::LeaveThroughExit(game);
    TLocationJ& again = BrioTest::EnterThroughPlay<TLocationJ>(game);
    EXPECT_TRUE(again.IsGateOpen());
    EXPECT_TRUE(again.IsTraceRevealed());
    EXPECT_FALSE(again.IsLeaving()) << "the guard is not saved";
    ASSERT_TRUE(again.GetGatePointer());
    BrioTest::ClickFree(game, again, "J1Gate");
    game.FastForwardToScreen("TLabirynth", 10.0f);
    EXPECT_EQ(watch->levels.size(), 2u) << "handed over again";
    EXPECT_THAT(game.ScreenNames(), testing::ElementsAre("TMenuScreen", "TLabirynth"));
}
