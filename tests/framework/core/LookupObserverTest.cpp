// Lookups by name that find nothing reach the installed observer, each of its kind, with the
// file it was looked up in; probes inside an OptionalLookup and names that are found do not.

#include "framework/app/BrioAppBase.h"
#include "framework/core/LookupObserver.h"
#include "framework/graphics/ImageLib.h"
#include "framework/files/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ObjectDesc.h"
#include "framework/scene/Scene.h"
#include "support/LookupRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Brio;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::MissedLookup;

namespace {

// One variable, one library clip and one root clip: the names the tests expect to find. Every
// other name looked up in this scene is a miss.
const char* const kScene = R"(<?xml version="1.0"?>
<scene>
  <variables>
    <var name="Here" value="1"/>
  </variables>
  <library>
    <clip name="Arrow"/>
  </library>
  <root>
    <clip name="Menu"/>
  </root>
</scene>
)";

// The font's file is never written, so the id is known but the font cannot be loaded.
const char* const kManifest = R"(<?xml version="1.0"?>
<ResourceManifest>
  <Resources id="Group">
    <Font id="FONT_HERE" path="fonts/Here.txt"/>
  </Resources>
</ResourceManifest>
)";

// Gives each test a scene loaded from a real file and a recorder of misses. The recorder is
// declared last and so destroyed first, before the scene and the pak interface the lookups go
// through.
class LookupObserverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pak interface is a global; one is made only when none exists yet.
        if (!gPakInterface)
            mPak = std::make_unique<PakInterface>();
        // The scene has to come from a file, as misses are reported with that path and scenes
        // without one report nothing.
        mPath = mFolder.Write("SceneLookups.xml", kScene);
        mScene = Scene::Create();
        ASSERT_TRUE(mScene->LoadFile(mPath));
    }

    // Flattens the misses to "kind name" in the order they were first reported, leaving out file
    // and count, so that one comparison checks number, kind and order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const MissedLookup& miss : recorder.Misses())
            out.push_back(std::string(LookupKindName(miss.kind)) + " " + miss.name);
        return out;
    }

    std::unique_ptr<PakInterface> mPak;
    BrioTest::TempFolder mFolder;
    std::string mPath;
    boost::shared_ptr<Scene> mScene;
    LookupRecorder recorder;
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(LookupObserverTest, SceneClipsLibraryElementsAndVariablesThatAreMissing)
{
    int value = 0;
    EXPECT_TRUE(mScene->QueryVarInt("Here", value, 0));
    EXPECT_TRUE(mScene->GetClip("_root.Menu"));
    EXPECT_TRUE(mScene->GetClip("_library.Arrow"));
    // Checked before any failing lookup, since the recorder keeps adding to the same list.
    EXPECT_TRUE(recorder.Misses().empty()) << LookupRecorder::Describe(recorder.Misses());

    EXPECT_FALSE(mScene->QueryVarInt("Gone", value, 3));
    // Menu exists and Button does not, yet the miss carries the whole path asked for, and only one
    // is reported for the two missing levels.
    EXPECT_FALSE(mScene->GetClip("_root.Menu.Button.Image"));
    // The _library prefix decides the kind and stays part of the reported name. Arrow does not
    // match, as names are compared whole.
    EXPECT_FALSE(mScene->GetClip("_library.ArrowL"));
    // A replace names the clip it replaces; a missing parent is named itself.
    EXPECT_FALSE(mScene->ReplaceClipContent("_root.Inventory", nullptr, "Inventory", true));
    EXPECT_FALSE(mScene->ReplaceClipContent("_root.Panel.Items", nullptr, "Items", true));
    EXPECT_FALSE(mScene->RemoveClip("_root.Picked"));
    sActiveObjectDesc desc;
    // Object descriptions are read from scene variables, so this miss is of kind var.
    EXPECT_FALSE(mScene->ReadActiveObjectDesc("ChestDef", desc, desc));
    EXPECT_EQ(Names(), (Strings{"var Gone", "clip _root.Menu.Button.Image", "library _library.ArrowL",
                                "clip _root.Inventory", "clip _root.Panel", "clip _root.Picked", "var ChestDef"}));
    for (const MissedLookup& miss : recorder.Misses())
        EXPECT_EQ(miss.where, mPath) << miss.name;
}

