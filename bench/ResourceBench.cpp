// Loading a resource group of 200 PNG images (64 x 64 to 512 x 512) from a pak archive through
// the resource manager and the renderer, and the image decoder alone on the same archive
// entries, beside decoding the same files with bare libpng in one thread from memory (the
// floor). A group keeps its pictures until it is released; so does one floor, the other drops
// each picture once it is decoded. The same for the demo data's PNG pictures (small flat
// shapes in Game.pak): the image decoder on the archive entries beside bare libpng on their
// bytes, both keeping their pictures. Then the demo's groups the loading thread loads before
// the intro and the main menu, each loaded on one thread, beside the same load with the group
// already loaded. Each times the second and later rounds of its process; "faults" counts the
// page faults per round.

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "framework/core/System.h"
#include "framework/graphics/ImageLib.h"
#include "framework/files/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/SoundManager.h"
#include "platform/AudioMixer.h"
#include "platform/Memory.h"
#include "platform/RenderDevice.h"
#include "tools/pakwriter/PakWriter.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kImages = 200;

// The registry the resource manager reaches its renderer through.
class BenchSystem : public Brio::System {
public:
    void CreateServices() override {}
    void Install(std::shared_ptr<Brio::Renderer> renderer, std::shared_ptr<Brio::ResourceManager> resources)
    {
        mRenderer = std::move(renderer);
        mResourceManager = std::move(resources);
    }
    // Sounds go to a mixer of their own: no audio device is opened.
    void InstallSound() { mSound = std::make_shared<Brio::DSoundManager>(platform::Mixer::Create(44100)); }
};

void AppendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A picture with smooth areas and detail, as PNG bytes.
std::string EncodePng(int side, unsigned seed)
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, AppendToString, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(side) * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x * 4 + 0] = static_cast<png_byte>(x * 255 / side);
            row[x * 4 + 1] = static_cast<png_byte>(y * 255 / side);
            row[x * 4 + 2] = static_cast<png_byte>((x ^ y) + (seed >> 29));
            row[x * 4 + 3] = static_cast<png_byte>((x + y) < side ? 255 : 128);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Page faults of the process so far: memory touched for the first time (or again, after it
// went back to the system) costs one each.
std::int64_t PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Reports the page faults per round since `start`.
void CountFaults(benchmark::State& state, std::int64_t start)
{
    state.counters["faults"] = benchmark::Counter(static_cast<double>(PageFaults() - start),
                                                  benchmark::Counter::kAvgIterations);
}

struct Fixture {
    std::vector<std::string> pngs;
    std::shared_ptr<Brio::D3D9Renderer> renderer;
    std::shared_ptr<Brio::ResourceManager> resources;
    std::shared_ptr<BenchSystem> system;
    bool ready = false;
};

// The archive with the images and their manifest, mounted once per run; a registry with a
// renderer on an off-screen device and a resource manager that has read the manifest. The
// allocator works as in the game, which sets it up at start-up.
Fixture& Setup()
{
    static Fixture fixture = [] {
        platform::KeepFreedMemory();
        Fixture f;
        std::vector<Brio::PakWriterEntry> entries;
        std::string manifest = "<ResourceManifest><Resources id=\"Bench\">\n";
        for (int i = 0; i < kImages; ++i) {
            const int side = 64 + i * (512 - 64) / (kImages - 1);
            char name[64];
            std::snprintf(name, sizeof name, "resbench\\img%03d.png", i);
            f.pngs.push_back(EncodePng(side, 7u + static_cast<unsigned>(i)));
            entries.push_back({name, f.pngs.back()});
            manifest += "<Image id=\"IMAGE_" + std::to_string(i) + "\" path=\"resbench/img" +
                        std::string(name + 12, 3) + ".png\"/>\n";
        }
        manifest += "</Resources></ResourceManifest>\n";
        entries.push_back({"properties\\resbench_res.xml", manifest});
        const std::string pakPath = (std::filesystem::temp_directory_path() / "brio-resbench.pak").string();
        Brio::WritePakArchive(pakPath, entries);
        if (!Brio::GetPakInterface()->MountArchive(pakPath, ""))
            return f;

        Brio::D3D9Renderer::SetDeviceFactory(
            [](Brio::OsData*, int w, int h) { return platform::CreateOffscreenRenderDevice(w, h); });
        f.renderer = std::make_shared<Brio::D3D9Renderer>();
        const bool started = f.renderer->Init(nullptr, 64, 64);
        Brio::D3D9Renderer::SetDeviceFactory(nullptr);
        f.resources = std::make_shared<Brio::ResourceManager>();
        f.system = std::make_shared<BenchSystem>();
        f.system->Install(f.renderer, f.resources);
        Brio::gSystem = f.system;
        f.ready = started && f.resources->ParseResourcesFile("properties/resbench_res.xml");
        return f;
    }();
    return fixture;
}

void BM_ResourceGroupLoadFromPak(benchmark::State& state)
{
    Fixture& f = Setup();
    if (!f.ready) {
        state.SkipWithError("no archive, render device or manifest");
        return;
    }
    f.resources->LoadResources("Bench");  // the first load of the process is not timed
    const std::int64_t faults = PageFaults();
    for (auto _ : state) {
        state.PauseTiming();
        f.resources->DeleteResources("Bench");
        state.ResumeTiming();
        if (!f.resources->LoadResources("Bench")) {
            state.SkipWithError(f.resources->GetErrorText().c_str());
            return;
        }
    }
    CountFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * kImages);
}

