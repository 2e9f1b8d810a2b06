/*
 * Drives the temple entrance from the building of its scene to the hand-over to the next location.
 * BuildScene loads the entrance and makes its clickable objects, lying items, first eye and hints;
 * the two snakes' use handlers add the other three eyes later. A crystal put into an eye is
 * counted by eyeInOut and, when it is the right one, by EyeChanged, and a miEyesCorrect of 4 opens
 * gateclick. From there mbHoDone, mbSlidersSolved and mbTraceRevealed choose what the next gate
 * click does. Slow steps are joined by timed commands and bound callbacks, so an effect often
 * comes well after the method that started it has returned.
 */
#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/b/TLocationB.h"

#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/MinigamePointer.h"
#include "game/core/ProfileOperations.h"
#include "game/core/SceneControlHelper.h"
#include "game/hints/HintRules.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemCondition.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemsUseAnimations.h"
#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/common/SceneryEffects.h"
#include "game/minigames/sliders/SlidersMinigame.h"

#include <sstream>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TLocationB)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

namespace {

// Ties a text name to a member for the commands and saved callbacks that bind one. A new member
// bound into a saved timed command or into mContinuation needs an entry here, and a changed string
// no longer matches the name a save carries. OpenSlidersGate, ShowTraceTutorial and
// AfterNotebookZoom are bound too but have no entry.
const nsFunctionInfo::FunctionInfoTable gLocationBFunctions(TLocationB::kClassName, {
    {"trunkuse", &TLocationB::trunkuse},
    {"statuteuse", &TLocationB::statuteuse},
    {"leftsnakeclick", &TLocationB::leftsnakeclick},
    {"rightsnakeclick", &TLocationB::rightsnakeclick},
    {"gateclick", &TLocationB::gateclick},
    {"childrentrace", &TLocationB::childrentrace},
    {"blueeye", &TLocationB::blueeye},
    {"orangeEye", &TLocationB::orangeEye},
    {"greenEye", &TLocationB::greenEye},
    {"whiteEye", &TLocationB::whiteEye},
    {"eyeInOut", &TLocationB::eyeInOut},
    {"leftsnakeint", &TLocationB::leftsnakeint},
    {"rightsnakeinit", &TLocationB::rightsnakeinit},
    {"wallholeuse", &TLocationB::wallholeuse},
    {"showtrace", &TLocationB::showtrace},
    {"makeanimalsound", &TLocationB::makeanimalsound},
    {"makeanimbat", &TLocationB::makeanimbat},
    {"mOnHoCompleted", &TLocationB::mOnHoCompleted},
    {"mActivateSlidersGate", &TLocationB::mActivateSlidersGate},
    {"FlashSnakeEyes", &TLocationB::FlashSnakeEyes},
    {"ShowOpenGate", &TLocationB::ShowOpenGate},
    {"LeaveByGate", &TLocationB::LeaveByGate},
    {"ShowCutscene2", &TLocationB::ShowCutscene2},
    {"EndTraceSequence", &TLocationB::EndTraceSequence},
});

// The records the location makes its items from: name, type, description.
struct sItemRecord {
    // The use handlers, the eyes' name conditions and the hint rules compare with this exact text,
    // so a rename has to be made in those places too.
    const char* name;
    // "Crystal" is the type MakeEye's slots accept; an item of another type does not meet their
    // condition.
    const char* type;
    const char* description;
};

// The order matters for the first four records, which BuildScene lays out by index. The later ones
// are looked up by name, so they can be moved freely among themselves.
const sItemRecord kItems[] = {
    {"BlCrys", "Crystal", "BlCrysDef"}, {"StoneL", "Game", "StoneLDef"},     {"Rock", "Game", "RockDef"},
    {"Stick", "Game", "StickDef"},      {"Machete", "Machete", "MacheteDef"}, {"WhCrys", "Crystal", "WhCrysDef"},
    {"OrCrys", "Crystal", "OrCrysDef"}, {"GreenCrys", "Crystal", "GreenCrysDef"}, {"StoneK", "Game", "StoneKDef"},
};
// The items lying in the scene at the start: the first four records.
constexpr int kLyingItems = 4;

// Gives nullptr for a name without a record. PlaceRecordItem tests for that, while the lookups of
// "GreenCrys" and "WhCrys" dereference the result at once and so depend on those records staying
// in kItems.
const sItemRecord* FindRecord(const std::string& name)
{
    // Because name is a std::string, the comparison is of the text and not of the two pointers.
    for (const sItemRecord& record : kItems)
        if (name == record.name)
            return &record;
    return nullptr;
}

const char* const kSceneFile = "properties\\SceneB.xml";
const char* const kHiddenObjectsFile = "properties\\SceneB_HO.xml";
// Read twice: by ClearScene before the moments are loaded, and again with the entrance's
// sub-scene.
const char* const kStrings = "properties\\localized\\B.xml";
const char* const kTutorialStrings = "properties\\localized\\Tutorial.xml";
const char* const kCryticMoments = "properties/CryticMoments/B.xml";
const char* const kCutscene2 = "properties\\Cutscenes\\Cutscene2.xml";
// The key in the player's profile that keeps the help hint from coming again in a later visit.
const char* const kHelpHintFlag = "bHelpHintShowed";
const char* const kPlaceId = "B";

// Shared by the signs that appear when a snake gets its part and by an eye that receives its right
// crystal.
const char* const kSignSparkle = "PARTICLE_ENTRANCE_SIGN_SPARKLE";
// Played for both rises, the gate's after the hidden objects and the sliders' after their puzzle.
const char* const kGateSound = "SOUND_GATE_MOVE";
// The magnifying-glass cursor of the woken gate.
constexpr int kGateCursor = 13;
// Pixels a second and seconds of the gate's and the sliders' rise, and of the statue's push.
constexpr float kRiseSpeed = -40.0f;
// At 40 pixels a second, 4 seconds lift the gate or the sliders by 160 pixels. The sound gets the
// same time, and the gate takes clicks again 0.1 s later, so these follow a change made here.
constexpr float kRiseTime = 4.0f;
constexpr float kStatueSpeed = -20.0f;
// At 20 pixels a second, 2 seconds push the statue 40 pixels towards smaller x. The closing sound
// is queued at this same time.
constexpr float kStatueTime = 2.0f;
// The crystal hints' count while their crystal lies in a wrong eye.
constexpr int kHintAgain = 9999;

} // namespace

