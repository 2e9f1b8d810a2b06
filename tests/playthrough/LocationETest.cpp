// Location E played in the real game on its generated data, entered with "Play" on a profile
// whose current location is "TLocationE": the fresh build of its five sub-scenes, its hints,
// the items its lists take, its save, the sub-scene switch with the ambience, the puzzles of
// E1 to E5 and the way out through cutscene 4 to location F, played whole by the player's input
// as E's segment of the whole game's run.

#include "LocationEItems.h"
#include "SegmentMinigames.h"
#include "SegmentSteps.h"
#include "Segments.h"
#include "support/game/PlayDriver.h"

#include "framework/core/Random.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "framework/scene/BaseObject.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Fader.h"
#include "game/app/GameApp.h"
#include "game/app/LocationFactory.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/core/ProfileOperations.h"
#include "game/core/SceneControlHelper.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hints/HintRules.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "game/locations/e/TLocationE.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"
#include "game/minigames/sliders/SlidersMinigame.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/LocationPlay.h"
#include "support/game/StateDump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

using Brio::TLocationE;
using BrioTest::Aim;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;

namespace {

BrioTest::PlayOptions AtLocationE()
{
    return BrioTest::AtLocation(TLocationE::kClassName);
}

TLocationE* LocationE(PlayDriver& game)
{
    return BrioTest::LocationOnTop<TLocationE>(game);
}

// The game started in the menu, the seeded player selected, E entered with "Play".
TLocationE& StartInEThroughMenu(PlayDriver& game)
{
    TLocationE::ResetAmbientFirstRuns();
    return BrioTest::StartIn<TLocationE>(game);
}

// The ambient timers are not saved and start again with new delays after a load: left out.
std::string DumpE(const TLocationE& location)
{
    std::istringstream lines(BrioTest::DumpLocationState(location, location.DescribeOwnFields()));
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("command (unregistered)", 0) != 0 && line != "command (none) in 0")
            kept += line + "\n";
    return kept;
}

void SettleE(PlayDriver& game, TLocationE& location)
{
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    game.WaitUntil(
        [&] {
            return !location.IsTutorialVisible() && !location.IsMessageVisible() && (!hud || !hud->IsClosing()) &&
                   !location.IsOverlayShown();
        },
        "nothing over the scene", 120.0f);
}

// The item of the sub-scene's container with that name.
boost::shared_ptr<Brio::Item> FindItem(TLocationE::sSubGame& subGame, const std::string& name)
{
    std::vector<boost::shared_ptr<Brio::BaseObject>> objects;
    if (subGame.container)
        subGame.container->GetObjects(objects);
    for (const boost::shared_ptr<Brio::BaseObject>& object : objects)
        if (auto item = boost::dynamic_pointer_cast<Brio::Item>(object); item && item->GetName() == name)
            return item;
    return nullptr;
}

std::vector<ExpectedMiss> ExpectedMissesE()
{
    std::vector<ExpectedMiss> expected = BrioTest::ExpectedMisses(BrioTest::DescribedLocation(TLocationE::kClassName));
    const std::vector<ExpectedMiss> common = {
        {Brio::LookupKind::Resource, "SND_COMMON_*", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::File, "SND_COMMON_*", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::Resource, "COMMON_SIGN_SPARKLE", "not in the common data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_COMMON_ITEM_PICK_UP", "not in the common data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_ITEM_FLOATING", "not in the common data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_COMMON_GLIMMERING", "not in the common data yet"},
        {Brio::LookupKind::File, "properties\\localized\\Tutorial.xml", "the common tutorial texts are not in the demo data yet"},
    };
    expected.insert(expected.end(), common.begin(), common.end());
    return expected;
}

} // namespace

TEST(LocationE, FreshBuild)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationE"}));
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGame(0));

    // The items of each sub-scene.
    EXPECT_TRUE(BrioTest::InInventory(location, "Machete"));
    const struct {
        int subGame;
        const char* item;
    } lying[] = {{0, "Statute"}, {0, "Scale"}, {1, "Hammer"}, {1, "Hat"}, {2, "Bowl"}, {2, "Figure"}};
    for (const auto& row : lying)
        EXPECT_TRUE(FindItem(location.SubGame(row.subGame), row.item)) << row.item;
    const auto hammer = FindItem(location.SubGame(1), "Hammer");
    ASSERT_TRUE(hammer);
    EXPECT_FALSE(hammer->GetUseAnimation().empty());
    const auto figure = FindItem(location.SubGame(2), "Figure");
    ASSERT_TRUE(figure);
    EXPECT_EQ(location.GetFigure(), figure);
    EXPECT_FALSE(figure->IsPickable());
    EXPECT_EQ(figure->GetParentPath(), "_root.TableCenter");

    // The lists: 16 and 12, one entry shown at a time.
    ASSERT_TRUE(location.GetE5List() && location.GetE4List());
    EXPECT_EQ(location.GetE5List()->GetRemaining(), 16);
    EXPECT_EQ(location.GetE4List()->GetRemaining(), 12);
    EXPECT_EQ(location.GetE5List()->GetMaxVisible(), 1);
    EXPECT_EQ(location.GetE4List()->GetMaxVisible(), 1);
    EXPECT_EQ(location.GetE4Items().size(), 12u);
    for (const auto& item : location.GetE4Items()) {
        EXPECT_FALSE(item->IsPickable()) << item->GetName();
        EXPECT_FALSE(item->IsGlimmering()) << item->GetName();
    }
    for (const char* name : {"R1", "RR4", "G2", "Y3"}) {
        const auto item = FindItem(location.SubGame(4), name);
        ASSERT_TRUE(item) << name;
        EXPECT_TRUE(item->IsPickable()) << name;
        EXPECT_FALSE(item->IsGlimmering()) << name;
    }

    // Only the passage to E2 and the four ways back are open; the gates are closed.
    EXPECT_TRUE(BrioTest::PassageOpen(location.SubGame(0), "E1GotoE2"));
    for (const char* closed : {"E1Lianas", "E1Gate1", "E1Gate2", "E1Gate3"})
        EXPECT_FALSE(BrioTest::PassageOpen(location.SubGame(0), closed)) << closed;
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(BrioTest::PassageOpen(location.SubGame(i), "E" + std::to_string(i + 1) + "GotoE1")) << i;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(location.GetGatePointer(i));
        EXPECT_FALSE(location.GetGatePointer(i)->IsEnabled()) << i;
    }
    const auto slot = location.GetButton();
    ASSERT_TRUE(slot);
    EXPECT_TRUE(slot->GetSnapItem());
    EXPECT_FALSE(slot->GetParticleOnCorrect());
    EXPECT_EQ(location.GetBalanceHitsLeft(), 5);
    EXPECT_TRUE(location.IsTableLianas());
    EXPECT_FALSE(location.IsSubSceneUnvisited(0));
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(location.IsSubSceneUnvisited(i)) << i;

    const auto missed = game.GetUnexpectedLookups(ExpectedMissesE());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

