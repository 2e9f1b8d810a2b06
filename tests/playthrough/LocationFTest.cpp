// Location F played in the real game on its generated data, entered with "Play" on a profile
// whose current location is "TLocationF": the fresh build, its hints, its save, the masks'
// pattern and the stairs, the chest and the gold search, the lockers' minigames, the gate and
// the way out through the first labyrinth to location G.

#include "support/game/LocationPlay.h"
#include "support/game/PlayDriver.h"
#include "support/game/PlayHelpers.h"

#include "framework/core/Random.h"
#include "framework/graphics/Renderer.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/core/System.h"
#include "game/app/GameApp.h"
#include "game/app/LocationFactory.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/core/ProfileOperations.h"
#include "game/hints/HintRules.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/f/TLocationF.h"
#include "game/minigames/labyrinth/Labirynth.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"
#include "game/minigames/riddle/RiddleGame.h"
#include "support/game/LocationTest.h"
#include "SegmentMinigames.h"
#include "Segments.h"
#include "support/game/StateDump.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

using Brio::TLocationF;
using BrioTest::ContainsName;
using BrioTest::PlayDriver;

namespace {

// A player who has seen the tutorials of the lockers' minigames and of the labyrinth in their
// own runs.
BrioTest::PlayOptions AtF()
{
    BrioTest::PlayOptions options = BrioTest::AtLocation(TLocationF::kClassName);
    options.profile->completedGames = {Brio::TwoMatchingMinigame::kClassName, Brio::TRiddleGame::kTutorialSeen,
                                       "TLabirynth"};
    return options;
}

// The pending commands are left out: the ambient loops start again with new delays.
std::string DumpF(const TLocationF& location)
{
    return BrioTest::DumpWithoutCommands(location, location.DescribeOwnFields());
}

// An item of that name, its type the name without trailing digits.
boost::shared_ptr<Brio::Item> MakeItemF(TLocationF& location, const std::string& name)
{
    std::string type = name;
    while (!type.empty() && std::isdigit(static_cast<unsigned char>(type.back())))
        type.pop_back();
    return BrioTest::MakeSceneItem(location.SubGame().scene, name, type);
}

Brio::ActiveObject& ObjectF(TLocationF& location, const std::string& name)
{
    const auto object = BrioTest::FindObject(location.SubGame(), name);
    if (!object)
        throw std::runtime_error("no object " + name);
    return *object;
}

// A click on the mask's hook, then its turn's 2 s.
void TurnMask(PlayDriver& game, TLocationF& location, int mask)
{
    Brio::ActiveObject& hook = ObjectF(location, "F1MaskHook" + std::to_string(mask + 1));
    if (mask == 0)
        location.mF1MaskClick1(hook);
    else if (mask == 1)
        location.mF1MaskClick2(hook);
    else
        location.mF1MaskClick3(hook);
    game.FastForward(2.1f);
}

void OilMask3(TLocationF& location)
{
    auto oil = MakeItemF(location, "Oil");
    ASSERT_EQ(location.mF1MaskUse3(ObjectF(location, "F1MaskHook3"), oil), Brio::USE_CORRECT);
    EXPECT_FALSE(oil) << "used up";
}

// The masks turned to the pattern code (mask 3 oiled first when it must turn).
void SetPattern(PlayDriver& game, TLocationF& location, int code)
{
    for (int mask = 0; mask < 3; ++mask) {
        const int bit = (code >> (2 - mask)) & 1;
        if (location.GetMaskTurn(mask) == bit)
            continue;
        if (mask == 2 && !location.IsMask3Oiled())
            OilMask3(location);
        TurnMask(game, location, mask);
    }
    ASSERT_EQ(location.GetPatternState(), code);
}

int SoundsPlaying(const TLocationF& location, const std::string& id)
{
    const std::shared_ptr<Brio::ResourceManager> resources = Brio::System::GetResourceManager();
    const int sound = resources ? resources->GetSoundId(id) : -2;
    int count = 0;
    for (const auto& played : location.GetSounds())
        count += played.soundId == sound && played.instance ? 1 : 0;
    return count;
}

std::size_t MessagesWith(const PlayDriver& game, const std::string& text)
{
    return static_cast<std::size_t>(std::count(game.GetMessages().begin(), game.GetMessages().end(), text));
}

Brio::BrioVector2 ClipAt(TLocationF& location, const std::string& path)
{
    const auto transform = location.SubGame().scene->GetTransform(path);
    return transform ? transform->GetPosition() : Brio::BrioVector2(-9999.0f, -9999.0f);
}

} // namespace

TEST(LocationF, FreshBuild)
{
    PlayDriver game(BrioTest::AtLocation(TLocationF::kClassName));
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationF"}));
    EXPECT_TRUE(BrioTest::InInventory(location, "Machete"));

    // The "B" stairs and the chest off; the lockers' pointers made, off.
    for (int object : {TLocationF::kStairs1B, TLocationF::kStairs2B, TLocationF::kStairs3B, TLocationF::kChest}) {
        ASSERT_TRUE(location.GetObject(object)) << object;
        EXPECT_FALSE(location.GetObject(object)->IsActive()) << object;
    }
    for (int object : {TLocationF::kLocker1, TLocationF::kLocker2, TLocationF::kGate})
        EXPECT_TRUE(location.GetObject(object)->IsActive()) << object;
    EXPECT_FALSE(location.GetPointer(TLocationF::kGatePointer));
    EXPECT_FALSE(location.GetPointer(TLocationF::kLocker1Pointer)->IsEnabled());
    EXPECT_FALSE(location.GetPointer(TLocationF::kLocker2Pointer)->IsEnabled());

    // The bowl lies pickable; the gold pieces lie faint, not pickable, held by the location.
    const auto bowl = BrioTest::FindItem(location.SubGame(), "Bowl");
    ASSERT_TRUE(bowl);
    EXPECT_TRUE(bowl->IsPickable());
    for (int i = 0; i < 6; ++i) {
        const auto& gold = location.GetItem(TLocationF::kGold1 + i);
        ASSERT_TRUE(gold) << i;
        EXPECT_EQ(gold, BrioTest::FindItem(location.SubGame(), "Gold" + std::to_string(i + 1)));
        EXPECT_FALSE(gold->IsPickable());
        EXPECT_FALSE(gold->IsGlimmering());
        EXPECT_EQ(gold->GetTint().mAlpha, 96);
    }
    ASSERT_TRUE(location.GetGoldList());
    EXPECT_EQ(location.GetGoldList()->GetName(), "FHO");
    EXPECT_EQ(location.GetGoldList()->GetRemaining(), 6);
    EXPECT_FALSE(location.GetGoldList()->IsActive());

    // The bowl cursor set as cursor 15, the mask hooks' places taken, one water loop.
    ASSERT_NE(location.GetBowlCursor(), nullptr);
    EXPECT_EQ(game.App().GetCursorImage(TLocationF::kBowlCursor), location.GetBowlCursor());
    for (int i = 0; i < 3; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        ASSERT_TRUE(location.GetClipPosition("_root.F1MaskHook" + std::to_string(i + 1), x, y));
        EXPECT_EQ(location.GetMaskHookPosition(i), Brio::BrioVector2(x, y)) << i;
    }
    EXPECT_EQ(SoundsPlaying(location, "SND_MF_WATER"), 1);

    const auto missed = game.GetUnexpectedLookups(BrioTest::LocationExpectedMisses(TLocationF::kClassName));
    EXPECT_TRUE(missed.empty()) << BrioTest::LookupRecorder::Describe(missed);
}

