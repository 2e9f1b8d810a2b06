// Saving and loading a location of 200 objects through its save file, beside writing and
// reading the same objects and scene through a bare archive in memory.

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/resources/PakInterface.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Scene.h"
#include "game/core/GamesBase.h"
#include "game/core/LocationSave.h"

#include <benchmark/benchmark.h>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/enable_shared_from_this.hpp>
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

constexpr int kObjects = 200;

using Objects = std::vector<boost::shared_ptr<Brio::BaseObject>>;

class BenchLocation : public Brio::GamesBase,
                      public Brio::LocationSaveParts,
                      public boost::enable_shared_from_this<BenchLocation> {
public:
    BenchLocation() : GamesBase(nullptr) {}

    const char* GetClassName() const override { return "BenchLocation"; }
    void SaveGame(boost::archive::binary_oarchive& ar) override { Brio::LocationSave::SaveBody(*this, *this, ar); }
    void LoadGame(Brio::BoundedIArchive& ar) override { Brio::LocationSave::LoadBody(*this, *this, ar); }
    void ClearScene() override
    {
        GamesBase::ClearScene();
        objects.clear();
        scene.reset();
    }
    boost::shared_ptr<Brio::GamesBase> GetSharedScreen() override { return shared_from_this(); }
    void SaveSubViews(boost::archive::binary_oarchive& ar) override { ar << objects << scene; }
    void LoadSubViews(Brio::BoundedIArchive& ar) override
    {
        ar >> objects >> scene;
        SetScene(scene);
    }
    void RestartAfterFailedLoad() override {}

    void mClicked(Brio::ActiveObject&) {}

    Objects objects;
    boost::shared_ptr<Brio::Scene> scene;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::GamesBase>(*this);
    }
};

} // namespace BrioBench

BOOST_CLASS_EXPORT_GUID(BrioBench::BenchLocation, "BenchLocation")

namespace BrioBench {
namespace {

const Brio::nsFunctionInfo::FunctionInfoTable gBenchFunctions("BenchLocation", {
    {"mClicked", &BenchLocation::mClicked},
});

struct Fixture {
    Fixture()
    {
        if (!Brio::gPakInterface)
            pak = std::make_unique<Brio::PakInterface>();
        folder = std::filesystem::temp_directory_path() / ("brio_locsave_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::string xml = "<scene><root>";
        for (int i = 0; i < kObjects; ++i)
            xml += "<clip name=\"Thing" + std::to_string(i) + "\" transx=\"" + std::to_string(i * 3) + "\"/>";
        xml += "</root></scene>";
        std::ofstream(folder / "Room.xml", std::ios::binary) << xml;
        location = boost::make_shared<BenchLocation>();
        location->Update();
        location->scene = Brio::Scene::Create();
        location->scene->LoadFile((folder / "Room.xml").string());
        location->SetScene(location->scene);
        for (int i = 0; i < kObjects; ++i) {
            const auto object = boost::make_shared<Brio::ActiveObject>(("Thing" + std::to_string(i)).c_str(), "_root",
                                                                       location->scene);
            object->SetPosition(Brio::BrioVector2(static_cast<float>(i * 3), 10.0f));
            object->SetClickHandler(boost::bind(&BenchLocation::mClicked, location.get(), boost::placeholders::_1));
            location->objects.push_back(object);
        }
        path = (folder / "Bench.locsave").string();
    }
    ~Fixture()
    {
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
    for (auto _ : state) {
        if (Brio::LocationSave::ReadFile(*f.location, f.path).status != Brio::LocationLoadResult::Read)
            state.SkipWithError("the save does not read");
    }
}
BENCHMARK(BM_LocationLoadFile)->Unit(benchmark::kMillisecond);

// Peer: the same objects and scene through an archive in memory, no envelope, file or fix-ups.
void BM_BareArchiveSave(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        std::ostringstream out;
        boost::archive::binary_oarchive ar(out);
        ar << f.location->objects << f.location->scene;
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(BM_BareArchiveSave)->Unit(benchmark::kMillisecond);

void BM_BareArchiveLoad(benchmark::State& state)
{
    Fixture f;
    std::ostringstream out;
    {
        boost::archive::binary_oarchive ar(out);
        ar << f.location->objects << f.location->scene;
    }
    const std::string bytes = out.str();
    f.location->ClearScene();
    for (auto _ : state) {
        Objects objects;
        boost::shared_ptr<Brio::Scene> scene;
        Brio::BoundedIArchive ar(bytes.data(), bytes.size());
        ar >> objects >> scene;
        benchmark::DoNotOptimize(objects.size());
    }
}
BENCHMARK(BM_BareArchiveLoad)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace BrioBench
