/*
 * Feeds manifest text to the resource manager and checks the records, groups, errors and warnings
 * that come out, then the animation timing of AnimInfo, and last the lookups by id and by path.
 * Each ResourceSystem brings its own manager together with a renderer and a sound recorder, whose
 * logs tell whether a call really loaded anything. Parsing defines records without loading images,
 * sounds or fonts. It is not all or nothing: a parse that fails keeps the records it defined
 * before the error, and several cases depend on that.
 */
#include "ResourceFakes.h"

#include "framework/resources/SimpleFont.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/resources/ResourceManager.h"
#include "support/PakFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>

using namespace Brio;
using BrioTest::GroupIds;
using BrioTest::ImageRecord;
using BrioTest::ResourceSystem;

namespace {

// Only a label here: ParseResourcesData takes the text itself, and the name turns up in messages.
const char* const kName = "properties/test_res.xml";

// Mixes the forms a manifest may use: a backslash in a prefix, an image without an id, an element
// with a separate end tag, defaults changed halfway through a group, and a section without an id.
const char* const kXmlManifest = R"(<?xml version="1.0"?>
<ResourceManifest>
  <Resources id="Title">
    <SetDefaults path="images\" idprefix="IMAGE_"/>
    <Image path="logo.png"/>
    <Image id="HERO" path="hero" rows="2" cols="2" anim="pingpong" framedelay="10" pongdelay="50"/>
    <Image id="SHEET" path="sheet" rows="2" cols="4" W="100" H="50"></Image>
    <SetDefaults path="sounds/" idprefix="SOUND_"/>
    <Sound id="CLICK" path="click"/>
    <SetDefaults path="" idprefix=""/>
    <Music id="MUSIC_THEME" path="music/theme"/>
    <Particle id="PARTICLE_SPARK" path="particles/spark.xml"/>
    <Font id="FONT_MAIN" path="fonts/main" corScaleX="1.5" upper="true" filtering="1"/>
  </Resources>
  <Resources>
    <Image id="IMAGE_EXTRA" path="extra"/>
  </Resources>
  <Resources id="Game">
    <Sound id="SOUND_STEP" path="sounds/step"/>
  </Resources>
</ResourceManifest>
)";

} // namespace

TEST(ResourceManifest, DefinesRecordsWithPrefixesGroupsAndAttributes)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    // The particle definition's file does not exist: every record is defined all the same, the
    // particle record keeping a template with the default definition, and the failure is
    // reported once the manifest is read.
    EXPECT_FALSE(resources.ParseResourcesData(kName, kXmlManifest));
    EXPECT_EQ(resources.GetErrorText(), "Particle file not found");

    // The image has no id, so one is built from the prefix and the file name without its
    // extension: IMAGE_ + logo. The path keeps the extension, and the prefix's backslash has
    // become a slash.
    ResourceManager::ImageRes& logo = ImageRecord(resources, "IMAGE_logo");
    EXPECT_EQ(logo.mPath, "images/logo.png");
    EXPECT_EQ(logo.mGroup, "Title");
    EXPECT_EQ(logo.mType, ResourceManager::ResType_Image);
    // Parsing creates the record only. The image object comes with the first load or lookup.
    EXPECT_EQ(logo.mImage, nullptr);
    EXPECT_EQ(logo.mRows, 1);
    // -1 marks a width the manifest did not give. SHEET below gives both sizes.
    EXPECT_EQ(logo.mW, -1);
    EXPECT_EQ(logo.mAnimInfo.mTotalAnimTime, 0);

    ResourceManager::ImageRes& sheet = ImageRecord(resources, "IMAGE_SHEET");
    EXPECT_EQ(sheet.mPath, "images/sheet");
    EXPECT_EQ(sheet.mRows, 2);
    EXPECT_EQ(sheet.mCols, 4);
    EXPECT_EQ(sheet.mW, 100);
    EXPECT_EQ(sheet.mH, 50);

    // Two rows of two make 4 cels. Ping-pong plays 0 1 2 3 2 1 with delays 10 10 10 50 10 10,
    // which adds up to 100.
    EXPECT_EQ(ImageRecord(resources, "IMAGE_HERO").mAnimInfo.mTotalAnimTime, 100);
    // A section without id goes on with the group before it.
    EXPECT_EQ(ImageRecord(resources, "IMAGE_EXTRA").mGroup, "Title");

    // The record exists but its sound has not been loaded, so there is no id to give.
    EXPECT_EQ(resources.GetSoundId("SOUND_CLICK"), -1);
    // Music has no loaded object in this lookup: the answer is the path from the manifest.
    EXPECT_EQ(resources.GetMusicThrow("MUSIC_THEME"), "music/theme");
    ASSERT_NE(resources.GetParticle("PARTICLE_SPARK"), nullptr);
    EXPECT_EQ(resources.GetParticle("PARTICLE_SPARK")->GetName(), "PARTICLE_SPARK");
    // A font record that is not loaded answers null, just as an unknown one would.
    EXPECT_EQ(resources.GetFont("FONT_MAIN"), nullptr);
    EXPECT_EQ(resources.GetErrorText(), "Particle file not found");  // the lookups record nothing

    // Image, sound and font records count; music and particles do not.
    EXPECT_EQ(resources.GetNumResources("Title"), 6);
    // The section without an id added IMAGE_EXTRA to Title, which makes six there: one font, four
    // images and one sound. Game keeps its single sound.
    EXPECT_EQ(resources.GetNumResources("Game"), 1);
    // Group names compare case-sensitively, and an unknown group counts 0 instead of failing.
    EXPECT_EQ(resources.GetNumResources("title"), 0);

    // Fonts go to the front of their group, the rest in definition order.
    EXPECT_EQ(GroupIds(resources, "Title"),
              (std::vector<std::string>{"FONT_MAIN", "IMAGE_logo", "IMAGE_HERO", "IMAGE_SHEET",
                                        "SOUND_CLICK", "MUSIC_THEME", "PARTICLE_SPARK", "IMAGE_EXTRA"}));
    // The cast is unchecked. It holds because fonts are put at the front of their group, so the
    // first record of Title is FONT_MAIN.
    auto* font = static_cast<ResourceManager::FontRes*>(resources.StartLoadResources("Title").front());
    EXPECT_EQ(font->mPath, "fonts/main");
    EXPECT_FLOAT_EQ(font->mScaleX, 1.5f);
    // The manifest gives no corScaleY, so the scale stays at 1.
    EXPECT_FLOAT_EQ(font->mScaleY, 1.0f);
    EXPECT_TRUE(font->mUpper);
    EXPECT_TRUE(font->mFiltering);
}

