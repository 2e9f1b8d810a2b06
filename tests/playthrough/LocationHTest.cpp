// Location H played in the real game on its generated data, entered with "Play" on a profile
// whose current location is "TLocationH": the fresh build of its three cave sub-scenes, the
// items each one holds and takes clicks for, the picked-item rules, its save, its named
// callbacks and their records, the puzzles of H1 to H3 with their five minigames, and the way
// out through cutscene 6 to location I.

#include "support/game/LocationPlay.h"
#include "support/game/PlayHelpers.h"
#include "SegmentMinigames.h"
#include "Segments.h"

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
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/LocationFactory.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/core/SceneControlHelper.h"
#include "game/core/TakeUseHost.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hints/HintRules.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/h/TLocationH.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "game/minigames/melody/OrderGame.h"
#include "game/minigames/pipes/HintPathPlan.h"
#include "game/minigames/pipes/PipesTestSupport.h"
#include "game/minigames/pipes/RotateGame.h"
#include "game/minigames/sliders/SlidersGame.h"
#include "game/minigames/sliders/SlidersMinigame.h"
#include "game/minigames/trap/TrapLevel.h"
#include "game/minigames/trap/TrapMiniGame.h"
#include "framework/core/System.h"
#include "framework/resources/ResourceManager.h"
#include "game/core/MinigameSolution.h"
#include "support/game/StateDump.h"
#include "support/game/SymbolsPlay.h"
#include "support/game/TrapPlay.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

using Brio::TLocationH;
using BrioTest::Aim;
using BrioTest::ClickTrapMoves;
using BrioTest::ContainsName;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;
using BrioTest::TrapSolution;
using BrioTest::WaitForTrapStage;

namespace {

using BrioTest::HintPathPlan;

bool ImageShown(const TLocationH::sSubGame& subGame, const std::string& path)
{
    const auto image = subGame.scene ? subGame.scene->GetContentAs<Brio::TImageExRenderable>(path) : nullptr;
    return image && image->IsVisible();
}

std::string DumpH(const TLocationH& location)
{
    return BrioTest::DumpWithoutCommands(location, location.DescribeOwnFields());
}

// A stone clicked in the scene: it answers to "Stone" from then on.
void TakeStone(PlayDriver& game, TLocationH& location, const std::string& stone)
{
    BrioTest::Settle(game, location);
    BrioTest::Release(game, location);
    game.Click(stone);
    BrioTest::WaitForInventory(game, location);
}

// The inventory's item used on the aim (picked first unless it is held already; picked again
// when a trophy notice took the pick's click).
void UseH(PlayDriver& game, TLocationH& location, const std::string& item, const Aim& on)
{
    BrioTest::Use(game, location, item, on);
}

// The item lying in the current sub-scene clicked at its picture's middle: a name the
// inventory also holds would aim at the inventory's.
void TakeLying(PlayDriver& game, TLocationH& location, const std::string& name)
{
    BrioTest::Settle(game, location);
    BrioTest::Release(game, location);
    const auto item = BrioTest::FindItem(*location.GetCurrentSubGame(), name);
    ASSERT_TRUE(item && item->GetButton()) << name;
    const Brio::ButtonEx& button = *item->GetButton();
    const Brio::Point at = button.GetAbsPos();
    game.Click(Aim::AtGui(static_cast<float>(at.mX + button.mWidth / 2), static_cast<float>(at.mY + button.mHeight / 2)));
    BrioTest::WaitForInventory(game, location);
    EXPECT_FALSE(BrioTest::FindItem(*location.GetCurrentSubGame(), name)) << name << " taken";
}

int CountNamed(const std::vector<std::string>& names, const std::string& name)
{
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

std::uint64_t LastFrame(PlayDriver& game)
{
    game.Step();
    return game.GetFrameChecksums().back();
}

} // namespace

TEST(LocationH, FreshBuildPerSubScene)
{
    PlayDriver game(BrioTest::AtLocation(TLocationH::kClassName));
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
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
    EXPECT_FALSE(BrioTest::PassageOpen(location.SubGame(0), "ThickStal"));
    EXPECT_FALSE(BrioTest::PassageOpen(location.SubGame(2), "GateAct"));
    EXPECT_TRUE(BrioTest::PassageOpen(location.SubGame(1), "Entrance"));
    EXPECT_TRUE(BrioTest::PassageOpen(location.SubGame(2), "Entrance"));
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

// Each scene shows its own sub-scene's objects: what H2 holds lies, draws and takes clicks in
// H2, never in H1.
TEST(LocationH, EachSceneShowsTheItemsOfItsOwnSubScene)
{
    PlayDriver game(BrioTest::AtLocation(TLocationH::kClassName));
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    for (int i = 0; i < 3; ++i) {
        TLocationH::sSubGame& subGame = location.SubGame(i);
        ASSERT_TRUE(subGame.scene && subGame.container) << i;
        EXPECT_EQ(subGame.scene->GetContentAs<Brio::ObjectsContainer>("_root.Items"), subGame.container) << i;
    }
    const auto stone3 = BrioTest::FindItem(location.SubGame(1), "Stone3");
    ASSERT_TRUE(stone3);
    EXPECT_FALSE(BrioTest::FindItem(location.SubGame(0), "Stone3"));
    const Brio::BrioVector2 at = Brio::GetWorldPosition(*stone3);
    BrioTest::ClickFree(game, location, Aim::At(at.x, at.y));
    game.FastForward(0.5f);
    EXPECT_EQ(BrioTest::FindItem(location.SubGame(1), "Stone3"), stone3) << "H2's items take no click in H1";
    EXPECT_FALSE(BrioTest::InInventory(location, "Stone"));

    location.SwitchToSubScene(location.SubGame(1));
    game.FastForward(1.0f);
    TakeStone(game, location, "Stone3");
    EXPECT_TRUE(BrioTest::InInventory(location, "Stone"));
    EXPECT_FALSE(BrioTest::FindItem(location.SubGame(1), "Stone3"));
}

TEST(LocationH, PickedItemsAnswerToTheirRulesAndTheSearchTakesOnlyGems)
{
    PlayDriver game(BrioTest::AtLocation(TLocationH::kClassName));
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);

    // Any stone, held, answers to "Stone".
    TakeStone(game, location, "Stone2");
    BrioTest::PickFromInventory(game, location, "Stone");
    ASSERT_TRUE(location.GetHeldItem());
    EXPECT_EQ(location.GetHeldItem()->GetName(), "Stone");
    EXPECT_EQ(location.GetHeldItem()->GetType(), "Stone");
    BrioTest::Release(game, location);

    // In H3 the gate starts the search: the gems are picked and fly to the list at 0.35, the
    // machete goes back at once.
    location.SwitchToSubScene(location.SubGame(2));
    BrioTest::Settle(game, location);
    EXPECT_FALSE(location.GetGem(0)->IsPickable());
    game.Click("GateAct");
    ASSERT_TRUE(location.IsGemSearchStarted());
    const auto& list = location.GetGemList();
    game.WaitUntil([&] { return list->IsShown(); }, "the list panel");
    EXPECT_TRUE(list->IsActive());
    EXPECT_FALSE(location.GetInventory()->IsActive());
    EXPECT_FALSE(location.GetSmallKey()->IsPickable()) << "the small key waits for the end of the search";
    const auto ruby = BrioTest::FindItem(location.SubGame(2), "Rubin2");
    ASSERT_TRUE(ruby);
    EXPECT_TRUE(ruby->IsPickable());
    EXPECT_EQ(ruby->GetTint().mAlpha, 255);
    BrioTest::ClickFree(game, location, "Rubin2");
    EXPECT_FLOAT_EQ(ruby->GetBaseScale(), 0.35f) << "the gem flies to the list";
    game.WaitUntil([&] { return list->GetRemaining() == 15; }, "the ruby in the list", 10.0f);
    EXPECT_FALSE(BrioTest::InInventory(location, "Rubin2"));

    location.GetInventory()->mSetActive(true);
    // A click on its place, which leaves nothing held.
    const Brio::Inventory& inventory = *location.GetInventory();
    game.WaitUntil([&] { return inventory.IsActive(); }, "the inventory usable");
    game.Run(0.5f);
    int machete = -1;
    for (int place = 0; place < Brio::Inventory::kPlaces; ++place)
        if (inventory.GetGroup(place).name == "Machete" && !inventory.GetGroup(place).items.empty())
            machete = place;
    ASSERT_GE(machete, 0);
    const Brio::BrioVector2 at = inventory.GetPlaceCenter(machete);
    game.Click(BrioTest::Aim::AtGui(at.x, at.y));
    EXPECT_FALSE(location.GetHeldItem()) << "a machete taken during the search goes straight back";
    EXPECT_TRUE(BrioTest::InInventory(location, "Machete"));
}

TEST(LocationH, AClearMakesTheListAnewAndTheBuildMakesEverythingOnce)
{
    PlayDriver game(BrioTest::AtLocation(TLocationH::kClassName));
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    for (int i = 0; i < 3; ++i) {
        std::vector<std::string> names;
        for (const auto& object : location.SubGame(i).objects)
            if (object && std::string(object->GetName()) != "Entrance")
                names.push_back(object->GetName());
        for (const std::string& name : names)
            EXPECT_EQ(CountNamed(names, name), 1) << name << " in H" << i + 1;
    }
    EXPECT_EQ(CountNamed(BrioTest::InventoryNames(location), "Machete"), 1);

    const boost::shared_ptr<Brio::HiddenObjectsList> before = location.GetGemList();
    location.ClearScene();
    ASSERT_TRUE(location.GetGemList());
    EXPECT_NE(location.GetGemList(), before);
    EXPECT_EQ(location.GetGemList()->GetName(), "HHO");
    EXPECT_EQ(location.GetGemList()->GetEntryCount(), 0);
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGame(0));
    EXPECT_EQ(location.GetStalactitesLeft(), 4);
    EXPECT_FALSE(location.GetGem(0));
    EXPECT_FALSE(location.GetArrowI());
}

