// The trophy table: the nineteen trophies a profile is given, their thresholds from the
// thresholds file with their defaults, their points, and the rebuild at the end of the game.
#include "TrophyTestSupport.h"

#include "support/StatsRecording.h"

#include <algorithm>
#include <cfloat>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace BrioTest {
namespace {

using namespace Brio;

// Builds profiles' trophies with TrophyTable and compares them with a hand-written list of
// expected rows, one row for each trophy id. The fixture gives the fake application a points
// property for each row, then a test usually serves a thresholds file, builds the table and reads
// the trophies back through the support readers. Warnings are checked by capturing what the build
// writes to stderr. The last test plays some trophies to finished, failed and half-way states,
// rebuilds the list and checks who still hears events. Thresholds, points properties and the
// application must be set before the build, because the finished trophies are what the checks
// read.
struct Row {
    std::type_index type;
    const char* name;
    const char* points;
    const char* description;
    const char* icon;
    const char* minigame; // the watched game's class name, "" for none
};

// The position in the array is the trophy id, so rows must stay in id order: the fixture derives
// the points from it and the first test compares GetID() with it. A missing row does not compile,
// because std::type_index has no default constructor.
const Row kRows[kTrophyCount] = {
    {typeid(ArchTrophy), "TROPHIES_ARCH1", "JUNIOR_ARCH_TROPHY", "TROPHIES_ARCH1_INFO", "IMAGE_TROP_ARCH1", ""},
    {typeid(ArchTrophy), "TROPHIES_ARCH2", "EXPERIENCED_ARCH_TROPHY", "TROPHIES_ARCH2_INFO", "IMAGE_TROP_ARCH2", ""},
    {typeid(ArchTrophy), "TROPHIES_ARCH3", "MASTER_ARCH_TROPHY", "TROPHIES_ARCH3_INFO", "IMAGE_TROP_ARCH3", ""},
    {typeid(AAFATrophy), "TROPHIES_TRAP", "TRAP_MASTER_TROPHY", "TROPHIES_TRAP_INFO", "IMAGE_TROP_TRAP",
     "TrapMiniGame"},
    {typeid(SlidersTrophy), "TROPHIES_SLIDERS", "SLIDERS_MASTER_TROPHY", "TROPHIES_SLIDERS_INFO", "IMAGE_TROP_SLIDERS",
     ""},
    {typeid(EMUTTrophy), "TROPHIES_LABIRYNTH", "LABIRYNTH_MASTER_TROPHY", "TROPHIES_LAB_INFO", "IMAGE_TROP_LABIRYNTH",
     "TLabirynth"},
    {typeid(EMUTTrophy), "TROPHIES_TUBE", "TUBE_DRAFTING_MASTER_TROPHY", "TROPHIES_TUBE_INFO", "IMAGE_TROP_TUBE",
     "TRotateGame"},
    {typeid(ELUTTrophy), "TROPHIES_RIDDLE", "RIDDLE_MASTER_TROPHY", "TROPHIES_RIDDLE_INFO", "IMAGE_TROP_RIDDLE",
     "TRiddleGame"},
    {typeid(NoMistakeTrophy), "TROPHIES_SOUNDS", "SOUNDS_MASTER_TROPHY", "TROPHIES_SOUNDS_INFO", "IMAGE_TROP_SOUNDS",
     "TH1OrderGame"},
    {typeid(NoMistakeTrophy), "TROPHIES_CRYS", "CRYSTAL_CANNOISSEUR_TROPHY", "TROPHIES_CRYS_INFO", "IMAGE_TROP_CRYST",
     "TMemoBoard"},
    {typeid(FishTrophy), "TROPHIES_FISH", "FISH_EXPERT_TROPHY", "TROPHIES_FISH_INFO", "IMAGE_TROP_FISH", ""},
    {typeid(AMUTTrophy), "TROPHIES_WHEEL", "WHEEL_MASTER_TROPHY", "TROPHIES_WHEEL_INFO", "IMAGE_TROP_WHEEL",
     "TMinigameWheels2D"},
    {typeid(HoUnderTimeTrophy), "TROPHIES_HUNTER1", "JUNIOR_TREASURE_HUNTER_TROPHY", "TROPHIES_HUNTER1_INFO",
     "IMAGE_TROP_HUNTER1", ""},
    {typeid(AllHoUnderTimeTrophy), "TROPHIES_HUNTER2", "MASTER_TREASURE_HUNTER_TROPHY", "TROPHIES_HUNTER2_INFO",
     "IMAGE_TROP_HUNTER2", ""},
    {typeid(MayaTrophy), "TROPHIES_MAYA1", "MAYA_JUNIOR_TROPHY", "TROPHIES_MAYA1_INFO", "IMAGE_TROP_MAYA1", ""},
    {typeid(MayaTrophy), "TROPHIES_MAYA2", "MAYA_MASTER_TROPHY", "TROPHIES_MAYA2_INFO", "IMAGE_TROP_MAYA2", ""},
    {typeid(TracesTrophy), "TROPHIES_EAGLE", "EAGLE_EYE_TROPHY", "TROPHIES_EAGLE_INFO", "IMAGE_TROP_EAGLE", ""},
    {typeid(SpeedTrophy), "TROPHIES_RUNNER", "RUNNER_TROPHY", "TROPHIES_RUNNER_INFO", "IMAGE_TROP_RUNNER", ""},
    {typeid(SpeedTrophy), "TROPHIES_SPRINTER", "SPRINTER_TROPHY", "TROPHIES_SPRINTER_INFO", "IMAGE_TROP_SPRINTER", ""},
};

// The profile's listeners that are trophies (the test support listens too).
std::vector<std::shared_ptr<StatsListener>> TrophyListeners(const PlayerProfile& player)
{
    // Listener order is kept, so a caller can compare the result directly with mTrophies and check
    // the order of registration as well as the set.
    std::vector<std::shared_ptr<StatsListener>> trophies;
    for (const std::shared_ptr<StatsListener>& listener : GameStatsCollectorProbe::Listeners(*player.GetStatsCollector())) {
        if (std::dynamic_pointer_cast<Trophy>(listener))
            trophies.push_back(listener);
    }
    return trophies;
}

// Makes one variable line for ThresholdVariables. Name and value go in unescaped, so they must
// hold no quotes, ampersands or angle brackets.
std::string Var(const std::string& name, const std::string& value)
{
    return "  <var name=\"" + name + "\" value=\"" + value + "\"/>\n";
}

class TrophyTableTest : public TrophyTest {
protected:
    // Runs before each test body, so a test may still erase a property before it builds the table.
    // Each id gets its own number, which shows a mixed-up row: RUNNER_TROPHY, id 17, is worth 117.
    TrophyTableTest()
    {
        // Points 100 + id for each row.
        for (int id = 0; id < kTrophyCount; ++id)
            app.properties[kRows[id].points] = 100 + id;
    }

