/*
 * Collects the drawing states and, for a pass that opens with a clear, records the operations
 * instead of drawing them. SetRenderTarget ends the running pass and leaves the next one pending;
 * its first operation decides whether it is recorded or drawn directly. FinishPass compares the
 * recording with the pass kept for the same target and replays just the rectangles that differ, or
 * everything where that is cheaper or nothing is kept. Content versions on the textures tell later
 * passes whether what they sample has changed. The actual drawing is left to the calls ending in
 * Now, which work from the states held here.
 */
#include "platform/RenderDeviceBase.h"

#include "platform/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>

namespace platform {

namespace {

void Identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Row-major product a * b; with row vectors a is applied first, then b. The result is written
// while both inputs are still being read, so r must not be either of them.
void Multiply(const float* a, const float* b, float* r)
{
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a[row * 4 + k] * b[k * 4 + col];
            r[row * 4 + col] = s;
        }
}

// More rectangles than this are joined into the one around them all.
constexpr std::size_t kMostRectangles = 16;
// More rectangles than this are not drawn one by one.
constexpr std::size_t kMostRectanglesCut = 8;
// Passes that differ by more insertions and removals than this are not lined up.
constexpr long kMostEdits = 48;

} // namespace

RenderDeviceBase::RenderDeviceBase()
{
    Identity(mProjection.m);
    Identity(mView.m);
    Identity(mWorld.m);
    Identity(mFinal.m);
}

void RenderDeviceBase::SetRenderState(RenderState state, std::uint32_t value)
{
    switch (state) {
    case RenderState::BlendEnable: mBlendEnabled = value != 0; break;
    case RenderState::SrcBlend: mSrcBlend = static_cast<BlendFactor>(value); break;
    case RenderState::DstBlend: mDstBlend = static_cast<BlendFactor>(value); break;
    case RenderState::BlendConstant: mBlendConstant = value; break;
    case RenderState::FillMode: mFillMode = static_cast<FillMode>(value); break;
    case RenderState::Lighting: break;  // vertex colours are always used as they are
    }
    // Raised for every state, whether or not it concerns blending; a needless refresh of the blend
    // costs little next to a missed one.
    mBlendDirty = true;
}

void RenderDeviceBase::SetStageState(int stage, StageState state, int value)
{
    if (stage != 0) return;  // only the first stage is drawn
    switch (state) {
    case StageState::MinFilter: mMinFilter = value; break;
    case StageState::MagFilter: mMagFilter = value; break;
    case StageState::ColorOp: mColorOp = static_cast<TextureOp>(value); break;
    case StageState::AlphaOp: mAlphaOp = static_cast<TextureOp>(value); break;
    case StageState::AddressU: mWrapU = value == 0; break;
    case StageState::AddressV: mWrapV = value == 0; break;
    case StageState::TexCoordIndex: break;  // one set of coordinates only
    }
}

void RenderDeviceBase::SetTransform(TransformKind kind, const float matrix[16])
{
    // Stores the matrix and marks the product as out of date; the multiplication waits for
    // UpdateTransform, so setting all three matrices before a draw costs one recomputation.
    Matrix4& m = kind == TransformKind::Projection ? mProjection : kind == TransformKind::View ? mView : mWorld;
    std::memcpy(m.m, matrix, sizeof m.m);
    mTransformDirty = true;
}

void RenderDeviceBase::SetViewport(int x, int y, int width, int height)
{
    mViewportX = x;
    mViewportY = y;
    mViewportWidth = width;
    mViewportHeight = height;
    mTransformDirty = true;
}

// Rebuilds the matrix from model coordinates to pixels when a matrix or the viewport has changed.
// The pixels count from the viewport's corner, not the target's: whoever needs target pixels adds
// mViewportX and mViewportY.
void RenderDeviceBase::UpdateTransform()
{
    if (!mTransformDirty) return;
    mTransformDirty = false;
    const float hw = static_cast<float>(mViewportWidth) * 0.5f;
    const float hh = static_cast<float>(mViewportHeight) * 0.5f;
    // Clip (x, y, z, w) -> pixels (x*hw + w*hw, -y*hh + w*hh, z, w).
    float map[16] = {};
    // In a 640 x 480 viewport hw is 320 and hh 240: clip (-1, 1) with w 1 becomes (-320 + 320,
    // -240 + 240) = (0, 0), the top left corner, and clip (0, 0) becomes (320, 240). The minus
    // turns y to point down.
    map[0] = hw;
    map[5] = -hh;
    map[10] = 1.0f;
    map[12] = hw;
    map[13] = hh;
    map[15] = 1.0f;
    float worldView[16], withProjection[16];
    Multiply(mWorld.m, mView.m, worldView);
    Multiply(worldView, mProjection.m, withProjection);
    Multiply(withProjection, map, mFinal.m);
    const float* f = mFinal.m;
    // The fourth column gives w. With 0, 0, 0, 1 there, w is 1 for every point and no division is
    // needed; the test is exact, so a matrix that is slightly off goes the dividing way.
    mAffine = f[3] == 0.0f && f[7] == 0.0f && f[11] == 0.0f && f[15] == 1.0f;
}

