// The game executable started and ended as a player or a desktop would, in odd environments.
#include "game/app/GameApp.h"

#include "framework/profiles/ProfileManager.h"
#include "platform/SingleInstance.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using BrioTest::ChildProcess;
using BrioTest::TempFolder;
using testing::HasSubstr;
using namespace std::chrono_literals;

namespace {

constexpr auto kLimit = 60s;

std::string ProductName()
{
    Brio::GameApp app;
    return app.GetProductName();
}

std::string UserFolder(const std::string& dataHome)
{
    Brio::GameApp app;
    return dataHome + "/" + app.GetCompanyName() + "/" + app.GetProductName();
}

// The game on the headless drivers, its per-user data under dataHome.
ChildProcess::Options GameOptions(const std::string& dataHome, const char* videoDriver = "dummy")
{
    ChildProcess::Options options;
    options.env = {{"XDG_DATA_HOME", dataHome},
                   {"SDL_VIDEODRIVER", std::string(videoDriver)},
                   {"SDL_AUDIODRIVER", std::string("dummy")}};
    return options;
}

// Waits until a game listens for later starts in this per-user folder, as a second start
// would reach it (it then raises its window).
bool WaitForInstance(const std::string& userFolder)
{
    platform::SingleInstance probe(userFolder, "Notify" + ProductName());
    return BrioTest::WaitUntil([&probe] { return probe.NotifyRunning(0); }, kLimit);
}

} // namespace

TEST(GameExecutable, StartsAndEndsCleanlyOnATerminationSignal)
{
    // "offscreen" is SDL's driver without a display, with a real OpenGL context.
    for (const char* driver : {"dummy", "offscreen"}) {
        SCOPED_TRACE(driver);
        TempFolder data;
        ChildProcess::Options options = GameOptions(data.Path(), driver);
        options.args = {"-atlas_only", "-x"};
        if (std::string(driver) == "offscreen") {
            // Mesa's drivers leave allocations behind when SDL unloads them at shutdown; the
            // dummy run checks the game's own.
            const char* asan = std::getenv("ASAN_OPTIONS");
            options.env.emplace_back("ASAN_OPTIONS",
                                     std::string(asan ? asan : "") + ":detect_leaks=0");
        }
        ChildProcess game(BRIO_GAME_EXE, options);
        ASSERT_TRUE(WaitForInstance(UserFolder(data.Path())));
        EXPECT_TRUE(game.Running());
        EXPECT_EQ(std::filesystem::status(UserFolder(data.Path())).permissions() &
                      std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
        game.Signal(SIGTERM);
        EXPECT_EQ(game.WaitForExit(kLimit), 0);
    }
}

TEST(GameExecutable, ASecondStartHandsOverToTheFirstAndExitsWhateverTheFolderLength)
{
    for (const std::size_t depth : {0u, 12u}) {
        SCOPED_TRACE(depth);
        TempFolder temp;
        std::string dataHome = temp.Path();
        for (std::size_t i = 0; i < depth; ++i)
            dataHome += "/a-rather-long-folder-name";
        ChildProcess first(BRIO_GAME_EXE, GameOptions(dataHome));
        ASSERT_TRUE(WaitForInstance(UserFolder(dataHome)));

        ChildProcess second(BRIO_GAME_EXE, GameOptions(dataHome));
        EXPECT_EQ(second.WaitForExit(kLimit), 0);
        EXPECT_TRUE(first.Running());

        first.Signal(SIGTERM);
        EXPECT_EQ(first.WaitForExit(kLimit), 0);
    }
}

TEST(GameExecutable, AnInstanceWithoutItsLockFileSaysWhyAndStillRunsAlone)
{
    const struct {
        const char* name;
        bool needsNonRoot;  // permissions do not stop the superuser
        void (*prepare)(const std::string& userFolder);
    } cases[] = {
        {"a folder in the lock file's place", false,
         [](const std::string& folder) {
             std::filesystem::create_directories(folder + "/Notify" + ProductName() + ".lock");
         }},
        {"a per-user folder that cannot be made", true,
         [](const std::string& folder) {
             const std::string parent = std::filesystem::path(folder).parent_path();
             std::filesystem::create_directories(parent);
             ::chmod(parent.c_str(), 0500);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0)
            continue;
        TempFolder data;
        const std::string folder = UserFolder(data.Path());
        c.prepare(folder);

        ChildProcess::Options options = GameOptions(data.Path());
        options.captureStderr = true;
        ChildProcess first(BRIO_GAME_EXE, options);
        ASSERT_TRUE(WaitForInstance(folder));

        ChildProcess second(BRIO_GAME_EXE, GameOptions(data.Path()));
        EXPECT_EQ(second.WaitForExit(kLimit), 0) << "it hands over and ends";
        EXPECT_TRUE(first.Running());

        first.Signal(SIGTERM);
        EXPECT_EQ(first.WaitForExit(kLimit), 0);
        EXPECT_THAT(first.Stderr(), HasSubstr("cannot create the lock file " + folder + "/Notify"));
        ::chmod(std::filesystem::path(folder).parent_path().c_str(), 0700);
    }
}

TEST(GameExecutable, ARelativeXdgDataHomeIsIgnored)
{
    TempFolder temp;
    const std::string home = temp.Path("home");
    const std::string start = temp.Path("start");
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(start);
    const std::string relative = "relative-data-home-" + std::to_string(::getpid());

    ChildProcess::Options options = GameOptions(relative);
    options.env.emplace_back("HOME", home);
    options.folder = start;
    ChildProcess game(BRIO_GAME_EXE, options);
    const std::string folder = UserFolder(home + "/.local/share");
    ASSERT_TRUE(WaitForInstance(folder));
    game.Signal(SIGTERM);
    ASSERT_EQ(game.WaitForExit(kLimit), 0);

    EXPECT_TRUE(std::filesystem::exists(folder + "/globalcfg.xml"));
    const std::filesystem::path exeFolder = std::filesystem::path(BRIO_GAME_EXE).parent_path();
    EXPECT_FALSE(std::filesystem::exists(exeFolder / relative));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(start) / relative));
}