TEST(LocationE, HintListAndItsConditions)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    ASSERT_EQ(location.GetHintCount(), 66);
    const std::vector<int> indices = {5,   6,   10,  20,  30,  35,  31,  40,  50,  60,  65,  70,  80,  90,  91,  92,  93,
                                      94,  95,  96,  97,  98,  100, 101, 102, 103, 104, 105, 106, 107, 108, 110, 120, 130,
                                      140, 150, 160, 170, 180, 190, 200, 205, 210, 211, 212, 213, 214, 215, 216, 217, 218,
                                      219, 220, 221, 222, 223, 230, 240};
    for (std::size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(location.GetHint(static_cast<int>(i))->GetIndex(), indices[i]) << "hint " << i + 1;
    for (int i = 58; i < 66; ++i)
        EXPECT_EQ(location.GetHint(i)->GetIndex(), 4095) << "hint " << i + 1;

    // The conditions over the action flags: (hint number, flags set, holds).
    const struct {
        int hint;
        std::vector<int> flags;
        bool holds;
    } cases[] = {
        {1, {}, true},          {1, {6}, false},        {2, {5}, false},        {8, {}, false},
        {8, {20}, true},        {9, {40}, false},       {9, {40, 30}, true},    {10, {50}, false},
        {10, {50, 31}, true},   {12, {65}, false},      {12, {5, 65}, true},    {12, {6, 65}, true},
        {40, {140, 150, 160}, false}, {40, {140, 150, 160, 180}, true}, {42, {190}, true},
        {42, {190, 210}, false}, {43, {190, 205}, false}, {44, {}, false},     {44, {205}, true},
        {56, {210}, true},      {53, {}, true},         {41, {190}, true},
    };
    for (const auto& row : cases) {
        location.GetActionFlags().fill(0);
        for (int flag : row.flags)
            location.GetActionFlags()[static_cast<std::size_t>(flag)] = 1;
        EXPECT_EQ(location.GetHint(row.hint - 1)->IsConditionMet(), row.holds) << "hint " << row.hint;
    }
}

namespace {

using BrioTest::ClipVisible;
using BrioTest::MakeItem;

void SwitchTo(TLocationE& location, int index)
{
    location.SwitchSubGame(location.SubGame(index));
}

} // namespace

TEST(LocationE, ItemsTakenGoToTheListsOfTheirSubScene)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    const auto take = [&](int subGame, const std::string& name) {
        location.SetCurrentSubGame(&location.SubGame(subGame));
        location.GetHeldItem() = MakeItem(location, name);
        location.OnItemTaken();
        const bool collected = !location.GetHeldItem();
        location.GetHeldItem().reset();
        return collected;
    };
    location.GetE5List()->Activate();
    location.GetE4List()->Activate();
    // (sub-scene, item, collected by a list)
    const struct {
        int subGame;
        const char* item;
        bool collected;
    } cases[] = {{0, "R1", false}, {1, "R2", false}, {2, "G1", false}, {3, "Y1", false},
                 {4, "R3", true},  {4, "Bat1", false}, {3, "Bat2", true}, {0, "Bat3", false}};
    for (const auto& row : cases)
        EXPECT_EQ(take(row.subGame, row.item), row.collected) << row.item << " in E" << row.subGame + 1;

    // The chipped rock taken from the balance shows the empty balance, only in E2.
    TLocationE::sSubGame& e2 = location.SubGame(1);
    location.SetCurrentSubGame(&e2);
    location.mEnableImageA("_root.Balance4", true);
    location.mEnableImageA("_root.Balance2", false);
    take(0, "BetterRock");
    EXPECT_TRUE(ClipVisible(e2, "_root.Balance4"));
    take(1, "BetterRock");
    EXPECT_FALSE(ClipVisible(e2, "_root.Balance4"));
    EXPECT_FALSE(ClipVisible(e2, "_root.Rope4"));
    EXPECT_TRUE(ClipVisible(e2, "_root.Balance2"));

    // The axe's critical moment once, also across a save and a load.
    EXPECT_FALSE(location.IsAxeMomentShown());
    take(3, "Axe");
    EXPECT_TRUE(location.IsAxeMomentShown());
    location.SetCurrentSubGame(&location.SubGame(0));
    game.Run(5.0f);
    SettleE(game, location);
    const std::string played = DumpE(location);
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    TLocationE& again = BrioTest::EnterThroughPlay<TLocationE>(game);
    EXPECT_TRUE(again.IsAxeMomentShown());
    EXPECT_EQ(DumpE(again), played);
}

TEST(LocationE, MessageHiddenStartsTheE5ListInE5Only)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    const auto& list = location.GetE5List();
    location.OnTutorialClosed();
    EXPECT_FALSE(list->IsActive()) << "not in E5";
    location.SetCurrentSubGame(&location.SubGame(4));
    location.OnTutorialClosed();
    EXPECT_TRUE(list->IsActive());
    list->Finish(true);
    location.OnTutorialClosed();
    EXPECT_FALSE(list->IsActive()) << "finished";
}

TEST(LocationE, SubSceneSwitchWaterAndHiddenObjectModes)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    auto* hud = dynamic_cast<Brio::TMenuWidget*>(location.GetHud().get());
    ASSERT_TRUE(hud);

    // To E2 through its passage and back: the water loop on, then off.
    game.Click("E1GotoE2");
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGame(1));
    EXPECT_TRUE(location.IsWaterPlaying());
    EXPECT_FALSE(location.IsSubSceneUnvisited(1));
    SettleE(game, location);
    game.Click("E2GotoE1");
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGame(0));
    EXPECT_FALSE(location.IsWaterPlaying());

    // To the current sub-scene: nothing.
    const std::string before = DumpE(location);
    SwitchTo(location, 0);
    EXPECT_EQ(DumpE(location), before);

    // Into E5 unwon: the held machete back to the inventory, the list panel; out: the inventory.
    SettleE(game, location);
    game.PickItem("Machete");
    ASSERT_TRUE(location.GetHeldItem());
    location.mGotoE5(*location.GetGate(0));
    EXPECT_FALSE(location.GetHeldItem());
    EXPECT_FALSE(location.GetInventory()->IsActive());
    game.WaitUntil([&] { return location.GetE5List()->IsShown(); }, "the E5 list shown");
    EXPECT_EQ(hud->GetPanelMode(), 1);
    game.WaitUntil([&] { return location.GetE5List()->IsActive(); }, "the list started once its start hint is gone");
    SwitchTo(location, 0);
    game.WaitUntil([&] { return location.GetInventory()->IsActive(); }, "the inventory back");
    EXPECT_EQ(hud->GetPanelMode(), 0);

    // E3 and E4 without their searches keep the inventory.
    SwitchTo(location, 3);
    EXPECT_TRUE(location.GetInventory()->IsActive());
    SwitchTo(location, 2);
    EXPECT_TRUE(location.GetInventory()->IsActive());
}

TEST(LocationE, AmbienceTimersSurviveASaveOnce)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    const auto pendingOnce = [](TLocationE& where) {
        for (int i = 0; i < 3; ++i) {
            const auto& timer = where.GetAmbientTimer(i);
            ASSERT_TRUE(timer) << i;
            int count = 0;
            for (const auto& command : where.GetPendingCommands())
                count += command == timer ? 1 : 0;
            EXPECT_EQ(count, 1) << "timer " << i;
        }
    };
    pendingOnce(location);
    game.FastForward(30.0f);
    pendingOnce(location);
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    TLocationE& again = BrioTest::EnterThroughPlay<TLocationE>(game);
    pendingOnce(again);
}

TEST(LocationE, AnimalHeadsMoveEverySevenToTwelveSecondsInE1AndE2AndEveryFiveElsewhere)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    // The delay of the heads' next run, read as its timer is queued.
    const auto nextDelay = [&] {
        const auto timer = location.GetAmbientTimer(2);
        game.WaitUntil([&] { return location.GetAmbientTimer(2) != timer; }, "the heads' timer", 20.0f);
        return location.GetAmbientTimer(2)->GetDelay();
    };
    for (int run = 0; run < 3; ++run) {
        const float delay = nextDelay();
        EXPECT_GE(delay, 6.95f) << run;
        EXPECT_LE(delay, 12.0f) << run;
    }
    SwitchTo(location, 2);
    for (int run = 0; run < 2; ++run)
        EXPECT_NEAR(nextDelay(), 5.0f, 0.02f) << run;
}

