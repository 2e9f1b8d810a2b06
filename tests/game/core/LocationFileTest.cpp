// The save file of a location end to end: its envelope and body, the load that binds what it
// read to the live screen, and what becomes of a file that does not read.
#include "CoreTestSupport.h"
#include "SaveFileEdits.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/ActiveObject.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/particles/ParticleSystemInfo.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Path.h"
#include "game/core/LocationSave.h"
#include "platform/Files.h"

#include <boost/bind/bind.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace BrioTest {

// A HUD that a save can hold, with a mode of its own saved in the HUD's part.
class SavedHud : public RecordingHud {
public:
    SavedHud() : RecordingHud(Log()) {}
    // The base class takes a log at construction, but Boost default-constructs a HUD that it loads
    // through a pointer. One static log shared by the instances makes that possible.
    static GameLog& Log()
    {
        static GameLog log;
        return log;
    }

    void SaveState(boost::archive::binary_oarchive& ar) const override { ar << mode; }
    void LoadState(Brio::BoundedIArchive& ar) override { ar >> mode; }

    // The mode is left out here on purpose of the format: it travels through SaveState and
    // LoadState, which let an existing HUD read its value without being replaced.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::TMenuIntereface>(*this);
    }

    std::int32_t mode = 0;
};

class SavedHudSpawner : public Brio::TMenuSpawner {
public:
    boost::shared_ptr<Brio::TMenuIntereface> Create(Brio::GamesBase&) override
    {
        return boost::make_shared<SavedHud>();
    }
};

