// The application's loading thread: groups loaded on it through the resource manager, with
// the progress the main thread reads, the completion handled once on the main thread, and the
// ways a load is refused.

#include "ResourceFakes.h"

#include "framework/app/BrioAppBase.h"
#include "framework/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <vector>

using namespace Brio;
using BrioTest::ResourceSystem;

namespace {

// Group Three holds three images and One holds one, so loading both counts 4. Bad names the path
// that the fixture makes the renderer refuse.
const char* const kLoadingManifest = R"(<ResourceManifest>
<Resources id="Three"><Image id="A" path="a"/><Image id="B" path="b"/><Image id="C" path="c"/></Resources>
<Resources id="One"><Image id="D" path="d"/></Resources>
<Resources id="Bad"><Image id="X" path="broken"/></Resources>
</ResourceManifest>)";

// An application whose loading thread runs a function given by the test and which records what
// ran, how often and on which thread.
class ThreadApp : public BrioAppBase {
public:
    explicit ThreadApp(std::function<void(ThreadApp&)> body) : mBody(std::move(body))
    {
        mStartLoadingAtStart = false;
        // What Init records: the caller is the main thread.
        mMainThread = std::this_thread::get_id();
        // Has to be set with the thread id above, since the tests rely on telling the main thread
        // from the loading thread.
        mMainThreadKnown = true;
    }
    // Runs on the loading thread and hands the test's function this object, so it can call
    // LoadResourceGroup there.
    void LoadingThreadProc() override
    {
        ++bodyRuns;
        loadingThread = std::this_thread::get_id();
        mBody(*this);
    }
    void LoadingThreadCompleted() override
    {
        ++completions;
        completedOnMain = std::this_thread::get_id() == mMainThread;
    }
    void SetLoadTotal(int total) { mLoadTotal = total; }

    // Atomic because the loading thread raises it while the main thread may hold the object.
    std::atomic<int> bodyRuns{0};
    std::thread::id loadingThread;
    int completions = 0;
    bool completedOnMain = false;
    // Not guarded: the loading thread appends to it, so the tests read it only after
    // WaitForLoadingThread.
    std::vector<bool> results;

private:
    std::function<void(ThreadApp&)> mBody;
};

class LoadingThread : public testing::Test {
protected:
    void SetUp() override
    {
        // Loading the path "broken" now fails, which gives group Bad its error.
        system.mRenderer->mBroken.insert("broken");
        ASSERT_TRUE(system.Resources().ParseResourcesData("groups.xml", kLoadingManifest));
    }

    // A fixture member, so it outlives the ThreadApp that each test creates in its body.
    ResourceSystem system;
};

} // namespace

TEST_F(LoadingThread, LoadsGroupsWithProgressAndCompletesOnceOnTheMainThread)
{
    std::promise<void> firstGroupDone;
    std::promise<void> goOn;
    std::shared_future<void> go = goOn.get_future().share();
    // The function captures the promises by reference, so they are declared before the app whose
    // thread uses them.
    ThreadApp app([&](ThreadApp& self) {
        self.results.push_back(self.LoadResourceGroup("Three", nullptr));
        firstGroupDone.set_value();
        // Holds the thread between the two groups. Without this pause the checks for 0.75 and for
        // an unfinished load would race with the second group.
        go.wait();
        self.results.push_back(self.LoadResourceGroup("One", nullptr));
    });
    // The total is 3 + 1 images, so group Three alone brings progress to 3 / 4 = 0.75.
    app.SetLoadTotal(4);
    EXPECT_FLOAT_EQ(app.GetLoadingProgress(), 0.0f) << "not started";

    app.StartLoadingThread();
    firstGroupDone.get_future().wait();
    EXPECT_FLOAT_EQ(app.GetLoadingProgress(), 0.75f);
    EXPECT_FALSE(app.IsLoadingDone());
    // An update during the load must not report completion.
    app.Update(0.01f);
    EXPECT_EQ(app.completions, 0);

    goOn.set_value();
    app.WaitForLoadingThread();
    EXPECT_TRUE(app.IsLoadingDone());
    EXPECT_FLOAT_EQ(app.GetLoadingProgress(), 1.0f);
    EXPECT_EQ(app.results, (std::vector<bool>{true, true}));
    EXPECT_NE(app.loadingThread, std::this_thread::get_id());
    EXPECT_EQ(system.mRenderer->Count("Load "), 4);

    // Completion is delivered from Update and not from the loading thread. The second call shows
    // that it is not delivered again.
    app.Update(0.01f);
    app.Update(0.01f);
    EXPECT_EQ(app.completions, 1);
    EXPECT_TRUE(app.completedOnMain);

    // It starts once per run.
    app.StartLoadingThread();
    app.WaitForLoadingThread();
    EXPECT_EQ(app.bodyRuns, 1);
}

TEST_F(LoadingThread, ProgressNeedsATotalAndStopsAtOne)
{
    ThreadApp app([](ThreadApp& self) { self.LoadResourceGroup("Three", nullptr); });
    app.WaitForLoadingThread(); // never started: returns at once
    app.StartLoadingThread();
    app.WaitForLoadingThread();
    // Images are counted even without a total. Progress then reads 0, and with a total of 2 the
    // ratio 3 / 2 is held at 1.
    EXPECT_EQ(app.GetLoadedCount(), 3);
    EXPECT_FLOAT_EQ(app.GetLoadingProgress(), 0.0f) << "no total";
    app.SetLoadTotal(2);
    EXPECT_FLOAT_EQ(app.GetLoadingProgress(), 1.0f) << "more loaded than the total";
}

TEST_F(LoadingThread, AFailureOrAQuitFromTheThreadRefusesTheLaterGroups)
{
    // One is a good group, so its refusal comes only from the failure before it.
    ThreadApp failing([](ThreadApp& self) {
        self.results.push_back(self.LoadResourceGroup("Bad", nullptr));
        self.results.push_back(self.LoadResourceGroup("One", nullptr));
    });
    testing::internal::CaptureStderr();
    failing.StartLoadingThread();
    failing.WaitForLoadingThread();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Resource error: "), std::string::npos);
    EXPECT_EQ(failing.results, (std::vector<bool>{false, false}));
    // The image of group One has the path "d", so a count of 0 means its load never reached the
    // renderer.
    EXPECT_EQ(system.mRenderer->Count("Load d"), 0);
    EXPECT_TRUE(failing.IsAbortLoading());
    // An aborted load counts as ended, so nothing goes on waiting for it.
    EXPECT_FALSE(failing.IsLoading());

    // A quit asked on the loading thread only stops the loads; the main loop goes on.
    ThreadApp quitting([](ThreadApp& self) {
        self.RequestQuit();
        self.results.push_back(self.LoadResourceGroup("One", nullptr));
    });
    quitting.StartLoadingThread();
    quitting.WaitForLoadingThread();
    EXPECT_EQ(quitting.results, (std::vector<bool>{false}));
    EXPECT_TRUE(quitting.IsAbortLoading());
    EXPECT_FALSE(quitting.ShouldQuit());
}

TEST_F(LoadingThread, ABadManifestEndsTheProgramWithItsMessage)
{
    ThreadApp app([](ThreadApp&) {});
    // The death test runs the call in a child process, because it ends the program with exit code
    // 1. The text is matched against the child's error output.
    EXPECT_EXIT(app.LoadResourceManifest("no/such/manifest.xml"), testing::ExitedWithCode(1),
                "Resource file not found: no/such/manifest.xml");
}
