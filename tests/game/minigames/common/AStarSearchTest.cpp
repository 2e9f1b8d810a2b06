// The generic A* search: costs against Dijkstra's, the open list's heap order among equal f,
// replacing and reopening nodes, cancelling, a full pool, and the pool's count on every way out.
#include "game/minigames/common/AStarSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

using Brio::AStarSearch;
namespace AStarHeap = Brio::AStarHeap;

namespace {

struct Edge {
    int to;
    float cost;
};

// A directed graph of numbered nodes with an estimate per node. Successor generation may
// depend on the parent (skip) and may fail; expansions are logged in order.
struct ToyGraph {
    std::vector<std::vector<Edge>> edges;
    std::vector<float> estimate;
    std::function<bool(int node, int parent, int to)> skip;
    int failAt = -1;
    mutable std::vector<int> expanded;
    mutable std::vector<bool> added; // AddSuccessor's answers

    explicit ToyGraph(int nodes) : edges(static_cast<std::size_t>(nodes)), estimate(static_cast<std::size_t>(nodes), 0.0f) {}
    void Link(int from, int to, float cost) { edges[static_cast<std::size_t>(from)].push_back({to, cost}); }
    float Cost(int from, int to) const
    {
        for (const Edge& e : edges[static_cast<std::size_t>(from)])
            if (e.to == to)
                return e.cost;
        return std::numeric_limits<float>::infinity();
    }
};

// How a graph state is found among the nodes: by comparing states, through a hash table of
// its keys, or through a table indexed by key.
enum class Lookup { Compared, Hashed, Indexed };

// The node count of the graphs searched with indexed keys.
std::size_t gIndexedNodes = 0;

template <Lookup Kind>
struct GraphStateOf {
    int node;
    const ToyGraph* graph;

