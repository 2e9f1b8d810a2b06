// Location D played in the real game on its generated data, entered through the main menu's
// Play with a profile that continues in D: the fresh build, its hint rules, its registered
// members, the observation tutorial's hook, the counted wheels, a restart, the save's round trip
// and the puzzles of its three halls, played whole by the player's input as D's segment of the
// whole game's run.

#include "SegmentMinigames.h"
#include "SegmentSteps.h"
#include "Segments.h"
#include "support/game/LocationPlay.h"
#include "support/game/PlayDriver.h"

#include "framework/functioninfo/FunctionInfo.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Command.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/core/HiddenObjectsList.h"
#include "game/cutscenes/Cutscene.h"
#include "game/core/MinigamePointer.h"
#include "game/core/ProfileOperations.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/d/TLocationD.h"
#include "game/minigames/riddle/RiddleGame.h"
#include "game/screens/MenuScreen.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/StateDump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

using Brio::TLocationD;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;

namespace {

// The location's state without its pending commands, whose times run on (CommandsD below).
std::string DumpD(const TLocationD& location)
{
    std::istringstream in(BrioTest::DumpLocationState(location, location.DescribeOwnFields()));
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("command ", 0) != 0)
            out += line + "\n";
    return out;
}

// The items lying in a sub-scene's container.
std::vector<std::string> LyingItems(const Brio::TakeUseHost::sSubGame& subGame)
{
    std::vector<std::string> names;
    std::vector<Brio::ObjectsContainer::ObjectPtr> objects;
    if (subGame.container)
        subGame.container->GetObjects(objects);
    for (const auto& object : objects)
        if (const auto* item = dynamic_cast<const Brio::Item*>(object.get()))
            names.push_back(item->GetName());
    return names;
}

boost::shared_ptr<Brio::ActiveObject> ObjectNamed(const Brio::TakeUseHost::sSubGame& subGame, const std::string& name)
{
    std::vector<Brio::ObjectsContainer::ObjectPtr> objects;
    if (subGame.container)
        subGame.container->GetObjects(objects);
    for (const auto& object : objects)
        if (object && object->GetName() == name)
            return boost::dynamic_pointer_cast<Brio::ActiveObject>(object);
    return {};
}

} // namespace

TEST(LocationD, FreshBuild)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& location = BrioTest::StartIn<TLocationD>(game);
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGameD1());
    EXPECT_TRUE(location.IsSubGameReady());

    EXPECT_EQ(BrioTest::InventoryNames(location), std::vector<std::string>{"Machete"});
    EXPECT_EQ(LyingItems(location.SubGameD1()), (std::vector<std::string>{"Ruby", "Ruby", "Ruby"}));
    ASSERT_EQ(location.GetCircles().size(), 3u);
    for (const auto& circle : location.GetCircles()) {
        ASSERT_TRUE(circle);
        EXPECT_FALSE(circle->IsActive()) << circle->GetName();
    }
    for (int n : {1, 2}) {
        ASSERT_TRUE(location.GetCuby(n));
        EXPECT_FALSE(location.GetCuby(n)->IsActive());
        ASSERT_TRUE(location.GetGamePointer(n));
        EXPECT_FALSE(location.GetGamePointer(n)->IsEnabled());
    }
    ASSERT_TRUE(location.GetExit());
    EXPECT_TRUE(location.GetExit()->GetClickHandler().empty());
    ASSERT_TRUE(location.GetArrow(4));
    EXPECT_TRUE(location.GetExit()->GetEnterHandler().empty()) << "the exit passage starts without its arrow";
    for (int arrow = 0; arrow < 4; ++arrow)
        EXPECT_TRUE(location.GetArrow(arrow)) << arrow;
    EXPECT_FALSE(ObjectNamed(location.SubGameD1(), "D1GotoD2")->GetEnterHandler().empty());
    EXPECT_EQ(location.GetFires().size(), 8u);
    EXPECT_EQ(location.GetPaintings().size(), 4u);
    EXPECT_EQ(location.GetGlowWormPath().size(), 20u);
    ASSERT_TRUE(location.GetWheelsPointer());
    EXPECT_FALSE(location.GetWheelsPointer()->IsEnabled());
    const auto cubby = ObjectNamed(location.SubGameD3(), "Cubby");
    ASSERT_TRUE(cubby && cubby->GetButton());
    EXPECT_EQ(cubby->GetButton()->GetOverCursor(), 13);
    EXPECT_TRUE(location.AxisHasWheel(1));
    EXPECT_FALSE(location.AxisHasWheel(2));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(location.IsSubSceneUnvisited(i), i != 0) << "D1 is entered at the end of the build";

    const auto missed = game.GetUnexpectedLookups(BrioTest::LocationExpectedMisses(TLocationD::kClassName));
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

