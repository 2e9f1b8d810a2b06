// The take-and-use screen with a scene file: the objects of its "HoItem" and "item" elements and
// of its descriptions, with real images, and a room played with mouse clicks through the
// widget manager.
#include "HintTestSupport.h"
#include "TakeUseTestSupport.h"

#include "framework/input/InputManager.h"
#include "framework/input/WidgManInputListener.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ObjectDesc.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/MinigamePointer.h"
#include "game/hints/HintRules.h"
#include "game/items/Inventory.h"
#include "game/items/ItemCondition.h"
#include "game/items/ItemSlot.h"
#include "support/TgaFile.h"

#include <boost/make_shared.hpp>

#include <vector>

namespace BrioTest {
namespace {

using Brio::BaseObject;
using Brio::HiddenObjectsList;
using Brio::Item;
using Brio::TakeUseGamesBase;

// The variables come before the root: the items of the root read their descriptions while
// the file is read.
const char* const kHoScene =
    "<scene><variables>"
    "<struct name=\"KeyDef\" Lay=\"IMAGE_KEY\" Icon=\"IMAGE_KEY_ICON\" Tex=\"IMAGE_KEY_SLOT\" Hint=\"TXT_KEY\""
    " Context=\"CTX_KEY\" PickSound=\"SND_KEY\" GatherSound=\"SND_GATHER\" Glimmering=\"0\"/>"
    "<struct name=\"LostDef\" Lay=\"IMAGE_NONE\" Icon=\"IMAGE_KEY_ICON\" Tex=\"IMAGE_KEY_SLOT\"/>"
    "<struct name=\"ActiveObjectDef\" Width=\"64\" Height=\"48\" HintTime=\"4\" Hint=\"TXT_CHEST\""
    " Context=\"CTX_CHEST\" ClickSound=\"SND_CHEST\" HitImage=\"IMAGE_HIT\" OverImage=\"IMAGE_HIT\""
    " OnImage=\"IMAGE_HIT\" Glimmering=\"1\"/>"
    "<struct name=\"SlotDef\" Width=\"50\" Height=\"40\" HintTime=\"3\" Hint=\"TXT_TABLE\" Context=\"CTX_TABLE\""
    " ItemShiftX=\"2\" ItemShiftY=\"-3\" SnapItem=\"0\"/>"
    "<struct name=\"ExitDef\" Image=\"IMAGE_HIT\" OverImage=\"IMAGE_HIT\" OnImage=\"IMAGE_HIT\" Text=\"TXT_EXIT\""
    " Context=\"CTX_EXIT\" UseMask=\"0\" ID=\"42\"/>"
    "</variables><library><clip name=\"Minigame0\"/></library><root>"
    "<clip name=\"Shelf\" transx=\"120\" transy=\"340\">"
    "<HoItem name=\"Shell1\" Path=\"IMAGE_SHELL\" HoList=\"Beach\" InvNameID=\"HO_SHELL\" PickUpSnd=\"SND_SHELL\""
    " HintID=\"TXT_SHELL\" bEnabled=\"1\" transx=\"10\" transy=\"5\"/>"
    "</clip>"
    "<HoItem name=\"Shell2\" Path=\"IMAGE_SHELL\" HoList=\"Beach\" InvNameID=\"HO_SHELL\" transx=\"300\""
    " transy=\"200\"/>"
    "<HoItem name=\"Star\" Path=\"IMAGE_SHELL\" UnhiddenImg=\"IMAGE_KEY_ICON\" HoList=\"Beach\" InvNameID=\"HO_STAR\""
    " transx=\"320\" transy=\"210\"/>"
    "<HoItem name=\"Coin\" Path=\"IMAGE_SHELL\" HoList=\"Drawer\" InvNameID=\"HO_COIN\" transx=\"500\" transy=\"90\"/>"
    "<HoItem name=\"Ghost\" Path=\"IMAGE_NONE\" HoList=\"Beach\" InvNameID=\"HO_GHOST\"/>"
    "<item name=\"Key\" def=\"KeyDef\" type=\"key\" transx=\"200\" transy=\"150\"/>"
    "<item name=\"Rope\" def=\"KeyDef\" type=\"rope\" bEnabled=\"0\" bNoMaskCollision=\"1\"/>"
    "<item name=\"Lost\" def=\"LostDef\" type=\"lost\"/>"
    "<clip name=\"Chest\" transx=\"600\" transy=\"400\"/>"
    "<clip name=\"Entry\" transx=\"600\" transy=\"400\"/>"
    "<clip name=\"Entry2\" transx=\"600\" transy=\"400\"/>"
    "<clip name=\"Table\" transx=\"700\" transy=\"500\"/>"
    "</root></scene>";

// A location of one room read from a scene file, with a table that takes the key.
class RoomLocation : public TakeUseGamesBase {
public:
    RoomLocation() : TakeUseGamesBase(Brio::GetGameApp()) { AddSubGame(&room); }

