/*
 * Fills textures for images from files, raw pixels or as render targets, and binds them to texture
 * stages. Loading decodes to 32-bit pixels, picks a texture size the device can take, and records
 * in mTexCoords which part of the texture the picture covers. Atlas members are copied into a
 * shared texture instead of getting their own.
 */
#include "Renderer/Renderer/DirectX/D3DImage.h"

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "Renderer/Renderer/DirectX/D3DTexture.h"
#include "framework/graphics/ImageLib.h"

#include <new>

namespace Brio {

namespace {

// Rounds up: 100 gives 128, 64 stays 64, and 0 or less gives 1. The cap at 1 << 30 keeps the shift
// from overflowing.
int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v && p < (1 << 30)) p <<= 1;
    return p;
}

// Shown for a picture that cannot be decoded: red where row + column is even, else blue.
std::unique_ptr<std::uint32_t[]> Checkerboard()
{
    std::unique_ptr<std::uint32_t[]> pixels(new std::uint32_t[32 * 32]);
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j) pixels[i * 32 + j] = (i + j) % 2 ? 0xFF0000FFu : 0xFFFF0000u;
    return pixels;
}

} // namespace

void D3DImage::Release()
{
    mTexture.reset();
    DropAlphaMask();
}

bool D3DImage::Apply(int stage)
{
    if (!mRenderer) return false;
    // Unbinds the next stage so that a texture left there does not mix in. On the last stage the
    // selection fails and the call is skipped, since it would hit whichever stage was still
    // selected.
    if (mRenderer->SetTextureStage(stage + 1)) mRenderer->SetTexture(nullptr);
    mRenderer->SetTextureStage(stage);
    mRenderer->ResetMaterial();
    mRenderer->SetTexture(this);
    mRenderer->SetTexCoordIndex(0);
    mRenderer->SetColorOp(kOpModulate);
    mRenderer->SetAlphaOp(kOpModulate);
    mRenderer->SetMinFilter(kFilterLinear);
    mRenderer->SetMagFilter(kFilterLinear);
    mRenderer->SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    return true;
}

std::shared_ptr<D3DTexture> D3DImage::NewTexture()
{
    mTexture.reset();
    DropAlphaMask();
    mPixelsDrawnInto = false;
    if (!mRenderer) return nullptr;
    auto texture = std::make_shared<D3DTexture>(mRenderer);
    // The texture gets its own shared_ptr here because none exists yet while its constructor runs.
    texture->SetSelf(texture);
    mTexture = texture;
    return texture;
}

std::shared_ptr<ImageTexture> D3DImage::CreateTexture(int width, int height)
{
    std::shared_ptr<D3DTexture> texture = NewTexture();
    if (!texture || !texture->CreateBlank(width, height)) {
        mTexture.reset();
        return nullptr;
    }
    return texture;
}

std::shared_ptr<ImageTexture> D3DImage::GetTexture()
{
    if (mTexture) mTexture->Realize();
    return mTexture;
}

bool D3DImage::SetTexture(const std::shared_ptr<ImageTexture>& texture)
{
    if (texture != mTexture) {
        mLoaded = false;
        // A texture of another kind becomes null here, leaving the image without one.
        mTexture = std::dynamic_pointer_cast<D3DTexture>(texture);
        DropAlphaMask();
        mPixelsDrawnInto = mTexture && mTexture->IsRenderTarget();
    }
    return true;
}

D3DFrameBuffer* D3DImage::GetFrameBuffer()
{
    return mTexture ? mTexture->GetFrameBuffer() : nullptr;
}

int D3DImage::TextureSide(int side) const
{
    return mRenderer && mRenderer->IsNonPow2Supported() ? side : NextPowerOfTwo(side);
}

bool D3DImage::PlacePixels(std::unique_ptr<std::uint32_t[]> pixels, int width, int height)
{
    // A texture already created is replaced, not refilled, so others sharing it keep their
    // picture.
    if (!mTexture || mTexture->IsCreated()) NewTexture();
    if (!mTexture) return false;
    const int textureWidth = TextureSide(width);
    const int textureHeight = TextureSide(height);
    if (textureWidth == width && textureHeight == height) {
        if (!mTexture->CreateFromBuffer(pixels, width, height)) return false;
        mTexCoords.SetRect(0.0f, 0.0f, 1.0f, 1.0f);
        return true;
    }
    // Without non-power-of-two support a 100x60 picture goes into the corner of a 128x64 texture,
    // and CopyPixels supplies the matching coordinates.
    return mTexture->CreateBlank(textureWidth, textureHeight) &&
           mTexture->CopyPixels(pixels.get(), width, height, 0, 0, false, mTexCoords);
}

