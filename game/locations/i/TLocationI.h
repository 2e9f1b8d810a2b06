#pragma once
// Location I, the caves after location H: three painted sub-scenes and two hidden-object
// searches.
//   I1  the hub: the trap minigame behind the pointer "M1", two doors locked behind the
//       sliders and the rotating pipes, three statues, a barrel, broken stalactites (the
//       stalactites search) and the trace of the children.
//   I2  a broken bridge mended with the barrel's three boards, the roots, a long plank.
//   I3  the islands where a raft is built from the stalactites, the thin roots and the plank
//       once the cenote search is won, a root, a relief and the gate whose hidden symbols
//       lead through cutscene 7 to location J.
// Seven particle loops play in I1; the tree and animal sounds and the fish play in I2 and I3.

#include "game/locations/common/LocationFrame.h"

#include <array>
#include <memory>
#include <string>

namespace Brio {

class ChangeLocationPtr;
class MinigamePointer;
class TCommand;

class TLocationI : public LocationFrame {
public:
    static constexpr const char* kClassName = "TLocationI";
    static constexpr const char* kNextClass = "TLocationJ";
    static constexpr int kParticleLoops = 7;
    // The particle loops, then the animal sounds, the tree sounds and the fish.
    static constexpr int kLoops = kParticleLoops + 3;

    // Without an application, the current one's (a save's copy).
    explicit TLocationI(IGameApp* app = nullptr);
    ~TLocationI() override;

    const char* GetClassName() const override { return kClassName; }
    void ClearScene() override;
    // The hidden-object searches and the base first; a held stone loses its hint text.
    void OnItemTaken() override;
    // The loops are not saved: a continued game starts each once.
    void OnStateLoaded() override;

    // Every flag and counter back to 0.
    void ResetPuzzleState();

