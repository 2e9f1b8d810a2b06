// Location B, the temple entrance, played in the real game on its generated data: entered with
// "Play" on a profile seeded at "TLocationB". The entry state; the eyes, the gate, the snakes,
// the trunk, the statue and the wall hole; saves in each state of the gate; and the whole
// location from the entry to the hand-over to the memory board, B's segment of the whole game's run.

#include "Segments.h"
#include "support/game/PlayDriver.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/core/HintEffects.h"
#include "game/core/MinigamePointer.h"
#include "game/core/ProfileOperations.h"
#include "game/core/SceneControlHelper.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "game/locations/b/TLocationB.h"
#include "game/minigames/sliders/SlidersMinigame.h"
#include "game/screens/MenuScreen.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/LocationPlay.h"
#include "support/game/StateDump.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Brio::TLocationB;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;
using BrioTest::Aim;
using testing::HasSubstr;
using testing::Not;

namespace {

// The player has seen the sliders' tutorial (the sliders' own runs play it).
BrioTest::PlayOptions PlayerAtB(std::vector<std::pair<std::string, bool>> bools = {})
{
    BrioTest::PlayOptions options;
    Brio::ProfileSeed seed;
    seed.location = TLocationB::kClassName;
    seed.bools = std::move(bools);
    seed.completedGames = {Brio::SlidersMinigame::kClassName};
    options.profile = seed;
    return options;
}

TLocationB* LocationB(PlayDriver& game)
{
    return dynamic_cast<TLocationB*>(game.TopScreen());
}

// Until the location's scene is built and its save read and written.
TLocationB& WaitForBuiltB(PlayDriver& game)
{
    game.FastForwardUntil(
        [&game] {
            TLocationB* location = LocationB(game);
            return location && location->IsSceneReady() && !location->IsLoadPending() && !location->IsSavePending();
        },
        "location B built");
    game.FastForward(0.5f);
    return *LocationB(game);
}

// "Play" in the main menu, then the location built.
TLocationB& EnterThroughPlayB(PlayDriver& game)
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
    return WaitForBuiltB(game);
}

TLocationB& EnterB(PlayDriver& game)
{
    game.Start();
    return EnterThroughPlayB(game);
}

// The ambient timers' time left and the bobbing of the gate's minigame arrow depend on the
// frames between the dump and the save: their lines keep the name only.
std::string DumpB(const TLocationB& location)
{
    std::istringstream in(BrioTest::DumpLocationState(location, location.DescribeOwnFields()));
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("command TLocationB::makeanim", 0) == 0)
            line = line.substr(0, line.find(" in "));
        if (line.find(" GateMinigamepointer @") != std::string::npos)
            line = line.substr(0, line.find(" @"));
        out += line + "\n";
    }
    return out;
}

// Until no message, tutorial or critical moment covers the scene and the HUD takes input.
void SettleB(PlayDriver& game, TLocationB& location)
{
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    game.FastForwardUntil(
        [&] {
            return !location.IsTutorialVisible() && !location.IsMessageVisible() && (!hud || !hud->IsClosing()) &&
                   !location.IsOverlayShown();
        },
        "nothing over the scene", 120.0f);
}

bool InInventoryB(const TLocationB& location, const std::string& name)
{
    const Brio::Inventory& inventory = *location.GetInventory();
    for (int place = 0; place < Brio::Inventory::kPlaces; ++place)
        for (const auto& item : inventory.GetGroup(place).items)
            if (item && item->GetName() == name)
                return true;
    return false;
}

// An item lying in the entrance, visible.
bool InSceneB(TLocationB& location, const std::string& name)
{
    std::vector<Brio::ObjectsContainer::ObjectPtr> objects;
    location.Entrance().container->GetObjects(objects);
    for (const auto& object : objects)
        if (object && object->GetName() == name && object->IsVisible())
            return true;
    return false;
}

} // namespace

TEST(LocationB, EntryState)
{
    PlayDriver game(PlayerAtB());
    TLocationB& location = EnterB(game);
    EXPECT_TRUE(InInventoryB(location, "Machete"));
    for (const char* item : {"BlCrys", "StoneL", "Rock", "Stick"})
        EXPECT_TRUE(InSceneB(location, item)) << item;
    ASSERT_TRUE(location.GetEye(0));
    EXPECT_EQ(location.GetEye(0)->GetItem()->GetName(), "GreenCrys");
    EXPECT_TRUE(location.GetEye(0)->IsLocked());
    const auto glow = location.Entrance().scene->GetContentAs<Brio::TFaderInf>("_root.EyeGGlow");
    ASSERT_TRUE(glow);
    EXPECT_TRUE(glow->IsRunning() && glow->IsLooping()) << "the green eye glows";
    EXPECT_EQ(location.GetEyesCorrect(), 1);
    EXPECT_EQ(location.GetCrystalsPlaced(), 1);
    EXPECT_FALSE(location.GetEye(1) || location.GetEye(2) || location.GetEye(3)) << "the other eyes come with the snakes";
    ASSERT_TRUE(location.GetGatePointer());
    EXPECT_FALSE(location.GetGatePointer()->IsEnabled());
    EXPECT_THAT(location.DescribeOwnFields(), HasSubstr("passage kept"));
    EXPECT_THAT(game.ScreenNames(), testing::ElementsAre("TMenuScreen", "TLocationB"));
}