TEST(LocationE, StatuesCompleteTwoPairsInAnyOrder)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    std::vector<int> order = {0, 1, 2, 3};
    const char* const items[] = {"Statute", "BowlWater", "Hat", "Fruits"};
    int orders = 0;
    do {
        // Built afresh, then the save of the fresh state read and written.
        location.RestartAfterFailedLoad();
        game.Step(2);
        SwitchTo(location, 2);
        const auto statue1 = BrioTest::FindObject(location.SubGame(2), "E3Statute1");
        const auto statue2 = BrioTest::FindObject(location.SubGame(2), "E3Statute2");
        ASSERT_TRUE(statue1 && statue2);
        std::vector<int> pairsAfter;
        for (int k : order) {
            auto item = MakeItem(location, items[k]);
            const auto result =
                k < 2 ? location.mE3Statute1Use(*statue1, item) : location.mE3Statute2Use(*statue2, item);
            EXPECT_EQ(result, Brio::USE_CORRECT);
            EXPECT_FALSE(item) << "consumed";
            pairsAfter.push_back(location.GetStatuesDone());
            if (location.GetStatuesDone() == 1) {
                EXPECT_EQ(BrioTest::FindObject(location.SubGame(2), "E3Pedestal")->GetHintText(),
                          location.SubGame(2).scene->GetVarString("PedestalHint2", ""));
            }
        }
        EXPECT_EQ(location.GetStatuesDone(), 2);
        EXPECT_EQ(pairsAfter.front(), 0);
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 24);

    // The table centre rises 52 px over 4 s; the figure is pickable 4 s later.
    const auto centre = location.SubGame(2).scene->GetTransform("_root.TableCenter");
    ASSERT_TRUE(centre);
    const float startY = centre->GetPosition().y;
    const auto figure = FindItem(location.SubGame(2), "Figure");
    ASSERT_TRUE(figure);
    EXPECT_FALSE(figure->IsPickable());
    game.Run(4.2f);
    EXPECT_NEAR(centre->GetPosition().y, startY - 52.0f, 1.0f);
    EXPECT_TRUE(figure->IsPickable());
    EXPECT_FALSE(location.GetFigure());
    EXPECT_EQ(BrioTest::FindObject(location.SubGame(2), "E3Pedestal")->GetHintText(),
              location.SubGame(2).scene->GetVarString("PedestalHint3", ""));
}

TEST(LocationE, TheShelfRoomsCarvingsAnswerAClickBeforeTheirSearch)
{
    // A stranger clicked the carved animals before the figure stood on a shelf and nothing
    // answered: each now says what it is and stays on the wall; once the search runs a click
    // gathers it.
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    location.mGotoE4(*location.GetGate(2));
    BrioTest::Settle(game, location);
    const struct {
        const char* type;
        const char* message;
    } carvings[] = {{"Bat", "message E4_BAT_HINT"},
                    {"Bird", "message E4_BIRD_HINT"},
                    {"Spider", "message E4_SPIDER_HINT"},
                    {"Snake", "message E4_SNAKE_HINT"}};
    for (const auto& [type, message] : carvings)
        for (int k = 1; k <= 3; ++k) {
            const std::string name = type + std::to_string(k);
            const auto shown = std::count(game.GetMessages().begin(), game.GetMessages().end(), message);
            BrioTest::ClickFree(game, location, name);
            game.Step();
            EXPECT_EQ(std::count(game.GetMessages().begin(), game.GetMessages().end(), message), shown + 1) << name;
            EXPECT_FALSE(location.GetHeldItem()) << name;
            EXPECT_TRUE(FindItem(location.SubGame(3), name)) << name;
            location.HideMessage();
        }

    auto figure = MakeItem(location, "Figure");
    ASSERT_EQ(location.mE4Shelf1Use(*BrioTest::FindObject(location.SubGame(3), "E4StoneShelf1"), figure),
              Brio::USE_CORRECT);
    game.WaitUntil([&] { return location.GetE4List()->IsActive(); }, "the E4 search");
    BrioTest::ClickFree(game, location, "Snake3");
    game.WaitUntil([&] { return location.GetE4List()->GetRemaining() == 11; }, "the snake gathered");
}

TEST(LocationE, SearchesOfE4AndE5GiveTheAxeAndTheFruits)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    auto* hud = dynamic_cast<Brio::TMenuWidget*>(location.GetHud().get());
    ASSERT_TRUE(hud);

    // The figure on a shelf starts the E4 search.
    location.mGotoE4(*location.GetGate(2));
    auto figure = MakeItem(location, "Figure");
    EXPECT_EQ(location.mE4Shelf2Use(*BrioTest::FindObject(location.SubGame(3), "E4StoneShelf2"), figure), Brio::USE_CORRECT);
    EXPECT_TRUE(location.IsE4SearchActive());
    EXPECT_TRUE(location.GetE4Items().empty());
    EXPECT_TRUE(FindItem(location.SubGame(3), "Bat1")->IsPickable());
    EXPECT_TRUE(location.GetE4List()->IsActive());
    game.WaitUntil([&] { return hud->GetPanelMode() == 1; }, "the list panel");

    // The finished list; the player goes to E5 meanwhile: the axe still lies in E4.
    for (const char* type : {"Bat", "Bird", "Spider", "Snake"})
        for (int k = 0; k < 3; ++k)
            location.GetE4List()->CountFound(type);
    game.WaitUntil([&] { return !location.IsE4SearchActive(); }, "the E4 search finished");
    location.mGotoE1(*location.GetGate(0));
    location.mGotoE5(*location.GetGate(0));
    game.Run(1.5f);
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGame(4));
    EXPECT_TRUE(FindItem(location.SubGame(3), "Axe"));
    EXPECT_FALSE(FindItem(location.SubGame(4), "Axe"));

    // E5: the finished list gives the fruits and ends the mode.
    for (const char* type : {"R", "RR", "G", "Y"})
        for (int k = 0; k < 4; ++k)
            location.GetE5List()->CountFound(type);
    game.WaitUntil([&] { return location.IsE5Won(); }, "the E5 search won");
    game.WaitUntil([&] { return BrioTest::InInventory(location, "Fruits"); }, "the fruits");
    game.WaitUntil([&] { return location.GetInventory()->IsActive() && hud->GetPanelMode() == 0; },
                   "the inventory back");
}

namespace {

// A lying item is hit on its picture's mask, and its picture is full enough that a click in its
// middle, the way the game's clicks find it, takes it.
void ExpectHitOnItsPictureInTheMiddle(const Brio::Item& item)
{
    EXPECT_TRUE(item.GetUseHitMask()) << item.GetName();
    EXPECT_TRUE(item.GetHitMask()) << item.GetName();
    const auto& button = item.GetButton();
    ASSERT_TRUE(button) << item.GetName();
    EXPECT_TRUE(button->IsPointVisible(button->mWidth / 2, button->mHeight / 2)) << item.GetName();
}

} // namespace

