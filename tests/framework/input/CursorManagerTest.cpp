/*
 * Checks the cursor manager against the platform's pointer: which image a cursor kind selects, how
 * showing and hiding change the display count, and how the two built-in hand images are drawn.
 * SetCursor picks the image and also makes the cursor count as shown, while ShowCursor and
 * HideCursor change only the count. The pointer image and the count belong to the platform rather
 * than to the manager, so the tests read them from there and the fixture puts the arrow back
 * around each test. The hands exist between Init and Shutdown; outside that span the arrow stands
 * in for them.
 */
#include "framework/input/CursorManager.h"
#include "platform/Video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace Brio;
using platform::CursorPixel;
using platform::CursorShape;

class CursorManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Video has to run before the manager is set up; if it fails to start, the assertion ends
        // SetUp here and prints the reason.
        std::string error;
        ASSERT_TRUE(platform::StartVideo(error)) << error;
        mCursors.Init();
        // Gives each test the same start: the arrow image and a display count of 0.
        mCursors.SetArrowCursor();
    }
    void TearDown() override
    {
        // Puts the arrow back first so that no hand is on display when the manager shuts down,
        // then undoes SetUp in reverse order.
        mCursors.SetArrowCursor();
        mCursors.Shutdown();
        platform::StopVideo();
    }

    WinCursorManager mCursors;
};

// Kinds outside the known range, here 12 and -1, fall back to the arrow.
TEST_F(CursorManagerTest, KindsSelectTheirForms)
{
    struct Case {
        CursorKind kind;
        CursorShape shape;
    };
    const Case cases[] = {
        {0, CursorShape::Arrow},       {1, CursorShape::Custom},
        {2, CursorShape::Custom},      {3, CursorShape::TextBeam},
        {4, CursorShape::NotAllowed},  {5, CursorShape::Move},
        {6, CursorShape::ResizeNeSw},  {7, CursorShape::ResizeNs},
        {8, CursorShape::ResizeNwSe},  {9, CursorShape::ResizeWe},
        {10, CursorShape::Busy},       {12, CursorShape::Arrow},
        {-1, CursorShape::Arrow},
    };
    for (const Case& c : cases) {
        mCursors.SetCursor(11); // start from no image: every kind must set its own
        mCursors.SetCursor(c.kind);
        // An assertion rather than an expectation, because the next line dereferences the image.
        ASSERT_NE(platform::GetPointerImage(), nullptr) << "kind " << c.kind;
        EXPECT_EQ(platform::GetPointerImage()->Shape(), c.shape) << "kind " << c.kind;
        EXPECT_TRUE(mCursors.IsCursorVisible()) << "kind " << c.kind;
        EXPECT_TRUE(platform::IsPointerDrawn()) << "kind " << c.kind;
    }
    // Both hands report the Custom shape, so their hot spots are what tells them apart.
    mCursors.SetCursor(1);
    EXPECT_EQ(platform::GetPointerImage()->HotX(), 11);
    mCursors.SetCursor(2);
    EXPECT_EQ(platform::GetPointerImage()->HotX(), 15);
}

TEST_F(CursorManagerTest, NoImageIsCountedAsShown)
{
    // Kind 11 has no image. The count stays at 0, which means shown, yet nothing is drawn because
    // there is nothing to draw.
    mCursors.SetCursor(11);
    EXPECT_EQ(platform::GetPointerImage(), nullptr);
    EXPECT_TRUE(mCursors.IsCursorVisible());
    EXPECT_EQ(platform::GetPointerDisplayCount(), 0);
    EXPECT_FALSE(platform::IsPointerDrawn());
}

// A count of 0 or more means shown and a negative one hidden. The manager steers the count to 0 or
// -1 instead of adding one for each call, so repeated calls do not pile up.
TEST_F(CursorManagerTest, VisibilityIsACount)
{
    EXPECT_EQ(platform::GetPointerDisplayCount(), 0);
    mCursors.HideCursor();
    EXPECT_EQ(platform::GetPointerDisplayCount(), -1);
    EXPECT_FALSE(mCursors.IsCursorVisible());
    EXPECT_EQ(platform::GetPointerDisplayCount(), -1) << "asking leaves the count as it was";
    mCursors.HideCursor();
    EXPECT_EQ(platform::GetPointerDisplayCount(), -1) << "already hidden";

    // The count is now -2, so one step up would leave the cursor hidden; ShowCursor has to go on
    // until it reaches 0.
    platform::ChangePointerDisplayCount(false); // someone else hid it too
    mCursors.ShowCursor();
    EXPECT_EQ(platform::GetPointerDisplayCount(), 0);
    EXPECT_TRUE(mCursors.IsCursorVisible());
    mCursors.ShowCursor();
    EXPECT_EQ(platform::GetPointerDisplayCount(), 0) << "every frame shows it: no growth";

    // The reverse case: two more shows bring the count to 2, and HideCursor has to take three
    // steps down to reach -1.
    platform::ChangePointerDisplayCount(true);
    platform::ChangePointerDisplayCount(true);
    mCursors.HideCursor();
    EXPECT_EQ(platform::GetPointerDisplayCount(), -1);
    mCursors.SetCursor(3);
    EXPECT_EQ(platform::GetPointerDisplayCount(), 0) << "setting a form shows the cursor";
}

