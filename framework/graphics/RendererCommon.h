#pragma once
// The device-independent layer of the renderer.

#include "framework/graphics/Renderer.h"

#include <cstdint>
#include <vector>

// The device-independent layer: turns every drawing operation into textured triangles and
// lines, resolves image draw parameters, keeps the clip rectangle, the viewport and the 2D
// projection, clips triangle lists and cuts sprite batches into chunks. A device layer
// derives from it and implements the state operations and DrawTriangleList.
namespace Brio {

// A coloured textured vertex; the last word is the colour with red and blue exchanged,
// carried along by clipping and never read by the device.
struct TexturedVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
    std::uint32_t swappedColor;
};

class RendererCommon : public Renderer {
public:
    static constexpr int kVertexCapacity = 1152;  // batch buffer: 192 quads

    RendererCommon();

    void GetViewport(int& x, int& y, int& width, int& height) const override;
    void SetClipRect(float x, float y, float width, float height) override;
    FRect GetClipRect() const override { return mClipRect; }
    void ResetClipRect() override;
    void DrawLine(float x1, float y1, float x2, float y2, std::uint32_t color) override;
    void DrawLine(const BrioVector2& a, const BrioVector2& b, std::uint32_t color) override;
    void DrawLine3D(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t color) override;
    void DrawLine3D(const BrioVector3& a, const BrioVector3& b, std::uint32_t color) override;
    void DrawRectTransformed(const cMatrix3x3& matrix, float width, float height, std::uint32_t color) override;
    void DrawRect(float x, float y, float width, float height, std::uint32_t color) override;
    void FillRectTransformed(const cMatrix3x3& matrix, float width, float height, std::uint32_t color) override;
    void FillRect(float x, float y, float width, float height, std::uint32_t color) override;
    void DrawImageBatchTransformed(Image* image, const SpriteItemTransformed* items, int count) override;
    void DrawImageBatch(Image* image, const SpriteItem* items, int count) override;
    void DrawImageTransformed(Image* image, const cMatrix3x3& matrix, std::uint32_t color) override;
    void DrawImageTransformed(Image* image, const cMatrix3x3& matrix, const ImageDrawParams& params) override;
    void DrawImage(Image* image, float x, float y, std::uint32_t color) override;
    void DrawImage(Image* image, float x, float y, const ImageDrawParams& params) override;
    void DrawMaterialTransformed(Material* material, const cMatrix3x3& matrix, std::uint32_t color) override;
    void DrawMaterial(Material* material, float x, float y, std::uint32_t color) override;
    void SetProjection(const cMatrix4x4& matrix) override;
    void DrawDebugGrid() override;
    int GetMemoryStat() const override { return mMemoryStat; }
    int GetAtlasStat(float) const override { return mAtlasStat; }

    // The primitives: quads built, clipped (except material quads) and handed to the device.
    virtual void ResetMaterial() {}
    virtual void FillQuad(float x, float y, float width, float height, std::uint32_t color);
    virtual void FillQuadTransformed(const cMatrix3x3& matrix, float width, float height, std::uint32_t color);
    virtual void DrawTexturedQuad(Image* image, float x, float y, float width, float height, std::uint32_t color,
                                  const FQuad& texCoords);
    virtual void DrawTexturedQuadTransformed(Image* image, const cMatrix3x3& matrix, float width, float height,
                                             std::uint32_t color, const FQuad& texCoords);
    virtual void DrawSpriteBatchTransformed(const FQuad& imageCoords, const SpriteItemTransformed* items, int count);
    virtual void DrawSpriteBatch(const FQuad& imageCoords, const SpriteItem* items, int count);
    virtual void DrawMaterialQuad(float x, float y, float width, float height, std::uint32_t color,
                                  const FQuad& texCoords);
    virtual void DrawMaterialQuadTransformed(const cMatrix3x3& matrix, float width, float height,
                                             std::uint32_t color, const FQuad& texCoords);

    // Interpolation of packed colours, per byte, truncated toward zero.
    static std::uint32_t LerpColor(std::uint32_t a, std::uint32_t b, float t);
    static TexturedVertex LerpVertex(const TexturedVertex& a, const TexturedVertex& b, float t);

    // Clips a triangle list against the clip rectangle into out (whole triangles).
    void ClipTriangles(const TexturedVertex* vertices, int count, std::vector<TexturedVertex>& out);

    const cMatrix4x4& Get2DProjection() const { return mOrtho; }
    bool IsClipping() const { return mClipping; }

protected:
    // The device side: a triangle list (count / 3 triangles) as it is.
    virtual void DrawTriangleList(const TexturedVertex* vertices, int count) = 0;

    void UpdateOrtho(int width, int height);
    void Use2DProjection();
    void BuildQuad(float x, float y, float width, float height, std::uint32_t color, const FQuad& texCoords,
                   TexturedVertex* out) const;
    void BuildQuadTransformed(const cMatrix3x3& matrix, float width, float height, std::uint32_t color,
                              const FQuad& texCoords, TexturedVertex* out) const;
    void SubmitTriangles(const TexturedVertex* vertices, int count);
    void SetTexturedState(Image* image, bool blend);
    void SetSolidState();
    // The texture coordinates and draw values an ImageDrawParams asks for.
    void ResolveParams(Image* image, const ImageDrawParams& params, float& width, float& height,
                       std::uint32_t& color, FQuad& texCoords, bool& blend) const;

    // Application size: the whole area that switches clipping off.
    int mAppWidth = 1024;
    int mAppHeight = 768;

    cMatrix4x4 mOrtho;
    cMatrix4x4 mProjection;
    int mProjectionInUse = 0;  // 0 set from outside, 1 the 2D projection
    bool mClipping = false;
    FRect mClipRect;
    float mClipLeft = 0.0f, mClipTop = 0.0f, mClipRight = 0.0f, mClipBottom = 0.0f;
    int mViewportWidth = 0;
    int mViewportHeight = 0;
    int mViewportX = 0;
    int mViewportY = 0;
    int mMemoryStat = 0;
    int mAtlasStat = 0;
    FQuad mDefaultTexCoords;
    TexturedVertex mQuad[6];
    std::vector<TexturedVertex> mBatch;
    std::vector<TexturedVertex> mClipA;
    std::vector<TexturedVertex> mClipB;
    std::vector<TexturedVertex> mClipScratch;
};

} // namespace Brio
