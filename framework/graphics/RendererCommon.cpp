/*
 * Turns the 2D drawing calls of the renderer interface into line lists and triangle lists, leaving
 * the drawing itself to DrawLineList, DrawLineList3D and DrawTriangleList. An image or fill call
 * first sets the draw state and the 2D projection, then builds quads of six vertices, and
 * SubmitTriangles cuts them to the clip rectangle when one is active. Material quads skip that
 * cutting and go straight to DrawTriangleList. The quad, batch and clip buffers are members reused
 * from call to call, so one draw must finish before the next starts.
 */
#include "framework/graphics/RendererCommon.h"

#include <algorithm>
#include <cstring>

namespace Brio {

namespace {

// Distance from a clip edge within which a vertex counts as lying on it. A vertex 0.005 outside is
// therefore not cut, which avoids sliver triangles but lets geometry overshoot the edge by up to
// this amount.
constexpr float kClipRectTolerance = 0.01f;

// Multiplies the row vector (x, y, 1) by the matrix, so m20 and m21 hold the translation. The
// inputs are taken by value, which lets BuildQuadTransformed pass the same vertex fields as input
// and output.
void TransformPoint(const cMatrix3x3& m, float x, float y, float& outX, float& outY)
{
    outX = x * m.m00 + y * m.m10 + m.m20;
    outY = x * m.m01 + y * m.m11 + m.m21;
}

// Fills in both channel orders, as LineVertex requires: 0xFF0000A0 is stored beside 0xFFA00000.
LineVertex Line(float x, float y, float z, std::uint32_t color)
{
    return LineVertex{x, y, z, color, SwapRedBlue(color)};
}

} // namespace

// The batch buffer gets its full size here and does not grow in the sprite loops, which write into
// it by index.
RendererCommon::RendererCommon()
    : mClipRect(0.0f, 0.0f, 0.0f, 0.0f), mDefaultTexCoords(0.0f, 0.0f, 1.0f, 1.0f)
{
    std::memset(mQuad, 0, sizeof mQuad);
    mBatch.assign(kVertexCapacity, TexturedVertex{0, 0, 0, 0, 0, 0, 0});
}

void RendererCommon::GetViewport(int& x, int& y, int& width, int& height) const
{
    x = mViewportX;
    y = mViewportY;
    width = mViewportWidth;
    height = mViewportHeight;
}

// The four edges are kept beside the rectangle because ClipTriangles measures distances to them.
void RendererCommon::SetClipRect(float x, float y, float width, float height)
{
    mClipRect.Set(x, y, width, height);
    mClipLeft = x;
    mClipTop = y;
    mClipRight = x + width;
    mClipBottom = y + height;
    // Clipping is off when the rectangle covers the whole application area after its values are
    // truncated to integers. For an 800 x 600 area, (0.4, 0.7, 800.5, 600) still counts as the
    // whole area, while a width of 799.5 truncates to 799 and turns clipping on.
    mClipping = !(static_cast<int>(x) == 0 && static_cast<int>(y) == 0 && static_cast<int>(width) == mAppWidth &&
                  static_cast<int>(height) == mAppHeight);
}

// The edges are copied from the application size at the time of the call; changing that size later
// does not move them.
void RendererCommon::ResetClipRect()
{
    SetClipRect(0.0f, 0.0f, static_cast<float>(mAppWidth), static_cast<float>(mAppHeight));
    mClipping = false;
}

void RendererCommon::DrawLine(float x1, float y1, float x2, float y2, std::uint32_t color)
{
    const LineVertex v[2] = {Line(x1, y1, 0.0f, color), Line(x2, y2, 0.0f, color)};
    DrawLineList(v, 2);
}

void RendererCommon::DrawLine(const BrioVector2& a, const BrioVector2& b, std::uint32_t color)
{
    DrawLine(a.x, a.y, b.x, b.y, color);
}

void RendererCommon::DrawLine3D(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t color)
{
    const LineVertex v[2] = {Line(x1, y1, z1, color), Line(x2, y2, z2, color)};
    DrawLineList3D(v, 2);
}

void RendererCommon::DrawLine3D(const BrioVector3& a, const BrioVector3& b, std::uint32_t color)
{
    DrawLine3D(a.x, a.y, a.z, b.x, b.y, b.z, color);
}

// A line list takes two vertices per segment, so each corner appears twice: once as the end of one
// side and once as the start of the next.
void RendererCommon::DrawRect(float x, float y, float w, float h, std::uint32_t color)
{
    const LineVertex v[8] = {Line(x, y, 0, color),         Line(x + w, y, 0, color),
                             Line(x + w, y, 0, color),     Line(x + w, y + h, 0, color),
                             Line(x + w, y + h, 0, color), Line(x, y + h, 0, color),
                             Line(x, y + h, 0, color),     Line(x, y, 0, color)};
    DrawLineList(v, 8);
}

// The rectangle is centred on the origin before the matrix is applied, so the matrix's translation
// places its centre, not its top left corner as in DrawRect.
void RendererCommon::DrawRectTransformed(const cMatrix3x3& matrix, float w, float h, std::uint32_t color)
{
    const float x = -w / 2, y = -h / 2;
    const float corners[8][2] = {{x, y},         {x + w, y},     {x + w, y},     {x + w, y + h},
                                 {x + w, y + h}, {x, y + h},     {x, y + h},     {x, y}};
    LineVertex v[8];
    for (int i = 0; i < 8; ++i) {
        float px, py;
        TransformPoint(matrix, corners[i][0], corners[i][1], px, py);
        v[i] = Line(px, py, 0.0f, color);
    }
    DrawLineList(v, 8);
}

// --- draw state -------------------------------------------------------------------------------

void RendererCommon::SetTexturedState(Image* image, bool blend)
{
    ResetMaterial();
    Use2DProjection();
    UnbindTextures(1);
    SetTextureStage(0);
    SetTexture(image);
    SetColorOp(kOpModulate);
    SetAlphaOp(kOpModulate);
    SetAlphaBlending(blend);
}

// The counterpart of SetTexturedState for plain colour: no texture is bound and blending is on, so
// the alpha of the fill colour counts.
void RendererCommon::SetSolidState()
{
    ResetMaterial();
    Use2DProjection();
    SetTextureStage(0);
    SetColorOp(kOpModulate);
    SetAlphaOp(kOpModulate);
    SetTexture(nullptr);
    SetAlphaBlending(true);
}

void RendererCommon::FillRect(float x, float y, float width, float height, std::uint32_t color)
{
    SetSolidState();
    FillQuad(x, y, width, height, color);
}

void RendererCommon::FillRectTransformed(const cMatrix3x3& matrix, float width, float height, std::uint32_t color)
{
    SetSolidState();
    FillQuadTransformed(matrix, width, height, color);
}

void RendererCommon::DrawImage(Image* image, float x, float y, std::uint32_t color)
{
    if (!image) return;
    SetTexturedState(image, true);
    DrawTexturedQuad(image, x, y, image->GetWidthF(), image->GetHeightF(), color, image->GetTexCoords());
}

// The parameters are resolved before the state is set because they also decide whether blending is
// on. A null image returns before any state is touched.
void RendererCommon::DrawImage(Image* image, float x, float y, const ImageDrawParams& params)
{
    if (!image) return;
    float w, h;
    std::uint32_t color;
    FQuad coords;
    bool blend;
    ResolveParams(image, params, w, h, color, coords, blend);
    SetTexturedState(image, blend);
    DrawTexturedQuad(image, x, y, w, h, color, coords);
}

void RendererCommon::DrawImageTransformed(Image* image, const cMatrix3x3& matrix, std::uint32_t color)
{
    if (!image) return;
    SetTexturedState(image, true);
    DrawTexturedQuadTransformed(image, matrix, image->GetWidthF(), image->GetHeightF(), color,
                                image->GetTexCoords());
}

void RendererCommon::DrawImageTransformed(Image* image, const cMatrix3x3& matrix, const ImageDrawParams& params)
{
    if (!image) return;
    float w, h;
    std::uint32_t color;
    FQuad coords;
    bool blend;
    ResolveParams(image, params, w, h, color, coords, blend);
    SetTexturedState(image, blend);
    DrawTexturedQuadTransformed(image, matrix, w, h, color, coords);
}

void RendererCommon::DrawImageBatch(Image* image, const SpriteItem* items, int count)
{
    if (!image) return;
    SetTexturedState(image, true);
    DrawSpriteBatch(image->GetTexCoords(), items, count);
}

void RendererCommon::DrawImageBatchTransformed(Image* image, const SpriteItemTransformed* items, int count)
{
    if (!image) return;
    SetTexturedState(image, true);
    DrawSpriteBatchTransformed(image->GetTexCoords(), items, count);
}

// The material sets up its own texture stages through Apply, starting at stage 0, in place of the
// single-texture setup that images use.
void RendererCommon::DrawMaterial(Material* material, float x, float y, std::uint32_t color)
{
    if (!material) return;
    ResetMaterial();
    Use2DProjection();
    material->Apply(0);
    DrawMaterialQuad(x, y, material->GetWidthF(), material->GetHeightF(), color, material->GetTexCoords());
}

void RendererCommon::DrawMaterialTransformed(Material* material, const cMatrix3x3& matrix, std::uint32_t color)
{
    if (!material) return;
    ResetMaterial();
    Use2DProjection();
    material->Apply(0);
    DrawMaterialQuadTransformed(matrix, material->GetWidthF(), material->GetHeightF(), color,
                                material->GetTexCoords());
}

// Fills every output, taking the image's own value or the default for fields whose mask bit is
// clear. Pixel sources win when both source bits are set.
void RendererCommon::ResolveParams(Image* image, const ImageDrawParams& params, float& width, float& height,
                                   std::uint32_t& color, FQuad& texCoords, bool& blend) const
{
    const float w = image->GetWidthF();
    const float h = image->GetHeightF();
    width = (params.mMask & ImageDrawParams::kWidth) ? params.mWidth : w;
    height = (params.mMask & ImageDrawParams::kHeight) ? params.mHeight : h;
    color = (params.mMask & ImageDrawParams::kColor) ? params.mColor : 0xFFFFFFFF;
    texCoords = image->GetTexCoords();
    const FRect& s = params.mSource;
    // The division uses the image's size, not the drawn size, so stretching does not change which
    // pixels are taken; both sizes must be non-zero. In a 64 x 32 image, the source (16, 8, 32,
    // 16) becomes (0.25, 0.25, 0.5, 0.5).
    if (params.mMask & ImageDrawParams::kSourcePixels) {
        // Into image units, then into the image's own place in its texture.
        const FQuad unit(s.mX / w, s.mY / h, s.mWidth / w, s.mHeight / h);
        texCoords = image->GetTexCoords().MapQuad(unit);
    } else if (params.mMask & ImageDrawParams::kSourceUnits) {
        // These coordinates are used as they are, without mapping through the image's place, so
        // for an image in an atlas they address the whole shared texture.
        texCoords.SetRect(s.mX, s.mY, s.mWidth, s.mHeight);
    }
    blend = (params.mMask & ImageDrawParams::kBlend) ? params.mBlend : true;
}

// --- projection -------------------------------------------------------------------------------

void RendererCommon::SetProjection(const cMatrix4x4& matrix)
{
    mProjectionInUse = 0;
    mProjection = matrix;
}

// Maps pixels to the -1..1 range with y pointing down: at 800 x 600, (0, 0) goes to (-1, 1) and
// (800, 600) to (1, -1). A size that is not positive keeps the previous matrix. Only mOrtho
// changes here; while the marker is 1, Use2DProjection returns early and does not pass the new
// matrix on.
void RendererCommon::UpdateOrtho(int width, int height)
{
    if (width <= 0 || height <= 0) return;
    cMatrix4x4 m;
    m.m00 = 2.0f / static_cast<float>(width);
    m.m01 = m.m02 = m.m03 = 0.0f;
    m.m10 = 0.0f;
    m.m11 = -2.0f / static_cast<float>(height);
    m.m12 = m.m13 = 0.0f;
    m.m20 = m.m21 = 0.0f;
    m.m22 = 1.0f / (0.0f - 1.0f);
    m.m23 = 0.0f;
    m.m30 = -1.0f;
    m.m31 = 1.0f;
    m.m32 = 0.0f;
    m.m33 = 1.0f;
    mOrtho = m;
}

void RendererCommon::Use2DProjection()
{
    if (mProjectionInUse == 1) return;
    SetProjection(mOrtho);
    // Must follow the SetProjection call, which resets the marker to 0.
    mProjectionInUse = 1;
}

// --- quads ------------------------------------------------------------------------------------

void RendererCommon::BuildQuad(float x, float y, float width, float height, std::uint32_t color,
                               const FQuad& texCoords, TexturedVertex* out) const
{
    static const int kCorner[6] = {0, 1, 3, 1, 2, 3};
    const float px[4] = {x, x + width, x + width, x};
    const float py[4] = {y, y, y + height, y + height};
    for (int i = 0; i < 6; ++i) {
        const int c = kCorner[i];
        // Position and texture corner share one index, so a texture quad with turned corners turns
        // the picture without moving the quad.
        const BrioVector2 uv = texCoords.GetCorner(c);
        out[i].x = px[c];
        out[i].y = py[c];
        out[i].z = 0.0f;
        out[i].color = color;
        out[i].u = uv.x;
        out[i].v = uv.y;
    }
}

// Builds the quad around the origin and then moves each vertex through the matrix, so rotation and
// scaling act about the quad's centre.
void RendererCommon::BuildQuadTransformed(const cMatrix3x3& matrix, float width, float height, std::uint32_t color,
                                          const FQuad& texCoords, TexturedVertex* out) const
{
    BuildQuad(-width / 2, -height / 2, width, height, color, texCoords, out);
    for (int i = 0; i < 6; ++i) TransformPoint(matrix, out[i].x, out[i].y, out[i].x, out[i].y);
}

void RendererCommon::FillQuad(float x, float y, float width, float height, std::uint32_t color)
{
    BuildQuad(x, y, width, height, color, mDefaultTexCoords, mQuad);
    SubmitTriangles(mQuad, 6);
}

void RendererCommon::FillQuadTransformed(const cMatrix3x3& matrix, float width, float height, std::uint32_t color)
{
    BuildQuadTransformed(matrix, width, height, color, mDefaultTexCoords, mQuad);
    SubmitTriangles(mQuad, 6);
}

void RendererCommon::DrawTexturedQuad(Image*, float x, float y, float width, float height, std::uint32_t color,
                                      const FQuad& texCoords)
{
    BuildQuad(x, y, width, height, color, texCoords, mQuad);
    SubmitTriangles(mQuad, 6);
}

void RendererCommon::DrawTexturedQuadTransformed(Image*, const cMatrix3x3& matrix, float width, float height,
                                                 std::uint32_t color, const FQuad& texCoords)
{
    BuildQuadTransformed(matrix, width, height, color, texCoords, mQuad);
    SubmitTriangles(mQuad, 6);
}

// Calls DrawTriangleList directly, so the clip rectangle is not applied to materials here.
void RendererCommon::DrawMaterialQuad(float x, float y, float width, float height, std::uint32_t color,
                                      const FQuad& texCoords)
{
    BuildQuad(x, y, width, height, color, texCoords, mQuad);
    DrawTriangleList(mQuad, 6);
}

void RendererCommon::DrawMaterialQuadTransformed(const cMatrix3x3& matrix, float width, float height,
                                                 std::uint32_t color, const FQuad& texCoords)
{
    BuildQuadTransformed(matrix, width, height, color, texCoords, mQuad);
    DrawTriangleList(mQuad, 6);
}

// Packs sprites into mBatch and submits each time it fills, so a long list becomes several draws
// in item order. The loop body runs at least once: a count of zero submits an empty list.
void RendererCommon::DrawSpriteBatch(const FQuad& imageCoords, const SpriteItem* items, int count)
{
    int index = 0;
    do {
        int n = 0;
        // The comparison is strict, so a batch stays below the capacity: a capacity of 600 would
        // give 99 sprites per batch, not 100. The capacity must exceed 6, or no sprite would fit
        // and the outer loop would not end.
        while (index < count && (n + 1) * 6 < kVertexCapacity) {
            const SpriteItem& item = items[index++];
            const FQuad unit(item.mSource.mX, item.mSource.mY, item.mSource.mWidth, item.mSource.mHeight);
            // The item's source is relative to the image and is mapped into the image's own place.
            // A source of (0.5, 0, 0.5, 1) is the image's right half wherever it sits in an atlas.
            BuildQuad(item.mX, item.mY, item.mWidth, item.mHeight, item.mColor, imageCoords.MapQuad(unit),
                      &mBatch[static_cast<std::size_t>(n) * 6]);
            ++n;
        }
        SubmitTriangles(mBatch.data(), n * 6);
    } while (index < count);
}

// Batches in the same way as DrawSpriteBatch, but each item brings its own matrix, applied here on
// the vertices, so differently placed sprites still share one draw.
void RendererCommon::DrawSpriteBatchTransformed(const FQuad& imageCoords, const SpriteItemTransformed* items,
                                                int count)
{
    int index = 0;
    do {
        int n = 0;
        while (index < count && (n + 1) * 6 < kVertexCapacity) {
            const SpriteItemTransformed& item = items[index++];
            const FQuad unit(item.mSource.mX, item.mSource.mY, item.mSource.mWidth, item.mSource.mHeight);
            BuildQuadTransformed(item.mMatrix, item.mWidth, item.mHeight, item.mColor, imageCoords.MapQuad(unit),
                                 &mBatch[static_cast<std::size_t>(n) * 6]);
            ++n;
        }
        SubmitTriangles(mBatch.data(), n * 6);
    } while (index < count);
}

// --- clipping ---------------------------------------------------------------------------------

void RendererCommon::SubmitTriangles(const TexturedVertex* vertices, int count)
{
    if (!mClipping) {
        DrawTriangleList(vertices, count);
        return;
    }
    if (count % 3 != 0) return;
    ClipTriangles(vertices, count, mClipB);
    if (!mClipB.empty()) DrawTriangleList(mClipB.data(), static_cast<int>(mClipB.size()));
}

// Blends each of the four bytes separately, so it works for either channel order. Fractions are
// cut off: halfway between 0 and 255 gives 127. With t from 0 to 1 a byte stays in range and does
// not spill into its neighbour.
std::uint32_t RendererCommon::LerpColor(std::uint32_t a, std::uint32_t b, float t)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF);
        const float cb = static_cast<float>((b >> shift) & 0xFF);
        const int c = static_cast<int>(ca + (cb - ca) * t);
        out |= (static_cast<std::uint32_t>(c) & 0xFF) << shift;
    }
    return out;
}

