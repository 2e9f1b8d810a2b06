#include "game/core/HiddenObjectsList.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/string.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::HiddenObjectsList)

namespace Brio {

template <class Archive>
void HiddenObjectsList::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TRenderable>(*this);
    ar & mName;
}

template void HiddenObjectsList::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void HiddenObjectsList::serialize(BoundedIArchive&, const unsigned int);

} // namespace Brio
