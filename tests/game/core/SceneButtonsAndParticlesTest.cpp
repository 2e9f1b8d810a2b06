// The screen's scene buttons and particle effects, and the calls its own commands hold across
// a save and a load.
#include "CoreTestSupport.h"
#include "HintTestSupport.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/scene/Fader.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Path.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/WidgetManager.h"

#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

using namespace BrioTest;
using Brio::Scene;

namespace {

// These tests check what a screen attaches to the clips of a scene, namely buttons, particle
// effects and delayed calls, and whether it still works after a save and a load. Scenes are built
// from XML text, and either the scene alone or the whole screen goes through a binary archive in
// memory. For delayed calls the bytes are loaded into a second screen, which is then advanced with
// UpdateTime past the due time, while the result is read from its scene. The count of callbacks
// that could not be matched to a name is shared by the tests, so it is reset just before each save
// it measures.
class ScreenOpsTest : public SparkTest {
protected:
    // A scene with the clips "_root.Door" at (100, 50) and "_root.Exit", and the button
    // description "ExitDef".
    boost::shared_ptr<Scene> ButtonScene()
    {
        // Tests call this more than once to get separate scenes with the same clip names, which
        // shows whether an operation goes by the scene or only by the name.
        return SceneFromText(folder, "Buttons.xml",
                             "<scene><root><clip name=\"Door\" transx=\"100\" transy=\"50\"/><clip name=\"Exit\"/>"
                             "</root><variables><struct name=\"ExitDef\" Context=\"TIP_EXIT\" UseMask=\"false\""
                             " ID=\"42\"/></variables></scene>");
    }
};

// Writes the scene to a byte string and reads it back as a new object, so a caller can compare
// what the archive carried with the original, which stays untouched.
boost::shared_ptr<Scene> SaveAndLoad(const boost::shared_ptr<Scene>& scene)
{
    std::ostringstream out;
    {
        // The archive ends with this block, so it has finished with the stream before the bytes
        // are taken.
        boost::archive::binary_oarchive ar(out);
        ar << scene;
    }
    // The reading archive gets only a pointer and a size, so the string has to stay alive until
    // the load is done.
    const std::string bytes = out.str();
    // Declared before the reading archive, the scope is open for the whole load and closes after
    // the archive is gone.
    Brio::StoredPtrLoadScope fixups;
    Brio::BoundedIArchive ar(bytes.data(), bytes.size());
    boost::shared_ptr<Scene> loaded;
    ar >> loaded;
    return loaded;
}

} // namespace

