// Location K played in the real game on its generated data, entered with "Play" on a profile
// whose current location is "TLocationK": the fresh build of its three sub-scenes, the sub-scene
// switch with cutscene 8 and the lava, the music, the hint rules, a clear and a second build, the
// save, the puzzles of K1, the altars, the fire sequence, the minigames and the hand-over to L.

#include "support/game/LocationPlay.h"

#include "framework/core/System.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Scene.h"
#include "framework/sound/AudiereMusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "game/app/GameApp.h"
#include "game/app/LocationFactory.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hints/HintRules.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "game/locations/k/TLocationK.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"
#include "game/minigames/sliders/SlidersMinigame.h"
#include "game/minigames/wheels/MinigameWheels2D.h"
#include "support/game/StateDump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

using Brio::TLocationK;
using BrioTest::Aim;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;

namespace {

TLocationK* Location(PlayDriver& game)
{
    return BrioTest::LocationOnTop<TLocationK>(game);
}

TLocationK& StartInK(PlayDriver& game)
{
    return BrioTest::StartIn<TLocationK>(game);
}

TLocationK& EnterThroughPlay(PlayDriver& game)
{
    return BrioTest::EnterThroughPlay<TLocationK>(game);
}

std::string Dump(const TLocationK& location)
{
    return BrioTest::DumpWithoutCommands(location, location.DescribeOwnFields());
}

// How many of the location's pending commands call each of its registered members.
std::map<std::string, int> Commands(const TLocationK& location)
{
    std::istringstream in(BrioTest::DumpLocationState(location, location.DescribeOwnFields()));
    std::map<std::string, int> counts;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("command TLocationK::", 0) == 0)
            ++counts[line.substr(8, line.find(' ', 8) - 8)];
    return counts;
}

std::vector<ExpectedMiss> ExpectedMisses()
{
    return BrioTest::LocationExpectedMisses(TLocationK::kClassName);
}

// The sound is among the location's sounds still playing.
bool Playing(const TLocationK& location, const std::string& id)
{
    const int soundId = Brio::System::GetResourceManager()->GetSoundId(id);
    for (const auto& sound : location.GetSounds())
        if (sound.soundId == soundId && sound.instance && !sound.instance->IsReleased())
            return true;
    return false;
}

std::string PlayList()
{
    const auto* music = dynamic_cast<const Brio::AudiereMusicInterface*>(Brio::System::GetMusicInterface().get());
    return music ? music->GetCurrentPlayList().name : std::string("(no music)");
}

bool ImageVisible(const TLocationK::sSubGame& subGame, const std::string& path)
{
    const auto image = subGame.scene->GetContentAs<Brio::TImageExRenderable>(path);
    return image && image->IsVisible();
}

bool ParticleRunning(const TLocationK::sSubGame& subGame, const std::string& path)
{
    const auto particles = subGame.scene->GetContentAs<Brio::TParticleControler>(path);
    return particles && particles->GetParticleSystem() && !particles->GetParticleSystem()->IsPaused();
}

// A passage is open while its object highlights the arrow.
bool PassageOpen(const TLocationK::sSubGame& subGame, const std::string& objectName)
{
    const auto object = BrioTest::FindObject(subGame, objectName);
    return object && !object->GetEnterHandler().empty();
}

boost::shared_ptr<Brio::Item> MakeItem(TLocationK& location, const std::string& name, const std::string& type)
{
    auto item = Brio::Item::Create(name.c_str(), "_root", location.SubGameK1().scene, nullptr, nullptr, nullptr, "", "");
    item->SetType(type);
    return item;
}

} // namespace

// --- the build ------------------------------------------------------------------------------

