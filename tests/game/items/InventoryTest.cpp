// The inventory bar: where dropped and gathered items go, flights into the bar, stacking with
// badges, taking out, showing and hiding, the bar's area, and its archive form.
#include "ItemTestSupport.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/graphics/Font.h"
#include "framework/scene/ImageRenderable.h"
#include "game/items/Inventory.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <sstream>

using namespace BrioTest;
using Brio::BrioVector2;
using Brio::Inventory;
using Brio::Item;
using ItemPtr = boost::shared_ptr<Item>;
using InventoryPtr = boost::shared_ptr<Inventory>;

namespace {

// Logs the badges: filled rectangles and strings.
class BadgeGraphics : public Brio::Graphics {
public:
    // The matrix translation is the rectangle's centre, so half the size is taken off to log the
    // top left corner: a centre of 171,735 with 16x20 becomes 163,725. The hex colour has alpha
    // first, then red, green and blue, so Color(255, 255, 100, 255) reads ffffff64.
    void RenderFillRectTransformed(const Brio::cMatrix3x3& matrix, float width, float height,
                                   std::uint32_t color) override
    {
        log.push_back("fill " + RecordingRenderer::Num(matrix.m20 - width / 2) + "," +
                      RecordingRenderer::Num(matrix.m21 - height / 2) + " " + RecordingRenderer::Num(width) + "x" +
                      RecordingRenderer::Num(height) + " " + RecordingRenderer::Hex(color));
    }
    // The colour is no parameter but whatever was last set on the graphics, so the log also shows
    // whether the count colour was set before the drawing. Narrowing the characters one by one is
    // enough for digits.
    void DrawString(const std::wstring& text, float x, float y, int justification,
                    const Brio::BrioTransform2D* /*transform*/) override
    {
        log.push_back("text " + std::string(text.begin(), text.end()) + " at " + RecordingRenderer::Num(x) + "," +
                      RecordingRenderer::Num(y) + " j" + std::to_string(justification) + " " +
                      RecordingRenderer::Hex(GetColor().ToInt()));
    }

    EventLog log;
};

class CountFont : public Brio::Font {
public:
    bool Load(const std::string&) override { return true; }
};

class InventoryTest : public ItemTest {
protected:
    InventoryTest()
    {
        // The expected numbers below rest on this origin: place n starts at x = 100 + 60n, and its
        // centre is (130 + 60n, 724).
        inventory = Inventory::Create();
        inventory->SetOrigin(BrioVector2(100, 700));
    }
    ~InventoryTest() override
    {
        // The count font and the badge colours are static and outlast the bar. The badge test
        // hands in a font that lives on its own stack, so the pointer has to be cleared before
        // another test draws with it.
        Inventory::SetCountFont(nullptr);
        Inventory::SetBadgeColor(Brio::Color::White);
        Inventory::SetCountColor(Brio::Color::White);
        inventory.reset();
    }

    // An item gathered straight into the bar.
    ItemPtr Add(const char* name)
    {
        ItemPtr item = MakeItem(name);
        ItemPtr offered = item;
        EXPECT_TRUE(inventory->AddItemAtPlace(offered));
        return item;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int place = 0; place < Inventory::kPlaces; ++place)
            names.push_back(inventory->GetGroup(place).name);
        return names;
    }

    InventoryPtr inventory;
};

std::string SaveInventory(const InventoryPtr& inventory)
{
    std::stringstream stream;
    {
        // The inner block destroys the archive before the stream is read, so that its output is
        // complete. The bar goes out through its shared_ptr because the loader reads an
        // InventoryPtr, and the two have to match.
        boost::archive::binary_oarchive out(stream);
        out << inventory;
    }
    return stream.str();
}

} // namespace