TEST(LocationD, HintRulesInTheirOrderWithTheirConditions)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& location = BrioTest::StartIn<TLocationD>(game);
    std::vector<int> indices;
    for (int i = 0; i < location.GetHintCount(); ++i)
        indices.push_back(location.GetHint(i)->GetIndex());
    std::vector<int> expected = {10, 22, 23, 26, 21, 24, 25, 27, 28, 31, 32, 33, 34, 35, 36, 37, 38,
                                 40, 50, 60, 70, 90, 100, 110, 120};
    for (int index = 130; index <= 220; index += 10)
        expected.push_back(index);
    for (int index : {230, 240, 250, 260, 270, 4095, 4095, 4095, 4095})
        expected.push_back(index);
    EXPECT_EQ(indices, expected);
    ASSERT_EQ(location.GetHintCount(), 44);

    const auto rule = [&](int index) {
        for (int i = 0; i < location.GetHintCount(); ++i)
            if (location.GetHint(i)->GetIndex() == index)
                return location.GetHint(i);
        return Brio::HintPtr();
    };
    Brio::ActionFlags& flags = location.GetActionFlags();
    const auto met = [&](int index, std::initializer_list<int> done) {
        flags.fill(0);
        for (int d : done)
            flags[static_cast<std::size_t>(d)] = 1;
        return rule(index)->IsConditionMet();
    };
    // The launch trio: all three wheels, and none of the other two launches done.
    struct Case {
        int index;
        std::initializer_list<int> done;
        bool met;
    };
    const Case cases[] = {
        {240, {90, 100}, false},         {240, {90, 100, 110}, true},      {240, {90, 100, 110, 250}, false},
        {240, {90, 100, 110, 260}, false}, {250, {90, 100, 110}, true},    {250, {90, 100, 110, 240}, false},
        {260, {90, 100, 110}, true},     {260, {90, 100, 110, 250}, false}, {270, {}, false},
        {270, {240}, true},              {270, {250}, true},               {270, {260}, true},
        {60, {40}, false},               {60, {40, 50}, true},             {70, {50}, false},
        {31, {21}, true},                {31, {22}, false},                {22, {}, false},
        {22, {10}, true},                {130, {120}, true},               {130, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(met(c.index, c.done), c.met) << "rule " << c.index;
    std::vector<int> buttons;
    for (int index = 130; index <= 220; index += 10)
        buttons.push_back(index);
    for (std::size_t missing = 0; missing < buttons.size(); ++missing) {
        flags.fill(0);
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (i != missing)
                flags[static_cast<std::size_t>(buttons[i])] = 1;
        EXPECT_FALSE(rule(230)->IsConditionMet()) << "button rule " << buttons[missing] << " not done";
    }
    flags.fill(0);
    for (int index : buttons)
        flags[static_cast<std::size_t>(index)] = 1;
    EXPECT_TRUE(rule(230)->IsConditionMet());
}

TEST(LocationD, RegistersItsMembersInOrder)
{
    const std::vector<std::string> expected = {
        "mShowObservableTutorial", "mReset", "mMakeBat", "mMakeGlowWorm", "mMakeMovingShadow", "mMakeEyes",
        "mGotoD1", "mGotoD2", "mGotoD3", "mD1AxisClick", "mD1LaunchWheelsClick", "mD1TableClick", "mD1ExitClick",
        "mD1CentralCircleClick", "mD1FireUse", "mD1CentralCircleUse", "mD1ScratchUse", "mD1AxisUse",
        "mD1CircleUse", "mD1ScratchClick", "mD1BlackRubyFromFire", "mD1ChangeFireHint", "mD1WheelsGameExit",
        "mD1WheelsGameWon", "mD1CheckExitTrace", "mD2PlaySpider", "mD2CheckRubys", "mD2OpenDoors",
        "mD2EnableCubbys", "mD2Face2Click", "mD2Face1Click", "mD2Cubby1Click", "mD2Cubby2Click",
        "mD2SkeletonClick", "mD2ReliefsClick", "mD2Face2Use", "mD1Face2Use", "mD2CubbyUse", "mD2StonyPlateUse",
        "mD2SkeletonUse", "mD2ReliefsUse", "mD2ReturnRuby", "mD2Game1Win", "mD2Game2Win", "mD2CubbyOpen",
        "mD3CubbyClick", "mD3ButtonClick", "mD3PaintingsUse", "mD3CubbyUse", "mShowCutsceneOnEnd",
        "mGoNextScene", "FireClick"};
    ASSERT_EQ(expected.size(), 52u);
    std::vector<std::string> registered;
    for (const Brio::nsFunctionInfo::cFunctionInfoBase* entry : Brio::FunctionInfoList())
        if (entry->GetName().rfind("TLocationD::", 0) == 0)
            registered.push_back(entry->GetName().substr(12));
    EXPECT_EQ(registered, expected);
    for (const std::string& name : expected) {
        const auto* found = Brio::FindFunctionInfoByName("TLocationD::" + name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->GetName(), "TLocationD::" + name);
        int sharing = 0;
        for (const Brio::nsFunctionInfo::cFunctionInfoBase* entry : Brio::FunctionInfoList())
            sharing += entry->GetName() == found->GetName() ? 1 : 0;
        EXPECT_EQ(sharing, 1) << name;
    }
    EXPECT_EQ(Brio::FindFunctionInfoByName("TLocationD::mgotod1"), nullptr);
}

TEST(LocationD, ObservationTutorialOnceInD2WhenReady)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& location = BrioTest::StartIn<TLocationD>(game);
    // In D1 and D3 the overlay resets show nothing.
    location.ResetOverlays();
    EXPECT_FALSE(location.IsObservableTutorialShown());
    game.Click("D1GotoD3");
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGameD3());
    location.ResetOverlays();
    EXPECT_FALSE(location.IsObservableTutorialShown());
    game.Click("D3GotoD1");
    game.Run(1.0f);
    // The switch into D2 resets the overlays before D2 is ready: no tutorial from it.
    game.Click("D1GotoD2");
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGameD2());
    EXPECT_FALSE(location.IsObservableTutorialShown());
    EXPECT_FALSE(location.IsSubSceneUnvisited(1));
    location.ResetOverlays();
    EXPECT_TRUE(location.IsObservableTutorialShown());
    EXPECT_TRUE(location.IsTutorialVisible());
    location.CloseOverlays();
    game.Run(1.0f);
    ASSERT_FALSE(location.IsTutorialVisible());
    location.ResetOverlays();
    game.Run(0.1f);
    EXPECT_FALSE(location.IsTutorialVisible()) << "once per build";
}

