/*
 * Checks how groups of resources are held, loaded in the background and released. Handles count
 * the users of a group; queued groups are loaded as one batch on a loader thread, which reports to
 * the application, while the test thread polls gLoaderBusy. The last handle to go releases the
 * group's records, or leaves that to the end of the batch when the group is still queued. The
 * tests follow this through failures, aborted loading, a quit, and shutdowns in which the table,
 * the application or the resource manager goes first.
 */
#include "ResourceFakes.h"

#include "framework/app/BrioAppBase.h"
#include "framework/resources/ResourceGroup.h"
#include "framework/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Brio;
using BrioTest::ResourceSystem;

namespace {

// Records the loader's calls to the application.
class LoaderApp : public BrioAppBase {
public:
    bool StartLoading(int total) override
    {
        starts.push_back(total);
        // `caller` is the thread that built the application, so this tells whether the start is
        // announced on the test's thread or on the loader's.
        startedOnCaller = std::this_thread::get_id() == caller;
        return true;
    }
    void LoadingDone() override
    {
        doneOnOtherThread = std::this_thread::get_id() != caller;
        ++dones;
    }
    void OnResourceLoaded() override { ++resourcesSeen; }

    std::thread::id caller = std::this_thread::get_id();
    std::vector<int> starts;
    bool startedOnCaller = false;
    // Atomic because the loader thread writes these while the test thread may read them.
    std::atomic<bool> doneOnOtherThread{false};
    std::atomic<int> dones{0};
    std::atomic<int> resourcesSeen{0};
};

// Group One has four entries but counts as three resources in a batch, as Music is not among the
// loaded kinds; with C of group Two the total is 4.
const char* const kGroups = R"(<ResourceManifest>
<Resources id="One"><Image id="A" path="a"/><Image id="B" path="b"/><Sound id="S" path="s"/>
<Music id="M" path="m"/></Resources>
<Resources id="Two"><Image id="C" path="c"/></Resources>
<Resources id="Bad"><Image id="X" path="broken"/></Resources>
</ResourceManifest>)";

// Runs the queued groups as a batch and polls until it ends, as the main thread does.
void RunBatch()
{
    // A failed assertion returns from this helper only; the calling test goes on.
    ASSERT_TRUE(StartBackgroundLoading());
    while (gLoaderBusy)
        std::this_thread::yield();
}

bool Loaded(ResourceManager& resources, const std::string& id)
{
    // The id must be one of the manifest, as the record is dereferenced without a check.
    return resources.FindImageRes(id)->mImage != nullptr;
}

class ResourceGroups : public testing::Test {
protected:
    void SetUp() override
    {
        // Makes image X of group Bad fail; the table has to be filled before the batch runs.
        system.mRenderer->mBroken.insert("broken");
        ASSERT_TRUE(system.Resources().ParseResourcesData("groups.xml", kGroups));
    }

    // Declared before `app` and so destroyed after it: the application goes while the registry
    // still has its resource manager.
    ResourceSystem system;
    LoaderApp app;
};

} // namespace

TEST_F(ResourceGroups, TheTableCountsHandles)
{
    ResourceGroupTable table;
    EXPECT_EQ(table.FindGroup("One"), nullptr);
    EXPECT_EQ(table.AddGroup(nullptr), nullptr);
    ResourceGroup* one = table.AddGroup("One");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(table.AddGroup("One"), nullptr);
    EXPECT_EQ(table.FindGroup("One"), one);
    EXPECT_EQ(table.FindGroup("one"), nullptr);
    // Adding or finding a group by pointer does not count as using it; handles alone do.
    EXPECT_EQ(one->GetHandleCount(), 0);

    ResourceGroupRef first = table.GetGroupRef("One");
    EXPECT_EQ(first.Get(), one);
    ResourceGroupRef copy(first);
    // Two was not added before: asking for a handle creates the group.
    ResourceGroupRef other = table.GetGroupRef("Two");
    EXPECT_EQ(one->GetHandleCount(), 2);
    // Assigning through a reference makes a self-assignment. If it let go of the old group first,
    // the count could touch 0 and release the group.
    ResourceGroupRef& same = copy;
    copy = same;
    EXPECT_EQ(one->GetHandleCount(), 2);
    // Moves one user from One to Two: One falls from 2 to 1, Two rises from 1 to 2.
    copy = other;
    EXPECT_EQ(one->GetHandleCount(), 1);
    EXPECT_EQ(other->GetHandleCount(), 2);
    // A move hands the use over, so the count stays 2 where a copy would make it 3.
    ResourceGroupRef moved(std::move(copy));
    EXPECT_EQ(other->GetHandleCount(), 2);
    first.Reset();
    EXPECT_FALSE(first);
    EXPECT_EQ(one->GetHandleCount(), 0);
    EXPECT_FALSE(QueueResourceGroup(first));
}