    const char* GetClassName() const override { return "RoomLocation"; }
    bool PlaySoundNamed(const std::string& id, int, double, bool, float, bool) override
    {
        sounds.push_back(id);
        return true;
    }

    // Reads the room and makes the table; false when the file does not read.
    bool Build(const std::string& sceneFile)
    {
        // The scene's owner makes the items while the file is being read, so the room is made
        // current and the owner set before LoadFile. A scene without an owner yields only its
        // clips.
        SetCurrentSubGame(&room);
        room.scene->SetOwner(this);
        if (!room.scene->LoadFile(sceneFile))
            return false;
        // One condition object fills both condition arguments of the slot, and it is given the
        // item's name "Key", not its type "key". The empty function leaves the slot with no
        // handler to run.
        const auto key = boost::make_shared<Brio::ItemNameCondition>("Key");
        table = CreateItemSlot("_root", "Table", "SlotDef", key, key,
                               boost::function<void(Brio::ItemSlot&, boost::shared_ptr<Item>&, bool)>());
        GoToSubGame(&room);
        OnSceneReady(false);
        return static_cast<bool>(table);
    }

    sSubGame room;
    boost::shared_ptr<Brio::ItemSlot> table;
    GameLog sounds;
};

class TakeUseSceneTest : public CoreTest {
protected:
    TakeUseSceneTest() : pixels(*system), fontScope(&font)
    {
        // With these values an action earns counter / 1 * 10 + 50 points, where the counter holds
        // the combo actions before it: 50 for the first, 60 for the second, 110 together.
        app.properties = {{"COMBO_LENGTH", 0}, {"COMBO_DIVIDER", 1}, {"COMBO_POINTS", 10},
                          {"CORRECT_ACTION_POINTS", 50}};
        // The glimmer state is static and outlives a screen, so it is reset before and after each
        // test; otherwise one test could change what the next one sees.
        TakeUseGamesBase::ResetGlimmerState();
        system->mResourceManager = resources;
        std::string manifest = "<ResourceManifest><Resources id=\"Room\">";
        // The key's three images differ in width, so a width tells which one an item shows: 40 is
        // the scene image, 20 the icon, 30 the slot image. IMAGE_NONE must stay out of this table,
        // since the Ghost and Lost entries rely on an image that cannot be found.
        const struct {
            const char* id;
            int width;
            int height;
        } images[] = {{"IMAGE_KEY", 40, 30}, {"IMAGE_KEY_ICON", 20, 20}, {"IMAGE_KEY_SLOT", 30, 40},
                      {"IMAGE_SHELL", 16, 12}, {"IMAGE_HIT", 8, 8}};
        for (const auto& image : images) {
            WriteFilledTga(folder.Path() + "/" + image.id + ".tga", image.width, image.height, 0xFFC08040u);
            manifest += std::string("<Image id=\"") + image.id + "\" path=\"" + folder.Path() + "/" + image.id + "\"/>";
        }
        manifest += "</Resources></ResourceManifest>";
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions return from the function
        // and cannot be used in a constructor. After a failure here the test body still runs.
        EXPECT_TRUE(resources->ParseResourcesData("room.xml", manifest)) << resources->GetErrorText();
        EXPECT_TRUE(resources->LoadResources("Room")) << resources->GetErrorText();
        scenePath = folder.Write("ho.xml", kHoScene);
    }
    ~TakeUseSceneTest() override { TakeUseGamesBase::ResetGlimmerState(); }