// The second manifest sets neither a group nor defaults, so everything its record gets besides
// "two" is left over from the first. The order in which manifests are parsed therefore matters.
TEST(ResourceManifest, DefaultsAndTheCurrentGroupCarryIntoTheNextManifest)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    // The prefix "pics//" loses one slash and gets one back, so it stays "pics//" and gives
    // "pics//two". The id prefix loses its backslash and becomes "P_", which gives "P_two".
    ASSERT_TRUE(resources.ParseResourcesData(
        "a.xml", R"(<ResourceManifest><Resources id="G"><SetDefaults path="pics//" idprefix="P_\"/>)"
                 R"(<Image path="one"/></Resources></ResourceManifest>)"));
    ASSERT_TRUE(resources.ParseResourcesData(
        "b.xml", R"(<ResourceManifest><Resources><Image path="two"/></Resources></ResourceManifest>)"));
    // One trailing separator goes; a path prefix gets '/' back, an id prefix nothing.
    EXPECT_EQ(ImageRecord(resources, "P_two").mPath, "pics//two");
    EXPECT_EQ(ImageRecord(resources, "P_two").mGroup, "G");
    EXPECT_EQ(GroupIds(resources, "G"), (std::vector<std::string>{"P_one", "P_two"}));
}

TEST(ResourceManifest, ReportsTheFirstErrorWithItsLineAndFile)
{
    const struct {
        const char* what;
        // A std::string and not a char pointer, because two cases hold a NUL byte that would end a
        // C string early.
        std::string xml;
        std::string error;
    } cases[] = {
        {"wrong root", "<Resources id=\"g\"><Image path=\"x\"/></Resources>",
         "Expecting ResourceManifest tag on Line 1 in File 'properties/test_res.xml'"},
        {"empty file", "", "Expecting ResourceManifest tag on Line 1 in File 'properties/test_res.xml'"},
        {"section without a group", "<ResourceManifest>\n<Resources>\n<Image path=\"x\"/>",
         "No id specified in section Resources. on Line 2 in File 'properties/test_res.xml'"},
        {"unknown section", "<ResourceManifest><Images/></ResourceManifest>",
         "Invalid Section 'Images' on Line 1 in File 'properties/test_res.xml'"},
        {"unknown resource", "<ResourceManifest><Resources id=\"g\">\n<Picture path=\"x\"/>",
         "Invalid Section 'Picture' on Line 2 in File 'properties/test_res.xml'"},
        {"text in the manifest", "<ResourceManifest>words</ResourceManifest>",
         "Element Not Expected '' on Line 1 in File 'properties/test_res.xml'"},
        {"text in a section", "<ResourceManifest><Resources id=\"g\">words<Image path=\"x\"/>",
         "Element Not Expected '' on Line 1 in File 'properties/test_res.xml'"},
        {"resource with content", "<ResourceManifest><Resources id=\"g\"><Image path=\"x\">words</Image>",
         "Unexpected element found. on Line 1 in File 'properties/test_res.xml'"},
        {"no path", "<ResourceManifest><Resources id=\"g\"><Sound id=\"s\"/>",
         "No path specified. on Line 1 in File 'properties/test_res.xml'"},
        {"animation name in the wrong case",
         "<ResourceManifest><Resources id=\"g\"><Image path=\"x\" anim=\"Loop\"/>",
         "Invalid animation type. on Line 1 in File 'properties/test_res.xml'"},
        {"cels beyond any image",
         "<ResourceManifest><Resources id=\"g\"><Image path=\"x\" rows=\"1000\" cols=\"1000\" anim=\"loop\"/>",
         "Too many animation cels. on Line 1 in File 'properties/test_res.xml'"},
        {"broken XML", "<ResourceManifest><Resources id=\"g\">\n<Image path=\"x",
         "XML syntax error: an attribute value is not closed on Line 2 in File 'properties/test_res.xml'"},
        {"an element closed by another's end tag",
         "<ResourceManifest><Resources id=\"g\">\n<Image id=\"A\" path=\"x\"></Sound>",
         "Element 'Image' is closed by the end tag of 'Sound'. on Line 2 in File 'properties/test_res.xml'"},
        {"a section closed by another's end tag",
         "<ResourceManifest><Resources id=\"g\">\n<Image id=\"A\" path=\"x\"/></Resource></ResourceManifest>",
         "Section Resources is closed by the end tag of 'Resource'. on Line 2 in File 'properties/test_res.xml'"},
        // A file cut where a tag ends would otherwise lose the rest without a word.
        {"cut inside a section", "<ResourceManifest><Resources id=\"g\">\n<Image id=\"A\" path=\"x\"/>",
         "The file ends inside a Resources section. on Line 2 in File 'properties/test_res.xml'"},
        {"cut between sections", "<ResourceManifest><Resources id=\"g\">\n<Image id=\"A\" path=\"x\"/></Resources>\n",
         "The file ends before the end tag of ResourceManifest. on Line 3 in File 'properties/test_res.xml'"},
        // A NUL would end an id or a path early; bytes that are not text are no name either.
        {"a NUL byte in an id",
         std::string("<ResourceManifest><Resources id=\"g\">\n<Image id=\"A") + '\0' +
             "B\" path=\"x\"/>\n</Resources></ResourceManifest>",
         "XML syntax error: a NUL byte on Line 2 in File 'properties/test_res.xml'"},
        {"a NUL byte between tags",
         std::string("<ResourceManifest>\n\n") + '\0' +
             "<Resources id=\"g\"><Image id=\"A\" path=\"x\"/></Resources></ResourceManifest>",
         "XML syntax error: a NUL byte on Line 3 in File 'properties/test_res.xml'"},
        {"a byte that is not UTF-8 in a path",
         "<ResourceManifest><Resources id=\"g\">\n<Image id=\"A\" path=\"caf\xE9\"/>\n</Resources></ResourceManifest>",
         "XML syntax error: bytes that are not UTF-8 text on Line 2 in File 'properties/test_res.xml'"},
        {"a cut UTF-8 sequence at the end", "<ResourceManifest></ResourceManifest>\xC3",
         "XML syntax error: bytes that are not UTF-8 text on Line 1 in File 'properties/test_res.xml'"},
    };
    // Each case gets a new manager. A group left over from an earlier case would give the section
    // without an id something to join, and the expected error would not come.
    for (const auto& c : cases) {
        ResourceSystem system;
        ResourceManager& resources = system.Resources();
        EXPECT_FALSE(resources.ParseResourcesData(kName, c.xml)) << c.what;
        EXPECT_TRUE(resources.HadError()) << c.what;
        EXPECT_EQ(resources.GetErrorText(), c.error) << c.what;
    }
    // The file's name is quoted too.
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    // Control bytes and bytes that are not UTF-8 are written out as \x escapes, so a file name
    // cannot send commands to the terminal that shows the message.
    EXPECT_FALSE(resources.ParseResourcesData("properties/\x1b[2J\a\xff.xml", "<Resources/>"));
    EXPECT_EQ(resources.GetErrorText(),
              "Expecting ResourceManifest tag on Line 1 in File 'properties/\\x1b[2J\\x07\\xff.xml'");
}