// End to end: H1's stones and key into the inventory, the objects answering with their texts,
// then the HUD's exit and "Play" give back the same H.
TEST(LocationH, EnteredWithPlayKeepsWhatWasTakenThroughExitAndPlay)
{
    PlayDriver game(BrioTest::AtLocation(TLocationH::kClassName));
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    const std::uint64_t entered = LastFrame(game);
    TakeStone(game, location, "Stone1");
    TakeStone(game, location, "Stone2");
    BrioTest::Take(game, location, "Key");
    EXPECT_EQ(CountNamed(BrioTest::InventoryNames(location), "Stone"), 2);
    const std::uint64_t taken = LastFrame(game);
    EXPECT_NE(taken, entered) << "the items left the floor";

    // Objects without a click of their own show their hint; the relief its observation.
    const std::size_t shown = game.GetMessages().size();
    BrioTest::ClickFree(game, location, "Pedestal3");
    BrioTest::Settle(game, location);
    BrioTest::ClickFree(game, location, "Relief");
    game.FastForward(0.5f);
    EXPECT_GT(game.GetMessages().size(), shown + 1) << testing::PrintToString(game.GetMessages());
    EXPECT_TRUE(BrioTest::FindObject(location.SubGame(0), "Relief")->GetClickHandler().empty())
        << "the relief tells its observation once";
    BrioTest::Settle(game, location);

    const std::string played = DumpH(location);
    const std::weak_ptr<Brio::Widget> left = game.App().GetScreens().back();
    BrioTest::LeaveThroughExit(game);
    TLocationH& again = BrioTest::EnterThroughPlay<TLocationH>(game);
    EXPECT_TRUE(left.expired()) << "the location left is released";
    EXPECT_EQ(DumpH(again), played);
    EXPECT_EQ(CountNamed(BrioTest::InventoryNames(again), "Stone"), 2);
    EXPECT_NE(LastFrame(game), entered);
    const std::map<std::string, int> loops = {{"TLocationH::mMakeBat", 1}, {"TLocationH::mMakeEyes", 1}};
    EXPECT_EQ(BrioTest::CommandsByMember(again), loops) << "the loaded loops replace the ones the build started";
}

