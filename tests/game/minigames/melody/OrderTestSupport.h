#pragma once

// The world of a melody test: the game core tests' application, recording HUD and current
// player "Anna"; a resource list of the melody's sounds, pictures and particle effects; a
// melody scene served from memory whose variables a test may change; a zoom and a widget
// manager the screen joins. Time runs in steps of a sixteenth of a second, which sums every
// pause of the tests without rounding.

#include "framework/scene/SceneResources.h"
#include "game/core/CoreTestSupport.h"

#include "framework/input/InputManager.h"
#include "framework/input/ZoomManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/minigames/melody/OrderGame.h"
#include "support/ScreenClock.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace BrioTest {

class OrderGameTest : public ScreenClock<CoreTest> {
protected:
    static constexpr float kStep = 1.0f / 16.0f;

    OrderGameTest();
    ~OrderGameTest() override;

    // The scene with the variables: the test scene's (no melody, the default tuning) replaced or
    // added by these; a variable given "" is left out.
    static std::string SceneText(const std::map<std::string, std::string>& variables = {});
    void UseScene(const std::string& text);
    // The tutorial counts as seen.
    void SkipTutorial();

    // A new screen made for the current profile, joining the manager and run until it is set up.
    Brio::TH1OrderGame& Open();
    // The screen leaves the manager, as a close or the location does.
    void Leave();
    // A frame also collects the notes struck in it.
    void Step() override;
    // Until the screen takes clicks; false when it stays busy for a minute.
    bool RunUntilReady();
    // Each note sounded (the stalactite, 0-based) with the game time it sounded at, from the
    // screen's opening on; a note struck since the last step counts at the current time.
    struct Strike {
        int index;
        float time;
    };
    const std::vector<Strike>& Strikes();
    // Plays the current melody back, note by note, once the screen takes clicks.
    void RepeatMelody();
    int Plays(const std::string& soundId) const;
    int StatsEvents(const std::string& event) const;
    Brio::ClipPtr Clip(const std::string& path) const;

    MemoryFiles files;
    const std::shared_ptr<PictureRenderer> renderer = std::make_shared<PictureRenderer>();
    const std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    const std::shared_ptr<Brio::WinZoomManager> zoom = std::make_shared<Brio::WinZoomManager>();
    const std::shared_ptr<Brio::WidgetManager> manager = std::make_shared<Brio::WidgetManager>(nullptr);
    const std::shared_ptr<Brio::InputManager> input = std::make_shared<Brio::InputManager>();
    std::unique_ptr<Brio::TH1OrderGame> game;
    // The results: the stages' values, and the kinds of the others.
    std::vector<int> stageCalls;
    std::vector<Brio::sMinigameResult::eKind> endCalls;
    float time = 0.0f;

private:
    Brio::WidgetContainer& Stepped() override { return *game; }
    // The sounds of the log not looked at yet become strikes.
    void CollectStrikes();

    std::map<int, int> mNoteOfSound;
    std::size_t mLogSeen = 0;
    std::vector<Strike> mStrikes;
};

} // namespace BrioTest
