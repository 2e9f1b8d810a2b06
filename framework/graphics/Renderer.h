#pragma once

namespace Brio {

struct OsData;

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
