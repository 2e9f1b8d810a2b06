/*
 * Gives the fuzz targets their shared helpers and start-up hook. The hook either writes the
 * target's Seeds() into a folder and ends the process, or installs a file layer that opens
 * nothing. Scratch files share one folder per process, made on first use and removed at exit.
 */
#include "FuzzSupport.h"
#include "support/TempFolder.h"

#include <boost/archive/binary_oarchive.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace BrioFuzz {

namespace {

int WriteSeeds(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const Seed& seed : Seeds()) {
        // An empty seed ends the run with exit code 1; the seeds before it stay written.
        if (seed.bytes.empty()) {
            std::fprintf(stderr, "the seed %s is empty\n", seed.name.c_str());
            return 1;
        }
        BrioTest::WriteWhole(folder / seed.name, seed.bytes);
    }
    return 0;
}

void RemoveScratchFolder()
{
    // The error code overload does not throw on a failed removal; an exception leaving an exit
    // handler would terminate the process.
    std::error_code error;
    std::filesystem::remove_all(ScratchFolder(), error);
}

} // namespace

std::string ReadSourceFile(const std::string& relative)
{
    return BrioTest::ReadWhole(std::string(BRIO_SOURCE_DIR) + "/" + relative);
}

std::string ArchiveBytes(const std::function<void(boost::archive::binary_oarchive&)>& write)
{
    std::ostringstream out;
    {
        // The inner block destroys the archive, and so flushes it, before the string is taken.
        boost::archive::binary_oarchive archive(out);
        write(archive);
    }
    return out.str();
}

const std::string& ScratchFolder()
{
    // Never destroyed: the folder is removed at exit, after static objects may be gone.
    static const std::string& folder = *new std::string([] {
        // In memory where the system has such a folder: a file is written for every input.
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "brio_fuzz_XXXXXX").string();
        // mkdtemp replaces the six X in place, so pattern then holds the real folder name.
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit(RemoveScratchFolder);
        return pattern + "/";
    }());
    return folder;
}

std::string WriteScratchFile(const std::string& name, const void* data, std::size_t size)
{
    const std::string path = ScratchFolder() + name;
    BrioTest::WriteWhole(path, std::string(static_cast<const char*>(data), size));
    return path;
}

} // namespace BrioFuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (*argc == 3 && std::strcmp((*argv)[1], "--write-seeds") == 0)
        std::exit(BrioFuzz::WriteSeeds((*argv)[2]));
    // Static because gPakInterface keeps this address after the function returns.
    static BrioFuzz::NoFiles noFiles;
    Brio::gPakInterface = &noFiles;
    return 0;
}
