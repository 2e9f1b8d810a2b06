#include "game/minigames/common/MinigameRandom.h"

#include "framework/core/ProgramState.h"
#include "framework/core/Random.h"

namespace Brio {

namespace {

struct MinigameGenerator {
    MTRand generator{kMinigameRandSeed};
    std::function<int()> source;
};

MinigameGenerator& Generator()
{
    static MinigameGenerator instance;
    return instance;
}

// Each program's draws start from the seed; a source put in its place stays.
const ProgramStateReset gGeneratorReset([] { Generator().generator.Seed(kMinigameRandSeed); });

} // namespace

int MinigameRand()
{
    MinigameGenerator& g = Generator();
    if (g.source)
        return static_cast<int>(static_cast<unsigned int>(g.source()) % (kMinigameRandMax + 1u));
    // The generator's 31 bits cut to the top 15.
    return static_cast<int>(g.generator.Next() >> 16);
}

void SeedMinigameRand(std::uint32_t seed)
{
    Generator().generator.Seed(seed);
}

void SetMinigameRandSource(std::function<int()> source)
{
    Generator().source = std::move(source);
}

} // namespace Brio
