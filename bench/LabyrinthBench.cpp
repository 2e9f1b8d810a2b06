// The labyrinth's route search (cLabLevel::FindPath: a new search object with its 16,384-node
// pool, at most 2,000 expansions, the route smoothed) beside a plain breadth-first search on the
// same grid between the same half-cells (its arrays allocated per call, the route walked back).
// Cases: each demo level from Game.pak, start to goal and the pair of free half-cells farthest
// apart; a generated 64 x 64-cell maze between the ends of its longest route. The set-up alone
// (allocating the search's pool, open list and node table, and its reset) is measured apart, for
// its share.
//
// Beside them the level's frame (BM_LabFrame): a step of the play and the level drawn on the
// software renderer as the game draws a frame (into its back render target, then that into the
// window of an off-screen 1024 x 768 device), with the labyrinth's own pictures and scene from
// Game.pak, the character walking. Cases: each demo level, and a generated level of 64 x 64 free
// cells with a key on every half-cell (16,384 keys, the board at its own size, 5,120 pixels a
// side, most of it off the screen), where the walk takes keys, fails at the border and spreads
// them again. Beside each, its peer "OneByOne": the same frame with the cells and keys drawn one
// picture at a time.

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "framework/core/System.h"
#include "framework/files/PakInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "game/minigames/labyrinth/LabLevel.h"
#include "game/minigames/labyrinth/LabPathSearch.h"
#include "game/minigames/labyrinth/Labirynth.h"
#include "platform/RenderDevice.h"
#include "tools/datagen/LabyrinthLevels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<int, int>;

struct Case {
    std::unique_ptr<Brio::cLabLevel> level;
    Cell from;
    Cell to;
};

// Distances in steps from one half-cell to every free one (-1: unreachable), with the parents
// of a breadth-first search.
std::vector<int> Distances(const Brio::cLabLevel& level, Cell from)
{
    const int columns = level.GetColumns();
    std::vector<int> distance(static_cast<std::size_t>(columns * level.GetRows()), -1);
    std::vector<int> queue{from.second * columns + from.first};
    distance[static_cast<std::size_t>(queue[0])] = 0;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const int at = queue[head];
        const int c = at % columns;
        const int r = at / columns;
        for (const Cell& step : {Cell{-1, 0}, Cell{0, 1}, Cell{1, 0}, Cell{0, -1}}) {
            const int nc = c + step.first;
            const int nr = r + step.second;
            if (!level.IsFree(nc, nr))
                continue;
            int& d = distance[static_cast<std::size_t>(nr * columns + nc)];
            if (d < 0) {
                d = distance[static_cast<std::size_t>(at)] + 1;
                queue.push_back(nr * columns + nc);
            }
        }
    }
    return distance;
}

Cell Farthest(const Brio::cLabLevel& level, Cell from, int* steps = nullptr)
{
    const std::vector<int> distance = Distances(level, from);
    std::size_t best = 0;
    for (std::size_t i = 0; i < distance.size(); ++i)
        if (distance[i] > distance[best])
            best = i;
    if (steps)
        *steps = distance[best];
    return {static_cast<int>(best) % level.GetColumns(), static_cast<int>(best) / level.GetColumns()};
}

// The two free half-cells farthest apart.
std::pair<Cell, Cell> FarthestPair(const Brio::cLabLevel& level)
{
    std::pair<Cell, Cell> best;
    int longest = -1;
    for (int r = 0; r < level.GetRows(); ++r)
        for (int c = 0; c < level.GetColumns(); ++c) {
            if (!level.IsFree(c, r))
                continue;
            int steps = 0;
            const Cell end = Farthest(level, {c, r}, &steps);
            if (steps > longest) {
                longest = steps;
                best = {{c, r}, end};
            }
        }
    return best;
}

