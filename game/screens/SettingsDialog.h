#pragma once
// The options dialog: a full-screen widget with the music and sound-effect volume sliders,
// the custom-cursor and full-screen check boxes and a close button, laid out by its scene.
// Every change goes to the application at once; the dialog saves nothing. Its owner adds it
// to the widget manager, hides it, shows it on demand and may hear its closing.

#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/Widget.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class BrioAppBase;
class Scene;

class SettingsDialog : public Widget, public SliderListener, public CheckboxListener, public ButtonListener {
public:
    static constexpr const char* kSceneFile = "properties/SceneOptions.xml";
    // Control ids, as the listener operations receive them.
    static constexpr int kMasterVolumeId = 5500;
    static constexpr int kMusicVolumeId = 5501;
    static constexpr int kSfxVolumeId = 5502;
    static constexpr int kCustomCursorId = 5505;
    static constexpr int kFullscreenId = 5506;
    static constexpr int kCloseId = 121212;

    SettingsDialog();
    ~SettingsDialog() override;

    // The container's behaviour, then Build.
    void OnAddedToManager(WidgetManager* manager) override;
    void OnRemovedFromManager(WidgetManager* manager) override;
    void Update() override;
    // The scene; the controls draw themselves.
    void Draw(Graphics& g) override;
    // Opening sets every control from the application and brings the controls to the front;
    // closing hides them. The controls take clicks only while the dialog is shown.
    void SetVisible(bool show) override;
    // Clicks on the dialog's own area go no further.
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDown(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/) override {}
    void MouseUp(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/) override {}
    // Loads the scene and makes the controls over its clips; a control whose clip is missing
    // is not made (reported).
    virtual void Build();

    // Runs after the close button hid the dialog.
    void SetCloseCallback(boost::function<void()> callback) { mOnClose = std::move(callback); }

    // A volume changes while its thumb moves: fraction 0 to 1, value 0 to 100.
    void OnSliderValue(int id, double fraction, double value);
    // Releasing the sound slider plays a click at the new volume.
    void OnSliderReleased(int id);
    void OnCheckbox(int id, bool ticked);
    void OnClose();
    void ShowFullscreenWarning(bool show);

    // SliderListener, CheckboxListener and ButtonListener; the buttons work through their own
    // callbacks.
    void SliderVal(int id, double value, double scaledValue) override { OnSliderValue(id, value, scaledValue); }
    void SliderReleased(int id) override { OnSliderReleased(id); }
    void CheckboxChecked(int id, bool checked) override { OnCheckbox(id, checked); }
    void ButtonDepress(int /*id*/, int /*button*/) override {}

    bool IsShown() const { return mShown; }
    const boost::shared_ptr<Scene>& GetScene() const { return mScene; }
    // Null before Build, or when the scene lacks the control's clip.
    Slider* GetMusicSlider() const { return mMusicSlider.get(); }
    Slider* GetSfxSlider() const { return mSfxSlider.get(); }
    Checkbox* GetCustomCursorBox() const { return mCustomCursorBox.get(); }
    Checkbox* GetFullscreenBox() const { return mFullscreenBox.get(); }
    ButtonEx* GetCloseButton() const { return mCloseButton.get(); }

private:
    BrioAppBase* App() const;
    void PlaySound(const char* id);
    boost::shared_ptr<Slider> MakeSlider(int id, const char* clipPath, float volume);
    boost::shared_ptr<Checkbox> MakeCheckbox(int id, const char* clipPath);
    // Adds a control in front of the dialog; it leaves the manager with the dialog.
    void AddControl(Widget& control);
    // The application's settings shown by the controls, without telling the dialog.
    void ShowApplicationSettings();

    boost::shared_ptr<Slider> mSfxSlider;
    boost::shared_ptr<Slider> mMusicSlider;
    boost::shared_ptr<Checkbox> mCustomCursorBox;
    boost::shared_ptr<Checkbox> mFullscreenBox;
    boost::shared_ptr<ButtonEx> mCloseButton;
    boost::shared_ptr<ButtonEx> mOutsideBlocker;
    boost::shared_ptr<Scene> mScene;
    boost::function<void()> mOnClose;
    bool mShown = false;
};

} // namespace Brio