std::shared_ptr<Widget> MakeLocationB(IGameApp* app)
{
    return std::make_shared<TLocationB>(app);
}

TLocationB::TLocationB(IGameApp* app) : LocationFrame(app)
{
    // The saved fields in their order; the hidden-object sub-scene's state follows them. The
    // hidden objects and the sliders once done, and the help hint once shown, stay so through
    // a clear.
    SavedField(mbBlueEyeFirst, true);
    // False from the start, unlike the other three, because the green crystal is put in by
    // BuildScene and not by the player.
    SavedField(mbGreenEyeFirst, false);
    SavedField(mbOrangeEyeFirst, true);
    SavedField(mbWhiteEyeFirst, true);
    SavedField(mbTraceRevealed, false);
    KeptField(mbHelpHintShown, true);
    SavedField(mPassage);
    SavedField(mSnakes[0]);
    SavedField(mSnakes[1]);
    SavedField(mGate);
    SavedField(mTrace);
    SavedField(mCommandRefs[0]);
    SavedField(mCommandRefs[1]);
    SavedField(mContinuation);
    for (boost::shared_ptr<ItemSlot>& eye : mEyes)
        SavedField(eye);
    SavedField(mbHoleOpened, false);
    KeptField(mbHoDone, false);
    // Has to start at 0, since the green crystal's put in BuildScene makes it 1. Starting at 1
    // would bring the count to 4 with one eye still empty.
    SavedField(miEyesCorrect, 0);
    SavedField(miCrystalsPlaced, 0);
    KeptField(mbSlidersSolved, false);
    SavedField(mGatePointer);
    for (HintPtr& hint : mCrystalHints)
        SavedField(hint);

    mEntry.groups = {"EntranceGame", "Cutscene2", "SlidersGame"};
    mEntry.queueOrder = {"SlidersGame", "Cutscene2", "EntranceGame"};
    mEntry.atlases = {"properties/atlases/Location_B_atlas.xml", "properties/atlases/Minigame_Sliders_atlas.xml",
                      "properties/atlases/Cutscene2_atlas.xml"};
    mEntry.faderToFront = false;

    // A save's copy has no scene and no font of its own.
    const bool saveCopy = app == nullptr;
    SetUpSubGames({&mEntrance}, {&mHiddenObjects}, !saveCopy);
    if (!saveCopy) {
        mEntrance.scene = Scene::Create();
        // Holds back the idle countdown in UpdateLocation until BuildScene has read the real value
        // from the profile.
        mbHelpHintShown = true;
    }
    SetScriptSubGame(&mEntrance);
}

TLocationB::~TLocationB()
{
    // The held item and the inventory go first, then the entrance's objects and scene.
    mHeldItem.reset();
    if (mInventory)
        mInventory->Clear();
    mEntrance.Reset();
}

// --- entry and build ------------------------------------------------------------------------

void TLocationB::QueueStayTimers()
{
    // The first bat comes after 5 to 15 seconds; from then on MakeFlyingBat queues the next one
    // itself.
    GetCommandManager().AddCommand(boost::bind(&TLocationB::makeanimbat, this), 0.0f, 5.0f + Rand(10.0f));
}

void TLocationB::ClearScene()
{
    LocationFrame::ClearScene();
    mHeldItem.reset();
    for (boost::shared_ptr<TCommand>& command : mCommandRefs)
        if (command)
            GetCommandManager().RemoveCommand(command);
    // The moments' text is B's own: its table is read before the scene that shows it.
    if (IGameApp* app = GetGameApp())
        app->LoadProperties(kStrings);
    // Fills the moments that CountCorrectEye shows once the fourth eye is right.
    LoadCryticMoments(kCryticMoments);
}

