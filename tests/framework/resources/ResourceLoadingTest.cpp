/*
 * Checks how the resource manager turns manifest records into loaded images, sounds and fonts, and
 * how atlas files place several images in one shared texture. Most tests follow one path: define
 * records from manifest text, perhaps read an atlas file over them, load by group or by lookup,
 * then compare the records with the logs of the recording renderer and sound manager. Manifest
 * records must exist before an atlas file names their ids, and sizes and broken paths must be set
 * before the load they concern. Failed loads, released groups and the texture report are covered
 * too.
 */
#include "ResourceFakes.h"

#include "framework/graphics/Font.h"
#include "framework/resources/ResourceManager.h"
#include "support/PakFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

using namespace Brio;
using BrioTest::ImageRecord;
using BrioTest::RecordingImage;
using BrioTest::ResourceSystem;

namespace {

// Reads a manifest that must be valid.
void Define(ResourceManager& resources, const std::string& sections)
{
    // The assertion ends this helper only, not the calling test; its message carries the parser's
    // error text.
    ASSERT_TRUE(resources.ParseResourcesData("test_res.xml", "<ResourceManifest>" + sections + "</ResourceManifest>"))
        << resources.GetErrorText();
}

std::string Report(ResourceManager& resources)
{
    // The report is written to a stdio file, so a temporary one catches it; it is deleted when
    // closed.
    std::FILE* file = std::tmpfile();
    resources.DumpTextureInfo(file);
    // The position after writing is the length of the report. The file must then be rewound, or
    // the read would start at the end.
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

} // namespace

TEST(ResourceLoading, LoadsAGroupOneRecordPerCall)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    // Applies to path "a" alone; b.png keeps the default of 32 x 32.
    system.mRenderer->mSizes["a"] = {256, 128};
    Define(resources, R"(<Resources id="G">
<Image id="A" path="a" rows="2" cols="4" anim="loop" framedelay="10"/>
<Sound id="S1" path="s1"/><Music id="M" path="m"/><Sound id="S2" path="s2"/>
<Image id="B" path="b.png" W="100"/></Resources>)");
    // Record 1 of the group is S1, which the cast relies on. Loading it ahead of the group gives
    // it sound id 0 and lets the walk below meet a record already loaded.
    auto* loaded = static_cast<ResourceManager::SoundRes*>(resources.StartLoadResources("G")[1]);
    ASSERT_TRUE(resources.LoadSound(loaded));

    // Starting again puts the walk back to the first record.
    resources.StartLoadResources("G");
    EXPECT_TRUE(resources.LoadNextResource());  // A
    EXPECT_TRUE(resources.LoadNextResource());  // S1 passed over, S2
    EXPECT_TRUE(resources.LoadNextResource());  // B
    // False means either the end of the group or an error; HadError on the next line tells the two
    // apart.
    EXPECT_FALSE(resources.LoadNextResource());
    EXPECT_FALSE(resources.HadError());
    EXPECT_EQ(system.mRenderer->Log(),
              (std::vector<std::string>{"CreateImage", "Load a a_", "CreateImage", "Load b.png b_.png"}));
    // S1 is logged once, from the direct load, and S2 got the next free id, 1. The music record
    // left no entry.
    EXPECT_EQ(system.mSound->mLog, (std::vector<std::string>{"Load 0 s1", "Load 1 s2"}));
    EXPECT_EQ(resources.GetSoundId("S2"), 1);

    // The image reads its cels, nominal size and animation from its record.
    Image* sheet = resources.GetImage("A");
    ASSERT_NE(sheet, nullptr);
    // The sheet is 256 x 128 with 4 columns and 2 rows: 256 / 4 = 64 and 128 / 2 = 64.
    EXPECT_FLOAT_EQ(sheet->GetCelWidth(), 64.0f);
    EXPECT_FLOAT_EQ(sheet->GetCelHeight(), 64.0f);
    EXPECT_EQ(sheet->GetResourceId(), "A");
    // At 10 per frame, time 25 lies in the third frame, which is cel 2.
    EXPECT_EQ(sheet->GetAnimCel(25.0f), 2);
    // W="100" replaces the file's width of 32, while the height, not given, stays that of the
    // file. With a single column the cel is as wide as the image.
    EXPECT_EQ(resources.GetImage("B")->GetWidth(), 100);
    EXPECT_EQ(resources.GetImage("B")->GetHeight(), 32);
    EXPECT_FLOAT_EQ(ImageRecord(resources, "B").mCelWidth, 100.0f);
    // Loaded records are not loaded again.
    EXPECT_TRUE(resources.LoadResources("G"));
    EXPECT_EQ(system.mRenderer->Count("Load "), 2);
}

