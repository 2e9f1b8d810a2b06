// The profile that enters a location directly: written by the framework's profile manager into
// the per-user folder, read back by a profile manager as the game's start-up reads it, the
// current player, replaced with its game in progress when written again; the tool's options.

#include "framework/profiles/ProfileManager.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "tools/makeprofile/ProfileSeed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace Brio;
using BrioTest::ChildProcess;
using BrioTest::TempFolder;

namespace {

// Both members stay empty when the folder names no last player, so tests assert the profile before
// they use it.
struct ReadBack {
    std::wstring lastName;
    std::shared_ptr<PlayerProfile> profile;
};

// What the game finds in the folder at start-up: the current player and its profile.
ReadBack ReadFolder(const std::string& folder)
{
    ReadBack out;
    // A new manager for every read, so the values come from the files and not from memory; the
    // shared pointer keeps the profile alive after the manager is gone.
    ProfileManager manager(folder);
    if (manager.GetLastProfileName(out.lastName))
        manager.LoadProfileByName(out.profile, out.lastName);
    return out;
}

} // namespace

TEST(ProfileSeed, TheGameReadsTheCurrentPlayerInTheLocationWithItsValues)
{
    TempFolder home;
    // Neither level of this path is made by the test, so writing the seed has to create them.
    const std::string folder = home.Path() + "/Orrinvale/Brio Adventure";
    ProfileSeed seed;
    // Name and motto hold letters outside ASCII, to check the way from UTF-8 to the wide strings
    // read back.
    seed.name = "Zoë";
    seed.location = "TLocationG";
    seed.points = 1200;
    seed.ints = {{"NOTEBOOK_LOC_DISCOV_G1", 1}};
    seed.bools = {{"bHelpHintShowed", true}};
    seed.strings = {{"Motto", "żółw"}};
    seed.completedGames = {"TLocationA", "HOTutorial"};
    std::string error;
    std::string path;
    ASSERT_TRUE(WriteProfileSeed(folder, seed, error, &path)) << error;
    // The first profile in an empty folder takes number 01.
    EXPECT_EQ(path, folder + "/Profile_01.xml");
    // Only the owner may read, write or enter the folder; the mask leaves out special bits such as
    // set-group-ID.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    const ReadBack read = ReadFolder(folder);
    EXPECT_EQ(read.lastName, L"Zo\u00EB");
    ASSERT_TRUE(read.profile);
    const PlayerProfile& profile = *read.profile;
    EXPECT_EQ(profile.msCurLocation, "TLocationG");
    EXPECT_EQ(profile.miPoints, 1200);
    // The fallbacks here, 0 and false, differ from the seeded values, so a missing entry cannot
    // pass.
    EXPECT_EQ(profile.GetInt("NOTEBOOK_LOC_DISCOV_G1", 0), 1);
    EXPECT_TRUE(profile.GetBool("bHelpHintShowed", false));
    EXPECT_EQ(profile.GetString("Motto", L""), L"\u017C\u00F3\u0142w");
    EXPECT_TRUE(profile.IsGameCompleted("TLocationA"));
    EXPECT_TRUE(profile.IsGameCompleted("HOTutorial"));
    // A game that was not listed must stay open, or the two checks above would prove little.
    EXPECT_FALSE(profile.IsGameCompleted("TLocationB"));
}