// The order is binding: the sub-scene is loaded before its clips are replaced and its objects
// made, the gate exists before the two pointers that take it, and the hidden objects are set up
// before they are told which sub-scene is current. Of the eyes, just the green one is made here;
// the other three entries of mEyes stay empty until the snakes get their parts.
void TLocationB::BuildScene()
{
    BeginBuild();
    SwitchMusic();
    AddCommand(boost::bind(&TLocationB::makeanimalsound, this), 0.0f, static_cast<float>(Rand(10) + 1));
    // Without a profile the hint counts as not yet shown, so it can still come in this visit, but
    // ShowHelpHint then has nowhere to record it.
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        mbHelpHintShown = profile->GetBool(kHelpHintFlag, false);
    else
        mbHelpHintShown = false;
    mPassage.reset();
    LoadSubScene(mEntrance, {kStrings, kTutorialStrings}, kSceneFile);

    // The HUD, the inventory and the entrance's own objects at their clips.
    const boost::shared_ptr<Scene>& scene = mEntrance.scene;
    if (GetHud())
        scene->ReplaceClipContent("_root.Menu", GetHud(), "Menu", false);
    if (mInventory)
        scene->ReplaceClipContent("_root.EnteranceGameInventory", mInventory, "EnteranceGameInventory", true);
    scene->ReplaceClipContent("_root.EnteranceGameItems", mEntrance.container, "EnteranceGameItems", false);

    // The third argument handles a click and gets the object; the fourth handles an item used on
    // it and gets the object and the item. The gate, the snakes and the trace are clicked, while
    // the tooth place, the scale and the stone locker take items.
    mGate = MakeObjectFrom("GateButt", "GateButtDef", boost::bind(&TLocationB::gateclick, this, _1), {});
    mSnakes[0] = MakeObjectFrom("Snake_1", "Snake1Def", boost::bind(&TLocationB::leftsnakeclick, this, _1), {});
    mSnakes[1] = MakeObjectFrom("Snake_2", "Snake2Def", boost::bind(&TLocationB::rightsnakeclick, this, _1), {});
    MakeObjectFrom("Tooth_Place", "ToothPlaceDef", {}, boost::bind(&TLocationB::leftsnakeint, this, _1, _2));
    MakeObjectFrom("Scale", "ScaleDef", {}, boost::bind(&TLocationB::rightsnakeinit, this, _1, _2));
    MakeObjectFrom("StoneLocker", "StoneLockerDef", {}, boost::bind(&TLocationB::wallholeuse, this, _1, _2));
    mTrace = MakeObjectFrom("ChildrenTrace", "ChildrenTraceDef", boost::bind(&TLocationB::childrentrace, this, _1), {});

    MakeMachete();

    mPassage = AddChangeLocationPtr("MacroC", "ArrowL", "SND_COMMON_MACRO_PTR", mGate, false);
    mGatePointer = AddMinigamePointer("GateMinigamepointer", mGate, false);

    // Lays out BlCrys, StoneL, Rock and Stick, the first four records. An item that could not be
    // made is skipped and the others still appear.
    for (int i = 0; i < kLyingItems; ++i)
        if (const boost::shared_ptr<Item> item = CreateItemByName(kItems[i].name, kItems[i].type, kItems[i].description))
            AddObjectAt(item, 0.0f, 0.0f, true);

    // The green eye starts with its crystal, locked: its put earns nothing (the eye's first
    // flag is clear), lights it and counts it.
    mEyes[0] = MakeEye("Eye_Green", "EyeGDef", "GreenCrys", &TLocationB::greenEye);
    if (mEyes[0]) {
        const sItemRecord& green = *FindRecord("GreenCrys");
        boost::shared_ptr<Item> crystal = CreateItemByName(green.name, green.type, green.description);
        if (crystal)
            mEyes[0]->PutItem(crystal);
        // EyeChanged locks the eye on a right put; this lock also holds when no crystal could be
        // made and the eye is empty.
        mEyes[0]->mLockSlot(true);
    }

    MakeObjectFrom("UseTrunk_ShowOrCrystal", "TrunkDef", boost::bind(&TLocationB::trunkuse, this, _1), {});
    MakeObjectFrom("UseStatue_ShowTooth", "SmallStatDef", boost::bind(&TLocationB::statuteuse, this, _1), {});

    // The callback is the single way on from the hidden objects: mOnHoCompleted sets mbHoDone,
    // without which the gate would lead back into them.
    SetUpHiddenObjects(mHiddenObjects, kHiddenObjectsFile, boost::bind(&TLocationB::mOnHoCompleted, this));
    PlaceHud(mHiddenObjects.GetSubGame(), std::string());

    SceneReady(&mEntrance);
    SetIdleCountdown(kHelpHintIdle);
    mHiddenObjects.OnSubGameChanged(GetCurrentSubGame());

    // The hint rules; the three crystal hints are kept and start done.
    const sSubGame* entrance = &mEntrance;
    const char* const crystals[] = {"BlCrys", "OrCrys", "WhCrys"};
    for (int i = 0; i < 3; ++i) {
        // Gives the numbers 2, 3 and 4 to the blue, orange and white crystals, ahead of the main
        // rules from 10 upwards. A count of 0 means nothing to do; eyeInOut raises it when a
        // crystal lands in a wrong eye.
        mCrystalHints[i] = AddPickHint(2 + i, entrance, crystals[i], 1, nullptr);
        if (mCrystalHints[i])
            mCrystalHints[i]->SetCount(0);
    }
    AddPickHint(10, entrance, "BlCrys", 1, nullptr);
    AddPickHint(20, entrance, "StoneL", 1, nullptr);
    AddPickHint(30, entrance, "Rock", 1, nullptr);
    AddPickHint(40, entrance, "Stick", 1, nullptr);
    AddClickHint(50, entrance, "UseStatue_ShowTooth", 1, nullptr);
    // MakeRequiredHint names another rule by its number. Here 60 refers to 50, then 70 to 60 and
    // 80 to 70: push the statue, take StoneK, use it on the snake, set the blue crystal.
    // Renumbering a rule means changing those that refer to it.
    AddPickHint(60, entrance, "StoneK", 1, MakeRequiredHint(50));
    AddUseHint(70, entrance, "StoneK", "Tooth_Place", 1, MakeRequiredHint(60));
    AddUseHint(80, entrance, "BlCrys", "Eye_Blue", 1, MakeRequiredHint(70));
    AddUseHint(90, entrance, "StoneL", "Scale", 1, MakeRequiredHint(20));
    AddClickHint(100, entrance, "UseTrunk_ShowOrCrystal", 1, nullptr);
    AddPickHint(110, entrance, "OrCrys", 1, nullptr);
    AddUseHint(120, entrance, "OrCrys", "Eye_Orange", 1, MakeRequiredHint(110));
    AddUseHint(130, entrance, "Rock", "StoneLocker", 1, MakeRequiredHint(30));
    AddUseHint(140, entrance, "Stick", "StoneLocker", 1, MakeRequiredHint(130));
    AddPickHint(150, entrance, "WhCrys", 1, MakeRequiredHint(140));
    AddUseHint(160, entrance, "WhCrys", "Eye_White", 1, MakeRequiredHint(150));
    // The gate is clicked once for each of its steps, so its count is far above the 1 of the other
    // rules and a single click does not use the rule up.
    AddClickHint(170, entrance, "GateButt", 999, MakeRequiredHint(160));

    FinishBuild(kPlaceId);
}

