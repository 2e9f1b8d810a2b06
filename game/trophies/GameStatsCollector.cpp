/*
 * Sets the one primary statistics listener and fills or empties the list of others.
 */
#include "game/trophies/GameStatsCollector.h"

namespace Brio {

void GameStatsCollector::SetPrimaryListener(StatsListener* listener)
{
    m_primary = listener;
}

// The primary listener stays set.
void GameStatsCollector::ClearListeners()
{
    m_listeners.clear();
}

void GameStatsCollector::AddListener(const std::shared_ptr<StatsListener>& listener)
{
    // A listener added twice is listed twice.
    m_listeners.push_back(listener);
}

} // namespace Brio
