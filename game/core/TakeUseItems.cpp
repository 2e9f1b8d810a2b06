// The held item of the take-and-use screen: picking, using, returning, and the factories of
// items and item slots.
#include "game/core/TakeUseGamesBase.h"

#include "framework/core/LookupObserver.h"
#include "framework/resources/ResourceImage.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ObjectOwner.h"
#include "framework/scene/ObjectDesc.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Scene.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"

#include <boost/make_shared.hpp>

namespace Brio {

namespace {

constexpr const char* kPickUpParticle = "PARTICLE_COMMON_ITEM_PICK_UP";

} // namespace

// --- picking ------------------------------------------------------------------------------

bool TakeUseGamesBase::PickItemByWidgetId(int buttonId)
{
    // Hit widget ids are object ids shifted by a fixed offset. The cast gives null both for a
    // missing object and for one that is not an item.
    Item* item = dynamic_cast<Item*>(GetBaseObject(buttonId - kHitWidgetIdOffset));
    return item != nullptr && PickItem(item);
}

// An item may come from an item container, such as the inventory, or lie loose in the current
// sub-view; the two cases take separate paths below. True means that the item left its place, not
// that it is still held: a handler or the inventory may have taken it by then.
bool TakeUseGamesBase::PickItem(Item* item)
{
    if (mCurrentSubGame == nullptr || item == nullptr || !item->IsPickable() || !mInventory)
        return false;
    // The item in hand has to go back to the inventory before another is picked, so a full hand
    // with an inactive inventory refuses the pick.
    if (mHeldItem && !mInventory->IsActive())
        return false;
    // Puts the previous item away first, since the assignments to mHeldItem below would drop the
    // screen's reference to it.
    CancelDrag();
    // This path does not call NotifyPick itself: taking an item back out of a container is not
    // offered to the pick rules here.
    if (const boost::shared_ptr<ItemContainer> container = item->GetContainer()) {
        mHeldItem = container->TakeItem(item->GetId());
        if (!mHeldItem)
            return false;
        mHeldItem->BringHitWidgetToFront();
        mHeldItem->SetPicked(true);
        OnItemPicked(true, false);
        return true;
    }
    // The object has already left the sub-view when its type is tested, so one that proves not to
    // be an item is put back below.
    const boost::shared_ptr<BaseObject> taken = mCurrentSubGame->container->TakeObject(item->GetId());
    mHeldItem = boost::dynamic_pointer_cast<Item>(taken);
    if (!mHeldItem) {
        if (taken)
            mCurrentSubGame->container->AddObject(taken);
        return false;
    }
    // Kept alive through the handlers, which may take the held item.
    const boost::shared_ptr<Item> picked = mHeldItem;
    // The rules hear of the pick before OnItemPicked, so a flag they set for it is already up when
    // the handlers run.
    NotifyPick(*picked);
    OnItemPicked(false, true);
    if (const boost::shared_ptr<ClipBase> effect = AttachPickUpParticle(kPickUpParticle, picked->GetParentPath())) {
        // Uses the local pointer, because the handlers may have emptied mHeldItem by now.
        const BrioVector2 at = picked->GetPosition();
        effect->SetAbsolutePosition(at.x, at.y);
        effect->SetDrawAbsolute(true);
    }
    // Tested again after the handlers: a hidden-object list, for one, can collect the held item.
    if (mHeldItem) {
        if (mInventory->IsActive()) {
            ScoreCorrectAction();
            mHeldItem->StartFloatingParticle();
            mHeldItem->PlayGatherSound();
            // The pick ends here only if the inventory reports success and has also emptied
            // mHeldItem. In any other case an item still in hand goes on to the held state below.
            if (mInventory->PutItem(mHeldItem) && !mHeldItem)
                return true;
        }
        if (mHeldItem) {
            mHeldItem->SetState(Item::kHeld);
            mHeldItem->BringHitWidgetToFront();
            mHeldItem->SetPicked(true);
        }
    }
    return true;
}

// Offers the held item to the hidden-object lists in order, until one collects it or the hand is
// empty. CollectItem gets mHeldItem itself and may empty it, so the pointer is tested before each
// list. Lists that no longer exist are passed over through their weak links.
void TakeUseGamesBase::OnItemTaken()
{
    // A list's callbacks may change the screen's lists: the walk goes over a copy.
    const std::vector<boost::weak_ptr<HiddenObjectsList>> lists = mHiddenObjectLists;
    for (const boost::weak_ptr<HiddenObjectsList>& link : lists) {
        if (!mHeldItem)
            return;
        const boost::shared_ptr<HiddenObjectsList> list = link.lock();
        if (list && list->CollectItem(mHeldItem))
            return;
    }
}

boost::shared_ptr<ClipBase> TakeUseGamesBase::AttachPickUpParticle(const std::string& particleId,
                                                                   const std::string& clipPath)
{
    return AttachParticleToObject(particleId, clipPath);
}

// --- using and returning ------------------------------------------------------------------

void TakeUseGamesBase::PlayHeldItemUseAnimation()
{
    if (mHeldItem)
        mHeldItem->PlayUseAnimation();
}

// True means the attempt was dealt with: the item was taken, an object answered, it went back to
// the inventory, or the player was told it cannot be used. False means that no use was possible or
// that nothing lay under the item. In the second case the item stays held, but its glow and picked
// mark are already off.
bool TakeUseGamesBase::UseHeldItem()
{
    if (!mHeldItem || mCurrentSubGame == nullptr || !mItemUseAllowed)
        return false;
    ClearGears();
    mHeldItem->SetGlow(0);
    mHeldItem->SetPicked(false);
    // Name and position are copied now, because the offer may take the item and leave mHeldItem
    // empty.
    const std::string name = mHeldItem->GetName();
    const BrioVector2 point = mHeldItem->GetTransform()->GetAbsolutePosition();
    const sUseOutcome outcome = OfferHeldItem(point, name);
    // An empty pointer means that someone took the item during the offer, so nothing below may
    // touch it.
    if (!mHeldItem)
        return true;
    if (outcome.answered) {
        mHeldItem->BringHitWidgetToFront();
        return true;
    }
    // Tested after the offer, so an object that answers at this point comes before the inventory
    // bar.
    if (mInventory && mInventory->IsActive() && mInventory->IsPointOverBar(point)) {
        CancelDrag();
        OnUseFinished(false, true);
        return true;
    }
    // Nothing under the point is not a wrong use: no message appears and the caller gets false.
    // The message is for a point where something was hit but did not answer.
    if (!outcome.anyHit)
        return false;
    SayCantUse();
    OnUseFinished(false, false);
    return true;
}

void TakeUseGamesBase::SayCantUse()
{
    // The scene supplies the text. Without a scene, or when the query fails, no message is shown.
    std::string text;
    if (mScene == nullptr || !mScene->QueryVarString("DefaultCantUse", text, ""))
        return;
    ShowMessageAutoTime(text, 0.2f);
}

// True means that the return was attempted. PutItem's own result is not looked at, and without an
// inventory the item stays in mHeldItem, so a caller that needs an empty hand must check the
// pointer.
bool TakeUseGamesBase::CancelDrag()
{
    if (!mHeldItem || mCurrentSubGame == nullptr || !mItemUseAllowed)
        return false;
    mHeldItem->SetGlow(0);
    mHeldItem->SetPicked(false);
    mHeldItem->StartFloatingParticle();
    if (mInventory)
        mInventory->PutItem(mHeldItem);
    ClearGears();
    return true;
}

void TakeUseGamesBase::ClearGears()
{
    if (mScene == nullptr)
        return;
    // A scene may have no gears.
    const OptionalLookup optional;
    // The clip itself stays and loses just its children, so gears can be attached to it again.
    if (const ClipPtr gears = mScene->GetClip("_root.Gears"))
        gears->RemoveAllChildren();
}

// Opens and unlocks the inventory for the length of CancelDrag, so that a closed or locked one can
// take the item, then puts both states back.
void TakeUseGamesBase::ReturnHeldItem()
{
    if (!mInventory)
        return;
    const bool active = mInventory->IsActive();
    const bool locked = mInventory->IsLocked();
    // Saved before the inventory is touched and restored after CancelDrag, so that a change made
    // to it on the way does not last.
    const bool allowed = mItemUseAllowed;
    mInventory->mSetActive(true);
    mInventory->SetLocked(false);
    CancelDrag();
    mItemUseAllowed = allowed;
    mInventory->mSetActive(active);
    mInventory->SetLocked(locked);
}

ItemContainer* TakeUseGamesBase::GetInventoryContainer()
{
    // Null without an inventory. The pick and use rules compare this pointer with an item's
    // container and do not dereference it.
    return mInventory.get();
}

bool TakeUseGamesBase::IsInventoryActive()
{
    return mInventory && mInventory->IsActive();
}

void TakeUseGamesBase::SetInventoryActive(bool active)
{
    if (mInventory)
        mInventory->mSetActive(active);
}

void TakeUseGamesBase::BringInventoryToFront()
{
    if (mInventory)
        mInventory->BringHitWidgetsToFront();
}

void TakeUseGamesBase::UseHeldItemKeepInventory()
{
    if (!mInventory)
        return;
    // Read before the use and set again after it, so that whatever the use does to the active
    // state is undone. Without an inventory the function returns early and the item is not used.
    const bool active = mInventory->IsActive();
    UseHeldItem();
    mInventory->mSetActive(active);
}

// --- placing ------------------------------------------------------------------------------

bool TakeUseGamesBase::AddObjectAt(const boost::shared_ptr<Item>& item, float x, float y, bool align)
{
    if (!item || mCurrentSubGame == nullptr)
        return false;
    // The item is moved, and aligned if asked, before the container sees it. If the container
    // refuses it, the item keeps its new position.
    item->MoveTo(x, y);
    if (align)
        AlignObjectToClip(item);
    return mCurrentSubGame->container->AddObject(item);
}

bool TakeUseGamesBase::AddObjectAtPoint(const boost::shared_ptr<Item>& item, bool align)
{
    // For items whose place is to come from their clip: they start at 0, 0 and the alignment does
    // the rest.
    return AddObjectAt(item, 0.0f, 0.0f, align);
}

// --- item slots ---------------------------------------------------------------------------

boost::shared_ptr<ItemSlot> TakeUseGamesBase::MakeItemSlot(
    const std::string& parentPath, const std::string& name, float x, float y,
    const boost::shared_ptr<ItemCondition>& accept, const boost::shared_ptr<ItemCondition>& correct,
    const std::string& hintText, boost::function<void(ItemSlot&, boost::shared_ptr<Item>&, bool)> onCorrect)
{
    if (mCurrentSubGame == nullptr)
        return boost::shared_ptr<ItemSlot>();
    boost::shared_ptr<ItemSlot> slot = ItemSlot::Create(name.c_str(), parentPath.c_str(), mCurrentSubGame->scene);
    slot->SetOwner(this);
    slot->CreateHitWidget(false);
    slot->SetPosition(x, y);
    AlignObjectToClip(slot);
    // A condition is set only when one is given, so an empty argument leaves the slot with what
    // Create gave it.
    if (accept)
        slot->SetAcceptCondition(accept);
    if (correct)
        slot->SetCorrectCondition(correct);
    if (!hintText.empty())
        slot->SetHintText(hintText);
    slot->SetOnCorrectItemChanged(std::move(onCorrect));
    // The slot goes into three lists. Since use tries objects from last to first, a slot made
    // later is offered the item before an earlier one at the same spot.
    mCurrentSubGame->itemSlots.push_back(slot);
    mCurrentSubGame->objects.push_back(slot);
    mCurrentSubGame->container->AddObject(slot);
    return slot;
}

boost::shared_ptr<ItemSlot> TakeUseGamesBase::CreateItemSlot(
    const std::string& parentPath, const std::string& name, const std::string& descVar,
    const boost::shared_ptr<ItemCondition>& accept, const boost::shared_ptr<ItemCondition>& correct,
    boost::function<void(ItemSlot&, boost::shared_ptr<Item>&, bool)> onCorrect)
{
    if (mCurrentSubGame == nullptr || mScene == nullptr)
        return boost::shared_ptr<ItemSlot>();
    // Passed to the reader as fallback values: a slot of 32 by 32 with a hint time of 6 that snaps
    // its item.
    sItemSlotDesc defaults;
    defaults.mWidth = 32;
    defaults.mHeight = 32;
    defaults.mHintTime = 6;
    defaults.mClickSound = kDefaultClickSound;
    defaults.mSnapItem = true;
    sItemSlotDesc desc;
    mScene->ReadItemSlotDesc(descVar, desc, defaults);
    // Made at 0, 0 and already registered with the sub-view on return; the settings below change
    // the slot in place.
    boost::shared_ptr<ItemSlot> slot =
        MakeItemSlot(parentPath, name, 0.0f, 0.0f, accept, correct, desc.mHint, std::move(onCorrect));
    if (!slot)
        return slot;
    slot->SetSize(desc.mWidth, desc.mHeight, false);
    slot->SetTooltipText(desc.mContext);
    slot->SetHintTime(desc.mHintTime);
    // MakeItemSlot passes over an empty hint text, while this call sets the text even when it is
    // empty.
    slot->SetHintText(desc.mHint);
    slot->SetGlimmering(desc.mGlimmering);
    slot->SetSnapItem(desc.mSnapItem);
    slot->SetItemShift(BrioVector2(desc.mItemShiftX, desc.mItemShiftY));
    // The hit image is optional: if none is found, the slot is still returned and just goes
    // without one.
    if (Image* image = FindResourceImage(desc.mHitImage))
        slot->SetHitImage(image, false);
    return slot;
}

// --- items --------------------------------------------------------------------------------

boost::shared_ptr<Item> TakeUseGamesBase::CreateItemFromDesc(const sHoItemDesc& desc, const std::string& parentPath)
{
    // Builds an item and gives it owner, hit widget and texts, but puts it into no container. The
    // caller has to place it in a sub-view or the inventory.
    Image* sceneImage = FindResourceImage(desc.mSceneImage);
    Image* icon = FindResourceImage(desc.mIcon);
    Image* slotImage = FindResourceImage(desc.mTexture);
    // All three images are required. If one is missing, nothing is created and the result is
    // empty.
    if (sceneImage == nullptr || icon == nullptr || slotImage == nullptr)
        return boost::shared_ptr<Item>();
    // Without a current sub-view the item gets an empty scene link and can still be made, for
    // example to go straight into the inventory.
    const boost::weak_ptr<Scene> scene =
        mCurrentSubGame != nullptr ? boost::weak_ptr<Scene>(mCurrentSubGame->scene) : boost::weak_ptr<Scene>();
    // An empty parent path is passed as null; CreateItemByName relies on this for items without a
    // parent clip.
    boost::shared_ptr<Item> item = Item::Create(desc.mName.c_str(), parentPath.empty() ? nullptr : parentPath.c_str(),
                                                scene, sceneImage, icon, slotImage, desc.mPickSound, desc.mDropSound);
    // An item with a negative id counts as a failure, since picking looks items up and takes them
    // by id.
    if (!item || item->GetId() < 0)
        return boost::shared_ptr<Item>();
    item->SetType(desc.mType);
    item->SetTooltipText(desc.mContext);
    item->SetOwner(this);
    item->CreateHitWidget(false);
    item->SetState(Item::kInScene);
    item->SetGlimmering(desc.mGlimmering);
    item->SetHintText(desc.mHint);
    item->SetGatherSound(desc.mGatherSound);
    return item;
}

boost::shared_ptr<Item> TakeUseGamesBase::CreateItem(const std::string& name, const std::string& type,
                                                     const std::string& descVar, const std::string& parentPath)
{
    if (mScene == nullptr)
        return boost::shared_ptr<Item>();
    // The name and type from the caller, and glimmering switched on, are what the reader falls
    // back on for this description.
    sHoItemDesc defaults;
    defaults.mName = name;
    defaults.mType = type;
    defaults.mGlimmering = true;
    sHoItemDesc desc;
    mScene->ReadItemDesc(descVar, desc, defaults);
    return CreateItemFromDesc(desc, parentPath);
}

boost::shared_ptr<Item> TakeUseGamesBase::CreateItemByName(const std::string& name, const std::string& type,
                                                           const std::string& descVar)
{
    return CreateItem(name, type, descVar, "");
}

// Taken by value: the inventory works on this copy, so the caller's pointer stays filled whatever
// happens to it. CreateItemRef needs that to return the item.
bool TakeUseGamesBase::PutIntoInventory(boost::shared_ptr<Item> item)
{
    return mInventory && item && mInventory->AddItemAtPlace(item);
}

boost::shared_ptr<Item> TakeUseGamesBase::CreateItemRef(const std::string& name, const std::string& type,
                                                        const std::string& descVar)
{
    boost::shared_ptr<Item> item = CreateItemByName(name, type, descVar);
    // The result is not passed on, so a filled pointer tells the caller that the item was created,
    // not that the inventory took it.
    if (item)
        PutIntoInventory(item);
    return item;
}

// Puts the item into the sub-view and at once picks it up, so it goes through the same hint rules
// and handlers as a pick by the player. True means that it was placed; if the pick is refused, it
// stays lying in the sub-view.
bool TakeUseGamesBase::PlaceItem(const boost::shared_ptr<Item>& item, float x, float y, bool align)
{
    if (!AddObjectAt(item, x, y, align))
        return false;
    // With an active inventory PickItem has usually stored the item and left mHeldItem empty. What
    // is still in hand, as with an inactive inventory, is put away here.
    if (PickItem(item.get()) && mHeldItem && mInventory) {
        mHeldItem->StartFloatingParticle();
        mInventory->PutItem(mHeldItem);
    }
    return true;
}

bool TakeUseGamesBase::CreateItemAt(const std::string& name, const std::string& type, const std::string& descVar,
                                    float x, float y)
{
    return static_cast<bool>(CreateItemAtRef(name, type, descVar, x, y));
}

boost::shared_ptr<Item> TakeUseGamesBase::CreateItemAtRef(const std::string& name, const std::string& type,
                                                          const std::string& descVar, float x, float y)
{
    boost::shared_ptr<Item> item = CreateItemByName(name, type, descVar);
    // An empty result stands for an item that could not be made or one that the sub-view did not
    // accept.
    if (item && !PlaceItem(item, x, y, false))
        return boost::shared_ptr<Item>();
    return item;
}

// --- items of scene files -----------------------------------------------------------------

void TakeUseGamesBase::CreateSceneItem(const sSceneItemDesc& desc)
{
    const boost::shared_ptr<Item> item = CreateItem(desc.mName, desc.mType, desc.mDescVar, desc.mParentPath);
    if (!item)
        return;
    item->mSetActive(desc.mEnabled);
    if (!desc.mNoMaskCollision)
        item->SetUseHitMask(false);
    AddObjectAtPoint(item, true);
}

void TakeUseGamesBase::CreateHiddenObjectItem(const sHoItemDesc& desc, const std::string& parentPath,
                                              const std::string& listName, const std::string& entryText)
{
    // The returned pointer can be dropped, because the sub-view's container holds the item.
    MakeHiddenObjectItem(desc, parentPath, listName, entryText);
}

boost::shared_ptr<Item> TakeUseGamesBase::MakeHiddenObjectItem(const sHoItemDesc& desc, const std::string& parentPath,
                                                               const std::string& listName,
                                                               const std::string& entryText)
{
    const boost::shared_ptr<Item> item = CreateItemFromDesc(desc, parentPath);
    // AddObjectAtPoint fails without a current sub-view, so from here on mCurrentSubGame is known
    // to be set.
    if (!item || !AddObjectAtPoint(item, true))
        return boost::shared_ptr<Item>();
    // The flag decides, not the pointer: after SetHasHiddenObjectsList(false) the next item makes
    // a new first list under its own list name.
    if (!mHasHiddenObjectsList) {
        mFirstHiddenObjectsList = HiddenObjectsList::Create(GetSharedThis(), listName);
        mHasHiddenObjectsList = true;
        mFirstListName = listName;
    }
    boost::shared_ptr<HiddenObjectsList> list = FindHiddenObjectsList(listName);
    // A list is made, placed and activated with the first item that names it. Later items with the
    // same name find it and just add their entry.
    if (!list) {
        list = HiddenObjectsList::Create(GetSharedThis(), listName);
        if (!list)
            return item;
        // Placed in the item's sub-view, the scene the list takes as its own.
        const boost::shared_ptr<Scene>& scene = mCurrentSubGame->scene;
        // While the scene is still loading, the list is queued together with it to be placed
        // later. In a loaded scene its clip is placed at once.
        if (scene && !scene->IsLoaded())
            mUnplacedLists.emplace_back(list, scene);
        else if (scene)
            PlaceListClip(scene, list);
        list->Activate();
    }
    list->AddItem(entryText, entryText);
    return item;
}

void TakeUseGamesBase::SetHasHiddenObjectsList(bool has)
{
    // Clearing the flag also lets go of the first list; setting it creates none.
    mHasHiddenObjectsList = has;
    if (!has)
        mFirstHiddenObjectsList.reset();
}

void TakeUseGamesBase::DisownHiddenObjectsLists()
{
    if (mFirstHiddenObjectsList)
        mFirstHiddenObjectsList->Disown();
    TakeUseHost::DisownHiddenObjectsLists();
}

// --- minigame and location pointers -------------------------------------------------------

boost::shared_ptr<MinigamePointer> TakeUseGamesBase::AddMinigamePointer(const std::string& name,
                                                                        const boost::shared_ptr<ActiveObject>& sceneObject,
                                                                        bool enable)
{
    auto pointer = boost::make_shared<MinigamePointer>(GetSharedThis(), name);
    // When the setup fails, the new pointer object is released here and the caller gets an empty
    // result.
    return pointer->Setup(sceneObject, enable) ? pointer : boost::shared_ptr<MinigamePointer>();
}

boost::shared_ptr<MinigamePointer> TakeUseGamesBase::AddMinigamePointerWithCallback(const std::string& name,
                                                                                    boost::function<void()> callback,
                                                                                    bool enable)
{
    auto pointer = boost::make_shared<MinigamePointer>(GetSharedThis(), name);
    return pointer->SetupWithCallback(std::move(callback), enable) ? pointer : boost::shared_ptr<MinigamePointer>();
}

boost::shared_ptr<ChangeLocationPtr> TakeUseGamesBase::AddChangeLocationPtr(
    const std::string& name, const std::string& templateName, const std::string& sound,
    const boost::shared_ptr<ActiveObject>& sceneObject, bool enable)
{
    auto pointer = boost::make_shared<ChangeLocationPtr>(GetSharedThis(), name, templateName, sound);
    return pointer->Setup(sceneObject, enable) ? pointer : boost::shared_ptr<ChangeLocationPtr>();
}

} // namespace Brio
