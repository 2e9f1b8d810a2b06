#pragma once

// The statistics collector as tests see it: its records and wiring, a game that tells only
// its id and class name, and a listener that writes every event it hears into a log.

#include "framework/profiles/GameStatsCollector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brio {

struct GameStatsCollectorProbe {
    static const std::vector<std::shared_ptr<StatsListener>>& Listeners(const GameStatsCollector& c)
    {
        return c.m_listeners;
    }
    static StatsListener* Primary(const GameStatsCollector& c) { return c.m_primary; }
    static const std::shared_ptr<sLevelInfo>& Current(const GameStatsCollector& c) { return c.m_current; }
    static const std::vector<std::shared_ptr<sLevelInfo>>& Active(const GameStatsCollector& c) { return c.m_active; }
    // The record of the game id; null when there is none.
    static sLevelInfo* Record(const GameStatsCollector& c, std::int32_t gameId)
    {
        const auto found = c.m_levels.find(gameId);
        return found != c.m_levels.end() ? found->second.get() : nullptr;
    }
    static std::size_t RecordCount(const GameStatsCollector& c) { return c.m_levels.size(); }
};

} // namespace Brio

namespace BrioTest {

class TestStatsGame : public Brio::StatsGame {
public:
    TestStatsGame(std::int32_t id, const char* className) : mId(id), mName(className) {}
    std::int32_t GetGameId() const override { return mId; }
    const char* GetClassName() const override { return mName; }

private:
    std::int32_t mId;
    const char* mName;
};

// Logs each event as "<prefix><event> <class name>", e.g. "stats.OnCorrectMove TestScreen",
// and keeps the record it came with.
class StatsRecorder : public Brio::StatsListener {
public:
    StatsRecorder(std::vector<std::string>& log, std::string prefix) : mLog(&log), mPrefix(std::move(prefix)) {}

    void OnObservableFound(Brio::sLevelInfo& r) override { Add("OnObservableFound", r); }
    void OnTraceFound(Brio::sLevelInfo& r) override { Add("OnTraceFound", r); }
    void OnGameRestarted(Brio::sLevelInfo& r) override { Add("OnGameRestarted", r); }
    void OnGameFinished(Brio::sLevelInfo& r) override { Add("OnGameFinished", r); }
    void OnGameStarted(Brio::sLevelInfo& r) override { Add("OnGameStarted", r); }
    void OnIncorrectMove(Brio::sLevelInfo& r) override { Add("OnIncorrectMove", r); }
    void OnCorrectMove(Brio::sLevelInfo& r) override { Add("OnCorrectMove", r); }
    void OnCorrectItemAction(Brio::sLevelInfo& r) override { Add("OnCorrectItemAction", r); }
    void OnIncorrectItemAction(Brio::sLevelInfo& r) override { Add("OnIncorrectItemAction", r); }
    void OnStageStarted(Brio::sLevelInfo& r) override { Add("OnStageStarted", r); }
    void OnStageFailed(Brio::sLevelInfo& r) override { Add("OnStageFailed", r); }
    void OnStageSolved(Brio::sLevelInfo& r) override { Add("OnStageSolved", r); }
    void OnMinigameFailed(Brio::sLevelInfo& r) override { Add("OnMinigameFailed", r); }
    void OnMinigameSolved(Brio::sLevelInfo& r) override { Add("OnMinigameSolved", r); }
    void OnHiddenListCompleted(Brio::sLevelInfo& r) override { Add("OnHiddenListCompleted", r); }
    void OnHiddenListUnfinished(Brio::sLevelInfo& r) override { Add("OnHiddenListUnfinished", r); }

    // The records heard, and a copy of each as it was when heard, one per log entry this
    // listener wrote.
    std::vector<Brio::sLevelInfo*> records;
    std::vector<Brio::sLevelInfo> seen;

private:
    void Add(const char* event, Brio::sLevelInfo& record)
    {
        mLog->push_back(mPrefix + event + " " + (record.sName != nullptr ? record.sName : "?"));
        records.push_back(&record);
        seen.push_back(record);
    }

    std::vector<std::string>* mLog;
    std::string mPrefix;
};

} // namespace BrioTest
