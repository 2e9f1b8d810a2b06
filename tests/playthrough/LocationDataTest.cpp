// The test location's data in the real game: a room built from its camp scene by the core's own
// makers, as a location builds its scene, takes a player's clicks on every object where the
// layout put it, lets a lying item be picked up and used on an object, and the game finds
// every name it looks up there, but the common sounds and particles the data does not hold yet.

#include "support/game/PlayDriver.h"

#include "framework/core/System.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "support/game/LocationDescriptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;
using namespace Brio::DataGen;

namespace {

// The camp of the test location, built as a location builds a sub-scene: group, string table,
// scene file, HUD anchors, then its objects, slots and lying items from their descriptions.
class DescribedRoom : public Brio::TakeUseGamesBase {
public:
    explicit DescribedRoom(const SceneDef& scene) : TakeUseGamesBase(Brio::GetGameApp()), mDef(scene) {}

    const char* GetClassName() const override { return "DescribedRoom"; }
    void OnBecameTop() override
    {
        TakeUseGamesBase::OnBecameTop();
        if (mBuilt)
            return;
        mBuilt = true;
        Brio::System::GetResourceManager()->LoadResources("TestGame");
        Brio::GetGameApp()->LoadProperties(mDef.table);
        mRoom.scene->LoadFile(mDef.file);
        SetCurrentSubGame(&mRoom);
        mRoom.scene->ReplaceClipContent("_root.Items", mRoom.container, "Items", false);
        mRoom.scene->ReplaceClipContent("_root." + mDef.inventoryClip, GetInventory(), mDef.inventoryClip, true);
        for (const ObjectDef& object : mDef.objects) {
            if (object.slot) {
                slots.push_back(CreateItemSlot(object.parent, object.name, object.element, nullptr, nullptr, {}));
                continue;
            }
            const boost::shared_ptr<Brio::ActiveObject> made =
                CreateActiveObject(object.parent, object.name, object.element);
            if (!made)
                continue;
            made->SetUseHandler([this](Brio::ActiveObject& target, boost::shared_ptr<Brio::Item>& item) {
                used.push_back(item->GetName() + " on " + target.GetName());
                return Brio::USE_CORRECT;
            });
            objects.push_back(made);
        }
        for (const ItemDef& item : mDef.items) {
            if (!item.lies)
                continue;
            const boost::shared_ptr<Brio::Item> made = CreateItemByName(item.name, item.type, item.element);
            if (made && AddObjectAt(made, 0.0f, 0.0f, true))
                items.push_back(made);
        }
        OnSceneReady(true);
    }
    void UpdateTime(float dt) override
    {
        TakeUseGamesBase::UpdateTime(dt);
        GetInventory()->UpdateFlights(dt);
    }
    void Draw(Brio::Graphics& g) override
    {
        if (GetScene())
            GetScene()->Draw(g);
        DrawOverlays(g);
    }

    std::vector<boost::shared_ptr<Brio::ActiveObject>> objects;
    std::vector<boost::shared_ptr<Brio::ItemSlot>> slots;
    std::vector<boost::shared_ptr<Brio::Item>> items;
    std::vector<std::string> used;

private:
    const SceneDef& mDef;
    sSubGame mRoom;
    bool mBuilt = false;
};

} // namespace

TEST(LocationData, TheTestLocationsCampPlaysInTheRealGame)
{
    const LocationDescription& location = BrioTest::DescribedLocation("TLocationTest");
    const SceneDef& camp = location.scenes.front();
    PlayDriver game;
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    auto room = std::make_shared<DescribedRoom>(camp);
    game.PushScreen(room);
    game.WaitForScreen("DescribedRoom");
    // The room fades in from black.
    game.Run(0.5f);

    ASSERT_EQ(room->objects.size(), 3u);
    ASSERT_EQ(room->items.size(), 2u);
    // Each object is where the layout put it, and takes a click there.
    for (const auto& object : room->objects) {
        SCOPED_TRACE(object->GetName());
        EXPECT_NE(object->GetPosition().x, 0.0f);
        game.Click(object->GetName());
    }
    EXPECT_EQ(room->objects[0]->GetHintText(), "TEST_CHEST");
    for (const auto& item : room->items)
        EXPECT_NE(item->GetPosition().x, 0.0f) << item->GetName();

    game.Click("TestKey");
    game.WaitUntil([&] { return room->GetInventory()->GetFlights().empty(); }, "the key in its place");
    game.PickItem("TestKey");
    game.UseHeldItemOn("Chest");
    EXPECT_EQ(room->used, std::vector<std::string>{"TestKey on Chest"});

    // The game looked up nothing the data lacks beyond what the location's description expects:
    // the common sounds and particles of clicks and items are in the common data.
    const std::vector<ExpectedMiss> expected = BrioTest::ExpectedMisses(location);
    const auto missed = game.GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}