    // The table's messages for the profile.
    std::string TableMessages(const std::shared_ptr<PlayerProfile>& profile)
    {
        // GoogleTest allows one stderr capture at a time, so this must not be called while another
        // is open. The trophies stay in the profile, so one call gives both the messages and the
        // table to check.
        testing::internal::CaptureStderr();
        TrophyTable(profile);
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(TrophyTableTest, ANewProfileGetsTheNineteenTrophiesInTableOrder)
{
    ThresholdsFile("");
    // The checks below need a profile that starts empty, since a call on a filled one adds
    // nothing.
    ASSERT_TRUE(player->mTrophies.empty());
    TrophyTable(player);
    // An ASSERT, because the loop indexes the list up to kTrophyCount and must not run past a
    // shorter one.
    ASSERT_EQ(player->mTrophies.size(), static_cast<std::size_t>(kTrophyCount));
    for (int id = 0; id < kTrophyCount; ++id) {
        SCOPED_TRACE(id);
        const auto* trophy = dynamic_cast<const TrophyBase*>(player->mTrophies[static_cast<std::size_t>(id)].get());
        ASSERT_NE(trophy, nullptr);
        const Row& row = kRows[id];
        // typeid on the dereferenced pointer gives the dynamic type, so this asks for the exact
        // class; a dynamic_cast would also accept a derived one.
        EXPECT_EQ(std::type_index(typeid(*trophy)), row.type);
        EXPECT_EQ(trophy->GetID(), id);
        EXPECT_EQ(trophy->sName, row.name);
        EXPECT_EQ(trophy->sDesc, row.description);
        EXPECT_EQ(trophy->sIcoName, row.icon);
        EXPECT_EQ(trophy->iPoints, 100 + id);
        // The occurrences are compared with themselves, so this line checks only that totals, sum
        // and flags start clear. The test of the defaults checks the occurrence values.
        EXPECT_EQ(Describe(StateOf(*trophy)), Describe(TrophyState{0, 0.0f, false, false, OccursOf(*trophy), false}));
        // sMinigame is read through each of the five classes that hold it. For any other class the
        // string stays empty, which the row must then say too.
        std::string minigame;
        if (const auto* t = dynamic_cast<const AAFATrophy*>(trophy))
            minigame = t->sMinigame;
        if (const auto* t = dynamic_cast<const NoMistakeTrophy*>(trophy))
            minigame = t->sMinigame;
        if (const auto* t = dynamic_cast<const AMUTTrophy*>(trophy))
            minigame = t->sMinigame;
        if (const auto* t = dynamic_cast<const EMUTTrophy*>(trophy))
            minigame = t->sMinigame;
        if (const auto* t = dynamic_cast<const ELUTTrophy*>(trophy))
            minigame = t->sMinigame;
        EXPECT_EQ(minigame, row.minigame);
    }
    // The thresholds file has only a time for id 12, so no entry of kThresholds covers its count
    // and it is checked here.
    EXPECT_EQ(RequiredOf(*TrophyOf(*player, 12)), 1) << "a list under the time earns the junior hunter";

    // The profile's statistics send their events to each of them.
    EXPECT_EQ(TrophyListeners(*player),
              std::vector<std::shared_ptr<StatsListener>>(player->mTrophies.begin(), player->mTrophies.end()));
}

TEST_F(TrophyTableTest, ASecondCallAddsNothing)
{
    TrophyTable(player);
    // The copied pointers keep the first trophies alive, so a replacement could not reuse an old
    // address and pass for the same object.
    const std::vector<std::shared_ptr<Trophy>> first = player->mTrophies;
    TrophyTable(player);
    EXPECT_EQ(player->mTrophies, first);
    // Catches a second registration with the collector, which the unchanged list alone would not
    // show.
    EXPECT_EQ(TrophyListeners(*player).size(), static_cast<std::size_t>(kTrophyCount));
}

TEST_F(TrophyTableTest, AnEmptyThresholdsFileGivesEveryDefault)
{
    ThresholdsFile("");
    TrophyTable(player);
    for (const Threshold& t : kThresholds) {
        SCOPED_TRACE(t.variable);
        EXPECT_EQ(ValueOf(*TrophyOf(*player, t.id), t.member), t.byDefault);
    }
    // The pipes: no time limit in practice, one solved game out of three.
    const auto& pipes = dynamic_cast<const EMUTTrophy&>(*TrophyOf(*player, 6));
    EXPECT_EQ(pipes.sMinigame, "TRotateGame");
    EXPECT_EQ(pipes.fRequired, FLT_MAX);
    EXPECT_EQ(pipes.iRequired, 1);
    EXPECT_EQ(pipes.m_occurs, 3);
}

TEST_F(TrophyTableTest, EveryThresholdComesFromItsVariable)
{
    // Counts two above their defaults, times a quarter of theirs (the largest float: 45.5 s).
    std::string vars;
    std::vector<float> wanted;
    for (const Threshold& t : kThresholds) {
        // Each value differs from its default, so a variable that is ignored shows up: 7 becomes
        // 9, 120 s becomes 30 s. The times survive the six decimals of std::to_string exactly,
        // which lets the loop below compare floats with EXPECT_EQ.
        const float value = t.member == Member::Seconds ? (t.byDefault == FLT_MAX ? 45.5f : t.byDefault / 4.0f)
                                                        : t.byDefault + 2.0f;
        wanted.push_back(value);
        vars += Var(t.variable, t.member == Member::Seconds ? std::to_string(value) : std::to_string(int(value)));
    }
    ThresholdVariables(vars);
    // This call also builds the trophies the loop reads. Good values must give no message at all.
    EXPECT_EQ(TableMessages(player), "");
    for (std::size_t i = 0; i < std::size(kThresholds); ++i) {
        SCOPED_TRACE(kThresholds[i].variable);
        EXPECT_EQ(ValueOf(*TrophyOf(*player, kThresholds[i].id), kThresholds[i].member), wanted[i]);
    }
}

TEST_F(TrophyTableTest, ThresholdsThatCannotBeThresholdsTakeTheirDefaultsWithAMessage)
{
    // The first five are refused: a zero count, a negative count, a word, a negative time and a
    // time that is not a number. A time of 0 and a count of 1 are the lowest values accepted, and
    // 1e39 lies above the largest float, about 3.4e38.
    ThresholdVariables(Var("TROPHIES_ARCH1", "0") + Var("TROPHIES_MAYA2", "-3") + Var("TROPHIES_FISH_OCCURS", "many") +
                       Var("TROPHIES_RUNNER_TIME", "-1") + Var("TROPHIES_HUNTER1", "nan") +
                       Var("TROPHIES_WHEEL_TIME", "0") + Var("TROPHIES_TUBE_TIME", "1e39") +
                       Var("TROPHIES_EAGLE", "1"));
    const std::string messages = TableMessages(player);
    // The " is " after the name ties the match to a message about that very variable, not to a
    // longer name that begins the same way.
    for (const char* refused : {"TROPHIES_ARCH1", "TROPHIES_MAYA2", "TROPHIES_FISH_OCCURS", "TROPHIES_RUNNER_TIME",
                                "TROPHIES_HUNTER1"})
        EXPECT_NE(messages.find(std::string(refused) + " is "), std::string::npos) << refused << "\n" << messages;
    EXPECT_NE(messages.find("properties\\Trophies.xml"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("TROPHIES_WHEEL_TIME"), std::string::npos) << "no time at all is a time";
    EXPECT_EQ(messages.find("TROPHIES_EAGLE"), std::string::npos);

    EXPECT_EQ(RequiredOf(*TrophyOf(*player, 0)), 7);
    EXPECT_EQ(RequiredOf(*TrophyOf(*player, 15)), 40);
    EXPECT_EQ(OccursOf(*TrophyOf(*player, 10)), 16);
    EXPECT_EQ(SecondsOf(*TrophyOf(*player, 17)), 120.0f);
    EXPECT_EQ(SecondsOf(*TrophyOf(*player, 12)), 60.0f);
    EXPECT_EQ(SecondsOf(*TrophyOf(*player, 11)), 0.0f);
    // FLT_MAX is also this variable's default, so the line holds whether the value is capped or
    // refused.
    EXPECT_EQ(SecondsOf(*TrophyOf(*player, 6)), FLT_MAX) << "beyond the float range";
    EXPECT_EQ(RequiredOf(*TrophyOf(*player, 16)), 1);
}

TEST_F(TrophyTableTest, AThresholdsFileThatDoesNotReadGivesEveryDefault)
{
    // Cut after its first variable.
    ThresholdsFile("<?xml version=\"1.0\"?>\n<scene>\n<variables>\n" + Var("TROPHIES_ARCH1", "3"));
    // The variable before the cut is well formed and asks for 3, so a reader that kept what it had
    // parsed would show 3 below, not the default 7.
    const std::string messages = TableMessages(player);
    EXPECT_NE(messages.find("properties\\Trophies.xml"), std::string::npos) << messages;
    EXPECT_EQ(RequiredOf(*TrophyOf(*player, 0)), 7) << "nothing of a damaged file is taken";
}

TEST_F(TrophyTableTest, APointsPropertyThePointsTableLacksGivesNoPoints)
{
    // Must come before the build, which stores the points in each trophy.
    app.properties.erase("RUNNER_TROPHY");
    const std::string messages = TableMessages(player);
    EXPECT_NE(messages.find("RUNNER_TROPHY"), std::string::npos) << messages;
    TrophyBase& runner = *TrophyOf(*player, 17);
    EXPECT_EQ(runner.iPoints, 0);
    // The next trophy keeps 100 + 18, so one missing property neither stops nor shifts the rest.
    EXPECT_EQ(TrophyOf(*player, 18)->iPoints, 118);

    const int before = player->miPoints;
    runner.Succeed();
    EXPECT_EQ(player->miPoints, before);
}

TEST_F(TrophyTableTest, WithoutAnApplicationEveryTrophyGivesOnePoint)
{
    // The application is away only during the build. The points are still 1 after it is put back,
    // so they were settled when the trophies were made.
    SetGameApp(nullptr);
    TrophyTable(player);
    SetGameApp(&app);
    for (int id = 0; id < kTrophyCount; ++id)
        EXPECT_EQ(TrophyOf(*player, id)->iPoints, 1) << id;
}

// The end of the game: earned trophies stay as they are, the others start afresh, and only the
// list as it is now hears the statistics.
TEST_F(TrophyTableTest, TheRebuildKeepsTheEarnedAndRestartsTheRest)
{
    TrophyTable(player);
    auto& maya = dynamic_cast<MayaTrophy&>(*TrophyOf(*player, 14));
    auto& eagle = dynamic_cast<TracesTrophy&>(*TrophyOf(*player, 16));
    auto& sliders = dynamic_cast<SlidersTrophy&>(*TrophyOf(*player, 4));
    auto& arch = dynamic_cast<ArchTrophy&>(*TrophyOf(*player, 0));
    sLevelInfo location;
    location.sName = "TLocationA";
    // Ten is the default count of TROPHIES_MAYA1, so this earns the trophy and the rebuild must
    // keep it.
    for (int i = 0; i < 10; ++i)
        maya.OnCorrectItemAction(location);
    for (int i = 0; i < 3; ++i)
        eagle.OnTraceFound(location);
    // A location left with 3 of its 4 traces found makes the trophy fail.
    location.iTracesTotal = 4;
    location.iTracesFound = 3;
    eagle.OnGameFinished(location);
    // Five of the seven needed: progress that the rebuild must throw away.
    for (int i = 0; i < 5; ++i)
        arch.OnObservableFound(location);
    sLevelInfo slidersGame;
    slidersGame.sName = "SlidersMinigame";
    for (int i = 0; i < 3; ++i)
        sliders.OnMinigameSolved(slidersGame);
    ASSERT_TRUE(maya.bFinished);
    ASSERT_TRUE(eagle.bFailed);
    ASSERT_TRUE(sliders.bFinished);
    ASSERT_EQ(arch.iTotal, 5);
    // These copies keep the old objects alive after the list drops them. Otherwise the fresh eagle
    // could land at the freed address and the comparison of addresses below would mean nothing.
    const std::shared_ptr<Trophy> keptMaya = player->mTrophies[14];
    const std::shared_ptr<Trophy> oldEagle = player->mTrophies[16];
    const std::shared_ptr<Trophy> oldArch = player->mTrophies[0];
    const int points = player->miPoints;
    // Cleared so that the count at the end covers only what is earned after the rebuild.
    GamesBase::TrophyNotices().clear();

    RebuildUnfinishedTrophies(player);

    std::vector<int> ids;
    for (const auto& trophy : player->mTrophies)
        ids.push_back(trophy->GetID());
    // The expected order is 4, 14, 0, 1, 2, 3, 5 and so on up to 18. An id is therefore no longer
    // an index, and later checks go through TrophyOf.
    std::vector<int> wanted = {4, 14};
    for (int id = 0; id < kTrophyCount; ++id)
        if (id != 4 && id != 14)
            wanted.push_back(id);
    EXPECT_EQ(ids, wanted) << "earned first in their old order, then the fresh ones by id";
    EXPECT_EQ(player->mTrophies[1], keptMaya);
    EXPECT_TRUE(maya.bFinished);
    EXPECT_EQ(maya.iTotal, 10);
    const auto& freshEagle = dynamic_cast<const TracesTrophy&>(*TrophyOf(*player, 16));
    EXPECT_NE(&freshEagle, &eagle);
    EXPECT_EQ(Describe(StateOf(freshEagle)), Describe(TrophyState{}));
    EXPECT_EQ(freshEagle.iRequired, 4);
    EXPECT_EQ(freshEagle.iPoints, 116);

    // The collector's listeners are the new list at once: the trophies the rebuild let go hear
    // nothing more, so the junior archaeologist at 5 of 7 is not earned again beside its fresh
    // successor.
    const auto& listeners = GameStatsCollectorProbe::Listeners(*player->GetStatsCollector());
    // Unlike the first test this does not filter: the collector must now hold the trophies and
    // nothing else, in list order.
    EXPECT_EQ(listeners, std::vector<std::shared_ptr<StatsListener>>(player->mTrophies.begin(), player->mTrophies.end()));
    for (const auto& gone : {oldEagle, oldArch})
        EXPECT_EQ(std::count(listeners.begin(), listeners.end(), std::static_pointer_cast<StatsListener>(gone)), 0);
    // Seven rounds finish the fresh ARCH1, while ARCH2 stands at 7 of 14 and ARCH3 at 7 of 30. The
    // old ARCH1, if still listening, would finish in the second round and add another 100 points.
    for (int i = 0; i < 7; ++i) {
        for (const auto& listener : listeners)
            listener->OnObservableFound(location);
    }
    EXPECT_EQ(player->miPoints, points + 100) << "the fresh junior archaeologist alone";
    EXPECT_EQ(GamesBase::TrophyNotices().size(), 1u);
    EXPECT_EQ(GameStatsCollectorProbe::Primary(*player->GetStatsCollector()), player.get());
}

} // namespace
} // namespace BrioTest
