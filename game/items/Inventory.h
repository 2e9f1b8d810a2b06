#pragma once
// The bar of twelve places along the bottom of a playable screen that holds the picked items.
// Items of one name stack in one place under a count badge; an item dropped onto the bar goes
// into the place under it, and an item gathered from the scene flies into its place. The bar
// is the content of the screen's clip "_root.Inventory", whose position is its origin, and is
// drawn on the unzoomed GUI layer.

#include "framework/graphics/BrioMath.h"
#include "framework/graphics/Color.h"
#include "framework/scene/ClipContent.h"
#include "game/items/ItemContainer.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace boost::archive {
class binary_oarchive;
} // namespace boost::archive

namespace Brio {

class BaseObject;
class BoundedIArchive;
class Font;

class Inventory : public TUpdatable, public ItemContainer {
public:
    static constexpr int kPlaces = 12;

    // One place of the bar: its items (the first one is shown) and their name (empty: free).
    struct sGroup {
        std::vector<boost::shared_ptr<Item>> items;
        std::string name;

        template <class Archive>
        void serialize(Archive& ar, const unsigned int /*version*/)
        {
            ar & items;
            ar & name;
        }
    };

    // An item on its way to a place.
    struct sFloating {
        boost::shared_ptr<Item> item;
        std::int32_t place = 0;

        template <class Archive>
        void serialize(Archive& ar, const unsigned int /*version*/)
        {
            ar & item;
            ar & place;
        }
    };

    // Loads start here; Create makes the inventories of the screens.
    Inventory() = default;
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;
    ~Inventory() override;

    // A new inventory with its self pointer set.
    static boost::shared_ptr<Inventory> Create();

    // --- clip content ---
    TClipContent* Clone() const override { return nullptr; }
    void Hook() override {}
    // While active, the items through the GUI layer's graphics.
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;
    // The clip's position becomes the origin; the shown items go to their places.
    void SetTransform(const BrioTransform2D& matrix) override;

    // --- container ---
    // The item flies into the place under it, else into the place of its name or a free one.
    bool PutItem(boost::shared_ptr<Item>& item) override;
    // Onto the cursor; items still in flight cannot be taken.
    boost::shared_ptr<Item> TakeItem(int objectId) override;
    // Also while inactive or locked.
    bool RemoveItem(int objectId) override;
    // The places only, not the flights.
    bool ContainsItem(int objectId) override;
    // The flights, then each place's shown item with its count badge.
    void DrawItems(Graphics& g) override;
    void OnItemMouseEnter(Item* item) override;

    // The item goes into its place at once, without a flight.
    virtual bool AddItemAtPlace(boost::shared_ptr<Item>& item);
    // Every item leaves (its container link cleared); the place names stay.
    virtual void Clear();

    // Shows or hides the bar with its items. Shown again, only the first item of each place is
    // active.
    void mSetActive(bool active);
    bool IsActive() const { return mActive; }
    void SetLocked(bool locked) { mLocked = locked; }
    bool IsLocked() const { return mLocked; }

    // Moves the flights on; the screens built on the take-and-use screen call it every frame.
    void UpdateFlights(float dt);
    // The first item of every place to the place's centre.
    void PutItemsInPlace();
    // A point in scene coordinates over the bar's area (edges included).
    bool IsPointOverBar(const BrioVector2& point) const;
    bool IsObjectOverBar(const boost::shared_ptr<BaseObject>& object) const;
    // Erases the items of every place; links, names and flights stay.
    void EmptyGroups();
    void BringHitWidgetsToFront();

    // The place of the item's name, else the first free place, else the last place.
    int FindGroup(const boost::shared_ptr<Item>& item) const;
    // (place, index) of the item with that object id; (-1, -1) when none.
    std::pair<int, int> FindItem(int objectId) const;
    // Appends the item to the place (a negative place is the last one); returns the place.
    int AddToGroup(const boost::shared_ptr<Item>& item, int place);
    void RemoveFromGroup(int place, int index);

    // The centre of a place, in screen coordinates.
    BrioVector2 GetPlaceCenter(int place) const;
    const sGroup& GetGroup(int place) const { return mGroups.at(static_cast<std::size_t>(place)); }
    const std::vector<sFloating>& GetFlights() const { return mFlights; }
    const BrioVector2& GetOrigin() const { return mOrigin; }
    void SetOrigin(const BrioVector2& origin) { mOrigin = origin; }
    float GetSpacing() const { return mSpacing; }

    // Set by the application at start: the count font (none until set), the badge's colour
    // and the count's colour (white until set).
    static void SetCountFont(Font* font);
    static void SetBadgeColor(const Color& color);
    static void SetCountColor(const Color& color);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
    void save(boost::archive::binary_oarchive& ar, const unsigned int version) const;
    void load(BoundedIArchive& ar, const unsigned int version);

private:
    // Refused while inactive or locked, for no item and for an item already in the bar.
    bool Refuses(const boost::shared_ptr<Item>& item) const;
    // Every item of the place, or of the flights, gets this inventory as its container.
    void LinkItems(const std::vector<boost::shared_ptr<Item>>& items) const;
    void LinkFlights() const;
    boost::shared_ptr<ItemContainer> Self() const;

    boost::weak_ptr<Inventory> mSelf;
    float mSpacing = 60.0f;
    bool mLocked = false;
    bool mActive = true;
    BrioVector2 mOrigin;
    std::int32_t mWidth = 720;
    std::int32_t mHeight = 64;
    std::array<sGroup, kPlaces> mGroups;
    std::vector<sFloating> mFlights;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::Inventory, "Inventory")
