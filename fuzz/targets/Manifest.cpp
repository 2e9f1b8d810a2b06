// Resource manifests: the records of every group, their defaults and attributes, then the
// lookups a game makes of them. No file named by the manifest opens.
#include "FuzzSupport.h"
#include "framework/resources/ResourceManager.h"

// Seeds gives the fuzzer real manifests and small handmade ones to mutate. Each run parses its
// input as one manifest in a fresh ResourceManager, then asks for group counts, an image, a font
// and a particle. No result is compared, so a run shows a problem only by crashing or tripping a
// sanitizer.
std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    std::vector<Seed> seeds;
    for (const char* name : {"MiraVost_res.xml", "MiraVost_res_fonts.xml", "MiraVost_res_sounds.xml",
                             "2DGame_res2.xml", "MiraVost_res_mgBackgr.xml"})
        seeds.push_back({name, ReadSourceFile(std::string("data/properties/") + name)});
    seeds.push_back({"attributes", R"(<?xml version="1.0"?>
<ResourceManifest><Resources id="Title"><SetDefaults path="images\" idprefix="IMAGE_"/>
<Image id="HERO" path="hero" rows="2" cols="2" anim="pingpong" framedelay="10" pongdelay="50"/>
<Image id="SHEET" path="sheet" rows="2" cols="4" W="100" H="50"></Image>
<Sound id="CLICK" path="click"/><Music id="MUSIC_THEME" path="music/theme"/>
<Particle id="PARTICLE_SPARK" path="particles/spark.xml"/>
<Font id="FONT_MAIN" path="fonts/main" corScaleX="1.5" upper="true" filtering="1"/>
</Resources></ResourceManifest>)"});
    // The zero byte is appended as a char, since a plain literal converted to std::string would
    // stop there.
    seeds.push_back({"nul", std::string("<ResourceManifest><Resources id=\"g\"><Image id=\"A") + '\0' +
                                "B\" path=\"x\"/></Resources></ResourceManifest>"});
    // A lone E9 byte followed by a quote is not valid UTF-8.
    seeds.push_back({"not utf-8", "<ResourceManifest><Resources id=\"g\"><Image id=\"A\" path=\"caf\xE9\"/>"
                                  "</Resources></ResourceManifest>"});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Brio::ResourceManager resources;
    // The explicit size keeps zero bytes inside the text. The lookups below run whatever the parse
    // made of it.
    resources.ParseResourcesData("properties/fuzz_res.xml",
                                 std::string(reinterpret_cast<const char*>(data), size));
    resources.GetErrorText();
    for (const char* group : {"Title", "Game", ""})
        resources.GetNumResources(group);
    // Matches the attributes seed: prefix IMAGE_ plus id HERO.
    resources.FindImageRes("IMAGE_HERO");
    resources.GetFont("FONT_MAIN");
    resources.GetParticle("PARTICLE_SPARK");
    return 0;
}
