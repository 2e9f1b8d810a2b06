// Item slots: accepting, swapping, telling the right item, the callbacks' order, locking,
// snapping, the conditions, and the archive form.
#include "ItemTestSupport.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "game/items/ItemCondition.h"
#include "game/items/ItemSlot.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>

#include <sstream>

namespace BrioTest {

// What a location hears from its slots; saved with the game.
class SlotListener {
public:
    virtual ~SlotListener() = default;

    // Entries read like "listener correct Hook Owl in"; the tests compare these strings whole, so
    // the wording and spaces matter.
    void mCorrectChanged(Brio::ItemSlot& slot, boost::shared_ptr<Brio::Item>& item, bool in)
    {
        Calls().push_back(label + " correct " + slot.GetName() + " " + item->GetName() + (in ? " in" : " out"));
    }
    void mChanged(Brio::ItemSlot& slot, boost::shared_ptr<Brio::Item>& item, bool in)
    {
        Calls().push_back(label + " changed " + slot.GetName() + " " + item->GetName() + (in ? " in" : " out"));
        // Rejects one change only: the flag is cleared here, so a later change on any slot passes
        // again. The rejection happens inside the callback, when the slot has already taken the
        // item.
        if (rejectNext) {
            slot.SetRejected(true);
            rejectNext = false;
        }
    }
    // Accepts by the start of the name: "KeyRed" passes, "Owl" does not.
    bool mAcceptsKeys(const boost::shared_ptr<Brio::Item>& item) { return item->GetName().find("Key") == 0; }

    // Only the label is stored, so a loaded listener can be told apart by it and starts with
    // rejectNext false.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & label;
    }

    // What every listener heard, in order.
    static std::vector<std::string>& Calls()
    {
        // Shared by every listener, so the tests also hear one that was created by loading an
        // archive and to which they hold no pointer.
        static std::vector<std::string> calls;
        return calls;
    }

    std::string label = "listener";
    bool rejectNext = false;
};

} // namespace BrioTest

// The export macro has to stand at global scope and after the archive headers, or the type is not
// registered for those archives.
BOOST_CLASS_EXPORT_GUID(BrioTest::SlotListener, "SlotListener")

using namespace BrioTest;
using Brio::Item;
using Brio::ItemSlot;
using ItemPtr = boost::shared_ptr<Item>;
using SlotPtr = boost::shared_ptr<ItemSlot>;
using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

namespace {

// Gives the three methods names, so that callbacks bound to them can be saved in a slot's archive
// and found again on loading.
const Brio::nsFunctionInfo::FunctionInfoTable gListenerFunctions("SlotListener", {
    {"mCorrectChanged", &SlotListener::mCorrectChanged},
    {"mChanged", &SlotListener::mChanged},
    {"mAcceptsKeys", &SlotListener::mAcceptsKeys},
});

class ItemSlotTest : public ItemTest {
protected:
    // The slot lies at 300,200, well away from the items that Held places at 10,10, so a test can
    // see whether an item was moved.
    SlotPtr MakeSlot(const char* name = "Hook")
    {
        SlotPtr slot = ItemSlot::Create(name, nullptr, {});
        slot->SetOwner(screen.get());
        slot->SetPosition(300, 200);
        slot->SetSize(40, 40, false);
        return slot;
    }
    // The bound functions hold a shared pointer to the listener, so it lives at least as long as
    // the slot keeps its callbacks.
    void Listen(const SlotPtr& slot)
    {
        slot->SetOnCorrectItemChanged(boost::bind(&SlotListener::mCorrectChanged, listener, _1, _2, _3));
        slot->SetOnItemChanged(boost::bind(&SlotListener::mChanged, listener, _1, _2, _3));
    }
    // Becoming held logs a pick sound, so tests that compare events call Take() after this.
    ItemPtr Held(const char* name, const char* type = "")
    {
        ItemPtr item = MakeItem(name, 10, 10);
        item->SetType(type);
        item->SetState(Item::kHeld);
        return item;
    }
    // Returns the entries and empties the shared log in one step. A bare call discards what the
    // setup caused.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        calls.swap(SlotListener::Calls());
        return calls;
    }

    // Only the pointer is const; tests still change the listener's label and its rejectNext flag.
    const boost::shared_ptr<SlotListener> listener = boost::make_shared<SlotListener>();
};

} // namespace

