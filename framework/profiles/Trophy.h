#pragma once
// The base of every trophy.

#include "framework/profiles/StatsListener.h"

#include <boost/serialization/assume_abstract.hpp>

namespace Brio {

// Base of every trophy: a statistics listener held by the player profile and archived with it
// through a pointer to this class. It has no members of its own; its archive part is empty.
// A concrete trophy writes this part as its element "Trophy" and is registered under its
// class name: BOOST_CLASS_EXPORT_KEY2 in its header (every file that archives it must see the
// key), BOOST_CLASS_EXPORT_IMPLEMENT in its source file after including
// boost/archive/xml_woarchive.hpp and framework/profiles/BoundedXmlWIArchive.h (without the
// latter, profiles holding that trophy are refused). The base has no export key: no file can
// name it as a class to make.
class Trophy : public StatsListener {
public:
    // The trophy's identifier: its row in the trophy table.
    virtual int GetID() const = 0;

    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::Trophy)