TEST(LocationF, HintRulesInTheirOrderWithTheirConditions)
{
    PlayDriver game(BrioTest::AtLocation(TLocationF::kClassName));
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);
    const std::vector<int> indices = {1,   5,   10,  30,  50,  60,  70,  80,  90,  95, 100,
                                      110, 120, 130, 140, 150, 155, 156, 157, 158, 160, 170};
    ASSERT_EQ(location.GetHintCount(), static_cast<int>(indices.size()));
    for (std::size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(location.GetHint(static_cast<int>(i))->GetIndex(), indices[i]) << "hint " << i + 1;
    EXPECT_EQ(location.GetLockerHint(0)->GetIndex(), 60);
    EXPECT_EQ(location.GetLockerHint(1)->GetIndex(), 10);
    for (int i = 0; i < TLocationF::kPatternHintCount; ++i)
        EXPECT_EQ(location.GetPatternHint(i)->GetKind(), Brio::cHintBase::kPattern) << i;

    // (index, flags set, holds)
    const std::vector<int> golds = {95, 90, 100, 110, 120, 130, 140, 150};
    const struct {
        int index;
        std::vector<int> flags;
        bool holds;
    } cases[] = {
        {1, {}, true},        {5, {}, false},         {5, {1}, true},          {5, {1, 30}, false},
        {10, {1}, true},      {30, {10}, true},       {30, {}, false},         {50, {1}, true},
        {50, {1, 70}, false}, {60, {30}, true},       {70, {60}, true},        {80, {1}, true},
        {80, {1, 90}, false}, {90, {70}, true},       {95, {}, true},          {100, {95}, false},
        {100, {95, 90}, true}, {150, {90, 95}, true}, {155, golds, true},      {158, golds, true},
        {155, {100, 110, 120, 130, 140}, false},      {156, {95, 90, 100, 110, 120, 130, 140, 150, 157}, false},
        {160, {}, true},      {170, {}, false},       {170, {160}, true},
    };
    for (const auto& row : cases) {
        location.GetActionFlags().fill(0);
        for (int flag : row.flags)
            location.GetActionFlags()[static_cast<std::size_t>(flag)] = 1;
        const auto it = std::find(indices.begin(), indices.end(), row.index);
        ASSERT_NE(it, indices.end());
        EXPECT_EQ(location.GetHint(static_cast<int>(it - indices.begin()))->IsConditionMet(), row.holds)
            << "hint " << row.index << " with " << testing::PrintToString(row.flags);
    }
}

TEST(LocationF, MasksSetThePatternAndThePatternTheStairsAndTheChest)
{
    PlayDriver game(BrioTest::AtLocation(TLocationF::kClassName));
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);
    const std::string stairs[] = {"_root.Stairs1", "_root.Stairs2", "_root.Stairs3"};
    const float slide[] = {80.0f, 60.0f, 40.0f};
    Brio::BrioVector2 home[3];
    for (int i = 0; i < 3; ++i)
        home[i] = ClipAt(location, stairs[i]);
    const Brio::BrioVector2 chestHome = ClipAt(location, "_root.Chest1");

    // Mask 3 is rusty until oiled: only its sound.
    location.mF1MaskClick3(ObjectF(location, "F1MaskHook3"));
    game.FastForward(2.1f);
    EXPECT_EQ(location.GetMaskTurn(2), 0);
    EXPECT_FALSE(location.IsMaskTurning(2));
    OilMask3(location);

    // A second click during a turn is ignored; 2 s later the mask turns again.
    location.mF1MaskClick1(ObjectF(location, "F1MaskHook1"));
    game.FastForward(1.0f);
    location.mF1MaskClick1(ObjectF(location, "F1MaskHook1"));
    EXPECT_EQ(location.GetMaskTurn(0), 1);
    EXPECT_TRUE(location.IsMaskTurning(0));
    game.FastForward(1.1f);
    EXPECT_FALSE(location.IsMaskTurning(0));
    TurnMask(game, location, 0);
    EXPECT_EQ(location.GetMaskTurn(0), 0);
    EXPECT_EQ(location.GetPatternState(), 0);

    // (mask clicked, code, stairs out, chest shown)
    const struct {
        int mask;
        int code;
        bool out[3];
        bool chest;
    } steps[] = {
        {1, 2, {false, true, false}, true},  {2, 3, {false, true, false}, true},  {0, 7, {false, false, false}, true},
        {1, 5, {false, false, false}, true}, {2, 4, {false, true, true}, true},   {1, 6, {false, false, true}, true},
        {0, 2, {false, true, false}, true},  {2, 3, {false, true, false}, true},  {1, 1, {true, true, false}, true},
        {2, 0, {false, false, false}, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE("mask " + std::to_string(step.mask + 1) + " to code " + std::to_string(step.code));
        TurnMask(game, location, step.mask);
        EXPECT_EQ(location.GetPatternState(), step.code);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(location.IsStairOut(i), step.out[i]) << "stair " << i + 1;
            EXPECT_EQ(location.GetObject(TLocationF::kStairs1B + i)->IsActive(), step.out[i]) << "stair " << i + 1;
            EXPECT_NEAR(ClipAt(location, stairs[i]).x, home[i].x + (step.out[i] ? slide[i] : 0.0f), 1.0f)
                << "stair " << i + 1;
            EXPECT_NEAR(ClipAt(location, stairs[i]).y, home[i].y, 0.01f) << "stair " << i + 1;
        }
        EXPECT_EQ(location.GetPointer(TLocationF::kLocker1Pointer)->IsEnabled(), step.out[0]);
        EXPECT_EQ(location.GetPointer(TLocationF::kLocker2Pointer)->IsEnabled(), step.out[2]);
        EXPECT_EQ(location.IsChestShown(), step.chest);
        EXPECT_TRUE(location.GetObject(TLocationF::kChest)->IsActive());
        // The chest slid out once, on the first code 2, whatever came after.
        EXPECT_NEAR(ClipAt(location, "_root.Chest1").x, chestHome.x - 80.0f, 1.0f);
        EXPECT_NEAR(ClipAt(location, "_root.Chest1").y, chestHome.y - 10.0f, 1.0f);
    }
}

TEST(LocationF, StairsSlideAtTheirSpeedsForTwoSeconds)
{
    PlayDriver game(BrioTest::AtLocation(TLocationF::kClassName));
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);
    OilMask3(location);
    const Brio::BrioVector2 start[] = {ClipAt(location, "_root.Stairs1"), ClipAt(location, "_root.Stairs2")};
    // Code 1: stairs 1 and 2 out at 40 and 30 px/s.
    location.mF1MaskClick3(ObjectF(location, "F1MaskHook3"));
    game.FastForward(1.0f);
    EXPECT_NEAR(ClipAt(location, "_root.Stairs1").x, start[0].x + 40.0f, 1.5f);
    EXPECT_NEAR(ClipAt(location, "_root.Stairs2").x, start[1].x + 30.0f, 1.5f);
    game.FastForward(1.5f);
    EXPECT_NEAR(ClipAt(location, "_root.Stairs1").x, start[0].x + 80.0f, 0.5f);
    EXPECT_NEAR(ClipAt(location, "_root.Stairs2").x, start[1].x + 60.0f, 0.5f);
    // Code 4 from code 1: stair 1 in, stair 3 out at 20 px/s.
    const Brio::BrioVector2 third = ClipAt(location, "_root.Stairs3");
    location.mF1MaskClick3(ObjectF(location, "F1MaskHook3"));
    game.FastForward(2.1f);
    location.mF1MaskClick1(ObjectF(location, "F1MaskHook1"));
    game.FastForward(2.1f);
    EXPECT_EQ(location.GetPatternState(), 4);
    EXPECT_NEAR(ClipAt(location, "_root.Stairs1").x, start[0].x, 0.5f);
    EXPECT_NEAR(ClipAt(location, "_root.Stairs3").x, third.x + 40.0f, 0.5f);
}