TEST(LocationK, FreshBuild)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = StartInK(game);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationK"}));
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGameK1());

    // The objects of each sub-scene with their handlers: (sub-scene, name, click, use).
    const struct {
        int subGame;
        const char* name;
        bool click;
        bool use;
    } objects[] = {
        {0, "K1Postument1", false, true}, {0, "K1Postument4", false, true}, {0, "K1Pylon1", false, true},
        {0, "K1Pylon2", false, true},     {0, "K1Gate", true, true},        {0, "K1Painting1", true, true},
        {0, "K1Painting4", true, true},   {0, "K1SecretDoor1", true, false}, {0, "K1SecretDoor2", true, false},
        {0, "K1Ornaments", false, true},  {0, "HumanDeco0", false, true},   {0, "HumanDeco14", false, true},
        {0, "Deco1", false, true},        {0, "Deco7", false, true},        {0, "K1EssenceB1", true, false},
        {0, "K1EssenceB4", true, false},  {1, "K2Altar", true, true},       {1, "K2Bridge", false, false},
        {1, "K2Stairs", false, false},    {1, "K2SecretDoor", false, false}, {1, "Kidnappers", false, false},
        {1, "K2BigHead", true, true},     {1, "K2BigHead2", true, true},    {1, "K2Gate", true, false},
        {1, "K2Target", true, true},      {1, "K2HeadB", true, false},      {1, "K2GotoK1", true, false},
        {2, "K3Altar", true, true},       {2, "K3Bridge", false, false},    {2, "Kidnappers", false, false},
        {2, "K3BigHead2", true, true},    {2, "K3Gate", true, false},       {2, "K3Target", true, true},
        {2, "K3HeadB", true, false},      {2, "K3GotoK1", true, false},
    };
    TLocationK::sSubGame* const scenes[] = {&location.SubGameK1(), &location.SubGameK2(), &location.SubGameK3()};
    for (const auto& row : objects) {
        const auto object = BrioTest::FindObject(*scenes[row.subGame], row.name);
        ASSERT_TRUE(object) << row.name;
        EXPECT_EQ(!object->GetClickHandler().empty(), row.click) << row.name;
        EXPECT_EQ(!object->GetUseHandler().empty(), row.use) << row.name;
    }
    for (int n = 1; n <= 4; ++n) {
        const auto& pedestal = location.GetPedestal(n);
        ASSERT_TRUE(pedestal) << n;
        EXPECT_FALSE(pedestal->GetItem()) << n;
        EXPECT_FALSE(pedestal->IsLocked()) << n;
        ASSERT_TRUE(location.GetEssenceStone(n));
        EXPECT_FALSE(location.GetEssenceStone(n)->IsActive()) << "stone " << n;
    }
    for (int door = 0; door < 2; ++door) {
        EXPECT_FALSE(location.GetSecretDoor(door)->IsActive()) << door;
        ASSERT_TRUE(location.GetDoorPointer(door));
        EXPECT_FALSE(location.GetDoorPointer(door)->IsEnabled()) << door;
        EXPECT_TRUE(location.GetDoorArrow(door)) << door;
        EXPECT_FALSE(location.GetDoorGame(door)) << door;
    }
    ASSERT_TRUE(location.GetGatePointer() && location.GetAltarPointer());
    EXPECT_FALSE(location.GetGatePointer()->IsEnabled());
    EXPECT_FALSE(location.GetAltarPointer()->IsEnabled());
    EXPECT_FALSE(PassageOpen(location.SubGameK1(), "K1SecretDoor1"));
    EXPECT_FALSE(PassageOpen(location.SubGameK1(), "K1SecretDoor2"));
    EXPECT_TRUE(PassageOpen(location.SubGameK2(), "K2GotoK1"));
    EXPECT_TRUE(PassageOpen(location.SubGameK3(), "K3GotoK1"));
    EXPECT_TRUE(location.GetK2BackArrow());
    for (const int n : {2, 3}) {
        EXPECT_TRUE(location.GetTarget(n) && location.GetTarget(n)->IsActive()) << n;
        EXPECT_TRUE(location.GetAltar(n)) << n;
    }

    // The figures lie in K1 without hit masks; the machete is in the inventory.
    for (const char* figure : {"HO_Human", "HO_Fish", "HO_Fire", "HO_Bird"}) {
        const auto item = BrioTest::FindItem(location.SubGameK1(), figure);
        ASSERT_TRUE(item) << figure;
        EXPECT_EQ(item->GetType(), "Figure");
        EXPECT_FALSE(item->GetUseHitMask()) << figure;
    }
    EXPECT_TRUE(BrioTest::InInventory(location, "Machete"));

    // The projectiles' start positions are those of K2's clips.
    for (int n = 1; n <= 2; ++n) {
        const auto clip = location.SubGameK2().scene->GetClip("_root.Projectile" + std::to_string(n));
        ASSERT_TRUE(clip);
        EXPECT_TRUE(location.HasProjectileStart(n));
        EXPECT_EQ(location.GetProjectileStart(n).x, clip->GetPosition().x) << n;
        EXPECT_EQ(location.GetProjectileStart(n).y, clip->GetPosition().y) << n;
    }

    // The crystal hum, no lava in K1, the first play list, the notebook's place, the flags.
    EXPECT_TRUE(Playing(location, "SND_MK_CRYSTALS"));
    EXPECT_FALSE(Playing(location, "SND_MK_LAVA"));
    EXPECT_EQ(PlayList(), "TLocationK");
    const auto& discovered = game.App().GetNotebookInfo()->ListDiscoveredLocations();
    EXPECT_NE(std::find(discovered.begin(), discovered.end(), "K1"), discovered.end());
    EXPECT_TRUE(location.IsCutscene8Pending());
    EXPECT_EQ(location.GetFiguresPlaced(), 0);
    EXPECT_THAT(location.DescribeOwnFields(),
                testing::StartsWith("figures 0, done 0, pylons 0, gate 0, heads 0, doors 00, paintings 0000, head "
                                    "note 0, essence out 0, cutscene 8 1, gate note 0, wheels 0, music 2 0\n"));
    // The ambient loops wait, once each.
    const std::map<std::string, int> loops = {{"TLocationK::mMoveKidnapperHand", 1}, {"TLocationK::mShowLavaBlow", 1}};
    EXPECT_EQ(Commands(location), loops);

    const auto missed = game.GetUnexpectedLookups(ExpectedMisses());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

