#pragma once
// The find-the-pair puzzle: one stage at a time, a few symbol tiles of which two show the same
// picture. A found pair flies into its stage slot and the next stage follows; past the last
// stage the minigame tells its location and closes. The stages come from a scene-format level
// file ("_root.Board": a clip per stage, an image clip per tile); the rules live in the nested
// TwoMatchingGame, the screen keeps the HUD, the tutorial, the hint and the progress (the stage
// to resume at).
//
// Its result: FINISHED when the last pair is found, SKIPPED after the HUD's finish/skip button,
// each as the game finishes (2 s before the close); LEFT at the close when the player left.

#include "framework/scene/Clip.h"
#include "game/core/MinigameSolution.h"
#include "game/minigames/common/PuzzleMinigame.h"

#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ButtonWidget;
class TCommand;
class TFader;

class TwoMatchingMinigame : public PuzzleMinigame, public IMinigameSolution {
public:
    static constexpr const char* kClassName = "TwoMatchingMinigame";
    // Button ids of a stage's tiles: the first one's, then one up per tile.
    static constexpr int kFirstElementId = 487110;
    // Seconds from a matching click to the stage counter, and to the next stage.
    static constexpr float kFlightSeconds = 2.0f;
    static constexpr float kNextStageSeconds = 3.0f;

    // One tile of a stage.
    struct sMatchElement {
        float x = 0.0f;
        float y = 0.0f;
        // Radians, as the scene keeps a clip's angle (0 to 2 pi).
        float rotation = 0.0f;
        // Negative: mirrored.
        float scale = 1.0f;
        int kind = 1;
        std::string imageName;
        std::shared_ptr<ButtonWidget> button;
        ClipPtr clip;
    };

    struct sMatchLevel {
        std::vector<sMatchElement> elements;
        ClipPtr clip;
    };

    // Equal kind and image name (letter case counts).
    static bool Matches(const sMatchElement& a, const sMatchElement& b);
    // The lowest (i, j), i < j, of two matching elements; false when none match.
    static bool FindPairIn(const std::vector<sMatchElement>& elements, int& first, int& second);
    // The stages of the level file's "_root.Board" (empty without it): each child clip a stage,
    // each of its children showing an image (TImageExRenderable) a tile.
    static std::vector<sMatchLevel> ReadLevels(const Scene& file);
    // The image's angle in degrees, signed, from the stored radians; and whether the image
    // is drawn at 0.8 for it (more than 20 degrees either way).
    static float ImageDegrees(float rotation);
    static bool ImageScaledDown(float rotation);

    // The rules of the board.
    class TwoMatchingGame {
    public:
        explicit TwoMatchingGame(TwoMatchingMinigame* owner);

        // Reads the level file into the stages (none when it does not read) and hangs the game
        // clip under the scene's "_root.Board".
        void LoadLevels(const std::string& path);
        // The stage s built and the counters of the stages before it shown without sound.
        void ResumeAt(int stage);
        // The stage i built; past the last, the finish callback.
        void StartLevel(int index);
        // The current stage's tiles on the board.
        void BuildLevel();
        void OnElementPressed(int buttonId);
        // The current stage takes no more clicks.
        void ClearBoard();
        void ShowGlow(sMatchElement& element);
        void PulseGlow(const boost::shared_ptr<TFader>& a, const boost::shared_ptr<TFader>& b);
        void HideGlow(sMatchElement& element);
        // The pair's flight into the stage slot; returns its seconds.
        float FlyPairToSlot(sMatchElement& first, sMatchElement& second);
        void ShowStageCounter(const sMatchElement& element, bool withSound);
        bool FindPair(sMatchElement** first, sMatchElement** second);
        bool FindPair(int& first, int& second) const;
        void SetOnFinish(boost::function<void()> callback) { mOnFinish = std::move(callback); }
        int GetCurrentStage() const { return mStage; }
        void SetCurrentStage(int stage);
        bool IsOnLastStage() const { return mStage >= GetStageCount() - 1; }
        int GetStageCount() const { return static_cast<int>(mLevels.size()); }
        const std::vector<sMatchLevel>& GetLevels() const { return mLevels; }
        std::vector<sMatchLevel>& Levels() { return mLevels; }
        // Index in the current stage of the selected element; -1 for none.
        int GetSelected() const { return mSelected; }
        bool IsBoardCleared() const { return mCleared; }
        const ClipPtr& GetGameClip() const { return mGameClip; }

    private:
        sMatchLevel* CurrentLevel();
        void SelectionSparkle(const sMatchElement& element);
        void Shake(sMatchElement& element);
        void CarryEffect(const ClipPtr& clip);

        std::vector<sMatchLevel> mLevels;
        int mStage = 0;
        int mSelected = -1;
        boost::function<void()> mOnFinish;
        ClipPtr mGameClip;
        ClipPtr mLevelsClip;
        TwoMatchingMinigame* mOwner;
        std::vector<boost::shared_ptr<TCommand>> mGlowCommands;
        bool mCleared = false;
    };

    TwoMatchingMinigame(IGameApp* app, const std::string& levelSet);

    const char* GetClassName() const override { return kClassName; }

    void OnRemovedFromManager(WidgetManager* manager) override;
    using TakeUseGamesBase::ButtonPress;
    void ButtonPress(int id) override;
    bool RequestHint() override;
    void SkipMinigame() override;
    void ShowHelp() override {}

    // The model's operations back on the screen.
    void ReportPair(bool correct);
    void OnPairDone();
    void DustBurst();
    // The model's finish: the HUD's end and exit buttons go, the location hears true, and the
    // frame's finish (its sound, the close 2 s later).
    void Finish();
    void TutorialStep(int step);

    // IMinigameSolution: the two tiles of the pair the hint names.
    std::vector<sMinigameMove> GetSolution() const override;
    bool IsReadyForMove() const override;

    const std::string& GetLevelSet() const { return mLevelSet; }
    const std::shared_ptr<TwoMatchingGame>& GetGame() const { return mGame; }
    int GetStartStage() const { return mStartStage; }
    // The board's scene.
    const boost::shared_ptr<Scene>& GetBoardScene() const { return GetMinigameScene(); }
    // The file of a level set.
    static std::string LevelPath(const std::string& levelSet);

protected:
    void BuildBoard() override;
    void StartTutorial() override { TutorialStep(0); }
    void PlayStartSound(bool firstBuild) override;
    // Solved only when the finish came after the last stage's pair.
    bool IsSolved() const override { return mSolvedRun; }

private:
    friend class TwoMatchingGame;
    ButtonWidget* ElementButton(int index) const;

    std::string mLevelSet;
    std::shared_ptr<TwoMatchingGame> mGame;
    int mStartStage = 0;
    bool mStartSoundDue = false;
    bool mSolvedRun = false;
    // The tile the tutorial's close-up waits for; -1 for none.
    int mTutorialButton = -1;
    int mTutorialStep = -1;
    // The stage whose found pair has its next stage queued; -1 for none.
    int mAdvancedFrom = -1;
};

} // namespace Brio
