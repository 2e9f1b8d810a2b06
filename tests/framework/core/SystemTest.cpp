/*
 * Runs the service registry from start to teardown on fake services and compares the log that the
 * fakes and the recording application write. The SystemRun fixture gives each of its tests an
 * emptied log, an application factory and a temporary data folder. A test that needs something
 * else replaces gMakeApp or createServices before it starts the run, because both are used during
 * it. Results are read from the log, from the static Brio::System getters and from the disk. The
 * tests outside the fixture cover the user folder functions, the platform registry and a whole
 * child program.
 */
#include "framework/core/System.h"

#include "support/ChildProcess.h"
#include "support/ServiceFakes.h"
#include "support/TempFolder.h"
#include "TestApps.h"
#include "framework/core/IApplication.h"
#include "framework/core/UserFolder.h"
#include "framework/profiles/ProfileManager.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace BrioTest;

namespace {

class SystemRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is shared by the tests, and one of them compares it whole. The fixture's members
        // are already built here, so anything logged while they were made is dropped as well.
        CallLog().clear();
        gMakeApp = [] { return std::make_shared<RecordingApp>(); };
        system->SetApplicationFactory(MakeTestApp);
        system->createServices = [](TestSystem& s) { FillWithFakes(s); };
    }
    // The run moves to the executable's folder; the other tests keep theirs.
    void TearDown() override
    {
        // A test may leave a factory here that captures its own local variables by reference.
        // Those are gone once the test body returns, so the factory must not outlive it.
        gMakeApp = nullptr;
        platform::ChangeDirectory(startFolder);
    }

    std::vector<std::string> LogWithout(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const auto& e : CallLog())
            if (e.rfind(prefix, 0) != 0)
                out.push_back(e);
        return out;
    }

    // Initialised with the fixture, before a run can change the current folder. The order of the
    // members matters too: xdg takes its value from data, and system, declared last, is destroyed
    // first, while the variable is still set.
    const std::string startFolder = platform::CurrentDirectory();
    TempFolder data;
    ScopedEnv xdg{"XDG_DATA_HOME", data.Path().c_str()};
    ScopedTestSystem system;
};

} // namespace

TEST_F(SystemRun, CreatesStartsRunsAndReleasesInTheFixedOrder)
{
    char tail[] = "-atlas_only -x";
    char* argv[] = {tail, nullptr};
    ASSERT_EQ(system->Run(1, argv), 0);

    // The whole log is compared, so an extra call fails the test as surely as a missing or swapped
    // one. OS, Cursor and Zoom are shut down in the reverse of their Init order, while deletion
    // follows an order of its own: main loop and application first, the renderer last, after its
    // device is released.
    const std::vector<std::string> expected = {
        "new OS", "new Input", "new Cursor", "new MainLoop", "new Music", "new Sound",
        "new Zoom", "new Renderer", "new App",
        "OS.Init", "Cursor.Init", "Zoom.Init",
        "App.ParseCommandLine",
        "MainLoop.Init", "MainLoop.Run",
        "App.Shutdown", "Music.StopAllMusic", "MainLoop.Shutdown", "Zoom.Shutdown",
        "Cursor.Shutdown", "OS.Shutdown",
        "delete MainLoop", "delete App", "delete OS", "delete Input", "delete Cursor",
        "delete Music", "delete Sound", "delete Zoom", "Renderer.ReleaseDevice",
        "delete Renderer"};
    EXPECT_EQ(CallLog(), expected);

    // The tail reaches the application as one argument, and so does the loop's.
    EXPECT_TRUE(Brio::System::GetApplication() == nullptr);
    // The fixture's registry is still in scope, so these nulls come from Run having emptied the
    // slots before it returned, not from the registry's destruction.
    EXPECT_EQ(Brio::System::GetServices(), nullptr);
    EXPECT_EQ(Brio::System::GetInputManager(), nullptr);
    EXPECT_EQ(Brio::System::GetCursorManager(), nullptr);
    EXPECT_EQ(Brio::System::GetMainLoop(), nullptr);
    EXPECT_EQ(Brio::System::GetMusicInterface(), nullptr);
    EXPECT_EQ(Brio::System::GetSoundManager(), nullptr);
    EXPECT_EQ(Brio::System::GetZoomManager(), nullptr);
    EXPECT_EQ(Brio::System::GetRenderer(), nullptr);
    EXPECT_EQ(Brio::System::GetResourceManager(), nullptr);
    EXPECT_EQ(Brio::System::GetProfileManager(), nullptr);
}