namespace {

// A frame drawn at a checkpoint: its checksum, a frame of a repeatable run.
std::uint64_t Checkpoint(PlayDriver& game)
{
    game.Step(1);
    return game.GetFrameChecksums().back();
}

// Until the cutscene on top has played and the location is on top again.
void WaitOutCutscene(PlayDriver& game, TLocationK& location)
{
    game.FastForwardUntil([&] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; }, "cutscene 8");
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in K", 60.0f);
}

} // namespace

TEST(LocationK, SubSceneSwitchPlaysCutsceneEightOnceAndMovesTheLava)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = StartInK(game);
    TLocationK::sSubGame* const scenes[] = {&location.SubGameK1(), &location.SubGameK2(), &location.SubGameK3()};
    // (target, cutscene 8 pushed, lava playing afterwards, the altar pointer on 0.5 s later)
    const struct {
        int target;
        bool cutscene;
        bool lava;
        bool pointer;
    } steps[] = {
        {0, false, false, false}, // already current: nothing
        {1, true, true, false},   // the first entry into the chamber: cutscene 8, whose end starts the lava
        {0, false, false, false}, // back in K1: the lava fades out
        {2, false, true, true},   // K3: the lava, the altar pointer
        {2, false, true, false},  // already current
        {1, false, true, false},  // K2: the lava again, no second cutscene
    };
    for (const auto& step : steps) {
        SCOPED_TRACE("to K" + std::to_string(step.target + 1));
        const bool wasCurrent = location.GetCurrentSubGame() == scenes[step.target];
        const std::size_t sounds = location.GetSounds().size();
        if (step.cutscene)
            location.PlaySoundNamed("SOUND_GATE_MOVE", 0, 1.0, true, 10.0f, false);
        const bool pointerBefore = location.GetAltarPointer()->IsEnabled();
        location.SwitchToSubScene(*scenes[step.target]);
        EXPECT_EQ(location.GetCurrentSubGame(), scenes[step.target]);
        if (wasCurrent) {
            EXPECT_EQ(location.GetSounds().size(), sounds) << "no sound change";
            EXPECT_EQ(game.TopScreen(), &location) << "no cutscene";
            EXPECT_EQ(location.GetAltarPointer()->IsEnabled(), pointerBefore);
            continue;
        }
        if (step.cutscene) {
            EXPECT_FALSE(location.IsCutscene8Pending());
            EXPECT_FALSE(Playing(location, "SOUND_GATE_MOVE")) << "stopped at once";
            EXPECT_FALSE(Playing(location, "SND_MK_LAVA")) << "the cutscene first";
            EXPECT_EQ(PlayList(), "TLocationK");
            WaitOutCutscene(game, location);
            EXPECT_EQ(PlayList(), "TLocationK_2");
            EXPECT_TRUE(location.IsSecondMusic());
        } else {
            EXPECT_EQ(game.TopScreen(), &location) << "no cutscene";
        }
        if (step.pointer) {
            EXPECT_FALSE(location.GetAltarPointer()->IsEnabled()) << "not at once";
            game.Run(0.6f);
            EXPECT_TRUE(location.GetAltarPointer()->IsEnabled()) << "0.5 s later";
        }
        game.Run(2.0f);
        EXPECT_EQ(Playing(location, "SND_MK_LAVA"), step.lava);
    }
    EXPECT_EQ(game.App().GetNotebookInfo()->GetNotes().back().name, "K2_NOTE_TRACE");
}