// Texture coordinates and both colours move with the position, so a cut triangle shows the same
// part of the picture as before the cut. Depth is 0, as in the quads from BuildQuad.
TexturedVertex RendererCommon::LerpVertex(const TexturedVertex& a, const TexturedVertex& b, float t)
{
    TexturedVertex v;
    v.x = a.x + (b.x - a.x) * t;
    v.y = a.y + (b.y - a.y) * t;
    v.z = 0.0f;
    v.u = a.u + (b.u - a.u) * t;
    v.v = a.v + (b.v - a.v) * t;
    v.color = LerpColor(a.color, b.color, t);
    v.swappedColor = LerpColor(a.swappedColor, b.swappedColor, t);
    return v;
}

// Cuts the triangles against the top, right, bottom and left edges in turn, each pass working on
// what the one before it left. The input must not lie in the clip lists themselves, as they are
// overwritten.
void RendererCommon::ClipTriangles(const TexturedVertex* vertices, int count, std::vector<TexturedVertex>& out)
{
    enum Side { kOutside = 0, kOn = 1, kInside = 2 };
    // Each pass reads `current` and writes `next`; the lists are swapped after a pass.
    std::vector<TexturedVertex>& current = mClipA;
    std::vector<TexturedVertex>& next = mClipScratch;
    current.assign(vertices, vertices + count);

    for (int edge = 0; edge < 4; ++edge) {
        // Signed distance to the current edge, positive towards the inside of the rectangle.
        auto distance = [&](const TexturedVertex& p) {
            switch (edge) {
            case 0: return p.y - mClipTop;
            case 1: return mClipRight - p.x;
            case 2: return mClipBottom - p.y;
            default: return p.x - mClipLeft;
            }
        };
        auto side = [&](float d) { return d < -kClipRectTolerance ? kOutside : d > kClipRectTolerance ? kInside : kOn; };

        const std::vector<TexturedVertex>& input = current;
        bool anyInside = false, anyOutside = false;
        for (const TexturedVertex& v : input) {
            const Side s = side(distance(v));
            anyInside |= s == kInside;
            anyOutside |= s == kOutside;
        }
        // With no vertex inside this edge, the whole list is beyond or on it, and later edges
        // cannot bring anything back.
        if (!anyInside) {
            out.clear();
            return;
        }
        // Nothing to cut at this edge, so the list stays as it is and no swap is needed.
        if (!anyOutside) continue;
        std::vector<TexturedVertex>& result = next;
        result.clear();
        for (std::size_t i = 0; i + 2 < input.size(); i += 3) {
            const TexturedVertex* v[3] = {&input[i], &input[i + 1], &input[i + 2]};
            float d[3];
            Side s[3];
            for (int k = 0; k < 3; ++k) {
                d[k] = distance(*v[k]);
                s[k] = side(d[k]);
            }
            // Edge k runs from vertex k to vertex k + 1.
            bool cut[3];
            TexturedVertex cutVertex[3];
            int cuts = 0;
            for (int k = 0; k < 3; ++k) {
                const int n = (k + 1) % 3;
                // Only an edge running from strictly inside to strictly outside is cut; a vertex
                // on the line does not start a cut. Sides cannot alternate all the way round three
                // vertices, so a triangle has at most two cuts.
                cut[k] = (s[k] == kInside && s[n] == kOutside) || (s[k] == kOutside && s[n] == kInside);
                if (cut[k]) {
                    const float denominator = d[k] - d[n];
                    // The two distances have opposite signs, so t falls between 0 and 1. From 30
                    // inside to 10 outside, t is 30 / (30 + 10) = 0.75.
                    const float t = denominator != 0.0f ? d[k] / denominator : 0.0f;
                    cutVertex[k] = LerpVertex(*v[k], *v[n], t);
                    ++cuts;
                }
            }
            if (cuts == 0) {
                // Without an inside vertex the triangle lies beyond the line (at most touching it).
                if (s[0] == kInside || s[1] == kInside || s[2] == kInside)
                    result.insert(result.end(), {*v[0], *v[1], *v[2]});
                continue;
            }
            if (cuts == 1) {
                // The third vertex lies on the line: the cut edge's outside end becomes the cut.
                for (int k = 0; k < 3; ++k) {
                    if (!cut[k]) continue;
                    const int n = (k + 1) % 3;
                    TexturedVertex tri[3] = {*v[0], *v[1], *v[2]};
                    // Replacing the vertex in its own slot keeps the triangle's winding.
                    tri[s[k] == kOutside ? k : n] = cutVertex[k];
                    result.insert(result.end(), tri, tri + 3);
                }
                continue;
            }
            // Two cut edges share one vertex: the vertex after the first cut edge.
            int first = 0;
            while (!(cut[first] && cut[(first + 1) % 3])) ++first;
            // Vertex b is alone on its side of the line, with a and c together on the other.
            const int a = first, b = (first + 1) % 3, c = (first + 2) % 3;
            const TexturedVertex& K = cutVertex[a];  // on edge a-b
            const TexturedVertex& M = cutVertex[b];  // on edge b-c
            // With b inside, only the tip K-b-M remains. Otherwise the tip is cut off and the
            // remaining four-sided piece a-K-M-c is split into two triangles, both in the original
            // winding.
            if (s[b] == kInside) {
                result.insert(result.end(), {K, *v[b], M});
            } else {
                result.insert(result.end(), {*v[a], K, *v[c]});
                result.insert(result.end(), {K, M, *v[c]});
            }
        }
        // Exchanges the contents of the two member lists, so the next pass reads this result and
        // both keep their storage for later calls.
        current.swap(next);
    }
    out.assign(current.begin(), current.end());
}

