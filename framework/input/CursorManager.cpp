/*
 * Switches the system pointer between two built-in hands, the platform's shapes and no image, and
 * shows or hides it through the platform's display count. Init builds the hands from the character
 * pictures below; SetCursor picks an image by kind, then raises the count so that the chosen form
 * appears. A hand asked for before Init or after Shutdown becomes the arrow. The count is read
 * from the platform layer each time, so the class stores no visibility of its own.
 */
#include "framework/input/CursorManager.h"

#include <iterator>

namespace Brio {
namespace {

// 'X' black outline, 'o' white, '.' transparent.
const char* const kPointingHand[32] = {
    "................................", "................................",
    "................................", "................................",
    "...........XX...................", "..........XooX..................",
    "..........XooX..................", "..........XooX..................",
    "..........XooX..................", "..........XooXXX................",
    "..........XooXooXXX.............", "..........XooXooXooXX...........",
    "..........XooXooXooXoX..........", "......XXX.XooXooXooXooX.........",
    "......XooXXoooooooooooX.........", ".......XooooooooooooooX.........",
    "........XoooooooooooooX.........", "........XoooooooooooooX.........",
    "........XoooooooooooooX.........", "........XoooooooooooooX.........",
    ".........XoooooooooooX..........", ".........XoooooooooooX..........",
    "..........XoooooooooX...........", "..........XoooooooooX...........",
    "..........XoooooooooX...........", "..........XXXXXXXXXXX...........",
    "................................", "................................",
    "................................", "................................",
    "................................", "................................",
};
// Counted from 0 at the top left, column 11 of row 4 is the outline at the tip of the raised
// finger. The hot spot must move with the picture if that is redrawn.
constexpr int kPointingHandHotX = 11;
constexpr int kPointingHandHotY = 4;

const char* const kOpenHand[32] = {
    "................................", "................................",
    "................................", "................................",
    "..............XX................", ".............XooX.XX............",
    "..........XX.XooXXooX...........", ".........XooXXooXXooX...........",
    ".........XooXXooXXooX.X.........", ".........XooXXooXXooXXoX........",
    ".........XooXXooXXooXXoX........", ".........XooXXooXXooXXoX........",
    "......XX.XooXXooXXooXXoX........", "......XoXXooXXooXXooXXoX........",
    ".......XoooooooooooooooX........", "........XooooooooooooooX........",
    "........XooooooooooooooX........", "........XooooooooooooooX........",
    "........XooooooooooooooX........", "........XooooooooooooooX........",
    ".........XoooooooooooooX........", ".........XooooooooooooX.........",
    "..........XoooooooooooX.........", "..........XoooooooooooX.........",
    "..........XoooooooooooX.........", "..........XXXXXXXXXXXXX.........",
    "................................", "................................",
    "................................", "................................",
    "................................", "................................",
};
// Column 15 of row 10 is a white pixel within the fingers, so this hand points with its inside and
// not with a fingertip.
constexpr int kOpenHandHotX = 15;
constexpr int kOpenHandHotY = 10;

// SetCursor calls this only for kinds that have a platform shape; Arrow has no case of its own and
// takes the default.
platform::CursorShape SystemShapeOf(CursorKind kind)
{
    using platform::CursorShape;
    switch (kind) {
    case CursorKinds::TextBeam: return CursorShape::TextBeam;
    case CursorKinds::No: return CursorShape::NotAllowed;
    case CursorKinds::SizeAll: return CursorShape::Move;
    case CursorKinds::SizeNeSw: return CursorShape::ResizeNeSw;
    case CursorKinds::SizeNs: return CursorShape::ResizeNs;
    case CursorKinds::SizeNwSe: return CursorShape::ResizeNwSe;
    case CursorKinds::SizeWe: return CursorShape::ResizeWe;
    case CursorKinds::Wait: return CursorShape::Busy;
    default: return CursorShape::Arrow;
    }
}

} // namespace

void WinCursorManager::Init()
{
    mPointingHand = platform::Cursor::FromPicture(kPointingHand, std::size(kPointingHand),
                                                  kPointingHandHotX, kPointingHandHotY);
    mOpenHand = platform::Cursor::FromPicture(kOpenHand, std::size(kOpenHand), kOpenHandHotX,
                                              kOpenHandHotY);
}

void WinCursorManager::Shutdown()
{
    // An empty cursor has width 0, which SetCursor tests, so the hands fall back to the arrow from
    // here until Init runs again.
    mPointingHand = platform::Cursor();
    mOpenHand = platform::Cursor();
}

bool WinCursorManager::IsCursorVisible()
{
    // The count comes from the return value of a change, so it is lowered once and raised once,
    // which leaves it as it was: 0 goes to -1 and back to 0, visible; -1 goes to -2 and back to
    // -1, hidden.
    platform::ChangePointerDisplayCount(false);
    return platform::ChangePointerDisplayCount(true) >= 0;
}

void WinCursorManager::ShowCursor()
{
    // A count of -3 takes three raises to reach 0, while a count of 2 stays at 2.
    while (platform::GetPointerDisplayCount() < 0) {
        platform::ChangePointerDisplayCount(true);
    }
}

void WinCursorManager::HideCursor()
{
    // A count of 2 takes three lowerings to reach -1; a later ShowCursor brings it back to 0, not
    // to 2.
    while (platform::GetPointerDisplayCount() >= 0) {
        platform::ChangePointerDisplayCount(false);
    }
}

void WinCursorManager::SetArrowCursor()
{
    platform::SetPointerImage(&platform::SystemCursor(platform::CursorShape::Arrow));
    ShowCursor();
}

void WinCursorManager::SetCursor(CursorKind kind)
{
    switch (kind) {
    case CursorKinds::PointingHand:
    case CursorKinds::OpenHand: {
        const platform::Cursor& hand =
            kind == CursorKinds::PointingHand ? mPointingHand : mOpenHand;
        if (hand.Width() == 0) { // not made: Init has not run
            SetArrowCursor();
            return;
        }
        platform::SetPointerImage(&hand);
        break;
    }
    // The count is still raised below, so IsCursorVisible reports true for this kind although no
    // image is drawn.
    case CursorKinds::None: platform::SetPointerImage(nullptr); break;
    case CursorKinds::Arrow:
    case CursorKinds::TextBeam:
    case CursorKinds::No:
    case CursorKinds::SizeAll:
    case CursorKinds::SizeNeSw:
    case CursorKinds::SizeNs:
    case CursorKinds::SizeNwSe:
    case CursorKinds::SizeWe:
    case CursorKinds::Wait:
        platform::SetPointerImage(&platform::SystemCursor(SystemShapeOf(kind)));
        break;
    default: SetArrowCursor(); return;
    }
    ShowCursor();
}

} // namespace Brio
