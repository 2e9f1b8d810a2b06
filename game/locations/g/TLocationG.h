#pragma once
// Location G, entered after the first labyrinth that follows location F: two sub-scenes. G1 is
// the dungeon: a stone face with three figure slots and its teeth, a wheel with a crank slot
// and a button, the riddle door, the door to the cenote, two paintings, four lianas and a fire.
// G2 is the cenote: a hidden-object search, a stone moved with a lever, planks that become a
// raft, the water, two columns, a statue, the children's trace, the door back to the dungeon
// and the tunnel that leads through cutscene 5 to location H.

#include "game/locations/common/LocationFrame.h"

#include <functional>
#include <memory>
#include <string>

namespace Brio {

class ChangeLocationPtr;
class ClipBase;
class HiddenObjectsList;
class ItemSlot;
class MinigamePointer;
class TFaderInf;
class TImageExRenderable;
class TWaver;
class cHintBase;

class TLocationG : public LocationFrame {
public:
    static constexpr const char* kClassName = "TLocationG";
    static constexpr const char* kNextClass = "TLocationH";
    static constexpr const char* kFireSound = "SOUND_G_FIRE";
    static constexpr const char* kListName = "GHO";
    // The first pick hint of the search's elements; element i has this + i.
    static constexpr int kElementHintBase = 1000;
    static constexpr int kElementRows = 10;

    // The search's elements: the name is also G2's variable holding the element's text, the
    // type the list's element id.
    static const sItemEntry kElementItems[kElementRows];
    static const sItemEntry kFigureItems[3];

    // Without an application, the current one's (a save's copy).
    explicit TLocationG(IGameApp* app = nullptr);
    ~TLocationG() override;

    // --- the screen ---
    const char* GetClassName() const override { return kClassName; }
    // The base update, then a redraw every frame.
    void Update() override;
    // The scene, then the hint effects, then the particles over them.
    void Draw(Graphics& g) override;
    // The fire stops fading, then the common removal.
    void OnRemovedFromManager(WidgetManager* manager) override;
    // The two records reset, the base clear, the saved fields and the riddle dropped, a new
    // list "GHO". No sub-scene is made current.
    void ClearScene() override;
    // The search starts when G2's start hint (or another message in G2) is closed.
    void OnTutorialClosed() override;
    // The rope's sparkle stops; in G2 the item is offered to "GHO" (and to no other list).
    void OnItemTaken() override;
    // The fire burns again after a load.
    void OnStateLoaded() override;

    // The search's lines, one per element row with the text its variable names (textOf), lines
    // of equal text merged.
    static void AddSearchLines(HiddenObjectsList& list, const std::function<std::string(const std::string&)>& textOf);
    // The elements of the search lying in G2 (the current sub-scene), each with its pick hint;
    // a row whose item cannot be made gets neither.
    void PlaceElementItems();

    // The only way between G1 and G2.
    void SwitchToSubScene(sSubGame& target);
    void LaunchRiddle();
    void StartLeaving();
    void RevealG2Trace(bool quiet);
    // The bat flies over G1; while G2 is current it waits.
    virtual void MakeFlyingBat();

    // --- registered members ---
    void mFigureOk(ItemSlot& slot, boost::shared_ptr<Item>& item, bool putIn);
    void mFigureAlign(ItemSlot& slot, boost::shared_ptr<Item>& item, bool putIn);
    eUseResult mLockedSlotTest(ActiveObject& object, const boost::shared_ptr<Item>& item);
    eUseResult mOpenedSlotTest(ActiveObject& object, const boost::shared_ptr<Item>& item);
    void mSwitchToCenote(ActiveObject& object);
    void mWhellPressed(ActiveObject& object);
    void mSwitchToDungeon(ActiveObject& object);
    void mObservation1(ActiveObject& object);
    void mObservation2(ActiveObject& object);
    void mRiddle(ActiveObject& object);
    void mMoveStone(ActiveObject& object);
    void mUseRaft(ActiveObject& object);
    void mUseWaterRaft(ActiveObject& object);
    void mTunnelClick(ActiveObject& object);
    void mTraceClick(ActiveObject& object);
    eUseResult mCrankTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mPlanksTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mColumnTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mLianasTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mStatuteTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mRockTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mTunnelDef(ActiveObject& object, boost::shared_ptr<Item>& item);
    void mRiddleResult(bool solved);
    void mSpawnWheel();
    // Runs MakeFlyingBat of the object's own class.
    void mMakeAnimBat();
    void mHOCompleted();
    void mSpawnFoundItems();
    void mFishAnim(float delay);
    void mShowCutsceneOnEnd();

