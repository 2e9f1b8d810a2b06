#pragma once
// The wheels minigame of locations D and K: a table of linked wheels on the puzzle minigames'
// frame. A click turns a wheel and its linked wheel a quarter turn (a right click backward);
// a stage is solved when every wheel in play stands on the target, and each solved stage adds a
// wheel on a new arm until the scene's maximum is passed. The rules live in WheelsGame; this
// screen turns clicks into turns and animates what the model reports. The wheel count reached
// is the progress the profile keeps under location + "TMinigameWheels2D_LAST_WHEELS_NR".
//
// Its result, at the close, with the stages solved (wheel count - 4): FINISHED when the game was
// won, SKIPPED after the HUD's finish/skip button, LEFT when it closed unfinished.

#include "game/core/MinigameSolution.h"
#include "game/minigames/common/PuzzleMinigame.h"
#include "game/minigames/wheels/WheelsGame.h"
#include "game/minigames/wheels/WheelsSolver.h"

#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ActiveObject;

class TMinigameWheels2D : public PuzzleMinigame, public IMinigameSolution {
public:
    static const char* const kSceneFile;
    static const char* const kStringsFile;
    static const char* const kHelpFile;
    static const char* const kArrowParticle;
    // Seconds from a solved stage to the next.
    static constexpr float kStageDelay = 4.0f;

    // locationName: "D" or "K"; it picks the scenery and names the profile's progress.
    TMinigameWheels2D(IGameApp* app, std::string locationName);
    ~TMinigameWheels2D() override;

    const char* GetClassName() const override { return "TMinigameWheels2D"; }
    // The hint: arrows circling the next one to four wheels of the solver's turns. False, with
    // nothing shown or played, for a solved board, a won game or no solution.
    bool ShowHint() override;
    // The help button of the location form shows nothing here: the HUD's page is the help.
    void ShowHelp() override {}

    // IMinigameSolution: clicks on the wheels of the solver's turns.
    std::vector<sMinigameMove> GetSolution() const override;
    bool IsReadyForMove() const override;

    using PuzzleMinigame::GetMinigameScene;
    const WheelsGame& GetGame() const { return mGame; }
    const WheelsTuning& GetTuning() const { return mTuning; }
    const std::string& GetLocationName() const { return mLocationName; }
    bool IsInputEnabled() const { return mInputEnabled; }
    // The hint last shown (its arrows), for the tests.
    const WheelsHint& GetLastHint() const { return mLastHint; }
    // Entry i: the object of wheel i + 1.
    const std::vector<boost::shared_ptr<ActiveObject>>& GetWheelObjects() const { return mWheelObjects; }
    static std::string WheelClip(int arm);

    // A click on wheel (from 0): turns it forward (backward for a right click) with its link.
    void OnWheelClick(int wheel);
    void OnWheelRightClick(int wheel);
    void OnReset();

protected:
    bool ReadTuning(const TuningVariables& variable, std::string& error) override;
    void BuildBoard() override;
    // Not over a game that finished at its set-up.
    void StartTutorial() override
    {
        if (!IsFinished())
            TutorialStep(0);
    }
    void ReportToLocation() override;
    // Solved when the game was won, not merely skipped.
    bool IsSolved() const override { return IsFinished() && mGame.IsWon(); }
    // The statistics hear the outcome of a finish only; an exit was reported at each stage.
    void ReportOutcome() override;
    void PlayStartSound(bool firstBuild) override;

private:
    void ClickWheel(int wheel, bool forward);
    void TurnWheel(const WheelsTurn& turn);
    void EnableInput();
    void DisableInput();
    void NextStage(bool instant, bool report);
    void AdvanceStage(bool instant, bool report);
    void SetWheelCount(bool instant, int count);
    void SpreadArm(int arm, bool instant);
    void SpawnWheel(const std::string& path, bool instant);
    void FollowWheels();
    void TurnWheelsToPositions(float time);
    void SpinWheels(float time);
    void UpdateGoodGlows(bool animate);
    void FadeOutGoodGlows();
    void ShowCenterWheel(int number, bool show, bool instant = false);
    void ShowHintArrow(int wheel, int order);
    void TutorialStep(int step);
    void LavaBlow(int number);
    void PlayRotation(float time);
    boost::shared_ptr<TTransform> ClipTransform(const std::string& path) const;

    std::string mLocationName;
    WheelsGame mGame;
    WheelsTuning mTuning;
    std::vector<boost::shared_ptr<ActiveObject>> mWheelObjects;
    boost::shared_ptr<ActiveObject> mResetButton;
    WheelsHint mLastHint;
    bool mInputEnabled = false;
    bool mStartSoundPlayed = false;
    bool mTutorialZoom = false;
};

} // namespace Brio
