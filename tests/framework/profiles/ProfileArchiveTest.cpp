/*
 * Checks the XML form of profiles and settings: that what is saved reads back the same, that older
 * files still load, and that damaged ones are refused without loss. Most tests write bytes into
 * the fixture's folder, build a ProfileManager on it and look at the result, the message on stderr
 * and the files left behind; a few hand text straight to ReadProfileArchive. FullProfile supplies
 * the data for saving, and kVersion5Profile is the text from which Replace makes each damaged
 * variant. A manager reads the settings file when it is built, so files must be in place before
 * that.
 */
#include "ProfileTestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <sys/resource.h>

using Brio::PlayerProfile;
using Brio::ProfileManager;

namespace BrioTest {
namespace {

using ProfileArchive = ProfileFolderTest;

// Gives every saved field a value other than its default, so that a field lost on the way shows up
// as a difference.
std::shared_ptr<PlayerProfile> FullProfile()
{
    auto p = std::make_shared<PlayerProfile>();
    p->mfActiveTime = 1234.5f;
    p->miPoints = -17;
    p->msCurLocation = "T\xE9st";
    p->m_Name = L"<Zo\u00EB & \u4E2D \xD83D\xDE00>";
    p->mbFullscreen = false;
    p->m_customCursor = false;
    p->mfSoundVolume = 0.85f;
    p->mfMusicVolume = 0.29f;
    // Added twice below, to see whether the archive keeps it as one object with two pointers.
    auto shared = std::make_shared<CountingTrophy>(4, 2);
    p->AddTrophy(std::make_shared<CountingTrophy>(0, 7));
    p->AddTrophy(shared);
    p->AddTrophy(shared);
    p->AddCompletedGame("TLocationA");
    p->AddCompletedGame("TLocationA");
    p->AddCompletedGame("\xFF");
    p->SetInt("Hints", 3);
    p->SetBool("Seen", true);
    p->SetFloat("Volume", 0.85f);
    p->SetNarrowString("Last", "caf\xE9");
    p->SetString("Note", L"a\nb<c>&\"d\"");
    // Two surrogates in the wrong order form no character, yet they must come back unchanged.
    p->SetString("Lone", L"\xDC00\xD800");
    return p;
}

// The ids in list order, duplicates included, so that one comparison covers count, order and
// identity.
std::vector<int> TrophyIds(const PlayerProfile& p)
{
    std::vector<int> ids;
    for (const auto& t : p.mTrophies)
        ids.push_back(t->GetID());
    return ids;
}

// Checks that the collector hears exactly the profile's trophies, in the same order, and has the
// profile itself as its primary listener.
void ExpectWiredToItsTrophies(const PlayerProfile& p)
{
    const auto& collector = *p.GetStatsCollector();
    // The sizes must agree before the loop indexes both lists; ASSERT leaves this helper, not the
    // calling test.
    ASSERT_EQ(Brio::GameStatsCollectorProbe::Listeners(collector).size(), p.mTrophies.size());
    for (std::size_t i = 0; i < p.mTrophies.size(); ++i)
        EXPECT_EQ(Brio::GameStatsCollectorProbe::Listeners(collector)[i], p.mTrophies[i]);
    EXPECT_EQ(Brio::GameStatsCollectorProbe::Primary(collector), &p);
}

TEST_F(ProfileArchive, EveryFieldSurvivesARoundTrip)
{
    ProfileManager manager(mFolder);
    const auto saved = FullProfile();
    ASSERT_TRUE(manager.SaveProfileAs(saved, "Profile_01"));

    std::shared_ptr<PlayerProfile> loaded;
    ASSERT_TRUE(manager.LoadProfile(loaded, "Profile_01"));
    // A distinct object, or every comparison below would compare the profile with itself.
    ASSERT_NE(loaded, saved);
    EXPECT_EQ(loaded->GetPath(), "Profile_01");
    EXPECT_EQ(loaded->mfActiveTime, saved->mfActiveTime);
    EXPECT_EQ(loaded->miPoints, saved->miPoints);
    EXPECT_EQ(loaded->msCurLocation, saved->msCurLocation);
    EXPECT_EQ(loaded->m_Name, saved->m_Name);
    EXPECT_EQ(loaded->mbFullscreen, saved->mbFullscreen);
    EXPECT_EQ(loaded->m_customCursor, saved->m_customCursor);
    EXPECT_EQ(loaded->mfSoundVolume, saved->mfSoundVolume);
    EXPECT_EQ(loaded->mfMusicVolume, saved->mfMusicVolume);
    EXPECT_EQ(loaded->m_completedGames, saved->m_completedGames);
    EXPECT_EQ(loaded->m_Vars, saved->m_Vars);
    // Ids 0, 4, 4: the list keeps the double entry, and the next check shows that both entries
    // point to one object.
    EXPECT_EQ(TrophyIds(*loaded), (std::vector<int>{0, 4, 4}));
    EXPECT_EQ(loaded->mTrophies[1], loaded->mTrophies[2]) << "one trophy held twice stays one";
    EXPECT_EQ(static_cast<CountingTrophy&>(*loaded->mTrophies[0]).iTotal, 7);
    ExpectWiredToItsTrophies(*loaded);
    // Saving wires the saved profile as well, not only the loaded one.
    ExpectWiredToItsTrophies(*saved);

    std::wstring name;
    // Takes the file name with its extension, while LoadProfile takes it without.
    ASSERT_TRUE(manager.ReadProfileName("Profile_01.xml", name));
    EXPECT_EQ(name, saved->m_Name);
}

TEST_F(ProfileArchive, FileHasTheDocumentedLayout)
{
    ProfileManager manager(mFolder);
    ASSERT_TRUE(manager.SaveProfileAs(FullProfile(), "Profile_01"));
    const std::string text = ReadBytes("Profile_01.xml");

    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_NE(text.find("<!DOCTYPE boost_serialization>"), std::string::npos);
    EXPECT_NE(text.find("<boost_serialization signature=\"serialization::archive\" version="),
              std::string::npos);
    // Each search starts where the last one hit, so the list proves the order of the elements and
    // not just their presence.
    std::size_t at = 0;
    // Tags such as "<mTrophies" are left open, so the attributes behind them are not fixed here.
    // 0.850000024 is 0.85f in nine significant digits, enough to get the same float back.
    for (const char* element : {"<name>", "<profile class_id=\"0\" tracking_level=\"0\" version=\"0\">",
                                "<mfActiveTime>", "<miPoints>-17<", "<msCurLocation>", "<m_Name>",
                                "<mbFullscreen>0<", "<mfSoundVolume>", "<mfMusicVolume>",
                                "<m_customCursor>0<", "<mTrophies", "class_name=\"CountingTrophy\"",
                                "<m_completedGames", "<item>TLocationA</item>", "<m_Vars",
                                "<first>Hints</first>", "<second>3</second>", "<first>Seen</first>",
                                "<second>1</second>", "<first>Volume</first>",
                                "<second>0.850000024</second>", "</profile>", "</boost_serialization>"}) {
        const std::size_t found = text.find(element, at);
        ASSERT_NE(found, std::string::npos) << element;
        at = found;
    }
    // UTF-8: U+00EB as two bytes, U+1F600 (a surrogate pair) as one four-byte sequence, 8-bit
    // texts widened byte by byte.
    EXPECT_NE(text.find("Zo\xC3\xAB &amp; \xE4\xB8\xAD \xF0\x9F\x98\x80"), std::string::npos);
    EXPECT_NE(text.find("<msCurLocation>T\xC3\xA9st</msCurLocation>"), std::string::npos);
}

// Written by hand in the archive form of library version 5, as existing files are.
const char kVersion5Profile[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="5">
<name>Zo&amp;)"
                                "\xC3\xAB"
                                R"(</name>
<profile class_id="0" tracking_level="0" version="0">
	<mfActiveTime>1.2345e+03</mfActiveTime>
	<miPoints>250</miPoints>
	<msCurLocation>TLocationD</msCurLocation>
	<m_Name>Zo&amp;)"
                                "\xC3\xAB"
                                R"(</m_Name>
	<mbFullscreen>0</mbFullscreen>
	<mfSoundVolume>0.5</mfSoundVolume>
	<mfMusicVolume>2.5e-01</mfMusicVolume>
	<m_customCursor>0</m_customCursor>
	<mTrophies class_id="1" tracking_level="0" version="0">
		<count>2</count>
		<item_version>1</item_version>
		<item class_id="2" tracking_level="0" version="1">
			<px class_id="3" class_name="CountingTrophy" tracking_level="1" version="0" object_id="_0">
				<Trophy class_id="4" tracking_level="0" version="0"></Trophy>
				<iID>7</iID>
				<iTotal>3</iTotal>
			</px>
		</item>
		<item>
			<px class_id_reference="3" object_id="_1">
				<Trophy></Trophy>
				<iID>8</iID>
				<iTotal>0</iTotal>
			</px>
		</item>
	</mTrophies>
	<m_completedGames class_id="5" tracking_level="0" version="0">
		<count>2</count>
		<item_version>0</item_version>
		<item>TLocationA</item>
		<item>SlidersMinigame</item>
	</m_completedGames>
	<m_Vars class_id="6" tracking_level="0" version="0">
		<count>2</count>
		<item_version>0</item_version>
		<item class_id="7" tracking_level="0" version="0">
			<first>HintsUsed</first>
			<second>4</second>
		</item>
		<item>
			<first>Note</first>
			<second>&lt;done&gt;</second>
		</item>
	</m_Vars>
</profile>
</boost_serialization>
)";

