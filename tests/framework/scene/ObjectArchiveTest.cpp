/*
 * Checks that scene objects, their clip delegates and their bound callbacks come through a binary
 * archive and work again after loading. A typical test builds objects, turns them into a byte
 * string with Save, reads that string through BoundedIArchive and compares the result with the
 * originals. Object ids are slots in one table shared by originals and loaded copies, so whether
 * the originals are released before a load decides which ids the copies get. The pointer fix-up
 * records are shared in the same way, and the fixture clears them around each test. Other tests
 * load altered bytes and expect an ArchiveLoadError with no object left in the table.
 */
#include "ObjectTestSupport.h"

#include "framework/functioninfo/CallbackRecord.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ObjectsContainer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>

namespace BrioTest {

// What a location's click handlers do, saved with the objects.
class ObjectHandlers {
public:
    void mChestClick(Brio::ActiveObject& object)
    {
        // The label tells which handlers object got the click, the rest which scene object sent
        // it: label "saved" and the chest in slot 0 give "saved Chest@0".
        mClicks.push_back(mLabel + " " + object.GetName() + "@" + std::to_string(object.GetId()));
    }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        // The click list is not archived, so a loaded instance starts with an empty one and its
        // entries can only come from clicks made after the load.
        ar & mLabel;
    }

    std::string mLabel;
    std::vector<std::string> mClicks;
};

namespace {

// Bound calls to mChestClick are saved by name through this entry; the round trip test relies on
// it when it expects an unmatched callback count of zero.
const Brio::nsFunctionInfo::FunctionInfoTable gHandlerFunctions("ObjectHandlers", {
    {"mChestClick", &ObjectHandlers::mChestClick},
});

using Brio::ActiveObject;
using Brio::BaseObject;
using Brio::BoundedIArchive;
using Brio::BrioVector2;
using Delegate = Brio::BaseObject::BaseRenderDelegate;
using ObjectPtr = boost::shared_ptr<ActiveObject>;

// Items go into one archive in argument order, and a load has to read them in that same order.
// Sharing one archive also lets boost's pointer tracking keep two pointers to one object pointing
// to one object after the load.
template <class... T>
std::string Save(const T&... items)
{
    std::stringstream stream;
    {
        // The inner scope destroys the archive before the string is taken, so whatever it still
        // has to write or flush has reached the stream.
        boost::archive::binary_oarchive out(stream);
        (out << ... << items);
    }
    return stream.str();
}

// Offsets of every occurrence of the 32-bit value in the bytes.
std::vector<std::size_t> FindInt32(const std::string& bytes, std::int32_t value)
{
    // The pattern is the value in the machine's own byte order, which is how the binary archive
    // stores an integer.
    const std::string pattern(reinterpret_cast<const char*>(&value), sizeof value);
    std::vector<std::size_t> offsets;
    // The search moves on by one byte, not four, because values in the archive need not be
    // aligned.
    for (std::size_t at = bytes.find(pattern); at != std::string::npos; at = bytes.find(pattern, at + 1))
        offsets.push_back(at);
    return offsets;
}

// Replaces four bytes with four others, so the length stays the same and offsets found earlier
// remain valid. The offset must leave four bytes in the string, as one from FindInt32 does.
void Put(std::string& bytes, std::size_t offset, std::int32_t value)
{
    bytes.replace(offset, sizeof value, reinterpret_cast<const char*>(&value), sizeof value);
}

// Chest and Door get objects in BuildRoom. Mirror and Ghost are left as bare clips, so a test can
// put delegates of its own into them.
const char* const kRoom = R"(<scene><root>
    <clip name="Chest" transx="100" transy="80"/>
    <clip name="Door" transx="300" transy="150"/>
    <clip name="Mirror"/>
    <clip name="Ghost"/>
  </root></scene>)";

class ObjectArchiveTest : public ObjectScreenTest {
protected:
    // The records outlive a single test, so they are cleared at both ends. Leftovers would upset a
    // test that counts them, such as the one expecting exactly one record after its first callback
    // load.
    ObjectArchiveTest() { Brio::ClearStoredPtrs(); }
    ~ObjectArchiveTest() override { Brio::ClearStoredPtrs(); }

