/*
 * Builds a complete HUD in memory and gives the tests their means to drive and observe it. The
 * constructor connects the system's services, registers pictures, sounds and a font, loads them,
 * and serves the two scene files that the HUD reads. MakeScreen can then build a HUD, Step and Run
 * move its time, and Click, TakesMouse, Played and Shown act on it or read its state. The order
 * matters: services come before resources, and resources before the first screen. The hint
 * recharge is static, so it is set to zero at both ends of a test.
 */
#include "HudTestSupport.h"

#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "game/screens/ScreenOverlays.h"

#include <gtest/gtest.h>

namespace BrioTest {

// Positions here are part of what the tests check: the journal at 50, 700 is the goal of the
// flight, for instance. The panel marker stands inside the root, so the clips put in its place are
// reached as "_root.E" and the like. The compass segments do not loop, so each fade ends by
// itself.
const char* const HudTest::kMenuScene = R"(<scene>
  <variables><var name="TrophyTutorial" value="L#TXT_TROPHY_TUTORIAL"/></variables>
  <root>
    <ImageEx name="NoteOpen" Path="IMAGE_GLOW" transx="50" transy="700" visible="false"/>
    <clip name="Note" transx="50" transy="700"/>
    <ImageEx name="NoteClosed" Path="IMAGE_GLOW" transx="50" transy="700" visible="false"/>
    <InfFader name="NoteFader" Path="IMAGE_GLOW" transx="50" transy="700" visible="false"/>
    <clip name="Reset" transx="130" transy="700"/>
    <clip name="Hint" transx="512" transy="700"/>
    <clip name="Compass" transx="512" transy="700">
      <InfFader name="Glow" Path="IMAGE_GLOW"/>
    </clip>
    <clip name="CompassIm">
      <clip name="Load">
        <InfFader name="1" Path="IMAGE_GLOW" Looping="false"/><InfFader name="2" Path="IMAGE_GLOW" Looping="false"/>
        <InfFader name="3" Path="IMAGE_GLOW" Looping="false"/><InfFader name="4" Path="IMAGE_GLOW" Looping="false"/>
      </clip>
    </clip>
    <text name="HintText" sText="TXT_HINT"/>
    <InfFader name="HintRefFader" Path="IMAGE_GLOW"/>
    <rotator name="Wheel1_1"/><rotator name="Wheel1_2"/>
    <rotator name="Wheel3_1"/><rotator name="Wheel3_2"/>
    <clip name="ObsParticleA"/><clip name="ObsParticleB"/>
    <clip name="HoleParticles"><clip name="1"/><clip name="2"/></clip>
    <clip name="Question" transx="880" transy="700"/>
    <clip name="Menu" transx="970" transy="730"/>
    <clip name="MenuSquare" visible="false"/>
    <clip name="MenuImg" visible="false"/>
    <ImageEx name="continueIm" Path="IMAGE_GLOW" visible="false"/>
    <clip name="continue" transx="512" transy="300"/>
    <ImageEx name="settingsIm" Path="IMAGE_GLOW" visible="false"/>
    <clip name="settings" transx="512" transy="370"/>
    <ImageEx name="exitIm" Path="IMAGE_GLOW" visible="false"/>
    <clip name="exit" transx="512" transy="440"/>
    <clip name="YESNO" visible="false">
      <clip name="YES_CLIP" transx="450" transy="420"><clip name="YesBtn"/></clip>
      <clip name="NO_CLIP" transx="570" transy="420"><clip name="NoBtn"/></clip>
    </clip>
    <clip name="Trophy" visible="false">
      <clip name="Frame1"/>
      <text name="TrophyName" sText="TXT_TROPHY"/>
    </clip>
    <InfFader name="ControlFader" Path="IMAGE_GLOW"/>
    <!--panel-->
  </root>
</scene>
)";

// Only E and the finish button's clips are visible from the start, so any ring or piece a test
// sees was shown by the HUD. The finish button rests at y 790, below the 768-pixel screen. Slid up
// by 54 pixels it stands at 736, inside it.
std::string HudTest::PanelClips()
{
    std::string clips = R"(<ImageEx name="E" Path="IMAGE_GLOW"/><ImageEx name="S" Path="IMAGE_GLOW" visible="false"/>
    <ImageEx name="Progress" Path="IMAGE_BAR" transx="300" transy="700" visible="false"/>
    <clip name="ExMin" visible="false"><clip name="Button"/></clip>
    <clip name="MinigameEndButt" transx="800" transy="790"><clip name="ButtonClip"><clip name="Button"/>
      <clip name="FinishText"/><clip name="SkipText" visible="false"/></clip></clip>)";
    // Names follow the pattern prefix plus number, C_1 to C_13 and RC_1 to RC_13. The tests count
    // these very names, so the limits here and in ShownPanel have to agree.
    for (int i = 1; i <= 13; ++i)
        for (const char* prefix : {"C_", "RC_"})
            clips += std::string("<ImageEx name=\"") + prefix + std::to_string(i) + "\" Path=\"IMAGE_RING\" visible=\"false\"/>";
    for (int i = 1; i <= 12; ++i)
        for (const char* prefix : {"EE_", "ES_", "SE_"})
            clips += std::string("<ImageEx name=\"") + prefix + std::to_string(i) + "\" Path=\"IMAGE_RING\" visible=\"false\"/>";
    return clips;
}

