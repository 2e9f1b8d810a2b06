#pragma once

#include "framework/profiles/StatsListener.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Brio {

// Turns the game screens' reports into statistics events for the owning profile (the primary
// listener) and its trophies. Nothing of it is saved.
class GameStatsCollector {
public:
    void SetPrimaryListener(StatsListener* listener);
    void ClearListeners();
    void AddListener(const std::shared_ptr<StatsListener>& listener);

private:
    friend struct GameStatsCollectorProbe; // lets tests inspect the wiring

    // The steps of attaching a game, given what the game tells of itself: its record (made
    // on first use) becomes current and goes on the active stack, then OnGameStarted is sent.
    // A game already on the stack is ignored.
    void AttachRecord(StatsGame* game, std::int32_t gameId, const char* className);
    // Sends an event with the record to the primary listener first, then to every listener.
    void Send(void (StatsListener::*event)(sLevelInfo&), sLevelInfo& record);

    std::map<std::int32_t, std::shared_ptr<sLevelInfo>> m_levels;
    std::shared_ptr<sLevelInfo> m_current;
    std::vector<std::shared_ptr<sLevelInfo>> m_active;
    std::vector<std::shared_ptr<StatsListener>> m_listeners;
    StatsListener* m_primary = nullptr; // not owned
};

} // namespace Brio
