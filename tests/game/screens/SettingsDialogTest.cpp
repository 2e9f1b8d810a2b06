// The options dialog on the demo data and the real widget manager: the sliders dragged and
// the boxes clicked as a player does, the application's volumes, cursors and screen mode.
#include "ScreensTestSupport.h"

#include "game/screens/SettingsDialog.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace BrioTest;
using Brio::SettingsDialog;

namespace {

// Holds the dialog the way its owner would and counts the close callbacks in closed. What the
// dialog shows is read from the application when it opens, so a test sets volumes, cursors and
// screen mode before calling Open.
class Options : public ScreensTest {
public:
    // The dialog as its owner holds it: added, hidden at once, then opened.
    void Open()
    {
        dialog = std::make_unique<SettingsDialog>();
        dialog->SetCloseCallback([this] { ++closed; });
        manager->AddWidget(dialog.get());
        dialog->SetVisible(false);
        dialog->SetVisible(true);
        sound->log.clear();
        music->volumes.clear();
    }
    // The manager was given a raw pointer, so the dialog is taken out of it before it is
    // destroyed. The null check lets a test call this itself and the framework call it again
    // afterwards.
    void TearDown() override
    {
        if (dialog)
            manager->RemoveWidget(dialog.get());
        dialog.reset();
    }

    // The middle of the slider's thumb, where a player takes it.
    static Brio::Point ThumbAt(const Brio::Slider& slider)
    {
        // The slider's left edge plus the margin, the thumb's offset and half its width: a slider
        // at 100 with margin 5, offset 40 and a thumb 20 wide is taken at 155.
        const int x = static_cast<int>(slider.mX + slider.GetMargin()) + slider.GetThumbPos() +
                      slider.mThumbImage->GetWidth() / 2;
        return Brio::Point(x, static_cast<int>(slider.mY) + slider.mHeight / 2);
    }
    static Brio::Point Middle(const Brio::Widget& widget)
    {
        return Brio::Point(static_cast<int>(widget.mX) + widget.mWidth / 2,
                           static_cast<int>(widget.mY) + widget.mHeight / 2);
    }
    void ClickWidget(const Brio::Widget& widget)
    {
        const Brio::Point at = Middle(widget);
        Click(at.mX, at.mY);
    }
    bool WarningShown() const { return dialog->GetScene()->GetClip("_root.FullscreenWarning")->IsVisible(); }

