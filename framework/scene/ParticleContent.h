#pragma once

// Clip contents over a particle system. The controller is what a "particle" element of a
// scene file makes: its clip steps, draws, tints and moves the system. The renderable only
// draws a system, the updatable only moves it with its clip.
//
// Each does nothing without a system: the renderable and the updatable save only their base,
// so they come back from an archive empty.

#include "framework/scene/ClipContent.h"

#include <memory>

#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>

namespace Brio {

class noxParticleSystem;

// Draws the system; the matrix is not used.
class TParticleRenderable : public TRenderable {
public:
    TParticleRenderable() = default;
    explicit TParticleRenderable(std::shared_ptr<noxParticleSystem> system) : mSystem(std::move(system)) {}

    TClipContent* Clone() const override { return nullptr; }
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;

    const std::shared_ptr<noxParticleSystem>& GetParticleSystem() const { return mSystem; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::shared_ptr<noxParticleSystem> mSystem;
};

// A type for archives only; nothing makes one.
class TRenderableParticleSystem : public TRenderable {
public:
    TClipContent* Clone() const override = 0;
    void Draw(Graphics& g, const BrioTransform2D& matrix) override = 0;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

protected:
    std::shared_ptr<noxParticleSystem> mSystem;
};

class TParticleControler : public TUpdatable {
public:
    TParticleControler() = default;
    // moveParticles: live particles move with the clip.
    TParticleControler(std::shared_ptr<noxParticleSystem> system, bool moveParticles)
        : mSystem(std::move(system)), mMoveParticles(moveParticles)
    {
    }

    // A controller over a copy of the system (over none without one).
    TClipContent* Clone() const override;
    void Hook() override {}
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;
    void SetParentColor(const Color& color) override;
    void Update(float dt) override;
    void SetTransform(const BrioTransform2D& matrix) override;

    const std::shared_ptr<noxParticleSystem>& GetParticleSystem() const { return mSystem; }
    void SetMoveParticles(bool move) { mMoveParticles = move; }
    bool GetMoveParticles() const { return mMoveParticles; }

    // The system is saved as a reference and made again in the running game screen.
    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    std::shared_ptr<noxParticleSystem> mSystem;
    bool mMoveParticles = true;
};

// Moves the system with its clip.
class TParticleUpdatable : public TUpdatable {
public:
    TParticleUpdatable() = default;
    TParticleUpdatable(std::shared_ptr<noxParticleSystem> system, bool moveParticles)
        : mSystem(std::move(system)), mMoveParticles(moveParticles)
    {
    }

    TClipContent* Clone() const override { return nullptr; }
    void SetTransform(const BrioTransform2D& matrix) override;

    const std::shared_ptr<noxParticleSystem>& GetParticleSystem() const { return mSystem; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::shared_ptr<noxParticleSystem> mSystem;
    bool mMoveParticles = true;
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::TRenderableParticleSystem)
BOOST_CLASS_EXPORT_KEY2(Brio::TParticleRenderable, "Brio::TParticleRenderable")
BOOST_CLASS_EXPORT_KEY2(Brio::TRenderableParticleSystem, "Brio::TRenderableParticleSystem")
BOOST_CLASS_EXPORT_KEY2(Brio::TParticleControler, "Brio::TParticleControler")
BOOST_CLASS_EXPORT_KEY2(Brio::TParticleUpdatable, "Brio::TParticleUpdatable")
