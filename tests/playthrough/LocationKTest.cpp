// Location K played in the real game on its generated data, entered with "Play" on a profile
// whose current location is "TLocationK": the fresh build of its three sub-scenes, the sub-scene
// switch with cutscene 8 and the lava, the music, the hint rules, a clear and a second build, the
// save, the puzzles of K1, the altars, the fire sequence, the minigames and the hand-over to L.

#include "support/game/LocationPlay.h"

#include "framework/core/System.h"
#include "framework/graphics/Renderer.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Path.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Transform.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Scene.h"
#include "framework/music/AudiereMusicInterface.h"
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
#include "game/minigames/sliders/SlidersGame.h"
#include "game/minigames/sliders/SlidersMinigame.h"
#include "game/minigames/sliders/SlidersSolver.h"
#include "game/minigames/wheels/MinigameWheels2D.h"
#include "support/game/StateDump.h"
#include "Segments.h"
#include "SegmentSteps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>

using Brio::TLocationK;
using BrioTest::Aim;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;

namespace {

// Yields null when the top screen is not K, as the null check in PlayK shows. The dump registered
// with the segment dereferences the result at once, so it may run only while K is on top, not
// while a cutscene or a minigame covers it.
TLocationK* LocationK(PlayDriver& game)
{
    return BrioTest::LocationOnTop<TLocationK>(game);
}

// The dump joins the shared state dump with K's own fields, so two dumps compare equal only if
// both parts do. Pending commands are left out of it. Tests that care about them compare
// CommandsByMember separately, as the leave-and-play test does for the two ambient loops.
std::string DumpK(const TLocationK& location)
{
    return BrioTest::DumpWithoutCommands(location, location.DescribeOwnFields());
}

// Returned by value, so a test may extend its own copy. The walkthrough appends the misses of the
// minigames' scenes to it, while the tests that stay within K's own scenes pass it on unchanged.
std::vector<ExpectedMiss> ExpectedMissesK()
{
    return BrioTest::LocationExpectedMisses(TLocationK::kClassName);
}

// The sound is among the location's sounds still playing.
bool Playing(const TLocationK& location, const std::string& id)
{
    // The location lists its sounds by number, so the name has to be turned into an id before the
    // search.
    const int soundId = Brio::System::GetResourceManager()->GetSoundId(id);
    // The list may still hold entries whose instance is missing or already released. Such an entry
    // is passed over instead of ending the search, because a later entry with the same id may be
    // the one that plays.
    for (const auto& sound : location.GetSounds())
        if (sound.soundId == soundId && sound.instance && !sound.instance->IsReleased())
            return true;
    return false;
}

// The play list name is read from the Audiere implementation, which the cast has to reach. With
// another implementation, or none, the result is a text that equals no play list, so a comparison
// fails with a readable message instead of a crash.
std::string PlayList()
{
    const auto* music = dynamic_cast<const Brio::AudiereMusicInterface*>(Brio::System::GetMusicInterface().get());
    return music ? music->GetCurrentPlayList().name : std::string("(no music)");
}

// False means hidden or not there at all. A check for false therefore does not prove that the path
// exists; the tests pair it with a check for true on the same path where that matters, as with the
// lightning before and after 0.6 s.
bool ImageVisibleK(const TLocationK::sSubGame& subGame, const std::string& path)
{
    const auto image = subGame.scene->GetContentAs<Brio::TImageExRenderable>(path);
    return image && image->IsVisible();
}

// A speech balloon is shown and says a text of the string tables (not an empty bubble, not its id).
bool BalloonShownK(const TLocationK::sSubGame& subGame, const std::string& path)
{
    // One path serves for both lookups: the clip tells whether the balloon is visible, its content
    // which words it holds. If either is missing the balloon counts as not shown.
    const Brio::ClipPtr clip = subGame.scene->GetClip(path);
    const auto words = subGame.scene->GetContentAs<Brio::TRenderableString>(path);
    if (!clip || !clip->IsVisible() || !words)
        return false;
    const std::wstring& text = words->GetText();
    const std::string& id = words->GetTextId();
    // A text equal to its own id is taken as one that was not resolved. The id is widened
    // character by character, which is enough for ids in plain ASCII letters.
    return !text.empty() && text != std::wstring(id.begin(), id.end());
}

// Running means that the system exists and is not paused; the number of live particles is not
// looked at. A missing clip gives false, like a paused system.
bool ParticleRunning(const TLocationK::sSubGame& subGame, const std::string& path)
{
    const auto particles = subGame.scene->GetContentAs<Brio::TParticleControler>(path);
    return particles && particles->GetParticleSystem() && !particles->GetParticleSystem()->IsPaused();
}

// The door's arrow has been switched on (it slid in).
bool ArrowShownK(const TLocationK& location, int door)
{
    // The arrow object exists from the build on, as FreshBuild checks, so its presence says
    // nothing about the door. The slide command is what appears when the door is won, and it is
    // what tells the two states apart.
    return location.GetDoorArrow(door) && location.GetDoorArrow(door)->GetSlideCommand();
}

} // namespace

// --- the build ------------------------------------------------------------------------------

TEST(LocationK, FreshBuild)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    // The names run from the bottom of the screen stack to the top: the menu stays under the
    // location.
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationK"}));
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGameK1());

    // The entry: eight groups (cutscene 7's handle too, which location I fills), five atlas sets.
    EXPECT_EQ(location.GetEntry().groups,
              (std::vector<std::string>{"MacroK1", "MacroK2", "MacroK3", "Cutscene7", "Cutscene8", "WheelsMinigame2D",
                                        "TwoMatchingMinigame", "SlidersGame"}));
    // One handle per group named in the entry, so this number has to change together with the list
    // above.
    EXPECT_EQ(location.GetGroupHandles().size(), 8u);
    EXPECT_EQ(location.GetEntry().atlases,
              (std::vector<std::string>{"properties/atlases/Location_K1_atlas.xml",
                                        "properties/atlases/Location_K2_atlas.xml",
                                        "properties/atlases/Location_K3_atlas.xml",
                                        "properties/atlases/Minigame_TwoMatching_atlas.xml",
                                        "properties/atlases/Minigame_Sliders_atlas.xml"}));

    // The objects of each sub-scene with their handlers: (sub-scene, name, click, use).
    const struct {
        // The index into the array of scenes below: 0 is K1, 1 is K2, 2 is K3. The two booleans
        // say whether a handler is bound, not what it does. A row such as K2Bridge with false
        // twice checks that the object exists and reacts to nothing.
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
        // Stops the test at the first missing object, because the next two lines dereference it.
        ASSERT_TRUE(object) << row.name;
        EXPECT_EQ(!object->GetClickHandler().empty(), row.click) << row.name;
        EXPECT_EQ(!object->GetUseHandler().empty(), row.use) << row.name;
    }
    // Pedestals and essence stones are counted from 1 to 4, while the doors in the next loop are
    // counted from 0.
    for (int n = 1; n <= 4; ++n) {
        const auto& pedestal = location.GetPedestal(n);
        ASSERT_TRUE(pedestal) << n;
        EXPECT_FALSE(pedestal->GetItem()) << n;
        EXPECT_FALSE(pedestal->IsLocked()) << n;
        ASSERT_TRUE(location.GetEssenceStone(n));
        EXPECT_FALSE(location.GetEssenceStone(n)->IsActive()) << "stone " << n;
    }
    // Door numbers start at 0, but the scene's names start at 1: door 0 is K1SecretDoor1 with the
    // clip Door1, door 1 is K1SecretDoor2 with Door2. Both are inactive with their pointers off
    // until the gate is opened, and their minigames do not exist before the first launch.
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
    // The ways out of K1 are closed and the ways back into it are open. The return passages do not
    // depend on the door games, so a player who reaches K2 or K3 can go back until the fire is
    // used on the K2 altar.
    EXPECT_FALSE(BrioTest::PassageOpen(location.SubGameK1(), "K1SecretDoor1"));
    EXPECT_FALSE(BrioTest::PassageOpen(location.SubGameK1(), "K1SecretDoor2"));
    EXPECT_TRUE(BrioTest::PassageOpen(location.SubGameK2(), "K2GotoK1"));
    EXPECT_TRUE(BrioTest::PassageOpen(location.SubGameK3(), "K3GotoK1"));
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
        // Compared for exact equality, since the start must be the clip's own position with no
        // arithmetic in between. The fire sequence later puts the projectiles back to these
        // values.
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
    // Only the first line of the description is compared here; the lines about pointers, objects
    // and pedestals follow it. Doors and paintings are strings of digits, one per door or
    // painting, so "doors 10" would mean that door 0 is won and door 1 is not.
    EXPECT_THAT(location.DescribeOwnFields(),
                testing::StartsWith("figures 0, done 0, pylons 0, gate 0, heads 0, doors 00, paintings 0000, head "
                                    "note 0, essence out 0, cutscene 8 1, gate note 0, wheels 0, music 2 0\n"));
    // The ambient loops wait, once each.
    const std::map<std::string, int> loops = {{"TLocationK::mMoveKidnapperHand", 1}, {"TLocationK::mShowLavaBlow", 1}};
    // The whole map is compared, so an extra pending command of the location fails the check just
    // as a missing or doubled loop does.
    EXPECT_EQ(BrioTest::CommandsByMember(location), loops);

    const auto missed = game.GetUnexpectedLookups(ExpectedMissesK());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

namespace {

// A frame drawn at a checkpoint: its checksum, a frame of a repeatable run.
std::uint64_t CheckpointK(PlayDriver& game)
{
    // The step draws the frame whose checksum is then read. Without it the last checksum would
    // still belong to the frame drawn before the change under test.
    game.Step(1);
    return game.GetFrameChecksums().back();
}

// Until the cutscene on top has played and the location is on top again.
void WaitOutCutscene(PlayDriver& game, TLocationK& location)
{
    // Two waits in this order. The location is still on top just after the switch, so waiting for
    // it alone would end at once, before the cutscene had been pushed.
    game.FastForwardUntil([&] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; }, "cutscene 8");
    game.FastForwardUntil([&] { return game.TopScreen() == &location; }, "back in K", 60.0f);
}

} // namespace