// Puts a carriage return before each line feed. The text must not have any yet, or they would be
// doubled.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST_F(ProfileArchive, ReadsAFileWithWindowsLineEnds)
{
    WriteBytes("Profile_01.xml", WithCrLf(kVersion5Profile));
    ProfileManager manager(mFolder);
    std::shared_ptr<PlayerProfile> p;
    // The name in the file is escaped as "Zo&amp;" and UTF-8, but it is looked up in its decoded
    // form.
    ASSERT_TRUE(manager.LoadProfileByName(p, L"Zo&\u00EB"));
    EXPECT_EQ(TrophyIds(*p), (std::vector<int>{7, 8}));
    EXPECT_EQ(p->GetString("Note", L""), L"<done>");
}

TEST_F(ProfileArchive, ReadsAHandWrittenVersion5File)
{
    // There is no Profile_01, so a path of "Profile_02" below can come only from the file's own
    // name.
    WriteBytes("Profile_02.xml", kVersion5Profile);
    ProfileManager manager(mFolder);
    ASSERT_EQ(ListedNames(manager), (std::vector<std::wstring>{L"Zo&\u00EB"}));

    std::shared_ptr<PlayerProfile> p;
    ASSERT_TRUE(manager.LoadProfileByName(p, L"Zo&\u00EB"));
    EXPECT_EQ(p->GetPath(), "Profile_02");
    // Written as 1.2345e+03 in the file: exponent forms must read too, as with 2.5e-01 for the
    // music volume.
    EXPECT_EQ(p->mfActiveTime, 1234.5f);
    EXPECT_EQ(p->miPoints, 250);
    EXPECT_EQ(p->msCurLocation, "TLocationD");
    EXPECT_EQ(p->m_Name, L"Zo&\u00EB");
    EXPECT_FALSE(p->mbFullscreen);
    EXPECT_EQ(p->mfSoundVolume, 0.5f);
    EXPECT_EQ(p->mfMusicVolume, 0.25f);
    EXPECT_FALSE(p->m_customCursor);
    // The second trophy names its class only by class_id_reference, so its id 8 shows that
    // references are followed.
    EXPECT_EQ(TrophyIds(*p), (std::vector<int>{7, 8}));
    EXPECT_EQ(static_cast<CountingTrophy&>(*p->mTrophies[0]).iTotal, 3);
    EXPECT_EQ(p->m_completedGames, (std::vector<std::string>{"TLocationA", "SlidersMinigame"}));
    EXPECT_EQ(p->GetInt("HintsUsed", 0), 4);
    EXPECT_EQ(p->GetString("Note", L""), L"<done>");
    ExpectWiredToItsTrophies(*p);

    // Saved again in the current form, it reads back the same.
    ASSERT_TRUE(manager.SaveProfile(p));
    std::shared_ptr<PlayerProfile> again;
    ASSERT_TRUE(manager.LoadProfile(again, "Profile_02"));
    EXPECT_EQ(TrophyIds(*again), (std::vector<int>{7, 8}));
    EXPECT_EQ(again->m_Vars, p->m_Vars);
}