// Two conditions work together: the type condition lets in a crystal of any colour, and the name
// condition decides which one is right. That is why a wrong crystal can lie in an eye and be
// counted. onCorrect serves the right crystal, eyeInOut the changes of content in general.
boost::shared_ptr<ItemSlot> TLocationB::MakeEye(const char* name, const char* description, const char* crystal,
                                                 void (TLocationB::*onCorrect)(ItemSlot&, boost::shared_ptr<Item>&,
                                                                               bool))
{
    boost::shared_ptr<ItemSlot> eye =
        CreateItemSlot("_root", name, description, boost::make_shared<ItemTypeCondition>("Crystal"),
                       boost::make_shared<ItemNameCondition>(crystal), boost::bind(onCorrect, this, _1, _2, _3));
    // The empty result is stored in mEyes as it is, so code that walks the eyes has to test each
    // entry.
    if (!eye)
        return eye;
    eye->SetOnItemChanged(boost::bind(&TLocationB::eyeInOut, this, _1, _2, _3));
    eye->SetSwap(true);
    return eye;
}

// An unknown name or a failed creation gives an empty pointer and places nothing.
boost::shared_ptr<Item> TLocationB::PlaceRecordItem(const char* name, float x, float y)
{
    const sItemRecord* record = FindRecord(name);
    boost::shared_ptr<Item> item =
        record ? CreateItemByName(record->name, record->type, record->description) : boost::shared_ptr<Item>();
    if (item)
        AddObjectAt(item, x, y, true);
    return item;
}

// --- the frame's per-frame work -------------------------------------------------------------

void TLocationB::UpdateLocation(float dt)
{
    // Counts down only while the hint is still due and a HUD exists. As long as the HUD is busy or
    // shows a trophy or the menu, or a message or tutorial is up, the countdown is put back to 30
    // seconds in each frame. A menu opened with 2 seconds left therefore costs the full wait again
    // once it closes.
    if (!mbHelpHintShown && GetHud()) {
        SetIdleCountdown(GetIdleCountdown() - dt);
        if (GetHud()->IsBusy() || GetHud()->IsTrophyShown() || GetHud()->IsMenuShown() || IsMessageVisible() ||
            IsTutorialVisible())
            SetIdleCountdown(kHelpHintIdle);
        else if (GetIdleCountdown() <= 0.0f)
            ShowHelpHint();
    }
    mHiddenObjects.UpdateCursor();
}

// Reached from the idle countdown and from the right snake, whichever comes first. The flag is set
// before anything is shown, so the later call returns at once.
void TLocationB::ShowHelpHint()
{
    if (mbHelpHintShown)
        return;
    mbHelpHintShown = true;
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        profile->SetBool(kHelpHintFlag, true);
    ReturnHeldItem();
    ShowHelpHintOnHintButton(false);
}

void TLocationB::OnStateLoaded()
{
    LocationFrame::OnStateLoaded();
    // The trace's tutorial gives the buttons back at its end, which a save does not keep.
    EnableQuestionAndReset(true);
}

// --- ambience -------------------------------------------------------------------------------

void TLocationB::makeanimbat()
{
    // Commands bind this registered name, while the work sits in a virtual method, so an override
    // of MakeFlyingBat is reached without touching the table.
    MakeFlyingBat();
}

void TLocationB::MakeFlyingBat()
{
    // Stays 0 when there is no scene to fly in; the next try then comes after 3 to 13 seconds.
    float flight = 0.0f;
    if (sSubGame* current = GetCurrentSubGame(); current && current->scene) {
        const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
        LaunchBatFlight(*this, "SND_COMMON_NETOPEREK", current->scene->GetClip("_root.FlyingBat"), &flight,
                        resources ? resources->GetImage("IMAGE_NETOPEREK") : nullptr);
    }
    // Queued outside the scene test, so a sub-scene that is missing for the moment does not end
    // the chain of bats.
    GetCommandManager().AddCommand(boost::bind(&TLocationB::makeanimbat, this), 0.0f, Rand(10.0f) + flight + 3.0f);
}

void TLocationB::makeanimalsound()
{
    static const char* const kSounds[] = {"SOUND_BIRD_1", "SOUND_BIRD_2", "SOUND_BIRD_3", "SOUND_ANIMAL_1"};
    // The mask gives 0 to 3 and fits the four sounds exactly. Adding or removing a sound needs
    // another way to pick, as the mask does not follow the array's size.
    const char* sound = kSounds[Rand() & 3];
    // The remainder is 0, 1 or 2, which gives a volume of 0.4, 0.5 or 0.6.
    const double volume = 0.4 + 0.1 * static_cast<double>(MinigameRand() % 3);
    PlaySoundNamed(sound, 0, volume, false, 0.0f, false);
    // The added 1 keeps the pause above zero even when the random part is 0, so the calls do not
    // follow each other without a gap.
    AddCommand(boost::bind(&TLocationB::makeanimalsound, this), 0.0f, static_cast<float>(Rand(10) + 1));
}

// --- the snakes -----------------------------------------------------------------------------

