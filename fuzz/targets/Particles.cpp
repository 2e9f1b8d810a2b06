// Particle definitions: the archive text checked and read into a definition.
#include "FuzzSupport.h"
#include "framework/particles/DefinitionFixtures.h"
#include "framework/particles/ParticleSystemInfo.h"

// Seeds come from the current writer, stored archives and older layouts, so mutation starts from
// several format versions. Each run reads the input into a fresh definition and, if that succeeds,
// writes it out again.
std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    using namespace BrioTest;
    std::vector<Seed> seeds = {
        {"current", Brio::WriteParticleSystemInfo(FullDefinition())},
        {"default", Brio::WriteParticleSystemInfo(Brio::TNoxParticleSystemInfo())},
        {"version1", kVersion1Archive},
        {"version3", kVersion3Archive},
    };
    // Five seeds, layout0 to layout4, all built from the same full definition.
    for (int version = 0; version <= 4; ++version)
        seeds.push_back({"layout" + std::to_string(version), OldLayoutArchive(FullDefinition(), version)});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Brio::TNoxParticleSystemInfo info;
    std::string error;
    // Only an accepted definition is written back; the text is discarded.
    if (Brio::ReadParticleSystemInfo(reinterpret_cast<const char*>(data), size, info, &error))
        Brio::WriteParticleSystemInfo(info);
    return 0;
}
