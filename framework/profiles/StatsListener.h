#pragma once
// Game screens as the statistics know them, and their listeners.

#include <cstdint>

namespace Brio {

// A game screen as the statistics know it: its game id, unique per instance in this run, and
// its class name, static text that outlives every record naming it. The game's screens derive
// from it.
class StatsGame {
public:
    virtual std::int32_t GetGameId() const = 0;
    virtual const char* GetClassName() const = 0;

protected:
    ~StatsGame() = default;
};

// Statistics of one game instance, shared by the collector's records and its active stack.
struct sLevelInfo {
    const char* sName = nullptr;   // class name of the game (static text)
    StatsGame* pGame = nullptr;    // not owned, never dereferenced: the game may be gone
    std::int32_t iGameId = 0;
    std::int32_t iStage = 0;       // 0 to 4
    std::int32_t iPlays = 0;
    std::int32_t iObservablesFound = 0;
    std::int32_t iObservablesTotal = 0;
    std::int32_t iTracesFound = 0;
    std::int32_t iTracesTotal = 0;
    float fHiddenListTime = 0.0f;
    float fTotalTime = 0.0f;
    float fStageTime[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    bool bUnsolved = false;
};

// Receiver of the statistics events; every event does nothing unless overridden.
class StatsListener {
public:
    virtual ~StatsListener() = default;

    virtual void OnObservableFound(sLevelInfo&) {}
    virtual void OnTraceFound(sLevelInfo&) {}
    virtual void OnGameRestarted(sLevelInfo&) {}
    virtual void OnGameFinished(sLevelInfo&) {}
    virtual void OnGameStarted(sLevelInfo&) {}
    virtual void OnIncorrectMove(sLevelInfo&) {}
    virtual void OnCorrectMove(sLevelInfo&) {}
    virtual void OnCorrectItemAction(sLevelInfo&) {}
    virtual void OnIncorrectItemAction(sLevelInfo&) {}
    virtual void OnStageStarted(sLevelInfo&) {}
    virtual void OnStageFailed(sLevelInfo&) {}
    virtual void OnStageSolved(sLevelInfo&) {}
    virtual void OnMinigameFailed(sLevelInfo&) {}
    virtual void OnMinigameSolved(sLevelInfo&) {}
    virtual void OnHiddenListCompleted(sLevelInfo&) {}
    virtual void OnHiddenListUnfinished(sLevelInfo&) {}
};

} // namespace Brio
