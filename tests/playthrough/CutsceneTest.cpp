// The credits cutscene in the real game, opened from the main menu before any player is chosen:
// its frames show one after another, a click inside a skip range jumps ahead, and its skip button
// ends it and takes it off the screen stack, back to the menu.
#include "support/game/Gallery.h"
#include "support/game/PlayDriver.h"
#include "support/game/PlayHelpers.h"

#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/cutscenes/Cutscene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

using BrioTest::Aim;
using BrioTest::CountDistinct;
using BrioTest::PlayDriver;

namespace {

float Clock(const Brio::Cutscene& cutscene)
{
    return cutscene.GetTimer(Brio::Cutscene::kClockTimer);
}

TEST(Cutscene, TheCreditsPlaySkipAheadOnAClickAndEndThroughTheirSkipButton)
{
    PlayDriver game;
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    // The bar is in; the menu asks for the first player's name only 1.5 s after its build.
    game.FastForward(1.2f);
    ASSERT_FALSE(Brio::GetCurrentPlayerProfile()) << "no player is chosen yet";
    game.Click("_root.Bar.button5");
    const int pushed = game.GetFrameCount();
    std::shared_ptr<Brio::Cutscene> credits;
    game.WaitUntil(
        [&] {
            credits = std::dynamic_pointer_cast<Brio::Cutscene>(game.App().GetScreens().back());
            return credits && credits->IsRunning();
        },
        "the credits' first frame", 1.0f);
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "GamesBase"}));
    EXPECT_EQ(credits->GetGroupName(), "Credits");
    EXPECT_TRUE(credits->GetFadeOutOnEnd());
    EXPECT_EQ(credits->GetScriptError(), "");
    EXPECT_EQ(credits->GetFrames().size(), 5u);
    ASSERT_TRUE(credits->GetSkipButton());
    const Brio::ClipPtr hint = credits->GetScene()->GetClip(Brio::Cutscene::kClickToContinue);
    ASSERT_TRUE(hint);

    // The first frame: the title fades in over the background, and from 0.5 s a click may skip.
    game.Watch(0.75f);
    EXPECT_EQ(credits->GetCurrentFrame(), 0);
    EXPECT_NEAR(Clock(*credits), 0.75f, 0.05f) << "the clock runs without a player";
    EXPECT_TRUE(hint->IsVisible());
    const std::vector<std::uint64_t> title = game.ChecksumsSince(pushed);
    EXPECT_GT(CountDistinct(title), 20u) << "the fade changes every frame";
    BrioTest::AddToGallery(game, "Cutscene");

    // A click anywhere but on the skip button jumps to 5 s: the star's frame.
    const int skipped = game.GetFrameCount();
    game.Click(Aim::At(300.0f, 200.0f));
    EXPECT_EQ(credits->GetCurrentFrame(), 1);
    EXPECT_GE(Clock(*credits), 5.0f);
    EXPECT_LT(Clock(*credits), 5.1f);
    game.Watch(0.25f);
    EXPECT_FALSE(hint->IsVisible()) << "5 s lies outside both skip ranges";
    const std::vector<std::uint64_t> star = game.ChecksumsSince(skipped + 3);
    ASSERT_FALSE(star.empty());
    for (const std::uint64_t checksum : star)
        EXPECT_EQ(std::count(title.begin(), title.end(), checksum), 0) << "a frame of the title's";
    EXPECT_GT(CountDistinct(star), 5u) << "the star moves";

    // The skip button ends the credits, and the menu comes back.
    game.Click("Skip");
    EXPECT_FALSE(credits->IsRunning());
    EXPECT_FALSE(credits->GetSkipButton()->IsActive());
    game.WaitForScreen("TMenuScreen", 1.0f);
    EXPECT_EQ(game.ScreenNames(), std::vector<std::string>{"TMenuScreen"});
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
}

} // namespace