// The rows of the table form one visit and depend on their order: the first entry into a chamber
// uses up the cutscene, and the lava expected after a row follows from where the row before left
// the player. Inserting or moving a row changes what the later ones should expect.
TEST(LocationK, SubSceneSwitchPlaysCutsceneEightOnceAndMovesTheLava)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    TLocationK::sSubGame* const scenes[] = {&location.SubGameK1(), &location.SubGameK2(), &location.SubGameK3()};
    // (target, cutscene 8 pushed, lava playing afterwards, the altar pointer on 0.5 s later)
    const struct {
        int target;
        bool cutscene;
        bool lava;
        // True where the switch itself turns the pointer on after its delay. It is not the
        // pointer's state: in the second row for K3 the pointer is already on, and there the loop
        // checks that the switch leaves it as it was.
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
        // This, the number of sounds and the pointer's state are read before the switch, since
        // afterwards the target is current in every case.
        const bool wasCurrent = location.GetCurrentSubGame() == scenes[step.target];
        const std::size_t sounds = location.GetSounds().size();
        // Gives the switch a sound to stop. Without it the later check that SOUND_GATE_MOVE is not
        // playing would hold even if the switch stopped nothing.
        if (step.cutscene)
            location.PlaySoundNamed("SOUND_GATE_MOVE", 0, 1.0, true, 10.0f, false);
        const bool pointerBefore = location.GetAltarPointer()->IsEnabled();
        location.SwitchToSubScene(*scenes[step.target]);
        EXPECT_EQ(location.GetCurrentSubGame(), scenes[step.target]);
        // A switch to the current sub-scene has to be without effect. The row ends here, as the
        // waits below are for effects of a real change.
        if (wasCurrent) {
            EXPECT_EQ(location.GetSounds().size(), sounds) << "no sound change";
            EXPECT_EQ(game.TopScreen(), &location) << "no cutscene";
            EXPECT_EQ(location.GetAltarPointer()->IsEnabled(), pointerBefore);
            continue;
        }
        if (step.cutscene) {
            // The flag falls with the switch and not with the end of the cutscene, so the cutscene
            // cannot be pushed a second time. The lava and the second play list wait for its end,
            // which is why they are checked on both sides of the wait.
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
            // The pointer comes on 0.5 s after the switch. It is checked at once and again after
            // 0.6 s, so both an immediate and a missing switch-on are caught.
            EXPECT_FALSE(location.GetAltarPointer()->IsEnabled()) << "not at once";
            game.FastForward(0.6f);
            EXPECT_TRUE(location.GetAltarPointer()->IsEnabled()) << "0.5 s later";
        }
        // Leaves time for the lava to fade out on the way back to K1. A check right after the
        // switch could still find the sound playing there.
        game.FastForward(2.0f);
        EXPECT_EQ(Playing(location, "SND_MK_LAVA"), step.lava);
    }
    EXPECT_EQ(game.App().GetNotebookInfo()->GetNotes().back().name, "K2_NOTE_TRACE");
}

// Three things are pinned down: the place of every rule in the list, the rules the location keeps
// for itself, and the conditions over the action flags. The order is not sorted by index: 215, 216
// and 217 come before 210.
TEST(LocationK, HintRulesInTheirOrderWithTheirConditions)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    const std::vector<int> indices = {10, 20, 30, 40, 50, 51, 52, 53, 55, 60, 61, 62, 63, 65, 70, 71, 72, 73, 75,
                                      80, 81, 82, 83, 85, 90, 100, 110, 200, 215, 216, 217, 210, 220};
    // The 33 rules listed above are followed by four more with the index 4095, 37 in all. They
    // share one index, so they can be told apart only by their place, and the lookup by index
    // below does not reach them.
    ASSERT_EQ(location.GetHintCount(), static_cast<int>(indices.size()) + 4);
    for (std::size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(location.GetHint(static_cast<int>(i))->GetIndex(), indices[i]) << "rule " << i + 1;
    for (int i = static_cast<int>(indices.size()); i < location.GetHintCount(); ++i)
        EXPECT_EQ(location.GetHint(i)->GetIndex(), 4095) << "rule " << i + 1;
    // The five rules the puzzles finish are the location's own, in the list's order.
    for (const int index : {90, 100, 110, 200, 210}) {
        // The position in the expected list is used as the position in the location's list, which
        // the loops above have just compared. The stored rule has to be the same object as the
        // listed one, so that finishing it through GetStoredHint also changes the list.
        const auto at = std::find(indices.begin(), indices.end(), index) - indices.begin();
        EXPECT_EQ(location.GetStoredHint(index), location.GetHint(static_cast<int>(at))) << index;
    }
    // The index has to be in the list. An unknown one would give position 33, the first of the
    // rules with index 4095, and not an error.
    const auto rule = [&](int index) {
        return location.GetHint(static_cast<int>(std::find(indices.begin(), indices.end(), index) - indices.begin()));
    };
    EXPECT_EQ(rule(55)->GetCount(), 999);
    EXPECT_EQ(rule(100)->GetCount(), 9999);
    EXPECT_EQ(rule(210)->GetCount(), 1);

    // (rule, action flags set, the rule's condition holds)
    const struct {
        // The flags not named in a row are 0. Rule 55, for example, holds with flags 10 and 51 set
        // and no longer once flag 50 is set too, and rule 90 needs 50, 60, 70 and 80 together:
        // without 80 it does not hold.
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
        // The flags are cleared for each row, so a row does not inherit those of the one before.
        // Without this, flag 50 from an early row would turn later results for rule 55 to false.
        location.GetActionFlags().fill(0);
        for (int flag : row.flags)
            location.GetActionFlags()[static_cast<std::size_t>(flag)] = 1;
        EXPECT_EQ(rule(row.rule)->IsConditionMet(), row.holds) << "rule " << row.rule << " " << testing::PrintToString(row.flags);
    }
}

// A rebuild must neither double what the first build made nor keep what belongs to the old scene.
// The counts are taken from the fresh build, so they need no change here when an object is added.
// The wheels are the exception: that minigame is kept across the rebuild, while the two door games
// are dropped.
TEST(LocationK, ClearThenBuildLeavesOneOfEverythingAndKeepsTheWheels)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    const std::size_t k1Objects = location.SubGameK1().objects.size();
    const std::size_t k2Objects = location.SubGameK2().objects.size();
    const std::size_t k3Objects = location.SubGameK3().objects.size();
    const int hints = location.GetHintCount();

    // The three minigames opened and left through the HUD's exit: nothing opens.
    location.mK1StartDoorMinigame(0);
    game.FastForwardToScreen("TwoMatchingMinigame");
    // The cast to a reference throws if the top screen is no minigame, so a launch that went wrong
    // cannot pass unnoticed here.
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
    // Leaving is not winning: the door stays closed and without its arrow, but the minigame object
    // remains. After a door's launch GetDoorGame is therefore set although IsDoorWon is false, and
    // code must not take one for the other.
    for (int door = 0; door < 2; ++door) {
        EXPECT_FALSE(location.IsDoorWon(door)) << door;
        EXPECT_TRUE(location.GetDoorGame(door)) << "kept for the next launch " << door;
        EXPECT_FALSE(ArrowShownK(location, door)) << door;
    }
    EXPECT_FALSE(location.IsWheelsWon());
    // The shared pointer keeps the object alive through the rebuild. The later comparison of
    // pointers therefore means the same object and cannot be met by a new one at a reused address.
    const std::shared_ptr<Brio::GamesBase> wheels = location.GetWheelsGame();
    ASSERT_TRUE(wheels);
    const Brio::BrioVector2 start = location.GetProjectileStart(1);

    // The scene built again.
    const boost::shared_ptr<Brio::ActiveObject> gate = location.GetGate();
    location.StartScreen();
    // StartScreen does not finish the build by itself. The old scene may still stand for some
    // frames, so the wait is for a gate that exists and differs from the old one. The old gate is
    // still held, so the new one cannot share its address.
    game.FastForwardUntil([&] { return location.GetGate() && location.GetGate() != gate; }, "the scene built again");
    BrioTest::WaitForBuilt<TLocationK>(game);
    // Objects that survived the clearing would raise these numbers, since the build adds its own
    // set again.
    EXPECT_EQ(location.SubGameK1().objects.size(), k1Objects);
    EXPECT_EQ(location.SubGameK2().objects.size(), k2Objects);
    EXPECT_EQ(location.SubGameK3().objects.size(), k3Objects);
    EXPECT_EQ(location.GetHintCount(), hints);
    const std::vector<std::string> names = BrioTest::InventoryNames(location);
    // The build puts the machete into the inventory. A count of two would mean that the first one
    // had not been cleared.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Machete"), 1);
    for (const char* figure : {"HO_Human", "HO_Fish", "HO_Fire", "HO_Bird"})
        EXPECT_TRUE(BrioTest::FindItem(location.SubGameK1(), figure)) << figure;
    const std::map<std::string, int> loops = {{"TLocationK::mMoveKidnapperHand", 1}, {"TLocationK::mShowLavaBlow", 1}};
    EXPECT_EQ(BrioTest::CommandsByMember(location), loops);
    // The door games belong to the scene that was cleared and are made again at their next launch,
    // unlike the wheels in the next check.
    EXPECT_FALSE(location.GetDoorGame(0));
    EXPECT_FALSE(location.GetDoorGame(1));
    EXPECT_EQ(location.GetWheelsGame(), wheels);
    EXPECT_EQ(location.GetProjectileStart(1).x, start.x);
    EXPECT_EQ(location.GetProjectileStart(1).y, start.y);
}

