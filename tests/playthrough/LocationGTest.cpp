// Location G played in the real game on its generated data, entered with "Play" on a profile
// whose current location is "TLocationG": the fresh build of the dungeon and the cenote, their
// objects, pointers, list and hints, the clear, the removal, the save, the puzzles of both
// sub-scenes and the way out through cutscene 5 to location H.

#include "support/game/PlayDriver.h"
#include "support/game/PlayHelpers.h"

#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/resources/ResourceManager.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/app/LocationFactory.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/HintEffects.h"
#include "game/core/MinigamePointer.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hints/HintRules.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "game/locations/g/TLocationG.h"
#include "game/minigames/riddle/RiddleGame.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/scene/Command.h"
#include "game/minigames/common/MinigameRandom.h"
#include "game/core/NotebookInfo.h"
#include "game/screens/MenuScreen.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/LocationPlay.h"
#include "SegmentMinigames.h"
#include "Segments.h"
#include "support/game/StateDump.h"
#include "support/StatsRecording.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/scene/ParticleContent.h"
#include "game/core/SceneControlHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

using Brio::TLocationG;
using BrioTest::Aim;
using BrioTest::ContainsName;
using BrioTest::ExpectedMiss;
using BrioTest::FindItem;
using BrioTest::FindObject;
using BrioTest::InInventory;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;
using BrioTest::Settle;

namespace {

TLocationG* LocationG(PlayDriver& game)
{
    return BrioTest::LocationOnTop<TLocationG>(game);
}

// The ambient loops start again with new delays after a load: their commands are left out.
std::string DumpG(const TLocationG& location)
{
    return BrioTest::DumpWithoutCommands(location, location.DescribeOwnFields());
}

bool SoundPlaying(const TLocationG& location, const std::string& id)
{
    const std::shared_ptr<Brio::ResourceManager> resources = Brio::System::GetResourceManager();
    const int soundId = resources ? resources->GetSoundId(id) : -1;
    for (const auto& sound : location.GetSounds())
        if (soundId >= 0 && sound.soundId == soundId)
            return true;
    return false;
}

} // namespace

TEST(LocationG, FreshBuild)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationG"}));
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGame(0));
    EXPECT_TRUE(SoundPlaying(location, TLocationG::kFireSound));

    // What takes no clicks yet; the riddle's pointer on 0.001 s after the build, queued once.
    for (const char* name : {"Button"})
        EXPECT_FALSE(FindObject(location.SubGame(0), name)->IsActive()) << name;
    for (const char* name : {"LeverOk", "RaftBorder", "RaftWaterButton"})
        EXPECT_FALSE(FindObject(location.SubGame(1), name)->IsActive()) << name;
    ASSERT_TRUE(location.GetRiddlePointer());
    EXPECT_TRUE(location.GetRiddlePointer()->IsEnabled());
    EXPECT_TRUE(location.IsPointerQueued());
    ASSERT_TRUE(location.GetArrowH1() && location.GetArrowG1() && location.GetArrowG2());
    EXPECT_TRUE(BrioTest::PassageOpen(location.SubGame(0), "Cenote"));
    EXPECT_TRUE(BrioTest::PassageOpen(location.SubGame(1), "DungeonDoor"));
    EXPECT_FALSE(BrioTest::PassageOpen(location.SubGame(1), "Tunnel")) << "ArrowH1 off until the crossing";

    // The machete in the inventory; the lever lying, neither pickable nor glimmering.
    EXPECT_TRUE(InInventory(location, "Machete"));
    ASSERT_TRUE(location.GetLever());
    EXPECT_EQ(FindItem(location.SubGame(1), "Lever"), location.GetLever());
    EXPECT_FALSE(location.GetLever()->IsPickable());
    EXPECT_FALSE(location.GetLever()->IsGlimmering());
    EXPECT_FALSE(location.GetLever()->GetHintText().empty()) << "a click on it says what it is";

    // The elements with their pick hints 1000 to 1009, in the list's order.
    for (int i = 0; i < TLocationG::kElementRows; ++i) {
        const auto item = FindItem(location.SubGame(1), TLocationG::kElementItems[i].name);
        ASSERT_TRUE(item) << TLocationG::kElementItems[i].name;
        EXPECT_FALSE(item->IsGlimmering());
        EXPECT_EQ(location.GetHint(i)->GetIndex(), TLocationG::kElementHintBase + i);
    }
    ASSERT_EQ(location.GetHintCount(), 29);
    const std::vector<int> table = {20, 30, 40, 50, 60, 90, 100, 101, 102, 103, 110, 120, 130, 140, 150, 160, 170,
                                    4095, 4095};
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(location.GetHint(static_cast<int>(i) + 10)->GetIndex(), table[i]) << "rule " << i + 11;
    EXPECT_EQ(location.GetRiddleHint(), location.GetHint(10));

    // The list "GHO": ten lines, two shown; each sub-scene's "_root.Items" holds its own objects.
    ASSERT_TRUE(location.GetList());
    EXPECT_EQ(location.GetList()->GetName(), "GHO");
    EXPECT_EQ(location.GetList()->GetEntryCount(), 10);
    EXPECT_EQ(location.GetList()->GetRemaining(), 10);
    EXPECT_EQ(location.GetList()->GetMaxVisible(), 2);
    for (int i = 0; i < 2; ++i) {
        TLocationG::sSubGame& subGame = location.SubGame(i);
        EXPECT_EQ(subGame.scene->GetClip("_root.Items")->GetContent(), subGame.container) << "G" << i + 1;
    }
    EXPECT_EQ(location.SubGame(1).scene->GetClip("_root.List")->GetContent(), location.GetList());
    EXPECT_TRUE(location.GetTeeth() && location.GetWheel());

    const auto missed = game.GetUnexpectedLookups(BrioTest::LocationExpectedMisses(TLocationG::kClassName));
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

TEST(LocationG, SearchLinesOfEqualTextAreOneLine)
{
    // Elem2's variable names the text of Elem1's; the other eight have their own.
    Brio::HiddenObjectsList list("GHO");
    TLocationG::AddSearchLines(list, [](const std::string& variable) {
        return variable == "Elem2" ? std::string("TXT_Elem1") : "TXT_" + variable;
    });
    ASSERT_EQ(list.GetEntryCount(), 9);
    EXPECT_EQ(list.GetEntry(0).total, 2);
    EXPECT_EQ(list.GetEntry(0).type, "Elem1");
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(list.GetEntry(i).total, 1) << i;
    EXPECT_EQ(list.GetRemaining(), 10);
}

TEST(LocationG, ElementsThatCannotBeMadeKeepTheirLinesWithoutHints)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    // G2's scene without the elements' descriptions: nothing is made, nothing is hinted.
    TLocationG::sSubGame& g2 = location.SubGame(1);
    const boost::shared_ptr<Brio::Scene> built = g2.scene;
    g2.scene = Brio::Scene::Create();
    location.SetCurrentSubGame(&g2);
    const int hints = location.GetHintCount();
    location.PlaceElementItems();
    EXPECT_EQ(location.GetHintCount(), hints);
    EXPECT_EQ(location.GetList()->GetEntryCount(), 10);
    g2.scene = built;
    location.SetCurrentSubGame(&location.SubGame(0));
}

