/*
 * Wraps SDL cursors in movable objects and shows the pointer only while two separate conditions
 * hold: the display count is 0 or more, and a pointer image is set. SetPointerImage and
 * ChangePointerDisplayCount each change one of them and then let ApplyVisibility tell SDL. The
 * current image is remembered as a bare pointer to a Cursor, so Free resets it when that object is
 * destroyed or assigned over. None of this shared state is locked.
 */
#include "platform/Cursor.h"

#include <SDL.h>

#include <cstring>
#include <utility>

namespace platform {
namespace {

int gDisplayCount = 0;
// Separates the two meanings of a null gPointerImage: false means that SetPointerImage(nullptr)
// asked for no image.
bool gHasPointerImage = true;
const Cursor* gPointerImage = nullptr; // with gHasPointerImage: the system arrow

SDL_Cursor* AsSdl(void* image)
{
    return static_cast<SDL_Cursor*>(image);
}

SDL_SystemCursor SdlShape(CursorShape shape)
{
    switch (shape) {
    case CursorShape::TextBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case CursorShape::NotAllowed: return SDL_SYSTEM_CURSOR_NO;
    case CursorShape::Move: return SDL_SYSTEM_CURSOR_SIZEALL;
    case CursorShape::ResizeNeSw: return SDL_SYSTEM_CURSOR_SIZENESW;
    case CursorShape::ResizeNs: return SDL_SYSTEM_CURSOR_SIZENS;
    case CursorShape::ResizeNwSe: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case CursorShape::ResizeWe: return SDL_SYSTEM_CURSOR_SIZEWE;
    case CursorShape::Busy: return SDL_SYSTEM_CURSOR_WAIT;
    case CursorShape::Arrow:
    case CursorShape::Custom: break;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

void ApplyVisibility()
{
    SDL_ShowCursor(gDisplayCount >= 0 && gHasPointerImage ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace

Cursor::~Cursor()
{
    Free();
}

// Taking the image out of other leaves its destructor nothing to free. gPointerImage is not
// redirected, so move a cursor before handing it to SetPointerImage, not after.
Cursor::Cursor(Cursor&& other) noexcept
    : mShape(other.mShape),
      mImage(std::exchange(other.mImage, nullptr)),
      mWidth(other.mWidth),
      mHeight(other.mHeight),
      mHotX(other.mHotX),
      mHotY(other.mHotY),
      mPixels(std::move(other.mPixels))
{
}

Cursor& Cursor::operator=(Cursor&& other) noexcept
{
    // Assigning a cursor to itself would otherwise free the very image it is to keep.
    if (this != &other) {
        Free();
        mShape = other.mShape;
        mImage = std::exchange(other.mImage, nullptr);
        mWidth = other.mWidth;
        mHeight = other.mHeight;
        mHotX = other.mHotX;
        mHotY = other.mHotY;
        mPixels = std::move(other.mPixels);
    }
    return *this;
}

void Cursor::Free()
{
    // Once the video system has stopped, SDL has freed every cursor itself.
    if (mImage != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (gPointerImage == this) {
            // Never leave the platform drawing a freed image.
            SDL_SetCursor(SDL_GetDefaultCursor());
        }
        SDL_FreeCursor(AsSdl(mImage));
    }
    mImage = nullptr;
    // Done even when there was no image to free, so that gPointerImage never names a destroyed
    // cursor.
    if (gPointerImage == this) {
        gPointerImage = nullptr;
        gHasPointerImage = true;
    }
}

Cursor Cursor::FromShape(CursorShape shape)
{
    Cursor cursor;
    // Custom has no system image; it is recorded as Arrow to match the image SdlShape chooses for
    // it.
    cursor.mShape = shape == CursorShape::Custom ? CursorShape::Arrow : shape;
    cursor.mImage = SDL_CreateSystemCursor(SdlShape(shape));
    return cursor;
}

Cursor Cursor::FromPicture(const char* const* rows, int rowCount, int hotX, int hotY)
{
    Cursor cursor;
    cursor.mShape = CursorShape::Custom;
    if (rows == nullptr || rowCount <= 0) {
        return cursor;
    }
    // The first row sets the width, which must fill whole bytes because SDL takes one bit per
    // pixel. Otherwise the result is a Custom cursor with neither size nor image.
    const int width = static_cast<int>(std::strlen(rows[0]));
    if (width == 0 || width % 8 != 0) {
        return cursor;
    }
    cursor.mWidth = width;
    cursor.mHeight = rowCount;
    cursor.mHotX = hotX;
    cursor.mHotY = hotY;
    // The picture is kept apart from SDL's image, so PixelAt still answers when SDL cannot create
    // the cursor.
    cursor.mPixels.assign(static_cast<std::size_t>(width * rowCount), CursorPixel::Transparent);

    const int bytesPerRow = width / 8;
    std::vector<Uint8> data(static_cast<std::size_t>(bytesPerRow * rowCount), 0);
    std::vector<Uint8> mask(data.size(), 0);
    for (int y = 0; y < rowCount; ++y) {
        const char* row = rows[y];
        const int length = static_cast<int>(std::strlen(row));
        // A row shorter than the first stays transparent at its end, and a longer one is cut.
        for (int x = 0; x < width && x < length; ++x) {
            // The leftmost pixel is the highest bit. With width 16, the pixel x = 10, y = 2 lies
            // in byte 2 * 2 + 1 = 5, bit 0x80 >> 2 = 0x20.
            const std::size_t byte = static_cast<std::size_t>(y * bytesPerRow + x / 8);
            const Uint8 bit = static_cast<Uint8>(0x80u >> (x % 8));
            CursorPixel& pixel = cursor.mPixels[static_cast<std::size_t>(y * width + x)];
            // SDL draws black where data and mask are both set, white where only the mask is, and
            // nothing where neither is.
            if (row[x] == 'X') {
                pixel = CursorPixel::Black;
                data[byte] |= bit;
                mask[byte] |= bit;
            } else if (row[x] == 'o') {
                pixel = CursorPixel::White;
                mask[byte] |= bit;
            }
        }
    }
    cursor.mImage = SDL_CreateCursor(data.data(), mask.data(), width, rowCount, hotX, hotY);
    return cursor;
}

CursorPixel Cursor::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || mPixels.empty()) {
        return CursorPixel::Transparent;
    }
    return mPixels[static_cast<std::size_t>(y * mWidth + x)];
}

namespace {

// Custom comes last in the enumeration, so its value counts the system shapes before it, 9 here. A
// new system shape has to go before Custom.
constexpr int kSystemShapes = static_cast<int>(CursorShape::Custom);
Cursor gSystemCursors[kSystemShapes];
bool gSystemCursorMade[kSystemShapes] = {};

} // namespace

void ReleaseSystemCursors()
{
    for (int i = 0; i < kSystemShapes; ++i) {
        // Assigning an empty cursor runs Free on the old one. This must happen while video still
        // runs; later the entry would lose its pointer without SDL_FreeCursor.
        gSystemCursors[i] = Cursor();
        gSystemCursorMade[i] = false;
    }
}

const Cursor& SystemCursor(CursorShape shape)
{
    Cursor* cursors = gSystemCursors;
    bool* made = gSystemCursorMade;
    // Index 0 is the arrow, which stands in for Custom.
    const int index = shape == CursorShape::Custom ? 0 : static_cast<int>(shape);
    if (!made[index] || !cursors[index].HasImage()) {
        // Tried again while there is no image: the video system may have started since.
        cursors[index] = Cursor::FromShape(static_cast<CursorShape>(index));
        made[index] = true;
    }
    return cursors[index];
}

void SetPointerImage(const Cursor* cursor)
{
    gPointerImage = cursor;
    gHasPointerImage = cursor != nullptr;
    // A cursor without an image leaves SDL's current one in place, yet still counts as an image
    // for visibility.
    if (cursor != nullptr && cursor->HasImage()) {
        SDL_SetCursor(AsSdl(cursor->mImage));
    }
    ApplyVisibility();
}

const Cursor* GetPointerImage()
{
    if (gPointerImage == nullptr && gHasPointerImage) {
        return &SystemCursor(CursorShape::Arrow);
    }
    return gPointerImage;
}

// Calls nest: after two hides the count is -2, one show makes it -1 and the pointer stays hidden,
// and the second brings it back at 0.
int ChangePointerDisplayCount(bool show)
{
    gDisplayCount += show ? 1 : -1;
    ApplyVisibility();
    return gDisplayCount;
}

int GetPointerDisplayCount()
{
    return gDisplayCount;
}

bool IsPointerDrawn()
{
    return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

} // namespace platform
