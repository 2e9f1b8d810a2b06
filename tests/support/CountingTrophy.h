#pragma once

// A trophy with one counter, archived under its own export key, for the profile tests and the
// profile fuzz target. CountingTrophy.cpp registers the class: build it into the binary.

#include "framework/profiles/PlayerProfile.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/nvp.hpp>

namespace BrioTest {

class CountingTrophy : public Brio::Trophy {
public:
    CountingTrophy() = default;
    CountingTrophy(int id, int total) : iID(id), iTotal(total) {}

    int GetID() const override { return iID; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar& boost::serialization::make_nvp("Trophy", boost::serialization::base_object<Brio::Trophy>(*this));
        ar& boost::serialization::make_nvp("iID", iID);
        ar& boost::serialization::make_nvp("iTotal", iTotal);
    }

    int iID = 0;
    int iTotal = 0;
};

} // namespace BrioTest

BOOST_CLASS_EXPORT_KEY2(BrioTest::CountingTrophy, "CountingTrophy")