TEST_F(ScreenOpsTest, ASceneButtonFollowsItsClipAndComesBackAfterALoad)
{
    FixedFont font;
    ScopedHintFont fontScope(&font);
    Brio::WidgetManager manager(nullptr);
    TestScreen screen;
    manager.AddWidget(&screen);
    screen.ShowScene(ButtonScene());
    // The clip is named without \"_root.\" here, while the scene lookup below uses the full path.
    const std::shared_ptr<Brio::ButtonEx> button = screen.CreateSceneButton("Exit", "ExitDef");
    ASSERT_TRUE(button);
    // The id and the hit mask setting come from the ID and UseMask attributes of \"ExitDef\".
    EXPECT_EQ(button->GetId(), 42);
    EXPECT_FALSE(button->GetUseHitMask());
    EXPECT_FALSE(button->IsVisible()) << "the scene draws it";
    // The manager must not draw the button a second time, yet a hidden button still has to take
    // the mouse.
    EXPECT_TRUE(button->GetHitWhenHidden());
    EXPECT_EQ(button->GetParent(), &manager);
    const auto controller = screen.OwnedScene()->GetContentAs<Brio::TWidgetControler>("_root.Exit");
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->GetWidget().get(), button.get());

    // The hovered button shows its tooltip through the screen.
    button->MouseEnter();
    // The cast is unchecked; it relies on the screen's tooltip being a Hint.
    const auto tooltip = std::static_pointer_cast<Brio::Hint>(screen.GetTooltipHint());
    EXPECT_EQ(tooltip->GetTextId(), "TIP_EXIT");
    EXPECT_TRUE(tooltip->IsTimed());
    button->MouseLeave();

    const boost::shared_ptr<Scene> loaded = SaveAndLoad(screen.OwnedScene());
    ASSERT_TRUE(loaded);
    const auto empty = loaded->GetContentAs<Brio::TWidgetControler>("_root.Exit");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->GetWidget()) << "the controller saves only its base";
    screen.ShowScene(loaded);
    // An update of zero length is enough: by its end the loaded controller must have its widget
    // back, without any time passing.
    screen.UpdateTime(0.0f);
    const auto restored = loaded->GetContentAs<Brio::TWidgetControler>("_root.Exit");
    ASSERT_TRUE(restored);
    // It is the same button object as before the save: the screen kept it while the scene was
    // exchanged.
    EXPECT_EQ(restored->GetWidget().get(), button.get());

    // Made again for the same clip (a restart), the new button takes the old one's place; a
    // button on the same clip of another scene stays.
    const std::shared_ptr<Brio::ButtonEx> again = screen.CreateSceneButton("Exit", "ExitDef");
    // The test still holds the old button, so its missing parent can be checked after it was
    // replaced.
    EXPECT_EQ(button->GetParent(), nullptr) << "the old one left the manager";
    const auto other = ButtonScene();
    screen.ShowScene(other);
    const std::shared_ptr<Brio::ButtonEx> onOther = screen.CreateSceneButton("Exit", "ExitDef");
    // Both buttons have the same clip name, but each belongs to its own scene; replacing by name
    // alone would have removed this one.
    EXPECT_EQ(again->GetParent(), &manager);
    EXPECT_EQ(onOther->GetParent(), &manager);

    // Without its clip the button stays visible and unattached.
    const auto loose = screen.CreateSceneButton("Nowhere", "ExitDef");
    EXPECT_TRUE(loose->IsVisible());
    // The manager was given the address of a local screen, which is destroyed before the manager,
    // so it is taken out first.
    manager.RemoveWidget(&screen);
}

TEST_F(ScreenOpsTest, ParticleEffectsGoOnClipsOrFollowThem)
{
    TestScreen screen;
    EXPECT_FALSE(screen.AttachParticleToClip("PARTICLE_SPARK", "_root.Door", nullptr)) << "no scene";
    screen.ShowScene(ButtonScene());
    const auto scene = screen.OwnedScene();

    const auto clip = screen.AttachParticleToClip("PARTICLE_SPARK", "_root.Door", nullptr);
    ASSERT_TRUE(clip);
    const auto controller = scene->GetContentAs<Brio::TParticleControler>("_root.Door");
    ASSERT_TRUE(controller && controller->GetParticleSystem()) << "the effect replaced the clip's content";
    // An unknown effect and, on the next line, an unknown clip both give an empty result.
    EXPECT_FALSE(screen.AttachParticleToClip("PARTICLE_NONE", "_root.Door", nullptr));
    EXPECT_FALSE(screen.AttachParticleToClip("PARTICLE_SPARK", "_root.Nothing", nullptr));

    const auto child = screen.AttachParticleToObject("PARTICLE_SPARK", "_root.Exit");
    ASSERT_TRUE(child);
    // Here the effect gets a new child clip under the named one, instead of taking over the named
    // clip's content.
    EXPECT_EQ(child->GetParent(), scene->GetClip("_root.Exit"));
    EXPECT_EQ(child->GetName(), "");

    const auto spawned = screen.SpawnParticlesAtObject("PARTICLE_SPARK", "_root.Door", true);
    ASSERT_TRUE(spawned);
    EXPECT_TRUE(spawned->IsPaused());
    // A missing object is no failure here, unlike in AttachParticleToClip: the effect is still
    // made.
    EXPECT_TRUE(screen.SpawnParticlesAtObject("PARTICLE_SPARK", "_root.Nothing", false)) << "at (0, 0)";
    screen.ClearScene();
}

