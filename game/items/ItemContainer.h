#pragma once
// What holds items: the inventory bar and the item slots. An item keeps a weak link to the
// container that holds it.

#include <boost/serialization/access.hpp>
#include <boost/serialization/assume_abstract.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class Graphics;
class Item;

class ItemContainer {
public:
    virtual ~ItemContainer() = default;

    // On success the container holds the item and the caller's pointer is empty.
    virtual bool PutItem(boost::shared_ptr<Item>& item) = 0;
    // The item of that object id, taken out for the player; empty when refused or absent.
    virtual boost::shared_ptr<Item> TakeItem(int objectId) = 0;
    // Takes the item out without changing its state.
    virtual bool RemoveItem(int objectId) = 0;
    virtual bool ContainsItem(int objectId) = 0;
    virtual void DrawItems(Graphics& /*g*/) {}
    virtual void SetHidden(bool /*hidden*/) {}
    virtual void OnItemMouseEnter(Item* /*item*/) {}
    virtual void OnItemMouseLeave(Item* /*item*/) {}

    // No data of its own.
    template <class Archive>
    void serialize(Archive& /*ar*/, const unsigned int /*version*/)
    {
    }
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::ItemContainer)