// A location with one sub-view: two objects clicked through the location, the scene, its own
// counters and callback, and the HUD's mode.
class SaveLocation : public Brio::GamesBase,
                     public Brio::LocationSaveParts,
                     public boost::enable_shared_from_this<SaveLocation> {
public:
    SaveLocation() : GamesBase(Brio::GetGameApp()) {}

    const char* GetClassName() const override { return "SaveLocation"; }
    // The location is passed twice because it plays two roles: the screen being saved and the
    // supplier of the parts that the body asks for.
    void SaveGame(boost::archive::binary_oarchive& ar) override { Brio::LocationSave::SaveBody(*this, *this, ar); }
    // Stays false when the body turns out to belong to another location, which lets a test tell
    // that case from a real load even though LoadLocationState returns true for both.
    void LoadGame(Brio::BoundedIArchive& ar) override { loaded = Brio::LocationSave::LoadBody(*this, *this, ar); }
    void ClearScene() override
    {
        GamesBase::ClearScene();
        objects.clear();
        scene.reset();
    }

    // Works only while a boost::shared_ptr owns the location, so the tests that save or load one
    // create it with make_shared.
    boost::shared_ptr<Brio::GamesBase> GetSharedScreen() override { return shared_from_this(); }
    void SaveSubViews(boost::archive::binary_oarchive& ar) override
    {
        const std::int32_t count = static_cast<std::int32_t>(objects.size());
        ar << count;
        for (const boost::shared_ptr<Brio::ActiveObject>& object : objects) {
            // Written through the base pointer because LoadSubViews reads that same pointer type.
            // Boost records the object's real class next to it, so the two sides must keep using
            // the same static type.
            const boost::shared_ptr<Brio::BaseObject> base = object;
            ar << base;
        }
        ar << scene;
    }
    void LoadSubViews(Brio::BoundedIArchive& ar) override
    {
        std::int32_t count = 0;
        ar >> count;
        // The count comes from the file and is checked before the loop trusts it. Each object
        // takes at least one byte, so a count above the bytes left cannot be true; -1 is refused
        // as well.
        if (count < 0 || static_cast<std::size_t>(count) > ar.Remaining())
            ar.Refuse("a sub-view of " + std::to_string(count) + " objects");
        for (std::int32_t i = 0; i < count; ++i) {
            boost::shared_ptr<Brio::BaseObject> base;
            ar >> base;
            objects.push_back(boost::dynamic_pointer_cast<Brio::ActiveObject>(base));
        }
        ar >> scene;
        // Reading fills the location's own pointer, and the screen base has to be given the same
        // scene, since GetScene and the clip commands work through the base.
        SetScene(scene);
    }
    int GetCurrentSubViewIndex() const override { return subView; }
    void SetCurrentSubViewByIndex(int index) override { subView = index; }
    void SaveOwnState(boost::archive::binary_oarchive& ar) override
    {
        // Lets a test make the saving of state fail partway, after the earlier parts of the body
        // have been written.
        if (failSave)
            throw std::runtime_error("the location cannot write its state");
        ar << gateOpens;
        Brio::SaveBoostFunction(ar, onGateOpened);
        Brio::SaveParticleSystemRef(ar, sparks);
    }
    void LoadOwnState(Brio::BoundedIArchive& ar) override
    {
        // The reads must follow the order of SaveOwnState exactly: counter, callback, particle
        // reference. The binary archive has no field names by which a swapped pair could be
        // noticed.
        ar >> gateOpens;
        Brio::LoadBoostFunction(ar, onGateOpened);
        Brio::LoadParticleSystemRef(ar, sparks);
    }
    void OnStateLoaded() override { ++statesLoaded; }
    void RestartAfterFailedLoad() override
    {
        ++restarts;
        // Build appends its two objects to the list, so without this clearing a restarted location
        // would hold four.
        ClearScene();
        Build();
    }

    // The unchecked cast holds because the fixture installs SavedHudSpawner before any location is
    // made, and that spawner creates nothing but SavedHud.
    SavedHud& Hud() { return static_cast<SavedHud&>(*GetHud()); }

    // The fresh state, as the location's scene builder makes it.
    void Build()
    {
        scene = makeScene();
        SetScene(scene);
        for (const char* name : {"Chest", "Door"}) {
            const auto object = boost::make_shared<Brio::ActiveObject>(name, "_root", scene);
            // The handler is bound to this raw address. A save therefore stores the function by
            // its registered name, and a load has to point the callback at the screen that is live
            // by then.
            object->SetClickHandler(boost::bind(&SaveLocation::mObjectClicked, this, boost::placeholders::_1));
            objects.push_back(object);
        }
        objects[0]->SetPosition(Brio::BrioVector2(100, 80));
        objects[1]->SetPosition(Brio::BrioVector2(300, 150));
        subView = 0;
        gateOpens = 0;
        // The callback, the particles and the counters are reset too, because Build also runs on a
        // location that has been partly loaded. The click list and the test's own counters are
        // kept.
        onGateOpened.clear();
        sparks.reset();
        OnSceneReady(false);
    }

    // Registered handlers: what reaches this screen.
    void mObjectClicked(Brio::ActiveObject& object) { clicks.push_back(object.GetName()); }
    void mOpenGate() { ++gateOpens; }

    // Must be set before Build, since calling an empty std::function throws. Being a function
    // rather than a scene, it gives every rebuild a scene of its own.
    std::function<boost::shared_ptr<Brio::Scene>()> makeScene;
    std::vector<boost::shared_ptr<Brio::ActiveObject>> objects;
    boost::shared_ptr<Brio::Scene> scene;
    std::int32_t subView = 0;
    std::int32_t gateOpens = 0;
    boost::function<void()> onGateOpened;
    std::shared_ptr<Brio::noxParticleSystem> sparks;
    std::vector<std::string> clicks;
    bool loaded = false;
    bool failSave = false;
    int statesLoaded = 0;
    int restarts = 0;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        // Only the base is archived here. The objects, scene, counters and callback go through the
        // save and load parts above, so adding them here would write them twice.
        ar & boost::serialization::base_object<Brio::GamesBase>(*this);
    }
};

// A screen of another class that writes the location's class tag.
class ImpostorScreen : public TestScreen {
public:
    // The class tag matches the location's, while the export key below stays "ImpostorScreen". A
    // load that compared the tag alone would accept this file.
    const char* GetClassName() const override { return "SaveLocation"; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<TestScreen>(*this);
    }
};

} // namespace BrioTest