// The state is saved on leaving through the exit and loaded on entering through Play. The dump
// taken before and the one taken after must be equal, with the figures in the inventory and no
// longer in the scene. After the exit only the newly returned location may be used, as the first
// is released.
TEST(LocationK, FiguresTakenThenLeaveAndPlayKeepThem)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    BrioTest::Settle(game, location);
    // The picture before anything is taken. It serves twice: the frame after the taking must
    // differ from it, and so must the frame after the return, which would match it if the scene
    // had come back with its figures.
    const std::uint64_t entered = CheckpointK(game);
    for (const char* figure : {"HO_Human", "HO_Fish", "HO_Fire", "HO_Bird"})
        BrioTest::Take(game, location, figure);
    BrioTest::Settle(game, location);
    const std::uint64_t taken = CheckpointK(game);
    EXPECT_NE(taken, entered);
    const std::string played = DumpK(location);
    const auto missed = game.GetUnexpectedLookups(ExpectedMissesK());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);

    // A weak pointer, so that the test itself does not keep the old location alive. If it has not
    // expired after the return, something still owns the location that was left.
    const std::weak_ptr<Brio::Widget> left = game.App().GetScreens().back();
    BrioTest::LeaveThroughExit(game);
    TLocationK& again = BrioTest::EnterThroughPlay<TLocationK>(game);
    EXPECT_TRUE(left.expired()) << "the location left is released";
    for (const char* figure : {"HO_Human", "HO_Fish", "HO_Fire", "HO_Bird"}) {
        EXPECT_TRUE(BrioTest::InInventory(again, figure)) << figure;
        EXPECT_FALSE(BrioTest::FindItem(again.SubGameK1(), figure)) << figure;
    }
    EXPECT_EQ(DumpK(again), played);
    EXPECT_EQ(PlayList(), "TLocationK");
    // The loops come back once each (the save's, not a second set from the build).
    const std::map<std::string, int> loops = {{"TLocationK::mMoveKidnapperHand", 1}, {"TLocationK::mShowLavaBlow", 1}};
    EXPECT_EQ(BrioTest::CommandsByMember(again), loops);
    BrioTest::Settle(game, again);
    EXPECT_NE(CheckpointK(game), entered);
}

// --- the puzzles --------------------------------------------------------------------------

namespace {

// Joins the messages from the given index on, each closed by a line break. Callers note the number
// of messages before an action and pass it here, so older messages with the same id cannot satisfy
// a check. The line break also lets a caller match the end of a message.
std::string Messages(const PlayDriver& game, std::size_t from)
{
    std::string joined;
    for (std::size_t i = from; i < game.GetMessages().size(); ++i)
        joined += game.GetMessages()[i] + "\n";
    return joined;
}

// The fader stopped, so that a restart shows.
boost::shared_ptr<Brio::TFaderInf> StoppedFader(const TLocationK::sSubGame& subGame, const std::string& path)
{
    const auto fader = subGame.scene->GetContentAs<Brio::TFaderInf>(path);
    // Once stopped, a fader that runs later must have been started by the action under test. A
    // path without a fader gives null and is left alone, which callers that dereference the result
    // have to keep in mind.
    if (fader)
        fader->SetRunning(false);
    return fader;
}

// The paths of the sub-scene's faders that run.
std::set<std::string> RunningFaders(const TLocationK::sSubGame& subGame)
{
    std::set<std::string> running;
    // A std::function and not a plain lambda, because the walk calls itself for the children. The
    // path grows by one name per level, such as _root.Door1 for a child of the root, in the form
    // the scene lookups use.
    const std::function<void(const Brio::ClipPtr&, const std::string&)> walk = [&](const Brio::ClipPtr& clip,
                                                                                 const std::string& path) {
        if (const auto fader = boost::dynamic_pointer_cast<Brio::TFaderInf>(clip->GetContent()))
            if (fader->IsRunning())
                running.insert(path);
        for (int i = 0; i < clip->GetChildCount(); ++i)
            if (const Brio::ClipPtr child = clip->GetChild(i))
                walk(child, path + "." + child->GetName());
    };
    // The root is entered without a null check, so the scene must be built before this is called.
    walk(subGame.scene->GetRoot(), "_root");
    return running;
}

// Takes the bare member name and adds the class prefix used in the command map. A member without
// commands is missing from that map, which is reported as 0.
int PendingCalls(const TLocationK& location, const std::string& member)
{
    const std::map<std::string, int> commands = BrioTest::CommandsByMember(location);
    const auto found = commands.find("TLocationK::" + member);
    return found == commands.end() ? 0 : found->second;
}

// K2 entered and cutscene 8 played out.
void EnterChamber(PlayDriver& game, TLocationK& location)
{
    // Meant for the first entry into a chamber, while cutscene 8 is still pending. On a later
    // entry no cutscene comes and the wait for it would not be met.
    location.SwitchToSubScene(location.SubGameK2());
    WaitOutCutscene(game, location);
}

} // namespace

// One long session through K1, in which each part relies on the state left by the one before:
// figures, pylons, gate, essences, doors, paintings. The handlers are mostly called directly, so
// the order of events can be one that a player's clicks would not easily produce, such as winning
// door 1 first.
TEST(LocationK, FiguresPylonsGateEssencesAndDoorsOfK1)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    const auto figure = [&](const char* name) { return BrioTest::FindItem(location.SubGameK1(), name); };
    auto machete = BrioTest::MakeSceneItem(location.SubGameK1().scene, "Machete", "Machete");
    auto dummy = BrioTest::MakeSceneItem(location.SubGameK1().scene, "Rock", "Rock");

    // The gate and the pylons before the figures: nothing, and 2 without a message of "can't use".
    location.mK1GateClick(*location.GetGate());
    EXPECT_FALSE(location.IsGateOpen());
    // The two refusals differ. The machete is known to the pylon but comes too early, which is
    // USE_WRONG; a rock means nothing to it, which is USE_NOT_HANDLED and leaves the reaction to
    // the caller.
    EXPECT_EQ(location.mK1Pylon1Use(*location.GetPylon(1), machete), Brio::USE_WRONG);
    EXPECT_EQ(location.mK1Pylon2Use(*location.GetPylon(2), dummy), Brio::USE_NOT_HANDLED);
    EXPECT_EQ(location.mK1GateUse(*location.GetGate(), machete), Brio::USE_NOT_HANDLED) << "no warning before";

    // (figure, pedestal, put in (else taken out), figures counted, pedestal locked, all done)
    const struct {
        const char* figure;
        int pedestal;
        bool putIn;
        int count;
        bool locked;
        bool done;
    } steps[] = {
        {"HO_Fish", 1, true, 0, false, false},  {"HO_Fish", 1, false, 0, false, false},
        {"HO_Fire", 1, true, 1, true, false},   {"HO_Fish", 2, true, 2, true, false},
        {"HO_Bird", 3, true, 3, true, false},   {"HO_Bird", 3, false, 2, true, false},
        {"HO_Bird", 3, true, 3, true, false},   {"HO_Human", 4, true, 4, true, true},
    };
    // Three ways through the loop. HO_Fish goes onto pedestal 1 by Use and, as it is wrong there
    // and not locked, comes off by TakeItem. HO_Bird on pedestal 3 is locked, so taking it off
    // goes through the callback and the count falls from 3 to 2. The pedestal still holds it, so
    // putting it back is the callback again, and the count returns to 3.
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.figure) + (step.putIn ? " onto " : " off ") + std::to_string(step.pedestal));
        const auto& pedestal = location.GetPedestal(step.pedestal);
        boost::shared_ptr<Brio::Item> item = figure(step.figure);
        if (step.putIn && !pedestal->GetItem()) {
            // Needed for the rows that really place a figure. The others work with the item
            // already on the pedestal.
            ASSERT_TRUE(item);
            // Before the use, which counts the figure.
            const auto expected = step.count > location.GetFiguresPlaced() ? Brio::USE_CORRECT : Brio::USE_WRONG;
            EXPECT_EQ(pedestal->Use(item), expected);
        } else if (!step.putIn && !pedestal->IsLocked()) {
            EXPECT_TRUE(pedestal->TakeItem());
        } else {
            // A correct figure taken out (the lock is the player's only guard): the callback.
            boost::shared_ptr<Brio::Item> held = pedestal->GetItem();
            // The flag tells the callback whether the figure was put in or taken out. It changes
            // the count but not the lock, which is why the table expects the pedestal to stay
            // locked at a count of 2.
            location.mK1OnFigureOK(*pedestal, held, step.putIn);
        }
        EXPECT_EQ(location.GetFiguresPlaced(), step.count);
        EXPECT_EQ(pedestal->IsLocked(), step.locked);
        EXPECT_EQ(location.IsFiguresDone(), step.done);
    }

    // The fourth: the essences wake at once, the lightning ends 0.6 s later, once.
    for (int n = 1; n <= 4; ++n) {
        EXPECT_TRUE(location.GetEssenceStone(n)->IsActive()) << n;
        EXPECT_TRUE(ParticleRunning(location.SubGameK1(), "_root.Essence" + std::to_string(n))) << n;
        EXPECT_EQ(location.GetPedestal(n)->GetHintText(), "") << n;
    }
    // One call only, although the lightning could be ended from each of four pedestals. A second
    // one pending would end it twice.
    EXPECT_EQ(PendingCalls(location, "mK1EndLightning"), 1);
    EXPECT_TRUE(ImageVisibleK(location.SubGameK1(), "_root.Lightning"));
    EXPECT_TRUE(Playing(location, "SND_MK_CRYSTALS"));
    // 0.5 s and then 0.2 s more put the two checks on either side of the 0.6 s at which the
    // lightning and the crystal hum end.
    game.FastForward(0.5f);
    EXPECT_TRUE(ImageVisibleK(location.SubGameK1(), "_root.Lightning")) << "not before 0.6 s";
    game.FastForward(0.2f);
    EXPECT_FALSE(ImageVisibleK(location.SubGameK1(), "_root.Lightning"));
    EXPECT_FALSE(Playing(location, "SND_MK_CRYSTALS"));
    EXPECT_EQ(PendingCalls(location, "mK1EndLightning"), 0);
    EXPECT_TRUE(location.GetGatePointer()->IsEnabled());
    EXPECT_EQ(location.GetGate()->GetHintText(), "K1_GATE_HINT2");
    // Waits for the major hint to come up before settling, so that it is not mistaken for
    // something the pylons cause.
    game.FastForwardUntil([&] { return location.IsMajorHintActive(); }, "the critical moment", 5.0f);
    BrioTest::Settle(game, location);

    // The machete on a pylon: both fall; a second use is refused; the figures count no more.
    EXPECT_EQ(location.mK1Pylon2Use(*location.GetPylon(2), machete), Brio::USE_CORRECT);
    EXPECT_TRUE(location.IsPylonsDestroyed());
    EXPECT_FALSE(ImageVisibleK(location.SubGameK1(), "_root.Pylon1"));
    EXPECT_FALSE(ImageVisibleK(location.SubGameK1(), "_root.Pylon2"));
    EXPECT_TRUE(ParticleRunning(location.SubGameK1(), "_root.Pylon1Expl"));
    EXPECT_EQ(location.mK1Pylon1Use(*location.GetPylon(1), machete), Brio::USE_WRONG);
    boost::shared_ptr<Brio::Item> held = location.GetPedestal(4)->GetItem();
    // Taking out a locked figure lowered the count earlier in this test. After the fall of the
    // pylons the same call must leave it at 4, or the solved puzzle could be undone.
    location.mK1OnFigureOK(*location.GetPedestal(4), held, false);
    EXPECT_EQ(location.GetFiguresPlaced(), 4) << "not counted once the pylons fell";

    // The gate: its trace, the doors, no further clicks; the machete warned off.
    std::size_t shown = game.GetMessages().size();
    EXPECT_EQ(location.mK1GateUse(*location.GetGate(), machete), Brio::USE_WRONG);
    // The message is recorded while the game runs, so one step is needed between the use and the
    // look at the messages.
    game.Step();
    EXPECT_THAT(Messages(game, shown), testing::HasSubstr("K1_MACHETE_GATE"));
    location.HideMessage();
    const std::size_t notes = game.App().GetNotebookInfo()->GetNotes().size();
    // The faders already running are collected before the click. Comparing the whole set
    // afterwards shows that the click starts none and stops none, whichever clip they belong to.
    const std::set<std::string> fading = RunningFaders(location.SubGameK1());
    location.mK1GateClick(*location.GetGate());
    EXPECT_TRUE(location.IsGateOpen());
    EXPECT_EQ(RunningFaders(location.SubGameK1()), fading) << "the opened gate starts no fader";
    // The click handler is removed while the use handler stays, so the opened gate no longer
    // answers clicks but can still react to an item.
    EXPECT_TRUE(location.GetGate()->GetClickHandler().empty());
    EXPECT_FALSE(location.GetGate()->GetUseHandler().empty());
    EXPECT_FALSE(location.GetGatePointer()->IsEnabled());
    // A count of 0 marks a stored rule as finished; 100, which is still open further down, keeps
    // its 9999.
    EXPECT_EQ(location.GetStoredHint(90)->GetCount(), 0);
    EXPECT_EQ(game.App().GetNotebookInfo()->GetNotes().size(), notes + 1);
    EXPECT_EQ(game.App().GetNotebookInfo()->GetNotes().back().name, "K1_DoorsHint");
    for (int door = 0; door < 2; ++door) {
        EXPECT_TRUE(location.GetSecretDoor(door)->IsActive()) << door;
        EXPECT_TRUE(location.GetDoorPointer(door)->IsEnabled()) << door;
    }
    BrioTest::Settle(game, location);

    // An essence: water from the second stone; a second one is refused while it is out.
    location.mK1PostumentClick(*location.GetEssenceStone(2));
    // The flag is raised when the stone is clicked, before the essence has arrived in the
    // inventory. A click on another stone is refused from that moment on, so two essences cannot
    // be on their way together.
    EXPECT_TRUE(location.IsEssenceOut());
    BrioTest::WaitForInventory(game, location);
    EXPECT_TRUE(BrioTest::InInventory(location, "WaterEssence"));
    EXPECT_EQ(location.GetStoredHint(210)->GetCount(), 0);
    shown = game.GetMessages().size();
    location.mK1PostumentClick(*location.GetEssenceStone(1));
    game.Step();
    EXPECT_THAT(Messages(game, shown), testing::HasSubstr("K1_ESSENCE_DENY"));
    EXPECT_FALSE(BrioTest::InInventory(location, "FireEssence"));
    location.HideMessage();

    // Door 1 won before door 0 opens only the way to K3.
    location.mK1DoorMinigameWin(1);
    EXPECT_TRUE(location.IsDoorWon(1));
    EXPECT_FALSE(location.IsDoorWon(0));
    EXPECT_TRUE(ArrowShownK(location, 1));
    EXPECT_FALSE(ArrowShownK(location, 0));
    EXPECT_FALSE(location.GetDoorPointer(1)->IsEnabled());
    EXPECT_TRUE(location.GetDoorPointer(0)->IsEnabled());
    EXPECT_EQ(location.GetStoredHint(110)->GetCount(), 0);
    EXPECT_EQ(location.GetStoredHint(100)->GetCount(), 9999);
    const auto door = location.SubGameK1().scene->GetClip("_root.Door2");
    const float before = door->GetPosition().x;
    game.FastForward(3.0f);
    // The door slides at 1.2 times 16, or 19.2 pixels a second: 57.6 pixels after the 3 s, with
    // one pixel allowed for the steps of the frames.
    EXPECT_NEAR(door->GetPosition().x - before, 1.2f * 16.0f * 3.0f, 1.0f);
    location.mK1DoorClick(*location.GetSecretDoor(1));
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGameK3()) << "through the won door";
    // Here the first chamber entered is K3. Cutscene 8 belongs to the first entry into either
    // chamber, so it has to be waited out before the location can be used again.
    WaitOutCutscene(game, location);

    // A painting: its note once, then its text only.
    location.SwitchToSubScene(location.SubGameK1());
    BrioTest::Settle(game, location);
    const auto painting = BrioTest::FindObject(location.SubGameK1(), "K1Painting3");
    // The note is written on the first click only. The count must rise by one and then stay, while
    // the text is shown again on the second click.
    const std::size_t notesBefore = game.App().GetNotebookInfo()->GetNotes().size();
    location.mK1PaintingClick(*painting);
    EXPECT_TRUE(location.IsPaintingSeen(3));
    EXPECT_EQ(game.App().GetNotebookInfo()->GetNotes().size(), notesBefore + 1);
    BrioTest::Settle(game, location);
    shown = game.GetMessages().size();
    location.mK1PaintingClick(*painting);
    game.Step();
    EXPECT_EQ(game.App().GetNotebookInfo()->GetNotes().size(), notesBefore + 1);
    EXPECT_THAT(Messages(game, shown), testing::HasSubstr("K1_OBSERVATION3"));
}