namespace {

// A player who has seen the tutorials of H's five minigames.
BrioTest::PlayOptions AtHWithTutorialsSeen()
{
    BrioTest::PlayOptions options = BrioTest::AtLocation(TLocationH::kClassName);
    options.profile->completedGames = {Brio::TH1OrderGame::kTutorialSeen, "TrapMiniGame",
                                       Brio::HiddenMatchingElements::kTutorialSeen, Brio::TRotateGame::kClassName,
                                       Brio::SlidersMinigame::kClassName};
    return options;
}

template <class Minigame>
std::shared_ptr<Minigame> OnTop(PlayDriver& game, const char* what)
{
    game.FastForwardUntil([&] { return std::dynamic_pointer_cast<Minigame>(game.App().GetScreens().back()) != nullptr; },
                          what);
    return std::dynamic_pointer_cast<Minigame>(game.App().GetScreens().back());
}

void BackInH(PlayDriver& game, const TLocationH& location)
{
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in H", 30.0f);
}

// A text of a tutorial shown since the minigame came on top, then a moment for it to settle.
void WaitForText(PlayDriver& game, std::size_t from, const std::string& text)
{
    BrioTest::WaitForShown(game, text, from);
    game.Run(0.5f);
}

// Where a click closes a tutorial's panel or message: its blocker takes it.
const Aim kCloseText = Aim::At(512.0f, 400.0f);

// The three melodies clicked as the screen plays them; a new player's tutorial first (its
// panel, the first stalactite that starts the melody, the first note, the last text).
void PlayMelody(PlayDriver& game, const TLocationH& location, std::size_t from)
{
    const auto melody = OnTop<Brio::TH1OrderGame>(game, "the melody");
    game.FastForwardUntil([&] { return melody->IsSetUp(); }, "the melody's set-up", 5.0f);
    if (!Brio::IsGameCompleted(Brio::TH1OrderGame::kTutorialSeen)) {
        WaitForText(game, from, "tutorial ORDER_HINT_1");
        game.Click(kCloseText);
        WaitForText(game, from, "message ORDER_HINT_2");
        game.Run(1.0f);
        game.Click("Stal1");
        game.FastForwardUntil([&] { return melody->IsMelodyStarted() && !melody->IsBusy(); }, "the melody's playback",
                              30.0f);
        WaitForText(game, from, "message ORDER_HINT_3");
        game.Click("Stal" + std::to_string(melody->GetCurrentSequence().front().index + 1));
        WaitForText(game, from, "message ORDER_HINT_4");
        game.Click(kCloseText);
        game.FastForwardUntil([] { return Brio::IsGameCompleted(Brio::TH1OrderGame::kTutorialSeen); },
                              "the melody's tutorial closed", 5.0f);
    }
    while (game.TopScreen() == melody.get() && melody->GetStagesLeft() > 0) {
        game.FastForwardUntil([&] { return melody->IsMelodyStarted() && !melody->IsBusy(); }, "the melody's playback",
                              30.0f);
        const int stagesLeft = melody->GetStagesLeft();
        const std::vector<Brio::sOrderNote> notes = melody->GetCurrentSequence();
        for (std::size_t i = melody->GetPlayerInput().size(); i < notes.size(); ++i)
            game.Click("Stal" + std::to_string(notes[i].index + 1));
        game.FastForwardUntil([&] { return melody->GetStagesLeft() < stagesLeft; }, "the stage counted", 5.0f);
    }
    BackInH(game, location);
}

// The melody offers no skip button of the HUD yet: what that button runs.
void SkipMelody(PlayDriver& game, const TLocationH& location)
{
    const auto melody = OnTop<Brio::TH1OrderGame>(game, "the melody");
    game.FastForwardUntil([&] { return melody->IsSetUp(); }, "the melody's set-up", 5.0f);
    melody->SkipMinigame();
    BackInH(game, location);
}

// The trap's three stages played with its arrows along their kept solutions. A new player's
// tutorial of the first stage has the heroine take a step up and one right: she steps back
// before the solution.
void PlayTrapH(PlayDriver& game, const TLocationH& location, std::size_t from)
{
    const auto trap = OnTop<Brio::TrapMiniGame>(game, "the trap");
    for (int stage = 1; stage <= 3; ++stage) {
        WaitForTrapStage(game, *trap, stage, 10.0f);
        if (stage == 1 && trap->IsTutorialActive()) {
            const Brio::TrapCell start = trap->GetBoard().GetCharacterCell();
            // The steps the tutorial's arrows made her take, undone after it.
            std::string back;
            const auto tutorialStep = [&](char move, char opposite) {
                const Brio::TrapCell before = trap->GetBoard().GetCharacterCell();
                ClickTrapMoves(game, *trap, std::string(1, move));
                game.FastForwardUntil([&] { return !trap->GetBoard().IsMoving(); }, "the tutorial's step", 4.0f);
                if (!(trap->GetBoard().GetCharacterCell() == before))
                    back.insert(back.begin(), opposite);
            };
            WaitForText(game, from, "tutorial TRAP_TUTORIAL_1");
            game.Click(kCloseText);
            WaitForText(game, from, "message TRAP_TUTORIAL_2");
            tutorialStep('U', 'D');
            WaitForText(game, from, "message TRAP_TUTORIAL_3");
            tutorialStep('R', 'L');
            WaitForText(game, from, "message TRAP_TUTORIAL_4");
            game.Click(kCloseText);
            ClickTrapMoves(game, *trap, back);
            EXPECT_TRUE(trap->GetBoard().GetCharacterCell() == start) << "back where the tutorial found her";
        }
        std::string moves = TrapSolution("H", stage);
        if (stage == 2 && trap->IsTutorialActive()) {
            WaitForText(game, from, "tutorial TRAP_TUTORIAL_5");
            game.Click(kCloseText);
            WaitForText(game, from, "message TRAP_TUTORIAL_6");
            // The second move breaks the crystal pair: the texts on the lever and on the hint
            // button follow, each closed with a click.
            ClickTrapMoves(game, *trap, moves.substr(0, 2));
            moves.erase(0, 2);
            for (const char* text : {"message TRAP_TUTORIAL_8", "message TRAP_TUTORIAL_9"}) {
                WaitForText(game, from, text);
                game.Click(kCloseText);
            }
        }
        ClickTrapMoves(game, *trap, moves);
        EXPECT_TRUE(trap->GetBoard().IsStageWon()) << "stage " << stage;
        if (stage < 3)
            game.FastForwardUntil([&] { return !trap->IsSetUp(); }, "the stage's end", 10.0f);
    }
    BackInH(game, location);
}

// Both boards of the hidden symbols cleared pair by pair, as the hint pairs them; a new player's
// tutorial first (the close-ups on the first two plates, its two texts).
void PlayHiddenSymbols(PlayDriver& game, const TLocationH& location, std::size_t from)
{
    const auto symbols = OnTop<Brio::HiddenMatchingElements>(game, "the hidden symbols");
    if (!Brio::IsGameCompleted(Brio::HiddenMatchingElements::kTutorialSeen)) {
        WaitForText(game, from, "message HIDDEN_MATCH_EL_TUTORIAL_2");
        game.Run(1.0f);
        game.Click(Aim(Brio::HiddenMatchingElements::CellButtonId(0)));
        WaitForText(game, from, "message HIDDEN_MATCH_EL_TUTORIAL_3");
        game.Run(1.0f);
        game.Click(Aim(Brio::HiddenMatchingElements::CellButtonId(1)));
        game.FastForwardUntil(
            [&] {
                return BrioTest::ShownSince(game, "message HIDDEN_MATCH_EL_TUTORIAL_4", from) ||
                       BrioTest::ShownSince(game, "message HIDDEN_MATCH_EL_TUTORIAL_5", from);
            },
            "the pair's text", 5.0f);
        game.Run(0.5f);
        game.Click(kCloseText);
        WaitForText(game, from, "message HIDDEN_MATCH_EL_TUTORIAL_6");
        game.Click(kCloseText);
        game.FastForwardUntil([] { return Brio::IsGameCompleted(Brio::HiddenMatchingElements::kTutorialSeen); },
                              "the hidden symbols' tutorial closed", 5.0f);
    }
    while (game.TopScreen() == symbols.get()) {
        game.FastForwardUntil(
            [&] {
                return game.TopScreen() != symbols.get() ||
                       (symbols->IsSetUp() && !symbols->IsInputLocked() && !symbols->IsOverlayFading());
            },
            "the board, out of the black", 12.0f);
        if (game.TopScreen() != symbols.get() || symbols->GetPairsLeft() == 0) {
            game.FastForward(0.5f);
            continue;
        }
        BrioTest::ClickSymbolPair(game, *symbols);
    }
    BackInH(game, location);
}

// The sliders solved by their solver; a new player's tutorial first (its texts clicked away
// beside the board, the arrow it points at clicked).
void PlaySliders(PlayDriver& game, const TLocationH& location, std::size_t from)
{
    const auto sliders = OnTop<Brio::SlidersMinigame>(game, "the sliders");
    const Aim beside = Aim::At(120.0f, 300.0f);
    if (!Brio::IsGameCompleted(Brio::SlidersMinigame::kClassName)) {
        WaitForText(game, from, "tutorial SLIDERS_TUT_LAUNCH");
        game.Click(beside);
        WaitForText(game, from, "message SLIDERS_TUT_MOVE_BLOCK");
        game.Run(1.0f);
        // The first arrow that moves a block, as the tutorial points at it.
        const Brio::SlidersGame& board = *sliders->GetGame();
        const Brio::ButtonWidget* pointed = nullptr;
        for (std::size_t i = 0; i < board.GetBlocks().size() && !pointed; ++i) {
            const Brio::sSlider& block = board.GetBlocks()[i];
            for (const int direction : {-1, 1})
                if (!pointed && Brio::CountSlidersFreeCells(board.GetBoard().data(), block.row, block.column,
                                                            block.horizontal, block.length, direction) > 0) {
                    pointed = sliders->GetArrowButton(static_cast<int>(i), direction);
                    break;
                }
        }
        ASSERT_TRUE(pointed) << "an arrow that moves a block";
        game.Click(Aim(pointed->GetId()));
        for (const char* text : {"message SLIDERS_TUT_CANTSTOP", "message SLIDERS_TUT_CUBBY", "message SLIDERS_TUT_RESET"}) {
            WaitForText(game, from, text);
            game.Click(beside);
        }
        game.FastForwardUntil([] { return Brio::IsGameCompleted(Brio::SlidersMinigame::kClassName); },
                              "the sliders' tutorial closed", 5.0f);
    }
    BrioTest::SolveLaunchedMinigame(game, location);
}

// The cell button a tutorial's close-up waits a click on: the one the widget manager's hit
// search still finds while the close-up gives the mouse to such buttons alone.
const Brio::ButtonWidget* CloseUpCell(const Brio::WidgetContainer& container)
{
    for (const Brio::Widget* child : container.GetChildren()) {
        const auto* button = dynamic_cast<const Brio::ButtonWidget*>(child);
        if (button && button->mExclusiveAllowed && !button->IsDisabled() &&
            button->GetId() >= Brio::TRotateGame::kFirstCellId && button->GetId() < Brio::TRotateGame::kFirstCellId + 1000)
            return button;
        if (const Brio::ButtonWidget* inner = CloseUpCell(*child))
            return inner;
    }
    return nullptr;
}

// The pipes solved along the hint-path plan; a new player's tutorial first (its panel, the
// close-up on the first cell that the cell's click ends, its texts).
void PlayRotate(PlayDriver& game, const TLocationH& location, std::size_t from)
{
    const auto pipes = OnTop<Brio::TRotateGame>(game, "the rotating pipes");
    game.FastForwardUntil([&] { return pipes->IsSceneReady(); }, "the pipes' build", 5.0f);
    if (!Brio::IsGameCompleted(Brio::TRotateGame::kClassName)) {
        WaitForText(game, from, "tutorial ROTATE_HINT_1");
        game.Click(kCloseText);
        WaitForText(game, from, "message ROTATE_HINT_2");
        game.Run(1.0f);
        const Brio::ButtonWidget* cell = CloseUpCell(*game.App().GetWidgetManager());
        ASSERT_TRUE(cell) << "the cell the close-up shows";
        game.Click(Aim(cell->GetId()));
        for (const char* text :
             {"message ROTATE_HINT_3", "message ROTATE_HINT_4", "message ROTATE_HINT_6", "message ROTATE_HINT_7"}) {
            WaitForText(game, from, text);
            game.Click(kCloseText);
        }
        game.FastForwardUntil([] { return Brio::IsGameCompleted(Brio::TRotateGame::kClassName); },
                              "the pipes' tutorial closed", 5.0f);
    }
    const HintPathPlan plan(*pipes);
    game.SolveMinigame(plan, 30.0f);
    BackInH(game, location);
}

// The minigame the launch opens, its first frame a checkpoint: played, or skipped through the
// HUD.
void PlayOrSkip(PlayDriver& game, const BrioTest::SegmentHooks& hooks, const std::string& checkpoint,
                const TLocationH& location, bool skip, const std::function<void()>& launch,
                const std::function<void(PlayDriver&, const TLocationH&, std::size_t)>& play)
{
    // The texts the minigame shows from its launch on: its tutorial may start with it.
    const std::size_t from = game.GetMessages().size();
    launch();
    game.FastForwardUntil([&] { return game.TopScreen() != &location; }, "the minigame on top");
    hooks.checkpoint(checkpoint);
    if (skip) {
        // The HUD's finish/skip button once the minigame's bar ran out.
        const auto* minigame = dynamic_cast<const Brio::GamesBase*>(game.TopScreen());
        const auto* hud = minigame ? dynamic_cast<const Brio::TMenuWidget*>(minigame->GetHud().get()) : nullptr;
        ASSERT_TRUE(hud);
        game.FastForwardUntil([&] { return hud->IsEndButtonShown(); }, "the finish/skip button", 150.0f);
        game.SkipMinigame();
        BackInH(game, location);
    } else
        play(game, location, from);
}

// A chest's statue out 2.2 s after it opened.
void StatueOut(PlayDriver& game, TLocationH& location, int statues)
{
    game.FastForwardUntil([&] { return CountNamed(BrioTest::InventoryNames(location), "Statute") == statues; },
                          "the statue in the inventory", 10.0f);
}

// H played from its entry to the final gate click with the player's input; the minigames played
// or skipped. Returns H's own fields at the moment the gate is unlocked.
std::string PlayThroughH(PlayDriver& game, const BrioTest::SegmentHooks& hooks, bool skip)
{
    TLocationH* location = &BrioTest::WaitForBuilt<TLocationH>(game);
    BrioTest::Settle(game, *location);
    hooks.checkpoint("H built");

    // H1: the floor's stones and key, the machete on the thin stalactites, the melody.
    TakeStone(game, *location, "Stone1");
    TakeStone(game, *location, "Stone2");
    BrioTest::Take(game, *location, "Key");
    const auto cutThin = [&] {
        UseH(game, *location, "Machete", "ThinStal");
        EXPECT_EQ(location->GetStalactitesLeft(), 3);
    };
    if (skip) {
        cutThin();
        SkipMelody(game, *location);
    } else
        PlayOrSkip(game, hooks, "H melody", *location, false, cutThin, PlayMelody);
    EXPECT_EQ(location->GetStalactitesLeft(), 0);
    EXPECT_TRUE(location->IsStalactitesDone());
    EXPECT_TRUE(BrioTest::PassageOpen(location->SubGame(0), "ThickStal"));
    BrioTest::Settle(game, *location);
    hooks.checkpoint("H stalactites down");

    // H2: stones, stairs, the three chests.
    BrioTest::GoTo(game, *location, "ThickStal", 1);
    EXPECT_TRUE(location->GetMinigamePointer(0)->IsEnabled());
    EXPECT_TRUE(location->GetMinigamePointer(1)->IsEnabled());
    EXPECT_FALSE(location->GetMinigamePointer(2)->IsEnabled());
    TakeStone(game, *location, "Stone3");
    TakeStone(game, *location, "Stone4");
    TakeLying(game, *location, "Key");
    EXPECT_EQ(CountNamed(BrioTest::InventoryNames(*location), "Key"), 2);
    for (int stone = 1; stone <= 4; ++stone)
        UseH(game, *location, "Stone", "Stairs");
    EXPECT_EQ(location->GetStairsBuilt(), 4);
    EXPECT_TRUE(location->GetMinigamePointer(2)->IsEnabled());
    BrioTest::Settle(game, *location);
    hooks.checkpoint("H stairs built");

    const auto clickOn = [&](const char* object) { return [&game, location, object] { BrioTest::ClickFree(game, *location, object); }; };
    PlayOrSkip(game, hooks, "H hidden symbols", *location, skip, clickOn("Chest1"), PlayHiddenSymbols);
    StatueOut(game, *location, 1);
    PlayOrSkip(game, hooks, "H sliders", *location, skip, clickOn("Chest2"), PlaySliders);
    StatueOut(game, *location, 2);
    PlayOrSkip(game, hooks, "H rotating pipes", *location, skip, clickOn("Chest3"), PlayRotate);
    StatueOut(game, *location, 3);
    for (int chest = 0; chest < 3; ++chest)
        EXPECT_TRUE(location->IsChestOpen(chest)) << chest;
    BrioTest::Settle(game, *location);
    hooks.checkpoint("H chests open");

    // H1: the statues, the doors, the trap.
    BrioTest::GoTo(game, *location, "Entrance", 0);
    for (const char* pedestal : {"Pedestal1", "Pedestal2", "Pedestal4"})
        UseH(game, *location, "Statute", pedestal);
    EXPECT_EQ(location->GetStatuesPlaced(), 4);
    EXPECT_TRUE(location->IsDoorsOpen());
    EXPECT_TRUE(location->GetMinigamePointer(3)->IsEnabled());
    BrioTest::Settle(game, *location);
    game.FastForward(3.0f);
    hooks.checkpoint("H doors open");
    PlayOrSkip(game, hooks, "H trap", *location, skip, clickOn("Corridor"), PlayTrapH);
    EXPECT_TRUE(location->IsTrapWon());
    EXPECT_TRUE(BrioTest::PassageOpen(location->SubGame(0), "Corridor"));
    BrioTest::Settle(game, *location);
    hooks.checkpoint("H trap won");
    BrioTest::GoTo(game, *location, "Corridor", 2);

    // H3: the search for the gems, with the middle of the location on the way.
    BrioTest::ClickFree(game, *location, "GateAct");
    EXPECT_TRUE(location->IsGemSearchStarted());
    for (const char* gem : {"Ametyst1", "Ametyst2", "Emerald3", "Opal4"}) {
        BrioTest::ClickFree(game, *location, gem);
        game.FastForward(0.2f);
    }
    BrioTest::Settle(game, *location);
    game.FastForwardUntil([&] { return location->GetGemList()->GetRemaining() == 12; }, "four gems in the list");
    hooks.middle();
    location = &BrioTest::WaitForBuilt<TLocationH>(game);
    EXPECT_TRUE(location->GetGemList()->IsShown()) << "the list panel back";
    const std::map<std::string, int> loops = {{"TLocationH::mMakeBat", 1}, {"TLocationH::mMakeEyes", 1}};
    EXPECT_EQ(BrioTest::CommandsByMember(*location), loops);
    for (const char* gem : {"Ametyst3", "Ametyst4", "Emerald1", "Emerald2", "Emerald4", "Opal1", "Opal2", "Opal3",
                            "Rubin1", "Rubin2", "Rubin3", "Rubin4"}) {
        BrioTest::ClickFree(game, *location, gem);
        game.FastForward(0.2f);
    }
    game.FastForwardUntil([&] { return location->IsGemSearchDone(); }, "the search done", 20.0f);
    game.FastForwardUntil([&] { return BrioTest::InInventory(*location, "Gems"); }, "the gems into the inventory",
                          10.0f);
    BrioTest::Take(game, *location, "SmallKey");

    // The gate: the gems, then the keys, on the holes and on the gate mixed.
    UseH(game, *location, "Gems", "GateAct");
    EXPECT_EQ(location->GetGateState(), 1);
    UseH(game, *location, "Key", "GateKeyAct1");
    UseH(game, *location, "Key", "GateAct");
    EXPECT_EQ(location->GetKeysLeft(), 1);
    EXPECT_TRUE(location->IsKeyPlaced(0));
    EXPECT_TRUE(location->IsKeyPlaced(1));

    // The third key from the H1 chest.
    BrioTest::GoTo(game, *location, "Entrance", 0);
    UseH(game, *location, "SmallKey", "Chest");
    EXPECT_TRUE(location->IsH1ChestOpened());
    BrioTest::Collected(game, *location, "Key");
    BrioTest::GoTo(game, *location, "Corridor", 2);
    UseH(game, *location, "Key", "GateKeyAct3");
    EXPECT_EQ(location->GetGateState(), 2);
    EXPECT_EQ(location->GetKeysLeft(), 0);
    EXPECT_TRUE(BrioTest::PassageOpen(location->SubGame(2), "GateAct"));
    BrioTest::Settle(game, *location);
    game.FastForward(5.0f);
    hooks.checkpoint("H gate unlocked");
    return location->DescribeOwnFields();
}

// The gate clicked with every key in: the trace first, cutscene 6 once it is closed, played to
// its end; then I is pushed.
void LeaveThroughTheGate(PlayDriver& game, const BrioTest::SegmentHooks& hooks)
{
    TLocationH& location = BrioTest::WaitForBuilt<TLocationH>(game);
    BrioTest::ClickFree(game, location, "GateAct");
    EXPECT_TRUE(location.IsTraceRevealed());
    EXPECT_FALSE(location.IsLeaving()) << "the ending waits for the trace's message";
    game.FastForwardUntil([&] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; }, "cutscene 6",
                          60.0f);
    hooks.checkpoint("H cutscene 6");
    EXPECT_EQ(game.ScreenNames().size(), 3u);
    EXPECT_EQ(location.GetCutscene().get(), game.TopScreen());
    game.FastForwardUntil([&] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) == nullptr; },
                          "cutscene 6 over", 90.0f);
    game.FastForwardUntil([&] { return ContainsName(game.ScreenNames(), "TLocationI"); }, "I pushed", 60.0f);
}