// These keys are written into the archive to name the real class behind a base pointer, and they
// are looked up again on load. Changing one makes existing saves unreadable, and the tests search
// the file for two of them. The macros must stand at global scope.
BOOST_CLASS_EXPORT_GUID(BrioTest::ImpostorScreen, "ImpostorScreen")
BOOST_CLASS_EXPORT_GUID(BrioTest::SavedHud, "SavedHud")
BOOST_CLASS_EXPORT_GUID(BrioTest::SaveLocation, "SaveLocation")

// Set by a test: the next rename fails (1) or ends the process (2), as a crash would.
int gRenameFault = 0;

extern "C" int __real_rename(const char* from, const char* to);
// With the linker's wrap option for rename, calls to rename arrive here and __real_rename reaches
// the C library's function. Both names are fixed by that option.
extern "C" int __wrap_rename(const char* from, const char* to)
{
    // _exit skips destructors, exit handlers and the flushing of streams, so nothing gets the
    // chance to tidy up the temporary file.
    if (gRenameFault == 2)
        _exit(3);
    if (gRenameFault == 1) {
        errno = EIO;
        return -1;
    }
    return __real_rename(from, to);
}

using namespace BrioTest;
using Brio::LocationLoadResult;
using Brio::LocationSave;

namespace {

// Saved callbacks are stored by these names and resolved through this table on load. A handler
// that is bound into saved state but not listed here could not be read back.
const Brio::nsFunctionInfo::FunctionInfoTable gSaveLocationFunctions("SaveLocation", {
    {"mObjectClicked", &SaveLocation::mObjectClicked},
    {"mOpenGate", &SaveLocation::mOpenGate},
});

// Gives each test a HUD that can be saved, a particle resource and the save path, then builds
// locations in two states: freshly built, or changed in every respect that Dump prints. Comparing
// dumps shows whether a load restored the state or left it alone.
class LocationFileTest : public CoreTest {
protected:
    LocationFileTest()
    {
        Brio::SetMenuSpawner(std::make_shared<SavedHudSpawner>());
        // Stored pointers are global, so leftovers from an earlier test are cleared before the
        // checks that the fix-up list is empty can mean anything.
        Brio::ClearStoredPtrs();
        Brio::TNoxParticleSystemInfo info;
        info.nEmission = 30.0f;
        info.fLifetime = -1.0f;
        const std::string spark = folder.Write("spark.xml", Brio::WriteParticleSystemInfo(info));
        system->mResourceManager = resources;
        // The manifest ties the id PARTICLE_SPARK to the file just written. PlayedLocation spawns
        // by this id, and the manager stays registered so that a load can find the system again.
        resources->ParseResourcesData("fx.xml", "<ResourceManifest><Resources id=\"Fx\"><Particle "
                                                "id=\"PARTICLE_SPARK\" path=\""
                                                    + spark + "\"/></Resources></ResourceManifest>");
        path = Brio::GamesBase::GetLocationSavePath();
    }
    ~LocationFileTest() override
    {
        // The fault is global. If a test stops at a failed assertion while it is set, this keeps
        // the renames of later tests working.
        gRenameFault = 0;
        Brio::SetMenuSpawner(nullptr);
    }

    boost::shared_ptr<SaveLocation> FreshLocation()
    {
        const auto location = boost::make_shared<SaveLocation>();
        // The scene maker captures the fixture, so a location must not be rebuilt after the
        // fixture is gone.
        location->makeScene = [this] { return RoomScene(); };
        location->Update();
        location->Build();
        return location;
    }

