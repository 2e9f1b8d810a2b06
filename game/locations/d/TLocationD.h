#pragma once
// Location D: three halls under the ground.
//   D1  eight fires that turn red rubies black, four axes on a wheel board, the table and its
//       central circle (the wheels minigame "D"), a scratched wall and the gate out.
//   D2  five stone masks whose sockets take the black rubies, a skeleton, reliefs and two
//       stony plates before a door, two cubbies behind it (the riddle chest "D" and the pair
//       matching "First"), each giving a wheel.
//   D3  four paintings and a cubby whose ten hidden buttons are searched from a list; the
//       tenth opens its doors on the third wheel.
// The three wheels on their axes ready the wheels minigame; its win raises the gate, and the
// exit leads through cutscene 3 to location E. A bat, a glow worm, a shadow with footsteps and
// blinking eyes come and go for the whole stay.

#include "framework/graphics/BrioMath.h"
#include "game/hints/HintRules.h"
#include "game/locations/common/LocationFrame.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Brio {

class ChangeLocationPtr;
class HiddenObjectsList;
class Item;
class MinigamePointer;
class TCommand;
class TImageExRenderable;

class TLocationD : public LocationFrame {
public:
    static constexpr const char* kClassName = "TLocationD";
    static constexpr const char* kNextClass = "TLocationE";
    static constexpr int kAxes = 4;
    static constexpr int kButtons = 10;

    // Without an application, the current one's (a save's copy).
    explicit TLocationD(IGameApp* app = nullptr);
    ~TLocationD() override;

    const char* GetClassName() const override { return kClassName; }
    // The command manager emptied first: every command of an earlier build is dropped.
    void StartScreen() override;
    void ClearScene() override;
    // Wheels picked from the scene are counted; nothing is offered to lists.
    void OnItemTaken() override;
    // The observation tutorial, once, at the first overlay reset in D2 once the sub-scene is
    // ready; not at the reset of the location leaving the widget manager, whose close-up would
    // keep the mouse from the screens that stay.
    void OnOverlaysReset() override;
    void OnRemovedFromManager(WidgetManager* manager) override;
    // The start values of the progress flags and counters.
    void ResetFlags();

    // --- registered members ---
    void mReset();
    // D1.
    eUseResult mD1FireUse(ActiveObject& fire, boost::shared_ptr<Item>& item);
    void mD1BlackRubyFromFire(boost::weak_ptr<ActiveObject> fire, boost::shared_ptr<TImageExRenderable> black,
                              boost::shared_ptr<TImageExRenderable> red);
    void mD1ChangeFireHint(int mode);
    eUseResult mD1AxisUse(ActiveObject& axis, boost::shared_ptr<Item>& item);
    void mD1AxisClick(ActiveObject& axis);
    void mD1TableClick(ActiveObject& table);
    void mD1CentralCircleClick(ActiveObject& circle);
    void mD1LaunchWheelsClick(ActiveObject& object);
    void mD1WheelsGameWon();
    void mD1WheelsGameExit(int stage);
    void mD1ScratchClick(ActiveObject& scratch);
    eUseResult mD1ScratchUse(ActiveObject& scratch, boost::shared_ptr<Item>& item);
    void mD1ExitClick(ActiveObject& exit);
    void mD1CheckExitTrace();
    eUseResult mD1CircleUse(ActiveObject& circle, boost::shared_ptr<Item>& item);
    eUseResult mD1CentralCircleUse(ActiveObject& circle, boost::shared_ptr<Item>& item);
    // D2.
    eUseResult mD2Face2Use(ActiveObject& mask, boost::shared_ptr<Item>& item);
    eUseResult mD1Face2Use(ActiveObject& mask, boost::shared_ptr<Item>& item);
    void mD2Face2Click(ActiveObject& mask);
    void mD2Face1Click(ActiveObject& mask);
    void mD2ReturnRuby(int x, int y);
    void mD2CheckRubys();
    void mD2OpenDoors();
    void mD2EnableCubbys();
    void mD2Cubby1Click(ActiveObject& cubby);
    void mD2Cubby2Click(ActiveObject& cubby);
    void mD2Game1Win(bool won);
    void mD2Game2Win(bool won);
    void mD2CubbyOpen(int cubby);
    void mD2SkeletonClick(ActiveObject& skeleton);
    void mD2ReliefsClick(ActiveObject& object);
    void mShowObservableTutorial(int mode);
    eUseResult mD2SkeletonUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mD2ReliefsUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mD2StonyPlateUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mD2CubbyUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    void mD2PlaySpider();
    // D3 and the passages.
    void mGotoD1(ActiveObject& object);
    void mGotoD2(ActiveObject& object);
    void mGotoD3(ActiveObject& object);
    void mD3CubbyClick(ActiveObject& cubby);
    void mD3ButtonClick(ActiveObject& button);
    eUseResult mD3CubbyUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    eUseResult mD3PaintingsUse(ActiveObject& object, boost::shared_ptr<Item>& item);
    // The ambient effects and the end.
    void mMakeBat();
    void mMakeGlowWorm();
    void mMakeMovingShadow();
    void mMakeEyes();
    void mShowCutsceneOnEnd();
    void mGoNextScene();