// Both doors are won together and given 3.5 s to slide, and then each leaf is compared with its
// surroundings in K1. It must stay within the box of its own SecretDoor object from left to right
// and touch neither the gate, the pylons nor the other doorway.
TEST(LocationK, TheSecretDoorsSlideAsideWithinTheirStretchOfWall)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    struct Box {
        float left, top, right, bottom;
    };
    // The object's position is taken as its centre, so half the width and height go to each side.
    // An object at 100 with a width of 60 reaches from 70 to 130.
    const auto boxOf = [](const Brio::ActiveObject& object) {
        const Brio::BrioVector2 at = object.GetPosition();
        const float w = static_cast<float>(object.GetWidth()) / 2.0f;
        const float h = static_cast<float>(object.GetHeight()) / 2.0f;
        return Box{at.x - w, at.y - h, at.x + w, at.y + h};
    };
    // The comparisons are strict, so boxes that only share an edge do not overlap: one ending at
    // 130 and one starting at 130 may stand side by side.
    const auto overlap = [](const Box& a, const Box& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    for (int door = 0; door < 2; ++door)
        location.mK1DoorMinigameWin(door);
    game.FastForward(3.5f);
    for (int door = 0; door < 2; ++door) {
        SCOPED_TRACE("door " + std::to_string(door + 1));
        const auto leaf = location.SubGameK1().scene->GetClip("_root.Door" + std::to_string(door + 1));
        ASSERT_TRUE(leaf);
        // The leaf's picture is 50 x 90, centred on its clip.
        const Brio::BrioVector2 at = leaf->GetAbsolutePosition();
        const Box slid{at.x - 25.0f, at.y - 45.0f, at.x + 25.0f, at.y + 45.0f};
        const Box wall = boxOf(*location.GetSecretDoor(door));
        EXPECT_GE(slid.left, wall.left);
        EXPECT_LE(slid.right, wall.right);
        EXPECT_FALSE(overlap(slid, boxOf(*location.GetGate())));
        for (int pylon = 1; pylon <= 2; ++pylon)
            EXPECT_FALSE(overlap(slid, boxOf(*location.GetPylon(pylon)))) << "pylon " << pylon;
        // With two doors, 1 - door is the other one: 0 gives 1 and 1 gives 0.
        EXPECT_FALSE(overlap(slid, boxOf(*location.GetSecretDoor(1 - door)))) << "the other doorway";
    }
}

