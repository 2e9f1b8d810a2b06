/*
 * Checks that game coordinates given to the input manager reach the real pointer as window pixels,
 * and that a locked pointer is confined to one spot until it is released. The fixture builds the
 * chain the calls pass through: the input manager converts positions by the zoom manager, then
 * acts on the window known by its id. Positions and confinement are read back from the platform
 * layer.
 */
#include "framework/input/InputManager.h"
#include "framework/input/ZoomManager.h"
#include "platform/Mouse.h"
#include "platform/Video.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Brio;

// The input manager moving and confining the real pointer over a window of the headless
// video driver.
class PointerWarp : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(platform::StartVideo(error)) << error;
        mWindow = platform::Window::Create("input", 0, 0, 1920, 1080, false, error);
        ASSERT_NE(mWindow, nullptr) << error;
        mZoom.Init();
        mZoom.SetGameSize(1024, 768);
        mZoom.SetWindowSize(1920, 1080, true); // the game's 1024x768 at 240..1680
        mZoom.Update();
        mInput.SetZoomManager(&mZoom);
        mInput.SetWindow(mWindow->Id());
    }
    void TearDown() override
    {
        // The window goes before the video driver it was created under. The reset does nothing if
        // SetUp stopped before making one.
        mWindow.reset();
        platform::StopVideo();
    }

    std::unique_ptr<platform::Window> mWindow;
    WinZoomManager mZoom;
    Win32InputManager mInput;
};

TEST_F(PointerWarp, SetMousePositionMovesThePointerAndALockFollowsIt)
{
    // The scale is 1080 / 768 = 1.40625 and the left bar is 240 wide, so x = 240 + 512 * 1.40625 =
    // 960 and y = 384 * 1.40625 = 540.
    mInput.SetMousePosition(512, 384);
    platform::PointerState pointer = platform::GetPointerState(mWindow->Id());
    EXPECT_EQ(pointer.x, 960);
    EXPECT_EQ(pointer.y, 540);

    int x = 0;
    int y = 0;
    EXPECT_FALSE(platform::GetPointerConfinement(mWindow->Id(), x, y));
    mInput.LockMouse();
    ASSERT_TRUE(platform::GetPointerConfinement(mWindow->Id(), x, y));
    EXPECT_EQ(x, 960);
    EXPECT_EQ(y, 540);

    mInput.SetMousePosition(0, 0);
    pointer = platform::GetPointerState(mWindow->Id());
    EXPECT_EQ(pointer.x, 240);
    EXPECT_EQ(pointer.y, 0);
    ASSERT_TRUE(platform::GetPointerConfinement(mWindow->Id(), x, y));
    EXPECT_EQ(x, 240);
    EXPECT_EQ(y, 0);

    mInput.UnlockMouse();
    EXPECT_FALSE(platform::GetPointerConfinement(mWindow->Id(), x, y));
}

TEST_F(PointerWarp, ResetInputFreesALockedPointer)
{
    mInput.LockMouse();
    mInput.ResetInput();
    int x = 0;
    int y = 0;
    EXPECT_FALSE(platform::GetPointerConfinement(mWindow->Id(), x, y));
    EXPECT_FALSE(mInput.IsMouseLocked());
}

} // namespace
