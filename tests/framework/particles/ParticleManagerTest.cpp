#include "framework/particles/ParticleManager.h"

#include "framework/particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Brio;

namespace {

// Emits two particles in its first step and dies in its second (a lifetime of 0.05 s); the
// particles live 0.09 s, so it finishes in its fourth step.
std::shared_ptr<noxParticleSystem> ShortEffect()
{
    TNoxParticleSystemInfo info;
    info.nEmission = 30.0f;
    info.fLifetime = 0.05f;
    info.fParticleLifeMin = info.fParticleLifeMax = 0.09f;
    info.m_colors[0] = info.m_colors[1] = {1.0f, 1.0f, 1.0f, 1.0f};
    auto templ = std::make_shared<noxParticleSystem>();
    templ->SetInfo(info);
    return templ;
}

// The same lasting a second.
std::shared_ptr<noxParticleSystem> LongEffect()
{
    auto templ = ShortEffect();
    TNoxParticleSystemInfo info = templ->GetInfo();
    info.fLifetime = 1.0f;
    templ->SetInfo(info);
    return templ;
}

} // namespace

TEST(ParticleManagerTest, SpawnCopiesFiresAndMarksTheSystem)
{
    noxParticleManager manager;
    const auto templ = ShortEffect();
    const auto system = manager.SpawnPS(templ, 30.0f, 40.0f);
    ASSERT_TRUE(system);
    EXPECT_NE(system, templ);
    EXPECT_TRUE(system->IsManaged());
    EXPECT_FALSE(templ->IsManaged());
    EXPECT_EQ(system->GetAge(), 0.0f);  // fired
    EXPECT_EQ(templ->GetAge(), noxParticleSystem::kDead);
    EXPECT_EQ(system->GetTransform().GetTranslation(), BrioVector2(30.0f, 40.0f));
    EXPECT_EQ(manager.GetCount(), 1);

    // Without a template: the default definition, fired and counted like any other.
    const auto plain = manager.SpawnPS(nullptr, 0.0f, 0.0f);
    ASSERT_TRUE(plain);
    EXPECT_EQ(manager.GetCount(), 2);
    manager.Update(noxParticleSystem::kStep);  // a lifetime of 0 ends it at once
    EXPECT_EQ(manager.GetCount(), 1);
}

TEST(ParticleManagerTest, HoldsAtMostAHundredSystems)
{
    noxParticleManager manager;
    const auto longEffect = LongEffect();
    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE(manager.SpawnPS(longEffect, 0.0f, 0.0f));
    const auto shortOne = manager.SpawnPS(ShortEffect(), 0.0f, 0.0f);
    ASSERT_TRUE(shortOne);
    EXPECT_EQ(manager.GetCount(), 100);
    EXPECT_FALSE(manager.SpawnPS(longEffect, 0.0f, 0.0f));
    EXPECT_EQ(manager.GetCount(), 100);

    for (int i = 0; i < 4; ++i)
        manager.Update(noxParticleSystem::kStep);
    EXPECT_EQ(manager.GetCount(), 99);
    EXPECT_TRUE(manager.SpawnPS(longEffect, 0.0f, 0.0f));
}

TEST(ParticleManagerTest, FinishedSystemsLeaveAndTheRestKeepStepping)
{
    noxParticleManager manager;
    const auto a = manager.SpawnPS(ShortEffect(), 0.0f, 0.0f);
    const auto b = manager.SpawnPS(LongEffect(), 0.0f, 0.0f);
    const auto c = manager.SpawnPS(ShortEffect(), 0.0f, 0.0f);
    const auto d = manager.SpawnPS(LongEffect(), 0.0f, 0.0f);
    manager.SetSystemHidden(c, true);  // stepped all the same, and removed when it finishes

    for (int i = 0; i < 3; ++i)
        manager.Update(noxParticleSystem::kStep);
    EXPECT_EQ(manager.GetCount(), 4);
    manager.Update(noxParticleSystem::kStep);
    // a and c finished in the same update; the systems after each were still stepped.
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.GetSystem(0), b);
    EXPECT_EQ(manager.GetSystem(1), d);
    EXPECT_FLOAT_EQ(b->GetAge(), 4 * noxParticleSystem::kStep);
    EXPECT_FLOAT_EQ(d->GetAge(), 4 * noxParticleSystem::kStep);
    EXPECT_TRUE(c->IsFinished());
}

TEST(ParticleManagerTest, StoppedPausedAndInfiniteSystems)
{
    noxParticleManager manager;
    const auto stopped = manager.SpawnPS(LongEffect(), 0.0f, 0.0f);
    const auto paused = manager.SpawnPS(ShortEffect(), 0.0f, 0.0f);
    const auto infinite = manager.SpawnPS(ShortEffect(), 0.0f, 0.0f);
    infinite->SetInfinite(true);
    manager.Update(noxParticleSystem::kStep);
    paused->SetPaused(true);
    stopped->Stop(false);  // its particles live on

    for (int i = 0; i < 2; ++i)
        manager.Update(noxParticleSystem::kStep);
    EXPECT_EQ(manager.GetSystem(0), stopped);
    EXPECT_GT(stopped->GetParticleCount(), 0);
    manager.Update(noxParticleSystem::kStep);  // the last particle of the stopped system dies
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.GetSystem(0), paused);
    EXPECT_EQ(manager.GetSystem(1), infinite);

    for (int i = 0; i < 30; ++i)
        manager.Update(noxParticleSystem::kStep);
    EXPECT_EQ(manager.GetCount(), 2);  // neither a paused nor an infinite system finishes
    paused->SetPaused(false);
    infinite->SetInfinite(false);
    for (int i = 0; i < 5; ++i)
        manager.Update(noxParticleSystem::kStep);
    EXPECT_EQ(manager.GetCount(), 0);
}

TEST(ParticleManagerTest, RemoveAndKillAll)
{
    noxParticleManager manager;
    const auto a = manager.SpawnPS(LongEffect(), 0.0f, 0.0f);
    const auto b = manager.SpawnPS(LongEffect(), 0.0f, 0.0f);
    const auto c = manager.SpawnPS(LongEffect(), 0.0f, 0.0f);
    manager.RemoveSystem(b);
    manager.RemoveSystem(b);  // no longer held: nothing
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.GetSystem(0), a);
    EXPECT_EQ(manager.GetSystem(1), c);
    EXPECT_FALSE(manager.GetSystem(2));

    manager.SetClearEnabled(false);
    manager.KillAll();
    EXPECT_EQ(manager.GetCount(), 2);
    manager.SetClearEnabled(true);
    std::weak_ptr<noxParticleSystem> released = manager.SpawnPS(LongEffect(), 0.0f, 0.0f);
    manager.KillAll();
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_TRUE(released.expired());
    EXPECT_EQ(a.use_count(), 1);  // a caller's pointer keeps its system
}
