// The splash list the game reads at start-up, and its schedule.
#include "FuzzSupport.h"
#include "framework/files/XMLParser.h"
#include "game/app/SplashList.h"

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    // The path with a NUL goes through Literal, since a plain string would end at that byte. In
    // the other, E9 opens a three-byte UTF-8 sequence but an ordinary letter follows.
    return {
        {"Splashscreen.xml", ReadSourceFile("data/Splashscreen.xml")},
        {"nul-in-path", Literal("<Splashscreens><Splashscreen path=\"Spl\0ash.jpg\" FadeIn=\"1\" Stay=\"1\" "
                                "FadeOut=\"1\" PosX=\"0\" PosY=\"0\"/></Splashscreens>")},
        {"bad-utf8-in-path", "<Splashscreens><Splashscreen path=\"Spl\xE9sh.jpg\" FadeIn=\"1\" Stay=\"1\" "
                             "FadeOut=\"1\" PosX=\"0\" PosY=\"0\"/></Splashscreens>"},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Brio::XMLParser parser;
    // The schedule's length is dropped; input the parser will not open never reaches the list.
    if (parser.OpenMemory("Splashscreen.xml", data, size))
        Brio::SplashScheduleLength(Brio::ReadSplashList(parser));
    return 0;
}