TEST(LocationK, HintRulesInTheirOrderWithTheirConditions)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = StartInK(game);
    const std::vector<int> indices = {10, 20, 30, 40, 50, 51, 52, 53, 55, 60, 61, 62, 63, 65, 70, 71, 72, 73, 75,
                                      80, 81, 82, 83, 85, 90, 100, 110, 200, 215, 216, 217, 210, 220};
    ASSERT_EQ(location.GetHintCount(), static_cast<int>(indices.size()) + 4);
    for (std::size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(location.GetHint(static_cast<int>(i))->GetIndex(), indices[i]) << "rule " << i + 1;
    for (int i = static_cast<int>(indices.size()); i < location.GetHintCount(); ++i)
        EXPECT_EQ(location.GetHint(i)->GetIndex(), 4095) << "rule " << i + 1;
    // The five rules the puzzles finish are the location's own, in the list's order.
    for (const int index : {90, 100, 110, 200, 210}) {
        const auto at = std::find(indices.begin(), indices.end(), index) - indices.begin();
        EXPECT_EQ(location.GetStoredHint(index), location.GetHint(static_cast<int>(at))) << index;
    }
    const auto rule = [&](int index) {
        return location.GetHint(static_cast<int>(std::find(indices.begin(), indices.end(), index) - indices.begin()));
    };
    EXPECT_EQ(rule(55)->GetCount(), 999);
    EXPECT_EQ(rule(100)->GetCount(), 9999);
    EXPECT_EQ(rule(210)->GetCount(), 1);

    // (rule, action flags set, the rule's condition holds)
    const struct {
        int rule;
        std::vector<int> flags;
        bool holds;
    } cases[] = {
        {50, {}, false},           {50, {10}, true},           {53, {10}, true},
        // A figure on a wrong pedestal: its pick rule is offered until it stands on its own.
        {55, {}, false},           {55, {10, 51}, true},       {55, {10, 53}, true},     {55, {10, 51, 50}, false},
        {65, {20, 61}, true},      {65, {20, 61, 60}, false},  {75, {30, 73}, true},     {85, {40, 82}, true},
        {85, {40, 82, 80}, false}, {90, {50, 60, 70}, false},  {90, {50, 60, 70, 80}, true},
        {100, {90}, true},         {110, {}, false},           {200, {110}, true},       {200, {100}, false},
        {215, {100}, false},       {215, {100, 200}, true},    {210, {200}, true},       {220, {100, 200}, false},
        {220, {100, 200, 210}, true},
    };
    for (const auto& row : cases) {
        location.GetActionFlags().fill(0);
        for (int flag : row.flags)
            location.GetActionFlags()[static_cast<std::size_t>(flag)] = 1;
        EXPECT_EQ(rule(row.rule)->IsConditionMet(), row.holds) << "rule " << row.rule << " " << testing::PrintToString(row.flags);
    }
}