    // The room's chest (id 0) and door (id 1), in a container.
    void BuildRoom()
    {
        scene = SceneFromText(kRoom);
        container = boost::make_shared<Brio::ObjectsContainer>();
        // The chest is made first and so takes slot 0 of an empty table, the door slot 1. They are
        // added to the container in the same order, which lets Loaded(0) mean the chest and
        // Loaded(1) the door.
        chest = MakeObject("Chest", 100, 80, 40, 30, scene);
        door = MakeObject("Door", 300, 150, 20, 60, scene);
        container->AddObject(chest);
        container->AddObject(door);
    }

    // The index is the place in the container, not the object id: after a load into a partly
    // filled table Loaded(0) may have id 2. Too large an index throws from at(), and an object of
    // another type gives null.
    ObjectPtr Loaded(int index) const
    {
        std::vector<boost::shared_ptr<BaseObject>> objects;
        loadedContainer->GetObjects(objects);
        return boost::dynamic_pointer_cast<ActiveObject>(objects.at(static_cast<std::size_t>(index)));
    }

    int DelegateIdAt(const char* path) const
    {
        const auto delegate = loadedScene->GetContentAs<Delegate>(path);
        // The value -100 stands for a clip without a delegate and stays distinct from -1, the id
        // of a delegate that is there but names no object.
        return delegate ? delegate->GetObjectId() : -100;
    }

    // Fits only bytes written as Save(container, scene). A save in another order, or with further
    // items, needs an archive of its own in the test.
    void Load(const std::string& bytes)
    {
        BoundedIArchive in(bytes.data(), bytes.size());
        in >> loadedContainer >> loadedScene;
    }

    boost::shared_ptr<Brio::Scene> scene;
    boost::shared_ptr<Brio::ObjectsContainer> container;
    ObjectPtr chest;
    ObjectPtr door;
    boost::shared_ptr<Brio::Scene> loadedScene;
    boost::shared_ptr<Brio::ObjectsContainer> loadedContainer;
};

// Writes one correct sentinel and then a hand-made value in the place of a second one, so the
// outcome of the second check depends on that value alone.
TEST_F(ObjectArchiveTest, SentinelsAreCheckedOnLoad)
{
    struct Case {
        std::int32_t value;
        bool accepted;
    };
    // 0x78563412 is the accepted value with its four bytes reversed, so a sentinel in the wrong
    // byte order is refused as well.
    const Case cases[] = {{0x12345678, true}, {0, false}, {0x78563412, false}, {-1, false}};
    for (const Case& c : cases) {
        std::stringstream stream;
        {
            boost::archive::binary_oarchive out(stream);
            Brio::WriteArchiveSentinel(out);
            out << c.value;
        }
        const std::string bytes = stream.str();
        BoundedIArchive in(bytes.data(), bytes.size());
        // Passing the first check shows that the archive is being read from the right position
        // before the tested value is reached.
        Brio::CheckArchiveSentinel(in);
        if (c.accepted) {
            EXPECT_NO_THROW(Brio::CheckArchiveSentinel(in)) << c.value;
        } else {
            EXPECT_THROW(Brio::CheckArchiveSentinel(in), Brio::ArchiveLoadError) << c.value;
            // A failed check does more than throw: the archive also remembers that it is out of
            // step.
            EXPECT_FALSE(in.IsInStep()) << c.value;
        }
    }
}

// Ids 0 to 255 and the "no object" value -1 load, while 256 and -2 are the nearest values refused
// on either side. Constructing and saving a delegate with a bad id goes through, so the range is
// enforced on loading.
TEST_F(ObjectArchiveTest, ObjectIdsOutsideTheTableAreRefused)
{
    struct Case {
        std::int32_t id;
        bool accepted;
    };
    const Case cases[] = {{-1, true}, {0, true}, {255, true}, {256, false}, {-2, false}, {0x7FFFFFFF, false}};
    for (const Case& c : cases) {
        const Delegate saved(c.id, true);
        const std::string bytes = Save(saved);
        Delegate loaded;
        BoundedIArchive in(bytes.data(), bytes.size());
        if (c.accepted) {
            in >> loaded;
            // The test creates no object, yet ids such as 255 come back unchanged: a delegate may
            // be loaded without its object being present.
            EXPECT_EQ(loaded.GetObjectId(), c.id);
            EXPECT_TRUE(loaded.GetFollowClip());
        } else {
            EXPECT_THROW(in >> loaded, Brio::ArchiveLoadError) << c.id;
        }
    }
}