// Left through the HUD's exit in D2 before its observation tutorial came: the removal's overlay
// reset starts no close-up, which would keep the mouse from the main menu (after a hand-over into
// D the menu stays in the widget manager and takes no click then).
TEST(LocationD, LeavingInD2StartsNoObservationTutorial)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& location = BrioTest::StartIn<TLocationD>(game);
    game.Click("D1GotoD2");
    game.WaitUntil([&] { return location.IsSubGameReady(); }, "D2 ready", 10.0f);
    ASSERT_FALSE(location.IsObservableTutorialShown());
    const std::shared_ptr<Brio::Widget> left = game.App().GetScreens().back();
    ASSERT_EQ(left.get(), &location);
    BrioTest::LeaveThroughExit(game);
    EXPECT_FALSE(location.IsObservableTutorialShown());
    EXPECT_FALSE(location.IsTutorialVisible());
    EXPECT_FALSE(game.App().GetWidgetManager()->mExclusiveMouse);
    // The menu takes "Play" again.
    BrioTest::EnterThroughPlay<TLocationD>(game);
}

TEST(LocationD, ThirdWheelFromTheSceneShowsTheCriticalMomentOnce)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& location = BrioTest::StartIn<TLocationD>(game);
    const auto wheelPicked = [&](bool fromScene) {
        const boost::shared_ptr<Brio::Item> wheel = location.CreateItemByName("Wheel", "Wheel", "WheelDef");
        ASSERT_TRUE(wheel);
        wheel->SetState(fromScene ? Brio::Item::kInScene : Brio::Item::kInInventory);
        location.GetHeldItem() = wheel;
        location.OnItemTaken();
        location.GetHeldItem().reset();
    };
    game.Click("D1GotoD2");
    wheelPicked(true);
    wheelPicked(false);
    wheelPicked(true);
    EXPECT_EQ(location.GetWheelsPicked(), 2) << "a wheel from the inventory does not count";
    const int before = static_cast<int>(game.ScreenNames().size());
    wheelPicked(true);
    EXPECT_EQ(location.GetWheelsPicked(), 3);
    game.Run(0.2f);
    EXPECT_TRUE(location.IsMajorHintActive()) << "the critical moment";
    game.WaitUntil([&] { return !location.IsMajorHintActive(); }, "the critical moment over");
    wheelPicked(true);
    game.Run(0.2f);
    EXPECT_EQ(location.GetWheelsPicked(), 4);
    EXPECT_FALSE(location.IsMajorHintActive()) << "a fourth wheel shows nothing";
    EXPECT_EQ(static_cast<int>(game.ScreenNames().size()), before);
}

