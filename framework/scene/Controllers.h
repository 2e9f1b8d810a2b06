#pragma once

// Animation controllers: each changes one property of one target at a constant rate. A timed
// command drives a controller by calling its registered update member with the frame's step,
// so the property changes by rate x the command's time in all, and a running animation is
// saved and resumed with its command. A controller holds its target strongly; one loaded
// without a target (a damaged save) changes nothing.

#include "framework/graphics/BrioMath.h"

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class TFader;
class TTransform;

// Alpha per second of a fader; the fader's bounds hold.
class cFaderControler {
public:
    cFaderControler() = default;
    cFaderControler(float speed, boost::shared_ptr<TFader> fader);
    virtual ~cFaderControler() = default;

    void mUpdate(float dt);

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    float mSpeed = 0.0f;
    boost::shared_ptr<TFader> mFader;
};

// Units per second in x and y.
class cMoveControler {
public:
    cMoveControler() = default;
    cMoveControler(const BrioVector2& velocity, boost::shared_ptr<TTransform> transform);
    virtual ~cMoveControler() = default;

    void mUpdate(float dt);

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    BrioVector2 mVelocity;
    boost::shared_ptr<TTransform> mTransform;
};

// Degrees per second.
class cRotationControler {
public:
    cRotationControler() = default;
    cRotationControler(float speed, boost::shared_ptr<TTransform> transform);
    virtual ~cRotationControler() = default;

    void mUpdate(float dt);

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    float mSpeed = 0.0f;
    boost::shared_ptr<TTransform> mTransform;
};

// Scale units per second in x and y, added without bounds.
class cScaleControler {
public:
    cScaleControler() = default;
    cScaleControler(const BrioVector2& speed, boost::shared_ptr<TTransform> transform);
    virtual ~cScaleControler() = default;

    void mUpdate(float dt);

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    BrioVector2 mSpeed;
    boost::shared_ptr<TTransform> mTransform;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::cFaderControler, "cFaderControler")
BOOST_CLASS_EXPORT_KEY2(Brio::cMoveControler, "cMoveControler")
BOOST_CLASS_EXPORT_KEY2(Brio::cRotationControler, "cRotationControler")
BOOST_CLASS_EXPORT_KEY2(Brio::cScaleControler, "cScaleControler")
