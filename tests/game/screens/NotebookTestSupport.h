#pragma once

// The world of a journal test: the game core tests' application, recording HUD and current
// player "Anna"; a chapter table of three chapters (A and B; C and D1; E1) lent to the
// application as its notebook; a renderer that knows the pictures of a small resource list
// (images, sketches, fonts and the page sound); a zoom manager; a journal scene served from
// memory whose tuning variables a test may change; and a widget manager the journal joins.
// Time runs in fixed steps of a twentieth of a second.

#include "framework/scene/SceneResources.h"
#include "game/core/CoreTestSupport.h"

#include "framework/input/InputManager.h"
#include "framework/input/ZoomManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/NotebookInfo.h"
#include "game/screens/NotebookScreen.h"
#include "support/ScreenClock.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace BrioTest {

// The journal with a look at the pointing frame of its tutorial texts.
class TestNotebook : public Brio::NotebookScreen {
public:
    // Where the frame points; (-1, -1) while it is hidden.
    Brio::BrioVector2 PointedAt() const;
};

class NotebookTest : public ScreenClock<CoreTest> {
protected:
    static constexpr float kStep = 0.05f;
    // The text fading time of the test scene.
    static constexpr float kFadeTime = 0.2f;

    NotebookTest();
    ~NotebookTest() override;

    // The scene text with the variables; a variable given "" is left out. Unnamed variables
    // keep the test scene's values.
    static std::string SceneText(const std::map<std::string, std::string>& variables = {});
    void UseScene(const std::string& text);

    // Straight into the profile, as the game screens write them.
    void AddNote(int type, const std::string& location, const std::string& name, const std::wstring& content);
    void Discover(const std::string& location);
    // The tutorial counts as seen.
    void SkipTutorial();

    // A new journal joins the widget manager and runs until its scene is built (or it gave up).
    TestNotebook& Open();
    // The journal's messages closed by a click, as the player closes them.
    void CloseMessage();

    // The application's log entries with this start.
    GameLog Entries(const std::string& start) const { return EntriesOf(app.log, start); }
    // How many times the page sound was played.
    int PageSounds() const;
    Brio::Scene& Scene() const { return *journal->GetSubGame().scene; }
    Brio::BrioVector2 ClipAt(const std::string& path) const;
    // The alpha of the picture's fader at the clip, -1 without one.
    float ImageAlpha(const std::string& path) const;
    bool ImageVisible(const std::string& path) const;

    MemoryFiles files;
    const std::shared_ptr<PictureRenderer> renderer = std::make_shared<PictureRenderer>();
    const std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    const std::shared_ptr<Brio::WinZoomManager> zoom = std::make_shared<Brio::WinZoomManager>();
    const std::shared_ptr<Brio::WidgetManager> manager = std::make_shared<Brio::WidgetManager>(nullptr);
    const std::shared_ptr<Brio::InputManager> input = std::make_shared<Brio::InputManager>();
    Brio::NotebookInfo notebook;
    int pageSoundId = -1;
    std::unique_ptr<TestNotebook> journal;

private:
    Brio::WidgetContainer& Stepped() override { return *journal; }
};

} // namespace BrioTest
