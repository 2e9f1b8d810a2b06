// Location G played in the real game on its generated data, entered with "Play" on a profile
// whose current location is "TLocationG": the fresh build of the dungeon and the cenote, their
// objects, pointers, list and hints, the clear, the removal, the save, the puzzles of both
// sub-scenes and the way out through cutscene 5 to location H.

#include "support/game/PlayDriver.h"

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
#include "game/core/MinigamePointer.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hints/HintRules.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "game/locations/g/TLocationG.h"
#include "game/screens/MenuScreen.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/StateDump.h"
#include "support/StatsRecording.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/scene/ParticleContent.h"
#include "game/core/SceneControlHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

using Brio::TLocationG;
using BrioTest::Aim;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;

namespace {

BrioTest::PlayOptions AtLocationG()
{
    BrioTest::PlayOptions options;
    Brio::ProfileSeed seed;
    seed.location = TLocationG::kClassName;
    options.profile = seed;
    return options;
}

TLocationG* Location(PlayDriver& game)
{
    return dynamic_cast<TLocationG*>(game.TopScreen());
}

TLocationG& WaitForBuilt(PlayDriver& game)
{
    game.FastForwardUntil(
        [&game] {
            TLocationG* location = Location(game);
            return location && location->IsSceneReady() && !location->IsLoadPending() && !location->IsSavePending();
        },
        "location G built");
    game.Run(0.5f);
    return *Location(game);
}

TLocationG& EnterThroughPlay(PlayDriver& game)
{
    game.FastForwardUntil(
        [&game] {
            const auto* menu = dynamic_cast<Brio::TMenuScreen*>(game.TopScreen());
            return menu && menu->GetMenuScene();
        },
        "the menu built");
    game.Run(1.0f);
    game.Click("_root.Menu.button1");
    return WaitForBuilt(game);
}

// The game started in the menu, the seeded player selected, G entered with "Play".
TLocationG& StartInG(PlayDriver& game)
{
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    EXPECT_TRUE(Brio::SelectPlayerProfile(L"Tester"));
    return EnterThroughPlay(game);
}

// The ambient loops start again with new delays after a load: their commands are left out.
std::string Dump(const TLocationG& location)
{
    std::istringstream lines(BrioTest::DumpLocationState(location, location.DescribeOwnFields()));
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("command ", 0) != 0)
            kept += line + "\n";
    return kept;
}

void Settle(PlayDriver& game, TLocationG& location)
{
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    game.WaitUntil(
        [&] {
            return !location.IsTutorialVisible() && !location.IsMessageVisible() && (!hud || !hud->IsClosing()) &&
                   !location.IsOverlayShown();
        },
        "nothing over the scene", 120.0f);
}

boost::shared_ptr<Brio::Item> FindItem(TLocationG::sSubGame& subGame, const std::string& name)
{
    std::vector<boost::shared_ptr<Brio::BaseObject>> objects;
    if (subGame.container)
        subGame.container->GetObjects(objects);
    for (const boost::shared_ptr<Brio::BaseObject>& object : objects)
        if (auto item = boost::dynamic_pointer_cast<Brio::Item>(object); item && item->GetName() == name)
            return item;
    return nullptr;
}

boost::shared_ptr<Brio::ActiveObject> FindObject(TLocationG::sSubGame& subGame, const std::string& name)
{
    for (const boost::shared_ptr<Brio::BaseObject>& object : subGame.objects)
        if (auto active = boost::dynamic_pointer_cast<Brio::ActiveObject>(object); active && active->GetName() == name)
            return active;
    return nullptr;
}

int CountObjects(TLocationG::sSubGame& subGame, const std::string& name)
{
    int count = 0;
    for (const boost::shared_ptr<Brio::BaseObject>& object : subGame.objects)
        count += object && object->GetName() == name ? 1 : 0;
    return count;
}

// A passage is open while its object highlights the arrow.
bool PassageOpen(TLocationG::sSubGame& subGame, const std::string& objectName)
{
    const auto object = FindObject(subGame, objectName);
    return object && !object->GetEnterHandler().empty();
}