eUseResult TLocationB::rightsnakeinit(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    // The name is tested before anything changes, so a wrong item stays with the caller and the
    // snake keeps waiting for its stone.
    if (!item || item->GetName() != "StoneL" || GetCurrentSubGame() == nullptr)
        return USE_WRONG;
    PlayOnce("SND_COMMON_SNAKE_SCALE_IN");
    // The item comes by reference: emptying it here tells the caller that the stone is used up.
    item.reset();
    // The scale takes its stone once; staying active, it could run this again and make both eyes
    // anew.
    object.mSetActive(false);
    // The orange and white eyes exist from this moment on. Their indexes, 2 and 3, are the ones
    // DescribeOwnFields names "orange" and "white".
    mEyes[2] = MakeEye("Eye_Orange", "EyeODef", "OrCrys", &TLocationB::orangeEye);
    mEyes[3] = MakeEye("Eye_White", "EyeWDef", "WhCrys", &TLocationB::whiteEye);
    mEnableImageA("_root.Sign_Pole_3", true);
    mEnableImageA("_root.Sign_Pole_4", true);
    CreateActiveObject("_root", "StoneSymbol_3", "StoneSymbol3Def");
    CreateActiveObject("_root", "StoneSymbol_4", "StoneSymbol4Def");
    // The emptied click handler is also the mark GlowHint reads to know that the snake already has
    // its part.
    if (mSnakes[1]) {
        mSnakes[1]->SetHintText(std::string());
        mSnakes[1]->SetClickHandler(ActiveObject::ClickHandler());
    }
    mEnableImageA("_root.SnakeScaleOK", true);
    SpawnParticlesAtObject(kSignSparkle, "_root.Sign_Particle_3", false);
    SpawnParticlesAtObject(kSignSparkle, "_root.Sign_Particle_4", false);
    FlashSnakeEyes(false);
    // Completing this snake brings up the help hint at once if the idle countdown has not done so
    // before; the left snake has no such call.
    ShowHelpHint();
    return USE_CORRECT;
}

// The counterpart of rightsnakeinit for the tooth: the same order of steps, but StoneK opens a
// single eye, the blue one at index 1. Either snake can be served first, since neither handler
// looks at the other's state.
eUseResult TLocationB::leftsnakeint(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (!item || item->GetName() != "StoneK" || GetCurrentSubGame() == nullptr)
        return USE_WRONG;
    PlayOnce("SND_COMMON_SNAKE_TOOTH_IN");
    item.reset();
    object.mSetActive(false);
    mEyes[1] = MakeEye("Eye_Blue", "EyeBDef", "BlCrys", &TLocationB::blueeye);
    mEnableImageA("_root.Sign_Pole_1", true);
    mEnableImageA("_root.Sign_Pole_2", true);
    CreateActiveObject("_root", "StoneSymbol_1", "StoneSymbol4Def");
    CreateActiveObject("_root", "StoneSymbol_2", "StoneSymbol4Def");
    if (mSnakes[0]) {
        mSnakes[0]->SetHintText(std::string());
        mSnakes[0]->SetClickHandler(ActiveObject::ClickHandler());
    }
    mEnableImageA("_root.SnakeToothOK", true);
    SpawnParticlesAtObject(kSignSparkle, "_root.Sign_Particle_1", false);
    SpawnParticlesAtObject(kSignSparkle, "_root.Sign_Particle_2", false);
    FlashSnakeEyes(true);
    return USE_CORRECT;
}

void TLocationB::leftsnakeclick(ActiveObject& /*object*/)
{
    GlowHint(mSnakes[0], "_root.ToothGlow");
}

void TLocationB::rightsnakeclick(ActiveObject& /*object*/)
{
    GlowHint(mSnakes[1], "_root.ScaleGlow");
}

// Runs one cycle of the fader in the given clip. Clicks during a running glow are ignored, so
// quick clicking does not restart it.
void TLocationB::GlowHint(const boost::shared_ptr<ActiveObject>& snake, const char* glowClip)
{
    // A snake that has its part shows no more where it belongs.
    if (!snake || snake->GetClickHandler().empty() || GetScene() == nullptr)
        return;
    const boost::shared_ptr<TFaderInf> glow = GetScene()->GetContentAs<TFaderInf>(glowClip);
    if (!glow || glow->IsRunning())
        return;
    glow->SetFadingIn(true);
    glow->SetCycles(1);
    glow->Restart();
}

void TLocationB::FlashSnakeEyes(bool firstSnake)
{
    Scene* scene = GetScene();
    // Leaving here, or below when the clip is missing, skips the queueing at the end, so the
    // repeated flashing stops for this snake until something calls the method again.
    if (scene == nullptr)
        return;
    const char* const clip = firstSnake ? "_root.Snake_1_Eyes_Fader" : "_root.Snake_2_Eyes_Fader";
    if (!scene->GetClip(clip))
        return;
    scene->SetClipContent(clip, ShowFadingImage(firstSnake ? "IMAGE_ENTERANCE_SNAKE_1_EYES_ON"
                                                           : "IMAGE_ENTERANCE_SNAKE_2_EYES_ON",
                                                1.5f, 1.5f, 0.4f, 1.0f, 1.0f, nullptr));
    // The same snake is bound again, so the two snakes flash in separate chains with their own
    // random pauses.
    GetCommandManager().AddCommand(boost::bind(&TLocationB::FlashSnakeEyes, this, firstSnake), 0.0f,
                                   20.0f + Rand(15.0f));
}

// --- the eyes -------------------------------------------------------------------------------

void TLocationB::eyeInOut(ItemSlot& slot, boost::shared_ptr<Item>& item, bool putIn)
{
    // Counts the crystals lying in eyes, right or wrong, whereas miEyesCorrect counts the right
    // ones alone. The gap between the two is what the message below depends on.
    miCrystalsPlaced += putIn ? 1 : -1;
    if (putIn) {
        const BrioVector2 at = GetWorldPosition(slot);
        if (item)
            item->SetPosition(at);
        if (!slot.IsCorrect())
            SpawnParticles("PARTICLE_ENTRANCE_CRYS_BAD", at.x, at.y, true);
        // Four crystals placed with, say, two of them right brings up the text. The test needs
        // miEyesCorrect to be up to date already: read before the right put is counted, the last
        // crystal would still see 3 here.
        if (miEyesCorrect != 4 && miCrystalsPlaced == 4)
            ShowSceneText("CristalsIncorect");
    }
    if (!item)
        return;
    // The order has to match mCrystalHints as BuildScene fills it. The green crystal is left out,
    // as it has no such hint.
    const char* const crystals[] = {"BlCrys", "OrCrys", "WhCrys"};
    // For the hint of the moved crystal the count depends on putIn and IsCorrect differing. A put
    // into a wrong eye (true, false) gives 9999, and a put into the right eye (true, true) gives
    // 0.
    for (int i = 0; i < 3; ++i) {
        if (item->GetName() != crystals[i] || !mCrystalHints[i])
            continue;
        // A crystal in a wrong eye is to be taken again.
        mCrystalHints[i]->SetCount(putIn != slot.IsCorrect() ? kHintAgain : 0);
    }
}

