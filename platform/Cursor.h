#pragma once
// The image of the mouse pointer.

#include <cstdint>
#include <vector>

// The image of the mouse pointer and whether it is shown.
namespace platform {

enum class CursorShape : std::uint8_t {
    Arrow,
    TextBeam,
    NotAllowed,
    Move,       // arrows to all four sides
    ResizeNeSw, // north-east / south-west
    ResizeNs,
    ResizeNwSe,
    ResizeWe,
    Busy,
    Custom,     // drawn by the program
};

enum class CursorPixel : std::uint8_t { Transparent, Black, White };

// A pointer image. Move-only: the image is freed with the object. Without a video driver
// that draws pointers the object still knows its shape and picture, but holds no image.
class Cursor {
public:
    Cursor() = default;
    ~Cursor();
    Cursor(Cursor&& other) noexcept;
    Cursor& operator=(Cursor&& other) noexcept;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    static Cursor FromShape(CursorShape shape);
    // A two-colour picture, one string per pixel row, every row as long as the first, which is a
    // multiple of 8: 'X' black, 'o' white, anything else transparent. (hotX, hotY) is the
    // pixel that points.
    static Cursor FromPicture(const char* const* rows, int rowCount, int hotX, int hotY);

    CursorShape Shape() const { return mShape; }
    bool HasImage() const { return mImage != nullptr; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int HotX() const { return mHotX; }
    int HotY() const { return mHotY; }
    // The picture of a drawn cursor; Transparent outside it and for system shapes.
    CursorPixel PixelAt(int x, int y) const;

private:
    friend void SetPointerImage(const Cursor* cursor);
    void Free();

    CursorShape mShape = CursorShape::Arrow;
    void* mImage = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    int mHotX = 0;
    int mHotY = 0;
    std::vector<CursorPixel> mPixels;
};

// The system's cursor of a shape, made on first use and kept until the video system stops
// (Custom gives the arrow).
const Cursor& SystemCursor(CursorShape shape);

// Frees the system cursors; the video system calls it before it stops.
void ReleaseSystemCursors();

// The image shown for the pointer; nullptr shows no image at all. The cursor must outlive its
// use. At start the pointer shows the system arrow.
void SetPointerImage(const Cursor* cursor);
const Cursor* GetPointerImage();

// The display count: the pointer is shown while the count is 0 or more (and it has an image).
// It starts at 0. Each call raises (show) or lowers it by one and returns the new count.
int ChangePointerDisplayCount(bool show);
int GetPointerDisplayCount();

// Whether the platform is drawing the pointer now.
bool IsPointerDrawn();

} // namespace platform
