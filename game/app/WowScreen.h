#pragma once
// The intro: the screen that plays the main menu's intro cutscene once loading is done, then
// hands over to the main menu it made when it started.

#include "framework/widgets/Widget.h"

#include <memory>

namespace Brio {

class Cutscene;
class GameApp;
class TMenuScreen;

class WowScreen : public Widget {
public:
    static constexpr const char* kIntroScript = "properties\\CutsceneMainMenu.xml";
    static constexpr const char* kIntroScene = "properties\\SceneCutscene.xml";
    static constexpr const char* kGroup = "WowScreen";
    static constexpr const char* kEnterSound = "SOUND_LOAD_SCR_GAME_ENTER";
    // Seconds before the music's next step.
    static constexpr float kMusicDelay = 2.0f;

    explicit WowScreen(GameApp* app);
    ~WowScreen() override;

    // The intro cutscene and the menu are made, and the cutscene starts.
    void OnAddedToManager(WidgetManager* manager) override;
    // The cutscene goes.
    void OnRemovedFromManager(WidgetManager* manager) override;
    // The cutscene runs on while it plays.
    void UpdateTime(float dt) override;
    void Draw(Graphics& g) override;

    // The end of the intro: its group goes, the menu comes on top and the intro leaves the
    // stack. An end inside the intro's own start (a script without frames) is run from the
    // application's queue instead, outside the push that added the intro.
    void OnIntroEnd();

    const std::shared_ptr<Cutscene>& GetIntro() const { return mIntro; }
    const std::shared_ptr<TMenuScreen>& GetMenu() const { return mMenu; }
    bool HasEnded() const { return mEnded; }

private:
    GameApp* mApp;
    std::shared_ptr<Cutscene> mIntro;
    std::shared_ptr<TMenuScreen> mMenu;
    bool mStarting = false;
    bool mEnded = false;
};

} // namespace Brio