// The same, each load on a thread of its own, as the background loader loads groups (its
// pictures are released on the main thread).
void BM_ResourceGroupLoadOnLoaderThread(benchmark::State& state)
{
    Fixture& f = Setup();
    if (!f.ready) {
        state.SkipWithError("no archive, render device or manifest");
        return;
    }
    std::thread([&] { f.resources->LoadResources("Bench"); }).join();  // not timed
    const std::int64_t faults = PageFaults();
    for (auto _ : state) {
        state.PauseTiming();
        f.resources->DeleteResources("Bench");
        state.ResumeTiming();
        bool loaded = false;
        std::thread loader([&] { loaded = f.resources->LoadResources("Bench"); });
        loader.join();
        if (!loaded) {
            state.SkipWithError(f.resources->GetErrorText().c_str());
            return;
        }
    }
    CountFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * kImages);
}

void BM_ResourceGroupDecoderOnlyFromPak(benchmark::State& state)
{
    Fixture& f = Setup();
    if (!f.ready) {
        state.SkipWithError("no archive, render device or manifest");
        return;
    }
    std::vector<std::string> paths, companions;
    for (int i = 0; i < kImages; ++i) {
        char path[64];
        std::snprintf(path, sizeof path, "resbench/img%03d.png", i);
        paths.push_back(path);
        companions.push_back(Brio::ResourceManager::CompanionPath(path));
    }
    std::vector<std::unique_ptr<std::uint32_t[]>> pictures;
    for (int i = 0; i < kImages; ++i) {  // the first round of the process is not timed
        int width = 0, height = 0;
        pictures.push_back(Brio::LoadImageWithAlpha(paths[i], companions[i], width, height));
    }
    const std::int64_t faults = PageFaults();
    for (auto _ : state) {
        state.PauseTiming();
        pictures.clear();
        state.ResumeTiming();
        for (int i = 0; i < kImages; ++i) {
            int width = 0, height = 0;
            pictures.push_back(Brio::LoadImageWithAlpha(paths[i], companions[i], width, height));
            if (!pictures.back()) {
                state.SkipWithError("decode failed");
                return;
            }
        }
    }
    CountFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * kImages);
}

struct MemoryReader {
    const std::string* bytes;
    std::size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->bytes->size() - reader->position < length)
        png_error(png, "Read Error");
    std::memcpy(out, reader->bytes->data() + reader->position, length);
    reader->position += length;
}

