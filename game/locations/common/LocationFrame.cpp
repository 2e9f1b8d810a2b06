/*
 * Carries a location screen from entry to departure on behalf of the class derived from it. Entry
 * shows the first cutscene or goes to StartScreen, which queues RunBuildScene and so the derived
 * BuildScene; the helpers for sub-scenes, objects, slots and the HUD are there for that build. The
 * lists filled by SetUpSubGames and the registered fields are what clearing, saving and loading
 * walk through, so their order matters to a save. Two latches, mDeparting and mLaunchPending, keep
 * a departure or a minigame launch from being started twice. The rest are short script helpers for
 * texts, warnings, items and clip movement.
 */
#include "game/locations/common/LocationFrame.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/System.h"
#include "framework/graphics/Graphics.h"
#include "framework/profiles/GameStatsCollector.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "framework/scene/WidgetFader.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/GameServices.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemCondition.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemsUseAnimations.h"
#include "game/minigames/common/MinigameLaunch.h"
#include "game/minigames/labyrinth/Labirynth.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

namespace {

// The game's labyrinth on the level file (empty: its default), the next location after it.
std::shared_ptr<Widget> MakeGameLabyrinth(IGameApp* app, const std::string& levelFile, std::shared_ptr<Widget> next)
{
    auto labyrinth = std::make_shared<TLabirynth>(app);
    if (!levelFile.empty())
        labyrinth->SetLevelPath(levelFile);
    // The labyrinth holds the next location itself, so whoever pushes the labyrinth does not push
    // that location as well.
    labyrinth->SetNextScreen(std::move(next));
    return labyrinth;
}

// The maker lives in a function-local static, so it is constructed on first use, and the setter
// and getter below reach the same object through this reference.
LabyrinthMaker& Labyrinths()
{
    static LabyrinthMaker maker = MakeGameLabyrinth;
    return maker;
}

} // namespace

const char* const LocationFrame::kCutsceneScene = "properties\\SceneCutscene.xml";
const LocationFrame::sItemEntry LocationFrame::kMachete = {"Machete", "Machete", "MacheteDef"};

// A null app falls back to the global game app here, before the base class is constructed with it.
LocationFrame::LocationFrame(IGameApp* app) : TakeUseGamesBase(app != nullptr ? app : Brio::GetGameApp()) {}

LocationFrame::~LocationFrame()
{
    // The held item and the inventory go before the members of the location class.
    mHeldItem.reset();
    if (mInventory)
        mInventory->Clear();
}

void LocationFrame::SetLabyrinthMaker(LabyrinthMaker maker)
{
    // An empty maker restores the default instead of being stored, so a caller undoes its own
    // maker by passing an empty one.
    Labyrinths() = maker ? std::move(maker) : LabyrinthMaker(MakeGameLabyrinth);
}

const LabyrinthMaker& LocationFrame::GetLabyrinthMaker()
{
    return Labyrinths();
}

// --- construction -------------------------------------------------------------------------

void LocationFrame::SetUpSubGames(std::initializer_list<sSubGame*> subGames,
                                  std::initializer_list<HOSubgame*> hiddenObjects, bool setFont)
{
    std::vector<sSubGame*> records;
    for (sSubGame* subGame : subGames)
        if (subGame != nullptr)
            records.push_back(subGame);
    // Holds the plain sub-games alone; the hidden object ones go to mHiddenObjects, because
    // ClearScene resets each kind through its own list. The order counts too: the front record is
    // the one BeginBuild makes current.
    mFrameSubGames = records;
    for (HOSubgame* ho : hiddenObjects) {
        if (ho == nullptr)
            continue;
        mHiddenObjects.push_back(ho);
        records.push_back(&ho->GetSubGame());
    }
    // AddSubGames takes five pointers at a time, so the records go over in batches padded with
    // nulls. Seven records make two calls: numbers 0 to 4, then 5 and 6 followed by three nulls.
    for (std::size_t at = 0; at < records.size(); at += 5) {
        sSubGame* five[5] = {};
        for (std::size_t i = 0; i < 5 && at + i < records.size(); ++i)
            five[i] = records[at + i];
        AddSubGames(five[0], five[1], five[2], five[3], five[4]);
    }
    if (setFont) {
        if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
            SetFont(resources->GetFont("FONT_DEFAULT").get());
    }
    // Hidden object records are not considered here: a location that passes none but those gets no
    // current sub-game from this method.
    if (!mFrameSubGames.empty())
        SetCurrentSubGame(mFrameSubGames.front());
}

