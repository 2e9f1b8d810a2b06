#pragma once
// A best-first (A*) search over a small puzzle state, driven one step at a time by its caller.
// The hint buttons of the puzzle minigames build one per request, run it to its end inside the
// click and read the moves off the solution. Nodes come from a pool made once per search
// object, so a search never allocates per node.
//
// The state is held by value in the nodes and must be trivially copyable. It provides:
//   float GoalDistanceEstimate(const State& goal) const;
//   bool IsGoal(State& goal) const;      // may write into the goal node's state
//   bool GetSuccessors(AStarSearch<State>& search, const State* parent) const;
//                                        // AddSuccessor once per successor; false: out of memory
//   float GetCost(const State& successor) const;
//   bool IsSameState(const State& other) const;
// and may provide
//   Key SearchKey() const;               // a small trivially copyable value with ==, equal
//                                        // exactly when IsSameState holds
// with which the open and closed lists are searched through keys kept beside their nodes
// instead of through the nodes themselves: the same searches, on far less memory.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Brio {

template <class State>
struct AStarNode {
    AStarNode* parent;
    AStarNode* child; // towards the goal, set along the solution only
    float g;          // cost from the start
    float h;          // estimate to the goal
    float f;          // g + h
    State state;
};

// A fixed number of node slots made in one block, each either on the free list or on the used
// list; taking and returning a slot are constant-time list operations. The free list starts as
// every slot in address order; a returned slot goes to its front. A slot reads as zeros until
// first taken: it is cleared then rather than with the whole block, so a search pays for the
// slots it uses, not for the pool's capacity.
template <class Node>
class AStarNodePool {
public:
    static constexpr int kDefaultCapacity = 10000;

    explicit AStarNodePool(int capacity = kDefaultCapacity)
        : mCapacity(std::max(capacity, 0)),
          mBlock(new unsigned char[sizeof(Node) * static_cast<std::size_t>(mCapacity)]),
          mNodes(reinterpret_cast<Node*>(mBlock.get())), mLinks(new Links[static_cast<std::size_t>(mCapacity)])
    {
        static_assert(std::is_trivially_copyable<Node>::value, "pool slots are cleared as plain bytes");
        static_assert(alignof(Node) <= alignof(std::max_align_t), "the block is aligned for any node");
    }
    AStarNodePool(const AStarNodePool&) = delete;
    AStarNodePool& operator=(const AStarNodePool&) = delete;

    // The first free slot, moved to the front of the used list; null when none is free. Its
    // links to other nodes are cleared, so a reused slot never carries a stale solution link.
    Node* Take()
    {
        int index = mFirstReturned;
        if (index != kNone) {
            Unlink(index, mFirstReturned);
        } else if (mUntouched < mCapacity) {
            index = mUntouched++;
            std::memset(static_cast<void*>(mNodes + index), 0, sizeof(Node));
        } else {
            return nullptr;
        }
        PushFront(index, mFirstUsed);
        ++mTaken;
        mPeak = std::max(mPeak, mTaken);
        Node& node = mNodes[index];
        node.parent = nullptr;
        node.child = nullptr;
        return &node;
    }

    // Back to the front of the free list.
    void Return(Node* node)
    {
        const int index = IndexOf(node);
        --mTaken;
        Unlink(index, mFirstUsed);
        PushFront(index, mFirstReturned);
    }

    int GetCapacity() const { return mCapacity; }
    // The slot's place in the block, 0 to capacity - 1.
    int IndexOf(const Node* node) const { return static_cast<int>(node - mNodes); }
    // Slots taken and not yet returned, and the most ever taken at once.
    int GetTakenCount() const { return mTaken; }
    int GetPeakTakenCount() const { return mPeak; }

private:
    static constexpr int kNone = -1;
    struct Links {
        int previous;
        int next;
    };

    void Unlink(int index, int& head)
    {
        const Links links = mLinks[index];
        if (links.previous != kNone)
            mLinks[links.previous].next = links.next;
        else
            head = links.next;
        if (links.next != kNone)
            mLinks[links.next].previous = links.previous;
    }

