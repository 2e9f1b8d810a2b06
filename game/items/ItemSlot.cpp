/*
 * Gives a scene object one place for an item. An offered item passes the lock, the accept rules
 * and the swap rule before ownership moves into mItem; a correct condition and the two change
 * callbacks then decide what the put counts as. The slot owns the item, while the item holds a
 * link back to the slot, so code that fills or empties mItem must also set or clear that link.
 * Saving and loading walk the same fields in the same order, with sentinels between the groups.
 */
#include "game/items/ItemSlot.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "game/items/Item.h"
#include "game/items/ItemCondition.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

// Pairs with the export keys in the headers: Boost needs both halves to save and load these
// classes through base class pointers such as mAcceptCondition.
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::ItemSlot)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::ItemStringCondition)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::ItemNameCondition)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::ItemTypeCondition)

namespace Brio {

namespace {

// Registers mLockSlot by name, so that a callback bound to it can be written to a save and
// rebuilt.
const nsFunctionInfo::FunctionInfoTable gItemSlotFunctions("ItemSlot", {
    {"mLockSlot", &ItemSlot::mLockSlot},
});

const char* const kCorrectParticle = "PARTICLE_COMMON_ITEM_PICK_UP";

} // namespace

bool ItemNameCondition::Test(const boost::shared_ptr<Item>& item) const
{
    return item && item->GetName() == mText;
}

bool ItemTypeCondition::Test(const boost::shared_ptr<Item>& item) const
{
    return item && item->GetType() == mText;
}

ItemSlot::ItemSlot() = default;

ItemSlot::ItemSlot(const char* name, const char* parentPath, const boost::weak_ptr<Scene>& scene)
    : ActiveObject(name, parentPath, scene), mParticleId(kCorrectParticle)
{
}

ItemSlot::~ItemSlot()
{
    // Other owners may keep the item alive after the slot is gone, so its link back is cleared
    // here.
    if (mItem)
        mItem->ClearContainer();
}

boost::shared_ptr<ItemSlot> ItemSlot::Create(const char* name, const char* parentPath,
                                             const boost::weak_ptr<Scene>& scene)
{
    boost::shared_ptr<ItemSlot> slot(new ItemSlot(name, parentPath, scene));
    // LinkItem gets the slot's shared pointer from mSelf. The constructor cannot provide it,
    // because no shared pointer exists until the line above has run.
    slot->SetSelf(slot);
    return slot;
}

void ItemSlot::LinkItem() const
{
    if (!mItem)
        return;
    const boost::shared_ptr<ItemContainer> self = boost::dynamic_pointer_cast<ItemSlot>(mSelf.lock());
    mItem->SetContainer(self);
}

// --- Putting and taking --------------------------------------------------------------------

bool ItemSlot::PutItem(boost::shared_ptr<Item>& item)
{
    // An item that still has a container is refused, which keeps it from sitting in two places at
    // once.
    if (!mActive || !item || item->GetContainer() || mLocked)
        return false;
    // Cleared before the tests, so that a rejection left from an earlier put cannot spoil this
    // one.
    mRejected = false;
    // The test is copied before the call and stays valid even if it replaces mAcceptTest while
    // running. The change callbacks are copied for the same reason.
    if (const AcceptTest test = mAcceptTest; test && !test(item))
        return false;
    if (mAcceptCondition && !mAcceptCondition->Test(item))
        return false;
    if (mItem && !mSwap)
        return false;

    // Keeps the slot alive until the end of the method, even if a callback drops the last outside
    // reference to it.
    const boost::shared_ptr<BaseObject> hold = LockSelf();
    boost::shared_ptr<Item> offered = std::move(item);
    item.reset();
    // On a swap, TakeItem below reports the old item as taken out while mCorrect still describes
    // it; the new item is reported as put in afterwards.
    offered->SetState(Item::kInSlot);
    // A swap hands the old item to the caller.
    if (mItem)
        item = TakeItem();

    mItem = offered;
    LinkItem();
    mItem->StopFloatingParticle();
    if (mSnapItem)
        mItem->SetPosition(GetTransform()->GetAbsolutePosition() + mItemShift);
    // Without a correct condition, whatever was accepted counts as correct.
    mCorrect = !mCorrectCondition || mCorrectCondition->Test(mItem);

    if (const ChangeCallback callback = mOnCorrectItemChanged; callback && mCorrect) {
        if (mParticleOnCorrect)
            offered->FireParticle(mParticleId.c_str(), true);
        callback(*this, offered, true);
    }
    // The first callback may have emptied the slot, so mItem is tested again. The callback gets a
    // local copy and cannot reset mItem through its reference.
    if (const ChangeCallback callback = mOnItemChanged; callback && mItem) {
        boost::shared_ptr<Item> held = mItem;
        callback(*this, held, true);
    }
    // If a callback calls SetRejected(true) for a correct item, the result is false and Use
    // returns USE_WRONG, yet the item stays in the slot.
    return mCorrect && !mRejected;
}

boost::shared_ptr<Item> ItemSlot::TakeItem()
{
    if (!mActive || mLocked || !mItem)
        return {};
    const boost::shared_ptr<BaseObject> hold = LockSelf();
    // The slot is emptied before the callbacks run, so they see it free.
    boost::shared_ptr<Item> item = std::move(mItem);
    mItem.reset();
    item->SetState(Item::kHeld);
    item->ClearContainer();
    if (const ChangeCallback callback = mOnCorrectItemChanged; callback && mCorrect)
        callback(*this, item, false);
    if (const ChangeCallback callback = mOnItemChanged)
        callback(*this, item, false);
    return item;
}

boost::shared_ptr<Item> ItemSlot::TakeItem(int objectId)
{
    if (!mActive || mLocked || !mItem || mItem->GetId() != objectId)
        return {};
    return TakeItem();
}

bool ItemSlot::RemoveItem(int objectId)
{
    if (!mItem || mItem->GetId() != objectId)
        return false;
    mItem->ClearContainer();
    mItem.reset();
    return true;
}

bool ItemSlot::ContainsItem(int objectId)
{
    return mItem && mItem->GetId() == objectId;
}

void ItemSlot::SetHidden(bool hidden)
{
    BaseObject::SetHidden(hidden);
    if (mItem)
        mItem->SetHidden(hidden);
}

eUseResult ItemSlot::Use(boost::shared_ptr<Item>& item)
{
    const eUseResult result = ActiveObject::Use(item);
    if (result != USE_NOT_HANDLED)
        return result;
    return PutItem(item) ? USE_CORRECT : USE_WRONG;
}

// --- Drawing and position ------------------------------------------------------------------

void ItemSlot::Render(Graphics& g)
{
    if (!mDrawable || !mActive || !mVisible)
        return;
    ActiveObject::Render(g);
    if (mItem)
        mItem->DrawByOwner(g);
}

void ItemSlot::SetPosition(const BrioVector2& position)
{
    BaseObject::SetPosition(position);
    if (mSnapItem && mItem)
        mItem->SetPosition(position);
}

// --- Archive form --------------------------------------------------------------------------

template <class Archive>
void ItemSlot::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::split_member(ar, *this, version);
}

