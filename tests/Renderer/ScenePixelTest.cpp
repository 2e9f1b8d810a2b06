/*
 * Builds a small scene from files written to a temporary folder, draws one frame of it on a chosen
 * kind of device and compares the screen with a computed picture. SetUp starts the renderer and
 * puts it and the resource manager into the test system. The test then writes images, a font
 * script and a scene file, parses and loads the manifest that gives them ids, and only then loads
 * the scene, whose elements name those ids. The back buffer is read while the frame is still open,
 * and TearDown ends that frame.
 */
#include "PixelTestData.h"
#include "RendererFixture.h"

#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Scene.h"
#include "support/RenderDevices.h"
#include "support/ServiceFakes.h"
#include "support/TempFolder.h"
#include "support/TgaFile.h"

using namespace Brio;

namespace {

// Size of the device, the read-back buffer and the comparison loops. The scene's blue back
// rectangle repeats these numbers as literals, so change them together.
constexpr int kSceneW = 64;
constexpr int kSceneH = 48;
using namespace BrioTest::Rgb;
using BrioTest::WritePixelsTga;

// "A" of a 3 x 5 glyph sheet.
const char* const kGlyph[5] = {".#.", "#.#", "###", "#.#", "#.#"};

std::vector<std::uint32_t> Solid(int width, int height, std::uint32_t argb)
{
    // The cast makes the product a size_t multiplication instead of an int one.
    return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb);
}

// A scene file that uses the content elements, read through the resource manager from files
// and drawn by the real renderer on each kind of device.
class ScenePixelTest : public ::testing::TestWithParam<BrioTest::DeviceKind> {
protected:
    // A failed ASSERT only leaves SetUp, but GoogleTest then skips the test body and still calls
    // TearDown.
    void SetUp() override
    {
        renderer = std::make_shared<D3D9Renderer>();
        std::string error;
        auto made = BrioTest::MakeRenderDevice(GetParam(), kSceneW, kSceneH, platform::DeviceCaps(), error);
        ASSERT_TRUE(made) << error;
        device = BrioTest::StartRenderer(*renderer, std::move(made), kSceneW, kSceneH);
        ASSERT_NE(device, nullptr);
        system->mRenderer = renderer;
        system->mResourceManager = resources;
        renderer->SetClearColor(0xFF000000);
    }

    void TearDown() override
    {
        // The test never ends its frame itself, and a failed ASSERT can leave it early, so an open
        // frame is closed here.
        if (renderer && renderer->IsInFrame())
            renderer->EndFrame();
    }

    std::string File(const std::string& name) const { return folder.Path() + "/" + name; }

    // Declared first, so it is destroyed after all the members below it.
    BrioTest::ScopedTestSystem system;
    BrioTest::TempFolder folder;
    std::shared_ptr<D3D9Renderer> renderer;
    std::shared_ptr<ResourceManager> resources = std::make_shared<ResourceManager>();
    // Not owned here: the device object was handed over to StartRenderer, which gave back this
    // pointer for reading pixels.
    platform::RenderDevice* device = nullptr;
};