TEST_F(ResourceGroups, NothingQueuedStartsNothing)
{
    EXPECT_FALSE(StartBackgroundLoading());
    EXPECT_TRUE(app.starts.empty());
    EXPECT_EQ(app.dones, 0);
}

TEST_F(ResourceGroups, ABatchLoadsOnItsOwnThreadWhileTheMainThreadPolls)
{
    ResourceGroupRef one = app.GetResourceGroup("One");
    ResourceGroupRef two = app.GetResourceGroup("Two");
    EXPECT_TRUE(QueueResourceGroup(one));
    EXPECT_TRUE(QueueResourceGroup(one));
    EXPECT_TRUE(QueueResourceGroup(two));
    EXPECT_TRUE(one->IsQueued());
    // One was queued twice and accepted twice, but stands in the queue once.
    EXPECT_EQ(gLoaderQueue.size(), 2u);
    // Image, sound and font records of each group, once.
    EXPECT_EQ(gLoaderTotal, 4);

    RunBatch();
    EXPECT_EQ(app.starts, std::vector<int>{4});
    EXPECT_TRUE(app.startedOnCaller);
    EXPECT_EQ(app.dones, 1);
    EXPECT_TRUE(app.doneOnOtherThread);
    // The callbacks seen by the application, its loaded count and the announced total agree on 4.
    EXPECT_EQ(app.resourcesSeen, 4);
    EXPECT_EQ(app.GetLoadedCount(), 4);
    EXPECT_TRUE(one->IsLoaded());
    EXPECT_FALSE(one->IsQueued());
    EXPECT_TRUE(two->IsLoaded());
    EXPECT_TRUE(gLoaderQueue.empty());
    EXPECT_EQ(gLoaderTotal, 0);
    EXPECT_TRUE(Loaded(system.Resources(), "A"));
    EXPECT_TRUE(Loaded(system.Resources(), "C"));
    EXPECT_EQ(system.Resources().GetSoundId("S"), 0);

    // A loaded group is not queued again.
    EXPECT_TRUE(QueueResourceGroup(one));
    // The call above answered true for the loaded group without queueing it, so there is nothing
    // to start.
    EXPECT_FALSE(StartBackgroundLoading());
}

TEST_F(ResourceGroups, TheLastHandleReleasesTheGroup)
{
    ResourceGroupRef one = app.GetResourceGroup("One");
    ResourceGroupRef second = one;
    QueueResourceGroup(one);
    RunBatch();

    second.Reset();
    EXPECT_TRUE(one->IsLoaded());
    EXPECT_TRUE(Loaded(system.Resources(), "A"));
    // The plain pointer stays usable after the last handle is gone, because the application's
    // table keeps the group.
    ResourceGroup* group = one.Get();
    one.Reset();
    EXPECT_FALSE(group->IsLoaded());
    EXPECT_FALSE(Loaded(system.Resources(), "A"));
    EXPECT_EQ(system.mSound->mLog.back(), "Release 0");
}

