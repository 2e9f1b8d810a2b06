// Overlays of a game screen: the fade in and out, the display time and click catcher of a scene
// overlay, names kept by the overlay manager, the on-hidden callback, and the screen's major
// hint on the game's own overlays.
#include "game/core/CoreTestSupport.h"

#include "framework/scene/Clip.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/ScreenOverlays.h"

#include <cmath>
#include <memory>
#include <string>

using namespace BrioTest;
using Brio::cFadingScreen;
using Brio::cFadingSceneScreen;
using Brio::cScreen;
using Brio::cScreensManager;

namespace {

// A step binary fractions hold exactly, so that the display time ends on a step.
constexpr float kStep = 0.125f;

// An overlay that counts its builds.
class CountingScreen : public cFadingScreen {
public:
    void Build() override
    {
        ++builds;
        DropWidgets();
        CreateButton(std::string(), std::string(), std::string());
    }
    int builds = 0;
};

// Something the core could offer that is not one of the game's overlays.
class ForeignOverlay : public Brio::IOverlayScreen {
public:
    bool IsActive() const override { return false; }
    void Show() override {}
    void Hide() override {}
    void BringWidgetsToFront() override {}
};

class OverlaysTest : public CoreTest {
protected:
    OverlaysTest()
    {
        widgets.SetMouseRects(Brio::Rect(0, 0, 1024, 768), Brio::Rect(0, 0, 1024, 768));
        widgets.AddWidget(&screen);
    }
    ~OverlaysTest() override
    {
        overlays.Clear();
        widgets.RemoveWidget(&screen);
    }

    std::shared_ptr<cFadingSceneScreen> AddSceneOverlay(const std::string& name)
    {
        const auto overlay = std::make_shared<cFadingSceneScreen>();
        EXPECT_EQ(overlays.AddScreen(name, overlay), overlay);
        return overlay;
    }
    // Runs the overlays for the seconds in fixed steps.
    void Run(float seconds)
    {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kStep)); i < n; ++i)
            overlays.Update(kStep);
    }
    // A press and release of the left button where the player clicks.
    void ClickAt(int x, int y)
    {
        widgets.MouseDown(x, y, 1);
        widgets.MouseUp(x, y, 1);
    }
    static bool TakesMouse(const Brio::Widget& widget)
    {
        return widget.GetManager() != nullptr && !widget.IsDisabled() && (widget.IsVisible() || widget.GetHitWhenHidden());
    }

    Brio::WidgetManager widgets{nullptr};
    TestScreen screen;
    cScreensManager overlays{&screen};
};

TEST_F(OverlaysTest, ASceneOverlayShowsForItsDisplayTimeBetweenHalfSecondFades)
{
    const auto overlay = AddSceneOverlay("MajorHint");
    const std::shared_ptr<Brio::ButtonEx> catcher = overlay->GetCatcher();
    ASSERT_TRUE(catcher);
    EXPECT_FALSE(overlay->IsActive()) << "a built overlay waits";
    EXPECT_EQ(overlay->GetAlpha(), 0.0f);
    EXPECT_EQ(catcher->GetManager(), &widgets);
    const Brio::Rect area = catcher->GetRect();
    EXPECT_EQ(area.mX, 0);
    EXPECT_EQ(area.mY, 0);
    EXPECT_EQ(area.mWidth, 1024);
    EXPECT_EQ(area.mHeight, 768);
    EXPECT_FALSE(catcher->IsVisible());
    EXPECT_TRUE(catcher->mExclusiveAllowed);
    EXPECT_FALSE(TakesMouse(*catcher));

    const boost::shared_ptr<Brio::Scene> scene = MakeScene();
    overlay->SetScene(scene);
    overlay->SetDisplayTime(3.0f);
    overlay->Show();
    EXPECT_TRUE(overlay->IsActive());
    EXPECT_TRUE(TakesMouse(*catcher));

    const struct {
        float at;
        float alpha;
        bool active;
    } timeline[] = {
        {0.25f, 0.5f, true}, {0.5f, 1.0f, true}, {2.875f, 1.0f, true}, {3.0f, 1.0f, true},
        {3.25f, 0.5f, true}, {3.375f, 0.25f, true}, {3.5f, 0.0f, false},
    };
    float now = 0.0f;
    for (const auto& point : timeline) {
        SCOPED_TRACE(point.at);
        Run(point.at - now);
        now = point.at;
        EXPECT_NEAR(overlay->GetAlpha(), point.alpha, 1e-3f);
        EXPECT_EQ(overlay->IsActive(), point.active);
        EXPECT_EQ(TakesMouse(*catcher), point.active);
        const auto alphaByte = static_cast<std::uint32_t>(overlay->GetSceneColor()) >> 24;
        EXPECT_EQ(alphaByte, static_cast<std::uint32_t>(static_cast<int>(overlay->GetAlpha() * 255.0f)));
        EXPECT_EQ(static_cast<std::uint32_t>(overlay->GetSceneColor()) & 0xFFFFFFu, 0xFFFFFFu);
        EXPECT_EQ(overlay->GetFade() == cFadingScreen::Fade::Out, point.at >= 3.0f && point.active);
    }
    EXPECT_EQ(overlay->GetFade(), cFadingScreen::Fade::None);
    // Once it ran out, the display time no longer hides anything.
    Run(1.0f);
    EXPECT_FALSE(overlay->IsActive());
}