    float GoalDistanceEstimate(const GraphStateOf&) const { return graph->estimate[static_cast<std::size_t>(node)]; }
    bool IsGoal(GraphStateOf& goal) const { return node == goal.node; }
    bool GetSuccessors(AStarSearch<GraphStateOf>& search, const GraphStateOf* parent) const
    {
        graph->expanded.push_back(node);
        for (const Edge& e : graph->edges[static_cast<std::size_t>(node)]) {
            if (graph->skip && graph->skip(node, parent ? parent->node : -1, e.to))
                continue;
            graph->added.push_back(search.AddSuccessor(GraphStateOf{e.to, graph}));
        }
        return node != graph->failAt;
    }
    float GetCost(const GraphStateOf& successor) const { return graph->Cost(node, successor.node); }
    bool IsSameState(const GraphStateOf& other) const { return node == other.node; }
    // Only the keyed forms have a search key, and only the indexed one a key count.
    template <Lookup K = Kind, std::enable_if_t<K != Lookup::Compared, int> = 0>
    int SearchKey() const
    {
        return node;
    }
    template <Lookup K = Kind, std::enable_if_t<K == Lookup::Indexed, int> = 0>
    static std::size_t SearchKeyCount()
    {
        return gIndexedNodes;
    }
};

using GraphState = GraphStateOf<Lookup::Compared>;
using HashedGraphState = GraphStateOf<Lookup::Hashed>;
using IndexedGraphState = GraphStateOf<Lookup::Indexed>;
static_assert(!AStarSearch<GraphState>::kKeyed && AStarSearch<HashedGraphState>::kKeyed &&
              AStarSearch<IndexedGraphState>::kKeyed);

using Search = AStarSearch<GraphState>;

// The nodes of the solution, the start first.
std::vector<int> SolutionPath(const Search& search)
{
    std::vector<int> path;
    for (const auto* node = search.GetStartNode(); node; node = node->child)
        path.push_back(node->state.node);
    return path;
}

int RunToEnd(Search& search, const ToyGraph& graph, int start, int goal)
{
    search.SetStartAndGoal(GraphState{start, &graph}, GraphState{goal, &graph});
    int code = Search::kSearching;
    while (code == Search::kSearching)
        code = search.Step();
    return code;
}

float PathCost(const ToyGraph& graph, const std::vector<int>& path)
{
    float cost = 0.0f;
    for (std::size_t i = 1; i < path.size(); ++i)
        cost += graph.Cost(path[i - 1], path[i]);
    return cost;
}

std::vector<float> Dijkstra(const ToyGraph& graph, int from)
{
    std::vector<float> best(graph.edges.size(), std::numeric_limits<float>::infinity());
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    best[static_cast<std::size_t>(from)] = 0.0f;
    queue.push({0.0f, from});
    while (!queue.empty()) {
        const auto [d, n] = queue.top();
        queue.pop();
        if (d > best[static_cast<std::size_t>(n)])
            continue;
        for (const Edge& e : graph.edges[static_cast<std::size_t>(n)])
            if (d + e.cost < best[static_cast<std::size_t>(e.to)]) {
                best[static_cast<std::size_t>(e.to)] = d + e.cost;
                queue.push({d + e.cost, e.to});
            }
    }
    return best;
}

TEST(AStarSearch, AnAdmissibleEstimateFindsDijkstrasCostOnRandomGraphs)
{
    std::mt19937 random(7);
    for (int trial = 0; trial < 60; ++trial) {
        const int nodes = 8 + trial % 25;
        ToyGraph graph(nodes);
        std::uniform_int_distribution<int> pick(0, nodes - 1);
        std::uniform_int_distribution<int> cost(1, 9);
        for (int e = 0; e < nodes * 3; ++e) {
            const int from = pick(random);
            const int to = pick(random);
            if (from != to && std::isinf(graph.Cost(from, to)))
                graph.Link(from, to, static_cast<float>(cost(random)));
        }
        const int goal = nodes - 1;
        // The true distance to the goal, scaled down at random: admissible, and mostly
        // inconsistent, so closed nodes get reopened.
        ToyGraph reversed(nodes);
        for (int n = 0; n < nodes; ++n)
            for (const Edge& e : graph.edges[static_cast<std::size_t>(n)])
                reversed.Link(e.to, n, e.cost);
        const std::vector<float> toGoal = Dijkstra(reversed, goal);
        std::uniform_real_distribution<float> share(0.0f, 1.0f);
        for (int n = 0; n < nodes; ++n)
            graph.estimate[static_cast<std::size_t>(n)] =
                std::isinf(toGoal[static_cast<std::size_t>(n)]) ? 0.0f : toGoal[static_cast<std::size_t>(n)] * share(random);

        Search search;
        const int code = RunToEnd(search, graph, 0, goal);
        const float expected = Dijkstra(graph, 0)[static_cast<std::size_t>(goal)];
        SCOPED_TRACE("trial " + std::to_string(trial));
        if (std::isinf(expected)) {
            EXPECT_EQ(code, Search::kFailed);
            continue;
        }
        ASSERT_EQ(code, Search::kSucceeded);
        const std::vector<int> path = SolutionPath(search);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.front(), 0);
        EXPECT_EQ(path.back(), goal);
        EXPECT_FLOAT_EQ(PathCost(graph, path), expected);
        search.FreeSolutionNodes();
        EXPECT_EQ(search.GetAllocatedNodeCount(), 0);
    }
}

// The states found through their keys, hashed or indexed: the same expansions, in the same
// order, and the same solutions, reopened nodes included. The larger graphs grow the hash table
// many times.
TEST(AStarSearch, ASearchKeyChangesOnlyHowTheStatesAreFound)
{
    std::mt19937 random(23);
    int grown = 0;
    for (int trial = 0; trial < 80; ++trial) {
        const bool large = trial >= 60;
        const int nodes = large ? 100 + 45 * (trial - 60) : 10 + trial % 30;
        const int pool = large ? 4 * nodes : 64;
        ToyGraph graph(nodes);
        std::uniform_int_distribution<int> pick(0, nodes - 1);
        std::uniform_int_distribution<int> cost(1, 4);
        std::uniform_int_distribution<int> estimate(0, 12);
        for (int e = 0; e < nodes * 3; ++e) {
            const int from = pick(random);
            const int to = pick(random);
            if (std::isinf(graph.Cost(from, to)))
                graph.Link(from, to, static_cast<float>(cost(random)));
        }
        for (float& h : graph.estimate)
            h = static_cast<float>(estimate(random));
        const auto compared = Brio::RunAStarSearch(GraphState{0, &graph}, GraphState{nodes - 1, &graph}, pool);
        const std::vector<int> comparedOrder = graph.expanded;
        graph.expanded.clear();
        const auto hashed = Brio::RunAStarSearch(HashedGraphState{0, &graph}, HashedGraphState{nodes - 1, &graph}, pool);
        const std::vector<int> hashedOrder = graph.expanded;
        graph.expanded.clear();
        gIndexedNodes = static_cast<std::size_t>(nodes);
        const auto indexed = Brio::RunAStarSearch(IndexedGraphState{0, &graph}, IndexedGraphState{nodes - 1, &graph}, pool);
        SCOPED_TRACE("trial " + std::to_string(trial));
        EXPECT_EQ(hashedOrder, comparedOrder);
        EXPECT_EQ(graph.expanded, comparedOrder);
        EXPECT_EQ(hashed.code, compared.code);
        EXPECT_EQ(indexed.code, compared.code);
        EXPECT_EQ(hashed.peakNodes, compared.peakNodes);
        EXPECT_EQ(indexed.peakNodes, compared.peakNodes);
        ASSERT_EQ(hashed.solution.size(), compared.solution.size());
        ASSERT_EQ(indexed.solution.size(), compared.solution.size());
        for (std::size_t i = 0; i < compared.solution.size(); ++i) {
            EXPECT_EQ(hashed.solution[i].node, compared.solution[i].node);
            EXPECT_EQ(indexed.solution[i].node, compared.solution[i].node);
        }
        grown += hashed.peakNodes > 4 * 64;
    }
    EXPECT_GE(grown, 10);
}

