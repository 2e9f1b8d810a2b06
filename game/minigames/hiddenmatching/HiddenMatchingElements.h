#pragma once
// The hidden matching symbols: a diamond board of golden plates hides pairs of symbols; the
// player opens two plates at a time, and pairs of equal symbols are taken off the board. Two
// stages of growing size come from the levels file (HiddenMatchingLevels.h); finishing the
// second wins the game. The stages finished live in the player's profile, one count per
// location that opens the game; the screen is never written into the game in progress.
//
// Its result, once per play, as the won game closes: FINISHED, or SKIPPED when the HUD's
// finish/skip button revealed the board; LEFT at a close before a win.
//
// It stands on the take-and-use screen rather than the puzzle frame: its win closes at once,
// after the board has dropped out (the frame closes 2 s after a finish), its scene is ready
// with the HUD's panel reset (the frame's is not), and an owner given at construction comes
// back on top after a win.

#include "framework/resources/ResourceGroup.h"
#include "framework/scene/Clip.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/minigames/hiddenmatching/HiddenMatchingBoard.h"
#include "game/minigames/hiddenmatching/HiddenMatchingLevels.h"

#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ButtonWidget;
class Scene;
class TImageExRenderable;

class HiddenMatchingElements : public TakeUseGamesBase {
public:
    static const char* const kClassName;
    static const char* const kGroupName;
    static const char* const kSceneFile;
    static const char* const kStringsFile;
    static const char* const kHelpFile;
    // The completed-games entry that records the tutorial as seen.
    static const char* const kTutorialSeen;
    static const char* const kFaceImage;
    static const char* const kHoleImage;
    static const char* const kPlateImage;
    static const char* const kPointsProperty;
    static constexpr int kKinds = 12;
    static constexpr int kFirstCellButton = 100;
    // Seconds from a second choice to the comparison's end.
    static constexpr float kMatchConfirmDelay = 1.0f;
    static constexpr float kMatchUnlockDelay = 0.5f;
    static constexpr float kMissHideDelay = 2.0f;
    static constexpr float kStageEndDelay = 2.0f;
    static constexpr float kRevealSymbolDelay = 0.5f;
    static constexpr float kSkipWinDelay = 2.0f;
    // The board's drop in and out.
    static constexpr float kDropTime = 2.5f;
    static constexpr float kTutorialWaitStep = 0.1f;
    static constexpr float kTutorialFirstDelay = 2.0f;
    static constexpr float kSkipCountdown = 60.0f;

    // One board position that holds a symbol.
    struct Cell {
        int kind = 0;
        int row = 0;    // the line of the board, 0 at the top
        int column = 0; // in its line
        bool matched = false;
        std::shared_ptr<ButtonWidget> button;
        ClipPtr hole;
        ClipPtr plate;
        ClipPtr symbol;
    };
    using CellPtr = std::shared_ptr<Cell>;

    // The owner, which may be empty, comes back on top after a win.
    HiddenMatchingElements(IGameApp* app, std::shared_ptr<GamesBase> owner);
    ~HiddenMatchingElements() override;

    // --- the levels, shared by every instance for the whole run ---
    // Reads the levels file unless it was read whole already (false then, and on a failure,
    // which standard error hears with the file; the entries read before stay).
    static bool LoadLevels();
    static const HiddenMatchingLevelTable& GetLevelTable();
    // Forgets the table and its loaded flag.
    static void ResetLevelTable();

    // --- screen operations ---
    const char* GetClassName() const override { return kClassName; }
    void OnAddedToManager(WidgetManager* manager) override;
    // The stages finished stored in the profile.
    void OnRemovedFromManager(WidgetManager* manager) override;
    // The stages finished into the profile, and the profile written: a minigame keeps no game in
    // progress of its own.
    void RequestSave() override;
    void Update() override;
    void Draw(Graphics& g) override;
    void StartScreen() override;
    // After the fade time the screen goes, and a won game's owner comes back on top.
    void DoClose() override;
    // A pair shown by sparks; always answered.
    bool RequestHint() override;
    // The HUD's finish/skip button: every plate opens and the game is won.
    void SkipMinigame() override { RevealAll(); }
    // The HUD's question button without a help page: nothing.
    void ShowHelp() override {}
    using TakeUseGamesBase::ButtonPress;
    // A cell's click; the tutorial's close-up on a cell ends with it.
    void ButtonPress(int id) override;

