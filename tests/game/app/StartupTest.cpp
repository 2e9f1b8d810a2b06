// The game's start-up on the built demo data, in this process: the data beside the test
// binary mounted, every resource list, atlas, string table and group that start-up names
// loaded by the game's own code, and the splash list as start-up reads it.
#include "game/app/GameApp.h"
#include "game/app/SplashList.h"

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "framework/core/System.h"
#include "framework/graphics/Renderer.h"
#include "framework/resources/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/XMLParser.h"
#include "platform/RenderDevice.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Brio;

namespace {

// A sound loads under the next free id when its base name with ".ogg", ".wav" or ".au" is a file
// of the data, as the sound manager looks for it.
class LoadingSound : public BrioTest::FakeSound {
public:
    bool LoadSound(unsigned int /*id*/, const std::string& name) override
    {
        for (const char* extension : {".ogg", ".wav", ".au"}) {
            if (PakFile* file = PakFOpen((name + extension).c_str(), "rb")) {
                PakFClose(file);
                return true;
            }
        }
        return false;
    }
    int GetFreeSoundId() override { return mNext++; }

private:
    int mNext = 0;
};

std::shared_ptr<D3D9Renderer> OffscreenRenderer()
{
    D3D9Renderer::SetDeviceFactory([](OsData*, int w, int h) { return platform::CreateOffscreenRenderDevice(w, h); });
    auto renderer = std::make_shared<D3D9Renderer>();
    const bool started = renderer->Init(nullptr, 1024, 768);
    D3D9Renderer::SetDeviceFactory(nullptr);
    return started ? renderer : nullptr;
}

std::vector<SplashEntry> ReadList(const std::string& text)
{
    XMLParser parser;
    EXPECT_TRUE(parser.OpenMemory("Splashscreen.xml", text.data(), text.size()));
    return ReadSplashList(parser);
}

// A registry of fakes with an off-screen renderer and sounds that load, for the start-up of
// the game on the data beside the test binary.
class GameStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        BrioTest::FillWithFakes(*system);
        const std::shared_ptr<D3D9Renderer> renderer = OffscreenRenderer();
        ASSERT_NE(renderer, nullptr);
        system->mRenderer = renderer;
        system->mSound = std::make_shared<LoadingSound>();
        system->mResourceManager = resources;
    }

    BrioTest::ScopedTestSystem system;
    const std::shared_ptr<ResourceManager> resources = std::make_shared<ResourceManager>();
};

} // namespace