TEST(GameExecutable, SettingsThatCannotBeWrittenAtShutdownAreReportedWithTheReason)
{
    TempFolder data;
    ChildProcess::Options options = GameOptions(data.Path());
    options.captureStderr = true;
    // No file may grow: every write fails as on a full disk, with EFBIG.
    options.fileSizeLimit = 0;
    ChildProcess game(BRIO_GAME_EXE, options);
    const std::string folder = UserFolder(data.Path());
    ASSERT_TRUE(WaitForInstance(folder));
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(kLimit), 0);

    const std::string err = game.Stderr();
    EXPECT_THAT(err, HasSubstr("Saving profile " + folder + "/globalcfg.xml failed: cannot write " +
                               folder + "/globalcfg.xml.tmp: " + std::strerror(EFBIG)));
    EXPECT_FALSE(std::filesystem::exists(folder + "/globalcfg.xml.tmp"));
}

TEST(GameExecutable, AFatalStartEndsWithOne)
{
    TempFolder data;
    ChildProcess::Options options = GameOptions(data.Path(), "no-such-video-driver");
    options.captureStderr = true;
    ChildProcess game(BRIO_GAME_EXE, options);
    EXPECT_EQ(game.WaitForExit(kLimit), 1);
    EXPECT_THAT(game.Stderr(),
                HasSubstr("fatal: cannot start the video system"));
}

TEST(GameExecutable, WindowSettingsSurviveARestart)
{
    TempFolder data;
    const std::string folder = UserFolder(data.Path()) + "/";
    {
        ChildProcess game(BRIO_GAME_EXE, GameOptions(data.Path()));
        ASSERT_TRUE(WaitForInstance(folder));
        game.Signal(SIGTERM);
        ASSERT_EQ(game.WaitForExit(kLimit), 0);
    }
    {
        Brio::ProfileManager settings(folder);
        int value = 0;
        EXPECT_EQ(settings.GetInt("PreferredX", value, 999), -1) << "stored at the first shutdown";
        settings.SetInt("PreferredX", 123);
        settings.SetInt("PreferredY", 45);
        settings.SetInt("MasterVolume", 37);
        ASSERT_TRUE(settings.SaveCurrentProfile());
    }
    {
        // A start that fails before its loop leaves the stored settings alone.
        ChildProcess failed(BRIO_GAME_EXE, GameOptions(data.Path(), "no-such-video-driver"));
        ASSERT_EQ(failed.WaitForExit(kLimit), 1);
    }
    {
        ChildProcess game(BRIO_GAME_EXE, GameOptions(data.Path()));
        ASSERT_TRUE(WaitForInstance(folder));
        game.Signal(SIGTERM);
        ASSERT_EQ(game.WaitForExit(kLimit), 0);
    }
    Brio::ProfileManager settings(folder);
    int x = 0;
    int y = 0;
    int mode = -1;
    EXPECT_EQ(settings.GetInt("PreferredX", x, 999), 123);
    EXPECT_EQ(settings.GetInt("PreferredY", y, 999), 45);
    EXPECT_EQ(settings.GetInt("MasterVolume", x, 999), 37);
    EXPECT_NE(settings.GetInt("ScreenMode", mode, -1), -1);
}