// A perfect maze on 64 x 64 cells: rooms on the odd half-cells, passages cut by a depth-first
// walk from a seeded generator.
std::vector<std::string> GeneratedMaze()
{
    constexpr int kSide = 128;
    constexpr int kRooms = 63;
    std::vector<std::string> rows(kSide, std::string(kSide, '#'));
    std::mt19937 random(64);
    std::vector<char> seen(kRooms * kRooms, 0);
    std::vector<Cell> stack{{0, 0}};
    seen[0] = 1;
    rows[1][1] = '.';
    while (!stack.empty()) {
        const Cell room = stack.back();
        std::vector<Cell> next;
        for (const Cell& step : {Cell{-1, 0}, Cell{0, 1}, Cell{1, 0}, Cell{0, -1}}) {
            const Cell n{room.first + step.first, room.second + step.second};
            if (n.first >= 0 && n.second >= 0 && n.first < kRooms && n.second < kRooms &&
                !seen[static_cast<std::size_t>(n.second * kRooms + n.first)])
                next.push_back(n);
        }
        if (next.empty()) {
            stack.pop_back();
            continue;
        }
        const Cell n = next[std::uniform_int_distribution<std::size_t>(0, next.size() - 1)(random)];
        seen[static_cast<std::size_t>(n.second * kRooms + n.first)] = 1;
        rows[static_cast<std::size_t>(2 * n.second + 1)][static_cast<std::size_t>(2 * n.first + 1)] = '.';
        rows[static_cast<std::size_t>(room.second + n.second + 1)][static_cast<std::size_t>(room.first + n.first + 1)] = '.';
        stack.push_back(n);
    }
    // The level file names a start and a goal; the benchmark picks its own ends.
    rows[1][1] = 'S';
    (rows[1][2] == '.' ? rows[1][2] : rows[2][1]) = 'G';
    return rows;
}

std::unique_ptr<Brio::cLabLevel> LoadLevel(const std::string& name)
{
    auto level = std::make_unique<Brio::cLabLevel>();
    return level->LoadFromFile(name) ? std::move(level) : nullptr;
}

std::map<std::string, Case>& Cases()
{
    static std::map<std::string, Case> cases = [] {
        std::map<std::string, Case> made;
        const std::string pak = (std::filesystem::path(BRIO_GAME_EXE).parent_path() / "Game.pak").string();
        if (Brio::GetPakInterface() && Brio::GetPakInterface()->MountArchive(pak, "")) {
            for (const char* number : {"1", "2"}) {
                const std::string name = std::string("properties\\MinigameInstances\\Labirynth\\") + number + ".bin";
                for (const bool farthest : {false, true}) {
                    Case c{LoadLevel(name), {}, {}};
                    if (!c.level)
                        continue;
                    if (farthest) {
                        std::tie(c.from, c.to) = FarthestPair(*c.level);
                    } else {
                        c.from = {c.level->GetStartColumn(), c.level->GetStartRow()};
                        c.to = {c.level->GetGoalColumn(), c.level->GetGoalRow()};
                    }
                    made[std::string("Level") + number + (farthest ? "Farthest" : "StartToGoal")] = std::move(c);
                }
            }
        }
        const std::string maze = (std::filesystem::temp_directory_path() / "brio-labbench-maze.bin").string();
        std::ofstream(maze, std::ios::binary) << Brio::DataGen::LabyrinthLevelBytes({"maze.bin", GeneratedMaze()});
        Case c{LoadLevel(maze), {}, {}};
        std::remove(maze.c_str());
        if (c.level) {
            c.from = Farthest(*c.level, {1, 1});
            c.to = Farthest(*c.level, c.from);
            made["Maze64Longest"] = std::move(c);
        }
        return made;
    }();
    return cases;
}

// A plain breadth-first search from one half-cell to another; the route's length in steps, -1
// for none.
int BreadthFirstRoute(const Brio::cLabLevel& level, Cell from, Cell to)
{
    const int columns = level.GetColumns();
    const int goal = to.second * columns + to.first;
    std::vector<int> parent(static_cast<std::size_t>(columns * level.GetRows()), -1);
    std::vector<int> queue;
    queue.reserve(parent.size());
    const int start = from.second * columns + from.first;
    queue.push_back(start);
    parent[static_cast<std::size_t>(start)] = start;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const int at = queue[head];
        if (at == goal) {
            int steps = 0;
            for (int k = at; k != start; k = parent[static_cast<std::size_t>(k)])
                ++steps;
            return steps;
        }
        const int c = at % columns;
        const int r = at / columns;
        for (const Cell& step : {Cell{-1, 0}, Cell{0, 1}, Cell{1, 0}, Cell{0, -1}}) {
            const int nc = c + step.first;
            const int nr = r + step.second;
            if (!level.IsFree(nc, nr))
                continue;
            int& p = parent[static_cast<std::size_t>(nr * columns + nc)];
            if (p < 0) {
                p = at;
                queue.push_back(nr * columns + nc);
            }
        }
    }
    return -1;
}

