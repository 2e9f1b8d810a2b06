/*
 * Builds the options controls over the clips of a scene and passes each change straight to the
 * application. Entering a widget manager triggers the build, and the controls join that same
 * manager as its direct children rather than the dialog's. Showing and hiding must therefore be
 * forwarded to each control by hand. Sliders and check boxes report back through the listener
 * methods, while the buttons use their own callbacks. A shown flag keeps the check boxes silent
 * while the dialog itself sets them during a build or on opening.
 */
#include "game/screens/SettingsDialog.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/System.h"
#include "framework/resources/ResourceImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/WidgetManager.h"

#include <cstdio>

#include <boost/make_shared.hpp>

namespace Brio {

namespace {

const char* const kOptionsOverSound = "SND_COMMON_GUI_OVER";
const char* const kOptionsClickSound = "SND_COMMON_MENUCLICK";
const char* const kWarningClip = "_root.FullscreenWarning";

// The dialog goes on without the control: the Make functions return null after this, and every
// later use of a slider or check box tests for it.
void ReportMissingControl(const char* clip, const char* control)
{
    std::fprintf(stderr, "%s: the clip \"%s\" is missing: the options have no %s\n", SettingsDialog::kSceneFile,
                 clip, control);
}

} // namespace

SettingsDialog::SettingsDialog() : mScene(Scene::Create())
{
}

SettingsDialog::~SettingsDialog()
{
    // Leaves the manager while the controls it tracks are still whole.
    RemoveFromParent();
}

// Falls back to the global application while the widget itself has none. The result can still be
// null, so callers check it.
BrioAppBase* SettingsDialog::App() const
{
    BrioAppBase* app = GetApp();
    return app != nullptr ? app : gApp;
}

void SettingsDialog::PlaySound(const char* id)
{
    if (BrioAppBase* app = App())
        app->PlaySample(std::string(id));
}

// The base call comes first because AddControl adds a control only when GetManager returns one.
void SettingsDialog::OnAddedToManager(WidgetManager* manager)
{
    Widget::OnAddedToManager(manager);
    Build();
}

void SettingsDialog::OnRemovedFromManager(WidgetManager* manager)
{
    WidgetContainer::OnRemovedFromManager(manager);
    // The next entry builds new controls.
    ForgetTrackedWidgets();
}

void SettingsDialog::AddControl(Widget& control)
{
    // Clickable while the manager lets only some widgets take the mouse.
    control.mExclusiveAllowed = true;
    if (WidgetManager* manager = GetManager())
        AddWidgetTracked(&control, manager);
}

// Makes a slider at the position of a placeholder clip. The volume is a fraction from 0 to 1,
// although the range set here is 0 to 100; OnSliderValue likewise uses the fraction.
boost::shared_ptr<Slider> SettingsDialog::MakeSlider(int id, const char* clipPath, float volume)
{
    const ClipPtr clip = mScene->GetClip(clipPath);
    if (!clip) {
        ReportMissingControl(clipPath, id == kMusicVolumeId ? "music volume" : "sound volume");
        return nullptr;
    }
    Image* track = FindResourceImage("IMAGE_MM_SLIDERS_BCKG");
    Image* thumb = FindResourceImage("IMAGE_MM_SLIDER_THUMB");
    auto slider = boost::make_shared<Slider>(track, thumb, id, this);
    slider->SetRange(0.0, 100.0);
    // The thumb runs over the middle three quarters of the track.
    slider->SetTrackScale(0.75f);
    const BrioVector2 at = clip->GetAbsolutePosition();
    const int width = track ? track->GetWidth() : 0;
    const int height = track ? track->GetHeight() : 0;
    // The clip marks the middle of the track's upper edge: with a 200-pixel track and a clip at x
    // 500, the slider starts at x 400. Without a track image the size is zero.
    slider->Resize(at.x - static_cast<float>(width) / 2.0f, at.y, width, height);
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager()) {
        if (const std::shared_ptr<Font> font = resources->GetFont("FONT_TROPHY_FONT"))
            slider->SetValueLabel(font.get());
    }
    slider->SetValue(volume);
    slider->SetGuiLayer(true);
    AddControl(*slider);
    return slider;
}

