#pragma once
// The sliding-blocks screen: a level set of three stages, each a board read from its level file
// (SlidersLevel.h) into a SlidersGame model. Each block carries two arrow buttons (200 + index
// slides it towards the lower row or column, 400 + index towards the higher); the key block won
// through the exit below the board wins the stage, and the third stage finishes the set. The
// reached stage is kept in the profile per set. The hint searches the board (SlidersSolver.h)
// and runs arrows over the first moves.
//
// Its result, at the close: FINISHED when the last stage was won, SKIPPED after the HUD's
// finish/skip button, LEFT when the player left.

#include "game/core/MinigameSolution.h"
#include "game/minigames/common/PuzzleMinigame.h"
#include "game/minigames/sliders/SlidersGame.h"
#include "game/minigames/sliders/SlidersLayout.h"
#include "game/minigames/sliders/SlidersLevel.h"

#include <memory>
#include <string>
#include <vector>


namespace Brio {

class ButtonWidget;
class TCommand;

class SlidersMinigame : public PuzzleMinigame, public SlidersBoardBuilder, public IMinigameSolution {
public:
    static constexpr const char* kClassName = "SlidersMinigame";
    static constexpr int kStages = 3;
    static constexpr int kBackwardId = 200;
    static constexpr int kForwardId = 400;
    // Seconds of the change from one board to the next after a reset or a won stage.
    static constexpr float kStageTransition = 0.5f;
    // A set of this name shows no tutorial.
    static constexpr const char* kTemporarySet = "TEMP";

    SlidersMinigame(IGameApp* app, const std::string& levelSet);
    ~SlidersMinigame() override;

    const char* GetClassName() const override { return kClassName; }
    // The HUD's finish/skip button: the set ends unsolved.
    void SkipMinigame() override;
    bool RequestHint() override { return ShowHint(); }
    // Arrows over the first moves that bring the key above the exit; false, with the hint
    // effect and its sound, when the search finds none.
    bool ShowHint() override;
    void ButtonPress(int id, int button, int clickCount) override;

    // --- state ---
    const std::string& GetLevelSet() const { return mLevelSet; }
    int GetStage() const { return GetProgress(); }
    const std::shared_ptr<SlidersGame>& GetGame() const { return mGame; }
    const SlidersTuning& GetTuning() const { return mTuning; }
    using PuzzleMinigame::GetMinigameScene;
    bool IsSetSolved() const { return mSolved; }
    // The moves the last hint found, first move first.
    std::vector<SlidersMove> GetHintMoves() const;
    // The commands of the arrows the last hint runs.
    const std::vector<boost::shared_ptr<TCommand>>& GetHintCommands() const { return mHintCommands; }
    // The arrow buttons of a block (null once the stage is gone).
    ButtonWidget* GetArrowButton(int block, int direction) const;
    // The key's exit was reached and the stage is being won.
    bool IsStageWon() const { return mGame && mGame->IsKeyOut(); }

    // Slides the block of the current model: deferred by kSlidersBusyRetry while another slides.
    void SlideBlock(int index, int direction);
    // The reset button's click: the stage starts again unless a block slides.
    void ResetStage();

    // IMinigameSolution: the arrow clicks of the solver's moves, the key's way out last.
    std::vector<sMinigameMove> GetSolution() const override;
    bool IsReadyForMove() const override;
    // The tutorial takes the next click itself: its panel or one of its blocking texts is up, or
    // its close-up lets only the arrow it is on take one.
    bool IsTutorialWaiting() const;

    // SlidersBoardBuilder
    void BuildBoardBackground(int side, int exitColumn) override;
    void GameCreated(const std::shared_ptr<SlidersGame>& game) override;
    void BlockAdded(SlidersGame& game, int index) override;

protected:
    bool ReadTuning(const TuningVariables& variable, std::string& error) override;
    void BuildBoard() override;
    void StartTutorial() override;
    void ReportToLocation() override;
    bool IsSolved() const override { return mSolved; }

private:
    struct BlockView {
        ClipPtr clip;
        std::shared_ptr<ButtonWidget> backward;
        std::shared_ptr<ButtonWidget> forward;
    };

    void StartStage(float transition);
    void DropBlockViews();
    void StageWon();
    void FlyKeyTo(float x, float y);
    void FinishSet(bool solved);
    void TutorialStep(int step);
    void StopHintArrows();
    ClipPtr SceneClip(const std::string& path) const;

    std::string mLevelSet;
    bool mTemporary = false;
    SlidersTuning mTuning;
    boost::shared_ptr<ActiveObject> mResetButton;
    std::shared_ptr<SlidersGame> mGame;
    std::vector<BlockView> mViews;
    ClipPtr mBoardClip;
    ClipPtr mKeyClip;
    std::string mLevelFile;
    bool mSolved = false;
    std::vector<boost::shared_ptr<TCommand>> mHintCommands;
    // The arrow the tutorial zooms on, until it is clicked.
    ButtonWidget* mTutorialZoom = nullptr;
};

} // namespace Brio
