// What the application base reads at start-up: both readings of the command line and the
// settings in the global profile.

#include "framework/app/BrioAppBase.h"

#include "framework/profiles/ProfileManager.h"
#include "platform/Folders.h"
#include "support/ServiceFakes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace BrioTest;
using Brio::BrioAppBase;

namespace {

// Keeps the pairs HandleParam receives, in call order, so a test can compare the whole sequence.
// The override does not pass them to the base.
class CmdLineApp : public BrioAppBase {
public:
    void HandleParam(const std::string& name, const std::string& value) override
    {
        pairs.emplace_back(name, value);
    }
    int TestScreen() const { return mTestScreen; }
    bool AtlasOnly() const { return mAtlasOnly; }
    bool CmdLineParsed() const { return mCmdLineParsed; }

    std::vector<std::pair<std::string, std::string>> pairs;
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The switches are globals and outlive the application that set them, so a test that reads them
// has to clear them itself.
void ResetSwitches()
{
    Brio::gCmdLineCutscene.clear();
    Brio::gCmdLineCutsceneGiven = false;
    Brio::gCmdLineHOSceneGiven = false;
}

} // namespace

// The argument count is 1 and that one argument is the tail itself, with no program name before
// it.
TEST(AppCommandLine, TheFirstReadingTakesTheWholeTail)
{
    // The rest of the string after -show_test_screen has to be one whole number that fits, so "3
    // -atlas_only" is refused as a unit and sets neither field. A refused value leaves the 0 the
    // field started with. -atlas_only has to match the entire tail, in lower case.
    const struct {
        const char* tail;
        int testScreen;
        bool atlasOnly;
    } cases[] = {
        {"-show_test_screen12", 12, false},
        {"-show_test_screen3", 3, false},
        {"-show_test_screen-4", -4, false},
        {"-show_test_screen+7", 7, false},
        {"-show_test_screen3 -atlas_only", 0, false}, // not a number: left as it was
        {"-show_test_screen", 0, false},
        {"-show_test_screen99999999999", 0, false},
        {"x -show_test_screen3", 0, false},
        {"-atlas_only", 0, true},
        {"-atlas_only extra", 0, false},
        {"-ATLAS_ONLY", 0, false},
        {"", 0, false},
    };
    for (const auto& c : cases) {
        CmdLineApp app;
        // The arguments are passed as writable char pointers, so the literal is copied into a
        // string that owns its buffer; the null after it ends the array as it does in argv.
        std::string tail = c.tail;
        char* args[] = {tail.data(), nullptr};
        // Whatever a refused value prints is captured and dropped, because this test checks the
        // resulting fields and not the wording.
        testing::internal::CaptureStderr();
        app.ParseCommandLine(1, args);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(app.TestScreen(), c.testScreen) << c.tail;
        EXPECT_EQ(app.AtlasOnly(), c.atlasOnly) << c.tail;
    }
}

// Here the line still begins with the program name, quoted or not, and the parser has to step over
// it before it looks for names and values.
TEST(AppCommandLine, TheSecondReadingSplitsTheTailOfTheProcessCommandLine)
{
    // A quoted value may hold spaces, while an unquoted one ends at the first space, so "a= b"
    // gives a an empty value and makes b a new name. A missing name stops the reading: "=v k=1"
    // yields nothing, not even k. /cutscene takes the rest of the line with the outer spaces
    // trimmed, so a /HO behind it becomes part of the cutscene name. Words in front of either
    // switch are not handed to HandleParam, and /ho in lower case is an ordinary name.
    const struct {
        const char* line;
        Pairs pairs;
        const char* cutscene; // null: no cutscene switch
        bool ho;
    } cases[] = {
        {"\"/opt/game/brio game\" x=1 y", {{"x", "1"}, {"y", ""}}, nullptr, false},
        {"game name=\"a b\" c=d", {{"name", "a b"}, {"c", "d"}}, nullptr, false},
        {"game \"quoted name\"=v", {{"quoted name", ""}}, nullptr, false}, // the closing quote ends it
        {"game a= b", {{"a", ""}, {"b", ""}}, nullptr, false},
        {"game =value", {}, nullptr, false},
        {"game =v k=1", {}, nullptr, false}, // the value carries on and no name follows
        {"\"/opt/game/brio x=1", {}, nullptr, false}, // no closing quote: no tail
        {"game", {}, nullptr, false},
        {"game /cutscene  intro ", {}, "intro", false},
        {"game word /cutscene intro /HO", {}, "intro /HO", false},
        {"game a=1 /HO", {}, nullptr, true},
        {"game /ho", {{"/ho", ""}}, nullptr, false},
    };
    for (const auto& c : cases) {
        ResetSwitches();
        CmdLineApp app;
        app.ParseCmdLineFrom(c.line);
        // The parsed flag is set even when the line has no tail or its program name never closes
        // its quote.
        EXPECT_TRUE(app.CmdLineParsed()) << c.line;
        EXPECT_EQ(app.pairs, c.pairs) << c.line;
        EXPECT_EQ(Brio::gCmdLineCutsceneGiven, c.cutscene != nullptr) << c.line;
        EXPECT_EQ(Brio::gCmdLineCutscene, c.cutscene ? c.cutscene : "") << c.line;
        EXPECT_EQ(Brio::gCmdLineHOSceneGiven, c.ho) << c.line;
    }
    // The last case must not leave its switches behind for tests that run later in the same
    // process.
    ResetSwitches();
}

// The first application is gone before the second is built, and the second parses nothing, so
// cleared globals can only come from building it.
TEST(AppCommandLine, ANewApplicationStartsWithoutTheSwitchesOfTheLast)
{
    // One line for each switch, since a /HO written after /cutscene would be swallowed by the
    // cutscene name.
    for (const char* line : {"game /cutscene intro", "game a=1 /HO"}) {
        {
            CmdLineApp first;
            first.ParseCmdLineFrom(line);
            // Without this check the test would also pass if the line had set no switch in the
            // first place.
            ASSERT_TRUE(Brio::gCmdLineCutsceneGiven || Brio::gCmdLineHOSceneGiven) << line;
        }
        CmdLineApp second;
        EXPECT_FALSE(Brio::gCmdLineCutsceneGiven) << line;
        EXPECT_EQ(Brio::gCmdLineCutscene, "") << line;
        EXPECT_FALSE(Brio::gCmdLineHOSceneGiven) << line;
    }
}

namespace {

class SettingsApp : public BrioAppBase {
public:
    int StoredMuteCount() const { return mMuteCount; }
};

// Runs the settings against a real profile file in a temporary folder. The folder is declared
// before the system, so it exists when the constructor uses its path and is destroyed after the
// system that holds the profile manager.
class AppSettings : public ::testing::Test {
protected:
    AppSettings()
    {
        FillWithFakes(*system);
        system->mMainLoop.reset();
        system->mProfileManager = std::make_shared<Brio::ProfileManager>(folder.Path() + "/");
    }