void RenderDeviceBase::PaceFrame(int refreshRate)
{
    if (!mVSync) {
        mPacer.Reset();
        return;
    }
    // Microseconds per frame: 60 Hz gives 16666. A rate of 0 or less, as when the display does not
    // tell its rate, counts as 60.
    const std::int64_t interval = 1000000 / (refreshRate > 0 ? refreshRate : 60);
    const std::int64_t wait =
        mPacer.AfterPresent(static_cast<std::int64_t>(MonotonicMicroseconds()), interval);
    if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
}

// --- kept passes ------------------------------------------------------------------------------

void RenderDeviceBase::Clear(std::uint32_t color)
{
    // Reset by every call that may change a picture, before it is known whether anything is drawn.
    mShownAgain = false;
    // The order of the tests matters: StartPass uses up the pending mark, so it may run only for
    // the first operation of a pass, and not while one is being recorded.
    if (mRecording || (mPassPending && StartPass(true))) {
        Operation op = CurrentOperation(Operation::Kind::Clear);
        op.clearColor = color;
        op.bounds = PixelRect{std::max(mViewportX, 0), std::max(mViewportY, 0),
                              std::min(mViewportX + mViewportWidth, mPassWidth),
                              std::min(mViewportY + mViewportHeight, mPassHeight)};
        // Inside the first clear no pixel depends on what the target held before. FinishPass needs
        // this rectangle to know which operations can be compared with the kept pass at all.
        if (mPass.operations.empty()) mPass.fresh = op.bounds;
        mPass.operations.push_back(op);
        return;
    }
    DrawnDirectly();
    ClearNow(color);
}

bool RenderDeviceBase::SetRenderTarget(DeviceTexture* target)
{
    mShownAgain = false;
    // The recorded pass has to be drawn while its own target is still bound. If the switch below
    // then fails, no pass is pending and the following operations are drawn directly to the old
    // target.
    FinishPass();
    if (!SetRenderTargetNow(target)) return false;
    mPassPending = true;
    mPassTarget = target;
    return true;
}

// Pixel rectangle around the vertices, using mCorners as working space. It reads mAffine and the
// final matrix, so CurrentOperation, which brings them up to date, has to come first.
template <typename Vertex>
PixelRect RenderDeviceBase::VertexBounds(const Vertex* vertices, int count)
{
    mCorners.resize(static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        float w = 1.0f;
        Transform(vertices[i].x, vertices[i].y, vertices[i].z, mCorners[2 * i], mCorners[2 * i + 1], w);
        if (!mAffine && w != 1.0f) {
            // Written this way round so that a w that is not a number is caught as well as zero
            // and negative ones. With no corners left, Bounds falls back to the whole viewport.
            if (!(w > 0.0f)) {
                mCorners.clear();  // behind the eye: the whole viewport
                break;
            }
            mCorners[2 * i] /= w;
            mCorners[2 * i + 1] /= w;
        }
    }
    return Bounds(mCorners.data(), mCorners.size() / 2);
}

void RenderDeviceBase::DrawTriangles(const DeviceVertex* vertices, int count)
{
    mShownAgain = false;
    // Left-over vertices are dropped: 7 become 6, and 2 become 0, which draws nothing.
    count -= count % 3;
    if (!vertices || count <= 0) return;
    if (mRecording || (mPassPending && StartPass(false))) {
        Operation op = CurrentOperation(Operation::Kind::Triangles);
        // The index is taken before the vertices are appended. They are copied because the pass is
        // drawn later, when the caller's array may be gone.
        op.first = mPass.triangles.size();
        op.count = static_cast<std::size_t>(count);
        mPass.triangles.insert(mPass.triangles.end(), vertices, vertices + count);
        op.bounds = VertexBounds(vertices, count);
        mPass.operations.push_back(op);
        return;
    }
    DrawnDirectly();
    DrawTrianglesNow(vertices, count);
}

void RenderDeviceBase::DrawLines(const DeviceLineVertex* vertices, int count)
{
    mShownAgain = false;
    count -= count % 2;
    if (!vertices || count <= 0) return;
    // StartPass(false) never starts a recording; it is called to use up the pending mark. A pass
    // that opens with lines or triangles is thus drawn directly to its end, even if a clear
    // follows.
    if (mRecording || (mPassPending && StartPass(false))) {
        Operation op = CurrentOperation(Operation::Kind::Lines);
        op.first = mPass.lines.size();
        op.count = static_cast<std::size_t>(count);
        mPass.lines.insert(mPass.lines.end(), vertices, vertices + count);
        op.bounds = VertexBounds(vertices, count);
        mPass.operations.push_back(op);
        return;
    }
    DrawnDirectly();
    DrawLinesNow(vertices, count);
}