TEST_F(OverlaysTest, AClickAnywhereDuringTheFadeInFadesOutFromTheAlphaReached)
{
    const auto overlay = AddSceneOverlay("MajorHint");
    overlay->Show();
    Run(0.25f);
    EXPECT_NEAR(overlay->GetAlpha(), 0.5f, 1e-6f);
    ClickAt(700, 100);
    EXPECT_EQ(overlay->GetFade(), cFadingScreen::Fade::Out);
    EXPECT_TRUE(overlay->IsActive()) << "active until the fade ends";
    Run(0.125f);
    EXPECT_NEAR(overlay->GetAlpha(), 0.25f, 1e-6f);
    // Showing an overlay that is still active changes nothing.
    overlay->Show();
    EXPECT_EQ(overlay->GetFade(), cFadingScreen::Fade::Out);
    Run(0.125f);
    EXPECT_FALSE(overlay->IsActive());
    EXPECT_FALSE(TakesMouse(*overlay->GetCatcher()));
    // Hiding an inactive overlay does nothing either; a later show fades in from 0 again.
    overlay->Hide();
    EXPECT_EQ(overlay->GetFade(), cFadingScreen::Fade::None);
    overlay->Show();
    Run(0.125f);
    EXPECT_NEAR(overlay->GetAlpha(), 0.25f, 1e-6f);
}

TEST_F(OverlaysTest, ATakenNameKeepsTheFirstOverlayAndBuildsItAgain)
{
    const auto first = std::make_shared<CountingScreen>();
    const auto second = std::make_shared<CountingScreen>();
    EXPECT_EQ(overlays.AddScreen("Question", first), first);
    EXPECT_EQ(first->GetManager(), &overlays);
    EXPECT_EQ(first->GetGame(), &screen);
    ASSERT_EQ(first->GetWidgets().size(), 1u);
    const Brio::Widget* firstButton = first->GetWidgets().front().get();

    EXPECT_EQ(overlays.AddScreen("Question", second), first);
    EXPECT_EQ(first->builds, 2);
    EXPECT_EQ(second->builds, 0);
    EXPECT_EQ(second->GetManager(), nullptr);
    EXPECT_EQ(overlays.GetScreens().size(), 1u);
    EXPECT_EQ(overlays.Find("Question"), first);
    ASSERT_EQ(first->GetWidgets().size(), 1u) << "a build replaces the widgets of the last one";
    EXPECT_EQ(firstButton->GetManager(), nullptr);
    EXPECT_EQ(first->GetWidgets().front()->GetManager(), &widgets);

    EXPECT_EQ(overlays.AddScreen("Foreign", std::make_shared<ForeignOverlay>()), nullptr);
    EXPECT_EQ(overlays.AddScreen("Other", first), nullptr) << "an overlay has one manager";
    EXPECT_EQ(overlays.Find("Foreign"), nullptr);

    // Leaving the manager takes the overlay's widgets out of the screen's container.
    const std::shared_ptr<Brio::Widget> button = first->GetWidgets().front();
    overlays.Clear();
    EXPECT_EQ(first->GetManager(), nullptr);
    EXPECT_EQ(button->GetManager(), nullptr);
    EXPECT_TRUE(overlays.GetScreens().empty());
    EXPECT_EQ(overlays.Find("Question"), nullptr);
}