// What the reader takes another way than written is said, with the value it used.
TEST(ResourceManifest, NamesWhatItReadsAnotherWayThanWritten)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    testing::internal::CaptureStderr();
    // These oddities are warnings and not errors, so the parse succeeds and the warnings go to the
    // error stream.
    ASSERT_TRUE(resources.ParseResourcesData(kName, R"(<ResourceManifest>
<Resources id="g"><Image path="pics/Logo.png"/></Resources>
<Resources>
<Image id="A" path="a" rows="two" cols="99999999999" anim="loop" perframedelay="1,,x"/>
</Resources></ResourceManifest>)"));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string where = "Resource list 'properties/test_res.xml', line ";
    // Comparing the whole output fixes the number and order of the warnings as well as their
    // words. A word read as a number becomes 0, while a number too large for an int is held at
    // 2147483647.
    EXPECT_EQ(err, where + "2: Image \"pics/Logo.png\" has no id; it is named \"Logo\" after its path\n" +
                       where + "3: a Resources section without an id adds to the group \"g\" before it\n" +
                       where + "4: Image attribute rows=\"two\" is not a whole number; 0 is used\n" +
                       where + "4: Image attribute cols=\"99999999999\" is not a whole number; 2147483647 is used\n" +
                       where + "4: Image attribute perframedelay=\"1,,x\" holds more than whole numbers; the leading "
                               "digits of each piece are used\n");
    EXPECT_EQ(ImageRecord(resources, "A").mGroup, "g");
    // The record holds the value named in the warning, not the usual default of 1 row.
    EXPECT_EQ(ImageRecord(resources, "A").mRows, 0);

    // Records made on the fly have no file to name.
    testing::internal::CaptureStderr();
    // A missing id is expected for such a record, so the warning given for Logo.png above must not
    // appear.
    EXPECT_NE(resources.DefineImageOnTheFly("images/Other"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A manifest can hold any number of odd values of any length, so both the length of each quoted
// value and the number of warnings are limited.
TEST(ResourceManifest, WarningsQuoteTheDataSafelyAndAreBounded)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    std::string manifest = "<ResourceManifest><Resources id=\"g\">\n";
    const std::string longName(30000, 'n');
    // Each value is an escape sequence of 4 bytes, a bell byte and 30,000 letters, together the
    // 30,005 bytes that the warning names.
    for (int i = 0; i < 100; ++i)
        manifest += "<Image id=\"I" + std::to_string(i) + "\" path=\"p\" rows=\"\x1b[2J\x07" + longName + "\"/>\n";
    manifest += "</Resources></ResourceManifest>";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(resources.ParseResourcesData(kName, manifest));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string first = "Resource list 'properties/test_res.xml', line 2: Image attribute rows=\"\\x1b[2J\\x07" +
                              std::string(75, 'n') + "... (30,005 bytes)\" is not a whole number; 0 is used\n";
    EXPECT_EQ(err.substr(0, first.size()), first);
    // Twenty warnings and one closing line make 21, and that line accounts for the other 100 - 20
    // = 80.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 21);
    EXPECT_NE(err.find("\n... and 80 more like it (warnings of the resource list)\n"), std::string::npos);
    // The input holds about three million bytes of values, so this bound would break at once if a
    // single value were printed whole.
    EXPECT_LT(err.size(), 5000u);
}

TEST(ResourceManifest, ParticleRecordsStopWhenTheProgramEndsAndTheirFailuresAreBounded)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    std::string manifest = "<ResourceManifest><Resources id=\"g\">\n";
    // None of the 200 files exists, so each record fails in the same way and the failures can be
    // counted.
    for (int i = 0; i < 200; ++i)
        manifest += "<Particle id=\"P" + std::to_string(i) + "\" path=\"missing/p" + std::to_string(i) + ".xml\"/>\n";
    manifest += "</Resources></ResourceManifest>";

    testing::internal::CaptureStderr();
    EXPECT_FALSE(resources.ParseResourcesData(kName, manifest));
    const std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // output begins with the first failure.
    EXPECT_EQ(err.rfind("Particle file missing/p0.xml is not read: it cannot be opened\n", 0), 0u) << err;
    // Ten failures are written out and the eleventh line sums up the remaining 200 - 10 = 190.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 11);
    EXPECT_NE(err.find("\n... and 190 more like it (particle files not read)\n"), std::string::npos) << err;

    // The stop check is asked between two records: those left keep no system.
    ResourceSystem again;
    ResourceManager& stopped = again.Resources();
    // The check calls back into the manager that is busy reading. It turns true once C has its
    // system, which C gets even though c.xml is missing, because a failed file leaves the default
    // definition.
    stopped.SetStopCheck([&stopped] { return stopped.GetParticle("C") != nullptr; });
    const std::string few = "<ResourceManifest><Resources id=\"g\">"
                            "<Particle id=\"A\" path=\"a.xml\"/><Particle id=\"B\" path=\"b.xml\"/>"
                            "<Particle id=\"C\" path=\"c.xml\"/><Particle id=\"D\" path=\"d.xml\"/>"
                            "<Particle id=\"E\" path=\"e.xml\"/></Resources></ResourceManifest>";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(stopped.ParseResourcesData(kName, few));
    testing::internal::GetCapturedStderr();
    // The text names no line or file, unlike a stop among the manifest's own elements, because the
    // particle files are read after the manifest.
    EXPECT_EQ(stopped.GetErrorText(), "The reading was stopped: the program is ending.");
    EXPECT_NE(stopped.GetParticle("C"), nullptr);
    // D and E lie behind the stop, so their lookups give null where a file that failed to open
    // would still have given a system.
    EXPECT_EQ(stopped.GetParticle("D"), nullptr);
    EXPECT_EQ(stopped.GetParticle("E"), nullptr);
}

// A manifest read on one thread leaves the manager to the others: between its records another
// thread's lookups are answered at once, and see each record the reading has added so far.
TEST(ResourceManifest, OtherThreadsAreAnsweredWhileAManifestIsRead)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    std::string manifest = "<ResourceManifest><Resources id=\"g\">\n";
    for (int i = 0; i < 5; ++i)
        manifest += "<Image id=\"I" + std::to_string(i) + "\" path=\"p" + std::to_string(i) + "\"/>\n";
    manifest += "</Resources></ResourceManifest>";

    // Asked on the reading thread before each element of the section: the second time, the
    // first image is defined and a lookup from another thread must come back.
    int asked = 0;
    // Kept outside the callback on purpose. The destructor of a future from std::async waits for
    // its task, so a local one would block the callback for good if the lookup were waiting for
    // the parse to end.
    std::vector<std::future<bool>> lookups;
    bool answeredInTime = true;
    // The callback runs on the reading thread in the middle of the parse, which makes it the place
    // to test what another thread can do at that moment.
    resources.SetStopCheck([&] {
        // Counting the calls starts one lookup only, at the third, when I0 is already defined.
        if (++asked == 3) {
            // launch::async forces a separate thread. A deferred task would run only when its
            // result is asked for, and waiting on it would never report ready.
            lookups.push_back(std::async(std::launch::async, [&resources] { return resources.HasImage("I0"); }));
            // A lookup waiting on a lock held across the parse waits until the parse ends.
            answeredInTime = lookups.back().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        }
        // False lets the reading go on, so all five images are expected at the end.
        return false;
    });
    EXPECT_TRUE(resources.ParseResourcesData(kName, manifest)) << resources.GetErrorText();
    // Shows that the callback got as far as its third call. Without this the checks below could
    // pass with no lookup made.
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_TRUE(answeredInTime);
    // The lookup must not only return in time but also find I0, which means a record is visible to
    // others before the parse ends.
    EXPECT_TRUE(lookups.back().get());
    EXPECT_EQ(GroupIds(resources, "g"), (std::vector<std::string>{"I0", "I1", "I2", "I3", "I4"}));

    // A stop asked for between two records ends the reading there, keeping what came before.
    ResourceSystem again;
    ResourceManager& stopped = again.Resources();
    // Becomes true as soon as I1 is defined, so the next check ends the reading before I2 is
    // added.
    stopped.SetStopCheck([&stopped] { return stopped.HasImage("I1"); });
    EXPECT_FALSE(stopped.ParseResourcesData(kName, manifest));
    EXPECT_EQ(stopped.GetErrorText(), "The reading was stopped: the program is ending. on Line 4 in File '" +
                                          std::string(kName) + "'");
    // What was read stays in the group, in order, and nothing after the stop is added.
    EXPECT_EQ(GroupIds(stopped, "g"), (std::vector<std::string>{"I0", "I1"}));
}