TEST(LocationD, SecondStartDropsEveryQueuedCommand)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& location = BrioTest::StartIn<TLocationD>(game);
    ASSERT_TRUE(location.GetShadowCommand());
    const Brio::TCommandManager::CommandPtr shadow = location.GetShadowCommand();
    location.StartScreen();
    const auto& commands = location.GetCommandManager().GetCommands();
    ASSERT_EQ(commands.size(), 1u) << "only the new build";
    EXPECT_NE(commands.front(), shadow);
}

TEST(LocationD, LeavingAndPlayingAgainRestoresTheState)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& location = BrioTest::StartIn<TLocationD>(game);
    game.Click("Ruby");
    game.WaitUntil([&] { return location.GetInventory()->GetFlights().empty(); }, "the ruby in the inventory");
    game.Click("D1GotoD3");
    game.Run(1.0f);
    game.Click("D3GotoD1");
    game.Run(1.0f);
    game.Click("D1GotoD2");
    game.Run(1.0f);
    location.CloseOverlays();
    game.Click("Skeleton");
    game.Run(3.0f);
    const std::string played = DumpD(location);
    // The location left, by its handle: Play builds a new one from the save.
    const std::weak_ptr<Brio::Widget> left = game.App().GetScreens().back();
    ASSERT_EQ(left.lock().get(), &location);
    EXPECT_THAT(played, testing::HasSubstr("skeleton 1"));
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    TLocationD& again = BrioTest::EnterThroughPlay<TLocationD>(game);
    EXPECT_TRUE(left.expired()) << "the location left is released";
    EXPECT_EQ(DumpD(again), played);
    EXPECT_EQ(again.GetCurrentSubGame(), &again.SubGameD2());
    // The ambient effects come back pending, each once.
    const std::map<std::string, int> effects = {{"TLocationD::mD2PlaySpider", 1},
                                                {"TLocationD::mMakeBat", 1},
                                                {"TLocationD::mMakeEyes", 1},
                                                {"TLocationD::mMakeGlowWorm", 1}};
    EXPECT_EQ(BrioTest::CommandsByMember(again), effects);
}