TEST(LocationE, WhatIsPutOrFoundShowsWhereItBelongsAndIsHitWhereItIsDrawn)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    const auto& e3 = location.SubGame(2).scene;
    const auto& e4 = location.SubGame(3).scene;

    // The offerings stay on their statues once given, instead of pulsing.
    SwitchTo(location, 2);
    const auto statue1 = BrioTest::FindObject(location.SubGame(2), "E3Statute1");
    const auto statue2 = BrioTest::FindObject(location.SubGame(2), "E3Statute2");
    ASSERT_TRUE(statue1 && statue2);
    auto hand = MakeItem(location, "Statute");
    auto hat = MakeItem(location, "Hat");
    location.mE3Statute1Use(*statue1, hand);
    location.mE3Statute2Use(*statue2, hat);
    game.Run(1.5f);
    for (const char* offering : {"_root.S1.StatueHand", "_root.S2.StatueHat"}) {
        const auto fader = e3->GetContentAs<Brio::TFaderInf>(offering);
        ASSERT_TRUE(fader) << offering;
        EXPECT_FALSE(fader->IsLooping()) << offering;
        EXPECT_NEAR(fader->GetAlpha(), 1.0f, 0.01f) << offering;
    }

    // The figure stands on the shelf that took it, whichever of the two.
    for (const char* shelfName : {"E4StoneShelf1", "E4StoneShelf2"}) {
        location.RestartAfterFailedLoad();
        game.Step(2);
        location.mGotoE4(*location.GetGate(2));
        const auto shelf = BrioTest::FindObject(location.SubGame(3), shelfName);
        ASSERT_TRUE(shelf);
        auto figure = MakeItem(location, "Figure");
        const auto use = shelfName == std::string("E4StoneShelf1") ? &TLocationE::mE4Shelf1Use : &TLocationE::mE4Shelf2Use;
        EXPECT_EQ((location.*use)(*shelf, figure), Brio::USE_CORRECT);
        const auto shown = location.SubGame(3).scene->GetTransform("_root.Figure");
        ASSERT_TRUE(shown);
        EXPECT_NEAR(shown->GetAbsolutePosition().x, shelf->GetPosition().x, 1.0f) << shelfName;
        EXPECT_NEAR(shown->GetAbsolutePosition().y, shelf->GetPosition().y, shelf->GetHeight() * 0.5f) << shelfName;
    }

    // The searches' things and the axe are hit on their pictures, which are full in the middle.
    for (int sub : {3, 4}) {
        std::vector<boost::shared_ptr<Brio::BaseObject>> objects;
        location.SubGame(sub).container->GetObjects(objects);
        for (const auto& object : objects)
            if (const auto item = boost::dynamic_pointer_cast<Brio::Item>(object))
                ExpectHitOnItsPictureInTheMiddle(*item);
    }
    for (const char* type : {"Bat", "Bird", "Spider", "Snake"})
        for (int k = 0; k < 3; ++k)
            location.GetE4List()->CountFound(type);
    game.WaitUntil([&] { return FindItem(location.SubGame(3), "Axe") != nullptr; }, "the axe");
    const auto axe = FindItem(location.SubGame(3), "Axe");
    ExpectHitOnItsPictureInTheMiddle(*axe);
    // Its glow shines on the sign where it lies.
    const auto glow = e4->GetTransform("_root.AxeGlow");
    ASSERT_TRUE(glow);
    EXPECT_NEAR(glow->GetAbsolutePosition().x, axe->GetPosition().x, 2.0f);
    EXPECT_NEAR(glow->GetAbsolutePosition().y, axe->GetPosition().y, 2.0f);
}

namespace {

// The end gate won and clicked (twice: it finishes once), the footprints seen or not.
void LeaveThroughTheEndGate(PlayDriver& game, TLocationE& location, bool footprintsSeen)
{
    location.mE1WinSliders(1);
    location.mE1AxeFinal();
    if (footprintsSeen)
        location.mE1FootprintsClick(*BrioTest::FindObject(location.SubGame(0), "E1Footprints"));
    SettleE(game, location);
    location.mE1EndGateClick(*location.GetGate(1));
    location.mE1EndGateClick(*location.GetGate(1));
}

} // namespace

TEST(LocationE, EndCutsceneAndHandOverToF)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    std::vector<std::string> asked;
    game.App().GetLocationFactory().SetMaker("TLocationF", [&](Brio::IGameApp* app) -> std::shared_ptr<Brio::Widget> {
        asked.push_back("TLocationF");
        // Any location stands in for F here.
        return std::make_shared<TLocationE>(app);
    });
    LeaveThroughTheEndGate(game, location, true);
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "cutscene 4");
    EXPECT_EQ(location.GetCutscene4().get(), game.TopScreen());
    EXPECT_TRUE(location.GetSounds().empty()) << "E's sounds stopped";
    game.FastForwardUntil([&] { return !asked.empty(); }, "F asked of the factory");
    game.FastForwardUntil([&game] { return game.ScreenNames().size() == 2 && LocationE(game) != nullptr; }, "F pushed");
    EXPECT_EQ(asked, std::vector<std::string>{"TLocationF"});
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationE"}));
}

TEST(LocationE, WithoutFInTheBuildTheEndSaysSoAndKeepsTheSave)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    game.App().GetLocationFactory().SetMaker("TLocationF", Brio::LocationMaker());
    LeaveThroughTheEndGate(game, location, false);
    EXPECT_TRUE(location.IsFootprintsSeen()) << "shown on the way out";
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "cutscene 4", 60.0f);
    game.FastForwardToScreen("TMenuScreen", 60.0f);
    EXPECT_THAT(game.GetMessages(), testing::Contains(std::string("TLocationF is not part of this build yet")));
    EXPECT_EQ(game.ScreenNames(), std::vector<std::string>{"TMenuScreen"});
}

TEST(LocationE, RefusalsShowTheirMessage)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    using Use = Brio::eUseResult (TLocationE::*)(Brio::ActiveObject&, boost::shared_ptr<Brio::Item>&);
    const struct {
        int subGame;
        const char* object;
        Use handler;
        const char* item;
        Brio::eUseResult result;
    } cases[] = {
        {0, "E1Tree1", &TLocationE::mE1TreeUse, "Hammer", Brio::USE_WRONG},
        {0, "E1Tree2", &TLocationE::mE1TreeUse, "Axe", Brio::USE_WRONG},
        {0, "E1Tree3", &TLocationE::mE1TreeUse, "Scale", Brio::USE_NOT_HANDLED},
        {0, "E1Stones", &TLocationE::mE1StonesUse, "Hammer", Brio::USE_WRONG},
        {0, "E1Lianas", &TLocationE::mE1LianasUse, "Machete", Brio::USE_WRONG},
        {0, "E1Gate1", &TLocationE::mE1GatesTest, "Hammer", Brio::USE_WRONG},
        {0, "E1Gate3", &TLocationE::mE1GatesTest, "Bowl", Brio::USE_NOT_HANDLED},
        {0, "E1Root", &TLocationE::mE1RootUse, "Machete", Brio::USE_WRONG},
        {0, "E1Branch", &TLocationE::mE1BranchUse, "Statute", Brio::USE_WRONG},
        {1, "E2Tree", &TLocationE::mE2TreeUse, "Machete", Brio::USE_WRONG},
        {1, "E2Balance", &TLocationE::mE2Balance1Use, "Statute", Brio::USE_WRONG},
        {1, "E2Balance", &TLocationE::mE2Balance1Use, "BetterRock", Brio::USE_NOT_HANDLED},
        {1, "E2Stream", &TLocationE::mE2StreamUse, "Scale", Brio::USE_WRONG},
        {2, "E3Cabinet", &TLocationE::mE3CabinetUse, "Axe", Brio::USE_WRONG},
        {2, "E3Pedestal", &TLocationE::mE3PedestalUse, "Statute", Brio::USE_WRONG},
        {2, "E3Statute1", &TLocationE::mE3Statute1Use, "Bowl", Brio::USE_WRONG},
        {2, "E3Statute2", &TLocationE::mE3Statute2Use, "BowlWater", Brio::USE_WRONG},
        {3, "E4StoneShelf1", &TLocationE::mE4Shelf1Use, "Machete", Brio::USE_WRONG},
        {3, "E4StoneShelf2", &TLocationE::mE4Shelf2Use, "Machete", Brio::USE_NOT_HANDLED},
    };
    for (const auto& row : cases) {
        SwitchTo(location, row.subGame);
        const auto object = BrioTest::FindObject(location.SubGame(row.subGame), row.object);
        ASSERT_TRUE(object) << row.object;
        auto item = MakeItem(location, row.item);
        const std::size_t shown = game.GetMessages().size();
        EXPECT_EQ((location.*row.handler)(*object, item), row.result) << row.object << " " << row.item;
        EXPECT_TRUE(item) << "kept";
        game.Step();
        EXPECT_EQ(game.GetMessages().size() > shown, row.result == Brio::USE_WRONG) << row.object << " " << row.item;
        location.HideMessage();
    }
}

