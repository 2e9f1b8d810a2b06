// A trophy's row in the trophy room's list, drawn on a recording renderer: icon, title,
// description, points, progress bar and signs, in the trophy fonts.
#include "TrophyTestSupport.h"

#include "framework/scene/SceneResources.h"

#include "framework/app/BrioAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"

#include <memory>
#include <vector>

namespace BrioTest {
namespace {

using namespace Brio;

// Records the texts it is asked to draw, with their font and colour.
class RowGraphics : public Graphics {
public:
    struct Text {
        std::wstring text;
        float x;
        float y;
        int justification;
        Font* font;
        std::uint32_t color;
    };

    void DrawString(const std::wstring& text, float x, float y, int justification,
                    const BrioTransform2D* /*transform*/) override
    {
        texts.push_back({text, x, y, justification, GetFont(), GetColor().ToInt()});
    }

    std::vector<Text> texts;
};

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;

class TrophyRoomRow : public TrophyTest {
protected:
    TrophyRoomRow()
    {
        system->mRenderer = renderer;
        system->mResourceManager = resources;
        renderer->Know("images/arch1.png", 96, 64);
        renderer->Know("images/bar.png", 200, 16);
        renderer->Know("images/barbkg.png", 210, 20);
        renderer->Know("images/ok.png", 32, 32);
        renderer->Know("images/fail.png", 30, 30);
        renderer->Know("fonts/_sheet.png", 8, 5);
        files.Add("fonts/main.txt", kFontScript);
        EXPECT_TRUE(resources->ParseResourcesData("room.xml", R"(<ResourceManifest><Resources id="Room">
<Image id="IMAGE_TROP_ARCH1" path="images/arch1"/>
<Image id="IMAGE_TROP_BAR" path="images/bar"/>
<Image id="IMAGE_TROP_BAR_BKG" path="images/barbkg"/>
<Image id="IMAGE_TROP_OK_SIGN" path="images/ok"/>
<Image id="IMAGE_TROP_FAIL_SIGN" path="images/fail"/>
<Font id="FONT_DEFAULT" path="fonts/main.txt"/>
<Font id="FONT_TROPHY_LIST_FONT" path="fonts/main.txt"/>
<Font id="FONT_TROPHY_LARGE_FONT" path="fonts/main.txt"/>
</Resources></ResourceManifest>)")) << resources->GetErrorText();
        EXPECT_TRUE(resources->LoadResources("Room")) << resources->GetErrorText();
        listFont = resources->GetFont("FONT_TROPHY_LIST_FONT").get();
        largeFont = resources->GetFont("FONT_TROPHY_LARGE_FONT").get();
        EXPECT_NE(listFont, largeFont);
        LoadTrophyFonts();

        strings = std::make_unique<BrioAppBase>();
        strings->SetString("TROPHIES_ARCH1", L"Junior");
        strings->SetString("TROPHIES_ARCH1_INFO", L"AB");
        strings->SetString("TROPHIES_RUNNER", L"Runner");
    }

    // The row drawn with the graphics colour at grey before and after.
    void Draw(TrophyBase& trophy, int row, int y)
    {
        graphics.SetColor(Color(128, 128, 128, 255));
        trophy.DrawInRoom(row, y, graphics);
        EXPECT_EQ(graphics.GetColor().ToInt(), 0xFF808080u) << "the colour is given back";
    }

    const RecordingRenderer::Draw* DrawOf(const char* id) const
    {
        Image* image = resources->GetImage(id);
        for (const RecordingRenderer::Draw& d : renderer->draws)
            if (d.kind == "image" && d.image == image)
                return &d;
        return nullptr;
    }
    std::vector<std::string> DrawnImages() const
    {
        std::vector<std::string> ids;
        for (const RecordingRenderer::Draw& d : renderer->draws)
            for (const char* id : {"IMAGE_TROP_ARCH1", "IMAGE_TROP_BAR", "IMAGE_TROP_BAR_BKG", "IMAGE_TROP_OK_SIGN",
                                   "IMAGE_TROP_FAIL_SIGN"})
                if (d.image == resources->GetImage(id))
                    ids.push_back(id);
        return ids;
    }
    // The bar's drawn width; -1 when it is not drawn.
    float BarWidth(ProgressTrophy& trophy, int total, int required)
    {
        renderer->draws.clear();
        trophy.iTotal = total;
        trophy.iRequired = required;
        Draw(trophy, 0, 0);
        const RecordingRenderer::Draw* bar = DrawOf("IMAGE_TROP_BAR");
        if (!bar)
            return -1.0f;
        EXPECT_EQ(bar->params.mSource.mWidth, bar->params.mWidth) << "source and destination of one size";
        EXPECT_EQ(bar->params.mSource.mX, 0.0f);
        return bar->params.mWidth;
    }

    const std::shared_ptr<PictureRenderer> renderer = std::make_shared<PictureRenderer>();
    const std::shared_ptr<ResourceManager> resources = std::make_shared<ResourceManager>();
    std::unique_ptr<BrioAppBase> strings;
    RowGraphics graphics;
    Font* listFont = nullptr;
    Font* largeFont = nullptr;
};

TEST_F(TrophyRoomRow, AProgressRowShowsIconTitleWithCountDescriptionPointsAndBar)
{
    ArchTrophy arch(150, "TROPHIES_ARCH1", 7);
    arch.sDesc = "TROPHIES_ARCH1_INFO";
    arch.sIcoName = "IMAGE_TROP_ARCH1";
    arch.iTotal = 3;
    Draw(arch, 2, 135);
    const float a = 150.0f * 2 + 135;

    ASSERT_EQ(graphics.texts.size(), 3u);
    const auto& title = graphics.texts[0];
    EXPECT_EQ(title.text, L"Junior : 3/7");
    EXPECT_EQ(std::make_pair(title.x, title.y), std::make_pair(285.0f, a + 90));
    EXPECT_EQ(title.font, listFont);
    EXPECT_EQ(title.color, kBlack);
    const auto& description = graphics.texts[1];
    EXPECT_EQ(description.text, L"AB");
    EXPECT_EQ(std::make_pair(description.x, description.y), std::make_pair(285.0f, a + 120));
    EXPECT_EQ(description.font, listFont);
    const auto& points = graphics.texts[2];
    EXPECT_EQ(points.text, L"150");
    EXPECT_EQ(std::make_pair(points.x, points.y), std::make_pair(785.0f, a + 135));
    EXPECT_EQ(points.font, largeFont);
    EXPECT_EQ(points.color, kBlack);
    for (const auto& text : graphics.texts)
        EXPECT_NE(text.justification, 0) << "left-aligned";

    EXPECT_EQ(DrawnImages(), (std::vector<std::string>{"IMAGE_TROP_ARCH1", "IMAGE_TROP_BAR_BKG", "IMAGE_TROP_BAR"}));
    const auto* icon = DrawOf("IMAGE_TROP_ARCH1");
    EXPECT_EQ(std::make_pair(icon->x, icon->y), std::make_pair(200.0f - 48, a + 130 - 32)) << "centred";
    EXPECT_EQ(icon->params.mColor, kWhite);
    const auto* background = DrawOf("IMAGE_TROP_BAR_BKG");
    EXPECT_EQ(std::make_pair(background->x, background->y), std::make_pair(285.0f, a + 160));
    EXPECT_EQ(background->params.mColor, kWhite);
    const auto* bar = DrawOf("IMAGE_TROP_BAR");
    EXPECT_EQ(std::make_pair(bar->x, bar->y), std::make_pair(279.0f, a + 155));
    EXPECT_EQ(bar->params.mWidth, 85.0f) << "200 x 3 / 7";
    EXPECT_EQ(bar->params.mHeight, 16.0f);
    EXPECT_EQ(bar->params.mColor, kWhite);
}

TEST_F(TrophyRoomRow, TimedRowsShowTheNameAloneAndNoBar)
{
    SpeedTrophy runner(200, "TROPHIES_RUNNER", 120.0f, 2);
    runner.iTotal = 1;
    runner.fTotal = 50.0f;
    EMUTTrophy pipes(300, "TROPHIES_TUBE", 10.0f, 1, 3, "TRotateGame");
    for (TrophyBase* trophy : std::vector<TrophyBase*>{&runner, &pipes}) {
        graphics.texts.clear();
        renderer->draws.clear();
        Draw(*trophy, 0, 0);
        ASSERT_EQ(graphics.texts.size(), 3u);
        EXPECT_EQ(graphics.texts[0].text, trophy->GetName());
        EXPECT_EQ(graphics.texts[1].text, L"NO DESC:NO DESCRIPTION");
        EXPECT_EQ(graphics.texts[2].text, std::to_wstring(trophy->iPoints));
        EXPECT_TRUE(DrawnImages().empty());
    }
    EXPECT_EQ(graphics.texts[0].text, L"NO TEXT:TROPHIES_TUBE");
}

TEST_F(TrophyRoomRow, TheBarIsTheShareReachedWithinTheBarImage)
{
    ArchTrophy arch(1, "TROPHIES_ARCH1", 7);
    struct Case {
        int total;
        int required;
        float width; // -1: no bar drawn
    };
    const Case cases[] = {
        {0, 7, -1.0f}, {1, 7, 28.0f}, {7, 7, 200.0f}, {9, 7, 200.0f},
        // Thresholds a damaged profile may hold.
        {3, 0, 200.0f}, {0, 0, 200.0f}, {2, -5, 200.0f}, {-2, 5, -1.0f}, {INT32_MAX, INT32_MAX, 200.0f},
        {INT32_MAX, 3, 200.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarWidth(arch, c.total, c.required), c.width) << c.total << "/" << c.required;
}

TEST_F(TrophyRoomRow, SignsShowFinishedAndFailedAndNoIconIsDrawnWithoutOne)
{
    struct Case {
        const char* label;
        const char* icon;
        bool finished;
        bool failed;
        std::vector<std::string> images;
    };
    const Case cases[] = {
        {"counting, no icon id", "", false, false, {"IMAGE_TROP_BAR_BKG", "IMAGE_TROP_BAR"}},
        {"finished, an icon id with no image", "IMAGE_TROP_LOST", true, false,
         {"IMAGE_TROP_BAR_BKG", "IMAGE_TROP_BAR", "IMAGE_TROP_OK_SIGN"}},
        {"failed", "IMAGE_TROP_ARCH1", false, true,
         {"IMAGE_TROP_ARCH1", "IMAGE_TROP_BAR_BKG", "IMAGE_TROP_BAR", "IMAGE_TROP_FAIL_SIGN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        renderer->draws.clear();
        graphics.texts.clear();
        MayaTrophy maya(10, "TROPHIES_MAYA1", 10);
        maya.sIcoName = c.icon;
        maya.iTotal = 4;
        maya.bFinished = c.finished;
        maya.bFailed = c.failed;
        Draw(maya, 1, -20);
        EXPECT_EQ(DrawnImages(), c.images);
        EXPECT_EQ(graphics.texts.size(), 3u) << "the texts are drawn all the same";
        for (const char* sign : {"IMAGE_TROP_OK_SIGN", "IMAGE_TROP_FAIL_SIGN"}) {
            if (const auto* drawn = DrawOf(sign)) {
                EXPECT_EQ(std::make_pair(drawn->x, drawn->y), std::make_pair(650.0f, 150.0f - 20 + 120));
            }
        }
    }
    EXPECT_FALSE(resources->HasImage("IMAGE_TROP_LOST")) << "an id the resources lack is not made up";
}

TEST_F(TrophyRoomRow, FontsTheResourcesLackAreTheDefaultFont)
{
    ResourceManager bare;
    EXPECT_TRUE(bare.ParseResourcesData("bare.xml", R"(<ResourceManifest><Resources id="Bare">
<Font id="FONT_DEFAULT" path="fonts/main.txt"/>
</Resources></ResourceManifest>)")) << bare.GetErrorText();
    EXPECT_TRUE(bare.LoadResources("Bare"));
    const auto shared = std::shared_ptr<ResourceManager>(&bare, [](ResourceManager*) {});
    system->mResourceManager = shared;
    LoadTrophyFonts();
    system->mResourceManager = resources;

    SpeedTrophy runner(200, "TROPHIES_RUNNER", 120.0f, 2);
    Draw(runner, 0, 0);
    ASSERT_EQ(graphics.texts.size(), 3u);
    for (const auto& text : graphics.texts)
        EXPECT_EQ(text.font, bare.GetFont("FONT_DEFAULT").get());
    LoadTrophyFonts();
}

} // namespace
} // namespace BrioTest
