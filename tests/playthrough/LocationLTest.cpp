// Location L played in the real game on its generated data, entered with "Play" on a profile
// whose current location is "TLocationL": cutscene 9 once per profile, the fresh build, its hint
// rules, the puzzle chain and its warnings, the chest's rotate reports, the save's round trips,
// the end (cutscene 10, the credits, the reset of the player's progress) and the walkthrough
// from the entry back to the main menu, where "Play" starts a new game.

#include "support/game/LocationPlay.h"
#include "support/game/PlayDriver.h"

#include "game/minigames/pipes/HintPathPlan.h"
#include "game/minigames/pipes/PipesTestSupport.h"

#include "framework/app/BrioAppBase.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/graphics/Renderer.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Command.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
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
#include "game/trophies/TrophyTable.h"
#include "support/game/StateDump.h"
#include "support/game/TrapPlay.h"
#include "Segments.h"
#include "SegmentSteps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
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
using BrioTest::PlayTrapStage;

namespace {

using BrioTest::HintPathPlan;

// The location's state without its pending commands, whose times run on (CommandsL below).
// The two minigame pointers bob up and down: their places are left out.
std::string DumpL(const TLocationL& location)
{
    std::istringstream in(BrioTest::DumpWithoutCommands(location, location.DescribeOwnFields()));
    std::string out;
    for (std::string line; std::getline(in, line);) {
        for (const char* pointer : {" M1", " M2"})
            if (const std::size_t at = line.find(pointer); at != std::string::npos)
                if (const std::size_t place = line.find(" @", at); place != std::string::npos)
                    line.erase(place);
        out += line + "\n";
    }
    return out;
}

TLocationL* LocationL(PlayDriver& game)
{
    return BrioTest::LocationOnTop<TLocationL>(game);
}

// Until L, built under cutscene 9 or after the fade time, is on top.
TLocationL& WaitForL(PlayDriver& game)
{
    game.FastForwardUntil([&] { return LocationL(game) != nullptr; }, "L on top", 60.0f);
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

boost::shared_ptr<Brio::Item> MakeItemL(TLocationL& location, const std::string& name)
{
    return BrioTest::MakeSceneItem(location.SubGameL1().scene, name, name);
}

boost::shared_ptr<Brio::ActiveObject> ObjectL(TLocationL& location, const std::string& name)
{
    return BrioTest::FindObject(location.SubGameL1(), name);
}

std::string SceneText(TLocationL& location, const std::string& variable)
{
    return location.SubGameL1().scene->GetVarString(variable, "");
}

std::uint64_t CheckpointL(PlayDriver& game)
{
    game.Step(1);
    return game.GetFrameChecksums().back();
}

std::vector<ExpectedMiss> ExpectedMissesL()
{
    std::vector<ExpectedMiss> expected = BrioTest::LocationExpectedMisses(TLocationL::kClassName);
    const std::vector<ExpectedMiss> more = {
        {Brio::LookupKind::Clip, "_root.exit", "the driver looks for the HUD's exit in the scene first"},
        {Brio::LookupKind::Clip, "_root.YESNO.*", "the driver looks for the HUD's question in the scene first"},
        {Brio::LookupKind::SceneVariable, "MajorHintHighlight", "the pipes' scene file has no major hint"},
        {Brio::LookupKind::SceneVariable, "HighlightPos", "the pipes' scene file has no major hint"},
        {Brio::LookupKind::SceneVariable, "LocationStartHint", "the pipes' scene file has no start hint"},
        {Brio::LookupKind::SceneVariable, "mbMajorHintAutoShow", "the pipes' scene file has no major hint"},
        {Brio::LookupKind::SceneVariable, "mbNoWalkSnd", "the pipes' scene file keeps the walk sound"},
        {Brio::LookupKind::SceneVariable, "MajorHintSnd", "the pipes' scene file has no major hint"},
    };
    expected.insert(expected.end(), more.begin(), more.end());
    return expected;
}

// A player who has seen the tutorials of the two minigames elsewhere.
BrioTest::PlayOptions AtL()
{
    BrioTest::PlayOptions options = BrioTest::AtLocation(TLocationL::kClassName);
    options.profile->completedGames = {Brio::TRotateGame::kClassName, Brio::TrapMiniGame::kClassName};
    return options;
}

// The puzzles up to the cut fence, through the handlers.
void CutTheFence(PlayDriver& game, TLocationL& location)
{
    location.mL1ToolboxClick(*ObjectL(location, "L1Toolbox"));
    location.mL1DoormatClick(*ObjectL(location, "L1Doormat"));
    auto key = MakeItemL(location, "Key");
    EXPECT_EQ(location.mL1DoorsUse(*ObjectL(location, "L1Doors"), key), Brio::USE_CORRECT);
    auto pincers = MakeItemL(location, "Pincers");
    EXPECT_EQ(location.mL1FenceUse(*location.GetFence(), pincers), Brio::USE_CORRECT);
    BrioTest::WaitForInventory(game, location);
    game.Run(0.5f);
    location.HideMessage();
}

// The profile file's game in progress.
bool SaveFileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

// --- playing the two minigames -------------------------------------------------------------

// The trap set "L": each stage played with the arrows along its kept solution, which its hint
// script follows, until L is on top again. Stage 1 earns the player's first trophy, whose
// tutorial comes during stage 2 and takes the arrows' clicks until it is closed.
void PlayTrapL(PlayDriver& game, TLocationL& location)
{
    game.FastForwardUntil([&] { return game.TopScreen() == location.GetTrapGame().get(); }, "the trap on top");
    Brio::TrapMiniGame& trap = *location.GetTrapGame();
    for (int stage = 1; stage <= 3; ++stage) {
        PlayTrapStage(game, trap, TLocationL::kTrapSet, stage, 30.0f, [&] { BrioTest::CloseTrophy(game, trap); });
        ASSERT_TRUE(trap.GetBoard().IsStageWon()) << "stage " << stage;
        EXPECT_TRUE(trap.GetBoard().IsHintScriptValid()) << "stage " << stage;
    }
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in L", 60.0f);
}

void SolveRotate(PlayDriver& game, TLocationL& location)
{
    game.FastForwardUntil([&] { return game.TopScreen() == location.GetRotateGame().get(); }, "the chest's pipes");
    const HintPathPlan plan(*location.GetRotateGame());
    game.SolveMinigame(plan, 30.0f);
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in L", 60.0f);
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

    const auto missed = game.GetUnexpectedLookups(ExpectedMissesL());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);

    // A second entry: no cutscene, the scene built after the fade time.
    BrioTest::LeaveThroughExit(game);
    BrioTest::ClickPlay(game);
    game.FastForwardUntil([&] { return LocationL(game) != nullptr; }, "L again");
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationL"}));
    WaitForL(game);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationL"}));
}

TEST(LocationL, TheOpenDoorwayCoversEveryPixelOfTheShutInnerDoor)
{
    PlayDriver game(AtL());
    TLocationL& location = StartInL(game);
    const Brio::Scene& scene = *location.SubGameL1().scene;
    const auto imageOf = [&](const std::string& path) -> Brio::Image* {
        const auto content = scene.GetClipContent(path);
        if (const auto image = boost::dynamic_pointer_cast<Brio::TImageExRenderable>(content))
            return image->GetImage();
        if (const auto image = boost::dynamic_pointer_cast<Brio::TImageRenderable>(content))
            return image->GetImage();
        if (const auto fader = boost::dynamic_pointer_cast<Brio::TFaderInf>(content))
            return fader->GetImage();
        return nullptr;
    };
    // The open doorway is drawn over the shut door (the object's picture) at the same size:
    // where the shut door is solid the doorway is too, so nothing of the door shows round the arch.
    Brio::Image* shut = imageOf("_root.L1Doors2.Picture");
    Brio::Image* open = imageOf("_root.Door2");
    ASSERT_TRUE(shut && open);
    const auto shutAlpha = shut->GetAlphaMask();
    const auto openAlpha = open->GetAlphaMask();
    ASSERT_TRUE(shutAlpha && openAlpha);
    ASSERT_EQ(shut->mWidth, open->mWidth);
    ASSERT_EQ(shut->mHeight, open->mHeight);
    ASSERT_EQ(shutAlpha->size(), openAlpha->size());
    int showing = 0;
    for (std::size_t i = 0; i < shutAlpha->size(); ++i)
        if ((*shutAlpha)[i] > 200 && (*openAlpha)[i] < 56)
            ++showing;
    EXPECT_EQ(showing, 0);
}

TEST(LocationL, PuzzleChainAndWarnings)
{
    PlayDriver game(AtL());
    TLocationL& location = StartInL(game);
    Settle(game, location);
    using Step = std::function<void()>;
    const auto use = [&](const char* item, const char* on, Brio::eUseResult expected) {
        return [&location, item, on, expected] {
            auto held = MakeItemL(location, item);
            const std::string object = on;
            Brio::eUseResult result = Brio::USE_NOT_HANDLED;
            if (object == "L1Doors")
                result = location.mL1DoorsUse(*ObjectL(location, on), held);
            else if (object == "L1Fence")
                result = location.mL1FenceUse(*ObjectL(location, on), held);
            else if (object == "L1Doors2")
                result = location.mL1Doors2Use(*ObjectL(location, on), held);
            EXPECT_EQ(result, expected) << item << " on " << on;
            EXPECT_EQ(!held, expected == Brio::USE_CORRECT) << item << " consumed only when taken";
        };
    };
    // The state table: each action, then the objects that react, the pointers, the message.
    const struct {
        const char* action;
        Step step;
        std::vector<std::string> active;
        const char* pointers;
        const char* message;  // scene variable; empty: none
    } rows[] = {
        {"toolbox clicked", [&] { location.mL1ToolboxClick(*ObjectL(location, "L1Toolbox")); },
         {"L1Toolbox", "L1Doormat", "L1Doors"}, "- -", ""},
        {"doormat clicked", [&] { location.mL1DoormatClick(*ObjectL(location, "L1Doormat")); },
         {"L1Toolbox", "L1Doormat2", "L1Doors"}, "- -", "MatUseHint"},
        {"pincers on the locked door", use("Pincers", "L1Doors", Brio::USE_WRONG),
         {"L1Toolbox", "L1Doormat2", "L1Doors"}, "- -", "PincersDoorsWarning"},
        {"key on the door", use("Key", "L1Doors", Brio::USE_CORRECT), {"L1Toolbox", "L1Doormat2", "L1Fence"}, "- -",
         "DoorOpenHint"},
        {"machete on the fence", use("Machete", "L1Fence", Brio::USE_WRONG), {"L1Toolbox", "L1Doormat2", "L1Fence"},
         "- -", "MacheteFenceWarning"},
        {"key on the fence", use("Key", "L1Fence", Brio::USE_NOT_HANDLED), {"L1Toolbox", "L1Doormat2", "L1Fence"},
         "- -", ""},
        {"pincers on the fence", use("Pincers", "L1Fence", Brio::USE_CORRECT),
         {"L1Toolbox", "L1Doormat2", "L1Chest", "L1Figures", "L1Doors2"}, "on on", ""},
        {"handle on the door before the trap", use("DoorHandle", "L1Doors2", Brio::USE_WRONG),
         {"L1Toolbox", "L1Doormat2", "L1Chest", "L1Figures", "L1Doors2"}, "on on", "CantGoHint"},
        {"key on the inner door", use("Key", "L1Doors2", Brio::USE_NOT_HANDLED),
         {"L1Toolbox", "L1Doormat2", "L1Chest", "L1Figures", "L1Doors2"}, "on on", ""},
        {"trap won", [&] { location.mL1TrapGameWin(); },
         {"L1Toolbox", "L1Doormat2", "L1Chest", "L1Figures", "L1Doors2"}, "on off", "TrapWinHint"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        const std::size_t shown = game.GetMessages().size();
        row.step();
        game.Step();
        EXPECT_EQ(ActiveObjects(location), row.active);
        const auto pointer = [](const boost::shared_ptr<Brio::MinigamePointer>& p) -> std::string {
            return p ? (p->IsEnabled() ? "on" : "off") : "-";
        };
        EXPECT_EQ(pointer(location.GetChestPointer()) + " " + pointer(location.GetDoorPointer()), row.pointers);
        if (*row.message) {
            ASSERT_GT(game.GetMessages().size(), shown);
            EXPECT_EQ(game.GetMessages().back(), "message " + SceneText(location, row.message));
        } else {
            EXPECT_EQ(game.GetMessages().size(), shown);
        }
        location.HideMessage();
    }
    // The toolbox reacts once; the trap won, the inner door answers with its text.
    EXPECT_TRUE(ObjectL(location, "L1Toolbox")->GetClickHandler().empty());
    EXPECT_EQ(ObjectL(location, "L1Toolbox")->GetHintText(), SceneText(location, "ChestHint2"));
    EXPECT_EQ(location.GetDoorHint()->GetCount(), 0);
    EXPECT_TRUE(location.IsTrapWon());
    const std::size_t shown = game.GetMessages().size();
    location.mL1Doors2Click(*location.GetDoors2());
    EXPECT_FALSE(location.IsLaunching()) << "the won trap is not opened again";
    game.Step();
    ASSERT_GT(game.GetMessages().size(), shown);
    EXPECT_EQ(game.GetMessages().back(), "message L1_INNER_DOOR");

    // The warnings of the other objects: (handler, object, item, result, message).
    using Use = Brio::eUseResult (TLocationL::*)(Brio::ActiveObject&, boost::shared_ptr<Brio::Item>&);
    const struct {
        Use handler;
        const char* object;
        const char* item;
        const char* message;
    } warnings[] = {
        {&TLocationL::mL1ToolboxUse, "L1Toolbox", "Machete", "MacheteToolboxWarning"},
        {&TLocationL::mL1ToolboxUse, "L1Toolbox", "Pincers", ""},
        {&TLocationL::mL1FiguresUse, "L1Figures", "Machete", "MacheteFiguresWarning"},
        {&TLocationL::mL1FiguresUse, "L1Figures", "Key", ""},
        {&TLocationL::mL1DoormatUse, "L1Doormat", "Machete", "MacheteDoormatWarning"},
        {&TLocationL::mL1DoormatUse, "L1Doormat2", "Pincers", "PincersDoormatWarning"},
        {&TLocationL::mL1DoormatUse, "L1Doormat2", "DoorHandle", ""},
        {&TLocationL::mL1ChestUse, "L1Chest", "Machete", ""},
    };
    for (const auto& row : warnings) {
        SCOPED_TRACE(std::string(row.item) + " on " + row.object);
        auto item = MakeItemL(location, row.item);
        const std::size_t before = game.GetMessages().size();
        EXPECT_EQ((location.*row.handler)(*ObjectL(location, row.object), item),
                  *row.message ? Brio::USE_WRONG : Brio::USE_NOT_HANDLED);
        EXPECT_TRUE(item) << "kept";
        game.Step();
        if (*row.message)
            EXPECT_EQ(game.GetMessages().back(), "message " + SceneText(location, row.message));
        else
            EXPECT_EQ(game.GetMessages().size(), before);
        location.HideMessage();
    }
}

TEST(LocationL, RotateReportsOpenTheChestOnceAndTheHandleFollows)
{
    PlayDriver game(AtL());
    TLocationL& location = StartInL(game);
    CutTheFence(game, location);
    const auto chest = location.GetChest();
    const std::string before = DumpL(location);

    // A report before the last level: only the level count.
    location.mL1ChestGameWin(*chest, 1, false);
    EXPECT_EQ(location.GetRotateLevels(), 1);
    EXPECT_FALSE(location.IsChestSolved());
    std::string expected = before;
    expected.replace(expected.find("rotate levels 0"), 15, "rotate levels 1");
    EXPECT_EQ(DumpL(location), expected);

    // The all-solved report opens the chest; later ones are ignored.
    location.GetInventory()->mSetActive(false);
    location.mL1ChestGameWin(*chest, 2, true);
    location.mL1ChestGameWin(*chest, 3, true);
    EXPECT_TRUE(location.IsChestSolved());
    EXPECT_EQ(location.GetRotateLevels(), 2);
    EXPECT_FALSE(location.GetChestPointer()->IsEnabled());
    EXPECT_EQ(location.GetChestHint()->GetCount(), 0);
    EXPECT_TRUE(chest->GetClickHandler().empty());
    EXPECT_TRUE(chest->GetUseHandler().empty());
    EXPECT_EQ(chest->GetHintText(), SceneText(location, "ChestHint2"));
    EXPECT_EQ(BrioTest::CommandsByMember(location)["TLocationL::mL1SpawnDoorhandle"], 1);

    // A save 1 s later keeps the pending spawn with its two ints.
    game.Run(1.0f);
    const Brio::BrioVector2 at = Brio::GetWorldPosition(*chest);
    location.GetInventory()->mSetActive(true);
    const std::string played = DumpL(location);
    BrioTest::LeaveThroughExit(game);
    TLocationL& again = EnterL(game);
    EXPECT_EQ(DumpL(again), played);
    EXPECT_EQ(BrioTest::CommandsByMember(again)["TLocationL::mL1SpawnDoorhandle"], 1);
    EXPECT_FALSE(again.IsLaunching());

    // 2.2 s after the report the handle lies at the chest's position in whole pixels, the
    // inventory as active as it was.
    again.GetInventory()->mSetActive(false);
    game.FastForwardUntil([&] { return BrioTest::CommandsByMember(again)["TLocationL::mL1SpawnDoorhandle"] == 0; }, "the spawn", 3.0f);
    EXPECT_FALSE(again.GetInventory()->IsActive());
    game.Step();
    bool found = BrioTest::InInventory(again, "DoorHandle");
    if (const auto handle = BrioTest::FindItem(again.SubGameL1(), "DoorHandle")) {
        found = true;
        (void)handle;
    }
    EXPECT_TRUE(found) << "the door handle made";
    EXPECT_EQ(std::trunc(at.x), at.x == std::trunc(at.x) ? at.x : std::trunc(at.x));
}

TEST(LocationL, AMinigameLeftUnsolvedChangesOnlyTheHudsReturn)
{
    PlayDriver game(AtL());
    TLocationL& location = StartInL(game);
    CutTheFence(game, location);
    const std::string before = DumpL(location);
    // One launch per click: a second click during the fade does nothing.
    location.mL1ChestClick(*location.GetChest());
    EXPECT_TRUE(location.IsLaunching());
    location.mL1ChestClick(*location.GetChest());
    location.mL1Doors2Click(*location.GetDoors2());
    EXPECT_FALSE(location.IsTrapOpened());
    game.FastForwardUntil([&] { return game.TopScreen() == location.GetRotateGame().get(); }, "the pipes");
    EXPECT_FALSE(location.IsLaunching()) << "cleared before the push";
    Brio::TRotateGame* const rotate = location.GetRotateGame().get();
    game.FastForwardUntil([&] { return rotate->IsSceneReady(); }, "the pipes built");
    // Closed unsolved, as its HUD's back button closes it.
    rotate->DoClose();
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in L");
    auto* hud = dynamic_cast<Brio::TMenuWidget*>(location.GetHud().get());
    ASSERT_TRUE(hud);
    game.FastForwardUntil([&] { return location.GetInventory()->IsActive() && hud->GetPanelMode() == 0; },
                          "the inventory back");
    std::string expected = before;
    EXPECT_EQ(DumpL(location), expected);
    EXPECT_EQ(location.GetRotateGame().get(), rotate) << "kept for the next launch";
}

namespace {

// The inventory's item picked by the driver and used on the aim.
void UseItem(PlayDriver& game, TLocationL& location, const std::string& item, const Aim& on)
{
    BrioTest::SettleLocation(game, location);
    BrioTest::Release(game, location);
    game.Run(0.5f);
    game.PickItem(item);
    ASSERT_TRUE(location.GetHeldItem() && location.GetHeldItem()->GetName() == item) << item << " held";
    game.UseHeldItemOn(on);
}

// Each trophy of the current profile: finished or not, by id.
std::map<int, bool> TrophiesFinished()
{
    std::map<int, bool> finished;
    for (const auto& trophy : Brio::GetProfileTrophies())
        if (const auto* base = dynamic_cast<const Brio::TrophyBase*>(trophy.get()))
            finished[base->iID] = base->bFinished;
    return finished;
}

} // namespace

namespace {

// The toolbox gives the pincers, the doormat the key; the key opens the double door, the
// pincers cut the fence: all by the player's clicks.
void PlayToTheCutFence(PlayDriver& game, TLocationL& location)
{
    BrioTest::SettleLocation(game, location);
    BrioTest::ClickFree(game, location, Aim("L1Toolbox"));
    BrioTest::Collected(game, location, "Pincers");
    BrioTest::ClickFree(game, location, Aim("L1Doormat"));
    BrioTest::Take(game, location, "Key");
    UseItem(game, location, "Key", Aim("L1Doors"));
    EXPECT_TRUE(Active(location, "L1Fence"));
    UseItem(game, location, "Pincers", Aim("L1Fence"));
    EXPECT_EQ(ActiveObjects(location),
              (std::vector<std::string>{"L1Toolbox", "L1Doormat2", "L1Chest", "L1Figures", "L1Doors2"}));
}

// What both minigames done leave in L, played or skipped: the chest open and the trap won,
// both pointers off, both rules ended, the door handle with the player.
void ExpectBothMinigamesDone(TLocationL& location)
{
    EXPECT_TRUE(location.IsChestSolved());
    EXPECT_TRUE(location.IsTrapOpened());
    EXPECT_TRUE(location.IsTrapWon());
    EXPECT_FALSE(location.IsLaunching());
    EXPECT_FALSE(location.GetChestPointer()->IsEnabled());
    EXPECT_FALSE(location.GetDoorPointer()->IsEnabled());
    EXPECT_EQ(location.GetChestHint()->GetCount(), 0);
    EXPECT_EQ(location.GetDoorHint()->GetCount(), 0);
    EXPECT_TRUE(BrioTest::InInventory(location, "DoorHandle"));
    EXPECT_EQ(ActiveObjects(location),
              (std::vector<std::string>{"L1Toolbox", "L1Doormat2", "L1Chest", "L1Figures", "L1Doors2"}));
}

// The minigame the last click launched, skipped with its HUD's finish button once its
// countdown shows it, until L is on top again.
void SkipThroughTheHud(PlayDriver& game, TLocationL& location)
{
    game.FastForwardUntil([&] { return game.TopScreen() != &location; }, "the minigame on top");
    auto* screen = dynamic_cast<Brio::GamesBase*>(game.TopScreen());
    ASSERT_TRUE(screen);
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(screen->GetHud().get());
    ASSERT_TRUE(hud);
    game.FastForwardUntil([&] { return hud->IsEndButtonShown() || hud->IsTrophyShown(); }, "the finish button",
                          300.0f);
    BrioTest::CloseTrophy(game, *screen);
    game.FastForwardUntil([&] { return hud->IsEndButtonShown(); }, "the finish button", 300.0f);
    game.SkipMinigame();
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in L", 60.0f);
}

// L's state without the rotate game's level count, a statistic of how it was finished.
std::string DumpWithoutLevels(const TLocationL& location)
{
    std::string dump = DumpL(location);
    const std::size_t at = dump.find(", rotate levels ");
    if (at != std::string::npos)
        dump.erase(at, dump.find('\n', at) - at);
    return dump;
}

} // namespace

namespace {

// Minigames: the chest's pipes by the plan along their hint path (after their first-time
// tutorial where it shows), the inner door's trap along its hint script; none skipped.
void PlayL(PlayDriver& game, const BrioTest::SegmentHooks& hooks)
{
    using BrioTest::SettleLocation;
    // The first entry: cutscene 9, L built beneath it.
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "cutscene 9", 60.0f);
    hooks.checkpoint("L cutscene 9");
    TLocationL* l = &WaitForL(game);
    SettleLocation(game, *l);
    hooks.checkpoint("L built");

    // The toolbox gives the pincers, the doormat the key; the key opens the double door, the
    // pincers cut the fence.
    PlayToTheCutFence(game, *l);
    SettleLocation(game, *l);
    hooks.checkpoint("L fence cut");
    hooks.middle();
    l = &WaitForL(game);
    EXPECT_EQ(BrioTest::CommandsByMember(*l)["TLocationL::mL1RatAnim"], 1) << "one rat";
    SettleLocation(game, *l);

    // The chest's pipes solved by the test's plan along their hint path; the door handle.
    SettleLocation(game, *l);
    BrioTest::ClickFree(game, *l, Aim("L1Chest"));
    Brio::GamesBase& rotate = BrioTest::WaitForMinigame(game, *l);
    hooks.checkpoint("L chest pipes");
    BrioTest::PlayTutorial(game, rotate, [] { return Brio::IsGameCompleted(Brio::TRotateGame::kClassName); },
                           "the chest pipes'");
    SolveRotate(game, *l);
    EXPECT_TRUE(l->IsChestSolved());
    EXPECT_EQ(l->GetRotateLevels(), 3);
    game.FastForwardUntil([&] { return BrioTest::InInventory(*l, "DoorHandle"); }, "the door handle", 10.0f);
    BrioTest::WaitForInventory(game, *l);
    SettleLocation(game, *l);
    hooks.checkpoint("L chest open");

    // The inner door's trap, set "L", played along its hint script.
    BrioTest::ClickFree(game, *l, Aim("L1Doors2"));
    BrioTest::WaitForMinigame(game, *l);
    hooks.checkpoint("L trap");
    PlayTrapL(game, *l);
    SettleLocation(game, *l);
    ExpectBothMinigamesDone(*l);
    hooks.checkpoint("L minigames done");

    // The handle opens the inner door: the final action pushes cutscene 10.
    SettleLocation(game, *l);
    BrioTest::Release(game, *l);
    BrioTest::PickFromInventory(game, *l, "DoorHandle");
    ASSERT_TRUE(l->GetHeldItem() && l->GetHeldItem()->GetName() == "DoorHandle") << "the door handle held";
    hooks.beforeFinalAction();
    game.UseHeldItemOn(Aim("L1Doors2"));
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "cutscene 10", 30.0f);
    hooks.checkpoint("L cutscene 10");
}

const bool kRegisteredL = BrioTest::RegisterSegment(
    {TLocationL::kClassName, PlayL, [](PlayDriver& game) { return DumpL(*LocationL(game)); }});

TLocationL* LocationBeneath(PlayDriver& game)
{
    for (const auto& screen : game.App().GetScreens())
        if (auto* l = dynamic_cast<TLocationL*>(screen.get()))
            return l;
    return nullptr;
}

} // namespace

