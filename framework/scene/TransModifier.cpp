/*
 * Turns elapsed time into a matrix for sway, spin or pulse. In an enabled animator, Update clears
 * the matrix, damps the amplitude or speed in place, advances the time or angle and multiplies in
 * what is not neutral. Since damping overwrites the public fields, they hold the current strength
 * and not the starting one, and that is also what gets saved. Each serialize function defines its
 * record by the order of its fields, for reading and writing alike.
 */
#include "framework/scene/TransModifier.h"

#include <algorithm>
#include <cmath>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TWaver)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TRotator)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TScaler)

namespace Brio {

namespace {

// Damping is given per hundredth of a second.
constexpr float kDampingStep = 0.0099999998f;
// Amplitudes that fall below this snap to 0.
constexpr float kSnap = 0.5f;

// amplitude * (1 - damping * k), snapped to 0 below the threshold; nothing while the damping
// is 0 (an amplitude of 0 stays 0).
void Damp(float& amplitude, float damping, float k)
{
    // Without damping even an amplitude under the threshold is kept. With damping 0.01 and a dt of
    // 0.02, k is 2 and an amplitude of 10 becomes 9.8; one that comes out at 0.49 becomes 0, which
    // gives the decay a definite end.
    if (damping == 0.0f || amplitude == 0.0f)
        return;
    amplitude *= 1.0f - damping * k;
    if (std::fabs(amplitude) < kSnap)
        amplitude = 0.0f;
}

float Clamp01(float value)
{
    // The comparison is written so that a NaN fails it and gives 0.
    return std::min(value > 0.0f ? value : 0.0f, 1.0f);
}

} // namespace

// --- TWaver --------------------------------------------------------------------------------

void TWaver::SetDamping(float damping)
{
    fXDampingScaleFact = Clamp01(damping);
}

void TWaver::SetYDampingScaleFact(float damping)
{
    fYDampingScaleFact = Clamp01(damping);
}

void TWaver::SetRotDampingScaleFact(float damping)
{
    fRotDampingScaleFact = Clamp01(damping);
}

void TWaver::Update(float dt)
{
    if (!bEnabled)
        return;
    mTransform.LoadIdentity();
    const float k = dt / kDampingStep;
    Damp(fWaveScaleX, fXDampingScaleFact, k);
    Damp(fWaveScaleY, fYDampingScaleFact, k);
    Damp(fRotateScale, fRotDampingScaleFact, k);
    mTime += dt;

    const float dx = fWaveSpeedX != 0.0f && fWaveScaleX != 0.0f
                         ? std::sin(fWaveSpeedX * mTime) * fWaveScaleX
                         : 0.0f;
    const float dy = fWaveSpeedY != 0.0f && fWaveScaleY != 0.0f
                         ? std::sin(fWaveSpeedY * mTime) * fWaveScaleY
                         : 0.0f;
    if (fRotateSpeed != 0.0f && fRotateScale != 0.0f) {
        // Rotation goes into the product before translation; matrix products do not commute, so
        // swapping the two steps would change the sway.
        mTransform = mTransform.Multiply(
            MakeRotationTransformDeg(fRotateScale * std::sin(fRotateSpeed * mTime)));
    }
    if (dx != 0.0f || dy != 0.0f)
        mTransform = mTransform.Multiply(MakeTranslationTransform(dx, dy));

    // Exact comparison with 0 works because Damp snaps to 0. A waver whose amplitudes were 0 from
    // the start reports on its first enabled update; one with an undamped amplitude keeps swaying
    // and does not report.
    if (mOnStop && fWaveScaleX == 0.0f && fWaveScaleY == 0.0f && fRotateScale == 0.0f) {
        // Moved out first: the callback may replace it or drop this waver.
        boost::function<void()> onStop;
        onStop.swap(mOnStop);
        // Has to stay the last step: the waver may be gone when the call returns.
        onStop();
    }
}

template <class Archive>
void TWaver::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TTransModifer>(*this);
    // The order of these lines is the saved layout, so a field added or moved needs a version
    // check to keep old records readable. mOnStop is not part of the record and has to be set
    // again after a load.
    ar & fWaveScaleX & fWaveSpeedX & fWaveScaleY & fWaveSpeedY & fRotateScale & fRotateSpeed;
    ar & fXDampingScaleFact & fYDampingScaleFact & fRotDampingScaleFact;
    ar & mTime;
    ar & bEnabled;
    ar & mTransform;
}