// --- entry --------------------------------------------------------------------------------

void LocationFrame::OnAddedToManager(WidgetManager* manager)
{
    TakeUseGamesBase::OnAddedToManager(manager);
    if (mEntry.faderToFront)
        BringFaderToFront();
    QueueStayTimers();
    // An empty flag name means the location has no entry cutscene, and the profile is then not
    // asked at all.
    if (!mEntry.firstCutsceneFlag.empty() && IsFirstEntryCutsceneDue()) {
        GetCommandManager().AddCommand(boost::bind(&LocationFrame::ShowFirstEntryCutscene, this), 0.0f, 0.0f);
        // The flag is set as soon as the cutscene is queued, not when it has been watched, so
        // breaking it off does not make it due again in this profile.
        if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
            profile->SetBool(mEntry.firstCutsceneFlag, true);
    } else {
        StartScreen();
    }
    // The handles have to be taken before QueueResourceGroups, which looks them up by position.
    TakeResourceGroups();
    LoadAtlases();
    QueueResourceGroups();
}

bool LocationFrame::IsFirstEntryCutsceneDue() const
{
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    // Without a profile the cutscene counts as due, and the entry then has nowhere to store the
    // flag.
    return !profile || !profile->GetBool(mEntry.firstCutsceneFlag, false);
}

void LocationFrame::ShowFirstEntryCutscene()
{
    auto cutscene = std::make_shared<Cutscene>(GetGameApp(), mEntry.firstCutsceneScript, kCutsceneScene);
    cutscene->SetFadeOutOnEnd(true);
    if (IGameApp* app = GetGameApp())
        app->PushScreen(cutscene, false);
    // The entry skipped StartScreen on this path, so this queued call is what gets the scene
    // built; without it the location would stay empty after the cutscene.
    GetCommandManager().AddCommand(boost::bind(&LocationFrame::StartScreen, this), 0.0f, 0.0f);
}

void LocationFrame::TakeResourceGroups()
{
    mGroupHandles.clear();
    // An empty handle is stored when there is no app, so that handle i still belongs to group name
    // i; QueueResourceGroups relies on that pairing.
    for (const std::string& name : mEntry.groups)
        mGroupHandles.push_back(gApp != nullptr ? gApp->GetResourceGroup(name) : ResourceGroupRef());
}

void LocationFrame::LoadAtlases()
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    if (!resources)
        return;
    // A set that fails is reported to stderr and the loop goes on, so one bad atlas does not keep
    // the others from loading.
    for (const std::string& atlas : mEntry.atlases)
        if (!resources->LoadAtlasSet(atlas))
            std::fprintf(stderr, "%s: the atlas set %s does not load: %s\n", GetClassName(), atlas.c_str(),
                         resources->GetErrorText().c_str());
}

void LocationFrame::QueueResourceGroups()
{
    // Without an order of its own the queue follows the group list.
    const std::vector<std::string>& order = mEntry.queueOrder.empty() ? mEntry.groups : mEntry.queueOrder;
    bool queued = false;
    for (const std::string& name : order) {
        // Finds the handle by the position of its name: with groups A, B and queue order B, A,
        // handle 1 is queued before handle 0. A name that is not among the groups matches nothing
        // and is passed over. The queueing call stands left of the "or" so that it still runs once
        // an earlier group has set the flag.
        for (std::size_t i = 0; i < mEntry.groups.size() && i < mGroupHandles.size(); ++i)
            if (mEntry.groups[i] == name)
                queued = QueueResourceGroup(mGroupHandles[i]) || queued;
    }
    // Background loading starts once, after the whole order has been queued, and not at all when
    // no group was accepted.
    if (queued)
        StartBackgroundLoading();
}

