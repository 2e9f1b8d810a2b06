// Saving and loading a take-and-use location of 200 scene objects (clickable objects, item
// slots holding items, items in the inventory) through its save file, beside writing and
// reading the same objects, scene and inventory through a bare archive in memory.

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/files/PakInterface.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "game/core/LocationSave.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"

#include <benchmark/benchmark.h>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace BrioBench {

// 170 clickable objects, 10 slots each holding an item, 10 items in the inventory.
constexpr int kClickable = 170;
// The slots use the clips after the clickable objects' ones, so the room needs kClickable + kSlots
// = 180 clips.
constexpr int kSlots = 10;
constexpr int kCarried = 10;

// A location with one room and handlers that do nothing, so the rows time the saving and loading
// and not any game logic.
class BenchLocation : public Brio::TakeUseGamesBase {
public:
    const char* GetClassName() const override { return "BenchLocation"; }
    void ClearScene() override
    {
        // The base part is cleared first; room is declared in this class, so it is reset here.
        TakeUseGamesBase::ClearScene();
        room.Reset();
    }

    // Empty on purpose: the handlers exist to be bound to objects and slots, and to be listed by
    // name in gBenchFunctions.
    void mClicked(Brio::ActiveObject&) {}
    void mSlotChanged(Brio::ItemSlot&, boost::shared_ptr<Brio::Item>&, bool) {}

    // The item is made in the room's scene, so room.scene must be loaded before the call. It gets
    // this location as its owner.
    boost::shared_ptr<Brio::Item> MakeItem(const std::string& name)
    {
        const auto item = Brio::Item::Create(name.c_str(), "_root", room.scene, nullptr, nullptr, nullptr, "", "");
        item->SetType("Thing");
        item->SetOwner(this);
        item->CreateHitWidget(false);
        return item;
    }

    sSubGame room;

    // Only the base part is archived here. A field added to this class is not saved until it gets
    // a line of its own.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::TakeUseGamesBase>(*this);
    }
};

} // namespace BrioBench

// Boost writes this string into an archive to identify the class behind a base pointer, so
// changing it makes earlier archives unreadable. The macro has to stand outside any namespace.
BOOST_CLASS_EXPORT_GUID(BrioBench::BenchLocation, "BenchLocation")

namespace BrioBench {
namespace {

// Gives the handlers bound in Fixture their names; a new handler bound there needs its row here.
const Brio::nsFunctionInfo::FunctionInfoTable gBenchFunctions("BenchLocation", {
    {"mClicked", &BenchLocation::mClicked},
    {"mSlotChanged", &BenchLocation::mSlotChanged},
});

// Builds the populated location that each row works on. Every row makes its own before its timed
// loop, so the setup is not in the measured time.
struct Fixture {
    Fixture()
    {
        // An interface that is already there is used as it stands, and pak stays null.
        if (!Brio::gPakInterface)
            pak = std::make_unique<Brio::PakInterface>();
        // The process id keeps two runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("brio_locsave_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::string xml = "<scene><root>";
        // Writes Thing0 to Thing179, 3 units apart, so the last stands at 179 * 3 = 537.
        for (int i = 0; i < kClickable + kSlots; ++i)
            xml += "<clip name=\"Thing" + std::to_string(i) + "\" transx=\"" + std::to_string(i * 3) + "\"/>";
        xml += "</root></scene>";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // LoadFile reads it.
        std::ofstream(folder / "Room.xml", std::ios::binary) << xml;
        location = boost::make_shared<BenchLocation>();
        location->Update();
        location->AddSubGame(&location->room);
        location->room.scene->LoadFile((folder / "Room.xml").string());
        location->SetCurrentSubGame(&location->room);
        for (int i = 0; i < kClickable; ++i) {
            // The callback holds a plain pointer: a shared one would make the location own itself
            // through its objects and never be freed.
            location->MakeActiveObject("_root", "Thing" + std::to_string(i), static_cast<float>(i * 3), 10.0f, 30, 30,
                                       "", boost::bind(&BenchLocation::mClicked, location.get(), boost::placeholders::_1));
        }
        for (int i = 0; i < kSlots; ++i) {
            // Slot 0 takes Thing170 and slot 9 takes Thing179.
            const auto slot = location->MakeItemSlot(
                "_root", "Thing" + std::to_string(kClickable + i), static_cast<float>(i * 40), 300.0f, nullptr, nullptr,
                "", boost::bind(&BenchLocation::mSlotChanged, location.get(), boost::placeholders::_1,
                                boost::placeholders::_2, boost::placeholders::_3));
            // No pick-up effect: the bench has no particle resources.
            slot->SetParticleOnCorrect(false);
            boost::shared_ptr<Brio::Item> item = location->MakeItem("Placed" + std::to_string(i));
            slot->PutItem(item);
        }
        for (int i = 0; i < kCarried; ++i)
            location->PutIntoInventory(location->MakeItem("Carried" + std::to_string(i)));
        path = (folder / "Bench.locsave").string();
    }
    ~Fixture()
    {
        // Released before its folder is removed, and before pak, which as the first member is
        // destroyed last.
        location.reset();
        std::filesystem::remove_all(folder);
    }

