#include "framework/profiles/GameStatsCollector.h"

namespace Brio {

void GameStatsCollector::SetPrimaryListener(StatsListener* listener)
{
    m_primary = listener;
}

void GameStatsCollector::ClearListeners()
{
    m_listeners.clear();
}

void GameStatsCollector::AddListener(const std::shared_ptr<StatsListener>& listener)
{
    m_listeners.push_back(listener);
}

void GameStatsCollector::AttachRecord(StatsGame* game, std::int32_t gameId, const char* className)
{
    for (const std::shared_ptr<sLevelInfo>& active : m_active) {
        if (active->pGame == game)
            return;
    }
    std::shared_ptr<sLevelInfo>& record = m_levels[gameId];
    if (!record) {
        record = std::make_shared<sLevelInfo>();
        record->sName = className;
        record->pGame = game;
        record->iGameId = gameId;
    }
    m_current = record;
    m_active.push_back(m_current);
    Send(&StatsListener::OnGameStarted, *m_current);
}

void GameStatsCollector::Send(void (StatsListener::*event)(sLevelInfo&), sLevelInfo& record)
{
    if (m_primary != nullptr)
        (m_primary->*event)(record);
    // The primary listener may rewire the list (a profile does when it saves itself); the
    // listeners are told from the list as it stands afterwards, kept while they are told.
    const std::vector<std::shared_ptr<StatsListener>> listeners = m_listeners;
    for (const std::shared_ptr<StatsListener>& listener : listeners)
        (listener.get()->*event)(record);
}

} // namespace Brio
