#pragma once

namespace Brio {

using CursorKind = int;

class ICursorManager {
public:
    virtual ~ICursorManager() = default;
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual void HideCursor() = 0;
    virtual void SetArrowCursor() = 0;
    virtual void SetCursor(CursorKind kind) = 0;
};

} // namespace Brio