TEST(ResourceLoading, AGroupNeverSeenIsEmpty)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    EXPECT_TRUE(resources.StartLoadResources("Nothing").empty());
    EXPECT_FALSE(resources.LoadNextResource());
    EXPECT_FALSE(resources.HadError());
    // An empty group counts as loaded: there was nothing to do and nothing failed.
    EXPECT_TRUE(resources.LoadResources("Nothing"));
    // No group started on this thread.
    ResourceSystem other;
    // A manager with no walk of its own answers false, whatever was started on another manager.
    EXPECT_FALSE(other.Resources().LoadNextResource());
}

TEST(ResourceLoading, FontsLoadFirstAndAFailureStopsTheGroup)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    // The font is listed after the image, yet its failure has to come first and keep the image
    // from being read.
    Define(resources, R"(<Resources id="G"><Image id="A" path="a"/><Font id="F" path="fonts/none"/></Resources>)");
    EXPECT_FALSE(resources.LoadResources("G"));
    EXPECT_EQ(resources.GetErrorText(), "Failed to load font: fonts/none (the file cannot be opened)");
    EXPECT_EQ(system.mRenderer->Count("Load "), 0);
    // A font that failed to load is not handed out, although its record exists.
    EXPECT_EQ(resources.GetFont("F"), nullptr);
    // The error stops later calls until the next group load starts.
    EXPECT_FALSE(resources.LoadNextResource());
}

TEST(ResourceLoading, FailedLoadsNameTheirFileAndLeaveNothingToDraw)
{
    const struct {
        const char* what;
        std::string sections;
        // Runs after the manifest is read and before the load, to break one thing in the fakes.
        std::function<void(ResourceSystem&)> setUp;
        std::string error;
    } cases[] = {
        {"undecodable image", R"(<Resources id="G"><Image id="A" path="a"/><Image id="B" path="pics/b"/></Resources>)",
         [](ResourceSystem& s) { s.mRenderer->mBroken.insert("pics/b"); },
         "Failed to load image: pics/b (id B)"},
        {"sound file", R"(<Resources id="G"><Sound id="S" path="sounds/s"/></Resources>)",
         [](ResourceSystem& s) { s.mSound->mBroken.insert("sounds/s"); }, "Failed to load sound: sounds/s"},
        {"no free sound id", R"(<Resources id="G"><Sound id="S" path="sounds/s"/></Resources>)",
         [](ResourceSystem& s) { s.mSound->mCapacity = 0; }, "Failed to load sound: sounds/s (no free sound id)"},
    };
    for (const auto& c : cases) {
        // A new system for each case, so that neither the error text nor the logs carry over.
        ResourceSystem system;
        ResourceManager& resources = system.Resources();
        Define(resources, c.sections);
        c.setUp(system);
        EXPECT_FALSE(resources.LoadResources("G")) << c.what;
        EXPECT_EQ(resources.GetErrorText(), c.error) << c.what;
    }

    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    Define(resources, R"(<Resources id="G"><Image id="B" path="pics/b"/></Resources>)");
    system.mRenderer->mBroken.insert("pics/b");
    EXPECT_FALSE(resources.LoadResources("G"));
    // Lookups hand out nothing and do not try again; a group load does.
    EXPECT_EQ(resources.GetImage("B"), nullptr);
    // The path without its extension is that of record B, so this lookup meets the same failed
    // record and reads nothing.
    EXPECT_EQ(resources.GetImage("pics/b.png"), nullptr);
    EXPECT_EQ(system.mRenderer->Count("Load pics/b"), 1);
    EXPECT_FALSE(resources.LoadResources("G"));
    // The group load made the second attempt; the two lookups before it made none.
    EXPECT_EQ(system.mRenderer->Count("Load pics/b"), 2);
    // Once released, and the file mended, the image loads.
    resources.DeleteResources("G");
    // Mending the file alone would not help a lookup; the release above has also cleared the
    // record's failure.
    system.mRenderer->mBroken.clear();
    EXPECT_NE(resources.GetImage("B"), nullptr);
}