// H with the player's input, from its entry to I pushed. The melody, the hidden symbols and the
// trap are played by their moves as the suites plan them (the melody as it plays, the symbols
// by their pairs, the trap along its kept solutions), the sliders solved by their solver, the
// pipes along their hint-path plan; a new player's tutorials are clicked through first.
void PlayH(PlayDriver& game, const BrioTest::SegmentHooks& hooks)
{
    const std::string unlocked = PlayThroughH(game, hooks, false);
    EXPECT_THAT(unlocked, testing::HasSubstr("trap won 1, stalactites left 0, done 1, H1 chest 1, search 11"));
    LeaveThroughTheGate(game, hooks);
}

std::string DumpTopH(PlayDriver& game)
{
    return DumpH(BrioTest::WaitForBuilt<TLocationH>(game));
}

const bool kRegisteredH = BrioTest::RegisterSegment({TLocationH::kClassName, PlayH, DumpTopH});

} // namespace

TEST(LocationH, Walkthrough)
{
    PlayDriver game(BrioTest::AtLocation(TLocationH::kClassName));
    BrioTest::StartToMenu(game);
    BrioTest::ClickPlay(game);
    const BrioTest::Segment& segment = BrioTest::FindSegment(TLocationH::kClassName);
    std::vector<std::uint64_t> frames;
    BrioTest::SegmentHooks hooks = BrioTest::StandaloneHooks(game, segment, frames);
    // The scene's own checkpoints differ from each other; a minigame's or a cutscene's first frame
    // may be the same fade.
    const std::set<std::string> starts = {"H melody", "H hidden symbols", "H sliders", "H rotating pipes", "H trap",
                                          "H cutscene 6"};
    std::set<std::uint64_t> scene;
    std::size_t sceneCheckpoints = 0;
    const auto draw = hooks.checkpoint;
    hooks.checkpoint = [&](const std::string& name) {
        draw(name);
        if (starts.count(name) == 0) {
            scene.insert(frames.back());
            ++sceneCheckpoints;
        }
    };
    segment.play(game, hooks);
    EXPECT_EQ(frames.size(), 13u);
    EXPECT_EQ(scene.size(), sceneCheckpoints) << "no two of the scene's checkpoints alike";
    BrioTest::WaitForLocationBuilt(game, "TLocationI");
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationI"}));
    std::vector<BrioTest::ExpectedMiss> expected = BrioTest::LocationExpectedMisses(TLocationH::kClassName);
    expected.push_back({Brio::LookupKind::Clip, "_root.exit", "the HUD's exit, looked for in the scene first"});
    expected.push_back({Brio::LookupKind::Resource, "PARTICLE_COMMON_GLIMMERING", "not in the common data yet"});
    expected.push_back({Brio::LookupKind::Clip, "_root.YESNO*", "the HUD's question, looked for in the scene first"});
    // What location I's build looks up is I's report, not H's.
    for (const Brio::DataGen::LocationDescription& described : BrioTest::DescribedLocations())
        if (described.className == "TLocationI") {
            const std::vector<BrioTest::ExpectedMiss> iMisses = BrioTest::ExpectedMisses(described);
            expected.insert(expected.end(), iMisses.begin(), iMisses.end());
        }
    const auto missed = game.GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

TEST(LocationH, WalkthroughWithEveryMinigameSkipped)
{
    PlayDriver game(AtHWithTutorialsSeen());
    BrioTest::StartToMenu(game);
    BrioTest::ClickPlay(game);
    std::vector<std::uint64_t> frames;
    const BrioTest::Segment& segment = BrioTest::FindSegment(TLocationH::kClassName);
    const std::string unlocked = PlayThroughH(game, BrioTest::StandaloneHooks(game, segment, frames), true);
    EXPECT_THAT(unlocked, testing::HasSubstr("trap won 1, stalactites left 0, done 1, H1 chest 1, search 11"));
    EXPECT_THAT(unlocked, testing::HasSubstr("statues 4"));
    EXPECT_THAT(unlocked, testing::HasSubstr("chests open 111"));
}

namespace {

float ClipYH(const TLocationH::sSubGame& subGame, const std::string& path)
{
    const auto transform = subGame.scene->GetTransform(path);
    return transform ? transform->GetPosition().y : -1.0f;
}

bool ShownMessage(PlayDriver& game, const std::string& textId)
{
    game.Step();
    const auto& messages = game.GetMessages();
    return std::find(messages.begin(), messages.end(), "message " + textId) != messages.end();
}

// The delays of the location's commands, in hundredths of a second.
std::multiset<long> CommandDelays(const TLocationH& location)
{
    std::multiset<long> delays;
    for (const auto& command : const_cast<TLocationH&>(location).GetCommandManager().GetCommands())
        delays.insert(std::lround(command->GetDelay() * 100.0f));
    return delays;
}

} // namespace

// The machete cuts the thin stalactites once: they wave for a second, the fragments fall at the
// speed their splash time assumes, the melody opens 3 s later; its reports 3, 2, 1 each count
// once and finish the stalactites.
TEST(LocationH, StalactitesTimelineAndTheMelodysReports)
{
    PlayDriver game(AtHWithTutorialsSeen());
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    TLocationH::sSubGame& h1 = location.SubGame(0);
    const auto thin = BrioTest::FindObject(h1, "ThinStal");
    ASSERT_TRUE(thin);
    boost::shared_ptr<Brio::Item> machete = BrioTest::MakeSceneItem(location.SubGame(0).scene, "Machete", "Machete");

    // Before the cut a click opens nothing.
    location.mStalactitesClick(*thin);
    game.FastForward(1.0f);
    EXPECT_EQ(game.TopScreen(), &location);

    // The fragments' start and speed from the C library's generator, as the cut draws them.
    const float water = h1.scene->GetVarFloat("WaterLevel", 400.0f);
    std::srand(4242);
    std::vector<float> starts, speeds, falls, tops;
    for (int n = 1; n <= 4; ++n) {
        const std::string path = "_root.Fragment" + std::to_string(n);
        ASSERT_TRUE(h1.scene->GetClip(path)) << path;
        starts.push_back(0.2f + 0.15f * static_cast<float>(std::rand() % 3));
        speeds.push_back(200.0f + 10.0f * static_cast<float>(std::rand() % 4));
        const float y = h1.scene->GetClip(path)->GetAbsolutePosition().y;
        falls.push_back(std::fabs(y - water) / speeds.back() + starts.back());
        tops.push_back(ClipYH(h1, path));
    }
    const std::multiset<long> before = CommandDelays(location);
    std::srand(4242);
    EXPECT_EQ(location.mStalactitesTest(*thin, machete), Brio::USE_CORRECT);
    EXPECT_TRUE(machete) << "the machete is kept";
    EXPECT_EQ(location.mStalactitesTest(*thin, machete), Brio::USE_NOT_HANDLED) << "a second cut";
    EXPECT_EQ(location.GetStalactitesLeft(), 3);
    EXPECT_FALSE(thin->IsActive());
    EXPECT_TRUE(thin->GetUseHandler().empty());
    EXPECT_TRUE(thin->GetHintText().empty());

    // The timeline: the waver off at 1 s, the melody at 3 s, each fragment stopping its wave at
    // its start and splashing at T = |y - W| / D + t0.
    std::multiset<long> added = CommandDelays(location);
    for (const long delay : before)
        added.erase(added.find(delay));
    for (const float at : {1.0f, 3.0f})
        EXPECT_GE(added.count(std::lround(at * 100.0f)), 1u) << at;
    for (std::size_t i = 0; i < falls.size(); ++i) {
        EXPECT_GE(added.count(std::lround(falls[i] * 100.0f)), 1u) << "splash of fragment " << i + 1;
        EXPECT_GE(added.count(std::lround(starts[i] * 100.0f)), 1u) << "start of fragment " << i + 1;
    }
    ASSERT_TRUE(h1.scene->GetClip("_root.Stal1")->GetTransModifier()) << "the stalactites wave";
    game.FastForward(1.1f);
    EXPECT_FALSE(h1.scene->GetClip("_root.Stal1")->GetTransModifier()) << "for a second";
    for (std::size_t i = 0; i < falls.size(); ++i)
        EXPECT_NEAR(ClipYH(h1, "_root.Fragment" + std::to_string(i + 1)) - tops[i], 0.6f * speeds[i],
                    speeds[i] / 30.0f + 1.0f)
            << "fragment " << i + 1 << " fell for 0.6 s at its speed";

    // The melody 3 s after the cut; its reports, stray and repeated ones included.
    OnTop<Brio::TH1OrderGame>(game, "the melody");
    const struct {
        int report;
        int left;
    } reports[] = {{0, 3}, {4, 3}, {-1, 3}, {3, 2}, {3, 2}, {2, 1}, {2, 1}, {1, 0}, {1, 0}, {0, 0}};
    for (const auto& row : reports) {
        location.mStalProgressFun(row.report);
        EXPECT_EQ(location.GetStalactitesLeft(), row.left) << "report " << row.report;
    }
    EXPECT_TRUE(location.IsStalactitesDone());
    EXPECT_FALSE(ImageShown(h1, "_root.Stal3"));
    EXPECT_FALSE(ImageShown(h1, "_root.Stal1"));
    EXPECT_EQ(location.GetKeptHint(0)->GetCount(), 0);
    EXPECT_TRUE(BrioTest::PassageOpen(h1, "ThickStal"));
    EXPECT_EQ(BrioTest::FindObject(h1, "ThickStal")->GetTooltipText(), "H1_GO_TO_H2");
    EXPECT_EQ(thin->GetHintText(), h1.scene->GetVarString("PlayStalsHint2", ""));
}

TEST(LocationH, StatuesFromTheChestsOpenTheDoors)
{
    PlayDriver game(AtHWithTutorialsSeen());
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    location.SwitchToSubScene(location.SubGame(1));
    BrioTest::Settle(game, location);

    // Each chest opens once and yields its statue 2.2 s later; the inventory's state stays.
    location.GetInventory()->mSetActive(false);
    for (int chest = 0; chest < 3; ++chest) {
        location.OpenChest(chest, location.GetChest(chest).get());
        location.OpenChest(chest, location.GetChest(chest).get());
        EXPECT_TRUE(location.IsChestOpen(chest));
        EXPECT_FALSE(location.GetMinigamePointer(chest)->IsEnabled());
        EXPECT_TRUE(location.GetChest(chest)->GetClickHandler().empty());
        EXPECT_EQ(location.GetKeptHint(chest + 1)->GetCount(), 0);
        EXPECT_TRUE(ImageShown(location.SubGame(1), "_root.Chest" + std::to_string(chest + 1) + "Img"));
    }
    game.FastForward(2.0f);
    EXPECT_EQ(CountNamed(BrioTest::InventoryNames(location), "Statute"), 0) << "not before 2.2 s";
    game.FastForward(0.5f);
    BrioTest::WaitForInventory(game, location);
    EXPECT_EQ(CountNamed(BrioTest::InventoryNames(location), "Statute"), 3) << "one statue per chest";
    EXPECT_FALSE(location.GetInventory()->IsActive()) << "the inventory's state restored";
    location.GetInventory()->mSetActive(true);

    // The statues on pedestals 1, 2 and 4; the third opens the doors.
    location.SwitchToSubScene(location.SubGame(0));
    TLocationH::sSubGame& h1 = location.SubGame(0);
    const float doors = ClipYH(h1, "_root.Doors");
    boost::shared_ptr<Brio::Item> stone = BrioTest::MakeSceneItem(location.SubGame(0).scene, "Stone", "Stone");
    EXPECT_EQ(location.mPedestalTst1(*BrioTest::FindObject(h1, "Pedestal1"), stone), Brio::USE_WRONG);
    EXPECT_TRUE(ShownMessage(game, "H1_PEDESTAL_STONE"));
    int placed = 1;
    for (const char* pedestal : {"Pedestal1", "Pedestal2", "Pedestal4"}) {
        UseH(game, location, "Statute", pedestal);
        EXPECT_EQ(location.GetStatuesPlaced(), ++placed) << pedestal;
        EXPECT_TRUE(ImageShown(h1, std::string("_root.") + pedestal + "Img"));
        EXPECT_TRUE(BrioTest::FindObject(h1, pedestal)->GetUseHandler().empty());
        EXPECT_EQ(location.IsDoorsOpen(), placed == 4);
    }
    EXPECT_TRUE(location.GetMinigamePointer(3)->IsEnabled()) << "the corridor's pointer";
    game.FastForward(1.5f);
    EXPECT_NEAR(ClipYH(h1, "_root.Doors"), doors - 97.5f, 3.0f) << "halfway after 1.5 s";
    game.FastForward(2.0f);
    EXPECT_NEAR(ClipYH(h1, "_root.Doors"), doors - 195.0f, 1.0f);
}

// A statue comes out 2.2 s after its chest opened: a player who left H2 meanwhile still gets it.
TEST(LocationH, AStatueReachesTheInventoryWhereverThePlayerWentMeanwhile)
{
    PlayDriver game(AtHWithTutorialsSeen());
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    for (int chest = 0; chest < 3; ++chest) {
        const int goTo = chest;  // H1, H2 (staying), H3
        SCOPED_TRACE("chest " + std::to_string(chest + 1) + ", then sub-scene " + std::to_string(goTo));
        location.SwitchToSubScene(location.SubGame(1));
        BrioTest::Settle(game, location);
        location.OpenChest(chest, location.GetChest(chest).get());
        game.Run(0.5f);
        location.SwitchToSubScene(location.SubGame(goTo));
        game.FastForward(2.5f);
        BrioTest::WaitForInventory(game, location);
        EXPECT_EQ(CountNamed(BrioTest::InventoryNames(location), "Statute"), chest + 1);
        EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGame(goTo)) << "the player stays where they went";
    }
}

