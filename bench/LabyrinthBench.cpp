// The labyrinth's route search (cLabLevel::FindPath: a new search object with its 16,384-node
// pool, at most 2,000 expansions, the route smoothed) beside a plain breadth-first search on the
// same grid between the same half-cells (its arrays allocated per call, the route walked back).
// Cases: each demo level from Game.pak, start to goal and the pair of free half-cells farthest
// apart; a generated 64 x 64-cell maze between the ends of its longest route. The set-up alone
// (allocating the search's pool, open list and node table, and its reset) is measured apart, for
// its share.

#include "framework/files/PakInterface.h"
#include "game/minigames/labyrinth/LabLevel.h"
#include "game/minigames/labyrinth/LabPathSearch.h"
#include "tools/datagen/LabyrinthLevels.h"

#include <benchmark/benchmark.h>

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

const int kRegistered = [] {
    for (const char* name : {"Level1StartToGoal", "Level1Farthest", "Level2StartToGoal", "Level2Farthest",
                             "Maze64Longest"}) {
        benchmark::RegisterBenchmark((std::string("BM_LabFindPath/") + name).c_str(), FindPath, std::string(name))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_LabBreadthFirst/") + name).c_str(), BreadthFirst,
                                     std::string(name))
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

} // namespace
