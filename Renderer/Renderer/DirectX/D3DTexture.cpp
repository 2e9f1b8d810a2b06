/*
 * Holds a picture first as pixels in memory and later as a device texture. Creating from a buffer
 * only stores the pixels; Realize uploads them and frees the memory copy, while block copies and
 * reads work on whichever of the two exists. Render targets skip the memory stage and enter the
 * renderer's reset list, so that they can be made again. Renderer and device are reached through
 * expiring tokens, so a texture may outlive both, and the work on the device's textures is done
 * under the renderer lock.
 */
#include "Renderer/Renderer/DirectX/D3DTexture.h"

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"

#include <cstring>
#include <new>

namespace Brio {

D3DTexture::D3DTexture(D3D9Renderer* renderer)
    : mRenderer(renderer)
{
    // Without a renderer the token stays empty, which counts as expired, so LiveRenderer gives
    // null from the start.
    if (renderer) mRendererAlive = renderer->GetLifetimeToken();
}

D3DTexture::~D3DTexture()
{
    Reset();
}

D3D9Renderer* D3DTexture::LiveRenderer() const
{
    return mRendererAlive.expired() ? nullptr : mRenderer;
}

// Does not check which device the texture was made on; GetDeviceTexture does that.
platform::RenderDevice* D3DTexture::LiveDevice() const
{
    D3D9Renderer* renderer = LiveRenderer();
    return renderer ? renderer->GetDevice() : nullptr;
}

// The stored pointer is not cleared when its device goes away, so test for a texture through this
// method, not through the field.
platform::DeviceTexture* D3DTexture::GetDeviceTexture() const
{
    return mDeviceTexture && !mDeviceToken.expired() && LiveRenderer() ? mDeviceTexture : nullptr;
}

bool D3DTexture::IsCreated() const
{
    return GetDeviceTexture() != nullptr && !mPending;
}

bool D3DTexture::CheckSize(int width, int height, bool anySize) const
{
    D3D9Renderer* renderer = LiveRenderer();
    if (!renderer || width <= 0 || height <= 0) return false;
    const int max = renderer->GetMaxTextureSize();
    if (width > max || height > max) return false;
    return anySize || (IsPowerOfTwo(width) && IsPowerOfTwo(height));
}

bool D3DTexture::Realize()
{
    D3D9Renderer* renderer = LiveRenderer();
    RendererLock lock(renderer);
    // Nothing is left to upload: true if the texture is on the device, false if it was never
    // filled or its device has gone.
    if (!mPending) return GetDeviceTexture() != nullptr;
    platform::RenderDevice* device = LiveDevice();
    if (!device) return false;
    if (!GetDeviceTexture()) {
        mDeviceTexture = device->CreateTexture(mWidth, mHeight);
        mDeviceToken = renderer->GetDeviceToken();
    }
    int pitch = 0;
    std::uint32_t* dst = mDeviceTexture ? device->LockTexture(mDeviceTexture, pitch) : nullptr;
    if (!dst) {
        // The waiting pixels survive Release, so a later call can try the upload again.
        Release();
        return false;
    }
    // The pitch counts pixels, not bytes, and may exceed the width: with width 100 and pitch 128,
    // row 2 goes from source index 200 to device index 256.
    for (int y = 0; y < mHeight; ++y)
        std::memcpy(dst + static_cast<std::size_t>(y) * pitch, mPending.get() + static_cast<std::size_t>(y) * mWidth,
                    static_cast<std::size_t>(mWidth) * 4);
    device->UnlockTexture(mDeviceTexture, 0, 0, mWidth, mHeight);
    mPending.reset();
    return true;
}

bool D3DTexture::CreateBlank(int width, int height)
{
    D3D9Renderer* renderer = LiveRenderer();
    if (!renderer || !CheckSize(width, height, renderer->IsNonPow2Supported())) return false;
    // The trailing parentheses zero the pixels.
    std::unique_ptr<std::uint32_t[]> pixels(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(width) * height]());
    if (!pixels) return false;
    return CreateFromBuffer(pixels, width, height);
}

// On refusal the buffer stays with the caller and the old contents are kept.
bool D3DTexture::CreateFromBuffer(std::unique_ptr<std::uint32_t[]>& buffer, int width, int height)
{
    D3D9Renderer* renderer = LiveRenderer();
    if (!renderer || !buffer || !CheckSize(width, height, renderer->IsNonPow2Supported())) return false;
    RendererLock lock(renderer);
    mPending.reset();
    // mCreated also catches a render target whose device texture is gone but which is still in the
    // reset list. Reset must come before the new size is stored, as it sets the sides to 1.
    if (GetDeviceTexture() || mCreated) Reset();
    mPending = std::move(buffer);
    mWidth = width;
    mHeight = height;
    mSizeBytes = width * height * 4;
    return true;
}

bool D3DTexture::MakeDeviceTarget(int width, int height)
{
    D3D9Renderer* renderer = LiveRenderer();
    platform::RenderDevice* device = LiveDevice();
    if (!device) return false;
    platform::DeviceTexture* target = device->CreateTargetTexture(width, height);
    if (!target) return false;
    mDeviceTexture = target;
    // Set before the frame buffer is made: without the token, ReleaseDevice would not find the
    // texture to destroy after a failure.
    mDeviceToken = renderer->GetDeviceToken();
    if (!mFrameBuffer.Create(renderer, target)) {
        ReleaseDevice();
        return false;
    }
    return true;
}