TEST(LocationH, ChestThreeWaitsForTheStairs)
{
    PlayDriver game(AtHWithTutorialsSeen());
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    location.SwitchToSubScene(location.SubGame(1));
    TLocationH::sSubGame& h2 = location.SubGame(1);
    const auto chest3 = location.GetChest(2);
    BrioTest::ClickFree(game, location, "Chest3");
    EXPECT_TRUE(ShownMessage(game, "H2_CHEST3_HINT"));
    game.FastForward(1.0f);
    EXPECT_EQ(game.TopScreen(), &location) << "no minigame before the stairs";
    boost::shared_ptr<Brio::Item> key = BrioTest::MakeSceneItem(location.SubGame(0).scene, "Key", "Key");
    EXPECT_EQ(location.mH2ChestsTest3(*chest3, key), Brio::USE_WRONG);
    EXPECT_TRUE(key) << "the key is kept";

    for (int step = 1; step <= 4; ++step) {
        boost::shared_ptr<Brio::Item> stone = BrioTest::MakeSceneItem(location.SubGame(0).scene, "Stone", "Stone");
        EXPECT_EQ(location.mStairsTest(*BrioTest::FindObject(h2, "Stairs"), stone), Brio::USE_CORRECT);
        EXPECT_FALSE(stone) << "the stone is laid";
        EXPECT_TRUE(ImageShown(h2, "_root.Stairs" + std::to_string(step)));
        EXPECT_EQ(location.GetMinigamePointer(2)->IsEnabled(), step == 4);
    }
    boost::shared_ptr<Brio::Item> fifth = BrioTest::MakeSceneItem(location.SubGame(0).scene, "Stone", "Stone");
    EXPECT_EQ(location.mStairsTest(*BrioTest::FindObject(h2, "Stairs"), fifth), Brio::USE_NOT_HANDLED);
    EXPECT_TRUE(chest3->GetHintText().empty());
    EXPECT_EQ(location.mH2ChestsTest3(*chest3, key), Brio::USE_WRONG) << "now the wrong key's sound";

    BrioTest::ClickFree(game, location, "Chest3");
    const auto pipes = OnTop<Brio::TRotateGame>(game, "chest 3's pipes");
    // Its one board opens the first hinge: the other two are not shown as further goals.
    game.FastForward(2.0f);
    ASSERT_TRUE(pipes->GetMinigameScene());
    for (int hinge = 1; hinge <= 3; ++hinge) {
        const Brio::ClipPtr rust = pipes->GetMinigameScene()->GetClip("_root.Rotate.Hinges.RustHinge" + std::to_string(hinge));
        const auto fader = rust ? boost::dynamic_pointer_cast<Brio::TFaderInf>(rust->GetContent()) : nullptr;
        ASSERT_TRUE(fader) << hinge;
        // A rust is drawn while its fader runs; its pause is lifted to tell (the last check here).
        fader->SetFinished(false);
        EXPECT_EQ(rust->IsVisible() && fader->IsRunning(), hinge == 1) << "hinge " << hinge;
    }
}