namespace {

// Note whether the registry still holds its profile manager when they go.
struct CursorSeeingProfiles : FakeCursor {
    ~CursorSeeingProfiles() override { heldAtDelete = Brio::System::GetProfileManager() != nullptr; }
    // Starts as the opposite of what the test expects, as does the flag in MusicSeeingProfiles: a
    // destructor that never ran leaves its flag wrong and fails the test.
    static inline bool heldAtDelete = false;
};
struct MusicSeeingProfiles : FakeMusic {
    ~MusicSeeingProfiles() override { heldAtDelete = Brio::System::GetProfileManager() != nullptr; }
    static inline bool heldAtDelete = true;
};

} // namespace

TEST_F(SystemRun, MakesTheProfileManagerAndReleasesItBetweenCursorsAndMusic)
{
    bool heldDuringRun = false;
    // The two observing fakes go in after FillWithFakes and take the place of the ones it made.
    // The cast to FakeMainLoop relies on FillWithFakes having filled that slot.
    system->createServices = [&heldDuringRun](TestSystem& s) {
        FillWithFakes(s);
        s.mCursorManager = std::make_shared<CursorSeeingProfiles>();
        s.mMusic = std::make_shared<MusicSeeingProfiles>();
        std::static_pointer_cast<FakeMainLoop>(s.mMainLoop)->onRun = [&heldDuringRun] {
            heldDuringRun = Brio::System::GetProfileManager() != nullptr;
        };
    };
    char* argv[] = {nullptr, nullptr};
    ASSERT_EQ(system->Run(0, argv), 0);
    EXPECT_TRUE(heldDuringRun);
    EXPECT_TRUE(CursorSeeingProfiles::heldAtDelete);
    EXPECT_FALSE(MusicSeeingProfiles::heldAtDelete);
}

TEST_F(SystemRun, HandsTheTailOnAsOneArgument)
{
    // This second owner keeps the application alive after the registry lets go of it, so that args
    // can be read once Run has returned. The loop variable below does the same for runArgs.
    std::shared_ptr<RecordingApp> app;
    gMakeApp = [&app] {
        app = std::make_shared<RecordingApp>();
        return app;
    };
    std::shared_ptr<FakeMainLoop> loop;
    system->createServices = [&loop](TestSystem& s) {
        FillWithFakes(s);
        loop = std::static_pointer_cast<FakeMainLoop>(s.mMainLoop);
    };
    char tail[] = "-atlas_only -x";
    char* argv[] = {tail, nullptr};
    ASSERT_EQ(system->Run(1, argv), 0);
    // The expected vector has one element with the space inside it: a tail split at the space
    // would give two elements and fail.
    EXPECT_EQ(app->args, std::vector<std::string>{"-atlas_only -x"});
    EXPECT_EQ(loop->runArgs, std::vector<std::string>{"-atlas_only -x"});
}

// With the umask at 0, the permission bits on disk are exactly those the code asked for. A folder
// requested with 0777 would show as 0777 here, where a mask of 077 would have cut it to the
// expected 0700 and hidden the mistake.
TEST_F(SystemRun, MakesThePerUserFolderForItsOwnerOnly)
{
    char* argv[] = {nullptr, nullptr};
    ::umask(0);
    ASSERT_EQ(system->Run(0, argv), 0);
    ::umask(022);
    // Maker and Product are the company and product names that RecordingApp sets in its
    // constructor, placed under the folder XDG_DATA_HOME names.
    EXPECT_EQ(Brio::GetUserFolder(), data.Path() + "/Maker/Product/");
    EXPECT_EQ(platform::PermissionBits(data.Path() + "/Maker/Product"), 0700);
    EXPECT_EQ(platform::PermissionBits(data.Path() + "/Maker"), 0700);
}