TEST(ResourceManifest, StopsAtADuplicateIdKeepingWhatCameBefore)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    EXPECT_FALSE(resources.ParseResourcesData(kName, R"(<ResourceManifest><Resources id="g">
<Image id="A" path="first"/>
<Sound id="A" path="a sound may share the id"/>
<Image id="A" path="second"/>
<Image id="B" path="after"/>
</Resources></ResourceManifest>)"));
    EXPECT_EQ(resources.GetErrorText(), "Resource already defined. on Line 4 in File 'properties/test_res.xml'");
    // The duplicate does not overwrite the record that came first.
    EXPECT_EQ(ImageRecord(resources, "A").mPath, "first");
    // The error ends the parse, so elements behind the duplicate are not defined, valid or not.
    EXPECT_FALSE(resources.HasImage("B"));
    // The two entries are the image A and the sound A. The refused image has not joined the group.
    EXPECT_EQ(GroupIds(resources, "g"), (std::vector<std::string>{"A", "A"}));
}

TEST(ResourceManifest, AnInvalidAnimationLeavesItsRecordDefined)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    EXPECT_FALSE(resources.ParseResourcesData(
        kName, R"(<ResourceManifest><Resources id="g"><Image id="A" path="a" anim="Loop"/></Resources></ResourceManifest>)"));
    // The record is added before its animation type is checked, so a failed parse may leave an
    // image whose animation was never set up.
    EXPECT_TRUE(resources.HasImage("A"));
}

