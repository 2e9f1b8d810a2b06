/*
 * Copies a particle system's state into a plain record and puts it back onto a live one. Respawn
 * asks the installed spawner for a system made from the stored id, and ApplyTo sets the remaining
 * state on it.
 */
#include "framework/particles/ParticleSystemRef.h"

namespace Brio {

namespace {

ParticleRefSpawner& Spawner()
{
    static ParticleRefSpawner spawner;
    return spawner;
}

} // namespace

void SetParticleRefSpawner(ParticleRefSpawner spawner)
{
    Spawner() = std::move(spawner);
}

ParticleSystemRef ParticleSystemRef::Of(const noxParticleSystem& system)
{
    ParticleSystemRef ref;
    ref.mId = system.GetName();
    // The accessor gives red, green, blue, alpha, while the array keeps alpha at index 0.
    system.GetColor(ref.mColor[1], ref.mColor[2], ref.mColor[3], ref.mColor[0]);
    system.GetTint(ref.mTint[1], ref.mTint[2], ref.mTint[3], ref.mTint[0]);
    ref.mPaused = system.IsPaused();
    ref.mInfinite = system.IsInfinite();
    ref.mStopped = system.IsStopped() && system.GetAge() == noxParticleSystem::kDead;
    ref.mManaged = system.IsManaged();
    ref.mTransform = system.GetTransform();
    // An infinite system that is stopped but not yet dead gets mFinished without mStopped, so
    // ApplyTo calls StopEmitting and not Stop(true).
    ref.mFinished = system.IsInfinite() ? system.IsStopped() : system.GetAge() == noxParticleSystem::kDead;
    ref.mOptional = system.IsOptional();
    return ref;
}

void ParticleSystemRef::ApplyTo(noxParticleSystem& system) const
{
    system.SetTransform(mTransform, false);
    system.SetColor(mColor[1], mColor[2], mColor[3], mColor[0]);
    system.SetTint(mTint[1], mTint[2], mTint[3], mTint[0]);
    if (mPaused)
        system.SetPaused(true);
    if (mStopped)
        system.Stop(true);
    system.SetInfinite(mInfinite);
    if (mFinished)
        system.StopEmitting();
    system.SetOptional(mOptional);
}

void ParticleSystemRef::Respawn(std::shared_ptr<noxParticleSystem>& system) const
{
    // An empty std::function tests false here; calling it would throw.
    if (const ParticleRefSpawner& spawner = Spawner())
        spawner(mId, mManaged, system);
}

} // namespace Brio
