#pragma once

// Archives built by the tests that read data files.

#include "support/TempFolder.h"
#include "tools/pakwriter/PakWriter.h"

#include <string>
#include <vector>

namespace BrioTest {

using Brio::PakWriterEntry;

// Writes a scrambled archive of the entries into the folder and returns its path.
inline std::string WritePak(const TempFolder& folder, const std::string& relative,
                            const std::vector<PakWriterEntry>& entries)
{
    const std::string path = folder.Path(relative);
    Brio::WritePakArchive(path, entries);
    return path;
}

// The entries of an archive file, in directory order (the inverse of WritePak); false for a
// file that is not a whole archive.
inline bool ReadPak(const std::string& path, std::vector<PakWriterEntry>& entries)
{
    std::string image = ReadWhole(path);
    Brio::PakScramble(image);
    const auto u32 = [&image](std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(image[at + static_cast<std::size_t>(i)]);
        return value;
    };
    entries.clear();
    std::size_t at = 8;
    if (image.size() < at || u32(0) != Brio::kPakMagic)
        return false;
    std::vector<std::size_t> sizes;
    while (at + 2 <= image.size() && static_cast<unsigned char>(image[at]) != Brio::kPakEndFlag) {
        const std::size_t length = static_cast<unsigned char>(image[at + 1]);
        if (at + 2 + length + 12 > image.size())
            return false;
        entries.push_back({image.substr(at + 2, length), {}, 0});
        sizes.push_back(u32(at + 2 + length));
        at += 2 + length + 12;
    }
    ++at;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (at + sizes[i] > image.size())
            return false;
        entries[i].data = image.substr(at, sizes[i]);
        at += sizes[i];
    }
    return at == image.size();
}

// Scrambles an archive image (made by BuildPakImage, perhaps damaged after) into a file.
inline std::string WritePakImage(const TempFolder& folder, const std::string& relative,
                                 std::string image)
{
    Brio::PakScramble(image);
    return folder.Write(relative, image);
}

} // namespace BrioTest
