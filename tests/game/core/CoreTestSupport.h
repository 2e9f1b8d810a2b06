#pragma once

// Game screens, contents and a fixture for the game-core tests: a fake application, a real
// profile manager in a scratch per-user folder with a current player, and screens that save
// and load their state the way a location does.

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/particles/ParticleSystemRef.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/files/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Scene.h"
#include "game/core/GamesBase.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/GameCoreFakes.h"
#include "support/ServiceFakes.h"
#include "support/TempFolder.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace BrioTest {

// A screen that saves like a location: its class tag, itself, its GamesBase part, then what
// the test adds; the load checks the tag, reads the same and binds the callbacks it read to
// itself.
class TestScreen : public Brio::GamesBase {
public:
    TestScreen() : GamesBase(Brio::GetGameApp()) {}

    const char* GetClassName() const override { return "TestScreen"; }
    void SaveGame(boost::archive::binary_oarchive& ar) override;
    void LoadGame(Brio::BoundedIArchive& ar) override;
    void DoClose() override { ++closes; }
    void StartScreen() override;
    void RequestSave() override { ++saveRequests; }

    int ObservablePoints() const { return mObservablePoints; }
    int TracePoints() const { return mTracePoints; }

    // Keeps the scene and makes it the screen's scene.
    void ShowScene(const boost::shared_ptr<Brio::Scene>& scene);
    const boost::shared_ptr<Brio::Scene>& OwnedScene() const { return mOwnedScene; }

    std::function<void(boost::archive::binary_oarchive&)> saveExtra;
    std::function<void(Brio::BoundedIArchive&)> loadExtra;
    // Button 10001 clears the scene, as a restart does.
    bool clearOnStart = true;
    int closes = 0;
    int saveRequests = 0;
    bool loaded = false;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::GamesBase>(*this);
    }

private:
    boost::shared_ptr<Brio::Scene> mOwnedScene;
};

// Another class of screen, for class tags that do not match.
class OtherScreen : public TestScreen {
public:
    const char* GetClassName() const override { return "OtherScreen"; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<TestScreen>(*this);
    }
};

// A hidden-object list that logs what its screen does with it.
class RecordingList : public Brio::HiddenObjectsList {
public:
    RecordingList() = default;
    RecordingList(std::string name, GameLog& log) : HiddenObjectsList(std::move(name)), mLog(&log) {}
    void Update(float dt) override;
    void OnScreenClick() override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::HiddenObjectsList>(*this);
    }

private:
    GameLog* mLog = nullptr;
};

// A clip content that logs its updates.
class LoggingContent : public Brio::TRenderable {
public:
    explicit LoggingContent(GameLog& log) : mLog(&log) {}
    Brio::TClipContent* Clone() const override { return new LoggingContent(*this); }
    void Update(float dt) override;

private:
    GameLog* mLog;
};

// Something saved with the game that holds a particle system, as items and particle
// contents do.
struct ParticleHolder {
    std::shared_ptr<Brio::noxParticleSystem> system;

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const
    {
        Brio::SaveParticleSystemRef(ar, system);
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/)
    {
        Brio::LoadParticleSystemRef(ar, system);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

// A fresh per-user folder with a real profile manager and a current player "Anna", whose
// statistics collector tells the fake application's listener, the fake application and a
// registry of fakes. Everything process-wide is put back afterwards.
class CoreTest : public ::testing::Test {
protected:
    CoreTest();
    ~CoreTest() override;

    // A scene read from a file, with the clips "_root.Door" (plain) and "_root.Glow" (a
    // stopped fader fading out, not looping).
    boost::shared_ptr<Brio::Scene> MakeScene();
    // The live screen's save file bytes; empty when there is none.
    std::string ReadSaveFile() const;
    // The player's statistics record of the screen, and the current one; null when none.
    Brio::sLevelInfo* StatsRecord(const Brio::GamesBase& screen) const;
    Brio::sLevelInfo* CurrentStatsRecord() const;

    TempFolder folder;
    ScopedTestSystem system;
    std::unique_ptr<Brio::PakInterface> pak;
    FakeGameApp app;
    std::shared_ptr<Brio::ProfileManager> profiles;
    std::shared_ptr<Brio::PlayerProfile> player;
};

// The core test with a resource manager in the registry holding the particle effect
// "PARTICLE_SPARK" (30 particles a second for ever, each living two seconds), read from the
// scratch folder. Without a renderer its texture does not load; the template is made all the
// same.
class SparkTest : public CoreTest {
protected:
    SparkTest();

    std::shared_ptr<Brio::ResourceManager> resources;
};

// Saves a screen's game into bytes and loads bytes into a screen, as the save file does.
std::string SaveToBytes(Brio::GamesBase& screen);
void LoadFromBytes(Brio::GamesBase& screen, const std::string& bytes);

// A scene read from the text, written into the folder.
boost::shared_ptr<Brio::Scene> SceneFromText(const TempFolder& folder, const std::string& name,
                                             const std::string& text);

} // namespace BrioTest

BOOST_CLASS_EXPORT_KEY2(BrioTest::TestScreen, "TestScreen")
BOOST_CLASS_EXPORT_KEY2(BrioTest::OtherScreen, "OtherScreen")
BOOST_CLASS_EXPORT_KEY2(BrioTest::RecordingList, "RecordingList")