TEST_F(ResourceGroups, AGroupLeftWhileQueuedIsReleasedAfterTheBatch)
{
    ResourceGroupRef two = app.GetResourceGroup("Two");
    QueueResourceGroup(two);
    ResourceGroup* group = two.Get();
    // The count reaches 0 while the group waits in the queue. It is not taken out: the batch still
    // reads c once and releases it afterwards.
    two.Reset();
    EXPECT_TRUE(group->IsQueued());
    RunBatch();
    EXPECT_EQ(system.mRenderer->Count("Load c"), 1);
    EXPECT_FALSE(group->IsLoaded());
    EXPECT_FALSE(Loaded(system.Resources(), "C"));
}

TEST_F(ResourceGroups, AFailedGroupIsReportedAndNotMarkedLoaded)
{
    ResourceGroupRef bad = app.GetResourceGroup("Bad");
    QueueResourceGroup(bad);
    // The error is written by the loader thread while the batch runs, so the capture has to
    // surround the whole batch.
    testing::internal::CaptureStderr();
    RunBatch();
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("Resource error: Failed to load image: broken (id X)"), std::string::npos) << output;
    EXPECT_FALSE(bad->IsLoaded());
    EXPECT_FALSE(bad->IsQueued());
    EXPECT_TRUE(app.IsAbortLoading());
    // LoadingDone comes after a failed batch as well, so a waiting application is not left
    // hanging.
    EXPECT_EQ(app.dones, 1);
    // Queued again, it is tried again (and refused while loading stays aborted).
    EXPECT_TRUE(QueueResourceGroup(bad));
    EXPECT_TRUE(bad->IsQueued());
    RunBatch();
    EXPECT_FALSE(bad->IsLoaded());
}

TEST_F(ResourceGroups, AHandleOutlivesItsTable)
{
    ResourceGroupTable table;
    ResourceGroupRef two = table.GetGroupRef("Two");
    QueueResourceGroup(two);
    RunBatch();
    // The handle alone now keeps the group and its records; resetting it must still release C.
    table.Clear();
    EXPECT_TRUE(two->IsLoaded());
    EXPECT_TRUE(Loaded(system.Resources(), "C"));
    two.Reset();
    EXPECT_FALSE(Loaded(system.Resources(), "C"));
}

TEST_F(ResourceGroups, ShutdownReleasesGroupsWithoutTheManager)
{
    auto late = std::make_unique<LoaderApp>();
    ResourceGroupRef one = late->GetResourceGroup("One");
    QueueResourceGroup(one);
    RunBatch();
    // This handle outlives both the resource manager and the application whose table made the
    // group.
    ResourceGroupRef leftOver = one;
    one.Reset();
    // The registry's manager is gone before the application.
    system.mSystem->mResourceManager.reset();
    late.reset();
    // Nothing is left to release it through, and nothing fails.
    leftOver.Reset();
}

TEST_F(ResourceGroups, ARegistryLeavingTheRecordsToTheProcessEndReleasesNoGroupAsItShutsDown)
{
    // An application whose screen lets its group go as the application shuts down.
    class HoldingApp : public LoaderApp {
    public:
        // Drops the last handle in the middle of the registry's shutdown, the moment at which
        // releasing depends on the registry's setting.
        void Shutdown() override { held.Reset(); }
        ResourceGroupRef held;
    };
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "left to the process's end" : "released");
        {
            ResourceSystem registry;
            ASSERT_TRUE(registry.Resources().ParseResourcesData("groups.xml", kGroups));
            // A second owner keeps the manager alive past Shutdown, so that its records can be
            // looked at afterwards.
            const std::shared_ptr<ResourceManager> resources = registry.mSystem->mResourceManager;
            auto holder = std::make_shared<HoldingApp>();
            holder->held = holder->GetResourceGroup("One");
            QueueResourceGroup(holder->held);
            RunBatch();
            ASSERT_TRUE(Loaded(*resources, "A"));
            registry.mSystem->mApplication = holder;
            // Leaves the registry as the application's only owner.
            holder.reset();
            if (leave)
                registry.mSystem->LeaveResourcesToProcessEnd();
            registry.mSystem->Shutdown();
            // With leave false the image is gone after the shutdown; with true it is still loaded
            // although its last handle was dropped.
            EXPECT_EQ(Loaded(*resources, "A"), leave);
        }
        // Once that registry is down, a group is released again.
        ResourceGroupRef two = app.GetResourceGroup("Two");
        QueueResourceGroup(two);
        RunBatch();
        two.Reset();
        EXPECT_FALSE(Loaded(system.Resources(), "C"));
    }
}

