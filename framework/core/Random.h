#pragma once
// The process-wide random numbers: one MT19937 generator with its output cut to 31 bits.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Brio {

class MTRand
{
public:
    static constexpr int kStateWords = 624;
    static constexpr std::size_t kStateBytes = kStateWords * 4; // saved form: words, little-endian
    static constexpr std::uint32_t kDefaultSeed = 4357;

    MTRand();                                 // seeded with kDefaultSeed
    explicit MTRand(std::uint32_t seed);
    explicit MTRand(const std::string& state); // SetState; the first draw regenerates

    // A seed of 0 stands for kDefaultSeed.
    void Seed(std::uint32_t seed);

    // 0 to 2^31 - 1.
    std::uint32_t Next();
    // Next() modulo n; 0 without a draw when n is 0.
    std::uint32_t NextInt(std::uint32_t n);
    // x * Next() / (2^31 - 1): from 0 to x, both included.
    float NextFloat(float x);

    // The state words as kStateBytes bytes (the position in them is not part of it).
    std::string GetState() const;
    // Takes the words of a kStateBytes string; any other length seeds with kDefaultSeed.
    void SetState(const std::string& state);

private:
    void Regenerate();

    std::uint32_t mState[kStateWords];
    int mIndex;
};

// Draws from the process-wide generator (seeded with MTRand::kDefaultSeed until SRand).
int Rand();              // 0 to 2147483647
int Rand(int n);         // the draw modulo n as unsigned numbers; 0 without a draw for n = 0
float Rand(float x);     // x * draw / 2147483647; 0 without a draw for x = 0
void SRand(unsigned int seed);

} // namespace Brio
