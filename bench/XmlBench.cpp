// The XML reader beside expat, both reading the same generated scene-like file.

#include "framework/files/XMLParser.h"

#include "PeakMemory.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// About 2 MB of nested clips with attributes, variables, comments and some text.
const std::string& SceneFile()
{
    // The file is written once per process, on the first call. Both readers call this before their
    // loops, so generating it stays out of their times.
    static const std::string path = [] {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- generated scene -->\n"
                          "<Scene name=\"BenchScene\" width=\"1024\" height=\"768\">\n";
        // The fixed seed makes repeated runs of one build read the same scene. The unsigned
        // arithmetic wraps by definition.
        unsigned seed = 12345;
        // The shift drops the lowest bits, which repeat after a few steps in a generator of this
        // kind and would show in the small remainders such as % 4 and % 8.
        auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
        // The size is tested before each clip, so the text passes 2 MiB by less than one clip and
        // the closing tag.
        for (int i = 0; xml.size() < 2 * 1024 * 1024; ++i) {
            char clip[512];
            std::snprintf(clip, sizeof clip,
                          "  <Clip name=\"obj_%05d\" x=\"%u.5\" y=\"%u.25\" rotation=\"%u\" "
                          "sx=\"1\" sy=\"1\" image=\"IMAGE_OBJECT_%05d\" layer=\"%u\">\n"
                          "    <Var name=\"state\" value=\"%u\"/>\n"
                          "    <Var name=\"hint\" value=\"HINT_%05d\"/>\n",
                          i, next() % 1024, next() % 768, next() % 360, i, next() % 8,
                          next() % 4, i);
            xml += clip;
            // Every fourth clip gets text and every sixteenth a child too: clip 0 has both, clip 4
            // only the text, clip 1 neither.
            if (i % 4 == 0)
                xml += "    <Text id=\"t\">Look closer &amp; find it &lt;here&gt;.</Text>\n";
            if (i % 16 == 0)
                xml += "    <!-- a child -->\n    <Clip name=\"child\" x=\"1\" y=\"2\"/>\n";
            xml += "  </Clip>\n";
        }
        xml += "</Scene>\n";
        const std::string file =
            (std::filesystem::temp_directory_path() / "brio-bench-scene.xml").string();
        // The unnamed stream closes at the end of this statement, so the bytes are flushed before
        // a reader opens the path.
        std::ofstream(file, std::ios::binary) << xml;
        return file;
    }();
    return path;
}

std::int64_t FileSize(const std::string& path)
{
    return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

void XmlReader(benchmark::State& state)
{
    const std::string& path = SceneFile();
    std::int64_t items = 0;
    for (auto _ : state) {
        // A new parser for each iteration, so opening the file is part of the time, as it is in
        // the expat row.
        Brio::XMLParser parser;
        parser.OpenFile(path, Brio::UTF_ENCODING_UTF8, false);
        Brio::XMLElement element;
        while (parser.NextElement(element))
            ++items;
        // The loop above ends on any false from NextElement; this check tells a failed parse from
        // the plain end of the file.
        if (parser.HasFailed())
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(XmlReader)->Unit(benchmark::kMillisecond);

// expat, with handlers that look at what they get, on the same file read whole.
void Expat(benchmark::State& state)
{
    const std::string& path = SceneFile();
    // Expat's handlers reach these totals through the user data pointer, since lambdas passed as C
    // callbacks cannot capture. They add up over the iterations.
    struct Counts {
        std::int64_t items = 0;
        std::int64_t attributes = 0;
    } counts;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        // With the position at the end of the file, ftell gives its size; the seek back below is
        // needed before reading.
        std::vector<char> bytes(static_cast<std::size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);

        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(
            parser,
            [](void* data, const XML_Char*, const XML_Char** attributes) {
                auto* c = static_cast<Counts*>(data);
                ++c->items;
                // The array alternates names and values and ends with a null, so two attributes
                // fill slots 0 to 3 and the loop stops at slot 4.
                for (; *attributes; attributes += 2)
                    ++c->attributes;
            },
            [](void* data, const XML_Char*) { ++static_cast<Counts*>(data)->items; });
        // Expat may deliver one run of text in several calls, for instance around &amp;, so this
        // item count need not match the other reader's.
        XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char*, int) {
            ++static_cast<Counts*>(data)->items;
        });
        // The final 1 marks this buffer as the last, so an element left open counts as an error.
        if (XML_Parse(parser, bytes.data(), static_cast<int>(got), 1) != XML_STATUS_OK)
            state.SkipWithError("expat failed");
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(Expat)->Unit(benchmark::kMillisecond);

// A file of 64 M line feeds that the reader refuses at its first bytes (a NUL): what opening it
// costs beyond the copy of its bytes. Lines are counted only as far as asked for.
void XmlRefusedAtOnce(benchmark::State& state)
{
    std::string bytes(std::size_t{64} << 20, '\n');
    bytes[1] = '\0';
    // Taken once the 64 MB input exists, so the input itself is not counted as growth. A process's
    // peak never falls, so only memory beyond the earlier peak shows.
    const long before = PeakKilobytes();
    for (auto _ : state) {
        Brio::XMLParser parser;
        parser.OpenMemory("huge.xml", bytes.data(), bytes.size());
        if (parser.RequireUtf8Text())
            state.SkipWithError("a NUL byte was taken");
        benchmark::DoNotOptimize(parser.GetLineNumber());
    }
    // The reader's own copy is 64 MB; an index of every line would add 256 MB.
    state.counters["peak_growth_MB"] = static_cast<double>(PeakKilobytes() - before) / 1024.0;
}
BENCHMARK(XmlRefusedAtOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