TEST_F(OverlaysTest, TheOnHiddenCallbackRunsOnce)
{
    const auto overlay = AddSceneOverlay("MajorHint");
    int hidden = 0;
    overlay->SetOnHidden([&hidden] { ++hidden; });
    overlay->Show();
    Run(0.5f);
    overlay->Hide();
    EXPECT_EQ(hidden, 0) << "not while it fades out";
    Run(0.5f);
    EXPECT_EQ(hidden, 1);
    overlay->Show();
    Run(0.5f);
    overlay->Hide();
    Run(0.5f);
    EXPECT_EQ(hidden, 1);

    // A plain overlay hides at once.
    const auto plain = std::make_shared<CountingScreen>();
    overlays.AddScreen("Plain", plain);
    int plainHidden = 0;
    plain->SetOnHidden([&plainHidden] { ++plainHidden; });
    plain->cScreen::Hide();
    plain->cScreen::Hide();
    plain->cScreen::Show();
    plain->cScreen::Hide();
    EXPECT_EQ(plainHidden, 1);
}

// The screen's major hint runs on the game's own overlays: it shows from the next tick, for
// the scene's display time, and a click ends it.
TEST_F(OverlaysTest, TheScreensMajorHintShowsAndAClickEndsIt)
{
    app.makeScreens = [](Brio::GamesBase& game) { return std::make_shared<cScreensManager>(&game); };
    app.makeMajorHint = [](Brio::GamesBase&) { return std::make_shared<cFadingSceneScreen>(); };
    struct HintScreen : TestScreen {
        using Brio::GamesBase::mMajorHintScreen;
        using Brio::GamesBase::mScreens;
    } hinted;
    widgets.AddWidget(&hinted);
    hinted.OnSceneReady(false);
    const auto overlays = std::dynamic_pointer_cast<cScreensManager>(hinted.mScreens);
    ASSERT_TRUE(overlays);
    const auto overlay = std::dynamic_pointer_cast<cFadingSceneScreen>(overlays->Find("MajorHint"));
    ASSERT_TRUE(overlay);
    EXPECT_EQ(hinted.mMajorHintScreen, overlay);

    const boost::shared_ptr<Brio::Scene> scene = SceneFromText(
        folder, "Hint.xml",
        "<scene><variables><var name=\"DisplayTime\" value=\"3\"/></variables><root><clip name=\"Map\"/></root></scene>");
    hinted.ShowMajorHint(scene);
    EXPECT_EQ(overlay->GetScene(), scene);
    EXPECT_FLOAT_EQ(overlay->GetDisplayTime(), 3.0f);
    EXPECT_FALSE(overlay->IsActive()) << "shown from the next tick";
    hinted.Update();
    hinted.UpdateTime(kStep);
    hinted.UpdateTime(kStep);
    EXPECT_TRUE(overlay->IsActive());
    EXPECT_GT(overlay->GetAlpha(), 0.0f);
    ClickAt(300, 300);
    EXPECT_EQ(overlay->GetFade(), cFadingScreen::Fade::Out);
    for (int i = 0; i < 20; ++i)
        hinted.UpdateTime(kStep);
    EXPECT_FALSE(overlay->IsActive());
    widgets.RemoveWidget(&hinted);
}

} // namespace