TEST_F(CursorManagerTest, BuiltInHandsKeepTheirExtentAndHotSpot)
{
    // The edges are inclusive: kind 1 covers columns 6 to 22 and rows 4 to 25, which is 17 by 22
    // pixels of the 32 by 32 image.
    struct Case {
        CursorKind kind;
        int left, top, right, bottom;
        int hotX, hotY;
    };
    const Case cases[] = {
        {1, 6, 4, 22, 25, 11, 4},
        {2, 6, 4, 23, 25, 15, 10},
    };
    for (const Case& c : cases) {
        mCursors.SetCursor(c.kind);
        const platform::Cursor* cursor = platform::GetPointerImage();
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->Width(), 32);
        EXPECT_EQ(cursor->Height(), 32);
        EXPECT_EQ(cursor->HotX(), c.hotX);
        EXPECT_EQ(cursor->HotY(), c.hotY);
        // The edges start beyond the opposite sides, so the first drawn pixel sets all four. An
        // image with no drawn pixel would keep 32 and -1 and fail the checks below.
        int left = 32, top = 32, right = -1, bottom = -1, white = 0, black = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // A drawn pixel that is not white is counted as black.
                const CursorPixel p = cursor->PixelAt(x, y);
                if (p == CursorPixel::Transparent) {
                    continue;
                }
                (p == CursorPixel::White ? white : black) += 1;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        EXPECT_EQ(left, c.left) << "kind " << c.kind;
        EXPECT_EQ(top, c.top) << "kind " << c.kind;
        EXPECT_EQ(right, c.right) << "kind " << c.kind;
        EXPECT_EQ(bottom, c.bottom) << "kind " << c.kind;
        EXPECT_GT(white, black) << "a white hand with a black outline";
        // The point that clicks has to lie on the hand itself: for kind 1 it is (11, 4), on the
        // topmost drawn row.
        EXPECT_NE(cursor->PixelAt(c.hotX, c.hotY), CursorPixel::Transparent);
        // Every white pixel is enclosed: its four neighbours are drawn.
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                if (cursor->PixelAt(x, y) != CursorPixel::White) {
                    continue;
                }
                // Within the edges checked above, x lies between 6 and 23 and y between 4 and 25,
                // so these neighbours stay inside the image.
                EXPECT_NE(cursor->PixelAt(x - 1, y), CursorPixel::Transparent) << x << "," << y;
                EXPECT_NE(cursor->PixelAt(x + 1, y), CursorPixel::Transparent) << x << "," << y;
                EXPECT_NE(cursor->PixelAt(x, y - 1), CursorPixel::Transparent) << x << "," << y;
                EXPECT_NE(cursor->PixelAt(x, y + 1), CursorPixel::Transparent) << x << "," << y;
            }
        }
    }
}

// Works without the fixture because the test itself has to choose when Init and Shutdown happen. A
// hand asked for outside that span gives the arrow, not an empty pointer.
TEST(CursorManager, HandsBeforeInitOrAfterShutdownGiveTheArrow)
{
    WinCursorManager cursors;
    cursors.SetCursor(1);
    EXPECT_EQ(platform::GetPointerImage()->Shape(), CursorShape::Arrow);
    cursors.Init();
    cursors.SetCursor(2);
    EXPECT_EQ(platform::GetPointerImage()->Shape(), CursorShape::Custom);
    cursors.Shutdown(); // the image shown goes: the arrow takes its place
    EXPECT_EQ(platform::GetPointerImage()->Shape(), CursorShape::Arrow);
    cursors.SetCursor(2);
    EXPECT_EQ(platform::GetPointerImage()->Shape(), CursorShape::Arrow);
}

} // namespace