namespace {

// The common sounds and texts the demo data does not have yet, and what the driver looks up
// in the location's scene before the HUD's.
std::vector<ExpectedMiss> ExpectedMissesB()
{
    std::vector<ExpectedMiss> expected = BrioTest::ExpectedMisses(BrioTest::DescribedLocation(TLocationB::kClassName));
    const std::vector<ExpectedMiss> common = {
        {Brio::LookupKind::Resource, "SND_COMMON_*", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::File, "SND_COMMON_*", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::File, "properties\\localized\\Tutorial.xml",
         "the common tutorial texts are not in the demo data yet"},
        {Brio::LookupKind::Clip, "_root.exit", "looked for in the location's scene before the HUD's"},
        {Brio::LookupKind::Clip, "_root.YESNO.YES_CLIP.YesBtn", "looked for in the location's scene before the HUD's"},
        {Brio::LookupKind::Clip, "_root.Note", "looked for in the location's scene before the HUD's"},
        {Brio::LookupKind::Resource, "PARTICLE_COMMON_GLIMMERING", "not in the common data yet"},
        {Brio::LookupKind::Clip, "_root.Sketch.image",
         "the notebook fades out the sketch of its page before it has shown one"},
    };
    for (const char* value : {"MajorHint*", "HighlightPos", "LocationStartHint", "mb*"})
        expected.push_back({Brio::LookupKind::SceneVariable, value, "the sliders' scene sets no sub-view values"});
    expected.insert(expected.end(), common.begin(), common.end());
    return expected;
}

// The snakes, the wall hole, the statue and the trunk: every crystal found, the eyes open. (The
// HUD's buttons cover some places of the inventory: the way keeps it to five items.)
void FindCrystalsAndWakeSnakes(PlayDriver& game, TLocationB& location)
{
    for (const char* item : {"BlCrys", "StoneL", "Rock", "Stick"})
        BrioTest::Take(game, location, item);

    BrioTest::Use(game, location, "StoneL", "Scale");
    ASSERT_TRUE(location.GetEye(2) && location.GetEye(3)) << "the scale opens the orange and white eyes";
    // The help hint follows the small stone once per player (unless A showed it); the next
    // settle clicks it away.
    EXPECT_TRUE(location.IsHelpHintShown());
    EXPECT_TRUE(Brio::GetCurrentPlayerProfile()->GetBool("bHelpHintShowed", false));

    // The stick before the rock is refused; the rock opens the hole, the stick finds the crystal.
    BrioTest::Use(game, location, "Stick", "StoneLocker");
    EXPECT_FALSE(location.IsHoleOpened());
    BrioTest::Release(game, location);
    BrioTest::Use(game, location, "Rock", "StoneLocker");
    EXPECT_TRUE(location.IsHoleOpened());
    BrioTest::Use(game, location, "Stick", "StoneLocker");
    BrioTest::Take(game, location, "WhCrys");

    BrioTest::ClickFree(game, location, "UseStatue_ShowTooth");
    game.Run(2.5f);
    BrioTest::Take(game, location, "StoneK");
    BrioTest::Use(game, location, "StoneK", "Tooth_Place");
    ASSERT_TRUE(location.GetEye(1)) << "the tooth opens the blue eye";

    BrioTest::ClickFree(game, location, "UseTrunk_ShowOrCrystal");
    BrioTest::Take(game, location, "OrCrys");
}

// Three crystals into the eyes, two of them wrong; the wrong ones swapped into place.
void FillEyes(PlayDriver& game, TLocationB& location)
{
    BrioTest::Use(game, location, "BlCrys", "Eye_Blue");
    BrioTest::Use(game, location, "OrCrys", "Eye_White");
    BrioTest::Use(game, location, "WhCrys", "Eye_Orange");
    EXPECT_EQ(location.GetCrystalsPlaced(), 4);
    EXPECT_EQ(location.GetEyesCorrect(), 2);
    EXPECT_TRUE(location.IsMessageVisible()) << "the crystals are not all right";
    // The orange crystal out of the white eye and into the orange one, which hands over the
    // white crystal for its own eye. The player takes the crystal lying in the white eye.
    BrioTest::ClickFree(game, location, "OrCrys");
    ASSERT_TRUE(location.GetHeldItem()) << game.LastActions(8);
    EXPECT_EQ(location.GetHeldItem()->GetName(), "OrCrys");
    game.UseHeldItemOn("Eye_Orange");
    ASSERT_TRUE(location.GetHeldItem());
    EXPECT_EQ(location.GetHeldItem()->GetName(), "WhCrys");
    game.UseHeldItemOn("Eye_White");
    EXPECT_EQ(location.GetEyesCorrect(), 4);
    EXPECT_EQ(location.GetCrystalsPlaced(), 4);
}

// The hidden objects behind the gate, each element clicked, then back at the entrance.
void ClearHiddenObjects(PlayDriver& game, TLocationB& location)
{
    BrioTest::ClickFree(game, location, "GateButt");
    game.WaitUntil([&] { return location.GetCurrentSubGame() == &location.HiddenObjects().GetSubGame(); },
                   "the hidden objects");
    const int elements = static_cast<int>(location.HiddenObjects().GetElements().size());
    ASSERT_GT(elements, 0);
    for (int k = 1; k <= elements; ++k)
        BrioTest::ClickFree(game, location, "_root.Element" + std::to_string(k));
    game.WaitUntil([&] { return location.GetCurrentSubGame() == &location.Entrance(); }, "back at the entrance");
    game.WaitUntil([&] { return location.GetInventory()->IsActive(); }, "the inventory back");
    EXPECT_TRUE(location.IsHoDone());
    // The gate rises and takes clicks again.
    game.WaitUntil([&] { return location.GetGate()->IsActive(); }, "the gate risen", 10.0f);
}

// Location B from its build to the hand-over to the memory board: the crystals, the eyes, the
// hidden objects behind the gate, the sliders, the trace and the notebook, cutscene 2; returns
// once the memory board is pushed.
// Minigames: the gate's sliders "Zero", their tutorial clicked through (for a player who has not
// seen it) and solved by their own solver.
void PlayB(PlayDriver& game, const BrioTest::SegmentHooks& hooks)
{
    TLocationB* location = &BrioTest::WaitForBuilt<TLocationB>(game);
    hooks.checkpoint("B built");

    FindCrystalsAndWakeSnakes(game, *location);
    hooks.checkpoint("B crystals found");
    FillEyes(game, *location);
    // The critical moment of the woken gate.
    game.FastForward(4.0f);
    BrioTest::Settle(game, *location);
    hooks.checkpoint("B gate woken");

    hooks.middle();
    location = &BrioTest::WaitForBuilt<TLocationB>(game);

    ClearHiddenObjects(game, *location);
    hooks.checkpoint("B hidden objects found");

    // The sliders "Zero" behind the risen gate, solved by their own solver; the gate opens.
    BrioTest::ClickFree(game, *location, "GateButt");
    game.WaitForScreen(Brio::SlidersMinigame::kClassName);
    auto* sliders = dynamic_cast<Brio::SlidersMinigame*>(game.TopScreen());
    ASSERT_TRUE(sliders);
    game.WaitUntil([&] { return sliders->IsSceneReady(); }, "the sliders' build");
    hooks.checkpoint("B sliders");
    BrioTest::ClickThroughTutorial(
        game, *sliders, [] { return Brio::IsGameCompleted(Brio::SlidersMinigame::kClassName); },
        Aim::At(120.0f, 300.0f));
    game.SolveMinigame(120.0f);
    game.WaitForScreen(TLocationB::kClassName, 30.0f);
    EXPECT_TRUE(location->IsSlidersSolved());
    game.WaitUntil([&] { return location->GetInventory()->IsActive(); }, "the inventory back");
    game.FastForward(1.5f);
    EXPECT_EQ(location->GetGate()->GetTooltipText(), "B_ENTER");
    hooks.checkpoint("B gate open");

    // The trace: its message, the notebook's tutorial, then the departure on its own.
    BrioTest::ClickFree(game, *location, "GateButt");
    EXPECT_TRUE(location->IsTraceRevealed());
    EXPECT_TRUE(location->HasContinuation());
    game.WaitUntil([&] { return location->IsTutorialVisible(); }, "the notebook's tutorial", 30.0f);
    hooks.checkpoint("B trace");
    game.Click("_root.Note");
    game.WaitForScreen("GamesBase");
    // The notebook's own tutorial for a new player, one click a text, then its cross.
    for (int step = 1; step <= 4; ++step) {
        const std::string text = "message TUT_HINT_" + std::to_string(step);
        game.WaitUntil([&] { return !game.GetMessages().empty() && game.GetMessages().back() == text; }, text, 5.0f);
        game.Click(Aim::At(512.0f, 450.0f));
    }
    game.FastForward(0.5f);
    game.Click("_root.Exit2");
    game.WaitUntil([&] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; }, "cutscene 2", 30.0f);
    hooks.checkpoint("B cutscene 2");