    // A location in play: a sub-view index, points, a timer, a path walk, particles, a running
    // fader, commands in flight bound to the screen, a callback of its own, an object moved and
    // one inactive.
    boost::shared_ptr<SaveLocation> PlayedLocation()
    {
        const auto location = FreshLocation();
        const auto walker = boost::make_shared<Brio::PathWalker>(location->scene->GetClip("_root.Chest"));
        // The walk covers 40 units of x in 4 seconds, or 10 a second. It is saved after 0.5
        // seconds, so a load that restarted it would leave the clip short of where the test
        // expects it.
        walker->AddLinePath(Brio::LinePath(4.0f, 40.0f, 0.0f));
        Brio::PathWalker::Start(walker, location->GetCommandManager(), 0.0f);
        location->sparks = location->SpawnParticles("PARTICLE_SPARK", 10.0f, 20.0f, true);
        location->subView = 1;
        location->AddPoints(40);
        location->StartTimer("Walk");
        location->UpdateTime(0.5f);
        location->scene->GetContentAs<Brio::TFaderInf>("_root.Glow")->SetRunning(true);
        // Binding through the base pointer gives the save a callback whose object is typed as the
        // screen base. The next command is bound to the derived location, so both kinds are
        // covered.
        Brio::GamesBase* const screen = location.get();
        location->AddCommand(boost::bind(&Brio::GamesBase::RunEnableImage, screen, std::string("_root.Gate"), false),
                             0.0f, 5.0f);
        // Added after the clock moved by 0.5, so the full 2 seconds are still to run when the
        // state is saved; the gate command above has its full 5.
        location->AddCommand(boost::bind(&SaveLocation::mOpenGate, location.get()), 0.0f, 2.0f);
        location->onGateOpened = boost::bind(&SaveLocation::mOpenGate, location.get());
        location->gateOpens = 3;
        // Values that Build never produces: were the load to skip the object, its position would
        // read 300,150 and its state active.
        location->objects[1]->SetPosition(Brio::BrioVector2(310, 160));
        location->objects[1]->mSetActive(false);
        location->Hud().mode = 2;
        return location;
    }

    boost::shared_ptr<Brio::Scene> RoomScene()
    {
        const boost::shared_ptr<Brio::Scene> scene =
            SceneFromText(folder, "Room.xml", "<scene><root><clip name=\"Chest\"/><clip name=\"Door\"/>"
                                              "<clip name=\"Gate\"/><clip name=\"Glow\"/></root></scene>");
        const auto glow = boost::make_shared<Brio::TFaderInf>();
        // Starts stopped so that the running fader of a played location can only come from the
        // file.
        glow->SetRunning(false);
        scene->SetClipContent("_root.Glow", glow);
        return scene;
    }

    // What the player would see of the location.
    static std::string Dump(SaveLocation& location)
    {
        std::ostringstream out;
        for (const auto& object : location.objects) {
            const Brio::BrioVector2 at = object->GetPosition();
            // The id is part of the comparison. Ids come from a global table, so two locations
            // match only if each was built with the same slots free, which is why the tests let
            // one location go before making the next.
            out << object->GetName() << "#" << object->GetId() << "@" << at.x << "," << at.y
                << (object->IsActive() ? " active" : " inactive")
                << (object->GetClickHandler().empty() ? " no-click" : "") << "\n";
        }
        if (Brio::Scene* scene = location.GetScene()) {
            for (const char* clip : {"_root.Chest", "_root.Door", "_root.Gate"}) {
                const Brio::BrioVector2 at = scene->GetClip(clip)->GetPosition();
                out << clip << "@" << at.x << "," << at.y << (scene->GetClip(clip)->IsVisible() ? " shown" : " hidden")
                    << "\n";
            }
            // A missing fader prints as stopped, so a scene that lost its clip content shows up as
            // a difference from a played location.
            const auto glow = scene->GetContentAs<Brio::TFaderInf>("_root.Glow");
            out << "glow " << (glow && glow->IsRunning() ? "running" : "stopped") << "\n";
        } else {
            out << "no scene\n";
        }
        out << "sub-view " << location.subView << ", commands " << location.GetPendingCommands().size()
            << ", walk " << location.GetTimer("Walk") << ", gate " << location.gateOpens
            << (location.onGateOpened.empty() ? "" : " +callback") << ", hud " << location.Hud().mode
            << ", sparks " << (!location.sparks ? "none" : location.sparks->IsManaged() ? "managed" : "alone")
            << (location.IsSceneReady() ? ", ready" : "") << "\n";
        return out.str();
    }

    std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    std::string path;
};

} // namespace

