#include "framework/particles/ParticleSystem.h"

#include "framework/particles/RandomFloat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

using namespace Brio;

namespace {

// An endless emitter of motionless white particles that live 100 s, emitting nothing by
// itself (the first step still emits one).
TNoxParticleSystemInfo Quiet()
{
    TNoxParticleSystemInfo info;
    info.fLifetime = -1.0f;
    info.fParticleLifeMin = info.fParticleLifeMax = 100.0f;
    info.fSizeStart = info.fSizeEnd = 1.0f;
    info.m_colors[0] = info.m_colors[1] = {1.0f, 1.0f, 1.0f, 1.0f};
    return info;
}

// A system with the definition, its random numbers from a fixed seed.
std::unique_ptr<noxParticleSystem> Make(const TNoxParticleSystemInfo& info)
{
    auto system = std::make_unique<noxParticleSystem>();
    system->SetInfo(info);
    SeedRandomFloat(12345);
    return system;
}

void Steps(noxParticleSystem& system, int count)
{
    for (int i = 0; i < count; ++i)
        system.UpdateFixedStep(noxParticleSystem::kStep);
}

} // namespace

TEST(RandomFloatTest, LinearCongruentialSequence)
{
    // seed 1: 1 x 214013 + 2531011 = 2745024, whose upper 16 bits are 41.
    SeedRandomFloat(1);
    EXPECT_EQ(RandomFloat(0.0f, 1.0f), static_cast<float>(41 * 65537.0 / 4294967296.0));
    // 2745024 x 214013 + 2531011 = 0x88C823F683, modulo 2^32 0xC823F683.
    EXPECT_EQ(RandomFloat(10.0f, 20.0f), static_cast<float>(10.0 + 10.0 * (0xC823 * 65537.0 / 4294967296.0)));
    EXPECT_EQ(RandomFloat(3.5f, 3.5f), 3.5f);
}

// The first system made seeds the generator only when nothing has: a seed a test or a driver
// stored before it holds.
TEST(RandomFloatTest, AStoredSeedOutlivesTheFirstSystem)
{
    SeedRandomFloat(1);
    noxParticleSystem first;
    noxParticleSystem second;
    EXPECT_EQ(RandomFloat(0.0f, 1.0f), static_cast<float>(41 * 65537.0 / 4294967296.0));
}

// The fixed steps a sequence of frames runs, seen through an emitter of 30 particles per
// second: two particles in the first step, one in each later one.
TEST(ParticleSystemTest, FixedStepsFromFrameTimes)
{
    struct Case {
        std::vector<float> frames;
        int steps;
    };
    const Case cases[] = {
        {{0.02f}, 0},
        {{0.02f, 0.02f}, 1},
        {{0.02f, 0.02f, 0.02f, 0.02f}, 2},
        {{0.05f}, 1},
        {{0.05f, 0.02f}, 2},
        // Two subtractions leave a hair less than a step: it runs in the next frame.
        {{0.1f}, 2},
        {{0.1f, 0.001f}, 3},
        {{noxParticleSystem::kStep}, 1},
    };
    TNoxParticleSystemInfo info = Quiet();
    info.nEmission = 30.0f;
    for (const Case& c : cases) {
        auto system = Make(info);
        system->Fire();
        for (float dt : c.frames)
            system->UpdateFixedStep(dt);
        EXPECT_EQ(system->GetParticleCount(), c.steps == 0 ? 0 : c.steps + 1) << c.frames.size() << " frames";
    }
}

TEST(ParticleSystemTest, EmissionPerStepCarriesTheFraction)
{
    struct Case {
        float emission;
        std::vector<int> counts;  // after each step
    };
    const Case cases[] = {
        {0.0f, {1, 1, 1}},          // only the first step's carried particle
        {30.0f, {2, 3, 4, 5}},      // 1 + the carried 1, then 1 a step
        {15.0f, {1, 2, 2, 3, 3}},   // 0.5 a step: 1.5, 1.0, 0.5, 1.0, 0.5
        {100000.0f, {500, 500}},    // never more than 500 alive
    };
    for (const Case& c : cases) {
        TNoxParticleSystemInfo info = Quiet();
        info.nEmission = c.emission;
        auto system = Make(info);
        system->Fire();
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            Steps(*system, 1);
            EXPECT_EQ(system->GetParticleCount(), c.counts[i]) << "emission " << c.emission << ", step " << i + 1;
        }
    }
}

