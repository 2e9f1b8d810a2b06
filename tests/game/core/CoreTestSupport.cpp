/*
 * Saves and loads test screens in one fixed order and builds the surroundings the game-core tests
 * run in. A load lets the archive create a temporary screen, reads the state into the live one and
 * then turns stored pointers from the first to the second. The fixtures set process-wide state in
 * their constructors, and the CoreTest destructor clears the user folder, the current player, the
 * profile host and the trophy notices. The scene and byte helpers are shared by the tests.
 */
#include "CoreTestSupport.h"

#include "framework/core/UserFolder.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/particles/ParticleSystemInfo.h"
#include "framework/profiles/ProfileHost.h"
#include "framework/scene/Fader.h"
#include "game/core/ProfileOperations.h"

#include <boost/make_shared.hpp>
#include <boost/serialization/string.hpp>

#include <filesystem>

// Screens are saved through a GamesBase pointer, so the archive needs the exported key to know
// which class to create on load. The keys themselves are in the header.
BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::TestScreen)
BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::OtherScreen)
BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::RecordingList)

namespace BrioTest {

// LoadGame reads these parts in the same order, so a change here needs the same change there.
void TestScreen::SaveGame(boost::archive::binary_oarchive& ar)
{
    const std::string tag = GetClassName();
    ar << tag;
    Brio::GamesBase* self = this;
    ar << self;
    SaveStatePart(ar);
    if (saveExtra)
        saveExtra(ar);
}

void TestScreen::LoadGame(Brio::BoundedIArchive& ar)
{
    std::string tag;
    ar >> tag;
    // Returns before anything else is read, leaving the screen and its loaded flag as they were.
    if (tag != GetClassName())
        return;
    // Must be open before the first pointer is read, or that pointer would not be noted for the
    // replacement below.
    Brio::StoredPtrLoadScope fixups;
    Brio::GamesBase* archived = nullptr;
    ar >> archived;
    // The screen the archive made stands for this one until the fix-ups; it goes afterwards.
    std::unique_ptr<Brio::GamesBase> temporary(archived);
    LoadStatePart(ar);
    if (loadExtra)
        loadExtra(ar);
    // Runs after loadExtra, so callbacks read by the test are redirected too, and before the
    // temporary screen is destroyed.
    Brio::ReplaceStoredRawPtrs(archived, static_cast<Brio::GamesBase*>(this));
    loaded = true;
}

void TestScreen::StartScreen()
{
    if (clearOnStart)
        ClearScene();
}

void TestScreen::ShowScene(const boost::shared_ptr<Brio::Scene>& scene)
{
    // This pointer keeps the scene alive for as long as the screen holds it, whatever SetScene
    // itself keeps.
    mOwnedScene = scene;
    SetScene(scene);
}

void RecordingList::Update(float dt)
{
    // A list made by the default constructor, as when an archive creates it, has no log and stays
    // silent. The time is cut to four characters, not rounded: 0.25 gives "0.250000" and is logged
    // as "0.25".
    if (mLog)
        mLog->push_back(GetName() + ".Update " + std::to_string(dt).substr(0, 4));
}

void RecordingList::OnScreenClick()
{
    if (mLog)
        mLog->push_back(GetName() + ".OnScreenClick");
}

void LoggingContent::Update(float dt)
{
    mLog->push_back("scene.Update " + std::to_string(dt).substr(0, 4));
}

CoreTest::CoreTest()
{
    // A pak interface that already exists is used as it is; the fixture makes and owns one only
    // when there is none.
    if (!Brio::gPakInterface)
        pak = std::make_unique<Brio::PakInterface>();
    Brio::SetUserFolder(folder.Path() + "/");
    profiles = std::make_shared<Brio::ProfileManager>(Brio::GetUserFolder());
    system->mProfileManager = profiles;
    EXPECT_TRUE(Brio::CreatePlayerProfile(L"Anna"));
    player = Brio::GetCurrentPlayerProfile();
    // The expectation above does not stop the constructor, so the player may be null here.
    if (player)
        player->GetStatsCollector()->AddListener(app.stats);
    // Comes last, so that a test starts with a log free of entries from this set-up.
    app.log.clear();
}

// The body runs before the members are destroyed, so the process-wide pointers are reset while the
// objects behind them still exist.
CoreTest::~CoreTest()
{
    app.notebook = nullptr;  // a notebook the test lent is gone by now
    Brio::SetCurrentPlayerProfile(nullptr);
    Brio::SetProfileHost(nullptr);
    Brio::GamesBase::TrophyNotices().clear();
    Brio::SetUserFolder("");
}

// The effect file is written first because the manifest needs its path. Equal minimum and maximum
// give every particle the same life of two seconds.
SparkTest::SparkTest() : resources(std::make_shared<Brio::ResourceManager>())
{
    Brio::TNoxParticleSystemInfo info;
    info.nEmission = 30.0f;
    info.fLifetime = -1.0f;
    info.fParticleLifeMin = info.fParticleLifeMax = 2.0f;
    const std::string path = folder.Write("spark.xml", Brio::WriteParticleSystemInfo(info));
    system->mResourceManager = resources;
    resources->ParseResourcesData("fx.xml", "<ResourceManifest><Resources id=\"Fx\"><Particle id=\"PARTICLE_SPARK\" "
                                            "path=\"" + path + "\"/></Resources></ResourceManifest>");
    EXPECT_TRUE(resources->GetParticle("PARTICLE_SPARK"));
}

Brio::sLevelInfo* CoreTest::StatsRecord(const Brio::GamesBase& screen) const
{
    return Brio::GameStatsCollectorProbe::Record(*player->GetStatsCollector(), screen.GetGameId());
}

Brio::sLevelInfo* CoreTest::CurrentStatsRecord() const
{
    return Brio::GameStatsCollectorProbe::Current(*player->GetStatsCollector()).get();
}

// The file describes only the two clips; the fader is attached afterwards. Its three flags are set
// to false so that a test can see an operation turn them on.
boost::shared_ptr<Brio::Scene> CoreTest::MakeScene()
{
    const boost::shared_ptr<Brio::Scene> scene =
        SceneFromText(folder, "Scene.xml", "<scene><root><clip name=\"Door\"/><clip name=\"Glow\"/></root></scene>");
    const auto glow = boost::make_shared<Brio::TFaderInf>();
    glow->SetRunning(false);
    glow->SetLooping(false);
    glow->SetFadingIn(false);
    scene->SetClipContent("_root.Glow", glow);
    return scene;
}

std::string CoreTest::ReadSaveFile() const
{
    const std::string path = Brio::GamesBase::GetLocationSavePath();
    // A missing file and an empty one both give an empty string.
    return std::filesystem::exists(path) ? ReadWhole(path) : std::string();
}

boost::shared_ptr<Brio::Scene> SceneFromText(const TempFolder& folder, const std::string& name,
                                             const std::string& text)
{
    const std::string path = folder.Write(name, text);
    const boost::shared_ptr<Brio::Scene> scene = Brio::Scene::Create();
    EXPECT_TRUE(scene->LoadFile(path)) << scene->GetLoadMessage();
    return scene;
}

std::string SaveToBytes(Brio::GamesBase& screen)
{
    std::ostringstream out;
    {
        // Written with the archive header, which LoadFromBytes expects by using the default flags
        // as well. The block ends the archive before the stream is read.
        boost::archive::binary_oarchive ar(out);
        screen.SaveGame(ar);
    }
    return out.str();
}

void LoadFromBytes(Brio::GamesBase& screen, const std::string& bytes)
{
    Brio::BoundedIArchive ar(bytes.data(), bytes.size());
    screen.LoadGame(ar);
}

} // namespace BrioTest