    // Cutscene 2 plays to its end; the hand-over pushes the memory board.
    game.FastForwardUntil(
        [&game] {
            const std::vector<std::string> names = game.ScreenNames();
            return std::find(names.begin(), names.end(), TLocationB::kNextClass) != names.end();
        },
        "the memory board pushed", 120.0f);
}

std::string DumpOnTopB(PlayDriver& game)
{
    const TLocationB* location = BrioTest::LocationOnTop<TLocationB>(game);
    return location ? DumpB(*location) : std::string("(B not on top)");
}

const bool kRegisteredB = BrioTest::RegisterSegment({TLocationB::kClassName, PlayB, DumpOnTopB});

} // namespace

TEST(LocationB, Walkthrough)
{
    // A new player's: the sliders' tutorial comes as in the whole game's run.
    PlayDriver game(BrioTest::AtLocation(TLocationB::kClassName));
    const std::vector<std::uint64_t> frames = BrioTest::PlaySegmentAlone(game, TLocationB::kClassName);

    // The hand-over pushed the memory board once; the run goes on into it until it is built.
    BrioTest::WaitForLocationBuilt(game, TLocationB::kNextClass);
    game.FastForward(2.0f);
    EXPECT_THAT(game.ScreenNames(), testing::ElementsAre("TMenuScreen", TLocationB::kNextClass));

    ASSERT_EQ(frames.size(), 8u);
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_NE(frames[i], frames[i - 1]) << "checkpoint " << i << " shows what changed";
    std::vector<ExpectedMiss> expected = ExpectedMissesB();
    const std::vector<ExpectedMiss> inC = BrioTest::LocationExpectedMisses(TLocationB::kNextClass);
    expected.insert(expected.end(), inC.begin(), inC.end());
    const auto missed = game.GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

namespace {

boost::shared_ptr<Brio::ActiveObject> ObjectB(TLocationB& location, const std::string& name)
{
    for (const auto& object : location.Entrance().objects)
        if (object && object->GetName() == name)
            if (auto active = boost::dynamic_pointer_cast<Brio::ActiveObject>(object))
                return active;
    ADD_FAILURE() << "no object " << name;
    return {};
}

boost::shared_ptr<Brio::Item> Crystal(TLocationB& location, const std::string& name)
{
    return location.CreateItemByName(name, "Crystal", name + "Def");
}

// The snakes take their parts: the four eyes exist.
void OpenEyes(TLocationB& location)
{
    auto tooth = location.CreateItemByName("StoneK", "Game", "StoneKDef");
    EXPECT_EQ(location.leftsnakeint(*ObjectB(location, "Tooth_Place"), tooth), Brio::USE_CORRECT);
    auto scale = location.CreateItemByName("StoneL", "Game", "StoneLDef");
    EXPECT_EQ(location.rightsnakeinit(*ObjectB(location, "Scale"), scale), Brio::USE_CORRECT);
}

// Puts the crystal into the eye (0 green, 1 blue, 2 orange, 3 white) as a player's use does;
// the use's answer, and what the player holds after it in held.
int Put(TLocationB& location, int eye, const std::string& crystal, boost::shared_ptr<Brio::Item>* held = nullptr)
{
    boost::shared_ptr<Brio::Item> item = Crystal(location, crystal);
    const int result = location.GetEye(eye)->Use(item);
    if (held)
        *held = item;
    return result;
}

int HintCount(const TLocationB& location, int crystal)
{
    return location.GetCrystalHint(crystal)->GetCount();
}

bool Glowing(TLocationB& location, const char* clip)
{
    const auto glow = location.Entrance().scene->GetContentAs<Brio::TFaderInf>(clip);
    return glow && glow->IsRunning();
}

// The location built again from its scene files, as after a refused save.
void Rebuild(PlayDriver& game, TLocationB& location)
{
    location.RestartAfterFailedLoad();
    game.FastForward(0.2f);
}

// The four eyes right: the gate wakes.
void WakeGate(TLocationB& location)
{
    OpenEyes(location);
    EXPECT_EQ(Put(location, 1, "BlCrys"), Brio::USE_CORRECT);
    EXPECT_EQ(Put(location, 2, "OrCrys"), Brio::USE_CORRECT);
    EXPECT_EQ(Put(location, 3, "WhCrys"), Brio::USE_CORRECT);
}

} // namespace

// The eyes: puts, takes and swaps, with the counters, the answers, the glows and the crystal
// hints they leave; all four right lock every eye and show the critical moment once.
TEST(LocationB, EyesCountTheirCrystalsAndPointTheHintsAtWrongOnes)
{
    PlayDriver game(PlayerAtB({{"bHelpHintShowed", true}}));
    TLocationB& location = EnterB(game);
    enum { kBl, kOr, kWh };

    // A first correct put scores; a wrong one is answered 2 and its hint points at it again.
    OpenEyes(location);
    EXPECT_EQ(Put(location, 1, "BlCrys"), Brio::USE_CORRECT);
    EXPECT_EQ(location.GetEyesCorrect(), 2);
    EXPECT_EQ(location.GetCrystalsPlaced(), 2);
    EXPECT_TRUE(location.GetEye(1)->IsLocked());
    EXPECT_TRUE(Glowing(location, "_root.EyeBGlow"));
    EXPECT_EQ(HintCount(location, kBl), 0);
    EXPECT_EQ(Put(location, 2, "WhCrys"), Brio::USE_WRONG);
    EXPECT_EQ(location.GetEyesCorrect(), 2);
    EXPECT_EQ(location.GetCrystalsPlaced(), 3);
    EXPECT_FALSE(location.GetEye(2)->IsLocked());
    EXPECT_EQ(HintCount(location, kWh), 9999);

    // Taken out again: counted down, the hint done.
    location.GetEye(2)->TakeItem();
    EXPECT_EQ(location.GetCrystalsPlaced(), 2);
    EXPECT_EQ(HintCount(location, kWh), 0);

    // Four placed with two wrong: the warning; a right crystal into a wrong eye's place swaps.
    EXPECT_EQ(Put(location, 2, "WhCrys"), Brio::USE_WRONG);
    EXPECT_EQ(Put(location, 3, "OrCrys"), Brio::USE_WRONG);
    EXPECT_EQ(location.GetCrystalsPlaced(), 4);
    EXPECT_TRUE(location.IsMessageVisible());
    EXPECT_EQ(location.GetMessageHint().GetTextId(), "B_CRISTALS_INCORECT");
    EXPECT_EQ(HintCount(location, kOr), 9999);
    boost::shared_ptr<Brio::Item> held;
    EXPECT_EQ(Put(location, 3, "WhCrys", &held), Brio::USE_CORRECT);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->GetName(), "OrCrys") << "the wrong crystal comes out";
    EXPECT_EQ(location.GetCrystalsPlaced(), 4) << "out and in";
    EXPECT_EQ(location.GetEyesCorrect(), 3);
    EXPECT_FALSE(location.IsOverlayShown());

    // The orange crystal into the orange eye, which swaps out the white one lying there.
    boost::shared_ptr<Brio::Item> white = held;
    EXPECT_EQ(location.GetEye(2)->Use(white), Brio::USE_CORRECT);
    ASSERT_TRUE(white);
    EXPECT_EQ(white->GetName(), "WhCrys");
    EXPECT_EQ(location.GetEyesCorrect(), 4);
    for (int eye = 0; eye < 4; ++eye)
        EXPECT_TRUE(location.GetEye(eye)->IsLocked()) << eye;
    EXPECT_EQ(location.GetGate()->GetHintText(), "");
    EXPECT_EQ(location.GetGate()->GetButton()->GetOverCursor(), 13);
    EXPECT_TRUE(Glowing(location, "_root.Gate.GateGlow"));

    // An eye that had its crystal once answers 2 for it from then on.
    Rebuild(game, location);
    OpenEyes(location);
    EXPECT_EQ(Put(location, 1, "BlCrys"), Brio::USE_CORRECT);
    location.GetEye(1)->mLockSlot(false);
    location.GetEye(1)->TakeItem();
    EXPECT_EQ(location.GetEyesCorrect(), 1);
    EXPECT_EQ(Put(location, 1, "BlCrys"), Brio::USE_WRONG) << "correct, without credit";
    EXPECT_EQ(location.GetEyesCorrect(), 2);
}

