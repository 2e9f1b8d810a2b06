// Reading every entry of a 50 MB archive through PakFRead, beside plain fread of the same
// bytes from an unscrambled file.

#include "framework/files/PakInterface.h"
#include "tools/pakwriter/PakWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds one set of test bytes twice, as a pak archive and as a plain file with the entries laid
// end to end, and times reading all of it each way. Archive() does the building on its first call
// and hands both benchmarks the same tables, in which one index stands for the same entry
// throughout. The pak side finds entries by name, the plain side by offset and size. Both report
// the same total of bytes per round, so their rates compare directly.
struct BenchArchive {
    std::vector<std::string> names;   // keys under the mount prefix
    std::vector<long> offsets, sizes; // where each entry lies in the plain file
    std::string plainPath;
    std::int64_t totalBytes = 0;
    std::size_t largest = 0;
};

// 400 entries of 16 KB to 240 KB, about 50 MB in all.
const BenchArchive& Archive()
{
    static const BenchArchive archive = [] {
        BenchArchive a;
        std::vector<Brio::PakWriterEntry> entries;
        std::string plain;
        unsigned seed = 99;
        while (a.totalBytes < 50ll * 1024 * 1024) {
            // Unsigned arithmetic wraps, so the fixed start value gives the same sizes in every
            // run. The low eight bits are dropped, and the remainder adds between 0 and one byte
            // under 224 KB to the 16 KB floor.
            seed = seed * 1103515245u + 12345u;
            const std::size_t size = 16 * 1024 + (seed >> 8) % (224 * 1024);
            Brio::PakWriterEntry e;
            e.name = "images\\bench\\entry" + std::to_string(entries.size()) + ".png";
            e.data.resize(size);
            for (std::size_t i = 0; i < size; ++i)
                e.data[i] = static_cast<char>((i * 31 + entries.size()) & 0xFF);
            a.names.push_back("PakBench/" + e.name);
            // Taken before the data is appended, so the length so far is this entry's start: after
            // a first entry of 20000 bytes the second gets offset 20000.
            a.offsets.push_back(static_cast<long>(plain.size()));
            a.sizes.push_back(static_cast<long>(size));
            a.largest = std::max(a.largest, size);
            a.totalBytes += static_cast<std::int64_t>(size);
            plain += e.data;
            entries.push_back(std::move(e));
        }
        const auto tmp = std::filesystem::temp_directory_path();
        const std::string pakPath = (tmp / "brio-bench.pak").string();
        a.plainPath = (tmp / "brio-bench.plain").string();
        Brio::WritePakArchive(pakPath, entries);
        Brio::WriteBinaryFile(a.plainPath, plain);
        Brio::GetPakInterface()->MountArchive(pakPath, "PakBench\\");
        return a;
    }();
    return archive;
}

void PakReadEveryEntry(benchmark::State& state)
{
    const BenchArchive& a = Archive();
    std::vector<char> buffer(a.largest);
    for (auto _ : state) {
        for (const std::string& name : a.names) {
            Brio::PakFile* f = Brio::PakFOpen(name.c_str(), "rb");
            // The length is asked of the pak layer, so two seeks and a tell belong to the measured
            // cost; the peer takes its size from the table.
            Brio::PakFSeek(f, 0, SEEK_END);
            const long size = Brio::PakFTell(f);
            Brio::PakFSeek(f, 0, SEEK_SET);
            if (Brio::PakFRead(buffer.data(), 1, static_cast<std::size_t>(size), f) !=
                static_cast<std::size_t>(size))
                state.SkipWithError("short read");
            Brio::PakFClose(f);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * a.totalBytes);
}
BENCHMARK(PakReadEveryEntry)->Unit(benchmark::kMillisecond);

void PlainFreadSameBytes(benchmark::State& state)
{
    const BenchArchive& a = Archive();
    std::vector<char> buffer(a.largest);
    for (auto _ : state) {
        for (std::size_t i = 0; i < a.sizes.size(); ++i) {
            // Opened anew for each entry, to match the open and close per entry in the pak loop.
            std::FILE* f = std::fopen(a.plainPath.c_str(), "rb");
            std::fseek(f, a.offsets[i], SEEK_SET);
            if (std::fread(buffer.data(), 1, static_cast<std::size_t>(a.sizes[i]), f) !=
                static_cast<std::size_t>(a.sizes[i]))
                state.SkipWithError("short read");
            std::fclose(f);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * a.totalBytes);
}
BENCHMARK(PlainFreadSameBytes)->Unit(benchmark::kMillisecond);

} // namespace
