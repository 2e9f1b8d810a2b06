// The game executable started and ended as a player or a desktop would, in odd environments.
#include "GameProcess.h"

#include "framework/profiles/ProfileManager.h"
#include "support/PakFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include "support/SourceDir.h"

using BrioTest::ChildProcess;
using BrioTest::ReadWhole;
using BrioTest::TempFolder;
using BrioTest::WriteWhole;
using testing::HasSubstr;
using namespace std::chrono_literals;

using namespace GameProcess;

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
                          ReadWhole(std::string(BrioTest::SourceDir()) + "/data/properties/localized/" + name)});

    const struct {
        const char* what;
        std::function<void(const TempFolder&)> place;
        const char* message;
    } cases[] = {
        {"nothing", [](const TempFolder&) {}, "The game data is missing: \"Game.pak\" is not in "},
        {"a link to no file",
         [](const TempFolder& f) { std::filesystem::create_symlink(f.Path("nowhere/Game.pak"), f.Path("bin/Game.pak")); },
         "The game data is missing: \"Game.pak\" is not in "},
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
        std::string (*said)(const std::string& userFolder);
    } cases[] = {
        {"a folder in the lock file's place", false,
         [](const std::string& folder) {
             std::filesystem::create_directories(folder + "/Notify" + ProductName() + ".lock");
         },
         [](const std::string& folder) { return "cannot create the lock file " + folder + "/Notify"; }},
        // The folder's problem is said; the missing lock file then says nothing more.
        {"a per-user folder that cannot be made", true,
         [](const std::string& folder) {
             const std::string parent = std::filesystem::path(folder).parent_path();
             std::filesystem::create_directories(parent);
             ::chmod(parent.c_str(), 0500);
         },
         [](const std::string& folder) {
             return "cannot be used (no folder can be made in " + std::filesystem::path(folder).parent_path().string();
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
        EXPECT_THAT(first.Stderr(), HasSubstr(c.said(folder)));
        ::chmod(std::filesystem::path(folder).parent_path().c_str(), 0700);
    }
}

// Deleting the per-user folder while the game runs: a later start makes the folder and its lock
// file anew, yet the running instance still holds the socket's name, so it hands over.
TEST(GameExecutable, ASecondStartHandsOverEvenAfterThePerUserFolderWasDeleted)
{
    TempFolder data;
    const std::string folder = UserFolder(data.Path());
    ChildProcess first(BRIO_GAME_EXE, GameOptions(data.Path()));
    ASSERT_TRUE(WaitForInstance(folder));
    // The game may still be writing its settings there.
    ASSERT_TRUE(BrioTest::WaitUntil(
        [&folder] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
            return !ec && !std::filesystem::exists(folder);
        },
        kLimit));

    ChildProcess::Options options = GameOptions(data.Path());
    options.captureStderr = true;
    ChildProcess second(BRIO_GAME_EXE, options);
    EXPECT_EQ(second.WaitForExit(kLimit), 0) << "it hands over and ends";
    EXPECT_EQ(second.Stderr(), "");
    EXPECT_TRUE(first.Running());
    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitForExit(kLimit), 0);
}

// A per-user folder that cannot be made (XDG_DATA_HOME names a file, or its path is too long)
// is said once; the game runs without keeping settings, and says nothing more of them.
TEST(GameExecutable, APerUserFolderThatCannotBeMadeIsSaidOnce)
{
    TempFolder temp;
    const std::string file = temp.Write("file", "not a folder");
    const struct {
        std::string dataHome;
        std::string why;
    } cases[] = {
        {file, file + " is a file, not a folder"},
        {temp.Path(std::string(300, 'n')), "the path is too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataHome);
        ChildProcess::Options options = GameOptions(c.dataHome);
        options.captureStderr = true;
        ChildProcess game(BRIO_GAME_EXE, options);
        ASSERT_TRUE(WaitForInstance(UserFolder(c.dataHome)));
        game.Signal(SIGTERM);
        EXPECT_EQ(game.WaitForExit(kLimit), 0);
        EXPECT_EQ(game.Stderr(), "The folder for the player's files, " + UserFolder(c.dataHome) + ", cannot be used (" +
                                     c.why + "): settings, profiles and saved games are not kept.\n");
    }
    EXPECT_EQ(ReadWhole(file), "not a folder");
}

// Without HOME and XDG_DATA_HOME, the home folder is the user database's; a user it gives none
// ends the start-up with a message rather than keep files at the file system's root. Only the
// superuser can start the game as a user without an entry.
TEST(GameExecutable, WithoutAnyHomeFolderTheStartEndsWithAMessage)
{
    const char* const setpriv = "/usr/bin/setpriv";
    if (::geteuid() != 0 || ::access(setpriv, X_OK) != 0)
        GTEST_SKIP() << "needs the superuser and setpriv to start the game as a user without a home";
    uid_t stranger = 54321;
    while (::getpwuid(stranger))
        ++stranger;
    const std::string id = std::to_string(stranger);
    ChildProcess::Options options = GameOptions("");
    options.env = {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"SDL_VIDEODRIVER", std::string("dummy")},
                   {"SDL_AUDIODRIVER", std::string("dummy")}};
    options.args = {"--reuid=" + id, "--regid=" + id, "--clear-groups", BRIO_GAME_EXE};
    options.captureStderr = true;
    ChildProcess game(setpriv, options);
    EXPECT_EQ(game.WaitForExit(kLimit), 1);
    EXPECT_THAT(game.Stderr(), HasSubstr("fatal: there is no folder for the player's files: HOME and XDG_DATA_HOME "
                                         "are not set and the user database gives this user no home folder"));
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

TEST(GameExecutable, APointsTableTooDeepToReadIsRefusedAndTheGameRuns)
{
    // The built data with its points table, a scene file, nesting 30,000 clips.
    std::vector<Brio::PakWriterEntry> entries;
    ASSERT_TRUE(BrioTest::ReadPak((std::filesystem::path(BRIO_GAME_EXE).parent_path() / "Game.pak").string(), entries));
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
    // Said during the start-up, which a termination request would cut short.
    EXPECT_TRUE(game.WaitForStderr("properties/PointsMap.xml: clips nested deeper than 128 levels", kLimit));
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(kLimit), 0);
    EXPECT_THAT(game.Stderr(), HasSubstr("properties/PointsMap.xml: clips nested deeper than 128 levels"));
}

