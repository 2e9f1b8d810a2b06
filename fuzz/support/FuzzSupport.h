#pragma once

// What the fuzz targets share. Each target defines LLVMFuzzerTestOneInput and Seeds(); run as
// "fuzz_<name> --write-seeds <folder>" it writes its seed corpus there and exits.

#include "framework/files/PakInterface.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace boost::archive {
class binary_oarchive;
}

namespace BrioFuzz {

struct Seed {
    std::string name;
    std::string bytes;
};

// The target's seed corpus, made by the project's own fixture builders.
std::vector<Seed> Seeds();

// A seed of a target whose input's first byte picks what reads the rest.
template <class Bytes>
Seed MakeSeed(std::string name, char selector, const Bytes& bytes)
{
    return Seed{std::move(name), std::string(1, selector) + std::string(bytes.begin(), bytes.end())};
}

// What a binary archive (with its header) holds after the function wrote into it.
std::string ArchiveBytes(const std::function<void(boost::archive::binary_oarchive&)>& write);

// The bytes of a literal, with the zero bytes inside it.
template <std::size_t N>
std::string Literal(const char (&text)[N])
{
    return std::string(text, N - 1);
}

// A file of the source tree (test data, demo data); throws when it cannot be read.
std::string ReadSourceFile(const std::string& relative);

// The process's scratch folder (ends with '/'), removed at exit.
const std::string& ScratchFolder();
// Replaces a file of the scratch folder with the bytes and returns its path; throws when it
// cannot be written.
std::string WriteScratchFile(const std::string& name, const void* data, std::size_t size);

// The file layer every target starts with: no name opens anything, so a name read from the
// input never reaches the real file system. Installed before the first input.
class NoFiles final : public Brio::PakInterfaceBase {
public:
    Brio::PakFile* FOpen(const char*, const char*) override { return nullptr; }
    int FClose(Brio::PakFile*) override { return -1; }
    int FSeek(Brio::PakFile*, long, int) override { return -1; }
    long FTell(Brio::PakFile*) override { return -1; }
    std::size_t FRead(void*, std::size_t, std::size_t, Brio::PakFile*) override { return 0; }
    int FGetC(Brio::PakFile*) override { return -1; }
    int UnGetC(int, Brio::PakFile*) override { return -1; }
    wchar_t* FGetWS(wchar_t*, int, Brio::PakFile*) override { return nullptr; }
    char* FGetS(char*, int, Brio::PakFile*) override { return nullptr; }
    int FEof(Brio::PakFile*) override { return 1; }
    Brio::PakSearch* FindFirstFile(const char*, Brio::PakFindData*) override { return nullptr; }
    bool FindNextFile(Brio::PakSearch*, Brio::PakFindData*) override { return false; }
    int FindClose(Brio::PakSearch*) override { return 0; }
};

} // namespace BrioFuzz
