// Location E in the real game on its generated data, as timelines: the table's activation with
// its minigame pointers and its critical moment, a save during a blow on the balance and a
// stroke on the root, the E4 search's start, and the end from the gate's click through
// cutscene 4 to location F.

#include "LocationEItems.h"
#include "support/RecordingSound.h"
#include "support/StatsRecording.h"
#include "support/game/LocationPlay.h"
#include "support/game/PlayDriver.h"
#include "support/game/StateDump.h"

#include "framework/functioninfo/FunctionInfo.h"
#include "framework/profiles/GameStatsCollector.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/app/LocationFactory.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "game/locations/e/TLocationE.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using Brio::TLocationE;
using BrioTest::ClipVisible;
using BrioTest::MakeItem;
using BrioTest::PlayDriver;

namespace {

TLocationE& StartInEDirectly(PlayDriver& game)
{
    TLocationE::ResetAmbientFirstRuns();
    return BrioTest::StartIn<TLocationE>(game);
}

// The registered names of the commands the location's command manager holds.
std::vector<std::string> QueuedNames(TLocationE& location)
{
    std::vector<std::string> names;
    for (const auto& command : location.GetCommandManager().GetCommands()) {
        const auto* entry = Brio::FindFunctionInfoFor(Brio::GetBoundFunctionKey(command->GetAction()));
        names.push_back(entry ? entry->GetName() : "(unregistered)");
    }
    return names;
}

const std::vector<std::string> kTreeSounds = {"SND_COMMON_TREES_01", "SND_COMMON_TREES_02", "SND_COMMON_TREES_03"};
const std::vector<std::string> kAnimalSounds = {"SND_COMMON_ANIMAL_01", "SND_COMMON_ANIMAL_02", "SND_COMMON_ANIMAL_03",
                                                "SND_COMMON_BIRD_01",   "SND_COMMON_BIRD_02",   "SND_COMMON_BIRD_03"};

// The plays of any sound of the list in the recorded calls from that index on; each must be a
// single play at 0.4 to 0.6 of full volume.
int AmbientPlays(const PlayDriver& game, const std::vector<std::string>& names, std::size_t from = 0)
{
    std::vector<int> ids;
    for (const std::string& name : names) {
        const int id = game.SoundId(name);
        EXPECT_GE(id, 0) << name;
        ids.push_back(id);
    }
    int plays = 0;
    const std::vector<BrioTest::SoundCall>& calls = game.GetSounds().GetCalls();
    for (std::size_t i = from; i < calls.size(); ++i) {
        const BrioTest::SoundCall& call = calls[i];
        if (call.kind != BrioTest::SoundCall::Kind::Play || std::find(ids.begin(), ids.end(), call.id) == ids.end())
            continue;
        ++plays;
        EXPECT_FALSE(call.looping) << call.Describe();
        EXPECT_GE(call.volume, 0.39f) << call.Describe();
        EXPECT_LE(call.volume, 0.61f) << call.Describe();
    }
    return plays;
}

} // namespace

