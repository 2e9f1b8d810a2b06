// Loading a scene-description file beside parsing the same file with expat alone.

#include "framework/scene/Scene.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Times Brio::Scene loading generated XML files and, for comparison, expat walking the same files
// with counting handlers. SceneFile and ChainsFile build their input on first use, write it to the
// temp directory and keep the path in a static, so the two sides read identical bytes and
// generation stays outside the timed loops. Each benchmark passes such a path to LoadScene or
// ParseWithExpat, and both end in Report, which turns the file size into a throughput figure.
constexpr int kClips = 5000;

// A scene of kClips clips: a library of templates, the root in groups of clips with the
// common attributes, some imports, value clips and modifiers, and a variables section. With
// a group size of kClips every clip sits right under the root.
std::string MakeScene(int groupSize)
{
    // A fixed seed gives the same sequence on each run, so timings from different runs stay
    // comparable. The shift drops the low eight bits, which in a generator of this kind repeat
    // with very short periods and would make next() % 16 follow a visible pattern.
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    std::string xml = "<?xml version=\"1.0\"?>\n<!-- generated scene -->\n<scene>\n<library>\n";
    int clips = 0;
    // Each template counts as two clips, itself and its inner part: one increment sits in the loop
    // header and one in the body, so the library uses 40 of the kClips before the root begins.
    for (int t = 0; t < 20; ++t, ++clips) {
        xml += "  <clip name=\"Tpl" + std::to_string(t) + "\" transx=\"" + std::to_string(t) +
               "\"><clip name=\"part\"/></clip>\n";
        ++clips;
    }
    xml += "</library>\n<root>\n";
    char line[512];
    // Groups are added until the running count reaches kClips, so the group size decides how many
    // there are. With groupSize equal to kClips, the first group starts at 41 clips and the count
    // runs out before i does, leaving a single group.
    for (int g = 0; clips < kClips; ++g) {
        std::snprintf(line, sizeof line, "  <clip name=\"group_%04d\" transx=\"%u\" transy=\"%u\">\n",
                      g, next() % 1024, next() % 768);
        xml += line;
        ++clips;
        for (int i = 0; i < groupSize - 1 && clips < kClips; ++i, ++clips) {
            // One draw in sixteen picks each of the three special elements, and the other thirteen
            // values give a plain clip with the full attribute set. Int and waver elements count
            // towards the total as well.
            const unsigned kind = next() % 16;
            if (kind == 0) {
                std::snprintf(line, sizeof line,
                              "    <import id=\"Tpl%u\" name=\"copy_%05d\" transx=\"%u\"/>\n",
                              next() % 20, clips, next() % 100);
                // Together with the loop's own increment an import counts as two. One placed at
                // 4,999 therefore ends the file at 5,001, which is why the loops test with < and
                // not for equality.
                ++clips; // the template's part comes along
            } else if (kind == 1) {
                std::snprintf(line, sizeof line, "    <int name=\"value_%05d\" value=\"%u\"/>\n", clips,
                              next());
            } else if (kind == 2) {
                std::snprintf(line, sizeof line,
                              "    <waver name=\"wave_%05d\" fWaveScaleX=\"3\" fWaveSpeedX=\"2\"/>\n",
                              clips);
            } else {
                std::snprintf(line, sizeof line,
                              "    <clip name=\"clip_%05d\" transx=\"%u.5\" transy=\"%u.25\" "
                              "rotate=\"%u\" scale=\"1.5\" color=\"0xFF%06X\" group=\"1%u\" "
                              "visible=\"true\"/>\n",
                              clips, next() % 1024, next() % 768, next() % 360, next() % 0xFFFFFF,
                              next() % 2);
            }
            xml += line;
        }
        xml += "  </clip>\n";
    }
    xml += "</root>\n<variables>\n";
    for (int v = 0; v < 1000; ++v) {
        std::snprintf(line, sizeof line, "  <var name=\"VAR_%04d\" value=\"L#TEXT_%u\"/>\n", v, next());
        xml += line;
    }
    for (int s = 0; s < 200; ++s) {
        std::snprintf(line, sizeof line,
                      "  <struct name=\"Obj%03dDef\" Width=\"%u\" Height=\"%u\" Hint=\"L#HINT_%d\" "
                      "Context=\"CTX\" HitImage=\"IMAGE_HIT_%d\" Glimmering=\"true\"/>\n",
                      s, next() % 200, next() % 200, s, s);
        xml += line;
    }
    xml += "</variables>\n</scene>\n";
    return xml;
}