namespace {

// Until nothing covers the scene (a notice that comes is clicked away) and the sub-scene is ready.
void SettleD(PlayDriver& game, TLocationD& location)
{
    BrioTest::Settle(game, location);
    game.WaitUntil([&] { return location.IsSubGameReady(); }, "the sub-scene ready", 120.0f);
}

int CountInInventoryD(const TLocationD& location, const std::string& name)
{
    int count = 0;
    for (const std::string& item : BrioTest::InventoryNames(location))
        count += item == name ? 1 : 0;
    return count;
}

// An item lying in the current sub-scene clicked where it lies (the inventory may hold one of the
// same name).
void PickLying(PlayDriver& game, TLocationD& location, const std::string& name)
{
    SettleD(game, location);
    BrioTest::Release(game, location);
    const Brio::TakeUseHost::sSubGame* current = location.GetCurrentSubGame();
    ASSERT_NE(current, nullptr);
    std::vector<Brio::ObjectsContainer::ObjectPtr> objects;
    current->container->GetObjects(objects);
    for (const auto& object : objects)
        if (dynamic_cast<const Brio::Item*>(object.get()) && object->GetName() == name) {
            const Brio::BrioVector2 at = object->GetPosition();
            game.Click(BrioTest::Aim::At(at.x, at.y));
            BrioTest::WaitForInventory(game, location);
            return;
        }
    FAIL() << "no " << name << " lies in the scene";
}

// The inventory's item used on the target (an item still held from an answered use is taken from
// the cursor).
void UseD(PlayDriver& game, TLocationD& location, const std::string& item, const std::string& target)
{
    SettleD(game, location);
    BrioTest::Use(game, location, item, BrioTest::Aim(target));
}

void Go(PlayDriver& game, TLocationD& location, const std::string& passage, const Brio::TakeUseHost::sSubGame& to)
{
    SettleD(game, location);
    BrioTest::Release(game, location);
    game.Click(passage);
    EXPECT_EQ(location.GetCurrentSubGame(), &to) << passage;
    game.Run(0.5f);
}

// The three rubies picked, burnt black in three fires and taken out with the machete.
void BurnRubies(PlayDriver& game, TLocationD& location)
{
    for (int n = 0; n < 3; ++n)
        PickLying(game, location, "Ruby");
    ASSERT_EQ(CountInInventoryD(location, "Ruby"), 3);
    for (const char* fire : {"Fire1", "Fire2", "Fire3"})
        UseD(game, location, "Ruby", fire);
    game.Run(3.5f);
    for (const char* fire : {"Fire1", "Fire2", "Fire3"}) {
        UseD(game, location, "Machete", fire);
        game.Run(1.0f);
        BrioTest::WaitForInventory(game, location);
    }
    BrioTest::Release(game, location);
    EXPECT_EQ(location.GetRubiesFromFire(), 3);
    EXPECT_EQ(CountInInventoryD(location, "BlackRuby"), 3);
    for (const auto& fire : location.GetFires())
        EXPECT_EQ(fire->GetHintText(), "") << "the third black ruby empties the fires' hints";
}

// The black rubies in the masks' sockets; the door sinks and the cubbies wake.
void FillMasks(PlayDriver& game, TLocationD& location)
{
    Go(game, location, "D1GotoD2", location.SubGameD2());
    for (const char* mask : {"Face2", "Face2", "Face4"})
        UseD(game, location, "BlackRuby", mask);
    EXPECT_FALSE(location.GetStonyPlate(1)->IsActive()) << "the plates are locked behind the open door";
    game.Run(5.0f);
    EXPECT_TRUE(location.GetCuby(1)->IsActive());
    EXPECT_TRUE(location.GetCuby(2)->IsActive());
}

} // namespace

TEST(LocationD, RubiesMasksAndTheDoorThenLeaveAndPlay)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& location = BrioTest::StartIn<TLocationD>(game);

    BurnRubies(game, location);
    FillMasks(game, location);

    // After the door: leave through the HUD's exit and Play again (once the pointers have slid in).
    game.Run(3.0f);
    SettleD(game, location);
    const std::string played = DumpD(location);
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    TLocationD& again = BrioTest::EnterThroughPlay<TLocationD>(game);
    EXPECT_EQ(DumpD(again), played);
    const std::map<std::string, int> effects = {{"TLocationD::mD2PlaySpider", 1},
                                                {"TLocationD::mMakeBat", 1},
                                                {"TLocationD::mMakeEyes", 1},
                                                {"TLocationD::mMakeGlowWorm", 1}};
    EXPECT_EQ(BrioTest::CommandsByMember(again), effects);
}

