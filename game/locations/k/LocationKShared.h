#pragma once

// The sounds the sources of location K share.

#include "game/locations/k/TLocationK.h"

namespace Brio {

namespace {

const char* const kGateSound = "SOUND_GATE_MOVE";
const char* const kCrystalSound = "SND_MK_CRYSTALS";

} // namespace

} // namespace Brio