// SIGTERM while the start-up reads an atlas so large that reading it takes many seconds: the
// reading stops at the next image and the game ends in order, saying nothing of it.
TEST(GameExecutable, ATerminationSignalDuringALongStartUpEndsTheGameAtOnce)
{
    TempFolder folder;
    const std::string exe = PlaceGameWithALongStartUp(folder);
    ASSERT_FALSE(exe.empty());

    ChildProcess::Options options = GameOptions(folder.Path("home"));
    options.captureStderr = true;
    ChildProcess game(exe, options);
    // The game listens for later starts before it reads its resource lists.
    ASSERT_TRUE(WaitForInstance(UserFolder(folder.Path("home"))));
    const auto sent = std::chrono::steady_clock::now();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(kLimit), 0);
    // Generous for a loaded machine; the reading without a stop takes far longer.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s);
    EXPECT_EQ(game.Stderr(), "");
}

// "/cutscene <script>" plays that script alone, with the fonts, images and texts every other
// cutscene has. A script that does not read whole plays the frames read before its error, says
// the error, and the program's exit status is 1.
TEST(GameExecutable, TheCutsceneSwitchPlaysWhatItsScriptHoldsAndExitsWithOneOnAnError)
{
    TempFolder scripts;
    // One frame of three seconds, then an image that does not exist, which stops the read.
    WriteWhole(scripts.Path("Broken.xml"), R"(<cutscene>
  <frame time="3"><image Path="IMAGE_CREDITS_BACKGROUND"/></frame>
  <frame time="1"><image Path="IMAGE_NOT_THERE"/></frame>
</cutscene>)");
    const std::string broken = scripts.Path("Broken.xml");
    const struct {
        std::string script;
        int exitCode;  // -1: plays on until the termination signal, which ends it with 0
        std::string said;
    } cases[] = {
        {"properties\\Cutscenes\\Credits.xml", -1, ""},
        {"properties\\Cutscenes\\Cutscene1.xml", -1, ""},
        {"properties\\Cutscenes\\NoSuchScript.xml", 1,
         "Cutscene script properties\\Cutscenes\\NoSuchScript.xml: Nie mozna otworzyc pliku"},
        {broken, 1, "(frames read before it: 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        TempFolder data;
        ChildProcess::Options options = GameOptions(data.Path());
        options.args = {"/cutscene", c.script};
        options.captureStderr = true;
        ChildProcess game(BRIO_GAME_EXE, options);
        if (c.exitCode < 0) {
            ASSERT_TRUE(WaitForInstance(UserFolder(data.Path())));
            // The scene and the first frame are read at the first frames.
            std::this_thread::sleep_for(2s);
            EXPECT_TRUE(game.Running());
            game.Signal(SIGTERM);
            EXPECT_EQ(game.WaitForExit(kLimit), 0);
            EXPECT_EQ(game.Stderr(), c.said);
        } else {
            if (c.script == broken) {
                ASSERT_TRUE(WaitForInstance(UserFolder(data.Path())));
                std::this_thread::sleep_for(1s);
                EXPECT_TRUE(game.Running()) << "plays the frame it read";
            }
            EXPECT_EQ(game.WaitForExit(kLimit), c.exitCode) << "ends by itself once what was read has played";
            EXPECT_THAT(game.Stderr(), HasSubstr(c.said));
            EXPECT_THAT(game.Stderr(), testing::Not(HasSubstr("cannot be played")));
        }
    }
}