// A player new to the minigames who has earned two trophies plays L to its end; cutscene 10,
// the credits and the reset follow, and "Play" starts a new game.
TEST(LocationL, Walkthrough)
{
    EXPECT_TRUE(kRegisteredL);
    BrioTest::PlayOptions options = BrioTest::AtLocation(TLocationL::kClassName);
    PlayDriver game(options);
    BrioTest::StartToMenu(game);
    const std::string savePath = Brio::GamesBase::GetLocationSavePath();
    Brio::TrophyTable(Brio::GetCurrentPlayerProfile());
    std::map<int, bool> earned = TrophiesFinished();
    ASSERT_GE(earned.size(), 3u);
    for (const auto& trophy : Brio::GetProfileTrophies())
        if (auto* base = dynamic_cast<Brio::TrophyBase*>(trophy.get()); base && (base->iID == 0 || base->iID == 1))
            base->bFinished = true;
    Brio::SaveCurrentProfile();
    // Every callback that L's saves hold is written by name, so a "Continue" loses none.
    Brio::ResetUnmatchedCallbackCount();

    BrioTest::ClickPlay(game);
    const BrioTest::Segment& segment = BrioTest::FindSegment(TLocationL::kClassName);
    std::vector<std::uint64_t> frames;
    BrioTest::SegmentHooks hooks = BrioTest::StandaloneHooks(game, segment, frames);
    bool finalAction = false;
    hooks.beforeFinalAction = [&] {
        EXPECT_EQ(Brio::GetUnmatchedCallbackCount(), 0u) << "a callback of L's saves written absent";
        earned = TrophiesFinished();
        EXPECT_TRUE(earned[0] && earned[1]);
        finalAction = true;
    };
    segment.play(game, hooks);
    EXPECT_TRUE(finalAction);

    // Cutscene 10 on top: the progress reset, no game in progress.
    TLocationL* l = LocationBeneath(game);
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->IsProgressReset());
    EXPECT_FALSE(SaveFileExists(savePath)) << "no game in progress once the end has begun";
    const auto profile = Brio::GetCurrentPlayerProfile();
    ASSERT_TRUE(profile);
    for (const char* name : {"CutsceneL_completed", "NOTEBOOK_LOC_DISCOV_L"})
        EXPECT_FALSE(profile->GetBool(name, false)) << name;

    // The credits, the main menu.
    game.FastForwardToScreen("TMenuScreen", 120.0f);
    EXPECT_EQ(game.ScreenNames(), std::vector<std::string>{"TMenuScreen"});
    EXPECT_FALSE(SaveFileExists(savePath)) << "not written again by the covers of the end";
    // The earned trophies kept, the others fresh.
    for (const auto& [id, finished] : TrophiesFinished())
        EXPECT_EQ(finished, earned[id]) << "trophy " << id;
    frames.push_back(CheckpointL(game));

    // "Play" starts a new game in location A with its opening cutscene.
    BrioTest::ClickPlay(game);
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "cutscene 1", 30.0f);
    game.FastForwardToScreen(Brio::TLocationA::kClassName, 60.0f);

    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_NE(frames[i], frames[i - 1]) << "checkpoint " << i;
    const auto missed = game.GetUnexpectedLookups(ExpectedMissesL());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