    // --- not registered ---
    // The fires' click: a black ruby ready in the fire cannot be taken by hand.
    void FireClick(ActiveObject& fire);

    // --- what tests look at ---
    sSubGame& SubGameD1() { return mSubGameD1; }
    sSubGame& SubGameD2() { return mSubGameD2; }
    sSubGame& SubGameD3() { return mSubGameD3; }
    // The state of its saved fields, one group a line.
    std::string DescribeOwnFields() const;
    bool IsSubGameReady() const { return mbSubGameReady; }
    bool IsObservableTutorialShown() const { return mbObservableTutorialShown; }
    bool IsWheelsGameReady() const { return mbWheelsGameReady; }
    bool IsGateOpened() const { return mbGateOpened; }
    bool IsScratchOpened() const { return mbScratchOpened; }
    bool IsSubSceneUnvisited(int index) const { return mbSubSceneUnvisited.at(static_cast<std::size_t>(index)); }
    bool AxisHasWheel(int digit) const { return mbAxisHasWheel.at(static_cast<std::size_t>(digit - 1)); }
    int GetRubiesFromFire() const { return miRubiesFromFire; }
    int GetWheelsOnAxes() const { return miWheelsOnAxes; }
    int GetButtonsPressed() const { return miButtonsPressed; }
    int GetWheelsPicked() const { return miWheelsPicked; }
    const boost::shared_ptr<ActiveObject>& GetExit() const { return mpExit; }
    const boost::shared_ptr<ActiveObject>& GetTable() const { return mpTable; }
    const std::vector<boost::shared_ptr<ActiveObject>>& GetFires() const { return mpFires; }
    const std::vector<boost::shared_ptr<ActiveObject>>& GetCircles() const { return mpCircles; }
    const std::vector<boost::shared_ptr<ActiveObject>>& GetPaintings() const { return mpPaintings; }
    const boost::shared_ptr<ActiveObject>& GetCuby(int n) const { return n == 1 ? mpCuby1 : mpCuby2; }
    const boost::shared_ptr<ActiveObject>& GetD2GotoD1() const { return mpD2GotoD1; }
    const boost::shared_ptr<ActiveObject>& GetStonyPlate(int n) const { return n == 1 ? mpStonyPlate1 : mpStonyPlate2; }
    const boost::shared_ptr<MinigamePointer>& GetWheelsPointer() const { return mpWheelsPointer; }
    const boost::shared_ptr<MinigamePointer>& GetGamePointer(int n) const { return n == 1 ? mpGame1Pointer : mpGame2Pointer; }
    const boost::shared_ptr<ChangeLocationPtr>& GetArrow(int index) const { return mpArrows.at(static_cast<std::size_t>(index)); }
    const boost::shared_ptr<HiddenObjectsList>& GetHoList() const { return mpHoList; }
    const boost::shared_ptr<TCommand>& GetShadowCommand() const { return mpShadowCommand; }
    const std::vector<BrioVector2>& GetGlowWormPath() const { return mGlowWormPath; }
    const HintPtr& GetCubyHint(int n) const { return n == 1 ? mpCuby1Hint : mpCuby2Hint; }
    const HintPtr& GetWheelsPointerHint() const { return mpWheelsPointerHint; }
    const std::shared_ptr<GamesBase>& GetWheelsGame() const { return mpWheelsGame; }
    const std::shared_ptr<GamesBase>& GetRiddleGame() const { return mpRiddleGame; }
    const std::shared_ptr<GamesBase>& GetMatchingGame() const { return mpMatchingGame; }
    const std::shared_ptr<Cutscene>& GetEndCutscene() const { return GetCutscene(); }
    int GetDepartures() const { return miDepartures; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<LocationFrame>(*this);
    }

private:
    void BuildScene() override;
    void BuildD1();
    void BuildD2();
    void BuildD3();
    void AddHints();

