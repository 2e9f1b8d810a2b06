/*
 * Passes draw and hide calls on to a vector of shared object pointers, walked front to back, so an
 * object added later is drawn later. AddObject refuses empty pointers and loading strips them,
 * which is why the loops dereference entries without a check. Taking or removing an entry gives up
 * only the container's own share of the object.
 */
#include "framework/scene/ObjectsContainer.h"

#include <algorithm>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::ObjectsContainer)

namespace Brio {

void ObjectsContainer::Draw(Graphics& g, const BrioTransform2D& /*matrix*/)
{
    DrawObjects(g);
}

void ObjectsContainer::SetHidden(bool hidden)
{
    for (const ObjectPtr& object : mObjects)
        object->SetHidden(hidden);
}

bool ObjectsContainer::AddObject(const ObjectPtr& object)
{
    if (!object)
        return false;
    mObjects.push_back(object);
    return true;
}

void ObjectsContainer::RemoveObject(const ObjectPtr& object)
{
    // Compares pointers, not ids. The remove call only shifts the kept entries forward and erase
    // cuts the leftover tail: A B A C without A becomes B C.
    mObjects.erase(std::remove(mObjects.begin(), mObjects.end(), object), mObjects.end());
}

ObjectsContainer::ObjectPtr ObjectsContainer::TakeObject(int id)
{
    for (auto it = mObjects.begin(); it != mObjects.end(); ++it) {
        if ((*it)->GetId() == id && (*it)->IsActive()) {
            // Copied before the erase, which destroys the entry and invalidates the iterator;
            // returning at once keeps the loop from advancing it.
            ObjectPtr object = *it;
            mObjects.erase(it);
            return object;
        }
    }
    return {};
}

void ObjectsContainer::DrawObjects(Graphics& g)
{
    for (const ObjectPtr& object : mObjects)
        object->DrawByOwner(g);
}

template <class Archive>
void ObjectsContainer::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TRenderable>(*this);
    ar & mObjects;
    // Only a damaged save holds an empty entry.
    if constexpr (Archive::is_loading::value)
        mObjects.erase(std::remove(mObjects.begin(), mObjects.end(), nullptr), mObjects.end());
}

// The template body is visible only in this source file, so each archive type used elsewhere needs
// its instantiation here.
template void ObjectsContainer::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void ObjectsContainer::serialize(BoundedIArchive&, const unsigned int);

} // namespace Brio