// A scene whose fish asks for no wait between jumps: one jump in the call, the next on the next
// tick, not after the hall's idle wait.
TEST(LocationF, AFishJumpAskingForNoWaitJumpsAgainOnTheNextTick)
{
    PlayDriver game(BrioTest::AtLocation(TLocationF::kClassName));
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);
    const Brio::sVar* next = location.SubGame().scene->FindVar("FishJumpNextTime");
    ASSERT_TRUE(next);
    const_cast<Brio::sVar*>(next)->mValue = "-10";
    const Brio::ClipPtr fish = location.SubGame().scene->GetClip("_root.Fish");
    ASSERT_TRUE(fish);
    const Brio::BrioVector2 away(-300.0f, -300.0f);
    fish->SetPosition(away.x, away.y);
    location.mF1FishAnim(0.0f);
    EXPECT_NE(fish->GetPosition().x, away.x) << "one jump in the call";
    const auto& commands = location.GetCommandManager().GetCommands();
    ASSERT_FALSE(commands.empty());
    EXPECT_LE(commands.back()->GetDelay(), 0.0f) << "the next jump is queued for the next tick";

    fish->SetPosition(away.x, away.y);
    game.FastForward(0.1f);
    EXPECT_NE(fish->GetPosition().x, away.x) << "the fish jumped again within a tenth of a second";
}

TEST(LocationF, PatternHintsAreDoneWhileTheirCodeIsSet)
{
    PlayDriver game(BrioTest::AtLocation(TLocationF::kClassName));
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);
    OilMask3(location);
    // The web cut (hint 1 done): hints 5, 50 and 80 follow the codes 4, 1 and 2.
    location.GetActionFlags()[1] = 1;
    const auto done = [&] {
        std::string flags;
        for (int i = 0; i < TLocationF::kPatternHintCount; ++i)
            flags += location.GetPatternHint(i)->IsDone() ? '1' : '0';
        return flags;
    };
    const struct {
        int code;
        const char* done;
    } early[] = {{4, "1000000"}, {1, "0100000"}, {2, "0010000"}, {3, "0000000"}, {4, "1000000"}, {5, "0000000"}};
    for (const auto& row : early) {
        SetPattern(game, location, row.code);
        EXPECT_EQ(done(), row.done) << "code " << row.code;
    }

    // The six gold pieces found: the four gate patterns 4, 2, 3, 1; the first reached ends them.
    for (int index : {30, 70, 90, 95, 100, 110, 120, 130, 140, 150})
        location.GetActionFlags()[static_cast<std::size_t>(index)] = 1;
    // (mask turned, code, done): a gate pattern reached closes the four; they open again with
    // the next change.
    const struct {
        int mask;
        int code;
        const char* done;
    } late[] = {{2, 4, "0001000"}, {1, 6, "0000000"}, {0, 2, "0000100"}, {1, 0, "0000000"}, {2, 1, "0000001"}};
    for (const auto& row : late) {
        TurnMask(game, location, row.mask);
        ASSERT_EQ(location.GetPatternState(), row.code);
        EXPECT_EQ(done(), row.done) << "code " << row.code;
    }
}

namespace {

// The silver key used on the shown chest: the gold key A and the chest open.
void OpenChest(PlayDriver& game, TLocationF& location)
{
    SetPattern(game, location, 2);
    auto key = MakeItemF(location, "SilverKey");
    ASSERT_EQ(location.mF1ChestUse(ObjectF(location, "F1Chest"), key), Brio::USE_CORRECT);
    EXPECT_FALSE(key);
    EXPECT_TRUE(location.IsChestOpen());
    game.Step();
}

// The bowl clicked up; it flies to the inventory.
void TakeBowl(PlayDriver& game, TLocationF& location)
{
    BrioTest::Settle(game, location);
    BrioTest::Release(game, location);
    game.Click("Bowl");
    EXPECT_TRUE(location.IsBowlTaken());
}

// The search starts 2.1 s after the second of the bowl and the chest; the inventory is
// locked from 0.1 s on until then.
void ExpectSearchStarts(PlayDriver& game, TLocationF& location)
{
    EXPECT_FALSE(location.IsGoldSearchRunning());
    game.FastForward(0.15f);
    EXPECT_TRUE(location.GetInventory()->IsLocked());
    EXPECT_FALSE(location.IsGoldSearchRunning());
    game.FastForward(1.8f);
    EXPECT_FALSE(location.IsGoldSearchRunning());
    game.FastForward(0.3f);
    EXPECT_TRUE(location.IsGoldSearchRunning());
    EXPECT_FALSE(location.GetInventory()->IsLocked());
    EXPECT_FALSE(location.GetInventory()->IsActive());
    EXPECT_TRUE(location.GetGoldList()->IsActive());
    for (int i = TLocationF::kGold1; i <= TLocationF::kGold6; ++i)
        EXPECT_FALSE(location.GetItem(i)) << "the list leads the search";
    for (int i = 1; i <= 6; ++i) {
        const auto gold = BrioTest::FindItem(location.SubGame(), "Gold" + std::to_string(i));
        ASSERT_TRUE(gold);
        EXPECT_TRUE(gold->IsPickable());
        EXPECT_EQ(gold->GetTint().mAlpha, 255);
        EXPECT_TRUE(gold->GetHintText().empty());
    }
}

// A gold piece taken outside the search (the list does not take it): the message shown.
std::string TakeGoldOutsideTheSearch(PlayDriver& game, TLocationF& location)
{
    const std::size_t before = game.GetMessages().size();
    location.GetHeldItem() = MakeItemF(location, "Gold1");
    location.OnItemTaken();
    location.GetHeldItem().reset();
    game.Step();
    return game.GetMessages().size() > before ? game.GetMessages().back() : std::string();
}

} // namespace

TEST(LocationF, GoldSearchAfterTheBowlThenTheChest)
{
    PlayDriver game(BrioTest::AtLocation(TLocationF::kClassName));
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);
    EXPECT_EQ(TakeGoldOutsideTheSearch(game, location), "message F1_GOLD_HINT1");
    location.HideMessage();
    TakeBowl(game, location);
    BrioTest::WaitForInventory(game, location);
    EXPECT_EQ(TakeGoldOutsideTheSearch(game, location), "message F1_GOLD_HINT2");
    location.HideMessage();
    EXPECT_FALSE(location.IsGoldSearchRunning());
    game.FastForward(3.0f);
    EXPECT_FALSE(location.IsGoldSearchRunning()) << "the bowl alone starts nothing";
    OpenChest(game, location);
    EXPECT_EQ(game.GetMessages().back(), "message F1_GOLDKEY_FOUND_A");
    ExpectSearchStarts(game, location);
}

TEST(LocationF, GoldSearchAfterTheChestThenTheBowlAndItsWin)
{
    PlayDriver game(BrioTest::AtLocation(TLocationF::kClassName));
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);
    auto* hud = dynamic_cast<Brio::TMenuWidget*>(location.GetHud().get());
    ASSERT_TRUE(hud);
    OpenChest(game, location);
    EXPECT_EQ(game.GetMessages().back(), "message F1_GOLDKEY_FOUND_B");
    for (int i = TLocationF::kGold1; i <= TLocationF::kGold6; ++i)
        EXPECT_EQ(location.GetItem(i)->GetHintText(), "F1_GOLD_HINT2");
    BrioTest::Collected(game, location, "GoldKeyA");
    game.FastForward(3.0f);
    EXPECT_FALSE(location.IsGoldSearchRunning()) << "the chest alone starts nothing";
    location.HideMessage();
    TakeBowl(game, location);
    game.Step();
    EXPECT_EQ(MessagesWith(game, "message F1_BOWL_HINT1"), 1u);
    ExpectSearchStarts(game, location);
    game.WaitUntil([&] { return hud->GetPanelMode() == 1 && location.GetGoldList()->IsShown(); }, "the list panel");

    // The bowl cursor while the search runs.
    game.Step(2);
    EXPECT_EQ(game.App().GetCursor(), TLocationF::kBowlCursor);
    // The gate does nothing meanwhile (stair 2 is out at code 2).
    const std::size_t shown = game.GetMessages().size();
    location.mF1GateClick(ObjectF(location, "F1Gate"));
    game.Step();
    EXPECT_EQ(game.GetMessages().size(), shown);

    // The six found: the gold key B at the list's place into the inventory, the keys and the
    // bowl gone, the arrow cursor, the critical moment.
    for (int i = 1; i <= 6; ++i) {
        BrioTest::Settle(game, location);
        game.Click("Gold" + std::to_string(i));
        game.Step(12);
    }
    game.WaitUntil([&] { return location.IsMajorHintActive(); }, "the critical moment");
    EXPECT_FALSE(location.IsGoldSearchRunning());
    EXPECT_TRUE(location.GetGoldList()->IsFinished());
    EXPECT_EQ(game.App().GetCursor(), 0);
    BrioTest::WaitForInventory(game, location);
    EXPECT_TRUE(BrioTest::InInventory(location, "GoldKeyB"));
    EXPECT_FALSE(BrioTest::InInventory(location, "GoldKeyA"));
    EXPECT_FALSE(BrioTest::InInventory(location, "Bowl"));
    EXPECT_FALSE(location.GetItem(TLocationF::kGoldKeyA));
    EXPECT_FALSE(location.GetItem(TLocationF::kBowl));
    game.WaitUntil([&] { return location.GetInventory()->IsActive() && hud->GetPanelMode() == 0; },
                   "the inventory back");
}

