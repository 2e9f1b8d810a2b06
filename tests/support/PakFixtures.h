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

// Scrambles an archive image (made by BuildPakImage, perhaps damaged after) into a file.
inline std::string WritePakImage(const TempFolder& folder, const std::string& relative,
                                 std::string image)
{
    Brio::PakScramble(image);
    return folder.Write(relative, image);
}

} // namespace BrioTest
