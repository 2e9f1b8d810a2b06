#pragma once

namespace Brio {

class IZoomManager {
public:
    virtual ~IZoomManager() = default;
    virtual void Init() {}
    virtual void Shutdown() {}

    void SetGameSize(int width, int height) { (void)width, (void)height; }
    void SetWindowSize(int width, int height, bool expand) { (void)width, (void)height, (void)expand; }
    void Update() {}
    void SetZoom(double level) { (void)level; }
    void SetCenter(float x, float y) { (void)x, (void)y; }
    void UpdateAnimation(float step) { (void)step; }
};

} // namespace Brio