TEST(LocationF, GateStates)
{
    PlayDriver game(BrioTest::AtLocation(TLocationF::kClassName));
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);
    Brio::ActiveObject& gate = ObjectF(location, "F1Gate");
    const auto click = [&] {
        location.HideMessage();
        const std::size_t before = game.GetMessages().size();
        location.mF1GateClick(gate);
        game.Step();
        return game.GetMessages().size() > before ? game.GetMessages().back() : std::string("nothing");
    };

    // Stair 2 in: too high, for a click and for the key.
    EXPECT_EQ(click(), "message F1_TOO_HIGH");
    auto keyB = MakeItemF(location, "GoldKeyB");
    EXPECT_EQ(location.mF1GateUse(gate, keyB), Brio::USE_WRONG);
    EXPECT_TRUE(keyB);
    // Stair 2 out, no key: the lock's message; wrong items warn.
    SetPattern(game, location, 2);
    EXPECT_EQ(click(), "message F1_GATE_HINT1");
    const struct {
        const char* item;
        const char* message;
    } warnings[] = {{"GoldKeyA", "message F1_GATE_GOLDKEYA"},
                    {"SilverKey", "message F1_GATE_SILVERKEY"},
                    {"Bowl", "message F1_GATE_BOWL"},
                    {"Machete", "message F1_GATE_MACHETE"}};
    for (const auto& row : warnings) {
        auto item = MakeItemF(location, row.item);
        EXPECT_EQ(location.mF1GateUse(gate, item), Brio::USE_WRONG) << row.item;
        game.Step();
        EXPECT_EQ(game.GetMessages().back(), row.message);
    }
    auto oil = MakeItemF(location, "Oil");
    EXPECT_EQ(location.mF1GateUse(gate, oil), Brio::USE_NOT_HANDLED);

    // The search running: nothing.
    location.mF1StartHo();
    EXPECT_EQ(click(), "nothing");
    for (int i = 0; i < 6; ++i)
        location.GetGoldList()->CountFound("Gold");
    game.WaitUntil([&] { return !location.IsGoldSearchRunning(); }, "the search won");
    BrioTest::Settle(game, location);

    // The key in: the key shows; a click turns it, and 2 s later the gate rises 105 px in 3 s
    // under its pointer.
    EXPECT_EQ(location.mF1GateUse(gate, keyB), Brio::USE_CORRECT);
    EXPECT_FALSE(keyB);
    EXPECT_TRUE(location.IsKeyInGate());
    EXPECT_TRUE(gate.GetHintText().empty());
    const Brio::BrioVector2 gateHome = ClipAt(location, "_root.Gate");
    EXPECT_EQ(click(), "nothing");
    EXPECT_TRUE(location.IsKeyTurned());
    game.FastForward(2.1f);
    ASSERT_TRUE(location.GetPointer(TLocationF::kGatePointer));
    EXPECT_TRUE(location.GetPointer(TLocationF::kGatePointer)->IsEnabled());
    game.FastForward(3.1f);
    EXPECT_NEAR(ClipAt(location, "_root.Gate").y, gateHome.y - 105.0f, 1.0f);
    EXPECT_FALSE(location.IsDeparting());
    // The risen door (72 x 94) lies wholly behind the lintel (112 x 108), drawn after it.
    const Brio::Scene& scene = *location.SubGame().scene;
    const Brio::ClipPtr door = scene.GetClip("_root.Gate.Door");
    const Brio::ClipPtr lintel = scene.GetClip("_root.GateLintel");
    ASSERT_TRUE(door && lintel);
    const Brio::BrioVector2 d = door->GetAbsolutePosition();
    const Brio::BrioVector2 l = lintel->GetAbsolutePosition();
    EXPECT_GE(d.x - 36.0f, l.x - 56.0f);
    EXPECT_LE(d.x + 36.0f, l.x + 56.0f);
    EXPECT_GE(d.y - 47.0f, l.y - 54.0f);
    EXPECT_LE(d.y + 47.0f, l.y + 54.0f);
}

TEST(LocationF, TheGateShowsItsGoldLockOnTheDoor)
{
    PlayDriver game(BrioTest::AtLocation(TLocationF::kClassName));
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);
    const Brio::Scene& scene = *location.SubGame().scene;
    const Brio::ClipPtr lock = scene.GetClip("_root.Gate.Lock");
    const Brio::ClipPtr key = scene.GetClip("_root.Gate.KeyScaler.Key");
    const Brio::ClipPtr door = scene.GetClip("_root.Gate.Door");
    ASSERT_TRUE(lock && key && door);
    EXPECT_TRUE(lock->IsVisible()) << "the lock the gate's text names";
    // The key goes into the lock, which stands on the door (72 x 94).
    EXPECT_NEAR(lock->GetAbsolutePosition().x, key->GetAbsolutePosition().x, 0.5f);
    EXPECT_NEAR(lock->GetAbsolutePosition().y, key->GetAbsolutePosition().y, 0.5f);
    EXPECT_LT(std::fabs(lock->GetAbsolutePosition().x - door->GetAbsolutePosition().x), 36.0f);
    EXPECT_LT(std::fabs(lock->GetAbsolutePosition().y - door->GetAbsolutePosition().y), 47.0f);
}