TEST(ResourceManifest, ReadsFilesAndNamesAMissingOne)
{
    BrioTest::TempFolder folder;
    // The valid image comes before the bad element, so the test can tell that a file keeps its
    // earlier records just as text does.
    const std::string path = folder.Write("res.xml", "<ResourceManifest><Resources id=\"g\"><Image id=\"A\" path=\"a\" anim=\"once\"/>\n<Bad/>");
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    EXPECT_FALSE(resources.ParseResourcesFile(path));
    EXPECT_EQ(resources.GetErrorText(), "Invalid Section 'Bad' on Line 2 in File '" + path + "'");
    EXPECT_TRUE(resources.HasImage("A"));

    EXPECT_FALSE(resources.ParseResourcesFile(folder.Path("missing.xml")));
    // The new failure replaces the text of the earlier one. It has no line number because nothing
    // was read.
    EXPECT_EQ(resources.GetErrorText(), "Resource file not found: " + folder.Path("missing.xml"));
}

TEST(AnimInfo, ComputesFramesAndPicksTheCelOfATime)
{
    // One timing setup: the inputs, what Compute should leave in the fields, and the cel expected
    // at chosen times.
    struct Case {
        const char* what;
        // The type, frame delay and lists are set as fields before Compute, while cels, begin, end
        // and pong are passed to it.
        int type, cels, frameDelay, begin, end, pong;
        std::vector<int> perFrame, frameMap;
        std::vector<int> wantMap, wantDelays;
        int wantTotal;
        std::vector<std::pair<int, int>> celAt;  // time -> cel
    };
    // The ping-pong row shows the path of a time. Cel 3 lasts from 30 to 79, 80 falls back to cel
    // 2, and 105 wraps at the total of 100 to time 5, cel 0. A negative time gives the first cel
    // and does not wrap backwards.
    const Case cases[] = {
        {"pingpong with a turning delay", ANIM_PINGPONG, 4, 10, 0, 0, 50, {}, {},
         {0, 1, 2, 3, 2, 1}, {10, 10, 10, 50, 10, 10}, 100,
         {{0, 0}, {35, 3}, {79, 3}, {80, 2}, {95, 1}, {105, 0}, {-5, 0}}},
        {"once stays on its last cel", ANIM_ONCE, 3, 5, 0, 0, 0, {}, {}, {}, {}, 15,
         {{0, 0}, {5, 1}, {14, 2}, {15, 2}, {100000, 2}}},
        {"per-frame delays below 1 take the frame delay", ANIM_LOOP, 3, 2, 0, 0, 0, {5, 0, 7}, {},
         {}, {5, 2, 7}, 14, {{4, 0}, {5, 1}, {6, 1}, {7, 2}, {13, 2}, {14, 0}}},
        {"begin and end delays", ANIM_LOOP, 3, 4, 9, 6, 0, {}, {}, {}, {9, 4, 6}, 19,
         {{8, 0}, {9, 1}, {13, 2}, {18, 2}, {19, 0}}},
        {"a frame map sets the cel count", ANIM_LOOP, 8, 3, 0, 0, 0, {}, {5, 0}, {5, 0}, {}, 6,
         {{0, 5}, {2, 5}, {3, 0}, {6, 5}}},
        {"a delay list longer than the cels is cut", ANIM_LOOP, 2, 1, 0, 0, 0, {3, 4, 5}, {}, {},
         {3, 4}, 7, {{3, 1}}},
        {"no cels and no delay", ANIM_LOOP, 0, 0, 0, 0, 0, {}, {}, {}, {}, 1, {{0, 0}, {7, 0}}},
    };
    // Each case gets a new AnimInfo, because Compute rewrites the lists it reads.
    for (const Case& c : cases) {
        AnimInfo anim;
        anim.mType = c.type;
        anim.mFrameDelay = c.frameDelay;
        anim.mPerFrameDelay = c.perFrame;
        anim.mFrameMap = c.frameMap;
        // Reads the fields set above, so it has to come last. With a frame delay of 2 the list {5,
        // 0, 7} becomes {5, 2, 7}, total 14. Begin 9 and end 6 replace the first and last of three
        // delays of 4, which gives 9 + 4 + 6 = 19.
        anim.Compute(c.cels, c.begin, c.end, c.pong);
        EXPECT_EQ(anim.mFrameMap, c.wantMap) << c.what;
        EXPECT_EQ(anim.mPerFrameDelay, c.wantDelays) << c.what;
        // A frame map of two entries counts as two cels even when the image has eight, so 2 x 3 =
        // 6. With no cels and no delay the total is still 1 and not 0.
        EXPECT_EQ(anim.mTotalAnimTime, c.wantTotal) << c.what;
        // A looping animation starts again at its total, so 14 of 14 is cel 0, while one that
        // plays once holds its last cel for any later time.
        for (const auto& [time, cel] : c.celAt)
            EXPECT_EQ(anim.GetCel(time), cel) << c.what << " at " << time;
    }
    // Without Compute the answer is the first cel at any time, so a still image needs no setup.
    AnimInfo still;
    EXPECT_EQ(still.GetCel(12345), 0);
}