TEST(ResourceLoading, DeletingAGroupReleasesOnlyItsRecords)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    Define(resources, R"(<Resources id="G"><Image id="A" path="a"/><Sound id="S" path="s"/></Resources>
<Resources id="H"><Image id="C" path="c"/></Resources>)");
    ASSERT_TRUE(resources.LoadResources("G"));
    ASSERT_TRUE(resources.LoadResources("H"));
    // A second owner of the image, which must survive the release of the group.
    std::shared_ptr<Image> held = resources.GetImageShared("A");
    // Defines the record loose/x on the fly. It belongs to no part of group G and has to stay
    // loaded when G is deleted.
    ASSERT_NE(resources.GetImage("loose/x.png"), nullptr);

    resources.DeleteResources("G");
    EXPECT_EQ(ImageRecord(resources, "A").mImage, nullptr);
    // A released sound has no id until it is loaded again.
    EXPECT_EQ(resources.GetSoundId("S"), -1);
    EXPECT_EQ(system.mSound->mLog.back(), "Release 0");
    EXPECT_NE(ImageRecord(resources, "C").mImage, nullptr);
    EXPECT_NE(ImageRecord(resources, "loose/x").mImage, nullptr);
    EXPECT_TRUE(held->IsLoaded());  // a caller's reference stays good

    // The empty name releases everything, records defined on the fly included.
    resources.DeleteResources("");
    EXPECT_EQ(ImageRecord(resources, "C").mImage, nullptr);
    EXPECT_EQ(ImageRecord(resources, "loose/x").mImage, nullptr);
    // A later request loads again.
    ASSERT_TRUE(resources.LoadResources("G"));
    // The space after the path keeps longer names beginning with "a" out of the count. The two
    // loads are the one before the releases and the one just made.
    EXPECT_EQ(system.mRenderer->Count("Load a "), 2);
}

TEST(ResourceLoading, CompanionFilesSitBeforeTheExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"images/logo.png", "images/logo_.png"},
        {"a/b.c/name", "a/b.c/name_"},
        {"dir\\pic.jpg", "dir\\pic_.jpg"},
        {"name", "name_"},
        {"", "_"},
    };
    // The underscore goes before the extension of the last path part: the dot in "a/b.c/name"
    // belongs to a folder, so the underscore goes to the end, and an empty path gives a lone
    // underscore.
    for (const auto& [path, companion] : cases)
        EXPECT_EQ(ResourceManager::CompanionPath(path), companion) << path;

    // A font's image is its own alpha.
    ResourceSystem system;
    // The second argument asks for the image as its own alpha, so no companion name with an
    // underscore is formed. The extension is dropped from the path before the load.
    system.Resources().GetImageShared("fonts/glyphs.png", true);
    EXPECT_EQ(system.mRenderer->Count("Load fonts/glyphs fonts/glyphs"), 1);
}

namespace {

// An image keeping the base's answer to IsLoaded (always true), as an image without a device
// texture may; each load is logged and gives a 40 x 20 picture.
class PlainImage : public Image {
public:
    // Keeps a reference to the renderer's list, so the renderer must outlive the images it makes.
    explicit PlainImage(std::vector<std::string>& loads) : mLoads(loads) {}
    bool Apply(int) override { return false; }
    bool LoadFromFile(const std::string& path, const std::string&) override
    {
        // Shows that a load really took place; IsLoaded cannot show it here, being true from the
        // start.
        mLoads.push_back(path);
        mWidth = 40;
        mHeight = 20;
        return true;
    }
    bool CreateRenderTarget(int, int) override { return false; }
    bool CreateFromPixels(int, int, const std::uint32_t*) override { return false; }

    std::vector<std::string>& mLoads;
};

class PlainImageRenderer : public BrioTest::NullRenderer {
public:
    // The images share one list, which gives the order of loads across all of them.
    std::shared_ptr<Image> CreateImage() override { return std::make_shared<PlainImage>(mLoads); }
    std::vector<std::string> mLoads;
};

} // namespace

TEST(ResourceLoading, ANewImageObjectIsLoadedWhateverItSaysOfItself)
{
    ResourceSystem system;
    auto renderer = std::make_shared<PlainImageRenderer>();
    // Has to replace the recording renderer before the first image is requested, as that is when
    // image objects are made.
    system.mSystem->mRenderer = renderer;
    ResourceManager& resources = system.Resources();
    Define(resources, R"(<Resources id="G"><Image id="A" path="a"/></Resources>
<Resources id="H"><Image id="B" path="b"/></Resources>)");

    // A group load, a lookup on demand and a lookup by a path of its own.
    ASSERT_TRUE(resources.LoadResources("G"));
    const std::shared_ptr<Image> b = resources.GetImageShared("B", false);
    const std::shared_ptr<Image> c = resources.GetImageShared("fonts/c.png", true);
    // If the manager asked a new object whether it was loaded, it would skip the read: the path
    // would be absent here and the size below would not be 40 x 20.
    EXPECT_EQ(renderer->mLoads, (std::vector<std::string>{"a", "b", "fonts/c"}));
    for (Image* image : {resources.GetImage("A"), b.get(), c.get()}) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), 40);
        EXPECT_EQ(image->GetHeight(), 20);
    }
    // Once loaded, it is not loaded again.
    resources.GetImageShared("B", false);
    EXPECT_TRUE(resources.LoadResources("G"));
    // The count is still 3, so B and group G were served from their records.
    EXPECT_EQ(renderer->mLoads.size(), 3u);
}