// The chipped rock on the button: gates 1 and 3 become minigame entries with their pointers
// shown, the critical moment once, the table's hint.
TEST(LocationETimelines, TheTableWakesOnce)
{
    PlayDriver game(BrioTest::AtLocation(TLocationE::kClassName));
    TLocationE& location = StartInEDirectly(game);
    BrioTest::Settle(game, location);
    auto machete = MakeItem(location, "Machete");
    ASSERT_EQ(location.mE1ButtonUse(*location.GetButton(), machete), Brio::USE_CORRECT);
    BrioTest::Settle(game, location);
    TLocationE::sSubGame& e1 = location.SubGame(0);
    const auto pointerShown = [&](const char* name) {
        const Brio::ClipPtr clip = e1.scene->GetClip(std::string("_root.") + name);
        return clip && clip->IsVisible();
    };
    EXPECT_FALSE(location.GetGatePointer(0)->IsEnabled());

    auto better = MakeItem(location, "BetterRock");
    location.mE1ButSlotFun(*location.GetButton(), better, true);
    for (int gate : {0, 2}) {
        EXPECT_TRUE(location.GetGatePointer(gate)->IsEnabled()) << gate;
        EXPECT_FALSE(location.GetGate(gate)->GetClickHandler().empty()) << gate;
        EXPECT_TRUE(location.GetGate(gate)->GetUseHandler().empty()) << gate;
        EXPECT_EQ(location.GetGate(gate)->GetHintText(), "") << gate;
    }
    EXPECT_FALSE(location.GetGatePointer(1)->IsEnabled());
    EXPECT_TRUE(pointerShown("M1"));
    EXPECT_TRUE(pointerShown("M3"));
    EXPECT_EQ(BrioTest::FindObject(e1, "E1Table")->GetHintText(), "E1_ACTIVATED_TABLE");
    for (int sign = 1; sign <= 3; ++sign)
        EXPECT_TRUE(ClipVisible(e1, "_root.Sign" + std::to_string(sign) + "P")) << sign;

    game.WaitUntil([&] { return location.IsMajorHintActive(); }, "the critical moment", 2.0f);
    game.WaitUntil([&] { return !location.IsMajorHintActive(); }, "the critical moment over", 30.0f);
    game.FastForward(5.0f);
    BrioTest::Settle(game, location);
    // The rock put in again while the button is down wakes nothing more.
    location.mE1ButSlotFun(*location.GetButton(), better, true);
    game.Run(1.0f);
    EXPECT_FALSE(location.IsMajorHintActive()) << "once";
    EXPECT_TRUE(pointerShown("M1"));
    EXPECT_TRUE(location.GetGatePointer(0)->IsEnabled());
}

// A blow on the balance and a stroke on the root saved before their half second is up: the
// loaded E shows the rock's next image and gives the root back when their time comes; the
// fifth blow's settling comes back the same way.
TEST(LocationETimelines, ASaveDuringABlowKeepsItPending)
{
    PlayDriver game(BrioTest::AtLocation(TLocationE::kClassName));
    TLocationE& location = StartInEDirectly(game);
    BrioTest::Settle(game, location);
    location.SwitchSubGame(location.SubGame(1));
    TLocationE::sSubGame& e2 = location.SubGame(1);
    const auto balance = BrioTest::FindObject(e2, "E2Balance");
    ASSERT_TRUE(balance);
    auto scale = MakeItem(location, "Scale");
    auto rock = MakeItem(location, "Rock");
    auto hammer = MakeItem(location, "Hammer");
    location.mE2Balance1Use(*balance, scale);
    location.mE2Balance1Use(*balance, rock);
    location.mE2Balance1Use(*balance, hammer);
    // A stroke on E1's root meanwhile: the root comes back after half a second.
    const auto root = BrioTest::FindObject(location.SubGame(0), "E1Root");
    ASSERT_TRUE(root);
    auto axe = MakeItem(location, "Axe");
    EXPECT_EQ(location.mE1RootUse(*root, axe), Brio::USE_CORRECT);
    EXPECT_FALSE(root->IsActive());
    game.Run(0.2f);
    EXPECT_THAT(QueuedNames(location), testing::Contains("TLocationE::mE2RockHit"));
    EXPECT_THAT(QueuedNames(location), testing::Contains("BaseObject::mSetActive"));
    const std::string dump = BrioTest::DumpLocationState(location, location.DescribeOwnFields());
    EXPECT_THAT(dump, testing::HasSubstr("command TLocationE::mE2RockHit in 3")) << dump;
    EXPECT_TRUE(ClipVisible(e2, "_root.Rock1"));

    BrioTest::LeaveThroughExit(game);
    TLocationE& e = BrioTest::EnterThroughPlay<TLocationE>(game);
    TLocationE::sSubGame& loadedE2 = e.SubGame(1);
    EXPECT_EQ(e.GetCurrentSubGame(), &loadedE2);
    EXPECT_EQ(e.GetBalanceHitsLeft(), 4);
    game.Run(0.5f);
    EXPECT_FALSE(ClipVisible(loadedE2, "_root.Rock1"));
    EXPECT_TRUE(ClipVisible(loadedE2, "_root.Rock2"));
    EXPECT_TRUE(BrioTest::FindObject(e.SubGame(0), "E1Root")->IsActive()) << "the root back";
    EXPECT_EQ(e.GetRootCuts(), 1);

    // Three more blows, then the last, saved within its half second.
    for (int blow = 2; blow <= 4; ++blow) {
        auto more = MakeItem(e, "Hammer");
        e.mE2Balance1Use(*BrioTest::FindObject(loadedE2, "E2Balance"), more);
        game.Run(0.6f);
    }
    EXPECT_TRUE(ClipVisible(loadedE2, "_root.Rock5"));
    auto last = MakeItem(e, "Hammer");
    e.mE2Balance1Use(*BrioTest::FindObject(loadedE2, "E2Balance"), last);
    game.Run(0.2f);
    EXPECT_THAT(QueuedNames(e), testing::Contains("TLocationE::mE2RockHitLast"));
    BrioTest::LeaveThroughExit(game);
    TLocationE& settled = BrioTest::EnterThroughPlay<TLocationE>(game);
    game.Run(0.6f);
    EXPECT_TRUE(settled.IsItemUseAllowed());
    EXPECT_TRUE(ClipVisible(settled.SubGame(1), "_root.Balance4"));
    EXPECT_TRUE(BrioTest::FindItem(settled.SubGame(1), "BetterRock"));
}