// A per-user folder that cannot be made is said once, and the settings then stay quiet: they
// neither read nor write it.
TEST_F(SystemRun, APerUserFolderThatCannotBeMadeIsSaidOnce)
{
    const std::string file = data.Write("file", "not a folder");
    // One path component of 300 characters, over the limit of 255 bytes that common Linux file
    // systems put on a single name.
    const std::string longName = data.Path() + "/" + std::string(300, 'n');
    const struct {
        std::string dataHome;
        std::string why;
    } cases[] = {
        {file, file + " is a file, not a folder"},
        {file + "/deeper", file + " is a file, not a folder"},
        {longName, "the path is too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataHome);
        ScopedEnv home("XDG_DATA_HOME", c.dataHome.c_str());
        system->createServices = [](TestSystem& s) {
            FillWithFakes(s);
            // Saves twice, so that a message repeated by either save would show up in the captured
            // text.
            std::static_pointer_cast<FakeMainLoop>(s.mMainLoop)->onRun = [] {
                Brio::System::GetProfileManager()->SaveCurrentProfile();
                Brio::System::GetProfileManager()->SaveCurrentProfile();
            };
        };
        char* argv[] = {nullptr, nullptr};
        testing::internal::CaptureStderr();
        // The run still ends with 0: an unusable folder does not stop the program. The check must
        // not leave the loop body on failure, because the capture started above has to be ended by
        // the call below.
        EXPECT_EQ(system->Run(0, argv), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "The folder for the player's files, " + c.dataHome + "/Maker/Product, cannot be used (" + c.why +
                      "): settings, profiles and saved games are not kept.\n");
        platform::ChangeDirectory(startFolder);
    }
    EXPECT_EQ(ReadWhole(file), "not a folder");
}

// An empty answer means the folder can be used. For a path below a file, the answer names the file
// that blocks it and not the path asked about. A folder that merely does not exist is a problem
// too, but its wording is left open.
TEST(UserFolder, FolderProblemsNameWhatStandsInTheWay)
{
    TempFolder temp;
    const std::string file = temp.Write("file", "");
    EXPECT_EQ(Brio::GetFolderProblem(temp.Path()), "");
    EXPECT_EQ(Brio::GetFolderProblem(file), file + " is a file, not a folder");
    EXPECT_EQ(Brio::GetFolderProblem(file + "/a/b"), file + " is a file, not a folder");
    EXPECT_EQ(Brio::GetFolderProblem(temp.Path("x/" + std::string(256, 'x'))), "the path is too long");
    EXPECT_NE(Brio::GetFolderProblem(temp.Path("never/made")), "");
}

TEST_F(SystemRun, WithoutAnApplicationReturnsMinusOneAndRunsNoLoop)
{
    gMakeApp = nullptr;
    char* argv[] = {nullptr, nullptr};
    EXPECT_EQ(system->Run(0, argv), -1);
    // LogIndex gives -1 for an entry that is not in the log, so these two lines say that Run
    // returned before it initialised anything.
    EXPECT_EQ(LogIndex("MainLoop.Init"), -1);
    EXPECT_EQ(LogIndex("OS.Init"), -1);
    // The services exist until the registry goes; its destructor shuts them down.
    EXPECT_NE(Brio::System::GetMainLoop(), nullptr);
    // Destroys the registry inside the test, so that what its destructor logs can still be
    // checked. No application was made, hence no App.Shutdown.
    system.Release();
    EXPECT_NE(LogIndex("MainLoop.Shutdown"), -1);
    EXPECT_EQ(LogIndex("App.Shutdown"), -1);
    EXPECT_NE(LogIndex("Renderer.ReleaseDevice"), -1);
}

TEST_F(SystemRun, AFailedFrameEndsWithANonZeroCodeAfterTheNormalShutdown)
{
    system->createServices = [](TestSystem& s) {
        FillWithFakes(s);
        auto loop = std::static_pointer_cast<FakeMainLoop>(s.mMainLoop);
        // Captures the raw pointer because the loop itself stores this function: a shared pointer
        // in it would make the loop own itself, and it would never be deleted.
        loop->onRun = [raw = loop.get()] { raw->FailFrame(); };
    };
    char* argv[] = {nullptr, nullptr};
    EXPECT_NE(system->Run(0, argv), 0);
    // Also fails when App.Shutdown is missing, since its index of -1 cannot be greater than the
    // other.
    EXPECT_LT(LogIndex("MainLoop.Run"), LogIndex("App.Shutdown"));
    EXPECT_NE(LogIndex("delete Renderer"), -1);
}

TEST_F(SystemRun, RunSystemShutsTheRegistryDownOnEveryWayOut)
{
    enum class Way { Normal, NoApplication, Exception };
    const struct {
        Way way;
        // Not read for Way::Exception, where RunSystem throws and returns no code.
        int code;
    } cases[] = {{Way::Normal, 0}, {Way::NoApplication, -1}, {Way::Exception, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.way));
        CallLog().clear();
        gMakeApp = [] { return std::make_shared<RecordingApp>(); };
        if (c.way == Way::NoApplication)
            gMakeApp = nullptr;
        system->createServices = [&c](TestSystem& s) {
            FillWithFakes(s);
            if (c.way == Way::Exception)
                std::static_pointer_cast<FakeMainLoop>(s.mMainLoop)->onRun = [] {
                    throw std::runtime_error("start failed");
                };
        };
        char* argv[] = {nullptr, nullptr};
        // The exception has to reach the caller, and the checks below then hold for it as for the
        // other two ways. Run alone, without an application, leaves the services in place until
        // the registry goes; RunSystem leaves none behind.
        if (c.way == Way::Exception)
            EXPECT_THROW(Brio::RunSystem(0, argv, MakeTestApp, nullptr), std::runtime_error);
        else
            EXPECT_EQ(Brio::RunSystem(0, argv, MakeTestApp, nullptr), c.code);
        EXPECT_NE(LogIndex("MainLoop.Shutdown"), -1);
        EXPECT_NE(LogIndex("delete Renderer"), -1);
        EXPECT_EQ(Brio::System::GetMainLoop(), nullptr);
    }
}

