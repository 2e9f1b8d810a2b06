/*
 * Checks how a reference to a particle system is saved to a Boost binary archive and restored from
 * it. Save and Load wrap the two functions under test with archives in memory, and Running makes
 * the systems to save. On loading, a non-null reference asks the installed spawner for a system by
 * its id, and the saved state is then applied to the system the pointer holds. ScopedSpawner plays
 * that spawner, so it has to exist before a reference is loaded.
 */
#include "framework/particles/ParticleSystemRef.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/string.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

using namespace Brio;

namespace {

// Equal minimum and maximum life gives each particle exactly one second, so those made in
// Running's single step are still alive when a test saves or counts them.
TNoxParticleSystemInfo Sparks()
{
    TNoxParticleSystemInfo info;
    info.nEmission = 30.0f;
    info.fLifetime = 1.0f;
    info.fParticleLifeMin = info.fParticleLifeMax = 1.0f;
    info.m_colors[0] = info.m_colors[1] = {1.0f, 1.0f, 1.0f, 1.0f};
    return info;
}

// A running system with live particles, as a screen's particle manager would make it.
std::shared_ptr<noxParticleSystem> Running(const std::string& name)
{
    auto system = std::make_shared<noxParticleSystem>();
    system->SetInfo(Sparks());
    system->SetName(name);
    system->Fire();
    system->UpdateFixedStep(noxParticleSystem::kStep);
    return system;
}

// Accepts null, which is saved as a reference of its own. The bytes are in the machine's native
// layout.
std::string Save(const std::shared_ptr<noxParticleSystem>& system)
{
    std::ostringstream out;
    {
        // The archive has its own scope so that it is destroyed, and has finished writing, before
        // the stream's text is taken. Without a header the bytes start with the reference itself,
        // which lets tests use fixed offsets and join two saves into one stream.
        boost::archive::binary_oarchive archive(out, boost::archive::no_header);
        SaveParticleSystemRef(archive, system);
    }
    return out.str();
}

// `system` is both input and output: what it holds before the call matters when the spawner
// refuses. The no_header flag must match the one in Save, or the first bytes would be taken for a
// header.
void Load(const std::string& bytes, std::shared_ptr<noxParticleSystem>& system)
{
    std::istringstream in(bytes);
    boost::archive::binary_iarchive archive(in, boost::archive::no_header);
    LoadParticleSystemRef(archive, system);
}

// Copies the bytes because offsets such as 23 are not aligned for a float. The caller makes sure
// that four bytes are there.
float FloatAt(const std::string& bytes, std::size_t offset)
{
    float v = 0;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// Installs a spawner for the test's lifetime: it stands for the running game screen.
class ScopedSpawner {
public:
    explicit ScopedSpawner(bool screenRunning)
    {
        // The function keeps a pointer to this object, so the destructor must remove it before
        // `calls` is gone. `screenRunning` is captured by value since it ends with the
        // constructor.
        SetParticleRefSpawner([this, screenRunning](const std::string& id, bool managed,
                                                    std::shared_ptr<noxParticleSystem>& system) {
            // Logged before the refusal, so `calls` also shows requests that produced nothing.
            calls.push_back(id + (managed ? " managed" : ""));
            if (!screenRunning)
                return false;
            // The new system runs and has particles, so a stopped or empty one after loading can
            // only result from the saved state.
            system = Running(id);
            return true;
        });
    }
    ~ScopedSpawner() { SetParticleRefSpawner(nullptr); }

    std::vector<std::string> calls;
};

} // namespace

TEST(ParticleSystemRefTest, ArchiveLayout)
{
    EXPECT_EQ(Save(nullptr), std::string(1, '\0'));

    auto system = Running("PARTICLE_SPARK");
    system->SetColor(0.25f, 0.5f, 0.75f, 1.0f);
    system->SetTint(1.0f, 0.5f, 0.25f, 0.125f);
    system->SetManaged(true);
    system->SetOptional(true);
    const std::string bytes = Save(system);

    // present, the id (a 64-bit length and its bytes), colour and tint as alpha, red, green,
    // blue, then paused, infinite, stopped, managed ...
    ASSERT_GT(bytes.size(), 1 + 8 + 14 + 32 + 4u);
    EXPECT_EQ(bytes[0], 1);
    std::uint64_t length = 0;
    std::memcpy(&length, bytes.data() + 1, sizeof length);
    ASSERT_EQ(length, 14u);
    EXPECT_EQ(bytes.substr(9, 14), "PARTICLE_SPARK");
    // Alpha comes first in the archive although the setters take it last: SetColor(0.25, 0.5,
    // 0.75, 1) is stored as 1, 0.25, 0.5, 0.75. The eight floats start at 1 + 8 + 14 = 23 and end
    // at 55, where the flags begin.
    const float expected[8] = {1.0f, 0.25f, 0.5f, 0.75f, 0.125f, 1.0f, 0.5f, 0.25f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(FloatAt(bytes, 23 + 4 * i), expected[i]) << i;
    // The length is given because the literal begins with a zero byte, which would otherwise end
    // the string at once.
    EXPECT_EQ(bytes.substr(55, 4), std::string("\0\0\0\1", 4));
    // ... the transform, finished and optional.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\0\1", 2));
}

TEST(ParticleSystemRefTest, StoppedSystemComesBackStoppedWithoutParticles)
{
    auto saved = Running("PARTICLE_SPARK");
    saved->MoveTo(12.0f, 34.0f, false);
    saved->SetColor(0.25f, 0.5f, 0.75f, 1.0f);
    saved->SetTint(1.0f, 0.5f, 0.25f, 0.125f);
    saved->SetOptional(true);
    saved->Stop(false);  // stopped, its particles still alive
    ASSERT_GT(saved->GetParticleCount(), 0);
    // Two references in one stream: the second loads properly only if the first consumed exactly
    // its own bytes.
    const std::string bytes = Save(saved) + Save(nullptr);

    ScopedSpawner spawner(true);
    std::shared_ptr<noxParticleSystem> loaded;
    // Holds a system beforehand, to show that a saved null clears the pointer. The single entry in
    // `calls` shows that null does not ask the spawner.
    std::shared_ptr<noxParticleSystem> absent = Running("PARTICLE_OTHER");
    {
        std::istringstream in(bytes);
        boost::archive::binary_iarchive archive(in, boost::archive::no_header);
        LoadParticleSystemRef(archive, loaded);
        LoadParticleSystemRef(archive, absent);
    }
    EXPECT_EQ(spawner.calls, std::vector<std::string>{"PARTICLE_SPARK"});
    EXPECT_FALSE(absent);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->IsStopped());
    EXPECT_EQ(loaded->GetAge(), noxParticleSystem::kDead);
    EXPECT_EQ(loaded->GetParticleCount(), 0);
    EXPECT_EQ(loaded->GetTransform().GetTranslation(), BrioVector2(12.0f, 34.0f));
    EXPECT_TRUE(loaded->IsOptional());
    float r, g, b, a;
    loaded->GetColor(r, g, b, a);
    EXPECT_EQ(r, 0.25f);
    EXPECT_EQ(b, 0.75f);
    loaded->GetTint(r, g, b, a);
    EXPECT_EQ(g, 0.5f);
    EXPECT_EQ(a, 0.125f);
}

TEST(ParticleSystemRefTest, PausedInfiniteAndFinishedStates)
{
    auto paused = Running("PARTICLE_A");
    paused->SetPaused(true);
    auto infinite = Running("PARTICLE_B");
    infinite->SetInfinite(true);
    infinite->StopEmitting();  // an infinite system only stops
    infinite->SetManaged(true);

    ScopedSpawner spawner(true);
    std::shared_ptr<noxParticleSystem> loadedPaused, loadedInfinite;
    Load(Save(paused), loadedPaused);
    Load(Save(infinite), loadedInfinite);
    EXPECT_EQ(spawner.calls, (std::vector<std::string>{"PARTICLE_A", "PARTICLE_B managed"}));
    ASSERT_TRUE(loadedPaused && loadedInfinite);
    EXPECT_TRUE(loadedPaused->IsPaused());
    EXPECT_FALSE(loadedPaused->IsStopped());
    EXPECT_GT(loadedPaused->GetParticleCount(), 0);
    EXPECT_TRUE(loadedInfinite->IsInfinite());
    EXPECT_TRUE(loadedInfinite->IsStopped());
    // This is the difference from Stop(false) in the test above, which comes back with the age
    // kDead: a stopped infinite system is not dead, it just cannot emit.
    EXPECT_NE(loadedInfinite->GetAge(), noxParticleSystem::kDead);
    EXPECT_FALSE(loadedInfinite->CanEmit());
}

TEST(ParticleSystemRefTest, WithoutAGameScreenNothingIsMade)
{
    auto saved = Running("PARTICLE_SPARK");
    saved->MoveTo(5.0f, 6.0f, false);
    saved->Stop(false);
    const std::string bytes = Save(saved);

    ScopedSpawner spawner(false);
    std::shared_ptr<noxParticleSystem> empty;
    Load(bytes, empty);
    EXPECT_FALSE(empty);

    // A pointer that already holds a system keeps it, and the saved state goes to it.
    auto held = Running("PARTICLE_HELD");
    // A second pointer to the same system, so that a replacement by Load would show as a
    // difference from `held`.
    auto pointer = held;
    Load(bytes, pointer);
    EXPECT_EQ(pointer, held);
    EXPECT_TRUE(held->IsStopped());
    EXPECT_EQ(held->GetParticleCount(), 0);
    EXPECT_EQ(held->GetTransform().GetTranslation(), BrioVector2(5.0f, 6.0f));
}