TEST(LocationE, TheButtonSlotDrawsNoPictureOverWhatItHolds)
{
    // The slot's own picture, drawn just before the slot, would cover the button: the button
    // under the slot is the place, and what the slot holds shows on it.
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    const auto& scene = location.SubGame(0).scene;
    const auto socket = scene->GetContentAs<Brio::TImageExRenderable>("_root.E1ButtonPicture");
    ASSERT_TRUE(socket);
    EXPECT_FALSE(socket->IsVisible());
    const auto button = scene->GetContentAs<Brio::TImageExRenderable>("_root.Button");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->IsVisible());
    const auto buttonAt = scene->GetTransform("_root.Button");
    const auto slotAt = scene->GetTransform("_root.E1Button");
    ASSERT_TRUE(buttonAt && slotAt);
    EXPECT_NEAR(buttonAt->GetPosition().x, slotAt->GetPosition().x, 0.5f);
    EXPECT_NEAR(buttonAt->GetPosition().y, slotAt->GetPosition().y, 0.5f);
}

TEST(LocationE, ButtonPressedByHandRisesAgain)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    const auto& slot = location.GetButton();
    // Under the lianas the button refuses rocks; the machete on it cuts them.
    auto rock = MakeItem(location, "Rock");
    EXPECT_EQ(location.mE1ButtonUse(*slot, rock), Brio::USE_WRONG);
    auto machete = MakeItem(location, "Machete");
    EXPECT_EQ(location.mE1ButtonUse(*slot, machete), Brio::USE_CORRECT);
    EXPECT_FALSE(location.IsTableLianas());

    // A hand press: down 1.5 s, up 1.5 s, the slot locked meanwhile.
    const auto button = location.SubGame(0).scene->GetTransform("_root.Button");
    ASSERT_TRUE(button);
    const float top = button->GetPosition().y;
    location.mE1ButtonClick(*slot);
    EXPECT_TRUE(location.IsButtonPressed());
    EXPECT_TRUE(slot->IsLocked());
    game.Run(1.5f);
    EXPECT_NEAR(button->GetPosition().y, top + 10.5f, 0.5f);
    game.Run(1.6f);
    EXPECT_FALSE(location.IsButtonPressed());
    EXPECT_FALSE(slot->IsLocked());
    EXPECT_NEAR(button->GetPosition().y, top, 0.5f);
}

namespace {

float ClipYE(TLocationE::sSubGame& subGame, const std::string& path)
{
    const auto transform = subGame.scene->GetTransform(path);
    return transform ? transform->GetPosition().y : -1.0e6f;
}

// The place of the clip among the root's children: a later one is drawn over an earlier one.
int DrawOrderE(TLocationE::sSubGame& subGame, const std::string& path)
{
    const auto root = subGame.scene->GetClip("_root");
    for (int i = 0; root && i < root->GetChildCount(); ++i)
        if (const auto child = root->GetChild(i); child && "_root." + child->GetName() == path)
            return i;
    return -1;
}

// Lianas cut, the table free for the button.
void CutLianas(TLocationE& location)
{
    auto machete = MakeItem(location, "Machete");
    ASSERT_EQ(location.mE1ButtonUse(*location.GetButton(), machete), Brio::USE_CORRECT);
}

} // namespace

TEST(LocationE, APlainRockHoldsTheButtonDownAndTheChippedRockActivatesTheTable)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    CutLianas(location);
    const auto& slot = location.GetButton();
    TLocationE::sSubGame& e1 = location.SubGame(0);
    const float top = ClipYE(e1, "_root.Button");

    // A plain rock: down 21 px over 3 s with the slot locked, unlocked after 3 s, still down.
    auto rock = MakeItem(location, "Rock");
    location.mE1ButSlotFun(*slot, rock, true);
    EXPECT_TRUE(location.IsButtonPressed());
    EXPECT_TRUE(slot->IsLocked());
    game.Run(2.9f);
    EXPECT_TRUE(slot->IsLocked());
    game.Run(0.2f);
    EXPECT_FALSE(slot->IsLocked());
    EXPECT_NEAR(ClipYE(e1, "_root.Button"), top + 21.0f, 0.5f);
    game.FastForward(5.0f);
    EXPECT_TRUE(location.IsButtonPressed()) << "the rock holds it down";

    // No press while down, nor outside E1.
    location.mE1ButtonClick(*slot);
    game.FastForward(2.0f);
    EXPECT_NEAR(ClipYE(e1, "_root.Button"), top + 21.0f, 0.5f);

    // The rock taken out: the button rises over 3 s.
    location.mE1ButSlotFun(*slot, rock, false);
    game.Run(1.5f);
    EXPECT_NEAR(ClipYE(e1, "_root.Button"), top + 10.5f, 0.5f);
    game.Run(1.6f);
    EXPECT_NEAR(ClipYE(e1, "_root.Button"), top, 0.5f);
    EXPECT_FALSE(location.IsButtonPressed());
    EXPECT_FALSE(slot->IsLocked());
    SwitchTo(location, 1);
    location.mE1ButtonClick(*slot);
    EXPECT_FALSE(location.IsButtonPressed()) << "not in E1";
    SwitchTo(location, 0);
    SettleE(game, location);

    // The chipped rock: the table activates once and the button stays down for good.
    auto better = MakeItem(location, "BetterRock");
    location.mE1ButSlotFun(*slot, better, true);
    for (int gate : {0, 2})
        EXPECT_TRUE(location.GetGatePointer(gate)->IsEnabled()) << gate;
    EXPECT_FALSE(location.GetGatePointer(1)->IsEnabled());
    EXPECT_EQ(BrioTest::FindObject(e1, "E1Table")->GetHintText(), "E1_ACTIVATED_TABLE");
    game.FastForward(10.0f);
    EXPECT_TRUE(location.IsButtonPressed());
    EXPECT_NEAR(ClipYE(e1, "_root.Button"), top + 10.5f, 0.5f);
}

TEST(LocationE, AWonGateRisesAndLetsThePlayerThrough)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    CutLianas(location);
    auto better = MakeItem(location, "BetterRock");
    location.mE1ButSlotFun(*location.GetButton(), better, true);
    game.FastForward(5.0f);
    SettleE(game, location);
    auto* hud = dynamic_cast<Brio::TMenuWidget*>(location.GetHud().get());
    ASSERT_TRUE(hud);

    // An unsolved minigame left through its exit: the gate stays shut, the next click pushes it
    // again as the same object.
    location.mE1ClickGate1(*location.GetGate(0));
    game.FastForwardToScreen(Brio::TwoMatchingMinigame::kClassName);
    const Brio::Widget* pairs = game.TopScreen();
    game.FastForward(1.0f);
    dynamic_cast<Brio::GamesBase&>(*game.TopScreen()).ExitMinigame();
    game.FastForwardToScreen(TLocationE::kClassName);
    EXPECT_FALSE(location.IsGateWon(0));
    game.FastForward(1.0f);
    location.mE1ClickGate1(*location.GetGate(0));
    game.FastForwardToScreen(Brio::TwoMatchingMinigame::kClassName);
    EXPECT_EQ(game.TopScreen(), pairs) << "the same minigame again";
    dynamic_cast<Brio::GamesBase&>(*game.TopScreen()).ExitMinigame();
    game.FastForwardToScreen(TLocationE::kClassName);
    game.FastForward(1.0f);

    // (gate, its clip, the sub-scene behind it or -1 for the end gate)
    const struct {
        int gate;
        const char* clip;
        int behind;
    } gates[] = {{0, "_root.Gate1", 2}, {1, "_root.Gate2", -1}, {2, "_root.Gate3", 3}};
    const char* const contexts[] = {"E1_GOTOE3_CONTEXT", "E1_GOTOF_CONTEXT", "E1_GOTOE4_CONTEXT"};
    TLocationE::sSubGame& e1 = location.SubGame(0);
    for (const auto& row : gates) {
        const float shut = ClipYE(e1, row.clip);
        location.mE1WinSliders(row.gate);
        EXPECT_TRUE(location.IsGateWon(row.gate));
        EXPECT_FALSE(location.GetGatePointer(row.gate)->IsEnabled()) << row.gate;
        EXPECT_TRUE(BrioTest::PassageOpen(e1, row.gate == 1 ? "E1Gate2" : row.gate == 0 ? "E1Gate1" : "E1Gate3")) << row.gate;
        EXPECT_EQ(location.GetGate(row.gate)->GetTooltipText(), contexts[row.gate]);
        game.Run(3.1f);
        EXPECT_NEAR(ClipYE(e1, row.clip), shut - 120.0f, 1.0f) << row.gate;
        // The risen door stands in its housing, which is drawn over it.
        const std::string housing = "_root.GateHousing" + std::to_string(row.gate + 1);
        EXPECT_NEAR(ClipYE(e1, housing), ClipYE(e1, row.clip), 1.0f) << row.gate;
        EXPECT_GT(DrawOrderE(e1, housing), DrawOrderE(e1, row.clip)) << row.gate;
        game.WaitUntil([&] { return hud->GetPanelMode() == 0 && !hud->IsPanelChanging(); }, "the inventory panel");
        // A second win changes nothing.
        const std::string won = DumpE(location);
        location.mE1WinSliders(row.gate);
        EXPECT_EQ(DumpE(location), won) << row.gate;
        if (row.behind >= 0) {
            row.gate == 0 ? location.mE1ClickGate1(*location.GetGate(0)) : location.mE1ClickGate3(*location.GetGate(2));
            EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGame(row.behind)) << row.gate;
            SwitchTo(location, 0);
            SettleE(game, location);
        }
    }
}