    // --- registered members ---
    void mStalsClick(ActiveObject& object);
    void mStartTrap(ActiveObject& object);
    void mGate1Click(ActiveObject& object);
    void mGate2Click(ActiveObject& object);
    void mShelfClick(ActiveObject& object);
    void mGotoI1Click(ActiveObject& object);
    void mI1Trace(ActiveObject& object);
    void mIslands1Click(ActiveObject& object);
    void mIslands2Click(ActiveObject& object);
    void mI3GateClick(ActiveObject& object);
    void mI3GateClickNextLocation(ActiveObject& object);
    void mI3ReliefClick(ActiveObject& object);
    eUseResult mBarrelTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mStalsTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mTestStatute(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mIslands1Test(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mIslands2Test(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mRootsTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mI3RootTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mBridgeTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mI3BridgeTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mI3BigIslandTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mI3ReliefTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    void mStalsWin();
    void mSpawnAllStals();
    void mI1AllowI3();
    void mWinTrap();
    void mI3StartHO();
    void mI3WinHO();
    void mMakeAnimalSound();
    void mMakeTreesSound();
    void mOnMinigameExit();
    void mI3OnGateMinigameFinished();
    void mShowCutsceneOnEnd();
    void mWinSliders(int gate);
    void mFishAnim(float seconds);
    void mI1ParticleEff1();
    void mI1ParticleEff2();
    void mI1ParticleEff3();
    void mI1ParticleEff4();
    void mI1ParticleEff5();
    void mI1ParticleEff6();
    void mI1ParticleEff7();

    // --- the rest of the play ---
    void GoToI2();
    void GoToI3();
    void RevealI1Trace(ActiveObject& object, bool silent);
    // Gate 0: the sliders "Third"; gate 1: the rotating pipes. Made on the first launch.
    void LaunchGateMinigame(int gate);
    void StartLeaving();
    void GoToNextLocation();

    // The tree and animal sounds skip their first occasion in a program run; each program
    // start sets them so again.
    static void ResetAmbientFirstRuns();
    static bool IsTreeSoundsFirst();
    static bool IsAnimalSoundsFirst();

    // --- what tests look at ---
    sSubGame& SubGame(int index);  // 0 = I1, 1 = I2, 2 = I3
    HOSubgame& Stalactites() { return mStalsHO; }
    HOSubgame& Cenote() { return mCenoteHO; }
    // The state of the own fields, one group a line.
    std::string DescribeOwnFields() const;
    const boost::shared_ptr<MinigamePointer>& GetPointer(int i) const { return mpPointers[i]; }  // M1..M3
    const boost::shared_ptr<MinigamePointer>& GetGatePointer() const { return mpGateMinigamePointer; }
    // ArrowI2, ArrowI3, ArrowI1 (I2), ArrowI1 (I3), ArrowJ.
    const boost::shared_ptr<ChangeLocationPtr>& GetArrow(int i) const { return mpArrows[i]; }
    const HintPtr& GetKeptHint(int i) const { return mpHints[i]; }
    const boost::shared_ptr<ActiveObject>& GetObjectRef(const std::string& name) const;
    const std::shared_ptr<GamesBase>& GetTrap() const { return mpTrap; }
    const std::shared_ptr<GamesBase>& GetGateMinigame(int gate) const { return mpGateGames[gate]; }
    const std::shared_ptr<GamesBase>& GetI3GateMinigame() const { return mpI3GateGame; }
    const boost::shared_ptr<TCommand>& GetLoop(int i) const { return mLoops[i]; }
    bool IsStalsHOWon() const { return mbStalsHOWon; }
    bool IsCenoteHOWon() const { return mbCenoteHOWon; }
    bool IsGateOpen(int gate) const { return mbGateOpen[gate]; }
    bool IsTrapWon() const { return mbTrapWon; }
    bool IsTrapOpened() const { return mbTrapOpened; }
    bool IsTraceRevealed() const { return mbTraceRevealed; }
    bool IsI3Allowed() const { return mbI3Allowed; }
    bool IsStickPlaced() const { return mbStickPlaced; }
    bool IsRaftCrossed() const { return mbRaftCrossed; }
    bool IsBarrelCrushed() const { return mbBarrelCrushed; }
    bool IsLeaving() const { return mbLeaving; }
    int GetBoardsPlaced() const { return miBoardsPlaced; }
    int GetIslandsStage() const { return miIslandsStage; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<LocationFrame>(*this);
    }

private:
    void BuildScene() override;
    void BuildI1();
    void BuildI2();
    void BuildI3();
    void AddHints();
    void UpdateLocation(float dt) override;

    void SetImageVisible(const std::string& path, bool visible);
    void RestartFader(const std::string& path);
    // The hidden-object search entered after the fade time, as a minigame is.
    void EnterHiddenObjects(HOSubgame& search);
    // The raft finished: its CryticMoments scene.
    void ShowRaftMoment();
    // The loop's command, not saved (a continued game starts the loops again).
    void QueueLoop(int loop, boost::function<void()> callback, float delay);
    void StartLoops();
    void RunParticleLoop(int loop);

    sSubGame mSubGameI1;
    sSubGame mSubGameI2;
    sSubGame mSubGameI3;
    HOSubgame mStalsHO;
    HOSubgame mCenoteHO;
    // Saved, in this order.
    std::array<boost::shared_ptr<MinigamePointer>, 3> mpPointers;
    std::array<boost::shared_ptr<ChangeLocationPtr>, 5> mpArrows;
    boost::shared_ptr<ActiveObject> mpI1Trigg;
    bool mbStalsHOWon = false;
    bool mbGateOpen[2] = {};
    bool mbTrapWon = false;
    bool mbReserved = false;
    bool mbTrapOpened = false;
    bool mbTraceRevealed = false;
    bool mbI3Allowed = false;
    int miBoardsPlaced = 0;
    bool mbSpare = false;
    bool mbCenoteHOWon = false;
    int miIslandsStage = 0;
    bool mbStickPlaced = false;
    bool mbRaftCrossed = false;
    bool mbBarrelCrushed = false;
    std::array<boost::shared_ptr<ActiveObject>, 15> mpObjects;
    std::array<HintPtr, 4> mpHints;
    boost::shared_ptr<MinigamePointer> mpGateMinigamePointer;
    // Not saved.
    std::shared_ptr<GamesBase> mpTrap;
    std::array<std::shared_ptr<GamesBase>, 2> mpGateGames;
    std::shared_ptr<GamesBase> mpI3GateGame;
    std::array<boost::shared_ptr<TCommand>, kLoops> mLoops;
    // Once the gate has been passed, further clicks start nothing.
    bool mbLeaving = false;
};

} // namespace Brio

LOCATION_EXPORT_KEY(Brio::TLocationI, "TLocationI")