TEST_F(ObjectArchiveTest, SceneObjectsSurviveARoundTrip)
{
    std::string bytes;
    {
        Brio::ResetUnmatchedCallbackCount();
        BuildRoom();
        const auto handlers = boost::make_shared<ObjectHandlers>();
        handlers->mLabel = "saved";
        chest->SetHintText("HINT_CHEST");
        chest->SetTooltipText("TIP_CHEST");
        chest->SetTooltipTime(7.0f);
        chest->SetClickSound("SND_CHEST");
        chest->SetGlimmering(true);
        // The chest's callback holds the handlers by shared pointer and the door's by raw pointer,
        // so both ways of binding go through the save. They are replaced by separate calls further
        // down.
        chest->SetClickHandler(boost::bind(&ObjectHandlers::mChestClick, handlers, boost::placeholders::_1));
        door->SetClickHandler(boost::bind(&ObjectHandlers::mChestClick, handlers.get(), boost::placeholders::_1));
        // This callback shares ownership of the chest, so the chest lives until the door and its
        // handler are gone, whatever the order of the resets below.
        door->SetEnterHandler(boost::bind(&BaseObject::mSetActive, boost::shared_ptr<BaseObject>(chest), false));
        door->SetFollowClip(true);
        door->SetHintOnClick(false);
        door->GetButton()->SetOverCursor(3);
        Brio::SetActiveObjectFlag(true);
        // The handlers are saved in the same archive as the callbacks bound to them, so that after
        // the load those callbacks and the handlers pointer read here meet in one object.
        bytes = Save(container, scene, handlers);
        EXPECT_EQ(Brio::GetUnmatchedCallbackCount(), 0u);
        // The originals must go before the load. While they held slots 0 and 1, the loaded objects
        // would get other ids and the id checks below would fail.
        chest.reset();
        door.reset();
        container.reset();
        scene.reset();
    }
    for (int id = 0; id < Brio::kObjectTableSize; ++id)
        ASSERT_EQ(Brio::GetBaseObject(id), nullptr);
    ASSERT_EQ(manager->GetChildren().size(), 1u) << "the originals' widgets are gone";

    boost::shared_ptr<ObjectHandlers> handlers;
    {
        // Reads container, scene and handlers in the order they were saved; Load would stop after
        // the scene.
        BoundedIArchive in(bytes.data(), bytes.size());
        in >> loadedContainer >> loadedScene >> handlers;
    }
    const ObjectPtr loadedChest = Loaded(0);
    const ObjectPtr loadedDoor = Loaded(1);
    ASSERT_TRUE(loadedChest && loadedDoor && handlers);
    EXPECT_EQ(loadedChest->GetId(), 0);
    EXPECT_EQ(Brio::GetBaseObject(0), loadedChest.get());
    EXPECT_EQ(Brio::GetBaseObject(1), loadedDoor.get());
    EXPECT_EQ(loadedChest->SharedFromThis(), loadedChest);
    EXPECT_EQ(loadedChest->GetScene().lock(), loadedScene);
    EXPECT_EQ(loadedScene->GetClipContent("_root.Chest"), loadedChest->GetRenderDelegate());
    // The test never calls SetOwner on the loaded chest, so the screen has to be put back as its
    // owner by the load itself.
    EXPECT_EQ(loadedChest->GetOwner(), screen.get());
    EXPECT_EQ(loadedChest->GetPosition(), BrioVector2(100, 80));
    EXPECT_EQ(loadedChest->GetTooltipTime(), 7.0f);
    EXPECT_TRUE(loadedChest->IsGlimmering());
    // The rectangle is centred on the position: 100 - 40/2 = 80 and 80 - 30/2 = 65.
    EXPECT_EQ(Box(loadedChest->GetButton()->GetRect()), "80,65 40x30");
    EXPECT_EQ(loadedDoor->GetButton()->GetOverCursor(), 3);
    EXPECT_TRUE(Brio::GetActiveObjectFlag()) << "cleared by the loads' objects, then read back";

    // The loaded objects take clicks; their callbacks reach the loaded handlers and objects.
    Click(100, 80);
    // The mouse comes onto the chest first, hence the tooltip lines, with the saved time of 7. The
    // widget id 1000 is object id 0 plus 1000. The handler's own trace goes to mClicks and not to
    // this log.
    EXPECT_EQ(Take(), (EventLog{"tooltip text TIP_CHEST", "tooltip show 7", "message HINT_CHEST auto",
                               "offered Chest", "sound SND_CHEST", "press 1000", "depress 1000"}));
    EXPECT_EQ(handlers->mClicks, (std::vector<std::string>{"saved Chest@0"}));
    Click(300, 150);
    EXPECT_FALSE(loadedChest->IsActive()) << "the door's enter handler";
    // Both entries are in one list, so the door's raw pointer and the chest's shared pointer lead
    // to the same loaded handlers.
    EXPECT_EQ(handlers->mClicks, (std::vector<std::string>{"saved Chest@0", "saved Door@1"}));

    // The fix-up records of the handlers' object let a location load send them to the live one.
    ObjectHandlers live;
    live.mLabel = "live";
    // The deleter does nothing because live is a local variable. The callbacks still hold copies
    // of this pointer when the test ends, and they must not delete it.
    const boost::shared_ptr<ObjectHandlers> liveShared(&live, [](ObjectHandlers*) {});
    // Shared and raw pointers are replaced separately: this call reaches the chest's callback, the
    // next one the door's.
    Brio::ReplaceStoredSharedPtrs(handlers, liveShared);
    Brio::ReplaceStoredRawPtrs(handlers.get(), &live);
    // Entering the door switched the chest off, and a disabled widget is passed by, so without
    // this the next click would never reach the chest's handler.
    loadedChest->mSetActive(true);
    Click(100, 80);
    Click(300, 150);
    EXPECT_EQ(live.mClicks, (std::vector<std::string>{"live Chest@0", "live Door@1"}));

    // The door still follows its clip.
    loadedScene->GetClip("_root.Door")->SetPosition(310, 160);
    EXPECT_EQ(loadedDoor->GetPosition(), BrioVector2(310, 160));
}