    // The sub-scene switch: sounds, effects, the HUD's panel around D3's search, the
    // unvisited flags.
    void SwitchSubGame(sSubGame& target);
    // The image content of a clip of the sub-scene; empty when there is none.
    boost::shared_ptr<TImageExRenderable> ImageIn(const sSubGame& subGame, const std::string& path) const;
    boost::shared_ptr<TImageExRenderable> ImageIn(const sSubGame& subGame, const std::string& path,
                                                  bool mustBeVisible) const;
    bool IsImageVisible(const sSubGame& subGame, const std::string& path) const;
    void StartFader(const sSubGame& subGame, const std::string& path);
    // Where the clip or the object stands, in whole pixels.
    static void WholePixels(const BrioVector2& at, int& x, int& y);
    BrioVector2 ObjectPosition(const ActiveObject& object) const;

    // An item of the hall's scene made at the point and collected at once, whichever hall the
    // player is in by then (a delayed call may end in another): the held item is set aside
    // meanwhile, and a new item the bar could not take yet (inactive while the HUD switches)
    // goes to it from the cursor.
    void CollectNewItem(sSubGame& hall, const std::string& name, const std::string& type, const std::string& desc,
                        int x, int y);
    void CheckWheels();
    void OpenGate();
    void RevealScratchTrace(ActiveObject& object, bool silent);
    void LeaveD1();
    // The red rubies back, the glow, the message; the mask and the way back locked meanwhile.
    void WrongRubySequence(ActiveObject& mask, const std::string& glow,
                           const std::vector<std::pair<std::string, BrioVector2>>& returns);
    void StartButtonList();
    // The HUD's panel goes from the inventory to the button list (it activates once switched).
    void ShowButtonList();
    void OpenD3Doors();
    void FinishButtonList();
    void CheckWheelsPicked();

    // Declared in this order.
    sSubGame mSubGameD1;
    sSubGame mSubGameD2;
    sSubGame mSubGameD3;
    // Saved, in this order.
    bool mbWheelsGameReady = false;
    bool mbScratchOpened = false;
    bool mbSkeletonExamined = false;
    bool mbReliefsExamined = false;
    bool mbGateOpened = false;
    bool mbExitTraceNoted = false;
    std::array<bool, 3> mbSubSceneUnvisited{};
    std::array<bool, kAxes> mbAxisHasWheel{};
    int miRubiesFromFire = 0;
    int miWheelsOnAxes = 0;
    int miButtonsPressed = 0;
    int miWheelsPicked = 0;
    boost::shared_ptr<ActiveObject> mpExit;
    boost::shared_ptr<ActiveObject> mpTable;
    std::vector<boost::shared_ptr<ActiveObject>> mpFires;
    std::vector<boost::shared_ptr<ActiveObject>> mpCircles;
    boost::shared_ptr<ActiveObject> mpCentralCircle;
    boost::shared_ptr<MinigamePointer> mpWheelsPointer;
    boost::shared_ptr<TCommand> mpShadowCommand;
    boost::shared_ptr<ActiveObject> mpD2GotoD1;
    boost::shared_ptr<ActiveObject> mpStonyPlate1;
    boost::shared_ptr<ActiveObject> mpStonyPlate2;
    boost::shared_ptr<MinigamePointer> mpGame1Pointer;
    boost::shared_ptr<MinigamePointer> mpGame2Pointer;
    boost::shared_ptr<ActiveObject> mpCuby1;
    boost::shared_ptr<ActiveObject> mpCuby2;
    boost::shared_ptr<ActiveObject> mpSkeleton;
    std::vector<boost::shared_ptr<ActiveObject>> mpPaintings;
    boost::shared_ptr<HiddenObjectsList> mpHoList;
    boost::shared_ptr<ActiveObject> mpCubbyObject;
    std::vector<BrioVector2> mGlowWormPath;
    std::array<boost::shared_ptr<ChangeLocationPtr>, 5> mpArrows;
    HintPtr mpCuby1Hint;
    HintPtr mpCuby2Hint;
    HintPtr mpWheelsPointerHint;
    bool mbSubGameReady = false;
    bool mbObservableTutorialShown = false;
    // While the location leaves the widget manager.
    bool mbLeavingManager = false;
    // Not saved.
    std::shared_ptr<GamesBase> mpWheelsGame;
    std::shared_ptr<GamesBase> mpRiddleGame;
    std::shared_ptr<GamesBase> mpMatchingGame;
    // The eyes stop for the stay once one of their images is missing.
    bool mbEyesStopped = false;
    // The departure from D1 has started: the exit's poll and clicks do nothing more.
    bool mbLeaving = false;
    boost::shared_ptr<TCommand> mpExitPoll;
    int miDepartures = 0;
};

} // namespace Brio

LOCATION_EXPORT_KEY(Brio::TLocationD, "TLocationD")
