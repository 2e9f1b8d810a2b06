/*
 * Sends events through SDL's queue and checks what platform::PollEvent makes of them. The first
 * test pushes raw SDL wheel events, the second goes both ways, from platform::PushEvent through
 * the queue and back. Both need SDL's video subsystem and first empty the queue, because an event
 * left there would be polled in place of the one under test.
 */
#include "platform/Events.h"
#include "platform/KeyCodes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(Events, PushedEventsComeBackAsTheyWereSent)
{
    using platform::Event;
    using platform::EventKind;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Fields that fill does not touch keep their defaults. They are compared as well, so a value
    // that strays into an unrelated field is caught.
    const auto make = [](EventKind kind, auto fill) {
        Event e;
        e.kind = kind;
        fill(e);
        return e;
    };
    const auto none = [](Event&) {};
    // In the Text case the letter k ends the \x82 escape; a hex digit in its place would be read
    // as part of the escape.
    const std::vector<Event> cases = {
        make(EventKind::CloseRequest, none),
        make(EventKind::Moved, [](Event& e) { e.x = 30; e.y = -4; }),
        make(EventKind::Minimized, none),
        make(EventKind::Restored, none),
        make(EventKind::FocusGained, none),
        make(EventKind::FocusLost, none),
        make(EventKind::DisplayChanged, none),
        make(EventKind::KeyDown, [](Event& e) { e.key = platform::keys::Letter('Q'); e.ctrl = true; }),
        make(EventKind::KeyUp, [](Event& e) { e.key = platform::keys::Function(4); e.alt = true; }),
        make(EventKind::KeyDown, [](Event& e) { e.key = platform::keys::Enter; }),
        make(EventKind::Text, [](Event& e) { e.text = "k\xC3\xB3\xC5\x82ko"; }),
        make(EventKind::MouseMove, [](Event& e) { e.x = 512; e.y = 384; }),
        make(EventKind::ButtonDown, [](Event& e) { e.button = 1; e.x = 5; e.y = 6; }),
        make(EventKind::ButtonUp, [](Event& e) { e.button = 2; e.x = 7; e.y = 8; }),
        make(EventKind::Wheel, [](Event& e) { e.wheel = -3; e.x = 9; e.y = 10; }),
    };
    // One object takes all the events, so PollEvent must overwrite old fields: the MouseMove case
    // right after the Text case expects the default text again.
    Event polled;
    while (platform::PollEvent(polled)) {}
    for (const Event& sent : cases) {
        SCOPED_TRACE(static_cast<int>(sent.kind));
        ASSERT_TRUE(platform::PushEvent(sent, 1));
        ASSERT_TRUE(platform::PollEvent(polled));
        EXPECT_EQ(polled.kind, sent.kind);
        EXPECT_EQ(polled.key, sent.key);
        EXPECT_EQ(polled.alt, sent.alt);
        EXPECT_EQ(polled.ctrl, sent.ctrl);
        EXPECT_EQ(polled.button, sent.button);
        EXPECT_EQ(polled.x, sent.x);
        EXPECT_EQ(polled.y, sent.y);
        EXPECT_EQ(polled.wheel, sent.wheel);
        EXPECT_EQ(polled.text, sent.text);
        // One push must give exactly one event; a second would also upset the next case.
        EXPECT_FALSE(platform::PollEvent(polled));
    }

    // Text longer than one event holds comes in pieces that never cut a character.
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "\xC5\x82";  // two bytes each
    // An SDL 2 text event has 32 bytes including the final zero, so 31 are usable. The 40 bytes
    // here need two pieces, and as 31 is odd, a cut at the limit would split a letter; a piece can
    // hold 30 bytes at most.
    ASSERT_TRUE(platform::PushEvent(make(EventKind::Text, [&](Event& e) { e.text = text; }), 1));
    std::string joined;
    int pieces = 0;
    while (platform::PollEvent(polled)) {
        ASSERT_EQ(polled.kind, EventKind::Text);
        // Every character is two bytes, so an odd size means that one was cut.
        EXPECT_EQ(polled.text.size() % 2, 0u);
        joined += polled.text;
        ++pieces;
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(pieces, 2);

    // A button the program has no code for is refused.
    EXPECT_FALSE(platform::PushEvent(make(EventKind::ButtonDown, [](Event& e) { e.button = 3; }), 1));
    // The refusal below depends on the video subsystem being shut down first.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_FALSE(platform::PushEvent(make(EventKind::CloseRequest, none), 1)) << "no video system";
}

} // namespace