// The gate, one step a click: nothing before the four eyes; then the hidden objects; then the
// sliders (their finish button opens the gate, their exit leaves it shut and the next click
// pushes the same minigame); then the trace; then the departure, once.
TEST(LocationB, TheGateTakesOneStepAClick)
{
    PlayDriver game(PlayerAtB({{"bHelpHintShowed", true}}));
    TLocationB& location = EnterB(game);
    Brio::ActiveObject& gate = *location.GetGate();

    location.gateclick(gate);
    game.FastForward(0.2f);
    EXPECT_EQ(location.GetCurrentSubGame(), &location.Entrance()) << "fewer than four eyes";
    WakeGate(location);
    game.FastForward(4.0f);
    SettleB(game, location);
    location.gateclick(gate);
    game.FastForward(0.2f);
    EXPECT_EQ(location.GetCurrentSubGame(), &location.HiddenObjects().GetSubGame());
    EXPECT_EQ(game.ScreenNames().back(), TLocationB::kClassName) << "never the sliders first";

    // The hidden objects done: the gate rises 160 pixels in 4 s and takes clicks again after.
    const float gateY = location.Entrance().scene->GetTransform("_root.Gate")->GetPosition().y;
    location.mOnHoCompleted();
    EXPECT_TRUE(location.IsHoDone());
    EXPECT_FALSE(location.GetGate()->IsActive());
    EXPECT_FALSE(location.GetGatePointer()->IsEnabled());
    game.FastForward(4.2f);
    EXPECT_NEAR(location.Entrance().scene->GetTransform("_root.Gate")->GetPosition().y, gateY - 160.0f, 1.0f);
    EXPECT_TRUE(location.GetGate()->IsActive());
    EXPECT_TRUE(location.GetGatePointer()->IsEnabled());
    SettleB(game, location);

    // The sliders, left through their exit: the gate stays shut; the next click, the same game.
    location.gateclick(gate);
    game.WaitForScreen(Brio::SlidersMinigame::kClassName);
    const Brio::GamesBase* sliders = location.GetSliders().get();
    game.FastForward(1.0f);
    dynamic_cast<Brio::GamesBase&>(*game.TopScreen()).ExitMinigame();
    game.WaitForScreen(TLocationB::kClassName);
    EXPECT_FALSE(location.IsSlidersSolved());
    EXPECT_TRUE(location.GetGatePointer()->IsEnabled());
    game.WaitUntil([&] { return location.GetInventory()->IsActive(); }, "the inventory back");
    location.gateclick(gate);
    game.WaitForScreen(Brio::SlidersMinigame::kClassName);
    EXPECT_EQ(game.TopScreen(), sliders) << "the same minigame again";
    // Its finish button opens the gate as a solve does.
    game.FastForward(1.0f);
    dynamic_cast<Brio::GamesBase&>(*game.TopScreen()).SkipMinigame();
    game.WaitForScreen(TLocationB::kClassName);
    EXPECT_TRUE(location.IsSlidersSolved());
    EXPECT_FALSE(location.GetGatePointer()->IsEnabled());
    game.FastForward(1.5f);
    EXPECT_EQ(location.GetGate()->GetTooltipText(), "B_ENTER");

    // The trace, then the departure; clicks after it has started do nothing more.
    SettleB(game, location);
    location.gateclick(gate);
    EXPECT_TRUE(location.IsTraceRevealed());
    EXPECT_FALSE(location.GetTrace()->IsActive());
    location.gateclick(gate);
    game.Step();
    EXPECT_TRUE(location.IsLeaving());
    location.gateclick(gate);
    location.LeaveByGate();
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; }, "cutscene 2");
    EXPECT_EQ(game.ScreenNames().size(), 3u) << "one cutscene over the location";
}

