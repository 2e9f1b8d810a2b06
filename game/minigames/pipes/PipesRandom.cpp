/*
 * Hands out pseudo-random draws from one file-wide state, or from a replacement source while one
 * is set.
 */
#include "game/minigames/pipes/PipesRandom.h"

#include <cstdint>
#include <utility>

namespace Brio {

namespace {

std::uint32_t gState = 1;
std::function<int()> gSource;

} // namespace

int PipesRand()
{
    if (gSource)
        return gSource();
    // From state 1 the first step gives 1103527590, whose bits 16 to 30 make 16838.
    gState = gState * 1103515245u + 12345u;
    return static_cast<int>((gState >> 16) & kPipesRandMax);
}

void SeedPipesRand(unsigned int seed)
{
    gState = seed;
}

void SetPipesRandSource(std::function<int()> source)
{
    gSource = std::move(source);
}

} // namespace Brio