namespace {

struct ClipBox {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// Where the clip's picture (an image's or a fader's) draws on the screen, centred on its place.
ClipBox BoxOf(TLocationF& location, const std::string& path)
{
    const Brio::Scene& scene = *location.SubGame().scene;
    Brio::Image* picture = nullptr;
    if (const auto image = scene.GetContentAs<Brio::TImageExRenderable>(path))
        picture = image->GetImage();
    else if (const auto fader = scene.GetContentAs<Brio::TFader>(path))
        picture = fader->GetImage();
    const Brio::ClipPtr clip = scene.GetClip(path);
    if (picture == nullptr || !clip)
        throw std::runtime_error("no picture at " + path);
    const Brio::BrioVector2 at = clip->GetAbsolutePosition();
    const float w = static_cast<float>(picture->GetWidth()) / 2.0f;
    const float h = static_cast<float>(picture->GetHeight()) / 2.0f;
    return {at.x - w, at.y - h, at.x + w, at.y + h};
}

// The place of the root's child in the drawing order (later ones draw over earlier ones).
int DrawOrderOf(TLocationF& location, const std::string& path)
{
    const Brio::Scene& scene = *location.SubGame().scene;
    const Brio::ClipPtr clip = scene.GetClip(path);
    for (int i = 0; clip && i < scene.GetRoot()->GetChildCount(); ++i)
        if (scene.GetRoot()->GetChild(i) == clip)
            return i;
    throw std::runtime_error("no clip of the root at " + path);
}

bool Inside(const ClipBox& inner, const ClipBox& outer)
{
    return inner.left >= outer.left - 0.5f && inner.right <= outer.right + 0.5f && inner.top >= outer.top - 0.5f &&
           inner.bottom <= outer.bottom + 0.5f;
}

bool Apart(const ClipBox& a, const ClipBox& b)
{
    return a.right <= b.left + 0.5f || b.right <= a.left + 0.5f || a.bottom <= b.top + 0.5f ||
           b.bottom <= a.top + 0.5f;
}

} // namespace

TEST(LocationF, TheStairsAndTheChestComeWholeOutOfTheirBlocksInTheWall)
{
    // What shows that a pose of the masks is right: a stair that is in lies hidden in the block
    // of the wall drawn over it; out, it stands whole beside the block, under what it serves.
    // The chest hides the same way until it slides out.
    PlayDriver game(BrioTest::AtLocation(TLocationF::kClassName));
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);
    OilMask3(location);
    for (int i = 1; i <= 3; ++i)
        EXPECT_GT(DrawOrderOf(location, "_root.StairsWall" + std::to_string(i)),
                  DrawOrderOf(location, "_root.Stairs" + std::to_string(i)))
            << "stair " << i << " drawn over its block";
    EXPECT_GT(DrawOrderOf(location, "_root.ChestWall"), DrawOrderOf(location, "_root.Chest1"));
    const auto check = [&](const std::string& when) {
        SCOPED_TRACE(when);
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i + 1);
            const ClipBox stair = BoxOf(location, "_root.Stairs" + n);
            const ClipBox wall = BoxOf(location, "_root.StairsWall" + n);
            if (location.IsStairOut(i))
                EXPECT_TRUE(Apart(stair, wall)) << "stair " << n << " out, partly in its block";
            else
                EXPECT_TRUE(Inside(stair, wall)) << "stair " << n << " in, partly out of its block";
        }
        const ClipBox chest = BoxOf(location, "_root.Chest1");
        const ClipBox hiding = BoxOf(location, "_root.ChestWall");
        if (location.IsChestShown())
            EXPECT_TRUE(Apart(chest, hiding)) << "the chest out, partly in its hiding place";
        else
            EXPECT_TRUE(Inside(chest, hiding)) << "the chest in, partly out of its hiding place";
    };
    check("fresh");
    for (int code : {4, 1, 3, 2, 6, 0}) {
        SetPattern(game, location, code);
        check("code " + std::to_string(code));
    }
}

TEST(LocationF, TheHallAnswersTheClicksOnWhatIsNotOfUseYet)
{
    // The rusted hook, the web and the gold pieces say what they are before they can be used;
    // the oiled hook turns its mask without a word.
    PlayDriver game(BrioTest::AtLocation(TLocationF::kClassName));
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);
    BrioTest::Settle(game, location);
    const struct {
        const char* object;
        const char* message;
    } clicks[] = {
        {"F1MaskHook3", "message F1_HOOK3_RUSTY"},
        {"F1Web", "message F1_WEB_HINT"},
        {"Gold1", "message F1_GOLD_HINT0"},
        {"Gold6", "message F1_GOLD_HINT0"},
    };
    for (const auto& click : clicks) {
        const std::size_t before = MessagesWith(game, click.message);
        BrioTest::ClickFree(game, location, click.object);
        game.Step();
        EXPECT_EQ(MessagesWith(game, click.message), before + 1) << click.object;
        location.HideMessage();
    }
    EXPECT_EQ(location.GetMaskTurn(2), 0);

    OilMask3(location);
    game.Step();
    location.HideMessage();
    const std::size_t shown = game.GetMessages().size();
    BrioTest::ClickFree(game, location, "F1MaskHook3");
    game.Step();
    EXPECT_EQ(location.GetMaskTurn(2), 1);
    EXPECT_EQ(game.GetMessages().size(), shown) << game.GetMessages().back();
}

TEST(LocationF, ALockerOpensItsCloseUpWithoutAWordThatOutlivesIt)
{
    // The close-up is the locker's answer: a text shown with the click would wait under it and
    // greet the player on the way back, unasked.
    PlayDriver game(AtF());
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);
    const struct {
        const char* locker;
        int pattern;
    } lockers[] = {{"F1Locker1", 1}, {"F1Locker2", 4}};
    for (const auto& row : lockers) {
        SCOPED_TRACE(row.locker);
        SetPattern(game, location, row.pattern);
        BrioTest::Settle(game, location);
        const std::size_t before = game.GetMessages().size();
        BrioTest::ClickFree(game, location, row.locker);
        game.FastForwardUntil([&] { return game.TopScreen() != &location; }, "the close-up");
        auto* closeUp = dynamic_cast<Brio::TGameBaseWidget*>(game.TopScreen());
        ASSERT_NE(closeUp, nullptr);
        closeUp->DoClose();
        game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in F");
        game.FastForward(1.0f);
        for (std::size_t i = before; i < game.GetMessages().size(); ++i)
            EXPECT_NE(game.GetMessages()[i].rfind("message F1_", 0), 0u) << game.GetMessages()[i];
    }
}

TEST(LocationF, LockersOpenWithTheirMinigames)
{
    PlayDriver game(AtF());
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);

    // Out of reach: too high, nothing launched.
    location.mF1Locker1Click(ObjectF(location, "F1Locker1"));
    game.Step();
    location.HideMessage();
    location.mF1Locker2Click(ObjectF(location, "F1Locker2"));
    game.Step();
    game.FastForward(1.0f);
    EXPECT_EQ(game.TopScreen(), &location);
    EXPECT_GE(MessagesWith(game, "message F1_TOO_HIGH"), 1u);

    // Locker 1 at code 1: the pair matching left unsolved runs only the exit member.
    SetPattern(game, location, 1);
    BrioTest::Settle(game, location);
    location.mF1Locker1Click(ObjectF(location, "F1Locker1"));
    EXPECT_EQ(SoundsPlaying(location, "SND_MF_WATER"), 0);
    game.FastForwardUntil([&] { return game.TopScreen() != &location; }, "the pair matching");
    auto* pairs = dynamic_cast<Brio::TwoMatchingMinigame*>(game.TopScreen());
    ASSERT_NE(pairs, nullptr);
    const std::shared_ptr<Brio::GamesBase> first = location.GetMinigame(0);
    pairs->DoClose();
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in F");
    EXPECT_FALSE(location.IsLockerOpen(0));
    EXPECT_EQ(SoundsPlaying(location, "SND_MF_WATER"), 1);
    game.WaitUntil([&] { return location.GetInventory()->IsActive(); }, "the inventory back");

    // Again: the same minigame object, solved by its own solver.
    location.mF1Locker1Click(ObjectF(location, "F1Locker1"));
    game.FastForwardUntil([&] { return game.TopScreen() != &location; }, "the pair matching again");
    EXPECT_EQ(game.TopScreen(), first.get());
    const Brio::BrioVector2 door = ClipAt(location, "_root.LockerDoor1");
    game.SolveMinigame();
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in F");
    EXPECT_TRUE(location.IsLockerOpen(0));
    EXPECT_FALSE(location.GetObject(TLocationF::kLocker1)->IsActive());
    game.WaitUntil([&] { return location.GetItem(TLocationF::kSilverKey) != nullptr; }, "the silver key", 3.0f);
    EXPECT_FALSE(location.GetPointer(TLocationF::kLocker1Pointer)->IsEnabled());
    EXPECT_NEAR(ClipAt(location, "_root.LockerDoor1").y, door.y - 40.0f, 1.0f);

    // The silver key lies in the scene, pickable while stair 1 is out, and is hit on its picture,
    // which is full in its middle.
    const auto key = BrioTest::FindItem(location.SubGame(), "SilverKey");
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->GetUseHitMask());
    EXPECT_TRUE(key->GetHitMask());
    const auto& button = key->GetButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->IsPointVisible(button->mWidth / 2, button->mHeight / 2));
    EXPECT_TRUE(key->IsPickable());
    SetPattern(game, location, 0);
    EXPECT_FALSE(key->IsPickable());
    SetPattern(game, location, 1);
    EXPECT_TRUE(key->IsPickable());
    EXPECT_FALSE(location.GetPointer(TLocationF::kLocker1Pointer)->IsEnabled()) << "the open locker's stays off";
    BrioTest::Take(game, location, "SilverKey");
    EXPECT_FALSE(location.GetItem(TLocationF::kSilverKey));

    // Locker 2 at code 4: the riddle's win puts the oil straight into the inventory.
    SetPattern(game, location, 4);
    BrioTest::Settle(game, location);
    location.mF1Locker2Click(ObjectF(location, "F1Locker2"));
    game.FastForwardUntil([&] { return game.TopScreen() != &location; }, "the riddle");
    auto* riddle = dynamic_cast<Brio::TRiddleGame*>(game.TopScreen());
    ASSERT_NE(riddle, nullptr);
    // Its finish button opens the chest: the win.
    game.FastForward(1.0f);
    riddle->SkipMinigame();
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in F");
    EXPECT_TRUE(location.IsLockerOpen(1));
    const std::size_t messages = game.GetMessages().size();
    game.FastForward(1.8f);
    EXPECT_FALSE(BrioTest::InInventory(location, "Oil"));
    game.FastForward(0.2f);
    BrioTest::WaitForInventory(game, location);
    EXPECT_TRUE(BrioTest::InInventory(location, "Oil"));
    // It flies into the bag with its gather sound and no text.
    EXPECT_EQ(game.GetMessages().size(), messages);
    EXPECT_FALSE(location.GetPointer(TLocationF::kLocker2Pointer)->IsEnabled());
    EXPECT_EQ(location.GetLockerHint(1)->GetCount(), 0);
    // A second win changes nothing.
    location.mF1MatchingWin(1);
    game.FastForward(2.5f);
    const std::vector<std::string> names = BrioTest::InventoryNames(location);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Oil"), 1);
}