namespace {

// The game written, left to the menu and continued with "Play": the location its save restores.
TLocationB& SaveAndContinueB(PlayDriver& game, TLocationB& location, bool settle = true)
{
    if (settle)
        SettleB(game, location);
    location.RequestSave();
    game.PressKey(platform::keys::Escape);
    game.Click("_root.exit");
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    return EnterThroughPlayB(game);
}

bool QuestionAndResetEnabled(const TLocationB& location)
{
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
    return hud && !hud->GetQuestionButton()->IsDisabled() && !hud->GetResetButton()->IsDisabled();
}

} // namespace

// Saves in each state of the gate come back as they were; the trace's continuation has no name,
// so it is written absent and a loaded game leaves at the next click on the gate; a save taken
// during the trace's tutorial gives the HUD's question and reset buttons back.
TEST(LocationB, SavesKeepEachStateOfTheGate)
{
    PlayDriver game(PlayerAtB({{"bHelpHintShowed", true}}));
    TLocationB* location = &EnterB(game);
    const auto roundTrip = [&](const char* state) {
        const std::string before = DumpB(*location);
        location = &SaveAndContinueB(game, *location);
        EXPECT_EQ(DumpB(*location), before) << state;
    };

    WakeGate(*location);
    game.FastForward(4.0f);
    roundTrip("woken");
    location->mOnHoCompleted();
    game.FastForward(4.5f);
    roundTrip("risen");
    location->OpenSlidersGate();
    game.FastForward(5.5f);
    roundTrip("open");
    EXPECT_TRUE(location->IsSlidersSolved());

    // The trace from the gate: its continuation is saved by its registered name.
    SettleB(game, *location);
    location->gateclick(*location->GetGate());
    EXPECT_TRUE(location->HasContinuation());
    EXPECT_FALSE(QuestionAndResetEnabled(*location)) << "during the trace";
    testing::internal::CaptureStdout();
    location->RequestSave();
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_THAT(report, Not(HasSubstr("Saving boost::function failed")));
    location = &SaveAndContinueB(game, *location, false);
    EXPECT_TRUE(location->IsTraceRevealed());
    EXPECT_TRUE(location->HasContinuation()) << "the continuation kept";
    EXPECT_TRUE(QuestionAndResetEnabled(*location)) << "given back after the load";

    // One click on the gate leaves: cutscene 2.
    location->gateclick(*location->GetGate());
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; }, "cutscene 2");
}