    void PushFront(int index, int& head)
    {
        mLinks[index] = Links{kNone, head};
        if (head != kNone)
            mLinks[head].previous = index;
        head = index;
    }

    // The free list: the returned slots, then the slots from mUntouched on in address order.
    int mFirstReturned = kNone;
    int mUntouched = 0;
    int mFirstUsed = kNone;
    int mCapacity;
    int mTaken = 0;
    int mPeak = 0;
    std::unique_ptr<unsigned char[]> mBlock;
    Node* mNodes;
    std::unique_ptr<Links[]> mLinks;
};

// The open list's heap: the front (index 0) holds the smallest f, the children of index i are
// 2i + 1 and 2i + 2. These rules alone decide the order among equal f.
namespace AStarHeap {

// Places value at the hole and moves it up while the parent's f is strictly greater, not above
// top.
template <class Node>
void PlaceUpwards(std::vector<Node*>& heap, std::size_t hole, std::size_t top, Node* value)
{
    while (hole > top) {
        const std::size_t parent = (hole - 1) / 2;
        if (!(heap[parent]->f > value->f))
            break;
        heap[hole] = heap[parent];
        hole = parent;
    }
    heap[hole] = value;
}

// Moves the hole at index hole down to a leaf of the first size entries, each level into the
// right child unless its f is strictly greater than the left child's; a hole whose only child
// is the last entry takes it. Then places value from there upwards, not above the start.
template <class Node>
void Resettle(std::vector<Node*>& heap, std::size_t hole, std::size_t size, Node* value)
{
    const std::size_t top = hole;
    std::size_t child = 2 * hole + 2;
    while (child < size) {
        if (heap[child]->f > heap[child - 1]->f)
            --child;
        heap[hole] = heap[child];
        hole = child;
        child = 2 * child + 2;
    }
    if (child == size) {
        heap[hole] = heap[size - 1];
        hole = size - 1;
    }
    PlaceUpwards(heap, hole, top, value);
}

template <class Node>
void Push(std::vector<Node*>& heap, Node* node)
{
    heap.push_back(node);
    PlaceUpwards(heap, heap.size() - 1, 0, node);
}

// Removes the front.
template <class Node>
void Pop(std::vector<Node*>& heap)
{
    Node* last = heap.back();
    heap.pop_back();
    if (!heap.empty())
        Resettle(heap, 0, heap.size(), last);
}

template <class Node>
void Make(std::vector<Node*>& heap)
{
    for (std::size_t i = heap.size() / 2; i-- > 0;)
        Resettle(heap, i, heap.size(), heap[i]);
}

} // namespace AStarHeap

// Whether a state gives a search key, and its type.
template <class State, class = void>
struct AStarSearchKey {
    static constexpr bool kKeyed = false;
    using Key = char;
};

template <class State>
struct AStarSearchKey<State, std::void_t<decltype(std::declval<const State&>().SearchKey())>> {
    static constexpr bool kKeyed = true;
    using Key = decltype(std::declval<const State&>().SearchKey());
    static_assert(std::is_trivially_copyable<Key>::value, "search keys are kept as plain values");
};

template <class State>
class AStarSearch {
public:
    static_assert(std::is_trivially_copyable<State>::value, "search states are copied as plain bytes");

    using Node = AStarNode<State>;
    using Pool = AStarNodePool<Node>;
    static constexpr bool kKeyed = AStarSearchKey<State>::kKeyed;
    using Key = typename AStarSearchKey<State>::Key;

    // Search state codes.
    static constexpr int kNotStarted = 0;
    static constexpr int kSearching = 1;
    static constexpr int kSucceeded = 2;
    static constexpr int kFailed = 3; // the open list ran empty, or the search was cancelled
    static constexpr int kOutOfMemory = 4;

