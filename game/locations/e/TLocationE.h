#pragma once
// Location E, the forest temple after the cave of location D: five sub-scenes. E1 is the hub
// with a table and its stone button, three gates with their minigames, a root, a branch and
// the footprints; E2 holds the balance that turns a rock into the heavy stone of the button;
// E3 two statues that free the figure; E4 two shelves and a hidden-object search that yields
// the axe; E5 a hidden-object search for the fruits. The end gate leads through cutscene 4
// to location F.

#include "game/locations/common/LocationFrame.h"

#include <memory>
#include <string>
#include <vector>

namespace Brio {

class ChangeLocationPtr;
class HiddenObjectsList;
class ItemSlot;
class MinigamePointer;
class TCommand;

class TLocationE : public LocationFrame {
public:
    static constexpr const char* kClassName = "TLocationE";
    static constexpr const char* kNextClass = "TLocationF";

    // Without an application, the current one's (a save's copy).
    explicit TLocationE(IGameApp* app = nullptr);
    ~TLocationE() override;

    const char* GetClassName() const override { return kClassName; }
    void OnAddedToManager(WidgetManager* manager) override;
    void ClearScene() override;
    void OnTutorialClosed() override;
    void OnItemTaken() override;
    void OnStateLoaded() override;

    // The progress flags and counters back to false and 0.
    void ResetFlags();