// Changes the first occurrence only. If the text is not there the test fails, so a damage case
// cannot quietly turn into a check of the undamaged file.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A damaged profile is reported and left as it is: not loaded, not reused, not written over. A
// damaged settings file is renamed aside and fresh settings take its place.
TEST_F(ProfileArchive, DamagedFilesAreRefusedAndKept)
{
    const std::string good = kVersion5Profile;
    // Starts from the undamaged text each time, so each case has a single change.
    const auto with = [&good](const std::string& from, const std::string& to) {
        return Replace(good, from, to);
    };
    // The class name, class id and counts of the first trophy and of the lists.
    const auto named = [&with](const std::string& name) {
        return with("\"CountingTrophy\"", "\"" + name + "\"");
    };
    // The match includes class_name, so it hits the first trophy's pointer and not the reference
    // in the second.
    const auto classId = [&with](const std::string& id) {
        return with("class_id=\"3\" class_name", "class_id=\"" + id + "\" class_name");
    };
    // The same text also follows the tags of the games and the variables; Replace takes the first,
    // which is the trophies'.
    const std::string trophyCount = "version=\"0\">\n\t\t<count>2<";
    const auto trophies = [&with, &trophyCount](const std::string& count) {
        return with(trophyCount, Replace(trophyCount, "<count>2<", "<count>" + count + "<"));
    };
    const std::string profileTag = "<profile class_id=\"0\" tracking_level=\"0\" version=\"0\">";
    struct Case {
        const char* label;
        std::string bytes;
        // Whether the name ahead of the profile can still be read, which decides if the profile is
        // counted.
        bool nameReads;
    };
    // Damage after the name leaves it readable, while a bad header or root does not. Malformed
    // UTF-8 spoils the name too, although it stands further down, in m_Name. "cut inside the name"
    // keeps eight characters from "<name>" on, which leaves "<name>Zo" without its end tag.
    const Case cases[] = {
        {"cut in the middle", good.substr(0, good.find("<mTrophies")), true},
        {"cut inside the name", good.substr(0, good.find("<name>") + 8), false},
        {"empty", "", false},
        {"not XML", "profile: Ann\n", false},
        {"wrong root", with("<boost_serialization signature", "<archive signature"), false},
        {"newer library version", with("version=\"5\">", "version=\"99\">"), false},
        {"non-numeric field", with("<miPoints>250<", "<miPoints>many<"), true},
        {"volume saved as nan", with("<mfSoundVolume>0.5<", "<mfSoundVolume>nan<"), true},
        {"mismatched end tag", with("</mfActiveTime>", "</mfActive>"), true},
        {"end tag longer than its element's", with("</mfActiveTime>", "</mfActiveTimeAndMore>"), true},
        {"mismatched start tag", with("<mfActiveTime>", "<mfActive>"), true},
        {"start tag longer than its element's", with("<mfActiveTime>", "<mfActiveTimeAndMore>"), true},
        {"start tag of another element", with("<miPoints>", "<mfActiveTime>"), true},
        {"damaged end tag of a trophy's pointer", with("</px>", "</\t\tpx>"), true},
        {"text after the archive", good + "<more/>", true},
        {"malformed UTF-8", with("<m_Name>Zo", "<m_Name>Z\xC3("), false},
        // Class names: only the concrete classes the program exports.
        {"unknown trophy class", named("LostTrophy"), true},
        {"the abstract trophy base", named("Trophy"), true},
        {"a class that is no trophy", named("ObjectsContainer"), true},
        {"empty class name", named(""), true},
        {"class name with a space", named("Counting Trophy"), true},
        {"overlong class name", named(std::string(300, 'T')), true},
        {"non-ASCII class name", named("Counting\xC3\xA9"), true},
        // Class ids: new ones in order, known ones only where a pointer may have them.
        {"class id of the profile", classId("0"), true},
        {"class id of the vector", classId("1"), true},
        {"class id skipping ahead", classId("9"), true},
        {"class id far out", classId("30000"), true},
        {"negative class id", classId("-2"), true},
        {"reference to the shared pointer class",
         with("class_id_reference=\"3\"", "class_id_reference=\"2\""), true},
        {"reference to the trophy base",
         with("class_id_reference=\"3\"", "class_id_reference=\"4\""), true},
        // Object ids: new objects in order; a reference only to an object of the same class
        // that a pointer made.
        {"object id skipping ahead", with("object_id=\"_1\"", "object_id=\"_7\""), true},
        {"object id far out", with("object_id=\"_0\"", "object_id=\"_4000000000\""), true},
        // Versions and tracking the program does not declare.
        {"newer profile version",
         with(profileTag, Replace(profileTag, "version=\"0\"", "version=\"3\"")), true},
        {"newer trophy version",
         with("tracking_level=\"1\" version=\"0\"", "tracking_level=\"1\" version=\"7\""), true},
        {"tracked profile",
         with(profileTag, Replace(profileTag, "tracking_level=\"0\"", "tracking_level=\"1\"")),
         true},
        // Counts: never more items than the text left could hold.
        {"huge trophy count", trophies("200000000"), true},
        {"huge game count",
         with("<count>2</count>\n\t\t<item_version>0</item_version>\n\t\t<item>T",
              "<count>200000000</count>\n\t\t<item_version>0</item_version>\n\t\t<item>T"),
         true},
        {"negative count", trophies("-1"), true},
        {"count beyond the items", trophies("3"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts each case in an empty folder. A globalcfg.damaged.xml left by the case before
        // would push this one's file to another name.
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directory(mFolder);
        WriteBytes("Profile_01.xml", c.bytes);
        // The same bytes serve as profile and as settings, since the two are treated differently:
        // the profile stays in place, the settings file moves aside.
        WriteBytes("globalcfg.xml", c.bytes);

        ProfileManager manager(mFolder);
        EXPECT_EQ(manager.GetProfileCount(), c.nameReads ? 1 : 0);
        // The output starts out holding a profile, so the check below shows that a failed load
        // leaves the caller's pointer alone.
        const auto kept = std::make_shared<PlayerProfile>();
        std::shared_ptr<PlayerProfile> out = kept;
        EXPECT_FALSE(manager.LoadProfile(out, "Profile_01"));
        EXPECT_EQ(out, kept);
        // Refused by name as well, even where the name itself reads and the profile is listed.
        EXPECT_FALSE(manager.LoadProfileByName(out, L"Zo&\u00EB"));
        ASSERT_TRUE(manager.CreateProfile(L"New"));
        // Number 01 stays taken by the damaged file, whether or not it is listed, so the new
        // profile goes to 02.
        EXPECT_TRUE(Exists("Profile_02.xml"));
        EXPECT_EQ(ReadBytes("Profile_01.xml"), c.bytes);

        int volume = 0;
        EXPECT_EQ(manager.GetInt("MasterVolume", volume, 100), 100)
            << "settings read their defaults";
        EXPECT_EQ(ReadBytes("globalcfg.damaged.xml"), c.bytes);
        manager.SetInt("MasterVolume", 40);
        EXPECT_TRUE(manager.SaveCurrentProfile());
        // A second manager reads the value from disk, which shows that the fresh settings file is
        // whole.
        EXPECT_EQ(ProfileManager(mFolder).GetInt("MasterVolume", volume, 100), 40);
    }
}

// A tag that names another element, or lacks what its load reads, is refused with the reason
// and the element.
TEST_F(ProfileArchive, AWrongTagIsRefusedWithTheElementsName)
{
    // 100,000 open tags inside one another: the load must stop at the first, which has no version,
    // and not follow them down.
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "<profile>";
    const std::string profileTag = "<profile class_id=\"0\" tracking_level=\"0\" version=\"0\">";
    const std::string trophyTag = "<px class_id=\"3\" class_name=\"CountingTrophy\" tracking_level=\"1\" "
                                  "version=\"0\" object_id=\"_0\">";
    // Each case replaces one piece of the text and names a part of the reason that must come back.
    const struct {
        std::string from, to, why;
    } cases[] = {
        {"<mfActiveTime>", "<mfActive>", "a start tag other than <mfActiveTime>"},
        {"</mfActiveTime>", "</mfActive>", "a closing tag other than </mfActiveTime>"},
        // A tag without the attributes the load reads is refused as that, never with a value
        // left by an earlier tag (the archive's own version).
        {profileTag, nested, "the element <profile> lacks its version"},
        {profileTag, "<profile class_id=\"0\" tracking_level=\"0\">", "the element <profile> lacks its version"},
        {trophyTag, "<px class_name=\"CountingTrophy\" tracking_level=\"1\" version=\"0\" object_id=\"_0\">",
         "the element <px> lacks its class id"},
        {trophyTag, "<px class_id=\"3\" class_name=\"CountingTrophy\" tracking_level=\"1\" version=\"0\">",
         "the element <px> lacks its object id"},
        // Classes are named as the source spells them.
        {profileTag, "<profile class_id=\"0\" tracking_level=\"0\" version=\"18\">",
         "version 18 of class Brio::PlayerProfile, newer than this program's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        std::wstring name;
        // New for each case, so nothing from an earlier refused load is carried over.
        PlayerProfile profile;
        std::string why;
        // Reads from memory without a manager; the last argument receives the reason.
        EXPECT_FALSE(Brio::ReadProfileArchive(Replace(kVersion5Profile, c.from, c.to), name, &profile, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// Every digit of the trophies' part changed to every other digit: each file loads or is
// refused, and nothing a load returns points anywhere but at a whole trophy.
TEST_F(ProfileArchive, SingleDigitChangesInTrophiesNeverBreakTheLoad)
{
    const std::string good = kVersion5Profile;
    const std::size_t from = good.find("<mTrophies");
    const std::size_t to = good.find("</mTrophies>");
    int loaded = 0;
    // Covers the list's own attributes and counts as well as the trophies, up to its end tag.
    for (std::size_t at = from; at < to; ++at) {
        if (good[at] < '0' || good[at] > '9')
            continue;
        // Nine changed files for each digit, each differing from the good text in one byte.
        for (char digit = '0'; digit <= '9'; ++digit) {
            if (digit == good[at])
                continue;
            std::string bytes = good;
            bytes[at] = digit;
            std::wstring name;
            PlayerProfile profile;
            // A refusal is a fine outcome here; only the files that load are looked at further.
            if (!Brio::ReadProfileArchive(bytes, name, &profile))
                continue;
            ++loaded;
            for (const auto& trophy : profile.mTrophies) {
                ASSERT_NE(trophy, nullptr);
                // Asks for the real type of the object, so a pointer to something other than a
                // whole trophy would be noticed.
                EXPECT_NE(dynamic_cast<CountingTrophy*>(trophy.get()), nullptr);
            }
        }
    }
    // Without this the test would also pass if every file were refused. Changing iID 7 to 9, for
    // instance, still gives a valid profile.
    EXPECT_GT(loaded, 0) << "changed counters and ids of the trophies themselves still load";
}

TEST_F(ProfileArchive, DamagedSettingsAreSetAsideUnderAFreeName)
{
    // The first name for a damaged file is taken, so the next one gets the number 2.
    WriteBytes("globalcfg.damaged.xml", "an earlier damaged file");
    WriteBytes("globalcfg.xml", "damaged");
    // Capturing starts before the manager exists, because its constructor is what reads the
    // settings and reports.
    testing::internal::CaptureStderr();
    {
        ProfileManager manager(mFolder);
    }
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(PathOf("globalcfg.damaged-2.xml")), std::string::npos) << message;
    EXPECT_EQ(ReadBytes("globalcfg.damaged.xml"), "an earlier damaged file");
    EXPECT_EQ(ReadBytes("globalcfg.damaged-2.xml"), "damaged");
    std::wstring name;
    // The replacement is on disk already, without any save being asked for. No profile is passed,
    // as only the name is compared.
    EXPECT_TRUE(Brio::ReadProfileArchive(ReadBytes("globalcfg.xml"), name, nullptr));
    EXPECT_EQ(name, L"Global Configuration Profile");

    // A settings file that is only missing is no damage: nothing is written.
    std::filesystem::remove(PathOf("globalcfg.xml"));
    ProfileManager fresh(mFolder);
    // Building the manager writes no settings file when there was none; contrast the damaged file
    // above, which was replaced at once.
    EXPECT_FALSE(Exists("globalcfg.xml"));
    EXPECT_FALSE(Exists("globalcfg.damaged-3.xml"));
}

// A settings file refused is set aside with its real reason said in plain words.
TEST_F(ProfileArchive, ARefusedSettingsFileIsSaidWithItsReason)
{
    struct Case {
        const char* label;
        // A function and not a string, because one case needs a folder where the file should be.
        // It runs only after the test folder is made anew.
        std::function<void()> make;
        const char* says;
    };
    // (4u << 20) + 1 is 4,194,305 bytes, one more than the limit named in the message.
    const Case cases[] = {
        {"longer than any profile", [this] { WriteBytes("globalcfg.xml", std::string((4u << 20) + 1, ' ')); },
         "(the file is longer than 4,194,304 bytes, which no profile is)"},
        {"a folder in its place", [this] { std::filesystem::create_directory(PathOf("globalcfg.xml")); },
         "(the file cannot be read: Is a directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directory(mFolder);
        c.make();
        testing::internal::CaptureStderr();
        {
            ProfileManager manager(mFolder);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        // Compares the beginning only; what the message says after the reason is left open.
        EXPECT_EQ(said.rfind("Settings file " + PathOf("globalcfg.xml") + " does not read " + c.says, 0), 0u)
            << said;
        // The folder is renamed aside just as a file would be.
        EXPECT_TRUE(Exists("globalcfg.damaged.xml"));
    }
}

// When the damaged file cannot be renamed aside (every name for it is taken), it is kept and
// never written over.
TEST_F(ProfileArchive, DamagedSettingsThatCannotMoveAreKept)
{
    WriteBytes("globalcfg.xml", "damaged");
    WriteBytes("globalcfg.damaged.xml", "taken");
    // With the name without a number, this takes all 100 names that are tried, up to -100.
    for (int i = 2; i <= 100; ++i)
        WriteBytes("globalcfg.damaged-" + std::to_string(i) + ".xml", "taken");
    ProfileManager manager(mFolder);
    manager.SetInt("MasterVolume", 40);
    // The setting changes in memory, but saving is refused, since writing would replace the
    // damaged file that could not be moved.
    EXPECT_FALSE(manager.SaveCurrentProfile());
    EXPECT_EQ(ReadBytes("globalcfg.xml"), "damaged");
    // The search for a free name ends at 100.
    EXPECT_FALSE(Exists("globalcfg.damaged-101.xml"));
}

// A float that is not finite is saved as its default, so the file always reads back.
TEST_F(ProfileArchive, NonFiniteFloatsAreSavedAsTheirDefaults)
{
    ProfileManager manager(mFolder);
    // One field each for infinity, not-a-number and minus infinity; a nan in the file would make
    // the whole profile unreadable, as a case above shows.
    auto p = std::make_shared<PlayerProfile>();
    p->mfActiveTime = std::numeric_limits<float>::infinity();
    p->mfSoundVolume = std::numeric_limits<float>::quiet_NaN();
    p->mfMusicVolume = -std::numeric_limits<float>::infinity();
    p->miPoints = 12;
    ASSERT_TRUE(manager.SaveProfileAs(p, "Profile_01"));
    std::shared_ptr<PlayerProfile> loaded;
    ASSERT_TRUE(manager.LoadProfile(loaded, "Profile_01"));
    EXPECT_EQ(loaded->mfActiveTime, 0.0f);
    EXPECT_EQ(loaded->mfSoundVolume, 1.0f);
    // Minus infinity also becomes the default 1 and not the lower end 0: non-finite values are not
    // moved into the range but replaced.
    EXPECT_EQ(loaded->mfMusicVolume, 1.0f);
    // The other fields are saved as they are.
    EXPECT_EQ(loaded->miPoints, 12);
}

// Volumes and points outside what the game can use are taken as the nearer end of their range
// when the profile is read, said with the file and the value, and so never reach a conversion
// or a sum that overflows, nor the next save.
TEST_F(ProfileArchive, ValuesOutsideTheirRangesAreTakenAsTheNearerEnd)
{
    struct Case {
        const char* from;
        const char* to;
        float sound;
        float music;
        int points;
        const char* says; // empty: nothing said
    };
    // Both ends belong to the range: a volume of 1 and points of -1000000000 are taken silently,
    // while -1e-30 is already outside and becomes 0. The points include the largest and smallest
    // 32-bit values. The messages give a float in up to nine digits, so 3.4e38 appears as
    // 3.39999995e+38.
    const Case cases[] = {
        {"<mfMusicVolume>2.5e-01<", "<mfMusicVolume>3.4e38<", 0.5f, 1.0f, 250,
         "mfMusicVolume 3.39999995e+38 is outside 0 to 1; 1 is taken"},
        {"<mfMusicVolume>2.5e-01<", "<mfMusicVolume>-3.4e38<", 0.5f, 0.0f, 250,
         "mfMusicVolume -3.39999995e+38 is outside 0 to 1; 0 is taken"},
        {"<mfSoundVolume>0.5<", "<mfSoundVolume>1.5<", 1.0f, 0.25f, 250,
         "mfSoundVolume 1.5 is outside 0 to 1; 1 is taken"},
        {"<mfSoundVolume>0.5<", "<mfSoundVolume>-1e-30<", 0.0f, 0.25f, 250,
         "mfSoundVolume -1e-30 is outside 0 to 1; 0 is taken"},
        {"<mfSoundVolume>0.5<", "<mfSoundVolume>1<", 1.0f, 0.25f, 250, ""},
        {"<miPoints>250<", "<miPoints>2147483647<", 0.5f, 0.25f, 1000000000,
         "miPoints 2147483647 is outside -1000000000 to 1000000000; 1000000000 is taken"},
        {"<miPoints>250<", "<miPoints>-2147483648<", 0.5f, 0.25f, -1000000000,
         "miPoints -2147483648 is outside -1000000000 to 1000000000; -1000000000 is taken"},
        {"<miPoints>250<", "<miPoints>-1000000000<", 0.5f, 0.25f, -1000000000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        WriteBytes("Profile_01.xml", Replace(kVersion5Profile, c.from, c.to));
        // Built before capturing starts, so only what the load says is compared.
        ProfileManager manager(mFolder);
        std::shared_ptr<PlayerProfile> p;
        testing::internal::CaptureStderr();
        // Unlike a nan, a value outside its range does not stop the load.
        ASSERT_TRUE(manager.LoadProfile(p, "Profile_01"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(p->mfSoundVolume, c.sound);
        EXPECT_EQ(p->mfMusicVolume, c.music);
        EXPECT_EQ(p->miPoints, c.points);
        // An empty text in the case means that stderr must be empty too; otherwise the whole line
        // has to match, with the file's path in front.
        EXPECT_EQ(said, *c.says ? "Profile file " + PathOf("Profile_01.xml") + ": " + c.says + "\n" : "");

        // What is saved again lies in the range.
        ASSERT_TRUE(manager.SaveProfile(p));
        std::shared_ptr<PlayerProfile> again;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(manager.LoadProfile(again, "Profile_01"));
        // Silence on the second load shows that the corrected value was written, not the one first
        // read.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(again->mfMusicVolume, c.music);
        EXPECT_EQ(again->miPoints, c.points);
    }
}

// A file cut before the end of the profile never loads, wherever the cut falls: inside
// markup, between elements, or after the profile with the closing tag missing.
TEST_F(ProfileArchive, CutFilesNeverLoadPartially)
{
    const std::string good = kVersion5Profile;
    const std::size_t end = good.find("</profile>");
    ProfileManager manager(mFolder);
    // The length is the number of bytes kept, from none to all but the last, so the whole file is
    // never tried.
    for (std::size_t length = 0; length < good.size(); ++length) {
        // True if the cut falls directly before or after an angle bracket.
        const bool atMarkup = good[length] == '<' || good[length] == '>'
            || (length > 0 && (good[length - 1] == '<' || good[length - 1] == '>'));
        // Within the profile only cuts next to markup are tried, which saves many loads; from its
        // end tag on, every length is.
        if (!atMarkup && length < end)
            continue;
        WriteBytes("Profile_01.xml", good.substr(0, length));
        std::shared_ptr<PlayerProfile> p;
        if (manager.LoadProfile(p, "Profile_01")) {
            // A load may succeed only if the cut lies at or behind the start of "</profile>",
            // where all fields have been read.
            ASSERT_GE(length, end) << "a file cut before the end of the profile was loaded";
            // The variables are the last field, so both being there shows that nothing before the
            // cut was lost.
            EXPECT_EQ(p->m_Vars.size(), 2u);
        }
    }
}

// The first manager writes the settings and goes out of scope; the second has to read them from
// the file, so the texts pass through the archive.
TEST_F(ProfileArchive, NonNumericSettingReadsAsItsDefault)
{
    {
        ProfileManager manager(mFolder);
        // Stored as text under a key that is read as a number below.
        manager.SetString("MasterVolume", "loud");
        manager.SetInt("MusicVolume", 40);
        ASSERT_TRUE(manager.SaveCurrentProfile());
    }
    ProfileManager manager(mFolder);
    int volume = 0;
    EXPECT_EQ(manager.GetInt("MasterVolume", volume, 100), 100);
    EXPECT_EQ(manager.GetInt("MusicVolume", volume, 100), 40);
    // Starts as true while the default is false, so the result cannot be the variable's old value.
    bool flag = true;
    EXPECT_FALSE(manager.GetBool("MasterVolume", flag, false));
}

// Lowers the largest file this process may write, so that a write stops half-way.
class FileSizeLimit {
public:
    // Lowers the soft limit only; the hard limit stays, so the process may raise the soft one
    // again. The limit holds for the whole process, so an object of this class should live no
    // longer than the write under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &mOld);
        // By default this signal ends the process. Ignored, it lets the write fail with EFBIG,
        // which the code under test can report. It has to be ignored before the limit drops.
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = mOld;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undoes the constructor in reverse: the limit goes up first, and only then does the signal
    // get its old handling back.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldHandler);
    }

private:
    // The limits and the handler found at the start, kept for the destructor.
    rlimit mOld{};
    void (*mOldHandler)(int) = nullptr;
};

TEST_F(ProfileArchive, AFailedWriteLeavesTheOldFile)
{
    ProfileManager manager(mFolder);
    ASSERT_TRUE(manager.CreateProfile(L"Ann"));
    // The exact bytes, which both failed saves must leave as they are.
    const std::string before = ReadBytes("Profile_01.xml");
    std::shared_ptr<PlayerProfile> p;
    ASSERT_TRUE(manager.LoadProfileByName(p, L"Ann"));

    // The archive breaks off in the middle of the trophies.
    p->miPoints = 500;
    // Its write throws, so the points set above may already be in the archive when it breaks off.
    p->AddTrophy(std::make_shared<BrokenTrophy>());
    std::string why;
    EXPECT_FALSE(manager.SaveProfile(p, &why));
    EXPECT_EQ(why, "its contents could not be written: trophy write failed");
    EXPECT_EQ(ReadBytes("Profile_01.xml"), before);
    // No half-written temporary file is left either.
    EXPECT_EQ(FolderContents(), (std::vector<std::string>{"Profile_01.xml"}));

    // The disk refuses the rest of the file.
    p->mTrophies.clear();
    // 2000 variables make the file far longer than the old one plus 100 bytes.
    for (int i = 0; i < 2000; ++i)
        p->SetInt("key" + std::to_string(i), i);
    {
        // Lives only for this block, so the checks after it and the last save run without the
        // limit.
        FileSizeLimit limit(before.size() + 100);
        EXPECT_FALSE(manager.SaveProfile(p, &why));
    }
    // The cause names the file, for the game to tell the player why.
    EXPECT_EQ(why, "cannot write " + PathOf("Profile_01.xml.tmp") + ": " + std::strerror(EFBIG));
    EXPECT_EQ(ReadBytes("Profile_01.xml"), before);
    EXPECT_EQ(FolderContents(), (std::vector<std::string>{"Profile_01.xml"}));

    std::shared_ptr<PlayerProfile> reread;
    ASSERT_TRUE(manager.LoadProfileByName(reread, L"Ann"));
    // The 500 points were set in memory only; neither failed save brought them to disk.
    EXPECT_EQ(reread->miPoints, 0);
    ASSERT_TRUE(manager.SaveProfile(p)) << "without the limit the same write succeeds";
}

TEST_F(ProfileArchive, ProfilesWithoutAPathAreNotWritten)
{
    ProfileManager manager(mFolder);
    std::string why;
    // A profile made directly has an empty path, unlike one that a manager created or loaded.
    EXPECT_FALSE(manager.SaveProfile(std::make_shared<PlayerProfile>(), &why));
    EXPECT_EQ(why, "the profile has no file");
    // A null pointer is refused with a reason of its own instead of being followed.
    EXPECT_FALSE(manager.SaveProfile(nullptr, &why));
    EXPECT_EQ(why, "there is no profile");
    // The refusals leave no trace in the folder, and neither does building the manager.
    EXPECT_TRUE(FolderContents().empty());
}

} // namespace
} // namespace BrioTest