TEST_F(LocationFileTest, ALocationComesBackBoundToTheLiveScreen)
{
    std::string saved;
    {
        // The inner scope destroys the played location before the load. That frees its object ids
        // for the live one and ensures that no restored callback can succeed by reaching the old
        // screen.
        const auto played = PlayedLocation();
        ASSERT_TRUE(played->SaveLocationState());
        saved = Dump(*played);
    }
    for (int id = 0; id < Brio::kObjectTableSize; ++id)
        ASSERT_EQ(Brio::GetBaseObject(id), nullptr) << "the played location is gone";

    auto live = FreshLocation();
    const Brio::TMenuIntereface* liveHud = live->GetHud().get();
    ASSERT_TRUE(live->LoadLocationState());
    EXPECT_TRUE(live->loaded);
    EXPECT_EQ(live->statesLoaded, 1);
    EXPECT_EQ(Dump(*live), saved);
    // Replacing the HUD would leave anything that already points at the live one dangling, so its
    // address must survive the load.
    EXPECT_EQ(live->GetHud().get(), liveHud) << "the live HUD read its own part";
    EXPECT_TRUE(Brio::StoredPtrFixups().empty());
    // The fix-ups rely on a location starting where its screen base starts.
    EXPECT_EQ(static_cast<void*>(live.get()), static_cast<void*>(static_cast<Brio::GamesBase*>(live.get())));

    // Every callback read from the file calls the live screen.
    live->onGateOpened();
    // 3 openings came from the file and this call adds one. A callback still bound elsewhere would
    // leave the count at 3.
    EXPECT_EQ(live->gateOpens, 4);
    live->objects[0]->GetClickHandler()(*live->objects[0]);
    EXPECT_EQ(live->clicks, std::vector<std::string>{"Chest"});
    live->UpdateTime(2.5f);
    EXPECT_EQ(live->gateOpens, 5) << "the command bound to the location";
    // 0.5 seconds before the save and 2.5 after the load make 3 seconds, at 10 units a second 30.
    // A restarted walk would stand at 25.
    EXPECT_FLOAT_EQ(live->GetScene()->GetClip("_root.Chest")->GetPosition().x, 30.0f) << "the walk goes on";
    EXPECT_TRUE(live->GetScene()->GetClip("_root.Gate")->IsVisible());
    live->UpdateTime(3.0f);
    // 2.5 + 3.0 = 5.5 seconds have passed, beyond the command's 5. At 2.5 the gate was still to be
    // visible, which shows that the delay was restored too.
    EXPECT_FALSE(live->GetScene()->GetClip("_root.Gate")->IsVisible()) << "the command bound to the screen base";
    EXPECT_TRUE(live->GetPendingCommands().empty()) << "finished commands leave the pending list";

    // Saved again, the same state reads back once more.
    ASSERT_TRUE(live->SaveLocationState());
    const std::string again = Dump(*live);
    live.reset();
    const auto third = FreshLocation();
    ASSERT_TRUE(third->LoadLocationState());
    EXPECT_EQ(Dump(*third), again);
}

TEST_F(LocationFileTest, ASceneAsDeepAsAFileMayBeIsSavedAndReadBack)
{
    std::string chain;
    std::string deepest = "_root";
    // Builds the nested clips and the path to the innermost one together. At a limit of 2 the path
    // would be "_root.c.c", with _root itself not counted.
    for (int level = 1; level <= Brio::kMaxClipTreeDepth; ++level) {
        chain += "<clip name=\"c\">";
        deepest += ".c";
    }
    for (int level = 1; level <= Brio::kMaxClipTreeDepth; ++level)
        chain += "</clip>";
    // Makes the same deep room for the saving and the loading side. Chest and Door are still
    // needed, because Build creates an object on each.
    const auto deepLocation = [&] {
        const auto location = boost::make_shared<SaveLocation>();
        location->makeScene = [&] {
            return SceneFromText(folder, "Deep.xml",
                                 "<scene><root><clip name=\"Chest\"/><clip name=\"Door\"/>" + chain + "</root></scene>");
        };
        location->Update();
        location->Build();
        return location;
    };
    std::string saved;
    {
        const auto played = deepLocation();
        ASSERT_TRUE(played->scene->GetClip(deepest));
        ASSERT_TRUE(played->SaveLocationState());
        saved = ReadWhole(path);
    }
    const auto live = deepLocation();
    ASSERT_TRUE(live->LoadLocationState());
    EXPECT_TRUE(live->loaded);
    EXPECT_EQ(live->restarts, 0);
    ASSERT_TRUE(live->GetScene()->GetClip(deepest));

    // A tree the game grew past that depth is not saved: the file keeps the last save.
    live->GetScene()->GetClip(deepest)->CreateChild(nullptr, "below");
    EXPECT_FALSE(live->SaveLocationState());
    EXPECT_EQ(ReadWhole(path), saved);
}