// Takes the eye's first flag by reference, so each of the four handlers passes its own flag and
// glow clip. On a put the flag is used up, the glow starts, the eye is locked and the count goes
// up; otherwise the glow goes out and the count goes down. The flag has to be read for SetRejected
// before it is cleared, or the first put would no longer earn anything.
void TLocationB::EyeChanged(ItemSlot& slot, bool putIn, bool& first, const char* glowClip)
{
    // Only the first correct put into an eye scores.
    slot.SetRejected(!(first && putIn));
    if (putIn) {
        first = false;
        mStartFaderA(glowClip, 0.0f, true);
        const BrioVector2 at = GetWorldPosition(slot);
        SpawnParticles(kSignSparkle, at.x, at.y, true);
        slot.mLockSlot(true);
    } else {
        mEnableImageA(glowClip, false);
    }
    CountCorrectEye(putIn);
}

void TLocationB::blueeye(ItemSlot& slot, boost::shared_ptr<Item>& /*item*/, bool putIn)
{
    EyeChanged(slot, putIn, mbBlueEyeFirst, "_root.EyeBGlow");
}

void TLocationB::greenEye(ItemSlot& slot, boost::shared_ptr<Item>& /*item*/, bool putIn)
{
    EyeChanged(slot, putIn, mbGreenEyeFirst, "_root.EyeGGlow");
}

void TLocationB::orangeEye(ItemSlot& slot, boost::shared_ptr<Item>& /*item*/, bool putIn)
{
    EyeChanged(slot, putIn, mbOrangeEyeFirst, "_root.EyeOGlow");
}

void TLocationB::whiteEye(ItemSlot& slot, boost::shared_ptr<Item>& /*item*/, bool putIn)
{
    EyeChanged(slot, putIn, mbWhiteEyeFirst, "_root.EyeWGlow");
}

// Goes from 1, after the green eye at the build, to 4 with the three placed by the player. On
// reaching 4 it locks the eyes and wakes the gate; gateclick tests the same count, so the change
// of cursor and the first working click come together.
void TLocationB::CountCorrectEye(bool putIn)
{
    miEyesCorrect += putIn ? 1 : -1;
    if (miEyesCorrect != 4)
        return;
    // The test is needed because eyes are made one snake at a time and MakeEye can give an empty
    // pointer.
    for (const boost::shared_ptr<ItemSlot>& eye : mEyes)
        if (eye)
            eye->mLockSlot(true);
    if (mGate) {
        mGate->SetHintText(std::string());
        if (mGate->GetButton())
            mGate->GetButton()->SetOverCursor(kGateCursor);
    }
    ShowMajorHint(mCryticMoments);
    mStartFaderA("_root.Gate.GateGlow", 0.0f, false);
}

// --- trunk, statue, wall hole ---------------------------------------------------------------

void TLocationB::trunkuse(ActiveObject& object)
{
    // Switched off before the crystal is made, so a second click cannot bring a second one.
    object.mSetActive(false);
    const BrioVector2 at = GetWorldPosition(object);
    PlaceRecordItem("OrCrys", at.x, at.y);
    // Swaps the two pictures of the trunk; both calls are needed, or the closed and the open trunk
    // would show together.
    mEnableImageA("_root.TreeTrunk_1", false);
    mEnableImageA("_root.TreeTrunk_2", true);
    PlayOnce("SOUND_WOOD");
}

void TLocationB::statuteuse(ActiveObject& object)
{
    // As with the trunk, switching the object off first limits the statue to one StoneK.
    object.mSetActive(false);
    PlaceRecordItem("StoneK", 0.0f, 0.0f);
    if (GetScene() != nullptr)
        MoveTo(GetScene()->GetTransform("_root.Statue"), kStatueSpeed, 0.0f, kStatueTime, 0.0f, true);
    PlaySoundNamed("SOUND_STONE_MOVE", 0, 1.0, true, kStatueTime, false);
    // Delayed by the length of the push, so the end sound falls together with the statue's stop.
    PlaySoundNamedLater(kStatueTime, "SOUND_STONE_MOVE_END", 0, 1.0, false, 0.0f, false);
}

eUseResult TLocationB::wallholeuse(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    // Works in two steps kept apart by mbHoleOpened: the rock breaks the wall, then the stick
    // brings out the white crystal. The stick before the rock, or a second rock, falls through to
    // USE_NOT_HANDLED and is not used up.
    if (!item)
        return USE_NOT_HANDLED;
    if (item->GetName() == "Rock" && !mbHoleOpened) {
        item.reset();
        mbHoleOpened = true;
        // The object stays active after the rock, as it still has to take the stick; its text
        // changes to the hint for that second step.
        object.SetHintText(SceneText("Holehint2"));
        const BrioVector2 at = GetWorldPosition(object);
        SpawnParticles("PARTICLE_JEWEL_SPARKLE", at.x, at.y, true);
        mEnableImageA("_root.Temple_Hole", false);
        PlayOnce("SOUND_WALL_EXPLO");
        return USE_CORRECT;
    }
    if (item->GetName() == "Stick" && mbHoleOpened) {
        item.reset();
        // Both steps are done, so the hole takes nothing more.
        object.mSetActive(false);
        const BrioVector2 at = GetWorldPosition(object);
        const sItemRecord& white = *FindRecord("WhCrys");
        if (const boost::shared_ptr<Item> crystal = CreateItemByName(white.name, white.type, white.description)) {
            crystal->SetHitMaskImage(static_cast<unsigned>(Item::kInSlot), nullptr);
            AddObjectAt(crystal, at.x, at.y, true);
        }
        PlayOnce("SOUND_WOOD");
        return USE_CORRECT;
    }
    return USE_NOT_HANDLED;
}

