/*
 * Gives tests static access to a statistics collector's listeners, primary listener, current level
 * record and AttachRecord, and holds no state of its own.
 */
#pragma once

#include "framework/profiles/GameStatsCollector.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Brio {

// Lets the tests inspect and drive the statistics collector's wiring.
struct GameStatsCollectorProbe {
    static const std::vector<std::shared_ptr<StatsListener>>& Listeners(const GameStatsCollector& c)
    {
        return c.m_listeners;
    }
    static StatsListener* Primary(const GameStatsCollector& c) { return c.m_primary; }
    // Returns a reference into the collector, so it must not outlive it.
    static const std::shared_ptr<sLevelInfo>& Current(const GameStatsCollector& c) { return c.m_current; }
    static void Attach(GameStatsCollector& c, StatsGame* game, std::int32_t id, const char* name)
    {
        c.AttachRecord(game, id, name);
    }
    // Attaches a record without a game by passing null for it.
    static void Attach(GameStatsCollector& c, std::int32_t id, const char* className)
    {
        c.AttachRecord(nullptr, id, className);
    }
};

} // namespace Brio