// The stream is the whole river: an item used anywhere on it reaches the stream, which answers
// (the machete with the scene's refusal), while the bank beside it is no stream.
TEST(LocationE, TheWholeRiverIsTheStream)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    game.Click("E1GotoE2");
    SettleE(game, location);
    const struct {
        float x, y;
        bool stream;
    } points[] = {{40, 482, true}, {512, 450, true}, {760, 482, true}, {990, 515, true}, {512, 600, false}};
    for (const auto& point : points) {
        if (!location.GetHeldItem())
            game.PickItem("Machete");
        const std::size_t shown = game.GetMessages().size();
        game.UseHeldItemOn(Aim::At(point.x, point.y));
        game.Step();
        EXPECT_EQ(game.GetMessages().size() > shown, point.stream) << point.x << "," << point.y;
        location.HideMessage();
        SettleE(game, location);
    }
}

TEST(LocationE, TheRootTakesThreeStrokesAndTheBalanceFiveBlows)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    SettleE(game, location);

    // The root: two strokes, each reactivating it after 0.5 s; the third takes the axe after
    // 1 s with item use off meanwhile, then opens the end gate's sliders entry.
    const auto root = BrioTest::FindObject(location.SubGame(0), "E1Root");
    ASSERT_TRUE(root);
    for (int stroke = 1; stroke <= 2; ++stroke) {
        auto axe = MakeItem(location, "Axe");
        const std::size_t messages = game.GetMessages().size();
        EXPECT_EQ(location.mE1RootUse(*root, axe), Brio::USE_CORRECT);
        EXPECT_FALSE(root->IsActive());
        game.Run(0.55f);
        EXPECT_EQ(game.GetMessages().size(), messages) << "a stroke is heard, not written";
        EXPECT_TRUE(root->IsActive()) << stroke;
    }
    location.GetHeldItem() = MakeItem(location, "Axe");
    EXPECT_EQ(location.mE1RootUse(*root, location.GetHeldItem()), Brio::USE_CORRECT);
    EXPECT_EQ(location.GetRootCuts(), 3);
    EXPECT_FALSE(location.IsItemUseAllowed());
    game.Run(0.9f);
    EXPECT_TRUE(location.GetHeldItem()) << "the axe still in hand";
    game.Run(0.15f);
    EXPECT_FALSE(location.GetHeldItem()) << "the axe gone after 1 s";
    game.Run(0.1f);
    EXPECT_TRUE(location.IsItemUseAllowed());
    EXPECT_TRUE(location.GetGatePointer(1)->IsEnabled());

    // The balance in order: the rock first is refused, the scale, the rock (too heavy), five
    // blows through the rock's images 1 to 5.
    SwitchTo(location, 1);
    TLocationE::sSubGame& e2 = location.SubGame(1);
    const auto balance = BrioTest::FindObject(e2, "E2Balance");
    ASSERT_TRUE(balance);
    auto rock = MakeItem(location, "Rock");
    EXPECT_EQ(location.mE2Balance1Use(*balance, rock), Brio::USE_WRONG) << "no scale yet";
    auto scale = MakeItem(location, "Scale");
    EXPECT_EQ(location.mE2Balance1Use(*balance, scale), Brio::USE_CORRECT);
    EXPECT_TRUE(ClipVisible(e2, "_root.Balance2"));
    EXPECT_EQ(location.mE2Balance1Use(*balance, rock), Brio::USE_CORRECT);
    EXPECT_TRUE(ClipVisible(e2, "_root.Rock1"));
    // What the balance holds shows on it: the scale, the rock on its left pan while it is chipped.
    const Brio::BrioVector2 onBalance = Brio::GetWorldPosition(*balance);
    const auto nearBalance = [&](const Brio::BrioVector2& at) {
        return std::abs(at.x - onBalance.x) < 70.0f && std::abs(at.y - onBalance.y) < 50.0f;
    };
    for (const char* held : {"_root.Balance2", "_root.Rock1", "_root.Rock5"})
        EXPECT_TRUE(nearBalance(e2.scene->GetClip(held)->GetAbsolutePosition())) << held;
    for (int blow = 1; blow <= 4; ++blow) {
        auto hammer = MakeItem(location, "Hammer");
        EXPECT_EQ(location.mE2Balance1Use(*balance, hammer), Brio::USE_CORRECT);
        EXPECT_TRUE(hammer) << "kept for the next blow";
        game.Run(0.55f);
        EXPECT_FALSE(ClipVisible(e2, "_root.Rock" + std::to_string(blow))) << blow;
        EXPECT_TRUE(ClipVisible(e2, "_root.Rock" + std::to_string(blow + 1))) << blow;
    }
    location.GetHeldItem() = MakeItem(location, "Hammer");
    EXPECT_EQ(location.mE2Balance1Use(*balance, location.GetHeldItem()), Brio::USE_CORRECT);
    EXPECT_EQ(location.GetBalanceHitsLeft(), 0);
    EXPECT_FALSE(location.IsItemUseAllowed());
    game.Run(0.49f);
    EXPECT_TRUE(location.GetHeldItem());
    EXPECT_FALSE(FindItem(e2, "BetterRock"));
    game.Run(0.05f);
    EXPECT_FALSE(location.GetHeldItem()) << "the hammer gone after 0.5 s";
    EXPECT_TRUE(location.IsItemUseAllowed()) << "the balance settled 0.501 s after the blow";
    EXPECT_TRUE(FindItem(e2, "BetterRock"));
    EXPECT_TRUE(nearBalance(Brio::GetWorldPosition(*FindItem(e2, "BetterRock")))) << "the stone lies on the balance";
    EXPECT_TRUE(ClipVisible(e2, "_root.Balance4"));
    EXPECT_FALSE(ClipVisible(e2, "_root.Rock5"));
    auto another = MakeItem(location, "Hammer");
    EXPECT_EQ(location.mE2Balance1Use(*balance, another), Brio::USE_WRONG) << "nothing left to chip";
}

