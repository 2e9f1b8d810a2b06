// The sliders hint, run inside a click: on each demo board beside a plain breadth-first search
// over the same states and successors (with a hash set), on a set of random boards (each demo
// board after random moves, each board timed on its own: a set's time is the sum of its boards'
// best times), and on a 7 x 7 board of 15 blocks whose key can never leave, which uses up the
// search's 10,000 nodes. per_expansion and us_per_expansion are a search step's cost. Then the
// A* open list's heap alone beside the standard library's heap functions.

#include "framework/files/ReadStream.h"
#include "game/minigames/common/AStarSearch.h"
#include "game/minigames/sliders/SlidersLevel.h"
#include "game/minigames/sliders/SlidersSolver.h"
#include "tests/game/minigames/sliders/SlidersBoards.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Measures the sliders hint search against a breadth-first search, and the A* heap against the
// standard one. While statics are initialised, kRegistered loads the demo levels, derives the
// random boards from them and registers a hint benchmark and a breadth-first one for each input.
// Single boards go to Hint and BreadthFirst, while the random set goes through TimeEachBoard,
// which keeps a best time for each board. NoBoard lets the level reader run without any visuals,
// as its callbacks do nothing. The two heap benchmarks are separate from this and share the nodes
// of HeapNodes.
class NoBoard : public Brio::SlidersBoardBuilder {
public:
    void BuildBoardBackground(int, int) override {}
    void GameCreated(const std::shared_ptr<Brio::SlidersGame>&) override {}
    void BlockAdded(Brio::SlidersGame&, int) override {}
};

std::shared_ptr<Brio::SlidersGame> DemoBoard(const std::string& set, int stage)
{
    // Set "Zero" and stage 1 give SlidersMinigameLevel_Zero_1.xml. The path starts at the source
    // directory fixed at build time, so the benchmark can be started from any working directory.
    const std::string name = "SlidersMinigameLevel_" + set + "_" + std::to_string(stage) + ".xml";
    const auto file = Brio::FileStream::Open(std::string(BRIO_SOURCE_DIR) +
                                             "/data/properties/MinigameInstances/SlidersMinigameLevels/" + name);
    // DemoBoard runs during static initialisation, where nothing catches the exception, so a
    // missing or incomplete level ends the program before any benchmark starts.
    if (!file)
        throw std::runtime_error("cannot open the demo level " + name);
    NoBoard builder;
    const Brio::SlidersLevelRead read = Brio::ReadSlidersLevel(*file, name, builder);
    if (!read.complete)
        throw std::runtime_error(name + ": " + read.error);
    return read.game;
}

// Every cell a block: the key A cannot pass B, which never leaves the exit's column.
std::shared_ptr<Brio::SlidersGame> PoolExhaustingBoard()
{
    // Each letter is one block and a dot is a free cell. Counting columns from 1, A covers the top
    // two cells of column 4, the exit column, and B the bottom two.
    return BrioTest::BoardFromPicture({"...A...", "KN.AMM.", "KNIIIF.", "OODD.FC", "LLE.J.C", "..EBJGG", "..EBHH."},
                                      4, 'A');
}