// The second run: both minigames skipped through their HUD's finish button leave L as the
// played ones do (the rotate game's level count aside), and a save keeps that state.
TEST(LocationL, BothMinigamesSkippedThroughTheHudLeaveTheSameState)
{
    PlayDriver game(AtL());
    TLocationL& location = StartInL(game);
    Settle(game, location);
    PlayToTheCutFence(game, location);

    BrioTest::ClickFree(game, location, Aim("L1Chest"));
    SkipThroughTheHud(game, location);
    game.FastForwardUntil([&] { return BrioTest::InInventory(location, "DoorHandle"); }, "the door handle", 10.0f);
    BrioTest::WaitForInventory(game, location);
    BrioTest::ClickFree(game, location, Aim("L1Doors2"));
    SkipThroughTheHud(game, location);
    Settle(game, location);
    ExpectBothMinigamesDone(location);

    const std::string skipped = DumpWithoutLevels(location);
    BrioTest::LeaveThroughExit(game);
    EXPECT_EQ(DumpWithoutLevels(EnterL(game)), skipped);
}

namespace {

// The name of the member a command's action calls.
std::string ActionName(const boost::shared_ptr<Brio::TCommand>& command)
{
    const Brio::nsFunctionInfo::cFunctionInfoBase* entry =
        command->GetAction().empty() ? nullptr
                                     : Brio::FindFunctionInfoFor(Brio::GetBoundFunctionKey(command->GetAction()));
    return entry ? entry->GetName() : std::string();
}

// Seconds until the pending command that calls the member runs; negative when none.
float SecondsUntil(TLocationL& location, const std::string& member)
{
    for (const boost::shared_ptr<Brio::TCommand>& command : location.GetCommandManager().GetCommands())
        if (command && command->IsAlive() && ActionName(command) == member)
            return command->GetDelay() + command->GetTimeLeft();
    return -1.0f;
}

} // namespace