TEST_P(ScenePixelTest, AComposedSceneDrawsItsContents)
{
    // Two cells, white then red; a yellow still; a green border and a red corner.
    std::vector<std::uint32_t> cells = Solid(16, 8, 0xFFFFFFFFu);
    // Columns 8 to 15 become the second cell, because the manifest cuts the 16 pixel image with
    // cols="2". Under the magenta tint the white cell shows magenta and the red one would stay
    // red, so drawing the wrong cell is noticed.
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            cells[static_cast<std::size_t>(y * 16 + x)] = 0xFFFF0000u;
    WritePixelsTga(File("cells.tga"), 16, 8, cells);
    WritePixelsTga(File("still.tga"), 8, 8, Solid(8, 8, 0xFFFFFF00u));
    WritePixelsTga(File("border.tga"), 8, 2, Solid(8, 2, 0xFF00FF00u));
    WritePixelsTga(File("corner.tga"), 2, 2, Solid(2, 2, 0xFFFF0000u));
    // Unset glyph pixels are fully transparent, so the blue background must show through the
    // letter.
    std::vector<std::uint32_t> sheet;
    for (const char* row : kGlyph)
        for (int x = 0; x < 3; ++x)
            sheet.push_back(row[x] == '#' ? 0xFFFFFFFFu : 0x00000000u);
    // The font script asks for 'sheet.tga' while only this underscored name is written, so the
    // glyphs have to come from this file.
    WritePixelsTga(File("_sheet.tga"), 3, 5, sheet);
    BrioTest::WriteWhole(
        File("font.txt"),
        "Define CharList\n('A', 'B')\nDefine WidthList\n(4, 4)\nDefine RectList\n((0,0,3,5),(0,0,3,5))\n"
        "Define OffsetList\n((0,0),(0,0))\nCreateLayer               Main;\nLayerSetImage 'sheet.tga';\n"
        "LayerSetAscent Main 5;\nLayerSetAscentPadding Main 0;\nLineSpacingOffset Main 1;\n"
        "LayerSetPointSize Main 5;\n");
    // The image paths carry no extension, while the font path does. Parsing comes first; the group
    // is then loaded by its id, "Scene".
    ASSERT_TRUE(resources->ParseResourcesData(
        "resources.xml", "<ResourceManifest><Resources id=\"Scene\">"
                         "<Image id=\"IMAGE_CELLS\" path=\"" + File("cells") + "\" cols=\"2\"/>"
                         "<Image id=\"IMAGE_STILL\" path=\"" + File("still") + "\"/>"
                         "<Image id=\"IMAGE_BORDER\" path=\"" + File("border") + "\"/>"
                         "<Image id=\"IMAGE_CORNER\" path=\"" + File("corner") + "\"/>"
                         "<Font id=\"FONT_DEFAULT\" path=\"" + File("font.txt") + "\"/>"
                         "</Resources></ResourceManifest>"))
        << resources->GetErrorText();
    ASSERT_TRUE(resources->LoadResources("Scene")) << resources->GetErrorText();

    // The magenta clip colours the image after reading it; the still image ignores colours.
    BrioTest::WriteWhole(File("scene.xml"), R"(<scene><root>
        <FilledRect name="Back" width="64" height="48" transx="32" transy="24" color="0xFF0000FF"/>
        <clip name="Tint" color="0xFFFF00FF">
          <ImageEx name="Cell" Path="IMAGE_CELLS" transx="12" transy="12" Paused="true"/>
        </clip>
        <Image name="Still" Path="IMAGE_STILL" align="left" transx="24" transy="12"/>
        <Frame name="Panel" width="16" height="8" transx="48" transy="34" color="0xFFFFFFFF"
               borderIm="IMAGE_BORDER" cornerIm="IMAGE_CORNER"/>
        <text name="Label" sText="A" align="left" transx="4" transy="30"/>
      </root></scene>)");
    const auto scene = Scene::Create();
    ASSERT_TRUE(scene->LoadFile(File("scene.xml"))) << scene->GetLoadMessage();

    ASSERT_TRUE(renderer->BeginFrame());
    renderer->ResetClipRect();
    Graphics g;
    scene->Draw(g);
    std::vector<std::uint32_t> px(kSceneW * kSceneH);
    ASSERT_TRUE(device->ReadBackBuffer(0, 0, kSceneW, kSceneH, px.data()));
    // Alpha is dropped because the expected colours are compared as plain RGB.
    for (auto& p : px)
        p &= 0xFFFFFF;

    // A half-open rectangle: x1 and y1 are the first column and row outside it. The Cell image is
    // 8 x 8 and centred on (12, 12), so it covers 8 up to 16 both ways. The Still image is
    // left-aligned, so its x runs from 24 itself, but its y is still centred on 12.
    struct Area {
        int x0, y0, x1, y1;
        std::uint32_t rgb;
    };
    // Later areas over earlier ones; the frame's edges straddle its body's edges.
    const Area areas[] = {
        {0, 0, 64, 48, kBlue},       {8, 8, 16, 16, kMagenta},   {24, 8, 32, 16, kYellow},
        {40, 30, 56, 38, kWhite},    {39, 30, 41, 38, kGreen},   {55, 30, 57, 38, kGreen},
        {40, 29, 56, 31, kGreen},    {40, 37, 56, 39, kGreen},   {39, 29, 41, 31, kRed},
        {55, 29, 57, 31, kRed},      {55, 37, 57, 39, kRed},     {39, 37, 41, 39, kRed},
    };
    const auto want = [&](int x, int y) {
        // The label is tested before the areas because it lies over the background: 3 x 5 pixels
        // from (4, 30).
        if (x >= 4 && x < 7 && y >= 30 && y < 35)
            return kGlyph[y - 30][x - 4] == '#' ? kWhite : kBlue;
        // The first area covers the whole picture, so 0 comes back only for points outside it,
        // which onFrameEdge can ask for at the last column and row.
        std::uint32_t rgb = 0;
        for (const Area& a : areas)
            if (x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1)
                rgb = a.rgb;
        return rgb;
    };
    // The frame is drawn turned and filtered: pixels beside a change of colour may mix.
    const auto onFrameEdge = [&](int x, int y) {
        // The frame with its border starts at (39, 29). Stopping short of 37 and 27 keeps the
        // tolerance away from the cell, the still image and the label, which must match exactly.
        if (x < 37 || y < 27)
            return false;
        // Looks at the pixel's eight neighbours in the expected picture. At (38, 34) the neighbour
        // at x = 39 is green against blue, so that pixel is exempt; at (48, 34) all are white, so
        // it is compared.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (want(x + dx, y + dy) != want(x, y))
                    return true;
        return false;
    };
    // Counts each mismatch but reports just the first five, so a badly wrong picture does not
    // flood the output.
    int wrong = 0;
    for (int y = 0; y < kSceneH; ++y)
        for (int x = 0; x < kSceneW; ++x)
            if (!onFrameEdge(x, y) && px[static_cast<std::size_t>(y * kSceneW + x)] != want(x, y) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << px[static_cast<std::size_t>(y * kSceneW + x)]
                              << " not " << want(x, y);
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Renderers, ScenePixelTest,
                         ::testing::Values(BrioTest::DeviceKind::Software, BrioTest::DeviceKind::OpenGl),
                         BrioTest::DeviceKindName);

} // namespace
