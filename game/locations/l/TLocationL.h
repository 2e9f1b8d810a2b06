#pragma once
// Location L, the last of the chain: one sub-scene with a toolbox, a doormat hiding a key, a
// locked double door, a fence, a chest behind the rotate minigame, a group of figures and the
// inner door behind the trap minigame. The door handle from the chest opens the inner door;
// then cutscene 10 and the credits end the game, the player's progress is reset for a new game
// (earned trophies stay) and the location leaves the screen stack, reported solved.

#include "game/locations/common/LocationFrame.h"

#include <memory>
#include <string>

namespace Brio {

class Cutscene;
class MinigamePointer;
class TRotateGame;
class TrapMiniGame;
class cHintBase;

class TLocationL : public LocationFrame {
public:
    static constexpr const char* kClassName = "TLocationL";
    static constexpr const char* kRotateLevel = "properties/SceneL_Rotate.xml";
    static constexpr const char* kTrapSet = "L";
    static constexpr float kDoorHandleDelay = 2.2f;
    static constexpr float kDoorsOpenDelay = 1.0f;
    static constexpr float kFinalActionAfterMessage = 3.0f;
    static constexpr float kRatPeriod = 40.0f;
    static constexpr float kRatCrossing = 16.0f;
    static constexpr float kRatVelocityX = -80.0f;
    static constexpr float kRatVelocityY = 5.0f;

    // Without an application, the current one's (a save's copy).
    explicit TLocationL(IGameApp* app = nullptr);
    ~TLocationL() override;

    const char* GetClassName() const override { return kClassName; }
    // The five object handles, both hint handles, the flags and the level count cleared, the
    // minigames and the end cutscene dropped.
    void ClearScene() override;
    // A loaded save never leaves a launch under way.
    void OnStateLoaded() override;
    // Writes nothing once the end has reset the player's progress.
    void RequestSave() override;

    // --- registered members ---
    void mL1ToolboxClick(ActiveObject& object);
    void mL1DoormatClick(ActiveObject& object);
    void mL1ChestClick(ActiveObject& object);
    void mL1ChestGameWin(ActiveObject& object, int levels, bool allSolved);
    void mL1SpawnDoorhandle(int x, int y);
    void mL1LaunchMinigame1(ActiveObject& object);
    void mL1LaunchMinigame2(ActiveObject& object);
    void mL1Doors2Click(ActiveObject& object);
    void mL1DoorsClick(ActiveObject& object);
    void mOnMinigameExit();
    void mL1TrapGameWin();
    void mL1RatAnim();
    eUseResult mL1DoorsUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mL1Doors2Use(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mL1FenceUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mL1DoormatUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mL1FiguresUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mL1ChestUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mL1ToolboxUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    void mShowCutscene();
    void mFinalAction();
    void mShowCutsceneOnEnd();
    void mShowCredits();
    void mGoNextScene();
    void mDoors2Open();

    // --- what tests look at ---
    sSubGame& SubGameL1() { return mSubGameL1; }
    const boost::shared_ptr<ActiveObject>& GetChest() const { return mpL1Chest; }
    const boost::shared_ptr<ActiveObject>& GetFence() const { return mpL1Fence; }
    const boost::shared_ptr<ActiveObject>& GetDoormat2() const { return mpL1Doormat2; }
    const boost::shared_ptr<ActiveObject>& GetDoors2() const { return mpL1Doors2; }
    const boost::shared_ptr<ActiveObject>& GetFigures() const { return mpL1Figures; }
    const boost::shared_ptr<MinigamePointer>& GetChestPointer() const { return mpPointerM1; }
    const boost::shared_ptr<MinigamePointer>& GetDoorPointer() const { return mpPointerM2; }
    const boost::shared_ptr<cHintBase>& GetChestHint() const { return mpChestHint; }
    const boost::shared_ptr<cHintBase>& GetDoorHint() const { return mpDoorHint; }
    std::shared_ptr<TrapMiniGame> GetTrapGame() const;
    std::shared_ptr<TRotateGame> GetRotateGame() const;
    const std::shared_ptr<Cutscene>& GetEndCutscene() const { return mpEndCutscene; }
    bool IsLaunching() const { return mbLaunching; }
    bool IsReserved() const { return mbReserved; }
    bool IsChestSolved() const { return mbChestSolved; }
    bool IsTrapOpened() const { return mbTrapOpened; }
    bool IsTrapWon() const { return mbTrapWon; }
    int GetRotateLevels() const { return miRotateLevels; }
    bool IsProgressReset() const { return mbProgressReset; }
    // The state of the own fields, one per line.
    std::string DescribeOwnFields() const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<LocationFrame>(*this);
    }

private:
    void BuildScene() override;
    void ShowFirstEntryCutscene() override;
    void ResetFlags();
    void AddHintRules();
    // The minigame launched over the location; the launch latch ends just before the push.
    void LaunchWithLatch(std::shared_ptr<GamesBase>& holder, const std::function<std::shared_ptr<GamesBase>()>& make,
                         boost::function<void(const sMinigameResult&)> onResult, boost::function<void()> onExit);

    sSubGame mSubGameL1;
    boost::shared_ptr<cHintBase> mpChestHint;
    boost::shared_ptr<cHintBase> mpDoorHint;
    boost::shared_ptr<ActiveObject> mpL1Chest;
    boost::shared_ptr<ActiveObject> mpL1Fence;
    boost::shared_ptr<ActiveObject> mpL1Doormat2;
    boost::shared_ptr<ActiveObject> mpL1Doors2;
    boost::shared_ptr<ActiveObject> mpL1Figures;
    boost::shared_ptr<MinigamePointer> mpPointerM1;
    boost::shared_ptr<MinigamePointer> mpPointerM2;
    bool mbLaunching = false;
    bool mbReserved = false;
    bool mbChestSolved = false;
    bool mbTrapOpened = false;
    bool mbTrapWon = false;
    int miRotateLevels = 0;
    // Not saved.
    std::shared_ptr<GamesBase> mpTrapGame;
    std::shared_ptr<GamesBase> mpRotateGame;
    std::shared_ptr<Cutscene> mpEndCutscene;
    // Set by the final action: the game is over and nothing of it is written again.
    bool mbProgressReset = false;
};

} // namespace Brio

LOCATION_EXPORT_KEY(Brio::TLocationL, "TLocationL")