// The hint over the second door's board of seven by seven: each arrow leaves a trail on the
// board that is still seen a second after that arrow has run.
TEST(LocationK, TheHintOverTheSecondDoorsBoardLeavesTrailsThatAreSeen)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    location.mK1StartDoorMinigame(1);
    game.FastForwardToScreen("SlidersMinigame");
    auto& sliders = dynamic_cast<Brio::SlidersMinigame&>(*game.TopScreen());
    // The screen is on top before its board has been filled, and a hint can be asked for only once
    // there are blocks.
    game.FastForwardUntil([&] { return sliders.GetGame() && !sliders.GetGame()->GetBlocks().empty(); }, "the board");
    const int side = sliders.GetGame()->GetSide();
    ASSERT_EQ(side, 7);
    ASSERT_TRUE(sliders.RequestHint());
    const std::vector<Brio::SlidersMove> moves = sliders.GetHintMoves();
    // The number of arrows is derived from the number of moves and may be smaller. The loop below
    // takes one move for each arrow, from the first move on.
    const int arrows = Brio::SlidersHintArrowCount(static_cast<int>(moves.size()));
    ASSERT_GE(arrows, 1);

    // The board's rectangle on screen, from its top left corner's clip.
    const float cell = sliders.GetTuning().CellPixels(side);
    const Brio::BrioVector2 corner = sliders.GetMinigameScene()->GetClip("_root.root2.Board")->GetAbsolutePosition();
    const float left = corner.x - cell / 2.0f;
    const float top = corner.y - cell / 2.0f;
    // Half a cell is allowed around the board on every side. With cells of 40 pixels and the
    // corner at 100, the board of seven covers 100 to 380 and the accepted range is 80 to 400: it
    // starts at 100 - 20 and is 7 * 40 + 40 = 320 wide.
    const float size = cell * static_cast<float>(side) + cell;
    float clock = 0.0f;
    float arrowEnd = 0.0f;
    for (int n = 1; n <= arrows; ++n) {
        SCOPED_TRACE(n);
        // The arrows run one after another at 200 pixels a second, so the ends add up. With cells
        // of 50 pixels and moves of 2 and 4 cells, the first ends at 0.5 s and the second at 1.5
        // s.
        arrowEnd += static_cast<float>(moves[static_cast<std::size_t>(n - 1)].cells) * cell / 200.0f;
        // Runs from the last check to one second after this arrow's end. In the example above the
        // checks fall at 1.5 s and 2.5 s, so the first run takes 1.5 s and the second 1.0 s. The
        // clock has to be set afterwards, or the time already played would be counted twice.
        game.Run(arrowEnd + 1.0f - clock);
        clock = arrowEnd + 1.0f;
        for (const char* part : {".par", ".parTail"}) {
            const std::string path = "_root.root3.Hint" + std::to_string(n) + part;
            const auto content = sliders.GetMinigameScene()->GetContentAs<Brio::TParticleControler>(path);
            ASSERT_TRUE(content && content->GetParticleSystem()) << path;
            const auto& system = *content->GetParticleSystem();
            // A paused system gives off nothing new, so the particles counted below are what is
            // left of the trail and not fresh ones.
            EXPECT_TRUE(system.IsPaused()) << path << ": the arrow has run";
            // Strong enough, at least 16 pixels across, and on the board.
            int seen = 0;
            for (int i = 0; i < system.GetParticleCount(); ++i) {
                const auto& particle = system.GetParticle(i);
                // A particle's location includes the system's own location, which is subtracted
                // before the particle's transform brings the point to the screen. Without the
                // subtraction the offset would count twice and the comparison with the board would
                // fail.
                const Brio::BrioVector2 at = particle.mTransform.TransformPoint(
                    Brio::BrioVector2(particle.mLocation.x - system.GetInfo().vecLocation.x,
                                      particle.mLocation.y - system.GetInfo().vecLocation.y));
                // The size is a factor on the texture's width. With a texture 64 pixels wide, a
                // size of 0.5 and a scale of 0.5 give 16 pixels, which just passes.
                const float pixels = particle.mSize * system.GetScale() * system.GetTexture()->GetWidthF();
                if (particle.mColor.a >= 0.25f && pixels >= 16.0f && at.x >= left && at.x <= left + size &&
                    at.y >= top && at.y <= top + size)
                    ++seen;
            }
            EXPECT_GE(seen, 10) << path << ": the trail a second after its arrow";
        }
    }
}

// The same altar is tried with each element, first before the turn of the heads and then after it.
// The last step, fire after the turn, changes the location for good, so it has to come at the end.
TEST(LocationK, EssencesOnTheAltarBeforeAndAfterTheHeadsTurn)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    EnterChamber(game, location);
    TLocationK::sSubGame& k2 = location.SubGameK2();
    boost::shared_ptr<Brio::Item> none;
    EXPECT_EQ(location.mK2Altar(none), Brio::USE_WRONG);

    // (essence, heads turned, result, the flare that runs, the message 3 s later)
    const struct {
        const char* essence;
        bool heads;
        Brio::eUseResult result;
        // Null means that no flare may run at all. Fire before the turn is such a case: it is
        // refused like the others but falls into the lava, and hint 210 is not armed again for it.
        const char* flare;
        const char* message;
    } cases[] = {
        {"WaterEssence", false, Brio::USE_WRONG, "_root.EffectUp1", "K2_NOTHING_HAPPENED"},
        {"EarthEssence", false, Brio::USE_WRONG, "_root.EffectUp2", "K2_NOTHING_HAPPENED"},
        {"FireEssence", false, Brio::USE_WRONG, nullptr, "K2_FIRE_ON_ALTAR"},
        {"AirEssence", true, Brio::USE_WRONG, "_root.Effect3", "K2_NOTHING_HAPPENED"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.essence);
        // The heads can be turned once and not back, so the rows that need them turned must stand
        // after those that do not.
        if (row.heads && !location.IsHeadsRotated())
            location.mKRotateHeads();
        // Set to the finished state, so that the count of 1 expected below can come only from this
        // use.
        location.GetStoredHint(210)->SetCount(0);
        // Cuts off the seven letters of "Essence": WaterEssence leaves Water, and the glow is then
        // looked for at _root.WaterParticle.
        const std::string element = std::string(row.essence).substr(0, std::string(row.essence).size() - 7);
        auto item = BrioTest::MakeSceneItem(location.SubGameK1().scene, row.essence, "Essence");
        const std::size_t shown = game.GetMessages().size();
        EXPECT_EQ(location.mK2AltarUse(*location.GetAltar(2), item), row.result);
        // The item is passed by reference and cleared by the altar. An item that is not taken,
        // such as the water on the K3 altar further down, stays with the caller.
        EXPECT_FALSE(item) << "the essence is used up";
        EXPECT_TRUE(ParticleRunning(k2, "_root." + element + "Particle"));
        EXPECT_TRUE(BalloonShownK(k2, "_root.Baloon1"));
        EXPECT_EQ(location.GetStoredHint(210)->GetCount(), row.flare ? 1 : 0) << "re-armed for a wrong essence";
        for (const char* flare : {"_root.Effect1", "_root.Effect2", "_root.Effect3", "_root.EffectUp1",
                                  "_root.EffectUp2", "_root.EffectUp3"})
            EXPECT_EQ(ParticleRunning(k2, flare), row.flare && std::string(flare) == row.flare) << flare;
        EXPECT_TRUE(location.GetK2GotoK1()->IsActive()) << "the way back stays";
        // The three waits add up to 2.2, 3.2 and 4.7 s after the use, each just past one end: the
        // glow at 2 s, the flare and the message at 3 s, the balloon at 4 s.
        game.FastForward(2.2f);
        EXPECT_FALSE(ParticleRunning(k2, "_root." + element + "Particle")) << "the glow ends after 2 s";
        EXPECT_FALSE(location.IsEssenceOut());
        game.FastForward(1.0f);
        EXPECT_THAT(Messages(game, shown), testing::HasSubstr(row.message));
        if (row.flare) {
            EXPECT_FALSE(ParticleRunning(k2, row.flare)) << "the flare stops after 3 s";
        }
        game.FastForward(1.5f);
        EXPECT_FALSE(BalloonShownK(k2, "_root.Baloon1")) << "the balloon goes after 4 s";
        // Removes the message, so that it is not still on screen when the next essence is used.
        location.HideMessage();
    }
    // The machete is warned off the altars; other items are not taken.
    auto machete = BrioTest::MakeSceneItem(location.SubGameK1().scene, "Machete", "Machete");
    auto rock = BrioTest::MakeSceneItem(location.SubGameK1().scene, "Rock", "Rock");
    EXPECT_EQ(location.mK2AltarUse(*location.GetAltar(2), machete), Brio::USE_WRONG);
    EXPECT_EQ(location.mK2AltarUse(*location.GetAltar(2), rock), Brio::USE_NOT_HANDLED);
    EXPECT_EQ(location.mK3AltarUse(*location.GetAltar(3), machete), Brio::USE_WRONG);
    // The wheels' altar leaves an essence to the default reaction.
    auto water = BrioTest::MakeSceneItem(location.SubGameK1().scene, "WaterEssence", "Essence");
    EXPECT_EQ(location.mK3AltarUse(*location.GetAltar(3), water), Brio::USE_NOT_HANDLED);
    EXPECT_TRUE(water);
    EXPECT_EQ(location.mK23TargetUse(*location.GetTarget(2), machete), Brio::USE_WRONG);

    // Fire after the turn: the correct use, and no way back.
    auto fire = BrioTest::MakeSceneItem(location.SubGameK1().scene, "FireEssence", "Essence");
    EXPECT_EQ(location.mK2Altar(fire), Brio::USE_CORRECT);
    EXPECT_FALSE(location.GetK2GotoK1()->IsActive());
    EXPECT_FALSE(BrioTest::PassageOpen(k2, "K2GotoK1"));
    EXPECT_FALSE(location.GetTarget(2)->IsActive());
    EXPECT_FALSE(location.GetTarget(3)->IsActive());
}

