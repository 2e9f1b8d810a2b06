#pragma once
// The records a hidden-object list keeps of the items it collects: a found item flying to the
// list and a found item pulsing in size. Saved with the list.

#include "framework/graphics/BrioMath.h"

#include <cstdint>

#include <boost/serialization/shared_ptr.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class Item;

struct sFloatingItem {
    boost::shared_ptr<Item> item;
    BrioVector2 target;
    float scale = 1.0f;  // applied to the item while it flies

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & item;
        ar & target;
        ar & scale;
    }
};

struct sSizingItem {
    boost::shared_ptr<Item> item;
    float time = 0.0f;       // seconds; the pulse ends at 2
    std::int32_t index = 0;  // the list entry the item belongs to

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & item;
        ar & time;
        ar & index;
    }
};

} // namespace Brio
