#pragma once
// Statistics events for the owning profile and its trophies.

#include "framework/profiles/StatsListener.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Brio {

// Turns the game screens' reports into statistics events for the owning profile (the primary
// listener) and its trophies, keeping one record per game instance for the whole run. Games
// are known by their game id: a record never touches the game it names. Reports that work on
// the current record do nothing while no game is active. Nothing of it is saved.
class GameStatsCollector {
public:
    void SetPrimaryListener(StatsListener* listener);
    void ClearListeners();
    void AddListener(const std::shared_ptr<StatsListener>& listener);
    // Two listeners beside the list, which clearing the list leaves in place: the first is told
    // each event before the primary listener, the last after every listener. A test watches a
    // whole run through them; null leaves a place empty.
    void SetWatchers(std::shared_ptr<StatsListener> first, std::shared_ptr<StatsListener> last);

    // The game's record (made on first use) becomes current and goes on the active stack;
    // OnGameStarted. A game already active, or none, is ignored.
    void AttachGame(StatsGame* game);
    // The game leaves the active stack; the game below it, if any, becomes current. No event.
    void DetachGame(StatsGame* game);
    // Playing time of the current record, counted for its stage too.
    void AddTime(float seconds);
    // The number of observables, and of traces, the current game holds.
    void SetLevelParam1(std::int32_t observablesTotal);
    void SetLevelParam2(std::int32_t tracesTotal);
    void ObservableFound();
    void TraceFound();
    // The current game was restarted with its restart button.
    void GameRestarted();
    // On the game's own record, current or not: a solved finish counts as a play.
    void GameFinished(StatsGame* game, bool solved);
    void OnMove(bool correct);
    // A held item used: taken by the object (correct) or not.
    void OnItemAction(bool correct);
    void StageStarted();
    // A solved stage is told with its own stage index, then the index moves on (at most 4).
    void StageResult(bool solved);
    void MinigameResult(bool solved);
    void HiddenListEnded(bool completed, float seconds);
    // The minigame's countdown ran out: nothing is counted.
    void TimeUp();

private:
    friend struct GameStatsCollectorProbe; // lets tests inspect the records

    using Event = void (StatsListener::*)(sLevelInfo&);

    // The active-stack entry of the game id; end() when the game is not active.
    std::vector<std::shared_ptr<sLevelInfo>>::iterator FindActive(std::int32_t gameId);
    // Sends an event with the record to the primary listener first, then to every listener.
    void Send(Event event, sLevelInfo& record);
    // Sends the event with the current record; nothing without one.
    void SendCurrent(Event event);

    std::map<std::int32_t, std::shared_ptr<sLevelInfo>> m_levels;
    std::shared_ptr<sLevelInfo> m_current;
    std::vector<std::shared_ptr<sLevelInfo>> m_active;
    std::vector<std::shared_ptr<StatsListener>> m_listeners;
    StatsListener* m_primary = nullptr; // not owned
    std::shared_ptr<StatsListener> m_firstWatcher;
    std::shared_ptr<StatsListener> m_lastWatcher;
};

} // namespace Brio
