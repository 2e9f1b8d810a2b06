/*
 * Builds and runs a location made of two sub-scenes, the dungeon G1 and the cenote G2. BuildScene
 * loads both, makes each one's objects while that sub-scene is current, then switches to G1 and
 * queues the ambient animations. SwitchToSubScene is the way between them and also decides whether
 * the HUD shows the inventory or the search list. Finishing the search frees the lever and creates
 * the figures, which the puzzles of G1 and G2 need. Progress is kept in saved flags that the click
 * and use handlers set, and a click on the tunnel after the crossing leads through a cutscene to
 * the next location.
 */
#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/g/TLocationG.h"
#include "game/locations/g/LocationGShared.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/graphics/Color.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "game/core/GameServices.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MenuInterface.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/core/SceneControlHelper.h"
#include "game/hints/HintRules.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemsUseAnimations.h"
#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/common/SceneryEffects.h"

#include <sstream>

#include <boost/bind/bind.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TLocationG)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

namespace {

using UseCall = eUseResult(ActiveObject&, boost::shared_ptr<Item>&);
using Row = nsFunctionInfo::FunctionInfoTable::Row;

// Ties handlers and delayed calls to names, and a save holds a pending call by its registered
// name. StartRaftWaver has no row, so mUseRaft marks the command that calls it as not persistent.
// A new call that must survive a save needs a row here.
const nsFunctionInfo::FunctionInfoTable gLocationGFunctions(TLocationG::kClassName, {
    {"mFigureOk", &TLocationG::mFigureOk},
    {"mFigureAlign", &TLocationG::mFigureAlign},
    // The slots hold these two in use callbacks of the plain reference signature.
    Row::WithCallSignature<UseCall>("mLockedSlotTest", &TLocationG::mLockedSlotTest),
    Row::WithCallSignature<UseCall>("mOpenedSlotTest", &TLocationG::mOpenedSlotTest),
    {"mSwitchToCenote", &TLocationG::mSwitchToCenote},
    {"mWhellPressed", &TLocationG::mWhellPressed},
    {"mSwitchToDungeon", &TLocationG::mSwitchToDungeon},
    {"mObservation1", &TLocationG::mObservation1},
    {"mObservation2", &TLocationG::mObservation2},
    {"mRiddle", &TLocationG::mRiddle},
    {"mMoveStone", &TLocationG::mMoveStone},
    {"mUseRaft", &TLocationG::mUseRaft},
    {"mUseWaterRaft", &TLocationG::mUseWaterRaft},
    {"mTunnelClick", &TLocationG::mTunnelClick},
    {"mTraceClick", &TLocationG::mTraceClick},
    {"mCrankTest", &TLocationG::mCrankTest},
    {"mPlanksTest", &TLocationG::mPlanksTest},
    {"mColumnTest", &TLocationG::mColumnTest},
    {"mLianasTest", &TLocationG::mLianasTest},
    {"mStatuteTest", &TLocationG::mStatuteTest},
    {"mRockTest", &TLocationG::mRockTest},
    {"mTunnelDef", &TLocationG::mTunnelDef},
    {"mRiddleResult", &TLocationG::mRiddleResult},
    {"mSpawnWheel", &TLocationG::mSpawnWheel},
    {"mMakeAnimBat", &TLocationG::mMakeAnimBat},
    {"mHOCompleted", &TLocationG::mHOCompleted},
    {"mSpawnFoundItems", &TLocationG::mSpawnFoundItems},
    {"mFishAnim", &TLocationG::mFishAnim},
    {"mShowCutsceneOnEnd", &TLocationG::mShowCutsceneOnEnd},
});

const char* const kCutsceneScript = "properties\\Cutscenes\\Cutscene5.xml";
// How many seconds mFishAnim waits before it looks again when neither sub-scene is current.
constexpr float kFishIdleCheck = 5.0f;

} // namespace

