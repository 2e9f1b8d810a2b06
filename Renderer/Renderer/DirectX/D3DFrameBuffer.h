#pragma once
// Drawing into a render-target texture.

namespace platform {
class DeviceTexture;
}

namespace Brio {

class D3D9Renderer;

// Switches the device to draw into a render-target texture and back.
class D3DFrameBuffer {
public:
    ~D3DFrameBuffer() { Release(); }

    bool Create(D3D9Renderer* renderer, platform::DeviceTexture* colorSurface);
    bool Begin();
    bool End();
    void Release();
    bool IsActive() const { return mActive; }

private:
    D3D9Renderer* mRenderer = nullptr;
    platform::DeviceTexture* mColorSurface = nullptr;
    platform::DeviceTexture* mSavedTarget = nullptr;
    bool mActive = false;
};

} // namespace Brio