void LocationFrame::StartScreen()
{
    // The build is queued, not run here, so a caller of StartScreen must not expect the scene's
    // objects to exist when it returns.
    GetCommandManager().AddCommand(boost::bind(&LocationFrame::RunBuildScene, this), 0.0f, GetFadeTime());
}

void LocationFrame::RunBuildScene()
{
    // BuildScene is virtual, so the derived location's own build runs here.
    BuildScene();
}

// --- building blocks ----------------------------------------------------------------------

void LocationFrame::BeginBuild()
{
    ClearForBuild();
    // Selected again after the clearing, so the build starts from the first plain sub-game
    // whichever one was current before.
    if (!mFrameSubGames.empty())
        SetCurrentSubGame(mFrameSubGames.front());
}

void LocationFrame::SwitchMusic()
{
    // The playlist is looked up by the class name, so renaming a location's class name string also
    // changes which music it asks for.
    if (const std::shared_ptr<MusicInterface> music = System::GetMusicInterface())
        music->SelectPlayList(GetClassName());
}

void LocationFrame::SetLevelParams(int param1, int param2)
{
    if (const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector()) {
        stats->SetLevelParam1(param1);
        stats->SetLevelParam2(param2);
    }
}

void LocationFrame::LoadSubScene(sSubGame& subGame, std::initializer_list<const char*> tables,
                                 const std::string& sceneFile)
{
    // The container is replaced while an existing scene is emptied and filled again: pointers to
    // the scene stay good across a rebuild, but whoever kept the old container no longer sees this
    // sub-game's items.
    subGame.container = boost::make_shared<ObjectsContainer>();
    subGame.objects.clear();
    if (subGame.scene)
        subGame.scene->Clear();
    else
        subGame.scene = Scene::Create();
    LoadStringTables(tables);
    subGame.scene->LoadFile(sceneFile);
}

void LocationFrame::LoadStringTables(std::initializer_list<const char*> tables)
{
    if (IGameApp* app = GetGameApp())
        for (const char* table : tables)
            app->LoadProperties(table);
}

void LocationFrame::PlaceHud(sSubGame& subGame, const std::string& inventoryClip, const std::string& itemsClip)
{
    // Needs LoadSubScene to have run for this sub-game, since that makes both the scene and the
    // container placed below. Without a scene nothing is placed.
    if (!subGame.scene)
        return;
    if (GetHud())
        subGame.scene->ReplaceClipContent("_root.Menu", GetHud(), "Menu", false);
    // An empty clip name is how a sub-scene without an inventory leaves it out.
    if (mInventory && !inventoryClip.empty())
        subGame.scene->ReplaceClipContent(inventoryClip, mInventory, "Inventory", true);
    subGame.scene->ReplaceClipContent(itemsClip, subGame.container, "Items", false);
}

boost::shared_ptr<ActiveObject> LocationFrame::MakeObject(const std::string& name, ActiveObject::ClickHandler onClick,
                                                          ActiveObject::UseHandler onUse,
                                                          const std::string& parentPath)
{
    // The scene element is the object's name with "Def" added, so "Gate" is built from "GateDef";
    // MakeObjectFrom serves the objects that do not follow this pattern.
    return MakeObjectFrom(name, name + "Def", std::move(onClick), std::move(onUse), parentPath);
}

boost::shared_ptr<ActiveObject> LocationFrame::MakeObjectFrom(const std::string& name, const std::string& element,
                                                              ActiveObject::ClickHandler onClick,
                                                              ActiveObject::UseHandler onUse,
                                                              const std::string& parentPath)
{
    boost::shared_ptr<ActiveObject> object = CreateActiveObject(parentPath, name, element);
    // A failed creation comes back as an empty pointer with the handlers dropped, so callers have
    // to check before using the object.
    if (!object)
        return object;
    if (onClick)
        object->SetClickHandler(std::move(onClick));
    if (onUse)
        object->SetUseHandler(std::move(onUse));
    return object;
}

