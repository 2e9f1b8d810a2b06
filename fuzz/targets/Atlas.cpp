// Atlas sets: read over the image records of the demo manifests, whose ids and paths the
// atlases name.
#include "FuzzSupport.h"
#include "framework/resources/ResourceManager.h"

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    std::vector<Seed> seeds;
    // A file that cannot be read throws here, before WriteSeeds has written any seed.
    for (const char* name : {"Common_atlas_1.xml", "Common_atlas_2.xml", "TitleScreen_atlas.xml",
                             "WowScreen_atlas.xml"})
        seeds.push_back({name, ReadSourceFile(std::string("data/properties/atlases/") + name)});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Read from disk once, on the first input, and parsed again for each one.
    static const std::string manifests[] = {
        BrioFuzz::ReadSourceFile("data/properties/MiraVost_res.xml"),
        BrioFuzz::ReadSourceFile("data/properties/2DGame_res2.xml"),
    };
    // A fresh manager per input, so ids defined by one input cannot change how the next is read.
    Brio::ResourceManager resources;
    for (const std::string& manifest : manifests)
        resources.ParseResourcesData("properties/res.xml", manifest);
    // Built with its size, the string keeps zero bytes and needs no terminator.
    resources.LoadAtlasSetData("properties/atlases/fuzz_atlas.xml",
                               std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