// The row number counts, not only the content: PlaceElementItems adds it to kElementHintBase to
// get the hint's number. Elem6 stands last, so it has index 9, and moving a row changes hint
// numbers and the order in which lines are added to the search.
const TLocationG::sItemEntry TLocationG::kElementItems[kElementRows] = {
    {"Elem1", "Elem1", "Elem1Def"}, {"Elem2", "Elem2", "Elem2Def"}, {"Elem3", "Elem3", "Elem3Def"},
    {"Elem4", "Elem4", "Elem4Def"}, {"Elem5", "Elem5", "Elem5Def"}, {"Elem7", "Elem7", "Elem7Def"},
    {"Elem8", "Elem8", "Elem8Def"}, {"Elem9", "Elem9", "Elem9Def"}, {"Elem10", "Elem10", "Elem10Def"},
    {"Elem6", "Elem6", "Elem6Def"},
};

// The order must match slotNames in BuildG1, which pairs the rows with the slots by index. All
// three share the type "Figure", so warnings can treat them alike while the names tell them apart.
const TLocationG::sItemEntry TLocationG::kFigureItems[3] = {
    {"FigureBird", "Figure", "FigureBirdDef"},
    {"FigureSpider", "Figure", "FigureSpiderDef"},
    {"FigureTurtle", "Figure", "FigureTurtleDef"},
};

// --- construction ---------------------------------------------------------------------------

TLocationG::TLocationG(IGameApp* app) : LocationFrame(app)
{
    // No font, no scene, no current sub-scene: the build chooses them.
    SetUpSubGames({&mSubGameG1, &mSubGameG2}, {}, false);
    SetCurrentSubGame(nullptr);

    // The object pointers are registered along with the count and the flags, because handlers
    // reach the objects through these fields after a load as well.
    SavedField(mpArrowG2);
    SavedField(mpArrowG1);
    SavedField(mpArrowH1);
    SavedField(mpPlanksTrigg);
    SavedField(mpG2Trace);
    for (auto& slot : mpSlots)
        SavedField(slot);
    SavedField(mpRaftBorder);
    SavedField(mpRiddle);
    SavedField(mpLeverOk);
    SavedField(mpRaftWaterButton);
    SavedField(mpStatute);
    SavedField(mpWater);
    SavedField(mpTunnel);
    SavedField(mpM1);
    SavedField(mpButton);
    SavedField(mpWheelOk);
    SavedField(mpRiddleImage);
    SavedField(mpTeeth);
    SavedField(mpWheel);
    SavedField(mpRiddleHint);
    SavedField(mpList);
    SavedField(mpLever);
    SavedField(miFiguresPlaced);
    // The same eight flags are listed in ResetFlags. A flag added to one list belongs in the other
    // too, or it would be lost in a save or survive a rebuild.
    for (bool* flag : {&mbStoneMoved, &mbRaftCrossed, &mbTraceRevealed, &mbObservation1Seen, &mbSearchDone,
                       &mbG1NotePending, &mbG2NotePending, &mbPointerQueued})
        SavedField(*flag);

    mEntry.faderToFront = false;
    mEntry.groups = {"MacroG1", "MacroG2", "Cutscene5", "RiddleMinigame"};
    // The same four groups as above in reverse order.
    mEntry.queueOrder = {"RiddleMinigame", "Cutscene5", "MacroG2", "MacroG1"};
    mEntry.atlases = {"properties/atlases/Location_G_atlas.xml", "properties/atlases/Minigame_Riddle_atlas.xml"};
}

TLocationG::~TLocationG() = default;

void TLocationG::ResetFlags()
{
    miFiguresPlaced = 0;
    for (bool* flag : {&mbStoneMoved, &mbRaftCrossed, &mbTraceRevealed, &mbObservation1Seen, &mbSearchDone,
                       &mbG1NotePending, &mbG2NotePending, &mbPointerQueued})
        *flag = false;
}

// --- the screen's life ----------------------------------------------------------------------

