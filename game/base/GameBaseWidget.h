#pragma once
// The base widget of every game screen: the screen's timed commands and particle effects, its
// paused flag, the font of the buttons it makes, the full-screen fade overlay, the standard
// button ids, the close protocol's hooks and the starters of saved animations.

#include "framework/graphics/BrioMath.h"
#include "framework/particles/ParticleManager.h"
#include "framework/scene/Command.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/Widget.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace boost::archive {
class binary_oarchive;
} // namespace boost::archive

namespace Brio {

class BoundedIArchive;
class ButtonWidget;
class Clip;
class Font;
class IGameApp;
class Image;
class TFader;
class TFaderInf;
class TTransform;
class TTransformTree;
class TWidgetFader;
class noxParticleSystem;

class TGameBaseWidget : public Widget, public ButtonListener, public ScrollListener {
public:
    using CommandPtr = boost::shared_ptr<TCommand>;

    // Standard button ids.
    static constexpr int kStartButton = 10001;
    static constexpr int kExitButton = 10002;
    static constexpr int kEscapeButton = 10003;
    static constexpr int kEscapeKey = 27;

    // The application is not owned and may be null.
    explicit TGameBaseWidget(IGameApp* app);
    ~TGameBaseWidget() override;

    // The children join the manager; then, with an overlay image set, the overlay joins it too:
    // opaque, disabled, over the whole game area, leaving the manager with the screen.
    void OnAddedToManager(WidgetManager* manager) override;
    void Update() override {}
    // Unless paused, the commands and then the particles advance by dt.
    void UpdateTime(float dt) override;
    // Escape is button id 10003; other keys do nothing.
    void KeyDown(int key) override;
    // 10001 StartScreen, 10002 ExitToMenu, 10003 OnEscape.
    void ButtonDepress(int id, int button) override;

    // Drops every particle system of the screen.
    virtual void ClearScene();
    virtual void DrawParticles(Graphics& g);
    // What button 10001 does; runs with the start flag set.
    virtual void StartScreen() {}
    // The close operation of the screen: BeforeClose, then the screen's removal from the
    // application after GetFadeTime seconds (AddDelayedCall).
    virtual void DoClose() {}
    // Button 10002: the close operation, with the exit flag set while it runs.
    virtual void ExitToMenu();
    virtual void OnEscape() {}
    // A button whose listener is this screen, with the screen's font and the label; an image
    // sizes it at (0, 0). It joins the container (the screen's manager when null) and leaves
    // the manager with the screen, which keeps it.
    virtual std::shared_ptr<ButtonWidget> CreateButton(WidgetContainer* container, const std::wstring& label,
                                                       Image* image, int id);
    // Seconds a close waits before the screen goes.
    virtual float GetFadeTime() { return 0.0f; }
    // The hook every close runs first.
    virtual void BeforeClose() {}
    // The overlay's reveal is under way.
    virtual bool IsOverlayFading() const;

    // The callback once, after the delay.
    CommandPtr AddDelayedCall(boost::function<void()> callback, float delay);
    // A copy of the particle resource's template started in the screen's particle manager at
    // (x, y); a system not drawn is still stepped (its owner draws it). Empty when the manager
    // is full, and (reported with the id) when the resource is unknown.
    std::shared_ptr<noxParticleSystem> SpawnParticles(const std::string& id, float x, float y, bool drawn);
    // The same after the delay; not kept by a save.
    void SpawnParticlesDelayed(const std::string& id, float x, float y, float delay, bool drawn);

    // The font of the buttons the screen makes; not owned.
    void SetFont(Font* font) { mFont = font; }
    Font* GetFont() const { return mFont; }
    // The overlay's image, set before the screen joins the manager; null: no overlay.
    void SetOverlayImage(Image* image) { mOverlayImage = image; }
    Image* GetOverlayImage() const { return mOverlayImage; }
    // Empty until the screen first joined the manager with an overlay image.
    const boost::shared_ptr<TWidgetFader>& GetOverlay() const { return mOverlay; }
    // The overlay above every other widget of its container.
    void BringFaderToFront();
    // The overlay disabled, hidden and transparent.
    void HideOverlay();
    // The overlay shown from its alpha at 2.5 a second down to transparent, in 0.4 s of unpaused
    // updates (not saved; a clear of the commands or a load leaves it running), then hidden and
    // disabled.
    void RevealFromOverlay();
    // The overlay, opaque since the screen came on, fades out on the screen's built scene:
    // RevealFromOverlay when it shows and no reveal runs yet; clicks pass through it to the
    // scene meanwhile, as they did while it was opaque.
    void RevealBuiltScene();