const std::string& SceneFile(int groupSize)
{
    static std::string paths[2];
    // There are two slots, one for kClips and one for every other size. A third group size would
    // need its own slot, or it would be handed the file of whichever size came first.
    std::string& path = paths[groupSize == kClips ? 1 : 0];
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() /
                ("brio-bench-scene-" + std::to_string(groupSize) + ".xml"))
                   .string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before anyone opens the path. Binary mode keeps newlines as single bytes on every
        // platform.
        std::ofstream(path, std::ios::binary) << MakeScene(groupSize);
    }
    return path;
}

// Chains of clips as deep as a scene may be, each clip with the common attributes: 40 chains
// of kMaxClipTreeDepth levels, 5,120 clips.
const std::string& ChainsFile()
{
    static const std::string path = [] {
        std::string xml = "<?xml version=\"1.0\"?>\n<scene>\n<root>\n";
        char line[256];
        for (int chain = 0; chain < 40; ++chain) {
            for (int level = 0; level < Brio::kMaxClipTreeDepth; ++level) {
                // The values follow from the position alone. Chain 2 at level 10 gets transx 3.5,
                // rotate 10 and colour 0xFF000CC0, since 2 * 977 + 10 * 131 is 3264.
                std::snprintf(line, sizeof line,
                              "<clip name=\"c%d_%d\" transx=\"%d.5\" rotate=\"%d\" color=\"0xFF%06X\">\n", chain,
                              level, level % 7, level % 360, (chain * 977 + level * 131) % 0xFFFFFF);
                xml += line;
            }
            // The chain is closed only after its last level is open, which is what nests the clips
            // instead of placing them side by side.
            for (int level = 0; level < Brio::kMaxClipTreeDepth; ++level)
                xml += "</clip>\n";
        }
        xml += "</root>\n</scene>\n";
        const std::string file = (std::filesystem::temp_directory_path() / "brio-bench-scene-chains.xml").string();
        std::ofstream(file, std::ios::binary) << xml;
        return file;
    }();
    return path;
}

void Report(benchmark::State& state, const std::string& path)
{
    // Called after the timed loop, when the iteration count is final. The library divides the
    // total by the measured time to get bytes per second.
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void LoadScene(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        // A new scene for each iteration keeps one load from building on the clips of the last.
        // Creating it and letting go of it both fall inside the timed loop.
        const auto scene = Brio::Scene::Create();
        if (!scene->LoadFile(path))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(scene->GetRoot());
    }
    Report(state, path);
}

// The floor: expat reading the same file, with handlers that look at every attribute.
void ParseWithExpat(benchmark::State& state, const std::string& path)
{
    // The totals run on across iterations and are not reported. They give the handlers a result
    // that the compiler has to keep.
    struct Counts {
        std::int64_t items = 0;
        std::int64_t attributes = 0;
    } counts;
    for (auto _ : state) {
        // The file is opened and read again in each iteration because LoadFile is also given a
        // path, so file access counts on both sides.
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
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
                // Expat passes names and values alternately, ended by a null, so a step of two
                // goes from name to name. An element with one attribute adds one here and two to
                // items, for its start and its end.
                for (; *attributes; attributes += 2)
                    ++c->attributes;
            },
            [](void* data, const XML_Char*) { ++static_cast<Counts*>(data)->items; });
        // The whole file goes in as one buffer, and the final 1 tells expat that no more follows,
        // so an unclosed element is reported as an error.
        if (XML_Parse(parser, bytes.data(), static_cast<int>(got), 1) != XML_STATUS_OK)
            state.SkipWithError("expat failed");
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(counts);
    }
    Report(state, path);
}

// Clips in groups of 50, or all 5,000 under one parent.
void SceneLoad(benchmark::State& state)
{
    LoadScene(state, SceneFile(static_cast<int>(state.range(0))));
}
BENCHMARK(SceneLoad)->Arg(50)->Arg(kClips)->Unit(benchmark::kMillisecond);

void SceneExpat(benchmark::State& state)
{
    ParseWithExpat(state, SceneFile(static_cast<int>(state.range(0))));
}
// The arguments match those of SceneLoad, so each load time has an expat time for the same file.
BENCHMARK(SceneExpat)->Arg(50)->Arg(kClips)->Unit(benchmark::kMillisecond);

void SceneLoadChains(benchmark::State& state)
{
    LoadScene(state, ChainsFile());
}
BENCHMARK(SceneLoadChains)->Unit(benchmark::kMillisecond);

void SceneExpatChains(benchmark::State& state)
{
    ParseWithExpat(state, ChainsFile());
}
BENCHMARK(SceneExpatChains)->Unit(benchmark::kMillisecond);

} // namespace