    // Null means either that no object has the name or that the object found is not an Item. The
    // raw pointer does not keep the item alive, so use it only while the location exists.
    static Item* ItemNamed(const std::string& name)
    {
        return dynamic_cast<Item*>(BaseObject::FindByName(name).Get());
    }

    PixelScreen pixels;
    FixedFont font;
    // Must stay declared after font: members are built in this order and destroyed in reverse, so
    // the font outlives the scope that holds its address.
    ScopedHintFont fontScope;
    const std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    std::string scenePath;
};

TEST_F(TakeUseSceneTest, TheItemsOfASceneFileStandAtTheirClipsAndFillTheirLists)
{
    ASSERT_TRUE(pixels.Started()) << pixels.error;
    RoomLocation location;
    ASSERT_TRUE(location.Build(scenePath));

    // "item" elements: aligned to their own clip, or left to the owner at the origin.
    struct Placed {
        const char* name;
        float x, y;
        bool active;
    };
    // Shell1 shows that positions add up through the parent clips: Shelf at (120, 340) plus its
    // own (10, 5) gives (130, 345). Rope has no transform in the file, hence (0, 0), and its
    // bEnabled="0" makes it inactive.
    for (const Placed& p : {Placed{"Key", 200, 150, true}, Placed{"Rope", 0, 0, false}, Placed{"Shell1", 130, 345, true},
                            Placed{"Shell2", 300, 200, true}, Placed{"Coin", 500, 90, true}}) {
        SCOPED_TRACE(p.name);
        Item* item = ItemNamed(p.name);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->GetPosition().x, p.x);
        EXPECT_EQ(item->GetPosition().y, p.y);
        EXPECT_EQ(item->IsActive(), p.active);
        EXPECT_EQ(item->GetState(), Item::kInScene);
        EXPECT_EQ(item->GetOwner(), &location);
    }
    // The key's element carries only a name, a definition, a type and a position, so the texts and
    // sounds checked here come from the KeyDef variables.
    Item* key = ItemNamed("Key");
    EXPECT_EQ(key->GetType(), "key");
    EXPECT_EQ(key->GetTooltipText(), "CTX_KEY");
    EXPECT_EQ(key->GetHintText(), "TXT_KEY");
    EXPECT_EQ(key->GetPickSound(), "SND_KEY");
    EXPECT_EQ(key->GetGatherSound(), "SND_GATHER");
    EXPECT_FALSE(key->IsGlimmering());
    EXPECT_EQ(key->GetWidth(), 40) << "the scene image";
    EXPECT_FALSE(key->GetUseHitMask()) << "mask testing is dropped unless the element keeps it";
    // Rope has bNoMaskCollision="1", and that is what keeps its mask testing, the reverse of how
    // the attribute's name reads.
    EXPECT_TRUE(ItemNamed("Rope")->GetUseHitMask());
    // A "HoItem" names no definition: its type comes from InvNameID, its sound from PickUpSnd and
    // its hint from HintID. It glimmers although nothing in the element asks for it.
    Item* shell = ItemNamed("Shell1");
    EXPECT_EQ(shell->GetType(), "HO_SHELL");
    EXPECT_EQ(shell->GetPickSound(), "SND_SHELL");
    EXPECT_TRUE(shell->IsGlimmering());
    EXPECT_EQ(shell->GetHintText(), "TXT_SHELL");
    // Missing images make no item, and no list entry.
    EXPECT_FALSE(ItemNamed("Ghost"));
    EXPECT_FALSE(ItemNamed("Lost"));
    // Counts Key, Rope, Shell1, Shell2, Star and Coin, then the table from Build. The pebble
    // further down is one more item, so the count has to be taken before it is made.
    std::vector<Brio::ObjectsContainer::ObjectPtr> contained;
    location.room.container->GetObjects(contained);
    EXPECT_EQ(contained.size(), 7u) << "six items and the table";

