#pragma once

// A location of the tests that opens a minigame through the launch every location uses
// (LaunchMinigame, MinigameLaunch.h), so that a test can start any minigame (a puzzle minigame or
// another game screen such as the riddle chest) in the real game without the location that
// opens it: the driver pushes the launcher, which launches the minigame the maker makes when it
// first comes on top, and writes down what the minigame tells it.
//
//     auto launcher = std::make_shared<MinigameLauncher>([](MinigameLauncher&) {
//         return std::make_shared<Brio::TMinigameWheels2D>(Brio::GetGameApp(), "D");
//     });
//     game.PushScreen(launcher);
//     game.WaitForScreen("TMinigameWheels2D");
//
// Heard() holds, in order: each result the minigame sends, as its kind and value ("finished 3",
// "skipped 0", "left 2", "stage 1"), what the test notes itself (Note), "closed" for the close
// callback of the minigame's screen, and the statistics events of the current player's
// collector while the minigame is up ("OnStageSolved TestMinigame"...).

#include "support/game/TestLocation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Brio {
class GamesBase;
struct sMinigameResult;
} // namespace Brio

namespace BrioTest {

class MinigameLauncher : public TestLocation {
public:
    using Maker = std::function<std::shared_ptr<Brio::GamesBase>(MinigameLauncher&)>;

    explicit MinigameLauncher(Maker make);
    ~MinigameLauncher() override;

    const char* GetClassName() const override { return "MinigameLauncher"; }
    // The room's build, then the first launch.
    void OnBecameTop() override;

    // Opens the minigame: made the first time, the same object after.
    void Launch();
    void Note(const std::string& what) { mHeard->push_back(what); }
    // A result as Heard() writes it: "finished 3".
    static std::string Describe(const Brio::sMinigameResult& result);
    const std::vector<std::string>& Heard() const { return *mHeard; }

    const std::shared_ptr<Brio::GamesBase>& GetMinigame() const { return mMinigame; }
    int GetLaunches() const { return mLaunches; }

private:
    Maker mMake;
    std::shared_ptr<Brio::GamesBase> mMinigame;
    // Shared with the listener the player's collector keeps, which may outlive the launcher.
    std::shared_ptr<std::vector<std::string>> mHeard;
    bool mListening = false;
    int mLaunches = 0;
};

} // namespace BrioTest
