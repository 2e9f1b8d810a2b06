// The game executable started and ended as a player or a desktop would, in odd environments.
#include "game/app/GameApp.h"

#include "framework/profiles/ProfileManager.h"
#include "platform/SingleInstance.h"
#include "support/ChildProcess.h"
#include "support/PakFixtures.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using BrioTest::ChildProcess;
using BrioTest::ReadWhole;
using BrioTest::TempFolder;
using BrioTest::WriteWhole;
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

// The entries of an archive the pak writer made (a scrambled image of BuildPakImage).
std::vector<Brio::PakWriterEntry> ReadPakEntries(std::string image)
{
    Brio::PakScramble(image);
    const auto u32 = [&image](std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(image.at(at + static_cast<std::size_t>(i)));
        return value;
    };
    std::vector<Brio::PakWriterEntry> entries;
    std::size_t at = 8;
    while (static_cast<unsigned char>(image.at(at)) != Brio::kPakEndFlag) {
        const std::size_t length = static_cast<unsigned char>(image.at(at + 1));
        Brio::PakWriterEntry entry;
        entry.name = image.substr(at + 2, length);
        entry.data.resize(u32(at + 2 + length));
        entry.fileTime = u32(at + 6 + length) | (std::uint64_t{u32(at + 10 + length)} << 32);
        entries.push_back(std::move(entry));
        at += 14 + length;
    }
    ++at;
    for (Brio::PakWriterEntry& entry : entries) {
        entry.data = image.substr(at, entry.data.size());
        at += entry.data.size();
    }
    return entries;
}

} // namespace

TEST(GameExecutable, StartsOnTheBuiltDataAndEndsWithExitZero)
{
    TempFolder data;
    ChildProcess::Options options = GameOptions(data.Path());
    options.captureStderr = true;
    ChildProcess game(BRIO_GAME_EXE, options);
    ASSERT_TRUE(WaitForInstance(UserFolder(data.Path())));
    // The request is served at the top of a main-loop pass, which then runs its frame.
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(kLimit), 0);
    EXPECT_EQ(game.Stderr(), "");
}

TEST(GameExecutable, MissingOrDamagedGameDataEndsWithAClearMessage)
{
    const std::string pak = ReadWhole(std::filesystem::path(BRIO_GAME_EXE).parent_path() / "Game.pak");
    ASSERT_GT(pak.size(), 1000u);
    // The string tables alone: the data mounts, the first resource list is missing.
    std::vector<Brio::PakWriterEntry> tables;
    for (const char* name : {"TeamNames.xml", "Common.xml"})
        tables.push_back({std::string("properties\\localized\\") + name,
                          ReadWhole(std::string(BRIO_SOURCE_DIR) + "/data/properties/localized/" + name)});

    const struct {
        const char* what;
        std::function<void(const TempFolder&)> place;
        const char* message;
    } cases[] = {
        {"nothing", [](const TempFolder&) {}, "The game data is missing: \"Game.pak\" is not in "},
        {"not an archive", [](const TempFolder& f) { f.Write("bin/Game.pak", "not an archive"); }, "is damaged"},
        // A cut archive mounts the entries that lie inside it and says so; start-up then misses
        // the rest.
        {"a cut archive", [&](const TempFolder& f) { f.Write("bin/Game.pak", pak.substr(0, pak.size() / 2)); },
         "is cut short"},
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
        ChildProcess::Options options = GameOptions(folder.Path("home"));
        options.captureStderr = true;
        ChildProcess game(exe, options);
        EXPECT_EQ(game.WaitForExit(kLimit), 1) << "ends by itself, neither hanging nor crashing";
        EXPECT_THAT(game.Stderr(), HasSubstr(c.message));
        EXPECT_THAT(game.Stderr(), testing::Not(HasSubstr("runtime error")));
    }
}

TEST(GameExecutable, APointsTableTooDeepToReadIsRefusedAndTheGameRuns)
{
    // The built data with its points table, a scene file, nesting 30,000 clips.
    std::vector<Brio::PakWriterEntry> entries =
        ReadPakEntries(ReadWhole(std::filesystem::path(BRIO_GAME_EXE).parent_path() / "Game.pak"));
    std::string deep = "<scene><root>";
    for (int i = 0; i < 30000; ++i)
        deep += "<clip name=\"c\">";
    for (int i = 0; i < 30000; ++i)
        deep += "</clip>";
    deep += "</root></scene>";
    int replaced = 0;
    for (Brio::PakWriterEntry& entry : entries) {
        if (entry.name == "properties\\PointsMap.xml") {
            entry.data = deep;
            ++replaced;
        }
    }
    ASSERT_EQ(replaced, 1);
    TempFolder folder;
    const std::string exe = PlaceGame(folder);
    ASSERT_FALSE(exe.empty());
    BrioTest::WritePak(folder, "bin/Game.pak", entries);

    ChildProcess::Options options = GameOptions(folder.Path("home"));
    options.captureStderr = true;
    ChildProcess game(exe, options);
    ASSERT_TRUE(WaitForInstance(UserFolder(folder.Path("home"))));
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(kLimit), 0);
    EXPECT_THAT(game.Stderr(), HasSubstr("properties/PointsMap.xml: clips nested deeper than 128 levels"));
}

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

// A settings file that does not read (here it names the abstract trophy base as a class to
// make) never stops the game: it is renamed aside and the game starts with fresh settings.
TEST(GameExecutable, DamagedSettingsGiveWayToFreshOnes)
{
    TempFolder data;
    const std::filesystem::path folder = UserFolder(data.Path());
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
    WriteWhole(folder / "globalcfg.xml", damaged);
    ChildProcess::Options options = GameOptions(data.Path());
    options.captureStderr = true;
    ChildProcess game(BRIO_GAME_EXE, options);
    ASSERT_TRUE(WaitForInstance(folder));
    game.Signal(SIGTERM);
    ASSERT_EQ(game.WaitForExit(kLimit), 0);
    EXPECT_THAT(game.Stderr(), HasSubstr("it was renamed to " + folder.string()
                                         + "/globalcfg.damaged.xml and fresh settings were written"));

    EXPECT_EQ(ReadWhole(folder / "globalcfg.damaged.xml"), damaged);
    Brio::ProfileManager settings(folder.string() + "/");
    int mode = -1;
    EXPECT_NE(settings.GetInt("ScreenMode", mode, -1), -1) << "fresh settings, saved at shutdown";
    EXPECT_FALSE(std::filesystem::exists(folder / "globalcfg.damaged-2.xml"));
}