    // --- registered members ---
    void mGotoE1(ActiveObject& object);
    void mGotoE2(ActiveObject& object);
    void mGotoE3(ActiveObject& object);
    void mGotoE4(ActiveObject& object);
    void mGotoE5(ActiveObject& object);
    void mE1StonesClick(ActiveObject& object);
    void mE1ButtonClick(ActiveObject& object);
    void mE1EndGateClick(ActiveObject& object);
    void mE1FootprintsClick(ActiveObject& object);
    void mE1ClickGate1(ActiveObject& object);
    void mE1ClickGate3(ActiveObject& object);
    void mE1WinSliders(int gate);
    eUseResult mE1TableUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mE1ButtonUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mE1StonesUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mE1TreeUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mE1LianasUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mE1GatesTest(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mE1BranchUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mE1RootUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    void mE1ButSlotFun(ItemSlot& slot, boost::shared_ptr<Item>& item, bool putIn);
    void mE1DepressButton(float seconds);
    void mE1FadeTableSigns(bool in);
    void mSetButtonPressed(bool pressed);
    void mE1FadeWallSigns();
    void mE1AxeFinal();
    void mE2RockHit(int blowsLeft);
    void mE2RockHitLast();
    void mE2RimClick(ActiveObject& object);
    void mE3CabinetClick(ActiveObject& object);
    eUseResult mE2RootUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mE2StreamUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mE2Balance1Use(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mE2TreeUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mE3CabinetUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mE3Statute1Use(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mE3Statute2Use(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mE3PedestalUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    void mE3EnableFigure();
    eUseResult mE4Shelf1Use(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mE4Shelf2Use(ActiveObject& object, boost::shared_ptr<Item>& item);
    void mE4OpenPostument();
    void mE5Win();
    void mE4SpawnAxe();

    // --- the rest of the play ---
    // To the sub-scene with the hidden-object modes of E4 and E5 and E2's water loop.
    void SwitchSubGame(sSubGame& target);
    void PressButton(float seconds, bool raiseAfter, bool unlockAfter, bool fadeSignsAfter);
    void ShowMessageDelayed(const std::string& textId, float delay);
    void ActivateTable();
    void RevealFootprints(ActiveObject& object, bool clicked);
    void DropHeldItem(boost::shared_ptr<Item>& held);
    void CompleteStatuePair();
    void OpenE4Search();
    void FinishLocation();
    // The departure's cutscene, a fade time after FinishLocation.
    void ShowCutscene4();
    void PlayTreeSounds();
    void PlayAnimalSounds();
    void AnimateAnimalHeads(float seconds);

    // The ambient sound timers play nothing on their first run in a program run; each program
    // start sets them so again.
    static void ResetAmbientFirstRuns();

    // --- what tests look at ---
    sSubGame& SubGame(int index);  // 0 = E1 ... 4 = E5
    // The state of the own fields, one per line.
    std::string DescribeOwnFields() const;
    const boost::shared_ptr<HiddenObjectsList>& GetE5List() const { return mpE5List; }
    const boost::shared_ptr<HiddenObjectsList>& GetE4List() const { return mpE4List; }
    const std::vector<boost::shared_ptr<Item>>& GetE4Items() const { return mE4Items; }
    const boost::shared_ptr<Item>& GetFigure() const { return mpFigure; }
    const boost::shared_ptr<ItemSlot>& GetButton() const { return mpE1Button; }
    const boost::shared_ptr<ActiveObject>& GetGate(int i) const { return mpE1Gate[i]; }
    const boost::shared_ptr<MinigamePointer>& GetGatePointer(int i) const { return mpGatePointer[i]; }
    const boost::shared_ptr<ChangeLocationPtr>& GetE1Arrow(int i) const { return mpE1Arrow[i]; }
    const boost::shared_ptr<Scene>& GetCryticMomentsScene(int i) const { return mCryticMomentsE[i]; }
    const std::shared_ptr<GamesBase>& GetGateMinigame(int i) const { return *GateHolder(i); }
    const std::shared_ptr<Cutscene>& GetCutscene4() const { return GetCutscene(); }
    bool IsWaterPlaying() const { return mbWaterPlaying; }
    const boost::shared_ptr<TCommand>& GetAmbientTimer(int i) const { return mAmbientTimers[i]; }
    bool IsButtonPressed() const { return mbButtonPressed; }
    bool IsE5Won() const { return mbE5Won; }
    bool IsE4SearchActive() const { return mbE4HOActive; }
    bool IsGateWon(int i) const { return mbGateWon[i]; }
    bool IsFootprintsSeen() const { return mbFootprintsSeen; }
    bool IsTableLianas() const { return mbTableLianas; }
    bool IsAxeMomentShown() const { return mbAxeMomentShown; }
    bool IsSubSceneUnvisited(int i) const { return mbSubSceneUnvisited[i]; }
    int GetStatuesDone() const { return miStatuesDone; }
    int GetBalanceHitsLeft() const { return miBalanceHitsLeft; }
    int GetRootCuts() const { return miRootCuts; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<LocationFrame>(*this);
    }

private:
    void BuildScene() override;
    void BuildE1();
    void BuildE2();
    void BuildE3();
    void BuildE4();
    void BuildE5();
    void AddHintRules();
    void SetUpList(const boost::shared_ptr<HiddenObjectsList>& list, sSubGame& subGame,
                   const char* const (&texts)[4], const char* const (&types)[4], int count);
    void PlayTracked(const char* sound, float seconds);
    std::shared_ptr<GamesBase>* GateHolder(int i);
    const std::shared_ptr<GamesBase>* GateHolder(int i) const;
    void LaunchGate(int gate);
    void GoToNextLocation();
    // The timer's command, not saved (the after-load step starts the timers again).
    void QueueAmbient(int timer, boost::function<void()> callback, float delay);
    void StartAmbience();

    sSubGame mSubGameE1;
    sSubGame mSubGameE2;
    sSubGame mSubGameE3;
    sSubGame mSubGameE4;
    sSubGame mSubGameE5;
    boost::shared_ptr<Scene> mCryticMomentsE[2];
    bool mbTableLianas = false;
    bool mbButtonPressed = false;
    bool mbTableSignsShown = false;
    bool mbScaleOnBalance = false;
    bool mbRockOnBalance = false;
    bool mbE2RootCut = false;
    bool mbStatue1HasStatute = false;
    bool mbStatue2HasHat = false;
    bool mbStatue2HasFruits = false;
    bool mbStatue1HasWater = false;
    bool mbE5Won = false;
    bool mbE4HOActive = false;
    bool mbFootprintsSeen = false;
    bool mbGateGameLaunched = false;
    bool mbGateWon[3] = {};
    bool mbSubSceneUnvisited[5] = {};
    int miStatuesDone = 0;
    int miBalanceHitsLeft = 0;
    int miRootCuts = 0;
    bool mbAxeMomentShown = false;
    boost::shared_ptr<Item> mpFigure;
    boost::shared_ptr<ItemSlot> mpE1Button;
    boost::shared_ptr<ActiveObject> mpE1Table;
    boost::shared_ptr<ActiveObject> mpE1Footprints;
    boost::shared_ptr<ActiveObject> mpE1Gate[3];
    boost::shared_ptr<MinigamePointer> mpGatePointer[3];
    boost::shared_ptr<ChangeLocationPtr> mpE1Arrow[5];
    boost::shared_ptr<ChangeLocationPtr> mpE2ArrowE1;
    boost::shared_ptr<ChangeLocationPtr> mpE3ArrowE1;
    boost::shared_ptr<ChangeLocationPtr> mpE4ArrowE1;
    boost::shared_ptr<ChangeLocationPtr> mpE5ArrowE1;
    boost::shared_ptr<ChangeLocationPtr> mpSpareArrow;
    boost::shared_ptr<ActiveObject> mpE3Pedestal;
    boost::shared_ptr<ActiveObject> mpE1Lianas;
    boost::shared_ptr<HiddenObjectsList> mpE5List;
    boost::shared_ptr<HiddenObjectsList> mpE4List;
    std::vector<boost::shared_ptr<Item>> mE4Items;
    boost::shared_ptr<ActiveObject> mpE4Shelf1;
    boost::shared_ptr<ActiveObject> mpE4Shelf2;
    // Not saved.
    std::shared_ptr<GamesBase> mpTwoMatching;
    std::shared_ptr<GamesBase> mpSliders;
    std::shared_ptr<GamesBase> mpHiddenMatching;
    boost::shared_ptr<TCommand> mAmbientTimers[3];  // trees, animals, heads
    bool mbWaterPlaying = false;
    // Once the end gate has been passed, further clicks finish nothing.
    bool mbLeaving = false;
};

} // namespace Brio

LOCATION_EXPORT_KEY(Brio::TLocationE, "TLocationE")
