// The trophy model that checks a run's trophies: its rules as scripts of statistics events
// against one trophy's state, its thresholds, the end-of-game rebuild; and the witness on the
// real game: a new player's profile heard through its collector, compared with the model, and
// the faults the comparison must name.
#include "support/game/TrophyWitness.h"

#include "support/StatsRecording.h"
#include "support/game/PlayDriver.h"
#include "support/game/PlayHelpers.h"

#include "framework/profiles/PlayerProfile.h"
#include "game/core/ProfileOperations.h"
#include "game/screens/MenuScreen.h"
#include "game/trophies/TrophyBase.h"
#include "game/trophies/TrophyTable.h"
#include "game/trophies/Trophies.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <utility>
#include <vector>

namespace BrioTest {
using BrioTest::MenuOnTop;

namespace {

using Brio::sLevelInfo;

// The record of one game as an event carries it.
class Rec {
public:
    // The setters below return the record itself, so a case builds its event data in one
    // expression: Rec("TLocationA").Time(70.0f).Unsolved(). Fields not set stay as sLevelInfo
    // initialises them.
    explicit Rec(const char* name) { mInfo.sName = name; }
    Rec& Time(float seconds)
    {
        mInfo.fTotalTime = seconds;
        return *this;
    }
    // Found below total means something was left hidden: a finish with (5, 6) sends the first
    // archaeologist's count back to 0, while (6, 6) keeps it.
    Rec& Observables(int found, int total)
    {
        mInfo.iObservablesFound = found;
        mInfo.iObservablesTotal = total;
        return *this;
    }
    Rec& Traces(int found, int total)
    {
        mInfo.iTracesFound = found;
        mInfo.iTracesTotal = total;
        return *this;
    }
    Rec& Unsolved()
    {
        mInfo.bUnsolved = true;
        return *this;
    }
    // Plays counts the earlier plays: 1 already marks a repeat, which the pair-matching rule
    // leaves out of its count.
    Rec& Plays(int plays)
    {
        mInfo.iPlays = plays;
        return *this;
    }
    // The stage just solved and its time; every other stage took 500 s.
    Rec& Stage(int index, float seconds)
    {
        // The fill comes first because it overwrites the whole array; done after the assignment it
        // would wipe the stage's own time. The 500 s lies far over the riddle's 80 s limit, so a
        // model reading the wrong entry, or adding the entries up, would fail a case meant to
        // count. The index is not checked and must lie within fStageTime.
        for (float& time : mInfo.fStageTime)
            time = 500.0f;
        mInfo.iStage = index;
        mInfo.fStageTime[index] = seconds;
        return *this;
    }
    Rec& ListTime(float seconds)
    {
        mInfo.fHiddenListTime = seconds;
        return *this;
    }
    const sLevelInfo& Info() const { return mInfo; }

private:
    sLevelInfo mInfo;
};

// One line of a script: the event, the data sent with it, and how many times in a row it is
// applied.
struct Step {
    StatsEvent event;
    // Held by value, because the scripts pass temporaries such as Rec("TLocationA").Time(70.0f),
    // which are gone once the initialiser ends; a reference here would dangle.
    Rec record;
    int times;
};

// Copies the record into the step, so one shared constant can serve many steps. The last argument
// repeats the event: On(E::ObservableFound, kA, 9) stands for nine observables.
Step On(StatsEvent event, const Rec& record, int times = 1)
{
    return Step{event, record, times};
}

using E = StatsEvent;
// Plain records for events where only the class name matters. They must stay above kRuleCases:
// both are built at start-up in the order they are written, and the table copies these records.
const Rec kA("TLocationA");
const Rec kSliders("SlidersMinigame");
const Rec kPipes("TRotateGame");
const Rec kPairs("TwoMatchingMinigame");
const Rec kRiddle("TRiddleGame");
const Rec kWheels("TMinigameWheels2D");
const Rec kLabyrinth("TLabirynth");
const Rec kTrap("TrapMiniGame");
const Rec kMelody("TH1OrderGame");
const Rec kBoard("TMemoBoard");

// One rule as data: the script is replayed on a fresh model, then the trophy with this id is
// compared with the expected text and the number of times it was earned. A new rule needs only a
// new entry in the table.
struct RuleCase {
    const char* label;
    int id;
    // Names and values as text, the form in which TrophyThresholds::Set takes them. A case sets
    // only what it needs; an empty list leaves the model on its defaults.
    std::vector<std::pair<const char*, const char*>> thresholds;
    std::vector<Step> script;
    const char* expected; // ModelTrophy::Describe
    int earns;            // times the script earns it
};

// The trophies the cases refer to, numbered as the model numbers them. Ids 1, 2, 15 and 18 have no
// name here; the tests below write 1 as a bare number.
enum Id { kArch1 = 0, kTrapId = 3, kSlidersId = 4, kLabyrinthId = 5, kTube = 6, kRiddleId = 7, kSounds = 8,
          kCrystals = 9, kFish = 10, kWheel = 11, kHunter1 = 12, kHunter2 = 13, kMaya1 = 14, kEagle = 16,
          kRunner = 17 };

// Where occurrences are limited, a trophy also fails once count plus occurrences to come drops
// below the number needed. The fish need 8 of 16: three solved stages give 3 with 13 to come, a
// wrong move puts the count back to 0, the spoilt stage leaves 12 to come and counts nothing, and
// the stage after a new start gives 1 with 11 to come. Limits are strict: a riddle stage of
// exactly 80 s fails although the 4 stages to come could still supply the 3 needed.
const RuleCase kRuleCases[] = {
    // Observables, traces, items.
    {"seven observables earn the first archaeologist, once", kArch1, {}, {On(E::ObservableFound, kA, 9)},
     "earned 7/7", 1},
    {"a location ended with an observable hidden starts the count over, without failing", kArch1, {},
     {On(E::ObservableFound, kA, 5), On(E::GameFinished, Rec("TLocationA").Observables(5, 6))}, "counting 0/7", 0},
    {"a location ended with every observable revealed keeps the count", kArch1, {},
     {On(E::ObservableFound, kA, 5), On(E::GameFinished, Rec("TLocationA").Observables(6, 6))}, "counting 5/7", 0},
    {"a location ended with a trace hidden fails the eagle eye for good, even at 3 of 4", kEagle, {},
     {On(E::TraceFound, kA, 3), On(E::GameFinished, Rec("TLocationA").Traces(3, 4)), On(E::TraceFound, kA, 2)},
     "failed 3/4", 0},
    {"a wrong item use starts the item count over", kMaya1, {},
     {On(E::CorrectItemAction, kA, 3), On(E::IncorrectItemAction, kA), On(E::CorrectItemAction, kA)},
     "counting 1/10", 0},
    // Locations' summed time.
    {"locations of 70 s and 40 s earn the runner", kRunner, {},
     {On(E::GameFinished, Rec("TLocationA").Time(70.0f)), On(E::GameFinished, Rec("TLocationB").Time(40.0f))},
     "earned 2/2, 110 s of 120 s", 1},
    {"locations of 70 s and 60 s reach the limit: the runner starts over", kRunner, {},
     {On(E::GameFinished, Rec("TLocationA").Time(70.0f)), On(E::GameFinished, Rec("TLocationB").Time(60.0f))},
     "counting 0/2, 0 s of 120 s", 0},
    {"the runner counts neither a location left unsolved, nor a minigame, nor another class", kRunner, {},
     {On(E::GameFinished, Rec("TLocationA").Time(70.0f).Unsolved()),
      On(E::GameFinished, Rec("SlidersMinigame").Time(10.0f)), On(E::GameFinished, Rec("TLocationX").Time(10.0f))},
     "counting 0/2, 0 s of 120 s", 0},
    {"the memory board counts as a location", kRunner, {}, {On(E::GameFinished, Rec("TMemoBoard").Time(10.0f))},
     "counting 1/2, 10 s of 120 s", 0},
    // A minigame's summed time.
    {"the wheels fail where the runner starts over, the sum showing the limit", kWheel,
     {{"TROPHIES_WHEEL_TIME", "120"}, {"TROPHIES_WHEEL_COUNT", "2"}},
     {On(E::MinigameSolved, Rec("TMinigameWheels2D").Time(70.0f)),
      On(E::MinigameSolved, Rec("TMinigameWheels2D").Time(60.0f))},
     "failed 0/2, 120 s of 120 s", 0},
    {"the wheels left unsolved fail; another minigame is not theirs", kWheel, {},
     {On(E::MinigameSolved, Rec("TRotateGame").Time(10.0f)), On(E::MinigameFailed, kWheels)},
     "failed 0/1, 300 s of 300 s", 0},
    // Each under a time, among the occurrences.
    {"one failed riddle stage of 12 occurrences for 12 fails the riddle at once", kRiddleId, {},
     {On(E::StageFailed, kRiddle)}, "failed 0/12, 11 to come", 0},
    {"the riddle times the stage just solved", kRiddleId,
     {{"TROPHIES_RIDDLE_COUNT", "3"}, {"TROPHIES_RIDDLE_OCCURS", "5"}},
     {On(E::StageSolved, Rec("TRiddleGame").Stage(0, 79.0f)), On(E::StageSolved, Rec("TRiddleGame").Stage(1, 20.0f))},
     "counting 2/3, 3 to come", 0},
    {"a riddle stage of exactly the limit fails", kRiddleId,
     {{"TROPHIES_RIDDLE_COUNT", "3"}, {"TROPHIES_RIDDLE_OCCURS", "5"}},
     {On(E::StageSolved, Rec("TRiddleGame").Stage(4, 80.0f))}, "failed 0/3, 4 to come", 0},
    {"a labyrinth solved in exactly the limit fails", kLabyrinthId, {},
     {On(E::MinigameSolved, Rec("TLabirynth").Time(120.0f))}, "failed 0/2, 1 to come", 0},
    {"two labyrinths under the limit earn it; the pipes are not its game", kLabyrinthId, {},
     {On(E::MinigameSolved, Rec("TLabirynth").Time(119.5f)), On(E::MinigameSolved, kPipes),
      On(E::MinigameSolved, Rec("TLabirynth").Time(5.0f))},
     "earned 2/2, 0 to come", 1},
    {"the occurrences run down in every state", kLabyrinthId, {},
     {On(E::MinigameSolved, Rec("TLabirynth").Time(200.0f)), On(E::MinigameSolved, kLabyrinth),
      On(E::MinigameFailed, kLabyrinth)},
     "failed 0/2, -1 to come", 0},
    {"the pipes, one solved of three, have no time limit in practice", kTube, {},
     {On(E::MinigameFailed, kPipes), On(E::MinigameSolved, Rec("TRotateGame").Time(1e30f))},
     "earned 1/1, 1 to come", 1},
    {"the pipes fail once the games to come cannot make up the count", kTube, {},
     {On(E::MinigameFailed, kPipes, 3)}, "failed 0/1, 0 to come", 0},
    // First-try pair-matching stages.
    {"a wrong move anywhere clears the fish count and spoils the stage; a new stage clears that", kFish, {},
     {On(E::StageSolved, kPairs, 3), On(E::IncorrectMove, kA), On(E::StageSolved, kPairs),
      On(E::StageStarted, kSliders), On(E::StageSolved, kPairs)},
     "counting 1/8, 11 to come", 0},
    {"a pair-matching stage played again is not counted", kFish, {},
     {On(E::StageSolved, Rec("TwoMatchingMinigame").Plays(1))}, "counting 0/8, 15 to come", 0},
    {"other minigames' stages are not the fish's occurrences", kFish, {},
     {On(E::StageSolved, kSliders, 20), On(E::StageSolved, kPipes)}, "counting 0/8, 16 to come", 0},
    {"the fish fail once the stages to come cannot make up the count, and then stay as they were", kFish,
     {{"TROPHIES_FISH_OCCURS", "8"}},
     {On(E::IncorrectMove, kPairs), On(E::StageSolved, kPairs), On(E::StageStarted, kPairs),
      On(E::StageSolved, kPairs), On(E::IncorrectMove, kPairs)},
     "failed 0/8, 7 to come, stage spoilt", 0},
    {"the fish earned keep their counters at a later wrong move", kFish,
     {{"TROPHIES_FISH", "2"}, {"TROPHIES_FISH_OCCURS", "4"}},
     {On(E::StageSolved, kPairs, 2), On(E::IncorrectMove, kPairs), On(E::StageSolved, kPairs)},
     "earned 2/2, 2 to come", 1},
    // Minigames solved without a retry or a wrong move.
    {"the trap master watches the trap only, and fails when it is left unsolved", kTrapId, {},
     {On(E::MinigameSolved, kTrap), On(E::MinigameSolved, kSliders), On(E::MinigameFailed, kTrap)}, "failed 1/2", 0},
    {"class names are compared whole and case-sensitively", kSlidersId, {},
     {On(E::MinigameSolved, kSliders), On(E::GameRestarted, Rec("slidersminigame")),
      On(E::GameRestarted, Rec("SlidersMinigame2")), On(E::MinigameFailed, kPipes)},
     "counting 1/3", 0},
    {"a restart of the sliders fails them", kSlidersId, {},
     {On(E::MinigameSolved, kSliders), On(E::GameRestarted, kSliders), On(E::MinigameSolved, kSliders, 3)},
     "failed 1/3", 0},
    {"the melody's correct moves count; another game's wrong move does not matter", kSounds,
     {{"TROPHIES_SOUNDS", "3"}},
     {On(E::CorrectMove, kMelody, 2), On(E::IncorrectMove, kBoard), On(E::CorrectMove, kBoard),
      On(E::CorrectMove, kMelody)},
     "earned 3/3", 1},
    {"a wrong move on the memory board fails the crystals", kCrystals, {},
     {On(E::CorrectMove, kBoard), On(E::IncorrectMove, kBoard), On(E::CorrectMove, kBoard, 3)}, "failed 1/3", 0},
    // Hidden-object lists.
    {"a slow list starts the hunter over; a list under a minute earns it", kHunter1, {},
     {On(E::HiddenListCompleted, Rec("TLocationA").ListTime(70.0f)),
      On(E::HiddenListCompleted, Rec("TLocationB").ListTime(59.0f))},
     "earned 1/1", 1},
    {"a list of exactly the limit starts the hunter over", kHunter1, {},
     {On(E::HiddenListCompleted, Rec("TLocationA").ListTime(60.0f))}, "counting 0/1", 0},
    {"a list left unfinished fails the master hunter", kHunter2, {},
     {On(E::HiddenListCompleted, Rec("TLocationA").ListTime(100.0f), 2), On(E::HiddenListUnfinished, kA)},
     "failed 0/3", 0},
    {"a slow list fails the master hunter", kHunter2, {},
     {On(E::HiddenListCompleted, Rec("TLocationA").ListTime(100.0f)),
      On(E::HiddenListCompleted, Rec("TLocationA").ListTime(300.0f))},
     "failed 0/3", 0},
};

TEST(TrophyModel, Rules)
{
    for (const RuleCase& c : kRuleCases) {
        // Thresholds and model are made anew for each case, so no count or failure carries over to
        // the next one.
        TrophyThresholds thresholds;
        for (const auto& [name, value] : c.thresholds)
            thresholds.Set(name, value);
        TrophyModel model(thresholds);
        int earns = 0;
        for (const Step& step : c.script) {
            for (int i = 0; i < step.times; ++i) {
                // Apply returns the ids the event has just earned. One event can move several
                // trophies, as both archaeologists count observables, so only the case's own id is
                // added up. Counting here also catches a trophy earned twice, which the final text
                // alone would not show.
                for (int id : model.Apply(step.event, step.record.Info()))
                    earns += id == c.id ? 1 : 0;
            }
        }
        // A fatal check, since the next line dereferences the result. It ends the whole test,
        // whereas a wrong text or a wrong earn count lets the remaining cases run.
        ASSERT_NE(model.Find(c.id), nullptr) << c.label;
        EXPECT_EQ(model.Find(c.id)->Describe(), c.expected) << c.label;
        EXPECT_EQ(earns, c.earns) << c.label;
    }
}

TEST(TrophyModel, ThresholdsTakeTheDefaultForWhatIsMissingOrOutOfRange)
{
    struct Case {
        const char* value; // null: missing
        int count;
        float seconds;
    };
    // The same text is read in two ways. As a count, "2.5" gives 2 and "1e50" gives 1, the digits
    // before the first other character, and a result below 1 takes the default 7. As seconds, 0 is
    // allowed, so "0" and "abc" both give 0, while a negative value takes the default 120. "1e50"
    // fits a double but not a float and is held at FLT_MAX; "1e400" is too large even for a double
    // and takes the default.
    const Case cases[] = {
        {nullptr, 7, 120.0f},  {"12", 12, 12.0f},   {"0", 7, 0.0f},         {"-3", 7, 120.0f},
        {"abc", 7, 0.0f},      {"2.5", 2, 2.5f},    {"1e50", 1, FLT_MAX},   {"1e400", 1, 120.0f},
        {"3.4028235e38", 3, FLT_MAX},
    };
    for (const Case& c : cases) {
        TrophyThresholds thresholds;
        if (c.value != nullptr)
            thresholds.Set("V", c.value);
        // A std::string must not be built from a null pointer, so the missing value gets a label
        // of its own.
        const std::string label = c.value ? c.value : "(missing)";
        EXPECT_EQ(thresholds.Count("V", 7), c.count) << label;
        EXPECT_EQ(thresholds.Seconds("V", 120.0f), c.seconds) << label;
    }
}

TEST(TrophyModel, TheEmptyThresholdsFileGivesTheTableDefaults)
{
    // The outer braces matter: with parentheses around TrophyThresholds() the line would declare a
    // function instead of a model.
    const TrophyModel model{TrophyThresholds()};
    // Fatal, because the loop below indexes the list up to 18.
    ASSERT_EQ(model.Trophies().size(), 19u);
    // Listed by id, as a new model keeps its trophies in that order. The texts also tell the kinds
    // of rule apart: "to come" belongs to trophies with limited occurrences, "s of" to those with
    // a summed time.
    const char* const expected[] = {
        "counting 0/7",  "counting 0/14", "counting 0/30", "counting 0/2", "counting 0/3",
        "counting 0/2, 2 to come", "counting 0/1, 3 to come", "counting 0/12, 12 to come", "counting 0/11",
        "counting 0/3", "counting 0/8, 16 to come", "counting 0/1, 0 s of 300 s", "counting 0/1", "counting 0/3",
        "counting 0/10", "counting 0/40", "counting 0/4", "counting 0/2, 0 s of 120 s", "counting 0/5, 0 s of 300 s"};
    for (int id = 0; id < 19; ++id) {
        EXPECT_EQ(model.Trophies()[id].id, id);
        EXPECT_EQ(model.Trophies()[id].Describe(), expected[id]) << id;
    }
    // Checked apart because Describe does not print a per-game limit. FLT_MAX is why even pipes
    // solved in 1e30 s earn the trophy.
    EXPECT_EQ(model.Find(kTube)->limit, FLT_MAX);
}

TEST(TrophyModel, TheRebuildKeepsTheEarnedFirstAndStartsTheOthersAfresh)
{
    TrophyModel model{TrophyThresholds()};
    // Ten correct item uses earn trophy 14 before trophy 0 is earned, so the order checked after
    // the rebuild can show that the moment of earning plays no part.
    for (int i = 0; i < 10; ++i)
        model.Apply(E::CorrectItemAction, kA.Info());
    model.Apply(E::TraceFound, kA.Info());
    // One trace of two found at the end of the location fails the eagle eye, which gives the
    // rebuild a failed trophy to replace.
    model.Apply(E::GameFinished, Rec("TLocationA").Traces(1, 2).Info());
    model.Apply(E::ObservableFound, kA.Info());
    for (int i = 0; i < 7; ++i)
        model.Apply(E::ObservableFound, kA.Info());
    // The starting point must hold first: without one earned and one failed trophy, the checks
    // after the rebuild would prove little.
    ASSERT_TRUE(model.Find(kArch1)->finished);
    ASSERT_TRUE(model.Find(kEagle)->failed);

    model.Rebuild();
    std::vector<int> order;
    for (const ModelTrophy& t : model.Trophies())
        order.push_back(t.id);
    // The earned trophies come first, in their old list order (0 before 14, though 14 was earned
    // earlier), then the fresh ones by id. From here on a trophy's place in the list is no longer
    // its id, so look it up with Find.
    EXPECT_EQ(order, (std::vector<int>{0, 14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18}));
    EXPECT_EQ(model.Find(kMaya1)->Describe(), "earned 10/10");
    EXPECT_EQ(model.Find(kArch1)->Describe(), "earned 7/7");
    EXPECT_EQ(model.Find(kEagle)->Describe(), "counting 0/4") << "failed, then fresh";
    EXPECT_EQ(model.Find(1)->Describe(), "counting 0/14") << "counting, then fresh";
}

// --- the witness on the real game ---------------------------------------------------------------

// A new player "Wit", made through the menu's name entry, as the main menu gives it its trophies.
std::shared_ptr<Brio::PlayerProfile> NewPlayer(PlayDriver& game)
{
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    // The menu must be on top before this, as the condition asks the top screen for its name
    // frame; typing before the frame is open would not reach it.
    game.FastForwardUntil([&] { return MenuOnTop(game).IsCreateFrameOpen(); }, "the create-profile frame", 3.0f);
    game.TypeText("Wit");
    game.PressKey(platform::keys::Enter);
    std::shared_ptr<Brio::PlayerProfile> player = Brio::GetCurrentPlayerProfile();
    // Thrown rather than asserted, because GoogleTest's fatal assertions only work in functions
    // returning void. The size check stops a test early when the player was made without its
    // trophies.
    if (!player || player->mTrophies.size() != 19u)
        throw PlayFailure("the new player has not the nineteen trophies");
    return player;
}

Brio::TrophyBase& TrophyOf(Brio::PlayerProfile& profile, int id)
{
    // FindTrophy gives a position, negative when the id is absent. Position and id part ways once
    // the list is rebuilt, so the id must not be used as an index.
    const int index = profile.FindTrophy(id);
    if (index < 0)
        throw PlayFailure("no trophy " + std::to_string(id));
    // The cast to a reference throws if the trophy is of another type. The reference does not keep
    // the trophy alive: after a rebuild it may belong to one the profile no longer holds.
    return dynamic_cast<Brio::TrophyBase&>(*profile.mTrophies[static_cast<std::size_t>(index)]);
}

TEST(TrophyWitness, HearsTheCollectorAndNamesEveryDifferenceFromTheRules)
{
    PlayDriver game;
    const std::shared_ptr<Brio::PlayerProfile> player = NewPlayer(game);
    const TrophyThresholds thresholds = TrophyThresholds::Read();
    // With -1 as the default, a threshold missing from the game's data fails here, since a trophy
    // cannot require -1.
    EXPECT_EQ(thresholds.Count("TROPHIES_MAYA1", -1), TrophyModel::Fresh(kMaya1, thresholds).required);
    const std::shared_ptr<TrophyWitness> witness = TrophyWitness::Attach(player);
    Brio::GameStatsCollector& stats = *player->GetStatsCollector();

    // A location (whose start saves the profile, which rewires its listeners) and its minigame.
    TestStatsGame location{1000001, "TLocationA"};
    TestStatsGame sliders{1000002, "SlidersMinigame"};
    stats.AttachGame(&location);
    stats.SetLevelParam1(2);
    const int maya = TrophyModel::Fresh(kMaya1, thresholds).required;
    // As many uses as the data asks for, so the trophy is earned whatever the threshold is.
    for (int i = 0; i < maya; ++i)
        stats.OnItemAction(true);
    stats.ObservableFound();
    stats.AttachGame(&sliders);
    stats.StageStarted();
    stats.StageResult(true);
    stats.MinigameResult(true);
    // The minigame is detached before its finish is reported, while the location stays attached
    // until the end of the test.
    stats.DetachGame(&sliders);
    stats.GameFinished(&sliders, true);
    stats.HiddenListEnded(true, 12.0f);
    // One event for each item use and eight from the other calls: 18 when ten uses are required.
    // Fatal, because agreement over events the witness did not hear would prove nothing.
    ASSERT_EQ(witness->Events().size(), 8u + static_cast<std::size_t>(maya)) << witness->DescribeEvents();
    EXPECT_TRUE(TrophyOf(*player, kMaya1).bFinished);
    EXPECT_EQ(witness->Differences(thresholds), "") << witness->DescribeEvents();

    // A counter the rules do not give is named.
    auto& arch = dynamic_cast<Brio::ProgressTrophy&>(TrophyOf(*player, kArch1));
    // The single observable found above gives 1, so this makes the profile's count 2 while the
    // rules still give 1.
    ++arch.iTotal;
    EXPECT_EQ(witness->Differences(thresholds),
              "trophy 0: the profile's is counting 2/" + std::to_string(arch.iRequired) + ", the rules give counting 1/" +
                  std::to_string(arch.iRequired) + "\n");
    // Put back before the snapshot, or the planted difference would turn up in the comparisons
    // that follow.
    --arch.iTotal;

    // The end of the game: the earned trophy kept, the others afresh; the location's finish
    // then counts for the fresh ones.
    const TrophySnapshot before = witness->Snapshot();
    // A copy of the shared pointers taken before the rebuild. It keeps the replaced trophies
    // alive, so that one of them can be made to listen again further down.
    std::vector<std::shared_ptr<Brio::Trophy>> erased = player->mTrophies;
    Brio::RebuildUnfinishedTrophies(player);
    stats.GameFinished(&location, true);
    EXPECT_EQ(witness->DifferencesAfterEnd(before, thresholds), "") << witness->DescribeEvents(before.eventsHeard);

    // An erased trophy that still listens is earned beside its fresh successor.
    for (const auto& trophy : erased) {
        // Only trophy 1 is wired back, so the difference to be named comes from a single
        // duplicate.
        if (trophy->GetID() == 1)
            stats.AddListener(trophy);
    }
    const int arch2 = TrophyModel::Fresh(1, thresholds).required;
    // Enough observables for the fresh trophy to go from 0 to earned, while the erased one hears
    // the same events.
    for (int i = 0; i < arch2; ++i)
        stats.ObservableFound();
    const std::string after = witness->DifferencesAfterEnd(before, thresholds);
    // Only the fixed wording is looked for, once for what was earned against what the profile
    // gained and once for what the trophies gave; the figures around it may change with the data.
    EXPECT_NE(after.find(": the rules earn (0 points); the profile gained"), std::string::npos) << after;
    EXPECT_NE(after.find("since the snapshot the trophies gave"), std::string::npos) << after;
    // The location is a local object, destroyed before the player and its collector, so it is
    // detached while it still exists.
    stats.DetachGame(&location);
}

} // namespace
} // namespace BrioTest
