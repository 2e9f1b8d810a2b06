#pragma once
// The trap board screen of locations H, I and L: the stages of one set played one after the
// other on the board of TrapBoard, the stage reached kept in the player's profile, a tutorial
// in set "H", a scripted hint that follows the player's pushes, the skip of the HUD and the
// statistics of the play. The screen is never written into the game in progress.
//
// Its result, once per close, as the close starts: FINISHED when the set's last stage was won,
// SKIPPED after the HUD's finish/skip button, LEFT otherwise; the location brings its HUD back
// then.
//
// It stands on GamesBase, not on the puzzle frame (a take-and-use screen): it has no inventory,
// items or sub-view of its own, and its board lives in TrapBoard, whose TrapBoardHost it is.

#include "framework/resources/ResourceGroup.h"
#include "game/core/GamesBase.h"
#include "game/minigames/trap/TrapBoard.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ButtonWidget;
class Scene;
class TImageExRenderable;
class TTransformTree;
class noxParticleSystem;

// The character's turn for a move: the angle in degrees and her new facing. A 180° turn takes
// its sense from positiveHalfTurn.
struct TrapTurn {
    float degrees = 0.0f;
    TrapDirection facing = TrapDirection::Up;
};
TrapTurn TrapCharacterTurn(TrapDirection facing, TrapDirection move, bool positiveHalfTurn);

// Where the pictures of a board of size cells go in the board clip's coordinates.
struct TrapGeometry {
    float boardSize = 0.0f;
    float cell = 0.0f;
    float tileScale = 1.0f;

    BrioVector2 CellCentre(int column, int row) const;
};
// cell = boardSize / size and tileScale = cell / blockWidth; a board size or a block width that
// is not above 0 gives the scale 1 (and a cell of 0 for a board size of 0).
TrapGeometry ComputeTrapGeometry(float boardSize, int size, float blockWidth);

class TrapMiniGame : public GamesBase, public TrapBoardHost {
public:
    static const char* const kSceneFile;
    static const char* const kStringsFile;
    static const char* const kGroupName;
    static const char* const kClassName;
    static const char* const kHelpFile1;
    static const char* const kHelpFile2;
    // The button ids: arrows 1..4 (Up, Down, Left, Right), then the lever.
    static constexpr int kArrowButtonId = 2000;
    static constexpr int kLeverButtonId = 2004;
    // Seconds from a stage won to its end, and from the next-stage transition to the set-up.
    static constexpr float kStageWonTime = 5.5f;
    static constexpr float kNewBoardTime = 1.5f;
    // The short shake's length: the shaking flag clears this long after its start.
    static constexpr float kShortShakeTime = 1.51f;
    static constexpr float kHintStep = 0.5f;
    // A step of the character, from the press to the end of her slide.
    static constexpr float kStepTime = 0.6f;

    TrapMiniGame(IGameApp* app, const std::string& setName);
    ~TrapMiniGame() override;

    // --- screen operations ---
    const char* GetClassName() const override { return kClassName; }
    void OnAddedToManager(WidgetManager* manager) override;
    // The stage reached stored in the profile.
    void OnRemovedFromManager(WidgetManager* manager) override;
    // The stage reached into the profile, and the profile written: a minigame keeps no game in
    // progress of its own.
    void RequestSave() override;
    void Update() override;
    void Draw(Graphics& g) override;
    void KeyDown(int key) override;
    // The next-stage transition; only a finished stage starts one (the base's own clearing on a
    // closing screen does nothing more than drop the particles).
    void ClearScene() override;
    void StartScreen() override { Start(); }
    void DoClose() override;
    bool RequestHint() override;
    // The HUD's finish button: the set ends as not solved and the screen closes.
    void SkipMinigame() override;
    void ButtonDepress(int id, int button) override;

    // --- the play ---
    // Also the lever's restart: the board is set up again after the fade time.
    void Start();
    void SetUpScene();
    void StartStage();
    void StageFinished(bool solved);
    void RequestMove(TrapDirection direction);
    void ReleaseSkipCountdown();
    bool IsTutorialActive() const;
    void RunTutorialStep(int step);

    // --- the hint script ---
    // The hint list rules on their own, for the board of the screen.
    void AdvanceHints(TrapCell from, TrapCell to);
    void RepairHints(TrapCell from, TrapCell to);
    void ShowHint();

    // TrapBoardHost
    bool IsMoveAcceptable(TrapCell from, TrapCell to) override;
    void PointAtSpoiledPiece(TrapCell to) override;
    void OnPieceMoved(TrapCell from, TrapCell to, bool character, float delay, bool push) override;
    void OnFigureMoved(TrapCell from, TrapCell to) override;
    void ScheduleMovingFlag(float delay, bool moving) override;
    void ScheduleDestroy(float delay, TrapCell cell) override;
    void OnPieceDestroyed(const TrapDestroyedPiece& piece) override;
    void ShowBadMove() override;
    void FlareStatue(TrapCell statue) override;
    void OnStageWon() override;

    // --- presentation ---
    // Ten passes of 1.5-pixel steps; the shaking flag clears kShortShakeTime after delay.
    void ShakeShort(const ClipPtr& clip, float delay);
    void Shake(const ClipPtr& clip, int passes, float amplitude, float delay);
    // The clip of a piece under the board clip: "column/row".
    static std::string PieceName(TrapCell cell);
    // The scene position of a cell's centre.
    BrioVector2 GetCellScenePosition(TrapCell cell) const;