void FindPath(benchmark::State& state, const std::string& name)
{
    const auto found = Cases().find(name);
    if (found == Cases().end()) {
        state.SkipWithError("the level is missing (Game.pak beside the game?)");
        return;
    }
    const Case& c = found->second;
    int corners = 0;
    for (auto _ : state) {
        const std::shared_ptr<Brio::cFinalPath> route = c.level->FindPathFrom(c.from.first, c.from.second, c.to.first,
                                                                             c.to.second);
        corners = route ? route->GetCount() : 0;
        benchmark::DoNotOptimize(corners);
    }
    Brio::cLabPathSearch search;
    search.SetStepLimit(Brio::cLabLevel::kSearchStepLimit);
    search.Search(*c.level, c.from.first, c.from.second, c.to.first, c.to.second);
    state.counters["expansions"] = search.GetSteps();
    state.counters["corners"] = corners;
}

void BreadthFirst(benchmark::State& state, const std::string& name)
{
    const auto found = Cases().find(name);
    if (found == Cases().end()) {
        state.SkipWithError("the level is missing (Game.pak beside the game?)");
        return;
    }
    const Case& c = found->second;
    int steps = 0;
    for (auto _ : state) {
        steps = BreadthFirstRoute(*c.level, c.from, c.to);
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps"] = steps;
}

// What FindPath spends before its search starts: the search object with its pool, open list
// and node table, and its reset.
void BM_LabSearchSetUp(benchmark::State& state)
{
    for (auto _ : state) {
        const auto search = std::make_unique<Brio::cLabPathSearch>();
        search->Reset();
        benchmark::DoNotOptimize(search.get());
    }
}
BENCHMARK(BM_LabSearchSetUp)->Unit(benchmark::kMicrosecond);

// --- the level's frame ---------------------------------------------------------------------------

class FrameSystem : public Brio::System {
public:
    void CreateServices() override {}
    void Install(std::shared_ptr<Brio::Renderer> renderer, std::shared_ptr<Brio::ResourceManager> resources)
    {
        mRenderer = std::move(renderer);
        mResourceManager = std::move(resources);
    }
};

// A level file of free cells with a key on every half-cell, the start in the top left corner.
std::string KeysEverywhere(int cells)
{
    std::string bytes;
    const auto put = [&](std::int32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
    };
    for (const int value : {cells, cells, 0, 0, 2 * cells - 1, 2 * cells - 1})
        put(value);
    const std::size_t halfCells = static_cast<std::size_t>(4 * cells * cells);
    return bytes + std::string(halfCells, '\0') + std::string(halfCells, '\1');
}

// The software renderer on an off-screen device, the labyrinth's resources and scene from
// Game.pak, and the level of the case set up as the labyrinth sets up its own.
struct LabFrame {
    std::shared_ptr<Brio::System> savedSystem = Brio::gSystem;
    std::shared_ptr<Brio::D3D9Renderer> renderer = std::make_shared<Brio::D3D9Renderer>();
    std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    boost::shared_ptr<Brio::Scene> scene;
    std::unique_ptr<Brio::cLabLevel> level;
    std::string error;

    explicit LabFrame(const std::string& name)
    {
        Brio::D3D9Renderer::SetDeviceFactory(
            [](Brio::OsData*, int w, int h) { return platform::CreateOffscreenRenderDevice(w, h); });
        const bool started = renderer->Init(nullptr, 1024, 768);
        Brio::D3D9Renderer::SetDeviceFactory(nullptr);
        auto system = std::make_shared<FrameSystem>();
        system->Install(renderer, resources);
        Brio::gSystem = system;
        if (!started) {
            error = "no render device";
            return;
        }
        Cases(); // mounts Game.pak
        if (!resources->ParseResourcesFile("properties/MiraVost_res.xml") || !resources->LoadResources("Labirynth")) {
            error = "the labyrinth's resources do not load (Game.pak beside the game?): " + resources->GetErrorText();
            return;
        }
        scene = Brio::Scene::Create();
        if (!scene->LoadFile(Brio::TLabirynth::kSceneFile)) {
            error = "the labyrinth's scene does not load";
            return;
        }
        level = std::make_unique<Brio::cLabLevel>();
        level->SetTileset(resources->GetImage("IMAGE_LAB_TILESET"));
        level->SetCharacterPicture(std::make_shared<Brio::TImageExRenderable>(resources->GetImage("IMAGE_LAB_CHAR")));
        level->SetPictures(scene->GetClip("_root.FancyKey"), scene->GetClip("_root.FancyArrow"));
        std::string path = name;
        if (name == "Keys64") {
            path = (std::filesystem::temp_directory_path() / "brio-labbench-keys.bin").string();
            std::ofstream(path, std::ios::binary) << KeysEverywhere(64);
        }
        const bool loaded = level->LoadFromFile(path);
        if (name == "Keys64")
            std::remove(path.c_str());
        if (!loaded)
            error = "the level " + path + " does not load";
    }
    ~LabFrame()
    {
        level.reset();
        scene.reset();
        resources.reset();
        Brio::gSystem = savedSystem;
    }
};

// The peer: the level's cells and keys drawn one picture at a time, each by its content's own
// Draw, as the level drew them before it batched them (the character and arrows left out).
void DrawOneByOne(const Brio::cLabLevel& level, Brio::Graphics& g, Brio::TImageExRenderable& tileset,
                  Brio::TClipContent& key)
{
    for (int i = 0; i < level.GetHeight(); ++i)
        for (int j = level.GetWidth() - 1; j >= 0; --j) {
            tileset.Play(level.GetTileIndex(j, i));
            tileset.Stop();
            tileset.Draw(g, Brio::MakeTranslationTransform<Brio::BrioTransform2D>(
                                level.GetOriginX() + static_cast<float>(j * 80 + 29),
                                level.GetOriginY() + static_cast<float>(i * 80 + 51)));
        }
    for (int row = 0; row < level.GetRows(); ++row)
        for (int column = 0; column < level.GetColumns(); ++column)
            if (level.ItemAt(column, row) & Brio::cLabLevel::kKeyHere)
                key.Draw(g, Brio::MakeTranslationTransform<Brio::BrioTransform2D>(
                                std::trunc(level.GetOriginX()) + static_cast<float>(40 * column + 20),
                                std::trunc(level.GetOriginY()) + static_cast<float>(40 * row + 20)));
}

void LabFrameDraws(benchmark::State& state, const std::string& name, bool oneByOne)
{
    LabFrame frame(name);
    if (!frame.error.empty()) {
        state.SkipWithError(frame.error.c_str());
        return;
    }
    Brio::cLabLevel& level = *frame.level;
    auto tileset = std::make_shared<Brio::TImageExRenderable>(frame.resources->GetImage("IMAGE_LAB_TILESET"));
    const boost::shared_ptr<Brio::TClipContent> key = frame.scene->GetClip("_root.FancyKey")->GetContent();
    const Brio::BrioTransform2D centre = Brio::MakeTranslationTransform<Brio::BrioTransform2D>(512.0f, 384.0f);
    level.CentreOn(512.0f, 384.0f);
    Brio::Graphics g;
    constexpr float kStep = 1.0f / 60.0f;
    // As the game draws a frame: into the back render target (redrawn only where it differs
    // from the last frame), then that target into the window.
    const std::shared_ptr<Brio::Image> back = frame.renderer->CreateImage();
    if (!back || !back->CreateRenderTarget(1024, 768)) {
        state.SkipWithError("no back render target");
        return;
    }
    for (auto _ : state) {
        if (level.IsAcceptingClicks())
            level.Start();
        level.UpdateLevel(kStep);
        frame.renderer->SetRenderTarget(back.get());
        frame.renderer->BeginFrame();
        frame.renderer->ResetClipRect();
        frame.renderer->Clear();
        if (oneByOne)
            DrawOneByOne(level, g, *tileset, *key);
        else
            level.Draw(g, centre);
        frame.renderer->EndFrame();
        frame.renderer->SetRenderTarget(nullptr);
        frame.renderer->BeginFrame();
        frame.renderer->DrawImage(back.get(), 0.0f, 0.0f, 0xFFFFFFFFu);
        frame.renderer->EndFrame();
    }
    state.counters["keys"] = level.GetKeyCount();
}

const int kRegistered = [] {
    for (const char* name : {"Level1StartToGoal", "Level1Farthest", "Level2StartToGoal", "Level2Farthest",
                             "Maze64Longest"}) {
        benchmark::RegisterBenchmark((std::string("BM_LabFindPath/") + name).c_str(), FindPath, std::string(name))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_LabBreadthFirst/") + name).c_str(), BreadthFirst,
                                     std::string(name))
            ->Unit(benchmark::kMicrosecond);
    }
    for (const auto& [row, level] : {std::pair<const char*, const char*>{"Level1", "properties\\MinigameInstances\\Labirynth\\1.bin"},
                                     {"Level2", "properties\\MinigameInstances\\Labirynth\\2.bin"},
                                     {"Keys64", "Keys64"}})
        for (const bool oneByOne : {false, true})
            benchmark::RegisterBenchmark((std::string("BM_LabFrame/") + row + (oneByOne ? "OneByOne" : "")).c_str(),
                                         LabFrameDraws, std::string(level), oneByOne)
                ->Unit(benchmark::kMillisecond);
    return 0;
}();

} // namespace
