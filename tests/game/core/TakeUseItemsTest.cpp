/*
 * Follows single items through a take-and-use screen: from the room into the inventory, onto the
 * cursor, and from there onto an object, into a slot or back. ItemsScreen logs refusal messages,
 * taken items and finished uses, while points and statistics arrive in the application's own log.
 * The fixture loads one room and makes it current before each test. With the inventory on, an item
 * from the room has to be picked twice to be held, with the flight to the inventory finished in
 * between; tests that want it on the cursor at once switch the inventory off.
 */
#include "framework/scene/ActiveObject.h"
#include "framework/scene/ObjectOwner.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "game/core/CoreTestSupport.h"
#include "game/core/HintTestSupport.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "support/RecordingRenderer.h"

namespace BrioTest {
namespace {

using Brio::ActiveObject;
using Brio::Item;
using Brio::TakeUseGamesBase;

class ItemsScreen : public TakeUseGamesBase {
public:
    explicit ItemsScreen(GameLog& log) : TakeUseGamesBase(Brio::GetGameApp()), mLog(&log) {}

    const char* GetClassName() const override { return "ItemsScreen"; }
    // Reports success without logging, so expected logs need no sound lines.
    bool PlaySoundNamed(const std::string&, int, double, bool, float, bool) override { return true; }
    // Records the text and shows nothing. ShowMessage is not replaced, so a message that a use
    // handler shows through it leaves no line in this log.
    float ShowMessageAutoTime(const std::string& textId, float) override
    {
        mLog->push_back("message " + textId);
        return 1.0f;
    }
    // Reads the held item at the moment of the call. A line "taken Key" therefore also shows that
    // the item was still held at that point, even if it moved on to the inventory right after.
    void OnItemTaken() override { mLog->push_back("taken " + (mHeldItem ? mHeldItem->GetName() : "-")); }
    // Two digits, answered and then returned: "finished 10" is a use that was answered with the
    // item not sent back.
    void OnUseFinished(bool answered, bool returned) override
    {
        mLog->push_back(std::string("finished ") + (answered ? "1" : "0") + (returned ? "1" : "0"));
    }

private:
    GameLog* mLog;
};

class TakeUseItemsTest : public CoreTest {
protected:
    TakeUseItemsTest()
    {
        app.properties = {{"COMBO_LENGTH", 0}, {"COMBO_DIVIDER", 3}, {"COMBO_POINTS", 10},
                          {"CORRECT_ACTION_POINTS", 50}};
        // SlotDef leaves out HintTime so that the slot's default shows, and the Gears clip has a
        // child so that a test can see it being cleared.
        const std::string path = folder.Write(
            "room.xml",
            "<scene><root><clip name=\"Gears\"><clip name=\"G1\"/></clip>"
            "<clip name=\"Shelf\" transx=\"50\" transy=\"60\"/></root><variables>"
            "<var name=\"DefaultCantUse\" value=\"TXT_CANT\"/>"
            "<struct name=\"SlotDef\" Width=\"64\" Height=\"50\" ItemShiftX=\"3\" ItemShiftY=\"-4\""
            " SnapItem=\"0\" Context=\"TXT_SLOT\" Hint=\"TXT_SHELF\"/></variables></scene>");
        EXPECT_TRUE(room.scene->LoadFile(path));
        screen = std::make_unique<ItemsScreen>(log);
        screen->SetCurrentSubGame(&room);
        screen->OnSceneReady(false);
        player->GetStatsCollector()->AttachGame(screen.get());
    }

    // The items flying to the inventory reach their places.
    void Land()
    {
        // 100 steps of 0.1 s give a flight 10 s to arrive.
        for (int i = 0; i < 100; ++i)
            screen->GetInventory()->UpdateFlights(0.1f);
    }

    // An item lying in the room at (x, y).
    boost::shared_ptr<Item> PutInRoom(const char* name, float x, float y)
    {
        // The owner and the hit widget are set before the item joins the room. The widget's id is
        // the item's id plus kHitWidgetIdOffset, which is how the tests turn an item into a click.
        auto item = Item::Create(name, nullptr, room.scene, &sceneImage, &iconImage, &slotImage, "", "");
        item->SetOwner(screen.get());
        item->CreateHitWidget(false);
        EXPECT_TRUE(screen->AddObjectAt(item, x, y, false));
        return item;
    }

