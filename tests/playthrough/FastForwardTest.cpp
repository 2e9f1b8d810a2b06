// The driver's fast-forward: the same main loop with frames of its longest step, drawn but not
// read back, until a screen, a condition, a time or the end; then frames of 1/60 s again.
#include "support/game/PlayDriver.h"

#include "framework/app/BrioAppBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using BrioTest::PlayDriver;
using BrioTest::PlayFailure;
using testing::HasSubstr;

TEST(DriverFastForward, ReachesTheMenuInFramesOfTheLongestStepWithoutReadingThemBack)
{
    PlayDriver game;
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    EXPECT_EQ(game.GetFrameCount(), 0) << "no frame was read back";
    EXPECT_THAT(game.LastActions(), HasSubstr("fast-forward to the screen TMenuScreen"));
    EXPECT_THAT(game.LastActions(), HasSubstr("screen TMenuScreen on top"));

    const float before = Brio::gGameTime;
    game.FastForward(1.0f);
    EXPECT_NEAR(Brio::gGameTime - before, 1.0f, 1e-4f);
    EXPECT_THAT(game.LastActions(), HasSubstr("fast-forwarded 10 frames of 0.1 s"));
    EXPECT_EQ(game.GetFrameCount(), 0);

    // Frames of 1/60 s again, each read back.
    game.Step(6);
    EXPECT_NEAR(Brio::gGameTime - before, 1.1f, 1e-4f);
    ASSERT_EQ(game.GetFrameCount(), 6);
    EXPECT_NE(game.GetFrameChecksums().front(), 0u);
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
}

TEST(DriverFastForward, ItsTimeoutIsGameTimeAndAFailureEndsIt)
{
    PlayDriver game;
    game.Start();
    game.Step();
    const float before = Brio::gGameTime;
    try {
        game.FastForwardUntil([] { return false; }, "nothing", 0.5f);
        ADD_FAILURE() << "no failure";
    } catch (const PlayFailure& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("waiting for nothing: not after 0.5 s"));
        EXPECT_THAT(failure.what(), HasSubstr("fast-forward to nothing"));
    }
    EXPECT_NEAR(Brio::gGameTime - before, 0.5f, 1e-4f) << "five frames of 0.1 s";
    game.Step();
    EXPECT_NEAR(Brio::gGameTime - before, 0.5f + PlayDriver::kStep, 1e-4f);
    EXPECT_EQ(game.GetFrameCount(), 2);
}