    // --- what tests look at ---
    sSubGame& SubGame(int index) { return index == 0 ? mSubGameG1 : mSubGameG2; }  // 0 = G1, 1 = G2
    // The state of the own fields, one per line.
    std::string DescribeOwnFields() const;
    const boost::shared_ptr<HiddenObjectsList>& GetList() const { return mpList; }
    const boost::shared_ptr<Item>& GetLever() const { return mpLever; }
    const boost::shared_ptr<MinigamePointer>& GetRiddlePointer() const { return mpM1; }
    const boost::shared_ptr<ChangeLocationPtr>& GetArrowH1() const { return mpArrowH1; }
    const boost::shared_ptr<ChangeLocationPtr>& GetArrowG1() const { return mpArrowG1; }
    const boost::shared_ptr<ChangeLocationPtr>& GetArrowG2() const { return mpArrowG2; }
    const boost::shared_ptr<ItemSlot>& GetFigureSlot(int i) const { return mpSlots[i]; }  // bird, spider, turtle
    const boost::shared_ptr<ActiveObject>& GetWheelButton() const { return mpButton; }
    const boost::shared_ptr<cHintBase>& GetRiddleHint() const { return mpRiddleHint; }
    const boost::shared_ptr<ClipBase>& GetTeeth() const { return mpTeeth; }
    const boost::shared_ptr<ClipBase>& GetWheel() const { return mpWheel; }
    const std::shared_ptr<GamesBase>& GetRiddleGame() const { return mpRiddleGame; }
    int GetFiguresPlaced() const { return miFiguresPlaced; }
    bool IsStoneMoved() const { return mbStoneMoved; }
    bool IsRaftCrossed() const { return mbRaftCrossed; }
    bool IsTraceRevealed() const { return mbTraceRevealed; }
    bool IsObservation1Seen() const { return mbObservation1Seen; }
    bool IsSearchDone() const { return mbSearchDone; }
    bool IsG1NotePending() const { return mbG1NotePending; }
    bool IsG2NotePending() const { return mbG2NotePending; }
    bool IsPointerQueued() const { return mbPointerQueued; }
    bool IsLeaving() const { return mbLeaving; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<LocationFrame>(*this);
    }

private:
    void BuildScene() override;
    void BuildG1();
    void BuildG2();
    void AddHintRules();
    void ResetFlags();
    boost::shared_ptr<TFaderInf> CurrentFader(const std::string& path) const;
    void PlayFor(const char* sound, float seconds);
    void GoToNextLocation();
    void StartRaftWaver(boost::shared_ptr<TWaver> waver);

    sSubGame mSubGameG1;
    sSubGame mSubGameG2;
    boost::shared_ptr<ChangeLocationPtr> mpArrowG2;
    boost::shared_ptr<ChangeLocationPtr> mpArrowG1;
    boost::shared_ptr<ChangeLocationPtr> mpArrowH1;
    boost::shared_ptr<ActiveObject> mpPlanksTrigg;
    boost::shared_ptr<ActiveObject> mpG2Trace;
    boost::shared_ptr<ItemSlot> mpSlots[3];
    boost::shared_ptr<ActiveObject> mpRaftBorder;
    boost::shared_ptr<ActiveObject> mpRiddle;
    boost::shared_ptr<ActiveObject> mpLeverOk;
    boost::shared_ptr<ActiveObject> mpRaftWaterButton;
    boost::shared_ptr<ActiveObject> mpStatute;
    boost::shared_ptr<ActiveObject> mpWater;
    boost::shared_ptr<ActiveObject> mpTunnel;
    boost::shared_ptr<MinigamePointer> mpM1;
    boost::shared_ptr<ActiveObject> mpButton;
    boost::shared_ptr<TImageExRenderable> mpWheelOk;
    boost::shared_ptr<TImageExRenderable> mpRiddleImage;
    boost::shared_ptr<ClipBase> mpTeeth;
    boost::shared_ptr<ClipBase> mpWheel;
    boost::shared_ptr<cHintBase> mpRiddleHint;
    boost::shared_ptr<HiddenObjectsList> mpList;
    boost::shared_ptr<Item> mpLever;
    int miFiguresPlaced = 0;
    bool mbStoneMoved = false;
    bool mbRaftCrossed = false;
    bool mbTraceRevealed = false;
    bool mbObservation1Seen = false;
    bool mbSearchDone = false;
    bool mbG1NotePending = false;
    bool mbG2NotePending = false;
    bool mbPointerQueued = false;
    // Not saved.
    std::shared_ptr<GamesBase> mpRiddleGame;
    // Once the tunnel has been taken, further clicks start nothing.
    bool mbLeaving = false;
};

} // namespace Brio

LOCATION_EXPORT_KEY(Brio::TLocationG, "TLocationG")
