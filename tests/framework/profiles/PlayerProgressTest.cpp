/*
 * Checks how a PlayerProfile gathers progress in memory and when that progress reaches its file.
 * The first tests use a bare profile; the PlayerProgress fixture adds a ProfileManager over the
 * test folder and a FakeHost, installed with SetProfileHost, that says which profile is current.
 * Its tests create and select a profile, change it, then load "Profile_01" or "Profile_02" into a
 * second object, so that they compare what was written and not what is still in memory.
 * StartWatcher shows the order in which a profile and its trophies hear of a started game.
 */
#include "ProfileTestSupport.h"

#include <boost/serialization/export.hpp>

using Brio::PlayerProfile;
using Brio::ProfileManager;

namespace BrioTest {
namespace {

TEST(PlayerProfileDefaults, NewProfile)
{
    const PlayerProfile p;
    EXPECT_EQ(p.mfActiveTime, 0.0f);
    EXPECT_EQ(p.miPoints, 0);
    EXPECT_EQ(p.msCurLocation, "None");
    EXPECT_EQ(p.GetPath(), "");
    EXPECT_EQ(p.m_Name, L"Player");
    EXPECT_TRUE(p.mbFullscreen);
    EXPECT_TRUE(p.GetCustomCursor());
    EXPECT_EQ(p.GetSoundVolume(), 1.0f);
    EXPECT_EQ(p.GetMusicVolume(), 1.0f);
    // The collector exists from the start but has no listeners and no primary one; AddTrophy and
    // saving wire it later.
    ASSERT_NE(p.GetStatsCollector(), nullptr);
    EXPECT_TRUE(Brio::GameStatsCollectorProbe::Listeners(*p.GetStatsCollector()).empty());
    EXPECT_EQ(Brio::GameStatsCollectorProbe::Primary(*p.GetStatsCollector()), nullptr);
}

TEST(PlayerProfileRecords, CompletedGamesAndActiveTime)
{
    PlayerProfile p;
    EXPECT_FALSE(p.IsGameCompleted("TLocationA"));
    p.AddCompletedGame("TLocationA");
    p.AddCompletedGame("TLocationA");
    // Completing the same game twice leaves two entries: the list does not drop duplicates.
    EXPECT_EQ(p.m_completedGames.size(), 2u);
    EXPECT_TRUE(p.IsGameCompleted("TLocationA"));
    // Names are compared whole, so a prefix of a completed name does not count.
    EXPECT_FALSE(p.IsGameCompleted("TLocation"));
    p.AddActiveTime(0.5f);
    p.AddActiveTime(0.25f);
    // 0.5, 0.25 and their sum are exact in binary, so plain equality holds.
    EXPECT_EQ(p.mfActiveTime, 0.75f);
}

TEST(PlayerProfileTrophies, AddedTrophiesListenAndAreFoundFromTheBack)
{
    PlayerProfile p;
    const auto first = std::make_shared<CountingTrophy>(3, 0);
    const auto second = std::make_shared<CountingTrophy>(3, 1);
    p.AddTrophy(first);
    p.AddTrophy(std::make_shared<CountingTrophy>(5, 0));
    p.AddTrophy(second);
    // The ids are 3, 5, 3 in that order. The search starts at the back, so id 3 gives index 2 and
    // not 0; an id that is absent gives -1.
    EXPECT_EQ(p.FindTrophy(3), 2);
    EXPECT_EQ(p.FindTrophy(5), 1);
    EXPECT_EQ(p.FindTrophy(4), -1);

    // Only the id decides what is missing: 5 is already held, so this trophy is dropped although
    // its total differs.
    p.AddTrophyIfMissing(std::make_shared<CountingTrophy>(5, 9));
    EXPECT_EQ(p.mTrophies.size(), 3u);
    const auto added = std::make_shared<CountingTrophy>(6, 0);
    p.AddTrophyIfMissing(added);
    ASSERT_EQ(p.mTrophies.size(), 4u);
    // Listeners stand in the order the trophies were added, and the dropped trophy is not among
    // them.
    const auto& listeners = Brio::GameStatsCollectorProbe::Listeners(*p.GetStatsCollector());
    ASSERT_EQ(listeners.size(), 4u);
    EXPECT_EQ(listeners[0], first);
    EXPECT_EQ(listeners[3], added);
}

class PlayerProgress : public ProfileFolderTest {
protected:
    void SetUp() override
    {
        ProfileFolderTest::SetUp();
        host.manager = std::make_shared<ProfileManager>(mFolder);
        Brio::SetProfileHost(&host);
    }