void TLocationG::Update()
{
    GamesBase::Update();
    MarkDirty();
}

void TLocationG::Draw(Graphics& g)
{
    sSubGame* current = GetCurrentSubGame();
    if (current == nullptr || !current->scene)
        return;
    // A copy of the pointer, so the scene stays alive until drawing ends.
    const boost::shared_ptr<Scene> scene = current->scene;
    // The item on the cursor is lent to the scene's Picked clip for this one drawing and taken out
    // again below, so the scene does not keep hold of it between frames.
    scene->SetClipContent("_root.Picked", GetHeldItem());
    scene->Draw(g);
    // The particles go over the hint effects.
    DrawOverlays(g);
    DrawParticles(g);
    scene->SetClipContent("_root.Picked", boost::shared_ptr<TClipContent>());
    TakeUseGamesBase::Draw(g);
}

void TLocationG::OnRemovedFromManager(WidgetManager* manager)
{
    // The fire sound plays until stopped, so it has to be ended by name when the screen goes.
    StopSoundsNamed(kFireSound, true);
    // The common removal too: the statistics record closed, the close callback run, the HUD
    // told and the current game no longer this one.
    LocationFrame::OnRemovedFromManager(manager);
}

void TLocationG::ClearScene()
{
    // Both sub-scenes go before the common clearing, and the flags are reset after it. The list
    // made at the end is new and has no lines yet. BuildScene fills it.
    mSubGameG1.Reset();
    mSubGameG2.Reset();
    LocationFrame::ClearScene();
    ResetFlags();
    mpRiddleGame.reset();
    mpList = HiddenObjectsList::Create(GetSharedThis(), kListName);
}

void TLocationG::OnStateLoaded()
{
    // The load stops the screen's sounds; the fire burns on.
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    // Without the resource manager the id is -1. The test below then matches no sound, and the
    // fire is started.
    const int fire = resources ? resources->GetSoundId(kFireSound) : -1;
    const auto& sounds = GetSounds();
    const bool burning = std::any_of(sounds.begin(), sounds.end(), [fire](const sPlayedSound& sound) {
        return fire >= 0 && sound.soundId == fire;
    });
    // Starts the fire only if it is not among the sounds already playing, so a load does not lay a
    // second loop over the first.
    if (!burning)
        PlaySoundNamed(kFireSound, 0, 1.0, true, -1.0f, false);
}

void TLocationG::OnItemTaken()
{
    // A reference to the holder's own pointer, which may be empty when nothing ended up in hand.
    boost::shared_ptr<Item>& held = GetHeldItem();
    if (!held)
        return;
    // The sparkle lives in G1's face, whichever sub-scene the rope is picked up in.
    if (held->GetName() == kRope.name)
        mPauseParticleB(kRopeSparkle, mSubGameG1.scene, true);
    // Only items taken in G2 are offered to the search list. The rope or the crank picked up in G1
    // never reaches it.
    if (GetCurrentSubGame() == &mSubGameG2 && mpList)
        mpList->CollectItem(held);
}

// --- the build ------------------------------------------------------------------------------