TEST_F(InventoryTest, ADroppedItemGoesIntoThePlaceUnderItWhenThatPlaceIsFree)
{
    // Places 0 and 1 hold a Key and a Ring; drops land relative to the origin (100, 700).
    struct Case {
        const char* name;
        float x;
        float y;
        int place;
    };
    // A name already in the bar wins over the point, then comes the free place under the point,
    // then the first free place. The place under a point is its offset divided by 60: x = 225
    // gives 125 / 60, place 2. The Coin at 48 below the origin is over column 3 and still goes to
    // 2, as the height counts too.
    const Case cases[] = {
        {"Coin", 100 + 2 * 60 + 5, 700 + 10, 2},    // over a free place
        {"Coin", 100 + 11 * 60 + 59, 700 + 47, 11}, // the last place, bottom edge inside
        {"Key", 100 + 1 * 60 + 5, 700 + 10, 0},     // over the Ring: to the Key's place
        {"Coin", 100 + 0 * 60 + 5, 700 + 10, 2},    // over the Key: to the first free place
        {"Ring", 100 + 1 * 60 + 30, 700 + 0, 1},    // over its own name
        {"Coin", 100 + 12 * 60, 700 + 10, 2},       // right of the drop area
        {"Coin", 100 + 3 * 60, 700 + 48, 2},        // below the drop area
        {"Coin", 99, 710, 2},                       // left of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " dropped at " + RecordingRenderer::Num(c.x) + "," +
                     RecordingRenderer::Num(c.y));
        // A fresh bar for each case: the previous one still has a flight that holds a place, and
        // the expected places count on exactly 0 and 1 being taken.
        inventory = Inventory::Create();
        inventory->SetOrigin(BrioVector2(100, 700));
        const ItemPtr key = Add("Key");
        const ItemPtr ring = Add("Ring");
        ItemPtr item = MakeItem(c.name, c.x, c.y);
        item->SetState(Item::kHeld);
        ItemPtr offered = item;
        ASSERT_TRUE(inventory->PutItem(offered));
        EXPECT_FALSE(offered) << "the caller's pointer is emptied";
        ASSERT_EQ(inventory->GetFlights().size(), 1u);
        EXPECT_EQ(inventory->GetFlights().back().place, c.place);
        EXPECT_EQ(inventory->GetGroup(c.place).name, c.name);
        EXPECT_EQ(item->GetState(), Item::kInInventory);
        EXPECT_TRUE(item->IsInputLocked()) << "no clicks while it flies";
        EXPECT_EQ(item->GetContainer(), boost::shared_ptr<Brio::ItemContainer>(inventory));
        EXPECT_FALSE(inventory->ContainsItem(item->GetId())) << "flights are not searched";
        EXPECT_FALSE(inventory->TakeItem(item->GetId())) << "nor taken";
    }
}

