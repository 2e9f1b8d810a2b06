// The demo data's part of the trophies: the thresholds file at the table's defaults, the
// points, names and descriptions of every trophy, its icon and the two trophy fonts.
#include "TrophyTestSupport.h"

#include "framework/scene/SceneResources.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/StringUtils.h"
#include "framework/resources/ResourceManager.h"

#include <filesystem>
#include <map>
#include <sstream>
#include "support/SourceDir.h"

namespace BrioTest {
namespace {

using namespace Brio;

const std::string kData = std::string(BrioTest::SourceDir()) + "/data/";

class TrophyDataTest : public TrophyTest {
protected:
    TrophyDataTest()
    {
        files.Add("properties/Trophies.xml", ReadWhole(kData + "properties/Trophies.xml"));
        // The resource lists name particle definitions, data files of their own.
        for (const auto& entry : std::filesystem::directory_iterator(kData + "particles"))
            files.Add("particles/" + entry.path().filename().string(), ReadWhole(entry.path().string()));
    }
};

// The demo sets three thresholds so that one play through the game earns a trophy of each kind
// and fails one (the file's comment says how); the others are the table's defaults.
TEST_F(TrophyDataTest, TheThresholdsFileHoldsEveryThresholdAtItsDefaultButTheDemosThree)
{
    const std::map<std::string, float> demo = {
        {"TROPHIES_RUNNER_TIME", 36000.0f}, {"TROPHIES_HUNTER1", 600.0f}, {"TROPHIES_WHEEL_TIME", 1.0f}};
    const auto scene = Scene::Create();
    ASSERT_TRUE(scene->LoadFile("properties/Trophies.xml")) << scene->GetLoadMessage();
    for (const Threshold& t : kThresholds)
        EXPECT_NE(scene->FindVar(t.variable), nullptr) << t.variable;

    testing::internal::CaptureStderr();
    TrophyTable(player);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages.find("Trophy thresholds"), std::string::npos) << messages;
    for (const Threshold& t : kThresholds) {
        const auto chosen = demo.find(t.variable);
        EXPECT_EQ(ValueOf(*TrophyOf(*player, t.id), t.member), chosen != demo.end() ? chosen->second : t.byDefault)
            << t.variable;
    }
}

TEST_F(TrophyDataTest, EveryTrophyHasItsPointsNameDescriptionAndIcon)
{
    // The demo's string table and points table, its resource list.
    BrioAppBase application;
    ASSERT_TRUE(application.LoadProperties(kData + "properties/localized/Trophies.xml", true));
    const auto points = Scene::Create();
    points->LoadFile(kData + "properties/PointsMap.xml");

    ResourceManager resources;
    ASSERT_TRUE(resources.ParseResourcesFile(kData + "properties/MiraVost_res.xml")) << resources.GetErrorText();

    ThresholdsFile("");
    // Points of the table's properties, as the application gives them; a missing one is said.
    for (const char* property :
         {"JUNIOR_ARCH_TROPHY", "EXPERIENCED_ARCH_TROPHY", "MASTER_ARCH_TROPHY", "TRAP_MASTER_TROPHY",
          "SLIDERS_MASTER_TROPHY", "LABIRYNTH_MASTER_TROPHY", "TUBE_DRAFTING_MASTER_TROPHY", "RIDDLE_MASTER_TROPHY",
          "SOUNDS_MASTER_TROPHY", "CRYSTAL_CANNOISSEUR_TROPHY", "FISH_EXPERT_TROPHY", "WHEEL_MASTER_TROPHY",
          "JUNIOR_TREASURE_HUNTER_TROPHY", "MASTER_TREASURE_HUNTER_TROPHY", "MAYA_JUNIOR_TROPHY",
          "MAYA_MASTER_TROPHY", "EAGLE_EYE_TROPHY", "RUNNER_TROPHY", "SPRINTER_TROPHY"}) {
        int value = 0;
        if (points->QueryVarInt(property, value, 0))
            app.properties[property] = value;
    }
    testing::internal::CaptureStderr();
    TrophyTable(player);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages.find("points table"), std::string::npos) << messages;

    for (const auto& trophy : player->mTrophies) {
        const auto& t = dynamic_cast<const TrophyBase&>(*trophy);
        SCOPED_TRACE(t.sName);
        EXPECT_GT(t.iPoints, 0);
        std::wstring text;
        EXPECT_TRUE(application.LookupString(t.sName, text));
        EXPECT_TRUE(application.LookupString(t.sDesc, text)) << t.sDesc;
        EXPECT_TRUE(resources.HasImage(t.sIcoName)) << t.sIcoName;
    }
}

// The fonts are there once the common group is loaded, before the trophy room opens.
TEST_F(TrophyDataTest, TheTrophyFontsAreInTheFirstCommonGroup)
{
    const auto renderer = std::make_shared<PictureRenderer>();
    const auto resources = std::make_shared<ResourceManager>();
    system->mRenderer = renderer;
    system->mResourceManager = resources;
    std::istringstream drawList(ReadWhole(kData + "DrawList.txt"));
    std::string line;
    while (std::getline(drawList, line)) {
        std::istringstream words(line);
        std::string kind, label, path, size;
        words >> kind;
        if (kind == "image" && words >> label >> path >> size) {
            const std::size_t x = size.find('x');
            renderer->Know(path, std::stoi(size.substr(0, x)), std::stoi(size.substr(x + 1)));
        } else if (kind == "font" && words >> path) {
            files.Add(path, kFontScript);
            renderer->Know(GetFileDir(path, true) + "_sheet.png", 8, 5);
        }
    }
    for (const char* manifest : {"MiraVost_res.xml", "MiraVost_res_fonts.xml"})
        ASSERT_TRUE(resources->ParseResourcesFile(kData + "properties/" + manifest)) << resources->GetErrorText();
    ASSERT_TRUE(resources->LoadResources("CommonGame1")) << resources->GetErrorText();
    EXPECT_TRUE(resources->GetFont("FONT_TROPHY_LIST_FONT"));
    EXPECT_TRUE(resources->GetFont("FONT_TROPHY_LARGE_FONT"));
}

} // namespace
} // namespace BrioTest