void TLocationG::BuildScene()
{
    // The string tables, the music and the level numbers come before the clear (a restart the
    // clear reports carries the numbers).
    LoadStringTables({"properties\\localized\\G1.xml", "properties\\localized\\G2.xml"});
    SwitchMusic();
    SetLevelParams(2, 1);
    BeginBuild();
    LoadSubScene(mSubGameG1, {}, "properties\\SceneG1.xml");
    LoadSubScene(mSubGameG2, {}, "properties\\SceneG2.xml");

    // The search: lines of equal text are one line.
    if (mpList) {
        const boost::shared_ptr<Scene> g2 = mSubGameG2.scene;
        // The lambda holds the scene by value, so the lookup does not depend on the member while
        // the lines are read.
        AddSearchLines(*mpList, [g2](const std::string& variable) { return g2->GetVarString(variable, std::string()); });
        mpList->SetPanelFlag(false);
        mpList->SetMaxVisible(2);
        mpList->SetStrikeFound(true);
        mpList->SetFoundColor(Color(255, 255, 255, 255));
        if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
            HiddenObjectsList::SetCrushLineImage(resources->GetImage("IMAGE_GUI_CRUSH_LINE"));
        // Finding the last item leads to mHOCompleted, which ends the search and hands out its
        // rewards.
        mpList->SetOnFinished(boost::bind(&TLocationG::mHOCompleted, this));
        mpList->Layout();
    }

    PlaceHud(mSubGameG1);
    PlaceHud(mSubGameG2);
    if (mpList)
        mSubGameG2.scene->ReplaceClipContent("_root.List", mpList, "List", true);

    const boost::shared_ptr<Scene>& g1 = mSubGameG1.scene;
    // These parts are looked up once and kept. The handlers of G1 test them for null, so a scene
    // without one of them loses only that effect.
    mpRiddleImage = g1->GetContentAs<TImageExRenderable>("_root.Riddle");
    mpWheelOk = g1->GetContentAs<TImageExRenderable>("_root.Wheel.Ok");
    mpWheel = g1->GetClip("_root.Wheel");
    mpTeeth = g1->GetClip("_root.Face.Teeth");

    // Objects are created in whichever sub-scene is current, so each build call needs its own set
    // first. G2 stays current after BuildG2, which is why the lever and the search items below
    // land in the cenote.
    SetCurrentSubGame(&mSubGameG1);
    MakeMachete();
    BuildG1();
    SetCurrentSubGame(&mSubGameG2);
    BuildG2();

    // The lever lies in G2 until the search frees it.
    mpLever = MakeItem(kLever);
    if (mpLever) {
        // The lever can be seen but not taken. mHOCompleted makes it pickable and then drops this
        // pointer.
        mpLever->SetPickable(false);
        mpLever->SetGlimmering(false);
        AddObjectAtPoint(mpLever, true);
    }
    PlaceElementItems();
    AttachParticleToObject("RIDDLE_PARTICLE_FIRE_LAMP", "_root.Particles.Dust");

    SceneReady(nullptr);
    SwitchToSubScene(mSubGameG1);
    AddHintRules();
    LoadCryticMoments("properties/CryticMoments/G.xml");
    // Until stopped.
    PlaySoundNamed(kFireSound, 0, 1.0, true, -1.0f, false);
    // Set only after the switch to G1 above, so the build itself records no place. The first later
    // arrival in each sub-scene does. For G2 the flag also holds back the search on the first
    // visit, where OnTutorialClosed starts it.
    mbG1NotePending = true;
    mbG2NotePending = true;
    // A positive delay only waits: the first jump comes after 5 seconds.
    mFishAnim(5.0f);
    // The bat's first flight: queued here, since the clear above empties the command list the
    // entry would have queued it on.
    GetCommandManager().AddCommand(boost::bind(&TLocationG::mMakeAnimBat, this), 0.0f, 5.0f + Rand(10.0f));
    // G writes its notebook places at the switches, none here.
    FinishBuild(std::string());
}

void TLocationG::AddSearchLines(HiddenObjectsList& list, const std::function<std::string(const std::string&)>& textOf)
{
    // The row's name is the scene variable that holds the line's text, while its type is what the
    // list is given to match items by.
    for (const sItemEntry& row : kElementItems)
        list.AddItem(textOf(row.name), row.type);
}

void TLocationG::PlaceElementItems()
{
    for (int i = 0; i < kElementRows; ++i) {
        const sItemEntry& row = kElementItems[i];
        const boost::shared_ptr<Item> item = MakeItem(row);
        if (!item)
            continue;
        item->SetGlimmering(false);
        AddObjectAt(item, 0.0f, 0.0f, true);
        // The number depends on the row alone, so an item that could not be made leaves a gap and
        // the others keep their numbers.
        AddPickHint(kElementHintBase + i, &mSubGameG2, row.name, 1, nullptr);
    }
}