TEST(AnimInfo, ManifestListsAndTimingReachTheRecord)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    ASSERT_TRUE(resources.ParseResourcesData(kName, R"(<ResourceManifest><Resources id="g">
<Image id="A" path="a" cols="3" anim="loop" framedelay="2" perframedelay="5,,7"/>
<Image id="B" path="b" cols="3" framedelay="9" perframedelay="1,2,3"/>
</Resources></ResourceManifest>)"));
    // The empty piece between the commas takes the frame delay of 2, so the list is 5, 2, 7 and
    // the total 14.
    EXPECT_EQ(ImageRecord(resources, "A").mAnimInfo.mPerFrameDelay, (std::vector<int>{5, 2, 7}));
    EXPECT_EQ(ImageRecord(resources, "A").mAnimInfo.mTotalAnimTime, 14);
    // Timing is read only for an animation.
    EXPECT_EQ(ImageRecord(resources, "B").mAnimInfo.mFrameDelay, 1);
    EXPECT_TRUE(ImageRecord(resources, "B").mAnimInfo.mPerFrameDelay.empty());
    // Cel 1 covers the times 5 and 6. The fraction is cut off, so 6.9 counts as 6, whereas
    // rounding it to 7 would give cel 2.
    EXPECT_EQ(ImageRecord(resources, "A").GetAnimCel(6.9f), 1);
}