    // --- set-up and board ---
    void BuildScene();
    void StartStage();
    void AssignSymbols();
    void BuildBoard();
    void ClearBoard();
    BrioVector2 CellPosition(int column, int row) const;
    static std::string SymbolImageId(int kind);
    boost::shared_ptr<TImageExRenderable> GetPlateImage(int index) const;

    // --- play ---
    void OnButtonPress(int id);
    void RevealCell(int index, bool withSound);
    void ShowSymbol(int index);
    void HideCell(int index);
    bool ComparePair();
    void OnPairMatched();
    void FadeMatchedPair(int first, int second);
    void FlyPointsToCounter(int first, int second);
    void GrantMatchPoints(float x, float y);
    void RefreshStageCounter();
    void FinishStage();
    void Win();
    void WinAfterDropOut();
    void RevealAll();
    void UnlockInput() { mbInputLocked = false; }
    float DropBoardIn();
    float DropBoardOut();
    void ShowHintPair();
    void TutorialStep(int step, bool result);
    void StartSkipCountdownIfSeen();
    // The skip countdown ran out: the HUD's finish/skip button comes up.
    void OnSkipCountdownEnd();

    // --- what tests and the driver look at ---
    const std::vector<CellPtr>& GetCells() const { return mCells; }
    int GetColumns() const { return miColumns; }
    int GetRows() const { return miRows; }
    int GetStage() const { return miStage; }
    int GetPairsLeft() const { return miPairsLeft; }
    bool IsInputLocked() const { return mbInputLocked; }
    bool IsFirstChosen() const { return mbFirstChosen; }
    int GetFirstCell() const { return miFirstCell; }
    // The scale and origin of the stage on the board.
    HiddenMatchingGeometry GetGeometry() const;
    const std::string& GetStageKey() const { return msStageKey; }
    bool IsWon() const { return mbWon; }
    bool IsSetUp() const { return mbSetUp; }
    // The position given to the centre face, or (-1, -1) when the board has none.
    int GetFaceColumn() const { return miFaceColumn; }
    int GetFaceRow() const { return miFaceRow; }
    const boost::shared_ptr<Scene>& GetScene() const { return mScene; }
    // The button id of a cell.
    static int CellButtonId(int index) { return kFirstCellButton + index; }

private:
    void KeepProgress() const;
    CellPtr CellAt(int index) const;
    ClipPtr BoardClip() const;
    ClipPtr AddBoardImage(const std::string& imageId, int column, int row, bool named);
    void PlayPlate(int index, bool reversed);
    void SetSymbolFading(int index, float fadeIn, float fadeOut);
    void RunBoardBody(const ClipPtr& piece, float vx, float vy, float seconds);
    void RemoveRootChild(const ClipPtr& clip);
    void FinishClose();

    ResourceGroupRef mResourceGroup;
    boost::shared_ptr<Scene> mScene;
    sSubGame mSubGame;
    std::vector<CellPtr> mCells;
    int miColumns = 0;
    int miRows = 0;
    float mfScale = 1.0f;
    float mfOriginX = 0.0f;
    float mfOriginY = 0.0f;
    bool mbInputLocked = false;
    bool mbFacePending = false;
    int miPairsLeft = 0;
    int miStage = 0;
    std::string msStageKey;
    boost::function<void(bool)> mOnPairResult;
    bool mbFirstChosen = false;
    int miFirstCell = 0;
    int miSecondCell = 0;
    float mfCellSize = HiddenMatchingGeometry::kCellSize;
    std::shared_ptr<GamesBase> mOwner;
    bool mbWon = false;

    int miFaceColumn = -1;
    int miFaceRow = -1;
    bool mbSetUp = false;
    // The skip is under way: a second one does nothing.
    bool mbSkipping = false;
    // The cell the tutorial's close-up is on; -1 when none.
    int miZoomedCell = -1;
    bool mbCloseRequested = false;
};

} // namespace Brio
