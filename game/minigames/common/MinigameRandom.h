#pragma once
// The draws of the puzzle minigames (background tiles, arc directions, wheel shuffles, pipe
// turns), in the C library's range 0 to 32767, from one process-wide generator apart from the
// framework's Rand. Every program start seeds it with the same seed, so a run lays out its
// boards the same way each time; a test may seed it or put a source of its own in its place.
// Main thread only.

#include <cstdint>
#include <functional>

namespace Brio {

constexpr int kMinigameRandMax = 32767;
// The seed the generator starts from.
constexpr std::uint32_t kMinigameRandSeed = 1;

// The next draw, 0 to kMinigameRandMax.
int MinigameRand();
// Starts the generator's sequence again from the seed.
void SeedMinigameRand(std::uint32_t seed);
// Draws come from the source (each value taken modulo kMinigameRandMax + 1) until an empty
// source gives them back to the generator, which goes on where it stood.
void SetMinigameRandSource(std::function<int()> source);

} // namespace Brio
