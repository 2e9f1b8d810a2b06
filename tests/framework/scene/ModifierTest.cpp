/*
 * Drives the waver, scaler and rotator by hand, without a scene. A test sets public fields or
 * calls a setter, advances time through Update, and then reads the transform or the fields Update
 * has changed. Elapsed time, angle and damped amplitudes build up inside the modifier, so the
 * number and size of the steps are part of each expected value.
 */
#include "SceneTestSupport.h"

#include "framework/scene/TransModifier.h"

#include <gtest/gtest.h>

#include <functional>

namespace BrioTest {
namespace {

using Brio::BrioVector2;
using Brio::TRotator;
using Brio::TScaler;
using Brio::TWaver;

// A template, so one helper serves the different modifier types.
template <class M>
void Step(M& modifier, int steps, float dt)
{
    for (int i = 0; i < steps; ++i)
        modifier.Update(dt);
}

TEST(ModifierTest, WaverSwaysBySine)
{
    TWaver waver;
    waver.fWaveScaleX = 10.0f;
    waver.fWaveSpeedX = 3.1415927f;
    Step(waver, 50, 0.01f);
    // Half a second at pi radians per second: the top of the sine.
    EXPECT_NEAR(Apply(waver.GetTransform(), 0, 0).x, 10.0f, 1e-3f);
    EXPECT_EQ(Apply(waver.GetTransform(), 0, 0).y, 0.0f);

    TWaver rocking;
    rocking.fRotateScale = 30.0f;
    rocking.fRotateSpeed = 3.1415927f;
    Step(rocking, 50, 0.01f);
    // The amplitude is given in degrees and the matrix holds radians: at the top of the sine, 30
    // degrees become about 0.524.
    EXPECT_NEAR(rocking.GetTransform().mRotRad, 30.0f * 3.1415927f / 180.0f, 1e-4f);
}

TEST(ModifierTest, DampingShrinksAmplitudesUntilTheySnapToZero)
{
    TWaver waver;
    waver.fWaveScaleX = 10.0f;
    waver.fWaveSpeedX = 1.0f;
    waver.SetDamping(0.1f);
    waver.Update(0.01f);
    EXPECT_NEAR(waver.fWaveScaleX, 9.0f, 1e-4f);
    waver.Update(0.01f);
    EXPECT_NEAR(waver.fWaveScaleX, 8.1f, 1e-4f);
    // 10 x 0.9^n falls under 0.5 at the 29th step.
    Step(waver, 26, 0.01f);
    // After 2 + 26 = 28 steps the amplitude is about 0.523. One more would make it 0.471, below
    // the threshold, so it becomes exactly 0.
    EXPECT_GT(waver.fWaveScaleX, 0.5f);
    waver.Update(0.01f);
    EXPECT_EQ(waver.fWaveScaleX, 0.0f);

    // Scale amplitudes snap by the same threshold.
    TScaler scaler;
    // Already below 0.5, so the first damped step is enough to clear it, and the scale rests at 1.
    scaler.fScaleX = 0.2f;
    scaler.fScaleSpeedX = 1.0f;
    scaler.SetXDampingScaleFact(0.01f);
    scaler.Update(0.01f);
    EXPECT_EQ(scaler.fScaleX, 0.0f);
    EXPECT_EQ(scaler.GetTransform().GetScale(), BrioVector2(1, 1));
}

TEST(ModifierTest, SettersClamp)
{
    // One row sends in through a setter of a fresh modifier and compares the field it stored.
    // Waver and scaler factors are held to 0 to 1, the rotator's to -1000 to 1, where negative
    // values mean speeding up.
    struct Case {
        const char* what;
        std::function<float(float)> set;
        float in, expected;
    };
    const Case cases[] = {
        {"waver x", [](float v) { TWaver w; w.SetDamping(v); return w.fXDampingScaleFact; }, -3, 0},
        {"waver x", [](float v) { TWaver w; w.SetDamping(v); return w.fXDampingScaleFact; }, 7, 1},
        {"waver y", [](float v) { TWaver w; w.SetYDampingScaleFact(v); return w.fYDampingScaleFact; }, 0.25f, 0.25f},
        {"waver rot", [](float v) { TWaver w; w.SetRotDampingScaleFact(v); return w.fRotDampingScaleFact; }, 2, 1},
        {"scaler x", [](float v) { TScaler s; s.SetXDampingScaleFact(v); return s.fXDampingScaleFact; }, -1, 0},
        {"scaler y", [](float v) { TScaler s; s.SetYDampingScaleFact(v); return s.fYDampingScaleFact; }, 1.5f, 1},
        {"rotator", [](float v) { TRotator r; r.SetRotationDampingFact(v); return r.fRotationDampingFact; }, -5000, -1000},
        {"rotator", [](float v) { TRotator r; r.SetRotationDampingFact(v); return r.fRotationDampingFact; }, 3, 1},
        {"rotator", [](float v) { TRotator r; r.SetRotationDampingFact(v); return r.fRotationDampingFact; }, -20, -20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.set(c.in), c.expected) << c.what << " " << c.in;
}

TEST(ModifierTest, RotatorSlowsDownToItsMinimumSpeed)
{
    TRotator rotator;
    rotator.fRotationSpeed = 90.0f;
    rotator.SetRotationDampingFact(0.5f);
    rotator.fRotationMinSpeed = 30.0f;
    Step(rotator, 300, 0.01f);
    EXPECT_EQ(rotator.fRotationSpeed, 30.0f);
    // Reaching the minimum also switches the damping off, so the speed stays at 30 from here on.
    EXPECT_EQ(rotator.fRotationDampingFact, 0.0f);

    const float before = rotator.mAngle;
    rotator.Update(0.5f);
    // 30 degrees per second for half a second. The difference is taken because the angle already
    // holds the turn made while slowing down.
    EXPECT_FLOAT_EQ(rotator.mAngle - before, 15.0f);

    // A negative damping speeds up to the cap.
    TRotator spinner;
    spinner.fRotationSpeed = 10.0f;
    spinner.SetRotationDampingFact(-10.0f);
    spinner.mMaxSpeed = 100.0f;
    Step(spinner, 10, 0.1f);
    // An exact comparison works because the speed is set to the cap, not merely brought near it.
    EXPECT_EQ(spinner.fRotationSpeed, 100.0f);
}

TEST(ModifierTest, DisabledModifiersKeepTheirLastMatrix)
{
    TWaver waver;
    waver.fWaveScaleY = 4.0f;
    waver.fWaveSpeedY = 1.0f;
    waver.Update(0.5f);
    const float y = Apply(waver.GetTransform(), 0, 0).y;
    waver.bEnabled = false;
    waver.Update(0.5f);
    EXPECT_EQ(Apply(waver.GetTransform(), 0, 0).y, y);
    EXPECT_EQ(waver.mTime, 0.5f);
    // Resumes from the stored time.
    waver.bEnabled = true;
    waver.Update(0.5f);
    // The time is 0.5 + 0.5 = 1, giving about 3.37. Had the disabled half second counted, it would
    // be sin(1.5) x 4, about 3.99.
    EXPECT_NEAR(Apply(waver.GetTransform(), 0, 0).y, std::sin(1.0f) * 4.0f, 1e-5f);
}

TEST(ModifierTest, ScalerPulsesAndStopsOnReset)
{
    TScaler scaler;
    scaler.fScaleX = 0.5f;
    scaler.fScaleSpeedX = 3.1415927f;
    scaler.fScaleY = 1.0f;
    scaler.Update(0.5f);
    // The pulse swings around 1: 1 + 0.5 x sin(pi / 2) = 1.5.
    EXPECT_NEAR(scaler.GetTransform().GetScale().x, 1.5f, 1e-5f);
    EXPECT_EQ(scaler.GetTransform().GetScale().y, 1.0f); // no speed, no pulse

    // Reset does more than rewind the time. With the pulse settings intact, the same half second
    // would give 1.5 again.
    scaler.Reset();
    scaler.Update(0.5f);
    EXPECT_EQ(scaler.GetTransform().GetScale(), BrioVector2(1, 1));
}

TEST(ModifierTest, WaverRunsItsStopCallbackOnce)
{
    TWaver waver;
    waver.fWaveScaleX = 1.0f;
    waver.fWaveSpeedX = 1.0f;
    // Full damping removes the amplitude in the first step; the two steps after it must not call
    // back again.
    waver.SetDamping(1.0f);
    int stops = 0;
    waver.SetOnStop([&stops] { ++stops; });
    Step(waver, 3, 0.01f);
    EXPECT_EQ(stops, 1);

    // Copies carry the callback.
    TWaver other;
    other.SetOnStop([&stops] { ++stops; });
    // Clone returns a raw pointer that the caller owns. The copy has no amplitude, so its first
    // Update finds it at rest and runs the callback, taking the count from 1 to 2.
    std::unique_ptr<Brio::TTransModifer> copy(other.Clone());
    copy->Update(0.01f);
    EXPECT_EQ(stops, 2);
}

TEST(ModifierTest, ResetRewindsTime)
{
    TWaver waver;
    waver.Update(1.0f);
    waver.Reset();
    EXPECT_EQ(waver.mTime, 0.0f);

    TRotator rotator;
    rotator.fRotationSpeed = 10.0f;
    rotator.Update(1.0f);
    rotator.Reset();
    // The angle had reached 10 degrees after one second.
    EXPECT_EQ(rotator.mAngle, 0.0f);
}

} // namespace
} // namespace BrioTest
