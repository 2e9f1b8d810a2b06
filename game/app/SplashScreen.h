#pragma once
// The first screen: the images of the splash list one after another, each over its own
// background colour, revealed from black, held and hidden to black again; then the start-up
// goes on (GameApp::OnSplashesDone). Everything runs on the screen's timed commands; keys and
// clicks change nothing.

#include "framework/graphics/Color.h"
#include "game/app/SplashList.h"
#include "game/base/GameBaseWidget.h"

#include <memory>

#include <boost/shared_ptr.hpp>

namespace Brio {

class GameApp;
class Image;
class TTransformTree;

class TSplashScreen : public TGameBaseWidget {
public:
    static constexpr const char* kListFile = "Splashscreen.xml";
    // The image every fade to and from black stretches over the screen.
    static constexpr const char* kBlackImage = "IMAGE_BLACK_PIXEL";
    // Seconds between the end of one splash and the start of the next.
    static constexpr float kGap = 0.02f;

    explicit TSplashScreen(GameApp* app);
    ~TSplashScreen() override;

    // Reads the list and schedules every splash and the end, once.
    void OnAddedToManager(WidgetManager* manager) override;
    void Update() override;
    // The background colour over the whole screen, the image, then the black overlays.
    void Draw(Graphics& g) override;
    void KeyDown(int /*key*/) override {}

    // The entry's image, colour and place, revealed from black at once; hidden to black after
    // its fade-in and stay.
    void ShowSplash(const SplashEntry& entry);
    // A black overlay over the screen: with fadeIn 0 opaque at once, then fading out over
    // fadeOut; with fadeOut 0 fading in over fadeIn and staying until the next splash.
    void FadeOverlay(float fadeIn, float fadeOut);

    const std::shared_ptr<Image>& GetImage() const { return mImage; }
    const Color& GetBackground() const { return mBackground; }
    int GetImageX() const { return mX; }
    int GetImageY() const { return mY; }
    // Seconds from the reading of the list to the end step.
    float GetScheduleEnd() const { return mScheduleEnd; }
    const boost::shared_ptr<TTransformTree>& GetOverlays() const { return mRoot; }
    bool HasEnded() const { return mEnded; }

private:
    // The screen leaves the stack and the start-up goes on.
    void End();

    std::shared_ptr<Image> mImage;
    Color mBackground;
    int mX = 0;
    int mY = 0;
    boost::shared_ptr<TTransformTree> mRoot;
    float mScheduleEnd = 0.0f;
    GameApp* mApp;
    bool mScheduled = false;
    bool mEnded = false;
};

} // namespace Brio