TEST(LocationG, ABuildAfterABuildHoldsOneOfEverything)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    const auto before = location.GetList();
    location.StartScreen();
    game.FastForwardUntil([&] { return location.GetList() != before && location.IsSceneReady(); }, "built again");
    game.FastForwardUntil([&] { return !location.IsLoadPending() && !location.IsSavePending(); }, "saved");
    game.FastForward(0.5f);
    EXPECT_EQ(location.GetHintCount(), 29);
    EXPECT_EQ(location.GetList()->GetEntryCount(), 10);
    EXPECT_EQ(location.GetList()->GetRemaining(), 10);
    for (const char* name : {"BirdSlot", "Slot", "Button", "Cenote", "Riddle", "04"})
        EXPECT_EQ(BrioTest::CountObjects(location.SubGame(0), name), 1) << name;
    EXPECT_EQ(BrioTest::CountObjects(location.SubGame(0), "01"), 2) << "a painting and a liana";
    for (const char* name : {"StoneTrigg", "PlanksTrigg", "Tunnel", "DungeonDoor", "G2Trace"})
        EXPECT_EQ(BrioTest::CountObjects(location.SubGame(1), name), 1) << name;
    int machetes = 0;
    for (int place = 0; place < Brio::Inventory::kPlaces; ++place)
        for (const auto& item : location.GetInventory()->GetGroup(place).items)
            machetes += item && item->GetName() == "Machete" ? 1 : 0;
    EXPECT_EQ(machetes, 1);
    EXPECT_TRUE(location.GetRiddlePointer()->IsEnabled());
    EXPECT_TRUE(FindItem(location.SubGame(1), "Elem1"));
}

TEST(LocationG, TakenItemsStopTheRopeSparkleAndGoToTheListInG2Only)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    location.GetList()->Activate();
    const auto particles =
        Brio::GetClipContentAs<Brio::TParticleControler>(location.SubGame(0).scene->GetClip("_root.Face.RopePar"));
    ASSERT_TRUE(particles && particles->GetParticleSystem());
    const struct {
        int subGame;
        const char* item;
        const char* type;
        bool collected;
    } cases[] = {{0, "Elem1", "Elem1", false}, {1, "Elem2", "Elem2", true}, {0, "Rope", "Rope", false},
                 {1, "Rope", "Rope", false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.item) + " in G" + std::to_string(row.subGame + 1));
        location.mFireParticle("_root.Face.RopePar");
        location.SetCurrentSubGame(&location.SubGame(row.subGame));
        location.GetHeldItem() = BrioTest::MakeSceneItem(location.SubGame(0).scene, row.item, row.type);
        location.OnItemTaken();
        EXPECT_EQ(!location.GetHeldItem(), row.collected);
        location.GetHeldItem().reset();
        EXPECT_EQ(particles->GetParticleSystem()->IsPaused(), std::string(row.item) == "Rope");
        particles->GetParticleSystem()->SetPaused(false);
    }
    location.SetCurrentSubGame(&location.SubGame(0));
}

namespace {

int gClosed = 0;

void CountClose()
{
    ++gClosed;
}

// The exit saves the location with its close callback: a registered one.
const Brio::nsFunctionInfo::FunctionInfoTable gLocationGTestFunctions("LocationGTest", {
    {"CountClose", &CountClose},
});

} // namespace

TEST(LocationG, RemovalRunsTheCommonRemoval)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    gClosed = 0;
    location.SetOnCloseCallback(boost::bind(&CountClose));
    const void* const left = &location;
    const std::int32_t gameId = location.GetGameId();
    BrioTest::LeaveThroughExit(game);
    game.FastForwardToScreen("TMenuScreen");
    game.FastForward(0.5f);
    EXPECT_EQ(gClosed, 1);
    EXPECT_NE(static_cast<const void*>(Brio::GamesBase::GetCurrent()), left);
    const auto stats = Brio::GetStatsCollector();
    ASSERT_TRUE(stats);
    for (const auto& record : Brio::GameStatsCollectorProbe::Active(*stats)) {
        EXPECT_NE(record.get(), Brio::GameStatsCollectorProbe::Record(*stats, gameId)) << "G's record closed";
    }
}

TEST(LocationG, LeaveAndPlayRestoresTheBuiltState)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    Settle(game, location);
    // Its objects answer clicks with their hint texts.
    for (const char* object : {"Slot", "BirdSlot", "TurtleSlot"}) {
        const std::size_t shown = game.GetMessages().size();
        game.Click(object);
        game.Step();
        EXPECT_GT(game.GetMessages().size(), shown) << object;
        Settle(game, location);
    }
    const std::string built = DumpG(location);
    const std::uint64_t frame = game.GetFrameChecksums().back();
    BrioTest::LeaveThroughExit(game);
    TLocationG& again = BrioTest::EnterThroughPlay<TLocationG>(game);
    EXPECT_EQ(DumpG(again), built);
    EXPECT_TRUE(SoundPlaying(again, TLocationG::kFireSound));
    EXPECT_NE(frame, 0u);
}

namespace {

bool Discovered(PlayDriver& game, const std::string& place)
{
    const auto& places = game.App().GetNotebookInfo()->ListDiscoveredLocations();
    return std::find(places.begin(), places.end(), place) != places.end();
}

void WaitForHud(PlayDriver& game, TLocationG& location)
{
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    game.FastForwardUntil([&] { return !hud || !hud->IsPanelChanging(); }, "the HUD's panel in place");
    game.Step();
}

int PanelMode(const TLocationG& location)
{
    return location.GetHud() ? location.GetHud()->GetPanelMode() : -1;
}

} // namespace

// The switches between the dungeon and the cenote, each with what the HUD, the inventory, the
// list and the notebook show once the HUD's panel is in place.
TEST(LocationG, SwitchingBetweenTheSubScenes)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    WaitForHud(game, location);
    const auto& list = location.GetList();
    enum Step { ToG1, ToG2, CloseStartHint, FinishSearch };
    const struct {
        const char* what;
        Step step;
        int current;  // 0 = G1, 1 = G2
        int panel;
        bool inventoryActive;
        bool listShown;
        bool listActive;
        bool g1Noted;
        bool g2Noted;
    } cases[] = {
        {"G1 to G1: nothing", ToG1, 0, 0, true, true, false, false, false},
        {"the first visit of G2 notes it, the search waits", ToG2, 1, 0, true, true, false, false, true},
        {"its start hint closed starts the search", CloseStartHint, 1, 1, false, true, true, false, true},
        {"the unfinished search left: the inventory back, G1 noted", ToG1, 0, 0, true, true, true, true, true},
        {"back in G2 the list shows again", ToG2, 1, 1, false, true, true, true, true},
        {"the search done", FinishSearch, 1, 0, true, true, false, true, true},
        {"after the search G1 keeps the inventory", ToG1, 0, 0, true, true, false, true, true},
        {"and so does G2", ToG2, 1, 0, true, true, false, true, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        switch (row.step) {
        case ToG1:
            location.mSwitchToDungeon(*FindObject(location.SubGame(1), "DungeonDoor"));
            break;
        case ToG2:
            location.mSwitchToCenote(*FindObject(location.SubGame(0), "Cenote"));
            break;
        case CloseStartHint:
            // G2's start hint, shown at the first visit, closed.
            EXPECT_TRUE(location.IsTutorialVisible());
            location.HideTutorial();
            break;
        case FinishSearch:
            list->Finish(true);
            location.mHOCompleted();
            break;
        }
        game.FastForward(3.0f);
        WaitForHud(game, location);
        EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGame(row.current));
        EXPECT_EQ(PanelMode(location), row.panel);
        EXPECT_EQ(location.GetInventory()->IsActive(), row.inventoryActive);
        EXPECT_EQ(list->IsShown(), row.listShown);
        EXPECT_EQ(list->IsActive(), row.listActive);
        EXPECT_EQ(Discovered(game, "G1"), row.g1Noted);
        EXPECT_EQ(Discovered(game, "G2"), row.g2Noted);
    }
    // The search gave the three figures, with no word of its own, and freed the lever.
    EXPECT_TRUE(location.IsSearchDone());
    EXPECT_FALSE(std::any_of(game.GetMessages().begin(), game.GetMessages().end(),
                             [](const std::string& m) { return m.find("G2_FIGURES_FOUND") != std::string::npos; }));
    EXPECT_FALSE(location.GetLever());
    const auto lever = FindItem(location.SubGame(1), "Lever");
    ASSERT_TRUE(lever);
    EXPECT_TRUE(lever->IsPickable());
    EXPECT_TRUE(lever->IsGlimmering());
    EXPECT_FALSE(lever->GetHintText().empty()) << "freed, it keeps its words";
    game.FastForwardUntil([&] { return location.GetInventory()->GetFlights().empty(); }, "the figures in the inventory");
    for (const auto& row : TLocationG::kFigureItems)
        EXPECT_TRUE(InInventory(location, row.name)) << row.name;
    location.HideMessage();
    location.mSpawnFoundItems();
    EXPECT_FALSE(location.IsMessageVisible()) << "the figures come without a message";
}

