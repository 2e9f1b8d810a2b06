#pragma once
// Location K, after the second labyrinth: three sub-scenes.
//   K1  a hall: four figures go onto four pedestals, which stops the crystal lightning, wakes
//       the four essence stones and lets the gate open; the machete smashes two crystal pylons;
//       the gate shows two secret doors, each closed by a minigame (pair matching, sliders).
//   K2  the lava chamber seen from the bridge: the altar takes the essences; water, earth and
//       air only flare, fire sends two projectiles over the lava.
//   K3  the same chamber from the other side: its altar opens the wheels minigame, whose win
//       turns the stone heads, so that the fire hits the target. The hit breaks the bridge and
//       the location hands over to L.
// Cutscene 8 plays at the first entry into K2 or K3 and switches the music to the second play
// list. Lava blows and the kidnapper's hand move for the whole stay while K2 or K3 is shown.

#include "framework/graphics/BrioMath.h"
#include "game/hints/HintRules.h"
#include "game/locations/common/LocationFrame.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Brio {

class ChangeLocationPtr;
class Item;
class ItemSlot;
class MinigamePointer;

class TLocationK : public LocationFrame {
public:
    static constexpr const char* kClassName = "TLocationK";
    static constexpr const char* kNextClass = "TLocationL";
    static constexpr int kFigures = 4;
    static constexpr int kDoors = 2;

    // "Fire", "Water", "Air", "Earth".
    static const char* const ElementNames[4];
    static const sItemEntry EssenceItemTable[4];
    // The four figures, ended by an empty row.
    static const sItemEntry FigureItemTable[5];

    // Without an application, the current one's (a save's copy).
    explicit TLocationK(IGameApp* app = nullptr);
    ~TLocationK() override;

    const char* GetClassName() const override { return kClassName; }
    // The sub-scenes reset, the base clear, the door minigames released, K1 current.
    void ClearScene() override;
    // The fields read, then the play list they call for.
    void LoadOwnState(BoundedIArchive& ar) override;

    // To the sub-scene: the first entry into K2 or K3 plays cutscene 8; the lava sound follows
    // the sub-scene; in K3 the altar pointer comes on while the wheels wait.
    void SwitchToSubScene(sSubGame& target);
    // "TLocationK", or "TLocationK_2" once cutscene 8 has played.
    void RefreshMusic();