TEST_F(ObjectArchiveTest, ATakenSlotMovesTheLoadedObjectAndItsHandles)
{
    BuildRoom();
    // Mirror names the chest after it was read; Ghost an id with no object in the save.
    scene->SetClipContent("_root.Mirror", boost::make_shared<Delegate>(chest->GetId(), false));
    // On loading, slot 2 goes to the chest. Keeping the saved number would make Ghost name the
    // chest by accident, so it is expected to become -1.
    scene->SetClipContent("_root.Ghost", boost::make_shared<Delegate>(2, false));
    const std::string bytes = Save(container, scene);

    // The originals still hold slots 0 and 1.
    Load(bytes);
    {
        // These pointers live in a scope of their own so that the resets below really free slots 2
        // and 3 for the second load.
        const ObjectPtr loadedChest = Loaded(0);
        const ObjectPtr loadedDoor = Loaded(1);
        // The lowest free slots are taken in load order: saved id 0 becomes 2 and saved id 1
        // becomes 3. Delegates follow the same mapping, and the widget id becomes 1000 + 2.
        EXPECT_EQ(loadedChest->GetId(), 2);
        EXPECT_EQ(loadedDoor->GetId(), 3);
        EXPECT_EQ(Brio::GetBaseObject(0), chest.get());
        EXPECT_EQ(Brio::GetBaseObject(2), loadedChest.get());
        EXPECT_EQ(DelegateIdAt("_root.Chest"), 2) << "read before its object";
        EXPECT_EQ(DelegateIdAt("_root.Door"), 3);
        EXPECT_EQ(DelegateIdAt("_root.Mirror"), 2) << "read after its object";
        EXPECT_EQ(DelegateIdAt("_root.Ghost"), -1) << "slot 2 now holds another object";
        EXPECT_EQ(loadedChest->GetButton()->GetId(), 1002);
    }

    // Saved in the other order, handles come before the objects.
    loadedContainer.reset();
    loadedScene.reset();
    const std::string sceneFirst = Save(scene, container);
    {
        // Load reads the container first and cannot be used here. The delegates are now read while
        // their objects are still to come, and must end with the same ids as before.
        BoundedIArchive in(sceneFirst.data(), sceneFirst.size());
        in >> loadedScene >> loadedContainer;
    }
    EXPECT_EQ(Loaded(0)->GetId(), 2);
    EXPECT_EQ(DelegateIdAt("_root.Mirror"), 2);
    EXPECT_EQ(DelegateIdAt("_root.Door"), 3);
    EXPECT_EQ(DelegateIdAt("_root.Ghost"), -1);
}