TEST_F(ItemSlotTest, ConditionsTestNameOrTypeWhole)
{
    const ItemPtr figure = MakeItem("Owl");
    figure->SetType("Figure");
    struct Case {
        boost::shared_ptr<Brio::ItemCondition> condition;
        bool result;
    };
    // The match is on the whole text and on case, so "owl" and "Ow" both fail for "Owl". Each
    // condition looks at its own field: the name condition fails on the type "Figure", and the
    // type condition on the name "Owl".
    const Case cases[] = {
        {boost::make_shared<Brio::ItemNameCondition>("Owl"), true},
        {boost::make_shared<Brio::ItemNameCondition>("owl"), false},
        {boost::make_shared<Brio::ItemNameCondition>("Ow"), false},
        {boost::make_shared<Brio::ItemNameCondition>("Figure"), false},
        {boost::make_shared<Brio::ItemTypeCondition>("Figure"), true},
        {boost::make_shared<Brio::ItemTypeCondition>("Owl"), false},
        {boost::make_shared<Brio::ItemTypeCondition>(""), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.condition->Test(figure), c.result)
            << static_cast<const Brio::ItemStringCondition&>(*c.condition).GetText();
    // A missing item must give false, not be dereferenced.
    EXPECT_FALSE(Brio::ItemNameCondition("").Test(nullptr));
    EXPECT_FALSE(Brio::ItemTypeCondition("").Test(nullptr));
}

TEST_F(ItemSlotTest, PuttingAnItemAsksTheTestsAndTellsTheLocation)
{
    using Brio::eUseResult;
    // taken and use are separate because a put can succeed and still be wrong; calls lists what
    // the listener hears, in order.
    struct Case {
        const char* what;
        std::function<void(ItemSlot&)> setUp;
        const char* item;
        bool taken;
        eUseResult use;
        std::vector<std::string> calls;
    };
    // An accept condition, an accept test or a lock keeps the item out and causes no callbacks.
    // The correct condition only judges an item that is let in: with "Cat" wanted, "Owl" is taken,
    // gives USE_WRONG and skips the correct callback. A callback that rejects the put turns the
    // result to USE_WRONG, but the item stays in the slot.
    const Case cases[] = {
        {"no correct condition: any item is correct", [](ItemSlot&) {}, "Owl", true, Brio::USE_CORRECT,
         {"listener correct Hook Owl in", "listener changed Hook Owl in"}},
        {"the type is correct", [](ItemSlot& s) { s.SetCorrectCondition(boost::make_shared<Brio::ItemTypeCondition>("Figure")); },
         "Owl", true, Brio::USE_CORRECT, {"listener correct Hook Owl in", "listener changed Hook Owl in"}},
        {"taken but wrong", [](ItemSlot& s) { s.SetCorrectCondition(boost::make_shared<Brio::ItemNameCondition>("Cat")); },
         "Owl", true, Brio::USE_WRONG, {"listener changed Hook Owl in"}},
        {"the accept condition refuses", [](ItemSlot& s) { s.SetAcceptCondition(boost::make_shared<Brio::ItemNameCondition>("Cat")); },
         "Owl", false, Brio::USE_WRONG, {}},
        {"the accept test refuses", [this](ItemSlot& s) { s.SetAcceptTest(boost::bind(&SlotListener::mAcceptsKeys, listener, _1)); },
         "Owl", false, Brio::USE_WRONG, {}},
        {"the accept test takes", [this](ItemSlot& s) { s.SetAcceptTest(boost::bind(&SlotListener::mAcceptsKeys, listener, _1)); },
         "KeyRed", true, Brio::USE_CORRECT, {"listener correct Hook KeyRed in", "listener changed Hook KeyRed in"}},
        {"locked", [](ItemSlot& s) { s.mLockSlot(true); }, "Owl", false, Brio::USE_WRONG, {}},
        {"inactive", [](ItemSlot& s) { s.mSetActive(false); }, "Owl", false, Brio::USE_NOT_HANDLED, {}},
        {"rejected by a callback", [this](ItemSlot&) { listener->rejectNext = true; }, "Owl", true, Brio::USE_WRONG,
         {"listener correct Hook Owl in", "listener changed Hook Owl in"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh slot for each case keeps locks, conditions and items from carrying over.
        const SlotPtr slot = MakeSlot();
        Listen(slot);
        c.setUp(*slot);
        const ItemPtr item = Held(c.item, "Figure");
        // Use takes its argument by reference and empties it on success, so item keeps a second
        // pointer for the checks.
        ItemPtr offered = item;
        // Drops the pick sound that Held caused, leaving only the events of the put.
        Take();
        const eUseResult result = slot->Use(offered);
        // An inactive slot's own use handler does not answer, and neither does the put.
        EXPECT_EQ(result, c.use == Brio::USE_NOT_HANDLED ? Brio::USE_WRONG : c.use);
        EXPECT_EQ(Calls(), c.calls);
        if (c.taken) {
            EXPECT_FALSE(offered);
            EXPECT_EQ(slot->GetItem(), item);
            EXPECT_EQ(item->GetState(), Item::kInSlot);
            EXPECT_EQ(item->GetContainer(), boost::shared_ptr<Brio::ItemContainer>(slot));
            EXPECT_TRUE(slot->ContainsItem(item->GetId()));
            // The correct item's effect, also when a callback rejects the put afterwards.
            EventLog expected{"sound SND_DROP"};
            // Two calls mean that the correct callback ran as well. The effect appears at the
            // item's own 10,10 because this slot does not snap.
            if (c.calls.size() == 2)
                expected.push_back("particles PARTICLE_COMMON_ITEM_PICK_UP at 10,10");
            EXPECT_EQ(Take(), expected);
        } else {
            EXPECT_EQ(offered, item) << "the caller keeps the item";
            EXPECT_EQ(item->GetState(), Item::kHeld);
            EXPECT_FALSE(slot->GetItem());
            EXPECT_FALSE(item->GetContainer());
        }
    }
}

TEST_F(ItemSlotTest, AnItemInAnotherContainerIsRefused)
{
    const SlotPtr first = MakeSlot("First");
    const SlotPtr second = MakeSlot("Second");
    ItemPtr item = Held("Owl");
    const ItemPtr kept = item;
    ASSERT_TRUE(first->PutItem(item));
    // The successful put emptied the variable, so the same item has to be put back into it for the
    // second try.
    item = kept;
    // The second slot is empty and unlocked, so the refusal comes from the item still belonging to
    // the first.
    EXPECT_FALSE(second->PutItem(item));
    EXPECT_EQ(item, kept);
}

TEST_F(ItemSlotTest, ASwapHandsTheOldItemBackAfterItsCallbacks)
{
    const SlotPtr slot = MakeSlot();
    Listen(slot);
    ItemPtr owl = Held("Owl");
    const ItemPtr owlKept = owl;
    ASSERT_TRUE(slot->PutItem(owl));
    // Discards the entries of the first put, so the final comparison covers only the swap.
    Calls();

    ItemPtr cat = Held("Cat");
    const ItemPtr catKept = cat;
    // Without swapping, an occupied slot refuses and leaves the caller's pointer as it was.
    EXPECT_FALSE(slot->PutItem(cat)) << "occupied, no swap";
    EXPECT_EQ(cat, catKept);

    slot->SetSwap(true);
    // The reference works both ways here: it carries the cat in and the owl out.
    EXPECT_TRUE(slot->PutItem(cat));
    EXPECT_EQ(cat, owlKept) << "the caller now holds the old item";
    EXPECT_EQ(owlKept->GetState(), Item::kHeld);
    EXPECT_FALSE(owlKept->GetContainer());
    EXPECT_EQ(slot->GetItem(), catKept);
    // Both "out" entries come before both "in" entries, so a listener that tracks the contents
    // never hears of two items at once.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"listener correct Hook Owl out", "listener changed Hook Owl out",
                                                 "listener correct Hook Cat in", "listener changed Hook Cat in"}));
}

