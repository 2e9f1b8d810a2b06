// The wheels hint, run inside a click: on the demo's stages (4 to 7 wheels scrambled as the
// demo scene's Complexity says, links from the game's shuffle), on seeded random scrambles of
// 4 to 7 wheels and on every board that seven wheels linked in one ring can reach, each board
// timed on its own, beside a plain breadth-first search over the same boards and turns with a
// table of the boards seen. A set's time is the sum of its boards' best times, so the two
// rows' times give the set's ratio. Then the slowest seven-wheel board alone.

#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/wheels/WheelsGame.h"
#include "game/minigames/wheels/WheelsSolver.h"
#include "tests/game/minigames/wheels/WheelsBoards.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kBoardsPerCount = 300;
// Backward turns per random scramble: enough to spread the boards over all the links can reach.
constexpr int kComplexity = 30;

// The backward turns of the demo's scrambles: the Complexity of its wheels scene.
int DemoComplexity()
{
    std::ifstream file(std::string(BRIO_SOURCE_DIR) + "/data/properties/SceneWheels2D.xml");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("name=\"Complexity\" value=\"([0-9]+)\"")))
        throw std::runtime_error("no Complexity in the demo's wheels scene");
    return std::stoi(match[1]);
}

struct Board {
    Brio::WheelsSearchParameters parameters;
    std::vector<int> positions;
};

std::vector<Board> Boards(int count, int complexity)
{
    std::vector<Board> boards;
    for (int seed = 1; seed <= kBoardsPerCount; ++seed) {
        Brio::SeedMinigameRand(static_cast<std::uint32_t>(seed * 131 + count));
        Brio::WheelsGame game(count);
        game.SetUp(Brio::WheelsGame::kMostWheels, complexity);
        Board board;
        board.parameters.wheelCount = static_cast<unsigned char>(count);
        board.parameters.target = static_cast<unsigned char>(game.GetTarget());
        for (int k = 0; k < count; ++k)
            board.parameters.links[k] = static_cast<unsigned char>(game.GetLinks()[static_cast<std::size_t>(k)]);
        board.positions = game.GetPositions();
        boards.push_back(board);
    }
    Brio::SeedMinigameRand(Brio::kMinigameRandSeed);
    return boards;
}