// The chest "too high to reach" stands higher than the other two, on its ledge at the head of
// the stairs, and each stone laid fills a step of the stairs from the foot up.
TEST(LocationH, TheThirdChestStandsAtTheHeadOfTheStairsItsStonesBuild)
{
    PlayDriver game(AtHWithTutorialsSeen());
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    location.SwitchToSubScene(location.SubGame(1));
    BrioTest::Settle(game, location);
    const TLocationH::sSubGame& h2 = location.SubGame(1);
    struct Box {
        float left, top, right, bottom;
    };
    const auto box = [&](const std::string& name) {
        const auto object = BrioTest::FindObject(h2, name);
        EXPECT_TRUE(object && object->GetButton()) << name;
        if (!object || !object->GetButton())
            return Box{0.0f, 0.0f, 0.0f, 0.0f};
        const Brio::ButtonEx& button = *object->GetButton();
        const Brio::Point at = button.GetAbsPos();
        return Box{static_cast<float>(at.mX), static_cast<float>(at.mY), static_cast<float>(at.mX + button.mWidth),
                    static_cast<float>(at.mY + button.mHeight)};
    };
    const Box stairs = box("Stairs");
    const Box chest = box("Chest3");
    for (const char* other : {"Chest1", "Chest2", "Entrance"}) {
        const Box b = box(other);
        EXPECT_LT(chest.bottom, b.top + (b.bottom - b.top) / 2.0f) << "higher than " << other;
        const bool apart = b.right <= stairs.left || b.left >= chest.right || b.bottom <= chest.top ||
                           b.top >= stairs.bottom;
        EXPECT_TRUE(apart) << other << " stands clear of the stairs and the chest";
    }
    EXPECT_NEAR(chest.bottom, stairs.top, 2.0f) << "the chest's foot on the level of the top step";
    EXPECT_NEAR(chest.left, stairs.right, 12.0f) << "beside the top step";
    const Brio::ClipPtr ledge = h2.scene->GetClip("_root.Ledge");
    ASSERT_TRUE(ledge);
    EXPECT_GT(ledge->GetAbsolutePosition().y, chest.bottom);
    EXPECT_NEAR(ledge->GetAbsolutePosition().x, (chest.left + chest.right) / 2.0f, 2.0f);

    float above = stairs.bottom;
    for (int step = 1; step <= 4; ++step) {
        const Brio::ClipPtr stone = h2.scene->GetClip("_root.Stairs" + std::to_string(step));
        ASSERT_TRUE(stone) << step;
        const Brio::BrioVector2 at = stone->GetAbsolutePosition();
        EXPECT_TRUE(at.x > stairs.left && at.x < stairs.right && at.y > stairs.top && at.y < stairs.bottom) << step;
        EXPECT_LT(at.y, above) << "step " << step << " above the one before";
        above = at.y;
    }
}