TEST_F(ResourceGroups, LookupsRunWhileABatchLoadsTheSameRecords)
{
    std::string sections = "<ResourceManifest><Resources id=\"Many\">";
    for (int i = 0; i < 60; ++i)
        sections += "<Image id=\"I" + std::to_string(i) + "\" path=\"many/" + std::to_string(i) + "\"/>";
    ResourceManager& resources = system.Resources();
    ASSERT_TRUE(resources.ParseResourcesData("many.xml", sections + "</Resources></ResourceManifest>"));
    ResourceGroupRef many = app.GetResourceGroup("Many");
    QueueResourceGroup(many);
    ASSERT_TRUE(StartBackgroundLoading());
    // The main thread looks up, loads and defines records while the batch walks the group.
    int defined = 0;
    do {
        // Goes against the manifest's order, from I59 down to I0, so that lookups and the batch
        // reach the same records from both ends. The do loop makes sure of one full pass even if
        // the batch ends quickly.
        for (int i = 59; i >= 0; --i)
            ASSERT_NE(resources.GetImage("I" + std::to_string(i)), nullptr);
        // Each pass adds a record with a new name, loose/0, then loose/1, so the tables grow while
        // the loader thread uses them.
        resources.DefineImageOnTheFly("loose/" + std::to_string(defined++));
    } while (gLoaderBusy);
    // gLoaderBusy going false ends the polling; this waits for the loader itself before the
    // results are compared.
    WaitForLoaderIdle();

    EXPECT_TRUE(many->IsLoaded());
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(resources.GetImage("I" + std::to_string(i))->IsLoaded()) << i;
    // Each record's file was read once, by whichever thread came first.
    EXPECT_EQ(system.mRenderer->Count("Load many/"), 60);
    EXPECT_TRUE(resources.HasImage("loose/" + std::to_string(defined - 1)));
}

TEST_F(ResourceGroups, AGroupLoadCountsResourcesAndStopsOnARefusalOrAQuit)
{
    EXPECT_TRUE(app.LoadResourceGroup("Two", [](ResourceManager& resources) {
        return resources.GetImage("C") != nullptr;
    }));
    EXPECT_EQ(app.GetLoadedCount(), 1);
    EXPECT_FALSE(app.IsLoading());

    // A refusing callback fails the group, and every later group is refused at once.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.LoadResourceGroup("One", [](ResourceManager&) { return false; }));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Resource error: "), std::string::npos);
    EXPECT_TRUE(app.IsAbortLoading());
    // Unloads everything first, so that a load of Two would have to show up as a new "Load "
    // entry; the unchanged count then proves the refusal came before any file was read.
    system.Resources().DeleteResources("");
    const int loads = system.mRenderer->Count("Load ");
    EXPECT_FALSE(app.LoadResourceGroup("Two", nullptr));
    EXPECT_EQ(system.mRenderer->Count("Load "), loads);

    // A quit ends a load after its current resource.
    LoaderApp quitting;
    // A fresh application, since `app` stays aborted. The quit is already requested when the load
    // starts, so one of the three resources of One is loaded and the load then answers false.
    quitting.RequestQuit();
    EXPECT_FALSE(quitting.LoadResourceGroup("One", nullptr));
    EXPECT_EQ(quitting.GetLoadedCount(), 1);
    EXPECT_FALSE(quitting.IsLoading());
}
