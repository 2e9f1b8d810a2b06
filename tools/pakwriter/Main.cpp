// pakwriter <folder> <output.pak>: packs every file under a folder into a pak archive.

#include "tools/pakwriter/PakWriter.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pakwriter <folder> <output.pak>\n");
        return 2;
    }
    std::vector<Brio::PakWriterEntry> entries;
    std::string error;
    std::error_code ec;
    // A missing folder packs into an empty archive, so that a tree without data still builds.
    const bool haveFolder = std::filesystem::exists(argv[1], ec);
    if (!haveFolder)
        std::fprintf(stderr, "pakwriter: %s does not exist; writing an empty archive\n",
                     argv[1]);
    if ((haveFolder && !Brio::CollectPakFolder(argv[1], entries, &error)) ||
        !Brio::WritePakArchive(argv[2], entries, &error)) {
        std::fprintf(stderr, "pakwriter: %s\n", error.c_str());
        return 1;
    }
    std::printf("pakwriter: %zu files into %s\n", entries.size(), argv[2]);
    return 0;
}