boost::shared_ptr<Checkbox> SettingsDialog::MakeCheckbox(int id, const char* clipPath)
{
    const ClipPtr clip = mScene->GetClip(clipPath);
    if (!clip) {
        ReportMissingControl(clipPath, id == kCustomCursorId ? "custom-cursor box" : "full-screen box");
        return nullptr;
    }
    Image* ticked = FindResourceImage("IMAGE_MM_CHECKBOX_ON");
    auto box = boost::make_shared<Checkbox>(FindResourceImage("IMAGE_MM_CHECKBOX_OFF"), ticked, id, this);
    const BrioVector2 at = clip->GetAbsolutePosition();
    // Here the clip marks the top left corner, unlike in MakeSlider. The ticked image alone sets
    // the size of the box.
    box->Resize(at.x, at.y, ticked ? ticked->GetWidth() : 0, ticked ? ticked->GetHeight() : 0);
    box->SetGuiLayer(true);
    AddControl(*box);
    return box;
}

void SettingsDialog::Build()
{
    // Keeps OnCheckbox from playing its click while the boxes get their first state.
    mShown = false;
    BrioAppBase* app = App();
    const int width = app ? app->GetWidth() : 1024;
    const int height = app ? app->GetHeight() : 768;
    Resize(0.0f, 0.0f, width, height);
    mScene->LoadFile(kSceneFile);

    // Behind the controls: a click beside them hides the full-screen warning.
    mOutsideBlocker = boost::make_shared<ButtonEx>(0, this);
    mOutsideBlocker->SetBounds(0, 0, width, height);
    mOutsideBlocker->SetVisible(false);
    mOutsideBlocker->SetHitWhenHidden(false);
    mOutsideBlocker->SetOnClick([this] { ShowFullscreenWarning(false); });
    AddControl(*mOutsideBlocker);

    mMusicSlider = MakeSlider(kMusicVolumeId, "_root.musicVolumeSlider", app ? app->GetMusicVolume() : 1.0f);
    mSfxSlider = MakeSlider(kSfxVolumeId, "_root.soundVolumeSlider", app ? app->GetSfxVolume() : 1.0f);
    mCustomCursorBox = MakeCheckbox(kCustomCursorId, "_root.cursorCheckbox");
    if (mCustomCursorBox)
        mCustomCursorBox->SetChecked(app && app->GetCustomCursorsEnabled(), false);
    mFullscreenBox = MakeCheckbox(kFullscreenId, "_root.fullscreenCheckbox");
    // The second argument true lets the box report to OnCheckbox. The report changes nothing
    // there, because the state shown already matches the current mode.
    if (mFullscreenBox)
        mFullscreenBox->SetChecked(!(app && app->IsWindowed()), true);

    // Where the game cannot run in a window the full-screen box shows as disabled.
    if (app && !app->IsWindowedAllowed()) {
        if (const ClipPtr disabled = mScene->GetClip("_root.FullscreenDisable"))
            disabled->SetVisible(true);
    }

    mCloseButton = boost::make_shared<ButtonEx>(kCloseId, this);
    Image* closeImage = FindResourceImage("IMAGE_GUI_IGM_EXIT");
    mCloseButton->SetImages(closeImage, FindResourceImage("IMAGE_GUI_IGM_EXIT_O"),
                            FindResourceImage("IMAGE_GUI_IGM_EXIT_P"));
    if (closeImage != nullptr)
        mCloseButton->SetBounds(0, 0, closeImage->GetWidth(), closeImage->GetHeight());
    mCloseButton->SetUseHitMask(true);
    mCloseButton->SetOnClick([this] { OnClose(); });
    // The button stays hidden as a widget and is handed to the exit clip as content below. Since
    // it is never made visible, SetVisible turns its clicks on and off through SetHitWhenHidden.
    mCloseButton->SetVisible(false);
    mCloseButton->SetHitWhenHidden(false);
    mCloseButton->SetOnMouseEnter([this] { PlaySound(kOptionsOverSound); });
    mCloseButton->SetGuiLayer(true);
    AddControl(*mCloseButton);
    if (const ClipPtr exit = mScene->GetClip("_root.exit")) {
        exit->SetContent(boost::make_shared<TWidgetControler>(mCloseButton));
        exit->SetVisible(true);
    }
    mShown = true;
}

void SettingsDialog::Update()
{
    Widget::Update();
    MarkDirty();
}

void SettingsDialog::Draw(Graphics& g)
{
    mScene->Draw(g);
}

void SettingsDialog::ShowApplicationSettings()
{
    BrioAppBase* app = App();
    if (!app)
        return;
    if (mCustomCursorBox)
        mCustomCursorBox->SetChecked(app->GetCustomCursorsEnabled(), false);
    if (mFullscreenBox)
        mFullscreenBox->SetChecked(!app->IsWindowed(), false);
    if (mMusicSlider)
        mMusicSlider->SetValue(app->GetMusicVolume());
    if (mSfxSlider)
        mSfxSlider->SetValue(app->GetSfxVolume());
}