TEST(ResourceAtlas, PlacesRecordsIntoSharedTextures)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    Define(resources, R"(<Resources id="L">
<Image id="A1" path="atlas/a"/><Image id="A2" path="atlas/a"/><Image id="C1" path="atlas/c"/>
<Image id="C2" path="atlas/c"/><Image id="D" path="atlas/d"/></Resources>)");
    // Covers three ways to name an image: by ids, by a path alone that differs in case and slash,
    // and by a path no record has. The second atlas shows that places belong to the atlas around
    // them.
    ASSERT_TRUE(resources.LoadAtlasSetData("L_atlas.xml", R"(<AtlasSet>
  <Atlas width="1000">
    <Image path="atlas/a" X="0" Y="0"><ID id="A1"/><ID id="A2"/></Image>
    <Image path="ATLAS\C" X="10" Y="20" rot="true"></Image>
    <Image path="atlas/new.png" X="5" Y="6"/>
  </Atlas>
  <Atlas width="64" height="64"><Image path="atlas/d" X="1" Y="2"><ID id="D"/></Image></Atlas>
</AtlasSet>)"));

    ResourceManager::ImageRes& a1 = ImageRecord(resources, "A1");
    ResourceManager::ImageRes& a2 = ImageRecord(resources, "A2");
    ResourceManager::ImageRes& c1 = ImageRecord(resources, "C1");
    ASSERT_NE(a1.mImage, nullptr);
    // Both ids stand under one Image element, so the two records share one image object, prepared
    // but not yet loaded.
    EXPECT_EQ(a1.mImage, a2.mImage);
    EXPECT_FALSE(a1.mImage->IsLoaded());
    ASSERT_NE(a1.mAtlasPlace, nullptr);
    const std::shared_ptr<ResourceManager::AtlasDesc> atlas = a1.mAtlasPlace->mAtlas;
    // The width of 1000 is raised to the next power of two, 1024, and the height, which is not
    // given, becomes 1.
    EXPECT_EQ(atlas->mWidth, 1024);
    EXPECT_EQ(atlas->mHeight, 1);
    // Counts the Image elements of the atlas, not the records: a, c and new make 3, though A1 and
    // A2 both use the first.
    EXPECT_EQ(atlas->mImageCount, 3);
    // Without IDs, the first record of the path; an unknown path is defined on the fly.
    ASSERT_NE(c1.mAtlasPlace, nullptr);
    EXPECT_EQ(c1.mAtlasPlace->mAtlas, atlas);
    EXPECT_TRUE(c1.mAtlasPlace->mRotated);
    // C2 has the same path as C1 but was not chosen, so it stays an image outside the atlas.
    EXPECT_EQ(ImageRecord(resources, "C2").mAtlasPlace, nullptr);
    EXPECT_EQ(ImageRecord(resources, "atlas/new").mAtlasPlace->mY, 6);
    EXPECT_EQ(ImageRecord(resources, "D").mAtlasPlace->mAtlas->mWidth, 64);

    // The first image loaded makes the atlas texture; the others share it.
    EXPECT_NE(resources.GetImage("A1"), nullptr);
    EXPECT_NE(resources.GetImage("C1"), nullptr);
    EXPECT_NE(resources.GetImage("A2"), nullptr);
    // A1 creates the texture, C1 takes it over with SetTexture, and A2 needs neither, as it shares
    // the image object of A1. That is why each count, and the one load of atlas/a, is 1.
    EXPECT_EQ(system.mRenderer->Count("CreateTexture 1024x1"), 1);
    EXPECT_EQ(system.mRenderer->Count("SetTexture"), 1);
    EXPECT_EQ(system.mRenderer->Count("Load atlas/a atlas/a_"), 1);
    // The cast holds because the recording renderer makes every image in this test.
    auto* placed = static_cast<RecordingImage*>(resources.GetImage("C1"));
    EXPECT_TRUE(placed->mInAtlas);
    EXPECT_EQ(placed->mAtlasX, 10);
    EXPECT_TRUE(placed->mAtlasRotated);
    EXPECT_EQ(placed->mTexture, static_cast<RecordingImage*>(a1.mImage.get())->mTexture);
    EXPECT_EQ(placed->mTexture->GetUserValue(), 3);
    // The place has been used up: a record lets go of it once its image is loaded.
    EXPECT_EQ(a2.mAtlasPlace, nullptr);
}

