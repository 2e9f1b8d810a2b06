#pragma once

// The constants and helpers the sources of location D share.

#include "game/locations/d/TLocationD.h"

#include "framework/scene/ActiveObject.h"

#include <string>

#include <boost/shared_ptr.hpp>

namespace Brio {

// Named apart from the helpers of the sources a unity batch builds beside these ones.
namespace {

constexpr int kDMagnifyCursor = 13;
constexpr int kDListPanel = 1;

const char* const kDGateSound = "SOUND_GATE_MOVE";

inline std::string DNumbered(const char* prefix, int n)
{
    return prefix + std::to_string(n);
}

inline void DDeactivate(const boost::shared_ptr<ActiveObject>& object)
{
    if (object)
        object->mSetActive(false);
}

} // namespace

} // namespace Brio
