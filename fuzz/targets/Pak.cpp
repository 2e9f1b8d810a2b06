// Pak archives: the directory, then every entry read whole, by characters and after seeks.
// The input is the archive before scrambling, so that the fuzzer sees its structure.
#include "FuzzSupport.h"
#include "tools/pakwriter/PakWriter.h"

#include <climits>
#include <cstdio>

namespace {

// Mounted under a prefix that names no real folder, so that a search finds nothing more.
const std::string kPrefix = "FUZZ\\";

void ReadEntry(Brio::PakInterface& pak, const std::string& name)
{
    Brio::PakFile* file = pak.FOpen(name.c_str(), "rb");
    if (!file)
        return;
    char buffer[64];
    while (pak.FRead(buffer, 1, sizeof buffer, file) == sizeof buffer) {
    }
    pak.FSeek(file, 0, SEEK_SET);
    for (int i = 0; i < 8 && pak.FGetC(file) != EOF; ++i) {
    }
    const long offsets[] = {LONG_MAX, LONG_MIN, -1, 3};
    for (const long offset : offsets) {
        for (const int origin : {SEEK_SET, SEEK_CUR, SEEK_END}) {
            pak.FSeek(file, offset, origin);
            pak.FTell(file);
            pak.FRead(buffer, 2, 3, file);
            pak.FEof(file);
        }
    }
    pak.FClose(file);
}

// The entry names of the directory at the start of an unscrambled archive.
std::vector<std::string> EntryNames(const std::string& image)
{
    std::vector<std::string> names;
    std::size_t at = 8;
    while (at + 2 <= image.size() && !(static_cast<unsigned char>(image[at]) & Brio::kPakEndFlag)) {
        const std::size_t length = static_cast<unsigned char>(image[at + 1]);
        if (at + 2 + length > image.size())
            break;
        names.push_back(image.substr(at + 2, length));
        at += 2 + length + 12;
    }
    return names;
}

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    const std::vector<std::vector<Brio::PakWriterEntry>> archives = {
        {},
        {{"a.txt", "hello", 0}},
        {{"images\\logo.png", std::string(40, 'x'), 132000000000000000ull},
         {"properties\\res.xml", "<ResourceManifest/>", 1},
         {"empty", "", 0}},
    };
    std::vector<Seed> seeds;
    for (const auto& entries : archives) {
        std::string image;
        Brio::BuildPakImage(entries, image);
        seeds.push_back({"archive" + std::to_string(seeds.size()), image});
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string image(reinterpret_cast<const char*>(data), size);
    std::string bytes = image;
    Brio::PakScramble(bytes);
    const std::string path = BrioFuzz::WriteScratchFile("Game.pak", bytes.data(), bytes.size());
    Brio::PakInterface pak;
    if (!pak.MountArchive(path, kPrefix))
        return 0;
    // A mounted archive had every record accepted: each name opens its entry.
    for (const std::string& name : EntryNames(image))
        ReadEntry(pak, kPrefix + name);
    Brio::PakFindData found;
    Brio::PakSearch* search = pak.FindFirstFile("FUZZ\\*", &found);
    for (bool more = search != nullptr; more; more = pak.FindNextFile(search, &found)) {
    }
    if (search)
        pak.FindClose(search);
    return 0;
}