TEST_F(ScreenOpsTest, DelayedCallsOfTheScreenSurviveASaveAndALoad)
{
    // Each delayed call, what it does to the live screen's scene, and the check.
    struct Case {
        // The name labels failures and also picks out the one case that needs extra preparation on
        // the live screen.
        const char* name;
        std::function<void(TestScreen&)> start;
        // Asked twice on the live screen's scene: it must be false before the delay has passed and
        // true afterwards.
        std::function<bool(const boost::shared_ptr<Scene>&)> done;
    };
    const auto particlesOnDoor = [](const boost::shared_ptr<Scene>& scene) {
        const auto controller = scene->GetContentAs<Brio::TParticleControler>("_root.Door");
        return controller && controller->GetParticleSystem();
    };
    const Case cases[] = {
        {"EnableImageLater", [](TestScreen& s) { s.EnableImageLater("_root.Door", 1.0f, false); },
         [](const boost::shared_ptr<Scene>& scene) { return !scene->GetClip("_root.Door")->IsVisible(); }},
        {"StartFaderLater", [](TestScreen& s) { s.StartFaderLater("_root.Glow", 1.0f, 0.0f, true); },
         [](const boost::shared_ptr<Scene>& scene) {
             // Looping is the visible sign that the delayed start ran, since the call asks for it
             // with its last argument.
             return scene->GetContentAs<Brio::TFaderInf>("_root.Glow")->IsLooping();
         }},
        {"AttachParticleToClipLater",
         [](TestScreen& s) { s.AttachParticleToClipLater(1.0f, "PARTICLE_SPARK", "_root.Door", {}); },
         particlesOnDoor},
        {"PauseParticleLater",
         [](TestScreen& s) {
             // Pausing needs an effect to act on, so one is attached at once and only the pause is
             // delayed.
             s.AttachParticleToClip("PARTICLE_SPARK", "_root.Door", nullptr);
             s.PauseParticleLater("_root.Door", 1.0f, true);
         },
         [](const boost::shared_ptr<Scene>& scene) {
             const auto controller = scene->GetContentAs<Brio::TParticleControler>("_root.Door");
             // The controller and its system are tested first, so a clip without an effect answers
             // false instead of following a null pointer.
             return controller && controller->GetParticleSystem() && controller->GetParticleSystem()->IsPaused();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestScreen screen;
        screen.ShowScene(MakeScene());
        c.start(screen);
        // Reset right before the save, so that the count covers this case only.
        Brio::ResetUnmatchedCallbackCount();
        const std::string bytes = SaveToBytes(screen);
        EXPECT_EQ(Brio::GetUnmatchedCallbackCount(), 0u) << "saved by name";

        TestScreen live;
        live.ShowScene(MakeScene());
        // The live screen shows a newly made scene without the effect, so the pause would find
        // nothing unless it is attached here too.
        if (std::string(c.name) == "PauseParticleLater")
            live.AttachParticleToClip("PARTICLE_SPARK", "_root.Door", nullptr);
        LoadFromBytes(live, bytes);
        ASSERT_TRUE(live.loaded);
        // 0.5 is short of the 1 second delay; the later 0.6 brings the total to 1.1 and past it.
        live.UpdateTime(0.5f);
        EXPECT_FALSE(c.done(live.OwnedScene())) << "still waiting";
        live.UpdateTime(0.6f);
        EXPECT_TRUE(c.done(live.OwnedScene()));
        EXPECT_TRUE(live.GetPendingCommands().empty());
        live.ClearScene();
        screen.ClearScene();
    }
}

TEST_F(ScreenOpsTest, TheCommandsOfMessagesHighlightsAndCursorMovesAreSavedByNameATutorialsHideIsNot)
{
    FixedFont font;
    ScopedHintFont fontScope(&font);
    TestScreen screen;
    screen.ShowScene(MakeScene());
    screen.ShowMessage("MSG", 5, 0.5f);
    screen.ShowTutorialText("TUT", 5, 0.5f, boost::function<void()>());
    screen.StartHighlighting(5.0f, 192, 0.5f);
    screen.MoveCursorAlongPath(boost::make_shared<Brio::LinePath>(1.0f, 10.0f, 0.0f), 5.0f);
    // One command for each of the four calls above.
    ASSERT_EQ(screen.GetPendingCommands().size(), 4u);
    Brio::ResetUnmatchedCallbackCount();
    const std::string bytes = SaveToBytes(screen);
    // Leaving the tutorial's hide out of the save is deliberate behaviour and does not count as an
    // unmatched callback, although only three of the four commands come back.
    EXPECT_EQ(Brio::GetUnmatchedCallbackCount(), 0u);

    TestScreen live;
    LoadFromBytes(live, bytes);
    ASSERT_TRUE(live.loaded);
    // No load brings a tutorial's text back: its hide would end the next tutorial early.
    EXPECT_EQ(live.GetPendingCommands().size(), 3u);
    live.ShowTutorialText("TUT2", 10, 0.5f, boost::function<void()>());
    // Six seconds is past the 5 given to each saved call but short of the 10 given to the new
    // tutorial, so only a leftover hide could have ended it.
    live.UpdateTime(6.0f);
    EXPECT_TRUE(live.IsTutorialVisible()) << "the saved tutorial's hide does not end the next one";
    // Hiding the tutorial also takes its own waiting hide off the list; the three loaded commands
    // have already run.
    live.HideTutorial();
    EXPECT_TRUE(live.GetPendingCommands().empty()) << "each ran on the live screen and left the list";
    screen.ClearScene();
}

TEST_F(ScreenOpsTest, DelayedCallsOnAGivenSceneFindThatSceneAfterALoad)
{
    TestScreen screen;
    const boost::shared_ptr<Scene> scene = MakeScene();
    // The screen shows a different scene from the one passed to the calls. Both have a
    // \"_root.Door\", so a call that landed on the wrong one would show.
    screen.ShowScene(ButtonScene());
    screen.EnableImageInSceneLater("_root.Door", scene, 1.0f, false);
    screen.StartFaderInSceneLater("_root.Glow", scene, 1.0f, 0.0f, true);
    screen.AttachParticleToClipLater(1.0f, "PARTICLE_SPARK", "_root.Door", scene);
    // The scene is saved with the game, as a sub-view saves its own.
    screen.saveExtra = [&scene](boost::archive::binary_oarchive& ar) { ar << scene; };
    Brio::ResetUnmatchedCallbackCount();
    const std::string bytes = SaveToBytes(screen);
    EXPECT_EQ(Brio::GetUnmatchedCallbackCount(), 0u);

    TestScreen live;
    live.ShowScene(ButtonScene());
    boost::shared_ptr<Scene> loaded;
    // This must read exactly what saveExtra wrote, a single scene pointer; the loaded commands
    // then have to act on that same object.
    live.loadExtra = [&loaded](Brio::BoundedIArchive& ar) { ar >> loaded; };
    LoadFromBytes(live, bytes);
    ASSERT_TRUE(live.loaded && loaded);
    // 1.1 seconds is past the 1 second delay of all three calls.
    live.UpdateTime(1.1f);
    EXPECT_FALSE(loaded->GetClip("_root.Door")->IsVisible());
    EXPECT_TRUE(loaded->GetContentAs<Brio::TFaderInf>("_root.Glow")->IsLooping());
    EXPECT_TRUE(loaded->GetContentAs<Brio::TParticleControler>("_root.Door"));
    EXPECT_TRUE(live.OwnedScene()->GetClip("_root.Door")->IsVisible()) << "not the screen's own scene";
    EXPECT_FALSE(live.OwnedScene()->GetContentAs<Brio::TParticleControler>("_root.Door"));
    live.ClearScene();
    screen.ClearScene();
}