// --- the gate -------------------------------------------------------------------------------

void TLocationB::gateclick(ActiveObject& /*object*/)
{
    // The tests run from the earliest step to the latest, and each one returns, so a click does
    // one step. Clicks during the departure are dropped first.
    if (mbLeaving || IsDeparting())
        return;
    if (miEyesCorrect < 4)
        return;
    if (!mbHoDone) {
        EnterHiddenObjects();
        return;
    }
    if (!mbSlidersSolved) {
        LaunchSliders();
        return;
    }
    // True as well when the player found the trace alone, by childrentrace; the gate then leaves
    // at once without showing it again.
    if (mbTraceRevealed) {
        QueueLeaveByGate(0.0f);
        return;
    }
    if (mTrace)
        showtrace(*mTrace, true);
    // Run by EndTraceSequence once message, tutorial and close-up are over, so a trace shown from
    // the gate leads straight on to the departure. A trace clicked directly leaves this unset and
    // the player stays in the location.
    mContinuation = boost::bind(&TLocationB::LeaveByGate, this);
}

void TLocationB::EnterHiddenObjects()
{
    // The change waits for the fade. Two quick gate clicks queue two calls, and the second finds
    // the hidden objects already current and does nothing.
    AddDelayedCall(
        [this] {
            if (GetCurrentSubGame() == &mHiddenObjects.GetSubGame())
                return;
            GoToSubGame(&mHiddenObjects.GetSubGame());
            mHiddenObjects.OnSubGameChanged(GetCurrentSubGame());
        },
        GetFadeTime())
        ->SetPersistent(false);
}

void TLocationB::mOnHoCompleted()
{
    // The entrance is made current first, because the next line reports the current sub-scene to
    // the hidden objects.
    GoToSubGame(&mEntrance);
    mHiddenObjects.OnSubGameChanged(GetCurrentSubGame());
    SwitchHudToInventory();
    mbHoDone = true;
    if (mEntrance.scene)
        MoveTo(mEntrance.scene->GetTransform("_root.Gate"), 0.0f, kRiseSpeed, kRiseTime, 0.0f, true);
    PlaySoundNamed(kGateSound, 0, 1.0, true, kRiseTime, false);
    if (mGatePointer)
        mGatePointer->mMinigamePointerEnable(false);
    // From here mbHoDone would send a gate click to the sliders, so the gate is switched off while
    // it rises and mActivateSlidersGate turns it on again after 4.1 seconds.
    if (mGate)
        mGate->mSetActive(false);
    AddCommand(boost::bind(&TLocationB::mActivateSlidersGate, this), 0.0f, kRiseTime + 0.1f);
}

void TLocationB::mActivateSlidersGate()
{
    if (mGate)
        mGate->mSetActive(true);
    if (mGatePointer)
        mGatePointer->mMinigamePointerEnable(true);
}

void TLocationB::LaunchSliders()
{
    // The maker runs through a lambda, and winning is kept apart from coming back: OpenSlidersGate
    // is wrapped in WhenWon, while ReturnFromMinigame is passed on its own.
    LaunchMinigame(
        mSliders,
        [this] {
            return std::make_shared<SlidersMinigame>(GetGameApp(), kSlidersSet);
        },
        WhenWon(boost::bind(&TLocationB::OpenSlidersGate, this)), boost::bind(&TLocationB::ReturnFromMinigame, this));
}

void TLocationB::OpenSlidersGate()
{
    // Set at once, ahead of the delayed opening, so a gate click in the second before ShowOpenGate
    // does not start the puzzle again.
    mbSlidersSolved = true;
    if (mGatePointer)
        mGatePointer->mMinigamePointerEnable(false);
    AddDelayedCall(boost::bind(&TLocationB::ShowOpenGate, this), 1.0f);
}

void TLocationB::ShowOpenGate()
{
    if (sSubGame* current = GetCurrentSubGame(); current && current->scene)
        MoveTo(current->scene->GetTransform("_root.sliders"), 0.0f, kRiseSpeed, kRiseTime, 0.0f, true);
    PlaySoundNamed(kGateSound, 0, 1.0, true, kRiseTime, false);
    // The passage pointer takes over from the gate's minigame pointer, which OpenSlidersGate has
    // switched off.
    if (mPassage)
        mPassage->SetEnabled(true);
    if (mGate)
        mGate->SetTooltipText("B_ENTER");
}

// --- the children's trace -------------------------------------------------------------------

void TLocationB::childrentrace(ActiveObject& object)
{
    showtrace(object, false);
}

void TLocationB::showtrace(ActiveObject& object, bool fromGate)
{
    // The trace is shown once, whether the player or the gate asked for it.
    object.mSetActive(false);
    // The two buttons stay off until EndTraceSequence, so each path out of the sequence has to
    // reach it. OnStateLoaded covers a save loaded in between.
    EnableQuestionAndReset(false);
    StartFaderLater("_root.ChildrenTraceImg", 2.0f, 0.0f, false);
    mbTraceRevealed = true;
    const BrioVector2 at = GetWorldPosition(object);
    // A result above 0 means a message is up, and its closing starts the tutorial. Otherwise a
    // delayed call starts it.
    const float shown = RevealTrace(at.x, at.y, kPlaceId, "B_ChildrenTrace", "B_S_CHILDREN_TRACE_NOTE",
                                    SceneText("ChildrenTrace"), 0.2f, fromGate);
    // Without a message to close, the tutorial follows at once, so the buttons come back.
    if (shown > 0.0f)
        mOnMessageClosed = boost::bind(&TLocationB::ShowTraceTutorial, this);
    else
        AddDelayedCall(boost::bind(&TLocationB::ShowTraceTutorial, this), 0.0f)->SetPersistent(false);
}