// A node whose successors include its own state (the graph links it to itself): that
// successor is left out, so the node is expanded once, whichever way states are found.
TEST(AStarSearch, ASuccessorWithItsNodesOwnStateIsLeftOut)
{
    ToyGraph graph(3);
    graph.Link(0, 0, 1.0f);
    graph.Link(0, 1, 5.0f);
    graph.Link(1, 1, 0.0f);
    graph.Link(1, 2, 1.0f);
    const auto compared = Brio::RunAStarSearch(GraphState{0, &graph}, GraphState{2, &graph});
    EXPECT_EQ(graph.expanded, (std::vector<int>{0, 1}));
    graph.expanded.clear();
    const auto hashed = Brio::RunAStarSearch(HashedGraphState{0, &graph}, HashedGraphState{2, &graph});
    EXPECT_EQ(graph.expanded, (std::vector<int>{0, 1}));
    EXPECT_EQ(compared.code, Search::kSucceeded);
    EXPECT_EQ(hashed.code, Search::kSucceeded);
    ASSERT_EQ(hashed.solution.size(), 2u);
    EXPECT_EQ(hashed.solution[0].node, 1);
    EXPECT_EQ(hashed.solution[1].node, 2);
    EXPECT_EQ(hashed.peakNodes, compared.peakNodes);
}

// Among equal f the heap alone decides: after the start, five successors of f = 1 pushed in
// the order 1..5 sit as [1 2 3 4 5]. Each pop takes the front, sets the last aside, moves the
// hole into the right child unless it is the greater, or into a last only child, and places
// the set-aside node there: [3 2 5 4], [5 2 4], [2 4], [4].
TEST(AStarSearch, EqualEstimatesAreExpandedInTheHeapsOrder)
{
    ToyGraph graph(7);
    for (int n = 1; n <= 5; ++n)
        graph.Link(0, n, 1.0f);
    Search search;
    EXPECT_EQ(RunToEnd(search, graph, 0, 6), Search::kFailed);
    EXPECT_EQ(graph.expanded, (std::vector<int>{0, 1, 3, 5, 2, 4}));
}

// The same rules with mixed f and an open node replaced (a make-heap over the whole list).
TEST(AStarSearch, TheOrderWithMixedEstimatesAndARebuiltHeap)
{
    ToyGraph graph(10);
    // 0 -> 1..6 with f 2 2 1 2 1 2; 3 reaches 5 more cheaply.
    const float f[] = {0, 2, 2, 1, 2, 1.5f, 2};
    for (int n = 1; n <= 6; ++n) {
        graph.Link(0, n, n == 5 ? 1.5f : 1.0f);
        graph.estimate[static_cast<std::size_t>(n)] = f[n] - (n == 5 ? 1.5f : 1.0f);
    }
    graph.estimate[5] = 0.0f;
    graph.Link(3, 5, 0.25f); // 5 again with g 1.25 < 1.5: replaced, the heap rebuilt
    Search search;
    EXPECT_EQ(RunToEnd(search, graph, 0, 9), Search::kFailed);
    // Pushes of 1(2) 2(2) 3(1) 4(2) 5(1.5) 6(2) give [3 5 1 4 2 6]; popping 3 gives
    // [5 2 1 4 6]. Its successor 5 (1.25) replaces the open 5: the erase leaves [2 1 4 6], the
    // make-heap [4 6 2 1], the push [5 4 2 1 6]. Then pops: [2 4 6 1], [6 4 1], [4 1], [1].
    EXPECT_EQ(graph.expanded, (std::vector<int>{0, 3, 5, 2, 6, 4, 1}));
}

