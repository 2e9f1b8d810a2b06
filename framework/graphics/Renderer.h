#pragma once

namespace platform {
class Window;
}

namespace Brio {

// What the renderer is told of the window it draws into.
struct OsData {
    virtual ~OsData() = default;
};

struct OsWinData : OsData {
    platform::Window* window = nullptr;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void SetDisplayMode(bool fullScreen, int width, int height) = 0;
    virtual void SetVSync(bool vsync) = 0;
    virtual bool Init(OsData* data, int width, int height) = 0;
    virtual bool ReleaseDevice() = 0;
};

} // namespace Brio