// A trophy earned as the search ends waits while a message shows (a player lost one so), and
// the message it waited for is not shown again once the pop-up closes.
TEST(LocationG, ATrophyOfTheSearchWaitsForTheMessageOnScreen)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    WaitForHud(game, location);
    location.mSwitchToCenote(*FindObject(location.SubGame(0), "Cenote"));
    game.FastForward(3.0f);
    location.HideTutorial();
    game.FastForward(3.0f);
    WaitForHud(game, location);
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    ASSERT_TRUE(hud);
    const std::string told = "G2_NOTE_OBS_1";
    const auto telling = [&] { return location.IsMessageVisible() && location.GetMessageHint().GetTextId() == told; };

    location.GetList()->Finish(true);
    Brio::GamesBase::TrophyNotices().push_back(boost::make_shared<Brio::sNewTrophyInfo>(L"Explorer", 1.0f));
    location.ShowMessageAutoTime(told, 1.0f);
    location.mHOCompleted();
    bool toldFirst = false;
    game.FastForwardUntil(
        [&] {
            if (hud->IsTrophyShown())
                return true;
            toldFirst = toldFirst || telling();
            return false;
        },
        "the trophy pop-up", 60.0f);
    EXPECT_TRUE(toldFirst) << "the message came before the pop-up";
    EXPECT_FALSE(telling()) << "the pop-up waited until the message was gone";
    BrioTest::CloseTrophy(game, location);
    game.FastForward(2.0f);
    EXPECT_FALSE(telling()) << "not shown again after the pop-up";
    Brio::GamesBase::TrophyNotices().clear();
}

// The figures into the face: refused before the wheel turns; a wrong one aligned and counted
// for nothing, then exchanged; the third right one opens the face once.
TEST(LocationG, TheFaceTakesItsFiguresOnceTheWheelHasTurned)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    Settle(game, location);
    const auto& bird = location.GetFigureSlot(0);
    const auto& spider = location.GetFigureSlot(1);
    const auto& turtle = location.GetFigureSlot(2);
    const auto figure = [&](const char* name) { return BrioTest::MakeSceneItem(location.SubGame(0).scene, name, "Figure"); };

    auto early = figure("FigureBird");
    std::size_t shown = game.GetMessages().size();
    EXPECT_EQ(bird->Use(early), Brio::USE_WRONG);
    game.Step();
    EXPECT_GT(game.GetMessages().size(), shown) << "FigureSlotWarning";
    EXPECT_TRUE(early);
    EXPECT_FALSE(bird->GetItem());
    location.HideMessage();

    location.mWhellPressed(*location.GetWheelButton());
    EXPECT_FALSE(location.GetWheelButton()->IsActive());
    for (const auto& slot : {bird, spider, turtle})
        EXPECT_FALSE(slot->IsLocked());

    // Held over the slot, a thing that is no figure is refused without a word.
    const auto held = BrioTest::MakeSceneItem(location.SubGame(0).scene, "Rope", "Rope");
    location.GetHeldItem() = held;
    const Brio::BrioVector2 slotAt = bird->GetPosition();
    held->MoveTo(slotAt.x, slotAt.y);
    shown = game.GetMessages().size();
    EXPECT_TRUE(location.UseHeldItem());
    game.Step();
    const std::string cantUse = location.SubGame(0).scene->GetVarString("DefaultCantUse", "");
    ASSERT_FALSE(cantUse.empty());
    for (std::size_t i = shown; i < game.GetMessages().size(); ++i)
        EXPECT_EQ(game.GetMessages()[i].find(cantUse), std::string::npos) << game.GetMessages()[i];
    EXPECT_EQ(location.GetHeldItem(), held);
    EXPECT_FALSE(bird->GetItem());
    location.GetHeldItem().reset();

    // A wrong figure stays in the slot, aligned, but is not a right use.
    auto wrong = figure("FigureSpider");
    EXPECT_EQ(bird->Use(wrong), Brio::USE_WRONG);
    EXPECT_FALSE(wrong);
    EXPECT_EQ(bird->GetItem()->GetName(), "FigureSpider");
    EXPECT_EQ(bird->GetItem()->GetPosition(), Brio::GetWorldPosition(*bird));
    EXPECT_EQ(location.GetFiguresPlaced(), 0);
    EXPECT_FALSE(bird->IsLocked());
    auto right = figure("FigureBird");
    shown = game.GetMessages().size();
    EXPECT_EQ(bird->Use(right), Brio::USE_CORRECT);
    game.Step();
    // The figure sits fast in its hollow; the slot's own words change, and no message says so.
    for (std::size_t i = shown; i < game.GetMessages().size(); ++i)
        EXPECT_EQ(game.GetMessages()[i].find("G1_FIGURE_OK"), std::string::npos) << game.GetMessages()[i];
    EXPECT_EQ(bird->GetHintText(), location.SubGame(0).scene->GetVarString("FigureOkHint", ""));
    ASSERT_TRUE(right);
    EXPECT_EQ(right->GetName(), "FigureSpider") << "exchanged";
    EXPECT_EQ(location.GetFiguresPlaced(), 1);
    EXPECT_TRUE(bird->IsLocked());
    // It shows in the hollow and takes no click, as it does once the scene is entered again.
    const auto placed = bird->GetItem();
    EXPECT_TRUE(placed->IsVisible());
    EXPECT_TRUE(placed->IsInputLocked());
    location.mSwitchToCenote(*FindObject(location.SubGame(0), "Cenote"));
    game.FastForward(2.0f);
    location.mSwitchToDungeon(*FindObject(location.SubGame(1), "DungeonDoor"));
    game.FastForward(2.0f);
    ASSERT_EQ(bird->GetItem(), placed);
    EXPECT_TRUE(placed->IsVisible());
    EXPECT_TRUE(placed->IsInputLocked());

    const auto teeth = location.SubGame(0).scene->GetTransform("_root.Face.Teeth");
    ASSERT_TRUE(teeth);
    const float top = teeth->GetPosition().y;
    EXPECT_EQ(spider->Use(right), Brio::USE_CORRECT);
    EXPECT_FALSE(FindItem(location.SubGame(0), "Rope"));
    auto last = figure("FigureTurtle");
    EXPECT_EQ(turtle->Use(last), Brio::USE_CORRECT);
    EXPECT_EQ(location.GetFiguresPlaced(), 3);
    for (const auto& slot : {bird, spider, turtle})
        EXPECT_TRUE(slot->IsLocked());
    ASSERT_TRUE(FindItem(location.SubGame(0), "Rope"));
    game.FastForward(4.2f);
    EXPECT_NEAR(teeth->GetPosition().y, top + 20.0f, 0.5f);
    int ropes = 0;
    std::vector<boost::shared_ptr<Brio::BaseObject>> objects;
    location.SubGame(0).container->GetObjects(objects);
    for (const auto& object : objects)
        ropes += object && object->GetName() == "Rope" ? 1 : 0;
    EXPECT_EQ(ropes, 1);
    // The rope takes a click anywhere on its knot, the gaps between its loops too.
    const auto rope = FindItem(location.SubGame(0), "Rope");
    ASSERT_TRUE(rope);
    const Brio::BrioVector2 at = rope->GetPosition();
    // It hangs out of the mouth, the face's lowest hollow, as the face's moment says: below that
    // hollow, whose picture (drawn over it) hides at most a quarter of it.
    const Brio::BrioVector2 mouth = Brio::GetWorldPosition(*turtle);
    EXPECT_NEAR(Brio::GetWorldPosition(*rope).x, mouth.x, 4.0f);
    EXPECT_GE(Brio::GetWorldPosition(*rope).y - static_cast<float>(rope->GetHeight()) / 4,
              mouth.y + static_cast<float>(turtle->GetHeight()) / 2);
    for (const auto& eye : {bird, spider})
        EXPECT_GT(Brio::GetWorldPosition(*rope).y, Brio::GetWorldPosition(*eye).y + 40.0f);
    // The stones that shut the hollows, slid aside, lie on the round face, not beside it.
    const Brio::ClipPtr face = location.SubGame(0).scene->GetClip("_root.Face.Teeth");
    const auto facePicture = Brio::GetClipContentAs<Brio::TImageExRenderable>(face);
    ASSERT_TRUE(facePicture);
    const Brio::BrioVector2 faceAt = face->GetAbsolutePosition();
    const float radius = 0.85f * static_cast<float>(std::min(facePicture->GetWidth(), facePicture->GetHeight())) / 2;
    for (int n = 1; n <= 3; ++n) {
        const Brio::ClipPtr closer = location.SubGame(0).scene->GetClip("_root.Closer" + std::to_string(n));
        ASSERT_TRUE(closer);
        const Brio::BrioVector2 at = closer->GetAbsolutePosition();
        EXPECT_LE(std::hypot(at.x - faceAt.x, at.y - faceAt.y), radius) << "closer " << n << " at " << at.x << "," << at.y;
    }
    const float w = static_cast<float>(rope->GetWidth());
    const float h = static_cast<float>(rope->GetHeight());
    int missed = 0;
    for (float fx = -0.3f; fx <= 0.3f; fx += 0.05f)
        for (float fy = -0.35f; fy <= 0.35f; fy += 0.05f)
            if ((fx * fx) / 0.09f + (fy * fy) / 0.1225f <= 1.0f && !rope->HitTest(at.x + fx * w, at.y + fy * h))
                ++missed;
    EXPECT_EQ(missed, 0);
}