    // The values as the file on disk holds them.
    int Stored(const std::string& key)
    {
        // A second manager on the same folder reads the file afresh, so a value that the
        // application's manager holds only in memory does not show up here.
        Brio::ProfileManager stored(folder.Path() + "/");
        int value = 0;
        // The -999 comes back when the key is absent, which lets a test tell "never written" from
        // a stored 0.
        return stored.GetInt(key, value, -999);
    }

    TempFolder folder;
    ScopedTestSystem system;
};

} // namespace

TEST_F(AppSettings, SaveTruncatesTheVolumesAndLoadReadsThemBack)
{
    {
        // The block ends the first application before another loads the same file, as two runs of
        // the game would follow each other.
        SettingsApp app;
        app.LoadSettings();
        EXPECT_FLOAT_EQ(app.GetMasterVolume(), 1.0f) << "defaults";
        EXPECT_FLOAT_EQ(app.GetMusicVolume(), 1.0f);
        EXPECT_FLOAT_EQ(app.GetSfxVolume(), 1.0f);
        EXPECT_FALSE(app.IsMuted());
        EXPECT_TRUE(app.GetCustomCursorsEnabled());
        // The mark is 1 on disk from loading on and goes back to 0 with SaveSettings, so a run
        // that ends without saving leaves the 1 behind.
        EXPECT_EQ(Stored("InProgress"), 1) << "written at once";

        // Volumes are stored as whole percent. 0.85f lies slightly above 0.85 and truncates to 85,
        // while 0.29f comes back as 0.28 after the reload below.
        app.SetMasterVolume(0.29f);
        app.SetMusicVolume(0.85f);
        app.SetSfxVolume(0.5f);
        // One user mute and one automatic mute are in force when the settings are saved; the next
        // application starts with a mute count of 1 and an automatic count of 0.
        app.Mute(false);
        app.Mute(true); // the automatic mute is not stored
        app.SetCustomCursorsEnabled(false);
        app.SaveSettings();
    }
    EXPECT_EQ(Stored("MasterVolume"), 28) << "0.29 in single precision is a little less";
    EXPECT_EQ(Stored("MusicVolume"), 85);
    EXPECT_EQ(Stored("SfxVolume"), 50);
    EXPECT_EQ(Stored("Muted"), 1);
    EXPECT_EQ(Stored("CustomCursors"), 0);
    EXPECT_EQ(Stored("InProgress"), 0);

    // A stored mute starts the game muted: sound and music get a master level of 0 while
    // the volumes stay.
    SettingsApp app;
    // InitApp reads the settings itself and passes them on to the sound and music services, so no
    // LoadSettings call is needed here.
    app.InitApp();
    EXPECT_FLOAT_EQ(app.GetMasterVolume(), 0.28f);
    EXPECT_FLOAT_EQ(app.GetMusicVolume(), 0.85f);
    EXPECT_FLOAT_EQ(app.GetSfxVolume(), 0.5f);
    EXPECT_EQ(app.StoredMuteCount(), 1);
    EXPECT_EQ(app.GetAutomaticMuteCount(), 0);
    EXPECT_FALSE(app.GetCustomCursorsEnabled());
    const auto music = std::static_pointer_cast<FakeMusic>(system->mMusic);
    const auto sound = std::static_pointer_cast<FakeSound>(system->mSound);
    EXPECT_FLOAT_EQ(music->master, 0.0f);
    EXPECT_FLOAT_EQ(sound->master, 0.0f);
    EXPECT_FLOAT_EQ(music->volume, 0.85f);
    EXPECT_EQ(Stored("InProgress"), 1);
}

// Stored values outside what the settings write are said and taken as the nearer end; a volume
// set outside 0 to 1 is stored as the nearer end, never as a wrapped conversion.
TEST_F(AppSettings, ValuesOutsideTheirRangesAreTakenAsTheNearerEnd)
{
    struct Case {
        const char* key;
        int stored;
        int taken;
    };
    // Volumes are held to 0 to 100 and Muted to 0 to 1. Both ends of the int range are among the
    // stored values.
    const Case cases[] = {
        {"MasterVolume", 5000, 100}, {"MusicVolume", -3, 0}, {"SfxVolume", 2147483647, 100},
        {"MusicVolume", -2147483648, 0}, {"Muted", 2147483647, 1}, {"Muted", -4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        {
            // This manager saves and goes out of scope before the application's manager opens the
            // same file.
            Brio::ProfileManager manager(folder.Path() + "/");
            manager.SetInt(c.key, c.stored);
            ASSERT_TRUE(manager.SaveCurrentProfile());
        }
        // The manager already in the system was made before this value was written, so a new one
        // takes its place.
        system->mProfileManager = std::make_shared<Brio::ProfileManager>(folder.Path() + "/");
        SettingsApp app;
        testing::internal::CaptureStderr();
        app.LoadSettings();
        const std::string said = testing::internal::GetCapturedStderr();
        // The whole output is compared, so exactly one message may appear: the one for this case's
        // key.
        EXPECT_EQ(said, "Settings file " + folder.Path() + "/globalcfg.xml: " + c.key + " " +
                            std::to_string(c.stored) + " is outside 0 to " +
                            (std::string(c.key) == "Muted" ? "1" : "100") + "; " + std::to_string(c.taken) +
                            " is taken\n");
        // Writing the taken value back also repairs the file for the next case. Were 5000 left
        // under MasterVolume, the MusicVolume case would report both keys.
        app.SaveSettings();
        EXPECT_EQ(Stored(c.key), c.taken);
    }

    // Converting a float that does not fit an int is undefined in C++, so the limit has to be
    // applied before the conversion. 3.4e38f times 100 no longer fits a float either. NaN compares
    // false with everything and has no nearer end; it is stored as 100.
    const struct {
        float volume;
        int stored;
    } volumes[] = {{3.4e38f, 100}, {-3.4e38f, 0}, {std::numeric_limits<float>::infinity(), 100},
                   {std::numeric_limits<float>::quiet_NaN(), 100}, {1.5f, 100}, {0.5f, 50}};
    for (const auto& v : volumes) {
        SCOPED_TRACE(v.volume);
        SettingsApp app;
        app.LoadSettings();
        app.SetMusicVolume(v.volume);
        app.SetSfxVolume(v.volume);
        app.SetMasterVolume(v.volume);
        app.SaveSettings();
        EXPECT_EQ(Stored("MusicVolume"), v.stored);
        EXPECT_EQ(Stored("SfxVolume"), v.stored);
        EXPECT_EQ(Stored("MasterVolume"), v.stored);
    }
}

// With no manager, loading leaves the 0.5 set beforehand alone, and the -999 shows that not even
// the InProgress mark reached the disk.
TEST_F(AppSettings, NothingIsReadOrWrittenWithoutAProfileManager)
{
    system->mProfileManager.reset();
    SettingsApp app;
    app.SetMasterVolume(0.5f);
    app.LoadSettings();
    app.SaveSettings();
    EXPECT_FLOAT_EQ(app.GetMasterVolume(), 0.5f);
    EXPECT_EQ(Stored("InProgress"), -999);
}

// The properties table: read from the current folder's "properties/", a missing or damaged
// file said and not used (every value 1), a name it lacks or holds badly said with the -66
// used in its place.
TEST(AppProperties, ATableThatIsMissingOrDamagedIsSaidAndNotUsed)
{
    TempFolder folder;
    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end.
    const std::string start = platform::CurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(folder.Path()));
    const std::string table = "<scene><variables>\n<var name=\"GOOD\" value=\"100\"/>\n"
                              "<var name=\"HUGE\" value=\"99999999999\"/>\n<var name=\"WORDS\" value=\"ten\x1b[2J\"/>\n"
                              "<var name=\"LOW\" value=\"-5\"/>\n</variables><root/></scene>";
    folder.Write("properties/Points.xml", table);
    folder.Write("properties/Cut.xml", table.substr(0, table.size() / 2));

    BrioAppBase app;
    testing::internal::CaptureStderr();
    app.LoadPropertiesScene("Missing");
    EXPECT_EQ(app.GetIntProperty("GOOD"), 1);
    app.LoadPropertiesScene("Cut");
    EXPECT_EQ(app.GetIntProperty("GOOD"), 1) << "nothing of a damaged table is used";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The properties table properties/Missing.xml is missing: every value asked of it is 1.\n"
              "The properties table properties/Cut.xml cannot be read (line 4: Brak sekcji 'root' w scenie !). It "
              "is not used: every value asked of it is 1.\n");