TEST(PlatformRegistry, MakesItsRendererThroughTheProgramsFactoryOnly)
{
    // The framework names no renderer of its own: the slot holds what the program's factory
    // makes, and stays empty without a factory.
    struct Registry : Brio::WinSystem {
        using WinSystem::mRenderer;
    };
    const auto made = std::make_shared<FakeRenderer>();
    const struct {
        const char* name;
        Brio::RendererFactory factory;
        std::shared_ptr<Brio::Renderer> expected;
    } cases[] = {{"the program's factory", [made] { return made; }, made}, {"no factory", nullptr, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Registry registry;
        // The factory must be set before CreateServices, which asks it for the renderer. The check
        // then compares pointers, so another renderer than the one made above would fail.
        registry.SetRendererFactory(c.factory);
        registry.CreateServices();
        EXPECT_EQ(registry.mRenderer, c.expected);
        registry.Shutdown();
        EXPECT_EQ(registry.mRenderer, nullptr);
    }
}

TEST(UserFolder, CreatesEveryLevelAndEndsWithASlash)
{
    TempFolder temp;
    const std::string path = temp.Path() + "/a/b/c";
    Brio::CreateFolders(path);
    // Compares the owner's bits alone, as the process's umask may take away some of the others.
    EXPECT_EQ(platform::PermissionBits(path) & 0700, 0700);
    Brio::CreateFolders(path); // existing levels are no failure

    // The user folder is one setting for the whole process, so the test puts the old value back at
    // the end.
    const std::string saved = Brio::GetUserFolder();
    const struct {
        const char* in;
        // An empty folder stays empty, because adding a slash would turn it into the root folder.
        // A trailing backslash counts as a separator, so no slash follows it.
        const char* out;
    } cases[] = {{"", ""}, {"/x/y", "/x/y/"}, {"/x/y/", "/x/y/"}, {"/x/y\\", "/x/y\\"}};
    for (const auto& c : cases) {
        Brio::SetUserFolder(c.in);
        EXPECT_EQ(Brio::GetUserFolder(), c.out) << c.in;
    }
    Brio::SetUserFolder(saved);
}

TEST(UserFolder, AppDataFolderFollowsXdgThenHome)
{
    {
        // The slash at the end of the variable is dropped from the answer.
        ScopedEnv xdg("XDG_DATA_HOME", "/data/home/");
        EXPECT_EQ(Brio::GetAppDataFolder(), "/data/home");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(Brio::GetAppDataFolder(), "/home/player/.local/share");
    }
    {
        // Without HOME, the user database's home, as the XDG rules take it.
        ScopedEnv xdg("XDG_DATA_HOME", "");
        ScopedEnv home("HOME", nullptr);
        const std::string database = platform::UserDatabaseHome();
        // Either answer can be right, depending on whether the machine's user database holds a
        // home for this user.
        EXPECT_EQ(Brio::GetAppDataFolder(), database.empty() ? "" : database + "/.local/share");
    }
    {
        // A relative path is invalid: it would land beside the executable after start-up.
        ScopedEnv xdg("XDG_DATA_HOME", "data/home");
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(Brio::GetAppDataFolder(), "/home/player/.local/share");
    }
}

TEST(ProgramEntry, WithoutAnApplicationEndsWithMinusOneAndNoFault)
{
    // No application: -1, and the registry released once, before the program's statics go.
    const TempFolder data;
    // A separate process, because the exit status and the teardown of the program's statics can
    // only be seen from outside.
    ChildProcess::Options options;
    options.env = {{"XDG_DATA_HOME", data.Path()}};
    options.captureStderr = true;
    ChildProcess program(BRIO_EMPTY_APP_EXE, options);
    // A process's exit status keeps the low 8 bits, so -1 arrives as 255.
    EXPECT_EQ(program.WaitForExit(std::chrono::seconds(60)), 255) << "-1 as an exit status";
    EXPECT_EQ(program.Stderr(), "");
}