    explicit AStarSearch(int poolCapacity = Pool::kDefaultCapacity) : mPool(poolCapacity)
    {
        mOpen.reserve(kListReserve);
        mClosed.reserve(kListReserve);
        mSuccessors.reserve(kListReserve);
        if constexpr (kKeyed) {
            mOpenKeys.reserve(kListReserve);
            mOpenKeyNodes.reserve(kListReserve);
            mClosedKeys.reserve(kListReserve);
            mOpenKeyAt.reset(new int[static_cast<std::size_t>(mPool.GetCapacity())]);
        }
    }
    AStarSearch(const AStarSearch&) = delete;
    AStarSearch& operator=(const AStarSearch&) = delete;

    // Starts the search; once per search object. False, with the search failed, when the pool
    // cannot hold the start and the goal.
    bool SetStartAndGoal(const State& start, const State& goal)
    {
        mCancelRequest = false;
        mStart = mPool.Take();
        mGoal = mPool.Take();
        if (!mStart || !mGoal) {
            if (mStart)
                mPool.Return(mStart);
            if (mGoal)
                mPool.Return(mGoal);
            mStart = mGoal = nullptr;
            mState = kFailed;
            return false;
        }
        mStart->state = start;
        mGoal->state = goal;
        mState = kSearching;
        mStart->g = 0.0f;
        mStart->h = mStart->state.GoalDistanceEstimate(mGoal->state);
        mStart->f = mStart->g + mStart->h;
        OpenPush(mStart);
        mSteps = 0;
        return true;
    }

    // One expansion; the search state code.
    int Step()
    {
        if (mState == kSucceeded || mState == kFailed)
            return mState;
        if (mOpen.empty() || mCancelRequest) {
            FreeAllNodes();
            mState = kFailed;
            return mState;
        }
        ++mSteps;

        Node* node = mOpen.front();
        AStarHeap::Pop(mOpen);
        ForgetOpenKey(node);

        if (node->state.IsGoal(mGoal->state)) {
            mGoal->parent = node->parent;
            if (!node->state.IsSameState(mStart->state)) {
                // The goal node takes the place of the node that reached it.
                mPool.Return(node);
                Node* child = mGoal;
                for (Node* parent = mGoal->parent; parent; parent = parent->parent) {
                    parent->child = child;
                    child = parent;
                    if (parent == mStart)
                        break;
                }
            }
            FreeNodesOffSolution();
            mState = kSucceeded;
            return mState;
        }

        mSuccessors.clear();
        if (!node->state.GetSuccessors(*this, node->parent ? &node->parent->state : nullptr)) {
            for (Node* successor : mSuccessors)
                mPool.Return(successor);
            mSuccessors.clear();
            mPool.Return(node);
            FreeAllNodes();
            mState = kOutOfMemory;
            return mState;
        }

        for (Node* successor : mSuccessors) {
            const float g = node->g + node->state.GetCost(successor->state);
            Node* onOpen = FindOnOpen(successor->state);
            if (onOpen && onOpen->g <= g) {
                mPool.Return(successor);
                continue;
            }
            const std::ptrdiff_t onClosed = FindOnClosed(successor->state);
            if (onClosed >= 0 && mClosed[static_cast<std::size_t>(onClosed)]->g <= g) {
                mPool.Return(successor);
                continue;
            }
            // A state met again on a cheaper path keeps its node, so the nodes reached through
            // it keep a live parent; the new node goes back to the pool instead.
            Node* reached = successor;
            if (onClosed >= 0) {
                reached = mClosed[static_cast<std::size_t>(onClosed)];
                EraseClosed(static_cast<std::size_t>(onClosed));
            }
            if (onOpen) {
                mOpen.erase(std::find(mOpen.begin(), mOpen.end(), onOpen));
                AStarHeap::Make(mOpen);
                ForgetOpenKey(onOpen);
                if (reached == successor)
                    reached = onOpen;
                else
                    mPool.Return(onOpen);
            }
            if (reached != successor) {
                reached->state = successor->state;
                mPool.Return(successor);
            }
            reached->parent = node;
            reached->g = g;
            reached->h = reached->state.GoalDistanceEstimate(mGoal->state);
            reached->f = reached->g + reached->h;
            OpenPush(reached);
        }
        mClosed.push_back(node);
        if constexpr (kKeyed)
            mClosedKeys.push_back(node->state.SearchKey());
        return mState;
    }

