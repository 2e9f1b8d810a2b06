// A game screen's final layer drawn in a headless frame on the software device: a message, a
// pointing hint and a highlight.
#include "CoreTestSupport.h"
#include "HintTestSupport.h"

#include "framework/resources/ResourceManager.h"
#include "support/TgaFile.h"

using namespace BrioTest;

namespace {

// These tests draw a screen's overlays or load a button's image on a software device and check the
// result pixel by pixel. Each writes small single-colour TGA files, names them in a manifest given
// as text, and loads them through a resource manager installed in the system. The device has to be
// started first, and a manifest has to be parsed before its group is loaded and its images are
// used. Drawing goes through a queue that is flushed before the frame is read. Hint images, font
// and message position are set statically, so scope objects put back what would otherwise reach
// later tests.
class ScopedPointingImages {
public:
    ScopedPointingImages() { Brio::PointingHint::SetImageIds("IMAGE_ARROW", "", "", "", ""); }
    ~ScopedPointingImages()
    {
        // All five ids are replaced, so the next test does not depend on images that were loaded
        // only for this one.
        const std::string none = "IMAGE_BLACK_PIXEL";
        Brio::PointingHint::SetImageIds(none, none, none, none, none);
    }
};

} // namespace

TEST_F(CoreTest, AScreenShowsAMessageAPointingHintAndAHighlight)
{
    PixelScreen pixels(*system);
    ASSERT_TRUE(pixels.Started()) << pixels.error;
    const auto resources = std::make_shared<Brio::ResourceManager>();
    system->mResourceManager = resources;
    // Pixels are written with alpha in the top byte; opaque red 0xFFFF0000 reads back from the
    // frame as 0xFF0000.
    WritePixelsTga(folder.Path() + "/arrow.tga", 16, 16, std::vector<std::uint32_t>(16 * 16, 0xFFFF0000u));
    // The spot starts fully transparent and gets an opaque square from 8 to 55 on both axes, 48
    // pixels wide with a border of 8.
    std::vector<std::uint32_t> spot(64 * 64, 0u);
    for (int y = 8; y < 56; ++y)
        for (int x = 8; x < 56; ++x)
            spot[static_cast<std::size_t>(y * 64 + x)] = 0xFF000000u;
    WritePixelsTga(folder.Path() + "/spot.tga", 64, 64, spot);
    ASSERT_TRUE(resources->ParseResourcesData(
        "frame.xml", "<ResourceManifest><Resources id=\"Frame\">"
                     "<Image id=\"IMAGE_ARROW\" path=\"" + folder.Path() + "/arrow\"/>"
                     "<Image id=\"IMAGE_SPOT\" path=\"" + folder.Path() + "/spot\"/>"
                     "</Resources></ResourceManifest>"))
        << resources->GetErrorText();
    // Parsing only declares the images; the group must be loaded before GetImage is asked for the
    // spot below.
    ASSERT_TRUE(resources->LoadResources("Frame")) << resources->GetErrorText();

    FixedFont font;
    ScopedHintFont fontScope(&font);
    ScopedSpotImage spotScope(resources->GetImage("IMAGE_SPOT"));
    ScopedPointingImages images;
    Brio::GamesBase::SetMessagePosition(0.0f, 50.0f, 0.0f);

    TestScreen screen;
    screen.ShowMessage("MSG_HELLO", 10, 0.0f);
    screen.ZoomToPoint(300.0f, 500.0f);
    screen.HighlightPoint(700.0f, 400.0f, 5.0f, 192, 256, 0.2f);
    // One second is past the highlight's 0.2 and still within its 5 seconds and the message's 10,
    // so everything is on screen.
    screen.UpdateTime(1.0f);

    // The frame starts out white, so every darker value below comes from the overlays.
    ASSERT_TRUE(pixels.Begin(0xFFFFFFFFu));
    Brio::Graphics g;
    screen.DrawOverlays(g);
    Brio::GuiGraphics& gui = Brio::GetGuiGraphics(g);
    // The overlays are only queued until this flush; reading the frame before it would miss them.
    gui.Flush();
    gui.ClearQueue();
    const auto shot = pixels.Read();

    EXPECT_EQ(shot.At(700, 400), 0xFFFFFFu) << "the highlighted spot";
    // 255 - 192 = 63, which is 0x3F in each channel.
    EXPECT_EQ(shot.At(900, 700), 0x3F3F3Fu) << "darkened by 192 around it";
    // The arrow lies 34 pixels right of and 34 above the target at (300, 500), and the root of 34
    // x 34 x 2 is about 48.
    EXPECT_EQ(shot.At(334, 466), 0xFF0000u) << "the arrow, 48 pixels before its target";
    EXPECT_EQ(shot.At(300, 500), 0x3F3F3Fu) << "the target itself is left free";
    // The message's frame over the darkened screen: 63 x (255 - 180) / 255.
    EXPECT_NEAR(static_cast<int>(shot.At(500, 60) & 0xFF), 18, 1);
    EXPECT_EQ(font.drawn.size(), 1u) << "the message text";
}

