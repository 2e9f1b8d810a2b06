/*
 * Drives a ProfileManager on a real folder that is new for each test, and checks both what the
 * manager answers and which files are on disk afterwards. The cases follow a profile from creation
 * through listing and reuse of its number to deletion, then turn to the settings kept in the
 * global profile and the remembered last profile. Two numberings run side by side: list indexes
 * start at 0 and file numbers at 1, so index 1 belongs to Profile_02.xml.
 */
#include "ProfileTestSupport.h"

#include <filesystem>

using Brio::ProfileManager;

namespace BrioTest {
namespace {

using ProfileList = ProfileFolderTest;
using Names = std::vector<std::wstring>;

TEST_F(ProfileList, CreatesProfile01ToProfile10AndRefusesAnEleventh)
{
    ProfileManager manager(mFolder);
    EXPECT_EQ(manager.GetProfileCount(), 0);
    // Runs i from 0 to 9, giving the names P0 to P9 and the files Profile_01.xml to
    // Profile_10.xml.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(manager.CreateProfile(L"P" + std::to_wstring(i)));
    EXPECT_TRUE(Exists("Profile_01.xml"));
    EXPECT_TRUE(Exists("Profile_10.xml"));
    EXPECT_EQ(manager.GetProfileCount(), 10);

    // The folder is listed before the refused call, so a half-made file left by the refusal would
    // show up as a difference.
    const auto before = FolderContents();
    EXPECT_FALSE(manager.CreateProfile(L"Eleventh"));
    EXPECT_EQ(FolderContents(), before);
    EXPECT_EQ(manager.GetProfileCount(), 10);
}

TEST_F(ProfileList, NamesAndBoundsOfTheList)
{
    ProfileManager manager(mFolder);
    ASSERT_TRUE(manager.CreateProfile(L"Ann"));
    ASSERT_TRUE(manager.CreateProfile(L"\u00C9mile \u4E2D"));
    EXPECT_EQ(ListedNames(manager), (Names{L"Ann", L"\u00C9mile \u4E2D"}));

    // A marker value: a refused lookup has to leave the caller's string as it was.
    std::wstring name = L"unchanged";
    EXPECT_FALSE(manager.GetProfileName(-1, name));
    // With two profiles the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_FALSE(manager.GetProfileName(2, name));
    EXPECT_EQ(name, L"unchanged");

    Brio::ProfileEntry entry;
    ASSERT_TRUE(manager.FindProfile(L"\u00C9mile \u4E2D", entry));
    EXPECT_EQ(entry.index, 1);
    EXPECT_FALSE(manager.HasProfile(L"ann")) << "names compare case-sensitively";
    EXPECT_EQ(ProfileManager(mFolder).GetProfileCount(), 2) << "a new manager finds them on disk";
}

TEST_F(ProfileList, DeletedNumberIsReusedAndListedInFileOrder)
{
    ProfileManager manager(mFolder);
    for (const wchar_t* name : {L"A", L"B", L"C", L"D"})
        ASSERT_TRUE(manager.CreateProfile(name));
    // The second argument is the extension of the save that goes with the profile. C has no save
    // here, and the deletion still succeeds.
    ASSERT_TRUE(manager.DeleteProfile(L"C", ".locsave"));
    EXPECT_FALSE(Exists("Profile_03.xml"));
    EXPECT_EQ(ListedNames(manager), (Names{L"A", L"B", L"D"}));

    // The lowest free number is taken, not the next after the highest: 03 was freed, so E gets it
    // and is listed between B and D although it was created last.
    ASSERT_TRUE(manager.CreateProfile(L"E"));
    EXPECT_TRUE(Exists("Profile_03.xml"));
    EXPECT_EQ(ListedNames(manager), (Names{L"A", L"B", L"E", L"D"}));
}

TEST_F(ProfileList, DeleteRemovesTheProfileAndItsSaveOnly)
{
    ProfileManager manager(mFolder);
    ASSERT_TRUE(manager.CreateProfile(L"A"));
    ASSERT_TRUE(manager.CreateProfile(L"B"));
    // A save belongs to a profile through the shared file stem, so Profile_02.locsave goes with B
    // and must be the only save removed.
    WriteBytes("Profile_01.locsave", "a's game");
    WriteBytes("Profile_02.locsave", "b's game");

    ASSERT_TRUE(manager.DeleteProfile(L"B", ".locsave"));
    EXPECT_EQ(FolderContents(), (std::vector<std::string>{"Profile_01.locsave", "Profile_01.xml"}));
    EXPECT_EQ(ListedNames(manager), (Names{L"A"}));

    // Neither an unknown name nor one that differs only in letter case may touch the folder.
    const auto before = FolderContents();
    EXPECT_FALSE(manager.DeleteProfile(L"Nobody", ".locsave"));
    EXPECT_FALSE(manager.DeleteProfile(L"a", ".locsave"));
    EXPECT_EQ(FolderContents(), before);
    EXPECT_TRUE(manager.DeleteProfile(L"A", ".locsave")) << "a missing save is no error";
    EXPECT_TRUE(FolderContents().empty());
}

TEST_F(ProfileList, DeletionThatLeavesAFileBehindReportsFailure)
{
    ProfileManager manager(mFolder);
    ASSERT_TRUE(manager.CreateProfile(L"A"));
    // The directory occupies the name of A's save, so the save cannot be removed while the profile
    // file can.
    std::filesystem::create_directory(PathOf("Profile_01.locsave")); // cannot be unlinked
    EXPECT_FALSE(manager.DeleteProfile(L"A", ".locsave"));
    // False does not mean that nothing happened: the profile file is gone and the list is empty,
    // and only the save's name is still occupied.
    EXPECT_FALSE(Exists("Profile_01.xml"));
    EXPECT_EQ(manager.GetProfileCount(), 0);
}

// Files that are not listed (a second file with a listed name, a file that does not read, a
// save without its profile) keep their numbers: a new profile never replaces or inherits them.
TEST_F(ProfileList, CreatingNeverReplacesOrInheritsUnlistedFiles)
{
    // Index 0 writes Profile_01.xml and index 2 writes Profile_03.xml. With the unreadable 02 and
    // the lone save 04, the numbers 1 to 4 are taken although only one profile is listed.
    WriteProfileFile(0, L"Ann");
    WriteProfileFile(2, L"Ann");
    WriteBytes("Profile_02.xml", "<not a profile");
    WriteBytes("Profile_04.locsave", "someone else's game");
    // Kept to show later that creating Bob left the hidden second Ann byte for byte as it was.
    const std::string secondAnn = ReadBytes("Profile_03.xml");

    ProfileManager manager(mFolder);
    EXPECT_EQ(ListedNames(manager), (Names{L"Ann"}));
    Brio::ProfileEntry entry;
    ASSERT_TRUE(manager.FindProfile(L"Ann", entry));
    EXPECT_EQ(entry.index, 0) << "the lowest-numbered file of a name is listed";

    int free = -1;
    ASSERT_TRUE(manager.FindFreeIndex(free));
    // Index 4 means file number 5, the first number with neither a profile nor a save.
    EXPECT_EQ(free, 4);
    ASSERT_TRUE(manager.CreateProfile(L"Bob"));
    EXPECT_TRUE(Exists("Profile_05.xml"));
    EXPECT_EQ(ReadBytes("Profile_03.xml"), secondAnn);
    EXPECT_EQ(ReadBytes("Profile_02.xml"), "<not a profile");
    EXPECT_EQ(ReadBytes("Profile_04.locsave"), "someone else's game");
    EXPECT_EQ(ListedNames(manager), (Names{L"Ann", L"Bob"}));
}

TEST_F(ProfileList, SettingsLiveInTheGlobalProfile)
{
    {
        // The inner scope ends this manager before the second one is made, so the values read
        // below can only have come from the file.
        ProfileManager manager(mFolder);
        int value = 0;
        // The default is both returned and stored in the out parameter when the key has no value
        // yet.
        EXPECT_EQ(manager.GetInt("MasterVolume", value, 100), 100);
        EXPECT_EQ(value, 100);
        manager.SetInt("MasterVolume", 85);
        manager.SetBool("Muted", true);
        manager.SetString("CurrentProfilePath", "Profile_02");
        EXPECT_FALSE(Exists("globalcfg.xml")) << "setting a value never writes the file";
        ASSERT_TRUE(manager.SaveCurrentProfile());
    }
    ProfileManager manager(mFolder);
    int volume = 0;
    bool muted = false;
    std::string path;
    EXPECT_EQ(manager.GetInt("MasterVolume", volume, 100), 85);
    EXPECT_EQ(volume, 85);
    EXPECT_TRUE(manager.GetBool("Muted", muted, false));
    EXPECT_TRUE(muted);
    manager.GetString("CurrentProfilePath", path, "");
    EXPECT_EQ(path, "Profile_02");

    std::wstring name;
    // The global file carries a profile name like a player's file does, yet the count below leaves
    // it out.
    ASSERT_TRUE(manager.ReadProfileName("globalcfg.xml", name));
    EXPECT_EQ(name, L"Global Configuration Profile");
    EXPECT_EQ(manager.GetProfileCount(), 0) << "the global profile is not a player";
}

TEST_F(ProfileList, LastProfileNameComesFromTheRememberedPath)
{
    auto host = std::make_shared<FakeHost>();
    host->manager = std::make_shared<ProfileManager>(mFolder);
    // The host is registered by raw pointer. The local shared_ptr keeps it alive through the test
    // body, and TearDown unregisters it.
    Brio::SetProfileHost(host.get());
    ProfileManager& manager = *host->manager;
    std::wstring name = L"unchanged";
    EXPECT_FALSE(manager.GetLastProfileName(name));

    ASSERT_TRUE(manager.CreateProfile(L"Ann"));
    ASSERT_TRUE(manager.CreateProfile(L"Bob"));
    manager.RememberCurrentProfile(); // nobody current: nothing remembered
    EXPECT_FALSE(manager.GetLastProfileName(name));
    EXPECT_EQ(name, L"unchanged");

    // Loading into host->current is what gives RememberCurrentProfile a profile to record.
    ASSERT_TRUE(manager.LoadProfileByName(host->current, L"Bob"));
    manager.RememberCurrentProfile();
    ASSERT_TRUE(manager.GetLastProfileName(name));
    EXPECT_EQ(name, L"Bob");
    std::string path;
    manager.GetString("CurrentProfilePath", path, "");
    // Bob was created second, hence 02. The path is stored without its extension.
    EXPECT_EQ(path, "Profile_02");
}

} // namespace
} // namespace BrioTest