HudTest::HudTest()
{
    app.properties = {{"COMBO_LENGTH", 0}, {"COMBO_DIVIDER", 1}, {"COMBO_POINTS", 0}, {"CORRECT_ACTION_POINTS", 0}};
    system->mRenderer = renderer;
    system->mResourceManager = resources;
    system->mZoomManager = zoom;
    system->mSound = std::make_shared<LoadingSound>();
    // Game and window have the same size, so a position in the scene is also a position on the
    // screen, with no scaling between them. The mouse rectangles set further down keep to the same
    // size.
    zoom->SetGameSize(1024, 768);
    zoom->SetWindowSize(1024, 768, false);
    zoom->Init();

    const struct {
        const char* id;
        int width;
        int height;
    } images[] = {
        {"IMAGE_BLACK_PIXEL", 1, 1},           {"IMAGE_GLOW", 32, 32},
        {"IMAGE_GUI_NOTE", 64, 64},            {"IMAGE_GUI_NOTE_H", 64, 64},
        {"IMAGE_GUI_HAT", 64, 64},             {"IMAGE_GUI_HAT_H", 64, 64},
        {"IMAGE_GUI_COMPASS", 96, 96},         {"IMAGE_GUI_QUESTION", 64, 64},
        {"IMAGE_GUI_QUESTION_H", 64, 64},      {"IMAGE_GUI_MINIGAME_END_B", 160, 48},
        {"IMAGE_GUI_MINIGAME_END_BO", 160, 48}, {"IMAGE_GUI_MINIGAME_END_BP", 160, 48},
        {"IMAGE_GUI_MENU_B", 96, 48},          {"IMAGE_GUI_MENU_B_ON", 96, 48},
        {"IMAGE_GUI_MENU_B_PRESS", 96, 48},    {"IMAGE_GUI_IGM_CONTINUE", 256, 48},
        {"IMAGE_GUI_IGM_CONTINUE_O", 256, 48}, {"IMAGE_GUI_IGM_CONTINUE_P", 256, 48},
        {"IMAGE_GUI_IGM_EXIT", 256, 48},       {"IMAGE_GUI_IGM_EXIT_O", 256, 48},
        {"IMAGE_GUI_IGM_EXIT_P", 256, 48},     {"IMAGE_GUI_IGM_SETTINGS", 256, 48},
        {"IMAGE_GUI_IGM_SETTINGS_O", 256, 48}, {"IMAGE_GUI_IGM_SETTINGS_P", 256, 48},
        {"IMAGE_MM_OK_SIGN", 48, 48},          {"IMAGE_MM_OK_SIGN_H", 48, 48},
        {"IMAGE_MM_OK_SIGN_O", 48, 48},        {"IMAGE_MM_FAIL_SIGN", 48, 48},
        {"IMAGE_MM_FAIL_SIGN_H", 48, 48},      {"IMAGE_MM_FAIL_SIGN_O", 48, 48},
        {"IMAGE_BAR", 500, 20},
    };
    std::string records;
    for (const auto& image : images) {
        const std::string path = std::string("images/") + image.id;
        // The id serves as the file name too. The manifest names the path without an extension,
        // while the renderer knows the picture with ".png".
        renderer->Know(path + ".png", image.width, image.height);
        records += std::string("<Image id=\"") + image.id + "\" path=\"" + path + "\"/>";
    }
    // 128 pixels in four columns make cells of 32 by 32. The animation plays once, so the rings
    // and pieces do not start over by themselves.
    renderer->Know("images/IMAGE_RING.png", 128, 32);
    records += R"(<Image id="IMAGE_RING" path="images/IMAGE_RING" cols="4" anim="once" framedelay="5"/>)";
    for (const char* sound : {"SND_COMMON_GUI_OVER", "SND_COMMON_MENUCLICK", "SND_COMMON_NOTEBOOK_OPEN",
                              "SND_COMMON_HINT", "SND_COMMON_NEW_TROPHY", "SND_COMMON_HIGHLIGHT", "SND_COMMON_ON_TIME_END"})
        records += std::string("<Sound id=\"") + sound + "\" path=\"sounds/" + sound + "\"/>";
    renderer->Know("fonts/_sheet.png", 8, 5);
    files.Add("fonts/main.txt", kFontScript);
    records += "<Font id=\"FONT_DEFAULT\" path=\"fonts/main.txt\"/>";
    // The manifest is parsed first, and only then can its group be loaded by the id "Hud", which
    // has to be the same in both calls. A failure prints the manager's own error text.
    EXPECT_TRUE(resources->ParseResourcesData(
        "hud.xml", "<ResourceManifest><Resources id=\"Hud\">" + records + "</Resources></ResourceManifest>"))
        << resources->GetErrorText();
    EXPECT_TRUE(resources->LoadResources("Hud")) << resources->GetErrorText();
    std::string menu = kMenuScene;
    // 12 is the length of the marker. The marker must stay in the scene exactly as searched for:
    // if find comes back empty-handed, replace throws for a position past the end.
    menu.replace(menu.find("<!--panel-->"), 12, PanelClips());
    files.Add("properties/Menu.xml", menu);
    files.Add("properties/SceneOptions.xml", R"(<scene><root>
      <clip name="musicVolumeSlider"/><clip name="soundVolumeSlider"/>
      <clip name="cursorCheckbox"/><clip name="fullscreenCheckbox"/><clip name="exit"/>
    </root></scene>)");

    manager->SetMouseRects(Brio::Rect(0, 0, 1024, 768), Brio::Rect(0, 0, 1024, 768));
    // The game's own overlays, so that the HUD's help dialog is built as in the game.
    app.makeScreens = [](Brio::GamesBase& game) { return std::make_shared<Brio::cScreensManager>(&game); };
    // Set before any screen is made, because HudScreen::Hud() casts the screen's HUD to
    // TMenuWidget without a check.
    Brio::SetMenuSpawner(std::make_shared<Brio::TMenuWidgetSpawner>());
    Brio::TMenuWidget::SetHintRechargeTime(0.0f);
    app.log.clear();
}

