/*
 * Checks how the zoom manager turns a window size, a pair of areas, a zoom level and a centre into
 * a visible part of the game and a viewport, and how it converts points between window, GUI and
 * game coordinates. Most tests bring a manager to the same settled state through StartUp, change
 * it with the setters or an animation, and compare the results within a small tolerance. Setters
 * clamp zoom and centre at once, while the visible area follows a new centre only at Update, so
 * the order of calls matters in these tests.
 */
#include "framework/input/ZoomManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace Brio {

// Lets a failed comparison print the rectangle's numbers. It stands in Brio, the namespace of
// ZoomRect, so that argument-dependent lookup finds it from inside googletest's message templates.
std::ostream& operator<<(std::ostream& os, const ZoomRect& r)
{
    return os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

} // namespace Brio

namespace {

using namespace Brio;

constexpr ZoomRect kGameArea{0, 0, 1024, 768};
constexpr ZoomAreas kDefaultAreas{kGameArea, kGameArea};
// The zoomed-in area is half the full one each way. The view's size runs linearly between them:
// 1024 wide at zoom 0, 1024 - 0.5 * 512 = 768 at zoom 0.5, and 512 at zoom 1.
constexpr ZoomAreas kHalfZoomAreas{{0, 0, 512, 384}, kGameArea};

::testing::AssertionResult Near(const ZoomRect& actual, const ZoomRect& expected)
{
    constexpr double kTolerance = 0.01;
    // The tolerance lets a table give -170.67 for -170.666..., which is off by about 0.003. A NaN
    // in a member fails the match, since its comparison is false.
    if (std::abs(actual.x - expected.x) < kTolerance &&
        std::abs(actual.y - expected.y) < kTolerance &&
        std::abs(actual.width - expected.width) < kTolerance &&
        std::abs(actual.height - expected.height) < kTolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " instead of " << expected;
}

::testing::AssertionResult Near(const BrioVector2& actual, float x, float y)
{
    constexpr float kTolerance = 0.01f;
    if (std::abs(actual.x - x) < kTolerance && std::abs(actual.y - y) < kTolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ") instead of (" << x << ", " << y << ")";
}

// Set up as at start-up: the registry's Init, then the main loop's sizes, then a screen's areas.
void StartUp(WinZoomManager& zoom, int windowWidth, int windowHeight, bool expand,
             const ZoomAreas& areas = kDefaultAreas)
{
    zoom.Init();
    zoom.SetGameSize(1024, 768);
    zoom.SetCenter(512, 384);
    zoom.SetZoom(0);
    zoom.SetWindowSize(windowWidth, windowHeight, expand);
    zoom.Update();
    zoom.SetAreas(areas);
    // The new areas take effect here, so each test begins with a settled view at zoom 0, centred
    // on 512, 384.
    zoom.Update();
}

TEST(ZoomManager, FitsTheAreasToTheWindowShape)
{
    struct Case {
        int windowWidth;
        int windowHeight;
        bool expand;
        ZoomRect visible;
        ZoomRect clippedVisible;
        ZoomRect viewport;
        ZoomRect clippedViewport;
    };
    // The visible sizes follow from the window's aspect. At 1280x1024 it is 1.25: cropping leaves
    // 768 * 1.25 = 960 of the width, 32 lost at each side, and growing gives a height of 1024 /
    // 1.25 = 819.2, 25.6 more above and below. The clipped viewport is then 768 * 1.25 = 960 high,
    // which leaves bars of 32 pixels. At 1030x768 the aspect is only about 0.008 off 4:3, so the
    // area is kept and (1030 - 1024) / 2 = 3 pixels stay free at each side.
    const Case cases[] = {
        {1024, 768, false, kGameArea, kGameArea, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
        {800, 600, true, kGameArea, kGameArea, {0, 0, 800, 600}, {0, 0, 800, 600}},
        // a squarer screen: cropped at the sides, or grown above and below with bars
        {1280, 1024, false, {32, 0, 960, 768}, {32, 0, 960, 768}, {0, 0, 1280, 1024},
         {0, 0, 1280, 1024}},
        {1280, 1024, true, {0, -25.6, 1024, 819.2}, kGameArea, {0, 0, 1280, 1024},
         {0, 32, 1280, 960}},
        // a wide screen: cropped above and below, or grown at the sides with bars
        {1920, 1080, false, {0, 96, 1024, 576}, {0, 96, 1024, 576}, {0, 0, 1920, 1080},
         {0, 0, 1920, 1080}},
        {1920, 1080, true, {-170.67, 0, 1365.33, 768}, kGameArea, {0, 0, 1920, 1080},
         {240, 0, 1440, 1080}},
        // within the fitting tolerance but not the viewport's: thin bars at the sides
        {1030, 768, false, kGameArea, kGameArea, {3, 0, 1024, 768}, {3, 0, 1024, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.windowWidth << "x" << c.windowHeight
                                          << (c.expand ? " expand" : " crop"));
        // A new manager for each case keeps the zoom, centre and areas of one window shape out of
        // the next.
        WinZoomManager zoom;
        StartUp(zoom, c.windowWidth, c.windowHeight, c.expand);
        EXPECT_TRUE(Near(zoom.GetUnclippedVisibleArea(), c.visible));
        EXPECT_TRUE(Near(zoom.GetVisibleArea(), c.clippedVisible));
        EXPECT_TRUE(Near(zoom.GetUnclippedViewport(), c.viewport));
        EXPECT_TRUE(Near(zoom.GetViewport(), c.clippedViewport));
        EXPECT_TRUE(Near(zoom.GetCenter(), 512, 384));
        EXPECT_EQ(zoom.GetZoom(), 0.0);
    }
}

TEST(ZoomManager, FitToAspectGrowsOrCutsAboutTheCentre)
{
    struct Case {
        ZoomRect in;
        float aspect;
        IZoomManager::FitMode mode;
        ZoomRect out;
    };
    using Mode = IZoomManager::FitMode;
    // One side is kept and the other is derived from it. For aspect 2, Expand keeps the height and
    // widens to 100 * 2 = 200, so x = 50 - 100 = -50; Crop keeps the width and cuts the height to
    // 100 / 2 = 50, so y = 50 - 25 = 25. The last two aspects are 0.009 off the rectangle's own 1,
    // and it comes back unchanged.
    const Case cases[] = {
        {{0, 0, 100, 100}, 2.0f, Mode::Expand, {-50, 0, 200, 100}},
        {{0, 0, 100, 100}, 0.5f, Mode::Expand, {0, -50, 100, 200}},
        {{0, 0, 100, 100}, 2.0f, Mode::Crop, {0, 25, 100, 50}},
        {{0, 0, 100, 100}, 0.5f, Mode::Crop, {25, 0, 50, 100}},
        {{10, 20, 100, 100}, 1.009f, Mode::Expand, {10, 20, 100, 100}}, // within tolerance
        {{10, 20, 100, 100}, 0.991f, Mode::Crop, {10, 20, 100, 100}},
    };
    for (const Case& c : cases) {
        ZoomRect r = c.in;
        IZoomManager::FitToAspect(r, c.aspect, c.mode);
        EXPECT_TRUE(Near(r, c.out)) << "aspect " << c.aspect;
    }
}

TEST(ZoomManager, ZoomsAndPansWithinThePanBounds)
{
    WinZoomManager zoom;
    StartUp(zoom, 1024, 768, false, kHalfZoomAreas);

    zoom.SetZoom(1);
    zoom.SetCenter(0, 0);
    // A 512x384 view must stay inside 1024x768, so its centre is held to 256..768 across and
    // 192..576 down.
    EXPECT_TRUE(Near(zoom.GetCenter(), 256, 192));
    // The rectangle already has its zoomed-in size but still lies about the old centre 512, 384.
    EXPECT_TRUE(Near(zoom.GetUnclippedVisibleArea(), {256, 192, 512, 384}))
        << "moves only at Update";
    zoom.Update();
    EXPECT_TRUE(Near(zoom.GetVisibleArea(), {0, 0, 512, 384}));
    // The view covers half the game each way, so a window pixel is half a game unit. GUI
    // coordinates do not depend on the zoom, so the same corner stays at 1024, 768.
    EXPECT_TRUE(Near(zoom.WindowToGame(1024, 768), 512, 384));
    EXPECT_TRUE(Near(zoom.WindowToGui(1024, 768), 1024, 768));

    struct Pan {
        float x, y;
        float expectedX, expectedY;
    };
    const Pan pans[] = {
        {600, 300, 600, 300}, {2000, 2000, 768, 576}, {-5, 100, 256, 192}, {512, 900, 512, 576},
    };
    for (const Pan& p : pans) {
        zoom.SetCenter(p.x, p.y);
        EXPECT_TRUE(Near(zoom.GetCenter(), p.expectedX, p.expectedY)) << p.x << ", " << p.y;
    }

    zoom.SetCenter(768, 576);
    zoom.SetZoom(0.5); // the view grows to 768x576: the centre is clamped again
    // Half of 768x576 is 384x288, so the centre may go no further than 1024 - 384 = 640 and 768 -
    // 288 = 480.
    EXPECT_TRUE(Near(zoom.GetCenter(), 640, 480));
    zoom.Update();
    EXPECT_TRUE(Near(zoom.GetVisibleArea(), {256, 192, 768, 576}));
    EXPECT_TRUE(Near(zoom.GameToWindow(256, 192), 0, 0));
    // The view starts at 256, 192 and is scaled by 1024 / 768 = 4/3: (640 - 256) * 4/3 = 512 and
    // (480 - 192) * 4/3 = 384.
    EXPECT_TRUE(Near(zoom.GameToWindow(640, 480), 512, 384));
    EXPECT_TRUE(Near(zoom.GameToGui(640, 480), 512, 384));
    EXPECT_TRUE(Near(zoom.GuiToGame(0, 0), 256, 192));
}

TEST(ZoomManager, ZoomLevelIsClampedAndEqualAreasCannotPan)
{
    WinZoomManager zoom;
    StartUp(zoom, 1024, 768, false);
    const double levels[][2] = {{1.7, 1.0}, {-0.2, 0.0}, {0.25, 0.25}, {1.0, 1.0}};
    for (const auto& level : levels) {
        zoom.SetZoom(level[0]);
        EXPECT_EQ(zoom.GetZoom(), level[1]) << level[0];
    }
    // The zoom is still 1 here, but with equal areas the view is the whole game at each level,
    // which leaves the centre no room to move.
    zoom.SetCenter(100, 700);
    zoom.Update();
    EXPECT_TRUE(Near(zoom.GetCenter(), 512, 384));
    EXPECT_TRUE(Near(zoom.GetVisibleArea(), kGameArea));
}

TEST(ZoomManager, LockBlocksZoomAndPanUntilNewAreas)
{
    WinZoomManager zoom;
    StartUp(zoom, 1024, 768, false, kHalfZoomAreas);
    zoom.Lock();
    zoom.SetZoom(1);
    zoom.SetCenter(300, 300);
    // Calls made under the lock are dropped, not kept for later: zoom and centre stay as StartUp
    // left them.
    EXPECT_EQ(zoom.GetZoom(), 0.0);
    EXPECT_TRUE(Near(zoom.GetCenter(), 512, 384));

    zoom.SetAreas(kHalfZoomAreas);
    EXPECT_FALSE(zoom.IsLocked());
    zoom.SetZoom(1);
    EXPECT_EQ(zoom.GetZoom(), 1.0);
}

TEST(ZoomManager, WindowResizeAppliesTheStoredAreasAgain)
{
    WinZoomManager zoom;
    StartUp(zoom, 1024, 768, false, kHalfZoomAreas);
    zoom.SetZoom(1);
    zoom.Update();
    zoom.SetWindowSize(1920, 1080, true);
    EXPECT_EQ(zoom.GetZoom(), 1.0) << "nothing changes before Update";
    // Applying the areas again for the new window shape also puts the zoom back to 0, so a
    // zoomed-in view does not survive a resize.
    zoom.Update();
    EXPECT_EQ(zoom.GetZoom(), 0.0);
    EXPECT_TRUE(Near(zoom.GetViewport(), {240, 0, 1440, 1080}));
}

TEST(ZoomManager, CursorKeepsItsThreeForms)
{
    WinZoomManager zoom;
    StartUp(zoom, 1920, 1080, true);
    zoom.SetCursorWindowPos(960, 540);
    EXPECT_TRUE(Near(zoom.GetCursorGamePos(), 512, 384));
    EXPECT_TRUE(Near(zoom.GetCursorGuiPos(), 512, 384));

    zoom.SetCursorGamePos(0, 0);
    EXPECT_TRUE(Near(zoom.GetCursorWindowPos(), 240, 0));
    EXPECT_TRUE(Near(zoom.GetCursorGuiPos(), 0, 0));

    zoom.SetCursorWindowPos(0, 0); // in the left bar: outside the game area
    // Positions in the bars are converted without clamping: (0 - 240) / 1.40625 = -170.67.
    EXPECT_TRUE(Near(zoom.GetCursorGamePos(), -170.67f, 0));
    EXPECT_TRUE(Near(zoom.GetCursorGuiPos(), -170.67f, 0));

    // Each pair of conversions must undo the other, for fractions of a unit too.
    const BrioVector2 p(100.5f, 700.25f);
    EXPECT_TRUE(Near(zoom.GuiToGame(zoom.GameToGui(p)), p.x, p.y));
    EXPECT_TRUE(Near(zoom.WindowToGame(zoom.GameToWindow(p)), p.x, p.y));
    EXPECT_TRUE(Near(zoom.WindowToGui(zoom.GuiToWindow(p)), p.x, p.y));
}

TEST(ZoomManager, AnimationIsLinearAndLandsOnItsTargets)
{
    struct Step {
        float seconds;
        double zoom;
        float centerX, centerY;
        bool active;
    };
    const Step steps[] = {
        // at a quarter the view is 896x672: the centre (448, 336) is just inside its bounds
        {0.5f, 0.25, 448, 336, true},
        {0.5f, 0.5, 384, 288, true},
        {0.9f, 0.95, 268.8f, 201.6f, true},
        {0.5f, 1.0, 256, 192, false},
    };
    WinZoomManager zoom;
    StartUp(zoom, 1024, 768, false, kHalfZoomAreas);
    zoom.StartZoomAnimation(256, 192, 1.0f, 2.0f);
    zoom.Lock(); // a running animation finishes anyway, and the lock stays
    // Zoom and centre run together from 0 and 512, 384 over 2 seconds. The third step reaches 1.9
    // / 2 = 0.95, so x = 512 - 256 * 0.95 = 268.8. The fourth brings the time to 2.4 seconds, past
    // the end, and the values stop exactly at their targets.
    for (const Step& s : steps) {
        zoom.UpdateAnimation(s.seconds);
        EXPECT_NEAR(zoom.GetZoom(), s.zoom, 1e-5);
        EXPECT_TRUE(Near(zoom.GetCenter(), s.centerX, s.centerY));
        EXPECT_EQ(zoom.IsAnimating(), s.active);
    }
    EXPECT_TRUE(zoom.IsLocked());
    // No Update was called since the animation began: UpdateAnimation has moved the visible area
    // itself.
    EXPECT_TRUE(Near(zoom.GetVisibleArea(), {0, 0, 512, 384}));

    zoom.UpdateAnimation(1.0f); // nothing left to run
    EXPECT_EQ(zoom.GetZoom(), 1.0);
}

TEST(ZoomManager, AnimationFormsAndZeroDuration)
{
    WinZoomManager zoom;
    StartUp(zoom, 1024, 768, false, kHalfZoomAreas);
    zoom.AnimateZoomTo(1.0f, 0.0f);
    // A zero duration still needs one UpdateAnimation call to take effect, and a step of 0 seconds
    // is enough. It must end at the target and not divide by the duration.
    zoom.UpdateAnimation(0.0f);
    EXPECT_EQ(zoom.GetZoom(), 1.0);
    EXPECT_TRUE(Near(zoom.GetCenter(), 512, 384));
    EXPECT_FALSE(zoom.IsAnimating());

    zoom.AnimatePanTo(300, 250, 1.0f);
    zoom.UpdateAnimation(0.5f);
    // Halfway from 512, 384 to 300, 250: (512 + 300) / 2 = 406 and (384 + 250) / 2 = 317.
    EXPECT_TRUE(Near(zoom.GetCenter(), 406, 317));
    EXPECT_EQ(zoom.GetZoom(), 1.0);
    zoom.AnimateZoomTo(0.0f, 1.0f); // replaces the pan, from where it got to
    zoom.UpdateAnimation(5.0f);
    EXPECT_EQ(zoom.GetZoom(), 0.0);
    EXPECT_TRUE(Near(zoom.GetCenter(), 512, 384)) << "a whole-area view can only be centred";
}

TEST(ZoomManager, ClipConversionsMoveATransform)
{
    // The clip conversions accept a type that offers GetPosition and SetPosition, so this small
    // stand-alone struct is enough.
    struct Transform {
        BrioVector2 position;
        BrioVector2 GetPosition() const { return position; }
        void SetPosition(const BrioVector2& p) { position = p; }
    };
    WinZoomManager zoom;
    StartUp(zoom, 1024, 768, false, kHalfZoomAreas);
    zoom.SetZoom(1);
    zoom.SetCenter(0, 0);
    zoom.Update();
    // With the 512x384 view at the game's top left corner, the GUI's far corner 1024, 768 lies at
    // game 512, 384. The way back restores it.
    Transform t{BrioVector2(1024, 768)};
    zoom.ClipGuiToGame(t);
    EXPECT_TRUE(Near(t.position, 512, 384));
    zoom.ClipGameToGui(t);
    EXPECT_TRUE(Near(t.position, 1024, 768));
}

TEST(ZoomManager, GameSizeAndDefaultAreasOfThisProgram)
{
    WinZoomManager zoom;
    // These values hold before Init or a setter is called.
    EXPECT_EQ(zoom.GetGameSize().width, 1024);
    EXPECT_EQ(zoom.GetGameSize().height, 768);
    EXPECT_TRUE(Near(zoom.GetDefaultAreas().zoomedIn, kGameArea));
    EXPECT_TRUE(Near(zoom.GetDefaultAreas().full, kGameArea));
    zoom.SetGameSize(1024, 768);
    zoom.CenterOnGame();
    EXPECT_TRUE(Near(zoom.GetCenter(), 512, 384));
}

} // namespace
