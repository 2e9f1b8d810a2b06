#include "platform/Events.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(Events, WheelNotchesCarryThePointerPosition)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const struct {
        int notches;
        Uint32 direction;
        int expected;
    } cases[] = {{2, SDL_MOUSEWHEEL_NORMAL, 2}, {1, SDL_MOUSEWHEEL_FLIPPED, -1}};
    for (const auto& c : cases) {
        platform::Event event;
        while (platform::PollEvent(event)) {}  // the queue's earlier events
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = c.notches;
        e.wheel.direction = c.direction;
        e.wheel.mouseX = 120;
        e.wheel.mouseY = 45;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        ASSERT_TRUE(platform::PollEvent(event));
        EXPECT_EQ(event.kind, platform::EventKind::Wheel);
        EXPECT_EQ(event.wheel, c.expected);
        EXPECT_EQ(event.x, 120);
        EXPECT_EQ(event.y, 45);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