namespace {

// The fire used after the turn of the heads; the steps of the hit checked against its
// timeline, ending in the hand-over.
void FireHitsTheTarget(PlayDriver& game, TLocationK& location, bool withProjectiles)
{
    // Expects K2 to be current with cutscene 8 played. It turns the heads itself, as the fire
    // counts as correct only after that, and then follows both chambers, because the hit changes
    // the pictures of K2 and K3 together. The caller says whether both projectile clips are
    // present.
    TLocationK::sSubGame& k2 = location.SubGameK2();
    TLocationK::sSubGame& k3 = location.SubGameK3();
    // Held beyond its removal from the screens, for the checks of its departure.
    std::shared_ptr<Brio::Widget> kept;
    // The screens own the location. The shared pointer keeps the reference valid after the
    // hand-over has taken K off the list, when its counters are still read.
    for (const auto& screen : game.App().GetScreens())
        if (screen.get() == &location)
            kept = screen;
    location.mKRotateHeads();
    for (const TLocationK::sSubGame* chamber : {&k2, &k3}) {
        // The bridge and the fallen target are shown by faders. Stopped here, they can be running
        // later only because the hit started them.
        StoppedFader(*chamber, "_root.Bridge");
        StoppedFader(*chamber, "_root.TargetDown");
    }
    // All effects of K2 are silent before the use, so any that run afterwards were started by the
    // fire.
    location.mK2PauseParticles();
    const auto first = k2.scene->GetClip("_root.Projectile1");
    const auto second = k2.scene->GetClip("_root.Projectile2");
    if (withProjectiles) {
        // Moved away from their start, so that the check after the use can tell a real reset from
        // clips that had never moved. Without projectiles this is skipped, as the second clip is
        // then null.
        first->SetPosition(0.0f, 0.0f);
        second->SetPosition(0.0f, 0.0f);
    }
    auto fire = BrioTest::MakeSceneItem(location.SubGameK1().scene, "FireEssence", "Essence");
    // The capture covers the use alone. What was written to the error stream is compared with
    // nothing in the full case and with a report about the projectile in the other.
    testing::internal::CaptureStderr();
    EXPECT_EQ(location.mK2AltarUse(*location.GetAltar(2), fire), Brio::USE_CORRECT);
    const std::string reported = testing::internal::GetCapturedStderr();
    if (withProjectiles) {
        EXPECT_EQ(reported, "");
        // Back at their start positions, on their circles.
        EXPECT_EQ(first->GetPosition().x, location.GetProjectileStart(1).x);
        EXPECT_EQ(second->GetPosition().y, location.GetProjectileStart(2).y);
        EXPECT_TRUE(ParticleRunning(k2, "_root.Projectile1"));
        const Brio::CirclePath path1(450.0f, -45.0f, 60.0f, -500.0f);
        const Brio::CirclePath path2(350.0f, -135.0f, 44.0f, 300.0f);
        // The hit belongs to the end of the second projectile's path, so its duration gives the
        // moment. The runs of 0.05 s less and then 0.1 s more set the two picture checks on either
        // side of it.
        const float hit = path2.GetDuration();
        game.Run(hit - 0.05f);
        EXPECT_FALSE(ImageVisibleK(k2, "_root.TargetAnim")) << "not hit yet";
        game.Run(0.1f);
        EXPECT_TRUE(ImageVisibleK(k2, "_root.TargetAnim")) << "hit when the second walker ends";
        // The path's points are relative, so the start position is added. One pixel is allowed for
        // the last frame's step.
        const Brio::BrioVector2 end2 = path2.GetPoint(hit);
        EXPECT_NEAR(second->GetPosition().x, location.GetProjectileStart(2).x + end2.x, 1.0f);
        EXPECT_NEAR(second->GetPosition().y, location.GetProjectileStart(2).y + end2.y, 1.0f);
        EXPECT_FALSE(ParticleRunning(k2, "_root.Projectile1")) << "paused at the hit";
        // The first projectile ends its own circle a moment later.
        game.Run(path1.GetDuration() - hit);
        const Brio::BrioVector2 end1 = path1.GetPoint(path1.GetDuration());
        EXPECT_NEAR(first->GetPosition().x, location.GetProjectileStart(1).x + end1.x, 1.0f);
        EXPECT_NEAR(first->GetPosition().y, location.GetProjectileStart(1).y + end1.y, 1.0f);
    } else {
        EXPECT_THAT(reported, testing::HasSubstr("projectile"));
        EXPECT_TRUE(ImageVisibleK(k2, "_root.TargetAnim")) << "hit at once without projectiles";
    }
    // The hit's timeline from here (the bridge's crush at 0.1 s and the capture at 2.0 s are
    // sounds played once).
    for (const TLocationK::sSubGame* chamber : {&k2, &k3}) {
        EXPECT_FALSE(ImageVisibleK(*chamber, "_root.Target"));
        EXPECT_TRUE(ImageVisibleK(*chamber, "_root.TargetAnim"));
    }
    EXPECT_TRUE(ParticleRunning(k2, "_root.Explosion"));
    EXPECT_TRUE(ParticleRunning(k2, "_root.SnakeFire"));
    const auto snake = k2.scene->GetClip("_root.SnakeFire");
    const Brio::BrioVector2 snakeFrom = snake->GetPosition();
    // The waits add up to 0.7, 0.9, 1.1, 1.6, 5.8 and 6.2 s, each pair around one event. With
    // projectiles some time has already passed since the hit, namely 0.05 s and the difference
    // between the two paths, and that has to fit into the 0.1 s left before the first event at 0.8
    // s.
    game.FastForward(0.7f);
    EXPECT_TRUE(ParticleRunning(k2, "_root.SnakeFire")) << "until 0.8 s";
    game.FastForward(0.2f);
    EXPECT_FALSE(ParticleRunning(k2, "_root.SnakeFire")) << "0.8 s";
    // At 400 pixels a second the fall is over 240 pixels, and the next check sets the upper limit
    // at 320.5. The lower limit leaves room for what had already fallen when the position was
    // read.
    EXPECT_GT(snake->GetPosition().y - snakeFrom.y, 400.0f * 0.6f) << "falling at 400 px/s";
    EXPECT_LE(snake->GetPosition().y - snakeFrom.y, 400.0f * 0.8f + 0.5f) << "for 0.8 s";
    for (const TLocationK::sSubGame* chamber : {&k2, &k3})
        EXPECT_TRUE(chamber->scene->GetContentAs<Brio::TFaderInf>("_root.Bridge")->IsRunning()) << "0.8 s";
    EXPECT_TRUE(ImageVisibleK(k2, "_root.TargetAnim")) << "until 1.0 s";
    game.FastForward(0.2f);
    for (const TLocationK::sSubGame* chamber : {&k2, &k3}) {
        EXPECT_FALSE(ImageVisibleK(*chamber, "_root.TargetAnim")) << "1.0 s";
        EXPECT_TRUE(chamber->scene->GetContentAs<Brio::TFaderInf>("_root.TargetDown")->IsRunning()) << "1.0 s";
        EXPECT_TRUE(ParticleRunning(*chamber, "_root.Splash")) << "1.0 s";
    }
    EXPECT_FALSE(BalloonShownK(k2, "_root.Baloon2")) << "until 1.5 s";
    game.FastForward(0.5f);
    EXPECT_TRUE(BalloonShownK(k2, "_root.Baloon2")) << "1.5 s";
    game.FastForward(4.2f);
    EXPECT_FALSE(location.IsDeparting()) << "not before 6.0 s";
    game.FastForward(0.4f);
    EXPECT_TRUE(location.IsDeparting()) << "6.0 s";
    EXPECT_EQ(location.GetHandOvers(), 1);
    // A second call after the departure has begun must not push the next location again; the
    // counter stays at 1.
    location.mK2FinishScene();
    EXPECT_EQ(location.GetHandOvers(), 1) << "K leaves once";
}

// K handed over to L: L pushed (under its loading screen or built), or told not in the build.
void ExpectHandedOverToL(PlayDriver& game)
{
    // Decided by whether the factory has a way to make the next location. The same test thus works
    // in a build with L and in one without it, where a message is expected instead of a screen.
    const bool lInBuild = static_cast<bool>(game.App().GetLocationFactory().Find(TLocationK::kNextClass)->make);
    // K's name has to vanish from the whole stack, not just from the top, since a loading screen
    // may cover it while it is still there.
    game.FastForwardUntil(
        [&] {
            const std::vector<std::string> names = game.ScreenNames();
            return std::find(names.begin(), names.end(), TLocationK::kClassName) == names.end();
        },
        "K left", 60.0f);
    if (lInBuild) {
        const std::vector<std::string> names = game.ScreenNames();
        EXPECT_NE(std::find(names.begin(), names.end(), TLocationK::kNextClass), names.end())
            << testing::PrintToString(names);
    } else {
        EXPECT_THAT(game.GetMessages(), testing::Contains(std::string("TLocationL is not part of this build yet")));
    }
}

} // namespace

TEST(LocationK, TheFireHitsTheTargetAndKHandsOverToL)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    EnterChamber(game, location);
    FireHitsTheTarget(game, location, true);
    ExpectHandedOverToL(game);
}

// Losing one of the two clips is enough for the shorter way: the hit then comes at once, with a
// report on the error stream. The timeline after the hit has to be the same as in the full
// sequence, so the same checks are used for it.
TEST(LocationK, WithoutProjectileClipsTheFireStillHitsTheTarget)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    EnterChamber(game, location);
    ASSERT_TRUE(location.SubGameK2().scene->RemoveClip("_root.Projectile2"));
    FireHitsTheTarget(game, location, false);
    ExpectHandedOverToL(game);
}

// Before the turn of the heads the fire is spent without a hit. The projectiles still fly, on
// paths of their own, but the target stays, the way back to K1 remains and K does not leave.
TEST(LocationK, TheFireBeforeTheTurnFallsIntoTheLava)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    EnterChamber(game, location);
    TLocationK::sSubGame& k2 = location.SubGameK2();
    auto fire = BrioTest::MakeSceneItem(location.SubGameK1().scene, "FireEssence", "Essence");
    EXPECT_EQ(location.mK2Altar(fire), Brio::USE_WRONG);
    EXPECT_TRUE(ParticleRunning(k2, "_root.Projectile1"));
    // The first projectile follows the K2 path, the second its circle; the second ends last.
    const Brio::CirclePath path2(550.0f, -40.0f, 26.0f, 300.0f);
    game.FastForward(path2.GetDuration() + 0.1f);
    EXPECT_FALSE(ParticleRunning(k2, "_root.Projectile1")) << "paused when the walkers end";
    EXPECT_FALSE(ImageVisibleK(k2, "_root.TargetAnim")) << "no hit";
    EXPECT_TRUE(location.GetK2GotoK1()->IsActive());
    // Longer than the 6.0 s between a hit and the departure, so a hand-over started by mistake
    // would have shown by now.
    game.FastForward(8.0f);
    EXPECT_FALSE(location.IsDeparting());
}

// The clicks share one session, and whether a note is expected depends on the clicks before. The
// target adds its note on the first click and shows its text on later ones too. The gate's second
// click shows nothing, and the heads add no note at all.
TEST(LocationK, TheGateTargetAndHeadsAreObservedOnce)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    EnterChamber(game, location);
    const auto notes = [&] { return game.App().GetNotebookInfo()->GetNotes().size(); };
    const auto object = [&](const char* name) { return BrioTest::FindObject(location.SubGameK2(), name); };
    // (object clicked, the heads turned first, a new note, the text shown)
    const struct {
        const char* object;
        bool turn;
        bool note;
        const char* text;
    } clicks[] = {
        {"K2Target", false, true, "K2_OBSERVATION2"},  {"K2BigHead", false, false, "K2_OBSERVATION1"},
        {"K2Target", false, false, "K2_OBSERVATION2"}, {"K2Gate", false, true, "K2_GATE_HINT1"},
        {"K2Gate", false, false, nullptr},             {"K2HeadB", true, false, "K2_OBSERVATION1"},
        {"K2Target", false, false, "K2_OBSERVATION2"},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.object);
        if (click.turn)
            location.mKRotateHeads();
        // Messages and movements left by the click before are waited out, so that the counts read
        // next belong to this click.
        BrioTest::Settle(game, location);
        const std::size_t before = notes();
        const std::size_t shown = game.GetMessages().size();
        const auto clicked = object(click.object);
        ASSERT_TRUE(clicked);
        // The handler is called directly, without the mouse, so nothing lying in front of the
        // object can take the click.
        clicked->GetClickHandler()(*clicked);
        game.Step();
        EXPECT_EQ(notes(), before + (click.note ? 1 : 0));
        if (click.text)
            EXPECT_THAT(Messages(game, shown), testing::HasSubstr(std::string(click.text) + "\n"));
        else
            EXPECT_EQ(Messages(game, shown), "");
    }
    EXPECT_TRUE(location.IsHeadObservationSeen());
    EXPECT_TRUE(location.IsGateObserved());
}