// Each screen reads its atlas file when it opens, so a file is read again while contents of an
// earlier read still point at its images. A record keeps the image object it has, loaded or
// not; a record without one shares it with the other ids of the same atlas image.
TEST(ResourceAtlas, AReadAgainKeepsTheImagesRecordsHave)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    Define(resources, R"(<Resources id="L">
<Image id="A" path="a"/><Image id="B" path="b"/><Image id="B2" path="b"/></Resources>)");
    // The two texts differ in the place of b, which moves from X 16 to X 32, and in B2, which
    // joins only in the second.
    const std::string first = R"(<AtlasSet><Atlas width="64" height="64">
<Image path="a" X="0" Y="0"><ID id="A"/></Image><Image path="b" X="16" Y="0"><ID id="B"/></Image></Atlas></AtlasSet>)";
    const std::string again = R"(<AtlasSet><Atlas width="64" height="64">
<Image path="a" X="0" Y="0"><ID id="A"/></Image><Image path="b" X="32" Y="0"><ID id="B"/><ID id="B2"/></Image>
</Atlas></AtlasSet>)";
    ASSERT_TRUE(resources.LoadAtlasSetData("L_atlas.xml", first));
    Image* const drawn = resources.GetImage("A");
    ASSERT_NE(drawn, nullptr);
    // Weak pointers, since a shared one would keep the objects alive and hide that the second read
    // had freed them.
    const std::weak_ptr<Image> loaded = ImageRecord(resources, "A").mImage;
    const std::weak_ptr<Image> prepared = ImageRecord(resources, "B").mImage;
    ASSERT_TRUE(drawn->IsLoaded());
    ASSERT_FALSE(prepared.expired());

    ASSERT_TRUE(resources.LoadAtlasSetData("L_atlas.xml", again));
    // Comes before the pointers are compared: a freed object's address can be used again, and the
    // comparison alone could then pass by chance.
    ASSERT_FALSE(loaded.expired()) << "the image a content points at was freed";
    EXPECT_EQ(ImageRecord(resources, "A").mImage.get(), drawn);
    EXPECT_TRUE(drawn->IsLoaded());
    EXPECT_EQ(resources.GetImage("A"), drawn);
    ASSERT_FALSE(prepared.expired());
    EXPECT_EQ(ImageRecord(resources, "B").mImage, prepared.lock());
    // B2 had no image before the second read, so it joins the object B already had and does not
    // get one of its own.
    EXPECT_EQ(ImageRecord(resources, "B2").mImage, prepared.lock());
    // The kept object not yet loaded takes the new place.
    auto* placed = static_cast<RecordingImage*>(resources.GetImage("B"));
    ASSERT_EQ(placed, prepared.lock().get());
    EXPECT_TRUE(placed->mInAtlas);
    // 32 is the place from the second read; 16 would mean the first place had stuck to the object.
    EXPECT_EQ(placed->mAtlasX, 32);
}

// An ID the resource lists do not hold under the image's path: the image is placed under its
// path alone, and the mismatch is said.
TEST(ResourceAtlas, AnIdTheListsDoNotHoldIsSaid)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    Define(resources, R"(<Resources id="L"><Image id="A" path="a"/></Resources>)");
    testing::internal::CaptureStderr();
    // Three kinds of mismatch: an id that exists under another path, an id that does not exist,
    // and no id at all. The last is no mismatch, so d brings no message.
    ASSERT_TRUE(resources.LoadAtlasSetData("L_atlas.xml", R"(<AtlasSet><Atlas width="64">
<Image path="b" X="0" Y="0"><ID id="A"/></Image>
<Image path="c" X="8" Y="0"><ID id="GONE"/></Image>
<Image path="d" X="16" Y="0"/></Atlas></AtlasSet>)"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Atlas file 'L_atlas.xml', line 2: no image of the resource lists has the id A and the path b; the image "
              "is placed under its path alone\n"
              "Atlas file 'L_atlas.xml', line 3: no image of the resource lists has the id GONE and the path c; the "
              "image is placed under its path alone\n");
    // A keeps its own path and gets no place, while b and d become records of their own, found by
    // path.
    EXPECT_EQ(ImageRecord(resources, "A").mAtlasPlace, nullptr);
    EXPECT_NE(ImageRecord(resources, "b").mAtlasPlace, nullptr);
    EXPECT_NE(ImageRecord(resources, "d").mAtlasPlace, nullptr);
}

