#pragma once

// The test location on the location frame, built from the demo data that
// data/locations/Test.txt describes: a camp (T1) with a locked chest the key opens, a casket
// whose pointer launches a puzzle, and the way into a cave (T2), where a niche holds a
// hidden-object scene and a pedestal takes the idol, which opens the tunnel: it plays the end
// cutscene and hands the player over through a labyrinth to the next location.
// Its first entry in a profile plays the opening cutscene. Names no game code uses.
//
// The casket's puzzle is the tests' minigame (TestMinigame.h); the labyrinth is the game's.

#include "game/locations/common/LocationFrame.h"

#include <memory>
#include <string>

namespace Brio {
class ChangeLocationPtr;
class ItemSlot;
class MinigamePointer;
} // namespace Brio

namespace BrioTest {

class TLocationTest : public Brio::LocationFrame {
public:
    static constexpr const char* kClassName = "TLocationTest";
    static constexpr const char* kCutsceneFlag = "CutsceneTest_completed";

    // Without an application, the current one's. nextClass: the factory row of the location the
    // tunnel leads to.
    explicit TLocationTest(Brio::IGameApp* app = nullptr, std::string nextClass = "TLocationA");

    const char* GetClassName() const override { return kClassName; }
    void UpdateLocation(float dt) override;
    void ShowFirstEntryCutscene() override;

    // --- registered members ---
    Brio::eUseResult mChestUse(Brio::ActiveObject& object, boost::shared_ptr<Brio::Item>& item);
    void mCasketClick(Brio::ActiveObject& object);
    void mGoToCave(Brio::ActiveObject& object);
    void mGoToCamp(Brio::ActiveObject& object);
    void mNicheClick(Brio::ActiveObject& object);
    void mTunnelClick(Brio::ActiveObject& object);
    void mPedestalChanged(Brio::ItemSlot& slot, boost::shared_ptr<Brio::Item>& item, bool putIn);
    void mHoDone();
    void mPuzzleSolved();
    void mPuzzleExit();
    void mLeave();

    // The state of its own fields, one per line.
    std::string DescribeOwnFields() const;
    sSubGame& Camp() { return mCamp; }
    sSubGame& Cave() { return mCave; }
    Brio::HOSubgame& Niche() { return mNiche; }
    const std::shared_ptr<Brio::GamesBase>& GetPuzzle() const { return mPuzzle; }
    int GetPuzzleExits() const { return mPuzzleExits; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::LocationFrame>(*this);
    }

private:
    void BuildScene() override;

    sSubGame mCamp;
    sSubGame mCave;
    Brio::HOSubgame mNiche;
    std::string mNextClass;
    // Saved, in this order.
    bool mbChestOpen = false;
    bool mbIdolPlaced = false;
    bool mbHoDone = false;
    bool mbPuzzleSolved = false;
    int miCaveVisits = 0;
    boost::shared_ptr<Brio::MinigamePointer> mCasketPointer;
    boost::shared_ptr<Brio::ChangeLocationPtr> mTunnelPassage;
    boost::shared_ptr<Brio::ItemSlot> mPedestal;
    // Not saved.
    std::shared_ptr<Brio::GamesBase> mPuzzle;
    int mPuzzleExits = 0;
};

} // namespace BrioTest

LOCATION_EXPORT_KEY(BrioTest::TLocationTest, "TLocationTest")