// The template body is visible only in this source file, so each archive type used elsewhere needs
// an instantiation here.
template void TWaver::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TWaver::serialize(BoundedIArchive&, const unsigned int);

// --- TRotator ------------------------------------------------------------------------------

void TRotator::SetRotationDampingFact(float damping)
{
    fRotationDampingFact = std::min(damping > -1000.0f ? damping : -1000.0f, 1.0f);
}

void TRotator::Update(float dt)
{
    if (!bEnabled)
        return;
    mTransform.LoadIdentity();
    // With a dt of 0 the speed and angle stay as they are, yet the matrix is still rebuilt from
    // the angle.
    if (dt > 0.0f) {
        if (fRotationDampingFact != 0.0f && fRotationSpeed != 0.0f) {
            fRotationSpeed *= 1.0f - fRotationDampingFact * dt;
            // The 0.1 floor lets a decay towards a minimum of 0 finish. With a minimum of 20, a
            // speed damped to 19.5 becomes 20, and clearing the damping holds it there. The stored
            // minimum is taken with its own sign.
            if (std::fabs(fRotationSpeed) < std::max(std::fabs(fRotationMinSpeed), 0.1f)) {
                fRotationSpeed = fRotationMinSpeed;
                fRotationDampingFact = 0.0f;
            }
            // Reached only while damping is at work; with a damping of 0 the speed is used as
            // given, even above the maximum.
            if (std::fabs(mMaxSpeed) < std::fabs(fRotationSpeed)) {
                fRotationSpeed = mMaxSpeed;
                fRotationDampingFact = 0.0f;
            }
        }
        mAngle += dt * fRotationSpeed;
    }
    if (mAngle != 0.0f)
        mTransform = mTransform.Multiply(MakeRotationTransformDeg(mAngle));
}

template <class Archive>
void TRotator::serialize(Archive& ar, const unsigned int version)
{
    ar & boost::serialization::base_object<TTransModifer>(*this);
    ar & fRotationDampingFact & fRotationSpeed & fRotationMinSpeed & mMaxSpeed & mAngle;
    // The class version is 1, so saving skips this branch and only old records enter it.
    if (version == 0) {
        // Records of the first version carry one more float here.
        float dropped = 0.0f;
        ar & dropped;
    }
    ar & bEnabled;
    ar & mTransform;
}

template void TRotator::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TRotator::serialize(BoundedIArchive&, const unsigned int);

// --- TScaler -------------------------------------------------------------------------------

void TScaler::SetXDampingScaleFact(float damping)
{
    fXDampingScaleFact = std::clamp(damping, 0.0f, 1.0f);
}

void TScaler::SetYDampingScaleFact(float damping)
{
    fYDampingScaleFact = std::clamp(damping, 0.0f, 1.0f);
}

void TScaler::Reset()
{
    // The matrix keeps its last value until the next enabled update, which finds both amplitudes 0
    // and leaves identity. The pulse returns only when an amplitude is assigned again.
    mTime = 0.0f;
    fScaleX = 0.0f;
    fScaleY = 0.0f;
}

void TScaler::Update(float dt)
{
    if (!bEnabled)
        return;
    mTransform.LoadIdentity();
    const float k = dt / kDampingStep;
    Damp(fScaleX, fXDampingScaleFact, k);
    Damp(fScaleY, fYDampingScaleFact, k);
    mTime += dt;
    // An amplitude of 0.5 moves the scale between 0.5 and 1.5; above 1 the scale passes through 0
    // and turns negative for part of the cycle.
    const float sx =
        fScaleX != 0.0f && fScaleSpeedX != 0.0f ? std::sin(mTime * fScaleSpeedX) * fScaleX + 1.0f : 1.0f;
    const float sy =
        fScaleY != 0.0f && fScaleSpeedY != 0.0f ? std::sin(mTime * fScaleSpeedY) * fScaleY + 1.0f : 1.0f;
    if (sx != 1.0f || sy != 1.0f)
        mTransform = mTransform.Multiply(MakeScaleTransform(sx, sy));
}

template <class Archive>
void TScaler::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TTransModifer>(*this);
    ar & fXDampingScaleFact & fScaleSpeedX & fScaleX & fYDampingScaleFact & fScaleSpeedY & fScaleY;
    // mTime is not in the record, so a newly created scaler starts its sine from 0 after loading.
    ar & bEnabled;
    ar & mTransform;
}

template void TScaler::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TScaler::serialize(BoundedIArchive&, const unsigned int);

} // namespace Brio