// Decides at the first operation of a pass whether it is recorded. Without a clear at the start
// the picture would rest on the target's old pixels, which the comparison does not know.
// TargetSize also fills mPassWidth and mPassHeight, which cut the bounds of all operations of the
// pass.
bool RenderDeviceBase::StartPass(bool clearing)
{
    DeviceTexture* target = mPassTarget;
    mPassPending = false;
    mPassTarget = nullptr;
    if (!clearing || SkipsPixels() || KeepsOwners() || !TargetSize(target, mPassWidth, mPassHeight)) return false;
    mRecording = true;
    mRecordingTarget = target;
    mPass.Clear();
    return true;
}

// Bookkeeping for an operation that bypasses the recording. The target no longer shows what its
// kept pass says, so that pass is forgotten and the next recorded one is drawn whole; the higher
// version tells passes that sample this texture to draw it again.
void RenderDeviceBase::DrawnDirectly()
{
    ++mStats.drawn;
    mPassPending = false;
    mPassTarget = nullptr;
    DeviceTexture* target = GetRenderTarget();
    ForgetKeptPass(target);
    if (target) ++target->contentVersion;
    else mWindowDrawn = true;
}

// Takes a snapshot of all states an operation depends on, so that it can be compared and drawn
// again after the states have moved on.
RenderDeviceBase::Operation RenderDeviceBase::CurrentOperation(Operation::Kind kind)
{
    UpdateTransform();
    Operation op;
    op.kind = kind;
    op.blendEnabled = mBlendEnabled;
    op.srcBlend = mSrcBlend;
    op.dstBlend = mDstBlend;
    op.blendConstant = mBlendConstant;
    op.fillMode = mFillMode;
    op.minFilter = mMinFilter;
    op.magFilter = mMagFilter;
    op.wrapU = mWrapU;
    op.wrapV = mWrapV;
    op.colorOp = mColorOp;
    op.alphaOp = mAlphaOp;
    // Lines and clears leave the texture fields at their defaults, so that another bound texture
    // does not make them count as different. Serial and version are noted now because the texture
    // may change before the next comparison.
    if (kind == Operation::Kind::Triangles) {
        op.texture = StageTexture();
        if (op.texture) {
            op.textureSerial = op.texture->serial;
            op.textureVersion = op.texture->contentVersion;
        }
    }
    op.viewport[0] = mViewportX;
    op.viewport[1] = mViewportY;
    op.viewport[2] = mViewportWidth;
    op.viewport[3] = mViewportHeight;
    op.final = mFinal;
    op.affine = mAffine;
    return op;
}

// Turns points, given from the viewport's corner, into a rectangle on the target; right and bottom
// are exclusive. Without points, or with one that is not finite, the result is the viewport cut to
// the target.
PixelRect RenderDeviceBase::Bounds(const float* xy, std::size_t points) const
{
    // A pixel is drawn only where its centre lies inside the figure (lines: within half a
    // pixel of it): one pixel more all round is more than enough.
    PixelRect r{mViewportX, mViewportY, mViewportX + mViewportWidth, mViewportY + mViewportHeight};
    bool finite = points > 0;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (std::size_t i = 0; i < points && finite; ++i) {
        const float x = xy[2 * i], y = xy[2 * i + 1];
        finite = std::isfinite(x) && std::isfinite(y);
        if (i == 0 || x < minX) minX = x;
        if (i == 0 || x > maxX) maxX = x;
        if (i == 0 || y < minY) minY = y;
        if (i == 0 || y > maxY) maxY = y;
    }
    // The limit keeps the conversions to int below in range.
    constexpr float kFar = 1e8f;
    if (finite && minX > -kFar && minY > -kFar && maxX < kFar && maxY < kFar) {
        // Example with the viewport at 0: x from 10.4 to 20.2 gives left 10 - 1 = 9 and right 21 +
        // 2 = 23, so columns 9 to 22 count as touched.
        r.left = std::max(r.left, mViewportX + static_cast<int>(std::floor(minX)) - 1);
        r.top = std::max(r.top, mViewportY + static_cast<int>(std::floor(minY)) - 1);
        r.right = std::min(r.right, mViewportX + static_cast<int>(std::ceil(maxX)) + 2);
        r.bottom = std::min(r.bottom, mViewportY + static_cast<int>(std::ceil(maxY)) + 2);
    }
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, mPassWidth);
    r.bottom = std::min(r.bottom, mPassHeight);
    return r;
}

