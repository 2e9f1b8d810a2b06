/*
 * Redirects drawing into a texture: Begin saves the device's current target and opens a scene, End
 * closes it and puts the saved target back.
 */
#include "Renderer/Renderer/DirectX/D3DFrameBuffer.h"

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"

namespace Brio {

bool D3DFrameBuffer::Create(D3D9Renderer* renderer, platform::DeviceTexture* colorSurface)
{
    // A second Create is refused until Release. Neither pointer is owned.
    if (mColorSurface || !renderer || !colorSurface) return false;
    mRenderer = renderer;
    mColorSurface = colorSurface;
    return true;
}

bool D3DFrameBuffer::Begin()
{
    if (mActive || !mColorSurface || !mRenderer || !mRenderer->GetDevice()) return false;
    platform::RenderDevice* device = mRenderer->GetDevice();
    mSavedTarget = device->GetRenderTarget();
    if (!device->SetRenderTarget(mColorSurface) || !device->BeginScene()) {
        // Undoes the switch when either step fails, so the device keeps its former target.
        device->SetRenderTarget(mSavedTarget);
        mSavedTarget = nullptr;
        return false;
    }
    mActive = true;
    return true;
}

bool D3DFrameBuffer::End()
{
    if (!mActive) return false;
    platform::RenderDevice* device = mRenderer ? mRenderer->GetDevice() : nullptr;
    bool ended = false;
    if (device) {
        ended = device->EndScene();
        // The old target returns even when EndScene failed.
        device->SetRenderTarget(mSavedTarget);
    }
    mSavedTarget = nullptr;
    mActive = false;
    return ended;
}

void D3DFrameBuffer::Release()
{
    if (mActive) End();
    mSavedTarget = nullptr;
    mColorSurface = nullptr;
    mRenderer = nullptr;
}

} // namespace Brio