// Time per expansion: the time of every iteration over their expansions.
benchmark::Counter PerExpansion(benchmark::State& state, int expansions)
{
    // kIsRate divides the total by the measured seconds and kInvert turns the result over, which
    // leaves seconds per expansion. With 2,000 expansions, 10 iterations and 0.1 s, that is 0.1 /
    // 20,000, or 5 microseconds. One run's count stands for all of them, which holds while each
    // iteration repeats the same search.
    return benchmark::Counter(static_cast<double>(expansions) * static_cast<double>(state.iterations()),
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Hint(benchmark::State& state, const std::shared_ptr<Brio::SlidersGame>& game)
{
    // Declared outside the loop so that the last iteration's result is still there for the
    // counters.
    Brio::SlidersHint hint;
    for (auto _ : state) {
        hint = game->SearchHint();
        benchmark::DoNotOptimize(hint.moves.data());
    }
    state.counters["expansions"] = hint.steps;
    state.counters["per_expansion"] = PerExpansion(state, hint.steps);
    // -1 marks a search that found no solution, which keeps it apart from a solution of zero
    // moves.
    state.counters["moves"] = hint.found ? static_cast<double>(hint.moves.size()) : -1.0;
    // The nodes the search held at its fullest, from one more run of the same search.
    const Brio::SlidersSearchContext context(*game);
    // This run comes after the timed loop, so it adds nothing to the reported time. It starts from
    // the current board and aims at the goal layout, with both states built on the same context.
    const auto outcome = Brio::RunAStarSearch(
        Brio::SlidersSearchState::FromGrid(game->GetBoard(), game->GetSide(), context),
        Brio::SlidersSearchState::FromGrid(game->GetGoalLayout(), game->GetSide(), context));
    state.counters["peak_nodes"] = outcome.peakNodes;
}

void BreadthFirst(benchmark::State& state, const std::shared_ptr<Brio::SlidersGame>& game)
{
    BrioTest::BreadthFirstResult result;
    for (auto _ : state) {
        result = BrioTest::SolveBreadthFirst(*game);
        benchmark::DoNotOptimize(result.moves);
    }
    // The counters shared with Hint carry the same names, so the two searches line up in the
    // output. Differing move counts for one board would show that the two disagree on the
    // solution.
    state.counters["expansions"] = result.expansions;
    state.counters["per_expansion"] = PerExpansion(state, result.expansions);
    state.counters["moves"] = result.moves;
    state.counters["boards_seen"] = static_cast<double>(result.seen);
}

// Each demo board after 10, 30 and 90 random moves (slides the search would make), with the
// demo board's goal and exit.
std::vector<std::shared_ptr<Brio::SlidersGame>> RandomBoards(const std::vector<std::shared_ptr<Brio::SlidersGame>>& demo)
{
    // Turns a grid back into the text form that BoardFromPicture reads. Playing cells are numbered
    // from 1 in both directions, so the top left one is at kGridSide + 1. Block 0 becomes A, block
    // 2 becomes C, and an empty cell becomes a dot.
    const auto picture = [](const Brio::SlidersGame::Grid& grid, int side) {
        std::vector<std::string> rows;
        for (int r = 1; r <= side; ++r) {
            std::string line;
            for (int c = 1; c <= side; ++c) {
                const unsigned char cell = grid[static_cast<std::size_t>(r * Brio::SlidersGame::kGridSide + c)];
                line += cell == Brio::SlidersGame::kEmpty ? '.' : static_cast<char>('A' + cell);
            }
            rows.push_back(line);
        }
        return rows;
    };
    std::vector<std::shared_ptr<Brio::SlidersGame>> boards;
    // One generator with a fixed seed serves all the boards in turn. The set is the same on each
    // run, but adding or reordering demo boards changes the boards that come after.
    std::mt19937 random(29);
    for (const auto& game : demo) {
        const Brio::SlidersSearchContext context(*game);
        // Uses the same index-to-letter rule as picture, so the letter names the key block in the
        // rows built below.
        const char key = static_cast<char>('A' + game->GetKeyIndex());
        for (const int moves : {10, 30, 90}) {
            // Each walk starts again from the demo board, so the 30-move board is not a
            // continuation of the 10-move one. The count is the length of the walk, not the
            // distance from the start, since slides can undo each other.
            Brio::SlidersSearchState state = Brio::SlidersSearchState::FromGrid(game->GetBoard(), game->GetSide(), context);
            for (int m = 0; m < moves; ++m) {
                std::vector<Brio::SlidersSearchState> next;
                state.ForEachSuccessor(nullptr, [&next](const Brio::SlidersSearchState& s) { next.push_back(s); });
                // With no successor the state stays as it is, which also avoids a modulo by zero.
                if (!next.empty())
                    state = next[random() % next.size()];
            }
            boards.push_back(BrioTest::BoardFromPicture(picture(state.grid, game->GetSide()), game->GetExitColumn(), key,
                                                        picture(game->GetGoalLayout(), game->GetSide())));
        }
    }
    return boards;
}

// Each board timed on its own in every iteration; solve(board) gives its expansions.
template <class Solve>
void TimeEachBoard(benchmark::State& state, const std::vector<std::shared_ptr<Brio::SlidersGame>>& boards, Solve&& solve)
{
    // The starting value is larger than any real timing, so the first measurement replaces it.
    std::vector<double> best(boards.size(), 1e300);
    std::vector<int> expansions(boards.size());
    for (auto _ : state)
        for (std::size_t i = 0; i < boards.size(); ++i) {
            // The clock is read around each solve because the library's own timer covers a whole
            // pass over the set and cannot tell the boards apart.
            const auto begin = std::chrono::steady_clock::now();
            expansions[i] = solve(*boards[i]);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begin;
            // Keeping the minimum drops passes slowed by other work on the machine. With the two
            // iterations set at registration, it is the lower of two timings.
            best[i] = std::min(best[i], took.count());
        }
    double sum = 0.0;
    double expanded = 0.0;
    for (std::size_t i = 0; i < boards.size(); ++i) {
        sum += best[i];
        expanded += expansions[i];
    }
    state.counters["set_ms"] = sum;
    // The slowest board, judged by its best time. The set must not be empty, as max_element would
    // then return the end iterator.
    state.counters["worst_ms"] = *std::max_element(best.begin(), best.end());
    // The factor turns milliseconds into microseconds: 90 ms over 45,000 expansions gives 2.
    state.counters["us_per_expansion"] = expanded > 0.0 ? 1000.0 * sum / expanded : 0.0;
    state.counters["boards"] = static_cast<double>(boards.size());
}

void HintSet(benchmark::State& state, const std::vector<std::shared_ptr<Brio::SlidersGame>>& boards)
{
    TimeEachBoard(state, boards, [](Brio::SlidersGame& game) {
        // The hint is also destroyed before the lambda returns, so freeing its moves is part of
        // the board's time.
        const Brio::SlidersHint hint = game.SearchHint();
        benchmark::DoNotOptimize(hint.moves.data());
        return hint.steps;
    });
}

void BreadthFirstSet(benchmark::State& state, const std::vector<std::shared_ptr<Brio::SlidersGame>>& boards)
{
    TimeEachBoard(state, boards, [](Brio::SlidersGame& game) {
        const BrioTest::BreadthFirstResult result = BrioTest::SolveBreadthFirst(game);
        benchmark::DoNotOptimize(result.moves);
        return result.expansions;
    });
}

// The lambda runs before main, so the benchmarks are registered by the time the library looks for
// them. The variable exists to give it something to initialise.
const bool kRegistered = [] {
    const char* const sets[] = {"Zero", "First", "Second", "Third", "Fourth"};
    std::vector<std::shared_ptr<Brio::SlidersGame>> demo;
    for (const char* set : sets)
        for (int stage = 1; stage <= 3; ++stage) {
            const std::string board = std::string(set) + "_" + std::to_string(stage);
            const auto game = DemoBoard(set, stage);
            demo.push_back(game);
            // The registered benchmark keeps its own copy of the shared pointer, so the board
            // outlives this lambda. The breadth-first benchmark below gets the same game object.
            benchmark::RegisterBenchmark(("BM_SlidersHint/" + board).c_str(), Hint, game)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_Peer_SlidersBreadthFirst/" + board).c_str(), BreadthFirst, game)
                ->Unit(benchmark::kMillisecond);
        }
    // Fifteen demo boards with three walk lengths each make 45 boards. Both set benchmarks receive
    // the same ones.
    const auto random = RandomBoards(demo);
    benchmark::RegisterBenchmark("BM_SlidersHint/random_boards", HintSet, random)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("BM_Peer_SlidersBreadthFirst/random_boards", BreadthFirstSet, random)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    const auto exhausting = PoolExhaustingBoard();
    benchmark::RegisterBenchmark("BM_SlidersHint/PoolExhausting7x7", Hint, exhausting)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Peer_SlidersBreadthFirst/PoolExhausting7x7", BreadthFirst, exhausting)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

// The heap alone: nodes with f in 0..7 (many equal), all pushed, some erased with the heap
// rebuilt, then all popped.
struct HeapNode {
    float f;
};

std::vector<HeapNode>& HeapNodes()
{
    // Built once and not resized afterwards, because both heaps hold pointers to its elements.
    // Eight possible values over 10,000 nodes give about 1,250 ties for each, so the handling of
    // equal keys weighs in the result.
    static std::vector<HeapNode> nodes = [] {
        std::vector<HeapNode> out(10000);
        std::mt19937 random(17);
        for (HeapNode& node : out)
            node.f = static_cast<float>(random() % 8);
        return out;
    }();
    return nodes;
}

void BM_AStarHeap(benchmark::State& state)
{
    std::vector<HeapNode>& nodes = HeapNodes();
    std::vector<HeapNode*> heap;
    // Reserving up front keeps reallocation out of the timed loop. Emptying the heap leaves the
    // capacity in place for the next iteration.
    heap.reserve(nodes.size());
    for (auto _ : state) {
        for (HeapNode& node : nodes)
            Brio::AStarHeap::Push(heap, &node);
        for (int i = 0; i < 20; ++i) {
            // Erasing from the middle shifts all later pointers down by one, which breaks the
            // parent and child positions, so the heap has to be rebuilt before the next pop. The
            // first erase takes index 3,333 of 10,000.
            heap.erase(heap.begin() + static_cast<std::ptrdiff_t>(heap.size() / 3));
            Brio::AStarHeap::Make(heap);
        }
        while (!heap.empty()) {
            benchmark::DoNotOptimize(heap.front());
            Brio::AStarHeap::Pop(heap);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(nodes.size()));
}

void BM_Peer_StdHeap(benchmark::State& state)
{
    std::vector<HeapNode>& nodes = HeapNodes();
    std::vector<HeapNode*> heap;
    heap.reserve(nodes.size());
    // The standard heap functions put the largest element in front, so the comparison is reversed
    // to bring the smallest f there.
    const auto greater = [](const HeapNode* a, const HeapNode* b) { return a->f > b->f; };
    for (auto _ : state) {
        for (HeapNode& node : nodes) {
            heap.push_back(&node);
            std::push_heap(heap.begin(), heap.end(), greater);
        }
        for (int i = 0; i < 20; ++i) {
            heap.erase(heap.begin() + static_cast<std::ptrdiff_t>(heap.size() / 3));
            std::make_heap(heap.begin(), heap.end(), greater);
        }
        while (!heap.empty()) {
            benchmark::DoNotOptimize(heap.front());
            // pop_heap only moves the front element to the back and repairs the rest. Without the
            // pop_back the heap would never shrink and the loop would not end.
            std::pop_heap(heap.begin(), heap.end(), greater);
            heap.pop_back();
        }
    }
    // Counts the 10,000 nodes pushed in each iteration, although the 20 erased ones are never
    // popped. BM_AStarHeap counts the same way, so the rates compare.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(nodes.size()));
}

} // namespace

BENCHMARK(BM_AStarHeap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_StdHeap)->Unit(benchmark::kMicrosecond);