TEST(LocationK, ClearThenBuildLeavesOneOfEverythingAndKeepsTheWheels)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = StartInK(game);
    const std::size_t k1Objects = location.SubGameK1().objects.size();
    const std::size_t k2Objects = location.SubGameK2().objects.size();
    const std::size_t k3Objects = location.SubGameK3().objects.size();
    const int hints = location.GetHintCount();

    // The three minigames opened and left through the HUD's exit: nothing opens.
    location.mK1StartDoorMinigame(0);
    game.FastForwardToScreen("TwoMatchingMinigame");
    dynamic_cast<Brio::GamesBase&>(*game.TopScreen()).ExitMinigame();
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in K");
    location.mK1StartDoorMinigame(1);
    game.FastForwardToScreen("SlidersMinigame");
    dynamic_cast<Brio::GamesBase&>(*game.TopScreen()).ExitMinigame();
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in K");
    location.mK3LaunchWheelsgame();
    game.FastForwardToScreen("TMinigameWheels2D");
    dynamic_cast<Brio::GamesBase&>(*game.TopScreen()).ExitMinigame();
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in K");
    for (int door = 0; door < 2; ++door) {
        EXPECT_FALSE(location.IsDoorWon(door)) << door;
        EXPECT_TRUE(location.GetDoorGame(door)) << "kept for the next launch " << door;
        EXPECT_FALSE(PassageOpen(location.SubGameK1(), "K1SecretDoor" + std::to_string(door + 1))) << door;
    }
    EXPECT_FALSE(location.IsWheelsWon());
    const std::shared_ptr<Brio::GamesBase> wheels = location.GetWheelsGame();
    ASSERT_TRUE(wheels);
    const Brio::BrioVector2 start = location.GetProjectileStart(1);

    // The scene built again.
    const boost::shared_ptr<Brio::ActiveObject> gate = location.GetGate();
    location.StartScreen();
    game.FastForwardUntil([&] { return location.GetGate() && location.GetGate() != gate; }, "the scene built again");
    BrioTest::WaitForBuilt<TLocationK>(game);
    EXPECT_EQ(location.SubGameK1().objects.size(), k1Objects);
    EXPECT_EQ(location.SubGameK2().objects.size(), k2Objects);
    EXPECT_EQ(location.SubGameK3().objects.size(), k3Objects);
    EXPECT_EQ(location.GetHintCount(), hints);
    const std::vector<std::string> names = BrioTest::InventoryNames(location);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Machete"), 1);
    for (const char* figure : {"HO_Human", "HO_Fish", "HO_Fire", "HO_Bird"})
        EXPECT_TRUE(BrioTest::FindItem(location.SubGameK1(), figure)) << figure;
    const std::map<std::string, int> loops = {{"TLocationK::mMoveKidnapperHand", 1}, {"TLocationK::mShowLavaBlow", 1}};
    EXPECT_EQ(Commands(location), loops);
    EXPECT_FALSE(location.GetDoorGame(0));
    EXPECT_FALSE(location.GetDoorGame(1));
    EXPECT_EQ(location.GetWheelsGame(), wheels);
    EXPECT_EQ(location.GetProjectileStart(1).x, start.x);
    EXPECT_EQ(location.GetProjectileStart(1).y, start.y);
}

TEST(LocationK, FiguresTakenThenLeaveAndPlayKeepThem)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = StartInK(game);
    BrioTest::Settle(game, location);
    const std::uint64_t entered = Checkpoint(game);
    for (const char* figure : {"HO_Human", "HO_Fish", "HO_Fire", "HO_Bird"})
        BrioTest::Take(game, location, figure);
    BrioTest::Settle(game, location);
    const std::uint64_t taken = Checkpoint(game);
    EXPECT_NE(taken, entered);
    const std::string played = Dump(location);
    const auto missed = game.GetUnexpectedLookups(ExpectedMisses());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);

    const std::weak_ptr<Brio::Widget> left = game.App().GetScreens().back();
    BrioTest::LeaveThroughExit(game);
    TLocationK& again = EnterThroughPlay(game);
    EXPECT_TRUE(left.expired()) << "the location left is released";
    for (const char* figure : {"HO_Human", "HO_Fish", "HO_Fire", "HO_Bird"}) {
        EXPECT_TRUE(BrioTest::InInventory(again, figure)) << figure;
        EXPECT_FALSE(BrioTest::FindItem(again.SubGameK1(), figure)) << figure;
    }
    EXPECT_EQ(Dump(again), played);
    EXPECT_EQ(PlayList(), "TLocationK");
    // The loops come back once each (the save's, not a second set from the build).
    const std::map<std::string, int> loops = {{"TLocationK::mMoveKidnapperHand", 1}, {"TLocationK::mShowLavaBlow", 1}};
    EXPECT_EQ(Commands(again), loops);
    BrioTest::Settle(game, again);
    EXPECT_NE(Checkpoint(game), entered);
}