TEST(ResourceAtlas, AReadStoppedByTheEndingProgramSaysSoInItsError)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    Define(resources, R"(<Resources id="L"><Image id="A" path="a"/></Resources>)");
    // Answers that the program is ending at the first check, so the read stops however short the
    // file is.
    resources.SetStopCheck([] { return true; });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(resources.LoadAtlasSetData("L_atlas.xml", R"(<AtlasSet><Atlas width="64" height="64">
<Image path="a" X="0" Y="0"><ID id="A"/></Image></Atlas></AtlasSet>)"));
    // Being stopped is not reported as a broken file: nothing goes to stderr, and the reason is
    // found in the error text alone.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(resources.GetErrorText(), "The reading was stopped: the program is ending.");
}

TEST(ResourceAtlas, AFailedAtlasImageFailsEveryRecordSharingIt)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    Define(resources, R"(<Resources id="L"><Image id="A1" path="a"/><Image id="A2" path="a"/></Resources>)");
    // Both ids stand under one Image element, so A1 and A2 hold the same image object and fail or
    // load together.
    ASSERT_TRUE(resources.LoadAtlasSetData(
        "L_atlas.xml", R"(<AtlasSet><Atlas width="64"><Image path="a" X="0" Y="0"><ID id="A1"/><ID id="A2"/></Image></Atlas></AtlasSet>)"));
    // Set after the atlas was read: reading it only prepares the image, and the file is opened at
    // the first lookup.
    system.mRenderer->mBroken.insert("a");
    EXPECT_EQ(resources.GetImage("A1"), nullptr);
    // A2 gets nothing either, and the error text keeps the id A1, whose lookup met the failure
    // first.
    EXPECT_EQ(resources.GetImage("A2"), nullptr);
    // The message points at the atlas place, the usual culprit of an image that loads alone.
    EXPECT_EQ(resources.GetErrorText(), "Failed to load image: a (id A1) into its place X 0, Y 0 in the atlas of L_atlas.xml, line 1");
}