TEST_F(InventoryTest, RefusedPutsLeaveTheItemAlone)
{
    struct Case {
        const char* why;
        std::function<void(Inventory&, ItemPtr&)> setUp;
    };
    const Case cases[] = {
        {"inactive", [](Inventory& inv, ItemPtr&) { inv.mSetActive(false); }},
        {"locked", [](Inventory& inv, ItemPtr&) { inv.SetLocked(true); }},
        {"no item", [](Inventory&, ItemPtr& item) { item.reset(); }},
        {"already in the bar", [](Inventory&, ItemPtr& item) { item->SetState(Item::kInInventory); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const InventoryPtr bar = Inventory::Create();
        ItemPtr item = MakeItem("Key", 10, 10);
        c.setUp(*bar, item);
        const ItemPtr before = item;
        const int state = item ? item->GetState() : -1;
        EXPECT_FALSE(bar->PutItem(item));
        // Unlike a successful put, a refused one must not empty the pointer, or the caller would
        // lose the item.
        EXPECT_EQ(item, before);
        EXPECT_FALSE(bar->AddItemAtPlace(item));
        EXPECT_EQ(item, before);
        if (item) {
            EXPECT_EQ(item->GetState(), state);
            EXPECT_FALSE(item->GetContainer());
        }
        EXPECT_TRUE(bar->GetFlights().empty());
    }
}

TEST_F(InventoryTest, FlightsMoveAtAThousandPixelsASecondAndSlowDownNearTheirPlace)
{
    // Place 0's centre is (130, 724).
    struct Case {
        float distance;
        float dt;
        float moved;  // -1: arrived
    };
    // A step is 1000 * dt pixels, scaled by distance / 100 below 100 pixels and raised to at least
    // 1. At 50 pixels and 0.01 s that is 10 * 0.5 = 5. At 0.5 pixels it is 0.05, raised to 1,
    // which is longer than the way, so the item arrives. A step equal to the way covers it but
    // leaves the flight open until the next update.
    const Case cases[] = {
        {300, 0.1f, 100},  // full speed
        {200, 0.2f, 200},  // a step exactly as long as the way: one more step, not arrived
        {50, 0.01f, 5},    // near: 1% of the distance per pixel of step
        {100, 0.01f, 10},  // the slow-down starts below 100
        {0.5f, 0.01f, -1}, // at least a pixel: arrives
        {0, 0.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("distance " + RecordingRenderer::Num(c.distance) + ", dt " + RecordingRenderer::Num(c.dt));
        const InventoryPtr bar = Inventory::Create();
        bar->SetOrigin(BrioVector2(100, 700));
        const BrioVector2 center = bar->GetPlaceCenter(0);
        ItemPtr item = MakeItem("Key", 0, 0);
        item->SetState(Item::kInInventory);
        item->SetState(Item::kHeld);  // the scene point is the screen point without zoom
        // Straight above the centre, so the whole way lies in y and x must not change. Whether or
        // not the point is over the bar, an empty bar gives the Key place 0.
        item->SetPosition(center.x, center.y - c.distance);
        ItemPtr offered = item;
        // Far above the bar: the flight goes to the Key's place.
        ASSERT_TRUE(bar->PutItem(offered));
        ASSERT_EQ(bar->GetFlights().size(), 1u);
        bar->UpdateFlights(c.dt);
        if (c.moved < 0) {
            EXPECT_TRUE(bar->GetFlights().empty());
            EXPECT_EQ(item->GetPosition(), center);
            EXPECT_TRUE(bar->ContainsItem(item->GetId()));
            EXPECT_FALSE(item->IsInputLocked());
        } else {
            EXPECT_EQ(bar->GetFlights().size(), 1u);
            EXPECT_NEAR(item->GetPosition().y, center.y - c.distance + c.moved, 1e-3f);
            EXPECT_EQ(item->GetPosition().x, center.x);
        }
    }
}

TEST_F(InventoryTest, ArrivingItemsStackByNameAndPickedIsCleared)
{
    // The centre of place 0 is at y = 724, so the Keys start 74 and 124 pixels away. A full step
    // of 0.05 s is 50 pixels: the first frame brings the second Key to 74 pixels, where the first
    // began, and it stays one frame behind. The first Key therefore becomes items[0], the one
    // shown.
    ItemPtr first = MakeItem("Key", 130, 650);
    ItemPtr second = MakeItem("Key", 130, 600);
    for (const ItemPtr& item : {first, second}) {
        item->SetPicked(true);
        ItemPtr offered = item;
        ASSERT_TRUE(inventory->PutItem(offered));
    }
    for (int frame = 0; frame < 20 && !inventory->GetFlights().empty(); ++frame)
        inventory->UpdateFlights(0.05f);
    ASSERT_TRUE(inventory->GetFlights().empty());
    const auto& group = inventory->GetGroup(0);
    ASSERT_EQ(group.items.size(), 2u);
    EXPECT_EQ(group.items[0], first);
    EXPECT_TRUE(first->IsActive());
    EXPECT_FALSE(second->IsActive()) << "only the shown item is active";
    EXPECT_FALSE(first->IsPicked());
    EXPECT_FALSE(first->GetCurrentImage()->GetLinearFiltering());
    EXPECT_EQ(first->GetPosition(), inventory->GetPlaceCenter(0));
}

TEST_F(InventoryTest, BadgesCountTheItemsOfAPlace)
{
    CountFont font;
    Inventory::SetCountFont(&font);
    Inventory::SetBadgeColor(Brio::Color(255, 255, 100, 255));
    Inventory::SetCountColor(Brio::Color(200, 0, 0, 255));
    // The Ring takes place 0, which puts the Keys on place 1, whose left edge is at 160; the badge
    // sits 3 pixels in, at 163. The lone Ring gets no badge, so the log holds one rectangle and
    // one count.
    Add("Ring");
    const ItemPtr key = Add("Key");
    const ItemPtr key2 = Add("Key");
    const ItemPtr key3 = Add("Key");
    BadgeGraphics g;
    g.SetColor(Brio::Color(1, 2, 3, 255));
    inventory->DrawItems(g);
    EXPECT_EQ(g.log, (EventLog{"fill 163,725 16x20 ffffff64", "text 3 at 165,743 j-1 ffc80000"}));
    EXPECT_EQ(g.GetColor(), Brio::Color(1, 2, 3, 255)) << "the colour is put back";
    EXPECT_EQ(g.GetFont(), &font);

    struct Step {
        ItemPtr take;
        EventLog badges;
    };
    const Step steps[] = {
        {key, {"fill 163,725 16x20 ffffff64", "text 2 at 165,743 j-1 ffc80000"}},
        {key2, {}},
    };
    for (const Step& step : steps) {
        const ItemPtr taken = inventory->TakeItem(step.take->GetId());
        ASSERT_EQ(taken, step.take);
        EXPECT_EQ(taken->GetState(), Item::kHeld);
        EXPECT_TRUE(taken->IsActive());
        EXPECT_FALSE(taken->GetContainer());
        g.log.clear();
        inventory->DrawItems(g);
        EXPECT_EQ(g.log, step.badges);
    }
    EXPECT_TRUE(key3->IsActive()) << "the remaining item is shown";
    EXPECT_EQ(key3->GetPosition(), inventory->GetPlaceCenter(1));

    // Taking the last Key empties the name of place 1, so the Coin goes there and not to place 2.
    ASSERT_TRUE(inventory->TakeItem(key3->GetId()));
    EXPECT_EQ(inventory->GetGroup(1).name, "") << "the place is free again";
    const ItemPtr coin = Add("Coin");
    EXPECT_EQ(inventory->GetGroup(1).items.front(), coin);

    Inventory::SetCountFont(nullptr);
    Add("Coin");
    g.log.clear();
    inventory->DrawItems(g);
    EXPECT_EQ(g.log, EventLog{}) << "no badges without the count font";
}

TEST_F(InventoryTest, AThirteenthNameStacksOnTheLastPlace)
{
    std::vector<ItemPtr> items;
    for (int i = 0; i < 12; ++i)
        items.push_back(Add(("Item" + std::to_string(i)).c_str()));
    // Places 0 to 11 are taken by other names, so the newcomer joins the last one and the place
    // takes its name. Item11 stays at index 0 and Extra gets index 1, which FindItem returns as
    // the pair of place and index.
    const ItemPtr extra = Add("Extra");
    EXPECT_EQ(inventory->GetGroup(11).name, "Extra");
    EXPECT_EQ(inventory->GetGroup(11).items.size(), 2u);
    EXPECT_EQ(inventory->FindItem(extra->GetId()), std::make_pair(11, 1));
}

TEST_F(InventoryTest, AnInactiveBarDrawsNothingAndRefusesButItemsCanStillBeRemoved)
{
    const ItemPtr key = Add("Key");
    const ItemPtr key2 = Add("Key");
    inventory->mSetActive(false);
    EXPECT_FALSE(key->IsActive());
    EXPECT_FALSE(key2->IsActive());
    // TakeItem needs an active bar and returns null here, while RemoveItem further down works on a
    // hidden one. RemoveItem also leaves the state alone, where TakeItem sets it to kHeld.
    EXPECT_FALSE(inventory->TakeItem(key->GetId()));

    renderer->ClearLog();
    Brio::Graphics g;
    inventory->Draw(g, Brio::BrioTransform2D());
    // Pictures are queued, and Flush hands them to the renderer; without it the empty list would
    // prove nothing.
    Brio::GetGuiGraphics(g).Flush();
    EXPECT_TRUE(renderer->draws.empty());

    EXPECT_TRUE(inventory->RemoveItem(key->GetId()));
    EXPECT_FALSE(key->GetContainer());
    EXPECT_EQ(key->GetState(), Item::kInInventory) << "removing leaves the state";
    EXPECT_FALSE(inventory->RemoveItem(key->GetId()));

    inventory->mSetActive(true);
    EXPECT_TRUE(key2->IsActive());
    const ItemPtr ring = Add("Ring");
    const ItemPtr ring2 = Add("Ring");
    inventory->mSetActive(false);
    inventory->mSetActive(true);
    EXPECT_TRUE(ring->IsActive());
    EXPECT_FALSE(ring2->IsActive()) << "a stacked item stays behind the shown one";

    renderer->ClearLog();
    inventory->Draw(g, Brio::BrioTransform2D());
    Brio::GetGuiGraphics(g).Flush();
    Brio::GetGuiGraphics(g).ClearQueue();
    // The remaining Key and the two Rings lie on two places, which makes two pictures. The pair of
    // Rings adds no badge, because no count font is set in this test.
    EXPECT_EQ(renderer->draws.size(), 2u) << "one picture per place";
}

TEST_F(InventoryTest, TheBarsAreaIncludesItsEdgesFromTheTruncatedOrigin)
{
    // The fractions are dropped, so the area runs from (100, 700) to (820, 764), edges included.
    // It is larger than the area for drops, where x = 820 and y = 748 are already outside.
    inventory->SetOrigin(BrioVector2(100.7f, 700.9f));
    struct Case {
        float x;
        float y;
        bool over;
    };
    const Case cases[] = {
        {100, 700, true},  {820, 764, true},  {99.9f, 710, false}, {820.1f, 710, false},
        {300, 699.9f, false}, {300, 764.1f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inventory->IsPointOverBar(BrioVector2(c.x, c.y)), c.over) << c.x << "," << c.y;

    // The zoom comes after the table, whose points are the same in the scene and on the screen.
    // Unzoomed, (60, 360) would lie left of and above the bar.
    ZoomIn();
    EXPECT_TRUE(inventory->IsPointOverBar(BrioVector2(60, 360))) << "a scene point where it shows on the screen";
    const ItemPtr item = MakeItem("Key", 60, 360);
    EXPECT_TRUE(inventory->IsObjectOverBar(item));
}

TEST_F(InventoryTest, TheClipsPositionIsTheOrigin)
{
    const ItemPtr key = Add("Key");
    // Moving the clip moves the items with it: the centre of place 0 is 30 right of and 24 below
    // the origin, so (10, 20) gives (40, 44).
    inventory->SetTransform(Brio::MakeTranslationTransform(10, 20));
    EXPECT_EQ(inventory->GetOrigin(), BrioVector2(10, 20));
    EXPECT_EQ(key->GetPosition(), BrioVector2(40, 44));
}

TEST_F(InventoryTest, ASavedBarComesBackWithItsPlacesFlightsAndLinks)
{
    Add("Key");
    Add("Key");
    Add("Ring");
    ItemPtr flying = MakeItem("Coin", 400, 300);
    {
        ItemPtr offered = flying;
        ASSERT_TRUE(inventory->PutItem(offered));
    }
    inventory->SetLocked(true);
    const std::string bytes = SaveInventory(inventory);
    // The originals are let go before the load, so the checks below can't be met by an object that
    // survived from before the save.
    inventory->SetLocked(false);
    inventory->Clear();
    inventory.reset();
    flying.reset();

    InventoryPtr loaded;
    {
        Brio::BoundedIArchive in(bytes.data(), bytes.size());
        in >> loaded;
        in.CheckInStep();
        EXPECT_EQ(in.Remaining(), 0u);
    }
    ASSERT_TRUE(loaded);
    inventory = loaded;
    EXPECT_TRUE(loaded->IsLocked());
    EXPECT_EQ(loaded->GetOrigin(), BrioVector2(100, 700));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Key", "Ring", "Coin", "", "", "", "", "", "", "", "", ""}));
    ASSERT_EQ(loaded->GetGroup(0).items.size(), 2u);
    ASSERT_EQ(loaded->GetFlights().size(), 1u);
    EXPECT_EQ(loaded->GetFlights()[0].place, 2);
    // Stacked and flying items alike have to link back to the one loaded bar; a second copy of it
    // would have another address.
    const boost::shared_ptr<Brio::ItemContainer> asContainer = loaded;
    for (const ItemPtr& item : {loaded->GetGroup(0).items[0], loaded->GetGroup(0).items[1],
                                loaded->GetGroup(1).items[0], loaded->GetFlights()[0].item})
        EXPECT_EQ(item->GetContainer(), asContainer) << item->GetName();
    EXPECT_EQ(loaded->GetFlights()[0].item->GetName(), "Coin");
    loaded->SetLocked(false);
    ItemPtr taken = loaded->TakeItem(loaded->GetGroup(1).items[0]->GetId());
    EXPECT_TRUE(taken) << "the loaded bar works on its own items";
}

TEST_F(InventoryTest, ShowingAndHidingTheBarIsSavedByName)
{
    // The bind holds a shared_ptr, so the bar itself goes into the record along with the
    // function's name and the bound false. Loading then makes a second bar, and the fixture's
    // stays active.
    boost::function<void()> hide = boost::bind(&Inventory::mSetActive, inventory, false);
    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        Brio::SaveFunctionByName(out, hide);
    }
    const std::string bytes = stream.str();
    EXPECT_NE(bytes.find("Inventory::mSetActive"), std::string::npos);
    boost::function<void()> loaded;
    {
        Brio::BoundedIArchive in(bytes.data(), bytes.size());
        ASSERT_TRUE(Brio::LoadFunctionByName(in, loaded));
    }
    ASSERT_FALSE(loaded.empty());
    const ItemPtr key = Add("Key");
    loaded();
    EXPECT_TRUE(inventory->IsActive()) << "the loaded callback holds the loaded inventory";

    float seen = 0.0f;
    boost::function<void(float)> wrong = [&seen](float v) { seen = v; };
    // The same bytes are opened again, as the first archive has been read. The record is for
    // void() and this target takes a float, so the load returns false; calling the lambda
    // afterwards proves that it was kept.
    Brio::BoundedIArchive in(bytes.data(), bytes.size());
    EXPECT_FALSE(Brio::LoadFunctionByName(in, wrong));
    ASSERT_FALSE(wrong.empty()) << "a record of another signature leaves the callback as it was";
    wrong(2.0f);
    EXPECT_EQ(seen, 2.0f);
}