    std::unique_ptr<SettingsDialog> dialog;
    int closed = 0;
};

TEST_F(Options, TheControlsSitOnTheirClipsAndShowTheApplicationsSettings)
{
    app->SetMusicVolume(0.25f);
    app->SetSfxVolume(0.5f);
    app->SetCustomCursorsEnabled(false);
    Open();
    Brio::Slider& musicSlider = *dialog->GetMusicSlider();
    const Brio::BrioVector2 clip = ClipAt(*dialog->GetScene(), "_root.musicVolumeSlider");
    // The clip marks the middle of the slider's top edge: for a clip at x 400 and a track 200 wide
    // the slider starts at 300.
    EXPECT_FLOAT_EQ(musicSlider.mX, clip.x - musicSlider.mTrackImage->GetWidthF() / 2.0f);
    EXPECT_FLOAT_EQ(musicSlider.mY, clip.y);
    EXPECT_EQ(musicSlider.mWidth, musicSlider.mTrackImage->GetWidth());
    // Quarters are exact in binary, so the float volume and the double slider value compare equal.
    EXPECT_DOUBLE_EQ(musicSlider.GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(musicSlider.GetScaledValue(), 25.0) << "the label runs from 0 to 100";
    EXPECT_NE(musicSlider.mValueLabelFont, nullptr);
    EXPECT_DOUBLE_EQ(dialog->GetSfxSlider()->GetValue(), 0.5);
    EXPECT_FALSE(dialog->GetCustomCursorBox()->IsChecked());
    EXPECT_TRUE(dialog->GetFullscreenBox()->IsChecked()) << "the game starts full-screen";
    EXPECT_TRUE(dialog->GetScene()->GetClip("_root.exit")->IsVisible());
    EXPECT_FALSE(dialog->GetScene()->GetClip("_root.FullscreenDisable")->IsVisible()) << "windowed play is allowed";
    EXPECT_TRUE(dialog->IsShown());

    // While hidden the settings change elsewhere; opening shows them again.
    dialog->SetVisible(false);
    EXPECT_FALSE(musicSlider.IsVisible());
    // A widget can take the mouse while invisible, so hiding the button is not enough; this flag
    // has to be off too.
    EXPECT_FALSE(dialog->GetCloseButton()->GetHitWhenHidden());
    app->SetMusicVolume(0.75f);
    app->SetCustomCursorsEnabled(true);
    dialog->SetVisible(true);
    EXPECT_DOUBLE_EQ(musicSlider.GetValue(), 0.75);
    EXPECT_TRUE(dialog->GetCustomCursorBox()->IsChecked());
    EXPECT_TRUE(sound->log.empty()) << "opening plays nothing";
}

TEST_F(Options, DraggingTheMusicSliderChangesTheMusicVolumeAtEveryStep)
{
    app->SetMusicVolume(0.25f);
    Open();
    Brio::Slider& slider = *dialog->GetMusicSlider();
    const Brio::Point start = ThumbAt(slider);
    Press(start.mX, start.mY);
    // Each of the five drags, 12 to 60 pixels from the start, adds the slider's own value here.
    // Comparing the whole list with the recorded volumes also catches a step that set the volume
    // twice or not at all.
    std::vector<float> expected;
    for (int step = 1; step <= 5; ++step) {
        DragTo(start.mX + 12 * step, start.mY);
        expected.push_back(static_cast<float>(slider.GetValue()));
        EXPECT_FLOAT_EQ(app->GetMusicVolume(), expected.back()) << step;
    }
    EXPECT_EQ(music->volumes, expected) << "the music player hears each step";
    EXPECT_GT(expected.back(), 0.25f + 0.3f);
    // Past the end of the track the volume stops at 1.
    DragTo(start.mX + 400, start.mY);
    EXPECT_FLOAT_EQ(app->GetMusicVolume(), 1.0f);
    Release(start.mX + 400, start.mY);
    EXPECT_FLOAT_EQ(music->volumes.back(), 1.0f);
    EXPECT_DOUBLE_EQ(slider.GetScaledValue(), 100.0);
    EXPECT_EQ(Plays("SND_COMMON_MENUCLICK"), 0) << "the music slider plays no sample";
}

TEST_F(Options, ReleasingTheSoundSliderPlaysTheClickAtTheNewVolume)
{
    // Starts at the top so that dragging left can only lower it; 100 pixels then have to take it
    // below 0.5.
    app->SetSfxVolume(1.0f);
    Open();
    Brio::Slider& slider = *dialog->GetSfxSlider();
    const Brio::Point start = ThumbAt(slider);
    Press(start.mX, start.mY);
    DragTo(start.mX - 60, start.mY);
    DragTo(start.mX - 100, start.mY);
    EXPECT_TRUE(sound->log.empty()) << "nothing plays while dragging";
    Release(start.mX - 100, start.mY);
    const float volume = app->GetSfxVolume();
    EXPECT_LT(volume, 0.5f);
    EXPECT_FLOAT_EQ(sound->volume, volume) << "the sound player has the new volume";
    // A stream writes the volume just as the play log does, rounding to six significant digits;
    // std::to_string would turn 0.5 into 0.500000 and not match.
    std::ostringstream click;
    click << "SND_COMMON_MENUCLICK at " << volume;
    EXPECT_EQ(PlayedSounds(), std::vector<std::string>{click.str()});
}

TEST_F(Options, TheFullScreenBox)
{
    struct Case {
        const char* name;
        bool windowedAllowed;  // the display is larger than the game
        bool windowed;         // the game runs in a window now
        bool boxTickedBefore;  // as the player sees it when clicking
        std::vector<bool> wishes;  // given to the application
        bool boxTickedAfter;
        bool warning;
    };
    // In the first row the click unticks the box, no wish is given, and the dialog ticks it again
    // with the warning. The last row starts from a box that disagrees with the application, so
    // ticking it must give no wish.
    const Case cases[] = {
        {"on a display of 1024 x 768 unticking only shows the warning", false, false, true, {}, true, true},
        {"on a larger display unticking asks for a window", true, false, true, {false}, false, false},
        {"in a window ticking asks for full screen", true, true, false, {true}, true, false},
        {"ticking while already full-screen changes nothing", true, false, false, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->SetWindowedAllowed(c.windowedAllowed);
        app->OnDisplayModeChanged(!c.windowed);
        // The wish is set to the mode already in force, so no switch is pending when the dialog
        // opens.
        app->SetFullscreen(!c.windowed);
        Open();
        EXPECT_EQ(dialog->GetScene()->GetClip("_root.FullscreenDisable")->IsVisible(), !c.windowedAllowed);
        Brio::Checkbox& box = *dialog->GetFullscreenBox();
        // Opening sets the box from the application, so the row's own state has to be put in
        // afterwards.
        box.SetChecked(c.boxTickedBefore, false);
        // Drops the wish made by the set-up above, leaving only what the click asks for.
        app->wishes.clear();
        ClickWidget(box);
        EXPECT_EQ(app->wishes, c.wishes);
        if (!c.wishes.empty()) {
            EXPECT_EQ(app->WantsFullscreen(), c.wishes.back()) << "the main loop switches on its next pass";
        }
        EXPECT_EQ(box.IsChecked(), c.boxTickedAfter);
        EXPECT_EQ(WarningShown(), c.warning);
        EXPECT_EQ(PlayedSounds().size(), 1u) << "the click, and nothing else";
        EXPECT_EQ(Plays("SND_COMMON_MENUCLICK"), 1);
        if (c.warning) {
            Click(30, 30);
            EXPECT_FALSE(WarningShown()) << "a click beside the controls hides it";
        }
        // Without this the next Open would replace a dialog the widget manager still points to.
        TearDown();
    }
}

TEST_F(Options, TheCursorBoxSwitchesTheCustomCursors)
{
    app->SetCustomCursorsEnabled(true);
    Open();
    ClickWidget(*dialog->GetCustomCursorBox());
    EXPECT_FALSE(app->GetCustomCursorsEnabled());
    ClickWidget(*dialog->GetCustomCursorBox());
    EXPECT_TRUE(app->GetCustomCursorsEnabled());
    EXPECT_EQ(Plays("SND_COMMON_MENUCLICK"), 2);
}

TEST_F(Options, TheCloseButtonHidesTheDialogThenRunsTheCloseCallback)
{
    Open();
    dialog->SetCloseCallback([this] {
        ++closed;
        EXPECT_FALSE(dialog->IsShown()) << "hidden first";
    });
    ClickClip(*dialog->GetScene(), "_root.exit");
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_FALSE(dialog->GetMusicSlider()->IsVisible());
    EXPECT_FALSE(dialog->GetFullscreenBox()->IsVisible());
    EXPECT_EQ(Plays("SND_COMMON_MENUCLICK"), 1);

    // Hidden, its controls take no clicks.
    const Brio::Point at = Middle(*dialog->GetCustomCursorBox());
    // This test does not set the cursors itself, so the later check compares with the value found
    // here instead of a fixed one.
    const bool cursors = app->GetCustomCursorsEnabled();
    Click(at.mX, at.mY);
    EXPECT_EQ(app->GetCustomCursorsEnabled(), cursors);
    ClickClip(*dialog->GetScene(), "_root.exit");
    EXPECT_EQ(closed, 1);

    // Without a callback closing only hides it.
    dialog->SetCloseCallback({});
    dialog->SetVisible(true);
    ClickClip(*dialog->GetScene(), "_root.exit");
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(closed, 1);
}

TEST_F(Options, ASceneWithoutTheControlsClipsIsReportedAndTheDialogStillOpensAndCloses)
{
    // The file is replaced before Open, because the dialog made there is the one that must find
    // the clips missing.
    ReplaceDataFile(SettingsDialog::kSceneFile, "<scene><root/></scene>");
    testing::internal::CaptureStderr();
    Open();
    const std::string reported = testing::internal::GetCapturedStderr();
    for (const char* clip :
         {"_root.musicVolumeSlider", "_root.soundVolumeSlider", "_root.cursorCheckbox", "_root.fullscreenCheckbox"})
        EXPECT_NE(reported.find(std::string("properties/SceneOptions.xml: the clip \"") + clip + "\" is missing"),
                  std::string::npos)
            << reported;
    EXPECT_EQ(dialog->GetMusicSlider(), nullptr);
    EXPECT_EQ(dialog->GetSfxSlider(), nullptr);
    EXPECT_EQ(dialog->GetCustomCursorBox(), nullptr);
    EXPECT_EQ(dialog->GetFullscreenBox(), nullptr);

    app->SetWindowedAllowed(false);
    // With no box to click, the handler is called directly. Unticking where windows are not
    // allowed is the path that ticks the box again and shows the warning, and here neither the box
    // nor the warning clip exists.
    dialog->OnCheckbox(SettingsDialog::kFullscreenId, false);
    dialog->ShowFullscreenWarning(true);
    // The exit clip is missing too, so closing cannot go through a click.
    dialog->OnClose();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(dialog->IsShown());
    dialog->SetVisible(true);
    EXPECT_TRUE(dialog->IsShown());
}

} // namespace