boost::shared_ptr<ItemSlot> LocationFrame::MakeSlot(
    const std::string& parentPath, const std::string& name, const std::string& acceptType,
    const std::string& correctItem, boost::function<void(ItemSlot&, boost::shared_ptr<Item>&, bool)> onCorrect,
    boost::function<void(ItemSlot&, boost::shared_ptr<Item>&, bool)> onAny)
{
    // Acceptance goes by the item's type and correctness by its name, so a slot can take several
    // items of one type and still have one right answer. An empty string passes a null condition
    // to CreateItemSlot.
    const boost::shared_ptr<ItemCondition> accept =
        acceptType.empty() ? boost::shared_ptr<ItemCondition>() : boost::make_shared<ItemTypeCondition>(acceptType);
    const boost::shared_ptr<ItemCondition> correct =
        correctItem.empty() ? boost::shared_ptr<ItemCondition>() : boost::make_shared<ItemNameCondition>(correctItem);
    boost::shared_ptr<ItemSlot> slot =
        CreateItemSlot(parentPath, name, name + "Def", accept, correct, std::move(onCorrect));
    if (slot && onAny)
        slot->SetOnItemChanged(std::move(onAny));
    return slot;
}

void LocationFrame::SetUpHiddenObjects(HOSubgame& hiddenObjects, const std::string& sceneFile,
                                       boost::function<void()> onFinished)
{
    hiddenObjects.ReadElementList(sceneFile, GetSharedThis());
    hiddenObjects.SetFinishCallback(std::move(onFinished));
}

void LocationFrame::LoadCryticMoments(const std::string& path)
{
    mCryticMoments = Scene::Create();
    mCryticMoments->LoadFile(path);
}

void LocationFrame::SceneReady(sSubGame* first)
{
    if (GetHud())
        GetHud()->Build();
    // Runs after the HUD has been built, and may start the overlay fade that the end of this
    // method checks for.
    OnSceneReady(true);
    // The hint recharge is the game HUD's own; a HUD of another kind has none.
    if (auto* hud = dynamic_cast<TMenuWidget*>(GetHud().get()))
        hud->RestartHintRecharge();
    // A null first sub-game leaves the current one as it is.
    if (first != nullptr)
        GoToSubGame(first);
    // The reveal OnSceneReady started takes the clicks of a location's first half second, over
    // all it built.
    if (IsOverlayFading()) {
        GetOverlay()->SetDisabled(false);
        BringFaderToFront();
    }
}

void LocationFrame::FinishBuild(const std::string& placeId, bool requestLoad, bool requestSave)
{
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->SetLocationDiscovered(placeId);
    // Asked of the update after the one that built the scene.
    mLoadAfterBuild = requestLoad;
    mSaveAfterBuild = requestSave;
}

// --- the screen's life --------------------------------------------------------------------

void LocationFrame::UpdateTime(float dt)
{
    TakeUseGamesBase::UpdateTime(dt);
    // Each request from FinishBuild is passed on once, the load before the save, and both flags
    // are then lowered.
    if (mLoadAfterBuild)
        RequestLoadState();
    if (mSaveAfterBuild)
        RequestSaveState();
    mLoadAfterBuild = false;
    mSaveAfterBuild = false;
    // Flying items move before UpdateLocation, so the derived location sees their positions of
    // this frame.
    if (mInventory)
        mInventory->UpdateFlights(dt);
    UpdateLocation(dt);
}