TEST(LocationG, TheStoneLeverAndRaftStandOnWhatTheyAreUsedOn)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    Settle(game, location);
    TLocationG::sSubGame& g2 = location.SubGame(1);
    const struct {
        const char* clip;
        const char* object;
    } rows[] = {
        {"_root.Stone", "StoneTrigg"},        {"_root.StalShadow", "StoneTrigg"},
        {"_root.LeverImg.Img", "LeverOk"},    {"_root.Planks", "PlanksTrigg"},
        {"_root.Raft.A", "RaftBorder"},       {"_root.Raft.B", "RaftBorder"},
        {"_root.Raft.RaftWater", "RaftBorder"},
    };
    for (const auto& row : rows) {
        const Brio::ClipPtr clip = g2.scene->GetClip(row.clip);
        const auto object = FindObject(g2, row.object);
        ASSERT_TRUE(clip && object) << row.clip;
        const Brio::BrioVector2 on = Brio::GetWorldPosition(*object);
        EXPECT_NEAR(clip->GetAbsolutePosition().x, on.x, 1.0f) << row.clip;
        EXPECT_NEAR(clip->GetAbsolutePosition().y, on.y, 1.0f) << row.clip;
    }
    // The lever is pulled where it lies in the stone's crack; the raft lies on the planks and
    // crosses to the landing.
    const Brio::BrioVector2 stone = Brio::GetWorldPosition(*FindObject(g2, "StoneTrigg"));
    const Brio::BrioVector2 lever = Brio::GetWorldPosition(*FindObject(g2, "LeverOk"));
    EXPECT_LT(std::abs(lever.x - stone.x) + std::abs(lever.y - stone.y), 60.0f);
    const Brio::BrioVector2 planks = Brio::GetWorldPosition(*FindObject(g2, "PlanksTrigg"));
    const Brio::BrioVector2 raft = Brio::GetWorldPosition(*FindObject(g2, "RaftBorder"));
    EXPECT_NEAR(raft.x, planks.x, 1.0f);
    EXPECT_NEAR(raft.y, planks.y, 1.0f);
    Brio::BrioVector2 water;
    ASSERT_TRUE(g2.scene->QueryVarPoint("RaftWater", water, Brio::BrioVector2()));
    const Brio::BrioVector2 landing = Brio::GetWorldPosition(*FindObject(g2, "RaftWaterButton"));
    EXPECT_NEAR(water.x, landing.x, 1.0f);
    EXPECT_NEAR(water.y, landing.y, 1.0f);

    // The wheel's red stone sits in the middle of the axle: the gear put there is clicked on it.
    TLocationG::sSubGame& g1 = location.SubGame(0);
    const Brio::BrioVector2 axle = Brio::GetWorldPosition(*FindObject(g1, "Slot"));
    const Brio::BrioVector2 button = Brio::GetWorldPosition(*location.GetWheelButton());
    EXPECT_NEAR(button.x, axle.x, 1.0f);
    EXPECT_NEAR(button.y, axle.y, 1.0f);
    const Brio::ClipPtr gear = g1.scene->GetClip("_root.Wheel.Ok");
    ASSERT_TRUE(gear);
    EXPECT_NEAR(gear->GetAbsolutePosition().x, button.x, 1.0f);
    EXPECT_NEAR(gear->GetAbsolutePosition().y, button.y, 1.0f);
}

// The crank, the wheel's turn, the stone and the raft with a fixed step.
TEST(LocationG, WheelStoneAndRaft)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    Settle(game, location);
    TLocationG::sSubGame& g1 = location.SubGame(0);
    TLocationG::sSubGame& g2 = location.SubGame(1);

    const auto slot = FindObject(g1, "Slot");
    auto lever = BrioTest::MakeSceneItem(location.SubGame(0).scene, "Lever", "Lever");
    EXPECT_EQ(location.mCrankTest(*slot, lever), Brio::USE_WRONG);
    auto crank = BrioTest::MakeSceneItem(location.SubGame(0).scene, "Crank", "Crank");
    EXPECT_EQ(location.mCrankTest(*slot, crank), Brio::USE_CORRECT);
    EXPECT_FALSE(crank);
    EXPECT_FALSE(slot->IsActive());
    EXPECT_TRUE(location.GetWheelButton()->IsActive());
    EXPECT_TRUE(g1.scene->GetContentAs<Brio::TImageExRenderable>("_root.Wheel.Ok")->IsVisible());
    location.HideMessage();

    const auto wheelOk = g1.scene->GetTransform("_root.Wheel.Ok");
    const float turned = wheelOk->GetRotationDegrees();
    location.mWhellPressed(*location.GetWheelButton());
    game.FastForward(2.0f);
    EXPECT_NEAR(wheelOk->GetRotationDegrees() - turned, 180.0f, 2.0f);
    game.FastForward(2.5f);
    const float full = std::fmod(wheelOk->GetRotationDegrees() - turned + 720.0f, 360.0f);
    EXPECT_NEAR(std::min(full, 360.0f - full), 0.0f, 2.0f) << "one turn";

    // G2: the rope before the stone is not taken (the default reaction); the lever in the
    // crack, the pull.
    location.SwitchToSubScene(g2);
    location.HideMessage();
    auto rope = BrioTest::MakeSceneItem(location.SubGame(0).scene, "Rope", "Rope");
    EXPECT_EQ(location.mPlanksTest(*FindObject(g2, "PlanksTrigg"), rope), Brio::USE_NOT_HANDLED);
    EXPECT_TRUE(rope);
    const auto stoneTrigger = FindObject(g2, "StoneTrigg");
    EXPECT_EQ(location.mRockTest(*stoneTrigger, rope), Brio::USE_WRONG);
    EXPECT_EQ(location.mRockTest(*stoneTrigger, lever), Brio::USE_CORRECT);
    EXPECT_FALSE(lever);
    EXPECT_TRUE(FindObject(g2, "LeverOk")->IsActive());
    const auto stone = g2.scene->GetTransform("_root.Stone");
    const Brio::BrioVector2 from = stone->GetPosition();
    const float fromAngle = stone->GetRotationDegrees();
    location.mMoveStone(*FindObject(g2, "LeverOk"));
    EXPECT_FALSE(FindObject(g2, "LeverOk")->IsActive());
    EXPECT_TRUE(location.IsStoneMoved());
    game.FastForward(1.7f);  // "StoneTime" 1.5 s
    EXPECT_NEAR(stone->GetPosition().x - from.x, 60.0f, 0.5f);
    EXPECT_NEAR(stone->GetPosition().y - from.y, 30.0f, 0.5f);
    EXPECT_NEAR(stone->GetRotationDegrees() - fromAngle, 60.0f, 0.5f);

    // The raft: built with the rope, then across; the trace revealed on the way without points.
    EXPECT_EQ(location.mPlanksTest(*FindObject(g2, "PlanksTrigg"), rope), Brio::USE_CORRECT);
    EXPECT_TRUE(FindObject(g2, "RaftBorder")->IsActive());
    const int points = Brio::GetCurrentPlayerProfile()->miPoints;
    location.mUseRaft(*FindObject(g2, "RaftBorder"));
    EXPECT_TRUE(location.IsTraceRevealed());
    EXPECT_TRUE(location.IsRaftCrossed());
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->miPoints, points);
    EXPECT_TRUE(BrioTest::PassageOpen(g2, "Tunnel"));
    EXPECT_FALSE(FindObject(g2, "RaftBorder")->IsActive());
    EXPECT_TRUE(FindObject(g2, "RaftWaterButton")->IsActive());
    game.FastForward(2.2f);  // "RaftMoveTime" 2 s
    const auto raft = g2.scene->GetClip("_root.Raft");
    Brio::BrioVector2 water;
    ASSERT_TRUE(g2.scene->QueryVarPoint("RaftWater", water, Brio::BrioVector2()));
    EXPECT_NEAR(raft->GetPosition().x, water.x, 0.5f);
    EXPECT_NEAR(raft->GetPosition().y, water.y, 0.5f);
    // The trace clicked afterwards does nothing more.
    EXPECT_TRUE(FindObject(g2, "G2Trace")->GetClickHandler().empty());
}