// The heap procedures written out plainly from their rules, to hold the implementation to.
struct Item {
    float f;
    int id;
};

void ReferencePush(std::vector<Item*>& v, Item* x)
{
    v.push_back(x);
    std::size_t i = v.size() - 1;
    while (i > 0 && v[(i - 1) / 2]->f > x->f) {
        v[i] = v[(i - 1) / 2];
        i = (i - 1) / 2;
    }
    v[i] = x;
}

void ReferenceSift(std::vector<Item*>& v, std::size_t hole, std::size_t size, Item* x)
{
    const std::size_t top = hole;
    for (;;) {
        const std::size_t left = 2 * hole + 1;
        const std::size_t right = 2 * hole + 2;
        if (right < size) {
            const std::size_t next = v[right]->f > v[left]->f ? left : right;
            v[hole] = v[next];
            hole = next;
        } else if (left < size && left == size - 1) {
            v[hole] = v[left];
            hole = left;
            break;
        } else {
            break;
        }
    }
    while (hole > top && v[(hole - 1) / 2]->f > x->f) {
        v[hole] = v[(hole - 1) / 2];
        hole = (hole - 1) / 2;
    }
    v[hole] = x;
}

TEST(AStarHeap, PushPopAndMakeFollowTheirRulesOnManyEqualKeys)
{
    std::mt19937 random(11);
    std::vector<Item> items(400);
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = Item{static_cast<float>(random() % 4), static_cast<int>(i)};
    std::vector<Item*> heap;
    std::vector<Item*> reference;
    std::size_t next = 0;
    for (int op = 0; op < 2000; ++op) {
        const unsigned roll = random() % 10;
        if (roll < 5 && next < items.size()) {
            AStarHeap::Push(heap, &items[next]);
            ReferencePush(reference, &items[next]);
            ++next;
        } else if (roll < 9 && !heap.empty()) {
            EXPECT_EQ(heap.front(), reference.front());
            AStarHeap::Pop(heap);
            Item* last = reference.back();
            reference.pop_back();
            if (!reference.empty())
                ReferenceSift(reference, 0, reference.size(), last);
        } else if (!heap.empty()) {
            // An erase in the middle, then the rebuild.
            const std::size_t at = random() % heap.size();
            heap.erase(heap.begin() + static_cast<std::ptrdiff_t>(at));
            reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(at));
            AStarHeap::Make(heap);
            for (std::size_t i = reference.size() / 2; i-- > 0;)
                ReferenceSift(reference, i, reference.size(), reference[i]);
        }
        ASSERT_EQ(heap, reference) << "operation " << op;
    }
}

TEST(AStarSearch, AStartThatIsTheGoalSucceedsAtOnceWithAnEmptySolution)
{
    ToyGraph graph(3);
    graph.Link(0, 1, 1.0f);
    Search search;
    search.SetStartAndGoal(GraphState{0, &graph}, GraphState{0, &graph});
    EXPECT_EQ(search.Step(), Search::kSucceeded);
    EXPECT_EQ(search.GetStepCount(), 1);
    EXPECT_EQ(search.GetStartNode()->child, nullptr);
    EXPECT_EQ(SolutionPath(search), (std::vector<int>{0}));
    search.FreeSolutionNodes();
    EXPECT_EQ(search.GetAllocatedNodeCount(), 0);
}

// One open node for state 2 after node 1's expansion: g and parent tell which path holds it.
TEST(AStarSearch, AnOpenNodeIsKeptWhenNotWorseAndReplacedWhenWorse)
{
    struct Case {
        float costVia1;
        float expectedG;
        int expectedParent;
    };
    for (const Case& c : {Case{2.0f, 3.0f, 0}, Case{3.0f, 3.0f, 0}, Case{1.0f, 2.0f, 1}}) {
        // 0 -> 2 costs 3; 0 -> 1 -> 2 costs 1 + costVia1.
        ToyGraph graph(4);
        graph.estimate = {0, 0, 5, 0};
        graph.Link(0, 1, 1.0f);
        graph.Link(0, 2, 3.0f);
        graph.Link(1, 2, c.costVia1);
        Search search;
        search.SetStartAndGoal(GraphState{0, &graph}, GraphState{3, &graph});
        ASSERT_EQ(search.Step(), Search::kSearching);
        ASSERT_EQ(search.Step(), Search::kSearching); // node 1
        int copies = 0;
        for (const auto* node : search.GetOpenNodes())
            if (node->state.node == 2) {
                ++copies;
                EXPECT_FLOAT_EQ(node->g, c.expectedG);
                EXPECT_EQ(node->parent->state.node, c.expectedParent);
            }
        EXPECT_EQ(copies, 1);
        // The start and node 1 closed, node 2 open, and the goal.
        EXPECT_EQ(search.GetAllocatedNodeCount(), 4);
    }
}