void LocationFrame::Draw(Graphics& g)
{
    sSubGame* current = GetCurrentSubGame();
    // With no current scene the whole drawing is skipped, the base class's included; HandOver uses
    // this to blank the location after a cutscene.
    if (current == nullptr || !current->scene)
        return;
    const boost::shared_ptr<Scene> scene = current->scene;
    // The held item is lent to the scene for the length of this draw and taken out again below, so
    // the scene keeps no reference to an item that may be used up or dropped before the next
    // frame.
    scene->SetClipContent("_root.Picked", mHeldItem);
    scene->Draw(g);
    DrawParticles(g);
    DrawOverlays(g);
    scene->SetClipContent("_root.Picked", boost::shared_ptr<TClipContent>());
    TakeUseGamesBase::Draw(g);
}

void LocationFrame::ClearScene()
{
    // Fields marked as kept survive a clearing and so a rebuild; RestartAfterFailedLoad is where
    // those are reset.
    for (const sSavedField& field : mFields)
        if (!field.kept)
            field.reset();
    TakeUseGamesBase::ClearScene();
    for (HOSubgame* hiddenObjects : mHiddenObjects)
        hiddenObjects->Reset();
    for (sSubGame* subGame : mFrameSubGames)
        subGame->Reset();
}

void LocationFrame::DoClose()
{
    BeforeClose();
    // The command does nothing itself: it serves as a timer of one fade, and its finish callbacks
    // do the leaving.
    const CommandPtr command = AddDelayedCall(boost::function<void()>(), GetFadeTime());
    IGameApp* app = GetGameApp();
    command->AddFinishCallback([app] {
        if (app != nullptr)
            app->PopScreenDeferred();
    });
    // Reports the location as not finished, in contrast to HandOver, which can report it solved.
    command->AddFinishCallback(boost::bind(&GamesBase::ReportFinished, this, false));
}

void LocationFrame::RequestSave()
{
    SaveLocationState();
}

void LocationFrame::OnItemTaken()
{
    for (HOSubgame* hiddenObjects : mHiddenObjects)
        hiddenObjects->CollectPickedItem();
    TakeUseGamesBase::OnItemTaken();
}

void LocationFrame::SaveOwnState(boost::archive::binary_oarchive& ar)
{
    // The frame adds no names or counts around the values, so a save is readable only while the
    // fields and hidden object games are registered in the same order. Inserting or moving one
    // shifts whatever follows it.
    for (const sSavedField& field : mFields)
        field.save(ar);
    for (const HOSubgame* hiddenObjects : mHiddenObjects)
        hiddenObjects->SaveState(ar);
}

void LocationFrame::LoadOwnState(BoundedIArchive& ar)
{
    // Must mirror SaveOwnState step for step: fields first, then the hidden object games, each in
    // registration order.
    for (const sSavedField& field : mFields)
        field.load(ar);
    for (HOSubgame* hiddenObjects : mHiddenObjects)
        hiddenObjects->LoadState(ar);
}

void LocationFrame::ClearForBuild()
{
    // SceneReady builds the HUD.
    KeepHudOnNextClear();
    // The request above concerns the next clear, so no other clearing may come between the two
    // calls.
    ClearScene();
}

void LocationFrame::RestartAfterFailedLoad()
{
    // The location starts afresh: the kept fields lose what the refused file left in them.
    for (const sSavedField& field : mFields)
        if (field.kept)
            field.reset();
    KeepHudOnNextClear();
    TakeUseGamesBase::RestartAfterFailedLoad();
    // Called directly instead of through StartScreen, so a refused save leads neither to another
    // fade wait nor to the entry cutscene.
    BuildScene();
}

// --- hand-overs ---------------------------------------------------------------------------

bool LocationFrame::LaunchMinigame(std::shared_ptr<GamesBase>& holder,
                                   const std::function<std::shared_ptr<GamesBase>()>& make,
                                   boost::function<void(const sMinigameResult&)> onResult,
                                   boost::function<void()> onExit, std::initializer_list<const char*> stopSounds)
{
    // Refuses while the location is leaving or an earlier launch is still fading, so a second
    // click during the fade cannot start a second minigame.
    if (mDeparting || mLaunchPending)
        return false;
    // The qualifier is needed: inside the class the plain name would find this member instead of
    // the free function. On a refusal the sounds play on and the latch stays down, so the player
    // can try again.
    if (!Brio::LaunchMinigame(*this, holder, make, std::move(onResult), std::move(onExit)))
        return false;
    for (const char* sound : stopSounds)
        StopSoundsNamed(sound, false);
    // The latch ends with the push.
    mLaunchPending = true;
    AddDelayedCall([this] { mLaunchPending = false; }, GetFadeTime())->SetPersistent(false);
    return true;
}

