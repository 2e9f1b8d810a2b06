/*
 * Supplies the base behaviour of images and of combiners, which join two materials into one. The
 * texture and pixel hooks of the base image answer null or false, and queries about cels,
 * animation and ids go to the attached resource, with plain defaults when there is none. Pixel
 * access is layered: GetAlphaMask calls GetPixels, which turns the atlas placement into a
 * ReadPixels call. The cached mask depends on that placement, so a change of placement or a
 * release drops it.
 */
#include "framework/graphics/Renderer.h"

#include "framework/core/System.h"

#include <algorithm>
#include <vector>

namespace Brio {

namespace {

const FQuad& UnitQuad()
{
    static const FQuad quad(0.0f, 0.0f, 1.0f, 1.0f);
    return quad;
}

// Lets GetResourceId return a reference even without a resource; a temporary string would dangle.
const std::string& EmptyString()
{
    static const std::string empty;
    return empty;
}

} // namespace

// mRenderer is read out of mHeld, so mHeld must be declared first in the class: members initialise
// in declaration order. With no renderer, nothing is locked.
RendererLock::RendererLock() : mHeld(System::GetRenderer()), mRenderer(mHeld.get())
{
    if (mRenderer) mRenderer->Lock();
}

const FQuad& Material::GetTexCoords() const
{
    return UnitQuad();
}

// --- Image ------------------------------------------------------------------------------------

Image::Image() : mTexCoords(0.0f, 0.0f, 1.0f, 1.0f) {}

// Leaves a size of 1 x 1, not 0 x 0, along with no resource and no names.
void Image::Release()
{
    DropAlphaMask();
    mResource = nullptr;
    mSourceY = 0;
    mName.clear();
    mAlphaName.clear();
    mWrapAllowed = false;
    mMode = 0;
    mResourceTag = 0;
    mStageCount = 0;
    mWidth = 1;
    mHeight = 1;
}

// A stored width of -1 in the resource means it has none, and the image's own width is used.
int Image::GetWidth() const
{
    if (mResource && mResource->GetStoredWidth() != -1) return mResource->GetStoredWidth();
    return mWidth;
}

int Image::GetHeight() const
{
    if (mResource && mResource->GetStoredHeight() != -1) return mResource->GetStoredHeight();
    return mHeight;
}

std::shared_ptr<ImageTexture> Image::CreateTexture(int, int)
{
    return nullptr;
}

std::shared_ptr<ImageTexture> Image::GetTexture()
{
    return nullptr;
}

bool Image::SetTexture(const std::shared_ptr<ImageTexture>&)
{
    return false;
}

bool Image::ReadPixels(int, int, int, int, std::uint32_t*)
{
    return false;
}

float Image::GetCelWidth() const
{
    return mResource ? mResource->GetCelWidth() : GetWidthF();
}

float Image::GetCelHeight() const
{
    return mResource ? mResource->GetCelHeight() : GetHeightF();
}

const AnimInfo* Image::GetAnimInfo() const
{
    return mResource ? mResource->GetAnimInfo() : nullptr;
}

const std::string& Image::GetResourceId() const
{
    return mResource ? mResource->GetId() : EmptyString();
}

int Image::GetAnimCel(float time) const
{
    return mResource ? mResource->GetAnimCel(time) : 0;
}

void Image::SetAtlasPlacement(int x, int y, bool rotated)
{
    mAtlasX = x;
    mAtlasY = y;
    mAtlasRotated = rotated;
    mInAtlas = true;
    DropAlphaMask();
}

void Image::ClearAtlasPlacement()
{
    mAtlasX = 0;
    mAtlasY = 0;
    mAtlasRotated = false;
    mInAtlas = false;
    DropAlphaMask();
}

// On failure both sizes are set to 0, so the caller's old values do not survive a false result.
bool Image::GetTextureSize(int& width, int& height)
{
    if (HasTexture()) {
        if (std::shared_ptr<ImageTexture> texture = GetTexture()) {
            width = texture->GetWidth();
            height = texture->GetHeight();
            return true;
        }
    }
    width = 0;
    height = 0;
    return false;
}

// length counts bytes, four per pixel: a 3 x 2 image needs at least 24. The size comes from mWidth
// and mHeight, not from GetWidth, which may report the resource's stored size instead.
bool Image::GetPixels(std::uint32_t* buffer, std::size_t length)
{
    const int width = mWidth;
    const int height = mHeight;
    if (!buffer || width <= 0 || height <= 0 ||
        length < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return false;
    if (!mInAtlas) return ReadPixels(0, mSourceY, width, height, buffer);
    if (!mAtlasRotated) return ReadPixels(mAtlasX, mAtlasY, width, height, buffer);
    // Stored a quarter turn clockwise: height wide and width tall in the atlas.
    std::vector<std::uint32_t> turned(static_cast<std::size_t>(width) * height);
    // Width and height swap here because the stored block is turned.
    if (!ReadPixels(mAtlasX, mAtlasY, height, width, turned.data())) return false;
    // Turns the block back. For a 3 x 2 image, the top left pixel (i = 0, j = 0) comes from
    // turned[1], the right end of the first stored row, and the bottom left one (i = 1) from
    // turned[0].
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j)
            buffer[static_cast<std::size_t>(i) * width + j] = turned[static_cast<std::size_t>(j) * height + (height - 1 - i)];
    return true;
}

// One byte per pixel, row by row, or null when the pixels can't be read. The result is shared, so
// a caller's mask stays valid after the image drops its own.
std::shared_ptr<const std::vector<std::uint8_t>> Image::GetAlphaMask()
{
    if (mAlphaMask && !mPixelsDrawnInto)
        return mAlphaMask;
    const int width = mWidth;
    const int height = mHeight;
    if (width <= 0 || height <= 0)
        return nullptr;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint32_t> pixels(count);
    if (!GetPixels(pixels.data(), count * sizeof(std::uint32_t)))
        return nullptr;
    auto alpha = std::make_shared<std::vector<std::uint8_t>>(count);
    for (std::size_t i = 0; i < count; ++i)
        (*alpha)[i] = static_cast<std::uint8_t>(pixels[i] >> 24);
    // Once the pixels have been drawn into, a stored mask could go stale, so each call builds a
    // new one.
    if (!mPixelsDrawnInto)
        mAlphaMask = alpha;
    return alpha;
}

// --- Combiner ---------------------------------------------------------------------------------

bool Combiner::IsPartOf(const Material* material) const
{
    return material == this || (mFirst && mFirst->IsPartOf(material)) || (mSecond && mSecond->IsPartOf(material));
}

// Refuses a material that already contains this combiner, as the loop would make IsPartOf recurse
// without end. If A holds B, B.SetFirst(A) returns false and changes nothing. Null is accepted and
// empties the input.
bool Combiner::SetFirst(Material* material)
{
    if (material && (material == this || material->IsPartOf(this))) return false;
    mFirst = material;
    UpdateSize();
    return true;
}

bool Combiner::SetSecond(Material* material)
{
    if (material && (material == this || material->IsPartOf(this))) return false;
    mSecond = material;
    UpdateSize();
    return true;
}

// With either input missing, size and stage count are 0. Otherwise each dimension takes the larger
// value, so 64 x 32 with 16 x 128 gives 64 x 128, while the stage counts add up.
void Combiner::UpdateSize()
{
    if (!mFirst || !mSecond) {
        mWidth = mHeight = 0;
        mStageCount = 0;
        return;
    }
    mWidth = std::max(mFirst->GetWidth(), mSecond->GetWidth());
    mHeight = std::max(mFirst->GetHeight(), mSecond->GetHeight());
    mStageCount = static_cast<std::int16_t>(mFirst->GetStageCount() + mSecond->GetStageCount());
}

} // namespace Brio
