/*
 * Checks the pointer's visibility, image, confinement, position and capture against a hidden SDL
 * window. The pointer is drawn only while an image is set and the display count is not negative.
 * Image, count and capture are not tied to the window and outlast a test, so each test has to
 * leave them as the next expects: arrow image, count 0, mouse released.
 */
#include "platform/Cursor.h"
#include "platform/Mouse.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace platform;

class Pointer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        mWindow = SDL_CreateWindow("pointer", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
        ASSERT_NE(mWindow, nullptr) << SDL_GetError();
        mId = SDL_GetWindowID(mWindow);
    }
    void TearDown() override
    {
        // The arrow goes back while the video subsystem is still up, so that no image chosen by a
        // test stays set for the next one.
        SetPointerImage(&SystemCursor(CursorShape::Arrow));
        SDL_DestroyWindow(mWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Window* mWindow = nullptr;
    std::uint32_t mId = 0;
};

TEST_F(Pointer, DisplayCountDecidesVisibility)
{
    // The count starts at 0 and the pointer is drawn from 0 upwards. The calls take it through -1,
    // -2, -1, 0, 1 and back to 0, which keeps the other tests unaffected.
    EXPECT_TRUE(IsPointerDrawn());
    EXPECT_EQ(ChangePointerDisplayCount(false), -1);
    EXPECT_FALSE(IsPointerDrawn());
    EXPECT_EQ(ChangePointerDisplayCount(false), -2);
    EXPECT_EQ(ChangePointerDisplayCount(true), -1);
    EXPECT_FALSE(IsPointerDrawn()) << "one show does not undo two hides";
    EXPECT_EQ(ChangePointerDisplayCount(true), 0);
    EXPECT_TRUE(IsPointerDrawn());
    EXPECT_EQ(ChangePointerDisplayCount(true), 1);
    EXPECT_EQ(ChangePointerDisplayCount(false), 0);
    EXPECT_TRUE(IsPointerDrawn());
}

TEST_F(Pointer, NoImageHidesThePointerWhateverTheCount)
{
    EXPECT_EQ(GetPointerImage()->Shape(), CursorShape::Arrow);
    SetPointerImage(nullptr);
    EXPECT_EQ(GetPointerImage(), nullptr);
    // The count is still 0 here, so the missing image alone hides the pointer.
    EXPECT_FALSE(IsPointerDrawn());
    SetPointerImage(&SystemCursor(CursorShape::TextBeam));
    EXPECT_EQ(GetPointerImage()->Shape(), CursorShape::TextBeam);
    EXPECT_TRUE(IsPointerDrawn());
}

TEST_F(Pointer, SystemShapesAreMadeOnce)
{
    const CursorShape shapes[] = {CursorShape::Arrow,      CursorShape::TextBeam,
                                  CursorShape::NotAllowed, CursorShape::Move,
                                  CursorShape::ResizeNeSw, CursorShape::ResizeNs,
                                  CursorShape::ResizeNwSe, CursorShape::ResizeWe,
                                  CursorShape::Busy};
    for (CursorShape shape : shapes) {
        const Cursor& cursor = SystemCursor(shape);
        EXPECT_EQ(cursor.Shape(), shape);
        EXPECT_EQ(cursor.PixelAt(0, 0), CursorPixel::Transparent);
        // Only a cursor that has an image must come back as the same object on the second request.
        if (cursor.HasImage()) {
            EXPECT_EQ(&SystemCursor(shape), &cursor);
        }
    }
    // Custom is not a system shape, and asking for it gives the arrow.
    EXPECT_EQ(SystemCursor(CursorShape::Custom).Shape(), CursorShape::Arrow);
}

TEST_F(Pointer, PicturesKeepTheirPixelsAndHotSpot)
{
    const char* const picture[] = {
        "..XX....",
        ".XooX...",
        "XooooX..",
    };
    // The arguments after the picture are the number of rows and the hot spot's x and y; the width
    // comes from the row length. X is black, o is white and a dot is transparent, so column 2 is
    // black in row 0 and white in row 1.
    Cursor cursor = Cursor::FromPicture(picture, 3, 2, 0);
    EXPECT_EQ(cursor.Shape(), CursorShape::Custom);
    EXPECT_EQ(cursor.Width(), 8);
    EXPECT_EQ(cursor.Height(), 3);
    EXPECT_EQ(cursor.HotX(), 2);
    EXPECT_EQ(cursor.HotY(), 0);
    EXPECT_EQ(cursor.PixelAt(2, 0), CursorPixel::Black);
    EXPECT_EQ(cursor.PixelAt(2, 1), CursorPixel::White);
    EXPECT_EQ(cursor.PixelAt(7, 2), CursorPixel::Transparent);
    // Coordinates outside the picture read as transparent, here one past the right edge and one
    // before the left.
    EXPECT_EQ(cursor.PixelAt(8, 0), CursorPixel::Transparent);
    EXPECT_EQ(cursor.PixelAt(-1, 0), CursorPixel::Transparent);

    Cursor moved = std::move(cursor);
    EXPECT_EQ(moved.PixelAt(2, 0), CursorPixel::Black);
    // Moving hands the image over, so just one of the two objects is left to free it.
    EXPECT_FALSE(cursor.HasImage());

    const char* const uneven[] = {"XXX"};
    // A row of 3 pixels makes no cursor, since SDL packs cursor masks 8 pixels to a byte. The
    // result has no image and width 0.
    Cursor bad = Cursor::FromPicture(uneven, 1, 0, 0);
    EXPECT_FALSE(bad.HasImage());
    EXPECT_EQ(bad.Width(), 0);
}

TEST_F(Pointer, FreeingTheShownImageFallsBackToTheArrow)
{
    const char* const picture[] = {"XXXXXXXX"};
    {
        // The inner block destroys the cursor while it is the shown image. Without the fallback
        // GetPointerImage would keep pointing at a dead object.
        Cursor cursor = Cursor::FromPicture(picture, 1, 0, 0);
        SetPointerImage(&cursor);
        EXPECT_EQ(GetPointerImage(), &cursor);
    }
    ASSERT_NE(GetPointerImage(), nullptr);
    EXPECT_EQ(GetPointerImage()->Shape(), CursorShape::Arrow);
    EXPECT_TRUE(IsPointerDrawn());
}

TEST_F(Pointer, ConfineWarpAndRead)
{
    // Confinement to a point is a mouse rectangle of 1 x 1 pixel at that point, and releasing it
    // leaves the window with no rectangle at all.
    ConfinePointerToPoint(mId, 100, 50);
    const SDL_Rect* rect = SDL_GetWindowMouseRect(mWindow);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->x, 100);
    EXPECT_EQ(rect->y, 50);
    EXPECT_EQ(rect->w, 1);
    EXPECT_EQ(rect->h, 1);
    int x = 0;
    int y = 0;
    EXPECT_TRUE(GetPointerConfinement(mId, x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    ReleasePointerConfinement(mId);
    EXPECT_EQ(SDL_GetWindowMouseRect(mWindow), nullptr);
    EXPECT_FALSE(GetPointerConfinement(mId, x, y));

    WarpPointer(mId, 320, 200);
    const PointerState state = GetPointerState(mId);
    // Whether a hidden window gets the mouse focus is up to SDL, so the expected value is asked
    // from SDL instead of being fixed.
    EXPECT_EQ(state.overWindow, SDL_GetMouseFocus() == mWindow);
    EXPECT_EQ(state.x, 320);
    EXPECT_EQ(state.y, 200);

    // An unknown window: nothing happens, nothing is over it.
    ConfinePointerToPoint(mId + 1000, 1, 1);
    WarpPointer(mId + 1000, 1, 1);
    EXPECT_FALSE(GetPointerState(mId + 1000).overWindow);
}

TEST_F(Pointer, CaptureIsRemembered)
{
    EXPECT_FALSE(IsMouseCaptured());
    CaptureMouse(true);
    EXPECT_TRUE(IsMouseCaptured());
    // Capture is released again before the test ends, as the first check above expects a free
    // mouse.
    CaptureMouse(false);
    EXPECT_FALSE(IsMouseCaptured());
}

} // namespace
