#pragma once

// The scene objects of one sub-view of a location, in the order added: drawn, hidden and
// shown together, and saved with the sub-view.

#include "framework/scene/BaseObject.h"

#include <vector>

#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ObjectsContainer : public TRenderable {
public:
    using ObjectPtr = boost::shared_ptr<BaseObject>;

    TClipContent* Clone() const override { return nullptr; }
    // Draws the objects; the matrix is not used.
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;
    virtual void SetHidden(bool hidden);

    // False, and nothing stored, for an empty pointer. The same object may be added twice.
    bool AddObject(const ObjectPtr& object);
    // Every entry holding the object; the rest keep their order.
    void RemoveObject(const ObjectPtr& object);
    // Takes out the first entry whose object has that id and is active; empty when none has.
    ObjectPtr TakeObject(int id);
    void GetObjects(std::vector<ObjectPtr>& objects) const { objects = mObjects; }
    // Moves every entry out, in order, leaving the container empty.
    void TakeObjects(std::vector<ObjectPtr>& objects)
    {
        objects.clear();
        objects.swap(mObjects);
    }
    // DrawByOwner on every object in order.
    void DrawObjects(Graphics& g);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::vector<ObjectPtr> mObjects;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::ObjectsContainer, "ObjectsContainer")