void TLocationG::AddHintRules()
{
    sSubGame* const g1 = &mSubGameG1;
    sSubGame* const g2 = &mSubGameG2;
    // These two build the conditions: after(n) asks for hint n to be done, notYet(n) for it not to
    // be. The crank's chain reads 30 pick, 40 use, 50 press, and then the three figures at 60, 90
    // and 100 in whatever order.
    const auto after = [](int index) { return MakeRequiredHint(index); };
    const auto notYet = [](int index) { return MakeHintNeg(MakeRequiredHint(index)); };

    // Kept in a field because the riddle can be tried many times. The count of 99999 never runs
    // out in play, and mRiddleResult sets it to zero when the door is solved.
    mpRiddleHint = AddClickHint(20, g1, "Riddle", 99999, nullptr);
    AddPickHint(30, g1, kCrank.name, 1, nullptr);
    AddUseHint(40, g1, kCrank.name, "Slot", 1, after(30));
    AddClickHint(50, g1, "Button", 1, after(40));
    AddUseHint(60, g1, "FigureTurtle", "TurtleSlot", 1, after(50));
    AddUseHint(90, g1, "FigureBird", "BirdSlot", 1, after(50));
    AddUseHint(100, g1, "FigureSpider", "SpiderSlot", 1, after(50));
    // A figure may be picked up and put down repeatedly, so its pick hint has a count of 999 and
    // ends through its condition instead: the turtle's stops applying once hint 60, its use on the
    // slot, is done.
    AddPickHint(101, g1, "FigureTurtle", 999, notYet(60));
    AddPickHint(102, g1, "FigureBird", 999, notYet(90));
    AddPickHint(103, g1, "FigureSpider", 999, notYet(100));
    AddPickHint(110, g1, kRope.name, 1, nullptr);
    // The numbers follow the cenote's steps from 120 to 170, each waiting for the one before: take
    // the lever, set it, pull it, use the rope, push off, enter the tunnel.
    AddPickHint(120, g2, kLever.name, 1, nullptr);
    AddUseHint(130, g2, kLever.name, "StoneTrigg", 1, after(120));
    AddClickHint(140, g2, "LeverOk", 1, after(130));
    AddUseHint(150, g2, kRope.name, "PlanksTrigg", 1, after(140));
    AddClickHint(160, g2, "RaftBorder", 1, after(150));
    AddClickHint(170, g2, "Tunnel", 1, after(160));
    AddLocationHint(g1, "Cenote", g2, nullptr);
    AddLocationHint(g2, "DungeonDoor", g1, nullptr);
}

// --- helpers --------------------------------------------------------------------------------

boost::shared_ptr<TFaderInf> TLocationG::CurrentFader(const std::string& path) const
{
    // Gives an empty pointer when no sub-scene is current or its scene is not loaded, and callers
    // test for that before restarting the fader.
    const sSubGame* current = GetCurrentSubGame();
    if (current == nullptr || !current->scene)
        return boost::shared_ptr<TFaderInf>();
    return current->scene->GetContentAs<TFaderInf>(path);
}

void TLocationG::PlayFor(const char* sound, float seconds)
{
    // The fifth argument limits the playing time. The fire sound passes -1 there and runs until
    // stopped.
    PlaySoundNamed(sound, 0, 1.0, true, seconds, false);
}

// --- the sub-scene switch and the search ----------------------------------------------------