bool D3DTexture::CreateRenderTarget(int width, int height)
{
    // The reset list is given a shared pointer, so SetSelf must have been called first.
    std::shared_ptr<D3DTexture> self = mSelf.lock();
    D3D9Renderer* renderer = LiveRenderer();
    if (!self || !renderer) return false;
    RendererLock lock(renderer);
    Reset();
    // Powers of two are required here whatever the device supports: 1024 x 768 is refused, since
    // 768 & 767 is 512. The earlier contents are already gone by then.
    if (!CheckSize(width, height, false) || !MakeDeviceTarget(width, height)) {
        Reset();
        return false;
    }
    renderer->AddToResetList(self);
    mWidth = width;
    mHeight = height;
    mRenderTarget = true;
    mCreated = true;
    mSizeBytes = width * height * 4;
    return true;
}

// Size, flags and list entry outlast a failure here, so it can be tried again.
bool D3DTexture::RecreateRenderTarget()
{
    RendererLock lock(LiveRenderer());
    return mRenderTarget && MakeDeviceTarget(mWidth, mHeight);
}

bool D3DTexture::CopyPixels(const std::uint32_t* pixels, int width, int height, int x, int y, bool rotated,
                            FQuad& coords)
{
    if (!pixels || width <= 0 || height <= 0) return false;
    RendererLock lock(LiveRenderer());
    std::uint32_t* dst = nullptr;
    int pitch = mWidth;
    platform::RenderDevice* device = nullptr;
    if (mPending) {
        dst = mPending.get();
    } else if (GetDeviceTexture() && !mRenderTarget) {
        device = LiveDevice();
        dst = device ? device->LockTexture(mDeviceTexture, pitch) : nullptr;
    }
    if (!dst) return false;
    const int footprintW = rotated ? height : width;
    const int footprintH = rotated ? width : height;
    if (x < 0 || y < 0 || footprintW > mWidth - x || footprintH > mHeight - y) return false;

    if (!rotated) {
        for (int row = 0; row < height; ++row)
            std::memcpy(dst + static_cast<std::size_t>(y + row) * pitch + x,
                        pixels + static_cast<std::size_t>(row) * width, static_cast<std::size_t>(width) * 4);
    } else {
        // Turned a quarter turn clockwise: row i, column j takes source row h-1-j, column i.
        for (int i = 0; i < width; ++i) {
            // A 3 x 2 block with rows abc and def becomes 2 wide and 3 high, with rows da, eb and
            // fc.
            std::uint32_t* out = dst + static_cast<std::size_t>(y + i) * pitch + x;
            for (int j = 0; j < height; ++j) out[j] = pixels[static_cast<std::size_t>(height - 1 - j) * width + i];
        }
    }
    // Pixels still waiting in memory need no unlock; Realize uploads them with the rest.
    if (device) device->UnlockTexture(mDeviceTexture, x, y, footprintW, footprintH);

    const float W = static_cast<float>(mWidth), H = static_cast<float>(mHeight);
    // Fractions of the texture's sides: an unturned 64 x 32 block at (128, 0) in a 256 x 256
    // texture gives 0.5, 0, 0.25, 0.125.
    coords.SetRect(static_cast<float>(x) / W, static_cast<float>(y) / H, static_cast<float>(footprintW) / W,
                   static_cast<float>(footprintH) / H);
    if (rotated)
        for (int i = 0; i < 3; ++i) coords.ShiftCorners();
    return true;
}

bool D3DTexture::ReadPixels(int x, int y, int width, int height, std::uint32_t* out)
{
    // Subtracting x from the side, rather than adding it to the width, keeps large arguments from
    // overflowing.
    if (!out || x < 0 || y < 0 || width < 0 || height < 0 || width > mWidth - x || height > mHeight - y)
        return false;
    RendererLock lock(LiveRenderer());
    if (platform::DeviceTexture* texture = GetDeviceTexture()) {
        platform::RenderDevice* device = LiveDevice();
        return device && device->ReadTexture(texture, x, y, width, height, out);
    }
    if (!mPending) return false;
    // Rows are packed in the output without gaps. Reading at (8, 2) from a texture 64 wide starts
    // at index 2 * 64 + 8 = 136.
    for (int row = 0; row < height; ++row)
        std::memcpy(out + static_cast<std::size_t>(row) * width,
                    mPending.get() + static_cast<std::size_t>(y + row) * mWidth + x, static_cast<std::size_t>(width) * 4);
    return true;
}

void D3DTexture::ReleaseDevice()
{
    D3D9Renderer* renderer = LiveRenderer();
    RendererLock lock(renderer);
    // The frame buffer was made on the texture, so it goes first; the renderer then drops the
    // texture before it is destroyed.
    mFrameBuffer.Release();
    if (platform::DeviceTexture* texture = GetDeviceTexture()) {
        renderer->ForgetDeviceTexture(texture);
        if (platform::RenderDevice* device = LiveDevice()) device->DestroyTexture(texture);
    }
    mDeviceTexture = nullptr;
    mDeviceToken.reset();
}

void D3DTexture::Release()
{
    ReleaseDevice();
    // Passes the plain pointer, because in the destructor mSelf can no longer be locked.
    if (mCreated)
        if (D3D9Renderer* renderer = LiveRenderer()) renderer->RemoveFromResetList(this);
}

void D3DTexture::Reset()
{
    // ReleaseDevice takes this lock again on the same thread, so it has to be recursive, and it
    // must accept a null renderer.
    RendererLock lock(LiveRenderer());
    // Must run while mCreated is still set, or the reset list would keep its entry.
    Release();
    mPending.reset();
    mSizeBytes = 0;
    mWidth = 1;
    mHeight = 1;
    mRenderTarget = false;
    mCreated = false;
}

} // namespace Brio
