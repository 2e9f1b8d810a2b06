#pragma once
// Location C, the memory board: a stone board with 17 holes in a cave wall. The gems of a stage
// lie on random holes; the accept button drops the board, whose landing scatters them, and the
// player puts each back on its hole from memory, dragging it with the mouse. Three stages, of
// 2, 3 and 4 gems; then the board rises out of the picture and the exit to location D opens.
// The rules live in MemoBoardGame; this screen owns the bodies, the scene and the effects.
// The way in: the chink hides a crystal, the crystal goes on its slot, the launcher starts the
// board game.
//
// Unlike the other locations the board keeps no location save: its progress lives in seven
// profile values ("MEMO_..."), so leaving and coming back resumes the board game at its stage.
// Its start (button 10001) is the start of the board, not the scene builder; the entry queues
// the builder itself.

#include "framework/graphics/Geometry.h"
#include "game/locations/c/MemoBoardGame.h"
#include "game/locations/common/LocationFrame.h"

#include <array>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace Brio {

class BouncingBody;
class ChangeLocationPtr;
class ClipBase;
class MinigamePointer;
class PathWalker;
class TCommand;
class TTransformTree;

class TMemoBoard : public LocationFrame {
public:
    static constexpr const char* kClassName = "TMemoBoard";
    static constexpr int kMaxGems = MemoBoardGame::kMaxGems;
    static constexpr int kHoleCount = MemoBoardGame::kHoleCount;
    static constexpr int kColourCount = MemoBoardGame::kColourCount;
    // Button ids of the board.
    static constexpr int kFirstGemButton = 9850;
    static constexpr int kResetButtonId = 9857;
    static constexpr int kAcceptButtonId = 10004;
    // The board's centre at rest and the bounds of its bodies.
    static constexpr float kBoardX = MemoBoardGame::kBoardX;
    static constexpr float kBoardY = MemoBoardGame::kBoardY;
    static constexpr float kFloorY = MemoBoardGame::kFloorY;
    static constexpr float kLeftWall = 357.0f;
    static constexpr float kRightWall = 667.0f;

    // The hole table: hole j ("Hole<j>") relative to the board's centre.
    static constexpr const std::array<Point, kHoleCount>& kHoles = MemoBoardGame::kHoles;

    explicit TMemoBoard(IGameApp* app = nullptr);
    ~TMemoBoard() override;

    const char* GetClassName() const override { return kClassName; }

