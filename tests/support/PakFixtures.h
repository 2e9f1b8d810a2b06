#pragma once

// Scratch folders and archives built by the tests that read data files.

#include "tools/pakwriter/PakWriter.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Brio::Testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "brio-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            mPath = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path, or a path inside it ("a/b.txt").
    std::string Path(const std::string& relative = std::string()) const
    {
        return relative.empty() ? mPath : mPath + "/" + relative;
    }

    // Writes a file (creating its folders) and returns its path.
    std::string Write(const std::string& relative, const std::string& bytes) const
    {
        const std::string path = Path(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteBinaryFile(path, bytes);
        return path;
    }

    // Writes a scrambled archive of the entries and returns its path.
    std::string WritePak(const std::string& relative,
                         const std::vector<PakWriterEntry>& entries) const
    {
        const std::string path = Path(relative);
        WritePakArchive(path, entries);
        return path;
    }

    // Scrambles an archive image (made by BuildPakImage, perhaps damaged after) into a file.
    std::string WriteImage(const std::string& relative, std::string image) const
    {
        PakScramble(image);
        return Write(relative, image);
    }

private:
    std::string mPath;
};

} // namespace Brio::Testing
