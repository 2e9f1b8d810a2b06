// Localized string tables, in both layouts, stored into an application's string table.
#include "FuzzSupport.h"
#include "framework/app/BrioAppBase.h"
#include "framework/files/PropertiesParser.h"

// Runs arbitrary bytes through the string-table parser of a fresh application. The seeds give it
// three tables from the source tree and a small Dataroot table with entities, a line break inside
// a string and a row without a String.
std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    std::vector<Seed> seeds;
    for (const char* name : {"Common.xml", "TeamNames.xml", "Trophies.xml"})
        seeds.push_back({name, ReadSourceFile(std::string("data/properties/localized/") + name)});
    seeds.push_back({"dataroot", "<?xml version=\"1.0\"?>\n<Dataroot><Row><Id>FIRST</Id><String>one\n"
                                 "&amp; two &#x20AC;</String></Row><Row><Id>EMPTY</Id></Row></Dataroot>\n"});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Brio::BrioAppBase app;
    Brio::PropertiesParser parser(&app);
    parser.ParsePropertiesData("properties/localized/fuzz.xml", data, size);
    // Both results are dropped, so only a crash or sanitizer report counts as a failure.
    parser.GetErrorText();
    return 0;
}
