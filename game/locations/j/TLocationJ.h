#pragma once
// Location J, the hall of statues between location I and the second labyrinth. One sub-scene
// (J1): twelve statues, seven of which miss pieces, three reliefs, the children's trace and a
// gate. The ten pieces lie in the hall; once each is back on its statue the gate leads into a
// hidden-object scene ("properties\SceneJ_HO.xml"); when its list is found the gate opens, and
// through it the player leaves for the labyrinth of level 2 and location K.

#include "game/locations/common/LocationFrame.h"

#include <memory>
#include <string>

namespace Brio {

class MinigamePointer;

class TLocationJ : public LocationFrame {
public:
    static constexpr const char* kClassName = "TLocationJ";
    static constexpr const char* kNextClass = "TLocationK";
    static constexpr const char* kLabyrinthLevel = "properties\\MinigameInstances\\Labirynth\\2.bin";
    static constexpr int kStatues = 12;
    static constexpr int kPairs = kStatues / 2;
    static constexpr int kPieces = 10;

    // Without an application, the current one's (a save's copy).
    explicit TLocationJ(IGameApp* app = nullptr);
    ~TLocationJ() override;

    const char* GetClassName() const override { return kClassName; }
    void ClearScene() override;

    // The statue's index (0..11) read from an object name "J1Statute<n>", n = 1..12; -1 for any
    // other name.
    static int StatueIndex(const std::string& name);

    // --- registered members ---
    void mJ1Observation(ActiveObject& object);
    eUseResult mJ1StatUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    bool mJ1PieceFun(boost::shared_ptr<Item>& item, int piece, int statue);
    void mJ1GateClick(ActiveObject& object);
    void mJ1TraceClick(ActiveObject& object);
    void mJ1ShowTrace(ActiveObject& object, bool quiet);
    eUseResult mJ1GateUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    void mJ1OnHoCompletedDel();
    void mJ1OnHoCompleted();
    void mJ1NextLevelTry();
    void mJ1NextLevel();
    void mJ1ReliefClick(ActiveObject& object);
    void mJ1StartButtonFader();

    // --- what tests look at ---
    sSubGame& J1() { return mSubGameJ1; }
    HOSubgame& HiddenObjects() { return mHiddenObjects; }
    const boost::shared_ptr<ActiveObject>& GetGate() const { return mpGate; }
    const boost::shared_ptr<ActiveObject>& GetTrace() const { return mpTrace; }
    const boost::shared_ptr<MinigamePointer>& GetGatePointer() const { return mpGatePointer; }
    const HintPtr& GetGateHint() const { return mpGateHint; }
    int GetPiecesMissing(int statue) const { return miPiecesMissing[statue]; }
    bool IsPairObserved(int pair) const { return mbPairObserved[pair]; }
    bool IsGateOpen() const { return mbGateOpen; }
    bool IsTraceRevealed() const { return mbTraceRevealed; }
    bool AreReliefsObserved() const { return mbReliefsObserved; }
    int GetPiecesPlaced() const { return miPiecesPlaced; }
    bool IsLeaving() const { return mbLeaving; }
    // The location's own fields, one per line, for the state dumps of the save tests.
    std::string DescribeOwnFields() const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<LocationFrame>(*this);
    }

protected:
    void BuildScene() override;
    // The hidden-object part's cursor.
    void UpdateLocation(float dt) override;

private:
    void AddHintRules();
    void EnterHiddenObjects();

    sSubGame mSubGameJ1;
    HOSubgame mHiddenObjects;
    boost::shared_ptr<ActiveObject> mpGate;
    boost::shared_ptr<ActiveObject> mpTrace;
    boost::shared_ptr<MinigamePointer> mpGatePointer;
    HintPtr mpGateHint;
    int miPiecesMissing[kStatues] = {};
    bool mbPairObserved[kPairs] = {};
    bool mbGateOpen = false;
    bool mbTraceRevealed = false;
    bool mbReliefsObserved = false;
    int miPiecesPlaced = 0;
    // Not saved: once the hand-over has started, further gate clicks and a later close of the
    // trace's message start nothing.
    bool mbLeaving = false;
    // The seconds of the trace's last message (0: none shown).
    float mfTraceMessage = 0.0f;
};

} // namespace Brio

LOCATION_EXPORT_KEY(Brio::TLocationJ, "TLocationJ")
