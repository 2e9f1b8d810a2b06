#pragma once
// A best-first (A*) search over a small puzzle state, driven one step at a time by its caller.
// The hint buttons of the puzzle minigames build one per request, run it to its end inside the
// click and read the moves off the solution. Nodes come from a pool made once per search
// object, so a search never allocates per node.
//
// The state is held by value in the nodes and must be trivially copyable. It provides:
//   float GoalDistanceEstimate(const State& goal) const;  // finite
//   bool IsGoal(State& goal) const;      // may write into the goal node's state
//   bool GetSuccessors(AStarSearch<State>& search, const State* parent) const;
//                                        // AddSuccessor once per successor; false: out of memory
//   float GetCost(const State& successor) const;        // finite, never negative
//   bool IsSameState(const State& other) const;
// and may provide
//   Key SearchKey() const;               // a small trivially copyable value with ==, equal
//                                        // exactly when IsSameState holds: an integer, or a
//                                        // type with std::uint64_t Hash() const
//   static std::size_t SearchKeyCount(); // with an integer key: every key is below it
// with which a state is found among the nodes held in constant time, instead of by comparing
// it with every node held: the same searches. The key count, where the states are few, makes
// that a table indexed by key; without it, it is a hash table of the keys.
//
// A state is held by one node at most, on the open or on the closed list. A successor with the
// state of the node being expanded is left out: it cannot be reached more cheaply than that
// node itself.

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// A fixed number of node slots made in one block, each taken or on the free list; taking and
// returning a slot are constant-time list operations. The free list starts as every slot in
// address order; a returned slot goes to its front. Take hands out a slot cleared to zeros
// when first taken, not with the whole block, so a search pays for the slots it uses, not for
// the pool's capacity. The block may hold extra bytes for its owner, after the slots.
template <class Node>
class AStarNodePool {
public:
    static constexpr int kDefaultCapacity = 10000;

    explicit AStarNodePool(int capacity = kDefaultCapacity, std::size_t extraBytes = 0)
        : mCapacity(std::max(capacity, 0)), mBlock(new unsigned char[ExtraOffset(mCapacity) + extraBytes]),
          mNodes(reinterpret_cast<Node*>(mBlock.get())),
          mNext(reinterpret_cast<int*>(mBlock.get() + sizeof(Node) * static_cast<std::size_t>(mCapacity)))
    {
        static_assert(std::is_trivially_copyable<Node>::value, "pool slots are cleared as plain bytes");
        static_assert(alignof(Node) <= alignof(std::max_align_t), "the block is aligned for any node");
        static_assert(sizeof(Node) % alignof(int) == 0, "the links follow the nodes, aligned");
    }
    AStarNodePool(const AStarNodePool&) = delete;
    AStarNodePool& operator=(const AStarNodePool&) = delete;

    // The first free slot; null when none is free. Its links to other nodes are cleared, so a
    // reused slot never carries a stale solution link.
    Node* Take()
    {
        int index = mFirstReturned;
        if (index != kNone) {
            mFirstReturned = mNext[index];
        } else if (mUntouched < mCapacity) {
            index = mUntouched++;
            std::memset(static_cast<void*>(mNodes + index), 0, sizeof(Node));
        } else {
            return nullptr;
        }
        ++mTaken;
        mPeak = std::max(mPeak, mTaken);
        Node& node = mNodes[index];
        node.parent = nullptr;
        node.child = nullptr;
        return &node;
    }

    // Takes the first free slot, of which there must be one, without clearing it: the caller
    // writes every member. Its place in the block.
    int TakeUncleared()
    {
        int index = mFirstReturned;
        if (index != kNone)
            mFirstReturned = mNext[index];
        else
            index = mUntouched++;
        ++mTaken;
        return index;
    }

    // Counts the slots taken and that many more towards the peak: the successors of a step,
    // before it knows which of them it keeps.
    void CountPeak(int more) { mPeak = std::max(mPeak, mTaken + more); }