// The two loops are scheduled from the build on, in every sub-scene. What differs is whether they
// do anything, so the test looks at the hand's angle and at the number of pending calls, which has
// to remain one per loop.
TEST(LocationK, TheLavaAndTheHandMoveOnlyInTheChamber)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    const auto hand = location.SubGameK2().scene->GetTransform("_root.KidnapperHand");
    ASSERT_TRUE(hand);
    // In K1 the loops only re-arm themselves.
    game.FastForward(12.0f);
    // Exactly zero, as nothing may have touched the hand during the 12 s in K1.
    EXPECT_EQ(hand->GetRotationDegrees(), 0.0f);
    const std::map<std::string, int> loops = {{"TLocationK::mMoveKidnapperHand", 1}, {"TLocationK::mShowLavaBlow", 1}};
    EXPECT_EQ(BrioTest::CommandsByMember(location), loops);
    // In K2 the hand turns there and back.
    EnterChamber(game, location);
    // The absolute value accepts a turn to either side. The movement must first be seen beyond one
    // degree, or the wait for the return would be met by a hand that had not moved yet.
    game.FastForwardUntil([&] { return std::fabs(hand->GetRotationDegrees()) > 1.0f; }, "the hand moving", 15.0f);
    game.FastForwardUntil([&] { return std::fabs(hand->GetRotationDegrees()) < 0.5f; }, "the hand back", 2.0f);
    EXPECT_EQ(BrioTest::CommandsByMember(location), loops);
}

// Leaving the wheels opens cat eyes according to the progress, and winning turns the heads. Both
// results are called directly, without playing the minigame, and the win comes last because it
// closes the altar to further launches.
TEST(LocationK, TheWheelsTurnTheHeadsOrOpenTheCatEyesByProgress)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    EnterChamber(game, location);
    location.SwitchToSubScene(location.SubGameK3());
    TLocationK::sSubGame& k3 = location.SubGameK3();
    // (progress when left, the cat eyes restarted: 2, 3, 4)
    const struct {
        int progress;
        bool eyes[3];
    } cases[] = {{0, {false, false, false}}, {1, {true, false, false}}, {2, {true, true, false}},
                 {3, {true, true, true}},    {4, {false, false, false}}, {-1, {false, false, false}}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.progress);
        // Stopped before each row, or an eye started by one row would still be running in the
        // next. Eye n starts when the progress is at least n - 1: a progress of 2 starts eyes 2
        // and 3 but not 4. The values 4 and -1 lie outside and start none.
        for (int n = 2; n <= 4; ++n)
            StoppedFader(k3, "_root.CatEyes" + std::to_string(n));
        location.mK3WheelsGameExit(row.progress);
        for (int n = 2; n <= 4; ++n)
            EXPECT_EQ(k3.scene->GetContentAs<Brio::TFaderInf>("_root.CatEyes" + std::to_string(n))->IsRunning(),
                      row.eyes[n - 2])
                << n;
    }

    // The win: all three eyes, the heads, the hints, the pointer.
    game.FastForward(1.0f);
    // Checked before the win, so that the pointer being off afterwards is a change made by the
    // win.
    EXPECT_TRUE(location.GetAltarPointer()->IsEnabled());
    for (int n = 2; n <= 4; ++n)
        StoppedFader(k3, "_root.CatEyes" + std::to_string(n));
    const auto head = location.SubGameK2().scene->GetTransform("_root.HeadL1");
    // The angle is kept, because the turn is measured as a difference and the head need not start
    // at zero.
    const float turned = head->GetRotationDegrees();
    location.mK3WheelsGameWon();
    EXPECT_TRUE(location.IsWheelsWon());
    EXPECT_TRUE(location.IsHeadsRotated());
    for (int n = 2; n <= 4; ++n)
        EXPECT_TRUE(k3.scene->GetContentAs<Brio::TFaderInf>("_root.CatEyes" + std::to_string(n))->IsRunning()) << n;
    EXPECT_EQ(location.GetStoredHint(200)->GetCount(), 0);
    EXPECT_FALSE(location.GetAltarPointer()->IsEnabled());
    EXPECT_TRUE(BalloonShownK(k3, "_root.Baloon"));
    EXPECT_TRUE(ParticleRunning(k3, "_root.HeadParticle"));
    game.FastForward(2.5f);
    const float rate = location.SubGameK2().scene->GetVarFloat("Rotation", 30.0f);
    // The turn lasts 2 s, so by 2.5 s it is complete and the rest adds nothing. With the fallback
    // rate of 30 that makes 60 degrees. The rate is read from the scene, so a change in the data
    // does not break the check.
    EXPECT_NEAR(head->GetRotationDegrees() - turned, rate * 2.0f, 1.0f) << "the K2 variable Rotation for 2 s";
    game.FastForward(2.0f);
    EXPECT_FALSE(BalloonShownK(k3, "_root.Baloon"));
    // The K3 altar no longer opens the wheels.
    location.mK3AltarClick(*location.GetAltar(3));
    // Gives a launch the time to show. The check that K is still on top would mean little right
    // after the click.
    game.FastForward(2.0f);
    EXPECT_EQ(game.TopScreen(), &location);
}

// The location is saved in K2 with the wheels won. The flags that the loaded state carries have to
// steer what is not in the dump: the play list, the pending loops and the reaction of both altars.
TEST(LocationK, ASaveAfterTheHeadsTurnedKeepsTheAltarAndTheFire)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    TLocationK& location = BrioTest::StartIn<TLocationK>(game);
    EnterChamber(game, location);
    location.mK3WheelsGameWon();
    // Lets the turn of the heads and the balloon finish, so that the dump is not taken in the
    // middle of a movement that the loaded state could not match.
    game.FastForward(5.0f);
    BrioTest::Settle(game, location);
    const std::string played = DumpK(location);
    BrioTest::LeaveThroughExit(game);
    TLocationK& again = BrioTest::EnterThroughPlay<TLocationK>(game);
    EXPECT_EQ(DumpK(again), played);
    EXPECT_EQ(PlayList(), "TLocationK_2") << "the music follows the loaded flag";
    EXPECT_TRUE(again.IsHeadsRotated());
    // The wheels were won by a direct call while K2 was current, so K2 is the sub-scene to come
    // back to, not K3.
    EXPECT_EQ(again.GetCurrentSubGame(), &again.SubGameK2());
    const std::map<std::string, int> loops = {{"TLocationK::mMoveKidnapperHand", 1}, {"TLocationK::mShowLavaBlow", 1}};
    EXPECT_EQ(BrioTest::CommandsByMember(again), loops);
    again.mK3AltarClick(*again.GetAltar(3));
    game.FastForward(2.0f);
    EXPECT_EQ(game.TopScreen(), &again) << "the wheels do not open again";
    auto fire = BrioTest::MakeSceneItem(again.SubGameK1().scene, "FireEssence", "Essence");
    EXPECT_EQ(again.mK2Altar(fire), Brio::USE_CORRECT);
}

// --- the walkthrough ----------------------------------------------------------------------

namespace {

// The walkthrough's steps go through three helpers like this one, which settle the location first.
// An action sent while a message, a movement or a major hint is still in progress would depend on
// the timing of the step before.
void UseK(PlayDriver& game, TLocationK& location, const std::string& item, const Aim& on)
{
    BrioTest::SettleLocation(game, location);
    BrioTest::Use(game, location, item, on);
}

void ClickFree(PlayDriver& game, TLocationK& location, const Aim& aim)
{
    BrioTest::SettleLocation(game, location);
    BrioTest::ClickFree(game, location, aim);
}

// The passage is the name of the object to click, the number the sub-scene expected behind it,
// counted from 0: "K1SecretDoor2" leads to 2, which is K3.
void GoTo(PlayDriver& game, TLocationK& location, const std::string& passage, int subGame)
{
    BrioTest::SettleLocation(game, location);
    BrioTest::GoTo(game, location, passage, subGame);
}

// From K built to the turn of the heads: the figures, the pylons, the gate, the two doors, K2
// with cutscene 8 (the middle of the location), the water essence on the K2 altar, the K3 altar
// and its wheels. The minigames are solved by their solvers, or skipped. The state of K once the
// heads have turned is returned.
std::string PlayToTheTurnOfTheHeads(PlayDriver& game, const BrioTest::SegmentHooks& hooks, bool solve)
{
    // A pointer and not a reference, because the middle hook may leave and enter the game again.
    // The location is then a new object and the pointer has to be set anew.
    TLocationK* k = &BrioTest::WaitForBuilt<TLocationK>(game);
    BrioTest::SettleLocation(game, *k);
    hooks.checkpoint("K built");

    // K1: the four figures on their pedestals; the lightning ends, the essences wake.
    const char* const figures[][2] = {
        {"HO_Fire", "K1Postument1"}, {"HO_Fish", "K1Postument2"}, {"HO_Bird", "K1Postument3"}, {"HO_Human", "K1Postument4"}};
    for (const auto& figure : figures) {
        BrioTest::SettleLocation(game, *k);
        BrioTest::Take(game, *k, figure[0]);
    }
    // The figures are placed in the table's order after all four have been taken. The pairs name
    // the right pedestal for each, so every use is counted and the fourth completes the puzzle.
    for (const auto& figure : figures)
        UseK(game, *k, figure[0], Aim(figure[1]));
    EXPECT_EQ(k->GetFiguresPlaced(), 4);
    EXPECT_TRUE(k->IsFiguresDone());
    // The wake of the essences ends in a major hint that comes up with a delay. Settling at once
    // could pass before it appears, and it would then stand in the way of the next use.
    game.FastForwardUntil([&] { return k->IsMajorHintActive(); }, "the critical moment", 5.0f);
    BrioTest::SettleLocation(game, *k);
    EXPECT_FALSE(Playing(*k, "SND_MK_CRYSTALS"));
    hooks.checkpoint("K figures placed");

    // The machete on a pylon, the gate, the two doors.
    UseK(game, *k, "Machete", Aim("K1Pylon1"));
    EXPECT_TRUE(k->IsPylonsDestroyed());
    BrioTest::Release(game, *k);
    ClickFree(game, *k, Aim("K1Gate"));
    EXPECT_TRUE(k->IsGateOpen());
    ClickFree(game, *k, Aim("K1SecretDoor1"));
    BrioTest::WaitForMinigame(game, *k);
    hooks.checkpoint("K door 1 minigame");
    BrioTest::PlayPuzzle(game, *k, solve);
    // The door counts as won only after the minigame has closed and K has been told, so there is a
    // short wait here before the next click.
    game.FastForwardUntil([&] { return k->IsDoorWon(0); }, "door 0 won", 5.0f);
    ClickFree(game, *k, Aim("K1SecretDoor2"));
    BrioTest::WaitForMinigame(game, *k);
    hooks.checkpoint("K door 2 minigame");
    BrioTest::PlayPuzzle(game, *k, solve);
    game.FastForwardUntil([&] { return k->IsDoorWon(1); }, "door 1 won", 5.0f);
    // The time the won door needs to slide aside, as in the test of the door leaves, so that the
    // way is clear before the click.
    game.FastForward(3.5f);
    BrioTest::SettleLocation(game, *k);
    hooks.checkpoint("K doors won");

    // K2 and cutscene 8, once.
    ClickFree(game, *k, Aim("K1SecretDoor1"));
    EXPECT_EQ(k->GetCurrentSubGame(), &k->SubGameK2());
    game.FastForwardUntil([&] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; }, "cutscene 8");
    hooks.checkpoint("K cutscene 8");
    game.FastForwardUntil([&] { return game.TopScreen() == k; }, "back in K", 60.0f);
    EXPECT_EQ(PlayList(), "TLocationK_2");
    BrioTest::SettleLocation(game, *k);