TEST(ResourceLookups, FindImagesByIdThenByPath)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    ASSERT_TRUE(resources.ParseResourcesData(kName, R"(<ResourceManifest><Resources id="g">
<Image id="IMAGE_LOGO" path="IMAGES\LOGO"/>
<Image id="A_FIRST" path="shared/pic"/>
<Image id="B_SECOND" path="shared/pic"/>
</Resources></ResourceManifest>)"));

    // The extension goes; letter case and separators do not count.
    EXPECT_EQ(resources.FindImageRes("images/logo.png"), resources.FindImageRes("IMAGE_LOGO"));
    EXPECT_EQ(resources.FindImageRes(""), nullptr);
    // HasImage knows ids only, so a path that FindImageRes and GetImage accept is unknown to it.
    EXPECT_FALSE(resources.HasImage("images/logo.png"));
    // Finds the record by its path and loads it, since parsing left it without an image.
    ASSERT_NE(resources.GetImage("images/logo.png"), nullptr);
    // The match ignores case and separators, but the renderer is given the path just as the
    // manifest spells it.
    EXPECT_EQ(system.mRenderer->Count("Load IMAGES\\LOGO IMAGES\\LOGO_"), 1);

    // Among records of one path, the first with an image object wins, else the first.
    EXPECT_EQ(resources.FindImageRes("shared/pic.png")->mId, "A_FIRST");
    // Gives the second record an image object, which changes the answer of the same path lookup
    // below. What a shared path finds thus depends on what has been loaded so far.
    resources.GetImage("B_SECOND");
    EXPECT_EQ(resources.FindImageRes("shared/pic.png")->mId, "B_SECOND");
}

TEST(ResourceLookups, ThrowingLookupsRecordAndCarryTheirText)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    // GetImageThrow can define and load an unknown path on the fly, so the load itself has to fail
    // before it throws.
    system.mRenderer->mBroken.insert("nowhere");
    const struct {
        const char* text;
        // Wraps the call so that it runs inside the try block below and not while the table is
        // built.
        std::function<void()> lookup;
    } cases[] = {
        {"Image resource not found: nowhere", [&] { resources.GetImageThrow("nowhere"); }},
        {"Sound resource not found: S", [&] { resources.GetSoundThrow("S"); }},
        {"Font resource not found: F", [&] { resources.GetFontThrow("F"); }},
        {"Music resource not found: M", [&] { resources.GetMusicThrow("M"); }},
        {"Particle resource not found: P", [&] { resources.GetParticleThrow("P"); }},
        // An id a script or scene names is quoted.
        {"Music resource not found: M\\x1b[2J\\x07\\xff", [&] { resources.GetMusicThrow("M\x1b[2J\a\xff"); }},
        {"Sound resource not found: S\\x1b]0;x\\x07", [&] { resources.GetSoundThrow("S\x1b]0;x\a"); }},
    };
    for (const auto& c : cases) {
        try {
            c.lookup();
            // Reached only when the lookup returned, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << c.text << ": nothing thrown";
        } catch (const ResourceManagerException& e) {
            EXPECT_EQ(e.GetText(), c.text);
            EXPECT_STREQ(e.what(), c.text);
        }
        // The failure is recorded in the manager as well as thrown, so code that swallows the
        // exception can still see it. Each case replaces the text of the one before.
        EXPECT_TRUE(resources.HadError());
        EXPECT_EQ(resources.GetErrorText(), c.text);
    }
}

TEST(ResourceLookups, SoundsLoadOnlyWhenDefinedOnTheFly)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    ASSERT_TRUE(resources.ParseResourcesData(
        kName, R"(<ResourceManifest><Resources id="g"><Sound id="S" path="sounds/s"/></Resources></ResourceManifest>)"));
    // Asking for a sound the manifest defines does not load it. The answer stays -1 and, as the
    // empty log shows, the sound system is not touched.
    EXPECT_EQ(resources.GetSoundId("S"), -1);
    EXPECT_EQ(resources.GetSoundId(""), -1);
    EXPECT_TRUE(system.mSound->mLog.empty());

    // No record has this name, so one is defined and loaded at once and gets the first free
    // number, 0.
    EXPECT_EQ(resources.GetSoundId("sounds/new"), 0);
    EXPECT_EQ(resources.GetSoundId("sounds/new"), 0);
    // The second request found the record made by the first, so there is one load and not two.
    EXPECT_EQ(system.mSound->mLog, (std::vector<std::string>{"Load 0 sounds/new"}));
    // The throwing lookup finds the same sound and returns its number, so 0 is a valid id and must
    // not be read as a failure.
    EXPECT_EQ(resources.GetSoundThrow("sounds/new"), 0);
}