// The figure on a shelf starts E4's search with its start hint.
TEST(LocationETimelines, TheE4SearchStartsWithItsHint)
{
    PlayDriver game(BrioTest::AtLocation(TLocationE::kClassName));
    TLocationE& location = StartInEDirectly(game);
    BrioTest::Settle(game, location);
    location.mGotoE4(*location.GetGate(2));
    BrioTest::Settle(game, location);
    auto figure = MakeItem(location, "Figure");
    const std::size_t shown = game.GetMessages().size();
    EXPECT_EQ(location.mE4Shelf1Use(*BrioTest::FindObject(location.SubGame(3), "E4StoneShelf1"), figure),
              Brio::USE_CORRECT);
    EXPECT_TRUE(location.IsE4SearchActive());
    game.Run(0.3f);
    const std::vector<std::string> messages(game.GetMessages().begin() + static_cast<std::ptrdiff_t>(shown),
                                            game.GetMessages().end());
    EXPECT_THAT(messages, testing::Contains("message E4_START_HO"));
}

// Each ambient sound timer's first run in a program run plays nothing, its next run one sound of
// its list; E continued in the same program plays one of each list at once, and not a second one
// when its save has been read.
TEST(LocationETimelines, TheFirstAmbientSoundOfAProgramRunIsSilent)
{
    PlayDriver game(BrioTest::AtLocation(TLocationE::kClassName));
    TLocationE& location = StartInEDirectly(game);
    const std::array<std::vector<std::string>, 2> lists = {kTreeSounds, kAnimalSounds};
    std::array<boost::shared_ptr<Brio::TCommand>, 2> firstRun;
    for (std::size_t timer = 0; timer < 2; ++timer) {
        EXPECT_EQ(AmbientPlays(game, lists[timer]), 0) << "timer " << timer;
        firstRun[timer] = location.GetAmbientTimer(static_cast<int>(timer));
        ASSERT_TRUE(firstRun[timer]) << "timer " << timer;
    }
    // The plays of each list when its timer has run the second time.
    std::array<int, 2> atSecondRun = {-1, -1};
    game.WaitUntil(
        [&] {
            for (std::size_t timer = 0; timer < 2; ++timer)
                if (atSecondRun[timer] < 0 && location.GetAmbientTimer(static_cast<int>(timer)) != firstRun[timer])
                    atSecondRun[timer] = AmbientPlays(game, lists[timer]);
            return atSecondRun[0] >= 0 && atSecondRun[1] >= 0;
        },
        "each timer's second run", 13.0f);
    EXPECT_EQ(atSecondRun, (std::array<int, 2>{1, 1}));

    BrioTest::LeaveThroughExit(game);
    const std::size_t left = game.GetSounds().GetCalls().size();
    TLocationE& again = BrioTest::EnterThroughPlay<TLocationE>(game);
    for (std::size_t timer = 0; timer < 2; ++timer) {
        EXPECT_TRUE(again.GetAmbientTimer(static_cast<int>(timer))) << "timer " << timer;
        EXPECT_EQ(AmbientPlays(game, lists[timer], left), 1) << "timer " << timer << " played once on entry";
    }
}