boost::function<void(const sMinigameResult&)> LocationFrame::WhenWon(boost::function<void()> onWon)
{
    // The wrapper owns the callback and runs it for a won result alone; any other outcome passes
    // silently, as does an empty callback.
    return [onWon = std::move(onWon)](const sMinigameResult& result) {
        if (result.Won() && onWon)
            onWon();
    };
}

void LocationFrame::ReturnFromMinigame()
{
    // The HUD is put on the minigame panel first, so that the switch below changes from that panel
    // to the inventory.
    if (GetHud())
        GetHud()->SetPanelMode(kMinigamePanel);
    SwitchHudToInventory();
}

void LocationFrame::SwitchHudToInventory()
{
    // The inventory stays inactive while the panel changes and is woken by the callback handed to
    // the HUD. Without a HUD nobody would call it, so it is switched on again at once.
    SetInventoryActive(false);
    if (!GetHud()) {
        SetInventoryActive(true);
        return;
    }
    // By its registered name: a save made while the HUD switches holds it, and the load runs it.
    boost::function<void()> activate;
    // Without an inventory the callback stays empty and just the panel changes.
    if (mInventory)
        activate = boost::bind(&Inventory::mSetActive, mInventory, true);
    GetHud()->ChangePanelMode(kInventoryPanel, activate);
}

void LocationFrame::ShowCutscene(const std::string& script, boost::function<void()> onEnd, bool stopAll)
{
    if (stopAll)
        StopAllSounds(true);
    // Kept in a member because HandOver takes this cutscene off the screen stack when it leaves
    // after one.
    mCutscene = std::make_shared<Cutscene>(GetGameApp(), script, kCutsceneScene);
    mCutscene->SetFadeOutOnEnd(true);
    mCutscene->SetOnEnd(std::move(onEnd));
    if (IGameApp* app = GetGameApp())
        app->PushScreen(mCutscene, false);
}

void LocationFrame::ChangeSubScene(sSubGame& target, const std::string& placeId)
{
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->SetLocationDiscovered(placeId);
    GoToSubGame(&target);
}

bool LocationFrame::HandOver(const sHandOver& handOver)
{
    // False means the player stays: a departure is already under way or the save failed. True
    // means the location is going, even when the next one could not be made and it merely closes.
    if (mDeparting)
        return false;
    // A save that fails keeps the player here, told why: nothing of his is lost on the way.
    if (handOver.saveFirst && !SaveBeforeLeaving())
        return false;
    // Raised after the save has succeeded, so a failed save leaves the latch down and the exit can
    // be tried again.
    mDeparting = true;
    IGameApp* app = GetGameApp();
    const sLocationMade made = app != nullptr ? app->MakeLocation(handOver.nextClass) : sLocationMade();
    std::shared_ptr<Widget> next = made.screen;
    if (next && handOver.throughLabyrinth) {
        const LabyrinthMaker& labyrinth = GetLabyrinthMaker();
        // The labyrinth takes the place of the next location, which it holds as its own next
        // screen, so what gets pushed below is the labyrinth.
        next = labyrinth ? labyrinth(app, handOver.labyrinthLevel, next) : nullptr;
        if (!next) {
            ReportNotInBuild("TLabirynth");
            Close();
            return true;
        }
    }
    if (!next) {
        // The chain is still being built: the player is told, the save stays for "Play".
        ReportNotInBuild(handOver.nextClass);
        // The cutscene is still on the stack in this case and has to be removed along with the
        // closing location.
        if (handOver.afterCutscene && mCutscene && app != nullptr)
            app->RemoveScreenDeferred(*mCutscene);
        Close();
        return true;
    }
    // The hand-over stays out of a save: the next location cannot come back from one, and a
    // location loaded without it is left as a player leaves it again.
    const CommandPtr command =
        AddDelayedCall(boost::function<void()>(), handOver.afterCutscene ? 0.0f : GetFadeTime());
    command->SetPersistent(false);
    if (handOver.afterCutscene) {
        // With no current sub-game Draw returns early, so the old location does not show again
        // once the cutscene above it is removed. There is no fade to wait for here either, hence
        // the zero delay.
        SetCurrentSubGame(nullptr);
        if (mCutscene && app != nullptr)
            app->RemoveScreenDeferred(*mCutscene);
    }
    // The capture holds a shared pointer, which keeps the new screen alive until the command
    // finishes. The push is asked for before the removal of this screen, so the next location is
    // already on its way when this one goes.
    command->AddFinishCallback([app, next] {
        if (app != nullptr)
            app->PushScreenDeferred(next, false);
    });
    command->AddFinishCallback([this, app] {
        if (app != nullptr)
            app->RemoveScreenDeferred(*this);
    });
    if (handOver.reportSolved)
        command->AddFinishCallback(boost::bind(&GamesBase::ReportFinished, this, true));
    return true;
}