// Every board from which forward turns reach the target on seven wheels linked 0 -> 1 -> ... ->
// 6 -> 0, the ring that reaches the most: half of the 4^7 boards.
std::vector<Board> EveryRingBoard()
{
    Board goal;
    goal.parameters.wheelCount = 7;
    goal.parameters.target = 0;
    for (int k = 0; k < 7; ++k)
        goal.parameters.links[k] = static_cast<unsigned char>((k + 1) % 7);
    goal.positions.assign(7, 0);
    // Backward turns from the goal, breadth first.
    std::vector<bool> seen(1 << 14);
    std::vector<Board> boards{goal};
    seen[0] = true;
    for (std::size_t i = 0; i < boards.size(); ++i)
        for (int m = 0; m < 7; ++m) {
            Board next = boards[i];
            for (const int k : {m, (m + 1) % 7})
                next.positions[static_cast<std::size_t>(k)] = (next.positions[static_cast<std::size_t>(k)] + 3) % 4;
            const auto index = static_cast<std::size_t>(BrioTest::WheelsBoardIndex(next.positions));
            if (!seen[index]) {
                seen[index] = true;
                boards.push_back(next);
            }
        }
    return boards;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Each board timed on its own in every iteration; its best time is its figure, and the sum of
// the boards' figures the set's. solve(board) gives the expansions, or -1 when no solution was
// found.
template <class Solve>
void TimeEachBoard(benchmark::State& state, const std::vector<Board>& boards, Solve&& solve)
{
    std::vector<double> best(boards.size(), 1e300);
    std::vector<double> expansions(boards.size());
    int failed = 0;
    for (auto _ : state) {
        failed = 0;
        for (std::size_t i = 0; i < boards.size(); ++i) {
            const auto begin = std::chrono::steady_clock::now();
            const int expanded = solve(boards[i]);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begin;
            best[i] = std::min(best[i], took.count());
            expansions[i] = expanded;
            failed += expanded < 0;
        }
    }
    double sum = 0.0;
    double expanded = 0.0;
    for (std::size_t i = 0; i < boards.size(); ++i) {
        sum += best[i];
        expanded += std::max(expansions[i], 0.0);
    }
    // The set's figure: its boards' best times added up.
    state.counters["set_ms"] = sum;
    state.counters["us_per_expansion"] = expanded > 0.0 ? 1000.0 * sum / expanded : 0.0;
    state.counters["median_ms"] = Median(best);
    state.counters["worst_ms"] = *std::max_element(best.begin(), best.end());
    state.counters["median_expansions"] = Median(expansions);
    state.counters["worst_expansions"] = *std::max_element(expansions.begin(), expansions.end());
    state.counters["no_hint"] = failed;
}

void Hints(benchmark::State& state, const std::vector<Board>& boards)
{
    TimeEachBoard(state, boards, [](const Board& board) {
        const Brio::WheelsSolution solution = Brio::SolveWheels(board.parameters, board.positions);
        benchmark::DoNotOptimize(solution.turns.data());
        return solution.code == Brio::AStarSearch<Brio::WheelsSearchState>::kSucceeded ? solution.steps : -1;
    });
    // How much longer than the fewest turns the hint's solutions are.
    int longer = 0;
    double extra = 0.0;
    for (const Board& board : boards) {
        const auto turns = static_cast<int>(Brio::SolveWheels(board.parameters, board.positions).turns.size());
        const int fewest = BrioTest::SolveWheelsBreadthFirst(board.parameters, board.positions).turns;
        longer += turns > fewest;
        extra += turns - fewest;
    }
    state.counters["longer_than_fewest"] = longer;
    state.counters["extra_turns"] = extra;
}

void BreadthFirst(benchmark::State& state, const std::vector<Board>& boards)
{
    TimeEachBoard(state, boards, [](const Board& board) {
        const BrioTest::WheelsBreadthFirstResult result =
            BrioTest::SolveWheelsBreadthFirst(board.parameters, board.positions);
        benchmark::DoNotOptimize(result.turns);
        return result.turns < 0 ? -1 : result.expansions;
    });
}

// The seven-wheel board whose hint expands the most nodes.
const Board& SlowestSevenWheelBoard()
{
    static const Board board = [] {
        const std::vector<Board> boards = EveryRingBoard();
        return *std::max_element(boards.begin(), boards.end(), [](const Board& a, const Board& b) {
            return Brio::SolveWheels(a.parameters, a.positions).steps < Brio::SolveWheels(b.parameters, b.positions).steps;
        });
    }();
    return board;
}

void BM_WheelsHint_Slowest7(benchmark::State& state)
{
    const Board& board = SlowestSevenWheelBoard();
    Brio::WheelsSolution solution;
    for (auto _ : state) {
        solution = Brio::SolveWheels(board.parameters, board.positions);
        benchmark::DoNotOptimize(solution.turns.data());
    }
    state.counters["expansions"] = solution.steps;
    state.counters["peak_nodes"] = solution.peakNodes;
    state.counters["turns"] = static_cast<double>(solution.turns.size());
}

void BM_Peer_WheelsBreadthFirst_Slowest7(benchmark::State& state)
{
    const Board& board = SlowestSevenWheelBoard();
    BrioTest::WheelsBreadthFirstResult result;
    for (auto _ : state) {
        result = BrioTest::SolveWheelsBreadthFirst(board.parameters, board.positions);
        benchmark::DoNotOptimize(result.turns);
    }
    state.counters["expansions"] = result.expansions;
    state.counters["turns"] = result.turns;
}

const bool kRegistered = [] {
    const auto add = [](const std::string& name, const std::vector<Board>& boards) {
        benchmark::RegisterBenchmark(("BM_WheelsHint/" + name).c_str(), Hints, boards)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("BM_Peer_WheelsBreadthFirst/" + name).c_str(), BreadthFirst, boards)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    };
    const int demo = DemoComplexity();
    for (int count = Brio::WheelsGame::kFirstWheelCount; count <= Brio::WheelsGame::kMostWheels; ++count)
        add(std::to_string(count) + "wheels_demo", Boards(count, demo));
    for (int count = Brio::WheelsGame::kFirstWheelCount; count <= Brio::WheelsGame::kMostWheels; ++count)
        add(std::to_string(count) + "wheels_scrambled", Boards(count, kComplexity));
    add("7wheels_every_ring_board", EveryRingBoard());
    return true;
}();

} // namespace

BENCHMARK(BM_WheelsHint_Slowest7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_WheelsBreadthFirst_Slowest7)->Unit(benchmark::kMillisecond);
