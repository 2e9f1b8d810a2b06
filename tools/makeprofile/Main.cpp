// makeprofile [options] <location class>: writes a player profile whose current location is the
// class, and makes it the current player, so that "Play" in the main menu enters that location.
//
//   --folder DIR        the per-user folder (default: the game's, under $XDG_DATA_HOME)
//   --name NAME         the player's name (default "Tester"); a profile of that name is replaced
//   --points N          the player's points
//   --int KEY=N         a named value, as many as wanted; also --bool KEY=0|1, --string KEY=TEXT
//   --completed NAME    a completed game (a location class, a minigame's tutorial key...)

#include "tools/makeprofile/ProfileSeed.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace Brio;

constexpr const char* kUsage =
    "usage: makeprofile [--folder DIR] [--name NAME] [--points N] [--int KEY=N]... [--bool KEY=0|1]...\n"
    "                   [--string KEY=TEXT]... [--completed NAME]... <location class>\n";

bool ParseInt(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < -2147483647L - 1 || value > 2147483647L)
        return false;
    out = static_cast<int>(value);
    return true;
}

// "KEY=VALUE" with a key of at least one character.
bool SplitPair(const std::string& text, std::string& key, std::string& value)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    key = text.substr(0, equals);
    value = text.substr(equals + 1);
    return true;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "makeprofile: %s\n%s", message.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    ProfileSeed seed;
    std::string folder = GameUserFolder();
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option.rfind("--", 0) != 0) {
            if (!seed.location.empty())
                return Fail("one location class only: " + option);
            seed.location = option;
            continue;
        }
        if (i + 1 >= argc)
            return Fail(option + " needs a value");
        const std::string value = argv[++i];
        std::string key;
        std::string text;
        if (option == "--folder") {
            folder = value;
        } else if (option == "--name") {
            seed.name = value;
        } else if (option == "--points") {
            if (!ParseInt(value, seed.points))
                return Fail("--points takes a number: " + value);
        } else if (option == "--int") {
            int number = 0;
            if (!SplitPair(value, key, text) || !ParseInt(text, number))
                return Fail("--int takes KEY=N: " + value);
            seed.ints.emplace_back(key, number);
        } else if (option == "--bool") {
            if (!SplitPair(value, key, text) || (text != "0" && text != "1"))
                return Fail("--bool takes KEY=0 or KEY=1: " + value);
            seed.bools.emplace_back(key, text == "1");
        } else if (option == "--string") {
            if (!SplitPair(value, key, text))
                return Fail("--string takes KEY=TEXT: " + value);
            seed.strings.emplace_back(key, text);
        } else if (option == "--completed") {
            seed.completedGames.push_back(value);
        } else {
            return Fail("unknown option " + option);
        }
    }
    if (seed.location.empty())
        return Fail("which location?");
    std::string error;
    std::string path;
    if (!WriteProfileSeed(folder, seed, error, &path)) {
        std::fprintf(stderr, "makeprofile: %s\n", error.c_str());
        return 1;
    }
    std::printf("makeprofile: %s plays on in %s (%s)\n", seed.name.c_str(), seed.location.c_str(), path.c_str());
    return 0;
}