// The template's body lives in this source file, so the two archive types it serves are
// instantiated here for the rest of the program to link against.
template void ItemSlot::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void ItemSlot::serialize(BoundedIArchive&, const unsigned int);

void ItemSlot::save(boost::archive::binary_oarchive& ar, const unsigned int /*version*/) const
{
    ar << boost::serialization::base_object<ActiveObject>(*this);
    ar << boost::serialization::base_object<ItemContainer>(*this);
    WriteArchiveSentinel(ar);
    ar << mAcceptCondition << mCorrectCondition;
    SaveFunctionByName(ar, mAcceptTest);
    // The order must match the chain in load; a field added to one needs the same place in the
    // other.
    ar << mLocked << mRejected << mItem << mCorrect << mSwap << mSnapItem << mParticleOnCorrect << mItemShift;
    SaveFunctionByName(ar, mOnCorrectItemChanged);
    SaveFunctionByName(ar, mOnItemChanged);
    ar << mParticleId;
    LinkItem();
    WriteArchiveSentinel(ar);
}

void ItemSlot::load(BoundedIArchive& ar, const unsigned int /*version*/)
{
    ar >> boost::serialization::base_object<ActiveObject>(*this);
    ar >> boost::serialization::base_object<ItemContainer>(*this);
    CheckArchiveSentinel(ar);
    ar >> mAcceptCondition >> mCorrectCondition;
    // A callback that cannot be rebuilt stays empty; a broken record stops the next read.
    LoadFunctionByName(ar, mAcceptTest);
    ar >> mLocked >> mRejected >> mItem >> mCorrect >> mSwap >> mSnapItem >> mParticleOnCorrect >> mItemShift;
    LoadFunctionByName(ar, mOnCorrectItemChanged);
    LoadFunctionByName(ar, mOnItemChanged);
    ar >> mParticleId;
    // Must come after mItem has been read; an empty slot is left alone.
    LinkItem();
    CheckArchiveSentinel(ar);
}

} // namespace Brio
