/*
 * Sets up a room of two views, the hall and the attic, with objects, a slot, inventory items and
 * hints, for tests of playing, saving and loading. Build makes everything from scenes that
 * makeScene supplies, and it runs again after a failed load. The handlers only append to pulls,
 * which a test can read to see what was called and in which order. SaveOwnState and LoadOwnState
 * carry the room's own fields.
 */
#include "support/game/TestRoom.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Fader.h"
#include "framework/scene/MemoryFiles.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "game/core/HiddenObjectsList.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemCondition.h"
#include "game/items/ItemSlot.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <stdexcept>

// Registers the classes with Boost.Serialization, so that they can be saved and loaded through a
// pointer to a base class.
BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::RoomHud)
BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::TestRoom)

namespace BrioTest {

namespace {

// Ties each handler to a name, so that a callback bound to it can be told by that name and not by
// an address.
const Brio::nsFunctionInfo::FunctionInfoTable gTestRoomFunctions("TestRoom", {
    {"mLeverPulled", &TestRoom::mLeverPulled},
    {"mLockChanged", &TestRoom::mLockChanged},
    {"mLightLamp", &TestRoom::mLightLamp},
});

} // namespace

boost::shared_ptr<Brio::TMenuIntereface> RoomHudSpawner::Create(Brio::GamesBase&)
{
    return boost::make_shared<RoomHud>();
}

std::string TestRoom::SceneText(const std::string& name, const std::string& clips)
{
    // Both texts go into the XML unescaped, so clips must be well-formed markup.
    return "<scene><root>" + clips + "</root><variables><var name=\"Room\" value=\"" + name
           + "\"/></variables></scene>";
}

TestRoom::SceneMaker TestRoom::ScenesFromFiles(MemoryFiles& files)
{
    // The maker holds files by reference, so files must outlive it. The text is added before
    // LoadFile asks for it, and the same name always leads to the same path: "Hall" to
    // "scenes/Hall.xml".
    return [&files](const std::string& name, const std::string& clips) {
        const std::string file = "scenes/" + name + ".xml";
        files.Add(file, SceneText(name, clips));
        const boost::shared_ptr<Brio::Scene> scene = Brio::Scene::Create();
        scene->LoadFile(file);
        return scene;
    };
}

void TestRoom::ClearScene()
{
    TakeUseGamesBase::ClearScene();
    hall.Reset();
    attic.Reset();
}

void TestRoom::SaveOwnState(boost::archive::binary_oarchive& ar)
{
    // Thrown before any of the room's own fields is written.
    if (failSave)
        throw std::runtime_error("the room cannot write its state");
    ar << lampLit;
    Brio::SaveBoostFunction(ar, onLamp);
    Brio::SaveParticleSystemRef(ar, sparks);
}

void TestRoom::LoadOwnState(Brio::BoundedIArchive& ar)
{
    // The order must match SaveOwnState exactly: the archive is binary and holds no field names to
    // go by.
    ar >> lampLit;
    Brio::LoadBoostFunction(ar, onLamp);
    Brio::LoadParticleSystemRef(ar, sparks);
}

void TestRoom::RestartAfterFailedLoad()
{
    TakeUseGamesBase::RestartAfterFailedLoad();
    ++restarts;
    // The base class restarts first, then the room is filled anew, so it can be played after the
    // failure.
    Build();
}

void TestRoom::MakeFirstList(const std::string& name)
{
    mFirstHiddenObjectsList = Brio::HiddenObjectsList::Create(GetSharedThis(), name);
    mFirstHiddenObjectsList->AddItem("HO_" + name, "HO_" + name);
    mHasHiddenObjectsList = true;
    mFirstListName = name;
}

void TestRoom::StartLists()
{
    // Needs the hall's scene, so Build must have run. The first list is kept in a member, while
    // the drawer's list is handed to the hall's clip and has no member here.
    mFirstHiddenObjectsList = Brio::HiddenObjectsList::Create(GetSharedThis(), "Shelf");
    mFirstHiddenObjectsList->AddItem("TXT_CUP", "cup");
    mFirstHiddenObjectsList->AddItem("TXT_KEY", "key");
    mHasHiddenObjectsList = true;
    mFirstListName = "Shelf";
    const auto drawer = Brio::HiddenObjectsList::Create(GetSharedThis(), "Drawer");
    drawer->AddItem("TXT_RING", "ring");
    hall.scene->SetClipContent("_root.Drawer", drawer);
    mFirstHiddenObjectsList->Activate();
    drawer->Activate();
}

void TestRoom::Build()
{
    // Build can run more than once, and this keeps the two views from being added twice.
    if (mSubGames.empty())
        AddSubGames(&hall, &attic, nullptr, nullptr, nullptr);
    hall.scene = makeScene("Hall", "<clip name=\"Lever\"/><clip name=\"Lock\"/><clip name=\"Chest\"/>"
                                   "<clip name=\"Coin\"/><clip name=\"Glow\"/><clip name=\"Drawer\"/>");
    attic.scene = makeScene("Attic", "<clip name=\"Box\"/>");
    const auto glow = boost::make_shared<Brio::TFaderInf>();
    glow->SetRunning(false);
    hall.scene->SetClipContent("_root.Glow", glow);

    // Objects are made in the current sub-scene, so the attic is made current for its Box and the
    // hall for the rest. The hall comes last, which leaves the room standing there.
    SetCurrentSubGame(&attic);
    MakeActiveObject("_root", "Box", 50, 50, 30, 30, "TXT_BOX", {});
    SetCurrentSubGame(&hall);
    MakeActiveObject("_root", "Lever", 100, 80, 40, 40, "TXT_LEVER",
                     boost::bind(&TestRoom::mLeverPulled, this, boost::placeholders::_1));
    const auto lock = MakeItemSlot(
        "_root", "Lock", 200, 100, boost::make_shared<Brio::ItemTypeCondition>("Jewel"),
        boost::make_shared<Brio::ItemNameCondition>("Gem"), "TXT_LOCK",
        boost::bind(&TestRoom::mLockChanged, this, boost::placeholders::_1, boost::placeholders::_2,
                    boost::placeholders::_3));
    boost::shared_ptr<Brio::Item> gem = MakeItem("Gem", "Jewel");
    // The gem has the type Jewel and the name Gem, so it meets both of the slot's conditions.
    lock->PutItem(gem);
    AddObjectAt(MakeItem("Coin", "Money"), 300, 220, false);
    // Two Keys on purpose in one list: the inventory gets two items of the same name beside a
    // single Rope.
    for (const char* name : {"Key", "Key", "Rope"})
        PutIntoInventory(MakeItem(name, "Tool"));
    AddPickHint(10, &hall, "Coin", 1, {});
    // Using the Key on the Lock requires hint 10, the picking of the Coin.
    AddUseHint(11, &hall, "Key", "Lock", 1, Brio::MakeRequiredHint(10));
    AddClickHint(12, &attic, "Box", 2, {});
    AddLocationHint(&hall, "Stairs", &attic, {});
    // Two rules of one action: the flag is set while either is done.
    AddClickHint(20, &hall, "Lever", 1, {});
    AddClickHint(20, &attic, "Box", 1, {});
    // Cleared here too, because a load that failed partway may already have changed these fields.
    lampLit = 0;
    onLamp.clear();
    sparks.reset();
    OnSceneReady(false);
}

boost::shared_ptr<Brio::Item> TestRoom::MakeItem(const char* name, const char* type)
{
    // Every item is created on the hall's scene, so hall.scene must be set before this is called.
    const auto item = Brio::Item::Create(name, "_root", hall.scene, nullptr, nullptr, nullptr, "", "");
    item->SetType(type);
    item->SetOwner(this);
    item->CreateHitWidget(false);
    return item;
}

boost::shared_ptr<Brio::BaseObject> TestRoom::FindObject(const std::string& name)
{
    // The first match wins: the hall before the attic, and in each view the listed objects before
    // the contained ones. Null when neither has the name.
    for (const sSubGame* view : {&hall, &attic}) {
        std::vector<boost::shared_ptr<Brio::BaseObject>> contained;
        view->container->GetObjects(contained);
        // The braces copy both lists, but the copies share the objects, so the pointer returned is
        // to the room's own object.
        for (const auto& list : {view->objects, contained}) {
            for (const auto& object : list) {
                if (object && object->GetName() == name)
                    return object;
            }
        }
    }
    return nullptr;
}

void TestRoom::mLeverPulled(Brio::ActiveObject& object)
{
    pulls.push_back(object.GetName());
}

void TestRoom::mLockChanged(Brio::ItemSlot& slot, boost::shared_ptr<Brio::Item>& item, bool in)
{
    // Gives "Lock got Gem" when the gem goes in and "Lock lost Gem" when it comes out; a null item
    // is written as "-".
    pulls.push_back(slot.GetName() + (in ? " got " : " lost ") + (item ? item->GetName() : "-"));
}

} // namespace BrioTest
