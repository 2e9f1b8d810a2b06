// What each trophy class counts: scripts of statistics events, as the collector sends them,
// against the trophy's counters, its state, the points the player gains and the notices queued.
#include "TrophyTestSupport.h"

#include "framework/app/BrioAppBase.h"
#include "game/core/ProfileOperations.h"

#include <functional>
#include <vector>

namespace BrioTest {
namespace {

using namespace Brio;
using TrophyPtr = std::shared_ptr<TrophyBase>;
using Event = void (StatsListener::*)(sLevelInfo&);

constexpr int kPoints = 150;
constexpr int kId = 7;

// The record of one game as the events carry it.
class RulesGame {
public:
    explicit RulesGame(const char* name) { mInfo.sName = name; }
    RulesGame& Time(float seconds)
    {
        mInfo.fTotalTime = seconds;
        return *this;
    }
    RulesGame& Observables(int found, int total)
    {
        mInfo.iObservablesFound = found;
        mInfo.iObservablesTotal = total;
        return *this;
    }
    RulesGame& Traces(int found, int total)
    {
        mInfo.iTracesFound = found;
        mInfo.iTracesTotal = total;
        return *this;
    }
    RulesGame& Unsolved()
    {
        mInfo.bUnsolved = true;
        return *this;
    }
    RulesGame& Plays(int plays)
    {
        mInfo.iPlays = plays;
        return *this;
    }
    // The stage just solved and its time; the other stages took 500 s each.
    RulesGame& Stage(int index, float seconds)
    {
        for (float& time : mInfo.fStageTime)
            time = 500.0f;
        mInfo.iStage = index;
        mInfo.fStageTime[index] = seconds;
        return *this;
    }
    RulesGame& ListTime(float seconds)
    {
        mInfo.fHiddenListTime = seconds;
        return *this;
    }
    const sLevelInfo& Info() const { return mInfo; }

private:
    sLevelInfo mInfo;
};

using Step = std::function<void(TrophyBase&)>;

// The event with the game's record, the given number of times.
Step On(Event event, const RulesGame& game, int times = 1)
{
    return [event, game, times](TrophyBase& trophy) {
        for (int i = 0; i < times; ++i) {
            sLevelInfo record = game.Info();
            (trophy.*event)(record);
        }
    };
}

Step Call(void (TrophyBase::*operation)())
{
    return [operation](TrophyBase& trophy) { (trophy.*operation)(); };
}

struct Expected {
    TrophyState state;
    int points = 0;  // gained by the player
    int notices = 0; // queued
};

Expected Counting(int total, float sum = 0.0f)
{
    Expected e;
    e.state.total = total;
    e.state.sum = sum;
    return e;
}

Expected Failed(int total, float sum = 0.0f)
{
    Expected e = Counting(total, sum);
    e.state.failed = true;
    return e;
}

Expected Earned(int total, float sum = 0.0f)
{
    Expected e = Counting(total, sum);
    e.state.finished = true;
    e.points = kPoints;
    e.notices = 1;
    return e;
}

Expected WithOccurs(Expected e, int occurs, bool stageFailed = false)
{
    e.state.occurs = occurs;
    e.state.stageFailed = stageFailed;
    return e;
}

struct RuleCase {
    const char* label;
    std::function<TrophyPtr()> make;
    std::vector<Step> script;
    Expected expected;
};

const Event kObservable = &StatsListener::OnObservableFound;
const Event kTrace = &StatsListener::OnTraceFound;
const Event kRestarted = &StatsListener::OnGameRestarted;
const Event kFinished = &StatsListener::OnGameFinished;
const Event kWrongMove = &StatsListener::OnIncorrectMove;
const Event kGoodMove = &StatsListener::OnCorrectMove;
const Event kGoodItem = &StatsListener::OnCorrectItemAction;
const Event kWrongItem = &StatsListener::OnIncorrectItemAction;
const Event kStageStarted = &StatsListener::OnStageStarted;
const Event kStageFailed = &StatsListener::OnStageFailed;
const Event kStageSolved = &StatsListener::OnStageSolved;
const Event kLeftUnsolved = &StatsListener::OnMinigameFailed;
const Event kSolved = &StatsListener::OnMinigameSolved;
const Event kListDone = &StatsListener::OnHiddenListCompleted;
const Event kListLeft = &StatsListener::OnHiddenListUnfinished;

const RulesGame kLocationAGame("TLocationA");
const RulesGame kSlidersGame("SlidersMinigame");
const RulesGame kPipesGame("TRotateGame");
const RulesGame kPairsGame("TwoMatchingMinigame");

template <class T, class... Args>
std::function<TrophyPtr()> Make(Args... args)
{
    return [=] { return std::make_shared<T>(kPoints, "TROPHIES_TEST", args...); };
}

const RuleCase kRuleCases[] = {
    // Observables, items and traces.
    {"ArchTrophy is earned at its seventh observable", Make<ArchTrophy>(7), {On(kObservable, kLocationAGame, 7)},
     Earned(7)},
    {"ArchTrophy at 5 of 7 restarts when a location ends with an observable hidden",
     Make<ArchTrophy>(7),
     {On(kObservable, kLocationAGame, 5), On(kFinished, RulesGame("TLocationA").Observables(5, 6))},
     Counting(0)},
    {"ArchTrophy keeps its count when a location ends with every observable revealed", Make<ArchTrophy>(7),
     {On(kObservable, kLocationAGame, 5), On(kFinished, RulesGame("TLocationA").Observables(6, 6))}, Counting(5)},
    {"MayaTrophy restarts at a wrong item use", Make<MayaTrophy>(10),
     {On(kGoodItem, kLocationAGame, 3), On(kWrongItem, kLocationAGame), On(kGoodItem, kLocationAGame)}, Counting(1)},
    {"TracesTrophy fails at 3 of 4 when a location ends with a trace hidden, and counts no more",
     Make<TracesTrophy>(4),
     {On(kTrace, kLocationAGame, 3), On(kFinished, RulesGame("TLocationA").Traces(3, 4)), On(kTrace, kLocationAGame, 2)},
     Failed(3)},
    // Minigames picked by class name.
    {"SlidersTrophy counts only the solved sliders", Make<SlidersTrophy>(3),
     {On(kSolved, kSlidersGame, 2), On(kSolved, kPipesGame), On(kLeftUnsolved, kPipesGame),
      On(kRestarted, RulesGame("slidersminigame")), On(kRestarted, RulesGame("SlidersMinigame2"))},
     Counting(2)},
    {"SlidersTrophy is earned at three solved sliders", Make<SlidersTrophy>(3), {On(kSolved, kSlidersGame, 3)},
     Earned(3)},
    {"SlidersTrophy fails at a restart", Make<SlidersTrophy>(3), {On(kSolved, kSlidersGame), On(kRestarted, kSlidersGame)},
     Failed(1)},
    {"SlidersTrophy fails when the sliders are left unsolved", Make<SlidersTrophy>(3),
     {On(kLeftUnsolved, kSlidersGame), On(kSolved, kSlidersGame, 3)}, Failed(0)},
    {"AAFATrophy watches its own game", Make<AAFATrophy>(2, std::string("TrapMiniGame")),
     {On(kSolved, RulesGame("TrapMiniGame")), On(kSolved, kSlidersGame), On(kLeftUnsolved, RulesGame("TrapMiniGame"))}, Failed(1)},
    {"NoMistakeTrophy counts the correct moves of its game", Make<NoMistakeTrophy>(3, std::string("TH1OrderGame")),
     {On(kGoodMove, RulesGame("TH1OrderGame"), 2), On(kWrongMove, RulesGame("TMemoBoard")), On(kGoodMove, RulesGame("TMemoBoard")),
      On(kGoodMove, RulesGame("TH1OrderGame"))},
     Earned(3)},
    {"NoMistakeTrophy fails at a wrong move of its game", Make<NoMistakeTrophy>(3, std::string("TMemoBoard")),
     {On(kGoodMove, RulesGame("TMemoBoard")), On(kWrongMove, RulesGame("TMemoBoard")), On(kGoodMove, RulesGame("TMemoBoard"), 3)},
     Failed(1)},
    // Summed times.
    {"SpeedTrophy is earned by locations of 70 s and 40 s", Make<SpeedTrophy>(120.0f, 2),
     {On(kFinished, RulesGame("TLocationA").Time(70.0f)), On(kFinished, RulesGame("TLocationB").Time(40.0f))},
     Earned(2, 110.0f)},
    {"SpeedTrophy starts over after locations of 70 s and 60 s", Make<SpeedTrophy>(120.0f, 2),
     {On(kFinished, RulesGame("TLocationA").Time(70.0f)), On(kFinished, RulesGame("TLocationB").Time(60.0f))}, Counting(0)},
    {"SpeedTrophy counts neither an unsolved location nor a minigame", Make<SpeedTrophy>(120.0f, 2),
     {On(kFinished, RulesGame("TLocationA").Time(70.0f).Unsolved()), On(kFinished, RulesGame("SlidersMinigame").Time(10.0f)),
      On(kFinished, RulesGame("TLocationX").Time(10.0f))},
     Counting(0)},
    {"AMUTTrophy fails where SpeedTrophy starts over, its sum showing the limit",
     Make<AMUTTrophy>(120.0f, 2, std::string("TMinigameWheels2D")),
     {On(kSolved, RulesGame("TMinigameWheels2D").Time(70.0f)), On(kSolved, RulesGame("TMinigameWheels2D").Time(60.0f))},
     Failed(0, 120.0f)},
    {"AMUTTrophy fails when its game is left unsolved", Make<AMUTTrophy>(300.0f, 1, std::string("TMinigameWheels2D")),
     {On(kSolved, RulesGame("TRotateGame").Time(10.0f)), On(kLeftUnsolved, RulesGame("TMinigameWheels2D"))},
     Failed(0, 300.0f)},
    {"A failed TimeSumTrophy shows the limit as its sum", Make<SpeedTrophy>(120.0f, 2),
     {On(kFinished, RulesGame("TLocationA").Time(70.0f)), Call(&TrophyBase::Fail)}, Failed(0, 120.0f)},
    // Each under a time.
    {"EMUTTrophy fails on a game solved in exactly its limit",
     Make<EMUTTrophy>(120.0f, 2, 2, std::string("TLabirynth")), {On(kSolved, RulesGame("TLabirynth").Time(120.0f))},
     WithOccurs(Failed(0), 1)},
    {"EMUTTrophy is earned by two games under the limit", Make<EMUTTrophy>(120.0f, 2, 2, std::string("TLabirynth")),
     {On(kSolved, RulesGame("TLabirynth").Time(119.5f)), On(kSolved, kPipesGame), On(kSolved, RulesGame("TLabirynth").Time(5.0f))},
     WithOccurs(Earned(2), 0)},
    {"EMUTTrophy uses up an occurrence at each unsolved game of its own",
     Make<EMUTTrophy>(1e30f, 1, 3, std::string("TRotateGame")),
     {On(kLeftUnsolved, kPipesGame, 2), On(kSolved, kSlidersGame)}, WithOccurs(Counting(0), 1)},
    {"EMUTTrophy fails once the games to come cannot make up the count", Make<EMUTTrophy>(1e30f, 1, 3, std::string("TRotateGame")),
     {On(kLeftUnsolved, kPipesGame, 3)}, WithOccurs(Failed(0), 0)},
    {"ELUTTrophy at 12 of 12 occurrences fails at one failed riddle stage",
     Make<ELUTTrophy>(80.0f, 12, 12, std::string("TRiddleGame")), {On(kStageFailed, RulesGame("TRiddleGame"))},
     WithOccurs(Failed(0), 11)},
    {"ELUTTrophy times the stage just solved", Make<ELUTTrophy>(80.0f, 3, 5, std::string("TRiddleGame")),
     {On(kStageSolved, RulesGame("TRiddleGame").Stage(0, 79.0f)), On(kStageSolved, RulesGame("TRiddleGame").Stage(1, 20.0f))},
     WithOccurs(Counting(2), 3)},
    {"ELUTTrophy fails on a stage over its time", Make<ELUTTrophy>(80.0f, 3, 5, std::string("TRiddleGame")),
     {On(kStageSolved, RulesGame("TRiddleGame").Stage(4, 80.0f))}, WithOccurs(Failed(0), 4)},
    {"HoUnderTimeTrophy starts again after a slow list",
     Make<HoUnderTimeTrophy>(60.0f), {On(kListDone, RulesGame("TLocationA").ListTime(70.0f))}, Counting(0)},
    {"HoUnderTimeTrophy is earned by a list under a minute", Make<HoUnderTimeTrophy>(60.0f),
     {On(kListDone, RulesGame("TLocationA").ListTime(70.0f)), On(kListDone, RulesGame("TLocationB").ListTime(59.0f))},
     Earned(1)},
    {"AllHoUnderTimeTrophy fails at a list left unfinished", Make<AllHoUnderTimeTrophy>(300.0f, 3),
     {On(kListDone, RulesGame("TLocationA").ListTime(100.0f), 2), On(kListLeft, kLocationAGame)}, Failed(0)},
    {"AllHoUnderTimeTrophy fails at a slow list", Make<AllHoUnderTimeTrophy>(300.0f, 3),
     {On(kListDone, RulesGame("TLocationA").ListTime(100.0f)), On(kListDone, RulesGame("TLocationA").ListTime(300.0f))},
     Failed(0)},
    // The fish: pair-matching stages solved at the first try without a wrong move.
    {"FishTrophy: a wrong move anywhere clears the count and spoils the stage; a new stage clears that",
     Make<FishTrophy>(8, 16),
     {On(kStageSolved, kPairsGame, 3), On(kWrongMove, kLocationAGame), On(kStageSolved, kPairsGame), On(kStageStarted, kSlidersGame),
      On(kStageSolved, kPairsGame)},
     WithOccurs(Counting(1), 11)},
    {"FishTrophy counts no stage played again", Make<FishTrophy>(8, 16),
     {On(kStageSolved, RulesGame("TwoMatchingMinigame").Plays(1))}, WithOccurs(Counting(0), 15)},
    {"FishTrophy's occurrences are the pair matching's stages only", Make<FishTrophy>(8, 8),
     {On(kStageSolved, kSlidersGame, 20), On(kStageSolved, kPipesGame)}, WithOccurs(Counting(0), 8)},
    {"FishTrophy fails once the stages to come cannot make up the count, and then stays as it was",
     Make<FishTrophy>(8, 8),
     {On(kWrongMove, kPairsGame), On(kStageSolved, kPairsGame), On(kStageStarted, kPairsGame), On(kStageSolved, kPairsGame),
      On(kWrongMove, kPairsGame)},
     WithOccurs(Failed(0), 7, true)},
    {"FishTrophy earned keeps its counters at a later wrong move", Make<FishTrophy>(2, 4),
     {On(kStageSolved, kPairsGame, 2), On(kWrongMove, kPairsGame), On(kStageSolved, kPairsGame)}, WithOccurs(Earned(2), 2)},
    // Earning and failing are for good.
    {"A second Succeed adds nothing", Make<ArchTrophy>(2),
     {On(kObservable, kLocationAGame, 3), Call(&TrophyBase::Succeed), Call(&TrophyBase::Fail), Call(&TrophyBase::Reset)},
     Earned(2)},
    {"A failed trophy neither counts nor restarts nor is earned", Make<MayaTrophy>(2),
     {On(kGoodItem, kLocationAGame), Call(&TrophyBase::Fail), On(kGoodItem, kLocationAGame, 3), Call(&TrophyBase::Reset),
      Call(&TrophyBase::Succeed)},
     Failed(1)},
};

class TrophyRules : public TrophyTest {};

TEST_F(TrophyRules, EventScriptsGiveTheCountsTheStateThePointsAndTheNotices)
{
    for (const RuleCase& c : kRuleCases) {
        SCOPED_TRACE(c.label);
        player->miPoints = 1000;
        player->miLastEarnedTrophy = -1;
        GamesBase::TrophyNotices().clear();
        const TrophyPtr trophy = c.make();
        trophy->iID = kId;
        for (const Step& step : c.script)
            step(*trophy);

        const TrophyState state = StateOf(*trophy);
        Expected expected = c.expected;
        if (expected.state.occurs == -1)
            expected.state.occurs = OccursOf(*trophy);
        EXPECT_EQ(Describe(state), Describe(expected.state));
        EXPECT_EQ(player->miPoints - 1000, expected.points);
        EXPECT_EQ(GamesBase::TrophyNotices().size(), static_cast<std::size_t>(expected.notices));
        EXPECT_EQ(player->miLastEarnedTrophy, expected.notices > 0 ? kId : -1);
    }
}

TEST_F(TrophyRules, TheNoticeHoldsTheLocalizedNameAndTextsFallBackToTheirIds)
{
    BrioAppBase strings;
    strings.SetString("TROPHIES_RUNNER", L"Runner \u00e9");
    strings.SetString("TROPHIES_RUNNER_INFO", L"Two quick locations");

    SpeedTrophy runner(kPoints, "TROPHIES_RUNNER", 120.0f, 1);
    runner.sDesc = "TROPHIES_RUNNER_INFO";
    EXPECT_EQ(runner.GetName(), L"Runner \u00e9");
    EXPECT_EQ(runner.GetDescription(), L"Two quick locations");
    runner.Succeed();
    ASSERT_EQ(GamesBase::TrophyNotices().size(), 1u);
    EXPECT_EQ(GamesBase::TrophyNotices()[0]->name, L"Runner \u00e9");
    EXPECT_EQ(GamesBase::TrophyNotices()[0]->delay, 1.0f);

    MayaTrophy unnamed;
    EXPECT_EQ(unnamed.GetName(), L"NO TEXT:NO NAME");
    EXPECT_EQ(unnamed.GetDescription(), L"NO DESC:NO DESCRIPTION");
    unnamed.sName = "TROPHIES_LOST";
    unnamed.sDesc = "TROPHIES_LOST_INFO";
    EXPECT_EQ(unnamed.GetName(), L"NO TEXT:TROPHIES_LOST");
    EXPECT_EQ(unnamed.GetDescription(), L"NO DESC:TROPHIES_LOST_INFO");
}

TEST_F(TrophyRules, WithoutACurrentPlayerAnEarnedTrophyOnlyQueuesItsNotice)
{
    SetCurrentPlayerProfile(nullptr);
    const int points = player->miPoints;
    ArchTrophy arch(kPoints, "TROPHIES_ARCH1", 1);
    arch.iID = 3;
    sLevelInfo record;
    arch.OnObservableFound(record);
    EXPECT_TRUE(arch.bFinished);
    EXPECT_EQ(GamesBase::TrophyNotices().size(), 1u);
    EXPECT_EQ(player->miPoints, points);
    EXPECT_EQ(player->miLastEarnedTrophy, -1);
}

// Counts read from a damaged or edited profile stay within the int range.
TEST_F(TrophyRules, CountsAtTheEndsOfTheIntRangeDoNotWrap)
{
    ArchTrophy arch(kPoints, "TROPHIES_ARCH1", INT32_MAX);
    arch.iTotal = INT32_MAX;
    sLevelInfo record;
    arch.OnObservableFound(record);
    EXPECT_EQ(arch.iTotal, INT32_MAX);
    EXPECT_TRUE(arch.bFinished);

    EMUTTrophy pipes(kPoints, "TROPHIES_TUBE", 10.0f, INT32_MAX, INT32_MIN, "TRotateGame");
    pipes.iTotal = INT32_MIN;
    record.sName = "TRotateGame";
    pipes.OnMinigameFailed(record);
    EXPECT_EQ(pipes.m_occurs, INT32_MIN);
    EXPECT_TRUE(pipes.bFailed);
}

} // namespace
} // namespace BrioTest