// G2's move times as its scene gives them, raised to a hundredth of a second: a slow stone takes
// its 90 s, a raft given no time crosses at once.
TEST(LocationG, TheStoneAndTheRaftTakeTheirScenesTimesRaisedToAHundredth)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    Settle(game, location);
    TLocationG::sSubGame& g2 = location.SubGame(1);
    location.SwitchToSubScene(g2);
    location.HideMessage();
    const auto setVar = [&g2](const char* name, const char* value) {
        const Brio::sVar* var = g2.scene->FindVar(name);
        ASSERT_TRUE(var) << name;
        const_cast<Brio::sVar*>(var)->mValue = value;
    };
    setVar("StoneTime", "90");
    setVar("RaftMoveTime", "0");

    const auto stone = g2.scene->GetTransform("_root.Stone");
    const Brio::BrioVector2 from = stone->GetPosition();
    location.mMoveStone(*FindObject(g2, "LeverOk"));
    game.FastForward(1.2f);
    EXPECT_NEAR(stone->GetPosition().x - from.x, 60.0f * 1.2f / 90.0f, 0.3f);

    location.mUseRaft(*FindObject(g2, "RaftBorder"));
    game.FastForward(0.1f);
    const auto raft = g2.scene->GetClip("_root.Raft");
    Brio::BrioVector2 water;
    ASSERT_TRUE(g2.scene->QueryVarPoint("RaftWater", water, Brio::BrioVector2()));
    EXPECT_NEAR(raft->GetPosition().x, water.x, 0.5f);
    EXPECT_NEAR(raft->GetPosition().y, water.y, 0.5f);
}

TEST(LocationG, TheHollowsKeepTheirOwnWords)
{
    // A click on a hollow is the hollow's, on a fresh build and after a load, which makes the
    // widgets anew.
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG* location = &BrioTest::StartIn<TLocationG>(game);
    const struct {
        const char* object;
        const char* message;
    } clicks[] = {
        {"BirdSlot", "message G1_BIRDSLOT_HINT"},
        {"SpiderSlot", "message G1_SPIDERSLOT_HINT"},
        {"TurtleSlot", "message G1_TURTLESLOT_HINT"},
    };
    for (const char* stage : {"built", "loaded"}) {
        SCOPED_TRACE(stage);
        if (stage == std::string("loaded")) {
            BrioTest::LeaveThroughExit(game);
            location = &BrioTest::EnterThroughPlay<TLocationG>(game);
        }
        Settle(game, *location);
        for (const auto& click : clicks) {
            const auto& messages = game.GetMessages();
            const auto before = std::count(messages.begin(), messages.end(), click.message);
            BrioTest::ClickFree(game, *location, click.object);
            game.Step();
            EXPECT_EQ(std::count(messages.begin(), messages.end(), click.message), before + 1) << click.object;
            location->HideMessage();
        }
    }
}

TEST(LocationG, RefusalsShowTheirMessage)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    using Use = Brio::eUseResult (TLocationG::*)(Brio::ActiveObject&, boost::shared_ptr<Brio::Item>&);
    const struct {
        int subGame;
        const char* object;
        Use handler;
        const char* item;
        const char* type;
        Brio::eUseResult result;
    } cases[] = {
        {0, "04", &TLocationG::mLianasTest, "Machete", "Machete", Brio::USE_WRONG},
        {0, "Slot", &TLocationG::mCrankTest, "Rope", "Rope", Brio::USE_NOT_HANDLED},
        {1, "Column1", &TLocationG::mColumnTest, "Machete", "Machete", Brio::USE_WRONG},
        {1, "Column2", &TLocationG::mColumnTest, "Rope", "Rope", Brio::USE_NOT_HANDLED},
        {1, "StoneTrigg", &TLocationG::mRockTest, "Machete", "Machete", Brio::USE_WRONG},
        {1, "StoneTrigg", &TLocationG::mRockTest, "FigureBird", "Figure", Brio::USE_WRONG},
        {1, "StoneTrigg", &TLocationG::mRockTest, "Crank", "Crank", Brio::USE_WRONG},
        {1, "PlanksTrigg", &TLocationG::mPlanksTest, "Machete", "Machete", Brio::USE_WRONG},
        {1, "PlanksTrigg", &TLocationG::mPlanksTest, "Rope", "Rope", Brio::USE_NOT_HANDLED},
        {1, "Statute", &TLocationG::mStatuteTest, "Machete", "Machete", Brio::USE_NOT_HANDLED},
        {1, "Tunnel", &TLocationG::mTunnelDef, "Machete", "Machete", Brio::USE_NOT_HANDLED},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.object) + " " + row.item);
        location.SetCurrentSubGame(&location.SubGame(row.subGame));
        const auto object = FindObject(location.SubGame(row.subGame), row.object);
        ASSERT_TRUE(object);
        auto item = BrioTest::MakeSceneItem(location.SubGame(0).scene, row.item, row.type);
        const std::size_t shown = game.GetMessages().size();
        EXPECT_EQ((location.*row.handler)(*object, item), row.result);
        EXPECT_TRUE(item) << "kept";
        game.Step();
        EXPECT_EQ(game.GetMessages().size() > shown, row.result == Brio::USE_WRONG);
        location.HideMessage();
    }
    location.SetCurrentSubGame(&location.SubGame(0));
}