    // Returns the loaded object that is now current. The checks are EXPECT because ASSERT cannot
    // be used in a function that returns a value. In an empty folder the first name gets
    // Profile_01 and the next Profile_02.
    std::shared_ptr<PlayerProfile> CreateAndSelect(const std::wstring& name)
    {
        std::shared_ptr<PlayerProfile> p;
        EXPECT_TRUE(host.manager->CreateProfile(name));
        EXPECT_TRUE(host.manager->LoadProfileByName(p, name));
        host.current = p;
        return p;
    }

    FakeHost host;
};

TEST_F(PlayerProgress, OnlyLocationClassesBecomeTheCurrentLocation)
{
    const auto current = CreateAndSelect(L"Ann");
    current->SetCurrentLocation("TMenuScreen");
    EXPECT_EQ(current->msCurLocation, "None");
    EXPECT_EQ(host.saves, 0);
    // Case matters: the same letters in lower case are no location.
    current->SetCurrentLocation("tmemoboard");
    EXPECT_EQ(current->msCurLocation, "None");

    // A location class need not start with "TLocation".
    current->SetCurrentLocation("TMemoBoard");
    EXPECT_EQ(current->msCurLocation, "TMemoBoard");
    EXPECT_EQ(host.saves, 1) << "the current profile is saved at once";
    std::shared_ptr<PlayerProfile> onDisk;
    ASSERT_TRUE(host.manager->LoadProfile(onDisk, "Profile_01"));
    EXPECT_EQ(onDisk->msCurLocation, "TMemoBoard");

    PlayerProfile other;
    Brio::sLevelInfo record;
    record.sName = "TLocationL";
    other.OnGameStarted(record);
    EXPECT_EQ(other.msCurLocation, "TLocationL");
    EXPECT_EQ(host.saves, 1) << "a profile that is not current is not saved";
    // A minigame that starts leaves the earlier location standing instead of clearing it.
    record.sName = "SlidersMinigame";
    other.OnGameStarted(record);
    EXPECT_EQ(other.msCurLocation, "TLocationL");
}

// A trophy that counts the games it hears of and notes the watched profile's location then.
class StartWatcher : public CountingTrophy {
public:
    void OnGameStarted(Brio::sLevelInfo&) override
    {
        ++iTotal;
        locationSeen = watched->msCurLocation;
    }

    // Only the base part is stored, so locationSeen is empty in a trophy that was loaded.
    // base_object also registers the link between the two classes, which saving through a base
    // pointer needs.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar& boost::serialization::make_nvp("CountingTrophy", boost::serialization::base_object<CountingTrophy>(*this));
    }

