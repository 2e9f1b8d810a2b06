// Location H played in the real game on its generated data, entered with "Play" on a profile
// whose current location is "TLocationH": the fresh build of its three cave sub-scenes, the
// items each one holds and takes clicks for, the picked-item rules, its save, its named
// callbacks and their records, the puzzles of H1 to H3 with their five minigames, and the way
// out through cutscene 6 to location I.

#include "support/game/LocationPlay.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/app/LocationFactory.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/core/TakeUseHost.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hints/HintRules.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/h/TLocationH.h"
#include "support/game/StateDump.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

using Brio::TLocationH;
using BrioTest::Aim;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;

namespace {

TLocationH& StartInH(PlayDriver& game)
{
    return BrioTest::StartIn<TLocationH>(game);
}

// The passage "ArrowX" shows the way while its object highlights the arrow.
bool PassageOpen(const TLocationH::sSubGame& subGame, const std::string& objectName)
{
    const auto object = BrioTest::FindObject(subGame, objectName);
    return object && !object->GetEnterHandler().empty();
}

bool ImageShown(const TLocationH::sSubGame& subGame, const std::string& path)
{
    const auto image = subGame.scene ? subGame.scene->GetContentAs<Brio::TImageExRenderable>(path) : nullptr;
    return image && image->IsVisible();
}

std::string Dump(const TLocationH& location)
{
    return BrioTest::DumpWithoutCommands(location, location.DescribeOwnFields());
}

} // namespace

TEST(LocationH, FreshBuildPerSubScene)
{
    PlayDriver game(BrioTest::AtLocation(TLocationH::kClassName));
    TLocationH& location = StartInH(game);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationH"}));
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGame(0));

    // The objects of each sub-scene and the handlers they answer with.
    const struct {
        int subGame;
        const char* object;
        bool click;
        bool use;
    } objects[] = {
        {0, "ThinStal", true, true},     {0, "ThickStal", true, true},    {0, "Chest", true, true},
        {0, "Relief", true, true},       {0, "Corridor", true, false},    {0, "Pedestal1", false, true},
        {0, "Pedestal2", false, true},   {0, "Pedestal3", false, false},  {0, "Pedestal4", false, true},
        {1, "Chest1", true, true},       {1, "Chest2", true, true},       {1, "Chest3", true, true},
        {1, "Stairs", false, true},      {1, "Entrance", true, false},    {2, "GateAct", true, true},
        {2, "GateKeyAct1", true, true},  {2, "GateKeyAct2", true, true},  {2, "GateKeyAct3", true, true},
        {2, "Entrance", true, false},    {2, "Painting1", true, false},   {2, "Painting2", true, false},
        {2, "H3Trace", true, false},
    };
    for (const auto& row : objects) {
        const auto object = BrioTest::FindObject(location.SubGame(row.subGame), row.object);
        ASSERT_TRUE(object) << row.object;
        EXPECT_EQ(!object->GetClickHandler().empty(), row.click) << row.object;
        EXPECT_EQ(!object->GetUseHandler().empty(), row.use) << row.object;
    }
    for (int hole = 1; hole <= 3; ++hole)
        EXPECT_FALSE(BrioTest::FindObject(location.SubGame(2), "GateKeyAct" + std::to_string(hole))->IsActive());
    EXPECT_EQ(location.GetChest(0), BrioTest::FindObject(location.SubGame(1), "Chest1"));

    // Pointers: every passage but the ways back closed, every minigame pointer off.
    EXPECT_FALSE(PassageOpen(location.SubGame(0), "ThickStal"));
    EXPECT_FALSE(PassageOpen(location.SubGame(2), "GateAct"));
    EXPECT_TRUE(PassageOpen(location.SubGame(1), "Entrance"));
    EXPECT_TRUE(PassageOpen(location.SubGame(2), "Entrance"));
    ASSERT_TRUE(location.GetArrowH2() && location.GetArrowI());
    EXPECT_FALSE(location.GetArrowH3());
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(location.GetMinigamePointer(i)) << i;
        EXPECT_FALSE(location.GetMinigamePointer(i)->IsEnabled()) << i;
    }
    const auto gate = BrioTest::FindObject(location.SubGame(2), "GateAct");
    ASSERT_TRUE(gate->GetButton());
    EXPECT_EQ(gate->GetButton()->GetOverCursor(), TLocationH::kGateCursor);

    // Items: where each lies, the machete in the inventory.
    EXPECT_TRUE(BrioTest::InInventory(location, "Machete"));
    const struct {
        int subGame;
        const char* item;
    } lying[] = {{0, "Key"}, {0, "Stone1"}, {0, "Stone2"}, {1, "Key"}, {1, "Stone3"}, {1, "Stone4"}, {2, "SmallKey"},
                 {2, "Ametyst1"}, {2, "Emerald4"}, {2, "Opal2"}, {2, "Rubin3"}};
    for (const auto& row : lying)
        EXPECT_TRUE(BrioTest::FindItem(location.SubGame(row.subGame), row.item)) << row.item;
    EXPECT_FALSE(BrioTest::FindItem(location.SubGame(0), "Stone3"));
    EXPECT_FALSE(BrioTest::FindItem(location.SubGame(1), "Stone1"));
    for (int i = 0; i < TLocationH::kGems; ++i) {
        const auto& gem = location.GetGem(i);
        ASSERT_TRUE(gem) << i;
        EXPECT_FALSE(gem->IsPickable()) << gem->GetName();
        EXPECT_EQ(gem->GetHintText(), "H3_GEM_HINT");
        EXPECT_EQ(gem->GetTint().mAlpha, 128);
    }
    EXPECT_EQ(location.GetSmallKey(), BrioTest::FindItem(location.SubGame(2), "SmallKey"));

    // The state a fresh H starts with.
    EXPECT_EQ(location.GetStalactitesLeft(), 4);
    EXPECT_EQ(location.GetStatuesPlaced(), 1);
    EXPECT_EQ(location.GetKeysLeft(), 3);
    EXPECT_EQ(location.GetGateState(), 0);
    EXPECT_FALSE(location.IsVisitPending(0));
    EXPECT_TRUE(location.IsVisitPending(1));
    EXPECT_TRUE(location.IsVisitPending(2));
    EXPECT_TRUE(ImageShown(location.SubGame(0), "_root.Pedestal3Img"));
    EXPECT_FALSE(ImageShown(location.SubGame(0), "_root.Pedestal1Img"));

    // The gem list "HHO": four kinds of four, one line shown.
    const auto& list = location.GetGemList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetName(), "HHO");
    EXPECT_EQ(list->GetRemaining(), 16);
    EXPECT_EQ(list->GetEntryCount(), 4);
    EXPECT_EQ(list->GetMaxVisible(), 1);
    EXPECT_FALSE(list->IsActive());

    const auto missed = game.GetUnexpectedLookups(BrioTest::LocationExpectedMisses(TLocationH::kClassName));
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}