    // Back to the front of the free list: a node, or the slot at a place in the block.
    void Return(Node* node) { ReturnAt(IndexOf(node)); }
    void ReturnAt(int index)
    {
        --mTaken;
        mNext[index] = mFirstReturned;
        mFirstReturned = index;
    }

    int GetCapacity() const { return mCapacity; }
    // The slot's place in the block, 0 to capacity - 1, and the slot at a place.
    int IndexOf(const Node* node) const { return static_cast<int>(node - mNodes); }
    Node* At(int index) const { return mNodes + index; }
    // The extra bytes, aligned as the block is.
    unsigned char* Extra() const { return mBlock.get() + ExtraOffset(mCapacity); }
    // Slots taken and not yet returned, and the most ever taken at once.
    int GetTakenCount() const { return mTaken; }
    int GetPeakTakenCount() const { return mPeak; }

private:
    static constexpr int kNone = -1;

    static std::size_t ExtraOffset(int capacity)
    {
        const std::size_t used = (sizeof(Node) + sizeof(int)) * static_cast<std::size_t>(capacity);
        constexpr std::size_t align = alignof(std::max_align_t);
        return (used + align - 1) / align * align;
    }

    // The free list: the returned slots, then the slots from mUntouched on in address order.
    int mFirstReturned = kNone;
    int mUntouched = 0;
    int mCapacity;
    int mTaken = 0;
    int mPeak = 0;
    // The nodes, then each returned slot's next on the free list.
    std::unique_ptr<unsigned char[]> mBlock;
    Node* mNodes;
    int* mNext;
};

// A list of at most a fixed number of entries in memory it is given: the open and closed lists
// and the successors of a search, which the pool's size bounds.
template <class Entry>
class AStarList {
public:
    AStarList() = default;
    explicit AStarList(Entry* storage) : mData(storage) {}

    std::size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    Entry& operator[](std::size_t i) { return mData[i]; }
    const Entry& operator[](std::size_t i) const { return mData[i]; }
    Entry& front() { return mData[0]; }
    Entry& back() { return mData[mSize - 1]; }
    Entry* begin() { return mData; }
    Entry* end() { return mData + mSize; }
    const Entry* begin() const { return mData; }
    const Entry* end() const { return mData + mSize; }
    void push_back(const Entry& entry) { mData[mSize++] = entry; }
    void pop_back() { --mSize; }
    void clear() { mSize = 0; }
    // The entries after it move one place down.
    void erase(Entry* at)
    {
        std::copy(at + 1, end(), at);
        --mSize;
    }

private:
    Entry* mData = nullptr;
    std::size_t mSize = 0;
};

