#pragma once
// Location A: the jungle camp where a new game starts. One painted sub-scene (tents, shed,
// chests, the dig site and the overgrown path on) and the hidden-object scene of the
// excavations. The player finds the ChestKey among the excavations, opens the chest for the
// Machete, wins the rotate game on the casket for the ShedKey, opens the shed for the torch,
// cuts the path free and walks on to location B. The first entry in a profile plays cutscene 1;
// until the profile has finished it once, a two-step tutorial leads to the chest and the
// excavations.

#include "game/locations/common/LocationFrame.h"

#include <memory>
#include <string>

namespace Brio {

class ChangeLocationPtr;
class ClipBase;
class Item;
class MinigamePointer;
class TCommand;
class cHintBase;

class TLocationA : public LocationFrame {
public:
    static constexpr const char* kClassName = "TLocationA";
    static constexpr const char* kCutsceneFlag = "CutsceneA_completed";
    static constexpr const char* kHelpHintFlag = "bHelpHintShowed";
    static constexpr const char* kObservationTutorial = "ObservationTutorial";
    static constexpr const char* kNextLocation = "TLocationB";
    static constexpr const char* kRotateLevel = "properties/SceneA_Rotate.xml";
    static constexpr float kHelpHintIdle = 30.0f;

    // The item records of A.
    static const sItemEntry ChestKeyItem;
    static const sItemEntry ShedKeyItem;

    // Without an application, the current one's (a save's copy).
    explicit TLocationA(IGameApp* app = nullptr);
    ~TLocationA() override;

    const char* GetClassName() const override { return kClassName; }
    void ClearScene() override;
    void OnTutorialClosed() override;
    void OnStateLoaded() override;
    void ShowFirstEntryCutscene() override;

