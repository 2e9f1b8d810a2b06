#pragma once
// The renderer interface and the drawable things.

#include "framework/graphics/BrioMath.h"
#include "framework/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The renderer interface, the drawable things and the records sent with draws. Colours are
// packed 0xAARRGGBB; 0xFFFFFFFF is the neutral tint.
namespace Brio {

class Combiner;
class Image;
class ImageTexture;
class Material;
struct AnimInfo;
struct OsData;

// A line vertex: position, colour 0xAARRGGBB and the colour with red and blue exchanged.
struct LineVertex {
    float x, y, z;
    std::uint32_t color;
    std::uint32_t swappedColor;
};

// What an image draw's parameters say; mMask tells which fields count.
struct ImageDrawParams {
    enum : int {
        kWidth = 1,          // mWidth, else the image's width
        kHeight = 2,         // mHeight, else the image's height
        kColor = 4,          // mColor, else 0xFFFFFFFF
        kSourcePixels = 8,   // mSource in pixels of the image, else the whole image
        kSourceUnits = 16,   // mSource in texture units (when kSourcePixels is clear)
        kBlend = 32,         // mBlend, else blending on
    };
    int mMask = 0;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    std::uint32_t mColor = 0xFFFFFFFF;
    FRect mSource;
    bool mBlend = true;
};

// One sprite of a batch; the source is in units of the image (0..1 across its own area).
struct SpriteItem {
    float mX = 0.0f;
    float mY = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    FRect mSource;
    std::uint32_t mColor = 0xFFFFFFFF;
};

// A sprite placed by a matrix that puts its centre at the matrix's origin.
struct SpriteItemTransformed {
    cMatrix3x3 mMatrix;
    float mWidth;
    float mHeight;
    FRect mSource;
    std::uint32_t mColor;

    SpriteItemTransformed() : mSource(0.0f, 0.0f, 0.0f, 0.0f) {}
};

// Small indices of the state operations.
enum BlendFactorIndex : int {
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendSrcColor = 2,
    kBlendInvSrcColor = 3,
    kBlendSrcAlpha = 4,
    kBlendInvSrcAlpha = 5,
    kBlendDestAlpha = 6,
    kBlendInvDestAlpha = 7,
    kBlendDestColor = 8,
    kBlendInvDestColor = 9,
    kBlendFactor = 10,
    kBlendInvFactor = 11,
};
enum TextureFilterIndex : int { kFilterPoint = 1, kFilterLinear = 2 };
enum TextureAddressIndex : int { kAddressWrap = 0, kAddressClamp = 1 };
enum TextureOpIndex : int { kOpModulate = 0, kOpAdd = 1, kOpSubtract = 2, kOpSelectArg1 = 3, kOpSelectArg2 = 4 };
enum FillModeIndex : int { kFillPoint = 0, kFillWireframe = 1, kFillSolid = 2 };

// What the resource manager knows of a loaded image: its record implements this so that an
// image can report its stored size, cels and animation.
class ImageResourceRecord {
public:
    virtual ~ImageResourceRecord() = default;
    virtual int GetStoredWidth() const = 0;   // -1: not stored
    virtual int GetStoredHeight() const = 0;  // -1: not stored
    virtual float GetCelWidth() const = 0;
    virtual float GetCelHeight() const = 0;
    virtual const AnimInfo* GetAnimInfo() const = 0;
    virtual const std::string& GetId() const = 0;
    virtual int GetAnimCel(float time) const = 0;
};

// Anything that can be bound to texture stages and drawn.
class Material {
public:
    virtual ~Material() = default;
    virtual void Release() = 0;
    // Configures the texture stages from the given one on for drawing this material.
    virtual bool Apply(int stage) = 0;
    virtual bool IsPartOf(const Material* material) const { return material == this; }
    virtual float GetWidthF() const { return static_cast<float>(mWidth); }
    virtual float GetHeightF() const { return static_cast<float>(mHeight); }
    virtual int GetWidth() const { return mWidth; }
    virtual int GetHeight() const { return mHeight; }
    // The corners (0,0), (1,0), (1,1), (0,1) unless the material says otherwise.
    virtual const FQuad& GetTexCoords() const;

    const std::string& GetName() const { return mName; }
    const std::string& GetAlphaName() const { return mAlphaName; }
    int GetStageCount() const { return mStageCount; }

    int mMode = 0;
    int mWidth = 1;
    int mHeight = 1;
    std::string mName;       // the resource id the image was loaded under
    std::string mAlphaName;  // the file of its alpha picture
    int mResourceTag = 0;
    std::int16_t mStageCount = 0;
    bool mWrapAllowed = false;
};

// A picture with a size, texture coordinates and an optional place in a shared atlas.
class Image : public Material {
public:
    Image();

    void Release() override;
    float GetWidthF() const override { return static_cast<float>(GetWidth()); }
    float GetHeightF() const override { return static_cast<float>(GetHeight()); }
    int GetWidth() const override;
    int GetHeight() const override;
    const FQuad& GetTexCoords() const override { return mTexCoords; }

