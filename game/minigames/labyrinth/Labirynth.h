#pragma once
// The labyrinth between two locations: the player lays arrows on the maze of a level file,
// presses the start button, and the character walks, collecting every key on its way to the
// goal. A failed run walks it back for a new try. Solving or skipping the maze closes it and
// pushes the location that follows (SetNextScreen); the HUD's exit is off, so a maze that
// cannot be solved can only be skipped. Its end is that push: it sends no result of its own
// (LEFT only when its build fails), and the hand-overs that open it set no result callback.

#include "game/core/MinigameSolution.h"
#include "game/minigames/common/PuzzleMinigame.h"
#include "game/minigames/labyrinth/LabLevel.h"

#include <memory>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ActiveObject;
class ButtonEx;
class Widget;

class TLabirynth : public PuzzleMinigame,
                   public ParticlesSpawner,
                   public ILabLevelOwner,
                   public IMinigameSolution {
public:
    static const char* const kDefaultLevel;
    static const char* const kSceneFile;
    explicit TLabirynth(IGameApp* app);
    ~TLabirynth() override;

    const char* GetClassName() const override { return "TLabirynth"; }
    void SetLevelPath(const std::string& path) { mLevelPath = path; }
    const std::string& GetLevelPath() const { return mLevelPath; }
    // The location pushed when the maze is solved or skipped.
    void SetNextScreen(std::shared_ptr<Widget> next) { mNextScreen = std::move(next); }

    // The start button's click.
    void Start();
    // The character entered the goal: with every key, or without (a message, then the walk back).
    void OnLevelEnd(bool enoughKeys);
    // The walk back ended: the start button takes clicks again.
    void OnResetDone();

    void OnAddedToManager(WidgetManager* manager) override;
    void OnRemovedFromManager(WidgetManager* manager) override;
    void UpdateTime(float dt) override;
    using PuzzleMinigame::MouseUp;
    void MouseUp(int x, int y) override;
    bool RequestHint() override;
    void SkipMinigame() override;
    void ShowHelp() override {}
    // The tutorial pointer's click ends its zoom, which goes on with the tutorial.
    bool OnObjectClicked(ActiveObject* object) override;

    // ParticlesSpawner
    std::shared_ptr<noxParticleSystem> SpawnParticlesAt(float x, float y, const std::string& name) override;
    // ILabLevelOwner
    void PlayLabSound(const std::string& id) override;
    void StartLabLoop(const std::string& id) override;
    void StopLabLoop(const std::string& id) override;
    void ZoomBackOut() override;
    // IMinigameSolution: an arrow on every corner of the route from the start to the goal,
    // turned along it, then the start button.
    std::vector<sMinigameMove> GetSolution() const override;
    bool IsReadyForMove() const override;

    const boost::shared_ptr<cLabLevel>& GetLevel() const { return mLevel; }
    const std::shared_ptr<ButtonEx>& GetStartButton() const { return mStartButton; }
    bool IsSolvedRun() const { return mSolved; }
    bool IsSkipped() const { return mSkipped; }
    bool IsInputBlocked() const { return mInputBlocked; }
    // The tutorial's step under way (1 to 5); 0 outside it.
    int GetTutorialStep() const { return mTutorialStep; }
    // Whether the tutorial's pointer shows on the maze.
    bool IsPointerShown() const;

protected:
    void BuildBoard() override;
    void HandOverHud(bool firstBuild) override;
    void StartTutorial() override;
    bool IsSolved() const override { return mSolved; }
    // The statistics hear the outcome while the labyrinth is still the current screen; then
    // the next location goes on top, and the labyrinth leaves from under it.
    void ReportOutcome() override;

private:
    void TutorialStep(int step);
    // The tutorial's pointer takes clicks and shows, or neither.
    void SetPointerActive(bool active);
    void StopLoops();

    std::shared_ptr<ButtonEx> mStartButton;
    boost::shared_ptr<ActiveObject> mTutorialPointer;
    std::string mLevelPath = kDefaultLevel;
    boost::shared_ptr<cLabLevel> mLevel;
    bool mSolved = false;
    bool mSkipped = false;
    bool mInputBlocked = false;
    bool mFirstBuild = false;
    int mTutorialStep = 0;
    std::shared_ptr<Widget> mNextScreen;
};

} // namespace Brio
