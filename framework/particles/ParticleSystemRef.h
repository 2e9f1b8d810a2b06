#pragma once
// A particle system held by something saved with the game in progress is written as a
// reference: a presence byte, the resource id it was made from and its state. Loading makes
// a live system again in the running game screen and gives it that state.

#include "framework/graphics/BrioMath.h"
#include "framework/particles/ParticleSystem.h"

#include <boost/serialization/string.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Brio {

// Makes the live system for a loaded reference in the running game screen (through its
// particle manager when managed) and stores it in system; false, system untouched, when no
// game screen runs. The game screen installs it; without one nothing is made.
using ParticleRefSpawner =
    std::function<bool(const std::string& id, bool managed, std::shared_ptr<noxParticleSystem>& system)>;
void SetParticleRefSpawner(ParticleRefSpawner spawner);

// The saved state of a system, in archive order.
struct ParticleSystemRef {
    std::string mId;
    float mColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // alpha, red, green, blue
    float mTint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool mPaused = false;
    bool mInfinite = false;
    bool mStopped = false;   // stopped and dead
    bool mManaged = false;
    BrioTransform2D mTransform;
    bool mFinished = false;  // infinite: stopped; else dead
    bool mOptional = false;

    static ParticleSystemRef Of(const noxParticleSystem& system);
    void ApplyTo(noxParticleSystem& system) const;
    // The running screen's system for it; system untouched when no game screen runs.
    void Respawn(std::shared_ptr<noxParticleSystem>& system) const;

    template <class Archive>
    void Save(Archive& ar) const
    {
        ar << mId;
        for (float v : mColor)
            ar << v;
        for (float v : mTint)
            ar << v;
        ar << mPaused << mInfinite << mStopped << mManaged << mTransform << mFinished << mOptional;
    }

    template <class Archive>
    void Load(Archive& ar)
    {
        ar >> mId;
        for (float& v : mColor)
            ar >> v;
        for (float& v : mTint)
            ar >> v;
        ar >> mPaused >> mInfinite >> mStopped >> mManaged >> mTransform >> mFinished >> mOptional;
    }
};

template <class Archive>
void SaveParticleSystemRef(Archive& ar, const std::shared_ptr<noxParticleSystem>& system)
{
    const bool present = system != nullptr;
    ar << present;
    if (present)
        ParticleSystemRef::Of(*system).Save(ar);
}

template <class Archive>
void LoadParticleSystemRef(Archive& ar, std::shared_ptr<noxParticleSystem>& system)
{
    bool present = false;
    ar >> present;
    if (!present) {
        system.reset();
        return;
    }
    ParticleSystemRef ref;
    ref.Load(ar);
    ref.Respawn(system);
    if (system)
        ref.ApplyTo(*system);
}

} // namespace Brio
