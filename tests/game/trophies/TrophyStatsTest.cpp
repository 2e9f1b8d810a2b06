// The trophies as the game reaches them: the game screens' reports go to the current player's
// statistics collector, which tells the profile's nineteen trophies of the table; and a profile
// read back from its file, or rebuilt at the game's end, is heard at once.
#include "TrophyTestSupport.h"

#include "framework/profiles/GameStatsCollector.h"
#include "framework/profiles/ProfileManager.h"
#include "game/core/ProfileOperations.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace BrioTest {
namespace {

using namespace Brio;

// A game screen as the statistics know it.
class StatsScreen : public StatsGame {
public:
    StatsScreen(std::int32_t id, const char* name) : mId(id), mName(name) {}
    std::int32_t GetGameId() const override { return mId; }
    const char* GetClassName() const override { return mName; }

private:
    std::int32_t mId;
    const char* mName;
};

StatsScreen gLocationA(1, "TLocationA");
StatsScreen gLocationB(2, "TLocationB");
StatsScreen gSliders[3] = {{11, "SlidersMinigame"}, {12, "SlidersMinigame"}, {13, "SlidersMinigame"}};
StatsScreen gWheels(21, "TMinigameWheels2D");
StatsScreen gPipes(22, "TRotateGame");
StatsScreen gTraps[2] = {{23, "TrapMiniGame"}, {24, "TrapMiniGame"}};
StatsScreen gLabyrinths[2] = {{25, "TLabirynth"}, {26, "TLabirynth"}};
StatsScreen gRiddles[4] = {{31, "TRiddleGame"}, {32, "TRiddleGame"}, {33, "TRiddleGame"}, {34, "TRiddleGame"}};
StatsScreen gPairs(41, "TwoMatchingMinigame");
StatsScreen gMemo(42, "TMemoBoard");

using Script = std::function<void(GameStatsCollector&)>;

// A minigame played over the current game: entered, its stages solved in the given seconds each,
// its result told, left.
void PlayMinigame(GameStatsCollector& stats, StatsScreen& game, int stages, float secondsEach, bool solved = true)
{
    stats.AttachGame(&game);
    for (int stage = 0; stage < stages; ++stage) {
        stats.StageStarted();
        stats.AddTime(secondsEach);
        stats.StageResult(true);
    }
    stats.MinigameResult(solved);
    stats.DetachGame(&game);
}

struct CollectorCase {
    const char* label;
    Script script;
    std::set<int> earned;
    std::set<int> failed;
};

// Trophy ids of the table.
enum : int {
    kArch1 = 0, kArch2 = 1, kTrap = 3, kSliders = 4, kLabyrinth = 5, kTube = 6, kRiddle = 7, kCrystal = 9,
    kFish = 10, kWheel = 11, kHunter1 = 12, kHunter2 = 13, kMaya1 = 14, kEagle = 16, kRunner = 17, kSprinter = 18,
};

const CollectorCase kCases[] = {
    {"seven observables found in a location earn the junior archaeologist",
     [](GameStatsCollector& s) {
         s.AttachGame(&gLocationA);
         s.SetLevelParam1(9);
         for (int i = 0; i < 7; ++i)
             s.ObservableFound();
     },
     {kArch1}, {}},
    {"a location finished with an observable hidden starts the archaeologists' count again",
     [](GameStatsCollector& s) {
         s.AttachGame(&gLocationA);
         s.SetLevelParam1(9);
         for (int i = 0; i < 5; ++i)
             s.ObservableFound();
         s.GameFinished(&gLocationA, true);
         s.AttachGame(&gLocationB);
         s.SetLevelParam1(9);
         for (int i = 0; i < 6; ++i)
             s.ObservableFound();
     },
     {}, {}},
    {"four traces of four earn the eagle eye; items used well earn the junior Maya",
     [](GameStatsCollector& s) {
         s.AttachGame(&gLocationA);
         s.SetLevelParam2(4);
         for (int i = 0; i < 4; ++i)
             s.TraceFound();
         for (int i = 0; i < 10; ++i)
             s.OnItemAction(true);
     },
     {kEagle, kMaya1}, {}},
    {"a location finished with a trace hidden fails the eagle eye",
     [](GameStatsCollector& s) {
         s.AttachGame(&gLocationA);
         s.SetLevelParam2(4);
         s.TraceFound();
         s.GameFinished(&gLocationA, true);
     },
     {}, {kEagle}},
    {"three sliders solved over a location earn the sliders trophy; the location's time is its own",
     [](GameStatsCollector& s) {
         s.AttachGame(&gLocationA);
         for (StatsScreen& sliders : gSliders)
             PlayMinigame(s, sliders, 3, 20.0f);
     },
     {kSliders}, {}},
    {"sliders left unsolved fail the sliders trophy",
     [](GameStatsCollector& s) {
         s.AttachGame(&gLocationA);
         PlayMinigame(s, gSliders[0], 3, 20.0f);
         PlayMinigame(s, gSliders[1], 1, 20.0f, false);
     },
     {}, {kSliders}},
    {"a restart of the sliders fails the sliders trophy",
     [](GameStatsCollector& s) {
         s.AttachGame(&gSliders[0]);
         s.GameRestarted();
     },
     {}, {kSliders}},
    {"wheels solved within five minutes and the pipes solved earn the wheel and tube trophies",
     [](GameStatsCollector& s) {
         s.AttachGame(&gLocationA);
         PlayMinigame(s, gWheels, 1, 200.0f);
         PlayMinigame(s, gPipes, 1, 1000.0f);
     },
     {kWheel, kTube}, {}},
    {"wheels solved in more than five minutes fail the wheel trophy",
     [](GameStatsCollector& s) { PlayMinigame(s, gWheels, 1, 301.0f); }, {}, {kWheel}},
    {"two traps and two labyrinths solved, the labyrinths under two minutes",
     [](GameStatsCollector& s) {
         for (StatsScreen& trap : gTraps)
             PlayMinigame(s, trap, 1, 10.0f);
         for (StatsScreen& labyrinth : gLabyrinths)
             PlayMinigame(s, labyrinth, 1, 100.0f);
     },
     {kTrap, kLabyrinth}, {}},
    {"twelve riddle stages each under 80 s earn the riddle trophy",
     [](GameStatsCollector& s) {
         for (StatsScreen& riddle : gRiddles)
             PlayMinigame(s, riddle, 3, 30.0f);
     },
     {kRiddle}, {}},
    {"a riddle stage over 80 s fails the riddle trophy",
     [](GameStatsCollector& s) { PlayMinigame(s, gRiddles[0], 1, 81.0f); }, {}, {kRiddle}},
    {"eight pair-matching stages without a wrong move earn the fish expert",
     [](GameStatsCollector& s) { PlayMinigame(s, gPairs, 8, 5.0f); }, {kFish}, {}},
    {"three good moves on the memory board earn the crystal trophy; a wrong one would fail it",
     [](GameStatsCollector& s) {
         s.AttachGame(&gMemo);
         for (int i = 0; i < 3; ++i)
             s.OnMove(true);
     },
     {kCrystal}, {}},
    {"a wrong move on the memory board fails the crystal trophy",
     [](GameStatsCollector& s) {
         s.AttachGame(&gMemo);
         s.OnMove(false);
     },
     {}, {kCrystal}},
    {"hidden-object lists ended under a minute earn both treasure hunters",
     [](GameStatsCollector& s) {
         s.AttachGame(&gLocationA);
         for (int i = 0; i < 3; ++i)
             s.HiddenListEnded(true, 45.0f);
     },
     {kHunter1, kHunter2}, {}},
    {"a hidden-object list left unfinished fails the master treasure hunter",
     [](GameStatsCollector& s) {
         s.AttachGame(&gLocationA);
         s.HiddenListEnded(false, 10.0f);
     },
     {}, {kHunter2}},
    {"locations of 70 s and 40 s earn the runner, not yet the sprinter",
     [](GameStatsCollector& s) {
         s.AttachGame(&gLocationA);
         s.AddTime(70.0f);
         s.GameFinished(&gLocationA, true);
         s.DetachGame(&gLocationA);
         s.AttachGame(&gLocationB);
         s.AddTime(40.0f);
         s.GameFinished(&gLocationB, true);
     },
     {kRunner}, {}},
    {"a minigame's time over a location is not the location's: the runner counts 70 s and 40 s",
     [](GameStatsCollector& s) {
         s.AttachGame(&gLocationA);
         s.AddTime(70.0f);
         PlayMinigame(s, gWheels, 1, 500.0f);
         s.GameFinished(&gLocationA, true);
         s.AttachGame(&gLocationB);
         s.AddTime(40.0f);
         s.GameFinished(&gLocationB, true);
     },
     {kRunner}, {kWheel}},
};

class TrophyCollector : public TrophyTest {
protected:
    TrophyCollector()
    {
        ThresholdVariables("");
        int points = 100;
        for (const char* property :
             {"JUNIOR_ARCH_TROPHY", "EXPERIENCED_ARCH_TROPHY", "MASTER_ARCH_TROPHY", "TRAP_MASTER_TROPHY",
              "SLIDERS_MASTER_TROPHY", "LABIRYNTH_MASTER_TROPHY", "TUBE_DRAFTING_MASTER_TROPHY", "RIDDLE_MASTER_TROPHY",
              "SOUNDS_MASTER_TROPHY", "CRYSTAL_CANNOISSEUR_TROPHY", "FISH_EXPERT_TROPHY", "WHEEL_MASTER_TROPHY",
              "JUNIOR_TREASURE_HUNTER_TROPHY", "MASTER_TREASURE_HUNTER_TROPHY", "MAYA_JUNIOR_TROPHY",
              "MAYA_MASTER_TROPHY", "EAGLE_EYE_TROPHY", "RUNNER_TROPHY", "SPRINTER_TROPHY"})
            app.properties[property] = points++;
        TrophyTable(player);
        GamesBase::TrophyNotices().clear();
    }