    // Must point at a living profile before OnGameStarted runs. It is static, so trophies that a
    // load creates see it too.
    static inline const PlayerProfile* watched = nullptr;
    std::string locationSeen;
};

TEST_F(PlayerProgress, StartedLocationReachesTheProfileBeforeItsTrophies)
{
    auto p = CreateAndSelect(L"Ann");
    const auto watcher = std::make_shared<StartWatcher>();
    StartWatcher::watched = p.get();
    p->AddTrophy(watcher);
    ASSERT_TRUE(host.manager->SaveProfile(p)); // rewires: the profile becomes the primary listener

    BrioTest::TestStatsGame location(1, "TLocationE");
    // Attaching the game announces its start, first to the primary listener and then to the
    // trophies; the other way round the watcher would still see "None".
    p->GetStatsCollector()->AttachGame(&location);
    EXPECT_EQ(watcher->iTotal, 1);
    EXPECT_EQ(watcher->locationSeen, "TLocationE");
    std::shared_ptr<PlayerProfile> onDisk;
    ASSERT_TRUE(host.manager->LoadProfile(onDisk, "Profile_01"));
    EXPECT_EQ(onDisk->msCurLocation, "TLocationE");
}

TEST_F(PlayerProgress, ResetKeepsThePlayerAndForgetsTheGame)
{
    const auto p = CreateAndSelect(L"Ann");
    CreateAndSelect(L"Bob");
    // Creating Bob made him current, so Ann is put back before her reset.
    host.current = p;
    p->miPoints = 300;
    p->mfActiveTime = 60.0f;
    p->AddTrophy(std::make_shared<CountingTrophy>(2, 1));
    p->AddCompletedGame("TLocationA");
    p->SetInt("Hints", 2);
    p->msCurLocation = "TLocationB";
    ASSERT_TRUE(host.manager->SaveProfile(p));
    WriteBytes("Profile_01.locsave", "game in progress");
    WriteBytes("Profile_02.locsave", "bob's game");

    p->ResetProgress();

    EXPECT_TRUE(p->m_Vars.empty());
    // A reset location is empty, not the "None" of a new profile.
    EXPECT_EQ(p->msCurLocation, "");
    EXPECT_EQ(host.current, p) << "the player stays selected";
    EXPECT_FALSE(Exists("Profile_01.locsave"));
    EXPECT_TRUE(Exists("Profile_02.locsave"));
    EXPECT_EQ(ListedNames(*host.manager), (std::vector<std::wstring>{L"Ann", L"Bob"}));
    std::shared_ptr<PlayerProfile> onDisk;
    ASSERT_TRUE(host.manager->LoadProfile(onDisk, "Profile_01"));
    EXPECT_EQ(onDisk->m_Name, L"Ann");
    EXPECT_EQ(onDisk->miPoints, 300);
    EXPECT_EQ(onDisk->mfActiveTime, 60.0f);
    EXPECT_EQ(onDisk->FindTrophy(2), 0);
    EXPECT_EQ(onDisk->m_completedGames, (std::vector<std::string>{"TLocationA"}));
    EXPECT_TRUE(onDisk->m_Vars.empty());
    EXPECT_EQ(onDisk->msCurLocation, "");
}

TEST_F(PlayerProgress, ResetThatCannotWriteLosesNothingOnDisk)
{
    const auto p = CreateAndSelect(L"Ann");
    p->SetInt("Hints", 2);
    ASSERT_TRUE(host.manager->SaveProfile(p));
    const std::string before = ReadBytes("Profile_01.xml");
    WriteBytes("Profile_01.locsave", "game in progress");

    // This trophy makes the save fail, so the reset must write the profile before it removes the
    // saved game.
    p->AddTrophy(std::make_shared<BrokenTrophy>());
    p->ResetProgress();

    EXPECT_EQ(ReadBytes("Profile_01.xml"), before);
    EXPECT_EQ(ReadBytes("Profile_01.locsave"), "game in progress");
    EXPECT_EQ(ListedNames(*host.manager), (std::vector<std::wstring>{L"Ann"}));
}

// Bob was created last and is current, while Ann is reset. Her saved game must go; his file, his
// saved game and the selection must stay.
TEST_F(PlayerProgress, ResetOfAProfileThatIsNotCurrentWritesThatProfile)
{
    const auto ann = CreateAndSelect(L"Ann");
    const auto bob = CreateAndSelect(L"Bob");
    ann->SetInt("Hints", 2);
    bob->SetInt("Hints", 5);
    ASSERT_TRUE(host.manager->SaveProfile(bob));
    WriteBytes("Profile_01.locsave", "ann's game");
    WriteBytes("Profile_02.locsave", "bob's game");

    ann->ResetProgress();

    EXPECT_FALSE(Exists("Profile_01.locsave"));
    EXPECT_TRUE(Exists("Profile_02.locsave"));
    std::shared_ptr<PlayerProfile> onDisk;
    ASSERT_TRUE(host.manager->LoadProfile(onDisk, "Profile_02"));
    EXPECT_EQ(onDisk->GetInt("Hints", 0), 5);
    EXPECT_EQ(host.current, bob);
}

} // namespace
} // namespace BrioTest

// The key is the class name written to the archive when a StartWatcher is saved through a base
// pointer. Without the export that save would fail as an unregistered class.
BOOST_CLASS_EXPORT_KEY2(BrioTest::StartWatcher, "StartWatcher")
BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::StartWatcher)
