#include "framework/particles/RandomFloat.h"

#include "framework/core/Random.h"

namespace Brio {

namespace {

// Process-wide and unlocked: the main thread draws from it.
std::uint32_t gSeed = 0;
bool gSeeded = false;

} // namespace

void SeedRandomFloat(std::uint32_t seed)
{
    gSeed = seed != 0 ? seed : static_cast<std::uint32_t>(Rand());
    gSeeded = true;
}

void SeedRandomFloatOnce()
{
    if (!gSeeded)
        SeedRandomFloat(0);
}

float RandomFloat(float min, float max)
{
    gSeed = gSeed * 214013u + 2531011u;
    // The upper 16 bits times 65537 / 2^32: just under 1 / 65535, so r stays below 1.
    const double r = static_cast<double>(gSeed >> 16) * 65537.0 / 4294967296.0;
    return static_cast<float>(min + static_cast<double>(max - min) * r);
}

} // namespace Brio
