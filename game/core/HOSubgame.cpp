/*
 * Runs a hidden-object search inside a location, from loading its scene to reporting it done.
 * ReadElementList comes first: it makes the sub-view current, creates the list, reads the numbered
 * elements and last sets mSetUp, without which OnSubGameChanged and CollectPickedItem do nothing.
 * OnSubGameChanged then switches mRunning, and while that is on, CollectPickedItem passes the held
 * item to the list. The list answers through OnListFinished, which sets mFinished and queues the
 * finish callback. The location is held weakly and locked at each use.
 */
#include "game/core/HOSubgame.h"

#include "framework/core/StringUtils.h"
#include "framework/core/System.h"
#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/ProfileOperations.h"
#include "game/items/Item.h"

#include <cstdio>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/weak_ptr.hpp>

namespace Brio {

namespace {

// The application's cursor slot for the custom image. UpdateCursor switches between this slot and
// cursor 0.
constexpr int kCursorSlot = 15;
const char* const kTutorialGame = "HOTutorial";
// A saved element: four texts of at least their length word each.
constexpr std::size_t kMinElementBytes = 4 * sizeof(std::size_t);

Image* LoadImage(const std::string& id)
{
    // Without a resource manager the image is null, which callers pass on as "no image".
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    return resources ? resources->GetImage(id) : nullptr;
}

} // namespace

HOSubgame::HOSubgame()
{
    Reset();
}

HOSubgame::~HOSubgame()
{
    // The slot belongs to the application and outlives this object, so the image is taken out of
    // it here.
    if (IGameApp* app = GetGameApp())
        app->SetCursorImage(kCursorSlot, nullptr);
    mFinishCallback.clear();
}

// Also drops the finish callback, so SetFinishCallback has to be called again before another
// search.
void HOSubgame::Reset()
{
    mList.reset();
    mLocation.reset();
    mTutorialItem.reset();
    mSubGame.Reset();
    mSceneFile.clear();
    mFinishCallback.clear();
    mCursorImage = nullptr;
    mSetUp = false;
    mRunning = false;
    mFinished = false;
    mUseCustomCursor = false;
    mStartHandled = false;
    mInventoryWasActive = true;
    mElements.clear();
}

bool HOSubgame::LoadScene(const std::string& sceneFile, const boost::shared_ptr<TakeUseHost>& location)
{
    if (!location || sceneFile.empty())
        return false;
    mTutorialItem.reset();
    mSceneFile = sceneFile;
    mLocation = location;
    // A scene and container from an earlier load are used again, so links to them held elsewhere
    // stay good.
    if (!mSubGame.scene)
        mSubGame.scene = Scene::Create();
    if (!mSubGame.container)
        mSubGame.container = boost::make_shared<ObjectsContainer>();
    // On a first load mSetUp is still false here, so a change of sub-view reported back to
    // OnSubGameChanged is ignored until the elements have been read.
    location->SetCurrentSubGame(&mSubGame);

    mList = HiddenObjectsList::Create(location, "HOSubGame");
    // This callback is not saved with the list, so LoadState has to bind it again.
    mList->SetUnsavedOnFinished(boost::bind(&HOSubgame::OnListFinished, this));
    mList->SetFoundColor(Color(255, 255, 255, 255));
    mList->SetStrikeFound(true);
    mList->SetPanelFlag(false);
    HiddenObjectsList::SetCrushLineImage(LoadImage("IMAGE_GUI_CRUSH_LINE"));
    mList->SetMargins(15.0f, 3.0f);
    if (IGameApp* app = GetGameApp())
        app->LoadProperties("properties\\localized\\Tutorial.xml");

    Scene& scene = *mSubGame.scene;
    // The list exists and the sub-view is already current when the file fails to load.
    // ReadElementList then stops before it sets mSetUp.
    if (!scene.LoadFile(sceneFile))
        return false;
    int value = 0;
    // The list keeps its own setting when the file does not define the variable.
    if (scene.QueryVarInt("ListColSize", value, 0))
        mList->SetMaxVisible(value);
    if (scene.QueryVarInt("ListColSpace", value, 0))
        mList->SetColumnSpacing(value);
    scene.QueryVarBool("UseCustomCursor", mUseCustomCursor, false);
    if (mUseCustomCursor)
        scene.QueryVarString("CustomCursorImage", mCursorImageId, "");
    // The scene's placeholder clips are filled with live parts: the location's HUD, the container
    // for the items, and the list.
    scene.ReplaceClipContent("_root.Menu", location->GetHud(), "Menu", true);
    scene.ReplaceClipContent("_root.Items", mSubGame.container, "Items", true);
    scene.ReplaceClipContent("_root.List", mList, "List", true);
    if (mUseCustomCursor && !mCursorImageId.empty()) {
        mCursorImage = LoadImage(mCursorImageId);
        if (IGameApp* app = GetGameApp())
            app->SetCursorImage(kCursorSlot, mCursorImage);
    }
    return true;
}

void HOSubgame::ReadElementList(const std::string& sceneFile, const boost::shared_ptr<TakeUseHost>& location)
{
    if (!LoadScene(sceneFile, location))
        return;
    mElements.clear();
    Scene& scene = *mSubGame.scene;
    int count = 0;
    scene.QueryVarInt("ElementsCount", count, 0);
    // Each element is described by its variables or its template: a count beyond what the file
    // holds is damage, not a list.
    const ClipPtr library = scene.GetClip("_library");
    // For example, 12 variables and 3 templates allow up to 15 elements; a count of 16 is refused
    // before any list line or item is made.
    const std::size_t described =
        scene.GetVariableCount() + static_cast<std::size_t>(library ? library->GetChildCount() : 0);
    if (count > 0 && static_cast<std::size_t>(count) > described) {
        std::fprintf(stderr,
                     "%s: ElementsCount %d is more than the file describes (%zu variables and templates); "
                     "the hidden-object scene is refused\n",
                     sceneFile.c_str(), count, described);
        scene.Clear();
        return;
    }
    // Elements are numbered from 1, so the first one reads Element1Type and Element1Name and its
    // object is called Element1.
    for (int k = 1; k <= count; ++k) {
        sItemDesc desc;
        scene.QueryVarString(StrFormat("Element%dType", k), desc.type, "");
        scene.QueryVarString(StrFormat("Element%dName", k), desc.textId, "");
        desc.name = StrFormat("Element%d", k);
        desc.definition = StrFormat("Element%dDef", k);
        mElements.push_back(desc);
        mList->AddItem(desc.textId, desc.type);
        const boost::shared_ptr<Item> item = location->CreateItemByName(desc.name, desc.type, desc.definition);
        if (!item)
            continue;
        // The first item that could be created is the one the tutorial zooms in on.
        if (!mTutorialItem)
            mTutorialItem = item;
        location->AddObjectAt(item, 0.0f, 0.0f, true);
        location->AddPickHint(1000, &mSubGame, desc.name, 1, HintConditionPtr());
    }
    // The layout measures the finished lines, so it has to follow the last AddItem.
    mList->Layout();
    mSetUp = true;
    mRunning = false;
}

void HOSubgame::OnSubGameChanged(const TakeUseHost::sSubGame* current)
{
    const boost::shared_ptr<TakeUseHost> location = mLocation.lock();
    if (!mSetUp || mFinished || !location)
        return;
    const bool entering = current == &mSubGame;
    // A repeated report of the same state changes nothing. Entering twice would otherwise record
    // the already hidden inventory as its earlier state.
    if (entering == mRunning)
        return;
    mRunning = entering;
    if (entering)
        Enter(*location);
    else
        location->SetInventoryActive(mInventoryWasActive);
}

void HOSubgame::Enter(TakeUseHost& location)
{
    mList->Activate();
    // The list starts switched off and is switched on by the callback of the HUD's change to panel
    // mode 1.
    mList->mSetActive(false);
    // Read before the bar is switched off below, because leaving the sub-view restores this value.
    mInventoryWasActive = location.IsInventoryActive();
    location.ReturnHeldItem();
    location.SetInventoryActive(false);
    if (const boost::shared_ptr<TMenuIntereface>& hud = location.GetHud()) {
        hud->SetPanelMode(0);
        hud->ChangePanelMode(1, boost::bind(&HiddenObjectsList::mSetActive, mList, true));
    }
    // The introduction runs on the first entry; mStartHandled is saved, so a loaded game does not
    // repeat it.
    if (mStartHandled)
        return;
    std::string startHint;
    mSubGame.scene->QueryVarString("LocationStartHint", startHint, "");
    if (!startHint.empty()) {
        // A search is played by clicks: one on an object while the hint reads closes the hint
        // and finds the object.
        location.ShowTutorialAutoTime(startHint, 0.2f);
        location.LetClicksPastTutorial();
        // A scene with its own start hint skips the step-by-step tutorial, so the item kept for it
        // is released.
        mTutorialItem.reset();
    } else {
        ShowTutorialStep(0);
    }
    mStartHandled = true;
}

void HOSubgame::CollectPickedItem()
{
    const boost::shared_ptr<TakeUseHost> location = mLocation.lock();
    if (!mSetUp || !mRunning || mFinished || !location || location->GetCurrentSubGame() != &mSubGame)
        return;
    // A reference to the location's own pointer: when CollectItem accepts the item it resets that
    // pointer, and so empties the player's hand. A refused item stays held.
    boost::shared_ptr<Item>& held = location->GetHeldItem();
    if (held)
        mList->CollectItem(held);
}

void HOSubgame::OnListFinished()
{
    // Set even without a callback or a location, so the search counts as over in either case.
    mFinished = true;
    const boost::shared_ptr<TakeUseHost> location = mLocation.lock();
    if (mFinishCallback && location)
        location->AddDelayedCall(mFinishCallback, location->GetFadeTime());
}

void HOSubgame::UpdateCursor()
{
    const boost::shared_ptr<TakeUseHost> location = mLocation.lock();
    IGameApp* app = GetGameApp();
    if (!mRunning || mFinished || !location || !mUseCustomCursor || !location->GetHud() || !app)
        return;
    // Fills the slot again when it is empty, loading the image by its id if it is not at hand.
    if (!app->GetCursorImage(kCursorSlot)) {
        if (!mCursorImage && !mCursorImageId.empty())
            mCursorImage = LoadImage(mCursorImageId);
        app->SetCursorImage(kCursorSlot, mCursorImage);
    }
    const TMenuIntereface& hud = *location->GetHud();
    // The custom cursor gives way to cursor 0 while the menu, the help or a notice is up, or when
    // the application has custom cursors turned off.
    const bool custom = !hud.IsMenuShown() && !hud.IsHelpShown() && !location->IsNoticeShown() &&
                        app->GetCustomCursors();
    app->SetCursor(custom ? kCursorSlot : 0);
}

void HOSubgame::ShowTutorialStep(int step)
{
    const boost::shared_ptr<TakeUseHost> location = mLocation.lock();
    // Checked at each step, so a chain under way also stops once the tutorial is recorded as
    // completed.
    if (!location || IsGameCompleted(kTutorialGame))
        return;
    switch (step) {
    case 0:
        location->ShowTutorialPanel("HO_TUT_LAUNCH", boost::bind(&HOSubgame::ShowTutorialStep, this, 1), true, true);
        break;
    case 1:
        location->ShowTutorialMessageAt("HO_TUT_LIST", 512.0f, 750.0f,
                                        boost::bind(&HOSubgame::ShowTutorialStep, this, 2), true, false);
        break;
    case 2:
        // Without an item the chain ends here and the tutorial is not recorded as completed.
        if (mTutorialItem) {
            location->ShowTutorialMessage("HO_TUT_FIND", boost::function<void()>(), false);
            location->ZoomOnWidget(mTutorialItem->GetButton().get(), boost::bind(&HOSubgame::ShowTutorialStep, this, 3),
                                   0, 1.0f);
        }
        break;
    case 3:
        location->ShowTutorialMessageAt("HO_TUT_FOUND", 300.0f, 705.0f, boost::function<void()>(), true, false);
        AddCompletedGame(kTutorialGame);
        mTutorialItem.reset();
        break;
    default:
        break;
    }
}

// The order of the fields is the save format: LoadState must read them in exactly this order, with
// the element count before the elements.
void HOSubgame::SaveState(boost::archive::binary_oarchive& ar) const
{
    ar << mList << mLocation << mSceneFile << mTutorialItem;
    SaveBoostFunction(ar, mFinishCallback);
    ar << mSetUp << mRunning << mFinished << mUseCustomCursor << mStartHandled << mInventoryWasActive;
    const std::uint32_t count = static_cast<std::uint32_t>(mElements.size());
    ar << count;
    for (const sItemDesc& desc : mElements)
        ar << desc.type << desc.name << desc.textId << desc.definition;
}

void HOSubgame::LoadState(BoundedIArchive& ar)
{
    ar >> mList;
    if (mList)
        mList->SetUnsavedOnFinished(boost::bind(&HOSubgame::OnListFinished, this));
    LoadStoredWPtr<TakeUseHost>(ar, mLocation);
    ar >> mSceneFile >> mTutorialItem;
    LoadBoostFunction(ar, mFinishCallback);
    ar >> mSetUp >> mRunning >> mFinished >> mUseCustomCursor >> mStartHandled >> mInventoryWasActive;
    // Every operation of a set-up sub-game uses its list.
    if (mSetUp && !mList)
        ar.Refuse("a hidden-object sub-game set up without its list");
    std::uint32_t count = 0;
    ar >> count;
    // With an 8-byte length word an element takes at least 32 bytes, so 100 bytes left allow 3
    // elements. Dividing, rather than multiplying the count, cannot overflow.
    if (count > ar.Remaining() / kMinElementBytes)
        ar.Refuse("a hidden-object sub-game of " + std::to_string(count) + " elements");
    // Read into a local vector, so mElements keeps its old contents if a read throws halfway.
    std::vector<sItemDesc> elements;
    for (std::uint32_t k = 0; k < count; ++k) {
        sItemDesc desc;
        ar >> desc.type >> desc.name >> desc.textId >> desc.definition;
        elements.push_back(std::move(desc));
    }
    mElements = std::move(elements);
}

} // namespace Brio
