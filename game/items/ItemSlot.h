#pragma once
// A place in a scene that takes an item: a hook for a key, a hole for a figure. When the
// player uses the held item on it, the slot tests the item (accept test, accept condition),
// takes it, shows it, decides with its correct condition whether it is the right one and
// tells the location through its two change callbacks.

#include "framework/scene/ActiveObject.h"
#include "game/items/ItemContainer.h"

#include <string>

#include <boost/function.hpp>
#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ItemCondition;

class ItemSlot : public ActiveObject, public ItemContainer {
public:
    using AcceptTest = boost::function<bool(const boost::shared_ptr<Item>&)>;
    // (slot, item, put in: true; taken out: false)
    using ChangeCallback = boost::function<void(ItemSlot&, boost::shared_ptr<Item>&, bool)>;

    // Loads start here: no particle effect.
    ItemSlot();
    // Shares the conditions and the item, copies the callbacks.
    ItemSlot(const ItemSlot& other) = default;
    // The held item's container link goes.
    ~ItemSlot() override;

    // Made, wrapped, and its self pointer set.
    static boost::shared_ptr<ItemSlot> Create(const char* name, const char* parentPath,
                                              const boost::weak_ptr<Scene>& scene);

    void Hook() override {}
    using BaseObject::SetPosition;
    // A snapped item moves with the slot (without the item shift).
    void SetPosition(const BrioVector2& position) override;
    // The slot, then its item.
    void Render(Graphics& g) override;
    // The slot's own use handler first; else the put: 1 when correct, 2 when not.
    eUseResult Use(boost::shared_ptr<Item>& item) override;
    // The item onto the cursor, while active and unlocked; the callbacks hear false.
    virtual boost::shared_ptr<Item> TakeItem();

    // --- container ---
    // False leaves the caller's pointer as it was, unless the slot took the item (then it is
    // empty, or holds the old item after a swap) and only the result says "not correct".
    bool PutItem(boost::shared_ptr<Item>& item) override;
    boost::shared_ptr<Item> TakeItem(int objectId) override;
    // No state change, no callbacks; also while locked or inactive.
    bool RemoveItem(int objectId) override;
    bool ContainsItem(int objectId) override;
    // The slot and its item.
    void SetHidden(bool hidden) override;

    void mLockSlot(bool locked) { mLocked = locked; }
    bool IsLocked() const { return mLocked; }
    void SetOnCorrectItemChanged(ChangeCallback callback) { mOnCorrectItemChanged = std::move(callback); }
    void SetOnItemChanged(ChangeCallback callback) { mOnItemChanged = std::move(callback); }
    const ChangeCallback& GetOnCorrectItemChanged() const { return mOnCorrectItemChanged; }
    const ChangeCallback& GetOnItemChanged() const { return mOnItemChanged; }

    void SetAcceptCondition(boost::shared_ptr<ItemCondition> condition) { mAcceptCondition = std::move(condition); }
    const boost::shared_ptr<ItemCondition>& GetAcceptCondition() const { return mAcceptCondition; }
    void SetCorrectCondition(boost::shared_ptr<ItemCondition> condition) { mCorrectCondition = std::move(condition); }
    const boost::shared_ptr<ItemCondition>& GetCorrectCondition() const { return mCorrectCondition; }
    void SetAcceptTest(AcceptTest test) { mAcceptTest = std::move(test); }
    const AcceptTest& GetAcceptTest() const { return mAcceptTest; }
    // A change callback sets it to make the put count as not correct.
    void SetRejected(bool rejected) { mRejected = rejected; }
    bool IsRejected() const { return mRejected; }
    const boost::shared_ptr<Item>& GetItem() const { return mItem; }
    // Whether the item put in last was correct (kept when it is taken out).
    bool IsCorrect() const { return mCorrect; }
    void SetSwap(bool swap) { mSwap = swap; }
    bool GetSwap() const { return mSwap; }
    void SetSnapItem(bool snap) { mSnapItem = snap; }
    bool GetSnapItem() const { return mSnapItem; }
    void SetParticleOnCorrect(bool particle) { mParticleOnCorrect = particle; }
    bool GetParticleOnCorrect() const { return mParticleOnCorrect; }
    void SetItemShift(const BrioVector2& shift) { mItemShift = shift; }
    const BrioVector2& GetItemShift() const { return mItemShift; }
    void SetParticleId(const std::string& id) { mParticleId = id; }
    const std::string& GetParticleId() const { return mParticleId; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
    void save(boost::archive::binary_oarchive& ar, const unsigned int version) const;
    void load(BoundedIArchive& ar, const unsigned int version);

private:
    ItemSlot(const char* name, const char* parentPath, const boost::weak_ptr<Scene>& scene);
    // The held item gets this slot as its container.
    void LinkItem() const;

    boost::shared_ptr<ItemCondition> mAcceptCondition;
    boost::shared_ptr<ItemCondition> mCorrectCondition;
    AcceptTest mAcceptTest;
    bool mLocked = false;
    bool mRejected = false;
    boost::shared_ptr<Item> mItem;
    bool mCorrect = false;
    bool mSwap = false;
    bool mSnapItem = false;
    bool mParticleOnCorrect = true;
    BrioVector2 mItemShift;
    ChangeCallback mOnCorrectItemChanged;
    ChangeCallback mOnItemChanged;
    std::string mParticleId;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::ItemSlot, "ItemSlot")