// The riddle: relaunched as the same object, false changes nothing, true opens the door and
// gives the crank 0.1 s later.
TEST(LocationG, TheRiddleDoorGivesTheCrank)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    Settle(game, location);
    location.mRiddle(*FindObject(location.SubGame(0), "Riddle"));
    game.FastForwardToScreen("TRiddleGame");
    const auto riddle = location.GetRiddleGame();
    ASSERT_TRUE(riddle);
    riddle->ExitMinigame();
    game.FastForwardUntil([&game] { return LocationG(game) != nullptr; }, "back in G");
    WaitForHud(game, location);
    EXPECT_EQ(PanelMode(location), 0) << "the HUD back at the inventory";
    location.mRiddle(*FindObject(location.SubGame(0), "Riddle"));
    game.FastForwardToScreen("TRiddleGame");
    EXPECT_EQ(location.GetRiddleGame(), riddle);
    riddle->ExitMinigame();
    game.FastForwardUntil([&game] { return LocationG(game) != nullptr; }, "back in G");
    WaitForHud(game, location);

    const std::string before = DumpG(location);
    location.mRiddleResult(false);
    EXPECT_EQ(DumpG(location), before);
    location.mRiddleResult(true);
    EXPECT_FALSE(FindObject(location.SubGame(0), "Riddle")->IsActive());
    EXPECT_FALSE(location.GetRiddlePointer()->IsEnabled());
    EXPECT_FALSE(location.SubGame(0).scene->GetContentAs<Brio::TImageExRenderable>("_root.Riddle")->IsVisible());
    EXPECT_EQ(location.GetRiddleHint()->GetCount(), 0);
    EXPECT_FALSE(InInventory(location, "Crank"));
    game.FastForward(0.15f);
    EXPECT_TRUE(InInventory(location, "Crank"));
}

// The crank comes 0.1 s after the riddle is solved: a player who went to the cenote meanwhile,
// where the inventory takes items until the search starts, still gets it.
TEST(LocationG, TheCrankReachesTheInventoryWhenThePlayerWentToTheCenoteMeanwhile)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    WaitForHud(game, location);
    location.mRiddleResult(true);
    location.mSwitchToCenote(*FindObject(location.SubGame(0), "Cenote"));
    ASSERT_EQ(location.GetCurrentSubGame(), &location.SubGame(1));
    ASSERT_TRUE(location.GetInventory()->IsActive());
    game.FastForward(0.5f);
    EXPECT_TRUE(InInventory(location, "Crank"));
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGame(1)) << "the player stays in the cenote";
}

namespace {

// The raft across: the lever, the stone, the rope on the planks, the crossing.
void CrossTheWater(PlayDriver& game, TLocationG& location)
{
    TLocationG::sSubGame& g2 = location.SubGame(1);
    location.SwitchToSubScene(g2);
    auto lever = BrioTest::MakeSceneItem(location.SubGame(0).scene, "Lever", "Lever");
    location.mRockTest(*FindObject(g2, "StoneTrigg"), lever);
    location.mMoveStone(*FindObject(g2, "LeverOk"));
    auto rope = BrioTest::MakeSceneItem(location.SubGame(0).scene, "Rope", "Rope");
    location.mPlanksTest(*FindObject(g2, "PlanksTrigg"), rope);
    location.mUseRaft(*FindObject(g2, "RaftBorder"));
    game.FastForward(2.5f);
    location.HideMessage();
}

} // namespace

// The exit as a timeline of the screen stack: [G] → [G, cutscene 5] → [H]; a second click on
// the tunnel starts nothing more.
TEST(LocationG, TheTunnelLeadsThroughCutsceneFiveToH)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    std::vector<std::string> asked;
    game.App().GetLocationFactory().SetMaker("TLocationH", [&](Brio::IGameApp* app) -> std::shared_ptr<Brio::Widget> {
        asked.push_back("TLocationH");
        // Any location stands in for H here.
        return std::make_shared<TLocationG>(app);
    });
    const auto tunnel = FindObject(location.SubGame(1), "Tunnel");
    location.mTunnelClick(*tunnel);
    game.FastForward(2.0f);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationG"})) << "not before the crossing";
    CrossTheWater(game, location);
    location.mTunnelClick(*tunnel);
    location.mTunnelClick(*tunnel);
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "cutscene 5");
    EXPECT_EQ(game.ScreenNames().size(), 3u);
    EXPECT_EQ(location.GetCutscene().get(), game.TopScreen());
    EXPECT_FALSE(SoundPlaying(location, TLocationG::kFireSound));
    std::string place, name;
    int type = 0;
    ASSERT_TRUE(game.App().GetNotebookInfo()->GetLastNote(place, name, type));
    EXPECT_EQ(place, "G1");
    location.mTunnelClick(*tunnel);
    game.FastForwardUntil([&] { return !asked.empty(); }, "H asked of the factory");
    game.FastForwardUntil([&game] { return game.ScreenNames().size() == 2 && LocationG(game) != nullptr; }, "H pushed");
    EXPECT_EQ(asked, std::vector<std::string>{"TLocationH"});
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationG"}));
}

// The bat's waits: in G1 the flight and 3 to 13 s; in G2 one of 40, 46, 52, 58, 64 s from the C
// library's generator. The fish is checked every 5 s while no sub-scene is current.
TEST(LocationG, BatAndFishDelays)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    const auto lastCommand = [&] { return location.GetCommandManager().GetCommands().back(); };
    location.SetCurrentSubGame(&location.SubGame(1));
    for (int draw = 0; draw < 5; ++draw) {
        Brio::SetMinigameRandSource([draw] { return draw + 5 * 7; });
        location.MakeFlyingBat();
        EXPECT_FLOAT_EQ(lastCommand()->GetDelay(), 40.0f + 6.0f * static_cast<float>(draw)) << draw;
    }
    Brio::SetMinigameRandSource(nullptr);
    location.SetCurrentSubGame(&location.SubGame(0));
    for (int flight = 0; flight < 5; ++flight) {
        location.MakeFlyingBat();
        EXPECT_GE(lastCommand()->GetDelay(), 3.0f);
        EXPECT_LE(lastCommand()->GetDelay(), 13.0f + 2.0f) << "the flight and 3 to 13 s";
    }
    location.SetCurrentSubGame(nullptr);
    location.mFishAnim(0.0f);
    EXPECT_FLOAT_EQ(lastCommand()->GetDelay(), 5.0f);
    location.SetCurrentSubGame(&location.SubGame(0));
}