    // --- registered members ---
    // Walks.
    void mGoToK1();
    void mGoToK2();
    void mGoToK3();
    void mGotoK1(ActiveObject& object);
    void mGotoK2(ActiveObject& object);
    void mGotoK3(ActiveObject& object);
    void mK2K3CutscenFinished();
    void mShowLavaBlow(float delay);
    void mMoveKidnapperHand(float delay);
    // K1.
    void mK1GateClick(ActiveObject& object);
    void mK1DoorClick(ActiveObject& object);
    void mK1PaintingClick(ActiveObject& object);
    void mK1PostumentClick(ActiveObject& object);
    void mK1OnFigureOK(ItemSlot& slot, boost::shared_ptr<Item>& item, bool putIn);
    void mK1OnAnyFigure(ItemSlot& slot, boost::shared_ptr<Item>& item, bool putIn);
    eUseResult mK1GateUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mK1Pylon1Use(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mK1Pylon2Use(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mK1PedestalUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mK1DecoUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mK1OrnamentsUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mK1PaintingsUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    void mK1DisableLightning();
    void mK1EndLightning();
    void mK1StartDoorMinigame(int door);
    void mK1DoorMinigameWin(int door);
    eUseResult mK1DestroyPylons();
    // K2 and K3.
    void mK23HeadDecoClick(ActiveObject& object);
    void mK23TargetClick(ActiveObject& object);
    void mK23GateClick(ActiveObject& object);
    eUseResult mK23HeadDecoUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mK23BigHeadUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mK23TargetUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    void mmK2AltarClick(ActiveObject& object);
    eUseResult mK2AltarUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mK2Altar(boost::shared_ptr<Item>& item);
    void mK2FinishScene();
    void mK2ClearEssence(int element);
    void mK2ClearEssences();
    void mK2LaunchParticles(bool headsTurned);
    void mK2LaunchParticles2(int element);
    void mK2StopParticles2(int element);
    void mK2PauseParticles();
    void mK2Explosion();
    void mK2ExplosionActions1();
    void mK2ExplosionActions2();
    void mKRotateHeads();
    void mShowBaloonK3(bool show);
    void mShowBaloonK2(int n, bool show);
    void mK3AltarClick(ActiveObject& object);
    eUseResult mK3AltarUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    void mK3LaunchWheelsgame();
    void mK3WheelsGameWon();
    void mK3WheelsGameExit(int progress);
    void mKReturnFromMinigame();

    // --- what tests look at ---
    sSubGame& SubGameK1() { return mSubGameK1; }
    sSubGame& SubGameK2() { return mSubGameK2; }
    sSubGame& SubGameK3() { return mSubGameK3; }
    // The saved fields, one group a line.
    std::string DescribeOwnFields() const;
    int GetFiguresPlaced() const { return miFiguresPlaced; }
    bool IsFiguresDone() const { return mbFiguresDone; }
    bool IsPylonsDestroyed() const { return mbPylonsDestroyed; }
    bool IsGateOpen() const { return mbGateOpen; }
    bool IsHeadsRotated() const { return mbHeadsRotated; }
    bool IsDoorWon(int door) const { return mbDoorWon.at(static_cast<std::size_t>(door)); }
    bool IsPaintingSeen(int n) const { return mbPaintingSeen.at(static_cast<std::size_t>(n - 1)); }
    bool IsHeadObservationSeen() const { return mbHeadObservationSeen; }
    bool IsEssenceOut() const { return mbEssenceOut; }
    bool IsCutscene8Pending() const { return mbCutscene8Pending; }
    bool IsGateObserved() const { return mbGateObserved; }
    bool IsWheelsWon() const { return mbWheelsWon; }
    bool IsSecondMusic() const { return mbSecondMusic; }
    const BrioVector2& GetProjectileStart(int n) const { return mProjectileStart.at(static_cast<std::size_t>(n - 1)); }
    bool HasProjectileStart(int n) const { return mbProjectileStart.at(static_cast<std::size_t>(n - 1)); }
    const boost::shared_ptr<MinigamePointer>& GetGatePointer() const { return mpGatePointer; }
    const boost::shared_ptr<MinigamePointer>& GetDoorPointer(int door) const
    {
        return mpDoorPointer.at(static_cast<std::size_t>(door));
    }
    const boost::shared_ptr<ChangeLocationPtr>& GetDoorArrow(int door) const
    {
        return mpDoorArrow.at(static_cast<std::size_t>(door));
    }
    const boost::shared_ptr<ActiveObject>& GetGate() const { return mpK1Gate; }
    const boost::shared_ptr<ActiveObject>& GetSecretDoor(int door) const
    {
        return mpSecretDoor.at(static_cast<std::size_t>(door));
    }
    const boost::shared_ptr<ActiveObject>& GetPylon(int n) const { return mpPylon.at(static_cast<std::size_t>(n - 1)); }
    const boost::shared_ptr<ItemSlot>& GetPedestal(int n) const { return mpPedestal.at(static_cast<std::size_t>(n - 1)); }
    const boost::shared_ptr<ActiveObject>& GetEssenceStone(int n) const
    {
        return mpEssenceStone.at(static_cast<std::size_t>(n - 1));
    }
    const boost::shared_ptr<ActiveObject>& GetTarget(int n) const { return n == 2 ? mpK2Target : mpK3Target; }
    const boost::shared_ptr<ActiveObject>& GetK2GotoK1() const { return mpK2GotoK1; }
    const boost::shared_ptr<ChangeLocationPtr>& GetK2BackArrow() const { return mpK2BackArrow; }
    const boost::shared_ptr<MinigamePointer>& GetAltarPointer() const { return mpAltarPointer; }
    const boost::shared_ptr<ActiveObject>& GetAltar(int n) const { return n == 2 ? mpK2Altar : mpK3Altar; }
    // Hint 90, 100, 110, 200 or 210.
    const HintPtr& GetStoredHint(int index) const;
    const std::shared_ptr<GamesBase>& GetDoorGame(int door) const { return mpDoorGame.at(static_cast<std::size_t>(door)); }
    const std::shared_ptr<GamesBase>& GetWheelsGame() const { return mpWheelsGame; }
    int GetHandOvers() const { return miHandOvers; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<LocationFrame>(*this);
    }

private:
    void BuildScene() override;
    void BuildK1();
    void BuildK2();
    void BuildK3();
    void AddHintRules();
    void ResetFlags();

    // A text shown after the delay; the message is not kept by a save.
    void ShowMessageLater(const std::string& textId, float delay);
    // The current sub-scene is K2 or K3.
    bool InLavaChamber() const;
    void StartFaderIn(const sSubGame& subGame, const std::string& path);
    // The first of the two head observations reveals the note.
    void ObserveHeads(ActiveObject& object, const char* variable);

    // Declared in this order.
    sSubGame mSubGameK1;
    sSubGame mSubGameK2;
    sSubGame mSubGameK3;
    std::array<BrioVector2, 2> mProjectileStart{};
    std::array<bool, 2> mbProjectileStart{};
    std::shared_ptr<GamesBase> mpWheelsGame;
    boost::shared_ptr<MinigamePointer> mpGatePointer;
    std::array<boost::shared_ptr<MinigamePointer>, kDoors> mpDoorPointer;
    std::array<boost::shared_ptr<ChangeLocationPtr>, kDoors> mpDoorArrow;
    boost::shared_ptr<ActiveObject> mpK1Gate;
    std::array<boost::shared_ptr<ActiveObject>, kDoors> mpSecretDoor;
    std::array<boost::shared_ptr<ActiveObject>, 2> mpPylon;
    std::array<boost::shared_ptr<ItemSlot>, kFigures> mpPedestal;
    std::array<boost::shared_ptr<ActiveObject>, 4> mpEssenceStone;
    boost::shared_ptr<ActiveObject> mpK2Target;
    boost::shared_ptr<ActiveObject> mpK3Target;
    boost::shared_ptr<ActiveObject> mpK2GotoK1;
    boost::shared_ptr<ChangeLocationPtr> mpK2BackArrow;
    boost::shared_ptr<MinigamePointer> mpAltarPointer;
    HintPtr mpHint100;
    HintPtr mpHint110;
    HintPtr mpHint200;
    HintPtr mpHint90;
    HintPtr mpHint210;
    boost::shared_ptr<ActiveObject> mpK2Altar;
    boost::shared_ptr<ActiveObject> mpK3Altar;
    std::array<std::shared_ptr<GamesBase>, kDoors> mpDoorGame;
    std::int32_t miFiguresPlaced = 0;
    bool mbFiguresDone = false;
    bool mbPylonsDestroyed = false;
    bool mbGateOpen = false;
    bool mbHeadsRotated = false;
    std::array<bool, kDoors> mbDoorWon{};
    std::array<bool, 4> mbPaintingSeen{};
    bool mbHeadObservationSeen = false;
    bool mbEssenceOut = false;
    bool mbCutscene8Pending = false;
    bool mbGateObserved = false;
    bool mbWheelsWon = false;
    bool mbSecondMusic = false;
    // Not saved: how many times the hand-over to L ran (it hands over once).
    int miHandOvers = 0;
};

} // namespace Brio

LOCATION_EXPORT_KEY(Brio::TLocationK, "TLocationK")