    GameStatsCollector& Stats() { return *player->GetStatsCollector(); }

    std::set<int> Ids(bool TrophyBase::*flag) const
    {
        std::set<int> ids;
        for (const auto& trophy : player->mTrophies) {
            const auto& t = dynamic_cast<const TrophyBase&>(*trophy);
            if (t.*flag)
                ids.insert(t.GetID());
        }
        return ids;
    }
};

TEST_F(TrophyCollector, EachReportReachesTheTrophiesThatCountIt)
{
    for (const CollectorCase& c : kCases) {
        SCOPED_TRACE(c.label);
        // A fresh player each time: the same nineteen trophies, nothing counted yet.
        player->mTrophies.clear();
        player->RewireStats();
        TrophyTable(player);
        ASSERT_TRUE(Ids(&TrophyBase::bFinished).empty());
        GamesBase::TrophyNotices().clear();
        const int points = player->miPoints;

        GameStatsCollector stats;
        stats.SetPrimaryListener(player.get());
        for (const auto& trophy : player->mTrophies)
            stats.AddListener(trophy);
        c.script(stats);

        EXPECT_EQ(Ids(&TrophyBase::bFinished), c.earned);
        EXPECT_EQ(Ids(&TrophyBase::bFailed), c.failed);
        int gained = 0;
        for (const int id : c.earned)
            gained += TrophyOf(*player, id)->iPoints;
        EXPECT_EQ(player->miPoints, points + gained);
        EXPECT_EQ(GamesBase::TrophyNotices().size(), c.earned.size());
    }
}

// The reports of the screens go through the current player's own collector.
TEST_F(TrophyCollector, TheCurrentPlayersCollectorTellsItsTrophies)
{
    const int points = player->miPoints;
    Stats().AttachGame(&gLocationA);
    Stats().SetLevelParam1(9);
    for (int i = 0; i < 7; ++i)
        Stats().ObservableFound();
    for (StatsScreen& sliders : gSliders) {
        Stats().AttachGame(&sliders);
        for (int stage = 0; stage < 3; ++stage)
            ReportMinigameSolved(true);
        ReportMinigameFinished(true);
        Stats().DetachGame(&sliders);
    }
    EXPECT_EQ(Ids(&TrophyBase::bFinished), (std::set<int>{kArch1, kSliders}));
    EXPECT_EQ(player->miPoints, points + TrophyOf(*player, kArch1)->iPoints + TrophyOf(*player, kSliders)->iPoints);
    EXPECT_EQ(GamesBase::TrophyNotices().size(), 2u);
    EXPECT_EQ(player->miLastEarnedTrophy, kSliders);
}

// A player read from the file has his trophies heard at once, and the rebuild at the game's end
// hands the counting to the fresh trophies alone.
TEST_F(TrophyCollector, TrophiesReadFromTheFileAndRebuiltAreHeardAtOnce)
{
    Stats().AttachGame(&gLocationA);
    Stats().SetLevelParam1(9);
    for (int i = 0; i < 5; ++i)
        Stats().ObservableFound();
    for (StatsScreen& sliders : gSliders)
        PlayMinigame(Stats(), sliders, 3, 20.0f);
    ASSERT_TRUE(SaveCurrentProfile());

    std::shared_ptr<PlayerProfile> loaded;
    ASSERT_TRUE(profiles->LoadProfileByName(loaded, player->m_Name));
    SetCurrentPlayerProfile(loaded);
    player = loaded;
    ASSERT_EQ(StateOf(*TrophyOf(*loaded, kArch1)).total, 5);
    ASSERT_TRUE(TrophyOf(*loaded, kSliders)->bFinished);
    GamesBase::TrophyNotices().clear();
    const int points = loaded->miPoints;

    GameStatsCollector& stats = *loaded->GetStatsCollector();
    stats.AttachGame(&gLocationB);
    stats.SetLevelParam1(9);
    stats.ObservableFound();
    stats.ObservableFound();
    EXPECT_TRUE(TrophyOf(*loaded, kArch1)->bFinished) << "the count read from the file goes on";
    EXPECT_EQ(loaded->miPoints, points + TrophyOf(*loaded, kArch1)->iPoints);

    // Earned trophies stay; the rest start again and hear the next reports, once.
    stats.HiddenListEnded(false, 10.0f);
    ASSERT_TRUE(TrophyOf(*loaded, kHunter2)->bFailed);
    TrophyBase* oldArch2 = TrophyOf(*loaded, kArch2);
    RebuildUnfinishedTrophies(loaded);
    EXPECT_EQ(Ids(&TrophyBase::bFinished), (std::set<int>{kArch1, kSliders}));
    EXPECT_TRUE(Ids(&TrophyBase::bFailed).empty());
    EXPECT_NE(TrophyOf(*loaded, kArch2), oldArch2);
    for (int i = 0; i < 3; ++i)
        stats.HiddenListEnded(true, 45.0f);
    for (int i = 0; i < 14; ++i)
        stats.ObservableFound();
    EXPECT_EQ(Ids(&TrophyBase::bFinished), (std::set<int>{kArch1, kArch2, kSliders, kHunter1, kHunter2}));
    EXPECT_EQ(StateOf(*TrophyOf(*loaded, kArch2)).total, 14) << "told once, by the fresh trophy alone";
    EXPECT_EQ(StateOf(*TrophyOf(*loaded, kArch1)).total, 7) << "an earned trophy counts no more";
}

} // namespace
} // namespace BrioTest