    // Animations of a transform (a new one when empty) by rate x elapsed time, for the time
    // after the delay, driven by a registered controller; with save set the command and its
    // controller are written with the screen's save and go on after a load. Units, degrees and
    // scale per second.
    CommandPtr MoveTo(boost::shared_ptr<TTransform> transform, float vx, float vy, float time, float delay,
                      bool save);
    CommandPtr RotateTo(boost::shared_ptr<TTransform> transform, float degreesPerSecond, float time, float delay,
                        bool save);
    CommandPtr ScaleTo(boost::shared_ptr<TTransform> transform, float rate, float time, float delay, bool save);
    CommandPtr ScaleTo(boost::shared_ptr<TTransform> transform, float rateX, float rateY, float time, float delay,
                       bool save);

    // A fader over the image (none for an unknown id) from alpha 0: up to alphaIn over fadeIn
    // seconds (at once when fadeIn <= 0), then after stay seconds down by alphaOut over
    // fadeOut seconds (never when fadeOut <= 0). With a parent or an out pointer a new node
    // carries it; a node under a parent leaves it when the last fade ends. Not saved.
    boost::shared_ptr<TFader> ShowFadingImage(const std::string& imageId, float fadeIn, float fadeOut, float stay,
                                              float alphaIn, float alphaOut,
                                              const boost::shared_ptr<TTransformTree>& parent,
                                              boost::shared_ptr<TTransformTree>* node = nullptr);
    // A self-repeating fader over the image between maxAlpha (clamped to 0..1) and maxAlpha -
    // amplitude, waiting after each fade, the fades at least 0.001 s; placed like
    // ShowFadingImage.
    boost::shared_ptr<TFaderInf> ShowPulsingImage(const std::string& imageId, float fadeIn, float fadeOut,
                                                  float maxAlpha, float amplitude, float wait, bool startFadingIn,
                                                  const boost::shared_ptr<TTransformTree>& parent,
                                                  boost::shared_ptr<TTransformTree>* node = nullptr);
    // An outer clip at a turned towards b holding the image, scaled to span from a to b.
    boost::shared_ptr<Clip> CreateStretchedImage(const std::string& imageId, const BrioVector2& a,
                                                 const BrioVector2& b);

    IGameApp* GetGameApp() const { return mGameApp; }
    TCommandManager& GetCommandManager() { return mCommands; }
    noxParticleManager* GetParticleManager() const { return mParticles.get(); }
    bool IsPaused() const { return mPaused; }
    void SetPaused(bool paused) { mPaused = paused; }
    // Set while the HUD shows a trophy or dialog notice.
    bool IsNoticeShown() const { return mNoticeShown; }
    void SetNoticeShown(bool shown) { mNoticeShown = shown; }
    // Set while the handler of button 10001 runs.
    bool IsStarting() const { return mStarting; }
    // Set while the handler of button 10002 runs.
    bool IsExiting() const { return mExiting; }

    // The part of a saved game: three flags (paused, starting, exiting), then the command
    // lists. The load clears the commands first.
    void SaveBasePart(boost::archive::binary_oarchive& ar) const;
    void LoadBasePart(BoundedIArchive& ar);

private:
    // The overlay's reveal stepped on by the elapsed seconds.
    void UpdateReveal(float dt);

    // Into the container's children and the widgets that leave the manager with the screen,
    // once.
    void AddTrackedOnce(Widget* widget, WidgetContainer* container);

    IGameApp* mGameApp;
    Font* mFont = nullptr;
    Image* mOverlayImage = nullptr;
    bool mPaused = false;
    boost::shared_ptr<TWidgetFader> mOverlay;
    bool mStarting = false;
    bool mExiting = false;
    bool mNoticeShown = false;
    TCommandManager mCommands;
    std::shared_ptr<noxParticleManager> mParticles;
    // Seconds the overlay's reveal still runs.
    float mRevealLeft = 0.0f;
    // The widgets CreateButton made.
    std::vector<std::shared_ptr<Widget>> mMadeWidgets;
};

// A stand-alone system of the particle resource, fired at (x, y); no manager owns it. Empty
// when the resource is unknown.
std::shared_ptr<noxParticleSystem> CreateParticleSystem(const std::string& id, float x, float y);

// The callback becomes the widget's on-click callback (run when the left button goes down on
// it); the widget is handed back.
template <class W>
std::shared_ptr<W> SetOnClick(std::shared_ptr<W> widget, boost::function<void()> callback)
{
    if (widget)
        widget->mOnPress = [callback = std::move(callback)](Widget&) {
            if (callback)
                callback();
        };
    return widget;
}

} // namespace Brio
