#pragma once
// Location F, the hall of masks after the forest temple of location E: one sub-scene, F1. Three
// masks turn on their hooks; the pattern of their turns slides three stairs out and in, which
// make two lockers (a pair matching and a riddle), the silver key and the gate reachable. The
// silver key opens a chest that slides out on two of the patterns; its gold key and the bowl
// start a search for six gold pieces that forge the gold key of the gate, which leads through
// the first labyrinth to location G.

#include "game/hints/HintRules.h"
#include "game/locations/common/LocationFrame.h"

#include <memory>
#include <string>

namespace Brio {

class HiddenObjectsList;
class Image;
class MinigamePointer;

class TLocationF : public LocationFrame, public IPatternOwner {
public:
    static constexpr const char* kClassName = "TLocationF";
    static constexpr const char* kNextClass = "TLocationG";
    // The custom cursor that shows the bowl during the gold search.
    static constexpr int kBowlCursor = 15;

    // The objects, minigame pointers and items the location keeps, by index.
    enum eObject { kStairs1B, kStairs2B, kStairs3B, kLocker1, kLocker2, kChest, kGate, kObjectCount };
    enum ePointer { kGatePointer, kLocker1Pointer, kLocker2Pointer, kPointerCount };
    enum eItem { kGold1, kGold6 = kGold1 + 5, kGoldKeyA, kBowl, kSilverKey, kItemCount };
    static constexpr int kPatternHintCount = 7;

    // Without an application, the current one's (a save's copy).
    explicit TLocationF(IGameApp* app = nullptr);
    ~TLocationF() override;

    const char* GetClassName() const override { return kClassName; }
    void ClearScene() override;
    void Update() override;
    void OnBecameTop() override;
    void OnItemTaken() override;
    void LoadOwnState(BoundedIArchive& ar) override;

    // --- the pattern the hint rules read ---
    int GetPatternState() const override { return miPatternCode; }
    void GetPatternPosition(int i, float& x, float& y) const override;

    // --- registered members ---
    void mF1MaskClick1(ActiveObject& object);
    void mF1MaskClick2(ActiveObject& object);
    void mF1MaskClick3(ActiveObject& object);
    void mF1Locker1Click(ActiveObject& object);
    void mF1Locker2Click(ActiveObject& object);
    void mF1GateClick(ActiveObject& object);
    void mF1ChestClick(ActiveObject& object);
    eUseResult mF1ChestUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mF1WebUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mF1GateUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mF1StatueUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mF1StairsUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mF1MaskUse1(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mF1MaskUse2(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mF1MaskUse3(ActiveObject& object, boost::shared_ptr<Item>& item);
    void mF1LaunchMatching(int locker);
    void mF1MatchingWin(int locker);
    void mF1MatchingWinFin(int locker);
    void mF1MinigameExit();
    void mF1SetProperChest();
    void mF1StartHo();
    void mF1HOWin();
    void mF1OpenGate();
    void mF1FlashAnim(float delay);
    void mF1FishAnim(float delay);
    void mF1SetMaskRotating(bool turning, int mask);
    // The statue observation, once.
    void mF1FigureClick(ActiveObject& object);

    // --- the rest of the play ---
    // The stored pattern code, the stairs, the chest and the pattern rules for the masks' turns.
    void ApplyPattern();
    // Both the bowl taken and the chest open: the inventory locked, then the search.
    void TestGoldSearchStart();
    // The gate passed: through the first labyrinth to location G, once.
    void GoToNextLocation();

    // --- what tests look at ---
    sSubGame& SubGame() { return mSubGameF1; }
    // The state of the own fields, one per line.
    std::string DescribeOwnFields() const;
    const boost::shared_ptr<ActiveObject>& GetObject(int i) const { return mpObjects[i]; }
    const boost::shared_ptr<MinigamePointer>& GetPointer(int i) const { return mpPointers[i]; }
    const boost::shared_ptr<Item>& GetItem(int i) const { return mpItems[i]; }
    const boost::shared_ptr<HiddenObjectsList>& GetGoldList() const { return mpGoldList; }
    const HintPtr& GetLockerHint(int i) const { return mpLockerHints[i]; }
    const boost::shared_ptr<PatternHint>& GetPatternHint(int i) const { return mpPatternHints[i]; }
    const std::shared_ptr<GamesBase>& GetMinigame(int i) const { return mpMinigames[i]; }
    const BrioVector2& GetMaskHookPosition(int i) const { return mMaskHookPos[i]; }
    Image* GetBowlCursor() const { return mpBowlCursor; }
    int GetMaskTurn(int i) const { return miMaskTurn[i]; }
    bool IsStairOut(int i) const { return mbStairsOut[i]; }
    bool IsMaskTurning(int i) const { return mbMaskTurning[i]; }
    bool IsLockerOpen(int i) const { return mbLockerOpen[i]; }
    bool IsChestShown() const { return mbChestShown; }
    bool IsBowlTaken() const { return mbBowlTaken; }
    bool IsChestOpen() const { return mbChestOpen; }
    bool IsMask3Oiled() const { return mbMask3Oiled; }
    bool IsKeyInGate() const { return mbKeyInGate; }
    bool IsKeyTurned() const { return mbKeyTurned; }
    bool IsGoldSearchRunning() const { return mbGoldSearch; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<LocationFrame>(*this);
    }

private:
    void BuildScene() override;
    void AddHintRules();
    void ResetState();
    void MaskClick(int mask);
    eUseResult MaskUse(int mask, ActiveObject& object, boost::shared_ptr<Item>& item);
    void LockerClick(int locker);
    void SetStair(int stair, bool out);
    void SlideChestOut();
    void CheckPatternHints();
    void StartWaterLoop();
    // F1's clip transform turned for the time.
    void TurnClip(const std::string& path, float degreesPerSecond, float time);
    // The item leaves its container and the location's pointer to it.
    void DropItem(boost::shared_ptr<Item>& item);

    sSubGame mSubGameF1;
    BrioVector2 mMaskHookPos[3];
    Image* mpBowlCursor = nullptr;
    // Not saved.
    std::shared_ptr<GamesBase> mpMinigames[2];
    boost::shared_ptr<ActiveObject> mpObjects[kObjectCount];
    boost::shared_ptr<MinigamePointer> mpPointers[kPointerCount];
    boost::shared_ptr<Item> mpItems[kItemCount];
    boost::shared_ptr<HiddenObjectsList> mpGoldList;
    HintPtr mpLockerHints[2];
    boost::shared_ptr<PatternHint> mpPatternHints[kPatternHintCount];
    int miMaskTurn[3] = {};
    int miPatternCode = 0;
    bool mbStairsOut[3] = {};
    bool mbMaskTurning[3] = {};
    bool mbLockerOpen[2] = {};
    bool mbChestShown = false;
    bool mbBowlTaken = false;
    bool mbChestOpen = false;
    bool mbMask3Oiled = false;
    bool mbKeyInGate = false;
    bool mbKeyTurned = false;
    bool mbGoldSearch = false;
};

// Location F for the application's factory.
std::shared_ptr<Widget> MakeLocationF(IGameApp* app);

} // namespace Brio

LOCATION_EXPORT_KEY(Brio::TLocationF, "TLocationF")