TEST(AStarSearch, AClosedNodeReachedMoreCheaplyIsReopened)
{
    // 0 -> 1 -> 3 costs 6, 0 -> 2 -> 3 costs 2; the estimate sends the search through 1 first.
    ToyGraph graph(5);
    graph.estimate = {0, 0, 10, 0, 0};
    graph.Link(0, 1, 1.0f);
    graph.Link(0, 2, 1.0f);
    graph.Link(1, 3, 5.0f);
    graph.Link(2, 3, 1.0f);
    graph.Link(3, 4, 100.0f);
    Search search;
    EXPECT_EQ(RunToEnd(search, graph, 0, 4), Search::kSucceeded);
    EXPECT_EQ(graph.expanded, (std::vector<int>{0, 1, 3, 2, 3}));
    EXPECT_EQ(SolutionPath(search), (std::vector<int>{0, 2, 3, 4}));
    EXPECT_FLOAT_EQ(search.GetGoalNode()->parent->g, 2.0f);
}

// Node 3 is first reached along 0-1-2-3 and expanded (4 waits with a high estimate), then
// reached more cheaply through 5. Expanded again from there it offers 6, not 4, so the old
// open node 4 keeps 3 as its parent; 6 takes the slot the first node of 3 would have left.
// 4 then leads to the goal: the path must run through 3 as it now is.
TEST(AStarSearch, NodesReachedThroughAReopenedNodeKeepAValidPath)
{
    ToyGraph graph(8);
    enum { S, A, A2, M, D, Q, X, G };
    graph.estimate = {0, 0, 0, 0, 10, 5, 0, 0};
    graph.Link(S, A, 1);
    graph.Link(A, A2, 1);
    graph.Link(A2, M, 1);
    graph.Link(M, D, 1);
    graph.Link(S, Q, 1);
    graph.Link(Q, M, 1);
    graph.Link(M, X, 1);
    graph.Link(D, G, 1);
    graph.skip = [](int node, int parent, int to) {
        return node == M && ((parent == Q && to == D) || (parent != Q && to == X));
    };
    Search search;
    ASSERT_EQ(RunToEnd(search, graph, S, G), Search::kSucceeded);
    EXPECT_EQ(graph.expanded, (std::vector<int>{S, A, A2, M, Q, M, X, D}));
    const std::vector<int> path = SolutionPath(search);
    EXPECT_EQ(path, (std::vector<int>{S, Q, M, D, G}));
    for (std::size_t i = 1; i < path.size(); ++i)
        EXPECT_FALSE(std::isinf(graph.Cost(path[i - 1], path[i]))) << path[i - 1] << " -> " << path[i];
    search.FreeSolutionNodes();
    EXPECT_EQ(search.GetAllocatedNodeCount(), 0);
}

TEST(AStarSearch, StepsAfterTheEndChangeNothing)
{
    for (const int goal : {2, 3}) {
        ToyGraph graph(4);
        graph.Link(0, 1, 1.0f);
        graph.Link(1, 2, 1.0f);
        Search search;
        const int code = RunToEnd(search, graph, 0, goal);
        EXPECT_EQ(code, goal == 2 ? Search::kSucceeded : Search::kFailed);
        const int steps = search.GetStepCount();
        const int held = search.GetAllocatedNodeCount();
        const auto* start = search.GetStartNode();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(search.Step(), code);
        EXPECT_EQ(search.GetStepCount(), steps);
        EXPECT_EQ(search.GetAllocatedNodeCount(), held);
        EXPECT_EQ(search.GetStartNode(), start);
    }
}