// The statue slides 40 pixels left in 2 s and frees the stone tooth; the trunk frees the orange
// crystal; the wall takes the rock, then the stick, which pulls out the white crystal (the stick
// first is refused with 0); a snake that has its part no longer answers a click.
TEST(LocationB, TheStatueTrunkWallAndSnakesGiveUpTheirThings)
{
    PlayDriver game(PlayerAtB({{"bHelpHintShowed", true}}));
    TLocationB& location = EnterB(game);

    // Each thing is drawn by its clip on the object that takes its click: a copy elsewhere
    // answered nothing, and the statue slid and the wall broke away from where the player clicked.
    const auto& scene = location.Entrance().scene;
    const auto onObject = [&](const char* clip, const char* object) {
        const Brio::BrioVector2 at = scene->GetClip(clip)->GetAbsolutePosition();
        const Brio::BrioVector2 centre = Brio::GetWorldPosition(*ObjectB(location, object));
        return std::abs(at.x - centre.x) < 1.0f && std::abs(at.y - centre.y) < 1.0f;
    };
    EXPECT_TRUE(onObject("_root.Statue", "UseStatue_ShowTooth"));
    EXPECT_TRUE(onObject("_root.TreeTrunk_1", "UseTrunk_ShowOrCrystal"));
    EXPECT_TRUE(onObject("_root.TreeTrunk_2", "UseTrunk_ShowOrCrystal"));
    EXPECT_TRUE(onObject("_root.Temple_Hole", "StoneLocker"));

    const float statueX = location.Entrance().scene->GetTransform("_root.Statue")->GetPosition().x;
    location.statuteuse(*ObjectB(location, "UseStatue_ShowTooth"));
    EXPECT_FALSE(ObjectB(location, "UseStatue_ShowTooth")->IsActive());
    EXPECT_TRUE(InSceneB(location, "StoneK"));
    {
        // The tooth lies where the statue stood, at its side that the statue slides away from.
        const auto statue = ObjectB(location, "UseStatue_ShowTooth");
        const Brio::BrioVector2 centre = Brio::GetWorldPosition(*statue);
        std::vector<Brio::ObjectsContainer::ObjectPtr> objects;
        location.Entrance().container->GetObjects(objects);
        for (const auto& object : objects)
            if (object && object->GetName() == "StoneK") {
                const Brio::BrioVector2 tooth = Brio::GetWorldPosition(*object);
                EXPECT_GT(tooth.x, centre.x);
                EXPECT_LT(std::abs(tooth.x - centre.x), statue->GetWidth() / 2.0f);
                EXPECT_LT(std::abs(tooth.y - centre.y), statue->GetHeight() / 2.0f);
            }
    }
    game.FastForward(1.0f);
    EXPECT_NEAR(location.Entrance().scene->GetTransform("_root.Statue")->GetPosition().x, statueX - 20.0f, 1.0f);
    game.FastForward(1.5f);
    EXPECT_NEAR(location.Entrance().scene->GetTransform("_root.Statue")->GetPosition().x, statueX - 40.0f, 0.01f);

    const auto trunk = ObjectB(location, "UseTrunk_ShowOrCrystal");
    location.trunkuse(*trunk);
    EXPECT_FALSE(trunk->IsActive());
    EXPECT_TRUE(InSceneB(location, "OrCrys"));

    const auto wall = ObjectB(location, "StoneLocker");
    auto stick = location.CreateItemByName("Stick", "Game", "StickDef");
    EXPECT_EQ(location.wallholeuse(*wall, stick), Brio::USE_NOT_HANDLED);
    EXPECT_TRUE(stick) << "kept";
    EXPECT_FALSE(location.IsHoleOpened());
    auto rock = location.CreateItemByName("Rock", "Game", "RockDef");
    EXPECT_EQ(location.wallholeuse(*wall, rock), Brio::USE_CORRECT);
    EXPECT_FALSE(rock) << "used up";
    EXPECT_TRUE(location.IsHoleOpened());
    EXPECT_EQ(wall->GetHintText(), "B_HOLE_HINT_2");
    EXPECT_FALSE(InSceneB(location, "WhCrys"));
    EXPECT_EQ(location.wallholeuse(*wall, stick), Brio::USE_CORRECT);
    EXPECT_FALSE(wall->IsActive());
    EXPECT_TRUE(InSceneB(location, "WhCrys"));

    // Wrong parts are answered 2; the right ones end the snakes' clicks.
    auto rockAgain = location.CreateItemByName("Rock", "Game", "RockDef");
    EXPECT_EQ(location.leftsnakeint(*ObjectB(location, "Tooth_Place"), rockAgain), Brio::USE_WRONG);
    EXPECT_FALSE(ObjectB(location, "Snake_1")->GetClickHandler().empty());
    OpenEyes(location);
    EXPECT_TRUE(ObjectB(location, "Snake_1")->GetClickHandler().empty());
    EXPECT_TRUE(ObjectB(location, "Snake_2")->GetClickHandler().empty());
    EXPECT_EQ(ObjectB(location, "Snake_2")->GetHintText(), "");

    // The woken snakes light their slabs: each light lies on its slab and shows, and the sparkle
    // rises in the slab's middle; the snakes' eyes light up on their heads.
    for (const char* n : {"1", "2", "3", "4"}) {
        const auto slab = ObjectB(location, std::string("StoneSymbol_") + n);
        ASSERT_TRUE(slab);
        const Brio::BrioVector2 centre = Brio::GetWorldPosition(*slab);
        const std::string light = std::string("_root.Sign_Pole_") + n;
        const Brio::BrioVector2 lit = scene->GetClip(light)->GetAbsolutePosition();
        EXPECT_NEAR(lit.x, centre.x, 1.0f) << "light " << n;
        EXPECT_NEAR(lit.y, centre.y, 1.0f) << "light " << n << " lies on its slab";
        const auto picture = scene->GetContentAs<Brio::TImageExRenderable>(light);
        ASSERT_TRUE(picture) << light;
        EXPECT_TRUE(picture->IsVisible()) << light;
        const Brio::BrioVector2 sparkle =
            scene->GetClip(std::string("_root.Sign_Particle_") + n)->GetAbsolutePosition();
        EXPECT_NEAR(sparkle.x, centre.x, 1.0f) << "sparkle " << n;
        EXPECT_NEAR(sparkle.y, centre.y, 1.0f) << "sparkle " << n;
    }
    for (const char* n : {"1", "2"}) {
        const auto snake = ObjectB(location, std::string("Snake_") + n);
        const Brio::BrioVector2 centre = Brio::GetWorldPosition(*snake);
        const Brio::BrioVector2 eyes =
            scene->GetClip(std::string("_root.Snake_") + n + "_Eyes_Fader")->GetAbsolutePosition();
        EXPECT_LT(std::abs(eyes.x - centre.x), snake->GetWidth() / 2.0f) << "snake " << n;
        EXPECT_LT(eyes.y, centre.y) << "snake " << n << "'s eyes on its head";
        EXPECT_GT(eyes.y, centre.y - snake->GetHeight() / 2.0f) << "snake " << n;
    }
}

// The help hint: after 30 s without action, once for the player; never again, also after
// "Play" brings the location back.
TEST(LocationB, TheHelpHintShowsOncePerPlayer)
{
    PlayDriver game(PlayerAtB());
    TLocationB& location = EnterB(game);
    EXPECT_FALSE(location.IsHelpHintShown());
    game.FastForward(25.0f);
    EXPECT_FALSE(location.IsMessageVisible());
    game.FastForwardUntil([&] { return location.IsMessageVisible(); }, "the help hint", 10.0f);
    EXPECT_EQ(location.GetMessageHint().GetTextId(), "A_TUTORIAL_HINT_10");
    EXPECT_TRUE(Brio::GetCurrentPlayerProfile()->GetBool("bHelpHintShowed", false));
    game.Click(Aim::At(512.0f, 384.0f));
    SettleB(game, location);
    game.FastForward(40.0f);
    EXPECT_FALSE(location.IsMessageVisible()) << "once";

    TLocationB& again = SaveAndContinueB(game, location);
    EXPECT_TRUE(again.IsHelpHintShown());
    game.FastForward(40.0f);
    EXPECT_FALSE(again.IsMessageVisible());
}
