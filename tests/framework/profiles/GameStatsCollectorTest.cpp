/*
 * Runs short scripts of calls against a GameStatsCollector and compares both the order in which
 * its listeners are told and the counters left in its sLevelInfo records. Attaching a game makes
 * its record current, later reports go to that record, and detaching hands the role back to a game
 * attached earlier. The recorders write prefixed lines into one shared log, so the log shows which
 * listener heard an event and in what order. The probe reaches the records, the current record and
 * the active games directly. Records are found by game id and stay after their game has been
 * detached.
 */
#include "framework/profiles/GameStatsCollector.h"

#include "support/StatsRecording.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Brio {

namespace {

using BrioTest::StatsRecorder;
using BrioTest::TestStatsGame;
using Log = std::vector<std::string>;
using Probe = GameStatsCollectorProbe;

// A collector wired as a profile wires it: the primary listener and one trophy, both writing
// into one log; a location and two minigames to report about.
struct Stats {
    // The primary listener is handed over as a plain pointer to a member, the trophy as a shared
    // pointer. Both recorders write into log, which is declared before them and so is built first
    // and destroyed last.
    Stats()
    {
        collector.SetPrimaryListener(&primary);
        collector.AddListener(trophy);
    }

    // Each event as the primary listener and then the trophy hear it.
    static Log Both(const Log& events)
    {
        // One expected event becomes two lines: "OnGameStarted X" turns into
        // "primary.OnGameStarted X" followed by "trophy.OnGameStarted X". Comparing the whole log
        // therefore also checks that the primary is told first.
        Log log;
        for (const std::string& event : events) {
            log.push_back("primary." + event);
            log.push_back("trophy." + event);
        }
        return log;
    }

    // Looks the record up by the game's id, whether or not the game is still active. A missing
    // record fails the test, but the shared empty record is returned so that the caller's
    // remaining checks run without a null dereference.
    sLevelInfo& RecordOf(const StatsGame& game)
    {
        sLevelInfo* record = Probe::Record(collector, game.GetGameId());
        EXPECT_NE(record, nullptr) << game.GetClassName();
        static sLevelInfo none;
        return record != nullptr ? *record : none;
    }
    // Gives the address of the current record, or null when no game is active. Tests compare it
    // with the address from RecordOf, so it is identity that counts, not equal contents.
    const sLevelInfo* Current() const { return Probe::Current(collector).get(); }

