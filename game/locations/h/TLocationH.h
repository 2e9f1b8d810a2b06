#pragma once
// Location H, the caves after location G: three sub-scenes. H1 is a cave hall with thin
// stalactites (cut with the machete, then played as a melody), a thick stalactite that becomes
// the passage to H2, a chest opened by a small key, a relief, four pedestals and the doors that
// the fourth statue opens onto the trapped corridor to H3. H2 holds three chests, each opened by
// a minigame and holding a statue, and stairs of four stones up to the third. H3 holds the gate
// with its gem setting and three key holes, sixteen gems found in a search, the small key, two
// paintings and a trace; the unlocked gate leads through cutscene 6 to location I.

#include "game/hints/HintRules.h"
#include "game/locations/common/LocationFrame.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Brio {

class ChangeLocationPtr;
class HiddenObjectsList;
class MinigamePointer;
class TWaver;

class TLocationH : public LocationFrame {
public:
    static constexpr const char* kClassName = "TLocationH";
    static constexpr const char* kNextClass = "TLocationI";
    static constexpr int kGems = 16;
    // The cursor shown over the gate until the gem search starts.
    static constexpr int kGateCursor = 13;

    // Without an application, the current one's (a save's copy).
    explicit TLocationH(IGameApp* app = nullptr);
    ~TLocationH() override;

    const char* GetClassName() const override { return kClassName; }
    void ClearScene() override;
    void OnItemTaken() override;
    void OnStateLoaded() override;

    // The puzzle state as a fresh location has it: nothing cut, solved or opened, the statue of
    // pedestal 3 standing, three keys missing.
    void ResetPuzzleState();

