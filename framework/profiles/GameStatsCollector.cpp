/*
 * Keeps a statistics record for each game id and sends events about it to the listeners. Attaching
 * a game puts its record on the active stack and makes it current; most reports then change the
 * current record first and pass it to Send through SendCurrent. GameFinished looks its record up
 * by id instead, so it also works for a game that is no longer active. Records stay in m_levels
 * after a game is detached, so attaching the same id again continues its counts.
 */
#include "framework/profiles/GameStatsCollector.h"

#include <algorithm>
#include <utility>

namespace Brio {

namespace {

// The highest stage index; stages count from 0, so there are five.
constexpr std::int32_t kLastStage = 4;

} // namespace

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
    // Duplicates are not filtered: a listener added twice is told twice.
    m_listeners.push_back(listener);
}

void GameStatsCollector::SetWatchers(std::shared_ptr<StatsListener> first, std::shared_ptr<StatsListener> last)
{
    m_firstWatcher = std::move(first);
    m_lastWatcher = std::move(last);
}

std::vector<std::shared_ptr<sLevelInfo>>::iterator GameStatsCollector::FindActive(std::int32_t gameId)
{
    return std::find_if(m_active.begin(), m_active.end(),
                        [gameId](const std::shared_ptr<sLevelInfo>& record) { return record->iGameId == gameId; });
}

void GameStatsCollector::AttachGame(StatsGame* game)
{
    if (game == nullptr)
        return;
    const std::int32_t gameId = game->GetGameId();
    if (FindActive(gameId) != m_active.end())
        return;
    // The lookup inserts an empty pointer for a new id, which the next test fills; a known id
    // keeps its earlier record.
    std::shared_ptr<sLevelInfo>& record = m_levels[gameId];
    if (!record) {
        record = std::make_shared<sLevelInfo>();
        record->sName = game->GetClassName();
        record->pGame = game;
        record->iGameId = gameId;
    }
    m_current = record;
    m_active.push_back(m_current);
    // Sent after the record is current and on the stack, so a listener that reports back during
    // the event reaches this game.
    SendCurrent(&StatsListener::OnGameStarted);
}

void GameStatsCollector::DetachGame(StatsGame* game)
{
    if (game == nullptr)
        return;
    const std::int32_t gameId = game->GetGameId();
    if (m_levels.find(gameId) == m_levels.end())
        return;
    const auto active = FindActive(gameId);
    if (active != m_active.end())
        m_active.erase(active);
    // The top of the stack becomes current, whichever game left. With 1, 2 and 3 active, detaching
    // 2 leaves 3 current, and detaching 3 after that makes 1 current.
    m_current = m_active.empty() ? nullptr : m_active.back();
}

void GameStatsCollector::AddTime(float seconds)
{
    if (!m_current)
        return;
    m_current->fTotalTime += seconds;
    // The clamp keeps the index between 0 and 4. At stage 2, half a second adds 0.5 to the total
    // and 0.5 to slot 2.
    m_current->fStageTime[std::clamp(m_current->iStage, 0, kLastStage)] += seconds;
}

void GameStatsCollector::SetLevelParam1(std::int32_t observablesTotal)
{
    if (m_current)
        m_current->iObservablesTotal = observablesTotal;
}

void GameStatsCollector::SetLevelParam2(std::int32_t tracesTotal)
{
    if (m_current)
        m_current->iTracesTotal = tracesTotal;
}

void GameStatsCollector::ObservableFound()
{
    if (!m_current)
        return;
    ++m_current->iObservablesFound;
    SendCurrent(&StatsListener::OnObservableFound);
}

void GameStatsCollector::TraceFound()
{
    if (!m_current)
        return;
    ++m_current->iTracesFound;
    SendCurrent(&StatsListener::OnTraceFound);
}

void GameStatsCollector::GameRestarted()
{
    if (!m_current)
        return;
    ++m_current->iPlays;
    SendCurrent(&StatsListener::OnGameRestarted);
}

void GameStatsCollector::GameFinished(StatsGame* game, bool solved)
{
    if (game == nullptr)
        return;
    const auto found = m_levels.find(game->GetGameId());
    if (found == m_levels.end())
        return;
    const std::shared_ptr<sLevelInfo> record = found->second;
    // An unsolved finish adds no play, but the same event goes out for both results; listeners
    // tell them apart by bUnsolved, set just before.
    if (solved)
        ++record->iPlays;
    record->bUnsolved = !solved;
    Send(&StatsListener::OnGameFinished, *record);
}

void GameStatsCollector::OnMove(bool correct)
{
    SendCurrent(correct ? &StatsListener::OnCorrectMove : &StatsListener::OnIncorrectMove);
}

void GameStatsCollector::OnItemAction(bool correct)
{
    SendCurrent(correct ? &StatsListener::OnCorrectItemAction : &StatsListener::OnIncorrectItemAction);
}

void GameStatsCollector::StageStarted()
{
    SendCurrent(&StatsListener::OnStageStarted);
}

void GameStatsCollector::StageResult(bool solved)
{
    if (!m_current)
        return;
    if (!solved) {
        SendCurrent(&StatsListener::OnStageFailed);
        return;
    }
    // Held locally because a listener may change m_current during the event, and the index must
    // move on in the record whose stage was solved.
    const std::shared_ptr<sLevelInfo> record = m_current;
    Send(&StatsListener::OnStageSolved, *record);
    // Solving stage 3 is told as 3 and moves the index to 4; solving stage 4 is told as 4 and the
    // index stays there.
    if (record->iStage < kLastStage)
        ++record->iStage;
}

void GameStatsCollector::MinigameResult(bool solved)
{
    SendCurrent(solved ? &StatsListener::OnMinigameSolved : &StatsListener::OnMinigameFailed);
}

void GameStatsCollector::HiddenListEnded(bool completed, float seconds)
{
    if (!m_current)
        return;
    // The time replaces the one from an earlier list and is stored before the event, so listeners
    // read the new value.
    m_current->fHiddenListTime = seconds;
    SendCurrent(completed ? &StatsListener::OnHiddenListCompleted : &StatsListener::OnHiddenListUnfinished);
}

void GameStatsCollector::TimeUp()
{
}

void GameStatsCollector::SendCurrent(Event event)
{
    // Kept while told: a listener may end the game it hears about.
    if (const std::shared_ptr<sLevelInfo> record = m_current)
        Send(event, *record);
}

void GameStatsCollector::Send(Event event, sLevelInfo& record)
{
    // Both watchers are copied before the first call, so one event reaches the same pair even if a
    // listener calls SetWatchers meanwhile.
    const std::shared_ptr<StatsListener> first = m_firstWatcher;
    const std::shared_ptr<StatsListener> last = m_lastWatcher;
    if (first)
        (first.get()->*event)(record);
    if (m_primary != nullptr)
        (m_primary->*event)(record);
    // The primary listener may rewire the list (a profile does when it saves itself); the
    // listeners are told from the list as it stands afterwards, kept while they are told.
    const std::vector<std::shared_ptr<StatsListener>> listeners = m_listeners;
    for (const std::shared_ptr<StatsListener>& listener : listeners)
        (listener.get()->*event)(record);
    if (last)
        (last.get()->*event)(record);
}

} // namespace Brio
