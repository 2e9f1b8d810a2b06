#pragma once
// The loading screen: while resource groups load, a background and a progress bar cut to the
// share loaded. Its title form, shown at start-up, first shows the logo for more than three
// seconds (a click ends that sooner); the bar then starts empty and is full when the loading
// is. The in-game form shows the bar at once.

#include "framework/widgets/Widget.h"

namespace Brio {

class GameApp;
class Image;

class LoadingScreen : public Widget {
public:
    // Seconds the title form's logo stays at least.
    static constexpr float kLogoTime = 3.0f;
    // The top of the bar.
    static constexpr float kBarY = 520.0f;

    LoadingScreen(GameApp* app, bool titleForm);

    // The logo's time, the choice of the loading images, and the bar's share.
    void UpdateTime(float dt) override;
    void Draw(Graphics& g) override;
    using Widget::MouseUp;
    // A release anywhere ends the logo's time at the next update.
    void MouseUp(int x, int y) override;

    bool IsTitleForm() const { return mTitleForm; }
    bool AreImagesChosen() const { return mImagesChosen; }
    // The bar's share shown, 0 to 1: it never goes back, and stays while no group loads.
    float GetShownFill() const { return mFill; }
    Image* GetBackground() const { return mBackground; }
    Image* GetBar() const { return mBar; }
    Image* GetBarBorder() const { return mBarBorder; }

private:
    float Progress() const;
    // The bar from now on shows the progress still to come: empty now, full at the end.
    void ChooseLoadingImages();

    GameApp* mApp;
    bool mTitleForm;
    float mElapsed = 0.0f;
    float mBarScale = 1.0f;
    float mBarOffset = 0.0f;
    bool mImagesChosen = false;
    float mFill = 0.0f;
    Image* mBackground = nullptr;
    Image* mBar = nullptr;
    Image* mBarBorder = nullptr;
};

} // namespace Brio