namespace {

// The gate open and the key turned, ready for the hand-over.
void OpenGate(PlayDriver& game, TLocationF& location)
{
    SetPattern(game, location, 2);
    auto keyB = MakeItemF(location, "GoldKeyB");
    ASSERT_EQ(location.mF1GateUse(ObjectF(location, "F1Gate"), keyB), Brio::USE_CORRECT);
    location.mF1GateClick(ObjectF(location, "F1Gate"));
    game.FastForward(5.5f);
    BrioTest::Settle(game, location);
}

} // namespace

TEST(LocationF, TheGateLeadsThroughTheLabyrinthOnce)
{
    PlayDriver game(AtF());
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);
    // Location G stands in as the test location here.
    int made = 0;
    game.App().GetLocationFactory().SetMaker(TLocationF::kNextClass, [&made](Brio::IGameApp* app) {
        ++made;
        return std::make_shared<BrioTest::TLocationTest>(app, "TLocationH");
    });
    OpenGate(game, location);
    game.PickItem("Machete");
    ASSERT_TRUE(location.GetHeldItem());
    std::remove(Brio::GamesBase::GetLocationSavePath().c_str());

    // Two clicks: one departure.
    location.mF1GateClick(ObjectF(location, "F1Gate"));
    location.mF1GateClick(ObjectF(location, "F1Gate"));
    EXPECT_FALSE(location.GetHeldItem()) << "the held item went back first";
    EXPECT_TRUE(BrioTest::InInventory(location, "Machete"));
    EXPECT_TRUE(location.GetInventory()->IsLocked());
    EXPECT_TRUE(std::ifstream(Brio::GamesBase::GetLocationSavePath()).good()) << "F's save written before the push";
    EXPECT_EQ(made, 1);

    // The stack: [F] -> [labyrinth] -> [G].
    std::vector<std::vector<std::string>> stacks;
    const auto watch = [&] {
        const std::vector<std::string> names = game.ScreenNames();
        if (stacks.empty() || stacks.back() != names)
            stacks.push_back(names);
    };
    game.FastForwardUntil(
        [&] {
            watch();
            return dynamic_cast<Brio::TLabirynth*>(game.TopScreen()) != nullptr;
        },
        "the labyrinth");
    EXPECT_FALSE(ContainsName(game.ScreenNames(), TLocationF::kClassName));
    int labyrinths = 0;
    for (const auto& names : stacks)
        labyrinths = std::max<int>(labyrinths, static_cast<int>(std::count(names.begin(), names.end(), "TLabirynth")));
    EXPECT_EQ(labyrinths, 1);
    game.SolveMinigame();
    game.FastForwardUntil(
        [&] {
            watch();
            return dynamic_cast<BrioTest::TLocationTest*>(game.TopScreen()) != nullptr;
        },
        "location G's stand-in", 120.0f);
    EXPECT_EQ(made, 1);
    for (const auto& names : stacks)
        EXPECT_FALSE(ContainsName(names, TLocationF::kClassName) && ContainsName(names, "TLabirynth"))
            << testing::PrintToString(names);
}

TEST(LocationF, SaveRoundTripsAtEachStage)
{
    PlayDriver game(BrioTest::AtLocation(TLocationF::kClassName));
    TLocationF* location = &BrioTest::StartIn<TLocationF>(game);
    const auto again = [&](const char* stage) {
        SCOPED_TRACE(stage);
        BrioTest::Settle(game, *location);
        game.FastForward(2.5f);
        BrioTest::Settle(game, *location);
        const std::string played = DumpF(*location);
        BrioTest::LeaveThroughExit(game);
        location = &BrioTest::EnterThroughPlay<TLocationF>(game);
        EXPECT_EQ(DumpF(*location), played);
        EXPECT_EQ(SoundsPlaying(*location, "SND_MF_WATER"), 1) << "one water loop";
    };
    // The statue observation can be made after a load.
    again("fresh");
    const std::size_t notes = game.GetMessages().size();
    game.Click("F1Figure");
    game.Step();
    EXPECT_GT(game.GetMessages().size(), notes);
    EXPECT_TRUE(ObjectF(*location, "F1Figure").GetClickHandler().empty()) << "once";

    // The web, the oil, the patterns; the lockers' wins; the chest; the bowl; the search.
    auto machete = MakeItemF(*location, "Machete");
    EXPECT_EQ(location->mF1WebUse(ObjectF(*location, "F1Web"), machete), Brio::USE_CORRECT);
    OilMask3(*location);
    SetPattern(game, *location, 1);
    again("masks turned");
    location->mF1MatchingWin(0);
    location->mF1MatchingWin(1);
    game.FastForward(2.5f);
    again("lockers open");
    EXPECT_TRUE(BrioTest::FindItem(location->SubGame(), "SilverKey"));
    OpenChest(game, *location);
    again("chest open");
    TakeBowl(game, *location);
    game.FastForward(2.5f);
    EXPECT_TRUE(location->IsGoldSearchRunning());
    again("search running");
    EXPECT_TRUE(location->GetGoldList()->IsActive());
    for (int i = 0; i < 6; ++i)
        location->GetGoldList()->CountFound("Gold");
    game.WaitUntil([&] { return !location->IsGoldSearchRunning(); }, "the search won");
    BrioTest::WaitForInventory(game, *location);
    again("search won");
    auto keyB = MakeItemF(*location, "GoldKeyB");
    EXPECT_EQ(location->mF1GateUse(ObjectF(*location, "F1Gate"), keyB), Brio::USE_CORRECT);
    location->mF1GateClick(ObjectF(*location, "F1Gate"));
    game.FastForward(5.5f);
    again("key turned");
    EXPECT_TRUE(location->IsKeyTurned());
    EXPECT_TRUE(location->GetPointer(TLocationF::kGatePointer));
}

TEST(LocationF, ALoadedMaskTurnStopsOnTheLiveLocation)
{
    PlayDriver game(BrioTest::AtLocation(TLocationF::kClassName));
    TLocationF& location = BrioTest::StartIn<TLocationF>(game);
    BrioTest::Settle(game, location);
    // The player leaves while the first mask turns: its end comes back with the save.
    game.Click("F1MaskHook1");
    EXPECT_TRUE(location.IsMaskTurning(0));
    BrioTest::LeaveThroughExit(game);
    TLocationF& again = BrioTest::EnterThroughPlay<TLocationF>(game);
    EXPECT_EQ(again.GetMaskTurn(0), 1);
    game.FastForward(2.1f);
    EXPECT_FALSE(again.IsMaskTurning(0)) << "the loaded command cleared the live location's flag";
    again.mF1MaskClick1(ObjectF(again, "F1MaskHook1"));
    EXPECT_TRUE(again.IsMaskTurning(0));
    EXPECT_EQ(again.GetMaskTurn(0), 0);
}