// The end gate won and clicked (twice): E reports itself solved once, at once; cutscene 4
// follows with its story note and E's sounds stopped, and at its end F comes in E's place.
TEST(LocationETimelines, TheEndReportsSolvedThenCutsceneFourThenF)
{
    PlayDriver game(BrioTest::AtLocation(TLocationE::kClassName));
    TLocationE& location = StartInEDirectly(game);
    std::vector<std::string> asked;
    game.App().GetLocationFactory().SetMaker("TLocationF", [&](Brio::IGameApp* app) -> std::shared_ptr<Brio::Widget> {
        asked.push_back("TLocationF");
        return std::make_shared<TLocationE>(app);
    });
    std::vector<std::string> events;
    const auto recorder = std::make_shared<BrioTest::StatsRecorder>(events, "");
    Brio::GetStatsCollector()->AddListener(recorder);

    location.mE1WinSliders(1);
    location.mE1AxeFinal();
    location.mE1FootprintsClick(*BrioTest::FindObject(location.SubGame(0), "E1Footprints"));
    BrioTest::Settle(game, location);
    EXPECT_THAT(events, testing::Not(testing::Contains("OnGameFinished TLocationE")));

    const std::size_t soundsBefore = game.GetSounds().GetCalls().size();
    location.mE1EndGateClick(*location.GetGate(1));
    location.mE1EndGateClick(*location.GetGate(1));
    EXPECT_EQ(std::count(events.begin(), events.end(), "OnGameFinished TLocationE"), 1);
    EXPECT_EQ(game.GetSounds().PlayCount(game.SoundId("SND_COMMON_NEXT_LOCATION"), soundsBefore), 1);
    const auto finished = std::find(events.begin(), events.end(), "OnGameFinished TLocationE");
    ASSERT_NE(finished, events.end());
    EXPECT_FALSE(recorder->seen[static_cast<std::size_t>(finished - events.begin())].bUnsolved) << "solved";
    EXPECT_FALSE(location.GetCutscene4()) << "the cutscene after the fade";

    game.WaitUntil([&] { return dynamic_cast<Brio::Cutscene*>(game.TopScreen()) != nullptr; }, "cutscene 4");
    EXPECT_EQ(location.GetCutscene4().get(), game.TopScreen());
    EXPECT_TRUE(location.GetSounds().empty());
    std::string noteLocation;
    std::string noteName;
    int noteType = 0;
    ASSERT_TRUE(game.App().GetNotebookInfo()->GetLastNote(noteLocation, noteName, noteType));
    EXPECT_EQ(noteLocation, "E1");
    EXPECT_EQ(noteName, "CUTSCENE4_TEXT");
    EXPECT_EQ(noteType, Brio::NotebookInfo::kStoryNote);

    const std::size_t eventsBefore = events.size();
    game.FastForwardUntil([&] { return !asked.empty(); }, "F asked of the factory");
    game.FastForwardUntil([&] { return game.ScreenNames().size() == 2 && dynamic_cast<Brio::Cutscene*>(game.TopScreen()) == nullptr; },
                          "the cutscene and E gone, F pushed");
    EXPECT_EQ(asked, std::vector<std::string>{"TLocationF"});
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationE"}));
    EXPECT_EQ(std::count(events.begin() + static_cast<std::ptrdiff_t>(eventsBefore), events.end(),
                         "OnGameFinished TLocationE"),
              0)
        << "the hand-over reports nothing";
}