TEST(LocationE, TimedStepsPendingInASaveRunOnTheLoadedLocation)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    CutLianas(location);
    SettleE(game, location);
    TLocationE::sSubGame& e2 = location.SubGame(1);

    // A hand press half way (the rise and the end of the press pending), and a blow on the
    // balance half way (the rock's next image pending).
    location.mE1ButtonClick(*location.GetButton());
    game.Run(1.0f);
    SwitchTo(location, 1);
    const auto balance = BrioTest::FindObject(e2, "E2Balance");
    auto scale = MakeItem(location, "Scale");
    auto rock = MakeItem(location, "Rock");
    auto hammer = MakeItem(location, "Hammer");
    location.mE2Balance1Use(*balance, scale);
    location.mE2Balance1Use(*balance, rock);
    location.mE2Balance1Use(*balance, hammer);
    game.Run(0.2f);
    // The dump names the pending commands by their registered names.
    const std::string played = DumpE(location);
    EXPECT_NE(played.find("command TLocationE::mE1DepressButton"), std::string::npos) << played;
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    TLocationE& e = BrioTest::EnterThroughPlay<TLocationE>(game);

    // The loaded E runs them: the rock's second image, the button rising.
    game.Run(0.5f);
    EXPECT_TRUE(ClipVisible(e.SubGame(1), "_root.Rock2"));
    EXPECT_FALSE(ClipVisible(e.SubGame(1), "_root.Rock1"));
    EXPECT_TRUE(e.IsButtonPressed());

    // Saved while it rises (the end of the press pending), loaded again: the button is free.
    const std::string rising = DumpE(e);
    EXPECT_NE(rising.find("command TLocationE::mSetButtonPressed"), std::string::npos) << rising;
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    TLocationE& again = BrioTest::EnterThroughPlay<TLocationE>(game);
    game.Run(2.0f);
    EXPECT_FALSE(again.IsButtonPressed());
    EXPECT_FALSE(again.GetButton()->IsLocked());
}

TEST(LocationE, TheRimIsObservedOnce)
{
    PlayDriver game(AtLocationE());
    TLocationE& location = StartInEThroughMenu(game);
    BrioTest::GoTo(game, location, "E1GotoE2", 1);
    const auto rim = BrioTest::FindObject(location.SubGame(1), "E2Rim");
    ASSERT_TRUE(rim);
    ASSERT_FALSE(rim->GetClickHandler().empty());
    const std::size_t shown = game.GetMessages().size();
    BrioTest::ClickFree(game, location, "E2Rim");
    EXPECT_EQ(game.GetMessages().size(), shown + 1) << "its text";
    EXPECT_TRUE(rim->GetClickHandler().empty()) << "observed once";
}

TEST(LocationE, NamedCallbacksAreRegisteredUnderTheClassName)
{
    const char* const names[] = {
        "mGotoE1", "mGotoE2", "mGotoE3", "mGotoE4", "mGotoE5", "mE1StonesClick", "mE1ButtonClick", "mE1EndGateClick",
        "mE1FootprintsClick", "mE1ClickGate1", "mE1ClickGate3", "mE1WinSliders", "mE1TableUse", "mE1ButtonUse",
        "mE1StonesUse", "mE1TreeUse", "mE1LianasUse", "mE1GatesTest", "mE1BranchUse", "mE1RootUse", "mE1ButSlotFun",
        "mE1DepressButton", "mE1FadeTableSigns", "mSetButtonPressed", "mE1FadeWallSigns", "mE1AxeFinal", "mE2RockHit",
        "mE2RockHitLast", "mE2RimClick", "mE3CabinetClick", "mE2RootUse", "mE2StreamUse", "mE2Balance1Use",
        "mE2TreeUse", "mE3CabinetUse", "mE3Statute1Use", "mE3Statute2Use", "mE3PedestalUse", "mE3EnableFigure",
        "mE4Shelf1Use", "mE4Shelf2Use", "mE4OpenPostument", "mE5Win", "mE4SpawnAxe"};
    EXPECT_EQ(std::size(names), 44u);
    for (const char* name : names) {
        EXPECT_NE(Brio::FindFunctionInfoByName(std::string("TLocationE::") + name), nullptr) << name;
        EXPECT_EQ(Brio::FindFunctionInfoByName(std::string("TLocationE::") + name + "x"), nullptr) << name;
    }
    EXPECT_EQ(Brio::FindFunctionInfoByName("TLocationE::mgotoe1"), nullptr) << "names keep their case";
}