// Bare libpng: PNG bytes in memory to 0xAARRGGBB pixels; null when they do not decode.
std::unique_ptr<std::uint32_t[]> DecodeBare(const std::string& bytes)
{
    MemoryReader reader{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::unique_ptr<std::uint32_t[]> pixels;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    pixels.reset(new std::uint32_t[static_cast<std::size_t>(w) * h]);
    for (png_uint_32 y = 0; y < h; ++y)
        png_read_row(png, reinterpret_cast<png_bytep>(&pixels[static_cast<std::size_t>(y) * w]), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

// Bare libpng on every picture, each dropped at once.
void BareLibpngDropping(benchmark::State& state, const std::vector<std::string>& pngs)
{
    const std::int64_t faults = PageFaults();
    for (auto _ : state) {
        for (const std::string& bytes : pngs) {
            std::unique_ptr<std::uint32_t[]> pixels = DecodeBare(bytes);
            if (!pixels) {
                state.SkipWithError("decode failed");
                return;
            }
            benchmark::DoNotOptimize(pixels.get());
        }
    }
    CountFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pngs.size()));
}

// Bare libpng on every picture, all kept until the next round, as a loaded group keeps them.
void BareLibpngKeeping(benchmark::State& state, const std::vector<std::string>& pngs)
{
    std::vector<std::unique_ptr<std::uint32_t[]>> pictures;
    for (const std::string& bytes : pngs)  // the first round of the process is not timed
        pictures.push_back(DecodeBare(bytes));
    const std::int64_t faults = PageFaults();
    for (auto _ : state) {
        state.PauseTiming();
        pictures.clear();
        state.ResumeTiming();
        for (const std::string& bytes : pngs) {
            pictures.push_back(DecodeBare(bytes));
            if (!pictures.back()) {
                state.SkipWithError("decode failed");
                return;
            }
        }
    }
    CountFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pngs.size()));
}

void BM_ResourceGroupBareLibpng(benchmark::State& state)
{
    BareLibpngDropping(state, Setup().pngs);
}

void BM_ResourceGroupBareLibpngKeepingPictures(benchmark::State& state)
{
    BareLibpngKeeping(state, Setup().pngs);
}

// --- the demo data ---------------------------------------------------------------------------

struct DemoPngs {
    std::vector<std::string> paths;  // the pictures' data names
    std::vector<std::string> bytes;  // their descrambled bytes
};

// The PNG pictures of the demo data's archive, mounted once per run.
const DemoPngs& Demo()
{
    static const DemoPngs demo = [] {
        platform::KeepFreedMemory();
        DemoPngs d;
        if (!Brio::GetPakInterface()->MountArchive(BRIO_DEMO_PAK, ""))
            return d;
        // The pictures the demo-data builder draws: the "image" lines of its list.
        std::vector<std::string> names;
        std::ifstream list(BRIO_DRAW_LIST);
        std::string line;
        while (std::getline(list, line)) {
            std::istringstream fields(line);
            std::string kind, label, path;
            if (fields >> kind >> label >> path && kind == "image" && path.size() > 4 &&
                path.compare(path.size() - 4, 4, ".png") == 0)
                names.push_back(path);
        }
        for (const std::string& name : names) {
            const std::unique_ptr<Brio::ReadStream> stream = Brio::OpenDataStream(name);
            std::vector<std::uint8_t> bytes;
            if (!stream || !Brio::ReadWholeStream(*stream, bytes))
                continue;
            d.paths.push_back(name);
            d.bytes.emplace_back(bytes.begin(), bytes.end());
        }
        return d;
    }();
    return demo;
}

void BM_DemoPngsThroughImageLib(benchmark::State& state)
{
    const DemoPngs& demo = Demo();
    if (demo.paths.empty()) {
        state.SkipWithError("no demo archive (" BRIO_DEMO_PAK ")");
        return;
    }
    std::vector<std::string> companions;
    for (const std::string& path : demo.paths)
        companions.push_back(Brio::ResourceManager::CompanionPath(path));
    std::vector<std::unique_ptr<std::uint32_t[]>> pictures;
    for (std::size_t i = 0; i < demo.paths.size(); ++i) {  // the first round is not timed
        int width = 0, height = 0;
        pictures.push_back(Brio::LoadImageWithAlpha(demo.paths[i], companions[i], width, height));
    }
    const std::int64_t faults = PageFaults();
    for (auto _ : state) {
        state.PauseTiming();
        pictures.clear();
        state.ResumeTiming();
        for (std::size_t i = 0; i < demo.paths.size(); ++i) {
            int width = 0, height = 0;
            pictures.push_back(Brio::LoadImageWithAlpha(demo.paths[i], companions[i], width, height));
            if (!pictures.back()) {
                state.SkipWithError("decode failed");
                return;
            }
        }
    }
    CountFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(demo.paths.size()));
}