TEST(ResourceAtlas, RefusesBrokenFilesWithAMessage)
{
    const struct {
        const char* what;
        std::string xml;
        // Part of the expected message. The longer ones also hold the file name and line, to check
        // that lines are counted from 1 across line breaks.
        const char* message;
    } cases[] = {
        {"another root", "<Atlas/>", "Atlas file 'L_atlas.xml', line 1: the first tag is not AtlasSet"},
        {"text first", "words", "the first tag is not AtlasSet"},
        {"a position that is no whole number",
         "<AtlasSet><Atlas>\n<Image path=\"a\" X=\"1.5\" Y=\"0\"/></Atlas></AtlasSet>",
         "Atlas file 'L_atlas.xml', line 2: Image 'a': X and Y must be whole numbers"},
        {"a position in hex", "<AtlasSet><Atlas><Image path=\"a\" X=\"0x10\" Y=\"0\"/></Atlas></AtlasSet>",
         "X and Y must be whole numbers"},
        {"no Y", "<AtlasSet><Atlas><Image path=\"a\" X=\"1\"/></Atlas></AtlasSet>", "Image 'a' needs path, X and Y"},
        {"an ID with content",
         "<AtlasSet><Atlas><Image path=\"a\" X=\"1\" Y=\"1\"><ID id=\"A\">x</ID></Image></Atlas></AtlasSet>",
         "ID 'A' of Image 'a' holds more than its end tag"},
        {"text in an atlas", "<AtlasSet><Atlas>words</Atlas></AtlasSet>", "text inside Atlas"},
        {"another element in the set", "<AtlasSet><Image/></AtlasSet>", "unexpected 'Image' in AtlasSet"},
        {"cut short", "<AtlasSet><Atlas><Image path=\"a\" X=\"1\" Y=\"1\">", "Image 'a' is not closed"},
        // No texture is that large: the atlas would be left for textures of their own, silently.
        {"a side larger than any texture", "<AtlasSet>\n<Atlas width=\"999999999\"></Atlas></AtlasSet>",
         "Atlas file 'L_atlas.xml', line 2: the atlas width=\"999999999\" is not a whole number up to 16384, the "
         "largest texture side"},
        {"a side beyond the int range", "<AtlasSet><Atlas height=\"99999999999\"></Atlas></AtlasSet>",
         "the atlas height=\"99999999999\" is not a whole number up to 16384"},
        {"a side that is no number", "<AtlasSet><Atlas width=\"wide\"></Atlas></AtlasSet>",
         "the atlas width=\"wide\" is not a whole number"},
    };
    for (const auto& c : cases) {
        ResourceSystem system;
        // Captured anew for each case, so a message from an earlier case cannot satisfy a later
        // one.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(system.Resources().LoadAtlasSetData("L_atlas.xml", c.xml)) << c.what;
        const std::string output = testing::internal::GetCapturedStderr();
        // A search and not a comparison, as the table gives only the telling part of some
        // messages.
        EXPECT_NE(output.find(c.message), std::string::npos) << c.what << ": " << output;
        // Atlas files leave the error state alone.
        EXPECT_FALSE(system.Resources().HadError()) << c.what;
    }

    ResourceSystem system;
    testing::internal::CaptureStderr();
    // LoadAtlasSet takes a file name, where LoadAtlasSetData is given the text; only the first can
    // fail to open its file.
    EXPECT_FALSE(system.Resources().LoadAtlasSet("no/such_atlas.xml"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Atlas file 'no/such_atlas.xml' cannot be opened"),
              std::string::npos);
}

// What the format passes over is read as it stands, and said: an element of another name (a
// damaged "Image"), whose end tag then ends the atlas, and what follows the set.
TEST(ResourceAtlas, WhatItPassesOverIsSaid)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    Define(resources, R"(<Resources id="L"><Image id="A" path="a"/><Image id="B" path="b"/></Resources>)");
    testing::internal::CaptureStderr();
    // Follows how one stray element shifts the nesting. The ID without an id is passed over; Note
    // is passed over too, but its end closes Image 'a', so the real end tag of Image closes the
    // Atlas. The read still succeeds, and A, placed before the shift, keeps its place.
    EXPECT_TRUE(resources.LoadAtlasSetData("L_atlas.xml", R"(<AtlasSet><Atlas width="64">
<Image path="a" X="0" Y="0"><ID/><Note/></Image>
</AtlasSet>)"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Atlas file 'L_atlas.xml', line 2: an ID of Image 'a' has no id and is passed over\n"
              "Atlas file 'L_atlas.xml', line 2: an element 'Note' in Image 'a' is passed over\n"
              "Atlas file 'L_atlas.xml', line 2: the end tag of 'Note' ends Image 'a'\n"
              "Atlas file 'L_atlas.xml', line 2: the end tag of 'Image' ends the Atlas\n");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(resources.LoadAtlasSetData("M_atlas.xml", R"(<AtlasSet><Atlas width="64">
<Imag path="b" X="8" Y="0"><ID id="B"/></Imag>
<Image path="b" X="8" Y="0"><ID id="B"/></Image></Atlas></AtlasSet>
<Atlas/>)"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Atlas file 'M_atlas.xml', line 2: an element 'Imag' in Atlas is passed over\n"
              "Atlas file 'M_atlas.xml', line 2: an element 'ID' in Atlas is passed over\n"
              "Atlas file 'M_atlas.xml', line 2: the end tag of 'ID' ends the Atlas\n"
              "Atlas file 'M_atlas.xml', line 2: the end tag of 'Imag' ends the AtlasSet\n"
              "Atlas file 'M_atlas.xml', line 3: the file goes on after its AtlasSet ended: 'Image' and what follows "
              "it are not read\n");
    EXPECT_NE(ImageRecord(resources, "A").mAtlasPlace, nullptr);
    // Neither the misspelt element nor the correct one behind it placed B.
    EXPECT_EQ(ImageRecord(resources, "B").mAtlasPlace, nullptr);
}

TEST(ResourceAtlas, ImagesBeforeABrokenPlaceStayPlaced)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    Define(resources, R"(<Resources id="L"><Image id="A" path="a"/><Image id="B" path="b"/></Resources>)");
    testing::internal::CaptureStderr();
    // The second Image has an X that is no number. The read answers false there, but what was
    // placed before it is not undone.
    EXPECT_FALSE(resources.LoadAtlasSetData(
        "L_atlas.xml", R"(<AtlasSet><Atlas><Image path="a" X="1" Y="1"/><Image path="b" X="x" Y="1"/></Atlas></AtlasSet>)"));
    testing::internal::GetCapturedStderr();
    EXPECT_NE(ImageRecord(resources, "A").mAtlasPlace, nullptr);
    EXPECT_EQ(ImageRecord(resources, "B").mAtlasPlace, nullptr);
}

