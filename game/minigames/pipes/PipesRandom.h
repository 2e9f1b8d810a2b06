#pragma once
// The generator of the pipes' start turns: the C library's rand() as the minigames know it, 0 to
// 32767 from the classic linear congruential sequence, seeded with 1 until someone seeds it, so
// a game runs the same way every time. Tests may seed it or draw from a source of their own.
// Main thread only.

#include <functional>

namespace Brio {

constexpr int kPipesRandMax = 32767;

// The next draw, 0 to kPipesRandMax (or the source's value while one is set).
int PipesRand();
void SeedPipesRand(unsigned int seed);
// Draws come from the source until an empty one puts the generator back.
void SetPipesRandSource(std::function<int()> source);

} // namespace Brio