// The machete frees a black ruby 0.8 s after it cuts into the fire: a player who walks on
// meanwhile still gets the ruby, in whichever hall the delay ends.
TEST(LocationD, ABlackRubyCutOutOfTheFireReachesTheInventoryFromEveryHall)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& location = BrioTest::StartIn<TLocationD>(game);
    for (int n = 0; n < 3; ++n)
        PickLying(game, location, "Ruby");
    for (const char* fire : {"Fire1", "Fire2", "Fire3"})
        UseD(game, location, "Ruby", fire);
    game.Run(3.5f);

    struct Case {
        const char* fire;
        const char* passage;  // taken before the ruby comes out; empty: the player stays in D1
        const char* back;
    };
    const Case cases[] = {{"Fire1", "", ""}, {"Fire2", "D1GotoD2", "D2GotoD1"}, {"Fire3", "D1GotoD3", "D3GotoD1"}};
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fire);
        UseD(game, location, "Machete", c.fire);
        // The machete back with a right click, and straight on.
        game.RightClick(BrioTest::Aim::At(512.0f, 40.0f));
        if (*c.passage != '\0')
            game.Click(c.passage);
        ASSERT_EQ(location.GetRubiesFromFire(), expected) << "the ruby is still in the fire";
        game.Run(1.5f);
        BrioTest::WaitForInventory(game, location);
        EXPECT_EQ(location.GetRubiesFromFire(), ++expected);
        EXPECT_EQ(CountInInventoryD(location, "BlackRuby"), expected);
        if (*c.back != '\0')
            Go(game, location, c.back, location.SubGameD1());
    }
}