bool D3DImage::LoadFromFile(const std::string& path, const std::string& alphaPath)
{
    int width = 0, height = 0;
    std::unique_ptr<std::uint32_t[]> pixels = LoadImageWithAlpha(path, alphaPath, width, height);
    const bool decoded = pixels != nullptr;
    // A failed decode still yields a drawable, loaded image; only the return value reports it.
    if (!decoded) {
        pixels = Checkerboard();
        width = height = 32;
    }
    RendererLock lock(mRenderer);
    DropAlphaMask();
    if (mInAtlas && mTexture && decoded) {
        // Copied through a local so that a failed copy leaves mTexCoords alone.
        FQuad coords;
        if (!mTexture->CopyPixels(pixels.get(), width, height, mAtlasX, mAtlasY, mAtlasRotated, coords)) return false;
        mTexCoords = coords;
    } else {
        if (mInAtlas) {
            // The atlas file gives a member's corner, not its size: the checkerboard could
            // cover the neighbours, so it gets a texture of its own instead.
            ClearAtlasPlacement();
            mTexture.reset();
        }
        if (!PlacePixels(std::move(pixels), width, height)) return false;
    }
    // Wrapping repeats the whole texture, so the picture must fill it: 64x32 in its own texture
    // may wrap, 100x64 or an atlas member may not.
    mWrapAllowed = !mInAtlas && IsPowerOfTwo(width) && IsPowerOfTwo(height);
    mWidth = width;
    mHeight = height;
    mName = path;
    mAlphaName = alphaPath;
    mStageCount = 1;
    mLoaded = true;
    return decoded;
}

bool D3DImage::CreateFromPixels(int width, int height, const std::uint32_t* pixels)
{
    if (!pixels || width <= 0 || height <= 0) return false;
    // Bad arguments were refused above with the old picture kept; from here on it is gone, even if
    // creation fails.
    Release();
    RendererLock lock(mRenderer);
    std::shared_ptr<D3DTexture> texture = NewTexture();
    if (!texture || !texture->CreateBlank(TextureSide(width), TextureSide(height)) ||
        !texture->CopyPixels(pixels, width, height, 0, 0, false, mTexCoords)) {
        mTexture.reset();
        return false;
    }
    mName.clear();
    mAlphaName.clear();
    mStageCount = 1;
    mWidth = width;
    mHeight = height;
    mLoaded = true;
    return true;
}

bool D3DImage::CreateRenderTarget(int width, int height)
{
    Release();
    if (!mRenderer || width <= 0 || height <= 0) return false;
    const int max = mRenderer->GetMaxTextureSize();
    // With a limit of 2048, a width of 300 gets a 512 texture and 3000 gets 2048.
    const int textureWidth = width < max ? NextPowerOfTwo(width) : max;
    const int textureHeight = height < max ? NextPowerOfTwo(height) : max;
    std::shared_ptr<D3DTexture> texture = NewTexture();
    if (!texture || !texture->CreateRenderTarget(textureWidth, textureHeight)) {
        mTexture.reset();
        return false;
    }
    mPixelsDrawnInto = true;
    // For 300 in 512, u is about 0.586. A side over the limit uses the full range, while mWidth
    // keeps the requested size.
    const float u = width <= max ? static_cast<float>(width) / static_cast<float>(textureWidth) : 1.0f;
    const float v = height <= max ? static_cast<float>(height) / static_cast<float>(textureHeight) : 1.0f;
    mTexCoords.SetRect(0.0f, 0.0f, u, v);
    mWidth = width;
    mHeight = height;
    mName.clear();
    mLoaded = true;
    return true;
}

bool D3DImage::ReadPixels(int x, int y, int width, int height, std::uint32_t* out)
{
    return mTexture && mTexture->ReadPixels(x, y, width, height, out);
}

} // namespace Brio