    // The board keeps its progress in the profile; a location save of it carries the frame's
    // part, as any location's does, without the board's timed commands: the board makes them
    // again from its progress when it is built.
    void SaveGame(boost::archive::binary_oarchive& ar) override;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<LocationFrame>(*this);
    }

    // --- the screen's life ---
    void OnAddedToManager(WidgetManager* manager) override;
    void OnRemovedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics& g) override;
    void MouseUp(int x, int y) override;
    using LocationFrame::MouseUp;
    // The board's (re)start.
    void StartScreen() override;
    // Leaving without finishing.
    void DoClose() override;
    // The board writes no location save: its progress goes into the profile, whose write is
    // checked as a location save's is.
    void RequestSave() override;
    void SkipMinigame() override;
    void OnQuitAsked() override;
    bool ShowHint() override;
    void ButtonDepress(int id, int button) override;

    // --- progress in the profile ---
    void LoadProgress();
    void SaveProgress() const;

    // --- the board's rules ---
    void OnButtonDepress(int id);
    // The accept and reset buttons' clicks.
    void OnAcceptClick(ActiveObject& object);
    void OnResetClick(ActiveObject& object);
    void DropBoard();
    void SetBoardInMotion(float gravity);
    void BeginFall();
    void FallFast();
    void PickGem(int id);
    void DropGem();
    // The first hole (table order) inside the rectangle that no other gem covers; -1 when none.
    int FindFreeHole(const Rect& area) const;
    bool IsHoleFree(const BrioVector2& point) const;
    bool IsGemOnTarget(int gem) const;
    bool CheckAllGems(bool withParticles);
    void Verify();
    void AdvanceStage();
    void VanishAndRestart();
    void ParkGems();
    void StopBodies();
    void FinishBoard();
    void EndMinigame();
    void ReportBoardResult();
    float ReturnGemsToTargets();

    // --- the way in, tutorials and exit ---
    void OnChinkClick(ActiveObject& object);
    eUseResult UseOnCrystalSlot(ActiveObject& object, boost::shared_ptr<Item>& item);
    void CreateLauncher();
    void LaunchBoardGame(ActiveObject& object);
    void ZoomOnAcceptButton();
    void OnVerifyTutorialDone();
    void OnResetTutorialDone();
    void StartSkipCountdown();
    // A callback that shows the pick-up message on the board.
    static boost::function<void()> MakePickupGemsMessage(TMemoBoard& board, boost::function<void()> onClose,
                                                         bool blocking);
    void GoToNextLocation(ActiveObject& object);

    // --- effects ---
    void PlayGemsAppear(const std::string& particleId);
    void RevealGems();
    void HideGems();
    void ShowGlows();
    void ClearGlows();
    void PlaceGlow(int gem);
    void SpawnOnGems(const std::string& particleId, int count);
    void BoardBang();
    static void AddShakePaths(PathWalker& walker);
    void ResetShake();

    // --- what tests and the driver look at ---
    const MemoBoardGame& GetGame() const { return mGame; }
    int GetGemCount() const { return mGame.GetGemCount(); }
    int GetGemType(int gem) const { return mGame.GetGemType(gem); }
    const boost::shared_ptr<BouncingBody>& GetBoardBody() const { return mBoardBody; }
    const boost::shared_ptr<BouncingBody>& GetGemBody(int gem) const { return mGemBodies[static_cast<std::size_t>(gem)]; }
    const boost::shared_ptr<TTransformTree>& GetGemNode(int gem) const { return mGemNodes[static_cast<std::size_t>(gem)]; }
    const boost::shared_ptr<TTransformTree>& GetGemsTree() const { return mGemsTree; }
    const boost::shared_ptr<BouncingBody>& GetDraggedGem() const { return mDraggedGem; }
    // The point gem i belongs on: the board's current centre plus its hole.
    BrioVector2 GetTargetPoint(int gem) const;
    // The hole of the table a gem belongs on (index into kHoles).
    int GetTargetHole(int gem) const;
    BrioVector2 GetBoardCentre() const;
    const std::vector<Point>& GetHoleOffsets() const { return mGame.GetHoleOffsets(); }
    const boost::shared_ptr<Scene>& GetBoardScene() const { return mBoardScene; }
    const boost::shared_ptr<ActiveObject>& GetAcceptButton() const { return mAcceptButton; }
    const boost::shared_ptr<ActiveObject>& GetResetButton() const { return mResetButton; }
    const boost::shared_ptr<ActiveObject>& GetCrystalSlot() const { return mCrystalSlot; }
    const boost::shared_ptr<ActiveObject>& GetLauncher() const { return mLauncher; }
    const boost::shared_ptr<ActiveObject>& GetExitObject() const { return mExitObject; }
    const boost::shared_ptr<ActiveObject>& GetHoleObject(int hole) const
    {
        return mGateAndHoles[static_cast<std::size_t>(hole) + 1];
    }
    const boost::shared_ptr<ChangeLocationPtr>& GetExitPointer() const { return mExitPointer; }
    const boost::shared_ptr<TCommand>& GetPendingRestart() const { return mPendingRestart; }
    sSubGame& GetBoardSubGame() { return mBoardSubGame; }
    bool IsPlayActive() const { return mGame.IsPlayActive(); }
    bool IsInMinigame() const { return mGame.IsInMinigame(); }
    bool IsMinigameEnded() const { return mGame.IsMinigameEnded(); }
    bool IsCrystalFound() const { return mGame.IsCrystalFound(); }
    bool IsLastStageWon() const { return mGame.IsLastStageWon(); }
    bool IsTutorialShowing() const { return mbTutorialShowing; }
    bool IsAcceptCloseUp() const { return mbAcceptCloseUp; }
    bool IsVerifyTutorialShown() const { return mGame.IsVerifyTutorialShown(); }
    bool IsPickupTutorialShown() const { return mGame.IsPickupTutorialShown(); }
    bool AreHintsAdded() const { return mbHintsAdded; }
    int GetFreeWrongChecks() const { return mGame.GetFreeWrongChecks(); }
    // The gem count MEMO_ITEMS_COUNT asks for, kept to the board's 2 to 4.
    static int ClampGemCount(int count) { return MemoBoardGame::ClampGemCount(count); }

