#pragma once
// The oil-pipe puzzle on the puzzle minigames' frame: a board of corner and straight pieces that
// turn a quarter turn clockwise per click. Oil runs from the start point from piece to piece
// while their ends meet; when it reaches the end point the level is solved, a final tube fills,
// a rusty hinge opens, and after 3 s the next level is built, or, after the last level (or the
// one level of the single-level mode), the minigame closes and tells its location.
//
// The levels are described in the scene file (RotateLevel.h); the level index is the player's
// progress, kept under the scene file's name followed by the class name. Where it departs from
// the frame: the build runs again for every level and every reset (the reset object), the panel
// goes to mode 0 only on the first build after each push, the start sound plays at each push,
// no held item is drawn, and a close through the HUD's exit reports nothing to the statistics.
//
// Its result, as each level is solved, with the levels solved so far: STAGE while levels are
// left, FINISHED after the last (or the one of the single-level mode), SKIPPED after the HUD's
// finish/skip button; LEFT at the close when the player left.

#include "game/minigames/common/PuzzleMinigame.h"
#include "game/minigames/pipes/PipeGrid.h"
#include "game/minigames/pipes/RotateLevel.h"

#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ActiveObject;
class ButtonWidget;

class TRotateGame : public PuzzleMinigame {
public:
    static const char* const kClassName;
    static const char* const kStringsFile;
    static const char* const kHelpFile;
    static const char* const kGroupName;
    // Cell (r, c)'s button id: kFirstCellId + r x W + c. The two close ids end the minigame.
    static constexpr int kFirstCellId = 2000;
    static constexpr int kCloseIdA = 1050;
    static constexpr int kCloseIdB = 1051;
    // The board's height on the screen, in pixels.
    static constexpr float kBoardHeight = 420.0f;
    static constexpr float kTurnSeconds = 0.25f;
    static constexpr float kTurnDegreesPerSecond = -360.0f;
    // From a solved level to the next build (or the close).
    static constexpr float kSolvedSeconds = 3.0f;
    static constexpr float kHingeOpensAfter = 1.5f;
    static constexpr float kOutletAfter = 0.75f;
    static constexpr float kOilAnimSeconds = 0.4f;
    // From a reset to its build, and from a build until the reset object takes clicks.
    static constexpr float kResetBuildDelay = 0.1f;
    static constexpr float kResetBlockedSeconds = 4.0f;
    static constexpr float kTutorialDelay = 0.1f;

    TRotateGame(IGameApp* app, std::string sceneFile);
    ~TRotateGame() override;

    // Level index 1 of a two-level set is played alone; its solution closes the minigame.
    void SetSingleLevelMode() { mSingleLevel = true; }

    // --- the screen ---
    const char* GetClassName() const override { return kClassName; }
    void OnAddedToManager(WidgetManager* manager) override;
    void Draw(Graphics& g) override;
    // The particles already running (the reset's) survive the rebuild.
    void ClearScene() override;
    // Spawns the hint effect on the level's hint cells in number order, one every "HintDelay".
    bool RequestHint() override;
    // The level count reached at once: SKIPPED with that count, then the close; the statistics
    // hear that the game was not solved.
    void SkipMinigame() override;
    void ShowHelp() override {}
    void ButtonPress(int id, int button, int clickCount) override;
    using PuzzleMinigame::ButtonPress;

    // The current level built again (new random pieces and turns): the reset sound and
    // particles and the build 0.1 s later; the first build waits the fade time instead.
    virtual void RestartLevel(bool first);

    // --- what tests and the driver look at ---
    using PuzzleMinigame::GetMinigameScene;
    const std::string& GetSceneFile() const { return mSceneFile; }
    const sPipeGrid& GetGrid() const { return mGrid; }
    const PipeHintMap& GetHints() const { return mHints; }
    // The level played (the player's progress): the number of levels solved.
    int GetLevelIndex() const { return GetProgress(); }
    int GetLevelCount() const { return mLevelCount; }
    bool IsSingleLevelMode() const { return mSingleLevel; }
    bool IsLevelSolved() const { return mLevelSolved; }
    bool IsAllDone() const { return mAllDone; }
    bool ArePipesBlocked() const { return mPipesBlocked; }
    bool IsResetBlocked() const { return mResetBlocked; }
    bool IsTutorialRunning() const { return mTutorial; }
    const boost::shared_ptr<ActiveObject>& GetResetObject() const { return mResetObject; }
    // The button id of cell (row, column) of the current board.
    int CellButtonId(int row, int column) const { return kFirstCellId + row * mGrid.GetWidth() + column; }
    // Base width and height: one cell of IMAGE_ROTATE_BASE.
    int GetBaseWidth() const { return mBaseWidth; }
    int GetBaseHeight() const { return mBaseHeight; }

protected:
    bool ReadTuning(const TuningVariables& variable, std::string& error) override;
    void BuildBoard() override;
    void HandOverHud(bool firstBuild) override;
    void PlayStartSound(bool firstBuild) override;
    void StartTutorial() override;
    bool IsSolved() const override { return mAllDone; }
    void ReportOutcome() override;

private:
    void OnCellClick(int row, int column);
    void CheckFlow();
    void LevelSolved(bool normal);
    void ShowLevelSolved();
    void SetHingeState(int hinge, bool immediate);
    // Moves hinge k's clips by its offset of the level; the offset taken.
    int PlaceHinge(int hinge);
    void MakeCellClips(sPipeCell& cell, int row, int column, const ClipPtr& pipes);
    void ShowClip(const std::string& path, bool shown);
    void CountdownIfSeen();
    void TutorialStep(int step);
    // The HUD's hint button, the widget its tutorial step closes up on; null without one.
    Widget* HudHintButton() const;
    ClipPtr SceneClip(const std::string& path) const;

    std::string mSceneFile;
    bool mSingleLevel = false;
    sPipeGrid mGrid;
    PipeHintMap mHints;
    std::shared_ptr<ButtonWidget> mFirstCellButton;
    // By board index; those beyond the current board disabled.
    std::vector<std::shared_ptr<ButtonWidget>> mCellButtons;
    boost::shared_ptr<ActiveObject> mResetObject;
    bool mTutorial = false;
    bool mPipesBlocked = false;
    bool mResetBlocked = false;
    bool mAllDone = false;
    bool mLevelSolved = false;
    // Set at every push until that push's first build has handed the HUD over.
    bool mFirstBuild = true;
    int mLevelCount = 1;
    // Boards built so far: a turn's delayed end belongs to the board it started on.
    int mBoards = 0;
    int mBaseWidth = 0;
    int mBaseHeight = 0;
    float mHintDelay = RotateLevelReader::kDefaultHintDelay;
    std::string mHintParticle = RotateLevelReader::kDefaultHintParticle;
};

} // namespace Brio
