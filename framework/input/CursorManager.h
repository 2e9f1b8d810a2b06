#pragma once
// The forms of the system cursor and their manager.

#include "platform/Cursor.h"

namespace Brio {

// The form of the system cursor. Values outside 0-11 give the arrow.
using CursorKind = int;

namespace CursorKinds {
constexpr CursorKind Arrow = 0;
constexpr CursorKind PointingHand = 1; // built in
constexpr CursorKind OpenHand = 2;     // built in
constexpr CursorKind TextBeam = 3;
constexpr CursorKind No = 4;
constexpr CursorKind SizeAll = 5;
constexpr CursorKind SizeNeSw = 6;
constexpr CursorKind SizeNs = 7;
constexpr CursorKind SizeNwSe = 8;
constexpr CursorKind SizeWe = 9;
constexpr CursorKind Wait = 10;
constexpr CursorKind None = 11; // no cursor image
} // namespace CursorKinds

class ICursorManager {
public:
    virtual ~ICursorManager() = default;
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual bool IsCursorVisible() = 0;
    virtual void ShowCursor() = 0;
    virtual void HideCursor() = 0;
    virtual void SetArrowCursor() = 0;
    virtual void SetCursor(CursorKind kind) = 0;
};

// The system cursor in one of twelve forms. Visibility is a display count: the cursor shows
// while it is 0 or more.
class WinCursorManager : public ICursorManager {
public:
    // Makes the two built-in hand cursors.
    void Init() override;
    void Shutdown() override;
    bool IsCursorVisible() override;
    // Raises the display count to 0 when it is below.
    void ShowCursor() override;
    // Lowers the display count below 0 when it is not.
    void HideCursor() override;
    void SetArrowCursor() override;
    void SetCursor(CursorKind kind) override;

private:
    platform::Cursor mPointingHand;
    platform::Cursor mOpenHand;
};

} // namespace Brio
