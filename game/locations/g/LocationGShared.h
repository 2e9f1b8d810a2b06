#pragma once

// The items and the rope's sparkle the sources of location G share.

#include "game/locations/g/TLocationG.h"

namespace Brio {

namespace {

const TLocationG::sItemEntry kLever = {"Lever", "Lever", "LeverDef"};
const TLocationG::sItemEntry kRope = {"Rope", "Rope", "RopeDef"};
const TLocationG::sItemEntry kCrank = {"Crank", "Crank", "CrankDef"};
const char* const kRopeSparkle = "_root.Face.RopePar";

} // namespace

} // namespace Brio