// The gate as a table of states: what each item does in state 0, 1 and 2.
TEST(LocationH, GateStatesWithGemsAndKeys)
{
    PlayDriver game(AtHWithTutorialsSeen());
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    location.SwitchToSubScene(location.SubGame(2));
    BrioTest::Settle(game, location);
    TLocationH::sSubGame& h3 = location.SubGame(2);
    const auto gate = BrioTest::FindObject(h3, "GateAct");
    const auto hole = [&](int i) { return BrioTest::FindObject(h3, "GateKeyAct" + std::to_string(i)); };
    const float gems = ClipYH(h3, "_root.GateGems");

    const struct {
        const char* item;
        const char* type;
        int on;  // 0 the gate, 1 to 3 a key hole
        Brio::eUseResult result;
        int state;
        int keysLeft;
        const char* message;
    } steps[] = {
        {"Key", "Key", 0, Brio::USE_WRONG, 0, 3, "H3_USELESS_KEY"},
        {"SmallKey", "SmallKey", 0, Brio::USE_WRONG, 0, 3, "H3_SMALL_KEY_GATE"},
        {"Machete", "Machete", 0, Brio::USE_WRONG, 0, 3, "H3_GATE_MACHETE"},
        {"Stone", "Stone", 0, Brio::USE_NOT_HANDLED, 0, 3, nullptr},
        {"Gems", "Gems", 0, Brio::USE_CORRECT, 1, 3, "H3_KEYS_GATE"},
        {"Gems", "Gems", 0, Brio::USE_NOT_HANDLED, 1, 3, nullptr},
        {"Stone", "Stone", 2, Brio::USE_NOT_HANDLED, 1, 3, nullptr},
        {"Key", "Key", 2, Brio::USE_CORRECT, 1, 2, nullptr},
        {"Key", "Key", 0, Brio::USE_CORRECT, 1, 1, nullptr},
        {"Key", "Key", 0, Brio::USE_CORRECT, 2, 0, "H3_GATE_UNLOCKED"},
        {"Key", "Key", 0, Brio::USE_WRONG, 2, 0, nullptr},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.item) + " on " + std::to_string(step.on));
        boost::shared_ptr<Brio::Item> item = BrioTest::MakeSceneItem(location.SubGame(0).scene, step.item, step.type);
        const Brio::eUseResult result = step.on == 0 ? location.mGateTest(*gate, item)
                                        : step.on == 1 ? location.mGateKeyTest1(*hole(1), item)
                                        : step.on == 2 ? location.mGateKeyTest2(*hole(2), item)
                                                       : location.mGateKeyTest3(*hole(3), item);
        EXPECT_EQ(result, step.result);
        EXPECT_EQ(!item, step.result == Brio::USE_CORRECT) << "consumed when it fits";
        EXPECT_EQ(location.GetGateState(), step.state);
        EXPECT_EQ(location.GetKeysLeft(), step.keysLeft);
        if (step.message) {
            EXPECT_TRUE(ShownMessage(game, step.message));
        }
        location.CloseOverlays();
    }
    // The key in the second hole first, then two through the gate into the first empty ones.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(location.IsKeyPlaced(i)) << i;
        EXPECT_FALSE(hole(i + 1)->IsActive()) << i;
        EXPECT_TRUE(ImageShown(h3, "_root.GateGems.Hole" + std::to_string(i + 1))) << i;
    }
    EXPECT_FALSE(ImageShown(h3, "_root.Gate")) << "the gems set";
    EXPECT_TRUE(BrioTest::PassageOpen(h3, "GateAct"));
    EXPECT_TRUE(gate->GetHintText().empty());
    game.FastForward(5.2f);
    EXPECT_NEAR(ClipYH(h3, "_root.GateGems"), gems - 175.0f, 1.0f) << "the gate's gems rose";
}

TEST(LocationH, TheFirstGateClickStartsTheSearchOnce)
{
    PlayDriver game(AtHWithTutorialsSeen());
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    location.SwitchToSubScene(location.SubGame(2));
    BrioTest::Settle(game, location);
    const auto gate = BrioTest::FindObject(location.SubGame(2), "GateAct");
    const auto ruby = location.GetGem(12);
    // The player's click on the gate says what the search it starts is for.
    BrioTest::ClickFree(game, location, "GateAct");
    EXPECT_TRUE(ShownMessage(game, "H3_GATEACT_HINT"));
    location.mGateClick(*gate);
    EXPECT_TRUE(location.IsGemSearchStarted());
    EXPECT_FALSE(location.GetGem(0)) << "the gems are let go";
    EXPECT_TRUE(ruby->IsPickable());
    EXPECT_TRUE(ruby->GetHintText().empty());
    EXPECT_EQ(gate->GetButton()->GetOverCursor(), 0);
    BrioTest::ClickFree(game, location, "Rubin1");
    game.WaitUntil([&] { return location.GetGemList()->GetRemaining() == 15; }, "a ruby found", 10.0f);
    location.mGateClick(*gate);
    EXPECT_EQ(location.GetGemList()->GetRemaining(), 15) << "the search goes on, not anew";
    EXPECT_FALSE(location.IsLeaving()) << "keys missing: nothing more";
}

// Where the player is, what the list panel and the inventory do, and the first-visit entries.
TEST(LocationH, SubSceneSwitchesTheirPanelsAndFirstVisits)
{
    PlayDriver game(AtHWithTutorialsSeen());
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    Brio::NotebookInfo& notebook = *game.App().GetNotebookInfo();
    const auto discovered = [&notebook](const std::string& place) {
        const auto& places = notebook.ListDiscoveredLocations();
        return std::find(places.begin(), places.end(), place) != places.end();
    };
    EXPECT_TRUE(discovered("H1"));
    EXPECT_FALSE(discovered("H2"));

    // Through the thick stalactite only once the melody is complete.
    const auto thick = BrioTest::FindObject(location.SubGame(0), "ThickStal");
    location.mGoToH2(*thick);
    EXPECT_EQ(location.GetCurrentSubGameIndex(), 0);
    for (int stalactite : {3, 2, 1})
        location.mStalProgressFun(stalactite);
    location.mGoToH2(*thick);
    EXPECT_EQ(location.GetCurrentSubGameIndex(), 1);
    EXPECT_TRUE(discovered("H2"));
    EXPECT_FALSE(location.IsVisitPending(1));
    EXPECT_TRUE(location.GetMinigamePointer(0)->IsEnabled());
    EXPECT_TRUE(location.GetMinigamePointer(1)->IsEnabled());
    EXPECT_FALSE(location.GetMinigamePointer(2)->IsEnabled()) << "chest 3 waits for the stairs";

    // H3 during the search: the list panel; leaving it: the inventory's; back: the list and the
    // held item returned.
    location.SwitchToSubScene(location.SubGame(2));
    EXPECT_TRUE(discovered("H3"));
    BrioTest::Settle(game, location);
    location.mGateClick(*BrioTest::FindObject(location.SubGame(2), "GateAct"));
    const auto& list = location.GetGemList();
    game.WaitUntil([&] { return list->IsShown(); }, "the list panel");
    EXPECT_FALSE(location.GetInventory()->IsActive());
    BrioTest::GoTo(game, location, "Entrance", 0);
    game.WaitUntil([&] { return location.GetInventory()->IsActive(); }, "the inventory panel");
    BrioTest::PickFromInventory(game, location, "Machete");
    ASSERT_TRUE(location.GetHeldItem());
    location.SwitchToSubScene(location.SubGame(2));
    EXPECT_FALSE(location.GetHeldItem()) << "returned to the inventory";
    EXPECT_TRUE(BrioTest::InInventory(location, "Machete"));
    EXPECT_FALSE(location.GetInventory()->IsActive());
    EXPECT_FALSE(list->IsShown()) << "until the panel has switched";
    game.WaitUntil([&] { return list->IsShown(); }, "the list panel again");
    EXPECT_FALSE(location.IsVisitPending(2));
}