TEST_F(LookupObserverTest, AMissIsRecordedOnceWithItsCount)
{
    // Repeats of the same kind, name and file raise the count of one entry instead of adding more.
    for (int i = 0; i < 3; ++i)
        mScene->GetClip("_root.Gone");
    ASSERT_EQ(recorder.Misses().size(), 1u);
    EXPECT_EQ(recorder.Misses()[0].count, 3);
    EXPECT_EQ(LookupRecorder::Describe(recorder.Misses()), "clip _root.Gone (" + mPath + ") x3\n");
}

TEST_F(LookupObserverTest, AScenePutTogetherInCodeReportsNothing)
{
    // Created but never loaded, so there is no file to name in a report.
    const boost::shared_ptr<Scene> scene = Scene::Create();
    EXPECT_FALSE(scene->GetClip("_root.Menu"));
    EXPECT_FALSE(scene->FindVar("Here"));
    EXPECT_TRUE(recorder.Misses().empty());
}

TEST_F(LookupObserverTest, ResourceIdsThatNoRecordHas)
{
    ResourceManager resources;
    ASSERT_TRUE(resources.ParseResourcesData("Lookups.xml", kManifest));
    EXPECT_TRUE(resources.GetFont("FONT_HERE") == nullptr);  // defined, not loaded
    EXPECT_TRUE(recorder.Misses().empty());

    resources.GetFont("FONT_GONE");
    resources.GetParticle("PARTICLE_GONE");
    // The throwing getters report the miss as well as throwing, so catching the exception does not
    // hide it.
    EXPECT_THROW(resources.GetSoundThrow("SND_GONE"), ResourceManagerException);
    EXPECT_THROW(resources.GetMusicThrow("MUSIC_GONE"), ResourceManagerException);
    // An unknown id is tried as a path first: that try is no miss of its own.
    EXPECT_EQ(resources.GetImage("IMAGE_GONE"), nullptr);
    // Asking only for the number of a sound reports a missing id just as fetching the resource
    // does.
    resources.GetSoundId("SND_ALSO_GONE");
    EXPECT_EQ(Names(), (Strings{"resource FONT_GONE", "resource PARTICLE_GONE", "resource SND_GONE",
                                "resource MUSIC_GONE", "resource IMAGE_GONE", "resource SND_ALSO_GONE"}));
}

TEST_F(LookupObserverTest, AnIdThatIsAFilesPathIsNoMiss)
{
    ResourceManager resources;
    // The four letters are not a playable sound; the file only has to exist for the path to be
    // found.
    mFolder.Write("sounds/Tone.wav", "RIFF");
    // The id leaves out the extension, so the lookup has to try the sound formats before it finds
    // the file.
    resources.GetSoundId(mFolder.Path() + "/sounds/Tone");
    EXPECT_TRUE(recorder.Misses().empty()) << LookupRecorder::Describe(recorder.Misses());
}

TEST_F(LookupObserverTest, StringIdsThatNoTableHas)
{
    BrioAppBase app;
    app.SetString("HERE", L"Here");
    std::wstring text;
    EXPECT_TRUE(app.LookupString("HERE", text));
    EXPECT_FALSE(app.LookupString("GONE", text));
    // A missing string yields its own id as text, while GetString returns the caller's default.
    // Both still count as misses.
    EXPECT_EQ(text, L"GONE");
    EXPECT_EQ(app.GetString("ALSO_GONE", "default"), L"default");
    EXPECT_EQ(Names(), (Strings{"string GONE", "string ALSO_GONE"}));
}

TEST_F(LookupObserverTest, DataFilesThatDoNotOpen)
{
    PakFile* file = PakFOpen(mPath.c_str(), "rb");
    ASSERT_TRUE(file);
    // Closed at once: opening an existing file matters here only because it must not show up in
    // the list below.
    PakFClose(file);
    EXPECT_FALSE(PakFOpen("properties/Gone.xml", "rb"));
    EXPECT_FALSE(Scene::Create()->LoadFile("properties/AlsoGone.xml"));
    // Every format is tried for a picture without an extension: one miss, the name asked for.
    EXPECT_FALSE(ImageLib::LoadImage("images/Gone"));
    // A file that cannot be made is no lookup.
    EXPECT_FALSE(PakFOpen((mFolder.Path() + "/no/such/folder/Out.txt").c_str(), "wb"));
    // Four opens fail but three entries are expected, as the failed write is left out. The scene
    // and the picture each add one under the name the caller gave.
    EXPECT_EQ(Names(), (Strings{"file properties/Gone.xml", "file properties/AlsoGone.xml", "file images/Gone"}));
}

