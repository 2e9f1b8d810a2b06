/*
 * Builds a complete cutscene world in memory and drives it by hand. The constructor connects the
 * renderer, resources, music, zoom and input to the system object, and registers pictures and the
 * font script before the resource group that needs them is loaded. A test then makes a cutscene
 * over in-memory files, begins it, and advances it in fixed steps. Mouse calls go through the
 * input manager and its listener to the widget manager, where the begun cutscene is registered.
 */
#include "CutsceneTestSupport.h"

#include "framework/input/WidgManInputListener.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"

namespace BrioTest {

// SkipDef's 80 by 30 matches the size registered for both skip pictures in the constructor. The
// pressed picture starts invisible.
const char* const CutsceneTest::kScene = R"(<scene>
  <variables>
    <struct name="SkipDef" Width="80" Height="30" ClickSound=""/>
  </variables>
  <root>
    <clip name="Skip" transx="900" transy="720">
      <ImageEx name="skipBtn" Path="IMAGE_SKIP"/>
      <ImageEx name="skipBtnPress" Path="IMAGE_SKIP_PRESS" visible="false"/>
    </clip>
    <clip name="ClickToContinue" transx="512" transy="700"/>
  </root>
</scene>
)";

CutsceneTest::CutsceneTest()
{
    app.properties = {{"COMBO_LENGTH", 0}, {"COMBO_DIVIDER", 1}, {"COMBO_POINTS", 0}, {"CORRECT_ACTION_POINTS", 0}};
    system->mRenderer = renderer;
    system->mResourceManager = resources;
    system->mMusic = music;
    system->mZoomManager = zoom;
    system->mSound = std::make_shared<LoadingSound>();
    system->mInputManager = input;
    // Game and window have the same size, as do the two mouse rectangles below, so test
    // coordinates are game coordinates.
    zoom->SetGameSize(1024, 768);
    zoom->SetWindowSize(1024, 768, false);
    zoom->Init();

    renderer->Know("images/blackpixel.png", 1, 1);
    renderer->Know("images/a.png", 64, 32);
    renderer->Know("images/b.png", 100, 50);
    // With cols="4" in the resource list, the 128 pixel strip has cells 32 wide.
    renderer->Know("images/strip.png", 128, 32);
    renderer->Know("images/skip.png", 80, 30);
    renderer->Know("images/skippress.png", 80, 30);
    renderer->Know("fonts/_sheet.png", 8, 5);
    files.Add("fonts/main.txt", kFontScript);
    EXPECT_TRUE(resources->ParseResourcesData("cutscene.xml", R"(<ResourceManifest><Resources id="Cutscene">
<Image id="IMAGE_BLACK_PIXEL" path="images/blackpixel"/>
<Image id="IMAGE_A" path="images/a"/>
<Image id="IMAGE_B" path="images/b"/>
<Image id="IMAGE_STRIP" path="images/strip" cols="4" anim="loop" framedelay="10"/>
<Image id="IMAGE_SKIP" path="images/skip"/>
<Image id="IMAGE_SKIP_PRESS" path="images/skippress"/>
<Font id="FONT_DEFAULT" path="fonts/main.txt"/>
<Font id="FONT_TITLE" path="fonts/main.txt"/>
<Sound id="SND_CHIME" path="sounds/chime"/>
</Resources></ResourceManifest>)")) << resources->GetErrorText();
    EXPECT_TRUE(resources->LoadResources("Cutscene")) << resources->GetErrorText();

    manager->SetMouseRects(Brio::Rect(0, 0, 1024, 768), Brio::Rect(0, 0, 1024, 768));
    input->AddListener(std::make_shared<Brio::WidgManInputListener>(manager));
}

CutsceneTest::~CutsceneTest()
{
    // The manager was given plain pointers, so the cutscenes are taken out of it before they are
    // destroyed.
    for (const std::unique_ptr<Brio::Cutscene>& cutscene : cutscenes)
        manager->RemoveWidget(cutscene.get());
    cutscenes.clear();
}

Brio::Cutscene& CutsceneTest::MakeCutscene(const std::string& body, const std::string& scene)
{
    files.Add(kScriptPath, "<?xml version=\"1.0\"?>\n<cutscene>\n" + body + "\n</cutscene>\n");
    files.Add(kScenePath, scene);
    // The vector holds pointers, so the returned reference stays valid when later calls make it
    // grow.
    cutscenes.push_back(std::make_unique<Brio::Cutscene>(&app, kScriptPath, kScenePath));
    return *cutscenes.back();
}

void CutsceneTest::Begin(Brio::Cutscene& cutscene)
{
    manager->AddWidget(&cutscene);
    Step(cutscene);
}

void CutsceneTest::Step(Brio::Cutscene& cutscene)
{
    cutscene.Update();
    cutscene.UpdateTime(kStep);
}

void CutsceneTest::Run(Brio::Cutscene& cutscene, float seconds)
{
    // Rounds to the nearest whole step: 1 second gives 4 steps, 0.4 gives 2, and less than 0.125
    // gives none.
    const int steps = static_cast<int>(seconds / kStep + 0.5f);
    for (int i = 0; i < steps; ++i)
        Step(cutscene);
}

void CutsceneTest::Click(float x, float y)
{
    // The position is set first so that the press and release happen there; no time passes between
    // them.
    input->SetMousePosition(x, y);
    input->LeftButtonDown();
    input->LeftButtonUp();
}

void CutsceneTest::MoveMouse(float x, float y)
{
    input->SetMousePosition(x, y);
}

float CutsceneTest::ImageAlpha(const Brio::Cutscene& cutscene, std::size_t element) const
{
    const auto& frame = cutscene.GetFrames().at(static_cast<std::size_t>(cutscene.GetCurrentFrame()));
    const auto image = boost::dynamic_pointer_cast<Brio::Cutscene::FrameImage>(frame.mElements.at(element));
    // Gives -1 for an element that is no image, or one without a picture such as a focus. A bad
    // index throws from at() above.
    return image && image->mImage ? image->mImage->GetFader()->GetAlpha() : -1.0f;
}

} // namespace BrioTest