// Running out of slots is not a load error: the objects still arrive, with id -1, and their names
// are reported on stderr.
TEST_F(ObjectArchiveTest, AFullTableOnLoadLeavesTheObjectWithoutAnId)
{
    BuildRoom();
    const std::string bytes = Save(container, scene);
    // The originals give up their slots first, so that the fillers made below can occupy the whole
    // table.
    chest.reset();
    door.reset();
    container.reset();
    std::vector<ObjectPtr> fillers;
    while (static_cast<int>(fillers.size()) < Brio::kObjectTableSize)
        fillers.push_back(ActiveObject::Create("Filler", nullptr, {}));

    // Capturing starts after the fillers are made, so the report holds only what the load wrote.
    testing::internal::CaptureStderr();
    Load(bytes);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Loaded(0)->GetId(), -1);
    EXPECT_NE(report.find("'Chest'"), std::string::npos) << report;
    EXPECT_NE(report.find("'Door'"), std::string::npos) << report;
    // The saved ids 0 and 1 now belong to fillers. A delegate left with its old number would point
    // to one of those.
    EXPECT_EQ(DelegateIdAt("_root.Chest"), -1);
    EXPECT_EQ(DelegateIdAt("_root.Door"), -1);
}

// Makes every image 30 x 20.
class ArchiveSizedImageRenderer : public NullRenderer {
public:
    std::shared_ptr<Brio::Image> CreateImage() override { return std::make_shared<SizedImage>(30, 20); }
};

TEST_F(ObjectArchiveTest, HitImagesComeBackThroughTheResourceManager)
{
    const auto resources = std::make_shared<Brio::ResourceManager>();
    // The renderer and the resource manager are set before an image is asked for, so that
    // IMAGE_CHEST is created as a 30 x 20 image.
    system->mRenderer = std::make_shared<ArchiveSizedImageRenderer>();
    system->mResourceManager = resources;
    resources->ParseResourcesData("objects.xml", R"(<ResourceManifest><Resources id="g">
        <Image id="IMAGE_CHEST" path="images/chest"/></Resources></ResourceManifest>)");
    std::string bytes;
    {
        // The size of 4 x 4 differs from the image on purpose of the check below: the loaded
        // rectangle must show the image's size, with its corner at 100 - 15 = 85 and 80 - 10 = 70.
        const ObjectPtr saved = MakeObject("Chest", 100, 80, 4, 4);
        saved->SetImage("IMAGE_CHEST", false);
        ASSERT_TRUE(saved->GetButton()->mNormalImage);
        EXPECT_TRUE(saved->GetButton()->GetUseHitMask());
        bytes = Save(saved);
    }
    boost::shared_ptr<ActiveObject> loaded;
    {
        BoundedIArchive in(bytes.data(), bytes.size());
        in >> loaded;
    }
    // Compares pointers: the loaded button holds the very image the manager hands out for this
    // name, not a second one.
    EXPECT_EQ(loaded->GetButton()->mNormalImage, resources->GetImage("IMAGE_CHEST"));
    EXPECT_EQ(Box(loaded->GetButton()->GetRect()), "85,70 30x20");
    EXPECT_EQ(loaded->GetWidth(), 30);
    EXPECT_TRUE(loaded->GetButton()->GetUseHitMask()) << "pixel testing survives the save";
}