    // --- registered members ---
    void mMakeBirds();
    void mMoveSky();
    void mEnableTorch();
    void mShowCutscene();
    void mOnHoCompleted();
    eUseResult mRelicsTestFunc(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mShedTestFunc(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mTentsTestFunc(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mClothsTestFunc(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mTableTestFunc(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mBottleTestFunc(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mCasketTestFunc(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mPathTestFunc(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mLargeChestTst(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mChestTst(ActiveObject& object, boost::shared_ptr<Item>& item);
    void mChestClick(ActiveObject& object);
    void mTracesTriggerFunc(ActiveObject& object);
    void mPathTriggerFunc(ActiveObject& object);
    void mClothsTriggerFunc(ActiveObject& object);
    void mCasketTrigger(ActiveObject& object);
    void mObservation1(ActiveObject& object);
    void mObservation2(ActiveObject& object);
    void mObservation3(ActiveObject& object);
    void mExcavationsClick(ActiveObject& object);
    void mObservationHint();
    void mOpenCasket();
    void mGoToNextLevelNow();
    void mMakeAnimalSound();
    void mMakeTreesSound();
    void mSpawnKey();

    // --- the rotate game's callbacks (not saved) ---
    void OnRotateGameResult(const sMinigameResult& result);
    void OnRotateGameExit();

    // --- what tests look at ---
    sSubGame& SceneA() { return mSceneA; }
    HOSubgame& Excavations() { return mHiddenObjects; }
    const std::shared_ptr<GamesBase>& GetRotateGame() const { return mRotateGame; }
    bool HasPendingTutorialStep() const { return !mTutorialNext.empty(); }
    bool IsTutorialDone() const { return mbTutorialDone; }
    bool IsTutorialStarted() const { return mbTutorialStarted; }
    bool IsHelpHintShown() const { return mbHelpHintShown; }
    bool IsHoDone() const { return mbHoDone; }
    bool IsTorchTaken() const { return mbTorchTaken; }
    bool IsShedOpened() const { return mbShedOpened; }
    bool IsPathCleared() const { return mbPathCleared; }
    const boost::shared_ptr<ActiveObject>& GetChest() const { return mChest; }
    const boost::shared_ptr<ActiveObject>& GetCasket() const { return mCasket; }
    const boost::shared_ptr<ActiveObject>& GetExcavationsObject() const { return mExcavations; }
    const boost::shared_ptr<MinigamePointer>& GetCasketPointer() const { return mCasketPointer; }
    const boost::shared_ptr<ChangeLocationPtr>& GetPathPointer() const { return mPathPointer; }
    const boost::shared_ptr<Item>& GetChestKey() const { return mChestKey; }
    const boost::shared_ptr<Item>& GetShedKey() const { return mShedKey; }
    const boost::shared_ptr<Item>& GetMachete() const { return mMachete; }
    const boost::shared_ptr<TCommand>& GetCommandSlot() const { return mCommand; }
    const boost::shared_ptr<Scene>& GetMomentsScene() const { return mCryticMoments; }
    // The flags, the handles and the objects' states, one line each.
    std::string DescribeOwnFields() const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<LocationFrame>(*this);
    }

private:
    void BuildScene() override;
    void UpdateLocation(float dt) override;

    // The tutorial runs: started and not done.
    bool IsTutorialRunning() const { return mbTutorialStarted && !mbTutorialDone; }
    // The HUD's hint, reset and question buttons take clicks, or not.
    void EnableHudButtons(bool enable);
    void ShowHudTorch(bool shown);
    void SetObjectsActive(std::initializer_list<const boost::shared_ptr<ActiveObject>*> objects, bool active);
    void RevealPathTrace();
    void LeaveLater(float delay);
    void EnterExcavations();
    void UpdateHelpHint(float dt);
    void WatchShedMoment();

    void TutorialStep1();
    void OnTutorialStep1Closed();
    void TutorialStep2();
    void FinishTutorial();
    // The close-up of the tutorial on the object ends when the object is clicked.
    void EndTutorialCloseUp(ActiveObject& object);

    // The common part of the three observations.
    void Observe(ActiveObject& object, const char* variable, const char* hintId, const char* noteId);

    sSubGame mSceneA;
    HOSubgame mHiddenObjects;
    boost::shared_ptr<cHintBase> mCasketHint;
    boost::shared_ptr<cHintBase> mExcavationsHint;
    bool mbShedOpened = false;
    bool mbChestOpened = false;
    bool mbCasketOpened = false;
    bool mbCasketLocked = true;
    bool mbTorchTaken = false;
    bool mbPathTraceRevealed = false;
    bool mbTentTraceRevealed = false;
    bool mbPathCleared = false;
    bool mbTutorialDone = false;
    bool mbHelpHintShown = false;
    bool mbTutorialStarted = false;
    boost::function<void()> mTutorialNext;
    boost::shared_ptr<ActiveObject> mWallRuins;
    boost::shared_ptr<ActiveObject> mPath;
    boost::shared_ptr<ActiveObject> mTents;
    boost::shared_ptr<ActiveObject> mSpade;
    boost::shared_ptr<ActiveObject> mChest;
    boost::shared_ptr<ActiveObject> mCloths;
    boost::shared_ptr<ActiveObject> mCasket;
    boost::shared_ptr<ActiveObject> mStatues2;
    boost::shared_ptr<ActiveObject> mStatues3;
    boost::shared_ptr<ActiveObject> mCeramics;
    boost::shared_ptr<ActiveObject> mTraces;
    boost::shared_ptr<ActiveObject> mExcavations;
    boost::shared_ptr<Item> mChestKey;
    boost::shared_ptr<Item> mShedKey;
    boost::shared_ptr<Item> mMachete;
    boost::shared_ptr<TCommand> mCommand;
    std::shared_ptr<GamesBase> mRotateGame;
    boost::shared_ptr<ClipBase> mBirdsLeft;
    boost::shared_ptr<ClipBase> mBirdsRight;
    boost::shared_ptr<ClipBase> mBirdsUp;
    boost::shared_ptr<MinigamePointer> mCasketPointer;
    boost::shared_ptr<ChangeLocationPtr> mPathPointer;
    bool mbHoDone = false;

    // Not saved: the close-up the tutorial waits on, and the shed moment the torch waits on
    // (0 none, 1 asked, 2 on screen).
    ActiveObject* mTutorialCloseUp = nullptr;
    int mShedMoment = 0;
};

// The maker of the application's location factory.
std::shared_ptr<Widget> MakeLocationA(IGameApp* app);

} // namespace Brio

LOCATION_EXPORT_KEY(Brio::TLocationA, "TLocationA")
