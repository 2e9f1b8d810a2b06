/*
 * Turns the time steps of a command into changes of alpha, position, rotation or scale. Each class
 * multiplies a fixed rate by the step and passes the product to its target, skipping the call when
 * there is no target. The controllers keep no elapsed time: when to stop is up to the caller that
 * hands in the steps. The function tables tie the update members to names, and one macro writes
 * the archive code for all four classes.
 */
#include "framework/scene/Controllers.h"

#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Transform.h"

#include <utility>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::cFaderControler)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::cMoveControler)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::cRotationControler)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::cScaleControler)

namespace Brio {

namespace {

using nsFunctionInfo::FunctionInfoTable;

// Running animations are saved and resumed by these names, registered in this order: a saved
// scale animation always carries the first of its two names, a load accepts either.
const FunctionInfoTable gFaderControlerFunctions("cFaderControler", {
    {"mUpdate", &cFaderControler::mUpdate},
});
// Nothing else here refers to the tables by name; they exist for what their constructors register.
// The strings are part of the save format, so renaming one cuts off saves that carry it.
const FunctionInfoTable gMoveControlerFunctions("cMoveControler", {
    {"mUpdate", &cMoveControler::mUpdate},
});
const FunctionInfoTable gRotationControlerFunctions("cRotationControler", {
    {"mUpdate", &cRotationControler::mUpdate},
});
const FunctionInfoTable gScaleControlerFunctions("cScaleControler", {
    {"mUpdate", &cScaleControler::mUpdate},
    {"mUpdate2", &cScaleControler::mUpdate},
});

} // namespace

// Each controller writes its rate, then its target; the target is read back with a fix-up
// record so that the load can redirect it to a live object.
#define BRIO_CONTROLLER_ARCHIVE(Class, rate, target)                          \
    template <class Archive>                                                  \
    void Class::save(Archive& ar, const unsigned int /*version*/) const       \
    {                                                                         \
        ar << rate;                                                           \
        ar << target;                                                         \
    }                                                                         \
    template <class Archive>                                                  \
    void Class::load(Archive& ar, const unsigned int /*version*/)             \
    {                                                                         \
        ar >> rate;                                                           \
        LoadStoredSPtr(ar, target);                                           \
    }                                                                         \
    template <class Archive>                                                  \
    void Class::serialize(Archive& ar, const unsigned int version)            \
    {                                                                         \
        boost::serialization::split_member(ar, *this, version);               \
    }                                                                         \
    template void Class::serialize(boost::archive::binary_oarchive&, const unsigned int); \
    template void Class::serialize(BoundedIArchive&, const unsigned int);

// --- cFaderControler -----------------------------------------------------------------------

cFaderControler::cFaderControler(float speed, boost::shared_ptr<TFader> fader)
    : mSpeed(speed), mFader(std::move(fader))
{
}

// Small steps add up to the same change as one large one, apart from rounding and the fader's
// bounds: a speed of -0.5 over 2 seconds takes off 1.0, whether in 20 steps or 200.
void cFaderControler::mUpdate(float dt)
{
    if (mFader)
        mFader->AddAlpha(mSpeed * dt);
}

// Expands to save, load, serialize and the instantiations for both archive types. Only the two
// fields named here are archived, so a field added to a class needs the macro extended as well.
BRIO_CONTROLLER_ARCHIVE(cFaderControler, mSpeed, mFader)

// --- cMoveControler ------------------------------------------------------------------------

cMoveControler::cMoveControler(const BrioVector2& velocity, boost::shared_ptr<TTransform> transform)
    : mVelocity(velocity), mTransform(std::move(transform))
{
}

// The movement is relative, so several controllers can act on one transform: a velocity of (30,
// -10) and a step of 0.1 move it by (3, -1) from wherever it stands.
void cMoveControler::mUpdate(float dt)
{
    if (mTransform)
        mTransform->Translate(mVelocity.x * dt, mVelocity.y * dt);
}

BRIO_CONTROLLER_ARCHIVE(cMoveControler, mVelocity, mTransform)

// --- cRotationControler --------------------------------------------------------------------

cRotationControler::cRotationControler(float speed, boost::shared_ptr<TTransform> transform)
    : mSpeed(speed), mTransform(std::move(transform))
{
}

// A speed of 90 and a step of 0.5 turn the target by 45 degrees.
void cRotationControler::mUpdate(float dt)
{
    if (mTransform)
        mTransform->RotateDegrees(mSpeed * dt);
}

BRIO_CONTROLLER_ARCHIVE(cRotationControler, mSpeed, mTransform)

// --- cScaleControler -----------------------------------------------------------------------

cScaleControler::cScaleControler(const BrioVector2& speed, boost::shared_ptr<TTransform> transform)
    : mSpeed(speed), mTransform(std::move(transform))
{
}

// The scale grows by adding, not by multiplying: a speed of 0.5 over 2 seconds adds 1.0 per axis,
// which takes a scale of 1 to 2 but a scale of 3 only to 4.
void cScaleControler::mUpdate(float dt)
{
    if (mTransform)
        mTransform->AddScale(BrioVector2(mSpeed.x * dt, mSpeed.y * dt));
}

BRIO_CONTROLLER_ARCHIVE(cScaleControler, mSpeed, mTransform)

#undef BRIO_CONTROLLER_ARCHIVE

} // namespace Brio
