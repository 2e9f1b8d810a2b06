#include "framework/profiles/GameStatsCollector.h"

#include "StatsProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Brio {

namespace {

struct Heard {
    std::string listener;
    sLevelInfo* record;
};

class Recorder : public StatsListener {
public:
    Recorder(std::string name, std::vector<Heard>& log) : mName(std::move(name)), mLog(log) {}
    void OnGameStarted(sLevelInfo& record) override { mLog.push_back({mName, &record}); }

private:
    std::string mName;
    std::vector<Heard>& mLog;
};

StatsGame* FakeGame(std::uintptr_t n)
{
    return reinterpret_cast<StatsGame*>(n * 16);
}

class StatsCollector : public ::testing::Test {
protected:
    std::vector<std::string> Order() const
    {
        std::vector<std::string> names;
        for (const Heard& h : log)
            names.push_back(h.listener);
        return names;
    }

    std::vector<Heard> log;
    GameStatsCollector collector;
    Recorder primary{"primary", log};
};

TEST_F(StatsCollector, AttachedGameIsAnnouncedToThePrimaryListenerFirst)
{
    collector.AddListener(std::make_shared<Recorder>("first", log));
    collector.SetPrimaryListener(&primary);
    collector.AddListener(std::make_shared<Recorder>("second", log));

    GameStatsCollectorProbe::Attach(collector, FakeGame(1), 7, "TLocationA");
    EXPECT_EQ(Order(), (std::vector<std::string>{"primary", "first", "second"}));
    const sLevelInfo& record = *log.front().record;
    EXPECT_EQ(GameStatsCollectorProbe::Current(collector).get(), &record);
    EXPECT_STREQ(record.sName, "TLocationA");
    EXPECT_EQ(record.pGame, FakeGame(1));
    EXPECT_EQ(record.iGameId, 7);
    EXPECT_EQ(record.iPlays, 0);
    EXPECT_FALSE(record.bUnsolved);
    for (const Heard& h : log)
        EXPECT_EQ(h.record, &record);
}

TEST_F(StatsCollector, EachGameInstanceHasItsOwnRecordAndAttachesOnce)
{
    collector.SetPrimaryListener(&primary);
    GameStatsCollectorProbe::Attach(collector, FakeGame(1), 1, "TLocationA");
    GameStatsCollectorProbe::Attach(collector, FakeGame(1), 1, "TLocationA");
    ASSERT_EQ(log.size(), 1u) << "a game already active is not attached again";

    GameStatsCollectorProbe::Attach(collector, FakeGame(2), 2, "TLocationA");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].record, log[1].record);
    EXPECT_EQ(GameStatsCollectorProbe::Current(collector).get(), log[1].record);
}

TEST_F(StatsCollector, ListenersWithoutPrimaryAndAfterClearing)
{
    collector.AddListener(std::make_shared<Recorder>("trophy", log));
    GameStatsCollectorProbe::Attach(collector, FakeGame(1), 1, "TLocationB");
    EXPECT_EQ(Order(), (std::vector<std::string>{"trophy"}));

    collector.ClearListeners();
    collector.SetPrimaryListener(&primary);
    GameStatsCollectorProbe::Attach(collector, FakeGame(2), 2, "TLocationB");
    EXPECT_EQ(Order(), (std::vector<std::string>{"trophy", "primary"}));
}

} // namespace
} // namespace Brio
