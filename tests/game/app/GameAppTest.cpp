#include "game/app/GameApp.h"

#include "framework/core/System.h"
#include "framework/profiles/ProfileManager.h"
#include "support/PakFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using BrioTest::TempFolder;

TEST(GameApp, GivesTheFrameworkItsIdentity)
{
    Brio::GameApp app;
    EXPECT_EQ(app.GetCompanyName(), "Orrinvale");
    EXPECT_FALSE(app.GetProductName().empty());
    EXPECT_EQ(app.GetTitle(), app.GetProductNameW());
    EXPECT_EQ(app.GetWidth(), 1024);
    EXPECT_EQ(app.GetHeight(), 768);
    EXPECT_EQ(Brio::gApp, &app);

    std::shared_ptr<Brio::IApplication> made;
    Brio::CreateGameApp(made);
    EXPECT_NE(std::dynamic_pointer_cast<Brio::GameApp>(made), nullptr);
}

TEST(GameApp, CloseRequestEndsTheGame)
{
    Brio::GameApp app;
    app.OnCloseRequest();
    EXPECT_TRUE(app.ShouldQuit());
}

namespace {

// The game executable, started on the headless drivers with its per-user data in a
// temporary folder; its error stream goes to a file when one is named.
class GameProcess {
public:
    GameProcess(const std::string& dataHome, std::vector<std::string> args = {},
                const char* videoDriver = "dummy", std::string exe = BRIO_GAME_EXE,
                const std::string& errorFile = std::string())
    {
        mPid = ::fork();
        if (mPid == 0) {
            ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            ::setenv("SDL_VIDEODRIVER", videoDriver, 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (!errorFile.empty()) {
                const int fd = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd >= 0)
                    ::dup2(fd, 2);
            }
            std::vector<char*> argv;
            argv.push_back(exe.data());
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
    }

    ~GameProcess()
    {
        if (mPid > 0 && !mDone) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
    }

    void Signal(int sig) { ::kill(mPid, sig); }

    // The exit code, or -1 when the process did not exit by itself within the time.
    int WaitForExit(std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t r = ::waitpid(mPid, &status, WNOHANG);
            if (r == mPid) {
                mDone = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    bool Running()
    {
        int status = 0;
        return !mDone && ::waitpid(mPid, &status, WNOHANG) == 0;
    }

private:
    pid_t mPid = -1;
    bool mDone = false;
};

bool WaitForFile(const std::filesystem::path& path, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::filesystem::path UserFolder(const TempFolder& data)
{
    Brio::GameApp app;
    return std::filesystem::path(data.Path()) / app.GetCompanyName() / app.GetProductName();
}

std::filesystem::path InstanceSocket(const TempFolder& data)
{
    Brio::GameApp app;
    return UserFolder(data) / ("Notify" + app.GetProductName() + ".sock");
}

} // namespace

TEST(GameExecutable, StartsAndEndsCleanlyOnATerminationSignal)
{
    TempFolder data;
    GameProcess game(data.Path(), {"-atlas_only", "-x"});
    ASSERT_TRUE(WaitForFile(InstanceSocket(data), std::chrono::seconds(30)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(game.Running());
    EXPECT_EQ(std::filesystem::status(UserFolder(data)).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(std::chrono::seconds(30)), 0);
}

TEST(GameExecutable, ASecondStartHandsOverToTheFirstAndExits)
{
    TempFolder data;
    GameProcess first(data.Path());
    ASSERT_TRUE(WaitForFile(InstanceSocket(data), std::chrono::seconds(30)));

    GameProcess second(data.Path());
    EXPECT_EQ(second.WaitForExit(std::chrono::seconds(30)), 0);
    EXPECT_TRUE(first.Running());

    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitForExit(std::chrono::seconds(30)), 0);
}

TEST(GameExecutable, AFatalErrorEndsWithANonZeroCode)
{
    TempFolder data;
    GameProcess game(data.Path(), {}, "no-such-video-driver");
    const int code = game.WaitForExit(std::chrono::seconds(30));
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
    EXPECT_LT(code, 128) << "it ends by itself, not by a signal";
}

TEST(GameExecutable, WindowSettingsSurviveARestart)
{
    TempFolder data;
    {
        GameProcess game(data.Path());
        ASSERT_TRUE(WaitForFile(InstanceSocket(data), std::chrono::seconds(30)));
        game.Signal(SIGTERM);
        ASSERT_EQ(game.WaitForExit(std::chrono::seconds(30)), 0);
    }
    const std::string folder = UserFolder(data).string() + "/";
    {
        Brio::ProfileManager settings(folder);
        int value = 0;
        EXPECT_EQ(settings.GetInt("PreferredX", value, 999), -1) << "stored at the first shutdown";
        settings.SetInt("PreferredX", 123);
        settings.SetInt("PreferredY", 45);
        ASSERT_TRUE(settings.SaveCurrentProfile());
    }
    {
        GameProcess game(data.Path());
        ASSERT_TRUE(WaitForFile(InstanceSocket(data), std::chrono::seconds(30)));
        game.Signal(SIGTERM);
        ASSERT_EQ(game.WaitForExit(std::chrono::seconds(30)), 0);
    }
    Brio::ProfileManager settings(folder);
    int x = 0;
    int y = 0;
    int mode = -1;
    EXPECT_EQ(settings.GetInt("PreferredX", x, 999), 123);
    EXPECT_EQ(settings.GetInt("PreferredY", y, 999), 45);
    EXPECT_NE(settings.GetInt("ScreenMode", mode, -1), -1);
}

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The game executable under <folder>/bin, to start it beside data of the test's own.
std::string PlaceGame(const TempFolder& folder)
{
    namespace fs = std::filesystem;
    const fs::path target = folder.Path("bin/brio_game");
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::create_hard_link(BRIO_GAME_EXE, target, ec);
    if (ec)
        fs::copy_file(BRIO_GAME_EXE, target, ec);
    return ec ? std::string() : target.string();
}

} // namespace

TEST(GameExecutable, StartsOnTheBuiltDataAndEndsWithExitZero)
{
    TempFolder data;
    const std::string errors = data.Path("errors.txt");
    GameProcess game(data.Path(), {}, "dummy", BRIO_GAME_EXE, errors);
    ASSERT_TRUE(WaitForFile(InstanceSocket(data), std::chrono::seconds(30)));
    // The request is served at the top of a main-loop pass, which then runs its frame.
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(std::chrono::seconds(30)), 0);
    EXPECT_EQ(ReadText(errors), "");
}

TEST(GameExecutable, MissingOrDamagedGameDataEndsWithAClearMessage)
{
    const std::string pak = ReadText(std::filesystem::path(BRIO_GAME_EXE).parent_path() / "Game.pak");
    ASSERT_GT(pak.size(), 1000u);
    // The string tables alone: the data mounts, the first resource list is missing.
    std::vector<Brio::PakWriterEntry> tables;
    for (const char* name : {"TeamNames.xml", "Common.xml"})
        tables.push_back({std::string("properties\\localized\\") + name,
                          ReadText(std::string(BRIO_SOURCE_DIR) + "/data/properties/localized/" + name)});

    const struct {
        const char* what;
        std::function<void(const TempFolder&)> place;
        const char* message;
    } cases[] = {
        {"nothing", [](const TempFolder&) {}, "The game data is missing: \"Game.pak\" is not in "},
        {"not an archive", [](const TempFolder& f) { f.Write("bin/Game.pak", "not an archive"); }, "is damaged"},
        {"a cut archive", [&](const TempFolder& f) { f.Write("bin/Game.pak", pak.substr(0, pak.size() / 2)); },
         "is damaged"},
        {"an archive without resource lists",
         [&](const TempFolder& f) { BrioTest::WritePak(f, "bin/Game.pak", tables); }, "properties/MiraVost_res.xml"},
        {"a data folder without resource lists",
         [&](const TempFolder& f) {
             for (const auto& table : tables) {
                 std::string name = table.name;
                 std::replace(name.begin(), name.end(), '\\', '/');
                 f.Write("2dGame/data/Game/" + name, table.data);
             }
         },
         "properties/MiraVost_res.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string exe = PlaceGame(folder);
        ASSERT_FALSE(exe.empty());
        c.place(folder);
        const std::string errors = folder.Path("errors.txt");
        GameProcess game(folder.Path("home"), {}, "dummy", exe, errors);
        EXPECT_EQ(game.WaitForExit(std::chrono::seconds(60)), 1) << "ends by itself, neither hanging nor crashing";
        EXPECT_NE(ReadText(errors).find(c.message), std::string::npos) << ReadText(errors);
        EXPECT_EQ(ReadText(errors).find("runtime error"), std::string::npos) << ReadText(errors);
    }
}