namespace {

// A click on the object once nothing covers the scene and no item is held, then the time its
// animation takes.
void ClickAndWait(PlayDriver& game, TLocationF& location, const std::string& object, float seconds)
{
    BrioTest::ClickFree(game, location, object);
    game.FastForward(seconds);
}

// The mask hooks clicked until the pattern is the code.
void ClickPattern(PlayDriver& game, TLocationF& location, int code)
{
    for (int mask = 0; mask < 3; ++mask)
        if (location.GetMaskTurn(mask) != ((code >> (2 - mask)) & 1))
            ClickAndWait(game, location, "F1MaskHook" + std::to_string(mask + 1), 2.1f);
    EXPECT_EQ(location.GetPatternState(), code);
}

// The riddle chest answered with its hints alone.
void AnswerTheRiddleWithHints(PlayDriver& game)
{
    game.WaitForScreen("TRiddleGame");
    auto* riddle = dynamic_cast<Brio::TRiddleGame*>(game.TopScreen());
    ASSERT_NE(riddle, nullptr);
    game.WaitUntil([&] { return riddle->IsSetUp(); }, "the riddle's set-up", 5.0f);
    for (int n = 0; n < Brio::TRiddleGame::kRiddles; ++n) {
        // The board comes out of the screen's black first, which takes the clicks till then.
        game.FastForwardUntil([&] { return !riddle->IsInputLocked() && !riddle->IsOverlayFading(); },
                              "the next riddle", 5.0f);
        for (int hint = 0; hint < 8 && riddle->GetRiddle() == n; ++hint) {
            if (auto* hud = dynamic_cast<Brio::TMenuWidget*>(riddle->GetHud().get()); hud && !hud->IsHintReady())
                hud->RestartHintRecharge();
            game.WaitUntil([&] {
                auto* hud = dynamic_cast<Brio::TMenuWidget*>(riddle->GetHud().get());
                return !hud || hud->IsHintReady();
            }, "the hint recharged", 5.0f);
            game.Click("_root.Hint");
            game.FastForwardUntil([&] { return riddle->GetRiddle() > n || !riddle->IsInputLocked(); }, "the hint",
                                  5.0f);
            game.FastForward(1.5f);
        }
        ASSERT_EQ(riddle->GetRiddle(), n + 1) << "riddle " << n + 1;
    }
}

// The minigame just launched skipped through the HUD once its skip bar has emptied.
void SkipAfterItsCountdown(PlayDriver& game, TLocationF& f)
{
    game.FastForwardUntil([&] { return game.TopScreen() != &f; }, "the minigame on top");
    game.FastForward(65.0f);
    BrioTest::SkipLaunchedMinigame(game, f);
}

// F played from its entry to the lockers opened and the silver key taken: the web, pattern 4,
// the riddle, the oil on mask 3, pattern 1, the pair matching. Solved by their solvers or
// skipped through the HUD.
void PlayToTheSilverKey(PlayDriver& game, TLocationF& f, bool solve)
{
    BrioTest::Use(game, f, "Machete", "F1Web");
    EXPECT_FALSE(BrioTest::FindObject(f.SubGame(), "F1Web")->IsActive());
    ClickPattern(game, f, 4);
    EXPECT_TRUE(f.GetPointer(TLocationF::kLocker2Pointer)->IsEnabled());

    // The riddle's hints recharge at once.
    const float recharge = Brio::TMenuWidget::GetHintRechargeTime();
    Brio::TMenuWidget::SetHintRechargeTime(0.0f);
    BrioTest::ClickFree(game, f, "F1Locker2");
    if (solve) {
        AnswerTheRiddleWithHints(game);
        Brio::TMenuWidget::SetHintRechargeTime(recharge);
        game.FastForwardUntil([&] { return game.TopScreen() == &f; }, "back in F", 30.0f);
    } else {
        SkipAfterItsCountdown(game, f);
    }
    Brio::TMenuWidget::SetHintRechargeTime(recharge);
    EXPECT_TRUE(f.IsLockerOpen(1));
    game.FastForward(2.5f);
    BrioTest::Collected(game, f, "Oil");
    BrioTest::Use(game, f, "Oil", "F1MaskHook3");
    EXPECT_TRUE(f.IsMask3Oiled());

    ClickPattern(game, f, 1);
    EXPECT_TRUE(f.GetPointer(TLocationF::kLocker1Pointer)->IsEnabled());
    BrioTest::ClickFree(game, f, "F1Locker1");
    if (solve)
        BrioTest::SolveLaunchedMinigame(game, f);
    else
        SkipAfterItsCountdown(game, f);
    EXPECT_TRUE(f.IsLockerOpen(0));
    game.FastForward(2.5f);
    BrioTest::Take(game, f, "SilverKey");
    game.WaitUntil([&] { return f.GetInventory()->IsActive(); }, "the inventory back");
}

std::vector<BrioTest::ExpectedMiss> WalkthroughMisses()
{
    std::vector<BrioTest::ExpectedMiss> expected = BrioTest::LocationExpectedMisses(TLocationF::kClassName);
    // The minigames' own data: the riddle's scene sets none of a sub-view's values, and the pair
    // matching's help page looks its shown texts up as ids.
    for (const char* value : {"MajorHint*", "HighlightPos", "LocationStartHint", "mb*"})
        expected.push_back({Brio::LookupKind::SceneVariable, value, "the riddle's scene sets no sub-view values"});
    for (const char* text : {"Find the pair", "Two tiles of each stage*", "Click one, then its twin*"})
        expected.push_back({Brio::LookupKind::String, text, "the pair matching's help page looks its texts up again"});
    expected.push_back({Brio::LookupKind::Resource, "PARTICLE_COMMON_GLIMMERING", "not in the common data yet"});
    expected.push_back({Brio::LookupKind::Clip, "_root.Machete",
                        "the machete, made for the inventory, has no clip of its own in F's scene"});
    // The driver's aims at the HUD's buttons look in the scene first.
    for (const char* button : {"_root.Hint", "_root.exit", "_root.YESNO.YES_CLIP.YesBtn", "_root.MinigameEndButt.*"})
        expected.push_back({Brio::LookupKind::Clip, button, "a HUD button the script aims at by name"});
    // What location G's build looks up is G's report, not F's.
    for (const Brio::DataGen::LocationDescription& described : BrioTest::DescribedLocations())
        if (described.className == TLocationF::kNextClass) {
            const std::vector<BrioTest::ExpectedMiss> gMisses = BrioTest::ExpectedMisses(described);
            expected.insert(expected.end(), gMisses.begin(), gMisses.end());
        }
    return expected;
}

} // namespace

