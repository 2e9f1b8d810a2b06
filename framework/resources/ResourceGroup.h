#pragma once

// Counted handles to resource groups and the background loader that loads queued groups on a
// thread of its own while the main thread keeps drawing.
//
// The main thread queues groups, starts batches and releases handles; every one of those
// operations first waits until no batch runs, so group state and the queue are touched by
// one thread at a time.

#include "framework/core/CritSect.h"

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Brio {

class ResourceGroupTable;

// One group of the resource manifests, as the application's table knows it (which alone
// makes groups).
class ResourceGroup : public std::enable_shared_from_this<ResourceGroup> {
public:
    // Releases the group's resources when it is loaded and not queued.
    ~ResourceGroup();
    ResourceGroup(const ResourceGroup&) = delete;
    ResourceGroup& operator=(const ResourceGroup&) = delete;

    // Releases the group's resources unless another handle holds it or it is queued; called
    // by a handle before it counts itself out. True when the group is not loaded afterwards.
    bool UnloadIfUnused();
    // Queues the group for the next batch unless it is loaded or queued already.
    bool Queue();

    const std::string& GetName() const { return mName; }
    bool IsLoaded() const { return mLoaded; }
    bool IsQueued() const { return mQueued; }
    int GetHandleCount() const { return mHandleCount; }

private:
    friend class ResourceGroupTable;
    friend class ResourceGroupRef;
    friend void BackgroundLoaderThread(void*);

    explicit ResourceGroup(std::string name) : mName(std::move(name)) {}

    std::string mName;
    std::atomic<bool> mLoaded{false};  // set by the loader thread
    std::atomic<bool> mQueued{false};
    std::atomic<int> mHandleCount{0};
};

// A counted handle to a group; the group's resources go when its last handle does.
class ResourceGroupRef {
public:
    ResourceGroupRef() = default;
    ResourceGroupRef(const ResourceGroupRef& other);
    ResourceGroupRef(ResourceGroupRef&& other) noexcept : mGroup(std::move(other.mGroup)) {}
    ResourceGroupRef& operator=(const ResourceGroupRef& other);
    ResourceGroupRef& operator=(ResourceGroupRef&& other);
    ~ResourceGroupRef() { Reset(); }

    void Reset();
    ResourceGroup* Get() const { return mGroup.get(); }
    ResourceGroup* operator->() const { return mGroup.get(); }
    explicit operator bool() const { return mGroup != nullptr; }

private:
    friend class ResourceGroupTable;
    friend bool QueueResourceGroup(const ResourceGroupRef& handle);

    explicit ResourceGroupRef(std::shared_ptr<ResourceGroup> group);

    // Shared so that a handle outliving the table never points at freed memory.
    std::shared_ptr<ResourceGroup> mGroup;
};

// The application's groups, by exact name; entries stay until Clear.
class ResourceGroupTable {
public:
    ResourceGroupTable() = default;
    ~ResourceGroupTable() { Clear(); }
    ResourceGroupTable(const ResourceGroupTable&) = delete;
    ResourceGroupTable& operator=(const ResourceGroupTable&) = delete;

    ResourceGroup* FindGroup(const std::string& name) const;
    // A new entry; null for a null name or a name already there.
    ResourceGroup* AddGroup(const char* name);
    // A handle to the group of the name, added on first use.
    ResourceGroupRef GetGroupRef(const std::string& name);
    // Lets go of every entry (a loaded, unqueued group without handles releases its resources).
    void Clear();

private:
    std::vector<std::shared_ptr<ResourceGroup>> mGroups;
};

// A group waiting for the next batch.
struct QueuedGroup {
    std::string name;
    std::shared_ptr<ResourceGroup> group;
};

// The loader of the process: the queue, the progress total of the queued groups (their image,
// sound and font records), the busy flag of a running batch and the lock a batch holds.
extern std::list<QueuedGroup> gLoaderQueue;
extern int gLoaderTotal;
extern std::atomic<bool> gLoaderBusy;
extern CritSect gLoaderLock;

// Sleeps 1 ms, then 1 ms at a time while a batch runs.
void WaitForLoaderIdle();
// False for an empty handle.
bool QueueResourceGroup(const ResourceGroupRef& handle);
// Starts a batch of the queued groups on a new thread, after the application's StartLoading
// with the total. False when nothing is queued or the thread cannot start.
bool StartBackgroundLoading();
// The batch: each queued group through the application's LoadResourceGroup, then its
// LoadingDone.
void BackgroundLoaderThread(void* unused);

} // namespace Brio