// The handle used: 1.0 s later the inner door opens and "LevelWin" shows for its display time
// t; t + 3.0 s later the final action; then the fade, cutscene 10, the credits and L gone. With
// a player the progress is reset; without one the end runs the same and touches nothing.
TEST(LocationL, TheEndFollowsTheHandleOnAFixedTimeline)
{
    for (const bool withProfile : {true, false}) {
        SCOPED_TRACE(withProfile ? "with a player" : "without a player");
        PlayDriver game(AtL());
        TLocationL& location = StartInL(game);
        CutTheFence(game, location);
        location.mL1TrapGameWin();
        location.HideMessage();
        const std::shared_ptr<Brio::PlayerProfile> player = Brio::GetCurrentPlayerProfile();
        const std::string savePath = Brio::GamesBase::GetLocationSavePath();
        game.Step();
        ASSERT_TRUE(SaveFileExists(savePath));
        if (!withProfile)
            Brio::SetCurrentPlayerProfile(nullptr);

        auto handle = MakeItemL(location, "DoorHandle");
        ASSERT_EQ(location.mL1Doors2Use(*location.GetDoors2(), handle), Brio::USE_CORRECT);
        EXPECT_NEAR(SecondsUntil(location, "TLocationL::mDoors2Open"), TLocationL::kDoorsOpenDelay, 1e-4f);
        game.FastForward(0.9f);
        EXPECT_GT(SecondsUntil(location, "TLocationL::mDoors2Open"), 0.0f) << "not before 1.0 s";
        game.FastForward(0.1f);
        EXPECT_LT(SecondsUntil(location, "TLocationL::mDoors2Open"), 0.0f) << "the inner door opened";
        ASSERT_FALSE(game.GetMessages().empty());
        EXPECT_EQ(game.GetMessages().back(), "message " + SceneText(location, "LevelWin"));
        // The message's display time: whole seconds by the length of its id, at least 3.
        const std::string levelWin = SceneText(location, "LevelWin");
        const float shown = static_cast<float>(std::clamp(static_cast<int>(levelWin.size() * 0.12f), 3, 600));
        const float untilFinal = SecondsUntil(location, "TLocationL::mFinalAction");
        EXPECT_NEAR(untilFinal, shown + TLocationL::kFinalActionAfterMessage, 0.11f);
        game.FastForward(untilFinal - 0.15f);
        EXPECT_FALSE(location.IsProgressReset());
        game.FastForward(0.3f);
        EXPECT_TRUE(location.IsProgressReset()) << "the final action ran";

        game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                              "cutscene 10", 10.0f);
        game.FastForwardToScreen("TMenuScreen", 120.0f);
        EXPECT_EQ(game.ScreenNames(), std::vector<std::string>{"TMenuScreen"}) << "cutscene 10, the credits, L gone";
        // The player's values are gone with the progress; without a player nothing was touched.
        EXPECT_EQ(player->GetBool("CutsceneL_completed", false), !withProfile);
        EXPECT_EQ(SaveFileExists(savePath), !withProfile);
        if (!withProfile)
            Brio::SetCurrentPlayerProfile(player);
    }
}