TEST(ParticleSystemTest, DeadParticlesGiveTheirPlaceToTheLastLiveOne)
{
    TNoxParticleSystemInfo info = Quiet();
    info.nEmission = 30.0f;
    info.fParticleLifeMin = info.fParticleLifeMax = 0.09f;  // dies in the third step after birth
    auto system = Make(info);
    system->Fire();
    Steps(*system, 3);
    ASSERT_EQ(system->GetParticleCount(), 4);  // two of the first step, one each of the next two
    Steps(*system, 1);
    // The first two died: the youngest took place 0, the second youngest place 1, and the new
    // one came after them.
    ASSERT_EQ(system->GetParticleCount(), 3);
    EXPECT_FLOAT_EQ(system->GetParticle(0).mAge, noxParticleSystem::kStep);
    EXPECT_FLOAT_EQ(system->GetParticle(1).mAge, 2 * noxParticleSystem::kStep);
    EXPECT_EQ(system->GetParticle(2).mAge, 0.0f);
    EXPECT_EQ(system->GetParticle(2).mLife, 0.09f);
}

TEST(ParticleSystemTest, MotionGrowthAndSpin)
{
    TNoxParticleSystemInfo info = Quiet();
    info.fDirection = 0.0f;  // up
    info.fSpeedMin = info.fSpeedMax = 2.0f;
    info.fGravityMin = info.fGravityMax = 3.0f;
    info.fParticleLifeMin = info.fParticleLifeMax = 1.0f;
    info.fSizeStart = 1.0f;
    info.fSizeEnd = 3.0f;
    info.fSpinStart = 0.5f;
    info.fSpinEnd = 1.5f;
    auto system = Make(info);
    system->Fire();
    Steps(*system, 1);
    ASSERT_EQ(system->GetParticleCount(), 1);
    const noxParticleSystem::Particle born = system->GetParticle(0);
    EXPECT_NEAR(born.mVelocity.x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(born.mVelocity.y, -2.0f);
    EXPECT_EQ(born.mSize, 1.0f);
    EXPECT_EQ(born.mSizeDelta, 2.0f);  // (end - start) / life
    EXPECT_EQ(born.mSpin, 0.5f);
    EXPECT_EQ(born.mSpinDelta, 1.0f);
    // The point emitter places its particles within 2 pixels of the location.
    EXPECT_LE(std::fabs(born.mLocation.x), 2.0f);
    EXPECT_LE(std::fabs(born.mLocation.y), 2.0f);

    Steps(*system, 2);
    const noxParticleSystem::Particle& p = system->GetParticle(0);
    // Velocity in pixels per step, gravity per second: -2 + 0.1 = -1.9, then -1.8.
    EXPECT_NEAR(p.mVelocity.y, -1.8f, 1e-5f);
    EXPECT_NEAR(p.mLocation.y, born.mLocation.y - 1.9f - 1.8f, 1e-5f);
    EXPECT_NEAR(p.mLocation.x, born.mLocation.x, 1e-5f);
    EXPECT_NEAR(p.mSize, 1.0f + 2 * 2.0f * noxParticleSystem::kStep, 1e-6f);
    EXPECT_NEAR(p.mSpin, 0.5f + 2 * 1.0f * noxParticleSystem::kStep, 1e-6f);
    EXPECT_FLOAT_EQ(p.mAge, 2 * noxParticleSystem::kStep);
}

TEST(ParticleSystemTest, RadialAndTangentialAccelerationAroundTheLocation)
{
    TNoxParticleSystemInfo info = Quiet();
    info.vecLocation = noxVector(5.0f, 5.0f);
    info.fRadialAccelMin = info.fRadialAccelMax = 6.0f;
    info.fTangentialAccelMin = info.fTangentialAccelMax = -3.0f;
    auto system = Make(info);
    system->Fire();
    Steps(*system, 1);
    const noxParticleSystem::Particle before = system->GetParticle(0);
    Steps(*system, 1);
    const noxParticleSystem::Particle& after = system->GetParticle(0);

    const float dx = before.mLocation.x - 5.0f, dy = before.mLocation.y - 5.0f;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float nx = dx / length, ny = dy / length;
    // Away from the location along n, across it along (-n.y, n.x).
    const float vx = (nx * 6.0f + -ny * -3.0f) * noxParticleSystem::kStep;
    const float vy = (ny * 6.0f + nx * -3.0f) * noxParticleSystem::kStep;
    EXPECT_NEAR(after.mVelocity.x, vx, 1e-3f);
    EXPECT_NEAR(after.mVelocity.y, vy, 1e-3f);
    EXPECT_NEAR(after.mLocation.x, before.mLocation.x + vx, 1e-3f);
    EXPECT_NEAR(after.mLocation.y, before.mLocation.y + vy, 1e-3f);
}

TEST(ParticleSystemTest, ColourSegmentsOverTheLife)
{
    // Two colours: one segment from colour 0 to colour 1 over the whole life.
    TNoxParticleSystemInfo two = Quiet();
    two.fParticleLifeMin = two.fParticleLifeMax = 1.0f;
    two.m_colors[0] = {1.0f, 0.0f, 0.0f, 1.0f};
    two.m_colors[1] = {0.0f, 0.0f, 1.0f, 0.0f};
    auto system = Make(two);
    system->Fire();
    Steps(*system, 1);
    EXPECT_EQ(system->GetParticle(0).mColor.r, 1.0f);
    Steps(*system, 15);
    const float age = system->GetParticle(0).mAge;
    EXPECT_NEAR(system->GetParticle(0).mColor.r, 1.0f - age, 1e-5f);
    EXPECT_NEAR(system->GetParticle(0).mColor.b, age, 1e-5f);
    EXPECT_NEAR(system->GetParticle(0).mColor.a, 1.0f - age, 1e-5f);

    // Three colours, period 0.25: up to 0.25 s from colour 0 to 1, then to colour 2.
    TNoxParticleSystemInfo three = two;
    three.m_colorsActive = 3;
    three.m_colTimePeriods[0] = 0.25f;
    three.m_colors[0] = {0.0f, 0.0f, 0.0f, 0.0f};
    three.m_colors[1] = {1.0f, 1.0f, 1.0f, 1.0f};
    three.m_colors[2] = {0.0f, 0.0f, 0.0f, 0.0f};
    system = Make(three);
    system->Fire();
    Steps(*system, 4);  // age 0.1
    EXPECT_NEAR(system->GetParticle(0).mColor.g, 0.4f, 1e-5f);
    Steps(*system, 12);  // age 0.5
    EXPECT_NEAR(system->GetParticle(0).mColor.g, 1.0f - 0.25f / 0.75f, 1e-5f);
}

// Periods of 0 or 1 make segments of no length, and a particle may live no time at all.
TEST(ParticleSystemTest, SegmentsOfNoLengthKeepFiniteColours)
{
    struct Case {
        float p0, p1, life;
    };
    const Case cases[] = {{0.0f, 0.5f, 1.0f}, {0.5f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f},
                          {0.25f, 0.5f, 0.0f}};
    for (const Case& c : cases) {
        TNoxParticleSystemInfo info = Quiet();
        info.nEmission = 30.0f;
        info.m_colorsActive = 4;
        info.m_colTimePeriods[0] = c.p0;
        info.m_colTimePeriods[1] = c.p1;
        info.fParticleLifeMin = info.fParticleLifeMax = c.life;
        info.m_colors[1] = {0.0f, 0.5f, 1.0f, 0.5f};
        info.m_colors[3] = {0.0f, 0.0f, 0.0f, 0.0f};
        auto system = Make(info);
        system->Fire();
        for (int step = 0; step < 40; ++step) {
            Steps(*system, 1);
            for (int i = 0; i < system->GetParticleCount(); ++i) {
                const noxColor& color = system->GetParticle(i).mColor;
                ASSERT_TRUE(std::isfinite(color.r) && std::isfinite(color.g) && std::isfinite(color.b) &&
                            std::isfinite(color.a))
                    << "periods " << c.p0 << ", " << c.p1 << ", life " << c.life << ", step " << step;
            }
        }
    }
}

TEST(ParticleSystemTest, EmitterLifecycle)
{
    TNoxParticleSystemInfo info = Quiet();
    info.nEmission = 30.0f;
    info.fParticleLifeMin = info.fParticleLifeMax = 0.05f;

    // Never fired: nothing happens and it counts as finished.
    auto idle = Make(info);
    Steps(*idle, 5);
    EXPECT_EQ(idle->GetParticleCount(), 0);
    EXPECT_EQ(idle->GetAge(), noxParticleSystem::kDead);
    EXPECT_TRUE(idle->IsFinished());

    // Endless until stopped.
    auto endless = Make(info);
    endless->Fire();
    EXPECT_EQ(endless->GetAge(), noxParticleSystem::kEndless);
    EXPECT_EQ(endless->GetTotalTime(), FLT_MAX);
    Steps(*endless, 20);
    EXPECT_EQ(endless->GetAge(), noxParticleSystem::kEndless);
    EXPECT_GT(endless->GetParticleCount(), 0);
    endless->Stop(false);
    EXPECT_FALSE(endless->CanEmit());
    EXPECT_GT(endless->GetParticleCount(), 0);
    Steps(*endless, 2);  // the last particles die
    EXPECT_EQ(endless->GetParticleCount(), 0);
    EXPECT_TRUE(endless->IsFinished());

    // A lifetime of 0.09 s ends emission in the third step; the particles live on.
    info.fLifetime = 0.09f;
    auto finite = Make(info);
    EXPECT_FLOAT_EQ(finite->GetTotalTime(), 0.09f + 0.05f);
    finite->Fire();
    EXPECT_EQ(finite->GetAge(), 0.0f);
    Steps(*finite, 2);
    EXPECT_TRUE(finite->CanEmit());
    EXPECT_EQ(finite->GetParticleCount(), 3);
    Steps(*finite, 1);
    EXPECT_EQ(finite->GetAge(), noxParticleSystem::kDead);
    EXPECT_EQ(finite->GetParticleCount(), 1);  // the first two died, none was emitted
    EXPECT_FALSE(finite->IsFinished());
    Steps(*finite, 1);
    EXPECT_TRUE(finite->IsFinished());

    // Infinite: the end of the lifetime only stops emission; it never counts as finished.
    auto infinite = Make(info);
    infinite->SetInfinite(true);
    infinite->Fire();
    Steps(*infinite, 10);
    EXPECT_TRUE(infinite->IsStopped());
    EXPECT_NE(infinite->GetAge(), noxParticleSystem::kDead);
    EXPECT_FALSE(infinite->CanEmit());
    EXPECT_EQ(infinite->GetParticleCount(), 0);
    EXPECT_FALSE(infinite->IsFinished());

    // Stop with kill removes the particles at once.
    auto killed = Make(info);
    killed->Fire();
    Steps(*killed, 1);
    EXPECT_TRUE(killed->Stop(true));
    EXPECT_EQ(killed->GetParticleCount(), 0);
    EXPECT_TRUE(killed->IsStopped());
}

TEST(ParticleSystemTest, PausingFreezesAgeingAndEmissionButNotMotion)
{
    TNoxParticleSystemInfo info = Quiet();
    info.nEmission = 30.0f;
    info.fLifetime = 1.0f;
    info.fSpeedMin = info.fSpeedMax = 1.0f;
    auto system = Make(info);
    system->Fire();
    Steps(*system, 2);
    const float age = system->GetAge();
    const int count = system->GetParticleCount();
    const float y = system->GetParticle(0).mLocation.y;
    system->SetPaused(true);
    EXPECT_FALSE(system->CanEmit());
    Steps(*system, 3);
    EXPECT_EQ(system->GetAge(), age);
    EXPECT_EQ(system->GetParticleCount(), count);
    EXPECT_NEAR(system->GetParticle(0).mLocation.y, y - 3.0f, 1e-4f);
    EXPECT_FALSE(system->IsFinished());
    system->SetPaused(false);
    Steps(*system, 1);
    EXPECT_EQ(system->GetParticleCount(), count + 1);
}

TEST(ParticleSystemTest, TransformsAndCopies)
{
    TNoxParticleSystemInfo info = Quiet();
    info.nEmission = 30.0f;
    auto system = Make(info);
    system->FireAt(100.0f, 50.0f);
    EXPECT_EQ(system->GetTransform().GetTranslation(), BrioVector2(100.0f, 50.0f));
    Steps(*system, 1);
    EXPECT_EQ(system->GetParticle(0).mTransform.GetTranslation(), BrioVector2(100.0f, 50.0f));

    system->MoveTo(10.0f, 20.0f, true);  // the live particles stay
    EXPECT_EQ(system->GetParticle(0).mTransform.GetTranslation(), BrioVector2(100.0f, 50.0f));
    Steps(*system, 1);
    EXPECT_EQ(system->GetParticle(2).mTransform.GetTranslation(), BrioVector2(10.0f, 20.0f));
    system->MoveTo(-1.0f, -2.0f, false);  // they move with the emitter
    for (int i = 0; i < system->GetParticleCount(); ++i)
        EXPECT_EQ(system->GetParticle(i).mTransform.GetTranslation(), BrioVector2(-1.0f, -2.0f));

    const noxParticleSystem copy(*system);
    EXPECT_EQ(copy.GetParticleCount(), system->GetParticleCount());
    EXPECT_EQ(copy.GetParticle(1).mLocation.x, system->GetParticle(1).mLocation.x);
    EXPECT_EQ(copy.GetAge(), system->GetAge());
    EXPECT_EQ(copy.GetInfo().nEmission, 30.0f);
}

TEST(ParticleSystemTest, ColourTintAndScale)
{
    noxParticleSystem system;
    float r, g, b, a;
    system.SetColor(1.5f, -0.5f, 0.25f, 0.5f);
    system.GetColor(r, g, b, a);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(b, 0.25f);
    EXPECT_EQ(a, 0.5f);

    system.SetTintBytes(255, 0, 51, 128);
    system.GetTint(r, g, b, a);
    EXPECT_EQ(a, 128 / 255.0f);
    EXPECT_EQ(b, 0.2f);
    system.GetColor(r, g, b, a);  // the colour follows the tint
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(a, 128 / 255.0f);

    const std::pair<float, float> scales[] = {{0.0f, 0.01f}, {1000.0f, 100.0f}, {2.5f, 2.5f}};
    for (const auto& [given, kept] : scales) {
        system.SetScale(given);
        EXPECT_EQ(system.GetScale(), kept);
    }
}