void TLocationG::SwitchToSubScene(sSubGame& target)
{
    sSubGame* const current = GetCurrentSubGame();
    // A switch to the sub-scene already shown does nothing, so it does not disturb the HUD or the
    // notes.
    if (&target == current)
        return;
    const boost::shared_ptr<TMenuIntereface>& hud = GetHud();
    const boost::shared_ptr<HiddenObjectsList> list = mpList;
    if (current == &mSubGameG2 && !mbSearchDone) {
        // The unfinished search leaves the HUD to the inventory.
        SetInventoryActive(false);
        if (hud) {
            // Mode 1 is the search list's panel and mode 0 the inventory's. The HUD is first set
            // to the list, then changed to the inventory, which becomes active only through the
            // callback.
            hud->SetPanelMode(1);
            // By its registered name: a save made while the HUD switches holds it.
            boost::function<void()> activate;
            // Without an inventory the callback stays empty and the panel still changes.
            if (GetInventory())
                activate = boost::bind(&Inventory::mSetActive, GetInventory(), true);
            hud->ChangePanelMode(0, activate);
        } else {
            SetInventoryActive(true);
        }
    }
    const bool toSearch = &target == &mSubGameG2 && !mbSearchDone;
    // A first visit, with the note still pending, skips this. The search then begins in
    // OnTutorialClosed, and later visits reopen it here until it is finished.
    if (toSearch && !mbG2NotePending) {
        // The drag is ended while the inventory is still active, before it is switched off for the
        // search.
        CancelDrag();
        SetInventoryActive(false);
        if (list) {
            // The list is off while the panel changes and comes on through the callback, or at
            // once when there is no HUD.
            list->mSetActive(false);
            if (hud) {
                hud->SetPanelMode(0);
                hud->ChangePanelMode(1, boost::bind(&HiddenObjectsList::mSetActive, list, true));
            } else {
                list->mSetActive(true);
            }
        }
    }
    GoToSubGame(&target);
    // Tested after the switch: the list is activated only if it is unfinished and not already
    // active.
    if (toSearch && list && !list->IsFinished() && !list->IsActive() && !mbG2NotePending)
        list->Activate();
    NotebookInfo* notebook = GetGameApp() != nullptr ? GetGameApp()->GetNotebookInfo() : nullptr;
    // Each place is written into the notebook on its first counted arrival. The flag is cleared
    // even without a notebook, so the G2 search is not held back for good.
    if (GetCurrentSubGame() == &mSubGameG1 && mbG1NotePending) {
        if (notebook != nullptr)
            notebook->SetLocationDiscovered("G1");
        mbG1NotePending = false;
    } else if (GetCurrentSubGame() == &mSubGameG2 && mbG2NotePending) {
        if (notebook != nullptr)
            notebook->SetLocationDiscovered("G2");
        mbG2NotePending = false;
    }
}

void TLocationG::mSwitchToCenote(ActiveObject& /*object*/)
{
    SwitchToSubScene(mSubGameG2);
}

void TLocationG::mSwitchToDungeon(ActiveObject& /*object*/)
{
    SwitchToSubScene(mSubGameG1);
}

void TLocationG::OnTutorialClosed()
{
    // Acts only when the search is due and not yet running, so a tutorial closed in G1, or after
    // the search, changes nothing. The steps that follow are those SwitchToSubScene takes on later
    // visits.
    if (GetCurrentSubGame() != &mSubGameG2 || mbSearchDone || !mpList || mpList->IsFinished() || mpList->IsActive())
        return;
    const boost::shared_ptr<HiddenObjectsList> list = mpList;
    CancelDrag();
    SetInventoryActive(false);
    list->mSetActive(false);
    if (const boost::shared_ptr<TMenuIntereface>& hud = GetHud()) {
        hud->SetPanelMode(0);
        hud->ChangePanelMode(1, boost::bind(&HiddenObjectsList::mSetActive, list, true));
    } else {
        list->mSetActive(true);
    }
    list->Activate();
}