TEST(ResourceReports, TextureReportGroupsImagesByTexture)
{
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    // Gives S a size unlike the default, so that its line in the report can be told from the atlas
    // images.
    system.mRenderer->mSizes["single"] = {64, 32};
    Define(resources, R"(<Resources id="R"><Image id="S" path="single"/><Image id="P1" path="pair"/>
<Image id="P2" path="pair"/><Image id="Q" path="quad"/></Resources>)");
    ASSERT_TRUE(resources.LoadAtlasSetData("R_atlas.xml", R"(<AtlasSet><Atlas width="256" height="256">
<Image path="pair" X="0" Y="0"><ID id="P1"/><ID id="P2"/></Image><Image path="quad" X="64" Y="0"/>
</Atlas></AtlasSet>)"));
    // Nothing is loaded yet. The atlas file has prepared image objects for P1, P2 and Q, which are
    // listed as lacking a texture; S has no image object so far and is not mentioned.
    EXPECT_EQ(Report(resources),
              "\n--== TEXTURES ==--\n"
              "WARNING : Image doesn't have a texture: P1 : pair\n"
              "WARNING : Image doesn't have a texture: P2 : pair\n"
              "WARNING : Image doesn't have a texture: Q : quad\n"
              "\n\nTotal texture mem usage: 0kb");

    resources.GetImage("S");
    resources.GetImage("P1");
    // At four bytes a pixel the atlas takes 256 x 256 x 4 = 256kb and S takes 64 x 32 x 4 = 8kb,
    // together 264kb. The atlas texture comes from CreateTexture and so reports NOT CREATED. P2
    // was not requested itself but shares the image of P1; Q is still unloaded, so it is both
    // warned about and listed under its atlas.
    EXPECT_EQ(Report(resources),
              "\n--== TEXTURES ==--\n"
              "WARNING : Image doesn't have a texture: Q : quad\n"
              "Texture 1 size: 256kb width: 256 height: 256 : NOT CREATED ; loaded/total images cnt: 0/2\n"
              "\tImage: P1 : pair : SINGLE\n"
              "\tImage: P2 : pair : in ATLAS\n"
              "\tImage: Q : quad : in ATLAS : NOT INITIALIZED\n"
              "Texture 2 size: 8kb width: 64 height: 32\n"
              "\tImage: S : single : SINGLE\n"
              "\n\nTotal texture mem usage: 264kb");
    // A null file has to be accepted and do nothing harmful; the test passes if the call returns.
    resources.DumpTextureInfo(nullptr);
}

TEST(ResourceReports, TextureDumpMakesItsFolder)
{
    BrioTest::TempFolder folder;
    ResourceSystem system;
    // The folder does not exist yet and no image is loaded, so making the folder is all there is
    // to see.
    system.Resources().DumpTextureBitmaps(folder.Path("DumpTex") + "/");
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("DumpTex")));
}

TEST(ResourceLoading, FontsLoadTheirDescriptorWithTheRecordsSettings)
{
    BrioTest::TempFolder folder;
    // A minimal descriptor: one layer and one character, 'A', with a width of 5. Its layer image
    // is named relative to the descriptor's own folder.
    const std::string path = folder.Write("fonts/main.txt", "Define CharList\n('A')\nDefine WidthList\n(5)\n"
                                                            "CreateLayer               Main;\n"
                                                            "LayerSetImage                'glyphs.png';\n"
                                                            "LayerSetAscent               Main 7;\n"
                                                            "LayerSetAscentPadding        Main 1;\n"
                                                            "LineSpacingOffset            Main 2;\n"
                                                            "LayerSetPointSize            Main 12;\n");
    ResourceSystem system;
    ResourceManager& resources = system.Resources();
    // The path is the real one in the temporary folder, since the descriptor is read from disk.
    // The attribute upper="true" is the record's setting that must reach the font.
    Define(resources, "<Resources id=\"G\"><Font id=\"F\" path=\"" + path + "\" upper=\"true\"/></Resources>");
    ASSERT_TRUE(resources.LoadResources("G")) << resources.GetErrorText();
    const std::shared_ptr<Font> font = resources.GetFont("F");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetName(), path);
    EXPECT_EQ(resources.GetFontByPath(path), font);
    // The descriptor has no 'a'; the width of 5 comes from 'A', so the character was raised to
    // upper case before the lookup.
    EXPECT_FLOAT_EQ(font->CharWidth(L'a'), 5.0f);  // upper case
    // The font's image comes through the manager, its own file giving the alpha.
    EXPECT_EQ(system.mRenderer->Count("Load " + folder.Path("fonts/_glyphs") + " " + folder.Path("fonts/_glyphs")), 1);
    // The test still holds `font`, so what goes here is the record's hold on it. GetFont then
    // answers null: unlike GetImage, it does not load on demand.
    resources.DeleteResources("G");
    EXPECT_EQ(resources.GetFont("F"), nullptr);
}