HudTest::~HudTest()
{
    // The manager was given plain pointers to the screens, so each is taken out of it before the
    // list destroys them.
    for (const std::unique_ptr<HudScreen>& screen : screens)
        manager->RemoveWidget(screen.get());
    screens.clear();
    // The recharge outlives the fixture. Left running, it would make the compass of the next test
    // start dark.
    Brio::TMenuWidget::SetHintRechargeTime(0.0f);
}

// The screens are held by pointer, so a reference returned earlier stays valid when the list grows
// and a test can use two screens together. Clearing the log makes Played count from here on, for
// sounds of earlier screens as well.
HudScreen& HudTest::MakeScreen()
{
    screens.push_back(std::make_unique<HudScreen>());
    HudScreen& screen = *screens.back();
    manager->AddWidget(&screen);
    screen.Hud().Build();
    app.log.clear();
    return screen;
}

void HudTest::Step(HudScreen& screen, int steps)
{
    for (int i = 0; i < steps; ++i) {
        screen.Update();
        screen.UpdateTime(kStep);
    }
}

void HudTest::Run(HudScreen& screen, float seconds)
{
    // Rounds to the nearest whole step, so a quotient that comes out slightly too small in
    // floating point does not lose one. Less than half a step runs nothing.
    Step(screen, static_cast<int>(seconds / kStep + 0.5f));
}

bool HudTest::TakesMouse(const Brio::Widget& widget)
{
    // A hidden widget still counts when it is set to be hit while hidden. Being in a manager and
    // enabled is required in either case.
    return widget.GetManager() != nullptr && !widget.IsDisabled() && (widget.IsVisible() || widget.GetHitWhenHidden());
}

void HudTest::Click(Brio::ButtonEx& button)
{
    // The assertion leaves only this function, so the test goes on after it without the click. The
    // events go straight to the button. Whether another widget lies over it is not examined.
    ASSERT_TRUE(TakesMouse(button)) << "the button does not take the mouse";
    button.MouseDown(1, 1, 0, 1);
    button.MouseUp(1, 1, 0, 1);
}

int HudTest::Played(const std::string& soundId) const
{
    return static_cast<int>(EntriesOf(app.log, "app.PlaySample " + std::to_string(resources->GetSoundId(soundId))).size());
}

bool HudTest::Shown(const Brio::TMenuWidget& hud, const std::string& path)
{
    // A HUD without a scene shows nothing, and neither does a path without a clip.
    const Brio::ClipPtr clip = hud.GetScene() ? hud.GetScene()->GetClip(path) : Brio::ClipPtr();
    if (!clip || !clip->IsVisible())
        return false;
    if (const auto image = boost::dynamic_pointer_cast<Brio::TImageExRenderable>(clip->GetContent()))
        return image->IsVisible();
    // A fader's clip can be visible while the fader stands still, which does not count as shown.
    // For any other content the clip's own flag decides.
    if (const auto fader = boost::dynamic_pointer_cast<Brio::TFaderInf>(clip->GetContent()))
        return fader->IsRunning();
    return true;
}

} // namespace BrioTest
