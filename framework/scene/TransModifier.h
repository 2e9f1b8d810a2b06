#pragma once

// Per-frame transform animators a clip can carry. A clip advances its modifier after its
// content and children, and draws with the modifier's matrix in front of its local matrix.
//
// Each update rebuilds the modifier's matrix from identity unless the modifier is disabled,
// in which case the last matrix stays. Damping is applied per hundredth of a second.

#include "framework/graphics/BrioMath.h"

#include <boost/function.hpp>
#include <boost/serialization/access.hpp>
#include <boost/serialization/assume_abstract.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/version.hpp>

namespace Brio {

class TTransModifer {
public:
    virtual ~TTransModifer() = default;
    virtual const BrioTransform2D& GetTransform() const = 0;
    virtual void Update(float dt) = 0;
    virtual void Reset() = 0;
    // A new heap copy owned by the caller.
    virtual TTransModifer* Clone() const = 0;

    template <class Archive>
    void serialize(Archive& /*ar*/, const unsigned int /*version*/) {}
};

// Sinusoidal sway in x and y and a sinusoidal rotation, each with its own damping; runs its
// on-stop callback once when all three amplitudes have died down to 0.
class TWaver : public TTransModifer {
public:
    const BrioTransform2D& GetTransform() const override { return mTransform; }
    void Update(float dt) override;
    void Reset() override { mTime = 0.0f; }
    TTransModifer* Clone() const override { return new TWaver(*this); }

    // The x damping; the three damping setters clamp to [0, 1].
    void SetDamping(float damping);
    void SetYDampingScaleFact(float damping);
    void SetRotDampingScaleFact(float damping);
    void SetOnStop(boost::function<void()> callback) { mOnStop = std::move(callback); }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    float fWaveScaleX = 0.0f;
    float fWaveSpeedX = 0.0f;
    float fWaveScaleY = 0.0f;
    float fWaveSpeedY = 0.0f;
    float fRotateScale = 0.0f; // degrees
    float fRotateSpeed = 0.0f;
    float fYDampingScaleFact = 0.0f;
    float fXDampingScaleFact = 0.0f;
    float fRotDampingScaleFact = 0.0f;
    float mTime = 0.0f;
    bool bEnabled = true;

private:
    BrioTransform2D mTransform;
    boost::function<void()> mOnStop;
};

// Continuous rotation in degrees whose speed decays (positive damping) or grows (negative)
// per second, kept at its minimum speed once the decay reaches it and capped at a maximum.
class TRotator : public TTransModifer {
public:
    const BrioTransform2D& GetTransform() const override { return mTransform; }
    void Update(float dt) override;
    void Reset() override { mAngle = 0.0f; }
    TTransModifer* Clone() const override { return new TRotator(*this); }

    // Clamped to [-1000, 1].
    void SetRotationDampingFact(float damping);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    float fRotationDampingFact = 0.0f;
    float fRotationSpeed = 0.0f; // degrees per second
    float fRotationMinSpeed = 0.0f;
    float mMaxSpeed = 3.4028235e38f;
    float mAngle = 0.0f; // degrees, not wrapped
    bool bEnabled = true;

private:
    BrioTransform2D mTransform;
};

// Sinusoidal pulse of the x and y scale around 1, with damping.
class TScaler : public TTransModifer {
public:
    const BrioTransform2D& GetTransform() const override { return mTransform; }
    void Update(float dt) override;
    // Stops the pulse.
    void Reset() override;
    TTransModifer* Clone() const override { return new TScaler(*this); }

    // Clamped to [0, 1].
    void SetXDampingScaleFact(float damping);
    void SetYDampingScaleFact(float damping);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    float fXDampingScaleFact = 0.0f;
    float fScaleSpeedX = 0.0f;
    float fScaleX = 0.0f;
    float fYDampingScaleFact = 0.0f;
    float fScaleSpeedY = 0.0f;
    float fScaleY = 0.0f;
    float mTime = 0.0f;
    bool bEnabled = true;

private:
    BrioTransform2D mTransform;
};

// What a clip calls around drawing itself; nothing implements it yet.
class ClipBase;
class Graphics;

class TRenderModifer {
public:
    virtual ~TRenderModifer() = default;
    virtual void BeforeDraw(ClipBase& clip, Graphics& g) = 0;
    virtual void AfterDraw(ClipBase& clip, Graphics& g) = 0;
    // A new heap copy owned by the caller.
    virtual TRenderModifer* Clone() const = 0;

    template <class Archive>
    void serialize(Archive& /*ar*/, const unsigned int /*version*/) {}
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::TTransModifer)
BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::TRenderModifer)
BOOST_CLASS_VERSION(Brio::TRotator, 1)
BOOST_CLASS_EXPORT_KEY2(Brio::TWaver, "TWaver")
BOOST_CLASS_EXPORT_KEY2(Brio::TRotator, "TRotator")
BOOST_CLASS_EXPORT_KEY2(Brio::TScaler, "TScaler")