TEST(ProfileSeed, WrittenAgainItReplacesTheProfileAndItsGameInProgressAndLeavesOthers)
{
    TempFolder home;
    const std::string folder = home.Path() + "/user";
    ProfileSeed other;
    other.name = "Other";
    other.location = "TLocationB";
    ProfileSeed seed;
    // The name is left at its default, which is read back below as "Tester".
    seed.location = "TLocationA";
    seed.bools = {{"CutsceneA_completed", true}};
    std::string error;
    ASSERT_TRUE(WriteProfileSeed(folder, other, error)) << error;
    // The order of writing decides the numbers: Other gets 01 and Tester 02.
    ASSERT_TRUE(WriteProfileSeed(folder, seed, error)) << error;
    // A game in progress lies beside its profile under the same number, so replacing profile 02
    // must remove this file and leave that of 01.
    home.Write("user/Profile_02.locsave", "a game in progress");
    home.Write("user/Profile_01.locsave", "the other player's game");

    seed.location = "TLocationD";
    // The second seed carries no bools, so the old flag can only vanish if the profile is replaced
    // and not merged.
    seed.bools.clear();
    std::string path;
    ASSERT_TRUE(WriteProfileSeed(folder, seed, error, &path)) << error;
    EXPECT_EQ(path, folder + "/Profile_02.xml") << "the profile keeps its place";
    EXPECT_FALSE(std::filesystem::exists(folder + "/Profile_02.locsave"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/Profile_01.locsave"));

    const ReadBack read = ReadFolder(folder);
    EXPECT_EQ(read.lastName, L"Tester");
    ASSERT_TRUE(read.profile);
    EXPECT_EQ(read.profile->msCurLocation, "TLocationD");
    EXPECT_FALSE(read.profile->GetBool("CutsceneA_completed", false)) << "the old values are gone";
    ProfileManager manager(folder);
    // Still two, so writing the same name again took no new place.
    EXPECT_EQ(manager.GetProfileCount(), 2);
}

TEST(ProfileSeed, RefusesWhatItCannotWrite)
{
    TempFolder home;
    std::string error;
    ProfileSeed seed;
    // A default seed has a name but no location.
    EXPECT_FALSE(WriteProfileSeed(home.Path(), seed, error));
    EXPECT_EQ(error, "a profile needs a name and a location");
    seed.location = "TLocationA";
    // 0xC3 opens a two-byte UTF-8 sequence, and the second byte is absent.
    seed.name = "\xC3";
    EXPECT_FALSE(WriteProfileSeed(home.Path(), seed, error));
    EXPECT_EQ(error, "the name is not UTF-8");
    EXPECT_FALSE(WriteProfileSeed("", ProfileSeed(), error));

    seed.name = "Tester";
    // Fills each place with a different name. That all these writes succeed also shows that the
    // refused seeds above used up none.
    for (int i = 0; i < ProfileManager::kMaxProfiles; ++i) {
        ProfileSeed player = seed;
        player.name = "Player " + std::to_string(i);
        ASSERT_TRUE(WriteProfileSeed(home.Path(), player, error)) << error;
    }
    // The name is valid again and new to the folder, so the limit is the one reason left to refuse
    // it.
    EXPECT_FALSE(WriteProfileSeed(home.Path(), seed, error));
    EXPECT_EQ(error, "there are 10 profiles already");
}

TEST(ProfileSeed, TheGamesFolderIsUnderTheUsersDataFolder)
{
    TempFolder home;
    // The folder is derived from XDG_DATA_HOME, so setting it fixes the expected path and keeps
    // the user's own data out of the test.
    BrioTest::ScopedEnv xdg("XDG_DATA_HOME", home.Path().c_str());
    EXPECT_EQ(GameUserFolder(), home.Path() + "/Orrinvale/Brio Adventure");
}

TEST(ProfileSeed, TheToolTakesItsOptionsAndRefusesBadOnes)
{
    TempFolder home;
    // Runs the real tool as a child process and returns its exit code; XDG_DATA_HOME sends its
    // default folder into the temporary one.
    const auto run = [&](std::vector<std::string> args) {
        ChildProcess::Options options;
        options.args = std::move(args);
        options.env = {{"XDG_DATA_HOME", home.Path()}};
        options.captureStderr = true;
        ChildProcess tool(BRIO_MAKEPROFILE_EXE, options);
        return tool.WaitForExit(std::chrono::seconds(30));
    };
    // Each option takes one value, so "--completed" claims TLocationA and the argument left over,
    // TLocationB, becomes the location.
    EXPECT_EQ(run({"--name", "Ann", "--points", "7", "--int", "Count=3", "--bool", "Seen=1", "--string", "Note=a b",
                   "--completed", "TLocationA", "TLocationB"}),
              0);
    const ReadBack read = ReadFolder(home.Path() + "/Orrinvale/Brio Adventure");
    EXPECT_EQ(read.lastName, L"Ann");
    ASSERT_TRUE(read.profile);
    EXPECT_EQ(read.profile->msCurLocation, "TLocationB");
    EXPECT_EQ(read.profile->miPoints, 7);
    EXPECT_EQ(read.profile->GetInt("Count", 0), 3);
    EXPECT_TRUE(read.profile->GetBool("Seen", false));
    EXPECT_EQ(read.profile->GetString("Note", L""), L"a b");
    EXPECT_TRUE(read.profile->IsGameCompleted("TLocationA"));

    // In order: no location, two locations, a number that is none, a pair without '=', a pair
    // without a key, a bool that is no digit, an unknown option, and an option without its value.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"TLocationA", "TLocationB"},
        {"--points", "many", "TLocationA"},
        {"--int", "Count", "TLocationA"},
        {"--int", "=3", "TLocationA"},
        {"--bool", "Seen=yes", "TLocationA"},
        {"--colour", "red", "TLocationA"},
        {"TLocationA", "--name"},
    };
    for (const auto& args : refused)
        EXPECT_EQ(run(args), 2) << ::testing::PrintToString(args);
    // Exit code 2 stands for a command line that cannot be read; this one can be, but the write
    // fails, which gives 1.
    EXPECT_EQ(run({"--folder", "", "TLocationA"}), 1);
}