TEST(AStarSearch, ACancelledSearchFreesEveryNodeAndFails)
{
    ToyGraph graph(6);
    for (int n = 1; n < 5; ++n)
        graph.Link(0, n, 1.0f);
    Search search;
    search.SetStartAndGoal(GraphState{0, &graph}, GraphState{5, &graph});
    ASSERT_EQ(search.Step(), Search::kSearching);
    ASSERT_FALSE(search.GetOpenNodes().empty());
    search.CancelSearch();
    EXPECT_EQ(search.Step(), Search::kFailed);
    EXPECT_EQ(search.GetAllocatedNodeCount(), 0);
    EXPECT_TRUE(search.GetOpenNodes().empty());
    EXPECT_EQ(search.GetClosedCount(), 0u);
    EXPECT_EQ(search.GetStepCount(), 1);
}

TEST(AStarSearch, AFullPoolRefusesSuccessorsAndTheStepGoesOn)
{
    ToyGraph graph(7);
    for (int n = 1; n <= 5; ++n)
        graph.Link(0, n, 1.0f);
    Search search(4); // the start and the goal leave room for two
    search.SetStartAndGoal(GraphState{0, &graph}, GraphState{6, &graph});
    EXPECT_EQ(search.Step(), Search::kSearching);
    EXPECT_EQ(graph.added, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(search.GetOpenNodes().size(), 2u);
    EXPECT_EQ(search.GetAllocatedNodeCount(), 4);
}

TEST(AStarSearch, ThePoolIsEmptyAfterEveryWayOut)
{
    struct Case {
        const char* name;
        int goal;
        int failAt;
        bool cancel;
        int expected;
    };
    const Case cases[] = {
        {"found", 4, -1, false, Search::kSucceeded},
        {"start is the goal", 0, -1, false, Search::kSucceeded},
        {"open list empty", 5, -1, false, Search::kFailed},
        {"cancelled", 4, -1, true, Search::kFailed},
        {"out of memory", 4, 2, false, Search::kOutOfMemory},
    };
    for (const Case& c : cases) {
        ToyGraph graph(6);
        graph.Link(0, 1, 1.0f);
        graph.Link(0, 2, 1.0f);
        graph.Link(1, 3, 1.0f);
        graph.Link(2, 3, 1.0f);
        graph.Link(3, 4, 1.0f);
        graph.estimate = {0, 0, 0, 0, 0, 0};
        graph.failAt = c.failAt;
        Search search;
        search.SetStartAndGoal(GraphState{0, &graph}, GraphState{c.goal, &graph});
        if (c.cancel)
            search.CancelSearch();
        int code = Search::kSearching;
        while (code == Search::kSearching)
            code = search.Step();
        EXPECT_EQ(code, c.expected) << c.name;
        if (code == Search::kSucceeded)
            search.FreeSolutionNodes();
        EXPECT_EQ(search.GetAllocatedNodeCount(), 0) << c.name;
    }
}

TEST(AStarSearch, TheDriverReadsTheSolutionAndStopsAtItsStepLimit)
{
    // A chain 0 -> 1 -> ... with the goal at its end, and one without an end.
    ToyGraph chain(12);
    for (int n = 0; n < 11; ++n)
        chain.Link(n, n + 1, 1.0f);
    const auto found = Brio::RunAStarSearch(GraphState{0, &chain}, GraphState{11, &chain});
    EXPECT_EQ(found.code, Search::kSucceeded);
    EXPECT_EQ(found.steps, 12);
    ASSERT_EQ(found.solution.size(), 11u);
    EXPECT_EQ(found.solution.front().node, 1);
    EXPECT_EQ(found.solution.back().node, 11);

    const auto limited = Brio::RunAStarSearch(GraphState{0, &chain}, GraphState{11, &chain}, 100, 5);
    EXPECT_EQ(limited.code, Search::kFailed);
    EXPECT_EQ(limited.steps, 5);
    EXPECT_TRUE(limited.solution.empty());
}

TEST(AStarNodePool, SlotsAreTakenInOrderAndAReturnedSlotComesBackFirst)
{
    using Pool = Brio::AStarNodePool<Brio::AStarNode<GraphState>>;
    Pool pool(3);
    auto* a = pool.Take();
    auto* b = pool.Take();
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(a->state.node, 0); // zero-filled
    auto* c = pool.Take();
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.GetTakenCount(), 3);
    pool.Return(b);
    a->child = c;
    EXPECT_EQ(pool.Take(), b);
    pool.Return(a);
    EXPECT_EQ(pool.Take(), a);
    EXPECT_EQ(a->child, nullptr); // links are cleared when taken
    EXPECT_EQ(pool.GetTakenCount(), 3);
    EXPECT_EQ(pool.GetPeakTakenCount(), 3);
}

} // namespace