TEST_F(ObjectArchiveTest, TwoObjectsSavedWithOneIdAreRefused)
{
    std::string bytes;
    {
        const ActiveObject twin("Twin", nullptr, {});
        // The copy is saved with the same id as its source, which gives an archive in which two
        // objects claim slot 0.
        const ActiveObject copy(twin);
        bytes = Save(twin, copy);
    }
    ActiveObject first;
    ActiveObject second;
    BoundedIArchive in(bytes.data(), bytes.size());
    in >> first;
    EXPECT_EQ(first.GetId(), 0);
    EXPECT_THROW(in >> second, Brio::ArchiveLoadError);
    // The refused object ends without an id, and the slot still belongs to the one loaded first.
    EXPECT_EQ(second.GetId(), -1);
    EXPECT_EQ(Brio::GetBaseObject(0), &first);
}

TEST_F(ObjectArchiveTest, DamagedObjectsLeaveNothingBehind)
{
    // An object at the distinctive id 77, without a scene (so without a delegate) and without
    // an owning pointer of its own (saved by value).
    std::vector<ObjectPtr> fillers;
    // Fillers take slots 0 to 76, which pushes the lamp to 77, a number rare enough to be found in
    // the bytes.
    for (int i = 0; i < 77; ++i)
        fillers.push_back(ActiveObject::Create("Filler", nullptr, {}));
    const ObjectPtr lamp(new ActiveObject("Lamp", nullptr, {}));
    lamp->SetOwner(screen.get());
    lamp->SetPosition(10, 10);
    ASSERT_TRUE(lamp->SetSize(5, 5, false));
    ASSERT_EQ(lamp->GetId(), 77);
    const std::string bytes = Save(*lamp);
    const std::vector<std::size_t> ids = FindInt32(bytes, 77);
    const std::vector<std::size_t> sentinels = FindInt32(bytes, Brio::kArchiveSentinel);
    // The patches below rely on these counts. With a second 77 or another number of sentinels, Put
    // could hit the wrong field and the test would prove nothing.
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_EQ(sentinels.size(), 7u);
    // Emptying slots 0 to 76 lets the loop below notice a slot that a failed load kept. The lamp
    // stays alive in slot 77.
    fillers.clear();

    // The object's own id out of range; the last sentinel of its base part wrong.
    std::string badId = bytes;
    Put(badId, ids[0], 300);
    std::string badSentinel = bytes;
    // The fifth sentinel comes well into the data, so this load fails after part of the object has
    // been read, and that part has to be undone.
    Put(badSentinel, sentinels[4], 0);
    for (const std::string& damaged : {badId, badSentinel}) {
        ActiveObject loaded;
        BoundedIArchive in(damaged.data(), damaged.size());
        EXPECT_THROW(in >> loaded, Brio::ArchiveLoadError);
        EXPECT_EQ(loaded.GetId(), -1);
        EXPECT_FALSE(loaded.GetButton());
        for (int id = 0; id < 77; ++id)
            EXPECT_EQ(Brio::GetBaseObject(id), nullptr) << id;
        EXPECT_EQ(manager->GetChildren().size(), 2u) << "the screen and the lamp's widget";
    }

    // Intact, the copy loads into a free slot beside the original.
    ActiveObject loaded;
    BoundedIArchive in(bytes.data(), bytes.size());
    in >> loaded;
    // The saved id 77 is still held by the lamp, so the copy moves to the lowest free slot.
    EXPECT_EQ(loaded.GetId(), 0);
    EXPECT_EQ(loaded.GetName(), "Lamp");
}

