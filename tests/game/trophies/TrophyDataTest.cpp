// The demo data's part of the trophies: the thresholds file at the table's defaults, the
// points, names and descriptions of every trophy, its icon and the two trophy fonts.
#include "TrophyTestSupport.h"

#include "framework/scene/SceneResources.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/StringUtils.h"
#include "framework/core/WideText.h"
#include "framework/resources/ResourceManager.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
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

// How a rule writes a threshold: a count as its number, a time in the largest whole unit.
std::wstring Written(Member member, float value)
{
    const long n = std::lround(value);
    if (member != Member::Seconds)
        return std::to_wstring(n);
    const auto unit = [](long count, const wchar_t* name) {
        return std::to_wstring(count) + L" " + name + (count == 1 ? L"" : L"s");
    };
    if (n >= 3600 && n % 3600 == 0)
        return unit(n / 3600, L"hour");
    if (n >= 120 && n % 60 == 0)
        return unit(n / 60, L"minute");
    return unit(n, L"second");
}

// Whether text holds the words, not as the tail of a longer number ("1 second" in "11 seconds").
bool Names(const std::wstring& text, const std::wstring& words)
{
    for (std::size_t at = text.find(words); at != std::wstring::npos; at = text.find(words, at + 1))
        if (at == 0 || !std::iswdigit(text[at - 1]))
            return true;
    return false;
}

// A trophy's rule in the list names what the demo's thresholds ask, so a changed threshold
// cannot leave its rule telling the player another number.
TEST_F(TrophyDataTest, EveryRuleNamesTheThresholdsOfTheDemo)
{
    BrioAppBase application;
    ASSERT_TRUE(application.LoadProperties(kData + "properties/localized/Trophies.xml", true));
    TrophyTable(player);

    // The thresholds each rule names; the others (a count of one, the pipes' time without a
    // limit, occurrences that only the trophy's failing follows) it leaves out.
    const std::map<int, std::vector<std::string>> named = {
        {0, {"TROPHIES_ARCH1"}},
        {1, {"TROPHIES_ARCH2"}},
        {2, {"TROPHIES_ARCH3"}},
        {3, {"TROPHIES_TRAP"}},
        {4, {"TROPHIES_SLIDERS"}},
        {5, {"TROPHIES_LABIRYNTH_COUNT", "TROPHIES_LABIRYNTH_TIME"}},
        {6, {"TROPHIES_TUBE_OCCURS"}},
        {7, {"TROPHIES_RIDDLE_COUNT", "TROPHIES_RIDDLE_TIME"}},
        {8, {"TROPHIES_SOUNDS"}},
        {9, {"TROPHIES_CRYS"}},
        {10, {"TROPHIES_FISH"}},
        {11, {"TROPHIES_WHEEL_TIME"}},
        {12, {"TROPHIES_HUNTER1"}},
        {13, {"TROPHIES_HUNTER2_COUNT", "TROPHIES_HUNTER2_TIME"}},
        {14, {"TROPHIES_MAYA1"}},
        {15, {"TROPHIES_MAYA2"}},
        {16, {"TROPHIES_EAGLE"}},
        {17, {"TROPHIES_RUNNER_COUNT", "TROPHIES_RUNNER_TIME"}},
        {18, {"TROPHIES_SPRINTER_COUNT", "TROPHIES_SPRINTER_TIME"}},
    };
    for (const auto& [id, variables] : named) {
        const TrophyBase* trophy = TrophyOf(*player, id);
        ASSERT_NE(trophy, nullptr) << id;
        std::wstring rule;
        ASSERT_TRUE(application.LookupString(trophy->sDesc, rule)) << trophy->sDesc;
        for (const Threshold& t : kThresholds) {
            if (t.id != id || std::find(variables.begin(), variables.end(), t.variable) == variables.end())
                continue;
            const std::wstring words = Written(t.member, ValueOf(*trophy, t.member));
            EXPECT_TRUE(Names(rule, words)) << t.variable << ": \"" << Utf16ToUtf8(rule) << "\" does not say \""
                                            << Utf16ToUtf8(words) << "\"";
        }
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