    // The first list is the screen's and the list of its name; it is neither placed nor
    // started here.
    const auto beach = location.GetFirstHiddenObjectsList();
    ASSERT_TRUE(beach);
    EXPECT_TRUE(location.HasHiddenObjectsList());
    EXPECT_EQ(location.GetFirstHiddenObjectsListName(), "Beach");
    EXPECT_EQ(location.FindHiddenObjectsList("Beach"), beach);
    EXPECT_FALSE(beach->IsActive());
    // Entries are grouped by type: the two shells share HO_SHELL and form one entry with a total
    // of 2, and the star forms the other, so two entries stand for three items. Ghost names the
    // same list but adds nothing to it.
    ASSERT_EQ(beach->GetEntryCount(), 2);
    EXPECT_EQ(beach->GetEntry(0).type, "HO_SHELL");
    EXPECT_EQ(beach->GetEntry(0).total, 2);
    EXPECT_EQ(beach->GetEntry(1).type, "HO_STAR");
    EXPECT_EQ(beach->GetRemaining(), 3);
    // Another list is made in its own clip at (400, 600) and started.
    const auto drawer = location.FindHiddenObjectsList("Drawer");
    ASSERT_TRUE(drawer);
    EXPECT_TRUE(drawer->IsActive());
    EXPECT_EQ(drawer->GetRemaining(), 1);
    const Brio::ClipPtr drawerClip = location.room.scene->GetClip("_root.Drawer");
    ASSERT_TRUE(drawerClip);
    EXPECT_EQ(drawerClip->GetContent(), drawer);
    EXPECT_EQ(drawerClip->GetScene(), location.room.scene) << "the clip belongs to the list's scene";
    EXPECT_EQ(drawerClip->GetTransformPtr()->GetPosition().x, 400.0f);
    EXPECT_EQ(drawerClip->GetTransformPtr()->GetPosition().y, 600.0f);
    // A list made once the scene is read is placed at once, in the item's scene as well.
    Brio::sHoItemDesc pebble;
    pebble.mName = "Pebble";
    pebble.mType = "HO_PEBBLE";
    pebble.mSceneImage = pebble.mIcon = pebble.mTexture = "IMAGE_SHELL";
    // The scene file knows no Basket, so this call has to make the list and its clip as well as
    // the item.
    ASSERT_TRUE(location.MakeHiddenObjectItem(pebble, "", "Basket", "HO_PEBBLE"));
    const Brio::ClipPtr basketClip = location.room.scene->GetClip("_root.Basket");
    ASSERT_TRUE(basketClip);
    EXPECT_EQ(basketClip->GetContent(), location.FindHiddenObjectsList("Basket"));
    EXPECT_EQ(basketClip->GetScene(), location.room.scene);

    // The descriptions of clickable objects and slots, with their images.
    const auto chest = location.CreateActiveObject("_root", "Chest", "ActiveObjectDef");
    ASSERT_TRUE(chest);
    EXPECT_EQ(chest->GetPosition().x, 600.0f);
    EXPECT_EQ(chest->GetClickSound(), "SND_CHEST");
    EXPECT_EQ(chest->GetTooltipText(), "CTX_CHEST");
    ASSERT_TRUE(chest->GetButton());
    EXPECT_EQ(chest->GetButton()->mNormalImage, resources->GetImage("IMAGE_HIT")) << "kept with the over image";
    EXPECT_EQ(chest->GetButton()->mOverImage, resources->GetImage("IMAGE_HIT"));
    EXPECT_TRUE(chest->IsGlimmering());
    const auto& table = location.table;
    EXPECT_EQ(table->GetWidth(), 50);
    EXPECT_EQ(table->GetHeight(), 40);
    EXPECT_EQ(table->GetPosition().x, 700.0f);
    EXPECT_EQ(table->GetPosition().y, 500.0f);
    EXPECT_EQ(table->GetHintText(), "TXT_TABLE");
    EXPECT_EQ(table->GetHintTime(), 3);
    EXPECT_EQ(location.room.itemSlots, (std::vector<boost::shared_ptr<Brio::ItemSlot>>{table}));
    // Objects are listed in order of creation, the table in Build and the chest just now. The
    // items are not in this list; they were counted in the room's container.
    EXPECT_EQ(location.room.objects, (std::vector<boost::shared_ptr<BaseObject>>{table, chest}));

