/*
 * Connects clip contents to a shared particle system, forwarding each call only when a system is
 * set. The clip's matrix reaches the system through SetTransform, so the Draw methods ignore
 * theirs and render the system where it already stands. Of the four types only the controller
 * archives anything beyond its base.
 */
#include "framework/scene/ParticleContent.h"

#include "framework/graphics/Color.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/particles/ParticleSystemRef.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>

// Registers the types with the archives included above, so that a pointer to a base class is saved
// and loaded as its real type, under the key the header gives.
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TParticleRenderable)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TRenderableParticleSystem)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TParticleControler)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TParticleUpdatable)

namespace Brio {

// --- TParticleRenderable -------------------------------------------------------------------

void TParticleRenderable::Draw(Graphics& g, const BrioTransform2D& /*matrix*/)
{
    if (mSystem)
        mSystem->Render(g);
}

template <class Archive>
void TParticleRenderable::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TRenderable>(*this);
}

template <class Archive>
void TRenderableParticleSystem::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TRenderable>(*this);
}

// --- TParticleControler --------------------------------------------------------------------

TClipContent* TParticleControler::Clone() const
{
    // Sharing the pointer would let both controllers step, tint and move one system: two clips
    // updating by dt would advance it twice a frame.
    return new TParticleControler(mSystem ? std::make_shared<noxParticleSystem>(*mSystem) : nullptr,
                                  mMoveParticles);
}

void TParticleControler::Draw(Graphics& g, const BrioTransform2D& /*matrix*/)
{
    if (mSystem)
        mSystem->Render(g);
}

void TParticleControler::SetParentColor(const Color& color)
{
    if (mSystem)
        mSystem->SetTintBytes(color.mRed, color.mGreen, color.mBlue, color.mAlpha);
}

void TParticleControler::Update(float dt)
{
    if (mSystem)
        mSystem->UpdateFixedStep(dt);
}

void TParticleControler::SetTransform(const BrioTransform2D& matrix)
{
    // The system's flag has the opposite sense: with mMoveParticles true, the default, it receives
    // false.
    if (mSystem)
        mSystem->SetTransform(matrix, !mMoveParticles);
}

template <class Archive>
void TParticleControler::save(Archive& ar, const unsigned int /*version*/) const
{
    ar << boost::serialization::base_object<TUpdatable>(*this);
    // Base, system reference, flag: load must read in this same order, because a binary archive
    // has no field names to match by.
    SaveParticleSystemRef(ar, mSystem);
    ar << mMoveParticles;
}

template <class Archive>
void TParticleControler::load(Archive& ar, const unsigned int /*version*/)
{
    ar >> boost::serialization::base_object<TUpdatable>(*this);
    // The other methods test mSystem before use, so a controller left without a system here simply
    // does nothing.
    LoadParticleSystemRef(ar, mSystem);
    ar >> mMoveParticles;
}

// --- TParticleUpdatable --------------------------------------------------------------------

void TParticleUpdatable::SetTransform(const BrioTransform2D& matrix)
{
    if (mSystem)
        mSystem->SetTransform(matrix, !mMoveParticles);
}

template <class Archive>
void TParticleUpdatable::serialize(Archive& ar, const unsigned int /*version*/)
{
    // The move flag is not written either, so an object created by the archive has the default,
    // true.
    ar & boost::serialization::base_object<TUpdatable>(*this);
}

template void TParticleRenderable::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TParticleRenderable::serialize(BoundedIArchive&, const unsigned int);
template void TRenderableParticleSystem::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TRenderableParticleSystem::serialize(BoundedIArchive&, const unsigned int);
// The controller splits saving from loading, so each half is instantiated for one direction only,
// while the other types' serialize serves both.
template void TParticleControler::save(boost::archive::binary_oarchive&, const unsigned int) const;
template void TParticleControler::load(BoundedIArchive&, const unsigned int);
template void TParticleUpdatable::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TParticleUpdatable::serialize(BoundedIArchive&, const unsigned int);

} // namespace Brio
