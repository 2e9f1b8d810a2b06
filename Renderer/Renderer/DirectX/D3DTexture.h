#pragma once

// D3DTexture, one texture on the render device, filled from memory or drawn into.

#include "framework/graphics/Renderer.h"
#include "Renderer/Renderer/DirectX/D3DFrameBuffer.h"

#include <cstdint>
#include <memory>

namespace platform {
class DeviceTexture;
class RenderDevice;
}

namespace Brio {

class D3D9Renderer;

inline bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// One device texture. Pixels wait in memory until the texture is first used on the device;
// render targets are drawn into through their frame buffer. Device work runs under the
// renderer lock, so textures may be filled on loading threads.
class D3DTexture : public ImageTexture {
public:
    explicit D3DTexture(D3D9Renderer* renderer);
    ~D3DTexture() override;

    bool IsCreated() const override;
    bool Realize() override;
    bool IsRenderTarget() const override { return mRenderTarget; }

    // Sides above the device's maximum are refused; unless anySize, both must be powers of two.
    bool CheckSize(int width, int height, bool anySize) const;
    bool CreateBlank(int width, int height);
    // Takes the caller's pixel array over (the caller's pointer becomes null).
    bool CreateFromBuffer(std::unique_ptr<std::uint32_t[]>& buffer, int width, int height);
    bool CreateRenderTarget(int width, int height);
    // Places a width x height block at (x, y), turned a quarter turn clockwise when rotated,
    // and sets coords to where the block lies in the texture (drawn upright).
    bool CopyPixels(const std::uint32_t* pixels, int width, int height, int x, int y, bool rotated, FQuad& coords);
    bool ReadPixels(int x, int y, int width, int height, std::uint32_t* out);
    void ReleaseDevice();
    void Release();
    void Reset();

    void SetSelf(const std::weak_ptr<D3DTexture>& self) { mSelf = self; }
    platform::DeviceTexture* GetDeviceTexture() const;
    D3DFrameBuffer* GetFrameBuffer() { return &mFrameBuffer; }
    bool HasPendingPixels() const { return mPending != nullptr; }
    bool IsCreatedTarget() const { return mCreated && mRenderTarget; }
    // After a device reset: the render target again, at its size, contents lost.
    bool RecreateRenderTarget();

private:
    bool MakeDeviceTarget(int width, int height);
    // The renderer while it lives, and its device when this texture's device object is on it.
    D3D9Renderer* LiveRenderer() const;
    platform::RenderDevice* LiveDevice() const;

    D3D9Renderer* mRenderer;
    std::weak_ptr<void> mRendererAlive;
    std::unique_ptr<std::uint32_t[]> mPending;
    bool mRenderTarget = false;
    bool mCreated = false;
    platform::DeviceTexture* mDeviceTexture = nullptr;
    std::weak_ptr<void> mDeviceToken;  // expires with the device the texture was made on
    std::weak_ptr<D3DTexture> mSelf;
    D3DFrameBuffer mFrameBuffer;
};

} // namespace Brio