    Log log;
    GameStatsCollector collector;
    StatsRecorder primary{log, "primary."};
    std::shared_ptr<StatsRecorder> trophy = std::make_shared<StatsRecorder>(log, "trophy.");
    TestStatsGame location{1, "TLocationA"};
    TestStatsGame sliders{2, "SlidersMinigame"};
    TestStatsGame wheels{3, "TMinigameWheels2D"};
};

// Runs a table of scripts, with a fresh Stats for each, so no record or log line carries over from
// one case to the next.
TEST(StatsCollector, EventScripts)
{
    // The script drives the collector, events is the full list expected from it, and check looks
    // at the state left behind. A call that should be silent is tested by its absence from events.
    struct Case {
        const char* name;
        std::function<void(Stats&)> script;
        Log events;  // as each listener hears them, primary first
        std::function<void(Stats&)> check;
    };
    const Case cases[] = {
        {"a minigame over a location takes the events and the time, then the location goes on",
         [](Stats& t) {
             // The location gets 1.0 before the minigame covers it and 0.5 after the minigame
             // leaves, 1.5 in all. The 2.0 in between goes to the minigame alone.
             t.collector.AttachGame(&t.location);
             t.collector.AddTime(1.0f);
             t.collector.AttachGame(&t.sliders);
             t.collector.AddTime(2.0f);
             t.collector.OnMove(true);
             t.collector.OnMove(false);
             t.collector.StageResult(true);
             t.collector.DetachGame(&t.sliders);
             t.collector.AddTime(0.5f);
             t.collector.OnItemAction(false);
             t.collector.OnItemAction(true);
         },
         {"OnGameStarted TLocationA", "OnGameStarted SlidersMinigame", "OnCorrectMove SlidersMinigame",
          "OnIncorrectMove SlidersMinigame", "OnStageSolved SlidersMinigame", "OnIncorrectItemAction TLocationA",
          "OnCorrectItemAction TLocationA"},
         [](Stats& t) {
             EXPECT_EQ(t.Current(), &t.RecordOf(t.location));
             EXPECT_EQ(Probe::Active(t.collector).size(), 1u);
             EXPECT_FLOAT_EQ(t.RecordOf(t.location).fTotalTime, 1.5f);
             EXPECT_FLOAT_EQ(t.RecordOf(t.location).fStageTime[0], 1.5f);
             EXPECT_FLOAT_EQ(t.RecordOf(t.sliders).fTotalTime, 2.0f);
             // Solving the stage moved the minigame from stage 0 to 1. The location below it stays
             // at 0, which is why its whole 1.5 lies in fStageTime[0].
             EXPECT_EQ(t.RecordOf(t.sliders).iStage, 1);
             EXPECT_EQ(t.RecordOf(t.location).iStage, 0);
         }},
        {"the same minigame opened again goes on with its record",
         [](Stats& t) {
             t.collector.AttachGame(&t.location);
             t.collector.AttachGame(&t.sliders);
             t.collector.StageResult(true);
             t.collector.DetachGame(&t.sliders);
             // Attaching again after a detach tells OnGameStarted a second time but finds the old
             // record, whose stage index is already 1. The 3.0 that follows is therefore added to
             // fStageTime[1].
             t.collector.AttachGame(&t.sliders);
             t.collector.AddTime(3.0f);
         },
         {"OnGameStarted TLocationA", "OnGameStarted SlidersMinigame", "OnStageSolved SlidersMinigame",
          "OnGameStarted SlidersMinigame"},
         [](Stats& t) {
             EXPECT_EQ(Probe::RecordCount(t.collector), 2u);
             EXPECT_EQ(t.Current(), &t.RecordOf(t.sliders));
             EXPECT_FLOAT_EQ(t.RecordOf(t.sliders).fStageTime[1], 3.0f);
             // Entry 0 is the location's start, 1 and 3 are the two starts of the minigame, and 2
             // is the solved stage. Equal pointers show that the second start did not make a new
             // record.
             EXPECT_EQ(t.primary.records[1], t.primary.records[3]);
         }},
        {"six stages solved: the index stops at 4 and later stages add to the last entry",
         [](Stats& t) {
             t.collector.AttachGame(&t.wheels);
             // The six rounds add 1, 2, 3, 4, 5 and 6. After the fourth solved stage the index is
             // 4 and stays there, so the last two rounds share entry 4, which ends at 5 + 6 = 11.
             for (int stage = 0; stage < 6; ++stage) {
                 t.collector.StageStarted();
                 t.collector.AddTime(1.0f + stage);
                 t.collector.StageResult(true);
             }
         },
         {"OnGameStarted TMinigameWheels2D", "OnStageStarted TMinigameWheels2D", "OnStageSolved TMinigameWheels2D",
          "OnStageStarted TMinigameWheels2D", "OnStageSolved TMinigameWheels2D", "OnStageStarted TMinigameWheels2D",
          "OnStageSolved TMinigameWheels2D", "OnStageStarted TMinigameWheels2D", "OnStageSolved TMinigameWheels2D",
          "OnStageStarted TMinigameWheels2D", "OnStageSolved TMinigameWheels2D", "OnStageStarted TMinigameWheels2D",
          "OnStageSolved TMinigameWheels2D"},
         [](Stats& t) {
             const sLevelInfo& record = t.RecordOf(t.wheels);
             EXPECT_EQ(record.iStage, 4);
             const float expected[5] = {1, 2, 3, 4, 5 + 6};
             for (int i = 0; i < 5; ++i)
                 EXPECT_FLOAT_EQ(record.fStageTime[i], expected[i]) << i;
             // Each solved stage is heard with its own index and time.
             const std::vector<int> solvedAt = {t.primary.seen[2].iStage, t.primary.seen[4].iStage,
                                                t.primary.seen[6].iStage, t.primary.seen[8].iStage,
                                                t.primary.seen[10].iStage, t.primary.seen[12].iStage};
             // Event 0 is the game's start and the rounds then give a started and a solved event
             // in turn, so the solved ones sit at 2, 4, up to 12. The first is heard with index 0,
             // so listeners are told before the index moves on.
             EXPECT_EQ(solvedAt, (std::vector<int>{0, 1, 2, 3, 4, 4}));
             EXPECT_FLOAT_EQ(t.primary.seen[12].fStageTime[4], 11.0f);
         }},
        {"a stage failed and the minigame's end",
         [](Stats& t) {
             t.collector.AttachGame(&t.sliders);
             t.collector.StageResult(false);
             t.collector.MinigameResult(false);
             t.collector.MinigameResult(true);
             // TimeUp reaches no listener here, although a game is active: the expected list ends
             // with the solved minigame.
             t.collector.TimeUp();
         },
         {"OnGameStarted SlidersMinigame", "OnStageFailed SlidersMinigame", "OnMinigameFailed SlidersMinigame",
          "OnMinigameSolved SlidersMinigame"},
         [](Stats& t) { EXPECT_EQ(t.RecordOf(t.sliders).iStage, 0); }},
        {"finishing counts on the game's own record, not the current one",
         [](Stats& t) {
             t.collector.AttachGame(&t.location);
             t.collector.AttachGame(&t.sliders);
             // The location is no longer current, since the minigame was attached over it, yet
             // these three calls must land on the location's record. The first two add a play
             // each; the third, unsolved, adds none and sets bUnsolved.
             t.collector.GameFinished(&t.location, true);
             t.collector.GameFinished(&t.location, true);
             t.collector.GameFinished(&t.location, false);
         },
         {"OnGameStarted TLocationA", "OnGameStarted SlidersMinigame", "OnGameFinished TLocationA",
          "OnGameFinished TLocationA", "OnGameFinished TLocationA"},
         [](Stats& t) {
             const sLevelInfo& record = t.RecordOf(t.location);
             EXPECT_EQ(record.iPlays, 2);
             EXPECT_TRUE(record.bUnsolved);
             // seen holds the record's values as they were at the event, while records holds
             // pointers to the live record. Entries 0 and 1 are the starts, so 3 is the second
             // finish, heard with iPlays already at 2.
             EXPECT_FALSE(t.primary.seen[3].bUnsolved) << "solved twice: not unsolved";
             EXPECT_EQ(t.primary.seen[3].iPlays, 2);
             EXPECT_EQ(t.RecordOf(t.sliders).iPlays, 0);
             EXPECT_EQ(t.Current(), &t.RecordOf(t.sliders));
         }},
        {"a restart counts as a play",
         [](Stats& t) {
             t.collector.AttachGame(&t.location);
             t.collector.GameRestarted();
         },
         {"OnGameStarted TLocationA", "OnGameRestarted TLocationA"},
         [](Stats& t) { EXPECT_EQ(t.RecordOf(t.location).iPlays, 1); }},
        {"hidden-object lists keep the time of the last one that ended",
         [](Stats& t) {
             t.collector.AttachGame(&t.location);
             t.collector.HiddenListEnded(true, 40.0f);
             t.collector.HiddenListEnded(false, 12.5f);
         },
         {"OnGameStarted TLocationA", "OnHiddenListCompleted TLocationA", "OnHiddenListUnfinished TLocationA"},
         [](Stats& t) {
             // The first time survives in the values copied at that event. In the record itself
             // the second list has replaced 40.0 with 12.5; the times are not added up.
             EXPECT_FLOAT_EQ(t.primary.seen[1].fHiddenListTime, 40.0f);
             EXPECT_FLOAT_EQ(t.RecordOf(t.location).fHiddenListTime, 12.5f);
         }},
        {"observables and traces, with the totals the location gives",
         [](Stats& t) {
             t.collector.AttachGame(&t.location);
             // The two parameters become the record's totals for observables and traces. They are
             // stored without an event, so the list below goes straight from the start to the
             // first find.
             t.collector.SetLevelParam1(5);
             t.collector.SetLevelParam2(3);
             t.collector.ObservableFound();
             t.collector.TraceFound();
             t.collector.TraceFound();
         },
         {"OnGameStarted TLocationA", "OnObservableFound TLocationA", "OnTraceFound TLocationA",
          "OnTraceFound TLocationA"},
         [](Stats& t) {
             const sLevelInfo& record = t.RecordOf(t.location);
             EXPECT_EQ(record.iObservablesTotal, 5);
             EXPECT_EQ(record.iTracesTotal, 3);
             EXPECT_EQ(record.iObservablesFound, 1);
             EXPECT_EQ(record.iTracesFound, 2);
             EXPECT_EQ(t.primary.seen[1].iObservablesFound, 1) << "counted before it is told";
         }},
        {"the same location class made twice has two records",
         [](Stats& t) {
             // The game is still attached when the script returns, so it is static to outlive the
             // lambda. It shares its class name with location but has id 4 instead of 1, and the
             // id decides which record is used.
             static TestStatsGame again(4, "TLocationA");
             t.collector.AttachGame(&t.location);
             t.collector.AddTime(2.0f);
             t.collector.DetachGame(&t.location);
             t.collector.AttachGame(&again);
             t.collector.AddTime(1.0f);
         },
         {"OnGameStarted TLocationA", "OnGameStarted TLocationA"},
         [](Stats& t) {
             EXPECT_EQ(Probe::RecordCount(t.collector), 2u);
             EXPECT_NE(t.primary.records[0], t.primary.records[1]);
             EXPECT_FLOAT_EQ(t.primary.records[0]->fTotalTime, 2.0f);
             EXPECT_FLOAT_EQ(t.primary.records[1]->fTotalTime, 1.0f);
             EXPECT_EQ(t.primary.records[1]->iGameId, 4);
         }},
        {"no game active: the reports change nothing and tell nobody",
         [](Stats& t) {
             t.collector.AddTime(1.0f);
             t.collector.SetLevelParam1(5);
             t.collector.SetLevelParam2(5);
             t.collector.ObservableFound();
             t.collector.TraceFound();
             t.collector.GameRestarted();
             // Finishing a game that was never attached must not create a record for it; the check
             // below expects a count of 0.
             t.collector.GameFinished(&t.location, true);
             t.collector.OnMove(true);
             t.collector.OnItemAction(true);
             t.collector.StageStarted();
             t.collector.StageResult(true);
             t.collector.StageResult(false);
             t.collector.MinigameResult(true);
             t.collector.HiddenListEnded(true, 1.0f);
             t.collector.TimeUp();
             t.collector.DetachGame(&t.location);
             // Null games are accepted by attach, detach and finish alike and leave no trace.
             t.collector.AttachGame(nullptr);
             t.collector.DetachGame(nullptr);
             t.collector.GameFinished(nullptr, true);
         },
         {},
         [](Stats& t) {
             EXPECT_EQ(Probe::RecordCount(t.collector), 0u);
             EXPECT_EQ(t.Current(), nullptr);
         }},
        {"after the last game left, reports go nowhere; a game attached twice is told once",
         [](Stats& t) {
             t.collector.AttachGame(&t.location);
             // The second attach neither tells a start nor adds another level: the list has one
             // OnGameStarted, and no game is active after the detaches. The surplus detach is
             // ignored.
             t.collector.AttachGame(&t.location);
             t.collector.DetachGame(&t.location);
             t.collector.DetachGame(&t.location);
             t.collector.AddTime(1.0f);
             t.collector.OnMove(true);
         },
         {"OnGameStarted TLocationA"},
         [](Stats& t) {
             EXPECT_EQ(t.Current(), nullptr);
             EXPECT_TRUE(Probe::Active(t.collector).empty());
             // The record outlives the detach and can still be looked up, and the time reported
             // afterwards was not added to it.
             EXPECT_FLOAT_EQ(t.RecordOf(t.location).fTotalTime, 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stats t;
        c.script(t);
        EXPECT_EQ(t.log, Stats::Both(c.events));
        // The bound covers both lists, so a listener that missed events fails the log comparison
        // above instead of causing a read past the end.
        for (std::size_t i = 0; i < t.primary.records.size() && i < t.trophy->records.size(); ++i)
            EXPECT_EQ(t.primary.records[i], t.trophy->records[i]) << "both hear the same record";
        c.check(t);
    }
}

// Attaches a game, lets it be destroyed without a detach, and then continues under the same id
// with a different object.
TEST(StatsCollector, GamesAreKnownByTheirIdNeverByTheirAddress)
{
    Stats t;
    {
        // A game that is gone leaves its record; nothing of the game itself is read again.
        TestStatsGame shortLived(7, "TwoMatchingMinigame");
        t.collector.AttachGame(&shortLived);
    }
    // The destroyed game is still the active one, so the time and the move are booked on record 7
    // and the event names the game from what the collector kept.
    t.collector.AddTime(1.0f);
    t.collector.OnMove(true);
    TestStatsGame sameId(7, "TwoMatchingMinigame");
    t.collector.AttachGame(&sameId);
    EXPECT_EQ(Probe::Active(t.collector).size(), 1u) << "already active under its id";
    // The second object was never added as a game of its own, yet finishing and detaching through
    // it work because its id is 7 too. iPlays becomes 1 on the record that already holds the 1.0
    // of time.
    t.collector.GameFinished(&sameId, true);
    EXPECT_EQ(Probe::Record(t.collector, 7)->iPlays, 1);
    EXPECT_FLOAT_EQ(Probe::Record(t.collector, 7)->fTotalTime, 1.0f);
    EXPECT_STREQ(Probe::Record(t.collector, 7)->sName, "TwoMatchingMinigame");
    t.collector.DetachGame(&sameId);
    EXPECT_TRUE(Probe::Active(t.collector).empty());
    EXPECT_EQ(t.log, Stats::Both({"OnGameStarted TwoMatchingMinigame", "OnCorrectMove TwoMatchingMinigame",
                                  "OnGameFinished TwoMatchingMinigame"}));
}

TEST(StatsCollector, DetachingAGameBelowTheTopKeepsTheTopCurrent)
{
    Stats t;
    t.collector.AttachGame(&t.location);
    t.collector.AttachGame(&t.sliders);
    t.collector.AttachGame(&t.wheels);
    // Removing the middle one of three active games must leave the current record alone. It must
    // also be gone for good: when the top game leaves next, the location becomes current, not the
    // removed minigame.
    t.collector.DetachGame(&t.sliders);
    EXPECT_EQ(t.Current(), &t.RecordOf(t.wheels));
    t.collector.DetachGame(&t.wheels);
    EXPECT_EQ(t.Current(), &t.RecordOf(t.location));
}

// A listener that leaves the game it is told about.
class Leaver : public StatsListener {
public:
    // Keeps references, so the collector and the game must both outlive this listener.
    Leaver(GameStatsCollector& collector, StatsGame& game) : mCollector(collector), mGame(game) {}
    void OnCorrectMove(sLevelInfo& record) override
    {
        mCollector.DetachGame(&mGame);
        // Writes to the record after its game has been detached. This works only if detaching
        // leaves the record in place, and the test finds the 10 in it afterwards.
        record.iPlays += 10;
    }

private:
    GameStatsCollector& mCollector;
    StatsGame& mGame;
};

TEST(StatsCollector, AListenerMayEndTheGameItHearsAbout)
{
    Stats t;
    // The trophy is taken out and added again after the Leaver, so that it is told when the game
    // has already been left.
    t.collector.ClearListeners();
    t.collector.AddListener(std::make_shared<Leaver>(t.collector, t.location));
    t.collector.AddListener(t.trophy);
    t.collector.AttachGame(&t.location);
    t.collector.OnMove(true);
    EXPECT_EQ(t.Current(), nullptr);
    EXPECT_EQ(t.RecordOf(t.location).iPlays, 10);
    // The detach in the middle of the event changes the current record to none, but the remaining
    // listener is still given the record the event began with.
    EXPECT_EQ(t.trophy->records.back(), &t.RecordOf(t.location)) << "the last listener still hears it";
}

TEST(StatsCollector, ListenersWithoutPrimaryAndAfterClearing)
{
    Stats t;
    // A second collector without a primary listener. The recorders from Stats are reused, so its
    // events land in the same log.
    GameStatsCollector bare;
    bare.AddListener(t.trophy);
    bare.AttachGame(&t.location);
    EXPECT_EQ(t.log, (Log{"trophy.OnGameStarted TLocationA"})) << "told without a primary listener";

    // Clearing drops the trophy, so the next start is heard by the newly set primary alone.
    bare.ClearListeners();
    bare.SetPrimaryListener(&t.primary);
    bare.AttachGame(&t.sliders);
    EXPECT_EQ(t.log, (Log{"trophy.OnGameStarted TLocationA", "primary.OnGameStarted SlidersMinigame"}));
}

TEST(StatsCollector, WatchersHearEveryEventFirstAndLastAndStayWhenTheListIsCleared)
{
    Stats t;
    auto first = std::make_shared<StatsRecorder>(t.log, "first.");
    auto last = std::make_shared<StatsRecorder>(t.log, "last.");
    // The first watcher is told ahead of the primary and the last one after the listeners in the
    // list, which gives the order first, primary, trophy, last.
    t.collector.SetWatchers(first, last);
    t.collector.AttachGame(&t.location);
    // Takes away the trophy only; the primary and both watchers still hear the incorrect move.
    t.collector.ClearListeners();
    t.collector.OnMove(false);
    EXPECT_EQ(t.log, (Log{"first.OnGameStarted TLocationA", "primary.OnGameStarted TLocationA",
                          "trophy.OnGameStarted TLocationA", "last.OnGameStarted TLocationA",
                          "first.OnIncorrectMove TLocationA", "primary.OnIncorrectMove TLocationA",
                          "last.OnIncorrectMove TLocationA"}));

    // Null pointers remove both watchers. The log is emptied afterwards, so the last comparison
    // covers just the one move, heard by the primary.
    t.collector.SetWatchers(nullptr, nullptr);
    t.log.clear();
    t.collector.OnMove(true);
    EXPECT_EQ(t.log, (Log{"primary.OnCorrectMove TLocationA"}));
}

} // namespace
} // namespace Brio