    // A finished first list is dropped with the flag.
    location.SetHasHiddenObjectsList(false);
    EXPECT_FALSE(location.GetFirstHiddenObjectsList());
}

// Leaves out the SetOwner call that RoomLocation::Build makes. Both kinds of item element still
// give a clip, but no object is made for them.
TEST_F(TakeUseSceneTest, WithoutAnOwnerTheSceneFileMakesOnlyItsClips)
{
    ASSERT_TRUE(pixels.Started()) << pixels.error;
    const auto scene = Brio::Scene::Create();
    ASSERT_TRUE(scene->LoadFile(scenePath)) << scene->GetLoadMessage();
    // Ghost belongs here although its image is missing, because the clip does not depend on the
    // item. Shell1 is found beneath Shelf, so the nesting of the file is kept too.
    for (const char* path : {"_root.Key", "_root.Rope", "_root.Shelf.Shell1", "_root.Coin", "_root.Ghost"})
        EXPECT_TRUE(scene->GetClip(path)) << path;
    for (const char* name : {"Key", "Rope", "Shell1", "Coin"})
        EXPECT_FALSE(BaseObject::FindByName(name).IsValid()) << name;
    EXPECT_FALSE(scene->GetClip("_root.Drawer")) << "no list clip";
}

// The mouse through the input manager and the widget manager, as the main loop gives it.
class ClickedRoomTest : public TakeUseSceneTest {
protected:
    // With both rectangles equal, mouse positions reach the widgets unscaled, so Click(600, 400)
    // lands on what stands at a clip with transx 600 and transy 400.
    ClickedRoomTest()
    {
        manager->SetMouseRects(Brio::Rect(0, 0, 1024, 768), Brio::Rect(0, 0, 1024, 768));
        input->AddListener(std::make_shared<Brio::WidgManInputListener>(manager));
        system->mInputManager = input;
        location.Resize(0, 0, 1024, 768);
        manager->AddWidget(&location);
    }
    // The manager was given the address of a member, so the location is taken out here, before the
    // members are destroyed.
    ~ClickedRoomTest() override { manager->RemoveWidget(&location); }

    void Click(float x, float y)
    {
        input->SetMousePosition(x, y);
        input->LeftButtonDown();
        input->LeftButtonUp();
    }