// The five minigames over H: made once and kept, the gate's sound stopped at every opening,
// the way back through the HUD, and a minigame left unsolved changing nothing else.
TEST(LocationH, MinigamesAreKeptAndLeftUnsolvedChangeNothing)
{
    PlayDriver game(AtHWithTutorialsSeen());
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    location.SwitchToSubScene(location.SubGame(1));
    BrioTest::Settle(game, location);
    const int gateSound = Brio::System::GetResourceManager()->GetSoundId("SOUND_GATE_MOVE");
    ASSERT_GE(gateSound, 0);
    const auto hasGateSound = [&location, gateSound] {
        for (const auto& sound : location.GetSounds())
            if (sound.soundId == gateSound)
                return true;
        return false;
    };

    for (int chest : {0, 1}) {
        SCOPED_TRACE(chest);
        location.PlaySoundNamed("SOUND_GATE_MOVE", 0, 1.0, true, 3.0f, false);
        ASSERT_TRUE(hasGateSound());
        BrioTest::ClickFree(game, location, "Chest" + std::to_string(chest + 1));
        EXPECT_FALSE(hasGateSound()) << "a minigame's opening stops the gate's sound";
        // The click opens the minigame without a word: a text of the chest would wait beneath
        // the minigame and cover the statue's message on the way back.
        EXPECT_FALSE(location.IsMessageVisible());
        // The click counted on the chest's hint; from here on only the way back changes.
        const std::string before = location.DescribeOwnFields();
        game.FastForwardUntil([&] { return game.TopScreen() != &location; }, "the chest's minigame");
        const std::shared_ptr<Brio::GamesBase> first = location.GetChestMinigame(chest);
        ASSERT_TRUE(first);
        game.FastForward(1.0f);
        // The HUD's exit of a minigame: left unsolved.
        first->ExitMinigame();
        BackInH(game, location);
        EXPECT_FALSE(location.GetInventory()->IsActive()) << "while the HUD switches back";
        game.WaitUntil([&] { return location.GetInventory()->IsActive(); }, "the inventory again", 5.0f);
        EXPECT_EQ(location.DescribeOwnFields(), before);
        EXPECT_FALSE(location.IsChestOpen(chest));

        BrioTest::ClickFree(game, location, "Chest" + std::to_string(chest + 1));
        game.FastForwardUntil([&] { return game.TopScreen() != &location; }, "the chest's minigame again");
        EXPECT_EQ(location.GetChestMinigame(chest), first) << "the same minigame, kept";
        game.FastForward(1.0f);
        first->ExitMinigame();
        BackInH(game, location);
    }
    EXPECT_FALSE(location.GetTrap());
    EXPECT_FALSE(location.GetMelody());
}

// The ending as a stack: H, then cutscene 6 over it, then I alone; the cutscene's story note
// under H1. Once the final action ran, further gate clicks start nothing.
TEST(LocationH, EndingThroughCutsceneSixToI)
{
    PlayDriver game(AtHWithTutorialsSeen());
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    std::vector<std::string> asked;
    game.App().GetLocationFactory().SetMaker("TLocationI", [&](Brio::IGameApp* app) -> std::shared_ptr<Brio::Widget> {
        asked.push_back("TLocationI");
        // Any location stands in for I here.
        return std::make_shared<TLocationH>(app);
    });
    location.SwitchToSubScene(location.SubGame(2));
    const auto gate = BrioTest::FindObject(location.SubGame(2), "GateAct");
    location.mFinalAction();
    EXPECT_TRUE(location.IsLeaving());
    location.mFinalAction();
    location.mGateClick(*gate);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationH"}));
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "cutscene 6");
    EXPECT_EQ(game.ScreenNames().size(), 3u);
    EXPECT_EQ(location.GetCutscene().get(), game.TopScreen());
    const Brio::NotebookInfo& notebook = *game.App().GetNotebookInfo();
    bool noted = false;
    for (const auto& note : notebook.GetNotes()) {
        if (note.name == "CUTSCENE6_TEXT" && note.location >= 0)
            noted = notebook.GetLocations()[static_cast<std::size_t>(note.location)].name == "H1";
    }
    EXPECT_TRUE(noted) << "cutscene 6's text under H1";
    const std::weak_ptr<Brio::Widget> left = game.App().GetScreens()[1];
    ASSERT_EQ(left.lock().get(), &location);
    game.FastForwardUntil([&] { return !asked.empty(); }, "I asked of the factory", 60.0f);
    game.FastForwardUntil([&game] { return game.ScreenNames().size() == 2; }, "I pushed");
    EXPECT_EQ(asked, std::vector<std::string>{"TLocationI"}) << "once";
    game.FastForward(0.5f);
    EXPECT_TRUE(left.expired()) << "H is removed";
    ASSERT_GE(game.ScreenNames().size(), 2u);
    EXPECT_EQ(game.ScreenNames()[1], "TLocationH") << "I's stand-in, building under its loading screen";
}

TEST(LocationH, WithoutIInTheBuildTheEndSaysSoAndKeepsTheSave)
{
    PlayDriver game(AtHWithTutorialsSeen());
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    game.App().GetLocationFactory().SetMaker("TLocationI", Brio::LocationMaker());
    location.mFinalAction();
    game.FastForwardUntil([&game] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; },
                          "cutscene 6");
    game.FastForwardToScreen("TMenuScreen", 60.0f);
    EXPECT_THAT(game.GetMessages(), testing::Contains(std::string("TLocationI is not part of this build yet")));
    EXPECT_EQ(game.ScreenNames(), std::vector<std::string>{"TMenuScreen"});
    EXPECT_TRUE(std::filesystem::exists(Brio::GamesBase::GetLocationSavePath())) << "the save kept for Play";
}

// A save written with the gems set and one key in keeps the hole filled and closed.
TEST(LocationH, ASaveBeforeTheGateIsUnlockedKeepsTheFilledHoles)
{
    PlayDriver game(AtHWithTutorialsSeen());
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    location.SwitchToSubScene(location.SubGame(2));
    TLocationH::sSubGame& h3 = location.SubGame(2);
    boost::shared_ptr<Brio::Item> gems = BrioTest::MakeSceneItem(location.SubGame(0).scene, "Gems", "Gems");
    ASSERT_EQ(location.mGateTest(*BrioTest::FindObject(h3, "GateAct"), gems), Brio::USE_CORRECT);
    boost::shared_ptr<Brio::Item> key = BrioTest::MakeSceneItem(location.SubGame(0).scene, "Key", "Key");
    ASSERT_EQ(location.mGateKeyTest2(*BrioTest::FindObject(h3, "GateKeyAct2"), key), Brio::USE_CORRECT);
    game.FastForward(1.0f);
    BrioTest::Settle(game, location);
    const std::string played = DumpH(location);
    BrioTest::LeaveThroughExit(game);
    TLocationH& again = BrioTest::EnterThroughPlay<TLocationH>(game);
    EXPECT_EQ(DumpH(again), played);
    TLocationH::sSubGame& loaded = again.SubGame(2);
    EXPECT_EQ(again.GetGateState(), 1);
    EXPECT_EQ(again.GetKeysLeft(), 2);
    EXPECT_TRUE(again.IsKeyPlaced(1));
    EXPECT_FALSE(BrioTest::FindObject(loaded, "GateKeyAct2")->IsActive());
    EXPECT_TRUE(BrioTest::FindObject(loaded, "GateKeyAct1")->IsActive());
    EXPECT_TRUE(ImageShown(loaded, "_root.GateGems.Hole2"));
    EXPECT_FALSE(ImageShown(loaded, "_root.GateGems.Hole1"));
}

TEST(LocationH, HintListAndItsConditions)
{
    PlayDriver game(BrioTest::AtLocation(TLocationH::kClassName));
    TLocationH& location = BrioTest::StartIn<TLocationH>(game);
    ASSERT_EQ(location.GetHintCount(), 50);
    const std::vector<int> indices = {10,  15,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120,
                                      130, 140, 150, 160, 170, 180, 210, 220, 230, 240, 250, 260, 260,
                                      270, 280, 290, 300, 310, 320, 330, 340, 350, 360, 190, 200, 370,
                                      410, 420, 430, 380, 390, 400, 440};
    for (std::size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(location.GetHint(static_cast<int>(i))->GetIndex(), indices[i]) << "hint " << i + 1;
    for (int i = 46; i < 50; ++i)
        EXPECT_EQ(location.GetHint(i)->GetIndex(), 4095) << "hint " << i + 1;
    EXPECT_EQ(location.GetKeptHint(0), location.GetHint(4));
    EXPECT_EQ(location.GetKeptHint(3), location.GetHint(14));

    // Play states as action flags: (hint number, flags set, holds).
    const struct {
        int hint;
        std::vector<int> flags;
        bool holds;
    } cases[] = {
        {5, {}, false},
        {5, {30}, true},
        {15, {70, 80, 90}, false},
        {15, {70, 80, 90, 100}, true},
        {19, {150, 160}, false},
        {19, {150, 160, 170}, true},
        {21, {}, false},
        {21, {210}, true},
        {36, {210}, true},
        // Each key hinted at its hole or at the gate, whichever is not done.
        {40, {}, true},
        {40, {380}, false},
        {43, {}, true},
        {43, {410}, false},
        {45, {430}, false},
        // The final gate click once the gems and the three keys are in, by any way.
        {46, {370, 380, 390}, false},
        {46, {380, 390, 400}, false},
        {46, {370, 380, 390, 400}, true},
        {46, {370, 410, 420, 430}, true},
        {46, {370, 380, 420, 400}, true},
    };
    for (const auto& row : cases) {
        location.GetActionFlags().fill(0);
        for (int flag : row.flags)
            location.GetActionFlags()[static_cast<std::size_t>(flag)] = 1;
        EXPECT_EQ(location.GetHint(row.hint - 1)->IsConditionMet(), row.holds)
            << "hint " << row.hint << " with " << testing::PrintToString(row.flags);
    }
}