// Shows or hides the dialog together with its controls, which are children of the manager and so
// are handled one by one.
void SettingsDialog::SetVisible(bool show)
{
    Widget::SetVisible(show);
    // Nothing to forward before the first Build. The close button is made after the blocker, so
    // once it exists the blocker can be used without a check.
    if (!mCloseButton)
        return;
    mOutsideBlocker->SetHitWhenHidden(show);
    mCloseButton->SetHitWhenHidden(show);
    for (Widget* control : {static_cast<Widget*>(mMusicSlider.get()), static_cast<Widget*>(mSfxSlider.get()),
                            static_cast<Widget*>(mCustomCursorBox.get()), static_cast<Widget*>(mFullscreenBox.get())}) {
        if (control != nullptr)
            control->SetVisible(show);
    }
    if (show) {
        ShowApplicationSettings();
        if (WidgetManager* manager = GetManager()) {
            // The order matters: each call puts its control above the previous ones, so the
            // blocker, raised first, ends up behind the rest and does not take their clicks.
            // Controls that are not in this manager are left alone.
            for (Widget* control :
                 {static_cast<Widget*>(mOutsideBlocker.get()), static_cast<Widget*>(mCloseButton.get()),
                  static_cast<Widget*>(mMusicSlider.get()), static_cast<Widget*>(mSfxSlider.get()),
                  static_cast<Widget*>(mCustomCursorBox.get()), static_cast<Widget*>(mFullscreenBox.get())}) {
                if (control != nullptr && control->GetParent() == manager)
                    manager->BringToFront(control);
            }
        }
        ShowApplicationSettings();
        BrioAppBase* app = App();
        // This report reaches OnCheckbox before mShown is set below, so opening a hidden dialog
        // makes no click sound.
        if (mFullscreenBox && app)
            mFullscreenBox->SetChecked(!app->IsWindowed(), true);
        ShowFullscreenWarning(false);
    }
    mShown = show;
}

void SettingsDialog::OnSliderValue(int id, double fraction, double /*value*/)
{
    BrioAppBase* app = App();
    if (!app)
        return;
    const float volume = static_cast<float>(fraction);
    switch (id) {
    case kMasterVolumeId:
        app->SetMasterVolume(volume);
        break;
    case kMusicVolumeId:
        app->SetMusicVolume(volume);
        break;
    case kSfxVolumeId:
        app->SetSfxVolume(volume);
        break;
    default:
        break;
    }
}

void SettingsDialog::OnSliderReleased(int id)
{
    // A sample of the new sound-effect volume.
    if (id == kSfxVolumeId)
        PlaySound(kOptionsClickSound);
}

// Handles both a user's click and the reports caused by SetChecked with true. Only the sound
// depends on mShown; the setting itself is always processed.
void SettingsDialog::OnCheckbox(int id, bool ticked)
{
    if (mShown)
        PlaySound(kOptionsClickSound);
    BrioAppBase* app = App();
    if (!app)
        return;
    // ticked asks for full screen, so the request is a change only when it equals IsWindowed.
    // Windowed and ticked (true, true) goes on to switch, and so does full screen and unticked
    // (false, false). Windowed and unticked (false, true) returns.
    if (id == kFullscreenId) {
        // Only a request that changes the mode.
        if (ticked != app->IsWindowed())
            return;
        // Leaving full screen is refused where windows are not allowed. The tick is put back with
        // false, so the correction does not call this method again.
        if (!ticked && !app->IsWindowedAllowed()) {
            if (mFullscreenBox)
                mFullscreenBox->SetChecked(true, false);
            ShowFullscreenWarning(true);
            return;
        }
        // The main loop switches on its next pass.
        app->SetFullscreen(ticked);
    } else if (id == kCustomCursorId) {
        app->SetCustomCursorsEnabled(ticked);
    }
}

// The dialog is hidden before the callback runs, so the owner may show it again from there. The
// callback is called through a copy, which stays valid if the owner replaces mOnClose meanwhile,
// and it is kept for later closings.
void SettingsDialog::OnClose()
{
    PlaySound(kOptionsClickSound);
    SetVisible(false);
    if (!mOnClose.empty()) {
        const boost::function<void()> onClose = mOnClose;
        onClose();
    }
}

void SettingsDialog::ShowFullscreenWarning(bool show)
{
    if (const ClipPtr warning = mScene->GetClip(kWarningClip))
        warning->SetVisible(show);
}

} // namespace Brio
