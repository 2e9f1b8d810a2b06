#pragma once

// The trophies of a run checked against their rules. A witness hears every statistics event the
// current profile's collector sends from its attachment on; a model of the nineteen trophies,
// written from the rules alone, replays what was heard with the thresholds the data gives, and
// its trophies are compared with the profile's: state, counters, the order of the list, and the
// notices and points each event earned.
//
//     auto witness = TrophyWitness::Attach(profile);   // a new profile, before "Play"
//     ...                                               // the run
//     EXPECT_EQ(witness->Differences(thresholds), "");
//     const TrophySnapshot before = witness->Snapshot();
//     ...                                               // the end of the game
//     EXPECT_EQ(witness->DifferencesAfterEnd(before, thresholds), "");

#include "framework/profiles/StatsListener.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Brio {
class PlayerProfile;
class Trophy;
class sNewTrophyInfo;
} // namespace Brio

namespace BrioTest {

// The sixteen statistics events, in the order of the listener interface.
enum class StatsEvent {
    ObservableFound,
    TraceFound,
    GameRestarted,
    GameFinished,
    GameStarted,
    IncorrectMove,
    CorrectMove,
    CorrectItemAction,
    IncorrectItemAction,
    StageStarted,
    StageFailed,
    StageSolved,
    MinigameFailed,
    MinigameSolved,
    HiddenListCompleted,
    HiddenListUnfinished,
};
const char* StatsEventName(StatsEvent event);

// The thresholds of the trophies: the variables of the thresholds file by name, as text. A
// variable that is missing, a count below 1 (or no number) and a time below 0 give the rule's
// default; a time beyond the float range is the largest float.
class TrophyThresholds {
public:
    // "properties\Trophies.xml" as the running game reads it; no variables when it cannot be read.
    static TrophyThresholds Read();

    void Set(const std::string& name, const std::string& value) { mValues[name] = value; }
    int Count(const std::string& name, int def) const;
    float Seconds(const std::string& name, float def) const;

private:
    std::map<std::string, std::string> mValues;
};

// What a trophy of the rules is: how it counts, and the game it watches.
enum class TrophyRule {
    Observables,    // observables revealed; a game ended with one hidden starts over
    ItemUses,       // held items used correctly; a wrong use starts over
    Traces,         // traces revealed; a game ended with one hidden fails
    SolvedNoRetry,  // the watched minigame solved; a restart or one left unsolved fails
    NoWrongMove,    // correct moves of the watched game; a wrong move, restart or one left fails
    FirstTryStages, // pair-matching stages solved at the first try without a wrong move
    LocationsSum,   // locations solved, their summed time under a limit; over it starts over
    MinigameSum,    // the watched minigame solved, summed time under a limit; over it fails
    MinigameEach,   // the watched minigame solved, each under a limit, among the occurrences
    StageEach,      // the watched minigame's stages solved, each under a limit, among them
    ListUnder,      // a hidden-object list under a limit; a slow one starts over
    AllListsUnder,  // hidden-object lists, each under a limit; a slow or unfinished one fails
};

// A trophy of the model: its thresholds and its state.
struct ModelTrophy {
    int id = 0;
    TrophyRule rule = TrophyRule::Observables;
    std::string game;       // the class name of the game it watches, when it watches one
    int required = 0;       // count to reach
    float limit = 0.0f;     // seconds (sum or each), for the timed rules
    int occurs = 0;         // occurrences still to come, for the rules that have them
    int total = 0;
    float sum = 0.0f;       // summed seconds, for the summing rules
    bool stageSpoilt = false; // a wrong move since the stage started (first-try stages)
    bool finished = false;
    bool failed = false;

    bool Done() const { return finished || failed; }
    bool HasOccurrences() const;
    bool Sums() const { return rule == TrophyRule::LocationsSum || rule == TrophyRule::MinigameSum; }
    // "counting 3/7", "earned 7/7", "failed 2/4, 40 s of 120 s", ...
    std::string Describe() const;
};

// The nineteen trophies following their rules.
class TrophyModel {
public:
    explicit TrophyModel(const TrophyThresholds& thresholds);

    // The event with the record as the trophies heard it; the ids earned by it, in list order.
    std::vector<int> Apply(StatsEvent event, const Brio::sLevelInfo& record);
    // The end of the game: the earned trophies stay in their order, every other starts afresh
    // after them, by id.
    void Rebuild();

    // In list order.
    const std::vector<ModelTrophy>& Trophies() const { return mTrophies; }
    const ModelTrophy* Find(int id) const;

