// Location L played in the real game on its generated data, entered with "Play" on a profile
// whose current location is "TLocationL": cutscene 9 once per profile, the fresh build, its hint
// rules, the puzzle chain and its warnings, the chest's rotate reports, the save's round trips,
// the end (cutscene 10, the credits, the reset of the player's progress) and the walkthrough
// from the entry back to the main menu, where "Play" starts a new game.

#include "support/game/LocationPlay.h"
#include "support/game/PlayDriver.h"

#include "game/minigames/pipes/PipesTestSupport.h"

#include "framework/core/BrioAppBase.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Command.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/core/MinigamePointer.h"
#include "game/core/MinigameSolution.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hints/HintRules.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/a/TLocationA.h"
#include "game/locations/l/TLocationL.h"
#include "game/minigames/pipes/RotateGame.h"
#include "game/minigames/trap/TrapLevel.h"
#include "game/minigames/trap/TrapMiniGame.h"
#include "game/screens/MenuScreen.h"
#include "game/trophies/TrophyBase.h"
#include "support/game/StateDump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

using Brio::TLocationL;
using BrioTest::Aim;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;

namespace {

// The location's state without its pending commands, whose times run on (Commands below).
std::string Dump(const TLocationL& location)
{
    return BrioTest::DumpWithoutCommands(location, location.DescribeOwnFields());
}

// How many of the location's pending commands call each registered member.
std::map<std::string, int> Commands(const TLocationL& location)
{
    std::istringstream in(BrioTest::DumpLocationState(location, location.DescribeOwnFields()));
    std::map<std::string, int> counts;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("command TLocationL::", 0) == 0)
            ++counts[line.substr(8, line.find(' ', 8) - 8)];
    return counts;
}

TLocationL* Location(PlayDriver& game)
{
    return BrioTest::LocationOnTop<TLocationL>(game);
}

// Until L, built under cutscene 9 or after the fade time, is on top.
TLocationL& WaitForL(PlayDriver& game)
{
    game.FastForwardUntil([&] { return Location(game) != nullptr; }, "L on top", 60.0f);
    return BrioTest::WaitForBuilt<TLocationL>(game);
}

// L entered with "Play" from the main menu.
TLocationL& EnterL(PlayDriver& game)
{
    BrioTest::ClickPlay(game);
    return WaitForL(game);
}

// The game in the menu with the seeded player, then L entered with "Play".
TLocationL& StartInL(PlayDriver& game)
{
    BrioTest::StartToMenu(game);
    return EnterL(game);
}

bool Active(const TLocationL& location, const std::string& name)
{
    const auto object = BrioTest::FindObject(const_cast<TLocationL&>(location).SubGameL1(), name);
    return object && object->IsActive();
}

std::vector<std::string> ActiveObjects(TLocationL& location)
{
    std::vector<std::string> names;
    for (const char* name : {"L1Toolbox", "L1Doormat", "L1Doormat2", "L1Chest", "L1Figures", "L1Doors2", "L1Fence",
                             "L1Doors"})
        if (Active(location, name))
            names.push_back(name);
    return names;
}

boost::shared_ptr<Brio::Item> MakeItem(TLocationL& location, const std::string& name)
{
    auto item = Brio::Item::Create(name.c_str(), "_root", location.SubGameL1().scene, nullptr, nullptr, nullptr, "", "");
    item->SetType(name);
    return item;
}

boost::shared_ptr<Brio::ActiveObject> Object(TLocationL& location, const std::string& name)
{
    return BrioTest::FindObject(location.SubGameL1(), name);
}

std::string SceneText(TLocationL& location, const std::string& variable)
{
    return location.SubGameL1().scene->GetVarString(variable, "");
}

std::uint64_t Checkpoint(PlayDriver& game)
{
    game.Step(1);
    return game.GetFrameChecksums().back();
}

std::vector<ExpectedMiss> ExpectedMisses()
{
    return BrioTest::LocationExpectedMisses(TLocationL::kClassName);
}

} // namespace

TEST(LocationL, FirstEntryShowsCutscene9OnceAndBuildsBeneathIt)
{
    PlayDriver game(BrioTest::AtLocation(TLocationL::kClassName));
    BrioTest::StartToMenu(game);
    BrioTest::ClickPlay(game);
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "cutscene 9", 30.0f);
    EXPECT_TRUE(Brio::GetCurrentPlayerProfile()->GetBool("CutsceneL_completed", false)) << "set when queued";
    TLocationL& location = WaitForL(game);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationL"}));

    // Only the toolbox, the doormat and the double door take clicks and items.
    EXPECT_EQ(ActiveObjects(location), (std::vector<std::string>{"L1Toolbox", "L1Doormat", "L1Doors"}));
    EXPECT_TRUE(BrioTest::InInventory(location, "Machete"));
    EXPECT_FALSE(location.GetChestPointer());
    EXPECT_FALSE(location.GetDoorPointer());

    // The hint rules in their order; the chest's and the inner door's kept.
    ASSERT_EQ(location.GetHintCount(), 8);
    const int indices[] = {10, 20, 30, 40, 50, 60, 70, 80};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(location.GetHint(i)->GetIndex(), indices[i]) << "hint " << i + 1;
    EXPECT_EQ(location.GetChestHint(), location.GetHint(5));
    EXPECT_EQ(location.GetDoorHint(), location.GetHint(6));
    EXPECT_EQ(location.GetChestHint()->GetCount(), 9999);
    // The chest's and the door's rules wait for the pincers on the fence.
    location.GetActionFlags().fill(0);
    EXPECT_FALSE(location.GetHint(5)->IsConditionMet());
    EXPECT_FALSE(location.GetHint(6)->IsConditionMet());
    location.GetActionFlags()[50] = 1;
    EXPECT_TRUE(location.GetHint(5)->IsConditionMet());
    EXPECT_TRUE(location.GetHint(6)->IsConditionMet());
    location.GetActionFlags()[50] = 0;

    const auto missed = game.GetUnexpectedLookups(ExpectedMisses());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);

    // A second entry: no cutscene, the scene built after the fade time.
    BrioTest::LeaveThroughExit(game);
    BrioTest::ClickPlay(game);
    game.FastForwardUntil([&] { return Location(game) != nullptr; }, "L again");
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationL"}));
    WaitForL(game);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationL"}));
}