TEST_F(LocationFileTest, TheFileIsTheEnvelopeAroundTheArchive)
{
    const auto location = PlayedLocation();
    ASSERT_TRUE(location->SaveLocationState());
    const std::string file = ReadWhole(path);
    ASSERT_GT(file.size(), LocationSave::kEnvelopeSize);
    EXPECT_EQ(file.substr(0, 4), "BLSV");
    std::uint32_t version = 0;
    std::uint64_t length = 0;
    // The fields are copied out because the bytes of a string need not be aligned for wider
    // integers. The magic takes bytes 0 to 3, the version 4 to 7 and the length 8 to 15.
    std::memcpy(&version, file.data() + 4, 4);
    std::memcpy(&length, file.data() + 8, 8);
    EXPECT_EQ(version, 1u);
    // The length counts the archive without the envelope, so a truncated file and one with extra
    // bytes can both be told from the header.
    EXPECT_EQ(length, file.size() - LocationSave::kEnvelopeSize);
    const std::string archive = file.substr(LocationSave::kEnvelopeSize);
    // Boost writes its signature as a string with a length in front, and that length takes 8 bytes
    // here.
    EXPECT_EQ(archive.find("serialization::archive"), 8u) << "Boost's header opens the archive";
    // The body's first item is the class tag; the screen follows under its export key.
    const std::size_t tag = archive.find("SaveLocation");
    ASSERT_NE(tag, std::string::npos);
    EXPECT_NE(archive.find("SaveLocation", tag + 1), std::string::npos);
    EXPECT_LT(tag, archive.find("SavedHud"));
    EXPECT_LT(archive.find("SavedHud"), archive.find("ActiveObject")) << "the HUD before the sub-views";
    // Sealing the extracted archive again must give the identical file. The Reseal cases below
    // depend on this, as it means their edits change nothing else.
    EXPECT_EQ(LocationSave::Seal(archive), file);
}

