#pragma once

// Writes pak archives: the header, a directory of (name, size, file time) records ended by
// an end byte, then the data of every entry in directory order, all XOR-scrambled. Used by
// the pakwriter tool and by the tests that build archives.

#include "framework/files/PakInterface.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>


namespace Brio {

struct PakWriterEntry {
    std::string name;           // relative path with backslash separators, at most 255 bytes
    std::string data;
    std::uint64_t fileTime = 0; // 100 ns units since 1 January 1601 UTC
};

inline void PakAppendU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The archive's bytes before scrambling. False (and error set) for a name longer than 255
// bytes or data of 4 GB or more.
inline bool BuildPakImage(const std::vector<PakWriterEntry>& entries, std::string& image,
                          std::string* error = nullptr)
{
    image.clear();
    std::size_t size = 9;
    for (const PakWriterEntry& e : entries)
        size += 14 + e.name.size() + e.data.size();
    image.reserve(size);
    PakAppendU32(image, kPakMagic);
    PakAppendU32(image, kPakVersion);
    for (const PakWriterEntry& e : entries) {
        if (e.name.size() > 255 || e.data.size() > 0xFFFFFFFFull) {
            if (error)
                *error = "entry too large for the archive format: " + e.name;
            return false;
        }
        image.push_back(0);
        image.push_back(static_cast<char>(e.name.size()));
        image += e.name;
        PakAppendU32(image, static_cast<std::uint32_t>(e.data.size()));
        PakAppendU32(image, static_cast<std::uint32_t>(e.fileTime));
        PakAppendU32(image, static_cast<std::uint32_t>(e.fileTime >> 32));
    }
    image.push_back(static_cast<char>(kPakEndFlag));
    for (const PakWriterEntry& e : entries)
        image += e.data;
    return true;
}

inline void PakScramble(std::string& bytes)
{
    char* const data = bytes.data();
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>(static_cast<unsigned char>(data[i]) ^ kPakXorKey);
}

inline bool WriteBinaryFile(const std::string& path, const std::string& bytes,
                            std::string* error = nullptr)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

inline bool WritePakArchive(const std::string& path, const std::vector<PakWriterEntry>& entries,
                            std::string* error = nullptr)
{
    std::string image;
    if (!BuildPakImage(entries, image, error))
        return false;
    PakScramble(image);
    return WriteBinaryFile(path, image, error);
}

// Every file under a folder, with names relative to it (backslash separators), in name
// order. Files and folders whose names begin with '.' are left out, as mounting a folder
// leaves them out.
inline bool CollectPakFolder(const std::string& folder, std::vector<PakWriterEntry>& entries,
                             std::string* error = nullptr)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root(folder);
    if (!fs::is_directory(root, ec)) {
        if (error)
            *error = "not a folder: " + folder;
        return false;
    }
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            if (it->is_directory(ec))
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    }
    if (ec) {
        if (error)
            *error = "cannot list " + folder + ": " + ec.message();
        return false;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        PakWriterEntry entry;
        entry.name = fs::relative(file, root, ec).generic_string();
        std::replace(entry.name.begin(), entry.name.end(), '/', '\\');
        std::ifstream in(file, std::ios::binary);
        entry.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (ec || in.bad()) {
            if (error)
                *error = "cannot read " + file.string();
            return false;
        }
        std::int64_t seconds = 0;
        std::int64_t nanoseconds = 0;
        if (platform::FileWriteTime(file.string(), seconds, nanoseconds) && seconds >= 0)
            entry.fileTime = (static_cast<std::uint64_t>(seconds) + 11644473600ull) * 10000000ull +
                             static_cast<std::uint64_t>(nanoseconds) / 100;
        entries.push_back(std::move(entry));
    }
    return true;
}

} // namespace Brio