    virtual std::shared_ptr<ImageTexture> CreateTexture(int width, int height);
    // The texture, made current on the device first (pending pixels are uploaded).
    virtual std::shared_ptr<ImageTexture> GetTexture();
    virtual bool SetTexture(const std::shared_ptr<ImageTexture>& texture);
    virtual bool IsLoaded() const { return true; }
    virtual bool LoadFromFile(const std::string& path, const std::string& alphaPath) = 0;
    virtual bool CreateRenderTarget(int width, int height) = 0;
    virtual bool CreateFromPixels(int width, int height, const std::uint32_t* pixels) = 0;
    virtual bool ReadPixels(int x, int y, int width, int height, std::uint32_t* out);
    virtual bool HasTexture() const { return false; }

    float GetCelWidth() const;
    float GetCelHeight() const;
    const AnimInfo* GetAnimInfo() const;
    const std::string& GetResourceId() const;
    int GetAnimCel(float time) const;
    bool GetWrapAllowed() const { return mWrapAllowed; }
    void SetAtlasPlacement(int x, int y, bool rotated);
    void ClearAtlasPlacement();
    bool GetTextureSize(int& width, int& height);
    // Copies width x height pixels (0xAARRGGBB, row by row) into buffer; length in bytes.
    bool GetPixels(std::uint32_t* buffer, std::size_t length);
    // The picture's alpha bytes, width x height row by row, read once and shared by every hit
    // mask made from the picture; null when the pixels do not read. A render target's are read
    // afresh each time.
    std::shared_ptr<const std::vector<std::uint8_t>> GetAlphaMask();

    void SetResourceRecord(ImageResourceRecord* record) { mResource = record; }
    ImageResourceRecord* GetResourceRecord() const { return mResource; }

    ImageResourceRecord* mResource = nullptr;
    FQuad mTexCoords;
    int mAtlasX = 0;
    int mAtlasY = 0;
    bool mAtlasRotated = false;
    bool mInAtlas = false;
    int mSourceY = 0;

protected:
    // Whatever changes the pixels, their place or the picture's size drops the alpha bytes.
    void DropAlphaMask() { mAlphaMask.reset(); }
    // Drawn into: its alpha bytes are never kept.
    bool mPixelsDrawnInto = false;

private:
    std::shared_ptr<const std::vector<std::uint8_t>> mAlphaMask;
};

// Root of the renderer's textures.
class ImageTexture {
public:
    virtual ~ImageTexture() = default;
    virtual int GetWidth() const { return mWidth; }
    virtual int GetHeight() const { return mHeight; }
    virtual int GetSizeBytes() const { return mSizeBytes; }
    // The device texture exists and no pixels wait to be uploaded.
    virtual bool IsCreated() const = 0;
    // Creates the device texture and uploads pending pixels.
    virtual bool Realize() = 0;
    virtual bool IsRenderTarget() const { return false; }
    virtual void SetUserValue(int value) { mUserValue = value; }
    virtual int GetUserValue() const { return mUserValue; }
    virtual int GetUseCount() const { return mUseCount; }
    virtual int AddUse() { return ++mUseCount; }

protected:
    int mUserValue = 0;
    int mUseCount = 0;
    int mWidth = 1;
    int mHeight = 1;
    int mSizeBytes = 0;
};

// Two materials combined stage by stage.
class Combiner : public Material {
public:
    Combiner() { mMode = 2; }

    bool IsPartOf(const Material* material) const override;
    // Refuse the combiner itself or a material the combiner is already part of.
    bool SetFirst(Material* material);
    bool SetSecond(Material* material);
    Material* GetFirst() const { return mFirst; }
    Material* GetSecond() const { return mSecond; }

    int mColorOp = 0;  // colour combination, a texture operation index; mMode holds the alpha one
    Material* mFirst = nullptr;
    Material* mSecond = nullptr;

private:
    void UpdateSize();
};

// The renderer interface.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void ReapplyStates() = 0;
    virtual void SetOffset(float x, float y) = 0;
    virtual void SetScale(float sx, float sy) = 0;
    virtual BrioVector2 GetOffset() const = 0;
    virtual BrioVector2 GetScale() const = 0;
    virtual void SetOption(int option) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(int& x, int& y, int& width, int& height) const = 0;
    virtual void SetDisplayMode(bool fullScreen, int width, int height) = 0;
    virtual bool IsVSync() const = 0;
    virtual void SetVSync(bool on) = 0;
    virtual void SetClipRect(float x, float y, float width, float height) = 0;
    virtual FRect GetClipRect() const = 0;
    virtual void ResetClipRect() = 0;
    virtual bool BeginFrame() = 0;
    virtual bool EndFrame() = 0;
    // In place of a frame that would draw what the window already shows (the last frame drew
    // what the one before it did, and nothing was drawn or changed since): keeps showing it,
    // paced like a presented frame. False, doing nothing, where the frame must be drawn.
    virtual bool RepeatFrame() { return false; }
    virtual bool Init(OsData* data, int width, int height) = 0;
    virtual bool ReleaseDevice() = 0;