    // The middle: the same state and the second play list after it.
    hooks.middle();
    // Fetches the location that is current after the hook. The music, the sub-scene and the state
    // have to be those from before it, whether or not the hook saved and loaded in between.
    k = &BrioTest::WaitForBuilt<TLocationK>(game);
    EXPECT_EQ(PlayList(), "TLocationK_2");
    EXPECT_EQ(k->GetCurrentSubGame(), &k->SubGameK2());
    BrioTest::SettleLocation(game, *k);

    // The water essence from K1 on the K2 altar: a flare.
    GoTo(game, *k, "K2GotoK1", 0);
    ClickFree(game, *k, Aim("K1EssenceB2"));
    BrioTest::Collected(game, *k, "WaterEssence");
    GoTo(game, *k, "K1SecretDoor1", 1);
    // Fails only if a cutscene object exists and something other than K is on top. A finished
    // cutscene may still be held by the location, so the object alone proves nothing.
    EXPECT_FALSE(k->GetCutscene() && game.TopScreen() != k) << "no second cutscene";
    UseK(game, *k, "WaterEssence", Aim("K2Altar"));
    EXPECT_TRUE(ParticleRunning(k->SubGameK2(), "_root.EffectUp1"));
    EXPECT_FALSE(BrioTest::InInventory(*k, "WaterEssence"));
    // Past the 4 s for which the balloon stands, so the glow, the message and the balloon of the
    // water are over before the player moves on.
    game.FastForward(4.5f);
    BrioTest::SettleLocation(game, *k);
    EXPECT_FALSE(k->IsEssenceOut());

    // The K3 altar and its wheels: the heads turn.
    GoTo(game, *k, "K2GotoK1", 0);
    GoTo(game, *k, "K1SecretDoor2", 2);
    // The altar pointer comes on half a second after the entry into K3, and so it is looked at
    // only now.
    game.FastForward(1.0f);
    EXPECT_TRUE(k->GetAltarPointer()->IsEnabled());
    ClickFree(game, *k, Aim("K3Altar"));
    BrioTest::WaitForMinigame(game, *k);
    hooks.checkpoint("K wheels");
    BrioTest::PlayPuzzle(game, *k, solve);
    game.FastForwardUntil([&] { return k->IsHeadsRotated(); }, "the heads turned", 5.0f);
    EXPECT_TRUE(k->IsWheelsWon());
    game.FastForward(4.5f);
    BrioTest::SettleLocation(game, *k);
    hooks.checkpoint("K heads turned");
    // Returned as a text, so the solved and the skipped run can be compared with the same expected
    // state.
    return k->DescribeOwnFields();
}

// K once the heads have turned: every puzzle of K1 done, the water essence used (hint 210 armed
// again), the wheels won, the second music.
const char* const kTurned =
    "figures 4, done 1, pylons 1, gate 1, heads 1, doors 11, paintings 0000, head note 0, essence out 0, cutscene 8 0, "
    "gate note 0, wheels 1, music 2 1\n"
    "pointers off off off altar off, arrows kept kept kept\n"
    "gate on, doors on on, pylons on on, stones on on on on, targets on on, K2 to K1 on, altars on on\n"
    "pedestals HO_Fire(locked) HO_Fish(locked) HO_Bird(locked) HO_Human(locked)\n"
    "hints 0 0 0 0 1\n";

// Minigames: both doors' (the pairs and the sliders) and the altar's wheels, each solved by its
// own solver after its first-time tutorial where it shows one; none skipped.
void PlayK(PlayDriver& game, const BrioTest::SegmentHooks& hooks)
{
    // The solved minigames have to end in the state that the skipping test below also expects. A
    // new field in the description has to be added to kTurned as well.
    EXPECT_EQ(PlayToTheTurnOfTheHeads(game, hooks, true), kTurned);
    TLocationK* k = LocationK(game);
    // Leaves this function without ending the process, since K is dereferenced from here on.
    ASSERT_NE(k, nullptr);

    // The fire essence from K1 on the K2 altar: the hit, and L.
    GoTo(game, *k, "K3GotoK1", 0);
    ClickFree(game, *k, Aim("K1EssenceB1"));
    BrioTest::Collected(game, *k, "FireEssence");
    GoTo(game, *k, "K1SecretDoor1", 1);
    UseK(game, *k, "FireEssence", Aim("K2Altar"));
    EXPECT_FALSE(k->GetK2GotoK1()->IsActive()) << "no way back";
    // The hit follows the use after the flight of the projectiles, which has to fit into the 3 s
    // allowed.
    game.FastForwardUntil([&] { return ImageVisibleK(k->SubGameK2(), "_root.TargetAnim"); }, "the hit", 3.0f);
    hooks.checkpoint("K the hit");
    BrioTest::WaitForHandOver(game, TLocationK::kNextClass);
}

// The registration runs while the program initialises its globals, before the tests start, which
// is how a lookup by class name can find the segment. The dump function expects K on top at the
// moment it is called.
const bool kRegisteredK = BrioTest::RegisterSegment(
    {TLocationK::kClassName, PlayK, [](PlayDriver& game) { return DumpK(*LocationK(game)); }});

} // namespace

// A new player plays K from its entry to the hand-over to L.
TEST(LocationK, Walkthrough)
{
    // Uses the constant, and states that the lookup by name below relies on the registration.
    EXPECT_TRUE(kRegisteredK);
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    const std::vector<std::uint64_t> frames = BrioTest::PlaySegmentAlone(game, TLocationK::kClassName);
    // The minigames' own data: the pair matching's scene sets none of a sub-view's values and its
    // help page looks its shown texts up as ids; the HUD's exit is aimed at by its clip's name.
    std::vector<ExpectedMiss> expected = ExpectedMissesK();
    // An asterisk stands for any ending, so one entry covers a group of names. The additions are
    // kept to this test, because the tests that stay in K's own scenes have no need to accept
    // them.
    for (const char* value : {"MajorHint*", "HighlightPos", "LocationStartHint", "mb*"})
        expected.push_back({Brio::LookupKind::SceneVariable, value, "the minigames' scenes set no sub-view values"});
    for (const char* text : {"Find the pair", "Two tiles of each stage*", "Click one, then its twin*"})
        expected.push_back({Brio::LookupKind::String, text, "the pair matching's help page looks its texts up again"});
    for (const char* clip : {"_root.exit", "_root.YESNO.YES_CLIP.YesBtn"})
        expected.push_back({Brio::LookupKind::Clip, clip, "the HUD's exit, aimed at by name"});
    const auto missed = game.GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);

    ExpectHandedOverToL(game);
    game.FastForwardUntil(
        [&] {
            // The name is compared as well as the type, since any other location or minigame on
            // top is also a GamesBase. L must also report its scene as ready, as it can be on top
            // before it is built.
            const auto* l = dynamic_cast<const Brio::GamesBase*>(game.TopScreen());
            return l && std::string(l->GetClassName()) == TLocationK::kNextClass && l->IsSceneReady();
        },
        "L built", 120.0f);
    // Every checkpoint shows a frame of its own.
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_NE(frames[i], frames[i - 1]) << "checkpoint " << i;
}

// The same player with every minigame skipped through the HUD once it offers the skip.
TEST(LocationK, WalkthroughWithEveryMinigameSkippedReachesTheSameState)
{
    PlayDriver game(BrioTest::AtLocation(TLocationK::kClassName));
    BrioTest::StartToMenu(game);
    BrioTest::ClickPlay(game);
    std::vector<std::uint64_t> frames;
    // The segment is looked up for its hooks only. The run is driven directly to the turn of the
    // heads with the minigames skipped, and it ends there without the fire or the hand-over.
    const BrioTest::Segment& segment = BrioTest::FindSegment(TLocationK::kClassName);
    // The state must equal that of the solved run, down to the hints and the pointers: a skipped
    // minigame has to set the same flags as a won one.
    EXPECT_EQ(PlayToTheTurnOfTheHeads(game, BrioTest::StandaloneHooks(game, segment, frames), false), kTurned);
}
