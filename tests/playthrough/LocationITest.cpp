// Location I played in the real game on its generated data, entered with "Play" on a profile
// whose current location is "TLocationI": the fresh build of its three sub-scenes and two
// hidden-object searches, its hints, its save, the walks, the trap, the doors, the barrel and
// the bridge, the roots, the raft, the loops and the way out through cutscene 7 to location J.

#include "support/game/PlayDriver.h"

#include "framework/core/Random.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/app/LocationFactory.h"
#include "game/core/HOSubgame.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hints/HintRules.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/i/TLocationI.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "game/minigames/pipes/RotateGame.h"
#include "game/minigames/sliders/SlidersMinigame.h"
#include "game/minigames/trap/TrapMiniGame.h"
#include "game/screens/MenuScreen.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/StateDump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using Brio::TLocationI;
using BrioTest::Aim;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;

namespace {

BrioTest::PlayOptions AtLocationI()
{
    BrioTest::PlayOptions options;
    Brio::ProfileSeed seed;
    seed.location = TLocationI::kClassName;
    options.profile = seed;
    return options;
}

TLocationI* Location(PlayDriver& game)
{
    return dynamic_cast<TLocationI*>(game.TopScreen());
}

TLocationI& WaitForBuilt(PlayDriver& game)
{
    game.FastForwardUntil(
        [&game] {
            TLocationI* location = Location(game);
            return location && location->IsSceneReady() && !location->IsLoadPending() && !location->IsSavePending();
        },
        "location I built");
    game.Run(0.5f);
    return *Location(game);
}

TLocationI& EnterThroughPlay(PlayDriver& game)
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

// The game started in the menu, the seeded player selected, I entered with "Play".
TLocationI& StartInI(PlayDriver& game)
{
    TLocationI::ResetAmbientFirstRuns();
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    EXPECT_TRUE(Brio::SelectPlayerProfile(L"Tester"));
    return EnterThroughPlay(game);
}

// The loops are not saved and start again with new delays after a load: left out.
std::string Dump(const TLocationI& location)
{
    std::istringstream lines(BrioTest::DumpLocationState(location, location.DescribeOwnFields()));
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("command (unregistered)", 0) != 0 && line.rfind("command TLocationI::m", 0) != 0 &&
            line != "command (none) in 0")
            kept += line + "\n";
    return kept;
}

void Settle(PlayDriver& game, TLocationI& location)
{
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    game.WaitUntil(
        [&] {
            return !location.IsTutorialVisible() && !location.IsMessageVisible() && (!hud || !hud->IsClosing()) &&
                   !location.IsOverlayShown();
        },
        "nothing over the scene", 120.0f);
}

void LeaveAndPlay(PlayDriver& game)
{
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
}

std::vector<boost::shared_ptr<Brio::BaseObject>> Contents(TLocationI::sSubGame& subGame)
{
    std::vector<boost::shared_ptr<Brio::BaseObject>> objects;
    if (subGame.container)
        subGame.container->GetObjects(objects);
    return objects;
}

int CountItems(TLocationI::sSubGame& subGame, const std::string& name)
{
    int count = 0;
    for (const auto& object : Contents(subGame))
        if (auto item = boost::dynamic_pointer_cast<Brio::Item>(object); item && item->GetName() == name)
            ++count;
    return count;
}

boost::shared_ptr<Brio::Item> FindItem(TLocationI::sSubGame& subGame, const std::string& name)
{
    for (const auto& object : Contents(subGame))
        if (auto item = boost::dynamic_pointer_cast<Brio::Item>(object); item && item->GetName() == name)
            return item;
    return nullptr;
}

boost::shared_ptr<Brio::ActiveObject> FindObject(TLocationI::sSubGame& subGame, const std::string& name)
{
    for (const boost::shared_ptr<Brio::BaseObject>& object : subGame.objects)
        if (auto active = boost::dynamic_pointer_cast<Brio::ActiveObject>(object); active && active->GetName() == name)
            return active;
    return nullptr;
}