    testing::internal::CaptureStderr();
    app.LoadPropertiesScene("Points");
    // The messages follow the order of the names given here. GOOD is in range and produces none;
    // LOW is a whole number but lies below the range and is refused like the rest.
    app.CheckIntProperties({"GOOD", "HUGE", "WORDS", "LOW", "ABSENT"}, 0, 1000000);
    // The escape character inside WORDS is expected as the four visible characters \x1b, so a
    // value from the file cannot send control codes to the terminal.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The properties table properties/Points.xml holds HUGE=\"99999999999\", not a whole number from 0 to "
              "1000000: -66 is used.\n"
              "The properties table properties/Points.xml holds WORDS=\"ten\\x1b[2J\", not a whole number from 0 to 1000000: "
              "-66 is used.\n"
              "The properties table properties/Points.xml holds LOW=\"-5\", not a whole number from 0 to 1000000: -66 "
              "is used.\n"
              "The properties table properties/Points.xml has no ABSENT: -66 is used.\n");
    EXPECT_EQ(app.GetIntProperty("GOOD"), 100);
    for (const char* name : {"HUGE", "WORDS", "LOW", "ABSENT"})
        EXPECT_EQ(app.GetIntProperty(name), -66) << name;

    // A later damaged table leaves the one read before in use.
    testing::internal::CaptureStderr();
    app.LoadPropertiesScene("Cut");
    // The same file now gives a different ending to its message because a table is already loaded,
    // so just that ending is compared.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("It is not used: the table read before stays in use."),
              std::string::npos);
    EXPECT_EQ(app.GetIntProperty("GOOD"), 100);
    platform::ChangeDirectory(start);
}
