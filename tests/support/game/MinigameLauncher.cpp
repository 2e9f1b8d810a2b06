/*
 * Launches a minigame from a test screen and records what is heard from it as lines of text.
 * Statistics events, results and the closing all go into one shared log, mHeard, in the order they
 * arrive, so a test can compare the whole sequence. The first time the screen comes to the top it
 * launches by itself; later launches need a call to Launch.
 */
#include "support/game/MinigameLauncher.h"

#include "framework/profiles/GameStatsCollector.h"
#include "game/core/ProfileOperations.h"
#include "game/core/GamesBase.h"
#include "game/minigames/common/MinigameLaunch.h"

namespace BrioTest {

namespace {

// Writes each statistics event of a minigame as "<event> <class name>".
class HeardStats : public Brio::StatsListener {
public:
    explicit HeardStats(std::shared_ptr<std::vector<std::string>> log) : mLog(std::move(log)) {}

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

private:
    // Only the minigames' records: the launcher's own stay out.
    void Add(const char* event, const Brio::sLevelInfo& record)
    {
        // A std::string must not be built from a null pointer, so a record without a name is
        // logged as "?", for example "OnGameStarted ?".
        const std::string name = record.sName != nullptr ? record.sName : "?";
        if (name != "MinigameLauncher" && name != "TestLocation")
            mLog->push_back(std::string(event) + " " + name);
    }

    // Shared with the launcher, so the log stays valid for as long as the listener exists.
    std::shared_ptr<std::vector<std::string>> mLog;
};

} // namespace

// A stage result with the value 2 becomes "stage 2". A kind outside the four cases keeps the "?".
std::string MinigameLauncher::Describe(const Brio::sMinigameResult& result)
{
    const char* kind = "?";
    switch (result.kind) {
    case Brio::sMinigameResult::STAGE: kind = "stage"; break;
    case Brio::sMinigameResult::FINISHED: kind = "finished"; break;
    case Brio::sMinigameResult::SKIPPED: kind = "skipped"; break;
    case Brio::sMinigameResult::LEFT: kind = "left"; break;
    }
    return std::string(kind) + " " + std::to_string(result.value);
}

MinigameLauncher::MinigameLauncher(Maker make)
    : mMake(std::move(make)), mHeard(std::make_shared<std::vector<std::string>>())
{
}

MinigameLauncher::~MinigameLauncher() = default;

void MinigameLauncher::OnBecameTop()
{
    TestLocation::OnBecameTop();
    // The screen comes to the top again when the minigame closes; the count keeps that from
    // launching another one.
    if (mLaunches == 0)
        Launch();
}

void MinigameLauncher::Launch()
{
    // Registers the listener once, as a second one would log every event twice. Without a
    // collector the flag stays false, and the next launch tries again.
    if (!mListening) {
        if (const std::shared_ptr<Brio::GameStatsCollector> stats = Brio::GetStatsCollector()) {
            stats->AddListener(std::make_shared<HeardStats>(mHeard));
            mListening = true;
        }
    }
    ++mLaunches;
    // The result and close callbacks hold this copy instead of the launcher, so they can still
    // write if it is gone. The maker does capture this and needs the launcher alive when it runs.
    const std::shared_ptr<std::vector<std::string>> heard = mHeard;
    Brio::LaunchMinigame(
        *this, mMinigame, [this] { return mMake(*this); },
        [heard](const Brio::sMinigameResult& result) { heard->push_back(Describe(result)); },
        [heard] { heard->push_back("closed"); });
}

} // namespace BrioTest