    // --- what tests and the driver look at ---
    const std::string& GetSetName() const { return mSetName; }
    int GetStage() const { return mStage; }
    int GetStagesLeft() const { return mBoard.GetStage().stagesLeft; }
    TrapBoard& GetBoard() { return mBoard; }
    const TrapBoard& GetBoard() const { return mBoard; }
    const boost::shared_ptr<Scene>& GetTrapScene() const { return mTrapScene; }
    const TrapGeometry& GetGeometry() const { return mGeometry; }
    TrapDirection GetFacing() const { return mFacing; }
    bool IsShaking() const { return mShaking; }
    bool IsSetUp() const { return mSetUp; }
    bool IsNoRestartInStage() const { return mNoRestartInStage; }
    bool AreAllStagesSolved() const { return mAllStagesSolved; }
    const std::vector<std::shared_ptr<ButtonWidget>>& GetArrows() const { return mArrows; }
    const std::shared_ptr<ButtonEx>& GetLever() const { return mLever; }
    // Each hint trail effect: the cell and the seconds after the request it starts.
    const std::vector<std::pair<TrapCell, float>>& GetHintTrail() const { return mHintTrail; }
    int GetFireballsFlown() const { return mFireballsFlown; }
    // Each fire statue's flame at its mouth, in the order of the board's emitters.
    const std::vector<std::shared_ptr<noxParticleSystem>>& GetFlames() const { return mFlames; }
    // The node the arrow buttons follow, placed at the character's cell.
    const boost::shared_ptr<TTransformTree>& GetArrowNode() const { return mArrowNode; }
    // The blinking hand over the piece that spoiled the hint script; empty before.
    const ClipPtr& GetSpoiledHand() const { return mSpoiledHand; }
    // Gate k (0-based) flickers: it still closes the way.
    bool IsGateFlickering(int gate) const { return gate >= 0 && gate < 3 && mGateFlicker[gate] && !mLightningStopped; }

private:
    void KeepProgress() const;
    ClipPtr BoardClip() const;
    ClipPtr Clip(const std::string& path) const;
    void BuildBoard();
    // A picture in a new child of the board clip at the cell's centre, at the tile scale.
    ClipPtr PlaceOnBoard(ClipBase& board, Image* image, TrapCell cell, const std::string& name, float degrees);
    void CreateArrows();
    void CreateLever();
    void PulseArrows();
    void DropArrows();
    void AnimateCharacter(ClipPtr clip, float dx, float dy, float time, float delay, bool push);
    // The character's picture becomes the image, from its first frame; playing while she moves,
    // rewound and paused when its animation ends.
    void SetCharacterPicture(ClipPtr clip, const std::string& imageId, bool play);
    void SetShaking(bool shaking) { mShaking = shaking; }
    void ShakeNow(const ClipPtr& clip, int passes, float amplitude, float delay);
    void NewBoard();
    void RemoveBoardChild(ClipPtr clip);
    // The piece's picture fades out (at once at full alpha, fading after 0.5 s over 1.0 s); the
    // clip loses its name.
    void FadeOutPiece(TrapCell cell, int kind);
    // The fire: flames at stage start, lines traced after moves, fireballs.
    void StartFires();
    BrioVector2 StatueMouth(const TrapFireEmitter& emitter) const;
    bool TraceFireLine(TrapFireEmitter& emitter, bool atStart);
    void UpdateFireLines(TrapCell cell, bool atStart);
    void ShootFireball(std::size_t index);
    void FlyFireball(std::size_t index);
    // The fireball's follow-up: it stops emitting, the statue's flame burns again and the
    // emitter may shoot again.
    void EndFireball(std::size_t index, std::shared_ptr<noxParticleSystem> ball);
    void DropParticleSystem(std::shared_ptr<noxParticleSystem> system);
    void PauseFlame(std::size_t index, bool paused);
    // The statues' flames leave with their emitters.
    void DropFlames();
    // The lightning of the gates still closed, each redrawn now and then.
    void StartStageLightning();
    void FlickerStageLightning(int gate);
    void StopStageLightning();
    void OnFirstModeSwitched();
    void PlayOnce(const std::string& id);
    void FinishClose(bool manyLeft, bool noRestart, bool allSolved);
    std::string SceneText(const std::string& variable) const;

    TrapBoard mBoard;
    ResourceGroupRef mResourceGroup;
    boost::shared_ptr<Scene> mTrapScene;
    std::string mSetName;
    int mStage = 1;
    bool mFirstActivation = true;
    bool mNoRestartInStage = true;
    bool mAllStagesSolved = true;
    bool mShaking = false;
    bool mSetUp = false;
    bool mCloseRequested = false;
    bool mTransition = false;
    bool mArrowsPulsing = false;
    // The set ended (its last stage won or skipped) since the push; the skip ended it.
    bool mSetDone = false;
    bool mSkipped = false;
    TrapGeometry mGeometry;
    TrapDirection mFacing = TrapDirection::Up;
    std::vector<std::shared_ptr<ButtonWidget>> mArrows;
    std::shared_ptr<ButtonEx> mLever;
    boost::shared_ptr<TTransformTree> mArrowNode;
    std::vector<std::shared_ptr<noxParticleSystem>> mFlames;
    std::vector<std::pair<TrapCell, float>> mHintTrail;
    ClipPtr mSpoiledHand;
    float mFireballSpeed = 0.0f;
    float mSecondsPerCell = 0.0f;
    int mFireballsFlown = 0;
    CommandPtr mGateFlicker[3];
    bool mLightningStopped = false;
};

} // namespace Brio