// First checks the header written for each way of binding a registered member, then loads two
// callbacks and runs them.
TEST_F(ObjectArchiveTest, RegisteredMembersWriteTheirBindingForms)
{
    const ObjectPtr bell = MakeObject("Bell", 10, 10, 4, 4);
    const boost::shared_ptr<BaseObject> shared = bell;
    const auto transform = boost::make_shared<Brio::TTransform>();
    using boost::placeholders::_1;
    using boost::placeholders::_2;

    struct Case {
        const char* what;
        std::function<bool(boost::archive::binary_oarchive&)> save;
        const char* name;
        std::int32_t code;
        std::int32_t size;
    };
    // Each code goes with one way of binding, whichever class is bound. Binding the bool adds 1 to
    // the size (9 against 8), binding two floats adds 8 (16 against 8), and a raw pointer takes 4
    // less than a shared one.
    const Case cases[] = {
        {"shared, bound", [&](auto& out) {
             return Brio::SaveFunctionByName(out, boost::function<void()>(boost::bind(&BaseObject::mSetActive, shared, true)));
         }, "BaseObject::mSetActive", 5, 9},
        {"raw, bound", [&](auto& out) {
             return Brio::SaveFunctionByName(out, boost::function<void()>(boost::bind(&BaseObject::mSetActive, shared.get(), true)));
         }, "BaseObject::mSetActive", 4, 5},
        {"shared, at call", [&](auto& out) {
             return Brio::SaveFunctionByName(out, boost::function<void(bool)>(boost::bind(&BaseObject::mSetActive, shared, _1)));
         }, "BaseObject::mSetActive", 3, 8},
        {"transform raw", [&](auto& out) {
             return Brio::SaveFunctionByName(out, boost::function<void()>(boost::bind(
                 &Brio::TTransform::mTTransformSetTranslationAbsolute, transform.get(), -100.0f, 250.0f)));
         }, "TTransform::mTTransformSetTranslationAbsolute", 4, 12},
        {"transform shared", [&](auto& out) {
             return Brio::SaveFunctionByName(out, boost::function<void()>(boost::bind(
                 &Brio::TTransform::mTTransformSetTranslationAbsolute, transform, -100.0f, 250.0f)));
         }, "TTransform::mTTransformSetTranslationAbsolute", 5, 16},
        {"transform at call", [&](auto& out) {
             return Brio::SaveFunctionByName(out, boost::function<void(float, float)>(boost::bind(
                 &Brio::TTransform::mTTransformSetTranslationAbsolute, transform, _1, _2)));
         }, "TTransform::mTTransformSetTranslationAbsolute", 3, 8},
    };
    for (const Case& c : cases) {
        std::stringstream stream;
        {
            boost::archive::binary_oarchive out(stream);
            ASSERT_TRUE(c.save(out)) << c.what;
        }
        const std::string bytes = stream.str();
        BoundedIArchive in(bytes.data(), bytes.size());
        // Starts at 1 so that the zero expected below must have come from the archive. The header
        // is then read in its written order: this byte, the name, the code and the size.
        unsigned char absent = 1;
        in >> absent;
        std::string name;
        Brio::nsFunctionInfo::LoadRecordString(in, name);
        std::int32_t code = 0;
        std::int32_t size = 0;
        Brio::nsFunctionInfo::LoadFormCode(in, code, size);
        EXPECT_EQ(absent, 0) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(size, c.size) << c.what;
    }

    // Loading: the object's callback gets a fix-up record, the transform's none; the bound
    // values come back in order, bound to the objects the same load made.
    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        // The objects are saved ahead of the callbacks, so the pointers inside the callbacks refer
        // to objects the archive already knows.
        out << shared << transform;
        Brio::SaveFunctionByName(out, boost::function<void()>(boost::bind(&BaseObject::mSetActive, shared, false)));
        Brio::SaveFunctionByName(out, boost::function<void()>(boost::bind(
            &Brio::TTransform::mTTransformSetTranslationAbsolute, transform, -100.0f, 250.0f)));
    }
    const std::string bytes = stream.str();
    boost::shared_ptr<BaseObject> loadedBell;
    boost::shared_ptr<Brio::TTransform> loadedTransform;
    boost::function<void()> deactivate;
    boost::function<void()> place;
    {
        BoundedIArchive in(bytes.data(), bytes.size());
        in >> loadedBell >> loadedTransform;
        ASSERT_TRUE(Brio::LoadFunctionByName(in, deactivate));
        EXPECT_EQ(Brio::StoredPtrFixups().size(), 1u);
        ASSERT_TRUE(Brio::LoadFunctionByName(in, place));
        EXPECT_EQ(Brio::StoredPtrFixups().size(), 1u);
    }
    // Dropping the records leaves the callbacks intact: they are called only after this and still
    // reach their objects.
    Brio::ClearStoredPtrs();
    deactivate();
    place();
    EXPECT_FALSE(loadedBell->IsActive());
    EXPECT_EQ(loadedTransform->GetPosition(), BrioVector2(-100, 250));
    // The originals keep their state, which shows that the loaded callbacks are bound to the
    // loaded copies.
    EXPECT_TRUE(bell->IsActive());
    EXPECT_EQ(transform->GetPosition(), BrioVector2(0, 0));
}

} // namespace
} // namespace BrioTest