    static constexpr int kTrophyCount = 19;
    // The trophy of that id as a new profile has it.
    static ModelTrophy Fresh(int id, const TrophyThresholds& thresholds);

private:
    void Succeed(ModelTrophy& t, std::vector<int>& earned);
    static void Fail(ModelTrophy& t);
    static void Reset(ModelTrophy& t);
    void CountOne(ModelTrophy& t, std::vector<int>& earned);
    void AddTime(ModelTrophy& t, float seconds, bool hard, std::vector<int>& earned);
    void CountOneUnder(ModelTrophy& t, float seconds, bool overFails, std::vector<int>& earned);
    void Apply(ModelTrophy& t, StatsEvent event, const Brio::sLevelInfo& record, std::vector<int>& earned);

    TrophyThresholds mThresholds;
    std::vector<ModelTrophy> mTrophies;
};

// One event as heard: the record as it was then, what the trophies did with it.
struct HeardEvent {
    StatsEvent event;
    Brio::sLevelInfo record; // pGame cleared: the game may be gone
    // The profile's points grew by this while the event was told (only trophies add points then).
    int pointsGained = 0;
    // The names of the trophy notices queued while it was told.
    std::vector<std::wstring> notices;
    // The profile's trophy list was replaced by other trophies before this event.
    bool listReplacedBefore = false;
};

// The profile's trophies at one moment of the run.
struct TrophySnapshot {
    // By id: the state as the model describes it.
    std::map<int, ModelTrophy> trophies;
    std::vector<int> order; // ids in list order
    int points = 0;
    std::size_t eventsHeard = 0;
};

// The profile's trophies read as the model's (state and counters), in list order; a trophy that
// is not one of the game's shows as id -1.
std::vector<ModelTrophy> ReadProfileTrophies(const Brio::PlayerProfile& profile);

// Every difference between the model's trophies and the profile's, one line each: state,
// counters, occurrences, list order. Empty when they agree.
std::string CompareTrophies(const std::vector<ModelTrophy>& model, const std::vector<ModelTrophy>& profile);

class TrophyWitness {
public:
    // Watches the profile's statistics collector from now on, through the collector's watchers
    // (which the profile's rewiring of its listeners leaves in place). The model starts with
    // fresh trophies: attach to a new profile.
    static std::shared_ptr<TrophyWitness> Attach(const std::shared_ptr<Brio::PlayerProfile>& profile);
    // Stops watching.
    ~TrophyWitness();
    TrophyWitness(const TrophyWitness&) = delete;
    TrophyWitness& operator=(const TrophyWitness&) = delete;

    const std::vector<HeardEvent>& Events() const { return mEvents; }
    // The model replayed over every event heard so far; a replacement of the trophy list is the
    // end-of-game rebuild, at its place among the events (or at the end when no event followed).
    TrophyModel Replay(const TrophyThresholds& thresholds) const;

    // Every difference between the model and the profile, one line each: the trophies (state,
    // counters, order), and for each event the notices queued and the points gained against
    // the trophies the model earned with it. Empty when they agree.
    std::string Differences(const TrophyThresholds& thresholds) const;

    // The profile's trophies and points now, and how many events were heard.
    TrophySnapshot Snapshot() const;
    // After the end of the game, against a snapshot taken before it: the trophies earned by then
    // kept with their state and in their order, the others started afresh (then counting only
    // what came after the rebuild), the points grown within events by exactly the points of the
    // trophies earned since, and none of the earned ones earned again. Differences() is part of
    // it. Empty when all holds.
    std::string DifferencesAfterEnd(const TrophySnapshot& before, const TrophyThresholds& thresholds) const;

    // One line per event heard: "412 OnMinigameSolved TRotateGame (12.3 s)".
    std::string DescribeEvents(std::size_t from = 0) const;

private:
    class Opening;
    class Closing;

    TrophyWitness() = default;
    void Open(Brio::sLevelInfo& record);
    void Close(StatsEvent event, Brio::sLevelInfo& record);
    bool ListReplaced() const;
    std::vector<std::shared_ptr<Brio::Trophy>> ListNow() const;
    std::wstring NameOf(int id) const;
    int PointsOf(int id) const;

    std::weak_ptr<Brio::PlayerProfile> mProfile;
    std::vector<HeardEvent> mEvents;
    // At the opening of the event being told: the points, the queued notices, the list.
    int mPointsBefore = 0;
    std::vector<const Brio::sNewTrophyInfo*> mNoticesBefore;
    std::vector<boost::shared_ptr<Brio::sNewTrophyInfo>>* mNoticeQueue = nullptr;
    // Held, so that no new trophy takes the place of one erased.
    std::vector<std::shared_ptr<Brio::Trophy>> mList;
    bool mListReplaced = false;
};

} // namespace BrioTest
