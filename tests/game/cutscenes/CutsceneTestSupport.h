#pragma once

// The world of a cutscene test: the game core tests' application, recording HUD and current
// player; a renderer that records draws and knows the pictures of a small resource list
// (images, a cell strip, a font and a sound); music that records its play lists; a zoom
// manager; scripts and scenes served from memory; and a widget manager fed with the mouse as
// the main loop feeds it. Time runs in fixed steps of a quarter second.

#include "framework/scene/SceneResources.h"
#include "game/core/CoreTestSupport.h"

#include "framework/input/InputManager.h"
#include "framework/input/ZoomManager.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "game/cutscenes/Cutscene.h"

#include <memory>
#include <string>
#include <vector>

namespace BrioTest {

class RecordingMusic : public Brio::MusicInterface {
public:
    void SelectPlayList(const std::string& name) override { playLists.push_back(name); }

    std::vector<std::string> playLists;
};

class CutsceneTest : public CoreTest {
protected:
    static constexpr float kStep = 0.25f;
    static constexpr const char* kScriptPath = "properties/Cutscenes/Test.xml";
    static constexpr const char* kScenePath = "properties/SceneCutscene.xml";
    // A scene with the skip button's description and clip, the click-to-continue clip and no
    // zoom variables.
    static const char* const kScene;

    CutsceneTest();
    ~CutsceneTest() override;

    // The script's text wrapped in its root element and a cutscene over it and the scene,
    // kept by the fixture; nothing is read yet.
    Brio::Cutscene& MakeCutscene(const std::string& body, const std::string& scene = kScene);
    // Added to the widget manager; the first step runs its Setup, so the clock starts at 0.
    void Begin(Brio::Cutscene& cutscene);
    // Steps of kStep until the seconds have passed.
    void Run(Brio::Cutscene& cutscene, float seconds);
    void Step(Brio::Cutscene& cutscene);
    // The mouse through the input manager, as the main loop gives it.
    void Click(float x, float y);
    void MoveMouse(float x, float y);
    // The alpha of the fader of the image of the current frame's element i.
    float ImageAlpha(const Brio::Cutscene& cutscene, std::size_t element) const;
    // The application's log entries with this start.
    GameLog Entries(const std::string& start) const { return EntriesOf(app.log, start); }

    MemoryFiles files;
    const std::shared_ptr<PictureRenderer> renderer = std::make_shared<PictureRenderer>();
    const std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    const std::shared_ptr<RecordingMusic> music = std::make_shared<RecordingMusic>();
    const std::shared_ptr<Brio::WinZoomManager> zoom = std::make_shared<Brio::WinZoomManager>();
    const std::shared_ptr<Brio::WidgetManager> manager = std::make_shared<Brio::WidgetManager>(nullptr);
    const std::shared_ptr<Brio::InputManager> input = std::make_shared<Brio::InputManager>();
    std::vector<std::unique_ptr<Brio::Cutscene>> cutscenes;
};

} // namespace BrioTest
