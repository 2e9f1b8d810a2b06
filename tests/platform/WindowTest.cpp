#include "platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A headless run has no window system to give focus: its window counts as focused, or the
// game would stay inactive after its first frame.
TEST(Window, HeadlessDriversCountAsFocused)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const char* driver = SDL_GetCurrentVideoDriver();
    ASSERT_NE(driver, nullptr);
    if (std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "runs under a headless video driver";
    }
    std::string error;
    auto window = platform::Window::Create("focus", 0, 0, 320, 240, false, error);
    ASSERT_NE(window, nullptr) << error;
    window->Show();
    EXPECT_TRUE(window->HasInputFocus());
    window.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
