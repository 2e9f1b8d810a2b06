#include "framework/resources/ResourceGroup.h"

#include "framework/core/AppHooks.h"
#include "framework/core/OSServices.h"
#include "framework/core/ProcessEnd.h"
#include "framework/core/System.h"
#include "framework/resources/ResourceManager.h"
#include "platform/DisplayLoss.h"

#include <cstdio>

namespace Brio {

std::list<QueuedGroup> gLoaderQueue;
int gLoaderTotal = 0;
std::atomic<bool> gLoaderBusy{false};
CritSect gLoaderLock;

void WaitForLoaderIdle()
{
    // The main thread may wait here for seconds, crossing no main-loop pass.
    do {
        platform::ServeDisplayLoss();
        SleepMs(1);
    } while (gLoaderBusy);
}

namespace {

// Releases a group's resources; the registry's manager lives until the registry's own
// shutdown, and nothing is left to release once it is gone. A run that leaves the records to
// the process's end leaves its groups there too.
void DeleteGroupResources(const std::string& name)
{
    if (LeavingResourcesToProcessEnd())
        return;
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        resources->DeleteResources(name);
}

} // namespace

// --- groups --------------------------------------------------------------------------------------

ResourceGroup::~ResourceGroup()
{
    mHandleCount = 0;
    UnloadIfUnused();
}

bool ResourceGroup::UnloadIfUnused()
{
    WaitForLoaderIdle();
    if (!mLoaded)
        return true;
    if (mHandleCount > 1 || mQueued)
        return false;
    DeleteGroupResources(mName);
    mLoaded = false;
    return true;
}

bool ResourceGroup::Queue()
{
    WaitForLoaderIdle();
    if (mLoaded || mQueued)
        return true;
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    gLoaderTotal += resources ? resources->GetNumResources(mName) : 0;
    gLoaderQueue.push_back(QueuedGroup{mName, shared_from_this()});
    mQueued = true;
    return true;
}

// --- handles -------------------------------------------------------------------------------------

ResourceGroupRef::ResourceGroupRef(std::shared_ptr<ResourceGroup> group) : mGroup(std::move(group))
{
    if (mGroup)
        ++mGroup->mHandleCount;
}

ResourceGroupRef::ResourceGroupRef(const ResourceGroupRef& other) : ResourceGroupRef(other.mGroup) {}

ResourceGroupRef& ResourceGroupRef::operator=(const ResourceGroupRef& other)
{
    if (this == &other)
        return *this;
    const std::shared_ptr<ResourceGroup> group = other.mGroup;
    Reset();
    mGroup = group;
    if (mGroup)
        ++mGroup->mHandleCount;
    return *this;
}

ResourceGroupRef& ResourceGroupRef::operator=(ResourceGroupRef&& other)
{
    if (this == &other)
        return *this;
    std::shared_ptr<ResourceGroup> group = std::move(other.mGroup);
    Reset();
    mGroup = std::move(group);
    return *this;
}

void ResourceGroupRef::Reset()
{
    if (!mGroup)
        return;
    mGroup->UnloadIfUnused();
    --mGroup->mHandleCount;
    mGroup.reset();
}

// --- the table -----------------------------------------------------------------------------------

ResourceGroup* ResourceGroupTable::FindGroup(const std::string& name) const
{
    for (const std::shared_ptr<ResourceGroup>& group : mGroups)
        if (group->mName == name)
            return group.get();
    return nullptr;
}

ResourceGroup* ResourceGroupTable::AddGroup(const char* name)
{
    if (!name || FindGroup(name))
        return nullptr;
    mGroups.push_back(std::shared_ptr<ResourceGroup>(new ResourceGroup(name)));
    return mGroups.back().get();
}

ResourceGroupRef ResourceGroupTable::GetGroupRef(const std::string& name)
{
    ResourceGroup* group = FindGroup(name);
    if (!group)
        group = AddGroup(name.c_str());
    return ResourceGroupRef(group->shared_from_this());
}

void ResourceGroupTable::Clear()
{
    mGroups.clear();
}

// --- the loader ----------------------------------------------------------------------------------

bool QueueResourceGroup(const ResourceGroupRef& handle)
{
    return handle.mGroup && handle.mGroup->Queue();
}

bool StartBackgroundLoading()
{
    WaitForLoaderIdle();
    if (gLoaderQueue.empty())
        return false;
    gLoaderBusy = true;
    if (gAppHooks)
        gAppHooks->LoaderStarting(gLoaderTotal);
    if (StartThread(BackgroundLoaderThread, nullptr, 0))
        return true;
    // Without its thread the batch never ends: the queue waits for the next start.
    std::fprintf(stderr, "The background loader's thread cannot be started\n");
    gLoaderBusy = false;
    return false;
}

void BackgroundLoaderThread(void*)
{
    gLoaderLock.Lock();
    AppHooks* app = gAppHooks;
    // The batch's groups are let go after the batch: the last reference to a group (its table
    // cleared meanwhile) must not wait for this batch to end.
    std::list<QueuedGroup> batch;
    batch.swap(gLoaderQueue);
    for (const QueuedGroup& queued : batch) {
        ResourceGroup& group = *queued.group;
        if (group.mLoaded)
            continue;
        // A group that failed stays not loaded, so that a later batch can try it again; the
        // application has reported its error.
        const bool loaded = app && app->LoadGroup(queued.name);
        group.mQueued = false;
        group.mLoaded = loaded;
        // Its last handle went while it waited in the queue.
        if (loaded && group.mHandleCount == 0) {
            DeleteGroupResources(queued.name);
            group.mLoaded = false;
        }
    }
    if (app)
        app->LoaderDone();
    gLoaderTotal = 0;
    gLoaderBusy = false;
    gLoaderLock.Unlock();
}

} // namespace Brio
