#pragma once

// The root of everything a clip holds or a transform tree carries, and its three refinements.
// Contents are drawn with their clip's world matrix, receive the colour and the world matrix
// their clip passes down, and advance with the frame's time step.

#include <cstddef>

#include <boost/serialization/access.hpp>
#include <boost/serialization/assume_abstract.hpp>
#include <boost/serialization/base_object.hpp>

namespace Brio {

class BrioTransform2D;
class Color;
class Graphics;

class TClipContent {
public:
    virtual ~TClipContent() = default;

    // Bytes from the start of the whole object to the given address.
    virtual std::ptrdiff_t OffsetOf(const void* address) const
    {
        return static_cast<const char*>(address) -
               static_cast<const char*>(dynamic_cast<const void*>(this));
    }
    // A new heap copy owned by the caller, or null when the content cannot be copied.
    virtual TClipContent* Clone() const = 0;
    virtual void Hook() {}
    virtual void Draw(Graphics& /*g*/, const BrioTransform2D& /*matrix*/) {}
    // The colour inherited from the owner.
    virtual void SetParentColor(const Color& /*color*/) {}
    virtual void Update(float /*dt*/) {}
    // The owner's world matrix, after every change of it.
    virtual void SetTransform(const BrioTransform2D& /*matrix*/) {}

    template <class Archive>
    void serialize(Archive& /*ar*/, const unsigned int /*version*/) {}
};

// These three only type what a clip or a tree holds; they add nothing.
class TTimeUpdatable : public TClipContent {
public:
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<TClipContent>(*this);
    }
};

class TRenderable : public TTimeUpdatable {
public:
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<TTimeUpdatable>(*this);
    }
};

class TUpdatable : public TRenderable {
public:
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<TRenderable>(*this);
    }
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::TClipContent)
BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::TTimeUpdatable)
BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::TRenderable)
BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::TUpdatable)