void BM_DemoPngsBareLibpngKeepingPictures(benchmark::State& state)
{
    const DemoPngs& demo = Demo();
    if (demo.bytes.empty()) {
        state.SkipWithError("no demo archive (" BRIO_DEMO_PAK ")");
        return;
    }
    BareLibpngKeeping(state, demo.bytes);
}

// The groups the loading thread loads after the splashes (the intro's and the main menu's
// pictures), each loaded alone on one thread from the demo data's archive: what a screen
// that shows them would wait for at its first frame if they were decoded then instead of
// ahead. "held_MB" is the heap the loaded group holds (the pictures kept until first drawn,
// the part of the main menu's peak memory they make), and its peer the same group's load with
// the pictures already decoded (a second load of a group not released: nothing to do).
struct StartupGroups {
    std::shared_ptr<Brio::ResourceManager> resources;
    bool ready = false;
};

const StartupGroups& DemoStartupGroups()
{
    static const StartupGroups groups = [] {
        StartupGroups g;
        Fixture& f = Setup();
        Demo();  // mounts the demo archive
        if (!f.ready)
            return g;
        f.system->InstallSound();
        g.resources = std::make_shared<Brio::ResourceManager>();
        for (const char* manifest : {"properties/MiraVost_res.xml", "properties/MiraVost_res_fonts.xml",
                                     "properties/MiraVost_res_mgBackgr.xml", "properties/MiraVost_res_sounds.xml"})
            if (!g.resources->ParseResourcesFile(manifest))
                return g;
        for (const char* atlas : {"properties/atlases/WowScreen_atlas.xml", "properties/atlases/Common_atlas_1.xml",
                                  "properties/atlases/Common_atlas_2.xml"})
            if (!g.resources->LoadAtlasSet(atlas))
                return g;
        g.ready = true;
        return g;
    }();
    return groups;
}

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void StartupGroupLoad(benchmark::State& state, const char* group, bool decoded)
{
    const StartupGroups& g = DemoStartupGroups();
    if (!g.ready) {
        state.SkipWithError("no demo archive, render device or manifests");
        return;
    }
    // The renderer and the sounds the groups load into, whatever ran before.
    Brio::gSystem = Setup().system;
    g.resources->LoadResources(group);  // the first load of the process is not timed
    double held = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::size_t before = 0;
        if (!decoded) {
            g.resources->DeleteResources(group);
            before = HeapInUse();
        }
        state.ResumeTiming();
        if (!g.resources->LoadResources(group)) {
            state.SkipWithError(g.resources->GetErrorText().c_str());
            return;
        }
        if (!decoded)
            held = static_cast<double>(HeapInUse() - before) / (1024.0 * 1024.0);
    }
    state.counters["records"] = g.resources->GetNumResources(group);
    if (!decoded)
        state.counters["held_MB"] = held;
}

const bool kStartupGroupsRegistered = [] {
    for (const char* group : {"WowScreen", "CommonGame1", "CommonGame2"}) {
        benchmark::RegisterBenchmark((std::string("BM_StartupGroupDecodedAtFirstFrame/") + group).c_str(),
                                     StartupGroupLoad, group, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Peer_StartupGroupDecodedAhead/") + group).c_str(),
                                     StartupGroupLoad, group, true)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

BENCHMARK(BM_ResourceGroupLoadFromPak)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResourceGroupLoadOnLoaderThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResourceGroupDecoderOnlyFromPak)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResourceGroupBareLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResourceGroupBareLibpngKeepingPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoPngsThroughImageLib)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoPngsBareLibpngKeepingPictures)->Unit(benchmark::kMicrosecond);

} // namespace