// The open list's heap: the front (index 0) holds the smallest f, the children of index i are
// 2i + 1 and 2i + 2. These rules alone decide the order among equal f. The list is a vector or
// an AStarList; an entry is a pointer to something with a member f, or a value with one.
namespace AStarHeap {

// An entry may give its f as an order key instead: an unsigned integer that orders and equals as
// its f does.
template <class Entry, class = void>
struct HasOrderKey : std::false_type {
};
template <class Entry>
struct HasOrderKey<Entry, std::void_t<decltype(std::declval<const Entry&>().OrderKey())>> : std::true_type {
};

template <class Entry>
auto KeyOf(const Entry& entry)
{
    if constexpr (std::is_pointer<Entry>::value)
        return entry->f;
    else if constexpr (HasOrderKey<Entry>::value)
        return entry.OrderKey();
    else
        return entry.f;
}

// Places value at the hole and moves it up while the parent's f is strictly greater, not above
// top.
template <class List, class Entry>
void PlaceUpwards(List& heap, std::size_t hole, std::size_t top, Entry value)
{
    const auto f = KeyOf(value);
    while (hole > top) {
        const std::size_t parent = (hole - 1) / 2;
        if (!(KeyOf(heap[parent]) > f))
            break;
        heap[hole] = heap[parent];
        hole = parent;
    }
    heap[hole] = value;
}

// Fills the hole at index hole, whose subtrees within the first size entries are heaps, with
// value: the hole moves down level by level into the right child unless its f is strictly
// greater than the left child's (a hole whose only child is the last entry into that child),
// and value is placed as high on that path as no f above it is greater than its own.
//
// That is where moving the hole all the way down and then value up from there while its
// parent's f is strictly greater leaves it: along the path the f never decrease, so going down
// stops where coming up would.
//
// Inlined always, as Push and Pop are: the search's step pops once per expansion and pushes every
// successor it keeps, and as calls both cost it measurably.
template <class List, class Entry>
__attribute__((always_inline)) inline void Resettle(List& heap, std::size_t hole, std::size_t size, Entry value)
{
    const auto f = KeyOf(value);
    for (;;) {
        std::size_t child = 2 * hole + 2;
        if (child < size)
            // Without a branch: which child wins is as good as random.
            child -= static_cast<std::size_t>(KeyOf(heap[child]) > KeyOf(heap[child - 1]));
        else if (child == size)
            child = size - 1;
        else
            break;
        if (KeyOf(heap[child]) > f)
            break;
        heap[hole] = heap[child];
        hole = child;
    }
    heap[hole] = value;
}

template <class List, class Entry>
__attribute__((always_inline)) inline void Push(List& heap, Entry entry)
{
    std::size_t hole = heap.size();
    heap.push_back(entry);
    if (hole > 0 && KeyOf(heap[0]) > KeyOf(entry)) {
        // Below the front's f, so below every f on the way up: the whole path moves down one
        // place, with no more comparing.
        do {
            const std::size_t parent = (hole - 1) / 2;
            heap[hole] = heap[parent];
            hole = parent;
        } while (hole > 0);
        heap[0] = entry;
        return;
    }
    PlaceUpwards(heap, hole, 0, entry);
}

// Removes the front.
template <class List>
__attribute__((always_inline)) inline void Pop(List& heap)
{
    const auto last = heap.back();
    heap.pop_back();
    if (!heap.empty())
        Resettle(heap, 0, heap.size(), last);
}

template <class List>
void Make(List& heap)
{
    const std::size_t size = heap.size();
    for (std::size_t i = size / 2; i-- > 0;) {
        // Resettle's first level here: most entries stay where they are.
        std::size_t child = 2 * i + 2;
        if (child < size)
            child -= static_cast<std::size_t>(KeyOf(heap[child]) > KeyOf(heap[child - 1]));
        else
            child = size - 1;
        const auto value = heap[i];
        if (KeyOf(heap[child]) > KeyOf(value))
            continue;
        heap[i] = heap[child];
        Resettle(heap, child, size, value);
    }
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

// Whether a state's keys are counted (an integer key below a known count).
template <class State, class = void>
struct AStarKeyCounted : std::false_type {
};

template <class State>
struct AStarKeyCounted<State, std::void_t<decltype(State::SearchKeyCount())>> : std::true_type {
};

// The pool slot of the node that holds each state, by the state's key below a count: a table
// indexed by key, in memory it is given.
template <class Key>
class AStarKeyTable {
public:
    static constexpr int kNone = -1;

    AStarKeyTable() = default;
    AStarKeyTable(int* slots, std::size_t count) : mSlots(slots) { std::fill(slots, slots + count, kNone); }

    // The key's slot, kNone for a key met first now; the caller sets it.
    int& Get(const Key& key) { return mSlots[static_cast<std::size_t>(key)]; }

private:
    int* mSlots = nullptr;
};

// The pool slot of the node that holds each state, by the state's key: an open-addressing
// hash table that doubles when half full. A key stays until the table is cleared: a state
// once held keeps a node until the search ends, so the keys never outnumber the pool's slots.
template <class Key>
class AStarKeyIndex {
public:
    static constexpr int kNone = -1;

    // The key's slot, kNone for a key met first now; the caller sets it. Valid until the next
    // call.
    int& Get(const Key& key)
    {
        if (2 * (mCount + 1) > mEntries.size())
            Grow();
        for (std::size_t at = Home(key);; at = (at + 1) & mMask) {
            Entry& entry = mEntries[at];
            if (!entry.used) {
                entry.used = true;
                entry.key = key;
                entry.slot = kNone;
                ++mCount;
                return entry.slot;
            }
            if (entry.key == key)
                return entry.slot;
        }
    }

private:
    static constexpr std::size_t kFirstSize = 64;

    struct Entry {
        Key key;
        bool used;
        int slot;
    };

    static std::uint64_t Bits(const Key& key)
    {
        if constexpr (std::is_integral<Key>::value)
            return static_cast<std::uint64_t>(key);
        else
            return key.Hash();
    }

    // The top bits of the key's bits times the golden ratio, as many as the table needs.
    std::size_t Home(const Key& key) const
    {
        return static_cast<std::size_t>((Bits(key) * 0x9E3779B97F4A7C15ull) >> mShift);
    }

    void Grow()
    {
        std::vector<Entry> old;
        old.swap(mEntries);
        const std::size_t size = old.empty() ? kFirstSize : 2 * old.size();
        mEntries.assign(size, Entry{});
        mMask = size - 1;
        mShift = 64;
        for (std::size_t s = size; s > 1; s /= 2)
            --mShift;
        for (const Entry& entry : old) {
            if (!entry.used)
                continue;
            std::size_t at = Home(entry.key);
            while (mEntries[at].used)
                at = (at + 1) & mMask;
            mEntries[at] = entry;
        }
    }

    std::vector<Entry> mEntries;
    std::size_t mCount = 0;
    std::size_t mMask = 0;
    int mShift = 64;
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

    explicit AStarSearch(int poolCapacity = Pool::kDefaultCapacity)
        : mPool(poolCapacity, ExtraBytes(std::max(poolCapacity, 0)))
    {
        // Each list holds at most one entry per slot.
        unsigned char* at = mPool.Extra();
        mSuccessors = AStarList<State>(Carve<State>(at, mPool.GetCapacity()));
        at += SuccessorPadding(mPool.GetCapacity());
        mOpen = AStarList<OpenEntry>(Carve<OpenEntry>(at, mPool.GetCapacity()));
        mSlots = Carve<SlotInfo>(at, mPool.GetCapacity());
        mClosed = AStarList<int>(Carve<int>(at, mPool.GetCapacity()));
        if constexpr (kCounted)
            mIndex = Index(Carve<int>(at, KeyCount()), KeyCount());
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
        if constexpr (kKeyed)
            mIndex.Get(mStart->state.SearchKey()) = mPool.IndexOf(mStart);
        OpenPush(mPool.IndexOf(mStart), mStart->f);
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

        const int slot = mOpen.front().Slot();
        Node* node = mPool.At(slot);
        AStarHeap::Pop(mOpen);
        mSlots[slot].where = kExpanding;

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
        const bool generated = node->state.GetSuccessors(*this, node->parent ? &node->parent->state : nullptr);
        // Each successor was counted against the pool's slots when it was added, and counts
        // towards the peak as if all were kept: a successor whose state is held at no greater
        // cost takes no slot.
        mPool.CountPeak(static_cast<int>(mSuccessors.size()));
        if (!generated) {
            mSuccessors.clear();
            mPool.Return(node);
            FreeAllNodes();
            mState = kOutOfMemory;
            return mState;
        }

        // Read once: no node written below is the node expanded or the goal.
        const float nodeG = node->g;
        const State goal = mGoal->state;
        for (const State& successor : mSuccessors) {
            const float g = nodeG + node->state.GetCost(successor);
            // The node holding the successor's state, if any: open, closed, or the node itself.
            Node* held = nullptr;
            int* indexed = nullptr;
            if constexpr (kKeyed) {
                indexed = &mIndex.Get(successor.SearchKey());
                if (*indexed != Index::kNone)
                    held = mPool.At(*indexed);
            } else {
                held = FindHeld(successor, node);
            }
            if (!held) {
                const int fresh = mPool.TakeUncleared();
                if constexpr (kKeyed)
                    *indexed = fresh;
                PlaceOnOpen(fresh, node, successor, g, successor.GoalDistanceEstimate(goal));
            } else if (held != node && !(held->g <= g)) {
                Reopen(held, node, successor, g);
            }
        }
        mSlots[slot].where = kClosed;
        mSlots[slot].closedAt = static_cast<int>(mClosed.size());
        mClosed.push_back(slot);
        return mState;
    }

    // A copy of the state for this step's successors, a pool slot counted for it; false, with
    // nothing added, when the pool is exhausted.
    bool AddSuccessor(const State& state)
    {
        if (mPool.GetTakenCount() + static_cast<int>(mSuccessors.size()) == mPool.GetCapacity())
            return false;
        mSuccessors.push_back(state);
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
    // The open list's nodes in its heap order, and how many nodes the closed list holds.
    std::vector<const Node*> GetOpenNodes() const
    {
        std::vector<const Node*> nodes;
        for (const OpenEntry& entry : mOpen)
            nodes.push_back(mPool.At(entry.Slot()));
        return nodes;
    }
    std::size_t GetClosedCount() const { return mClosed.size(); }

private:
    static constexpr bool kCounted = kKeyed && AStarKeyCounted<State>::value;
    using Index = std::conditional_t<kCounted, AStarKeyTable<Key>, AStarKeyIndex<Key>>;

    static std::size_t KeyCount()
    {
        if constexpr (kCounted)
            return State::SearchKeyCount();
        else
            return 0;
    }

    // An entry of the open list: the node's f beside its slot, so that ordering the list reads
    // no node. Both are one word, moved whole: written as two halves, an entry read back whole
    // soon after (a push's parent, a pop's child) would wait for both stores.
    struct OpenEntry {
        std::uint64_t bits; // the order key of f, then the slot
        static OpenEntry Of(float f, int slot)
        {
            f += 0.0f; // -0 as +0: equal f, equal keys
            std::uint32_t key;
            std::memcpy(&key, &f, sizeof key);
            // Finite floats' bits order as unsigned integers once a negative one's are all
            // flipped and a positive one's sign bit set.
            key ^= (key >> 31 ? 0xFFFFFFFFu : 0x80000000u);
            return OpenEntry{std::uint64_t{key} << 32 | static_cast<std::uint32_t>(slot)};
        }
        std::uint32_t OrderKey() const { return static_cast<std::uint32_t>(bits >> 32); }
        int Slot() const { return static_cast<int>(static_cast<std::uint32_t>(bits)); }
    };

    // Where a slot's node is, and its place on the closed list.
    enum Where : unsigned char { kOpen, kExpanding, kClosed };
    struct SlotInfo {
        int closedAt;
        Where where;
    };

    // The pool's block holds after its slots, per slot, an entry of each list in this order,
    // then the key table; each part is aligned for the next.
    static std::size_t ExtraBytes(int capacity)
    {
        const std::size_t perSlot = sizeof(State) + sizeof(OpenEntry) + sizeof(SlotInfo) + sizeof(int);
        return perSlot * static_cast<std::size_t>(capacity) + SuccessorPadding(capacity) + sizeof(int) * KeyCount();
    }
    // The successors' states are padded to the open list's alignment.
    static std::size_t SuccessorPadding(int capacity)
    {
        const std::size_t used = sizeof(State) * static_cast<std::size_t>(capacity);
        return (used + alignof(OpenEntry) - 1) / alignof(OpenEntry) * alignof(OpenEntry) - used;
    }
    static_assert(alignof(State) <= alignof(std::max_align_t) && alignof(SlotInfo) <= sizeof(OpenEntry) &&
                      alignof(int) <= sizeof(SlotInfo),
                  "the parts of the block are aligned");

    template <class Entry>
    static Entry* Carve(unsigned char*& at, std::size_t count)
    {
        Entry* entries = reinterpret_cast<Entry*>(at);
        at += sizeof(Entry) * count;
        return entries;
    }

    // A state met again on a cheaper path keeps its node, so the nodes reached through it keep a
    // live parent.
    void Reopen(Node* held, Node* parent, const State& state, float g)
    {
        const int heldSlot = mPool.IndexOf(held);
        if (mSlots[heldSlot].where == kOpen) {
            // The open list loses the node from its place and is made a heap again whole: that
            // decides the order among equal f from here on.
            const auto at = std::find_if(mOpen.begin(), mOpen.end(),
                                         [heldSlot](const OpenEntry& e) { return e.Slot() == heldSlot; });
            mOpen.erase(at);
            AStarHeap::Make(mOpen);
        } else {
            EraseClosed(heldSlot);
        }
        PlaceOnOpen(heldSlot, parent, state, g, state.GoalDistanceEstimate(mGoal->state));
    }

    // The node in the slot, every member written: the state reached from parent at cost g with
    // its estimate h. It goes on the open list.
    void PlaceOnOpen(int slot, Node* parent, const State& state, float g, float h)
    {
        Node* node = mPool.At(slot);
        node->parent = parent;
        node->child = nullptr;
        node->g = g;
        node->h = h;
        node->f = g + h;
        node->state = state;
        OpenPush(slot, node->f);
    }

    // The node in the slot, its f already set, goes on the open list.
    void OpenPush(int slot, float f)
    {
        mSlots[slot].where = kOpen;
        AStarHeap::Push(mOpen, OpenEntry::Of(f, slot));
    }

    // Without a key: the node on the lists, or the node being expanded, that holds the state.
    Node* FindHeld(const State& state, Node* expanding) const
    {
        if (expanding->state.IsSameState(state))
            return expanding;
        for (const OpenEntry& entry : mOpen)
            if (mPool.At(entry.Slot())->state.IsSameState(state))
                return mPool.At(entry.Slot());
        for (const int slot : mClosed)
            if (mPool.At(slot)->state.IsSameState(state))
                return mPool.At(slot);
        return nullptr;
    }

    // The last node of the closed list takes the place of the one leaving it.
    void EraseClosed(int slot)
    {
        const auto at = static_cast<std::size_t>(mSlots[slot].closedAt);
        mClosed[at] = mClosed.back();
        mSlots[mClosed[at]].closedAt = static_cast<int>(at);
        mClosed.pop_back();
    }

    void FreeAllNodes()
    {
        for (const OpenEntry& entry : mOpen)
            mPool.ReturnAt(entry.Slot());
        for (const int slot : mClosed)
            mPool.ReturnAt(slot);
        ClearLists();
        if (mGoal)
            mPool.Return(mGoal);
        mStart = mGoal = nullptr;
    }

    void FreeNodesOffSolution()
    {
        for (const OpenEntry& entry : mOpen)
            if (!mPool.At(entry.Slot())->child)
                mPool.ReturnAt(entry.Slot());
        for (const int slot : mClosed)
            if (!mPool.At(slot)->child)
                mPool.ReturnAt(slot);
        ClearLists();
    }

    // The index is left as it is: the search is over.
    void ClearLists()
    {
        mOpen.clear();
        mClosed.clear();
    }

    int mState = kNotStarted;
    int mSteps = 0;
    Node* mStart = nullptr;
    Node* mGoal = nullptr;
    Pool mPool;
    bool mCancelRequest = false;
    // In the pool's block: the successors, the open list, by slot where each node is, and the
    // closed list (slots).
    AStarList<State> mSuccessors;
    AStarList<OpenEntry> mOpen;
    SlotInfo* mSlots = nullptr;
    AStarList<int> mClosed;
    // With a search key, the slot of each state's node.
    Index mIndex;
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
    AStarSearch<State> search(poolCapacity);
    search.SetStartAndGoal(start, goal);
    int code = search.GetState();
    while (code == AStarSearch<State>::kSearching) {
        code = search.Step();
        if (search.GetStepCount() == stepLimit)
            search.CancelSearch();
    }
    outcome.code = code;
    outcome.steps = search.GetStepCount();
    outcome.peakNodes = search.GetPeakNodeCount();
    if (code == AStarSearch<State>::kSucceeded) {
        std::size_t length = 0;
        for (const auto* node = search.GetStartNode(); node->child; node = node->child)
            ++length;
        outcome.solution.reserve(length);
        for (const auto* node = search.GetStartNode(); node->child; node = node->child)
            outcome.solution.push_back(node->child->state);
        search.FreeSolutionNodes();
    }
    return outcome;
}

} // namespace Brio