int CountObjects(TLocationI::sSubGame& subGame, const std::string& name)
{
    int count = 0;
    for (const boost::shared_ptr<Brio::BaseObject>& object : subGame.objects)
        if (object && object->GetName() == name)
            ++count;
    return count;
}

bool InInventory(const TLocationI& location, const std::string& name)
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

// An arrow is shown while its clip's picture is.
bool ArrowShown(TLocationI::sSubGame& subGame, const std::string& name)
{
    const auto image = subGame.scene->GetContentAs<Brio::TImageExRenderable>("_root." + name);
    const auto clip = subGame.scene->GetClip("_root." + name);
    return clip && clip->IsVisible() && (!image || image->IsVisible());
}

bool ClipVisible(TLocationI::sSubGame& subGame, const std::string& path)
{
    const auto image = subGame.scene->GetContentAs<Brio::TImageExRenderable>(path);
    return image && image->IsVisible();
}

std::vector<ExpectedMiss> ExpectedMisses()
{
    std::vector<ExpectedMiss> expected = BrioTest::ExpectedMisses(BrioTest::DescribedLocation(TLocationI::kClassName));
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

} // namespace

TEST(LocationI, FreshBuild)
{
    PlayDriver game(AtLocationI());
    TLocationI& location = StartInI(game);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationI"}));
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGame(0));

    // Each sub-scene's objects with their handlers: (sub-scene, object, click, use, active).
    const struct {
        int subGame;
        const char* object;
        bool click;
        bool use;
        bool active;
    } objects[] = {
        {0, "I2Door", true, false, true},       {0, "I3Door", true, false, true},
        {0, "BrokenStals", true, false, true},  {0, "Barrel", false, true, true},
        {0, "I1Trace", true, false, true},      {0, "BigRockTrigg", false, false, false},
        {0, "Statute1", false, true, true},     {0, "Statute2", false, true, true},
        {0, "Statute3", false, true, true},     {1, "Cliff", false, false, true},
        {1, "Shelf", true, false, true},        {1, "Roots", false, true, true},
        {1, "Island", false, false, true},      {1, "Bridge", false, true, true},
        {1, "Stairs", false, false, true},      {1, "Gate", false, false, true},
        {1, "Relief", false, false, true},      {1, "PlankTrigg", false, false, true},
        {2, "I1Trigg", true, false, true},      {2, "Cliff", false, false, true},
        {2, "I3Island", true, true, true},      {2, "Island2", true, true, false},
        {2, "BigIsland", false, true, true},    {2, "MovedRaft", false, false, false},
        {2, "Bridge", false, true, true},       {2, "I3Gate", true, false, true},
        {2, "Stairs", false, false, true},      {2, "RootTrigg", false, true, true},
        {2, "Relief", true, true, true},
    };
    for (const auto& row : objects) {
        SCOPED_TRACE(std::string("I") + std::to_string(row.subGame + 1) + " " + row.object);
        const auto object = FindObject(location.SubGame(row.subGame), row.object);
        ASSERT_TRUE(object);
        EXPECT_EQ(CountObjects(location.SubGame(row.subGame), row.object), 1);
        EXPECT_EQ(!object->GetClickHandler().empty(), row.click);
        EXPECT_EQ(!object->GetUseHandler().empty(), row.use);
        EXPECT_EQ(object->IsActive(), row.active);
    }
    for (const char* kept : {"I2Door", "I3Door", "PlankTrigg", "BigRockTrigg", "BrokenStals", "I3Island", "Island2",
                             "MovedRaft", "Stairs", "Statute1", "Statute2", "Statute3", "I3Gate", "Relief", "I1Trace",
                             "I1Trigg"})
        EXPECT_TRUE(location.GetObjectRef(kept)) << kept;
    EXPECT_EQ(location.GetObjectRef("Stairs"), FindObject(location.SubGame(2), "Stairs"));
    EXPECT_EQ(location.GetObjectRef("Relief"), FindObject(location.SubGame(2), "Relief"));

    // The pointers: the trap's on, the doors' off; the arrows back to I1 on, the others off.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(location.GetPointer(i)) << i;
    EXPECT_TRUE(location.GetPointer(0)->IsEnabled());
    EXPECT_FALSE(location.GetPointer(1)->IsEnabled());
    EXPECT_FALSE(location.GetPointer(2)->IsEnabled());
    EXPECT_FALSE(location.GetGatePointer());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(location.GetArrow(i)) << i;
    EXPECT_FALSE(ArrowShown(location.SubGame(0), "ArrowI2"));
    EXPECT_FALSE(ArrowShown(location.SubGame(0), "ArrowI3"));
    EXPECT_TRUE(ArrowShown(location.SubGame(1), "ArrowI1"));
    EXPECT_TRUE(ArrowShown(location.SubGame(2), "ArrowI1"));
    EXPECT_FALSE(ArrowShown(location.SubGame(2), "ArrowJ"));

    // The items: the machete in the inventory with its animation, one plank in I2, one stone in I3.
    EXPECT_TRUE(InInventory(location, "Machete"));
    EXPECT_EQ(CountItems(location.SubGame(1), "LongPlank"), 1);
    EXPECT_EQ(CountItems(location.SubGame(2), "Stone"), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CountItems(location.SubGame(i), "Board"), 0);

    // Every flag and counter 0; the notebook knows I1.
    EXPECT_THAT(location.DescribeOwnFields(),
                testing::StartsWith("stals won 0, gates open 00, trap won 0, reserved 0, trap opened 0, trace 0, "
                                    "I3 allowed 0\nboards 0, spare 0, cenote won 0, islands 0, stick 0, crossed 0, "
                                    "barrel 0\n"));
    Brio::NotebookInfo* notebook = game.App().GetNotebookInfo();
    ASSERT_TRUE(notebook);
    EXPECT_THAT(notebook->ListDiscoveredLocations(), testing::Contains(std::string("I1")));

    // The two searches are the fourth and fifth sub-games, each with its list read from its file.
    ASSERT_EQ(location.GetSubGames().size(), 5u);
    EXPECT_EQ(location.GetSubGames()[3], &location.Stalactites().GetSubGame());
    EXPECT_EQ(location.GetSubGames()[4], &location.Cenote().GetSubGame());
    for (Brio::HOSubgame* search : {&location.Stalactites(), &location.Cenote()}) {
        EXPECT_TRUE(search->IsSetUp());
        ASSERT_TRUE(search->GetList());
        EXPECT_EQ(search->GetElements().size(), 7u);
        EXPECT_FALSE(search->IsRunning());
    }
    EXPECT_EQ(location.Stalactites().GetList()->GetRemaining(), 7);
    EXPECT_EQ(location.Cenote().GetList()->GetRemaining(), 7);

    // The hint table: the searches' pick hints, then its 21 rows, the first four kept and open.
    const int searchHints = 14;
    ASSERT_EQ(location.GetHintCount(), searchHints + 21);
    const std::vector<int> indices = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170};
    for (std::size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(location.GetHint(searchHints + static_cast<int>(i))->GetIndex(), indices[i]) << "row " << i + 1;
    for (int i = 17; i < 21; ++i)
        EXPECT_EQ(location.GetHint(searchHints + i)->GetIndex(), 4095) << "row " << i + 1;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(location.GetKeptHint(i), location.GetHint(searchHints + i)) << i;
        EXPECT_EQ(location.GetKeptHint(i)->GetCount(), 99999) << i;
    }
    EXPECT_TRUE(location.GetCryticMoments());

    const auto missed = game.GetUnexpectedLookups(ExpectedMisses());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}