TEST_F(GameStartup, LoadsEveryListAtlasTableAndGroupOfTheBuiltData)
{
    // The built data is whole: nothing of it is said to be damaged.
    testing::internal::CaptureStderr();
    GameApp app;
    app.PreInit();
    std::wstring title;
    ASSERT_TRUE(app.LookupString("TITLE_OF_THE_GAME", title)) << "the common strings are read";
    EXPECT_EQ(app.GetTitle(), title);

    app.Init();
    EXPECT_NE(app.GetIntProperty("MASTER_ARCH_TROPHY"), -66) << "the points table is read";
    EXPECT_FALSE(resources->HadError()) << resources->GetErrorText();
    app.SetCustomCursorsEnabled(false);

    // The splash list's time runs on the application's own commands.
    app.Update(0.0f);
    EXPECT_FALSE(app.AreSplashesDone());
    app.Update(60.0f);
    ASSERT_TRUE(app.AreSplashesDone());
    const auto titleShown = [&] {
        const ResourceManager::ImageRes* record = resources->FindImageRes("IMAGE_LOAD_SCR_LOGO_OV");
        return record && record->mImage && record->mImage->IsLoaded();
    };
    EXPECT_TRUE(titleShown()) << "the title group loads at once";
    app.WaitForLoadingThread();
    EXPECT_EQ(app.GetLoadingError(), "");

    // The bar's total is the three groups of the loading thread, not the title group; the
    // count also takes the font images the fonts load on the way.
    const int total = resources->GetNumResources("WowScreen") + resources->GetNumResources("CommonGame1") +
                      resources->GetNumResources("CommonGame2");
    EXPECT_GT(total, resources->GetNumResources("CommonGame2"));
    EXPECT_GE(app.GetLoadedCount(), total);
    EXPECT_FLOAT_EQ(app.GetLoadingProgress(), 1.0f);

    app.Update(0.0f);
    EXPECT_TRUE(app.GetCustomCursorsEnabled()) << "turned on whatever the profile held";
    for (const int kind : {0, 1, 2, 13, 14})
        EXPECT_NE(app.GetCursorImage(kind), nullptr) << kind;
    EXPECT_EQ(app.GetCursorImage(3), nullptr);
    EXPECT_NE(resources->GetFont("FONT_HINT_FONT"), nullptr);
    EXPECT_NE(resources->GetFont("FONT_HIDDEN_LIST"), nullptr);
    EXPECT_FALSE(resources->HadError()) << resources->GetErrorText();
    EXPECT_FALSE(titleShown()) << "the title group goes once the loading is done";

    app.Shutdown();
    EXPECT_EQ(app.GetLoadingError(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(GameStartup, AGroupThatFailsOnTheLoadingThreadEndsTheGameWithItsMessage)
{
    GameApp app;
    app.PreInit();
    app.Init();
    ASSERT_TRUE(resources->ParseResourcesData(
        "extra.xml", R"(<ResourceManifest><Resources id="CommonGame2">)"
                     R"(<Image id="IMAGE_NOT_DRAWN" path="images/NotDrawn.png"/></Resources></ResourceManifest>)"));
    app.Update(60.0f);
    app.WaitForLoadingThread();
    EXPECT_NE(app.GetLoadingError().find("CommonGame2"), std::string::npos) << app.GetLoadingError();
    EXPECT_NE(app.GetLoadingError().find("NotDrawn"), std::string::npos) << app.GetLoadingError();
    try {
        app.Update(0.0f);
        ADD_FAILURE() << "the completion goes on";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), app.GetLoadingError());
    }
    EXPECT_EQ(app.GetCursorImage(0), nullptr) << "no settings after a failure";
    app.Shutdown();
}

TEST(SplashList, ReadsEveryEntryAndSchedulesTheEnd)
{
    const auto entries = ReadList(R"(<?xml version="1.0"?>
<Splashscreens>
  <Splashscreen path="IMAGE_A" FadeIn="1" Stay="2" FadeOut="1" PosX="10" PosY="-20" R="1" G="2" B="3"/>
  <Splashscreen path="images/b.jpg" FadeIn="1.0" Stay="2.0" FadeOut="1.0" PosX="0" PosY="0"/>
</Splashscreens>)");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, "IMAGE_A");
    EXPECT_EQ(entries[0].fadeIn, 1.0f);
    EXPECT_EQ(entries[0].stay, 2.0f);
    EXPECT_EQ(entries[0].fadeOut, 1.0f);
    EXPECT_EQ(entries[0].x, 10);
    EXPECT_EQ(entries[0].y, -20);
    EXPECT_EQ(entries[0].red + entries[0].green * 10 + entries[0].blue * 100, 321);
    EXPECT_EQ(entries[1].path, "images/b.jpg");
    EXPECT_EQ(entries[1].red + entries[1].green + entries[1].blue, 0) << "over black without R, G, B";
    // The second starts 4.02 s after the first; the end comes 8.04 s after the list was read.
    EXPECT_FLOAT_EQ(SplashScheduleLength({entries[0]}), 4.02f);
    EXPECT_FLOAT_EQ(SplashScheduleLength(entries), 8.04f);
    EXPECT_EQ(SplashScheduleLength({}), 0.0f);
}

TEST(SplashList, EndsWhereTheListDoesAndSaysWhatItLeftOut)
{
    const std::string entry = R"(<Splashscreen path="A" FadeIn="0.1" Stay="0.1" FadeOut="0.1" PosX="0" PosY="0"/>)";
    const auto with = [](const std::string& attributes) {
        return "<Splashscreens>\n<Splashscreen path=\"A\" " + attributes + "/>\n" +
               R"(<Splashscreen path="B" FadeIn="0.1" Stay="0.1" FadeOut="0.1" PosX="0" PosY="0"/>)" +
               "</Splashscreens>";
    };
    const std::string times = R"(FadeIn="0.1" Stay="0.1" FadeOut="0.1" )";
    const struct {
        std::string text;
        std::size_t count;
        std::string said;  // empty: nothing
    } cases[] = {
        {"<Splashscreens>" + entry + entry + "</Splashscreens>", 2, ""},
        {"<Splashscreens></Splashscreens>", 0, ""},
        {"<Other>" + entry + "</Other>", 0, "line 1: the list begins with \"Other\", not \"Splashscreens\"; no splash is shown"},
        {"<Splashscreens>" + entry + "\n<Other/>" + entry + "</Splashscreens>", 1,
         "line 2: an element \"Other\" ends the list; the splash read before it is shown"},
        {"<Splashscreens>text" + entry + "</Splashscreens>", 0, "line 1: text ends the list; no splash is shown"},
        // A list cut short says so, at a tag's end or inside one.
        {"<Splashscreens>" + entry + entry, 2,
         "line 1: the file ends before the end tag of Splashscreens; the 2 splashes read before it are shown"},
        {"<Splashscreens>" + entry + "<Splash", 1,
         "line 1: XML syntax error: the file ends inside a tag; the splash read before it is shown"},
        {"", 0, "line 1: the file holds no list; no splash is shown"},
        // An entry lacking a value, or with one that is not a number in its range, is left out.
        {with(times + R"(PosX="0")"), 1, "line 2: a splash is left out: it has no PosY"},
        {with(R"(FadeIn="soon" Stay="0.1" FadeOut="0.1" PosX="0" PosY="0")"), 1,
         "line 2: a splash is left out: FadeIn=\"soon\" is not a number of seconds from 0 to 60"},
        {with(R"(FadeIn="-1" Stay="0.1" FadeOut="0.1" PosX="0" PosY="0")"), 1,
         "line 2: a splash is left out: FadeIn=\"-1\" is not a number of seconds from 0 to 60"},
        {with(R"(FadeIn="1e30" Stay="0.1" FadeOut="0.1" PosX="0" PosY="0")"), 1,
         "line 2: a splash is left out: FadeIn=\"1e30\" is not a number of seconds from 0 to 60"},
        {with(R"(FadeIn="0.1" Stay="0.1" FadeOut="99999999999999999999" PosX="0" PosY="0")"), 1,
         "line 2: a splash is left out: FadeOut=\"99999999999999999999\" is not a number of seconds from 0 to 60"},
        {with(times + R"(PosX="99999999999" PosY="0")"), 1,
         "line 2: a splash is left out: PosX=\"99999999999\" is not a whole number from -1024 to 1024"},
        {with(times + R"(PosX="0" PosY="-769")"), 1,
         "line 2: a splash is left out: PosY=\"-769\" is not a whole number from -768 to 768"},
        {with(times + R"(PosX="0" PosY="0" G="256")"), 1,
         "line 2: a splash is left out: G=\"256\" is not a whole number from 0 to 255"},
        {with(times + R"(PosX="0" PosY="0" R="red")"), 1,
         "line 2: a splash is left out: R=\"red\" is not a whole number from 0 to 255"},
        {with(times + R"(PosX="-1024" PosY="768" R="255" G="0" B="0")"), 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadList(c.text).size(), c.count);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.said.empty())
            EXPECT_EQ(said, "");
        else
            EXPECT_NE(said.find("Splash list 'Splashscreen.xml', " + c.said), std::string::npos) << said;
    }
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ReadSplashList("no/such/Splashscreen.xml").empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Splash list 'no/such/Splashscreen.xml' cannot be opened: no splash is shown\n");
}