    const std::shared_ptr<Brio::WidgetManager> manager = std::make_shared<Brio::WidgetManager>(nullptr);
    const std::shared_ptr<Brio::InputManager> input = std::make_shared<Brio::InputManager>();
    RoomLocation location;
};

TEST_F(ClickedRoomTest, ClicksPickTheKeyUpTakeItFromTheInventoryAndPutItOnTheTableForTheComboPoints)
{
    ASSERT_TRUE(pixels.Started()) << pixels.error;
    ASSERT_TRUE(location.Build(scenePath));
    // The pick rule starts with a count of 2 and the use rule with 1, so a single pick leaves the
    // first at 1 while a single use finishes the second.
    const auto pickRule =
        location.AddPickHint(1, &location.room, "Key", 2, Brio::HintConditionPtr());
    const auto useRule =
        location.AddUseHint(2, &location.room, "Key", "Table", 1, Brio::HintConditionPtr());
    Item* key = ItemNamed("Key");
    ASSERT_TRUE(key);
    const boost::shared_ptr<Brio::Inventory>& inventory = location.GetInventory();

    // A hint points at the key (the pick rule applies).
    EXPECT_TRUE(location.RequestHint());

    // A click on the chest reaches the click rules.
    const auto chest = location.CreateActiveObject("_root", "Chest", "ActiveObjectDef");
    const auto clickRule = location.AddClickHint(3, &location.room, "Chest", 1, Brio::HintConditionPtr());
    Click(600, 400);
    EXPECT_TRUE(clickRule->IsDone());
    EXPECT_EQ(player->miPoints, 0);

    // The key lying in the room: into the inventory with 0 / 1 * 10 + 50 points.
    Click(210, 160);
    // The click at (210, 160) falls inside the 40 x 30 key placed at (200, 150). A picked key goes
    // to the inventory and not onto the cursor.
    EXPECT_FALSE(location.GetHeldItem());
    EXPECT_EQ(key->GetState(), Item::kInInventory);
    EXPECT_EQ(player->miPoints, 50);
    EXPECT_EQ(pickRule->GetCount(), 1) << "the pick rule counted down";
    // The counter rises after the points are worked out: the pick was paid at a counter of 0, and
    // the use on the table will be paid at 1.
    EXPECT_EQ(location.GetComboCounter(), 1);
    // 100 steps of 0.1 give the key ten seconds to finish its flight. It has to be in place before
    // the next click, which aims at the centre of place 0.
    for (int i = 0; i < 100; ++i)
        inventory->UpdateFlights(0.1f);
    inventory->PutItemsInPlace();
    EXPECT_EQ(inventory->FindItem(key->GetId()).first, 0);

    // From its place onto the cursor: no points.
    const Brio::BrioVector2 place = inventory->GetPlaceCenter(0);
    Click(place.x, place.y);
    ASSERT_EQ(location.GetHeldItem().get(), key);
    EXPECT_EQ(player->miPoints, 50);

    // Over the table, and used on it: 1 / 1 * 10 + 50 more.
    input->SetMousePosition(710, 510);
    EXPECT_EQ(key->GetPosition().x, 710.0f) << "the held key follows the mouse";
    Click(710, 510);
    EXPECT_FALSE(location.GetHeldItem());
    EXPECT_EQ(location.table->GetItem().get(), key);
    EXPECT_EQ(player->miPoints, 50 + 60);
    EXPECT_EQ(location.GetComboCounter(), 2);
    EXPECT_TRUE(useRule->IsDone());
    EXPECT_TRUE(location.GetActionFlags()[2]);
}

// The chest and the entry's own object share the point (600, 400), so which of them gets the click
// depends on whether the entry is on. Going off and on twice shows that the switch works in both
// directions more than once.
TEST_F(ClickedRoomTest, AMinigameEntryOnItsObjectTakesItsClicksWhileOnWithTheObjectsHandler)
{
    ASSERT_TRUE(pixels.Started()) << pixels.error;
    ASSERT_TRUE(location.Build(scenePath));
    const auto chest = location.CreateActiveObject("_root", "Chest", "ActiveObjectDef");
    std::vector<const Brio::ActiveObject*> clicked;
    // The handler stores the object it is called with. The entry's own object runs this same
    // handler but passes itself, which is how the test tells who took the click.
    chest->SetClickHandler([&clicked](Brio::ActiveObject& object) { clicked.push_back(&object); });
    // The entry stands on the chest, drawn after it, its own object over the chest's.
    const auto entry = location.AddMinigamePointer("Entry", chest, false);
    ASSERT_TRUE(entry);
    const Brio::ActiveObject* own = entry->GetOwnObject().get();
    const struct {
        bool on;
        const Brio::ActiveObject* takesTheClick;
    } cases[] = {{false, chest.get()}, {true, own}, {false, chest.get()}, {true, own}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on ? "on" : "off");
        entry->mMinigamePointerEnable(c.on);
        // The slide-in brings the entry's own object back onto the chest.
        location.GetCommandManager().Update(0.5f);
        // Checked before the click, because an object still on its way could be missed and the
        // result would then say nothing about the switch.
        ASSERT_NEAR(entry->GetOwnObject()->GetPosition().x, 600.0f, 0.5f);
        ASSERT_NEAR(entry->GetOwnObject()->GetPosition().y, 400.0f, 0.5f);
        clicked.clear();
        Click(600, 400);
        // A count of one also shows that the click does not pass through the entry to the chest
        // beneath it.
        ASSERT_EQ(clicked.size(), 1u) << "the chest's handler, once";
        EXPECT_EQ(clicked[0], c.takesTheClick);
    }

    // An entry of no object runs its callback.
    int launched = 0;
    // Entry2 stands on the same point, so the first entry is switched off to keep it from taking
    // the click.
    entry->mMinigamePointerEnable(false);
    // No mMinigamePointerEnable call follows for this entry: the final true is enough for it to
    // take clicks.
    const auto alone = location.AddMinigamePointerWithCallback("Entry2", [&launched] { ++launched; }, true);
    ASSERT_TRUE(alone);
    location.GetCommandManager().Update(0.5f);
    Click(600, 400);
    EXPECT_EQ(launched, 1);
}

} // namespace
} // namespace BrioTest