namespace {

std::string DumpTopF(PlayDriver& game)
{
    return DumpF(BrioTest::WaitForBuilt<TLocationF>(game));
}

// F with the player's input, from its entry to G pushed: the web, pattern 4, the riddle chest
// (a new player's tutorial, then skipped through the HUD: it has no solver), the oil on mask 3,
// pattern 1, the pair matching (its tutorial, then solved by its solver), the silver key on the
// chest at pattern 2, the bowl's gold search, the gold key B in the gate, and the first
// labyrinth (its tutorial, then solved by its solver) to G.
void PlayF(PlayDriver& game, const BrioTest::SegmentHooks& hooks)
{
    TLocationF* f = &BrioTest::WaitForBuilt<TLocationF>(game);
    BrioTest::Settle(game, *f);
    hooks.checkpoint("F built");

    BrioTest::Use(game, *f, "Machete", "F1Web");
    EXPECT_FALSE(BrioTest::FindObject(f->SubGame(), "F1Web")->IsActive());
    ClickPattern(game, *f, 4);
    EXPECT_TRUE(f->GetPointer(TLocationF::kLocker2Pointer)->IsEnabled());
    BrioTest::SkipRiddle(game, hooks, "F riddle chest", [&] { BrioTest::ClickFree(game, *f, "F1Locker2"); });
    game.FastForwardUntil([&] { return game.TopScreen() == f; }, "back in F", 30.0f);
    EXPECT_TRUE(f->IsLockerOpen(1));
    game.FastForward(2.5f);
    BrioTest::Collected(game, *f, "Oil");
    BrioTest::Use(game, *f, "Oil", "F1MaskHook3");
    EXPECT_TRUE(f->IsMask3Oiled());

    ClickPattern(game, *f, 1);
    EXPECT_TRUE(f->GetPointer(TLocationF::kLocker1Pointer)->IsEnabled());
    BrioTest::SolvePairMatching(game, hooks, "F pair matching", [&] { BrioTest::ClickFree(game, *f, "F1Locker1"); });
    game.FastForwardUntil([&] { return game.TopScreen() == f; }, "back in F", 30.0f);
    EXPECT_TRUE(f->IsLockerOpen(0));
    game.FastForward(2.5f);
    BrioTest::Take(game, *f, "SilverKey");
    game.WaitUntil([&] { return f->GetInventory()->IsActive(); }, "the inventory back");
    BrioTest::Settle(game, *f);
    hooks.checkpoint("F lockers open");

    // Pattern 2 slides the chest out; the silver key opens it.
    ClickPattern(game, *f, 2);
    EXPECT_TRUE(f->IsChestShown());
    BrioTest::Use(game, *f, "SilverKey", "F1Chest");
    EXPECT_TRUE(f->IsChestOpen());
    BrioTest::Collected(game, *f, "GoldKeyA");
    BrioTest::Settle(game, *f);
    game.FastForward(2.5f);
    BrioTest::Settle(game, *f);
    hooks.checkpoint("F chest open");
    hooks.middle();
    f = &BrioTest::WaitForBuilt<TLocationF>(game);
    BrioTest::Settle(game, *f);

    // The bowl starts the gold search; the six gold pieces forge the gold key B.
    BrioTest::ClickFree(game, *f, "Bowl");
    game.WaitUntil([&] { return f->IsGoldSearchRunning(); }, "the gold search", 5.0f);
    hooks.checkpoint("F gold search");
    for (int i = 1; i <= 6; ++i) {
        BrioTest::Settle(game, *f);
        game.Click("Gold" + std::to_string(i));
        game.Step(12);
    }
    game.WaitUntil([&] { return !f->IsGoldSearchRunning(); }, "the gold search won");
    BrioTest::Collected(game, *f, "GoldKeyB");
    game.WaitUntil([&] { return f->GetInventory()->IsActive(); }, "the inventory back");

    // The key into the gate, turned, the gate rises; through it, the labyrinth, G.
    BrioTest::Use(game, *f, "GoldKeyB", "F1Gate");
    EXPECT_TRUE(f->IsKeyInGate());
    ClickAndWait(game, *f, "F1Gate", 5.5f);
    EXPECT_TRUE(f->IsKeyTurned());
    BrioTest::Settle(game, *f);
    hooks.checkpoint("F gate open");
    BrioTest::ClickFree(game, *f, "F1Gate");
    BrioTest::SolveLabyrinth(game, hooks, "F labyrinth");
    game.FastForwardUntil([&] { return ContainsName(game.ScreenNames(), TLocationF::kNextClass); }, "G pushed", 60.0f);
}

const bool kRegisteredF = BrioTest::RegisterSegment({TLocationF::kClassName, PlayF, DumpTopF});

} // namespace

TEST(LocationF, Walkthrough)
{
    PlayDriver game(BrioTest::AtLocation(TLocationF::kClassName));
    const std::vector<std::uint64_t> checkpoints = BrioTest::PlaySegmentAlone(game, TLocationF::kClassName);
    for (std::size_t i = 1; i < checkpoints.size(); ++i)
        EXPECT_NE(checkpoints[i], checkpoints[i - 1]) << "checkpoint " << i + 1 << " looks like the one before";
    EXPECT_FALSE(ContainsName(game.ScreenNames(), TLocationF::kClassName)) << "F is removed";
    BrioTest::WaitForLocationBuilt(game, TLocationF::kNextClass);

    const auto missed = game.GetUnexpectedLookups(WalkthroughMisses());
    EXPECT_TRUE(missed.empty()) << BrioTest::LookupRecorder::Describe(missed);
}

TEST(LocationF, WalkthroughWithBothLockersSkippedGivesTheSameState)
{
    std::string dumps[2];
    for (const bool solve : {true, false}) {
        PlayDriver game(AtF());
        TLocationF& f = BrioTest::StartIn<TLocationF>(game);
        PlayToTheSilverKey(game, f, solve);
        BrioTest::Settle(game, f);
        dumps[solve ? 0 : 1] = DumpF(f);
    }
    EXPECT_EQ(dumps[1], dumps[0]);
}

namespace {

// G stands in as the test location when it is not in the build yet: the labyrinth comes.
void StandInForG(PlayDriver& game)
{
    if (!game.App().GetLocationFactory().Find(TLocationF::kNextClass)->make)
        game.App().GetLocationFactory().SetMaker(TLocationF::kNextClass, [](Brio::IGameApp* app) {
            return std::make_shared<BrioTest::TLocationTest>(app, "TLocationH");
        });
}

} // namespace

TEST(LocationF, AQuitInTheLabyrinthContinuesInFWithTheKeyTurned)
{
    PlayDriver game(AtF());
    TLocationF& f = BrioTest::StartIn<TLocationF>(game);
    StandInForG(game);
    OpenGate(game, f);
    BrioTest::ClickFree(game, f, "F1Gate");
    game.FastForwardUntil([&] { return dynamic_cast<Brio::TLabirynth*>(game.TopScreen()) != nullptr; },
                          "the labyrinth");
    game.FastForward(1.0f);
    BrioTest::LeaveThroughExit(game);

    TLocationF& again = BrioTest::EnterThroughPlay<TLocationF>(game);
    EXPECT_TRUE(again.IsKeyTurned());
    EXPECT_FALSE(again.IsDeparting());
    EXPECT_FALSE(again.GetInventory()->IsLocked()) << "saved before the lock of the way out";
    BrioTest::ClickFree(game, again, "F1Gate");
    game.FastForwardUntil([&] { return dynamic_cast<Brio::TLabirynth*>(game.TopScreen()) != nullptr; },
                          "the labyrinth again");
}

// The gate's way out writes F first: when the folder refuses the save the player stays in F,
// told why, with the inventory free; once it takes the save again, the gate leads on.
TEST(LocationF, AGateWhoseSaveFailsKeepsThePlayerInFUntilTheSaveWrites)
{
    PlayDriver game(AtF());
    TLocationF& f = BrioTest::StartIn<TLocationF>(game);
    StandInForG(game);
    OpenGate(game, f);
    const std::string played = DumpF(f);
    const std::string savePath = Brio::GamesBase::GetLocationSavePath();
    const std::string saved = BrioTest::ReadWhole(savePath);
    BrioTest::RefusedLocationSave refused;
    BrioTest::ClickFree(game, f, "F1Gate");
    game.FastForward(2.0f);
    ASSERT_EQ(game.TopScreen(), &f) << "the player stays in F";
    EXPECT_FALSE(f.IsDeparting());
    EXPECT_FALSE(f.GetInventory()->IsLocked());
    ASSERT_FALSE(game.GetMessages().empty());
    EXPECT_EQ(game.GetMessages().back(), "message COMMON_SAVE_FAILED");
    EXPECT_EQ(DumpF(f), played);
    EXPECT_EQ(BrioTest::ReadWhole(savePath), saved);

    refused.Allow();
    BrioTest::ClickMessageAway(game, f);
    BrioTest::ClickFree(game, f, "F1Gate");
    game.FastForwardUntil([&] { return dynamic_cast<Brio::TLabirynth*>(game.TopScreen()) != nullptr; },
                          "the labyrinth");
    EXPECT_NE(BrioTest::ReadWhole(savePath), saved) << "F written on its way out";
}