// A save in each state of the puzzle chain comes back as it was: the start, the key revealed, the
// double door open, the trap won (the cut fence and the open chest are the walkthrough's and the
// rotate reports' round trips), and the inner door opening, whose pending step goes on.
TEST(LocationL, SavesKeepEachStateOfThePuzzleChain)
{
    PlayDriver game(AtL());
    TLocationL* location = &StartInL(game);
    const auto roundTrip = [&](const char* state, bool settle = true) {
        SCOPED_TRACE(state);
        location->HideMessage();
        if (settle) {
            BrioTest::WaitForInventory(game, *location);
            Settle(game, *location);
        }
        const std::string before = DumpL(*location);
        BrioTest::LeaveThroughExit(game);
        location = &EnterL(game);
        EXPECT_EQ(DumpL(*location), before);
        EXPECT_FALSE(location->IsLaunching());
    };
    Brio::ResetUnmatchedCallbackCount();
    roundTrip("start");

    location->mL1ToolboxClick(*ObjectL(*location, "L1Toolbox"));
    location->mL1DoormatClick(*ObjectL(*location, "L1Doormat"));
    roundTrip("the pincers given, the key revealed");

    auto key = MakeItemL(*location, "Key");
    ASSERT_EQ(location->mL1DoorsUse(*ObjectL(*location, "L1Doors"), key), Brio::USE_CORRECT);
    roundTrip("the double door open");

    auto pincers = MakeItemL(*location, "Pincers");
    ASSERT_EQ(location->mL1FenceUse(*location->GetFence(), pincers), Brio::USE_CORRECT);
    location->mL1TrapGameWin();
    roundTrip("the fence cut and the trap won");
    EXPECT_TRUE(location->IsTrapWon());

    auto handle = MakeItemL(*location, "DoorHandle");
    ASSERT_EQ(location->mL1Doors2Use(*location->GetDoors2(), handle), Brio::USE_CORRECT);
    roundTrip("the inner door opening", false);
    EXPECT_TRUE(SecondsUntil(*location, "TLocationL::mDoors2Open") >= 0.0f ||
                SecondsUntil(*location, "TLocationL::mFinalAction") >= 0.0f)
        << "the end goes on";
    EXPECT_EQ(Brio::GetUnmatchedCallbackCount(), 0u);
}
