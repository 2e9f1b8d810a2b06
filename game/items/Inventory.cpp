/*
 * Keeps the player's items in a bar of places, each holding a stack whose front item is the one
 * shown. PutItem starts a flight towards a place and UpdateFlights, called over time, moves the
 * item into the stack on arrival, while AddItemAtPlace stacks it at once. TakeItem and RemoveItem
 * search only the stacks, so an item still in flight cannot be found by its id. Positions derive
 * from mOrigin, which SetTransform updates, and each held item carries a link back to this
 * container that has to be set and cleared along with its membership.
 */
#include "game/items/Inventory.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/System.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/graphics/Graphics.h"
#include "framework/input/ZoomManager.h"
#include "game/items/Item.h"

#include <algorithm>
#include <cmath>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/weak_ptr.hpp>

// Registers the class with Boost.Serialization so it can be archived through a base pointer. It
// has to stand after the archive headers, since the registration covers the archive types known at
// this point.
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::Inventory)

namespace Brio {

namespace {

const nsFunctionInfo::FunctionInfoTable gInventoryFunctions("Inventory", {
    {"mSetActive", &Inventory::mSetActive},
});

constexpr int kLastPlace = Inventory::kPlaces - 1;
constexpr float kFlightSpeed = 1000.0f;  // pixels per second
constexpr float kSlowDownDistance = 100.0f;
constexpr float kDropAreaHeight = 48.0f;
const char* const kHoverSound = "SND_COMMON_GUI_OVER";

// These three are shared by every inventory in the program. While the font is null, no count
// badges are drawn.
Font* gCountFont = nullptr;
Color gBadgeColor = Color::White;
Color gCountColor = Color::White;

// Items live in scene coordinates and the bar in GUI coordinates, so a scene point is converted
// before it is compared with mOrigin. Without a zoom manager the two are taken as equal.
BrioVector2 SceneToBar(const BrioVector2& p)
{
    const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager();
    return zoom ? zoom->GameToGui(p) : p;
}

} // namespace

// Items may outlive the bar through other owners, so their links to it are cleared first.
Inventory::~Inventory()
{
    Clear();
}

boost::shared_ptr<Inventory> Inventory::Create()
{
    boost::shared_ptr<Inventory> inventory(new Inventory);
    // The object keeps only a weak pointer to itself; a strong one would keep it alive for good.
    // Self needs this to hand out a shared pointer, so an inventory made without Create has none
    // until one is loaded.
    inventory->mSelf = inventory;
    return inventory;
}

boost::shared_ptr<ItemContainer> Inventory::Self() const
{
    return mSelf.lock();
}

// --- Clip content --------------------------------------------------------------------------

void Inventory::Draw(Graphics& g, const BrioTransform2D& /*matrix*/)
{
    // The matrix is not needed here, because SetTransform has already stored its translation in
    // mOrigin.
    if (mActive)
        DrawItems(GetGuiGraphics(g));
}

void Inventory::SetTransform(const BrioTransform2D& matrix)
{
    mOrigin = matrix.GetTranslation();
    // Only stacked items need moving here. Flights pick up the new origin by themselves, as
    // UpdateFlights works out the target anew on each call.
    PutItemsInPlace();
}

// --- Places --------------------------------------------------------------------------------

BrioVector2 Inventory::GetPlaceCenter(int place) const
{
    // With an origin of (100, 700) and a spacing of 80, place 2 has its centre at 100 + 160 + 40 =
    // 300 across and 724 down.
    return mOrigin + BrioVector2(static_cast<float>(place) * mSpacing + mSpacing / 2.0f, 24.0f);
}

// Looks for a place of the same name first, then for the first unnamed one, and falls back to the
// last place when neither exists. It goes by the name and not by the stack, so a place that awaits
// a flight is not offered as free. The item must not be null.
int Inventory::FindGroup(const boost::shared_ptr<Item>& item) const
{
    for (int place = 0; place < kPlaces; ++place) {
        if (mGroups[place].name == item->GetName())
            return place;
    }
    for (int place = 0; place < kPlaces; ++place) {
        if (mGroups[place].name.empty())
            return place;
    }
    return kLastPlace;
}

// Returns the place and the index within its stack, or -1 for both when the id is not in a stack.
// Null entries are skipped.
std::pair<int, int> Inventory::FindItem(int objectId) const
{
    for (int place = 0; place < kPlaces; ++place) {
        const auto& items = mGroups[place].items;
        for (std::size_t index = 0; index < items.size(); ++index) {
            if (items[index] && items[index]->GetId() == objectId)
                return {place, static_cast<int>(index)};
        }
    }
    return {-1, -1};
}

int Inventory::AddToGroup(const boost::shared_ptr<Item>& item, int place)
{
    if (place < 0 || place > kLastPlace)
        place = kLastPlace;
    sGroup& group = mGroups[place];
    // The newcomer goes to the back, so it is switched off whenever another item is already shown
    // in front.
    if (!group.items.empty())
        item->mSetActive(false);
    group.items.push_back(item);
    return place;
}

void Inventory::RemoveFromGroup(int place, int index)
{
    if (place < 0 || place > kLastPlace)
        return;
    sGroup& group = mGroups[place];
    if (index < 0 || static_cast<std::size_t>(index) >= group.items.size())
        return;
    // The link is cleared before the erase, which may drop the last reference to the item. A
    // caller that still needs the item must hold its own pointer, as TakeItem does.
    if (const boost::shared_ptr<Item>& item = group.items[index])
        item->ClearContainer();
    group.items.erase(group.items.begin() + index);
    // Clearing the name frees the place for FindGroup. Otherwise the item now in front may have
    // been a hidden one and has to be switched on.
    if (group.items.empty())
        group.name.clear();
    else if (group.items.front())
        group.items.front()->mSetActive(true);
}

// Moves only the front item of each stack. Those behind keep their old position until they reach
// the front, which is why TakeItem and RemoveItem call this after a removal.
void Inventory::PutItemsInPlace()
{
    for (int place = 0; place < kPlaces; ++place) {
        const auto& items = mGroups[place].items;
        if (!items.empty() && items.front()) {
            const BrioVector2 center = GetPlaceCenter(place);
            items.front()->MoveTo(center.x, center.y);
        }
    }
}

bool Inventory::IsPointOverBar(const BrioVector2& point) const
{
    const BrioVector2 p = SceneToBar(point);
    // The origin is cut to whole pixels and both edges count as inside: with x 10.7 and width 100,
    // the bar reaches from 10 to 110.
    const float left = std::trunc(mOrigin.x);
    const float top = std::trunc(mOrigin.y);
    return p.x >= left && p.x <= left + static_cast<float>(mWidth) && p.y >= top &&
           p.y <= top + static_cast<float>(mHeight);
}

bool Inventory::IsObjectOverBar(const boost::shared_ptr<BaseObject>& object) const
{
    return object && IsPointOverBar(object->GetTransform()->GetAbsolutePosition());
}

// Unlike Clear, this leaves the items' container links and the flights untouched.
void Inventory::EmptyGroups()
{
    for (sGroup& group : mGroups)
        group.items.clear();
}

void Inventory::BringHitWidgetsToFront()
{
    for (const sGroup& group : mGroups) {
        for (const boost::shared_ptr<Item>& item : group.items) {
            if (item)
                item->BringHitWidgetToFront();
        }
    }
}

void Inventory::mSetActive(bool active)
{
    for (const sFloating& flight : mFlights) {
        if (flight.item)
            flight.item->mSetActive(active);
    }
    for (const sGroup& group : mGroups) {
        // Stacked items stay inactive behind the one shown.
        for (std::size_t index = 0; index < group.items.size(); ++index) {
            if (group.items[index])
                group.items[index]->mSetActive(active && index == 0);
        }
    }
    mActive = active;
}

// --- Putting and taking --------------------------------------------------------------------

bool Inventory::Refuses(const boost::shared_ptr<Item>& item) const
{
    // The state test keeps an item from being added twice, and the null test must precede it.
    return !mActive || mLocked || !item || item->GetState() == Item::kInInventory;
}

// On success the caller's pointer is emptied and the flight holds the item; on refusal the pointer
// is left as it was.
bool Inventory::PutItem(boost::shared_ptr<Item>& item)
{
    if (Refuses(item))
        return false;
    const BrioVector2 at = SceneToBar(item->GetTransform()->GetAbsolutePosition());
    const float dx = at.x - mOrigin.x;
    const float dy = at.y - mOrigin.y;
    int place = -1;
    // A drop on the bar chooses the place under it: with a spacing of 80, an offset of 170 gives
    // 2.125 and so place 2. An empty place is accepted even if the same name has a stack
    // elsewhere; one filled with another name sends the item through FindGroup, as does a drop
    // outside.
    if (dx >= 0.0f && dy >= 0.0f && dx < static_cast<float>(kPlaces) * mSpacing && dy < kDropAreaHeight) {
        place = std::clamp(static_cast<int>(dx / mSpacing), 0, kLastPlace);
        const sGroup& under = mGroups[place];
        if (under.name != item->GetName() && !under.items.empty())
            place = FindGroup(item);
    } else {
        place = FindGroup(item);
    }
    // The name is set at the start of the flight, so that later items of this name find the place
    // before the first has landed.
    mGroups[place].name = item->GetName();
    mFlights.push_back({item, place});
    item->SetContainer(Self());

    // Input stays locked and the image filter stays on during the flight; UpdateFlights undoes
    // both on arrival.
    item->SetInputLocked(true);
    item->SetState(Item::kInInventory);
    item->SetImageFilter(true);
    item->UseIconHitImage();
    item.reset();
    return true;
}

bool Inventory::AddItemAtPlace(boost::shared_ptr<Item>& item)
{
    if (Refuses(item))
        return false;
    const int place = FindGroup(item);
    mGroups[place].name = item->GetName();
    AddToGroup(item, place);
    PutItemsInPlace();
    item->SetContainer(Self());

    item->SetState(Item::kInInventory);
    const BrioVector2 center = GetPlaceCenter(place);
    // PutItemsInPlace moves only front items, so one added behind others needs its own move.
    item->MoveTo(center.x, center.y);
    item->SetInputLocked(false);
    item->SetPicked(false);
    item->StopFloatingParticle();
    item->UseIconHitImage();
    item.reset();
    return true;
}

void Inventory::UpdateFlights(float dt)
{
    bool arrived = false;
    // The index advances only when a flight stays in the list, because an erase shifts the next
    // flight into the current slot.
    for (std::size_t index = 0; index < mFlights.size();) {
        // A copy, not a reference: the flight's entry is erased below while the item is still in
        // use.
        const boost::shared_ptr<Item> item = mFlights[index].item;
        const int place = mFlights[index].place;
        if (!item) {
            mFlights.erase(mFlights.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        float step = dt * kFlightSpeed;
        const BrioVector2 position = item->GetTransform()->GetAbsolutePosition();
        const BrioVector2 toPlace = GetPlaceCenter(place) - position;
        const float distance = toPlace.Length();
        // Within 100 pixels the step shrinks with the distance: at 50 pixels and 0.02 seconds, 20
        // becomes 0.01 * 50 * 20 = 10. The minimum of one pixel lets the flight end, and as it
        // exceeds a distance of zero, the division below never sees zero.
        if (distance < kSlowDownDistance)
            step = std::max(0.01f * distance * step, 1.0f);
        if (step <= distance) {
            const BrioVector2 next = position + toPlace * (step / distance);
            item->MoveTo(next.x, next.y);
            ++index;
            continue;
        }

        AddToGroup(item, place);
        mFlights.erase(mFlights.begin() + static_cast<std::ptrdiff_t>(index));
        const BrioVector2 center = GetPlaceCenter(place);
        item->MoveTo(center.x, center.y);
        item->SetInputLocked(false);
        item->SetPicked(false);
        item->StopFloatingParticle();
        item->SetImageFilter(false);
        arrived = true;
    }
    if (arrived)
        PutItemsInPlace();
}

boost::shared_ptr<Item> Inventory::TakeItem(int objectId)
{
    if (!mActive || mLocked)
        return {};
    const auto [place, index] = FindItem(objectId);
    if (place < 0)
        return {};
    // The copy keeps the item alive once RemoveFromGroup has erased it from the stack.
    const boost::shared_ptr<Item> item = mGroups[place].items[index];
    item->SetState(Item::kHeld);
    // The id may belong to an item behind the front one, which was inactive until now.
    item->mSetActive(true);
    RemoveFromGroup(place, index);
    PutItemsInPlace();
    return item;
}

// Works on a locked or inactive bar too, where TakeItem refuses, and does not hand the item back.
bool Inventory::RemoveItem(int objectId)
{
    const auto [place, index] = FindItem(objectId);
    if (place < 0)
        return false;
    RemoveFromGroup(place, index);
    PutItemsInPlace();
    return true;
}

bool Inventory::ContainsItem(int objectId)
{
    return FindItem(objectId).first >= 0;
}

void Inventory::Clear()
{
    // Flights carry the container link from the moment PutItem starts them, so they are unlinked
    // as well as the stacks.
    for (const sFloating& flight : mFlights) {
        if (flight.item)
            flight.item->ClearContainer();
    }
    for (sGroup& group : mGroups) {
        for (const boost::shared_ptr<Item>& item : group.items) {
            if (item)
                item->ClearContainer();
        }
        group.items.clear();
    }
    mFlights.clear();
}

// --- Drawing -------------------------------------------------------------------------------

void Inventory::DrawItems(Graphics& g)
{
    // Flights are drawn first, so items in their places paint over them.
    for (const sFloating& flight : mFlights) {
        if (flight.item)
            flight.item->DrawByOwner(g);
    }
    g.SetFont(gCountFont);
    for (int place = 0; place < kPlaces; ++place) {
        const auto& items = mGroups[place].items;
        if (items.empty())
            continue;
        if (items.front())
            items.front()->DrawByOwner(g);
        // A single item gets no badge; the number appears from two on.
        if (!gCountFont || items.size() < 2)
            continue;
        // The colour is put back after each badge so that the next item is not drawn in the
        // badge's colours.
        const Color saved = g.GetColor();
        const float left = static_cast<float>(place) * mSpacing + mOrigin.x;
        g.SetColor(gBadgeColor);
        g.FillRect(left + 3.0f, mOrigin.y + 25.0f, 16.0f, 20.0f);
        g.SetColor(gCountColor);
        g.DrawString(std::to_wstring(items.size()), left + 5.0f, mOrigin.y + 43.0f, -1, nullptr);
        g.SetColor(saved);
    }
}

void Inventory::OnItemMouseEnter(Item* item)
{
    // Items in flight have their input locked and so make no hover sound.
    if (mActive && item && !item->IsInputLocked() && gApp)
        gApp->PlaySample(kHoverSound);
}

// --- Settings ------------------------------------------------------------------------------

void Inventory::SetCountFont(Font* font)
{
    // Only the pointer is kept, so the font must outlive its use in DrawItems.
    gCountFont = font;
}

void Inventory::SetBadgeColor(const Color& color)
{
    gBadgeColor = color;
}

void Inventory::SetCountColor(const Color& color)
{
    gCountColor = color;
}

// --- Archive form --------------------------------------------------------------------------

void Inventory::LinkItems(const std::vector<boost::shared_ptr<Item>>& items) const
{
    // Self is empty until mSelf is set, so load reads mSelf before it links any item.
    const boost::shared_ptr<ItemContainer> self = Self();
    for (const boost::shared_ptr<Item>& item : items) {
        if (item)
            item->SetContainer(self);
    }
}

void Inventory::LinkFlights() const
{
    const boost::shared_ptr<ItemContainer> self = Self();
    for (const sFloating& flight : mFlights) {
        if (flight.item)
            flight.item->SetContainer(self);
    }
}

template <class Archive>
void Inventory::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::split_member(ar, *this, version);
}

// The template's body is in this source file, so the archive types used elsewhere must be
// instantiated here.
template void Inventory::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void Inventory::serialize(BoundedIArchive&, const unsigned int);

// The archive holds no field names, so load must read the same fields in the same order.
void Inventory::save(boost::archive::binary_oarchive& ar, const unsigned int /*version*/) const
{
    ar << boost::serialization::base_object<TUpdatable>(*this);
    ar << boost::serialization::base_object<ItemContainer>(*this);
    ar << mSpacing << mLocked << mActive << mOrigin << mWidth << mHeight << mSelf;
    // Twelve places, no count.
    for (const sGroup& group : mGroups) {
        ar << group;
        LinkItems(group.items);
    }
    ar << mFlights;
    LinkFlights();
}

void Inventory::load(BoundedIArchive& ar, const unsigned int /*version*/)
{
    // Items held before the load are unlinked before their stacks are overwritten.
    Clear();
    ar >> boost::serialization::base_object<TUpdatable>(*this);
    ar >> boost::serialization::base_object<ItemContainer>(*this);
    ar >> mSpacing >> mLocked >> mActive >> mOrigin >> mWidth >> mHeight >> mSelf;
    // PutItem divides by the spacing, so zero is refused. The finite test is needed for NaN, which
    // would pass the comparison with zero.
    if (!std::isfinite(mSpacing) || mSpacing <= 0.0f)
        ar.Refuse("an inventory place width of " + std::to_string(mSpacing));
    for (sGroup& group : mGroups) {
        ar >> group;
        LinkItems(group.items);
    }
    ar >> mFlights;
    for (const sFloating& flight : mFlights) {
        // UpdateFlights would aim a flight with a bad place outside the bar, while AddToGroup
        // would stack its item in the last place.
        if (!flight.item || flight.place < 0 || flight.place >= kPlaces)
            ar.Refuse("an inventory flight without an item or to place " + std::to_string(flight.place));
    }
    LinkFlights();
}

} // namespace Brio
