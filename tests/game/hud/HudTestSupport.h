#pragma once

// The world of a HUD test: the game core tests' application and current player, the HUD maker
// of the game, a resource list with the HUD's images, sounds and font, the HUD scene
// "properties\Menu.xml" and the options scene served from memory, and a game screen in a
// widget manager whose HUD and overlays are the game's own. Time runs in fixed steps.

#include "framework/scene/SceneResources.h"
#include "game/core/CoreTestSupport.h"

#include "framework/input/ZoomManager.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/WidgetManager.h"
#include "game/hud/MenuWidget.h"

#include <memory>
#include <string>
#include <vector>

namespace BrioTest {

// A game screen that writes down the ids its buttons send and what the HUD asks of it.
class HudScreen : public TestScreen {
public:
    const char* GetClassName() const override { return "HudScreen"; }
    void ButtonDepress(int id, int button) override
    {
        buttonIds.push_back(id);
        TestScreen::ButtonDepress(id, button);
    }
    bool RequestHint() override
    {
        ++hints;
        return hintAnswer;
    }
    void ShowHelp() override { ++helps; }
    void ReturnHeldItem() override { ++heldItemReturns; }
    void SkipMinigame() override { ++skips; }
    void ExitMinigame() override
    {
        ++exits;
        GamesBase::ExitMinigame();
    }

    Brio::TMenuWidget& Hud() const { return static_cast<Brio::TMenuWidget&>(*GetHud()); }
    // The close-ups' pointing hint.
    const Brio::PointingHint* GetPointer() const { return mHintBox2.get(); }

    std::vector<int> buttonIds;
    int hints = 0;
    bool hintAnswer = true;
    int helps = 0;
    int heldItemReturns = 0;
    int skips = 0;
    int exits = 0;
};

class HudTest : public CoreTest {
protected:
    static constexpr float kStep = 0.1f;
    // Every clip the HUD places a button on or shows, hides, animates or links.
    static const char* const kMenuScene;
    // The minigame panel's clips of the HUD scene: the two panels, the thirteen rings of each
    // kind and the twelve pieces of each change (images of four cells), the bar (an image 500
    // pixels wide) and the two minigame buttons' clips.
    static std::string PanelClips();

    HudTest();
    ~HudTest() override;

    // A screen in the widget manager with its HUD built, kept by the fixture.
    HudScreen& MakeScreen();
    void Step(HudScreen& screen, int steps = 1);
    void Run(HudScreen& screen, float seconds);

    // A widget the player can reach: in the widget manager, enabled, and taking the mouse.
    static bool TakesMouse(const Brio::Widget& widget);
    // A left click on the button, as the widget manager hands it over; fails when the button
    // does not take the mouse.
    static void Click(Brio::ButtonEx& button);
    // How often the sound of the id was played.
    int Played(const std::string& soundId) const;
    // Whether the clip of the HUD scene is shown: its own flag, and its image's for an image,
    // its running for a fader.
    static bool Shown(const Brio::TMenuWidget& hud, const std::string& path);

    MemoryFiles files;
    const std::shared_ptr<PictureRenderer> renderer = std::make_shared<PictureRenderer>();
    const std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    const std::shared_ptr<Brio::WinZoomManager> zoom = std::make_shared<Brio::WinZoomManager>();
    const std::shared_ptr<Brio::WidgetManager> manager = std::make_shared<Brio::WidgetManager>(nullptr);
    std::vector<std::unique_ptr<HudScreen>> screens;
};

} // namespace BrioTest
