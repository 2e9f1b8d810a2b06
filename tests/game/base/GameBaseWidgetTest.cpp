// The screen base: fading and pulsing images, the fade overlay, buttons, pausing, and the saved
// animations, as timelines with a fixed step.
#include "game/base/GameBaseWidget.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Transform.h"
#include "framework/scene/WidgetFader.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/WidgetManager.h"
#include "support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

using Brio::TGameBaseWidget;
using Brio::TTransform;
using Brio::TTransformTree;

namespace {

// The smallest concrete screen for these tests. It is built without a widget manager, so a test
// that needs one adds the screen itself. The escape handler only counts, so a button press and a
// key press can both be checked through the same number.
class BaseScreen : public TGameBaseWidget {
public:
    BaseScreen() : TGameBaseWidget(nullptr) {}
    void OnEscape() override { ++escapes; }
    // Advances in equal steps, so every fade or delay boundary falls on a known tick. The tests
    // pass 0.25 and 0.5, which binary floats hold exactly, so the elapsed time adds up without
    // rounding error.
    void Tick(float dt, int times)
    {
        for (int i = 0; i < times; ++i)
            UpdateTime(dt);
    }

    int escapes = 0;
};

TEST(GameBaseWidget, FadingImagesFollowTheirTimelineAndLeaveTheirParentAtTheEnd)
{
    // Each row gives the three durations and the result expected from them. In the third row 0.5 s
    // in, 1 s staying and 0.5 s out add up to 2 s, so the alpha is back at 0 in the fifth sample
    // and the node leaves after eight quarter seconds.
    const struct {
        const char* what;
        float fadeIn, fadeOut, stay;
        std::vector<float> alphas;  // at 0, 0.5, 1, 1.5, 2, 2.5 s
        int ticksOnParent;          // quarter seconds the node stays under its parent; -1: for good
    } cases[] = {
        {"shown at once, fading out over 2 s", 0.0f, 2.0f, 0.0f, {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f}, 8},
        {"fading in over 1 s, removed when it ends", 1.0f, 0.0f, 0.0f, {0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f}, 4},
        {"in, staying, then out", 0.5f, 0.5f, 1.0f, {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f}, 8},
        {"neither fade: shown for good", 0.0f, 0.0f, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BaseScreen screen;
        const auto parent = boost::make_shared<TTransformTree>();
        boost::shared_ptr<TTransformTree> node;
        // The image name is unknown on purpose: the timeline has to run the same with nothing to
        // draw. The node comes back through the last argument, and the test's own pointers keep
        // node and parent alive after the two are separated.
        const boost::shared_ptr<Brio::TFader> fader =
            screen.ShowFadingImage("IMAGE_NOT_LOADED", c.fadeIn, c.fadeOut, c.stay, 1.0f, 1.0f, parent, &node);
        ASSERT_NE(fader, nullptr);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetRenderable(), fader);
        EXPECT_EQ(fader->GetImage(), nullptr) << "an unknown image draws nothing";
        // The checks come before the update in each round, so tick 0 sees the state right after
        // the call and tick 8 sees it after eight updates, at 2 s.
        for (int tick = 0; tick <= 10; ++tick) {
            // The table has one alpha per half second, so only even ticks are compared: tick 6 is
            // 1.5 s and reads alphas[3].
            if (tick % 2 == 0) {
                EXPECT_NEAR(fader->GetAlpha(), c.alphas.at(static_cast<std::size_t>(tick / 2)), 1e-5f)
                    << "at " << tick * 0.25f << " s";
            }
            // With 8 ticks the node is still a child at tick 7 (1.75 s) and gone at tick 8 (2 s).
            // A negative count means it has to stay through the whole loop.
            const bool onParent = c.ticksOnParent < 0 || tick < c.ticksOnParent;
            EXPECT_EQ(parent->GetChildCount(), onParent ? 1 : 0) << "at " << tick * 0.25f << " s";
            screen.UpdateTime(0.25f);
        }
        // Eleven updates have passed by now, 2.75 s, longer than any row's timeline. The image
        // shown for good must not leave a command behind either.
        EXPECT_TRUE(screen.GetCommandManager().GetCommands().empty());
    }

    // A node made only for the caller stays the caller's.
    BaseScreen screen;
    boost::shared_ptr<TTransformTree> node;
    screen.ShowFadingImage("IMAGE_NOT_LOADED", 0.0f, 1.0f, 0.0f, 0.8f, 0.8f, nullptr, &node);
    ASSERT_NE(node, nullptr);
    // 2 s is twice the fade-out time, so the fade is well over when the node is checked. With no
    // parent to remove it from, the node must keep its renderable.
    screen.Tick(0.25f, 8);
    EXPECT_NE(node->GetRenderable(), nullptr);
}

TEST(GameBaseWidget, PulsingImagesRepeatBetweenTheirBounds)
{
    BaseScreen screen;
    const auto parent = boost::make_shared<TTransformTree>();
    // Two of these values are out of range on purpose: 1.5 lies above full opacity, and the zero
    // fade-in time has to be stored as 0.001, so that the fade never lasts no time at all.
    const boost::shared_ptr<Brio::TFaderInf> pulse =
        screen.ShowPulsingImage("IMAGE_NOT_LOADED", 0.0f, 0.5f, 1.5f, 0.75f, 0.25f, false, parent);
    EXPECT_EQ(parent->GetChildCount(), 1);
    EXPECT_EQ(pulse->GetMaxAlpha(), 1.0f) << "clamped";
    EXPECT_EQ(pulse->GetMinAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(pulse->GetFadeInTime(), 0.001f);
    EXPECT_EQ(pulse->GetFadeOutTime(), 0.5f);
    EXPECT_EQ(pulse->mWaitTimeHigh, 0.25f);
    EXPECT_EQ(pulse->mWaitTimeLow, 0.25f);
    EXPECT_FALSE(pulse->IsFadingIn());
    EXPECT_TRUE(pulse->IsRunning());
    EXPECT_EQ(pulse->GetAlpha(), 1.0f) << "a fade out starts at the top";
}

TEST(GameBaseWidget, TheOverlayRevealsFromItsAlphaThenHides)
{
    BaseScreen screen;
    // The image measures 64 by 32 while the overlay is expected to be 1024 by 768, which shows
    // that the overlay's size does not come from its image.
    BrioTest::SizedImage black(64, 32);
    screen.SetOverlayImage(&black);
    Brio::WidgetManager manager(nullptr);
    manager.AddWidget(&screen);
    const boost::shared_ptr<Brio::TWidgetFader> overlay = screen.GetOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetAlpha(), 1.0f);
    EXPECT_TRUE(overlay->IsDisabled());
    EXPECT_EQ(overlay->GetWidth(), 1024);
    EXPECT_EQ(overlay->GetHeight(), 768);
    // The qualified name reads the widget base's own width, so the size is checked there as well
    // as through the overlay's getter.
    EXPECT_EQ(overlay->Brio::Widget::mWidth, 1024);
    EXPECT_TRUE(manager.HasWidget(overlay.get()));

    // Half faded: transparent after 0.2 s, hidden and disabled when the 0.4 s command ends.
    overlay->SetAlpha(0.5f);
    overlay->SetDisabled(true);
    // Added after the screen, the button is the manager's last child. Without it the overlay could
    // already be last, and the check that the reveal brings it to the front would prove nothing.
    auto blocker = std::make_shared<Brio::ButtonEx>(1, nullptr);
    manager.AddWidget(blocker.get());
    screen.RevealFromOverlay();
    EXPECT_EQ(manager.GetChildren().back(), overlay.get()) << "in front";
    EXPECT_TRUE(overlay->IsVisible());
    EXPECT_FALSE(overlay->IsDisabled());
    EXPECT_TRUE(screen.IsOverlayFading());
    screen.UpdateTime(0.2f);
    EXPECT_NEAR(overlay->GetAlpha(), 0.0f, 1e-6f);
    screen.UpdateTime(0.2f);
    EXPECT_FALSE(overlay->IsVisible());
    EXPECT_TRUE(overlay->IsDisabled());
    EXPECT_FALSE(screen.IsOverlayFading());

    // It leaves the manager with the screen, and comes back opaque with it.
    manager.RemoveWidget(blocker.get());
    manager.RemoveWidget(&screen);
    EXPECT_FALSE(manager.HasWidget(overlay.get()));
    manager.AddWidget(&screen);
    // The reveal left the alpha at 0, so a value of 1 shows that joining the manager again resets
    // the overlay.
    EXPECT_EQ(screen.GetOverlay()->GetAlpha(), 1.0f);
    screen.HideOverlay();
    EXPECT_FALSE(overlay->IsVisible());
    EXPECT_EQ(overlay->GetAlpha(), 0.0f);
    manager.RemoveWidget(&screen);
}

TEST(GameBaseWidget, ButtonsItMakesHearThroughTheScreenAndLeaveWithIt)
{
    BaseScreen screen;
    Brio::WidgetManager manager(nullptr);
    manager.AddWidget(&screen);
    BrioTest::SizedImage image(40, 20);
    // The button takes its 40 by 20 size from the image. Its id is the escape button's, which is
    // what leads the press below to OnEscape.
    const auto button = screen.CreateButton(nullptr, L"Back", &image, TGameBaseWidget::kEscapeButton);
    EXPECT_EQ(button->mLabel, L"Back");
    EXPECT_EQ(button->mNormalImage, &image);
    EXPECT_EQ(button->mWidth, 40);
    EXPECT_EQ(button->mHeight, 20);
    EXPECT_EQ(button->mX, 0.0f);
    EXPECT_TRUE(manager.HasWidget(button.get()));
    // Calls the listener directly, as a press would, so the path from button id to screen is
    // tested without mouse coordinates. The escape key then has to reach the same handler.
    button->mButtonListener->ButtonDepress(button->GetId(), 0);
    EXPECT_EQ(screen.escapes, 1);
    screen.KeyDown(TGameBaseWidget::kEscapeKey);
    EXPECT_EQ(screen.escapes, 2);
    manager.RemoveWidget(&screen);
    EXPECT_FALSE(manager.HasWidget(button.get()));

    // The widget's on-click callback runs on a left press only.
    int clicks = 0;
    const auto clicked = Brio::SetOnClick(std::make_shared<Brio::ButtonEx>(2, nullptr), [&clicks] { ++clicks; });
    // Only the third argument differs between the two presses: 1 must not run the callback, 0
    // must.
    clicked->MouseDown(1, 1, 1, 1);
    EXPECT_EQ(clicks, 0);
    clicked->MouseDown(1, 1, 0, 1);
    EXPECT_EQ(clicks, 1);
}

TEST(GameBaseWidget, APauseFreezesCommandsAndParticlesWhereTheyAre)
{
    BaseScreen screen;
    const auto transform = boost::make_shared<TTransform>();
    // The first two numbers are a rate per second and the third is the duration: 10 per second
    // gives x = 5 after 0.5 s and would end at 20 after 2 s.
    screen.MoveTo(transform, 10.0f, 0.0f, 2.0f, 0.0f, false);
    const auto effect = std::make_shared<Brio::noxParticleSystem>();
    Brio::TNoxParticleSystemInfo info = effect->GetInfo();
    // The lifetime outlasts the 2.5 s this test runs, so the age cannot stop growing because the
    // effect ended. The info is a local copy and takes effect through SetInfo, before the spawn.
    info.fLifetime = 10.0f;
    effect->SetInfo(info);
    const auto particles = screen.GetParticleManager()->SpawnPS(effect, 0.0f, 0.0f);
    ASSERT_NE(particles, nullptr);
    screen.UpdateTime(0.5f);
    EXPECT_FLOAT_EQ(transform->GetPosition().x, 5.0f);
    const float age = particles->GetAge();
    EXPECT_GT(age, 0.0f);

    screen.SetPaused(true);
    // 1.5 s pass while paused. Had the move gone on, x would be 20 by now; instead it must resume
    // from 5 and reach 10 after the next half second.
    screen.Tick(0.5f, 3);
    EXPECT_FLOAT_EQ(transform->GetPosition().x, 5.0f);
    EXPECT_EQ(particles->GetAge(), age);

    screen.SetPaused(false);
    screen.UpdateTime(0.5f);
    EXPECT_FLOAT_EQ(transform->GetPosition().x, 10.0f);
    EXPECT_GT(particles->GetAge(), age);
}

TEST(GameBaseWidget, StartersDriveATransformByRateTimesTime)
{
    const float pi = 3.14159265f;
    // Each row starts one command at a rate per second for 2 s after a 0.5 s delay, and tests the
    // end value: -35 * 2 = -70, 45 degrees * 2 = pi / 2 radians, scale 1 + 0.5 * 2 = 2, and for
    // separate axes 1 + 1 * 2 = 3 and 1 - 0.25 * 2 = 0.5.
    const struct {
        const char* what;
        std::function<TGameBaseWidget::CommandPtr(BaseScreen&, const boost::shared_ptr<TTransform>&)> start;
        std::function<bool(const TTransform&)> done;
    } cases[] = {
        {"move", [](BaseScreen& s, const auto& t) { return s.MoveTo(t, 0.0f, -35.0f, 2.0f, 0.5f, true); },
         [](const TTransform& t) { return std::fabs(t.GetPosition().y + 70.0f) < 1e-3f; }},
        {"rotation", [](BaseScreen& s, const auto& t) { return s.RotateTo(t, 45.0f, 2.0f, 0.5f, false); },
         [&](const TTransform& t) { return std::fabs(t.GetRotation() - pi / 2.0f) < 1e-4f; }},
        {"uniform scale", [](BaseScreen& s, const auto& t) { return s.ScaleTo(t, 0.5f, 2.0f, 0.5f, true); },
         [](const TTransform& t) { return std::fabs(t.GetScale().x - 2.0f) < 1e-5f && t.GetScale().y == t.GetScale().x; }},
        {"scale", [](BaseScreen& s, const auto& t) { return s.ScaleTo(t, 1.0f, -0.25f, 2.0f, 0.5f, false); },
         [](const TTransform& t) {
             return std::fabs(t.GetScale().x - 3.0f) < 1e-5f && std::fabs(t.GetScale().y - 0.5f) < 1e-5f;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BaseScreen screen;
        const auto transform = boost::make_shared<TTransform>();
        const TGameBaseWidget::CommandPtr command = c.start(screen, transform);
        EXPECT_EQ(command->GetTimeLeft(), 2.0f);
        EXPECT_EQ(command->GetDelay(), 0.5f);
        // Two ticks use up exactly the 0.5 s delay, so nothing may have moved yet.
        screen.Tick(0.25f, 2);
        EXPECT_EQ(transform->GetPosition(), Brio::BrioVector2());
        // 2.5 s is half a second more than the command has left. The end value must still match,
        // so the surplus time may not be applied.
        screen.Tick(0.25f, 10);
        EXPECT_TRUE(c.done(*transform));
        EXPECT_TRUE(screen.GetCommandManager().GetCommands().empty());
        // Without a transform, the command drives one of its own.
        EXPECT_NE(c.start(screen, nullptr), nullptr);
    }
}

TEST(GameBaseWidget, AMoveStartedWithTheSaveFlagGoesOnAfterALoadOneWithoutIsNotSaved)
{
    Brio::StoredPtrLoadScope records;
    BaseScreen saved;
    const auto moved = boost::make_shared<TTransform>();
    const auto turned = boost::make_shared<TTransform>();
    saved.MoveTo(moved, 100.0f, -50.0f, 2.0f, 0.5f, true);
    saved.RotateTo(turned, 90.0f, 2.0f, 0.0f, false);
    // At 0.75 s the move has used its delay and run for 0.25 s, and the rotation is under way too,
    // so both are saved in mid-course.
    saved.Tick(0.25f, 3);
    saved.SetPaused(true);

    std::stringstream stream;
    {
        // The archive lives in its own block so that it is finished before the stream's bytes are
        // read.
        boost::archive::binary_oarchive out(stream);
        saved.SaveBasePart(out);
        // Written to the same archive after the base part, so the archive's pointer tracking gives
        // back the very transform that the loaded command drives. Loading has to read in the same
        // order.
        out << moved;
    }
    const std::string bytes = stream.str();
    BaseScreen loaded;
    // A command that the load must discard. At 9 s it would outlast the loop below and leave the
    // command list non-empty.
    loaded.MoveTo(nullptr, 1.0f, 1.0f, 9.0f, 0.0f, true);
    boost::shared_ptr<TTransform> loadedMoved;
    {
        Brio::BoundedIArchive in(bytes.data(), bytes.size());
        loaded.LoadBasePart(in);
        in >> loadedMoved;
    }
    Brio::ClearStoredPtrs();
    ASSERT_NE(loadedMoved, nullptr);
    EXPECT_TRUE(loaded.IsPaused());
    EXPECT_EQ(loaded.GetCommandManager().GetCommands().size(), 2u) << "the command made before the load is gone";

    saved.SetPaused(false);
    loaded.SetPaused(false);
    // 1.75 s of the move remain, seven ticks, so the last three also show that both screens stop
    // at the same place. Positions are compared exactly because both take the same steps.
    for (int i = 0; i < 10; ++i) {
        saved.UpdateTime(0.25f);
        loaded.UpdateTime(0.25f);
        EXPECT_EQ(loadedMoved->GetPosition(), moved->GetPosition()) << "tick " << i;
    }
    EXPECT_NEAR(moved->GetPosition().x, 200.0f, 1e-3f);
    EXPECT_TRUE(loaded.GetCommandManager().GetCommands().empty()) << "the unsaved rotation loaded as finished";
}

TEST(GameBaseWidget, AStretchedImageStartsAtTheFirstPointTurnedTowardsTheSecond)
{
    BaseScreen screen;
    const boost::shared_ptr<Brio::Clip> clip =
        screen.CreateStretchedImage("IMAGE_NOT_LOADED", Brio::BrioVector2(10.0f, 20.0f), Brio::BrioVector2(10.0f, 120.0f));
    EXPECT_EQ(clip->GetPosition(), Brio::BrioVector2(10.0f, 20.0f));
    // The second point lies 100 straight along positive y from the first, and the expected angle
    // is negative: a quarter turn of -pi / 2.
    EXPECT_NEAR(clip->GetRotation(), -3.14159265f / 2.0f, 1e-6f);
    EXPECT_EQ(clip->GetChildCount(), 1);
}

} // namespace