    std::unique_ptr<Brio::PakInterface> pak;
    std::filesystem::path folder;
    boost::shared_ptr<BenchLocation> location;
    std::string path;
};

void BM_LocationSaveFile(benchmark::State& state)
{
    Fixture f;
    std::string why;
    for (auto _ : state) {
        if (!Brio::LocationSave::WriteFile(*f.location, f.path, why))
            state.SkipWithError(why.c_str());
    }
}
BENCHMARK(BM_LocationSaveFile)->Unit(benchmark::kMillisecond);

void BM_LocationLoadFile(benchmark::State& state)
{
    Fixture f;
    std::string why;
    Brio::LocationSave::WriteFile(*f.location, f.path, why);
    // Every pass reads the one file into the same, already filled location.
    for (auto _ : state) {
        if (Brio::LocationSave::ReadFile(*f.location, f.path).status != Brio::LocationLoadResult::Read)
            state.SkipWithError("the save does not read");
    }
}
BENCHMARK(BM_LocationLoadFile)->Unit(benchmark::kMillisecond);

// Peer: the same objects, scene and inventory through an archive in memory, no envelope, file or fix-ups.
void BM_BareArchiveSave(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        // A new archive each pass: Boost tracks the shared pointers it has written, and a reused
        // one would write only references to them the second time.
        std::ostringstream out;
        boost::archive::binary_oarchive ar(out);
        ar << f.location->room.objects << f.location->room.scene << f.location->GetInventory();
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(BM_BareArchiveSave)->Unit(benchmark::kMillisecond);

void BM_BareArchiveLoad(benchmark::State& state)
{
    Fixture f;
    std::ostringstream out;
    {
        // The inner block ends the archive before its bytes are taken.
        boost::archive::binary_oarchive ar(out);
        ar << f.location->room.objects << f.location->room.scene << f.location->GetInventory();
    }
    const std::string bytes = out.str();
    // The bytes are already copied, so the originals can go before the loop.
    f.location->ClearScene();
    for (auto _ : state) {
        std::vector<boost::shared_ptr<Brio::BaseObject>> objects;
        boost::shared_ptr<Brio::Scene> scene;
        boost::shared_ptr<Brio::Inventory> inventory;
        Brio::BoundedIArchive ar(bytes.data(), bytes.size());
        // The order must match the writing order above, since a binary archive does not mark which
        // value comes next.
        ar >> objects >> scene >> inventory;
        benchmark::DoNotOptimize(objects.size());
    }
}
BENCHMARK(BM_BareArchiveLoad)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace BrioBench