TEST_F(CoreTest, AButtonOfTheScreenTakesClicksOverItsWholeImage)
{
    PixelScreen pixels(*system);
    ASSERT_TRUE(pixels.Started()) << pixels.error;
    const auto resources = std::make_shared<Brio::ResourceManager>();
    system->mResourceManager = resources;
    WritePixelsTga(folder.Path() + "/knob.tga", 40, 20, std::vector<std::uint32_t>(40 * 20, 0xFF00FF00u));
    ASSERT_TRUE(resources->ParseResourcesData(
        "knob.xml", "<ResourceManifest><Resources id=\"Knob\"><Image id=\"IMAGE_KNOB\" path=\"" + folder.Path() +
                        "/knob\"/></Resources></ResourceManifest>"))
        << resources->GetErrorText();
    ASSERT_TRUE(resources->LoadResources("Knob")) << resources->GetErrorText();

    TestScreen screen;
    const std::shared_ptr<Brio::ButtonEx> button = screen.CreateButtonEx("IMAGE_KNOB", "", "", 7);
    ASSERT_TRUE(button);
    // The size is taken from the loaded image, 40 by 20.
    EXPECT_EQ(button->mWidth, 40);
    EXPECT_EQ(button->mHeight, 20);
    // Both corners belong to the button: the last column is 39 and the last row 19, so x = 40 is
    // already outside.
    for (const auto& [x, y] : {std::pair{0, 0}, {20, 10}, {39, 19}})
        EXPECT_TRUE(button->IsPointVisible(x, y)) << x << ", " << y;
    EXPECT_FALSE(button->IsPointVisible(40, 10));
}

TEST_F(CoreTest, ATutorialsFrameAndMouseStandBesideTheTargetAndTheArrowBeforeIt)
{
    PixelScreen pixels(*system);
    ASSERT_TRUE(pixels.Started()) << pixels.error;
    const auto resources = std::make_shared<Brio::ResourceManager>();
    system->mResourceManager = resources;
    WritePixelsTga(folder.Path() + "/arrow.tga", 16, 16, std::vector<std::uint32_t>(16 * 16, 0xFFFF0000u));
    WritePixelsTga(folder.Path() + "/frame.tga", 64, 64, std::vector<std::uint32_t>(64 * 64, 0xFF00FF00u));
    WritePixelsTga(folder.Path() + "/mouse.tga", 16, 16, std::vector<std::uint32_t>(16 * 16, 0xFF0000FFu));
    ASSERT_TRUE(resources->ParseResourcesData(
        "pointing.xml", "<ResourceManifest><Resources id=\"Pointing\">"
                        "<Image id=\"IMAGE_ARROW\" path=\"" + folder.Path() + "/arrow\"/>"
                        "<Image id=\"IMAGE_FRAME\" path=\"" + folder.Path() + "/frame\"/>"
                        "<Image id=\"IMAGE_MOUSE\" path=\"" + folder.Path() + "/mouse\"/>"
                        "</Resources></ResourceManifest>"))
        << resources->GetErrorText();
    ASSERT_TRUE(resources->LoadResources("Pointing")) << resources->GetErrorText();
    FixedFont font;
    ScopedHintFont fontScope(&font);
    ScopedPointingImages images;
    // This has to follow the scope object, whose constructor sets the ids itself; its destructor
    // still resets all five at the end.
    Brio::PointingHint::SetImageIds("IMAGE_ARROW", "IMAGE_FRAME", "IMAGE_MOUSE", "IMAGE_MOUSE", "IMAGE_MOUSE");
    Brio::GamesBase::SetMessagePosition(0.0f, 50.0f, 0.0f);

    TestScreen screen;
    screen.ShowTutorialMessageAt("TUT_HERE", 300.0f, 500.0f, boost::function<void()>(), true, true);
    screen.UpdateTime(1.0f);

    ASSERT_TRUE(pixels.Begin(0xFFFFFFFFu));
    Brio::Graphics g;
    screen.DrawOverlays(g);
    Brio::GuiGraphics& gui = Brio::GetGuiGraphics(g);
    gui.Flush();
    gui.ClearQueue();
    const auto shot = pixels.Read();

    // The frame and the mouse centred 120 pixels from the target towards the screen's centre.
    const struct {
        // The frame's centre is 120 pixels off on each axis: 300 + 120 = 420 and 500 - 120 = 380.
        // At 64 pixels wide it reaches 32 to each side, so (392, 352) and (448, 408) lie 4 pixels
        // inside opposite corners. (270, 470) is 30 from the target on both axes and would be
        // green if the frame were centred on the target.
        int x, y;
        std::uint32_t colour;
        const char* what;
    } cases[] = {
        {420, 380, 0x0000FFu, "the mouse at the frame's centre"},
        {392, 352, 0x00FF00u, "the frame's upper left"},
        {448, 408, 0x00FF00u, "the frame's lower right"},
        {334, 466, 0xFF0000u, "the arrow, 48 pixels before its target on the line from the frame"},
        {300, 500, 0xFFFFFFu, "the target itself is left free"},
        {270, 470, 0xFFFFFFu, "no frame round the target"},
    };
    // The mouse must be drawn over the frame, as both cover (420, 380). The free points stay
    // white, because a tutorial alone does not darken the screen.
    for (const auto& c : cases)
        EXPECT_EQ(shot.At(c.x, c.y), c.colour) << c.what << " (" << c.x << ", " << c.y << ")";
}
