#pragma once

// Scratch folders, whole files and the environment, for every test suite (and the fuzz
// targets).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace BrioTest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path (empty when it could not be made), or a path inside it ("a/b.txt").
    std::string Path(const std::string& relative = std::string()) const;

    // Writes a file (WriteWhole), creating its folders, and returns its path.
    std::string Write(const std::string& relative, const std::string& bytes) const;
    std::string Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const;

private:
    std::string mPath;
};

// The bytes of a whole file; throws when it cannot be read.
std::string ReadWhole(const std::filesystem::path& path);
// Replaces a file with the bytes; throws when it cannot be written.
void WriteWhole(const std::filesystem::path& path, const std::string& bytes);

// Sets an environment variable for the lifetime of the object (unset: value null).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string mName;
    std::string mOld;
    bool mHadOld = false;
};

} // namespace BrioTest