namespace {

// The commands pending on the location's manager that run the registered member.
int PendingRuns(TLocationG& location, const std::string& member)
{
    int count = 0;
    for (const auto& command : location.GetCommandManager().GetCommands()) {
        if (!command || command->IsFinished())
            continue;
        const auto* entry = Brio::FindFunctionInfoFor(Brio::GetBoundFunctionKey(command->GetAction()));
        count += entry != nullptr && entry->GetName() == member ? 1 : 0;
    }
    return count;
}

// The inventory's item picked up at a point of its picture outside the HUD's help button,
// which lies over the right of the first place and the left of the second.
void PickAvoidingHelp(PlayDriver& game, TLocationG& location, const std::string& item)
{
    const Brio::Inventory& inventory = *location.GetInventory();
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    game.FastForwardUntil([&] { return inventory.IsActive() && (!hud || !hud->IsPanelChanging()); },
                          "the inventory usable");
    game.FastForward(0.5f);
    const Brio::ButtonEx* help = hud ? hud->GetQuestionButton().get() : nullptr;
    const auto underHelp = [help](int x, int y) {
        if (!help)
            return false;
        const Brio::Point at = help->GetAbsPos();
        return x >= at.mX && x < at.mX + help->mWidth && y >= at.mY && y < at.mY + help->mHeight;
    };
    for (int place = 0; place < Brio::Inventory::kPlaces; ++place) {
        const auto& group = inventory.GetGroup(place);
        if (group.name != item || group.items.empty() || !group.items.front()->GetButton())
            continue;
        Brio::ButtonEx& button = *group.items.front()->GetButton();
        const Brio::Point origin = button.GetAbsPos();
        for (const int y : {button.mHeight / 2, button.mHeight / 3, 2 * button.mHeight / 3})
            for (int x = 2; x < button.mWidth; x += 2)
                if (button.IsPointVisible(x, y) && !underHelp(origin.mX + x, origin.mY + y)) {
                    game.Click(Aim::AtGui(static_cast<float>(origin.mX + x), static_cast<float>(origin.mY + y)));
                    return;
                }
    }
    ADD_FAILURE() << "no point of " << item << " in the inventory takes a click";
}

// The inventory's item used on the object.
void UseOn(PlayDriver& game, TLocationG& location, const std::string& item, const std::string& on)
{
    Settle(game, location);
    if (location.GetHeldItem() && location.GetHeldItem()->GetName() != item)
        BrioTest::Release(game, location);
    if (!location.GetHeldItem())
        PickAvoidingHelp(game, location, item);
    ASSERT_TRUE(location.GetHeldItem() && location.GetHeldItem()->GetName() == item) << item << " held";
    game.UseHeldItemOn(on);
}

// The riddle door clicked and its riddles answered by the HUD's hints (or skipped through the
// HUD), the crank collected.
void OpenTheRiddleDoor(PlayDriver& game, TLocationG& location, bool byHints)
{
    Brio::AddCompletedGame(Brio::TRiddleGame::kTutorialSeen);
    BrioTest::ClickFree(game, location, "Riddle");
    game.FastForwardToScreen("TRiddleGame");
    auto* riddle = dynamic_cast<Brio::TRiddleGame*>(location.GetRiddleGame().get());
    ASSERT_NE(riddle, nullptr);
    if (byHints) {
        for (int n = 0; n < Brio::TRiddleGame::kRiddles; ++n) {
            // The board comes out of the screen's black first, which takes the clicks till then.
            game.FastForwardUntil([&] { return !riddle->IsInputLocked() && !riddle->IsOverlayFading(); },
                                  "the next riddle", 8.0f);
            for (int hint = 0; hint < 8 && riddle->GetRiddle() == n; ++hint) {
                // The hint's recharge is not waited for.
                Brio::TMenuWidget::SetHintRechargeTime(0.0f);
                game.Click("_root.Hint");
                game.FastForwardUntil([&] { return riddle->GetRiddle() > n || !riddle->IsInputLocked(); }, "the hint",
                                      5.0f);
                game.FastForward(1.5f);
            }
            ASSERT_EQ(riddle->GetRiddle(), n + 1) << "riddle " << n + 1;
        }
    } else {
        game.FastForward(2.0f);
        riddle->SkipMinigame();
    }
    game.FastForwardUntil([&game] { return LocationG(game) != nullptr; }, "back in G", 30.0f);
    // The crank flies into the inventory once the HUD is back from the riddle's panel.
    game.FastForwardUntil([&] { return InInventory(location, "Crank"); }, "the crank");
    BrioTest::WaitForInventory(game, location);
}

} // namespace

namespace {

std::string DumpTopG(PlayDriver& game)
{
    return DumpG(BrioTest::WaitForBuilt<TLocationG>(game));
}

// G with the player's input, from its entry to H pushed: the riddle door (a new player's
// tutorial, then skipped through the HUD: the riddle has no solver) gives the crank for the
// wheel; the cenote's search gives the figures and frees the lever; the figures open the face on
// the rope; the lever moves the stone, the rope makes the raft; the tunnel, cutscene 5, H.
void PlayG(PlayDriver& game, const BrioTest::SegmentHooks& hooks)
{
    TLocationG* g = &BrioTest::WaitForBuilt<TLocationG>(game);
    Settle(game, *g);
    hooks.checkpoint("G built");

    // G1: the riddle door gives the crank; the crank on the wheel, the button turns it and opens
    // the face's slots.
    BrioTest::SkipRiddle(game, hooks, "G riddle door", [&] { BrioTest::ClickFree(game, *g, "Riddle"); });
    game.FastForwardUntil([&] { return game.TopScreen() == g; }, "back in G", 30.0f);
    // The crank flies into the inventory once the HUD is back from the riddle's panel.
    game.FastForwardUntil([&] { return InInventory(*g, "Crank"); }, "the crank");
    BrioTest::WaitForInventory(game, *g);
    EXPECT_FALSE(g->GetRiddlePointer()->IsEnabled());
    UseOn(game, *g, "Crank", "Slot");
    EXPECT_TRUE(g->GetWheelButton()->IsActive());
    BrioTest::ClickFree(game, *g, "Button");
    game.FastForward(4.5f);
    EXPECT_FALSE(g->GetWheelButton()->IsActive());
    Settle(game, *g);
    hooks.checkpoint("G wheel turned");
    hooks.middle();
    g = &BrioTest::WaitForBuilt<TLocationG>(game);
    EXPECT_EQ(PendingRuns(*g, "TLocationG::mMakeAnimBat"), 1);
    EXPECT_EQ(PendingRuns(*g, "TLocationG::mFishAnim"), 1);
    Settle(game, *g);

    // G2: the search after its start hint; the figures come, the lever is freed.
    BrioTest::GoTo(game, *g, "Cenote", 1);
    Settle(game, *g);
    game.FastForwardUntil([&] { return g->GetList()->IsActive() && g->GetList()->IsShown(); }, "the search started");
    hooks.checkpoint("G search");
    for (const auto& row : TLocationG::kElementItems) {
        EXPECT_TRUE(FindItem(g->SubGame(1), row.name)) << row.name;
        BrioTest::ClickFree(game, *g, row.name);
        game.FastForward(0.2f);
    }
    game.FastForwardUntil([&] { return g->IsSearchDone(); }, "the search done");
    // The figures come once the HUD is back at the inventory.
    game.FastForwardUntil([&] { return InInventory(*g, "FigureTurtle"); }, "the figures");
    for (const auto& row : TLocationG::kFigureItems)
        BrioTest::Collected(game, *g, row.name);
    BrioTest::Take(game, *g, "Lever");
    hooks.checkpoint("G lever");

    // G1: each figure in its slot; the face opens on the rope.
    BrioTest::GoTo(game, *g, "DungeonDoor", 0);
    UseOn(game, *g, "FigureBird", "BirdSlot");
    UseOn(game, *g, "FigureSpider", "SpiderSlot");
    UseOn(game, *g, "FigureTurtle", "TurtleSlot");
    EXPECT_EQ(g->GetFiguresPlaced(), 3);
    game.FastForward(4.5f);
    Settle(game, *g);
    BrioTest::Take(game, *g, "Rope");
    hooks.checkpoint("G rope");

    // G2: the lever in the crack and pulled, the raft built and taken across.
    BrioTest::GoTo(game, *g, "Cenote", 1);
    UseOn(game, *g, "Lever", "StoneTrigg");
    BrioTest::ClickFree(game, *g, "LeverOk");
    game.FastForward(1.5f);
    EXPECT_TRUE(g->IsStoneMoved());
    UseOn(game, *g, "Rope", "PlanksTrigg");
    BrioTest::ClickFree(game, *g, "RaftBorder");
    game.FastForward(2.5f);
    EXPECT_TRUE(g->IsRaftCrossed());
    EXPECT_TRUE(g->IsTraceRevealed());
    hooks.checkpoint("G raft across");

    // The tunnel, cutscene 5 played to its end, the hand-over to H.
    BrioTest::ClickFree(game, *g, "Tunnel");
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "cutscene 5");
    hooks.checkpoint("G cutscene 5");
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) == nullptr; },
                          "cutscene 5 over", 90.0f);
    game.FastForwardUntil([&] { return ContainsName(game.ScreenNames(), "TLocationH"); }, "H pushed", 60.0f);
}

const bool kRegisteredG = BrioTest::RegisterSegment({TLocationG::kClassName, PlayG, DumpTopG});

} // namespace

