#include "game/app/GameApp.h"

#include "framework/core/System.h"
#include "framework/profiles/ProfileManager.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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
// temporary folder.
class GameProcess {
public:
    GameProcess(const std::string& dataHome, std::vector<std::string> args = {},
                const char* videoDriver = "dummy")
    {
        mPid = ::fork();
        if (mPid == 0) {
            ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            ::setenv("SDL_VIDEODRIVER", videoDriver, 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::vector<char*> argv;
            std::string exe = BRIO_GAME_EXE;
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

// A settings file that does not read (here it names the abstract trophy base as a class to
// make) never stops the game: it is renamed aside and the game starts with fresh settings.
TEST(GameExecutable, DamagedSettingsGiveWayToFreshOnes)
{
    TempFolder data;
    const std::filesystem::path folder = UserFolder(data);
    std::filesystem::create_directories(folder);
    const std::string damaged =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
        "<!DOCTYPE boost_serialization>\n"
        "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
        "<name>Global Configuration Profile</name>\n"
        "<profile class_id=\"0\" tracking_level=\"0\" version=\"0\">\n"
        "<mfActiveTime>0</mfActiveTime><miPoints>0</miPoints>\n"
        "<msCurLocation>None</msCurLocation>\n"
        "<m_Name>Global Configuration Profile</m_Name><mbFullscreen>1</mbFullscreen>\n"
        "<mfSoundVolume>1</mfSoundVolume><mfMusicVolume>1</mfMusicVolume>\n"
        "<m_customCursor>1</m_customCursor>\n"
        "<mTrophies class_id=\"1\" tracking_level=\"0\" version=\"0\"><count>1</count>\n"
        "<item_version>1</item_version>\n"
        "<item class_id=\"2\" tracking_level=\"0\" version=\"1\">\n"
        "<px class_id=\"3\" class_name=\"Trophy\" tracking_level=\"1\" version=\"0\"\n"
        " object_id=\"_0\"></px></item></mTrophies>\n"
        "<m_completedGames class_id=\"4\" tracking_level=\"0\" version=\"0\">\n"
        "<count>0</count><item_version>0</item_version></m_completedGames>\n"
        "<m_Vars class_id=\"5\" tracking_level=\"0\" version=\"0\"><count>0</count>\n"
        "<item_version>0</item_version></m_Vars>\n"
        "</profile>\n</boost_serialization>\n";
    {
        std::ofstream out(folder / "globalcfg.xml", std::ios::binary);
        out << damaged;
    }
    GameProcess game(data.Path());
    ASSERT_TRUE(WaitForFile(InstanceSocket(data), std::chrono::seconds(30)));
    game.Signal(SIGTERM);
    ASSERT_EQ(game.WaitForExit(std::chrono::seconds(30)), 0);

    std::ifstream in(folder / "globalcfg.damaged.xml", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              damaged);
    Brio::ProfileManager settings(folder.string() + "/");
    int mode = -1;
    EXPECT_NE(settings.GetInt("ScreenMode", mode, -1), -1) << "fresh settings, saved at shutdown";
    EXPECT_FALSE(std::filesystem::exists(folder / "globalcfg.damaged-2.xml"));
}