    // A node from the pool holding a copy of the state, for this step's successors; false,
    // with nothing added, when the pool is exhausted.
    bool AddSuccessor(const State& state)
    {
        Node* node = mPool.Take();
        if (!node)
            return false;
        node->state = state;
        mSuccessors.push_back(node);
        return true;
    }

    // Returns the solution's nodes, read from the start node, to the pool.
    void FreeSolutionNodes()
    {
        if (!mStart)
            return;
        Node* node = mStart;
        while (node->child) {
            Node* next = node->child;
            mPool.Return(node);
            node = next;
        }
        mPool.Return(node);
        // A start that was the goal has no child: the goal node goes as well.
        if (node != mGoal)
            mPool.Return(mGoal);
        mStart = mGoal = nullptr;
    }

    // The next step ends the search as failed.
    void CancelSearch() { mCancelRequest = true; }

    int GetState() const { return mState; }
    int GetStepCount() const { return mSteps; }
    int GetAllocatedNodeCount() const { return mPool.GetTakenCount(); }
    int GetPeakNodeCount() const { return mPool.GetPeakTakenCount(); }
    int GetPoolCapacity() const { return mPool.GetCapacity(); }
    // The solution is read from here along the child links, until FreeSolutionNodes.
    const Node* GetStartNode() const { return mStart; }
    const Node* GetGoalNode() const { return mGoal; }
    const std::vector<Node*>& GetOpenList() const { return mOpen; }
    const std::vector<Node*>& GetClosedList() const { return mClosed; }

private:
    // Room the lists start with, so that a small search does not grow them step by step.
    static constexpr std::size_t kListReserve = 64;

    // The first place of the key in the keys, or -1.
    static std::ptrdiff_t FindKey(const std::vector<Key>& keys, const Key& key)
    {
        std::size_t start = 0;
        if constexpr (std::is_integral<Key>::value) {
            // Whole keys are counted block by block without a branch per key, which the
            // compiler does many at a time, up to the block that holds the key.
            constexpr std::size_t kBlock = 64;
            const Key* const data = keys.data();
            const std::size_t blocks = keys.size() / kBlock * kBlock;
            for (; start < blocks; start += kBlock) {
                unsigned hits = 0;
                for (std::size_t j = 0; j < kBlock; ++j)
                    hits += data[start + j] == key;
                if (hits != 0)
                    break;
            }
        }
        for (std::size_t i = start; i < keys.size(); ++i)
            if (keys[i] == key)
                return static_cast<std::ptrdiff_t>(i);
        return -1;
    }

    // The open list's node of the state, or null; the open list never holds a state twice.
    Node* FindOnOpen(const State& state) const
    {
        if constexpr (kKeyed) {
            const std::ptrdiff_t at = FindKey(mOpenKeys, state.SearchKey());
            if (at >= 0)
                return mOpenKeyNodes[static_cast<std::size_t>(at)];
        } else {
            for (Node* node : mOpen)
                if (node->state.IsSameState(state))
                    return node;
        }
        return nullptr;
    }

    // The place of the first node of the closed list with the state, or -1.
    std::ptrdiff_t FindOnClosed(const State& state) const
    {
        if constexpr (kKeyed) {
            return FindKey(mClosedKeys, state.SearchKey());
        } else {
            for (std::size_t i = 0; i < mClosed.size(); ++i)
                if (mClosed[i]->state.IsSameState(state))
                    return static_cast<std::ptrdiff_t>(i);
        }
        return -1;
    }

    void EraseClosed(std::size_t at)
    {
        mClosed.erase(mClosed.begin() + static_cast<std::ptrdiff_t>(at));
        if constexpr (kKeyed)
            mClosedKeys.erase(mClosedKeys.begin() + static_cast<std::ptrdiff_t>(at));
    }