TEST(LocationG, Walkthrough)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    const std::vector<std::uint64_t> frames = BrioTest::PlaySegmentAlone(game, TLocationG::kClassName);
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_NE(frames[i], frames[i - 1]) << "checkpoint " << i;
    BrioTest::WaitForLocationBuilt(game, "TLocationH");
    EXPECT_FALSE(ContainsName(game.ScreenNames(), TLocationG::kClassName)) << "G is removed";

    // The riddle's scene sets none of a sub-view's values; the HUD's buttons the run clicks by
    // name are looked for in the scene first.
    std::vector<ExpectedMiss> expected = BrioTest::LocationExpectedMisses(TLocationG::kClassName);
    for (const char* value : {"MajorHint*", "HighlightPos", "LocationStartHint", "mb*"})
        expected.push_back({Brio::LookupKind::SceneVariable, value, "the riddle's scene sets no sub-view values"});
    for (const char* clip : {"_root.exit", "_root.YESNO.*", "_root.MinigameEndButt.*"})
        expected.push_back({Brio::LookupKind::Clip, clip, "a HUD button clicked by name"});
    expected.push_back({Brio::LookupKind::Resource, "PARTICLE_COMMON_GLIMMERING", "not in the common data yet"});
    // What location H's build looks up is H's report, not G's.
    for (const Brio::DataGen::LocationDescription& described : BrioTest::DescribedLocations())
        if (described.className == "TLocationH") {
            const std::vector<ExpectedMiss> hMisses = BrioTest::ExpectedMisses(described);
            expected.insert(expected.end(), hMisses.begin(), hMisses.end());
        }
    const auto missed = game.GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

// The riddle skipped through the HUD leaves G as answering it does.
TEST(LocationG, TheRiddleSkippedGivesTheSameState)
{
    const auto play = [](bool byHints) {
            PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
        TLocationG& location = BrioTest::StartIn<TLocationG>(game);
        Settle(game, location);
        OpenTheRiddleDoor(game, location, byHints);
        Settle(game, location);
        std::string state = location.DescribeOwnFields();
        for (const std::string& name : BrioTest::InventoryNames(location))
            state += name + "\n";
        return state;
    };
    EXPECT_EQ(play(false), play(true));
}

// Left and entered again with "Play" after the search, after the stone and after the crossing:
// the same state each time; the save after the search holds no lever.
TEST(LocationG, SaveRoundTripsAtEachStage)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG* location = &BrioTest::StartIn<TLocationG>(game);
    const auto roundTrip = [&](const char* stage) {
        SCOPED_TRACE(stage);
        Settle(game, *location);
        game.FastForward(3.0f);
        const std::string before = DumpG(*location);
        BrioTest::LeaveThroughExit(game);
        location = &BrioTest::EnterThroughPlay<TLocationG>(game);
        EXPECT_EQ(DumpG(*location), before);
        return before;
    };
    const auto g2 = [&]() -> TLocationG::sSubGame& { return location->SubGame(1); };

    location->SwitchToSubScene(g2());
    location->HideTutorial();
    location->GetList()->Finish(true);
    location->mHOCompleted();
    game.FastForwardUntil([&] { return InInventory(*location, "FigureTurtle"); }, "the figures");
    EXPECT_THAT(roundTrip("the search done"), testing::HasSubstr(", lever -\n"));
    EXPECT_FALSE(location->GetLever());

    location->SwitchToSubScene(g2());
    auto lever = BrioTest::MakeSceneItem(location->SubGame(0).scene, "Lever", "Lever");
    location->mRockTest(*FindObject(g2(), "StoneTrigg"), lever);
    location->mMoveStone(*FindObject(g2(), "LeverOk"));
    roundTrip("the stone moved");
    EXPECT_TRUE(location->IsStoneMoved());

    location->SwitchToSubScene(g2());
    auto rope = BrioTest::MakeSceneItem(location->SubGame(0).scene, "Rope", "Rope");
    location->mPlanksTest(*FindObject(g2(), "PlanksTrigg"), rope);
    location->mUseRaft(*FindObject(g2(), "RaftBorder"));
    roundTrip("the raft across");
    EXPECT_TRUE(location->IsRaftCrossed());
    EXPECT_TRUE(BrioTest::PassageOpen(location->SubGame(1), "Tunnel"));
}

// A save taken while an element flies to the list and another pulses, an item flies to the
// inventory, a trophy notice waits and a timer runs, read back: each goes on from where it was.
TEST(LocationG, WhatMovesInASaveGoesOnAfterTheLoad)
{
    PlayDriver game(BrioTest::AtLocation(TLocationG::kClassName));
    TLocationG& location = BrioTest::StartIn<TLocationG>(game);
    Settle(game, location);
    BrioTest::GoTo(game, location, "Cenote", 1);
    Settle(game, location);
    const auto& list = location.GetList();
    game.FastForwardUntil([&] { return list->IsActive() && list->IsShown(); }, "the search started");

    BrioTest::ClickFree(game, location, "Elem1");
    game.FastForwardUntil([&] { return !list->GetFloatingItems().empty(); }, "Elem1 flying to the list");
    game.Click("Elem2");
    game.Step();
    ASSERT_FALSE(list->GetSizingItems().empty()) << "Elem2 pulsing";
    ASSERT_FALSE(list->GetFloatingItems().empty()) << "Elem1 flying";
    location.SetCurrentSubGame(&location.SubGame(0));
    boost::shared_ptr<Brio::Item> crank = location.CreateItemByName("Crank", "Crank", "CrankDef");
    location.SetCurrentSubGame(&location.SubGame(1));
    ASSERT_TRUE(crank);
    // The inventory rests while the search runs: it takes the item all the same.
    location.GetInventory()->mSetActive(true);
    location.GetInventory()->PutItem(crank);
    location.GetInventory()->mSetActive(false);
    ASSERT_FALSE(location.GetInventory()->GetFlights().empty());
    Brio::GamesBase::TrophyNotices().push_back(boost::make_shared<Brio::sNewTrophyInfo>(L"Explorer", 30.0f));
    location.StartTimer("Walk");
    game.FastForward(0.05f);
    const float walked = location.GetTimer("Walk");

    ASSERT_TRUE(location.SaveLocationState());
    ASSERT_TRUE(location.LoadLocationState());
    ASSERT_EQ(location.GetList()->GetFloatingItems().size(), 1u);
    EXPECT_EQ(location.GetList()->GetSizingItems().size(), 1u);
    ASSERT_EQ(location.GetInventory()->GetFlights().size(), 1u);
    EXPECT_EQ(location.GetInventory()->GetFlights().front().item->GetContainer().get(),
              static_cast<Brio::ItemContainer*>(location.GetInventory().get()));
    ASSERT_EQ(Brio::GamesBase::TrophyNotices().size(), 1u);
    EXPECT_LE(Brio::GamesBase::TrophyNotices().front()->delay, 30.0f);
    EXPECT_GE(location.GetTimer("Walk"), walked);
    // The location hints lead to the loaded sub-scenes' scenes.
    for (int i = 0; i < location.GetHintCount(); ++i) {
        const auto hint = location.GetHint(i);
        if (hint->GetKind() == Brio::cHintBase::kLocation) {
            EXPECT_TRUE(hint->GetSubGameScene() == location.SubGame(0).scene.get() ||
                        hint->GetSubGameScene() == location.SubGame(1).scene.get());
        }
    }

    game.FastForwardUntil([&] { return location.GetInventory()->GetFlights().empty(); }, "the crank's flight ended");
    EXPECT_TRUE(InInventory(location, "Crank"));
    game.FastForwardUntil([&] { return location.GetList()->GetFloatingItems().empty() &&
                                       location.GetList()->GetSizingItems().empty(); },
                          "the elements in the list");
    EXPECT_EQ(location.GetList()->GetRemaining(), 8);
    EXPECT_GT(location.GetTimer("Walk"), walked);
    Brio::GamesBase::TrophyNotices().clear();
}