void TLocationG::mHOCompleted()
{
    // Set before the HUD changes, so a switch of sub-scene in the meantime no longer treats the
    // search as open.
    mbSearchDone = true;
    BuildOverlays(false);
    // The inventory stays off while the panel changes back. mSpawnFoundItems, run by the HUD when
    // that is done or directly without one, turns it on again.
    SetInventoryActive(false);
    if (GetHud())
        GetHud()->ChangePanelMode(0, boost::bind(&TLocationG::mSpawnFoundItems, this));
    else
        mSpawnFoundItems();
    if (mpLever) {
        mpLever->SetPickable(true);
        mpLever->SetGlimmering(true);
        // From here the lever is an ordinary item, and the cleared pointer no longer keeps it
        // alive after mRockTest uses it up.
        mpLever.reset();
    }
}

void TLocationG::mSpawnFoundItems()
{
    // Turned on before the figures are created, since an inactive inventory takes nothing.
    SetInventoryActive(true);
    // Made from G2's library elements, in the sub-scene current now.
    SetScene(mSubGameG2.scene);
    for (const sItemEntry& row : kFigureItems)
        CreateItemAt(row.name, row.type, row.element, 0.0f, 0.0f);
    // Puts back the scene of the current sub-scene, which is G1's if the player left the cenote
    // meanwhile. With none current the scene is left empty.
    const sSubGame* current = GetCurrentSubGame();
    SetScene(current != nullptr ? current->scene : boost::shared_ptr<Scene>());
}

// --- the exit -------------------------------------------------------------------------------

void TLocationG::mTunnelClick(ActiveObject& /*object*/)
{
    // Three conditions guard the exit: the raft has crossed, no exit has begun, and the location
    // is not already being left. A double click therefore starts one exit.
    if (mbRaftCrossed && !mbLeaving && !IsDeparting())
        StartLeaving();
}

void TLocationG::StartLeaving()
{
    mbLeaving = true;
    PlayOnce("SND_COMMON_NEXT_LOCATION");
    // The delayed call does nothing itself. It lasts one fade, and its finish callback then opens
    // the cutscene.
    AddDelayedCall(boost::function<void()>(), GetFadeTime())
        ->AddFinishCallback(boost::bind(&TLocationG::mShowCutsceneOnEnd, this));
}

void TLocationG::mShowCutsceneOnEnd()
{
    // A cutscene already present means the exit is under way, so neither the story note nor the
    // cutscene is added twice.
    if (GetCutscene())
        return;
    StopSoundsNamed(kFireSound, true);
    AddStoryNote("CUTSCENE5_TEXT", "G1");
    // The cutscene's end calls GoToNextLocation, so the hand-over happens only after it.
    ShowCutscene(kCutsceneScript, boost::bind(&TLocationG::GoToNextLocation, this), false);
}

void TLocationG::GoToNextLocation()
{
    sHandOver handOver;
    handOver.nextClass = kNextClass;
    handOver.afterCutscene = true;
    HandOver(handOver);
}

// --- bat and fish ---------------------------------------------------------------------------

void TLocationG::mMakeAnimBat()
{
    MakeFlyingBat();
}

void TLocationG::MakeFlyingBat()
{
    // In G2 no bat is launched and a later try is queued instead. The wait is 40 seconds plus 6
    // times a number from 0 to 4: 40, 46, 52, 58 or 64.
    if (GetCurrentSubGame() != &mSubGameG1) {
        // The bat waits while the player is in the cenote.
        AddCommand(boost::bind(&TLocationG::mMakeAnimBat, this), 0.0f,
                   40.0f + 6.0f * static_cast<float>(MinigameRand() % 5));
        return;
    }
    float flight = 0.0f;
    if (mSubGameG1.scene) {
        const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
        // The launch writes the flight's length into the variable. If it fails the length is set
        // back to 0, so the next try depends only on the pause below.
        if (!LaunchBatFlight(*this, "SND_COMMON_NETOPEREK", mSubGameG1.scene->GetClip("_root.FlyingBat"), &flight,
                             resources ? resources->GetImage("IMAGE_NETOPEREK") : nullptr))
            flight = 0.0f;
    }
    // The next bat is queued from the end of this flight: a flight of 4 seconds gives 4 + 3 = 7
    // seconds plus the random part. Both branches queue mMakeAnimBat again, so the chain does not
    // break.
    GetCommandManager().AddCommand(boost::bind(&TLocationG::mMakeAnimBat, this), 0.0f, flight + 3.0f + Rand(10.0f));
}