    void OpenPush(Node* node)
    {
        AStarHeap::Push(mOpen, node);
        if constexpr (kKeyed) {
            mOpenKeyAt[mPool.IndexOf(node)] = static_cast<int>(mOpenKeys.size());
            mOpenKeys.push_back(node->state.SearchKey());
            mOpenKeyNodes.push_back(node);
        }
    }

    // Drops the key of a node taken off the open list.
    void ForgetOpenKey(Node* node)
    {
        if constexpr (kKeyed) {
            const auto at = static_cast<std::size_t>(mOpenKeyAt[mPool.IndexOf(node)]);
            mOpenKeys[at] = mOpenKeys.back();
            mOpenKeyNodes[at] = mOpenKeyNodes.back();
            mOpenKeyAt[mPool.IndexOf(mOpenKeyNodes[at])] = static_cast<int>(at);
            mOpenKeys.pop_back();
            mOpenKeyNodes.pop_back();
        }
    }

    void FreeAllNodes()
    {
        for (Node* node : mOpen)
            mPool.Return(node);
        for (Node* node : mClosed)
            mPool.Return(node);
        ClearLists();
        if (mGoal)
            mPool.Return(mGoal);
        mStart = mGoal = nullptr;
    }

    void FreeNodesOffSolution()
    {
        for (Node* node : mOpen)
            if (!node->child)
                mPool.Return(node);
        for (Node* node : mClosed)
            if (!node->child)
                mPool.Return(node);
        ClearLists();
    }

    void ClearLists()
    {
        mOpen.clear();
        mClosed.clear();
        mOpenKeys.clear();
        mOpenKeyNodes.clear();
        mClosedKeys.clear();
    }

    std::vector<Node*> mOpen;
    std::vector<Node*> mClosed;
    std::vector<Node*> mSuccessors;
    int mState = kNotStarted;
    int mSteps = 0;
    Node* mStart = nullptr;
    Node* mGoal = nullptr;
    Pool mPool;
    bool mCancelRequest = false;
    // With a search key: the open list's keys in no order with their nodes, each node's place
    // among them (by pool slot), and the closed list's keys in its order.
    std::vector<Key> mOpenKeys;
    std::vector<Node*> mOpenKeyNodes;
    std::unique_ptr<int[]> mOpenKeyAt;
    std::vector<Key> mClosedKeys;
};

// The step limit of the hint solvers' driver.
constexpr int kAStarStepLimit = 1000000;

template <class State>
struct AStarOutcome {
    int code = 0;      // the search's final state code
    int steps = 0;     // expansions made
    int peakNodes = 0; // the most nodes held at once
    std::vector<State> solution; // the second node of the solution up to the goal
};

// Runs a fresh search to its end as the hint solvers do: steps while it searches, the cancel
// request set when the step count reaches the limit, the solution's states read on success
// and its nodes freed.
template <class State>
AStarOutcome<State> RunAStarSearch(const State& start, const State& goal,
                                   int poolCapacity = AStarNodePool<AStarNode<State>>::kDefaultCapacity,
                                   int stepLimit = kAStarStepLimit)
{
    AStarOutcome<State> outcome;
    const auto search = std::make_unique<AStarSearch<State>>(poolCapacity);
    search->SetStartAndGoal(start, goal);
    int code = search->GetState();
    while (code == AStarSearch<State>::kSearching) {
        code = search->Step();
        if (search->GetStepCount() == stepLimit)
            search->CancelSearch();
    }
    outcome.code = code;
    outcome.steps = search->GetStepCount();
    outcome.peakNodes = search->GetPeakNodeCount();
    if (code == AStarSearch<State>::kSucceeded) {
        for (const auto* node = search->GetStartNode(); node->child; node = node->child)
            outcome.solution.push_back(node->child->state);
        search->FreeSolutionNodes();
    }
    return outcome;
}

} // namespace Brio