    std::vector<std::string> Points() const { return EntriesOf(app.log, "hud.AddPoints"); }

    // The order matters at destruction: members go in reverse, so the screen is destroyed first,
    // while the room, the images and the log it refers to still exist.
    GameLog log;
    SizedImage sceneImage{40, 30};
    SizedImage iconImage{20, 20};
    SizedImage slotImage{30, 40};
    TakeUseGamesBase::sSubGame room;
    std::unique_ptr<ItemsScreen> screen;
};

TEST_F(TakeUseItemsTest, AnItemPickedFromTheSceneGoesIntoTheInventoryWithPoints)
{
    const auto key = PutInRoom("Key", 100, 100);
    // One pick does it all here: the item is taken, scored with 50 points and passed on to the
    // inventory, which leaves the cursor empty.
    EXPECT_TRUE(screen->PickItemByWidgetId(key->GetId() + Brio::kHitWidgetIdOffset));
    EXPECT_FALSE(screen->GetHeldItem());
    EXPECT_EQ(key->GetState(), Item::kInInventory);
    EXPECT_EQ(key->GetContainer(), boost::static_pointer_cast<Brio::ItemContainer>(screen->GetInventory()));
    EXPECT_EQ(Points(), (GameLog{"hud.AddPoints 50"}));
    EXPECT_EQ(screen->GetComboCounter(), 1);
    EXPECT_EQ(screen->GetIdleCountdown(), TakeUseGamesBase::kIdleSeconds);
    EXPECT_EQ(log, (GameLog{"taken Key"}));

    // Taken out of the inventory: on the cursor, no points, the combo left alone.
    log.clear();
    Land();
    // The same call as for an item in the room, but the source decides the result: out of the
    // inventory the item stays on the cursor and earns nothing, so moving it in and out cannot
    // collect points.
    EXPECT_TRUE(screen->PickItem(key.get()));
    EXPECT_EQ(screen->GetHeldItem(), key);
    EXPECT_TRUE(key->IsPicked());
    EXPECT_EQ(Points().size(), 1u);
    EXPECT_EQ(screen->GetComboCounter(), 1);

    // The right button returns it.
    screen->ButtonPress(key->GetId() + Brio::kHitWidgetIdOffset, 1, 1);
    EXPECT_FALSE(screen->GetHeldItem());
    EXPECT_EQ(key->GetContainer(), boost::static_pointer_cast<Brio::ItemContainer>(screen->GetInventory()));
    EXPECT_FALSE(room.scene->GetClip("_root.Gears.G1")) << "returning clears the gears";
}

TEST_F(TakeUseItemsTest, WithTheInventoryOffThePickedItemStaysOnTheCursorWithoutPoints)
{
    const auto key = PutInRoom("Key", 100, 100);
    screen->GetInventory()->mSetActive(false);
    EXPECT_TRUE(screen->PickItem(key.get()));
    EXPECT_EQ(screen->GetHeldItem(), key);
    EXPECT_EQ(key->GetState(), Item::kHeld);
    EXPECT_TRUE(Points().empty());
    EXPECT_EQ(screen->GetComboCounter(), 0);
    // With the inventory off there is nowhere to put the item already held, so a second pick has
    // to fail instead of replacing it.
    EXPECT_FALSE(screen->PickItem(PutInRoom("Coin", 10, 10).get())) << "an item is held and the inventory is off";

    EXPECT_FALSE(screen->PickItem(nullptr));
    key->SetPickable(false);
    screen->SetCurrentSubGame(nullptr);
    EXPECT_FALSE(screen->PickItemByWidgetId(key->GetId() + Brio::kHitWidgetIdOffset));
}

TEST_F(TakeUseItemsTest, UsingTheHeldItemScoresOrReturnsOrSaysItCannot)
{
    const auto chest = screen->MakeActiveObject("_root", "Chest", 300, 300, 60, 60, "", {});
    chest->SetUseHandler([](ActiveObject&, boost::shared_ptr<Item>& item) {
        if (item->GetName() != "Key")
            return Brio::USE_NOT_HANDLED;
        item.reset();
        return Brio::USE_CORRECT;
    });
    const auto key = PutInRoom("Key", 100, 100);
    const auto coin = PutInRoom("Coin", 150, 100);
    // Both picks go to the inventory and score, with combo counters 0 and 1, so each gives 50.
    // Both items must have landed before either is taken out again.
    screen->PickItem(key.get());
    screen->PickItem(coin.get());
    ASSERT_EQ(Points().size(), 2u);
    Land();

    // The coin on the chest: refused, the scene's text, the coin stays on the cursor.
    screen->PickItem(coin.get());
    ASSERT_EQ(screen->GetHeldItem(), coin);
    log.clear();
    coin->MoveTo(300, 300);
    // The result is true because an object was under the item, even though it did not take it.
    // "finished 00" says that nobody answered and that the item was not returned.
    EXPECT_TRUE(screen->UseHeldItem());
    EXPECT_EQ(log, (GameLog{"message TXT_CANT", "finished 00"}));
    EXPECT_EQ(screen->GetHeldItem(), coin);
    EXPECT_EQ(coin->GetTransform()->GetChildCount(), 0) << "its picture does not move";

    // Nothing under it: false, still held, its picture at rest.
    coin->MoveTo(700, 100);
    // False is kept for a use with no object under the item, which sets it apart from a refusal.
    EXPECT_FALSE(screen->UseHeldItem());
    EXPECT_EQ(screen->GetHeldItem(), coin);
    EXPECT_EQ(coin->GetTransform()->GetChildCount(), 0);
    screen->CancelDrag();
    Land();

    // The key on the chest with a left click: consumed, scored with the combo of two actions.
    screen->PickItem(key.get());
    key->MoveTo(300, 300);
    log.clear();
    // Button 0 on the chest's widget starts a use, where button 1 returned the item in the first
    // test. The handler empties the held item, so nothing is left on the cursor.
    screen->ButtonPress(chest->GetId() + Brio::kHitWidgetIdOffset, 0, 1);
    EXPECT_FALSE(screen->GetHeldItem());
    EXPECT_EQ(log, (GameLog{"finished 10"}));
    EXPECT_EQ(Points(), (GameLog{"hud.AddPoints 50", "hud.AddPoints 50", "hud.AddPoints 50"}));
    EXPECT_NE(FindInLog(app.log, "stats.OnCorrectItemAction ItemsScreen"), -1);
}

TEST_F(TakeUseItemsTest, OnlyAUseNobodyAnswersGetsTheScenesRefusal)
{
    enum Answer { kSilent, kOwnWords, kTakesTheItem, kRight, kNoAnswer };
    struct Case {
        const char* name;
        Answer answer;
        bool refusal; // the scene's text follows
    };
    const Case cases[] = {
        {"a silent refusal", kSilent, false},
        {"a refusal with its own words", kOwnWords, false},
        {"a wrong use that takes the item", kTakesTheItem, false},
        {"a right use", kRight, false},
        {"no answer", kNoAnswer, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, at the point the cup is moved to, with a handler that gives
        // the case's answer.
        const auto stand = screen->MakeActiveObject("_root", "Stand", 300, 300, 60, 60, "", {});
        stand->SetUseHandler([this, &c](ActiveObject&, boost::shared_ptr<Item>& item) {
            switch (c.answer) {
            case kSilent: return Brio::USE_WRONG;
            case kOwnWords: screen->ShowMessage("TXT_OWN", 3, 0.2f); return Brio::USE_WRONG;
            case kTakesTheItem: item.reset(); return Brio::USE_WRONG;
            case kRight: return Brio::USE_CORRECT;
            case kNoAnswer: break;
            }
            return Brio::USE_NOT_HANDLED;
        });
        screen->GetInventory()->mSetActive(false);
        const auto cup = PutInRoom("Cup", 100, 100);
        screen->PickItem(cup.get());
        cup->MoveTo(300, 300);
        log.clear();
        EXPECT_TRUE(screen->UseHeldItem());
        EXPECT_EQ(FindInLog(log, "message TXT_CANT") != -1, c.refusal);
        // The screen is shared by the cases, so each one cleans up. A cup still held would block
        // the next pick while the inventory is off, and an old stand would still lie under the
        // point. GetHeldItem gives access to the screen's own pointer, so resetting it drops the
        // item.
        screen->HideMessage();
        screen->GetHeldItem().reset();
        room.objects.clear();
    }

    // A slot that will not take the item refuses it without a word: it answered.
    const auto hook = screen->MakeItemSlot("_root", "Hook", 400, 200, nullptr, nullptr, "TXT_HOOK", {});
    ASSERT_TRUE(hook);
    // Made without images, the slot is given a size by hand so that the ring at (400, 200) is over
    // it.
    hook->SetSize(60, 60, false);
    hook->mLockSlot(true);
    const auto ring = PutInRoom("Ring", 100, 100);
    screen->PickItem(ring.get());
    ring->MoveTo(400, 200);
    log.clear();
    EXPECT_TRUE(screen->UseHeldItem());
    EXPECT_EQ(screen->GetHeldItem(), ring);
    EXPECT_EQ(log, (GameLog{"finished 10"}));
}

TEST_F(TakeUseItemsTest, TheSameAnswerToASecondUseClosesTheFirst)
{
    // Texts are laid out, so that a message knows the text it shows.
    FixedFont font;
    // Declared after the font it refers to, so that it is undone before the font is destroyed.
    ScopedHintFont fontScope(&font);
    const auto stand = screen->MakeActiveObject("_root", "Stand", 300, 300, 60, 60, "", {});
    stand->SetUseHandler([this](ActiveObject&, boost::shared_ptr<Item>&) {
        screen->ShowMessage("TXT_OWN", 3, 0.2f);
        return Brio::USE_WRONG;
    });
    screen->GetInventory()->mSetActive(false);
    const auto cup = PutInRoom("Cup", 100, 100);
    screen->PickItem(cup.get());
    cup->MoveTo(300, 300);
    EXPECT_TRUE(screen->UseHeldItem());
    screen->UpdateTime(0.5f);
    ASSERT_TRUE(screen->IsMessageVisible());
    EXPECT_EQ(screen->GetMessageHint().GetTextId(), "TXT_OWN");
    // The handler refuses without taking the cup, so it is still held and can be used again
    // without another pick.
    EXPECT_TRUE(screen->UseHeldItem());
    screen->UpdateTime(0.5f);
    EXPECT_FALSE(screen->IsMessageVisible()) << "the same text again closes it, as any same message does";
}

TEST_F(TakeUseItemsTest, NoUseOrReturnWhileItemUseIsNotAllowed)
{
    const auto key = PutInRoom("Key", 100, 100);
    screen->GetInventory()->mSetActive(false);
    screen->PickItem(key.get());
    screen->SetItemUseAllowed(false);
    EXPECT_FALSE(screen->UseHeldItem());
    EXPECT_FALSE(screen->CancelDrag());
    // Does nothing while use is not allowed: the item stays held and the inventory stays off.
    screen->ReturnHeldItem();
    EXPECT_EQ(screen->GetHeldItem(), key);
    EXPECT_FALSE(screen->GetInventory()->IsActive()) << "the inventory's flags come back";

    screen->SetItemUseAllowed(true);
    // Once use is allowed the item goes back although the inventory is off, and the inventory is
    // off again afterwards.
    screen->ReturnHeldItem();
    EXPECT_FALSE(screen->GetHeldItem());
    EXPECT_FALSE(screen->GetInventory()->IsActive());
}

TEST_F(TakeUseItemsTest, AnItemPutInASlotAnswersTheUse)
{
    const auto slot = screen->MakeItemSlot("_root", "Hook", 400, 200, nullptr, nullptr, "TXT_HOOK", {});
    ASSERT_TRUE(slot);
    // A slot is kept in two lists, among the room's slots and among its objects; the second is
    // where the use walk finds it.
    EXPECT_EQ(room.itemSlots.size(), 1u);
    EXPECT_EQ(room.objects.back(), slot);
    slot->SetSize(60, 60, false);
    const auto key = PutInRoom("Key", 100, 100);
    screen->PickItem(key.get());
    Land();
    screen->PickItem(key.get());
    key->MoveTo(400, 200);
    EXPECT_TRUE(screen->UseHeldItem());
    EXPECT_EQ(slot->GetItem(), key);

    // Hidden with the sub-view it belongs to.
    screen->HideSubGameObjects(true);
    // Holds as soon as one of the four conditions is false, so it does not fix which part of the
    // slot hiding switches off.
    EXPECT_FALSE(slot->IsActive() && key->IsActive() && slot->GetButton() && slot->GetButton()->IsVisible());
}

TEST_F(TakeUseItemsTest, ItemSlotsComeFromTheirDescription)
{
    const auto shelf = screen->CreateItemSlot("_root", "Shelf", "SlotDef", nullptr, nullptr, {});
    ASSERT_TRUE(shelf);
    EXPECT_EQ(shelf->GetWidth(), 64);
    EXPECT_EQ(shelf->GetHeight(), 50);
    // SlotDef names no hint time, so this is the default for slots.
    EXPECT_EQ(shelf->GetHintTime(), 6);
    EXPECT_EQ(shelf->GetHintText(), "TXT_SHELF");
    EXPECT_EQ(shelf->GetTooltipText(), "TXT_SLOT");
    EXPECT_FALSE(shelf->GetSnapItem());
    EXPECT_EQ(shelf->GetItemShift().x, 3.0f);
    EXPECT_EQ(shelf->GetItemShift().y, -4.0f);
    EXPECT_EQ(shelf->GetPosition().x, 50.0f);
    EXPECT_EQ(shelf->GetPosition().y, 60.0f);

    // Neither the description nor a clip named Plain exists, yet a slot is made, 32 wide and with
    // snapping on.
    const auto plain = screen->CreateItemSlot("_root", "Plain", "NoSuchDef", nullptr, nullptr, {});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetWidth(), 32);
    EXPECT_TRUE(plain->GetSnapItem());
    EXPECT_EQ(room.itemSlots.size(), 2u);

    screen->SetCurrentSubGame(nullptr);
    EXPECT_FALSE(screen->CreateItemSlot("_root", "Other", "SlotDef", nullptr, nullptr, {}));
}

TEST_F(TakeUseItemsTest, ItemsOfMissingImagesAreNotMade)
{
    // All three ways of making an item return an empty pointer when its images cannot be found.
    EXPECT_FALSE(screen->CreateItemByName("Key", "Tool", "NoSuchDef"));
    EXPECT_FALSE(screen->CreateItemRef("Key", "Tool", "NoSuchDef"));
    EXPECT_FALSE(screen->CreateItemAt("Key", "Tool", "NoSuchDef", 10, 10));
}

TEST_F(TakeUseItemsTest, ClearingTheSceneDropsTheHeldItemAndEmptiesTheInventory)
{
    const auto key = PutInRoom("Key", 100, 100);
    const auto coin = PutInRoom("Coin", 150, 100);
    screen->PickItem(key.get());
    Land();
    // Switched off after the key is stored, so that the coin stays on the cursor and ClearScene
    // meets one stored and one held item. The key alone was scored, hence the combo of 1 at the
    // end, which clearing keeps while it turns the inventory back on.
    screen->GetInventory()->mSetActive(false);
    screen->PickItem(coin.get());
    ASSERT_EQ(screen->GetHeldItem(), coin);
    screen->ClearScene();
    EXPECT_FALSE(screen->GetHeldItem());
    EXPECT_FALSE(screen->GetInventory()->ContainsItem(key->GetId()));
    EXPECT_TRUE(screen->GetInventory()->IsActive());
    EXPECT_EQ(screen->GetComboCounter(), 1);
}

} // namespace
} // namespace BrioTest