TEST(ResourceLookups, FontsByPathMatchBytes)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    ASSERT_TRUE(resources.ParseResourcesData(
        kName, R"(<ResourceManifest><Resources id="g"><Font id="F" path="fonts/f"/></Resources></ResourceManifest>)"));
    // The group holds a single font, so its first record can be cast to FontRes.
    auto* record = static_cast<ResourceManager::FontRes*>(resources.StartLoadResources("g").front());
    // Put in by hand so that the lookups have a font to return without loading a font file.
    record->mFont = std::make_shared<SimpleFont>();
    EXPECT_EQ(resources.GetFontByPath("fonts/f"), record->mFont);
    // Unlike image paths, font paths are compared exactly, so a difference in letter case finds
    // nothing.
    EXPECT_EQ(resources.GetFontByPath("FONTS/F"), nullptr);
    EXPECT_EQ(resources.GetFontThrow("F"), record->mFont);
}

TEST(ResourceLookups, OnTheFlyRecordsStandOutsideAnyGroupListOrPrefix)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    ASSERT_TRUE(resources.ParseResourcesData(kName, R"(<ResourceManifest><Resources id="g">
<SetDefaults path="images" idprefix="IMAGE_"/><Image path="a"/></Resources></ResourceManifest>)"));
    // Neither default applies here: the path does not become images/pics/loose, and the id gets no
    // IMAGE_ in front. The extension is dropped from both.
    ResourceManager::ImageRes* loose = resources.DefineImageOnTheFly("pics/loose.png");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->mId, "pics/loose");
    EXPECT_EQ(loose->mPath, "pics/loose");
    EXPECT_EQ(loose->mGroup, "");
    // The prefixes and the group are back for the next manifest.
    ASSERT_TRUE(resources.ParseResourcesData(
        kName, R"(<ResourceManifest><Resources><Image path="b"/></Resources></ResourceManifest>)"));
    // The defaults still hold after the loose record: "images" gets its slash back for images/b,
    // and IMAGE_ + b is the id.
    EXPECT_EQ(ImageRecord(resources, "IMAGE_b").mPath, "images/b");
    // The loose record defined between the two manifests must not appear in this list, or loading
    // the group would load it as well.
    EXPECT_EQ(GroupIds(resources, "g"), (std::vector<std::string>{"IMAGE_a", "IMAGE_b"}));
    EXPECT_EQ(resources.GetNumResources(""), 1);

    // An image file missing when it is asked for by path (a splash's) fails that lookup alone:
    // the record joins no group, and the group's load that follows loads its own records.
    system.mRenderer->mBroken.insert("pics/missing");
    // The failed lookup returns null and does not throw.
    EXPECT_EQ(resources.GetImageShared("pics/missing.png"), nullptr);
    // Had the missing image joined the group, this load would try it again and fail because of it.
    EXPECT_TRUE(resources.LoadResources("g")) << resources.GetErrorText();
    EXPECT_EQ(GroupIds(resources, "g"), (std::vector<std::string>{"IMAGE_a", "IMAGE_b"}));
}

TEST(ResourceLookups, ImagesShownOnceAreKeptOnlyByTheirCaller)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    ASSERT_TRUE(resources.ParseResourcesData(kName, R"(<ResourceManifest><Resources id="g">
<Image id="SPLASH" path="splash/logo"/></Resources></ResourceManifest>)"));

    // Found by its exact id: the record loads and keeps it.
    std::shared_ptr<Image> byId = resources.GetImageOnce("SPLASH");
    ASSERT_NE(byId, nullptr);
    EXPECT_TRUE(byId->IsLoaded());
    // The record shares ownership of the image, so it stays loaded after the caller lets go and
    // the next call returns the same object.
    EXPECT_EQ(resources.FindImageRes("SPLASH")->mImage, byId);
    EXPECT_EQ(resources.GetImageOnce("SPLASH"), byId);

    // Found by path, or defined now: only the caller holds it.
    resources.DeleteResources("");
    // The earlier image was dropped from the record, so this loads a new one. Found by path, it is
    // not stored in the record, and it goes when the caller's pointer goes.
    std::shared_ptr<Image> byPath = resources.GetImageOnce("splash/logo.png");
    ASSERT_NE(byPath, nullptr);
    EXPECT_TRUE(byPath->IsLoaded());
    // An empty record is the point: the manager must not keep memory for a picture that is shown
    // once.
    EXPECT_EQ(resources.FindImageRes("SPLASH")->mImage, nullptr);
    std::shared_ptr<Image> fresh = resources.GetImageOnce("splash/other.png");
    ASSERT_NE(fresh, nullptr);
    // The lookup did define a record for the unknown path, but one without an image, so asking
    // later needs a new load.
    EXPECT_EQ(resources.FindImageRes("splash/other")->mImage, nullptr);
    // One load by id, one by path and one for the new file. The repeated request by id added none.
    EXPECT_EQ(system.mRenderer->Count("Load "), 3);
}