TEST_F(LocationFileTest, ADamagedFileIsRefusedKeptAsideAndTheLocationStartsAfresh)
{
    std::string good;
    {
        const auto played = PlayedLocation();
        ASSERT_TRUE(played->SaveLocationState());
        good = ReadWhole(path);
    }
    std::string impostor;
    {
        // Saved through the ordinary route, so the envelope and checksum are right and the refusal
        // has to come from the class check.
        ImpostorScreen screen;
        ASSERT_TRUE(screen.SaveLocationState());
        impostor = ReadWhole(path);
    }
    // The gate's callback bound to a second location: the load would make an object that only
    // the callback holds, and nothing would free it.
    std::string stray;
    {
        const auto played = PlayedLocation();
        SaveLocation other;
        played->onGateOpened = boost::bind(&SaveLocation::mOpenGate, &other);
        ASSERT_TRUE(played->SaveLocationState());
        stray = ReadWhole(path);
    }
    // The temporary location is destroyed at the end of this statement, so the ids it used are
    // free again for the locations in the loop.
    const std::string fresh = Dump(*FreshLocation());

    struct Case {
        std::string name;
        std::string bytes;
        std::string why; // part of the message
    };
    std::vector<Case> cases;
    for (int sixteenth = 0; sixteenth < 16; ++sixteenth)
        cases.push_back({"cut at " + std::to_string(sixteenth) + "/16", good.substr(0, good.size() * sixteenth / 16),
                         sixteenth == 0 ? "shorter than its header" : "cut or damaged"});
    cases.push_back({"cut inside the envelope", good.substr(0, 10), "shorter than its header"});
    cases.push_back({"cut by one byte", good.substr(0, good.size() - 1), "cut or damaged"});
    cases.push_back({"a byte more", good + '\0', "cut or damaged"});
    std::string bytes = good;
    // The checksum starts at byte 16, right after the length. The archive itself is intact in this
    // case, whereas the next one damages the archive and keeps the checksum.
    bytes[16] ^= 0x01;
    cases.push_back({"checksum off", bytes, "checksum"});
    bytes = good;
    bytes[good.size() / 2] ^= 0x40;
    cases.push_back({"a flipped byte", bytes, "checksum"});
    bytes = good;
    bytes[8] += 1;
    cases.push_back({"length off", bytes, "cut or damaged"});
    bytes = good;
    bytes[4] = 2;
    cases.push_back({"another envelope version", bytes, "another version (2)"});
    bytes = good;
    bytes[0] = 'X';
    cases.push_back({"not a save", bytes, "not a saved game"});
    // Resealing gives the edited archive a matching length and checksum, so the edit gets past the
    // envelope. Offset 30 is 8 bytes of length plus the 22 characters of the signature, where
    // Boost's library version begins.
    cases.push_back({"another archive version", Reseal(good, [](std::string& a) { a[30] = 0x7F; }),
                     "unsupported version"});
    cases.push_back({"a class the program does not know",
                     Reseal(good, [](std::string& a) { ReplaceText(a, "SavedHud", "SavedHux"); }),
                     "unknown class name \"SavedHux\""});
    cases.push_back({"an unknown callback name",
                     Reseal(good, [](std::string& a) { ReplaceText(a, "mOpenGate", "mOpenGatX"); }),
                     "no function is registered"});
    cases.push_back({"a huge class tag",
                     Reseal(good, [](std::string& a) { SetLengthBefore(a, "SaveLocation", 1ull << 62); }),
                     "a text of 4611686018427387904 bytes"});
    cases.push_back({"a huge callback name",
                     Reseal(good, [](std::string& a) { SetLengthBefore(a, "mOpenGate", 1ull << 40); }),
                     "callback record"});
    // The location itself reads completely here; the refusal comes from the check that nothing is
    // left over.
    cases.push_back({"bytes after the location", Reseal(good, [](std::string& a) { a += "more"; }),
                     "4 bytes follow the saved location"});
    cases.push_back({"the location's tag over another screen", impostor, "not of the screen's class"});
    cases.push_back({"a callback on an object nothing else holds", stray, "only a raw pointer holds"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWhole(path, c.bytes);
        const auto live = FreshLocation();
        testing::internal::CaptureStderr();
        const LocationLoadResult result = LocationSave::ReadFile(*live, path);
        const std::string reported = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result.status, LocationLoadResult::Refused);
        EXPECT_NE(result.message.find(c.why), std::string::npos) << result.message;
        EXPECT_NE(reported.find(result.message), std::string::npos) << reported;
        EXPECT_EQ(result.keptAs, path + ".damaged");
        EXPECT_EQ(ReadWhole(path + ".damaged"), c.bytes) << "kept whole";
        EXPECT_FALSE(platform::FileExists(path));
        EXPECT_TRUE(Brio::StoredPtrFixups().empty());
        // Some cases fail after part of the body has been read, yet the location must look as it
        // did before. Zero restarts shows that this was achieved without a rebuild.
        EXPECT_EQ(Dump(*live), fresh);
        EXPECT_EQ(live->restarts, 0);

        // The game goes on: the next save writes the fresh location beside the kept file.
        ASSERT_TRUE(live->SaveLocationState());
        EXPECT_EQ(ReadWhole(path + ".damaged"), c.bytes);
        // Otherwise the next case would be kept as ".damaged-2" and the check of keptAs would
        // fail.
        std::filesystem::remove(path + ".damaged");
    }
}