TEST_F(LookupObserverTest, ProbesAndTheAppsFileTestAreNoMisses)
{
    BrioAppBase app;
    EXPECT_FALSE(app.FileExists("properties/Gone.xml"));
    {
        // Holds reports back while it is in scope. The lookup after the closing brace shows that
        // reporting resumes.
        const OptionalLookup probe;
        mScene->GetClip("_root.Optional");
        mScene->FindVar("Optional");
    }
    EXPECT_TRUE(recorder.Misses().empty()) << LookupRecorder::Describe(recorder.Misses());
    mScene->GetClip("_root.Reported");
    EXPECT_TRUE(recorder.Missed(LookupKind::Clip, "_root.Reported"));
}

TEST_F(LookupObserverTest, MissesOfOtherThreadsAreRecordedAndTheirProbesStayTheirOwn)
{
    // Lives through the whole test, so the loader's misses are recorded only because the
    // suppression belongs to the thread that made it.
    const OptionalLookup probeOfThisThread;
    std::thread loader([this] {
        mScene->FindVar("FromLoader");
        PakFOpen("images/FromLoader.png", "rb");
    });
    // Joining first fixes the order of the entries and keeps the two threads from using the scene
    // at once.
    loader.join();
    mScene->FindVar("Probed");
    EXPECT_EQ(Names(), (Strings{"var FromLoader", "file images/FromLoader.png"}));
}

TEST_F(LookupObserverTest, WithoutAnObserverNothingIsTold)
{
    SetLookupObserver(nullptr);
    mScene->GetClip("_root.Gone");
    // Put back before the check so that the fixture is torn down with its recorder installed.
    SetLookupObserver(&recorder);
    EXPECT_TRUE(recorder.Misses().empty());
}

TEST(LookupRecorderTest, ExpectedMissesWithTheirWildcardsAreLeftOut)
{
    LookupRecorder recorder;
    // The recorder is fed by hand here, without scenes or files, to test the filtering alone.
    recorder.OnLookupFailed(LookupKind::SceneVariable, "ListColSize", "SceneX_HO.xml");
    recorder.OnLookupFailed(LookupKind::Clip, "_root.Particle3", "SceneX.xml");
    recorder.OnLookupFailed(LookupKind::Clip, "_root.Torch", "Menu.xml");
    // Has a name the particle pattern would match but another kind, so it has to remain.
    recorder.OnLookupFailed(LookupKind::String, "_root.Particle4", "");
    const std::vector<ExpectedMiss> expected = {
        {LookupKind::SceneVariable, "ListColSize", "the list takes its default height"},
        {LookupKind::Clip, "_root.Particle*", "the particles are made in code"},
    };
    const std::vector<MissedLookup> left = recorder.Unexpected(expected);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].name, "_root.Torch");
    EXPECT_EQ(left[1].kind, LookupKind::String);

    struct Case {
        const char* pattern;
        const char* name;
        bool covered;
    };
    // A star stands for any run of characters, also none, and the pattern must cover the name to
    // its end. A*C covers ABBC, where the star takes BB, but not ABBD; Glow does not cover Glows.
    const Case cases[] = {
        {"A*", "A", true},       {"A*", "AB", true},      {"*B", "AB", true},   {"A*C", "ABBC", true},
        {"A*C", "ABBD", false},  {"A", "AB", false},      {"*", "", true},      {"A**B", "AxB", true},
        {"_root.*.Glow", "_root.Sign1.Glow", true},      {"_root.*.Glow", "_root.Sign1.Glows", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrioTest::Covers({LookupKind::Clip, c.pattern, ""}, LookupKind::Clip, c.name), c.covered)
            << c.pattern << " " << c.name;
    // The kind is compared too, so even a lone star covers only names of its own kind.
    EXPECT_FALSE(BrioTest::Covers({LookupKind::Clip, "*", ""}, LookupKind::File, "x"));
}

TEST(LookupRecorderTest, KindsReadByTheirNames)
{
    // Every name that LookupKindName prints must be understood by ParseLookupKind, which keeps
    // written lists of expected misses readable.
    for (const LookupKind kind : {LookupKind::Clip, LookupKind::LibraryElement, LookupKind::SceneVariable,
                                  LookupKind::Resource, LookupKind::String, LookupKind::File}) {
        LookupKind read = LookupKind::File;
        ASSERT_TRUE(BrioTest::ParseLookupKind(LookupKindName(kind), read)) << LookupKindName(kind);
        EXPECT_EQ(read, kind);
    }
    LookupKind read;
    // The short form var is the one in use; the full word is refused, not guessed at.
    EXPECT_FALSE(BrioTest::ParseLookupKind("variable", read));
}
