#pragma once
// Images on the render device, placed in shared atlas textures.

#include "framework/graphics/Renderer.h"

#include <memory>

namespace Brio {

class D3D9Renderer;
class D3DFrameBuffer;
class D3DTexture;

// An image on the render device: loaded from a file, placed into a shared atlas texture,
// made from pixels, or a render target.
class D3DImage : public Image {
public:
    explicit D3DImage(D3D9Renderer* renderer) : mRenderer(renderer) {}

    void Release() override;
    bool Apply(int stage) override;
    std::shared_ptr<ImageTexture> CreateTexture(int width, int height) override;
    std::shared_ptr<ImageTexture> GetTexture() override;
    bool SetTexture(const std::shared_ptr<ImageTexture>& texture) override;
    bool IsLoaded() const override { return mLoaded; }
    // Without a decodable picture the image shows a 32 x 32 red and blue checkerboard and
    // the result is false.
    bool LoadFromFile(const std::string& path, const std::string& alphaPath) override;
    bool CreateRenderTarget(int width, int height) override;
    bool CreateFromPixels(int width, int height, const std::uint32_t* pixels) override;
    bool ReadPixels(int x, int y, int width, int height, std::uint32_t* out) override;
    bool HasTexture() const override { return mTexture != nullptr; }

    // The texture without uploading anything.
    const std::shared_ptr<D3DTexture>& PeekTexture() const { return mTexture; }
    D3DFrameBuffer* GetFrameBuffer();

private:
    std::shared_ptr<D3DTexture> NewTexture();
    // Texture side for a picture side: as it is, or the next power of two when the device
    // needs powers of two.
    int TextureSide(int side) const;
    bool PlacePixels(std::unique_ptr<std::uint32_t[]> pixels, int width, int height);

    D3D9Renderer* mRenderer;
    std::shared_ptr<D3DTexture> mTexture;
    bool mLoaded = false;
};

} // namespace Brio