// --- the script's kit ------------------------------------------------------------------------

std::string LocationFrame::Numbered(const char* format, int n)
{
    // Takes a format with a single int conversion: "Hole%d" with 3 gives "Hole3". Longer results
    // are cut to 63 characters.
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

BrioVector2 LocationFrame::WholePixels(const BrioVector2& at)
{
    // Cuts towards zero rather than down: 12.7 becomes 12, and -3.7 becomes -3, not -4.
    return BrioVector2(std::trunc(at.x), std::trunc(at.y));
}

bool LocationFrame::Named(const boost::shared_ptr<Item>& item, const char* name)
{
    return item && item->GetName() == name;
}

std::string LocationFrame::SceneText(const std::string& variable, const sSubGame* subGame) const
{
    // The sub-game named by the caller wins, then the one the script is set to, then the current
    // one. MoveClip picks its scene in the same order.
    const sSubGame* const from =
        subGame != nullptr ? subGame : (mScriptSubGame != nullptr ? mScriptSubGame : GetCurrentSubGame());
    // A missing scene gives the same empty string as a missing variable, so callers cannot tell
    // the two apart.
    if (from == nullptr || !from->scene)
        return std::string();
    return from->scene->GetVarString(variable, std::string());
}

float LocationFrame::ShowSceneText(const std::string& variable, const sSubGame* subGame)
{
    return ShowMessageAutoTime(SceneText(variable, subGame), kMessageFade);
}

bool LocationFrame::CheckItemWarning(const boost::shared_ptr<Item>& item, const char* value,
                                     const std::string& variable, int how)
{
    // Compares the name unless WARN_BY_TYPE is set in how; a null item matches nothing.
    if (!item || ((how & WARN_BY_TYPE) != 0 ? item->GetType() : item->GetName()) != value)
        return false;
    const std::string text = SceneText(variable);
    // With WARN_ONLY_WITH_TEXT an item that matches but has no text counts as not handled. Without
    // that flag the message call is made even with an empty text, and the result is true.
    if (text.empty() && (how & WARN_ONLY_WITH_TEXT) != 0)
        return false;
    ShowMessageAutoTime(text, kMessageFade);
    return true;
}

eUseResult LocationFrame::ItemWarning(const boost::shared_ptr<Item>& item, const char* value,
                                      const std::string& variable, int how)
{
    // Turns the check into a use result, so a use handler can return it directly: a shown warning
    // is a wrong use, and no match leaves the item to other handling.
    return CheckItemWarning(item, value, variable, how) ? USE_WRONG : USE_NOT_HANDLED;
}

boost::shared_ptr<Item> LocationFrame::MakeItem(const sItemEntry& entry)
{
    return CreateItemByName(entry.name, entry.type, entry.element);
}

boost::shared_ptr<Item> LocationFrame::AddItem(const sItemEntry& entry)
{
    boost::shared_ptr<Item> item = MakeItem(entry);
    if (item)
        AddObjectAt(item, 0.0f, 0.0f, true);
    return item;
}

boost::shared_ptr<Item> LocationFrame::MakeMachete()
{
    boost::shared_ptr<Item> machete = CreateItemRef(kMachete.name, kMachete.type, kMachete.element);
    // The placeholders hand the animation the first two arguments of the use call.
    if (machete)
        machete->SetUseAnimation(boost::bind(&ItemsUseAnimations::mMacheteAnim, boost::placeholders::_1,
                                             boost::placeholders::_2));
    return machete;
}

void LocationFrame::BlinkEyes(ClipBase& place, Image* eyes, Image* glow)
{
    // Removing the earlier children keeps a repeated blink from piling images and faders on the
    // same clip.
    place.RemoveAllChildren();
    const auto image = boost::make_shared<TImageExRenderable>(eyes);
    image->Play(0);
    image->Rewind();
    const auto fader = boost::make_shared<TFaderInf>(glow);
    // A quarter second in and a quarter out make one pulse of half a second; one cycle without
    // looping ends it there. The fader is left stopped until the Restart command below.
    fader->SetFadeInTime(0.25f);
    fader->SetFadeOutTime(0.25f);
    fader->SetCycles(1);
    fader->SetLooping(false);
    fader->SetFadingIn(true);
    fader->SetRunning(false);
    TCommandManager& commands = GetCommandManager();
    // The commands hold shared pointers to the fader and the image, so they stay valid even if the
    // clip's children are removed before they run. They are marked non-persistent to stay out of a
    // save.
    commands.AddCommand(boost::bind(&TFaderInf::Restart, fader), 0.0f, 0.5f)->SetPersistent(false);
    commands.AddCommand(boost::bind(&TImageExRenderable::SetReversed, image, true), 0.0f, 1.0f)
        ->SetPersistent(false);
    commands.AddCommand(boost::bind(&TImageExRenderable::Rewind, image), 0.0f, 1.0f)->SetPersistent(false);
    place.CreateChild(image, "Img");
    place.CreateChild(fader, "Fader");
}

void LocationFrame::PlayOnce(const std::string& sound)
{
    PlaySoundNamed(sound, 0, 1.0, false, 0.0f, false);
}

void LocationFrame::ShowHelpHintOnHintButton(bool showFrame)
{
    // This fixed point serves when there is no game HUD or it has no hint button. Otherwise the
    // message points at the button's centre: a button at 900, 700 measuring 80 by 60 gives 940,
    // 730.
    float x = 50.0f;
    float y = 50.0f;
    if (const auto* hud = dynamic_cast<const TMenuWidget*>(GetHud().get()))
        if (const std::shared_ptr<ButtonEx> button = hud->GetHintButton()) {
            const Point at = button->GetAbsPos();
            x = static_cast<float>(at.mX) + static_cast<float>(button->mWidth) / 2.0f;
            y = static_cast<float>(at.mY) + static_cast<float>(button->mHeight) / 2.0f;
        }
    ShowTutorialMessageAt("A_TUTORIAL_HINT_10", x, y, boost::function<void()>(), true, showFrame);
}

void LocationFrame::MoveClip(const std::string& path, float vx, float vy, float time, float delay,
                             const sSubGame* subGame)
{
    const sSubGame* const in =
        subGame != nullptr ? subGame : (mScriptSubGame != nullptr ? mScriptSubGame : GetCurrentSubGame());
    // An unknown path is ignored without a message, so a mistyped clip name shows up simply as a
    // clip that does not move.
    if (in == nullptr || !in->scene || !in->scene->GetClip(path))
        return;
    MoveTo(in->scene->GetTransform(path), vx, vy, time, delay, true);
}

} // namespace Brio