protected:
    void BuildScene() override;
    void UpdateLocation(float dt) override;

private:
    void CreateBoard(int count);
    // The body, node and hit button of the model's gem i.
    void MakeGem(int gem);
    void CreateAcceptButton();
    void CreateResetButton();
    void CreateCrystalSlot();
    void CreateSpider();
    void AnimateSpider(boost::shared_ptr<ClipBase> clip);
    void FlyBat();
    void SparkleGem();
    void PlaceAcceptButton();
    void DraggingStep();
    void OnBoardBounce(BouncingBody* body, int kind);
    void OnBoardLanded();
    void OnGemBounce(BouncingBody* body, int kind);
    void ScatterGem(BouncingBody* body);
    void ShowCrackStages(bool stage1, bool stage2, bool stage3);
    void AddHintRules();
    // Zooms on the accept button; a click on it ends the close-up.
    void ZoomOnAccept(boost::function<void()> onEnd, bool consumesClick);
    void SetObjectActive(const boost::shared_ptr<ActiveObject>& object, bool active);
    void SetHolesActive(bool active);
    // Stops the board's looping sounds with a fade.
    void StopBoardSounds();
    // The hole object of a hole table entry; empty when none matches.
    boost::shared_ptr<ActiveObject> HoleOf(const Point& offset) const;
    int GemIndexOf(const BouncingBody* body) const;
    BrioVector2 GemCentre(int gem) const;
    Rect GemRect(int gem) const;
    // The rectangles and the centres of the gems, in order.
    std::vector<Rect> GemRects() const;
    std::vector<BrioVector2> GemCentres() const;

    MemoBoardGame mGame;
    ResourceGroupRef mGroupHandle;
    boost::shared_ptr<TTransformTree> mBoardNode;
    boost::shared_ptr<BouncingBody> mBoardBody;
    std::array<boost::shared_ptr<TTransformTree>, kMaxGems> mGemNodes;
    boost::shared_ptr<TTransformTree> mGemsTree;
    std::array<boost::shared_ptr<BouncingBody>, kMaxGems> mGemBodies;
    boost::shared_ptr<BouncingBody> mDraggedGem;
    // Never set: the stage highlight has no parent and is drawn nowhere.
    boost::shared_ptr<TTransformTree> mHighlightParent;
    std::array<boost::shared_ptr<ClipBase>, 2> mSpiders;
    sSubGame mBoardSubGame;
    boost::shared_ptr<Scene> mBoardScene;
    boost::shared_ptr<ClipBase> mBangClip;
    boost::shared_ptr<ActiveObject> mCrystalSlot;
    boost::shared_ptr<MinigamePointer> mLauncherPointer;
    boost::shared_ptr<ActiveObject> mLauncher;
    std::array<boost::shared_ptr<ActiveObject>, kHoleCount + 1> mGateAndHoles;
    boost::shared_ptr<TTransformTree> mBangNode;
    boost::shared_ptr<ActiveObject> mAcceptButton;
    boost::shared_ptr<ActiveObject> mResetButton;
    std::string mSavedGlimmer;
    bool mbHintsAdded = false;
    boost::shared_ptr<ActiveObject> mExitObject;
    boost::shared_ptr<ChangeLocationPtr> mExitPointer;
    bool mbTutorialShowing = false;
    boost::shared_ptr<TCommand> mPendingRestart;
    // A close-up on the accept button runs; the click that ends it does nothing more when the
    // flag below is set (the check tutorial's).
    bool mbAcceptCloseUp = false;
    bool mbCloseUpConsumesClick = false;
    // The gems' hit buttons (ids 9850 + i), kept by the screen's made widgets.
    std::array<Widget*, kMaxGems> mGemButtons{};
};

} // namespace Brio

LOCATION_EXPORT_KEY(Brio::TMemoBoard, "TMemoBoard")