// Whether two operations draw the same. With sameTexels false the texture must still be the same
// one, but its pixels may have changed. Vertices are compared by content, not by their place in
// the pass, which shifts when earlier operations come or go.
bool RenderDeviceBase::SameOperation(const Pass& a, const Operation& x, const Pass& b, const Operation& y,
                                     bool sameTexels)
{
    if (x.kind != y.kind || x.clearColor != y.clearColor || x.blendEnabled != y.blendEnabled ||
        x.srcBlend != y.srcBlend || x.dstBlend != y.dstBlend || x.blendConstant != y.blendConstant ||
        x.fillMode != y.fillMode || x.minFilter != y.minFilter || x.magFilter != y.magFilter ||
        x.wrapU != y.wrapU || x.wrapV != y.wrapV || x.colorOp != y.colorOp || x.alphaOp != y.alphaOp ||
        x.textureSerial != y.textureSerial || (sameTexels && x.textureVersion != y.textureVersion) ||
        x.affine != y.affine ||
        x.count != y.count || std::memcmp(x.viewport, y.viewport, sizeof x.viewport) != 0 ||
        std::memcmp(x.final.m, y.final.m, sizeof x.final.m) != 0)
        return false;
    // Clears have no vertices, and indexing an empty list below would be invalid.
    if (x.count == 0) return true;
    // Compared byte by byte: 0.0 and -0.0 count as different, which costs a needless redraw but
    // never leaves a stale picture.
    if (x.kind == Operation::Kind::Triangles)
        return std::memcmp(&a.triangles[x.first], &b.triangles[y.first], x.count * sizeof(DeviceVertex)) == 0;
    return std::memcmp(&a.lines[x.first], &b.lines[y.first], x.count * sizeof(DeviceLineVertex)) == 0;
}

