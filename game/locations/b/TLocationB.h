#pragma once
// Location B, the temple entrance: two stone snakes take a small stone and a stone tooth and
// open the gate's coloured eyes; four crystals, each into the eye of its colour, wake the
// gate; behind it wait a hidden-object scene, the sliding blocks of the gate ("Zero") and the
// children's trace, and then the way on: cutscene 2 and the memory board.
//
// One sub-scene ("properties\SceneB.xml") and one hidden-object sub-scene
// ("properties\SceneB_HO.xml"). The gate answers one step per click: nothing until the four
// eyes are right, then the hidden objects, then the sliders, then the trace, then the
// departure. The registered members keep the names saves carry ("TLocationB::trunkuse"...),
// lower case included.

#include "game/locations/common/LocationFrame.h"

#include <memory>
#include <string>

namespace Brio {

class ChangeLocationPtr;
class ItemSlot;
class MinigamePointer;
class SlidersMinigame;
class TCommand;
class cHintBase;

class TLocationB : public LocationFrame {
public:
    static constexpr const char* kClassName = "TLocationB";
    // The location that follows the gate.
    static constexpr const char* kNextClass = "TMemoBoard";
    // The level set of the gate's sliding blocks.
    static constexpr const char* kSlidersSet = "Zero";
    // Seconds without action before the help hint.
    static constexpr float kHelpHintIdle = 30.0f;

    // Without an application, the current one's (a save's copy): no scene, no font.
    explicit TLocationB(IGameApp* app = nullptr);
    ~TLocationB() override;

    const char* GetClassName() const override { return kClassName; }
    void ClearScene() override;
    void OnStateLoaded() override;

    // The bat over the scene when it has "_root.FlyingBat"; queues itself again after its
    // flight and 3 to 13 seconds more.
    virtual void MakeFlyingBat();