void TLocationG::mFishAnim(float delay)
{
    const sSubGame* current = GetCurrentSubGame();
    if (current == &mSubGameG1 || current == &mSubGameG2) {
        // A positive delay means wait first, as BuildScene asks with 5. With 0 the fish jumps now
        // and the jump's own result becomes the next wait.
        if (delay <= 0.0f)
            delay = PlayFishJump(*this);
    } else {
        delay = kFishIdleCheck;
    }
    // The call queues itself with 0, so the next run plays a jump if a sub-scene is current by
    // then.
    AddDelayedCall(boost::bind(&TLocationG::mFishAnim, this, 0.0f), delay);
}

// --- what tests look at ---------------------------------------------------------------------

std::string TLocationG::DescribeOwnFields() const
{
    std::ostringstream out;
    out << "figures " << miFiguresPlaced << ", stone " << mbStoneMoved << ", crossed " << mbRaftCrossed << ", trace "
        << mbTraceRevealed << ", observation " << mbObservation1Seen << ", search " << mbSearchDone << ", notes "
        << mbG1NotePending << mbG2NotePending << ", pointer queued " << mbPointerQueued << "\n";
    // An empty pointer is written as "-" and, by the next lambda, without a state, so a missing
    // object can be told from one that is off.
    const auto name = [](const auto& pointer) -> std::string { return pointer ? pointer->GetName() : "-"; };
    const auto active = [](const auto& pointer) -> std::string {
        return pointer ? (pointer->IsActive() ? " on" : " off") : "";
    };
    out << "objects";
    for (const auto* object : {&mpPlanksTrigg, &mpG2Trace, &mpRaftBorder, &mpRiddle, &mpLeverOk, &mpRaftWaterButton,
                               &mpStatute, &mpWater, &mpTunnel, &mpButton})
        out << " " << name(*object) << active(*object);
    out << "\nslots";
    // The lock and the item are read only when the slot exists, so an empty entry prints as "-
    // holding -".
    for (const auto& slot : mpSlots)
        out << " " << name(slot) << (slot && slot->IsLocked() ? " locked" : "") << " holding "
            << (slot && slot->GetItem() ? slot->GetItem()->GetName() : "-");
    out << "\narrows";
    for (const auto* arrow : {&mpArrowG2, &mpArrowG1, &mpArrowH1})
        out << (*arrow ? " kept" : " -");
    out << ", M1 " << (mpM1 ? (mpM1->IsEnabled() ? "on" : "off") : "-") << "\n";
    out << "wheel ok " << (mpWheelOk ? (mpWheelOk->IsVisible() ? "shown" : "hidden") : "-") << ", door "
        << (mpRiddleImage ? (mpRiddleImage->IsVisible() ? "shown" : "hidden") : "-") << ", teeth "
        << (mpTeeth ? "kept" : "-") << ", wheel " << (mpWheel ? "kept" : "-") << ", riddle hint "
        << (mpRiddleHint ? std::to_string(mpRiddleHint->GetCount()) : std::string("-")) << "\n";
    out << "list "
        << (mpList ? mpList->GetName() + " remaining " + std::to_string(mpList->GetRemaining()) +
                         (mpList->IsActive() ? " active" : "") + (mpList->IsFinished() ? " finished" : "")
                   : std::string("-"))
        << ", lever " << name(mpLever) << "\n";
    return out.str();
}

// The maker of the application's location factory (declared by game/LocationMakers.cpp).
std::shared_ptr<Widget> MakeLocationG(IGameApp* app)
{
    return std::make_shared<TLocationG>(app);
}

} // namespace Brio