TEST_F(ItemSlotTest, TakingOutTellsTheCorrectCallbackOnlyForTheCorrectItem)
{
    struct Case {
        const char* item;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"Owl", {"listener correct Hook Owl out", "listener changed Hook Owl out"}},
        {"Cat", {"listener changed Hook Cat out"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const SlotPtr slot = MakeSlot();
        Listen(slot);
        slot->SetCorrectCondition(boost::make_shared<Brio::ItemNameCondition>("Owl"));
        ItemPtr item = Held(c.item);
        const ItemPtr kept = item;
        // The cat goes in too, since only a correct condition is set and that does not refuse
        // items.
        slot->PutItem(item);
        Calls();
        Take();
        const ItemPtr taken = slot->TakeItem(kept->GetId());
        ASSERT_EQ(taken, kept);
        EXPECT_EQ(taken->GetState(), Item::kHeld);
        // Leaving the slot makes the item held, which gives the pick sound.
        EXPECT_EQ(Take(), (EventLog{"sound SND_PICK"}));
        EXPECT_FALSE(taken->GetContainer());
        EXPECT_FALSE(slot->GetItem());
        // Taking the item out does not reset the flag: it stays true after the owl and false after
        // the cat. Code that asks IsCorrect must not read it as a sign that the slot is full.
        EXPECT_EQ(slot->IsCorrect(), std::string(c.item) == "Owl") << "kept after the item left";
        EXPECT_EQ(Calls(), c.calls);
        // The slot is empty now, so asking for the same id again gives null.
        EXPECT_FALSE(slot->TakeItem(kept->GetId()));
    }
}

TEST_F(ItemSlotTest, LockedOrInactiveSlotsKeepTheirItemButCodeCanStillRemoveIt)
{
    // Both ways of closing a slot must behave alike, so one body checks them.
    for (const bool lock : {true, false}) {
        SCOPED_TRACE(lock ? "locked" : "inactive");
        const SlotPtr slot = MakeSlot();
        Listen(slot);
        ItemPtr item = Held("Owl");
        const ItemPtr kept = item;
        ASSERT_TRUE(slot->PutItem(item));
        Calls();
        if (lock)
            slot->mLockSlot(true);
        else
            slot->mSetActive(false);
        // Taking by id and taking without one are both refused, and the item stays where it is.
        EXPECT_FALSE(slot->TakeItem(kept->GetId()));
        EXPECT_FALSE(slot->TakeItem());
        EXPECT_TRUE(slot->ContainsItem(kept->GetId()));
        // An id that is not in the slot removes nothing and reports false.
        EXPECT_FALSE(slot->RemoveItem(kept->GetId() + 1));
        // RemoveItem ignores the lock and the inactive flag. It clears the item's container but
        // leaves its state, so a caller has to set the next state itself.
        EXPECT_TRUE(slot->RemoveItem(kept->GetId()));
        EXPECT_EQ(kept->GetState(), Item::kInSlot) << "no state change";
        EXPECT_FALSE(kept->GetContainer());
        EXPECT_EQ(Calls(), std::vector<std::string>{}) << "no callbacks";
    }
}

TEST_F(ItemSlotTest, SnappedItemsSitOnTheSlotAndFollowIt)
{
    const SlotPtr slot = MakeSlot();
    slot->SetSnapItem(true);
    slot->SetItemShift(Brio::BrioVector2(5, -10));
    // The item counts as correct here, as no condition is set, so without this the pick-up effect
    // would join the drop sound.
    slot->SetParticleOnCorrect(false);
    Listen(slot);
    ItemPtr item = Held("Owl");
    const ItemPtr kept = item;
    Take();
    ASSERT_TRUE(slot->PutItem(item));
    EXPECT_EQ(Take(), (EventLog{"sound SND_DROP"})) << "no particle effect";
    // The shift is added when the item is put in: 300 + 5 and 200 - 10.
    EXPECT_EQ(kept->GetPosition(), Brio::BrioVector2(305, 190));
    // Moving the slot places the item at the new position itself, 400,250 and not 405,240.
    slot->SetPosition(400, 250);
    EXPECT_EQ(kept->GetPosition(), Brio::BrioVector2(400, 250)) << "without the shift";

    // Hiding the slot hides the item it holds as well.
    slot->SetHidden(true);
    EXPECT_FALSE(slot->IsVisible());
    EXPECT_FALSE(kept->IsVisible());
}

TEST_F(ItemSlotTest, TheSlotDrawsItsItem)
{
    const SlotPtr slot = MakeSlot();
    ItemPtr item = Held("Owl");
    ASSERT_TRUE(slot->PutItem(item));
    Brio::Graphics g;
    renderer->ClearLog();
    // The slot adds no picture of its own: the single draw is the item's slot image.
    slot->DrawByOwner(g);
    EXPECT_EQ(renderer->draws.size(), 1u);
    EXPECT_EQ(renderer->draws.front().image, &slotImage);
    // An inactive slot does not draw its item either.
    slot->mSetActive(false);
    renderer->ClearLog();
    slot->DrawByOwner(g);
    EXPECT_TRUE(renderer->draws.empty());
}

TEST_F(ItemSlotTest, ASavedSlotComesBackWithItsItemConditionsAndCallbacks)
{
    SlotPtr slot = MakeSlot();
    Listen(slot);
    slot->SetAcceptTest(boost::bind(&SlotListener::mAcceptsKeys, listener, _1));
    slot->SetAcceptCondition(boost::make_shared<Brio::ItemTypeCondition>("Tool"));
    slot->SetCorrectCondition(boost::make_shared<Brio::ItemNameCondition>("KeyRed"));
    slot->SetSwap(true);
    slot->SetItemShift(Brio::BrioVector2(3, 4));
    ItemPtr item = Held("KeyRed", "Tool");
    ASSERT_TRUE(slot->PutItem(item));
    Calls();
    // The lock has to come after the put, because a locked slot would refuse the item.
    slot->mLockSlot(true);
    // The archive stores the label "saved". The live listener is renamed below, so the later calls
    // show which of the two was reached.
    listener->label = "saved";

    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        out << slot;
    }
    const std::string bytes = stream.str();
    // Letting go of the original first means that what is checked below comes from the bytes.
    slot.reset();
    listener->label = "live";

    SlotPtr loaded;
    {
        Brio::BoundedIArchive in(bytes.data(), bytes.size());
        in >> loaded;
        in.CheckInStep();
        EXPECT_EQ(in.Remaining(), 0u);
    }
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->IsLocked());
    EXPECT_TRUE(loaded->IsCorrect());
    EXPECT_TRUE(loaded->GetSwap());
    EXPECT_EQ(loaded->GetItemShift(), Brio::BrioVector2(3, 4));
    // The test sets no particle id, so this is the slot's default coming back.
    EXPECT_EQ(loaded->GetParticleId(), "PARTICLE_COMMON_ITEM_PICK_UP");
    ASSERT_TRUE(loaded->GetItem());
    EXPECT_EQ(loaded->GetItem()->GetName(), "KeyRed");
    EXPECT_EQ(loaded->GetItem()->GetState(), Item::kInSlot);
    // The link back from the item must lead to the loaded slot itself.
    EXPECT_EQ(loaded->GetItem()->GetContainer(), boost::shared_ptr<Brio::ItemContainer>(loaded));
    // The slot stores conditions by their base type; the cast shows that the exact class was
    // restored, not just the text.
    const auto* accept = dynamic_cast<const Brio::ItemTypeCondition*>(loaded->GetAcceptCondition().get());
    ASSERT_TRUE(accept);
    EXPECT_EQ(accept->GetText(), "Tool");
    const auto* correct = dynamic_cast<const Brio::ItemNameCondition*>(loaded->GetCorrectCondition().get());
    ASSERT_TRUE(correct);
    EXPECT_EQ(correct->GetText(), "KeyRed");
    ASSERT_FALSE(loaded->GetAcceptTest().empty());
    ASSERT_FALSE(loaded->GetOnItemChanged().empty());

    // Unlocking comes first, since a locked slot gives nothing out.
    loaded->mLockSlot(false);
    ItemPtr taken = loaded->TakeItem();
    ASSERT_TRUE(taken);
    // "KeyRed" meets the restored correct condition, so the correct callback speaks as well as the
    // general one.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"saved correct Hook KeyRed out", "saved changed Hook KeyRed out"}))
        << "the callbacks hold the listener that was saved";
}

TEST_F(ItemSlotTest, LockingIsSavedByName)
{
    const SlotPtr slot = MakeSlot();
    // Binds the slot's shared pointer and the argument true, so both have to be stored along with
    // the name.
    boost::function<void()> lock = boost::bind(&ItemSlot::mLockSlot, slot, true);
    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        Brio::SaveFunctionByName(out, lock);
    }
    const std::string bytes = stream.str();
    // The class and method name stand as plain text in the bytes, so renaming either one would
    // change the saved form.
    EXPECT_NE(bytes.find("ItemSlot::mLockSlot"), std::string::npos);
    boost::function<void()> loaded;
    Brio::BoundedIArchive in(bytes.data(), bytes.size());
    ASSERT_TRUE(Brio::LoadFunctionByName(in, loaded));
    EXPECT_FALSE(loaded.empty());
}