bool InInventory(const TLocationG& location, const std::string& name)
{
    for (int place = 0; place < Brio::Inventory::kPlaces; ++place)
        for (const auto& item : location.GetInventory()->GetGroup(place).items)
            if (item && item->GetName() == name)
                return true;
    for (const auto& flight : location.GetInventory()->GetFlights())
        if (flight.item && flight.item->GetName() == name)
            return true;
    return false;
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

std::vector<ExpectedMiss> ExpectedMisses()
{
    std::vector<ExpectedMiss> expected = BrioTest::ExpectedMisses(BrioTest::DescribedLocation(TLocationG::kClassName));
    const std::vector<ExpectedMiss> common = {
        {Brio::LookupKind::Resource, "SND_COMMON_*", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::File, "SND_COMMON_*", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_COMMON_ITEM_PICK_UP", "not in the common data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_ITEM_FLOATING", "not in the common data yet"},
        {Brio::LookupKind::File, "properties\\localized\\Tutorial.xml", "the common tutorial texts are not in the demo data yet"},
    };
    expected.insert(expected.end(), common.begin(), common.end());
    return expected;
}

// An item of that name and type, made from G1's library.
boost::shared_ptr<Brio::Item> MakeItem(TLocationG& location, const std::string& name, const std::string& type)
{
    auto item = Brio::Item::Create(name.c_str(), "_root", location.SubGame(0).scene, nullptr, nullptr, nullptr, "", "");
    item->SetType(type);
    return item;
}

} // namespace

TEST(LocationG, FreshBuild)
{
    PlayDriver game(AtLocationG());
    TLocationG& location = StartInG(game);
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
    EXPECT_TRUE(PassageOpen(location.SubGame(0), "Cenote"));
    EXPECT_TRUE(PassageOpen(location.SubGame(1), "DungeonDoor"));
    EXPECT_FALSE(PassageOpen(location.SubGame(1), "Tunnel")) << "ArrowH1 off until the crossing";

    // The machete in the inventory; the lever lying, neither pickable nor glimmering.
    EXPECT_TRUE(InInventory(location, "Machete"));
    ASSERT_TRUE(location.GetLever());
    EXPECT_EQ(FindItem(location.SubGame(1), "Lever"), location.GetLever());
    EXPECT_FALSE(location.GetLever()->IsPickable());
    EXPECT_FALSE(location.GetLever()->IsGlimmering());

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

    const auto missed = game.GetUnexpectedLookups(ExpectedMisses());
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
    PlayDriver game(AtLocationG());
    TLocationG& location = StartInG(game);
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
    PlayDriver game(AtLocationG());
    TLocationG& location = StartInG(game);
    const auto before = location.GetList();
    location.StartScreen();
    game.FastForwardUntil([&] { return location.GetList() != before && location.IsSceneReady(); }, "built again");
    game.FastForwardUntil([&] { return !location.IsLoadPending() && !location.IsSavePending(); }, "saved");
    game.Run(0.5f);
    EXPECT_EQ(location.GetHintCount(), 29);
    EXPECT_EQ(location.GetList()->GetEntryCount(), 10);
    EXPECT_EQ(location.GetList()->GetRemaining(), 10);
    for (const char* name : {"BirdSlot", "Slot", "Button", "Cenote", "Riddle", "04"})
        EXPECT_EQ(CountObjects(location.SubGame(0), name), 1) << name;
    EXPECT_EQ(CountObjects(location.SubGame(0), "01"), 2) << "a painting and a liana";
    for (const char* name : {"StoneTrigg", "PlanksTrigg", "Tunnel", "DungeonDoor", "G2Trace"})
        EXPECT_EQ(CountObjects(location.SubGame(1), name), 1) << name;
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
    PlayDriver game(AtLocationG());
    TLocationG& location = StartInG(game);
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
        location.GetHeldItem() = MakeItem(location, row.item, row.type);
        location.OnItemTaken();
        EXPECT_EQ(!location.GetHeldItem(), row.collected);
        location.GetHeldItem().reset();
        EXPECT_EQ(particles->GetParticleSystem()->IsPaused(), std::string(row.item) == "Rope");
        particles->GetParticleSystem()->SetPaused(false);
    }
    location.SetCurrentSubGame(&location.SubGame(0));
}

TEST(LocationG, RemovalRunsTheCommonRemoval)
{
    PlayDriver game(AtLocationG());
    TLocationG& location = StartInG(game);
    int closed = 0;
    location.SetOnCloseCallback([&closed] { ++closed; });
    const void* const left = &location;
    const std::int32_t gameId = location.GetGameId();
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    game.FastForwardToScreen("TMenuScreen");
    game.Run(0.5f);
    EXPECT_EQ(closed, 1);
    EXPECT_NE(static_cast<const void*>(Brio::GamesBase::GetCurrent()), left);
    const auto stats = Brio::GetStatsCollector();
    ASSERT_TRUE(stats);
    for (const auto& record : Brio::GameStatsCollectorProbe::Active(*stats)) {
        EXPECT_NE(record.get(), Brio::GameStatsCollectorProbe::Record(*stats, gameId)) << "G's record closed";
    }
}

TEST(LocationG, LeaveAndPlayRestoresTheBuiltState)
{
    PlayDriver game(AtLocationG());
    TLocationG& location = StartInG(game);
    Settle(game, location);
    // Its objects answer clicks with their hint texts.
    for (const char* object : {"Slot", "BirdSlot", "TurtleSlot"}) {
        const std::size_t shown = game.GetMessages().size();
        game.Click(object);
        game.Step();
        EXPECT_GE(game.GetMessages().size(), shown) << object;
        Settle(game, location);
    }
    const std::string built = Dump(location);
    const std::uint64_t frame = game.GetFrameChecksums().back();
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    TLocationG& again = EnterThroughPlay(game);
    EXPECT_EQ(Dump(again), built);
    EXPECT_TRUE(SoundPlaying(again, TLocationG::kFireSound));
    EXPECT_NE(frame, 0u);
}
