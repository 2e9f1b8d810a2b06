#pragma once

// A take-and-use location of two sub-views for the tests and the fuzz target that read its save
// file: the hall (a lever, a lock slot holding a gem, a coin lying on the floor, a chest, a glow
// and a drawer) and the attic (a box), with registered handlers, hint rules and a HUD that saves
// a mode of its own.

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/particles/ParticleSystemRef.h"
#include "game/core/GameServices.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/core/GameCoreFakes.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/function.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Brio {
class ActiveObject;
class BaseObject;
class Item;
class ItemSlot;
class Scene;
} // namespace Brio

namespace BrioTest {

class MemoryFiles;

// The HUD a location saves, with a mode of its own.
class RoomHud : public RecordingHud {
public:
    void SaveState(boost::archive::binary_oarchive& ar) const override { ar << mode; }
    void LoadState(Brio::BoundedIArchive& ar) override { ar >> mode; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<RecordingHud>(*this);
    }

    std::int32_t mode = 0;
};

class RoomHudSpawner : public Brio::TMenuSpawner {
public:
    boost::shared_ptr<Brio::TMenuIntereface> Create(Brio::GamesBase&) override;
};

class TestRoom : public Brio::TakeUseGamesBase {
public:
    // Makes a sub-view's scene from its name ("Hall", "Attic") and the markup of its clips.
    using SceneMaker = std::function<boost::shared_ptr<Brio::Scene>(const std::string&, const std::string&)>;

    // The text of a sub-view's scene: its clips and a variable "Room" naming it.
    static std::string SceneText(const std::string& name, const std::string& clips);
    // Scenes written to files held in memory (scenes/<name>.xml) and read from there by name.
    static SceneMaker ScenesFromFiles(MemoryFiles& files);

    const char* GetClassName() const override { return "TestRoom"; }
    void ClearScene() override;
    void SaveOwnState(boost::archive::binary_oarchive& ar) override;
    void LoadOwnState(Brio::BoundedIArchive& ar) override;
    void OnStateLoaded() override { ++statesLoaded; }
    void RestartAfterFailedLoad() override;

    RoomHud& Hud() { return static_cast<RoomHud&>(*GetHud()); }
    void SetFirstListName(const std::string& name) { mFirstListName = name; }
    // The first hidden-object list, with one entry, as the first hidden-object item makes it.
    void MakeFirstList(const std::string& name);
    sSubGame* SubView(int index) { return index == 0 ? &hall : &attic; }
    // Two hidden-object lists running, as a scene builder leaves them: the first list "Shelf"
    // (a cup and a key) and "Drawer" (a ring) in its clip of the hall.
    void StartLists();

    // The fresh state, as a scene builder makes it.
    void Build();

    boost::shared_ptr<Brio::Item> MakeItem(const char* name, const char* type);
    // The object of that name in either sub-view, listed or in its container; null when none.
    boost::shared_ptr<Brio::BaseObject> FindObject(const std::string& name);

    // Registered handlers: what reaches this screen.
    void mLeverPulled(Brio::ActiveObject& object);
    void mLockChanged(Brio::ItemSlot& slot, boost::shared_ptr<Brio::Item>& item, bool in);
    void mLightLamp() { ++lampLit; }

    SceneMaker makeScene;
    sSubGame hall;
    sSubGame attic;
    std::int32_t lampLit = 0;
    boost::function<void()> onLamp;
    std::shared_ptr<Brio::noxParticleSystem> sparks;
    std::vector<std::string> pulls;
    bool failSave = false;
    int statesLoaded = 0;
    int restarts = 0;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::TakeUseGamesBase>(*this);
    }
};

} // namespace BrioTest

BOOST_CLASS_EXPORT_KEY2(BrioTest::RoomHud, "RoomHud")
BOOST_CLASS_EXPORT_KEY2(BrioTest::TestRoom, "TestRoom")