    // --- registered members: clicks ---
    void mCheesTrigger(ActiveObject& object);
    void mH1ChestClick(ActiveObject& object);
    void mH3Trace(ActiveObject& object);
    void mH1Observation1(ActiveObject& object);
    void mH3Observation2(ActiveObject& object);
    void mStalactitesClick(ActiveObject& object);
    void mGoToH1(ActiveObject& object);
    void mGoToH2(ActiveObject& object);
    void mGoToH3(ActiveObject& object);
    void mGateClick(ActiveObject& object);
    void mChest1Minigame(ActiveObject& object);
    void mChest2Minigame(ActiveObject& object);
    void mChest3Minigame(ActiveObject& object);
    // --- registered members: uses ---
    eUseResult mStalactitesTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mThickStalactitesTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mRelicsTestFunc(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mGateTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mChestH1Test(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mPedestalTst1(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mPedestalTst2(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mPedestalTst3(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mPedestalTst4(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mReliefTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mStairsTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mGateKeyTest1(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mGateKeyTest2(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mGateKeyTest3(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mH2ChestsTest1(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mH2ChestsTest2(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mH2ChestsTest3(ActiveObject& object, boost::shared_ptr<Item>& item);
    // --- registered members: results, timers and the ending ---
    void mChestCallback3(int value, bool won);
    void mChestCallback2();
    void mChestCallback1(bool won);
    void mCheesWin();
    void mHReturnFromMinigame();
    void mLaunchOrderMinigame();
    void mOnHiddenCompleted();
    void mSpawnItemsAfterHO();
    void mMakeEyes();
    void mMakeBat(float delay);
    void mH2SpawnFigure(float x, float y);
    void mStalProgressFun(int stalactite);
    void mSetStalWaver(boost::shared_ptr<TWaver> waver);
    void mFinalAction();
    void mShowCutsceneOnEnd();
    void mGoNextScene();

    // --- the rest of the play ---
    // The only way the sub-scene changes after the build: the HUD's panels of the gem search,
    // the first-visit notebook entries and the chest pointers of the first visit of H2.
    void SwitchToSubScene(sSubGame& target);
    void FinishStalactites();
    eUseResult PlaceStatue(ActiveObject& pedestal, boost::shared_ptr<Item>& item, int pedestalNumber);
    void OpenDoors();
    eUseResult TestH2Chest(ActiveObject& chest, boost::shared_ptr<Item>& item, int index);
    void OpenChest(int index, ActiveObject* chest);
    void RevealH3Trace(ActiveObject& trace, bool final);
    void PlaceGemsOnGate();
    eUseResult PlaceKeyInHole(boost::shared_ptr<Item>& item, int hole);
    void LaunchChestMinigame(int index);

    // --- what tests look at ---
    sSubGame& SubGame(int index);  // 0 = H1, 1 = H2, 2 = H3
    // The own fields, one per line.
    std::string DescribeOwnFields() const;
    const boost::shared_ptr<HiddenObjectsList>& GetGemList() const { return mGemList; }
    const boost::shared_ptr<Item>& GetGem(int i) const { return mGems[i]; }
    const boost::shared_ptr<Item>& GetSmallKey() const { return mSmallKey; }
    const boost::shared_ptr<ChangeLocationPtr>& GetArrowH2() const { return mArrowH2; }
    const boost::shared_ptr<ChangeLocationPtr>& GetArrowH3() const { return mArrowH3; }
    const boost::shared_ptr<ChangeLocationPtr>& GetArrowI() const { return mArrowI; }
    // 0 to 2: the chests' pointers; 3: the corridor's.
    const boost::shared_ptr<MinigamePointer>& GetMinigamePointer(int i) const { return mPointers[i]; }
    const boost::shared_ptr<ActiveObject>& GetChest(int i) const { return mChests[i]; }
    const HintPtr& GetKeptHint(int i) const { return mHints[i]; }  // ThinStal, Chest1..3
    const std::shared_ptr<GamesBase>& GetTrap() const { return mTrap; }
    const std::shared_ptr<GamesBase>& GetMelody() const { return mMelody; }
    const std::shared_ptr<GamesBase>& GetChestMinigame(int i) const { return mChestGames[i]; }
    bool IsTrapWon() const { return mbTrapWon; }
    int GetStalactitesLeft() const { return miStalactitesLeft; }
    bool IsStalactitesDone() const { return mbStalactitesDone; }
    bool IsH1ChestOpened() const { return mbH1ChestOpened; }
    bool IsGemSearchStarted() const { return mbGemSearchStarted; }
    bool IsGemSearchDone() const { return mbGemSearchDone; }
    bool IsObservationSeen() const { return mbH3ObservationSeen; }
    bool IsTraceRevealed() const { return mbH3TraceRevealed; }
    bool IsDoorsOpen() const { return mbDoorsOpen; }
    int GetStatuesPlaced() const { return miStatuesPlaced; }
    bool IsChestOpen(int i) const { return mbChestOpen[i]; }
    int GetChestResult(int i) const { return miChestResult[i]; }
    bool IsVisitPending(int i) const { return mbVisitPending[i]; }
    int GetGateState() const { return miGateState; }
    int GetKeysLeft() const { return miKeysLeft; }
    int GetStairsBuilt() const { return miStairsBuilt; }
    bool IsKeyPlaced(int i) const { return mbKeyPlaced[i]; }
    bool IsLeaving() const { return mbLeaving; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<LocationFrame>(*this);
    }

private:
    void BuildScene() override;
    void BuildH1();
    void BuildH2();
    void BuildH3();
    void AddHintRules();
    void ShowImage(const sSubGame& subGame, const std::string& path, bool shown);
    // The object of the current sub-scene with that name.
    boost::shared_ptr<ActiveObject> FindObject(const sSubGame& subGame, const std::string& name) const;
    void SwitchHudToList();

    sSubGame mSubGameH1;
    sSubGame mSubGameH2;
    sSubGame mSubGameH3;
    bool mbTrapWon = false;
    int miStalactitesLeft = 4;
    bool mbStalactitesDone = false;
    bool mbH1ChestOpened = false;
    bool mbGemSearchStarted = false;
    bool mbGemSearchDone = false;
    bool mbH3ObservationSeen = false;
    bool mbH3TraceRevealed = false;
    bool mbDoorsOpen = false;
    int miStatuesPlaced = 1;
    int miChestResult[3] = {};
    bool mbChestOpen[3] = {};
    bool mbVisitPending[3] = {};
    std::int32_t miGateState = 0;
    int miKeysLeft = 3;
    int miStairsBuilt = 0;
    boost::shared_ptr<HiddenObjectsList> mGemList;
    boost::shared_ptr<Item> mGems[kGems];
    int miReserved[4] = {};
    HintPtr mHints[4];
    boost::shared_ptr<Item> mSmallKey;
    boost::shared_ptr<ChangeLocationPtr> mArrowH2;
    boost::shared_ptr<ChangeLocationPtr> mArrowH3;
    boost::shared_ptr<ChangeLocationPtr> mUnsetArrow1;
    boost::shared_ptr<ChangeLocationPtr> mUnsetArrow2;
    boost::shared_ptr<ChangeLocationPtr> mArrowI;
    boost::shared_ptr<MinigamePointer> mPointers[4];
    boost::shared_ptr<ActiveObject> mChests[3];
    boost::shared_ptr<ActiveObject> mGate;
    boost::shared_ptr<ActiveObject> mGateKeys[3];
    boost::shared_ptr<ActiveObject> mThickStal;
    boost::shared_ptr<ActiveObject> mCorridor;
    boost::shared_ptr<ActiveObject> mTrace;
    boost::shared_ptr<ActiveObject> mThinStal;
    bool mbKeyPlaced[3] = {};
    // Not saved.
    std::shared_ptr<GamesBase> mTrap;
    std::shared_ptr<GamesBase> mMelody;
    std::shared_ptr<GamesBase> mChestGames[3];
    // Once the final action has run, further gate clicks and trace closes start nothing.
    bool mbLeaving = false;
};

} // namespace Brio

LOCATION_EXPORT_KEY(Brio::TLocationH, "TLocationH")
