#pragma once
// The float random numbers of the particle systems and the effects: a small linear
// congruential generator of its own, apart from the Mersenne Twister of Rand.

#include <cstdint>

namespace Brio {

// Stores the seed; 0 takes one from Rand().
void SeedRandomFloat(std::uint32_t seed);
// SeedRandomFloat(0) unless a seed was stored already (by this or by SeedRandomFloat).
void SeedRandomFloatOnce();

// min + (max - min) x r with r in [0, 1) from the next value of the generator; min when
// both are equal.
float RandomFloat(float min, float max);

} // namespace Brio