namespace {

bool Present(PlayDriver& game, const std::string& className)
{
    const std::vector<std::string> names = game.ScreenNames();
    return std::find(names.begin(), names.end(), className) != names.end();
}

// Location D from its build to the hand-over to E: the rubies, the masks and the door, the
// cubbies' minigames, the button search, the wheels, the gate, the exit and cutscene 3; returns
// once E is pushed.
// Minigames: the riddle chest skipped through the HUD (it has no solver); the pair matching and
// the wheels solved by their own solvers; each one's first-time tutorial played by clicks first.
void PlayD(PlayDriver& game, const BrioTest::SegmentHooks& hooks)
{
    TLocationD* d = &BrioTest::WaitForBuilt<TLocationD>(game);
    SettleD(game, *d);
    hooks.checkpoint("D built");
    BurnRubies(game, *d);
    FillMasks(game, *d);
    game.Run(3.0f);
    SettleD(game, *d);
    hooks.checkpoint("D door open");

    hooks.middle();
    d = &BrioTest::WaitForBuilt<TLocationD>(game);
    SettleD(game, *d);

    // The riddle chest and the pair matching: a wheel each.
    BrioTest::SkipRiddle(game, hooks, "D riddle chest", [&] { BrioTest::ClickFree(game, *d, "Cuby1"); });
    game.FastForwardUntil([&] { return game.TopScreen() == d; }, "back in D", 30.0f);
    game.Run(1.0f);
    BrioTest::WaitForInventory(game, *d);
    EXPECT_EQ(CountInInventoryD(*d, "Wheel"), 1);
    BrioTest::SolvePairMatching(game, hooks, "D pair matching", [&] { BrioTest::ClickFree(game, *d, "Cuby2"); });
    game.FastForwardUntil([&] { return game.TopScreen() == d; }, "back in D", 30.0f);
    game.Run(1.0f);
    BrioTest::WaitForInventory(game, *d);
    EXPECT_EQ(CountInInventoryD(*d, "Wheel"), 2);
    EXPECT_EQ(d->GetWheelsPicked(), 2);

    // The D3 button search, any order; the third wheel and its critical moment.
    game.WaitUntil([&] { return d->GetInventory()->IsActive(); }, "the inventory back");
    Go(game, *d, "D2GotoD1", d->SubGameD1());
    Go(game, *d, "D1GotoD3", d->SubGameD3());
    SettleD(game, *d);
    game.Click("Cubby");
    game.WaitUntil([&] { return d->GetHoList() && d->GetHoList()->IsShown(); }, "the button list");
    hooks.checkpoint("D button search");
    for (int n : {10, 1, 7, 3, 5, 2, 9, 4, 8, 6}) {
        SettleD(game, *d);
        game.Click("Button" + std::to_string(n));
    }
    EXPECT_EQ(d->GetButtonsPressed(), 10);
    EXPECT_FALSE(d->GetHoList()) << "the list is finished and dropped";
    game.Run(2.5f);
    game.WaitUntil([&] { return d->GetInventory()->IsActive(); }, "the inventory back");
    PickLying(game, *d, "Wheel");
    EXPECT_EQ(d->GetWheelsPicked(), 3);
    game.WaitUntil([&] { return d->IsMajorHintActive(); }, "the critical moment");
    game.WaitUntil([&] { return !d->IsMajorHintActive(); }, "the critical moment over");
    BrioTest::WaitForInventory(game, *d);

    // The wheels on their axes, the wheels minigame solved, the gate.
    Go(game, *d, "D3GotoD1", d->SubGameD1());
    for (const char* axis : {"Axis2", "Axis3", "Axis4"})
        UseD(game, *d, "Wheel", axis);
    EXPECT_TRUE(d->IsWheelsGameReady());
    BrioTest::ClickFree(game, *d, "Table");
    BrioTest::WaitForMinigame(game, *d);
    hooks.checkpoint("D wheels");
    BrioTest::PlayPuzzle(game, *d, true);
    EXPECT_TRUE(d->IsGateOpened());
    EXPECT_FALSE(d->GetShadowCommand()) << "the shadow stops for good";

    // The exit: the trace, its text, the departure once, cutscene 3 to its end, the hand-over.
    game.Run(3.5f);
    BrioTest::ClickFree(game, *d, "Exit");
    EXPECT_TRUE(d->IsScratchOpened());
    // D is read while it is on the stack; the hand-over removes it.
    int departures = 0;
    game.FastForwardUntil(
        [&] {
            if (Present(game, TLocationD::kClassName))
                departures = d->GetDepartures();
            return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr;
        },
        "cutscene 3");
    hooks.checkpoint("D cutscene 3");
    game.FastForwardUntil(
        [&] {
            if (Present(game, TLocationD::kClassName))
                departures = d->GetDepartures();
            return Present(game, TLocationD::kNextClass);
        },
        "cutscene 3 and the hand-over", 120.0f);
    EXPECT_EQ(departures, 1);
}

std::string DumpOnTopD(PlayDriver& game)
{
    return DumpD(BrioTest::WaitForBuilt<TLocationD>(game));
}

const bool kRegisteredD = BrioTest::RegisterSegment({TLocationD::kClassName, PlayD, DumpOnTopD});

} // namespace

TEST(LocationD, Walkthrough)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    const std::vector<std::uint64_t> frames = BrioTest::PlaySegmentAlone(game, TLocationD::kClassName);
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_NE(frames[i], frames[i - 1]) << "checkpoint " << i + 1 << " looks like the one before";

    // The run goes on into E: it comes in under its loading screen and builds; D is gone.
    BrioTest::WaitForLocationBuilt(game, TLocationD::kNextClass);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", TLocationD::kNextClass}));

    // The minigames' own data: the riddle's scene sets none of a sub-view's values, and the pair
    // matching's help page looks its shown texts up as ids.
    std::vector<ExpectedMiss> expected = BrioTest::LocationExpectedMisses(TLocationD::kClassName);
    const std::vector<ExpectedMiss> inE = BrioTest::LocationExpectedMisses(TLocationD::kNextClass);
    expected.insert(expected.end(), inE.begin(), inE.end());
    for (const char* value : {"MajorHint*", "HighlightPos", "LocationStartHint", "mb*"})
        expected.push_back({Brio::LookupKind::SceneVariable, value, "the riddle's scene sets no sub-view values"});
    for (const char* text : {"Find the pair", "Two tiles of each stage*", "Click one, then its twin*"})
        expected.push_back({Brio::LookupKind::String, text, "the pair matching's help page looks its texts up again"});
    const auto missed = game.GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}
