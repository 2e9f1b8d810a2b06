// A particle system held by something saved with the game comes back running in the screen
// that loads the save.
#include "CoreTestSupport.h"

#include "framework/particles/ParticleSystem.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ParticleContent.h"

#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

using namespace BrioTest;
using Brio::noxParticleSystem;

namespace {

// Saves particle systems through one test screen and loads them through another, with extra save
// and load callbacks carrying the objects under test. The saving screen ends with its scope before
// the loading one is built, so what comes back cannot lean on the old screen. Systems that
// belonged to a screen's manager return in the manager of the loading screen, while one made on
// its own returns outside it. The callbacks must be set before the save or load call, and must
// read in the order they wrote.
class ParticleRefTest : public SparkTest {};

} // namespace

TEST_F(ParticleRefTest, ParticleSystemsSavedInsideAnObjectComeBackRunning)
{
    ParticleHolder managed;
    ParticleHolder alone;
    ParticleHolder stopped;
    ParticleHolder none;
    {
        TestScreen screen;
        screen.Update();
        managed.system = screen.SpawnParticles("PARTICLE_SPARK", 10.0f, 20.0f, true);
        // Made without the screen, so no manager owns it. This is the case that must come back
        // unmanaged.
        alone.system = Brio::CreateParticleSystem("PARTICLE_SPARK", 30.0f, 40.0f);
        stopped.system = screen.SpawnParticles("PARTICLE_SPARK", 50.0f, 60.0f, true);
        ASSERT_TRUE(managed.system && alone.system && stopped.system);
        screen.UpdateTime(0.5f);
        stopped.system->Stop(true);
        // The archive stores values by position, so the loading callback has to read the four
        // holders in this same order. The last holder is empty and must come back empty.
        screen.saveExtra = [&](boost::archive::binary_oarchive& ar) { ar << managed << alone << stopped << none; };
        ASSERT_TRUE(screen.SaveLocationState());
    }

    TestScreen live;
    ParticleHolder loaded[4];
    live.loadExtra = [&loaded](Brio::BoundedIArchive& ar) { ar >> loaded[0] >> loaded[1] >> loaded[2] >> loaded[3]; };
    ASSERT_TRUE(live.LoadLocationState());
    // This is the screen's own member, not the local array of holders with the same name.
    ASSERT_TRUE(live.loaded);

    // The managed systems are the live screen's own, at their saved places.
    Brio::noxParticleManager& particles = *live.GetParticleManager();
    // Three systems are loaded but only two are managed. The lone one takes no slot, so slot 1 of
    // the manager is the stopped system, loaded[2].
    ASSERT_EQ(particles.GetCount(), 2);
    EXPECT_EQ(particles.GetSystem(0), loaded[0].system);
    EXPECT_EQ(particles.GetSystem(1), loaded[2].system);
    ASSERT_TRUE(loaded[1].system);
    EXPECT_FALSE(loaded[1].system->IsManaged());
    EXPECT_FALSE(loaded[3].system);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded[i].system->GetName(), "PARTICLE_SPARK");
        // m20 carries the x position: 10 for the managed system and 30 for the lone one, as they
        // were created.
        EXPECT_EQ(loaded[i].system->GetTransform().m20, i == 0 ? 10.0f : 30.0f);
    }

    live.UpdateTime(0.5f);
    // The screen's update does not reach a system outside its manager, so this one is stepped by
    // hand for the same half second.
    loaded[1].system->UpdateFixedStep(0.5f);
    EXPECT_GT(loaded[0].system->GetParticleCount(), 0) << "running";
    EXPECT_GT(loaded[1].system->GetParticleCount(), 0);
    EXPECT_TRUE(loaded[2].system->IsStopped());
    EXPECT_EQ(loaded[2].system->GetParticleCount(), 0) << "it stays stopped";
}

TEST_F(ParticleRefTest, AReferenceReadWithoutARunningScreenMakesNothing)
{
    ParticleHolder holder;
    {
        TestScreen screen;
        holder.system = screen.SpawnParticles("PARTICLE_SPARK", 1.0f, 2.0f, true);
    }
    // The test means something only if the first screen is no longer current, so this ends it
    // otherwise.
    ASSERT_EQ(Brio::GamesBase::GetCurrent(), nullptr);
    std::ostringstream out;
    {
        // Both archives need the same no_header flag. If only one had it, the reader would take
        // data for a header or a header for data.
        boost::archive::binary_oarchive ar(out, boost::archive::no_header);
        ar << holder;
    }
    const std::string bytes = out.str();
    ParticleHolder loaded;
    Brio::BoundedIArchive ar(bytes.data(), bytes.size(), boost::archive::no_header);
    // The read itself must go through without an exception, and only the system is left out.
    ar >> loaded;
    EXPECT_FALSE(loaded.system);
}

TEST_F(ParticleRefTest, AParticleContentOfASavedSceneComesBackInTheLoadingScreen)
{
    // Made outside the block so that the scene outlives the screen that saves it.
    const boost::shared_ptr<Brio::Scene> scene = MakeScene();
    {
        TestScreen screen;
        screen.Update();
        // Drawn by its clip, stepped by the screen.
        const auto system = screen.SpawnParticles("PARTICLE_SPARK", 5.0f, 6.0f, false);
        scene->SetClipContent("_root.Glow", boost::make_shared<Brio::TParticleControler>(system, true));
        screen.saveExtra = [&scene](boost::archive::binary_oarchive& ar) { ar << scene; };
        ASSERT_TRUE(screen.SaveLocationState());
    }

    TestScreen live;
    boost::shared_ptr<Brio::Scene> loaded;
    live.loadExtra = [&loaded](Brio::BoundedIArchive& ar) { ar >> loaded; };
    ASSERT_TRUE(live.LoadLocationState());
    ASSERT_TRUE(loaded);
    const auto content = loaded->GetContentAs<Brio::TParticleControler>("_root.Glow");
    ASSERT_TRUE(content);
    ASSERT_TRUE(content->GetParticleSystem());
    // One system, not two: the clip's content and the manager share the same object after loading.
    // That is why updating the screen alone, below, is enough to produce particles in the content.
    ASSERT_EQ(live.GetParticleManager()->GetCount(), 1);
    EXPECT_EQ(live.GetParticleManager()->GetSystem(0), content->GetParticleSystem());
    live.UpdateTime(0.5f);
    EXPECT_GT(content->GetParticleSystem()->GetParticleCount(), 0);
}
