// The sliders hint, run inside a click: on each demo board beside a plain breadth-first search
// over the same states and successors (with a hash set), and on a 7 x 7 board of 15 blocks
// whose key can never leave, which uses up the search's 10,000 nodes. Then the A* open list's
// heap alone beside the standard library's heap functions.

#include "framework/resources/ReadStream.h"
#include "game/minigames/common/AStarSearch.h"
#include "game/minigames/sliders/SlidersLevel.h"
#include "game/minigames/sliders/SlidersSolver.h"
#include "tests/game/minigames/sliders/SlidersBoards.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class NoBoard : public Brio::SlidersBoardBuilder {
public:
    void BuildBoardBackground(int, int) override {}
    void GameCreated(const std::shared_ptr<Brio::SlidersGame>&) override {}
    void BlockAdded(Brio::SlidersGame&, int) override {}
};

std::shared_ptr<Brio::SlidersGame> DemoBoard(const std::string& set, int stage)
{
    const std::string name = "SlidersMinigameLevel_" + set + "_" + std::to_string(stage) + ".xml";
    const auto file = Brio::FileStream::Open(std::string(BRIO_SOURCE_DIR) +
                                             "/data/properties/MinigameInstances/SlidersMinigameLevels/" + name);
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
    return BrioTest::BoardFromPicture({"...A...", "KN.AMM.", "KNIIIF.", "OODD.FC", "LLE.J.C", "..EBJGG", "..EBHH."},
                                      4, 'A');
}

void Hint(benchmark::State& state, const std::shared_ptr<Brio::SlidersGame>& game)
{
    Brio::SlidersHint hint;
    for (auto _ : state) {
        hint = game->SearchHint();
        benchmark::DoNotOptimize(hint.moves.data());
    }
    state.counters["expansions"] = hint.steps;
    state.counters["moves"] = hint.found ? static_cast<double>(hint.moves.size()) : -1.0;
    // The nodes the search held at its fullest, from one more run of the same search.
    const Brio::SlidersSearchContext context(*game);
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
    state.counters["expansions"] = result.expansions;
    state.counters["moves"] = result.moves;
    state.counters["boards_seen"] = static_cast<double>(result.seen);
}

const bool kRegistered = [] {
    const char* const sets[] = {"Zero", "First", "Second", "Third", "Fourth"};
    for (const char* set : sets)
        for (int stage = 1; stage <= 3; ++stage) {
            const std::string board = std::string(set) + "_" + std::to_string(stage);
            const auto game = DemoBoard(set, stage);
            benchmark::RegisterBenchmark(("BM_SlidersHint/" + board).c_str(), Hint, game)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_Peer_SlidersBreadthFirst/" + board).c_str(), BreadthFirst, game)
                ->Unit(benchmark::kMillisecond);
        }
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
    heap.reserve(nodes.size());
    for (auto _ : state) {
        for (HeapNode& node : nodes)
            Brio::AStarHeap::Push(heap, &node);
        for (int i = 0; i < 20; ++i) {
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
            std::pop_heap(heap.begin(), heap.end(), greater);
            heap.pop_back();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(nodes.size()));
}

} // namespace

BENCHMARK(BM_AStarHeap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_StdHeap)->Unit(benchmark::kMicrosecond);