    virtual void DrawLineList(const LineVertex* vertices, int count) = 0;
    virtual void DrawLine(float x1, float y1, float x2, float y2, std::uint32_t color) = 0;
    virtual void DrawLine(const BrioVector2& a, const BrioVector2& b, std::uint32_t color) = 0;
    virtual void DrawLineList3D(const LineVertex* vertices, int count) = 0;
    virtual void DrawLine3D(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t color) = 0;
    virtual void DrawLine3D(const BrioVector3& a, const BrioVector3& b, std::uint32_t color) = 0;
    virtual void DrawRectTransformed(const cMatrix3x3& matrix, float width, float height, std::uint32_t color) = 0;
    virtual void DrawRect(float x, float y, float width, float height, std::uint32_t color) = 0;
    virtual void FillRectTransformed(const cMatrix3x3& matrix, float width, float height, std::uint32_t color) = 0;
    virtual void FillRect(float x, float y, float width, float height, std::uint32_t color) = 0;
    virtual void DrawImageBatchTransformed(Image* image, const SpriteItemTransformed* items, int count) = 0;
    virtual void DrawImageBatch(Image* image, const SpriteItem* items, int count) = 0;
    virtual void DrawImageTransformed(Image* image, const cMatrix3x3& matrix, std::uint32_t color) = 0;
    virtual void DrawImageTransformed(Image* image, const cMatrix3x3& matrix, const ImageDrawParams& params) = 0;
    virtual void DrawImage(Image* image, float x, float y, std::uint32_t color) = 0;
    virtual void DrawImage(Image* image, float x, float y, const ImageDrawParams& params) = 0;
    virtual void DrawMaterialTransformed(Material* material, const cMatrix3x3& matrix, std::uint32_t color) = 0;
    virtual void DrawMaterial(Material* material, float x, float y, std::uint32_t color) = 0;
    // Draw into the image's frame buffer from the next frame on; null: the window. An image
    // of another renderer, or one without a texture, is refused.
    virtual bool SetRenderTarget(Image* image) = 0;
    virtual void DrawDebugGrid() = 0;
    virtual std::uint32_t GetClearColor() const = 0;
    virtual void SetClearColor(std::uint32_t color) = 0;
    virtual void Clear() = 0;
    virtual void ClearDepth() = 0;
    virtual void SetBlendFactor(std::uint32_t color) = 0;
    virtual std::uint32_t GetBlendFactor() const = 0;
    virtual void SetLighting(bool on) = 0;
    virtual void SetAlphaBlending(bool on) = 0;
    virtual void SetBlendFunc(int source, int destination) = 0;
    virtual void GetBlendFunc(int& source, int& destination) const = 0;
    virtual void SetFillMode(int mode) = 0;
    virtual bool SetTextureStage(int stage) = 0;
    virtual void SetMinFilter(int filter) = 0;
    virtual void SetMagFilter(int filter) = 0;
    virtual void SetAddressU(int mode) = 0;
    virtual void SetAddressV(int mode) = 0;
    virtual void SetColorOp(int op) = 0;
    virtual void SetAlphaOp(int op) = 0;
    virtual void SetStageOption(int option) = 0;
    virtual void SetTexture(Image* image) = 0;
    virtual void UnbindTextures(int firstStage) = 0;
    virtual void PopWorld() = 0;
    virtual void PushWorld() = 0;
    virtual cMatrix4x4 GetView() const = 0;
    virtual cMatrix4x4 GetProjection() const = 0;
    virtual cMatrix4x4 GetWorld() const = 0;
    virtual void SetView(const cMatrix4x4& matrix) = 0;
    virtual void SetProjection(const cMatrix4x4& matrix) = 0;
    virtual void SetWorld(const cMatrix4x4& matrix) = 0;
    virtual std::shared_ptr<Image> CreateImage() = 0;
    virtual std::shared_ptr<Combiner> CreateCombiner() = 0;
    virtual int GetFillMode() const = 0;
    virtual int GetMaxTextureSize() const = 0;
    virtual int GetMemoryStat() const = 0;
    virtual int GetAtlasStat(float value) const = 0;
    virtual bool IsNonPow2Supported() const = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// Holds a renderer's lock for its lifetime (nothing without a renderer): by default the
// registry's renderer.
class RendererLock {
public:
    RendererLock();
    explicit RendererLock(Renderer* renderer) : mRenderer(renderer)
    {
        if (mRenderer) mRenderer->Lock();
    }
    ~RendererLock()
    {
        if (mRenderer) mRenderer->Unlock();
    }
    RendererLock(const RendererLock&) = delete;
    RendererLock& operator=(const RendererLock&) = delete;

private:
    std::shared_ptr<Renderer> mHeld;  // keeps the registry's renderer alive meanwhile
    Renderer* mRenderer;
};

// 0xAARRGGBB with red and blue exchanged.
inline std::uint32_t SwapRedBlue(std::uint32_t c)
{
    return ((c >> 16) & 0xFF) | ((c & 0xFF) << 16) | (c & 0xFF00FF00u);
}

} // namespace Brio