void TLocationB::ShowTraceTutorial()
{
    ReturnHeldItem();
    ShowTutorialPanel(SceneText("TutorialHint6"), boost::function<void()>(), true, false);
    auto* hud = dynamic_cast<TMenuWidget*>(GetHud().get());
    const std::shared_ptr<ButtonEx> note = hud ? hud->GetNoteButton() : nullptr;
    // Without the menu HUD or its notebook button there is nothing to zoom on; going straight to
    // AfterNotebookZoom still ends the sequence and gives the buttons back.
    if (!note) {
        AfterNotebookZoom();
        return;
    }
    // The player has to click this button to go on, so it must react even while hidden or
    // previously disabled.
    note->SetHitWhenHidden(true);
    note->SetDisabled(false);
    // The close-up ends with the player's click on the notebook, which then opens as always.
    const std::weak_ptr<ButtonEx> weakNote = note;
    // The button's own handler is copied before it is replaced, as the replacement has to put it
    // back and call it.
    ButtonEx::Callback open = note->mOnClick;
    // The button stores this handler, so capturing it by a shared pointer would make it own itself
    // and never be freed; the weak pointer avoids that.
    note->mOnClick = [this, weakNote, open] {
        // Putting the notebook's own click back ends this one: what it needs is copied first.
        TLocationB* const location = this;
        const ButtonEx::Callback openNotebook = open;
        const std::shared_ptr<ButtonEx> button = weakNote.lock();
        if (button) {
            button->mOnClick = openNotebook;
            location->EndZoomOnWidget(button.get());
        }
        if (openNotebook)
            openNotebook();
    };
    ZoomOnWidget(note.get(), boost::bind(&TLocationB::AfterNotebookZoom, this), -1, 1.0f);
}

void TLocationB::AfterNotebookZoom()
{
    CloseOverlays();
    // Leaves 2.5 seconds after the overlays close before the buttons return and the continuation
    // runs.
    AddCommand(boost::bind(&TLocationB::EndTraceSequence, this), 0.0f, 2.5f);
}

void TLocationB::EndTraceSequence()
{
    EnableQuestionAndReset(true);
    if (mContinuation) {
        // Calls a copy, so the function stays alive even if the field changes while it runs. The
        // field keeps its value afterwards, and a repeated LeaveByGate is stopped by mbLeaving.
        const boost::function<void()> next = mContinuation;
        next();
    }
}

void TLocationB::EnableQuestionAndReset(bool enable)
{
    // The cast gives a null pointer both without a HUD and with one of another type, and nothing
    // is done in either case.
    auto* hud = dynamic_cast<TMenuWidget*>(GetHud().get());
    if (hud == nullptr)
        return;
    for (const std::shared_ptr<ButtonEx>& button : {hud->GetQuestionButton(), hud->GetResetButton()})
        if (button)
            button->SetDisabled(!enable);
}

// --- the departure --------------------------------------------------------------------------

void TLocationB::QueueLeaveByGate(float delay)
{
    AddCommand(boost::bind(&TLocationB::LeaveByGate, this), 0.0f, delay);
}

void TLocationB::LeaveByGate()
{
    // The departure can be asked for twice, by a gate click during the trace sequence and by the
    // continuation at its end. The first call sets mbLeaving and the second returns here.
    if (mbLeaving || IsDeparting())
        return;
    mbLeaving = true;
    PlayOnce("SND_COMMON_NEXT_LOCATION");
    AddDelayedCall(boost::bind(&TLocationB::ShowCutscene2, this), GetFadeTime());
}

void TLocationB::ShowCutscene2()
{
    // The next location is entered from the cutscene's end callback, not from here.
    ShowCutscene(kCutscene2, boost::bind(&TLocationB::GoToNextLocation, this), true);
}

void TLocationB::GoToNextLocation()
{
    sHandOver handOver;
    handOver.nextClass = kNextClass;
    handOver.afterCutscene = true;
    HandOver(handOver);
}

// --- the save tests' view -------------------------------------------------------------------

std::string TLocationB::DescribeOwnFields() const
{
    // Flags print as 0 or 1 without separators, in the order blue, green, orange, white. A newly
    // made save copy starts with "eyes first 1011, trace 0, help hint 1".
    std::ostringstream out;
    out << "eyes first " << mbBlueEyeFirst << mbGreenEyeFirst << mbOrangeEyeFirst << mbWhiteEyeFirst << ", trace "
        << mbTraceRevealed << ", help hint " << mbHelpHintShown << "\n";
    out << "hole " << mbHoleOpened << ", hidden objects " << mbHoDone << ", eyes correct " << miEyesCorrect
        << ", crystals placed " << miCrystalsPlaced << ", sliders " << mbSlidersSolved << "\n";
    out << "continuation " << (mContinuation.empty() ? "-" : "set") << ", gate pointer "
        << (mGatePointer ? (mGatePointer->IsEnabled() ? "on" : "off") : "-") << ", passage "
        << (mPassage ? "kept" : "-") << "\n";
    // Follows the indexes of mEyes, which differ from the order of the flags printed above. An eye
    // not yet made prints "-", and one made but without a crystal prints "empty".
    const char* const eyes[] = {"green", "blue", "orange", "white"};
    for (int i = 0; i < 4; ++i) {
        out << eyes[i] << " eye ";
        if (!mEyes[i]) {
            out << "-\n";
            continue;
        }
        out << (mEyes[i]->GetItem() ? mEyes[i]->GetItem()->GetName() : std::string("empty"))
            << (mEyes[i]->IsLocked() ? " locked" : "") << "\n";
    }
    out << "crystal hints";
    for (const HintPtr& hint : mCrystalHints)
        out << " " << (hint ? std::to_string(hint->GetCount()) : std::string("-"));
    out << "\n";
    return out.str();
}

} // namespace Brio
