#pragma once

// A puzzle minigame of the tests, on the frame every minigame shares: lamps to switch on, one
// click each; all on solves it. Its scene and help page are written to a folder of its own; its
// tuning value "Lamps" (1 to 5) says how many lamps there are. The first time a player meets it,
// its tutorial lasts kTutorialSeconds. It keeps the lamps switched on as its progress
// ("TestMinigame_LIT") and tells its location at the close, with the lamps on: FINISHED (or
// SKIPPED) when it finished, LEFT otherwise. Its solver names the lamps still off.

#include "game/core/MinigameSolution.h"
#include "game/minigames/common/PuzzleMinigame.h"
#include "support/TempFolder.h"

#include <string>
#include <vector>


namespace BrioTest {

class TestMinigame : public Brio::PuzzleMinigame, public Brio::IMinigameSolution {
public:
    static constexpr float kTutorialSeconds = 3.0f;
    static constexpr const char* kProgressKey = "TestMinigame_LIT";
    // The scene with Lamps = 3; TuningScene gives another value (or none for an empty text).
    static std::string Scene();
    static std::string TuningScene(const std::string& lamps);

    explicit TestMinigame(const std::string& sceneText = Scene());

    const char* GetClassName() const override { return "TestMinigame"; }

    // IMinigameSolution
    std::vector<Brio::sMinigameMove> GetSolution() const override;
    bool IsReadyForMove() const override;

    int GetLamps() const { return mLamps; }
    int GetLit() const { return static_cast<int>(mLit.size()); }
    int tutorials = 0;
    int hints = 0;

protected:
    bool ReadTuning(const Brio::TuningVariables& variable, std::string& error) override;
    void BuildBoard() override;
    void StartTutorial() override;
    void ReportToLocation() override;
    bool RequestHint() override
    {
        ++hints;
        return true;
    }

private:
    void SwitchOn(int lamp);

    TempFolder mFolder;
    int mLamps = 0;
    std::vector<int> mLit;
};

} // namespace BrioTest
