/*
 * Implements the MT19937 generator: Seed fills the state words, Regenerate replaces them all in
 * one pass, and Next scrambles one word per draw and drops its top bit. mIndex is the next unused
 * word; at kStateWords or above, the next draw regenerates first. The free functions share one
 * generator, so a draw by one caller shifts the sequence for the others.
 */
#include "framework/core/Random.h"

namespace Brio {

namespace {

constexpr int kMiddle = 397;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr std::uint32_t kTwist = 0x9908B0DFu;
constexpr double kMaxDraw = 2147483647.0;

MTRand& GlobalRand()
{
    static MTRand generator;
    return generator;
}

} // namespace

MTRand::MTRand()
{
    Seed(kDefaultSeed);
}

MTRand::MTRand(std::uint32_t seed)
{
    Seed(seed);
}

MTRand::MTRand(const std::string& state)
{
    SetState(state);
    // SetState leaves mIndex alone when it accepts the string, so it must be set here; a value
    // past the end forces the regeneration.
    mIndex = kStateWords + 1;
}

void MTRand::Seed(std::uint32_t seed)
{
    if (seed == 0)
        seed = kDefaultSeed;
    mState[0] = seed;
    for (int i = 1; i < kStateWords; ++i) {
        const std::uint32_t prev = mState[i - 1];
        mState[i] = 1812433253u * (prev ^ (prev >> 30)) + std::uint32_t(i);
    }
    mIndex = kStateWords;
}

void MTRand::Regenerate()
{
    const auto mix = [](std::uint32_t upper, std::uint32_t lower, std::uint32_t far) {
        const std::uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
        return far ^ (y >> 1) ^ ((y & 1u) ? kTwist : 0u);
    };
    int k = 0;
    for (; k < kStateWords - kMiddle; ++k)
        mState[k] = mix(mState[k], mState[k + 1], mState[k + kMiddle]);
    // From k = 227 on, the far word wraps round to one already replaced in this pass: 227 + 397 -
    // 624 is 0.
    for (; k < kStateWords - 1; ++k)
        mState[k] = mix(mState[k], mState[k + 1], mState[k + kMiddle - kStateWords]);
    mState[kStateWords - 1] = mix(mState[kStateWords - 1], mState[0], mState[kMiddle - 1]);
    mIndex = 0;
}

std::uint32_t MTRand::Next()
{
    if (mIndex >= kStateWords)
        Regenerate();
    std::uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    // Without the top bit the result fits a non-negative int, which Rand() relies on in its cast.
    return y & kLowerMask;
}

std::uint32_t MTRand::NextInt(std::uint32_t n)
{
    return n == 0 ? 0 : Next() % n;
}

float MTRand::NextFloat(float x)
{
    return static_cast<float>(double(x) * Next() / kMaxDraw);
}

std::string MTRand::GetState() const
{
    std::string bytes(kStateBytes, '\0');
    for (int i = 0; i < kStateWords; ++i) {
        // The low byte goes first whatever the machine's byte order: 0x01020304 is saved as 04 03
        // 02 01.
        for (int b = 0; b < 4; ++b)
            bytes[std::size_t(i) * 4 + std::size_t(b)] = char((mState[i] >> (8 * b)) & 0xFFu);
    }
    return bytes;
}

void MTRand::SetState(const std::string& state)
{
    if (state.size() != kStateBytes) {
        Seed(kDefaultSeed);
        return;
    }
    for (int i = 0; i < kStateWords; ++i) {
        std::uint32_t word = 0;
        for (int b = 3; b >= 0; --b)
            word = (word << 8) | static_cast<unsigned char>(state[std::size_t(i) * 4 + std::size_t(b)]);
        mState[i] = word;
    }
}

int Rand()
{
    return static_cast<int>(GlobalRand().Next());
}

int Rand(int n)
{
    if (n == 0)
        return 0;
    // A negative n becomes a modulus above every 31-bit draw (-1 gives 4294967295), so the draw
    // comes back unchanged.
    return static_cast<int>(GlobalRand().Next() % static_cast<std::uint32_t>(n));
}

float Rand(float x)
{
    if (x == 0.0f)
        return 0.0f;
    return static_cast<float>(double(x) * (GlobalRand().Next() / kMaxDraw));
}

void SRand(unsigned int seed)
{
    GlobalRand().Seed(seed);
}

} // namespace Brio