namespace {

// The named items of the list lying in the sub-scene clicked one by one.
void ClearSearch(PlayDriver& game, TLocationE& location, const boost::shared_ptr<Brio::HiddenObjectsList>& list,
                 int subGame, const std::vector<std::string>& names)
{
    game.WaitUntil([&] { return list->IsActive(); }, "the search started");
    for (const std::string& name : names) {
        ASSERT_TRUE(BrioTest::FindItem(location.SubGame(subGame), name)) << name;
        BrioTest::ClickFree(game, location, name);
        game.Run(0.2f);
    }
}

// The hidden matching symbols on top: a new player's tutorial played by clicks, then played by
// pairs: each stage's cells of one kind clicked two by two once its board has landed, until the
// game is won and E is on top again.
void PlayHiddenSymbolsByPairs(PlayDriver& game, const TLocationE& location, const BrioTest::SegmentHooks& hooks)
{
    game.FastForwardUntil([&] { return game.TopScreen() != &location; }, "the hidden matching symbols on top");
    auto* symbols = dynamic_cast<Brio::HiddenMatchingElements*>(game.TopScreen());
    ASSERT_NE(symbols, nullptr) << game.ScreenNames().back();
    game.FastForwardUntil([&] { return symbols->IsSetUp(); }, "the symbols' set-up", 10.0f);
    hooks.checkpoint("E hidden symbols");
    BrioTest::PlayHiddenSymbolsTutorial(game, *symbols);
    for (int stage = 0; stage < Brio::HiddenMatchingLevelTable::kStages; ++stage) {
        game.FastForwardUntil(
            [&] { return symbols->IsSetUp() && symbols->GetStage() == stage && symbols->GetPairsLeft() > 0; },
            "stage " + std::to_string(stage + 1));
        game.FastForward(Brio::HiddenMatchingElements::kDropTime);
        // The tutorial's pair is matched already.
        std::map<int, std::vector<int>> byKind;
        for (std::size_t i = 0; i < symbols->GetCells().size(); ++i)
            if (!symbols->GetCells()[i]->matched)
                byKind[symbols->GetCells()[i]->kind].push_back(static_cast<int>(i));
        for (const auto& [kind, cells] : byKind) {
            ASSERT_EQ(cells.size() % 2, 0u) << "kind " << kind;
            for (std::size_t i = 0; i + 1 < cells.size(); i += 2) {
                const auto first = symbols->GetCells()[static_cast<std::size_t>(cells[i])];
                const auto second = symbols->GetCells()[static_cast<std::size_t>(cells[i + 1])];
                game.WaitUntil(
                    [&] {
                        return !symbols->IsInputLocked() && first->button && !first->button->IsDisabled() &&
                               second->button && !second->button->IsDisabled();
                    },
                    "the board's input");
                // A trophy notice that came with the last pair takes the next click.
                BrioTest::CloseNotice(game, *symbols);
                game.Click(Aim(Brio::HiddenMatchingElements::CellButtonId(cells[i])));
                game.Click(Aim(Brio::HiddenMatchingElements::CellButtonId(cells[i + 1])));
            }
        }
        game.WaitUntil([&] { return symbols->GetPairsLeft() == 0; }, "the stage cleared");
    }
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in E");
}

// Location E from its build to the hand-over to F: E1 and E2's items, the balance, the button and
// the table's gates, the statues, the searches of E5 and E4, the root and the end gate, the
// footprints and cutscene 4 to its end; returns once F is pushed.
// Minigames: gate 1's pair matching and the end gate's sliders solved by their own solvers; gate
// 3's hidden matching symbols (no solver) played by pairs read from the board; each one's
// first-time tutorial played by clicks first.
void PlayE(PlayDriver& game, const BrioTest::SegmentHooks& hooks)
{
    using namespace BrioTest;
    TLocationE* location = &BrioTest::WaitForBuilt<TLocationE>(game);
    BrioTest::Settle(game, *location);
    hooks.checkpoint("E built");

    // E1: the lianas cut, a stone from the heap, the scale; E2: the hammer and the hat.
    Use(game, *location, "Machete", "E1Table");
    EXPECT_FALSE(location->IsTableLianas());
    ClickFree(game, *location, "E1Stones");
    Collected(game, *location, "Rock");
    Take(game, *location, "Scale");
    Take(game, *location, "Statute");
    GoTo(game, *location, "E1GotoE2", 1);
    EXPECT_TRUE(location->IsWaterPlaying());
    Take(game, *location, "Hammer");
    Take(game, *location, "Hat");

    // The balance: the scale, the rock, five blows; the chipped rock taken.
    Use(game, *location, "Scale", "E2Balance");
    Use(game, *location, "Rock", "E2Balance");
    for (int blow = 1; blow <= 5; ++blow) {
        Use(game, *location, "Hammer", "E2Balance");
        game.FastForward(1.0f);
        EXPECT_EQ(location->GetBalanceHitsLeft(), 5 - blow);
    }
    EXPECT_FALSE(BrioTest::InInventory(*location, "Hammer"));
    Take(game, *location, "BetterRock");

    // The chipped rock on the button activates the table and its gates.
    GoTo(game, *location, "E2GotoE1", 0);
    EXPECT_FALSE(location->IsWaterPlaying());
    Use(game, *location, "BetterRock", "E1Button");
    EXPECT_TRUE(location->GetGatePointer(0)->IsEnabled());
    EXPECT_TRUE(location->GetGatePointer(2)->IsEnabled());
    game.FastForward(4.0f);
    BrioTest::Settle(game, *location);
    hooks.checkpoint("E table active");

    hooks.middle();
    TLocationE& e = BrioTest::WaitForBuilt<TLocationE>(game);
    BrioTest::Settle(game, e);

    // Gate 1: the pair matching solved by its own solver, then through the gate into E3.
    SolvePairMatching(game, hooks, "E pair matching", [&] { ClickFree(game, e, "E1Gate1"); });
    game.FastForwardUntil([&] { return game.TopScreen() == &e; }, "back in E", 30.0f);
    game.WaitUntil([&] { return e.IsGateWon(0); }, "gate 1 won");
    game.FastForward(3.5f);
    GoTo(game, e, "E1Gate1", 2);
    Take(game, e, "Bowl");
    Use(game, e, "Statute", "E3Statute1");
    Use(game, e, "Hat", "E3Statute2");
    EXPECT_EQ(e.GetStatuesDone(), 1);

    // E2: water in the bowl, the root cut into a stick.
    GoTo(game, e, "E3GotoE1", 0);
    GoTo(game, e, "E1GotoE2", 1);
    Use(game, e, "Bowl", "E2Stream");
    Collected(game, e, "BowlWater");
    Use(game, e, "Machete", "E2Root");
    Collected(game, e, "RootStick");

    // The stick on the branch opens the way to E5; its search gives the fruits.
    GoTo(game, e, "E2GotoE1", 0);
    Use(game, e, "RootStick", "E1Branch");
    GoTo(game, e, "E1Lianas", 4);
    ClearSearch(game, e, e.GetE5List(), 4,
                {"R1", "R2", "R3", "R4", "RR1", "RR2", "RR3", "RR4", "G1", "G2", "G3", "G4", "Y1", "Y2", "Y3", "Y4"});
    game.WaitUntil([&] { return e.IsE5Won(); }, "the E5 search won");
    Collected(game, e, "Fruits");
    hooks.checkpoint("E fruits");

    // E3: the other two offerings free the figure.
    GoTo(game, e, "E5GotoE1", 0);
    GoTo(game, e, "E1Gate1", 2);
    Use(game, e, "BowlWater", "E3Statute1");
    Use(game, e, "Fruits", "E3Statute2");
    EXPECT_EQ(e.GetStatuesDone(), 2);
    game.FastForward(8.5f);
    Take(game, e, "Figure");
    hooks.checkpoint("E figure");

    // Gate 3: the hidden matching symbols played by pairs.
    GoTo(game, e, "E3GotoE1", 0);
    ClickFree(game, e, "E1Gate3");
    PlayHiddenSymbolsByPairs(game, e, hooks);
    game.WaitUntil([&] { return e.IsGateWon(2); }, "gate 3 won");
    game.FastForward(3.5f);

    // E4: the figure on a shelf, the search, the axe.
    GoTo(game, e, "E1Gate3", 3);
    Use(game, e, "Figure", "E4StoneShelf1");
    ClearSearch(game, e, e.GetE4List(), 3,
                {"Bat1", "Bat2", "Bat3", "Bird1", "Bird2", "Bird3", "Spider1", "Spider2", "Spider3", "Snake1", "Snake2",
                 "Snake3"});
    game.WaitUntil([&] { return FindItem(e.SubGame(3), "Axe") != nullptr && e.GetInventory()->IsActive(); },
                   "the axe and the inventory back");
    Take(game, e, "Axe");
    hooks.checkpoint("E axe");

    // Three strokes on the root open the end gate; its sliders solved by their own solver.
    GoTo(game, e, "E4GotoE1", 0);
    for (int stroke = 1; stroke <= 3; ++stroke) {
        Use(game, e, "Axe", "E1Root");
        game.FastForward(1.2f);
        EXPECT_EQ(e.GetRootCuts(), stroke);
    }
    EXPECT_FALSE(BrioTest::InInventory(e, "Axe"));
    EXPECT_TRUE(e.GetGatePointer(1)->IsEnabled());
    ClickFree(game, e, "E1Gate2");
    WaitForMinigame(game, e);
    hooks.checkpoint("E sliders");
    PlayPuzzle(game, e, true);
    game.WaitUntil([&] { return e.IsGateWon(1); }, "the end gate won");
    game.FastForward(3.5f);
    BrioTest::Settle(game, e);
    hooks.checkpoint("E end gate open");

    // The footprints, the end gate, cutscene 4 to its end and the hand-over to F.
    ClickFree(game, e, "E1Footprints");
    EXPECT_TRUE(e.IsFootprintsSeen());
    ClickFree(game, e, "E1Gate2");
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "cutscene 4");
    hooks.checkpoint("E cutscene 4");
    WaitForHandOver(game, TLocationE::kNextClass);
}

std::string DumpOnTopE(PlayDriver& game)
{
    return DumpE(BrioTest::WaitForBuilt<TLocationE>(game));
}

const bool kRegisteredE = BrioTest::RegisterSegment({TLocationE::kClassName, PlayE, DumpOnTopE});

} // namespace

TEST(LocationE, Walkthrough)
{
    using namespace BrioTest;
    PlayDriver game(AtLocation(TLocationE::kClassName));
    TLocationE::ResetAmbientFirstRuns();
    const std::vector<std::uint64_t> checkpoints = PlaySegmentAlone(game, TLocationE::kClassName);

    // Each checkpoint shows a scene changed from the one before.
    for (std::size_t i = 1; i < checkpoints.size(); ++i)
        EXPECT_NE(checkpoints[i], checkpoints[i - 1]) << "checkpoint " << i + 1 << " looks like the one before";

    // E is removed; F comes in under its loading screen and builds.
    WaitForLocationBuilt(game, TLocationE::kNextClass);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", TLocationE::kNextClass}));

    // The HUD's exit is looked for in the scene first; the pair matching's scene sets none of a
    // sub-view's values, and its help page looks its shown texts up as ids.
    std::vector<ExpectedMiss> expected = ExpectedMissesE();
    for (const char* clip : {"_root.exit", "_root.YESNO.YES_CLIP.YesBtn"})
        expected.push_back({Brio::LookupKind::Clip, clip, "looked for in the location's scene before the HUD's"});
    for (const char* value : {"MajorHint*", "HighlightPos", "LocationStartHint", "mb*"})
        expected.push_back({Brio::LookupKind::SceneVariable, value, "the pair matching's scene sets no sub-view values"});
    for (const char* text : {"Find the pair", "Two tiles of each stage*", "Click one, then its twin*"})
        expected.push_back({Brio::LookupKind::String, text, "the pair matching's help page looks its texts up again"});
    // What location F's build looks up is F's report, not E's.
    const std::vector<ExpectedMiss> inF = LocationExpectedMisses(TLocationE::kNextClass);
    expected.insert(expected.end(), inF.begin(), inF.end());
    const auto missed = game.GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}