TEST_F(LocationFileTest, ALocationThatCannotKeepItsStateIsBuiltAgain)
{
    std::string file;
    {
        const auto played = PlayedLocation();
        ASSERT_TRUE(played->SaveLocationState());
        file = Reseal(ReadWhole(path), [](std::string& a) { ReplaceText(a, "mOpenGate", "mOpenGatX"); });
    }
    const std::string fresh = Dump(*FreshLocation());
    WriteWhole(path, file);
    const auto live = FreshLocation();
    // Loading first keeps the present state so that it can be put back. With that copy impossible
    // and the file bad too, building afresh is the remaining way out.
    live->failSave = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(live->LoadLocationState());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(live->restarts, 1);
    EXPECT_EQ(Dump(*live), fresh);
    EXPECT_EQ(ReadWhole(path + ".damaged"), file);
}

TEST_F(LocationFileTest, RefusedFilesNeverReplaceEachOther)
{
    // Five bytes are fewer than the envelope, so the file is refused at once.
    WriteWhole(path, "first");
    const auto live = FreshLocation();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(live->LoadLocationState());
    WriteWhole(path, "second");
    EXPECT_FALSE(live->LoadLocationState());
    testing::internal::GetCapturedStderr();
    // The first refused file keeps the plain name and the next takes a number starting at 2, so a
    // second failure cannot destroy the first file.
    EXPECT_EQ(ReadWhole(path + ".damaged"), "first");
    EXPECT_EQ(ReadWhole(path + ".damaged-2"), "second");
    EXPECT_FALSE(live->LoadLocationState()) << "no file left: nothing to read";
}

TEST_F(LocationFileTest, AFileOfAnotherLocationIsLeftForTheNextSave)
{
    {
        TestScreen other;
        ASSERT_TRUE(other.SaveLocationState());
    }
    const std::string otherFile = ReadWhole(path);
    const auto live = FreshLocation();
    const std::string fresh = Dump(*live);
    // True although nothing was loaded: a sound file of another screen is not an error. It is
    // therefore neither reported as damaged nor moved aside.
    ASSERT_TRUE(live->LoadLocationState());
    EXPECT_FALSE(live->loaded);
    EXPECT_EQ(Dump(*live), fresh);
    EXPECT_EQ(ReadWhole(path), otherFile);
    EXPECT_FALSE(platform::FileExists(path + ".damaged"));
    ASSERT_TRUE(live->SaveLocationState());
    EXPECT_NE(ReadWhole(path), otherFile);
}

TEST_F(LocationFileTest, AWriteStoppedBeforeItsRenameLeavesThePreviousFileWhole)
{
    const auto location = FreshLocation();
    ASSERT_TRUE(location->SaveLocationState());
    const std::string previous = ReadWhole(path);
    // Marks the new state, so a file with 9 openings is from after this line and one with 0 is the
    // earlier save.
    location->gateOpens = 9;

    // The rename fails: reported, the temporary file goes.
    gRenameFault = 1;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(location->SaveLocationState());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not saved"), std::string::npos);
    EXPECT_EQ(ReadWhole(path), previous);
    EXPECT_FALSE(platform::FileExists(path + ".tmp"));

    // The process dies between the write and the rename.
    gRenameFault = 2;
    // The statement runs in a child process, so the exit with code 3 ends the child while the test
    // carries on. The files it leaves on disk remain, including the unfinished temporary one.
    EXPECT_EXIT(location->SaveLocationState(), testing::ExitedWithCode(3), "");
    gRenameFault = 0;
    EXPECT_EQ(ReadWhole(path), previous);
    const auto reread = FreshLocation();
    ASSERT_TRUE(reread->LoadLocationState());
    EXPECT_EQ(reread->gateOpens, 0);

    ASSERT_TRUE(location->SaveLocationState()) << "a temporary file left behind is replaced";
    // Loads into a location that has already loaded once, so the second load has to replace the
    // first one's state: 0 openings become 9.
    ASSERT_TRUE(reread->LoadLocationState());
    EXPECT_EQ(reread->gateOpens, 9);
}