namespace {

// Rectangles that merely share an edge or corner touch as well: one ending at 10 and one starting
// at 10 are joined.
bool Touch(const PixelRect& a, const PixelRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

PixelRect Union(const PixelRect& a, const PixelRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Adds a rectangle, joining those that touch it.
void AddRect(std::vector<PixelRect>& rects, PixelRect r)
{
    if (r.Empty()) return;
    for (std::size_t i = 0; i < rects.size();) {
        if (Touch(rects[i], r)) {
            r = Union(rects[i], r);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
            // The grown rectangle may now touch one that was passed over before, so the search
            // starts again. In the end no two rectangles in the list touch, which lets their areas
            // be summed without counting a pixel twice.
            i = 0;
        } else {
            ++i;
        }
    }
    rects.push_back(r);
    if (rects.size() > kMostRectangles) {
        for (std::size_t i = 1; i < rects.size(); ++i) rects[0] = Union(rects[0], rects[i]);
        rects.resize(1);
    }
}

} // namespace

// For triangles that differ only in their texture's pixels: finds where the changed texels land,
// so that less than the whole figure is redrawn. This works when the texture was itself drawn by a
// kept pass whose list of changes covers exactly the step from version from to the one now in use.
// On false, out may hold part of the answer and must not be used. Repeating textures are refused
// because one texel shows in many places.
bool RenderDeviceBase::ReadsOfChanges(const Pass& pass, const Operation& op, std::uint32_t from,
                                      std::vector<PixelRect>& out) const
{
    if (op.kind != Operation::Kind::Triangles || !op.texture || !op.affine || op.wrapU || op.wrapV) return false;
    const auto source = mKept.find(op.texture);
    if (source == mKept.end()) return false;
    const Pass& drawn = source->second;
    if (drawn.targetSerial != op.textureSerial || drawn.changedWhole || drawn.changedFrom != from ||
        drawn.changedTo != op.textureVersion)
        return false;
    int width = 0, height = 0;
    if (!TargetSize(op.texture, width, height)) return false;
    const float* f = op.final.m;
    for (std::size_t t = op.first; t + 3 <= op.first + op.count; t += 3) {
        // The triangle's texels (texture size times u, v) to target pixels, as an affine map.
        double px[3], py[3], tu[3], tv[3];
        for (int k = 0; k < 3; ++k) {
            const DeviceVertex& v = pass.triangles[t + static_cast<std::size_t>(k)];
            // The matrix counts from the viewport's corner, so the viewport's position is added to
            // get target pixels.
            px[k] = double(v.x) * f[0] + double(v.y) * f[4] + double(v.z) * f[8] + f[12] + op.viewport[0];
            py[k] = double(v.x) * f[1] + double(v.y) * f[5] + double(v.z) * f[9] + f[13] + op.viewport[1];
            tu[k] = double(v.u) * width;
            tv[k] = double(v.v) * height;
        }
        const double du1 = tu[1] - tu[0], dv1 = tv[1] - tv[0], du2 = tu[2] - tu[0], dv2 = tv[2] - tv[0];
        const double det = du1 * dv2 - du2 * dv1;
        // Texel corners on one line give no unique map from texels to pixels.
        if (!std::isfinite(det) || std::fabs(det) < 1e-9) return false;
        // Solves x = ax * u + bx * v + cx, and the same for y, from the three corners. Pixels
        // (100, 50), (200, 50), (100, 150) with texels (0, 0), (50, 0), (0, 50) give det 2500, ax
        // = by = 2, bx = ay = 0, cx = 100 and cy = 50: texel (10, 10) lands on pixel (120, 70).
        const double ax = ((px[1] - px[0]) * dv2 - (px[2] - px[0]) * dv1) / det;
        const double bx = ((px[2] - px[0]) * du1 - (px[1] - px[0]) * du2) / det;
        const double ay = ((py[1] - py[0]) * dv2 - (py[2] - py[0]) * dv1) / det;
        const double by = ((py[2] - py[0]) * du1 - (py[1] - py[0]) * du2) / det;
        const double cx = px[0] - ax * tu[0] - bx * tv[0], cy = py[0] - ay * tu[0] - by * tv[0];
        PixelRect triangle = op.bounds;
        const auto [minX, maxX] = std::minmax({px[0], px[1], px[2]});
        const auto [minY, maxY] = std::minmax({py[0], py[1], py[2]});
        constexpr double kFar = 1e8;
        if (!(minX > -kFar && minY > -kFar && maxX < kFar && maxY < kFar)) return false;
        triangle.left = std::max(triangle.left, static_cast<int>(std::floor(minX)) - 1);
        triangle.top = std::max(triangle.top, static_cast<int>(std::floor(minY)) - 1);
        triangle.right = std::min(triangle.right, static_cast<int>(std::ceil(maxX)) + 2);
        triangle.bottom = std::min(triangle.bottom, static_cast<int>(std::ceil(maxY)) + 2);
        if (triangle.Empty()) continue;
        for (const PixelRect& r : drawn.changed) {
            // A filtered sample reads texels up to one away; at the texture's edge, clamped
            // samples beyond it read the edge's texels.
            constexpr double kBeyond = 1e6;
            const double left = r.left <= 0 ? -kBeyond : r.left - 1.0;
            const double top = r.top <= 0 ? -kBeyond : r.top - 1.0;
            const double right = r.right >= width ? kBeyond : r.right + 1.0;
            const double bottom = r.bottom >= height ? kBeyond : r.bottom + 1.0;
            double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            // Bit 0 of corner picks left or right, bit 1 top or bottom. All four are mapped
            // because the map may turn or mirror the rectangle. In the example above, texels 10 to
            // 20 widen to 9 to 21 and land on x 118 to 142.
            for (int corner = 0; corner < 4; ++corner) {
                const double u = corner & 1 ? right : left, v = corner & 2 ? bottom : top;
                const double x = ax * u + bx * v + cx, y = ay * u + by * v + cy;
                x0 = corner ? std::min(x0, x) : x;
                x1 = corner ? std::max(x1, x) : x;
                y0 = corner ? std::min(y0, y) : y;
                y1 = corner ? std::max(y1, y) : y;
            }
            // Starts from the triangle's own rectangle, so the endless edges are cut back to what
            // the triangle covers.
            PixelRect reads = triangle;
            reads.left = std::max<double>(reads.left, std::floor(std::max(x0, -kFar)) - 1);
            reads.top = std::max<double>(reads.top, std::floor(std::max(y0, -kFar)) - 1);
            reads.right = std::min<double>(reads.right, std::ceil(std::min(x1, kFar)) + 2);
            reads.bottom = std::min<double>(reads.bottom, std::ceil(std::min(y1, kFar)) + 2);
            if (!reads.Empty()) out.push_back(reads);
        }
    }
    return true;
}

// Pairs of the same operations, in order, in kept[k0, k1) and now[n0, n1): a longest common
// subsequence, found by the greedy diff that takes the fewest insertions and removals first.
// False when more than kMostEdits are needed.
bool RenderDeviceBase::Align(const Pass& kept, std::size_t k0, std::size_t k1, const Pass& now, std::size_t n0,
                             std::size_t n1, std::vector<std::pair<std::size_t, std::size_t>>& pairs) const
{
    // x counts along the kept operations and y along the new ones; their difference is the
    // diagonal. mReach, mTrace and pairs' old content are overwritten, so two alignments cannot
    // run at once on one device.
    const auto n = static_cast<long>(k1 - k0), m = static_cast<long>(n1 - n0);
    const long most = std::min<long>(kMostEdits, n + m);
    // mReach[d][most + diagonal]: how far along the kept side a path of d edits reaches on the
    // diagonal (kept index - now index).
    const auto width = static_cast<std::size_t>(2 * most + 3);
    // One spare entry at each end, so that the neighbours of the outermost diagonals can be read.
    // The zeros make the first round start at x = 0.
    mReach.assign(width, 0);
    mTrace.clear();
    const auto same = [&](long x, long y) {
        return SameOperation(kept, kept.operations[k0 + static_cast<std::size_t>(x)], now,
                             now.operations[n0 + static_cast<std::size_t>(y)]);
    };
    const auto at = [most](long diagonal) { return static_cast<std::size_t>(most + 1 + diagonal); };
    for (long d = 0; d <= most; ++d) {
        // The state before round d, that is, after d - 1 edits; the way back needs it for every
        // round.
        mTrace.push_back(mReach);
        for (long k = -d; k <= d; k += 2) {
            // Coming from the diagonal above leaves x as it is and takes one new operation as
            // inserted; coming from the one below skips one kept operation as removed. The one
            // that reaches further wins.
            long x = k == -d || (k != d && mReach[at(k - 1)] < mReach[at(k + 1)]) ? mReach[at(k + 1)]
                                                                                    : mReach[at(k - 1)] + 1;
            long y = x - k;
            while (x < n && y < m && same(x, y)) {
                ++x;
                ++y;
            }
            mReach[at(k)] = x;
            if (x < n || y < m) continue;
            // Back along the edits, the matched runs between them, last first.
            pairs.clear();
            // Kept A B against new B: round 0 matches nothing, round 1 skips A and then matches B,
            // reaching x = 2, y = 1. Going back from there yields the pair (1, 0), and the rest is
            // the removal of A.
            for (long e = d; e >= 0; --e) {
                const std::vector<long>& before = mTrace[static_cast<std::size_t>(e)];
                const long diagonal = x - y;
                long fromX = 0, fromY = 0;
                if (e > 0) {
                    // Has to repeat the choice of the forward search exactly, or the way back
                    // leaves the path that was found.
                    const bool down = diagonal == -e || (diagonal != e && before[at(diagonal - 1)] < before[at(diagonal + 1)]);
                    const long fromDiagonal = down ? diagonal + 1 : diagonal - 1;
                    fromX = before[at(fromDiagonal)];
                    fromY = fromX - fromDiagonal;
                }
                while (x > fromX && y > fromY) {
                    --x;
                    --y;
                    pairs.emplace_back(k0 + static_cast<std::size_t>(x), n0 + static_cast<std::size_t>(y));
                }
                x = fromX;
                y = fromY;
            }
            std::reverse(pairs.begin(), pairs.end());
            return true;
        }
    }
    return false;
}

// Collects the rectangles in which two passes of one target may look different. It trims equal
// operations from both ends first, which leaves little or nothing for the costlier alignment.
void RenderDeviceBase::Differences(const Pass& kept, const Pass& now, std::vector<PixelRect>& out) const
{
    const std::vector<Operation>& k = kept.operations;
    const std::vector<Operation>& n = now.operations;
    // Outside the rectangles of the operations that differ, every pixel meets the same
    // operations in the same order in both passes.
    std::size_t prefix = 0;
    while (prefix < k.size() && prefix < n.size() && SameOperation(kept, k[prefix], now, n[prefix])) ++prefix;
    if (prefix == k.size() && prefix == n.size()) return;
    std::size_t suffix = 0;
    // The bound by prefix keeps an operation from being counted at both ends. Kept A B C D against
    // new A X C D gives prefix 1 and suffix 2, leaving B against X.
    while (suffix < k.size() - prefix && suffix < n.size() - prefix &&
           SameOperation(kept, k[k.size() - 1 - suffix], now, n[n.size() - 1 - suffix]))
        ++suffix;
    const std::size_t keptEnd = k.size() - suffix, nowEnd = n.size() - suffix;
    // Between two operations the passes share (and at the ends), runs that differ: of the same
    // length they pair up, one by one; otherwise all they draw differs.
    const auto run = [&](std::size_t k0, std::size_t k1, std::size_t n0, std::size_t n1) {
        if (k1 - k0 == n1 - n0) {
            for (std::size_t i = k0, j = n0; i < k1; ++i, ++j) {
                if (SameOperation(kept, k[i], now, n[j])) continue;
                mReads.clear();
                // Same figure, newer texels: the places showing changed texels are enough, if they
                // can be worked out.
                if (SameOperation(kept, k[i], now, n[j], false) && ReadsOfChanges(now, n[j], k[i].textureVersion, mReads)) {
                    for (const PixelRect& r : mReads) AddRect(out, r);
                    continue;
                }
                // Both places count: the old one has to show again what lies beneath, the new one
                // has to receive the figure.
                AddRect(out, k[i].bounds);
                AddRect(out, n[j].bounds);
            }
            return;
        }
        for (std::size_t i = k0; i < k1; ++i) AddRect(out, k[i].bounds);
        for (std::size_t j = n0; j < n1; ++j) AddRect(out, n[j].bounds);
    };
    if (keptEnd - prefix == nowEnd - prefix) {
        run(prefix, keptEnd, prefix, nowEnd);
        return;
    }
    // Operations came or went (a fader that reached nothing, a figure shown): the rest is
    // lined up around them.
    if (!Align(kept, prefix, keptEnd, now, prefix, nowEnd, mPairs)) {
        // Too many edits to line up; as the lengths differ here, run takes the bounds of
        // everything in the middle.
        run(prefix, keptEnd, prefix, nowEnd);
        return;
    }
    std::size_t i = prefix, j = prefix;
    for (const auto& [ki, nj] : mPairs) {
        if (ki != i || nj != j) run(i, ki, j, nj);
        i = ki + 1;
        j = nj + 1;
    }
    // What follows the last pair; with no pairs at all this is the whole middle.
    if (i != keptEnd || j != nowEnd) run(i, keptEnd, j, nowEnd);
}

// Draws a recorded pass on the bound target, once whole when rects is null, else once for each
// rectangle with drawing cut to it. The device states are borrowed for this and put back, so the
// caller's next operation is not affected.
void RenderDeviceBase::Replay(const Pass& pass, const std::vector<PixelRect>* rects)
{
    // The states as they are now come back afterwards.
    const Operation saved = CurrentOperation(Operation::Kind::Triangles);
    // Read after CurrentOperation, which has just brought mFinal up to date; the copies therefore
    // belong to the states being saved.
    const bool savedTransformDirty = mTransformDirty;
    const Matrix4 savedFinal = mFinal;
    const bool savedAffine = mAffine;
    DeviceTexture* const savedTexture = StageTexture();

    const std::size_t rounds = rects ? rects->size() : 1;
    for (std::size_t round = 0; round < rounds; ++round) {
        const PixelRect* rect = rects ? &(*rects)[round] : nullptr;
        SetScissor(rect);
        for (const Operation& op : pass.operations) {
            if (rect && (op.bounds.right <= rect->left || rect->right <= op.bounds.left ||
                         op.bounds.bottom <= rect->top || rect->bottom <= op.bounds.top))
                continue;
            ++mStats.drawn;
            const PixelRect& cut = rect ? *rect : op.bounds;
            // Overlap of the operation with the cut: bounds 100 x 50 at the origin and a cut from
            // (90, 0) to (120, 20) count 10 * 20 = 200 pixels.
            mStats.area += static_cast<std::uint64_t>(std::max(0, std::min(op.bounds.right, cut.right) - std::max(op.bounds.left, cut.left))) *
                           static_cast<std::uint64_t>(std::max(0, std::min(op.bounds.bottom, cut.bottom) - std::max(op.bounds.top, cut.top)));
            mBlendEnabled = op.blendEnabled;
            mSrcBlend = op.srcBlend;
            mDstBlend = op.dstBlend;
            mBlendConstant = op.blendConstant;
            mBlendDirty = true;
            mFillMode = op.fillMode;
            mMinFilter = op.minFilter;
            mMagFilter = op.magFilter;
            mWrapU = op.wrapU;
            mWrapV = op.wrapV;
            mColorOp = op.colorOp;
            mAlphaOp = op.alphaOp;
            if (op.viewport[0] != mViewportX || op.viewport[1] != mViewportY || op.viewport[2] != mViewportWidth ||
                op.viewport[3] != mViewportHeight)
                SetViewport(op.viewport[0], op.viewport[1], op.viewport[2], op.viewport[3]);
            // Must follow SetViewport, which marks the transform as out of date. With the mark
            // left on, UpdateTransform would replace the recorded matrix by one made from the
            // current world, view and projection.
            mFinal = op.final;
            mAffine = op.affine;
            mTransformDirty = false;
            switch (op.kind) {
            case Operation::Kind::Clear:
                ClearNow(op.clearColor);
                break;
            case Operation::Kind::Triangles:
                // The pass holds the texture's address, not its pixels: the texture has to exist
                // as long as the pass may be replayed, and is sampled as it is at that time.
                BindStageTexture(op.texture);
                DrawTrianglesNow(&pass.triangles[op.first], static_cast<int>(op.count));
                break;
            case Operation::Kind::Lines:
                DrawLinesNow(&pass.lines[op.first], static_cast<int>(op.count));
                break;
            }
        }
    }
    SetScissor(nullptr);

    mBlendEnabled = saved.blendEnabled;
    mSrcBlend = saved.srcBlend;
    mDstBlend = saved.dstBlend;
    mBlendConstant = saved.blendConstant;
    mBlendDirty = true;
    mFillMode = saved.fillMode;
    mMinFilter = saved.minFilter;
    mMagFilter = saved.magFilter;
    mWrapU = saved.wrapU;
    mWrapV = saved.wrapV;
    mColorOp = saved.colorOp;
    mAlphaOp = saved.alphaOp;
    SetViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
    // Again after SetViewport, for the same reason as in the loop.
    mFinal = savedFinal;
    mAffine = savedAffine;
    mTransformDirty = savedTransformDirty;
    BindStageTexture(savedTexture);
}

// Ends the recording, brings the target up to date with as little drawing as possible and keeps
// the pass for the next comparison. Does no more than drop the pending mark when nothing was
// recorded.
void RenderDeviceBase::FinishPass()
{
    mPassPending = false;
    mPassTarget = nullptr;
    if (!mRecording) return;
    mRecording = false;
    DeviceTexture* const target = mRecordingTarget;
    mRecordingTarget = nullptr;
    // 0 stands for the window; textures count from 1, so the two cannot be confused.
    const std::uint64_t serial = target ? target->serial : 0;
    std::uint32_t version = target ? target->contentVersion : 0;
    const auto kept = mKept.find(target);
    // A different serial means that another texture now has the address of the one the kept pass
    // was drawn into, so its pixels are unknown and everything is drawn.
    if (kept == mKept.end() || kept->second.targetSerial != serial) {
        Replay(mPass, nullptr);
        if (!target) mWindowDrawn = true;
        mPass.changedWhole = true;
        mPass.changedFrom = version;
        if (target) version = ++target->contentVersion;
        mPass.changedTo = version;
        mPass.targetSerial = serial;
        Pass& slot = mKept[target];
        std::swap(slot, mPass);
        mPass.Clear();
        return;
    }
    mDamage.clear();
    Differences(kept->second, mPass, mDamage);
    // Outside the first clear a pixel is drawn over what the target held: whatever is drawn
    // there is drawn again.
    const PixelRect& fresh = mPass.fresh;
    // With a first clear from (0, 0) to (100, 100), an operation reaching to x = 110 is added with
    // its full bounds, even if it is the same as last time.
    for (const Operation& op : mPass.operations)
        if (op.bounds.left < fresh.left || op.bounds.top < fresh.top || op.bounds.right > fresh.right ||
            op.bounds.bottom > fresh.bottom)
            AddRect(mDamage, op.bounds);
    if (!mDamage.empty()) {
        // Where most of the pass changed, or in many places, it is drawn whole: each
        // rectangle costs every operation that meets it once more.
        long long area = 0;
        for (const PixelRect& r : mDamage)
            area += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
        const long long freshArea = static_cast<long long>(fresh.right - fresh.left) * (fresh.bottom - fresh.top);
        // For a clear of 640 x 480, 307200 pixels, damage of 153600 or more leads to a full
        // replay. So does a window that does not keep its pixels, since a partial one would leave
        // the rest undefined.
        const bool whole = mDamage.size() > kMostRectanglesCut || 2 * area >= freshArea ||
                           (!target && !WindowKeepsPixels());
        Replay(mPass, whole ? nullptr : &mDamage);
        if (!target) mWindowDrawn = true;
        // Notes what this pass changed and between which versions. ReadsOfChanges relies on it
        // when another pass samples this target, and gives up when changedWhole is set.
        mPass.changedWhole = whole;
        mPass.changed = mDamage;
        mPass.changedFrom = version;
        if (target) version = ++target->contentVersion;
        mPass.changedTo = version;
    } else {
        // Nothing was drawn and the version stays, so the last real change is still the one that
        // led to it. It is carried over because this pass takes the place of the kept one.
        mPass.changedWhole = kept->second.changedWhole;
        mPass.changed = kept->second.changed;
        mPass.changedFrom = kept->second.changedFrom;
        mPass.changedTo = kept->second.changedTo;
    }
    mPass.targetSerial = serial;
    std::swap(kept->second, mPass);
    mPass.Clear();
}

// Afterwards the next recorded pass of each target finds nothing to compare with and is drawn
// whole.
void RenderDeviceBase::ForgetKeptPasses()
{
    mShownAgain = false;
    mKept.clear();
    mWindowShown = false;
}

// Null stands for the window, whose shown mark goes with its pass.
void RenderDeviceBase::ForgetKeptPass(DeviceTexture* target)
{
    mShownAgain = false;
    mKept.erase(target);
    if (!target) mWindowShown = false;
}

void RenderDeviceBase::WindowPresented(bool shown)
{
    // Counts as shown only if there is a kept pass that describes the window's picture.
    mWindowShown = shown && mKept.count(nullptr) != 0;
    mWindowDrawn = false;
}

void RenderDeviceBase::WindowLost()
{
    ForgetKeptPass(nullptr);
}

// Makes sure the window's buffer holds the current picture. A pass equal to the last one draws
// nothing, which is enough only where the buffer keeps its pixels; elsewhere the kept pass is
// replayed whole.
void RenderDeviceBase::MakeWindowCurrent()
{
    // First, so that the kept pass used below is the newest one.
    FinishPass();
    if (mWindowDrawn || WindowKeepsPixels()) return;
    const auto kept = mKept.find(nullptr);
    if (kept == mKept.end()) return;
    DeviceTexture* const target = GetRenderTarget();
    // Uses the direct switch: SetRenderTarget would also mark a new pass as pending. The caller's
    // target is bound again at the end.
    if (target && !SetRenderTargetNow(nullptr)) return;
    Replay(kept->second, nullptr);
    mWindowDrawn = true;
    if (target) SetRenderTargetNow(target);
}

void RenderDeviceBase::TextureChanged(DeviceTexture* texture)
{
    mShownAgain = false;
    // Operations sampling this texture now differ from the kept ones. As the new version is not
    // one a kept pass led to, ReadsOfChanges declines and their whole bounds are redrawn.
    if (texture) ++texture->contentVersion;
}

} // namespace platform