// --- debug grid -------------------------------------------------------------------------------

void RendererCommon::DrawDebugGrid()
{
    PushWorld();
    SetWorld(cMatrix4x4());
    const float e = 512.0f;
    const float corners[8][3] = {{-e, -e, -e}, {e, -e, -e}, {e, e, -e}, {-e, e, -e},
                                 {-e, -e, e},  {e, -e, e},  {e, e, e},  {-e, e, e}};
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& edge : edges) {
        const float* p = corners[edge[0]];
        const float* q = corners[edge[1]];
        DrawLine3D(p[0], p[1], p[2], q[0], q[1], q[2], 0xFFFFFFFF);
    }
    std::vector<LineVertex> grid;
    grid.reserve(512);
    const std::uint32_t color = 0xFF0000A0;
    // Lines are 8 units apart, from -512 to -512 + 8 * 127 = 504. The two loops add 256 vertices
    // each, which fills the 512 reserved, and the grid goes out as a single list.
    for (int i = 0; i < 128; ++i) {
        const float x = -512.0f + 8.0f * static_cast<float>(i);
        grid.push_back(Line(x, 0.0f, -512.0f, color));
        grid.push_back(Line(x, 0.0f, 512.0f, color));
    }
    for (int i = 0; i < 128; ++i) {
        const float z = -512.0f + 8.0f * static_cast<float>(i);
        grid.push_back(Line(-512.0f, 0.0f, z, color));
        grid.push_back(Line(512.0f, 0.0f, z, color));
    }
    DrawLineList3D(grid.data(), static_cast<int>(grid.size()));
    PopWorld();
}

} // namespace Brio