    // --- registered members ---
    void trunkuse(ActiveObject& object);
    void statuteuse(ActiveObject& object);
    void leftsnakeclick(ActiveObject& object);
    void rightsnakeclick(ActiveObject& object);
    void gateclick(ActiveObject& object);
    void childrentrace(ActiveObject& object);
    void blueeye(ItemSlot& slot, boost::shared_ptr<Item>& item, bool putIn);
    void orangeEye(ItemSlot& slot, boost::shared_ptr<Item>& item, bool putIn);
    void greenEye(ItemSlot& slot, boost::shared_ptr<Item>& item, bool putIn);
    void whiteEye(ItemSlot& slot, boost::shared_ptr<Item>& item, bool putIn);
    void eyeInOut(ItemSlot& slot, boost::shared_ptr<Item>& item, bool putIn);
    eUseResult leftsnakeint(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult rightsnakeinit(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult wallholeuse(ActiveObject& object, boost::shared_ptr<Item>& item);
    void showtrace(ActiveObject& object, bool fromGate);
    void makeanimalsound();
    void makeanimbat();
    void mOnHoCompleted();
    void mActivateSlidersGate();

    // --- the gate's ends; those a timed command or a saved field holds are registered after
    // the members above ---
    void OpenSlidersGate();
    void ShowOpenGate();
    void LeaveByGate();
    void ShowCutscene2();
    void GoToNextLocation();
    // The trace's tutorial: the message closed, the close-up on the notebook ended, its end.
    void ShowTraceTutorial();
    void AfterNotebookZoom();
    void EndTraceSequence();
    void ShowHelpHint();
    // The snake's eyes flash, then again 20 to 35 s later.
    void FlashSnakeEyes(bool firstSnake);

    // --- what tests look at ---
    int GetEyesCorrect() const { return miEyesCorrect; }
    int GetCrystalsPlaced() const { return miCrystalsPlaced; }
    bool IsHoleOpened() const { return mbHoleOpened; }
    bool IsHoDone() const { return mbHoDone; }
    bool IsSlidersSolved() const { return mbSlidersSolved; }
    bool IsTraceRevealed() const { return mbTraceRevealed; }
    bool IsHelpHintShown() const { return mbHelpHintShown; }
    bool IsLeaving() const { return mbLeaving; }
    bool HasContinuation() const { return !mContinuation.empty(); }
    sSubGame& Entrance() { return mEntrance; }
    HOSubgame& HiddenObjects() { return mHiddenObjects; }
    // "Eye_Green", "Eye_Blue", "Eye_Orange", "Eye_White" in this order; empty until made.
    const boost::shared_ptr<ItemSlot>& GetEye(int index) const { return mEyes[index]; }
    // The kept pick hints of "BlCrys", "OrCrys", "WhCrys" in this order.
    const HintPtr& GetCrystalHint(int index) const { return mCrystalHints[index]; }
    const boost::shared_ptr<ActiveObject>& GetGate() const { return mGate; }
    const boost::shared_ptr<ActiveObject>& GetTrace() const { return mTrace; }
    const boost::shared_ptr<MinigamePointer>& GetGatePointer() const { return mGatePointer; }
    const boost::shared_ptr<ChangeLocationPtr>& GetPassage() const { return mPassage; }
    const std::shared_ptr<GamesBase>& GetSliders() const { return mSliders; }
    // The location's own fields, one per line, for the state dumps of the save tests.
    std::string DescribeOwnFields() const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<LocationFrame>(*this);
    }

protected:
    void QueueStayTimers() override;
    void BuildScene() override;
    void UpdateLocation(float dt) override;

private:
    // The eye slot under "_root" with its crystal, its correct-item handler and eyeInOut;
    // a crystal put into an occupied eye swaps with the one lying there.
    boost::shared_ptr<ItemSlot> MakeEye(const char* name, const char* description, const char* crystal,
                                        void (TLocationB::*onCorrect)(ItemSlot&, boost::shared_ptr<Item>&, bool));
    // The shared part of the four correct-item handlers.
    void EyeChanged(ItemSlot& slot, bool putIn, bool& first, const char* glowClip);
    void CountCorrectEye(bool putIn);
    void GlowHint(const boost::shared_ptr<ActiveObject>& snake, const char* glowClip);
    void EnterHiddenObjects();
    void LaunchSliders();
    void QueueLeaveByGate(float delay);
    // The HUD's question and reset buttons.
    void EnableQuestionAndReset(bool enable);
    // An item of one of the location's records, placed at the point in the current sub-scene.
    boost::shared_ptr<Item> PlaceRecordItem(const char* name, float x, float y);

    sSubGame mEntrance;
    HOSubgame mHiddenObjects;
    bool mbBlueEyeFirst = true;
    bool mbGreenEyeFirst = false;
    bool mbOrangeEyeFirst = true;
    bool mbWhiteEyeFirst = true;
    bool mbTraceRevealed = false;
    bool mbHelpHintShown = true;
    boost::shared_ptr<ChangeLocationPtr> mPassage;
    boost::shared_ptr<ActiveObject> mSnakes[2];
    boost::shared_ptr<ActiveObject> mGate;
    boost::shared_ptr<ActiveObject> mTrace;
    HintPtr mCrystalHints[3];
    // Never filled; the save carries them as empty references.
    boost::shared_ptr<TCommand> mCommandRefs[2];
    boost::function<void()> mContinuation;
    boost::shared_ptr<ItemSlot> mEyes[4];
    bool mbHoleOpened = false;
    bool mbHoDone = false;
    bool mbSlidersSolved = false;
    int miEyesCorrect = 0;
    int miCrystalsPlaced = 0;
    boost::shared_ptr<MinigamePointer> mGatePointer;
    // Not saved.
    std::shared_ptr<GamesBase> mSliders;
    // The departure has started: further gate clicks are ignored.
    bool mbLeaving = false;
};

// The maker of the application's location factory.
std::shared_ptr<Widget> MakeLocationB(IGameApp* app);

} // namespace Brio

LOCATION_EXPORT_KEY(Brio::TLocationB, "TLocationB")
